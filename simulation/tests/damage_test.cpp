// Hits and damage: the lives a hit takes by class, defence, posture and battle flags; the driver's share; sleep;
// crates that lose units or explode; god mode; hostility; heavy hits; the experience worth of targets; the cry of a
// hit human.
#include "simulation/damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/scoped_hook.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/bases.h"
#include "world/battle_flags.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_upgrades.h"
#include "world/side_options.h"
#include "world/world_hooks.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// World hooks that note each exclamation with the voice priority flag as the call saw it.
class VoiceHooks : public WorldHooks {
public:
    struct Said {
        int32_t category;
        int32_t code;
        bool priority;
    };
    std::vector<Said> said;
    // The priority flag is copied during the call because it is down again once the damage call
    // returns; reading it afterwards would miss it.
    void SayExclamation(int32_t category, tmapobject*, int32_t code, int32_t, int32_t) override {
        said.push_back({category, code, VoicePriorityCall});
    }
};

// Simulation hooks that note each hit told to the interface, with the lives of the target (and of a vehicle's
// driver) as the call saw them.
class HitNotes : public SimHooks {
public:
    std::vector<std::string> notes;
    void NoteUnitHit(tmapobject& target, tmapobject& attacker) override {
        std::string note = "#" + std::to_string(target.id) + " " + std::to_string(target.lives) + " by #" +
                           std::to_string(attacker.id);
        // The driver's lives are added for a vehicle that has a driver, which lets a test see
        // whether the driver's share was taken before or after the hit was told.
        if (const auto* vehicle = As<tvehicle>(&target); vehicle != nullptr && vehicle->driver.get() != nullptr)
            note += ", driver " + std::to_string(vehicle->driver.get()->lives);
        notes.push_back(note);
    }
};

