// The gallery sheet: one picture of every human class, vehicle chassis with each weapon, building kind, tree and
// boulder, crate, grass level, terrain kind, effect and command icon of the default data set, in rows by family, to
// look at. The side-colour slot shows in a side's blue; the sheet is written as a PNG picture.
#pragma once

#include <cstdint>
#include <vector>

#include "core/edition.h"
#include "tools/art/art_tga.h"

namespace art {

// The sheet for the edition.
RgbaImage DrawGallery(core::EditionKind edition);

// The picture as a PNG file (8-bit RGBA, one zlib stream).
std::vector<uint8_t> PngBytes(const RgbaImage& image);

}  // namespace art
