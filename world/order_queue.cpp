/*
 * Manages each object's orders as a singly linked list owned by the object, with a tail pointer
 * for appending in constant time. Head and tail are either both null or both set, and every change
 * to the list has to keep that. SetOrder, AddOrder and PushOrder return a blank node that the
 * caller fills in, and FinishHeadOrder drops the head or, when it repeats, sends it to the end.
 * DetectLoop turns moves that lead back to an earlier place into such a repeating round.
 */
#include "world/order_queue.h"

#include <new>

#include "world/object_table.h"
#include "world/rules_micrologic.h"

namespace world {

namespace {

// Spans the queues of all objects. It is a plain integer without synchronisation, so nodes must
// not be created or freed on several threads at once.
int64_t liveNodes = 0;

void ClearTreeFlag(tmapobject& object) {
    // Called when the head order is replaced, pushed, finished or deleted; appending leaves the
    // flag alone.
    if (tvehicle* vehicle = As<tvehicle>(&object)) vehicle->treeFlag = false;
}

void NotePlanFlag(tmapobject& object, bool planFlag) {
    // The flag belongs to the object, not to the order, so the latest order added decides it for
    // the whole queue.
    object.planFlag = planFlag;
    if (!planFlag) object.noStop = 0;
}

// Links the node (its `next` nil) after the last one, in constant time through the queue's tail.
void Append(tmapobject& object, OrderNode* node) {
    TREV_ASSERT((object.orders == nullptr) == (object.ordersTail == nullptr), "an order queue without its tail");
    if (object.ordersTail != nullptr) {
        object.ordersTail->next = node;
    } else {
        object.orders = node;
    }
    object.ordersTail = node;
}

// Unlinks the node that follows `previous` (the first node when `previous` is nil) and frees it.
void UnlinkAndFree(tmapobject& object, OrderNode* previous) {
    // A reference to the pointer that leads to the node lets one assignment serve both head and
    // middle. That pointer must not be null. When the sole node goes, the tail becomes `previous`,
    // which is null, like the head.
    OrderNode*& link = previous == nullptr ? object.orders : previous->next;
    OrderNode* node = link;
    link = node->next;
    if (object.ordersTail == node) object.ordersTail = previous;
    delete node;
}

// A copy of the order's letter, place, target and parameters appended to `to`.
void AppendCopy(tmapobject& to, const OrderNode& order, bool planFlag) {
    // The repeat flag is not carried over, so a copied queue does not go round by itself.
    OrderNode* copy = AddOrder(to, planFlag);
    copy->letter = order.letter;
    copy->x = order.x;
    copy->y = order.y;
    copy->target = order.target;
    copy->param1 = order.param1;
    copy->param2 = order.param2;
}

bool IsMove(uint8_t letter) {
    return letter == 'M' || letter == 'a';
}

}  // namespace

void* OrderNode::operator new(size_t size) {
    void* node = ::operator new(size);
    // Counted after the allocation, so one that throws leaves the count unchanged.
    ++liveNodes;
    return node;
}

void OrderNode::operator delete(void* node) {
    if (node == nullptr) return;
    --liveNodes;
    ::operator delete(node);
}

int64_t LiveOrderNodes() {
    return liveNodes;
}

bool IsNeverRepeatingLetter(uint8_t letter) {
    // FinishHeadOrder removes orders with these letters even when their repeat flag is set.
    return letter == '^' || letter == '_' || letter == 'x' || letter == '~';
}

std::unique_ptr<OrderNode> NewOrder() {
    return std::make_unique<OrderNode>();
}

OrderNode* SetOrder(tmapobject& object, bool planFlag) {
    // Read before ClearOrders frees the node; a blank stands for an empty queue.
    const uint8_t noted = object.orders != nullptr ? object.orders->letter : uint8_t{' '};
    ClearOrders(&object);
    OrderNode* node = NewOrder().release();
    object.orders = node;
    object.ordersTail = node;
    object.plan = 0;
    if (object.kind != ObjectKind::Building) object.state = TrafficState::Moving;
    object.planFlag = planFlag;
    if (object.activity >= 32 && object.activity <= 34) {
        // Aiming is broken off.
        object.activity = 0;
        object.activityValue1 = 2;
        object.activityValue2 = 1;
        object.activityFlag = true;
        object.fireTarget = nullptr;
    }
    if (!planFlag) object.noStop = 0;
    // A posture change not yet carried out survives the replacement.
    if (noted == 'c' || noted == 'w') PushOrder(object, true)->letter = noted;
    ClearTreeFlag(object);
    return node;
}

OrderNode* AddOrder(tmapobject& object, bool planFlag) {
    // Tested before appending, since afterwards the queue is never empty.
    if (object.orders == nullptr && object.kind != ObjectKind::Building) object.state = TrafficState::Moving;
    OrderNode* node = NewOrder().release();
    Append(object, node);
    NotePlanFlag(object, planFlag);
    return node;
}

OrderNode* PushOrder(tmapobject& object, bool planFlag) {
    OrderNode* node = NewOrder().release();
    node->next = object.orders;
    object.orders = node;
    if (object.ordersTail == nullptr) object.ordersTail = node;
    NotePlanFlag(object, planFlag);
    ClearTreeFlag(object);
    return node;
}

void ClearOrders(tmapobject* object) {
    if (object == nullptr) return;
    OrderNode* node = object->orders;
    // The list is detached before its nodes are freed, so the object never points at a freed one.
    object->orders = nullptr;
    object->ordersTail = nullptr;
    while (node != nullptr) {
        OrderNode* next = node->next;
        delete node;
        node = next;
    }
    ClearTreeFlag(*object);
}

void FinishHeadOrder(tmapobject& object, bool force) {
    OrderNode* head = object.orders;
    if (head == nullptr) return;
    if (force || !head->repeat || IsNeverRepeatingLetter(head->letter)) {
        UnlinkAndFree(object, nullptr);
    } else if (head->next != nullptr) {
        // A repeating order goes round to the end.
        object.orders = head->next;
        head->next = nullptr;
        object.ordersTail->next = head;
        object.ordersTail = head;
    }
    object.stateValue = MicroLogicParams.nervousBase;
    ClearTreeFlag(object);
}

void DeleteOrder(tmapobject& object, OrderNode* node) {
    OrderNode* previous = nullptr;
    OrderNode* walk = object.orders;
    // The list has no back links, so the predecessor is found by walking from the head.
    while (walk != nullptr && walk != node) {
        previous = walk;
        walk = walk->next;
    }
    TREV_ASSERT(walk != nullptr, "deleting an order that is not in the object's queue");
    UnlinkAndFree(object, previous);
    if (previous == nullptr) ClearTreeFlag(object);
}

void CancelOrdersFor(tmapobject& object, const tmapobject* target, uint8_t letter) {
    for (OrderNode* node = object.orders; node != nullptr; node = node->next) {
        if (node->target == target && node->letter == letter) {
            // Only the first match goes. The node is freed here, so the loop could not read its
            // `next` and has to end. A null target matches orders without one.
            DeleteOrder(object, node);
            return;
        }
    }
}

bool HasOrderFor(const tmapobject& object, const tmapobject* target, uint8_t letter) {
    for (const OrderNode* node = object.orders; node != nullptr; node = node->next) {
        if (node->target == target && node->letter == letter) return true;
    }
    return false;
}

void CopyOrders(tmapobject* from, tmapobject* to, bool replace) {
    if (from == nullptr || to == nullptr) return;
    if (from == to) {
        // Clearing first would leave nothing to copy; walking to the moving end would never stop.
        if (replace) return;
        // The end is noted before anything is appended: A, B becomes A, B, A, B and the walk stops
        // at the first B.
        const OrderNode* last = from->ordersTail;
        for (const OrderNode* node = from->orders; node != nullptr; node = node->next) {
            AppendCopy(*to, *node, from->planFlag);
            if (node == last) break;
        }
        return;
    }
    if (replace) ClearOrders(to);
    for (const OrderNode* node = from->orders; node != nullptr; node = node->next) {
        AppendCopy(*to, *node, from->planFlag);
    }
}

void MoveOrders(tmapobject* from, tmapobject* to) {
    // Moving a queue onto its own object would go round for ever.
    if (from == nullptr || to == nullptr || from == to) return;
    while (from->orders != nullptr) {
        AppendCopy(*to, *from->orders, from->planFlag);
        // Forced, because a repeating order would otherwise go to the end and the queue would
        // never empty.
        FinishHeadOrder(*from, true);
    }
}

void SetLoopFlags(tmapobject& object) {
    if (const tclovek* human = As<tclovek>(&object)) {
        // The orders of a human inside a building are never made to repeat.
        if (human->container && human->container->kind == ObjectKind::Building) return;
    }
    for (OrderNode* node = object.orders; node != nullptr; node = node->next) node->repeat = true;
}

void ClearLoopFlags(tmapobject& object) {
    for (OrderNode* node = object.orders; node != nullptr; node = node->next) node->repeat = false;
}

bool DetectLoop(tmapobject& object, int32_t targetNumber, int32_t x, int32_t y, uint8_t letter, bool skipLast) {
    if (!IsMove(letter)) {
        if (object.orders != nullptr && object.orders->repeat) ClearLoopFlags(object);
        return false;
    }
    // A round needs two orders. This also ensures that the walk below visits at least one node,
    // even with skipLast, so `previous` is not null after it.
    if (object.orders == nullptr || object.orders->next == nullptr) return false;

    const tmapobject* targetObject = targetNumber != 0 ? ObjectAt(targetNumber) : nullptr;
    OrderNode* found = nullptr;
    OrderNode* previous = nullptr;  // the last order walked
    for (OrderNode* node = object.orders; node != nullptr; node = node->next) {
        if (skipLast && node->next == nullptr) break;
        const bool matches =
            (targetObject != nullptr && node->target == targetObject) || (x != 0 && node->x == x && node->y == y);
        if (found == nullptr && matches && (node->letter == letter || (IsMove(node->letter) && IsMove(letter)))) {
            found = node;
        }
        previous = node;
    }
    // A move appended after a repeating order switches the loop off.
    if (previous->repeat) {
        ClearLoopFlags(object);
        return false;
    }
    if (found == nullptr) return false;
    // Going back to the order just before the new one patrols the whole queue.
    OrderNode* start = found == previous ? object.orders : found;
    for (OrderNode* node = start; node != nullptr; node = node->next) {
        if (node->letter == 'M') node->letter = 'a';
        node->repeat = true;
    }
    return true;
}

}  // namespace world
