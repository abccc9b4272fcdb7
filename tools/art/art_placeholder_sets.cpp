/*
 * Makes complete picture set files in memory, either from numbered diamonds or from pictures drawn
 * for a set's name. SpriteSetBytes asks DrawSpriteSet first and falls back to PlaceholderSetBytes;
 * on both paths BuildArtSet encodes the images and PicSetBytes lays out the file. Encoded
 * placeholder frames are kept per edition and letter in a shared cache that grows on demand, and
 * PlaceholderSetBytes takes its lock before calling FramesUpTo. Letters that need a palette get
 * PlaceholderPalette on either path.
 */
#include "tools/art/art_placeholder_sets.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/pixel_format.h"
#include "platform/text.h"
#include "tools/art/art_error.h"
#include "tools/art/art_frames.h"
#include "tools/art/art_set_writer.h"
#include "tools/art/art_sprite_pictures.h"

namespace art {
namespace {

constexpr int32_t RampSlots = 7;
constexpr int32_t RampLength = 24;
constexpr uint8_t DigitIndex = 169;  // the first entry after the slots: white

// The digits 0..9 in a 3 x 5 font, one row a byte, the top row first, bit 2 the left column.
constexpr uint8_t PlaceholderDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Frame `number`: a diamond filling the cell's width and height, shaded down its rows in slot 1, the number painted
// in white across its middle (as many digits as fit).
RgbaImage PlaceholderFrame(int32_t number, int32_t width, int32_t height) {
    RgbaImage image(width, height);
    const int32_t cx = width / 2, cy = height / 2;
    for (int32_t y = 0; y < height; ++y) {
        // The top row gets step 23 and the bottom row step 0; std::max keeps a cell one row high
        // from dividing by zero.
        const RgbaPixel grey = SlotShade(1, RampLength - 1 - y * (RampLength - 1) / std::max(1, height - 1));
        for (int32_t x = 0; x < width; ++x) {
            // Distances are doubled to keep pixel centres whole numbers, and each is scaled by the
            // other side to avoid a division. In a 4 x 2 cell pixel (0, 0) gives 6 + 4 = 10, above
            // 8 and so outside; pixel (1, 0) gives 2 + 4 = 6 and is inside.
            const int32_t dx = std::abs(2 * x + 1 - width) * height, dy = std::abs(2 * y + 1 - height) * width;
            if (dx + dy <= width * height) image.At(x, y) = grey;
        }
    }
    const std::string digits = std::to_string(number);
    // A digit takes three columns and a gap, so a cell 9 wide fits two. A longer number keeps its
    // last digits: 123 shows as 23.
    const int32_t fit = std::max(1, (width - 1) / 4);
    const std::string shown = digits.size() > size_t(fit) ? digits.substr(digits.size() - size_t(fit)) : digits;
    const int32_t left = cx - (int32_t(shown.size()) * 4 - 1) / 2, top = cy - 2;
    for (size_t d = 0; d < shown.size(); ++d)
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t col = 0; col < 3; ++col) {
                const int32_t x = left + int32_t(d) * 4 + col, y = top + row;
                // One digit is drawn even in a tiny cell, so its pixels may fall outside the
                // image.
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                if (PlaceholderDigits[shown[d] - '0'][row] & (4 >> col)) image.At(x, y) = {255, 255, 255, 255};
            }
    return image;
}

// The frames made so far for each edition and letter; a set takes the first of them.
struct PlaceholderFrameCache {
    std::mutex lock;
    std::map<std::pair<core::EditionKind, char>, std::vector<ArtFrame>> frames;
};

PlaceholderFrameCache& ThePlaceholderFrames() {
    static PlaceholderFrameCache cache;
    return cache;
}

// The caller must hold the cache's lock and copy what it needs before releasing it, since a later
// call may grow the vector and move its frames. The result can be longer than count. With 8 frames
// made and 12 asked for, just 9 to 12 are drawn.
const std::vector<ArtFrame>& FramesUpTo(char letter, int32_t count, core::EditionKind edition) {
    PlaceholderFrameCache& cache = ThePlaceholderFrames();
    std::vector<ArtFrame>& made = cache.frames[{edition, letter}];
    if (int32_t(made.size()) >= count) return made;
    const core::EditionConstants& cell = core::EditionConstantsOf(edition);
    const int32_t width = cell.cellWidth, height = cell.cellHeight;
    ArtSetRequest request;
    request.letter = letter;
    if (LetterHasPalette(letter)) request.palette = PlaceholderPalette();
    request.offsetX = int16_t(-width / 2);
    request.offsetY = int16_t(-height / 2);
    for (int32_t n = int32_t(made.size()) + 1; n <= count; ++n) {
        RgbaImage image = PlaceholderFrame(n, width, height);
        // A red of 255 tells the digits from the diamond, whose grey ramp stays below it.
        if (letter == 'T')  // a displacement picture: no shift but where the number is
            for (RgbaPixel& p : image.pixels)
                if (p.a != 0) p = p.r == 255 ? RgbaPixel{129, 129, 0, 255} : RgbaPixel{128, 128, 0, 255};
        if (letter == 'Z')
            request.heights.push_back({"height " + std::to_string(n), RgbaImage(width, height, {1, 0, 0, 255})});
        request.frames.push_back({"frame " + std::to_string(n), std::move(image)});
    }
    // Appended after the whole batch is encoded, so an encoding error leaves the cache as it was.
    for (ArtFrame& frame : BuildArtSet(request).frames) made.push_back(std::move(frame));
    return made;
}

}  // namespace

