// The command interpreter replayed on a small battlefield: the texts go in, the queues and the script events come
// out; the voice's draws, the synchronisation check, the sender's authority, the unit operations and the tick's
// call of the queue.
#include "simulation/command_interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/command_queue.h"
#include "simulation/sim_hooks.h"
#include "simulation/sync_check.h"
#include "simulation/unit_operations.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/simulation_test.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"
#include "world/side_options.h"

namespace sim {
namespace {

using namespace world;
using fixtures::MakeAt;
namespace tiny = fixtures::tiny;

// The text of a unit command as the writers make it.
std::string Text(char mode, uint8_t letter, std::vector<int32_t> units, std::vector<int32_t> params = {}) {
    // Units and parameters are copied as given, with no check of ids or ranges, so a test can
    // build texts that the interpreter has to refuse. Parameters left out keep whatever a fresh
    // ParsedCommand holds.
    ParsedCommand c;
    c.mode = static_cast<uint8_t>(mode);
    c.letter = letter;
    c.units = std::move(units);
    for (size_t i = 0; i < params.size(); ++i) c.params[i] = params[i];
    return FormatCommandText(c);
}

// Builds the commands that name no units. What a, b and v mean depends on the letter: tick, player
// and value for ':', and the side, the other side and the attitude for '+'. The fourth parameter
// is 0 in these texts.
std::string FamilyText(uint8_t letter, int32_t a, int32_t b, int32_t v) {
    ParsedCommand c;
    c.letter = letter;
    c.params = {a, b, v, 0};
    return FormatCommandText(c);
}

// The queue as "letter x y >target p1 p2" per order, "*" for a repeating one; "none" when empty.
std::string Queue(const tmapobject* o) {
    if (o->orders == nullptr) return "none";
    std::string text;
    for (const OrderNode* n = o->orders; n != nullptr; n = n->next) {
        if (!text.empty()) text += ", ";
        text += static_cast<char>(n->letter);
        text += " " + std::to_string(n->x) + " " + std::to_string(n->y);
        if (n->target) text += " >" + std::to_string(n->target->id);
        // The pair is left out when both parameters are zero, so an attack reads "A 0 0 >7", while
        // the parameters 2 and 0 give "2/0". Expected strings in the tests must follow this, or
        // they fail on the text alone.
        if (n->param1 != 0 || n->param2 != 0) text += " " + std::to_string(n->param1) + "/" + std::to_string(n->param2);
        if (n->repeat) text += " *";
    }
    return text;
}

// Shared battlefield: three humans, a crewed vehicle and a factory on side 1, one soldier of side
// 2, and an oil crate. Tests rely on the positions set here, such as the second human at (12, 10)
// being two hexes from the first, so moving a unit changes the expected results further down.
class CommandInterpreterTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(40, 30);
        first = Human({1, 1, 10, 10, 0}, tiny::Soldier);
        second = Human({1, 1, 12, 10, 0}, tiny::Engineer);
        third = Human({1, 1, 14, 10, 0}, tiny::Soldier);
        enemy = Human({2, 2, 20, 20, 0}, tiny::Soldier);
        vehicle = Vehicle({1, 1, 16, 16, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        driver = vehicle->driver.get();
        crate = Crate({0, 0, 8, 14, 0}, Material::Oil, 3);
        factory = Building({1, 1, 26, 8, 0}, tiny::Factory);
        ASSERT_TRUE(first && second && third && enemy && vehicle && driver && crate && factory);
        PlayerSide = 1;
        // The interpreter sees a clock standing at 5000 ms, which lets a test expect an exact
        // alert time.
        clockGuard.emplace(platform::CurrentClock, platform::SetClock, &clock);
    }
    void TearDown() override {
        // The guard is dropped before the base class tears down, so that part no longer runs on
        // the fixture's clock.
        clockGuard.reset();
        SimulationTest::TearDown();
    }

    // The objects whose queues are cleared before a table row and compared after it. The crate is
    // not among them. A new unit in the fixture has to be added here, or a stray order given to it
    // goes unnoticed.
    std::vector<tmapobject*> All() const { return {first, second, third, enemy, vehicle, driver, factory}; }
    std::vector<std::string> Events() { return hooks().Calls(fixtures::HookGroup::Scripts); }
    fixtures::RecordingWorldHooks& hooks() { return RecordHooks(); }

    tclovek* first = nullptr;
    tclovek* second = nullptr;
    tclovek* third = nullptr;
    tclovek* enemy = nullptr;
    tvehicle* vehicle = nullptr;
    tclovek* driver = nullptr;
    tcrate* crate = nullptr;
    tbuilding* factory = nullptr;
    platform::FakeClock clock{5000};
    std::optional<platform::ScopedDevice<platform::Clock>> clockGuard;
};

TEST_F(CommandInterpreterTest, ReplayedTextsGiveTheirQueuesAndEvents) {
    const int32_t f = first->id, s = second->id, d = driver->id, v = vehicle->id;
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> texts;
        std::vector<std::pair<tmapobject**, std::string>> queues;  // every other object keeps no orders
        std::vector<std::string> events;
    };
    // The table holds pointers to tmapobject pointers, and the address of a tclovek pointer does
    // not convert to that type even though the class pointer itself does. These base-class copies
    // provide addresses of the right type.
    tmapobject* firstO = first;
    tmapobject* secondO = second;
    tmapobject* driverO = driver;
    tmapobject* vehicleO = vehicle;
    tmapobject* factoryO = factory;
    // The second argument of event 48 is the character code of the command's letter: 77 is 'M',
    // and in the rows below 65 is 'A', 85 is 'U', 99 is 'c', 113 is 'q' and 126 is '~'. It follows
    // the letter sent, not the letter of the order made, which is why the row with c expects 99
    // although its order is s.
    const std::string m48 = "RaiseScriptEvent(48, 77)";
    const std::vector<Case> cases = {
        {"M, then +M back to the first place, makes the whole queue repeat as a",
         nullptr,
         {Text('>', 'M', {f}, {20, 12}), Text('+', 'M', {f}, {22, 12}), Text('+', 'M', {f}, {24, 12}),
          Text('+', 'M', {f}, {20, 12})},
         {{&firstO, "a 20 12 *, a 22 12 *, a 24 12 *, a 20 12 *"}},
         {m48, m48, m48, m48}},
        {"A on a removed target: no order, no event", nullptr, {Text('>', 'A', {f}, {1999})}, {}, {}},
        {"A on a human inside a vehicle aims at the vehicle",
         nullptr,
         {Text('>', 'A', {f}, {d})},
         {{&firstO, "A 0 0 >" + std::to_string(v)}},
         {"RaiseScriptEvent(48, 65)"}},
        {"M without units raises the event", nullptr, {"000000>M0000 to:0010,0010 "}, {}, {m48}},
        {"mode & does nothing",
         nullptr,
         {"000000&M0001:" + std::string(4 - std::to_string(f).size(), '0') + std::to_string(f) + " to:0010,0010 "},
         {},
         {}},
        {"mode ? makes no order but raises the event", nullptr, {"000000?M0001:0001 to:0010,0010 "}, {}, {m48}},
        {"U with > for a driver goes to the vehicle",
         nullptr,
         {Text('>', 'U', {d})},
         {{&vehicleO, "U 0 0"}},
         {"RaiseScriptEvent(48, 85)"}},
        {"U with + for a driver goes to the driver",
         nullptr,
         {Text('+', 'U', {d})},
         {{&driverO, "U 0 0"}},
         {"RaiseScriptEvent(48, 85)"}},
        {"c on the oil crate takes its material and drops the transport",
         [&] { first->transport = factory; },
         {Text('>', 'c', {f}, {8, 14})},
         {{&firstO, "s 8 14 2/0"}},
         {"RaiseScriptEvent(48, 99)"}},
        {"k with area 0: no order, no event", nullptr, {Text('>', 'k', {f}, {0})}, {}, {}},
        {"k past the area count: no order, no event", nullptr, {Text('>', 'k', {f}, {1})}, {}, {}},
        {"q gives the other object the order L",
         nullptr,
         {Text('>', 'q', {f}, {30, 5, s})},
         {{&secondO, "L 30 5 " + std::to_string(f) + "/0"}},
         {"RaiseScriptEvent(48, 113)"}},
        {"~ appends the factory's product as j and makes it repeat",
         [&] {
             factory->activity = 23;
             // The four values come back packed two to a parameter, the first in the low byte: 1 +
             // 2 * 256 = 513 and 1 + 3 * 256 = 769, which gives the "513/769" expected for this
             // row.
             factory->research[1] = 1, factory->research[2] = 2, factory->research[3] = 1, factory->research[4] = 3;
         },
         {Text('>', '~', {factory->id})},
         {{&factoryO, "j 0 0 513/769 *"}},
         {"RaiseScriptEvent(48, 126)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Queues, the first human's transport and the recorded calls are reset before the row's
        // own setUp runs, so that what setUp prepares is not wiped. The factory's activity and
        // research are not put back here, so a row placed after the one with ~ would start with
        // them.
        for (tmapobject* o : All()) ClearOrders(o);
        first->transport = nullptr;
        hooks().ClearCalls();
        if (c.setUp) c.setUp();
        for (const std::string& t : c.texts) {
            // An empty text would carry no command, and a row that expects no order and no event
            // would then pass without testing anything.
            ASSERT_FALSE(t.empty());
            ExecuteCommand(t);
        }
        for (tmapobject* o : All()) {
            std::string expected = "none";
            for (const auto& [who, queue] : c.queues) {
                if (*who == o) expected = queue;
            }
            EXPECT_EQ(Queue(o), expected) << "#" << o->id;
        }
        EXPECT_EQ(Events(), c.events);
        // This check picks its row by the start of the description, so rewording "c on the oil
        // crate" would silently switch it off. It shows that the transport set by setUp is gone
        // after the command.
        if (std::string(c.what).rfind("c on", 0) == 0) {
            EXPECT_FALSE(first->transport);
        }
    }
}

TEST_F(CommandInterpreterTest, MOnAnEmptyVehicleBoardsIt) {
    // The fixture's vehicle comes with a driver, who has to get out first for the vehicle to count
    // as empty.
    LeaveVehicle(*driver, 17, 18);
    ASSERT_FALSE(vehicle->driver);
    // The parameter of m here is an object's id, not a place. With nobody driving, the order made
    // is E aimed at the vehicle, and its own coordinates stay 0.
    ExecuteCommand(Text('>', 'm', {first->id}, {vehicle->id}));
    EXPECT_EQ(Queue(first), "E 0 0 >" + std::to_string(vehicle->id));
}

TEST_F(CommandInterpreterTest, AnUnaffordableProductionHintsOnlyTheFactorysPlayer) {
    const std::string text =
        Text('>', 'j', {factory->id}, {tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun});
    for (uint8_t playerSide : {1, 2}) {
        SCOPED_TRACE(playerSide);
        PlayerSide = playerSide;
        // The pass for side 1 leaves the alert set, so it is zeroed before each pass; otherwise
        // the second could not show that the other player's game leaves it alone.
        factory->alertUntilMs = 0;
        hooks().ClearCalls();
        ExecuteCommand(text);
        EXPECT_EQ(Queue(factory), "none");
        std::vector<std::string> hints;
        for (const std::string& call : hooks().Calls(fixtures::HookGroup::Shell)) {
            // The comparison starts at the first comma of the recorded call, so the first argument
            // of AddHint is not checked, and the remaining ones are.
            if (call.rfind("AddHint(", 0) == 0) hints.push_back(call.substr(call.find(", ")));
        }
        if (playerSide == 1) {
            EXPECT_EQ(hints, std::vector<std::string>{", 10000, 2, " + std::to_string(factory->id) + ", -1)"});
            // 6000 is the fake clock's 5000 plus 1000 ms.
            EXPECT_EQ(factory->alertUntilMs, 6000);
        } else {
            EXPECT_TRUE(hints.empty());
            EXPECT_EQ(factory->alertUntilMs, 0);
        }
    }
}

TEST_F(CommandInterpreterTest, StopEndsHidingAndMarksStepThroughTheirStates) {
    // The activity is set by hand, without an order, so what changes below comes from S itself.
    first->activity = 43;
    ExecuteCommand(Text('>', 'S', {first->id}));
    EXPECT_EQ(first->activity, 0u);
    EXPECT_EQ(first->activityValue2, 1);
    EXPECT_EQ(first->activityValue1, 2);
    EXPECT_TRUE(first->activityFlag);
    EXPECT_TRUE(first->unitMode);
    EXPECT_EQ(first->state, 3);

    struct Case {
        uint8_t letter;
        int16_t before, after;
    };
    // Letter 8 changes just one of the three values, -2, which becomes -1. Letter 9 turns 0 and -1
    // into -2 and takes -2 back to -1, so sending it repeatedly from 0 gives -2, -1, -2 and so on.
    const Case cases[] = {{'8', 0, 0}, {'8', -1, -1}, {'8', -2, -1}, {'9', 0, -2}, {'9', -1, -2}, {'9', -2, -1}};
    for (const Case& c : cases) {
        // The mark is written directly before each command, so the rows do not depend on one
        // another. Index 3 matches the parameter sent.
        first->sideMark[3] = c.before;
        ExecuteCommand(Text('>', c.letter, {first->id}, {3}));
        EXPECT_EQ(first->sideMark[3], c.after) << c.letter << " from " << c.before;
    }
}

TEST_F(CommandInterpreterTest, VoiceDrawsOncePerUnforcedHumanCall) {
    struct Case {
        const char* what;
        std::string text;
        int draws;
    };
    // The first row has four units but three draws, because the vehicle adds none. In the second
    // the two humans share a single draw.
    const std::vector<Case> cases = {
        {"M for three humans and a vehicle", Text('>', 'M', {first->id, second->id, third->id, vehicle->id}, {5, 5}),
         3},
        {"* for two humans", Text('>', '*', {first->id, second->id}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::SetRandomStreamSeed(7, 4242);
        ExecuteCommand(c.text);
        const uint32_t after = core::RandomStreamSeed(7);
        // The count is checked by replay: the stream is set back to the same seed and drawn the
        // expected number of times, and both runs must end on the same seed. One draw more or less
        // in the interpreter would put every later use of stream 7 out of step with this model.
        core::SetRandomStreamSeed(7, 4242);
        for (int i = 0; i < c.draws; ++i) core::RandomStream7(100);
        EXPECT_EQ(after, core::RandomStreamSeed(7));
    }
}

TEST_F(CommandInterpreterTest, TheSyncCheckFreesAgreedTicksAndFailsOnMismatchOrSilence) {
    PlayerTable.count = 3;
    PlayerTable.players[0].active = true;
    PlayerTable.players[1].active = true;
    PlayerTable.players[2].active = false;
    // The value is taken as 64 bits so that numbers too large for int32_t can be written plainly,
    // then narrowed: 4000000000 becomes 4000000000 - 4294967296 = -294967296. Both players' lines
    // go through the same narrowing, so equal values stay equal.
    const auto line = [](int32_t tick, int32_t player, int64_t value) {
        ExecuteCommand(FamilyText(':', tick, player, static_cast<int32_t>(value)));
    };
    // Agreeing values (beyond the 31-bit range) free the record once both are in.
    line(100, 0, 4000000000);
    // Player 0 has reported and player 1 has not, so the record stays. Player 2 is inactive and is
    // not waited for, which is why the second line is enough to free it.
    ASSERT_TRUE(SyncCheckList);
    EXPECT_EQ(SyncCheckList->tick, 100);
    line(100, 1, 4000000000);
    EXPECT_FALSE(SyncCheckList);
    EXPECT_EQ(SyncFailure, nullptr);
    // An index outside 0..11 is ignored.
    line(100, 12, 1);
    EXPECT_FALSE(SyncCheckList);
    // A mismatch once nobody waits.
    line(200, 0, 5);
    line(200, 1, 6);
    ASSERT_NE(SyncFailure, nullptr);
    EXPECT_EQ(SyncFailure->tick, 200);
    // While it is set, lines change nothing.
    line(300, 0, 5);
    EXPECT_EQ(SyncCheckList->tick, 200);
    // Clearing also resets SyncFailure. Without it the lines of the next part would be ignored, as
    // the step above has just shown.
    ClearSyncChecks();
    // A silent player expires past T + 2100, not at it.
    CurrentTick = 400 + 2100;
    line(400, 0, 5);
    EXPECT_EQ(SyncFailure, nullptr);
    // No tick runs here, so the line sent again is what brings the expiry to light: 2501 - 400 =
    // 2101 is one past the limit, whereas 2500 - 400 = 2100 was still in time.
    CurrentTick = 400 + 2101;
    line(400, 0, 5);
    ASSERT_NE(SyncFailure, nullptr);
    EXPECT_EQ(SyncFailure->tick, 400);
    ClearSyncChecks();
    // The twelfth player of a network game counts like the first.
    PlayerTable.count = 12;
    // Index 11 is the last one accepted, 12 having been ignored above. Player 1 is switched off so
    // that player 0's line alone would complete the record if index 11 were not waited for.
    PlayerTable.players[11].active = true;
    PlayerTable.players[1].active = false;
    line(500, 0, 7);
    ASSERT_TRUE(SyncCheckList) << "waiting for player 11";
    line(500, 11, 7);
    EXPECT_FALSE(SyncCheckList);
    EXPECT_EQ(SyncFailure, nullptr);
}

TEST_F(CommandInterpreterTest, ASenderCommandsOnlyItsOwnSide) {
    PlayerTable.count = 2;
    PlayerTable.players[0] = {true, "zero", 1};
    PlayerTable.players[1] = {true, "one", 2};
    tclovek* other = Human({3, 2, 30, 20, 0}, tiny::Soldier);
    // One text names a unit of side 3 and one of side 2, so it shows that authority is judged unit
    // by unit: sender 1 moves its own soldier, and the other one in the same command stays without
    // an order.
    const std::string move = Text('>', 'M', {other->id, enemy->id}, {5, 5});
    // This changes the attitude of side 3, and the synchronisation line below speaks for player 0,
    // so neither is for player 1 of side 2 to send.
    const std::string attitude = FamilyText('+', 3, 1, Attitude::Friend);
    const std::string check = FamilyText(':', 100, 0, 7);
    // Puts the attitudes in a known state, where side 3 regards side 1 as an enemy. The refused
    // command must leave exactly that.
    ResetSideAttitudes();
    PlayerTable.players[0].active = true;

    const std::string hold = FamilyText(SideOptionLetter, 150, 3, 1);
    ExecuteCommand(move, 1);
    ExecuteCommand(attitude, 1);
    ExecuteCommand(check, 1);
    ExecuteCommand(hold, 1);
    EXPECT_EQ(SideHoldMode[3], 0);
    EXPECT_EQ(Queue(other), "none");
    EXPECT_EQ(Queue(enemy), "M 5 5");  // side 2 is the sender's
    EXPECT_EQ(SideAttitudes[3][1], Attitude::Enemy);
    EXPECT_FALSE(SyncCheckList);

    // The same four texts without a sender are all carried out, which proves that they were well
    // formed and that the refusals above came from the sender alone.
    ExecuteCommand(move);
    ExecuteCommand(attitude);
    ExecuteCommand(check);
    ExecuteCommand(hold);
    EXPECT_EQ(SideHoldMode[3], 1);
    EXPECT_EQ(Queue(other), "M 5 5");
    EXPECT_EQ(SideAttitudes[3][1], Attitude::Friend);
    EXPECT_TRUE(SyncCheckList);
    // Player 0's line left a record waiting for player 1; it is dropped here so that it does not
    // outlast the test.
    ClearSyncChecks();
}

TEST_F(CommandInterpreterTest, ATeleportOntoAnOccupiedHexFailsAtOnceOrDrawsItsCandidates) {
    const uint32_t seed = core::RandomStreamSeed(6);
    // With range 0 there is no other hex to try, so the call has to fail before it draws anything:
    // the seed, the position and the map's occupant all stay as they were.
    EXPECT_FALSE(TeleportObject(first, second->x, second->y, 0));
    EXPECT_EQ(first->x, 10);
    EXPECT_EQ(first->y, 10);
    EXPECT_EQ(MapCell(10, 10).occupant, first);
    EXPECT_EQ(core::RandomStreamSeed(6), seed);

    // A model of the draws: candidate i within c = 5 i / 100 of the hex, r1, r2 below 2c + 1, r3 below 6.
    const int32_t tx = second->x, ty = second->y;
    int32_t mx = 0, my = 0, md = 0;
    for (int32_t i = 1; i <= 100; ++i) {
        // The integer division widens the search in steps: c is 0 for i from 1 to 19, which tries
        // just the occupied hex itself, becomes 1 at i = 20 and reaches 5 only at i = 100. Even
        // the tries with c = 0 consume their draws.
        const int32_t c = 5 * i / 100;
        const int32_t r1 = core::RandomStream6(2 * c + 1), r2 = core::RandomStream6(2 * c + 1);
        // The third draw is made for rejected candidates too. Skipping it for them would shift the
        // draws that follow and change the hex found.
        const int32_t r3 = core::RandomStream6(6);
        mx = tx + r1 - c, my = ty + r2 - c, md = r3;
        const tmapobject* at = IsHexOnMap(mx, my) ? MapCell(mx, my).occupant : nullptr;
        if (at == nullptr) break;
    }
    const uint32_t modelSeed = core::RandomStreamSeed(6);
    // The stream is rewound so that the real call starts from the same seed as the model. Ending
    // on the same seed afterwards means that it tried as many candidates.
    core::SetRandomStreamSeed(6, seed);
    ASSERT_TRUE(TeleportObject(first, tx, ty, 5));
    EXPECT_EQ(core::RandomStreamSeed(6), modelSeed);
    // The call merely starts the teleport: the hex and direction are stored as activity
    // parameters, and the human still stands at (10, 10) when it returns.
    EXPECT_EQ(first->activityParam1, mx);
    EXPECT_EQ(first->activityParam2, my);
    EXPECT_EQ(first->activityParam3, md);
    EXPECT_EQ(first->activity, TeleportingActivity);
    EXPECT_EQ(first->x, 10);
    EXPECT_EQ(first->y, 10);
}

TEST_F(CommandInterpreterTest, ADisplacementThrowsAlongTheDirectionByTheDrawnOffsets) {
    const uint32_t seed = core::RandomStreamSeed(6);
    // A building is not thrown, and the unchanged seed shows that it is turned away before the
    // first draw.
    DisplaceObject(factory, 4, 0);
    EXPECT_EQ(core::RandomStreamSeed(6), seed);
    // The first try (g = 0) on open ground: a draw not used, side offset below 1 minus 4, along offset below 2
    // minus 1; facing 0 leaves the offset as it is.
    core::RandomStream6(6);
    // A draw below 1 can only give 0, so side is -4, yet the call is still made to keep the stream
    // in step. The along offset is -1 or 0, so the human at (10, 10) is sent to y = 6 and x = 9 or
    // 10.
    const int32_t side = core::RandomStream6(1) - 4;
    const int32_t along = core::RandomStream6(2) - 1;
    const uint32_t modelSeed = core::RandomStreamSeed(6);
    core::SetRandomStreamSeed(6, seed);
    DisplaceObject(first, 4, 0);
    EXPECT_EQ(core::RandomStreamSeed(6), modelSeed);
    EXPECT_EQ(first->activity, TeleportingActivity);
    EXPECT_EQ(first->activityParam1, 10 + along);
    EXPECT_EQ(first->activityParam2, 10 + side);
}

TEST_F(CommandInterpreterTest, ApproachingTheFirstOrderNeedsMoreThanTwoHexes) {
    // With no orders there is nothing to approach. The move to (12, 10) that follows is exactly
    // two hexes away, which is not enough either.
    EXPECT_FALSE(ApproachFirstOrder(*first));
    ExecuteCommand(Text('>', 'M', {first->id}, {12, 10}));
    EXPECT_FALSE(ApproachFirstOrder(*first));
    ExecuteCommand(Text('>', 'A', {first->id}, {enemy->id}));
    EXPECT_TRUE(ApproachFirstOrder(*first));
    // The new P order goes in front and the attack stays behind it. Its place (20, 20) is the
    // enemy's hex, since the attack's own coordinates are 0.
    EXPECT_EQ(Queue(first), "P 20 20, A 0 0 >" + std::to_string(enemy->id));
}

TEST_F(CommandInterpreterTest, CallForHelpReachesFreeAlliedUnitsAroundTheCentre) {
    // The centre (12, 10) holds the second human; the first and third stand in ring 2, an enemy in ring 1 and a
    // friend out of unit mode in ring 1 too.
    for (tclovek* h : {first, second, third}) h->unitMode = true;
    // Gives the third human something to do. It stands within range and in unit mode, so having an
    // order is what keeps the call from reaching it.
    ExecuteCommand(Text('>', 'M', {third->id}, {3, 3}));
    tclovek* wild = Human({2, 2, 12, 11, 0}, tiny::Soldier);
    wild->unitMode = true;
    tclovek* resting = Human({1, 1, 13, 10, 0}, tiny::Soldier);
    resting->unitMode = false;
    // The caller stands far outside the two rings but receives the same order, whose first
    // parameter is the radius 2.
    tclovek* caller = Human({1, 1, 30, 25, 0}, tiny::Soldier);
    CallForHelp(*caller, 12, 10, 2);
    EXPECT_EQ(Queue(caller), "+ 12 10 2/0");
    EXPECT_EQ(Queue(first), "+ 12 10 2/0");
    EXPECT_EQ(Queue(second), "none");  // the centre is not visited
    EXPECT_EQ(Queue(third), "M 3 3");
    EXPECT_EQ(Queue(wild), "none");
    EXPECT_EQ(Queue(resting), "none");
}

TEST_F(CommandInterpreterTest, ADriverGetsOutCrawlingOrOfADyingVehicle) {
    driver->crawl = true;
    vehicle->dying = 1;
    const int32_t d = driver->id, v = vehicle->id;
    // Drops the calls recorded so far, so the event list below holds what getting out raises.
    hooks().ClearCalls();
    ExitVehicleAtBestHex(*vehicle);
    EXPECT_FALSE(vehicle->driver);
    EXPECT_FALSE(driver->container);
    EXPECT_FALSE(driver->crawl);
    // Reading the letter through a null check makes a missing order fail the expectation instead
    // of crashing the test.
    EXPECT_EQ(driver->orders != nullptr ? driver->orders->letter : 0, 'c');
    EXPECT_EQ(Events(),
              std::vector<std::string>{"RaiseScriptEvent(61, " + std::to_string(d) + ", " + std::to_string(v) + ")"});
}

// A fake network that hands out the tick's texts.
class FakeNet : public SimHooks {
public:
    std::vector<TickCommand> texts;
    // Hands out the texts from the front, one per call, and reports the end with nullopt. An empty
    // text is still a command and not the end, a difference that the test below depends on.
    std::optional<TickCommand> NetTakeTickCommand() override {
        if (texts.empty()) return std::nullopt;
        TickCommand c = texts.front();
        texts.erase(texts.begin());
        return c;
    }
};

TEST_F(CommandInterpreterTest, InAMultiplayerGameTheLocalQueueWaitsForTheTick) {
    FakeNet net;
    platform::ScopedDevice<SimHooks> netGuard(CurrentSimHooks, SetSimHooks, &net);
    MultiplayerGame = true;
    PlayerTable.count = 1;
    PlayerTable.players[0] = {true, "zero", 1};
    // The empty text comes first, so the tick has to go on past it to reach the move for the
    // second human.
    net.texts = {{"", 0}, {Text('>', 'M', {second->id}, {7, 7}), 0}};
    PostLocalCommand(Text('>', 'M', {first->id}, {6, 6}));
    RunTickCommands(true);
    EXPECT_EQ(Queue(second), "M 7 7");
    EXPECT_EQ(Queue(first), "none");
    // The text posted locally was kept during the first call, not dropped. Calling with false
    // carries it out.
    RunTickCommands(false);
    EXPECT_EQ(Queue(first), "M 6 6");
    MultiplayerGame = false;
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// Parameters that index a rules table come from peers: one outside its table (the last valid value beside the first
// invalid one) makes the command give no order and raise no event; an attitude outside 0..2 changes nothing.
TEST_F(CommandInterpreterTest, AParameterPastItsRulesTableGivesNoOrderAndNoEvent) {
    const int32_t f = first->id, fac = factory->id;
    struct Case {
        const char* what;
        std::string text;
        tmapobject* unit;
        bool orders;
    };
    // In the last row 257 is 1 + 256: cut to a byte it would look like the valid chassis 1, so the
    // range must be checked on the full number, before the parts are packed. The j rows use mode +
    // because with > the factory can refuse a product for its cost, as an earlier test shows, and
    // that would hide the result of the range check.
    const std::vector<Case> cases = {
        {"B with the last building type", Text('>', 'B', {second->id}, {20, 20, BuildingCount, 0}), second, true},
        {"B one past the building table", Text('>', 'B', {second->id}, {20, 20, BuildingCount + 1, 0}), second, false},
        {"B with building type 0", Text('>', 'B', {second->id}, {20, 20, 0, 0}), second, false},
        {"b with the last kind", Text('>', 'b', {fac}, {BuildingKind::Eon}), factory, true},
        {"b past the kinds", Text('>', 'b', {fac}, {BuildingKind::Eon + 1}), factory, false},
        {"i with the last technology", Text('>', 'i', {fac}, {MaxTechnology}), factory, true},
        {"i past the technologies", Text('>', 'i', {fac}, {MaxTechnology + 1}), factory, false},
        {"i with technology 0", Text('>', 'i', {fac}, {0}), factory, false},
        {"P with the last class", Text('>', 'P', {f}, {ClassCount}), first, true},
        {"P past the classes", Text('>', 'P', {f}, {ClassCount + 1}), first, false},
        {"w with the last weapon", Text('>', 'w', {fac}, {WeaponCount}), factory, true},
        {"w past the weapons", Text('>', 'w', {fac}, {WeaponCount + 1}), factory, false},
        {"- with animation 33", Text('>', '-', {f}, {33}), first, true},
        {"- with animation 34", Text('>', '-', {f}, {34}), first, false},
        {"- with animation 0", Text('>', '-', {f}, {0}), first, false},
        {"j with the last parts", Text('+', 'j', {fac}, {ChassisCount, EngineCount, ControlCount, WeaponCount}),
         factory, true},
        {"j past the chassis", Text('+', 'j', {fac}, {ChassisCount + 1, 1, 1, 2}), factory, false},
        {"j past the engines", Text('+', 'j', {fac}, {1, EngineCount + 1, 1, 2}), factory, false},
        {"j past the controls", Text('+', 'j', {fac}, {1, 1, ControlCount + 1, 2}), factory, false},
        {"j past the weapons", Text('+', 'j', {fac}, {1, 1, 1, WeaponCount + 1}), factory, false},
        {"j with a part that wraps into the next byte", Text('+', 'j', {fac}, {257, 1, 1, 2}), factory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (tmapobject* o : All()) ClearOrders(o);
        hooks().ClearCalls();
        ASSERT_FALSE(c.text.empty());
        ExecuteCommand(c.text);
        // Both signs are checked, since a refused command that still raised its event would let
        // scripts react to an order nobody has. An accepted one raises exactly one event.
        EXPECT_EQ(c.unit->orders != nullptr, c.orders) << Queue(c.unit);
        EXPECT_EQ(Events().size(), c.orders ? 1u : 0u);
    }

    // The attitude of "+": 0..2 taken, 3 and beyond leave the table as it was.
    SideAttitudes[1][2] = 2;
    for (const int32_t value : {3, 255, 9999}) {
        ExecuteCommand(FamilyText(AttitudeLetter, 1, 2, value));
        EXPECT_EQ(SideAttitudes[1][2], 2) << value;
    }
    // A valid value on the same path does change the table, so the refusals above are due to the
    // value and not to a command that goes nowhere.
    ExecuteCommand(FamilyText(AttitudeLetter, 1, 2, 0));
    EXPECT_EQ(SideAttitudes[1][2], 0);
    AlliedVictory[1] = 1;
    // With the same side given twice, the flag to watch is AlliedVictory, which must also survive
    // a value out of range.
    ExecuteCommand(FamilyText(AttitudeLetter, 1, 1, 3));
    EXPECT_EQ(AlliedVictory[1], 1);
    // The calls were last cleared for the final row of the table, which raises nothing, so this
    // covers the attitude commands. A row added at the end that does raise an event would break
    // it.
    EXPECT_TRUE(Events().empty());
}

// A hold given with Shift comes after the orders the unit has: it walks to the move's goal first and holds there, and
// stays. Without Shift the hold takes the move's place: the unit holds where it stands (the step it is making ends
// first, a hex on).
TEST_F(CommandInterpreterTest, AHoldWithShiftHoldsAtTheMovesGoalAndWithoutItWhereTheUnitStands) {
    struct Case {
        tclovek* unit;
        char holdMode;
        HexPos goal;
        bool heldAtGoal;
        HexPos atHold{};
    };
    Case cases[] = {{first, '+', {17, 7}, true}, {third, '>', {20, 5}, false}};
    for (const Case& c : cases) ExecuteCommand(Text('>', 'M', {c.unit->id}, {c.goal.x, c.goal.y}));
    // Ten ticks let both humans set off, so the hold reaches them in the middle of the move.
    RunTicks(10);
    for (Case& c : cases) {
        // The place is noted just before the hold is sent; it is the reference for how far the
        // unit without Shift may still go.
        c.atHold = {c.unit->x, c.unit->y};
        ExecuteCommand(Text(c.holdMode, 'H', {c.unit->id}));
    }
    // Waits until both queues are empty, for at most 3000 ticks; if that is not enough, the queue
    // check below fails. An empty queue does not prove that a unit has settled, so another 500
    // ticks follow, in which one that drifts off would show.
    for (int32_t t = 0; t < 3000 && (first->orders != nullptr || third->orders != nullptr); ++t) RunTicks(1);
    RunTicks(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("hold with mode ") + c.holdMode);
        EXPECT_EQ(Queue(c.unit), "none");
        EXPECT_FALSE(c.unit->unitMode);
        const HexPos at{c.unit->x, c.unit->y};
        // The post must be the hex where the unit ended up, not the one where the command found
        // it, as these can be a step apart.
        EXPECT_EQ((HexPos{c.unit->postX, c.unit->postY}), at);
        if (c.heldAtGoal) {
            EXPECT_EQ(at, c.goal);
        } else {
            EXPECT_LE(HexDistance(at.x, at.y, c.atHold.x, c.atHold.y), 1);
            // Being more than three hexes short of the goal separates a real stop from a unit that
            // finished, or almost finished, its move.
            EXPECT_GT(HexDistance(at.x, at.y, c.goal.x, c.goal.y), 3);
        }
    }
}

}  // namespace
}  // namespace sim
