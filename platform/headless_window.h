// The window system without a display: a window of numbers only, input from a script or from the test that drives
// it, and time from a fake clock that waiting moves to the next thing due.
#pragma once

#include <memory>

#include "platform/window_queue.h"

namespace platform {

struct HeadlessOptions {
    Size desktop{1024, 768};
    // A peek that finds nothing moves the clock on by this much (not past the next thing due), as drawing a frame
    // would take time: a run that draws on every pass still reaches its scripted events. 0: the clock stays.
    uint32_t frameStepMs = 0;
    // The clock becomes the current clock while the system lives.
    bool installClock = false;
    // CreateMainWindow fails, as on a machine without a display.
    bool refuseWindow = false;
};

// The clock a headless window makes for itself; a base, so that it exists before the queue that reads it.
struct HeadlessOwnClock {
    std::unique_ptr<FakeClock> ownClock;
};

class HeadlessWindowSystem final : private HeadlessOwnClock, public QueuedWindowSystem {
public:
    // Without a clock the system keeps one of its own, starting at 0.
    explicit HeadlessWindowSystem(FakeClock* clock = nullptr, HeadlessOptions options = {});
    ~HeadlessWindowSystem() override;

    FakeClock& Clock() { return *clock_; }
    // Input as SDL would give it, translated at once.
    void Feed(const SDL_Event& event) { Translate(event); }

    bool CreateMainWindow(const std::string& title, int width, int height, bool fullScreen,
                          WindowProc procedure) override;
    std::string LastError() const override { return options_.refuseWindow ? "No display to open a window on" : ""; }
    bool HasWindow() const override { return WindowExists(); }
    void ShowMainWindow() override;
    void DestroyMainWindow() override;
    void SetFullScreen(bool fullScreen) override;
    // Headless the window is the picture: the client area takes its size.
    void SetPictureSize(Size picture) override { translator_.SetClientSize(picture); }
    bool IsFullScreen() const override { return fullScreen_; }
    WindowRect GetWindowRect() const override;
    void MoveMainWindow(const WindowRect& rect) override;
    Size DesktopSize() const override { return options_.desktop; }
    void SetSystemCursor(SystemCursor cursor) override { cursor_ = cursor; }
    SystemCursor Cursor() const { return cursor_; }

protected:
    void PumpInput() override;
    void WaitForInput(std::optional<uint32_t> timeoutMs) override;
    void EmptyPeek(std::optional<uint32_t> nextDueMs) override;

private:
    FakeClock* clock_;
    HeadlessOptions options_;
    platform::Clock* previousClock_ = nullptr;
    bool fullScreen_ = false;
    WindowRect windowRect_;
    SystemCursor cursor_ = SystemCursor::Arrow;
};

}  // namespace platform
