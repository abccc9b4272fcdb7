// The actions at the target of a moving order: fetching material from a base, refuelling from a vehicle or a base
// and from a carried load, the move that follows a unit, the crate picked up by an engineer, and the arrival rows
// that end or wait.
#include "simulation/target_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_micrologic.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

class TargetActionsTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(60, 40);
        MicroLogicParams.waitCannot = 7;
        MicroLogicParams.waitAttack = 9;
        MicroLogicParams.waitFollow = 11;
        core::LoadTextTable(
            core::BuildTextTable("443\tno building\n449\tno exit\n455\tno means\n456\tfull\n458\ttoo close\n"
                                 "459\tno base\n",
                                 "test"),
            "test");
    }
    void TearDown() override {
        MicroLogicParams = saved;
        core::ResetTextTable();
        SimulationTest::TearDown();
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

// 'B' by an engineer beside the site: a free site within the base starts the building and the engineer helps; the
// rows that refuse it post their messages and pay nothing.
TEST_F(TargetActionsTest, ABuildOrderStartsTheBuildingOrSaysWhyNot) {
    std::vector<int32_t> messages;
    SetSideMessageHook([&](std::u16string_view text, int32_t, bool) {
        int32_t n = -1;
        for (const int32_t id : {443, 455, 458, 459}) n = text == core::GetText(id) ? id : n;
        messages.push_back(n);
    });
    RecordHooks();
    tbuilding* depot = Building({1, tiny::NationA, 10, 10, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    ResourcePool* pool = PoolOfBase(depot->baseNumber);
    ASSERT_NE(pool, nullptr);
    struct Case {
        const char* name;
        int32_t type, facing, x, y;
        int32_t cans;     // in the pool
        int32_t message;  // 0: built
    };
    const MaterialAmounts cost = BuildingTypeCost(tiny::Workshop);
    const std::vector<Case> cases = {
        {"built", tiny::Workshop, 0, 18, 10, cost.cans + 7, 0},
        {"type 0", 0, 0, 18, 10, 1000, 443},
        {"facing 6", tiny::Workshop, 6, 18, 10, 1000, 443},
        {"a depot too close", tiny::Depot, 0, 18, 18, 1000, 458},
        {"no base there", tiny::Workshop, 0, 50, 20, 1000, 459},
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
            continue;
        }
        EXPECT_TRUE(messages.empty());
        tbuilding* b = As<tbuilding>(MapCell(c.x, c.y).occupant);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->buildingType, tiny::Workshop);
        EXPECT_EQ(b->lives, 1);
        EXPECT_EQ(b->maxLives, 1);
        EXPECT_EQ(b->activity, actUnderConstruction);
        EXPECT_EQ(b->activityValue1,
                  DefBuildings.building[tiny::Workshop].buildTime * 20 * 100 / std::max(1, UpgradeValue(6, 1)));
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

// 'Q' beside an idle building: facing its way (or the opposite way) the vehicle drives in and the building opens
// for 150 ticks; facing sideways the vehicle waits 35 ticks.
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
        Add(*vehicle, 'Q', b);
        RunArrivalActions(*vehicle, 0);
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

}  // namespace
}  // namespace sim
