/*
 * Decodes the picture of one face part from the face pack into 8-bit or 16-bit pixels and keeps a
 * count of the parts that hold one. Loading checks the header, size, depth and length in turn
 * before it touches the part, and freeing takes the part out of the count again.
 */
#include "render/face_picture.h"

#include "core/pak.h"
#include "core/text_sources.h"
#include "render/face_slots.h"

namespace render {

namespace {

int32_t loadedParts = 0;

}  // namespace

void TXichtSubKomp::LoadPicture(std::string_view path) {
    const core::EntryBytes entry = core::ReadFacePakEntry(path);
    if (!entry) throw core::PakError("Cannot load " + std::string(path));
    const std::vector<uint8_t>& bytes = *entry;
    if (bytes.size() < FacePartHeaderSize) RaiseXichtError("picture file too short: " + std::string(path));
    const int32_t depth = bytes[0];
    const int32_t w = bytes[1] | (bytes[2] << 8);
    const int32_t h = bytes[3] | (bytes[4] << 8);
    // Multiplied in 64 bits because two 16-bit sides can exceed an int32_t: 65535 by 65535 is
    // 4294836225. A size of 400 by 320 just fits.
    if (static_cast<int64_t>(w) * h > MaxFacePartPixels)
        throw FaceError("Picture 4x bigger than size of the window: " + std::string(path));
    if (depth != 8 && depth != 16)
        RaiseXichtError("unknown picture depth " + std::to_string(depth) + " in " + std::string(path));
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    const size_t bytesPerPixel = depth == 16 ? 2 : 1;
    // The subtraction cannot wrap, as the file was shown above to hold at least the header.
    if (bytes.size() - FacePartHeaderSize < count * bytesPerPixel)
        RaiseXichtError("picture file too short: " + std::string(path));

    // Pixels are built in locals first, so an error, even a failed allocation, leaves the part as
    // it was.
    std::vector<uint8_t> eight;
    std::vector<uint16_t> sixteen;
    if (depth == 8) {
        eight.assign(bytes.begin() + FacePartHeaderSize, bytes.begin() + FacePartHeaderSize + count);
    } else {
        sixteen.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = FacePartHeaderSize + 2 * i;
            sixteen[i] = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        }
    }
    // Reloading a part that already holds a picture must not count it twice.
    if (!loaded) ++loadedParts;
    loaded = true;
    bits = depth;
    width = w;
    height = h;
    pixels8 = std::move(eight);
    pixels16 = std::move(sixteen);
}

void TXichtSubKomp::FreePicture() {
    // Freeing a part twice lowers the count only once.
    if (loaded) --loadedParts;
    loaded = false;
    bits = 0;
    width = 0;
    height = 0;
    pixels8 = {};
    pixels16 = {};
}

int32_t LoadedFacePartPictures() {
    return loadedParts;
}

}  // namespace render
