#include "script/script_install.h"

#include <memory>
#include <string_view>

#include "platform/text.h"
#include "script/game_builtins.h"
#include "script/game_variables.h"
#include "script/lexer.h"
#include "script/script_events.h"
#include "world/map_areas.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

// The number of the first map area of the name, letter case ignored; 0 for none.
int32_t FindWorldAreaByName(std::string_view name) {
    const std::vector<std::unique_ptr<world::tarea>>& areas = world::AreaList();
    for (size_t k = 0; k < areas.size(); ++k) {
        if (platform::EqualsFolded(areas[k]->name, name)) return static_cast<int32_t>(k) + 1;
    }
    return 0;
}

}  // namespace

void InstallScriptTables() {
    BuildBuiltinIndex();
    SetBuiltinTable(GameBuiltinTable());
    SetGameVariableTable(&GameVariables());
    world::SetScriptEventHook(RaiseScriptEventWith);
    SetAreaNameLookupHook(FindWorldAreaByName);
}

}  // namespace zorl
