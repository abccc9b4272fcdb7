// The chat form and the diplomacy window in the default American look of the build's game pack, in a running game of
// two machines: the game's client plays side 1 and hosts (its host driven on the test's thread through a slot of the
// test), a second client plays side 2; datagrams go through one queue between them, on the fake clock. Each
// machine's lockstep releases the host's ticks, and the test records what each released at which tick. The world is
// the process's one, seen from the game's client: the commands a machine released are run on it afresh to see what
// that machine's table became.
#include "net/diplomacy_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/surf.h"
#include "ingame/tests/dialog_fixture.h"
#include "net/chat_form.h"
#include "net/lockstep.h"
#include "net/multi.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "simulation/command_interpreter.h"
#include "tests/fixtures/recording_port.h"
#include "world/game_state.h"
#include "world/rules_sides.h"
#include "world/world_hooks.h"

namespace net {
namespace diplomacy_form_test {
namespace {

const NetAddress HostAt = IpAddress({10, 7, 0, 1}, 27963);
const NetAddress OwnAt = IpAddress({10, 7, 0, 1}, 41000);
const NetAddress OtherAt = IpAddress({10, 7, 0, 2}, 41000);

constexpr const char* FormTexts =
    "483\tYes\n484\tNo\n485\tOK\n486\tCancel\n673\tDiplomacy\n674\tFriend\n675\tNeutral\n676\tEnemy\n"
    "677\tTeam\n678\tOK\n680\tAllied victory\n683\tYours\n684\tTheirs\n685\tSend\n686\tHint\n687\tAll\n"
    "688\tFriends\n689\tTeam\n690\tOwn side\n691\tNone\n692\tMessage\n693\tSend\n694\tDiplomacy\n695\tCancel\n"
    "883\tno answer\n";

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

// The world's commands go to the game client's lockstep, as the game's wiring sends them in a multiplayer game.
class SendingHooks final : public world::WorldHooks {
public:
    explicit SendingHooks(TLockstep& lockstep) : lockstep_(lockstep) {}
    void PostCommand(std::string_view text) override {
        ++posted;
        lockstep_.SendCommand(text);
    }
    int posted = 0;

private:
    TLockstep& lockstep_;
};

// The debriefing icons, as the front end makes them for the length of a run.
class IconScreens final : public MultiplayerScreens {
public:
    void CreateDebriefIcons(shell::TDXControl* owner) override {
        calls.push_back("create");
        icon = shell::TDXControl::Create<shell::TDXImage>(owner, 0, 0, 14, 13, "Icon");
        icon->picture->InitBlank(14, 13, true);
    }
    void FreeDebriefIcons() override {
        calls.push_back("free");
        if (icon) icon->Destroy();
        icon = nullptr;
    }
    shell::TDXImage* DebriefIcon(int32_t kind, int32_t side) override {
        asked.push_back({kind, side});
        return icon;
    }
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> asked;
    shell::TDXImage* icon = nullptr;
};

struct Released {
    int32_t tick = 0;
    int32_t sender = 0;
    std::string text;
};

// A machine's lockstep and what it released.
struct Machine {
    explicit Machine(TMulti& client) : multi(client), lockstep(client) {}
    TMulti& multi;
    TLockstep lockstep;
    std::vector<Released> released;
    // Every tick the machine holds, released in order.
    void Release() {
        while (lockstep.NextTick() <= multi.LastReceivedTick() && lockstep.WaitForTick()) {
            const int32_t tick = lockstep.NextTick() - 1;
            while (std::optional<LockstepCommand> command = lockstep.NextCommand())
                if (!command->text.empty()) released.push_back({tick, command->sender, command->text});
        }
    }
};

// One side of the fixture map's definition.
MultiSide SideOfPlayers(const char16_t* names, int32_t team, std::vector<int32_t> players) {
    MultiSide side;
    side.names = names;
    side.nation = 1;
    side.team = team;
    side.playerCount = static_cast<int32_t>(players.size());
    for (size_t k = 0; k < players.size(); ++k) side.players[k] = players[k];
    side.recipient = 1;
    return side;
}

class DiplomacyFormTest : public ingame::dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        LoadColours({{"Friend", 0x00C000},
                     {"Neutral", 0xC0C000},
                     {"Enemy", 0xC00000},
                     {"CheckBox text", 0xF8F8F8},
                     {"Listbox text", 0x00F8F8},
                     {"Listbox back", 0x000080},
                     {"Edit text", 0xF8F8F8}});
        core::LoadTextTable(core::BuildTextTable(FormTexts, "fixture"), "fixture");
        UseOnlyDefaultLooks();
        LoadLook(1);

