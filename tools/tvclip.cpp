// tvclip: draws short clips of the two video kinds for the default data, and describes clip files.
//
//   tvclip vxx OUT --size WxH --frames N [--seed S]   a frame video of moving shapes in side colours
//   tvclip frm OUT --cols C --rows R --frames N       an ASCII video: a text scrolling over a pattern
//   tvclip info FILE                                  the size, frames and chunk types or cells of a clip
//
// The frame video's first frame is a full picture; each later frame holds the change from the frame before in one
// chunk, the kinds taken in turn (a rectangle, row runs, a pixel list, 2 x 2 blocks, 4 x 4 blocks), so that a clip of
// six frames or more uses every chunk type. Every clip made is read back with the game's own player and must give
// the pictures drawn. The ASCII video is run-coded across row ends; its frames have a band of transparent cells
// (code 254) at the top, and its last run reaches to the end of the frame with the count 0.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/ascii_video.h"
#include "engine/layer.h"
#include "engine/vex_video.h"
#include "platform/byte_io.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "tools/tool_usage.h"

namespace fs = std::filesystem;

namespace {

// Draws synthetic clips in two video formats and prints what a clip file holds. main takes the
// command word off the arguments and hands the rest to MakeVxx, MakeFrm or Info; a failure in them
// is thrown and reported in one place there. MakeVxx moves a set of shapes from frame to frame,
// has Draw paint each state, and has Encode turn each pair of successive pictures into one chunk,
// so frames only make sense when applied in order. MakeFrm computes each frame from its number
// alone and packs it with RunCode. CellCount follows the same run rules in reverse when Info
// counts cells.
constexpr std::string_view UsageText =
    "usage: tvclip vxx OUT --size WxH --frames N [--seed S]\n"
    "       tvclip frm OUT --cols C --rows R --frames N\n"
    "       tvclip info FILE\n";

class ClipToolError : public platform::Error {
public:
    using platform::Error::Error;
};

// The options after OUT: "--name value" pairs.
std::map<std::string, std::string> Options(const std::vector<std::string>& args, size_t from,
                                           const std::set<std::string>& known) {
    std::map<std::string, std::string> options;
    for (size_t i = from; i < args.size(); i += 2) {
        // A known name in last place has no value after it and is refused just like an unknown
        // name.
        if (!known.count(args[i]) || i + 1 >= args.size()) throw ClipToolError("cannot take \"" + args[i] + "\"");
        // A name given twice keeps its last value.
        options[args[i]] = args[i + 1];
    }
    return options;
}

int32_t Number(const std::string& text, int32_t low, int32_t high, const std::string& what) {
    // The tests run left to right, so std::stoi sees only digits, and at most nine of them:
    // 999999999 still fits an int32_t. A sign counts as a non-digit, so negative numbers are
    // refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < low || std::stoi(text) > high)
        throw ClipToolError(what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
    return std::stoi(text);
}

std::string Need(const std::map<std::string, std::string>& options, const std::string& name) {
    auto it = options.find(name);
    if (it == options.end()) throw ClipToolError("missing " + name);
    return it->second;
}

// --- frame video ---

// The palette: 0 the dark ground, 1 its lighter grid, 2 to 9 the side colours.
constexpr uint8_t SideColours[8][3] = {{40, 80, 230},  {220, 40, 40},  {40, 190, 60},  {230, 210, 40},
                                       {200, 60, 210}, {40, 200, 210}, {240, 140, 30}, {230, 230, 230}};

// x and y are the top left corner of the bounding box, dx and dy the step per frame, and colour a
// palette index. A round shape is the ellipse that fills the box.
struct Shape {
    int32_t x, y, w, h, dx, dy;
    uint8_t colour;
    bool round;
};

// One picture: pitch bytes a row, as the player's work layer holds it.
struct Picture {
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;
    // Reads past the right or bottom edge give 0, which lets the block encoders take whole blocks
    // that hang over the picture. Negative coordinates are not checked, so callers must not pass
    // them.
    uint8_t At(int32_t x, int32_t y) const {
        return x < width && y < height ? bytes[static_cast<size_t>(y * pitch + x)] : 0;
    }
};

Picture Draw(int32_t width, int32_t height, const std::vector<Shape>& shapes) {
    // The pitch is the width rounded up to a multiple of 4: a width of 10 gives 13 & ~3 = 12.
    // Encode's offsets and the full chunk count on this layout.
    Picture p{width, height, (width + 3) & ~3, {}};
    p.bytes.assign(static_cast<size_t>(p.pitch * height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x % 16 == 0 || y % 16 == 0) p.bytes[static_cast<size_t>(y * p.pitch + x)] = 1;
    // Later shapes cover earlier ones, so the order of the list is part of the picture. The loop
    // bounds clip each box to the picture.
    for (const Shape& s : shapes)
        for (int32_t y = std::max(s.y, 0); y < std::min(s.y + s.h, height); ++y)
            for (int32_t x = std::max(s.x, 0); x < std::min(s.x + s.w, width); ++x) {
                if (s.round) {
                    // Pixel centres are measured from the box's centre in half pixels, which keeps
                    // the ellipse test in whole numbers. In a 4 x 4 box the corner has cx = cy =
                    // -3 and 144 + 144 = 288 > 256, so it is left out; its neighbour with cx = -1
                    // gives 16 + 144 = 160 and is drawn. A 256 x 256 shape makes the right side
                    // 2^32, hence the 64-bit arithmetic.
                    const int64_t cx = 2 * (x - s.x) + 1 - s.w, cy = 2 * (y - s.y) + 1 - s.h;
                    if (cx * cx * s.h * s.h + cy * cy * s.w * s.w > int64_t(s.w) * s.w * s.h * s.h) continue;
                }
                p.bytes[static_cast<size_t>(y * p.pitch + x)] = s.colour;
            }
    return p;
}

struct Chunk {
    uint16_t type = 0;
    // The number of entries in data: rectangles, runs, pixels or blocks. It stays 0 for a full
    // picture and for a change that touches no pixel.
    int32_t count = 0;
    platform::ByteWriter data;
};

// Writes the low byte first. The largest picture, 1024 x 1024, has offsets up to 1048575, well
// inside 24 bits.
void Offset24(platform::ByteWriter& out, int32_t at) {
    out.U8(static_cast<uint8_t>(at));
    out.U8(static_cast<uint8_t>(at >> 8));
    out.U8(static_cast<uint8_t>(at >> 16));
}

// The change from `before` to `after` as one chunk of the given type.
Chunk Encode(uint16_t type, const Picture& before, const Picture& after) {
    Chunk c;
    c.type = type;
    const int32_t w = after.width, h = after.height;
    // Positions outside the picture count as unchanged, so a block at the edge is written only for
    // a change inside the picture.
    auto changed = [&](int32_t x, int32_t y) { return x < w && y < h && before.At(x, y) != after.At(x, y); };
    switch (type) {
        // Takes the rows with their padding and does not look at the picture before.
        case engine::VexFull: c.data.Bytes(after.bytes); break;
        case engine::VexRectangle: {
            // x0 and y0 are inclusive, x1 and y1 exclusive. They start inside out, so the first
            // changed pixel sets all four.
            int32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (changed(x, y)) {
                        // Changed pixels at (3, 5) and (7, 6) give 3, 5, 8, 7: a box of 5 x 2, so
                        // ten colours follow the corners.
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                    }
            // A changed pixel makes x1 at least 1, so 0 means that the pictures are equal; the
            // chunk then stays empty with the count 0.
            if (x1 == 0) break;
            c.count = 1;
            for (int32_t v : {x0, y0, x1, y1}) c.data.U16(static_cast<uint16_t>(v));
            // Unchanged pixels inside the box are written too, since the box carries no mask.
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) c.data.U8(after.At(x, y));
            break;
        }
        case engine::VexRuns:
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w;) {
                    if (!changed(x, y)) {
                        ++x;
                        continue;
                    }
                    // A run ends at the row's end, so a change that goes on in the next row starts
                    // a new entry. Changed columns 4 to 6 of row 2 give 2, 4, 3 and then three
                    // colours.
                    int32_t end = x;
                    while (end < w && changed(end, y)) ++end;
                    c.data.U16(static_cast<uint16_t>(y));
                    c.data.U16(static_cast<uint16_t>(x));
                    c.data.U16(static_cast<uint16_t>(end - x));
                    for (int32_t i = x; i < end; ++i) c.data.U8(after.At(i, y));
                    ++c.count;
                    // The pixel at x was changed, so end is at least x + 1 and the loop always
                    // moves on.
                    x = end;
                }
            break;
        case engine::VexPixels:
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (changed(x, y)) {
                        // Here the colour comes before the offset; in the 2 x 2 blocks the offset
                        // comes first.
                        c.data.U8(after.At(x, y));
                        // Offsets count whole rows of pitch bytes, not of width: with a pitch of
                        // 12, pixel (3, 2) is at 27.
                        Offset24(c.data, y * after.pitch + x);
                        ++c.count;
                    }
            break;
        case engine::VexBlocks2:
            for (int32_t y = 0; y < h; y += 2)
                for (int32_t x = 0; x < w; x += 2)
                    if (changed(x, y) || changed(x + 1, y) || changed(x, y + 1) || changed(x + 1, y + 1)) {
                        Offset24(c.data, y * after.pitch + x);
                        // The four colours go row by row. With a width of 9 the last block starts
                        // at column 8, and its right half is written as 0.
                        for (int32_t dy = 0; dy < 2; ++dy)
                            for (int32_t dx = 0; dx < 2; ++dx) c.data.U8(after.At(x + dx, y + dy));
                        ++c.count;
                    }
            break;
        case engine::VexBlocks4:
            for (int32_t by = 0; by * 4 < h; ++by)
                for (int32_t bx = 0; bx * 4 < w; ++bx) {
                    bool any = false;
                    // i walks the block row by row: i = 6 is column 2 of row 1.
                    for (int32_t i = 0; i < 16; ++i) any = any || changed(4 * bx + i % 4, 4 * by + i / 4);
                    if (!any) continue;
                    // The block's column and row are stored, not pixels. The size limit of 1024
                    // keeps both at 255 or less.
                    c.data.U8(static_cast<uint8_t>(bx));
                    c.data.U8(static_cast<uint8_t>(by));
                    for (int32_t i = 0; i < 16; ++i) c.data.U8(after.At(4 * bx + i % 4, 4 * by + i / 4));
                    ++c.count;
                }
            break;
        default: break;
    }
    return c;
}

int MakeVxx(const std::vector<std::string>& args) {
    if (args.empty()) throw ClipToolError("missing OUT");
    const auto options = Options(args, 1, {"--size", "--frames", "--seed"});
    const std::string size = Need(options, "--size");
    // The first x splits the text. In "320x200x1" the height would be "200x1", which Number
    // refuses.
    const size_t cross = size.find('x');
    if (cross == std::string::npos) throw ClipToolError("--size must be WxH");
    // 4 x 4 blocks name their column and row in one byte each.
    const int32_t width = Number(size.substr(0, cross), 8, 1024, "the width");
    const int32_t height = Number(size.substr(cross + 1), 8, 1024, "the height");
    const int32_t frames = Number(Need(options, "--frames"), 1, 10000, "--frames");
    const uint32_t seed =
        options.count("--seed") ? static_cast<uint32_t>(Number(options.at("--seed"), 0, 999999999, "--seed")) : 1;

    // A seed gives the same clip again as long as the calls of pick keep their number and order;
    // one more call changes every value drawn after it.
    std::mt19937 random(seed);
    // Both ends are included: pick(-3, 3) takes the remainder by 7, from 0 to 6, and adds it to
    // -3. high must not be below low.
    auto pick = [&](int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random() % uint32_t(high - low + 1));
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < 5; ++i) {
        // The lower bounds keep the range valid for small pictures: a width of 8 gives pick(2, 3)
        // rather than pick(0, 2).
        const int32_t w = pick(std::max(2, width / 10), std::max(3, width / 4));
        const int32_t h = pick(std::max(2, height / 10), std::max(3, height / 4));
        int32_t dx = pick(-3, 3), dy = pick(-3, 3);
        // A shape without a step would never change the picture.
        if (dx == 0 && dy == 0) dx = 1;
        // Braced values are evaluated left to right, so x is drawn before y. The five shapes get
        // the palette entries 2 to 6, and the second and fourth are round.
        shapes.push_back(
            {pick(0, width - w), pick(0, height - h), w, h, dx, dy, static_cast<uint8_t>(2 + i % 8), i % 2 == 1});
    }

