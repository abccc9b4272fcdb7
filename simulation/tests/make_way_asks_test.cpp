// Asking units to step aside: along a plan, with the neighbours of large askers, off entrances, exit lanes and
// building sites, and the two errors.
#include "simulation/make_way_asks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/side_relations.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Turns each hand-over to a group task into one text, so a test can compare the whole list of
// calls, their order included.
class TaskHooks : public SimHooks {
public:
    std::vector<std::string> calls;
    // Handle 7, asker 4 and unit 5 give "7 #4 #5": the asker's id comes before the asked unit's.
    void McMoveAskToGiveWay(int32_t handle, tmapobject& asker, tmapobject& unit) override {
        calls.push_back(std::to_string(handle) + " #" + std::to_string(asker.id) + " #" + std::to_string(unit.id));
    }
};

// Sides 1 and 2 are enemies in both directions here, so a test gets a unit that must not be asked
// by placing it on side 2.
class MakeWayAsksTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(40, 30);
        SideAttitudes[1][2] = Attitude::Enemy;
        SideAttitudes[2][1] = Attitude::Enemy;
        simGuard.emplace(CurrentSimHooks, SetSimHooks, &hooks);
    }
    void TearDown() override {
        // The hooks are released before the base class tears the world down, the reverse of the
        // order in SetUp.
        simGuard.reset();
        SimulationTest::TearDown();
    }
    // State 3 is the one in which a friend can be asked. The walkers are given state 1 instead.
    // The result may be null, so callers check it before use.
    tclovek* Idle(int32_t x, int32_t y, int32_t side = 1, uint8_t state = 3) {
        tclovek* h = Human({side, side == 2 ? tiny::NationB : tiny::NationA, x, y, 0}, tiny::Soldier);
        if (h != nullptr) h->state = state;
        return h;
    }
    // Keeps the order in which the request stores its hexes, so a comparison also checks the path
    // order. The asker's own hex comes first.
    static std::vector<std::pair<int32_t, int32_t>> Points(const tmakeway& r) {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t i = 0; i < MakeWayPointCount(r); ++i) points.push_back(MakeWayPoint(r, i));
        return points;
    }
    using Points_t = std::vector<std::pair<int32_t, int32_t>>;

    TaskHooks hooks;
    // Declared after hooks and therefore destroyed before it, so the guard never outlives the
    // object it points to.
    std::optional<platform::ScopedDevice<SimHooks>> simGuard;
};

TEST_F(MakeWayAsksTest, AWalkersPlanMakesOneRequestThatTheIdleFriendsOnThePathJoin) {
    tclovek* walker = Idle(10, 10, 1, 1);
    tclovek* friendA = Idle(11, 10);
    tclovek* enemy = Idle(12, 10, 2);
    tclovek* friendB = Idle(13, 10);
    tclovek* busy = Idle(14, 10);
    tclovek* other = Idle(20, 20);
    ASSERT_TRUE(walker && friendA && enemy && friendB && busy && other);
    tmakeway* elsewhere = NewMakeWayRequest(*other);
    // The link and the user count are set by hand, so the unit already serves another asker when
    // the walker's plan crosses its hex.
    busy->serveFor = elsewhere;
    elsewhere->users = 1;
    // Each hex digit is one move, a direction plus one: digit 2 is direction 1, which adds 1 to x.
    // Four of them lead from (10, 10) to (14, 10).
    walker->plan = 0x2222;  // four steps to the right

    MakeWayAlongPlan(*walker);

    ASSERT_NE(walker->request, nullptr);
    EXPECT_EQ(walker->request->next, nullptr);
    EXPECT_EQ(LiveMakeWayRequests(), 2);
    // The hexes of the enemy and of the busy friend are listed too: a hex belongs to the path
    // whether or not its occupant joins.
    EXPECT_EQ(Points(*walker->request), (Points_t{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}));
    // The two idle friends. The enemy and the unit serving elsewhere are not counted.
    EXPECT_EQ(walker->request->users, 2);
    EXPECT_TRUE(friendA->serveFor == walker->request);
    EXPECT_TRUE(friendB->serveFor == walker->request);
    EXPECT_FALSE(enemy->serveFor);
    EXPECT_TRUE(busy->serveFor == elsewhere);
    EXPECT_TRUE(hooks.calls.empty());
}

