/*
 * Lays out picture sets, frame tables and palettes as bytes, and reads palettes back. These
 * functions open no files: they return or take bytes, and two helpers name the companion files
 * next to a set. Aliases are checked in PicSetBytes alone; FrameTableBytes writes them as they
 * come, so both should be given the same frames.
 */
#include "tools/art/art_set_writer.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/byte_io.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

// Bytes 0, 1 and 3 and the header text are not read by the game; they name the maker for whoever looks.
constexpr char SetFileMark[] = {'T', 'V', '.', '1'};
constexpr char SetHeaderText[] = "Trevanor picture set";

constexpr size_t MaxFrames = std::numeric_limits<int16_t>::max();
constexpr size_t MaxPaletteWords = 512;

}  // namespace

std::vector<uint8_t> PicSetBytes(char letter, std::span<const ArtFrame> frames) {
    if (frames.size() > MaxFrames)
        throw EArtError("a picture set holds at most " + std::to_string(MaxFrames) + " frames, not " +
                        std::to_string(frames.size()));
    platform::ByteWriter out;
    out.Bytes(SetFileMark, sizeof SetFileMark);
    const std::string_view text(SetHeaderText);
    out.U16(uint16_t(text.size()));
    out.String(text);
    out.U8(uint8_t(letter));
    out.U16(uint16_t(frames.size()));
    for (size_t k = 0; k < frames.size(); ++k) {
        const ArtFrame& f = frames[k];
        const std::string frame = "frame " + std::to_string(k + 1);
        if (f.alias != 0) {
            // Aliases count from 1 and k from 0, so alias <= k means a strictly earlier frame: the
            // third frame (k = 2) may name 1 or 2. The target must have no alias itself, which
            // keeps every alias one step long.
            if (f.alias < 1 || size_t(f.alias) > k || frames[size_t(f.alias) - 1].alias != 0)
                throw EArtError(frame + ": an alias of frame " + std::to_string(f.alias) +
                                ", which is no earlier frame with data of its own");
            out.U16(4);
            out.I16(f.offsetX);
            out.I16(f.offsetY);
            out.U16(0);
            out.U16(0);
            out.U32(0);
            continue;
        }
        // Bytes after the length word: two offsets, then two bytes a value, so nine hot spots make
        // 22.
        const size_t block = 4 + 2 * f.hotSpots.size();
        if (block > 0xFFFF) throw EArtError(frame + ": too many hot-spot values");
        if (f.data.size() > size_t(std::numeric_limits<int32_t>::max()))
            throw EArtError(frame + ": too much data for a record");
        out.U16(uint16_t(block));
        out.I16(f.offsetX);
        out.I16(f.offsetY);
        for (int16_t value : f.hotSpots) out.I16(value);
        out.U16(f.width);
        out.U16(f.height);
        // A frame of no pixels holds no data.
        const bool empty = f.width == 0 || f.height == 0;
        // The length written must equal the bytes that follow, or the next record would start in
        // the wrong place.
        out.U32(empty ? 0 : uint32_t(f.data.size()));
        if (!empty) out.Bytes(f.data);
    }
    return out.Take();
}

std::vector<uint8_t> FrameTableBytes(std::span<const ArtFrame> frames) {
    platform::ByteWriter out;
    // This unused entry lets a frame number index the table directly: aliases 0, 1, 0 become the
    // words 0, 0, 1, 0.
    out.I16(0);
    for (const ArtFrame& f : frames) out.I16(f.alias);
    return out.Take();
}

std::vector<uint8_t> PaletteBytes(std::span<const uint16_t> palette) {
    if (palette.size() > MaxPaletteWords)
        throw EArtError("a palette holds at most 512 colours, not " + std::to_string(palette.size()));
    platform::ByteWriter out;
    for (uint16_t word : palette) out.U16(word);
    return out.Take();
}

std::vector<uint16_t> ReadPalette(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() % 2 != 0 || bytes.size() > 2 * MaxPaletteWords)
        throw EArtError(name + ": not a palette: " + std::to_string(bytes.size()) +
                        " bytes (a palette holds up to 512 two-byte colours)");
    // A short file leaves the tail at 0: 100 bytes fill entries 0 to 49. Words past the 256th are
    // accepted but dropped.
    std::vector<uint16_t> palette(256, 0);
    for (size_t i = 0; i < palette.size() && 2 * i < bytes.size(); ++i) palette[i] = platform::LoadU16(&bytes[2 * i]);
    return palette;
}

std::filesystem::path PaletteFileOf(const std::filesystem::path& set) {
    // Sets that differ in extension alone share this path: "box.gmx" and "box.gms" both give
    // "box.p16".
    return std::filesystem::path(set).replace_extension(".p16");
}

std::filesystem::path FrameTableFileOf(const std::filesystem::path& set) {
    return std::filesystem::path(set).replace_extension(".fst");
}

}  // namespace art
