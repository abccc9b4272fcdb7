// The one-instruction step of a script thread and the run of one thread until it ends or waits.
#pragma once

#include "script/threads.h"

namespace zorl {

// Executes the instruction at the thread's instruction pointer. Faults are reported and the instruction completes
// with its neutral result; a stack overflow or underflow, or an instruction pointer outside the code, ends the
// thread. A built-in function's error is raised again as "ZORL function \"name\" : message".
void ZORL_step(tscriptthread& t);

// Steps the thread while it is live and not waiting.
void RunThreadUntilBlocked(tscriptthread& t);

}  // namespace zorl
