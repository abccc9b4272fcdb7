// The actions at the target of a moving order: fetching material from a base, refuelling from a vehicle or a base
// and from a carried load, the move that follows a unit, the crate picked up by an engineer, entering and taking
// over buildings, building, pushing and boarding vehicles, the give-up of an approach or a collection, the teleport,
// taming, the camera, contamination, and the arrival rows that end or wait.
#include "simulation/target_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/delayed_effects.h"
#include "simulation/order_execution.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_micrologic.h"
#include "world/seeing_places.h"
#include "world/side_summary.h"
#include "world/stats_history.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// The simulation's calls out that the tests look at.
class CountingSimHooks : public SimHooks {
public:
    int32_t factoryChoices = 0;
    std::vector<int32_t> toldTask;  // the units of McOnOrderDropped
    void UpdateFactoryChoices() override { ++factoryChoices; }
    void McOnOrderDropped(tmapobject& unit) override { toldTask.push_back(unit.id); }
};

class TargetActionsTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(60, 40);
        MicroLogicParams.waitCannot = 7;
        MicroLogicParams.waitAttack = 9;
        MicroLogicParams.waitFollow = 11;
        core::LoadTextTable(
            core::BuildTextTable("411\tcomputer %d\n412\tcomputer at last %d\n442\tno behemoth\n443\tno building\n"
                                 "446\tno exit here\n447\tcontaminated\n448\tno hiding place\n449\tno exit\n"
                                 "455\tno means\n456\tfull\n458\ttoo close\n459\tno base\n460\tnothing to tame\n"
                                 "470\tno extension\n",
                                 "test"),
            "test");
        clockGuard.emplace(platform::CurrentClock, platform::SetClock, &clock);
        simGuard.emplace(CurrentSimHooks, SetSimHooks, &simHooks);
    }
    void TearDown() override {
        SetSideMessageHook({});
        simGuard.reset();
        clockGuard.reset();
        MicroLogicParams = saved;
        core::ResetTextTable();
        SimulationTest::TearDown();
    }
    // The side messages from here on, as their text numbers (-1: a text outside the test's table).
    void RecordMessageIds() {
        posted.clear();
        SetSideMessageHook([this](std::u16string_view text, int32_t, bool) {
            int32_t id = -1;
            for (const int32_t n : {442, 443, 446, 447, 448, 449, 455, 456, 458, 459, 460, 470}) {
                if (text == core::GetText(n)) id = n;
            }
            posted.push_back(id);
        });
    }
    // The calls of the group that begin with the prefix.
    int32_t CallsStartingWith(fixtures::HookGroup group, const std::string& prefix) {
        int32_t n = 0;
        for (const std::string& call : RecordHooks().Calls(group)) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    static OrderNode* Add(tmapobject& unit, uint8_t letter, tmapobject* target = nullptr, int32_t param1 = 0) {
        OrderNode* order = AddOrder(unit, unit.planFlag);
        order->letter = letter;
        order->target = ObjectRef(target);
        order->param1 = param1;
        return order;
    }
    // A unit made by `make` on the first free hex and facing around `near` (within 5 hexes) where `fits` holds.
    template <typename Make, typename Fits>
    static tmapobject* PlaceWhere(const tmapobject& near, Make make, Fits fits) {
        for (int32_t y = near.y - 5; y <= near.y + 5; ++y) {
            for (int32_t x = near.x - 5; x <= near.x + 5; ++x) {
                for (int32_t dir = 0; dir < 6; ++dir) {
                    if (!IsHexOnMap(x, y) || MapCell(x, y).occupant != nullptr) continue;
                    tmapobject* unit = nullptr;
                    try {
                        unit = make(fixtures::MakeAt{1, tiny::NationA, x, y, dir});
                    } catch (const fixtures::FixtureError&) {
                        continue;
                    }
                    if (fits(unit)) return unit;
                    RemoveGameObject(*unit, false);
                }
            }
        }
        ADD_FAILURE() << "no place found";
        return nullptr;
    }
    static tmapobject* MakeCarrier(const fixtures::MakeAt& at, bool vehicle) {
        if (vehicle) {
            return &fixtures::MakeVehicle(at, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::CargoBay);
        }
        return &fixtures::MakeHuman(at, tiny::Engineer);
    }
    // A carrier placed at an entrance of the building. Object numbers are never handed out twice, so the place
    // found for one kind of carrier is tried first for the next building.
    tmapobject* AtEntrance(tbuilding& building, bool vehicle) {
        fixtures::MakeAt& known = entrance[vehicle ? 1 : 0];
        if (known.side != 0) {
            const fixtures::MakeAt at{1, tiny::NationA, building.x + known.x, building.y + known.y, known.dir};
            try {
                tmapobject* unit = MakeCarrier(at, vehicle);
                if (IsAtBuildingEntrance(unit, &building)) return unit;
                RemoveGameObject(*unit, false);
            } catch (const fixtures::FixtureError&) {
            }
        }
        tmapobject* unit = PlaceWhere(
            building, [&](const fixtures::MakeAt& at) { return MakeCarrier(at, vehicle); },
            [&](tmapobject* u) { return IsAtBuildingEntrance(u, &building); });
        if (unit != nullptr) known = {1, 0, unit->x - building.x, unit->y - building.y, unit->dir};
        return unit;
    }

    tmicrologic saved = MicroLogicParams;
    fixtures::MakeAt entrance[2] = {{0}, {0}};
    platform::FakeClock clock{5000};
    CountingSimHooks simHooks;
    std::vector<int32_t> posted;
    std::optional<platform::ScopedDevice<platform::Clock>> clockGuard;
    std::optional<platform::ScopedDevice<SimHooks>> simGuard;
};

