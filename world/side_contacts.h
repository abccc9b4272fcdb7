// Side contacts: for every pair of sides, when they last exchanged fire and how hard the fighting is, so that the
// scripts can ask whether sides are in battle. The firing code records every shot at another side; the game tick
// ages the intensities of the pairs in battle. A side outside 0..8 has no contacts: the calls change nothing and the
// questions answer as for sides that never met. The walks over the sides go up to the number of sides the rules
// define (DefinedSideCount, at most 8). Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

// The script event raised by the first contact of two sides after a long peace, with the lower and the higher side.
inline constexpr int32_t ContactScriptEvent = 30;
// What the ticks since a contact read for a pair that never met.
inline constexpr int32_t NoContactTicks = 100000;
// An intensity that has reached this no longer grows.
inline constexpr uint8_t MaxContactIntensity = 10;
// Two sides are in battle once the product of their intensities against each other reaches this.
inline constexpr int32_t BattleIntensityProduct = 48;

struct SideContactRecord {
    // The tick of the last contact of a pair, the lower side first; 0 never.
    SideArray<SideArray<int32_t>> LastContact;
    // Intensity[a][b]: how hard side a fights side b.
    SideArray<SideArray<uint8_t>> Intensity;
    // Whether a pair is in battle, the lower side first.
    SideArray<SideArray<bool>> InBattle;

    friend bool operator==(const SideContactRecord&, const SideContactRecord&) = default;
};
extern SideContactRecord SideContactTable;

// Clears the three tables (mission set-up).
void ResetSideContacts();
// Side a fired at side b now. The contact tick of the pair becomes CurrentTick. Unless a's intensity against b has
// reached 10, it then grows by 2 when the pair met at most 40 ticks ago and by 1 at most 100 ticks ago, stays from
// 101 to 200 ticks, and otherwise starts again at 2, raising ContactScriptEvent (lower side, higher side) when the
// pair had not met for more than 999 ticks or never; and the pair is in battle once the product of both directions
// reaches 48.
void RecordSideContact(int32_t a, int32_t b);
// The ageing of one game tick: a pair in battle whose last contact lies 10, 50..54, 100..104 or 150..200 ticks back
// loses one from each direction's intensity (not below 0), and leaves battle when their product is 1 or less.
void UpdateSideContacts();
// CurrentTick - the pair's last contact; NoContactTicks for a pair that never met.
int32_t TicksSinceContact(int32_t a, int32_t b);
// The smallest TicksSinceContact of a with any other side; NoContactTicks when none.
int32_t TicksSinceAnyContact(int32_t a);
// Whether the pair is in battle.
bool SidesInBattle(int32_t a, int32_t b);
// Whether side a is in battle with any other side.
bool SideInBattle(int32_t a);

// Mission set-up: nature (side 0) becomes neutral to each of sides 1..8 in SideAttitudes; nothing else changes.
void ClearSideUnitLists();

}  // namespace world
