// tvfont: renders the bitmap fonts of the default game pack from outline faces, with FreeType.
//
//   tvfont make LIST FACES FOLDER        writes every font of LIST to FOLDER + its name (no extension)
//   tvfont show LIST FACES NAME TEXT     prints the rendering of each code unit of TEXT (UTF-8) in font NAME
//   tvfont sheet OUT [FACES]             writes the glyph sheet of the ASCII videos to OUT
//   tvfont credits TEXT FACES FOLDER     writes the credits files tit1.bin and tit2.bin of TEXT to FOLDER
//
// Each line of LIST names a font, the face file in the folder FACES it is rendered from and its pixel size; blank
// lines and lines starting with "#" are skipped. A font holds the code units U+0020-U+007E, U+00A0-U+017F and the
// punctuation of CodeUnits below. A code unit's cell is the glyph's advance wide and the line height (ascender plus
// descender) high, with the glyph on the baseline, a pixel set where FreeType's monochrome rendering sets it; pixels
// outside the cell are left out. Cells with the same width and bitmap share the bitmap of the first of them. The
// font's name field is its face and size ("DejaVu Sans Bold 10"). "show" prints, per code unit, "U+XXXX WxH" and then
// H rows of W characters, "#" set and "." empty.
//
// The glyph sheet is an 8-bit BMP of 14 rows of 16 glyphs of 8 x 15 pixels (128 x 210), colour 0 black and 1 white:
// glyph g at (8 (g mod 16), 15 (g div 16)). The printable ASCII characters are rendered at their codes from
// DejaVuSansMono.ttf of FACES (the system's DejaVu folder when none is given), the shading blocks 176 to 178 and the
// full block 219 are drawn as patterns, and the other glyphs are blank.
//
// The credits (the format of TEXT is described in data/texts/credits.txt) are one 44-byte record a line in tit1.bin,
// closed by a record of type 0, and the renditions' pixels one after the other in tit2.bin, each row after row from
// the top, two bytes a pixel: the background weight K, then the text weight T. A line is rendered anti-aliased in
// its type's size (36 pixels the title, 26 a heading, 20 a subheading, 16 a line of names and a closing line) from
// DejaVuSans (DejaVuSans-Oblique a closing line) into a cell of its advance and its line height with a margin of
// HaloRadius all round: T is FreeType's coverage; K is 255 less the coverage widened by HaloRadius (the largest
// coverage within it), a dark halo that keeps the text readable on any background. A line with two renditions is
// rendered in that face (rendition 1) and in its bold form (rendition 2), both as high as the higher. Record: type
// byte, 15 bytes 0, the single-rendition flag (1, or 0 for two renditions), 3 bytes 0, then the signed widths of
// renditions 1 and 2, their heights and their offsets into tit2.bin (rendition 2's all 0 for a single one). A blank
// line is a record of type 32 without pixels.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/byte_io.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "tools/tool_usage.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view UsageText =
    "usage: tvfont make LIST FACES FOLDER\n"
    "       tvfont show LIST FACES NAME TEXT\n"
    "       tvfont sheet OUT [FACES]\n"
    "       tvfont credits TEXT FACES FOLDER\n";

class FontToolError : public platform::Error {
public:
    using platform::Error::Error;
};

std::vector<char16_t> CodeUnits() {
    std::vector<char16_t> codes;
    for (char16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (char16_t c = 0xA0; c <= 0x17F; ++c) codes.push_back(c);
    for (char16_t c : {0x2013, 0x2014}) codes.push_back(c);
    for (char16_t c = 0x2018; c <= 0x201E; ++c) codes.push_back(c);
    for (char16_t c : {0x2022, 0x2026, 0x20AC}) codes.push_back(c);
    return codes;
}

struct FontLine {
    std::string name;
    std::string face;
    uint32_t size = 0;
};

std::vector<FontLine> ReadFontList(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw FontToolError("cannot read " + path.string());
    std::vector<FontLine> fonts;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        FontLine font;
        std::string size, extra;
        if (!(words >> font.name >> font.face >> size) || (words >> extra) ||
            size.find_first_not_of("0123456789") != std::string::npos || size.size() > 4 || std::stoul(size) == 0) {
            throw FontToolError(path.string() + " line " + std::to_string(number) +
                                ": want a name, a face file and a pixel size");
        }
        font.size = static_cast<uint32_t>(std::stoul(size));
        fonts.push_back(font);
    }
    return fonts;
}

