/*
 * Holds the one wait window behind a handle, fills it with the players a game waits for, and turns
 * its buttons into requests. The free functions at the end make the window, give it a reason and
 * show or hide it; that reason is the state they share with the form. Tick compares it with the
 * reason last shown and renews caption and list, so a new reason shows at the next Tick and not in
 * SetWaitWindow. The chat form stands apart and hands its line to Multi().
 */
#include "net/wait_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "ingame/screen/game_screen.h"
#include "net/multi.h"
#include "net/multiplayer_screens.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/ui_templates.h"

namespace net {

namespace {

shell::ControlHandle<TWaitFor> waitWindow;

// The command's number is also the number of its caption text: 823 labels the left button and is
// the id it is given.
std::string WaitButtonName(int32_t captionText, const char* key) {
    return "Waitfor:|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key;
}

// The texts do not run in the order of the reasons: 1, 2, 3 and 4 give 874, 876, 877 and 875. An
// unknown reason gets the in-game text.
int32_t ReasonText(uint8_t reason) {
    switch (reason) {
        case WaitInLobby: return WaitInLobbyText;
        case WaitForTeams: return WaitForTeamsText;
        case WaitForLoading: return WaitForLoadingText;
        default: return WaitInGameText;
    }
}

// Whether the player at `index` is one the game waits for, by the reason.
bool Waited(const MultiPlayer& player, uint8_t reason) {
    // teamDone and loaded mark a player who is ready, so zero means late; waitedFor marks the late
    // one itself.
    switch (reason) {
        case WaitForTeams: return player.teamDone == 0;
        case WaitForLoading: return player.loaded == 0;
        case WaitInGame: return player.waitedFor != 0;
        default: return false;  // in the lobby the host alone is late, and it is no entry of the list
    }
}

}  // namespace

// --- TWaitFor ---

void TWaitFor::FormCreate() {
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Waitfor:|wind");
    dropButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, WaitButtonName(WaitDropCommand, "BtLeft"));
    dropButton->SetCommandId(WaitDropCommand);
    leaveButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, WaitButtonName(WaitLeaveCommand, "BtRight"));
    leaveButton->SetCommandId(WaitLeaveCommand);
    caption = Create<shell::TDXImageText>(this, 0, 0, 0, 0, "Waitfor why");
    list = Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Waitfor listbox:|Waitfor listbox");
    // No look is laid out yet: the first FormShow that finds the template lays the window out for
    // any interface index but -1.
    laidOutIndex = -1;
    reasonShown = 0;
}

void TWaitFor::FormShow() {
    // A look without the template leaves the window as it was made.
    if (laidOutIndex != engine::InterfaceIndex && shell::FindTemplate("Waitfor")) {
        shell::OElement window;
        shell::FindTemplateElement("Waitfor", "window", window);
        frame->SetElement(window, true);
        if (frame->width > 0 && frame->height > 0) SetBounds(left, top, frame->width, frame->height);
        for (auto [button, element] : {std::pair{dropButton, "left"}, std::pair{leaveButton, "right"}}) {
            shell::OElement place;
            shell::FindTemplateElement("Waitfor", element, place);
            button->SetElement(place, true);
        }
        // The new list starts empty. reasonShown is 0 since FormCreate or FormHide, so the next
        // Tick fills it without waiting out the period.
        list->Destroy();
        list = Create<shell::TDXImageListBox>(this, 0, 0, 0, 0, "Waitfor listbox:|Waitfor listbox");
        shell::OElement listWindow;
        shell::FindTemplateElement("Waitfor listbox", "window", listWindow);
        shell::OElement place;
        shell::FindTemplateElement("Waitfor", "listbox", place);
        // The list's look and size come from its own template, its place from the "Waitfor" one.
        listWindow.x = place.x;
        listWindow.y = place.y;
        list->SetElement(listWindow);
        shell::OElement captionPlace;
        shell::FindTemplateElement("Waitfor", "caption", captionPlace);
        caption->SetBounds(captionPlace.x, captionPlace.y, captionPlace.width, captionPlace.height);
        caption->font = engine::GetColorFont(captionPlace.colourName, caption->textColour);
        laidOutIndex = engine::InterfaceIndex;
    }
    CenterOnScreen();
}

