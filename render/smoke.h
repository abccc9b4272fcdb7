// The smoke of damaged vehicles. Each vehicle keeps a ring of 15 puffs in its record (tvehicle::smokeRing, from
// smokeStart on, smokeCount of them), so that a saved game holds them; the emitter handle (tvehicle::smoke) keeps
// the two delays between puffs and the maximum age. A puff is the element's kind (its size, 2 or 3) and values x, y
// (map pixels x 100), vx, vy (hundredths of a pixel per tick) and age (negative while it waits to be born). A puff
// that waits is kept as size 2 until it is born, so that the ring a game saves holds its age; a slot outside the
// ring is empty (kind 0, values 0).
//
// The object tick sets the level and steps the puffs on every machine (random stream 17); the overlay pass draws
// them. Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace render {

// What the emitter handle holds.
struct SmokeEmitter {
    int32_t minDelay = 0;  // d1
    int32_t maxDelay = 0;  // d2
    int32_t maxAge = 0;
};

// Puff values by their index in SmokeElement::values.
enum SmokeValue : int32_t { PuffX = 1, PuffY = 2, PuffVx = 3, PuffVy = 4, PuffAge = 5 };

// A new emitter: d1 = 3 level, d2 = 6 level and the maximum age.
world::SmokeHandle NewSmokeEmitter(int32_t level, int32_t maxAge);
// The vehicle's emitter made anew and its ring emptied; with a level above 0 the first puff waits one step.
void InitSmokeEmitter(world::tvehicle& vehicle, int32_t level, int32_t maxAge);
// The emitter of the vehicle; nil when it has none.
SmokeEmitter* EmitterOf(world::tvehicle& vehicle);
// Frees an emitter the world's record handed back.
void ReleaseSmokeEmitter(void* emitter);

// With a level above 0 and an empty ring, a puff is due at once; then d1 = 3 ((level + 1) div 2), d2 = 3 level.
// Nothing for an object that is no vehicle or has no emitter.
void SetSmokeLevel(world::tmapobject& object, int32_t level);
// One game tick of the puffs (stream 17, the wind, the vehicle's screen position).
void SmokeTick(world::tmapobject& object);
// The live puffs from the newest to the oldest, each of age above 0: set obl(size - 1), frame age, 23 pixels above
// the puff.
void DrawSmokePuffs(world::tvehicle& vehicle);

// The ring's slots: head the oldest puff, tail the next to be born.
inline int32_t SmokeHead(const world::tvehicle& v) {
    return v.smokeStart % world::tvehicle::SmokeRingSize;
}
inline int32_t SmokeTail(const world::tvehicle& v) {
    return (v.smokeStart + v.smokeCount) % world::tvehicle::SmokeRingSize;
}

}  // namespace render