// One rendered code unit: its cell, row after row, 1 set and 0 empty.
struct Cell {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

class FaceRenderer {
public:
    FaceRenderer(const fs::path& file, uint32_t pixelSize) {
        if (FT_Init_FreeType(&library_) != 0) throw FontToolError("FreeType does not start");
        if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw FontToolError("cannot open the face " + file.string());
        }
        if (FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0) {
            Close();
            throw FontToolError(file.string() + " has no size " + std::to_string(pixelSize));
        }
        ascender_ = static_cast<int32_t>((face_->size->metrics.ascender + 63) >> 6);
        descender_ = static_cast<int32_t>((-face_->size->metrics.descender + 63) >> 6);
        std::string style = face_->style_name ? face_->style_name : "";
        name_ = std::string(face_->family_name ? face_->family_name : "?");
        if (!style.empty() && style != "Book" && style != "Regular") name_ += " " + style;
        name_ += " " + std::to_string(pixelSize);
        file_ = file.string();
    }
    ~FaceRenderer() { Close(); }
    FaceRenderer(const FaceRenderer&) = delete;
    FaceRenderer& operator=(const FaceRenderer&) = delete;

    const std::string& Name() const { return name_; }
    int32_t LineHeight() const { return ascender_ + descender_; }

    Cell Render(char16_t code) {
        const FT_UInt index = FT_Get_Char_Index(face_, code);
        if (index == 0) throw FontToolError(file_ + " has no glyph for " + CodeName(code));
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            throw FontToolError(file_ + " cannot render " + CodeName(code));
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0)
            throw FontToolError(file_ + " gave no monochrome bitmap for " + CodeName(code));
        Cell cell;
        cell.width = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        cell.height = LineHeight();
        if (cell.width < 0 || cell.width > 0x7FFF) throw FontToolError("bad advance for " + CodeName(code));
        cell.pixels.assign(static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height), 0);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            const int32_t y = ascender_ - slot->bitmap_top + static_cast<int32_t>(row);
            for (unsigned column = 0; column < bitmap.width; ++column) {
                if (!(bits[column / 8] & (0x80 >> (column % 8)))) continue;
                const int32_t x = slot->bitmap_left + static_cast<int32_t>(column);
                if (x < 0 || y < 0 || x >= cell.width || y >= cell.height) continue;
                cell.pixels[static_cast<size_t>(y) * static_cast<size_t>(cell.width) + static_cast<size_t>(x)] = 1;
            }
        }
        return cell;
    }

    static std::string CodeName(char16_t code) {
        char text[8];
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
        return text;
    }

private:
    void Close() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
        face_ = nullptr;
        library_ = nullptr;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int32_t ascender_ = 0;
    int32_t descender_ = 0;
    std::string name_;
    std::string file_;
};

const FontLine& FindFont(const std::vector<FontLine>& fonts, const std::string& name) {
    for (const FontLine& font : fonts)
        if (font.name == name) return font;
    throw FontToolError("the list has no font " + name);
}

// The font file of one font of the list.
std::vector<uint8_t> MakeFontFile(const FontLine& font, const fs::path& faces) {
    FaceRenderer renderer(faces / font.face, font.size);
    const std::vector<char16_t> codes = CodeUnits();
    if (renderer.LineHeight() <= 0 || renderer.LineHeight() > 0x7FFF)
        throw FontToolError(font.name + ": bad line height " + std::to_string(renderer.LineHeight()));
    platform::ByteWriter out;
    std::string name = renderer.Name().substr(0, 63);
    out.String(name);
    out.Zeros(64 - name.size());
    out.U16(static_cast<uint16_t>(codes.size()));
    out.U16(0);
    out.U16(static_cast<uint16_t>(renderer.LineHeight()));
    // The first code unit of each width and bitmap.
    std::map<std::pair<int32_t, std::vector<uint8_t>>, char16_t> owners;
    for (char16_t code : codes) {
        Cell cell = renderer.Render(code);
        auto [owner, added] = owners.try_emplace({cell.width, cell.pixels}, code);
        out.U16(code);
        out.I16(static_cast<int16_t>(cell.width));
        out.I16(static_cast<int16_t>(cell.height));
        out.U16(owner->second);
        if (added) out.Bytes(cell.pixels);
    }
    return out.Take();
}

