/*
 * Turns the 16-bit primary into a packed 32-bit frame through a lookup table, then counts the
 * frame and moves a fake clock on.
 */
#include "platform/headless_display.h"

namespace platform {

DisplayResult HeadlessDisplay::Present(const Surface& primary, const uint32_t* table) {
    const int32_t width = primary.Width();
    const int32_t height = primary.Height();
    frame_.resize(static_cast<size_t>(width) * height);
    const uint16_t* pixels = PixelsOf(primary);
    // The pitch is in bytes and padded: a row of 10 pixels takes 48 bytes, so rows start 24 pixels
    // apart.
    const size_t stride = static_cast<size_t>(primary.Pitch() / 2);
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* in = pixels + y * stride;
        uint32_t* out = frame_.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) out[x] = table[in[x]];
    }
    frameSize_ = {width, height};
    ++frames_;
    FakeClock* clock = clock_ ? clock_ : dynamic_cast<FakeClock*>(&CurrentClock());
    if (clock) clock->Advance(HeadlessFrameMs);
    return DisplayOk;
}

}  // namespace platform
