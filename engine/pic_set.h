// Picture sets: one file of the game pack holding numbered frames of one encoding (the type letter, engine/
// frame_formats.h), with an optional frame table that lets frames share the data of others, and the 512-entry
// palettes that the 8-bit encodings index.
//
// Picture-set file (little-endian):
//   0      2 bytes  not interpreted
//   2      1 byte   "." in files of the current format; any other byte marks the old depth format of 'Z' sets
//   3      1 byte   not interpreted
//   4      u16 d    length of the header text
//   6      d bytes  header text, not interpreted
//   6 + d  1 byte   type letter (either case; kept upper case)
//   7 + d  u16 n    number of frames
//   9 + d           n frame records, frame 1 first:
//     u16 L             length of the extra block (0 = none)
//     L bytes           extra block: i16 offset x, i16 offset y, then further 16-bit hot-spot values
//     u16 width, u16 height
//     i32 size s        taken as 0 when width or height is 0
//     s bytes           the encoded frame data (only when s > 0)
// Frame table (".fst"): signed 16-bit entries indexed by frame number; entry k != 0 makes frame k an alias that
// draws with the data of frame (entry k) and holds none of its own. Entry 0 and entries past the end count as 0.
// Palette (".p16"): up to 512 colour words in 5-6-5; a set's palette has 512 entries, the file fills the first 256.
//
// The files are outside input: LoadFile checks every record against the file's length, every alias against the
// frames of the set and every frame's data with ValidateFrame, before anything of the file is taken; a failed check
// raises EPicException "picture set " + name + ": " + the check, and the set stays empty and not loaded. The drawing
// code relies on these checks and checks nothing itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/obj_log.h"
#include "engine/blit_depth.h"
#include "engine/layer.h"
#include "engine/rectangle.h"

namespace engine {

class TPicSet;

// Names are kept to this many characters.
inline constexpr size_t PicSetNameLength = 60;

// A read position in a frame's hot-spot block. A nil cursor (a frame without a block) reads zeros and stays nil;
// values past the end of the block read as zeros too.
struct HotSpotCursor {
    std::span<const uint8_t> block;  // empty for a nil cursor
    size_t value = 0;                // index of the next 16-bit value
    bool IsNil() const { return block.empty(); }
};

class TPic {
public:
    explicit TPic(TPicSet* set);

    // The frame's rectangle drawn at (x, y): (x + offset x, y + offset y) to that plus width and height.
    Rectangle GetRect(int32_t x, int32_t y) const;

    // The start of the hot-spot block; the first pair read from it is the frame's offset.
    HotSpotCursor HotSpots() const;
    static void ReadPoint2(HotSpotCursor& cursor, int32_t& a, int32_t& b);
    static void ReadPoint3(HotSpotCursor& cursor, int32_t& a, int32_t& b, int32_t& c);
    // Advances a non-nil cursor by two values.
    static void SkipPoint(HotSpotCursor& cursor);

    // Frame drawing; each does nothing when the frame is not loaded or the layer is nil. (x, y) is the drawing point,
    // to which the offset is added; the layer's clip bounds the drawing. The routine is chosen by the type letter,
    // the layer (plain or floating) and ScreenIs565; letters that an operation does not draw draw nothing.
    //   Draw        'A' blit_a_*, 'E' blit_e_* with the palette, 'S' blit_s_*, 'X' blit_x
    //   DrawZ       floating layer: 'S' blit_s_z_float, 'Z' blit_z_float
    //               plain layer: 'A' blit_a_z_* (depth >= 0) or blit_a_zfix_* (below 0); 'S' blit_s_z_*; 'X' blit_x
    //               without a depth test; 'Z' blit_z_test (depth below 0), else blit_z_mark while the Z frame mode
    //               is on, else blit_z
    //   DrawZFloating  switches the Z frame mode off, then 'Z' blit_z_float
    //   DrawZDither 'Z' with pattern 1, 2 or 3 (blit_z_dither*); other modes nothing
    //   DrawZCounted 'Z' blit_z_counted; both counts are 0 first, for every letter
    //   DrawX       'X' blit_x_half_* (50 per cent)
    //   DrawDistorted 'T': the background under the frame, displaced
    // The depth routines receive the magnitude of the depth.
    void Draw(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette) const;
    void DrawZ(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth) const;
    void DrawZFloating(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth) const;
    void DrawZDither(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth, int32_t extraDepth,
                     int32_t mode) const;
    void DrawZCounted(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth, int32_t& shown,
                      int32_t& hidden) const;
    void DrawX(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette) const;
    void DrawDistorted(TLayer* layer, int32_t x, int32_t y) const;

    // 'A' frames only, not an alias: every colour word of the run stream from 5-6-5 to 5-5-5. The data must have
    // passed ValidateFrame.
    void ConvertTo555();