int Make(const std::vector<std::string>& args) {
    if (args.size() != 3) throw FontToolError("usage: tvfont make LIST FACES FOLDER");
    const std::vector<FontLine> fonts = ReadFontList(args[0]);
    fs::create_directories(args[2]);
    for (const FontLine& font : fonts) {
        const std::vector<uint8_t> file = MakeFontFile(font, args[1]);
        platform::WriteFileAtomic(fs::path(args[2]) / font.name, file);
    }
    return 0;
}

int Show(const std::vector<std::string>& args) {
    if (args.size() != 4) throw FontToolError("usage: tvfont show LIST FACES NAME TEXT");
    const std::vector<FontLine> fonts = ReadFontList(args[0]);
    const FontLine& font = FindFont(fonts, args[2]);
    FaceRenderer renderer(fs::path(args[1]) / font.face, font.size);
    for (char16_t code : platform::Utf8ToUtf16(args[3])) {
        const Cell cell = renderer.Render(code);
        std::cout << FaceRenderer::CodeName(code) << ' ' << cell.width << 'x' << cell.height << '\n';
        for (int32_t y = 0; y < cell.height; ++y) {
            for (int32_t x = 0; x < cell.width; ++x)
                std::cout << (cell.pixels[static_cast<size_t>(y) * static_cast<size_t>(cell.width) + x] ? '#' : '.');
            std::cout << '\n';
        }
    }
    return 0;
}

// The glyph sheet: one byte a pixel, rows from the top.
constexpr int32_t SheetGlyphWidth = 8, SheetGlyphHeight = 15, SheetColumns = 16, SheetRows = 14;
constexpr int32_t SheetWidth = SheetGlyphWidth * SheetColumns, SheetHeight = SheetGlyphHeight * SheetRows;
// The row of the glyph cell the characters stand on.
constexpr int32_t SheetBaseline = 11;

std::vector<uint8_t> SheetPixels(const fs::path& faces) {
    std::vector<uint8_t> pixels(static_cast<size_t>(SheetWidth * SheetHeight), 0);
    auto set = [&](int32_t glyph, int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= SheetGlyphWidth || y >= SheetGlyphHeight) return;
        const int32_t px = SheetGlyphWidth * (glyph % SheetColumns) + x;
        const int32_t py = SheetGlyphHeight * (glyph / SheetColumns) + y;
        pixels[static_cast<size_t>(py * SheetWidth + px)] = 1;
    };
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const fs::path file = faces / "DejaVuSansMono.ttf";
    if (FT_Init_FreeType(&library) != 0) throw FontToolError("FreeType does not start");
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, 13) != 0) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        throw FontToolError("cannot open the face " + file.string());
    }
    for (int32_t code = 0x21; code <= 0x7E; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) continue;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column)
                if (bits[column / 8] & (0x80 >> (column % 8)))
                    set(code, slot->bitmap_left + static_cast<int32_t>(column),
                        SheetBaseline - slot->bitmap_top + static_cast<int32_t>(row));
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // Light, medium and dark shade, and the full block.
    for (int32_t y = 0; y < SheetGlyphHeight; ++y)
        for (int32_t x = 0; x < SheetGlyphWidth; ++x) {
            if (x % 2 == 0 && y % 2 == 0) set(176, x, y);
            if ((x + y) % 2 == 0) set(177, x, y);
            if (!(x % 2 == 1 && y % 2 == 1)) set(178, x, y);
            set(219, x, y);
        }
    return pixels;
}

// An uncompressed 8-bit BMP of the sheet, rows from the bottom up.
std::vector<uint8_t> SheetBmp(const std::vector<uint8_t>& pixels) {
    constexpr uint32_t PaletteBytes = 2 * 4, Offset = 14 + 40 + PaletteBytes;
    const uint32_t imageBytes = static_cast<uint32_t>(SheetWidth * SheetHeight);  // rows of 128 need no padding
    platform::ByteWriter out;
    out.String("BM");
    out.U32(Offset + imageBytes);
    out.U32(0);
    out.U32(Offset);
    out.U32(40);
    out.I32(SheetWidth);
    out.I32(SheetHeight);
    out.U16(1);
    out.U16(8);
    out.U32(0);
    out.U32(imageBytes);
    out.I32(2835);
    out.I32(2835);
    out.U32(2);
    out.U32(0);
    out.Bytes(std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0});
    for (int32_t y = SheetHeight - 1; y >= 0; --y)
        out.Bytes(std::vector<uint8_t>(pixels.begin() + y * SheetWidth, pixels.begin() + (y + 1) * SheetWidth));
    return out.Take();
}

