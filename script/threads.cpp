/*
 * Keeps the script threads in one linked list and moves them through their lives. A thread is
 * appended by `alloc_thread`, pointed at a block by `thread_start`, executed by `ZORL_run_threads`
 * until it blocks, and released from its wait by `ZORL_update_waits`. A thread that ends on a
 * fault merely loses its `live` flag; the record stays linked until `ZORL_sweep_threads` removes
 * it. Running and waiting both pass over the other threads while `ExclusiveThread` is set.
 */
#include "script/threads.h"

#include <limits>

#include "script/builtin_table.h"
#include "script/interpreter.h"
#include "script/runtime_error.h"
#include "script/wait_queries.h"

namespace zorl {

tscriptthread* ThreadList = nullptr;
tscriptthread* CurrentThread = nullptr;
tscriptthread* ExclusiveThread = nullptr;
tscriptthread* InterruptedThread = nullptr;
uint16_t SpeechPause = 0;

namespace {

// Slots below the depths are the ones finalized: with `evalDepth` 3 these are E[0] to E[2]. The
// depths must therefore be right on entry. The call stack holds plain integers and needs just its
// depth cleared.
void ReleaseStacks(tscriptthread& t) {
    finalize_var(t.R);
    for (int32_t k = 0; k < t.evalDepth; ++k) finalize_var(t.E[static_cast<size_t>(k)]);
    for (int32_t k = 0; k < t.paramDepth; ++k) finalize_var(t.P[static_cast<size_t>(k)]);
    t.evalDepth = 0;
    t.paramDepth = 0;
    t.callDepth = 0;
}

// Clears the globals that point at the thread before deleting it. The list is not touched, so the
// caller must have unlinked the thread already.
void FreeThread(tscriptthread* t) {
    ReleaseStacks(*t);
    if (CurrentThread == t) CurrentThread = nullptr;
    if (ExclusiveThread == t) ExclusiveThread = nullptr;
    if (InterruptedThread == t) InterruptedThread = nullptr;
    if (BuiltinCallerThread == t) BuiltinCallerThread = nullptr;
    delete t;
}

// Counts a tick off the wait; true when the wait is over.
bool CountDown(tscriptthread& t) {
    // Stops at the smallest value, because decrementing further would overflow. A wait of 1 ends
    // on this tick, as does one of 0 or less.
    if (t.waitTicks > std::numeric_limits<int32_t>::min()) --t.waitTicks;
    return t.waitTicks <= 0;
}

// A built-in function may run threads itself (raising a script event runs the handler at once). When that nested
// run returns, the built-in goes on for its own thread, so the thread globals it reads are put back.
class NestedRunGuard {
public:
    NestedRunGuard() : nested_(BuiltinCallActive()), current_(CurrentThread), caller_(BuiltinCallerThread) {}
    ~NestedRunGuard() {
        if (!nested_) return;
        CurrentThread = current_;
        BuiltinCallerThread = caller_;
    }
    NestedRunGuard(const NestedRunGuard&) = delete;
    NestedRunGuard& operator=(const NestedRunGuard&) = delete;

private:
    bool nested_;
    tscriptthread* current_;
    tscriptthread* caller_;
};

}  // namespace

tscriptthread* alloc_thread() {
    tscriptthread* t = new tscriptthread{};
    tscriptthread** link = &ThreadList;
    while (*link != nullptr) link = &(*link)->next;
    *link = t;
    return t;
}

// Leaves `next` alone, so a thread can be reset while it stays in the list.
void thread_reset(tscriptthread& t) {
    ReleaseStacks(t);
    t.ip = 0;
    t.waitKind = WaitKind::None;
    t.waitTicks = 0;
    t.waitHandle = 0;
    t.live = false;
    t.owner = nullptr;
    t.sync = true;
}

void thread_start(tscriptthread& t, ScriptBlock& block) {
    // Has to come first, as it clears the three fields set below.
    thread_reset(t);
    t.ip = block.entry;
    t.owner = &block;
    t.live = true;
}

void ZORL_run_threads(tscriptthread* first) {
    NestedRunGuard guard;
    // Walked by links: threads appended during the pass get their turn in it.
    for (tscriptthread* t = first; t != nullptr; t = t->next) {
        if (!t->live) continue;
        if (ExclusiveThread != nullptr && ExclusiveThread != t) continue;
        RunThreadUntilBlocked(*t);
    }
}

void ZORL_update_waits() {
    WaitQueries& queries = ScriptWaitQueries();
    for (tscriptthread* t = ThreadList; t != nullptr; t = t->next) {
        if (t->waitKind == WaitKind::None) continue;
        if (ExclusiveThread != nullptr && ExclusiveThread != t) continue;
        // A wait kind without a case of its own counts as over at once.
        bool over = true;
        switch (t->waitKind) {
            case WaitKind::Ticks: over = CountDown(*t); break;
            case WaitKind::Sound: over = !queries.SoundPlaying(t->waitHandle); break;
            case WaitKind::SpeechThenSound:
            case WaitKind::Speech: over = queries.DialogueSkipped() || CountDown(*t); break;
            case WaitKind::GroupTask: over = !queries.McExists(t->waitHandle); break;
            default: break;
        }
        if (!over) continue;
        // The sound is first asked about on the next tick, using the same handle. When it stops
        // and `SpeechPause` is 5, the wait turns into a tick wait of 5, which ends five updates
        // later.
        if (t->waitKind == WaitKind::SpeechThenSound) {
            t->waitKind = WaitKind::Sound;
        } else if (t->waitKind == WaitKind::Sound && SpeechPause > 0) {
            t->waitKind = WaitKind::Ticks;
            t->waitTicks = SpeechPause;
        } else {
            t->waitKind = WaitKind::None;
        }
    }
}

void ZORL_sweep_threads() {
    // `link` is the pointer that leads to the current thread, so the head is removed like any
    // other. After a removal it stays put, as it already leads to the next thread.
    tscriptthread** link = &ThreadList;
    while (*link != nullptr) {
        tscriptthread* t = *link;
        if (t->live) {
            link = &t->next;
        } else {
            *link = t->next;
            FreeThread(t);
        }
    }
}

void ZORL_free_threads() {
    while (ThreadList != nullptr) {
        tscriptthread* t = ThreadList;
        // Advanced before the record is freed, since `next` is gone afterwards.
        ThreadList = t->next;
        FreeThread(t);
    }
}

void EndThreadOnFault(tscriptthread& t, std::string_view message) {
    ZORL_runtime_error(&t, message);
    t.live = false;
    t.waitKind = WaitKind::None;
}

}  // namespace zorl
