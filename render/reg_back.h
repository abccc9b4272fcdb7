// The background register: the overlay items of one frame (health bars, markers, effects, texts, lines), with the
// background under them saved before they are drawn, so that the next frame erases them by copying the background
// back instead of redrawing the ground and the objects.
//
// Item coordinates are pixels of the view layer. Saved rectangles live from one frame's overlay pass to the next
// frame's restore. The register never fails loudly: past 1000 items or 1000 saved rectangles (with no merge possible)
// further items are not drawn in that frame. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/obj_log.h"
#include "core/rect.h"
#include "engine/layer.h"

namespace engine {
class TPicSet;
}

namespace render {

// Kinds of overlay items.
enum : uint8_t {
    BackPic = 0,
    BackPicOpaque = 1,
    BackPicX = 2,
    BackPicZ = 3,
    BackLine = 6,
    BackPath = 7,
    BackText = 8,
    BackNone = 9,
};

struct TRegBackItem {
    int32_t x = 0;
    int32_t y = 0;
    int32_t depth = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    uint16_t frame = 0;
    const engine::TPicSet* set = nullptr;
    const uint16_t* palette = nullptr;
    core::Rectangle rect = core::NoneRect;
    uint16_t colour = 0;
    std::u16string text;
    uint8_t kind = BackNone;

    void SetPic(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures, const uint16_t* pal);
    void SetPicOpaque(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures);
    void SetPicX(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures, const uint16_t* pal);
    void SetPicZ(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures, const uint16_t* pal,
                 int32_t z);
    void SetLine(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, uint16_t lineColour);
    // Water wave n with the rectangle it covers.
    void SetPath(int32_t wave, const core::Rectangle& cover);
    // A text centred at the point, in a darkened box.
    void SetText(int32_t atX, int32_t atY, std::u16string_view words, uint16_t textColour);
};

// Draws water wave `wave` within its rectangle onto the layer. The water waves install it; none: waves draw nothing.
using WaveDrawHook = std::function<void(engine::TLayer* layer, int32_t wave, const core::Rectangle& rect)>;
WaveDrawHook SetWaveDrawHook(WaveDrawHook hook);

class TRegBack {
public:
    static constexpr int32_t MaxItems = 1000;
    static constexpr int32_t MaxRects = 1000;

    TRegBack();
    ~TRegBack();
    TRegBack(const TRegBack&) = delete;
    TRegBack& operator=(const TRegBack&) = delete;

    // Binds the view layer; makes the backup layer when there is none, and a new one (after Clear) when the view
    // layer's size differs from it.
    void SetLayer(engine::TLayer* layer);
    TRegBackItem* NewItem();
    // Into the pool, or destroyed when the pool already holds 1000.
    void FreeItem(TRegBackItem* item);
    // Registers an item for this frame; an item that is not registered is freed.
    void Add(TRegBackItem* item);
    // Adds a rectangle to the saved ones (merged into the first worth merging with); false when not taken.
    bool AddRect(const core::Rectangle& rect);
    void SaveBackground();
    void DrawItems();
    // Puts the saved rectangles back; with this frame's view scroll their change rectangles move by it.
    void RestoreBackground();
    void Clear();

    engine::TLayer* ViewLayer() const { return view_; }
    engine::TLayer* BackupLayer() const { return backup_; }
    const core::Rectangle& SavedBounds() const { return savedBounds_; }
    const core::Rectangle& ViewRect() const { return viewRect_; }
    const std::vector<TRegBackItem*>& Items() const { return items_; }
    int32_t RectCount() const { return rectCount_; }
    const core::Rectangle& SavedRect(int32_t i) const { return rects_[static_cast<size_t>(i)]; }
    int32_t Created() const { return created_; }
    int32_t Destroyed() const { return destroyed_; }

private:
    engine::TLayer* view_ = nullptr;
    engine::TLayer* backup_ = nullptr;
    core::Rectangle savedBounds_ = core::UnsetRect;
    core::Rectangle viewRect_ = core::NoneRect;
    std::vector<TRegBackItem*> items_;
    std::vector<TRegBackItem*> free_;
    std::vector<core::Rectangle> rects_;
    int32_t rectCount_ = 0;
    int32_t created_ = 0;
    int32_t destroyed_ = 0;
};

// The object log of overlay items: "TBackReg: unknow item" each.
class TBackRegLog : public core::TObjLog {
public:
    TBackRegLog() : TObjLog("TBackReg", 0) {}
    void LogObject(const void* object) override;
};
TBackRegLog& BackRegLog();

// The line walk from (x1, y1) to (x2, y2), every point inclusive. With a layer, each point inside the clip becomes
// the colour. Without one, the points inside the clip are gathered into rectangles of at most about 400 square
// pixels and handed to the callback; a refused rectangle is offered again at the next point and the result becomes
// false. Unless `skipFinalFlush`, what is left at the end is handed over the same way.
using LineRectCallback = std::function<bool(const core::Rectangle& rect)>;
bool BresenhamLine(engine::TLayer* layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const LineRectCallback& callback, bool skipFinalFlush, const core::Rectangle& clip, uint16_t colour);

}  // namespace render