        Multi().SetHostSlot(&slot);
        Multi().SetPort(&gamePort);
        Multi().SetPlayerName(u"Ann");
        gamePort.onSend = [this](const fixtures::SentDatagram& sent) { Post(true, OwnAt, sent); };
        slot.port.onSend = [this](const fixtures::SentDatagram& sent) { Post(false, sent.to, sent); };
        other.SetPort(&otherPort);
        other.SetPlayerName(u"Ben");
        otherPort.onSend = [this](const fixtures::SentDatagram& sent) { Post(true, OtherAt, sent); };

        world::MultiplayerGame = true;
        world::ResetSideAttitudes();
        world::PlayerSide = 1;
        world::PlayerTable.count = 2;
        world::PlayerTable.players[0] = {true, "Ann", 1};
        world::PlayerTable.players[1] = {true, "Ben", 2};
        savedSides_ = world::DefSides;
        world::DefSides.side[3].lightColor = 0x0000FF;  // red, as the rules write it
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        Multi().Leave();
        Pump();
        Multi().Dispatch(HostAt, Status{});
        // The game's client keeps its game block across connections: the next test finds it without sides.
        Multi().SetSides(MultiDef{});
        Multi().SetPort(nullptr);
        Multi().SetHostSlot(&ProcessHost());
        gamePort.onSend = otherPort.onSend = slot.port.onSend = nullptr;
        world::MultiplayerGame = false;
        world::PlayerSide = 0;
        world::PlayerTable = {};
        world::ResetSideAttitudes();
        world::DefSides = savedSides_;
        DialogTest::TearDown();
    }

    struct InFlight {
        bool toHost;
        NetAddress peer;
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
    // One step of 100 ms: the clients' and the host's timers; then each machine releases what it holds.
    void Step() {
        clock_.Advance(100);
        stepping_ = true;
        Multi().ClientTimer();
        other.ClientTimer();
        if (TServer* server = slot.Current()) server->TimerTick();
        stepping_ = false;
        Pump();
        for (Machine* m : {&a, &b}) {
            m->multi.SetShownTableVersion(m->multi.HeldTableVersion());
            m->Release();
        }
    }
    bool StepUntil(const std::function<bool()>& done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) Step();
        return done();
    }

    // The game of the two machines running, each with the map's definition: team 1 holds side 1 (the game's
    // client) and side 2 (the other), team 2 sides 3 and 4, each of one player that is not connected.
    void StartGame(bool teams, int32_t ownPlayers = 1) {
        MultiDef def;
        def.colors[0] = SideOfPlayers(u"Ann ", teams ? 1 : 0,
                                      ownPlayers == 1 ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 5});
        def.colors[1] = SideOfPlayers(u"Ben ", teams ? 1 : 0, {1});
        def.colors[2] = SideOfPlayers(u"Cid ", teams ? 2 : 0, {6});
        def.colors[3] = SideOfPlayers(u"Dan ", teams ? 2 : 0, {7});
        if (teams) {
            def.teams[0].sideCount = 2;
            def.teams[0].colours[0] = 1;
            def.teams[0].colours[1] = 2;
            def.teams[1].sideCount = 2;
            def.teams[1].colours[0] = 3;
            def.teams[1].colours[1] = 4;
        }
        Multi().Host();
        ASSERT_TRUE(Multi().IsHostConnected());
        other.Join(HostAt);
        ASSERT_TRUE(other.Connected());
        ASSERT_TRUE(StepUntil([&] { return Multi().Game().playerCount == 2 && other.Game().playerCount == 2; }));
        a.lockstep.Start();
        b.lockstep.Start();
        ASSERT_TRUE(StepUntil([&] {
            Multi().SetReady(1);
            return Multi().HostState() == static_cast<uint8_t>(ServerState::Running) &&
                   other.HostState() == static_cast<uint8_t>(ServerState::Running);
        }));
        // The sides in play neutral to each other, until the test says otherwise.
        for (int32_t s = 1; s <= 4; ++s)
            for (int32_t t = 1; t <= 4; ++t)
                if (s != t) world::SideAttitudes[s][t] = 0;
        def.localSide = 1;
        Multi().SetSides(def);
        def.localSide = 2;
        other.SetSides(def);
        form = shell::TDXControl::Create<TDiplomacyForm>(shell::WidgetState.desktop, 0, 0, 212, 512, "DiplomacyForm");
        form->Show();
    }

