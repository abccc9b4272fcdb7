// Explosions: the craters of destroyed objects with the blast on their neighbours, the burnt forms of environment
// elements, and the time-field counts and effects at the edge of the map and beyond it.
#include "simulation/explosions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "simulation/delayed_effects.h"
#include "tests/fixtures/simulation_test.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_environments.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/vision_tables.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

class ExplosionsTest : public fixtures::SimulationTest {
protected:
    // The map must exist before its nodes are grown. Every test starts from the same level, so the
    // grass lost at a hex is 127 minus what CentreGrass() gives.
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
        RecordHooks();
        GodMode = false;
        CurrentTick = 100;
        // Full grass everywhere: cover level 127.
        world::ForEachNode(*MapGrid, [](int32_t nx, int32_t ny) {
            MapNode(nx, ny).cover = 15;
            MapNode(nx, ny).growth = 7;
        });
    }
    // Reads the one node at the hex's centre, not the corner nodes it shares with its neighbours.
    static int32_t CentreGrass(int32_t x, int32_t y) {
        const NodePos n = HexToNode(x, y);
        return NodeCoverLevel(MapNode(n.nx, n.ny));
    }
    // The variant starts at 1, a known value against which the test of the burnt forms can see
    // whether it was left alone or drawn anew.
    static tenvelement* Element(int32_t x, int32_t y, uint8_t set) {
        tenvcreate record;
        record.x = x;
        record.y = y;
        record.set = set;
        record.variant = 1;
        record.occupiesHex = true;
        return NewEnvironmentElement(record);
    }
};

