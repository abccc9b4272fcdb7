// Cooperative script threads: records run inside the game's main thread, one instruction at a time, each until it
// ends or a built-in function makes it wait. All threads live in one list in creation order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "script/code_image.h"
#include "script/values.h"

namespace zorl {

constexpr int32_t StackSlots = 2048;  // each of the evaluation, parameter and call stacks

enum class WaitKind : uint8_t {
    None = 0,
    Ticks = 1,            // wait ticks counted down
    Sound = 2,            // until the sound numbered by the wait handle stops
    SpeechThenSound = 3,  // wait ticks, then the sound
    GroupTask = 4,        // until the group task with the wait handle is gone
    Speech = 5,           // wait ticks, or until the dialogue is skipped
};

struct tscriptthread {
    bool live;
    int32_t ip;  // code address of the next word to fetch
    WaitKind waitKind;
    int32_t waitTicks;
    int32_t waitHandle;
    tvar R;  // the register
    int32_t evalDepth;
    int32_t paramDepth;
    int32_t callDepth;
    ScriptBlock* owner;  // the block that started the thread, or null
    bool sync;           // speech built-ins make the thread wait for the speech
    std::array<tvar, StackSlots> E;
    std::array<tvar, StackSlots> P;  // event and function arguments and every local variable
    std::array<int32_t, StackSlots> C;
    tscriptthread* next;
};

extern tscriptthread* ThreadList;       // the first thread, or null
extern tscriptthread* CurrentThread;    // the thread that `ZORL_step` last started to execute
extern tscriptthread* ExclusiveThread;  // null, or the one thread that alone may run and wait
// Null, or the thread a loaded state marks as interrupted: while it is set and not waiting, the script step runs
// only that thread and those behind it.
extern tscriptthread* InterruptedThread;
extern uint16_t SpeechPause;  // ticks added after every finished sound wait

// A new zero-filled thread appended to `ThreadList`.
tscriptthread* alloc_thread();
// Depths 0 (stack values released), ip 0, no wait, R empty, not live, no owner, sync.
void thread_reset(tscriptthread& t);
// `thread_reset`, then ip := the block's entry, owner := the block, live.
void thread_start(tscriptthread& t, ScriptBlock& block);

// Runs the threads from `first` to the end of the list, in list order: each live thread that may run (no exclusive
// thread, or it is that one) executes until it ends or waits. Threads created meanwhile run in the same pass.
void ZORL_run_threads(tscriptthread* first);
// One tick of every waiting thread (only the exclusive thread's while one is set).
void ZORL_update_waits();
// Removes and frees every ended thread.
void ZORL_sweep_threads();
// Frees every thread.
void ZORL_free_threads();

// Reports a fault that leaves the thread unable to go on (a stack overflow or underflow, an instruction pointer
// outside the code) and ends it.
void EndThreadOnFault(tscriptthread& t, std::string_view message);

}  // namespace zorl
