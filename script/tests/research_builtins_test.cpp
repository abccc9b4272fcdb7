// The built-ins of research and production run as mission scripts on the base fixture: technology state and
// progress (the order of Researched's arguments, the refreshes and recomputations a change brings), building
// permissions, work progress with its rounding, what a laboratory may research, costs, the parts a factory offers
// and the weapons a bunker may mount, turrets, the technology tree, the rate table and special research.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/tests/base_world_fixture.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace zorl::testing {
namespace {

using world::tbuilding;

// Scripts in these tests address the base world's objects by number: 1 is the depot, 2 the
// factory, 5 the laboratory and 6 the bunker. Changing the fixture's numbering or their side would
// change the expected results throughout.
class ResearchBuiltinsTest : public BaseWorldTest {
protected:
    // The table is indexed by technology first and side second, the same order as GetTech's
    // arguments. It returns a reference, so tests use it both to prepare a state and to check one.
    static world::TechState& Tech(int32_t tech, int32_t side) { return world::SideTechState[tech][side]; }
    // Sets the flag directly for side 1, without the refreshes and recomputations that the script
    // call SetTech brings.
    static void Research(int32_t tech) { Tech(tech, 1).researched = 1; }
};

// ---------------------------------------------------------------------------------------------------------------
// Technology state and progress

TEST_F(ResearchBuiltinsTest, ProgressReadsBackInPercentWhateverTheCost) {
    // A technology takes 50 points per unit of research time, and the percentage is clamped to 0
    // to 100 before use. With time 7 the whole is 350 points: 40 % is 140. For 33 % the 115.5 is
    // cut to 115, which reads back as 32.86 and is cut again to 32, so a script may read less than
    // it set.
    const struct {
        int16_t time;
        const char* call;
        const char* result;
        int32_t progress;
    } cases[] = {
        {1, "[SetTechProgress(40, 1, 40), GetTechProgress(40, 1)]", "[1,40]", 20},
        {7, "[SetTechProgress(40, 1, 40), GetTechProgress(40, 1)]", "[1,40]", 140},
        {300, "[SetTechProgress(40, 1, 40), GetTechProgress(40, 1)]", "[1,40]", 6000},
        {7, "[SetTechProgress(40, 1, 33), GetTechProgress(40, 1)]", "[1,32]", 115},  // 115.5 points cut
        {300, "[SetTechProgress(40, 1, 250), GetTechProgress(40, 1)]", "[1,100]", 15000},
        {300, "[SetTechProgress(40, 1, -5), GetTechProgress(40, 1)]", "[1,0]", 0},
        {0, "[SetTechProgress(40, 1, 40), GetTechProgress(40, 1)]", "[1,0]", 0},  // a technology of no cost
        {300, "[SetTechProgress(73, 1, 40), SetTechProgress(40, 9, 40), GetTechProgress(0, 1)]", "[0,0,0]", 77},
    };
    for (const auto& c : cases) {
        world::DefTechnologies[40].researchTime = c.time;
        // 77 is a marker that no accepted call in the table would store, so finding it afterwards
        // proves that the refused calls of the last case left technology 40 alone. A time of 0 is
        // different: the call is accepted and stores 0.
        Tech(40, 1).progress = 77;
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(Tech(40, 1).progress, c.progress) << c.call << " at " << c.time;
    }
}

// States are numbered 0 for disabled, 1 for enabled and 2 for researched. Setting a technology
// researched also enables it, and each accepted call clears the untouched flag. An unknown state,
// technology or side returns 0 and stores nothing.
TEST_F(ResearchBuiltinsTest, TheStatesAScriptSetsAndReads) {
    const struct {
        const char* call;
        const char* result;
        uint8_t enabled, researched, untouched;  // of technology 40, side 1, after
    } cases[] = {
        {"[SetTech(40, 1, state_researched), GetTech(40, 1)]", "[1,2]", 1, 1, 0},
        {"[SetTech(40, 1, state_enabled), GetTech(40, 1)]", "[1,1]", 1, 0, 0},
        {"[SetTech(40, 1, state_disabled), GetTech(40, 1)]", "[1,0]", 0, 0, 0},
        {"[SetTech(40, 1, 7), GetTech(40, 1)]", "[0,1]", 1, 0, 1},  // nothing stored
        {"[SetTech(40, 1, -1), SetTech(0, 1, 2), SetTech(73, 1, 2), SetTech(40, 9, 2)]", "[0,0,0,0]", 1, 0, 1},
        {"[GetTech(0, 1), GetTech(73, 1), GetTech(40, 9), GetTech(40, -1)]", "[0,0,0,0]", 1, 0, 1},
    };
    for (const auto& c : cases) {
        // Starts enabled, untouched and not researched; researched is the third value here, unlike
        // in the table's columns. The 500 points must survive every case, since a change of state
        // does not reset progress, not even to researched.
        Tech(40, 1) = {1, 1, 0, 500};
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(Tech(40, 1).enabled, c.enabled) << c.call;
        EXPECT_EQ(Tech(40, 1).researched, c.researched) << c.call;
        EXPECT_EQ(Tech(40, 1).untouched, c.untouched) << c.call;
        EXPECT_EQ(Tech(40, 1).progress, 500) << c.call;
    }
    // The researched flag decides before the enabled one is looked at, so this combination reads
    // as 2 and not as 0.
    Tech(41, 1) = {0, 0, 1, 0};  // researched but not enabled
    ExpectResults({{"GetTech(41, 1)", "2"}});
}

TEST_F(ResearchBuiltinsTest, ResearchedTakesTheSideFirst) {
    // The pair 1 and 5 is prepared crosswise, so reading the arguments in the wrong order would
    // change the answers: Researched(1, 5) means technology 5 of side 1, while GetTech(1, 5) means
    // technology 1 of side 5.
    Tech(5, 1).researched = 1;
    Tech(1, 5).enabled = 0;
    ExpectResults({
        {"[Researched(1, 5), GetTech(1, 5)]", "[1,0]"},  // technology 5 of side 1; technology 1 of side 5
        {"[Researched(5, 1), GetTech(5, 1)]", "[0,2]"},
        {"[Researched(9, 5), Researched(1, 73), Researched(1, 0)]", "[0,0,0]"},
    });
}

TEST_F(ResearchBuiltinsTest, AStateChangeRefreshesTheScreenOfThePlayersSideAndTheInfoPanel) {
    world::PlayerSide = 1;
    // The info panel is refreshed for a change on any side, the game screen only when the side is
    // the player's. The unknown state 7 stores nothing yet still requests both, whereas technology
    // 73 is turned away before either request.
    const struct {
        const char* call;
        bool screen, info;
    } cases[] = {
        {"SetTech(40, 1, state_researched)", true, true},
        {"SetTech(40, 2, state_researched)", false, true},
        {"SetTech(40, 1, 7)", false, true},
        {"SetTech(73, 1, state_researched)", false, false},
    };
    for (const auto& c : cases) {
        // Both requests are cleared before each call, since one left over from the previous case
        // would hide a missing refresh.
        world::GameScreenRefreshRequest = false;
        world::InfoRefreshPending = false;
        Run(std::string(c.call) + ";");
        EXPECT_EQ(world::GameScreenRefreshRequest, c.screen) << c.call;
        EXPECT_EQ(world::InfoRefreshPending, c.info) << c.call;
    }
}

TEST_F(ResearchBuiltinsTest, StimulantDrugsRecomputeTheSidesHumansAndAnUpgradeTechnologyItsBuildings) {
    tbuilding* bunker = BuildingAt(Bunker);
    // A soldier of side 2 stands beside side 1's engineer, to show that a recomputation stops at
    // the side concerned.
    Human(10, 2, 20, 5, world::HumanClass::Soldier);
    // A negative speed cannot come out of a recomputation, so -5 shows whether one has happened:
    // the value stays for those who were skipped and turns positive for the others.
    for (int32_t n : {FirstEngineer, 10}) HumanAt(n)->speed = -5;  // stale until recomputed
    const int32_t defence = bunker->defence;
    // Technology 6 must leave side 1's engineer stale. For the drugs, merely enabling them is
    // enough to recompute side 2, so the trigger is the technology and not the state reached.
    Run("SetTech(6, 1, state_researched); SetTech(tech_StimDrugs, 2, state_enabled);");
    EXPECT_EQ(HumanAt(FirstEngineer)->speed, -5);
    EXPECT_GT(HumanAt(10)->speed, 0);
    // Made stale again, so that the next call can prove it recomputes side 1 only.
    HumanAt(10)->speed = -5;
    Run("SetTech(tech_StimDrugs, 1, state_researched);");
    EXPECT_GT(HumanAt(FirstEngineer)->speed, 0);
    EXPECT_EQ(HumanAt(10)->speed, -5);

    // Technology 1 gives the buildings' level upgrade, which raises their defence (the rules marked as applying
    // to buildings).
    world::Upgrades[7].ubp = true;
    // The same technology given to side 2 must not touch the bunker, which belongs to side 1.
    Run("SetTech(tech_Tech1, 2, state_researched);");
    EXPECT_EQ(bunker->defence, defence);
    Run("SetTech(tech_Tech1, 1, state_researched);");
    EXPECT_GT(bunker->defence, defence);
}

// ---------------------------------------------------------------------------------------------------------------
// Permissions and work

TEST_F(ResearchBuiltinsTest, BuildingPermissionsOfKindsZeroToForty) {
    // A permission of 1 means the kind may be built, and SetRestrict with false takes it away. The
    // setter's own result only says whether kind and side were accepted: kind 40 and side 0 are,
    // kinds 41 and -1 and side 9 are not. GetRestrict answers 0 for an unknown kind or side, the
    // same as for a forbidden one.
    ExpectResults({
        {"[GetRestrict(b_bunker, 1), SetRestrict(b_bunker, 1, false), GetRestrict(b_bunker, 1)]", "[1,1,0]"},
        {"[GetRestrict(b_bunker, 2), SetRestrict(40, 0, false), GetRestrict(40, 0)]", "[1,1,0]"},
        {"[SetRestrict(41, 1, false), SetRestrict(-1, 1, false), SetRestrict(0, 9, false)]", "[0,0,0]"},
        {"[GetRestrict(41, 1), GetRestrict(0, -1)]", "[0,0]"},
        {"[SetRestrict(b_bunker, 1, true), GetRestrict(b_bunker, 1)]", "[1,1]"},
    });
}

TEST_F(ResearchBuiltinsTest, WorkDoneIsAShareRoundedHalfToEvenAndKeptBetweenOneAndTheTotal) {
    tbuilding* factory = BuildingAt(Factory);
    // Exact halves go to the even neighbour: of 5, 50 % is 2.5 and gives 2, 30 % is 1.5 and also
    // gives 2, 70 % is 3.5 and gives 4. Results are then held between 1 and the total, so 0 % and
    // -20 % give 1 and 150 % gives 5. Objects in the list that do not exist or do not work are
    // passed over without stopping the rest.
    const struct {
        int32_t total;
        const char* call;
        const char* result;
        int32_t done;
    } cases[] = {
        {5, "SetWorkingProgress([2], 0)", "1", 1},
        {5, "SetWorkingProgress([2], 50)", "1", 2},  // 2.5
        {5, "SetWorkingProgress([2], 30)", "1", 2},  // 1.5
        {5, "SetWorkingProgress([2], 70)", "1", 4},  // 3.5
        {5, "SetWorkingProgress([2, 9999, 1], 150)", "1", 5},
        {5, "SetWorkingProgress([2], -20)", "1", 1},
        {1000, "SetWorkingProgress([2], 33)", "1", 330},
        {1, "SetWorkingProgress([2], 50)", "0", 3},  // a total of 1 is no work
        {5, "SetWorkingProgress([1], 50)", "0", 3},  // the depot has no activity
    };
    for (const auto& c : cases) {
        factory->activity = world::actProduce;
        factory->activityValue1 = c.total;
        // The 3 differs from every accepted result for a total of 5, so it shows that the two
        // refused calls wrote nothing.
        factory->activityValue2 = 3;
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(factory->activityValue2, c.done) << c.call << " of " << c.total;
    }
}

TEST_F(ResearchBuiltinsTest, WorkingProgressIsTheMeanOverTheWorkingObjects) {
    tbuilding* factory = BuildingAt(Factory);
    factory->activity = world::actProduce;
    factory->activityValue1 = 3;
    factory->activityValue2 = 1;  // 33 %
    tbuilding* lab = BuildingAt(Lab);
    lab->activity = world::actResearch;
    lab->activityValue1 = 10;
    lab->activityValue2 = 5;  // 50 %
    // The mean of 33 and 50 is 41.5 and is cut to 41. The depot and the unknown number are left
    // out of the divisor as well as the sum; dividing by all four entries would give 20. A list
    // with nobody at work gives 0 instead of a division by zero.
    ExpectResults({
        {"GetWorkingProgress([2, 5, 1, 9999])", "41"},
        {"[GetWorkingProgress([5]), GetWorkingProgress([1]), GetWorkingProgress([])]", "[50,0,0]"},
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Laboratories

TEST_F(ResearchBuiltinsTest, WhatALaboratoryMayResearch) {
    Make(10, 7, 24, 3, 0);  // a laboratory without halves
    // Technology 2 is shut off and 3 already done, giving one example for each of the two states
    // that rule out research. Technology 1 keeps its state and serves as the example that
    // succeeds.
    Tech(2, 1).enabled = 0;
    Tech(3, 1).researched = 1;
    ExpectResults({
        {"[CanBeResearched(5, tech_StimDrugs), CanBeResearched(5, 12), CanBeResearched(5, 1)]", "[1,1,1]"},
        {"CanBeResearched(5, 19)", "0"},                                             // an aldurite one
        {"[CanBeResearched(10, tech_StimDrugs), CanBeResearched(10, 1)]", "[0,1]"},  // biology needs its half
        {"[CanBeResearched(5, 2), CanBeResearched(5, 3)]", "[0,0]"},                 // disabled; researched
        {"[CanBeResearched(5, 14), CanBeResearched(5, 31)]", "[1,0]"},               // only the Russians may
        {"[CanBeResearched(1, 1), CanBeResearched(9999, 1), CanBeResearched(5, 0), CanBeResearched(5, 73)]",
         "[0,0,0,0]"},
    });
    // The laboratory could research technology 1 a moment ago; without a nation it is refused.
    BuildingAt(Lab)->nation = 0;
    ExpectResults({{"CanBeResearched(5, 1)", "0"}});
}

TEST_F(ResearchBuiltinsTest, SpecialResearchStartsInAFinishedBuildingOnly) {
    tbuilding* lab = BuildingAt(Lab);
    lab->researchTech = 12;
    lab->changed = false;
    lab->activityFlag = false;
    // The duration is multiplied by 50 like a technology's time, so 3 gives a total of 150, and
    // the work begins at 1. The remembered technology 12 must be gone, because GetActResearch
    // would otherwise report it now that the laboratory is researching.
    ExpectResults({{"[SetSpecResearch(5, 3, true), GetActResearch(5)]", "[1,0]"}});
    EXPECT_EQ(lab->activity, world::actResearch);
    EXPECT_EQ(lab->activityValue1, 150);
    EXPECT_EQ(lab->activityValue2, 1);
    // The third argument is kept in the action target: true points it at the laboratory itself,
    // false leaves it empty, as the next call shows.
    EXPECT_EQ(lab->actionTarget.get(), lab);
    EXPECT_TRUE(lab->changed);
    EXPECT_TRUE(lab->activityFlag);

    // A new special research replaces the running one, with its own total of 2 times 50.
    ExpectResults({{"SetSpecResearch(5, 2, false)", "1"}});
    EXPECT_EQ(lab->activityValue1, 100);
    EXPECT_EQ(lab->actionTarget.get(), nullptr);

    tbuilding* bunker = BuildingAt(Bunker);
    // A building still under construction must keep that activity; overwriting it would lose the
    // construction. The same call also tries a duration of 0 and object 7, and the laboratory's
    // total of 100 has to survive them.
    bunker->activity = world::actUnderConstruction;
    ExpectResults(
        {{"[SetSpecResearch(6, 3, true), SetSpecResearch(5, 0, true), SetSpecResearch(7, 3, true)]", "[0,0,0]"}});
    EXPECT_EQ(bunker->activity, world::actUnderConstruction);
    EXPECT_EQ(lab->activityValue1, 100);
    // A building that is not placed is refused too, even though this one accepted the same call
    // before.
    lab->placed = false;
    ExpectResults({{"SetSpecResearch(5, 3, true)", "0"}});
}

TEST_F(ResearchBuiltinsTest, TheTechnologyALaboratoryWorksOn) {
    tbuilding* lab = BuildingAt(Lab);
    lab->researchTech = 12;
    // The remembered technology alone is not enough: it is reported only while the activity is
    // research.
    ExpectResults({{"GetActResearch(5)", "0"}});
    lab->activity = world::actResearch;
    ExpectResults({{"[GetActResearch(5), GetActResearch(1), GetActResearch(9999)]", "[12,0,0]"}});
}

// ---------------------------------------------------------------------------------------------------------------
// Costs, factories and turrets

TEST_F(ResearchBuiltinsTest, CostsOfVehiclesBuildingsAndWeapons) {
    // A vehicle costs the sum of its four parts, given as chassis, engine, control and weapon:
    // 15+4+2+6 is 27 and 5+6+0+2 is 13. One unknown part makes the whole cost zero, not just its
    // own share, so a script can tell an impossible design from a cheap one. Buildings are priced
    // by kind and nation, and a kind the nation lacks costs nothing.
    ExpectResults({
        {"CostOfVehicle(2, 1, 1, 12)", "[27,13,0]"},  // 15 5 0 + 4 6 0 + 2 0 0 + 6 2 0
        {"[CostOfVehicle(2, 4, 1, 12), CostOfVehicle(0, 1, 1, 12), CostOfVehicle(2, 1, 6, 12)]",
         "[[0,0,0],[0,0,0],[0,0,0]]"},
        {"[CostOfVehicle(2, 1, 1, 0), CostOfVehicle(2, 1, 1, 201), CostOfVehicle(101, 1, 1, 12)]",
         "[[0,0,0],[0,0,0],[0,0,0]]"},
        {"[CostOfBuilding(b_bunker, 1), CostOfBuilding(3, 2)]", "[[25,0,0],[42,20,0]]"},
        {"[CostOfBuilding(25, 3), CostOfBuilding(99, 1), CostOfBuilding(0, 4)]", "[[0,0,0],[0,0,0],[0,0,0]]"},
        {"[CostOfWeapon(9), CostOfWeapon(999), CostOfWeapon(0), CostOfWeapon(-3)]",
         "[[10,4,6],[0,0,0],[0,0,0],[0,0,0]]"},
    });
}

TEST_F(ResearchBuiltinsTest, AFactoryOffersTheResearchedPartsItsExtensionsProvideInTableOrder) {
    // As if the rocket extension made cargo bays. Chassis 1 and 2, engine 1, control 1 and the machine gun (2)
    // need no extension.
    world::DefVehicles.weapon[12].producedIn = 18;
    // A part is listed when its technology is researched and, if it needs an extension, the
    // factory has it. For a bunker the weapon list is drawn from the factories that could supply
    // it. An object of the wrong sort gives an empty list.
    ExpectResults({
        {"AvailableChassisList(2)", "[1,2,3]"},  // 4 needs technology 36
        {"[AvailableEngineList(2), AvailableControlList(2), AvailableWeaponList(2)]", "[[],[1],[2,12]]"},
        {"AvailableWeaponList(6)", "[2]"},
        {"[AvailableChassisList(1), AvailableEngineList(5), AvailableControlList(6), AvailableWeaponList(9999)]",
         "[[],[],[],[]]"},
    });
    for (int32_t tech : {36, 47, 40, 15}) Research(tech);
    // It is built after the first round of checks, because as a second source it also counts for
    // the bunker's weapons. Without extensions it offers chassis 1 and 2 but not 3, however much
    // is researched.
    Make(10, 3, 24, 6, 0);  // a workshop: it has no slots for extensions
    ExpectResults({
        {"AvailableChassisList(2)", "[1,2,3,4]"},
        {"[AvailableChassisList(10), AvailableEngineList(10), AvailableWeaponList(10)]", "[[1,2],[1],[2]]"},
        {"[AvailableEngineList(2), AvailableControlList(2), AvailableWeaponList(2)]", "[[1],[1],[2,7,12]]"},
        {"AvailableWeaponList(6)", "[2,7]"},  // the cargo bay does not fire
    });
    // Changing the nation swaps the chassis and weapon rows for others, while the bunker keeps its
    // own nation and so loses this factory as a source: weapon 7 disappears from its list.
    BuildingAt(Factory)->nation = 2;  // the Arabian parts are the factory's now; engines and controls stay
    ExpectResults({
        {"[AvailableChassisList(2), AvailableEngineList(2), AvailableControlList(2), AvailableWeaponList(2)]",
         "[[11,12,13,14],[1],[1],[24,28]]"},
        {"AvailableWeaponList(6)", "[2]"},  // only the American workshop is left to the bunker's nation
    });
}

TEST_F(ResearchBuiltinsTest, ADesignFitsAFactoryOnceItsTechnologiesAreResearched) {
    // Constructable judges only whether the parts go together, so it accepts the design before any
    // research. CanBeConstructed takes the factory as an extra first argument and also asks for
    // the technologies and the factory's means, which is why the same design is refused here and
    // accepted after the two are researched.
    ExpectResults({
        {"[CanBeConstructed(2, 3, 1, 1, 7), Constructable(3, 1, 1, 7)]", "[0,1]"},
        {"[Constructable(3, 4, 1, 7), Constructable(0, 1, 1, 7)]", "[0,0]"},
    });
    Research(47);
    Research(40);
    ExpectResults({
        {"CanBeConstructed(2, 3, 1, 1, 7)", "1"},
        {"[CanBeConstructed(1, 3, 1, 1, 7), CanBeConstructed(9999, 3, 1, 1, 7), CanBeConstructed(2, 3, 1, 1, 9)]",
         "[0,0,0]"},
    });
}

TEST_F(ResearchBuiltinsTest, AWeaponIsMountedOnABunkerOrTurretOnly) {
    tbuilding* bunker = BuildingAt(Bunker);
    ExpectResults({
        {"[PlaceWeaponTurret(6, 7), GetBWeapon(6)]", "[1,7]"},
    });
    // Mounting loads the sprites of the new weapon and prepares the building's palette exactly
    // once; without these the turret could not be drawn properly. The range is set along with the
    // weapon.
    EXPECT_EQ(RecordHooks().Calls(fixtures::HookGroup::Sound), (std::vector<std::string>{"LoadWeaponSprites(7)"}));
    const std::vector<std::string> drawing = RecordHooks().Calls(fixtures::HookGroup::Drawing);
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), "priprav_paletu_pro_zbran_budovy(#6)"), 1);
    EXPECT_TRUE(world::GameScreenRefreshRequest);
    EXPECT_EQ(world::MapCell(14, 16).occupant, bunker);  // back on its hex
    EXPECT_GT(bunker->maxRange, 0);

    // The recorded calls and the refresh request are cleared, so the checks below see only what
    // the refused calls do: they must keep weapon 7, load nothing and request no redraw.
    RecordHooks().ClearCalls();
    world::GameScreenRefreshRequest = false;
    ExpectResults({
        {"[PlaceWeaponTurret(1, 7), PlaceWeaponTurret(6, 0), PlaceWeaponTurret(6, 201), PlaceWeaponTurret(0, 7)]",
         "[0,0,0,0]"},
    });
    EXPECT_EQ(bunker->turretWeapon, 7);
    EXPECT_TRUE(RecordHooks().Calls(fixtures::HookGroup::Sound).empty());
    EXPECT_FALSE(world::GameScreenRefreshRequest);
}

// ---------------------------------------------------------------------------------------------------------------
// The technology tree, imagined units and the rate table

TEST_F(ResearchBuiltinsTest, TheTechnologyTreeAsTheRulesGiveIt) {
    // The answers for "none" differ by function. An unknown technology and one without
    // prerequisites both give an empty list, but an unknown one has laboratory -1. For a building,
    // 0 means that it needs no technology, and -1 that the nation does not have it, as with kind
    // 25 of nation 3, which also costs nothing.
    ExpectResults({
        {"[GetTechTechsReq(9), GetTechTechsReq(5), GetTechTechsReq(1), GetTechTechsReq(73)]", "[[7,8],[2],[],[]]"},
        {"[GetTechLab(5), GetTechLab(1), GetTechLab(0), GetTechLab(73)]", "[13,9,-1,-1]"},
        {"[TechNationAvailable(14, 1), TechNationAvailable(14, 2), TechNationAvailable(31, 3)]", "[1,0,1]"},
        {"[TechNationAvailable(14, 0), TechNationAvailable(14, 4), TechNationAvailable(0, 1)]", "[0,0,0]"},
        {"[GetBuildingTechReq(b_bunker, 1), GetBuildingTechReq(10, 1), GetBuildingTechReq(25, 3)]", "[0,51,-1]"},
    });
}

TEST_F(ResearchBuiltinsTest, ImaginedUnitsAndTheirNeutralAnswers) {
    // The arguments are vehicle, human and class, and lists compare by value. Class 0 gives human
    // 7 the same answer as naming the engineer class. Either the vehicle or the human may be 0 and
    // the other still counts, but with both 0, or with a first argument that is no vehicle, the
    // answer is seven zeros.
    ExpectResults({
        {"ImagineProperties(9, 7, 0) = ImagineProperties(9, 7, class_engineer)", "1"},
        {"ImagineProperties(9, 7, 0) = [0, 0, 0, 0, 0, 0, 0]", "0"},
        {"ImagineProperties(9, 1, 0) = ImagineProperties(9, 0, 0)", "1"},  // the depot is no crew
        {"ImagineProperties(0, 7, 0) = [0, 0, 0, 0, 0, 0, 0]", "0"},
        {"[ImagineProperties(7, 8, 0), ImagineProperties(9999, 7, 0), ImagineProperties(0, 0, 0)]",
         "[[0,0,0,0,0,0,0],[0,0,0,0,0,0,0],[0,0,0,0,0,0,0]]"},
    });
}

TEST_F(ResearchBuiltinsTest, CustomRatesFromTheRateTable) {
    // The level is capped at 50: 100 times 1.08 to the 50th is 4690.16, cut to 4690, while the 60
    // asked for would give over 10000. Level 0 returns the base whatever the rate, a base of 0
    // stays 0, and a negative level lowers the value.
    ExpectResults({
        {"GetCustomRate(100, 4, 60)", "4690"},  // 1.08 to the 50th
        {"[GetCustomRate(100, 9, 0), GetCustomRate(100, 0, 5), GetCustomRate(100, 1, -20)]", "[100,0,82]"},
    });
}

}  // namespace
}  // namespace zorl::testing
