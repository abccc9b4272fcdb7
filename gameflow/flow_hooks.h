// The game-state files' ways up: what the map reader and writer hand to the battlefield drawing, the screen sectors,
// the in-game interface and the loading screen, all of which sit above the game flow.
//
// Each is a seam with a neutral default that the running game replaces at start-up. The defaults keep nothing: what
// the reader hands them is dropped, and what the writer asks of them is the state of a fresh map (the start values
// the reader sets before it reads the main definitions), so a file written with the defaults reads back to them.
// Tests install fakes with platform::ScopedHook and platform::ScopedDevice. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"

namespace flow {

// ---------------------------------------------------------------------------------------------------------------
// The loading screen

// Called with a text number at each stage of a load or start ("424" the ground picture, "427" the screen sectors);
// while the loading form is shown it puts the text into the form's status line. None installed: nothing happens.
// Returns the previous hook.
using LoadingStatusHook = std::function<void(int32_t textNumber)>;
LoadingStatusHook SetLoadingStatusHook(LoadingStatusHook hook);
void ShowLoadingStatus(int32_t textNumber);

// ---------------------------------------------------------------------------------------------------------------
// The battlefield drawing's map scenery

// One animated ground item: its slot 0..8, the name of its picture set and two placement values.
struct AnimatedGroundItem {
    int32_t slot = 0;
    std::string name;
    int32_t placeA = 0;
    int32_t placeB = 0;
    friend bool operator==(const AnimatedGroundItem&, const AnimatedGroundItem&) = default;
};
inline constexpr int32_t AnimatedGroundSlotCount = 9;

// The two values of the bird flocks: the number wanted and the percentage of the second kind.
struct BirdsState {
    int32_t wanted = 0;
    int32_t secondKindPercent = 0;
    friend bool operator==(const BirdsState&, const BirdsState&) = default;
};

// The second and third water colours (0x00BBGGRR) with the two integers written between the colours. The first
// water colour is the screen pixel engine::WaterTintColor.
inline constexpr uint32_t DefaultWaterColourRef = 0x00FFE0D0;  // red 208, green 224, blue 255
struct WaterColours {
    int32_t value1 = 3;
    uint32_t colour2 = DefaultWaterColourRef;
    int32_t value2 = 3;
    uint32_t colour3 = DefaultWaterColourRef;
    friend bool operator==(const WaterColours&, const WaterColours&) = default;
};

// The most shore waves a map keeps.
inline constexpr int32_t MaxShoreWaves = 50;

class MapSceneryHooks {
public:
    virtual ~MapSceneryHooks() = default;

    // Loads the ground picture of the path ("groundbi\" + the map's picture name).
    virtual void SetTerrain(std::string_view path);

    // Empties the nine animated ground slots.
    virtual void FreeAnimatedGround();
    // Fills one slot; `smallFile` tells whether the file being read was written by the small edition.
    virtual void SetAnimatedGround(const AnimatedGroundItem& item, bool smallFile);
    // The filled slots in slot order, for the writer; none by default.
    virtual std::vector<AnimatedGroundItem> AnimatedGround();

    // The insect-swarm rectangle (left, top, right, bottom); all 0 when there is none.
    virtual core::Rectangle InsectRect();
    virtual void SetInsectRect(const core::Rectangle& rect);

    virtual BirdsState GetBirdsState();
    virtual void SetBirdsState(const BirdsState& state);

    // The number of shore waves (0..50).
    virtual int32_t WaveCount();
    virtual void SetWaveCount(int32_t count);

    virtual WaterColours GetWaterColours();
    virtual void SetWaterColours(const WaterColours& colours);
};

// The hooks in use; SetMapSceneryHooks(nullptr) restores the neutral default. The caller keeps them alive while set.
MapSceneryHooks& CurrentMapSceneryHooks();
void SetMapSceneryHooks(MapSceneryHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The screen sectors

// The sector grid of the battlefield drawing. The side file of the sectors is named in the game state, but the grid
// is always rebuilt from the map.
class ScreenSectorHooks {
public:
    virtual ~ScreenSectorHooks() = default;

    // Whether a sector grid exists; true by default.
    virtual bool SectorsReady();
    // Frees the grid (if any) and builds it for the current map.
    virtual void FreeSectorsAndReset();
    // The side file of the sectors at the path (a system name); nothing is stored by default.
    virtual void SaveSectors(std::string_view path);
    virtual void LoadSectors(std::string_view path);
};

ScreenSectorHooks& CurrentScreenSectorHooks();
void SetScreenSectorHooks(ScreenSectorHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The in-game interface

class InterfaceStateHooks {
public:
    virtual ~InterfaceStateHooks() = default;

    // Whether the mouse texts are shown; off by default.
    virtual bool MouseTextsEnabled();
    virtual void SetMouseTextsEnabled(bool enabled);
};

InterfaceStateHooks& CurrentInterfaceStateHooks();
void SetInterfaceStateHooks(InterfaceStateHooks* hooks);

}  // namespace flow
