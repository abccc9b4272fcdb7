#include "wiring/game_script_hooks.h"

#include "engine/sound_system.h"
#include "gameflow/game_tick.h"
#include "shell/main_window.h"

namespace wiring {

void GameScriptHooks::ResetGameResult() {
    flow::GameResult = 0;
}

void GameScriptHooks::StopAllSounds() {
    if (engine::SoundUnitStarted()) engine::SoundSystem().StopAll();
}

void GameScriptHooks::UpdateMusic(bool force) {
    shell::UpdateMusic(force);
}

}  // namespace wiring
