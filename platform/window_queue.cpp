/*
 * Merges translated input, posted messages, a pending quit, an events script and timers into one
 * stream for the main loop. Translate queues what the translator makes of a backend's event;
 * PeekMessage, GetMessage and WaitMessage pump input first and then ask Take, which picks the next
 * message by a fixed order of sources. When Take finds nothing, NextDue tells the backend how long
 * it may sleep. The mutex guards the queue, the quit and the timers, which other threads may reach
 * by posting; the script's fields are used without it.
 */
#include "platform/window_queue.h"

#include <cstdio>

#include "platform/script_conditions.h"

namespace platform {

namespace {

// Due now or before, across a wrap of the tick count.
bool Reached(uint32_t due, uint32_t now) {
    // The wrapped difference is read as signed: due 0xFFFFFFF0 and now 0x10 differ by 32, so the
    // time is reached. This holds only while the two lie less than 2^31 ms (about 24 days) apart.
    return static_cast<int32_t>(now - due) >= 0;
}

uint32_t Until(uint32_t due, uint32_t now) {
    return Reached(due, now) ? 0 : due - now;
}

}  // namespace

QueuedWindowSystem::QueuedWindowSystem(Clock* clock) : clock_(clock) {
    for (auto& cell : keys_) cell.store(0);
}

// The time base is left alone here: clearing scriptStarted_ makes StartScript set it at the next
// message request. Clearing both end flags lets a new script close and end the run afresh.
void QueuedWindowSystem::SetScript(std::vector<ScriptedEvent> events, bool endWhenSpent) {
    script_ = std::move(events);
    scriptNext_ = 0;
    scriptStarted_ = false;
    waiting_ = false;
    endWhenSpent_ = endWhenSpent;
    closeGiven_ = false;
    endQuitGiven_ = false;
}

void QueuedWindowSystem::StartScript() {
    if (scriptStarted_) return;
    scriptStarted_ = true;
    scriptBase_ = Now();
    baseAt_ = 0;
}

bool QueuedWindowSystem::DueScriptEvent(SDL_Event& event) {
    StartScript();
    const uint32_t now = Now();
    // Loops so that a wait whose state has come is passed and an entry due right after it is given
    // in the same call.
    while (!ScriptSpent() && Reached(DueAt(scriptNext_), now)) {
        const ScriptedEvent& next = script_[scriptNext_];
        if (!next.IsWait()) {
            event = next.event;
            ++scriptNext_;
            return true;
        }
        // Set only when the wait is first met, so repeated polls measure the limit from that
        // moment and do not restart it.
        if (!waiting_) {
            waiting_ = true;
            waitSince_ = now;
        }
        const bool holds = ScriptConditionHolds(next.untilKind, next.untilArgument);
        if (!holds && !Reached(waitSince_ + ScriptWaitLimitMs, now)) return false;
        if (!holds) {
            std::fprintf(stderr, "The events script waited %u s for %s %s: going on\n", ScriptWaitLimitMs / 1000,
                         next.untilKind.c_str(), next.untilArgument.c_str());
        }
        // What follows counts from now.
        waiting_ = false;
        // A wait with atMs 500 that ends at tick 9000 makes an entry with atMs 700 due at 9000 +
        // (700 - 500) = 9200.
        scriptBase_ = now;
        baseAt_ = next.atMs;
        ++scriptNext_;
    }
    return false;
}

void QueuedWindowSystem::Translate(const SDL_Event& event) {
    std::vector<TranslatedMessage> messages;
    translator_.Translate(event, messages);
    bool any = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const TranslatedMessage& message : messages) {
            if (message.message.kind == MsgQuit) {
                // A quit from outside (a signal): as PostQuitMessage, after what waits.
                quitPending_ = true;
                quitCode_ = 0;
            } else {
                queue_.push_back(message);
            }
            any = true;
        }
    }
    if (any) posted_.notify_all();
}

