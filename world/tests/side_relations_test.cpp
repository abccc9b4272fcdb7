// Enemies, allies and neutrals, what the player commands, the research limits and the retreat rules.
#include "world/side_relations.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "world/object_table.h"
#include "world/side_options.h"
#include "world/side_summary.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

using SideRelationsTest = PredicateTest;

// Walks one table of targets, all of side 2, past an asker of side 1, rewriting the attitude of
// side 1 to side 2 before each row. IsEnemyOfSide must give the same answer as IsEnemy there,
// since the asker is a plain soldier with no exception of his own.
TEST_F(SideRelationsTest, RelationsFollowTheAttitudeOfTheAskingSideWithTheDriverlessAndEonExceptions) {
    tclovek* asker = Human(HumanClass::Soldier, 1);
    tclovek* soldier = Human(HumanClass::Soldier, 2);
    tvehicle* driverless = Vehicle(VehicleControl::Manual, 2);
    tvehicle* riderless = Vehicle(VehicleControl::Rider, 2);
    tvehicle* driven = Vehicle(VehicleControl::Manual, 2);
    // A human inside is what separates driven from driverless; with the attitude at Enemy the
    // first is an enemy and the second is not.
    PutInside(Human(HumanClass::Soldier, 2), driven);
    tbuilding* eon = Building(BuildingKind::Eon, 2);
    // Side 2 holds side 1 for a friend whatever side 1 thinks: only the asking side's attitude counts.
    SideAttitudes[2][1] = Attitude::Friend;

    struct Case {
        const char* what;
        const tmapobject* b;
        uint8_t attitude;
        // The three answers are independent, not one choice of three. The driverless vehicle under
        // Enemy is none of them, and the eon building under Neutral is both allied and neutral.
        bool enemy, allied, neutral;
    };
    const Case cases[] = {
        {"soldier, neutral", soldier, Attitude::Neutral, false, false, true},
        {"soldier, friend", soldier, Attitude::Friend, false, true, false},
        {"soldier, enemy", soldier, Attitude::Enemy, true, false, false},
        {"driverless manual, enemy", driverless, Attitude::Enemy, false, false, false},
        {"driverless manual, friend", driverless, Attitude::Friend, false, true, false},
        {"riderless, enemy", riderless, Attitude::Enemy, false, false, false},
        {"driven manual, enemy", driven, Attitude::Enemy, true, false, false},
        {"eon, enemy", eon, Attitude::Enemy, false, true, false},
        {"eon, neutral", eon, Attitude::Neutral, false, true, true},
    };
    for (const Case& c : cases) {
        // Only this direction changes. The reverse entry stays at Friend, so code that read the
        // attitudes the wrong way round would call the soldier allied in the Enemy row and fail.
        SideAttitudes[1][2] = c.attitude;
        EXPECT_EQ(IsEnemy(asker, c.b), c.enemy) << c.what;
        EXPECT_EQ(IsEnemyOfSide(1, c.b), c.enemy) << c.what;
        EXPECT_EQ(IsAlliedTo(asker, c.b), c.allied) << c.what;
        EXPECT_EQ(IsNeutralTo(asker, c.b), c.neutral) << c.what;
    }
    // The table ends on Neutral, so the attitude is set to Enemy again: the two directions now
    // disagree as far as they can, and swapping asker and target must swap the answer.
    SideAttitudes[1][2] = Attitude::Enemy;
    EXPECT_FALSE(IsEnemy(soldier, asker)) << "side 2 to side 1 is friend";
    EXPECT_TRUE(IsAlliedTo(soldier, asker));
    // A null on either side of the question is answered with false, and so is a side number
    // outside the table, below it or above it.
    EXPECT_FALSE(IsEnemy(nullptr, soldier));
    EXPECT_FALSE(IsEnemy(asker, nullptr));
    EXPECT_FALSE(IsAlliedTo(asker, nullptr));
    EXPECT_FALSE(IsNeutralTo(nullptr, soldier));
    EXPECT_FALSE(IsEnemyOfSide(9, soldier));
    EXPECT_FALSE(IsEnemyOfSide(-1, soldier));
}

