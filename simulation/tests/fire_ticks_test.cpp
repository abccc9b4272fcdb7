// Fire ticks: the burst and reload of every object kind, the upgrades and byte limits of B and R, the fuel of a
// burst, the aim at a moving target, the rotate types, bunkers on their base's power, the bulldozer blade and the
// launch, and the Behemoth with its turrets.
#include "simulation/fire_ticks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/scoped_hook.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/side_contacts.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// The ticks of a run on which a shot went out, and those on which it was the first of its burst.
struct ShotLog {
    std::vector<int32_t> shots;
    std::vector<int32_t> firsts;
};

class FireTicksTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        Fresh();
    }
    // The world of every case: a 40 x 30 flat map; the shooters are of side 2, and side 1 is the player's, so that
    // they fire at what they do not see.
    void Fresh() {
        ResetWorldState();
        ResetSimulationState();
        ClearFireTickCounts();
        fixtures::LoadTinyRules();
        MakeFlatMap(40, 30);
        PlayerSide = 1;
        CurrentTick = 96;
    }
    // A vehicle of side 2 with the gun, given shot kind 2 and the burst and reload.
    tvehicle* Tank(int32_t x, int32_t y, int32_t dir, int32_t burst = 3, int32_t reload = 20) {
        SetWeaponCycle(tiny::Gun, burst, reload);
        tvehicle* v =
            Vehicle({2, tiny::NationA, x, y, dir}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        if (v != nullptr) v->shotKind = 2;
        return v;
    }
    tclovek* Soldier(int32_t side, int32_t x, int32_t y, int32_t dir = 1) {
        return Human({side, tiny::NationA, x, y, dir}, tiny::Soldier);
    }
    // A soldier of side 2 facing east whose attack has the shot kind, burst and reload.
    tclovek* Rifleman(int32_t x, int32_t y, uint8_t kind, int32_t burst, int32_t reload) {
        DefHuman.humanClass[static_cast<size_t>(tiny::Soldier)].attacks[0].frequency = {burst, reload};
        tclovek* h = Soldier(2, x, y, 1);
        if (h != nullptr) h->shotKind = kind;
        return h;
    }
    static void SetWeaponCycle(int32_t weapon, int32_t burst, int32_t reload) {
        DefVehicles.weapon[static_cast<size_t>(weapon)].attack.frequency = {burst, reload};
        DefVehicles.weapon[static_cast<size_t>(weapon)].hasAttack = true;
    }
    static void Tick(tmapobject& o) {
        ++CurrentTick;
        if (auto* h = As<tclovek>(&o)) HumanFireTick(*h);
        if (auto* v = As<tvehicle>(&o)) VehicleFireTick(*v);
        if (auto* b = As<tbuilding>(&o)) BuildingTick(*b);
    }
    static int32_t EventCount() {
        int32_t n = 0;
        for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) ++n;
        return n;
    }
    // Runs the object's fire tick `ticks` times at its fire target and logs the shots, counted from 0 for the first
    // tick: an impact scheduled or the target hit is a shot; the shooter revealed to the target's side on that
    // tick is a first shot.
    static ShotLog Run(tmapobject& o, int32_t ticks) {
        ShotLog log;
        const int32_t start = CurrentTick + 1;
        for (int32_t i = 0; i < ticks; ++i) {
            const int32_t events = EventCount();
            Tick(o);
            const tmapobject* t = o.fireTarget.get();
            const bool hit = t != nullptr && t->lastHitTick == CurrentTick;
            if (EventCount() > events || hit) log.shots.push_back(CurrentTick - start);
            if (t != nullptr && TicksSinceContact(o.side, t->side) == 0) log.firsts.push_back(CurrentTick - start);
        }
        return log;
    }
};

using ShotTicks = std::vector<int32_t>;

