// The create/join form and the lobby's servers and kick panels on the headless display in the default Alien look of
// the build's game pack. The game's client and two test clients take part; either test client may host a game
// through a host slot of the test (hosts A and B), and the game's client hosts through A. Every datagram goes through
// one queue: a client's to the host it is addressed to (a broadcast to both hosts), a host's to the client at its
// address. All on the fake clock, with no socket thread.
#include "net/create_join_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/reg_tree.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "net/lobby_form.h"
#include "net/lobby_servers.h"
#include "net/map_description.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "net/tests/layout_checks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/character_names.h"
#include "world/game_state.h"

namespace net {
namespace create_join_form_test {
namespace {

namespace fs = std::filesystem;
using ingame::dialog_test::ShownDialog;

// The game's client at OwnAt shares this IP and differs only in the port, 41000 against 27963,
// because it also hosts through this slot. The bytes and port are spelled out again in the tests
// of the join switch, so a change here must be made there too.
const NetAddress HostA = IpAddress({10, 7, 0, 1}, 27963);
const NetAddress HostB = IpAddress({10, 7, 0, 9}, 27963);
const NetAddress OwnAt = IpAddress({10, 7, 0, 1}, 41000);
const NetAddress OtherAt = IpAddress({10, 7, 0, 2}, 41000);
const NetAddress ThirdAt = IpAddress({10, 7, 0, 3}, 41000);
// A game that answers queries and nothing else.
const NetAddress SilentAt = IpAddress({10, 7, 0, 7}, 27963);

// One entry a line: the number, a tab, the text. Entries 874 and 883 differ only in the capital
// letter, so a test that expects the caption "no answer" also proves that 883 was the one shown.
constexpr const char* FormTexts =
    "483\tYes\n484\tNo\n485\tOK\n801\tCreate\n802\tJoin\n803\tLeave\n804\tStart\n814\tReturn\n817\tLock\n"
    "818\tReady\n839\tJoin game\n840\tRemove\n846\tPlayers of the game\n847\tGames\n873\tHost lost\n"
    "874\tNo answer\n883\tno answer\n885\t%s joined\n886\t%s left\n888\t%s removed\n";

// A host slot that runs its server without a thread. Launch wires the server to the recording
// port, and from then on the server acts only when the fixture calls it: Pump hands it datagrams
// and Step runs its timer. The port is public so that the fixture can hook its sends.
class TestSlot : public HostSlot {
public:
    explicit TestSlot(NetAddress at) : at_(at) {}
    NetAddress JoinAddress() override { return at_; }
    fixtures::RecordingPort port;

protected:
    bool Launch(TServer& server, bool, bool) override {
        // The port comes before Started, so that whatever the server sends while starting already
        // goes through the recording port.
        server.SetPort(&port);
        server.Started();
        return true;
    }

private:
    NetAddress at_;
};

// The protected destructor keeps tests from making one on the stack or deleting it; the fixture
// makes it through Create, with the desktop as parent.
class ReturnForm : public shell::TDXForm {
protected:
    ~ReturnForm() override = default;
};

// Wires three clients and two host slots together in one thread. Each port's onSend hook leads to
// FromClient or FromHost, which put the datagram in queue_, and Pump delivers it. Outside Step a
// send is delivered before it returns to the test; inside Step delivery waits until all timers
// have run.
class CreateJoinTest : public ingame::dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        environment_.Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        // A link can be made even when its target is absent, so a pack missing from the build
        // folder shows up only when something reads it.
        for (const char* pack : {"Data1.TVP", "Data3.TVP"})
            fs::create_symlink(fs::path(TREV_BIN_DIR) / pack, tree_.Root() / pack);
        core::SetUpData({});
        for (const char* side : {"Amer", "Alien"}) {
            // Erased from the fixture's own files so that the reader set below falls through to
            // the real pack: a lookup of Interface\UIDlgAlien.txt no longer finds an entry in
            // pack_ and is read from GamePak.
            pack_.files.erase("Interface\\UIDlg" + std::string(side) + ".txt");
            pack_.files.erase("Interface\\UIComp" + std::string(side) + ".txt");
            pack_.files.erase("Interface\\" + std::string(side) + "\\edit\\sizes.txt");
        }
        // The fixture's files win over the pack's files of the same name. The reader captures the
        // fixture, so it can be called only while the fixture lives.
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            const auto it = pack_.files.find(std::string(name));
            if (it != pack_.files.end()) return it->second;
            return core::GamePak().ReadFileBuffer(name);
        });
        core::SetGamePakLocalizer([](std::string_view name) { return std::string(name); });
        LoadColours({{"CheckBox text", 0xF8F8F8},
                     {"Listbox text", 0x00F8F8},
                     {"Listbox back", 0x000080},
                     {"Edit text", 0xF8F8F8},
                     {"ToolTip text", 0x000000}});
        core::LoadTextTable(core::BuildTextTable(FormTexts, "fixture"), "fixture");
        LoadLook(0);
        core::OpenProgramSettings();
        core::OpenProfileSettings("Tester");
        // The game's client is expected to carry this name once the form has been shown.
        core::ProfileSettings().WriteString(MultiPlayerNameKey, "Ann");

