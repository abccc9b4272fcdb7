#include "platform/headless_window.h"

#include <algorithm>

namespace platform {

HeadlessWindowSystem::HeadlessWindowSystem(FakeClock* clock, HeadlessOptions options)
    : HeadlessOwnClock{clock ? nullptr : std::make_unique<FakeClock>(0)},
      QueuedWindowSystem(clock ? clock : ownClock.get()),
      clock_(clock ? clock : ownClock.get()),
      options_(options) {
    if (options_.installClock) {
        previousClock_ = &CurrentClock();
        SetClock(clock_);
    }
}

HeadlessWindowSystem::~HeadlessWindowSystem() {
    if (options_.installClock) SetClock(previousClock_);
}

bool HeadlessWindowSystem::CreateMainWindow(const std::string&, int width, int height, bool fullScreen,
                                            WindowProc procedure) {
    if (options_.refuseWindow) return false;
    const Size desktop = options_.desktop;
    windowRect_ = {(desktop.width - width) / 2, (desktop.height - height) / 2, 0, 0};
    windowRect_.right = windowRect_.left + width;
    windowRect_.bottom = windowRect_.top + height;
    fullScreen_ = fullScreen;
    SetClientOrigin(fullScreen ? Point{0, 0} : Point{windowRect_.left, windowRect_.top});
    WindowCreated(std::move(procedure), {width, height});
    return true;
}

void HeadlessWindowSystem::ShowMainWindow() {
    if (WindowExists()) WindowShown();
}

void HeadlessWindowSystem::DestroyMainWindow() {
    if (WindowExists()) WindowDestroyed();
}

void HeadlessWindowSystem::SetFullScreen(bool fullScreen) {
    fullScreen_ = fullScreen;
    SetClientOrigin(fullScreen ? Point{0, 0} : Point{windowRect_.left, windowRect_.top});
}

WindowRect HeadlessWindowSystem::GetWindowRect() const {
    if (fullScreen_) return {0, 0, options_.desktop.width, options_.desktop.height};
    return windowRect_;
}

void HeadlessWindowSystem::MoveMainWindow(const WindowRect& rect) {
    windowRect_ = rect;
    translator_.SetClientSize({rect.right - rect.left, rect.bottom - rect.top});
    if (!fullScreen_) SetClientOrigin({rect.left, rect.top});
}

void HeadlessWindowSystem::PumpInput() {
    // One event at a time, and only into an empty queue: the key state of the messages taken so far is the
    // asynchronous state too, as on a machine where the user presses the keys while the messages are read.
    SDL_Event event;
    while (!QueueHoldsMessages() && DueScriptEvent(event)) Translate(event);
}

void HeadlessWindowSystem::WaitForInput(std::optional<uint32_t> timeoutMs) {
    if (timeoutMs) {
        // Nothing else can happen meanwhile but a post from another thread; time jumps to what is due.
        if (!QueueHoldsMessages()) clock_->Advance(*timeoutMs);
        return;
    }
    WaitForPost();
}

void HeadlessWindowSystem::EmptyPeek(std::optional<uint32_t> nextDueMs) {
    if (options_.frameStepMs == 0) return;
    clock_->Advance(nextDueMs ? std::min(*nextDueMs, options_.frameStepMs) : options_.frameStepMs);
}

}  // namespace platform
