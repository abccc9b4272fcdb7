// Layers: the blocks of memory that all software drawing goes into.
//   TLayer     16-bit pixels in the screen's pixel format, an optional depth plane (the z-plane) and, for floating
//              layers, an origin that scrolls the view without moving pixels.
//   TLayer256  bytes that index a 512-entry 16-bit palette.
// Layers are plain records handled by free routines. Live layers are listed in the object logs "layer" and "layer256".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/obj_log.h"
#include "engine/rectangle.h"
#include "platform/error.h"

namespace engine {

class ELayerException : public platform::Error {
public:
    using platform::Error::Error;
};

struct TLayer {
    int32_t width = 0;
    int32_t height = 0;
    // The physical column and row at which the view begins; view pixel (x, y) of a floating layer lies at physical
    // ((x + originX) mod width, (y + originY) mod height). 0 in plain layers.
    int32_t originX = 0;
    int32_t originY = 0;
    bool floatBegin = false;
    // Bytes from one row to the next: the width rounded up to an even count, times 2, so rows are 4-byte aligned.
    int32_t pitch = 0;
    // Bytes from the first pixel to the first depth word; 0 = no z-plane. The z-plane follows the pixel plane in the
    // same block, so depth word (x, y) sits at the same row and column as pixel (x, y).
    int32_t zOffset = 0;
    uint16_t* pixels = nullptr;
    // In view coordinates; right and bottom are exclusive.
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
    // A pixel buffer held apart from the layer's own. When owned it is released with std::free with the layer, so its
    // owner allocates it with std::malloc or std::calloc.
    void* externalBuffer = nullptr;
    bool ownsExternalBuffer = false;
    bool is565 = false;
    // Bytes held: the record plus the buffers counted at creation.
    int32_t memory = 0;
};

struct TLayer256 {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // the width rounded up to a multiple of 4
    uint8_t* data = nullptr;
    // 512 entries, set by the owner (allocated with new uint16_t[512]) and released with the layer.
    uint16_t* palette = nullptr;
    int32_t memory = 0;
};

inline uint16_t* LayerZPlane(const TLayer& layer) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(layer.pixels) + layer.zOffset);
}

// The object logs of live layers. Each writes "<name>: unknow" per listed layer and sums their memory fields.
class TLlog : public core::TObjLog {
public:
    TLlog() : TObjLog("layer", 0) {}
    void LogObject(const void* object) override;
    int64_t SumMemory() const;
};

class TL256log : public core::TObjLog {
public:
    TL256log() : TObjLog("layer256", 0) {}
    void LogObject(const void* object) override;
    int64_t SumMemory() const;
};

// The logs while the layer unit runs; nullptr after EndLayerUnit.
TLlog* LayerLog();
TL256log* Layer256Log();

// Program end: dumps both logs (the layers still alive) and frees them.
void EndLayerUnit();
// Back to the state at program start: fresh empty logs and the initial shared drawing state. For tests.
void ResetLayerUnit();

// Called by free_layer256 with the layer's palette before the layer goes: the colour profiles unregister the
// palette there (and may free it and set it to nil). Empty until installed; nullptr restores that.
using UnregisterPaletteHook = std::function<void(uint16_t*& palette)>;
UnregisterPaletteHook SetUnregisterPaletteHook(UnregisterPaletteHook hook);  // returns the previous hook

// Creation. The name is for diagnostics and is not kept. Out of memory raises std::bad_alloc and creates nothing.
TLayer* create_layer_header(int32_t width, int32_t height, std::string_view name);
TLayer* create_layer(int32_t width, int32_t height, std::string_view name);
TLayer* create_layer_zbuffer(int32_t width, int32_t height, std::string_view name);
TLayer* create_floating_layer_zbuffer(int32_t width, int32_t height, std::string_view name);
TLayer256* create_layer256(int32_t width, int32_t height, std::string_view name);
void free_layer(TLayer*& layer);
void free_layer256(TLayer256*& layer);

// Single pixels and rows, in physical coordinates (no origin applied).
uint16_t layer_get_pixel(const TLayer* layer, int32_t x, int32_t y);
void layer_put_pixel(TLayer* layer, int32_t x, int32_t y, uint16_t colour);
uint16_t* layer_row(TLayer* layer, int32_t y);
uint16_t* layer_zbuffer_row(TLayer* layer, int32_t y);

// The clip rectangle.
void kill_old_cliper(TLayer* layer);
void set_new_cliper_r(TLayer* layer, const Rectangle& rect);
bool layer_cliper_is_valid(TLayer* layer);
bool layer_clip_is_whole(const TLayer* layer);

// The memory fields of all live layers of both kinds; -1 when either log is missing.
int64_t layers_memory_total();

}  // namespace engine
