/*
 * Decodes clips of character-cell frames and paints them onto a layer with glyphs cut from a
 * bitmap. The font loader converts the picture to screen pixels once, so drawing a cell is a plain
 * copy of rows. The clip loader checks each frame block against the bytes left and stores its
 * cells still run-coded; they are expanded afresh at each draw, cell by cell in row order. The
 * outer video class wraps the player with a loaded flag and clears the layer when there is no clip
 * to draw.
 */
#include "engine/ascii_video.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_bitmap.h"
#include "core/text_sources.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

// Joined as unsigned, since a top byte of 128 or more shifted by 24 would not fit a signed int;
// the cast then gives the negative value.
int32_t AsciiLong(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
int16_t AsciiShort(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// The screen pixel of bitmap pixel (x, y).
uint16_t AsciiBitmapPixel(const core::Bitmap& bitmap, int32_t x, int32_t y) {
    // 24-bit rows hold blue, green, red; other depths are read as one palette index a byte, and an
    // index past the palette gives 0.
    const uint8_t* row = bitmap.ScanLine(y);
    if (bitmap.bitsPerPixel == 24) return RGBToPixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const uint8_t index = row[x];
    if (index >= bitmap.palette.size()) return 0;
    const core::BitmapColor& c = bitmap.palette[index];
    return RGBToPixel(c.red, c.green, c.blue);
}

// The run decoder of a frame's cell data; it never reads past the data.
class AsciiCellDecoder {
public:
    explicit AsciiCellDecoder(const std::vector<uint8_t>& cells) : cells_(cells) {}

    // The next cell's code, or none when the data has run out.
    std::optional<uint8_t> Next() {
        // After 255 3 65 the first call returns 65 with 2 pending, and the next two calls use
        // those up: three cells in all.
        if (pending_ != 0) {
            --pending_;  // a run of count 0 goes below 0 and never ends
            return code_;
        }
        if (at_ >= cells_.size()) return std::nullopt;
        const uint8_t b = cells_[at_++];
        if (b != AsciiRun) return b;
        // A run cut off before its count and code ends the data; moving to the end makes later
        // calls return none too.
        if (cells_.size() - at_ < 2) {
            at_ = cells_.size();
            return std::nullopt;
        }
        pending_ = static_cast<int32_t>(cells_[at_]) - 1;
        code_ = cells_[at_ + 1];
        at_ += 2;
        return code_;
    }

private:
    const std::vector<uint8_t>& cells_;
    size_t at_ = 0;
    int32_t pending_ = 0;
    uint8_t code_ = 0;
};

}  // namespace

// A missing or unreadable picture throws before any member changes, so the glyphs and name held
// before stay.
void TAsciiPlayer::LoadFont(std::string_view name) {
    const std::string path = "intro\\" + std::string(name);
    const core::EntryBytes bytes = core::ReadGamePakEntry(path);
    std::optional<core::Bitmap> bitmap;
    if (bytes) bitmap = core::DecodeBmp(*bytes);
    if (!bitmap) throw core::PakError("Cannot load bitmap " + path);
    fontName_ = std::string(name);

    TLayer* work = create_layer(bitmap->width, bitmap->height, "tmp asciiintro layer");
    for (int32_t y = 0; y < bitmap->height; ++y) {
        uint16_t* row = layer_row(work, y);
        for (int32_t x = 0; x < bitmap->width; ++x) row[x] = AsciiBitmapPixel(*bitmap, x, y);
    }
    // Glyph 16 * i + j lies at column j of row i: code 65 is i = 4, j = 1, with its corner at
    // pixel (8, 60).
    for (int32_t i = 0; i < AsciiGlyphCount / 16; ++i)
        for (int32_t j = 0; j < 16; ++j) {
            AsciiGlyph& glyph = glyphs_[static_cast<size_t>(16 * i + j)];
            glyph.fill(0);
            for (int32_t k = 0; k < AsciiGlyphHeight; ++k) {
                const int32_t y = AsciiGlyphHeight * i + k;
                if (y >= work->height) break;
                const uint16_t* row = layer_row(work, y);
                for (int32_t p = 0; p < AsciiGlyphWidth; ++p) {
                    const int32_t x = AsciiGlyphWidth * j + p;
                    if (x < work->width) glyph[static_cast<size_t>(k * AsciiGlyphWidth + p)] = row[x];
                }
            }
        }
    free_layer(work);
}

void TAsciiPlayer::Load(std::string_view name) {
    frames_.clear();
    fileName_ = std::string(name);
    const core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (bytes) LoadBytes(*bytes);
}

void TAsciiPlayer::LoadBytes(std::span<const uint8_t> file) {
    frames_.clear();
    auto stop = [](const std::string& why) { core::WriteLog(core::LogGrError, "ASCII video: " + why); };
    if (file.size() < 4) return;
    const int32_t count = AsciiLong(file.data());
    if (count > AsciiMaxFrames)
        stop(std::to_string(count) + " frames, only " + std::to_string(AsciiMaxFrames) + " read");
    const int32_t wanted = std::min(count, AsciiMaxFrames);
    constexpr size_t HeadSize = 4 + 1 + 2 + 2 + 4;
    // Never passes the file size, which keeps the unsigned subtractions below from wrapping: each
    // step is taken only after the bytes it covers are checked.
    size_t at = 4;
    for (int32_t i = 0; i < wanted; ++i) {
        if (file.size() - at < HeadSize) {
            stop("frame " + std::to_string(i) + " of " + std::to_string(count) + " is missing");
            return;
        }
        const uint8_t* head = file.data() + at;
        TAsciiFrame frame;
        frame.stored = head[4];
        frame.columns = AsciiShort(head + 5);
        frame.rows = AsciiShort(head + 7);
        frame.dataSize = AsciiLong(head + 9);
        at += HeadSize;
        // The negative test comes first, as the cast would turn such a size into a huge one. Four
        // more bytes must follow the cells: 100 bytes of cells need 104 here.
        if (frame.dataSize < 0 || static_cast<size_t>(frame.dataSize) > file.size() - at ||
            file.size() - at - static_cast<size_t>(frame.dataSize) < 4) {
            stop("frame " + std::to_string(i) + " has " + std::to_string(frame.dataSize) +
                 " bytes of cells where the file holds " + std::to_string(file.size() - at));
            return;
        }
        const size_t kept = std::min<size_t>(static_cast<size_t>(frame.dataSize), AsciiMaxCellBytes);
        if (kept < static_cast<size_t>(frame.dataSize))
            stop("frame " + std::to_string(i) + " has " + std::to_string(frame.dataSize) + " bytes of cells, only " +
                 std::to_string(AsciiMaxCellBytes) + " read");
        frame.cells.assign(file.data() + at, file.data() + at + kept);
        // Steps by the full stored size, not by the kept part, so a shortened frame does not
        // misplace the next one.
        at += static_cast<size_t>(frame.dataSize) + 4;
        frames_.push_back(std::move(frame));
    }
}

void TAsciiPlayer::Draw(int32_t n, TLayer* layer) const {
    if (frames_.empty()) return;
    const TAsciiFrame& frame = frames_[static_cast<size_t>(std::clamp(n, 0, FrameCount() - 1))];
    if (frame.rows < 1) return;
    AsciiCellDecoder decoder(frame.cells);
    // Rows below the layer could draw nothing more.
    for (int32_t r = 0; r < frame.rows && AsciiGlyphHeight * r + AsciiGlyphHeight <= layer->height; ++r)
        for (int32_t c = 0; c < frame.columns; ++c) {
            // Taken before the glyph and edge tests: skipped cells must use up their codes too, or
            // the cells behind them would shift.
            const std::optional<uint8_t> code = decoder.Next();
            if (!code) return;
            if (*code >= AsciiGlyphCount) continue;  // transparent, or no glyph
            const int32_t x = AsciiGlyphWidth * c, y = AsciiGlyphHeight * r;
            if (x + AsciiGlyphWidth > layer->width || y + AsciiGlyphHeight > layer->height) continue;
            const AsciiGlyph& glyph = glyphs_[*code];
            // All 120 pixels are copied, those of value 0 included, so a drawn cell covers what
            // lay below.
            for (int32_t k = 0; k < AsciiGlyphHeight; ++k)
                std::copy_n(glyph.data() + k * AsciiGlyphWidth, AsciiGlyphWidth, layer_row(layer, y + k) + x);
        }
}

TAsciiVideo::TAsciiVideo() {
    player_.LoadFont(AsciiFontName);
}

void TAsciiVideo::Load(std::string_view name) {
    player_.Load(name);
    // Set anew with each load, so a missing clip after a good one makes Draw clear the layer.
    loaded_ = player_.FrameCount() > 0;
}

void TAsciiVideo::Draw(int32_t n, TLayer* layer) const {
    if (loaded_)
        player_.Draw(n, layer);
    else
        clear_layer(layer, 0);
}

}  // namespace engine
