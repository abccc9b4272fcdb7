// The order queue of an object: a singly linked list of orders headed by the object's `orders` field, the first
// node being the order under way; `ordersTail` names the last node, so an append costs the same at any length. Only
// these functions link and unlink nodes, and each keeps the tail right. The command interpreter, the computer players'
// group tasks, the script built-ins and the saved-game loader fill and edit it; order execution works on the first
// order and finishes it.
//
// The operations store every letter and slot unchanged: what an order means is for the code that carries it out.
// Nodes are made and freed one by one and never recursively, so a queue of any length (scripts can add many
// thousand orders) is freed in a loop. A queue is freed with its record (TearDownObjectRecord). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/object_records.h"

namespace world {

struct OrderNode {
    uint8_t letter = ' ';  // the order letter (codes above 127 are letters too); a blank in a new node
    int32_t x = 0;         // hex column of the order's place; 0 none
    int32_t y = 0;         // hex row of the order's place; 0 none
    ObjectRef target;      // the object the order is aimed at; reads as none once that object is freed
    int32_t param1 = 0;
    int32_t param2 = 0;
    OrderNode* next = nullptr;  // nil at the end; the queue owns the next node
    bool repeat = false;        // the order belongs to a repeating (patrol) loop

    // Nodes live on the heap one by one; these count them (LiveOrderNodes).
    static void* operator new(size_t size);
    static void operator delete(void* node);
};

// Letters of orders that are removed when they finish even when they repeat.
bool IsNeverRepeatingLetter(uint8_t letter);

// A new node: letter blank, every other field 0, none or false. It belongs to the caller until a queue takes it.
std::unique_ptr<OrderNode> NewOrder();

// Replaces every order of the object by one new node and returns it: `plan` := 0; `state` := 1 unless the object is
// a building; `planFlag` := the flag; an aiming object (activity 32, 33 or 34) gets activity 0 with length 2,
// counter 1, flag 1 and no `fireTarget`; a flag of 0 clears `noStop`; a posture change `c` or `w` that headed the
// queue is put back in front of the new order (by PushOrder with flag 1, so `planFlag` is then 1); a vehicle's
// `treeFlag` is cleared.
OrderNode* SetOrder(tmapobject& object, bool planFlag);
// Appends a new node and returns it: `state` := 1 when the queue was empty and the object is no building;
// `planFlag` := the flag; a flag of 0 clears `noStop`.
OrderNode* AddOrder(tmapobject& object, bool planFlag);
// Puts a new node in front and returns it: `planFlag` := the flag; a flag of 0 clears `noStop`; a vehicle's
// `treeFlag` is cleared.
OrderNode* PushOrder(tmapobject& object, bool planFlag);
// Frees every order: `orders` := nil, and a vehicle's `treeFlag` is cleared. Nil: nothing.
void ClearOrders(tmapobject* object);

// Ends the first order; nothing when there is none. The order is freed when `force` is set, when it does not repeat
// or when its letter never repeats; a repeating order moves to the end of the queue instead (and stays where it is
// when it is the only one). Then `stateValue` := the NERVOUSNESS BASE of the rules and a vehicle's `treeFlag` is
// cleared.
void FinishHeadOrder(tmapobject& object, bool force);

// Whether the object's first order has the letter.
inline bool HeadOrderIs(const tmapobject& object, uint8_t letter) {
    return object.orders != nullptr && object.orders->letter == letter;
}
// Unlinks and frees one node of the object's queue (a vehicle's `treeFlag` is cleared when it was the first). A node
// that is not in the queue is an assertion failure.
void DeleteOrder(tmapobject& object, OrderNode* node);
// Deletes the first order (only that one) with this target and letter.
void CancelOrdersFor(tmapobject& object, const tmapobject* target, uint8_t letter);
// Whether some order has this target and letter.
bool HasOrderFor(const tmapobject& object, const tmapobject* target, uint8_t letter);

// Appends every order of `from` to `to` with AddOrder(to, from's planFlag), copying letter, place, target and both
// parameters but not `repeat`; with `replace` the orders of `to` are cleared first. Nothing when either is nil.
// Copying a queue onto its own object appends one copy of the orders it held (with `replace`, it changes nothing).
void CopyOrders(tmapobject* from, tmapobject* to, bool replace);
// Appends the orders of `from` to `to` as CopyOrders does, taking each out of `from` (repeating ones too), until
// `from` is empty. Nothing when either is nil or both are the same object.
void MoveOrders(tmapobject* from, tmapobject* to);

// Sets `repeat` on every order, except for a human inside a building.
void SetLoopFlags(tmapobject& object);
// Clears `repeat` on every order.
void ClearLoopFlags(tmapobject& object);

// The patrol rule, called after a move has been appended (with `skipLast` set, the walk leaves the appended order
// out). A move (`M` or `a`) to a place (x not 0) or to the object numbered `targetNumber` (not 0) that an earlier
// move already goes to makes the orders from that move to the end repeat, every `M` among them becoming `a`; the
// loop starts at the first order instead when that earlier move is the last order walked. When the order before
// the appended one already repeats, or when the letter is no move and the first order repeats, every `repeat` is
// cleared instead. True when a loop was made.
bool DetectLoop(tmapobject& object, int32_t targetNumber, int32_t x, int32_t y, uint8_t letter, bool skipLast);

// The order nodes alive, in queues and in callers' hands.
int64_t LiveOrderNodes();

}  // namespace world