    bool loaded = false;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int32_t dataSize = 0;  // 0 for an alias or an empty frame
    int16_t alias = 0;     // the frame whose data this one uses; 0 = its own
    // The frame's extra block as read (offsets first), empty when none or for an alias.
    std::vector<uint8_t> hotSpots;
    // The encoded frame data, dataSize bytes; empty when none.
    std::vector<uint8_t> data;
    // A 'Z' frame's opaque runs, made when the set is read; the depth drawings use it while it belongs to `data`.
    ZSpans zSpans;
    TPicSet* set = nullptr;
    char typeLetter = 0;
};

class TPicSet {
public:
    // Starts empty (file name "unknow", only the empty frame 0) under the name (cut to 60 characters). Unless
    // `noLoad` is set, reads the frame table when one is named and then the set when `name` is not empty; a set that
    // fails its checks raises as LoadFile does and is not made. The set is listed in the "TPicSet" log.
    explicit TPicSet(std::string_view name, bool noLoad = false, std::string_view frameTableName = {});
    ~TPicSet();
    TPicSet(const TPicSet&) = delete;
    TPicSet& operator=(const TPicSet&) = delete;

    // Reads the whole file as the frame table; false (the table unchanged) when the game pack has no such entry.
    bool LoadFrameTable(std::string_view name);
    // Reads the set (see the top of this file); false when the game pack has no such entry, the set then empty and
    // not loaded. On a 5-5-5 screen the colour words of 'A' frames are converted once here. A 'T' set gets its
    // background buffer of the largest width x the largest height of its frames.
    bool LoadFile(std::string_view name);

    // Frame n; frame 0 for a number below 0 or above MaxFrame(); the aliased frame for an alias (one step).
    const TPic& GetFrame(int32_t n) const;
    int32_t MaxFrame() const { return static_cast<int32_t>(frames_.size()) - 1; }

    // GetFrame and the frame's operation of the same name.
    void Draw(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette) const;
    void DrawZ(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette, int32_t depth) const;
    void DrawZDither(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette, int32_t depth,
                     int32_t extraDepth, int32_t mode) const;
    void DrawZCounted(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette, int32_t depth,
                      int32_t& shown, int32_t& hidden) const;

    // The data sizes of frames 1..n through GetFrame (an alias counts its target again) plus the background buffer;
    // at most INT32_MAX.
    int32_t MemorySize() const;
    // Frees frames 1..n; frame 0 stays.
    void FreeFrames();
    void FreeFrameTable();

    char TypeLetter() const { return typeLetter_; }
    const std::string& Name() const { return name_; }
    const std::string& LoadedFileName() const { return loadedFileName_; }
    const std::string& FileName() const { return fileName_; }
    bool Loaded() const { return loaded_; }
    bool CurrentFormat() const { return currentFormat_; }
    bool HasFrameTable() const { return frameTable_.has_value(); }

    // The 'T' drawing's copy of the background: its words and its size in bytes (0 when there is none).
    uint16_t* BackgroundBuffer() { return background_.empty() ? nullptr : background_.data(); }
    size_t BackgroundWords() const { return background_.size(); }
    int32_t BackgroundBufferSize() const { return static_cast<int32_t>(background_.size() * 2); }

private:
    char typeLetter_ = 0;
    std::string name_;
    std::string loadedFileName_;
    std::vector<std::unique_ptr<TPic>> frames_;
    std::optional<std::vector<uint8_t>> frameTable_;
    std::vector<uint16_t> background_;
    bool currentFormat_ = false;
    std::string fileName_ = "unknow";
    bool loaded_ = false;
};

// The log of live picture sets: one line per set, "TPicSet: " + the set's file name.
class TPicSetLog : public core::TObjLog {
public:
    TPicSetLog() : TObjLog("TPicSet", 0) {}
    void LogObject(const void* object) override;
};

// The log while the picture-set unit runs; nullptr after EndPicSetUnit.
TPicSetLog* PicSetLog();
// Program end: dumps the log (the sets still alive) to the object log channel and frees it.
void EndPicSetUnit();
// A fresh empty log. For tests.
void ResetPicSetUnit();

// The sum of MemorySize over the sets in the log; at most INT32_MAX.
int32_t PicSetMemoryTotal();

// A new 512-entry palette (allocated with new uint16_t[512], zeroed) holding the file's first 1,024 bytes; on a 5-5-5
// screen entries 0..255 are converted, then entries 0..255 get the software gamma. nullptr when the game pack has no
// such entry. The caller owns it, registers it with the colour profiles and frees it with UnregisterPalette.
uint16_t* LoadP16Palette(std::string_view name);

// The see-through mode of 'Z' drawing (ZFrameMode, engine/blit_depth.h).
void SetZFrameMode(bool on);

}  // namespace engine