int Sheet(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) throw FontToolError("usage: tvfont sheet OUT [FACES]");
    const fs::path faces = args.size() == 2 ? fs::path(args[1]) : fs::path("/usr/share/fonts/truetype/dejavu");
    const fs::path out(args[0]);
    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    platform::WriteFileAtomic(out, SheetBmp(SheetPixels(faces)));
    return 0;
}

// --- The credits ---

constexpr int32_t HaloRadius = 2;

// A rendition of a credits line: width x height pixels of (K, T).
struct CreditPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;  // T, row after row
};

class GrayFace {
public:
    GrayFace(const fs::path& file, uint32_t pixelSize) {
        if (FT_Init_FreeType(&library_) != 0) throw FontToolError("FreeType does not start");
        if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0 || FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0) {
            Close();
            throw FontToolError("cannot open the face " + file.string() + " at " + std::to_string(pixelSize));
        }
        ascender_ = static_cast<int32_t>((face_->size->metrics.ascender + 63) >> 6);
        descender_ = static_cast<int32_t>((-face_->size->metrics.descender + 63) >> 6);
        file_ = file.string();
    }
    ~GrayFace() { Close(); }
    GrayFace(const GrayFace&) = delete;
    GrayFace& operator=(const GrayFace&) = delete;

    int32_t LineHeight() const { return ascender_ + descender_; }
    int32_t Ascender() const { return ascender_; }

    // The text on one line, its baseline `ascender` below the top of a cell `height` high, with the halo's margin.
    CreditPicture Render(const std::u16string& text, int32_t height, int32_t ascender) {
        struct Placed {
            int32_t x, y, width, rows, pitch;
            std::vector<uint8_t> bits;
        };
        std::vector<Placed> glyphs;
        int32_t pen = 0;
        for (char16_t code : text) {
            const FT_UInt index = FT_Get_Char_Index(face_, code);
            if (index == 0) throw FontToolError(file_ + " has no glyph for " + FaceRenderer::CodeName(code));
            if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0)
                throw FontToolError(file_ + " cannot render " + FaceRenderer::CodeName(code));
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
                throw FontToolError(file_ + " gave no grey bitmap for " + FaceRenderer::CodeName(code));
            Placed placed{pen + slot->bitmap_left,
                          ascender - slot->bitmap_top,
                          static_cast<int32_t>(bitmap.width),
                          static_cast<int32_t>(bitmap.rows),
                          bitmap.pitch,
                          {}};
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                placed.bits.insert(placed.bits.end(), line, line + bitmap.width);
            }
            glyphs.push_back(std::move(placed));
            pen += static_cast<int32_t>((slot->advance.x + 32) >> 6);
        }
        CreditPicture picture;
        picture.width = pen + 2 * HaloRadius;
        picture.height = height + 2 * HaloRadius;
        picture.coverage.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
        for (const Placed& g : glyphs) {
            for (int32_t row = 0; row < g.rows; ++row) {
                for (int32_t column = 0; column < g.width; ++column) {
                    const int32_t x = g.x + column + HaloRadius, y = g.y + row + HaloRadius;
                    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                    uint8_t& at = picture.coverage[static_cast<size_t>(y) * picture.width + x];
                    at = std::max(at, g.bits[static_cast<size_t>(row) * g.width + column]);
                }
            }
        }
        return picture;
    }

private:
    void Close() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
        face_ = nullptr;
        library_ = nullptr;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int32_t ascender_ = 0;
    int32_t descender_ = 0;
    std::string file_;
};

struct CreditStyle {
    char type;
    const char* face;
    const char* boldFace;  // rendition 2 of a line with two
    uint32_t size;
};
constexpr CreditStyle CreditStyles[] = {
    {'*', "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", 36},
    {'+', "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", 26},
    {'-', "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", 20},
    {'a', "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", 16},
    {'/', "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf", 16},
};

struct CreditLine {
    char type = ' ';
    bool two = false;
    std::u16string text;
};

