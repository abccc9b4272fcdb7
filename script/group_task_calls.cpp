/*
 * Turns script values into task places and holds the one pointer through which callers reach the
 * installed group-task calls.
 */
#include "script/group_task_calls.h"

namespace zorl {

void McPlaceFromVar(McPlace& place, const tvar& value) {
    place = McPlace{};
    if (value.kind != VarKind::List) {
        place.kind = McPlace::Kind::Area;
        place.area = var_to_int(value);
        return;
    }
    int32_t numbers[3] = {};
    int count = 0;
    for (const ListNode* n = value.first; n != nullptr && count < 3; n = n->next)
        numbers[count++] = var_to_int(n->value);
    // The reset above already left the place as None, so a list of two numbers drops any earlier
    // circle.
    if (count < 3) return;
    place.kind = McPlace::Kind::Circle;
    place.x = numbers[0];
    place.y = numbers[1];
    place.radius = numbers[2];
}

namespace {

GroupTaskCalls neutralCalls;
// Never null, so CurrentGroupTaskCalls can dereference it unchecked.
GroupTaskCalls* installedCalls = &neutralCalls;

}  // namespace

GroupTaskCalls& CurrentGroupTaskCalls() {
    return *installedCalls;
}

void SetGroupTaskCalls(GroupTaskCalls* calls) {
    installedCalls = calls != nullptr ? calls : &neutralCalls;
}

}  // namespace zorl
