// The built-ins that read and set the stored properties of objects, run as mission scripts on the unit query
// fixture with a factory, a laboratory, two tanks, a crate and a depot of its own added: lives with the revival of a
// downed vehicle, direction, positions, the means over lists, fuel with its rounding, skills and bonuses, building
// kinds, laboratory halves and extension slots, names and marks, the change of side of units and of whole bases,
// classes and experience, and the seven properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/tests/unit_query_fixture.h"
#include "simulation/class_change.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/imagined_properties.h"
#include "world/occupancy.h"
#include "world/order_queue.h"

namespace zorl::testing {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tvehicle;

// Added to the fixture's dozen:
//   13  factory, side 1, (10, 6), facing 0         16  tank, side 2, (16, 12), aldurium engine
//   14  laboratory, side 1, (6, 8), first half      17  crate, (12, 14)
//       a laboratory half (type 8), no second       18  depot, side 4, (10, 12), founds base 1
//   15  tank, side 2, (16, 4), combustion, a tank   19  workshop, side 4, (12, 13), joins base 1
//       of 100000 half full
class UnitPropertyBuiltinsTest : public UnitQueryTest {
protected:
    static constexpr int32_t LabHalfType = 8;  // kind 7

    void SetUp() override {
        UnitQueryTest::SetUp();
        Building(13, 1, 10, 6, FactoryType);
        Building(14, 1, 6, 8, LabType)->labPartA = LabHalfType;
        Tank(15, 16, 4, world::EngineKind::Combustion, 100000)->fuel = 50000;
        Tank(16, 16, 12, world::EngineKind::Aldurium, 0);
        world::tcrate* crate = Put<world::tcrate>(17, 0, 12, 14);
        crate->unitSize = 1;
        crate->speed = 3;
        crate->defence = 5;
        crate->sight = 2;
        world::PutOnMap(*crate, false);
        world::RegisterBase(*Building(18, 4, 10, 12, DepotType));
        Building(19, 4, 12, 13, WorkshopType);
        world::AssignBuildingsToBases();
        RecordHooks().ClearCalls();
        ClearInterfaceCells();
    }
    void TearDown() override {
        ClearInterfaceCells();
        UnitQueryTest::TearDown();
    }
    static void ClearInterfaceCells() {
        world::GameScreenRefreshRequest = false;
        world::InfoRefreshPending = false;
        world::MainSelectedObject = nullptr;
    }

    tvehicle* Tank(int32_t number, int32_t x, int32_t y, uint8_t engine, int32_t capacity) {
        tvehicle* tank = Vehicle(number, 2, x, y, world::VehicleControl::Computer);
        tank->engine = engine;
        tank->fuelCapacity = capacity;
        return tank;
    }

    static tclovek* HumanAt(int32_t n) { return world::As<tclovek>(world::ObjectAt(n)); }
    static tvehicle* VehicleAt(int32_t n) { return world::As<tvehicle>(world::ObjectAt(n)); }
    static tbuilding* BuildingAt(int32_t n) { return world::As<tbuilding>(world::ObjectAt(n)); }
};

// ---------------------------------------------------------------------------------------------------------------
// Lives, direction and position

TEST_F(UnitPropertyBuiltinsTest, LivesAreClampedAndABuildingShowsThem) {
    ExpectResults({
        {"[SetLives([1], 5000), GetLives([1])]", "[---,1000]"},  // the result stays empty
        {"[SetLives([1, 3, 9999], -3), GetLives([1]), GetLives([3])]", "[---,0,0]"},
        {"[SetLives([3], 640), GetLives(3)]", "[---,640]"},
    });
    EXPECT_EQ(BuildingAt(3)->initialLives, 640);
    EXPECT_EQ(HumanAt(1)->lives, 0);
}

TEST_F(UnitPropertyBuiltinsTest, ADownedVehicleGivenLivesStandsUpOnceAndTheScriptsHearOfIt) {
    tvehicle* tank = VehicleAt(15);
    tank->lives = 120;
    tank->dying = 40;
    world::AddOrder(*tank, false);
    VehicleAt(16)->lives = 100;
    VehicleAt(16)->dying = 40;
    Compile(
        "on UnitGoesFromRed(u) do DebugLog('up ' & u & ' ' & GetLives(u));"
        "starting begin SetLives([15], 300); SetLives([15], 400); SetLives([16], 250); DebugLog('end'); end;");
    RunTicks(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\"up 15 300\"", "\"end\""}));
    EXPECT_EQ(tank->lives, 400);
    EXPECT_EQ(tank->dying, 0);
    EXPECT_EQ(tank->orders, nullptr);
    EXPECT_EQ(world::MapCell(16, 4).occupant, tank);  // back on its hex
    EXPECT_EQ(VehicleAt(16)->dying, 40);              // 250 lives is still red
}

