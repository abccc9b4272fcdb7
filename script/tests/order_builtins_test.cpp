// The order built-ins run as mission scripts at tick 35 on a bare 40 x 30 map of the tiny rules: the command texts
// they leave in the local command queue, the lists that post nothing, the rewritten attacker lists, the building
// order's reserved number, the order queues as task lists, and the texts carried out by the command interpreter.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "script/script_game_state.h"
#include "script/tests/script_world_fixture.h"
#include "simulation/command_layouts.h"
#include "simulation/command_queue.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulation_cells.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/command_fields.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"

namespace zorl::testing {
namespace {

using fixtures::MakeAt;
using world::tbuilding;
using world::tclovek;
using world::tvehicle;
namespace tiny = fixtures::tiny;

constexpr int32_t FortType = 6;  // a type the tiny rules leave free, made a fort of nation 1 here

// Stands in for the simulation's hooks and keeps the text of each command handed to the net, so
// the interpreter test can prove that nothing was sent.
class RecordingNet final : public sim::SimHooks {
public:
    // The argument is a view, so the characters are copied into a string that outlives the call.
    void NetSendCommand(std::string_view text) override { sent.emplace_back(text); }
    std::vector<std::string> sent;
};

// The object numbers written into the scripts of these tests come from the order in which SetUp
// makes the objects. A new object placed before the others would shift those numbers and with them
// the expected command texts.
class OrderBuiltinsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        sim::ResetSimulationState();
        sim::ClearCommandQueue();
        fixtures::LoadTinyRules();
        RecordHooks();
        MakeBareMap(40, 30);
        // Humans 1, 2 and 3, vehicle 4 driven by 5, depot 6.
        for (int32_t x : {10, 12, 14}) fixtures::MakeHuman({1, 1, x, 8, 0}, tiny::Soldier);
        // This one call fills two slots, 4 for the vehicle and 5 for its driver, which is why the
        // depot made next has number 6.
        fixtures::MakeVehicle({1, 1, 20, 8, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        fixtures::MakeBuilding({1, 1, 30, 20, 0}, tiny::Depot);
        // A run of one tick raises this to 35, the number at the head of the expected texts
        // ("000035").
        world::CurrentTick = 34;
    }
    void TearDown() override {
        sim::ClearCommandQueue();
        // Put back here as well as in the tests, because a failed ASSERT leaves a test body before
        // its own reset line.
        world::MultiplayerGame = false;
        sim::ResetSimulationState();
        ScriptWorldTest::TearDown();
    }

    // Runs the text as the body of a starting block at tick 35 (the queue emptied first) and gives the texts it
    // posted.
    std::vector<std::string> Posted(const std::string& body) {
        // Texts left by an earlier call would otherwise come out of TakePosted together with the
        // new ones.
        sim::ClearCommandQueue();
        // A body may end with com_queue still true, as the third run of each order case does.
        // Without this reset the next plain order would be posted with "+" in place of ">".
        ScriptGameState.appendOrders = false;
        Compile("starting begin " + body + " end;");
        // The clock goes back on each call, so a test can call this many times and still expect
        // "000035" in front of each text.
        world::CurrentTick = 34;
        RunTicks(1);
        return TakePosted();
    }

    // Takes the due texts out of the queue in the order the queue gives them, so a second call in
    // the same tick finds nothing. A test that wants the interpreter to see the texts must not
    // call it first.
    static std::vector<std::string> TakePosted() {
        std::vector<std::string> texts;
        // One buffer serves the whole loop, so each text is copied into the result before the next
        // one is taken.
        sim::CommandText text;
        while (sim::TakeDueCommand(text)) texts.emplace_back(text.View());
        return texts;
    }

    // A placed fort of nation 1 in slot `number` holding the humans given (made in their slots, off the map).
    tbuilding* Fort(int32_t number, std::vector<int32_t> people, bool placed = true) {
        // This writes to the shared rules table, so from the first call on type 6 is a fort for
        // the rest of the test.
        world::DefBuildings.building[FortType].kind = world::BuildingKind::Fort;
        world::DefBuildings.building[FortType].nation = 1;
        tbuilding* fort = Put<tbuilding>(number, 1, 25, 25);
        fort->buildingType = FortType;
        fort->placed = placed;
        for (const int32_t n : people) {
            tclovek* human = Put<tclovek>(n, 1, 25, 25);
            // The link is kept on both sides: the human names its container here, and the fort
            // lists the human in the next line.
            human->container = fort;
            // Occupants count from 1. With the count at 0 the first human goes to occupants[1] and
            // the count becomes 1.
            fort->occupants[++fort->occupantCount] = human;
        }
        return fort;
    }
};

// One script posts ten orders and the queue must give them back in the order of the calls. ComStop
// takes its "+" from com_queue, while AddComMoveXY has it without the variable. Wait times are cut
// to 16 bits: -1 becomes 65535, and 70000 - 65536 = 4464.
TEST_F(OrderBuiltinsTest, TheTextsOfTheExamples) {
    EXPECT_EQ(Posted("ComMoveXY([1, 2], 10, 20);"
                     "AddComMoveXY([1, 2], 10, 20);"
                     "com_queue := true; ComStop([7]); com_queue := false;"
                     "ComTameXY([3], 5, 6);"
                     "ComPlaceRemoteCharge([3], 5, 6, 9);"
                     "ComPlaceDelayedCharge([3], 5, 6, 9);"
                     "ComTransport([3], 4, 5);"
                     "ComConstruct([3], 1, 2, 3, 4);"
                     "ComWait([3], -1);"
                     "ComWait([3], 70000);"),
              (std::vector<std::string>{
                  "000035>M0002:0001,0002 to:0010,0020 ", "000035+M0002:0001,0002 to:0010,0020 ", "000035+S0001:0007",
                  "000035>T0001:0003 unit:0000  to:0005,0006 ", "000035>p0001:0003 unit:0009  x:0005  y:0006 1 ",
                  "000035>p0001:0003 unit:0009  x:0005  y:0006 0 ", "000035><0001:0003 unit:0004  par:0005 ",
                  "000035>j0001:0003 comb:0001 0002 0003 0004 ", "000035>s0001:0003 wait:65535 ",
                  "000035>s0001:0003 wait:4464 ",  // the low 16 bits
              }));
    // Unit 7 does not exist on this map, yet stopping it is neither refused nor reported.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{});
}

// Every order built-in with the text it posts after the tick: its letter, the unit list and its fields. Its twin
// posts the same with "+" and leaves `com_queue` as it was; the command reader takes every text apart into what the
// command writer puts together again.
TEST_F(OrderBuiltinsTest, EveryOrderWritesItsLetterAndFields) {
    // A mechanic driving a control vehicle is the remote operator the link goes to.
    tvehicle* control = Put<tvehicle>(30, 1, 3, 3);
    // The driver gets a number of its own, 31, so the ComLinkTo case can tell the two apart: the
    // script names vehicle 30 and the text must hold 0031.
    tclovek* mechanic = Put<tclovek>(31, 1, 3, 3);
    control->weapon = 31;
    // Driver and container must point at each other, as they do for a human who really sits in the
    // vehicle.
    control->driver = mechanic;
    mechanic->container = control;
    mechanic->humanClass = world::HumanClass::Mechanic;
    mechanic->skillLevel[3] = 2;

    struct Case {
        int32_t id;
        const char* call;
        std::string text;  // after "000035" and the mode
    };
    // The letter can depend on the target: ComEnterUnit posts "E" for vehicle 4 but "m", the
    // letter of ComMoveUnit, for building 6. In the last row the literal is split after \x8e
    // because a hex escape takes in all hex digits that follow, and the "0001" of the unit count
    // would become part of it.
    const Case cases[] = {
        {111, "ComMoveXY([3], 5, 6)", "M0001:0003 to:0005,0006 "},
        {112, "ComMoveUnit([3], 9)", "m0001:0003 unit:0009 "},
        {113, "ComMoveToArea([3], 2)", "k0001:0003 unit:0002 "},
        {114, "ComAgressiveMove([3], 5, 6)", "a0001:0003 to:0005,0006 "},
        {115, "ComAttackUnit([3], 9)", "A0001:0003 unit:0009 "},
        {116, "ComAttackPlace([3], 5, 6)", "|0001:0003 to:0005,0006 "},
        {117, "ComCollect([3], 5, 6)", "c0001:0003 to:0005,0006 "},
        {118, "ComTurnXY([3], 5, 6)", "/0001:0003 to:0005,0006 "},
        {119, "ComTurnUnit([3], 9)", "\\0001:0003 unit:0009 "},
        {120, "ComEnterUnit([3], 4)", "E0001:0003 unit:0004 "},  // a vehicle
        {120, "ComEnterUnit([3], 6)", "m0001:0003 unit:0006 "},  // a building
        {121, "ComExitVehicle([3])", "U0001:0003"},
        {122, "ComExitBuilding([3])", "u0001:0003"},
        {123, "ComChangeProfession([3], 2)", "P0001:0003 prof:0002 "},
        {124, "ComResearch([3], 7)", "i0001:0003 tech:0007 "},
        {125, "ComConstruct([3], 1, 2, 3, 4)", "j0001:0003 comb:0001 0002 0003 0004 "},
        {126, "ComPause([3])", "_0001:0003"},
        {127, "ComCancel([3])", "x0001:0003"},
        {128, "ComHeal([3], 9)", "L0001:0003 unit:0009 "},
        {129, "ComRepairVehicle([3], 9)", "R0001:0003 unit:0009 "},
        {130, "ComRepairBuilding([3], 9)", "r0001:0003 unit:0009 "},
        {131, "ComTameXY([3], 5, 6)", "T0001:0003 unit:0000  to:0005,0006 "},
        {132, "ComPlaceDelayedCharge([3], 5, 6, 9)", "p0001:0003 unit:0009  x:0005  y:0006 0 "},
        {133, "ComPlaceRemoteCharge([3], 5, 6, 9)", "p0001:0003 unit:0009  x:0005  y:0006 1 "},
        {134, "ComFireExplosives([3])", "*0001:0003"},
        {135, "ComLinkTo([3], 30)", "l0001:0003 unit:0031 "},  // the vehicle's driver
        {136, "ComUnlink([3])", "n0001:0003"},
        {137, "ComCrawl([3])", "C0001:0003"},
        {138, "ComWalk([3])", "W0001:0003"},
        {139, "ComFree([3])", "F0001:0003"},
        {140, "ComHold([3])", "H0001:0003"},
        {141, "ComStop([3])", "S0001:0003"},
        {142, "ComWait([3], 70)", "s0001:0003 wait:0070 "},
        {143, "ComRemember([3])", "@0001:0003"},
        {144, "ComReturn([3])", "#0001:0003"},
        {145, "ComBuild([3], 0, 5, 6, 2)", "B0001:0003 to:0005,0006 unitcr:0001,0002 "},  // the depot type
        {146, "ComUpgrade([3])", "b0001:0003 unitcr:0000 "},
        {147, "ComUpgradeLab([3], 8)", "b0001:0003 unitcr:0008 "},
        {148, "ComPlaceWeapon([3], 7)", "w0001:0003 weapon:0007 "},
        {149, "ComAnim([3], 7)", "-0001:0003 a_type:0007 "},
        {150, "ComRefuel([3], 9)", "O0001:0003 unit:0009 "},
        {151, "ComTransport([3], 4, 5)", "<0001:0003 unit:0004  par:0005 "},
        {152, "ComInvisible([3])", "I0001:0003"},
        {153, "ComSpaceShift([3], 5, 6)", "%0001:0003 to:0005,0006 "},
        {154, "ComTimeShift([3], 5, 6)", "&0001:0003 to:0005,0006 "},
        {155, "ComHack([3], 9)", "h0001:0003 unit:0009 "},
        {156, "ComTeleportExit([3], 5, 6, 9)", "e0001:0003 to:0005,0006  par:0009 "},
        {157, "ComHiddenCamera([3], 5, 6)", "g0001:0003 to:0005,0006 "},
        {158, "ComContaminate([3], 5, 6)", "G0001:0003 to:0005,0006 "},
        {159, "ComUnload([3])", "J0001:0003"},
        {160, "ComGet([3], 5, 6)", "N0001:0003 to:0005,0006 "},
        {161, "ComGive([3], 9)", "v0001:0003 unit:0009 "},
        {162, "ComCarabine([3])", "Z0001:0003"},
        {163, "ComSabre([3])", "z0001:0003"},
        {164, "ComZorlEvent([3], 7)", ";0001:0003 zorl:0007 "},
        {165, "ComStand([3])", "40001:0003"},
        {166, "ComAttackSoporific([3], 9)", "t0001:0003 unit:0009 "},
        {167, "ComDismantle([3], 9)", "Y0001:0003 unit:0009 "},
        {168, "ComRecycle([3], 9)", "Q0001:0003 unit:0009 "},
        {169, "ComLinkToBase([3], 9)", "]0001:0003 unit:0009 "},
        {170, "ComBuildBehemoth([3], 0, 5, 6, 9)", "X0001:0003 to:0005,0006  par:0009 "},
        {496, "ComForceInvisible([3])",
         "\x8e"
         "0001:0003"},
    };
    // Each order runs three times: plain, as its Add twin with com_queue false, and as the twin
    // with com_queue true. The twin must give the same "+" text in both states.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string replace = "000035>" + c.text, append = "000035+" + c.text;
        EXPECT_EQ(Posted(std::string(c.call) + ";"), std::vector<std::string>{replace});
        // Posted leaves the log alone, so it is emptied before each run whose log is compared.
        log.clear();
        EXPECT_EQ(Posted("Add" + std::string(c.call) + "; DebugLog(com_queue);"), std::vector<std::string>{append});
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"0"});
        log.clear();
        // com_queue is true before the call and must still read 1 after it. A twin that switched
        // the variable on for its own use and then simply cleared it would pass the run before
        // this one and fail here.
        EXPECT_EQ(Posted("com_queue := true; Add" + std::string(c.call) + "; DebugLog(com_queue);"),
                  std::vector<std::string>{append});
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
        log.clear();

