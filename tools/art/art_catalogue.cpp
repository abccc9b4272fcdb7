/*
 * Turns the text of an art catalogue into a list of assets, and each asset into a picture.
 * ReadArtCatalogue checks a line word by word, fills a CatalogueAsset and throws an EArtError with
 * the file and line at the first thing it refuses; a line for the small edition yields a second
 * asset for the full one. DrawPlaceholder then chooses the drawing by the asset's kind: the
 * cursors are made here from functions that colour one pixel at a time, the others by calls that
 * get the asset's fields. TreePathOf gives the place of the result in a folder tree. Nothing is
 * kept between calls, so the asset carries all that drawing needs.
 */
#include "tools/art/art_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "platform/paths.h"
#include "platform/text.h"
#include "tools/art/art_error.h"
#include "tools/art/art_info_pictures.h"

namespace art {
namespace {

// Anywhere in a name, folders included, this makes the asset one of the small edition.
constexpr std::string_view SmallMark = "_small";
// A kind needs an entry here and a branch in DrawPlaceholder; with only the entry, its line is
// read without complaint and the drawing throws. Kinds with parameters of their own also need
// their checks in ReadArtCatalogue.
const std::vector<std::string_view> CatalogueKinds = {"arrow",           "hourglass",   "cross",     "blank",
                                                      "panel",           "scrollbar",   "faceicons", "backdrop",
                                                      "treeshape",       "strip",       "iconsheet", "missionpicture",
                                                      "debriefingicons", "sidepicture", "medal",     "infopicture"};

// Six hexadecimal digits RRGGBB.
bool ReadCatalogueColour(std::string_view text, RgbaPixel& colour) {
    if (text.size() != 6) return false;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops without an error at the first character that is no digit, so "12G456" is
    // caught only by the end pointer.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // The casts keep the low byte of each shift: "FF8000" gives 255, 128 and 0. The colour is
    // always opaque.
    colour = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value), 255};
    return true;
}

// Some of the letters l, t, r, b, each once.
bool ReadCatalogueSides(std::string_view text, PanelSides& sides) {
    sides = {};
    for (char c : text) {
        bool* side = c == 'l'   ? &sides.left
                     : c == 't' ? &sides.top
                     : c == 'r' ? &sides.right
                     : c == 'b' ? &sides.bottom
                                : nullptr;
        // A side already set means a repeated letter, so "lt" passes while "ll" and "lx" fail.
        // After a failure sides may be half filled, and the caller has to drop it.
        if (!side || *side) return false;
        *side = true;
    }
    return !text.empty();
}

// Reads a pair of numbers from 1 to 65535 with an 'x' between them; cells= and icon= use it too.
// As 0 is never accepted, a 0 left in such a field means that it was not given. "1x2x3" fails,
// because the second number would have to be all of "2x3".
bool ReadSize(std::string_view text, int32_t& width, int32_t& height) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view digits, int32_t& value) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size() && value >= 1 && value <= 0xFFFF;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// The search starts from the beginning after every removal, so "bar_small_small" becomes "bar".
std::string WithoutSmall(std::string name) {
    for (size_t at; (at = name.find(SmallMark)) != std::string::npos;) name.erase(at, SmallMark.size());
    return name;
}

// --- drawing ---

// The colours of the cursor pictures. Colour 0 is the transparent colour, so nothing drawn is black.
constexpr RgbaPixel CursorOutline{64, 64, 64, 255};
constexpr RgbaPixel ArrowFill{255, 255, 255, 255};
constexpr RgbaPixel HourglassFrame{150, 100, 50, 255};
constexpr RgbaPixel HourglassGlass{210, 230, 250, 255};
constexpr RgbaPixel HourglassSand{230, 190, 90, 255};
constexpr RgbaPixel CrossFill{220, 40, 40, 255};

// Even-odd test of a point against a polygon.
bool InsidePolygon(const std::vector<std::pair<double, double>>& corners, double px, double py) {
    // Counts the edges to the right of the point; an odd number means inside. The first half of
    // the condition holds only when the two corners differ in height, which keeps the division
    // from meeting a zero.
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        auto [xi, yi] = corners[i];
        auto [xj, yj] = corners[j];
        if ((yi > py) != (yj > py) && px < xi + (py - yi) * (xj - xi) / (yj - yi)) inside = !inside;
    }
    return inside;
}

// A shape around the hot spot: the colour of the pixel (dx, dy) from it, or alpha 0 outside the shape.
using CursorShape = std::function<RgbaPixel(int32_t dx, int32_t dy)>;

