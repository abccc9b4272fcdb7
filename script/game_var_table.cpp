/*
 * Holds the pointer to the installed table of game variables, which falls back to a table with no
 * variables and so is never null when `CurrentGameVariableTable` dereferences it.
 */
#include "script/game_var_table.h"

namespace zorl {

namespace {

class NoGameVariables : public GameVariableTable {
public:
    int32_t Count() const override { return 0; }
    const tvar& Get(int32_t) override { return empty_; }
    void Set(int32_t, const tvar&) override {}

private:
    tvar empty_{};
};

NoGameVariables noGameVariables;
GameVariableTable* installedTable = &noGameVariables;

}  // namespace

GameVariableTable& CurrentGameVariableTable() {
    return *installedTable;
}

void SetGameVariableTable(GameVariableTable* table) {
    installedTable = table != nullptr ? table : &noGameVariables;
}

}  // namespace zorl
