/*
 * Creates, lists and releases the memory blocks that drawing goes into, and gives access to their
 * pixels, depth rows and clip rectangles. The creation routines check sizes before allocating,
 * take zeroed blocks and enter each layer in its log while that log exists. The logs hold plain
 * pointers and read the layers' memory fields through them, so the free routines take a layer off
 * its log before deleting it. After EndLayerUnit the logs are gone, but layers can still be
 * created and freed, just unlisted. A clip is stored as given and trimmed to the layer when its
 * validity is asked for.
 */
#include "engine/layer.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "engine/drawing_state.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

std::unique_ptr<TLlog> gLayerLog = std::make_unique<TLlog>();
std::unique_ptr<TL256log> gLayer256Log = std::make_unique<TL256log>();

UnregisterPaletteHook gUnregisterPalette;  // empty: nothing to unregister

constexpr int32_t LayerRecordSize = static_cast<int32_t>(sizeof(TLayer));
constexpr int32_t Layer256RecordSize = static_cast<int32_t>(sizeof(TLayer256));

// Bytes of one plane, checked so that it and the memory field stay within 32 bits; a size the layer cannot hold
// is refused like memory that is not there.
int32_t PlaneBytes(int32_t pitch, int32_t height, int planes) {
    if (pitch < 0 || height < 0) throw std::bad_alloc();
    int64_t bytes = static_cast<int64_t>(pitch) * height;
    // The 4096 bytes held back leave room for the record size that is added to the memory field.
    // The product is formed in 64 bits, so the comparison sees the true size.
    if (bytes * planes > INT32_MAX - 4096) throw std::bad_alloc();
    return static_cast<int32_t>(bytes);
}

int32_t EvenPitch(int32_t width) {
    // This limit keeps the rounding and doubling below from overflowing. A width of 5 rounds up to
    // 6 pixels, or 12 bytes.
    if (width < 0 || width > INT32_MAX / 4) throw std::bad_alloc();
    return ((width + 1) & ~1) * 2;
}

void* ZeroedBlock(int64_t bytes) {
    // calloc may return null for a size of 0, which would look like a lack of memory, so at least
    // one byte is requested. Blocks from here must go back through std::free.
    void* block = std::calloc(static_cast<size_t>(bytes > 0 ? bytes : 1), 1);
    if (!block) throw std::bad_alloc();
    return block;
}

TLayer* NewHeader(int32_t width, int32_t height) {
    int32_t pitch = EvenPitch(width);
    // Called for its check alone, ahead of the allocation. It tests for two planes even if the
    // layer will have one, so a size that could not take a depth plane is refused for plain layers
    // too.
    PlaneBytes(pitch, height, 2);
    TLayer* layer = new TLayer;
    layer->width = width;
    layer->height = height;
    layer->pitch = pitch;
    layer->clipRight = width;
    layer->clipBottom = height;
    layer->is565 = ScreenIs565;
    layer->memory = LayerRecordSize;
    return layer;
}

// A layer with a zeroed block of `planes` planes; memory counts the block when `counted` is set.
TLayer* NewLayer(int32_t width, int32_t height, int planes, bool counted) {
    TLayer* layer = NewHeader(width, height);
    // Cannot throw for one or two planes, since NewHeader has already passed this size for two;
    // that is why it may stand outside the try block.
    int32_t plane = PlaneBytes(layer->pitch, height, planes);
    try {
        layer->pixels = static_cast<uint16_t*>(ZeroedBlock(static_cast<int64_t>(plane) * planes));
    } catch (...) {
        // The header is not in a log yet, so deleting it here undoes the creation completely.
        delete layer;
        throw;
    }
    // Depth words begin right after the pixel plane. A 5 x 10 layer has a pitch of 12, so its
    // zOffset is 120 bytes.
    if (planes == 2) layer->zOffset = plane;
    if (counted) layer->memory += plane * planes;
    return layer;
}

TLayer* Listed(TLayer* layer) {
    if (gLayerLog) gLayerLog->Add(layer);
    return layer;
}

}  // namespace

