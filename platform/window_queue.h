// What both window backends share: the message queue with its quit and timers, the key state tables, the window
// procedure, the input translation and the events script. A backend brings input in (PumpInput) and waits for it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/event_script.h"
#include "platform/input_translation.h"
#include "platform/window.h"

namespace platform {

// Once a script is spent the window is closed; when it still runs this much later, the run is ended.
inline constexpr uint32_t SpentScriptQuitDelayMs = 100000;

class QueuedWindowSystem : public WindowSystem {
public:
    bool PeekMessage(Message& message, bool remove) override;
    bool GetMessage(Message& message) override;
    void WaitMessage() override;
    bool PostMessage(uint32_t kind, WParam wParam, LParam lParam) override;
    void PostQuitMessage(int exitCode) override;
    void SetTimer(uint32_t id, uint32_t intervalMs) override;
    void KillTimer(uint32_t id) override;
    LResult DispatchMessage(const Message& message) override;
    LResult DefWindowProc(const Message& message) override;
    int16_t GetKeyState(int virtualKey) const override;
    int16_t GetAsyncKeyState(int virtualKey) const override;
    bool IsForeground() const override { return translator_.Active(); }
    Point GetCursorPos() const override { return ClientToScreen(translator_.LastMousePosition()); }
    Point ScreenToClient(Point point) const override;
    Point ClientToScreen(Point point) const override;
    Size ClientSize() const override { return translator_.ClientSize(); }

    // Events to feed at their times, counted from the first message request after this call and, after a line
    // "until", from the moment its state came. With `endWhenSpent` the window gets a close on the first empty queue
    // once they are all given (at once without events), and a quit SpentScriptQuitDelayMs after that.
    void SetScript(std::vector<ScriptedEvent> events, bool endWhenSpent);

protected:
    // Without a clock, the current one.
    explicit QueuedWindowSystem(Clock* clock);

    uint32_t Now() const { return clock_ ? clock_->TickCount() : CurrentClock().TickCount(); }
    // Brings due input into the queue while it is empty (main thread).
    virtual void PumpInput() = 0;
    // Blocks until input or a post may have come, or until `timeoutMs` has passed (none: no limit).
    virtual void WaitForInput(std::optional<uint32_t> timeoutMs) = 0;
    // After a post from any thread.
    virtual void WakeWaiter() {}
    // A peek that found nothing; `nextDueMs` as for WaitForInput.
    virtual void EmptyPeek(std::optional<uint32_t> /*nextDueMs*/) {}

    void Translate(const SDL_Event& event);
    // The next scripted event when it is due; false when none is due yet or a line "until" holds the script (its
    // state is asked here, on the main thread).
    bool DueScriptEvent(SDL_Event& event);
    bool ScriptSpent() const { return scriptNext_ >= script_.size(); }
    // Something waits in the queue (a posted message or a quit) that a wait must not sleep past.
    bool QueueHoldsMessages();
    // Blocks until another thread posts.
    void WaitForPost();

    // The backend's part of the window's life.
    void WindowCreated(WindowProc procedure, Size client);
    // Activates the program on the first show: the procedure gets activate application 1 at once.
    void WindowShown();
    // The procedure gets destroy at once; then it is forgotten.
    void WindowDestroyed();
    bool WindowExists() const { return windowExists_.load(); }
    void SetClientOrigin(Point origin);

    InputTranslator translator_;

private:
    struct Timer {
        uint32_t interval;
        uint32_t due;
    };
    bool Take(Message& message, bool remove);
    void StartScript();
    // When the script's entry is due: its delay counted from the script's start or the last wait's end.
    uint32_t DueAt(size_t index) const { return scriptBase_ + (script_[index].atMs - baseAt_); }
    // Milliseconds to the next scripted event, timer or end of run; none when nothing is ahead.
    std::optional<uint32_t> NextDue(uint32_t now);

    Clock* clock_;
    std::mutex mutex_;
    std::condition_variable posted_;
    // Shared, so that a procedure that destroys the window from inside a call keeps running.
    std::shared_ptr<WindowProc> procedure_;
    std::atomic<bool> windowExists_{false};
    std::deque<TranslatedMessage> queue_;
    bool quitPending_ = false;
    int quitCode_ = 0;
    std::map<uint32_t, Timer> timers_;
    std::array<std::atomic<int16_t>, 256> keys_;
    std::atomic<int32_t> originX_{0};
    std::atomic<int32_t> originY_{0};

    std::vector<ScriptedEvent> script_;
    size_t scriptNext_ = 0;
    bool scriptStarted_ = false;
    // The time the entries' atMs count from, and the atMs that time stands for (both move at the end of a wait).
    uint32_t scriptBase_ = 0;
    uint32_t baseAt_ = 0;
    bool waiting_ = false;
    uint32_t waitSince_ = 0;
    bool endWhenSpent_ = false;
    bool closeGiven_ = false;
    uint32_t closeAt_ = 0;
    bool endQuitGiven_ = false;
};

}  // namespace platform
