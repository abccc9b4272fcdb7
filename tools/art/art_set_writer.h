// Writers of the files of a picture set (the layout is described in engine/pic_set.h): the set file, its frame table
// (".fst") and its palette (".p16").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace art {

// One frame as it goes into the set file.
struct ArtFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    // The values after the offsets in the frame's extra block (points read by the sprite code).
    std::vector<int16_t> hotSpots;
    // The encoded data; empty for an alias.
    std::vector<uint8_t> data;
    // The earlier frame whose data this one draws with (through the frame table); 0 = its own.
    int16_t alias = 0;
};

// The set file: byte 2 ".", a short header text, the type letter and one record per frame, frame 1 first. Every
// record carries its offsets (and hot spots) in its extra block. An alias's record holds its offsets only, as a
// frame of 0 x 0 pixels without data, so that the set also loads (with that frame empty) without its frame table.
// Raises EArtError for more than 32,767 frames, for data larger than a record holds and for an alias that names no
// earlier frame with data of its own.
std::vector<uint8_t> PicSetBytes(char letter, std::span<const ArtFrame> frames);

// The frame table: entry 0 unused, entry k the alias of frame k (0 for a frame with data of its own).
std::vector<uint8_t> FrameTableBytes(std::span<const ArtFrame> frames);

// A palette file of the given 5-6-5 words (at most 512).
std::vector<uint8_t> PaletteBytes(std::span<const uint16_t> palette);
// The first 256 words of a palette file, the rest 0; raises EArtError "<name>: ..." for a file of an odd length or
// above 1,024 bytes.
std::vector<uint16_t> ReadPalette(std::span<const uint8_t> bytes, const std::string& name);

// Where the set's palette and frame table live: the set's path with the extension ".p16" or ".fst".
std::filesystem::path PaletteFileOf(const std::filesystem::path& set);
std::filesystem::path FrameTableFileOf(const std::filesystem::path& set);

}  // namespace art
