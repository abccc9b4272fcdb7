// ASCII video: clips whose frames are grids of character cells, drawn with a glyph picture of 8 x 15-pixel glyphs.
//
// A clip file holds a frame count and the frames; a frame holds its columns, rows and run-coded cell data: a byte
// other than 255 is one cell, 255 n c stands for n cells of code c (a count of 0 for the rest of the frame), and a
// run may go on across row ends. Codes 0 to 223 are glyphs; 254 is a transparent cell. Clip files come from packs
// that users can replace: their sizes are checked against the bytes the file holds.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer.h"

namespace engine {

inline constexpr int32_t AsciiGlyphWidth = 8;
inline constexpr int32_t AsciiGlyphHeight = 15;
inline constexpr int32_t AsciiGlyphCount = 224;
inline constexpr uint8_t AsciiTransparent = 254;
inline constexpr uint8_t AsciiRun = 255;
// What is read of a clip at most: the frames, and the cell bytes of one frame.
inline constexpr int32_t AsciiMaxFrames = 100000;
inline constexpr int32_t AsciiMaxCellBytes = 32768;
// The glyph picture every ASCII video uses, in the game pack's folder "intro\".
inline constexpr std::string_view AsciiFontName = "font.bmp";

struct TAsciiFrame {
    uint8_t stored = 0;  // kept with the frame, not used
    int16_t columns = 0;
    int16_t rows = 0;
    int32_t dataSize = 0;        // as the file gives it
    std::vector<uint8_t> cells;  // the cell data read, at most AsciiMaxCellBytes
};

using AsciiGlyph = std::array<uint16_t, AsciiGlyphWidth * AsciiGlyphHeight>;

class TAsciiPlayer {
public:
    // Loads the glyphs from the picture "intro\" + name of the game pack, in the screen's pixel format; the parts of
    // glyphs past a picture smaller than 128 x 210 stay 0. A missing or unreadable picture raises the pack's
    // "Cannot load bitmap " + the picture's name.
    void LoadFont(std::string_view name);
    // Frees the frames and reads the named clip of the game pack; a missing clip leaves none.
    void Load(std::string_view name);
    // The same from the bytes of a clip. Reading stops after AsciiMaxFrames frames and at a frame block that runs
    // past the bytes (the frames before stay); a frame keeps at most AsciiMaxCellBytes of its cell data.
    void LoadBytes(std::span<const uint8_t> file);
    int32_t FrameCount() const { return static_cast<int32_t>(frames_.size()); }
    // Draws frame n (clamped to the clip) at the layer's top-left corner, cell (c, r) at pixel (8 c, 15 r). The
    // layer is not cleared: transparent cells, glyph codes past 223 and cells that do not fit wholly keep what lies
    // below, and so do the cells the frame's data runs out before.
    void Draw(int32_t n, TLayer* layer) const;

    const std::string& FileName() const { return fileName_; }
    const std::string& FontName() const { return fontName_; }
    const TAsciiFrame& Frame(int32_t i) const { return frames_[static_cast<size_t>(i)]; }
    const AsciiGlyph& Glyph(int32_t g) const { return glyphs_[static_cast<size_t>(g)]; }

private:
    std::string fileName_;
    std::string fontName_;
    std::vector<TAsciiFrame> frames_;
    std::array<AsciiGlyph, AsciiGlyphCount> glyphs_{};
};

// The ASCII kind of the sequences' videos: a player with the glyph picture loaded at creation.
class TAsciiVideo {
public:
    TAsciiVideo();
    // Loaded when the clip gave at least one frame.
    void Load(std::string_view name);
    int32_t FrameCount() const { return player_.FrameCount(); }
    // Draws with the player when loaded, else clears the layer to 0.
    void Draw(int32_t n, TLayer* layer) const;
    bool Loaded() const { return loaded_; }
    TAsciiPlayer& Player() { return player_; }

private:
    TAsciiPlayer player_;
    bool loaded_ = false;
};

}  // namespace engine
