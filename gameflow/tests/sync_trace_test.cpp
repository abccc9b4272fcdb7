// The synchronisation trace of a multiplayer game: the check value of a hand-built world against the figure computed
// apart from the code, the trace lines of each kind of object, the check line posted every 20 ticks, the dump of
// the ring to the script log and the vote after a mismatch.
#include "gameflow/sync_trace.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/random_streams.h"
#include "gameflow/message_lines.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "script/script_game_state.h"
#include "script/values.h"
#include "simulation/command_layouts.h"
#include "simulation/command_queue.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulation_cells.h"
#include "simulation/sync_check.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/world_state.h"
#include "world/command_fields.h"
#include "world/game_state.h"
#include "world/order_queue.h"
#include "world/side_options.h"

namespace flow {
namespace {

// The network's sending half: keeps every command text handed to it.
class SentCommands : public sim::SimHooks {
public:
    // Copies the text, because a string_view kept past the call could outlive the buffer it points
    // into.
    void NetSendCommand(std::string_view text) override { sent.emplace_back(text); }
    std::vector<std::string> sent;
};

// Fixture for all the tests here. The streams, cells, log channels, command queue and trace ring
// are global, so both SetUp and TearDown reset them and no test depends on the order in which the
// tests run.
class SyncTraceTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        core::ResetLogChannels();
        // The program folder has to be set before InitLogChannels, because ScriptLogLines looks
        // for the log under the temporary tree, in a file whose name carries the TESTBOX given
        // here.
        platform::SetProgramFolder(tree.Folder());
        core::InitLogChannels("TESTBOX");
        core::ResetCells(sim::SimulationStateCells());
        core::ResetRandomStreams();
        ResetSyncTrace();
    }
    void TearDown() override {
        ResetSyncTrace();
        zorl::ClearScriptGameState();
        sim::ClearCommandQueue();
        core::ResetCells(sim::SimulationStateCells());
        core::ResetRandomStreams();
        core::ResetLogChannels();
        // The folder setting is cleared while the tree still exists: tree is a member, so it is
        // destroyed only with the fixture, after TearDown has run.
        platform::SetProgramFolder("");
        WorldTest::TearDown();
    }

