/*
 * Implements the pixel work of surfaces: locking, filling, blitting and restoring. Each operation
 * checks its rectangles and the locked and lost flags before it touches a pixel, and returns a
 * code on the first check that fails. Blt settles the colour key and any overlap, then leaves the
 * copying to CopyFrom, which has one path for equal sizes and one for stretching. Each surface
 * lists itself in the shared registry for as long as it lives.
 */
#include "platform/display_surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Copies the pixels that are not `key`, four at a time in 64-bit words: a lane equal to the key keeps the
// destination's pixel.
void KeyedRow(uint16_t* out, const uint16_t* in, int32_t width, uint16_t key) {
    constexpr uint64_t Low15 = 0x7FFF7FFF7FFF7FFFull, High = 0x8000800080008000ull;
    // Repeats the key in all four lanes: 0xF81F becomes 0xF81FF81FF81FF81F.
    const uint64_t keys = key * 0x0001000100010001ull;
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        uint64_t source, destination;
        // memcpy lets the 64-bit access start at any pixel, where a pointer cast would need 8-byte
        // alignment.
        std::memcpy(&source, in + x, 8);
        std::memcpy(&destination, out + x, 8);
        // A lane is 0 where the source equals the key. Adding 0x7FFF to its low 15 bits carries
        // into the top bit unless they are all 0, and at most reaches 0xFFFE, so nothing spills
        // into the next lane. Or-ing diff back in catches a lane of 0x8000, whose low bits are 0
        // though it differs.
        const uint64_t diff = source ^ keys;
        // The top bit of each lane is set where the lane of diff is 0.
        const uint64_t zero = ~(((diff & Low15) + Low15) | diff) & High;
        // Moves each marker to the bottom of its lane, then multiplies it into 0xFFFF, a full mask
        // for that lane.
        const uint64_t keep = (zero >> 15) * 0xFFFF;
        const uint64_t merged = (destination & keep) | (source & ~keep);
        std::memcpy(out + x, &merged, 8);
    }
    // The last one to three pixels, when the width is not a multiple of four.
    for (; x < width; ++x) out[x] = in[x] == key ? out[x] : in[x];
}

}  // namespace

const char* DisplayResultText(DisplayResult result) {
    switch (result) {
        case DisplayOk: return "The operation succeeded";
        case DisplayErrSurfaceLost: return "The surface was lost; it must be restored and drawn again";
        case DisplayErrInvalidRect: return "The rectangle is empty or reaches outside its surface";
        case DisplayErrLocked: return "The surface is locked";
        case DisplayErrOutOfMemory: return "Not enough memory for the surface";
        case DisplayErrInvalidParams: return "The parameters are not valid";
        default: return "Unknown display result";
    }
}

Surface::Surface(std::shared_ptr<SurfaceRegistry> registry, int32_t width, int32_t height, int32_t pitch,
                 std::unique_ptr<uint16_t[]> pixels)
    : registry_(std::move(registry)), width_(width), height_(height), pitch_(pitch), pixels_(std::move(pixels)) {
    std::lock_guard<std::mutex> lock(registry_->mutex);
    // The registry holds a bare pointer, so the destructor must take it out again.
    registry_->live.push_back(this);
}

