/*
 * Supplies the neutral answers of the hook interface and keeps the pointer to the implementation
 * in use. The defaults do nothing, or return a value meaning that nothing was found, played or
 * chosen, except that CleanDialogText hands its text back. Callers can therefore go through
 * CurrentScriptHooks without asking whether a game has been installed.
 */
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
    // Returns an owned copy, so the result does not depend on how long the caller's view lasts.
    return std::u16string(text);
}
void ScriptHooks::StopAllSounds() {}
void ScriptHooks::UpdateMusic(bool) {}
void ScriptHooks::PlaySoundFile(std::string_view) {}
bool ScriptHooks::IsMusicPlaying() {
    return false;
}
void ScriptHooks::SetGammaRamp(int32_t, int32_t) {}
int32_t ScriptHooks::StoredBrightness() {
    return 0;
}
int32_t ScriptHooks::StoredGamma() {
    return 0;
}
void ScriptHooks::CloseMainWindow() {}
void ScriptHooks::ShowMissionObjectives() {}
// False says that the name did not exist before, not that storing failed, so the result does not
// show that the value was dropped.
bool ScriptHooks::StoreVariable(std::string_view, const tvar&, int32_t) {
    return false;
}
bool ScriptHooks::FetchStoredVariable(std::string_view, tvar&, int32_t) {
    return false;
}
bool ScriptHooks::HasStoredVariable(std::string_view, int32_t) {
    return false;
}
bool ScriptHooks::DeleteStoredVariable(std::string_view, int32_t) {
    return false;
}
bool ScriptHooks::StoreCharacters(std::string_view, const tvar&, int32_t) {
    return false;
}
int32_t ScriptHooks::CountStoredCharacters(std::string_view, int32_t) {
    return 0;
}
// The target record stays as it was; the caller has to check the result before using it.
bool ScriptHooks::FetchStoredCharacter(std::string_view, world::thumancreate&, int32_t, int32_t) {
    return false;
}
bool ScriptHooks::HasStoredCharacters(std::string_view, int32_t) {
    return false;
}
bool ScriptHooks::DeleteStoredCharacters(std::string_view, int32_t) {
    return false;
}
void ScriptHooks::SaveCampaignStore(std::string_view, int32_t, bool) {}
void ScriptHooks::ShowVictory(const TMissionResult&) {}
void ScriptHooks::ClearTeamForm(std::string_view, int32_t, int32_t) {}
void ScriptHooks::AddTeamCharacter(int32_t, int32_t, bool, bool) {}
void ScriptHooks::EnableTeamOption(int32_t, std::optional<int32_t>, std::optional<int32_t>) {}
void ScriptHooks::RunTeamForm() {}
std::vector<int32_t> ScriptHooks::TeamPanel(int32_t) {
    return {};
}
void ScriptHooks::ClearSkillsForm(std::string_view) {}
void ScriptHooks::AddSkillsCharacter(int32_t, int32_t) {}
void ScriptHooks::RunSkillsForm() {}
int32_t ScriptHooks::SkillsFormResultOf(int32_t) {
    return 0;
}

namespace {

ScriptHooks neutralScriptHooks;
ScriptHooks* installedScriptHooks = &neutralScriptHooks;

}  // namespace

ScriptHooks& CurrentScriptHooks() {
    return *installedScriptHooks;
}

void SetScriptHooks(ScriptHooks* hooks) {
    // Null becomes the neutral object, which keeps the pointer from ever being null;
    // CurrentScriptHooks dereferences it unchecked.
    installedScriptHooks = hooks != nullptr ? hooks : &neutralScriptHooks;
}

}  // namespace zorl