// The hand-over needs both a unit in state 4 and an asker with a task handle. The handle passed on
// is the asker's, and the unit does not join the request in any of the cases.
TEST_F(MakeWayAsksTest, AUnitOfAGroupTaskThatCannotBeAskedGoesToTheTask) {
    struct Case {
        const char* name;
        int32_t askerTask;
        uint8_t state;
        bool handed;
    };
    const Case cases[] = {
        {"task unit, asker in a task", 7, 4, true},
        {"task unit, asker in none", 0, 4, false},
        {"moving unit, asker in a task", 7, 1, false},
    };
    int32_t y = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.calls.clear();
        // The cases use rows 12, 14 and 16, so units left from an earlier case are not on the next
        // walker's one-step path.
        y += 2;
        tclovek* walker = Idle(10, y, 1, 1);
        tclovek* unit = Idle(11, y, 1, c.state);
        ASSERT_TRUE(walker && unit);
        walker->taskHandle = c.askerTask;
        walker->plan = 0x2;
        MakeWayAlongPlan(*walker);
        const std::vector<std::string> expected{"7 #" + std::to_string(walker->id) + " #" + std::to_string(unit->id)};
        EXPECT_EQ(hooks.calls, c.handed ? expected : std::vector<std::string>{});
        EXPECT_FALSE(unit->serveFor);
    }
}

