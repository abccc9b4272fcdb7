// The catalogue of placeholder art: the pictures of the default data set that tvgenart draws at build time.
//
// One asset per line; "#" starts a comment, blank lines are passed over. Words are separated by blanks:
//   NAME KIND SIZE [FULL-SIZE] PARAMETERS...
// NAME is the asset's name in the game pack ("interface\sipka2_small.tga"); KIND says what is drawn; SIZE is WxH.
// A NAME that holds blanks is written in double quotes ("interface\Amer\edit\special\human skillBar.tga").
// A name with "_small" in a folder or file name is the small edition's asset: the line then gives the full edition's
// size too, and also makes the full edition's asset, named without "_small". Parameters are KEY=VALUE words:
//   bits=16|24|32   the TGA depth (every kind)
//   fill=RRGGBB     a panel's colour, six hexadecimal digits (panel, required)
//   edge=RRGGBB     the colour of a panel's border (panel, required when it has sides)
//   sides=LTRB      the sides of a panel with a border: some of the letters l, t, r, b, each once (panel; none
//                   when not given)
//   cells=AxD       a strip's cells, A across and D down, each the picture's size divided by them (strip, required)
//   icon=WxH        an icon sheet's cell (iconsheet, required)
//   shape=NAME      the shape of a tree picture (treeshape, required; the names in art_interface_pictures.h);
//                   fill= is required there too, edge= is the fill's colour when not given; a side picture's
//                   emblem (sidepicture, required: star, shield); an info panel picture's kind (infopicture,
//                   required: the names in art_interface_pictures.h)
//   label=TEXT      a mission picture's or side picture's text: letters, digits and "_" for a blank
//                   (missionpicture, sidepicture, required, with fill= and edge=); a strip's caption in every cell
//                   (strip, optional)
//   grow=N/M        a medal's frame N of M frames, 0 <= N < M (medal, required, with fill= and edge=)
// Kinds:
//   arrow       the mouse arrow, its tip at the edition's cursor hot spot (core::EditionConstants::cursorHotSpot)
//   hourglass   the busy cursor, centred on the hot spot
//   cross       the cursor of a stopped program, centred on the hot spot
//   blank       a picture of colour 0 (the screenshot templates)
//   panel       a piece of a skinned frame or button (art::DrawPanel)
//   scrollbar   the shared scroll bar picture (art::DrawScrollbarPicture)
//   faceicons   the face panel's status icons (art::DrawFaceIcons)
//   backdrop    the menu background (art::DrawBackdrop)
//   treeshape   a picture of the campaign tree on the key colour (art::DrawTreeShape)
//   strip       frames or rows of one panel each, every cell a shade lighter than the one before (art::DrawStrip);
//               fill=, edge= and sides= as for a panel; with bits=32 the cells' fill is half transparent
//   missionpicture  a mission's loading picture: a field of fill= in a frame and a band of edge=, the label in
//               block letters on the band (art::DrawMissionPicture)
//   sidepicture a side's button of the side choice: the side's emblem above its name in block letters on a field
//               of fill= in a bevelled frame of edge= (art::DrawSidePicture)
//   medal       one frame of a medal growing on the key colour: a disc with its rim and a star, centred, its
//               diameter the picture's smaller side times (N + 1) / M (art::DrawMedal)
//   infopicture a picture of the unit info panel: an icon, the parameter icons, a skill bar, the skill icons, a
//               progress bar or the small buttons, in fill= with edge= (art::DrawInfoPicture)
//   iconsheet   the command icons: rows of five state cells in the left and the right half, each cell the row's
//               number (counted on into the right half) on the state's colour (art::DrawIconSheet)
// The cursor pictures keep colour 0 as their transparent colour, all round their edge too, and draw their outlines in
// dark grey, never black. A name without "_small" serves the full edition, whose hot spot its cursor takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/edition.h"
#include "tools/art/art_interface_pictures.h"
#include "tools/art/art_tga.h"

namespace art {

struct CatalogueAsset {
    std::string name;  // in the game pack
    std::string kind;
    int32_t width = 0;
    int32_t height = 0;
    int bits = 0;
    core::EditionKind edition = core::EditionKind::Full;
    int line = 0;  // in the catalogue
    // A panel's colours and bordered sides.
    RgbaPixel fill{};
    RgbaPixel edge{};
    PanelSides sides{};
    // A strip's cells across and down; an icon sheet's cell.
    int32_t across = 0;
    int32_t down = 0;
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    // A tree picture's shape.
    std::string shape;
    // The text a mission picture shows.
    std::string label;
    // A medal's frame and its frame count.
    int32_t growStep = 0;
    int32_t growSteps = 0;
};

// Every asset of the catalogue, the full edition's asset right after the line's small one. Raises EArtError
// "<file>:<line>: ..." for a line it cannot take: a name that is not a safe relative name, an unknown kind or
// parameter, a parameter its kind does not take, a bad value, a bad size, a "_small" line without its full size (or a
// full size on another line), a name given twice, or two folders whose names differ only in letter case (they would
// be one folder in the game pack).
std::vector<CatalogueAsset> ReadArtCatalogue(std::string_view text, const std::string& fileName);

// The asset's picture; raises EArtError "<name>: ..." when the shape does not fit its size.
RgbaImage DrawPlaceholder(const CatalogueAsset& asset);

// Where the asset goes below the tree of the game pack: its name with "/" for "\".
std::filesystem::path TreePathOf(const CatalogueAsset& asset);

}  // namespace art
