// The ground layer "ground": the picture of the ground of the visible part of the map, below everything that stands
// on it. The terrain tiles (or the 256-colour ground image, or black), the ground cover at every map node as the
// viewing side remembers it, and up to nine animated ground items. Only the queued ground rectangles are drawn (with
// terrain tiles, copied from the composed ground of render/ground_cache.h, which holds the same pixels); each
// goes on to the object redraw pool, and the object layer copies the fresh ground into itself through the fog.
//
// The layer floats at exactly the view size with a depth plane: a scroll moves its origin, rows and columns wrap.
// Depth 32 is flat ground. The grass therefore goes through the floating forms of the picture drawing only (DrawZ
// and DrawZFloating). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "engine/layer.h"
#include "platform/error.h"
#include "world/map_grid.h"

namespace render {

// 1 while the 256-colour ground image stands in for black when no terrain tiles are loaded.
extern uint8_t Ground256Mode;

// The layer, nil before CreateGroundLayer.
engine::TLayer* GroundLayer();
// The fog mask of the rectangle being copied: grown, never shrunk, emptied at set-up.
std::vector<uint8_t>& GroundMaskBuffer();

// For each trample state (0..3) and cover level (1..15) the grass state (1 standing, 2 trampled) and the frame.
struct GrassFrame {
    uint8_t state = 0;
    uint8_t frame = 0;
};
extern const std::array<std::array<GrassFrame, 16>, 4> GrassFrameTable;

// ---- Animated ground items
inline constexpr int32_t AnimGroundSlots = 9;
inline constexpr int32_t AnimGroundMaxFrames = 17;
// An item: its frames are 256-colour layers through the terrain palette; its position is map pixels of its top-left
// corner, its size that of frame 0.
struct tanimground {
    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::array<engine::TLayer256*, AnimGroundMaxFrames> frames{};
};

// A bitmap of an animated ground item that is not of 8 bits a pixel.
class AnimGroundBitmapError : public platform::Error {
public:
    AnimGroundBitmapError() : platform::Error("not 8 bits bmp!") {}
};
// A name from a map or saved game that is not a safe data name.
class AnimGroundNameError : public platform::Error {
public:
    using Error::Error;
};

// The item of a slot (kept in engine::AnimatedGroundSlots), nil when empty or outside 0..8.
tanimground* AnimGround(int32_t slot);
// What engine::SetAnimatedGroundReleaseHook must be given: frees an item with its frames.
void ReleaseAnimGround(void* item);
// Converts x, y to this edition's scale (storedSmall: the file was written by the small edition), frees the slot's
// item, makes a new one with the name and loads its frames. A name that IsSafeDataName refuses raises
// AnimGroundNameError "Bad animated ground name " + name and loads nothing; a frame that is not 8 bits a pixel raises
// AnimGroundBitmapError. A slot outside 0..8 does nothing.
void SetAnimGround(int32_t slot, std::string_view name, int32_t x, int32_t y, bool storedSmall);
// Frames base + "0000" + "." + extension, "0001", ... from the game pack until one fails; the base is the name
// without its last dot, its extension and the four characters before the dot. No dot, or fewer than four characters
// before it: no frames.
void LoadAnimGroundFrames(int32_t slot);
// False when the file is not in the game pack, cannot be read as a bitmap or j is above 16.
bool LoadAnimGroundFrame(std::string_view path, int32_t slot, int32_t j);
void FreeAnimGround(int32_t slot);
void FreeAnimGrounds();
// The current frame (CurrentTick div 7 mod the frame count), then, when the item meets the view and terrain tiles are
// loaded, the frame and the ground cover over it.
void DrawAnimGround(int32_t slot);

// ---- Lifecycle
void InitGround();
void StartGround();
void ResetGround();
void FreeGround();
engine::TLayer* CreateGroundLayer();

// ---- Drawing
void RedrawGround();
void DrawGroundRect(const core::Rectangle& worldRect);
void DrawGroundRectNoTiles(const core::Rectangle& worldRect);
void DrawGroundCoverInRect(const core::Rectangle& worldRect);
// The cover of a rectangle of map pixels into any layer whose pixel (0, 0) lies at the map pixel (originX, originY),
// clipped by the layer's clip: DrawGroundCoverInRect is this into the ground layer at the view origin.
void DrawGroundCoverInto(engine::TLayer* layer, const core::Rectangle& worldRect, int32_t originX, int32_t originY);
// The nodes whose cover the drawing of a rectangle of map pixels visits, in drawing order: node columns left to
// right, in each the skewed rows top to bottom, only nodes on the map whose picture rectangle meets it.
void ForEachCoverNode(const core::Rectangle& worldRect,
                      const std::function<void(int32_t c, int32_t r, const world::tmapnode& node)>& visit);
// One node's cover at view position (x, y): `coverByte` low four bits the level (0 none), high four the variant
// seed; `trample` 0..3.
void DrawGroundCover(int32_t x, int32_t y, uint8_t coverByte, const core::Rectangle& clip, const world::tmapnode& node,
                     int32_t trample);
// The same into any layer at its position (x, y).
void DrawCoverPicture(engine::TLayer* layer, int32_t x, int32_t y, uint8_t coverByte, const core::Rectangle& clip,
                      const world::tmapnode& node, int32_t trample);
// Queues (x - 15, y - 30, x + 15, y + 10) around the node's screen point when it meets the view.
void MarkHexGroundDirty(int32_t nx, int32_t ny);
void QueueWholeGroundRedraw();
void SetGround256Mode(bool on);
// The ground under a rectangle of the object layer (view coordinates, inside its clip) through the fog: seen copies,
// explored shades, never seen is black with the ground's depth, mixed goes through the hexes' fog mask. Black with
// the depth when engine::BlankGround is set.
void CopyGroundToObjectLayer(engine::TLayer* objectLayer, const core::Rectangle& viewRect);
void CopyGroundRectWithFog(engine::TLayer* objectLayer, const core::Rectangle& worldRect, int32_t fog);

// Sets the ground stage of the game view, and puts it back to neutral.
void InstallGroundStage();
void UninstallGroundStage();

}  // namespace render
