// The lobby on the headless display in the default Alien look of the build's game pack, with its maps: the game's
// client hosts the game (its host driven on the test's thread through a slot of the test) and a second client of the
// test joins it; datagrams go through one queue between them, on the fake clock. The fixture font is six pixels a
// character, so "[Ann] " is 36 pixels wide. Also the wrapping of chat lines, and the wait window.
#include "net/lobby_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "engine/font.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/tests/dialog_fixture.h"
#include "net/lobby_map_options.h"
#include "net/lobby_players.h"
#include "net/map_description.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "net/tests/layout_checks.h"
#include "net/wait_window.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "shell/command_line.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/character_names.h"
#include "world/game_state.h"

namespace net {
namespace lobby_form_test {
namespace {

namespace fs = std::filesystem;
using ingame::dialog_test::ShownDialog;

const NetAddress HostAt = IpAddress({10, 7, 0, 1}, 27963);
const NetAddress OwnAt = IpAddress({10, 7, 0, 1}, 41000);
const NetAddress OtherAt = IpAddress({10, 7, 0, 2}, 41000);

constexpr const char* LobbyTexts =
    "483\tYes\n484\tNo\n485\tOK\n803\tLeave\n804\tStart\n805\tTeams\n806\tOptions\n807\tMap\n810\tUS\n"
    "811\tAR\n812\tRU\n815\tKick\n816\tGames\n817\tLock\n"
    "818\tReady\n821\tThe host chooses the map and its game type.\n"
    "822\tEvery player sees the map's picture, description and rules.\n"
    "823\tDrop\n824\tJoin team\n825\tLeave team\n"
    "827\tLock tip\n828\tLocked\n829\tLock side tip\n830\tTeam\n831\tRandom positions\n"
    "832\tPositions tip\n834\tShared tip\n835\tRandom colours\n836\tColours tip\n837\tShared sides\n"
    "841\tJoin\n842\tSide tip\n844\tLeave\n845\tTeam tip\n848\tLocation tip\n849\tColour tip\n"
    "850\tPosition tip\n851\tNation tip\n852\tTab 1\n853\tTab 2\n854\tTab 3\n855\tTab 5\n856\tTab 4\n"
    "861\tChat tip\n862\tList tip\n863\tReady tip\n866\t%s is not %s's\n869\tSame colour\n871\tNot ready\n"
    "872\tIn order\n873\tHost lost\n874\tNo answer\n875\tWaiting\n876\tTeams\n877\tLoading\n"
    "882\tToo many sides\n883\tno answer\n885\t%s joined\n886\t%s left\n888\t%s removed\n"
    "889\t%s timed out\n";

// Every character of the fixture font six pixels wide.
std::vector<fixtures::FontGlyph> WideGlyphs() {
    std::vector<fixtures::FontGlyph> glyphs = {fixtures::OwnGlyph(u'A', std::vector<std::string>(6, "######"))};
    for (char16_t c = 32; c < 127; ++c)
        if (c != u'A') glyphs.push_back(fixtures::SharedGlyph(c, 6, 6, u'A'));
    return glyphs;
}

// The host of the game's client: no socket; it sends into the test's queue.
class TestSlot : public HostSlot {
public:
    NetAddress JoinAddress() override { return HostAt; }
    fixtures::RecordingPort port;

protected:
    bool Launch(TServer& server, bool, bool) override {
        server.SetPort(&port);
        server.Started();
        return true;
    }
};

// The front end's forms of a multiplayer start, recorded.
class RecordingScreens final : public MultiplayerScreens {
public:
    void MakeTestForm() override { calls.push_back("MakeTestForm"); }
    void ShowTestForm() override { calls.push_back("ShowTestForm"); }
    void HideDesktopImage() override { calls.push_back("HideDesktopImage"); }
    void SetDebriefingMapName(std::u16string_view name) override { debriefingName = name; }
    std::vector<std::string> calls;
    std::u16string debriefingName;
};

// A form for the lobby to go back to.
class ReturnForm : public shell::TDXForm {
protected:
    ~ReturnForm() override = default;
};

class LobbyTest : public ingame::dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        environment_.Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        // The game pack of the build, its looks and maps; the fixture's colours and font before it.
        for (const char* pack : {"Data1.TVP", "Data3.TVP"})
            fs::create_symlink(fs::path(TREV_BIN_DIR) / pack, tree_.Root() / pack);
        core::SetUpData({});
        pack_.files["fonts\\w"] = fixtures::FontFile("w", 6, WideGlyphs());
        engine::SetFontList({"w"});
        for (const char* side : {"Amer", "Alien"}) {
            pack_.files.erase("Interface\\UIDlg" + std::string(side) + ".txt");
            pack_.files.erase("Interface\\UIComp" + std::string(side) + ".txt");
            pack_.files.erase("Interface\\" + std::string(side) + "\\edit\\sizes.txt");
        }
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
        core::LoadTextTable(core::BuildTextTable(LobbyTexts, "fixture"), "fixture");
        LoadLook(0);
        core::OpenProgramSettings();
        core::OpenProfileSettings("Tester");
        core::ProfileSettings().WriteString(MultiPlayerNameKey, "Ann");

        Multi().SetHostSlot(&slot);
        // A lobby of its own: no set-up of an earlier test has put its sides into the game block.
        Multi().SetSides(MultiDef{});
        Multi().SetPort(&gamePort);
        gamePort.onSend = [this](const fixtures::SentDatagram& sent) { Post(true, OwnAt, sent); };
        slot.port.onSend = [this](const fixtures::SentDatagram& sent) { Post(false, sent.to, sent); };
        other.SetPort(&otherPort);
        other.SetPlayerName(u"Bob");
        otherPort.onSend = [this](const fixtures::SentDatagram& sent) { Post(true, OtherAt, sent); };

        // A query nobody expects is closed at once (and seen in `shown`).
        Answer([](const ShownDialog&) { return ingame::dialog_test::Key("Escape"); });
        back = shell::TDXControl::Create<ReturnForm>(shell::WidgetState.desktop, 0, 0, 100, 100, "Return");
        lobby = MakeLobbyForm(shell::WidgetState.desktop);
        lobby->returnForm = shell::ControlHandle<shell::TDXForm>(back);
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        Multi().Leave();
        Pump();
        Multi().Dispatch(HostAt, Status{});
        Multi().SetPort(nullptr);
        Multi().SetHostSlot(&ProcessHost());
        gamePort.onSend = otherPort.onSend = slot.port.onSend = nullptr;
        ingame::MultiFrameHookOn = false;
        ingame::MultiKeyHookOn = false;
        ingame::SetEndOfGameHook({});
        world::MultiplayerGame = false;
        WaitWindowEnabled = false;
        CurrentMapDescription = MapDescription();
        world::MultiDescTexts.Clear();
        DialogTest::TearDown();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
    }

    struct InFlight {
        bool toHost;
        NetAddress peer;  // the sender to the host, the receiver from it
        fixtures::SentDatagram sent;
    };
    void Post(bool toHost, const NetAddress& peer, const fixtures::SentDatagram& sent) {
        queue_.push_back({toHost, peer, sent});
        if (!stepping_) Pump();
    }
    void Pump() {
        if (pumping_) return;
        pumping_ = true;
        while (!queue_.empty()) {
            const InFlight next = queue_.front();
            queue_.pop_front();
            if (next.toHost) {
                if (TServer* server = slot.Current())
                    server->DatagramReceived(next.peer, next.sent.bytes.size(), next.sent.bytes);
            } else if (SameAddress(next.peer, OwnAt)) {
                Multi().Dispatch(HostAt, next.sent.message);
            } else if (SameAddress(next.peer, OtherAt)) {
                other.Dispatch(HostAt, next.sent.message);
            }
        }
        pumping_ = false;
    }
    TServer& Host() { return *slot.Current(); }

    // One step of 100 ms: the clients' and the host's timers, then (with `frames`) the frame's ticks of the forms.
    // The second machine's lobby shows every player table it holds.
    void Step(bool frames = true) {
        clock_.Advance(100);
        stepping_ = true;
        Multi().ClientTimer();
        other.ClientTimer();
        if (TServer* server = slot.Current()) server->TimerTick();
        stepping_ = false;
        Pump();
        other.SetShownTableVersion(other.HeldTableVersion());
        if (frames) shell::WidgetState.desktop->TickTree();
    }
    // Steps until the condition holds; false after 100.
    bool StepUntil(const std::function<bool()>& done, bool frames = true) {
        for (int i = 0; i < 100 && !done(); ++i) Step(frames);
        return done();
    }