    // The first tick after which the machine's released commands, run on the table afresh, make side 1 an enemy of
    // side 3; -1 when they never do.
    int32_t TickOfEnmity(const Machine& m) {
        for (int32_t s = 1; s <= 4; ++s)
            for (int32_t t = 1; t <= 4; ++t)
                if (s != t) world::SideAttitudes[s][t] = 0;
        for (const Released& r : m.released) {
            sim::ExecuteCommand(r.text, r.sender);
            if (world::SideAttitudes[1][3] == 2) return r.tick;
        }
        return -1;
    }

    std::vector<std::u16string> ChatsOf(const TMulti& client) const {
        std::vector<std::u16string> texts;
        for (const MessageRecord& r : client.Messages())
            if (r.kind == static_cast<int32_t>(MessageKind::Chat)) texts.push_back(r.text);
        return texts;
    }
    // The sides whose recipient box is checked.
    std::vector<int32_t> Checked() const {
        std::vector<int32_t> sides;
        for (int32_t s = 1; s <= 8; ++s)
            if (form->Panel(s) && form->Panel(s)->recipientBox->checked) sides.push_back(s);
        return sides;
    }
    static void Choose(shell::TDXImageComboBox& box, int32_t item) {
        box.listBox->selection = item;
        box.ListChosen();
    }
    static void Click(shell::TDXControl& control) {
        shell::TDXEvent press;
        press.kind = shell::EventLeftDown;
        press.isMouse = 1;
        press.inside = 1;
        control.HandleEvent(press);
    }

    TestSlot slot;
    fixtures::RecordingPort gamePort;
    fixtures::RecordingPort otherPort;
    TMulti other;
    Machine a{Multi()};
    Machine b{other};
    SendingHooks hooks{a.lockstep};
    platform::ScopedDevice<world::WorldHooks> useHooks{&world::CurrentWorldHooks, &world::SetWorldHooks, &hooks};
    TDiplomacyForm* form = nullptr;

private:
    std::deque<InFlight> queue_;
    bool pumping_ = false;
    bool stepping_ = false;
    world::tdefsides savedSides_;
};

// OK with no box checked clears every flag, and the next chat reaches nobody; a box checked and OK again, and the
// chat after it reaches that side's player alone.
TEST_P(DiplomacyFormTest, OkTakesTheBoxesIntoTheRecipientFlagsAndTheChatFollowsThem) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    EXPECT_EQ(Checked(), (std::vector<int32_t>{1, 2, 3, 4})) << "the boxes show the set-up's flags";
    form->Command(RecipientsNoneCommand);
    EXPECT_TRUE(Checked().empty());
    form->Command(DiplomacyOkCommand);
    EXPECT_EQ(form->modalResult, DiplomacyOkCommand);
    for (const MultiSide& side : Multi().Game().def.colors) EXPECT_EQ(side.recipient, 0);
    Multi().SendChat(u"to nobody");

    form->Command(RecipientsAllCommand);
    EXPECT_EQ(Checked(), (std::vector<int32_t>{2, 3, 4})) << "every other side";
    form->Command(RecipientsNoneCommand);
    Click(*form->Panel(2)->recipientBox);
    form->Command(DiplomacyOkCommand);
    Multi().SendChat(u"to Ben");
    ASSERT_TRUE(StepUntil([&] { return !ChatsOf(other).empty(); }));
    Step();
    EXPECT_EQ(ChatsOf(other), std::vector<std::u16string>{u"[Ann]  to Ben"});
    EXPECT_TRUE(ChatsOf(Multi()).empty());
    EXPECT_EQ(hooks.posted, 0) << "choosing recipients posts no command";
}

// 688 checks the friends of the own side only; the own side's box stays hidden for a side of one player, and with
// two players it and the own-side button are there and 690 checks it. OK takes the boxes as they are.
struct RecipientCase {
    int32_t ownPlayers;
    std::vector<int32_t> friends;
    std::vector<int32_t> afterFriends;
    std::vector<int32_t> afterOwn;
};