// How far from the hot spot any shape reaches.
constexpr int32_t CursorReach = 30;

// Asks the shape for the colour of every pixel in a square around the hot spot. A shape reaching
// further than CursorReach would be cut off silently, so a larger one needs a larger reach.
RgbaImage DrawCursor(const CatalogueAsset& asset, const CursorShape& shape) {
    const int32_t spot = core::EditionConstantsOf(asset.edition).cursorHotSpot;
    RgbaImage image(asset.width, asset.height);
    for (int32_t dy = -CursorReach; dy <= CursorReach; ++dy)
        for (int32_t dx = -CursorReach; dx <= CursorReach; ++dx) {
            RgbaPixel colour = shape(dx, dy);
            if (colour.a == 0) continue;
            const int32_t x = spot + dx, y = spot + dy;
            // The outermost ring of the picture must stay transparent: a picture 32 pixels wide
            // takes shape pixels in columns 1 to 30. The outline pass below visits just that inner
            // area and reads the four neighbours without checking bounds.
            if (x < 1 || y < 1 || x >= asset.width - 1 || y >= asset.height - 1)
                throw EArtError(asset.name + ": the " + asset.kind + " does not fit " + std::to_string(asset.width) +
                                " x " + std::to_string(asset.height) + " pixels around the hot spot " +
                                std::to_string(spot) + ", " + std::to_string(spot) + " with a transparent edge");
            image.At(x, y) = colour;
        }
    // The outline: every pixel of the shape next to one outside it.
    const RgbaImage filled = image;
    for (int32_t y = 1; y < image.height - 1; ++y)
        for (int32_t x = 1; x < image.width - 1; ++x) {
            // The outline recolours the shape's own border pixels instead of adding new ones, so
            // the cursor keeps its extent and its transparent edge.
            if (filled.At(x, y).a == 0) continue;
            if (filled.At(x - 1, y).a == 0 || filled.At(x + 1, y).a == 0 || filled.At(x, y - 1).a == 0 ||
                filled.At(x, y + 1).a == 0)
                image.At(x, y) = CursorOutline;
        }
    return image;
}

RgbaPixel ArrowPixel(int32_t dx, int32_t dy) {
    // Corners from the tip, whose pixel is the shape's top-left one; the shape is tested at pixel centres.
    static const std::vector<std::pair<double, double>> corners = {{0, -0.5},    {0, 21},     {5, 16.5}, {9, 25},
                                                                   {12.5, 23.5}, {8.5, 15.5}, {15, 15.5}};
    // The first corner lies half a pixel above the tip so that the hot spot itself is drawn. At
    // height 0.5 the slanted edge is then at x 0.94, right of the pixel centre 0.5; from a corner
    // at (0, 0) it would be at 0.48 and leave that pixel out.
    return InsidePolygon(corners, dx + 0.5, dy + 0.5) ? ArrowFill : RgbaPixel{};
}

// The hot spot is the middle of the neck. Rows 10 to 12 above and below it are the frame's plates,
// 17 pixels wide.
RgbaPixel HourglassPixel(int32_t dx, int32_t dy) {
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    if (ay > 12) return {};
    if (ay >= 10) return ax <= 8 ? HourglassFrame : RgbaPixel{};
    // The half width grows from the neck in whole steps: 1 at row 0, 1 + 24 / 9 = 3 at row 4 and 7
    // at row 9, where the bulb is 15 pixels wide.
    if (ax > 1 + ay * 6 / 9) return {};
    // Sand at the top of the upper bulb and at the bottom of the lower one.
    return (dy <= -4 || dy >= 5) ? HourglassSand : HourglassGlass;
}

RgbaPixel CrossPixel(int32_t dx, int32_t dy) {
    if (std::abs(dx) > 10 || std::abs(dy) > 10) return {};
    // Two diagonal bands within a square of 21 pixels. (5, 3) is inside, since the difference is
    // 2; (5, 2) is not, with a difference of 3 and a sum of 7.
    return (std::abs(dx - dy) <= 2 || std::abs(dx + dy) <= 2) ? CrossFill : RgbaPixel{};
}

}  // namespace

