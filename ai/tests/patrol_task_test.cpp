// The patrol task: the grid over the guarded place, the ageing of its hexes by the side's sight, the picks by age
// from stream 12 (goldens from watch_task_goldens.py), and the task as scripts run it: silent while the watch
// reports, patrol moves for idle patrollers only, fuel, and the end with the watch.
#include "ai/patrol_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/watch_task_fixture.h"
#include "core/random_streams.h"
#include "world/game_state.h"
#include "world/map_areas.h"

namespace ai {
namespace {

class PatrolTaskTest : public WatchTaskTest {
protected:
    void TearDown() override {
        core::ResetRandomStreams();
        WatchTaskTest::TearDown();
    }
    static McPatrolState& Patrol(int32_t handle) {
        McPatrolState* state = McPatrolStateOf(handle % McHandleStep);
        EXPECT_NE(state, nullptr);
        return *state;
    }
    // The grid's rows as strings of ages, "." for 0 and "1" for 1.
    static std::vector<std::string> Rows(const McPatrolGrid& grid) {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < grid.height; ++row) {
            std::string text;
            for (int32_t column = 0; column < grid.width; ++column)
                text +=
                    grid.At(column, row) == 0 ? '.' : static_cast<char>('0' + std::min<int>(grid.At(column, row), 9));
            rows.push_back(text);
        }
        return rows;
    }
    static zorl::McPlace Circle(int32_t x, int32_t y, int32_t radius) {
        return {.kind = zorl::McPlace::Kind::Circle, .x = x, .y = y, .radius = radius};
    }
};

TEST_F(PatrolTaskTest, TheGridCoversTheMapHexesOfTheGuardedPlace) {
    const std::unique_ptr<McPatrolGrid> full = McPatrolMakeGrid(Circle(10, 8, 5));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ((std::array{full->x0, full->y0, full->width, full->height}), (std::array{5, 3, 11, 11}));
    int32_t inside = 0;
    for (int32_t row = 0; row < 11; ++row) {
        for (int32_t column = 0; column < 11; ++column) {
            const bool within = world::HexDistance(5 + column, 3 + row, 10, 8) <= 5;
            EXPECT_EQ(full->At(column, row), within ? 1 : 0) << column << ", " << row;
            inside += within ? 1 : 0;
        }
    }
    EXPECT_EQ(inside, 91);
    // At the map's corner the grid holds only the hexes on the map; row 1 of the map begins at column 1.
    const std::unique_ptr<McPatrolGrid> corner = McPatrolMakeGrid(Circle(0, 0, 5));
    EXPECT_EQ((std::array{corner->x0, corner->y0, corner->width, corner->height}), (std::array{0, 0, 6, 6}));
    EXPECT_EQ(Rows(*corner), (std::vector<std::string>{"111111", ".11111", ".11111", "..1111", "..1111", "...111"}));
    // An area's grid covers the box of its hexes, not of its bitmap.
    const int32_t area = world::NewArea("patrol", 0, false, ' ', 2, 2, 10, 6);
    world::AreaAt(area)->hexes.At(2, 1) = 1;
    world::AreaAt(area)->hexes.At(5, 3) = 1;
    const std::unique_ptr<McPatrolGrid> areaGrid = McPatrolMakeGrid({.kind = zorl::McPlace::Kind::Area, .area = area});
    EXPECT_EQ((std::array{areaGrid->x0, areaGrid->y0, areaGrid->width, areaGrid->height}), (std::array{4, 3, 4, 3}));
    EXPECT_EQ(Rows(*areaGrid), (std::vector<std::string>{"1...", "....", "...1"}));
    // No hex at all: an empty grid; no place: none.
    for (const zorl::McPlace& place :
         {Circle(100, 100, 5), Circle(10, 8, -1), zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 9}}) {
        const std::unique_ptr<McPatrolGrid> empty = McPatrolMakeGrid(place);
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->Empty());
        EXPECT_TRUE(empty->cells.empty());
    }
    EXPECT_EQ(McPatrolMakeGrid(zorl::McPlace{}), nullptr);
}

