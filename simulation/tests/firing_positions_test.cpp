// Firing positions: a rifleman's positions on open ground against an independent model (firing_positions_model.py),
// the obstacles that hide a hex, the reach that height adds, who closes in on an unseen target, the vehicle form by
// weapon rotation, the close-combat positions of walkers and vehicles, and walks past 100 hexes and over cliffs.
#include "simulation/firing_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "simulation/path_search.h"
#include "tests/fixtures/simulation_test.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/hex_summaries.h"
#include "world/map_grid.h"
#include "world/object_removal.h"
#include "world/order_queue.h"
#include "world/rules_environments.h"
#include "world/rules_shapes.h"
#include "world/vision_tables.h"

namespace sim {
namespace {

// A hex's height level set by hand, and its summary with it, as a map's preparation refreshes the summaries.
void SetHexLevelByHand(int32_t x, int32_t y, int32_t level) {
    world::MapCell(x, y).heightLevel = static_cast<uint8_t>(level);
    world::RefreshHexSummary(x, y);
}

using fixtures::MakeAt;
namespace tiny = fixtures::tiny;
using world::HexPos;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// The target stands in the middle of the 40 x 30 map; the shooters stand far below it.
constexpr int32_t Tx = 28;
constexpr int32_t Ty = 15;
constexpr uint8_t DirectFire = 2;
constexpr uint8_t IndirectFire = 7;
constexpr uint8_t Strike = 11;

class FiringPositionsTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
        world::PlayerSide = 1;
        ClearFiringWalkCounts();
    }
    void TearDown() override {
        world::ShapeDefinitions = savedShapes;
        SimulationTest::TearDown();
    }

