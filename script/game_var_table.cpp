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
GameVariableTable* installed = &noGameVariables;

}  // namespace

GameVariableTable& CurrentGameVariableTable() {
    return *installed;
}

void SetGameVariableTable(GameVariableTable* table) {
    installed = table != nullptr ? table : &noGameVariables;
}

}  // namespace zorl
