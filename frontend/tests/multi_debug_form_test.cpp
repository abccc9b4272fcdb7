// The network statistics page and NetStat: the page's texts from a client that a recording port joined to a host the
// test plays, its tick loop on scripted lockstep calls with a seeded stream 20, its buttons, and NetStat from the
// game's client joined on real sockets to a host of this process.
#include "frontend/multi_debug_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/random_streams.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "frontend/tests/frontend_fixture.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/net_address.h"
#include "net/net_ports.h"
#include "net/server.h"
#include "net/tests/socket_helpers.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/recording_port.h"
#include "world/game_state.h"

namespace frontend::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const net::NetAddress GameHost = net::IpAddress({192, 168, 9, 1}, 27963);

// Collects the console's lines while it lives.
class ConsoleLines {
public:
    // The hook captures this, so the object has to stay where it was built. The member order
    // matters as well: lines is declared before previous_, whose initializer installs the hook, so
    // the vector already exists when the first line arrives.
    ConsoleLines() : previous_(core::SetConsoleOutputHook([this](const std::string& l) { lines.push_back(l); })) {}
    // Puts back the hook that was there before, so nested collectors have to end in the reverse
    // order of their creation; block scopes ensure that.
    ~ConsoleLines() { core::SetConsoleOutputHook(std::move(previous_)); }
    Lines lines;

private:
    core::ConsoleOutputHook previous_;
};

TEST(NetStat, WithoutARunningClientOneLineSaysSo) {
    ConsoleLines console;
    net::TMulti idle;
    MultiStatusText(idle);
    // The call without a client has to print the same line, so this test relies on no earlier test
    // in the process having left a client active there.
    MultiStatusText();
    EXPECT_EQ(console.lines, (Lines{"Multiplayer not active.", "Multiplayer not active."}));
}

TEST(MultiDebugFiller, DoublesTheTextAndCutsItTo255) {
    // 14 letters and the tick number give 15 characters with no doubling; one doubling gives 30.
    EXPECT_EQ(MultiDebugFiller(7, 0), "qwertyqwertyqw7");
    EXPECT_EQ(MultiDebugFiller(7, 1), "qwertyqwertyqw7qwertyqwertyqw7");
    // 14 letters and two digits make 16 characters, and two doublings make 16 * 4 = 64.
    EXPECT_EQ(MultiDebugFiller(12, 2).size(), 64u);
    // 14 letters and six digits make 20 characters; four doublings would give 320, so this is the
    // case that reaches the limit of 255.
    const std::string cut = MultiDebugFiller(123456, 4);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_TRUE(cut.starts_with("qwertyqwertyqw123456qwerty"));
}

