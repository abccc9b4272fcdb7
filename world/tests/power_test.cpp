// Base power: the recount of a pool and the plants it runs, what factories and labs draw, and the tests of whether a
// building can work.
#include "world/power.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/random_streams.h"
#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Drives the power rules of a base through a small world: plants and consumers join one base,
// RecountBasePool settles which plants run, and the pool's demand, output, supply and power level
// are compared with worked figures. Other tests ask single buildings for their draw, nominal power
// or fitness to work, and the last checks the random roll at partial power. Power figures sit in
// global building types, so a change reaches each building of that kind. SetUp must run after a
// world reset, because it restores these figures and the base.
constexpr int32_t OilPlant = 26;
constexpr int32_t SolarPlant = 27;
constexpr int32_t AldurPlant = 28;

class PowerTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        Upgrades[50].level.fill(30);  // solar output
        Upgrades[23].level.fill(25);  // aldurite output
        // Negative power marks a producer. The oil plant yields the 20 given here, while the -1 of
        // the other two is not their output: that comes from the upgrade levels above, 30 and 25.
        SetPower(OilPlant, -20);
        SetPower(SolarPlant, -1);
        SetPower(AldurPlant, -1);
        base_ = AddBase(1, 0, 0);
    }

    static void SetPower(int32_t kind, int32_t power) { DefBuildings.building[TypeOfKind(kind)].power = power; }

    // A placed building of the test's base.
    tbuilding* InBase(int32_t kind, uint32_t activity = 0) const {
        tbuilding* building = Building(kind);
        building->placed = true;
        building->baseNumber = base_;
        building->activity = activity;
        return building;
    }
    // A consumer drawing `power` while it works.
    tbuilding* Consumer(int32_t power) const {
        // The draw belongs to the kind, not to the building, so a later call also changes the
        // Armouries placed earlier.
        SetPower(BuildingKind::Armoury, power);
        return InBase(BuildingKind::Armoury, actProduce);
    }
    ResourcePool& Pool() const { return *PoolOfBase(base_); }

    // A factory staffed with a mechanic, producing a vehicle whose chassis is made in extension kind 16.
    tbuilding* ProducingFactory() const {
        DefVehicles.chassis[1] = {};
        DefVehicles.chassis[1].producedIn = BuildingKind::ExtTrack;
        tbuilding* factory = InBase(BuildingKind::Factory, actProduce);
        // This entry picks the chassis being made, here the one set up above, and with it the
        // extension the factory needs.
        factory->research[1] = 1;
        PutInside(Human(HumanClass::Mechanic), factory);
        return factory;
    }
    tbuilding* Extension(tbuilding& factory, int32_t slot, int32_t kind, uint32_t activity) const {
        tbuilding* extension = InBase(kind, activity);
        // The link is set both ways, from the factory's slot to the extension and back.
        factory.extensionSlots[slot] = extension;
        extension->extensionOf() = &factory;
        return extension;
    }

    int16_t base_ = 0;
};

