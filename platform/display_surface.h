// The display's surfaces: rectangles of 16-bit pixels in memory with a byte pitch, a lock that lends them out, one
// source colour key, blits (plain, keyed, stretched), fills and a lost state. Every operation answers with a result
// code; an operation that fails changes nothing. Nothing here is ever busy or still drawing: each call is done when
// it returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/window.h"

namespace platform {

// The result codes of the display.
using DisplayResult = uint32_t;
inline constexpr DisplayResult DisplayOk = 0;
inline constexpr DisplayResult DisplayErrSurfaceLost = 0x88760001;
inline constexpr DisplayResult DisplayErrInvalidRect = 0x88760002;
inline constexpr DisplayResult DisplayErrLocked = 0x88760003;
inline constexpr DisplayResult DisplayErrOutOfMemory = 0x88760004;
inline constexpr DisplayResult DisplayErrInvalidParams = 0x88760005;

// The description of a result code; "Unknown display result" for any other value.
const char* DisplayResultText(DisplayResult result);

// What a restored surface holds until it is drawn again: every pixel this value, so a missing refill shows.
inline constexpr uint16_t RestoredSurfacePixel = 0xF81F;

class Surface;

// The live surfaces of one display and the blits they have done; shared by the display and its surfaces, so a
// surface may outlive its display.
struct SurfaceRegistry {
    std::mutex mutex;
    std::vector<Surface*> live;
    std::atomic<uint64_t> blits{0};
};

class Surface {
public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Bytes from one row to the next; at least 2 x width.
    int32_t Pitch() const { return pitch_; }
    WindowRect Bounds() const { return {0, 0, width_, height_}; }

    // Lends the pixels of the whole surface, or of a rectangle of it (pixels points at its top-left pixel), until
    // Unlock. On failure pixels is null and pitch 0. One lock at a time.
    DisplayResult Lock(uint16_t*& pixels, int32_t& pitch);
    DisplayResult Lock(const WindowRect& rect, uint16_t*& pixels, int32_t& pitch);
    // Does nothing on a surface that is not locked.
    void Unlock();
    bool IsLocked() const { return locked_.load(); }

    // The source colour key: the pixel value that a keyed blit from this surface skips. None at creation.
    void SetColorKey(std::optional<uint16_t> key) { colorKey_ = key; }
    std::optional<uint16_t> ColorKey() const { return colorKey_; }

    // Copies the source rectangle into the destination rectangle of this surface. With `keyed`, source pixels equal
    // to the source's colour key are skipped (a source without a key copies all). Rectangles of one size copy pixel
    // for pixel; of another size, destination column d takes source column left + d x source width / destination
    // width (and rows alike). A source that is this surface reads as if the whole source rectangle were read first.
    // Checked in this order, each failing alone: either rectangle empty or not inside its surface; either surface
    // locked; either surface lost.
    DisplayResult Blt(const WindowRect& destination, const Surface& source, const WindowRect& sourceRect, bool keyed);
    // Sets every pixel of the rectangle (the whole surface without one); checked as Blt checks.
    DisplayResult Fill(uint16_t pixel);
    DisplayResult Fill(const WindowRect& rect, uint16_t pixel);

    // A lost surface refuses locks, blits and fills until restored; its pixels are gone.
    bool IsLost() const { return lost_.load(); }
    // Brings a lost surface back holding RestoredSurfacePixel everywhere; the owner must draw it again. A surface
    // that is not lost is left as it is. Refused while locked.
    DisplayResult Restore();
    // Loses the surface, as a display does when it is taken away (tests provoke it through here).
    void Lose() { lost_.store(true); }

private:
    friend class Display;
    Surface(std::shared_ptr<SurfaceRegistry> registry, int32_t width, int32_t height, int32_t pitch,
            std::unique_ptr<uint16_t[]> pixels);

    uint16_t* Row(int32_t y) { return pixels_.get() + static_cast<size_t>(y) * (pitch_ / 2); }
    const uint16_t* Row(int32_t y) const { return pixels_.get() + static_cast<size_t>(y) * (pitch_ / 2); }
    bool Inside(const WindowRect& rect) const;
    void CopyFrom(const WindowRect& destination, const uint16_t* source, size_t sourceStride,
                  const WindowRect& sourceRect, std::optional<uint16_t> key);

    std::shared_ptr<SurfaceRegistry> registry_;
    int32_t width_;
    int32_t height_;
    int32_t pitch_;
    std::unique_ptr<uint16_t[]> pixels_;
    std::atomic<bool> locked_{false};
    std::atomic<bool> lost_{false};
    std::optional<uint16_t> colorKey_;
};

}  // namespace platform
