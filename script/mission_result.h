// What the mission-accomplished screen shows at the end of a won mission, and the flag its fourth medal reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorl {

// The record the mission-accomplished screen shows: the title, the number of medal lines, and for each of the four
// medals whether it was won (1) and its line; the four further texts are not filled by the scripts.
struct TMissionResult {
    std::u16string title;
    int32_t lineCount = 0;
    std::array<uint8_t, 4> medalGained{};
    std::array<std::u16string, 4> medalLines;
    std::array<std::u16string, 4> further;
};

// Set when the running game was loaded from a saved game (not from the temporary and the interrupt saves); every
// start of a game clears it. The fourth medal, for a mission played without loading, reads it.
extern bool SavedAndLoaded;

// The text numbers of the fourth medal's line: after a load, and for a mission played without one.
inline constexpr int32_t LoadedMedalText = 489;
inline constexpr int32_t NoLoadMedalText = 490;

// The record of the result "^ " + identifier, as `GiveMedals` shows it. The title is the line after that heading in
// the mission text list (empty without the heading, or with the heading on the list's last line). Medals 1 to 4 are
// taken from the entries of `gained_medals` (won) and then of `missing_medals` (missed), each [name, variant] (an
// entry that is no list is the name alone; the variant 1 when absent). A medal's line is read from the lines after
// "* " + the name in capitals: with the mark "+" for a won medal and "-" for a missed one, the variant-th line that
// begins with the mark, without the mark and one blank after it; an empty line ends the block and reads as the mark
// + " Bad identifier in ZORL"; without the heading, or when the list ends first, the line is empty. The fourth medal
// is then always the one for a mission played without loading, won unless SavedAndLoaded, with its text; the line
// count is 4.
TMissionResult ComposeMissionResult(std::string_view identifier);

// `GiveMedals`: composes the record, stops every sound, asks for music class 4 and updates the music at once, then
// shows the mission-accomplished screen.
void ShowMissionResult(std::string_view identifier);

}  // namespace zorl