std::vector<CreditLine> ReadCreditText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FontToolError("cannot read " + path.string());
    std::vector<CreditLine> lines;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        CreditLine credit;
        if (line.empty()) {
            lines.push_back(credit);
            continue;
        }
        credit.type = line[0];
        size_t at = 1;
        if (line.size() > 1 && line[1] == line[0]) {
            credit.two = true;
            at = 2;
        }
        const bool known = std::any_of(std::begin(CreditStyles), std::end(CreditStyles),
                                       [&](const CreditStyle& s) { return s.type == credit.type; });
        if (!known || line.size() <= at + 1 || line[at] != ' ')
            throw FontToolError(path.string() + " line " + std::to_string(number) +
                                ": want a type (*, +, -, a, /), doubled for two renditions, a blank and a text");
        credit.text = platform::Utf8ToUtf16(line.substr(at + 1));
        lines.push_back(std::move(credit));
    }
    if (lines.size() > 250) throw FontToolError(path.string() + ": the roll holds at most 250 lines");
    return lines;
}

void AppendWeights(std::vector<uint8_t>& pixels, const CreditPicture& picture) {
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            uint8_t widened = 0;
            for (int32_t dy = -HaloRadius; dy <= HaloRadius; ++dy)
                for (int32_t dx = -HaloRadius; dx <= HaloRadius; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
                    widened = std::max(widened, picture.coverage[static_cast<size_t>(ny) * picture.width + nx]);
                }
            pixels.push_back(static_cast<uint8_t>(255 - widened));
            pixels.push_back(picture.coverage[static_cast<size_t>(y) * picture.width + x]);
        }
    }
}

int Credits(const std::vector<std::string>& args) {
    if (args.size() != 3) throw FontToolError("usage: tvfont credits TEXT FACES FOLDER");
    const std::vector<CreditLine> lines = ReadCreditText(args[0]);
    const fs::path faces(args[1]);
    platform::ByteWriter records;
    std::vector<uint8_t> pixels;
    auto offset = [&pixels] {
        if (pixels.size() > 0x7FFFFFFF) throw FontToolError("the credits' pixels pass 2 GB");
        return static_cast<int32_t>(pixels.size());
    };
    for (const CreditLine& line : lines) {
        int32_t width[2] = {0, 0}, height[2] = {0, 0}, at[2] = {0, 0};
        if (line.type != ' ') {
            const CreditStyle& style = *std::find_if(std::begin(CreditStyles), std::end(CreditStyles),
                                                     [&](const CreditStyle& s) { return s.type == line.type; });
            GrayFace plain(faces / style.face, style.size);
            GrayFace bold(faces / style.boldFace, style.size);
            const int32_t cell = line.two ? std::max(plain.LineHeight(), bold.LineHeight()) : plain.LineHeight();
            const int32_t ascender = line.two ? std::max(plain.Ascender(), bold.Ascender()) : plain.Ascender();
            const int32_t renditions = line.two ? 2 : 1;
            for (int32_t r = 0; r < renditions; ++r) {
                const CreditPicture picture = (r == 0 ? plain : bold).Render(line.text, cell, ascender);
                width[r] = picture.width;
                height[r] = picture.height;
                at[r] = offset();
                AppendWeights(pixels, picture);
            }
        }
        records.U8(static_cast<uint8_t>(line.type));
        records.Zeros(15);
        records.U8(line.two ? 0 : 1);
        records.Zeros(3);
        for (int32_t value : {width[0], width[1], height[0], height[1], at[0], at[1]}) records.I32(value);
    }
    records.Zeros(44);
    const fs::path folder(args[2]);
    fs::create_directories(folder);
    platform::WriteFileAtomic(folder / "tit1.bin", records.Take());
    platform::WriteFileAtomic(folder / "tit2.bin", pixels);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return tools::RefuseWithUsage(UsageText, 1);
    try {
        const std::string command = args[0];
        args.erase(args.begin());
        if (command == "make") return Make(args);
        if (command == "show") return Show(args);
        if (command == "sheet") return Sheet(args);
        if (command == "credits") return Credits(args);
        throw FontToolError("unknown command \"" + command + "\"");
    } catch (const std::exception& e) {
        std::cerr << "tvfont: " << e.what() << '\n';
        return 1;
    }
}
