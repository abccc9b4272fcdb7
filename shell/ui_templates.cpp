/*
 * Turns the text files of one interface look into lists of templates, composites and picture
 * sizes, and searches and measures them. LoadUITemplates fills the list its caller passes, whereas
 * FindTemplate searches UITemplateState.templates, so that list must be passed for lookups to see
 * the result. An element names a composite, its pieces name pictures, and the size list gives
 * their extent; MeasureTemplateElement follows this chain through GetCompPiece, so composites and
 * sizes must be loaded first. The loaders build file names from engine::InterfaceIndex when
 * called, so the index must not change between them.
 */
#include "shell/ui_templates.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/keyword_reader.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "platform/text.h"
#include "shell/ui_text_reader.h"

namespace shell {

TUITemplateState UITemplateState;

namespace {

AppliedLookResetHook appliedLookResetHook;

// The text from `from` (counted from 0) up to the last character but one; "" when the line ends before.
std::string CutTemplateText(const std::string& line, size_t from) {
    // The early return also keeps the unsigned subtraction below from wrapping. With from = 8,
    // "[Button Ok]" has 11 characters and yields the 2 characters "Ok", without the closing
    // bracket.
    if (line.size() <= from + 1) return {};
    return line.substr(from, line.size() - 1 - from);
}

// A quoted value without its first and last character.
std::string UnquotedTemplateValue(const std::string& line) {
    return line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
}

// What follows the opening line of an element, by kind.
enum class TemplateLine { Position, Repeats, RepeatAcross, Picture, Colour, Size };

// Describes one kind of element block as data: the order of `lines` is the order in which
// ReadTemplateElement consumes them, so a new kind needs only a rule here unless it brings a new
// sort of line.
struct TemplateKindRule {
    std::string_view opening;  // the line begins with it
    std::string_view kind;
    std::vector<TemplateLine> lines;
};

// The flow kinds come before their plain kinds, so that "[FrameFlow" is never taken for "[Frame".
const std::vector<TemplateKindRule>& TemplateKindRules() {
    using L = TemplateLine;
    static const std::vector<TemplateKindRule> rules = {
        {"[FrameFlow", "FrameFlow", {L::Position, L::Repeats, L::Picture}},
        {"[Frame", "Frame", {L::Position, L::Picture}},
        {"[ButtonFlow", "ButtonFlow", {L::Position, L::RepeatAcross, L::Picture, L::Colour}},
        {"[Button", "Button", {L::Position, L::Picture, L::Colour}},
        {"[Scrollbar", "Scrollbar", {L::Position, L::RepeatAcross, L::Picture}},
        {"[Checkbox", "Checkbox", {L::Position, L::Picture, L::Colour}},
        {"[Combobox", "Combobox", {L::Position, L::Picture}},
        {"[Area", "Area", {L::Position, L::Size}},
        {"[Text", "Text", {L::Position, L::Size, L::Colour}},
    };
    return rules;
}

// The first matching rule wins. The result points into a static vector that is not changed after
// its construction, so it stays valid while the file is read.
const TemplateKindRule* TemplateKindOf(const std::string& line) {
    for (const TemplateKindRule& rule : TemplateKindRules())
        if (line.starts_with(rule.opening)) return &rule;
    return nullptr;
}

OElement ReadTemplateElement(UITextReader& reader, const TemplateKindRule& rule, const std::string& opening) {
    OElement element;
    element.kind = std::string(rule.kind);
    // The name starts after the first blank and may hold further blanks; an opening line without
    // one leaves the element unnamed.
    const size_t blank = opening.find(' ');
    if (blank != std::string::npos) element.elementName = CutTemplateText(opening, blank + 1);
    // The "Area" rule has no Colour line, so its colour name is set here instead of read.
    if (rule.kind == "Area") element.colourName = "Button text";
    const std::string of = " of element \"" + element.elementName + "\"";
    for (TemplateLine line : rule.lines) {
        switch (line) {
            case TemplateLine::Position: {
                const std::vector<int32_t> v = reader.Numbers(2, "x and y" + of);
                element.x = v[0], element.y = v[1];
                break;
            }
            case TemplateLine::Repeats: {
                const std::vector<int32_t> v = reader.Numbers(2, "nx and ny" + of);
                element.nx = v[0], element.ny = v[1];
                break;
            }
            case TemplateLine::RepeatAcross: element.nx = reader.Numbers(1, "nx" + of)[0]; break;
            // Unlike the number lines, picture and colour lines are not checked: a missing line in
            // a block would shift the following ones into the wrong fields until a number line
            // fails.
            case TemplateLine::Picture: element.pictureName = UnquotedTemplateValue(reader.Line()); break;
            case TemplateLine::Colour: element.colourName = UnquotedTemplateValue(reader.Line()); break;
            case TemplateLine::Size: {
                const std::vector<int32_t> v = reader.Numbers(2, "width and height" + of);
                element.width = v[0], element.height = v[1];
                break;
            }
        }
    }
    reader.Line();  // the line after each block
    return element;
}

// Starts from an empty string, which GetInterfaceSide leaves untouched for an index outside 0 to
// 9; the dialog file is then "Interface\UIDlg.txt".
std::string InterfaceSideName() {
    std::string side;
    GetInterfaceSide(side);
    return side;
}

TUITemplateList ReadTemplateFile(const std::string& name) {
    TUITemplateList list;
    UITextReader reader(name);
    while (!reader.AtEnd()) {
        const std::string line = reader.Line();
        if (!line.starts_with("[TEMPLATE")) continue;
        TUITemplate& added = list.emplace_back();
        // "[TEMPLATE " is 10 characters long, so "[TEMPLATE Main]" gives "Main".
        added.name = CutTemplateText(line, 10);
        while (!reader.AtEnd()) {
            const std::string inner = reader.Line();
            // The closing line must match in full; any other line, even one with a trailing blank,
            // keeps the template open. Lines that open no known element are passed over.
            if (inner == "[end TEMPLATE]") break;
            if (const TemplateKindRule* rule = TemplateKindOf(inner))
                added.elements.push_back(ReadTemplateElement(reader, *rule, inner));
        }
    }
    return list;
}

std::string TemplateFileName() {
    return "Interface\\UIDlg" + InterfaceSideName() + ".txt";
}

// The value after the first "=" of a line (the whole line without one).
std::string SizeValueText(const std::string& line) {
    const size_t equals = line.find('=');
    return equals == std::string::npos ? line : line.substr(equals + 1);
}

// Takes one line from the reader and converts its value without surrounding blanks and tabs. The
// conversion error is raised again with the file and line added, since IntFromText sees only the
// text; LineNumber still refers to the line just read.
int32_t ReadSizeValue(UITextReader& reader) {
    std::string text = SizeValueText(reader.Line());
    const size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    try {
        return core::IntFromText(text);
    } catch (const core::ConversionError& e) {
        throw core::ConversionError(reader.Name() + ", line " + std::to_string(reader.LineNumber()) + ": " + e.what());
    }
}

// Signed overflow is undefined in C++, so the three helpers compute in unsigned and convert back:
// 2147483647 + 1 becomes -2147483648.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// DialogFrameSurfaces picks these entries by position, so their order must match the fields of
// TDialogFrameSurfaces.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> DialogFrameFiles = {{
    {"DFrameCorners", "Corners.tga"},
    {"DFrameHoriz", "Horizontal.tga"},
    {"DFrameVert", "Vertical.tga"},
    {"DFrameTexture", "Texture.tga"},
}};
constexpr int32_t DialogFrameColourKey = 255;