        // Reading the text and writing it again must give the same bytes, which shows that reader
        // and writer agree on the layout of this letter, blanks included.
        const std::optional<sim::ParsedCommand> parsed = sim::ParseCommandText(replace);
        // The value is used in the next lines, so an unreadable text has to end the test here.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->units, std::vector<int32_t>{3});
        EXPECT_EQ(sim::FormatCommandText(*parsed), replace);
    }
}

// Two kinds of empty list differ here. A list written empty posts nothing, while [5000], which
// becomes empty when numbers out of the range are dropped, still posts an order with the count
// 0000.
TEST_F(OrderBuiltinsTest, ListsThatGiveNoOrderAndLimitsOfTheFields) {
    std::string units42, units43, list42;
    // Builds the same numbers in two spellings: "1, 2, 3" for the script and "0001,0002,0003" for
    // the expected text. The separator goes before each number but the first, so none is left at
    // the end.
    for (int32_t n = 1; n <= 43; ++n) {
        if (n <= 42) units42 += (n > 1 ? ", " : "") + std::to_string(n);
        if (n <= 42) list42 += (n > 1 ? "," : "") + world::ZeroPadWord4(n);
        units43 += (n > 1 ? ", " : "") + std::to_string(n);
    }
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> texts;
        std::vector<std::string> faults;
    };
    // With 43 units the order is dropped whole, not cut to 42. A bad hex does not stop the script,
    // as the second ComMoveXY of that row still runs and reports its own fault. The hex is tested
    // before the list, so even an empty list gets the fault. The count in the text is that of the
    // numbers kept: [-1, 1, 5000, 2, 2001] gives 0002.
    const Case cases[] = {
        {"43 units", "ComStop([" + units43 + "]);", {}, {}},
        {"42 units", "ComStop([" + units42 + "]);", {"000035>S0042:" + list42}, {}},
        {"an empty list", "ComStop([]); ComMoveXY([], 1, 1);", {}, {}},
        {"a hex off the map",
         "ComMoveXY([1], 99, 5); ComMoveXY([1], 5, -9);",
         {},
         {"Runtime error at 18: Command to invalid hex!", "Runtime error at 35: Command to invalid hex!"}},
        {"an empty list to a hex off the map is a fault too",
         "ComTameXY([], 99, 99);",
         {},
         {"Runtime error at 14: Command to invalid hex!"}},
        {"no number in the range", "ComStop([5000]);", {"000035>S0000:"}, {}},
        {"a unit number not tested", "ComStop([0, 1999]);", {"000035>S0002:0000,1999"}, {}},
        {"numbers out of the range left out", "ComStop([-1, 1, 5000, 2, 2001]);", {"000035>S0002:0001,0002"}, {}},
        // No "," after the last number: the fields after the list stay where the interpreter reads them.
        {"a number out of the range last, no fields", "ComStop([1, 5000]);", {"000035>S0001:0001"}, {}},
        {"a number out of the range last", "ComMoveXY([1, 5000], 10, 20);", {"000035>M0001:0001 to:0010,0020 "}, {}},
        {"a scalar is a list of one", "ComStop(7);", {"000035>S0001:0007"}, {}},
        {"list elements read as integers", "ComStop(['ab', 2.5]);", {"000035>S0002:0002,0002"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The faults of one case must not be counted again in the next.
        log.clear();
        EXPECT_EQ(Posted(c.body), c.texts);
        EXPECT_EQ(LogTexts(), c.faults);
    }

    // The tick field keeps six digits, so the mode stays where it is read.
    sim::ClearCommandQueue();
    // Done by hand because Posted would set the clock back to 34.
    Compile("starting begin ComMoveXY([1], 10, 20); end;");
    // The order is given at tick 1000035. Written in full it would take seven digits and push the
    // ">" one place to the right; the last six are 000035.
    world::CurrentTick = 1000034;
    RunTicks(1);
    EXPECT_EQ(TakePosted(), std::vector<std::string>{"000035>M0001:0001 to:0010,0020 "});

    // With a "," left after the last number the interpreter would read the hex one character late.
    const std::optional<sim::ParsedCommand> parsed = sim::ParseCommandText("000035>M0001:0001 to:0010,0020 ");
    // The same text with one "," added after the unit number; all that follows stands one
    // character further on.
    const std::optional<sim::ParsedCommand> late = sim::ParseCommandText("000035>M0001:0001, to:0010,0020 ");
    ASSERT_TRUE(parsed.has_value() && late.has_value());
    EXPECT_EQ(parsed->params[0], 10);
    EXPECT_EQ(parsed->params[1], 20);
    // The reader accepts the text all the same, so the mistake would show up only as a wrong hex.
    // The test asks for a value other than 10, not for a particular one.
    EXPECT_NE(late->params[0], 10);
}

// Attack orders replace a building by the people inside it. The three forts cover a full one, an
// empty one and one that is not placed.
TEST_F(OrderBuiltinsTest, AttackersInsideBuildingsAndTargetsThatMustExist) {
    Fort(20, {11, 12});
    Fort(21, {});
    Fort(22, {13}, false);
    // A second kind of building whose occupants take its place in the list, unlike the depot,
    // which is posted under its own number.
    world::DefBuildings.building[7].kind = world::BuildingKind::Barracks;
    tbuilding* barracks = Put<tbuilding>(23, 1, 5, 5);
    barracks->buildingType = 7;
    barracks->placed = true;
    tclovek* inside = Put<tclovek>(14, 1, 5, 5);
    // The container of this human is not set here, so the case rests on the building's own list of
    // occupants.
    barracks->occupants[++barracks->occupantCount] = inside;

    struct Case {
        const char* body;
        std::vector<std::string> texts;
    };
    // In [20, 11] the fort would give 11 and 12, but 11 is named later in the list and keeps its
    // own place, so only 12 stands for the fort: 0012,0011. Numbers without an object are dropped,
    // yet a unit named twice stays twice, as with the two 3s. When nothing is left, as with [21],
    // no text is posted, whereas ComStop([5000]) posts a count of 0000.
    const Case cases[] = {
        {"ComAttackUnit([20, 11], 9);", {"000035>A0002:0012,0011 unit:0009 "}},
        {"ComAttackUnit([11, 20], 9);", {"000035>A0002:0011,0012 unit:0009 "}},
        {"ComAttackUnit([20, 20], 9);", {"000035>A0002:0011,0012 unit:0009 "}},  // each occupant once
        {"ComAttackUnit([21, 3], 9);", {"000035>A0001:0003 unit:0009 "}},        // an empty fort adds nothing
        {"ComAttackUnit([21], 9);", {}},
        {"ComAttackUnit([22], 9);", {"000035>A0001:0022 unit:0009 "}},          // a fort off the map stays
        {"ComAttackUnit([23, 6], 9);", {"000035>A0002:0014,0006 unit:0009 "}},  // a depot stays
        {"ComAttackUnit([0, 3, 5000, 999, 3], 9);", {"000035>A0002:0003,0003 unit:0009 "}},
        {"ComEnterUnit([3], 2);", {"000035>m0001:0003 unit:0002 "}},
        {"ComEnterUnit([3], 999); ComEnterUnit([3], 0); AddComEnterUnit([3], 999);", {}},
        {"ComLinkTo([3], 0); ComLinkTo([3], -4); ComLinkTo([3], 2); ComLinkTo([3], 999);", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Posted(c.body), c.texts);
    }
    // Orders refused for a missing or unfit target are dropped silently, without a fault.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{});
}

// The result of ComBuild is the number the future building will have, so a script can refer to it
// before it stands. The steps below build on each other: the count of used numbers goes from 40 to
// 43, and the checks depend on that order.
TEST_F(OrderBuiltinsTest, ABuildingOrderReservesTheNumberOfTheBuilding) {
    while (world::ObjectCount() < 40) ASSERT_TRUE(world::UseUpObjectNumber());
    // The first unit of the list is the one that holds the reservation, in other3.
    tclovek* builder = world::As<tclovek>(world::ObjectAt(3));

    // A vehicle first, an empty list, a kind the nation has no type of: no order, 0.
    EXPECT_EQ(
        Posted("DebugLog([ComBuild([4, 3], 0, 5, 6, 2), ComBuild([], 0, 5, 6, 2), ComBuild([3], 9, 5, 6, 2),"
               "ComBuild([5000, 3], 0, 5, 6, 2), ComBuildBehemoth([4], 0, 5, 6, 9), ComBuild([3], 0, 99, 6, 2)]);"),
        std::vector<std::string>{});
    // The call with the bad hex reports its fault and still yields 0, so the list has all six
    // elements.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Runtime error at 143: Command to invalid hex!", "[0,0,0,0,0,0]"}));
    // A refused order must not use up a number.
    EXPECT_EQ(world::ObjectCount(), 40);
    EXPECT_EQ(builder->other3, 0);

    log.clear();
    EXPECT_EQ(Posted("DebugLog(ComBuild([3, 1], 0, 5, 6, 2));"),
              std::vector<std::string>{"000035>B0002:0003,0001 to:0005,0006 unitcr:0001,0002 "});
    // 40 numbers were used, so the new one is 41.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"41"});
    EXPECT_EQ(world::ObjectCount(), 41);
    // Reserving takes the number but makes no object; the slot stays empty.
    EXPECT_EQ(world::ObjectAt(41), nullptr);
    EXPECT_EQ(builder->other3, 41);

    // Objects made since leave the reservation as it is; the high-water count would be 42.
    log.clear();
    // The new human gets 42 because 41 is already counted as used. Both building orders then give
    // 41 again, since the slot is still empty and the builder still holds it; ComBuild and
    // ComBuildBehemoth share the one reservation.
    EXPECT_EQ(Posted("InitUc; InitHc; DebugLog(CreateHuman);"
                     "DebugLog(ComBuild([3], 0, 5, 6, 2)); DebugLog(AddComBuildBehemoth([3], 0, 5, 6, 9));"),
              (std::vector<std::string>{"000035>B0001:0003 to:0005,0006 unitcr:0001,0002 ",
                                        "000035+X0001:0003 to:0005,0006  par:0009 "}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"42", "41", "41"}));
    EXPECT_EQ(world::ObjectCount(), 42);

    // Once the slot is taken, a new number is reserved.
    Put<tclovek>(41, 1, 1, 1);
    log.clear();
    // The count stands at 42, so the next number is 43. The text is of no interest here and the
    // result of Posted is dropped.
    Posted("DebugLog(ComBuild([3], 0, 5, 6, 2));");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"43"});
    EXPECT_EQ(builder->other3, 43);

    // A multiplayer game reserves nothing: the result is the high-water count.
    builder->other3 = 0;
    // other3 was cleared just before, so a reservation made in this mode would show.
    world::MultiplayerGame = true;
    log.clear();
    // The order itself is still posted; what differs is that no number is taken. The result is 43,
    // the present count, not 44.
    EXPECT_EQ(Posted("DebugLog(ComBuild([3], 0, 5, 6, 2));").size(), 1u);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"43"});
    EXPECT_EQ(builder->other3, 0);
    EXPECT_EQ(world::ObjectCount(), 43);
    // The last step needs the single player path again, with other3 still 0 so that a new number
    // has to be asked for.
    world::MultiplayerGame = false;

    // With every number handed out none can be reserved, and there is no order.
    while (world::UseUpObjectNumber()) {
    }
    log.clear();
    // The result 0 and the missing text go together: without a number the order is not posted.
    EXPECT_EQ(Posted("DebugLog(ComBuild([3], 0, 5, 6, 2));"), std::vector<std::string>{});
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"0"});
}

