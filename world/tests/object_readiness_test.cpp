// Readiness, posture, visibility, and the remote-control and power tests they rest on.
#include "world/object_readiness.h"

#include <gtest/gtest.h>

#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_options.h"
#include "world/side_summary.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

using ReadinessTest = PredicateTest;

// A placed human pushing the vehicle (activity 38 aimed at it).
tclovek* Pusher(tclovek* human, tmapobject* vehicle) {
    // These three fields together make a pusher. Other tests spoil them in turn: one human is off
    // the map, another rests while aimed at the vehicle, and a third pushes a different one.
    human->placed = true;
    human->activity = actLink;
    human->actionTarget = vehicle;
    return human;
}

// Four related predicates are run over the same objects, because they agree for a plain soldier
// and part ways for people inside things, vehicles without fuel and buildings without power.
TEST_F(ReadinessTest, EachKindIsOperationalReadyAndFightsByItsOwnRules) {
    // The second number is the base's power in percent. A gun turret on the first base can fight,
    // and on the second, at 0, it cannot.
    const int16_t powered = AddBase(1, 100, 50);
    const int16_t dark = AddBase(1, 0, 0);

    tclovek* soldier = Human(HumanClass::Soldier);
    tclovek* sleeper = Human(HumanClass::Soldier);
    sleeper->sleepTicks = 5;
    tclovek* inArmoury = Human(HumanClass::Soldier);
    // The container decides whether a soldier inside can fight: from an armoury he can, from a
    // depot he cannot. In both he is ready, though not operational himself.
    PutInside(inArmoury, Building(BuildingKind::Armoury));
    tclovek* inDepot = Human(HumanClass::Soldier);
    PutInside(inDepot, Building(BuildingKind::Depot));
    tvehicle* driven = Vehicle(VehicleControl::Manual);
    tclovek* driver = Human(HumanClass::Soldier);
    PutInside(driver, driven);
    tvehicle* mastodon = Vehicle(VehicleControl::Rider);
    mastodon->chassis = MastodonChassis;
    tclovek* rider = Human(HumanClass::DesertWarrior);
    // A rider can fight from the back of his mastodon, while a driver shut in a vehicle cannot,
    // though both are inside a vehicle record.
    PutInside(rider, mastodon);
    tclovek* dying = Human(HumanClass::Soldier);
    dying->lives = 250;
    // Stimulated: side 2 has technology 5 and the human is of nation 2, so 100 lives still make it fit.
    Research(2, 5);
    tclovek* stimulated = Human(HumanClass::Soldier, 2);
    stimulated->nation = 2;
    stimulated->lives = 100;
    tclovek* stimulatedAsleep = Human(HumanClass::Soldier, 2);
    stimulatedAsleep->nation = 2;
    stimulatedAsleep->lives = 100;
    // Sleep weighs more on the stimulated man than on a healthy one. The ordinary sleeper can
    // still fight, but at 100 lives this one fails all four tests.
    stimulatedAsleep->sleepTicks = 1;
    tclovek* hiding = Human(HumanClass::Soldier);
    hiding->activity = actHide;
    hiding->activityParam1 = 1;

    tvehicle* driverless = Vehicle(VehicleControl::Manual);
    // A driver of 200 lives counts for as little as none. The vehicle is still ready for duty but
    // not operational, exactly as in the row without a driver.
    tvehicle* weakDriver = Vehicle(VehicleControl::Manual);
    tclovek* wounded = Human(HumanClass::Soldier);
    wounded->lives = 200;
    PutInside(wounded, weakDriver);
    tvehicle* builder = Vehicle(VehicleControl::Manual);
    // The construction weapon keeps the vehicle operational and ready, with a driver inside, but
    // it is nothing to fight with.
    builder->weapon = ConstructionWeapon;
    PutInside(Human(HumanClass::Engineer), builder);
    tvehicle* empty = Vehicle(VehicleControl::Computer);
    empty->outOfFuel = true;
    tvehicle* pushed = Vehicle(VehicleControl::Computer);
    pushed->outOfFuel = true;
    Pusher(Human(HumanClass::Soldier), pushed);
    tvehicle* pushedOffMap = Vehicle(VehicleControl::Computer);
    pushedOffMap->outOfFuel = true;
    // Pusher returns the human so that one field can be undone afterwards. Off the map he no
    // longer counts, and the vehicle falls back to the answers of the one nobody pushes.
    Pusher(Human(HumanClass::Soldier), pushedOffMap)->placed = false;
    tvehicle* computer = Vehicle(VehicleControl::Computer);
    tvehicle* remoteAlone = Vehicle(VehicleControl::Remote);

    tbuilding* site = Building(BuildingKind::Depot);
    site->activity = actUnderConstruction;
    tbuilding* depot = Building(BuildingKind::Depot);
    tbuilding* ruin = Building(BuildingKind::Depot);
    ruin->lives = 200;
    tbuilding* manned = Building(BuildingKind::Armoury);
    // An armoury has no gun of its own in this test. It can fight because of the soldier inside,
    // and the empty one cannot.
    PutInside(Human(HumanClass::Soldier), manned);
    tbuilding* armoury = Building(BuildingKind::Armoury);
    tbuilding* bunker = Building(BuildingKind::Bunker);
    // A bunker needs a man inside to fight even with a weapon and a powered base. A turret with
    // the same weapon and base fights without one.
    bunker->turretWeapon = 20;
    bunker->baseNumber = powered;
    PutInside(Human(HumanClass::Soldier), bunker);
    tbuilding* emptyBunker = Building(BuildingKind::Bunker);
    emptyBunker->turretWeapon = 20;
    emptyBunker->baseNumber = powered;
    tbuilding* turret = Building(BuildingKind::Turret);
    turret->turretWeapon = 20;
    turret->baseNumber = powered;
    tbuilding* darkTurret = Building(BuildingKind::Turret);
    darkTurret->turretWeapon = 20;
    darkTurret->baseNumber = dark;
    tbuilding* lapserTurret = Building(BuildingKind::Turret);
    // The time lapser turret is ready and powered but is not counted as able to fight, unlike the
    // turret with weapon 20.
    lapserTurret->turretWeapon = TimeLapserWeapon;
    lapserTurret->baseNumber = powered;
    // No base is assigned here, and the turret then gets the same answers as one on a base without
    // power: operational but not ready.
    tbuilding* baselessTurret = Building(BuildingKind::Turret);
    baselessTurret->turretWeapon = 20;
    tcrate* crate = Put<tcrate>(0, 0, 0, 0);
    tcrate* spentCrate = Put<tcrate>(0, 0, 0, 0);
    spentCrate->lives = 0;

    struct Case {
        const char* what;
        const tmapobject* object;
        // The first three answers differ in what they ask. A soldier in an armoury is not
        // operational but passes both readiness tests. A driver inside a vehicle is ready for
        // duty, yet fails UnitIsReady. A pushed vehicle fails ready alone of the three.
        bool operational, ready, unitReady, fights;
    };
    const Case cases[] = {
        {"soldier outside", soldier, true, true, true, true},
        // Sleep stops work but not a fight.
        {"sleeping soldier", sleeper, false, false, false, true},
        {"soldier in an armoury", inArmoury, false, true, true, true},
        {"soldier in a depot", inDepot, false, true, true, false},
        {"driver in a vehicle", driver, false, true, false, false},
        {"rider on a mastodon", rider, false, true, false, true},
        {"soldier at 250 lives", dying, false, false, false, false},
        {"stimulated soldier at 100 lives", stimulated, true, true, true, true},
        {"stimulated soldier asleep", stimulatedAsleep, false, false, false, false},
        {"hiding soldier", hiding, true, true, true, false},
        {"manual vehicle with a fit driver", driven, true, true, true, true},
        {"manual vehicle without driver", driverless, false, true, false, false},
        {"manual vehicle with a wounded driver", weakDriver, false, true, false, false},
        {"building vehicle", builder, true, true, true, false},
        {"out of fuel", empty, false, false, false, false},
        // Being pushed keeps it operational, but not ready or able to fight.
        {"out of fuel, pushed", pushed, true, false, true, false},
        {"out of fuel, pushed from off the map", pushedOffMap, false, false, false, false},
        {"computer vehicle", computer, true, true, true, true},
        {"remote vehicle without operator", remoteAlone, false, false, false, false},
        {"building site", site, false, false, false, false},
        {"depot", depot, true, true, true, false},
        {"ruined depot", ruin, false, false, false, false},
        {"manned armoury", manned, true, true, true, true},
        {"empty armoury", armoury, true, true, true, false},
        {"manned bunker", bunker, true, true, true, true},
        {"empty bunker", emptyBunker, true, true, true, false},
        {"turret", turret, true, true, true, true},
        {"turret on a dark base", darkTurret, true, false, true, false},
        {"turret with a time lapser", lapserTurret, true, true, true, false},
        {"turret without base", baselessTurret, true, false, true, false},
        {"crate", crate, true, true, true, true},
        {"crate without lives", spentCrate, false, false, false, false},
        {"nil", nullptr, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOperational(c.object), c.operational) << c.what;
        EXPECT_EQ(IsReadyForDuty(c.object), c.ready) << c.what;
        EXPECT_EQ(UnitIsReady(c.object), c.unitReady) << c.what;
        EXPECT_EQ(CanFight(c.object), c.fights) << c.what;
    }
}