// Compares names exactly, unlike the template and composite lookups, and returns the first match
// in the engine's list.
engine::TSurf* FindGlobalSurfaceNamed(std::string_view name) {
    for (engine::TSurf* surface : engine::GlobalSurfaceList)
        if (surface->name == name) return surface;
    return nullptr;
}

}  // namespace

void GetInterfaceSide(std::string& side) {
    switch (engine::InterfaceIndex) {
        case 0: side = "Alien"; break;
        case 1:
        case 4:
        case 7: side = "Amer"; break;
        case 2:
        case 5:
        case 8: side = "Rus"; break;
        case 3:
        case 6:
        case 9: side = "Arab"; break;
        default: break;
    }
}

void LoadImageSizes() {
    // Read in full before the old list goes, so that a file that fails to read takes nothing away.
    std::vector<TImageSize> sizes;
    UITextReader reader("Interface\\" + InterfaceSideName() + "\\edit\\sizes.txt");
    while (!reader.AtEnd()) {
        // The line is taken before the end test, so a blank last line can be told from a block. A
        // blank line elsewhere is not skipped: it counts as the name line of a block.
        const std::string nameLine = reader.Line();
        // A blank line closing the file opens no block.
        if (reader.AtEnd() && nameLine.find_first_not_of(" \t") == std::string::npos) break;
        TImageSize size;
        size.name = SizeValueText(nameLine);
        size.width = ReadSizeValue(reader);
        size.height = ReadSizeValue(reader);
        reader.Line();
        sizes.push_back(std::move(size));
    }
    UITemplateState.imageSizes = std::move(sizes);
}

