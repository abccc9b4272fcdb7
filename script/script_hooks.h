// The built-ins' way up into the running game for what the simulation's and the world's hooks do not carry: the
// game flow, the shell, the rendering, the in-game interface and the front end. Later families add their members
// here; none repeats a member of sim::SimHooks or world::WorldHooks.
//
// The running game installs its implementation (wiring::GameScriptHooks); until then, and after
// SetScriptHooks(nullptr) or ResetScriptHooks, the neutral default answers: nothing is done. Tests install a fake with
// platform::ScopedDevice. Main thread only.
#pragma once

namespace zorl {

class ScriptHooks {
public:
    virtual ~ScriptHooks() = default;

    // ---- Game flow
    // Writes the quick-restart save of the running mission and marks a quick restart as available.
    virtual void SaveQuickRestart();
    // The game result code back to 0 (no result yet), at the reset of the scripts' side of the game.
    virtual void ResetGameResult();
};

// The hooks in use. SetScriptHooks(nullptr) restores the neutral default. The caller keeps the hooks alive while
// they are set.
ScriptHooks& CurrentScriptHooks();
void SetScriptHooks(ScriptHooks* hooks);

}  // namespace zorl
