/*
 * Draws a 16-bit primary into the window's own surface and holds each finished present to the
 * display's refresh rate. Present carries the whole path: it fetches the surface, places the
 * picture, compares it with the last frame, converts it through TableFor and Convert, and has SDL
 * update the window. What was shown last is kept in shownPixels_, lastSurface_, lastArea_ and
 * lastTable_, and counts only while showing_ is true. ReadFrame stands apart from this path and
 * reads the surface back as plain RGB.
 */
#include "platform/sdl_display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/error.h"
#include "platform/picture_fit.h"
#include "platform/sdl_window.h"

namespace platform {

namespace {

constexpr int DefaultRefreshRate = 60;

// Only size and colour masks count, so a format passes whatever it says of the top byte.
bool IsRgb888(const SDL_PixelFormat& format) {
    return format.BytesPerPixel == 4 && format.Rmask == 0xFF0000 && format.Gmask == 0x00FF00 &&
           format.Bmask == 0x0000FF;
}

// The part of `area` inside a surface of that size.
WindowRect Clip(WindowRect area, int32_t width, int32_t height) {
    // Left and top go first, as they are the lower bounds for right and bottom. In a width of 640,
    // -10..700 becomes 0..640, and 700..800 becomes the empty 640..640.
    area.left = std::clamp(area.left, 0, width);
    area.right = std::clamp(area.right, area.left, width);
    area.top = std::clamp(area.top, 0, height);
    area.bottom = std::clamp(area.bottom, area.top, height);
    return area;
}

}  // namespace

SdlDisplay::SdlDisplay(SdlWindowSystem& windows)
    : Display(PixelFormat565), windows_(windows), window_(windows.NativeWindow()) {
    // The window system's own framebuffer (shared memory with the X server), not a texture that SDL would upload
    // through a renderer of its own: that renderer is the cost this display leaves out.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Asking for the surface creates it, so a window that cannot be drawn into fails here and not
    // at the first present. SDL reads the hint at that moment, so the hint has to come first.
    if (!window_ || !SDL_GetWindowSurface(window_))
        throw Error(std::string("Cannot draw into the window: ") + (window_ ? SDL_GetError() : "there is none"));
}

SdlDisplay::~SdlDisplay() {
    // Called here because this class's members and overrides are gone once the base destructor
    // runs.
    ReleasePrimary();
}

DisplayResult SdlDisplay::PrimaryCreated() {
    // A new primary is a new picture: the next present shows it whatever it holds.
    showing_ = false;
    return DisplayOk;
}

const uint32_t* SdlDisplay::TableFor(const SDL_Surface& out, const uint32_t* table) {
    if (IsRgb888(*out.format)) return table;
    // The mapped copy is rebuilt only for another pixel format or table generation; otherwise a
    // present costs no SDL_MapRGB calls.
    if (mapped_.empty() || mappedFormat_ != out.format->format || mappedTable_ != TableGeneration()) {
        mapped_.resize(PresentationTableSize);
        for (size_t i = 0; i < PresentationTableSize; ++i) {
            // An entry is 0x00RRGGBB: 0x00FF8000 splits into 255, 128, 0, which an RGB565 surface
            // holds as 0xFC00.
            const uint32_t rgb = table[i];
            mapped_[i] = SDL_MapRGB(out.format, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                    static_cast<uint8_t>(rgb));
        }
        mappedFormat_ = out.format->format;
        mappedTable_ = TableGeneration();
    }
    return mapped_.data();
}

// Scales by nearest pixel. The area must be non-empty and inside the surface, and the table
// already in the surface's format; Present sees to all three.
void SdlDisplay::Convert(const Surface& primary, SDL_Surface& out, const WindowRect& area, const uint32_t* table) {
    const int32_t width = primary.Width(), height = primary.Height();
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const bool sameSize = areaWidth == width && areaHeight == height;
    columns_.resize(static_cast<size_t>(areaWidth));
    // The source column for each target column, worked out once for all rows. From 640 to 1280,
    // targets 0 and 1 take column 0 and target 1279 takes 639, so the index stays below the width.
    for (int32_t x = 0; x < areaWidth; ++x)
        columns_[static_cast<size_t>(x)] = static_cast<int32_t>(int64_t{x} * width / areaWidth);
    const uint16_t* pixels = PixelsOf(primary);
    // The pitch is in bytes, the stride in 16-bit pixels.
    const size_t stride = static_cast<size_t>(primary.Pitch() / 2);
    const int bytes = out.format->BytesPerPixel;
    auto* base = static_cast<uint8_t*>(out.pixels);
    // No source row is -1, so the first row is converted before lastRow is ever read.
    int32_t lastSource = -1;
    uint8_t* lastRow = nullptr;
    for (int32_t y = 0; y < areaHeight; ++y) {
        const int32_t sourceRow = static_cast<int32_t>(int64_t{y} * height / areaHeight);
        uint8_t* row = base + static_cast<size_t>(area.top + y) * out.pitch + static_cast<size_t>(area.left) * bytes;
        if (sourceRow == lastSource) {
            // A row shown twice when scaling up is converted once.
            std::memcpy(row, lastRow, static_cast<size_t>(areaWidth) * bytes);
            continue;
        }
        const uint16_t* in = pixels + static_cast<size_t>(sourceRow) * stride;
        if (bytes == 4) {
            auto* to = reinterpret_cast<uint32_t*>(row);
            if (sameSize) {
                for (int32_t x = 0; x < areaWidth; ++x) to[x] = table[in[x]];
            } else {
                for (int32_t x = 0; x < areaWidth; ++x) to[x] = table[in[columns_[static_cast<size_t>(x)]]];
            }
        } else if (bytes == 2) {
            auto* to = reinterpret_cast<uint16_t*>(row);
            for (int32_t x = 0; x < areaWidth; ++x)
                to[x] = static_cast<uint16_t>(table[in[sameSize ? x : columns_[static_cast<size_t>(x)]]]);
        } else {
            // Other depths are written byte by byte, lowest first: 0x123456 in three bytes becomes
            // 56 34 12.
            for (int32_t x = 0; x < areaWidth; ++x) {
                const uint32_t value = table[in[sameSize ? x : columns_[static_cast<size_t>(x)]]];
                for (int b = 0; b < bytes; ++b) row[x * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
        lastSource = sourceRow;
        lastRow = row;
    }
}

bool SdlDisplay::SameAsShown(const Surface& primary) const {
    const size_t rowBytes = static_cast<size_t>(primary.Width()) * 2;
    // A differing pixel count settles it before memcmp could read past the end of the kept frame.
    if (shownPixels_.size() != static_cast<size_t>(primary.Width()) * primary.Height()) return false;
    const uint16_t* pixels = PixelsOf(primary);
    const size_t stride = static_cast<size_t>(primary.Pitch() / 2);
    for (int32_t y = 0; y < primary.Height(); ++y) {
        if (std::memcmp(pixels + y * stride, shownPixels_.data() + static_cast<size_t>(y) * primary.Width(),
                        rowBytes) != 0)
            return false;
    }
    return true;
}

DisplayResult SdlDisplay::Present(const Surface& primary, const uint32_t* table) {
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (!out) {
        error_ = SDL_GetError();
        const_cast<Surface&>(primary).Lose();
        return DisplayErrSurfaceLost;
    }
    WindowRect area = windows_.PictureArea();
    // The window system answers with an empty area when it has no window, for one; the picture is
    // then fitted from the surface's own size.
    if (area.right <= area.left || area.bottom <= area.top)
        area = FitPicture({out->w, out->h}, {primary.Width(), primary.Height()}, windows_.IsFullScreen());
    area = Clip(area, out->w, out->h);
    const bool newPlace = out != lastSurface_ || !(area == lastArea_);
    // The cheap tests come before the pixel comparison. The table generation counts too, since a
    // new table changes the colours of unchanged pixels.
    if (!newPlace && showing_ && lastTable_ == TableGeneration() && SameAsShown(primary)) {
        ++skipped_;
        PaceFrame();
        return DisplayOk;
    }
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) {
        error_ = SDL_GetError();
        return DisplayErrSurfaceLost;
    }
    // A new surface or place leaves the margin round the picture black.
    if (newPlace) SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    if (area.right > area.left && area.bottom > area.top) Convert(primary, *out, area, TableFor(*out, table));
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    SDL_Rect changed{area.left, area.top, area.right - area.left, area.bottom - area.top};
    // A new place also changed the margin, so the whole window is updated; otherwise the picture's
    // rectangle is enough.
    const int result = newPlace || changed.w <= 0 ? SDL_UpdateWindowSurface(window_)
                                                  : SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    if (result != 0) {
        error_ = SDL_GetError();
        // With showing_ cleared, the next present draws again even if the primary has not changed.
        // The caller gets DisplayOk, and the reason stays in error_.
        showing_ = false;
        return DisplayOk;
    }
    // Kept as the frame shown, row after row without padding.
    shownPixels_.resize(static_cast<size_t>(primary.Width()) * primary.Height());
    const uint16_t* pixels = PixelsOf(primary);
    const size_t stride = static_cast<size_t>(primary.Pitch() / 2);
    for (int32_t y = 0; y < primary.Height(); ++y)
        std::memcpy(shownPixels_.data() + static_cast<size_t>(y) * primary.Width(), pixels + y * stride,
                    static_cast<size_t>(primary.Width()) * 2);
    lastSurface_ = out;
    lastArea_ = area;
    lastTable_ = TableGeneration();
    showing_ = true;
    ++shown_;
    PaceFrame();
    return DisplayOk;
}

void SdlDisplay::PaceFrame() {
    using namespace std::chrono;
    if (!paced_) return;
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    int rate = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 ? mode.refresh_rate : 0;
    // SDL gives 0 for an unknown rate, which must not reach the division below. At 60 the period
    // is 16,666,666 ns.
    if (rate <= 0) rate = DefaultRefreshRate;
    const nanoseconds period = duration_cast<nanoseconds>(seconds(1)) / rate;
    const steady_clock::time_point now = steady_clock::now();
    const steady_clock::time_point due = lastPresent_ + period;
    if (lastPresent_ != steady_clock::time_point{} && now < due) {
        std::this_thread::sleep_until(due);
        // Counting from the due time keeps a late wake-up from adding to the next period. A frame
        // that is already late restarts from now, so lost time is not made up in a burst.
        lastPresent_ = due;
    } else {
        lastPresent_ = now;
    }
}

std::vector<uint32_t> SdlDisplay::ReadFrame(Size& size) {
    // Cleared first, so every early return leaves a zero size with the empty result.
    size = {};
    SDL_Surface* out = SDL_GetWindowSurface(window_);
    if (!out || out->w <= 0 || out->h <= 0) return {};
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return {};
    std::vector<uint32_t> frame(static_cast<size_t>(out->w) * out->h);
    const int bytes = out->format->BytesPerPixel;
    for (int y = 0; y < out->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
        for (int x = 0; x < out->w; ++x) {
            // Zeroed because memcpy fills only as many bytes as the pixel has.
            uint32_t value = 0;
            std::memcpy(&value, row + static_cast<size_t>(x) * bytes, static_cast<size_t>(bytes));
            uint8_t r = 0, g = 0, b = 0;
            SDL_GetRGB(value, out->format, &r, &g, &b);
            frame[static_cast<size_t>(y) * out->w + x] = uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    size = {out->w, out->h};
    return frame;
}

}  // namespace platform
