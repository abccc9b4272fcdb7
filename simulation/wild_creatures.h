// Wild creatures and taming: the scans by which the animals of nation 0 flee, attack or follow, and the choice of
// the creature a tamer would tame.
//
// Every creature looks around once in 10 ticks, on the ticks where (CurrentTick + its number) is a multiple of 10,
// weighs what it sees into a score (an apeman into a fear and an attraction) and gives itself orders (flag 0), which
// order execution then carries out like any other. A tamer (a scientist for apemen, a desert warrior for Mastodonts
// and tigers) raises a taming counter while the creature tolerates it; above 29,999 the creature is tamed: apemen
// and Mastodonts change to the tamer's side, a tiger stays on side 0 and follows its master.
//
// The draws come from random stream 6 and, for the apeman's approach to its tamer, stream 16. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "world/hex_geometry.h"
#include "world/object_records.h"

namespace sim {

// The lowest byte of `creatureState()`.
struct CreatureState {
    enum : int32_t { Calm = 0, Fleeing = 1, DrawnToTamer = 2, Attacking = 3 };
};

// The taming counter at which a creature is tamed once it is above it.
inline constexpr int32_t TamedAbove = 29999;
inline constexpr int32_t TamingFull = 30000;

// The objects the last scan found, in table order: scratch of one creature's tick, read by FleeVector.
inline constexpr int32_t MaxNearbyObjects = 20;
struct tnearbyobjects {
    std::array<world::ObjectRef, MaxNearbyObjects> objects;
    int32_t count = 0;
};
extern tnearbyobjects NearbyObjects;

// NearbyObjects := the placed objects of the table other than the object whose HexDeltaLength from it is below
// 86 r + 43, in table order, at most 20.
void CollectNearby(const world::tmapobject& object, int32_t r);

// What an apeman's scan found: fear and attraction, the first human in activity 35 (the tamer candidate), the first
// soldier, engineer, mechanic or scientist (the threat) and whether it saw a vehicle, building or working human.
struct ApemanScan {
    int32_t fear = 0;
    int32_t attraction = 0;
    world::tclovek* tamer = nullptr;
    world::tmapobject* threat = nullptr;
    bool seen = false;
};
// What the scan of a Mastodont, tiger or phororhacos found: the score, the threat and the tamer candidate (the
// bird's scan finds neither).
struct CreatureScan {
    int32_t score = 0;
    world::tmapobject* threat = nullptr;
    world::tclovek* tamer = nullptr;
};

// The scans fill NearbyObjects (radius 9; the bird's 7) and weigh what they find.
ApemanScan ScanForApeman(world::tclovek& apeman);
CreatureScan ScanForMastodon(world::tvehicle& mastodont);
CreatureScan ScanForTiger(world::tclovek& tiger);
CreatureScan ScanForBird(world::tclovek& bird);

// The hex the creature flees to from what NearbyObjects holds, inside the map; a target that cannot be walked on
// moves by a drawn offset of -12..12 in each coordinate (two draws of stream 6).
world::HexPos FleeVector(world::tmapobject& creature);

// The orders the creatures give themselves. AddMoveOrder: an order `M` to the hex unless it is the creature's own;
// with `setPost` the post becomes the hex. AddAttackOrder: an order `A` on the target with the flag, only with a
// target and above 250 lives. Both set a human's `taskDelay` to 0. FollowMaster: an order `M` to the master's hex
// with the master as its target, and the master as the post.
void AddMoveOrder(world::tmapobject& creature, world::HexPos hex, bool setPost);
void AddAttackOrder(world::tmapobject& creature, world::tmapobject* target, bool flag);
void FollowMaster(world::tmapobject& creature, world::tmapobject& master);

// The apeman drawn to its tamer moves so as to keep (30,000 - taming) x 9 div 30,000 hexes from it, when a draw of
// stream 16 below 100 is under 10 or its `taskDelay` is above 70.
void ApproachTamer(world::tclovek& apeman, world::tclovek& tamer);

// The creature ticks of the object tick: an apeman of side 0, a Mastodont without rider, every tiger and
// phororhacos of nation 0. A tiger with a tamer runs TamedTigerTick instead of the wild tick; its master is the
// tamer, or the Mastodont the tamer rides.
void WildApemanTick(world::tclovek& apeman);
void WildMastodonTick(world::tvehicle& mastodont);
void WildTigerTick(world::tclovek& tiger);
void TamedTigerTick(world::tclovek& tiger, world::tmapobject& master);
void WildBirdTick(world::tclovek& bird);

// The creature the tamer would tame now, or nil; the search ends at once on the preferred one.
world::tmapobject* FindTameTarget(world::tmapobject& tamer, world::tmapobject* preferred);

}  // namespace sim
