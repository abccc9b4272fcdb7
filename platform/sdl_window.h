// The window system on SDL: one window, SDL's events translated into the queue, a script's events pushed into SDL's
// queue at their times. SDL's video starts with the window and ends with this object. Messages are taken on the
// thread that made the window.
#pragma once

#include <SDL2/SDL_video.h>

#include <optional>

#include "platform/window_queue.h"

namespace platform {

class SdlWindowSystem final : public QueuedWindowSystem {
public:
    SdlWindowSystem();
    ~SdlWindowSystem() override;

    bool CreateMainWindow(const std::string& title, int width, int height, bool fullScreen,
                          WindowProc procedure) override;
    std::string LastError() const override { return error_; }
    bool HasWindow() const override { return window_ != nullptr; }
    void ShowMainWindow() override;
    void DestroyMainWindow() override;
    void SetFullScreen(bool fullScreen) override;
    void SetPictureSize(Size picture) override;
    // Where the picture shows in the window now, in the window's pixels.
    WindowRect PictureArea() const;
    bool IsFullScreen() const override { return fullScreen_; }
    WindowRect GetWindowRect() const override;
    void MoveMainWindow(const WindowRect& rect) override;
    Size DesktopSize() const override;
    void SetSystemCursor(SystemCursor cursor) override;

    // For the display, which draws into it.
    SDL_Window* NativeWindow() const { return window_; }

protected:
    void PumpInput() override;
    void WaitForInput(std::optional<uint32_t> timeoutMs) override;
    void WakeWaiter() override;

private:
    void Handle(const SDL_Event& event);
    void ApplyCursor();
    void ReadOrigin();
    // SDL's video, started once; false (LastError says why) when no display can be reached.
    bool StartVideo();
    void UpdatePictureArea();
    // The window covers the desktop (full screen) or has the windowed size, centred.
    void PlaceWindow();

    bool videoStarted_ = false;
    uint32_t wakeEvent_ = 0;
    SDL_Window* window_ = nullptr;
    uint32_t windowId_ = 0;
    bool fullScreen_ = false;
    Size windowedSize_;
    // Where the window stood before it went full screen; none for a window that started in full screen.
    std::optional<Point> windowedAt_;
    std::string error_;
    SystemCursor cursor_ = SystemCursor::Arrow;
    SDL_Cursor* crossCursor_ = nullptr;
    SDL_Cursor* waitCursor_ = nullptr;
    std::atomic<bool> canWake_{false};
};

}  // namespace platform