class RecipientButtonsTest : public DiplomacyFormTest {
protected:
    void Check(const RecipientCase& c) {
        ASSERT_NO_FATAL_FAILURE(StartGame(false, c.ownPlayers));
        for (int32_t s : {2, 3, 4}) world::SideAttitudes[1][s] = 2;
        for (int32_t s : c.friends) world::SideAttitudes[1][s] = 1;
        world::SideAttitudes[2][1] = 1;  // a side that is a friend to the own side is not the own side's friend
        form->Command(RecipientsNoneCommand);
        form->Command(RecipientsFriendsCommand);
        EXPECT_EQ(Checked(), c.afterFriends);
        const bool several = c.ownPlayers >= 2;
        EXPECT_EQ(form->Panel(1)->recipientBox->visible, several);
        EXPECT_EQ(form->recipientButtons[RecipientsOwnSideCommand - RecipientsAllCommand]->visible, several);
        form->Command(RecipientsOwnSideCommand);
        EXPECT_EQ(Checked(), c.afterOwn);
        form->Command(DiplomacyOkCommand);
        const MultiDef def = Multi().Game().def;
        for (int32_t s = 1; s <= 8; ++s) {
            const bool wanted = std::find(c.afterOwn.begin(), c.afterOwn.end(), s) != c.afterOwn.end();
            EXPECT_EQ(def.colors[static_cast<size_t>(s - 1)].recipient, wanted ? 1 : 0) << "side " << s;
        }
    }
};

TEST_P(RecipientButtonsTest, ASideOfOnePlayerWithAFriend) {
    Check({1, {3}, {3}, {3}});
}

TEST_P(RecipientButtonsTest, ASideOfTwoPlayersWithTwoFriends) {
    Check({2, {2, 4}, {2, 4}, {1, 2, 4}});
}

// The layout: the own side first; without teams only the own side has no attitude boxes and the allied-victory box
// shows the own flag; with teams the own team's sides have none, its label comes first, the allied-victory box is
// hidden, and 689 checks the own team's other side. Each panel: the template's width and 25, the names in the side's
// colour, one icon place per player.
class LayoutTest : public DiplomacyFormTest {
protected:
    void Check(bool teams) {
        world::AlliedVictory[1] = 0;
        ASSERT_NO_FATAL_FAILURE(StartGame(teams));
        for (int32_t s = 1; s <= 4; ++s) ASSERT_NE(form->Panel(s), nullptr) << s;
        EXPECT_EQ(form->Panel(5), nullptr);
        for (int32_t s = 2; s <= 4; ++s) EXPECT_LT(form->Panel(s - 1)->top, form->Panel(s)->top) << s;
        const std::vector<int32_t> withBoxes = teams ? std::vector<int32_t>{3, 4} : std::vector<int32_t>{2, 3, 4};
        for (int32_t s = 1; s <= 4; ++s) {
            const bool boxes = std::find(withBoxes.begin(), withBoxes.end(), s) != withBoxes.end();
            EXPECT_EQ(form->Panel(s)->yourAttitude->visible, boxes) << s;
            EXPECT_EQ(form->Panel(s)->theirAttitude->visible, boxes) << s;
        }
        EXPECT_EQ(form->alliedVictoryBox->visible, !teams);
        EXPECT_FALSE(form->alliedVictoryBox->checked);
        EXPECT_EQ(form->recipientButtons[RecipientsTeamCommand - RecipientsAllCommand]->visible, teams);
        EXPECT_EQ(form->teamLabels[1] != nullptr, teams);
        if (teams) {
            EXPECT_LT(form->teamLabels[1]->top, form->Panel(1)->top);
            EXPECT_LT(form->Panel(2)->top, form->teamLabels[2]->top);
            EXPECT_LT(form->teamLabels[2]->top, form->Panel(3)->top);
            EXPECT_EQ(form->teamLabels[2]->caption, u"Team 2");
            form->Command(RecipientsNoneCommand);
            form->Command(RecipientsTeamCommand);
            EXPECT_EQ(Checked(), std::vector<int32_t>{2});
        }
        shell::OElement panelWindow;
        shell::FindTemplateElement("Diplomacie player", "window", panelWindow);
        shell::MeasureTemplateElement(panelWindow, true);
        EXPECT_EQ(form->Panel(3)->width, panelWindow.width + PanelExtraWidth);
        EXPECT_EQ(form->Panel(3)->nameLabel->caption, u"Cid ");
        EXPECT_EQ(form->Panel(3)->nameLabel->textColor, 0xFF0000);
        EXPECT_EQ(form->Panel(3)->icons->width, PlayerIconStep);
        // The window grows by whole rows of its frame's step and holds what lies below the panels.
        shell::OElement window;
        shell::FindTemplateElement("Diplomacie", "window", window);
        shell::MeasureTemplateElement(window, true);
        ASSERT_GT(window.stepY, 0);
        EXPECT_EQ((form->frame->height - window.height) % window.stepY, 0);
        EXPECT_GT(form->frame->height, window.height);
        EXPECT_LE(form->okButton->top + form->okButton->height, form->height);
    }
};

