// The skirmish player's planning on the default rules: a side's base made in the world (an American depot whose
// base holds the pool of materials), the task made in C++ with its members, positions and strategy, one planning run,
// and the work places it leaves read back as short texts.
#include "ai/skirmish_planning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai/skirmish_player.h"
#include "ai/tests/care_task_fixture.h"
#include "platform/scoped_hook.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/occupancy.h"
#include "world/rules_buildings.h"

namespace ai {
namespace {

// American types of the default rules (depot 1, factory 4 and lab 7 come with the fixture).
constexpr int32_t DepotT = 1, WorkshopType = 3, LabT = 7, HalfLabT = 8, OpticsLabPart = 16;
constexpr int32_t SoldierClass = 1;
constexpr int32_t TechMatDet = 7;

class SkirmishPlanTest : public CareTaskTest {
public:
    void SetUp() override {
        CareTaskTest::SetUp();
        const int32_t handle = McAllocate();
        slot_ = handle % McHandleStep;
        McTaskSlot& s = McSlotAt(slot_);
        s.handle = handle;
        s.kind = McKind::Skirmish;
        s.priority = 1;
        McAllocUnitArray(slot_);
        McSkirmishCreate(slot_);
        // Far from every building: a member that gives the side and nation.
        Member(Human(44, 27, SoldierClass));
    }

    McSkirmishState& State() { return *McSkirmishStateOf(slot_); }

    // A member of the task, known in the texts by its name.
    void Member(const world::tmapobject& unit) {
        McTaskSlot& s = McSlotAt(slot_);
        (*s.members)[static_cast<size_t>(s.memberCount++)] = unit.id;
    }
    void People(int32_t n, int32_t y = 25) {
        for (int32_t k = 0; k < n; ++k) Member(Human(14 + 2 * k, y, SoldierClass));
    }
    world::tbuilding& Named(world::tbuilding& b, const std::string& name) {
        names_[b.id] = name;
        return b;
    }
    // The base depot "D" at (8, 8) with its pool's materials; the player knows it.
    world::tbuilding& Depot(int32_t cans, int32_t oil = 0) {
        world::tbuilding& d = Named(Building(8, 8, DepotT), "D");
        if (d.baseNumber == 0) world::RegisterBase(d);
        world::ResourcePool* pool = world::PoolOfBase(d.baseNumber);
        pool->cans = cans;
        pool->oil = oil;
        State().baseDepot = d.id;
        State().positions[0][0] = {8, 8, 0};
        return d;
    }
    // A building of the depot's base.
    world::tbuilding& InBase(int32_t x, int32_t y, int32_t type, const std::string& name) {
        world::tbuilding& b = Named(Building(x, y, type), name);
        b.baseNumber = world::As<world::tbuilding>(McObjectOfUnit(State().baseDepot))->baseNumber;
        return b;
    }
    world::ResourcePool& Pool() {
        return *world::PoolOfBase(world::As<world::tbuilding>(McObjectOfUnit(State().baseDepot))->baseNumber);
    }
    void Position(int32_t list, int32_t p, int16_t x, int16_t y) {
        State().positions[static_cast<size_t>(list - 1)][static_cast<size_t>(p - 1)] = {x, y, 0};
    }
    void Item(uint8_t type, int32_t kindOrValue, int32_t positionOrCount = 0) {
        McSStrategyItem item;
        item.type = type;
        if (type == McSBuild) {
            item.kind = static_cast<uint8_t>(kindOrValue);
            item.position = static_cast<int16_t>(positionOrCount);
        } else if (type == McSFortify || type == McSImproveFortification) {
            item.value = static_cast<int16_t>(kindOrValue);
            item.position = static_cast<int16_t>(positionOrCount);
        } else if (type == McSMaterials) {
            item.count = kindOrValue;
        } else {
            item.value = static_cast<int16_t>(kindOrValue);
            item.count = positionOrCount;
        }
        State().strategy.push_back(item);
    }

