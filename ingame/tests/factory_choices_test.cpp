// The choice lists of a selected workshop, factory or bunker, on the tiny rules with the extensions their parts are
// made in set by each test, worked out by hand; and what the lists write into their building.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "ingame/input/panel_model.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"

namespace ingame {
namespace {

namespace tiny = fixtures::tiny;

constexpr int32_t TrackType = 30;   // an extension of kind 16
constexpr int32_t LaserType = 31;   // kind 25
constexpr int32_t Kind18Type = 32;  // kind 18
constexpr int32_t NationBWorkshop = 13;

class FactoryChoicesTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        FactoryChoiceLists = {};
        AddType(TrackType, world::BuildingKind::ExtTrack);
        AddType(LaserType, world::BuildingKind::ExtLaser);
        AddType(Kind18Type, 18);
        // Where the tiny rules' parts are made: the small chassis, combustion engine, manual control and rifle
        // anywhere; the long chassis and the cargo bay with a track extension; the solar engine in a workshop; the
        // gun in a factory.
        world::tdefvehicles& rules = world::DefVehicles;
        rules.chassis[tiny::SmallChassis].producedIn = 0;
        rules.chassis[tiny::LongChassis].producedIn = world::BuildingKind::ExtTrack;
        rules.engine[tiny::Combustion].producedIn = 0;
        rules.engine[tiny::Solar].producedIn = world::BuildingKind::Workshop;
        rules.control[tiny::Manual].producedIn = 0;
        rules.weapon[tiny::Rifle].producedIn = 0;
        rules.weapon[tiny::Gun].producedIn = world::BuildingKind::Factory;
        rules.weapon[tiny::CargoBay].producedIn = world::BuildingKind::ExtTrack;
        workshop = Building(1, tiny::Workshop, 1);
    }
    void TearDown() override {
        FactoryChoiceLists = {};
        SimulationTest::TearDown();
    }

    static void AddType(int32_t type, int32_t kind) {
        world::tdefbuilding& b = world::DefBuildings.building[static_cast<size_t>(type)];
        b = {};
        b.ident = "a_ext" + std::to_string(type);
        b.nation = 1;
        b.kind = kind;
        b.isExtension = kind >= world::BuildingKind::ExtTrack && kind <= world::BuildingKind::ExtLaser;
    }
    static world::tbuilding* Building(int32_t side, int32_t type, int32_t nation) {
        world::tbuilding* b = Put<world::tbuilding>(0, side, 3, 3);
        b->placed = true;
        b->buildingType = static_cast<uint8_t>(type);
        b->nation = static_cast<uint8_t>(nation);
        b->userInterface.Fill(1);
        return b;
    }
    // The slot's extension of the type, finished.
    static void Extend(world::tbuilding& factory, int32_t slot, int32_t type) {
        world::tbuilding* extension = Building(factory.side, type, factory.nation);
        factory.extensionSlots[slot] = extension;
        extension->extensionOf() = &factory;
    }
    static void Research(int32_t side, int32_t technology) { world::SideTechState[technology][side].researched = 1; }

    // A list as "index name" entries joined by ", ", its choice after a "|".
    static std::string List(int32_t k) {
        const FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(k)];
        std::string text;
        for (const FactoryChoice& entry : list.entries) {
            std::string name;
            for (char16_t c : entry.name) name += static_cast<char>(c);
            text += (text.empty() ? "" : ", ") + std::to_string(entry.index) + " " + name;
        }
        return text + " | " + std::to_string(list.choice);
    }

    world::tbuilding* workshop = nullptr;
};