void TWaitFor::FormHide() {
    // After the window is shown again, Tick then sees a changed reason even if it is the same one,
    // and renews caption and list at once.
    reasonShown = 0;
}

void TWaitFor::Tick() {
    const uint32_t now = platform::GetTickCount();
    if (reason != reasonShown) {
        caption->SetText(platform::Utf16ToUtf8(core::GetText(ReasonText(reason))));
        refreshDue_ = true;
        reasonShown = reason;
    }
    // A list made at tick 1000 stands at 1099 and is made again at 1100; a new reason does not
    // wait for that.
    if (!refreshDue_ && platform::TicksElapsed(lastRefresh, now) < WaitListRefreshMs) return;
    refreshDue_ = false;
    lastRefresh = now;
    list->Clear();
    dropButton->enabled = reason != WaitInLobby;
    const MultiGame game = Multi().Game();
    const uint32_t host = Multi().HostPlayerIndex();
    const int32_t count = std::min<int32_t>(game.playerCount, static_cast<int32_t>(MaxPlayers));
    for (int32_t i = 0; i < count; ++i) {
        const MultiPlayer& player = game.players[static_cast<size_t>(i)];
        if (!Waited(player, reason)) continue;
        std::u16string line = player.name;
        if (static_cast<uint32_t>(i) == host) line += WaitHostMark;
        list->items.push_back(std::move(line));
    }
    list->UpdateSelection();
    list->Invalidate();
}

void TWaitFor::Command(int32_t id) {
    switch (id) {
        case WaitLeaveCommand:
            Hide();
            // FormHide clears reasonShown and leaves reason alone, so it can still be tested after
            // Hide.
            if (reason == WaitInLobby) {
                Multi().RequestDisconnect();
            } else {
                WaitWindowEnabled = false;
                if (ingame::TGameScreen* screen = ingame::GameScreen())
                    screen->Command(ingame::ScreenCommand::LeaveToMenu);
            }
            break;
        case WaitDropCommand: Multi().WaitWindowDrop(reason); break;
        default: break;
    }
}

// --- TOPChatForm ---

void TOPChatForm::FormCreate() {
    edit = Create<shell::TDXImageEdit>(this, 0, 0, 0, 0, "ChatEd");
    edit->onEnter = [this](shell::TDXImageEdit*) { Entered(); };
}

void TOPChatForm::Entered() {
    Multi().SendChat(platform::Utf8ToUtf16(edit->text));
    Hide();
    edit->SetText("");
}

// --- The wait window's place ---

TWaitFor* WaitWindow() {
    return waitWindow.Get();
}

TWaitFor* MakeWaitWindow(shell::TDXControl* desktop) {
    if (TWaitFor* made = waitWindow.Get()) return made;
    // The size until the look's frame gives one.
    auto* window = shell::TDXControl::Create<TWaitFor>(desktop, 0, 0, 320, 240, "Multiplayer wait for someone");
    waitWindow = shell::ControlHandle<TWaitFor>(window);
    return window;
}

void SetWaitWindow(uint8_t reason, bool shown) {
    TWaitFor* window = waitWindow.Get();
    if (!window) return;
    window->reason = reason;
    // Callers may repeat the same state every frame: SetVisible is called on a change alone, while
    // the reason is stored each time.
    if (window->visible != shown) window->SetVisible(shown);
}

void HideWaitWindow() {
    TWaitFor* window = waitWindow.Get();
    if (window && window->visible) window->Hide();
}

bool WaitWindowShown() {
    TWaitFor* window = waitWindow.Get();
    return window && window->visible;
}

uint8_t WaitWindowReason() {
    TWaitFor* window = waitWindow.Get();
    // A hidden window still gives its last reason; WaitWindowShown tells whether it is on the
    // screen.
    return window ? window->reason : 0;
}

}  // namespace net
