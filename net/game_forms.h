// The game screen's rows that the multiplayer layer builds: the diplomacy window and the chat form.
#pragma once

#include <cstdint>

#include "ingame/screen/game_screen.h"

namespace net {

// The row's form in the desktop ("TDiplomacyForm", "TChatForm"); nullptr for a row this layer does not build.
shell::TDXForm* MakeInGameForm(const ingame::InGameFormRow& row, shell::TDXControl* desktop, int32_t left, int32_t top,
                               int32_t width, int32_t height);

}  // namespace net