TEST_F(PatrolTaskTest, AHexSeenAtEveryStepStaysOneAndAnUnseenOneAgesTo255) {
    std::unique_ptr<McPatrolGrid> grid = McPatrolMakeGrid(Circle(10, 8, 1));
    const int32_t team = world::SideTeam[Watcher];
    world::MapCell(10, 8).vision[static_cast<size_t>(team)] = 1;
    world::MapCell(11, 8).vision[static_cast<size_t>(team + 1)] = 1;  // another team's sight does not count
    for (int32_t step = 0; step < 300; ++step) McPatrolAgeGrid(*grid, team);
    EXPECT_EQ(grid->At(1, 1), 1);
    EXPECT_EQ(grid->At(2, 1), 255);
    EXPECT_EQ(grid->At(0, 0), 255);
    EXPECT_EQ(grid->At(2, 0), 0);  // outside the circle
    McPatrolAgeGrid(*grid, team);
    EXPECT_EQ(grid->At(2, 1), 255);
}

TEST_F(PatrolTaskTest, APickTakesSixMoreDrawsForEveryYearBelowTenAndAnyCellAfterSixty) {
    struct Case {
        int32_t age;
        int32_t draws;  // column and row pairs
    };
    const Case cases[] = {{255, 1}, {10, 1}, {9, 6}, {5, 30}, {1, 54}, {0, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        McPatrolGrid grid{.x0 = 4, .y0 = 2, .width = 3, .height = 2, .cells = std::vector<uint8_t>(6, c.age)};
        core::SetRandomStreamSeed(core::RandomStreamOf::PatrolTask, 77);
        const world::HexPos hex = McPatrolPickHex(grid);
        EXPECT_GE(hex.x, 4);
        EXPECT_LE(hex.x, 6);
        EXPECT_GE(hex.y, 2);
        EXPECT_LE(hex.y, 3);
        uint32_t seed = 77;
        for (int32_t k = 0; k < 2 * c.draws; ++k) seed = seed * 134775813u + 1u;
        EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::PatrolTask), seed);
    }
}

TEST_F(PatrolTaskTest, WithSeedOneTheFirstTwentyPatrolHexesAreTheRecordedOnes) {
    McPatrolState state;
    state.grid = McPatrolMakeGrid(Circle(10, 8, 3));
    ASSERT_EQ((std::array{state.grid->x0, state.grid->y0, state.grid->width}), (std::array{7, 5, 7}));
    for (int32_t row = 0; row < 7; ++row) {
        for (int32_t column = 0; column < 7; ++column) {
            uint8_t& age = state.grid->At(column, row);
            if (age != 0) age = static_cast<uint8_t>((column * 7 + row * 3) % 12 + 1);
        }
    }
    core::SeedRandomStreams(1);
    // Recorded once and checked against the rule by watch_task_goldens.py.
    const std::vector<world::HexPos> expected = {{9, 8},  {11, 7}, {13, 10}, {13, 10}, {11, 7}, {10, 5}, {12, 8},
                                                 {10, 5}, {10, 9}, {11, 7},  {7, 8},   {7, 8},  {8, 6},  {12, 9},
                                                 {9, 8},  {12, 9}, {9, 7},   {10, 9},  {8, 6},  {11, 11}};
    std::vector<world::HexPos> picked;
    for (int32_t k = 0; k < 20; ++k) {
        const std::optional<world::HexPos> hex = McPatrolChooseHex(state, Circle(10, 8, 3));
        ASSERT_TRUE(hex.has_value());
        picked.push_back(*hex);
    }
    EXPECT_EQ(picked, expected);
    // A guarded place of kind 0 gives none, and no draw is made.
    const uint32_t seed = core::RandomStreamSeed(core::RandomStreamOf::PatrolTask);
    EXPECT_EQ(McPatrolChooseHex(state, zorl::McPlace{}), std::nullopt);
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::PatrolTask), seed);
}

