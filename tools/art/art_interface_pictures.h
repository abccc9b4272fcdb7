// The placeholder pictures of the interface: the pieces of skinned frames and buttons, the shared scroll bar
// picture, the face panel's status icons and the menu background.
//
// The scroll bar picture and the status icons lie on the interface's key colour (pure blue, 0x0000FF), which the
// game draws as transparent; every cell is drawn inside its own square and leaves the key colour round it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/art/art_tga.h"

namespace art {

// The key colour of the interface pictures.
inline constexpr RgbaPixel InterfaceKeyColour{0, 0, 255, 255};

// Which sides of a panel carry its border.
struct PanelSides {
    bool left = false, top = false, right = false, bottom = false;
};

// A piece of a frame or a button: `fill` all over, with a border of `edge` two pixels deep along the sides named, in
// relief: its outer pixel lit on the left and top sides, shaded on the right and bottom ones, and the fill's pixel
// inside the border sunken (darker inside a lit side, lighter inside a shaded one). Pieces that meet along a side
// without a border continue each other's fill, so a frame put together from corners, edges and a middle shows one
// border round the whole; a piece without sides is its fill alone.
RgbaImage DrawPanel(int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge, PanelSides sides);

// `across` x `down` cells, each DrawPanel of the cell's size with the fill a shade lighter (by 24 in each channel,
// up to 255) than the cell before it, counted row by row; the fill's alpha is kept. A label (letters, digits, blanks)
// stands centred in every cell in block letters of `edge`, the largest that keep 4 pixels from the cell's sides and 3
// from its top and bottom; EArtError "<name>: ..." for other characters or a label that does not fit.
RgbaImage DrawStrip(const std::string& name, int32_t width, int32_t height, int32_t across, int32_t down,
                    RgbaPixel fill, RgbaPixel edge, PanelSides sides, std::string_view label = {});
// The command icon sheet: two halves of five columns of `iconWidth` x `iconHeight` cells (the state columns: disabled,
// normal, hover, marked, pressed); in each cell the number of its row (the rows of the right half go on after those
// of the left) in light digits of 3 x 5 pixels, two pixels to a dot, on the state's colour with a dark rim.
RgbaImage DrawIconSheet(const std::string& name, int32_t width, int32_t height, int32_t iconWidth, int32_t iconHeight);

// The glyph a command's small button shows, by its picture number (the row of the button pictures): six rows of six
// pixels, '#' the ink, '+' the accent, '.' the button's face; the command glyph of the icon sheet drawn small. Pictures
// that share a glyph (the kinds of a building, the research topics, ...) have their place in its run (1, 2, ...),
// the others place 0.
inline constexpr int32_t SmallGlyphSize = 6;
struct SmallCommandGlyph {
    std::array<const char*, SmallGlyphSize> rows{};
    int32_t place = 0;
};
SmallCommandGlyph SmallCommandGlyphOf(int32_t picture);

// The smallest size the scroll bar picture may have: its cells reach to (54, 96).
inline constexpr int32_t ScrollbarPictureMinWidth = 54;
inline constexpr int32_t ScrollbarPictureMinHeight = 96;
// The shared scroll bar picture on the key colour: 16 x 16 cells with the up arrow at (0, 0), the down arrow at
// (0, 16), the left arrow at (16, 0), the right arrow at (16, 16) and the slider at (0, 32), and the hint panel's
// default icon, a 20 x 20 warning disc, at (34, 76). `name` is for the message of a picture too small for the cells.
RgbaImage DrawScrollbarPicture(const std::string& name, int32_t width, int32_t height);

// The status icons of the face panel side by side on the key colour, each 8 wide and as high as the picture (at
// least 20): icon n at column 8n, a rounded bar in a colour of its own. The width must be a whole number of icons.
RgbaImage DrawFaceIcons(const std::string& name, int32_t width, int32_t height);

// The debriefing's event icons on the key colour: 9 columns (sides 0..8) by 5 rows (tamed apeman, human, vehicle,
// building, technology) of 14 x 13 cells, each figure in its side's colour with a dark outline. The picture is
// exactly 126 x 65.
inline constexpr int32_t DebriefingIconWidth = 14;
inline constexpr int32_t DebriefingIconHeight = 13;
RgbaImage DrawDebriefingIcons(const std::string& name, int32_t width, int32_t height);

// The shapes of the campaign tree's pictures, each on the key colour outside its shape:
//   node     a box with its corners cut, `fill` inside a border of `edge` two pixels deep (the tree's nodes and
//            their shadow)
//   ring     the node's outline alone, two pixels of `fill` (the selection)
//   solid    `fill` all over (line pieces and the junction)
//   lcorner  a bar three pixels deep along the top and a bar four pixels wide down the left edge (a line turning
//            down to a child on the left)
//   rcorner  the same with the downward bar along the right edge
//   disc     a disc of `fill` with a rim of `edge` (medals, the question mark's ground)
//   star     a bar of `fill` whose ends narrow to a point, with a middle row of `edge`
//   camera   a box of `fill` one pixel in from the sides and the bottom, with a square lens of `edge` and a small
//            viewfinder on top
//   question a disc of `fill` with a question mark of `edge`
//   frame    a rectangle's border two pixels deep of `fill` (the difficulty's highlight)
// Raises EArtError "<name>: ..." for an unknown shape or a picture too small for it.
RgbaImage DrawTreeShape(const std::string& name, const std::string& shape, int32_t width, int32_t height,
                        RgbaPixel fill, RgbaPixel edge);
bool IsTreeShape(std::string_view shape);

// A side's picture of the side choice: a field of `fill` in a bevelled frame of `edge` (lighter along the top and
// left, darker along the bottom and right), the emblem ("star": a five-pointed star in a ring; "shield": a shield
// with a bar across) of `edge` in its upper part and the label in block letters of `edge` below. Raises EArtError
// "<name>: ..." for an unknown emblem, a label of other characters or one that does not fit.
RgbaImage DrawSidePicture(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                          const std::string& emblem, std::string_view label);
bool IsSideEmblem(std::string_view emblem);

// The menu background: a base on a ridge at dusk (a sky changing down its rows, two ranges of hills, the near
// ground 0x1C281E, the silhouettes of a depot, a tank and a factory) under a frame two pixels deep of brass
// (0xC8A050) along the four edges.
RgbaImage DrawBackdrop(int32_t width, int32_t height);

// The characters a mission picture's label may hold: capitals, digits and blanks (small letters are drawn as
// capitals).
bool IsMissionLabel(std::string_view label);
// A mission's loading picture: `fill` all over inside a frame of `edge` two pixels deep, and a band of `edge` across
// the lower part of the picture (from 5/8 to 13/16 of its height) holding `label` in block letters of `fill`, 5 x 7
// dots each, a dot 1/64 of the picture's height (at least one pixel), right-aligned one band height from the right
// edge. The upper part stays free for the name, coordinate and briefing the loading screen writes over it. Raises
// EArtError "<name>: ..." for a label with other characters or one too wide for the picture.
// Frame `step` of `steps` of a growing medal on the interface's key colour: a disc centred in the picture, its
// diameter the smaller side times (step + 1) / steps, a rim of `edge` and a four-pointed star of `edge` at its
// centre once it is 8 pixels across. Raises EArtError "<name>: ..." for a picture under 4 x 4.
RgbaImage DrawMedal(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                    int32_t step, int32_t steps);
RgbaImage DrawMissionPicture(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                             std::string_view label);

}  // namespace art
