#include "script/script_install.h"

#include "script/game_builtins.h"
#include "script/script_events.h"
#include "world/world_hooks.h"

namespace zorl {

void InstallScriptTables() {
    BuildBuiltinIndex();
    SetBuiltinTable(GameBuiltinTable());
    world::SetScriptEventHook(RaiseScriptEventWith);
}

}  // namespace zorl