        Multi().SetTestDriven(true);
        Multi().SetHostSlot(&slotA);
        Multi().SetPort(&gamePort);
        gamePort.onSend = [this](const fixtures::SentDatagram& sent) { FromClient(OwnAt, sent); };
        other.SetPort(&otherPort);
        // The game's client and this one share slot A, and a datagram to A reaches only the slot's
        // current server, so tests that need two games at once host them from this client and the
        // third, which has slot B.
        other.SetHostSlot(&slotA);
        other.SetPlayerName(u"Bob");
        otherPort.onSend = [this](const fixtures::SentDatagram& sent) { FromClient(OtherAt, sent); };
        third.SetPort(&thirdPort);
        third.SetHostSlot(&slotB);
        third.SetPlayerName(u"Cid");
        thirdPort.onSend = [this](const fixtures::SentDatagram& sent) { FromClient(ThirdAt, sent); };
        slotA.port.onSend = [this](const fixtures::SentDatagram& sent) { FromHost(HostA, sent); };
        slotB.port.onSend = [this](const fixtures::SentDatagram& sent) { FromHost(HostB, sent); };

        // The default answer closes a dialog a test did not expect. Tests that want the button
        // pressed replace it with Return just before the command.
        Answer([](const ShownDialog&) { return ingame::dialog_test::Key("Escape"); });
        back = shell::TDXControl::Create<ReturnForm>(shell::WidgetState.desktop, 0, 0, 100, 100, "Return");
        form = MakeCreateJoinForm(shell::WidgetState.desktop);
        form->SetReturnForm(back);
        lobby = LobbyForm();
        // A fatal failure here makes the test framework skip the test body, so the tests use lobby
        // without checking it again; TearDown still runs.
        ASSERT_NE(lobby, nullptr);
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        // The clients leave while ports, hooks and slots are still in place, so the hosts receive
        // the farewells through the queue. Detaching the ports first would cut that path.
        for (TMulti* client : {&Multi(), &other, &third}) client->Leave();
        Pump();
        // Stopped, the client forgets its connection and servers; started again without a socket thread, since a
        // stopped client would refuse to host or join in the tests that follow (the form's stop is seen in a child
        // process).
        Multi().StopClient();
        Multi().StartClient();
        Multi().SetTestDriven(false);
        // Multi() outlives the fixture, while gamePort and slotA are members of it. Both pointers
        // must be taken back here, or the next user of the client would reach destroyed objects.
        Multi().SetPort(nullptr);
        Multi().SetHostSlot(&ProcessHost());
        // The hooks capture the fixture and push into queue_, which is declared after the clients
        // and so destroyed before them. Cleared, they keep a send from a client's destructor away
        // from it.
        gamePort.onSend = otherPort.onSend = thirdPort.onSend = slotA.port.onSend = slotB.port.onSend = nullptr;
        // From here on process-wide state is put back, since tests in the same process would
        // otherwise inherit it; the join switch, for one, makes a join ignore the list.
        CreateJoinClientStarted = false;
        shell::StartupSwitches.joinAtStart = false;
        ingame::MultiFrameHookOn = false;
        world::MultiplayerGame = false;
        WaitWindowEnabled = false;
        CurrentMapDescription = MapDescription();
        world::MultiDescTexts.Clear();
        DialogTest::TearDown();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        world::ResetProfileName();
    }

    // A client's datagram to its host, or to both hosts when broadcast.
    void FromClient(const NetAddress& from, const fixtures::SentDatagram& sent) {
        // A query makes two entries, one for each slot, whatever its address. Anything else needs
        // a matching host address, so a join sent to SilentAt matches neither slot and is dropped,
        // which is how the tests get a join without an answer.
        for (auto [slot, at] : {std::pair{&slotA, HostA}, std::pair{&slotB, HostB}}) {
            if (SameAddress(sent.to, at) || TypeOf(sent.message) == MultiMessageType::ServerQuery)
                queue_.push_back({slot, at, from, sent});
        }
        if (!stepping_) Pump();
    }
    void FromHost(const NetAddress& host, const fixtures::SentDatagram& sent) {
        // The null slot marks the direction from host to client; Pump tells the two directions
        // apart by it alone.
        queue_.push_back({nullptr, host, sent.to, sent});
        if (!stepping_) Pump();
    }
    void Pump() {
        // A handler that sends while being pumped gets back here. The inner call returns at once
        // and the loop already running picks up the new entry, so datagrams stay in sending order
        // and handlers never nest.
        if (pumping_) return;
        pumping_ = true;
        while (!queue_.empty()) {
            // Copied before the pop: the entry must outlive its place in the queue, and the
            // handler may push more entries while using it.
            const InFlight next = queue_.front();
            queue_.pop_front();
            if (next.slot) {
                // The server is looked up at delivery, not when the datagram was queued. A slot
                // with no game running swallows the datagram.
                if (TServer* server = next.slot->Current())
                    server->DatagramReceived(next.client, next.sent.bytes.size(), next.sent.bytes);
                continue;
            }
            // Clients get the decoded message through Dispatch, while a server above gets the raw
            // bytes. An address that belongs to none of the three is dropped.
            for (auto [client, at] :
                 {std::pair{&Multi(), OwnAt}, std::pair{&other, OtherAt}, std::pair{&third, ThirdAt}})
                if (SameAddress(next.client, at)) client->Dispatch(next.host, next.sent.message);
        }
        pumping_ = false;
    }

    // 100 ms: the clients' and hosts' timers, then the forms' frame.
    void Step() {
        clock_.Advance(100);
        // Holds delivery back until every timer has run, so no client or host acts on an answer
        // from this step before its own timer. The desktop ticks last, so the forms' frame sees
        // what the step delivered.
        stepping_ = true;
        for (TMulti* client : {&Multi(), &other, &third}) client->ClientTimer();
        for (TestSlot* slot : {&slotA, &slotB})
            if (TServer* server = slot->Current()) server->TimerTick();
        stepping_ = false;
        Pump();
        // The two test clients have no lobby form to show the table, so the step reports the
        // version they hold as shown on their behalf.
        for (TMulti* client : {&other, &third}) client->SetShownTableVersion(client->HeldTableVersion());
        shell::WidgetState.desktop->TickTree();
    }
    // Gives up after 100 steps, 10 seconds on the fake clock. The condition is tested before each
    // step, so one that already holds costs no time, and it is evaluated once more for the result,
    // so it must have no side effects.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i) Step();
        return done();
    }

    // Counts since the port was last cleared, so a test that clears gamePort starts again from
    // zero.
    int32_t QueriesSent() const {
        int32_t count = 0;
        for (const fixtures::SentDatagram& sent : gamePort.Sent())
            count += TypeOf(sent.message) == MultiMessageType::ServerQuery ? 1 : 0;
        return count;
    }
    // A game at `at` that answers the client's queries with this.
    void Announce(const NetAddress& at, const std::u16string& name, uint8_t players, int32_t id) {
        // Goes straight to the client, past the queue, as if `at` had just answered. The limit is
        // fixed at 12, so 3 players give a line ending in 3/12. One announcement does not keep a
        // game listed; a test that needs it longer must repeat the call.
        Multi().Dispatch(at, ServerInfo{players, 12, name, id});
    }
    // Selects the line whose text contains `part`, as a click would.
    static bool Choose(shell::TDXImageListBox& list, std::u16string_view part) {
        // The first match wins. Without a match the selection stays as it was and the result is
        // false.
        for (size_t i = 0; i < list.items.size(); ++i) {
            if (list.items[i].find(part) == std::u16string::npos) continue;
            list.selection = static_cast<int32_t>(i);
            list.UpdateSelection();
            return true;
        }
        return false;
    }
    // The cast gives null if the tab holds another kind of panel, and the tests dereference the
    // result unchecked, so the tab constants must match the panels.
    TMServers* ServersPanel() const { return dynamic_cast<TMServers*>(lobby->panels[ServersTab]); }
    TMKick* KickPanel() const { return dynamic_cast<TMKick*>(lobby->panels[KickTab]); }

    // Members are destroyed in reverse order, so the two test clients, declared last of this
    // group, go before the ports and slots they point to. Keep this order.
    TestSlot slotA{HostA};
    TestSlot slotB{HostB};
    fixtures::RecordingPort gamePort;
    fixtures::RecordingPort otherPort;
    fixtures::RecordingPort thirdPort;
    TMulti other;
    TMulti third;
    // Plain pointers: the fixture deletes none of these forms.
    TCreateJoinRetunForm* form = nullptr;
    TOPMultiForm* lobby = nullptr;
    ReturnForm* back = nullptr;