// The reset hook runs before the file is read, so the marker is reset even when reading then
// raises; `list` is assigned only after a successful read and keeps its old content otherwise.
void LoadUITemplates(TUITemplateList& list) {
    if (engine::InterfaceIndex == 0 && appliedLookResetHook) appliedLookResetHook();
    list = ReadTemplateFile(TemplateFileName());
}

void LoadUIComponents() {
    std::vector<TUIComposite> composites;
    UITextReader reader("Interface\\UIComp" + InterfaceSideName() + ".txt");
    while (!reader.AtEnd()) {
        const std::string line = reader.Line();
        if (!line.starts_with("[dialog")) continue;
        TUIComposite& added = composites.emplace_back();
        // "[dialog " is 8 characters long, so the name begins at the ninth.
        added.name = CutTemplateText(line, 8);
        const std::string of = " of composite \"" + added.name + "\"";
        const std::vector<int32_t> origin = reader.Numbers(2, "the origin" + of);
        // One line between the origin and the items is skipped unread.
        reader.Line();
        while (!reader.AtEnd()) {
            const std::string inner = reader.Line();
            if (inner.starts_with("[end]")) break;
            if (!inner.starts_with("[item")) continue;
            TComp piece;
            piece.fileName = UnquotedTemplateValue(reader.Line());
            const std::vector<int32_t> at = reader.Numbers(2, "x and y of a piece" + of);
            // Piece positions share the coordinates of the origin in the file: with origin 100, 50
            // a piece at 110, 45 is kept as 10, -5.
            piece.x = WrapSub(at[0], origin[0]);
            piece.y = WrapSub(at[1], origin[1]);
            // Kept exactly as it stands, with no quotes or blanks removed, because
            // MeasureTemplateElement compares it letter for letter with names such as "Left top".
            piece.pieceName = reader.Line();
            added.pieces.push_back(std::move(piece));
        }
    }
    UITemplateState.composites = std::move(composites);
}

AppliedLookResetHook SetAppliedLookResetHook(AppliedLookResetHook hook) {
    return std::exchange(appliedLookResetHook, std::move(hook));
}

// Parses the file afresh and leaves UITemplateState alone, so it works before any templates are
// loaded. Names used by several elements appear as often as they are used.
std::vector<std::string> TemplateColourNames() {
    std::vector<std::string> names;
    for (const TUITemplate& found : ReadTemplateFile(TemplateFileName())) {
        for (const OElement& element : found.elements) {
            if (element.kind == "ButtonFlow" || element.kind == "Button" || element.kind == "Checkbox" ||
                element.kind == "Text")
                names.push_back(element.colourName);
        }
    }
    return names;
}

