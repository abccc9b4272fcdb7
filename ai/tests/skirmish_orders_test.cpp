// The skirmish player's work assignment on the default rules: a side's base made in the world, the run's members and
// work places set as the planning would leave them, one assignment, and what it leaves read back as short texts: the
// workers of each work place and the orders of every named object.
#include "ai/skirmish_orders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/skirmish_player.h"
#include "ai/tests/care_task_fixture.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/order_queue.h"

namespace ai {
namespace {

// American types of the default rules.
constexpr int32_t OrdDepotT = 1, OrdWorkshopT = 3, OrdFactoryT = 4, OrdLabT = 7;
constexpr int32_t OrdSoldier = 1, OrdEngineer = 2, OrdMechanic = 3, OrdApeman = 12;
constexpr int32_t OrdCargoWeapon = 12;

class SkirmishOrdersTest : public CareTaskTest {
public:
    void SetUp() override {
        CareTaskTest::SetUp();
        const int32_t handle = McAllocate();
        slot_ = handle % McHandleStep;
        McTaskSlot& s = McSlotAt(slot_);
        s.handle = handle;
        s.kind = McKind::Skirmish;
        s.priority = 1;
        McSkirmishCreate(slot_);
        State().side = 1;
        State().nation = 1;
    }

    McSkirmishState& State() { return *McSkirmishStateOf(slot_); }

    template <class T>
    T& Named(T& o, const std::string& name) {
        names_.emplace_back(o.id, name);
        return o;
    }
    // The base depot "D" at (8, 8) with its pool's oil; the player knows it.
    world::tbuilding& Depot(int32_t oil = 0) {
        world::tbuilding& d = Named(Building(8, 8, OrdDepotT), "D");
        if (d.baseNumber == 0) world::RegisterBase(d);
        world::PoolOfBase(d.baseNumber)->oil = oil;
        State().baseDepot = d.id;
        return d;
    }
    world::tbuilding& Object(int32_t type, int32_t x, int32_t y, const std::string& name) {
        return Named(Building(x, y, type), name);
    }
    // A member of the category, made at the hex with the class and the engineering skill.
    world::tclovek& Person(const std::string& name, int32_t x, int32_t y, int32_t humanClass, int32_t engineering = 0) {
        world::tclovek& h = Named(Human(x, y, humanClass), name);
        h.skillLevel[2] = static_cast<uint8_t>(engineering);
        Join(h, humanClass == OrdApeman ? McSApemen : McSPeople);
        return h;
    }
    world::tvehicle& Machine(const std::string& name, int32_t x, int32_t y, int32_t weapon, int32_t category) {
        world::tvehicle& v = Named(Vehicle(x, y, weapon), name);
        if (category != 0) Join(v, category);
        return v;
    }
    void Join(const world::tmapobject& o, int32_t category) {
        run_.members[static_cast<size_t>(category - 1)].push_back(o.id);
    }
    // A work place of the priority of item counter n.
    McSWorkPlace& Place(uint8_t kind, const world::tmapobject* object, int32_t n, int32_t capacity,
                        const world::tmapobject* target = nullptr) {
        McSWorkPlace& w = run_.workPlaces.emplace_back();
        w.kind = kind;
        w.object = object != nullptr ? object->id : 0;
        w.state = McSGivenJob;
        w.priority = McSPriority(n);
        w.capacity = static_cast<uint8_t>(capacity);
        w.target = target != nullptr ? target->id : 0;
        return w;
    }
    // A strategy item that the work place serves.
    void Serves(McSWorkPlace& w, uint8_t type, uint8_t kind = 0) {
        McSStrategyItem item;
        item.type = type;
        item.kind = kind;
        State().strategy.push_back(item);
        w.item = static_cast<int32_t>(State().strategy.size());
    }
    static void Enter(world::tclovek& h, world::tbuilding& b) { Inside(h, b); }
    static int32_t ParkingArea() { return Area(30, 2, 5, 5); }
    // A manual vehicle of the player's parked ones, outside the default parking area, without its driver.
    world::tvehicle& ParkedOutside(const std::string& name, bool driver) {
        world::tvehicle& v = Machine(name, 16, 20, 2, 0);
        State().parking = zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = ParkingArea()};
        McIdArrayAdd(State().parked, v.id);
        if (!driver) {
            v.driver.get()->container = nullptr;
            v.driver = nullptr;
        }
        return v;
    }
    void Crate(int16_t x, int16_t y, int16_t loads) { run_.depotCrates.push_back({x, y, loads, 0}); }
    McSkirmishRun& Run() { return run_; }

