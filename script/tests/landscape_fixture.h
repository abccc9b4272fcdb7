// Mission scripts on a landscape: a flat map of 20 x 16 hexes with three areas, two sets of environment elements
// (boulders, set 1, and trees, set 3) with trees standing in the wood, and units of sides 1 and 2 with sight.
//
// Row y of the map holds the columns (y + 1) div 2 .. 19 + (y + 1) div 2, so the columns 10..18 of the rows 2..13
// lie inside the border everywhere.
//   camp  (area 1): the box 10..13 x 3..5, every hex; side 1's two humans stand at (11, 4) and (12, 4).
//   wood  (area 2): the box 12..16 x 9..12, every hex; trees at (13, 10), (15, 11) and (14, 12), a boulder at (16, 9).
//   glade (area 3): the box 15..18 x 2..5, every other hex of each row (its bitmap a chequer), no elements.
// Side 2's human stands at (17, 13), far from both.
#pragma once

#include <string>
#include <vector>

#include "script/tests/script_world_fixture.h"
#include "world/creation_checks.h"
#include "world/environment_elements.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_environments.h"
#include "world/sight.h"

namespace zorl::testing {

class LandscapeTest : public ScriptWorldTest {
protected:
    static constexpr int32_t Boulders = 1;
    static constexpr int32_t Trees = 3;
    static constexpr int32_t TreeVariants = 4;

    void SetUp() override {
        ScriptWorldTest::SetUp();
        hooks = &RecordHooks();
        MakeFlatMap(20, 16);
        world::tdefenviroment& boulders = world::DefEnvironments.element[Boulders];
        boulders.defined = true;
        boulders.name = "Boulder";
        boulders.type = 0;  // a small one, on its own hex only
        boulders.count = 2;
        boulders.obstacle = true;
        world::tdefenviroment& trees = world::DefEnvironments.element[Trees];
        trees.defined = true;
        trees.name = "Tree";
        trees.type = 2;
        trees.count = TreeVariants;
        trees.obstacle = true;
        camp = Area("camp", 10, 3, 4, 3, false);
        wood = Area("wood", 12, 9, 5, 4, false);
        glade = Area("glade", 15, 2, 4, 4, true);
        Element(13, 10, Trees, 1);
        Element(15, 11, Trees, 2);
        Element(14, 12, Trees, 4);
        Element(16, 9, Boulders, 2);
        campGuards = {Human(1, 11, 4), Human(1, 12, 4)};
        scout = Human(2, 17, 13);
        world::RebuildMovementData();
        hooks->ClearCalls();
        // Interface state, outside the world's reset.
        world::GameScreenRefreshRequest = false;
    }
    void TearDown() override {
        world::GameScreenRefreshRequest = false;
        ScriptWorldTest::TearDown();
    }

    // An area whose bitmap holds every hex of its box, or (chequer) those whose column and row offsets add up even.
    static int32_t Area(const char* name, int32_t x0, int32_t y0, int32_t w, int32_t h, bool chequer) {
        const int32_t n = world::NewArea(name, 0, false, world::NoAreaShortcut, x0, y0, w, h);
        for (int32_t i = 0; i < w; ++i)
            for (int32_t j = 0; j < h; ++j) world::AreaAt(n)->hexes.At(i, j) = !chequer || (i + j) % 2 == 0 ? 1 : 0;
        return n;
    }

    static world::tenvelement* Element(int32_t x, int32_t y, int32_t set, int32_t variant) {
        world::tenvcreate r;
        r.x = x;
        r.y = y;
        r.set = static_cast<uint8_t>(set);
        r.variant = static_cast<uint8_t>(variant);
        r.variantCheck = r.variant;
        EXPECT_TRUE(world::CanCreateEnvironment(r)) << world::LastPlacementError;
        return world::NewEnvironmentElement(r);
    }

    // A human of the side with sight 3, placed with its sight.
    static world::tclovek* Human(int32_t side, int32_t x, int32_t y) {
        world::tclovek* h = Put<world::tclovek>(0, side, x, y);
        h->unitSize = 1;
        h->sight = 3;
        world::PutOnMap(*h, true);
        return h;
    }

    // Runs the text as the body of a starting block with the variables n, m, k and l, one tick.
    void Run(const std::string& body) {
        Compile("starting var n, m, k, l; begin " + body + " end;");
        RunTicks(1);
    }

    // The elements of the list, each as [x, y, set, variant], in list order.
    static std::vector<std::vector<int32_t>> Elements() {
        std::vector<std::vector<int32_t>> all;
        for (int32_t i = 1; i <= world::EnvElementCount(); ++i) {
            const world::tenvelement* e = world::EnvElementAt(i);
            all.push_back({e->x, e->y, e->set, e->variant});
        }
        return all;
    }

    static int32_t Vision(int32_t x, int32_t y, int32_t team) { return world::MapCell(x, y).vision[team]; }

    fixtures::RecordingWorldHooks* hooks = nullptr;
    int32_t camp = 0, wood = 0, glade = 0;
    std::vector<world::tclovek*> campGuards;
    world::tclovek* scout = nullptr;
};

}  // namespace zorl::testing
