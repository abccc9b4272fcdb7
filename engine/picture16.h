// A 16-bit picture seen through a table of row pointers, as a bitmap held elsewhere presents its scan lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct Picture16 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t width16 = 0;
    uint16_t height16 = 0;
    // Bytes from one row to the next when the rows are evenly spaced, else 0 (see Picture16RowStride). Readers use
    // only the sizes and the row table.
    int32_t rowStride = 0;
    std::vector<uint16_t*> rows;
    // The pixels of a picture made by AllocPicture16; empty for a view of someone else's bitmap.
    std::unique_ptr<uint16_t[]> ownPixels;
};

// A view of a bitmap whose rows are 16-bit pixels in the screen's format: row i is scanLine(i). The bitmap keeps its
// pixels; the view must not outlive it.
Picture16* BitmapToPicture16(int32_t width, int32_t height, const std::function<uint16_t*(int32_t row)>& scanLine);
// A zeroed picture with its own buffer of width x height pixels, rows width x 2 bytes apart.
Picture16* AllocPicture16(int32_t width, int32_t height);
// 0 for fewer than two rows or rows that are not evenly spaced, else the distance in bytes between rows (negative
// for a bottom-up bitmap).
int32_t Picture16RowStride(const Picture16& picture);
// Frees the record and its row table (and a buffer of its own); the pixels of a viewed bitmap stay.
void FreePicture16(Picture16*& picture);

}  // namespace engine