// The tiger belongs to side 0, so it is the side of its fireTarget that makes it an enemy. It is
// one for units of side 3, except the mastodon, and not for side 2.
TEST_F(SideRelationsTest, AWildAnimalIsTheEnemyOfTheSideItAttacksButNotOfThatSidesMastodons) {
    tclovek* victim = Human(HumanClass::Soldier, 3);
    tvehicle* mastodon = Vehicle(VehicleControl::Rider, 3);
    mastodon->chassis = MastodonChassis;
    tclovek* bystander = Human(HumanClass::Soldier, 2);
    tclovek* tiger = Human(HumanClass::Tiger, 0);
    tiger->fireTarget = victim;
    // A unit of a playing side that attacks side 3 is no enemy by its target alone.
    tclovek* raider = Human(HumanClass::Soldier, 4);
    raider->fireTarget = victim;
    // Pinned to Neutral so that the raider's fireTarget is the one thing that could make him an
    // enemy of side 3. The rule for attackers is thereby shown to stop at side 0.
    SideAttitudes[3][4] = Attitude::Neutral;

    EXPECT_TRUE(IsEnemy(victim, tiger));
    EXPECT_FALSE(IsEnemy(mastodon, tiger));
    EXPECT_TRUE(IsEnemyOfSide(3, tiger)) << "the side itself has no mastodon exception";
    EXPECT_FALSE(IsEnemy(bystander, tiger));
    EXPECT_FALSE(IsEnemy(victim, raider));
    EXPECT_TRUE(IsNeutralTo(victim, tiger)) << "the attitude to nature stays neutral";

    // The tiger keeps its fireTarget pointer after the release, so the pointer being set is not
    // enough: the target must still be a live object before its side counts.
    ReleaseObjectRecord(victim);
    // The released victim can no longer be the asker, so a new soldier of the same side takes his
    // place.
    tclovek* another = Human(HumanClass::Soldier, 3);
    EXPECT_FALSE(IsEnemy(another, tiger)) << "a target that is gone belongs to no side";
}

TEST_F(SideRelationsTest, FriendsOfThePlayerAndWhatThePlayerCommands) {
    tclovek* own = Human(HumanClass::Soldier, 1);
    tclovek* other = Human(HumanClass::Soldier, 2);
    tvehicle* driverless = Vehicle(VehicleControl::Manual, 1);
    tvehicle* pushed = Vehicle(VehicleControl::Manual, 1);
    pushed->outOfFuel = true;
    // The pusher stands outside the vehicle, is busy with actLink and has the vehicle as his
    // target. That makes a vehicle without a driver controllable, which the plain driverless row
    // is not.
    tclovek* pusher = Human(HumanClass::Soldier, 1);
    pusher->placed = true;
    pusher->activity = actLink;
    pusher->actionTarget = pushed;
    tvehicle* driven = Vehicle(VehicleControl::Manual, 1);
    PutInside(Human(HumanClass::Soldier, 1), driven);
    tvehicle* remote = Vehicle(VehicleControl::Remote, 1);
    tvehicle* computer = Vehicle(VehicleControl::Computer, 1);

    // With PlayerSide at 0 the player is bound to no side, and even a soldier of side 2 counts as
    // his own, as a friend and as controllable.
    PlayerSide = 0;
    EXPECT_TRUE(IsPlayerSideObject(other));
    EXPECT_TRUE(IsFriendOfPlayer(other));
    EXPECT_TRUE(IsPlayerControllable(other));

    PlayerSide = 1;
    struct Case {
        const char* what;
        const tmapobject* object;
        // Controllable is the narrower answer: no row has it without players, but the driverless
        // manual vehicle and the remote one without an operator have players without it.
        bool players, controllable;
    };
    const Case cases[] = {
        {"own soldier", own, true, true},
        {"other side's soldier", other, false, false},
        {"own driverless vehicle", driverless, true, false},
        {"own driverless vehicle, pushed", pushed, true, true},
        {"own driven vehicle", driven, true, true},
        {"own remote vehicle without operator", remote, true, false},
        {"own computer vehicle", computer, true, true},
        {"nil", nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlayerSideObject(c.object), c.players) << c.what;
        EXPECT_EQ(IsPlayerControllable(c.object), c.controllable) << c.what;
    }

    // The other side's view of the player decides, not the player's of it.
    SideAttitudes[1][2] = Attitude::Friend;
    SideAttitudes[2][1] = Attitude::Enemy;
    EXPECT_FALSE(IsFriendOfPlayer(other));
    // Nothing else changes between the two checks, so the new answer can come from this entry
    // alone.
    SideAttitudes[2][1] = Attitude::Friend;
    EXPECT_TRUE(IsFriendOfPlayer(other));
    EXPECT_FALSE(IsFriendOfPlayer(nullptr));

    tclovek* dying = Human(HumanClass::Soldier, 2);
    // Low lives are all that set this soldier apart from other. He stays allied, because side 1
    // still holds side 2 for a friend from the lines above, but he no longer passes as fit.
    dying->lives = 250;
    EXPECT_TRUE(IsAlliedTo(own, dying));
    EXPECT_FALSE(IsFriendAndFit(own, dying));
    EXPECT_TRUE(IsFriendAndFit(own, other));
}

