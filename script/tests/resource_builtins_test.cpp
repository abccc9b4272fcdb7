// The built-ins of the economy run as mission scripts on the base fixture: the pool words and their lists, what the
// carriers carry and take (with the limits of 10 and 100 and the false answer when a store had to be cut), crates
// on hexes and in areas (a crate still falling not counted), the building list of a base, the buildings under
// construction, which teams know a resource source, and the artefact tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/tests/base_world_fixture.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/map_markers.h"
#include "world/object_table.h"

namespace zorl::testing {
namespace {

using world::tclovek;
using world::tvehicle;

// The helpers write and read the carriers' records directly, so that the starting state and the
// check afterwards do not lean on the built-ins under test. Numbers such as building 1 and the
// unknown 9999 stand in the lists as elements that carry nothing.
class ResourceBuiltinsTest : public BaseWorldTest {
protected:
    static void Carry(int32_t number, int32_t material, int32_t amount) {
        HumanAt(number)->cargoMaterial = material;
        HumanAt(number)->cargoAmount = amount;
    }
    // The vehicle's four amounts; the total is their sum.
    static void Load(std::initializer_list<int32_t> amounts) {
        tvehicle* vehicle = VehicleAt(CargoVehicle);
        vehicle->cargoTotal = 0;
        // The index is the material's code, which starts at 1, and cargo[0] is left alone:
        // Load({0, 0, 95, 0}) puts 95 in cargo[3] and in the total. A shorter list would leave the
        // later amounts as they were, so the callers pass all four.
        int32_t m = 1;
        for (int32_t a : amounts) {
            vehicle->cargo[m++] = a;
            vehicle->cargoTotal += a;
        }
    }
    // The total is read from its own field and not summed again, so a built-in that changed an
    // amount but not the total shows up in the last number.
    static std::vector<int32_t> VehicleLoad() {
        const tvehicle* vehicle = VehicleAt(CargoVehicle);
        return {vehicle->cargo[1], vehicle->cargo[2], vehicle->cargo[3], vehicle->cargo[4], vehicle->cargoTotal};
    }
    static std::vector<int32_t> HumanLoad(int32_t number) {
        return {HumanAt(number)->cargoMaterial, HumanAt(number)->cargoAmount};
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Pools

TEST_F(ResourceBuiltinsTest, PoolWordsOneToSevenAndNothingOutsideThem) {
    world::ResourcePool* pool = world::PoolOfBase(1);
    // The pool is written through the pointer next, so a null one has to stop the test here.
    ASSERT_NE(pool, nullptr);
    *pool = {1, 120, 30, 7, 40, 60, 50, 70, 80};
    // The rows work on one pool in the order written, so the plain reads come before the changes.
    // GetResources gives words 1 to 4 and GetEnergy words 4 to 7, the 40 standing in both. The
    // items of a row run left to right: AddResourceType answers 1 and the read after it sees 30 -
    // 50 = -20. The sum 120 + 2147483647 wraps round 32 bits to -2147483529.
    ExpectResults({
        {"GetResources(1)", "[120,30,7,40]"},
        {"GetEnergy(1)", "[40,60,50,70]"},
        {"[GetResources(2), GetEnergy(0), GetResources(-1)]", "[[],[],[]]"},
        {"[GetResourceType(1, 1), GetResourceType(1, 7), GetResourceType(1, 8), GetResourceType(1, 0)]",
         "[120,70,-1,-1]"},
        {"[GetResourceType(2, 1), GetResourceType(0, 1)]", "[-1,-1]"},
        {"[AddResourceType(1, 2, -50), GetResourceType(1, 2)]", "[1,-20]"},  // no limit either way
        {"[AddResourceType(1, 1, 2147483647), GetResourceType(1, 1)]", "[1,-2147483529]"},
        {"[SetResourceType(1, 3, 99), GetResourceType(1, 3)]", "[1,99]"},
        {"[AddResourceType(1, 8, 5), SetResourceType(1, -1, 5), AddResourceType(2, 1, 5), SetResourceType(0, 1, 5)]",
         "[0,0,0,0]"},
    });
    // AddResourceType(1, 8, 5) would have made this 85 had the index not been refused.
    EXPECT_EQ(pool->powerLevel, 80);  // the word after the seventh is out of reach
    EXPECT_EQ(pool->side, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Carriers

TEST_F(ResourceBuiltinsTest, CarrierTestsAndTheRoomLeft) {
    // Room is the limit less what is carried: engineer 7 has 10 - 4 = 6, engineer 8 with nothing
    // has 10, and vehicle 9 has 100 - 95 = 5.
    Carry(FirstEngineer, world::Material::Cans, 4);
    Load({0, 0, 95, 0});
    ExpectResults({
        {"[CanCarry(7), CanCarry(9), CanCarry(1), CanCarry(0)]", "[1,1,0,0]"},
        {"[Carry(7), Carry(8), Carry(9), Carry(1)]", "[1,0,1,0]"},
        {"[CanCarryNext(7), CanCarryNext(8), CanCarryNext(9)]", "[0,1,0]"},
        {"[CanCarryHowMuch(7), CanCarryHowMuch(8), CanCarryHowMuch(9)]", "[6,10,5]"},
        {"[CanCarryHowMuch(1), CanCarryHowMuch(0), CanCarryHowMuch(9999)]", "[0,0,0]"},
    });
    // At 90 the vehicle has exactly 10 left, which is enough for CanCarryNext; the 5 left before
    // were not.
    Load({0, 0, 90, 0});
    Carry(SecondEngineer, world::Material::Artefact, 1);
    ExpectResults({{"[CanCarryNext(9), CanCarryHowMuch(9), Carry(8)]", "[1,10,1]"}});
}

TEST_F(ResourceBuiltinsTest, CargoTypeAndAmountsOverAList) {
    Carry(FirstEngineer, world::Material::Cans, 4);
    Carry(SecondEngineer, world::Material::Cans, 6);
    Load({20, 0, 0, 3});  // 20 cans and artefact 3
    // The cans sum to 4 + 6 + 20 = 30, and mat_multi adds the vehicle's artefact number, 30 + 3 =
    // 33. The vehicle alone answers type 5, because it holds two kinds. Elements that carry
    // nothing do not disturb the type, and a material out of range, 6 or -1, sums to 0.
    ExpectResults({
        {"GetCargoType([7, 8])", "5"},  // a second cargo of the same kind too
        {"[GetCargoType([7]), GetCargoType([1, 7, 9999]), GetCargoType([]), GetCargoType([1])]", "[1,1,0,0]"},
        {"GetCargoType([9])", "5"},
        {"GetCargo([7, 8, 9], mat_multi)", "33"},  // the artefact's number counted with the rest
        {"[GetCargo([7, 8, 9], mat_cans), GetCargo([9], mat_artefact), GetCargo([7, 8, 9], mat_none)]", "[30,3,0]"},
        {"[GetCargo([7, 1, 9999], mat_cans), GetCargo([9], mat_oil), GetCargo([9], 6), GetCargo([9], -1)]",
         "[4,0,0,0]"},
    });
    // An empty carrier must not count as a second cargo: with the vehicle and engineer 8 emptied,
    // [9, 7] answers the cans that engineer 7 still holds.
    Load({0, 0, 0, 0});
    Carry(SecondEngineer, world::Material::None, 0);
    ExpectResults({{"[GetCargoType([8, 9]), GetCargoType([9, 7])]", "[0,1]"}});
}

// SetCargo replaces the whole load, whatever the material: 60 oil in the vehicle leaves none of
// its 95 aldurite. Too much is stored up to the limit and answered with 0, so 25 becomes 10 on the
// engineer and 150 becomes 100 in the vehicle. Material 0, or an amount of 0 or less, empties the
// carrier and answers 1, while mat_multi and -1 are refused before anything changes. A building in
// the list turns the answer to 0 for a real material, yet the vehicle after it is still served.
TEST_F(ResourceBuiltinsTest, SetCargoStoresWithinTheLimitsAndSaysWhenItCut) {
    const struct {
        const char* call;
        const char* result;
        std::vector<int32_t> human;    // material and amount of engineer 7 after
        std::vector<int32_t> vehicle;  // the four amounts and the total after
    } cases[] = {
        {"SetCargo([7], mat_oil, 25)", "0", {2, 10}, {0, 0, 95, 0, 95}},
        {"SetCargo([7], mat_oil, 6)", "1", {2, 6}, {0, 0, 95, 0, 95}},
        {"SetCargo([7], 0, 7)", "1", {0, 0}, {0, 0, 95, 0, 95}},
        {"SetCargo([7], mat_cans, 0)", "1", {0, 0}, {0, 0, 95, 0, 95}},
        {"SetCargo([7, 9], mat_oil, -4)", "1", {0, 0}, {0, 0, 0, 0, 0}},
        {"SetCargo([7], mat_multi, 3)", "0", {1, 4}, {0, 0, 95, 0, 95}},
        {"SetCargo([7, 9], -1, 3)", "0", {1, 4}, {0, 0, 95, 0, 95}},
        {"SetCargo([9], mat_oil, 60)", "1", {1, 4}, {0, 60, 0, 0, 60}},
        {"SetCargo([9], mat_oil, 150)", "0", {1, 4}, {0, 100, 0, 0, 100}},
        {"SetCargo([7, 9], mat_artefact, 2)", "1", {4, 2}, {0, 0, 0, 2, 2}},
        {"SetCargo([1, 9], mat_cans, 5)", "0", {1, 4}, {5, 0, 0, 0, 5}},  // the depot carries nothing
        {"SetCargo([1, 9999, 9], 0, 5)", "1", {1, 4}, {0, 0, 0, 0, 0}},
    };
    // The start is rebuilt for each row, so the rows do not depend on one another and an untouched
    // carrier reads {1, 4} or {0, 0, 95, 0, 95}.
    for (const auto& c : cases) {
        Carry(FirstEngineer, world::Material::Cans, 4);
        Load({0, 0, 95, 0});
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(HumanLoad(FirstEngineer), c.human) << c.call;
        EXPECT_EQ(VehicleLoad(), c.vehicle) << c.call;
    }
}

// AddCargo keeps what is there. The vehicle's limit of 100 is on its total over the materials, so
// beside 95 aldurite 250 oil is cut to 5. An engineer with another material is left as before and
// turns the answer to 0.
TEST_F(ResourceBuiltinsTest, AddCargoFillsUpToTheLimitsAndLeavesAnotherMaterialAlone) {
    // One refusal does not end the list: in [7, 8] with 5 cans engineer 7 goes from 4 to 9 though
    // engineer 8, with oil, takes none. Adding mat_none or an amount of 0 changes nothing and
    // still answers 1.
    const struct {
        const char* call;
        const char* result;
        std::vector<int32_t> human;    // engineer 7, carrying 4 cans before
        std::vector<int32_t> oilMan;   // engineer 8, carrying 3 oil before
        std::vector<int32_t> vehicle;  // 95 aldurite before
    } cases[] = {
        {"AddCargo([9], mat_aldurit, 10)", "0", {1, 4}, {2, 3}, {0, 0, 100, 0, 100}},
        {"AddCargo([9], mat_aldurit, 5)", "1", {1, 4}, {2, 3}, {0, 0, 100, 0, 100}},
        {"AddCargo([9], mat_cans, 3)", "1", {1, 4}, {2, 3}, {3, 0, 95, 0, 98}},
        {"AddCargo([9], mat_oil, 250)", "0", {1, 4}, {2, 3}, {0, 5, 95, 0, 100}},
        {"AddCargo([8], mat_cans, 2)", "0", {1, 4}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([7, 8], mat_cans, 5)", "0", {1, 9}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([7], mat_cans, 7)", "0", {1, 10}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([7, 9], mat_cans, 5)", "1", {1, 9}, {2, 3}, {5, 0, 95, 0, 100}},
        {"AddCargo([7, 8, 9], mat_none, 5)", "1", {1, 4}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([7, 8, 9], mat_oil, 0)", "1", {1, 4}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([7, 8, 9], mat_multi, 1)", "0", {1, 4}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([7, 8, 9], -2, 1)", "0", {1, 4}, {2, 3}, {0, 0, 95, 0, 95}},
        {"AddCargo([1, 8], mat_oil, 1)", "0", {1, 4}, {2, 4}, {0, 0, 95, 0, 95}},  // the depot is no carrier
    };
    for (const auto& c : cases) {
        Carry(FirstEngineer, world::Material::Cans, 4);
        Carry(SecondEngineer, world::Material::Oil, 3);
        Load({0, 0, 95, 0});
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(HumanLoad(FirstEngineer), c.human) << c.call;
        EXPECT_EQ(HumanLoad(SecondEngineer), c.oilMan) << c.call;
        EXPECT_EQ(VehicleLoad(), c.vehicle) << c.call;
    }
}

TEST_F(ResourceBuiltinsTest, ACargoChangeRefreshesTheInfoPanelOfAnElementItShows) {
    world::MainSelectedObject = VehicleAt(CargoVehicle);
    // The refresh follows the store and not the answer: 300 oil is cut to 100 and answers 0, yet
    // the panel has a new amount to show.
    const struct {
        const char* call;
        const char* result;
        bool refreshed;
    } cases[] = {
        {"SetCargo([7], mat_oil, 3)", "1", false},   {"SetCargo([7, 9], mat_oil, 3)", "1", true},
        {"AddCargo([7], mat_oil, 3)", "1", false},   {"AddCargo([9], mat_oil, 300)", "0", true},
        {"AddCargo([9], mat_multi, 3)", "0", false},  // refused before any element
    };
    for (const auto& c : cases) {
        Carry(FirstEngineer, world::Material::None, 0);
        Load({0, 0, 0, 0});
        // Cleared per row, or the true of the second row would still stand when the third expects
        // false.
        world::InfoRefreshPending = false;
        ExpectResults({{c.call, c.result}});
        EXPECT_EQ(world::InfoRefreshPending, c.refreshed) << c.call;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Crates

TEST_F(ResourceBuiltinsTest, AFallingCrateStandsOnItsHexButTheAreaCountsItOnlyOnceDown) {
    Crate(21, 15, world::Material::Cans, 3);        // 10
    Crate(22, 15, world::Material::Cans, 2, true);  // 11, still falling
    Crate(23, 16, world::Material::Oil, 4);         // 12
    Crate(5, 20, world::Material::Cans, 5);         // 13, outside the area
    // A hex read takes the falling crate, type 1 and amount 2. The area's cans are 3, from crate
    // 10 alone, for crate 11 is not down and crate 13 lies outside. An area without crates sums to
    // 0, but its list is no value at all, shown as ---, and not an empty list.
    ExpectResults({
        {"[GetResourceTypeXY(22, 15), GetResourceAmountXY(22, 15)]", "[1,2]"},
        {"[GetResourceTypeXY(12, 12), GetResourceAmountXY(12, 5), GetResourceTypeXY(0, 0), GetResourceAmountXY(99, 1)]",
         "[---,---,---,---]"},
        {"[GetResourceArea(1, mat_cans), GetResourceArea(1, mat_oil), GetResourceArea(1, mat_aldurit)]", "[3,4,0]"},
        {"GetListOfCratesInArea(1)", "[21,15,23,16]"},
        {"[GetResourceArea(2, mat_cans), GetListOfCratesInArea(2), GetListOfCratesInArea(0)]", "[0,---,---]"},
    });
    // After 65 ticks crate 11 counts as down: the cans go to 3 + 2 = 5 and its hex joins the list
    // between those of crates 10 and 12.
    world::CurrentTick += 65;
    ExpectResults({
        {"GetResourceArea(1, mat_cans)", "5"},
        {"GetListOfCratesInArea(1)", "[21,15,22,15,23,16]"},
    });
}

TEST_F(ResourceBuiltinsTest, ChangingAndErasingCrates) {
    Crate(21, 15, world::Material::Cans, 3);        // 10
    Crate(22, 15, world::Material::Cans, 2, true);  // 11
    Crate(23, 16, world::Material::Oil, 4);         // 12
    Crate(5, 20, world::Material::Cans, 5);         // 13
    ExpectResults({
        {"[ChangeResourceAmountXY(21, 15, 4), GetResourceAmountXY(21, 15)]", "[---,4]"},
        {"[ChangeResourceAmountXY(12, 5, 0), ChangeResourceAmountXY(12, 12, 0), ChangeResourceAmountXY(0, 0, 0)]",
         "[---,---,---]"},
        {"[ChangeResourceAmountXY(23, 16, 0), GetResourceTypeXY(23, 16)]", "[---,---]"},
    });
    // An amount of 0 removes the crate's record from the object table and does not leave an empty
    // crate behind.
    EXPECT_EQ(world::ObjectAt(12), nullptr);
    EXPECT_NE(HumanAt(FirstEngineer), nullptr);  // the engineer's hex holds no crate
    EXPECT_EQ(world::MapCell(12, 5).occupant, HumanAt(FirstEngineer));

    // The first erase takes crates 10 and 11 and answers their count, so the same call again
    // answers 0. Crate 13 is cans as well and stays, because it lies outside the area.
    ExpectResults({
        {"EraseResourceArea(1, mat_cans)", "2"},  // the falling one too
        {"[EraseResourceArea(1, mat_cans), EraseResourceArea(2, mat_cans), EraseResourceArea(0, mat_cans)]", "[0,0,0]"},
    });
    EXPECT_EQ(world::ObjectAt(10), nullptr);
    EXPECT_EQ(world::ObjectAt(11), nullptr);
    EXPECT_NE(world::ObjectAt(13), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings of a base

TEST_F(ResourceBuiltinsTest, TheBuildListOfABaseBeginsWithItsDepotAndSplitsTheLaboratory) {
    // The extensions' slots of the factory at (18, 10) facing 0: 3 steps in direction 2 facing 5, 3 in direction 4
    // facing 1.
    ExpectResults({
        {"GetBuildList(1)", "[[0,10,10,2],[3,18,10,0],[16,21,13,5],[18,15,10,1],[13,6,16,0],[10,6,16,0],[32,14,16,0]]"},
        {"GetBuildList([6, 7, 5, 9999, 1])", "[[32,14,16,0],[13,6,16,0],[10,6,16,0],[0,10,10,2]]"},
        {"[GetBuildList(2), GetBuildList(0), GetBuildList([])]", "[[],[],[]]"},
    });
    // An entry is kind, x, y and direction. The kind differs from the second number given to Make:
    // 8 comes back as 11 and 7 as 6, while 3, 20, 3 and 24, 3, 0 come through as given.
    Make(10, 8, 3, 20, 3, 1, 12);  // a half laboratory, its half of the aldurite kind
    Make(11, 7, 24, 3, 0);         // a laboratory without halves
    ExpectResults({{"GetBuildList([10, 11])", "[[11,3,20,3],[6,24,3,0]]"}});
}

TEST_F(ResourceBuiltinsTest, BuildingsInProgressOfASide) {
    ExpectResults({{"[BuildingsInProgress(1), BuildingsInProgress(2)]", "[0,0]"}});
    BuildingAt(Bunker)->activity = world::actUnderConstruction;
    ExpectResults({{"[BuildingsInProgress(1), BuildingsInProgress(2), BuildingsInProgress(-1)]", "[1,0,0]"}});
    // The activity still says under construction, so the count must look at both fields.
    BuildingAt(Bunker)->placed = false;
    ExpectResults({{"BuildingsInProgress(1)", "0"}});
}

// ---------------------------------------------------------------------------------------------------------------
// Resource sources

TEST_F(ResourceBuiltinsTest, ASourceMadeKnownToASideIsKnownToItsWholeTeam) {
    world::SideTeam[3] = world::SideTeam[1];
    ASSERT_TRUE(world::AddMapMarker(26, 5, world::MarkerKind::OilSource, 4));  // known to team 4 alone
    // The first row shows the source hidden from sides 1 and 3, without which the later 1 for side
    // 3 would prove nothing. A hex without a source, (26, 6), and a side out of range, 9 or -1,
    // answer 0.
    ExpectResults({
        {"[GetResourceVisibility(26, 5, 4), GetResourceVisibility(26, 5, 1), GetResourceVisibility(26, 5, 3)]",
         "[1,0,0]"},
        {"SetResourceVisibility(26, 5, 1)", "1"},
        {"[GetResourceVisibility(26, 5, 3), GetResourceVisibility(26, 5, 2)]", "[1,0]"},
        {"[SetResourceVisibility(26, 6, 1), GetResourceVisibility(26, 6, 1)]", "[0,0]"},
        {"[SetResourceVisibility(26, 5, 9), GetResourceVisibility(26, 5, -1)]", "[0,0]"},
    });
}

TEST_F(ResourceBuiltinsTest, TheSourcesOfAnAreaRowByRow) {
    // The markers are added out of row order and the list still begins with row 14. The teleport
    // exit is left out, being no resource.
    ASSERT_TRUE(world::AddMapMarker(24, 17, world::MarkerKind::AlduriumSource, -1));
    ASSERT_TRUE(world::AddMapMarker(22, 16, world::MarkerKind::TeleportExit, -1));
    ASSERT_TRUE(world::AddMapMarker(21, 14, world::MarkerKind::OilSource, -1));
    ASSERT_TRUE(world::AddMapMarker(26, 5, world::MarkerKind::OilSource, -1));  // outside
    // Each source takes three numbers, x, y and kind: 21, 14, 1 for the oil and 24, 17, 2 for the
    // other.
    ExpectResults({
        {"GetListOfResourcesInArea(1)", "[21,14,1,24,17,2]"},
        {"[GetListOfResourcesInArea(2), GetListOfResourcesInArea(0)]", "[---,---]"},
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Artefacts

TEST_F(ResourceBuiltinsTest, ArtefactTablesTakeSidesZeroToEightAndEntriesOneToFifteen) {
    ExpectResults({
        {"[SetArtifactRes(2, true), SetArtifactRes(0, true), SetArtifactRes(9, true), SetArtifactRes(-1, true)]",
         "[1,1,0,0]"},
        {"[SetArtifactUse(3, 15, 70000, -2), SetArtifactUse(3, 1, art_place, art_unit)]", "[1,1]"},
        {"[SetArtifactUse(3, 16, 1, 1), SetArtifactUse(3, 0, 1, 1), SetArtifactUse(9, 1, 1, 1)]", "[0,0,0]"},
        {"SetArtifactRes(0, false)", "1"},
    });
    EXPECT_EQ(world::ArtifactResearch[2], 1);
    EXPECT_EQ(world::ArtifactResearch[0], 0);
    // The pair is stored in 16 bits: 70000 - 65536 = 4464, while -2 fits as it is.
    EXPECT_EQ(world::ArtifactUse[3][15], (std::array<int16_t, 2>{4464, -2}));
    EXPECT_EQ(world::ArtifactUse[3][1], (std::array<int16_t, 2>{3, 4}));
    EXPECT_EQ(world::ArtifactUse[3][2], (std::array<int16_t, 2>{0, 0}));
}

TEST_F(ResourceBuiltinsTest, AnArtefactIsFoundOffTheTableFirstThenByObjectNumber) {
    Load({0, 0, 0, 2});                                   // artefact 2 in vehicle 9
    Crate(3, 20, world::Material::Artefact, 2);           // 10
    Crate(4, 21, world::Material::Artefact, 3);           // 11
    Carry(SecondEngineer, world::Material::Artefact, 1);  // a human carries the first
    // Artefact 2 is both in vehicle 9 and in crate 10; the answer [16,18] is the vehicle's hex,
    // the lower number. Artefact 1 is found at the hex of the engineer carrying it. A number that
    // is not found answers 0 instead of a pair.
    ExpectResults({
        {"[FindArtifact(2), FindArtifact(3), FindArtifact(1)]", "[[16,18],[4,21],[13,5]]"},
        {"[FindArtifact(4), FindArtifact(0), FindArtifact(-1)]", "[0,0,0]"},
    });
    world::tcratecreate record;
    record.id = -1;  // kept off the table
    record.placed = true;
    record.x = 8;
    record.y = 20;
    record.material = world::Material::Artefact;
    record.amount = 2;
    ASSERT_NE(world::NewCrateObject(record), nullptr);
    // With the vehicle no longer placed, crate 10 at (3, 20) would be next by number; the answer
    // [8,20] shows the crate without a number going first.
    VehicleAt(CargoVehicle)->placed = false;
    Crate(6, 22, world::Material::Artefact, 3)->placed = false;
    ExpectResults({{"[FindArtifact(2), FindArtifact(3)]", "[[8,20],[4,21]]"}});
}

}  // namespace
}  // namespace zorl::testing