    platform::ByteWriter out;
    // The clip starts with the frame count and 256 palette entries of four bytes, 1028 bytes in
    // all before the first record.
    out.I32(frames);
    for (int i = 0; i < 256; ++i) {
        const uint8_t ground[2][3] = {{20, 24, 32}, {44, 52, 64}};
        // Entries from 10 up are not drawn with and repeat the dark ground.
        const uint8_t* rgb = i < 2 ? ground[i] : i < 10 ? SideColours[i - 2] : ground[0];
        out.U8(rgb[0]);
        out.U8(rgb[1]);
        out.U8(rgb[2]);
        out.U8(0);
    }
    const uint16_t turns[] = {engine::VexRectangle, engine::VexRuns, engine::VexPixels, engine::VexBlocks2,
                              engine::VexBlocks4};
    std::vector<Picture> pictures;
    Picture before{width, height, (width + 3) & ~3,
                   std::vector<uint8_t>(static_cast<size_t>(((width + 3) & ~3) * height), 0)};
    for (int32_t f = 0; f < frames; ++f) {
        const Picture after = Draw(width, height, shapes);
        // Frame 0 is full, frames 1 to 5 go through turns once, and frame 6 is a rectangle again.
        // The 5 must match the length of turns.
        Chunk chunk = Encode(f == 0 ? static_cast<uint16_t>(engine::VexFull) : turns[(f - 1) % 5], before, after);
        platform::ByteWriter record;
        // The fields up to the data take 20 bytes. The frame number fits 16 bits because at most
        // 10000 frames are allowed.
        record.U16(static_cast<uint16_t>(f));
        record.U16(0);
        record.U16(static_cast<uint16_t>(width));
        record.U16(static_cast<uint16_t>(height));
        record.U16(chunk.type);
        record.U16(0);
        record.I32(chunk.count);
        record.I32(static_cast<int32_t>(chunk.data.Size()));
        record.Bytes(chunk.data.Data());
        // The length counts the record's 20 bytes of fields and its data, but not itself: a chunk
        // of 18 bytes gives 38.
        out.I32(static_cast<int32_t>(record.Size()));
        out.Bytes(record.Data());
        pictures.push_back(after);
        before = after;
        for (Shape& s : shapes) {
            // The step is turned before it is taken, so the box stays inside the picture. With a
            // width of 100, x = 78, w = 20 and dx = 3 would reach 101, so dx becomes -3 and x
            // becomes 75. Shapes are small enough that the turned step fits: even at a width of 8
            // a shape of 3 has 5 columns to move in.
            if (s.x + s.dx < 0 || s.x + s.w + s.dx > width) s.dx = -s.dx;
            if (s.y + s.dy < 0 || s.y + s.h + s.dy > height) s.dy = -s.dy;
            s.x += s.dx;
            s.y += s.dy;
        }
    }
    // A zero stands where the next record's length would be and closes the clip.
    out.I32(0);