// A pusher is searched for just when the vehicle has run out of fuel. Humans who miss one of the
// conditions are created before the real pushers, so a careless search would meet them first.
TEST_F(ReadinessTest, PushingCountsOnlyForTheVehicleOutOfFuelAndFindsTheFirstPusher) {
    tvehicle* vehicle = Vehicle(VehicleControl::Computer);
    tclovek* elsewhere = Pusher(Human(HumanClass::Soldier), Vehicle(VehicleControl::Computer));
    tclovek* resting = Human(HumanClass::Soldier);
    resting->placed = true;
    resting->actionTarget = vehicle;  // aimed at it, but in no link activity
    // Two humans push the same vehicle, and the one created earlier must be found. The pointer of
    // the second is not kept, so the last check can ask only that somebody is found.
    tclovek* first = Pusher(Human(HumanClass::Soldier), vehicle);
    Pusher(Human(HumanClass::Soldier), vehicle);
    (void)elsewhere;

    EXPECT_EQ(FindLinkingObject(vehicle), nullptr) << "a vehicle with fuel is never looked for";
    vehicle->outOfFuel = true;
    EXPECT_EQ(FindLinkingObject(vehicle), first);
    // The search applies to vehicles: a human or nil in their place gives nil.
    EXPECT_EQ(FindLinkingObject(first), nullptr);
    EXPECT_EQ(FindLinkingObject(nullptr), nullptr);
    // This ties the search to its use: the vehicle has no fuel, and it counts as operational
    // because somebody is pushing it.
    EXPECT_TRUE(IsOperational(vehicle));
    // After the first pusher's record is released the search must pass over him and reach the
    // second.
    ReleaseObjectRecord(first);
    EXPECT_NE(FindLinkingObject(vehicle), nullptr) << "the second pusher";
}