TEST_F(UnitPropertyBuiltinsTest, OnlyAnUnplacedUnitTurnsAndEveryDirectionFallsIntoTheSix) {
    HumanAt(1)->dir = 2;
    ExpectResults({
        {"[SetDir(10, 7), GetDir(10)]", "[1,1]"},
        {"[SetDir(10, -1), GetDir(10)]", "[1,5]"},
        {"[SetDir(10, -61), GetDir(10)]", "[1,5]"},
        {"[SetDir(10, -2147483647 - 1), GetDir(10)]", "[1,4]"},
        {"[SetDir(1, 4), GetDir(1)]", "[0,2]"},  // placed
        {"[SetDir(9999, 4), GetDir(9999)]", "[0,-1]"},
    });
}

TEST_F(UnitPropertyBuiltinsTest, PositionsAndRememberedHexes) {
    ExpectResults({
        {"[GetX(7), GetY(7)]", "[12,8]"},  // in its vehicle; its own hex (8, 14) is stale
        {"[GetX(4), GetY(4)]", "[8,3]"},   // inside the workshop
        {"[GetX(1), GetY(1), GetX(10), GetY(10), GetX(0), GetY(2001)]", "[5,2,-1,-1,-1,-1]"},
        {"[SetRememberedX(1, 7), SetRememberedY(1, -3), GetRememberedX(1), GetRememberedY(1)]", "[1,1,7,-3]"},
        {"[SetRememberedX(9999, 7), SetRememberedY(0, 1), GetRememberedX(9999), GetRememberedY(0)]", "[0,0,-1,-1]"},
        {"[ShiftX(10, 1, 3), ShiftY(10, 6, 3), ShiftX(10, 6, 3), ShiftY(10, 5, 2)]", "[13,10,10,8]"},
        {"[ShiftX(10, -1, 3), ShiftY(10, 7, 3), ShiftX(10, 4, -2), ShiftY(2147483647, 2, 1)]",
         "[10,10,12,-2147483648]"},
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Means over lists and the getters by kind

TEST_F(UnitPropertyBuiltinsTest, MeansCountTheRightObjectsAndTruncate) {
    HumanAt(2)->lives = 501;
    HumanAt(1)->attributes[1] = 11;
    HumanAt(2)->attributes[1] = 14;
    VehicleAt(6)->engine = world::EngineKind::Solar;
    VehicleAt(6)->fuelCapacity = 10000;
    VehicleAt(6)->fuel = 3333;  // 33 %
    ExpectResults({
        {"GetLives([1, 2, 9999])", "750"},
        {"GetLives([1, 2, 9999, 0])", "750"},
        {"GetLives([])", "0"},
        {"GetLives([9999])", "0"},
        {"GetSkill([1, 2, 6], 2)", "3"},  // levels 3 and 4; the vehicle is no human
        {"GetSkill([1, 2], 5)", "0"},     // no such skill: each human counts 0
        {"GetSkill([6, 9999], 1)", "0"},
        {"GetAttr([1, 2, 3], 1)", "12"},
        {"GetAttr([1, 2], 3)", "0"},
        {"GetFuel([15, 16])", "50"},  // the aldurium engine is not counted
        {"GetFuel([15, 6])", "41"},   // (50 + 33) div 2
        {"GetFuel([16, 1])", "0"},
    });
}

TEST_F(UnitPropertyBuiltinsTest, GettersAnswerForTheirKindAndNeutrallyOtherwise) {
    tvehicle* tank = VehicleAt(15);
    tank->chassis = 4;
    tank->weapon = 9;
    BuildingAt(3)->level = 3;
    BuildingAt(13)->turretWeapon = 6;
    HumanAt(1)->ident = "Hero";
    ExpectResults({
        {"[GetType(1), GetType(6), GetType(3), GetType(17), GetType(9999)]", "[1,2,3,4,0]"},
        {"[GetNation(8), GetNation(9999)]", "[2,0]"},
        {"[GetIdent(1), GetIdent(2), GetIdent(9999)]", "[\"Hero\",\"\",\"\"]"},
        {"[GetSide(5), GetSide(17), GetSide(9999)]", "[2,0,-1]"},
        {"[GetClass(2), GetClass(6), GetSex(2), GetSex(1), GetSex(3)]", "[4,0,2,1,0]"},
        {"[GetEngine(15), GetControl(15), GetWeapon(15), GetChassis(15)]", "[1,3,9,4]"},
        {"[GetEngine(1), GetControl(3), GetWeapon(9999), GetChassis(17)]", "[0,0,0,0]"},
        {"[GetBType(3), GetBType(13), GetBType(1), GetBType(9999)]", "[2,3,-1,-1]"},
        {"[GetBLevel(3), GetBLevel(6), GetBWeapon(13), GetBWeapon(15)]", "[3,-1,6,0]"},
        {"[GetBase(19), GetBase(18), GetBase(3), GetBase(1)]", "[1,1,0,0]"},
        {"[GetLabKind(14, 1), GetLabKind(14, 2), GetLabKind(3, 1), GetLabKind(1, 1)]", "[7,0,0,0]"},
    });
}

TEST_F(UnitPropertyBuiltinsTest, ALabHalfOutsideOneAndTwoLeavesTheResultEmpty) {
    Compile(
        "starting var x; begin x := 5; x := GetLabKind(14, 3); DebugLog([x, x = 0]); x := GetLabKind(3, 3); "
        "DebugLog(x); end;");
    RunTicks(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[---,1]", "0"}));
}

TEST_F(UnitPropertyBuiltinsTest, AFactoryGivesItsFiveExtensionSlots) {
    // Slots of a factory at (10, 6) facing 0: 3 steps in direction 2, 3 in 4, 4 in 1, 4 in 5 and 4 in 3.
    BuildingAt(19)->dir = 3;
    ExpectResults({
        {"GetExtPositions(13)", "[[13,9],[7,6],[14,6],[6,2],[10,10]]"},
        {"GetExtPositions(18)", "[]"},  // a depot
        {"GetExtPositions(19)", "[]"},  // a workshop has no slots
        {"GetExtPositions(1)", "[]"},
        {"GetExtPositions(9999)", "[]"},
    });
    BuildingAt(13)->dir = 3;
    ExpectResults({{"GetExtPositions(13)", "[[7,3],[13,6],[6,6],[14,10],[10,2]]"}});
}

// ---------------------------------------------------------------------------------------------------------------
// Fuel

TEST_F(UnitPropertyBuiltinsTest, FuelIsAShareOfTheTankRoundedHalfToEven) {
    tvehicle* tank = VehicleAt(15);
    const struct {
        int32_t capacity;
        const char* call;
        const char* result;
        int32_t fuel;
    } cases[] = {
        {101, "SetFuel([15], 50)", "1", 50},  // 50.5
        {103, "SetFuel([15], 50)", "1", 52},  // 51.5
        {105, "SetFuel([15], 30)", "1", 32},  // 31.5
        {100000, "SetFuel([15], 250)", "1", 100000},
        {100000, "SetFuel([15, 16, 1, 9999], 0)", "1", 0},
        {100000, "SetFuel([15], -5)", "1", 0},
        {100000, "SetFuel([16], 70)", "0", 777},  // aldurium only: nothing set
        {100000, "SetFuel([], 70)", "0", 777},
    };
    for (const auto& c : cases) {
        tank->fuelCapacity = c.capacity;
        tank->fuel = 777;
        tank->outOfFuel = false;
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(tank->fuel, c.fuel) << c.call << " of " << c.capacity;
        EXPECT_EQ(tank->outOfFuel, c.fuel == 0) << c.call;
    }
    EXPECT_EQ(VehicleAt(16)->fuel, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Skills, attributes and the values of characters

TEST_F(UnitPropertyBuiltinsTest, SkillLevelsStayWithinTheirRangeAndAboveTheBase) {
    tclovek* hero = HumanAt(1);
    const struct {
        const char* call;
        int32_t level, base;  // before
        int32_t newLevel, newBase;
    } cases[] = {
        {"GiveSkillBonus([1], 1, 3)", 9, 8, 10, 10},
        {"GiveSkillBonus([1, 6, 9999], 1, 2)", 4, 1, 6, 3},
        {"GiveSkillBonus([1], 1, -4)", 5, 3, 1, 0},  // the base stops at 0, the level at the base
        {"GiveSkillBonus([1], 1, -2)", 6, 5, 4, 3},
        {"GiveSkillBonus([1], 1, 2147483647)", 2, 1, 10, 10},
        {"GiveSkillBonus([1], 1, -2147483647 - 1)", 7, 2, 0, 0},
        {"GiveSkillBonus([1], 0, 3)", 4, 1, 4, 1},
        {"GiveSkillBonus([1], 5, 3)", 4, 1, 4, 1},
        {"SetSkill([1], 1, 14)", 4, 1, 10, 1},
        {"SetSkill([1], 1, -3)", 4, 1, 1, 1},  // 0, raised to the base
        {"SetSkill([1], 1, 6)", 4, 2, 6, 2},
        {"SetSkill([1], 5, 6)", 4, 2, 4, 2},
    };
    for (const auto& c : cases) {
        hero->skillLevel[1] = static_cast<uint8_t>(c.level);
        hero->baseSkill[1] = static_cast<uint8_t>(c.base);
        ExpectResults({{c.call, "---"}});
        EXPECT_EQ(hero->skillLevel[1], c.newLevel) << c.call;
        EXPECT_EQ(hero->baseSkill[1], c.newBase) << c.call;
        EXPECT_EQ(hero->skillLevel[2], 3) << c.call;  // the other skills stay
    }
}

TEST_F(UnitPropertyBuiltinsTest, ABonusToTheUnitInTheInfoPanelRefreshesIt) {
    world::MainSelectedObject = HumanAt(2);
    ExpectResults({{"GiveSkillBonus([1], 2, 1)", "---"}});
    EXPECT_FALSE(world::InfoRefreshPending);
    ExpectResults({{"GiveSkillBonus([1, 2], 2, 1)", "---"}});
    EXPECT_TRUE(world::InfoRefreshPending);
}

TEST_F(UnitPropertyBuiltinsTest, AttributesCampaignValuesExperienceAndCopiedSkills) {
    tclovek* hero = HumanAt(1);
    tclovek* other = HumanAt(2);
    hero->experience[3] = 400;
    ExpectResults({
        {"[SetAttr([1, 6, 2], 2, 70000), GetAttr([1], 2), GetAttr([2], 2)]", "[---,4464,4464]"},
        {"[SetAttr([1], 3, 5), SetAttr([1], 0, 5), GetAttr([1], 1)]", "[---,---,0]"},
        {"[SetLastMission([1, 3], 258), AddExperience(1, 5, 100), AddExperience(3, 1, 100)]", "[---,0,0]"},
        {"[AddExperience(9999, 1, 100), AddExperience(1, 0, 100)]", "[0,0]"},
        {"[AddExperience(1, 3, 20), CopySkills(1, 6), CopySkills(6, 1), CopySkills(1, 9999)]", "[1,0,0,0]"},
    });
    EXPECT_EQ(hero->lastMission, 2);
    EXPECT_GT(hero->experience[3], 400);
    for (int32_t k : {1, 2, 4}) EXPECT_EQ(hero->experience[k], 0) << k;

    hero->baseSkill[2] = 2;
    ExpectResults({{"CopySkills(1, 2)", "1"}});
    EXPECT_EQ(other->skillLevel, hero->skillLevel);
    EXPECT_EQ(other->baseSkill, hero->baseSkill);
    EXPECT_EQ(other->experience, hero->experience);
}

TEST_F(UnitPropertyBuiltinsTest, MissionExperienceGoesToHumansOfMissionsOneToTwenty) {
    auto total = [](const tclovek& h) { return h.experience[1] + h.experience[2] + h.experience[3] + h.experience[4]; };
    ExpectResults({{"GiveMissionExperience([1, 3, 9999], 21)", "---"}});
    EXPECT_EQ(total(*HumanAt(1)), 0);
    ExpectResults({{"GiveMissionExperience([1, 3, 9999], 3)", "---"}});
    EXPECT_GT(total(*HumanAt(1)), 0);
    EXPECT_EQ(total(*HumanAt(2)), 0);
}

TEST_F(UnitPropertyBuiltinsTest, BuildingLevelsAreClampedAndAnythingButABuildingMakesTheAnswerFalse) {
    ExpectResults({
        {"[SetBLevel([3, 13], 14), GetBLevel(3), GetBLevel(13)]", "[1,10,10]"},
        {"[SetBLevel([3, 1, 13], -2), GetBLevel(3), GetBLevel(13)]", "[0,0,0]"},
        {"[SetBLevel([9999, 3], 4), GetBLevel(3)]", "[0,4]"},
        {"SetBLevel([], 4)", "1"},
    });
}

TEST_F(UnitPropertyBuiltinsTest, AClassOutsideTheTableChangesNothingAndANonHumanMakesTheAnswerFalse) {
    ExpectResults({
        {"SetClass([1, 2], 22)", "0"},
        {"SetClass([1, 2], 0)", "0"},
        {"SetClass([1, 6, 2], 3)", "0"},
        {"SetClass([1, 9999], 3)", "0"},
        {"SetClass([1, 2], 3)", "1"},
        {"SetClass([], 3)", "1"},
    });
}

TEST_F(UnitPropertyBuiltinsTest, TheHumansOfAListWithAVehicleStillTakeTheNewClass) {
    tclovek probe;
    probe.humanClass = 1;
    sim::ChangeUnitClass(probe, 3);
    if (probe.humanClass != 3) GTEST_SKIP() << "the class change of the simulation is not built yet";
    ExpectResults({{"SetClass([1, 6, 2], 3)", "0"}});
    EXPECT_EQ(HumanAt(1)->humanClass, 3);
    EXPECT_EQ(HumanAt(2)->humanClass, 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Names, marks, display numbers and the last hit

TEST_F(UnitPropertyBuiltinsTest, NamesMarksAndDisplayNumbersKeepTheirWidth) {
    HumanAt(5)->lastAttackerId = -1;  // as creation leaves them
    HumanAt(5)->lastAttackerSide = 255;
    HumanAt(8)->lastAttackerId = 5;
    HumanAt(8)->lastAttackerSide = 2;
    ExpectResults({
        {"SetBName([3], 'Abcdefghijkl')", "1"},
        {"SetBName([13, 9999], 'Mill')", "1"},  // a missing element is passed over
        {"SetBName([14, 1], 'Lab')", "0"},      // the lab takes it, the human cannot
        {"[SetMark([1], 300), GetMark(1)]", "[1,44]"},
        {"[SetMark([2, 9999, 3], -1), GetMark(2), GetMark(3)]", "[0,255,255]"},
        {"[SetMark([], 7), GetMark(17)]", "[1,0]"},
        {"[SetUnitDisplayNumber(1, 70000), SetUnitDisplayNumber(9999, 5)]", "[---,---]"},
        {"[SideShoot(5), UnitShoot(5), SideShoot(8), UnitShoot(8), SideShoot(9999), UnitShoot(0)]",
         "[-1,-1,2,5,-1,-1]"},
    });
    EXPECT_EQ(BuildingAt(3)->name.str(), "Abcdefghi");
    EXPECT_EQ(BuildingAt(13)->name.str(), "Mill");
    EXPECT_EQ(BuildingAt(14)->name.str(), "Lab");
    EXPECT_EQ(HumanAt(1)->displayNumber, 4464);
    log.clear();
    Compile("starting var x; begin x := 5; x := GetMark(9999); DebugLog(x); end;");
    RunTicks(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"---"});
}

// ---------------------------------------------------------------------------------------------------------------
// Properties

TEST_F(UnitPropertyBuiltinsTest, PropertiesComeInTheirOrderAndAreZeroForACrate) {
    tclovek* soldier = HumanAt(1);
    soldier->speed = 12;
    soldier->defence = 7;
    soldier->sight = 9;
    soldier->maxRange = 0;
    ExpectResults({
        {"GetProperties(1)", "[12,7,9,0,0,0,0]"},
        {"GetProperties(17)", "[0,0,0,0,0,0,0]"},
        {"GetProperties(9999)", "[0,0,0,0,0,0,0]"},
        {"GetProperties(13)", "[0,0,0,0,0,0,0]"},
    });
    soldier->maxRange = 6;
    const world::ObjectPropertyValues v = world::ObjectProperties(soldier);
    std::string expected;
    for (int32_t value : {v.speed, v.defence, v.sight, v.range, v.attack1, v.attack2, v.attack3})
        expected += (expected.empty() ? "[" : ",") + std::to_string(value);
    expected += "]";
    ExpectResults({{"GetProperties(1)", expected.c_str()}});
}

// ---------------------------------------------------------------------------------------------------------------
// Sides

TEST_F(UnitPropertyBuiltinsTest, ASideOutsideTheNineChangesNothing) {
    ExpectResults({
        {"SetSide([1, 3], 9)", "0"},
        {"SetSide([1], -1)", "0"},
        {"SetSideBase(1, 9)", "0"},
        {"SetSideBase(7, 2)", "1"},  // no such base
        {"[GetSide(1), GetSide(3), GetSide(18)]", "[1,1,4]"},
    });
    EXPECT_EQ(world::BaseAt(1)->side, 4);
    EXPECT_TRUE(RecordHooks().Calls().empty()) << ::testing::PrintToString(RecordHooks().Calls());
    EXPECT_FALSE(world::GameScreenRefreshRequest);
}

TEST_F(UnitPropertyBuiltinsTest, ASelectedHumanChangingSideLosesSelectionAndFace) {
    tclovek* human = HumanAt(2);
    human->portrait = RecordHooks().CreatePortret(1);
    human->selected = true;
    world::MainSelectedObject = human;
    world::CurrentTick = 500;
    RecordHooks().ClearCalls();
    ExpectResults({{"SetSide([2], 3)", "1"}});
    EXPECT_EQ(human->side, 3);
    EXPECT_FALSE(human->selected);
    EXPECT_EQ(world::MainSelectedObject, nullptr);
    EXPECT_TRUE(world::GameScreenRefreshRequest);
    EXPECT_EQ(human->sortNumber, 501);  // the birth tick of the script step
    EXPECT_EQ(world::MapCell(2, 2).occupant, human);
    // In order: the recolouring, the face released and repainted in the side's colour, the deselection, and the
    // new leader at the end (the portrait's own drawing calls left out).
    std::vector<std::string> calls;
    for (const std::string& call : RecordHooks().Calls()) {
        for (const char* name : {"recolor_object", "FreeFaceImage", "SetTeamColor", "SetObjectSelected", "Pick"}) {
            if (call.starts_with(name)) calls.push_back(call);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"recolor_object(#2)", "FreeFaceImage(2)", "SetTeamColor(\"p1\", 0)",
                                               "SetObjectSelected(#2, false)", "PickLeaderOfSelection()"}));
}

TEST_F(UnitPropertyBuiltinsTest, ADepotCarriesItsBaseAndTheRecountGathersWhatFollowed) {
    ASSERT_EQ(BuildingAt(19)->baseNumber, 1);
    world::BaseRecord* base = world::BaseAt(1);

    // The depot alone: the base and its pool go along, the workshop is left without a base and finds none of its
    // side.
    ExpectResults({{"SetSide([18], 5)", "1"}});
    EXPECT_EQ(base->side, 5);
    EXPECT_EQ(base->pool->side, 5);
    EXPECT_EQ(BuildingAt(18)->baseNumber, 1);
    EXPECT_EQ(BuildingAt(19)->baseNumber, 0);

    // The workshop following: the recount takes it into the base again.
    ExpectResults({{"SetSide([19], 5)", "1"}});
    EXPECT_EQ(BuildingAt(19)->baseNumber, 1);

    // Depot and workshop together, and back.
    ExpectResults({{"SetSide([18, 19], 4)", "1"}});
    EXPECT_EQ(base->side, 4);
    EXPECT_EQ(BuildingAt(19)->side, 4);
    EXPECT_EQ(BuildingAt(19)->baseNumber, 1);
    EXPECT_EQ(world::MapCell(10, 12).occupant, BuildingAt(18));

    // A building of the base without its depot leaves the base and joins it again at once, of the same side.
    ExpectResults({{"SetSide([19], 4)", "1"}});
    EXPECT_EQ(BuildingAt(19)->baseNumber, 1);
}

TEST_F(UnitPropertyBuiltinsTest, AWholeBaseChangesSideWithoutThePeopleInside) {
    // The workshop of side 1 with its occupant and its seat joins the base for this.
    tbuilding* workshop = BuildingAt(3);
    workshop->side = 4;
    workshop->baseNumber = 1;
    RecordHooks().ClearCalls();
    ExpectResults({{"SetSideBase(1, 6)", "1"}});
    EXPECT_EQ(world::BaseAt(1)->side, 6);
    EXPECT_EQ(world::BaseAt(1)->pool->side, 6);
    for (int32_t n : {3, 18, 19}) {
        EXPECT_EQ(BuildingAt(n)->side, 6) << n;
        EXPECT_EQ(BuildingAt(n)->baseNumber, 1) << n;
    }
    EXPECT_EQ(HumanAt(4)->side, 1);
    EXPECT_EQ(HumanAt(12)->side, 1);
    EXPECT_EQ(BuildingAt(13)->side, 1);  // of no base
    EXPECT_EQ(world::MapCell(9, 3).occupant, workshop);
    EXPECT_TRUE(world::GameScreenRefreshRequest);
    const std::vector<std::string> calls = RecordHooks().Calls(fixtures::HookGroup::Drawing);
    EXPECT_EQ(calls, (std::vector<std::string>{"recolor_object(#3)", "recolor_object(#18)", "recolor_object(#19)"}));
}

}  // namespace
}  // namespace zorl::testing