    // One planning run; its work places as "kind object state priority target item capacity" with the priority as
    // the item counter whose 1.25^(100 - n) it holds bit for bit ("p0" for none), objects by name, a hex as @x,y
    // and a laboratory's technology or a factory's vehicle after "=".
    std::vector<std::string> Plan() {
        run_ = McSkirmishRun{};
        EXPECT_TRUE(McSkirmishPlan(slot_, run_));
        std::vector<std::string> lines;
        for (const McSWorkPlace& w : run_.workPlaces) {
            std::string line = std::to_string(w.kind) + " " + Name(w.object) + " " + std::to_string(w.state) + " " +
                               PriorityText(w.priority) + " " + Name(w.target) + " " + std::to_string(w.item) + " " +
                               std::to_string(w.capacity);
            if ((w.kind == McSConstruction || w.kind == McSDepositSurvey) && (w.x != 0 || w.y != 0))
                line += " @" + std::to_string(w.x) + "," + std::to_string(w.y);
            if (w.kind == McSConstruction && w.buildingType != 0) line += " #" + std::to_string(w.buildingType);
            if (w.kind == McSLaboratoryWork && w.state == McSGivenJob) line += " =" + std::to_string(w.x);
            if (w.kind == McSFactoryWork && w.state == McSGivenJob)
                line += " =" + std::to_string(w.x) + "," + std::to_string(w.y) + "," + std::to_string(w.direction) +
                        "," + std::to_string(w.buildingType);
            lines.push_back(line);
        }
        return lines;
    }
    std::string Name(int32_t object) const {
        if (object == 0) return "-";
        const auto n = names_.find(object);
        return n != names_.end() ? n->second : std::to_string(object);
    }
    static std::string PriorityText(double p) {
        if (p == 0.0) return "p0";
        for (int32_t n = -100; n <= 400; ++n) {
            if (McSPriority(n) == p) return "p" + std::to_string(n);
        }
        return "p?";
    }