// The assets come back in the order of the lines, a small one directly before its full one. One
// refused line ends the reading, so the caller never gets part of a list.
std::vector<CatalogueAsset> ReadArtCatalogue(std::string_view text, const std::string& fileName) {
    std::vector<CatalogueAsset> assets;
    std::map<std::string, int> names;            // folded name -> line
    std::map<std::string, std::string> folders;  // folded folder -> as first written
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // This never returns normally, and the code after each call counts on that: the substr
        // after the check for a closing quote needs a valid position.
        auto refuse = [&](const std::string& why) -> void {
            throw EArtError(fileName + ":" + std::to_string(number) + ": " + why);
        };
        // The remark is cut off before quotes are looked at, so a name cannot hold a '#' even
        // inside quotes. Blank lines and remarks still count in number, which keeps the messages
        // in step with the text.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words;
        // A name that holds blanks is written in double quotes.
        if (const size_t first = line.find_first_not_of(" \t"); first != std::string::npos && line[first] == '"') {
            const size_t close = line.find('"', first + 1);
            if (close == std::string::npos) refuse("a quoted name without its closing quote");
            words.push_back(line.substr(first + 1, close - first - 1));
            // The quoted name is taken out of the line and the rest is split as usual, so only the
            // first word can hold blanks.
            line.erase(0, close + 1);
        }
        std::istringstream wordsOfLine(line);
        // Splitting at white space also drops the carriage return that getline leaves on lines
        // ending in CR LF.
        for (std::string w; wordsOfLine >> w;) words.push_back(w);
        if (words.empty()) continue;
        if (words.size() < 3) refuse("a line names an asset, its kind and its size");

        CatalogueAsset asset;
        asset.name = words[0];
        asset.kind = words[1];
        asset.line = number;
        if (!platform::IsSafeDataName(asset.name)) refuse("not a relative name inside the game pack: " + asset.name);
        if (std::find(CatalogueKinds.begin(), CatalogueKinds.end(), asset.kind) == CatalogueKinds.end())
            refuse("unknown kind " + asset.kind);
        if (!ReadSize(words[2], asset.width, asset.height)) refuse("not a size WxH: " + words[2]);
        const bool small = asset.name.find(SmallMark) != std::string::npos;
        size_t next = 3;
        CatalogueAsset full;
        if (small) {
            // full takes over the kind and the line number, then gets its own name and size. In
            // "bar_small.tga panel 320x20 640x40 ..." the first size is for bar_small.tga and the
            // second for bar.tga. Its parameters are copied further down, once they have been
            // read.
            full = asset;
            full.name = WithoutSmall(asset.name);
            if (words.size() < 4 || !ReadSize(words[3], full.width, full.height))
                refuse("a \"_small\" asset gives the full edition's size after its own");
            next = 4;
        }
        const bool strip = asset.kind == "strip";
        const bool panel = asset.kind == "panel" || strip;
        const bool iconSheet = asset.kind == "iconsheet";
        const bool treeShape = asset.kind == "treeshape";
        const bool missionPicture = asset.kind == "missionpicture";
        const bool sidePicture = asset.kind == "sidepicture";
        const bool medal = asset.kind == "medal";
        const bool infoPicture = asset.kind == "infopicture";
        bool filled = false, edged = false;
        for (; next < words.size(); ++next) {
            const std::string& w = words[next];
            const size_t equals = w.find('=');
            const std::string key = equals == std::string::npos ? std::string() : w.substr(0, equals);
            // The view is made from w itself, which lives in words. Calling substr on the string
            // would make a temporary and leave value pointing at freed memory.
            const std::string_view value =
                equals == std::string::npos ? std::string_view() : std::string_view(w).substr(equals + 1);
            if (key == "bits") {
                if (w != "bits=16" && w != "bits=24" && w != "bits=32") refuse("bits are 16, 24 or 32: " + w);
                asset.bits = std::atoi(w.c_str() + 5);
            } else if (key == "cells") {
                if (!strip) refuse("the kind " + asset.kind + " takes no cells=");
                if (!ReadSize(value, asset.across, asset.down)) refuse("cells are AxD: " + w);
            } else if (key == "icon") {
                if (!iconSheet) refuse("the kind " + asset.kind + " takes no icon=");
                if (!ReadSize(value, asset.iconWidth, asset.iconHeight)) refuse("an icon is WxH: " + w);
            } else if (key == "shape") {
                if (!treeShape && !sidePicture && !infoPicture) refuse("the kind " + asset.kind + " takes no shape=");
                if (treeShape && !IsTreeShape(value)) refuse("unknown tree shape " + w);
                if (infoPicture && !IsInfoShape(value)) refuse("unknown info panel picture " + w);
                if (sidePicture && !IsSideEmblem(value)) refuse("unknown side emblem " + w);
                asset.shape = std::string(value);
            } else if (key == "label") {
                if (!missionPicture && !sidePicture && !strip) refuse("the kind " + asset.kind + " takes no label=");
                // A word holds no blank: "_" stands for one.
                std::string label(value);
                // "OUTPOST_7" becomes "OUTPOST 7" before the check, so the check and the drawing
                // both see blanks.
                std::replace(label.begin(), label.end(), '_', ' ');
                if (label.empty() || !IsMissionLabel(label)) refuse("a label is letters and digits: " + w);
                asset.label = label;
            } else if (key == "grow") {
                if (!medal) refuse("the kind " + asset.kind + " takes no grow=");
                const size_t slash = value.find('/');
                const std::string step(value.substr(0, slash)),
                    steps(slash == std::string::npos ? "" : value.substr(slash + 1));
                // At most three digits each, so atoi cannot overflow. "2/5" and "0/4" pass, "3/3"
                // and "1/0" do not; growSteps is thus at least 1 once given, and 0 later means
                // that grow= is absent.
                const bool digits = !step.empty() && !steps.empty() && step.size() < 4 && steps.size() < 4 &&
                                    step.find_first_not_of("0123456789") == std::string::npos &&
                                    steps.find_first_not_of("0123456789") == std::string::npos;
                if (digits) {
                    asset.growStep = std::atoi(step.c_str());
                    asset.growSteps = std::atoi(steps.c_str());
                }
                if (!digits || asset.growStep >= asset.growSteps) refuse("grow is N/M with N below M: " + w);
            } else if (key == "fill" || key == "edge" || key == "sides") {
                // Panels and strips take all three keys; tree shapes, mission and side pictures,
                // medals and info pictures take the two colours but no sides; the other kinds take
                // none of them.
                if (!panel && !((treeShape || missionPicture || sidePicture || medal || infoPicture) && key != "sides"))
                    refuse("the kind " + asset.kind + " takes no " + key + "=");
                if (key == "sides" && !ReadCatalogueSides(value, asset.sides))
                    refuse("sides are some of l, t, r, b, each once: " + w);
                if (key == "fill" && !ReadCatalogueColour(value, asset.fill)) refuse("not a colour RRGGBB: " + w);
                if (key == "edge" && !ReadCatalogueColour(value, asset.edge)) refuse("not a colour RRGGBB: " + w);
                // Every colour is a valid value, black too, so flags have to record whether one
                // was given.
                filled = filled || key == "fill";
                edged = edged || key == "edge";
            } else {
                refuse(equals == std::string::npos ? "not a parameter KEY=VALUE: " + w : "unknown parameter " + w);
            }
        }
        if (asset.bits == 0) refuse("no bits=16|24|32 for " + asset.name);
        // An edge colour is demanded of a panel only when it has a side to draw with it.
        const bool bordered = asset.sides.left || asset.sides.top || asset.sides.right || asset.sides.bottom;
        if (panel && !filled) refuse("no fill=RRGGBB for the panel " + asset.name);
        if (panel && bordered && !edged) refuse("no edge=RRGGBB for the sides of the panel " + asset.name);
        if (strip && asset.across == 0) refuse("no cells=AxD for the strip " + asset.name);
        if (iconSheet && asset.iconWidth == 0) refuse("no icon=WxH for the icon sheet " + asset.name);
        if (treeShape && (asset.shape.empty() || !filled)) refuse("a tree shape takes shape= and fill=RRGGBB");
        if (missionPicture && (asset.label.empty() || !filled || !edged))
            refuse("a mission picture takes label=, fill=RRGGBB and edge=RRGGBB");
        if (sidePicture && (asset.label.empty() || asset.shape.empty() || !filled || !edged))
            refuse("a side picture takes label=, shape=, fill=RRGGBB and edge=RRGGBB");

        if (infoPicture && (asset.shape.empty() || !filled || !edged))
            refuse("an info panel picture takes shape=, fill=RRGGBB and edge=RRGGBB");
        if (medal && (asset.growSteps == 0 || !filled || !edged))
            refuse("a medal takes grow=N/M, fill=RRGGBB and edge=RRGGBB");
        // A shape without its own edge colour draws its edge in its fill.
        if (treeShape && !edged) asset.edge = asset.fill;
        // Copied after the edge has been settled, so the full asset gets the same one. Any new
        // parameter needs a line here, or the full edition's picture is drawn without it.
        full.bits = asset.bits;
        full.fill = asset.fill;
        full.edge = asset.edge;
        full.sides = asset.sides;
        full.shape = asset.shape;
        full.label = asset.label;
        full.growStep = asset.growStep;
        full.growSteps = asset.growSteps;
        full.across = asset.across;
        full.down = asset.down;
        full.iconWidth = asset.iconWidth;
        full.iconHeight = asset.iconHeight;
        // full was copied from asset before this, so the Small set here does not reach it.
        asset.edition = small ? core::EditionKind::Small : core::EditionKind::Full;

        std::vector<CatalogueAsset> made = {asset};
        if (small) made.push_back(full);
        for (const CatalogueAsset& a : made) {
            // Names are compared without regard to case. A small line claims its full name too, so
            // a line of its own for that full asset is refused, whichever of the two comes first.
            const std::string folded = platform::FoldUpper(a.name);
            if (auto seen = names.find(folded); seen != names.end())
                refuse(a.name + " is made on line " + std::to_string(seen->second) + " already");
            names.emplace(folded, number);
            const std::vector<std::string> parts = platform::SplitName(a.name);
            std::string folder;
            for (size_t i = 0; i + 1 < parts.size(); ++i) {
                folder += (i ? "\\" : "") + parts[i];
                // Each leading folder is checked, the last part being the file: parts A, B and
                // c.tga give A and A\B. emplace keeps the first spelling, so a later "a" is
                // refused. Where file names are case sensitive the two would become separate
                // folders.
                auto [it, added] = folders.emplace(platform::FoldUpper(folder), folder);
                if (!added && it->second != folder)
                    refuse("the folder " + folder + " differs from " + it->second + " only in letter case");
            }
            assets.push_back(a);
        }
    }
    return assets;
}

