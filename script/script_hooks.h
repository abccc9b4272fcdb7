// The built-ins' way up into the running game for what the simulation's and the world's hooks do not carry: the
// game flow, the shell, the rendering, the in-game interface and the front end. Later families add their members
// here; none repeats a member of sim::SimHooks or world::WorldHooks.
//
// The running game installs its implementation (wiring::GameScriptHooks); until then, and after
// SetScriptHooks(nullptr) or ResetScriptHooks, the neutral default answers: nothing is done. Tests install a fake with
// platform::ScopedDevice. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/mission_result.h"

namespace world {
struct tmapobject;
}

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

    // ---- Front end
    // Shows the mission-accomplished screen with the record, modally; returns when the player closes it.
    virtual void ShowVictory(const TMissionResult& result);
};

// The hooks in use. SetScriptHooks(nullptr) restores the neutral default. The caller keeps the hooks alive while
// they are set.
ScriptHooks& CurrentScriptHooks();
void SetScriptHooks(ScriptHooks* hooks);

}  // namespace zorl