    // The game's client hosts and the lobby shows; the second client joins and both see a player table of two.
    void HostWithTwo() {
        lobby->CreateGame();
        ASSERT_TRUE(Multi().IsHostConnected());
        lobby->Show();
        ASSERT_TRUE(lobby->visible);
        other.Join(HostAt);
        ASSERT_TRUE(other.Connected());
        ASSERT_TRUE(StepUntil([&] { return Multi().Game().playerCount == 2 && other.Game().playerCount == 2; }));
    }

    std::vector<std::u16string> ChatLines() const { return lobby->chatList->items; }
    std::vector<std::u16string> ChatTextsOf(const TMulti& client) const {
        std::vector<std::u16string> texts;
        for (const MessageRecord& r : client.Messages())
            if (r.kind == static_cast<int32_t>(MessageKind::Chat)) texts.push_back(r.text);
        return texts;
    }
    // The settings the game's client has queued and not yet had acknowledged, as (field, value, second, target).
    std::vector<std::vector<int32_t>> QueuedOf(const TMulti& client, uint8_t field) const {
        std::vector<std::vector<int32_t>> found;
        for (const Setting& s : client.QueuedSettings())
            if (s.field == field) found.push_back({s.field, s.value, s.secondValue, s.targetId});
        return found;
    }

    // The set-up reads `map` in place of the map text's description.
    void UseMap(const MapDescription& map) {
        lobby->setup = LobbySetup([map](std::u16string_view) {
            CurrentMapDescription = map;
            return MapDescriptionReading{};
        });
    }
    // The entry of the combo's list with the text, chosen as a click in the drop-down list chooses it.
    static void Choose(shell::TDXImageComboBox* combo, std::u16string_view text) {
        const auto& items = combo->listBox->items;
        const auto found = std::find(items.begin(), items.end(), text);
        std::string offered;
        for (const std::u16string& item : items) offered += " \"" + platform::Utf16ToUtf8(item) + "\"";
        ASSERT_NE(found, items.end()) << platform::Utf16ToUtf8(text) << " is not one of" << offered;
        combo->listBox->selection = static_cast<int32_t>(found - items.begin());
        combo->ListChosen();
    }
    // The side line of the players panel that shows the names.
    TStrana* LineOf(std::u16string_view names) const {
        const PlayersView& view = lobby->playersPanel->shown;
        for (size_t i = 0; i < view.lines.size(); ++i)
            if (view.lines[i].names == names) return lobby->playersPanel->lines[i];
        return nullptr;
    }
    const SideLineView* ViewOf(const PlayersView& view, std::u16string_view names) const {
        for (const SideLineView& line : view.lines)
            if (line.names == names) return &line;
        return nullptr;
    }
    std::u16string LastMapText(const TMulti& client) const {
        std::u16string text = u"none";
        for (const Setting& s : client.QueuedSettings())
            if (s.field == MapField) text = s.text;
        return text;
    }

    TestSlot slot;
    RecordingScreens screens;
    platform::ScopedDevice<MultiplayerScreens> useScreens{&CurrentMultiplayerScreens, &SetMultiplayerScreens, &screens};
    fixtures::RecordingPort gamePort;
    fixtures::RecordingPort otherPort;
    TMulti other;
    TOPMultiForm* lobby = nullptr;
    ReturnForm* back = nullptr;

private:
    std::deque<InFlight> queue_;
    bool pumping_ = false;
    bool stepping_ = false;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::TempTree config_;
};

TEST_P(LobbyTest, CreatingAGameTakesTheFirstMapAndItsFirstVariantUnlessAMapIsSet) {
    lobby->CreateGame();
    ASSERT_TRUE(Multi().IsHostConnected());
    // Case-blind order of the default maps: Crossing before Narrows; its first description is "MultiDesc.wri".
    EXPECT_EQ(lobby->mapFolders.front(), u"Crossing");
    ASSERT_TRUE(StepUntil([&] { return Host().MapName() == u"Crossing\\"; }));
    EXPECT_EQ(Host().MapParamValues()[SharedSidesOption], 1);
    EXPECT_TRUE(lobby->sharedSidesBox->checked);
    EXPECT_EQ(CurrentMapDescription.options[SharedSidesOption].value, 1);

    // The host chooses the other map, leaves, and hosts again: the map it had stays.
    lobby->Show();
    Multi().SetLobbyValue(MapField, 0, u"Narrows\\");
    ASSERT_TRUE(StepUntil([&] { return Multi().Game().mapName == u"Narrows\\"; }));
    lobby->Command(LobbyLeaveCommand);
    EXPECT_FALSE(lobby->visible);
    EXPECT_TRUE(back->visible);
    ASSERT_EQ(slot.Current(), nullptr) << "the host ended with the leave";
    Step();
    ASSERT_FALSE(Multi().Connected()) << "unanswered, the leave disconnects at the next step";
    lobby->CreateGame();
    ASSERT_TRUE(Multi().IsHostConnected());
    ASSERT_TRUE(StepUntil([&] { return Host().MapName() == u"Narrows\\"; }));
}

// The game's client stopped after a game (as the create/join form's return stops it) and started again hosts the next
// one from a clean game block: none of the last game's sides or chat recipients.
TEST_P(LobbyTest, AClientStoppedAndStartedAgainHostsWithNoneOfTheLastGamesSidesOrRecipients) {
    HostWithTwo();
    MultiDef def;
    def.localSide = 2;
    def.colors[1].names = u"Ann ";
    def.colors[1].playerCount = 1;
    def.colors[1].players[0] = 0;
    Multi().SetSides(def);
    Multi().SetRecipients({0, 1, 0, 0, 0, 0, 0, 1});
    ASSERT_EQ(Multi().Game().def.colors[1].recipient, 1);

    Multi().StopClient();
    ASSERT_TRUE(Multi().Stopped());
    ASSERT_EQ(slot.Current(), nullptr) << "the stop ends the host the client started";
    // Started again without a socket thread: the test delivers the datagrams.
    Multi().SetTestDriven(true);
    Multi().StartClient();
    lobby->CreateGame();
    Multi().SetTestDriven(false);
    ASSERT_TRUE(Multi().IsHostConnected());
    ASSERT_NE(slot.Current(), nullptr);
    EXPECT_EQ(Multi().Game().def, MultiDef{});
    EXPECT_EQ(Multi().Game().playerCount, 0) << "until the new host's table comes";
    // A chat text goes to none of the last game's sides.
    Multi().SendChat(u"hi");
    ASSERT_EQ(Multi().ChatTexts().size(), 1u);
    EXPECT_EQ(Multi().ChatTexts()[0].substr(0, 1), u"\x01");
    ASSERT_TRUE(StepUntil([&] { return Multi().Game().playerCount == 1; }));
    EXPECT_EQ(Multi().Game().players[0].name, u"Ann");
}

TEST_P(LobbyTest, ChatFromAnotherPlayerAppearsWithin100MsAndRecordKindsShowTheirTexts) {
    HostWithTwo();
    const size_t before = ChatLines().size();
    EXPECT_EQ(ChatLines().back(), u"Bob joined") << "the join's record";

    other.SendChatToAll(u"hello");
    // The chat goes at the sender's next step; the host relays it at once; the lobby shows it at its next poll.
    Step();
    ASSERT_EQ(ChatLines().size(), before + 1);
    EXPECT_EQ(ChatLines().back(), u"hello");

    const std::pair<MessageKind, const char16_t*> kinds[] = {{MessageKind::Joined, u"Cid joined"},
                                                             {MessageKind::Left, u"Cid left"},
                                                             {MessageKind::Removed, u"Cid removed"},
                                                             {MessageKind::TimedOut, u"Cid timed out"}};
    for (const auto& [kind, text] : kinds) {
        Host().PostMessage(0, kind, u"Cid");
        Step();
        EXPECT_EQ(ChatLines().back(), text);
    }
}

TEST_P(LobbyTest, TheChatListKeeps2999LinesOnceItWouldHold3001) {
    HostWithTwo();
    const size_t first = ChatLines().size();
    // Chat for player 0, the host's own client.
    for (size_t i = first; i < ChatLineLimit; ++i) Host().PostMessage(0, MessageKind::Chat, u"0\x01line");
    Step();
    ASSERT_EQ(ChatLines().size(), ChatLineLimit) << "3000 lines stay";
    Host().PostMessage(0, MessageKind::Chat, u"0\x01one more");
    Step();
    EXPECT_EQ(ChatLines().size(), ChatLineLimit - 1);
    EXPECT_EQ(ChatLines().back(), u"one more");
    EXPECT_EQ(lobby->chatList->topLine, static_cast<int32_t>(ChatLineLimit - 1) - lobby->chatList->rowCount)
        << "scrolled to the last line";
}

TEST_P(LobbyTest, ALongChatTextArrivesAsLinesEndingAtABlankWithTheNamePrefixsWidth) {
    HostWithTwo();
    std::string typed;
    for (int word = 0; typed.size() < 120; ++word) typed += "word" + std::to_string(word % 10) + " ";
    typed.resize(120);
    lobby->chatEdit->SetText(typed);
    lobby->ChatEntered();
    EXPECT_TRUE(lobby->chatEdit->text.empty());
    ASSERT_TRUE(StepUntil([&] { return ChatTextsOf(other).size() >= 2; }));
    Step();
    const std::vector<std::u16string> lines = ChatTextsOf(other);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(u"[Ann] word0 "));
    EXPECT_TRUE(lines[1].starts_with(u"#36 "));
    EXPECT_EQ(lines[0].back(), u' ');
    // Nothing is lost: the lines put together again are the text.
    EXPECT_EQ(lines[0] + lines[1].substr(4), u"[Ann] " + platform::Utf8ToUtf16(typed));
    // Each fits the list's strings: 456 pixels, a continuation measured from the prefix's 36.
    EXPECT_LE(static_cast<int32_t>(lines[0].size()) * 6, lobby->chatFont.width);
    EXPECT_LE(36 + static_cast<int32_t>(lines[1].size() - 4) * 6, lobby->chatFont.width);
}

