// The removal of the destroyed objects at the end of the tick: what each kind of dead object leaves, the events its
// removal raises and what the handlers see, the explosions it starts, the crates it throws, and the crates off the
// table that exploded.
#include "gameflow/destroyed_objects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "gameflow/tests/script_event_log.h"
#include "platform/scoped_hook.h"
#include "simulation/command_queue.h"
#include "simulation/explosions.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/bases.h"
#include "world/cargo_drops.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"

namespace flow {
namespace {

using namespace world;
using fixtures::MakeAt;
namespace tiny = fixtures::tiny;

class ExplosionRecorder final : public sim::SimHooks {
public:
    void AddExplosion(int32_t x, int32_t y, int32_t a, int32_t type, int32_t b, int32_t c, int32_t d) override {
        explosions.push_back({x, y, a, type, b, c, d});
    }
    std::vector<std::vector<int32_t>> explosions;
};

class DestroyedObjectsTest : public fixtures::SimulationTest {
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

    // Dead as the lives tick leaves it: no lives and the dying counter given.
    static void Kill(tmapobject& o, int32_t dying) {
        o.lives = 0;
        o.dying = dying;
    }
    static int32_t CorpseCount() {
        int32_t n = 0;
        for (const auto& c : CorpseList()) n += c != nullptr;
        return n;
    }
    // The tens of each material (1 cans, 2 oil, 3 aldurite) in the crates off the table within r of (x, y).
    static std::map<int32_t, int32_t> CratesAround(int32_t x, int32_t y, int32_t r) {
        std::map<int32_t, int32_t> tens;
        for (const tmapobject* o : OffTableObjects()) {
            const tcrate* crate = As<tcrate>(o);
            if (crate != nullptr && HexDistance(x, y, crate->x, crate->y) <= r)
                tens[crate->material] += crate->amount();
        }
        return tens;
    }
    static std::vector<std::string>& Events() { return testing::ScriptEventLog::Lines(); }

    ExplosionRecorder effects;
    platform::ScopedDevice<sim::SimHooks> effectsGuard{sim::CurrentSimHooks, sim::SetSimHooks, &effects};
};

TEST_F(DestroyedObjectsTest, ADeadHumanLeavesACorpseRaisesItsEventsWithItsCounterAt37AndGoes) {
    testing::ScriptEventLog log({2, 26});
    tclovek* human = Human({2, tiny::NationB, 10, 12, 4}, tiny::Soldier);
    ASSERT_NE(human, nullptr);
    human->gender = Gender::Female;
    const int32_t n = human->id;
    Kill(*human, -1);
    RemoveDestroyedObjects();
    const std::string id = std::to_string(n);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"[26," + id + ",2,2,10,12,4,2,1] dying 37", "[2," + id + "] dying 37"}));
    EXPECT_EQ(ObjectAt(n), nullptr);
    ASSERT_EQ(CorpseCount(), 1);
    EXPECT_EQ(CorpseList().front()->x, 10);
    EXPECT_EQ(CorpseList().front()->y, 12);
    EXPECT_EQ(MapCell(10, 12).occupant, nullptr);
}

TEST_F(DestroyedObjectsTest, OnlyTheDeadOfTheirKindGo) {
    // Only a human at -1, a vehicle at -1 (explodes, stays) or below -20, a building at -1 or below -20.
    struct Case {
        const char* name;
        int32_t kind;
        int32_t lives;
        int32_t dying;
        bool goes;
    } cases[] = {
        {"human lying at 0 lives, not dead yet", ObjectKind::Human, 0, 20, false},
        {"human at -1 with lives left", ObjectKind::Human, 10, -1, false},
        {"human at -2", ObjectKind::Human, 0, -2, false},
        {"wreck at -20", ObjectKind::Vehicle, 0, -20, false},
        {"wreck at -21", ObjectKind::Vehicle, 0, -21, true},
        {"ruin at -1", ObjectKind::Building, 0, -1, false},
        {"ruin at -20", ObjectKind::Building, 0, -20, false},
        {"ruin at -21", ObjectKind::Building, 0, -21, true},
    };
    int32_t x = 10;
    for (const Case& c : cases) {
        tmapobject* o = c.kind == ObjectKind::Human ? static_cast<tmapobject*>(Human({1, 1, x, 12, 0}, 1))
                        : c.kind == ObjectKind::Vehicle
                            ? static_cast<tmapobject*>(Vehicle({1, 1, x, 12, 0}, 1, 1, 1, 2))
                            : static_cast<tmapobject*>(Building({1, 1, x, 12, 0}, tiny::Lab));
        ASSERT_NE(o, nullptr) << c.name;
        x += 4;
        const ObjectRef ref(o);
        o->lives = c.lives;
        o->dying = c.dying;
        RemoveDestroyedObjects();
        EXPECT_EQ(ref.get() == nullptr, c.goes) << c.name;
    }
}