// The asset's bits have no part in this; the picture is RGBA whatever they say. Only the cursors
// look at the edition, to find their hot spot.
RgbaImage DrawPlaceholder(const CatalogueAsset& asset) {
    if (asset.kind == "arrow") return DrawCursor(asset, ArrowPixel);
    if (asset.kind == "hourglass") return DrawCursor(asset, HourglassPixel);
    if (asset.kind == "cross") return DrawCursor(asset, CrossPixel);
    if (asset.kind == "blank") return RgbaImage(asset.width, asset.height);
    if (asset.kind == "strip")
        return DrawStrip(asset.name, asset.width, asset.height, asset.across, asset.down, asset.fill, asset.edge,
                         asset.sides, asset.label);
    if (asset.kind == "iconsheet")
        return DrawIconSheet(asset.name, asset.width, asset.height, asset.iconWidth, asset.iconHeight);
    if (asset.kind == "panel") return DrawPanel(asset.width, asset.height, asset.fill, asset.edge, asset.sides);
    if (asset.kind == "scrollbar") return DrawScrollbarPicture(asset.name, asset.width, asset.height);
    if (asset.kind == "faceicons") return DrawFaceIcons(asset.name, asset.width, asset.height);
    if (asset.kind == "debriefingicons") return DrawDebriefingIcons(asset.name, asset.width, asset.height);
    if (asset.kind == "backdrop") return DrawBackdrop(asset.width, asset.height);
    if (asset.kind == "missionpicture")
        return DrawMissionPicture(asset.name, asset.width, asset.height, asset.fill, asset.edge, asset.label);
    if (asset.kind == "sidepicture")
        return DrawSidePicture(asset.name, asset.width, asset.height, asset.fill, asset.edge, asset.shape, asset.label);

    if (asset.kind == "medal")
        return DrawMedal(asset.name, asset.width, asset.height, asset.fill, asset.edge, asset.growStep,
                         asset.growSteps);
    if (asset.kind == "infopicture")
        return DrawInfoPicture(asset.name, asset.shape, asset.width, asset.height, asset.fill, asset.edge);
    if (asset.kind == "treeshape")
        return DrawTreeShape(asset.name, asset.shape, asset.width, asset.height, asset.fill, asset.edge);
    // Assets from ReadArtCatalogue have a kind from CatalogueKinds and are all handled above; this
    // catches one put together in another way.
    throw EArtError(asset.name + ": unknown kind " + asset.kind);
}

std::filesystem::path TreePathOf(const CatalogueAsset& asset) {
    std::filesystem::path path;
    // Joining part by part leaves the separator to the platform. An absolute part would replace
    // the path built so far, so the name should have passed ReadArtCatalogue's check for relative
    // names.
    for (const std::string& part : platform::SplitName(asset.name)) path /= part;
    return path;
}

}  // namespace art
