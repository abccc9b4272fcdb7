// The built-ins' calls up into the running game. Every member forwards to the function that builds it; the calls
// whose function is not built yet (the quick-restart save, the speech and named sounds, the
// cleaning of dialogue texts and the mission-accomplished screen so far) keep the scripts' neutral default.
#pragma once

#include "script/script_hooks.h"

namespace wiring {

class GameScriptHooks final : public zorl::ScriptHooks {
public:
    // The game flow's result back to 0.
    void ResetGameResult() override;
    // Every sound of the sound system, when it runs.
    void StopAllSounds() override;
    // The music step of the main window.
    void UpdateMusic(bool force) override;
};

}  // namespace wiring