// '<' at a depot: the order's material, or with 5 any of the three in turn while there is room.
TEST_F(TargetActionsTest, FetchingMaterialTakesWhatTheBaseHoldsUpToTheCarriersRoom) {
    struct Case {
        const char* name;
        bool vehicle;
        int32_t param1;
        int32_t cans, oil;
        int32_t carriedCans, carriedOil;  // a human: the one material it carries
        int32_t leftCans, leftOil;
    };
    const std::vector<Case> cases = {
        {"vehicle, any", true, 5, 5, 200, 5, 95, 0, 105},
        {"vehicle, oil", true, 2, 5, 200, 0, 100, 5, 100},
        {"vehicle, cans short", true, 1, 5, 200, 5, 0, 0, 200},
        {"human, any", false, 5, 5, 200, 5, 0, 0, 200},
        {"human, oil", false, 2, 5, 200, 0, 10, 5, 190},
        {"vehicle, none of cans, any after all", true, 5, 0, 30, 0, 30, 0, 0},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tbuilding* depot = Building({1, tiny::NationA, 10 + place * 8, 10, 0}, tiny::Depot);
        ++place;
        ASSERT_NE(depot, nullptr);
        ResourcePool* pool = PoolOfBase(depot->baseNumber);
        ASSERT_NE(pool, nullptr);
        pool->cans = c.cans;
        pool->oil = c.oil;
        pool->aldurite = 0;
        tmapobject* unit = AtEntrance(*depot, c.vehicle);
        ASSERT_NE(unit, nullptr);
        Add(*unit, '<', depot, c.param1);
        EXPECT_TRUE(RunApproachActions(*unit, 0));
        if (tvehicle* v = As<tvehicle>(unit)) {
            EXPECT_EQ(v->cargo[Material::Cans], c.carriedCans);
            EXPECT_EQ(v->cargo[Material::Oil], c.carriedOil);
            EXPECT_EQ(v->cargoTotal, c.carriedCans + c.carriedOil);
        } else {
            const tclovek* h = As<tclovek>(unit);
            EXPECT_EQ(h->cargoAmount, c.carriedCans + c.carriedOil);
            EXPECT_EQ(h->cargoMaterial, c.carriedCans > 0 ? Material::Cans : Material::Oil);
        }
        EXPECT_EQ(pool->cans, c.leftCans);
        EXPECT_EQ(pool->oil, c.leftOil);
        EXPECT_EQ(unit->transport.get(), depot);
        EXPECT_EQ(unit->orders, nullptr);
    }
}

