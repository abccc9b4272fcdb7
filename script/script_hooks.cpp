#include "script/script_hooks.h"

namespace zorl {

void ScriptHooks::SaveQuickRestart() {}
void ScriptHooks::ResetGameResult() {}

namespace {

ScriptHooks neutralScriptHooks;
ScriptHooks* installedScriptHooks = &neutralScriptHooks;

}  // namespace

ScriptHooks& CurrentScriptHooks() {
    return *installedScriptHooks;
}

void SetScriptHooks(ScriptHooks* hooks) {
    installedScriptHooks = hooks != nullptr ? hooks : &neutralScriptHooks;
}

}  // namespace zorl
