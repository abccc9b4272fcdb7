/*
 * Picks the form type by the row's class name, matched exactly and with case, and creates it on
 * the desktop with the given rectangle and the row's own name.
 */
#include "net/game_forms.h"

#include <string_view>

#include "net/chat_form.h"
#include "net/diplomacy_form.h"

namespace net {

shell::TDXForm* MakeInGameForm(const ingame::InGameFormRow& row, shell::TDXControl* desktop, int32_t left, int32_t top,
                               int32_t width, int32_t height) {
    const std::string_view className = row.className;
    if (className == "TDiplomacyForm")
        return shell::TDXControl::Create<TDiplomacyForm>(desktop, left, top, width, height, row.name);
    if (className == "TChatForm")
        return shell::TDXControl::Create<TChatForm>(desktop, left, top, width, height, row.name);
    return nullptr;
}

}  // namespace net
