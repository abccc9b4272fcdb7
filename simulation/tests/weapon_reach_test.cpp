// Weapon reach: the reach class of each shot kind at objects and hexes, the ranges WeaponCanReach is given, the arcs
// of a Behemoth's turrets and of a Mastodont's rider, a "Limited" weapon's facing, and who must see the target.
#include "simulation/weapon_reach.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "simulation/target_choice.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/order_queue.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

class WeaponReachTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
        PlayerSide = 1;
    }

    // The first hex of the map, nearest first, at the angle from (x, y).
    static std::optional<HexPos> HexAtAngle(int32_t x, int32_t y, int32_t angle) {
        for (int32_t r = 1; r <= 12; ++r) {
            for (int32_t d = 0; d < 6; ++d) {
                HexPos h = StepHex({x, y}, d, r);
                for (int32_t k = 0; k < r; ++k) {
                    if (IsHexOnMap(h.x, h.y) && HexAngle(x, y, h.x, h.y) == angle) return h;
                    h = StepHex(h, (d + 2) % 6);
                }
            }
        }
        return std::nullopt;
    }

    // An indirect-fire shooter record of side 2 (a computer side, which needs no sight) reaching 20 hexes.
    template <class T>
    T* Shooter(int32_t number, int32_t x, int32_t y) {
        T* shooter = Put<T>(number, 2, x, y);
        shooter->shotKind = 7;
        shooter->maxRange = 20;
        return shooter;
    }

    // Whether the shooter accepts a target record at the angle.
    bool AcceptsAngle(tmapobject& shooter, int32_t angle) {
        const std::optional<HexPos> h = HexAtAngle(shooter.x, shooter.y, angle);
        EXPECT_TRUE(h.has_value()) << "no hex at angle " << angle;
        if (!h) return false;
        target->x = h->x;
        target->y = h->y;
        return CanFireAt(&shooter, target);
    }

    tclovek* target = nullptr;
};