TEST_F(DestroyedObjectsTest, AHumanInsideABuildingLeavesNoCorpse) {
    testing::ScriptEventLog log({2, 26});
    tbuilding* bunker = Building({1, 1, 8, 8, 0}, tiny::Bunker);
    tclovek* human = Human({1, 1, 10, 10, 0}, tiny::Soldier);
    ASSERT_TRUE(bunker != nullptr && human != nullptr);
    TakeOffMap(*human, true);
    human->container = bunker;
    bunker->occupants[1] = human;
    bunker->occupantCount = 1;
    const int32_t n = human->id;
    Kill(*human, -1);
    RemoveDestroyedObjects();
    EXPECT_EQ(CorpseCount(), 0);
    EXPECT_EQ(ObjectAt(n), nullptr);
    EXPECT_EQ(bunker->occupantCount, 0);
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(DestroyedObjectsTest, ARiddenAnimalLeavesAnAnimalCorpseAndTheOtherVehiclesExplodeOnly) {
    testing::ScriptEventLog log({27});
    tvehicle* mastodon = Vehicle({1, 1, 6, 6, 0}, 1, 1, 1, 2);
    tvehicle* car = Vehicle({1, 1, 14, 6, 0}, 1, 1, 1, 2);
    ASSERT_TRUE(mastodon != nullptr && car != nullptr);
    mastodon->chassis = MastodonChassis;
    const ObjectRef carRef(car);
    const int32_t animal = mastodon->id;
    Kill(*mastodon, -1);
    Kill(*car, -1);
    RemoveDestroyedObjects();
    EXPECT_EQ(ObjectAt(animal), nullptr);
    ASSERT_EQ(CorpseCount(), 1);
    EXPECT_EQ(CorpseList().front()->chassis, MastodonChassis);
    // The car only explodes at -1 (the wreck burns on) and goes later.
    EXPECT_EQ(carRef.get(), car);
    EXPECT_EQ(effects.explosions, (std::vector<std::vector<int32_t>>{{14, 6, 6, WreckExplosionKind, 1, 0, 0}}));
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].substr(0, 4 + std::to_string(animal).size()), "[27," + std::to_string(animal));
}

TEST_F(DestroyedObjectsTest, AWreckBelowMinus20BlastsItsNeighboursAndGoesWithItsDriver) {
    testing::ScriptEventLog log({2, 26, 27});
    tvehicle* car =
        Vehicle({1, tiny::NationA, 10, 10, 3}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(car, nullptr);
    tclovek* driver = car->driver.get();
    ASSERT_NE(driver, nullptr);
    // Two hexes away: outside the car's body, on the second ring of its blast.
    tclovek* near = Human({2, 2, 10, 12, 0}, tiny::Soldier);
    ASSERT_NE(near, nullptr);
    const int32_t before = near->lives;
    const int32_t v = car->id;
    const int32_t d = driver->id;
    Kill(*car, -21);
    // The driver died too; as the car's removal takes him, his own turn finds his slot empty.
    Kill(*driver, -1);
    RemoveDestroyedObjects();
    const std::string vs = std::to_string(v);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"[27," + vs + ",1,1,10,10,3,1,1,1,3] dying -21", "[2," + vs + "] dying -21",
                                        "[2," + std::to_string(d) + "] dying -1"}));
    EXPECT_EQ(ObjectAt(v), nullptr);
    EXPECT_EQ(ObjectAt(d), nullptr);
    EXPECT_EQ(near->lives, before - sim::HumanBlastDamage);
    EXPECT_TRUE(effects.explosions.empty());
}

TEST_F(DestroyedObjectsTest, AWreckGoesWithTheDriverItHoldsButNotOneWhoGotOut) {
    tvehicle* car = Vehicle({1, 1, 10, 10, 0}, 1, 1, 1, 2);
    ASSERT_NE(car, nullptr);
    const ObjectRef driver(car->driver.get());
    ASSERT_TRUE(driver);
    Kill(*car, -25);
    RemoveDestroyedObjects();
    EXPECT_FALSE(driver);
}

