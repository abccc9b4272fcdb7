// The game screen's rows that other subsystems build: the front end's forms first, then the multiplayer layer's; a
// row nobody builds is left to the game screen's stand-in. And the forms the game's hooks run, found on the game
// screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "ingame/screen/game_screen.h"

namespace wiring {

shell::TDXForm* MakeInGameForm(const ingame::InGameFormRow& row, shell::TDXControl* desktop, int32_t left, int32_t top,
                               int32_t width, int32_t height);

// The game screen's form of that name as a T; none without a game screen or when the row made another form.
template <class T>
T* InGameFormOf(std::string_view name) {
    ingame::TGameScreen* screen = ingame::GameScreen();
    return screen ? dynamic_cast<T*>(screen->InGameForm(name)) : nullptr;
}

}  // namespace wiring