TEST_P(LobbyTest, TheStartShowsTheSetUpsReasonWhileBlockedAndStartsTheGameOnceAllAreReady) {
    HostWithTwo();
    ASSERT_TRUE(StepUntil([&] { return lobby->startBlocked; }));
    EXPECT_EQ(lobby->startReason, u"Not ready") << "the second client is not ready";
    EXPECT_EQ(lobby->statusLabel->caption, u"Not ready");
    Answer([](const ShownDialog&) { return ingame::dialog_test::Key("Return"); });
    lobby->Command(LobbyStartCommand);
    ASSERT_TRUE(shown.text.has_value());
    EXPECT_EQ(shown.text->caption, u"Not ready");
    Step();
    EXPECT_TRUE(lobby->visible);
    EXPECT_EQ(Host().State(), ServerState::Lobby);

    // The host has been chatting: the focus stays in the chat edit while the second client's ready flag comes, and
    // the reason leaves the status line with the block.
    shell::TDXControl::SetFocus(lobby->chatEdit);
    Step();
    EXPECT_EQ(lobby->statusLabel->caption, u"Not ready");
    other.SetLobbyValue(ReadyField, 1);
    ASSERT_TRUE(StepUntil([&] { return !lobby->startBlocked && lobby->setup.Result().allowed; }));
    EXPECT_EQ(lobby->statusLabel->caption, u"");
    EXPECT_EQ(shell::WidgetState.focus, lobby->chatEdit);
    EXPECT_TRUE(lobby->startButton->visible);
    lobby->Command(LobbyStartCommand);
    Step(false);
    EXPECT_TRUE(Multi().ReadyPending());
    // The host loads once both machines show the current player table; the lobby's next frame would start the game
    // on the game screen (the wiring's tests run that).
    ASSERT_TRUE(StepUntil([&] { return Multi().HostState() == static_cast<uint8_t>(ServerState::Loading); }, false));
    EXPECT_EQ(Host().State(), ServerState::Loading);
}

TEST_P(LobbyTest, AHostFoundRunningStartsTheTestFormInPlaceOfTheLobby) {
    HostWithTwo();
    Step();
    Host().SetState(ServerState::Running);
    world::CurrentTick = 30;
    ASSERT_TRUE(StepUntil([&] { return !lobby->visible; }));
    EXPECT_EQ(Multi().HostState(), static_cast<uint8_t>(ServerState::Running));
    EXPECT_EQ(world::CurrentTick, 0) << "a test start";
    EXPECT_EQ(screens.calls.back(), "ShowTestForm");
    EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "HideDesktopImage"), 0) << "no game starts";
    EXPECT_TRUE(world::MultiplayerGame);
    EXPECT_TRUE(ingame::MultiFrameHookOn) << "switched on by the lobby's showing";
}

TEST_P(LobbyTest, OnlyTheHostChangesTheOptionBoxesAndItsBoxSendsLockWhereAClientsSendsReady) {
    struct Case {
        const char* name;
        bool hosting;
        uint8_t field;
    };
    const Case cases[] = {{"host", true, LockField}, {"client", false, ReadyField}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hosting) {
            HostWithTwo();
        } else {
            // A client of a host that the test plays.
            fixtures::JoinAtOnce(Multi(), gamePort, HostAt);
            ASSERT_TRUE(Multi().Connected());
            lobby->Show();
        }
        Step();
        EXPECT_EQ(lobby->lockBox->caption, c.hosting ? u"Lock" : u"Ready");
        for (shell::TDXImageCheckbox* box : {lobby->randomPositionsBox, lobby->randomColoursBox, lobby->sharedSidesBox})
            EXPECT_EQ(box->enabled, c.hosting);
        EXPECT_TRUE(lobby->lockBox->enabled);
        EXPECT_EQ(lobby->startButton->visible, c.hosting);
        EXPECT_EQ(lobby->currentTab, c.hosting ? MapTab : PlayersTab);
        EXPECT_EQ(lobby->tabs[KickTab]->visible, c.hosting);
        // A client's tab strip frame stands in the place of the kick tab it does not show, over none of the tabs it
        // shows.
        EXPECT_EQ(lobby->tabFrame->visible, !c.hosting);
        for (int32_t n = 1; n <= 5 && !c.hosting; ++n) {
            const shell::TDXImageCheckbox* tab = lobby->tabs[static_cast<size_t>(n)];
            const shell::TDXControl* strip = lobby->tabFrame;
            if (!tab->visible) {
                EXPECT_TRUE(strip->left <= tab->left && tab->Right() <= strip->Right() && strip->top <= tab->top &&
                            tab->Bottom() <= strip->Bottom())
                    << "tab " << n;
                continue;
            }
            EXPECT_TRUE(strip->Right() <= tab->left || tab->Right() <= strip->left) << "tab " << n;
        }
        const size_t locks = QueuedOf(Multi(), LockField).size();
        const size_t readies = QueuedOf(Multi(), ReadyField).size();
        lobby->lockBox->SetChecked(true);
        EXPECT_EQ(QueuedOf(Multi(), c.field).back(), (std::vector<int32_t>{c.field, 1, 0, 0}));
        EXPECT_EQ(QueuedOf(Multi(), LockField).size() + QueuedOf(Multi(), ReadyField).size(), locks + readies + 1);
        lobby->Command(LobbyLeaveCommand);
        Step();
        Multi().Dispatch(HostAt, Status{});
        EXPECT_FALSE(lobby->visible);
        EXPECT_TRUE(back->visible);
        back->Hide();
    }
}

