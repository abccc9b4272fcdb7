// The one-time hints: an explanatory text shown the first time the player meets a situation (a base short of power,
// a vehicle out of fuel, a new weapon), remembered in the player's profile so that it is never shown again, and
// copied to the message log. The texts are looked up by key in the hint file of the mission's language. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/unicode_string_list.h"
#include "world/base_seams.h"
#include "world/object_records.h"

namespace world {

// A common hint: its name, and its bit in CommonHintsShown. A name beginning with "-" is never shown; one beginning
// with "+" stands for the next hint of the table.
struct CommonHint {
    std::string_view name;
    uint16_t mask = 0;
};
inline constexpr int32_t CommonHintCount = 15;
// Hint n (1..15) at index n - 1.
inline constexpr std::array<CommonHint, CommonHintCount> CommonHintTable{{
    {"-OilDeposit", 1},
    {"-SibDeposit", 2},
    {"+Power", 4},
    {"+Power", 8},
    {"LowPower", 16},
    {"NoPower", 32},
    {"ScientistRequired", 64},
    {"MechanicRequired", 128},
    {"NoExtension", 256},
    {"OutOfFuel", 512},
    {"NoTeleportExit", 1024},
    {"NoSpace", 2048},
    {"NoApeman", 4096},
    {"Restart", 8192},
    {"Turret", 16384},
}};

// The masks of the common hints shown, kept in the profile as "GO_CommonHints".
extern uint16_t CommonHintsShown;
// The weapon hints shown: weapon w is bit w mod 14 of word w div 14 + 1, kept in the profile as "GO_WeaponHints" and
// the word's number.
inline constexpr int32_t WeaponHintWords = 15;
extern IndexedArray<uint16_t, 1, WeaponHintWords> WeaponHintsShown;

// The lines of the hint file of the running mission's language, filled by the mission loader; nil until then, and
// no hint is shown while it is nil.
extern std::unique_ptr<core::TUnicodeStringList> HintTexts;

// A line of the hint file as keys compare: in capitals, blanks and control characters trimmed at both ends.
std::u16string HintKey(std::u16string_view line);

// The text of the hint under the key (as HintKey makes keys), from the line after the first line whose HintKey is
// the key up to a line "---": the first line of text after a line break, each further one after another, with a
// blank line between the first and the second; an empty line adds one blank; a line beginning with "[" or "$" is
// skipped; a line beginning with "//" refers to another hint, whose key is the rest of the line after its first six
// characters: what was collected is dropped and that key is looked up from the first line. None without HintTexts,
// when no line holds the key, when the file ends before "---", and when a reference leads back to a key already
// looked up (the references would go round for ever).
std::optional<std::u16string> LookUpHintText(std::u16string_view key);

// ShowCommonHintOnce (world/base_seams.h): the hint n (1..15), or the first after it whose name does not begin with
// "+", unless HintTexts is nil, its name begins with "-" or its mask is among CommonHintsShown. Its mask joins
// CommonHintsShown, which is written to the profile; its text "COMMON HINT X " + its name in capitals, when the file
// holds it, goes to the on-screen hints until removed and to the message log (kind 1, no jump). Nothing for an n
// outside 1..15.

// The weapon's hint (weapons 1..200), once: unless its bit is set already, the bit is set and its word written to the
// profile; then the text "COMMON HINT X " + the weapon's NAME is shown as a common hint's, when HintTexts holds it.
void ShowWeaponHintOnce(int32_t weapon);

}  // namespace world
