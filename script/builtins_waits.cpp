/*
 * Both handlers only note the kind and length of the wait in the calling thread and return at
 * once, without blocking.
 */
#include "script/builtins_waits.h"

#include "script/game_builtins.h"
#include "script/script_game_state.h"
#include "script/threads.h"

namespace zorl {

void BuiltinWait(tvar& result, BuiltinArgs& args) {
    tscriptthread& caller = args.Caller();
    caller.waitKind = WaitKind::Ticks;
    caller.waitTicks = args.Int(0);
    set_var_int(result, 1);
}

void BuiltinDWait(tvar& result, BuiltinArgs& args) {
    // Tested before the caller's wait fields are touched, so a skipped dialogue leaves the thread
    // with no new wait.
    if (ScriptGameState.dialogueSkipped) {
        set_var_int(result, -1);
        return;
    }
    tscriptthread& caller = args.Caller();
    caller.waitKind = WaitKind::Speech;
    caller.waitTicks = args.Int(0);
    set_var_int(result, 1);
}

void InstallWaitBuiltins() {
    SetBuiltinHandler(WaitBuiltinId, BuiltinWait);
    SetBuiltinHandler(DialogueWaitBuiltinId, BuiltinDWait);
}

}  // namespace zorl
