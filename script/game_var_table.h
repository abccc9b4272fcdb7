// The game variables as the interpreter sees them: numbered 1..Count(), each read as a value that the interpreter
// copies at once and written through a setter that stores into the game (and ignores read-only variables).
// The table of names and the game's own getters and setters is installed at start-up; until then no game variable
// exists, and an image that uses one is refused.
#pragma once

#include <cstdint>

#include "script/values.h"

namespace zorl {

class GameVariableTable {
public:
    virtual ~GameVariableTable() = default;
    virtual int32_t Count() const = 0;
    // The current value of variable `number`; the reference stays valid until the next read.
    virtual const tvar& Get(int32_t number) = 0;
    virtual void Set(int32_t number, const tvar& value) = 0;
};

GameVariableTable& CurrentGameVariableTable();
// Installs a table (kept by the caller); null restores the empty table.
void SetGameVariableTable(GameVariableTable* table);

}  // namespace zorl