// A task is a list of seven values, the letter first and the loop flag last. SetTaskList replaces
// the queue and AddTaskList adds to its end; both give 1 when the whole list was taken and 0 for
// an object that does not exist.
TEST_F(OrderBuiltinsTest, TaskListsReadAndWriteTheOrderQueues) {
    world::OrderNode* move = world::AddOrder(*world::ObjectAt(1), false);
    move->letter = 'M';
    move->x = 10;
    move->y = 12;
    // Script lists count from 1, so GetTaskList(1)[1][1] is the letter of the first task, "M". The
    // fourth value names an object: 4 exists and is kept, 999 does not and reads back as 0.
    // Setting the queue of 3 to its own list must leave it unchanged, which fails if the queue is
    // emptied before the list is read.
    Posted(
        "DebugLog(GetTaskList(1)); DebugLog(GetTaskList(2)); DebugLog(GetTaskList(999));"
        "DebugLog(SetTaskList(2, GetTaskList(1))); DebugLog(GetTaskList(2) = GetTaskList(1));"
        "DebugLog(SetTaskList(3, [['A', 1, 2, 4, -5, 6, true], [GetTaskList(1)[1][1], 7, 8, 999, 0, 0, 0]]));"
        "DebugLog(GetTaskList(3));"
        "DebugLog(AddTaskList(3, [['x', 0, 0, 0, 0, 0, 0]])); DebugLog(SetTaskList(3, GetTaskList(3)));"
        "DebugLog(GetTaskList(3));"
        "DebugLog([SetTaskList(999, []), AddTaskList(0, []), SetTaskList(2, [])]); DebugLog(GetTaskList(2));");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              R"([["M",10,12,0,0,0,0]])",
                              "[]",
                              "[]",
                              "1",
                              "1",
                              "1",
                              R"([["A",1,2,4,-5,6,1],["M",7,8,0,0,0,0]])",
                              "1",
                              "1",
                              R"([["A",1,2,4,-5,6,1],["M",7,8,0,0,0,0],["x",0,0,0,0,0,0]])",
                              "[0,0,1]",
                              "[]",
                          }));
    // Decoded orders are given by the scripts; the letter is any byte.
    EXPECT_TRUE(world::ObjectAt(3)->planFlag);
    // Object 1 was only read from, and its one order was added with false, so its flag stays down.
    EXPECT_FALSE(world::ObjectAt(1)->planFlag);
    world::OrderNode* hide = world::AddOrder(*world::ObjectAt(5), true);
    // This is the byte \x8e, the letter of ComForceInvisible. It lies above 127 and must come
    // through the script's string and back without turning negative.
    hide->letter = 142;
    log.clear();
    // The two lists are compared inside the script, so the check does not depend on how the log
    // would print that byte.
    Posted("DebugLog(SetTaskList(3, GetTaskList(5))); DebugLog(GetTaskList(3) = GetTaskList(5));");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(world::ObjectAt(3)->orders->letter, 142);

    // Where the decoding ends and what the last order keeps.
    struct Case {
        const char* tasks;
        const char* queue;  // GetTaskList(3) after SetTaskList(3, tasks)
        bool whole = false;
    };
    // A letter that is not a string of exactly one character becomes a blank. A task that is too
    // short keeps the numbers it has, gets zeros for the rest and loses its letter too: ['M', 1]
    // reads back as " ",1,0,0,0,0,0. An empty task adds no order, but the tasks before it stay. An
    // eighth value is ignored, and that row alone counts as taken whole.
    const Case cases[] = {
        {"[[]]", "[]"},
        {"[['M', 1, 2, 0, 0, 0, 0], []]", R"([["M",1,2,0,0,0,0]])"},
        {"[['MM', 1, 2, 3, 4, 5, 1]]", R"([[" ",1,2,3,4,5,1]])"},
        {"[['', 1, 2, 3, 4, 5, 1]]", R"([[" ",1,2,3,4,5,1]])"},
        {"[[77, 1, 2, 3, 4, 5, 1]]", R"([[" ",1,2,3,4,5,1]])"},
        {"[['M', 1, 2, 3, 4, 5]]", R"([[" ",1,2,3,4,5,0]])"},
        {"[['M', 1]]", R"([[" ",1,0,0,0,0,0]])"},
        {"[5]", R"([[" ",0,0,0,0,0,0]])"},
        {"[['M', 1, 2, 3, 4, 5, 1, 99], ['a', 0, 0, 0, 0, 0, 0]]", R"([["M",1,2,3,4,5,1],["a",0,0,0,0,0,0]])", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tasks);
        log.clear();
        // SetTaskList replaces what the case before left in the queue of 3, so nothing needs
        // clearing in between.
        Posted(std::string("DebugLog(SetTaskList(3, ") + c.tasks + ")); DebugLog(GetTaskList(3));");
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{c.whole ? "1" : "0", c.queue}));
    }
}

