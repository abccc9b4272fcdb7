// The withdraw task on the default rules: who withdraws and for how long, where it is sent and what it is told inside
// its area, a vehicle taken with its driver, the repair task it works with, and its saved block.
#include "ai/withdraw_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/care_task_fixture.h"
#include "world/object_predicates.h"

namespace ai {
namespace {

// Two script handlers write the taking and returning events to the debug log, where the tests
// compare them, in order, with the strings from Takes and Returns.
const std::string WithdrawEvents =
    "on McWithdrawTakesUnit(task, unit) do DebugLog(['takes', unit]);\n"
    "on McWithdrawReturnsUnit(task, unit) do DebugLog(['returns', unit]);\n";

// Each test places units, starts the task from a script and then reads both the event log and the
// task's state directly. Where no option sets them, the limits are 400 lives to withdraw and 800
// to return.
class WithdrawTaskTest : public CareTaskTest {
protected:
    // McWithdraw(5, repair task, units, options) from a starting block, after the text of `before`.
    void Start(const std::string& units, const std::string& options, const std::string& before = "",
               const std::string& repair = "0") {
        // The variable r lets `before` create a repair task whose handle `repair` then passes on.
        // With the default "0" the task has no partner.
        Run(WithdrawEvents + "starting var r; begin " + before + "McWithdraw(5, " + repair + ", " + units + ", " +
            options + "); end;");
        // Drops whatever the start itself logged, so the next Ticks shows just the events that
        // follow it.
        TakeLog();
    }
    // The slot must hold a live withdraw task, since the pointer is used without a null check. A
    // test that creates a repair task first finds its withdraw task in slot 1.
    static McWithdrawState& State(int32_t slot = 0) { return *McWithdrawStateOf(slot); }
    static std::string Takes(const world::tmapobject& unit) { return "[\"takes\"," + U(unit) + "]"; }
    static std::string Returns(const world::tmapobject& unit) { return "[\"returns\"," + U(unit) + "]"; }
    static std::string Num(int32_t n) { return std::to_string(n); }
};

TEST_F(WithdrawTaskTest, AHurtSoldierWithdrawsToTheAreaForPeopleUntilItHasHealed) {
    const int32_t people = Area(30, 8, 4, 5);
    world::tclovek& soldier = Human(10, 10, world::HumanClass::Soldier);
    world::tclovek& resting = Human(31, 10, world::HumanClass::Soldier);
    world::tclovek& later = Human(12, 10, world::HumanClass::Soldier);
    // Both values lie under 400, so these two are due at the first step, which comes on the fifth
    // tick.
    soldier.lives = 390;
    resting.lives = 300;
    Start(List({&soldier, &resting, &later}), "[[mcw_hum_area, " + Num(people) + "]]");
    EXPECT_TRUE(Ticks(4).empty());
    EXPECT_EQ(Ticks(1), (std::vector<std::string>{Takes(soldier), Takes(resting)}));
    EXPECT_EQ(Orders(soldier), "M area " + Num(people));
    EXPECT_EQ(Orders(resting), "");  // already inside: it stays where it is
    // Plants an order for the next step to remove: a soldier inside the area and in no container
    // has its orders cleared.
    world::AddOrder(resting, false)->letter = 'M';

    // Hurt between two steps: it waits for the next.
    later.lives = 399;
    EXPECT_TRUE(Ticks(4).empty());
    EXPECT_EQ(later.taskHandle, 0);
    // The two soldiers already held are taken again in this step, but that logs no second event.
    EXPECT_EQ(Ticks(1), std::vector<std::string>{Takes(later)});
    EXPECT_EQ(Orders(resting), "");

    // 799 is far above the limit for withdrawing but one short of the limit for returning, so the
    // soldier stays; at 800 it goes back.
    soldier.lives = 799;
    EXPECT_TRUE(Ticks(5).empty());
    EXPECT_EQ(soldier.taskHandle, 256);
    soldier.lives = 800;
    EXPECT_EQ(Ticks(5), std::vector<std::string>{Returns(soldier)});
    EXPECT_EQ(soldier.taskHandle, 0);
    EXPECT_FALSE(McIdArrayHas(soldier.id, State().withdrawn));
    EXPECT_TRUE(McIdArrayHas(later.id, State().withdrawn));
}

TEST_F(WithdrawTaskTest, AnAsleepSoldierWithdrawsOnlyFromInsideTheCollectingArea) {
    const int32_t collecting = Area(20, 8, 6, 5);
    world::tclovek& outside = Human(10, 10, world::HumanClass::Soldier);
    world::tclovek& inside = Human(22, 10, world::HumanClass::Soldier);
    // Both soldiers are hurt enough and both are unready through sleep, so their position is the
    // one thing that can tell them apart.
    for (world::tclovek* soldier : {&outside, &inside}) {
        soldier->lives = 390;
        soldier->sleepTicks = 200;
    }
    Start(List({&outside, &inside}), "[[mcw_corpse_area, " + Num(collecting) + "]]");
    EXPECT_EQ(Ticks(5), std::vector<std::string>{Takes(inside)});
    EXPECT_EQ(outside.taskHandle, 0);
    // Without an area for people it is taken and left where it is.
    EXPECT_EQ(Orders(inside), "");
}

TEST_F(WithdrawTaskTest, AWithdrawingVehicleBringsItsDriverWhomItLetsOutInsideTheAreaForVehicles) {
    const int32_t vehicles = Area(26, 12, 6, 6);
    world::tvehicle& away = Vehicle(12, 14, MachineGun);
    world::tvehicle& arrived = Vehicle(28, 14, MachineGun);
    away.lives = arrived.lives = 300;
    // The drivers are looked up while they surely sit in their vehicles, because the task orders
    // the arrived one to get out.
    world::tclovek& awayDriver = *away.driver.get();
    world::tclovek& arrivedDriver = *arrived.driver.get();
    Start(List({&away, &arrived}), "[[mcw_veh_area, " + Num(vehicles) + "]]");
    EXPECT_EQ(Ticks(5),
              (std::vector<std::string>{Takes(away), Takes(awayDriver), Takes(arrived), Takes(arrivedDriver)}));
    EXPECT_EQ(Orders(away), "M area " + Num(vehicles));
    // Inside the area with a driver aboard, the vehicle gets the order to let him out instead of a
    // move. Neither driver is a candidate: each is taken through his vehicle.
    EXPECT_EQ(Orders(arrived), "U");
    EXPECT_EQ(awayDriver.taskHandle, 256);
    // A circle sends the vehicle to its centre.
    State().settings.vehiclePlace = {.kind = zorl::McPlace::Kind::Circle, .x = 40, .y = 20, .radius = 2};
    Ticks(5);
    // The vehicle at 28,14 lies outside a circle of radius 2 around 40,20, so the one that had
    // arrived is sent off again.
    EXPECT_EQ(Orders(arrived), "M 40,20");
}

TEST_F(WithdrawTaskTest, ARepairPartnerGivesItsAreasAndCaresForEachWithdrawingUnitUntilItHasHealed) {
    world::tclovek& soldier = Human(10, 10, world::HumanClass::Soldier);
    soldier.lives = 390;
    // The repair task is created first and gets slot 0 with handle 256; the withdraw task gets
    // slot 1 with handle 1. Its own options are empty, so the three places can come only from the
    // partner.
    Start(List({&soldier}), "[]",
          "r := McRepair(3, [], [], [[mcr_hum_area, 4], [mcr_veh_area, 5], [mcr_repv_area, 6]]); ", "r");
    McWithdrawState& state = State(1);
    EXPECT_EQ(state.repairTask, 256);
    EXPECT_EQ(state.settings.humanPlace, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 4}));
    EXPECT_EQ(state.settings.vehiclePlace, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 5}));
    EXPECT_EQ(state.settings.corpsePlace, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 6}));

    Ticks(5);
    // The withdraw task enters its units in list 2 of the partner. The soldier itself belongs to
    // the withdraw task, as handle 1 shows; the repair task merely has it on its list.
    EXPECT_EQ(McGetUnits(0, 2), std::vector<int32_t>{soldier.id});
    EXPECT_EQ(soldier.taskHandle, 1);
    soldier.lives = 800;
    Ticks(5);
    EXPECT_TRUE(McGetUnits(0, 2).empty());

    // A partner that ended is forgotten at the next step.
    ASSERT_TRUE(McRelease(256));
    Ticks(5);
    EXPECT_EQ(State(1).repairTask, 0);
}

