/*
 * Holds the one query object the script waits read: a static neutral instance until another is
 * installed, and again after null, so the stored pointer is never null and callers need no check.
 */
#include "script/wait_queries.h"

#include "script/group_task_calls.h"
#include "script/script_game_state.h"

namespace zorl {

bool WaitQueries::McExists(int32_t handle) {
    return CurrentGroupTaskCalls().McExists(handle);
}

bool WaitQueries::DialogueSkipped() {
    return ScriptGameState.dialogueSkipped;
}

namespace {

WaitQueries neutralQueries;
WaitQueries* installedQueries = &neutralQueries;

}  // namespace

WaitQueries& ScriptWaitQueries() {
    return *installedQueries;
}

void SetWaitQueries(WaitQueries* queries) {
    installedQueries = queries != nullptr ? queries : &neutralQueries;
}

}  // namespace zorl
