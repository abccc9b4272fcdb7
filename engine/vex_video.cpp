/*
 * Decodes clips of 8-bit frames and plays them on a 16-bit layer. LoadBytes splits a file into
 * frames and checks sizes as it goes, ApplyVexChunk writes one frame's changes into a 256-colour
 * work layer, and Draw brings that layer up to the wanted frame and pastes it through the palette.
 * Since a frame holds changes to the picture before it, lastApplied_ must agree with what the work
 * layer holds; clearing the clip or making a new layer sets it back to -1.
 */
#include "engine/vex_video.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/log_channels.h"
#include "core/text_sources.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"
#include "platform/display.h"

namespace engine {
namespace {

uint16_t VexWord(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int32_t VexLong(const uint8_t* p) {
    // The bytes are widened to unsigned first, so that a top byte of 0x80 or more is not shifted
    // into the sign bit of an int. The result can be negative, which callers must allow for.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
int32_t VexOffset24(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void VexPutPixel(TLayer256& layer, int64_t x, int64_t y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= layer.width || y >= layer.height) return;
    layer.data[y * layer.pitch + x] = colour;
}

// Copies `count` bytes to (x, y) onward along one row, leaving out what lies outside the layer.
void VexPutRow(TLayer256& layer, int64_t x, int64_t y, const uint8_t* from, int64_t count) {
    if (y < 0 || y >= layer.height) return;
    // On a layer 320 wide, 4 bytes at x = 318 give begin 318 and end 320, so 2 are copied; a
    // negative x skips as many source bytes as lie left of the layer.
    const int64_t begin = std::max<int64_t>(x, 0);
    const int64_t end = std::min<int64_t>(x + count, layer.width);
    if (begin >= end) return;
    std::memcpy(layer.data + y * layer.pitch + begin, from + (begin - x), static_cast<size_t>(end - begin));
}

// The bytes of one entry of the chunk types whose entries all have one size; 0 for the others.
int64_t VexEntrySize(uint16_t type) {
    switch (type) {
        case VexPixels: return 4;
        case VexBlocks2: return 7;
        case VexBlocks4: return 18;
        case VexRuns: return 6;  // the run's head; its bytes follow
        default: return 0;
    }
}

// Whether the data can hold what the entry count announces.
bool VexCountFits(const TFrame& frame) {
    if (frame.count <= 0) return true;
    // A rectangle needs just its four corner words here and a run just its 6-byte head;
    // ApplyVexChunk tests their pixels as it reads them. Of the fixed entries, 100 blocks of 2 x 2
    // need 700 bytes. The product is 64-bit because a count from the file can be huge.
    if (frame.chunkType == VexRectangle) return frame.dataSize >= 8;
    const int64_t size = VexEntrySize(frame.chunkType);
    return size == 0 || static_cast<int64_t>(frame.count) * size <= frame.dataSize;
}

}  // namespace

void ApplyVexChunk(const TFrame& frame, TLayer256& layer) {
    const uint8_t* data = frame.data.data();
    // AddFrame takes frames that LoadBytes has not checked, so the announced size is held to the
    // bytes really there and a negative one becomes 0.
    const int64_t size = std::min<int64_t>(std::max(frame.dataSize, 0), static_cast<int64_t>(frame.data.size()));
    const int64_t pitch = layer.pitch;
    // A full picture ignores the count, so it comes before the count test. It is copied in one
    // piece, its rows a pitch apart, in whole groups of 4 bytes: 4003 bytes copy 4000.
    if (frame.chunkType == VexFull) {
        if (size <= 3) return;
        const int64_t bytes = std::min<int64_t>(size - size % 4, pitch * layer.height);
        if (bytes > 0) std::memcpy(layer.data, data, static_cast<size_t>(bytes));
        return;
    }
    // A pitch of 0 would divide by zero below.
    if (frame.count <= 0 || pitch <= 0) return;
    const int64_t count = frame.count;
    switch (frame.chunkType) {
        case VexPixels:
            for (int64_t i = 0; i < count && (i + 1) * 4 <= size; ++i) {
                const uint8_t* e = data + i * 4;
                // Offsets count along the pitch: with a pitch of 320, offset 1000 is x = 40, y =
                // 3.
                const int32_t at = VexOffset24(e + 1);
                VexPutPixel(layer, at % pitch, at / pitch, e[0]);
            }
            break;
        case VexBlocks2:
            for (int64_t i = 0; i < count && (i + 1) * 7 <= size; ++i) {
                const uint8_t* e = data + i * 7;
                const int32_t at = VexOffset24(e);
                const int64_t x = at % pitch, y = at / pitch;
                VexPutRow(layer, x, y, e + 3, 2);
                VexPutRow(layer, x, y + 1, e + 5, 2);
            }
            break;
        case VexBlocks4:
            for (int64_t i = 0; i < count && (i + 1) * 18 <= size; ++i) {
                const uint8_t* e = data + i * 18;
                // The position is in blocks: 10, 5 means x = 40, y = 20.
                for (int32_t row = 0; row < 4; ++row) VexPutRow(layer, 4 * e[0], 4 * e[1] + row, e + 2 + 4 * row, 4);
            }
            break;
        case VexRectangle: {
            if (size < 8) return;
            const int32_t x0 = VexWord(data), y0 = VexWord(data + 2), x1 = VexWord(data + 4), y1 = VexWord(data + 6);
            const int64_t width = x1 - x0;
            int64_t at = 8;
            int32_t row = y0;
            // x1 and y1 are exclusive, but the test comes after the row, so y1 equal to y0 still
            // draws one row.
            do {
                if (width > 0) {
                    if (at + width > size) break;
                    VexPutRow(layer, x0, row, data + at, width);
                    at += width;
                }
                ++row;
            } while (row < y1);
            break;
        }
        case VexRuns: {
            int64_t at = 0;
            for (int64_t i = 0; i < count && at + 6 <= size; ++i) {
                const int32_t row = VexWord(data + at), column = VexWord(data + at + 2),
                              length = VexWord(data + at + 4);
                at += 6;
                // A run cut off by the end of the data is dropped whole; one that crosses the
                // layer's edge is clipped, and the position still moves on by its full length.
                if (at + length > size) break;
                VexPutRow(layer, column, row, data + at, length);
                at += length;
            }
            break;
        }
        default: break;
    }
}

TVexVideo::~TVexVideo() {
    // Clear keeps the work layer so that the next clip of the same size can reuse it; it is freed
    // here.
    Clear();
    free_layer256(work_);
}

void TVexVideo::Clear() {
    frames_.clear();
    width_ = 0;
    height_ = 0;
    lastApplied_ = -1;
}

void TVexVideo::AddFrame(std::unique_ptr<TFrame> frame) {
    if (frames_.empty()) {
        width_ = frame->width;
        height_ = frame->height;
    }
    frames_.push_back(std::move(frame));
}

void TVexVideo::Load(std::string_view name) {
    Clear();
    loaded_ = false;
    const core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (!bytes) return;
    LoadBytes(*bytes);
}

void TVexVideo::LoadBytes(std::span<const uint8_t> file) {
    Clear();
    loaded_ = false;
    filePalette_.fill(0);
    auto stop = [](const std::string& why) { core::WriteLog(core::LogGrError, "VEXiX video: " + why); };
    if (file.size() < static_cast<size_t>(VexFileHeaderSize)) {
        stop("the file ends before its palette");
    } else {
        const int32_t count = VexLong(file.data());
        std::memcpy(filePalette_.data(), file.data() + 4, filePalette_.size());
        size_t at = VexFileHeaderSize;
        for (int32_t i = 0; i < count; ++i) {
            // The position never passes the file size, so this subtraction cannot wrap.
            if (file.size() - at < 4) {
                stop("frame " + std::to_string(i) + " of " + std::to_string(count) + " is missing");
                break;
            }
            const int32_t recordSize = VexLong(file.data() + at);
            at += 4;
            // The lower bound also refuses negative sizes before the cast would make them huge.
            if (recordSize < VexFrameHeaderSize || static_cast<size_t>(recordSize) > file.size() - at) {
                stop("frame " + std::to_string(i) + " has a record of " + std::to_string(recordSize) +
                     " bytes where the file holds " + std::to_string(file.size() - at));
                break;
            }
            const uint8_t* r = file.data() + at;
            auto frame = std::make_unique<TFrame>();
            frame->unused0 = VexWord(r);
            frame->unused2 = VexWord(r + 2);
            frame->width = VexWord(r + 4);
            frame->height = VexWord(r + 6);
            frame->chunkType = VexWord(r + 8);
            frame->unused10 = VexWord(r + 10);
            frame->count = VexLong(r + 12);
            frame->dataSize = VexLong(r + 16);
            if (frame->dataSize < 0 || frame->dataSize > recordSize - VexFrameHeaderSize || !VexCountFits(*frame)) {
                stop("frame " + std::to_string(i) + " has data of " + std::to_string(frame->dataSize) + " bytes for " +
                     std::to_string(frame->count) + " entries in a record of " + std::to_string(recordSize));
                break;
            }
            // The first frame gives the clip's size, which the work layer is made for: a size past the largest
            // screen mode, or a later frame larger than the clip, is a damaged clip, refused before anything is
            // made for it.
            const int32_t widest = i == 0 ? platform::MaxScreenSide : width_;
            const int32_t highest = i == 0 ? platform::MaxScreenSide : height_;
            if (frame->width > widest || frame->height > highest) {
                core::WriteLog(core::LogGrError, "VEXiX video: frame " + std::to_string(i) + " is " +
                                                     std::to_string(frame->width) + " x " +
                                                     std::to_string(frame->height) + " pixels, larger than " +
                                                     std::to_string(widest) + " x " + std::to_string(highest));
                // Drops the frames already added; loaded_ is still false from the start.
                Clear();
                return;
            }
            frame->data.assign(r + VexFrameHeaderSize, r + VexFrameHeaderSize + frame->dataSize);
            AddFrame(std::move(frame));
            // Moves on by the record size, since a record may be longer than its header and data.
            at += static_cast<size_t>(recordSize);
        }
    }
    for (int i = 0; i < 256; ++i)
        palette_[i] = RGBToPixel(filePalette_[4 * i], filePalette_[4 * i + 1], filePalette_[4 * i + 2]);
    // Also reached after a stop, so a clip cut short plays the frames it has.
    loaded_ = true;
}

void TVexVideo::Draw(int32_t n, TLayer* target) {
    if (n < 0 || n >= FrameCount()) return;
    if (width_ <= 0 || height_ <= 0 || width_ > platform::MaxScreenSide || height_ > platform::MaxScreenSide) return;
    if (work_ && (work_->width != width_ || work_->height != height_)) free_layer256(work_);
    if (!work_) {
        try {
            work_ = create_layer256(width_, height_, "VEXiX video layer");
        } catch (const std::bad_alloc&) {
            // A size no layer can have: the clip shows nothing.
            core::WriteLog(core::LogGrError, "VEXiX video: no layer of " + std::to_string(width_) + " x " +
                                                 std::to_string(height_) + " pixels");
            // With no size left, later calls return at the size test instead of trying and logging
            // again.
            width_ = height_ = 0;
            return;
        }
        lastApplied_ = -1;
    }
    // Changes cannot be undone, so going back starts over. After frame 7, drawing 9 applies 8 and
    // 9, drawing 3 applies 0 to 3, and drawing 7 again applies none and just pastes.
    if (n < lastApplied_) lastApplied_ = -1;
    for (int32_t i = lastApplied_ + 1; i <= n; ++i) ApplyVexChunk(*frames_[static_cast<size_t>(i)], *work_);
    lastApplied_ = n;
    paste_layer2562layer(work_, target, palette_.data());
}

}  // namespace engine