// The limit starts at 6 and rises to 9, 12 and 15 with technologies 57, 58, 59 for computer
// control and 60, 61, 62 for remote control. The highest one researched decides and the lower ones
// are not required: 62 alone gives -15. The other two kinds of control tested get 100 whatever is
// researched.
TEST_F(SideRelationsTest, ControlLimitsGrowWithTheHighestTechnologyAndTheTopIsNegated) {
    struct Case {
        const char* what;
        int32_t control;
        std::vector<int32_t> techs;
        int32_t limit;
    };
    const Case cases[] = {
        {"computer, nothing", VehicleControl::Computer, {}, 6},
        {"computer, 57", VehicleControl::Computer, {57}, 9},
        {"computer, 58", VehicleControl::Computer, {58}, 12},
        {"computer, 57 and 59", VehicleControl::Computer, {57, 59}, -15},
        {"computer, remote's technologies", VehicleControl::Computer, {60, 61}, 6},
        {"remote, nothing", VehicleControl::Remote, {}, 6},
        {"remote, 60", VehicleControl::Remote, {60}, 9},
        {"remote, 60 and 61", VehicleControl::Remote, {60, 61}, 12},
        {"remote, 62", VehicleControl::Remote, {62}, -15},
        {"manual", VehicleControl::Manual, {59, 62}, 100},
        {"apeman", VehicleControl::Apeman, {}, 100},
    };
    for (const Case& c : cases) {
        // Research adds up, so each row needs empty tables. Without this the 59 of the fourth row
        // would still give -15 in the fifth, which expects 6.
        ResetTechnologyTables();
        for (int32_t tech : c.techs) Research(4, tech);
        EXPECT_EQ(ControlLimit(4, c.control), c.limit) << c.what;
    }
}

// Side 4 gets the top computer level (-15) and the top specialist level (-5), and no remote
// technology, which leaves its remote limit at 6.
TEST_F(SideRelationsTest, LimitsBindOnlyInAMultiplayerGameOfAStandaloneMission) {
    Research(4, 57);
    Research(4, 59);
    Research(4, 53);
    // Exactly at the limit. The count must be below it, so 15 of 15 is refused when the limits
    // bind and accepted when they do not.
    SideSummary[4].computerUnits = 15;
    SideSummary[4].remoteUnits = 5;

    struct Mode {
        bool multiplayer, standalone, binds;
    };
    for (const Mode m :
         {Mode{false, false, false}, Mode{false, true, false}, Mode{true, false, false}, Mode{true, true, true}}) {
        MultiplayerGame = m.multiplayer;
        StandaloneMission = m.standalone;
        const char* mode = m.binds ? "bound" : "free";
        // The four modes cover both flags in full; one flag alone leaves the side free, and
        // SpecialistLimit then answers 100 in spite of technology 53.
        EXPECT_EQ(UnderControlLimit(4, VehicleControl::Computer), !m.binds) << mode;
        EXPECT_EQ(SpecialistLimit(4), m.binds ? -5 : 100) << mode;
    }

    // Bound: the computer vehicles compare with 15, the remote ones with 6, each by its own count.
    SideSummary[4].computerUnits = 14;
    // The last mode of the loop left both flags set, so the limits bind from here on. The negative
    // top works by its size: 14 is under 15, while a plain comparison with -15 would refuse it.
    EXPECT_TRUE(UnderControlLimit(4, VehicleControl::Computer));
    EXPECT_TRUE(UnderControlLimit(4, VehicleControl::Remote));
    // 6 of 6 remote vehicles is full, and the computer vehicles must not notice, since their own
    // count is still 14.
    SideSummary[4].remoteUnits = 6;
    EXPECT_FALSE(UnderControlLimit(4, VehicleControl::Remote));
    EXPECT_TRUE(UnderControlLimit(4, VehicleControl::Computer));
    EXPECT_TRUE(UnderControlLimit(4, VehicleControl::Manual));
    EXPECT_FALSE(UnderControlLimit(9, VehicleControl::Computer));

    // Each technology alone gives its level.
    const std::pair<int32_t, int32_t> specialists[] = {{0, 2}, {51, 3}, {52, 4}, {53, -5}};
    for (const auto& [tech, limit] : specialists) {
        // Clears the technologies but must leave the two mode flags alone, or the limit would read
        // 100. Tech 0 in the table stands for no research at all.
        ResetTechnologyTables();
        if (tech != 0) Research(4, tech);
        EXPECT_EQ(SpecialistLimit(4), limit) << "technology " << tech;
    }
}

