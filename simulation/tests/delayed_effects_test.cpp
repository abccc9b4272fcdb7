// The delayed effects by kind: the tick's order and its end of finished and past entries, the area patterns and
// their weights, the special weapons, the time-lapse field, the contaminated deposit and the oil crates.
#include "simulation/delayed_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "platform/scoped_hook.h"
#include "simulation/damage.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_positions.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/rules_upgrades.h"
#include "world/vision_tables.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Sim hooks that note the explosion effects: the hex, the tick and the effect type.
class ExplosionHooks : public SimHooks {
public:
    // The defaulted comparison lets a test check a whole vector of effects in one EXPECT_EQ, so
    // number, order, place and tick must all match.
    struct Effect {
        int32_t x, y, a, type, tick;
        friend bool operator==(const Effect&, const Effect&) = default;
    };
    std::vector<Effect> effects;
    // Only the first four arguments are kept. The tick is taken from CurrentTick at the moment of
    // the call, so a test sees when an effect ran, not when it was scheduled.
    void AddExplosion(int32_t x, int32_t y, int32_t a, int32_t type, int32_t, int32_t, int32_t) override {
        effects.push_back({x, y, a, type, CurrentTick});
    }
};

class DelayedEffectsTest : public fixtures::SimulationTest {
protected:
    // The base fixture is set up first, then the map that units need. Due ticks in the tests count
    // from the 100 set here: the first NextTick() runs tick 101.
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
        RecordHooks();
        GodMode = false;
        HostileOnAttack = false;
        CurrentTick = 100;
    }
    // Defence 1 keeps the arithmetic plain: a full hit costs ten lives per point of damage, so
    // damage 1 takes 10 and damage 30 takes 300. The result can be null, so tests assert on it
    // before use.
    tclovek* Soldier(int32_t side, int32_t x, int32_t y) {
        tclovek* s = Human({side, tiny::NationA, x, y, 0}, tiny::Soldier);
        if (s != nullptr) s->defence = 1;
        return s;
    }
    // A seven-hex vehicle: its hex and the six around it. Its driver is made on the hex and boards it.
    tvehicle* Tank(int32_t x, int32_t y) {
        tvehicle* v =
            Vehicle({1, tiny::NationA, x, y, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        if (v != nullptr) v->defence = 1;
        return v;
    }
    // Counts from 1000 lives, so a test that uses an object again must first put its lives back to
    // 1000.
    static int32_t Lost(const tmapobject* o) { return 1000 - o->lives; }
    static int32_t EntryCount() {
        int32_t n = 0;
        for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) ++n;
        return n;
    }
    // New entries go to the head of the list, so with several of one kind this finds the newest.
    static const DelayedEvent* FirstOfKind(uint8_t kind) {
        for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get())
            if (e->kind == kind) return e;
        return nullptr;
    }
    // One tick of the list at the next tick.
    static void NextTick() {
        // The tick goes up before the list runs, so an entry due at CurrentTick + 1 is run by the
        // next call.
        ++CurrentTick;
        DelayedEventsTick();
    }
    // Asking for the recorder again keeps what it has noted since SetUp(), so this can be called
    // after the ticks under test.
    std::vector<std::string> ScriptCalls() { return RecordHooks().Calls(fixtures::HookGroup::Scripts); }
};

