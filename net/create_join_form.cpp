/*
 * Shows the games found on the network and takes the player into the lobby as host or guest.
 * FormShow lays out the controls for the current look, then starts the network client or picks up
 * the one still running. Tick queries servers and copies the client's answers into the
 * ServerListView on two timers governed by PeriodDue. Button commands, double clicks and Escape
 * meet in Command, which hides this form and shows the lobby or the return form. Line n of the
 * server box must stay entry n of the view.
 */
#include "net/create_join_form.h"

#include <algorithm>
#include <string>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "net/lobby_form.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/net_address.h"
#include "net/wait_window.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"
#include "shell/ui_templates.h"

namespace net {

namespace {

shell::ControlHandle<TCreateJoinRetunForm> createJoinForm;

constexpr const char* CreateJoinTemplate = "Start MultiServer";

// The command number doubles as the text number of the caption, and the result has the shape
// "Start MultiServer:|<caption>$Join".
std::string FormButtonName(int32_t captionText, const char* key) {
    return std::string(CreateJoinTemplate) + ":|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key;
}

shell::OElement FormElement(std::string_view elementName) {
    shell::OElement element;
    shell::FindTemplateElement(CreateJoinTemplate, elementName, element);
    return element;
}

// A list of the "Server_players listbox" look at the place of `placeName`.
shell::TDXImageListBox* MakeFormList(shell::TDXControl* form, const std::string& name, std::string_view placeName) {
    auto* made = shell::TDXControl::Create<shell::TDXImageListBox>(form, 0, 0, 0, 0, name);
    shell::OElement window;
    shell::FindTemplateElement("Server_players listbox", "window", window);
    const shell::OElement place = FormElement(placeName);
    // Only the position comes from this form's look; the rest of the element is that of the shared
    // list box template.
    window.x = place.x;
    window.y = place.y;
    made->SetElement(window);
    return made;
}

}  // namespace

bool PeriodDue(uint32_t last, uint32_t now, uint32_t period) {
    // The signed difference keeps the test right when the 32-bit tick count wraps, and makes a
    // `last` ahead of `now` negative, so not due. The comparison is strict: with a period of 1000
    // and `last` 9600, 10600 is not yet due and 10601 is.
    return last == 0 || static_cast<int32_t>(now - last) > static_cast<int32_t>(period);
}

std::u16string ServerLine(const ServerListEntry& entry) {
    std::string protocol;
    ProtocolName(entry.address, protocol);
    const std::string count = std::to_string(entry.players) + "/" + std::to_string(entry.maximum);
    return platform::Utf8ToUtf16(protocol) + u"      " + entry.gameName + u"  " + platform::Utf8ToUtf16(count);
}

// --- The server list ---

const ServerListEntry* ServerListView::Selected() const {
    // The selection is checked against the entries, not the box's lines, since it is the entries
    // that get indexed. The pointer leads into `entries` and dies with the next Clear or Rebuild.
    if (!servers || servers->selection < 0 || static_cast<size_t>(servers->selection) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(servers->selection)];
}

void ServerListView::Clear() {
    entries.clear();
    for (shell::TDXImageListBox* box : {servers, players}) {
        if (!box) continue;
        box->Clear();
        box->selection = box->lastSelection = -1;
    }
}

void ServerListView::Rebuild(const TMulti& multi) {
    if (!servers) return;
    if (servers->selection >= static_cast<int32_t>(servers->items.size())) servers->selection = -1;
    const ServerListEntry* before = Selected();
    // The address is copied because `before` points into `entries`, which is emptied next.
    const NetAddress remembered = before ? before->address : NetAddress{};
    const bool hadSelection = before != nullptr;

    entries.clear();
    servers->items.clear();
    const int64_t ownGame = multi.Game().seed;
    int32_t chosen = -1;
    for (const ServerListEntry& entry : multi.Servers()) {
        if (static_cast<int64_t>(entry.gameId) == ownGame) continue;
        // The size before the push is the index this entry is about to get. If two entries share
        // the address, the first one is chosen.
        if (hadSelection && chosen < 0 && SameAddress(entry.address, remembered))
            chosen = static_cast<int32_t>(entries.size());
        entries.push_back(entry);
        servers->items.push_back(ServerLine(entry));
    }
    // The list's own selection change would ask the server again: the rebuild keeps it quiet.
    servers->selection = servers->lastSelection = chosen;
    // Keeps the scroll position as far as the new length allows: 12 lines in a box of 10 rows
    // allow a top line up to 2, while 3 lines force it to 0.
    servers->topLine =
        std::clamp(servers->topLine, 0, std::max(0, static_cast<int32_t>(servers->items.size()) - servers->rowCount));
    servers->Invalidate();

    if (!players) return;
    players->items.clear();
    const std::u16string names = multi.NamesText();
    size_t start = 0;
    while (start < names.size()) {
        // Without a further carriage return, find gives npos and min turns it into the end of the
        // text. For "Ann\rBob" the parts end at 3 and 7, and `start` becomes 8, which ends the
        // loop.
        const size_t end = std::min(names.find(u'\r', start), names.size());
        if (end == start) break;
        players->items.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    players->selection = players->lastSelection = -1;
    players->topLine = 0;
    players->Invalidate();
}

// --- TCreateJoinRetunForm ---

void TCreateJoinRetunForm::FormCreate() {
    CreateJoinClientStarted = false;
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, std::string(CreateJoinTemplate) + ":|wind");
    joinButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, FormButtonName(JoinGameCommand, "Join"));
    joinButton->SetCommandId(JoinGameCommand);
    createButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, FormButtonName(CreateGameCommand, "Create"));
    createButton->SetCommandId(CreateGameCommand);
    returnButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, FormButtonName(ReturnCommand, "Reurn"));
    returnButton->SetCommandId(ReturnCommand);
    // Stand-ins until the first layout makes the lists of the look.
    list.servers = Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Servers listbox:|$Start MultiServer ");
    list.players = Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Players listbox:|$Start MultiServer ");
    // CreatePressed and JoinPressed do nothing without a lobby form, so it is made together with
    // this one.
    MakeLobbyForm(shell::WidgetState.desktop);
    laidOutIndex = -1;
}

