// The repair and withdraw tasks' tests: the task fixture on the default rules and a flat map of 48 x 30 hexes, the
// tick at 1000 (so that no object counts as hit just now), makers of units, buildings and areas, the orders of a unit
// as text, and the task table's saved section written and read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ai/task_persistence.h"
#include "ai/tests/task_fixture.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_reader.h"
#include "platform/paths.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/temp_tree.h"
#include "world/map_areas.h"
#include "world/order_queue.h"

namespace ai {

class CareTaskTest : public TaskTest {
protected:
    // American building types and vehicle weapons of the default rules.
    static constexpr int32_t DepotType = 1, FactoryType = 4, LabType = 7;
    static constexpr int32_t MachineGun = 2, CraneWeapon = 13;

    void SetUp() override {
        TaskTest::SetUp();
        LoadDefaultRules();
        MakeFlatMap(48, 30);
        world::CurrentTick = 1000;
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        TaskTest::TearDown();
    }

    // Objects of nation 1 (American) with 1000 lives; a vehicle of light wheeled chassis, combustion engine and
    // manual control comes with a soldier as its driver.
    static world::tclovek& Human(int32_t x, int32_t y, int32_t humanClass, int32_t side = 1) {
        return fixtures::MakeHuman({.side = side, .nation = 1, .x = x, .y = y}, humanClass);
    }
    static world::tvehicle& Vehicle(int32_t x, int32_t y, int32_t weapon, int32_t side = 1) {
        return fixtures::MakeVehicle({.side = side, .nation = 1, .x = x, .y = y}, 1, 1, 1, weapon);
    }
    static world::tbuilding& Building(int32_t x, int32_t y, int32_t type, int32_t side = 1) {
        return fixtures::MakeBuilding({.side = side, .nation = 1, .x = x, .y = y}, type);
    }
    // An area of every hex of the box, by its number.
    static int32_t Area(int32_t x0, int32_t y0, int32_t width, int32_t height) {
        const int32_t n = world::NewArea("area", 0, false, world::NoAreaShortcut, x0, y0, width, height);
        for (int32_t i = 0; i < width; ++i)
            for (int32_t j = 0; j < height; ++j) world::AreaAt(n)->hexes.At(i, j) = 1;
        return n;
    }
    // The human becomes the building's last occupant.
    static void Inside(world::tclovek& human, world::tbuilding& building) {
        building.occupantCount = static_cast<uint8_t>(building.occupantCount + 1);
        building.occupants[building.occupantCount] = &human;
        human.container = &building;
    }

    static std::string U(const world::tmapobject& unit) { return std::to_string(unit.id); }
    static std::string List(std::initializer_list<const world::tmapobject*> units) {
        std::string text = "[";
        for (const world::tmapobject* unit : units) text += (text.size() > 1 ? ", " : "") + U(*unit);
        return text + "]";
    }

    // The orders of the unit, each as its letter, "@" and the target's number, a move into an area as "area n", a
    // hex as "x,y" and a class change's class.
    static std::string Orders(const world::tmapobject& unit) {
        std::string text;
        for (const world::OrderNode* n = unit.orders; n != nullptr; n = n->next) {
            if (!text.empty()) text += " ";
            text += static_cast<char>(n->letter);
            if (const world::tmapobject* target = n->target.get()) text += "@" + U(*target);
            if (n->letter == 'M' && n->x == 0 && n->y == 0) text += " area " + std::to_string(n->param2);
            if (n->x != 0 || n->y != 0) text += " " + std::to_string(n->x) + "," + std::to_string(n->y);
            if (n->letter == '!') text += std::to_string(n->param1);
        }
        return text;
    }

    // n calls of the task table's tick; the script log they made.
    std::vector<std::string> Ticks(int32_t n) {
        for (int32_t k = 0; k < n; ++k) McTick();
        return TakeLog();
    }

    std::string Saved() { return SavedTasksText(tree_); }
    static std::string Load(const std::string& text) { return LoadTasksText(text); }

    // The hash of the game (world and tasks) after each of `ticks` ticks of the world and the task table; with a
    // save tick above 0 the tasks are saved and read back after that tick. The scene is made afresh for the run.
    std::vector<uint64_t> RunHashes(const std::function<void()>& scene, int32_t ticks, int32_t saveAfter) {
        TearDown();
        SetUp();
        scene();
        TakeLog();
        std::vector<uint64_t> hashes;
        for (int32_t t = 1; t <= ticks; ++t) {
            fixtures::HeadlessTick();
            McTick();
            if (t == saveAfter) {
                const std::string saved = Saved();
                EXPECT_EQ(Load(saved), "");
            }
            hashes.push_back(GroupTaskTableHash() ^ (fixtures::WorldStateHash() * 31));
        }
        return hashes;
    }

private:
    fixtures::TempTree tree_;
};

}  // namespace ai
