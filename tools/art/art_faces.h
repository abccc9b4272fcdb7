// The placeholder face kit: the part pictures of the default face types, drawn from simple shapes.
//
// A component of the default kit names its shape with its SOURCE word; each slot has a few shapes, and a part of a
// slot always has the same size whatever the shape, so the reference positions and snapping points of the component
// files hold for every shape:
//   POZADI    part 1 160x200, 16 bits: "sky", "grass", "sand" (a lit gradient)
//   KRKY      part 1 48x50: "neck", "thick"
//   OBLICEJE  part 1 100x130: "oval", "narrow", "broad"; part 2 the same size, the shadow of that face
//   TVARE     part 1 80x30: "blush", "freckles"
//   OCI       parts 1 and 2 20x12 (left and right): "open", "half", "shut"
//   NOSY      part 1 16x24: "straight", "button", "flat"
//   PUSY      part 1 36x16: "closed", "half", "open"
//   USI       parts 1 and 2 14x26: "ear", "big"
//   OBOCI     parts 1 and 2 22x6: "flat", "raised", "frown"
//   VLASY     part 1 120x100: "short", "long", "fur"
//   VOUSY     part 1 80x50: "stubble", "full", "mole", "fur"
//   SATY      part 1 160x50 in the side colour's shades (channel 4): "shirt", "jacket", "robe"; part 2 40x14, the
//             collar in channel 2
//   BRYLE     part 1 80x20, 16 bits: "round", "square"
//   POPREDI   part 1 160x10, 16 bits: "plate", "stripe"
// 8-bit pixels are shade-ramp entries: channel c at level k is (c - 1) * 64 + k, 0 transparent; 16-bit pixels are
// 5-6-5 with 0x07E0 transparent.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace art {

struct FacePartImage {
    int32_t bits = 8;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels8;
    std::vector<uint16_t> pixels16;
};

// Part `part` of a component of `slot` (1..14) with the shape `shape`, at `bits` (8 or 16, the slot's BITS). An
// unknown shape, a part the slot does not have or a depth the slot's shapes are not drawn at raises EArtError
// naming the slot's section, the shape and the part.
FacePartImage DrawFacePart(int32_t slot, std::string_view shape, int32_t part, int32_t bits);

// The part picture file of the image.
std::vector<uint8_t> FacePartFileBytes(const FacePartImage& image);

}  // namespace art
