/*
 * Builds and frees pictures that are read through a table of row pointers, whether the pixels lie
 * in a bitmap elsewhere or in the picture's own buffer. Both makers get a sized record from one
 * helper, fill the row table, and measure the stride last because it is worked out from that
 * table.
 */
#include "engine/picture16.h"

#include <new>

namespace engine {
namespace {

Picture16* NewPicture(int32_t width, int32_t height) {
    // Negative sizes must stop here, since the callers cast the sizes to size_t, where -1 would
    // become a huge count.
    if (width < 0 || height < 0) throw std::bad_alloc();
    auto* picture = new Picture16;
    picture->width = width;
    picture->height = height;
    picture->width16 = static_cast<uint16_t>(width);
    picture->height16 = static_cast<uint16_t>(height);
    return picture;
}

}  // namespace

Picture16* BitmapToPicture16(int32_t width, int32_t height, const std::function<uint16_t*(int32_t row)>& scanLine) {
    // The unique_ptr frees the record if resizing the table or a scanLine call throws.
    std::unique_ptr<Picture16> picture(NewPicture(width, height));
    picture->rows.resize(static_cast<size_t>(height));
    for (int32_t i = 0; i < height; ++i) picture->rows[i] = scanLine(i);
    picture->rowStride = Picture16RowStride(*picture);
    return picture.release();
}

Picture16* AllocPicture16(int32_t width, int32_t height) {
    std::unique_ptr<Picture16> picture(NewPicture(width, height));
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    picture->ownPixels = std::make_unique<uint16_t[]>(count > 0 ? count : 1);
    picture->rows.resize(static_cast<size_t>(height));
    // The step counts pixels, not bytes: width 100 puts rows 200 bytes apart.
    for (int32_t i = 0; i < height; ++i) picture->rows[i] = picture->ownPixels.get() + static_cast<size_t>(i) * width;
    picture->rowStride = Picture16RowStride(*picture);
    return picture.release();
}

int32_t Picture16RowStride(const Picture16& picture) {
    if (picture.rows.size() < 2) return 0;
    int64_t previous = 0;
    for (size_t i = 0; i + 1 < picture.rows.size(); ++i) {
        int64_t difference = static_cast<int64_t>(reinterpret_cast<intptr_t>(picture.rows[i + 1]) -
                                                  reinterpret_cast<intptr_t>(picture.rows[i]));
        // Rows at 1000, 1200 and 1400 give 200; at 1000, 1200 and 1500 they give 0.
        if (previous != 0 && difference != previous) return 0;
        previous = difference;
    }
    return static_cast<int32_t>(previous);
}

void FreePicture16(Picture16*& picture) {
    delete picture;
    picture = nullptr;
}

}  // namespace engine
