// What the script threads' waits ask of the running game. A sound plays while the sound system says so, in a window;
// a headless run has no sound device, so no sound is playing there. The other answers stay neutral until their
// parts of the game are built.
#pragma once

#include <cstdint>

#include "script/wait_queries.h"
#include "wiring/game_mode.h"

namespace wiring {

class GameWaitQueries final : public zorl::WaitQueries {
public:
    explicit GameWaitQueries(Mode mode) : mode_(mode) {}
    bool SoundPlaying(int32_t sound) override;

private:
    Mode mode_;
};

}  // namespace wiring
