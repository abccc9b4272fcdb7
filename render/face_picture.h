// The part pictures of the face components (TXichtSubKomp) and their file in the face pack.
//
// A part picture file: byte 0 the bits per pixel (8 or 16); bytes 1-2 the width and 3-4 the height (16-bit,
// little-endian); from byte 5 width x height pixels, row by row, one byte each at 8 bits (0 transparent, otherwise
// a shade-ramp entry) or two bytes each at 16 bits (a 5-6-5 pixel, 0x07E0 transparent). 16-bit pixels stay 5-6-5
// whatever the screen: portraits are drawn in 5-6-5 and converted when finished (face_portrait.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// The largest picture a part may have, in pixels (four times the portrait window's).
inline constexpr int64_t MaxFacePartPixels = 128000;
inline constexpr uint16_t FacePartTransparent16 = 0x07E0;
inline constexpr size_t FacePartHeaderSize = 5;

struct TXichtSubKomp {
    std::string fileName;
    // The top-left corner relative to the slot's origin.
    int32_t refX = 0;
    int32_t refY = 0;
    // "OREZAT": the part is clipped to the clip rectangle.
    bool crop = false;

    // While the pictures are loaded: the depth, the size and the pixels (8-bit in pixels8, 16-bit in pixels16).
    bool loaded = false;
    int32_t bits = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels8;
    std::vector<uint16_t> pixels16;

    // Reads the part picture from the face pack entry `path`, replacing pixels already held. A missing entry raises
    // the pack's "Cannot load " + path; more than MaxFacePartPixels pixels "Picture 4x bigger than size of the
    // window: " + path (as it stands); another depth than 8 or 16 "Xicht ERROR: unknown picture depth n in " +
    // path; a file that holds fewer pixels than its size says "Xicht ERROR: picture file too short: " + path. Nothing
    // held changes when it raises.
    void LoadPicture(std::string_view path);
    // Lets go of the pixels.
    void FreePicture();
};

// The part pictures loaded at present, over every face type.
int32_t LoadedFacePartPictures();

}  // namespace render