    // Read back with the player: each frame must give its picture.
    engine::TVexVideo video;
    video.LoadBytes(out.Data());
    if (video.FrameCount() != frames) throw ClipToolError("the clip made does not read back");
    engine::TLayer256* layer = engine::create_layer256(width, height, "tvclip check");
    // All frames go onto the one layer in order, since a later chunk holds only changes. An error
    // in one frame can therefore show up in those after it.
    for (int32_t f = 0; f < frames; ++f) {
        engine::ApplyVexChunk(video.Frame(f), *layer);
        // Only the visible width is compared. Layer and picture are each stepped by their own
        // pitch, and the padding is left out.
        for (int32_t y = 0; y < height; ++y)
            if (!std::equal(layer->data + y * layer->pitch, layer->data + y * layer->pitch + width,
                            pictures[static_cast<size_t>(f)].bytes.begin() + y * pictures[f].pitch)) {
                // The layer is a plain pointer that nothing else frees, so it must go before the
                // throw.
                engine::free_layer256(layer);
                throw ClipToolError("frame " + std::to_string(f) + " does not read back as drawn");
            }
    }
    engine::free_layer256(layer);
    // Comes after the comparison, so a clip that fails it is not written.
    platform::WriteFileAtomic(args[0], out.Data());
    return 0;
}