TEST_F(PatrolTaskTest, WhileTheWatchReportsThePatrolOnlyTellsTheScript) {
    for (const bool aggressive : {false, true}) {
        SCOPED_TRACE(aggressive ? "aggressive" : "plain");
        world::ResetWorldState();
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
        McClearAll();
        tick = 0;
        world::tclovek& a = Own(15, 10);
        world::tclovek& busy = Own(16, 10);
        world::tclovek& first = Enemy(6, 4);
        world::tclovek& second = Enemy(7, 4);
        Start("McRegistry(2, [" + GuardedCircle + ", [6, 35]]); McPatrol(5, 256, " + Ids({&a, &busy}) + ", " +
              (aggressive ? "[11]" : "[11, -11]") + ");");
        // Taking its units the task cleared their orders; this one has been given one since.
        world::OrderNode* order = world::AddOrder(busy, false);
        order->letter = 'M';
        order->x = 1, order->y = 1;
        EXPECT_EQ(Watch().patrolCount, 1);
        const std::string sees = "[\"sees\",256," + std::to_string(first.id) + "]";
        TickTo(71);
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{sees, sees, sees}));
        EXPECT_EQ(a.orders, nullptr);
        // The enemies leave: idle patrollers get a patrol hex of the guarded circle, busy ones are left alone.
        MoveTo(first, 20, 12);
        MoveTo(second, 21, 12);
        TickTo(106);
        EXPECT_TRUE(TakeLog().empty());
        ASSERT_EQ(Orders(a).size(), 1u);
        EXPECT_EQ(a.orders->letter, aggressive ? 'a' : 'M');
        EXPECT_LE(world::HexDistance(a.orders->x, a.orders->y, 6, 4), 2);
        EXPECT_EQ(Orders(busy), std::vector<std::string>{Order('M', 1, 1)});
        EXPECT_TRUE(McExists(1));
    }
}

TEST_F(PatrolTaskTest, AVehicleLowOnFuelIsReportedAndTheGridAgesAtEveryScanOnly) {
    world::tvehicle& car =
        fixtures::MakeVehicle({.side = Watcher, .nation = 2, .x = 14, .y = 12}, fixtures::tiny::SmallChassis,
                              fixtures::tiny::Combustion, fixtures::tiny::Manual, fixtures::tiny::Gun);
    car.fuel = 40;
    Start("McRegistry(2, [" + GuardedCircle + "]); McPatrol(5, 256, " + Ids({&car}) +
          ", [[9, 41], [2, 3], [5, 300]]);");
    const McPatrolState& state = Patrol(1);
    EXPECT_EQ(state.patrollers, McIntList{car.id});
    EXPECT_EQ(state.fuelLimit, 41);
    EXPECT_EQ(state.retreatLivesPeople, 300);
    EXPECT_EQ(state.keepIn, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 3}));
    TickTo(35);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"patrol fuel\",256," + std::to_string(car.id) + "]"});
    EXPECT_EQ(state.grid->At(2, 2), 2);  // aged once: the side sees nothing here
    EXPECT_EQ(Orders(car).size(), 1u);
}

TEST_F(PatrolTaskTest, EndingTheWatchEndsItsPatrolAndAttackTasksAtOnce) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& b = Own(16, 10);
    Start("McRegistry(2, [" + GuardedCircle + "]); McPatrol(5, 256, " + Ids({&a}) +
          ", []); McPatrol(5, 256, [], []);"
          "McAttack(5, 256, " +
          Ids({&b}) + ", []);");
    EXPECT_EQ(Watch().patrolCount, 2);
    EXPECT_EQ(Watch().attackCount, 1);
    Start("KillMc(2);");
    EXPECT_EQ(Watch().patrolCount, 1);
    TakeLog();
    // The watch ends the tasks that watch through it, each with McDone and -2, before it ends itself.
    Start("KillMc(256);");
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"[\"mc done\",1,-2]", "[\"mc done\",3,-2]", "[\"mc done\",256,-1]"}));
    EXPECT_FALSE(McExists(1));
    EXPECT_FALSE(McExists(3));
    EXPECT_EQ(a.taskHandle, 0);
    EXPECT_EQ(b.taskHandle, 0);
    TickTo(40);
    EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace ai
