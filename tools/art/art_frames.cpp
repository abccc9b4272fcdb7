/*
 * Turns a list of RGBA pictures into encoded frames of one type and, for the types that index
 * colours, the 256-word palette they share. BuildArtSet checks the request, then takes the
 * pictures in order: PixelsOfFrame converts the pixels by the rules of the letter, asking
 * ArtPaletteMap for indices, and engine::EncodeFrame packs the result. One ArtPaletteMap lives
 * through the whole loop and fills up as it goes, so the order of the pictures decides the
 * indices, and the palette is read only after the last frame.
 */
#include "tools/art/art_frames.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "engine/frame_encode.h"
#include "engine/frame_formats.h"
#include "engine/pic_exception.h"
#include "engine/pixel_format.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

std::string ColourText(const RgbaPixel& p) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", p.r, p.g, p.b);
    return text;
}

// The indices of a palette that pixels take: by letter, and for 'E' by blend level (the index's top three bits).
// A palette built here hands out the indices of each range in the order colours are first met; a given palette is
// searched for the colour's word.
class ArtPaletteMap {
public:
    // The vector is brought to 256 entries whatever the given palette's length, so a search up to
    // index 255 stays inside it. next_ starts each level at its first usable index; letter_ must
    // be set by then, because First reads it.
    ArtPaletteMap(char letter, const std::optional<std::vector<uint16_t>>& given)
        : letter_(letter), given_(given.has_value()), palette_(given ? *given : std::vector<uint16_t>(256, 0)) {
        palette_.resize(256, 0);
        for (int level = 0; level < 8; ++level) next_[level] = First(level);
    }

    // level matters only for 'E'; the other letters pass 0. With a given palette the lowest
    // matching index in the level's range wins and nothing is added. Otherwise the first use of a
    // word claims the level's next index, and later uses get it back from index_.
    uint8_t IndexOf(const RgbaPixel& colour, int level, const std::string& picture, int32_t x, int32_t y) {
        const uint16_t word = engine::RGBTo565(colour.r, colour.g, colour.b);
        const int first = First(level), last = Last(level);
        if (given_) {
            for (int i = first; i <= last; ++i)
                if (palette_[size_t(i)] == word) return uint8_t(i);
            throw EArtError(picture + ": the colour " + ColourText(colour) + " of pixel " + std::to_string(x) + ", " +
                            std::to_string(y) + " is not in the palette" +
                            (letter_ == 'E' ? " among the entries of blend level " + std::to_string(level) : ""));
        }
        // The level is part of the key, since one colour at two levels needs two entries: word
        // 0xF800 has key 0x0F800 at level 0 and 0x3F800 at level 3.
        const uint32_t key = (uint32_t(level) << 16) | word;
        auto found = index_.find(key);
        if (found != index_.end()) return found->second;
        // next_ is an int, so it can stand at 256 once index 255 is taken; this test must come
        // before the narrowing to uint8_t below, which would wrap to 0.
        if (next_[level] > last) {
            const std::string holds = std::to_string(last - first + 1);
            if (letter_ == 'E')
                throw EArtError(picture + ": too many colours at blend level " + std::to_string(level) +
                                ": a level holds " + holds);
            throw EArtError(picture + ": too many colours: the palette holds " + holds +
                            (first == 1 ? " (index 0 is the transparent pixel)" : ""));
        }
        const uint8_t index = uint8_t(next_[level]++);
        palette_[index] = word;
        index_.emplace(key, index);
        return index;
    }

    const std::vector<uint16_t>& Palette() const { return palette_; }

private:
    // The range of indices of a level: 'E' has eight of 32 (index 0 is transparent); 'Q' and 'Z' keep index 0
    // transparent too; 'X' and 'C' draw every index.
    int First(int level) const {
        // 'E' level 0 spans 1..31, level 3 96..127 and level 7 224..255.
        if (letter_ == 'E') return level == 0 ? 1 : level * 32;
        return letter_ == 'Q' || letter_ == 'Z' ? 1 : 0;
    }
    int Last(int level) const { return letter_ == 'E' ? level * 32 + 31 : 255; }

    char letter_;
    bool given_;
    std::vector<uint16_t> palette_;
    int next_[8] = {};
    std::map<uint32_t, uint8_t> index_;
};

// round(alpha x scale / 255) for scale 7 and 8: these quotients never fall on a half, so adding half the divisor
// rounds exactly.
uint8_t AlphaLevel(uint8_t alpha, int scale) {
    // For scale 8, alpha 15 gives (120 + 127) / 255 = 0, alpha 16 gives 255 / 255 = 1 and alpha
    // 255 gives 8.
    return uint8_t((alpha * scale + 127) / 255);
}