// The first argument of CopyTasks is the object that receives, the second the one copied from.
// Copying from 3, whose queue is empty, gives 0 and leaves the "S" of 2 in place. AddCopyTasks
// puts the copies behind that "S", and the CopyTasks after it replaces the lot. RemoveTasks gives
// 0 because 9999 is no object, but still empties 3; an empty list gives 1.
TEST_F(OrderBuiltinsTest, CopiedAndRemovedQueues) {
    Posted(
        "SetTaskList(1, [['M', 1, 1, 0, 0, 0, 1], ['a', 2, 2, 0, 0, 0, 0]]);"
        "SetTaskList(2, [['S', 0, 0, 0, 0, 0, 0]]);"
        "DebugLog([CopyTasks(2, 3), CopyTasks(999, 1), CopyTasks(2, 999), GetTaskList(2)]);"
        "DebugLog(CopyTasks(3, 1)); DebugLog(GetTaskList(3));"
        "DebugLog(AddCopyTasks(2, 1)); DebugLog(GetTaskList(2));"
        "DebugLog(CopyTasks(2, 1)); DebugLog(GetTaskList(2));"
        "DebugLog(RemoveTasks([3, 9999])); DebugLog([GetTaskList(3), GetTaskList(2)]);"
        "DebugLog(RemoveTasks([1, 2])); DebugLog(GetTaskList(1) ^ GetTaskList(2)); DebugLog(RemoveTasks([]));");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              R"([0,0,0,[["S",0,0,0,0,0,0]]])",
                              "1",
                              R"([["M",1,1,0,0,0,0],["a",2,2,0,0,0,0]])",  // the loop flag is not copied
                              "1",
                              R"([["S",0,0,0,0,0,0],["M",1,1,0,0,0,0],["a",2,2,0,0,0,0]])",
                              "1",
                              R"([["M",1,1,0,0,0,0],["a",2,2,0,0,0,0]])",
                              "0",
                              R"([[],[["M",1,1,0,0,0,0],["a",2,2,0,0,0,0]]])",
                              "1",
                              "[]",
                              "1",
                          }));
}

