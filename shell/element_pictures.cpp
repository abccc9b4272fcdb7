/*
 * Turns an interface element into child controls of a widget and keeps them reachable by a string
 * key. BuildElementPictures frees what the key held, creates the composite's piece controls and
 * the caption in the parent, and then files their handles in ElementPictureRegistry. Showing,
 * moving and freeing look the group up by the full joined key, whereas building takes the parts of
 * that key. The parent may destroy the controls at any time, so a handle is asked for its control
 * at the moment of use.
 */
#include "shell/element_pictures.h"

#include <utility>

#include "core/text_sources.h"
#include "platform/text.h"
#include "shell/dx_widgets.h"

namespace shell {

std::map<std::string, TElementPictureGroup> ElementPictureRegistry;

namespace {

bool IsCornerPiece(std::string_view name) {
    return name == "Left top" || name == "Right top" || name == "Left bottom" || name == "Right bottom";
}
// "Middle middle" belongs to the middle column and to the middle row, so that piece is stretched
// both ways.
bool IsMiddleColumnPiece(std::string_view name) {
    return name == "Middle top" || name == "Middle middle" || name == "Middle bottom";
}
bool IsMiddleRowPiece(std::string_view name) {
    return name == "Left middle" || name == "Middle middle" || name == "Right middle";
}
// Right pieces are shifted in x; "Right middle" is also a row piece, so it is shifted and
// stretched in height.
bool IsRightPiece(std::string_view name) {
    return name == "Right top" || name == "Right middle" || name == "Right bottom";
}
bool IsBottomPiece(std::string_view name) {
    return name == "Left bottom" || name == "Middle bottom" || name == "Right bottom";
}

// Keeps the low 32 bits of a 64-bit result: 0x100000005 becomes 5. The sums are made in 64 bits so
// that they cannot overflow as signed 32-bit values.
int32_t PieceWrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

std::string ElementPictureKey(std::string_view templateName, std::string_view pictureName, std::string_view key) {
    return std::string(templateName) + " " + std::string(pictureName) + " " + std::string(key);
}

void BuildElementPictures(std::string_view templateName, OElement& element, std::string_view key, bool piecePositions,
                          TDXControl* parent, bool offset, bool measure) {
    const std::string groupKey = ElementPictureKey(templateName, element.pictureName, key);
    // Done before the composite is looked up, so the old controls go even if the new group ends up
    // empty.
    FreeElementPictures(groupKey);
    TElementPictureGroup group;

    // Without a composite there are no pieces and no measuring; the element can still get a
    // caption below.
    if (const TUIComposite* composite = FindComposite(element.pictureName)) {
        // Has to precede the loop, which places and sizes the pieces by the element's steps and
        // repeat counts.
        if (measure) MeasureTemplateElement(element, true);
        std::string side;
        GetInterfaceSide(side);
        const size_t count = composite->pieces.size();
        for (size_t i = 0; i < count; ++i) {
            const TCompPiece p = *GetCompPiece(element.pictureName, i);
            const std::string& name = piecePositions ? p.pieceName : element.kind;
            int64_t x = p.x, y = p.y;
            if (offset) x += element.x, y += element.y;
            // The composite describes a single repeat, so the far pieces move out by the extra
            // ones: a step of 16 with nx 5 adds 64, and nx 1 adds nothing.
            if (IsRightPiece(name)) x += int64_t{element.stepX} * (int64_t{element.nx} - 1);
            if (IsBottomPiece(name)) y += int64_t{element.stepY} * (int64_t{element.ny} - 1);
            TImg img;
            img.x = PieceWrap(x);
            img.y = PieceWrap(y);
            img.pictureName = p.fileName;
            TDXImage2* control = nullptr;
            // Corners and nameless pieces keep their own size and are not tiled.
            if (name.empty() || IsCornerPiece(name)) {
                control =
                    TDXControl::Create<TDXImage2>(parent, img.x, img.y, p.width, p.height, "Img(" + p.fileName + ")");
            } else {
                // Matches the shift of the right pieces: with step 16 and nx 5 a middle column
                // piece becomes 80 wide. A piece that is not in the middle keeps its own width,
                // and the height follows the same rule by rows.
                const int32_t w = IsMiddleColumnPiece(name) ? PieceWrap(int64_t{element.nx} * element.stepX) : p.width;
                const int32_t h = IsMiddleRowPiece(name) ? PieceWrap(int64_t{element.ny} * element.stepY) : p.height;
                control = TDXControl::Create<TDXImage2>(parent, img.x, img.y, w, h, "Img(" + p.fileName + ")");
                control->tile = true;
            }
            img.piece = ControlHandle<TDXImage2>(control);
            group.push_back(std::move(img));
            const std::string file = "Interface\\" + side + "\\edit\\" + p.fileName + ".tga";
            // "|": the name as it stands, not below the interface folder.
            if (core::GamePakHasEntry(file)) control->LoadImage("|" + file, ElementPieceColourKey);
        }
    }

    // The colour name decides whether there is a caption control; an empty caption text still gets
    // one.
    if (!element.colourName.empty()) {
        TImg img;
        // Integer halves: an element of 101 x 31 gives (50, 15).
        img.x = element.width / 2;
        img.y = element.height / 2;
        TText* caption = TDXControl::Create<TText>(parent, img.x, img.y, element.width, element.height, "Caption");
        caption->centre = true;
        // No caption: no text (rather than the text control's own placeholder).
        caption->text = platform::Utf8ToUtf16(element.caption);
        caption->colorName = element.colourName;
        img.caption = ControlHandle<TText>(caption);
        group.push_back(std::move(img));
    }

    ElementPictureRegistry[groupKey] = std::move(group);
}

void ShowElementPictures(std::string_view key, bool flag) {
    const auto found = ElementPictureRegistry.find(std::string(key));
    if (found == ElementPictureRegistry.end()) return;
    for (const TImg& img : found->second) {
        // An entry made by BuildElementPictures has either a piece or a caption, so one of the two
        // handles is none.
        if (TDXImage2* piece = img.piece.Get()) piece->SetVisible(flag);
        if (TText* caption = img.caption.Get()) caption->SetVisible(flag);
    }
}

void MoveElementPictures(std::string_view key, int32_t x, int32_t y) {
    const auto found = ElementPictureRegistry.find(std::string(key));
    if (found == ElementPictureRegistry.end()) return;
    for (const TImg& img : found->second) {
        // Writes the position straight into the control; the x and y kept in the group stay as
        // they were at building.
        if (TDXImage2* piece = img.piece.Get()) piece->left = x, piece->top = y;
        if (TText* caption = img.caption.Get()) caption->left = x, caption->top = y;
    }
}

void FreeElementPictures(std::string_view key) {
    const auto found = ElementPictureRegistry.find(std::string(key));
    if (found == ElementPictureRegistry.end()) return;
    // Taken out of the registry first: a destroyed control cannot reach the group again.
    const TElementPictureGroup group = std::move(found->second);
    ElementPictureRegistry.erase(found);
    for (const TImg& img : group) {
        // Asked item by item, so a control that went away together with an earlier one reads as
        // none and is skipped.
        if (TDXImage2* piece = img.piece.Get()) piece->Destroy();
        if (TText* caption = img.caption.Get()) caption->Destroy();
    }
}

}  // namespace shell
