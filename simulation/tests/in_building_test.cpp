// Humans inside buildings: the retraining order with the artefact round trip and the specialist limit, the way out
// through the entrances, and the change of class with the values it rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "simulation/class_change.h"
#include "simulation/orders_in_buildings.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/rules_buildings.h"
#include "world/side_summary.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Class code the tests hand to a '!' order as param1; an accepted order shows it again in the
// human's other1.
constexpr int32_t Sniper = 5;

// Each UTF-16 unit is cut down to one char, which keeps the text intact only for ASCII, as in the
// two test texts loaded by SetUp.
std::string NarrowMessage(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) s += static_cast<char>(c);
    return s;
}

class InBuildingTest : public fixtures::SimulationTest {
protected:
    // The text table is loaded once per test and stays through Reset, which rebuilds only the
    // world, the simulation state and the rules. Texts 415 and 416 differ in wording, so an
    // expected message also shows which of the two was chosen.
    void SetUp() override {
        SimulationTest::SetUp();
        core::LoadTextTable(core::BuildTextTable("415\tspecialists %d\n416\tspecialists at last %d\n", "test"), "test");
        Fresh();
    }
    // A bare map, the recording hooks, side 1 the player's, the workshop's type standing in for a barracks and the
    // snipers researched; again after a reset of the world.
    void Fresh() {
        SetWorldHooks(&RecordHooks());
        RecordHooks().ClearCalls();
        MakeBareMap(40, 30);
        messages.clear();
        // Each side message is kept as its text, a space and its duration, such as "specialists 2
        // 5000"; the bool is ignored. The hook captures this fixture, so TearDown has to clear it
        // before the fixture is gone.
        SetSideMessageHook([this](std::u16string_view text, int32_t ms, bool) {
            messages.push_back(NarrowMessage(text) + " " + std::to_string(ms));
        });
        PlayerSide = 1;
        DefBuildings.building[tiny::Workshop].kind = BuildingKind::Barracks;
        SideTechState[12][1].researched = 1;
    }
    // The rules are reloaded before Fresh because a case may have changed a building's kind, and
    // Fresh then writes its own change on top of the clean table.
    void Reset() {
        ResetWorldState();
        ResetSimulationState();
        fixtures::LoadTinyRules();
        Fresh();
    }
    // The building rules are global and edited by the tests, so they are loaded anew at the end to
    // keep the edits from reaching the next test.
    void TearDown() override {
        SetSideMessageHook({});
        core::ResetTextTable();
        SimulationTest::TearDown();
        fixtures::LoadTinyRules();
    }

    // Links both ways: the human points to its container and the building lists the human.
    // Occupants are numbered from 1, since the count is raised before it serves as index. No
    // values are recomputed here; a test that depends on them does so itself.
    static void PutInside(tbuilding& b, tclovek& h) {
        RemoveObjectFromMap(h, false);
        h.x = b.x;
        h.y = b.y;
        h.container = &b;
        b.occupants[++b.occupantCount] = &h;
    }
    // The node is returned so that a caller can fill in further fields, such as the x and y of a
    // '%' order.
    static OrderNode* Add(tmapobject& unit, uint8_t letter, int32_t param1 = 0) {
        OrderNode* order = AddOrder(unit, false);
        order->letter = letter;
        order->param1 = param1;
        return order;
    }
    // Only calls that start with the prefix match, and they keep their recorded order and full
    // argument text. Ending the prefix with the bracket keeps out longer names.
    std::vector<std::string> Calls(fixtures::HookGroup group, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(group)) {
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        }
        return found;
    }
    // A barracks of side 1 in the base of a depot.
    tbuilding* Barracks() {
        // The depot comes first so that there is a base for the barracks to belong to. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value; callers check the
        // pointer themselves.
        tbuilding* depot = Building({1, tiny::NationA, 10, 10, 0}, tiny::Depot);
        tbuilding* barracks = Building({1, tiny::NationA, 16, 12, 0}, tiny::Workshop);
        EXPECT_TRUE(depot != nullptr && barracks != nullptr && barracks->baseNumber > 0);
        return barracks;
    }
    // The soldier is first placed on the map and then moved inside, which leaves hex 20, 20 free
    // for a second call.
    tclovek* SoldierInside(tbuilding& b) {
        tclovek* h = Human({1, tiny::NationA, 20, 20, 0}, tiny::Soldier);
        if (h != nullptr) PutInside(b, *h);
        return h;
    }

    std::vector<std::string> messages;
};

TEST_F(InBuildingTest, AHumanCarryingAnArtefactLeavesAndComesBackBeforeRetraining) {
    tbuilding* barracks = Barracks();
    ASSERT_NE(barracks, nullptr);
    tclovek* h = SoldierInside(*barracks);
    ASSERT_NE(h, nullptr);
    h->cargoMaterial = Material::Artefact;
    Add(*h, '!', Sniper);
    ExecuteOrderInBuilding(*h);
    // The retraining order is kept, with 'u' to leave and 'e' to come back put in front of it, and
    // nothing else is started in this call.
    EXPECT_EQ(Letters(*h), "ue!");
    EXPECT_EQ(h->orders->next->target.get(), barracks);
    EXPECT_EQ(h->activity, actIdle);
}