TEST_P(LobbyTest, TeamCommandsSendThePositionAndNationClearedThenTheTeamAndSideOfTheSender) {
    HostWithTwo();
    Step();
    struct Case {
        const char* name;
        int32_t command;
        std::vector<std::vector<int32_t>> teamSide;  // field 3: value, second value, target
    };
    const Case cases[] = {
        {"join team 3 in a free side", JoinTeamCommand + 3, {{TeamSideField, 3, 255, 0}}},
        {"join side 2 of team 1", JoinTeamSideCommand + 100 + 2, {{TeamSideField, 1, 2, 0}}},
        // The host takes its own client's settings unchecked: nothing outside its ranges is sent.
        {"team 9", JoinTeamCommand + 9, {}},
        {"side 12 of team 1", JoinTeamSideCommand + 100 + 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step();
        const std::vector<Setting> before = Multi().QueuedSettings();
        const uint32_t last = before.empty() ? 0 : before.back().sequence;
        lobby->Command(c.command);
        std::vector<std::vector<int32_t>> sent;
        for (const Setting& s : Multi().QueuedSettings())
            if (s.sequence > last) sent.push_back({s.field, s.value, s.secondValue, s.targetId});
        std::vector<std::vector<int32_t>> expected = {{PositionField, 0, 0, 0}, {NationField, 0, 0, 0}};
        expected.insert(expected.end(), c.teamSide.begin(), c.teamSide.end());
        EXPECT_EQ(sent, expected);
    }
}

TEST_P(LobbyTest, TheNameIsSentByEnterAndByAPressElsewhereAndStored) {
    HostWithTwo();
    Step();
    EXPECT_EQ(Host().RemoteClients().at(0).name, u"Ann");
    lobby->nameEdit->SetText("Anna");
    lobby->NameEntered();
    ASSERT_TRUE(StepUntil([&] { return Host().RemoteClients().at(0).name == u"Anna"; }));
    EXPECT_EQ(core::ProfileSettings().ReadString(MultiPlayerNameKey, ""), "Anna");

    // Typed into the edit, the name goes with a press anywhere else in the lobby.
    lobby->rememberedEdit = lobby->nameEdit;
    lobby->nameEdit->SetText("Annie");
    shell::TDXEvent press;
    press.kind = shell::EventLeftDown;
    press.isMouse = 1;
    press.x = lobby->chatList->left + 5;
    press.y = lobby->chatList->top + 5;
    ASSERT_TRUE(lobby->mousePreview);
    lobby->mousePreview(press);
    EXPECT_EQ(lobby->rememberedEdit, nullptr);
    ASSERT_TRUE(StepUntil([&] { return Host().RemoteClients().at(0).name == u"Annie"; }));
    EXPECT_EQ(core::ProfileSettings().ReadString(MultiPlayerNameKey, ""), "Annie");
}

TEST_P(LobbyTest, TheKeyboardFocusStaysInTheEditThatLastHadIt) {
    HostWithTwo();
    EXPECT_EQ(lobby->rememberedEdit, nullptr);
    shell::TDXControl::SetFocus(lobby->chatEdit);
    Step();
    EXPECT_EQ(lobby->rememberedEdit, lobby->chatEdit);
    shell::TDXControl::SetFocus(nullptr);
    Step();
    EXPECT_EQ(shell::WidgetState.focus, lobby->chatEdit) << "given back";
    shell::TDXControl::SetFocus(lobby->nameEdit);
    Step();
    EXPECT_EQ(lobby->rememberedEdit, lobby->nameEdit);
    // Enter in the name edit lets the focus go.
    lobby->NameEntered();
    Step();
    EXPECT_EQ(lobby->rememberedEdit, nullptr);
    EXPECT_EQ(shell::WidgetState.focus, nullptr);
}

TEST_P(LobbyTest, TheToolTipsOfTheBoxesTheChatAndTheTabsFollowThePointer) {
    HostWithTwo();
    auto moveOver = [&](const shell::TDXControl* control) {
        shell::TDXEvent move;
        move.kind = shell::EventMouseMove;
        move.isMouse = 1;
        move.x = control->left + control->width / 2;
        move.y = control->top + control->height / 2;
        lobby->mousePreview(move);
        auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
        return hint ? hint->text : std::u16string(u"none");
    };
    const std::pair<const shell::TDXControl*, const char16_t*> cases[] = {
        {lobby->randomPositionsBox, u"Positions tip"},
        {lobby->sharedSidesBox, u"Shared tip"},
        {lobby->randomColoursBox, u"Colours tip"},
        {lobby->lockBox, u"Lock tip"},
        {lobby->chatEdit, u"Chat tip"},
        {lobby->tabs[PlayersTab], u"Tab 1"},
        {lobby->tabs[KickTab], u"Tab 4"},
        {lobby->tabs[ServersTab], u"Tab 5"},
        {lobby->startButton, u"none"},
    };
    for (const auto& [control, tip] : cases) EXPECT_EQ(moveOver(control), tip) << control->name;
    // Over the chat list only while no tool-tip shows.
    EXPECT_EQ(moveOver(lobby->chatList), u"List tip");
    moveOver(lobby->lockBox);
    EXPECT_EQ(moveOver(lobby->chatList), u"Lock tip") << "another tip showing, the list's waits";
}

TEST_P(LobbyTest, AHostLostInTheLobbyIsToldThenTheLobbyGivesWayToTheReturnForm) {
    // A client of a host that falls silent.
    fixtures::JoinAtOnce(Multi(), gamePort, HostAt);
    ASSERT_TRUE(Multi().Connected());
    lobby->Show();
    Answer([](const ShownDialog&) { return ingame::dialog_test::Key("Return"); });
    for (int i = 0; i < 120 && lobby->visible; ++i) {
        clock_.Advance(100);
        Multi().ClientTimer();
        shell::WidgetState.desktop->TickTree();
        if (i == 45) {
            EXPECT_TRUE(WaitWindowShown()) << "silent for more than 4 s";
            EXPECT_EQ(WaitWindowReason(), WaitInLobby);
        }
    }
    ASSERT_TRUE(shown.text.has_value());
    EXPECT_EQ(shown.text->caption, u"Host lost");
    EXPECT_FALSE(lobby->visible);
    EXPECT_TRUE(back->visible);
    EXPECT_FALSE(WaitWindowShown());
}

TEST_P(LobbyTest, TabsShowOnePanelAndTheCurrentTabCannotBeSwitchedOff) {
    HostWithTwo();
    EXPECT_EQ(lobby->currentTab, MapTab) << "the host starts on the map";
    auto shownPanels = [&] {
        std::vector<int32_t> panels;
        for (int32_t n = 1; n <= 5; ++n)
            if (lobby->panels[static_cast<size_t>(n)]->visible) panels.push_back(n);
        return panels;
    };
    EXPECT_EQ(shownPanels(), std::vector<int32_t>{MapTab});
    lobby->tabs[OptionsTab]->SetChecked(true);
    EXPECT_EQ(shownPanels(), std::vector<int32_t>{OptionsTab});
    EXPECT_FALSE(lobby->tabs[MapTab]->checked);
    // Clicked again, the current tab stays checked and its panel shown.
    lobby->tabs[OptionsTab]->SetChecked(false);
    EXPECT_TRUE(lobby->tabs[OptionsTab]->checked);
    EXPECT_EQ(shownPanels(), std::vector<int32_t>{OptionsTab});
    EXPECT_EQ(lobby->panels[OptionsTab]->name, "Panel Options");

    // Each tab names its panel beside its box; the five stand in one row over the panels, clear of each other.
    const std::u16string captions[] = {u"Teams", u"Options", u"Map", u"Kick", u"Games"};
    const shell::TDXControl* panel = lobby->panels[PlayersTab];
    for (int32_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const shell::TDXImageCheckbox* tab = lobby->tabs[static_cast<size_t>(n)];
        EXPECT_EQ(tab->label->caption, captions[n - 1]);
        EXPECT_TRUE(tab->label->visible);
        EXPECT_GT(tab->label->width, 0);
        EXPECT_LE(tab->label->left + tab->label->width, tab->width) << "the caption inside the box's width";
        EXPECT_EQ(tab->top, lobby->tabs[PlayersTab]->top);
        EXPECT_LE(tab->Bottom(), panel->top);
        if (n < 5) EXPECT_LT(tab->Right(), lobby->tabs[static_cast<size_t>(n + 1)]->left);
    }
    EXPECT_GE(lobby->tabs[PlayersTab]->left, panel->left);
    EXPECT_LE(lobby->tabs[ServersTab]->Right(), panel->Right());
}

TEST_P(LobbyTest, TheDefaultLooksHoldEveryElementTheLobbyAndTheWaitWindowLayOutAndTheyFitTheirForms) {
    struct Case {
        int32_t look;
        const char* templateName;
        std::vector<std::string> elements;
    };
    const std::vector<std::string> waitFor = {"window", "left", "right", "listbox", "caption"};
    const std::vector<std::string> list = {"window", "strings", "scroll"};
    const std::vector<std::string> edit = {"window", "caption"};
    const std::vector<std::string> combo = {"combobox", "caption"};
    const Case cases[] = {
        {0, "Multi", {"window",    "kick-listicka", "start",    "leave",   "lock",      "rndpositions", "rndsidecol",
                      "multiside", "zal1",          "zal2",     "zal3",    "zal4",      "zal5",         "panel",
                      "chat",      "chatedit",      "nameedit", "caption", "playernum", "status",       "joinresult"}},
        {0, "Chat listbox", list},
        {0, "Chat edit", edit},
        {0, "Name edit", edit},
        {0, "Waitfor", waitFor},
        {0, "Waitfor listbox", list},
        // The players, options and map panels.
        {0, "MultiTeam", {"window", "J/L", "TeamName", "TeamNum", "Position"}},
        {0,
         "Player",
         {"window", "Nameteam", "Color combo", "Position combo", "Nation combo", "Join/Leave", "status", "Lock"}},
        {0, "MapGame", {"hint1", "hint2", "map", "mapname", "gametyp", "content"}},
        {0, "Color combobox", combo},
        {0, "Nation combobox", combo},
        {0, "Position combobox", combo},
        {0, "Location combobox", combo},
        {0, "Options combobox", combo},
        {0, "MapName combobox", combo},
        {0, "GameTyp combobox", combo},
        {0, "Color listbox", list},
        {0, "Nation listbox", list},
        {0, "Position listbox", list},
        {0, "Location listbox", list},
        {0, "Options listbox", list},
        {0, "MapName listbox", list},
        {0, "GameTyp listbox", list},
        // The wait window is shown in a game too, in the game's look.
        {1, "Waitfor", waitFor},
        {1, "Waitfor listbox", list},
        {2, "Waitfor", waitFor},
        {2, "Waitfor listbox", list},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.look) + " " + c.templateName);
        LoadLook(c.look);
        const shell::TUITemplate* found = shell::FindTemplate(c.templateName);
        ASSERT_NE(found, nullptr);
        std::vector<std::string> names;
        for (const shell::OElement& e : found->elements) names.push_back(e.elementName);
        for (const std::string& name : c.elements)
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }

    // Laid out, each control of the lobby and of the wait window lies inside its form.
    for (int32_t look : {0, 1, 2}) {
        SCOPED_TRACE(look);
        LoadLook(look);
        std::vector<shell::TDXForm*> forms = {WaitWindow()};
        if (look == 0) {
            forms.push_back(lobby);
            lobby->Show();
        }
        WaitWindow()->Show();
        for (shell::TDXForm* form : forms) layout_checks::ExpectChildrenInside(*form, true);
        if (look == 0) {
            // The panels, the chat list and the chat edit stand one below the other.
            EXPECT_LE(lobby->panels[PlayersTab]->Bottom(), lobby->chatList->top);
            EXPECT_LE(lobby->chatList->Bottom(), lobby->chatEdit->top);
            // The map panel's controls lie inside it, and the two edits' frames and texts inside the edits (their
            // own coordinates start at the edit's corner).
            for (const shell::TDXControl* holder :
                 {lobby->panels[MapTab], static_cast<shell::TDXControl*>(lobby->nameEdit),
                  static_cast<shell::TDXControl*>(lobby->chatEdit)})
                layout_checks::ExpectChildrenInside(*holder, false);
        }
        if (look == 0) {
            // The map panel's notes keep their words inside their places: a long one wraps there.
            const TMMapGame* map = lobby->mapPanel;
            ASSERT_NE(map, nullptr);
            for (const shell::TDXLabel* note : map->notes) {
                SCOPED_TRACE(note->name);
                const engine::TDXFont* font = note->canvas->font;
                ASSERT_NE(font, nullptr);
                const engine::TWrappedText lines = font->WrapText(note->caption, note->width);
                const bool wraps = (note->textFlags & shell::WordWrapFlag) != 0;
                EXPECT_LE(wraps ? lines.widest : font->TextWidth(note->caption), note->width);
                EXPECT_GE(note->height, font->lineHeight * static_cast<int32_t>(wraps ? lines.lines.size() : 1));
                EXPECT_LE(note->Right(), map->width);
                EXPECT_LE(note->Bottom(), map->height);
            }
        }
        WaitWindow()->Hide();
        if (look == 0) lobby->Hide();
    }
}