TEST_F(DestroyedObjectsTest, BuildingsExplodeByTheirClassAndLeaveWhatTheirKindLeaves) {
    DefBuildings.building[tiny::Workshop].groundMarkType = 1;
    DefBuildings.building[tiny::Factory].groundMarkType = 2;
    struct Case {
        const char* name;
        int32_t type;
        int32_t dying;
        bool dismantled;
        int32_t maxLives;
        int32_t explosion;                  // the kind started at the building's hex, 0 none
        std::map<int32_t, int32_t> crates;  // tens by material within the scatter
        bool goes;
    } cases[] = {
        // Half of 48 cans and 5 more: 29 cans, one crate of two tens (the nine left over are lost).
        {"a dismantled workshop with 1000 lives as its limit", tiny::Workshop, -1, true, 1000, 0, {{1, 2}}, true},
        {"a dismantled workshop with 999", tiny::Workshop, -1, true, 999, 10, {{1, 2}}, true},
        {"a ruined workshop at -1 explodes and stays", tiny::Workshop, -1, false, 1000, 10, {}, false},
        {"a ruined factory at -1 explodes by class 2", tiny::Factory, -1, false, 1000, 8, {}, false},
        {"a ruined workshop at -21 leaves nothing", tiny::Workshop, -21, false, 1000, 0, {}, true},
        {"a laboratory has no class", tiny::Lab, -1, false, 1000, 0, {}, false},
    };
    int32_t x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.explosions.clear();
        tbuilding* b = Building({1, 1, x, 10, 0}, c.type);
        ASSERT_NE(b, nullptr);
        const ObjectRef ref(b);
        Kill(*b, c.dying);
        b->dismantle = c.dismantled ? 1 : 0;
        b->maxLives = static_cast<int16_t>(c.maxLives);
        RemoveDestroyedObjects();
        const std::vector<std::vector<int32_t>> explosions =
            c.explosion == 0 ? std::vector<std::vector<int32_t>>{}
                             : std::vector<std::vector<int32_t>>{{x, 10, 6, c.explosion, 1, 0, 0}};
        EXPECT_EQ(effects.explosions, explosions);
        EXPECT_EQ(CratesAround(x, 10, 1), c.crates);
        EXPECT_EQ(ref.get() == nullptr, c.goes);
        // The lives tick takes a ruin on from -1 before the next removal.
        if (tmapobject* staying = ref.get()) staying->dying = -5;
        x += 5;
    }
}

TEST_F(DestroyedObjectsTest, ADepotOfABaseThrowsWhatItsPoolHeldCutByTheWreckRule) {
    tbuilding* depot = Building({1, 1, 12, 12, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(depot->baseNumber, 1);
    ResourcePool* pool = PoolOfBase(1);
    ASSERT_NE(pool, nullptr);
    pool->cans = 120;  // above 50: halved to 60
    pool->oil = 62;    // above 50: a fifth, 12
    pool->aldurite = 30;
    tclovek* near = Human({2, 2, 12, 16, 0}, tiny::Soldier);
    ASSERT_NE(near, nullptr);
    const int32_t before = near->lives;
    const int32_t n = depot->id;
    Kill(*depot, -21);
    RemoveDestroyedObjects();
    EXPECT_EQ(ObjectAt(n), nullptr);
    // 60 cans: five tens and one; 12 oil: one ten; 30 aldurite: three.
    EXPECT_EQ(CratesAround(12, 12, 2), (std::map<int32_t, int32_t>{{1, 6}, {2, 1}, {3, 3}}));
    // Four hexes off, the ruin's blast ring does not reach.
    EXPECT_EQ(near->lives, before);
}

TEST_F(DestroyedObjectsTest, CratesOffTheTableThatExplodedGoBelowMinus15) {
    struct Case {
        int32_t dying;
        int32_t after;  // 99: gone
    } cases[] = {{0, 0}, {-1, -2}, {-14, -15}, {-15, 99}, {-16, 99}};
    for (const Case& c : cases) {
        // A crate made in play, off the table.
        WreckAmounts amounts{1, 10, 0, 0, 0};
        ScatterWreckCrates(amounts, 5, 5, 0);
        ASSERT_FALSE(OffTableObjects().empty());
        tcrate* crate = As<tcrate>(OffTableObjects().front());
        ASSERT_NE(crate, nullptr);
        ASSERT_EQ(crate->id, OffTableNumber);
        const ObjectRef ref(crate);
        crate->dying = c.dying;
        RemoveDestroyedObjects();
        if (c.after == 99) {
            EXPECT_FALSE(ref) << c.dying;
        } else {
            ASSERT_TRUE(ref) << c.dying;
            EXPECT_EQ(crate->dying, c.after);
            RemoveGameObject(*crate, false);
        }
    }
}

// A command due at a tick runs once, whether a frame or the tick reaches it first.
using FrameAndTickTest = DestroyedObjectsTest;
TEST_F(FrameAndTickTest, ACommandDueRunsOnceWhicheverComesFirst) {
    tclovek* human = Human({1, 1, 10, 12, 0}, tiny::Soldier);
    ASSERT_NE(human, nullptr);
    char text[64];
    std::snprintf(text, sizeof text, "%06d>M0001:%04d to:%04d,%04d ", CurrentTick, human->id, 16, 12);
    sim::PostCommand(text);
    GameFrame();
    ASSERT_NE(human->orders, nullptr);
    EXPECT_EQ(human->orders->letter, 'M');
    ClearOrders(human);
    GameTick();
    EXPECT_EQ(human->orders, nullptr);
}

}  // namespace
}  // namespace flow