void TLlog::LogObject(const void*) {
    core::WriteDevLog(core::ObjLogChannel, Name() + ": unknow");
}

int64_t TLlog::SumMemory() const {
    int64_t sum = 0;
    // The cast relies on this log holding nothing but live TLayer objects.
    for (const void* object : Objects()) sum += static_cast<const TLayer*>(object)->memory;
    return sum;
}

void TL256log::LogObject(const void*) {
    core::WriteDevLog(core::ObjLogChannel, Name() + ": unknow");
}

int64_t TL256log::SumMemory() const {
    int64_t sum = 0;
    for (const void* object : Objects()) sum += static_cast<const TLayer256*>(object)->memory;
    return sum;
}

TLlog* LayerLog() {
    return gLayerLog.get();
}
TL256log* Layer256Log() {
    return gLayer256Log.get();
}

void EndLayerUnit() {
    // Both dumps come before the resets, because the list of layers still alive goes with the
    // logs.
    if (gLayerLog) gLayerLog->Dump();
    if (gLayer256Log) gLayer256Log->Dump();
    gLayerLog.reset();
    gLayer256Log.reset();
}

void ResetLayerUnit() {
    // Layers made earlier are not carried over to the new logs. They can still be freed, since the
    // free routines look a layer up before removing it.
    gLayerLog = std::make_unique<TLlog>();
    gLayer256Log = std::make_unique<TL256log>();
    ResetDrawingState();
}

UnregisterPaletteHook SetUnregisterPaletteHook(UnregisterPaletteHook hook) {
    return std::exchange(gUnregisterPalette, std::move(hook));
}

TLayer* create_layer_header(int32_t width, int32_t height, std::string_view) {
    // The header has no pixel block: pixels stays null and memory counts just the record.
    return Listed(NewHeader(width, height));
}

TLayer* create_layer(int32_t width, int32_t height, std::string_view) {
    return Listed(NewLayer(width, height, 1, true));
}

TLayer* create_layer_zbuffer(int32_t width, int32_t height, std::string_view) {
    return Listed(NewLayer(width, height, 2, true));
}

TLayer* create_floating_layer_zbuffer(int32_t width, int32_t height, std::string_view) {
    // The block is not counted, so layers_memory_total includes just the record of a floating
    // layer.
    TLayer* layer = NewLayer(width, height, 2, false);
    layer->floatBegin = true;
    return Listed(layer);
}

TLayer256* create_layer256(int32_t width, int32_t height, std::string_view) {
    // Keeps width + 3 from overflowing. A width of 10 gives a pitch of 12.
    if (width < 0 || width > INT32_MAX - 3) throw std::bad_alloc();
    int32_t pitch = (width + 3) & ~3;
    int32_t bytes = PlaneBytes(pitch, height, 1);
    // The unique_ptr frees the record if the allocation of its data throws; ownership passes to
    // the caller at release.
    auto layer = std::make_unique<TLayer256>();
    layer->width = width;
    layer->height = height;
    layer->pitch = pitch;
    layer->data = static_cast<uint8_t*>(ZeroedBlock(bytes));
    layer->memory = bytes + Layer256RecordSize;
    if (gLayer256Log) gLayer256Log->Add(layer.get());
    return layer.release();
}

void free_layer(TLayer*& layer) {
    if (!layer) return;
    // Once externalBuffer is set, pixels is not freed here, so a layer's own block must be
    // released before an external one is attached. The external buffer itself is freed just when
    // the layer owns it. A header without pixels is fine, as std::free accepts null.
    if (!layer->externalBuffer)
        std::free(layer->pixels);
    else if (layer->ownsExternalBuffer)
        std::free(layer->externalBuffer);
    if (gLayerLog && gLayerLog->IndexOf(layer) >= 0) gLayerLog->Remove(layer);
    delete layer;
    layer = nullptr;
}

