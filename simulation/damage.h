// Damage and hits: lives taken from an object, and what follows from it; a weapon hit turned into lives lost.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The interface's refresh flag: set whenever a hit changes (or, under god mode, would change) an object's lives.
// Display state, not game state.
extern bool LivesChanged;

// Read by the voice behind SayExclamation: set while the call of the exclamation it should give priority to, and
// while the calls of a radiation hit. Neither is game state; ScopedVoiceFlag holds one for one call.
extern bool VoicePriorityCall;
extern bool RadiationVoiceCall;

class ScopedVoiceFlag {
public:
    explicit ScopedVoiceFlag(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~ScopedVoiceFlag() { flag_ = previous_; }
    ScopedVoiceFlag(const ScopedVoiceFlag&) = delete;
    ScopedVoiceFlag& operator=(const ScopedVoiceFlag&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// Takes `amount` lives from the object, or puts it to sleep; attackerSide 0 means no attacker.
void DamageObject(world::tmapobject& object, int32_t amount, int32_t attackerSide, bool soporific);

// The three damage values of an object (against humans and the Mastodont, vehicles, buildings and crates).
std::array<int32_t, 3> DamageValues(const world::tmapobject& object);

// Which of the three damage values hits the target: 1 a human or the Mastodont, 2 another vehicle, 3 the rest.
int32_t DamageClass(const world::tmapobject& target);

// What the target is worth to an attacker's combat experience.
double ExperienceFactor(const world::tmapobject& target);

// A weapon hit: the damage values scaled by `damageScale` against the target (nil: nothing happens).
// `attackerSide` is the side the target's side turns hostile to (-1 none), `attacker` may be nil, and `expScale`
// scales only the experience the attacker earns. A hit with an attacker is told to the interface
// (SimHooks::NoteUnitHit) once the lives, the driver's included, are taken; a crate's only under god mode, where it
// takes the path of the other targets.
void HitObject(const std::array<int32_t, 3>& damage, world::tmapobject* target, int32_t attackerSide,
               double damageScale, world::tmapobject* attacker, double expScale);

}  // namespace sim
