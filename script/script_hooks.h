// The built-ins' way up into the running game for what the simulation's and the world's hooks do not carry: the
// game flow, the shell, the rendering, the in-game interface and the front end. Later families add their members
// here; none repeats a member of sim::SimHooks or world::WorldHooks.
//
// The running game installs its implementation (wiring::GameScriptHooks); until then, and after
// SetScriptHooks(nullptr) or ResetScriptHooks, the neutral default answers: nothing is done. Tests install a fake with
// platform::ScopedDevice. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/mission_result.h"
#include "script/values.h"

namespace world {
struct tmapobject;
struct thumancreate;
}  // namespace world

namespace zorl {

class ScriptHooks {
public:
    virtual ~ScriptHooks() = default;

    // ---- Game flow
    // Writes the quick-restart save of the running mission and marks a quick restart as available.
    virtual void SaveQuickRestart();
    // The game result code back to 0 (no result yet), at the reset of the scripts' side of the game.
    virtual void ResetGameResult();

    // ---- Game sounds and music
    // Plays the speech file of the stem `name` as the speaker's line with `text` as its subtitle; `mark` makes the
    // speaker the marked one. The sound's handle, which the speech waits follow; neutral: -1 (nothing plays).
    virtual int32_t PlayDialogLine(world::tmapobject& speaker, std::string_view name, std::u16string_view text,
                                   bool mark);
    // The radio sound before the line of the stem `name`.
    virtual void PlayRadioSound(std::string_view name);
    // Plays the sound file `name` once, with no speaker.
    virtual void PlayNamedSound(std::string_view name);
    // The text of a line as the subtitle and the message log show it; neutral: the text unchanged.
    virtual std::u16string CleanDialogText(std::u16string_view text);
    virtual void StopAllSounds();
    // One step of the music, at once when `force` is set; it reads the music class the scripts ask for
    // (engine::MusicClass).
    virtual void UpdateMusic(bool force);

    // Plays the sound file `name` (a name of the sound pack) once, not positioned.
    virtual void PlaySoundFile(std::string_view name);
    // Whether music plays; neutral: false.
    virtual bool IsMusicPlaying();

    // ---- Shell
    // Sets the display's gamma ramp; -1 for either value means the stored setting.
    virtual void SetGammaRamp(int32_t brightness, int32_t gamma);
    // The stored brightness and gamma settings; neutral: 0.
    virtual int32_t StoredBrightness();
    virtual int32_t StoredGamma();
    // Posts the close message to the main window (after the time demo's statistics when it runs).
    virtual void CloseMainWindow();

    // ---- In-game interface
    // Opens the mission objectives window with the objectives display list.
    virtual void ShowMissionObjectives();

    // ---- Campaign store (every operation names the set, 0 or 1, last); neutral: nothing is stored.
    // True when the name existed.
    virtual bool StoreVariable(std::string_view name, const tvar& value, int32_t set);
    // Copies the stored value into `target`; true when found.
    virtual bool FetchStoredVariable(std::string_view name, tvar& target, int32_t set);
    virtual bool HasStoredVariable(std::string_view name, int32_t set);
    virtual bool DeleteStoredVariable(std::string_view name, int32_t set);
    // Stores the humans the list numbers under the identifier; true when the identifier existed.
    virtual bool StoreCharacters(std::string_view identifier, const tvar& list, int32_t set);
    // The live characters under the identifier; 0 when it is not stored.
    virtual int32_t CountStoredCharacters(std::string_view identifier, int32_t set);
    // Fills the record from character k (from 1) under the identifier; true when it exists.
    virtual bool FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k, int32_t set);
    virtual bool HasStoredCharacters(std::string_view identifier, int32_t set);
    virtual bool DeleteStoredCharacters(std::string_view identifier, int32_t set);
    // Writes the set to the file `path` (packed when asked and the path lies in the profiles' folder).
    virtual void SaveCampaignStore(std::string_view path, int32_t set, bool packed);

    // ---- Front end
    // Shows the mission-accomplished screen with the record, modally; returns when the player closes it.
    virtual void ShowVictory(const TMissionResult& result);

    // The team selection form: cleared with its title and its two numbers, characters added to face panels 2..5
    // with their chosen and marked flags, options 1..21 enabled (with the two values the script gives, as far as
    // present), run modally; afterwards the unit numbers of a face panel in its order. Neutral: the form keeps
    // nothing and every panel is empty.
    virtual void ClearTeamForm(std::string_view title, int32_t first, int32_t second);
    virtual void AddTeamCharacter(int32_t panel, int32_t unit, bool chosen, bool marked);
    virtual void EnableTeamOption(int32_t option, std::optional<int32_t> a, std::optional<int32_t> b);
    virtual void RunTeamForm();
    virtual std::vector<int32_t> TeamPanel(int32_t panel);

    // The experience reward form: cleared with its text (line breaks written as backslash and n), characters added
    // with their points, run modally; afterwards the skill (1..4) chosen for a human. Neutral: 0, no skill of
    // its own (the reward then spreads a quarter over each skill).
    virtual void ClearSkillsForm(std::string_view text);
    virtual void AddSkillsCharacter(int32_t unit, int32_t points);
    virtual void RunSkillsForm();
    virtual int32_t SkillsFormResultOf(int32_t unit);
};

// The hooks in use. SetScriptHooks(nullptr) restores the neutral default. The caller keeps the hooks alive while
// they are set.
ScriptHooks& CurrentScriptHooks();
void SetScriptHooks(ScriptHooks* hooks);

}  // namespace zorl