TEST_F(FactoryChoicesTest, AWorkshopListsWhatItsNationResearchedAndItsExtensionsAllow) {
    Extend(*workshop, 1, TrackType);
    Research(1, 2);
    Research(1, 3);
    workshop->userInterface[1] = tiny::LongChassis;
    workshop->userInterface[2] = tiny::Solar;
    workshop->userInterface[4] = tiny::CargoBay;
    UpdateFactoryChoices(workshop);
    EXPECT_EQ(FactoryChoiceLists.owner.get(), workshop);
    EXPECT_EQ(List(ChoiceList::Chassis), "1 Small wheeled, 2 Long tracked | 2");
    EXPECT_EQ(List(ChoiceList::Engines), "1 Combustion, 2 Solar | 2");
    EXPECT_EQ(List(ChoiceList::Controls), "1 Manual | 1");
    // The gun is made in a factory only.
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle, 12 Cargo bay | 2");
    EXPECT_EQ(workshop->userInterface[1], tiny::LongChassis);
    EXPECT_EQ(workshop->userInterface[4], tiny::CargoBay);

    // Without the extension and the solar cells; a chosen part that is not offered gives the first entry, which the
    // building takes.
    world::SideTechState[2][1].researched = 0;
    workshop->extensionSlots[1] = nullptr;
    UpdateFactoryChoices(workshop);
    EXPECT_EQ(List(ChoiceList::Chassis), "1 Small wheeled | 1");
    EXPECT_EQ(List(ChoiceList::Engines), "1 Combustion | 1");
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle | 1");
    EXPECT_EQ(workshop->userInterface[1], tiny::SmallChassis);
    EXPECT_EQ(workshop->userInterface[2], tiny::Combustion);
    EXPECT_EQ(workshop->userInterface[4], tiny::Rifle);

    // A factory makes the gun, with technology 3.
    world::tbuilding* factory = Building(1, tiny::Factory, 1);
    UpdateFactoryChoices(factory);
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle, 3 Gun | 1");
}

TEST_F(FactoryChoicesTest, NoResearchedEngineGivesOneEntryWithoutAnIndex) {
    world::DefVehicles.engine[tiny::Combustion].technology = 1;
    UpdateFactoryChoices(workshop);
    ASSERT_EQ(FactoryChoiceLists.lists[ChoiceList::Engines].entries.size(), 1u);
    EXPECT_EQ(FactoryChoiceLists.lists[ChoiceList::Engines].entries[0],
              (FactoryChoice{core::GetText(NoEngineText), NoEngineIndex}));
    EXPECT_EQ(workshop->userInterface[2], NoEngineIndex);
}

TEST_F(FactoryChoicesTest, ControlsOfTechnology3OnlyForNation2AndKind25WeaponsNeedKind18) {
    world::DefVehicles.control[tiny::Manual].technology = 3;
    Research(1, 3);
    Research(2, 3);
    UpdateFactoryChoices(workshop);
    EXPECT_EQ(List(ChoiceList::Controls), " | 1");
    world::tbuilding* second = Building(2, NationBWorkshop, 2);
    UpdateFactoryChoices(second);
    EXPECT_EQ(List(ChoiceList::Controls), "1 Manual | 1");

    world::DefVehicles.weapon[tiny::CargoBay].producedIn = world::BuildingKind::ExtLaser;
    Extend(*workshop, 1, LaserType);
    UpdateFactoryChoices(workshop);
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle | 1");
    Extend(*workshop, 2, Kind18Type);
    UpdateFactoryChoices(workshop);
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle, 12 Cargo bay | 1");
}

TEST_F(FactoryChoicesTest, AListKeepsItsFirstFifteenEntries) {
    for (int32_t w = 100; w < 120; ++w) {
        world::tdefweapon& weapon = world::DefVehicles.weapon[static_cast<size_t>(w)];
        weapon.name = "W" + std::to_string(w);
        weapon.nation = 1;
        weapon.producedIn = 0;
    }
    UpdateFactoryChoices(workshop);
    const std::vector<FactoryChoice>& weapons = FactoryChoiceLists.lists[ChoiceList::Weapons].entries;
    ASSERT_EQ(weapons.size(), 15u);
    EXPECT_EQ(weapons[0].index, tiny::Rifle);
    EXPECT_EQ(weapons[1].index, 100);
    EXPECT_EQ(weapons[14].index, 113);
}

