// The patcher's progress window: a line "Now Patching " + the pack's path on standard error for every pack, and,
// with a display, a small always-on-top window "Progress window" holding the "Now Patching" group box frame and a
// bar of the packs done. The window draws no text (the patcher links no font code).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace platform {

class ProgressWindow {
public:
    static constexpr int Left = 396, Top = 365, Width = 303, Height = 103;
    // The group box, and the bar inside it where the label stands.
    static constexpr int BoxLeft = 8, BoxTop = 8, BoxWidth = 281, BoxHeight = 57;
    static constexpr int BarLeft = 24, BarTop = 32, BarWidth = 249, BarHeight = 20;

    // Shows the window for `total` packs when there is a display (SDL's video starts and the run is not headless,
    // TREV_HEADLESS=1); otherwise only the lines are written.
    explicit ProgressWindow(int total);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // A pack is being patched: its line, and the bar at `done` of the total packs.
    void ShowPack(const std::string& path, int done);
    // The bar at `done` packs, without a line.
    void SetDone(int done);
    // Takes the window down (the end of the run).
    void Hide();

    bool HasWindow() const { return window_ != nullptr; }
    std::string Caption() const;
    // The colour (0xRRGGBB) of a pixel of the window's client area, none without a window or outside it.
    std::optional<uint32_t> PixelAt(int x, int y) const;

private:
    void Paint();
    void PumpEvents();

    int total_;
    int done_ = 0;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
};

}  // namespace platform