TEST_P(LayoutTest, WithoutTeams) {
    Check(false);
}

TEST_P(LayoutTest, WithTeams) {
    Check(true);
}

// "Enemy" for side 3 shows at once and goes out as the command (1, 3, 2); the table follows at one tick on both
// machines, and the box follows the table. The allied-victory box posts (1, 1, state); a recipient box posts nothing.
TEST_P(DiplomacyFormTest, AnAttitudeChosenTakesEffectAtOneTickOnBothMachines) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    TDiplomacyPlayer& third = *form->Panel(3);
    Click(*third.recipientBox);
    EXPECT_EQ(Multi().MyCommandCount(), 0) << "a recipient box posts nothing";

    EXPECT_EQ(third.yourAttitude->chosenIndex, ItemOfAttitude(0));
    Choose(*third.yourAttitude, 2);
    EXPECT_EQ(third.yourAttitude->chosenIndex, 2);
    EXPECT_EQ(third.yourAttitude->text, platform::Utf16ToUtf8(third.yourAttitude->listBox->items[2]));
    EXPECT_NE(third.yourAttitude->text.find("Enemy"), std::string::npos);
    EXPECT_EQ(world::SideAttitudes[1][3], 0) << "only the command changes the table";
    ASSERT_EQ(Multi().MyCommandCount(), 1);
    EXPECT_EQ(Multi().MyCommands().front().Text(), ">+0001 0003 0002 ");

    // The table is the game's: until the command has run, the boxes show what the table says.
    world::SideAttitudes[3][1] = 1;
    form->Tick();
    EXPECT_EQ(third.yourAttitude->chosenIndex, ItemOfAttitude(0));
    EXPECT_EQ(third.theirAttitude->chosenIndex, ItemOfAttitude(1));

    ASSERT_TRUE(StepUntil([&] { return Multi().MyCommandCount() == 0 && !a.released.empty() && !b.released.empty(); }));
    for (int i = 0; i < 5; ++i) Step();
    const int32_t atA = TickOfEnmity(a);
    const int32_t atB = TickOfEnmity(b);
    EXPECT_GE(atA, 0);
    EXPECT_EQ(atA, atB);
    form->Tick();
    EXPECT_EQ(third.yourAttitude->chosenIndex, ItemOfAttitude(2));

    // The allied-victory box shows the own flag (set at the start); each change is a command of the own side to
    // itself.
    EXPECT_TRUE(form->alliedVictoryBox->checked);
    form->alliedVictoryBox->SetChecked(false);
    form->alliedVictoryBox->SetChecked(true);
    const std::vector<core::TickRecord> mine = Multi().MyCommands();
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].Text(), ">+0001 0001 0000 ");
    EXPECT_EQ(mine[1].Text(), ">+0001 0001 0001 ");
}

// The modal run: the icons are made for it and freed after it, each panel asks for the human icon of its side, and
// only OK ends it.
TEST_P(DiplomacyFormTest, TheRunMakesTheIconsAndEndsWithOk) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    form->Hide();
    IconScreens screens;
    platform::ScopedDevice<MultiplayerScreens> useScreens{&CurrentMultiplayerScreens, &SetMultiplayerScreens, &screens};
    shell::PendingFrameCallback = [this, frames = 0](shell::TDXForm* shownForm) mutable {
        if (shownForm != form) return;
        if (++frames == 3) form->okButton->Click();
    };
    EXPECT_EQ(RunDiplomacyForm(*form), DiplomacyOkCommand);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"create", "free"}));
    std::vector<std::pair<int32_t, int32_t>> asked = screens.asked;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {2, 2}, {2, 3}, {2, 4}}));
}

