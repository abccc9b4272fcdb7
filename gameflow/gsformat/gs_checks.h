// Checks that every section reader of a game-state file shares, gameflow's and the group tasks' alike: a number that
// must name an entry of a table, and the next item of a section.
#pragma once

#include <cstdint>

#include "gameflow/gsformat/gs_reader.h"

namespace flow {

// The value unchanged when lo <= value <= hi, else the reader's error "Bad number v in KEYWORD": a number that names
// an entry of a table (a pool, a side, a battle flag) before anything is indexed with it.
int32_t GsCheckNumber(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword);
// The reader's error "Bad number v in KEYWORD" for a value that can name nothing where it stands.
[[noreturn]] void GsBadNumber(const GsReader& reader, int32_t value, uint8_t keyword);
// The next item of a section: its keyword, or `endKeyword` at the section's end. The end of the file is
// "END_OF_... expected", a word that is no keyword "Unknown keyword found"; the caller refuses the keywords it does
// not know with UnexpectedKeyword.
uint8_t GsNextItem(GsReader& reader, uint8_t endKeyword);

}  // namespace flow