// ---- The wait window ----

// The lobby on a client of three players whose host the test plays through Dispatch.
class WaitWindowTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        fixtures::JoinAtOnce(Multi(), gamePort, HostAt);
        Players players;
        players.tableVersion = 1;
        players.count = 3;
        players.ownIndex = 1;
        for (uint8_t i = 0; i < 3; ++i) {
            players.entries[i].name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            players.entries[i].id = static_cast<int16_t>(i + 1);
            players.entries[i].address = IpAddress({10, 7, 1, static_cast<uint8_t>(i + 1)}, 2000);
        }
        Multi().Dispatch(HostAt, players);
        lobby->Show();
        window = WaitWindow();
        ASSERT_NE(window, nullptr);
    }
    // The window shown for the reason, after its list's time has come.
    void ShowFor(uint8_t reason) {
        SetWaitWindow(reason, true);
        clock_.Advance(WaitListRefreshMs);
        window->Tick();
    }
    void HostSays(ServerState state, std::array<uint8_t, MaxPlayers> waited) {
        Status status;
        status.member = 1;
        status.hostState = static_cast<uint8_t>(state);
        status.connectedMask = 0b111;
        status.msPerTick = 30;
        status.tableVersion = 1;
        status.optionsVersion = 1;
        Multi().Dispatch(HostAt, status);
        Multi().Dispatch(HostAt, WaitStatus{4, waited});
    }

    TWaitFor* window = nullptr;
};

TEST_P(WaitWindowTest, InTheLobbyItListsNobodyAndItsLeaveDisconnectsAtTheClientsNextStep) {
    ShowFor(WaitInLobby);
    EXPECT_TRUE(window->visible);
    EXPECT_EQ(window->caption->text, "No answer");
    EXPECT_TRUE(window->list->items.empty());
    EXPECT_FALSE(window->dropButton->enabled);

    window->Command(WaitLeaveCommand);
    EXPECT_FALSE(window->visible);
    EXPECT_TRUE(Multi().Connected());
    lobby->Tick();
    EXPECT_TRUE(lobby->visible) << "the disconnect request holds the lobby's work";
    Multi().ClientTimer();
    EXPECT_FALSE(Multi().Connected());
    lobby->Tick();
    EXPECT_FALSE(lobby->visible);
    EXPECT_TRUE(back->visible);
}

TEST_P(WaitWindowTest, InAGameItListsTheWaitedWithTheHostMarkedAndItsDropGivesUpTheHost) {
    HostSays(ServerState::Running, {1, 0, 1});
    ShowFor(WaitInGame);
    EXPECT_EQ(window->caption->text, "Waiting");
    EXPECT_EQ(window->list->items, (std::vector<std::u16string>{u"P0 (server)", u"P2"}));
    EXPECT_TRUE(window->dropButton->enabled);
    gamePort.Clear();
    window->Command(WaitDropCommand);
    std::vector<NetAddress> told;
    for (const fixtures::SentDatagram& sent : gamePort.Sent())
        if (TypeOf(sent.message) == MultiMessageType::HostLost) told.push_back(sent.to);
    ASSERT_EQ(told.size(), 3u) << "every player, this machine included";
    for (uint8_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameAddress(told[i], IpAddress({10, 7, 1, static_cast<uint8_t>(i + 1)}, 2000))) << int{i};

    // Without the host among the waited, the drop asks the host to drop them.
    HostSays(ServerState::Running, {0, 0, 1});
    clock_.Advance(WaitListRefreshMs);
    window->Tick();
    EXPECT_EQ(window->list->items, std::vector<std::u16string>{u"P2"});
    gamePort.Clear();
    window->Command(WaitDropCommand);
    ASSERT_EQ(gamePort.All<DropWaited>().size(), 1u);
    EXPECT_EQ(gamePort.All<DropWaited>()[0].hostState, WaitInGame);
}

TEST_P(WaitWindowTest, TheChatInputFormStaysHiddenAndSendsItsTextToTheChosenRecipients) {
    TOPChatForm* chat = lobby->chatForm;
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->visible);
    chat->Show();
    chat->edit->SetText("hi");
    chat->Entered();
    EXPECT_FALSE(chat->visible);
    EXPECT_TRUE(chat->edit->text.empty());
    const std::vector<std::u16string> texts = Multi().ChatTexts();
    ASSERT_FALSE(texts.empty());
    // No side is a recipient yet: the text goes to nobody, with the sender's name.
    EXPECT_EQ(texts.back(), u"\x01[P1]  hi");
}

// West (team 1) plays from positions 1 "v" and 2 "x", East (team 3; the map has no team 2) from 3 "z" and 4 "w".
MapDescription FixtureMap() {
    MapDescription map;
    map.mapTeams[0].name = u"?";
    map.teamDefCount = 2;
    map.mapTeams[1].name = u"West";
    map.mapTeams[3].name = u"East";
    const struct {
        int32_t team;
        const char16_t* name;
        NationSet nations;
    } positions[] = {{1, u"v", NationBit(1) | NationBit(2) | NationBit(3)},
                     {1, u"x", NationBit(1) | NationBit(2)},
                     {3, u"z", NationBit(3)},
                     {3, u"w", NationBit(1) | NationBit(2) | NationBit(3)}};
    int32_t k = 0;
    for (const auto& p : positions) {
        ++k;
        map.mapPositions[k] = {1, p.name, p.nations};
        map.mapTeams[p.team].member[k] = 1;
        ++map.mapTeams[p.team].positionCount;
        ++map.positionCount;
    }
    return map;
}