// The building's type record says whether humans are needed, and the occupants decide whether that
// need is met. Objects that are no buildings have no such need.
TEST_F(ReadinessTest, AStaffedBuildingNeedsAnOccupantOnlyWhenItsTypeAsksForHumans) {
    // The number works as a yes or no here: the type asks for 2 humans, and a single mechanic is
    // enough to make the workshop operational. The depot's type is left alone, and the depot
    // passes while empty.
    DefBuildings.building[TypeOfKind(BuildingKind::Workshop)].humans = 2;
    tbuilding* workshop = Building(BuildingKind::Workshop);
    tbuilding* depot = Building(BuildingKind::Depot);
    EXPECT_FALSE(IsStaffedOperational(workshop));
    EXPECT_TRUE(IsStaffedOperational(depot));
    tclovek* worker = Human(HumanClass::Mechanic);
    PutInside(worker, workshop);
    EXPECT_TRUE(IsStaffedOperational(workshop));
    ReleaseObjectRecord(worker);  // the occupant's slot now reads as none
    EXPECT_FALSE(IsStaffedOperational(workshop));
    workshop->activity = actUnderConstruction;
    EXPECT_FALSE(IsStaffedOperational(workshop));
    EXPECT_TRUE(IsStaffedOperational(Human(HumanClass::Soldier)));
    EXPECT_FALSE(IsStaffedOperational(nullptr));
}

