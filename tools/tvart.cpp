// tvart: makes picture sets from TGA pictures and looks into them with the game's own loader and drawing.
//
//   tvart encode LETTER OUT FRAME.tga... [--height H.tga...] [--palette P.p16] [--offset X,Y] [--frame-table]
//   tvart info SET
//   tvart show SET FRAME OUT.tga [--palette P.p16]
//
// encode writes the set OUT with one frame per picture, in order, every frame at the offset given (0,0 by default);
// the palette of the letters that index one goes beside it as OUT's name with ".p16" (the one given, or the
// pictures' colours in order of first use), and with --frame-table frames equal to an earlier one become its aliases
// in a frame table beside it (".fst"). 'Z' frames take one height picture each (--height, in the frames' order).
// info lists the set's letter and, per frame, its size, offsets, hot-spot values, data size or the frame it is an
// alias of. show draws one frame as the game draws it, onto a grey picture of the frame's size ('C' frames onto
// their key colour), and writes it as a 24-bit TGA; the palette is the one given or the set's own.
// info and show read the set's frame table beside it when there is one. Errors go to standard error with a non-zero
// exit: 2 for a wrong command line, 1 for anything else.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_sources.h"
#include "engine/gamma.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "engine/picture_draw.h"
#include "engine/picture_image.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "tools/art/art_error.h"
#include "tools/art/art_frames.h"
#include "tools/art/art_set_writer.h"
#include "tools/art/art_tga.h"
#include "tools/tool_usage.h"

namespace fs = std::filesystem;

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

class TvartUsageError : public art::EArtError {
public:
    using art::EArtError::EArtError;
};

constexpr std::string_view UsageText =
    "usage: tvart encode LETTER OUT FRAME.tga... [--height H.tga...] [--palette P.p16] [--offset X,Y] "
    "[--frame-table]\n"
    "       tvart info SET\n"
    "       tvart show SET FRAME OUT.tga [--palette P.p16]\n";

int TvartUsage(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "tvart: %s\n", why.c_str());
    return tools::RefuseWithUsage(UsageText, ExitUsage);
}

int32_t ParseWhole(const std::string& text, const char* what) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        throw TvartUsageError(std::string("not a number for ") + what + ": " + text);
    return int32_t(value);
}

// --- encode ---

int Encode(const std::vector<std::string>& args) {
    if (args.size() < 3) throw TvartUsageError("encode needs a letter, an output and at least one picture");
    if (args[0].size() != 1) throw TvartUsageError("the letter is one character: " + args[0]);
    art::ArtSetRequest request;
    request.letter = char(std::toupper(static_cast<unsigned char>(args[0][0])));
    const fs::path out = args[1];
    std::optional<fs::path> paletteFile;
    std::vector<std::string>* list = nullptr;
    std::vector<std::string> frameFiles, heightFiles;
    list = &frameFiles;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--height") {
            list = &heightFiles;
        } else if (a == "--palette" || a == "--offset") {
            if (i + 1 >= args.size()) throw TvartUsageError(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--palette") {
                paletteFile = value;
            } else {
                size_t comma = value.find(',');
                if (comma == std::string::npos) throw TvartUsageError("--offset takes X,Y: " + value);
                int32_t x = ParseWhole(value.substr(0, comma), "--offset");
                int32_t y = ParseWhole(value.substr(comma + 1), "--offset");
                if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)
                    throw TvartUsageError("--offset out of the range of a frame's offsets: " + value);
                request.offsetX = int16_t(x);
                request.offsetY = int16_t(y);
            }
            list = nullptr;
        } else if (a == "--frame-table") {
            request.aliasEqualFrames = true;
            list = nullptr;
        } else if (a.starts_with("--")) {
            throw TvartUsageError("unknown option " + a);
        } else if (!list) {
            throw TvartUsageError("a picture after an option that takes none: " + a);
        } else {
            list->push_back(a);
        }
    }
    if (frameFiles.empty()) throw TvartUsageError("encode needs at least one picture");
    for (const std::string& f : frameFiles) request.frames.push_back({f, art::ReadTgaFile(f)});
    for (const std::string& f : heightFiles) request.heights.push_back({f, art::ReadTgaFile(f)});
    if (paletteFile) request.palette = art::ReadPalette(platform::ReadFileBytes(*paletteFile), paletteFile->string());

    const art::ArtSet set = art::BuildArtSet(request);
    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    platform::WriteFileAtomic(out, art::PicSetBytes(set.letter, set.frames));
    if (!set.palette.empty()) platform::WriteFileAtomic(art::PaletteFileOf(out), art::PaletteBytes(set.palette));
    if (request.aliasEqualFrames)
        platform::WriteFileAtomic(art::FrameTableFileOf(out), art::FrameTableBytes(set.frames));
    return 0;
}