TEST_F(ExplosionsTest, CratersByTheKindOfTheDestroyedObject) {
    struct Case {
        const char* what;
        int32_t kind;                    // 0: no object
        // In levels out of 127: a vehicle's 50, 20, 10, 0 leaves 77 at the hex, 107 in ring 1, 117
        // in ring 2 and ring 3 untouched.
        std::vector<int32_t> grassLost;  // at the hex, ring 1, ring 2, ring 3
    };
    const Case cases[] = {
        {"no object counts as a crate", 0, {20, 10, 0, 0}},
        {"a human", ObjectKind::Human, {20, 10, 0, 0}},
        {"a vehicle", ObjectKind::Vehicle, {50, 20, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmapobject* object = nullptr;
        if (c.kind == ObjectKind::Human) object = Human({1, tiny::NationA, 5, 5, 0}, tiny::Soldier);
        if (c.kind == ObjectKind::Vehicle)
            object =
                Vehicle({1, tiny::NationA, 5, 5, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        if (c.kind != 0) {
            ASSERT_NE(object, nullptr);
        }
        // The object stands at (5, 5), far from the blast at (20, 15), so a crater dug at the
        // wrong place would show here.
        const int32_t ownHex = CentreGrass(5, 5);
        ExplosionDamage(object, 20, 15);  // the hex given replaces the object's
        std::vector<int32_t> lost{127 - CentreGrass(20, 15)};
        for (int32_t r = 1; r <= 3; ++r) {
            std::vector<int32_t> ring;
            WalkRing(20, 15, r,
                     [&](int32_t x, int32_t y, int32_t, int32_t) { ring.push_back(127 - CentreGrass(x, y)); });
            // Every hex of a ring must have lost the same amount. Only then can ring.front() stand
            // for the whole ring in the list compared below.
            EXPECT_EQ(ring, std::vector<int32_t>(ring.size(), ring.front())) << "ring " << r;
            lost.push_back(ring.front());
        }
        EXPECT_EQ(lost, c.grassLost);
        EXPECT_EQ(CentreGrass(5, 5), ownHex) << "the object's own hex is not used";
        // Grows the grass back to 127 so that the next case does not count this crater as well.
        world::ForEachNode(*MapGrid, [](int32_t nx, int32_t ny) {
            MapNode(nx, ny).cover = 15;
            MapNode(nx, ny).growth = 7;
        });
        if (object != nullptr) RemoveGameObject(*object, false);
    }
}

// A load computes every hex's ground value afresh from the nodes; the craters must leave the ones it computes, also
// on the hexes just outside the rebuilt rings that share a corner node with a crater hex.
TEST_F(ExplosionsTest, CratersLeaveTheGroundValuesAFreshComputationGives) {
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the blasts use nothing
        // of the test object and the vehicle is made through the fixture's static function.
        void (*blast)();
    };
    const Case cases[] = {
        {"a crate's crater", [] { ExplosionDamage(nullptr, 20, 15); }},
        {"a vehicle's crater",
         [] {
             ExplosionDamage(fixtures::SimulationTest::Vehicle({1, tiny::NationA, 20, 15, 0}, tiny::SmallChassis,
                                                               tiny::Combustion, tiny::Manual, tiny::Gun),
                             20, 15);
         }},
        {"a rocket's ring 6",
         [] {
             // A local event that never enters the list. Only its hex is set; the ring is passed
             // as an argument.
             DelayedEvent event;
             event.x = 20;
             event.y = 15;
             BlastRingTerrain(event, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Computed before the blast so that the map starts from fresh values. The one at (20, 15)
        // then serves as the mark of untouched ground.
        RebuildSlopeData();
        const uint8_t before = MapCell(20, 15).groundValue;
        c.blast();
        // The values the blast left must be copied now, as the rebuild that follows overwrites
        // them in the cells.
        std::vector<uint8_t> kept;
        world::ForEachHex(*MapGrid, [&](int32_t x, int32_t y) { kept.push_back(MapCell(x, y).groundValue); });
        RebuildSlopeData();
        // Runs in step with the second walk. ForEachHex visits the hexes in the same order both
        // times, so kept[i] belongs to (x, y); it moves on in the last statement of the body.
        size_t i = 0;
        int32_t changed = 0;
        world::ForEachHex(*MapGrid, [&](int32_t x, int32_t y) {
            EXPECT_EQ(kept[i], MapCell(x, y).groundValue) << x << "," << y;
            changed += kept[i++] != before;
        });
        // Guards against an empty pass: a blast that changed no ground value would satisfy the
        // comparison above without testing anything.
        EXPECT_GT(changed, 0);
        world::ForEachNode(*MapGrid, [](int32_t nx, int32_t ny) {
            MapNode(nx, ny).cover = 15;
            MapNode(nx, ny).growth = 7;
        });
    }
}

TEST_F(ExplosionsTest, TheBlastHitsEveryHexOfANeighbourOnce) {
    // A lab covers (21, 15), (22, 15) and (22, 16): one hex of ring 1 and two of ring 2 around (20, 15).
    tbuilding* lab = Building({1, tiny::NationA, 21, 15, 0}, tiny::Lab);
    tvehicle* tank =
        Vehicle({1, tiny::NationA, 5, 5, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    tclovek* beside = Human({1, tiny::NationA, 18, 15, 0}, tiny::Soldier);
    tcrate* crate = Crate({0, 0, 20, 17, 0}, Material::Cans, 1);
    ASSERT_NE(lab, nullptr);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(beside, nullptr);
    ASSERT_NE(crate, nullptr);
    // The expected damage below is three times one hit, so it holds only while the lab covers
    // exactly these three hexes.
    ASSERT_EQ(ObjectBodyHexes(*lab).size(), 3u);
    const int32_t crateLives = crate->lives;
    // The tank stands at (5, 5) and only lends its kind. The blast is centred on the hex given and
    // reaches rings 1 and 2.
    ExplosionDamage(tank, 20, 15);
    // Damage is dealt per hex and not per object: one hit from ring 1 and two from ring 2 add up.
    EXPECT_EQ(lab->lives, 1000 - 3 * BuildingBlastDamage);
    EXPECT_EQ(beside->lives, 1000 - HumanBlastDamage) << "ring 2";
    EXPECT_EQ(crate->lives, crateLives) << "crates take no blast";

    // A building's blast runs over its ring shape: the six hexes around a one-hex bunker.
    tbuilding* bunker = Building({1, tiny::NationA, 30, 20, 0}, tiny::Bunker);
    tclovek* next = Human({1, tiny::NationA, 31, 20, 0}, tiny::Soldier);
    tclovek* farther = Human({1, tiny::NationA, 32, 20, 0}, tiny::Soldier);
    ASSERT_NE(bunker, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(farther, nullptr);
    // Read after the building and the soldiers are placed, so the check measures the change made
    // by the blast alone and does not rely on 127.
    const int32_t ringGrass = CentreGrass(31, 20), ownGrass = CentreGrass(30, 20);
    // For a building the hex passed in is not used: the blast falls around the bunker at (30, 20)
    // although 0, 0 is given.
    ExplosionDamage(bunker, 0, 0);
    EXPECT_EQ(next->lives, 1000 - HumanBlastDamage);
    EXPECT_EQ(farther->lives, 1000);
    // The loss is 10, or all that is left where less grows, since the level cannot fall below 0.
    EXPECT_EQ(ringGrass - CentreGrass(31, 20), std::min(ringGrass, 10));
    EXPECT_EQ(CentreGrass(30, 20), ownGrass) << "the bunker's own hex is not in its ring";
}

TEST_F(ExplosionsTest, BurntFormsOfEnvironmentElements) {
    struct Case {
        uint8_t set;
        bool destroyable;
        uint8_t burnt;  // the set afterwards
        bool draws;
    };
    const Case cases[] = {
        {4, true, 5, true},  {10, true, 31, true},  {22, true, 23, true}, {24, true, 25, true},
        {7, true, 45, true}, {45, true, 45, false}, {3, false, 3, false},
    };
    // Covers each set in the table above, before and after burning. Set 3 is the only one that
    // cannot be destroyed.
    for (int32_t set : {3, 4, 5, 7, 10, 22, 23, 24, 25, 31, 45}) {
        tdefenviroment& e = DefEnvironments.element[static_cast<size_t>(set)];
        e.defined = true;
        e.count = set;  // a count of its own per set, so the draw's range shows
        e.destroyable = set != 3;
    }
    core::SeedRandomStreams(5);
    int32_t x = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.set));
        // Three columns further each time, from 7 to 25, so the elements never share a hex and all
        // stay on the map.
        x += 3;
        tenvelement* element = Element(x, 10, c.set);
        ASSERT_NE(element, nullptr);
        AddSeeingPlace(1, x, 10, 2, 30);
        // Clears what the set-up of this case noted, so the sound counted at the end can only come
        // from the conversion.
        RecordHooks().ClearCalls();
        const uint32_t before = core::RandomStreamSeed(15);
        ConvertEnvironment(x, 10);
        const uint32_t after = core::RandomStreamSeed(15);
        EXPECT_EQ(element->set, c.burnt);
        bool placeLeft = false;
        for (const SeeingPlace& p : SeeingPlaceList) placeLeft = placeLeft || (p.x == x && p.y == 10);
        // Set 45 is already the burnt form and set 3 cannot be destroyed. Both are left alone
        // entirely: no draw, the same variant, and the seeing place stays.
        if (!c.draws) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(element->variant, 1);
            EXPECT_TRUE(placeLeft);
            continue;
        }
        // Winds the stream back to repeat the draw by hand. The range is the count of the burnt
        // set, not of the old one: set 10 becomes 31, so the draw is made with 31 and the variant
        // is the result plus 1.
        core::SetRandomStreamSeed(15, before);
        const int32_t drawn = core::RandomStream15(c.burnt);
        // Equal seeds show that the conversion took nothing more from the stream.
        EXPECT_EQ(core::RandomStreamSeed(15), after) << "one draw";
        EXPECT_EQ(element->variant, drawn + 1);
        EXPECT_FALSE(placeLeft);
        EXPECT_EQ(RecordHooks().Calls(fixtures::HookGroup::Sound).size(), 1u);
    }
    ConvertEnvironment(2, 2);    // no element there
    ConvertEnvironment(-4, 50);  // off the map
}

TEST_F(ExplosionsTest, TimeFieldsAndEffectsAtTheEdgeOfTheMap) {
    // A field at the corner counts only the hexes on the map, and lifting it leaves every count at 0.
    const int32_t x = MapGrid->rowFirstColumn[0];
    AddTimeField(x, 0, 2);
    int32_t counted = 0, hexes = 0;
    world::ForEachHex(*MapGrid, [&](int32_t hx, int32_t hy) {
        counted += MapCell(hx, hy).effectCount;
        // Counts the hexes of the map within the radius. If each is covered once, this equals the
        // sum of the counts, whatever part of the field falls outside.
        if (HexDistance(x, 0, hx, hy) <= 2) ++hexes;
    });
    EXPECT_EQ(counted, hexes);
    RemoveTimeField(x, 0, 2);
    counted = 0;
    world::ForEachHex(*MapGrid, [&](int32_t hx, int32_t hy) { counted += MapCell(hx, hy).effectCount; });
    EXPECT_EQ(counted, 0);

    // Effects far off the map find nothing to act on.
    tclovek* soldier = Human({1, tiny::NationA, x + 2, 2, 0}, tiny::Soldier);
    ASSERT_NE(soldier, nullptr);
    Upgrades[UpgradeEntry::TimeLapseStrength].level[0] = 100;
    // Continuous and one-time kinds are mixed here, and each runs in a tick of its own so that a
    // failure names its kind.
    for (uint8_t kind : {2, 4, 6, 7, 9, 10, 12, 13, 15, 16, 20, 23, 24, 25, 27}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ++CurrentTick;
        // A continuous kind takes a countdown, here its last tick; the others must be due at
        // exactly the current tick, or they would wait or be dropped and test nothing.
        ScheduleObjectEvent(IsContinuousEffect(kind) ? 1 : CurrentTick, kind, nullptr, {500, 500, 500}, -40, -40, 6);
        DelayedEventsTick();
        // Some effects leave a follow-up entry, as the time-lapse field does for its end. Clearing
        // the list keeps it out of the next kind's tick.
        ClearDelayedEvents();
    }
    EXPECT_EQ(soldier->lives, 1000);
    // No field was lifted in the loop, so a sum of 0 means that none of the effects touched a hex
    // of the map.
    counted = 0;
    world::ForEachHex(*MapGrid, [&](int32_t hx, int32_t hy) { counted += MapCell(hx, hy).effectCount; });
    EXPECT_EQ(counted, 0);
}

}  // namespace
}  // namespace sim
