/*
 * Reads the encoded data of a frame and refuses data that ends too early or describes pixels
 * outside the frame. Walker picks a reading routine by letter and hands each opaque pixel, with
 * its raster number, to a sink; transparent pixels are just stepped over. ValidateFrame passes a
 * sink that does nothing and DecodeFrame one that stores, so both apply the same checks. The
 * walker keeps raster numbers below width x height, which lets the storing sink index without a
 * check of its own. A failed check throws in mid-walk, when earlier pixels may already have
 * reached the sink.
 */
#include "engine/frame_formats.h"

#include <string>

#include "engine/blit_runs.h"
#include "engine/pic_exception.h"

namespace engine {
namespace {

[[noreturn]] void Refuse(char letter, const char* what) {
    throw EPicException(std::string("bad '") + letter + "' frame: " + what);
}

// Walks a frame's data with every check, handing each described pixel (raster number, pixel) to the sink.
template <class Sink>
class Walker {
public:
    // The area is multiplied in 64 bits because 65535 x 65535 does not fit a signed 32-bit int.
    // The sink is held by reference and must outlive the walker.
    Walker(char letter, uint16_t width, uint16_t height, std::span<const uint8_t> data, Sink& sink)
        : letter_(letter), width_(width), height_(height), data_(data), sink_(sink), total_(uint64_t(width) * height) {}

    void Run() {
        switch (letter_) {
            case 'A': RunStreamA(); break;
            case 'C':
            case 'X': RunStreamX(); break;
            case 'M':
            case 'S': RunStreamS(); break;
            case 'E':
            case 'Q': Bytes(); break;
            case 'T':
            case 'Z': RowTable(); break;
            default: throw EPicException(std::string("bad frame type '") + letter_ + "'");
        }
    }

private:
    uint8_t Byte(size_t at, const char* what) {
        if (at >= data_.size()) Refuse(letter_, what);
        return data_[at];
    }
    // A run of n pixels starting at raster number `done`; the stream may not describe more than the frame holds.
    void Fits(uint64_t done, uint64_t n) {
        // done never exceeds total_, which is below 2^32, and n is at most 128, so the sum cannot
        // wrap. A run may end exactly on total_.
        if (done + n > total_) Refuse(letter_, "run stream describes more than width x height pixels");
    }