// --- ASCII video ---

std::vector<uint8_t> RunCode(const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < cells.size();) {
        // A run stops at 255 cells because its count is one byte.
        size_t end = i;
        while (end < cells.size() && cells[end] == cells[i] && end - i < 255) ++end;
        const size_t n = end - i;
        // A coded run takes three bytes, so one or two equal cells are cheaper as they are. 600
        // equal cells become runs of 255 and 255, and the last 90 get the count 0.
        if (end == cells.size() && n >= 3) {
            out.insert(out.end(), {engine::AsciiRun, 0, cells[i]});  // to the end of the frame
        } else if (n >= 3) {
            out.insert(out.end(), {engine::AsciiRun, static_cast<uint8_t>(n), cells[i]});
        } else {
            // Plain cells are copied without an escape. A cell equal to AsciiRun would be read as
            // the start of a run, so cells must not hold that code here.
            out.insert(out.end(), cells.begin() + static_cast<ptrdiff_t>(i),
                       cells.begin() + static_cast<ptrdiff_t>(end));
        }
        i = end;
    }
    return out;
}

int MakeFrm(const std::vector<std::string>& args) {
    if (args.empty()) throw ClipToolError("missing OUT");
    const auto options = Options(args, 1, {"--cols", "--rows", "--frames"});
    const int32_t columns = Number(Need(options, "--cols"), 1, 200, "--cols");
    const int32_t rows = Number(Need(options, "--rows"), 1, 100, "--rows");
    const int32_t frames = Number(Need(options, "--frames"), 1, 10000, "--frames");
    const std::string text = "   TREVANOR  --  THE FRONT LINE HOLDS  --  ";
    platform::ByteWriter out;
    out.I32(frames);
    for (int32_t f = 0; f < frames; ++f) {
        std::vector<uint8_t> cells;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                // With one or two rows there is no transparent band, as it would take the text's
                // only row or the pattern's. Adding f to the column moves the text one cell left
                // each frame, wrapping at its end. The pattern runs in diagonal stripes four cells
                // wide: sums c + r + f of 0 to 3 give 176, 4 to 7 give 177, 8 to 11 give 32, then
                // it repeats.
                uint8_t code;
                if (rows > 2 && r == 0)
                    code = engine::AsciiTransparent;
                else if (r == rows / 2)
                    code = static_cast<uint8_t>(text[static_cast<size_t>(c + f) % text.size()]);
                else
                    code = ((c + r + f) / 4) % 3 == 0 ? 176 : ((c + r + f) / 4) % 3 == 1 ? 177 : 32;
                cells.push_back(code);
            }
        const std::vector<uint8_t> data = RunCode(cells);
        out.I32(0);
        out.U8(0);
        out.I16(static_cast<int16_t>(columns));
        out.I16(static_cast<int16_t>(rows));
        // The size is that of the coded data, which differs from columns times rows.
        out.I32(static_cast<int32_t>(data.size()));
        out.Bytes(data);
        out.I32(0);
    }
    out.I32(0);
    platform::WriteFileAtomic(args[0], out.Data());
    return 0;
}