// The pointer reaches into UITemplateState.templates and is good only until that list is replaced
// or emptied.
const TUITemplate* FindTemplate(std::string_view templateName) {
    for (const TUITemplate& found : UITemplateState.templates)
        if (platform::EqualsFolded(found.name, templateName)) return &found;
    return nullptr;
}

void FindTemplateElement(std::string_view templateName, std::string_view elementName, OElement& element) {
    const TUITemplate* found = FindTemplate(templateName);
    if (!found) return;
    for (const OElement& candidate : found->elements) {
        if (candidate.elementName == elementName) {
            CopyOElement(candidate, element);
            return;
        }
    }
}

// The origin is saved around the whole-struct assignment, so a field added to OElement is copied
// without a change here. Width, height and steps are overwritten, measured values included.
void CopyOElement(const OElement& source, OElement& destination) {
    const int32_t originX = destination.originX, originY = destination.originY;
    destination = source;
    destination.originX = originX;
    destination.originY = originY;
}

const TUIComposite* FindComposite(std::string_view name) {
    for (const TUIComposite& found : UITemplateState.composites)
        if (platform::EqualsFolded(found.name, name)) return &found;
    return nullptr;
}

std::optional<TCompPiece> GetCompPiece(std::string_view compositeName, size_t index) {
    const TUIComposite* composite = FindComposite(compositeName);
    if (!composite || index >= composite->pieces.size()) return std::nullopt;
    const TComp& piece = composite->pieces[index];
    TCompPiece out;
    out.x = piece.x;
    out.y = piece.y;
    std::string file = piece.fileName;
    // The replacement comes before the size lookup, so the size list must name the picture for the
    // actual screen width: at width 1280, "1024\Back.tga" is looked up as "1280\back.tga".
    if (file.starts_with("1024")) file = std::to_string(engine::DisplayState.screenWidth) + file.substr(4);
    out.fileName = platform::FoldLower(file);
    out.pieceName = piece.pieceName;
    for (const TImageSize& size : UITemplateState.imageSizes) {
        if (platform::EqualsFolded(size.name, out.fileName)) {
            out.width = size.width;
            out.height = size.height;
            break;
        }
    }
    return out;
}