private:
    struct InFlight {
        TestSlot* slot;  // to this host; none: from `host` to `client`
        NetAddress host;
        NetAddress client;
        fixtures::SentDatagram sent;
    };
    std::deque<InFlight> queue_;
    bool pumping_ = false;
    bool stepping_ = false;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::TempTree config_;
};

TEST_P(CreateJoinTest, ALaterShowingStartsNoClientAndWaits600MsAndEscapeStopsTheClient) {
    form->Show();
    EXPECT_TRUE(Multi().Running());
    EXPECT_TRUE(CreateJoinClientStarted);
    EXPECT_EQ(QueriesSent(), 1) << "the first showing asks at once";
    EXPECT_EQ(Multi().PlayerName(), u"Ann");
    Step();
    EXPECT_EQ(QueriesSent(), 1);
    // Together with the step before, 1100 ms have passed since the showing: enough for one repeat,
    // too little for two.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(QueriesSent(), 2) << "once a second";

    // Away and back while the client runs.
    form->Hide();
    form->Show();
    EXPECT_EQ(QueriesSent(), 2);
    for (const MultiPlayer& player : Multi().Game().players) EXPECT_EQ(player.team, -1) << "no side line matches";
    // Six steps end exactly at 600 ms, which is not yet enough; the seventh, at 700 ms, brings the
    // query. The previous one was sent less than a second before, so the one-second repeat cannot
    // account for it.
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(QueriesSent(), 2) << "not before 600 ms";
    Step();
    EXPECT_EQ(QueriesSent(), 3);

    // Join without a choice and without the join switch: nothing.
    gamePort.Clear();
    form->Command(JoinGameCommand);
    EXPECT_TRUE(form->visible);
    EXPECT_FALSE(lobby->visible);
    EXPECT_TRUE(gamePort.All<Join>().empty());

    // Runs in a child process, so stopping the client there leaves this process's client running.
    // The child leaves through _Exit, without destructors, and gives 0 only if the form closed to
    // its return form and the client has stopped.
    EXPECT_EXIT(
        {
            shell::TDXEvent escape;
            escape.kind = shell::EventKeyDown;
            escape.key = platform::VkEscape;
            form->HandleEvent(escape);
            const bool returned = !form->visible && back->visible;
            std::_Exit(returned && !Multi().Running() && Multi().Stopped() && !CreateJoinClientStarted ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_P(CreateJoinTest, ServerLinesNameTheProtocolGameAndPlayersKeepTheChoiceAndGoWhenTheirGameDoes) {
    form->Show();
    Announce(SilentAt, u"Ann's game", 1, 77);
    Announce(HostB, u"Other game", 3, 78);
    ASSERT_TRUE(StepUntil([&] { return form->list.servers->items.size() == 2; }));
    ASSERT_EQ(form->list.servers->items,
              (std::vector<std::u16string>{u"TCP/IP      Ann's game  1/12", u"TCP/IP      Other game  3/12"}));

    // The second chosen: its players are asked for and listed up to the first empty part.
    gamePort.Clear();
    ASSERT_TRUE(Choose(*form->list.servers, u"Other game"));
    // No game runs in slot B, so the request ends in the queue and the test plays the answer
    // itself on the next line.
    EXPECT_EQ(gamePort.All<EmptyMessage>(&HostB).size(), 1u);
    // Split at the returns this is Cid, Dan, an empty part and Eve. Listing stops at the empty
    // part, so Eve must not appear.
    Multi().Dispatch(HostB, Names{u"Cid\rDan\r\rEve\r"});
    // The first game goes quiet: its line goes after 2 s, while the second keeps answering.
    for (int i = 0; i < 25; ++i) {
        // Repeated every 100 ms for 2.5 seconds, longer than the 2 seconds after which a silent
        // game is dropped.
        Announce(HostB, u"Other game", 3, 78);
        Step();
    }
    EXPECT_EQ(form->list.servers->items, (std::vector<std::u16string>{u"TCP/IP      Other game  3/12"}));
    // The line moved from index 1 to 0 when the one above went, so the selection has to follow the
    // game and not the index.
    EXPECT_EQ(form->list.servers->selection, 0) << "the chosen game is still chosen";
    EXPECT_EQ(form->list.players->items, (std::vector<std::u16string>{u"Cid", u"Dan"}));
    // Its expiry too leaves nothing chosen.
    for (int i = 0; i < 25; ++i) Step();
    EXPECT_TRUE(form->list.servers->items.empty());
    EXPECT_EQ(form->list.Selected(), nullptr);
}

TEST_P(CreateJoinTest, AHostsOwnLobbyListsEveryGameButItsOwn) {
    form->Show();
    form->Command(CreateGameCommand);
    ASSERT_TRUE(Multi().IsHostConnected());
    EXPECT_FALSE(form->visible);
    ASSERT_TRUE(lobby->visible);
    EXPECT_EQ(lobby->returnForm.Get(), form);
    // Its own host answers the queries too.
    ASSERT_TRUE(StepUntil([&] { return !Multi().Servers().empty() && Multi().Game().seed != NoGameSeed; }));
    // The client now knows its own host. Another 600 ms give the panel time to refresh, since an
    // empty list right away could just mean it had not been filled yet.
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_TRUE(ServersPanel()->list.servers->items.empty());
    Announce(SilentAt, u"Ann's game", 1, 77);
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(ServersPanel()->list.servers->items, (std::vector<std::u16string>{u"TCP/IP      Ann's game  1/12"}));
}

TEST_P(CreateJoinTest, TheHostsKickListHoldsTheOthersAndItsKickRemovesTheChosenWhoseLobbyReturns) {
    // The game's client hosts alone: nobody to remove.
    form->Show();
    form->Command(CreateGameCommand);
    ASSERT_TRUE(Multi().IsHostConnected());
    Step();
    EXPECT_TRUE(KickPanel()->players->items.empty());
    EXPECT_FALSE(KickPanel()->kickButton->visible);
    lobby->Command(LobbyLeaveCommand);
    Step();
    ASSERT_TRUE(form->visible);

    // Bob hosts; the game's client and Cid join him.
    other.Host();
    ASSERT_TRUE(other.IsHostConnected());
    third.SetHostSlot(&slotA);
    third.Join(HostA);
    ASSERT_TRUE(StepUntil([&] { return form->list.servers->items.size() == 1; }));
    // Bob as host and Cid make two players, so finding this text also proves that Cid's join has
    // been counted.
    ASSERT_TRUE(Choose(*form->list.servers, u"2/12"));
    form->Command(JoinGameCommand);
    // No step is needed: outside Step the join and the host's answer both pass through the queue
    // before Command returns.
    ASSERT_TRUE(Multi().Connected());
    EXPECT_FALSE(form->visible);
    ASSERT_TRUE(lobby->visible);
    ASSERT_TRUE(StepUntil([&] { return other.Game().playerCount == 3 && Multi().Game().playerCount == 3; }));
    EXPECT_FALSE(KickPanel()->kickButton->visible) << "only on the host";

    // The host's kick panel, as the lobby would fill it: the others with their ids.
    const MultiGame game = other.Game();
    // The index comes from the client's own copy of the player table and is used on the host's
    // copy, which relies on both holding the players in the same order. The wait above for three
    // players on both sides comes first for that reason.
    const int16_t ownId = game.players[static_cast<size_t>(Multi().Game().localIndex)].playerId;
    // Bob has no lobby form, so the panel of the game's client is filled by hand with the host's
    // view. Player 0 is the host and is left out, which leaves players 1 and 2.
    KickPanel()->Fill(game);
    ASSERT_EQ(KickPanel()->players->items.size(), 2u);
    EXPECT_EQ(KickPanel()->playerIds, (std::vector<int16_t>{game.players[1].playerId, game.players[2].playerId}));
    other.SetLobbyValue(KickField, ownId);
    ASSERT_TRUE(StepUntil([&] { return !lobby->visible; }));
    EXPECT_TRUE(form->visible) << "the kicked player's lobby returns to its create/join form";
    EXPECT_FALSE(Multi().Connected());
    EXPECT_TRUE(StepUntil([&] { return other.Game().playerCount == 2; }));
}

TEST_P(CreateJoinTest, TheHostsKickCommandSendsTheChosenPlayersId) {
    form->Show();
    form->Command(CreateGameCommand);
    ASSERT_TRUE(Multi().IsHostConnected());
    other.Join(HostA);
    ASSERT_TRUE(StepUntil([&] { return Multi().Game().playerCount == 2 && !KickPanel()->players->items.empty(); }));
    EXPECT_TRUE(KickPanel()->kickButton->visible);
    EXPECT_EQ(KickPanel()->players->items, (std::vector<std::u16string>{u"Bob"}));
    // Reads the settings waiting in the client's queue and keeps the values of the kick field, so
    // the command can be checked before a step runs the timers.
    auto kicks = [] {
        std::vector<int32_t> ids;
        for (const Setting& setting : Multi().QueuedSettings())
            if (setting.field == KickField) ids.push_back(setting.value);
        return ids;
    };
    lobby->Command(KickCommand);
    EXPECT_TRUE(kicks().empty()) << "nobody chosen";
    KickPanel()->players->selection = 0;
    lobby->Command(KickCommand);
    // The setting carries the player's id, not the row: row 0 of the panel is player 1 of the
    // game, because the host has no row.
    EXPECT_EQ(kicks(), (std::vector<int32_t>{Multi().Game().players[1].playerId}));
    ASSERT_TRUE(StepUntil([&] { return !other.Connected(); }));
    EXPECT_TRUE(StepUntil([&] { return KickPanel()->players->items.empty() && !KickPanel()->kickButton->visible; }));
}

TEST_P(CreateJoinTest, TheServersPanelsJoinLeavesTheGameForTheChosenOne) {
    other.Host();
    third.Host();
    ASSERT_TRUE(other.IsHostConnected() && third.IsHostConnected());
    form->Show();
    ASSERT_TRUE(StepUntil([&] { return form->list.servers->items.size() == 2; }));
    form->list.servers->selection = 0;
    form->list.servers->UpdateSelection();
    // A copy, since the selected entry belongs to a list that changes once the join is made. The
    // order of the two games is not assumed; which host is first is worked out from this address.
    const NetAddress first = form->list.Selected()->address;
    form->Command(JoinGameCommand);
    ASSERT_TRUE(Multi().Connected());
    ASSERT_TRUE(lobby->visible);
    EXPECT_TRUE(SameAddress(Multi().HostAddress(), first));
    TMulti& firstHost = SameAddress(first, HostA) ? other : third;
    TMulti& secondHost = SameAddress(first, HostA) ? third : other;
    ASSERT_TRUE(StepUntil([&] { return firstHost.Game().playerCount == 2; }));

    // The game it is in is not listed: the other is the only line.
    ASSERT_TRUE(StepUntil([&] { return ServersPanel()->list.servers->items.size() == 1; }));
    ServersPanel()->list.servers->selection = 0;
    ServersPanel()->list.servers->UpdateSelection();
    lobby->Command(ServerJoinCommand);
    ASSERT_TRUE(Multi().Connected());
    EXPECT_TRUE(lobby->visible);
    EXPECT_FALSE(form->visible);
    EXPECT_FALSE(SameAddress(Multi().HostAddress(), first));
    // Counts of 1 and 2 show both halves of the move: the first host has lost the player and the
    // second has gained him.
    EXPECT_TRUE(StepUntil([&] { return firstHost.Game().playerCount == 1 && secondHost.Game().playerCount == 2; }));
}

TEST_P(CreateJoinTest, AJoinThatFailsShowsItsResultAndStaysInTheForm) {
    form->Show();
    Announce(SilentAt, u"Ann's game", 1, 77);
    Step();
    ASSERT_TRUE(StepUntil([&] { return form->list.servers->items.size() == 1; }));
    ASSERT_TRUE(Choose(*form->list.servers, u"Ann's game"));
    // Press the query's button.
    Answer([](const ShownDialog&) { return ingame::dialog_test::Key("Return"); });
    form->Command(JoinGameCommand);
    EXPECT_FALSE(Multi().Connected());
    ASSERT_TRUE(shown.text.has_value());
    EXPECT_EQ(shown.text->caption, u"no answer");
    EXPECT_TRUE(form->visible);
    EXPECT_FALSE(lobby->visible);

    // From the lobby's servers panel the failed join lands in the create/join form as well.
    form->Command(CreateGameCommand);
    ASSERT_TRUE(lobby->visible);
    // Announced again, because the earlier entry lasts only 2 seconds without an answer.
    Announce(SilentAt, u"Ann's game", 1, 77);
    ASSERT_TRUE(StepUntil([&] { return ServersPanel()->list.servers->items.size() == 1; }));
    ServersPanel()->list.servers->selection = 0;
    Answer([](const ShownDialog&) { return ingame::dialog_test::Key("Return"); });
    lobby->Command(ServerJoinCommand);
    ASSERT_TRUE(shown.text.has_value());
    EXPECT_EQ(shown.text->caption, u"no answer");
    // The game being hosted was left for the attempt, so after the failure there is no lobby to go
    // back to.
    EXPECT_FALSE(Multi().Connected());
    EXPECT_FALSE(lobby->visible);
    EXPECT_TRUE(form->visible);
}

TEST_P(CreateJoinTest, TheJoinSwitchJoinsItsAddressWithoutAChoice) {
    other.Host();
    ASSERT_TRUE(other.IsHostConnected());
    form->Show();
    ASSERT_EQ(form->list.Selected(), nullptr);
    shell::StartupSwitches.joinAtStart = true;
    // The same address as HostA, set directly in the startup switches; nothing is selected in the
    // list, so the join can only have taken it from here.
    shell::StartupSwitches.joinAddress.bytes = {10, 7, 0, 1};
    shell::StartupSwitches.joinAddress.port = 27963;
    form->Command(JoinGameCommand);
    ASSERT_TRUE(Multi().Connected());
    EXPECT_TRUE(SameAddress(Multi().HostAddress(), HostA));
    EXPECT_TRUE(lobby->visible);
    EXPECT_FALSE(form->visible);
}

// A player who never stored a multiplayer name joins under the profile's name: the join itself carries it, so the
// others' record of the join names the player as the lobby then shows it.
TEST_P(CreateJoinTest, AJoinWithoutAStoredNameIsAnnouncedWithTheProfilesName) {
    world::SetProfileName("Dana");
    other.Host();
    ASSERT_TRUE(other.IsHostConnected());
    form->Show();
    EXPECT_EQ(Multi().PlayerName(), u"Dana");
    shell::StartupSwitches.joinAtStart = true;
    shell::StartupSwitches.joinAddress.bytes = {10, 7, 0, 1};
    shell::StartupSwitches.joinAddress.port = 27963;
    form->Command(JoinGameCommand);
    ASSERT_TRUE(Multi().Connected());
    EXPECT_EQ(platform::Utf8ToUtf16(lobby->nameEdit->text), u"Dana");
    auto joined = [&] {
        std::vector<std::u16string> names;
        for (const MessageRecord& record : other.Messages())
            if (record.kind == static_cast<int32_t>(MessageKind::Joined)) names.push_back(record.text);
        return names;
    };
    ASSERT_TRUE(StepUntil([&] { return joined().size() == 2; }));
    // Bob's own join as host is recorded too, which is why two records are awaited and his comes
    // first.
    EXPECT_EQ(joined(), (std::vector<std::u16string>{u"Bob", u"Dana"}));
    EXPECT_EQ(other.Game().players[1].name, u"Dana");
}

TEST_P(CreateJoinTest, TheDefaultLookHoldsTheFormsAndPanelsElementsAndTheyFitTheirPlaces) {
    // The elements a template must at least have. Further ones in the pack are accepted; only a
    // missing one fails.
    struct Case {
        const char* templateName;
        std::vector<std::string> elements;
    };
    const std::vector<std::string> list = {"window", "strings", "scroll"};
    const Case cases[] = {
        {"Start MultiServer", {"window", "return", "join", "create", "servers", "players"}},
        {"Server_players listbox", list},
        {"Servers", {"hint1", "hint2", "serverslst", "playerslst", "join"}},
        {"Servers listbox", list},
        {"Kick", {"hint1", "playerslst", "kick"}},
        {"Players listbox", list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        const shell::TUITemplate* found = shell::FindTemplate(c.templateName);
        ASSERT_NE(found, nullptr);
        std::vector<std::string> names;
        for (const shell::OElement& e : found->elements) names.push_back(e.elementName);
        for (const std::string& name : c.elements)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    form->Show();
    lobby->Show();
    std::vector<const shell::TDXControl*> holders = {form, ServersPanel(), KickPanel()};
    for (const shell::TDXControl* holder : holders) layout_checks::ExpectChildrenInside(*holder, false);
}

// Each TEST_P above runs once, with the parameter true. A second value here would run them all
// again.
INSTANTIATE_TEST_SUITE_P(Screen565, CreateJoinTest, ::testing::Values(true));

// The limit is exclusive: with a period of 1000, a difference of 1000 is not due and 1001 is. A
// last time of 0 means cleared and is due although only 5 ms have passed.
TEST(PeriodDueTest, ACleardTimeIsDueAtOnceAndATimeAheadIsNot) {
    struct Case {
        const char* name;
        uint32_t last;
        uint32_t now;
        bool due;
    };
    // Across the wrap, 0x400 minus 0xFFFFFF00 is 0x500 in 32 bits, 1280 ms, so it is due. With
    // last at 2100 and now at 2000 the same subtraction gives 4294967196, which has to count as
    // 100 ms ahead and not as a long wait.
    const Case cases[] = {
        {"cleared", 0, 5, true},
        {"just under", 1000, 2000, false},
        {"past", 1000, 2001, true},
        {"ahead", 2100, 2000, false},
        {"across the wrap", 0xFFFFFF00u, 0x400u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PeriodDue(c.last, c.now, 1000), c.due);
    }
}

}  // namespace
}  // namespace create_join_form_test
}  // namespace net
