// Projectiles in flight. When a weapon fires a projectile the simulation settles the hit and its time; the drawing
// flies a shot from the shooter's aim point to the target in that time along a straight line lifted by a sine arc
// (the flame along an accelerating spread), turns its picture by its heading, leaves a smoke trail behind rockets,
// starts the explosion when it arrives and draws every shot the player has seen. Beam weapons start a laser beam
// instead.
//
// Launching, moving and the impacts depend on nothing local: the pool and every impact, with its reset of the
// ground marks, are alike on every machine. The seen flags, the spreads and trail jitter (stream 17) and the
// frame-stamped start points are not: the pool is saved with the game but not hashed. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "world/object_records.h"

namespace render {

inline constexpr int32_t ShotSlots = 300;
inline constexpr int32_t TrailLength = 10;
// The x of a trail point that does not exist.
inline constexpr int32_t NoTrailPoint = -9999;

struct ShotPoint {
    int32_t x = NoTrailPoint;
    int32_t y = 0;
    int32_t z = 0;
    friend bool operator==(const ShotPoint&, const ShotPoint&) = default;
};

// One shot.
struct TStrela {
    uint8_t inUse = 0;
    int32_t kind = 0;  // 1..9
    int32_t launchTick = 0;
    int32_t arrivalTick = 0;
    int32_t remaining = 0;  // arrival - the current tick, as of the last move
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t startZ = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t targetZ = 0;
    int32_t arc = 0;             // pixels
    int32_t side = 0;            // the side palette of the rockets
    int32_t explosionKind = -1;  // -1 none, else 1..4
    int32_t explosionX = -1;
    int32_t explosionY = -1;
    uint8_t explosionCorner = 0;
    uint8_t seen = 0;
    int32_t heading = 0;  // degrees
    int32_t shooter = 0;  // object number
    std::array<ShotPoint, TrailLength> trail{};
    int32_t spreadA = 0;
    int32_t spreadB = 0;
    friend bool operator==(const TStrela&, const TStrela&) = default;
};
using ShotPoolArray = std::array<TStrela, ShotSlots>;
ShotPoolArray& ShotPool();

// Starts a shot, or for beam kinds 8, 17 and 28 a laser beam, from the shooter to the corner of the target hex;
// attack kind -1 takes the shooter's own.
void LaunchShot(world::tmapobject& shooter, int32_t flightTicks, int32_t hexX, int32_t attackKind, int32_t corner,
                int32_t hexY);
// The first free shot; nil when all are in use.
TStrela* FindFreeShot();
void MoveShot(TStrela& shot);
// One game tick of every shot.
void MoveShots();
// The heading in degrees of a velocity (view pixels a tick, y down); components under 0.0001 count as 0.0001.
int32_t ShotHeading(double vx, double vy);
// The move of trail point i's y at the tick.
int32_t TrailJitter(int32_t i, int32_t tick);
// The ground marks of the explosion's corner node reset and the kind's explosion started.
void ShotImpact(TStrela& shot);
// Every shot in use that has been seen.
void DrawShots();
void ClearShots();
// The shots in use in pool order: each returns the shot and moves the position past it; nil at the end.
TStrela* FirstShot(int32_t& position);
TStrela* NextShot(int32_t& position);
TStrela* FreeShotSlot();

// The saved form of a shot and back.
flow::MissileRecord ShotRecord(const TStrela& shot);
std::vector<flow::MissileRecord> SavedShots();
// Into the first free slot, marked in use; nothing when none is free or the kind is outside 1..9.
void LoadShot(const flow::MissileRecord& record);

// Sets the shot members of the overlay stages; Remove puts the neutral ones back.
void InstallShotStages();
void RemoveShotStages();

}  // namespace render
