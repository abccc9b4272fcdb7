/*
 * Turns a picture of pixels into the byte stream of one frame type, chosen by its letter. Most
 * encoders walk the pixels as one sequence and let runs cross row ends; only EncodeRows works row
 * by row, behind a table of offsets. Run lengths are capped to the bits their code leaves free,
 * and longer runs are split. A pixel value that would read as something else in the stream raises
 * EPicException through Cannot instead of being written.
 */
#include "engine/frame_encode.h"

#include <algorithm>
#include <string>

#include "engine/pic_exception.h"

namespace engine {
namespace {

[[noreturn]] void Cannot(char letter, const char* what) {
    throw EPicException(std::string("cannot encode '") + letter + "' frame: " + what);
}

void Put16(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
}
// Overwrites four bytes that must already exist, low byte first; EncodeRows uses it to fill in its
// reserved offset table.
void Put32At(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// Length of the run of transparent pixels from `at`.
size_t ClearRun(const std::vector<FramePixel>& px, size_t at) {
    size_t end = at;
    while (end < px.size() && !px[end].opaque) ++end;
    return end - at;
}

std::vector<uint8_t> EncodeA(const FramePicture& pic) {
    std::vector<uint8_t> out;
    const auto& px = pic.pixels;
    for (size_t at = 0; at < px.size();) {
        if (!px[at].opaque) {
            size_t n = std::min<size_t>(ClearRun(px, at), 128);
            // A run of 128 is written as 0, because 0x80 and above mark opaque pixels. 200 clear
            // pixels give the bytes 0 and 72.
            out.push_back(uint8_t(n == 128 ? 0 : n));
            at += n;
            continue;
        }
        if (px[at].level > 15) Cannot('A', "level above 15");
        // An opaque pixel takes three bytes: the marker with the level in its low four bits, then
        // the word. A level above 15 would spill into the other bits.
        out.push_back(uint8_t(0x80 | px[at].level));
        Put16(out, px[at].word);
        ++at;
    }
    return out;
}

// 'X' and 'C': a run of three or more equal indices becomes a repeat run, the rest literal runs.
std::vector<uint8_t> EncodeX(const FramePicture& pic) {
    std::vector<uint8_t> out;
    const auto& px = pic.pixels;
    // Expects an opaque pixel at the start. The cap of 63 keeps the length within six bits, as the
    // top two tell repeat runs (0x80) from literal runs (0xC0).
    auto sameRun = [&](size_t at) {
        size_t end = at;
        while (end < px.size() && px[end].opaque && px[end].index == px[at].index && end - at < 63) ++end;
        return end - at;
    };
    for (size_t at = 0; at < px.size();) {
        if (!px[at].opaque) {
            size_t n = std::min<size_t>(ClearRun(px, at), 127);
            out.push_back(uint8_t(n));
            at += n;
            continue;
        }
        size_t same = sameRun(at);
        if (same >= 3) {
            // 100 equal pixels become a run of 63 (0xBF) and one of 37 (0xA5), each followed by
            // the index.
            out.push_back(uint8_t(0x80 | same));
            out.push_back(px[at].index);
            at += same;
            continue;
        }
        // The literal run stops where three equal indices begin, leaving them to a repeat run.
        // Indices 5 5 7 7 7 give 0xC2 5 5, then 0x83 7. Fewer than three equal pixels start here,
        // so the run holds at least one pixel and the outer loop advances.
        size_t end = at;
        while (end < px.size() && px[end].opaque && end - at < 63 && sameRun(end) < 3) ++end;
        out.push_back(uint8_t(0xC0 | (end - at)));
        for (; at < end; ++at) out.push_back(px[at].index);
    }
    return out;
}

std::vector<uint8_t> EncodeS(const FramePicture& pic) {
    std::vector<uint8_t> out;
    const auto& px = pic.pixels;
    for (size_t at = 0; at < px.size();) {
        // Only the opaque flag counts here; index, word and level are ignored. 300 opaque pixels
        // give 0xFF, 0xFF and 0xAE, that is 127 + 127 + 46.
        bool shadow = px[at].opaque;
        size_t end = at;
        while (end < px.size() && px[end].opaque == shadow && end - at < 127) ++end;
        out.push_back(uint8_t((shadow ? 0x80 : 0) | (end - at)));
        at = end;
    }
    return out;
}

std::vector<uint8_t> EncodeBytes(char letter, const FramePicture& pic) {
    std::vector<uint8_t> out;
    out.reserve(pic.pixels.size());
    for (const FramePixel& p : pic.pixels) {
        // Byte 0 stands for a transparent pixel, so an opaque pixel of index 0 would be lost.
        if (p.opaque && p.index == 0) Cannot(letter, "an opaque pixel of index 0");
        out.push_back(p.opaque ? p.index : 0);
    }
    return out;
}

// 'Z' and 'T': one offset per row, then each row's words up to the width; transparent stretches become runs of at
// most 255 pixels, also at the row's end so that the row covers the width.
std::vector<uint8_t> EncodeRows(char letter, const FramePicture& pic) {
    std::vector<uint8_t> out(size_t(pic.height) * 4);
    // 'Z' offsets count from the end of the table, 'T' offsets from its start. With two rows the
    // table takes 8 bytes, so the first offset is 0 for 'Z' and 8 for 'T'.
    size_t base = letter == 'Z' ? out.size() : 0;
    for (int32_t r = 0; r < pic.height; ++r) {
        // Has to come before the row's words are appended, since the current size is where the row
        // begins.
        Put32At(out, size_t(r) * 4, uint32_t(out.size() - base));
        for (int32_t c = 0; c < pic.width;) {
            const FramePixel& p = pic.At(c, r);
            if (!p.opaque) {
                int32_t n = 0;
                while (c + n < pic.width && n < 255 && !pic.At(c + n, r).opaque) ++n;
                // Ten clear pixels give 0x0A00 for 'Z', where the zero low byte marks the run, and
                // 0xFF0A for 'T', where the high byte does.
                Put16(out, letter == 'Z' ? uint16_t(n << 8) : uint16_t(0xFF00 | n));
                c += n;
                continue;
            }
            if (letter == 'Z') {
                if (p.index == 0) Cannot('Z', "an opaque pixel of index 0");
                Put16(out, uint16_t(p.index | (p.height << 8)));
            } else {
                // Words from 0xFF00 up are taken by the transparent runs.
                if (p.word >= 0xFF00) Cannot('T', "a background pixel number of 0xFF00 or more");
                if (p.word >= pic.pixels.size()) Cannot('T', "a background pixel number outside the frame");
                Put16(out, p.word);
            }
            ++c;
        }
    }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeFrame(char letter, const FramePicture& picture) {
    switch (letter) {
        case 'A': return EncodeA(picture);
        case 'C':
        case 'X': return EncodeX(picture);
        case 'M':
        case 'S': return EncodeS(picture);
        case 'E':
        case 'Q': return EncodeBytes(letter, picture);
        case 'T':
        case 'Z': return EncodeRows(letter, picture);
        default: throw EPicException(std::string("cannot encode frame type '") + letter + "'");
    }
}

}  // namespace engine
