// Drawing state that the drawing code of several subsystems shares. The battlefield renderer fills the shade tables
// and loads the options; the layer unit gives everything its start values (ResetLayerUnit brings them back).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// Pixel -> its fogged version, and pixel -> a half-bright grey; 65,536 entries each.
extern std::array<uint16_t, 65536> FogShadeTable;
extern std::array<uint16_t, 65536> GreyShadeTable;
// The tables that paste_layer2layer_rect_ex (fog) and layer_map_pixels (grey) read.
extern const uint16_t* CurrentFogTable;
extern const uint16_t* CurrentGreyTable;

// The extra graphics options: nine bytes, 1 on and 0 off, all on at start.
enum ExtraOption : int {
    EoGroundAnimations = 0,
    EoWaterAnimations = 1,
    EoShadows = 2,
    EoBirds = 3,
    EoFlyes = 4,
    EoColdMeats = 5,
    EoUnused = 6,
    EoSubtitles = 7,
    EoFluentAnim = 8,
};
extern std::array<uint8_t, 9> ExtraOptions;

// Frees one animated ground set. The battlefield renderer, which makes the sets, installs it; tests install a
// recording one. Nil: nothing is called. Returns the previous hook.
using AnimatedGroundReleaseHook = std::function<void(void* set)>;
AnimatedGroundReleaseHook SetAnimatedGroundReleaseHook(AnimatedGroundReleaseHook hook);

// An owned animated ground set of the renderer, opaque here: moved, never copied; released through the hook when it
// is reset or destroyed.
class AnimatedGroundHandle {
public:
    constexpr AnimatedGroundHandle() = default;
    explicit AnimatedGroundHandle(void* set) : set_(set) {}
    AnimatedGroundHandle(const AnimatedGroundHandle&) = delete;
    AnimatedGroundHandle& operator=(const AnimatedGroundHandle&) = delete;
    AnimatedGroundHandle(AnimatedGroundHandle&& other) noexcept : set_(std::exchange(other.set_, nullptr)) {}
    AnimatedGroundHandle& operator=(AnimatedGroundHandle&& other) noexcept {
        if (this != &other) {
            reset();
            set_ = std::exchange(other.set_, nullptr);
        }
        return *this;
    }
    ~AnimatedGroundHandle() { reset(); }

    void* get() const { return set_; }
    explicit operator bool() const { return set_ != nullptr; }
    // Releases the set held (if any) and takes the new one.
    void reset(void* set = nullptr);

private:
    void* set_ = nullptr;
};

// The animated ground sets 0..8 of the battlefield; all empty at start.
extern std::array<AnimatedGroundHandle, 9> AnimatedGroundSlots;

// A building of the placement preview: its hex, type and direction 0..5.
struct PlacedBuildingPreview {
    int32_t x = 0;
    int32_t y = 0;
    int32_t type = 0;
    int32_t direction = 0;
};
// An extension place of a workshop: column 0 means none.
struct ExtensionPlacePreview {
    int32_t x = 0;
    int32_t y = 0;
    bool placeable = false;
};
// The building placement preview of the game view, kept by the command input.
struct TPlacementPreview {
    int32_t state = 0;  // 0 none, 1 placeable, 2 not placeable
    int32_t x = 30;
    int32_t y = 40;
    int32_t direction = 0;  // 0..5
    bool kindFlag = false;  // set for building kinds 6 to 8: the two lab buildings below are shown too
    int32_t type = 0;       // the main building's type
    std::array<PlacedBuildingPreview, 2> labParts{};
    uint8_t frontFree = 0;  // a workshop's exit area is free
    std::array<ExtensionPlacePreview, 5> extensions{};
};
extern TPlacementPreview PlacementPreview;

// When set, the object layer of the game view is cleared to colour 0 instead of receiving the ground.
extern bool BlankGround;

// Gives all of the above its start values (the shade tables all 0, the animated ground sets released).
void ResetDrawingState();

}  // namespace engine