// --- reading sets with the game's loader ---

// The game pack, as the loader sees it here: files on disk by their paths.
void ReadPackFromDisk() {
    core::SetGamePakEntryReader([](std::string_view name) -> core::EntryBytes {
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(name), ec)) return std::nullopt;
        return platform::ReadFileBytes(fs::path(name));
    });
}

struct LoadedSet {
    std::unique_ptr<engine::TPicSet> set;
    std::vector<int16_t> aliases;  // the frame table's entries; empty when there is none
};

LoadedSet LoadSet(const std::string& path) {
    LoadedSet loaded;
    loaded.set = std::make_unique<engine::TPicSet>(path, true);
    const std::string table = art::FrameTableFileOf(path).string();
    if (loaded.set->LoadFrameTable(table)) {
        std::vector<uint8_t> bytes = platform::ReadFileBytes(table);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            loaded.aliases.push_back(int16_t(platform::LoadU16(&bytes[i])));
    }
    if (!loaded.set->LoadFile(path)) throw art::EArtError("no picture set " + path);
    return loaded;
}

int16_t AliasOf(const LoadedSet& loaded, int32_t frame) {
    return size_t(frame) < loaded.aliases.size() ? loaded.aliases[size_t(frame)] : 0;
}

// --- info ---

int Info(const std::vector<std::string>& args) {
    if (args.size() != 1) throw TvartUsageError("info takes one set");
    const LoadedSet loaded = LoadSet(args[0]);
    const engine::TPicSet& set = *loaded.set;
    std::printf("%s: type '%c', %d frames%s\n", args[0].c_str(), set.TypeLetter(), set.MaxFrame(),
                set.HasFrameTable() ? ", frame table" : "");
    for (int32_t k = 1; k <= set.MaxFrame(); ++k) {
        if (int16_t alias = AliasOf(loaded, k)) {
            std::printf("frame %d: alias of frame %d\n", k, alias);
            continue;
        }
        const engine::TPic& pic = set.GetFrame(k);
        std::string hotSpots;
        for (size_t i = 2; 2 * i + 1 < pic.hotSpots.size(); ++i)
            hotSpots += " " + std::to_string(int16_t(platform::LoadU16(&pic.hotSpots[2 * i])));
        std::printf("frame %d: %u x %u, offset %d,%d, hot spots%s, data %d bytes\n", k, unsigned(pic.width),
                    unsigned(pic.height), pic.offsetX, pic.offsetY, hotSpots.empty() ? " none" : hotSpots.c_str(),
                    pic.dataSize);
    }
    return 0;
}

// --- show ---

class ShownLayer {
public:
    ShownLayer(int32_t w, int32_t h) : layer_(engine::create_layer_zbuffer(w, h, "tvart")) {}
    ~ShownLayer() { engine::free_layer(layer_); }
    ShownLayer(const ShownLayer&) = delete;
    ShownLayer& operator=(const ShownLayer&) = delete;
    engine::TLayer* get() const { return layer_; }

private:
    engine::TLayer* layer_;
};