// Fits the form to the interface look. The frame comes first because its measured size becomes the
// form's, which CenterBySide then places. The lists are destroyed and made anew, so their handlers
// have to be attached again and the entries, which belonged to the old lines, are dropped.
void TCreateJoinRetunForm::LayOut() {
    frame->SetElement(FormElement("window"), true);
    if (frame->width > 0 && frame->height > 0) SetBounds(left, top, frame->width, frame->height);
    CenterBySide();
    for (auto [button, elementName] :
         {std::pair{returnButton, "return"}, std::pair{joinButton, "join"}, std::pair{createButton, "create"}})
        button->SetElement(FormElement(elementName), true);
    list.servers->Destroy();
    list.players->Destroy();
    list.entries.clear();
    list.servers = MakeFormList(this, "Server_players listbox:|Start MultiServer_Servery", "servers");
    list.servers->onChange = [this](shell::TDXImageListBox*) { ServerSelected(); };
    list.servers->onDoubleClick = [this](shell::TDXImageListBox*) { ServerDoubleClicked(); };
    list.players = MakeFormList(this, "Server_players listbox:|Start MultiServer_Hraci", "players");
    laidOutIndex = engine::InterfaceIndex;
}

void TCreateJoinRetunForm::FormShow() {
    Multi().SetPlayerName(StoredPlayerName());
    WaitWindowEnabled = true;
    if (laidOutIndex != engine::InterfaceIndex && shell::FindTemplate(CreateJoinTemplate)) LayOut();

    TMulti& multi = Multi();
    // The flag alone is not enough: a client that has stopped in the meantime is started again.
    if (CreateJoinClientStarted && multi.Running()) {
        // Both come due 600 ms from now.
        const uint32_t now = platform::GetTickCount();
        // The marks are set so that both periods end together. With `now` at 10000 they become
        // 9600 and 10100, and both come due at 10601; the second lies ahead of the clock at first,
        // which PeriodDue allows.
        lastServerQuery = now + ReshowDelayMs - ServerQueryMs;
        lastServerRebuild = now + ReshowDelayMs - ServerRebuildMs;
        // A sum that wraps to exactly 0 would read as "at once", so it is moved to 1.
        for (uint32_t* time : {&lastServerQuery, &lastServerRebuild})
            if (*time == 0) *time = 1;
    } else {
        multi.StartClient();
        lastServerQuery = lastServerRebuild = 0;
    }
    CreateJoinClientStarted = true;

    // No side line matches until a new player table arrives.
    multi.ForgetTeams();

    list.Clear();
    // After a fresh start both marks are 0, so this call already queries and rebuilds; after a
    // reshow it does neither and the lists stay empty until the delay is over.
    Tick();
    SetFocus(this);
}