bool QueuedWindowSystem::QueueHoldsMessages() {
    std::lock_guard<std::mutex> guard(mutex_);
    return !queue_.empty() || quitPending_;
}

void QueuedWindowSystem::WaitForPost() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a post made before the wait began as well as spurious wakeups. Timers
    // and script entries falling due do not end this wait.
    posted_.wait(lock, [&] { return !queue_.empty() || quitPending_; });
}

// The order is queue, quit, end of a spent script, then timers. Without `remove` no state changes,
// so looking never uses up a message, a quit or a timer.
bool QueuedWindowSystem::Take(Message& message, bool remove) {
    const uint32_t now = Now();
    std::unique_lock<std::mutex> lock(mutex_);
    if (!queue_.empty()) {
        const TranslatedMessage& front = queue_.front();
        message = front.message;
        if (remove) {
            // Key states travel with their message and take effect as it is taken, not as it is
            // queued. They are stored before the pop because `front` refers into the queue.
            for (uint8_t i = 0; i < front.keyCount; ++i) keys_[front.keys[i].virtualKey].store(front.keys[i].state);
            queue_.pop_front();
        }
        return true;
    }
    if (quitPending_) {
        message = {MsgQuit, static_cast<WParam>(quitCode_), 0};
        if (remove) quitPending_ = false;
        return true;
    }
    // The script's end needs no lock. A post that arrives before the lock is taken again is left
    // for the next call.
    lock.unlock();
    if (endWhenSpent_ && scriptStarted_ && ScriptSpent()) {
        if (!closeGiven_) {
            message = {MsgClose, 0, 0};
            if (remove) {
                closeGiven_ = true;
                closeAt_ = now;
            }
            return true;
        }
        if (!endQuitGiven_ && Reached(closeAt_ + SpentScriptQuitDelayMs, now)) {
            message = {MsgQuit, 0, 0};
            if (remove) {
                endQuitGiven_ = true;
                std::fprintf(stderr, "The events script is spent and the window was closed 100 s ago: quitting\n");
            }
            return true;
        }
    }
    lock.lock();
    // The timer that is overdue longest; one message however many intervals have passed.
    Timer* due = nullptr;
    uint32_t dueId = 0;
    for (auto& [id, timer] : timers_) {
        // Due times are compared by signed difference too, so order survives a wrap. On a tie the
        // lower id wins, as the map runs in id order.
        if (Reached(timer.due, now) && (!due || static_cast<int32_t>(timer.due - due->due) < 0)) {
            due = &timer;
            dueId = id;
        }
    }
    if (due) {
        message = {MsgTimer, dueId, 0};
        // Counted from now, not from the missed time: with interval 50, due at 1000 and taken at
        // 1230, it is next due at 1280.
        if (remove) due->due = now + due->interval;
        return true;
    }
    return false;
}

bool QueuedWindowSystem::PeekMessage(Message& message, bool remove) {
    StartScript();
    PumpInput();
    if (Take(message, remove)) return true;
    EmptyPeek(NextDue(Now()));
    return false;
}

bool QueuedWindowSystem::GetMessage(Message& message) {
    for (;;) {
        StartScript();
        PumpInput();
        // For a quit the caller gets false, but `message` still carries the exit code in wParam.
        if (Take(message, true)) return message.kind != MsgQuit;
        WaitMessage();
    }
}

// Takes the mutex itself, so it must be called without it held.
std::optional<uint32_t> QueuedWindowSystem::NextDue(uint32_t now) {
    std::optional<uint32_t> next;
    auto consider = [&](uint32_t due) {
        uint32_t wait = Until(due, now);
        if (!next || wait < *next) next = wait;
    };
    if (!ScriptSpent()) {
        // A wait that holds the script looks at its state again shortly.
        const uint32_t due = DueAt(scriptNext_);
        // A held wait's own due time is past and would give 0, making the caller spin.
        consider(script_[scriptNext_].IsWait() && Reached(due, now) ? now + ScriptWaitPollMs : due);
    }
    if (endWhenSpent_ && closeGiven_ && !endQuitGiven_) consider(closeAt_ + SpentScriptQuitDelayMs);
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [id, timer] : timers_) consider(timer.due);
    return next;
}