Surface::~Surface() {
    std::lock_guard<std::mutex> lock(registry_->mutex);
    auto& live = registry_->live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool Surface::Inside(const WindowRect& rect) const {
    // Right and bottom are exclusive, so a rectangle may end exactly at the width or height; an
    // empty or reversed one fails.
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= width_ && rect.bottom <= height_;
}

DisplayResult Surface::Lock(uint16_t*& pixels, int32_t& pitch) {
    return Lock(Bounds(), pixels, pitch);
}

DisplayResult Surface::Lock(const WindowRect& rect, uint16_t*& pixels, int32_t& pitch) {
    pixels = nullptr;
    pitch = 0;
    if (!Inside(rect)) return DisplayErrInvalidRect;
    // Lost is tested before locked here, the reverse of Fill and Blt: a surface that is both
    // answers lost here and locked there.
    if (IsLost()) return DisplayErrSurfaceLost;
    bool expected = false;
    // Tests and takes the lock in one step, so of two threads only one gets it. The flag covers
    // the whole surface, even when only a rectangle is lent.
    if (!locked_.compare_exchange_strong(expected, true)) return DisplayErrLocked;
    pixels = Row(rect.top) + rect.left;
    // Still the pitch of the whole surface, so adding it in bytes reaches the same column one row
    // down.
    pitch = pitch_;
    return DisplayOk;
}

void Surface::Unlock() {
    locked_.store(false);
}

DisplayResult Surface::Fill(uint16_t pixel) {
    return Fill(Bounds(), pixel);
}

DisplayResult Surface::Fill(const WindowRect& rect, uint16_t pixel) {
    if (!Inside(rect)) return DisplayErrInvalidRect;
    if (IsLocked()) return DisplayErrLocked;
    if (IsLost()) return DisplayErrSurfaceLost;
    const size_t width = static_cast<size_t>(rect.right - rect.left);
    // One row pixel by pixel, the others copied from it at memcpy's speed.
    const uint16_t* first = Row(rect.top) + rect.left;
    std::fill_n(Row(rect.top) + rect.left, width, pixel);
    for (int32_t y = rect.top + 1; y < rect.bottom; ++y) std::memcpy(Row(y) + rect.left, first, width * 2);
    return DisplayOk;
}

DisplayResult Surface::Blt(const WindowRect& destination, const Surface& source, const WindowRect& sourceRect,
                           bool keyed) {
    if (!Inside(destination) || !source.Inside(sourceRect)) return DisplayErrInvalidRect;
    if (IsLocked() || source.IsLocked()) return DisplayErrLocked;
    if (IsLost() || source.IsLost()) return DisplayErrSurfaceLost;
    // The key comes from the source; this surface's own key plays no part.
    const std::optional<uint16_t> key = keyed ? source.colorKey_ : std::nullopt;
    // Rectangles that only touch do not overlap: columns 0 to 10 copied to 10 to 20 fail the test
    // 10 < 10 and are copied directly.
    const bool overlap = &source == this && destination.left < sourceRect.right &&
                         sourceRect.left < destination.right && destination.top < sourceRect.bottom &&
                         sourceRect.top < destination.bottom;
    if (overlap) {
        // Read the whole source first, then write.
        const size_t width = static_cast<size_t>(sourceRect.right - sourceRect.left);
        // Packed without row padding, so its stride is the width and its rectangle starts at 0, 0.
        std::vector<uint16_t> copy(width * static_cast<size_t>(sourceRect.bottom - sourceRect.top));
        for (int32_t y = sourceRect.top; y < sourceRect.bottom; ++y) {
            std::memcpy(copy.data() + (y - sourceRect.top) * width, Row(y) + sourceRect.left, width * 2);
        }
        const WindowRect copyRect{0, 0, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top};
        CopyFrom(destination, copy.data(), width, copyRect, key);
    } else {
        // The pitch is in bytes and the stride in pixels of two bytes, hence the halving.
        CopyFrom(destination, source.pixels_.get(), static_cast<size_t>(source.pitch_ / 2), sourceRect, key);
    }
    // Reached only after a finished copy, so refused blits are not counted.
    registry_->blits.fetch_add(1);
    return DisplayOk;
}

void Surface::CopyFrom(const WindowRect& destination, const uint16_t* source, size_t sourceStride,
                       const WindowRect& sourceRect, std::optional<uint16_t> key) {
    const int32_t width = destination.right - destination.left;
    const int32_t height = destination.bottom - destination.top;
    const int32_t sourceWidth = sourceRect.right - sourceRect.left;
    const int32_t sourceHeight = sourceRect.bottom - sourceRect.top;
    auto sourceRow = [&](int32_t y) { return source + static_cast<size_t>(y) * sourceStride + sourceRect.left; };
    if (width == sourceWidth && height == sourceHeight) {
        for (int32_t y = 0; y < height; ++y) {
            uint16_t* out = Row(destination.top + y) + destination.left;
            const uint16_t* in = sourceRow(sourceRect.top + y);
            if (!key) {
                std::memcpy(out, in, static_cast<size_t>(width) * 2);
                continue;
            }
            KeyedRow(out, in, width, *key);
        }
        return;
    }
    // Nearest: the source column of each destination column, worked once.
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int32_t d = 0; d < width; ++d) {
        // Stretching 3 columns to 5 gives 0, 0, 1, 1, 2. As d stays below the width, the result
        // stays below the source width; the 64-bit product cannot overflow.
        columns[d] = static_cast<int32_t>(static_cast<int64_t>(d) * sourceWidth / width);
    }
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * sourceHeight / height);
        uint16_t* out = Row(destination.top + y) + destination.left;
        const uint16_t* in = sourceRow(sourceRect.top + sy);
        for (int32_t x = 0; x < width; ++x) {
            const uint16_t pixel = in[columns[x]];
            if (!key || pixel != *key) out[x] = pixel;
        }
    }
}

DisplayResult Surface::Restore() {
    if (!IsLost()) return DisplayOk;
    // The holder of a lock could still write through its pointer during the refill. Losing a
    // surface does not unlock it, so Unlock must come before Restore.
    if (IsLocked()) return DisplayErrLocked;
    for (int32_t y = 0; y < height_; ++y) std::fill_n(Row(y), static_cast<size_t>(width_), RestoredSurfacePixel);
    // Cleared last, so a thread that sees the surface as no longer lost finds the refill complete.
    lost_.store(false);
    return DisplayOk;
}

}  // namespace platform
