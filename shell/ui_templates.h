// The interface templates of a side look: the dialog templates (skinned screen elements by template and element
// name), the composite pictures they are drawn from (pieces placed round a nine-slice frame, or plain pieces), and
// the picture sizes; finding, copying and measuring elements; the side folder of the look and the four dialog-frame
// pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class TSurf;
}

namespace shell {

// One element of a dialog template.
struct OElement {
    int32_t x = 0;  // position in its dialog
    int32_t y = 0;
    int32_t originX = 0;  // measured: the smallest piece offsets of its composite
    int32_t originY = 0;
    int32_t nx = 0;  // repeat counts of the middle pieces across and down
    int32_t ny = 0;
    int32_t width = 0;  // from the file for "Area" and "Text", measured for the others
    int32_t height = 0;
    int32_t stepX = 0;  // measured: the widest middle-column piece and the tallest middle-row piece
    int32_t stepY = 0;
    std::string
        kind;  // "FrameFlow", "Frame", "ButtonFlow", "Button", "Scrollbar", "Checkbox", "Combobox", "Area", "Text"
    std::string elementName;
    std::string pictureName;  // the composite that draws it
    std::string caption;      // set by the widgets, never by the file
    std::string colourName;   // interface text colour (and font) of the caption
};

struct TUITemplate {
    std::string name;
    std::vector<OElement> elements;  // in file order
};
// The templates in file order; a name given twice is found at its first place.
using TUITemplateList = std::vector<TUITemplate>;

// One piece of a composite picture.
struct TComp {
    int32_t x = 0;  // relative to the composite's origin
    int32_t y = 0;
    std::string
        pieceName;  // one of the nine slice positions ("Left top" .. "Right bottom"), or empty for a plain piece
    std::string fileName;
};
struct TUIComposite {
    std::string name;
    std::vector<TComp> pieces;  // in file order
};

struct TImageSize {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
};

// The lists of the look loaded last.
struct TUITemplateState {
    TUITemplateList templates;
    std::vector<TUIComposite> composites;
    std::vector<TImageSize> imageSizes;
};
extern TUITemplateState UITemplateState;

// The side folder of InterfaceIndex: 0 "Alien"; 1, 4, 7 "Amer"; 2, 5, 8 "Rus"; 3, 6, 9 "Arab"; any other index
// leaves `side` as it is.
void GetInterfaceSide(std::string& side);

// "Interface\" + side + "\edit\sizes.txt": blocks of four lines (name, width, height, a skipped line), each value the
// text after the first "=" of its line. A width or height that is not a decimal integer raises core::ConversionError
// naming the file and the line. The old list is
// replaced once the file is read.
void LoadImageSizes();
// "Interface\UIDlg" + side + ".txt" into `list`, replaced once read. At interface index 0 the game screen's
// applied-look marker is reset first. A value line that does not hold its integers raises an error naming the file and
// the line.
void LoadUITemplates(TUITemplateList& list);
// "Interface\UIComp" + side + ".txt" (the old list replaced once read). Piece offsets are kept relative to the origin.
void LoadUIComponents();
// Each of the three files missing raises the text driver's InOutError 5 "Cannot open " + its name.

// Resets the game screen's applied-look marker; none installed: nothing to reset. Returns the previous hook.
using AppliedLookResetHook = std::function<void()>;
AppliedLookResetHook SetAppliedLookResetHook(AppliedLookResetHook hook);

// The colour names of the text-drawing elements (kinds ButtonFlow, Button, Checkbox, Text) of the current look's
// dialog templates, read from its file, in file order: what the font survey lists.
std::vector<std::string> TemplateColourNames();

// The template found by name without regard to case (its first place), the element by exact name.
const TUITemplate* FindTemplate(std::string_view templateName);
// Copies the element into `element` (CopyOElement); when the template or the element is missing, `element` stays.
void FindTemplateElement(std::string_view templateName, std::string_view elementName, OElement& element);
// Every field but the origin.
void CopyOElement(const OElement& source, OElement& destination);

// The composite of that name (without regard to case), or none.
const TUIComposite* FindComposite(std::string_view name);

struct TCompPiece {
    int32_t x = 0;
    int32_t y = 0;
    std::string fileName;  // a leading "1024" replaced by the screen width, then lower-cased
    std::string pieceName;
    int32_t width = 0;  // from the image size list; 0 x 0 when the picture is not listed
    int32_t height = 0;
};
// The piece `index` of the composite; none when the composite or the piece is missing.
std::optional<TCompPiece> GetCompPiece(std::string_view compositeName, size_t index);

// Origin, size and steps of the element from its composite's pieces, in file order. With `nineSlice` clear every
// piece takes the element's kind as its name. Sums wrap in 32 bits; a width or height that no piece sets is 0.
void MeasureTemplateElement(OElement& element, bool nineSlice);

// The dialog-frame surfaces "DFrameCorners", "DFrameHoriz", "DFrameVert" and "DFrameTexture" (colour key 255),
// made on first use (or again after the display freed them) and given the look's pictures: "Dialogs\Corners.tga",
// "Horizontal.tga", "Vertical.tga" and "Texture.tga" below "Rus\" for 2, 5, 8, "Arab\" for 3, 6, 9, "Amer\" for 1, 4, 7
// and no folder otherwise.
void LoadDialogFrameImages(int32_t interfaceIndex);
struct TDialogFrameSurfaces {
    engine::TSurf* corners = nullptr;
    engine::TSurf* horizontal = nullptr;
    engine::TSurf* vertical = nullptr;
    engine::TSurf* texture = nullptr;
};
// The four surfaces as they are now (none for one not made, or freed since).
TDialogFrameSurfaces DialogFrameSurfaces();

// Empties the three lists (tests).
void ResetUITemplates();

}  // namespace shell