TEST_F(FireTicksTest, BurstsAndReloadsByShotKind) {
    struct Case {
        const char* shooter;
        std::function<tmapobject*()> make;
        int32_t ticks;
        ShotTicks shots;
        ShotTicks firsts;
    };
    const Case cases[] = {
        // Three shots on three ticks, each the table's single first shot; the next burst 21 ticks after the third.
        {"a vehicle of kind 2, B 3, R 20", [this] { return Tank(10, 10, 1); }, 30, ShotTicks{0, 1, 2, 23, 24, 25},
         ShotTicks{0, 1, 2, 23, 24, 25}},
        // The charged shot comes on the fifth burst tick; the other 30 burst ticks fire nothing.
        {"a human of kind 3, B 35", [this] { return Rifleman(10, 10, 3, 35, 10); }, 45, ShotTicks{4}, ShotTicks{4}},
        // Every fourth burst tick, first only on the first; R + 1 ticks after the last burst tick the next burst.
        {"a human of kind 1, B 12", [this] { return Rifleman(10, 10, 1, 12, 5); }, 20, ShotTicks{0, 4, 8, 17},
         ShotTicks{0, 17}},
        {"a human of kind 2", [this] { return Rifleman(10, 10, 2, 3, 5); }, 12, ShotTicks{}, ShotTicks{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shooter);
        Fresh();
        tmapobject* shooter = c.make();
        tclovek* target = Soldier(1, 14, 10);
        ASSERT_NE(shooter, nullptr);
        ASSERT_NE(target, nullptr);
        shooter->fireTarget = target;
        const ShotLog log = Run(*shooter, c.ticks);
        EXPECT_EQ(log.shots, c.shots);
        EXPECT_EQ(log.firsts, c.firsts);
    }
}

TEST_F(FireTicksTest, ABurstCutShortIsLostOnceTheReloadEnds) {
    tvehicle* tank = Tank(10, 10, 1);
    tclovek* target = Soldier(1, 14, 10);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(target, nullptr);
    struct Case {
        const char* pause;
        int32_t offTicks;
        uint8_t burstAfter;  // burstLeft after the next shot
    };
    const Case cases[] = {
        {"one tick off target: the burst goes on", 1, 1},
        {"off target until the reload is over: a new burst", 21, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pause);
        tank->burstLeft = 0;
        tank->reloadLeft = 0;
        tank->fireTarget = target;
        Tick(*tank);
        ASSERT_EQ(tank->burstLeft, 2);
        tank->fireTarget = nullptr;
        for (int32_t i = 0; i < c.offTicks; ++i) Tick(*tank);
        tank->fireTarget = target;
        Tick(*tank);
        EXPECT_EQ(tank->burstLeft, c.burstAfter);
        EXPECT_EQ(tank->reloadLeft, 21);
    }
}

TEST_F(FireTicksTest, UpgradesScaleTheMachineAndHeavyGunsAndBytesHoldAt255) {
    struct Case {
        const char* weapon;
        int32_t number;
        int32_t burst, reload;
        int32_t upgrade, value;
        BurstCycle cycle;
    };
    const Case cases[] = {
        {"a machine gun at upgrade 11 of 150", 2, 4, 20, UpgradeEntry::MachineGunRate, 150, {6, 20}},
        {"a heavy gun at upgrade 14 of 50", 6, 1, 20, UpgradeEntry::HeavyGunRate, 50, {1, 10}},
        {"a heavy gun, rounded down", 6, 1, 25, UpgradeEntry::HeavyGunRate, 50, {1, 12}},
        {"a gun keeps its values", 3, 4, 20, UpgradeEntry::MachineGunRate, 150, {4, 20}},
        {"a machine gun is not reloaded faster", 2, 4, 20, UpgradeEntry::HeavyGunRate, 50, {4, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        fixtures::LoadTinyRules();
        SetWeaponCycle(c.number, c.burst, c.reload);
        Upgrades[UpgradeEntry::MachineGunRate].level[0] = 100;
        Upgrades[UpgradeEntry::HeavyGunRate].level[0] = 100;
        Upgrades[static_cast<size_t>(c.upgrade)].level[0] = c.value;
        const BurstCycle cycle = WeaponBurstCycle(c.number, 2);
        EXPECT_EQ(cycle.burst, c.cycle.burst);
        EXPECT_EQ(cycle.reload, c.cycle.reload);
    }

    // A burst scaled to 400 and a reload of 300 are held at 255 in their bytes; the burst still ends after its
    // 255 shots, and the next starts once the reload is over.
    fixtures::LoadTinyRules();
    SetWeaponCycle(2, 200, 300);
    Upgrades[UpgradeEntry::MachineGunRate].level[0] = 200;
    tvehicle* gunner = Tank(10, 10, 1, 200, 300);
    tclovek* target = Soldier(1, 14, 10);
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(target, nullptr);
    gunner->weapon = 2;
    gunner->fireTarget = target;
    Tick(*gunner);
    EXPECT_EQ(gunner->burstLeft, 254);
    EXPECT_EQ(gunner->reloadLeft, 255);
}

TEST_F(FireTicksTest, ABurstCostsFuelByTheEngine) {
    struct Case {
        const char* vehicle;
        uint8_t engine;
        int32_t capacity, fuel;
        int32_t after;  // fuel after the first burst
        bool dry;
    };
    const Case cases[] = {
        // (3 + 20 + 1) div 3 = 8, then upgrade 3 x 24 div 3 = 16.
        {"a combustion engine at upgrade 3 of 2", tiny::Combustion, 5000, 1000, 976, false},
        // Upgrade 2 of 1: 8 + 8.
        {"a solar engine at upgrade 2 of 1", tiny::Solar, 5000, 1000, 984, false},
        {"a tank of capacity 0", tiny::Combustion, 0, 1000, 1000, false},
        {"a tank that runs dry", tiny::Combustion, 5000, 10, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        Fresh();
        Upgrades[2].level[0] = 1;
        Upgrades[3].level[0] = 2;
        tvehicle* tank = Tank(10, 10, 1);
        tclovek* target = Soldier(1, 14, 10);
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(target, nullptr);
        tank->engine = c.engine;
        tank->fuelCapacity = c.capacity;
        tank->fuel = c.fuel;
        tank->fireTarget = target;
        const ShotLog log = Run(*tank, 3);
        EXPECT_EQ(tank->fuel, c.after);
        EXPECT_EQ(tank->outOfFuel, c.dry);
        EXPECT_EQ(FireTickCounts().recomputations, c.dry ? 1 : 0);
        // The burst's first shot goes out; a vehicle out of fuel cannot fight, and its burst ends with it.
        EXPECT_EQ(log.shots, c.dry ? ShotTicks{0} : (ShotTicks{0, 1, 2}));
    }
}

// The hex one step from `from` whose angle from (sx, sy) is `to`, with the step's direction; none when no pair.
struct StepPair {
    int32_t x = 0, y = 0, dir = 0;
};
std::optional<StepPair> FindStep(int32_t sx, int32_t sy, int32_t fromAngle, int32_t toAngle) {
    for (int32_t y = sy - 5; y <= sy + 5; ++y) {
        for (int32_t x = sx - 5; x <= sx + 5; ++x) {
            if ((x == sx && y == sy) || !IsHexOnMap(x, y) || HexAngle(sx, sy, x, y) != fromAngle) continue;
            for (int32_t d = 0; d < 6; ++d) {
                const HexPos n = StepHex({x, y}, d);
                if (IsHexOnMap(n.x, n.y) && HexAngle(sx, sy, n.x, n.y) == toAngle && HexDistance(sx, sy, n.x, n.y) > 1)
                    return StepPair{x, y, d};
            }
        }
    }
    return std::nullopt;
}

TEST_F(FireTicksTest, AMovingTargetIsAimedAtByItsStepAndLedByOneHex) {
    // A "Firm" weapon takes the target angle as it is.
    tvehicle* tank = Tank(15, 15, 1);
    ASSERT_NE(tank, nullptr);
    tank->rotateType = RotateType::Firm;
    const std::optional<StepPair> step = FindStep(15, 15, 10, 12);
    ASSERT_TRUE(step.has_value());
    const HexPos entered = StepHex({step->x, step->y}, step->dir);
    struct Case {
        const char* target;
        uint32_t activity;  // 2 straight ahead, 5 reversing
        int32_t elapsed;
        bool crossed;  // past the middle of the step: on the hex entered
        int32_t angle;
        HexPos aimed;
    };
    const HexPos ahead = StepHex(entered, step->dir);
    const HexPos leaving{step->x, step->y};
    const HexPos leavingAhead = StepHex(leaving, step->dir);
    const Case cases[] = {
        // (10 x 3 + 12 x 1) / 4 = 10.5, rounded to the even 10.
        {"one tick into a 4-tick step", 2, 1, false, 10, leavingAhead},
        {"halfway", 2, 2, false, 11, leavingAhead},
        {"three ticks in, on the hex entered", 2, 3, true, 12, ahead},
        {"reversing: not led", 5, 1, false, 10, leaving},
        {"standing", 0, 1, false, 10, leaving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        tclovek* target = Soldier(1, c.crossed ? entered.x : leaving.x, c.crossed ? entered.y : leaving.y);
        ASSERT_NE(target, nullptr);
        target->activity = c.activity;
        target->activityValue1 = 4;
        target->activityValue2 = c.elapsed;
        target->moveDir = static_cast<uint8_t>(c.activity == 0 ? 6 : step->dir);
        target->prevX = c.activity == 0 ? target->x : entered.x;
        target->prevY = c.activity == 0 ? target->y : entered.y;
        tank->burstLeft = 0;
        tank->reloadLeft = 0;
        tank->fireTarget = target;
        ClearDelayedEvents();
        Tick(*tank);
        EXPECT_EQ(tank->turretAngle, c.angle);
        ASSERT_NE(DelayedEventList, nullptr) << "no shot";
        EXPECT_EQ(DelayedEventList->x, c.aimed.x);
        EXPECT_EQ(DelayedEventList->y, c.aimed.y);
        TakeOffMap(*target, true);
        target->placed = false;
    }
}

TEST_F(FireTicksTest, TheRotateTypeDecidesWhenAVehicleIsOnTarget) {
    // The target two (or three) hexes east of the shooter at (15, 15); direction 1 faces it, 0 does not.
    struct Case {
        const char* weapon;
        uint8_t rotateType;
        uint8_t dir;
        uint32_t activity;
        int8_t turretBefore;
        bool fires;
        int8_t turretAfter;
        int32_t targetX = 17;
    };
    const int8_t east = static_cast<int8_t>(HexAngle(15, 15, 17, 15));
    ASSERT_EQ(east, 6);
    const Case cases[] = {
        {"Limited, facing, turned away", RotateType::Limited, 1, actIdle, 2, true, 1},
        {"Limited, facing, far out of line", RotateType::Limited, 1, actIdle, 9, true, 2},
        {"Limited, not facing", RotateType::Limited, 0, actIdle, 0, false, 1},
        {"Limited, not facing, held at 2", RotateType::Limited, 0, actIdle, 2, false, 2},
        {"Limited, moving", RotateType::Limited, 1, 2, 0, true, 0},
        {"Firm, idle", RotateType::Firm, 0, actIdle, 0, true, east},
        {"Firm, waiting", RotateType::Firm, 0, actWait, 0, true, east},
        {"Firm, aiming", RotateType::Firm, 0, actAim, 0, true, east},
        {"Firm, moving", RotateType::Firm, 0, 2, 0, false, east},
        {"Free, on line", RotateType::Free, 0, 2, east, true, east},
        {"Free, one step off", RotateType::Free, 0, 2, 5, true, east},
        {"Free, two steps off", RotateType::Free, 0, 2, 4, false, 5},
        {"Free, the shorter way is through 0", RotateType::Free, 0, 2, 30, false, 31},
        {"Free, the shorter way is back", RotateType::Free, 0, 2, 20, false, 19},
        {"Bulldozer, bulldozing", RotateType::Bulldozer, 0, actBulldoze, 0, true, 0},
        {"Bulldozer, moving", RotateType::Bulldozer, 0, 2, 0, false, 0},
        {"Head, idle, within 5", RotateType::Head, 1, actIdle, 3, true, 2, 18},
        {"Head, two hexes straight ahead", RotateType::Head, 1, actIdle, 3, true, 3},
        {"Head, beyond 5", RotateType::Head, 5, actIdle, 0, false, 0},
        // Another activity runs the idle part: the head turns back towards 0.
        {"Head, moving", RotateType::Head, 1, 2, 3, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        Fresh();
        tvehicle* tank = Tank(15, 15, c.dir);
        tclovek* target = Soldier(1, c.targetX, 15);
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(target, nullptr);
        tank->rotateType = c.rotateType;
        tank->activity = c.activity;
        tank->turretAngle = c.turretBefore;
        tank->fireTarget = target;
        Tick(*tank);
        EXPECT_EQ(tank->burstLeft == 2, c.fires);
        EXPECT_EQ(tank->turretAngle, c.turretAfter);
    }
}

TEST_F(FireTicksTest, ABehemothTicksItsTurretsAndHandsThemItsAim) {
    tvehicle* behemoth = Tank(16, 15, 1);
    tclovek* target = Soldier(1, 20, 15);
    ASSERT_NE(behemoth, nullptr);
    ASSERT_NE(target, nullptr);
    behemoth->vehicleType = VehicleType::Behemoth;
    ASSERT_TRUE(IsBehemoth(behemoth));
    std::vector<tvehicle*> turrets;
    for (const auto [slot, x, y] : {std::array{2, 20, 19}, std::array{6, 24, 15}}) {
        tvehicle* turret = Tank(x, y, 1);
        ASSERT_NE(turret, nullptr);
        turret->chassis = TurretVehicleChassis;
        turret->parentVehicle() = behemoth;
        behemoth->turretSlots[slot] = turret;
        turrets.push_back(turret);
    }
    const auto aimAll = [&] {
        for (tvehicle* v : {behemoth, turrets[0], turrets[1]}) {
            v->turretAngle = static_cast<int8_t>(HexAngle(v->x, v->y, target->x, target->y));
            v->burstLeft = 0;
            v->reloadLeft = 0;
            v->aimHold = 0;
        }
    };
    behemoth->activity = actAim;
    behemoth->actionTarget = target;
    aimAll();

    // Frozen, nobody aims, and the targets stay.
    WorldFrozen = true;
    behemoth->fireTarget = target;
    ++CurrentTick;
    BehemothFireTick(*behemoth, false);
    WorldFrozen = false;
    EXPECT_EQ(behemoth->fireTarget.get(), target);
    for (tvehicle* v : {behemoth, turrets[0], turrets[1]}) {
        EXPECT_FALSE(v->aiming);
        EXPECT_EQ(v->burstLeft, 0);
    }
    EXPECT_EQ(behemoth->activity, actIdle) << "a Behemoth that does not fire leaves its aim before the turrets tick";
    EXPECT_EQ(turrets[0]->activity, actIdle);

    aimAll();
    behemoth->activity = actAim;
    ++CurrentTick;
    BehemothFireTick(*behemoth, false);
    EXPECT_EQ(behemoth->aimHold, 50);
    EXPECT_EQ(behemoth->burstLeft, 2);
    for (tvehicle* turret : turrets) {
        EXPECT_EQ(turret->activity, actAim);
        EXPECT_EQ(turret->actionTarget.get(), target);
        EXPECT_EQ(turret->fireTarget.get(), target);
        EXPECT_EQ(turret->aimHold, 20);
        EXPECT_EQ(turret->burstLeft, 2);
    }

    // A Behemoth of 250 lives lets go of its target, and its turrets do not aim.
    aimAll();
    behemoth->lives = 250;
    ++CurrentTick;
    BehemothFireTick(*behemoth, false);
    EXPECT_EQ(behemoth->fireTarget, nullptr);
    EXPECT_EQ(turrets[0]->fireTarget, nullptr);
    EXPECT_EQ(turrets[0]->burstLeft, 0);
}

TEST_F(FireTicksTest, ALimitedTurretTurnsWithinItsArcOnEvenTicks) {
    // A turret of the gun (an arc of 4: 2 steps either side of its rest angle) on a Behemoth of hull angle 6; the
    // mounting angle puts the target r steps off the rest angle.
    struct Case {
        const char* where;
        int32_t r;
        bool evenTick;
        int8_t turretAfter;
        bool fires;
    };
    const Case cases[] = {
        {"one step off, even tick", 1, true, 1, true},  {"one step off, odd tick", 1, false, 0, false},
        {"two steps off", 2, true, 1, false},           {"three steps off: outside the arc", 3, true, 0, false},
        {"one step the other way", -1, true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Fresh();
        tvehicle* behemoth = Tank(16, 15, 1);
        tvehicle* turret = Tank(20, 19, 1);
        tclovek* target = Soldier(1, 22, 15);
        ASSERT_NE(behemoth, nullptr);
        ASSERT_NE(turret, nullptr);
        ASSERT_NE(target, nullptr);
        behemoth->vehicleType = VehicleType::Behemoth;
        behemoth->hullAngle = 6;
        turret->chassis = TurretVehicleChassis;
        turret->rotateType = RotateType::Limited;
        turret->parentVehicle() = behemoth;
        turret->hullAngle = 6;
        turret->turretAngle = 0;
        const int32_t a = HexAngle(20, 19, 22, 15);
        turret->mountAngle = static_cast<int8_t>(PositiveMod(a - c.r - 6, 36));
        turret->activity = actAim;
        turret->actionTarget = target;
        CurrentTick = c.evenTick ? 99 : 100;
        ++CurrentTick;
        BehemothFireTick(*turret, true);
        EXPECT_EQ(turret->turretAngle, c.turretAfter);
        EXPECT_EQ(turret->burstLeft == 2, c.fires);
        if (c.fires) {
            EXPECT_EQ(turret->aimHold, 20);
        }
    }
}

TEST_F(FireTicksTest, TheBladeClearsItsHexAndTheLauncherStartsItsLaunch) {
    // An element of a destroyable set on the empty hex two ahead of a dozer at (10, 10) facing east.
    const int32_t set = 1;
    DefEnvironments.element[set].destroyable = true;
    tvehicle* dozer = Tank(10, 10, 1, 8, 20);
    ASSERT_NE(dozer, nullptr);
    dozer->shotKind = 12;
    dozer->rotateType = RotateType::Bulldozer;
    tenvcreate record;
    record.x = 12;
    record.y = 10;
    record.set = set;
    record.variant = 1;
    record.occupiesHex = true;
    ASSERT_NE(NewEnvironmentElement(record), nullptr);
    ASSERT_NE(MapCell(12, 10).element, nullptr);
    OrderNode* order = AddOrder(*dozer, false);
    order->letter = '|';
    order->x = 12;
    order->y = 10;
    dozer->fireX = 12;
    dozer->fireY = 10;
    // B div 4 = 2 shots left: on the sixth burst tick.
    for (int32_t i = 1; i <= 5; ++i) Tick(*dozer);
    EXPECT_NE(MapCell(12, 10).element, nullptr);
    EXPECT_NE(dozer->orders, nullptr);
    Tick(*dozer);
    EXPECT_EQ(dozer->burstLeft, 2);
    EXPECT_EQ(MapCell(12, 10).element, nullptr);
    EXPECT_EQ(dozer->orders, nullptr);

    // Kind 23: a launch of 20 ticks at the aimed hex, the attack order done, and no shot.
    tvehicle* launcher = Tank(20, 20, 1);
    tclovek* target = Soldier(1, 24, 20);
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(target, nullptr);
    launcher->shotKind = 23;
    order = AddOrder(*launcher, false);
    order->letter = 'A';
    order->target = target;
    launcher->fireTarget = target;
    ClearDelayedEvents();
    Tick(*launcher);
    EXPECT_EQ(launcher->activity, actRocketLaunch);
    EXPECT_EQ(launcher->activityValue1, 20);
    EXPECT_EQ(launcher->activityParam1, 24);
    EXPECT_EQ(launcher->activityParam2, 20);
    EXPECT_EQ(launcher->orders, nullptr);
    EXPECT_EQ(DelayedEventList, nullptr);
}

TEST_F(FireTicksTest, AHumanFiresFacingItsTargetInTheActivitiesThatAllowIt) {
    // The target two hexes east of the soldier at (15, 15): direction 1 faces it.
    struct Case {
        const char* human;
        uint8_t kind;
        uint8_t dir;
        uint32_t activity;
        uint32_t phase;
        bool crawl;
        bool fires;
    };
    const Case cases[] = {
        {"facing it, idle", 2, 1, actIdle, 0, false, true},
        {"facing it, waiting", 2, 1, actWait, 0, false, true},
        {"facing it, aiming", 2, 1, actAim, 0, false, true},
        {"facing it, dismantling", 2, 1, actDismantle, 0, false, true},
        {"facing away", 2, 0, actIdle, 0, false, false},
        {"facing it, stepping", 2, 1, 2, 0, false, false},
        {"facing it, stepping, shot kind 1", 1, 1, 2, 0, false, true},
        {"in an attack animation", 2, 1, actAnimate, 15, false, true},
        {"in the last attack animation", 2, 1, actAnimate, 26, false, true},
        {"in another animation", 2, 1, actAnimate, 17, false, false},
        {"crawling, facing away, idle", 2, 0, actIdle, 0, true, true},
        {"crawling, waiting", 2, 1, actWait, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.human);
        Fresh();
        tclovek* h = Rifleman(15, 15, c.kind, 3, 10);
        tclovek* target = Soldier(1, 17, 15);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(target, nullptr);
        h->dir = c.dir;
        h->activity = c.activity;
        h->phase = c.phase;
        h->crawl = c.crawl;
        h->fireTarget = target;
        Tick(*h);
        EXPECT_EQ(h->burstLeft == 2, c.fires);
        EXPECT_EQ(h->aiming, c.fires);
        if (c.fires) {
            EXPECT_EQ(h->turretAngle, 6);
        }
    }

    // A human that cannot fight loses its burst and its last target, but its reload runs on.
    Fresh();
    tclovek* h = Rifleman(15, 15, 2, 3, 10);
    tclovek* target = Soldier(1, 17, 15);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(target, nullptr);
    h->fireTarget = target;
    Tick(*h);
    ASSERT_EQ(h->burstLeft, 2);
    h->lives = 200;
    Tick(*h);
    EXPECT_EQ(h->burstLeft, 0);
    EXPECT_EQ(h->fireTargetId, 0);
    EXPECT_EQ(h->reloadLeft, 10);
}

TEST_F(FireTicksTest, TheWorldPassLetsASoldierFireAtAnEnemyInReach) {
    // Side 2's soldier, facing east, scans on its regular tick and fires: its attack is of shot kind 1, B 3 and R 21,
    // a shot on the first of the three burst ticks, and the next burst 22 ticks after the third.
    tclovek* h = Soldier(2, 15, 15, 1);
    tclovek* enemy = Soldier(1, 18, 15, 4);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(enemy, nullptr);
    const int32_t lives = enemy->lives;
    std::vector<int32_t> hits;
    for (int32_t i = 0; i < 40; ++i) {
        enemy->seenBy[SideTeam[2]] = 1;  // the soldiers of these rules see nothing themselves
        WorldTick();
        if (enemy->lastHitTick == CurrentTick) hits.push_back(CurrentTick);
        ++CurrentTick;
    }
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_LT(hits[0], 96 + 8) << "the first scan";
    EXPECT_EQ(hits[1], hits[0] + 24);
    EXPECT_LT(enemy->lives, lives);
}

TEST_F(FireTicksTest, TheShotPhaseRunsDownByShotKindOnATickWithoutAShot) {
    struct Case {
        const char* what;
        bool human;
        uint8_t kind;
        int8_t before, after;
    };
    const Case cases[] = {
        {"vehicle, kind 2, counting", false, 2, 5, 6},  {"vehicle, kind 2, past 12", false, 2, 12, 0},
        {"vehicle, kind 2, at rest", false, 2, 0, 0},   {"vehicle, kind 10", false, 10, 5, 0},
        {"vehicle, kind 12", false, 12, 5, 0},          {"vehicle, kind 3 keeps it", false, 3, 5, 5},
        {"human, kind 2 counts from 0", true, 2, 0, 1}, {"human, kind 2, past 12", true, 2, 12, 0},
        {"human, kind 4, at rest", true, 4, 0, 0},      {"human, kind 5 after its call", true, 5, 1, 2},
        {"human, kind 5, charging", true, 5, -10, 0},   {"human, kind 6, to 20", true, 6, 19, 20},
        {"human, kind 6, past 20", true, 6, 20, 0},     {"human, kind 1", true, 1, 7, 0},
        {"human, kind 7 keeps it", true, 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        tmapobject* o = c.human ? static_cast<tmapobject*>(Rifleman(15, 15, c.kind, 3, 10)) : Tank(15, 15, 1);
        ASSERT_NE(o, nullptr);
        o->shotKind = c.kind;
        o->shotPhase = c.before;
        o->aimHold = 5;
        Tick(*o);
        EXPECT_EQ(o->shotPhase, c.after);
        // An idle vehicle's hold runs down twice a tick, a human's once.
        EXPECT_EQ(o->aimHold, c.human ? 4 : 3);
    }
}

TEST_F(FireTicksTest, TheSecondAttacksShotEndsAnOrderWhoseTargetSleeps) {
    struct Case {
        const char* target;
        bool vehicle;
        int32_t sleepTicks;  // of the human, or of the vehicle's driver
        bool ends;
    };
    const Case cases[] = {
        {"a human asleep", false, 40, true},
        {"a vehicle whose driver sleeps", true, 40, true},
        {"a vehicle whose driver is awake", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Fresh();
        // The soldier's class given a second attack, both of shot kind 3 with B 31: the shot on the first burst
        // tick. The second is the sleeping shot, which keeps a sleeper asleep for 10 x 35 ticks.
        tdefclass& soldier = DefHuman.humanClass[static_cast<size_t>(tiny::Soldier)];
        soldier.attackCount = 2;
        soldier.attacks[0].frequency = {31, 10};
        soldier.attacks[0].anim[1] = 3;
        soldier.attacks[1] = soldier.attacks[0];
        Upgrades[47].level[0] = 10;
        tclovek* h = Soldier(2, 15, 15, 1);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(h->shotKind, 3);
        tmapobject* target = nullptr;
        if (c.vehicle) {
            tvehicle* v =
                Vehicle({1, tiny::NationA, 18, 15, 4}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
            ASSERT_NE(v, nullptr);
            v->driver->sleepTicks = c.sleepTicks;
            target = v;
        } else {
            tclovek* sleeper = Soldier(1, 17, 15);
            ASSERT_NE(sleeper, nullptr);
            sleeper->sleepTicks = c.sleepTicks;
            target = sleeper;
        }
        OrderNode* order = AddOrder(*h, false);
        order->letter = 'n';
        order->target = target;
        h->fireTarget = target;
        h->fireMode = 2;
        Tick(*h);
        EXPECT_EQ(target->lastHitTick, CurrentTick) << "the shot went out";
        EXPECT_EQ(h->shotPhase, -30);
        EXPECT_EQ(h->orders == nullptr, c.ends);
        EXPECT_EQ(h->selectedAttack, c.ends ? 1 : 2);
    }
}

// A manned bunker of side 2 with the gun (shot kind 2, B 1, R 5) at (16, 10), in the base of a depot at (10, 10);
// with `plant` the base has a plant of output 50 (a workshop made to produce power).
class BunkerTest : public FireTicksTest {
protected:
    tbuilding* Bunker(bool plant) {
        SetWeaponCycle(tiny::Gun, 1, 5);
        if (plant) DefBuildings.building[tiny::Workshop].power = -50;
        tbuilding* depot = Building({2, tiny::NationA, 10, 10, 0}, tiny::Depot);
        if (plant && Building({2, tiny::NationA, 10, 16, 0}, tiny::Workshop) == nullptr) return nullptr;
        tbuilding* b = Building({2, tiny::NationA, 16, 10, 0}, tiny::Bunker);
        tclovek* crew = Soldier(2, 16, 14);
        if (depot == nullptr || b == nullptr || crew == nullptr || b->baseNumber == 0) return nullptr;
        b->occupants[1] = crew;
        b->occupantCount = 1;
        b->turretWeapon = static_cast<uint8_t>(tiny::Gun);
        b->shotKind = 2;
        b->minRange = 1;
        b->maxRange = 8;
        RecountBases(b->baseNumber);
        return b;
    }
    static ResourcePool& PoolOf(const tbuilding& b) { return *PoolOfBase(b.baseNumber); }
};

TEST_F(BunkerTest, WithoutPowerABunkerNeitherTurnsNorFiresAndItsReloadWaitsForThePowerRolls) {
    struct Case {
        const char* base;
        bool plant;
        std::optional<uint8_t> powerLevel;  // set over the recount's
        bool turns;
        uint8_t reloadAfter;  // from 5
    };
    const Case cases[] = {
        // Nothing draws, so the rolls of the base succeed: the reload runs on.
        {"no power output", false, std::nullopt, false, 4},
        {"output, but every power roll fails", true, uint8_t{0}, false, 5},
        {"full power", true, std::nullopt, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Fresh();
        tbuilding* bunker = Bunker(c.plant);
        tclovek* target = Soldier(1, 20, 10);
        ASSERT_NE(bunker, nullptr);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(PoolOf(*bunker).output > 0, c.plant);
        if (c.powerLevel) PoolOf(*bunker).powerLevel = *c.powerLevel;
        const int32_t angle = HexAngle(16, 10, 20, 10);
        bunker->turretAngle = static_cast<int8_t>(angle - 1);
        bunker->reloadLeft = 5;
        bunker->firing = 1;
        bunker->fireTarget = target;
        CurrentTick = 103;  // the next tick is one a "Free" weapon may turn on
        Tick(*bunker);
        EXPECT_EQ(bunker->turretAngle, c.turns ? angle : angle - 1);
        EXPECT_EQ(bunker->reloadLeft, c.reloadAfter);
        EXPECT_EQ(bunker->burstLeft, 0);
    }
}

TEST_F(BunkerTest, ABurstAndItsReloadDrawPowerFromTheBase) {
    tbuilding* bunker = Bunker(true);
    tclovek* target = Soldier(1, 20, 10);
    ASSERT_NE(bunker, nullptr);
    ASSERT_NE(target, nullptr);
    bunker->turretAngle = static_cast<int8_t>(HexAngle(16, 10, 20, 10));
    bunker->fireTarget = target;
    // A recount of the base rewrites the pool's nominal power, which is marked before each tick.
    std::vector<int32_t> recounts;
    std::vector<int32_t> shots;
    for (int32_t i = 0; i < 12; ++i) {
        PoolOf(*bunker).nominal = -1;
        const int32_t events = EventCount();
        Tick(*bunker);
        if (PoolOf(*bunker).nominal != -1) recounts.push_back(i);
        if (EventCount() > events) shots.push_back(i);
        bunker->fireTarget = nullptr;
    }
    EXPECT_EQ(shots, ShotTicks{0});
    // `firing` 1 from the shot, 0 once the reload of 6 ticks has run down.
    EXPECT_EQ(recounts, (ShotTicks{0, 6}));
    EXPECT_EQ(bunker->firing, 0);
    EXPECT_EQ(PoolOf(*bunker).demand, 0);
}

TEST_F(BunkerTest, TheIdleSweepDrawsOncePerTickFromStreamSix) {
    struct Case {
        const char* weapon;
        uint8_t rotateType;
        int32_t sight;
        int32_t draws;  // over four ticks
        uint8_t sweep;
    };
    const Case cases[] = {
        {"Free", RotateType::Free, 3, 4, 0},
        {"Free, blind: it sweeps one way", RotateType::Free, -1, 0, 1},
        {"Firm: no sweep", RotateType::Firm, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        Fresh();
        tbuilding* bunker = Bunker(true);
        ASSERT_NE(bunker, nullptr);
        DefVehicles.weapon[tiny::Gun].rotateType = c.rotateType;
        bunker->sight = c.sight;
        bunker->turretAngle = 20;
        core::SeedRandomStreams(77);
        for (int32_t i = 0; i < 4; ++i) Tick(*bunker);
        const int32_t next = core::RandomStream6(1000000);
        core::SeedRandomStreams(77);
        for (int32_t i = 0; i < c.draws; ++i) core::RandomStream6(100);
        EXPECT_EQ(core::RandomStream6(1000000), next);
        if (c.sweep != 0) {
            EXPECT_EQ(bunker->idleTurn(), c.sweep);
            EXPECT_EQ(bunker->turretAngle, 22) << "one step on each of the two even ticks";
        }
    }
}

}  // namespace
}  // namespace sim
