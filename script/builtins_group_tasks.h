// The group-task built-ins: tasks of the computer-controlled sides created, fed with units, queried, configured and
// ended through the installed group-task calls (script/group_task_calls.h), and the rewrite of a skirmish strategy
// list. A handle that is not a live task gives each built-in's neutral result. Main thread only.
#pragma once

#include "script/values.h"

namespace zorl {

// The strategy list of pairs [condition, entry, ...] rewritten: the entries of the true conditions, each after the
// entries it needs first (a workshop and its upgrade before an extension, the building an upgrade starts from, a
// laboratory before its specialisation; a specialisation met before is dropped). A trailing condition alone ends
// the reading.
void FilterConditionalStrategy(tvar& result, const ListNode* list);

// Puts the handlers of this family in the game's table.
void InstallGroupTaskBuiltins();

}  // namespace zorl
