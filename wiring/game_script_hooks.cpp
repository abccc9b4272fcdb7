/*
 * Takes the script built-ins' calls and passes them on to the game flow, the sounds, the shell and
 * the in-game forms. The mode given at construction decides the path: playing sounds and showing
 * forms need Mode::Window, while the campaign store, the gamma calls and StopAllSounds go through
 * in both modes. The skills and team forms are each used in the order clear, add, run and read
 * back. Without a form the added units are kept in skillChoices_ and teamPanels_, and the
 * read-back calls answer from these lists.
 */
#include "wiring/game_script_hooks.h"

#include "frontend/skills_up_form.h"
#include "frontend/team_form.h"
#include "frontend/victory_form.h"
#include "gameflow/campaign_store.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/saved_games.h"
#include "ingame/dialogs/query_dialog.h"
#include "script/objectives.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "sounds/dialog_lines.h"
#include "sounds/music.h"
#include "sounds/plain_sounds.h"
#include "wiring/game_in_game_forms.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace wiring {

void GameScriptHooks::SaveQuickRestart() {
    flow::SaveQuickRestart();
}

void GameScriptHooks::ResetGameResult() {
    flow::ResetGameResult();
}

void GameScriptHooks::StopAllSounds() {
    engine::StopAllSounds();
}

int32_t GameScriptHooks::PlayDialogLine(world::tmapobject& speaker, std::string_view name, std::u16string_view text,
                                        bool mark) {
    // The qualified call runs the base class's default directly; without the qualifier the virtual
    // call would come back here and recurse without end.
    if (mode_ != Mode::Window) return ScriptHooks::PlayDialogLine(speaker, name, text, mark);
    return engine::PlayDialogLine(speaker, name, text, mark);
}

void GameScriptHooks::PlayRadioSound(std::string_view name) {
    if (mode_ == Mode::Window) engine::PlayRadioSound(name);
}

void GameScriptHooks::PlayNamedSound(std::string_view name) {
    if (mode_ == Mode::Window) engine::PlayNamedSound(name);
}

std::u16string GameScriptHooks::CleanDialogText(std::u16string_view text) {
    return engine::CleanDialogText(text);
}

void GameScriptHooks::PlaySoundFile(std::string_view name) {
    if (mode_ == Mode::Window) engine::PlaySoundFile(name);
}

void GameScriptHooks::UpdateMusic(bool force) {
    shell::UpdateMusic(force);
}

bool GameScriptHooks::IsMusicPlaying() {
    // The mode is tested first, so headless the sound code is not even asked.
    return mode_ == Mode::Window && engine::IsMusicPlaying();
}

void GameScriptHooks::SetGammaRamp(int32_t brightness, int32_t gamma) {
    shell::SetGammaRamp(brightness, gamma);
}

int32_t GameScriptHooks::StoredBrightness() {
    return shell::GammaSettings.brightness;
}

int32_t GameScriptHooks::StoredGamma() {
    return shell::GammaSettings.gamma;
}

void GameScriptHooks::CloseMainWindow() {
    shell::CloseMainWindow();
}

bool GameScriptHooks::StoreVariable(std::string_view name, const zorl::tvar& value, int32_t set) {
    return flow::StoreVariable(name, value, set);
}

bool GameScriptHooks::FetchStoredVariable(std::string_view name, zorl::tvar& target, int32_t set) {
    return flow::FetchStoredVariable(name, target, set);
}

bool GameScriptHooks::HasStoredVariable(std::string_view name, int32_t set) {
    return flow::HasStoredVariable(name, set);
}

bool GameScriptHooks::DeleteStoredVariable(std::string_view name, int32_t set) {
    return flow::DeleteStoredVariable(name, set);
}

bool GameScriptHooks::StoreCharacters(std::string_view identifier, const zorl::tvar& list, int32_t set) {
    return flow::StoreCharacters(identifier, list, set);
}

int32_t GameScriptHooks::CountStoredCharacters(std::string_view identifier, int32_t set) {
    return flow::CountStoredCharacters(identifier, set);
}

bool GameScriptHooks::FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k,
                                           int32_t set) {
    return flow::FetchStoredCharacter(identifier, target, k, set);
}

bool GameScriptHooks::HasStoredCharacters(std::string_view identifier, int32_t set) {
    return flow::HasStoredCharacters(identifier, set);
}

bool GameScriptHooks::DeleteStoredCharacters(std::string_view identifier, int32_t set) {
    return flow::DeleteStoredCharacters(identifier, set);
}

void GameScriptHooks::SaveCampaignStore(std::string_view path, int32_t set, bool packed) {
    flow::SaveCampaignStore(path, set, packed);
}

void GameScriptHooks::ShowMissionObjectives() {
    if (mode_ == Mode::Window) ingame::ShowMissionObjectives(zorl::ObjectivesDisplay);
}

void GameScriptHooks::ShowVictory(const zorl::TMissionResult& result) {
    if (mode_ != Mode::Window) return;
    if (auto* form = InGameFormOf<frontend::TVictoryForm>("VictoryForm")) frontend::ShowVictory(*form, result);
}