    void RunStreamA() {
        const char* shortText = "run stream ends before width x height pixels";
        size_t at = 0;
        for (uint64_t done = 0; done < total_;) {
            uint8_t b = Byte(at++, shortText);
            if (b < 0x80) {
                // A count of 0 stands for 128, so each skip code moves forward: 0x05 skips 5
                // pixels and 0x00 skips 128.
                uint64_t n = b ? b : 128;
                Fits(done, n);
                done += n;
            } else {
                // Initializers in one declaration are completed from left to right, so the low
                // byte is read first: 0x87 0x34 0x12 gives level 7 and word 0x1234. One pixel
                // needs no Fits, as the loop condition leaves room for it.
                uint8_t lo = Byte(at++, shortText), hi = Byte(at++, shortText);
                FramePixel px;
                px.opaque = true;
                px.level = b & 15;
                px.word = uint16_t(lo | (hi << 8));
                sink_(done++, px);
            }
        }
    }
    // The top bits of a code choose the run: 0x05 skips 5 pixels, 0x83 0x07 draws index 7 three
    // times, and 0xC2 0x05 0x09 draws indexes 5 and 9.
    void RunStreamX() {
        const char* shortText = "run stream ends before width x height pixels";
        size_t at = 0;
        for (uint64_t done = 0; done < total_;) {
            uint8_t b = Byte(at++, shortText);
            if (b < 0x80) {
                Fits(done, b);
                // A skip of 0 leaves done unchanged but still uses up its byte, so a stream of
                // zeros ends in Byte's refusal rather than an endless loop.
                done += b;
                continue;
            }
            uint64_t n = b & 63;
            // The whole run is checked before its first pixel goes out, so the loops below need no
            // check per pixel.
            Fits(done, n);
            FramePixel px;
            px.opaque = true;
            if (b < 0xC0) {
                px.index = Byte(at++, shortText);
                for (uint64_t i = 0; i < n; ++i) sink_(done++, px);
            } else {
                for (uint64_t i = 0; i < n; ++i) {
                    px.index = Byte(at++, shortText);
                    sink_(done++, px);
                }
            }
        }
    }
    // The top bit tells shadow from transparent and the low 7 bits hold the count: 0x85 marks 5
    // pixels, 0x05 skips 5.
    void RunStreamS() {
        size_t at = 0;
        for (uint64_t done = 0; done < total_;) {
            uint8_t b = Byte(at++, "run stream ends before width x height pixels");
            uint64_t n = b & 127;
            Fits(done, n);
            FramePixel px;
            px.opaque = true;
            if (b >= 0x80)
                for (uint64_t i = 0; i < n; ++i) sink_(done + i, px);
            done += n;
        }
    }
    void Bytes() {
        // This single check covers the direct indexing in the loop; longer data is accepted and
        // its tail ignored.
        if (data_.size() < total_) Refuse(letter_, "data shorter than width x height bytes");
        for (uint64_t i = 0; i < total_; ++i) {
            FramePixel px;
            px.index = data_[i];
            px.opaque = px.index != 0;
            if (px.opaque) sink_(i, px);
        }
    }
    // Each row is found through its own table entry, so rows may lie in the data in any order or
    // share the same words.
    void RowTable() {
        uint64_t table = uint64_t(height_) * 4;
        if (data_.size() < table) Refuse(letter_, "row offset table outside the data");
        // 'Z' offsets count from the end of the table, 'T' offsets from the start of the data.
        uint64_t base = letter_ == 'Z' ? table : 0;
        for (uint32_t r = 0; r < height_; ++r) {
            uint64_t at = base + blit::Load32(data_.data() + 4 * r);
            // A row of width 0 reads no words, so its offset is not looked at.
            if (width_ > 0 && at >= data_.size()) Refuse(letter_, "row offset outside the data");
            for (uint32_t c = 0; c < width_;) {
                // A row's length is not stored, so the end of the data is checked before each
                // word.
                if (at + 2 > data_.size()) Refuse(letter_, "row does not cover the width inside the data");
                uint16_t w = blit::Load16(data_.data() + at);
                at += 2;
                FramePixel px;
                if (letter_ == 'Z') {
                    // For 'Z', a low byte of 0 marks a skip with its count in the high byte:
                    // 0x0300 skips 3 pixels, while 0x1205 is index 5 with height 0x12. A skip may
                    // pass the row's end; the excess is dropped, because the next row starts at
                    // column 0 from its own offset.
                    if ((w & 0xFF) == 0) {
                        c += w >> 8;
                        continue;
                    }
                    px.opaque = true;
                    px.index = uint8_t(w);
                    px.height = uint8_t(w >> 8);
                } else {
                    // For 'T', 0xFF04 skips 4 pixels; lower values are background pixel numbers
                    // and must also lie below the frame's area.
                    if (w >= 0xFF00) {
                        c += w & 0xFF;
                        continue;
                    }
                    if (w >= total_) Refuse(letter_, "background pixel number outside the frame");
                    px.opaque = true;
                    px.word = w;
                }
                sink_(uint64_t(r) * width_ + c, px);
                ++c;
            }
        }
    }

    char letter_;
    uint16_t width_, height_;
    std::span<const uint8_t> data_;
    Sink& sink_;
    uint64_t total_;
};

template <class Sink>
void Walk(char letter, uint16_t width, uint16_t height, std::span<const uint8_t> data, Sink& sink) {
    Walker<Sink>(letter, width, height, data, sink).Run();
}

}  // namespace

// The letters are listed here separately from the switch in Walker::Run, so a new encoding has to
// be added in both places.
bool IsFrameLetter(char letter) {
    switch (letter) {
        case 'A':
        case 'C':
        case 'E':
        case 'M':
        case 'Q':
        case 'S':
        case 'T':
        case 'X':
        case 'Z': return true;
        default: return false;
    }
}

void ValidateFrame(char letter, uint16_t width, uint16_t height, std::span<const uint8_t> data) {
    auto ignore = [](uint64_t, const FramePixel&) {};
    Walk(letter, width, height, data, ignore);
}

FramePicture DecodeFrame(char letter, uint16_t width, uint16_t height, std::span<const uint8_t> data) {
    FramePicture picture(width, height);
    // Transparent pixels never arrive here and keep the default FramePixel that the picture was
    // filled with.
    auto store = [&](uint64_t at, const FramePixel& px) { picture.pixels[at] = px; };
    Walk(letter, width, height, data, store);
    return picture;
}

}  // namespace engine
