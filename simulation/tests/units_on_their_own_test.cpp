// Units that act without an order, on the tiny rules run through the headless tick: enemy soldiers within sight of
// each other fight, and a scientist ordered to tame an apeman wins it over.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Our data's soldiers' stamina and agility.
constexpr fixtures::HumanAttributes Ours{10, 11};

class UnitsOnTheirOwnTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(40, 30);
    }
};

// Two soldiers of enemy sides, 6 hexes apart on a row, neither with an order: each sees the other, chooses it as its
// target and fires, and lives are lost on both sides.
TEST_F(UnitsOnTheirOwnTest, EnemySoldiersSixHexesApartFightWithoutOrders) {
    tclovek* a = Human({1, tiny::NationA, 12, 15, 1}, tiny::Soldier, Ours);
    tclovek* b = Human({2, tiny::NationB, 18, 15, 4}, tiny::Soldier, Ours);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Ref<tclovek> ra(a), rb(b);
    bool aimed = false;
    for (int32_t t = 0; t < 1500 && ra.get() != nullptr && rb.get() != nullptr; ++t) {
        RunTicks(1);
        if (ra.get() == nullptr || rb.get() == nullptr) break;
        aimed = aimed || (a->fireTarget.get() == b && b->fireTarget.get() == a);
        if (a->lives < 1000 && b->lives < 1000) break;
    }
    EXPECT_TRUE(aimed);
    EXPECT_TRUE(ra.get() == nullptr || a->lives < 1000);
    EXPECT_TRUE(rb.get() == nullptr || b->lives < 1000);
    EXPECT_EQ(a->orders, nullptr);
}

// A scientist ordered to tame a wild apeman 4 hexes away walks over and works on it at the taming pace of the rules
// until the apeman joins its side.
TEST_F(UnitsOnTheirOwnTest, AScientistTamesAnApemanWithin3000Ticks) {
    tclovek* apeman = Human({0, 0, 20, 15, 0}, tiny::Apeman);
    tclovek* scientist = Human({1, tiny::NationA, 16, 15, 1}, tiny::Scientist, Ours);
    ASSERT_NE(apeman, nullptr);
    ASSERT_NE(scientist, nullptr);
    apeman->aggressivity = 0;
    OrderNode* order = AddOrder(*scientist, true);
    order->letter = 'T';
    order->target = ObjectRef(apeman);
    const Ref<tclovek> ape(apeman);
    int32_t tamed = 0;
    for (int32_t t = 1; t <= 3000 && tamed == 0 && ape.get() != nullptr; ++t) {
        RunTicks(1);
        if (ape.get() != nullptr && apeman->side == 1) tamed = t;
    }
    EXPECT_GT(tamed, 0);
    ASSERT_NE(ape.get(), nullptr);
    EXPECT_EQ(apeman->tamer, scientist);
}

}  // namespace
}  // namespace sim
