// The object layer "obj": the 16-bit layer with a depth plane on which the game view shows everything that stands
// on the ground. Each frame every visible thing rebuilds its registered picture through the sprite makers, the
// pictures are collected in a draw list of at most 500 entries (map objects back to front), and only the rectangles
// that changed, the uncovered strips of a scroll and the dirty screen sectors are repainted.
//
// Every map object, corpse, battle flag and environment element owns two registered pictures: `pic1` is this
// frame's, `pic2` the previous frame's (the sprite makers swap and compare them). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/rect.h"
#include "engine/layer.h"
#include "world/object_records.h"

namespace render {

class TRegPic;

// Kinds of things in the draw list.
enum : int32_t {
    ThingObject = 1,  // a map object, crate or fog memory
    ThingEnvironment = 2,
    ThingCorpse = 3,
    ThingFlag = 4,
    ThingSpot = 5,
};
// Draw modes handed to the sprite makers.
enum : uint8_t { DrawSeen = 0, DrawRemembered = 1, DrawNotSeen = 2 };

struct ObjectDrawEntry {
    bool unchanged = false;
    bool zCount = false;
    int32_t kind = 0;
    // Minus the bottom edge (map pixels) of the picture's dirty rectangle.
    int32_t sortKey = 0;
    TRegPic* pic = nullptr;
};

inline constexpr int32_t ObjectDrawListSize = 500;
struct ObjectDrawList {
    std::array<ObjectDrawEntry, ObjectDrawListSize> entries;
    int32_t count = 0;
    bool sorting = false;
};
ObjectDrawList& ObjectDraws();

// The layer at the view size with its depth plane cleared to 0, made when there is none.
void CreateObjectLayer();
// Frees the layer and makes it anew at the current view size; resets the overlay redraw rectangles to that size.
void RecreateObjectLayer();
engine::TLayer* ObjectLayer();
// Frees the layer (end of the program, tests).
void FreeObjectLayer();

// 0 when the player's team sees the object or everything is revealed, else 2.
uint8_t ObjectDrawMode(const world::tmapobject& object);

void ObjectAnimTick();
void BuildObjectLayer();
void RegisterObjectPic(TRegPic* pic, int32_t kind);
void RedrawObjectLayer();
void DrawObjectsInRect(const core::Rectangle& viewRect);

// A new registered picture for a record; the render release hook destroys it.
world::RegisteredPic CreateRegPic(std::string_view name);
// When both pictures exist their dirty rectangles' union is queued for object redraw; both are destroyed and the
// references cleared.
void ReleasePicPair(world::RegisteredPic& a, world::RegisteredPic& b);
void ReleaseObjectPics(world::tmapobject& object);
void ReleaseFlagPics(world::tbattleflag& flag);
void ReleaseCorpsePics(world::tcorpse& corpse);
void ReleaseEnvironmentPics(world::tenvelement& element);
// What the world calls to free a renderer resource it holds: registered pictures here.
void ReleaseRenderResource(world::RenderResource kind, void* resource);

}  // namespace render
