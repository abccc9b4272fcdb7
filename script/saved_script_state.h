// The saved script state "zorl.txt": the values of the non-local variables and of the writable game variables, the
// whole of the parameters of the next unit the creation built-ins make, the check sums of the code image, the enabled
// flags and marks of the triggers and handlers, every live thread with its stacks and wait, and the tags. Loading
// restores it into the code image compiled or loaded for the mission before.
//
// The file is a text of lines ending in CR LF; a value takes one line or, a list, one line for its head, one value
// per element and a line "]". The reader acts on keyword lines and passes over any other line, so a line this
// writer adds is skipped by a reader that does not know it.
//
// A saved file is outside input: before a loaded thread may run, every number of it is checked (depths, the
// instruction pointer and the return addresses, the call frames, the references it holds). When one fails, every
// thread is dropped (the variables, flags and tags stay) and the player is told that the mission script will not run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "script/values.h"

namespace core {
class PakTextFile;
class TPak;
}  // namespace core

namespace zorl {

// The texts of the query shown when the saved threads cannot be used.
inline constexpr std::string_view ScriptChangedQuery =
    "Saved game will load, but mission script will NOT RUN. Reason: this version of the game contains different "
    "mission script, incompatible with your saved game.";
inline constexpr std::string_view ScriptDamagedQuery =
    "Saved game will load, but mission script will NOT RUN. Reason: the saved script state is damaged.";

// Appends the lines of one value. Strings holding CR, LF or a byte 0 are written as "h" and their bytes in
// upper-case hexadecimal pairs; reals with the fewest digits from 15 to 17 that read back to the same number; a
// reference to a local made in a known frame with that frame's parameter base as a third number. Lists at any depth
// are written without recursion.
void AppendValueLines(std::string& out, const tvar& v);
// Reads one value from the open file into `out` (released first). A line that is not of its form, or the end of
// the file, leaves `out` empty and gives false; the reading stops at that line.
bool ReadValueLines(core::PakTextFile& file, tvar& out);

// The text of "zorl.txt" for the scripts as they stand.
std::string ScriptStateText();
// Writes the text to the file at `path`.
void ZORL_save_state(const std::filesystem::path& path);
// Whether the text of a saved script state is whole, as the reader will find it: a "NOT_COMPILED" line, or a "TAGS"
// line with its tag list closed by the value 0. Nothing of the running scripts is touched, so a save can be judged
// before the game that runs is given up for it.
bool ScriptStateComplete(std::span<const uint8_t> text);

// A saved script state that cannot be used whole.
class ScriptStateError : public platform::Error {
public:
    using platform::Error::Error;
};

// Restores the state from the file, which is set up but not open. When a `starting` block exists, it is disabled.
// A file that ends before the tags' closing line (a file cut short) raises ScriptStateError "The saved script state
// NAME ends early", after what it held was read.
void ReadScriptState(core::PakTextFile& file);
// Reads the file through the pack's text driver (the game pack's without a pack); an entry that cannot be opened
// raises the driver's input-output error.
void ZORL_load_state(core::TPak& pak, std::string_view path);
void ZORL_load_state(std::string_view path);

}  // namespace zorl
