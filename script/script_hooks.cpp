#include "script/script_hooks.h"

namespace zorl {

void ScriptHooks::SaveQuickRestart() {}
void ScriptHooks::ResetGameResult() {}
int32_t ScriptHooks::PlayDialogLine(world::tmapobject&, std::string_view, std::u16string_view, bool) {
    return -1;
}
void ScriptHooks::PlayRadioSound(std::string_view) {}
void ScriptHooks::PlayNamedSound(std::string_view) {}
std::u16string ScriptHooks::CleanDialogText(std::u16string_view text) {
    return std::u16string(text);
}
void ScriptHooks::StopAllSounds() {}
void ScriptHooks::UpdateMusic(bool) {}
void ScriptHooks::ShowVictory(const TMissionResult&) {}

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