// Impacts and plain explosions are scheduled alternately, so each pair shows the running order by
// itself: the explosions by their hexes, the impacts by whose number stays as the last attacker.
TEST_F(DelayedEffectsTest, ImpactsDueTogetherRunNewestFirstAndEveryFinishedOrPastEntryGoes) {
    ExplosionHooks hooks;
    // Declared after hooks, so it is destroyed first and never outlives the object it points to.
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    tclovek* target = Soldier(2, 20, 15);
    tclovek* older = Soldier(1, 5, 5);
    tclovek* newer = Soldier(1, 6, 5);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    ScheduleObjectEvent(101, 10, older, {1, 0, 0}, 20, 15, 6);
    ScheduleObjectEvent(101, 2, nullptr, {}, 3, 3, 6);
    ScheduleObjectEvent(101, 10, newer, {1, 0, 0}, 20, 15, 6);
    ScheduleObjectEvent(101, 2, nullptr, {}, 4, 4, 6);
    ScheduleObjectEvent(102, 2, nullptr, {}, 9, 9, 6);                         // waits
    ScheduleObjectEvent(99, 10, nullptr, {100, 0, 0}, 20, 15, 6);              // past: never runs
    // For this kind and the next the first argument is a countdown of ticks, not a due tick. That
    // is why 5 and 1 are not past entries like the 99 above.
    ScheduleObjectEvent(5, DepositContaminationKind, nullptr, {}, 45, 28, 6);  // no deposit: ends
    ScheduleObjectEvent(1, RadiationKind, nullptr, {}, 45, 28, 6);             // runs out: ends
    NextTick();
    // The explosion at (4, 4) was scheduled after the one at (3, 3) and still comes first, as the
    // list runs from its head.
    EXPECT_EQ(hooks.effects, (std::vector<ExplosionHooks::Effect>{{4, 4, 6, 2, 101}, {3, 3, 6, 2, 101}}));
    EXPECT_EQ(target->lastAttackerId, older->id) << "the older impact ran last";
    EXPECT_EQ(Lost(target), 20) << "two impacts of 10; the past one of 1000 did not run";
    // Of the eight entries seven go within this one tick: four that ran, one past and two
    // continuous ones that ended. Only the one due at 102 stays.
    ASSERT_EQ(EntryCount(), 1);
    EXPECT_EQ(DelayedEventList->due, 102);
    NextTick();
    EXPECT_EQ(EntryCount(), 0);
    EXPECT_EQ(hooks.effects.size(), 3u);
}

TEST_F(DelayedEffectsTest, AnEntryWhoseSourceLostItsNumberHitsWithoutAnAttacker) {
    tclovek* target = Soldier(2, 20, 15);
    tclovek* shooter = Soldier(1, 5, 5);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(shooter, nullptr);
    DelayedEvent* e = ScheduleObjectEvent(101, 10, shooter, {1, 0, 0}, 20, 15, 6);
    e->sourceId = shooter->id + 1;  // as after a capture gave the shooter another number
    NextTick();
    // Only the attribution is lost. The hit itself still costs 1 x 10 lives.
    EXPECT_EQ(target->lastAttackerId, -1);
    EXPECT_EQ(Lost(target), 10);
}

// A pattern collects every object once: a vehicle adds the weights of every hex it covers, a human counts once.
TEST_F(DelayedEffectsTest, AreaPatternsWeighEachObjectByTheHexesItCovers) {
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t dx, dy;  // the effect's hex from the object's
        uint8_t spread;
        bool vehicle;
        int32_t lost;
    };
    // Damage 30 against either kind, defence 1: a whole hit takes 300.
    const Case cases[] = {
        {"triangle on two of the vehicle's hexes: 2/3", 4, 1, -1, 4, true, 200},
        {"triangle on one of them: 1/3", 4, 2, 0, 4, true, 100},
        {"triangle of spread 6 on the vehicle's edge: the hex twice", 8, 0, -1, 6, true, 200},
        {"triangle of spread 6 on a human: once", 17, 0, 0, 6, false, 100},
        {"triangle beside a human: 1/3", 28, 1, 0, 4, false, 100},
        {"star over the whole vehicle: 7/6", 6, 0, 0, 6, true, 350},
        {"star over a human: 1/6", 6, 0, 0, 6, false, 50},
        {"rings beside the vehicle: 67 + 3 x 33", 7, 2, 0, 6, true, 498},
        {"rings one hex from a human: 67", 7, 1, 0, 6, false, 201},
        {"rings two hexes from a human: 33", 7, 2, 0, 6, false, 99},
        {"fan over three of the vehicle's hexes: once, at scale 1", 12, 1, 0, 1, true, 300},
        {"a direct hit", 10, 0, 0, 6, false, 300},
        {"a rocket off the centre hits the hex alone", 9, 0, 0, 3, false, 300},
    };
    // Every case makes its own target on (15, 15) and removes it at the end, so no earlier damage
    // or second object enters the sum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmapobject* o = c.vehicle ? static_cast<tmapobject*>(Tank(15, 15)) : Soldier(1, 15, 15);
        ASSERT_NE(o, nullptr);
        o->lives = 1000;
        // The number is read before the tick so that the object can be looked up afterwards; its
        // lives are read only once the table still gives the same object.
        const int32_t number = o->id;
        ScheduleObjectEvent(101, c.kind, nullptr, {30, 30, 30}, 15 + c.dx, 15 + c.dy, c.spread);
        NextTick();
        tmapobject* after = ObjectAt(number);
        ASSERT_EQ(after, o);
        // Parts of a whole hit of 300: two triangle hexes give 2/3, so 200; the star over all
        // seven hexes gives 7/6, so 350; the rings give 67 + 99 = 166 per cent, so 498. All stay
        // below 1000, so no target dies.
        EXPECT_EQ(Lost(o), c.lost);
        RemoveGameObject(*o, false);
        // Without this the next case's entry, due at 101, would already be past and would end
        // without running.
        CurrentTick = 100;
    }
}