// Not at an entrance the fetch waits for the walk; a target without a base ends it.
TEST_F(TargetActionsTest, FetchingAwayFromTheEntranceOrWithoutABase) {
    tbuilding* depot = Building({1, tiny::NationA, 20, 15, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    tclovek* far = Human({1, tiny::NationA, 5, 5, 0}, tiny::Engineer);
    Add(*far, '<', depot, 1);
    EXPECT_FALSE(RunApproachActions(*far, 0));
    EXPECT_EQ(Letters(*far), "<");

    tmapobject* near = AtEntrance(*depot, false);
    ASSERT_NE(near, nullptr);
    Add(*near, '<', depot, 1);
    depot->baseNumber = 0;
    EXPECT_TRUE(RunApproachActions(*near, 0));
    EXPECT_EQ(near->orders, nullptr);
    EXPECT_EQ(As<tclovek>(near)->cargoAmount, 0);
}

// 'X' beside a tanker: one unit of oil a call until the tank is full or the tanker is dry.
TEST_F(TargetActionsTest, RefuellingTakesOneUnitOfOilPerCallUntilFullOrDry) {
    struct Case {
        const char* name;
        int32_t fuel, capacity, oil;
        int32_t calls;      // calls that keep the order
        int32_t finalFuel;  // after the call that ends it
        int32_t oilLeft;
    };
    const std::vector<Case> cases = {
        {"fills up", 0, 10000, 9, 3, 10000, 6},
        {"tanker runs dry", 0, 20000, 2, 2, 6668, 0},
        {"already full", 5000, 5000, 9, 0, 5000, 9},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvehicle* car = Vehicle({1, tiny::NationA, 8 + place * 10, 10, 0}, tiny::SmallChassis, tiny::Combustion,
                                tiny::Manual, tiny::Rifle);
        ++place;
        ASSERT_NE(car, nullptr);
        tvehicle* tanker = As<tvehicle>(PlaceWhere(
            *car, [](const fixtures::MakeAt& at) { return MakeCarrier(at, true); },
            [&](tmapobject* unit) { return IsNearBigVehicle(car, unit); }));
        ASSERT_NE(tanker, nullptr);
        car->fuel = c.fuel;
        car->fuelCapacity = c.capacity;
        car->outOfFuel = c.fuel == 0;
        tanker->cargo[Material::Oil] = c.oil;
        tanker->cargoTotal = c.oil;
        Add(*car, 'X', tanker);
        int32_t kept = 0;
        while (car->orders != nullptr && kept < 20) {
            EXPECT_TRUE(RunApproachActions(*car, 0));
            if (car->orders != nullptr) ++kept;
        }
        // The call that takes the last unit keeps the order: the next call finds nothing to take.
        EXPECT_EQ(kept, c.calls);
        EXPECT_EQ(car->fuel, c.finalFuel);
        EXPECT_EQ(car->outOfFuel, c.finalFuel == 0);
        EXPECT_EQ(tanker->cargo[Material::Oil], c.oilLeft);
        EXPECT_EQ(tanker->cargoTotal, c.oilLeft);
    }
}

// 'O': a human carrying oil fills a vehicle beside it; the load is gone when its last unit is poured.
TEST_F(TargetActionsTest, AHumanRefuelsAVehicleFromItsCarriedOil) {
    tvehicle* car =
        Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(car, nullptr);
    tclovek* engineer = As<tclovek>(PlaceWhere(
        *car, [](const fixtures::MakeAt& at) { return MakeCarrier(at, false); },
        [&](tmapobject* unit) { return IsNeighbourObject(unit, car); }));
    ASSERT_NE(engineer, nullptr);
    car->fuel = 0;
    car->fuelCapacity = 100000;
    car->outOfFuel = true;
    engineer->cargoMaterial = Material::Oil;
    engineer->cargoAmount = 3;
    Add(*engineer, 'O', car);
    EXPECT_TRUE(RunApproachActions(*engineer, 0));
    EXPECT_EQ(car->fuel, 3334);
    EXPECT_FALSE(car->outOfFuel);
    EXPECT_EQ(engineer->cargoAmount, 2);
    EXPECT_TRUE(RunApproachActions(*engineer, 0));
    EXPECT_TRUE(RunApproachActions(*engineer, 0));
    EXPECT_EQ(car->fuel, 3 * 3334);
    EXPECT_EQ(engineer->cargoMaterial, Material::None);
    EXPECT_EQ(engineer->orders, nullptr);
}

// An 'M' on a unit as the last order follows it; one on a building ends when the mover touches it; with orders
// after it, it ends. A planned move without a move after it says its exclamation.
TEST_F(TargetActionsTest, AMoveOnATargetFollowsAndAPlannedMoveEndsWithTheExclamation) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    tclovek* mover = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    tclovek* leader = Human({1, tiny::NationA, 20, 20, 0}, tiny::Soldier);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(leader, nullptr);
    Add(*mover, 'M', leader);
    RunArrivalActions(*mover, 0);
    EXPECT_EQ(Letters(*mover), "M");
    EXPECT_EQ(mover->activity, actWait);
    EXPECT_EQ(mover->activityValue1, 11);
    EXPECT_EQ(mover->state, 2);

    Add(*mover, 'S');
    RunArrivalActions(*mover, 0);
    EXPECT_EQ(Letters(*mover), "S");
    ClearOrders(mover);

    tbuilding* depot = Building({1, tiny::NationA, 20, 10, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    tmapobject* beside = AtEntrance(*depot, false);
    ASSERT_NE(beside, nullptr);
    ASSERT_TRUE(TouchesObject(beside, depot));
    Add(*beside, 'M', depot);
    RunArrivalActions(*beside, 0);
    EXPECT_EQ(beside->orders, nullptr);

    struct Case {
        const char* name;
        bool planFlag;
        const char* after;
        bool said;
    };
    const std::vector<Case> cases = {
        {"planned, last", true, "", true},
        {"planned, before a move", true, "M", false},
        {"planned, before an 'a'", true, "a", false},
        {"planned, before a wait", true, "S", true},
        {"unplanned", false, "", false},
    };
    const std::string exclamation = "SayExclamation(2, #" + std::to_string(mover->id) + ", 16, 0, 0)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.ClearCalls();
        mover->planFlag = c.planFlag;
        OrderNode* move = Add(*mover, 'M');
        move->x = 12;
        move->y = 12;
        for (const char* l = c.after; *l != 0; ++l) Add(*mover, static_cast<uint8_t>(*l));
        RunArrivalActions(*mover, 0);
        EXPECT_EQ(Letters(*mover), c.after);
        int32_t said = 0;
        for (const std::string& call : hooks.Calls(fixtures::HookGroup::Sound)) said += call == exclamation ? 1 : 0;
        EXPECT_EQ(said, c.said ? 1 : 0);
        ClearOrders(mover);
    }
}

// An engineer beside a crate of cans takes ten, the crate loses a ten and the engineer earns its experience unless
// the crate still owes pick-ups without experience.
TEST_F(TargetActionsTest, AnEngineerPicksUpACrateOfCans) {
    struct Case {
        const char* name;
        int32_t noExperience;
        int32_t earned;
        int32_t shieldLeft;
    };
    const std::vector<Case> cases = {
        {"earns", 0, 1000, 0},
        {"owes a pick-up", 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* engineer = Human({1, tiny::NationA, 10, 10, 0}, tiny::Engineer);
        ASSERT_NE(engineer, nullptr);
        const HexPos at = StepHex({10, 10}, 0);
        tcrate* crate = Crate({0, 0, at.x, at.y, 0}, Material::Cans, 3);
        ASSERT_NE(crate, nullptr);
        crate->expShield = c.noExperience;
        crate->activity = engineer->id;
        const int32_t before = engineer->experience[2];
        engineer->planFlag = true;
        Add(*engineer, 'C');
        RunArrivalActions(*engineer, 0);
        EXPECT_EQ(engineer->cargoMaterial, Material::Cans);
        EXPECT_EQ(engineer->cargoAmount, 10);
        EXPECT_EQ(crate->amount(), 2);
        EXPECT_EQ(crate->activity, 0);
        EXPECT_EQ(crate->expShield, c.shieldLeft);
        EXPECT_EQ(engineer->experience[2] - before, c.earned);
        EXPECT_EQ(engineer->activity, actWait);
        EXPECT_EQ(engineer->activityValue1, 10);
        // A full engineer cannot take ten more: the collection ends.
        EXPECT_EQ(engineer->orders, nullptr);
        RemoveGameObject(*engineer, false);
        RemoveGameObject(*crate, false);
    }
}

// A collection without a crate at hand clears its repeat and ends; the rows that only end the order; a build order
// that arrives nowhere says so.
TEST_F(TargetActionsTest, ArrivalsThatEndTheOrder) {
    std::vector<int32_t> messages;
    SetSideMessageHook([&](std::u16string_view, int32_t, bool) { messages.push_back(1); });
    tclovek* engineer = Human({1, tiny::NationA, 10, 10, 0}, tiny::Engineer);
    ASSERT_NE(engineer, nullptr);
    for (const char letter : {'C', '+', '~', '^', '>', 'B'}) {
        SCOPED_TRACE(std::string(1, letter));
        messages.clear();
        OrderNode* order = Add(*engineer, static_cast<uint8_t>(letter));
        order->repeat = letter == 'C';
        RunArrivalActions(*engineer, 0);
        EXPECT_EQ(engineer->orders, nullptr);
        EXPECT_EQ(messages.size(), letter == 'B' ? 1u : 0u);
    }
    SetSideMessageHook({});
}

// 'e' at the entrance: a building with room takes the human in, facing out of it; a full one says so.
TEST_F(TargetActionsTest, AHumanEntersABuildingWithRoomAndAFullOneSaysSo) {
    std::vector<int32_t> messages;
    SetSideMessageHook([&](std::u16string_view text, int32_t ms, bool) {
        messages.push_back(text == core::GetText(456) && ms == 2000 ? 456 : -1);
    });
    RecordHooks();
    tbuilding* depot = Building({1, tiny::NationA, 20, 10, 2}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    const int32_t room = DefBuildings.building[depot->buildingType].humans;
    ASSERT_GT(room, 0);
    tclovek* human = As<tclovek>(AtEntrance(*depot, false));
    ASSERT_NE(human, nullptr);
    Add(*human, 'e', depot);
    RemoveObjectFromMap(*human, false);  // as the order execution does while the object plans
    EXPECT_TRUE(RunApproachActions(*human, 0));
    EXPECT_EQ(depot->occupantCount, 1);
    EXPECT_EQ(depot->occupants[1].get(), human);
    EXPECT_EQ(human->container.get(), depot);
    EXPECT_EQ(human->dir, (depot->dir + 3) % 6);
    EXPECT_EQ(human->x, depot->x);
    EXPECT_EQ(human->y, depot->y);
    EXPECT_EQ(human->orders, nullptr);
    EXPECT_TRUE(messages.empty());
    int32_t entered = 0;
    const std::string event = "RaiseScriptEvent(28, " + std::to_string(depot->id) + ", " + std::to_string(human->id);
    for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Scripts)) {
        entered += call.rfind(event, 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(entered, 1);

    depot->occupantCount = static_cast<uint8_t>(room);
    for (int32_t i = 1; i <= room; ++i) depot->occupants[i] = human;
    tclovek* late = As<tclovek>(AtEntrance(*depot, false));
    ASSERT_NE(late, nullptr);
    Add(*late, 'e', depot);
    EXPECT_TRUE(RunApproachActions(*late, 0));
    EXPECT_EQ(messages, std::vector<int32_t>{456});
    EXPECT_EQ(late->container.get(), nullptr);
    EXPECT_EQ(late->orders, nullptr);
    depot->occupantCount = 1;
    SetSideMessageHook({});
}

// A human that reaches the entrance with moves of its plan left, under a repeating 'e' that a move follows, goes in
// and stays in: it takes no further step from inside, which would put it on a hex of the building's body.
TEST_F(TargetActionsTest, AHumanThatEntersWithMovesLeftWalksNoFurther) {
    tbuilding* depot = Building({1, tiny::NationA, 20, 10, 2}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    tclovek* human = As<tclovek>(AtEntrance(*depot, false));
    ASSERT_NE(human, nullptr);
    Add(*human, 'e', depot)->repeat = true;
    OrderNode* move = Add(*human, 'M');
    move->x = human->x + 4;
    move->y = human->y;
    human->plan = 1 + 16 * 1;
    ExecuteHeadOrder(*human);
    EXPECT_EQ(human->container.get(), depot);
    EXPECT_EQ(human->activity, actIdle);
    EXPECT_EQ(human->plan, 0);
    EXPECT_EQ(human->placeCount, 0);
    for (const HexPos& hex : ObjectBodyHexes(*depot)) EXPECT_EQ(MapCell(hex.x, hex.y).occupant, depot);
}

// 'B' by an engineer beside the site: a free site within the base starts the building and the engineer helps; the
// rows that refuse it post their messages and pay nothing.
TEST_F(TargetActionsTest, ABuildOrderStartsTheBuildingOrSaysWhyNot) {
    std::vector<int32_t> messages;
    SetSideMessageHook([&](std::u16string_view text, int32_t, bool) {
        int32_t n = -1;
        for (const int32_t id : {443, 455, 458, 459, 470}) n = text == core::GetText(id) ? id : n;
        messages.push_back(n);
    });
    RecordHooks();
    DefBuildings.building[tiny::Lab].kind = BuildingKind::ExtTrack;
    tbuilding* depot = Building({1, tiny::NationA, 10, 10, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    ResourcePool* pool = PoolOfBase(depot->baseNumber);
    ASSERT_NE(pool, nullptr);
    struct Case {
        const char* name;
        int32_t type, facing, x, y;
        int32_t cans;         // in the pool
        int32_t crateCans;    // in a crate on the site
        int32_t message;      // 0: built
        int32_t crateDy = 0;  // the crate's row from the site's middle hex (-1: on the site beside it)
    };
    const MaterialAmounts cost = BuildingTypeCost(tiny::Workshop);
    const std::vector<Case> cases = {
        {"built", tiny::Workshop, 0, 18, 10, cost.cans + 7, 0, 0},
        {"type 0", 0, 0, 18, 10, 1000, 0, 443},
        {"facing 6", tiny::Workshop, 6, 18, 10, 1000, 0, 443},
        {"a depot too close", tiny::Depot, 0, 18, 18, 1000, 0, 458},
        {"no base there", tiny::Workshop, 0, 50, 20, 1000, 0, 459},
        {"an extension without a base", tiny::Lab, 0, 50, 26, 1000, 0, 470},
        {"one can short", tiny::Workshop, 0, 20, 16, cost.cans - 1, 0, 455},
        {"partly paid by a crate on the site", tiny::Workshop, 0, 24, 16, cost.cans - 20 + 7, 20, 0},
        {"partly paid by a crate beside the middle", tiny::Workshop, 0, 28, 16, cost.cans - 20 + 7, 20, 0, -1},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        RecordHooks().ClearCalls();
        pool->cans = c.cans;
        pool->oil = cost.oil + 3;
        pool->aldurite = cost.aldurite;
        tclovek* engineer = Human({1, tiny::NationA, c.x - 3, c.y + 2 * place++, 0}, tiny::Engineer);
        ASSERT_NE(engineer, nullptr);
        RemoveObjectFromMap(*engineer, false);  // as the order execution does while the object plans
        if (c.crateCans > 0) {
            ASSERT_NE(Crate({0, 0, c.x, c.y + c.crateDy, 0}, Material::Cans, c.crateCans / 10), nullptr);
        }
        OrderNode* order = Add(*engineer, 'B', nullptr, c.type);
        order->param2 = c.facing;
        order->x = c.x;
        order->y = c.y;
        RunArrivalActions(*engineer, 0);
        PlaceObjectOnMap(*engineer, false);
        if (c.message != 0) {
            EXPECT_EQ(messages, std::vector<int32_t>{c.message});
            EXPECT_EQ(engineer->orders, nullptr);
            EXPECT_EQ(pool->cans, c.cans);
            if (c.message == 455) {
                EXPECT_EQ(engineer->alertUntilMs, 6000);
            }
            continue;
        }
        EXPECT_TRUE(messages.empty());
        tbuilding* b = As<tbuilding>(MapCell(c.x, c.y).occupant);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->buildingType, tiny::Workshop);
        EXPECT_EQ(b->baseNumber, depot->baseNumber);  // it joins the base that paid for it
        EXPECT_EQ(b->lives, 1);
        EXPECT_EQ(b->maxLives, 1);
        EXPECT_EQ(b->activity, actUnderConstruction);
        // Without an upgrade 6 in the rules the pace is the neutral 100.
        ASSERT_EQ(UpgradeValue(6, 1), 0);
        EXPECT_EQ(b->activityValue1, DefBuildings.building[tiny::Workshop].buildTime * 20);
        EXPECT_EQ(pool->cans, 7);
        EXPECT_EQ(pool->oil, 3);
        EXPECT_EQ(Letters(*engineer), "h");
        EXPECT_EQ(engineer->orders->target.get(), b);
        int32_t started = 0;
        const std::string event = "RaiseScriptEvent(39, " + std::to_string(b->id) + ", " + std::to_string(engineer->id);
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Scripts)) {
            started += call.rfind(event, 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(started, 1);
        ClearOrders(engineer);
    }
    // A plan of another nation is studied first.
    messages.clear();
    tclovek* student = Human({1, tiny::NationA, 30, 20, 0}, tiny::Engineer);
    ASSERT_NE(student, nullptr);
    OrderNode* foreign = Add(*student, 'B', nullptr, tiny::Workshop + 10);
    foreign->x = 32;
    foreign->y = 20;
    RunArrivalActions(*student, 0);
    EXPECT_EQ(student->activity, actStudyPlan);
    EXPECT_EQ(student->activityValue1, 20);
    EXPECT_EQ(student->state, 4);
    EXPECT_EQ(Letters(*student), "B");
    EXPECT_TRUE(messages.empty());
    SetSideMessageHook({});
}

// 'B' of a depot by a side without a base: the depot founds the side's base, and the crates on its site, which the
// building takes away, are that base's first material.
TEST_F(TargetActionsTest, ABuiltDepotFoundsABaseWithTheCratesOfItsSite) {
    RecordHooks();
    tclovek* engineer = Human({2, tiny::NationB, 17, 10, 0}, tiny::Engineer);
    ASSERT_NE(engineer, nullptr);
    RemoveObjectFromMap(*engineer, false);
    for (const int32_t dy : {-1, 1}) ASSERT_NE(Crate({0, 0, 20, 10 + dy, 0}, Material::Cans, 3), nullptr);
    OrderNode* order = Add(*engineer, 'B', nullptr, tiny::Depot + 10);
    order->param2 = 0;
    order->x = 20;
    order->y = 10;
    RunArrivalActions(*engineer, 0);
    PlaceObjectOnMap(*engineer, false);
    tbuilding* depot = As<tbuilding>(MapCell(20, 10).occupant);
    ASSERT_NE(depot, nullptr);
    ASSERT_GT(depot->baseNumber, 0);
    EXPECT_EQ(BaseAt(depot->baseNumber)->depot.get(), depot);
    ASSERT_NE(PoolOfBase(depot->baseNumber), nullptr);
    EXPECT_EQ(PoolOfBase(depot->baseNumber)->cans, 60);
    EXPECT_EQ(As<tcrate>(MapCell(20, 9).occupant), nullptr);
}

// 'q' at a teleport without an exit says so and keeps the order; a target that is no teleport ends it.
TEST_F(TargetActionsTest, ATeleportWithoutAnExitSaysSo) {
    std::vector<std::u16string> messages;
    SetSideMessageHook([&](std::u16string_view text, int32_t, bool) { messages.emplace_back(text); });
    tbuilding* bunker = Building({1, tiny::NationA, 20, 10, 0}, tiny::Bunker);
    ASSERT_NE(bunker, nullptr);
    tmapobject* human = AtEntrance(*bunker, false);
    ASSERT_NE(human, nullptr);
    Add(*human, 'q', bunker);
    EXPECT_TRUE(RunApproachActions(*human, 0));
    EXPECT_EQ(human->orders, nullptr);

    DefBuildings.building[tiny::Bunker].kind = BuildingKind::Teleport;
    Add(*human, 'q', bunker);
    EXPECT_TRUE(RunApproachActions(*human, 0));
    EXPECT_EQ(messages, std::vector<std::u16string>{core::GetText(449)});
    EXPECT_EQ(Letters(*human), "q");
    SetSideMessageHook({});
}

// 'Q' beside an idle building: facing its way (or the opposite way) the vehicle drives in, the building opens for
// 150 ticks and the side's statistics note the recycling; facing sideways the vehicle waits 35 ticks.
TEST_F(TargetActionsTest, AVehicleBesideAnIdleBuildingIsRecycledWhenItFacesItsWay) {
    struct Case {
        const char* name;
        int32_t turn;  // the vehicle's facing against the building's
        bool recycled;
    };
    const std::vector<Case> cases = {{"same way", 0, true}, {"opposite way", 3, true}, {"sideways", 1, false}};
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tbuilding* b = Building({1, tiny::NationA, 10 + 12 * place++, 10, 0}, tiny::Workshop);
        ASSERT_NE(b, nullptr);
        tvehicle* vehicle = As<tvehicle>(PlaceWhere(
            *b,
            [](const fixtures::MakeAt& at) {
                return &fixtures::MakeVehicle(at, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
            },
            [&](tmapobject* unit) { return unit->dir == (b->dir + c.turn) % 6 && IsNearBigVehicle(unit, b); }));
        ASSERT_NE(vehicle, nullptr);
        ClearStatsHistory();
        TakeStatsSample(true);
        Add(*vehicle, 'Q', b);
        RunArrivalActions(*vehicle, 0);
        const StatsSample& sample = StatsHistory[1]->back();
        const size_t events = sample.events != nullptr ? sample.events->size() : 0;
        EXPECT_EQ(events, c.recycled ? 1u : 0u);
        if (events == 1) {
            EXPECT_EQ((*sample.events)[0].kind, 7);
        }
        if (c.recycled) {
            EXPECT_EQ(vehicle->activity, actRecycleEnter);
            EXPECT_EQ(vehicle->activityValue1, 150);
            EXPECT_EQ(vehicle->actionTarget.get(), b);
            EXPECT_EQ(b->activity, actWait);
            EXPECT_EQ(b->activityValue1, 150);
            EXPECT_EQ(vehicle->orders, nullptr);
        } else {
            EXPECT_EQ(vehicle->activity, actWait);
            EXPECT_EQ(vehicle->activityValue1, 35);
            EXPECT_EQ(b->activity, actIdle);
            EXPECT_EQ(Letters(*vehicle), "Q");
        }
    }
}

// A site where only units stand is cleared and tried again, 10 ticks apart, 35 times; the next try ends the order
// with the check's message, and nothing is paid. A turret (or Behemoth) beyond the side's computer-control limit is
// refused with the limit's hint and message line.
TEST_F(TargetActionsTest, ABuildSiteBlockedByUnitsIsRetried35TimesAndATurretNeedsRoomUnderTheLimit) {
    RecordMessageIds();
    RecordHooks();
    PlayerSide = 1;
    tbuilding* depot = Building({1, tiny::NationA, 10, 10, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    ResourcePool* pool = PoolOfBase(depot->baseNumber);
    ASSERT_NE(pool, nullptr);
    pool->cans = pool->oil = pool->aldurite = 1000;
    // Type 37 as a copy of the workshop: its blocked site ends with 442.
    DefBuildings.building[37] = DefBuildings.building[tiny::Workshop];
    struct Blocked {
        int32_t type;
        int32_t y;  // of the site
        int32_t message;
    };
    for (const Blocked& c : {Blocked{tiny::Workshop, 10, 443}, Blocked{37, 16, 442}}) {
        SCOPED_TRACE(c.type);
        posted.clear();
        tclovek* standing = Human({1, tiny::NationA, 18, c.y, 0}, tiny::Soldier);
        tclovek* engineer = Human({1, tiny::NationA, 15, c.y + 3, 0}, tiny::Engineer);
        ASSERT_NE(standing, nullptr);
        ASSERT_NE(engineer, nullptr);
        standing->state = 3;                    // idle, ready to make way
        RemoveObjectFromMap(*engineer, false);  // as the order execution does while the object plans
        OrderNode* order = Add(*engineer, 'B', nullptr, c.type);
        order->x = 18;
        order->y = c.y;
        for (int32_t attempt = 1; attempt <= 35; ++attempt) {
            engineer->activity = actIdle;
            RunArrivalActions(*engineer, 0);
            ASSERT_EQ(Letters(*engineer), "B") << attempt;
            EXPECT_EQ(engineer->activity, actWait);
            EXPECT_EQ(engineer->activityValue1, 10);
            EXPECT_EQ(engineer->noStop, attempt);
        }
        EXPECT_NE(standing->serveFor.get(), nullptr);
        EXPECT_TRUE(posted.empty());
        engineer->activity = actIdle;
        RunArrivalActions(*engineer, 0);
        EXPECT_EQ(posted, std::vector<int32_t>{c.message});
        EXPECT_EQ(engineer->orders, nullptr);
        EXPECT_EQ(engineer->noStop, 0);
        EXPECT_EQ(OccupantAt(18, c.y), standing);
        EXPECT_EQ(pool->cans, 1000);
        PlaceObjectOnMap(*engineer, false);
    }

    struct Case {
        const char* name;
        int32_t kind;
        int32_t computerUnits;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a turret at the limit", BuildingKind::Turret, 6, true},
        {"a Behemoth at the limit", BuildingKind::Behemoth, 6, true},
        {"a turret under the limit", BuildingKind::Turret, 5, false},
    };
    MultiplayerGame = true;
    StandaloneMission = true;
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        RecordHooks().ClearCalls();
        DefBuildings.building[tiny::Bunker].kind = c.kind;
        SideSummary[1].computerUnits = c.computerUnits;
        std::vector<std::u16string> lines;
        SetSideMessageHook([&](std::u16string_view text, int32_t ms, bool) {
            lines.emplace_back(text);
            EXPECT_EQ(ms, 5000);
        });
        tclovek* builder = Human({1, tiny::NationA, 12, 15 + 2 * place, 0}, tiny::Engineer);
        ASSERT_NE(builder, nullptr);
        RemoveObjectFromMap(*builder, false);
        const HexPos site{14, 15 + 2 * place++};
        OrderNode* turret = Add(*builder, 'B', nullptr, tiny::Bunker);
        turret->x = site.x;
        turret->y = site.y;
        RunArrivalActions(*builder, 0);
        PlaceObjectOnMap(*builder, false);
        const tbuilding* made = As<tbuilding>(OccupantAt(site.x, site.y));
        if (c.refused) {
            EXPECT_EQ(builder->orders, nullptr);
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(lines, std::vector<std::u16string>{u"computer 6"});
            EXPECT_EQ(CallsStartingWith(fixtures::HookGroup::Shell,
                                        "AddHint(\"computer 6\", 10000, 2, " + std::to_string(builder->id) + ", -1)"),
                      1);
        } else {
            EXPECT_TRUE(lines.empty());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->activity, actUnderConstruction);
        }
    }
    MultiplayerGame = false;
    StandaloneMission = false;
}

// 'e' at the entrance, further rows: the main selected human entering refreshes the factory choices; a b_eon building
// takes the human off the map and starts its activity; an engineer at an empty building of another side starts
// taking it over, and an occupied one is left alone.
TEST_F(TargetActionsTest, EnteringRefreshesTheChoicesAnEonTakesTheHumanAndAnEngineerTakesOverAnEmptyBuilding) {
    struct Case {
        const char* name;
        int32_t side;
        bool eon;
        bool occupied;
        bool selected;
    };
    const std::vector<Case> cases = {
        {"own depot, main selected", 1, false, false, true},
        {"b_eon", 1, true, false, false},
        {"empty depot of another side", 2, false, false, false},
        {"occupied depot of another side", 2, false, true, false},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simHooks.factoryChoices = 0;
        DefBuildings.building[tiny::Depot + (c.side == 2 ? 10 : 0)].kind =
            c.eon ? BuildingKind::Eon : BuildingKind::Depot;
        tbuilding* b = Building({c.side, c.side == 2 ? tiny::NationB : tiny::NationA, 10 + 10 * place++, 10, 0},
                                c.side == 2 ? tiny::Depot + 10 : tiny::Depot);
        ASSERT_NE(b, nullptr);
        tclovek* inside = nullptr;
        if (c.occupied) {
            inside = Human({2, tiny::NationB, b->x, b->y + 6, 0}, tiny::Soldier);
            ASSERT_NE(inside, nullptr);
            b->occupantCount = 1;
            b->occupants[1] = inside;
        }
        tclovek* human = As<tclovek>(AtEntrance(*b, false));
        ASSERT_NE(human, nullptr);
        if (c.selected) MainSelectedObject = ObjectRef(human);
        Add(*human, 'e', b);
        RemoveObjectFromMap(*human, false);  // as the order execution does while the object plans
        EXPECT_TRUE(RunApproachActions(*human, 0));
        EXPECT_EQ(simHooks.factoryChoices, c.selected ? 1 : 0);
        if (c.eon) {
            EXPECT_EQ(b->activity, actEonEntered);
            EXPECT_EQ(b->activityValue1, 50);
            EXPECT_FALSE(human->placed);
            EXPECT_EQ(human->container.get(), nullptr);
            EXPECT_EQ(human->orders, nullptr);
        } else if (c.side == 2 && !c.occupied) {
            EXPECT_EQ(human->activity, actCapture);
            EXPECT_EQ(Letters(*human), "e");
        } else if (c.side == 2) {
            EXPECT_EQ(human->activity, actIdle);
            EXPECT_EQ(human->orders, nullptr);
            EXPECT_EQ(b->occupantCount, 1);
        } else {
            EXPECT_EQ(human->container.get(), b);
            EXPECT_EQ(human->orders, nullptr);
        }
        MainSelectedObject = ObjectRef();
    }
}

// ',' and 't' by a human: behind an out-of-fuel vehicle it pushes (a 't' of the main selected human hands the
// selection to the vehicle); a manual vehicle with fuel and no driver is boarded instead; another vehicle with fuel
// ends the order; not yet behind, the walk goes on.
TEST_F(TargetActionsTest, AHumanBehindAVehicleOutOfFuelPushesItAndOneWithFuelIsBoarded) {
    struct Case {
        const char* name;
        uint8_t letter;
        bool outOfFuel;
        bool driven;
        bool behind;
        bool taken;
        const char* letters;  // afterwards
    };
    const std::vector<Case> cases = {
        {"pushes, selected", 't', true, false, true, true, ","},
        {"pushes", ',', true, false, true, true, ","},
        {"not yet behind", 't', true, false, false, false, "t"},
        {"fuel, no driver: boards", 't', false, false, true, false, "E"},
        {"fuel and a driver", ',', false, true, true, true, ""},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordHooks().ClearCalls();
        tvehicle* car = Vehicle({1, tiny::NationA, 10 + 10 * place++, 10, 0}, tiny::SmallChassis, tiny::Combustion,
                                tiny::Manual, tiny::Rifle);
        ASSERT_NE(car, nullptr);
        car->outOfFuel = c.outOfFuel;
        tclovek* driver = c.driven ? Human({1, tiny::NationA, car->x, car->y + 8, 0}, tiny::Soldier) : nullptr;
        car->driver = driver;
        tclovek* human = As<tclovek>(PlaceWhere(
            *car, [](const fixtures::MakeAt& at) { return &fixtures::MakeHuman(at, tiny::Soldier); },
            [&](tmapobject* unit) { return IsAtVehicleRear(unit, car) == c.behind; }));
        ASSERT_NE(human, nullptr);
        const bool selected = c.letter == 't' && c.outOfFuel;
        if (selected) MainSelectedObject = ObjectRef(human);
        Add(*human, c.letter, car);
        EXPECT_EQ(RunApproachActions(*human, 0), c.taken);
        EXPECT_EQ(Letters(*human), c.letters);
        if (std::string(c.letters) == ",") {
            EXPECT_EQ(human->activity, actLink);
            EXPECT_EQ(human->dir, car->dir);
        } else {
            EXPECT_EQ(human->activity, actIdle);
        }
        if (selected && c.behind) {
            EXPECT_EQ(MainSelectedObject.get(), car);
            EXPECT_TRUE(car->selected);
        }
        car->driver = nullptr;
        MainSelectedObject = ObjectRef();
        ClearOrders(human);
    }
}

// 'P' and 's' of a player's unit. A 'P' ends after its search, keeping the nervousness; one that finds no way gives
// up the order after it too, tells the group task, and the carrier goes to the depot. An 's' without a way: a full
// carrier goes to unload first, an empty one far from the crate approaches it, and one close to it gives up. A unit
// of no player leaves them alone.
TEST_F(TargetActionsTest, AnApproachOrACollectionWithoutAWayGivesUpAndTheCarrierGoesToTheDepot) {
    tbuilding* depot = Building({1, tiny::NationA, 30, 20, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    struct Case {
        const char* name;
        const char* letters;  // before
        bool planFlag;
        int32_t searched;
        int32_t cans;       // carried
        int32_t crateAway;  // hexes from the unit to the collection's place
        const char* after;
        bool told;
    };
    const std::vector<Case> cases = {
        {"an approach on its way", "Ps", true, 0x22, 0, 6, "s", false},
        {"an approach without a way, loaded", "Ps", true, -1, 10, 6, "v", true},
        {"an approach without a way, empty", "PB", true, -1, 0, 6, "M", true},
        {"a collection without a way, full", "s", true, -1, 10, 6, "vs", false},
        {"a collection without a way, far", "s", true, -1, 0, 6, "Ps", false},
        {"a collection without a way, near", "s", true, -1, 0, 2, "M", false},
        {"a group task's approach", "Ps", false, -1, 10, 6, "Ps", false},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simHooks.toldTask.clear();
        tclovek* engineer = Human({1, tiny::NationA, 20, 5 + 4 * place++, 0}, tiny::Engineer);
        ASSERT_NE(engineer, nullptr);
        engineer->planFlag = c.planFlag;
        engineer->taskHandle = 4;
        engineer->expireStopsAttack = c.searched == -1 ? 1 : 0;
        engineer->stateValue = 77;
        if (c.cans > 0) {
            engineer->cargoMaterial = Material::Cans;
            engineer->cargoAmount = c.cans;
        }
        for (const char* l = c.letters; *l != 0; ++l) {
            OrderNode* order = Add(*engineer, static_cast<uint8_t>(*l));
            order->x = engineer->x + c.crateAway;
            order->y = engineer->y;
        }
        EXPECT_FALSE(RunApproachActions(*engineer, c.searched));
        EXPECT_EQ(Letters(*engineer), c.after);
        const char first = c.after[0];
        if (first == 'v' || first == 'M') {
            EXPECT_EQ(engineer->orders->target.get(), depot);
        }
        // Only the finish of a 'P' that goes on keeps the nervousness.
        if (std::string(c.name) == "an approach on its way") {
            EXPECT_EQ(engineer->stateValue, 77);
        }
        EXPECT_EQ(simHooks.toldTask, c.told ? std::vector<int32_t>{engineer->id} : std::vector<int32_t>{});
        RemoveGameObject(*engineer, false);
    }
}

// 'E' at a vehicle: one that has a driver, is locked or too damaged ends the order; not next to it the human waits;
// next to it a single step into it is planned; a Mastodont that stands is asked to lie down first.
TEST_F(TargetActionsTest, BoardingAVehicleStepsIntoItOnceNextToIt) {
    struct Case {
        const char* name;
        bool driven;
        int32_t lockAhead;  // driverLockTick - CurrentTick
        int32_t lives;
        bool next;
        bool mastodon;
        const char* outcome;  // "end", "wait", "step", "lower"
    };
    const std::vector<Case> cases = {
        {"free", false, 0, 1000, true, false, "step"},
        {"lock about to pass", false, 100, 1000, true, false, "step"},
        {"locked", false, 101, 1000, true, false, "end"},
        {"driven", true, 0, 1000, true, false, "end"},
        {"wrecked", false, 0, 250, true, false, "end"},
        {"not next to it", false, 0, 1000, false, false, "wait"},
        {"a standing Mastodont", false, 0, 1000, true, true, "lower"},
    };
    CurrentTick = 500;
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t row = place / 4;
        tvehicle* car = Vehicle({1, tiny::NationA, 12 + 10 * (place++ % 4) + 6 * row, 10 + 12 * row, 0},
                                tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        ASSERT_NE(car, nullptr);
        if (c.mastodon) {
            car->chassis = MastodonChassis;
            car->control = VehicleControl::Rider;
        }
        tclovek* driver = c.driven ? Human({1, tiny::NationA, car->x, car->y + 8, 0}, tiny::Soldier) : nullptr;
        car->driver = driver;
        car->driverLockTick = CurrentTick + c.lockAhead;
        car->lives = c.lives;
        tclovek* human = As<tclovek>(PlaceWhere(
            *car, [](const fixtures::MakeAt& at) { return &fixtures::MakeHuman(at, tiny::Soldier); },
            [&](tmapobject* unit) { return IsNeighbourObject(unit, car) == c.next; }));
        ASSERT_NE(human, nullptr);
        if (c.mastodon) human->humanClass = HumanClass::DesertWarrior;
        Add(*human, 'E', car);
        RunArrivalActions(*human, 0);
        const std::string outcome = c.outcome;
        if (outcome == "end") {
            EXPECT_EQ(human->orders, nullptr);
            EXPECT_EQ(human->plan, 0);
        } else if (outcome == "step") {
            EXPECT_EQ(Letters(*human), "E");
            EXPECT_EQ(human->plan, HexDirection(human->x, human->y, car->x, car->y) + 1);
            EXPECT_EQ(human->activity, actIdle);
        } else {
            EXPECT_EQ(Letters(*human), "E");
            EXPECT_EQ(human->plan, 0);
            EXPECT_EQ(human->activity, actWait);
            EXPECT_EQ(human->activityValue1, 7);
            if (outcome == "lower") {
                EXPECT_EQ(car->activity, actAnimate);
                EXPECT_EQ(car->phase, MountLowering);
            }
        }
        car->driver = nullptr;
        ClearOrders(human);
    }
}

// 'T' with no creature to tame says so and ends; 'L' moves a teleport's exit to the hex the scientist stands on,
// and refuses elsewhere; 'g' hides a camera in an element beside the scientist that may hold one, and refuses an
// element that may not or one too far away.
TEST_F(TargetActionsTest, TamingWithoutACreatureTheTeleportExitAndTheHiddenCamera) {
    RecordMessageIds();
    tclovek* scientist = Human({1, tiny::NationA, 10, 10, 0}, tiny::Scientist);
    ASSERT_NE(scientist, nullptr);
    RemoveObjectFromMap(*scientist, false);  // as the order execution does while the object plans
    Add(*scientist, 'T');
    RunArrivalActions(*scientist, 0);
    EXPECT_EQ(posted, std::vector<int32_t>{460});
    EXPECT_EQ(scientist->orders, nullptr);
    EXPECT_EQ(scientist->activity, actIdle);

    DefBuildings.building[tiny::Bunker].kind = BuildingKind::Teleport;
    tbuilding* teleport = Building({1, tiny::NationA, 30, 10, 0}, tiny::Bunker);
    ASSERT_NE(teleport, nullptr);
    struct ExitCase {
        const char* name;
        int32_t x, y;     // the order's hex
        int32_t standX;   // the scientist's column (its row is the order's)
        int32_t message;  // 0: moved
    };
    const std::vector<ExitCase> exits = {
        {"first exit", 20, 20, 20, 0},
        {"moved", 24, 22, 24, 0},
        {"not there", 26, 24, 25, 446},
    };
    for (const ExitCase& c : exits) {
        SCOPED_TRACE(c.name);
        posted.clear();
        scientist->x = c.standX;
        scientist->y = c.y;
        OrderNode* order = Add(*scientist, 'L', nullptr, teleport->id);
        order->x = c.x;
        order->y = c.y;
        const HexPos before{teleport->teleportExitX, teleport->teleportExitY};
        RunArrivalActions(*scientist, 0);
        EXPECT_EQ(scientist->orders, nullptr);
        if (c.message == 0) {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ((HexPos{teleport->teleportExitX, teleport->teleportExitY}), (HexPos{c.x, c.y}));
            EXPECT_EQ(MapMarkerKindAt(c.x, c.y, -1), MarkerKind::TeleportExit);
            if (before.x != 0) {
                EXPECT_EQ(MapMarkerKindAt(before.x, before.y, -1), -1);
            }
        } else {
            EXPECT_EQ(posted, std::vector<int32_t>{c.message});
            EXPECT_EQ((HexPos{teleport->teleportExitX, teleport->teleportExitY}), before);
        }
    }

    fixtures::PutObstacles(fixtures::HexRect{40, 20, 40, 20});
    struct CameraCase {
        const char* name;
        bool mayHold;
        int32_t away;
        bool hidden;
    };
    const std::vector<CameraCase> cameras = {
        {"beside", true, 1, true},
        {"on it", true, 0, true},
        {"too far", true, 2, false},
        {"an element that may not", false, 1, false},
    };
    for (const CameraCase& c : cameras) {
        SCOPED_TRACE(c.name);
        posted.clear();
        ClearSeeingPlaces();
        DefEnvironments.element[1].camera = c.mayHold;
        scientist->x = 40 - c.away;
        scientist->y = 20;
        OrderNode* order = Add(*scientist, 'g');
        order->x = 40;
        order->y = 20;
        RunArrivalActions(*scientist, 0);
        EXPECT_EQ(scientist->orders, nullptr);
        int32_t placesThere = 0;
        for (const SeeingPlace& p : SeeingPlaceList) placesThere += p.x == 40 && p.y == 20 && p.side == 1 ? 1 : 0;
        EXPECT_EQ(placesThere, c.hidden ? 1 : 0);
        EXPECT_EQ(posted, c.hidden ? std::vector<int32_t>{} : std::vector<int32_t>{448});
    }
    ClearSeeingPlaces();
}

// 'G' within two hexes of an aldurium source the side knows starts the contamination facing it; a source already
// being contaminated is refused with 447; farther away, or without a source, the order only ends.
TEST_F(TargetActionsTest, AScientistContaminatesAKnownSourceWithinTwoHexes) {
    RecordMessageIds();
    ASSERT_TRUE(AddMapMarker(30, 20, MarkerKind::AlduriumSource, -1));
    struct Case {
        const char* name;
        int32_t x, y;  // the scientist's hex
        int32_t sourceX;
        bool queued;
        int32_t message;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"two hexes away", 28, 20, 30, false, 0, true},
        {"three hexes away", 27, 20, 30, false, 0, false},
        {"no source there", 30, 22, 31, false, 0, false},
        {"already contaminated", 29, 20, 30, true, 447, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        tclovek* scientist = Human({1, tiny::NationA, c.x, c.y, 4}, tiny::Scientist);
        ASSERT_NE(scientist, nullptr);
        RemoveObjectFromMap(*scientist, false);
        if (c.queued) ScheduleObjectEventNoDamage(CurrentTick + 100, DepositContaminationKind, scientist, 30, 20, 0);
        scientist->noStop = 9;
        OrderNode* order = Add(*scientist, 'G');
        order->x = c.sourceX;
        order->y = 20;
        RunArrivalActions(*scientist, 0);
        EXPECT_EQ(posted, c.message != 0 ? std::vector<int32_t>{c.message} : std::vector<int32_t>{});
        if (c.starts) {
            EXPECT_EQ(Letters(*scientist), "G");
            EXPECT_EQ(scientist->activity, actContaminate);
            EXPECT_EQ(scientist->activityValue1, 20);
            EXPECT_EQ(scientist->dir, HexDirection(c.x, c.y, 30, 20));
            EXPECT_EQ(scientist->state, 4);
            EXPECT_TRUE(scientist->other2);
            EXPECT_EQ(scientist->noStop, 0);
        } else {
            EXPECT_EQ(scientist->orders, nullptr);
            EXPECT_EQ(scientist->activity, actIdle);
        }
        PlaceObjectOnMap(*scientist, false);
        RemoveGameObject(*scientist, false);
    }
}

// '|' that can fire at the hex waits ATTACK and keeps the order; the shot kinds that need something to hit end it
// on an empty hex (waiting CANNOT), an indirect one keeps it.
TEST_F(TargetActionsTest, AnAttackOnAnEmptyHexEndsForTheShotKindsThatNeedATarget) {
    struct Case {
        uint8_t shotKind;
        bool occupied;
        bool kept;
    };
    const std::vector<Case> cases = {
        {1, false, false}, {2, false, false}, {3, false, false}, {5, false, false},
        {8, false, false}, {4, false, true},  {1, true, true},
    };
    int32_t place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shotKind) + (c.occupied ? " occupied" : " empty"));
        const int32_t y = 5 + 3 * place++;
        tclovek* soldier = Human({1, tiny::NationA, 20, y, 1}, tiny::Soldier);
        ASSERT_NE(soldier, nullptr);
        if (c.occupied) {
            ASSERT_NE(Human({2, tiny::NationB, 23, y, 0}, tiny::Soldier), nullptr);
        }
        soldier->shotKind = c.shotKind;
        OrderNode* order = Add(*soldier, '|');
        order->x = 23;
        order->y = y;
        RunArrivalActions(*soldier, 0);
        EXPECT_EQ(soldier->orders != nullptr, c.kept);
        if (c.kept) {
            EXPECT_NE(soldier->activity, actIdle);  // aiming
        } else {
            EXPECT_EQ(soldier->activity, actWait);
            EXPECT_EQ(soldier->activityValue1, 7);
        }
        ClearOrders(soldier);
    }
}

}  // namespace
}  // namespace sim
