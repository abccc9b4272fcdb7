// The message lines: up to 15 texts that the game screen draws over the battlefield, rebuilt every tick from the
// scripts' game variable display_strings (zorl::ScriptGameState.displayStrings), and the clock text of a tick count
// they and the interface show.
//
// The lines and the counter texts are interface state: they are in no table of game state, and the game end
// empties the lines. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/unicode_string_list.h"

namespace flow {

inline constexpr int32_t MessageLineSlots = 15;

struct MessageLineSet {
    std::array<std::u16string, MessageLineSlots> lines;
    int32_t count = 0;  // lines 0 .. count - 1 are shown
};
extern MessageLineSet MessageLines;

// The texts of the counter lines ("Texts\Counters.wri"): key lines, each followed by its pattern line. The game's
// one-time set-up loads it.
extern core::TUnicodeStringList CounterTexts;

// The line shown alone while a multiplayer game is out of step.
inline constexpr char16_t SyncLostLine[] = u"^FFFFFFSynchronization lost";

// The clock text of a tick count (35 ticks a second): "m:ss", or "h:mm:ss" from one hour on, with "-" in front of a
// negative count ("-0:01" for -35).
std::string TicksToClock(int32_t ticks);

// The message lines of this tick. In a multiplayer game while sim::SyncFailure is set the one line is SyncLostLine.
// Otherwise the elements of display_strings in order, at most MessageLineSlots (a value that is not a list counts as
// a list of itself; an empty value as no element). An element that is a list is a text (its first element) with
// arguments (the elements after it); any other element is a text without arguments.
//
// A text that begins with "#" is a counter line: the rest is a key of CounterTexts (case ignored); the line after
// the key (the list's first line when the key is missing, nothing when no line follows), less its first two
// characters and behind "^FFFFFF", is the pattern. In it each "%" and a letter takes the next argument and stands for
//   %c the colour code of the side of that number ("^FFFFFF" without an argument),
//   %d the number in decimal, %p the names of the side's players (world::SidePlayerNames), %s the argument as text,
//   %t the argument as a clock of ticks (TicksToClock); a missing argument reads as an empty value (0, ""),
//   any other letter: the replacement before it again (nothing before the first);
// a "%" that ends the pattern stays and ends it; a "%" before anything but a letter stays. Any other text is shown as
// it is.
void UpdateMessageLines();

// Empties every line (the game end).
void ClearMessageLines();

}  // namespace flow