// --- info ---

// The cells the run-coded data gives for a frame, at most its columns times rows.
int64_t CellCount(const engine::TAsciiFrame& frame) {
    // A negative column or row count is taken as 0, so such a frame has no cells and the loop is
    // not entered.
    const int64_t limit = std::max<int64_t>(frame.columns, 0) * std::max<int64_t>(frame.rows, 0);
    int64_t cells = 0;
    for (size_t at = 0; at < frame.cells.size() && cells < limit;) {
        if (frame.cells[at] != engine::AsciiRun) {
            ++cells, ++at;
            continue;
        }
        // A run cut off before its three bytes ends the count.
        if (frame.cells.size() - at < 3) break;
        const int32_t n = frame.cells[at + 1];
        // With a limit of 40 and 25 cells so far, a count of 0 adds the remaining 15.
        cells += n == 0 ? limit - cells : n;
        at += 3;
    }
    // A run may pass the limit: 35 cells and a run of 10 make 45, which is cut to 40.
    return std::min(cells, limit);
}

int Info(const std::vector<std::string>& args) {
    if (args.size() != 1) throw ClipToolError("usage: tvclip info FILE");
    const std::vector<uint8_t> file = platform::ReadFileBytes(args[0]);
    std::string extension = fs::path(args[0]).extension().string();
    // Lets .VXX and .vxx count alike. The parameter is an unsigned char because std::tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (extension == ".vxx") {
        engine::TVexVideo video;
        video.LoadBytes(file);
        std::cout << "size " << video.Width() << 'x' << video.Height() << "\nframes " << video.FrameCount() << '\n';
        // The set holds each type once and prints them in ascending order, not in the order of the
        // frames.
        std::set<uint16_t> types;
        for (int32_t f = 0; f < video.FrameCount(); ++f) types.insert(video.Frame(f).chunkType);
        std::cout << "chunk types";
        for (uint16_t t : types) std::cout << ' ' << t;
        std::cout << '\n';
        for (int32_t f = 0; f < video.FrameCount(); ++f) {
            const engine::TFrame& frame = video.Frame(f);
            std::cout << "frame " << f << ": type " << frame.chunkType << ", " << frame.count << " entries, "
                      << frame.dataSize << " bytes\n";
        }
        return 0;
    }
    if (extension == ".frm") {
        engine::TAsciiPlayer player;
        player.LoadBytes(file);
        std::cout << "frames " << player.FrameCount() << '\n';
        for (int32_t f = 0; f < player.FrameCount(); ++f) {
            const engine::TAsciiFrame& frame = player.Frame(f);
            std::cout << "frame " << f << ": " << frame.columns << 'x' << frame.rows << ", " << frame.dataSize
                      << " bytes, " << CellCount(frame) << " cells\n";
        }
        return 0;
    }
    throw ClipToolError("not a clip: " + args[0] + " (want .vxx or .frm)");
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return tools::RefuseWithUsage(UsageText, 1);
    try {
        // Copied before the erase, which moves the next argument into args[0]; the commands then
        // find OUT or FILE there.
        const std::string command = args[0];
        args.erase(args.begin());
        if (command == "vxx") return MakeVxx(args);
        if (command == "frm") return MakeFrm(args);
        if (command == "info") return Info(args);
        throw ClipToolError("unknown command \"" + command + "\"");
    } catch (const std::exception& e) {
        std::cerr << "tvclip: " << e.what() << '\n';
        return 1;
    }
}