    int32_t slot_ = 0;
    McSkirmishRun run_;
    std::map<int32_t, std::string> names_;
};

using PlanLines = std::vector<std::string>;

struct PlanCase {
    const char* name;
    std::function<void(SkirmishPlanTest&)> scene;
    PlanLines places;
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class SkirmishPlanCases : public SkirmishPlanTest, public testing::WithParamInterface<PlanCase> {};

TEST_P(SkirmishPlanCases, LeavesTheWorkPlaces) {
    GetParam().scene(*this);
    EXPECT_EQ(Plan(), GetParam().places);
}

// Without anything to collect the crate place stays with no priority; a work place in a text is
// "kind object state priority target item capacity". A footprint ring of 12 free hexes gives 8 builders: the depot
// keeps them (an anchor building gains one only below 5), a workshop has one less above 4: 7.
const PlanCase PlanCaseTable[] = {
    {"TwoItemsFinishingOneBuildingTakeAPlaceEach",
     [](SkirmishPlanTest& t) {
         t.Depot(0);
         t.People(6);
         world::tbuilding& w = t.InBase(16, 8, WorkshopType, "W");
         w.activity = world::actUnderConstruction;
         t.Position(3, 1, 16, 8);
         t.Item(McSBuild, 2, 1);
         t.Item(McSBuild, 2, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 W 1 7", "0 D 1 p2 W 2 7"}},
    // The world founds a new depot's base without taking anything: a side with no base, and so no materials, starts
    // one all the same.
    {"ASideWithoutABaseStartsItsDepot",
     [](SkirmishPlanTest& t) {
         t.Position(1, 1, 24, 8);
         t.Item(McSBuild, 0, 1);
     },
     {"0 - 1 p1 - 1 1 @24,8"}},
    {"FinishingTheDepotWeighsFiveItemsMore",
     [](SkirmishPlanTest& t) {
         t.Depot(0).activity = world::actUnderConstruction;  // no crate place while it is not finished
         t.Item(McSBuild, 0, 1);
     },
     {"0 D 1 p-4 D 1 8"}},
    {"AnUpgradeOfABuildingWhoseWorkPlaceHasAJobWaits",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         t.People(6);
         t.InBase(16, 8, LabT, "L");
         t.Position(4, 1, 16, 8);
         t.Item(McSResearch, 1);
         t.Item(McSBuild, 7, 1);
     },
     {"3 D 1 p0 - 0 1", "2 L 1 p1 - 1 6 =1"}},
    {"TheBuildingsCansAreReservedWithoutAFreePlaceAndTheVehiclesItemRaisesTheCrates",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         world::DefBuildings.building[WorkshopType].cansCost = 80;
         world::tbuilding& w = t.InBase(16, 8, WorkshopType, "W");
         w.activity = world::actUnderConstruction;
         t.Position(3, 1, 16, 8);
         t.Position(3, 2, 24, 8);
         t.State().groups[0].defined = true;
         t.Item(McSBuild, 2, 1);
         t.Item(McSBuild, 2, 2);
         t.Item(McSVehicles, 1, 2);
     },
     {"3 D 1 p3 - 3 1", "0 D 1 p1 W 1 7"}},
    {"TheBuildingTakesTheFreePlaceAndTheVehiclesItemFindsTwenty",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         world::DefBuildings.building[WorkshopType].cansCost = 80;
         t.Position(3, 1, 24, 8);
         t.State().groups[0].defined = true;
         t.Item(McSBuild, 2, 1);
         t.Item(McSVehicles, 1, 2);
     },
     {"3 D 1 p2 - 2 1", "0 D 1 p1 - 1 1 @24,8"}},
    {"AWorkshopWhereAFactoryIsWantedIsUpgraded",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         t.InBase(16, 8, WorkshopType, "W");
         t.Position(3, 1, 16, 8);
         t.Item(McSBuild, 3, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 W 1 7"}},
    {"AWorkshopWhereADepotIsWantedIsIgnored",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         t.InBase(16, 8, WorkshopType, "W");
         t.Position(1, 2, 16, 8);
         t.Item(McSBuild, 0, 2);
     },
     {"3 D 1 p0 - 0 1"}},
    {"AFactoryAtAnEmptyPositionStartsAsAWorkshop",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         t.Position(3, 1, 24, 8);
         t.Item(McSBuild, 3, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 - 1 1 @24,8"}},
    {"SixPeopleStartTwoBuildings",
     [](SkirmishPlanTest& t) {
         t.Depot(200, 50);
         t.People(6);
         t.Position(3, 1, 24, 8);
         t.Position(3, 2, 32, 8);
         t.Position(3, 3, 40, 8);
         t.Item(McSBuild, 2, 1);
         t.Item(McSBuild, 2, 2);
         t.Item(McSBuild, 2, 3);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 - 1 1 @24,8", "0 D 1 p2 - 2 1 @32,8"}},
    {"UpgradingTheDepotKeepsTheOtherConstructionPlacesFree",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         t.People(6);
         t.Position(3, 1, 24, 8);
         t.Item(McSBuild, 1, 1);
         t.Item(McSBuild, 2, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 D 1 8"}},
    {"AnUpgradeToAKindTheNationLacksIsPassedOver",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         world::DefBuildings.building[2].nation = 0;  // no American warehouse
         t.People(6);
         t.Position(3, 1, 24, 8);
         t.Item(McSBuild, 1, 1);
         t.Item(McSBuild, 2, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p2 - 2 1 @24,8"}},
    {"NoDepotUpgradeOnceAnEarlierItemRaisedTheCrates",
     [](SkirmishPlanTest& t) {
         t.Depot(100, 50);
         t.People(6);
         t.Item(McSMaterials, 500);
         t.Item(McSBuild, 1, 1);
     },
     {"3 D 1 p1 - 1 1"}},
    {"AResearchGoesDownTheFirstPrerequisitesChain",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         t.InBase(16, 8, LabT, "L").labPartA = OpticsLabPart;
         t.Pool().powerLevel = 50;
         // Material prediction needs material (then radar, then optics) and biological detection.
         t.Item(McSResearch, 9);
     },
     {"3 D 1 p0 - 0 1", "2 L 1 p1 - 1 6 =60"}},
    {"AnApemanTechnologyWithoutApemenDoesNothing",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         t.InBase(16, 8, LabT, "L");
         world::SideTechState[1][1].researched = 1;
         t.Item(McSResearch, 2);
         t.Item(McSBlank, 0);
         t.Item(McSResearch, 34);
     },
     {"3 D 1 p0 - 0 1", "2 L 1 p3 - 3 6 =34"}},
    {"AnIdleLaboratoryOutscoresABusyOne",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         world::tbuilding& busy = t.InBase(16, 8, LabT, "L1");
         busy.activity = world::actResearch;
         t.InBase(16, 14, LabT, "L2");
         t.Item(McSResearch, 34);
     },
     {"3 D 1 p0 - 0 1", "2 L2 1 p1 - 1 6 =34"}},
    {"ASpecialisationGoesToTheLaboratoryOfMostPowerHalfLaboratoriesDoubled",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         world::tbuilding& full = t.InBase(16, 8, LabT, "L1");
         world::tbuilding& half = t.InBase(16, 14, HalfLabT, "L2");
         for (world::tbuilding* lab : {&full, &half}) {
             lab->labPartA = OpticsLabPart;
             lab->activity = world::actResearch;
         }
         t.Pool().powerLevel = 40;
         t.Item(McSResearch, 60);
     },
     {"3 D 1 p0 - 0 1", "2 L2 1 p1 - 1 6 =60"}},
    {"ASpecialisationGoesToTheIdleLaboratoryAtTwicePower",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         world::tbuilding& busy = t.InBase(16, 8, LabT, "L1");
         world::tbuilding& idle = t.InBase(16, 14, LabT, "L2");
         busy.activity = world::actResearch;
         busy.labPartA = idle.labPartB = OpticsLabPart;
         t.Pool().powerLevel = 40;
         t.Item(McSResearch, 60);
     },
     {"3 D 1 p0 - 0 1", "2 L2 1 p1 - 1 6 =60"}},
    {"ABunkerNeedsAFactoryForItsWeaponsSoABreastworkIsPlaced",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         t.State().fortifications[0] = {.kinds = {32, 31}, .weapons = {2}};
         t.Position(6, 1, 24, 8);
         t.Item(McSFortify, 1, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 - 1 1 @24,8 #32"}},
    {"ABreastworkWhereABunkerIsWantedIsUpgradedToIt",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         t.InBase(24, 8, 32, "B");
         t.InBase(32, 8, WorkshopType, "W");  // can make the machine gun, so the bunker qualifies
         t.State().fortifications[0] = {.kinds = {32}, .weapons = {2}};
         t.Position(6, 1, 24, 8);
         t.Item(McSFortify, 1, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 B 1 4 #33"}},
    {"ABlankItemWeighsTheLaterItemsItsStepsLess",
     [](SkirmishPlanTest& t) {
         t.Depot(0);
         t.State().strategy.push_back({.type = McSBlank, .value = 4});
         t.Item(McSMaterials, 10);
     },
     {"3 D 1 p6 - 2 1"}},
    {"AMineOverAnUnknownOilSourceSendsASurveyor",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         t.InBase(16, 14, LabT, "L");
         ASSERT_TRUE(world::AddMapMarker(24, 8, 1, 0));
         t.Position(8, 1, 24, 8);
         t.Item(McSBuild, 29, 1);
     },
     {"3 D 1 p0 - 0 1", "4 D 1 p1 L 1 1 @24,8"}},
    {"AMineOverAKnownOilSourceIsPlaced",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         ASSERT_TRUE(world::AddMapMarker(24, 8, 1, 0));
         world::MapMarkerList.entries[world::MapCell(24, 8).markerIndex].visible[world::SideTeam[1]] = 1;
         t.Position(8, 1, 24, 8);
         t.Item(McSBuild, 29, 1);
     },
     {"3 D 1 p0 - 0 1", "0 D 1 p1 - 1 1 @24,8"}},
    {"AnAlduriteSourceIsSurveyedOnlyAfterItsDetection",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         ASSERT_TRUE(world::AddMapMarker(24, 8, 2, 0));
         t.Position(9, 1, 24, 8);
         t.Item(McSBuild, 30, 1);
     },
     {"3 D 1 p0 - 0 1"}},
    {"AnAlduriteSourceIsSurveyedOnceDetectionIsResearched",
     [](SkirmishPlanTest& t) {
         t.Depot(100);
         world::SideTechState[20][1].researched = 1;
         ASSERT_TRUE(world::AddMapMarker(24, 8, 2, 0));
         t.Position(9, 1, 24, 8);
         t.Item(McSBuild, 30, 1);
     },
     {"3 D 1 p0 - 0 1", "4 D 1 p1 - 1 1 @24,8"}},
};

INSTANTIATE_TEST_SUITE_P(Planning, SkirmishPlanCases, testing::ValuesIn(PlanCaseTable),
                         [](const testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ai

namespace ai {
namespace {

class SkirmishPlanWorld : public SkirmishPlanTest {
protected:
    static std::vector<int32_t> Hexes(const McIdArray& array) {
        return {array.ids.begin(), array.ids.begin() + array.count};
    }
    std::vector<int32_t> CrateList(int32_t k) { return Hexes(State().crates[static_cast<size_t>(k - 1)]); }
    static int32_t Hex(int32_t x, int32_t y) { return x + McSCrateRow * y; }
    void Remember(int32_t k, int32_t x, int32_t y) {
        McIdArrayAdd(State().crates[static_cast<size_t>(k - 1)], Hex(x, y));
    }
    static void See(int32_t x, int32_t y) { world::MapCell(x, y).vision[world::SideTeam[1]] = 1; }
    static std::string CrateText(const McSDepotCrate& c) {
        return std::to_string(c.x) + "," + std::to_string(c.y) + " loads " + std::to_string(c.loads) + " key " +
               std::to_string(c.key);
    }
    std::vector<std::string> DepotCrates() {
        std::vector<std::string> lines;
        for (const McSDepotCrate& c : run_.depotCrates) lines.push_back(CrateText(c));
        return lines;
    }
};

TEST_F(SkirmishPlanWorld, TheMembersFallIntoTheirCategoriesAndWithoutASideTheRunEnds) {
    McSlotAt(slot_).memberCount = 0;
    Member(Vehicle(20, 12, MachineGun, 2));  // a combat vehicle gives no side
    Member(Vehicle(24, 12, CraneWeapon));
    Member(Vehicle(28, 12, 12));  // cargo bay
    Member(Human(32, 12, 2));
    McSkirmishRun run;
    ASSERT_TRUE(McSkirmishPlan(slot_, run));
    EXPECT_EQ(State().side, 1);
    EXPECT_EQ(State().nation, 1);
    for (const auto& [category, size] : {std::pair{McSCranes, 1U}, {McSCargo, 1U}, {McSApemen, 0U}, {McSPeople, 1U}})
        EXPECT_EQ(run.Category(category).size(), size) << "category " << category;

    McSlotAt(slot_).memberCount = 1;  // the combat vehicle alone
    State().side = 0;
    McSkirmishRun none;
    EXPECT_FALSE(McSkirmishPlan(slot_, none));
    EXPECT_EQ(State().side, 0);
    EXPECT_TRUE(none.workPlaces.empty());
}

// A driver whose vehicle another group task commands is no worker: the work would take him out and leave that task
// a vehicle nobody moves. At the wheel of a vehicle no task, or this one, commands, he is a worker as before.
TEST_F(SkirmishPlanWorld, TheDriverOfAnotherTasksVehicleIsNoWorker) {
    world::tvehicle& held = Vehicle(20, 12, MachineGun, 2);
    world::tvehicle& free = Vehicle(26, 12, MachineGun, 2);
    world::tvehicle& own = Vehicle(32, 12, MachineGun, 2);
    ASSERT_NE(held.driver.get(), nullptr);
    ASSERT_NE(free.driver.get(), nullptr);
    ASSERT_NE(own.driver.get(), nullptr);
    held.taskHandle = McSlotAt(slot_).handle + 1;
    own.taskHandle = McSlotAt(slot_).handle;
    for (const world::tvehicle* v : {&held, &free, &own}) Member(*v->driver.get());
    McSkirmishRun run;
    ASSERT_TRUE(McSkirmishPlan(slot_, run));
    const std::vector<int32_t>& people = run.Category(McSPeople);
    const auto has = [&](const world::tvehicle& v) {
        return std::find(people.begin(), people.end(), v.driver.get()->id) != people.end();
    };
    EXPECT_FALSE(has(held));
    EXPECT_TRUE(has(free));
    EXPECT_TRUE(has(own));
    EXPECT_EQ(people.size(), 3U);  // the fixture's soldier and the two free drivers
}

TEST_F(SkirmishPlanWorld, TheDepotsCrateListRanksByDistanceAndLoads) {
    Depot(0);
    Member(Vehicle(20, 20, 12));  // one cargo vehicle and two people (the fixture's and this one)
    Member(Human(24, 24, 2));
    // Not seen: the lists keep them as they are. 148 hexes away with 3 loads is key 151: too far.
    int32_t far = 8;
    while (world::HexDistance(far, 8, 8, 8) < 148) ++far;
    ASSERT_EQ(world::HexDistance(far, 8, 8, 8), 148);
    Remember(3, far, 8);
    Remember(1, 10, 8);
    Remember(McSExpectedCrates, 20, 8);
    Remember(2, 9, 8);  // key 1 + 2 = 3, as the first one's 2 + 1: the newer comes first
    Plan();
    EXPECT_EQ(DepotCrates(), (PlanLines{"9,8 loads 2 key 3", "10,8 loads 1 key 3", "20,8 loads 5 key 26"}));
    // The one cargo vehicle takes the first entry; the rest count by their loads.
    ASSERT_FALSE(run_.workPlaces.empty());
    EXPECT_EQ(run_.workPlaces[0].kind, McSCrateCollecting);
    EXPECT_EQ(run_.workPlaces[0].capacity, 1 + 1 + 5);
    EXPECT_FALSE(State().needCrates);

    // Three members limit the list to three entries: a nearer one pushes the last out.
    Remember(5, 8, 9);
    Plan();
    EXPECT_EQ(DepotCrates(), (PlanLines{"9,8 loads 2 key 3", "10,8 loads 1 key 3", "8,9 loads 5 key 6"}));
}

TEST_F(SkirmishPlanWorld, SeenCratesMoveListsUnseenOnesStayAndExcludedHexesNeverReturn) {
    Depot(0);
    world::CurrentTick = 1000;
    fixtures::MakeCrate({.side = 0, .nation = 0, .x = 20, .y = 12}, world::Material::Cans, 2);
    fixtures::MakeCrate({.side = 0, .nation = 0, .x = 24, .y = 12}, world::Material::Cans, 2);
    fixtures::MakeCrate({.side = 0, .nation = 0, .x = 28, .y = 12}, world::Material::Cans, 1);
    fixtures::MakeCrate({.side = 0, .nation = 0, .x = 32, .y = 12}, world::Material::Cans, 4).appearTick() = 911;
    fixtures::MakeCrate({.side = 0, .nation = 0, .x = 36, .y = 12}, world::Material::Cans, 4).appearTick() = 910;
    Remember(3, 20, 12);  // seen with 2 loads now
    Remember(3, 24, 12);  // not seen
    Remember(4, 40, 12);  // seen, and no crate there any more
    Remember(McSExcludedCrates, 28, 12);
    for (const auto& [x, y] : {std::pair{20, 12}, {28, 12}, {40, 12}}) See(x, y);
    world::SideTechState[TechMatDet][1].researched = 1;
    Plan();
    EXPECT_EQ(CrateList(1), std::vector<int32_t>{});
    EXPECT_EQ(CrateList(2), std::vector<int32_t>{Hex(20, 12)});
    EXPECT_EQ(CrateList(3), std::vector<int32_t>{Hex(24, 12)});
    EXPECT_EQ(CrateList(4), std::vector<int32_t>{});
    // Detected on the map within 90 ticks of its drop; the one dropped 90 ticks ago is no longer expected.
    EXPECT_EQ(CrateList(McSExpectedCrates), std::vector<int32_t>{Hex(32, 12)});
    EXPECT_EQ(CrateList(McSExcludedCrates), std::vector<int32_t>{Hex(28, 12)});
}

TEST_F(SkirmishPlanWorld, TheCleanUpKeepsTheCratePlaceAndAddsTheParkingPlace) {
    Depot(0);
    const int32_t area = Area(30, 2, 6, 6);
    world::tvehicle& outside = Vehicle(20, 12, MachineGun);
    world::tvehicle& inside = Vehicle(32, 4, MachineGun);
    world::tvehicle& commanded = Vehicle(24, 12, MachineGun);
    world::tvehicle& ungrouped = Vehicle(28, 12, MachineGun);
    commanded.taskHandle = 999;
    McSVehicleGroup& g = State().groups[1];
    g.defined = true;
    g.parking = {.kind = zorl::McPlace::Kind::Area, .area = area};
    for (const world::tvehicle* v : {&outside, &inside, &commanded}) McIdArrayAdd(g.vehicles, v->id);
    for (const world::tvehicle* v : {&outside, &inside, &commanded, &ungrouped}) McIdArrayAdd(State().parked, v->id);
    // The ungrouped one parks in the default area when there is one, and counts as inside without one.
    EXPECT_EQ(Plan(), (PlanLines{"3 D 1 p0 - 0 1", "5 - 1 p3 - 0 1"}));
    State().parking = {.kind = zorl::McPlace::Kind::Area, .area = area};
    EXPECT_EQ(Plan(), (PlanLines{"3 D 1 p0 - 0 1", "5 - 1 p3 - 0 2"}));
    EXPECT_EQ(McSPriority(3), [] {
        double p = 1.0;
        for (int k = 0; k < 97; ++k) p *= 1.25;
        return p;
    }());
}

// An oil power plant with no oil left gives the base no power, and then nothing asks for the oil the crates bring:
// the crate place comes first. A plant that has oil, or a plant of another kind, leaves it to the items.
TEST_F(SkirmishPlanWorld, AnOilPlantWithoutOilPutsTheCratesFirst) {
    constexpr int32_t OilPlantT = 27, SolarPlantT = 28;
    struct Case {
        int32_t plant;
        int32_t oil;
        const char* crates;
    };
    Depot(0);
    for (const Case& c : {Case{OilPlantT, 0, "3 D 1 p1 - 0 1"}, Case{OilPlantT, 5, "3 D 1 p0 - 0 1"},
                          Case{SolarPlantT, 0, "3 D 1 p0 - 0 1"}}) {
        SCOPED_TRACE(std::to_string(c.plant) + " oil " + std::to_string(c.oil));
        Pool().oil = c.oil;
        world::tbuilding& plant = InBase(16, 8, c.plant, "P");
        const PlanLines places = Plan();
        ASSERT_FALSE(places.empty());
        EXPECT_EQ(places[0], c.crates);
        world::RemoveObjectFromMap(plant, false);
        plant.placed = false;
    }
}

TEST_F(SkirmishPlanWorld, AStandingDepotAtItsPositionBecomesTheBaseDepot) {
    world::tbuilding& depot = Named(Building(8, 8, DepotT), "D");
    State().positions[0][0] = {8, 8, 0};
    Item(McSBuild, 0, 1);
    EXPECT_EQ(Plan(), (PlanLines{}));  // without a base depot the one construction place has nothing to do
    EXPECT_EQ(State().baseDepot, depot.id);
    EXPECT_EQ(Plan(), (PlanLines{"3 D 1 p0 - 0 1"}));
}

TEST_F(SkirmishPlanWorld, SkippedBuildingItemsReachTheDiagnosticHook) {
    Depot(100);
    std::vector<std::string> texts;
    const platform::ScopedHook hook(SetSkirmishDiagnosticHook,
                                    [&texts](std::string_view text) { texts.emplace_back(text); });
    Item(McSBuild, 2, 0);
    Item(McSBuild, 2, 16);
    Item(McSBuild, 2, 3);    // an empty entry
    Item(McSBuild, 38, 1);   // a time gate has no list
    Item(McSFortify, 1, 0);  // other items pass over in silence
    Plan();
    EXPECT_EQ(texts, (PlanLines{"Totally out of building position list.", "Totally out of building position list.",
                                "Out of building position list.", "Unsupported kind of building."}));
}

// The factory search for a group of two weapons, chassis, engines and controls, counted by hand. The laser and the
// computer control lack their technologies, the light gun its extension in a workshop.
TEST_F(SkirmishPlanWorld, TheFactoryScoreCountsTheStepsOfTheWalk) {
    Depot(0);
    for (const int32_t tech : {39, 45, 47}) world::SideTechState[tech][1].researched = 1;
    world::tbuilding& workshop = InBase(24, 8, WorkshopType, "W");
    McSVehicleGroup g;
    g.defined = true;
    g.weapons = {9, 2};
    g.chassis = {1, 2};
    g.engines = {1, 2};
    g.controls = {3, 1};
    McSProduction p;
    // Laser 1 (no), machine gun 2, chassis 3, engine 4, computer 5 (no), manual 6: the first combination.
    EXPECT_EQ(McSFactoryScore(workshop, &g, g.weapons, true, false, p), 10000 - 6);
    EXPECT_EQ((std::vector<int>{p.chassis, p.engine, p.control, p.weapon}), (std::vector<int>{1, 1, 1, 2}));
    EXPECT_EQ((std::vector<int>{p.cans, p.oil, p.aldurite}), (std::vector<int>{10 + 4 + 2 + 5, 5 + 6, 0}));
    // Without an oil mine every combination needs oil: no score after all 16 steps.
    EXPECT_EQ(McSFactoryScore(workshop, &g, g.weapons, false, false, p), 0);
    // The light gun needs the gun extension that a workshop lacks.
    g.weapons = {3, 2};
    g.controls = {1};
    EXPECT_EQ(McSFactoryScore(workshop, &g, g.weapons, true, false, p), 10000 - 5);
    // Producing: its present production is met at the 30th step, the light gun's branch having taken 15.
    workshop.activity = world::actProduce;
    workshop.research[1] = 2;
    workshop.research[2] = 2;
    workshop.research[3] = 1;
    workshop.research[4] = 2;
    g.controls = {3, 1};
    EXPECT_EQ(McSFactoryScore(workshop, &g, g.weapons, true, false, p), 20000 - 30);
    EXPECT_EQ(p.cans, 0);
    // Neither idle, held nor producing.
    workshop.activity = world::actUnderConstruction;
    EXPECT_EQ(McSFactoryScore(workshop, &g, g.weapons, true, false, p), 0);
}

}  // namespace
}  // namespace ai