    // The world of gameflow/tests/sync_checksum_model.py: seeded streams, the pass values, two sides in play with
    // their options, and in slots 1 to 6 a human, a vehicle, a human inside the vehicle, a crate, a building and an
    // unplaced human.
    void BuildChecksumWorld() {
        // The product wraps modulo 2^32, so stream 1 gets 0x9E3779B9, traced as the signed number
        // -1640531527, and stream 3 wraps to -626627285. A change to any value here that enters
        // the check value means computing both checksum constants again and adjusting the expected
        // trace.
        for (int n = 1; n <= core::RandomStreamCount; ++n) {
            core::SetRandomStreamSeed(n, static_cast<uint32_t>(n) * 0x9E3779B9u);
        }
        sim::PathSearchBudget = 40;
        sim::WorldPassStart = 3;
        world::MapMarkerList.count = 2;
        world::BaseList.push_back(std::make_unique<world::BaseRecord>());
        // Only sides 1 and 3 are in play. Side 2 stays out, so that a case below can show that its
        // options do not count.
        world::SideActive[1] = 1;
        world::SideActive[3] = 1;
        world::SideHoldMode[1] = 1;
        world::SideWoundedRetreat[3] = 1;
        world::SideNonSoldierRetreat[1] = 1;

        world::tclovek* walker = Put<world::tclovek>(1, 1, 10, 12);
        // Unit sets the state to 0 and the class of a human to 2, so a state or class of one's own
        // has to be assigned after this call.
        Unit(*walker, 2, 3, 900, {'M', 'a'});
        walker->skillLevel = SkillLevels(3, 4, 5, 6);
        walker->state = 4;
        walker->activity = 5;
        walker->activityParam1 = 7;
        walker->activityParam2 = 8;
        // 0x3A5 is 933 in decimal, and its hex digits read from the lowest are 5, 10 and 3; the
        // trace shows it as "P933 +5+10+3".
        walker->plan = 0x3A5;
        walker->noStop = 2;

        world::tvehicle* car = Put<world::tvehicle>(2, 1, 20, 21);
        Unit(*car, 2, 1, 1000, {});
        car->fuel = 5000;
        car->weapon = 3;
        car->state = 1;
        car->plan = -1;

        // The place 99,98 must not show up anywhere: a human inside a vehicle is traced as "inside
        // 2" and its own coordinates stay out of the check value.
        world::tclovek* driver = Put<world::tclovek>(3, 1, 99, 98);
        Unit(*driver, 2, 5, 800, {'e'});
        driver->humanClass = 1;
        driver->skillLevel = SkillLevels(1, 0, 0, 2);
        driver->state = 3;
        driver->noStop = -5;
        // The link is set on both ends, the container on the human and the driver on the vehicle.
        driver->container = car;
        car->driver = driver;

        world::tcrate* crate = Put<world::tcrate>(4, 2, 30, 31);
        Unit(*crate, 1, 4, 700, {'M'});
        // These three fields get non-zero values although the crate's trace line gives only its
        // slot and place, so a value that leaked into that line would be seen.
        crate->reservedBy() = 9;
        crate->plan = 5;
        crate->noStop = 6;

        world::tbuilding* depot = Put<world::tbuilding>(5, 3, 40, 41);
        Unit(*depot, 1, 2, 1500, {});
        depot->buildingType = 4;
        depot->turretWeapon = 2;
        depot->activity = 18;
        depot->activityParam1 = 1;
        depot->activityParam2 = 2;
        depot->noStop = 7;

        world::tclovek* waiting = Put<world::tclovek>(6, 1, 50, 50);
        waiting->humanClass = 3;
        // Cleared explicitly, and Unit is not called for this human since it would set placed
        // again. Slot 6 then has no trace line and no part in the check value.
        waiting->placed = false;
    }

    // Placed, with nation, direction, lives and orders; a human of class 2.
    static void Unit(world::tmapobject& o, int32_t nation, int32_t dir, int32_t lives,
                     std::initializer_list<uint8_t> letters) {
        // Nation and direction are narrowed to a byte, so callers must stay within 0 to 255. The
        // letters are added in the order given, and the trace prints them in that order, as in "M
        // a".
        o.placed = true;
        o.nation = static_cast<uint8_t>(nation);
        o.dir = static_cast<uint8_t>(dir);
        o.lives = lives;
        for (const uint8_t letter : letters) world::AddOrder(o, true)->letter = letter;
        o.state = 0;
        // As gives null for anything but a human, so vehicles, crates and buildings pass through
        // here unchanged.
        if (auto* human = world::As<world::tclovek>(&o)) human->humanClass = 2;
    }
    // The array is indexed from 1 to 4, not from 0. The trace shows only the total: 3, 4, 5 and 6
    // give the 18 in "(2;18)".
    static world::IndexedArray<uint8_t, 1, 4> SkillLevels(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        world::IndexedArray<uint8_t, 1, 4> levels;
        levels[1] = a;
        levels[2] = b;
        levels[3] = c;
        levels[4] = d;
        return levels;
    }

    // Reads the ring from SyncTrace.next, which is the oldest line once the ring has gone round.
    // Before that the slots from next onward are empty and are skipped, so the result is in the
    // order of writing either way.
    static std::vector<std::string> RingLines() {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < SyncTraceSize; ++i) {
            const std::string& line = SyncTrace.lines[static_cast<size_t>((SyncTrace.next + i) % SyncTraceSize)];
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }

    // Every line of the script log so far, empty ones included (the file carries the player number).
    std::vector<std::string> ScriptLogLines() const {
        // Lines still waiting in memory would be missing from the file, so the logs are flushed
        // before it is read.
        core::FlushAllLogs();
        std::vector<std::string> lines;
        const std::filesystem::path path =
            tree.Root() / ("LOG_TESTBOX_zorl.txt_" + std::to_string(core::LogPlayerNumber.load()) + "_.txt");
        if (!std::filesystem::exists(path)) return lines;
        const std::string text = fixtures::ReadText(path);
        size_t start = 0;
        // Only text closed by CR LF counts as a line; a rest without an ending is dropped. The
        // step of 2 jumps over both characters, and two endings in a row give an empty line.
        for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // Players 0.. in the player table, all active unless listed.
    static void Players(int32_t count, std::initializer_list<int32_t> inactive = {}) {
        world::MultiplayerGame = true;
        world::PlayerTable.count = count;
        for (int32_t p = 0; p < count; ++p) world::PlayerTable.players[p].active = true;
        // Runs after the loop that makes everyone active, so the exceptions win.
        for (const int32_t p : inactive) world::PlayerTable.players[p].active = false;
    }

    fixtures::TempTree tree;
};

// Computed by gameflow/tests/sync_checksum_model.py.
constexpr uint32_t ChecksumAtTick50 = 2916744193u;
// The same world at a later tick: from tick 100 on the side options join the sum, which is why the
// two figures differ.
constexpr uint32_t ChecksumAtTick150 = 2916680906u;

TEST_F(SyncTraceTest, TheCheckValueOfAHandBuiltWorldIsTheFigureComputedApart) {
    BuildChecksumWorld();
    world::CurrentTick = 50;
    EXPECT_EQ(StateChecksum(), ChecksumAtTick50);
    world::CurrentTick = 150;
    EXPECT_EQ(StateChecksum(), ChecksumAtTick150);
}

// What enters the check value and what stays out of it.
TEST_F(SyncTraceTest, OnlyTheListedValuesEnterTheCheckValue) {
    struct Case {
        const char* name;
        int32_t tick;
        std::function<void()> change;
        bool changes;
    };
    // The cases at ticks 99 and 100 make the same change on both sides of the limit from which
    // side options count. Stream 17 is one of those the trace prints as a bare "+", while stream
    // 22 is printed with its value.
    const Case cases[] = {
        {"a checked stream", 50, [] { core::SetRandomStreamSeed(22, 1); }, true},
        {"a stream of the interface", 50, [] { core::SetRandomStreamSeed(17, 1); }, false},
        {"a side option before tick 100", 99, [] { world::SideVehicleRetreat[3] = 1; }, false},
        {"a side option from tick 100 on", 100, [] { world::SideVehicleRetreat[3] = 1; }, true},
        {"a side out of play", 150, [] { world::SideHoldMode[2] = 1; }, false},
        {"a crate's place", 50, [] { world::ObjectAt(4)->x = 33; }, true},
        {"a crate's lives, orders, plan and reservation", 50,
         [] {
             world::tmapobject& crate = *world::ObjectAt(4);
             crate.lives = 1;
             crate.side = 5;
             crate.plan = 0;
             crate.activity = 0;
             world::ClearOrders(&crate);
         },
         false},
        {"the place of a human inside", 50, [] { world::ObjectAt(3)->x = 1; }, false},
        {"the lives of a human inside", 50, [] { world::ObjectAt(3)->lives = 1; }, true},
        {"the parameters of activity 0", 50, [] { world::ObjectAt(2)->activityParam1 = 4; }, false},
        {"a queued order's letter", 50, [] { world::ObjectAt(1)->orders->letter = 'b'; }, true},
        {"an unplaced human", 50, [] { world::ObjectAt(6)->lives = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world is built afresh for each case, since BuildChecksumWorld appends to BaseList
        // and the previous case has altered an object or a side.
        world::ResetWorldState();
        BuildChecksumWorld();
        world::CurrentTick = c.tick;
        // Taken after the tick is set, so that the case's change is the only difference between
        // the two sums.
        const uint32_t before = StateChecksum();
        c.change();
        EXPECT_EQ(StateChecksum() != before, c.changes);
    }
}

TEST_F(SyncTraceTest, TheTraceOfATickDescribesTheStreamsThePassTheSidesAndEveryPlacedObject) {
    BuildChecksumWorld();
    world::CurrentTick = 150;
    TraceTickState();
    // In the first line a "+" stands in the place of streams 2, 7, 9 and 17 to 20. "LS 13" names
    // the sides in play, and each pair of signs after it gives one option for side 1, then side 3:
    // "RW -+" is on for side 3 only. Human 3 shows "(1;3)", its class and the skill total 1+0+0+2.
    // Activity parameters appear only when the activity is not 0, and the number after "|" is
    // noStop, which may be negative.
    const std::vector<std::string> expected = {
        "150: Rand -1640531527 + -626627285 2027808484 387276957 -1253254570 + -239350328 + 774553914 -865977613 "
        "1788458156 147926629 -1492604898 1161830871 -478700656 + + + + -91423699 -1731955226",
        "150: Searchcredits 40, first 3,  specs 2,  bases 1",
        "150: LS 13 HF +- RW -+ RN +- RV --",
        "150: Human 1 (2;18) /1/2; XYS:10,12,3; L900 z4",
        "150:  5.7.8 P933 +5+10+3 M a |2",
        "150: Vehicle 2 (5000;3) /1/2; XYS:20,21,1; L1000 z1",
        "150:  0. P-1 |0",
        "150: Human 3 (1;3) /1/2; inside 2; L800",
        "150:  0. e |-5",
        "150: Crates 4; XY:30,31",
        "150: Building 5 (4;2) /3/1; XYS:40,41,2 L1500 z0",
        "150:  18.1.2 |7",
    };
    EXPECT_EQ(RingLines(), expected);
    // SetUp emptied the ring, so after twelve lines the next free slot is 12.
    EXPECT_EQ(SyncTrace.next, static_cast<int32_t>(expected.size()));
}

TEST_F(SyncTraceTest, TheCheckIsPostedAtTheFifthTickOfEveryTwentyAndTheTraceEveryTick) {
    SentCommands net;
    // Declared after net and therefore destroyed before it, so the recorder is still alive while
    // the guard is being undone.
    platform::ScopedDevice<sim::SimHooks> guard(sim::CurrentSimHooks, sim::SetSimHooks, &net);
    BuildChecksumWorld();
    core::LogPlayerNumber = 2;

    world::MultiplayerGame = true;
    world::CurrentTick = 25;
    SyncTraceStep();
    ASSERT_EQ(net.sent.size(), 1u);
    // The tick in six digits stands before ">:" and again as the first parameter, followed by the
    // player number in four digits and the check value in ten.
    EXPECT_EQ(net.sent[0], "000025>:000025,0002," + world::ZeroPadInt10(static_cast<int32_t>(StateChecksum())));
    EXPECT_EQ(RingLines().size(), 12u);

    // 26 leaves 6 when divided by 20, where 25 left 5, so no new check line is due, yet twelve
    // more trace lines are.
    world::CurrentTick = 26;
    SyncTraceStep();
    EXPECT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(RingLines().size(), 24u) << "the trace goes on every tick";
}

TEST_F(SyncTraceTest, ASinglePlayerGameNeitherPostsNorTraces) {
    SentCommands net;
    platform::ScopedDevice<sim::SimHooks> guard(sim::CurrentSimHooks, sim::SetSimHooks, &net);
    BuildChecksumWorld();
    world::CurrentTick = 25;
    SyncTraceStep();
    sim::CommandText text;
    // The command queue is looked at as well as the network, so a check line that was only queued
    // on this machine would also be noticed.
    EXPECT_FALSE(sim::TakeDueCommand(text));
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(RingLines().empty());
}

// A sum with the top bit set is written as its unsigned value in ten digits, and read back as the same bits.
TEST_F(SyncTraceTest, ACheckValueWithTheTopBitSetIsPostedUnsignedInTenDigits) {
    SentCommands net;
    platform::ScopedDevice<sim::SimHooks> guard(sim::CurrentSimHooks, sim::SetSimHooks, &net);
    world::MultiplayerGame = true;
    // With the pass start at 0 and the world empty, stream 1 is the only thing that adds to the
    // sum. Anything else that was not zero would wrap it away from 0xFFFFFFFF.
    sim::WorldPassStart = 0;
    core::SetRandomStreamSeed(1, 0xFFFFFFFFu);
    world::CurrentTick = 45;
    ASSERT_EQ(StateChecksum(), 0xFFFFFFFFu);
    PostSyncCheck();
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], "000045>:000045,0000,4294967295");
    const std::optional<sim::ParsedCommand> parsed = sim::ParseCommandText(net.sent[0]);
    ASSERT_TRUE(parsed.has_value());
    // The third parameter, after tick and player, is the check value. The cast compares its bits,
    // whatever sign the parsed number has.
    EXPECT_EQ(static_cast<uint32_t>(parsed->params[2]), 0xFFFFFFFFu);
}

TEST_F(SyncTraceTest, TheDumpWritesTheRingFromTheOldestLineBetweenFramesAndEmptiesIt) {
    for (int32_t i = 1; i <= SyncTraceSize + 1; ++i) AddTraceLine("line " + std::to_string(i));
    DumpSyncTrace();
    const std::vector<std::string> log = ScriptLogLines();
    const std::string dashes(68, '-');
    // Six lines of heading, the whole ring, and three lines of closing frame.
    ASSERT_EQ(log.size(), 6u + SyncTraceSize + 3u);
    EXPECT_EQ(log[0], "");
    EXPECT_EQ(log[1], "");
    EXPECT_EQ(log[2], dashes);
    EXPECT_TRUE(std::regex_match(log[3], std::regex("DUMPED: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"))) << log[3];
    EXPECT_EQ(log[4], dashes);
    EXPECT_EQ(log[5], "");
    EXPECT_EQ(log[6], "line 2");
    EXPECT_EQ(log[6 + SyncTraceSize - 1], "line 10001");
    EXPECT_EQ(log[6 + SyncTraceSize], dashes);
    EXPECT_EQ(log[6 + SyncTraceSize + 1], "");
    EXPECT_EQ(log[6 + SyncTraceSize + 2], "");
    EXPECT_TRUE(RingLines().empty());
    EXPECT_EQ(SyncTrace.next, 0);
    EXPECT_TRUE(SyncTraceDumped);

    // A ring that has not gone round: its lines in order, the empty slots left out.
    AddTraceLine("a");
    AddTraceLine("b");
    // Writes again although SyncTraceDumped is still true: the rule of one dump per failure is
    // kept by SyncVoteStep, not by the dump itself.
    DumpSyncTrace();
    const std::vector<std::string> second = ScriptLogLines();
    // The second dump is appended to the same file: nine frame lines and the two trace lines make
    // 11.
    ASSERT_EQ(second.size(), log.size() + 11u);
    EXPECT_EQ(second[log.size() + 6], "a");
    EXPECT_EQ(second[log.size() + 7], "b");
    EXPECT_EQ(second[log.size() + 8], dashes);
}

// The players of the table send their values for tick 200 (in the order the case lists them) until the check fails;
// then the vote runs on the machine of the local player.
TEST_F(SyncTraceTest, TheVoteLetsTheMajorityGoOnAndEndsTheGameOfTheOthers) {
    constexpr uint32_t A = 0xAAAA0001u, B = 0xBBBB0002u;
    struct Sent {
        int32_t player;
        uint32_t value;
    };
    struct Case {
        const char* name;
        int32_t players;
        std::initializer_list<int32_t> inactive;
        std::vector<Sent> sent;
        int32_t local;
        bool goesOn;
    };
    // In the case with an inactive player, counting player 2 would give B two votes to one.
    // Without that vote A and B tie, and player 0 goes on with A. In the last case player 3 sent
    // nothing and so cannot be in the majority, even though nobody disagreed with it.
    const Case cases[] = {
        {"the minority loses", 3, {}, {{0, A}, {1, B}, {2, B}}, 0, false},
        {"the majority goes on", 3, {}, {{0, A}, {1, B}, {2, B}}, 1, true},
        {"a tie keeps the first value", 2, {}, {{0, A}, {1, B}}, 0, true},
        {"a tie: the later value loses", 2, {}, {{0, A}, {1, B}}, 1, false},
        {"an inactive player's value does not count", 3, {2}, {{2, B}, {0, A}, {1, B}}, 0, true},
        {"a silent player holds no value", 4, {}, {{0, A}, {1, B}, {2, B}}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::ResetWorldState();
        sim::ClearSyncChecks();
        zorl::ClearScriptGameState();
        ResetSyncTrace();
        Players(c.players, c.inactive);
        world::CurrentTick = 200;
        for (const Sent& s : c.sent) sim::CheckSyncValues(200, s.player, s.value);
        // The check waits for all active players, so with one of them silent no failure has been
        // declared yet.
        if (sim::SyncFailure == nullptr) {
            // A player stayed silent: the record expires at the next line after the time allowed.
            world::CurrentTick = 200 + sim::SyncExpiryTicks + 1;
            sim::CheckSyncValues(200, 0, A);
        }
        ASSERT_NE(sim::SyncFailure, nullptr);
        core::LogPlayerNumber = c.local;
        // The vote needs a tick strictly past the delay, hence the extra 1.
        world::CurrentTick = sim::SyncFailure->tick + SyncVoteDelay + 1;
        SyncVoteStep();
        EXPECT_EQ(sim::SyncFailure == nullptr, c.goesOn);
        // A single step past the delay both dumps and votes. The loser keeps the failure and the
        // dumped flag, while going on clears both.
        EXPECT_EQ(SyncTraceDumped, !c.goesOn);
        EXPECT_EQ(zorl::ScriptGameState.missionResult.kind, c.goesOn ? zorl::VarKind::Empty : zorl::VarKind::List);
        if (!c.goesOn) {
            const zorl::ListNode* first = zorl::ScriptGameState.missionResult.first;
            ASSERT_NE(first, nullptr);
            // The mission result of a losing machine is a list of exactly two values, the number
            // 10 and an empty string.
            EXPECT_EQ(zorl::var_to_int(first->value), 10);
            ASSERT_NE(first->next, nullptr);
            EXPECT_EQ(first->next->value.kind, zorl::VarKind::String);
            EXPECT_EQ(zorl::var_to_string(first->next->value), "");
            EXPECT_EQ(first->next->next, nullptr);
        }
    }
}

TEST_F(SyncTraceTest, WhileAFailureIsPendingTheTraceIsDumpedOnceAndTheVoteWaitsPastAHundredTicks) {
    constexpr uint32_t A = 17, B = 23;
    Players(3);
    core::LogPlayerNumber = 1;
    world::CurrentTick = 300;
    AddTraceLine("before the failure");
    sim::CheckSyncValues(300, 0, A);
    sim::CheckSyncValues(300, 1, B);
    sim::CheckSyncValues(300, 2, B);
    ASSERT_NE(sim::SyncFailure, nullptr);

    UpdateMessageLines();
    EXPECT_EQ(MessageLines.count, 1);
    EXPECT_EQ(MessageLines.lines[0], u"^FFFFFFSynchronization lost");

    // The tick itself is the loop variable. The first step, at 300, dumps the ring before any
    // "after the dump" line is added, so finding one of those lines in the log would mean a second
    // dump.
    for (world::CurrentTick = 300; world::CurrentTick <= 400; ++world::CurrentTick) {
        SyncVoteStep();
        AddTraceLine("after the dump");
    }
    EXPECT_NE(sim::SyncFailure, nullptr) << "nothing happens up to the failed tick + 100";
    const std::vector<std::string> log = ScriptLogLines();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("DUMPED: "); }), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "before the failure"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "after the dump"), log.end());

    // Players 1 and 2 agree on 23 against 17, so this machine, player 1, goes on: the failure is
    // cleared, no mission result is set and the message goes away.
    world::CurrentTick = 401;
    SyncVoteStep();
    EXPECT_EQ(sim::SyncFailure, nullptr);
    EXPECT_FALSE(SyncTraceDumped);
    EXPECT_EQ(zorl::ScriptGameState.missionResult.kind, zorl::VarKind::Empty);
    UpdateMessageLines();
    EXPECT_EQ(MessageLines.count, 0);
}

}  // namespace
}  // namespace flow