TEST_F(MakeWayAsksTest, AVehiclesPlanTurnsItsFacingBeforeEachStep) {
    tvehicle* tank =
        Vehicle({1, tiny::NationA, 10, 14, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(tank, nullptr);
    // Facing 1: move 2 goes on in facing 1, move 3 turns to 2 and goes, move 1 turns back to 1 and goes.
    tank->plan = 0x132;
    // Someone on the path has to join, since a plan that finds nobody to ask leaves the asker
    // without a request and there would be no points to read.
    tclovek* onPath = Idle(12, 15);
    ASSERT_NE(onPath, nullptr);
    MakeWayAlongPlan(*tank);
    ASSERT_NE(tank->request, nullptr);
    // A vehicle's digits are relative to its facing, unlike a walker's, and run lowest first.
    // Digit 2 goes to (11, 14), 3 turns to facing 2 and goes to (12, 15), 1 turns back and goes to
    // (13, 15).
    EXPECT_EQ(Points(*tank->request), (Points_t{{10, 14}, {11, 14}, {12, 15}, {13, 15}}));
}

TEST_F(MakeWayAsksTest, ALargeAskerReachesTheOccupantsOfTheMarkedNeighbours) {
    struct Case {
        const char* name;
        uint8_t size;
        int32_t distance;  // of the idle friend to the right of the asked hex
        bool joined;
    };
    const Case cases[] = {
        {"size 3, next hex", 3, 1, true},
        {"size 1, next hex", 1, 1, false},
        {"size 4, two hexes off", 4, 2, false},
        {"size 5, two hexes off", 5, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world is rebuilt for each case. Otherwise the friend left at (16, 10) by the size 1
        // case would stand beside the asked hex in the size 4 case.
        ResetWorldState();
        ResetSimulationState();
        fixtures::LoadTinyRules();
        MakeBareMap(40, 30);
        tmapobject* asker =
            Vehicle({1, tiny::NationA, 15, 20, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        ASSERT_NE(asker, nullptr);
        asker->unitSize = c.size;
        // (15, 10) stays empty; the friend's hex is marked in the bits of its left-hand neighbour.
        tclovek* beside = Idle(15 + c.distance, 10);
        ASSERT_NE(beside, nullptr);
        // Checks the setup: without this mark a case that expects no request would pass for the
        // wrong reason. At distance 1 the marked cell is the asked hex itself, at distance 2 it is
        // (16, 10).
        ASSERT_NE(MapCell(14 + c.distance, 10).neighbourBits & HexDirBit[1], 0);
        MakeWayList list{};
        list[0] = {asker->x, asker->y};
        list[1] = {15, 10};
        tmakeway* request = nullptr;
        AskToMakeWay(*asker, 15, 10, false, 1, list, request);
        EXPECT_EQ(request != nullptr, c.joined);
        // When nobody joins, both pointers are null and compare equal, so the test of request is
        // what makes this side false.
        EXPECT_EQ(beside->serveFor == asker->request && request != nullptr, c.joined);
    }
}

TEST_F(MakeWayAsksTest, AnAnimalIsMovedOffAnEntranceWhateverItsStateButAskedLikeAnyoneOnAPath) {
    tbuilding* depot = Building({1, tiny::NationA, 20, 10, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(depot->entrances.Count(), 1);
    const int32_t ex = depot->x + depot->entrances[0].dx;
    const int32_t ey = depot->y + depot->entrances[0].dy;
    tclovek* onEntrance = Human({0, 0, ex, ey, 0}, tiny::Apeman);
    tclovek* onPath = Human({0, 0, 16, 20, 0}, tiny::Apeman);
    tclovek* walker = Idle(15, 20, 1, 1);
    ASSERT_TRUE(onEntrance && onPath && walker);
    // State 1 keeps a unit from being asked along a path, so the two animals differ just in where
    // they stand.
    onEntrance->state = 1;
    onPath->state = 1;

    ClearEntrances(*depot);
    walker->plan = 0x2;
    MakeWayAlongPlan(*walker);

    ASSERT_NE(depot->request, nullptr);
    EXPECT_TRUE(onEntrance->serveFor == depot->request);
    EXPECT_EQ(Points(*depot->request), (Points_t{{20, 10}, {ex, ey}}));
    EXPECT_FALSE(onPath->serveFor);
    // Nobody joined, so the walker has no request at all, not an empty one.
    EXPECT_EQ(walker->request, nullptr);
}

TEST_F(MakeWayAsksTest, ExitLanesAskThreeLanesFromTheSecondStepOfEachStart) {
    tbuilding* factory = Building({1, tiny::NationA, 20, 15, 0}, tiny::Factory);
    ASSERT_NE(factory, nullptr);
    // Facing 0 (up): the lanes start at the left neighbour, the factory's hex and the lower-right neighbour.
    const int32_t startX[3] = {19, 20, 21};
    const int32_t startY[3] = {15, 15, 16};
    Points_t lanes{{20, 15}};
    std::vector<tclovek*> asked;
    std::vector<tclovek*> beyond;
    for (int32_t lane = 0; lane < 3; ++lane) {
        // The first step of each lane is skipped. With a length of 5 the steps are 2 to 6, so the
        // middle lane runs from (20, 13) to (20, 9).
        for (int32_t k = 2; k <= 6; ++k) {
            lanes.emplace_back(startX[lane], startY[lane] - k);
            asked.push_back(Idle(startX[lane], startY[lane] - k));
        }
        // Step 7 is the first hex past the lane, which catches a lane that runs one hex too far.
        beyond.push_back(Idle(startX[lane], startY[lane] - 7));
    }

    ClearExitLanes(*factory, 5);

    ASSERT_NE(factory->request, nullptr);
    // The building's own hex comes first, then the lanes one after another, each from its near end
    // outwards.
    EXPECT_EQ(Points(*factory->request), lanes);
    for (tclovek* h : asked) {
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->serveFor == factory->request) << "#" << h->id;
    }
    for (tclovek* h : beyond) {
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(h->serveFor) << "#" << h->id;
    }
    EXPECT_EQ(factory->request->users, 15);
}

TEST_F(MakeWayAsksTest, ABuildingSiteAsksTheHexesOfTheTurnedShape) {
    tclovek* mason = Idle(15, 20, 1, 1);
    // The laboratory's shape (0, 0), (1, 0), (1, 1) turned to facing 1 covers (0, 0), (1, 1) and (0, 1).
    tclovek* inTurned = Idle(21, 21);
    tclovek* inTurnedToo = Idle(20, 21);
    // This hex belongs to the unturned shape alone and (20, 21) to the turned one alone. (21, 21)
    // lies in both, so it could not show by itself that the shape was turned.
    tclovek* inUnturned = Idle(21, 20);
    ASSERT_TRUE(mason && inTurned && inTurnedToo && inUnturned);
    tbuildingcreate site;
    site.buildingType = tiny::Lab;
    site.dir = 1;
    site.x = 20;
    site.y = 20;

    ClearBuildingSite(*mason, site);

    ASSERT_NE(mason->request, nullptr);
    // The request belongs to the builder, so its hex leads the list. (20, 20) is listed although
    // nobody stands there.
    EXPECT_EQ(Points(*mason->request), (Points_t{{15, 20}, {20, 20}, {21, 21}, {20, 21}}));
    EXPECT_TRUE(inTurned->serveFor == mason->request);
    EXPECT_TRUE(inTurnedToo->serveFor == mason->request);
    EXPECT_FALSE(inUnturned->serveFor);
}

TEST_F(MakeWayAsksTest, TheWrongKindsOfObjectRaiseTheirErrors) {
    tclovek* human = Idle(15, 20, 1, 1);
    tvehicle* tank =
        Vehicle({1, tiny::NationA, 10, 14, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_TRUE(human && tank);
    // Returns the error's text, or "no error" when the call succeeds, so a missing error shows up
    // as a plain text mismatch. Exceptions of other types pass through.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const platform::Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { ClearEntrances(*tank); }), "Vehicle not supported in 'vyklidit_vstupy'");
    EXPECT_EQ(message([&] { ClearExitLanes(*human, 3); }), "Nikdo jiny nez budova nema vyjezd, aby ho vyklidil");
    // The refused call leaves no request behind on the unit.
    EXPECT_EQ(human->request, nullptr);
}

}  // namespace
}  // namespace sim
