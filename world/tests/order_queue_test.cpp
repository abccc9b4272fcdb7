// The order queue: replacing, adding and finishing orders, the patrol loop, copying and moving queues, and that
// every node is freed whichever way its queue goes.
#include "world/order_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/world_state.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/rules_micrologic.h"
#include "world/state_cells.h"

namespace world {
namespace {

using OrderQueueTest = fixtures::WorldTest;

struct Order {
    char letter;
    int32_t x = 0;
    int32_t y = 0;
    int32_t target = 0;  // object number
    bool repeat = false;
};

void Fill(tmapobject& object, const std::vector<Order>& orders) {
    for (const Order& o : orders) {
        OrderNode* node = AddOrder(object, true);
        node->letter = static_cast<uint8_t>(o.letter);
        node->x = o.x;
        node->y = o.y;
        node->target = ObjectAt(o.target);
        node->repeat = o.repeat;
    }
}

// The letters of the queue, each followed by '+' when it repeats: "M+a".
std::string Queue(const tmapobject& object) {
    std::string text;
    for (const OrderNode* node = object.orders; node != nullptr; node = node->next) {
        text += static_cast<char>(node->letter);
        if (node->repeat) text += '+';
    }
    return text;
}

// A fresh human, vehicle or building, numbered from 1.
tmapobject& NewObject(uint8_t kind) {
    tmapobject* object = NewNumberedRecord(kind, 0);
    EXPECT_NE(object, nullptr);
    return *object;
}

TEST_F(OrderQueueTest, SetOrderReplacesTheQueue) {
    struct Case {
        const char* what;
        uint8_t kind;
        std::vector<Order> before;
        uint32_t activity;
        bool planFlag;
        std::string after;  // the new order is 'A'
        bool planFlagAfter;
        uint8_t stateAfter;      // from 4 (standing)
        uint32_t activityAfter;  // 0 with length 2, counter 1 and flag 1 when aiming was broken off
    };
    const Case cases[] = {
        {"a pending lie-down stays in front", ObjectKind::Human, {{'c'}, {'M'}}, 0, false, "cA", true, 1, 0},
        {"a pending stand-up stays in front", ObjectKind::Human, {{'w', 0, 0, 0, true}}, 0, true, "wA", true, 1, 0},
        {"a posture change further back goes", ObjectKind::Human, {{'M'}, {'c'}}, 0, false, "A", false, 1, 0},
        {"an empty queue", ObjectKind::Vehicle, {}, 0, false, "A", false, 1, 0},
        {"aiming 32 is broken off", ObjectKind::Vehicle, {{'A'}}, 32, true, "A", true, 1, 0},
        {"aiming 33 is broken off", ObjectKind::Human, {}, 33, true, "A", true, 1, 0},
        {"aiming 34 is broken off", ObjectKind::Human, {}, 34, true, "A", true, 1, 0},
        {"activity 31 is no aiming", ObjectKind::Human, {}, 31, true, "A", true, 1, 31},
        {"activity 35 is no aiming", ObjectKind::Human, {}, 35, true, "A", true, 1, 35},
        {"a building keeps its state", ObjectKind::Building, {{'j'}}, 0, true, "A", true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        tmapobject& target = NewObject(ObjectKind::Human);
        tmapobject& object = NewObject(c.kind);
        Fill(object, c.before);
        object.state = TrafficState::Standing;
        object.plan = 77;
        object.noStop = 9;
        object.activity = c.activity;
        object.activityValue1 = 50;
        object.activityValue2 = 7;
        object.activityFlag = false;
        object.fireTarget = &target;
        if (auto* vehicle = As<tvehicle>(&object)) vehicle->treeFlag = true;

        OrderNode* node = SetOrder(object, c.planFlag);
        node->letter = 'A';

        EXPECT_EQ(Queue(object), c.after);
        EXPECT_EQ(object.planFlag, c.planFlagAfter);
        EXPECT_EQ(object.noStop, c.planFlag ? 9 : 0);
        EXPECT_EQ(object.plan, 0);
        EXPECT_EQ(object.state, c.stateAfter);
        EXPECT_EQ(object.activity, c.activityAfter);
        const bool brokenOff = c.activity >= 32 && c.activity <= 34;
        EXPECT_EQ(object.activityValue1, brokenOff ? 2 : 50);
        EXPECT_EQ(object.activityValue2, brokenOff ? 1 : 7);
        EXPECT_EQ(object.activityFlag, brokenOff);
        EXPECT_EQ(object.fireTarget == nullptr, brokenOff);
        if (auto* vehicle = As<tvehicle>(&object)) {
            EXPECT_FALSE(vehicle->treeFlag);
        }
    }
}

TEST_F(OrderQueueTest, AddAndPush) {
    tmapobject& human = NewObject(ObjectKind::Human);
    auto& vehicle = static_cast<tvehicle&>(NewObject(ObjectKind::Vehicle));
    tmapobject& building = NewObject(ObjectKind::Building);

    // Only the first order of a unit sets it moving.
    AddOrder(human, true)->letter = 'M';
    EXPECT_EQ(human.state, TrafficState::Moving);
    human.state = TrafficState::Standing;
    human.noStop = 3;
    AddOrder(human, true)->letter = 'a';
    EXPECT_EQ(human.state, TrafficState::Standing);
    EXPECT_EQ(human.noStop, 3);
    AddOrder(human, false)->letter = 'S';
    EXPECT_EQ(Queue(human), "MaS");
    EXPECT_FALSE(human.planFlag);
    EXPECT_EQ(human.noStop, 0);

    building.state = TrafficState::Standing;
    AddOrder(building, true);
    EXPECT_EQ(building.state, TrafficState::Standing);

    // Push puts the order in front and clears the vehicle's tree flag; add leaves it.
    AddOrder(vehicle, true)->letter = 'M';
    vehicle.treeFlag = true;
    AddOrder(vehicle, true)->letter = 'a';
    EXPECT_TRUE(vehicle.treeFlag);
    vehicle.noStop = 4;
    PushOrder(vehicle, false)->letter = '+';
    EXPECT_EQ(Queue(vehicle), "+Ma");
    EXPECT_FALSE(vehicle.treeFlag);
    EXPECT_FALSE(vehicle.planFlag);
    EXPECT_EQ(vehicle.noStop, 0);

    vehicle.treeFlag = true;
    ClearOrders(&vehicle);
    EXPECT_EQ(vehicle.orders, nullptr);
    EXPECT_FALSE(vehicle.treeFlag);
    ClearOrders(nullptr);
}

TEST_F(OrderQueueTest, FinishHeadOrder) {
    struct Case {
        const char* what;
        std::vector<Order> before;
        bool force;
        std::string after;
    };
    const Order repeatingM{'M', 1, 1, 0, true};
    const Case cases[] = {
        {"a single repeating move stays", {repeatingM}, false, "M+"},
        {"a repeating head goes round", {repeatingM, {'a', 2, 2, 0, true}, {'S'}}, false, "a+SM+"},
        {"force removes a repeating order", {repeatingM, {'a'}}, true, "a"},
        {"an order that does not repeat goes", {{'M'}, {'a', 0, 0, 0, true}}, false, "a+"},
        {"a repeating ^ goes", {{'^', 0, 0, 0, true}, repeatingM}, false, "M+"},
        {"a repeating _ goes", {{'_', 0, 0, 0, true}}, false, ""},
        {"a repeating x goes", {{'x', 0, 0, 0, true}}, false, ""},
        {"a repeating ~ goes", {{'~', 0, 0, 0, true}, repeatingM}, false, "M+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        auto& vehicle = static_cast<tvehicle&>(NewObject(ObjectKind::Vehicle));
        Fill(vehicle, c.before);
        vehicle.treeFlag = true;
        FinishHeadOrder(vehicle, c.force);
        EXPECT_EQ(Queue(vehicle), c.after);
        EXPECT_FALSE(vehicle.treeFlag);
    }

    // An empty queue: nothing changes.
    auto& idle = static_cast<tvehicle&>(NewObject(ObjectKind::Vehicle));
    idle.treeFlag = true;
    idle.stateValue = -1;
    FinishHeadOrder(idle, true);
    EXPECT_TRUE(idle.treeFlag);
    EXPECT_EQ(idle.stateValue, -1);
}

TEST_F(OrderQueueTest, FinishingAnOrderCalmsTheUnitToTheRulesBase) {
    LoadRulesText(platform::ReadFileBytes(std::string(TREV_GAMEINIT_DIR) + "/micrologic.txt"));
    const int32_t base = MicroLogicParams.nervousBase;
    ASSERT_NE(base, 0);  // else the check below shows nothing
    tmapobject& human = NewObject(ObjectKind::Human);
    Fill(human, {{'M', 1, 1, 0, true}});
    for (bool force : {false, true}) {
        human.stateValue = -1;
        FinishHeadOrder(human, force);
        EXPECT_EQ(human.stateValue, base);
    }
    ResetGameRules();
}

TEST_F(OrderQueueTest, DeleteCancelAndLookUp) {
    auto& vehicle = static_cast<tvehicle&>(NewObject(ObjectKind::Vehicle));
    tmapobject& other = NewObject(ObjectKind::Human);
    tmapobject& foe = NewObject(ObjectKind::Human);
    Fill(vehicle, {{'A', 0, 0, foe.id}, {'M', 4, 4}, {'A', 0, 0, foe.id}, {'t', 0, 0, foe.id}, {'A', 0, 0, other.id}});

    // Only the first of two equal orders goes.
    CancelOrdersFor(vehicle, &foe, 'A');
    EXPECT_EQ(Queue(vehicle), "MAtA");
    EXPECT_EQ(vehicle.orders->next->target, &foe);
    EXPECT_TRUE(HasOrderFor(vehicle, &foe, 'A'));
    EXPECT_TRUE(HasOrderFor(vehicle, &foe, 't'));
    EXPECT_FALSE(HasOrderFor(vehicle, &other, 't'));
    EXPECT_TRUE(HasOrderFor(vehicle, nullptr, 'M'));  // an order without target matches none
    CancelOrdersFor(vehicle, &other, 't');            // no such order
    EXPECT_EQ(Queue(vehicle), "MAtA");

    // Deleting the first order clears the tree flag; deleting a later one does not.
    vehicle.treeFlag = true;
    DeleteOrder(vehicle, vehicle.orders->next->next);
    EXPECT_EQ(Queue(vehicle), "MAA");
    EXPECT_TRUE(vehicle.treeFlag);
    DeleteOrder(vehicle, vehicle.orders);
    EXPECT_EQ(Queue(vehicle), "AA");
    EXPECT_FALSE(vehicle.treeFlag);

    // A node of another queue, a loose node and nil are refused, and the queue stays as it was.
    Fill(other, {{'S'}});
    std::unique_ptr<OrderNode> loose = NewOrder();
    EXPECT_THROW(DeleteOrder(vehicle, other.orders), platform::AssertionError);
    EXPECT_THROW(DeleteOrder(vehicle, loose.get()), platform::AssertionError);
    EXPECT_THROW(DeleteOrder(vehicle, nullptr), platform::AssertionError);
    EXPECT_EQ(Queue(vehicle), "AA");
    EXPECT_EQ(Queue(other), "S");
}

TEST_F(OrderQueueTest, AnOrderAimedAtAFreedObjectHasNoTarget) {
    tmapobject& human = NewObject(ObjectKind::Human);
    tmapobject* victim = NewNumberedRecord<tvehicle>(0);
    Fill(human, {{'A', 0, 0, victim->id}});
    ReleaseObjectRecord(victim);
    // The block is reused by the next vehicle; the order must not take it for its target.
    tmapobject* newcomer = NewNumberedRecord<tvehicle>(0);
    EXPECT_EQ(human.orders->target.get(), nullptr);
    EXPECT_FALSE(HasOrderFor(human, newcomer, 'A'));
    EXPECT_TRUE(HasOrderFor(human, nullptr, 'A'));
}

TEST_F(OrderQueueTest, CopyAndMove) {
    tmapobject& unit = NewObject(ObjectKind::Human);
    const auto fillPatrol = [&](tmapobject& object) {
        Fill(object, {{'a', 3, 4, 0, true}, {'A', 0, 0, unit.id, true}});
        object.orders->param1 = 11;
        object.orders->next->param2 = 22;
    };
    // The copies carry letter, place, target and parameters, but no repeat.
    const auto expectCopies = [&](const OrderNode* node) {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->x, 3);
        EXPECT_EQ(node->y, 4);
        EXPECT_EQ(node->param1, 11);
        ASSERT_NE(node->next, nullptr);
        EXPECT_EQ(node->next->target, &unit);
        EXPECT_EQ(node->next->param2, 22);
    };

    tmapobject& from = NewObject(ObjectKind::Human);
    tmapobject& to = NewObject(ObjectKind::Vehicle);
    fillPatrol(from);
    from.planFlag = false;
    Fill(to, {{'S'}});
    to.noStop = 5;
    CopyOrders(&from, &to, false);
    EXPECT_EQ(Queue(to), "SaA");
    expectCopies(to.orders->next);
    EXPECT_FALSE(to.planFlag);
    EXPECT_EQ(to.noStop, 0);
    EXPECT_EQ(Queue(from), "a+A+");

    CopyOrders(&from, &to, true);
    EXPECT_EQ(Queue(to), "aA");
    CopyOrders(nullptr, &to, true);
    CopyOrders(&from, nullptr, true);
    EXPECT_EQ(Queue(to), "aA");

    // Onto itself: one copy appended, or nothing lost with replace.
    CopyOrders(&from, &from, false);
    EXPECT_EQ(Queue(from), "a+A+aA");
    CopyOrders(&from, &from, true);
    EXPECT_EQ(Queue(from), "a+A+aA");

    // Moving empties the source, repeating orders too.
    tmapobject& source = NewObject(ObjectKind::Human);
    tmapobject& vehicle = NewObject(ObjectKind::Vehicle);
    fillPatrol(source);
    MoveOrders(&source, &vehicle);
    EXPECT_EQ(source.orders, nullptr);
    EXPECT_EQ(Queue(vehicle), "aA");
    expectCopies(vehicle.orders);
    fillPatrol(source);
    MoveOrders(&source, &source);  // would go round for ever
    EXPECT_EQ(Queue(source), "a+A+");
    MoveOrders(&source, nullptr);
    EXPECT_EQ(Queue(source), "a+A+");
}

TEST_F(OrderQueueTest, LoopFlags) {
    struct Case {
        const char* what;
        uint8_t container;  // kind of the human's container; None: outside
        std::string after;
    };
    const Case cases[] = {
        {"outside", ObjectKind::None, "M+S+"},
        {"in a vehicle", ObjectKind::Vehicle, "M+S+"},
        {"in a building", ObjectKind::Building, "MS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        auto& human = static_cast<tclovek&>(NewObject(ObjectKind::Human));
        if (c.container != ObjectKind::None) human.container = &NewObject(c.container);
        Fill(human, {{'M'}, {'S'}});
        SetLoopFlags(human);
        EXPECT_EQ(Queue(human), c.after);
        ClearLoopFlags(human);
        EXPECT_EQ(Queue(human), "MS");
    }
}

// The interpreter appends the order and then calls DetectLoop with the skip-last flag set.
TEST_F(OrderQueueTest, PatrolLoops) {
    struct Case {
        const char* what;
        std::vector<Order> queue;
        int32_t targetNumber;  // the move's target; object 1 exists
        int32_t place;         // the move's x and y
        bool skipLast;
        bool loop;
        std::string after;
    };
    const Order m1{'M', 1, 1}, m2{'M', 2, 2}, m3{'M', 3, 3}, toOne{'M', 0, 0, 1};
    const Order a1{'a', 1, 1, 0, true}, a2{'a', 2, 2, 0, true}, a3{'a', 3, 3, 0, true};
    const Case cases[] = {
        {"back to the first place", {m1, m2, m3, m1}, 0, 1, true, true, "a+a+a+a+"},
        {"once more switches the loop off", {a1, a2, a3, a1, m1}, 0, 1, true, false, "aaaaM"},
        {"back to a unit an earlier move goes to", {m2, toOne, m3, toOne}, 1, 0, true, true, "Ma+a+a+"},
        {"back to a place after others", {m1, m2, m3, m2}, 0, 2, true, true, "Ma+a+a+"},
        {"an attack-move counts as a move", {m1, m2, {'a', 3, 3}, {'a', 2, 2}}, 0, 2, true, true, "Ma+a+a+"},
        // The place of the order just before the appended one: the whole queue patrols.
        {"the same place twice", {m1, m2, m3, m3}, 0, 3, true, true, "a+a+a+a+"},
        {"a place only the appended move goes to", {m1, m2, m3}, 0, 3, true, false, "MMM"},
        {"another letter at the place is no move", {m1, {'A', 2, 2}, m3, m2}, 0, 2, true, false, "MAMM"},
        {"a single order", {m1}, 0, 1, true, false, "M"},
        // A number that names no object must not match the orders without target.
        {"a number naming nobody", {m1, m2, {'M', 0, 0}}, 1500, 0, true, false, "MMM"},
        // Without the skip-last flag every order is walked, and only the last one starts the loop at the front.
        {"without skip-last, the last order", {m1, m2, m3}, 0, 3, false, true, "a+a+a+"},
        {"without skip-last, the one before", {m1, m2, m3}, 0, 2, false, true, "Ma+a+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        NewNumberedRecord<tclovek>(1);
        tmapobject& unit = *NewNumberedRecord<tvehicle>(0);
        Fill(unit, c.queue);
        EXPECT_EQ(DetectLoop(unit, c.targetNumber, c.place, c.place, 'M', c.skipLast), c.loop);
        EXPECT_EQ(Queue(unit), c.after);
    }
}

TEST_F(OrderQueueTest, AnOrderOfAnotherKindEndsTheLoop) {
    tmapobject& unit = NewObject(ObjectKind::Human);
    Fill(unit, {{'a', 1, 1, 0, true}, {'a', 2, 2, 0, true}, {'A', 5, 5}});
    EXPECT_FALSE(DetectLoop(unit, 0, 5, 5, 'A', true));
    EXPECT_EQ(Queue(unit), "aaA");

    // A first order that does not repeat leaves later flags alone.
    tmapobject& other = NewObject(ObjectKind::Human);
    Fill(other, {{'M', 1, 1}, {'a', 2, 2, 0, true}, {'S'}});
    EXPECT_FALSE(DetectLoop(other, 0, 0, 0, 'S', true));
    EXPECT_EQ(Queue(other), "Ma+S");
}

// Each field of an order enters the state hash: two machines whose queues differ must see it.
TEST_F(OrderQueueTest, EveryFieldOfAnOrderEntersTheHash) {
    struct Case {
        const char* what;
        std::function<void(OrderNode&)> change;
    };
    const Case cases[] = {
        {"letter", [](OrderNode& n) { n.letter = 'a'; }},
        {"x", [](OrderNode& n) { n.x = 4; }},
        {"y", [](OrderNode& n) { n.y = 4; }},
        {"target", [](OrderNode& n) { n.target = ObjectAt(1); }},
        {"param1", [](OrderNode& n) { n.param1 = 1; }},
        {"param2", [](OrderNode& n) { n.param2 = 1; }},
        {"repeat", [](OrderNode& n) { n.repeat = true; }},
        {"one more order", [](OrderNode& n) { n.next = NewOrder().release(); }},
    };
    const auto build = [] {
        NewNumberedRecord<tclovek>(0);
        Fill(*NewNumberedRecord<tcrate>(OffTableNumber), {{'M', 3, 3}});
    };
    build();
    const uint64_t plain = fixtures::WorldStateHash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        build();
        ASSERT_EQ(fixtures::WorldStateHash(), plain);
        c.change(*OffTableObjects().front()->orders);
        EXPECT_NE(fixtures::WorldStateHash(), plain);
    }
}

// Nodes are freed one by one whichever way the queue goes, and a long queue is freed without recursion.
TEST_F(OrderQueueTest, EveryNodeIsFreed) {
    const int64_t start = LiveOrderNodes();
    tmapobject& unit = NewObject(ObjectKind::Human);
    for (int32_t i = 0; i < 100000; ++i) PushOrder(unit, true)->x = i;
    EXPECT_EQ(LiveOrderNodes(), start + 100000);
    ClearOrders(&unit);
    EXPECT_EQ(LiveOrderNodes(), start);

    // With its record: a removal, and the reset of the whole world for records in the table, off it and detached.
    for (int32_t i = 0; i < 100000; ++i) PushOrder(unit, true);
    ReleaseObjectRecord(&unit);
    EXPECT_EQ(LiveOrderNodes(), start);

    Fill(NewObject(ObjectKind::Vehicle), {{'M'}, {'a'}});
    Fill(*NewNumberedRecord<tcrate>(OffTableNumber), {{'x'}});
    Fill(*NewDetachedRecord<tbuilding>(), {{'j'}});
    EXPECT_EQ(LiveOrderNodes(), start + 4);
    ResetWorldState();
    EXPECT_EQ(LiveOrderNodes(), start);
}

// Every function that changes a queue leaves its tail on the last node: an order appended after it comes last.
TEST_F(OrderQueueTest, AnAppendAfterEveryChangeOfTheQueueComesLast) {
    struct Case {
        const char* name;
        std::function<void(tmapobject& unit, tmapobject& other)> change;
        std::string queue;  // after the change and the append of 'Z'
    };
    const Case cases[] = {
        {"set", [](tmapobject& u, tmapobject&) { SetOrder(u, true)->letter = 'S'; }, "SZ"},
        {"push onto an empty queue",
         [](tmapobject& u, tmapobject&) { ClearOrders(&u), PushOrder(u, true)->letter = 'P'; }, "PZ"},
        {"push", [](tmapobject& u, tmapobject&) { PushOrder(u, true)->letter = 'P'; }, "PMabZ"},
        {"clear", [](tmapobject& u, tmapobject&) { ClearOrders(&u); }, "Z"},
        {"finish", [](tmapobject& u, tmapobject&) { FinishHeadOrder(u, true); }, "abZ"},
        {"finish every order",
         [](tmapobject& u, tmapobject&) {
             for (int i = 0; i < 3; ++i) FinishHeadOrder(u, true);
         },
         "Z"},
        {"a repeating head goes round",
         [](tmapobject& u, tmapobject&) {
             u.orders->repeat = true;
             FinishHeadOrder(u, false);
         },
         "abM+Z"},
        {"delete the last", [](tmapobject& u, tmapobject&) { DeleteOrder(u, u.orders->next->next); }, "MaZ"},
        {"delete the only one",
         [](tmapobject& u, tmapobject&) {
             SetOrder(u, true)->letter = 'S';
             DeleteOrder(u, u.orders);
         },
         "Z"},
        {"cancel the last", [](tmapobject& u, tmapobject&) { CancelOrdersFor(u, nullptr, 'b'); }, "MaZ"},
        {"copy onto itself", [](tmapobject& u, tmapobject&) { CopyOrders(&u, &u, false); }, "MabMabZ"},
        {"copy replacing", [](tmapobject& u, tmapobject& o) { CopyOrders(&o, &u, true); }, "xyZ"},
        {"copy from an empty queue replacing",
         [](tmapobject& u, tmapobject& o) {
             ClearOrders(&o);
             CopyOrders(&o, &u, true);
         },
         "Z"},
        {"move in", [](tmapobject& u, tmapobject& o) { MoveOrders(&o, &u); }, "MabxyZ"},
        {"move out",
         [](tmapobject& u, tmapobject& o) {
             MoveOrders(&u, &o);
             ASSERT_EQ(Queue(o), "xyMab");
             AddOrder(o, true)->letter = 'o';
             ASSERT_EQ(Queue(o), "xyMabo");
         },
         "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorldState();
        tmapobject& unit = NewObject(ObjectKind::Human);
        tmapobject& other = NewObject(ObjectKind::Vehicle);
        Fill(unit, {{'M'}, {'a'}, {'b'}});
        Fill(other, {{'x'}, {'y'}});
        c.change(unit, other);
        AddOrder(unit, true)->letter = 'Z';
        EXPECT_EQ(Queue(unit), c.queue);
    }
}

// Scripts and saved games can hold queues of many thousand orders: each append costs the same at any length.
TEST_F(OrderQueueTest, AHundredThousandAppendsKeepTheirOrder) {
    tmapobject& unit = NewObject(ObjectKind::Human);
    constexpr int32_t Count = 100000;
    for (int32_t i = 0; i < Count; ++i) AddOrder(unit, true)->x = i;
    int32_t expected = 0;
    for (const OrderNode* node = unit.orders; node != nullptr; node = node->next) {
        if (node->x != expected) break;
        ++expected;
    }
    EXPECT_EQ(expected, Count);
    FinishHeadOrder(unit, true);
    AddOrder(unit, true)->x = Count;
    EXPECT_EQ(unit.orders->x, 1);
    EXPECT_EQ(unit.ordersTail->x, Count);
    EXPECT_EQ(unit.ordersTail->next, nullptr);
}

}  // namespace
}  // namespace world