// In the default look with the game's own colours, fonts and texts, at the letter spacing of the lobby's 800 x 600
// screen: the map panel's lists show their longest entries whole, and the side lines and team boxes of the players
// panel, as a host and as a client see them, hold their controls apart and inside them.
TEST_P(LobbyTest, InTheGamesOwnFontsThePanelsShowTheirTextsWholeAndTheirControlsApart) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    pack_.files.erase("fonts\\w");
    shell::LoadUIColors();
    std::vector<std::string> fonts;
    const core::TFileList files = core::ListPakFiles(core::GamePak(), "fonts", "*");
    for (size_t i = 0; i < files.Count(); ++i) fonts.push_back(files.Get(i).name);
    engine::SetFontList(fonts);
    core::LoadTexts();
    engine::LetterSpacing = 1;
    HostWithTwo();
    Step();

    // The text of a combo starts 2 pixels into its caption and is cut at the caption's right edge.
    TMMapGame* map = lobby->mapPanel;
    layout_checks::ExpectChildrenInside(*map, false);
    layout_checks::ExpectApart({map->mapList, map->variantList, map->mapPicture, map->descriptionImage});
    ASSERT_FALSE(map->folders.empty());
    for (const std::u16string& folder : map->folders) {
        map->ListVariants(folder);
        for (shell::TDXImageComboBox* combo : {map->mapList, map->variantList}) {
            ASSERT_FALSE(combo->listBox->items.empty()) << combo->name;
            int32_t colour = 0;
            const engine::TDXFont* font = engine::GetColorFont(combo->captionRecord.colourName, colour);
            ASSERT_NE(font, nullptr);
            for (const std::u16string& entry : combo->listBox->items)
                EXPECT_LE(font->TextWidth(entry), combo->caption->width - 2)
                    << combo->name << ": " << platform::Utf16ToUtf8(entry);
        }
    }

    // The players panel after each table: every shown line's controls lie inside it and overlap each other nowhere,
    // the captions of the line's button and of the team boxes' buttons fit their buttons.
    struct Seat {
        int32_t team;
        int32_t side;
    };
    struct Case {
        const char* name;
        int32_t local;
        std::vector<Seat> seats;
    };
    const Case cases[] = {
        {"a host sees the client's side to join", 0, {{0, 0}, {0, 1}}},
        {"a client sees the host's side to join", 1, {{0, 0}, {0, 1}}},
        {"a client shares the host's side and may leave it", 1, {{0, 0}, {0, 0}}},
        {"a client in a team box sees the host's side in another", 1, {{1, 0}, {3, 0}}},
        {"two sides in one team box", 0, {{1, 0}, {1, 1}}},
    };
    TMPlayers* panel = lobby->playersPanel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiGame game = Multi().Held().game;
        game.localIndex = c.local;
        game.playerCount = static_cast<int32_t>(c.seats.size());
        game.mapParams[SharedSidesOption] = 1;
        game.teamLocation = {1, 0, 3};
        for (size_t i = 0; i < c.seats.size(); ++i) {
            game.players[i].team = c.seats[i].team;
            game.players[i].side = c.seats[i].side;
            game.players[i].sideLock = 0;
        }
        panel->Rebuild(game, FixtureMap(), lobby->counterLabel);
        layout_checks::ExpectChildrenInside(*panel, true);
        bool buttonShown = false;
        for (size_t i = 0; i < panel->shown.lines.size(); ++i) {
            const TStrana* line = panel->lines[i];
            ASSERT_TRUE(line->visible);
            layout_checks::ExpectChildrenInside(*line, true);
            layout_checks::ExpectApart({line->namesLabel, line->colourCombo, line->positionCombo, line->nationCombo,
                                        line->button, line->status, line->lockBox});
            if (!line->button->visible) continue;
            buttonShown = true;
            int32_t colour = 0;
            const engine::TDXFont* font = engine::GetColorFont(line->buttonElement.colourName, colour);
            ASSERT_NE(font, nullptr);
            EXPECT_LE(font->TextWidth(core::GetText(panel->shown.lines[i].buttonText)) + 4, line->button->width);
        }
        EXPECT_TRUE(buttonShown);
        for (const TMTeam* box : panel->teams) {
            if (!box || !box->visible) continue;
            layout_checks::ExpectChildrenInside(*box, true);
            int32_t colour = 0;
            const engine::TDXFont* font = engine::GetColorFont(box->joinElement.colourName, colour);
            ASSERT_NE(font, nullptr);
            for (int32_t text : {JoinTeamText, LeaveTeamText})
                EXPECT_LE(font->TextWidth(core::GetText(text)) + 4, box->joinButton->width) << text;
            // The head's controls stand in the head, above the box's first line, and the button is as high as a line
            // of its caption at least.
            for (const shell::TDXControl* head :
                 std::initializer_list<const shell::TDXControl*>{box->joinButton, box->locationCombo, box->countLabel})
                if (head->visible) {
                    EXPECT_LE(head->Bottom(), TeamHeadHeight) << head->name;
                }
            EXPECT_LE(font->lineHeight, box->joinButton->height);
            // Its side lines stand inside its frame, below its head.
            for (size_t k : panel->shown.teams[static_cast<size_t>(box->team)].lines) {
                const TStrana* line = panel->lines[k];
                EXPECT_GE(line->top, box->top + TeamHeadHeight);
                EXPECT_LE(line->Right(), box->Right());
                EXPECT_LE(line->Bottom(), box->Bottom());
            }
        }
    }
}

TEST_P(LobbyTest, TheOwnLinesChoicesAndTheTeamsLocationAreSentAndTheColourShowsAtOnce) {
    HostWithTwo();
    UseMap(FixtureMap());
    // Ann's team 3 plays from West's positions.
    Multi().SetLobbyValue(TeamSideField, 3, {}, 0, 255);
    Multi().SetLobbyValue(TeamLocationField, 3, {}, 0, 1);
    ASSERT_TRUE(StepUntil([&] {
        const SideLineView* ann = ViewOf(lobby->playersPanel->shown, u"Ann ");
        return ann && ann->team == 3 && CurrentMapDescription.mapTeams[3].name == u"East" &&
               Multi().Held().game.teamLocation[2] == 1;
    }));
    TStrana* own = LineOf(u"Ann ");
    struct Case {
        shell::TDXImageComboBox* combo;
        const char16_t* entry;
        std::vector<int32_t> sent;  // field, value, second value, target
    };
    const Case cases[] = {
        {own->colourCombo, u"#C14696512 3", {ColourField, 3, 0, 0}},
        {own->positionCombo, u"x (2)", {PositionField, 2, 0, 0}},
        {own->nationCombo, u"AR", {NationField, 2, 0, 0}},
        {lobby->playersPanel->teams[3]->locationCombo, u"East", {TeamLocationField, 3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo->name);
        EXPECT_FALSE(c.combo->disabled);
        Choose(c.combo, c.entry);
        const auto sent = QueuedOf(Multi(), static_cast<uint8_t>(c.sent[0]));
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.sent);
    }
    // The colour shows at once, before the host answers; "?" shows as text.
    Choose(own->colourCombo, u"#C14696512 3");
    EXPECT_EQ(own->colourCombo->caption->backColour, 0xE04040);
    EXPECT_FALSE(own->colourCombo->caption->textShown);
    Choose(own->colourCombo, u"?");
    EXPECT_EQ(QueuedOf(Multi(), ColourField).back(), (std::vector<int32_t>{ColourField, 0, 0, 0}));
    EXPECT_EQ(own->colourCombo->caption->backColour, -1);
    EXPECT_TRUE(own->colourCombo->caption->textShown);
    EXPECT_EQ(own->colourCombo->text, "?");

    ASSERT_TRUE(own->lockBox->enabled) << "Ann leads her side";
    own->lockBox->SetChecked(true);
    EXPECT_EQ(QueuedOf(Multi(), SideLockField).back(), (std::vector<int32_t>{SideLockField, 1, 0, 0}));
    // The line's button goes to the lobby as a join of the line's side; a line passes on no other command.
    const int32_t side = ViewOf(lobby->playersPanel->shown, u"Ann ")->side;
    own->button->Click();
    EXPECT_EQ(QueuedOf(Multi(), TeamSideField).back(), (std::vector<int32_t>{TeamSideField, 3, side, 0}));
    own->Command(LobbyLeaveCommand);
    EXPECT_TRUE(lobby->visible);
    EXPECT_TRUE(Multi().Connected());
    // Bob's line offers Ann nothing.
    TStrana* bob = LineOf(u"Bob ");
    ASSERT_NE(bob, nullptr);
    for (shell::TDXImageComboBox* combo : {bob->colourCombo, bob->positionCombo, bob->nationCombo})
        EXPECT_TRUE(combo->disabled) << combo->name;
    EXPECT_FALSE(bob->lockBox->enabled);
}

