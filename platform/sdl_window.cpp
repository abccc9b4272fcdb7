#include "platform/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/picture_fit.h"

namespace platform {

namespace {

// The video drivers of SDL that show nothing on any screen.
bool IsInvisibleVideoDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

}  // namespace

SdlWindowSystem::SdlWindowSystem() : QueuedWindowSystem(nullptr) {}

SdlWindowSystem::~SdlWindowSystem() {
    canWake_.store(false);
    if (crossCursor_) SDL_FreeCursor(crossCursor_);
    if (waitCursor_) SDL_FreeCursor(waitCursor_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSystem::StartVideo() {
    if (videoStarted_) return true;
    // Closing the one window must not end the run: the window procedure decides.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // With no display to reach SDL falls back on a driver that shows nothing, and the program would run unseen
    // for ever; such a driver is taken only when SDL_VIDEODRIVER asks for one (the tests' dummy driver).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && IsInvisibleVideoDriver(driver) && !(asked && *asked)) {
        error_ = std::string("No display to show the window on: SDL reached none and fell back on its ") + driver +
                 " video driver (DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER chooses one)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    videoStarted_ = true;
    wakeEvent_ = SDL_RegisterEvents(1);
    canWake_.store(wakeEvent_ != static_cast<uint32_t>(-1));
    return true;
}

bool SdlWindowSystem::CreateMainWindow(const std::string& title, int width, int height, bool fullScreen,
                                       WindowProc procedure) {
    if (window_) {
        error_ = "The window exists already";
        return false;
    }
    if (!StartVideo()) return false;
    // In full screen the window is made at the desktop's size from the start: without a window manager to carry
    // out the full-screen request, the window would stay at its first size with the picture drawn for the desktop.
    windowedSize_ = {width, height};
    const Size desktop = DesktopSize();
    const bool coverDesktop = fullScreen && desktop.width > 0 && desktop.height > 0;
    const uint32_t flags = SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = coverDesktop ? SDL_CreateWindow(title.c_str(), 0, 0, desktop.width, desktop.height, flags)
                           : SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                              height, flags);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    windowId_ = SDL_GetWindowID(window_);
    fullScreen_ = fullScreen;
    SDL_StartTextInput();
    ReadOrigin();
    WindowCreated(std::move(procedure), {width, height});
    UpdatePictureArea();
    ApplyCursor();
    return true;
}

void SdlWindowSystem::ReadOrigin() {
    if (!window_) return;
    if (fullScreen_) {
        SetClientOrigin({0, 0});
        return;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SetClientOrigin({x, y});
}

void SdlWindowSystem::ShowMainWindow() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    ReadOrigin();
    WindowShown();
}

void SdlWindowSystem::DestroyMainWindow() {
    if (!window_) return;
    WindowDestroyed();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    windowId_ = 0;
}

void SdlWindowSystem::SetFullScreen(bool fullScreen) {
    if (!window_ || fullScreen == fullScreen_) return;
    if (!fullScreen && SDL_SetWindowFullscreen(window_, 0) != 0) return;
    // The window comes back where it was.
    if (fullScreen) {
        Point at;
        SDL_GetWindowPosition(window_, &at.x, &at.y);
        windowedAt_ = at;
    }
    fullScreen_ = fullScreen;
    PlaceWindow();
    if (fullScreen && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        fullScreen_ = false;
        PlaceWindow();
    }
    ReadOrigin();
    UpdatePictureArea();
}

void SdlWindowSystem::PlaceWindow() {
    const Size desktop = DesktopSize();
    if (fullScreen_) {
        if (desktop.width <= 0 || desktop.height <= 0) return;
        SDL_SetWindowPosition(window_, 0, 0);
        SDL_SetWindowSize(window_, desktop.width, desktop.height);
        return;
    }
    SDL_SetWindowSize(window_, windowedSize_.width, windowedSize_.height);
    if (windowedAt_) {
        SDL_SetWindowPosition(window_, windowedAt_->x, windowedAt_->y);
    } else {
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

void SdlWindowSystem::SetPictureSize(Size picture) {
    translator_.SetClientSize(picture);
    UpdatePictureArea();
}

WindowRect SdlWindowSystem::PictureArea() const {
    if (!window_) return {};
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return FitPicture({width, height}, ClientSize(), fullScreen_);
}

void SdlWindowSystem::UpdatePictureArea() {
    translator_.SetPictureArea(PictureArea());
}

WindowRect SdlWindowSystem::GetWindowRect() const {
    if (!window_) return {};
    if (fullScreen_) {
        Size desktop = DesktopSize();
        return {0, 0, desktop.width, desktop.height};
    }
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return {x - left, y - top, x + width + right, y + height + bottom};
}

void SdlWindowSystem::MoveMainWindow(const WindowRect& rect) {
    if (!window_ || fullScreen_) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const int width = rect.right - rect.left - left - right;
    const int height = rect.bottom - rect.top - top - bottom;
    if (width > 0 && height > 0) {
        windowedSize_ = {width, height};
        SDL_SetWindowSize(window_, width, height);
    }
    SDL_SetWindowPosition(window_, rect.left + left, rect.top + top);
    ReadOrigin();
    UpdatePictureArea();
}

Size SdlWindowSystem::DesktopSize() const {
    // The desktop is known as soon as the display is reached, before any window: the window's size follows from it.
    if (!const_cast<SdlWindowSystem*>(this)->StartVideo()) return {0, 0};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {0, 0};
    return {mode.w, mode.h};
}

void SdlWindowSystem::SetSystemCursor(SystemCursor cursor) {
    cursor_ = cursor;
    ApplyCursor();
}

void SdlWindowSystem::ApplyCursor() {
    if (!videoStarted_) return;
    switch (cursor_) {
        case SystemCursor::Hidden: SDL_ShowCursor(SDL_DISABLE); return;
        case SystemCursor::Arrow: SDL_SetCursor(SDL_GetDefaultCursor()); break;
        case SystemCursor::Cross:
            if (!crossCursor_) crossCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
            if (crossCursor_) SDL_SetCursor(crossCursor_);
            break;
        case SystemCursor::Wait:
            if (!waitCursor_) waitCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
            if (waitCursor_) SDL_SetCursor(waitCursor_);
            break;
    }
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlWindowSystem::Handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) return;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_MOVED && !fullScreen_) {
        SetClientOrigin({event.window.data1, event.window.data2});
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdatePictureArea();
    Translate(event);
}

void SdlWindowSystem::PumpInput() {
    if (!videoStarted_) return;
    SDL_Event event;
    while (DueScriptEvent(event)) {
        if (event.type == SDL_WINDOWEVENT) event.window.windowID = windowId_;
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) event.key.windowID = windowId_;
        if (event.type == SDL_TEXTINPUT) event.text.windowID = windowId_;
        // A script's positions are the picture's: it points where the picture shows them in the window.
        const WindowRect area = PictureArea();
        if (event.type == SDL_MOUSEMOTION) {
            event.motion.windowID = windowId_;
            const Point at = PictureToOuter({event.motion.x, event.motion.y}, area, ClientSize());
            event.motion.x = at.x;
            event.motion.y = at.y;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            event.button.windowID = windowId_;
            const Point at = PictureToOuter({event.button.x, event.button.y}, area, ClientSize());
            event.button.x = at.x;
            event.button.y = at.y;
        }
        if (event.type == SDL_MOUSEWHEEL) event.wheel.windowID = windowId_;
        event.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&event);
    }
    // Translated only into an empty queue, as headless does. Taken with a peek after one pump, not with
    // SDL_PollEvent: a poll that stopped early leaves its end marker in SDL's queue, and a later poll that reaches
    // it answers "nothing" with events still queued behind it.
    SDL_PumpEvents();
    while (!QueueHoldsMessages() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        Handle(event);
    }
}

void SdlWindowSystem::WaitForInput(std::optional<uint32_t> timeoutMs) {
    if (!videoStarted_) {
        // No SDL to wait on: only another thread's post or the time can bring something.
        if (timeoutMs) {
            CurrentClock().Sleep(std::min<uint32_t>(*timeoutMs, 10));
        } else {
            WaitForPost();
        }
        return;
    }
    if (QueueHoldsMessages()) return;
    SDL_Event event;
    int got = timeoutMs ? SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(*timeoutMs, 1u << 30)))
                        : SDL_WaitEvent(&event);
    if (got) Handle(event);
}

void SdlWindowSystem::WakeWaiter() {
    if (!canWake_.load()) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

}  // namespace platform
