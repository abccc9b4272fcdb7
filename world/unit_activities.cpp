/*
 * Starts turns and mount movements by writing an object's activity fields; nothing here carries
 * them to their end. Turns also go through the BeginStepActivity hook once the activity code is
 * set. The two mount calls share one test, so lowering is refused while it holds and raising while
 * it doesn't.
 */
#include "world/unit_activities.h"

#include "world/anim_length.h"
#include "world/hex_geometry.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/occupancy.h"
#include "world/world_hooks.h"

namespace world {

namespace {

bool IsMounting(const tmapobject& object) {
    return object.activity == actAnimate && (object.phase == MountLowering || object.phase == MountLying);
}

void StartMountPhase(tmapobject& object, uint32_t phase) {
    object.activity = actAnimate;
    object.phase = phase;
    object.activityValue1 = AnimLength[static_cast<int32_t>(phase)];
    object.activityValue2 = 1;
    object.activityFlag = true;
}

}  // namespace

bool TurnToFace(tmapobject& object, const tmapobject& target, int32_t duration) {
    const int32_t d = HexDirection(object.x, object.y, target.x, target.y);
    if (d == object.dir) return true;
    if (object.activity != 0) return false;
    // With dir 1 and d 5, (5 - 1 + 6) % 6 = 4, so the target is on the far side. Straight behind
    // gives 3 and counts as far too.
    const bool farSide = (d - object.dir + 6) % 6 > 2;
    const tclovek* human = As<tclovek>(&object);
    if (human != nullptr && human->humanClass == HumanClass::Tiger) {
        object.activity = static_cast<uint32_t>(farSide ? (object.dir + 5) % 6 + 1 : (object.dir + 1) % 6 + 1);
    } else {
        object.activity = farSide ? 7 : 8;
    }
    CurrentWorldHooks().BeginStepActivity(object);
    // Written after the hook, so these values replace any it left there.
    object.activityValue1 = duration;
    object.activityValue2 = 0;
    object.activityFlag = true;
    return false;
}

void TurnAround(tmapobject& object) {
    RemoveObjectFromMap(object, false);
    // Direction 1 gives (1 + 3) % 6 + 1 = 5: the opposite direction, 4, plus one.
    object.activity = static_cast<uint32_t>((object.dir + 3) % 6 + 1);
    CurrentWorldHooks().BeginStepActivity(object);
    PlaceObjectOnMap(object, false);
}

void LowerMount(tmapobject& object) {
    if (IsMounting(object)) return;
    StartMountPhase(object, MountLowering);
}

void RaiseMount(tmapobject& object) {
    if (!IsMounting(object)) return;
    StartMountPhase(object, MountRaising);
}

}  // namespace world