TEST_P(LobbyTest, TheSecondClientsChoicesShowOnTheHostsPanelAsOnItsOwn) {
    HostWithTwo();
    UseMap(FixtureMap());
    other.SetLobbyValue(TeamSideField, 1, {}, 0, 255);
    other.SetLobbyValue(ColourField, 3);
    other.SetLobbyValue(NationField, 2);
    ASSERT_TRUE(StepUntil([&] {
        const SideLineView* bob = ViewOf(lobby->playersPanel->shown, u"Bob ");
        return bob && bob->team == 1 && bob->colour.backColour == 0xE04040 && bob->nation.text == u"AR";
    }));
    ASSERT_TRUE(StepUntil([&] { return other.Held().tableVersion == Multi().Held().tableVersion; }));
    const PlayersView onClient =
        BuildPlayersView(other.Held().game, CurrentMapDescription, lobby->playersPanel->Layout());
    const SideLineView* mine = ViewOf(onClient, u"Bob ");
    const SideLineView* shown = ViewOf(lobby->playersPanel->shown, u"Bob ");
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->own);
    EXPECT_FALSE(shown->own);
    EXPECT_EQ(shown->top, mine->top);
    EXPECT_EQ(shown->left, mine->left);
    EXPECT_EQ(shown->colour.backColour, mine->colour.backColour);
    EXPECT_EQ(shown->colour.textShown, mine->colour.textShown);
    EXPECT_EQ(shown->position.text, mine->position.text);
    EXPECT_EQ(shown->nation.text, mine->nation.text);

    // The host's controls show the same.
    TStrana* line = LineOf(u"Bob ");
    EXPECT_TRUE(line->visible);
    EXPECT_EQ(line->top, mine->top);
    EXPECT_EQ(line->left, SideLineLeft);
    EXPECT_EQ(line->namesLabel->caption, u"Bob ");
    EXPECT_EQ(line->colourCombo->caption->backColour, 0xE04040);
    EXPECT_EQ(line->nationCombo->text, "AR");
    EXPECT_EQ(line->positionCombo->text, "?");
    EXPECT_TRUE(line->colourCombo->disabled);
}

TEST_P(LobbyTest, TeamBoxesHoldAndCountTheirSidesAndTheCounterLineCountsAll) {
    HostWithTwo();
    Step();
    MultiGame game = Multi().Held().game;
    game.playerCount = 3;
    game.players[0].team = 1;
    game.players[0].side = 0;
    game.players[1].team = 1;
    game.players[1].side = 1;
    game.players[2] = game.players[1];
    game.players[2].name = u"Cid";
    game.players[2].team = 3;
    game.players[2].side = 0;
    game.teamLocation[0] = 1;
    lobby->playersPanel->Rebuild(game, FixtureMap(), lobby->counterLabel);
    TMTeam* west = lobby->playersPanel->teams[1];
    EXPECT_EQ(west->countLabel->caption, u"2/2");
    EXPECT_EQ(lobby->counterLabel->caption, u"3/4");
    EXPECT_TRUE(west->visible);
    EXPECT_TRUE(lobby->playersPanel->teams[3]->visible);
    EXPECT_FALSE(lobby->playersPanel->teams[2]->visible) << "the map has no team 2";
    EXPECT_EQ(west->joinButton->commandId, JoinTeamCommand) << "Ann's own team: leave it";
    EXPECT_EQ(lobby->playersPanel->teams[3]->joinButton->commandId, JoinTeamCommand + 3);
    // The box's frame grew round its two lines, and the next box starts below it.
    for (const char16_t* names : {u"Ann ", u"Bob "}) {
        TStrana* line = LineOf(names);
        ASSERT_NE(line, nullptr);
        EXPECT_GE(line->top, west->top + TeamHeadHeight);
        EXPECT_LE(line->Bottom(), west->Bottom());
    }
    EXPECT_GE(lobby->playersPanel->teams[3]->top, west->Bottom());
    EXPECT_LE(lobby->playersPanel->teams[3]->Bottom(), lobby->playersPanel->height) << "both boxes fit the panel";
}

TEST_P(LobbyTest, TheChoicesThatBlockTheStartShowTheirReasonInTheStatusLine) {
    HostWithTwo();
    UseMap(FixtureMap());
    // Ann starts from East's w; Bob's team plays from West's positions but he takes East's z.
    Multi().SetLobbyValue(TeamSideField, 3, {}, 0, 255);
    Multi().SetLobbyValue(TeamLocationField, 3, {}, 0, 3);
    Multi().SetLobbyValue(PositionField, 4);
    other.SetLobbyValue(TeamSideField, 1, {}, 0, 255);
    other.SetLobbyValue(TeamLocationField, 1, {}, 0, 1);
    other.SetLobbyValue(PositionField, 3);
    EXPECT_TRUE(StepUntil([&] { return lobby->statusLabel->caption == u"z is not West's"; }))
        << platform::Utf16ToUtf8(lobby->statusLabel->caption);
    // Both sides in colour 3, Ann's chosen on her line.
    other.SetLobbyValue(ColourField, 3);
    TStrana* own = LineOf(u"Ann ");
    ASSERT_NE(own, nullptr);
    Choose(own->colourCombo, u"#C14696512 3");
    EXPECT_TRUE(StepUntil([&] { return lobby->statusLabel->caption == u"Same colour"; }))
        << platform::Utf16ToUtf8(lobby->statusLabel->caption);
    // A map of one position for the two sides.
    MapDescription one;
    one.mapTeams[0].name = u"?";
    one.mapPositions[1] = {1, u"only", NationBit(1)};
    one.mapTeams[0].member[1] = 1;
    one.positionCount = 1;
    UseMap(one);
    EXPECT_TRUE(StepUntil([&] { return lobby->statusLabel->caption == u"Too many sides"; }))
        << platform::Utf16ToUtf8(lobby->statusLabel->caption);
}

TEST_P(LobbyTest, TheToolTipsOfTheSideLinesTheTeamBoxesAndTheOptionsChosenEntries) {
    HostWithTwo();
    UseMap(FixtureMap());
    Multi().SetLobbyValue(TeamSideField, 1, {}, 0, 255);
    ASSERT_TRUE(StepUntil([&] { return LineOf(u"Ann ") && LineOf(u"Ann ")->top > 0; }));
    auto moveOver = [&](shell::TDXControl* form, const shell::TDXControl* control) {
        shell::TDXEvent move;
        move.kind = shell::EventMouseMove;
        move.isMouse = 1;
        move.x = control->left + control->width / 2;
        move.y = control->top + control->height / 2;
        if (form->mousePreview) {
            form->mousePreview(move);
        } else {
            form->HandleEvent(move);
        }
        auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
        return hint ? hint->text + (hint->delay > 0 ? u" later" : u"") : std::u16string(u"none");
    };
    TStrana* own = LineOf(u"Ann ");
    TMTeam* west = lobby->playersPanel->teams[1];
    const std::tuple<shell::TDXControl*, const shell::TDXControl*, const char16_t*> cases[] = {
        {own, own->colourCombo, u"Colour tip later"},       {own, own->positionCombo, u"Position tip later"},
        {own, own->nationCombo, u"Nation tip later"},       {own, own->lockBox, u"Lock side tip"},
        {west, west->locationCombo, u"Location tip later"},
    };
    for (const auto& [form, control, tip] : cases) EXPECT_EQ(moveOver(form, control), tip) << control->name;
    shell::HideFloatingHint();
    // East's location combo is not Ann's to change: no tip.
    TMTeam* east = lobby->playersPanel->teams[3];
    EXPECT_EQ(moveOver(east, east->locationCombo), u"none");

    // A list option whose first entry has no hint.
    TMOptions* options = lobby->optionsPanel;
    const MapDescriptionReading reading = ReadMapDescription(
        fixtures::WideFileBytes(u"LISTBOX 3 \"Speed\" count 2 items \"Slow\" \"Fast\" default 0 \"\" \"Quick game\""),
        options->Layout());
    options->PlaceOptions(CurrentMapDescription, reading, true);
    lobby->SelectTab(OptionsTab);
    EXPECT_EQ(moveOver(options, options->combos[3]), u"none");
    shell::TDXEvent move;
    move.kind = shell::EventMouseMove;
    move.x = options->combos[3]->left + 1;
    move.y = options->combos[3]->top + 1;
    EXPECT_TRUE(options->HandleEvent(move)) << "over an option control";
    move.x = options->width - 1;
    move.y = options->height - 1;
    EXPECT_FALSE(options->HandleEvent(move));
    Choose(options->combos[3], u"Fast");
    EXPECT_EQ(QueuedOf(Multi(), OptionField).back(), (std::vector<int32_t>{OptionField, 3, 1, 0}));
    EXPECT_EQ(moveOver(options, options->combos[3]), u"Quick game later");
}

