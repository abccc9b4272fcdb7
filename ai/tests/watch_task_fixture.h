// The tasks that watch through an area watch task (the attack and the patrol task) on a small world: units of side 2
// watch through a registry of side 2 (handle 256) that guards the circle of radius 2 around (6, 4); the enemies are
// soldiers of side 1. The scripts' handlers log the tasks' events.
#pragma once

#include <string>
#include <vector>

#include "ai/registry_task.h"
#include "ai/tests/task_fixture.h"
#include "world/map_grid.h"
#include "world/occupancy.h"
#include "world/order_queue.h"

namespace ai {

class WatchTaskTest : public TaskTest {
protected:
    static constexpr int32_t Watcher = 2;
    static constexpr int32_t Registry = 256;
    static inline const std::string GuardedCircle = "[2, [6, 4, 2]]";
    static inline const std::string Handlers =
        "on McAttackDone(task, n) do DebugLog(['done', task, n]);\n"
        "on McAttackOutOfFuel(task, unit) do DebugLog(['fuel', task, unit]);\n"
        "on McPatrolOutOfFuel(task, unit) do DebugLog(['patrol fuel', task, unit]);\n"
        "on McPatrolSeesEnemy(task, unit) do DebugLog(['sees', task, unit]);\n"
        "on McDone(task, why) do DebugLog(['mc done', task, why]);\n";

    // A soldier of the watching side.
    static world::tclovek& Own(int32_t x, int32_t y) {
        return fixtures::MakeHuman({.side = Watcher, .nation = 2, .x = x, .y = y}, fixtures::tiny::Soldier);
    }
    // A soldier of side 1 at the hex, seen by the watching side unless told otherwise.
    static world::tclovek& Enemy(int32_t x, int32_t y, bool seen = true) {
        world::tclovek& enemy = fixtures::MakeHuman({.side = 1, .nation = 1, .x = x, .y = y}, fixtures::tiny::Soldier);
        Seen(enemy, seen);
        return enemy;
    }
    static void Seen(world::tmapobject& object, bool seen) { object.seenBy[world::SideTeam[Watcher]] = seen ? 1 : 0; }
    // Moves the object to the hex, seen as before.
    static void MoveTo(world::tmapobject& object, int32_t x, int32_t y) {
        const auto seen = object.seenBy;
        world::RemoveObjectFromMap(object, false);
        object.x = x;
        object.y = y;
        world::PlaceObjectOnMap(object, false);
        object.seenBy = seen;
    }
    static std::string Ids(std::initializer_list<const world::tmapobject*> objects) {
        std::string text = "[";
        for (const world::tmapobject* object : objects) {
            if (text.size() > 1) text += ", ";
            text += std::to_string(object->id);
        }
        return text + "]";
    }
    // Runs the script's starting block with the handlers.
    void Start(const std::string& body) { Run(Handlers + "starting begin " + body + " end;"); }
    // Runs the task table up to the tick.
    void TickTo(int32_t last) {
        while (tick < last) {
            ++tick;
            McTick();
        }
    }
    static McRegistryState& Watch() { return *McRegistryOf(Registry); }

    // The orders of the object as "letter x y" (an area move as "M area n").
    static std::vector<std::string> Orders(const world::tmapobject& object) {
        std::vector<std::string> orders;
        for (const world::OrderNode* n = object.orders; n != nullptr; n = n->next) {
            if (n->letter == 'M' && n->x == 0 && n->y == 0 && n->target.get() == nullptr) {
                orders.push_back("M area " + std::to_string(n->param2));
            } else {
                orders.push_back(std::string(1, static_cast<char>(n->letter)) + " " + std::to_string(n->x) + " " +
                                 std::to_string(n->y));
            }
        }
        return orders;
    }
    static std::string Order(int32_t letter, int32_t x, int32_t y) {
        return std::string(1, static_cast<char>(letter)) + " " + std::to_string(x) + " " + std::to_string(y);
    }
    // Marks every hex within the radius of the centre blocked, but those listed.
    static void BlockAround(int32_t x, int32_t y, int32_t radius, std::initializer_list<world::HexPos> open = {}) {
        for (int32_t hy = y - radius; hy <= y + radius; ++hy) {
            for (int32_t hx = x - radius; hx <= x + radius; ++hx) {
                if (!world::IsHexOnMap(hx, hy) || world::HexDistance(hx, hy, x, y) > radius) continue;
                bool keep = false;
                for (const world::HexPos& h : open) keep = keep || (h.x == hx && h.y == hy);
                world::MapCell(hx, hy).blocked = keep ? 0 : 1;
            }
        }
    }

    int32_t tick = 0;
};

}  // namespace ai
