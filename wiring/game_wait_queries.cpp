/*
 * Answers whether a sound plays, testing the mode and SoundUnitStarted first so that SoundSystem()
 * isn't reached without them.
 */
#include "wiring/game_wait_queries.h"

#include "engine/sound_system.h"

namespace wiring {

bool GameWaitQueries::SoundPlaying(int32_t sound) {
    return mode_ == Mode::Window && engine::SoundUnitStarted() && engine::SoundSystem().IsPlaying(sound);
}

}  // namespace wiring