// Rest is judged first and the side's hold mode second. The result is 1 or 2 for a resting unit,
// by its unit mode, and for one not at rest 2 when held without unit mode, otherwise 0.
TEST_F(ReadinessTest, PostureFollowsRestThenTheSideHoldMode) {
    tclovek* unit = Human(HumanClass::Soldier, 2);
    struct Case {
        const char* what;
        // Rest begins above 30 idle ticks: 31 counts and 30 does not.
        int32_t idleTicks;
        uint8_t firstOrder;  // 0: no orders
        uint32_t activity;
        // The mode changes the code in both branches. A resting unit gives 1 with it and 2
        // without, a held unit gives 0 with it and 2 without.
        bool unitMode;
        uint8_t holdMode;
        int32_t posture;
    };
    // Idle time alone is no rest: at 31 ticks an 'M' order or activity 9 still gives 0, while a
    // '[' order with activity 8 is accepted. With both rest and hold, unit mode gives 1, the
    // answer for rest, and not the 0 of a held unit.
    const Case cases[] = {
        {"resting, unit mode", 31, 0, 0, true, 0, 1},
        {"resting", 31, 0, 0, false, 0, 2},
        {"resting with [ first", 31, '[', 8, false, 0, 2},
        {"resting while held", 31, 0, 0, true, 1, 1},
        {"idle 30 ticks only", 30, 0, 0, true, 0, 0},
        {"an order under way", 31, 'M', 0, true, 0, 0},
        {"waiting (activity 9)", 31, 0, actWait, false, 0, 0},
        {"held, unit mode", 0, 'M', 1, true, 1, 0},
        {"held", 0, 'M', 1, false, 1, 2},
        {"free", 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // One unit serves all rows, so the order of the previous row has to go before a new one is
        // queued. A firstOrder of 0 leaves the queue empty.
        ClearOrders(unit);
        if (c.firstOrder != 0) SetOrder(*unit, false)->letter = c.firstOrder;
        unit->idleTicks = c.idleTicks;
        unit->activity = c.activity;
        unit->unitMode = c.unitMode;
        // The index is the unit's own side, 2, since the hold mode belongs to the side and not to
        // the unit.
        SideHoldMode[2] = c.holdMode;
        EXPECT_EQ(UnitPostureCode(unit), c.posture) << c.what;
    }
    // The hold is switched on again, so that the 0 for nil cannot come from a side that holds
    // nothing.
    SideHoldMode[2] = 1;
    EXPECT_EQ(UnitPostureCode(nullptr), 0);
}

// Camouflage, hiding and visibility are separate answers. A camouflaged object can still be seen,
// while one that hides is lost to the player unless it is his own.
TEST_F(ReadinessTest, CamouflageHidingAndWhatThePlayerSees) {
    PlayerSide = 1;
    ViewingSide = 1;
    // Side 2 is invisible by research and an opto lab; side 3 has the research alone.
    Research(2, 16);
    SideSummary[2].labOpto = true;
    Research(3, 16);
    // Side 0 gets both the research and the lab, just like side 2. The row for nature still
    // expects no camouflage, so side 0 must be left out on purpose.
    Research(0, 16);
    SideSummary[0].labOpto = true;

    tclovek* opto = Human(HumanClass::Soldier, 2);
    tclovek* optoHiding = Human(HumanClass::Soldier, 2);
    optoHiding->activity = actHide;
    tclovek* researchOnly = Human(HumanClass::Soldier, 3);
    tclovek* nature = Human(HumanClass::Apeman, 0);
    tclovek* ordered = Human(HumanClass::Soldier, 3);
    SetOrder(*ordered, false)->letter = 'I';
    // Side 3 has no lab, so this human is camouflaged through his order alone. The one below has
    // the same 'I' order but leaves the parameter at 0, and that order has no effect.
    ordered->orders->param1 = 1;
    tclovek* orderedOff = Human(HumanClass::Soldier, 3);
    SetOrder(*orderedOff, false)->letter = 'I';
    tclovek* hiding = Human(HumanClass::Soldier, 3);
    hiding->activity = actHide;
    hiding->activityParam1 = 1;
    tclovek* ownHiding = Human(HumanClass::Soldier, 1);
    ownHiding->activity = actHide;
    ownHiding->activityParam1 = 1;
    // The vehicle has the side, the activity and the parameter that would hide a human, but it is
    // neither camouflaged nor hiding, and the player sees it.
    tvehicle* vehicle = Vehicle(VehicleControl::Computer, 2);
    vehicle->activity = actHide;
    vehicle->activityParam1 = 1;
    // These six are marked as seen by side 1, so a false answer for one of them comes from hiding.
    // The others are unmarked: nature and the human with the idle order are invisible for that
    // reason, and the player's own man is visible despite it.
    for (tmapobject* o :
         {static_cast<tmapobject*>(opto), static_cast<tmapobject*>(optoHiding), static_cast<tmapobject*>(researchOnly),
          static_cast<tmapobject*>(ordered), static_cast<tmapobject*>(hiding), static_cast<tmapobject*>(vehicle)}) {
        o->seenBy[1] = 1;
    }

    struct Case {
        const char* what;
        const tmapobject* object;
        bool camouflaged, hiding, visible;
    };
    const Case cases[] = {
        {"research and opto lab", opto, true, false, true},
        {"research, opto lab, hiding", optoHiding, true, true, false},
        {"research without the lab", researchOnly, false, false, true},
        {"nature", nature, false, false, false},
        {"invisibility order", ordered, true, false, true},
        {"order with parameter 0", orderedOff, false, false, false},
        {"hiding by activity", hiding, true, true, false},
        {"the player's own, hiding", ownHiding, true, true, true},
        {"vehicle", vehicle, false, false, true},
        {"nil", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCamouflaged(c.object), c.camouflaged) << c.what;
        EXPECT_EQ(IsHiding(c.object), c.hiding) << c.what;
        EXPECT_EQ(IsVisibleToPlayer(c.object), c.visible) << c.what;
    }
    // Revealing everything shows what is not seen, but no one hiding.
    RevealAll = 1;
    // Nature was unseen in the table and is shown now, so RevealAll replaces the seen mark but
    // leaves the test for hiding in force.
    EXPECT_TRUE(IsVisibleToPlayer(nature));
    EXPECT_FALSE(IsVisibleToPlayer(hiding));
}

// The place and the class make an operator, and the skill limits how many vehicles he can hold.
// The two predicates differ only when his links are used up.
TEST_F(ReadinessTest, ARemoteOperatorIsAMechanicInATowerOrAControlVehicle) {
    tbuilding* tower = Building(BuildingKind::ControlTower);
    tvehicle* controlVehicle = Vehicle(VehicleControl::Manual);
    // It is this weapon that turns a vehicle into a place to operate from. The mechanic in a
    // vehicle without it is refused.
    controlVehicle->weapon = ControlTowerWeapon;
    // skillLevel[3] is the number of links a mechanic may hold and remoteCount the number in use.
    // With skill 3, two held leave one free, and three held leave none. A null container leaves
    // him outside.
    const auto mechanicIn = [&](tmapobject* container, uint8_t skill, uint8_t held) {
        tclovek* mechanic = Human(HumanClass::Mechanic);
        mechanic->skillLevel[3] = skill;
        mechanic->remoteCount = held;
        if (container != nullptr) PutInside(mechanic, container);
        return mechanic;
    };
    tclovek* soldier = Human(HumanClass::Soldier);
    PutInside(soldier, tower);
    struct Case {
        const char* what;
        const tmapobject* human;
        bool isOperator, freeLink;
    };
    const Case cases[] = {
        {"in a tower", mechanicIn(tower, 3, 2), true, true},
        {"in a tower, every link used", mechanicIn(tower, 3, 3), true, false},
        {"in a control vehicle", mechanicIn(controlVehicle, 1, 0), true, true},
        {"in a depot", mechanicIn(Building(BuildingKind::Depot), 3, 0), false, false},
        {"in a vehicle with a gun", mechanicIn(Vehicle(VehicleControl::Manual), 3, 0), false, false},
        {"outside", mechanicIn(nullptr, 3, 0), false, false},
        {"soldier in a tower", soldier, false, false},
        {"nil", nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRemoteOperator(c.human), c.isOperator) << c.what;
        EXPECT_EQ(IsRemoteOperatorWithFreeLink(c.human), c.freeLink) << c.what;
    }
}

// For a remote vehicle the link runs from the vehicle to its operator, to the place he sits in,
// and from a tower on to the power of its base. The rows break this chain at one point after
// another.
TEST_F(ReadinessTest, ARemoteLinkNeedsAnOperatorWhoseTowerHasPowerOrAPusher) {
    // One percent of power is enough for a tower. The second base has plants standing by but
    // stands at 0 percent, and that does not carry a link.
    const int16_t powered = AddBase(1, 1, 10);
    const int16_t dark = AddBase(1, 0, 10);
    const auto operatorIn = [&](tmapobject* container) {
        tclovek* mechanic = Human(HumanClass::Mechanic);
        mechanic->skillLevel[3] = 5;
        PutInside(mechanic, container);
        return mechanic;
    };
    const auto remote = [&](tclovek* op) {
        tvehicle* vehicle = Vehicle(VehicleControl::Remote);
        vehicle->remoteOperator = op;
        return vehicle;
    };
    tbuilding* litTower = Building(BuildingKind::ControlTower);
    litTower->baseNumber = powered;
    tbuilding* darkTower = Building(BuildingKind::ControlTower);
    darkTower->baseNumber = dark;
    // This tower gets no base number, and its operator is refused like one in a tower without
    // power. The control vehicle below has no base either, but needs none.
    tbuilding* baselessTower = Building(BuildingKind::ControlTower);
    tvehicle* controlVehicle = Vehicle(VehicleControl::Manual);
    controlVehicle->weapon = ControlTowerWeapon;

    tvehicle* lit = remote(operatorIn(litTower));
    tvehicle* unpowered = remote(operatorIn(darkTower));
    tvehicle* pushed = remote(operatorIn(darkTower));
    // The tower is as dark as in the case above. Out of fuel and pushed, the vehicle counts as
    // linked all the same.
    pushed->outOfFuel = true;
    Pusher(Human(HumanClass::Soldier), pushed);
    tvehicle* baseless = remote(operatorIn(baselessTower));
    tvehicle* fromVehicle = remote(operatorIn(controlVehicle));
    tclovek* leftTower = Human(HumanClass::Mechanic);
    tvehicle* abandoned = remote(leftTower);
    tclovek* gone = operatorIn(litTower);
    tvehicle* stale = remote(gone);
    // The record is released after the link was made, so the vehicle still refers to a man who is
    // gone. HasRemoteLink must treat that as having no operator.
    ReleaseObjectRecord(gone);

    struct Case {
        const char* what;
        const tmapobject* vehicle;
        // Vehicles that are not remote have nothing to lose and answer true, even a manual one
        // without a driver. A human or nil answers false.
        bool linked;
    };
    const Case cases[] = {
        {"operator in a powered tower", lit, true},
        {"operator in an unpowered tower", unpowered, false},
        {"unpowered, but pushed", pushed, true},
        {"operator in a tower without base", baseless, false},
        {"operator in a control vehicle", fromVehicle, true},
        {"operator who left the tower", abandoned, false},
        {"operator gone", stale, false},
        {"no operator", Vehicle(VehicleControl::Remote), false},
        {"manual without driver", Vehicle(VehicleControl::Manual), true},
        {"computer", Vehicle(VehicleControl::Computer), true},
        {"rider", Vehicle(VehicleControl::Rider), true},
        {"apeman", Vehicle(VehicleControl::Apeman), true},
        {"human", Human(HumanClass::Soldier), false},
        {"nil", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasRemoteLink(c.vehicle), c.linked) << c.what;
}

// BaseUnpowered asks whether a base lacks power now, and HasPowerSource whether there are plants
// that could supply it. Numbers that name no base must be answered as well.
TEST_F(ReadinessTest, BasePowerAndPowerSources) {
    const int16_t lit = AddBase(1, 40, 0);
    const int16_t dark = AddBase(1, 0, 30);
    const int16_t poolless = AddBase(2, 100, 100);
    // The pool is taken from the base at the back of the list, so this line has to follow directly
    // on the AddBase that made it.
    BaseList.back()->pool = nullptr;
    struct Case {
        const char* what;
        int32_t base;
        // The two columns are not opposites. At 40 percent with nothing running the base is
        // powered without a source, and at 0 percent with plants standing by it has a source
        // without power.
        bool unpowered, source;
    };
    // Three bases exist, so number 4 lies just beyond the list. It is treated like 0, -1 and the
    // base without a pool: unpowered and without a source.
    const Case cases[] = {
        {"no base", 0, true, false},
        {"negative", -1, true, false},
        {"beyond the list", 4, true, false},
        {"power 40 %, nothing running", lit, false, false},
        {"power 0 %, plants standing by", dark, true, true},
        {"base without pool", poolless, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseUnpowered(c.base), c.unpowered) << c.what;
        tbuilding* building = Building(BuildingKind::Depot);
        building->baseNumber = static_cast<int16_t>(c.base);
        EXPECT_EQ(HasPowerSource(building), c.source) << c.what;
    }
    // Humans and vehicles do not draw on a base and always pass, while nil fails.
    EXPECT_TRUE(HasPowerSource(Human(HumanClass::Soldier)));
    EXPECT_TRUE(HasPowerSource(Vehicle(VehicleControl::Manual)));
    EXPECT_FALSE(HasPowerSource(nullptr));
}

// The kind of building decides which occupant it needs, or whether it needs one at all. A gun can
// be required as well as a man, or in place of one.
TEST_F(ReadinessTest, EachKindHasTheStaffItNeeds) {
    struct Case {
        int32_t kind;
        int32_t occupantClass;  // 0: empty
        uint8_t turretWeapon;
        bool staffed;
    };
    // The bunker needs both a man and a gun, and its three rows take away one at a time. The
    // turret needs the gun alone: a soldier inside does not make up for a missing weapon. The
    // depot and armoury are staffed while empty.
    const Case cases[] = {
        {BuildingKind::Workshop, HumanClass::Mechanic, 0, true},
        {BuildingKind::Workshop, HumanClass::Soldier, 0, false},
        {BuildingKind::Factory, HumanClass::Mechanic, 0, true},
        {BuildingKind::Factory, 0, 0, false},
        {BuildingKind::ControlTower, HumanClass::Mechanic, 0, true},
        {BuildingKind::ControlTower, HumanClass::Scientist, 0, false},
        {BuildingKind::Lab, HumanClass::Scientist, 0, true},
        {BuildingKind::Lab, HumanClass::Mechanic, 0, false},
        {BuildingKind::LabHalf, HumanClass::Scientist, 0, true},
        {BuildingKind::LabFull, HumanClass::Scientist, 0, true},
        {BuildingKind::LabFull, 0, 0, false},
        {BuildingKind::Bunker, HumanClass::Soldier, 20, true},
        {BuildingKind::Bunker, 0, 20, false},
        {BuildingKind::Bunker, HumanClass::Soldier, 0, false},
        {BuildingKind::Turret, 0, 20, true},
        {BuildingKind::Turret, HumanClass::Soldier, 0, false},
        {BuildingKind::Depot, 0, 0, true},
        {BuildingKind::Armoury, 0, 0, true},
    };
    for (const Case& c : cases) {
        tbuilding* building = Building(c.kind);
        building->turretWeapon = c.turretWeapon;
        if (c.occupantClass != 0) PutInside(Human(c.occupantClass), building);
        EXPECT_EQ(IsStaffed(building), c.staffed) << "kind " << c.kind << " with class " << c.occupantClass;
    }
    // A scientist who stepped out of the lab (the record gone) no longer staffs it.
    tbuilding* lab = Building(BuildingKind::Lab);
    tclovek* scientist = Human(HumanClass::Scientist);
    PutInside(scientist, lab);
    ReleaseObjectRecord(scientist);
    EXPECT_FALSE(IsStaffed(lab));
    // The question is about buildings, so a mechanic, who would staff a workshop, is not staffed
    // himself.
    EXPECT_FALSE(IsStaffed(Human(HumanClass::Mechanic)));
    EXPECT_FALSE(IsStaffed(nullptr));
}

}  // namespace
}  // namespace world
