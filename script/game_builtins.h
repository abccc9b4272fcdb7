// The game's built-in functions: the 510 ids with their names and signatures, the name index through which the
// compiler recognises a built-in, and the handler each id has now.
//
// Every id starts with the default handler, which reports "built-in function " + name + " is not implemented yet"
// through the caller's fault report and leaves the result empty; a family of built-ins puts its own handlers in
// place from `ResetBuiltinHandlers`, and a test may replace one with `SetBuiltinHandler`.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/builtin_table.h"

namespace zorl {

constexpr int32_t BuiltinCount = 510;

// The table by id (entry id - 1), as `SetBuiltinTable` takes it; its handlers follow `SetBuiltinHandler`.
std::span<const BuiltinEntry> GameBuiltinTable();

// Fills the name index (once; later calls do nothing). `FindBuiltin` fills it when it has not been filled yet.
void BuildBuiltinIndex();
// The id of the built-in called `name`, letter case ignored; false when no built-in has that name.
bool FindBuiltin(std::string_view name, int32_t& id);

// Gives id 1..510 a handler; null puts the default handler back. Any other id is an assertion failure.
void SetBuiltinHandler(int32_t id, BuiltinHandler handler);
// Whether the id has a handler other than the default one.
bool BuiltinHasHandler(int32_t id);
// Every id back to the handler the game gives it: its family's, or the default one.
void ResetBuiltinHandlers();

// The handler of every built-in that has none of its own yet.
void DefaultBuiltinHandler(tvar& result, BuiltinArgs& args);

}  // namespace zorl