TEST(MultiDebugPage, ShowsThePlayersTheServerAndTheCountersInTheirPlaces) {
    platform::FakeClock clock{100000};
    // Declared after the clock, so it is destroyed first and the global clock pointer never
    // outlives the local object it points to.
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
    net::TMulti client;
    fixtures::RecordingPort port;
    fixtures::JoinAtOnce(client, port, GameHost);
    ASSERT_TRUE(client.Connected());
    net::Players players;
    players.tableVersion = 1;
    players.count = 3;
    players.ownIndex = 1;
    const char16_t* names[] = {u"Anna", u"Bert", u"Cora"};
    // Ids run from 1 to 3 while the table index runs from 0 to 2; the connected mask and the
    // waiting list below go by the index.
    for (uint8_t i = 0; i < 3; ++i) {
        players.entries[i].name = names[i];
        players.entries[i].id = static_cast<int16_t>(i + 1);
        players.entries[i].address = net::IpAddress({10, 0, 0, static_cast<uint8_t>(i + 1)}, 5000);
    }
    client.Dispatch(GameHost, players);
    net::Status status;
    status.member = 1;
    status.hostState = 1;
    status.msPerTick = 30;
    // Matches the tableVersion of the player table dispatched above.
    status.tableVersion = 1;
    status.connectedMask = 0b011;  // Cora has left
    client.Dispatch(GameHost, status);
    net::WaitStatus waiting;
    waiting.subType = 4;
    // One entry per player index: the ones for Bert and Cora become their NoResponse texts, while
    // Anna's zero adds nothing to her row.
    waiting.players = {0, 1, 1};
    client.Dispatch(GameHost, waiting);

    // The vectors are compared element by element, so the order of the texts counts as well as
    // their places. Player i stands at y = 40 + 20 * i, which puts Cora, index 2, at 80. She has
    // both marks at the same place, NoResponse first and then <Dead>. The client counters stay at
    // 0 although three messages were dispatched, because Dispatch hands them over without a packet
    // being received.
    const std::vector<MultiDebugText> expected = {
        {10, 40, "Anna"},
        {120, 40, "10.0.0.1:5000"},
        {10, 60, "Bert"},
        {120, 60, "10.0.0.2:5000"},
        {300, 60, "NoResponse"},
        {10, 80, "Cora"},
        {120, 80, "10.0.0.3:5000"},
        {300, 80, "NoResponse"},
        {300, 80, "<Dead>"},
        {600, 20, "Server addr:  192.168.9.1:27963"},
        {10, 580, "MemStat: heap"},
        {400, 20, "LastAddedTick: -1"},
        {400, 40, "Client: Packets recv:  0"},
        {400, 60, "Client: Packets send:  0"},
        {400, 80, "Client: Bytes recv:  0"},
        {400, 100, "Client: Bytes send:  0"},
        {400, 140, "WaitNoResponse"},
    };
    EXPECT_EQ(MultiDebugPage(client, nullptr, "heap"), expected);

    // The server address forgotten: the page shows it empty.
    client.ForgetHostAddress();
    const std::vector<MultiDebugText> page = MultiDebugPage(client, nullptr, "heap");
    // Three names, three addresses, two NoResponse texts and one <Dead> come first, so the server
    // address has index 9. The assertion stops the test before it would index past the end.
    ASSERT_GT(page.size(), 9u);
    EXPECT_EQ(page[9], (MultiDebugText{600, 20, "Server addr:  "}));
    // The port is declared after the client and is destroyed before it, so it is detached while
    // both still exist.
    client.SetPort(nullptr);
}

// The page on the headless display, with scripted lockstep calls.
class MultiDebugFormTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        page = shell::TDXControl::Create<TMultiDebugForm>(shell::WidgetState.desktop, 0, 0, 640, 480, "MultiDebugForm");
        page->calls.frameHook = [this] { ++frames; };
        // Each call uses up one scripted answer and publishes its backlog, which waitingTicks then
        // reports. An empty script answers false, so a loop that asks too often ends instead of
        // running forever.
        page->calls.waitForTick = [this] {
            ++gates;
            if (gateAnswers.empty()) return false;
            const auto [ok, left] = gateAnswers.front();
            gateAnswers.pop_front();
            backlog = left;
            return ok;
        };
        // Hands out the same command until the count is used up, then nothing. Calls that return
        // nothing are counted in fetches too.
        page->calls.nextCommand = [this]() -> std::optional<net::LockstepCommand> {
            ++fetches;
            if (commands == 0) return std::nullopt;
            --commands;
            return net::LockstepCommand{"000000x", 0};
        };
        page->calls.commandsLeft = [this] { return stillListed; };
        page->calls.waitingTicks = [this] { return backlog; };
        page->calls.addMyCommand = [this](const std::string& text) { queued.push_back(text); };
        world::CurrentTick = 0;
    }
    void TearDown() override {
        page->Destroy();
        // The tick and the random streams are global, so they are reset here to keep one test from
        // influencing the next.
        world::CurrentTick = 0;
        core::ResetRandomStreams();
        FrontendTest::TearDown();
    }

    TMultiDebugForm* page = nullptr;
    // Per gate: whether the tick may run, and the received ticks it leaves waiting.
    std::deque<std::pair<bool, int32_t>> gateAnswers;
    int32_t backlog = 0;
    int32_t commands = 0;
    int32_t stillListed = 0;
    int frames = 0, gates = 0, fetches = 0;
    Lines queued;
};

