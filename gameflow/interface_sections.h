// The sections of a game-state file that hold the player's interface and the computer players' group tasks.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// USER_INTERFACE: "ACTIVE_UNIT" the number of the selected unit (when there is one); "NUMBERED_GROUP i c flag" and
// the c member numbers for each unit group 0..9 that has members; "VIEW" the view origin, the second view size and
// the alternative-view flag; "KAVRA_FLAG 2" and the two exclamation switches (off, video).
//
// Reading: the selected unit and the members are deferred references (members that name no object are left out of
// their group); "VIEW" takes only the origin, converted to this edition's hex size when the other edition wrote the
// file; "KAVRA_FLAG" must give 2 first, else the load stops with "Load error. (Excl.)".
void WriteUserInterface(GsWriteContext& context);
void ReadUserInterface(GsLoadContext& context);

// MC_COMMANDS: the group tasks' table, written and read by the group tasks themselves (ai/task_persistence.h).
void WriteGroupTasks(GsWriteContext& context);
void ReadGroupTasks(GsLoadContext& context);

}  // namespace flow
