// Idle units of our data's rules take up work near them by themselves, through the world's own tick: a scientist
// heals a wounded friend a few hexes away, and a soldier fires at an enemy within its weapon's reach.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/object_records.h"

namespace sim {
namespace {

using namespace world;

class IdleWorkTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        LoadDefaultRules();
        MakeFlatMap(40, 30);
    }
    // Our data's soldier and scientist classes.
    static constexpr int32_t Soldier = 1, Scientist = 4;
    static constexpr fixtures::HumanAttributes Fit{.stamina = 10, .agility = 11};
};

TEST_F(IdleWorkTest, AScientistHealsAWoundedFriendFiveHexesAwayWithoutAnOrder) {
    tclovek* scientist = Human({1, 1, 20, 10, 0}, Scientist, Fit);
    tclovek* wounded = Human({1, 1, 20, 15, 0}, Soldier, Fit);
    ASSERT_NE(scientist, nullptr);
    ASSERT_NE(wounded, nullptr);
    wounded->lives = 600;
    for (int32_t t = 0; t < 3000 && wounded->lives < 1000; ++t) fixtures::HeadlessTick();
    EXPECT_EQ(wounded->lives, 1000);
}

TEST_F(IdleWorkTest, AnIdleSoldierFiresAtAnEnemyWithinItsReachWithoutAnOrder) {
    tclovek* soldier = Human({1, 1, 10, 10, 0}, Soldier, Fit);
    tclovek* enemy = Human({3, 3, 14, 10, 3}, Soldier, Fit);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(enemy, nullptr);
    for (int32_t t = 0; t < 700 && enemy->lives == 1000; ++t) fixtures::HeadlessTick();
    EXPECT_LT(enemy->lives, 1000);
}

}  // namespace
}  // namespace sim
