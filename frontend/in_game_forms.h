// The forms of the game screen's rows that the front end builds, made by class name.
#pragma once

#include <cstdint>

#include "ingame/screen/game_screen.h"

namespace frontend {

// The row's form in the desktop ("TVictoryForm", "TDebrief", "TMultiDebrief", ...); nullptr for a row the front end
// does not build.
shell::TDXForm* MakeInGameForm(const ingame::InGameFormRow& row, shell::TDXControl* desktop, int32_t left, int32_t top,
                               int32_t width, int32_t height);

}  // namespace frontend
