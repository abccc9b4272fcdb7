/*
 * Runs the multiplayer tick loop without a world and paints the network's state as text. Each Tick
 * asks for a repaint, does the frame work, then takes released ticks through the functions in
 * calls, dropping their commands and adding filler ones. Draw turns the same global client and
 * host into a list of placed texts through MultiDebugPage, which touches no canvas, and writes
 * them out. Button presses come back through Command, and MultiStatusText reports to the console
 * without needing the form.
 */
#include "frontend/multi_debug_form.h"

#include <ctime>

#include "core/console_output.h"
#include "core/heap_status.h"
#include "core/random_streams.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/net_address.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/main_window.h"
#include "shell/plain_widgets.h"
#include "world/game_state.h"

namespace frontend {

namespace {

constexpr int32_t PageGrey = 0x808080;
constexpr int32_t PageWhite = 0xFFFFFF;
constexpr const char* FillerText = "qwertyqwertyqw";

// One row of the button table; the top, width and height are shared, so only left keeps buttons
// apart: the first spans x 50 to 250, the second starts at 300.
struct PageButton {
    const char* name;
    int32_t left;
    int32_t command;
};
constexpr PageButton PageButtons[] = {{"Bt1", 50, MultiDebugLeaveCommand}, {"Bt2", 300, MultiDebugForgetServerCommand}};
constexpr int32_t PageButtonTop = 550;
constexpr int32_t PageButtonWidth = 200;
constexpr int32_t PageButtonHeight = 25;

std::string CounterLine(const char* label, int32_t value) {
    return std::string(label) + std::to_string(value);
}

// The local date and time as the C library's locale writes them.
std::u16string LocalDateTimeText() {
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this caller-owned struct, so the result does not sit in the C library's
    // shared buffer.
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%x %X", &local);
    return platform::Utf8ToUtf16(text);
}

}  // namespace

void MultiStatusText(const net::TMulti& multi) {
    // The indices and the address are read only past this check, so a stopped client gives one
    // line and no stale identity.
    if (!multi.Running()) {
        core::ConsoleWrite("Multiplayer not active.");
        return;
    }
    core::ConsoleWrite("Client ID:" + std::to_string(multi.Game().localIndex));
    core::ConsoleWrite("Server ID:" + std::to_string(multi.HostPlayerIndex()));
    core::ConsoleWrite("Server address: " + net::AddressText(multi.HostAddress(), true));
}

void MultiStatusText() {
    MultiStatusText(net::Multi());
}

std::string MultiDebugFiller(int32_t tick, int32_t doublings) {
    std::string text = FillerText + std::to_string(tick);
    // Each pass doubles the whole text, tick digits included: tick 100 gives 17 characters, and
    // two doublings give 68. Four would give 272, cut to 255. Cutting inside the loop keeps the
    // text from ever growing past 510, whatever the count.
    for (int32_t i = 0; i < doublings; ++i) {
        text += text;
        if (text.size() > MultiDebugCommandLimit) text.resize(MultiDebugCommandLimit);
    }
    return text;
}

std::vector<MultiDebugText> MultiDebugPage(const net::TMulti& multi, const net::TServer* host,
                                           const std::string& memoryLine) {
    std::vector<MultiDebugText> page;
    const net::MultiGame game = multi.Game();
    // Two bounds apply, the game's own count and MaxPlayers, so a larger count cannot index past
    // the player array. Rows are 20 apart from y 40: index 3 lands at y 100.
    for (int32_t i = 0; i < game.playerCount && i < static_cast<int32_t>(net::MaxPlayers); ++i) {
        const net::MultiPlayer& player = game.players[static_cast<size_t>(i)];
        const int32_t y = 40 + 20 * i;
        page.push_back({10, y, platform::Utf16ToUtf8(player.name)});
        page.push_back({120, y, net::AddressText(player.publicAddress, true)});
        if (player.waitedFor != 0) page.push_back({300, y, "NoResponse"});
        if (player.present == 0) page.push_back({300, y, "<Dead>"});
    }
    if (multi.HostLost())
        page.push_back({600, 20, "SERVER LOST . Best server:" + std::to_string(multi.ElectedIndex())});
    else
        page.push_back({600, 20, "Server addr:  " + net::AddressText(multi.HostAddress(), true)});
    // Without a host these four lines are left out, whereas a null client further down still gets
    // its lines, with zeros.
    if (host) {
        page.push_back({600, 40, CounterLine("Server: Packets recv:  ", host->PacketsReceived())});
        page.push_back({600, 60, CounterLine("Server: Packets send:  ", host->PacketsSent())});
        page.push_back({600, 80, CounterLine("Server: Bytes recv:  ", host->BytesReceived())});
        page.push_back({600, 100, CounterLine("Server: Bytes send:  ", host->BytesSent())});
    }
    page.push_back({10, 580, "MemStat: " + memoryLine});
    page.push_back({400, 20, "LastAddedTick: " + std::to_string(multi.LastReceivedTick())});
    const net::TClient* client = multi.Client();
    page.push_back({400, 40, CounterLine("Client: Packets recv:  ", client ? client->PacketsReceived() : 0)});
    page.push_back({400, 60, CounterLine("Client: Packets send:  ", client ? client->PacketsSent() : 0)});
    page.push_back({400, 80, CounterLine("Client: Bytes recv:  ", client ? client->BytesReceived() : 0)});
    page.push_back({400, 100, CounterLine("Client: Bytes send:  ", client ? client->BytesSent() : 0)});
    if (multi.Waiting()) page.push_back({400, 140, "WaitNoResponse"});
    return page;
}

MultiDebugCalls GameMultiDebugCalls() {
    MultiDebugCalls calls;
    calls.frameHook = net::MultiFrameHook;
    calls.waitForTick = net::MultiWaitForTick;
    calls.nextCommand = net::MultiNextCommand;
    // The lambdas look up the lockstep and the client at each call, so nothing is captured that
    // could go stale.
    calls.commandsLeft = [] { return net::Lockstep().CmdsCount(); };
    calls.waitingTicks = [] { return net::Lockstep().Backlog(); };
    calls.addMyCommand = [](const std::string& text) { net::Multi().AddMyCommand(text); };
    return calls;
}

void TMultiDebugForm::FormCreate() {
    for (const PageButton& b : PageButtons) {
        auto* button =
            Create<shell::TDXGenericButton>(this, b.left, PageButtonTop, PageButtonWidth, PageButtonHeight, b.name);
        button->SetCommand(b.command);
    }
}

const std::string& TMultiDebugForm::MemoryLine() {
    const uint32_t now = platform::GetTickCount();
    // The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x100 is 512 ms, so the line is kept. The flag forces the first build, as a zero time could
    // pass for a recent one.
    if (!memoryLineMade_ || now - memoryLineTime_ > MultiDebugMemoryMs) {
        memoryLine_ = core::HeapStatusText();
        memoryLineTime_ = now;
        memoryLineMade_ = true;
    }
    return memoryLine_;
}

void TMultiDebugForm::Draw() {
    canvas->FillRect(0, 0, PageGrey, width, height);
    const std::vector<MultiDebugText> page = MultiDebugPage(net::Multi(), net::CurrentServer(), MemoryLine());
    // The texts are gathered before the lock, so the surface is held only for drawing. When the
    // lock fails there is nothing to unlock, and the frame keeps just the grey fill.
    if (!canvas->Lock()) return;
    for (const MultiDebugText& t : page)
        canvas->TextOut(t.x, t.y, PageWhite, PageWhite, 0, platform::Utf8ToUtf16(t.text), 0, 0, width - t.x);
    canvas->Unlock();
}

void TMultiDebugForm::Tick() {
    Invalidate();
    shell::CountGameStep();
    // Only this hook may be empty; the functions used below are called unchecked, and an empty
    // std::function would throw.
    if (calls.frameHook) calls.frameHook();
    // A gate that says no ends the frame even with a long backlog: the client is waiting, and asking again at once
    // would hold the frame for as long as it waits.
    while (calls.waitForTick()) {
        // No world runs here: the tick's commands are taken and thrown away.
        while (calls.nextCommand()) {
        }
        // The loop above stops at the first empty result, even if the list still holds commands;
        // in that case one more call is made and its result dropped.
        if (calls.commandsLeft() > 0) calls.nextCommand();
        // The tick advances before the fillers are made, so they carry the new number.
        ++world::CurrentTick;
        const int32_t fillers = core::RandomStream20(2);
        for (int32_t i = 0; i < fillers; ++i)
            calls.addMyCommand(MultiDebugFiller(world::CurrentTick, core::RandomStream20(3)));
        // The backlog is tested after the work, so an open gate gets at least one tick per frame:
        // with 19 waiting the loop ends, with 20 it asks the gate again.
        if (calls.waitingTicks() < MultiDebugBacklogLimit) break;
    }
}

void TMultiDebugForm::KeyDown(int32_t key, int32_t /*shift*/) {
    net::MultiKeyHook(key);
    if (key == platform::VkF9) net::Multi().SendChatToAll(LocalDateTimeText());
}

void TMultiDebugForm::Command(int32_t id) {
    if (id == MultiDebugLeaveCommand) {
        net::Multi().Leave();
        Hide();
        // The handle may give null, and then the page hides with no form shown in its place.
        if (shell::TDXForm* back = returnForm.Get()) back->Show();
    } else if (id == MultiDebugForgetServerCommand) {
        net::Multi().ForgetHostAddress();
    }
}

}  // namespace frontend
