/*
 * Tracks fighting between pairs of sides from recorded shots. RecordSideContact raises the
 * shooter's intensity and can put the pair in battle; UpdateSideContacts, meant to run once per
 * tick, wears the intensities down and ends the battle. LastContact and InBattle are filled only
 * at [lower][higher], so lookups must order the pair first, while Intensity is kept per direction.
 */
#include "world/side_contacts.h"

#include <algorithm>

#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/rules_sides.h"
#include "world/world_hooks.h"

namespace world {

SideContactRecord SideContactTable;

namespace {

// The "since" of a pair that never met.
constexpr int64_t ContactNeverSince = 10000;
// A contact after a longer peace than this raises the contact event.
constexpr int64_t ContactPeaceTicks = 999;

// The highest side the walks over the sides reach.
int32_t LastContactSide() {
    // The clamp keeps the walks inside the tables whatever count the rules give.
    return std::clamp(DefinedSideCount, 0, MaxSide);
}

// Whether the ageing step falls on this many ticks since the pair's last contact.
bool IsContactAgeingTick(int64_t t) {
    return t == 10 || (t >= 50 && t <= 54) || (t >= 100 && t <= 104) || (t >= 150 && t <= 200);
}

}  // namespace

void ResetSideContacts() {
    SideContactTable = SideContactRecord{};
}

void RecordSideContact(int32_t a, int32_t b) {
    if (!IsSideNumber(a) || !IsSideNumber(b)) return;
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    int32_t& last = SideContactTable.LastContact[lo][hi];
    // Read before last is overwritten. A pair that never met gets 10000, which passes both the 200
    // and the 999 limit below, so a first contact starts at 2 and raises the event.
    const int64_t since = last == 0 ? ContactNeverSince : int64_t{CurrentTick} - last;
    last = CurrentTick;

    uint8_t& intensity = SideContactTable.Intensity[a][b];
    // At the cap only the contact tick moves. Since 9 may still grow by 2, the highest value
    // reached is 11.
    if (intensity >= MaxContactIntensity) return;
    if (since >= 0 && since <= 40) {
        intensity = static_cast<uint8_t>(intensity + 2);
    } else if (since >= 41 && since <= 100) {
        intensity = static_cast<uint8_t>(intensity + 1);
    } else if (since < 0 || since > 200) {  // 101..200 keeps the intensity
        intensity = 2;
        if (since > ContactPeaceTicks) RaiseScriptEvent(ContactScriptEvent, {lo, hi});
    }
    // One-sided fire multiplies by 0 and starts no battle. With one direction at 10, the other
    // needs 5 (50), as 4 gives only 40.
    if (int32_t{SideContactTable.Intensity[a][b]} * SideContactTable.Intensity[b][a] >= BattleIntensityProduct)
        SideContactTable.InBattle[lo][hi] = true;
}

void UpdateSideContacts() {
    const int32_t last = LastContactSide();
    for (int32_t i = 0; i <= last; ++i) {
        for (int32_t j = i; j <= last; ++j) {
            // Pairs outside battle do not age; their intensity waits for the next recorded shot.
            if (!SideContactTable.InBattle[i][j]) continue;
            if (!IsContactAgeingTick(int64_t{CurrentTick} - SideContactTable.LastContact[i][j])) continue;
            uint8_t& ij = SideContactTable.Intensity[i][j];
            uint8_t& ji = SideContactTable.Intensity[j][i];
            if (ij > 0) --ij;
            if (ji > 0) --ji;
            // Intensities 8 and 6 without further contact fall to 7 and 5 at tick 10, then to 3
            // and 1 by tick 53, and the battle ends at tick 54 with 2 and 0.
            if (int32_t{ij} * ji - 1 <= 0) SideContactTable.InBattle[i][j] = false;
        }
    }
}

int32_t TicksSinceContact(int32_t a, int32_t b) {
    if (!IsSideNumber(a) || !IsSideNumber(b)) return NoContactTicks;
    const int32_t last = SideContactTable.LastContact[std::min(a, b)][std::max(a, b)];
    if (last == 0) return NoContactTicks;
    // Unsigned subtraction wraps instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(CurrentTick) - static_cast<uint32_t>(last));
}

int32_t TicksSinceAnyContact(int32_t a) {
    // Starting from NoContactTicks also caps the answer there, even if the last contact is older.
    int32_t nearest = NoContactTicks;
    if (!IsSideNumber(a)) return nearest;
    for (int32_t b = 0; b <= LastContactSide(); ++b) {
        if (b != a) nearest = std::min(nearest, TicksSinceContact(a, b));
    }
    return nearest;
}

bool SidesInBattle(int32_t a, int32_t b) {
    if (!IsSideNumber(a) || !IsSideNumber(b)) return false;
    return SideContactTable.InBattle[std::min(a, b)][std::max(a, b)];
}

bool SideInBattle(int32_t a) {
    if (!IsSideNumber(a)) return false;
    for (int32_t b = 0; b <= LastContactSide(); ++b) {
        if (b != a && SidesInBattle(a, b)) return true;
    }
    return false;
}

void ClearSideUnitLists() {
    // Only nature's row is written; the attitudes of sides 1 and up towards nature keep their
    // values.
    for (int32_t s = 1; s < SideCount; ++s) SideAttitudes[0][s] = Attitude::Neutral;
}

}  // namespace world
