// The player's notice that a unit of the player's side is under fire: the side message on the command hint line
// (echoed to the console), an entry of the message log that jumps to the unit, and the unit's hit cry. A fight is one
// burst: the notice comes with the first hit and again only after a quiet time without hits on the side's units, so
// a volley does not give a message per bullet.
//
// Interface state only: what it keeps is this machine's, nothing of it is saved or hashed, and the hits of every
// machine reach it alike (each machine tells its own player). Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace ingame {

// "Our units are under fire!"
inline constexpr int32_t UnderFireText = 989;
// How long the side message shows.
inline constexpr int32_t UnderFireMessageMs = 3000;
// The message log's kind of the notice (a message, as the log groups it).
inline constexpr int32_t UnderFireLogKind = 12;
// The ticks without a hit on the player's units after which a hit is a new fight: as long as the simulation keeps a
// unit's last attacker.
inline constexpr int32_t UnderFireQuietTicks = 350;
// The cry asked of the hit unit: the hit exclamation (category 7, code 3), which a vehicle says through its driver.
inline constexpr int32_t UnderFireCryCategory = 7;
inline constexpr int32_t UnderFireCryCode = 3;

// A weapon hit on `target` by `attacker`: tells the player when the target is a human, vehicle or building of the
// player's side (not side 0), the attacker is of another side, and no unit of the player's side was hit in the
// UnderFireQuietTicks before (nor ever since the last reset); every such hit starts the quiet time again. A game tick
// below the last hit's (a new game, an earlier save) counts as quiet.
void NoteUnitUnderFire(world::tmapobject& target, const world::tmapobject& attacker);

// Forgets the last hit, as at the start of a game.
void ResetUnderFire();

}  // namespace ingame
