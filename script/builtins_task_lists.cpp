/*
 * Converts between a unit's chain of orders and the nested lists scripts handle, where each task
 * is a list of seven values. Reading walks the orders and builds one inner list for each; writing
 * goes through DecodeTaskList, which appends orders to the unit one by one. Copying and clearing
 * work on the order queue directly and involve no script lists. Units arrive as object numbers,
 * and a number that finds no unit gives an empty list or false.
 */
#include "script/builtins_task_lists.h"

#include <cstdint>
#include <string_view>

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "world/order_queue.h"

namespace zorl {
namespace {

using world::OrderNode;
using world::tmapobject;

// The values of one task: letter, x, y, target, two parameters, flag.
constexpr int TaskValues = 7;

void AppendTask(tvar& list, ListNode*& cursor, const OrderNode& order) {
    tvar task{};
    set_var_empty_list(task);
    ListNode* at = nullptr;
    tvar letter{};
    set_var_string(letter, new_str_rec(std::string_view(reinterpret_cast<const char*>(&order.letter), 1)));
    list_append_var(task, at, letter);
    finalize_var(letter);
    const tmapobject* target = order.target.get();
    // The sequence must match the indexes DecodeTaskList reads, 1 to 6 after the letter, so that a
    // list read from one unit can be written to another. An order without a target gives 0 in the
    // third of these places.
    for (const int32_t value :
         {order.x, order.y, target != nullptr ? target->id : 0, order.param1, order.param2, order.repeat ? 1 : 0})
        list_append_int(task, at, value);
    list_append_var(list, cursor, task);
    finalize_var(task);
}

void BuiltinGetTaskList(tvar& result, BuiltinArgs& args) {
    set_var_empty_list(result);
    const tmapobject* unit = ArgObject(args, 0);
    // The result is already an empty list here, so a missing unit looks the same to a script as
    // one without orders.
    if (unit == nullptr) return;
    ListNode* cursor = nullptr;
    for (const OrderNode* order = unit->orders; order != nullptr; order = order->next)
        AppendTask(result, cursor, *order);
}

// SetTaskList (clearing the orders first) and AddTaskList.
void WriteTaskList(tvar& result, BuiltinArgs& args, bool replace) {
    tmapobject* unit = ArgObject(args, 0);
    if (unit == nullptr) {
        set_var_bool(result, false);
        return;
    }
    // Clearing comes before decoding, so the old orders are gone even when the new list turns out
    // to be malformed or empty.
    if (replace) world::ClearOrders(unit);
    set_var_bool(result, DecodeTaskList(*unit, args.List(1)));
}

void BuiltinSetTaskList(tvar& result, BuiltinArgs& args) {
    WriteTaskList(result, args, true);
}

void BuiltinAddTaskList(tvar& result, BuiltinArgs& args) {
    WriteTaskList(result, args, false);
}

// CopyTasks (the target's orders replaced) and AddCopyTasks (appended to).
void CopyTasks(tvar& result, BuiltinArgs& args, bool replace) {
    tmapobject* target = ArgObject(args, 0);
    tmapobject* source = ArgObject(args, 1);
    // A source without orders counts as a failure and CopyOrders is not called, so the target
    // keeps its own orders even when they were to be replaced.
    const bool copied = target != nullptr && source != nullptr && source->orders != nullptr;
    if (copied) world::CopyOrders(source, target, replace);
    set_var_bool(result, copied);
}

void BuiltinCopyTasks(tvar& result, BuiltinArgs& args) {
    CopyTasks(result, args, true);
}

void BuiltinAddCopyTasks(tvar& result, BuiltinArgs& args) {
    CopyTasks(result, args, false);
}

void BuiltinRemoveTasks(tvar& result, BuiltinArgs& args) {
    // One unknown number turns the answer to false, but the units after it in the list still lose
    // their orders.
    bool all = true;
    ForEachListArg(args, 0, [&all](const tvar& value) {
        tmapobject* unit = ObjectOfNumber(var_to_int(value));
        if (unit == nullptr) {
            all = false;
            return;
        }
        world::ClearOrders(unit);
    });
    set_var_bool(result, all);
}

struct TaskListRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr TaskListRow TaskListBuiltins[] = {
    {437, BuiltinGetTaskList}, {444, BuiltinCopyTasks},   {445, BuiltinAddCopyTasks},
    {446, BuiltinSetTaskList}, {447, BuiltinAddTaskList}, {493, BuiltinRemoveTasks},
};

}  // namespace

bool DecodeTaskList(tmapobject& unit, const ListNode* tasks) {
    for (const ListNode* element = tasks; element != nullptr; element = element->next) {
        const tvar& task = element->value;
        if (task.kind == VarKind::Empty || (task.kind == VarKind::List && task.first == nullptr)) return false;
        // The order joins the unit's queue before its values are checked. When a task fails below,
        // that order and those of the tasks before it stay queued, and the tasks after it are not
        // read.
        OrderNode* order = world::AddOrder(unit, true);
        // Any other value is a task of that value alone.
        if (task.kind != VarKind::List) return false;
        const tvar* values[TaskValues] = {};
        int count = 0;
        // Values past the seventh are ignored, and a shorter task fills only the fields it has:
        // with three values x and y are set, then the count check below answers false.
        for (const ListNode* v = task.first; v != nullptr && count < TaskValues; v = v->next)
            values[count++] = &v->value;
        if (count > 1) order->x = var_to_int(*values[1]);
        if (count > 2) order->y = var_to_int(*values[2]);
        if (count > 3) order->target = ObjectOfNumber(var_to_int(*values[3]));
        if (count > 4) order->param1 = var_to_int(*values[4]);
        if (count > 5) order->param2 = var_to_int(*values[5]);
        if (count > 6) order->repeat = var_to_bool(*values[6]);
        if (count < TaskValues) return false;
        const tvar& letter = *values[0];
        // The letter is checked last, so a task with a wrong one has its other fields written
        // already. Only a string of exactly one byte passes.
        if (letter.kind != VarKind::String || letter.str == nullptr || letter.str->length != 1) return false;
        order->letter = static_cast<uint8_t>(letter.str->bytes[0]);
    }
    return true;
}

void InstallTaskListBuiltins() {
    for (const TaskListRow& row : TaskListBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
