#include "script/script_install.h"

#include "script/game_builtins.h"
#include "script/game_variables.h"
#include "script/script_events.h"
#include "world/world_hooks.h"

namespace zorl {

void InstallScriptTables() {
    BuildBuiltinIndex();
    SetBuiltinTable(GameBuiltinTable());
    SetGameVariableTable(&GameVariables());
    world::SetScriptEventHook(RaiseScriptEventWith);
}

}  // namespace zorl
