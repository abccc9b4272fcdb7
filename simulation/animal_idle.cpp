/*
 * Picks what an animal does when it has no other activity: an animation, a turn, a step or
 * nothing, weighted by draws from random stream 6. The idle functions for each animal share the
 * helpers in `animal`, which write the chosen activity, its length and its counter into the unit
 * record. Steps and turns go through BeginStepActivity, while animations are set directly. Most of
 * these functions also move the animal's post to where it stands, and they set its state to
 * Standing even when the draws choose no action.
 */
#include "simulation/animal_idle.h"

#include <array>

#include "core/random_streams.h"
#include "simulation/idle_behaviour.h"
#include "simulation/step_activity.h"
#include "world/activity_codes.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/occupancy.h"

namespace sim {

using namespace world;

// The helpers of the animals. A named namespace: the sources of the library are compiled in batches, so their
// file-local names must not meet.
namespace animal {

constexpr uint8_t Standing = TrafficState::Standing;
constexpr int32_t StepTicks = 30;
constexpr int32_t FishStepTicks = 25;
constexpr int32_t SlowTurnTicks = 10;
constexpr int32_t MastodontTicks = 40;
// Terrain classes: 5 the open water the birds and fish keep to, 4 the shallows.
constexpr uint8_t DeepWater = 5;
constexpr uint8_t ShallowWater = 4;
constexpr int32_t OutOfWaterLives = 250;
constexpr int32_t OutOfWaterShield = -1000;
constexpr int32_t NewPostReach = 6;

// The base length of the idle animation in phase 1..27.
constexpr std::array<int16_t, 28> AnimationBase{0,  1,  20, 20, 40, 20, 40, 40, 40, 65, 50, 20, 20, 20,
                                                20, 20, 40, 30, 40, 30, 35, 35, 15, 15, 15, 15, 50, 60};

int32_t TerrainAt(int32_t x, int32_t y) {
    // Off the map gives -1, which equals neither water class, so callers may pass unchecked
    // coordinates.
    return IsHexOnMap(x, y) ? MapCell(x, y).ground : -1;
}

bool IsWater(int32_t x, int32_t y) {
    const int32_t t = TerrainAt(x, y);
    return t == ShallowWater || t == DeepWater;
}

// The step code towards the facing turned by `offset` (0 ahead, 1 front right, 5 front left, 3 back): walkers give
// the absolute direction, large vehicles the code relative to their facing.
uint32_t StepCode(const tmapobject& unit, int32_t offset) {
    // For example, front left (offset 5) is code 1 for a large vehicle whatever its facing, but (4
    // + 5) % 6 + 1 = 4 for a walker facing 4.
    if (unit.unitSize >= 3) return static_cast<uint32_t>((offset + 1) % 6 + 1);
    return static_cast<uint32_t>((unit.dir + offset) % 6 + 1);
}

// A step lifted off the map and put back; `ticks` replaces the step's own length when above 0. True when the step
// started.
bool Step(tmapobject& unit, int32_t offset, int32_t ticks, int32_t progress) {
    // Only a unit that was on the map is put back, and this happens whether or not the step
    // started, so the occupancy stays paired.
    const bool wasPlaced = unit.placed;
    if (wasPlaced) RemoveObjectFromMap(unit, false);
    unit.activity = StepCode(unit, offset);
    BeginStepActivity(unit);
    // BeginStepActivity reports its result through the activity itself: anything outside the step
    // codes means no step, and then the length and counter stay as it left them.
    const bool started = unit.activity >= actStep && unit.activity <= actStepLast;
    if (started) {
        if (ticks > 0) unit.activityValue1 = ticks;
        unit.activityValue2 = progress;
    }
    if (wasPlaced) PlaceObjectOnMap(unit, false);
    return started;
}

// A turn left or right by a draw of 2.
void Turn(tmapobject& unit, int32_t ticks) {
    unit.activity = actTurnLeft + static_cast<uint32_t>(core::RandomStream6(2));
    BeginStepActivity(unit);
    // Set after BeginStepActivity, so that this length is the one that holds.
    unit.activityValue1 = ticks;
}

// The phase indexes AnimationBase unchecked, so it must be below 28. Phase 27 with an extra of 20
// lasts 60 to 79 ticks.
void Animate(tmapobject& unit, uint32_t phase, int32_t extra) {
    unit.activity = actAnimate;
    unit.phase = phase;
    unit.activityValue1 = core::RandomStream6(extra) + AnimationBase[phase];
    unit.activityValue2 = 0;
    unit.activityFlag = true;
}

void PostHere(tmapobject& unit) {
    unit.postX = unit.x;
    unit.postY = unit.y;
}

// The phororhacos and the frog: animations `first` and `second` (the second only on open water when
// `secondOnWater`), a turn, a new post on open water or a step forward.
void WaterBirdIdle(tclovek& bird, uint32_t first, uint32_t second, bool secondOnWater) {
    // Each test draws anew, so the chances apply in turn: 3% for an animation, 2% of the rest for
    // a turn, then 97% of what is left for the post or the step.
    if (core::RandomStream6(1000) < 30) {
        const int32_t a = core::RandomStream6(10);
        if (a < 5) {
            Animate(bird, first, 20);
        } else if (!secondOnWater || TerrainAt(bird.x, bird.y) == DeepWater) {
            Animate(bird, second, 20);
        }
    } else if (core::RandomStream6(1000) < 20) {
        Turn(bird, SlowTurnTicks);
    } else if (core::RandomStream6(1000) >= 30) {
        if (TerrainAt(bird.postX, bird.postY) != DeepWater) {
            // A draw of 13 values less 6 gives -6 to 6 on each axis. A hex that is off the map or
            // not open water is dropped, and the old post stays until a later call.
            const int32_t x = bird.x + core::RandomStream6(2 * NewPostReach + 1) - NewPostReach;
            const int32_t y = bird.y + core::RandomStream6(2 * NewPostReach + 1) - NewPostReach;
            if (TerrainAt(x, y) == DeepWater) {
                bird.postX = x;
                bird.postY = y;
            }
        } else {
            Step(bird, 0, StepTicks, 0);
        }
    }
    // On open water the bird's own hex becomes the post, replacing one drawn above; a drawn post
    // lasts only while the bird is elsewhere.
    if (TerrainAt(bird.x, bird.y) == DeepWater) PostHere(bird);
    bird.state = Standing;
}

}  // namespace animal

// Unlike Animate, this accepts any phase and gives 0 outside the table.
int32_t IdleAnimationBase(int32_t phase) {
    return phase >= 1 && phase <= 27 ? animal::AnimationBase[static_cast<size_t>(phase)] : 0;
}

// `a` is the percent chance to act, and `force` skips only the second draw, not this chance. True
// means the chance was met, even if no step could start.
bool TigerIdle(tclovek& tiger, int32_t a, bool force) {
    if (tiger.tamer.get() != nullptr) return false;
    if (tiger.apemanParams[2] > 0) a = 5;
    tiger.state = animal::Standing;
    if (core::RandomStream6(100) >= a) return false;
    // The draw is below `a`, so an `a` of 5 always leads to the step ahead; the sideways range
    // needs an `a` above 10.
    int32_t b = force ? 0 : core::RandomStream6(a);
    if (b < 10 || (b >= 21 && b <= 100)) {
        const HexPos twoAhead = StepHex({tiger.x, tiger.y}, tiger.dir, 2);
        // Setting b to 10 leads into the sideways branch below, both when the step is refused and
        // when the second hex ahead is off the map.
        if (!animal::Step(tiger, 0, animal::StepTicks, 0) || !IsHexOnMap(twoAhead.x, twoAhead.y)) b = 10;
    }
    if (b >= 10 && b <= 20) {
        const int32_t side = core::RandomStream6(2) == 0 ? 5 : 1;
        // The step back is tried only when the drawn side is refused.
        if (!animal::Step(tiger, side, animal::StepTicks, 0)) animal::Step(tiger, 3, animal::StepTicks, 0);
    }
    animal::PostHere(tiger);
    return true;
}

bool CreatureIdle(tclovek& creature, int32_t a, bool force) {
    const bool attacked = creature.lastAttackerId > 0;
    creature.state = animal::Standing;
    if (core::RandomStream6(100) >= (attacked ? a + 40 : a)) return false;
    int32_t d = 0;
    if (force) {
        // Read before any step overwrites the activity: a creature already in animation 27 goes
        // for it again, any other tries to step ahead.
        d = creature.activity == actAnimate && creature.phase == 27 ? 0 : 20;
    } else {
        d = core::RandomStream6(100);
        // After an attack, 0 becomes 15 and can still graze, 1 to 4 become 16 to 19 (animation
        // 26), and 5 to 14 become 20 to 29, a step ahead.
        if (attacked && d < 15) d += 15;
    }
    int32_t e = d;
    const bool forward = d >= 20 && d <= 60;
    if (forward) {
        const HexPos ahead = StepHex({creature.x, creature.y}, creature.dir);
        if (!IsHexOnMap(ahead.x, ahead.y)) {
            e = 61;
        } else if (!animal::Step(creature, 0, animal::StepTicks, 0)) {
            const tmapobject* blocker = MapCell(ahead.x, ahead.y).occupant;
            // A human or vehicle in the way brings animation 26; any other obstacle sends the
            // creature sideways.
            e = blocker != nullptr && (blocker->kind == ObjectKind::Human || blocker->kind == ObjectKind::Vehicle) ? 16
                                                                                                                   : 61;
        }
    }
    if (e >= 61 && e <= 100) {
        const int32_t side = core::RandomStream6(2) == 0 ? 5 : 1;
        // Passing 0 ticks keeps the step's own length, which is doubled below. If the drawn side
        // is refused, 6 - side gives the other one.
        bool stepped = animal::Step(creature, side, 0, 0) || animal::Step(creature, 6 - side, 0, 0);
        if (!stepped && forward) stepped = animal::Step(creature, 3, 0, 0);
        if (stepped) creature.activityValue1 *= 2;
    } else if (e < 16 && HexGrassAmount(creature.x, creature.y) > 0) {
        animal::Animate(creature, 27, 20);
    } else if (e >= 16 && e < 20) {
        animal::Animate(creature, 26, 15);
    }
    animal::PostHere(creature);
    // Cleared only once the creature has acted; when the chance draw fails, the raised chance
    // carries over to the next call.
    creature.lastAttackerId = -1;
    return true;
}

void PhororhacosIdle(tclovek& bird) {
    animal::WaterBirdIdle(bird, 17, 18, true);
}

void FrogIdle(tclovek& frog) {
    animal::WaterBirdIdle(frog, 20, 21, false);
}

void FishIdle(tclovek& fish) {
    // A draw of 21 to 33 turns the fish from its course; the rest keep code 2, straight ahead.
    const int32_t r = core::RandomStream6(34);
    int32_t code = 2;
    if (r >= 21 && r <= 25) {
        code = 1;
    } else if (r >= 26 && r <= 30) {
        code = 3;
    } else if (r == 31) {
        code = 5;
    } else if (r == 32) {
        code = 4;
    } else if (r == 33) {
        code = 6;
    }
    // The relative code c is the turn c - 2 from the facing.
    const int32_t offset = (code - 2 + 6) % 6;
    const HexPos to = StepHex({fish.x, fish.y}, fish.dir + offset);
    const bool inWater = animal::IsWater(fish.x, fish.y);
    // A fish in water steps only to water, but one out of water may try any hex, so it can get
    // back.
    if ((IsHexOnMap(to.x, to.y) && animal::IsWater(to.x, to.y)) || !inWater) {
        animal::Step(fish, offset, animal::FishStepTicks, 1);
    }
    if (animal::TerrainAt(fish.x, fish.y) == animal::DeepWater) animal::PostHere(fish);
    // Uses the hex from before the step. The shield is set only when the lives are actually cut to
    // the cap.
    if (!inWater && fish.lives > animal::OutOfWaterLives) {
        fish.lives = animal::OutOfWaterLives;
        fish.expShield = animal::OutOfWaterShield;
    }
    fish.state = animal::Standing;
}

void ApemanIdle(tclovek& apeman) {
    if (apeman.unitMode && core::RandomStream6(1000) < 9) {
        if (core::RandomStream6(5) < 4) {
            animal::Animate(apeman, 2, 20);
        } else {
            animal::Animate(apeman, 6, 15);
        }
    } else if (core::RandomStream6(1000) > 19) {
        // A second draw is needed here, so a step comes in about 2% of the calls that reach it.
        // The post is left alone.
        if (core::RandomStream6(1000) <= 19) animal::Step(apeman, 0, animal::StepTicks, 0);
    } else {
        animal::Turn(apeman, animal::SlowTurnTicks);
    }
    apeman.state = animal::Standing;
}

void MastodontIdle(tvehicle& mastodont) {
    if (mastodont.unitMode && core::RandomStream6(1000) < 30) {
        if (core::RandomStream6(10) < 9) {
            // Without grass here nothing is started, and the turn or step below is not tried in
            // this call.
            if (HexGrassAmount(mastodont.x, mastodont.y) > 0) animal::Animate(mastodont, 10, 20);
        } else {
            animal::Animate(mastodont, 9, 15);
        }
    } else if (mastodont.driver.get() == nullptr && mastodont.cargo[1] == 0) {
        const int32_t r = core::RandomStream6(1000);
        if (r < 8) {
            animal::Turn(mastodont, animal::MastodontTicks);
        } else if (mastodont.unitMode && r < 10) {
            // Draws 8 and 9 move it only towards a hex with strictly more grass, so it stays put
            // on even ground.
            const HexPos ahead = StepHex({mastodont.x, mastodont.y}, mastodont.dir);
            if (IsHexOnMap(ahead.x, ahead.y) &&
                HexGrassAmount(ahead.x, ahead.y) > HexGrassAmount(mastodont.x, mastodont.y)) {
                animal::Step(mastodont, 0, animal::MastodontTicks, 0);
            }
        }
    }
    mastodont.state = animal::Standing;
}

}  // namespace sim
