// The action clock: the acting pattern on a slowed hex, the technologies that make a side immune, and the slowdown
// of time-lapse effects by their countdown and distance.
#include "world/action_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "world/map_grid.h"
#include "world/rules_upgrades.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// 100 ticks on a hex whose slowdown is 700, the clock starting at 1: "x" where the object acts. Printed by
// world/tests/action_clock_model.py, which works the float32 clock out on its own.
constexpr const char* SlowedPattern =
    "...x..x..x...x..x..x...x..x..x...x..x..x...x..x..x...x..x..x...x..x..x...x..x..x...x..x..x...x..x..x";

class ActionClockTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        MakeFlatMap(20, 16);
        Upgrades[37].level.fill(100);  // a divisor of 200
    }

    // The acting pattern of `ticks` steps.
    static std::string Pattern(tmapobject& object, int32_t ticks) {
        std::string pattern;
        for (int32_t i = 0; i < ticks; ++i) pattern += AdvanceActionClock(object, true) ? 'x' : '.';
        return pattern;
    }

    // A time-lapse effect of the simulation's list at (x, y).
    void AddTimeLapse(int32_t x, int32_t y, int32_t countdown, uint8_t sourceSide = 2) {
        RecordHooks().delayedEffects.push_back({TimeLapseEffectKind, {x, y, countdown, sourceSide}});
    }
};

TEST_F(ActionClockTest, AStronglySlowedHexLetsTheObjectActOnThreeTicksInTen) {
    tclovek* walker = Human(HumanClass::Soldier, 1, 9, 8);
    EXPECT_EQ(Pattern(*walker, 3), "xxx");  // unslowed: the clock is set to 1 every tick
    EXPECT_EQ(walker->actionClock, 1.0f);
    MapCell(9, 8).timeField = 150;
    EXPECT_EQ(Pattern(*walker, 100), SlowedPattern);
    // Asked without a step, the clock neither moves nor changes the answer.
    const float clock = walker->actionClock;
    EXPECT_TRUE(AdvanceActionClock(*walker, false));
    EXPECT_EQ(walker->actionClock, clock);

    struct Case {
        const char* name;
        int16_t field;
        bool immune;
        bool slowed;
    };
    const Case cases[] = {
        {"below 150", 149, false, false},
        {"at 150", 150, false, true},
        {"far above", 20000, false, true},
        {"immune side", 20000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* unit = Human(HumanClass::Soldier, c.immune ? 3 : 1, 5, 5);
        unit->actionClock = 1.0f;
        if (c.immune) Research(3, 31);
        MapCell(5, 5).timeField = c.field;
        EXPECT_EQ(Pattern(*unit, 100), c.slowed ? std::string(SlowedPattern) : std::string(100, 'x'));
        ReleaseObjectRecord(unit);
    }
}

TEST_F(ActionClockTest, AHumanInsideIsSlowedWhereItsContainerStands) {
    tbuilding* bunker = Building(BuildingKind::Bunker, 1, 12, 8);
    tclovek* inside = Human(HumanClass::Soldier, 1, 3, 3);
    PutInside(inside, bunker);
    inside->actionClock = 1.0f;
    MapCell(12, 8).timeField = 300;
    EXPECT_EQ(Pattern(*inside, 10), std::string(SlowedPattern, 10));
    inside->container = nullptr;  // out on its own hex, which no field covers
    EXPECT_EQ(Pattern(*inside, 3), "xxx");
}

TEST_F(ActionClockTest, ATimeLapseSlowsByItsCountdownAndDistance) {
    // v = round(countdown x 900 / 200), w = round((6 - sqrt(steps)) x v / 6); the clock, below 1, grows by
    // (1000 - w) / 1000, or is set to 1 when nothing slows.
    struct Case {
        int32_t steps;
        int32_t countdown;
        int32_t w;  // 0: no slowdown
    };
    const Case cases[] = {
        {0, 13, 58},    // v = 58.5 goes to the even 58
        {2, 100, 344},  // 4.5858 x 450 / 6 = 343.9
        {4, 100, 300},  // 4 x 450 / 6
        {4, 17, 51},    // v = 76.5 to 76; 50.7
        {4, 16, 0},     // v = 72, w = 48: below 50, no slowdown
        {5, 100, 282},  // 3.7639 x 450 / 6 = 282.3
        {6, 1000, 0},   // out of reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, countdown " << c.countdown);
        RecordHooks().delayedEffects.clear();
        AddTimeLapse(4 + c.steps, 8, c.countdown);
        tclovek* unit = Human(HumanClass::Soldier, 1, 4, 8);
        MapCell(4, 8).effectCount = 1;
        unit->actionClock = 0.5f;
        AdvanceActionClock(*unit, true);
        const float expected = c.w == 0 ? 1.0f : static_cast<float>(0.5 + (1000 - c.w) / 1000.0);
        EXPECT_EQ(unit->actionClock, expected);
        ReleaseObjectRecord(unit);
    }
}

TEST_F(ActionClockTest, TheStrongestSlowdownWinsAndSomeSlowNobody) {
    tclovek* unit = Human(HumanClass::Soldier, 1, 6, 6);
    const auto stepFrom = [&](float clock) {
        unit->actionClock = clock;
        AdvanceActionClock(*unit, true);
        return unit->actionClock;
    };
    AddTimeLapse(6, 6, 100);                                                             // w = 450
    AddTimeLapse(7, 6, 200);                                                             // v = 900, w = 750
    RecordHooks().delayedEffects.push_back({TimeLapseEffectKind + 1, {6, 6, 1000, 2}});  // another kind
    // Without an effect count on the hex the list is not looked at.
    EXPECT_EQ(stepFrom(0.25f), 1.0f);
    MapCell(6, 6).effectCount = 1;
    EXPECT_EQ(stepFrom(0.25f), 0.5f);  // 750
    MapCell(6, 6).timeField = 150;     // 700 is weaker
    EXPECT_EQ(stepFrom(0.25f), 0.5f);
    // A side with technology 28 feels only the field.
    Research(1, 28);
    EXPECT_EQ(stepFrom(0.25f), static_cast<float>(0.25 + 0.3));
    // A rules set whose time-lapse upgrade is 0 gives the effects no strength: they slow nobody.
    SideTechState[28][1].researched = 0;
    MapCell(6, 6).timeField = 0;
    Upgrades[37].level.fill(0);
    EXPECT_EQ(stepFrom(0.25f), 1.0f);
}

}  // namespace
}  // namespace world