TEST_F(InBuildingTest, TheSpecialistLimitRefusesOrAllowsTheRetraining) {
    struct Case {
        const char* name;
        bool lastLevel;  // technology 53: the limit is -5
        int32_t specialists;
        std::string message;  // empty: allowed
    };
    // The refused cases sit exactly at the limit: 2 of 2 gives text 415 and 5 of 5 gives text 416.
    // With 1 of 2 the order passes and the count becomes 2.
    const Case cases[] = {
        {"third sniper at limit 2", false, 2, "specialists 2"},
        {"sixth sniper at the last level", true, 5, "specialists at last 5"},
        {"second sniper at limit 2", false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        SideTechState[53][1].researched = c.lastLevel ? 1 : 0;
        MultiplayerGame = true;
        StandaloneMission = true;
        tbuilding* barracks = Barracks();
        ASSERT_NE(barracks, nullptr);
        tclovek* h = SoldierInside(*barracks);
        ASSERT_NE(h, nullptr);
        h->cargoMaterial = Material::Oil;
        h->cargoAmount = 30;
        // The pool is read beforehand so that the check rests on the difference of 30, whatever
        // the base starts with.
        const int32_t oilBefore = PoolOfBase(barracks->baseNumber)->oil;
        SideSummary[1].specialists = c.specialists;
        Add(*h, '!', Sniper);

        ExecuteOrderInBuilding(*h);

        // The order is used up in both outcomes, so a refused human does not try again by itself.
        EXPECT_EQ(h->orders, nullptr);
        if (c.message.empty()) {
            EXPECT_EQ(h->activity, actRetrain);
            EXPECT_EQ(h->activityValue1, 100);
            EXPECT_EQ(h->activityValue2, 0);
            EXPECT_EQ(h->other1, Sniper);
            // The count rises when the retraining starts, so the next order already meets the
            // higher number.
            EXPECT_EQ(SideSummary[1].specialists, c.specialists + 1);
            EXPECT_EQ(h->cargoMaterial, Material::None);
            EXPECT_EQ(PoolOfBase(barracks->baseNumber)->oil, oilBefore + 30);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(h->activity, actIdle);
            EXPECT_EQ(SideSummary[1].specialists, c.specialists);
            EXPECT_EQ(h->cargoMaterial, Material::Oil);
            // A refusal is reported twice, as a hint carrying the human's id and as a side
            // message, while the cargo stays with the human.
            EXPECT_EQ(Calls(fixtures::HookGroup::Shell, "AddHint("),
                      std::vector<std::string>{"AddHint(\"" + c.message + "\", 10000, 2, " + std::to_string(h->id) +
                                               ", -1)"});
            EXPECT_EQ(messages, std::vector<std::string>{c.message + " 5000"});
        }
    }
}

TEST_F(InBuildingTest, AnOccupantFacesTheHexAtOnceButInABreastworkTurnsFirst) {
    struct Case {
        const char* name;
        int32_t kind;
        uint32_t activity;
        int32_t dir;
    };
    const Case cases[] = {
        {"barracks", BuildingKind::Barracks, actAim, 1},
        {"breastwork", BuildingKind::Breastwork, actAimTurnRight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Only the kind differs between the cases, so the different way of turning can come from
        // nothing else.
        DefBuildings.building[tiny::Bunker].kind = c.kind;
        tbuilding* post = Building({1, tiny::NationA, 20, 12, 0}, tiny::Bunker);
        tclovek* enemy = Human({2, tiny::NationB, 23, 12, 0}, tiny::Soldier);
        tclovek* h = Human({1, tiny::NationA, 25, 20, 0}, tiny::Soldier);
        ASSERT_TRUE(post && enemy && h);
        PutInside(*post, *h);
        RecomputeStatsWithContainer(*h);
        // The enemy's hex lies in direction 1, so starting at 0 forces a turn: the barracks case
        // jumps to 1 at once, the breastwork case still shows 0 while the turning activity runs.
        h->dir = 0;
        OrderNode* order = Add(*h, '%');
        order->x = 23;
        order->y = 12;

        ExecuteOrderInBuilding(*h);

        EXPECT_EQ(h->activity, c.activity);
        EXPECT_EQ(h->dir, c.dir);
        if (c.kind == BuildingKind::Breastwork) {
            EXPECT_EQ(h->activityValue1, 3);
        }
        EXPECT_EQ(Letters(*h), "%");
    }
}

TEST_F(InBuildingTest, ACrawlingSoldierLeavesByTheFirstFreeEntranceAndLiesDownFacingAway) {
    tbuilding* barracks = Barracks();
    ASSERT_NE(barracks, nullptr);
    // Two entrances: the first is taken.
    barracks->entrances = NewShape(2);
    barracks->entrances[0] = {1, 2};
    barracks->entrances[1] = {-1, 1};
    tclovek* blocker = Human({1, tiny::NationA, 17, 14, 0}, tiny::Soldier);
    tclovek* h = SoldierInside(*barracks);
    ASSERT_TRUE(blocker && h);
    h->crawl = true;
    Add(*h, 'u');

    ExecuteOrderInBuilding(*h);

    EXPECT_EQ(h->x, 15);
    EXPECT_EQ(h->y, 13);
    EXPECT_EQ(h->container.get(), nullptr);
    EXPECT_EQ(barracks->occupantCount, 0);
    EXPECT_EQ(MapCell(15, 13).occupant, h);
    EXPECT_EQ(h->dir, HexDirection(16, 12, 15, 13));
    // The soldier comes out upright, and the queued 'c' order is what remains to make it lie down.
    EXPECT_FALSE(h->crawl);
    EXPECT_EQ(Letters(*h), "c");
    EXPECT_EQ(Calls(fixtures::HookGroup::Scripts, "RaiseScriptEvent("),
              std::vector<std::string>{"RaiseScriptEvent(29, " + std::to_string(barracks->id) + ", " +
                                       std::to_string(h->id) + ")"});
}

TEST_F(InBuildingTest, WithEveryEntranceTakenTheHumanAsksForWayAndStaysInside) {
    struct Case {
        const char* name;
        uint8_t blockerState;
        bool exclaims;
    };
    const Case cases[] = {
        {"an idle occupant may move", 3, false},
        {"a task's unit will not", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        tbuilding* barracks = Barracks();
        ASSERT_NE(barracks, nullptr);
        // The blocker closes just one hex, so the test holds only while this building type has a
        // single entrance.
        ASSERT_EQ(barracks->entrances.Count(), 1);
        tclovek* blocker = Human({1, tiny::NationA, 17, 14, 0}, tiny::Soldier);
        tclovek* h = SoldierInside(*barracks);
        ASSERT_TRUE(blocker && h);
        blocker->state = c.blockerState;
        Add(*h, 'u');

        ExecuteOrderInBuilding(*h);

        EXPECT_EQ(h->container.get(), barracks);
        EXPECT_EQ(Letters(*h), "u");
        // The null check matters: without it two empty pointers would compare equal and pass as a
        // granted request.
        EXPECT_EQ(blocker->serveFor == h->request && h->request != nullptr, !c.exclaims);
        const std::vector<std::string> said = Calls(fixtures::HookGroup::Sound, "SayExclamation(");
        EXPECT_EQ(said.size(), c.exclaims ? 1U : 0U);
        if (c.exclaims && !said.empty()) {
            EXPECT_EQ(said[0], "SayExclamation(9, #" + std::to_string(h->id) + ", 29, 0, 0)");
        }
        // The script event belongs to a completed exit, so a failed attempt must not raise it.
        EXPECT_TRUE(Calls(fixtures::HookGroup::Scripts, "RaiseScriptEvent(").empty());
    }
}

TEST_F(InBuildingTest, AClassChangeDropsTheCargoAndRebuildsTheValuesOfTheHumanAndItsBarracks) {
    tbuilding* barracks = Barracks();
    ASSERT_NE(barracks, nullptr);
    tclovek* h = SoldierInside(*barracks);
    tclovek* mate = SoldierInside(*barracks);
    // An engineer standing outside serves as the reference for the range expected after the
    // change.
    tclovek* engineer = Human({1, tiny::NationA, 25, 20, 0}, tiny::Engineer);
    ASSERT_TRUE(h && mate && engineer);
    RecomputeStatsWithContainer(*h);
    const int32_t barracksSight = barracks->sight;
    h->cargoMaterial = Material::Oil;
    h->cargoAmount = 20;
    h->selectedAttack = 3;
    // The value -1 marks both sights as stale, so the checks below fail unless the class change
    // recomputes the building and the other occupant too.
    barracks->sight = -1;
    mate->sight = -1;
    RecordHooks().ClearCalls();

    ChangeUnitClass(*h, tiny::Engineer);

    EXPECT_EQ(h->humanClass, tiny::Engineer);
    EXPECT_EQ(h->cargoMaterial, Material::None);
    EXPECT_EQ(h->selectedAttack, 1);
    EXPECT_EQ(h->maxRange, engineer->maxRange);
    EXPECT_EQ(barracks->sight, barracksSight);
    EXPECT_NE(mate->sight, -1);
    EXPECT_EQ(Calls(fixtures::HookGroup::Sound, "LoadHumanSprites(").size(), 1U);
}

}  // namespace
}  // namespace sim