TEST_P(MultiDebugFormTest, ATickRunsOneRoundUnlessTwentyOrMoreTicksWait) {
    struct Case {
        const char* name;
        std::vector<std::pair<bool, int32_t>> answers;
        int expectedGates;
        int32_t expectedTick;
    };
    const Case cases[] = {
        {"19 waiting: one round", {{true, 19}, {true, 19}}, 1, 1},
        {"25 waiting: rounds until fewer than 20", {{true, 25}, {true, 24}, {true, 20}, {true, 19}, {true, 30}}, 4, 4},
        {"the gate holds the tick: no round", {{false, 25}, {true, 19}}, 1, 0},
        {"a held tick ends the frame whatever waits", {{true, 25}, {false, 25}, {true, 1}}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning replaces whatever the previous case left unused in the script.
        gateAnswers.assign(c.answers.begin(), c.answers.end());
        gates = frames = 0;
        world::CurrentTick = 0;
        page->Tick();
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(gates, c.expectedGates);
        EXPECT_EQ(world::CurrentTick, c.expectedTick);
    }
}

TEST_P(MultiDebugFormTest, ARoundTakesEveryCommandAndQueuesTheFillersOfStream20) {
    // The fetches go until none comes, then once more while the list still holds entries.
    for (const int32_t listed : {0, 3}) {
        SCOPED_TRACE(listed);
        gateAnswers = {{true, 0}};
        commands = 2;
        stillListed = listed;
        fetches = 0;
        page->Tick();
        // Two commands and the empty fetch that ends them make 3; with entries still listed, one
        // further fetch makes 4.
        EXPECT_EQ(fetches, listed > 0 ? 4 : 3);
    }

    // Stream 20 seeded: per tick random(2) fillers, each doubled random(3) times, in the order drawn.
    core::SetRandomStreamSeed(20, 12345);
    Lines expected;
    for (int32_t tick = 1; tick <= 6; ++tick) {
        // The expected texts repeat the page's draws one for one: first the number of fillers,
        // then one draw for each filler's doublings. An added or reordered draw would shift all
        // later values. The tick counts from 1, since the fillers carry the number of the tick
        // just run.
        const int32_t n = core::RandomStream20(2);
        for (int32_t i = 0; i < n; ++i) expected.push_back(MultiDebugFiller(tick, core::RandomStream20(3)));
    }
    // Working out the expected texts consumed the stream, so it is seeded again to let the page
    // draw the same values.
    core::SetRandomStreamSeed(20, 12345);
    world::CurrentTick = 0;
    // The two ticks run above may have queued fillers of their own.
    queued.clear();
    // Five backlogs of 20 or more keep the loop going and the sixth, 0, ends it, so a single Tick
    // call runs six rounds.
    gateAnswers = {{true, 25}, {true, 24}, {true, 23}, {true, 22}, {true, 21}, {true, 0}};
    page->Tick();
    EXPECT_EQ(world::CurrentTick, 6);
    EXPECT_EQ(queued, expected);
    // Guards against a seed that draws no filler at all, with which the comparison above would
    // prove nothing.
    EXPECT_FALSE(queued.empty());
    for (const std::string& text : queued) EXPECT_TRUE(text.starts_with("qwertyqwertyqw")) << text;
}

TEST_P(MultiDebugFormTest, TheButtonsCarryTheirCommandsAndLeaveShowsTheRememberedForm) {
    int32_t buttons = 0;
    for (shell::TDXControl* child : page->children) {
        auto* button = dynamic_cast<shell::TDXGenericButton*>(child);
        if (!button) continue;
        ++buttons;
        const bool first = button->name == "Bt1";
        EXPECT_EQ(button->commandId, first ? MultiDebugLeaveCommand : MultiDebugForgetServerCommand);
        EXPECT_EQ(button->left, first ? 50 : 300);
        EXPECT_EQ(button->top, 550);
        EXPECT_EQ(button->width, 200);
        EXPECT_EQ(button->height, 25);
    }
    EXPECT_EQ(buttons, 2);

    auto* lobby = shell::TDXControl::Create<shell::TDXForm>(shell::WidgetState.desktop, 0, 0, 640, 480, "Lobby");
    page->returnForm = shell::ControlHandle<shell::TDXForm>(lobby);
    // The page is shown first, so that its being hidden afterwards is the work of the command.
    page->Show();
    page->Command(MultiDebugLeaveCommand);
    EXPECT_FALSE(page->visible);
    EXPECT_TRUE(lobby->visible);
    lobby->Hide();
    lobby->Destroy();
}

TEST_P(MultiDebugFormTest, ForgettingTheServerZeroesTheGameClientsAddressAndKeepsTheConnection) {
    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    fixtures::JoinAtOnce(net::Multi(), port, GameHost);
    ASSERT_TRUE(net::Multi().Connected()) << "joined";
    ASSERT_TRUE(net::SameAddress(net::Multi().HostAddress(), GameHost));
    page->Command(MultiDebugForgetServerCommand);
    EXPECT_EQ(net::AddressText(net::Multi().HostAddress(), true), "");
    EXPECT_TRUE(net::Multi().Connected());
    net::Multi().Dispatch(GameHost, net::Status{});
    // The game's client outlives this test while the port is a local, so the port has to be
    // detached before it goes away.
    net::Multi().SetPort(nullptr);
}

// Tests written with TEST_P run only through an instantiation; the single value makes each of them
// run once.
INSTANTIATE_TEST_SUITE_P(Screen565, MultiDebugFormTest, ::testing::Values(true));

// A client joined on real sockets to a host of this process.
TEST(NetStatOnSockets, ReportsTheClientAndTheServerAndSurvivesAForgottenAddress) {
    const std::array<uint8_t, 4> loopback{127, 0, 0, 1};
    const uint16_t hostPort = net::FreePort();
    net::ScopedNetPorts ports({hostPort, net::IpAddress(loopback, hostPort)});
    // Declared before both clients, so its destructor runs after theirs, even when a failed
    // assertion leaves the test early.
    net::HostGuard stopHost;
    core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
    net::TMulti hostMachine;
    hostMachine.SetPlayerName(u"Host");
    hostMachine.StartClient();
    hostMachine.Host();
    ASSERT_TRUE(hostMachine.Connected());
    // A client of its own: the game's client stays fresh for the other tests, since a stopped client stays stopped.
    net::TMulti client;
    client.SetPlayerName(u"Guest");
    client.StartClient();
    client.Join(net::IpAddress(loopback, hostPort));
    ASSERT_TRUE(client.Connected());
    // Being connected does not yet mean that the player table has arrived over the sockets. The
    // page checks below need both names, so the test waits for the second player, for at most 20
    // seconds.
    ASSERT_TRUE(net::WaitUntil([&] { return client.Game().playerCount == 2; }, 20s));

    {
        ConsoleLines console;
        MultiStatusText(client);
        EXPECT_EQ(console.lines,
                  (Lines{"Client ID:1", "Server ID:0", "Server address: 127.0.0.1:" + std::to_string(hostPort)}));
    }
    // On the machine that hosts, the page shows the host's counters; the host has heard the client.
    const std::vector<MultiDebugText> page = MultiDebugPage(client, net::CurrentServer(), "");
    // Returns the first text at a place, or a marker that equals no expected text.
    auto find = [&](int32_t x, int32_t y) -> std::string {
        for (const MultiDebugText& t : page)
            if (t.x == x && t.y == y) return t.text;
        return "(none)";
    };
    // Real traffic gives no fixed count, so only the label and a value other than 0 are checked.
    // The label check is needed because the marker for a missing text would also pass as different
    // from 0.
    EXPECT_TRUE(find(600, 40).starts_with("Server: Packets recv:  ")) << find(600, 40);
    EXPECT_NE(find(600, 40), "Server: Packets recv:  0");
    EXPECT_NE(find(400, 60), "Client: Packets send:  0");
    EXPECT_EQ(find(10, 40), "Host");
    EXPECT_EQ(find(10, 60), "Guest");

    // 930 forgets the server address; the client still counts as active.
    {
        ConsoleLines console;
        client.ForgetHostAddress();
        MultiStatusText(client);
        EXPECT_EQ(console.lines, (Lines{"Client ID:1", "Server ID:0", "Server address: "}));
    }
    // The guest stops while its host is still running.
    client.StopClient();
    hostMachine.StopClient();
}

}  // namespace
}  // namespace frontend::test