engine::FramePicture PixelsOfFrame(char letter, const ArtPicture& picture, const ArtPicture* heights,
                                   ArtPaletteMap& palette) {
    const RgbaImage& image = picture.image;
    // Checked before the casts to uint16_t, which would silently cut a larger size down: 65537
    // would become 1.
    if (image.width > 0xFFFF || image.height > 0xFFFF)
        throw EArtError(picture.name + ": a frame holds at most 65535 x 65535 pixels");
    const int32_t w = image.width, h = image.height;
    engine::FramePicture out{uint16_t(w), uint16_t(h)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const RgbaPixel& p = image.At(x, y);
            engine::FramePixel& f = out.At(x, y);
            if (p.a == 0) continue;
            f.opaque = true;
            switch (letter) {
                case 'A': {
                    f.level = AlphaLevel(p.a, 8);
                    // A faint pixel, alpha 1 to 15, rounds to level 0 and is turned back into a
                    // transparent one.
                    if (f.level == 0) {
                        f.opaque = false;
                        break;
                    }
                    f.word = engine::RGBTo565(uint8_t(p.r * f.level / 8), uint8_t(p.g * f.level / 8),
                                              uint8_t(p.b * f.level / 8));
                    break;
                }
                case 'E': {
                    const int level = AlphaLevel(p.a, 7);
                    f.index = palette.IndexOf(p, level, picture.name, x, y);
                    break;
                }
                case 'T': {
                    // With w = 10, a pixel at x = 5 with red 138 looks at 5 + 10 = 15, clamped to
                    // column 9. The word is the row-major offset of that source pixel, computed in
                    // 64 bits because sy * w can pass the int32_t range, and held at 0xFFFF where
                    // it exceeds 16 bits.
                    const int32_t sx = std::clamp(x + int32_t(p.r) - 128, 0, w - 1);
                    const int32_t sy = std::clamp(y + int32_t(p.g) - 128, 0, h - 1);
                    f.word = uint16_t(std::min<int64_t>(int64_t(sy) * w + sx, 0xFFFF));
                    break;
                }
                case 'S':
                case 'M': break;
                default:
                    f.index = palette.IndexOf(p, 0, picture.name, x, y);
                    if (letter == 'Z') f.height = heights->image.At(x, y).r;
                    break;
            }
        }
    return out;
}

bool SameFrame(const ArtFrame& a, const ArtFrame& b) {
    return a.width == b.width && a.height == b.height && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
           a.hotSpots == b.hotSpots && a.data == b.data;
}

}  // namespace

bool LetterHasPalette(char letter) {
    return letter == 'C' || letter == 'E' || letter == 'Q' || letter == 'X' || letter == 'Z';
}

ArtSet BuildArtSet(const ArtSetRequest& request) {
    const char letter = request.letter;
    if (!engine::IsFrameLetter(letter))
        throw EArtError(std::string("unknown frame type '") + letter + "' (the types are A C E M Q S T X Z)");
    // Equal counts here are what make heights[k] valid in the loop below.
    if (letter == 'Z' && request.heights.size() != request.frames.size())
        throw EArtError("'Z' frames take one height picture each (--height): " + std::to_string(request.frames.size()) +
                        " pictures, " + std::to_string(request.heights.size()) + " height pictures");
    if (letter != 'Z' && !request.heights.empty()) throw EArtError("height pictures are for 'Z' frames only");
    if (request.palette && !LetterHasPalette(letter))
        throw EArtError(std::string("'") + letter + "' frames take no palette");

    ArtPaletteMap palette(letter, request.palette);
    ArtSet set;
    set.letter = letter;
    for (size_t k = 0; k < request.frames.size(); ++k) {
        const ArtPicture& picture = request.frames[k];
        const ArtPicture* heights = letter == 'Z' ? &request.heights[k] : nullptr;
        if (heights && (heights->image.width != picture.image.width || heights->image.height != picture.image.height))
            throw EArtError(heights->name + ": a height picture of " + std::to_string(heights->image.width) + " x " +
                            std::to_string(heights->image.height) + " pixels for the frame " + picture.name + " of " +
                            std::to_string(picture.image.width) + " x " + std::to_string(picture.image.height));
        engine::FramePicture pixels = PixelsOfFrame(letter, picture, heights, palette);
        ArtFrame frame;
        frame.width = pixels.width;
        frame.height = pixels.height;
        frame.offsetX = request.offsetX;
        frame.offsetY = request.offsetY;
        try {
            frame.data = engine::EncodeFrame(letter, pixels);
        } catch (const engine::EPicException& e) {
            throw EArtError(picture.name + ": " + e.what());
        }
        // Only frames that hold data themselves are candidates, so an alias never points at
        // another alias: if frames 1, 2 and 3 are equal, both 2 and 3 get alias 1. The stored
        // number is 1-based, which leaves 0 to mean no alias.
        if (request.aliasEqualFrames)
            for (size_t j = 0; j < set.frames.size(); ++j)
                if (set.frames[j].alias == 0 && SameFrame(set.frames[j], frame)) {
                    frame.alias = int16_t(j + 1);
                    frame.data.clear();
                    break;
                }
        set.frames.push_back(std::move(frame));
    }
    if (LetterHasPalette(letter)) set.palette = palette.Palette();
    return set;
}

}  // namespace art
