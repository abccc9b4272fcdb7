// Frames of every encoding made from RGBA pictures. Alpha 0 is a transparent pixel in every letter; the others by
// letter:
//   'X', 'C'       the colour, as an index of the palette (index 0 included)
//   'Q', 'Z'       the colour, as an index of 1..255 (index 0 is transparent); 'Z' takes the pixel's height from the
//                  red channel of the frame's height picture
//   'E'            blend level t = round(alpha x 7 / 255) in the index's top three bits (7 replaces the destination,
//                  0 keeps seven eighths of it), the colour, unscaled, in the low five: a level holds 32 colours,
//                  level 0 31 (its index 0 is the transparent pixel)
//   'S', 'M'       every pixel of alpha above 0 is shadowed / marked
//   'A'            level = round(alpha x 8 / 255); level 0 is transparent, any other pixel carries the level and its
//                  colour with each 8-bit channel scaled by level / 8 (rounded down), so that level 8 replaces the
//                  destination and the others blend over it without a carry between channels
//   'T'            the pixel shows the background pixel displaced by (red - 128, green - 128), clamped to the frame
// Colours become 5-6-5 words, and two colours of one word are one colour. A palette is the frames' colours in the
// order of their first use, or one given; the frames are encoded with engine::EncodeFrame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/art/art_set_writer.h"
#include "tools/art/art_tga.h"

namespace art {

struct ArtPicture {
    std::string name;  // for messages
    RgbaImage image;
};

struct ArtSetRequest {
    char letter = 0;
    std::vector<ArtPicture> frames;
    // 'Z' only: one height picture per frame, of the frame's size.
    std::vector<ArtPicture> heights;
    // The palette to map the colours to (256 5-6-5 words); none: built from the frames.
    std::optional<std::vector<uint16_t>> palette;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    // A frame equal to an earlier one (size, offsets, hot spots, data) becomes an alias of it.
    bool aliasEqualFrames = false;
};

struct ArtSet {
    char letter = 0;
    std::vector<ArtFrame> frames;
    // 256 5-6-5 words for the letters that index a palette; empty for the others.
    std::vector<uint16_t> palette;
};

// True for the letters whose frames index a palette: 'C', 'E', 'Q', 'X', 'Z'.
bool LetterHasPalette(char letter);

// Raises EArtError naming the picture: an unknown letter, a picture larger than a frame holds, a missing or
// mis-sized height picture, a colour the given palette lacks, more colours than the palette holds, or a frame the
// encoding refuses (engine::EncodeFrame's reason).
ArtSet BuildArtSet(const ArtSetRequest& request);

}  // namespace art