void QueuedWindowSystem::WaitMessage() {
    StartScript();
    for (;;) {
        PumpInput();
        Message message;
        // Only looks: the message stays for the next PeekMessage or GetMessage. The loop is needed
        // because WaitForInput may return with nothing to take.
        if (Take(message, false)) return;
        WaitForInput(NextDue(Now()));
    }
}

bool QueuedWindowSystem::PostMessage(uint32_t kind, WParam wParam, LParam lParam) {
    if (!windowExists_.load()) return false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        TranslatedMessage message;
        message.message = {kind, wParam, lParam};
        queue_.push_back(message);
    }
    posted_.notify_all();
    WakeWaiter();
    return true;
}

// Unlike PostMessage this works without a window, so a procedure handling destroy can still end
// the loop. A second call before the quit is taken replaces the exit code.
void QueuedWindowSystem::PostQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quitPending_ = true;
        quitCode_ = exitCode;
    }
    posted_.notify_all();
    WakeWaiter();
}

void QueuedWindowSystem::SetTimer(uint32_t id, uint32_t intervalMs) {
    const uint32_t now = Now();
    std::lock_guard<std::mutex> guard(mutex_);
    timers_[id] = {intervalMs, now + intervalMs};
}

void QueuedWindowSystem::KillTimer(uint32_t id) {
    std::lock_guard<std::mutex> guard(mutex_);
    timers_.erase(id);
}

// Gives 0 once the window is gone, as messages still queued then find no procedure.
LResult QueuedWindowSystem::DispatchMessage(const Message& message) {
    std::shared_ptr<WindowProc> procedure = procedure_;
    if (procedure && *procedure) return (*procedure)(message);
    return 0;
}

LResult QueuedWindowSystem::DefWindowProc(const Message& message) {
    if (message.kind == MsgClose) DestroyMainWindow();
    return 0;
}

int16_t QueuedWindowSystem::GetKeyState(int virtualKey) const {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return keys_[static_cast<size_t>(virtualKey)].load();
}

int16_t QueuedWindowSystem::GetAsyncKeyState(int virtualKey) const {
    // Reads the translator, not keys_, so it runs ahead of GetKeyState while key messages wait in
    // the queue.
    return static_cast<int16_t>(translator_.KeyState(virtualKey) & KeyHeld);
}

void QueuedWindowSystem::SetClientOrigin(Point origin) {
    originX_.store(origin.x);
    originY_.store(origin.y);
}

Point QueuedWindowSystem::ScreenToClient(Point point) const {
    return {point.x - originX_.load(), point.y - originY_.load()};
}

Point QueuedWindowSystem::ClientToScreen(Point point) const {
    return {point.x + originX_.load(), point.y + originY_.load()};
}

void QueuedWindowSystem::WindowCreated(WindowProc procedure, Size client) {
    procedure_ = std::make_shared<WindowProc>(std::move(procedure));
    translator_.SetClientSize(client);
    // Set last, so that posts are accepted only once the procedure and the client size are in
    // place.
    windowExists_.store(true);
}

void QueuedWindowSystem::WindowShown() {
    std::shared_ptr<WindowProc> procedure = procedure_;
    // Activate stands first in the condition so that it runs even when there is no procedure to
    // tell.
    if (translator_.Activate() && procedure && *procedure) (*procedure)({MsgActivateApp, 1, 0});
}

void QueuedWindowSystem::WindowDestroyed() {
    // The procedure is moved out and the window marked gone before the call: during destroy new
    // posts are refused, and a nested call finds no procedure to notify twice.
    std::shared_ptr<WindowProc> procedure = std::move(procedure_);
    procedure_.reset();
    windowExists_.store(false);
    if (procedure && *procedure) (*procedure)({MsgDestroy, 0, 0});
}

}  // namespace platform