TEST_F(SideRelationsTest, WoundedUnitsRetreatOnlyByTheirSidesOptionsAfterAnAttackByAnotherSide) {
    PlayerSide = 1;
    // Both attackers are made before the table, because its rows copy their ids, and they outlive
    // the loop since later checks use enemy again.
    tclovek* enemy = Human(HumanClass::Soldier, 2);
    tclovek* friendly = Human(HumanClass::Soldier, 1);
    struct Case {
        const char* what;
        int32_t humanClass;  // 0: a vehicle
        int32_t side;
        int32_t lives;
        int32_t attacker;
        // One flag for each of the three retreat options of the unit's side.
        uint8_t wounded, nonSoldier, vehicles;
        bool multiplayer;
        bool retreats;
    };
    // Neighbouring rows differ in little, so each pins one rule. 500 lives still retreats and 501
    // does not. The non-soldier option covers the engineer and both apemen but not the soldier or
    // the sniper. Vehicles listen to their own option alone. Side 3 is not the player's, so its
    // units stay unless the game is multiplayer.
    const Case cases[] = {
        {"soldier, wounded retreat", HumanClass::Soldier, 1, 500, enemy->id, 1, 0, 0, false, true},
        {"soldier at 501 lives", HumanClass::Soldier, 1, 501, enemy->id, 1, 0, 0, false, false},
        {"soldier, non-soldier retreat", HumanClass::Soldier, 1, 300, enemy->id, 0, 1, 0, false, false},
        {"engineer, non-soldier retreat", HumanClass::Engineer, 1, 300, enemy->id, 0, 1, 0, false, true},
        {"apeman, non-soldier retreat", HumanClass::Apeman, 1, 300, enemy->id, 0, 1, 0, false, true},
        {"apeman kamikaze, non-soldier retreat", HumanClass::ApemanKamikaze, 1, 300, enemy->id, 0, 1, 0, false, true},
        {"sniper, non-soldier retreat", HumanClass::Sniper, 1, 300, enemy->id, 0, 1, 0, false, false},
        {"hit by its own side", HumanClass::Soldier, 1, 300, friendly->id, 1, 0, 0, false, false},
        {"attacker gone", HumanClass::Soldier, 1, 300, 1999, 1, 0, 0, false, false},
        {"no attacker", HumanClass::Soldier, 1, 300, 0, 1, 0, 0, false, false},
        {"computer side", HumanClass::Soldier, 3, 300, enemy->id, 1, 0, 0, false, false},
        {"computer side, multiplayer", HumanClass::Soldier, 3, 300, enemy->id, 1, 0, 0, true, true},
        {"soldier, vehicle retreat", HumanClass::Soldier, 1, 300, enemy->id, 0, 0, 1, false, false},
        {"vehicle", 0, 1, 500, enemy->id, 0, 0, 1, false, true},
        {"vehicle at 501 lives", 0, 1, 501, enemy->id, 0, 0, 1, false, false},
        {"vehicle, wounded retreat", 0, 1, 300, enemy->id, 1, 1, 0, false, false},
        {"vehicle, computer side", 0, 3, 300, enemy->id, 0, 0, 1, false, false},
        {"vehicle, hit by its own side", 0, 1, 300, friendly->id, 0, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        // Both arms are cast because a conditional expression needs one common type, and tclovek*
        // and tvehicle* do not convert to each other.
        tmapobject* unit = c.humanClass != 0 ? static_cast<tmapobject*>(Human(c.humanClass, c.side))
                                             : static_cast<tmapobject*>(Vehicle(VehicleControl::Manual, c.side));
        unit->lives = c.lives;
        unit->lastAttackerId = c.attacker;
        // All three options are written for every row, so that nothing set for an earlier row of
        // the same side leaks into this one.
        SideWoundedRetreat[c.side] = c.wounded;
        SideNonSoldierRetreat[c.side] = c.nonSoldier;
        SideVehicleRetreat[c.side] = c.vehicles;
        MultiplayerGame = c.multiplayer;
        EXPECT_EQ(RetreatsWhenWounded(unit), c.retreats) << c.what;
        ReleaseObjectRecord(unit);
    }

    SideVehicleRetreat[1] = 1;
    tvehicle* mastodon = Vehicle(VehicleControl::Rider, 1);
    mastodon->chassis = MastodonChassis;
    mastodon->lives = 300;
    mastodon->lastAttackerId = enemy->id;
    EXPECT_FALSE(VehicleRetreatsWhenDamaged(mastodon));
    // The same vehicle with the same lives and attacker now retreats, so it was the chassis that
    // held it back.
    mastodon->chassis = 1;
    EXPECT_TRUE(VehicleRetreatsWhenDamaged(mastodon));
    tbuilding* building = Building(BuildingKind::Depot, 1);
    // Few lives and a foreign attacker would be enough for a unit, yet a building never gets that
    // far, being neither human nor vehicle.
    building->lives = 100;
    building->lastAttackerId = enemy->id;
    EXPECT_FALSE(RetreatsWhenWounded(building));
    EXPECT_FALSE(RetreatsWhenWounded(nullptr));
}

}  // namespace
}  // namespace world
