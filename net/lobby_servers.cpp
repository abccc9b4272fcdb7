/*
 * Builds two lobby panels, one for joining another server and one for kicking a player, by
 * creating child controls and placing them from named template elements. Both Init methods run the
 * base Init first, then add notes, lists and a button, and take the panel's size last. Choosing a
 * server line leads through the list's callback to a request for that server's player names. The
 * kick panel is filled from the game passed to it and keeps player ids beside the shown names, so
 * that a selected row can be turned back into an id.
 */
#include "net/lobby_servers.h"

#include <algorithm>
#include <string>

#include "core/text_table.h"
#include "engine/surf.h"
#include "net/multi.h"
#include "platform/text.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"

namespace net {

namespace {

shell::OElement PanelElement(std::string_view templateName, std::string_view elementName) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    return element;
}

// The panel takes the size of the lobby's panel place.
void TakePanelSize(shell::TDXControl& panel) {
    const shell::OElement place = PanelElement("Multi", "panel");
    // Left and top are kept as they are; only the width and height come from the template.
    panel.SetBounds(panel.left, panel.top, place.width, place.height);
}

shell::TDXLabel* MakeNote(shell::TDXControl* panel, const std::string& name, std::string_view templateName,
                          std::string_view placeName, int32_t text, uint16_t flags) {
    auto* label = shell::TDXControl::Create<shell::TDXLabel>(panel, 0, 0, 0, 0, name);
    label->autoColor = false;
    shell::PlaceLabel(*label, PanelElement(templateName, placeName), flags);
    label->SetCaption(core::GetText(text));
    return label;
}

// A list of the look of `lookTemplate` / "window" at the place `placeName` of `templateName`.
shell::TDXImageListBox* MakePanelList(shell::TDXControl* panel, const std::string& name, std::string_view lookTemplate,
                                      std::string_view templateName, std::string_view placeName) {
    auto* list = shell::TDXControl::Create<shell::TDXImageListBox>(panel, 0, 0, 0, 0, name);
    shell::OElement window = PanelElement(lookTemplate, "window");
    const shell::OElement place = PanelElement(templateName, placeName);
    // Only the position comes from the place; the width and height stay those of the look's window
    // element.
    window.x = place.x;
    window.y = place.y;
    list->SetElement(window);
    return list;
}

shell::TDXImageButton* MakePanelButton(shell::TDXControl* panel, const std::string& name, std::string_view templateName,
                                       std::string_view placeName, int32_t command) {
    auto* button = shell::TDXControl::Create<shell::TDXImageButton>(panel, 0, 0, 0, 0, name);
    button->SetElement(PanelElement(templateName, placeName), true);
    button->SetCommandId(command);
    return button;
}

// The command numbers double as text numbers: the join button's name is built with text 839 and
// the kick button's with text 840.
std::string Caption(int32_t text) {
    return platform::Utf16ToUtf8(core::GetText(text));
}

}  // namespace

// --- TMServers ---

void TMServers::Init() {
    TDXControl::Init();
    serversNote = MakeNote(this, "Servers DescriptionOH1", "Servers", "hint1", ServersNoteText, shell::WordWrapFlag);
    playersNote =
        MakeNote(this, "Servers DescriptionOH2", "Servers", "hint2", ServerPlayersNoteText, shell::WordWrapFlag);
    // The list at "serverslst" holds the chosen server's players, the one at "playerslst" the servers.
    list.players = MakePanelList(this, "Servers listbox:|Servery", "Servers listbox", "Servers", "serverslst");
    list.servers =
        MakePanelList(this, "Servers listbox:|Server_Player_Lst", "Servers listbox", "Servers", "playerslst");
    // The callback holds a bare pointer to this panel, so the list must not call it once the panel
    // is gone.
    list.servers->onChange = [this](shell::TDXImageListBox*) { ServerPlayersRequested(); };
    joinButton = MakePanelButton(this, "Servers:join|" + Caption(ServerJoinCommand) + "$servers join button", "Servers",
                                 "join", ServerJoinCommand);
    TakePanelSize(*this);
}

void TMServers::ServerPlayersRequested() {
    // Without a selected line nothing is asked. The names are only requested here; this method
    // does not fill the player list.
    if (const ServerListEntry* entry = list.Selected()) Multi().AskPlayerNames(entry->address);
}

// --- TMKick ---

void TMKick::Init() {
    TDXControl::Init();
    note =
        MakeNote(this, "Kick DescriptionOH1", "Kick", "hint1", KickCommand, static_cast<uint16_t>(engine::TextCentre));
    players = MakePanelList(this, "Players listbox:window|Kick_Player_Lst", "Players listbox", "Kick", "playerslst");
    kickButton =
        MakePanelButton(this, "Kick:kick|" + Caption(KickCommand) + "$Kick_button", "Kick", "kick", KickCommand);
    TakePanelSize(*this);
}

// Rebuilds the shown names and the ids in step, so that row r stands for game.players[r + 1]. With
// a playerCount of 4, rows 0, 1 and 2 hold players 1, 2 and 3; a count of 1 or less leaves both
// lists empty.
void TMKick::Fill(const MultiGame& game) {
    players->Clear();
    // The old row number would point at a different player after the refill, so the selection is
    // dropped.
    players->selection = players->lastSelection = -1;
    playerIds.clear();
    const int32_t count = std::min<int32_t>(game.playerCount, static_cast<int32_t>(MaxPlayers));
    for (int32_t i = 1; i < count; ++i) {
        const MultiPlayer& player = game.players[static_cast<size_t>(i)];
        players->items.push_back(player.name);
        playerIds.push_back(player.playerId);
    }
    players->Invalidate();
}

bool TMKick::SelectedId(int16_t& id) const {
    // Both ends are checked because the row is used as an index into playerIds. On false, `id`
    // keeps the value the caller gave it.
    if (players->selection < 0 || static_cast<size_t>(players->selection) >= playerIds.size()) return false;
    id = playerIds[static_cast<size_t>(players->selection)];
    return true;
}

}  // namespace net