struct PaletteDeleter {
    void operator()(uint16_t* p) const { delete[] p; }
};

int Show(const std::vector<std::string>& args) {
    std::optional<std::string> paletteFile;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--palette") {
            if (i + 1 >= args.size()) throw TvartUsageError("--palette needs a value");
            paletteFile = args[++i];
        } else if (args[i].starts_with("--")) {
            throw TvartUsageError("unknown option " + args[i]);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 3) throw TvartUsageError("show takes a set, a frame number and an output");
    const LoadedSet loaded = LoadSet(words[0]);
    const engine::TPicSet& set = *loaded.set;
    const int32_t number = ParseWhole(words[1], "the frame");
    if (number < 1 || number > set.MaxFrame())
        throw art::EArtError(words[0] + " has no frame " + words[1] + " (it holds frames 1 to " +
                             std::to_string(set.MaxFrame()) + ")");
    const engine::TPic& pic = set.GetFrame(number);
    if (pic.width == 0 || pic.height == 0) throw art::EArtError(words[0] + ": frame " + words[1] + " has no pixels");

    const char letter = set.TypeLetter();
    std::unique_ptr<uint16_t, PaletteDeleter> palette;
    if (art::LetterHasPalette(letter)) {
        const std::string name = paletteFile ? *paletteFile : art::PaletteFileOf(words[0]).string();
        palette.reset(engine::LoadP16Palette(name));
        if (!palette) throw art::EArtError("no palette " + name + " for the '" + std::string(1, letter) + "' frames");
    }

    ShownLayer shown(pic.width, pic.height);
    engine::TLayer* layer = shown.get();
    const uint16_t ground = letter == 'C' ? uint16_t(0x001F) : engine::RGBToPixel(128, 128, 128);
    for (int32_t y = 0; y < layer->height; ++y) {
        uint16_t* row = engine::layer_row(layer, y);
        std::fill(row, row + layer->width, ground);
        std::fill(engine::layer_zbuffer_row(layer, y), engine::layer_zbuffer_row(layer, y) + layer->width, 0);
    }
    const int32_t x = -pic.offsetX, y = -pic.offsetY;
    switch (letter) {
        case 'T': pic.DrawDistorted(layer, x, y); break;
        case 'Z': set.DrawZ(layer, x, y, uint16_t(number), palette.get(), 0); break;
        case 'C':
        case 'M':
        case 'Q': {
            // Not drawn by the set's frames: the picture drawing of the interface draws them.
            engine::RawPictureFrame frame{pic.width, pic.height, pic.offsetX, pic.offsetY, 0, pic.data};
            engine::RawPicture picture(engine::MakeRawPictureBytes(letter, {&frame, 1}));
            engine::draw_pic(layer, letter == 'M' ? 0 : x, letter == 'M' ? 0 : y, &picture, 1, palette.get());
            break;
        }
        default: set.Draw(layer, x, y, uint16_t(number), palette.get()); break;
    }

    art::RgbaImage image(layer->width, layer->height);
    for (int32_t row = 0; row < layer->height; ++row)
        for (int32_t column = 0; column < layer->width; ++column) {
            art::RgbaPixel& p = image.At(column, row);
            engine::PixelToRGB(engine::layer_get_pixel(layer, column, row), p.r, p.g, p.b);
            p.a = 255;
        }
    art::WriteTgaFile(words[2], image, 24);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    if (argc < 2) return TvartUsage("");
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // The game's screen format and its default gamma, which leaves colours as they are.
    engine::ScreenIs565 = true;
    engine::SetGammaSettingReader([](const char*, int32_t defaultValue) { return defaultValue; });
    ReadPackFromDisk();
    try {
        if (command == "encode") return Encode(args);
        if (command == "info") return Info(args);
        if (command == "show") return Show(args);
        return TvartUsage("unknown command " + command);
    } catch (const TvartUsageError& e) {
        return TvartUsage(e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvart: %s\n", e.what());
        return ExitFailure;
    }
}