char PlaceholderSetLetter(std::string_view fileName) {
    static const std::pair<std::string_view, char> Extensions[] = {{".gmx", 'X'}, {".gmz", 'Z'}, {".gms", 'S'},
                                                                   {".gma", 'A'}, {".gmq", 'Q'}, {".gmt", 'T'}};
    if (fileName.size() < 4) return 0;
    const std::string_view extension = fileName.substr(fileName.size() - 4);
    for (const auto& [ext, letter] : Extensions)
        if (platform::EqualsFolded(extension, ext)) return letter;
    return 0;
}

const std::vector<uint16_t>& PlaceholderPalette() {
    static const std::vector<uint16_t> palette = [] {
        std::vector<uint16_t> words(256, 0);
        for (int32_t slot = 0; slot < RampSlots; ++slot)
            for (int32_t step = 0; step < RampLength; ++step) {
                const RgbaPixel c = SlotShade(slot + 1, step);
                // Entry 0 stays outside the ramps: slot 0, step 0 lands on entry 1, and slot 6,
                // step 23 on 6 * 24 + 23 + 1 = 168.
                words[size_t(slot * RampLength + step + 1)] = engine::RGBTo565(c.r, c.g, c.b);
            }
        words[DigitIndex] = engine::RGBTo565(255, 255, 255);
        for (int32_t k = 0; k < int32_t(Fixed::Count); ++k) {
            const RgbaPixel c = FixedColour(Fixed(k));
            words[size_t(FirstFixedEntry + k)] = engine::RGBTo565(c.r, c.g, c.b);
        }
        return words;
    }();
    return palette;
}

std::vector<uint8_t> PlaceholderSetBytes(char letter, int32_t frames, int32_t hotSpots, core::EditionKind edition) {
    return PlaceholderSetBytes(letter, frames, std::vector<int16_t>(size_t(std::max(0, hotSpots)), 0), edition);
}

std::vector<uint8_t> PlaceholderSetBytes(char letter, int32_t frames, const std::vector<int16_t>& hotSpots,
                                         core::EditionKind edition) {
    if (frames < 1 || frames > 32767)
        throw EArtError("a placeholder set of " + std::to_string(frames) + " frames (it holds 1 to 32767)");
    std::vector<ArtFrame> set;
    {
        std::lock_guard<std::mutex> guard(ThePlaceholderFrames().lock);
        const std::vector<ArtFrame>& made = FramesUpTo(letter, frames, edition);
        set.assign(made.begin(), made.begin() + frames);
    }
    // Set on the copy, so one request's hot spots never reach the cached frames.
    for (ArtFrame& frame : set) frame.hotSpots = hotSpots;
    return PicSetBytes(letter, set);
}

std::vector<uint8_t> SpriteSetBytes(std::string_view stem, char letter, int32_t frames,
                                    const std::vector<int16_t>& hotSpots, core::EditionKind edition) {
    if (frames < 1 || frames > 32767)
        throw EArtError("a picture set of " + std::to_string(frames) + " frames (it holds 1 to 32767)");
    std::optional<std::vector<RgbaImage>> pictures = DrawSpriteSet(stem, letter, frames, edition);
    if (!pictures) return PlaceholderSetBytes(letter, frames, hotSpots, edition);
    // SpriteGeometryOf must know each family that DrawSpriteSet draws, or this would read an empty
    // optional.
    const SpriteGeometry geometry = *SpriteGeometryOf(stem, edition);
    ArtSetRequest request;
    request.letter = letter;
    if (LetterHasPalette(letter)) request.palette = PlaceholderPalette();
    request.offsetX = geometry.offsetX;
    request.offsetY = geometry.offsetY;
    for (size_t n = 0; n < pictures->size(); ++n) {
        const std::string number = std::to_string(n + 1);
        // The height picture takes its size from the drawn one, so it is made before that picture
        // is moved away.
        if (letter == 'Z')
            request.heights.push_back({std::string(stem) + " height " + number,
                                       RgbaImage((*pictures)[n].width, (*pictures)[n].height, {1, 0, 0, 255})});
        request.frames.push_back({std::string(stem) + " frame " + number, std::move((*pictures)[n])});
    }
    std::vector<ArtFrame> set = BuildArtSet(request).frames;
    // Frames of a body set may get their head and weapon points shifted to suit the pose; other
    // families keep the given values. The frame number passed is 0-based.
    for (size_t n = 0; n < set.size(); ++n) set[n].hotSpots = SpriteFrameHotSpots(stem, int32_t(n), frames, hotSpots);
    return PicSetBytes(letter, set);
}

}  // namespace art