    // A human of the side with the weapon's ranges and shot kind.
    tclovek* Shooter(int32_t side, int32_t x, int32_t y, uint8_t kind, int32_t minRange, int32_t maxRange) {
        tclovek* h = Human(MakeAt{side, tiny::NationA, x, y, 0}, tiny::Soldier);
        if (h != nullptr) Arm(*h, kind, minRange, maxRange);
        return h;
    }
    // A vehicle of side 2, a computer side, that needs no sight of its target.
    tvehicle* Car(int32_t x, int32_t y, uint8_t rotateType, uint8_t kind, int32_t minRange, int32_t maxRange,
                  int32_t chassis = tiny::SmallChassis) {
        tvehicle* v = Vehicle(MakeAt{2, tiny::NationA, x, y, 0}, chassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        if (v != nullptr) {
            Arm(*v, kind, minRange, maxRange);
            v->rotateType = rotateType;
        }
        return v;
    }
    static void Arm(tmapobject& o, uint8_t kind, int32_t minRange, int32_t maxRange) {
        o.shotKind = kind;
        o.minRange = static_cast<uint8_t>(minRange);
        o.maxRange = static_cast<uint8_t>(maxRange);
    }
    // A human of side 3 on the target hex that every team sees.
    tclovek* Target(int32_t x = Tx, int32_t y = Ty) {
        tclovek* t = Human(MakeAt{3, tiny::NationB, x, y, 0}, tiny::Soldier);
        if (t != nullptr) t->seenBy.Fill(1);
        return t;
    }
    static tpathsearch& WalkerSearch() {
        ResetWalkerSearch(PathSearch());
        return PathSearch();
    }
    static tpathsearch& VehicleSearch() {
        ResetVehicleSearch(PathSearch());
        PathSearch().facingDepthLimit = tpathsearch::LimitedFacingDepth;
        return PathSearch();
    }
    static uint8_t GoalAt(int32_t dx, int32_t dy, int32_t facing = 6) {
        return PathSearch().Goal(Tx + dx, Ty + dy, facing);
    }
    // The goal bytes at `facing` of the rows dy = -7..7 around the target; row dy holds the columns dy div 2 - 9 ..
    // dy div 2 + 9 (floor), as the model prints them: ".." none, else two digits.
    static std::vector<std::string> Window(int32_t facing = 6) {
        std::vector<std::string> rows;
        for (int32_t dy = -7; dy <= 7; ++dy) {
            const int32_t shift = dy >= 0 ? dy / 2 : -((1 - dy) / 2);
            std::string row;
            for (int32_t dx = shift - 9; dx <= shift + 9; ++dx) {
                if (!row.empty()) row += ' ';
                const uint8_t g = GoalAt(dx, dy, facing);
                row += g == tpathsearch::NoGoal ? ".." : std::string(1, char('0' + g / 10)) + char('0' + g % 10);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // The hexes within `radius` of the target with a goal byte, row by row, as "dx,dy=value ...".
    static std::string Painted(int32_t radius, int32_t facing = 6) {
        std::string s;
        for (int32_t dy = -radius; dy <= radius; ++dy) {
            for (int32_t dx = -2 * radius; dx <= 2 * radius; ++dx) {
                if (world::HexDistance(0, 0, dx, dy) > radius) continue;
                const uint8_t g = GoalAt(dx, dy, facing);
                if (g == tpathsearch::NoGoal) continue;
                s += std::to_string(dx) + "," + std::to_string(dy) + "=" + std::to_string(g) + " ";
            }
        }
        return s;
    }
    // The facings of the hex at (dx, dy) from the target whose byte is `value`, as digits.
    static std::string FacingsWith(int32_t dx, int32_t dy, int32_t value) {
        std::string s;
        for (int32_t f = 0; f < tpathsearch::Facings; ++f)
            if (GoalAt(dx, dy, f) == value) s += std::to_string(f);
        return s;
    }

    std::array<world::tshape, world::MaxShapeDefinition + 1> savedShapes = world::ShapeDefinitions;
};

// Printed by simulation/tests/firing_positions_model.py: range 1..5 on open ground. Value 0 up to 374 units, 5 up to
// 460, none beyond; ring 7 holds no hex within 460, so the walk ends there.
const std::vector<std::string> OpenGroundGolden = {
    ".. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. .. 05 05 05 .. .. .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. 05 05 05 05 05 05 .. .. .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 05 05 .. .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. 05 05 00 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. .. 05 00 00 00 00 00 00 00 00 05 .. .. .. ..",
    ".. .. .. .. 05 00 00 00 00 .. 00 00 00 00 05 .. .. .. ..",
    ".. .. .. .. .. 05 00 00 00 00 00 00 00 00 05 .. .. .. ..",
    ".. .. .. .. 05 05 00 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 05 05 .. .. .. .. ..",
    ".. .. .. .. .. .. .. 05 05 05 05 05 05 .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. .. 05 05 05 .. .. .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ..",
};

// Printed by the model as well: a rise of 3 levels at (7, 3) on ring 7 is in reach (532 >= 524), so the walk goes on
// to ring 8, where a hill of 6 levels at (8, 4) is too (604 >= 597); ring 9 ends it.
const std::vector<std::string> RiseAndHillGolden = {
    ".. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. .. 05 05 05 .. .. .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. 05 05 05 05 05 05 .. .. .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 05 05 .. .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. 05 05 00 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. .. 05 00 00 00 00 00 00 00 00 05 .. .. .. ..",
    ".. .. .. .. 05 00 00 00 00 .. 00 00 00 00 05 .. .. .. ..",
    ".. .. .. .. .. 05 00 00 00 00 00 00 00 00 05 .. .. .. ..",
    ".. .. .. .. 05 05 00 00 00 00 00 00 00 05 05 .. .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 00 05 05 05 .. .. ..",
    ".. .. .. .. .. 05 05 00 00 00 00 00 05 05 .. 05 .. .. ..",
    ".. .. .. .. .. .. .. 05 05 05 05 05 05 .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. .. 05 05 05 .. .. .. .. .. .. .. ..",
    ".. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ..",
};

TEST_F(FiringPositionsTest, RiflemanOnOpenGroundMatchesTheModel) {
    struct Case {
        const char* name;
        std::vector<std::pair<HexPos, int32_t>> levels;  // offsets from the target and their height levels
        const std::vector<std::string>* golden;
        int64_t rings;
    };
    const Case cases[] = {
        {"open ground", {}, &OpenGroundGolden, 7},
        {"a hill on ring 8 beyond the last ring in reach", {{{8, 4}, 6}}, &OpenGroundGolden, 7},
        {"a rise on ring 7 keeps the walk going to the hill", {{{8, 4}, 6}, {{7, 3}, 3}}, &RiseAndHillGolden, 9},
    };
    tclovek* rifleman = Shooter(1, 20, 28, DirectFire, 1, 5);
    tclovek* target = Target();
    ASSERT_NE(rifleman, nullptr);
    ASSERT_NE(target, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [o, level] : c.levels) SetHexLevelByHand(Tx + o.x, Ty + o.y, uint8_t(level));
        ClearFiringWalkCounts();
        PaintFiringPositions(WalkerSearch(), *rifleman, Tx, Ty, 0, target);
        EXPECT_EQ(Window(), *c.golden);
        EXPECT_EQ(FiringWalkCounts().rings, c.rings);
        for (const auto& [o, level] : c.levels) SetHexLevelByHand(Tx + o.x, Ty + o.y, 0);
    }
}

TEST_F(FiringPositionsTest, ObstaclesBetweenTargetAndHex) {
    world::DefEnvironments.element[1].obstacle = true;
    // The hexes 1..7 steps from the target along its row (direction 1), range 0..8: all in reach, none at the edge.
    // The obstacle stands 2 steps out. A building hides every hex behind it from a weapon that needs a line of fire;
    // an environment element only from the third ring behind it on.
    struct Case {
        const char* name;
        bool building;
        uint8_t kind;
        const char* expected;  // the goal bytes of steps 1..7, '-' none
    };
    const Case cases[] = {
        {"building, direct fire", true, DirectFire, "00-----"},
        {"building, indirect fire", true, IndirectFire, "0000000"},
        {"element, direct fire", false, DirectFire, "0000---"},
        {"element, indirect fire", false, IndirectFire, "0000000"},
    };
    tclovek* shooter = Shooter(1, 20, 28, DirectFire, 0, 8);
    tclovek* target = Target();
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::tbuilding* bunker = nullptr;
        if (c.building) {
            bunker = Building(MakeAt{1, tiny::NationA, Tx + 2, Ty, 0}, tiny::Bunker);
            ASSERT_NE(bunker, nullptr);
        } else {
            fixtures::PutObstacles({Tx + 2, Ty, Tx + 2, Ty});
        }
        shooter->shotKind = c.kind;
        PaintFiringPositions(WalkerSearch(), *shooter, Tx, Ty, 0, target);
        std::string got;
        for (int32_t k = 1; k <= 7; ++k) {
            const uint8_t g = GoalAt(k, 0);
            got += g == tpathsearch::NoGoal ? '-' : char('0' + g);
        }
        EXPECT_EQ(got, c.expected);
        if (bunker != nullptr) world::RemoveGameObject(*bunker, false);
        if (!c.building) world::FreeEnvironmentElement(world::MapCell(Tx + 2, Ty).element);
    }
}

TEST_F(FiringPositionsTest, HeightAndTheEdgeOfRange) {
    // Range 1..5: 460 units of reach on level ground, 24 more for each level the hex stands above the target.
    // (6, 1) is 479 units away, (6, 2) 455 and (5, 0) 430.
    struct Case {
        const char* name;
        HexPos hex;
        int32_t hexLevel;
        int32_t targetLevel;
        bool buildingTarget;
        int32_t expected;
    };
    const Case cases[] = {
        {"flat, margin -19", {6, 1}, 0, 0, false, 255},
        {"one level up, margin 5", {6, 1}, 1, 0, false, 5},
        {"five levels up, margin 101", {6, 1}, 5, 0, false, 0},
        {"below the target: no reach lost, margin 5", {6, 2}, 0, 1, false, 5},
        {"at the edge, margin 30", {5, 0}, 0, 0, false, 5},
        {"at the edge of a building, margin 30", {5, 0}, 0, 0, true, 0},
    };
    tclovek* rifleman = Shooter(1, 20, 28, DirectFire, 1, 5);
    ASSERT_NE(rifleman, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmapobject* target = nullptr;
        if (c.buildingTarget) {
            target = Building(MakeAt{3, tiny::NationB, Tx, Ty, 0}, tiny::Bunker + 10);
        } else {
            target = Target();
        }
        ASSERT_NE(target, nullptr);
        SetHexLevelByHand(Tx + c.hex.x, Ty + c.hex.y, uint8_t(c.hexLevel));
        SetHexLevelByHand(Tx, Ty, uint8_t(c.targetLevel));
        PaintFiringPositions(WalkerSearch(), *rifleman, Tx, Ty, 0, target);
        EXPECT_EQ(GoalAt(c.hex.x, c.hex.y), c.expected);
        SetHexLevelByHand(Tx + c.hex.x, Ty + c.hex.y, 0);
        SetHexLevelByHand(Tx, Ty, 0);
        world::RemoveGameObject(*target, false);
    }
}

TEST_F(FiringPositionsTest, WhoClosesInOnAnUnseenTarget) {
    // The shooter is of side 1 (range 0..8); the player plays `player`. Closing in paints only the hexes next to the
    // target; the firing positions reach 3 steps out and more.
    struct Case {
        const char* name;
        int32_t player;
        bool multiplayer;
        uint8_t revealAll;
        int32_t team;    // side 1's team
        int32_t seenBy;  // the team that sees the target, 0 none
        bool building;
        bool closesIn;
    };
    const Case cases[] = {
        {"the player's unit, unseen", 1, false, 0, 1, 0, false, true},
        {"the player's unit, seen", 1, false, 0, 1, 1, false, false},
        {"the player's unit, everything revealed", 1, false, 1, 1, 0, false, false},
        {"the player's unit, an unseen building", 1, false, 0, 1, 0, true, false},
        {"the player's unit, seen by its team-mate's side", 1, false, 0, 4, 4, false, false},
        {"the player's unit, seen by its own side but not its team", 1, false, 0, 4, 1, false, true},
        {"a computer's unit, unseen", 2, false, 0, 1, 0, false, false},
        {"a computer's unit in a multiplayer game, unseen", 2, true, 0, 1, 0, false, true},
    };
    tclovek* shooter = Shooter(1, 20, 28, DirectFire, 0, 8);
    ASSERT_NE(shooter, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::PlayerSide = uint8_t(c.player);
        world::MultiplayerGame = c.multiplayer;
        world::RevealAll = c.revealAll;
        world::SideTeam[1] = c.team;
        tmapobject* target = nullptr;
        if (c.building) {
            target = Building(MakeAt{3, tiny::NationB, Tx, Ty, 0}, tiny::Bunker + 10);
        } else {
            target = Human(MakeAt{3, tiny::NationB, Tx, Ty, 0}, tiny::Soldier);
        }
        ASSERT_NE(target, nullptr);
        target->seenBy.Fill(0);
        if (c.seenBy != 0) target->seenBy[c.seenBy] = 1;
        PaintFiringPositions(WalkerSearch(), *shooter, Tx, Ty, 0, target);
        EXPECT_EQ(GoalAt(1, 0), 0);
        EXPECT_EQ(GoalAt(3, 0), c.closesIn ? 255 : 0);
        world::RemoveGameObject(*target, false);
    }
    world::PlayerSide = 1;
    world::MultiplayerGame = false;
    world::RevealAll = 0;
    world::SideTeam[1] = 1;

    // The vehicle form closes in two hexes from the target's body, at every facing.
    tvehicle* car = Car(40, 25, world::RotateType::Free, DirectFire, 0, 8);
    tclovek* target = Target();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(target, nullptr);
    car->side = 1;
    target->seenBy.Fill(0);
    PaintFiringPositions(VehicleSearch(), *car, Tx, Ty, 0, target);
    EXPECT_EQ(FacingsWith(1, 0, 0), "");
    EXPECT_EQ(FacingsWith(2, 0, 0), "0123456");
    EXPECT_EQ(FacingsWith(3, 0, 0), "");
}

TEST_F(FiringPositionsTest, VehiclesPaintByTheirWeaponsRotation) {
    struct Case {
        uint8_t rotateType;
        char facings;  // 'f' only the facing towards the target (and 6), 'a' all facings, 'n' none
    };
    const Case cases[] = {
        {world::RotateType::Firm, 'f'},      {world::RotateType::Limited, 'f'},
        {world::RotateType::Bulldozer, 'f'}, {world::RotateType::Head, 'f'},
        {world::RotateType::Free, 'a'},      {world::RotateType::FreeGyro, 'a'},
        {world::RotateType::Rotate, 'n'},    {0, 'n'},
    };
    tvehicle* car = Car(20, 27, 0, DirectFire, 1, 5);
    tclovek* target = Target();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(target, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.rotateType});
        car->rotateType = c.rotateType;
        ClearFiringWalkCounts();
        // Each case walks afresh instead of taking the positions the case before it kept for the tick.
        ForgetFiringWalks();
        PaintFiringPositions(VehicleSearch(), *car, Tx, Ty, 0, target);
        // Painting or not, the walk goes through the same rings.
        EXPECT_EQ(FiringWalkCounts().rings, 7);
        if (c.facings == 'n') {
            EXPECT_EQ(Painted(9), "");
            continue;
        }
        EXPECT_EQ(Window(6), OpenGroundGolden);
        for (int32_t dy = -7; dy <= 7; ++dy) {
            for (int32_t dx = -10; dx <= 10; ++dx) {
                const uint8_t any = GoalAt(dx, dy);
                if (any == tpathsearch::NoGoal) continue;
                const int32_t toward = world::HexDirection(Tx + dx, Ty + dy, Tx, Ty);
                std::string expected = c.facings == 'a' ? "0123456" : std::to_string(toward) + "6";
                EXPECT_EQ(FacingsWith(dx, dy, any), expected) << dx << "," << dy;
            }
        }
    }
}

