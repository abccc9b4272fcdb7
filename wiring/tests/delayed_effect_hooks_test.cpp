// The game's world hooks hand the simulation's time-lapse effects to the action clock: a unit inside a field acts
// on the ticks its countdown allows.
#include <gtest/gtest.h>

#include <vector>

#include "simulation/delayed_effects.h"
#include "tests/fixtures/simulation_test.h"
#include "wiring/install_game.h"
#include "world/action_clock.h"
#include "world/game_state.h"
#include "world/rules_upgrades.h"

namespace wiring {
namespace {

using namespace world;

class DelayedEffectHooksTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
        CurrentTick = 100;
    }
    void TearDown() override {
        UninstallGame();
        SimulationTest::TearDown();
    }
};

TEST_F(DelayedEffectHooksTest, AUnitInATimeLapseFieldActsOnTheTicksItsCountdownGives) {
    Upgrades[UpgradeEntry::TimeLapseStrength].level[0] = 100;
    tclovek* lapser = Human({1, fixtures::tiny::NationA, 5, 5, 0}, fixtures::tiny::Soldier);
    tclovek* unit = Human({2, fixtures::tiny::NationA, 20, 15, 0}, fixtures::tiny::Soldier);
    ASSERT_NE(lapser, nullptr);
    ASSERT_NE(unit, nullptr);
    const auto actingTicks = [&] {
        unit->actionClock = 1.0f;
        std::vector<int32_t> acted;
        for (int32_t t = 0; t < 40; ++t) {
            ++CurrentTick;
            if (AdvanceActionClock(*unit, true)) acted.push_back(CurrentTick);
            sim::DelayedEventsTick();
        }
        return acted;
    };

    InstallGame(Mode::Headless);
    sim::ScheduleObjectEvent(101, 16, lapser, {}, 20, 15, 6);
    // Countdown c from 200: a slowdown of round(c x 900 / 200) thousandths on the field's own hex.
    EXPECT_EQ(actingTicks(), (std::vector<int32_t>{101, 110, 117, 122, 127, 132, 136, 140}));

    // Without the game's hooks the clock sees no effect, though the field's counts stand.
    UninstallGame();
    ASSERT_EQ(MapCell(20, 15).effectCount, 1);
    EXPECT_EQ(actingTicks().size(), 40u);
}

}  // namespace
}  // namespace wiring
