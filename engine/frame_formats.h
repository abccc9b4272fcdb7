// The encoded pixel data of picture frames, one type letter per encoding:
//   'A' translucent direct colour (run stream, 3-byte pixels: level and colour word)
//   'C' colour-key fill (as 'X')          'E' blended palette bytes (one byte per pixel, 0 transparent)
//   'M' mask (as 'S')                     'Q' plain palette bytes (one byte per pixel, 0 transparent)
//   'S' shadow (run stream of one-byte runs)
//   'T' distortion (row table: u32 offsets from the start of the data, then 16-bit words per row)
//   'X' palette picture (run stream of transparent, repeat and literal runs)
//   'Z' depth sprite (row table: u32 offsets from the end of the table, then 16-bit words per row)
// A run stream is one sequence of codes for the whole frame in raster order; runs carry over row ends.
// Frames come from files, so each frame is checked once when it is loaded (ValidateFrame); the drawing routines rely
// on that and check nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// One pixel of a frame as its encoding describes it.
struct FramePixel {
    bool opaque = false;  // drawn at all; for 'S' and 'M' a shadow pixel, for 'T' a pixel that is replaced
    uint8_t index = 0;    // palette index ('C', 'E', 'Q', 'X', 'Z')
    uint8_t level = 0;    // 'A': 0..15
    uint8_t height = 0;   // 'Z': the height value added to the drawing depth
    uint16_t word = 0;    // 'A': the colour word; 'T': the number of the background pixel shown

    friend bool operator==(const FramePixel&, const FramePixel&) = default;
};

// A frame's pixels in raster order.
struct FramePicture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<FramePixel> pixels;

    FramePicture() = default;
    FramePicture(uint16_t w, uint16_t h) : width(w), height(h), pixels(size_t(w) * h) {}
    FramePixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
    const FramePixel& At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

// True for the nine letters above.
bool IsFrameLetter(char letter);

// Raises EPicException naming the failed check when the data cannot be drawn safely as a frame of this letter and
// size: a run stream must describe exactly width x height pixels inside the data; byte frames need width x height
// bytes; a row table's offsets lie inside the data and each row's words cover the width inside the data; a 'T' word
// names a pixel inside the frame's area. Bytes after what the frame uses are allowed.
void ValidateFrame(char letter, uint16_t width, uint16_t height, std::span<const uint8_t> data);

// The pixels the data describes; checks as ValidateFrame. 'E' and 'Q' pixels are opaque for bytes other than 0.
FramePicture DecodeFrame(char letter, uint16_t width, uint16_t height, std::span<const uint8_t> data);

}  // namespace engine