TEST_F(FiringPositionsTest, TwoTargetsInOneMap) {
    // Two targets two hexes apart, painted with 10 and then 30: the vehicle form leaves the later value on the hexes
    // both reach, the walker form the lower one.
    tvehicle* car = Car(20, 27, world::RotateType::Free, IndirectFire, 0, 5);
    tclovek* walker = Shooter(2, 44, 28, IndirectFire, 0, 5);
    tclovek* first = Target();
    tclovek* second = Target(Tx + 2, Ty);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    tpathsearch& search = VehicleSearch();
    PaintFiringPositions(search, *car, Tx, Ty, 10, first);
    PaintFiringPositions(search, *car, Tx + 2, Ty, 30, second);
    EXPECT_EQ(FacingsWith(1, 0, 30), "0123456");
    EXPECT_EQ(FacingsWith(-4, 0, 10), "0123456");
    PaintFiringPositions(WalkerSearch(), *walker, Tx, Ty, 10, first);
    PaintFiringPositions(PathSearch(), *walker, Tx + 2, Ty, 30, second);
    EXPECT_EQ(GoalAt(1, 0), 10);
    EXPECT_EQ(GoalAt(6, 0), 30);
}

// A walk's positions serve the later walks of its tick at the same target hex with the same ranges and line of fire,
// whoever the shooter is, until a hex changes or the tick ends; each served paint is the one a walk would give.
TEST_F(FiringPositionsTest, AWalkServesTheTickUntilAHexChanges) {
    tclovek* rifleman = Shooter(1, 20, 28, DirectFire, 1, 5);
    tclovek* other = Shooter(1, 24, 28, DirectFire, 1, 5);
    tclovek* mortar = Shooter(1, 30, 28, IndirectFire, 1, 5);
    tvehicle* car = Car(20, 25, world::RotateType::Free, DirectFire, 1, 5);
    tclovek* target = Target();
    ASSERT_NE(rifleman, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(mortar, nullptr);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(target, nullptr);
    struct Step {
        const char* name;
        std::function<void()> paint;
        const std::vector<std::string>* golden;
        int64_t rings;   // gone through since the last step
        int64_t reused;  // walks served since the last step
    };
    const std::vector<Step> steps = {
        {"the first walk", [&] { PaintFiringPositions(WalkerSearch(), *rifleman, Tx, Ty, 0, target); },
         &OpenGroundGolden, 7, 0},
        {"the same shooter again", [&] { PaintFiringPositions(WalkerSearch(), *rifleman, Tx, Ty, 0, target); },
         &OpenGroundGolden, 0, 1},
        {"another shooter with the same weapon",
         [&] { PaintFiringPositions(WalkerSearch(), *other, Tx, Ty, 0, target); }, &OpenGroundGolden, 0, 1},
        {"a vehicle with the same weapon", [&] { PaintFiringPositions(VehicleSearch(), *car, Tx, Ty, 0, target); },
         &OpenGroundGolden, 0, 1},
        {"a weapon without a line of fire walks apart",
         [&] { PaintFiringPositions(WalkerSearch(), *mortar, Tx, Ty, 0, target); }, &OpenGroundGolden, 7, 0},
        {"a rise and a hill by hand",
         [&] {
             SetHexLevelByHand(Tx + 8, Ty + 4, 6);
             SetHexLevelByHand(Tx + 7, Ty + 3, 3);
             PaintFiringPositions(WalkerSearch(), *rifleman, Tx, Ty, 0, target);
         },
         &RiseAndHillGolden, 9, 0},
        {"the next tick",
         [&] {
             ++world::CurrentTick;
             PaintFiringPositions(WalkerSearch(), *other, Tx, Ty, 0, target);
         },
         &RiseAndHillGolden, 9, 0},
        {"the same tick after a reset",
         [&] {
             ForgetFiringWalks();
             PaintFiringPositions(WalkerSearch(), *other, Tx, Ty, 0, target);
         },
         &RiseAndHillGolden, 9, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ClearFiringWalkCounts();
        step.paint();
        EXPECT_EQ(Window(), *step.golden);
        EXPECT_EQ(FiringWalkCounts().rings, step.rings);
        EXPECT_EQ(FiringWalkCounts().reused, step.reused);
        EXPECT_GT(CheckKeptFiringWalks(), 0);
    }
}

TEST_F(FiringPositionsTest, AVehicleAimsAtThePassedHexWhenItsTargetIsOffTheMap) {
    // A building record off the map: the walk runs around the hex passed, and the edge of range gets + 5 as for any
    // target.
    tvehicle* car = Car(20, 27, world::RotateType::Free, IndirectFire, 1, 5);
    world::tbuilding* ghost = Put<world::tbuilding>(0, 3, -5, -5);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(ghost, nullptr);
    PaintFiringPositions(VehicleSearch(), *car, Tx, Ty, 0, ghost);
    EXPECT_EQ(GoalAt(1, 0), 0);
    EXPECT_EQ(GoalAt(5, 0), 5);
}

TEST_F(FiringPositionsTest, WalkersStrikeFromNextToTheirTarget) {
    // Range 1 (shot kind 11): the close-combat positions, at value 7.
    world::ShapeDefinitions[1] = world::tshape{{{0, -2}, {1, 0}, {2, 3}}};
    world::ShapeDefinitions[2] = world::tshape{{{1, 1}}};
    std::string ringOfTwo;
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx)
            if (world::HexDistance(0, 0, dx, dy) == 2)
                ringOfTwo += std::to_string(dx) + "," + std::to_string(dy) + "=7 ";
    struct Case {
        const char* name;
        char target;  // '3', '4', '5' a vehicle of that size facing 2; 'b' a bunker; 'h' a human; '-' none
        std::string expected;
    };
    const Case cases[] = {
        {"a vehicle of size 3: the ring two steps out", '3', ringOfTwo},
        // Facing 2 turns (x, y) to (-y, x - y).
        {"a vehicle of size 4: its shape 1 turned to its facing", '4', "-3,-1=7 0,1=7 2,2=7 "},
        {"a vehicle of size 5: its shape 2 turned", '5', "-1,0=7 "},
        {"a building: its ring, the entrance 5 worse", 'b', "-1,-1=7 0,-1=7 -1,0=7 1,0=7 0,1=12 1,1=7 "},
        {"a human: the hexes next to it", 'h', "-1,-1=7 0,-1=7 -1,0=7 1,0=7 0,1=7 1,1=7 "},
        {"an empty hex: the hex itself, 20 worse next to it", '-',
         "-1,-1=27 0,-1=27 -1,0=27 0,0=7 1,0=27 0,1=27 1,1=27 "},
    };
    tclovek* striker = Shooter(1, 20, 28, Strike, 0, 1);
    ASSERT_NE(striker, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmapobject* target = nullptr;
        switch (c.target) {
            case '3':
            case '4':
            case '5':
                target = Put<tvehicle>(0, 3, Tx, Ty);
                target->unitSize = uint8_t(c.target - '0');
                target->dir = 2;
                target->seenBy.Fill(1);
                break;
            case 'b': target = Building(MakeAt{3, tiny::NationB, Tx, Ty, 0}, tiny::Bunker + 10); break;
            case 'h': target = Target(); break;
            default: break;
        }
        PaintFiringPositions(WalkerSearch(), *striker, Tx, Ty, 7, target);
        EXPECT_EQ(Painted(4), c.expected);
        if (target != nullptr) world::RemoveGameObject(*target, false);
    }
}

// The positions around a vehicle of size 4, as the rules give them for facing 0: offset and the two facings to
// strike at (6 none).
struct LongPosition {
    int32_t dx, dy, first, second;
};
constexpr LongPosition LongPositions[] = {
    {0, -3, 3, 6}, {1, -2, 3, 4},  {2, -1, 3, 4},  {3, 0, 4, 6},   {3, 1, 4, 5},   {3, 2, 4, 5},   {3, 3, 4, 5},
    {3, 4, 5, 6},  {2, 4, 5, 0},   {1, 4, 5, 0},   {0, 4, 0, 6},   {-1, 3, 0, 1},  {-2, 2, 0, 1},  {-3, 1, 1, 6},
    {-3, 0, 1, 2}, {-3, -1, 1, 2}, {-3, -2, 1, 2}, {-3, -3, 2, 6}, {-2, -3, 2, 3}, {-1, -3, 2, 3},
};

TEST_F(FiringPositionsTest, VehiclesStrikeALongVehicleFromItsFlanks) {
    // The target faces 1, which turns (x, y) to (x - y, x) and every facing one further.
    for (const bool mastodon : {false, true}) {
        SCOPED_TRACE(mastodon ? "the Mastodont" : "a vehicle");
        tvehicle* striker = Car(20, 27, world::RotateType::Free, Strike, 0, 1);
        tvehicle* target = Put<tvehicle>(0, 3, Tx, Ty);
        ASSERT_NE(striker, nullptr);
        ASSERT_NE(target, nullptr);
        if (mastodon) striker->chassis = world::MastodonChassis;
        target->unitSize = 4;
        target->dir = 1;
        PaintFiringPositions(VehicleSearch(), *striker, Tx, Ty, 3, target);
        int32_t painted = 0;
        for (int32_t dy = -6; dy <= 6; ++dy)
            for (int32_t dx = -6; dx <= 6; ++dx)
                if (GoalAt(dx, dy) != tpathsearch::NoGoal) ++painted;
        EXPECT_EQ(painted, 20);
        for (const LongPosition& p : LongPositions) {
            std::string facings = std::to_string((p.first + 1) % 6);
            if (!mastodon && p.second < 6) facings += std::to_string((p.second + 1) % 6);
            std::sort(facings.begin(), facings.end());
            EXPECT_EQ(FacingsWith(p.dx - p.dy, p.dx, 3), facings + "6") << p.dx << "," << p.dy;
        }
        world::RemoveGameObject(*target, false);
        world::RemoveGameObject(*striker, false);
    }
}

TEST_F(FiringPositionsTest, VehiclesStrikeHumansHexesAndOtherTargets) {
    // Value 3. Each row names a hex by its offset from the target, the facings it gets and at what value.
    struct Spot {
        int32_t dx, dy;
        const char* facings;
        int32_t value;
    };
    struct Case {
        const char* name;
        char target;  // 'h' a human, '-' nothing, 'b' a bunker, '3' / '5' a vehicle of that size
        uint8_t kind;
        bool mastodon;
        std::vector<Spot> spots;
        int32_t painted;  // hexes with a goal within 5 steps
    };
    const Case cases[] = {
        {"a human: two hexes away facing it, 5 worse beside",
         'h',
         Strike,
         false,
         {{0, 2, "06", 3}, {-2, 0, "16", 3}, {2, 2, "56", 3}, {-1, 1, "016", 8}, {1, 2, "056", 8}, {1, 0, "", 3}},
         12},
        {"a human, a vehicle clearing its way: nothing beside", 'h', 12, false, {{0, 2, "06", 3}, {-1, 1, "", 8}}, 6},
        {"a human, the Mastodont: nothing beside", 'h', Strike, true, {{2, 0, "46", 3}, {2, 1, "", 8}}, 6},
        {"an empty hex: on it, or next to it facing away",
         '-',
         Strike,
         false,
         {{0, 0, "0123456", 3}, {0, -1, "06", 3}, {1, 1, "26", 3}, {-1, 0, "46", 3}},
         7},
        {"a bunker: two hexes out, facing it", 'b', Strike, false, {{0, 2, "06", 3}, {1, -1, "", 3}}, 6},
        {"a vehicle of size 3: three hexes away, 10 worse beside",
         '3',
         Strike,
         false,
         {{0, 3, "06", 3}, {1, 3, "06", 13}, {-1, 2, "06", 13}, {0, 2, "", 3}},
         18},
        {"a vehicle of size 5: the ring of radius 4 facing it",
         '5',
         Strike,
         false,
         {{4, 0, "46", 3}, {0, -4, "36", 3}},
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvehicle* striker = Car(20, 27, world::RotateType::Free, c.kind, 0, 1);
        ASSERT_NE(striker, nullptr);
        if (c.mastodon) striker->chassis = world::MastodonChassis;
        tmapobject* target = nullptr;
        switch (c.target) {
            case 'h': target = Target(); break;
            case 'b': target = Building(MakeAt{3, tiny::NationB, Tx, Ty, 0}, tiny::Bunker + 10); break;
            case '3':
            case '5':
                target = Put<tvehicle>(0, 3, Tx, Ty);
                target->unitSize = uint8_t(c.target - '0');
                break;
            default: break;
        }
        PaintFiringPositions(VehicleSearch(), *striker, Tx, Ty, 3, target);
        for (const Spot& s : c.spots) EXPECT_EQ(FacingsWith(s.dx, s.dy, s.value), s.facings) << s.dx << "," << s.dy;
        int32_t painted = 0;
        for (int32_t dy = -5; dy <= 5; ++dy)
            for (int32_t dx = -10; dx <= 10; ++dx)
                if (world::HexDistance(0, 0, dx, dy) <= 5 && GoalAt(dx, dy) != tpathsearch::NoGoal) ++painted;
        EXPECT_EQ(painted, c.painted);
        if (target != nullptr) world::RemoveGameObject(*target, false);
        world::RemoveGameObject(*striker, false);
    }
}

TEST_F(FiringPositionsTest, CloseCombatNearATargetModelsTheFacingAllTheWay) {
    // From 12 hexes the search models the vehicle's facing all the way; an empty hex counts by its own distance.
    struct Case {
        int32_t carX, carY;
        bool human;
        bool full;
    };
    const Case cases[] = {
        {Tx + 12, Ty, true, true}, {Tx + 13, Ty, true, false}, {Tx + 12, Ty, false, true}, {Tx + 13, Ty, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.human ? "human " : "hex ") << c.carX - Tx << " columns away");
        tvehicle* striker = Car(c.carX, c.carY, world::RotateType::Free, Strike, 0, 1);
        tclovek* target = c.human ? Target() : nullptr;
        ASSERT_NE(striker, nullptr);
        tpathsearch& search = VehicleSearch();
        PaintFiringPositions(search, *striker, Tx, Ty, 0, target);
        EXPECT_EQ(search.facingDepthLimit == tpathsearch::FullFacingDepth, c.full);
        if (target != nullptr) world::RemoveGameObject(*target, false);
        world::RemoveGameObject(*striker, false);
    }
}

TEST_F(FiringPositionsTest, AttackOrdersFindAPathToAFiringPosition) {
    // A soldier and a car 12 rows below an enemy they see, range 0..5: each finds a path to a hex within range.
    tclovek* target = Target();
    tclovek* soldier = Shooter(2, 20, 27, DirectFire, 0, 5);
    tvehicle* car = Car(34, 27, world::RotateType::Free, DirectFire, 0, 5);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(car, nullptr);
    for (tmapobject* unit : {static_cast<tmapobject*>(soldier), static_cast<tmapobject*>(car)}) {
        world::OrderNode* order = world::SetOrder(*unit, false);
        order->letter = 'A';
        order->target = target;
        EXPECT_GT(FindPath(*unit, 32000), 0);
    }
}

TEST_F(FiringPositionsTest, FarReachAndCliffsStayInsideTheTables) {
    // A map 230 hexes wide; the target in the middle of row 30, which holds the columns 15..244.
    world::ResetWorldState();
    sim::ResetSimulationState();
    fixtures::LoadTinyRules();
    MakeFlatMap(230, 60);
    constexpr int32_t x = 130;
    constexpr int32_t y = 30;
    tclovek* shooter = Shooter(2, 130, 50, IndirectFire, 0, 110);
    tclovek* target = Target(x, y);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    // 110 hexes reach 9490 units: 105 steps along the row are well inside, 110 at the edge, 111 beyond.
    PaintFiringPositions(WalkerSearch(), *shooter, x, y, 0, target);
    EXPECT_EQ(PathSearch().Goal(x + 105, y), 0);
    EXPECT_EQ(PathSearch().Goal(x + 110, y), 5);
    EXPECT_EQ(PathSearch().Goal(x + 111, y), 255);
    EXPECT_EQ(PathSearch().Goal(x - 110, y), 5);
    // A line of fire over as many rings.
    shooter->shotKind = DirectFire;
    PaintFiringPositions(WalkerSearch(), *shooter, x, y, 0, target);
    EXPECT_EQ(PathSearch().Goal(x + 1, y), 0);

    // A cliff of 20 levels next to the target: the cliff itself is a position, what lies behind it is not. From 20
    // levels below a target on top of the cliff, even its neighbours look up more steeply than the lowest horizon:
    // none of them sees it, and the walk ends at the first ring.
    shooter->maxRange = 8;
    SetHexLevelByHand(x + 1, y, 20);
    PaintFiringPositions(WalkerSearch(), *shooter, x, y, 0, target);
    EXPECT_EQ(PathSearch().Goal(x + 1, y), 0);
    EXPECT_EQ(PathSearch().Goal(x + 3, y), 255);
    EXPECT_EQ(PathSearch().Goal(x - 3, y), 0);
    SetHexLevelByHand(x, y, 20);
    SetHexLevelByHand(x + 1, y, 0);
    ClearFiringWalkCounts();
    PaintFiringPositions(WalkerSearch(), *shooter, x, y, 0, target);
    EXPECT_EQ(PathSearch().Goal(x + 1, y), 255);
    EXPECT_EQ(FiringWalkCounts().rings, 1);
}

}  // namespace
}  // namespace sim
