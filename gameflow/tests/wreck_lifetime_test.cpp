// Through the whole game tick: a vehicle that burns out and a building that falls into ruin each explode once, when
// their dying counter reaches -1, and go once it has counted below -20.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "gameflow/game_tick.h"
#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/object_ref.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"

namespace flow {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

class ExplosionCounter final : public sim::SimHooks {
public:
    void AddExplosion(int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        ++explosions[{x, y}];
    }
    std::map<std::pair<int32_t, int32_t>, int32_t> explosions;
};

class WreckLifetimeTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        fixtures::MakeBareMapOf(40, 30);
        GameRunning = true;
    }
    void TearDown() override {
        GameRunning = false;
        SimulationTest::TearDown();
    }

    ExplosionCounter effects;
    platform::ScopedDevice<sim::SimHooks> effectsGuard{sim::CurrentSimHooks, sim::SetSimHooks, &effects};
};

TEST_F(WreckLifetimeTest, ABurntOutVehicleAndARuinExplodeOnceAndGoTwentyTicksLater) {
    DefVehicles.chassis[tiny::SmallChassis].defence = 1;  // 3 lives every tick
    DefBuildings.building[tiny::Factory].groundMarkType = 2;
    tvehicle* vehicle =
        Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    tbuilding* factory = Building({1, tiny::NationA, 25, 10, 0}, tiny::Factory);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(factory, nullptr);
    vehicle->lives = 5;
    factory->lives = 0;
    const ObjectRef vehicleRef(vehicle);
    const ObjectRef factoryRef(factory);
    const int32_t start = CurrentTick;
    int32_t vehicleGone = 0;
    int32_t factoryGone = 0;
    for (int32_t i = 0; i < 40; ++i) {
        GameTick();
        if (vehicleGone == 0 && !vehicleRef) vehicleGone = CurrentTick - start;
        if (factoryGone == 0 && !factoryRef) factoryGone = CurrentTick - start;
    }
    // The vehicle starts burning at the first tick and is out of lives at the third; the factory is down at the
    // first and dead at the second.
    EXPECT_EQ(vehicleGone, 23);
    EXPECT_EQ(factoryGone, 22);
    EXPECT_EQ(effects.explosions, (std::map<std::pair<int32_t, int32_t>, int32_t>{{{10, 10}, 1}, {{25, 10}, 1}}));
}

}  // namespace
}  // namespace flow
