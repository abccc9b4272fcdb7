// Picture images: a whole picture file held in memory as one block, a fixed-size entry per frame.
//   offset 0  4 bytes   not used by the drawing
//   offset 4  int16     frame count n
//   offset 6  1 byte    type letter, upper case
//   offset 7  22 bytes per frame entry, frame k (1..n) at 7 + 22 * (k - 1):
//             u16 width, u16 height, i16 offset x, i16 offset y, 4 bytes unused, u16 alias (0 or the number of
//             the frame whose entry is used instead), 4 bytes unused, u32 data offset
// The data offset counts from the first byte of the image (a stored pointer could not be trusted). The image is
// checked once when it is made, so that drawing any frame of it stays inside the block.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct RawPictureEntry {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    uint16_t alias = 0;
    uint32_t dataOffset = 0;
};

inline constexpr int32_t RawPictureHeaderSize = 7;
inline constexpr int32_t RawPictureEntrySize = 22;

class RawPicture {
public:
    // Raises EPicException naming the failed check: the header or the entries reach past the block, an alias names
    // no frame, or the data of a frame that can be drawn lies outside the block or fails ValidateFrame. Frames of a
    // letter that has no encoding are not checked (no drawing accepts them).
    explicit RawPicture(std::vector<uint8_t> bytes);

    // A negative count in the block holds no frames.
    int16_t FrameCount() const { return count_; }
    char Letter() const { return char(bytes_[6]); }
    // Frame k, 1 <= k <= FrameCount().
    RawPictureEntry Entry(int32_t frame) const;
    const uint8_t* Data(const RawPictureEntry& entry) const { return bytes_.data() + entry.dataOffset; }
    std::span<const uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int16_t count_ = 0;
};

// One frame to put into a new image: its entry fields and, for a frame without alias, its encoded data.
struct RawPictureFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    uint16_t alias = 0;
    std::vector<uint8_t> data;
};

// The block of an image holding these frames (numbered from 1), their data after the entries; unused fields 0.
std::vector<uint8_t> MakeRawPictureBytes(char letter, std::span<const RawPictureFrame> frames);

}  // namespace engine