TEST_F(WithdrawTaskTest, RemovingACandidateAlsoEndsItsWithdrawal) {
    world::tclovek& soldier = Human(10, 10, world::HumanClass::Soldier);
    soldier.lives = 390;
    Start(List({&soldier}), "[]");
    Ticks(5);
    ASSERT_EQ(State().withdrawn.count, 1);
    // No tick follows: the removal reaches the withdrawn list at once, through the row's
    // candidateRemoved.
    EXPECT_TRUE(McRemoveUnit(0, soldier.id, 0));
    EXPECT_EQ(State().withdrawn.count, 0);
    EXPECT_EQ(soldier.taskHandle, 0);
}

TEST_F(WithdrawTaskTest, TheBlockIsWrittenAsItsFormSaysAndReadsBackToTheSameTable) {
    world::tclovek& soldier = Human(10, 10, world::HumanClass::Soldier);
    // 420 counts as hurt only because the option raises the limit from 400 to 450. The other
    // candidate, 1999, is never withdrawn, so it appears under UNITS 0 but not under UNITS 1.
    soldier.lives = 420;
    Start("[" + U(soldier) + ", 1999]",
          "[[mcw_hum_lo, 450], [mcw_veh_hi, 900], [mcw_hum_area, 1], [mcw_veh_area, [12, 8, 3]]]");
    // The fifth tick runs the step and resets the count; two more leave it at 2, the SEQ_REC value
    // below.
    Ticks(7);
    const std::string s = U(soldier);
    // LIMITS mixes the two values set here, 450 and 900, with the defaults 800 and 400. An AREA
    // line names the place first (1 people, 2 vehicles, 0 collecting), then its kind: 1 with an
    // area number, 2 with a circle's x, y and radius, 0 for none.
    const std::string golden =
        "MC_COMMANDS\r\n"
        "  IDENT 256 10\r\n"
        "  IMPORTANCE 5\r\n"
        "  UNITS 1\r\n"
        "  " +
        s +
        "\r\n"
        "  SPECS\r\n"
        "    IDENT 256\r\n"
        "    REGID 0\r\n"
        "    SEQ_REC 2\r\n"
        "    UNITS 0\r\n"
        "      2 " +
        s +
        " 1999\r\n"
        "    UNITS 1\r\n"
        "      1 " +
        s +
        "\r\n"
        "    LIMITS 4\r\n"
        "      800 450 900 400\r\n"
        "    AREA 1 1 1\r\n"
        "    AREA 2 2 12 8 3\r\n"
        "    AREA 0 0\r\n"
        "  END_OF_SPECS\r\n"
        "  LAST\r\n"
        "END_OF_MC_COMMANDS\r\n";
    EXPECT_EQ(Saved(), golden);
    const uint64_t hash = GroupTaskTableHash();
    ASSERT_EQ(Load(golden), "");
    EXPECT_EQ(GroupTaskTableHash(), hash);
    EXPECT_EQ(Saved(), golden);
    // Shows that the hash covers the withdrawn list, so the equal hashes above also vouch for that
    // list.
    State().withdrawn.count = 0;
    EXPECT_NE(GroupTaskTableHash(), hash);

    // A LIMITS count other than 4 reads nothing more: the thresholds stay those of a zero-filled state.
    std::string odd = golden;
    odd.replace(odd.find("LIMITS 4\r\n      800 450 900 400\r\n"), 32, "LIMITS 3\r\n");
    ASSERT_EQ(Load(odd), "");
    EXPECT_EQ(State().settings.humanHigh, 0);
    // The AREA lines after the odd LIMITS are still read.
    EXPECT_EQ(State().settings.vehiclePlace.radius, 3);
    std::string foreign = golden;
    foreign.replace(foreign.find("REGID 0"), 7, "FLAG 0");
    EXPECT_EQ(Load(foreign), "Unexpected keyword 'FLAG'");
}

TEST_F(WithdrawTaskTest, ASaveAndLoadAtEachPhaseOfTheTickCountKeepsTheRun) {
    // Both units start under 400, so the run has a soldier bound for an area and a vehicle bound
    // for a circle.
    const auto scene = [this]() {
        const int32_t people = Area(30, 8, 4, 5);
        world::tclovek& soldier = Human(10, 10, world::HumanClass::Soldier);
        world::tvehicle& vehicle = Vehicle(12, 14, MachineGun);
        soldier.lives = 380;
        vehicle.lives = 350;
        Start(List({&soldier, &vehicle}), "[[mcw_hum_area, " + Num(people) + "], [mcw_veh_area, [30, 20, 2]]]");
    };
    const std::vector<uint64_t> unsaved = RunHashes(scene, 20, 0);
    // These phases reach each value the tick count can have between ticks: 1 to 4, and 0 just
    // after a step.
    for (int32_t phase = 1; phase <= McWithdrawStepEvery; ++phase) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(RunHashes(scene, 20, phase), unsaved);
    }
}

}  // namespace
}  // namespace ai