TEST_F(PowerTest, TheRecountRunsPlantsInNumberOrderUntilTheSupplyMeetsTheDemand) {
    struct Plant {
        int32_t kind;
        uint32_t activity;     // before
        uint32_t activityNow;  // after
    };
    struct Case {
        const char* name;
        int32_t demand;
        std::vector<Plant> plants;
        // Output counts standby plants as well as running ones, but not those switched off: two
        // oil plants give 40 even when one is enough.
        int32_t output;
        // Supply counts running plants only. For a demand of 15, one oil plant runs and gives 20
        // while the other waits.
        int32_t supply;
        // A percentage, cut to a whole number and held at 100: 20 of 70 gives 28. No demand counts
        // as 100.
        int32_t level;
    };
    // In the activity values, 28 is running, 31 standby and 29 switched off. Solar plants go ahead
    // of oil whatever their order: in the row with a demand of 30 the oil plant comes first, yet
    // solar covers the need and oil goes to standby.
    const Case cases[] = {
        {"no demand: full power, the plant on standby", 0, {{OilPlant, 28, 31}}, 20, 0, 100},
        {"solar 30 and two oil plants of 20 for 70",
         70,
         {{SolarPlant, 28, 28}, {OilPlant, 28, 28}, {OilPlant, 31, 28}},
         70,
         70,
         100},
        {"a shortfall truncates the level", 70, {{OilPlant, 28, 28}}, 20, 20, 28},
        {"the first oil plant in number order runs", 15, {{OilPlant, 28, 28}, {OilPlant, 28, 31}}, 40, 20, 100},
        {"oil stays idle where the solar plants cover the need",
         30,
         {{OilPlant, 28, 31}, {SolarPlant, 28, 28}},
         50,
         30,
         100},
        {"aldurite runs always", 20, {{OilPlant, 28, 31}, {AldurPlant, 28, 28}}, 45, 25, 100},
        {"a plant switched off stays off", 20, {{OilPlant, 29, 29}}, 0, 0, 0},
        {"an idle plant starts", 20, {{OilPlant, 0, 28}}, 20, 20, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorldState();
        // The reset drops what the previous row built, so the base and power figures must be made
        // again before anything is placed.
        SetUp();
        if (c.demand > 0) Consumer(c.demand);
        std::vector<tbuilding*> plants;
        for (const Plant& p : c.plants) plants.push_back(InBase(p.kind, p.activity));
        RecountBasePool(Pool());
        EXPECT_EQ(Pool().demand, c.demand);
        EXPECT_EQ(Pool().output, c.output);
        EXPECT_EQ(Pool().supply, c.supply);
        EXPECT_EQ(Pool().powerLevel, c.level);
        for (size_t i = 0; i < plants.size(); ++i) EXPECT_EQ(plants[i]->activity, c.plants[i].activityNow) << i;
        // The flag must be down again after the recount; outside one, asking for a building's
        // demand must not switch extensions.
        EXPECT_FALSE(BaseRecountActive);
    }
}

TEST_F(PowerTest, TheRecountLeavesOutWhatCannotDrawOrProduce) {
    tbuilding* idle = InBase(OilPlant);
    idle->level = 5;
    tbuilding* wrecked = InBase(OilPlant, 28);
    // With 250 lives the plant is left out: the output below is 20, from the idle plant alone, and
    // this one's activity stays as it was.
    wrecked->lives = 250;
    Consumer(30)->activity = actUnderConstruction;
    Consumer(30)->activity = actBroken;
    tbuilding* elsewhere = Consumer(30);
    elsewhere->baseNumber = 0;
    SetPower(BuildingKind::ExtTrack, 40);
    // An extension with no factory adds nothing, though it is producing and its kind draws 40;
    // extensions are counted through their factory.
    InBase(BuildingKind::ExtTrack, actProduce);
    // This sets the draw of all four Armouries to 10, but only this one both works and belongs to
    // the base, so the demand is 10.
    Consumer(10);
    RecountBasePool(Pool());
    EXPECT_EQ(Pool().demand, 10);
    EXPECT_EQ(Pool().nominal, 10);
    EXPECT_EQ(Pool().output, 20);
    EXPECT_EQ(idle->activity, actGenerate);
    EXPECT_TRUE(idle->activityFlag);
    EXPECT_EQ(idle->activityValue1, 60);  // (level + 10) x 4
    EXPECT_EQ(idle->activityValue2, 1);
    EXPECT_EQ(wrecked->activity, actGenerate);

    const ResourcePool before = Pool();
    // Neither a recount during loading nor one for a base number past the end may touch the pool.
    // Demand must stay at 10 although the new consumer has raised the real need.
    GameStateLoading = true;
    Consumer(50);
    RecountBases(0);
    // Cleared before the next call, so that only the unknown base number can explain why nothing
    // changes there.
    GameStateLoading = false;
    RecountBases(base_ + 1);
    EXPECT_EQ(Pool().demand, before.demand);
    RecountBases(base_);
    EXPECT_EQ(Pool().demand, 100);  // both working consumers now draw 50
}

TEST_F(PowerTest, AProducingFactorySwitchesItsExtensionsDuringARecount) {
    SetPower(BuildingKind::Factory, 10);
    SetPower(BuildingKind::ExtTrack, 4);
    SetPower(BuildingKind::ExtTrack + 1, 6);
    tbuilding* factory = ProducingFactory();
    tbuilding* needed = Extension(*factory, 1, BuildingKind::ExtTrack, 0);
    tbuilding* spare = Extension(*factory, 2, BuildingKind::ExtTrack + 1, actProduce);
    // It is of the needed kind but still being built, so the recount must neither start it nor
    // count it.
    tbuilding* building = Extension(*factory, 3, BuildingKind::ExtTrack, actUnderConstruction);

    // The factory's 10 plus 6 for the spare extension, which is still producing; the needed one is
    // idle and adds nothing.
    EXPECT_EQ(BuildingPowerDemand(factory), 16);  // outside a recount what works counts, nothing switches
    EXPECT_EQ(needed->activity, 0U);
    RecountBasePool(Pool());
    // The factory's 10 plus 4 for the needed extension, started by this recount. The spare's 6 is
    // gone because it was switched off.
    EXPECT_EQ(Pool().demand, 14);
    EXPECT_EQ(needed->activity, actProduce);
    EXPECT_EQ(needed->activityValue2, 5);
    EXPECT_EQ(needed->activityValue1, 10);
    EXPECT_TRUE(needed->activityFlag);
    EXPECT_EQ(spare->activity, 0U);
    EXPECT_TRUE(spare->activityFlag);
    EXPECT_EQ(building->activity, actUnderConstruction);
    EXPECT_EQ(BuildingPowerDemand(factory), 14);

    // Once the factory stops, the next recount must also switch off the extension it had started.
    factory->activity = 0;
    RecountBasePool(Pool());
    EXPECT_EQ(Pool().demand, 0);
    EXPECT_EQ(needed->activity, 0U);
}

TEST_F(PowerTest, NominalPowerOfFactoriesLabsAndPlants) {
    SetPower(BuildingKind::Factory, 10);
    tbuilding* factory = InBase(BuildingKind::Factory);
    for (int32_t slot = 1; slot <= 4; ++slot) {
        SetPower(BuildingKind::ExtTrack + slot, slot + 1);
        Extension(*factory, slot, BuildingKind::ExtTrack + slot, 0);
    }
    // Nominal power counts extensions even while they are idle.
    EXPECT_EQ(BuildingNominalPower(factory), 10 + 2 + 3 + 4 + 5);
    SetPower(BuildingKind::ExtTrack + 5, 9);
    Extension(*factory, 5, BuildingKind::ExtTrack + 5, 0);
    // The fifth extension pushes out the smallest, the 2 in slot 1, so the sum rises from 24 to
    // 31.
    EXPECT_EQ(BuildingNominalPower(factory), 10 + 3 + 4 + 5 + 9);  // the four largest

    SetPower(BuildingKind::Lab, 1);
    SetPower(10, 40);
    SetPower(11, 25);
    tbuilding* lab = InBase(BuildingKind::Lab);
    lab->labPartA = TypeOfKind(10);
    lab->labPartB = TypeOfKind(11);
    // The larger of the two lab parts counts, not their sum of 65.
    EXPECT_EQ(BuildingNominalPower(lab), 40);
    EXPECT_EQ(BuildingNominalPower(InBase(OilPlant, 28)), 0);

    EXPECT_EQ(PowerPlantOutput(InBase(SolarPlant)), 30);
    EXPECT_EQ(PowerPlantOutput(InBase(AldurPlant)), 25);
    EXPECT_EQ(PowerPlantOutput(factory), 0);
    // A plant on standby gives nothing now, though its output still counts in the pool.
    EXPECT_EQ(BuildingPowerNow(InBase(OilPlant, 31)), 0);
    EXPECT_EQ(BuildingPowerNow(InBase(OilPlant, 28)), 20);
}

TEST_F(PowerTest, WhatBuildingsDraw) {
    SetPower(BuildingKind::Bunker, 7);
    SetPower(BuildingKind::ControlTower, 9);
    SetPower(BuildingKind::LabHalf, 33);
    DefTechnologies[5].laboratory = BuildingKind::LabHalf;
    tbuilding* bunker = InBase(BuildingKind::Bunker);
    bunker->turretWeapon = 20;
    PutInside(Human(HumanClass::Soldier), bunker);
    // A weapon and a soldier inside are not enough; the bunker draws only while firing.
    EXPECT_EQ(BuildingPowerDemand(bunker), 0);
    bunker->firing = 1;
    EXPECT_EQ(BuildingPowerDemand(bunker), 7);
    tbuilding* tower = InBase(BuildingKind::ControlTower);
    EXPECT_EQ(BuildingPowerDemand(tower), 0);
    PutInside(Human(HumanClass::Mechanic), tower);
    EXPECT_EQ(BuildingPowerDemand(tower), 9);

    tbuilding* lab = InBase(BuildingKind::Lab, actResearch);
    PutInside(Human(HumanClass::Scientist), lab);
    EXPECT_EQ(BuildingPowerDemand(lab), 50);
    lab->researchTech = 5;
    // Once a technology is chosen, the draw is that of the laboratory kind it names, here 33 in
    // place of 50.
    EXPECT_EQ(BuildingPowerDemand(lab), 33);
    lab->researchTech = 2;  // needs an apeman: cannot work
    EXPECT_EQ(BuildingPowerDemand(lab), 0);
    // An object that is not a building draws nothing.
    EXPECT_EQ(BuildingPowerDemand(Human(1)), 0);
}

TEST_F(PowerTest, WhetherABuildingCanWork) {
    struct Case {
        const char* name;
        // Each row changes a fresh factory and lab. The factory starts without its extension, so
        // rows that touch only the lab expect it not to work.
        void (*setUp)(tbuilding& factory, tbuilding& lab);
        bool factoryWorks;
        bool labWorks;
    };
    const Case cases[] = {
        {"staffed, the product's extension missing", [](tbuilding&, tbuilding&) {}, false, true},
        {"with the extension", [](tbuilding& f, tbuilding&) { f.extensionSlots[1] = Building(BuildingKind::ExtTrack); },
         true, true},
        {"an apeman-controlled product before a quarter of the work",
         [](tbuilding& f, tbuilding&) {
             // With no extension required, only the missing apeman can stop the factory in this
             // row.
             DefVehicles.chassis[1].producedIn = 0;
             f.research[3] = VehicleControl::Apeman;
             f.activityValue1 = 40;
             // A quarter of 40 is 10, so at 9 the apeman is still needed, and at 10 in the next
             // row no longer.
             f.activityValue2 = 9;
         },
         false, true},
        {"and at a quarter",
         [](tbuilding& f, tbuilding&) {
             DefVehicles.chassis[1].producedIn = 0;
             f.research[3] = VehicleControl::Apeman;
             f.activityValue1 = 40;
             f.activityValue2 = 10;
         },
         true, true},
        {"with an apeman inside",
         [](tbuilding& f, tbuilding&) {
             DefVehicles.chassis[1].producedIn = 0;
             f.research[3] = VehicleControl::Apeman;
             f.activityValue1 = 40;
             PutInside(Human(HumanClass::Apeman), &f);
         },
         true, true},
        {"research that needs an apeman", [](tbuilding&, tbuilding& l) { l.researchTech = 11; }, false, false},
        {"research with the apeman",
         [](tbuilding&, tbuilding& l) {
             l.researchTech = 3;
             PutInside(Human(HumanClass::Apeman), &l);
         },
         false, true},
        {"not producing: nothing more to ask", [](tbuilding& f, tbuilding&) { f.activity = 0; }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorldState();
        SetUp();
        tbuilding* factory = ProducingFactory();
        tbuilding* lab = InBase(BuildingKind::Lab, actResearch);
        PutInside(Human(HumanClass::Scientist), lab);
        c.setUp(*factory, *lab);
        EXPECT_EQ(CanBuildingWork(factory), c.factoryWorks);
        EXPECT_EQ(CanBuildingWork(lab), c.labWorks);
    }

    ResetWorldState();
    SetUp();
    SetPower(BuildingKind::Factory, 10);
    tbuilding* factory = ProducingFactory();
    DefVehicles.chassis[1].producedIn = 0;
    EXPECT_FALSE(CanBuildingWork(InBase(BuildingKind::Factory, actProduce)));  // no mechanic
    // The factory is able to work but draws 10, so a level of 0 stops it, while 1 percent is
    // already enough.
    Pool().powerLevel = 0;
    EXPECT_FALSE(IsWorkingBuilding(factory));
    Pool().powerLevel = 1;
    EXPECT_TRUE(IsWorkingBuilding(factory));
    // Without a base there is no pool to draw from, so a factory that needs power cannot run. At
    // zero draw below, it runs even with no base.
    factory->baseNumber = 0;
    EXPECT_FALSE(IsWorkingBuilding(factory));
    SetPower(BuildingKind::Factory, 0);
    EXPECT_TRUE(IsWorkingBuilding(factory));  // draws nothing
    EXPECT_FALSE(IsWorkingBuilding(nullptr));
}

TEST_F(PowerTest, ThePowerRollDrawsOnlyBetweenNoAndFullPower) {
    core::SeedRandomStreams(7);
    struct Case {
        int32_t level;
        bool draws;
    };
    const Case cases[] = {{0, false}, {1, true}, {50, true}, {99, true}, {100, false}};
    for (const Case& c : cases) {
        for (int32_t round = 0; round < 20; ++round) {
            Pool().powerLevel = static_cast<uint8_t>(c.level);
            const uint32_t seed = core::RandomStreamSeed(6);
            const bool roll = BasePowerRoll(base_);
            const uint32_t after = core::RandomStreamSeed(6);
            // Rewinding the stream lets the test repeat the same draw and compare it with the
            // roll.
            core::SetRandomStreamSeed(6, seed);
            if (c.draws) {
                // A draw from 0 to 99 must be below the level: at 50, a 49 succeeds and a 50
                // fails.
                const bool expected = core::RandomStream6(100) < c.level;
                EXPECT_EQ(roll, expected) << c.level;
                // Equal seeds show that the roll took exactly one draw from the stream.
                EXPECT_EQ(after, core::RandomStreamSeed(6)) << c.level;
            } else {
                EXPECT_EQ(roll, c.level == 100) << c.level;
                // At 0 and 100 the result is certain and the stream must not move, or later draws
                // from it would change.
                EXPECT_EQ(after, seed) << c.level;
            }
        }
    }
    const uint32_t seed = core::RandomStreamSeed(6);
    // Base 0 and a number past the last base both fail the roll, again without a draw.
    EXPECT_FALSE(BasePowerRoll(0));
    EXPECT_FALSE(BasePowerRoll(base_ + 1));
    EXPECT_EQ(core::RandomStreamSeed(6), seed);
    core::ResetRandomStreams();
}

}  // namespace
}  // namespace world
