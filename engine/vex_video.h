// Frame video: clips of 8-bit frames that each update one picture in place, drawn through the clip's palette.
//
// A clip file holds a frame count, a palette of 256 entries (red, green, blue, one byte unused) and the frames; each
// frame record carries one chunk that changes the 256-colour work layer: a full picture (type 0), single pixels (2),
// 2 x 2 blocks (3), 4 x 4 blocks (4), a rectangle (8) or runs of rows (9). Frames build on each other, so drawing a
// frame applies every frame after the one drawn last, from the first frame again when going back.
//
// Clip files come from packs that users can replace: every size in them is checked against the bytes the file holds,
// and every chunk is clipped to the work layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/layer.h"

namespace engine {

// The chunk types.
enum VexChunk : uint16_t {
    VexFull = 0,
    VexPixels = 2,
    VexBlocks2 = 3,
    VexBlocks4 = 4,
    VexRectangle = 8,
    VexRuns = 9,
};

// The bytes of a frame record before its chunk data.
inline constexpr int32_t VexFrameHeaderSize = 20;
// The bytes of the file before its first frame block: the frame count and the palette.
inline constexpr int32_t VexFileHeaderSize = 4 + 256 * 4;

struct TFrame {
    // The three 16-bit values the player does not use, at offsets 0, 2 and 10 of the record; kept as they are.
    uint16_t unused0 = 0;
    uint16_t unused2 = 0;
    uint16_t unused10 = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t chunkType = 0;
    int32_t count = 0;
    int32_t dataSize = 0;
    std::vector<uint8_t> data;  // dataSize bytes
};

// Applies one frame's chunk to the layer. Bytes that would land outside the layer's width and height are left out;
// a chunk whose data ends early stops there.
void ApplyVexChunk(const TFrame& frame, TLayer256& layer);

class TVexVideo {
public:
    TVexVideo() = default;
    ~TVexVideo();
    TVexVideo(const TVexVideo&) = delete;
    TVexVideo& operator=(const TVexVideo&) = delete;

    // Clears the clip and reads the named file of the game pack; a missing file leaves it empty and not loaded.
    void Load(std::string_view name);
    // The same from the bytes of a file. A frame block that the bytes cannot hold, a record under 20 bytes, a data
    // size past its record or an entry count the data cannot hold ends the reading there, with one line on the
    // picture channel; the frames before it stay. A first frame wider or higher than the largest screen mode
    // (platform::MaxScreenSide), or a later one larger than the first, makes the whole clip damaged: it stays empty
    // and not loaded, with one line on the picture channel.
    void LoadBytes(std::span<const uint8_t> file);
    // Frees the frames; no size, nothing applied.
    void Clear();
    // Appends; the first frame's width and height become the clip's size.
    void AddFrame(std::unique_ptr<TFrame> frame);
    int32_t FrameCount() const { return static_cast<int32_t>(frames_.size()); }
    // Brings the work layer to frame n and pastes it at (0, 0) of the target through the palette. Nothing for a
    // frame outside the clip, or when the clip has no width or height, or one past the largest screen mode or that
    // no layer can have.
    void Draw(int32_t n, TLayer* target);

    bool Loaded() const { return loaded_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const TFrame& Frame(int32_t i) const { return *frames_[static_cast<size_t>(i)]; }
    const std::array<uint8_t, 1024>& FilePalette() const { return filePalette_; }
    const std::array<uint16_t, 256>& Palette() const { return palette_; }
    TLayer256* WorkLayer() const { return work_; }
    int32_t LastApplied() const { return lastApplied_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<std::unique_ptr<TFrame>> frames_;
    bool loaded_ = false;
    std::array<uint8_t, 1024> filePalette_{};
    std::array<uint16_t, 256> palette_{};
    TLayer256* work_ = nullptr;
    int32_t lastApplied_ = -1;
};

}  // namespace engine
