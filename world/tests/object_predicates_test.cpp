// What an object is, who may drive, build, train and tame, and the values of upgrades.
#include "world/object_predicates.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/object_table.h"
#include "world/rules_upgrades.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

using ObjectPredicatesTest = PredicateTest;

// The same objects are put to three predicates, so an object is also asked questions that do not
// fit it. Weapon 49 with shot kind 12 makes a vehicle both a clearer and a time lapser, while the
// same pair on a turret makes it a time lapser but no clearer.
TEST_F(ObjectPredicatesTest, BehemothClearerAndTimeLapser) {
    tvehicle* behemoth = Put<tvehicle>(0, 1, 0, 0);
    behemoth->vehicleType = VehicleType::Behemoth;
    tvehicle* mastodont = Put<tvehicle>(0, 1, 0, 0);
    mastodont->vehicleType = VehicleType::Mastodont;
    tvehicle* clearer = Put<tvehicle>(0, 1, 0, 0);
    clearer->shotKind = 12;
    clearer->weapon = 49;
    tvehicle* shooter = Put<tvehicle>(0, 1, 0, 0);
    shooter->shotKind = 11;
    shooter->weapon = 10;
    tbuilding* turret = Put<tbuilding>(0, 1, 0, 0);
    // A building carries its gun in turretWeapon, where a vehicle uses weapon, so HasTimeLapser
    // has to look in a different field for each kind of record.
    turret->turretWeapon = 49;
    turret->shotKind = 12;
    tbuilding* plain = Put<tbuilding>(0, 1, 0, 0);
    plain->turretWeapon = 10;
    // The human gets the clearer's shot kind and a kind field that says vehicle, yet its row
    // expects false three times. A predicate that trusted the field would go on to read vehicle
    // members from a human's record.
    tclovek* human = Put<tclovek>(0, 1, 0, 0);
    human->shotKind = 12;
    human->kind = ObjectKind::Vehicle;  // the record's own kind decides, not the field
    struct Case {
        const char* what;
        const tmapobject* object;
        bool behemoth, clearer, lapser;
    };
    const Case cases[] = {
        {"Behemoth", behemoth, true, false, false},
        {"mastodont", mastodont, false, false, false},
        {"clearer with a time lapser", clearer, false, true, true},
        {"other weapon", shooter, false, false, false},
        {"turret with a time lapser", turret, false, false, true},
        {"turret without", plain, false, false, false},
        {"human", human, false, false, false},
        {"nil", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        // The label streamed after each check names the row, since a failure in a loop otherwise
        // reports just the line shared by the whole table. EXPECT also lets the remaining rows
        // run.
        EXPECT_EQ(IsBehemoth(c.object), c.behemoth) << c.what;
        EXPECT_EQ(IsEnvironmentClearer(c.object), c.clearer) << c.what;
        EXPECT_EQ(HasTimeLapser(c.object), c.lapser) << c.what;
    }
}

// Lookups by number must answer "none" for a number outside their table instead of reading past
// it. The valid corners are checked first, then the numbers one step outside.
TEST_F(ObjectPredicatesTest, TechnologiesAndRulesEntriesOutsideTheirTablesAreNone) {
    // These two calls touch the opposite corners of the table: sides run from 0 to 8 and
    // technologies from 1 to 72. Asking for 71 afterwards shows that marking 72 did not mark its
    // neighbour.
    Research(8, 72);
    Research(0, 1);
    EXPECT_TRUE(SideHasTechnology(8, 72));
    EXPECT_TRUE(SideHasTechnology(0, 1));
    EXPECT_FALSE(SideHasTechnology(8, 71));
    // Each pair breaks one bound and keeps the other number valid: side 9 is one above the range,
    // side -1 one below, technology 0 one below and technology 73 one above.
    for (const auto& [side, tech] : {std::pair{9, 1}, std::pair{-1, 1}, std::pair{8, 0}, std::pair{8, 73}}) {
        EXPECT_FALSE(SideHasTechnology(side, tech)) << side << ", " << tech;
    }
    // TypeOfKind and BuildingKindOf go opposite ways, from kind to type and back, so the round
    // trip has to end at the kind it began with.
    EXPECT_EQ(BuildingKindOf(TypeOfKind(BuildingKind::Fort)), BuildingKind::Fort);
    EXPECT_EQ(BuildingKindOf(0), BuildingKind::None) << "type 0 is no depot";
    EXPECT_EQ(BuildingKindOf(101), BuildingKind::None);
    // An object that is no building has no building kind, and the answer is None, as for a type
    // outside the table.
    EXPECT_EQ(ObjectBuildingKind(Human(HumanClass::Soldier)), BuildingKind::None);
    // Classes and class types are two separate numberings: class 14 has class type 8. Classes 0
    // and 22 give 0, the answer for a class without a type.
    EXPECT_EQ(ClassTypeOfClass(14), 8);
    EXPECT_EQ(ClassTypeOfClass(0), 0);
    EXPECT_EQ(ClassTypeOfClass(22), 0);
}

// The table checks wildness and body kind together, and the single checks after it cover tests by
// chassis, weapon, nation and research. The body kinds are 1 for the living, 2 for a vehicle, 3
// for a building and 0 for a crate or nil.
TEST_F(ObjectPredicatesTest, ClassesKindsAndBodies) {
    // Side 2 gets no research in this test, so a person of the same class and nation on side 2
    // serves as the untrained counterpart further down.
    Research(1, 33);
    Research(1, 17);
    // The mastodon is a vehicle record, but its row expects body kind 1, the same as people and
    // creatures. Code that sorts by record type alone would give it 2, like the tank.
    tvehicle* mastodon = Vehicle(VehicleControl::Rider);
    mastodon->chassis = MastodonChassis;
    mastodon->vehicleType = VehicleType::Mastodont;
    tvehicle* tank = Vehicle(VehicleControl::Manual);
    tbuilding* laserTower = Building(BuildingKind::Turret);
    laserTower->turretWeapon = DoubleLaserWeapon;
    // Human sets the class and the side, and the nation is written afterwards, narrowed to the one
    // byte that the field holds.
    const auto human = [](int32_t humanClass, int32_t side, int32_t nation) {
        tclovek* h = Human(humanClass, side);
        h->nation = static_cast<uint8_t>(nation);
        return h;
    };
    struct Case {
        const char* what;
        const tmapobject* object;
        // Belonging to side 0 does not suffice to be wild. The frog and the apeman soldier are of
        // side 0 and expect false, while an apeman stops being wild once its side is 1.
        bool wild;
        int32_t body;
    };
    const Case cases[] = {
        {"wild apeman", human(HumanClass::Apeman, 0, 0), true, 1},
        {"tamed apeman", human(HumanClass::Apeman, 1, 0), false, 1},
        {"wild baggie", human(HumanClass::Baggie, 0, 0), true, 1},
        {"wild tiger", human(HumanClass::Tiger, 0, 0), true, 1},
        {"wild phororhacos", human(HumanClass::Phororhacos, 0, 0), true, 1},
        {"wild fish", human(20, 0, 0), true, 1},
        {"wild leaper", human(HumanClass::Leaper, 0, 0), true, 1},
        {"frog", human(19, 0, 0), false, 1},
        {"apeman soldier of nature", human(HumanClass::ApemanSoldier, 0, 0), false, 1},
        {"mastodon", mastodon, false, 1},
        {"tank", tank, false, 2},
        {"turret", laserTower, false, 3},
        {"crate", Put<tcrate>(0, 0, 0, 0), false, 0},
        {"nil", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWildCreature(c.object), c.wild) << c.what;
        EXPECT_EQ(BodyKind(c.object), c.body) << c.what;
    }
    EXPECT_TRUE(IsMastodon(mastodon));
    EXPECT_FALSE(IsMastodon(tank));
    EXPECT_TRUE(HasDoubleLaser(laserTower));
    // The tank gets its laser after the table has run. HasDoubleLaser must find it in weapon here,
    // and in turretWeapon for the tower above.
    tank->weapon = DoubleLaserWeapon;
    EXPECT_TRUE(HasDoubleLaser(tank));

    // The depot kinds, and the scientists and engineers by nation and research (side 1 has 33 and 17).
    const std::pair<int32_t, bool> depotKinds[] = {{BuildingKind::Depot, true},
                                                   {BuildingKind::Warehouse, true},
                                                   {BuildingKind::Fort, true},
                                                   {BuildingKind::Workshop, false},
                                                   {BuildingKind::Teleport, false}};
    for (const auto& [kind, depot] : depotKinds) EXPECT_EQ(IsDepotKind(Building(kind)), depot) << "kind " << kind;
    EXPECT_TRUE(IsTeleport(Building(BuildingKind::Teleport)));
    // The two scientists differ just in their side. Side 1 has the research and side 2 has not, so
    // the answer changes with the side and not with the person.
    EXPECT_TRUE(IsScientistWithTech(human(HumanClass::Scientist, 1, 1)));
    EXPECT_FALSE(IsScientistWithTech(human(HumanClass::Scientist, 2, 1)));
    // The tests by nation need no research: side 2 has none, and its scientists pass with nation 2
    // as Arabian and nation 3 as Russian. An engineer of nation 2 still fails, because the class
    // is tested too.
    EXPECT_TRUE(IsArabianScientist(human(HumanClass::Scientist, 2, 2)));
    EXPECT_FALSE(IsArabianScientist(human(HumanClass::Engineer, 2, 2)));
    EXPECT_TRUE(IsRussianScientist(human(HumanClass::Scientist, 2, 3)));
    // Three conditions meet here: the class, nation 2 and the side's research. The next two lines
    // take away one each, first the research by moving to side 2, then the nation by using 3.
    EXPECT_TRUE(IsArabianEngineerTrained(human(HumanClass::Engineer, 1, 2)));
    EXPECT_FALSE(IsArabianEngineerTrained(human(HumanClass::Engineer, 2, 2)));
    EXPECT_FALSE(IsArabianEngineerTrained(human(HumanClass::Engineer, 1, 3)));
    tclovek* hero = human(HumanClass::Soldier, 1, 1);
    // The limit is inclusive: an importance of 100 gives the special look and 99 does not.
    hero->importance = 100;
    EXPECT_TRUE(HasSpecialLook(hero));
    hero->importance = 99;
    EXPECT_FALSE(HasSpecialLook(hero));
    // A sniper is a class of its own but shares the class type of soldiers, which matters wherever
    // a rule asks for the type and not the class.
    EXPECT_EQ(HumanClassType(human(HumanClass::Sniper, 1, 1)), ClassType::Soldier);
    EXPECT_EQ(HumanClassOf(tank), 0);
}

// The type table is searched by kind and nation together. When several entries match, the lowest
// type number wins, and 0 means that there is no match.
TEST_F(ObjectPredicatesTest, FindBuildingTypeTakesTheFirstTypeOfKindAndNation) {
    // Filling the whole table with a kind and a nation that no query below uses leaves the entries
    // set by hand as the sole possible matches.
    for (int32_t type = 1; type <= MaxBuilding; ++type) {
        DefBuildings.building[type].kind = BuildingKind::Lab;
        DefBuildings.building[type].nation = 9;  // no nation asked for
    }
    DefBuildings.building[7] = {};
    DefBuildings.building[7].kind = BuildingKind::Factory;
    DefBuildings.building[7].nation = 2;
    // Type 40 repeats the kind and nation of type 7. The lookup must still answer 7, so a search
    // that kept the last match would fail here.
    DefBuildings.building[40].kind = BuildingKind::Factory;
    DefBuildings.building[40].nation = 2;
    // The match for nation 3 stands at type 100, so a search that stops early misses it. No
    // factory is entered for nation 1, and that query therefore gives 0.
    DefBuildings.building[100].kind = BuildingKind::Factory;
    DefBuildings.building[100].nation = 3;
    EXPECT_EQ(FindBuildingType(BuildingKind::Factory, 2), 7);
    EXPECT_EQ(FindBuildingType(BuildingKind::Factory, 3), 100);
    EXPECT_EQ(FindBuildingType(BuildingKind::Factory, 1), 0);
    EXPECT_EQ(FindBuildingTypeOfNation(BuildingKind::Factory, 2), 7);
}

// An upgrade has four values, and the technology at the same index unlocks the value. The answer
// is the value of the highest index that the side has researched, with index 0 as the base that
// needs nothing.
TEST_F(ObjectPredicatesTest, UpgradeValueTakesTheHighestLevelTheSideHasResearched) {
    UpgradeRecord& entry = Upgrades[23];
    // For this entry technology 5 unlocks 20, technology 6 unlocks 30 and technology 7 unlocks 40.
    // Without them the value stays at 10.
    entry.level = {10, 20, 30, 40};
    entry.tech = {0, 5, 6, 7};
    Upgrades[50].level = {1, 2, 3, 4};  // level 1 has no technology
    // The gap at index 1 must not count as researched. Side 2 therefore stays at value 1 until it
    // has technology 8, then goes straight to 3, and the value 2 is never given.
    Upgrades[50].tech = {0, 0, 8, 9};
    struct Case {
        const char* what;
        int32_t side;
        std::vector<int32_t> techs;
        int32_t value;
    };
    // Lower levels are not required for higher ones: technology 7 alone gives 40, and so do 5 and
    // 7 without 6. Side 0 stays at the base value 10 even with 5, 6 and 7 researched, and sides
    // outside the table get the base value too.
    const Case cases[] = {
        {"nothing researched", 3, {}, 10},
        {"first level", 3, {5}, 20},
        {"second level", 3, {6}, 30},
        {"first and second", 3, {5, 6}, 30},
        {"third level alone", 3, {7}, 40},
        {"first and third", 3, {5, 7}, 40},
        {"side 0 has them all", 0, {5, 6, 7}, 10},
        {"side 9", 9, {}, 10},
        {"side -1", -1, {}, 10},
        {"side 8", 8, {7}, 40},
    };
    for (const Case& c : cases) {
        // Most rows use side 3, so without this reset the technologies of an earlier row would
        // raise the value expected in a later one.
        ResetTechnologyTables();
        // A side outside 0 to 8 has no place in the technology table, so its research would be
        // booked on side 1. The rows for sides 9 and -1 list no technologies, and the loop body
        // does not run for them.
        for (int32_t tech : c.techs) Research(c.side < 0 || c.side > 8 ? 1 : c.side, tech);
        EXPECT_EQ(UpgradeValue(23, c.side), c.value) << c.what;
    }
    ResetTechnologyTables();
    EXPECT_EQ(UpgradeValue(50, 2), 1) << "technology 0 is never researched";
    Research(2, 8);
    EXPECT_EQ(UpgradeValue(50, 2), 3);
    // Entry 51 is not filled in by this test and -1 is no index, and both give 0 instead of a base
    // value.
    EXPECT_EQ(UpgradeValue(51, 2), 0);
    EXPECT_EQ(UpgradeValue(-1, 2), 0);
}

// Two questions are kept apart: whether the vehicle would take a driver at this moment, and
// whether this particular human may be that driver. A seat that is already filled turns both
// answers to false.
TEST_F(ObjectPredicatesTest, WhoMayDriveAVehicleAndWhen) {
    // Lock ticks are measured against this clock. A lock up to 1100, which is 100 ticks ahead,
    // still lets a driver in, and 1101 does not.
    CurrentTick = 1000;
    struct Case {
        const char* what;
        int32_t control;
        int32_t side;
        int32_t lockTick;
        int32_t driverClass;
        // takesNow looks at the vehicle alone, while drives adds the human's class. A manual
        // vehicle with a desert warrior gives true and false, and a rider animal gives true and
        // true for the same man.
        bool takesNow, drives;
    };
    const Case cases[] = {
        {"manual, soldier", VehicleControl::Manual, 1, 0, HumanClass::Soldier, true, true},
        {"manual, scientist", VehicleControl::Manual, 1, 0, HumanClass::Scientist, true, true},
        {"manual, sniper (class type 1)", VehicleControl::Manual, 1, 0, HumanClass::Sniper, true, true},
        {"manual, desert warrior", VehicleControl::Manual, 1, 0, HumanClass::DesertWarrior, true, false},
        {"manual, apeman", VehicleControl::Manual, 1, 0, HumanClass::Apeman, true, false},
        {"manual, locked to 1100", VehicleControl::Manual, 1, 1100, HumanClass::Soldier, true, true},
        {"manual, locked to 1101", VehicleControl::Manual, 1, 1101, HumanClass::Soldier, false, false},
        {"rider, desert warrior", VehicleControl::Rider, 1, 0, HumanClass::DesertWarrior, true, true},
        {"rider, soldier", VehicleControl::Rider, 1, 0, HumanClass::Soldier, true, false},
        {"wild rider animal", VehicleControl::Rider, 0, 0, HumanClass::DesertWarrior, false, false},
        {"rider, locked", VehicleControl::Rider, 1, 1200, HumanClass::DesertWarrior, false, false},
        {"remote", VehicleControl::Remote, 1, 0, HumanClass::Mechanic, false, false},
        {"computer", VehicleControl::Computer, 1, 0, HumanClass::Soldier, false, false},
    };
    for (const Case& c : cases) {
        // The row ends by putting a driver inside, so each row needs a fresh vehicle. A shared one
        // would still be occupied when the next row begins.
        tvehicle* vehicle = Vehicle(c.control, c.side);
        vehicle->driverLockTick = c.lockTick;
        tclovek* human = Human(c.driverClass);
        EXPECT_EQ(CanTakeDriverNow(vehicle), c.takesNow) << c.what;
        EXPECT_EQ(CanDriveVehicle(vehicle, human), c.drives) << c.what;
        EXPECT_EQ(CanBeDrivenBy(vehicle, human), c.drives) << c.what;
        // With somebody inside, the vehicle must refuse further drivers whatever the row expected
        // before. For rows that were true this shows that the occupant alone changes the answer.
        PutInside(Human(HumanClass::Soldier), vehicle);
        EXPECT_FALSE(CanTakeDriverNow(vehicle)) << c.what << ", with a driver";
        EXPECT_FALSE(CanDriveVehicle(vehicle, human)) << c.what << ", with a driver";
    }
    // The predicates must also cope with arguments that make no sense: a human in place of the
    // vehicle, and no human at all.
    EXPECT_FALSE(CanBeDrivenBy(Human(HumanClass::Soldier), Human(HumanClass::Soldier)));
    EXPECT_FALSE(CanDriveVehicle(Vehicle(VehicleControl::Manual), nullptr));

    tvehicle* manual = Vehicle(VehicleControl::Manual);
    EXPECT_TRUE(LacksDriver(manual));
    EXPECT_FALSE(HasDriver(manual));
    tclovek* driver = Human(HumanClass::Soldier);
    PutInside(driver, manual);
    EXPECT_TRUE(IsDrivenVehicle(manual));
    // The driver's record is released without first taking him out of the vehicle, so LacksDriver
    // has to notice that the occupant no longer exists.
    ReleaseObjectRecord(driver);
    EXPECT_TRUE(LacksDriver(manual)) << "a driver that is gone is no driver";
    // LacksDriver and HasDriver are not opposites. An empty computer vehicle does not lack a
    // driver, and a remote vehicle does not have one.
    EXPECT_FALSE(LacksDriver(Vehicle(VehicleControl::Computer)));
    EXPECT_FALSE(HasDriver(Vehicle(VehicleControl::Remote)));
}

// One tank is carried through the whole test and changed field by field, so the order of the steps
// matters. A later check relies on what the earlier ones left behind.
TEST_F(ObjectPredicatesTest, FuelStrandingAndTheWayBackToTheOwnVehicle) {
    tvehicle* tank = Vehicle(VehicleControl::Manual, 1, 10, 10);
    tank->engine = EngineKind::Combustion;
    tank->fuelCapacity = 100;
    // Being one unit below capacity is enough to need fuel: 99 of 100 does, 100 of 100 does not.
    tank->fuel = 99;
    EXPECT_TRUE(NeedsFuel(tank));
    tank->fuel = 100;
    EXPECT_FALSE(NeedsFuel(tank));
    // A solar engine makes the fuel fields irrelevant: with fuel 0 and the flag set, the tank
    // neither needs fuel nor counts as stranded.
    tank->engine = EngineKind::Solar;
    tank->fuel = 0;
    tank->outOfFuel = true;
    EXPECT_FALSE(NeedsFuel(tank));
    EXPECT_FALSE(IsStrandedVehicle(tank)) << "only a combustion engine strands";
    // The out-of-fuel flag is still set from the solar case, so changing the engine back is all it
    // takes to strand the tank.
    tank->engine = EngineKind::Combustion;
    EXPECT_TRUE(IsStrandedVehicle(tank));
    tclovek* pusher = Human(HumanClass::Soldier);
    // Somebody pushing the tank ends its stranding although it still has no fuel. The pusher has
    // to be on the map, in the link activity and aimed at this tank.
    pusher->placed = true;
    pusher->activity = actLink;
    pusher->actionTarget = tank;
    EXPECT_FALSE(IsStrandedVehicle(tank));

    tvehicle* computer = Vehicle(VehicleControl::Computer);
    EXPECT_TRUE(IsComputerVehicle(computer));
    // The control is still Computer, but a Behemoth is not counted among the computer vehicles.
    computer->vehicleType = VehicleType::Behemoth;
    EXPECT_FALSE(IsComputerVehicle(computer));

    tank->outOfFuel = false;
    tclovek* crew = Human(HumanClass::Soldier, 1, 15, 10);  // five hexes away
    // A post with postX of -1 is no place on the map. postY then holds the id of the vehicle the
    // human belongs to, here the tank at column 10 of the same row.
    crew->postX = -1;
    crew->postY = tank->id;
    EXPECT_TRUE(IsNearOwnEmptyVehicle(crew));
    // The limit is five hexes inclusive: column 15 is five from the tank at 10 and passes, column
    // 16 is six away and fails.
    crew->x = 16;
    EXPECT_FALSE(IsNearOwnEmptyVehicle(crew)) << "six hexes away";
    // Each broken condition is put right before the next one is tried, so that a false answer has
    // one cause.
    crew->x = 15;
    crew->postX = 0;
    EXPECT_FALSE(IsNearOwnEmptyVehicle(crew)) << "a post on the map";
    crew->postX = -1;
    tank->lives = 250;
    EXPECT_FALSE(IsNearOwnEmptyVehicle(crew)) << "the vehicle is unfit";
    tank->lives = 1000;
    tclovek* thief = Human(HumanClass::Soldier);
    PutInside(thief, tank);
    EXPECT_FALSE(IsNearOwnEmptyVehicle(crew)) << "someone else drives it";
    // Releasing the other driver empties the tank again. Otherwise the next check would be false
    // on his account and say nothing about the human being inside a building.
    ReleaseObjectRecord(thief);
    PutInside(crew, Building(BuildingKind::Depot));
    EXPECT_FALSE(IsNearOwnEmptyVehicle(crew)) << "the human is inside";
    crew->container = nullptr;
    // The post is still in the form that names an object, but the id now belongs to a human, so
    // the lookup must check what kind of object it found.
    crew->postY = Human(HumanClass::Soldier)->id;
    EXPECT_FALSE(IsNearOwnEmptyVehicle(crew)) << "the post names no vehicle";
}

// Living things are healed and machines are repaired, with matching limits. The later part adds
// the worker to the question, because a better mechanic can give a whole building something to
// gain.
TEST_F(ObjectPredicatesTest, HealingRepairAndWork) {
    tclovek* patient = Human(HumanClass::Soldier);
    tvehicle* mastodon = Vehicle(VehicleControl::Rider);
    mastodon->vehicleType = VehicleType::Mastodont;
    tvehicle* tank = Vehicle(VehicleControl::Manual);
    struct Case {
        const char* what;
        tmapobject* object;
        int32_t lives;
        // wounded and damaged hold up to and including 500 lives, healing and repair for anything
        // below 1000. The mastodont goes with the living: at 999 it needs healing, where the tank
        // at 999 needs repair.
        bool wounded, damaged, healing, repair;
    };
    const Case cases[] = {
        {"human at 500", patient, 500, true, false, true, false},
        {"human at 501", patient, 501, false, false, true, false},
        {"human at 1000", patient, 1000, false, false, false, false},
        {"mastodont at 999", mastodon, 999, false, false, true, false},
        {"mastodont at 500", mastodon, 500, true, false, true, false},
        {"tank at 500", tank, 500, false, true, false, true},
        {"tank at 999", tank, 999, false, false, false, true},
        {"tank at 1000", tank, 1000, false, false, false, false},
    };
    for (const Case& c : cases) {
        c.object->lives = c.lives;
        EXPECT_EQ(IsWoundedLiving(c.object), c.wounded) << c.what;
        EXPECT_EQ(IsDamagedMachine(c.object), c.damaged) << c.what;
        EXPECT_EQ(NeedsHealing(c.object), c.healing) << c.what;
        EXPECT_EQ(NeedsRepair(c.object), c.repair) << c.what;
    }
    // With 300 lives the patient would need healing outside, so the barracks are the reason for
    // the false answer.
    patient->lives = 300;
    PutInside(patient, Building(BuildingKind::Barracks));
    EXPECT_FALSE(NeedsHealing(patient)) << "healed only outside";
    EXPECT_FALSE(NeedsHealing(nullptr));

    tbuilding* depot = Building(BuildingKind::Depot);
    depot->maxLives = 1000;
    // The depot's level is compared with skillLevel[3] of the worker, and the skill must be
    // strictly higher: 4 against level 4 gives nothing to do, 5 does.
    depot->level = 4;
    tclovek* engineer = Human(HumanClass::Engineer);
    engineer->skillLevel[3] = 4;
    EXPECT_FALSE(NeedsRepairBy(depot, engineer));
    engineer->skillLevel[3] = 5;
    EXPECT_TRUE(NeedsRepairBy(depot, engineer)) << "a better mechanic can upgrade it";
    EXPECT_FALSE(NeedsRepairBy(depot, Vehicle(VehicleControl::Manual)));
    // Once a life is missing from the maximum of 1000, the depot needs repair whoever is asked
    // about, even with no worker at all.
    depot->lives = 999;
    EXPECT_TRUE(NeedsRepairBy(depot, nullptr));
    // The last table row left the tank at 1000 lives, so there is nothing to repair. The
    // engineer's skill of 5, enough to upgrade the depot, makes no difference for a vehicle.
    EXPECT_FALSE(NeedsRepairBy(tank, engineer));
    depot->activity = actUnderConstruction;
    EXPECT_TRUE(IsUnderConstruction(depot));
    EXPECT_FALSE(IsUnderConstruction(nullptr));
}

// Five answers are taken for each unit, against an ordinary building and a Behemoth. Being a
// builder, being able to construct now and being able to work on a building are three different
// things.
TEST_F(ObjectPredicatesTest, WhoMayBuildAndWorkOnABuildingAndNobodyBuildsABehemoth) {
    tbuilding* depot = Building(BuildingKind::Depot);
    tbuilding* behemoth = Building(BuildingKind::Behemoth);
    tvehicle* builder = Vehicle(VehicleControl::Computer);
    builder->weapon = ConstructionWeapon;
    tvehicle* heavyBuilder = Vehicle(VehicleControl::Computer);
    heavyBuilder->weapon = HeavyConstructionWeapon;
    tvehicle* strandedBuilder = Vehicle(VehicleControl::Computer);
    strandedBuilder->weapon = ConstructionWeapon;
    // Running out of fuel leaves the vehicle a builder by kind but takes away both constructing
    // and working.
    strandedBuilder->outOfFuel = true;
    tclovek* engineerInside = Human(HumanClass::Engineer);
    // An engineer inside a building can still work on one but cannot construct, since the row
    // differs from the plain engineer in that answer alone.
    PutInside(engineerInside, Building(BuildingKind::Depot));
    struct Case {
        const char* what;
        const tmapobject* unit;
        // works is wider than constructs: a soldier or mechanic may work on the depot without
        // being able to build it. The Behemoth refuses every constructor in the table, and the
        // mechanic is the one unit that may work on it.
        bool builderUnit, constructs, constructsBehemoth, works, worksOnBehemoth;
    };
    const Case cases[] = {
        {"engineer", Human(HumanClass::Engineer), true, true, false, true, false},
        {"engineer inside a building", engineerInside, true, false, false, true, false},
        {"apeman engineer", Human(HumanClass::ApemanEngineer), false, true, false, true, false},
        {"apeman", Human(HumanClass::Apeman), false, false, false, false, false},
        {"apeman soldier", Human(HumanClass::ApemanSoldier), false, false, false, false, false},
        {"soldier", Human(HumanClass::Soldier), false, false, false, true, false},
        {"mechanic", Human(HumanClass::Mechanic), false, false, false, true, true},
        {"building vehicle", builder, true, true, false, true, false},
        {"heavy building vehicle", heavyBuilder, true, true, false, true, false},
        {"building vehicle out of fuel", strandedBuilder, true, false, false, false, false},
        {"tank", Vehicle(VehicleControl::Computer), false, false, false, false, false},
        {"nil", nullptr, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBuilderUnit(c.unit), c.builderUnit) << c.what;
        EXPECT_EQ(CanConstruct(c.unit, depot), c.constructs) << c.what;
        EXPECT_EQ(CanConstruct(c.unit, behemoth), c.constructsBehemoth) << c.what;
        EXPECT_EQ(CanWorkOnBuilding(c.unit, depot), c.works) << c.what;
        EXPECT_EQ(CanWorkOnBuilding(c.unit, behemoth), c.worksOnBehemoth) << c.what;
    }

    tclovek* scientist = Human(HumanClass::Scientist);
    tclovek* mechanic = Human(HumanClass::Mechanic);
    tclovek* guard = Human(HumanClass::Guard);
    EXPECT_TRUE(IsWorkingScientist(scientist));
    EXPECT_FALSE(IsWorkingScientist(mechanic));
    EXPECT_TRUE(IsWorkingMechanic(mechanic));
    EXPECT_TRUE(IsOperationalSoldier(guard));
    // The sniper shares the soldiers' class type but does not count as an operational soldier,
    // while the guard does.
    EXPECT_FALSE(IsOperationalSoldier(Human(HumanClass::Sniper)));
    // One remaining tick of sleep is enough to stop the scientist, who passed the same test above
    // while awake.
    scientist->sleepTicks = 1;
    EXPECT_FALSE(IsWorkingScientist(scientist));
}

// A class is granted when the trainee's class type, the kind of building, the building's nation
// and its side's research agree. The rows start from a case that is allowed and then spoil one of
// these at a time.
TEST_F(ObjectPredicatesTest, CanTrainClassByClassTypeResearchNationAndBuildingKind) {
    // Technologies are of the building's side, 2; the trainee is of side 1.
    struct Case {
        const char* what;
        // from and asked are raw class numbers. As the labels show, 1 to 4 are soldier, engineer,
        // mechanic and scientist, 12 is the apeman, and 15 to 17 are its soldier, engineer and
        // kamikaze forms.
        int32_t from;
        int32_t kind;
        int32_t nation;
        std::vector<int32_t> techs;
        int32_t asked;
        bool allowed;
        // CanTrainClass can rewrite the class it is asked for. An apeman (12) asking for soldier
        // (1) is answered for 15, even when training is refused. An apeman soldier (15) asking for
        // 1 keeps 1, but an apeman engineer (16) asking for 1 gets 15.
        int32_t answeredFor;
    };
    const Case cases[] = {
        // Soldiers, engineers, mechanics and scientists, by building kind.
        {"soldier to engineer in a depot", 1, BuildingKind::Depot, 1, {}, 2, true, 2},
        {"soldier to engineer in a warehouse", 1, BuildingKind::Warehouse, 1, {}, 2, true, 2},
        {"soldier to engineer in a fort", 1, BuildingKind::Fort, 1, {}, 2, true, 2},
        {"soldier to engineer in an armoury", 1, BuildingKind::Armoury, 1, {}, 2, false, 2},
        {"engineer to soldier in an armoury", 2, BuildingKind::Armoury, 1, {}, 1, true, 1},
        {"engineer to soldier in barracks", 2, BuildingKind::Barracks, 1, {}, 1, true, 1},
        {"engineer to soldier in a depot", 2, BuildingKind::Depot, 1, {}, 1, false, 1},
        {"soldier to mechanic in a workshop", 1, BuildingKind::Workshop, 1, {}, 3, true, 3},
        {"soldier to mechanic in a factory", 1, BuildingKind::Factory, 1, {}, 3, true, 3},
        {"soldier to mechanic in a lab", 1, BuildingKind::Lab, 1, {}, 3, false, 3},
        {"mechanic to scientist in a lab", 3, BuildingKind::Lab, 1, {}, 4, true, 4},
        {"mechanic to scientist in a half lab", 3, BuildingKind::LabHalf, 1, {}, 4, true, 4},
        {"mechanic to scientist in a full lab", 3, BuildingKind::LabFull, 1, {}, 4, true, 4},
        {"mechanic to scientist in a workshop", 3, BuildingKind::Workshop, 1, {}, 4, false, 4},
        {"soldier to soldier", 1, BuildingKind::Armoury, 1, {}, 1, false, 1},
        {"sniper (class type 1) to soldier", 5, BuildingKind::Armoury, 1, {}, 1, true, 1},
        // The specialists, by nation and research.
        {"sniper, American, 12", 1, BuildingKind::Barracks, 1, {12}, 5, true, 5},
        {"sniper, American, without 12", 1, BuildingKind::Barracks, 1, {}, 5, false, 5},
        {"sniper, Arabian, 12", 1, BuildingKind::Barracks, 2, {12}, 5, false, 5},
        {"sniper, American, 12, in a depot", 1, BuildingKind::Depot, 1, {12}, 5, false, 5},
        {"mortar man, Arabian, 41", 1, BuildingKind::Armoury, 2, {41}, 8, true, 8},
        {"mortar man, Russian, 41", 1, BuildingKind::Armoury, 3, {41}, 8, false, 8},
        {"mortar man, Arabian, without 41", 1, BuildingKind::Armoury, 2, {}, 8, false, 8},
        {"bazooker, Russian, 44", 2, BuildingKind::Armoury, 3, {44}, 9, true, 9},
        {"bazooker, American, 44", 2, BuildingKind::Armoury, 1, {44}, 9, false, 9},
        {"bazooker, Russian, without 44", 2, BuildingKind::Armoury, 3, {}, 9, false, 9},
        {"soldier to guard", 1, BuildingKind::Armoury, 1, {}, 7, false, 7},
        {"soldier to apeman", 1, BuildingKind::Depot, 1, {}, 12, false, 12},
        // Apemen: soldier and engineer are asked for as the apeman soldier and engineer.
        {"apeman asks for soldier", 12, BuildingKind::Armoury, 2, {11}, 1, true, 15},
        {"apeman asks for soldier, without 11", 12, BuildingKind::Armoury, 2, {}, 1, false, 15},
        {"apeman asks for soldier, American", 12, BuildingKind::Armoury, 1, {11}, 1, false, 15},
        {"apeman asks for soldier, in a depot", 12, BuildingKind::Depot, 2, {11}, 1, false, 15},
        {"apeman asks for apeman soldier", 12, BuildingKind::Barracks, 3, {11}, 15, true, 15},
        {"apeman soldier asks for soldier", 15, BuildingKind::Armoury, 2, {11}, 1, false, 1},
        {"apeman soldier asks for its own class", 15, BuildingKind::Armoury, 2, {11}, 15, false, 15},
        {"apeman asks for engineer", 12, BuildingKind::Depot, 1, {2}, 2, true, 16},
        {"apeman asks for engineer, Arabian", 12, BuildingKind::Depot, 2, {2}, 2, false, 16},
        {"apeman asks for engineer, without 2", 12, BuildingKind::Depot, 1, {}, 2, false, 16},
        {"apeman asks for engineer, in an armoury", 12, BuildingKind::Armoury, 1, {2}, 2, false, 16},
        {"apeman engineer asks for engineer", 16, BuildingKind::Depot, 1, {2}, 2, false, 2},
        {"apeman engineer asks for soldier", 16, BuildingKind::Armoury, 2, {11}, 1, true, 15},
        {"kamikaze, Arabian, 4", 12, BuildingKind::Barracks, 2, {4}, 17, true, 17},
        {"kamikaze, Russian, 4", 12, BuildingKind::Barracks, 3, {4}, 17, false, 17},
        {"kamikaze, Arabian, without 4", 12, BuildingKind::Barracks, 2, {}, 17, false, 17},
        {"apeman soldier back to apeman, in a lab", 15, BuildingKind::Lab, 1, {}, 12, true, 12},
        {"apeman to mechanic", 12, BuildingKind::Workshop, 1, {}, 3, false, 3},
        {"apeman to scientist", 12, BuildingKind::Lab, 1, {}, 4, false, 4},
        // Other class types train to nothing.
        {"desert warrior to soldier", 11, BuildingKind::Armoury, 2, {}, 1, false, 1},
        {"tiger to apeman", 14, BuildingKind::Depot, 1, {}, 12, false, 12},
    };
    for (const Case& c : cases) {
        ResetTechnologyTables();
        for (int32_t tech : c.techs) Research(2, tech);
        tclovek* trainee = Human(c.from, 1);
        tbuilding* building = Building(c.kind, 2);
        // The nation belongs to the building and not to the trainee: the same soldier may become a
        // sniper in American barracks and not in Arabian ones.
        building->nation = static_cast<uint8_t>(c.nation);
        // The class is copied into a variable because the call may change it, and the row itself
        // is const. The second check reads the changed value back.
        int32_t humanClass = c.asked;
        EXPECT_EQ(CanTrainClass(trainee, building, humanClass), c.allowed) << c.what;
        EXPECT_EQ(humanClass, c.answeredFor) << c.what;
    }

    // The trainee's own research does not count.
    ResetTechnologyTables();
    // Technology 12 would allow a sniper in these American barracks if the building's side had it.
    // Here the trainee's side has it instead, so the request must fail.
    Research(1, 12);
    tbuilding* barracks = Building(BuildingKind::Barracks, 2);
    barracks->nation = 1;
    int32_t sniper = 5;
    EXPECT_FALSE(CanTrainClass(Human(HumanClass::Soldier, 1), barracks, sniper));
    int32_t soldier = 1;
    EXPECT_FALSE(CanTrainClass(Human(HumanClass::Engineer), Vehicle(VehicleControl::Manual), soldier));
    EXPECT_FALSE(CanTrainClass(Vehicle(VehicleControl::Manual), barracks, soldier));
    EXPECT_FALSE(CanTrainClass(nullptr, barracks, soldier));
}

// Who tames what depends on the tamer's class, and the target must be wild and fit. Scientists
// also need their side to have technology 1.
TEST_F(ObjectPredicatesTest, ScientistsTameApemenAndDesertWarriorsTameMastodonsAndTigers) {
    Research(1, 1);
    tclovek* scientist = Human(HumanClass::Scientist, 1);
    tclovek* ignorant = Human(HumanClass::Scientist, 2);
    tclovek* warrior = Human(HumanClass::DesertWarrior, 1);
    tvehicle* wildMastodon = Vehicle(VehicleControl::Rider, 0);
    wildMastodon->chassis = MastodonChassis;
    tvehicle* ownMastodon = Vehicle(VehicleControl::Rider, 1);
    ownMastodon->chassis = MastodonChassis;
    tclovek* tiger = Human(HumanClass::Tiger, 0);
    tclovek* tamedTiger = Human(HumanClass::Tiger, 0);
    // A tamed tiger stays on side 0 and is marked by its tamer field. A mastodon shows the same
    // thing through its side, so the two need different tests.
    tamedTiger->tamer = warrior;
    tclovek* wildApeman = Human(HumanClass::Apeman, 0);
    tclovek* apemanSoldier = Human(HumanClass::ApemanSoldier, 0);
    tclovek* weakApeman = Human(HumanClass::Apeman, 0);
    // With 250 lives the apeman is too weak to be tamed, although it is as wild as the one above.
    weakApeman->lives = 250;
    struct Case {
        const char* what;
        const tmapobject* tamer;
        // A nil target asks whether the unit can tame at all: true for the scientist and the
        // warrior, false for the soldier. A nil tamer gives false.
        const tmapobject* target;
        bool tames;
    };
    const Case cases[] = {
        {"scientist, no target", scientist, nullptr, true},
        {"warrior, no target", warrior, nullptr, true},
        {"soldier, no target", Human(HumanClass::Soldier, 1), nullptr, false},
        {"scientist, wild apeman", scientist, wildApeman, true},
        {"scientist, wild apeman soldier", scientist, apemanSoldier, true},
        {"scientist without technology 1", ignorant, wildApeman, false},
        {"scientist, apeman of side 1", scientist, Human(HumanClass::Apeman, 1), false},
        {"scientist, weak apeman", scientist, weakApeman, false},
        {"scientist, tiger", scientist, tiger, false},
        {"warrior, wild mastodon", warrior, wildMastodon, true},
        {"warrior, own mastodon", warrior, ownMastodon, false},
        {"warrior, tiger", warrior, tiger, true},
        {"warrior, tamed tiger", warrior, tamedTiger, false},
        {"warrior, apeman", warrior, wildApeman, false},
        {"nil tamer", nullptr, wildApeman, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CanTame(c.tamer, c.target), c.tames) << c.what;
}

}  // namespace
}  // namespace world