TEST_F(FactoryChoicesTest, ABunkerListsTheFarReachingWeaponsItsBaseCanMake) {
    world::tbuilding* bunker = Building(1, tiny::Bunker, 1);
    bunker->baseNumber = 4;
    workshop->baseNumber = 4;
    bunker->userInterface[4] = tiny::Gun;
    UpdateFactoryChoices(bunker);
    // The rifle reaches 7; the gun lacks its technology; the cargo bay has no attack.
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle | 1");
    EXPECT_EQ(List(ChoiceList::Chassis), " | 1");
    Research(1, 3);
    world::DefVehicles.weapon[tiny::Gun].producedIn = world::BuildingKind::Workshop;
    bunker->userInterface[4] = tiny::Gun;  // the update above chose the rifle for it
    UpdateFactoryChoices(bunker);
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle, 3 Gun | 2");
    // A weapon of negative sight counts too; a workshop of another base does not.
    world::DefVehicles.weapon[tiny::CargoBay].sight = -1;
    world::DefVehicles.weapon[tiny::CargoBay].producedIn = 0;
    UpdateFactoryChoices(bunker);
    EXPECT_EQ(List(ChoiceList::Weapons), "2 Rifle, 3 Gun, 12 Cargo bay | 2");
    workshop->baseNumber = 5;
    UpdateFactoryChoices(bunker);
    EXPECT_EQ(List(ChoiceList::Weapons), " | 1");
    EXPECT_EQ(bunker->userInterface[4], tiny::Gun);  // no entry: nothing written
}

TEST_F(FactoryChoicesTest, AChoiceReachesTheBuildingUntilTheBuildingIsGone) {
    Extend(*workshop, 1, TrackType);
    UpdateFactoryChoices(workshop);
    FactoryChoiceLists.lists[ChoiceList::Chassis].choice = 2;
    FactoryChoiceLists.lists[ChoiceList::Weapons].choice = 2;
    ApplyFactoryChoices();
    EXPECT_EQ(workshop->userInterface[1], tiny::LongChassis);
    EXPECT_EQ(workshop->userInterface[4], tiny::CargoBay);
    // A choice that names no entry writes nothing.
    FactoryChoiceLists.lists[ChoiceList::Chassis].choice = 3;
    ApplyFactoryChoices();
    EXPECT_EQ(workshop->userInterface[1], tiny::LongChassis);

    // The workshop goes; a new record may take its storage. The owner reads as none and a choice writes nothing.
    world::ReleaseObjectRecord(workshop);
    workshop = nullptr;
    world::tbuilding* newcomer = Building(1, tiny::Workshop, 1);
    EXPECT_EQ(FactoryChoiceLists.owner.get(), nullptr);
    FactoryChoiceLists.lists[ChoiceList::Chassis].choice = 2;
    ApplyFactoryChoices();
    EXPECT_EQ(newcomer->userInterface[1], 1);
}

TEST_F(FactoryChoicesTest, TheOwnerOfTheMainObject) {
    world::tbuilding* factory = Building(1, tiny::Factory, 1);
    Extend(*factory, 1, TrackType);
    world::tbuilding* track = factory->extensionSlots[1].get();
    world::tclovek* worker = Put<world::tclovek>(0, 1, 3, 3);
    worker->container = workshop;
    EXPECT_EQ(FactoryChoiceOwnerOf(worker), workshop);
    EXPECT_EQ(FactoryChoiceOwnerOf(track), factory);
    EXPECT_EQ(FactoryChoiceOwnerOf(factory), factory);
    track->extensionOf() = nullptr;
    EXPECT_EQ(FactoryChoiceOwnerOf(track), nullptr);
    world::MainSelectedObject = worker;
    UpdateMainFactoryChoices();
    EXPECT_EQ(FactoryChoiceLists.owner.get(), workshop);
    // Anything but a workshop, factory, bunker or turret: no owner, no lists.
    world::MainSelectedObject = nullptr;
    UpdateMainFactoryChoices();
    EXPECT_EQ(FactoryChoiceLists.owner.get(), nullptr);
    EXPECT_TRUE(FactoryChoiceLists.lists[ChoiceList::Chassis].entries.empty());
    UpdateFactoryChoices(track);
    EXPECT_EQ(FactoryChoiceLists.owner.get(), nullptr);
}

}  // namespace
}  // namespace ingame