void free_layer256(TLayer256*& layer) {
    if (!layer) return;
    std::free(layer->data);
    if (layer->palette) {
        // The hook receives the pointer by reference. If it frees the palette it must also set the
        // pointer to null, which makes the delete[] below do nothing.
        if (gUnregisterPalette) gUnregisterPalette(layer->palette);
        delete[] layer->palette;
    }
    if (gLayer256Log && gLayer256Log->IndexOf(layer) >= 0) gLayer256Log->Remove(layer);
    delete layer;
    layer = nullptr;
}

uint16_t layer_get_pixel(const TLayer* layer, int32_t x, int32_t y) {
    // A missing layer or a position outside it reads as 0, which a caller cannot tell from a
    // stored pixel of 0.
    if (!layer || x < 0 || y < 0 || x >= layer->width || y >= layer->height) return 0;
    return layer->pixels[static_cast<int64_t>(y) * (layer->pitch / 2) + x];
}

void layer_put_pixel(TLayer* layer, int32_t x, int32_t y, uint16_t colour) {
    // Writes outside the layer are dropped without notice. The clip rectangle is not consulted,
    // and the layer itself must not be null.
    if (x < 0 || y < 0 || x >= layer->width || y >= layer->height) return;
    layer->pixels[static_cast<int64_t>(y) * (layer->pitch / 2) + x] = colour;
}

uint16_t* layer_row(TLayer* layer, int32_t y) {
    if (!layer) return nullptr;
    // In a floating layer a view row can wrap around the physical edge, so one pointer cannot
    // describe it. This is tested before the range, so it throws for rows outside the layer too.
    if (layer->floatBegin) throw ELayerException("set ground_fast_scroll:=false!!");
    if (y < 0 || y >= layer->height) return nullptr;
    return layer->pixels + static_cast<int64_t>(y) * (layer->pitch / 2);
}

uint16_t* layer_zbuffer_row(TLayer* layer, int32_t y) {
    // Null also stands for a layer without a depth plane, so callers must test the result.
    // Floating layers are accepted here, and y is then a physical row.
    if (!layer || layer->zOffset == 0 || y < 0 || y >= layer->height) return nullptr;
    return LayerZPlane(*layer) + static_cast<int64_t>(y) * (layer->pitch / 2);
}

void kill_old_cliper(TLayer* layer) {
    if (!layer) throw ELayerException("kill_old_cliper: layer=nil");
    layer->clipLeft = 0;
    layer->clipTop = 0;
    layer->clipRight = layer->width;
    layer->clipBottom = layer->height;
}

void set_new_cliper_r(TLayer* layer, const Rectangle& rect) {
    if (!layer) throw ELayerException("set_new_cliper_r: layer=nil");
    // The edges are copied unchecked and may lie outside the layer or be reversed until
    // layer_cliper_is_valid is called.
    layer->clipLeft = rect.left;
    layer->clipTop = rect.top;
    layer->clipRight = rect.right;
    layer->clipBottom = rect.bottom;
}

bool layer_cliper_is_valid(TLayer* layer) {
    if (!layer) throw ELayerException("layer_cliper_is_valid: layer=nil");
    // Trims the stored clip itself, not a copy. On a 100 x 50 layer, (-10, 0, 120, 40) becomes (0,
    // 0, 100, 40) and is valid; a clip from 150 to 200 across ends as 150 to 100 and yields false.
    if (layer->clipBottom > layer->height) layer->clipBottom = layer->height;
    if (layer->clipRight > layer->width) layer->clipRight = layer->width;
    if (layer->clipLeft < 0) layer->clipLeft = 0;
    if (layer->clipTop < 0) layer->clipTop = 0;
    return layer->clipLeft < layer->clipRight && layer->clipTop < layer->clipBottom;
}

bool layer_clip_is_whole(const TLayer* layer) {
    // Compares the edges as stored, so a clip larger than the layer does not count as whole until
    // it has been trimmed.
    return layer->clipLeft == 0 && layer->clipTop == 0 && layer->clipRight == layer->width &&
           layer->clipBottom == layer->height;
}

int64_t layers_memory_total() {
    if (!gLayerLog || !gLayer256Log) return -1;
    return gLayerLog->SumMemory() + gLayer256Log->SumMemory();
}

}  // namespace engine
