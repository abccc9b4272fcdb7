// The pictures of the unit info panel, drawn in a fill colour with an edge colour: the building icons (defend: a
// shield, level: rising steps, occupation: two figures, power: a bolt) on a bevelled field; the building parameters'
// row (its columns' targets: a figure, a vehicle, a building); a skill bar with its ten level notches; the skill
// icons (a rifle, a hammer, a wrench, a flask, one row a skill) in three columns: plain, highlighted in the edge
// colour, dimmed; a progress bar (the empty trough in the edge colour above, the full bar below, as the panel cuts
// it); and the small buttons, one bevelled cell a row, each a square of the picture's width with the glyph of the
// command whose picture number is its row (tools/art/art_interface_pictures.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/art/art_tga.h"

namespace art {

// The pictures' names: defend, level, occupation, power, params, skillbar, skillicons, progress, smallbuttons.
bool IsInfoShape(std::string_view shape);

// Raises EArtError "<name>: ..." for an unknown shape and for a size the shape does not fit (an icon below 8 x 8, a
// parameters' row below 24 x 8, skill icons not in 3 columns and 4 rows of at least 8 x 6, a progress bar of an odd
// height, small buttons whose height is not a number of square cells).
RgbaImage DrawInfoPicture(const std::string& name, std::string_view shape, int32_t width, int32_t height,
                          RgbaPixel fill, RgbaPixel edge);

}  // namespace art