TEST_F(WeaponReachTest, ShotKindsReachAsTheirClassSays) {
    DefEnvironments.element[1].obstacle = true;
    // Shooter at (12, 10); the target or the empty hex lies along the row (direction 1): 6 hexes inside the ranges
    // 0..8 (1 for close combat), 10 outside them (3 for close combat). A blocked line has an obstacle 4 hexes out.
    struct Case {
        uint8_t kind;
        bool object;
        bool blocked;
        bool inside;
        const char* expected;  // CanFireAt, CanFireAtHex, WeaponCanReach: y, n, or - (no object to ask about)
    };
    const Case cases[] = {
        {0, true, false, true, "nnn"},   {0, false, false, true, "-n-"},  {2, true, false, true, "yyy"},
        {2, true, true, true, "nnn"},    {2, true, false, false, "nnn"},  {2, false, false, true, "-n-"},
        {5, true, false, true, "yyy"},   {5, true, true, true, "nnn"},    {5, false, false, true, "-n-"},
        {11, true, false, true, "yyy"},  {11, true, true, true, "yyy"},   {11, true, false, false, "nnn"},
        {11, false, false, true, "-y-"}, {7, true, false, true, "yyy"},   {7, true, true, true, "yyy"},
        {7, true, false, false, "nnn"},  {7, false, false, true, "-y-"},  {7, false, false, false, "-n-"},
        {23, true, true, true, "yyy"},   {23, true, false, false, "nnn"}, {23, false, false, true, "-y-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int{c.kind} << (c.object ? " object" : " hex")
                                        << (c.blocked ? " blocked" : " free") << (c.inside ? " inside" : " outside"));
        ResetWorldState();
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        MakeFlatMap(40, 30);
        DefEnvironments.element[1].obstacle = true;
        PlayerSide = 1;
        const bool close = c.kind == 11;
        const int32_t distance = close ? (c.inside ? 1 : 3) : (c.inside ? 6 : 10);
        tclovek* shooter = Human({2, tiny::NationA, 12, 10, 1}, tiny::Soldier);
        ASSERT_NE(shooter, nullptr);
        shooter->shotKind = c.kind;
        shooter->minRange = 0;
        shooter->maxRange = 8;
        if (c.blocked) fixtures::PutObstacles({16, 10, 16, 10});
        tclovek* t = c.object ? Human({1, tiny::NationA, 12 + distance, 10, 4}, tiny::Soldier) : nullptr;
        if (c.object) {
            ASSERT_NE(t, nullptr);
        }
        std::string got;
        got += c.object ? (CanFireAt(shooter, t) ? 'y' : 'n') : '-';
        got += CanFireAtHex(shooter, 12 + distance, 10) ? 'y' : 'n';
        // WeaponCanReach takes the ranges it is given, not the shooter's own.
        shooter->maxRange = 1;
        got += c.object ? (WeaponCanReach(shooter, t, 0, 8) ? 'y' : 'n') : '-';
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(WeaponReachTest, WeaponCanReachUsesTheRangesPassed) {
    tclovek* shooter = Human({2, tiny::NationA, 12, 10, 1}, tiny::Soldier);
    tclovek* t = Human({1, tiny::NationA, 18, 10, 4}, tiny::Soldier);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(t, nullptr);
    for (const uint8_t kind : {2, 7}) {
        SCOPED_TRACE(int{kind});
        shooter->shotKind = kind;
        shooter->minRange = 0;
        shooter->maxRange = 8;
        EXPECT_FALSE(WeaponCanReach(shooter, t, 7, 8)) << "inside the minimum range passed";
        EXPECT_FALSE(WeaponCanReach(shooter, t, 0, 4)) << "beyond the maximum range passed";
        EXPECT_TRUE(WeaponCanReach(shooter, t, 6, 6));
    }
    shooter->shotKind = 0;
    EXPECT_FALSE(WeaponCanReach(shooter, t, 0, 8));
    EXPECT_FALSE(WeaponCanReach(nullptr, t, 0, 8));
    EXPECT_FALSE(WeaponCanReach(shooter, nullptr, 0, 8));
}

TEST_F(WeaponReachTest, BehemothTurretsFireWithinTheirArc) {
    // Rest angle (hull 30 + mount 10) mod 36 = 4.
    tvehicle* carrier = Put<tvehicle>(1, 2, 20, 15);
    carrier->hullAngle = 30;
    tvehicle* turret = Shooter<tvehicle>(2, 20, 15);
    turret->chassis = TurretVehicleChassis;
    turret->rotateType = RotateType::Limited;
    turret->mountAngle = 10;
    turret->dir = 3;  // the turret's own facing plays no part
    turret->parentVehicle() = carrier;
    target = Put<tclovek>(3, 1, 0, 0);
    struct Case {
        uint8_t weapon;
        int32_t accepted[2];
        int32_t refused[2];
    };
    const Case cases[] = {
        {58, {34, 10}, {33, 11}},
        {56, {35, 9}, {34, 10}},
        {57, {35, 9}, {34, 10}},
        {3, {2, 6}, {1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.weapon});
        turret->weapon = c.weapon;
        for (const int32_t a : c.accepted) EXPECT_TRUE(AcceptsAngle(*turret, a)) << a;
        for (const int32_t a : c.refused) EXPECT_FALSE(AcceptsAngle(*turret, a)) << a;
    }
    // A turret whose weapon turns freely has no arc.
    turret->weapon = 58;
    turret->rotateType = RotateType::Free;
    EXPECT_TRUE(AcceptsAngle(*turret, 20));
}

TEST_F(WeaponReachTest, AMastodontRiderFiresWithinNinetyDegreesOfItsFacing) {
    tvehicle* mastodont = Put<tvehicle>(1, 2, 20, 15);
    mastodont->chassis = MastodonChassis;
    mastodont->dir = 0;
    tclovek* rider = Shooter<tclovek>(2, 20, 15);
    rider->humanClass = HumanClass::DesertWarrior;
    rider->container = mastodont;
    target = Put<tclovek>(3, 1, 0, 0);
    for (const int32_t a : {9, 27, 0, 33}) EXPECT_TRUE(AcceptsAngle(*rider, a)) << a;
    for (const int32_t a : {10, 26, 18}) EXPECT_FALSE(AcceptsAngle(*rider, a)) << a;
    // Another class on the Mastodont, and the rider's class outside it, fire all around.
    rider->humanClass = HumanClass::Soldier;
    EXPECT_TRUE(AcceptsAngle(*rider, 18));
    rider->humanClass = HumanClass::DesertWarrior;
    rider->container = nullptr;
    EXPECT_TRUE(AcceptsAngle(*rider, 18));
}

TEST_F(WeaponReachTest, AMastodontRiderTakesItsSecondAttack) {
    // The desert warrior's class: the soldier's first attack, and an indirect second one of range 10.
    tdefclass& warrior = DefHuman.humanClass[HumanClass::DesertWarrior];
    warrior = DefHuman.humanClass[tiny::Soldier];
    warrior.attackCount = 2;
    warrior.attacks[1] = warrior.attacks[0];
    warrior.attacks[1].range = 10;
    warrior.attacks[1].anim = {0, 7, 0};
    tvehicle* mastodont = Put<tvehicle>(1, 2, 20, 15);
    mastodont->chassis = MastodonChassis;
    mastodont->dir = 1;
    tclovek* rider = Put<tclovek>(2, 2, 20, 15);
    rider->humanClass = HumanClass::DesertWarrior;
    rider->selectedAttack = 1;
    rider->container = mastodont;
    tclovek* t = Human({1, tiny::NationA, 28, 15, 4}, tiny::Soldier);  // 8 hexes ahead of the Mastodont
    ASSERT_NE(t, nullptr);
    OrderNode* order = AddOrder(*rider, false);
    order->letter = 'A';
    order->target = t;
    ChooseTarget(*rider, false);
    EXPECT_EQ(rider->selectedAttack, 2);
    EXPECT_EQ(rider->shotKind, 7);
    EXPECT_EQ(rider->fireMode, 2);
    EXPECT_EQ(rider->fireTarget, t);
}

TEST_F(WeaponReachTest, ALimitedWeaponFiresOnlyWhereTheHullFaces) {
    tvehicle* vehicle = Put<tvehicle>(1, 2, 20, 15);
    vehicle->shotKind = 2;
    vehicle->maxRange = 8;
    vehicle->rotateType = RotateType::Limited;
    tclovek* beside = Put<tclovek>(2, 1, 23, 15);  // three hexes out in direction 1
    for (const uint8_t dir : {0, 2, 4}) {
        vehicle->dir = dir;
        EXPECT_FALSE(CanFireAt(vehicle, beside)) << int{dir};
    }
    vehicle->dir = 1;
    EXPECT_TRUE(CanFireAt(vehicle, beside));
    vehicle->dir = 0;
    vehicle->shotKind = 7;
    EXPECT_FALSE(CanFireAtHex(vehicle, 23, 15));
    vehicle->dir = 1;
    EXPECT_TRUE(CanFireAtHex(vehicle, 23, 15));
    // A freely turning weapon needs no facing.
    vehicle->dir = 4;
    vehicle->rotateType = RotateType::Free;
    EXPECT_TRUE(CanFireAt(vehicle, beside));
    EXPECT_TRUE(CanFireAtHex(vehicle, 23, 15));
}

TEST_F(WeaponReachTest, WhoMustSeeTheTarget) {
    // An unseen enemy 5 hexes away. Side 1 is the player's, side 2 a computer side; a building needs no sight.
    tclovek* computers = Put<tclovek>(1, 2, 10, 10);
    tclovek* players = Put<tclovek>(2, 1, 10, 12);
    tclovek* unseen = Put<tclovek>(3, 3, 15, 11);
    tbuilding* building = Put<tbuilding>(4, 3, 14, 11);
    for (tclovek* s : {computers, players}) {
        s->shotKind = 7;
        s->maxRange = 10;
    }
    struct Case {
        const char* game;
        bool multiplayer;
        uint8_t revealAll;
        bool computers;
        bool players;
    };
    const Case cases[] = {
        {"single player", false, 0, true, false},
        {"multiplayer", true, 0, false, false},
        {"single player, all revealed", false, 2, true, true},
        {"multiplayer, all revealed", true, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        MultiplayerGame = c.multiplayer;
        RevealAll = c.revealAll;
        EXPECT_EQ(CanFireAt(computers, unseen), c.computers);
        EXPECT_EQ(CanFireAt(players, unseen), c.players);
        EXPECT_TRUE(CanFireAt(players, building));
    }
    // Seen by the shooter's team, the target is open to both in any game.
    MultiplayerGame = true;
    RevealAll = 0;
    unseen->seenBy[SideTeam[1]] = 1;
    EXPECT_TRUE(CanFireAt(players, unseen));
    EXPECT_FALSE(CanFireAt(computers, unseen));
    EXPECT_FALSE(CanFireAt(nullptr, unseen));
    EXPECT_FALSE(CanFireAt(players, nullptr));
    EXPECT_FALSE(CanFireAtHex(nullptr, 15, 11));
}

}  // namespace
}  // namespace sim
