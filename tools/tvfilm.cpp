// tvfilm: draws an intro film from its description and writes it with the film library's writer.
//
//   tvfilm FILE OUT
//
// FILE holds "key value" lines ("#" starts a comment, blank lines are passed over):
//   size WxH      the picture's size (even numbers from 16 to 1024)
//   seconds N     the length (1 to 60)
//   rate N        frames a second (1 to 60)
// The picture: a vertical gradient that drifts with time, shapes in the side colours sweeping across it, and a band
// at the bottom whose cells count the frames. The film written is read back with the game's own decoder and must
// open at its size with every frame.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/film_decoder.h"
#include "tools/tool_usage.h"

namespace {

constexpr std::string_view Usage =
    "usage: tvfilm FILE OUT\n"
    "  Draws the film that FILE describes (lines \"size WxH\", \"seconds N\", \"rate N\") and writes it to OUT.\n";
constexpr int BadCommandLine = 2;

class FilmToolError : public platform::Error {
public:
    using platform::Error::Error;
};

struct Description {
    int32_t width = 0;
    int32_t height = 0;
    int32_t seconds = 0;
    int32_t rate = 0;
};

int32_t Number(const std::string& text, int32_t low, int32_t high, const std::string& where) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < low || std::stoi(text) > high)
        throw FilmToolError(where + "\"" + text + "\" is not a number from " + std::to_string(low) + " to " +
                            std::to_string(high));
    return std::stoi(text);
}

Description ReadDescription(const std::string& file) {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
    Description d;
    std::string line;
    int32_t number = 0;
    std::map<std::string, bool> seen;
    auto take = [&](std::string text) {
        ++number;
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos) return;
        text.erase(0, start);
        const size_t blank = text.find_first_of(" \t");
        const std::string key = text.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : text.substr(text.find_first_not_of(" \t", blank));
        const std::string where = file + ":" + std::to_string(number) + ": ";
        if (seen[key]) throw FilmToolError(where + "\"" + key + "\" is given twice");
        seen[key] = true;
        if (key == "size") {
            const size_t x = value.find('x');
            if (x == std::string::npos) throw FilmToolError(where + "the size must be WxH");
            d.width = Number(value.substr(0, x), 16, 1024, where);
            d.height = Number(value.substr(x + 1), 16, 1024, where);
            if (d.width % 2 != 0 || d.height % 2 != 0) throw FilmToolError(where + "the size must be even");
        } else if (key == "seconds") {
            d.seconds = Number(value, 1, 60, where);
        } else if (key == "rate") {
            d.rate = Number(value, 1, 60, where);
        } else {
            throw FilmToolError(where + "unknown key \"" + key + "\"");
        }
    };
    for (uint8_t c : bytes) {
        if (c == '\n') {
            take(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) take(line);
    for (const char* key : {"size", "seconds", "rate"}) {
        if (!seen[key]) throw FilmToolError(file + ": no \"" + key + "\"");
    }
    return d;
}

// The side colours of the shapes.
constexpr uint32_t SideColours[8] = {0x2850E6, 0xDC2828, 0x28BE3C, 0xE6D228, 0xC83CD2, 0x28C8D2, 0xF08C1E, 0xE6E6E6};

uint32_t Mix(uint32_t a, uint32_t b, int32_t part, int32_t whole) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF), cb = static_cast<int32_t>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(ca + (cb - ca) * part / whole) << shift;
    }
    return out;
}

std::vector<uint32_t> DrawFrame(const Description& d, int32_t n, int32_t frames) {
    const int32_t w = d.width, h = d.height;
    const int32_t band = std::max(8, h / 12);
    const int32_t field = h - band;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // The gradient: from a deep blue at the top to a dark teal, its middle drifting down with time.
    const int32_t drift = n * field / std::max(frames, 1);
    for (int32_t y = 0; y < field; ++y) {
        const int32_t part = (y + drift) % field;
        const uint32_t colour = Mix(0x101C48, 0x1C5A5A, part < field / 2 ? part : field - part, field / 2);
        std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y) * w, w, colour);
    }
    // Eight shapes, boxes and discs by turns, each on its own row and speed, wrapping round the picture.
    const int32_t size = std::max(8, field / 6);
    for (int32_t s = 0; s < 8; ++s) {
        const int32_t speed = (s % 3 + 1) * std::max(1, w / (2 * d.rate));
        const int32_t x0 = ((s * w / 8 + n * speed) % (w + size)) - size;
        const int32_t y0 = s * (field - size) / 7;
        for (int32_t y = std::max(y0, 0); y < std::min(y0 + size, field); ++y) {
            for (int32_t x = std::max(x0, 0); x < std::min(x0 + size, w); ++x) {
                if (s % 2 == 1) {
                    const int32_t cx = 2 * (x - x0) + 1 - size, cy = 2 * (y - y0) + 1 - size;
                    if (cx * cx + cy * cy > size * size) continue;
                }
                pixels[static_cast<size_t>(y) * w + x] = SideColours[s];
            }
        }
    }
    // The counter band: one cell lit per frame shown so far, on a dark ground.
    const int32_t cells = std::max(frames, 1), cellWidth = std::max(1, w / cells);
    for (int32_t y = field; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t cell = x / cellWidth;
            const bool lit = cell <= n && x % cellWidth != cellWidth - 1 && y > field + 1 && y < h - 2;
            pixels[static_cast<size_t>(y) * w + x] = lit ? (cell % d.rate == 0 ? 0xF0F0F0 : 0xD2A028) : 0x181818;
        }
    }
    return pixels;
}

void MakeFilm(const std::string& file, const std::string& out) {
    const Description d = ReadDescription(file);
    const int32_t frames = d.seconds * d.rate;
    platform::FilmWriter writer(d.width, d.height, d.rate);
    for (int32_t n = 0; n < frames; ++n) writer.AddFrame(DrawFrame(d, n, frames));
    writer.Save(out);

    // Read back: the film must open at its size and play every frame. The film library resolves a relative name
    // from the program folder, the writer from the working folder: the read-back names the file written.
    const std::string written = std::filesystem::absolute(out).string();
    int32_t width = 0, height = 0;
    platform::VidInit(written.c_str(), 0, &width, &height);
    int32_t played = width != 0 ? 1 : 0;
    while (played != 0 && platform::VidNextFrame()) ++played;
    platform::VidDone();
    if (width != d.width || height != d.height || played != frames)
        throw FilmToolError(out + ": the film reads back as " + std::to_string(width) + "x" + std::to_string(height) +
                            " with " + std::to_string(played) + " frames");
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(Usage);
    if (argc != 3) return tools::RefuseWithUsage(Usage, BadCommandLine);
    try {
        MakeFilm(argv[1], argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvfilm: %s\n", e.what());
        return 1;
    }
}
