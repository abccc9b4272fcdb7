// What a side's units go through when it gains a technology: which kinds are recomputed, which are placed again
// with their new sight, and the cameras and slow-down fields that follow their upgrades.
#include "world/technology_upgrades.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/occupancy.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/sight.h"
#include "world/tests/predicate_fixture.h"
#include "world/unit_stats.h"

namespace world {
namespace {

constexpr size_t HumanSightEntry = 30;
constexpr int32_t SightTech = 7;

class TechnologyUpgradesTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        RecordHooks();
        MakeFlatMap(24, 24);
        RebuildMovementData();
        savedUpgrades_ = Upgrades;
        savedCount_ = UpgradeCount;
        UpgradeCount = MaxUpgrade;
    }
    void TearDown() override {
        Upgrades = savedUpgrades_;
        UpgradeCount = savedCount_;
        PredicateTest::TearDown();
    }

    // Upgrade entry n is v0 at level 0 and v1 from level 1 on, the level 1 coming with SightTech.
    static void SetEntry(size_t n, int32_t v0, int32_t v1, bool uhp, bool los) {
        UpgradeRecord& e = Upgrades[n];
        e = UpgradeRecord();
        e.level = {v0, v1, v1, v1};
        e.tech = {0, SightTech, 0, 0};
        e.uhp = uhp;
        e.los = los;
    }
    static tclovek* Walker(int32_t x, int32_t y, int32_t side) {
        tclovek* h = Human(HumanClass::Soldier, side, x, y);
        h->unitSize = 1;
        h->lives = 1000;
        RecomputeObjectStats(*h);
        h->placed = true;
        PlaceObjectOnMap(*h, true);
        return h;
    }

    decltype(Upgrades) savedUpgrades_{};
    int32_t savedCount_ = 0;
};

TEST_F(TechnologyUpgradesTest, ASightLevelReplacesTheSidesHumansSoThatTheCountersMatchARecount) {
    struct Case {
        const char* name;
        bool los;
        bool asRecounted;  // the counters after the call equal a fresh recount
    };
    const Case cases[] = {{"with the sight flag", true, true}, {"without it: recomputed only", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEntry(HumanSightEntry, 2, 6, true, c.los);
        tclovek* h = Walker(10, 10, 1);
        const int32_t before = h->sight;
        Research(1, SightTech);
        ApplyTechnologyUpgrades(SightTech, 1);
        EXPECT_EQ(h->sight, before + 4);
        const std::vector<int32_t> after = VisionCounters();
        RecomputeVision();
        EXPECT_EQ(after == VisionCounters(), c.asRecounted);
        // Away again, with the sight it has now.
        RemoveObjectFromMap(*h, true);
        ReleaseObjectRecord(h);
        SideTechState[SightTech][1].researched = 0;
    }
}

TEST_F(TechnologyUpgradesTest, ALevelEqualToTheOneBelowCountsOnlyWhileTheTechnologyIsNew) {
    struct Case {
        const char* name;
        int32_t v0, v1;
        bool researched;
        bool recomputed;
    };
    const Case cases[] = {
        {"equal, researched already", 3, 3, true, false},
        {"equal, not researched yet", 3, 3, false, true},
        {"higher, researched already", 3, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEntry(HumanSightEntry, c.v0, c.v1, true, false);
        tclovek* mine = Human(HumanClass::Soldier, 1, 10, 10);
        tclovek* inside = Human(HumanClass::Soldier, 1, 12, 10);
        tclovek* theirs = Human(HumanClass::Soldier, 2, 14, 10);
        for (tclovek* h : {mine, inside, theirs}) {
            h->lives = 1000;
            h->placed = true;
            h->sight = 99;
        }
        inside->container = mine;  // any container keeps it off the grid
        SideTechState[SightTech][1].researched = c.researched ? 1 : 0;
        ApplyTechnologyUpgrades(SightTech, 1);
        EXPECT_EQ(mine->sight != 99, c.recomputed);
        EXPECT_EQ(inside->sight != 99, c.recomputed);
        EXPECT_EQ(theirs->sight, 99);
        EXPECT_EQ(MapCell(12, 10).occupant, nullptr);
        for (tclovek* h : {mine, inside, theirs}) ReleaseObjectRecord(h);
    }
}

TEST_F(TechnologyUpgradesTest, TheCameraAndFieldEntriesRefreshTheirsWhenTheyCount) {
    SetEntry(UpgradeEntry::CameraRadius, 2, 5, false, false);
    SetEntry(UpgradeEntry::LapserStrength, 0, 1, false, false);
    Research(1, SightTech);
    SeeingPlace& camera = AddSeeingPlace(1, 10, 10, 2, -1);
    MapCell(5, 5).timeField = 17;  // no lapser lays it: a rebuild clears it
    ApplyTechnologyUpgrades(SightTech, 1);
    EXPECT_EQ(camera.radius, 5);
    EXPECT_EQ(MapCell(5, 5).timeField, 0);

    // An entry of another technology does nothing.
    MapCell(5, 5).timeField = 17;
    ApplyTechnologyUpgrades(SightTech + 1, 1);
    EXPECT_EQ(MapCell(5, 5).timeField, 17);
    MapCell(5, 5).timeField = 0;
}

}  // namespace
}  // namespace world