namespace {

// Null means headless or a lookup that found no form; the callers test only for null, so both
// cases take the same path without a form.
frontend::TSkillsUp* SkillsForm(Mode mode) {
    return mode == Mode::Window ? InGameFormOf<frontend::TSkillsUp>("SkillsUpForm") : nullptr;
}

frontend::TTeamForm* TeamForm(Mode mode) {
    return mode == Mode::Window ? InGameFormOf<frontend::TTeamForm>("TeamForm") : nullptr;
}

}  // namespace

void GameScriptHooks::ClearSkillsForm(std::string_view text) {
    // Emptied in both modes, so the choices of an earlier round can't answer for this one.
    skillChoices_.clear();
    if (frontend::TSkillsUp* form = SkillsForm(mode_)) {
        form->Clear();
        form->rewardText = std::string(text);
    }
}

void GameScriptHooks::AddSkillsCharacter(int32_t unit, int32_t points) {
    if (frontend::TSkillsUp* form = SkillsForm(mode_)) {
        form->AddCharacter(unit, points);
        return;
    }
    const world::tmapobject* object = world::ObjectAt(unit);
    // The class is read at adding, so a later change of class doesn't alter the answer. Unit 12
    // with class type 2 is stored as (12, 2), and SkillsFormResultOf(12) then gives 2. An object
    // that is not a tclovek is skipped, and the points play no part here.
    if (world::As<world::tclovek>(object) != nullptr) skillChoices_.emplace_back(unit, world::HumanClassType(object));
}

void GameScriptHooks::RunSkillsForm() {
    if (frontend::TSkillsUp* form = SkillsForm(mode_)) form->ShowModal();
}

int32_t GameScriptHooks::SkillsFormResultOf(int32_t unit) {
    if (frontend::TSkillsUp* form = SkillsForm(mode_)) return form->ResultOf(unit);
    // The first match wins, so a unit added twice answers with its earlier entry; 0 is the answer
    // for a unit not in the list.
    for (const auto& [added, skill] : skillChoices_)
        if (added == unit) return skill;
    return 0;
}

void GameScriptHooks::ClearTeamForm(std::string_view title, int32_t first, int32_t second) {
    for (std::vector<int32_t>& panel : teamPanels_) panel.clear();
    if (frontend::TTeamForm* form = TeamForm(mode_)) {
        form->Clear();
        form->scriptText = std::string(title);
        form->teamMinimum = first;
        form->teamMaximum = second;
    }
}

void GameScriptHooks::AddTeamCharacter(int32_t panel, int32_t unit, bool chosen, bool marked) {
    if (frontend::TTeamForm* form = TeamForm(mode_)) {
        // The form takes marked before chosen, the reverse of this method's order; both are bool,
        // so a swap would compile unnoticed.
        form->AddCharacter(panel, unit, marked, chosen);
        return;
    }
    // The panel number indexes teamPanels_ directly, so a number outside the panels is dropped
    // here before it can reach the array.
    if (panel < frontend::TeamPanel::Fixed || panel > frontend::TeamPanel::Unavailable) return;
    // The range tests must stand before the lookup: || stops at the first true one, so ObjectAt
    // isn't called for a number such as 0 that lies outside the table.
    if (unit < 1 || unit > world::ObjectTableSize || world::As<world::tclovek>(world::ObjectAt(unit)) == nullptr)
        return;
    teamPanels_[static_cast<size_t>(panel)].push_back(unit);
}

void GameScriptHooks::EnableTeamOption(int32_t option, std::optional<int32_t> a, std::optional<int32_t> b) {
    frontend::TTeamForm* form = TeamForm(mode_);
    // Without a form the option has no effect, as the headless lists carry no limits. Options
    // count from 1 and index the class arrays without a shift, so 0 is refused.
    if (form == nullptr || option < 1 || option > frontend::TeamClassCount) return;
    const size_t k = static_cast<size_t>(option);
    form->classAllowed[k] = true;
    // A limit that isn't given leaves the form's present value: with a = 2 and no b, only
    // classMinimum[k] changes, to 2.
    if (a) form->classMinimum[k] = *a;
    if (b) form->classMaximum[k] = *b;
}

void GameScriptHooks::RunTeamForm() {
    if (frontend::TTeamForm* form = TeamForm(mode_)) form->ShowModal();
}

std::vector<int32_t> GameScriptHooks::TeamPanel(int32_t panel) {
    if (frontend::TTeamForm* form = TeamForm(mode_)) return form->PanelObjects(panel);
    // A panel number that AddTeamCharacter would refuse reads back as an empty list; a valid one
    // gives a copy, which the caller can change without touching teamPanels_.
    if (panel < frontend::TeamPanel::Fixed || panel > frontend::TeamPanel::Unavailable) return {};
    return teamPanels_[static_cast<size_t>(panel)];
}

}  // namespace wiring
