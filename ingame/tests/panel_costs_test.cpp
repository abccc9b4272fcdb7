// The command hints' cost lines and the resource panel's pools on the selection tests' battlefield: what a build
// icon, an upgrade and a replacement cost for the selected object, and which pool and depot a row stands for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "ingame/input/input_state.h"
#include "ingame/screen/command_panel.h"
#include "ingame/screen/resource_panel.h"
#include "ingame/tests/selection_fixture.h"
#include "world/bases.h"
#include "world/rules_buildings.h"

namespace ingame {
namespace {

// An index into DefBuildings.building, not a building kind; Cost writes straight to that entry, so
// it must lie inside the array.
constexpr int32_t RusDepotType = 33;
constexpr int32_t RusFactoryType = 34;

class PanelCostsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // The table holds text 370 alone. Its three numbers are filled in as cans, oil and
        // aldurite, so 30, 5 and 1 give "Cost 30/5/1", and the hints expected below have a
        // carriage return where the pattern has "~".
        core::LoadTextTable(core::BuildTextTable("370\t~ Cost %d/%d/%d\n", "fixture"), "fixture");
        AddBuildingType(RusDepotType, "r_depot", world::BuildingKind::Depot);
        AddBuildingType(RusFactoryType, "r_factory", world::BuildingKind::Factory);
        Cost(RusDepotType, 30, 5, 1, 3);
        Cost(RusFactoryType, 70, 20, 0, 3);
        // This depot has the same kind as the one above but nation 1, so a hint that ignored the
        // nation would show 11/2/0 where 30/5/1 is due.
        Cost(tiny::Depot, 11, 2, 0, 1);
        // The value is a kind, not a type index, so the factory of the right nation still has to
        // be found before its cost can be shown.
        world::DefBuildings.building[tiny::Workshop].upgradedTo = world::BuildingKind::Factory;
    }
    void TearDown() override {
        world::DefBuildings.building[tiny::Workshop].upgradedTo = -1;
        // The bases go before the pools because a base points at a pool that PoolList owns.
        world::BaseList.clear();
        world::PoolList.clear();
        core::ResetTextTable();
        SelectionTest::TearDown();
    }
    static void Cost(int32_t type, int32_t cans, int32_t oil, int32_t aldurite, uint8_t nation) {
        world::tdefbuilding& b = world::DefBuildings.building[static_cast<size_t>(type)];
        b.cansCost = cans;
        b.oilCost = oil;
        b.aldurCost = aldurite;
        b.nation = nation;
    }
};

TEST_F(PanelCostsTest, ABuildIconsHintAddsTheCostOfItsKindForTheSubjectsNation) {
    const shell::TIconState normal{shell::IconStateKind::Normal, u"", 0};
    struct Case {
        const char* name;
        world::tmapobject* main;
        uint8_t mainNation;
        uint8_t holderNation;  // of the workshop w
        int32_t ordinal;
        const char16_t* hint;
    };
    // The nations differ where it matters: o1 has nation 1 inside a workshop of nation 3, and
    // 30/5/1 instead of 11/2/0 shows that the container's nation counts.
    const Case cases[] = {
        {"an engineer of nation 3 builds nation 3's depot", e, 3, 1, 57, u"Depot\r Cost 30/5/1"},
        {"an engineer of nation 1 builds nation 1's depot", e, 1, 1, 57, u"Depot\r Cost 11/2/0"},
        {"a mechanic inside nation 3's workshop builds for it", o1, 1, 3, 57, u"Depot\r Cost 30/5/1"},
        {"the workshop's upgrade costs nation 3's factory", w, 3, 3, 43, u"Depot\r Cost 70/20/0"},
        {"an icon that builds nothing adds no cost", e, 3, 1, 3, u"Depot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.main->nation = c.mainNation;
        w->nation = c.holderNation;
        o1->container = w;
        world::MainSelectedObject = c.main;
        EXPECT_EQ(CommandHint(c.ordinal, u"Depot", normal), c.hint);
    }
    // A disabled icon names its reason instead.
    world::MainSelectedObject = e;
    EXPECT_EQ(CommandHint(57, u"Depot", {shell::IconStateKind::Disabled, u"no room", 0}), u"Depot\r(no room)");
}

TEST_F(PanelCostsTest, TheSelectedBuildingsPoolIsTheCurrentRowAndARowClicksItsPoolsDepot) {
    for (int32_t i = 0; i < 2; ++i) {
        auto pool = std::make_unique<world::ResourcePool>();
        pool->side = 1;
        world::PoolList.push_back(std::move(pool));
    }
    auto base = std::make_unique<world::BaseRecord>();
    base->side = 1;
    base->pool = world::PoolList[1].get();
    base->depot = dp;
    world::BaseList.push_back(std::move(base));
    // Base and pool numbers count from 1: base number 1 is BaseList[0], its pool PoolList[1] is
    // number 2, and 0 stands for no pool.
    dp->baseNumber = 1;
    world::MainSelectedObject = dp;
    EXPECT_EQ(SelectedPoolNumber(), 2);
    world::MainSelectedObject = a1;
    EXPECT_EQ(SelectedPoolNumber(), 0);
    ClickPoolDepot(1, MouseLeft);  // no base of the first pool: nothing
    EXPECT_EQ(world::MainSelectedObject.get(), a1);
    ClickPoolDepot(2, MouseLeft);
    EXPECT_EQ(world::MainSelectedObject.get(), dp);
}

}  // namespace
}  // namespace ingame