// The texts go through the command interpreter at the tick; a multiplayer game runs them on this machine alone.
TEST_F(OrderBuiltinsTest, TheInterpreterCarriesOutThePostedOrders) {
    // Both modes must end with the same queues, so the same steps run for each.
    for (const bool multiplayer : {false, true}) {
        SCOPED_TRACE(multiplayer ? "multiplayer" : "single player");
        RecordingNet net;
        // The guard is declared after the recorder and so is destroyed before it, which keeps the
        // simulation from holding a pointer to a dead object.
        platform::ScopedDevice<sim::SimHooks> netGuard(sim::CurrentSimHooks, sim::SetSimHooks, &net);
        world::MultiplayerGame = multiplayer;
        // Orders left by the round before would hide a failure in this one.
        world::ClearOrders(world::ObjectAt(1));
        world::ClearOrders(world::ObjectAt(2));
        sim::ClearCommandQueue();
        // Posted is not used here, as it would take the texts out of the queue before the
        // interpreter runs.
        Compile("starting begin ComMoveXY([1, 2], 10, 20); end;");
        world::CurrentTick = 34;
        RunTicks(1);
        // The clock now stands at 35, the tick written in the text, so the order is due.
        sim::RunTickCommands();
        EXPECT_EQ(net.sent, std::vector<std::string>{});
        log.clear();
        // A second script reads the result, one tick later, through the same built-in the scripts
        // use.
        Compile("starting begin DebugLog([GetTaskList(1), GetTaskList(2)]); end;");
        RunTicks(1);
        ASSERT_EQ(log.size(), 1u);
        const std::string& line = log[0].text;
        // rfind with position 0 matches at the start of the line or not at all. Only the letter
        // and the hex are compared; the remaining values of the task are left open.
        EXPECT_EQ(line.rfind(R"([[["M",10,20,)", 0), 0u) << line;
        EXPECT_NE(line.find(R"(]],[["M",10,20,)"), std::string::npos) << line;
        // Each unit must hold exactly one order, so the text was carried out once.
        EXPECT_EQ(world::ObjectAt(1)->orders->next, nullptr);
        EXPECT_EQ(world::ObjectAt(2)->orders->next, nullptr);
    }
    world::MultiplayerGame = false;
}

}  // namespace
}  // namespace zorl::testing