TEST_F(DelayedEffectsTest, ARocketOrShotSparesItsSource) {
    tclovek* source = Soldier(1, 15, 15);
    tclovek* beside = Soldier(1, 16, 15);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(beside, nullptr);
    struct Case {
        const char* what;
        uint8_t kind;
        uint8_t spread;
        int32_t sourceLost, besideLost;
    };
    // Kinds 9 and 10 pass over their source. The triangle of kind 4 does not: it has one hex on
    // each soldier, and a third of 300 is 100.
    const Case cases[] = {
        {"kind 9 of spread 6 on its source's hex hits nothing", 9, 6, 0, 0},
        {"kind 9 of another spread hits only the hex", 9, 1, 0, 0},
        {"kind 10 leaves its source", 10, 1, 0, 0},
        {"kind 4 hits its source like anyone", 4, 1, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both soldiers serve in every case, so their lives are refilled instead of making new
        // ones.
        source->lives = beside->lives = 1000;
        ScheduleObjectEvent(101, c.kind, source, {30, 30, 30}, 15, 15, c.spread);
        NextTick();
        EXPECT_EQ(Lost(source), c.sourceLost);
        EXPECT_EQ(Lost(beside), c.besideLost);
        CurrentTick = 100;
    }
}

TEST_F(DelayedEffectsTest, StrengthenedRingsBombAndSelfDestruction) {
    ExplosionHooks hooks;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    // The level is a percentage. Kinds 13 and 22 below come out doubled by it, while kind 19 does
    // its plain damage.
    Upgrades[16].level[0] = 200;
    tclovek* atHex = Soldier(2, 15, 15);
    tclovek* ring3 = Soldier(2, 18, 15);
    ASSERT_NE(atHex, nullptr);
    ASSERT_NE(ring3, nullptr);
    // Kind 13: damage doubled by upgrade 16, weights 100 and 33 (ring 3).
    ScheduleObjectEvent(101, 13, nullptr, {10, 10, 10}, 15, 15, 6);
    NextTick();
    EXPECT_EQ(Lost(atHex), 200);
    // 10 x 10 x 2 = 200 for a whole hit, and 33 per cent of that is 66.
    EXPECT_EQ(Lost(ring3), 66);
    EXPECT_EQ(hooks.effects, (std::vector<ExplosionHooks::Effect>{{15, 15, 6, 5, 101}}));

    // Kind 22 of a human at (15, 15): rings 1..5 at 100, 80, .. 20, the source to 0 lives.
    atHex->lives = ring3->lives = 1000;
    // The previous step left the tick at 101, so this one is due at 102 and the next at 103.
    ScheduleObjectEvent(102, 22, atHex, {10, 10, 10}, 15, 15, 6);
    NextTick();
    // The soldier stands in ring 3, the third of the weights 100, 80, 60: 200 x 60 / 100 = 120.
    EXPECT_EQ(Lost(ring3), 120) << "double damage at weight 60";
    EXPECT_EQ(atHex->lives, 0);

    // Kind 19 of the vehicle at (15, 15): rings 2..5 at 100, 75, 50, 25; then removed with UnitKamikazed.
    RemoveGameObject(*atHex, false);
    ring3->lives = 1000;
    // It takes the hex just cleared. Its body is the centre and ring 1, so ring 2, where the
    // damage starts, is the first one outside it.
    tvehicle* tank = Tank(15, 15);
    ASSERT_NE(tank, nullptr);
    // Kept because the tick removes the vehicle: the lookup and the expected script call below
    // need the number, and the pointer must not be used again.
    const int32_t number = tank->id;
    ScheduleObjectEvent(103, 19, tank, {10, 10, 10}, 15, 15, 6);
    NextTick();
    // 10 x 10 x 75 / 100 = 75, without the doubling of the two kinds above.
    EXPECT_EQ(Lost(ring3), 75);
    EXPECT_EQ(ObjectAt(number), nullptr);
    // Held in a local because each call of ScriptCalls() returns a new vector; begin() and end()
    // must come from the same one.
    const std::vector<std::string> calls = ScriptCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RaiseScriptEvent(3, " + std::to_string(number) + ")"),
              calls.end());
}

