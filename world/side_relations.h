// How objects stand to each other and to the player through their sides: enemies, allies and neutrals by the
// attitude table, what the player commands, the limits a side's research puts on computer and remote vehicles and on
// specialists, and when a wounded unit runs away. SideAttitudes[a][b] is the attitude of side a to side b.
// Nil answers no; a side outside 0..8 has no attitude. Main thread only.
#pragma once

#include <cstdint>

#include "world/game_state.h"

namespace world {

struct tmapobject;

// ---------------------------------------------------------------------------------------------------------------
// Side relations

// `PlayerSide` is 0 or the object's side.
bool IsPlayerSideObject(const tmapobject* object);
// IsPlayerSideObject and, for a vehicle, not driverless (a manual or rider vehicle without driver that nothing
// links) and HasRemoteLink.
bool IsPlayerControllable(const tmapobject* object);
// Whether b is an enemy of a: the attitude of a's side to b's is enemy, unless b is a manual or rider vehicle
// without driver; or b is of side 0 and its `fireTarget` is of a's side, unless a is a mastodon (a wild animal
// attacking a side is its enemy, but not its mastodons'). A building of kind 38 is never an enemy.
bool IsEnemy(const tmapobject* a, const tmapobject* b);
// As IsEnemy with side s in place of a's side, without the mastodon exception. No for a side outside 0..8.
bool IsEnemyOfSide(int32_t side, const tmapobject* b);
// Whether the attitude table alone says that no object of side `b` is an enemy of an object of side `a` (a in 0..8):
// a is no enemy of b (or b is no side), and b is not side 0, whose creatures are enemies of what they attack. A
// look-up without a call, for the scans that ask IsEnemy of many candidates; where it says no, IsEnemy decides.
inline bool NeverEnemyBySides(int32_t a, int32_t b) {
    return b != 0 && (b < 0 || b >= SideCount || SideAttitudes[a][b] != Attitude::Enemy);
}
// The attitude of a's side to b's is friend, or b is a building of kind 38.
bool IsAlliedTo(const tmapobject* a, const tmapobject* b);
// IsAlliedTo, and b is fit.
bool IsFriendAndFit(const tmapobject* a, const tmapobject* b);
// `PlayerSide` is 0, or the attitude of the object's side to it is friend.
bool IsFriendOfPlayer(const tmapobject* object);
// The attitude of a's side to b's is neutral.
bool IsNeutralTo(const tmapobject* a, const tmapobject* b);

// ---------------------------------------------------------------------------------------------------------------
// Limits

// How many vehicles of a control type a side may keep: computer control (3) 6, or 9 with technology 57, 12 with 58
// and 15 with 59; remote control (2) 6, or 9 with 60, 12 with 61 and 15 with 62; the highest technology decides. The
// top level is returned negated (-15), so callers compare with the absolute value. Any other control 100.
int32_t ControlLimit(int32_t side, int32_t control);
// Whether the side may have another vehicle of the control type: always, but in a multiplayer game of a standalone
// mission, where its `computerUnits` (control 3) or `remoteUnits` (control 2) must be below the absolute value of
// ControlLimit. No for a side outside 0..8 there.
bool UnderControlLimit(int32_t side, int32_t control);
// How many specialists a side may train: 100, but in a multiplayer game of a standalone mission 2, or 3 with
// technology 51, 4 with 52 and 5 with 53, the last returned negated (-5); callers use the absolute value.
int32_t SpecialistLimit(int32_t side);

// ---------------------------------------------------------------------------------------------------------------
// Retreat rules

// A human whose side lets wounded units run away (SideWoundedRetreat), or lets units that are no soldiers run away
// (SideNonSoldierRetreat) and which is of class 2, 3, 4, 12, 16 or 17; whose last attacker is an object of another
// side; with at most 500 lives; in a multiplayer game or of `PlayerSide`.
bool HumanRetreatsWhenWounded(const tmapobject* human);
// A vehicle whose side lets damaged vehicles run away (SideVehicleRetreat), with at most 500 lives, in a multiplayer
// game or of `PlayerSide`, whose last attacker is an object of another side, and that is no mastodon.
bool VehicleRetreatsWhenDamaged(const tmapobject* vehicle);
// HumanRetreatsWhenWounded for a human, VehicleRetreatsWhenDamaged for a vehicle; no for anything else.
bool RetreatsWhenWounded(const tmapobject* object);

}  // namespace world
