/*
 * Decides which hits on the player's units are worth a notice, using one remembered tick that
 * every qualifying hit replaces and ResetUnderFire clears.
 */
#include "ingame/screen/under_fire.h"

#include "core/text_table.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/world_hooks.h"

namespace ingame {

namespace {

// The tick of the last hit on a unit of the player's side; -1 for none.
int32_t lastUnderFireTick = -1;

bool IsFiredAtUnit(const world::tmapobject& object) {
    switch (object.kind) {
        case world::ObjectKind::Human:
        case world::ObjectKind::Vehicle:
        case world::ObjectKind::Building: return true;
        default: return false;
    }
}

}  // namespace

void NoteUnitUnderFire(world::tmapobject& target, const world::tmapobject& attacker) {
    if (world::PlayerSide == 0 || target.side != world::PlayerSide || attacker.side == target.side) return;
    if (!IsFiredAtUnit(target)) return;
    const int32_t now = world::CurrentTick;
    // After a hit at tick 1000, one at 1350 still belongs to the same fight and one at 1351 starts
    // a new one.
    const bool quiet =
        lastUnderFireTick < 0 || now < lastUnderFireTick || now - lastUnderFireTick > UnderFireQuietTicks;
    // Stored before the return, so a suppressed hit also prolongs the fight.
    lastUnderFireTick = now;
    if (!quiet) return;
    world::PostSideMessageId(target.side, UnderFireText, UnderFireMessageMs, true);
    world::AddLogMessage(&target, core::GetText(UnderFireText), UnderFireLogKind, world::LogJump::ToObject, 0, 0);
    world::CurrentWorldHooks().SayExclamation(UnderFireCryCategory, &target, UnderFireCryCode, 0, 0);
}

void ResetUnderFire() {
    lastUnderFireTick = -1;
}

}  // namespace ingame
