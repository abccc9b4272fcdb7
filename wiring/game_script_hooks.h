// The built-ins' calls up into the running game. Every member forwards to the function that builds it; the calls
// whose function is not built yet (the music state so far) keep the scripts' neutral default. The dialogue lines and
// the sounds play only where a window is: headless they keep the neutral default, so the scripts that wait for a line
// go on as the headless runs always did.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "script/script_hooks.h"
#include "wiring/game_mode.h"

namespace wiring {

class GameScriptHooks final : public zorl::ScriptHooks {
public:
    explicit GameScriptHooks(Mode mode) : mode_(mode) {}

    // The game flow's quick-restart save.
    void SaveQuickRestart() override;
    // The game flow's result back to 0.
    void ResetGameResult() override;
    // Every sound of the sound system, when it runs, in both modes.
    void StopAllSounds() override;
    // The game sounds' dialogue lines, radio, named sounds and sound files, and the cleaning of the lines' texts.
    int32_t PlayDialogLine(world::tmapobject& speaker, std::string_view name, std::u16string_view text,
                           bool mark) override;
    void PlayRadioSound(std::string_view name) override;
    void PlayNamedSound(std::string_view name) override;
    std::u16string CleanDialogText(std::u16string_view text) override;
    void PlaySoundFile(std::string_view name) override;
    // The music step of the main window, which reads the music class the scripts set.
    void UpdateMusic(bool force) override;
    // The game sounds' music where a window is; headless none plays.
    bool IsMusicPlaying() override;

    // The display's gamma ramp, the stored settings and the main window's close.
    void SetGammaRamp(int32_t brightness, int32_t gamma) override;
    int32_t StoredBrightness() override;
    int32_t StoredGamma() override;
    void CloseMainWindow() override;

    // The game flow's campaign store.
    bool StoreVariable(std::string_view name, const zorl::tvar& value, int32_t set) override;
    bool FetchStoredVariable(std::string_view name, zorl::tvar& target, int32_t set) override;
    bool HasStoredVariable(std::string_view name, int32_t set) override;
    bool DeleteStoredVariable(std::string_view name, int32_t set) override;
    bool StoreCharacters(std::string_view identifier, const zorl::tvar& list, int32_t set) override;
    int32_t CountStoredCharacters(std::string_view identifier, int32_t set) override;
    bool FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k,
                              int32_t set) override;
    bool HasStoredCharacters(std::string_view identifier, int32_t set) override;
    bool DeleteStoredCharacters(std::string_view identifier, int32_t set) override;
    void SaveCampaignStore(std::string_view path, int32_t set, bool packed) override;

    // The objectives window over the objectives display list, where a window is; nothing headless.
    void ShowMissionObjectives() override;
    // The mission-accomplished screen over the game screen, where a window is; nothing headless.
    void ShowVictory(const zorl::TMissionResult& result) override;

    // The skills-up form over the game screen, where a window is. Headless no form shows: each character keeps the
    // main skill of its class it was added with, as if OK were clicked at once.
    void ClearSkillsForm(std::string_view text) override;
    void AddSkillsCharacter(int32_t unit, int32_t points) override;
    void RunSkillsForm() override;
    int32_t SkillsFormResultOf(int32_t unit) override;

    // The team selection over the game screen, where a window is: cleared with the script's text and the team's
    // limits, each character added with class change := marked and movable := chosen, the classes allowed with
    // their limits as far as given, run modally, and the panels read back. Headless no form shows: each panel
    // holds what the script offered, as if OK were clicked at once (the limits are not checked).
    void ClearTeamForm(std::string_view title, int32_t first, int32_t second) override;
    void AddTeamCharacter(int32_t panel, int32_t unit, bool chosen, bool marked) override;
    void EnableTeamOption(int32_t option, std::optional<int32_t> a, std::optional<int32_t> b) override;
    void RunTeamForm() override;
    std::vector<int32_t> TeamPanel(int32_t panel) override;

private:
    Mode mode_;
    // Headless: the characters offered for panels 2..5, in the order offered.
    std::array<std::vector<int32_t>, 6> teamPanels_;
    // Headless: the characters added and the skill each keeps, in the order added.
    std::vector<std::pair<int32_t, int32_t>> skillChoices_;
};

}  // namespace wiring