// Base of the damage tests: a flat map and the two battle settings switched off. Both settings are
// globals, so they are reset before and after a test; one left on would change the lives or
// attitudes seen by the next.
class DamageTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
        GodMode = false;
        HostileOnAttack = false;
    }
    void TearDown() override {
        GodMode = false;
        HostileOnAttack = false;
        SimulationTest::TearDown();
    }
    tclovek* Soldier(int32_t side, int32_t x, int32_t y) {
        return Human({side, tiny::NationA, x, y, 0}, tiny::Soldier);
    }
    // A side 1 vehicle under manual control, which comes with a driver. Tests that need the
    // driver's lives rely on that and assert it first.
    tvehicle* Tank(int32_t x, int32_t y) {
        return Vehicle({1, tiny::NationA, x, y, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    }
    // Returns the flag's number, which is also its index in BattleFlagTable. Numbers start above
    // 0, so 0 or less means that no flag was added.
    int32_t PlantFlag(int32_t side, int32_t x, int32_t y) {
        const int32_t id = AddBattleFlag(side, x, y);
        EXPECT_GT(id, 0);
        return id;
    }
};

TEST_F(DamageTest, LivesLostByDefencePostureAndBattleFlags) {
    struct Case {
        const char* what;
        int32_t defence;
        int32_t flagDistance;  // 0: no flag
        int32_t lost;
    };
    // All cases start from 200 lives, the vehicle damage of 20 times 10, which is then divided by
    // the defence. A flag lowers the loss further, and less so when it is far away: 50 without
    // one, 42 at 25 hexes, 36 at 5.
    const Case cases[] = {
        {"defence 4: round(200 / 4)", 4, 0, 50},
        {"a flag 5 hexes away: 35.5 rounds to even", 4, 5, 36},
        {"a flag 25 hexes away, inside twice its range", 4, 25, 42},
        {"a flag beyond twice its range", 4, 35, 50},
        {"a huge defence still takes one life", 1000000, 0, 1},
        {"defence 0 counts as 1", 0, 0, 200},
        {"a negative defence counts as 1", -3, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvehicle* tank = Tank(8, 10);
        ASSERT_NE(tank, nullptr);
        tank->defence = c.defence;
        // The flag stands in the tank's own row, so the difference in columns is the distance in
        // hexes.
        if (c.flagDistance > 0) PlantFlag(1, 8 + c.flagDistance, 10);
        // The three values are the damage against humans, against vehicles, and against buildings
        // and crates; a tank takes the middle one. Side -1 with a null attacker means that nobody
        // is behind the hit.
        HitObject({10, 20, 30}, tank, -1, 1.0, nullptr, 1.0);
        EXPECT_EQ(1000 - tank->lives, c.lost);
        while (BattleFlagCount > 0) DeleteBattleFlag(1);
        // Flag and tank both go, so the next case starts unprotected and finds the hex free.
        RemoveGameObject(*tank, false);
    }
}

TEST_F(DamageTest, AFlagOfAnotherSideOrAgainstAnotherKindDoesNotProtect) {
    tvehicle* tank = Tank(8, 10);
    ASSERT_NE(tank, nullptr);
    tank->defence = 4;
    // Both flags stand close enough to matter: the first belongs to side 2, the second to the
    // tank's side but with its vehicle value changed. The full 200 / 4 = 50 lives lost shows that
    // neither helped.
    PlantFlag(2, 4, 10);
    const int32_t own = PlantFlag(1, 4, 11);
    BattleFlagTable[own].params[2] = 100;  // no bonus for vehicles
    HitObject({10, 20, 30}, tank, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(1000 - tank->lives, 50);
}

TEST_F(DamageTest, ACrawlingHumanAndTheDriverOfAVehicle) {
    tclovek* crawler = Soldier(1, 5, 5);
    ASSERT_NE(crawler, nullptr);
    crawler->defence = 2;
    // Crawling raises the defence of 2 by half, to 3, which is where the divisor in the expected
    // loss comes from.
    crawler->crawl = true;
    HitObject({10, 0, 0}, crawler, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(1000 - crawler->lives, 33);  // round(100 / 3)

    tvehicle* tank = Tank(10, 10);
    ASSERT_NE(tank, nullptr);
    tclovek* driver = tank->driver.get();
    ASSERT_NE(driver, nullptr);
    tank->defence = 4;
    driver->defence = 2;
    // The driver's share comes from the damage against humans, divided by the vehicle's defence
    // and then by his own: 60 / 4 = 15, times 150 is 2250, over 3 is 750, over 2 is 375. The
    // vehicle value here is 0, so the tank itself loses the minimum of one life.
    HitObject({60, 0, 0}, tank, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(1000 - driver->lives, 375);  // 60 / 4 * 150 / 3 / 2
    EXPECT_EQ(tank->lives, 999);           // nothing against vehicles: the least hit
}

TEST_F(DamageTest, TheMastodontIsHitWithTheValueAgainstHumansAndIsWorthFull) {
    tvehicle* mastodont = Tank(5, 5);
    ASSERT_NE(mastodont, nullptr);
    // Changing the type on an ordinary tank is enough, since the damage code looks at vehicleType.
    // The hit then takes the first value, 10 * 10 = 100 lives, where a normal vehicle would lose
    // 200.
    mastodont->vehicleType = VehicleType::Mastodont;
    mastodont->defence = 1;
    mastodont->control = VehicleControl::Computer;
    HitObject({10, 20, 30}, mastodont, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(1000 - mastodont->lives, 100);
    EXPECT_DOUBLE_EQ(ExperienceFactor(*mastodont), 1.0);
}

TEST_F(DamageTest, TheAttackerIsRecordedAndAHitWithoutOneClearsTheRecordOfAFitTarget) {
    tclovek* target = Soldier(2, 5, 5);
    tclovek* shooter = Soldier(1, 8, 5);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(shooter, nullptr);
    CurrentTick = 77;
    HitObject({1, 0, 0}, target, 1, 1.0, shooter, 1.0);
    EXPECT_EQ(target->lastAttackerId, shooter->id);
    EXPECT_EQ(target->lastHitTick, 77);
    EXPECT_EQ(target->lastAttackerSide, 1);
    HitObject({1, 0, 0}, target, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(target->lastAttackerId, -1);
    EXPECT_EQ(target->lastHitTick, 0);
    // With 200 lives the target is no longer fit, so a hit without an attacker leaves the old
    // record standing. The 9 is a marker that belongs to no shooter in this test.
    target->lives = 200;
    target->lastAttackerId = 9;
    HitObject({1, 0, 0}, target, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(target->lastAttackerId, 9);
}

TEST_F(DamageTest, AHitWithAnAttackerIsToldOnceItsLivesAreTaken) {
    HitNotes hits;
    platform::ScopedDevice<SimHooks> guard(CurrentSimHooks, SetSimHooks, &hits);
    tclovek* target = Soldier(1, 5, 5);
    tclovek* shooter = Soldier(2, 8, 5);
    tvehicle* tank = Tank(10, 10);
    tcrate* crate = Crate({0, 0, 6, 6, 0}, 1, 1);
    ASSERT_TRUE(target != nullptr && shooter != nullptr && tank != nullptr && crate != nullptr);
    ASSERT_NE(tank->driver.get(), nullptr);
    target->defence = 1;
    tank->defence = 4;
    tank->driver.get()->defence = 2;

    // With defence 1 this takes 10 * 10 = 100 lives, and the note already shows 900. The same hit
    // without an attacker follows and must add no note, although it takes lives as well.
    HitObject({10, 0, 0}, target, 2, 1.0, shooter, 1.0);
    HitObject({10, 0, 0}, target, -1, 1.0, nullptr, 1.0);
    HitObject({60, 0, 0}, tank, 2, 1.0, shooter, 1.0);
    HitObject({0, 0, 15}, crate, 2, 1.0, shooter, 1.0);
    const std::string tankHit = "#" + std::to_string(tank->id) + " 999 by #" + std::to_string(shooter->id) +
                                ", driver 625";  // the driver's share is taken before
    EXPECT_EQ(hits.notes, (std::vector<std::string>{
                              "#" + std::to_string(target->id) + " 900 by #" + std::to_string(shooter->id), tankHit}))
        << "none without an attacker, none for a crate";
}

TEST_F(DamageTest, AHumanFallingBelowTheDyingLineCriesWithPriority) {
    VoiceHooks voice;
    platform::ScopedDevice<WorldHooks> guard(CurrentWorldHooks, SetWorldHooks, &voice);
    tclovek* human = Soldier(1, 5, 5);
    ASSERT_NE(human, nullptr);
    // The hit of 60 carries the human across the dying line, from 300 to 240. The priority flag is
    // up just for the duration of the cry: the hook saw it set, and it is clear again after the
    // call.
    human->lives = 300;
    DamageObject(*human, 60, 0, false);
    EXPECT_EQ(human->lives, 240);
    ASSERT_EQ(voice.said.size(), 1u);
    EXPECT_EQ(voice.said[0].category, 7);
    EXPECT_EQ(voice.said[0].code, 18);
    EXPECT_TRUE(voice.said[0].priority);
    EXPECT_FALSE(VoicePriorityCall);
    EXPECT_TRUE(LivesChanged);
}

TEST_F(DamageTest, HitCriesDrawStreamSevenWhateverTheVoiceDoes) {
    VoiceHooks voice;
    platform::ScopedDevice<WorldHooks> guard(CurrentWorldHooks, SetWorldHooks, &voice);
    tclovek* human = Soldier(1, 5, 5);
    ASSERT_NE(human, nullptr);
    core::SeedRandomStreams(5);
    int32_t cries = 0;
    for (int32_t i = 0; i < 200; ++i) {
        human->lives = 1000;
        // The test makes the draw itself, notes whether it calls for a cry, then puts the seed
        // back so that DamageObject draws the same number. A changed range, limit or stream in the
        // damage code would break the match.
        const uint32_t before = core::RandomStreamSeed(7);
        core::SetRandomStreamSeed(7, before);
        const bool cries7 = core::RandomStream7(250) < 100;
        core::SetRandomStreamSeed(7, before);
        const size_t said = voice.said.size();
        DamageObject(*human, 100, 0, false);
        EXPECT_EQ(voice.said.size() > said, cries7);
        if (cries7) {
            ++cries;
            EXPECT_FALSE(voice.said.back().priority);
            const int32_t code = voice.said.back().code;
            EXPECT_TRUE(code == 3 || code == 17) << code;  // 900 lives left: above the wounded line
        }
    }
    // A draw below 100 out of 250 is a chance of 40 percent, so about 80 cries are expected in 200
    // hits; the limits leave room on both sides.
    EXPECT_GT(cries, 50);
    EXPECT_LT(cries, 110);
}

TEST_F(DamageTest, ASoporificHitSleepsAtOnceOrByChance) {
    // The upgrade level sets the length of the sleep, 35 ticks for one level: level 12 gives 420
    // ticks.
    Upgrades[47].level[0] = 12;
    tclovek* human = Soldier(2, 5, 5);
    ASSERT_NE(human, nullptr);

    human->lives = 600;
    const uint32_t seed = core::RandomStreamSeed(6);
    // At 600 lives a hit of 400 is beyond the range where chance decides. The human sleeps but
    // loses no lives, and stream 6 must stay where it was, since an extra draw would shift the
    // later ones.
    DamageObject(*human, 400, 1, true);
    EXPECT_EQ(human->sleepTicks, 12 * 35);
    EXPECT_EQ(human->lives, 600);
    EXPECT_EQ(core::RandomStreamSeed(6), seed) << "a sure sleep draws nothing";

    int32_t sleeps = 0;
    for (uint32_t s = 1; s <= 300; ++s) {
        human->sleepTicks = 0;
        core::SetRandomStreamSeed(6, s);
        const int32_t r = core::RandomStream6(1000);
        const uint32_t afterOne = core::RandomStreamSeed(6);
        core::SetRandomStreamSeed(6, s);
        // The limit of 490 belongs to a hit of 100 on 600 lives. The lives are not restored in the
        // loop, so it also relies on soporific hits taking none, whether or not the human falls
        // asleep.
        DamageObject(*human, 100, 1, true);
        EXPECT_EQ(core::RandomStreamSeed(6), afterOne) << "one draw";
        EXPECT_EQ(human->sleepTicks > 0, r <= 490) << "r " << r;
        if (human->sleepTicks > 0) ++sleeps;
    }
    // About 49 draws in 100 put the human to sleep, so some 147 of the 300 are expected.
    EXPECT_GT(sleeps, 120);
    EXPECT_LT(sleeps, 180);
}

TEST_F(DamageTest, ASoporificShooterPutsTheTargetToSleep) {
    Upgrades[47].level[0] = 4;
    tclovek* shooter = Soldier(1, 8, 5);
    tclovek* target = Soldier(2, 5, 5);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    // This shot kind together with this selected attack makes the shooter's hit soporific;
    // HitObject works that out from the shooter, whereas DamageObject is told by its last
    // argument.
    shooter->shotKind = 3;
    shooter->selectedAttack = 2;
    target->lives = 300;  // t = 50: any hit of 50 or more sleeps
    HitObject({50, 0, 0}, target, 1, 1.0, shooter, 1.0);
    EXPECT_EQ(target->sleepTicks, 4 * 35);
    EXPECT_EQ(target->lives, 300);
}

class CrateTest : public DamageTest {
protected:
    // Makes a crate with 100 lives for a unit and defence 1, so a hit of 15 is worth 150 lives,
    // more than one unit holds. The three damage values sit at indexes 1 to 3. Returns null if the
    // crate could not be placed, so callers assert first.
    tcrate* Units(int32_t material, int32_t units) {
        tcrate* crate = Crate({0, 0, 6, 6, 0}, 1, 1);
        if (crate == nullptr) return nullptr;
        crate->material = static_cast<uint8_t>(material);
        crate->amount() = units;
        crate->maxLives = 100;
        crate->lives = 100;
        crate->defence = 1;
        crate->damage[1] = 5;
        crate->damage[2] = 6;
        crate->damage[3] = 7;
        return crate;
    }
};

TEST_F(CrateTest, AnOilCrateExplodesOnceWithItsDamageTimesItsUnits) {
    tcrate* crate = Units(Material::Oil, 3);
    ASSERT_NE(crate, nullptr);
    CurrentTick = 40;
    // The explosion is put off rather than done at once: the event is due 4 ticks after tick 40.
    // Its damage is the crate's own times the three units, 5, 6 and 7 becoming 15, 18 and 21.
    // Until then the crate keeps its units and lives, and dying is set to -1.
    HitObject({0, 0, 15}, crate, -1, 1.0, nullptr, 1.0);
    ASSERT_NE(DelayedEventList, nullptr);
    const DelayedEvent& e = *DelayedEventList;
    EXPECT_EQ(e.kind, 27);
    EXPECT_EQ(e.due, 44);
    EXPECT_EQ(e.x, 6);
    EXPECT_EQ(e.y, 6);
    EXPECT_EQ(e.spread, 0);
    EXPECT_EQ(e.damage, (std::array<int32_t, 3>{15, 18, 21}));
    EXPECT_EQ(e.sourceId, crate->id);
    EXPECT_EQ(crate->dying, -1);
    EXPECT_EQ(crate->amount(), 3);
    EXPECT_EQ(crate->lives, 100);

    // The mark in dying makes the crate ignore further hits, so a second one neither takes lives
    // nor queues another explosion.
    HitObject({0, 0, 15}, crate, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(crate->lives, 100);
    EXPECT_EQ(DelayedEventList->next, nullptr);
}

TEST_F(CrateTest, ACanCrateLosesUnitsAndTheLastHitRemovesIt) {
    tcrate* crate = Units(Material::Cans, 3);
    ASSERT_NE(crate, nullptr);
    // The 150 lives use up one unit of 100, and the remaining 50 come off the next one, leaving 2
    // units and 50 lives.
    HitObject({0, 0, 15}, crate, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(crate->amount(), 2);
    EXPECT_EQ(crate->lives, 50);
    EXPECT_EQ(DelayedEventList, nullptr);
    // The number is saved first, because the crate must not be touched once the next hit has
    // removed it.
    const int32_t id = crate->id;
    HitObject({0, 0, 100}, crate, -1, 1.0, nullptr, 1.0);  // 1000: more than every unit left
    EXPECT_EQ(ObjectAt(id), nullptr);
}

TEST_F(CrateTest, UnderGodModeACrateLosesNothing) {
    GodMode = true;
    tcrate* crate = Units(Material::Oil, 3);
    ASSERT_NE(crate, nullptr);
    // The same hit on oil would normally set off the explosion; here there is neither an event nor
    // a dying mark.
    HitObject({0, 0, 15}, crate, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(crate->lives, 100);
    EXPECT_EQ(crate->amount(), 3);
    EXPECT_EQ(crate->dying, 0);
    EXPECT_EQ(DelayedEventList, nullptr);
}

TEST_F(DamageTest, GodModeKeepsLivesButNotExperienceSleepOrHostility) {
    GodMode = true;
    HostileOnAttack = true;
    RevealAll = 1;
    SideAttitudes[1][2] = Attitude::Neutral;
    SideAttitudes[2][1] = Attitude::Neutral;
    tclovek* shooter = Soldier(1, 8, 5);
    tclovek* target = Soldier(2, 5, 5);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    const int32_t experience = shooter->experience[1];
    // God mode guards the lives alone: the shooter still gains experience, and both neutral sides
    // still turn into enemies.
    HitObject({30, 0, 0}, target, 1, 1.0, shooter, 1.0);
    EXPECT_EQ(target->lives, 1000);
    EXPECT_GT(shooter->experience[1], experience);
    EXPECT_EQ(SideAttitudes[1][2], Attitude::Enemy);
    EXPECT_EQ(SideAttitudes[2][1], Attitude::Enemy);

    Upgrades[47].level[0] = 3;
    shooter->shotKind = 3;
    shooter->selectedAttack = 2;
    // With so few lives left the sleep is certain, so the outcome does not hang on the state of
    // stream 6.
    target->lives = 260;
    HitObject({30, 0, 0}, target, 1, 1.0, shooter, 1.0);
    EXPECT_EQ(target->sleepTicks, 3 * 35);
    RevealAll = 0;
}

TEST_F(DamageTest, HostilityOnlyBetweenNeutralSidesWithTheSettingOn) {
    tclovek* target = Soldier(2, 5, 5);
    ASSERT_NE(target, nullptr);
    SideAttitudes[2][1] = Attitude::Neutral;
    // The attitude that counts is that of the target's side towards the attacker's. The opposite
    // direction starts as Friend and still becomes Enemy when the target's side turns.
    SideAttitudes[1][2] = Attitude::Friend;
    // No attacker object is passed in this test; the side number alone is enough to turn the sides
    // hostile.
    HitObject({1, 0, 0}, target, 1, 1.0, nullptr, 1.0);
    EXPECT_EQ(SideAttitudes[2][1], Attitude::Neutral) << "the setting is off";
    HostileOnAttack = true;
    HitObject({1, 0, 0}, target, 0, 1.0, nullptr, 1.0);
    EXPECT_EQ(SideAttitudes[2][1], Attitude::Neutral) << "side 0 makes no one hostile";
    HitObject({1, 0, 0}, target, 1, 1.0, nullptr, 1.0);
    EXPECT_EQ(SideAttitudes[2][1], Attitude::Enemy);
    EXPECT_EQ(SideAttitudes[1][2], Attitude::Enemy);
}

TEST_F(DamageTest, AHeavyHitEmptiesCargoAndADepotsPool) {
    tbuilding* depot = Building({1, tiny::NationA, 10, 10, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    ResourcePool* pool = PoolOfBase(depot->baseNumber);
    ASSERT_NE(pool, nullptr);
    pool->cans = 50;
    pool->oil = 40;
    pool->aldurite = 30;
    depot->defence = 1;
    HitObject({0, 0, 100}, depot, -1, 1.0, nullptr, 1.0);  // exactly 1000: not yet
    EXPECT_EQ(pool->cans, 50);
    // The hit has to exceed 1000 lives: 101 * 10 = 1010 empties the pool of the depot's whole
    // base, while exactly 1000 left it full.
    HitObject({0, 0, 101}, depot, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(pool->cans, 0);
    EXPECT_EQ(pool->oil, 0);
    EXPECT_EQ(pool->aldurite, 0);

    tclovek* carrier = Soldier(1, 3, 3);
    ASSERT_NE(carrier, nullptr);
    carrier->defence = 1;
    // Both hits are worth 2000 lives, well over the limit. An artefact survives where oil is lost,
    // and the same carrier can take the second hit because HitObject leaves the human in place.
    carrier->cargoMaterial = Material::Artefact;
    HitObject({200, 0, 0}, carrier, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(carrier->cargoMaterial, Material::Artefact);
    carrier->cargoMaterial = Material::Oil;
    HitObject({200, 0, 0}, carrier, -1, 1.0, nullptr, 1.0);
    EXPECT_EQ(carrier->cargoMaterial, 0);
}

TEST_F(DamageTest, ExperienceFactorsByTarget) {
    tbuilding* barracks = Building({1, tiny::NationA, 10, 10, 0}, tiny::Bunker);
    ASSERT_NE(barracks, nullptr);
    struct Case {
        int32_t kind;
        int32_t occupants;
        double factor;
    };
    const Case cases[] = {
        {BuildingKind::Depot, 0, 0.8},      {BuildingKind::Barracks, 3, 1.3}, {BuildingKind::Barracks, 0, 0.7},
        {BuildingKind::Breastwork, 1, 1.1}, {BuildingKind::Lab, 0, 0.6},      {BuildingKind::OilMine, 0, 0.3},
        {BuildingKind::Teleport, 0, 0.2},   {BuildingKind::Behemoth, 0, 0.2},
    };
    // One building plays all the kinds by changing the kind in the shared rules table. The old
    // value is kept, since other tests read the same entry.
    const int32_t kept = DefBuildings.building[tiny::Bunker].kind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DefBuildings.building[tiny::Bunker].kind = c.kind;
        barracks->occupantCount = static_cast<uint8_t>(c.occupants);
        // Occupants raise the worth: a barracks with three inside counts 1.3, an empty one 0.7. A
        // tolerance is used because sums of decimal fractions need not equal the literal exactly.
        EXPECT_NEAR(ExperienceFactor(*barracks), c.factor, 1e-12);
    }
    DefBuildings.building[tiny::Bunker].kind = kept;
    // The count was set without real people inside, so it goes back to zero before the building is
    // used or taken down.
    barracks->occupantCount = 0;

    tclovek* soldier = Soldier(1, 3, 3);
    tclovek* apeman = Human({0, 0, 5, 3, 0}, tiny::Apeman);
    tclovek* tiger = Human({0, 0, 7, 3, 0}, tiny::Tiger);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(apeman, nullptr);
    ASSERT_NE(tiger, nullptr);
    EXPECT_DOUBLE_EQ(ExperienceFactor(*soldier), 1.1);
    EXPECT_DOUBLE_EQ(ExperienceFactor(*apeman), 0.9);
    EXPECT_DOUBLE_EQ(ExperienceFactor(*tiger), 1.0);
    tvehicle* tank = Tank(20, 20);
    ASSERT_NE(tank, nullptr);
    // With no range the weapon number decides, 0.8 for 31 and 0.4 for 12. With a range of 5 the
    // same weapon 12 is worth the full 1.0.
    tank->maxRange = 0;
    tank->weapon = 31;
    EXPECT_DOUBLE_EQ(ExperienceFactor(*tank), 0.8);
    tank->weapon = 12;
    EXPECT_DOUBLE_EQ(ExperienceFactor(*tank), 0.4);
    tank->maxRange = 5;
    EXPECT_DOUBLE_EQ(ExperienceFactor(*tank), 1.0);
}

TEST_F(DamageTest, AWoundedUnitThatRetreatsDropsItsAttack) {
    PlayerSide = 1;
    // The setting is kept for a side, and the wounded humans below belong to side 1, which is also
    // the player's.
    SideWoundedRetreat[1] = 1;
    tclovek* shooter = Soldier(2, 9, 5);
    ASSERT_NE(shooter, nullptr);
    // Writes the order queue as a string of its letters from the head on, so it can be compared
    // with the text in a case.
    const auto orders = [](const tmapobject& o) {
        std::string letters;
        for (const OrderNode* n = o.orders; n != nullptr; n = n->next) letters += static_cast<char>(n->letter);
        return letters;
    };
    struct Case {
        const char* queue;
        int32_t lives;
        const char* left;
    };
    // The hit takes 100 lives, so 600 falls to 500, which already counts as wounded. The order is
    // dropped at that crossing: a human who starts at 500 was below it before and keeps his queue.
    const Case cases[] = {
        {"A|", 600, "|"},   // falls to 500: the head attack ends
        {"AM", 600, "AM"},  // not only attacks
        {"A|", 500, "A|"},  // was wounded already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        tclovek* human = Soldier(1, 5, 5);
        ASSERT_NE(human, nullptr);
        human->defence = 1;
        human->lives = c.lives;
        // Passing false adds at the end, so the first letter of the text becomes the head of the
        // queue.
        for (const char* l = c.queue; *l != 0; ++l) AddOrder(*human, false)->letter = static_cast<uint8_t>(*l);
        HitObject({10, 0, 0}, human, 2, 1.0, shooter, 1.0);
        EXPECT_EQ(orders(*human), c.left);
        // The human is removed so that the next one can be placed on the same hex.
        RemoveGameObject(*human, false);
    }
    SideWoundedRetreat[1] = 0;
}

}  // namespace
}  // namespace sim
