/*
 * Loads picture sets from the game pack and draws their frames. LoadFile checks a whole file into
 * a temporary list before any frame joins the set. A draw call on a set passes through GetFrame,
 * which resolves aliases and numbers out of range, to a frame that picks its blit routine by type
 * letter, screen format and kind of layer. Frames of a 'T' set share the background buffer of
 * their set. Sets enter themselves in one log, which the memory total walks.
 */
#include "engine/pic_set.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/log_channels.h"
#include "core/text_sources.h"
#include "engine/blit_depth.h"
#include "engine/blit_direct.h"
#include "engine/blit_palette.h"
#include "engine/blit_shadow.h"
#include "engine/frame_formats.h"
#include "engine/gamma.h"
#include "engine/layer_blit.h"
#include "engine/pic_exception.h"
#include "engine/picture_draw.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"

namespace engine {
namespace {

// Holds plain pointers to sets it does not own, so each set must take itself out when it is
// destroyed. It is null after EndPicSetUnit, and code that uses it has to test for that.
std::unique_ptr<TPicSetLog> gPicSetLog = std::make_unique<TPicSetLog>();

// The largest background buffer a 'T' set may ask for, in pixels: far more than any layer of the game shows, so
// only a damaged file reaches it.
constexpr int64_t MaxBackgroundPixels = int64_t(4096) * 4096;

std::string Cut(std::string_view text, size_t length) {
    return std::string(text.substr(0, length));
}

// A colour word from 5-6-5 to 5-5-5: green loses its lowest bit.
uint16_t Word565To555(uint16_t word) {
    // The shift by six drops blue and the lowest green bit, and the shift back by five leaves red
    // and green one place lower: pure red 0xF800 becomes 0x7C00.
    return static_cast<uint16_t>((((word >> 6) << 5) | (word & 0x1F)) & 0x7FFF);
}

// The signed 16-bit value number `index` of a block; 0 for a value that does not lie wholly inside it.
int16_t BlockValue(std::span<const uint8_t> block, size_t index) {
    // Halving the size rounds down, so a block of 5 bytes holds values 0 and 1 and its last byte
    // is ignored.
    if (index >= block.size() / 2) return 0;
    return static_cast<int16_t>(platform::LoadU16(block.data() + 2 * index));
}

// The position moves on even past the end of the block, where BlockValue gives 0.
int32_t NextValue(HotSpotCursor& cursor) {
    int32_t value = BlockValue(cursor.block, cursor.value);
    ++cursor.value;
    return value;
}

BlitPlacement Place(const TLayer* layer, int32_t x, int32_t y, const TPic& pic) {
    return PlaceOnLayer(layer, x, y, pic.width, pic.height, pic.offsetX, pic.offsetY);
}

uint16_t Magnitude(int32_t depth) {
    // Widening first keeps the most negative depth from overflowing when negated. Only the low 16
    // bits remain: -70000 gives 70000 - 65536 = 4464.
    return static_cast<uint16_t>(std::llabs(static_cast<int64_t>(depth)));
}

// The letters whose data index a palette; without one they draw nothing.
bool NeedsPalette(char letter) {
    return letter == 'E' || letter == 'X' || letter == 'Z';
}

// A frame that can be drawn: loaded, with pixels, onto a layer, and with a palette where its letter needs one.
bool Drawable(const TPic& pic, const TLayer* layer, const uint16_t* palette) {
    // An alias holds no data and so draws nothing when called directly; it has to be reached
    // through GetFrame, which returns its target.
    if (!pic.loaded || !layer || pic.data.empty()) return false;
    return palette || !NeedsPalette(pic.typeLetter);
}

}  // namespace

// --- TPic ---

TPic::TPic(TPicSet* owner) : set(owner), typeLetter(owner ? owner->TypeLetter() : 0) {}

Rectangle TPic::GetRect(int32_t x, int32_t y) const {
    int32_t left = x + offsetX, top = y + offsetY;
    return {left, top, left + width, top + height};
}

HotSpotCursor TPic::HotSpots() const {
    // The cursor looks into the frame's own bytes without copying them, so it must not outlive the
    // frame or a reload of its set.
    return HotSpotCursor{std::span<const uint8_t>(hotSpots), 0};
}

void TPic::ReadPoint2(HotSpotCursor& cursor, int32_t& a, int32_t& b) {
    a = b = 0;
    if (cursor.IsNil()) return;
    a = NextValue(cursor);
    b = NextValue(cursor);
}

void TPic::ReadPoint3(HotSpotCursor& cursor, int32_t& a, int32_t& b, int32_t& c) {
    a = b = c = 0;
    if (cursor.IsNil()) return;
    a = NextValue(cursor);
    b = NextValue(cursor);
    c = NextValue(cursor);
}

void TPic::SkipPoint(HotSpotCursor& cursor) {
    if (!cursor.IsNil()) cursor.value += 2;
}

void TPic::ConvertTo555() {
    // The conversion must run once per frame, since a second pass would shift the words again and
    // turn red 0x7C00 into 0x3E00.
    if (typeLetter != 'A' || alias != 0) return;
    // Every byte with the top bit set is followed by its colour word; the walk stops short of a word cut off by the
    // end of the data.
    for (size_t at = 0; at < data.size();) {
        if ((data[at] & 0x80) == 0) {
            ++at;
            continue;
        }
        if (at + 2 < data.size()) platform::StoreU16(&data[at + 1], Word565To555(platform::LoadU16(&data[at + 1])));
        at += 3;
    }
}

void TPic::Draw(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette) const {
    if (!Drawable(*this, layer, palette)) return;
    const uint8_t* d = data.data();
    BlitPlacement p = Place(layer, x, y, *this);
    switch (typeLetter) {
        case 'A': (ScreenIs565 ? blit_a_565 : blit_a_555)(d, layer->pixels, layer->pitch, p); break;
        case 'E': (ScreenIs565 ? blit_e_565 : blit_e_555)(d, layer->pixels, layer->pitch, palette, p); break;
        case 'S': (ScreenIs565 ? blit_s_565 : blit_s_555)(d, layer->pixels, layer->pitch, p); break;
        case 'X': blit_x(d, layer->pixels, layer->pitch, palette, p); break;
        default: break;
    }
}

// On a plain layer the sign of depth selects the routine and the routine gets the magnitude: for a
// 'Z' frame, -5 means blit_z_test with 5, while 5 means blit_z, or blit_z_mark in Z frame mode.
void TPic::DrawZ(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth) const {
    if (!Drawable(*this, layer, palette)) return;
    const uint8_t* d = data.data();
    BlitPlacement p = Place(layer, x, y, *this);
    uint16_t* px = layer->pixels;
    int32_t pitch = layer->pitch, z = layer->zOffset;
    uint16_t m = Magnitude(depth);
    // On a floating layer the sign of depth has no effect, and the return keeps letters other than
    // 'S' and 'Z' from reaching the plain routines below.
    if (layer->floatBegin) {
        if (typeLetter == 'S') blit_s_z_float(d, px, pitch, z, p, m, LayerView(layer));
        if (typeLetter == 'Z' && zSpans.MadeFrom(data))
            blit_z_float_spans(zSpans, d, px, pitch, z, palette, p, m, LayerView(layer));
        else if (typeLetter == 'Z')
            blit_z_float(d, px, pitch, z, palette, p, m, LayerView(layer));
        return;
    }
    switch (typeLetter) {
        case 'A':
            if (depth >= 0)
                (ScreenIs565 ? blit_a_z_565 : blit_a_z_555)(d, px, pitch, z, p, m);
            else
                (ScreenIs565 ? blit_a_zfix_565 : blit_a_zfix_555)(d, px, pitch, z, p, m);
            break;
        case 'S': (ScreenIs565 ? blit_s_z_565 : blit_s_z_555)(d, px, pitch, z, p, m); break;
        case 'X': blit_x(d, px, pitch, palette, p); break;
        case 'Z':
            // The spans serve only while they belong to the present data; otherwise the routines
            // that read the encoded data take over.
            if (zSpans.MadeFrom(data)) {
                if (depth < 0)
                    blit_z_test_spans(zSpans, d, px, pitch, z, palette, p, m);
                else if (ZFrameMode)
                    blit_z_mark_spans(zSpans, d, px, pitch, z, palette, p, m);
                else
                    blit_z_spans(zSpans, d, px, pitch, z, palette, p, m);
            } else if (depth < 0) {
                blit_z_test(d, px, pitch, z, palette, p, m);
            } else if (ZFrameMode) {
                blit_z_mark(d, px, pitch, z, palette, p, m);
            } else {
                blit_z(d, px, pitch, z, palette, p, m);
            }
            break;
        default: break;
    }
}

void TPic::DrawZFloating(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth) const {
    if (!loaded) return;
    // The mode goes off for any loaded frame, even one that the next test rejects, and stays off
    // for later DrawZ calls until SetZFrameMode turns it on again.
    ZFrameMode = false;
    // Only 'Z' data is read as a depth sprite; frames of other letters would be misread.
    if (typeLetter != 'Z' || !Drawable(*this, layer, palette)) return;
    if (zSpans.MadeFrom(data))
        blit_z_float_spans(zSpans, data.data(), layer->pixels, layer->pitch, layer->zOffset, palette,
                           Place(layer, x, y, *this), Magnitude(depth), LayerView(layer));
    else
        blit_z_float(data.data(), layer->pixels, layer->pitch, layer->zOffset, palette, Place(layer, x, y, *this),
                     Magnitude(depth), LayerView(layer));
}

void TPic::DrawZDither(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth, int32_t extraDepth,
                       int32_t mode) const {
    if (typeLetter != 'Z' || !Drawable(*this, layer, palette)) return;
    const uint8_t* d = data.data();
    BlitPlacement p = Place(layer, x, y, *this);
    // Unlike depth, extraDepth is not made positive: it just keeps its low 16 bits, so -1 arrives
    // as 65535.
    uint16_t m = Magnitude(depth), extra = static_cast<uint16_t>(extraDepth);
    if (zSpans.MadeFrom(data)) {
        switch (mode) {
            case 1:
                blit_z_dither1_spans(zSpans, d, layer->pixels, layer->pitch, layer->zOffset, palette, p, m, extra);
                break;
            case 2:
                blit_z_dither2_spans(zSpans, d, layer->pixels, layer->pitch, layer->zOffset, palette, p, m, extra);
                break;
            case 3:
                blit_z_dither3_spans(zSpans, d, layer->pixels, layer->pitch, layer->zOffset, palette, p, m, extra);
                break;
            default: break;
        }
        return;
    }
    switch (mode) {
        case 1: blit_z_dither1(d, layer->pixels, layer->pitch, layer->zOffset, palette, p, m, extra); break;
        case 2: blit_z_dither2(d, layer->pixels, layer->pitch, layer->zOffset, palette, p, m, extra); break;
        case 3: blit_z_dither3(d, layer->pixels, layer->pitch, layer->zOffset, palette, p, m, extra); break;
        default: break;
    }
}

void TPic::DrawZCounted(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette, int32_t depth, int32_t& shown,
                        int32_t& hidden) const {
    // The counts are overwritten, not added to, so a caller summing over several frames needs its
    // own totals.
    shown = 0;
    hidden = 0;
    if (typeLetter != 'Z' || !Drawable(*this, layer, palette)) return;
    if (zSpans.MadeFrom(data))
        blit_z_counted_spans(zSpans, data.data(), layer->pixels, layer->pitch, layer->zOffset, palette,
                             Place(layer, x, y, *this), Magnitude(depth), shown, hidden);
    else
        blit_z_counted(data.data(), layer->pixels, layer->pitch, layer->zOffset, palette, Place(layer, x, y, *this),
                       Magnitude(depth), shown, hidden);
}

void TPic::DrawX(TLayer* layer, int32_t x, int32_t y, const uint16_t* palette) const {
    if (typeLetter != 'X' || !Drawable(*this, layer, palette)) return;
    (ScreenIs565 ? blit_x_half_565 : blit_x_half_555)(data.data(), layer->pixels, layer->pitch, palette,
                                                      Place(layer, x, y, *this));
}

void TPic::DrawDistorted(TLayer* layer, int32_t x, int32_t y) const {
    // A 'T' frame needs no palette, so passing none satisfies Drawable, but it does need its set
    // for the background buffer.
    if (typeLetter != 'T' || !Drawable(*this, layer, nullptr) || !set) return;
    // The frame's rectangle, cut to the clip (and to the layer, whatever the clip says).
    int64_t left = int64_t(x) + offsetX, top = int64_t(y) + offsetY;
    // With a width of 40, a left edge at -10 and a clip from 0 to 100, the cut runs from 0 to 30.
    // The 64-bit sums keep far-off positions from overflowing.
    int64_t cutLeft = std::max<int64_t>({left, layer->clipLeft, 0});
    int64_t cutTop = std::max<int64_t>({top, layer->clipTop, 0});
    int64_t cutRight = std::min<int64_t>({left + width, layer->clipRight, layer->width});
    int64_t cutBottom = std::min<int64_t>({top + height, layer->clipBottom, layer->height});
    if (cutLeft >= cutRight || cutTop >= cutBottom) return;
    uint16_t* background = set->BackgroundBuffer();
    if (!background || (cutRight - cutLeft) * (cutBottom - cutTop) > int64_t(set->BackgroundWords())) return;

    Rectangle cut{int32_t(cutLeft), int32_t(cutTop), int32_t(cutRight), int32_t(cutBottom)};
    // The copy must be taken before the loop writes, or displaced pixels could be fetched from
    // places the frame has already drawn over.
    paste_layer2linear_manclip(layer, cut, background);

    // Row offsets count from the start of the data; a word from 0xFF00 up skips (word AND 0xFF) pixels, any other
    // word shows that pixel of the background copy.
    const uint8_t* d = data.data();
    // The pitch is in bytes and a pixel takes two.
    int32_t rowWords = layer->pitch / 2;
    // Rows count from the frame's own top: with top at -4 and the cut at 0, drawing starts at row
    // 4, whose offset lies at byte 16 of the data.
    for (int64_t row = cutTop - top; row < cutBottom - top; ++row) {
        const uint8_t* word = d + platform::LoadU32(d + 4 * row);
        uint16_t* out = layer->pixels + (top + row) * rowWords;
        // Words left of the cut are still read, because a row can only be followed from its start;
        // 0xFF05 moves 5 columns on, a shown pixel 1. The step to the next word also runs after
        // continue.
        for (int64_t column = 0; column < width && left + column < cutRight; word += 2) {
            uint16_t w = platform::LoadU16(word);
            if (w >= 0xFF00) {
                column += w & 0xFF;
                continue;
            }
            if (left + column >= cutLeft) out[left + column] = background[w];
            ++column;
        }
    }
}

// --- TPicSet ---

TPicSet::TPicSet(std::string_view name, bool noLoad, std::string_view frameTableName)
    : name_(Cut(name, PicSetNameLength)) {
    // Frame 0 is never marked as loaded and so draws nothing. It must exist from the start,
    // because GetFrame falls back on it and FreeFrames keeps it.
    frames_.push_back(std::make_unique<TPic>(this));
    if (!noLoad) {
        // The table has to come before the set, because LoadFile settles the aliases while it
        // builds the frames.
        if (!frameTableName.empty()) LoadFrameTable(frameTableName);
        if (!name.empty()) LoadFile(name);
    }
    // Listing comes last: if LoadFile raises, the destructor does not run, and an earlier entry
    // would stay in the log as a dangling pointer.
    if (gPicSetLog) gPicSetLog->Add(this);
}

TPicSet::~TPicSet() {
    // The set may be absent from the log, since ResetPicSetUnit can have replaced it after the set
    // was listed.
    if (gPicSetLog && gPicSetLog->IndexOf(this) >= 0) gPicSetLog->Remove(this);
}

bool TPicSet::LoadFrameTable(std::string_view name) {
    core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (!bytes) return false;
    // The table outlives the load and applies to each later LoadFile until it is replaced or
    // freed.
    frameTable_ = std::move(*bytes);
    return true;
}

bool TPicSet::LoadFile(std::string_view name) {
    FreeFrames();
    background_.clear();
    loaded_ = false;
    core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (!bytes) return false;
    const std::vector<uint8_t>& file = *bytes;
    std::string setName(name);
    auto refuse = [&](const std::string& check) -> void {
        throw EPicException("picture set " + setName + ": " + check);
    };
    // What is left of the file from `at`; `at` never passes the end.
    auto left = [&](size_t at) { return file.size() - at; };

    if (file.size() < 6) refuse("the file ends inside its header");
    uint16_t textLength = platform::LoadU16(&file[4]);
    // The 3 bytes are the type letter and the frame count. With 10 bytes of header text the letter
    // is at 16, the count at 17 and the first record at 19.
    if (left(6) < size_t(textLength) + 3) refuse("the file ends inside its header");
    bool current = file[2] == '.';
    char letter = static_cast<char>(std::toupper(file[6 + textLength]));
    uint16_t count = platform::LoadU16(&file[7 + textLength]);

    // An old 'Z' file is only reported; loading goes on, and CurrentFormat() tells the caller.
    if (letter == 'Z' && !current)
        core::WriteDevLog(core::LogGrError, "*** WARNING *** File \"" + setName + "\" contains OLD ZBUFFER");

    auto tableEntry = [&](int32_t k) -> int16_t {
        if (!frameTable_ || size_t(k) >= frameTable_->size() / 2) return 0;
        return static_cast<int16_t>(platform::LoadU16(frameTable_->data() + 2 * size_t(k)));
    };

    // Must be set before the first frame is made, because the TPic constructor copies the letter
    // from its set.
    typeLetter_ = letter;
    // Frames gather here, so a check that fails halfway frees them and leaves the set with frame 0
    // alone.
    std::vector<std::unique_ptr<TPic>> read;
    read.reserve(count);
    size_t at = 9 + size_t(textLength);
    int32_t largestWidth = 0, largestHeight = 0;
    for (int32_t k = 1; k <= count; ++k) {
        std::string frame = "frame " + std::to_string(k) + ": ";
        if (left(at) < 2) refuse(frame + "the file ends inside its record");
        uint16_t blockLength = platform::LoadU16(&file[at]);
        // The 8 bytes are width, height and data size. For a record at 19 with a 4-byte block, the
        // sizes start at 25 and the data at 33; with 100 bytes of data the next record is at 133.
        if (left(at + 2) < size_t(blockLength) + 8) refuse(frame + "the file ends inside its record");
        std::span<const uint8_t> block(file.data() + at + 2, blockLength);
        size_t sizes = at + 2 + blockLength;
        auto pic = std::make_unique<TPic>(this);
        pic->width = platform::LoadU16(&file[sizes]);
        pic->height = platform::LoadU16(&file[sizes + 2]);
        int32_t size = static_cast<int32_t>(platform::LoadU32(&file[sizes + 4]));
        // With the size taken as 0, the next record is expected right after the size field.
        if (pic->width == 0 || pic->height == 0) size = 0;
        // Must precede the conversions to size_t, which would turn a negative size into a huge
        // one.
        if (size < 0) refuse(frame + "negative data size " + std::to_string(size));
        if (left(sizes + 8) < size_t(size)) refuse(frame + "the file ends inside its data");
        std::span<const uint8_t> bytesOfData(file.data() + sizes + 8, size_t(size));
        pic->offsetX = BlockValue(block, 0);
        pic->offsetY = BlockValue(block, 1);

        int16_t target = tableEntry(k);
        if (target != 0) {
            if (target < 1 || target > count)
                refuse(frame + "the frame table names frame " + std::to_string(target) +
                       ", which the set does not hold");
            // GetFrame follows one step only, so the target must own its data. This also refuses a
            // frame that names itself, as its own entry is not 0.
            if (tableEntry(target) != 0)
                refuse(frame + "the frame table names frame " + std::to_string(target) + ", which is an alias");
            // Only the number is kept, so the target may come later in the file. The alias's own
            // data bytes are skipped.
            pic->alias = target;
        } else {
            pic->hotSpots.assign(block.begin(), block.end());
            pic->data.assign(bytesOfData.begin(), bytesOfData.end());
            pic->dataSize = size;
            // Frames of a letter without an encoding are never drawn, so they are not checked.
            if (IsFrameLetter(letter) && pic->width > 0 && pic->height > 0) {
                try {
                    ValidateFrame(letter, pic->width, pic->height, pic->data);
                } catch (const EPicException& e) {
                    // Raises the error again with the set and frame number in front of the failed
                    // check.
                    refuse(frame + e.what());
                }
                if (letter == 'Z') pic->zSpans = MakeZSpans(pic->data, pic->width, pic->height);
            }
        }
        pic->loaded = true;
        largestWidth = std::max<int32_t>(largestWidth, pic->width);
        largestHeight = std::max<int32_t>(largestHeight, pic->height);
        at = sizes + 8 + size_t(size);
        read.push_back(std::move(pic));
    }

    // The product needs 64 bits: 65535 x 65535 does not fit in 32.
    int64_t backgroundPixels = letter == 'T' ? int64_t(largestWidth) * largestHeight : 0;
    if (backgroundPixels > MaxBackgroundPixels)
        refuse("a background buffer of " + std::to_string(largestWidth) + " x " + std::to_string(largestHeight) +
               " pixels is too large");

    // The words are converted for the screen format at load time, while Draw looks at ScreenIs565
    // on each call, so a change of format calls for a reload.
    if (!ScreenIs565 && letter == 'A')
        for (auto& pic : read) pic->ConvertTo555();

    // No check can refuse the file from here on. Appending after frame 0 puts frame k at index k.
    for (auto& pic : read) frames_.push_back(std::move(pic));
    background_.assign(size_t(backgroundPixels), 0);
    currentFormat_ = current;
    loadedFileName_ = Cut(name, PicSetNameLength);
    fileName_ = setName;
    loaded_ = true;
    return true;
}

const TPic& TPicSet::GetFrame(int32_t n) const {
    if (n < 0 || n >= static_cast<int32_t>(frames_.size())) return *frames_[0];
    const TPic& pic = *frames_[size_t(n)];
    // The caller gets the target itself, so size, offset and hot spots are also the target's, not
    // those in the alias's record.
    if (pic.alias != 0) return *frames_[size_t(pic.alias)];
    return pic;
}

void TPicSet::Draw(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette) const {
    GetFrame(frame).Draw(layer, x, y, palette);
}

void TPicSet::DrawZ(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette, int32_t depth) const {
    GetFrame(frame).DrawZ(layer, x, y, palette, depth);
}

void TPicSet::DrawZDither(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette, int32_t depth,
                          int32_t extraDepth, int32_t mode) const {
    GetFrame(frame).DrawZDither(layer, x, y, palette, depth, extraDepth, mode);
}

void TPicSet::DrawZCounted(TLayer* layer, int32_t x, int32_t y, uint16_t frame, const uint16_t* palette, int32_t depth,
                           int32_t& shown, int32_t& hidden) const {
    GetFrame(frame).DrawZCounted(layer, x, y, palette, depth, shown, hidden);
}

int32_t TPicSet::MemorySize() const {
    int64_t total = BackgroundBufferSize();
    // If frame 2 is an alias of a 1,000-byte frame 1, the two count 2,000. Hot-spot blocks, spans
    // and the frame table are left out.
    for (int32_t k = 1; k <= MaxFrame(); ++k) total += GetFrame(k).dataSize;
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void TPicSet::FreeFrames() {
    // References and cursors taken from the freed frames become invalid. Loaded() and the
    // background buffer do not change here.
    frames_.resize(1);
}

void TPicSet::FreeFrameTable() {
    // Frames already loaded keep their alias numbers; the change shows at the next LoadFile.
    frameTable_.reset();
}

// --- the log and the rest ---

void TPicSetLog::LogObject(const void* object) {
    // The cast relies on the log holding nothing but TPicSet pointers, as the constructor adds
    // them.
    core::WriteDevLog(core::ObjLogChannel, Name() + ": " + static_cast<const TPicSet*>(object)->FileName());
}

TPicSetLog* PicSetLog() {
    return gPicSetLog.get();
}

void EndPicSetUnit() {
    // The dump has to come before the reset; sets destroyed later find no log and skip their
    // removal.
    if (gPicSetLog) gPicSetLog->Dump();
    gPicSetLog.reset();
}

void ResetPicSetUnit() {
    gPicSetLog = std::make_unique<TPicSetLog>();
}

int32_t PicSetMemoryTotal() {
    if (!gPicSetLog) return 0;
    int64_t total = 0;
    for (const void* object : gPicSetLog->Objects()) total += static_cast<const TPicSet*>(object)->MemorySize();
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

uint16_t* LoadP16Palette(std::string_view name) {
    core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (!bytes) return nullptr;
    uint16_t* palette = new uint16_t[512]();
    size_t taken = std::min<size_t>(bytes->size(), 1024);
    // Bytes are joined low half first: 0x34, 0x12 give 0x1234. An odd last byte fills just the low
    // half of its word.
    for (size_t i = 0; i < taken; ++i)
        palette[i / 2] = static_cast<uint16_t>(palette[i / 2] | ((*bytes)[i] << (8 * (i % 2))));
    // Entries 256 to 511 stay as read, without conversion or gamma.
    for (int i = 0; i < 256; ++i) {
        if (!ScreenIs565) palette[i] = Word565To555(palette[i]);
        ApplyGamma(palette[i]);
    }
    return palette;
}

void SetZFrameMode(bool on) {
    // The flag is shared by all sets and affects each later DrawZ of a 'Z' frame on a plain layer
    // with depth 0 or more.
    ZFrameMode = on;
}

}  // namespace engine