TEST_P(LobbyTest, TheHostsMapAndVariantChoicesAreSentAndTheMapsPictureShows) {
    HostWithTwo();
    TMMapGame* map = lobby->mapPanel;
    ASSERT_TRUE(StepUntil([&] { return map->mapList->chosenIndex >= 0; }));
    EXPECT_FALSE(map->mapList->disabled);
    EXPECT_FALSE(map->variantList->disabled);
    Choose(map->mapList, world::MultiDescText("Narrows"));
    EXPECT_EQ(LastMapText(Multi()), u"Narrows\\");
    EXPECT_TRUE(map->mapPicture->visible);
    EXPECT_EQ(map->mapPicture->picture->width, 200) << "Narrows's picture";
    EXPECT_EQ(screens.debriefingName, world::MultiDescText("Narrows"));

    Choose(map->mapList, world::MultiDescText("Crossing"));
    EXPECT_EQ(LastMapText(Multi()), u"Crossing\\") << "the first variant";
    EXPECT_EQ(map->variantIds, (std::vector<std::u16string>{u"", u"Teams"}));
    EXPECT_EQ(map->variantList->chosenIndex, 0);
    EXPECT_EQ(map->variantList->text, platform::Utf16ToUtf8(world::MultiDescText("")));
    map->variantList->listBox->selection = 1;
    map->variantList->ListChosen();
    EXPECT_EQ(LastMapText(Multi()), u"Crossing\\Teams");

    // The reading of the new map draws its description and rules.
    ASSERT_TRUE(StepUntil([&] { return CurrentMapDescription.name == u"Crossing: North against South"; }));
    EXPECT_EQ(map->descriptionLabel->caption,
              CurrentMapDescription.description + u"\r\n" + CurrentMapDescription.rules);
    EXPECT_GT(map->descriptionImage->picture->height, 1);

    // A folder without a picture hides it.
    map->folder = u"Nowhere";
    map->ShowMapPicture();
    EXPECT_FALSE(map->mapPicture->visible);
}

TEST_P(LobbyTest, AClientShowsTheHostsOptionsReadOnlyAndRunsTheSetUpAgainWhenTheColoursOptionChanges) {
    fixtures::JoinAtOnce(Multi(), gamePort, HostAt);
    ASSERT_TRUE(Multi().Connected());
    lobby->Show();
    Step();
    // Versions past what the game's client holds.
    Players players;
    players.tableVersion = Multi().HeldTableVersion() + 1;
    players.count = 2;
    players.ownIndex = 1;
    players.entries[0].name = u"Hal";
    players.entries[0].id = 1;
    players.entries[1].name = u"Ann";
    players.entries[1].id = 2;
    players.entries[1].side = 1;
    Options options;
    options.optionsVersion = Multi().HeldOptionsVersion() + 1;
    options.mapName = u"Crossing\\";
    options.mapParams[2] = 1;  // engineers on
    Multi().Dispatch(HostAt, players);
    Multi().Dispatch(HostAt, options);
    ASSERT_TRUE(StepUntil(
        [&] { return lobby->appliedOptions == options.optionsVersion && lobby->optionsPanel->combos[2]->visible; }));
    TMOptions* panel = lobby->optionsPanel;
    EXPECT_EQ(panel->combos[2]->text, "Yes");
    EXPECT_TRUE(panel->combos[2]->disabled);
    EXPECT_TRUE(lobby->mapPanel->mapList->disabled);
    EXPECT_TRUE(lobby->mapPanel->variantList->disabled);
    EXPECT_EQ(lobby->mapPanel->mapList->text, platform::Utf16ToUtf8(world::MultiDescText("Crossing")));

    // The host switches the engineers off and the colours to random.
    ++options.optionsVersion;
    options.mapParams[2] = 0;
    options.mapParams[RandomColoursOption] = 1;
    const int32_t runs = lobby->setup.Runs();
    Multi().Dispatch(HostAt, options);
    Step();
    EXPECT_EQ(panel->combos[2]->text, "No");
    EXPECT_TRUE(lobby->randomColoursBox->checked);
    EXPECT_EQ(lobby->setup.Runs(), runs + 2) << "the new options, then the run the changed box asks for";
    EXPECT_TRUE(QueuedOf(Multi(), OptionField).empty()) << "a client's boxes send nothing";
    for (const SideLineView& line : lobby->playersPanel->shown.lines) EXPECT_FALSE(line.colour.shown);
    lobby->Command(LobbyLeaveCommand);
    Step();
    Multi().Dispatch(HostAt, Status{});
}

TEST_P(LobbyTest, AHostsCheckBoxOptionSendsItsValueAndShowsItsStatusText) {
    HostWithTwo();
    Multi().SetLobbyValue(MapField, 0, u"Crossing\\");
    TMOptions* panel = lobby->optionsPanel;
    ASSERT_TRUE(StepUntil([&] { return CurrentMapDescription.name == u"Crossing" && panel->combos[2]->visible; }))
        << "Crossing's engineers";
    EXPECT_FALSE(panel->combos[2]->disabled);
    EXPECT_EQ(panel->combos[2]->text, "Yes");
    Choose(panel->combos[2], u"No");
    EXPECT_EQ(QueuedOf(Multi(), OptionField).back(), (std::vector<int32_t>{OptionField, 2, 0, 0}));
    EXPECT_EQ(panel->combos[2]->hint, u"No engineers");
    EXPECT_TRUE(StepUntil([&] { return lobby->statusLabel->caption == u"No engineers"; }))
        << "shown while the control has the focus";
    Choose(panel->combos[2], u"Yes");
    EXPECT_EQ(QueuedOf(Multi(), OptionField).back(), (std::vector<int32_t>{OptionField, 2, 1, 0}));
    EXPECT_EQ(panel->combos[2]->hint, u"An engineer for each side");

    // The host's own boxes send their options.
    lobby->randomPositionsBox->SetChecked(true);
    EXPECT_EQ(QueuedOf(Multi(), OptionField).back(), (std::vector<int32_t>{OptionField, RandomPositionsOption, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Screen565, LobbyTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, WaitWindowTest, ::testing::Values(true));

// ---- The wrapping of chat lines ----

TEST(WrapChatTextTest, LinesBreakAfterTheirLastBlankAndGoOnBehindTheNamePrefix) {
    auto six = [](std::u16string_view text) { return static_cast<int32_t>(text.size()) * 6; };
    struct Case {
        const char* name;
        std::u16string text;
        int32_t width;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"fits", u"[Ann] hi there", 120, {u"[Ann] hi there"}},
        // "[Ann] " is 36 pixels: the second line is measured from there.
        {"wrapped", u"[Ann] aaa bbb ccc", 60, {u"[Ann] aaa ", u"#36 bbb ", u"#36 ccc"}},
        // A "]" past the 39th character is no prefix: the continuation has no code.
        {"no prefix", u"aaa bbb ccc", 42, {u"aaa bbb ", u"ccc"}},
        {"late bracket", std::u16string(40, u'x') + u"] a b", 6 * 42, {std::u16string(40, u'x') + u"] ", u"a b"}},
        // A word longer than the line is cut where the line is full.
        {"long word", u"[A] abcdefghij", 48, {u"[A] ", u"#24 abcd", u"#24 efgh", u"#24 ij"}},
        {"no width", u"[Ann] text", 0, {u"[Ann] text"}},
        {"empty", u"", 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapChatText(c.text, c.width, six), c.lines);
    }
}

}  // namespace
}  // namespace lobby_form_test
}  // namespace net
