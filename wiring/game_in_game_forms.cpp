/*
 * Builds a row's form by asking the front end first and the multiplayer layer only on null; null
 * from both goes to the caller.
 */
#include "wiring/game_in_game_forms.h"

#include "frontend/in_game_forms.h"
#include "net/game_forms.h"

namespace wiring {

shell::TDXForm* MakeInGameForm(const ingame::InGameFormRow& row, shell::TDXControl* desktop, int32_t left, int32_t top,
                               int32_t width, int32_t height) {
    if (shell::TDXForm* form = frontend::MakeInGameForm(row, desktop, left, top, width, height)) return form;
    return net::MakeInGameForm(row, desktop, left, top, width, height);
}

}  // namespace wiring
