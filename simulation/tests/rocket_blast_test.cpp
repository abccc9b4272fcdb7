// The aldurite rocket: the impact that starts the blast and slows a single-player game, the 125 ticks of the blast
// with its seeing places, its destroyed and damaged objects, and the radiation it leaves for 6000 ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/rounding.h"
#include "simulation/delayed_effects.h"
#include "simulation/explosions.h"
#include "tests/fixtures/simulation_test.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/seeing_places.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// The hex of the blast and of the radiation in every test here. The farthest thing placed stands
// 22 hexes away, at column 52, so the 60 by 50 map holds it all.
constexpr int32_t X = 30;
constexpr int32_t Y = 25;

// The tests put a delayed event in the list, either the impact or the blast or radiation itself,
// and step the clock, reading units, map, view and recorded script calls between the steps. The
// tick, the speed and the view are globals: SetUp gives them known values, and TearDown puts the
// speed, the multiplayer flag and the view back before the base class clears up.
class RocketBlastTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(60, 50);
        RecordHooks();
        GodMode = false;
        HostileOnAttack = false;
        MultiplayerGame = false;
        GameSpeedIndex = NormalGameSpeedIndex;
        CurrentTick = 100;
        // A centred view subtracts half of these, 100 and 50, from the hex's screen position.
        ViewOrigin.width2 = 200;
        ViewOrigin.height2 = 100;
    }
    void TearDown() override {
        GameSpeedIndex = NormalGameSpeedIndex;
        MultiplayerGame = false;
        ViewOrigin = {};
        SimulationTest::TearDown();
    }
    tclovek* Soldier(int32_t x, int32_t y) { return Human({2, tiny::NationA, x, y, 0}, tiny::Soldier); }
    tvehicle* Tank(int32_t x, int32_t y) {
        return Vehicle({2, tiny::NationA, x, y, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    }
    // The tick is raised before the events run, so from tick 100 an event due at 101 fires on the
    // first call.
    static void NextTick() {
        ++CurrentTick;
        DelayedEventsTick();
    }
    // The pointer belongs to the list and is good only while its event stays there, so the loops
    // ask again before each tick.
    static const DelayedEvent* FirstOfKind(uint8_t kind) {
        for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get())
            if (e->kind == kind) return e;
        return nullptr;
    }
    // The radii of the seeing places at the blast's hex, newest first.
    static std::vector<int32_t> PlacesAtHex() {
        std::vector<int32_t> radii;
        for (const SeeingPlace& p : SeeingPlaceList)
            if (p.x == X && p.y == Y) radii.push_back(p.radius);
        return radii;
    }
    // Compares the whole recorded text, commas and spaces included. The call may stand anywhere
    // among the script calls, so their order is not tested.
    bool Raised(const std::string& call) {
        const std::vector<std::string> calls = RecordHooks().Calls(fixtures::HookGroup::Scripts);
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(RocketBlastTest, TheImpactStartsTheBlastAndSlowsASinglePlayerGame) {
    AddDelayedEvent(101, 23, nullptr, {}, X, Y, 6, 7, 1);
    NextTick();
    const DelayedEvent* blast = FirstOfKind(RocketBlastKind);
    ASSERT_NE(blast, nullptr);
    // For a blast, due holds the ticks left and not a tick of the clock: it reads 125 at tick 101.
    // The full count also shows that the pass which adds the blast does not yet count it down.
    EXPECT_EQ(blast->due, RocketBlastTicks);
    EXPECT_EQ(blast->damage, RocketBlastDamage);
    EXPECT_EQ(blast->sourceId, -1);
    EXPECT_EQ(FirstOfKind(23), nullptr);
    EXPECT_TRUE(Raised("RaiseScriptEvent(12, 7, 30, 25)"));
    EXPECT_EQ(GameSpeedIndex, 0);
    EXPECT_TRUE(RocketSlowMotion);
    EXPECT_EQ(RocketRememberedSpeed, NormalGameSpeedIndex);
    const ScreenPos p = HexToScreenFlat(X, Y);
    // Centred, but for the even position the view keeps.
    EXPECT_NEAR(ViewOrigin.x, p.x - 100, 1);
    EXPECT_NEAR(ViewOrigin.y, p.y - 50, 1);

    // Another impact in a multiplayer game leaves the speed and the view, and one without a source raises nothing.
    ClearDelayedEvents();
    // Without this the script call of the first impact would still be recorded, and the empty list
    // expected at the end could not be had.
    RecordHooks().ClearCalls();
    MultiplayerGame = true;
    GameSpeedIndex = 6;
    ViewOrigin.x = 2;
    AddDelayedEvent(102, 23, nullptr, {}, X, Y, 6, -1, -1);
    NextTick();
    EXPECT_NE(FirstOfKind(RocketBlastKind), nullptr);
    EXPECT_EQ(GameSpeedIndex, 6);
    EXPECT_EQ(ViewOrigin.x, 2);
    EXPECT_TRUE(RecordHooks().Calls(fixtures::HookGroup::Scripts).empty());
}

TEST_F(RocketBlastTest, TheBlastDestroysFourRingsHitsBeyondAndLeavesRadiation) {
    tclovek* onHex = Soldier(X, Y);
    tvehicle* ring3 = Tank(X + 3, Y);
    tclovek* ring4 = Soldier(X - 4, Y);
    tvehicle* at600 = Tank(X + 4, Y + 8);  // 600 map units: ring 7
    ASSERT_NE(onHex, nullptr);
    ASSERT_NE(ring3, nullptr);
    ASSERT_NE(ring4, nullptr);
    ASSERT_NE(at600, nullptr);
    ASSERT_NE(ring3->driver.get(), nullptr);
    // Numbers are kept instead of pointers, because the objects are gone when the checks at the
    // end ask for them. The driver's number is noted now for the same reason.
    const std::vector<int32_t> gone{onHex->id, ring3->id, ring4->id};
    const int32_t driver = ring3->driver->id;
    // Enough lives to outlast the hit, so that the loss can be read as a difference. Lives fall by
    // ten times the damage over the defence: 0.761 of 20000 is 15220, and 152200 / 100 gives 1522.
    at600->lives = 100000;
    at600->defence = 100;

    // The blast is scheduled directly here, so the slowed game that an impact would leave is set
    // by hand. The 5 must come back as the speed when the blast ends.
    RocketRememberedSpeed = 5;
    GameSpeedIndex = 0;
    RocketSlowMotion = true;
    ScheduleObjectEvent(RocketBlastTicks, RocketBlastKind, nullptr, RocketBlastDamage, X, Y, 0);
    std::map<int32_t, std::vector<int32_t>> placesAfter;  // by the countdown the pass began with
    int32_t radiationAddedAt = 0;
    int32_t passes = 0;
    while (const DelayedEvent* blast = FirstOfKind(RocketBlastKind)) {
        // Read before the tick, since the last pass removes the event. It runs from 125 down to 1,
        // so 0 is free to mean that no radiation has been seen yet.
        const int32_t c = blast->due;
        NextTick();
        ++passes;
        placesAfter[c] = PlacesAtHex();
        if (radiationAddedAt == 0 && FirstOfKind(RadiationKind) != nullptr) radiationAddedAt = c;
        if (c == 110) {
            EXPECT_EQ(ObjectAt(ring3->id), nullptr) << "ring 3 goes at c = 110";
        }
        // Ends the test if the countdown fails to run out, where the loop would otherwise go on.
        ASSERT_LE(passes, RocketBlastTicks);
    }
    EXPECT_EQ(passes, RocketBlastTicks);
    // Each pass but the last leaves exactly one place in these samples: a wider one replaces the
    // one before instead of joining it, -14 at 90 and -20 by 55. The last pass removes it.
    EXPECT_EQ(placesAfter[125], std::vector<int32_t>{-7});
    EXPECT_EQ(placesAfter[91], std::vector<int32_t>{-7});
    EXPECT_EQ(placesAfter[90], std::vector<int32_t>{-14});
    EXPECT_EQ(placesAfter[55], std::vector<int32_t>{-20});
    EXPECT_EQ(placesAfter[2], std::vector<int32_t>{-20});
    EXPECT_EQ(placesAfter[1], std::vector<int32_t>{});
    EXPECT_EQ(radiationAddedAt, 62);
    EXPECT_EQ(GameSpeedIndex, 5);
    EXPECT_FALSE(RocketSlowMotion);

    for (int32_t number : gone) {
        EXPECT_EQ(ObjectAt(number), nullptr) << number;
        EXPECT_TRUE(Raised("RaiseScriptEvent(2, " + std::to_string(number) + ")")) << number;
    }
    EXPECT_TRUE(Raised("RaiseScriptEvent(2, " + std::to_string(driver) + ")")) << "the destroyed tank's driver";
    // round((2236000 - 600000) / 2150) / 1000 = 0.761 of 20000, defence 100: round(152200 / 100).
    EXPECT_EQ(100000 - at600->lives, 1522);
}

TEST_F(RocketBlastTest, TheBlastFreesNearElementsBurnsFartherOnesAndCutsTheGround) {
    for (int32_t set : {3, 4, 5}) {
        // Burning turns set 4 into set 5, so 5 needs a definition although no element of it is
        // placed. Set 3 is the one that cannot be destroyed.
        tdefenviroment& e = DefEnvironments.element[static_cast<size_t>(set)];
        e.defined = true;
        e.count = 2;
        e.destroyable = set != 3;
    }
    // These values give a cover level of 127, from which the cuts checked at the end are taken:
    // 127 - 100 is 27, 127 - 50 is 77 and 127 - 33 is 94.
    world::ForEachNode(*MapGrid, [](int32_t nx, int32_t ny) {
        MapNode(nx, ny).cover = 15;
        MapNode(nx, ny).growth = 7;
    });
    const auto element = [](int32_t x, uint8_t set) {
        tenvcreate record;
        record.x = x;
        record.y = Y;
        record.set = set;
        record.variant = 1;
        record.occupiesHex = true;
        return NewEnvironmentElement(record);
    };
    ASSERT_NE(element(X, 3), nullptr);       // the hex itself: freed, destroyable or not
    ASSERT_NE(element(X + 3, 3), nullptr);   // ring 3: freed
    ASSERT_NE(element(X + 6, 4), nullptr);   // ring 6: burnt
    ASSERT_NE(element(X + 22, 4), nullptr);  // ring 22: beyond the burning
    ASSERT_NE(element(X - 8, 3), nullptr);   // ring 8, not destroyable: stays
    // 0 stands for a hex without an element, which cannot be confused with the sets 3, 4 and 5
    // used here.
    const auto setAt = [](int32_t x) { return MapCell(x, Y).element != nullptr ? MapCell(x, Y).element->set : 0; };
    const auto grassAt = [](int32_t x) {
        const NodePos n = HexToNode(x, Y);
        return NodeCoverLevel(MapNode(n.nx, n.ny));
    };
    // Must start above zero, or the 0 expected after the blast would prove nothing. The element at
    // X + 3 causes it, and freeing that element is not enough: the flags have to be rebuilt.
    const uint8_t walkBefore = MapCell(X + 2, Y).walkFlags;
    ASSERT_NE(walkBefore, 0) << "beside an element";

    DelayedEvent* blast = ScheduleObjectEvent(RocketBlastTicks, RocketBlastKind, nullptr, RocketBlastDamage, X, Y, 0);
    NextTick();
    EXPECT_EQ(setAt(X), 0);
    EXPECT_EQ(blast->spread, ElementFreedFlag);
    EXPECT_EQ(grassAt(X), 0);
    while (FirstOfKind(RocketBlastKind) != nullptr) NextTick();
    // Near the blast even the indestructible set 3 is freed, while at ring 8 it stays. The burning
    // farther out does respect the destroyable flag.
    EXPECT_EQ(setAt(X + 3), 0);
    EXPECT_EQ(setAt(X + 6), 5);
    EXPECT_EQ(setAt(X + 22), 4);
    EXPECT_EQ(setAt(X - 8), 3);
    EXPECT_EQ(MapCell(X + 2, Y).walkFlags, 0) << "the walk flags rebuilt at the end";
    // 100 / sqrt(k) at k whole hexes: 100 at ring 1, 50 at ring 4, 33 at ring 9.
    EXPECT_EQ(grassAt(X + 1), 27);
    EXPECT_EQ(grassAt(X + 4), 77);
    EXPECT_EQ(grassAt(X + 9), 94);
}

TEST_F(RocketBlastTest, TheRadiationHitsTwentyHexesOnEachUnitsPhaseForSixThousandTicks) {
    tclovek* tenAway = Soldier(X + 10, Y);
    tclovek* outside = Soldier(X + 21, Y);
    ASSERT_NE(tenAway, nullptr);
    ASSERT_NE(outside, nullptr);
    tenAway->defence = 1;
    // By the formula below the hits add up to roughly 160000 over the whole run, so this soldier
    // lives to the end.
    tenAway->lives = 1000000;
    ScheduleObjectEvent(RadiationTicks, RadiationKind, nullptr, RocketRadiationDamage, X, Y, 0);
    int32_t passes = 0;
    while (FirstOfKind(RadiationKind) != nullptr && passes <= RadiationTicks) {
        // The pass counts down first and hits afterwards, hence the - 1. In the first pass c is
        // 5999 and the root is that of 2; in the fortieth it is that of 41.
        const int32_t c = FirstOfKind(RadiationKind)->due - 1;
        const int32_t before = tenAway->lives;
        NextTick();
        ++passes;
        // Forty ticks in a row hold exactly four with the soldier's phase, and the other 36 must
        // cost nothing.
        if (passes <= 40) {
            // (21 - 10) / 21 / sqrt(6001 - c) of 2000 against humans, defence 1.
            const bool phase = (tenAway->id + CurrentTick) % 10 == 0;
            // The 20000 is ten times the 2000, as lives fall by ten times the damage. A hit in the
            // first pass would take 7408 lives, one in the fortieth 1636.
            const int32_t expected =
                phase ? platform::RoundHalfEven32(11.0 / 21.0 / std::sqrt(6001.0 - c) * 20000.0) : 0;
            EXPECT_EQ(before - tenAway->lives, expected) << "tick " << CurrentTick;
        }
    }
    // The loop allows one pass more than this, so an event that outlives its count fails here
    // instead of running on.
    EXPECT_EQ(passes, RadiationTicks);
    // At 21 hexes the factor (21 - 21) / 21 is zero, so the soldier keeps the lives he began with.
    EXPECT_EQ(outside->lives, 1000);
}

}  // namespace
}  // namespace sim