TEST_F(DelayedEffectsTest, TheTimeLapseFieldCoversFiveRingsForTwoHundredTicks) {
    Upgrades[UpgradeEntry::TimeLapseStrength].level[0] = 100;
    tclovek* lapser = Soldier(3, 5, 5);
    ASSERT_NE(lapser, nullptr);
    ScheduleObjectEvent(101, 16, lapser, {}, 20, 15, 6);
    // Sums the time-field counts at the centre and in each ring out to 6, one beyond the field's
    // edge.
    const auto counts = [] {
        std::vector<int32_t> byRing;
        byRing.push_back(MapCell(20, 15).effectCount);
        for (int32_t r = 1; r <= 6; ++r) {
            int32_t sum = 0;
            WalkRing(20, 15, r, [&](int32_t x, int32_t y, int32_t, int32_t) { sum += MapCell(x, y).effectCount; });
            byRing.push_back(sum);
        }
        return byRing;
    };
    // Ring r has 6 x r hexes, so a count of exactly one per hex gives 1, 6, 12 up to 30. The 0 for
    // ring 6 shows where the field stops.
    const std::vector<int32_t> covered{1, 6, 12, 18, 24, 30, 0};
    NextTick();
    EXPECT_EQ(counts(), covered);
    // Starting the field leaves an entry of another kind that lifts it later. Its due is a
    // countdown, not tick 200: begun at tick 101, the field ends at tick 301. damage[0] carries
    // the radius, 5.
    const DelayedEvent* end = FirstOfKind(TimeLapseEndKind);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->due, 200);
    EXPECT_EQ(end->damage[0], 5);
    EXPECT_EQ(end->sourceSide, 3);
    std::vector<world::DelayedEffectView> seen;
    VisitDelayedEffects(TimeLapseEndKind, [&](const world::DelayedEffectView& v) { seen.push_back(v); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::make_pair(seen[0].x, seen[0].countdown), std::make_pair(20, 200));
    EXPECT_EQ(seen[0].sourceSide, 3);
    // 199 passes bring the tick to 300, the last at which the field stands; the single NextTick()
    // after the check lifts it.
    for (int32_t t = 1; t < 200; ++t) NextTick();
    EXPECT_EQ(counts(), covered) << "199 ticks later";
    NextTick();
    EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(EntryCount(), 0);
}