void TCreateJoinRetunForm::Tick() {
    TMulti& multi = Multi();
    const uint32_t now = platform::GetTickCount();
    if (PeriodDue(lastServerQuery, now, ServerQueryMs)) {
        // A query forced by a zero mark forces a rebuild in the same tick too.
        if (lastServerQuery == 0) lastServerRebuild = 0;
        lastServerQuery = now;
        multi.QueryServers();
    }
    if (PeriodDue(lastServerRebuild, now, ServerRebuildMs)) {
        lastServerRebuild = now;
        list.Rebuild(multi);
    }
}

bool TCreateJoinRetunForm::HandleEvent(shell::TDXEvent& event) {
    if (event.kind == shell::EventKeyDown && event.key == platform::VkEscape) {
        Command(ReturnCommand);
        return true;
    }
    return TDXForm::HandleEvent(event);
}

// The names asked for here are not shown at once: they reach the players list when a later Rebuild
// reads the client's names text.
void TCreateJoinRetunForm::ServerSelected() {
    if (const ServerListEntry* entry = list.Selected()) {
        Multi().AskPlayerNames(entry->address);
    } else if (list.servers) {
        list.servers->selection = list.servers->lastSelection = -1;
    }
}

void TCreateJoinRetunForm::ServerDoubleClicked() {
    Command(JoinGameCommand);
}

void TCreateJoinRetunForm::Command(int32_t id) {
    switch (id) {
        case CreateGameCommand: CreatePressed(); break;
        case JoinGameCommand: JoinPressed(); break;
        case ReturnCommand: ReturnPressed(); break;
        default: break;
    }
}

void TCreateJoinRetunForm::CreatePressed() {
    TOPMultiForm* lobby = LobbyForm();
    if (!lobby) return;
    std::u16string name = StoredPlayerName();
    if (name.size() > LobbyNameLimit) name.resize(LobbyNameLimit);
    Multi().SetLobbyValue(NameField, 0, name);
    list.Clear();
    Hide();
    lobby->returnForm = shell::ControlHandle<shell::TDXForm>(this);
    // Zero marks make the next Tick query and rebuild without waiting; FormShow sets them again at
    // the next showing.
    lastServerQuery = lastServerRebuild = 0;
    lobby->CreateGame();
    lobby->Show();
}

void TCreateJoinRetunForm::JoinPressed() {
    TOPMultiForm* lobby = LobbyForm();
    if (!lobby) return;
    NetAddress address;
    // The command line's address takes precedence over any selected line.
    if (shell::StartupSwitches.joinAtStart) {
        const shell::JoinAddress& given = shell::StartupSwitches.joinAddress;
        address = IpAddress(given.bytes, given.port);
    } else if (const ServerListEntry* entry = list.Selected()) {
        // The address is copied out because the Clear below destroys the entry.
        address = entry->address;
    } else {
        if (list.servers) list.servers->selection = list.servers->lastSelection = -1;
        return;
    }
    list.Clear();
    lobby->setup.Forget();
    lastServerQuery = lastServerRebuild = 0;
    lobby->JoinGame(address);
    TMulti& multi = Multi();
    // When the join fails this form stays in view. Its lists were just emptied, and the zero marks
    // let the next Tick fill them again.
    if (!multi.Connected()) return;
    std::u16string name = StoredPlayerName();
    if (name.size() > LobbyNameLimit) name.resize(LobbyNameLimit);
    multi.SetLobbyValue(NameField, 0, name);
    Hide();
    shell::FlushFrames();
    lobby->returnForm = shell::ControlHandle<shell::TDXForm>(this);
    lobby->Show();
}

void TCreateJoinRetunForm::ReturnPressed() {
    Hide();
    if (CreateJoinClientStarted) {
        Multi().StopClient();
        // With the flag cleared, the next FormShow starts a client instead of looking for a
        // running one.
        CreateJoinClientStarted = false;
    }
    if (shell::TDXForm* back = returnForm.Get()) back->Show();
}

// --- The form's place ---

TCreateJoinRetunForm* CreateJoinRetunForm() {
    return createJoinForm.Get();
}

TCreateJoinRetunForm* MakeCreateJoinForm(shell::TDXControl* desktop) {
    // Later calls return the form already made and ignore `desktop`.
    if (TCreateJoinRetunForm* made = createJoinForm.Get()) return made;
    // The size until the look's frame gives one.
    auto* form = shell::TDXControl::Create<TCreateJoinRetunForm>(desktop, 0, 0, 640, 480, "OPSerMulti");
    createJoinForm = shell::ControlHandle<TCreateJoinRetunForm>(form);
    return form;
}

}  // namespace net
