// The saved form of the group tasks: the section MC_COMMANDS of the game state, each task's common fields, and the
// written forms of the records the kinds share, in the text and the binary form of the game-state file. Each kind's
// row in the kind table writes and reads its own block between SPECS and END_OF_SPECS with these forms.
//
// In the text form a line break is the writer's NewLine and an indentation step its Indent. A saved game is outside
// input: every count is checked against the room of the list it fills, and every number that indexes something
// against what it may name, before anything is stored ("Bad number v in KEYWORD").
#pragma once

#include <cstdint>
#include <span>

#include "ai/task_records.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"

namespace ai {

// The section ------------------------------------------------------------------------------------------------------

// MC_COMMANDS: every McRegistry task first (the tasks that watch through one look it up while they are read), then
// every other live slot and every free slot that has kept a handle, each in slot order as "IDENT handle kind" and,
// for a live one, its task; END_OF_MC_COMMANDS.
void SaveMcCommands(flow::GsWriter& out);
// Reads the section after its keyword into the table, which has been cleared. An IDENT puts the handle and the kind
// into the slot handle mod 256 and raises the high-water count; a handle that names no slot (0 or below, slot 128
// or above) or a kind outside 0..10 is "Bad number v in IDENT".
void LoadMcCommands(flow::GsReader& in);

// One task ---------------------------------------------------------------------------------------------------------

// IMPORTANCE (priority not 0), UNITS, REMEMBER (counts above 0), PARAMS (options up to the highest set one), the
// kind's block between SPECS and END_OF_SPECS when it has state to write, LAST.
void McSaveTask(int32_t slot, flow::GsWriter& out);
// Reads one task up to LAST into the slot whose handle and kind are stored. A UNITS or REMEMBER count that leaves
// the two lists together more than 200 entries, a PARAMS count above 10, or a list the kind does not keep is
// refused before anything is stored.
void McLoadTask(int32_t slot, flow::GsReader& in);

// Shared written forms ------------------------------------------------------------------------------------------

// The count; a line break when it is above 4; the values, with a line break before the 20th, 40th, ... value; a line
// break.
void McWriteIntList(flow::GsWriter& out, std::span<const int32_t> values);
// The values alone, as they follow the count of a list: used where a second run of values follows a list.
void McWriteListValues(flow::GsWriter& out, std::span<const int32_t> values);
// A list of at most `most` values in that form (a count outside 0..most is "Bad number n in KEYWORD").
McIntList McReadIntList(flow::GsReader& in, uint8_t keyword, int32_t most = McIdArrayCapacity);
// An id array in the integer list's form.
void McWriteIdArray(flow::GsWriter& out, const McIdArray& array);
void McReadIdArray(flow::GsReader& in, McIdArray& array, uint8_t keyword);
// 0 for none (an id below 0), or 1 and the id.
void McWriteOptionalId(flow::GsWriter& out, int32_t id);
// The id, or -1 for none (a marker other than 1).
int32_t McReadOptionalId(flow::GsReader& in);
// The place's kind; for an area its number; for a circle x, y and the radius.
void McWritePlace(flow::GsWriter& out, const zorl::McPlace& place);
// The keyword, then the place.
void McWritePlaceKeyword(flow::GsWriter& out, uint8_t keyword, const zorl::McPlace& place);
// A kind outside 0..2 is "Bad number k in KEYWORD".
zorl::McPlace McReadPlace(flow::GsReader& in, uint8_t keyword);
// STRENGTH, its REFF rows, CEFF, SUM, END_OF_DEFINITION.
void McWriteStrength(flow::GsWriter& out, const McStrength& strength);
// Reads the block after its STRENGTH keyword up to END_OF_DEFINITION; other keywords are passed over. A stream that
// ends first gives the reader's error "Keyword 'END_OF_DEFINITION' expected" instead of reading on.
void McReadStrength(flow::GsReader& in, McStrength& strength);

}  // namespace ai
