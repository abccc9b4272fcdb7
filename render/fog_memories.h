// What the player's team remembers under the fog of war: buildings and crates as they were when the team last saw
// them. A building memory keeps a snapshot of the building record (its own copies of the seven palettes, its own
// footprint and pictures, no orders, occupants or other shapes), so that a building destroyed out of sight keeps
// showing until its hexes are seen again; a crate memory keeps the crate's look.
//
// Every map hex covered by a memory has its remembered mark (`fogObject`) set, and only those: the list and the
// marks agree after every call. The list follows what one machine's player has seen: it is saved with the game but
// left out of the state hash. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "world/object_records.h"
#include "world/shape.h"
#include "world/world_hooks.h"

namespace render {

class TRegPic;

inline constexpr int32_t MaxFogMemories = 1000;
inline constexpr const char* FogBuildingPicName = "fogobj - budova";
inline constexpr const char* FogCratePicName = "fogobj - bedna";
inline constexpr const char* FogPaletteLabel = "fogobj - building";

struct FogMemory {
    uint8_t kind = 0;  // world::FogObjectKind
    int32_t x = 0;
    int32_t y = 0;
    // A building: its footprint at its hex and its snapshot, which the memory owns.
    world::tshape footprint;
    world::tbuilding* snapshot = nullptr;
    // A crate: its pictures and its look.
    world::RegisteredPic pic1;
    world::RegisteredPic pic2;
    uint8_t dir = 0;
    int32_t amount = 0;
    uint8_t material = 0;
};

// The list in its order; memory n (0-based).
int32_t FogMemoryCount();
const FogMemory& FogMemoryAt(int32_t n);
// The world's view of the list, in the same order.
std::span<const world::FogObject> FogObjectList();

// A detached copy of the building for a memory: every field of the record copied, but for what it owns or
// shares. The footprint is the one given, the palettes are private copies, the pictures new; orders, occupants,
// entrances, ring and make-way requests are left empty and the changed mark clear. Free it with FreeFogSnapshot.
world::tbuilding* SnapshotForFog(const world::tbuilding& building, const world::tshape& footprint);
void FreeFogSnapshot(world::tbuilding*& snapshot);

void RememberFogBuilding(world::tbuilding& building);
void RememberFogBuildingAt(world::tbuilding& building);
void RememberFogCrate(world::tmapobject& crate);
void RememberFogCrateAt(world::tmapobject& crate);
void ForgetFogObjectsAt(int32_t x, int32_t y);
void ForgetFogObjectsUnder(world::tmapobject* object);
// The fog byte of the ground spots on a hex.
void RefreshSpotsAt(int32_t x, int32_t y);
// The index in FogObjectList of a crate remembered at the hex; none off the map or where the mark is clear.
std::optional<int32_t> FogCrateAt(int32_t x, int32_t y);
void ClearFogObjects();

// One memory read from a saved game; a building record passes to the memory (or is freed when the list is full).
void LoadFogObject(flow::FogObjectRecord& record);
// What the game-state writer saves, in list order; the records stay the memories'.
std::vector<flow::FogObjectRecord> RememberedObjects();

// This frame's pictures of the memories, in list order, each drawn by the sprite makers in the remembered mode.
void FogMemoryPictures(const std::function<void(TRegPic* pic)>& add);

// The object layer's fog-memory step and the view's clearing.
void InstallFogMemories();
void RemoveFogMemories();

}  // namespace render
