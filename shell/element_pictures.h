// The element picture groups of the skinned widgets: for one state of a widget, a picture control per piece of the
// element's composite (corners at their size, middle pieces tiled across the repeat counts) and a caption control,
// all children of the widget, registered under a key so that they can be shown, hidden, moved and rebuilt together.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dx_control.h"
#include "shell/dx_image2.h"
#include "shell/ui_templates.h"

namespace shell {

class TText;

// One control of a group. The handles read as none once their control is destroyed (with its parent, say).
struct TImg {
    int32_t x = 0;  // where it was placed in the parent
    int32_t y = 0;
    std::string pictureName;
    ControlHandle<TDXImage2> piece;
    ControlHandle<TText> caption;
};
using TElementPictureGroup = std::vector<TImg>;

// The groups by key (compared exactly): template name + " " + the element's picture name + " " + the widget's key.
extern std::map<std::string, TElementPictureGroup> ElementPictureRegistry;

std::string ElementPictureKey(std::string_view templateName, std::string_view pictureName, std::string_view key);

// Builds the group of `element` in `parent` under the key made of `templateName`, the element's picture name and
// `key`, first freeing the group the key had. With `measure` the element is measured (nine-slice) first. Each piece
// takes its slice name when `piecePositions` is set, else the element's kind (so that it counts as neither corner
// nor middle). With `offset` the pieces are moved by the element's x and y. A piece's picture is
// "Interface\" + side + "\edit\" + file + ".tga" of the game pack when the pack holds it; otherwise the piece shows
// nothing. An element with a colour name gets a caption control centred on the element's centre.
void BuildElementPictures(std::string_view templateName, OElement& element, std::string_view key, bool piecePositions,
                          TDXControl* parent, bool offset, bool measure);
// Shows or hides every control of the group; an unknown key does nothing.
void ShowElementPictures(std::string_view key, bool flag);
// Moves every control of the group to (x, y) in its parent; an unknown key does nothing.
void MoveElementPictures(std::string_view key, int32_t x, int32_t y);
// Destroys the controls of the group still there and forgets the key; an unknown key does nothing.
void FreeElementPictures(std::string_view key);

// The colour key the piece pictures are loaded with.
inline constexpr int32_t ElementPieceColourKey = 255;

}  // namespace shell
