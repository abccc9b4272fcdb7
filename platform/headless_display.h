// The display without a screen: presenting keeps the frame as 0x00RRGGBB pixels for tests to read, counts it, and
// moves a fake clock on as drawing the frame would take time. Rows are padded (a row rounded up to 16 bytes, plus
// 16 more), so code that takes 2 x width for the pitch draws wrongly here. Only the thread that made it draws on the
// primary: time is a fake clock that every wait moves on, and a cursor thread sleeping beside the frames would move
// it on at its own pace, so that scripted input ran ahead of what the screen shows.
#pragma once

#include "platform/clock.h"
#include "platform/display.h"

namespace platform {

inline constexpr uint32_t HeadlessFrameMs = 10;

class HeadlessDisplay final : public Display {
public:
    // Each frame moves `clock` on by HeadlessFrameMs; without one, the current clock when it is a fake one.
    explicit HeadlessDisplay(FakeClock* clock = nullptr) : Display(PixelFormat565), clock_(clock) {}

    // Any masks, as a desktop of another format would report them.
    void SetPixelFormat(const PixelFormat& format) { SetFormat(format); }
    bool OtherThreadsMayDrawPrimary() const override { return false; }

    // The frame shown last, row after row; empty before the first.
    const std::vector<uint32_t>& LastFrame() const { return frame_; }
    Size LastFrameSize() const { return frameSize_; }
    uint64_t FrameCount() const { return frames_; }
    // Blits done by the surfaces of this display.
    uint64_t BlitCount() const { return Blits(); }

protected:
    int32_t PitchFor(int32_t width) const override { return (width * 2 + 15) / 16 * 16 + 16; }
    DisplayResult Present(const Surface& primary, const uint32_t* table) override;

private:
    FakeClock* clock_;
    std::vector<uint32_t> frame_;
    Size frameSize_;
    uint64_t frames_ = 0;
};

}  // namespace platform