// The keys of the modal run, through the desktop as a player presses them: Enter is OK and takes the recipient boxes,
// Escape closes the window and leaves the flags as they were.
TEST_P(DiplomacyFormTest, EnterIsOkAndEscapeClosesWithoutTakingTheBoxes) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    form->Command(RecipientsNoneCommand);
    form->Command(DiplomacyOkCommand);
    form->Hide();
    struct Case {
        int key;
        int32_t answer;
        uint8_t sideTwoRecipient;
    };
    const Case cases[] = {{platform::VkEscape, DiplomacyCancelled, 0}, {platform::VkReturn, DiplomacyOkCommand, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        shell::PendingFrameCallback = [this, &c, frames = 0](shell::TDXForm* shownForm) mutable {
            if (shownForm != form) return;
            ++frames;
            if (frames == 2) Click(*form->Panel(2)->recipientBox);
            if (frames == 3) {
                shell::WidgetState.desktop->DispatchMessage(platform::MsgKeyDown, static_cast<platform::WParam>(c.key),
                                                            0);
                shell::WidgetState.desktop->DispatchMessage(platform::MsgKeyUp, static_cast<platform::WParam>(c.key),
                                                            0);
            }
            // A key that closes nothing: the run ends anyway, and the answer tells.
            if (frames == 20) form->modalResult = 1;
        };
        EXPECT_EQ(RunDiplomacyForm(*form), c.answer);
        shell::PendingFrameCallback = nullptr;
        EXPECT_FALSE(form->visible);
        EXPECT_EQ(Multi().Game().def.colors[1].recipient, c.sideTwoRecipient);
    }
    EXPECT_EQ(hooks.posted, 0);
}

// The chat form: Enter sends the text to the recipients and hides the form, Escape drops it.
TEST_P(DiplomacyFormTest, TheChatFormSendsWithEnterAndDropsWithEscape) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    form->Command(RecipientsNoneCommand);
    Click(*form->Panel(2)->recipientBox);
    form->Command(DiplomacyOkCommand);
    auto* chat = shell::TDXControl::Create<TChatForm>(shell::WidgetState.desktop, 0, 0, 0, 0, "ChatForm");
    struct Case {
        const char* typed;
        bool enter;    // else Escape
        size_t chats;  // what the other player has received after it
    };
    const Case cases[] = {{"dropped", false, 0}, {"hello", true, 1}, {"", true, 1}};
    for (const Case& c : cases) {
        chat->Show();
        EXPECT_EQ(shell::WidgetState.focus, chat->edit) << c.typed;
        chat->edit->SetText(c.typed);
        if (c.enter) {
            chat->edit->onEnter(chat->edit);
        } else {
            chat->edit->onEscape(chat->edit);
        }
        EXPECT_FALSE(chat->visible) << c.typed;
        EXPECT_TRUE(chat->edit->text.empty()) << c.typed;
        StepUntil([&] { return ChatsOf(other).size() > c.chats; }, 10);
        EXPECT_EQ(ChatsOf(other).size(), c.chats) << c.typed;
    }
    EXPECT_EQ(ChatsOf(other).back(), u"[Ann]  hello");
    EXPECT_EQ(chat->titleLabel->caption, u"Message");
    // The edit's frame and text lie inside the edit, and the edit inside the form.
    EXPECT_LE(chat->edit->Right(), chat->width);
    EXPECT_LE(chat->edit->Bottom(), chat->height);
    for (const shell::TDXControl* part : chat->edit->children) {
        if (part->width == 0) continue;
        EXPECT_GE(part->left, 0) << part->name;
        EXPECT_GE(part->top, 0) << part->name;
        EXPECT_LE(part->Right(), chat->edit->width) << part->name;
        EXPECT_LE(part->Bottom(), chat->edit->height) << part->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, DiplomacyFormTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, RecipientButtonsTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, LayoutTest, ::testing::Values(true));

}  // namespace
}  // namespace diplomacy_form_test
}  // namespace net