// Each object within 5 hexes is thrown by DisplaceObject: outward by push[d] x upgrade 39 / 100 hexes, and from
// the hex itself in a direction of stream 6 drawn first. The same throws made by hand draw alike.
TEST_F(DelayedEffectsTest, TheTimeSpacePushThrowsObjectsOutward) {
    struct Scene {
        tclovek* source;
        tclovek* onHex;
        tclovek* twoAway;
        tclovek* sixAway;
    };
    const auto makeScene = [this] {
        Scene s{Soldier(1, 5, 5), Soldier(2, 20, 15), Soldier(2, 22, 15), Soldier(2, 26, 15)};
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. The
        // test therefore asserts on a pointer itself after each call.
        EXPECT_TRUE(s.source != nullptr && s.onHex != nullptr && s.twoAway != nullptr && s.sixAway != nullptr);
        return s;
    };
    using Throw = std::pair<int32_t, int32_t>;
    // {0, 0} stands for an object that was not thrown. A thrown one is in the teleporting activity
    // with its target hex in the two parameters.
    const auto destination = [](const tmapobject* o) {
        return o->activity == TeleportingActivity ? Throw{o->activityParam1, o->activityParam2} : Throw{0, 0};
    };
    constexpr uint32_t Seed = 0x5eed;

    // At 100 per cent the push is unscaled: 10 on the hex itself and 8 two hexes away, the
    // distances used by hand below.
    Upgrades[39].level[0] = 100;
    const Scene pushed = makeScene();
    ASSERT_NE(pushed.sixAway, nullptr);
    core::SetRandomStreamSeed(6, Seed);
    ScheduleObjectEvent(101, 15, pushed.source, {}, 20, 15, 6);
    NextTick();
    // Copied as values, so the comparison at the end does not need the first scene's soldiers
    // after the reset.
    const Throw fromHex = destination(pushed.onHex), fromTwo = destination(pushed.twoAway);
    EXPECT_NE(fromHex, Throw(0, 0));
    EXPECT_GE(fromTwo.first - 22, 5) << "thrown outward, to the right";
    EXPECT_EQ(destination(pushed.sixAway), Throw(0, 0));
    EXPECT_EQ(destination(pushed.source), Throw(0, 0));

    // The same world again, and the throws made by hand.
    ResetWorldState();
    ResetSimulationState();
    fixtures::LoadTinyRules();
    MakeFlatMap(40, 30);
    const Scene byHand = makeScene();
    ASSERT_NE(byHand.sixAway, nullptr);
    // Seeded as before the first run. The order below matters too: the direction is drawn first,
    // then the throw from the hex, then the throw of the soldier two away. Any other order would
    // shift the draws.
    core::SetRandomStreamSeed(6, Seed);
    DisplaceObject(byHand.onHex, 10, core::RandomStream6(6));
    // Direction 1 points right, from (20, 15) towards (22, 15). It is fixed by the soldier's
    // position, so no direction is drawn for him.
    DisplaceObject(byHand.twoAway, 8, 1);
    EXPECT_EQ(destination(byHand.onHex), fromHex);
    EXPECT_EQ(destination(byHand.twoAway), fromTwo);
}