    // One assignment: "w<k>: workers" for each work place, "first crate: name" when there is one, then
    // "name: orders" for every named object with orders, each order as its letter, "@" and the target's name, a
    // hex as "x,y" and the parameters as "p1/p2" when either is set.
    std::vector<std::string> Assign() {
        McSkirmishAssign(slot_, run_);
        std::vector<std::string> lines;
        for (size_t k = 0; k < run_.workPlaces.size(); ++k) {
            const McIdArray& workers = run_.workPlaces[k].workers;
            std::string line = "w" + std::to_string(k + 1) + ":";
            for (int32_t e = 0; e < workers.count; ++e) line += " " + Name(workers.ids[static_cast<size_t>(e)]);
            lines.push_back(line);
        }
        if (run_.firstCrateWorker != 0) lines.push_back("first crate: " + Name(run_.firstCrateWorker));
        for (const auto& [id, name] : names_) {
            const world::tmapobject* o = McObjectOfUnit(id);
            if (o == nullptr || o->orders == nullptr) continue;
            std::string line = name + ":";
            for (const world::OrderNode* n = o->orders; n != nullptr; n = n->next) {
                line += " ";
                line += static_cast<char>(n->letter);
                if (const world::tmapobject* t = n->target.get()) line += "@" + Name(t->id);
                if (n->x != 0 || n->y != 0) line += " " + std::to_string(n->x) + "," + std::to_string(n->y);
                if (n->param1 != 0 || n->param2 != 0)
                    line += " " + std::to_string(n->param1) + "/" + std::to_string(n->param2);
            }
            lines.push_back(line);
        }
        return lines;
    }
    std::string Name(int32_t id) const {
        for (const auto& [number, name] : names_) {
            if (number == id) return name;
        }
        return std::to_string(id);
    }

private:
    int32_t slot_ = 0;
    McSkirmishRun run_;
    std::vector<std::pair<int32_t, std::string>> names_;
};

world::tbuilding& UnderConstruction(world::tbuilding& b) {
    b.activity = world::actUnderConstruction;
    b.activityValue1 = 1000;
    b.activityValue2 = 100;
    return b;
}

struct OrdersCase {
    const char* name;
    std::function<void(SkirmishOrdersTest&)> scene;
    std::vector<std::string> lines;
    friend void PrintTo(const OrdersCase& c, std::ostream* os) { *os << c.name; }
};

class SkirmishOrdersCases : public SkirmishOrdersTest, public testing::WithParamInterface<OrdersCase> {};

TEST_P(SkirmishOrdersCases, GivesTheOrders) {
    GetParam().scene(*this);
    EXPECT_EQ(Assign(), GetParam().lines);
}

const OrdersCase OrdersCaseTable[] = {
    // Quotas: construction, laboratory (half the first's value below the second's), construction. The engineer
    // suits construction best; the laboratory then takes the soldier nearest to it, the first member, and the
    // construction place the other one.
    {"TwoToConstructionBySuitabilityTheThirdToTheLaboratory",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         world::tbuilding& w = UnderConstruction(t.Object(OrdWorkshopT, 16, 8, "T"));
         world::tbuilding& l = t.Object(OrdLabT, 36, 22, "L");
         t.Person("Far", 40, 24, OrdSoldier);
         t.Person("Near", 18, 10, OrdSoldier);
         t.Person("Eng", 24, 14, OrdEngineer);
         t.Place(McSConstruction, &d, 1, 2, &w);
         t.Place(McSLaboratoryWork, &l, 2, 6).x = 1;
     },
     {"w1: Eng Near", "w2: Far", "L: i 1/0", "Far: e@L ! 4/0", "Near: h@T", "Eng: h@T"}},
    // The second builder knows enough of engineering for his place and the building is not half done: he
    // retrains at the depot before he helps.
    {"AnExperiencedSecondBuilderBecomesAnEngineerFirst",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         world::tbuilding& w = UnderConstruction(t.Object(OrdWorkshopT, 16, 8, "T"));
         t.Person("Eng", 18, 10, OrdEngineer);
         t.Person("Sol", 18, 12, OrdSoldier, 2);
         t.Place(McSConstruction, &d, 1, 2, &w);
     },
     {"w1: Eng Sol", "Eng: h@T", "Sol: e@D ! 2/0 h@T"}},
    {"ACraneFillsANewBuildingAlone",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         t.Machine("C1", 20, 16, world::ConstructionWeapon, McSCranes);
         t.Machine("C2", 30, 16, world::ConstructionWeapon, McSCranes);
         McSWorkPlace& w = t.Place(McSConstruction, &d, 1, 1);
         w.x = 20;
         w.y = 10;
         w.direction = 2;
         t.Serves(w, McSBuild, world::BuildingKind::Factory);
     },
     // The factory is upgraded from the workshop: the workshop is laid.
     {"w1: C1", "C1: B 20,10 3/2"}},
    {"AnApemanStartsNoBuilding",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         world::tbuilding& w = UnderConstruction(t.Object(OrdWorkshopT, 16, 8, "T"));
         t.Person("Ape", 18, 10, OrdApeman);
         t.Place(McSConstruction, &d, 1, 1).x = 20;
         t.Place(McSConstruction, &d, 2, 2, &w);
     },
     {"w1:", "w2:"}},
    {"WithTheApesPsychologyAnApemanHelpsFinishOne",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         world::tbuilding& w = UnderConstruction(t.Object(OrdWorkshopT, 16, 8, "T"));
         t.Person("Ape", 18, 10, OrdApeman);
         t.Place(McSConstruction, &d, 1, 1).x = 20;
         t.Place(McSConstruction, &d, 2, 2, &w);
         t.Run().apemanSkills = true;
     },
     {"w1:", "w2: Ape", "Ape: e@D ! 16/0 h@T"}},
    {"AnApesTechnologyTakesOneApemanThenPeople",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& l = t.Object(OrdLabT, 20, 8, "L");
         t.Person("A1", 18, 12, OrdApeman);
         t.Person("A2", 18, 14, OrdApeman);
         t.Person("P1", 22, 12, OrdSoldier);
         t.Person("P2", 22, 14, OrdSoldier);
         t.Place(McSLaboratoryWork, &l, 1, 6).x = 3;
     },
     {"w1: A1 P1 P2", "L: i 3/0", "A1: e@L", "P1: e@L ! 4/0", "P2: e@L ! 4/0"}},
    // The engineer suits the job best and goes for the nearest crate; the soldier, with a crate left for him,
    // becomes an engineer first.
    {"ASoldierCollectsAsAnEngineerAnEngineerAtOnce",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         t.Person("Sol", 14, 14, OrdSoldier);
         t.Person("Eng", 14, 16, OrdEngineer);
         t.Crate(12, 12, 1);
         t.Crate(20, 20, 1);
         t.Place(McSCrateCollecting, &d, 1, 2);
     },
     {"w1: Eng Sol", "first crate: Eng", "Sol: e@D ! 2/0", "Eng: s 12,12"}},
    {"ACrateOfThreeLoadsTakesThreePeople",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         for (int32_t k = 1; k <= 4; ++k) t.Person("E" + std::to_string(k), 12 + 2 * k, 14, OrdEngineer);
         t.Crate(12, 12, 3);
         t.Place(McSCrateCollecting, &d, 1, 4);
     },
     {"w1: E1 E2 E3 E4", "first crate: E1", "E1: s 12,12", "E2: s 12,12", "E3: s 12,12"}},
    {"ACargoVehicleWithCargo40CoversTheCrateAlone",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot();
         world::tvehicle& v = t.Machine("V", 16, 16, OrdCargoWeapon, McSCargo);
         v.cargoTotal = 40;
         v.cargo[1] = 40;
         world::ClearOrders(v.driver.get());
         t.Person("E1", 14, 14, OrdEngineer);
         t.Crate(12, 12, 3);
         t.Place(McSCrateCollecting, &d, 1, 10);
     },
     {"w1: V E1", "first crate: V", "V: s 12,12"}},
    {"AFuelLowCollectorRefuelsBeforeItDeliversWhenThePoolHasOilToSpare",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot(11);
         world::tvehicle& v = t.Machine("V", 16, 16, OrdCargoWeapon, McSCargo);
         v.cargoTotal = 40;
         v.cargo[1] = 40;
         v.fuelCapacity = 1000;
         v.fuel = 250;
         t.Place(McSCrateCollecting, &d, 1, 5);
     },
     {"w1: V", "first crate: V", "V: X@D v@D"}},
    {"WithTenOilTheCollectorOnlyDelivers",
     [](SkirmishOrdersTest& t) {
         world::tbuilding& d = t.Depot(10);
         world::tvehicle& v = t.Machine("V", 16, 16, OrdCargoWeapon, McSCargo);
         v.cargoTotal = 40;
         v.cargo[1] = 40;
         v.fuelCapacity = 1000;
         v.fuel = 250;
         t.Place(McSCrateCollecting, &d, 1, 5);
     },
     {"w1: V", "first crate: V", "V: v@D"}},
    // The driver is taken out of the workers once he has his vehicle.
    {"AParkedVehicleWithoutADriverGetsTheFirstFreeWorker",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         t.ParkedOutside("V", false);
         t.Person("P1", 18, 22, OrdSoldier);
         t.Person("P2", 20, 22, OrdSoldier);
         t.Place(McSParkingWork, nullptr, 3, 1);
     },
     {"w1:", "P1: E@V M 0/1"}},
    {"ADriverAmongTheWorkersDrivesIntoTheArea",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tvehicle& v = t.ParkedOutside("V", true);
         t.Person("P1", 18, 22, OrdSoldier);
         t.Join(*v.driver.get(), McSPeople);
         t.Place(McSParkingWork, nullptr, 3, 1);
     },
     {"w1:", "V: M 0/1"}},
    {"AnotherDriverIsLetOut",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         t.ParkedOutside("V", true);
         t.Person("P1", 18, 22, OrdSoldier);
         t.Place(McSParkingWork, nullptr, 3, 1);
     },
     {"w1: P1", "V: U"}},
    // The first of the workers is already on his way to the empty vehicle: his walk is not begun anew, and the
    // next worker is not sent to it too.
    {"AWorkerOnHisWayToTheVehicleKeepsHisWalk",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tvehicle& v = t.ParkedOutside("V", false);
         world::tclovek& p = t.Person("P1", 18, 22, OrdSoldier);
         world::OrderNode* walk = world::SetOrder(p, false);
         walk->letter = 'E';
         walk->target = &v;
         t.Person("P2", 20, 22, OrdSoldier);
         t.Place(McSParkingWork, nullptr, 3, 2);
     },
     {"w1: P2", "P1: E@V"}},
    // A mechanic inside: chassis, engine, control and weapon 1, 1, 1, 2.
    {"AFactoryProducesTheVehicle",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& f = t.Object(OrdFactoryT, 20, 8, "F");
         t.Enter(t.Person("Mec", 22, 12, OrdMechanic), f);
         McSWorkPlace& w = t.Place(McSFactoryWork, &f, 1, 6);
         w.x = w.y = w.direction = 1;
         w.buildingType = 2;
         t.Serves(w, McSVehicles);
     },
     {"w1: Mec", "F: j 257/513"}},
    {"AHeldFactoryCancelsFirst",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& f = t.Object(OrdFactoryT, 20, 8, "F");
         f.activity = world::actPaused;
         t.Enter(t.Person("Mec", 22, 12, OrdMechanic), f);
         McSWorkPlace& w = t.Place(McSFactoryWork, &f, 1, 6);
         w.x = w.y = w.direction = 1;
         w.buildingType = 2;
         t.Serves(w, McSVehicles);
     },
     {"w1: Mec", "F: x j 257/513"}},
    {"AFortificationFetchesItsWeaponFromTheFactory",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& f = t.Object(OrdFactoryT, 20, 8, "F");
         world::tbuilding& b = t.Object(world::FindBuildingTypeOfNation(world::BuildingKind::Bunker, 1), 30, 20, "B");
         t.Enter(t.Person("Mec", 22, 12, OrdMechanic), f);
         McSWorkPlace& w = t.Place(McSFactoryWork, &f, 1, 6, &b);
         w.buildingType = 2;
         t.Serves(w, McSFortify);
     },
     {"w1: Mec", "B: W@F 0/512"}},
    // Outside the factory the worker is sent in, and it is told nothing yet.
    {"AFactoryWaitsForItsWorker",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& f = t.Object(OrdFactoryT, 20, 8, "F");
         t.Person("Sol", 22, 12, OrdSoldier);
         McSWorkPlace& w = t.Place(McSFactoryWork, &f, 1, 6);
         w.x = w.y = w.direction = 1;
         w.buildingType = 2;
         t.Serves(w, McSVehicles);
     },
     {"w1: Sol", "Sol: e@F ! 3/0"}},
    // The mechanic is nearer the laboratory, but the factory wants the only mechanic there is: the engineer, whom
    // no place of his class wants, is the one who changes, where taking the mechanic would retrain both.
    {"NoOneIsRetrainedAwayFromAClassThatHasWorkWaiting",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& f = t.Object(OrdFactoryT, 24, 8, "F");
         world::tbuilding& l = t.Object(OrdLabT, 36, 22, "L");
         t.Person("Mec", 34, 21, OrdMechanic);
         t.Person("Eng", 20, 10, OrdEngineer);
         t.Place(McSLaboratoryWork, &l, 1, 1).x = 1;
         t.Place(McSFactoryWork, &f, 2, 1);
     },
     {"w1: Eng", "w2: Mec", "L: i 1/0", "Mec: e@F", "Eng: e@L ! 4/0"}},
    // Of two engineers the construction wants one: the other may change class for the laboratory.
    {"AClassWithMorePeopleThanItsPlacesGivesOneUp",
     [](SkirmishOrdersTest& t) {
         t.Depot();
         world::tbuilding& w = UnderConstruction(t.Object(OrdWorkshopT, 16, 8, "T"));
         world::tbuilding& l = t.Object(OrdLabT, 36, 22, "L");
         t.Person("E1", 18, 10, OrdEngineer);
         t.Person("E2", 34, 21, OrdEngineer);
         t.Place(McSConstruction, nullptr, 1, 1, &w);
         t.Place(McSLaboratoryWork, &l, 2, 1).x = 1;
     },
     {"w1: E1", "w2: E2", "L: i 1/0", "E1: h@T", "E2: e@L ! 4/0"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SkirmishOrdersCases, testing::ValuesIn(OrdersCaseTable),
                         [](const testing::TestParamInfo<OrdersCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ai
