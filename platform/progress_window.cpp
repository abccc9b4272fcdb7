/*
 * Draws a progress bar with plain rectangle fills on an SDL window surface and redraws it as the
 * count of finished packs moves. The constructor paints once; after that ShowPack goes through
 * SetDone, which clamps the count and calls Paint, and Paint redraws the whole picture, pushes it
 * to the screen and drains the event queue. A null window_ means there is no display: painting
 * then does nothing, while ShowPack still writes its line.
 */
#include "platform/progress_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/window.h"

namespace platform {

namespace {

// The colours of the window: button faces, the etched frame's shadow and light, the bar.
constexpr uint32_t FaceColour = 0xC0C0C0;
constexpr uint32_t ShadowColour = 0x808080;
constexpr uint32_t LightColour = 0xFFFFFF;
constexpr uint32_t BarColour = 0x000080;

void Fill(SDL_Surface* surface, int x, int y, int w, int h, uint32_t rgb) {
    SDL_Rect rect{x, y, w, h};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// An etched rectangle: a shadow line with a light line inside it, on all four sides.
void EtchedFrame(SDL_Surface* surface, int x, int y, int w, int h) {
    // The light rectangle is the shadow one moved right and down by one pixel, both inside w by h.
    // For the group box (x 8, w 281) the right shadow column is 287 and the light one 288.
    Fill(surface, x, y, w - 1, 1, ShadowColour);
    Fill(surface, x, y, 1, h - 1, ShadowColour);
    Fill(surface, x, y + h - 2, w - 1, 1, ShadowColour);
    Fill(surface, x + w - 2, y, 1, h - 1, ShadowColour);
    Fill(surface, x + 1, y + 1, w - 3, 1, LightColour);
    Fill(surface, x + 1, y + 1, 1, h - 3, LightColour);
    Fill(surface, x, y + h - 1, w, 1, LightColour);
    Fill(surface, x + w - 1, y, 1, h, LightColour);
}

}  // namespace

ProgressWindow::ProgressWindow(int total) : total_(std::max(total, 0)) {
    if (IsHeadless()) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    videoStarted_ = true;
    window_ = SDL_CreateWindow("Progress window", Left, Top, Width, Height, SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window_) {
        // Without a window the video subsystem is given back at once, and clearing the flag keeps
        // Hide from giving it back a second time.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        return;
    }
    Paint();
}

ProgressWindow::~ProgressWindow() {
    Hide();
}

void ProgressWindow::ShowPack(const std::string& path, int done) {
    std::fprintf(stderr, "Now Patching %s\n", path.c_str());
    std::fflush(stderr);
    SetDone(done);
}

void ProgressWindow::SetDone(int done) {
    // total_ is never negative, so the clamp's range is valid, and the bar cannot outgrow its
    // well.
    done_ = std::clamp(done, 0, total_);
    Paint();
}

void ProgressWindow::Hide() {
    // Runs again from the destructor after an explicit call; the cleared fields make the second
    // run do nothing. The window goes before the subsystem that made it.
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

std::string ProgressWindow::Caption() const {
    return window_ ? SDL_GetWindowTitle(window_) : "";
}

std::optional<uint32_t> ProgressWindow::PixelAt(int x, int y) const {
    if (!window_) return std::nullopt;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return std::nullopt;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Rows are pitch bytes apart, which can be more than the width times the pixel size.
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    uint32_t value = 0;
    const int bytes = surface->format->BytesPerPixel;
    for (int i = 0; i < bytes; ++i) value |= uint32_t{row[x * bytes + i]} << (8 * i);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

void ProgressWindow::Paint() {
    if (!window_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    Fill(surface, 0, 0, surface->w, surface->h, FaceColour);
    EtchedFrame(surface, BoxLeft, BoxTop, BoxWidth, BoxHeight);
    // The bar's sunken well, then the part of it done.
    Fill(surface, BarLeft - 1, BarTop - 1, BarWidth + 2, 1, ShadowColour);
    Fill(surface, BarLeft - 1, BarTop - 1, 1, BarHeight + 2, ShadowColour);
    Fill(surface, BarLeft - 1, BarTop + BarHeight, BarWidth + 2, 1, LightColour);
    Fill(surface, BarLeft + BarWidth, BarTop - 1, 1, BarHeight + 2, LightColour);
    // Multiplying first keeps the fraction: 3 of 8 packs give 249 * 3 / 8 = 93 pixels. A total of
    // 0 leaves the bar empty instead of dividing by zero.
    int filled = total_ > 0 ? BarWidth * done_ / total_ : 0;
    Fill(surface, BarLeft, BarTop, filled, BarHeight, BarColour);
    SDL_UpdateWindowSurface(window_);
    PumpEvents();
}

// The run has no message loop of its own: what the window system sent since the last paint is taken here.
void ProgressWindow::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

}  // namespace platform