TEST_F(DelayedEffectsTest, AContaminatedDepositIrradiatesThenBlowsUp) {
    ASSERT_TRUE(AddMapMarker(20, 15, MarkerKind::AlduriumSource, -1));
    tclovek* near = Soldier(2, 25, 15);  // 5 whole hexes: (11 - 5) / 11
    tclovek* far = Soldier(2, 31, 15);   // 11: out of reach
    tclovek* onHex = Soldier(2, 20, 15);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(onHex, nullptr);
    // At defence 100 the loss is a hundredth of the raw damage: 1100 x 10 = 11000, of which 6/11
    // is 6000, so 60 lives.
    near->defence = far->defence = onHex->defence = 100;
    ScheduleObjectEvent(12, DepositContaminationKind, nullptr, {1100, 0, 0}, 20, 15, 6);
    for (int32_t t = 1; t <= 11; ++t) {
        const int32_t before = near->lives;
        NextTick();
        // An object is irradiated on one tick in ten, chosen by its number, so the expected loss
        // is worked out from the id. Ticks 101 to 111 hold one or two such ticks.
        const bool phase = (near->id + CurrentTick) % 10 == 0;
        EXPECT_EQ(before - near->lives, phase ? 60 : 0) << "tick " << CurrentTick << ": round(6 / 11 x 11000) / 100";
    }
    EXPECT_EQ(far->lives, 1000);
    ASSERT_EQ(EntryCount(), 1);
    // Countdown 12: the twelfth pass is the blast.
    const int32_t nearBefore = near->lives;
    const int32_t farBefore = far->lives;
    NextTick();
    EXPECT_EQ(nearBefore - near->lives, 82) << "the deposit blast at (11 - 5) / 11: round(6 / 11 x 15000) / 100";
    EXPECT_EQ(farBefore - far->lives, 0) << "11 hexes away";
    // By the falloff used for the others a full blast would cost 15000 / 100 = 150, so the 0 shows
    // that whoever stands on the deposit is killed outright.
    EXPECT_EQ(onHex->lives, 0);
    EXPECT_EQ(MapMarkerKindAt(20, 15, -1), -1);
    const std::vector<std::string> calls = ScriptCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RaiseScriptEvent(20, 20, 15)"), calls.end());
    EXPECT_EQ(EntryCount(), 0);

    // A marker removed early ends the entry.
    ASSERT_TRUE(AddMapMarker(30, 25, MarkerKind::AlduriumSource, -1));
    // With a countdown of 500 the entry cannot run out here. It survives one tick with the marker
    // in place, so its end can only come from the marker's removal.
    ScheduleObjectEvent(500, DepositContaminationKind, nullptr, {1100, 0, 0}, 30, 25, 6);
    NextTick();
    ASSERT_EQ(EntryCount(), 1);
    ASSERT_TRUE(RemoveMapMarker(30, 25, MarkerKind::AlduriumSource));
    NextTick();
    EXPECT_EQ(EntryCount(), 0);
}

TEST_F(DelayedEffectsTest, OilCratesGoOffOneAfterAnotherAndSpareTheArtefact) {
    ExplosionHooks hooks;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    std::vector<tcrate*> oil;
    for (int32_t x : {10, 11, 12}) {
        tcrate* c = Crate({0, 0, x, 10, 0}, Material::Oil, 1);
        ASSERT_NE(c, nullptr);
        // The damage slots in use are 1 to 3, not 0 to 2.
        for (int32_t i = 1; i <= 3; ++i) c->damage[i] = 1000;
        oil.push_back(c);
    }
    tcrate* artefact = Crate({0, 0, 10, 11, 0}, Material::Cans, 1);
    ASSERT_NE(artefact, nullptr);
    // Changed after creation: the crate is made as ordinary cans and then turned into the
    // artefact. It lies next to the first oil crate, within reach of its blast.
    artefact->material = Material::Artefact;
    const int32_t artefactLives = artefact->lives;
    // Only the first crate is hit by hand; the other two must be set off by their neighbours.
    HitObject({100000, 100000, 100000}, oil[0], -1, 1.0, nullptr, 1.0);
    // Twenty ticks run well past the last explosion at 112, so a crate going off twice would add
    // an effect and fail the comparison.
    for (int32_t t = 0; t < 20; ++t) NextTick();
    // Four ticks pass between a hit and the explosion: the hit at 100 gives 104, whose blast sets
    // off the next crate at 108, and that one the last at 112.
    EXPECT_EQ(hooks.effects,
              (std::vector<ExplosionHooks::Effect>{{10, 10, 6, 12, 104}, {11, 10, 6, 12, 108}, {12, 10, 6, 12, 112}}));
    EXPECT_EQ(artefact->lives, artefactLives);
}

}  // namespace
}  // namespace sim