// Makes one pass over the pieces, taking the smallest offsets as the origin and the farthest edges
// as the extent, with middle pieces repeated nx and ny times. Steps grow during the pass and edges
// already computed are not revisited, so middle pieces need to precede the right and bottom ones
// that rest on them.
void MeasureTemplateElement(OElement& element, bool nineSlice) {
    // The starting values lose against ordinary offsets. Without a composite or pieces nothing
    // replaces them, and the origin ends as 2147483647 in both directions while the size is 0.
    int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
    int32_t right = -std::numeric_limits<int32_t>::max(), bottom = right;
    bool rightSet = false, bottomSet = false;
    int32_t stepX = 0, stepY = 0;
    const int32_t nx = element.nx, ny = element.ny;
    auto widen = [&](int32_t value) {
        right = std::max(right, value);
        rightSet = true;
    };
    auto lower = [&](int32_t value) {
        bottom = std::max(bottom, value);
        bottomSet = true;
    };
    const TUIComposite* composite = FindComposite(element.pictureName);
    const size_t count = composite ? composite->pieces.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        const TCompPiece p = *GetCompPiece(element.pictureName, i);
        // With nineSlice clear, a kind such as "Button" matches none of the branches below, so the
        // piece affects the origin only; an empty kind is measured like "Left top".
        const std::string& name = nineSlice ? p.pieceName : element.kind;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        // The far edge of a piece after the middle column, or below the middle row, with the step found so far.
        const int32_t acrossRight = WrapAdd(WrapAdd(WrapMul(stepX, nx - 1), p.x), p.width);
        if (name.empty() || name == "Left top") {
            widen(WrapAdd(p.x, p.width));
            lower(WrapAdd(p.y, p.height));
        } else if (name == "Middle top") {
            // For nx = 3, a middle piece at x 10 and 20 wide sets stepX to 20 and the right edge
            // to 3 * 20 + 10 = 70. A right piece at x 30 and 10 wide then ends at 2 * 20 + 30 + 10
            // = 80.
            stepX = std::max(stepX, p.width);
            widen(WrapAdd(WrapMul(stepX, nx), p.x));
            lower(WrapAdd(p.y, p.height));
        } else if (name == "Right top") {
            widen(acrossRight);
            lower(WrapAdd(p.y, p.height));
        } else if (name == "Left middle") {
            stepY = std::max(stepY, p.height);
            widen(WrapAdd(p.x, p.width));
            lower(WrapAdd(WrapMul(stepY, ny), p.y));
        } else if (name == "Middle middle") {
            stepX = std::max(stepX, p.width);
            stepY = std::max(stepY, p.height);
            widen(WrapAdd(WrapMul(stepX, nx), p.x));
            lower(WrapAdd(WrapMul(stepY, ny), p.y));
        } else if (name == "Right middle") {
            stepY = std::max(stepY, p.height);
            widen(acrossRight);
            lower(WrapAdd(WrapMul(stepY, ny), p.y));
        } else if (name == "Left bottom") {
            widen(WrapAdd(p.x, p.width));
            // A bottom piece already lies below one middle row in the file, so only the ny - 1
            // extra rows push it down; ny = 1 leaves it in place.
            lower(WrapAdd(WrapAdd(WrapMul(stepY, ny - 1), p.y), p.height));
        } else if (name == "Middle bottom") {
            stepX = std::max(stepX, p.width);
            widen(WrapAdd(WrapMul(stepX, nx), p.x));
            lower(WrapAdd(WrapAdd(WrapMul(stepY, ny - 1), p.y), p.height));
        } else if (name == "Right bottom") {
            widen(acrossRight);
            lower(WrapAdd(WrapAdd(WrapMul(stepY, ny - 1), p.y), p.height));
        }
    }
    element.originX = minX;
    element.originY = minY;
    // The flag, not the value, tells whether an edge was found, so the starting value of `right`
    // does not enter the width.
    element.width = rightSet ? WrapSub(right, minX) : 0;
    element.height = bottomSet ? WrapSub(bottom, minY) : 0;
    element.stepX = stepX;
    element.stepY = stepY;
}

// Goes by its argument, not engine::InterfaceIndex, so the frame can be loaded for another look
// than the current one.
void LoadDialogFrameImages(int32_t interfaceIndex) {
    std::string folder;
    switch (interfaceIndex) {
        case 1:
        case 4:
        case 7: folder = "Amer\\"; break;
        case 2:
        case 5:
        case 8: folder = "Rus\\"; break;
        case 3:
        case 6:
        case 9: folder = "Arab\\"; break;
        default: break;
    }
    for (const auto& [name, file] : DialogFrameFiles) {
        engine::TSurf* surface = FindGlobalSurfaceNamed(name);
        // A surface still in the global list is reused and only given a new picture, so pointers
        // to it stay valid across a change of look. Nothing here deletes the surfaces.
        if (!surface) surface = new engine::TSurf(std::string(name), nullptr);
        surface->InitImage(folder + "Dialogs\\" + std::string(file));
        surface->colorKey = DialogFrameColourKey;
    }
}

TDialogFrameSurfaces DialogFrameSurfaces() {
    return {FindGlobalSurfaceNamed(DialogFrameFiles[0].first), FindGlobalSurfaceNamed(DialogFrameFiles[1].first),
            FindGlobalSurfaceNamed(DialogFrameFiles[2].first), FindGlobalSurfaceNamed(DialogFrameFiles[3].first)};
}

// The applied-look hook and the dialog-frame surfaces are left as they are; pointers got from
// FindTemplate and FindComposite end here.
void ResetUITemplates() {
    UITemplateState = {};
}

}  // namespace shell
