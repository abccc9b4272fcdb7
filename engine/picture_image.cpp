/*
 * Checks a picture file held in memory and builds such blocks from separate frames. Numbers are
 * read and written byte by byte, low byte first, so neither the machine's byte order nor the odd
 * offsets of the entries matter. The constructor does the checking once; later reads of entries
 * and data test nothing and rely on it. The builder writes the same layout that the constructor
 * reads.
 */
#include "engine/picture_image.h"

#include <string>

#include "engine/frame_formats.h"
#include "engine/pic_exception.h"

namespace engine {
namespace {

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

RawPicture::RawPicture(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    // This comes first because the count and the letter are read from the header.
    if (bytes_.size() < size_t(RawPictureHeaderSize)) throw EPicException("picture image shorter than its header");
    count_ = int16_t(Get16(bytes_, 4));
    int32_t n = count_ < 0 ? 0 : count_;
    // The loops below call Entry, which needs this check. Two frames need 7 + 2 * 22 = 51 bytes.
    if (size_t(RawPictureHeaderSize) + size_t(n) * RawPictureEntrySize > bytes_.size())
        throw EPicException("picture image: frame entries reach past its end");
    // The frames a drawing can reach: those without alias, and those an alias names (whose own alias is not
    // followed).
    std::vector<bool> drawn(size_t(n) + 1, false);
    for (int32_t k = 1; k <= n; ++k) {
        RawPictureEntry e = Entry(k);
        if (e.alias > n) throw EPicException("picture image: frame " + std::to_string(k) + " is an alias of no frame");
        // If frame 1 names frame 3, this marks 3 and not 1, so the data offset of frame 1 itself
        // is never checked or used.
        drawn[e.alias ? e.alias : k] = true;
    }
    for (int32_t k = 1; k <= n; ++k) {
        if (!drawn[k]) continue;
        RawPictureEntry e = Entry(k);
        // An offset equal to the block's size passes and leaves an empty span. A larger one must
        // be stopped here, or the subtraction below would wrap around.
        if (e.dataOffset > bytes_.size())
            throw EPicException("picture image: data of frame " + std::to_string(k) + " outside the image");
        if (!IsFrameLetter(Letter())) continue;
        std::span<const uint8_t> data(bytes_.data() + e.dataOffset, bytes_.size() - e.dataOffset);
        try {
            ValidateFrame(Letter(), e.width, e.height, data);
        } catch (const EPicException& error) {
            throw EPicException("picture image: frame " + std::to_string(k) + ": " + error.what());
        }
    }
}

RawPictureEntry RawPicture::Entry(int32_t frame) const {
    size_t at = size_t(RawPictureHeaderSize) + size_t(frame - 1) * RawPictureEntrySize;
    RawPictureEntry e;
    e.width = Get16(bytes_, at);
    e.height = Get16(bytes_, at + 2);
    e.offsetX = int16_t(Get16(bytes_, at + 4));
    e.offsetY = int16_t(Get16(bytes_, at + 6));
    e.alias = Get16(bytes_, at + 12);
    e.dataOffset = Get32(bytes_, at + 18);
    return e;
}

std::vector<uint8_t> MakeRawPictureBytes(char letter, std::span<const RawPictureFrame> frames) {
    // The count is read back as an int16, so 32768 would turn negative and the image would hold no
    // frames.
    if (frames.size() > 32767) throw EPicException("picture image: more than 32767 frames");
    size_t entries = size_t(RawPictureHeaderSize) + frames.size() * RawPictureEntrySize;
    std::vector<uint8_t> b(entries, 0);
    Put16(b, 4, uint16_t(frames.size()));
    b[6] = uint8_t(letter);
    for (size_t k = 0; k < frames.size(); ++k) {
        const RawPictureFrame& f = frames[k];
        size_t at = size_t(RawPictureHeaderSize) + k * RawPictureEntrySize;
        Put16(b, at, f.width);
        Put16(b, at + 2, f.height);
        Put16(b, at + 4, uint16_t(f.offsetX));
        Put16(b, at + 6, uint16_t(f.offsetY));
        Put16(b, at + 12, f.alias);
        // The offset is taken before the data is appended, so it points at this frame's first
        // byte. With two frames of 10 bytes each, the offsets are 51 and 61.
        Put32(b, at + 18, uint32_t(b.size()));
        b.insert(b.end(), f.data.begin(), f.data.end());
    }
    return b;
}

}  // namespace engine
