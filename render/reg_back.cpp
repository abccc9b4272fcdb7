/*
 * Keeps a list of items drawn over a view together with the rectangles they cover, so that the
 * view can be put back without redrawing it. Add turns an item into rectangles and keeps it only
 * if they were taken. A frame then needs SaveBackground before DrawItems, and the next one
 * RestoreBackground before Clear, because Clear forgets the rectangles. Items are recycled through
 * a free list. BresenhamLine serves both sides: without a layer it gathers the rectangles of a
 * line, with one it draws the same pixels.
 */
#include "render/reg_back.h"

#include <cstdlib>
#include <utility>

#include "engine/coded_text.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/redraw_rects.h"
#include "render/reg_pic.h"

namespace render {

namespace {

// A static inside a function, so the hook exists whenever another unit sets it during start-up.
WaveDrawHook& WaveHook() {
    static WaveDrawHook hook;
    return hook;
}

}  // namespace

WaveDrawHook SetWaveDrawHook(WaveDrawHook hook) {
    // Returns the hook that was set before, so a caller can put it back later.
    return std::exchange(WaveHook(), std::move(hook));
}

// --- items ---

void TRegBackItem::SetPic(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures,
                          const uint16_t* pal) {
    x = atX;
    y = atY;
    depth = 0;
    frame = frameNumber;
    set = pictures;
    palette = pal;
    rect = pictures != nullptr ? pictures->GetFrame(frameNumber).GetRect(atX, atY) : core::NoneRect;
    kind = BackPic;
}

void TRegBackItem::SetPicOpaque(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures) {
    // SetPic also sets the kind, so the variants overwrite it after the call, not before.
    SetPic(atX, atY, frameNumber, pictures, nullptr);
    kind = BackPicOpaque;
}

void TRegBackItem::SetPicX(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures,
                           const uint16_t* pal) {
    SetPic(atX, atY, frameNumber, pictures, pal);
    kind = BackPicX;
}

void TRegBackItem::SetPicZ(int32_t atX, int32_t atY, uint16_t frameNumber, const engine::TPicSet* pictures,
                           const uint16_t* pal, int32_t z) {
    SetPic(atX, atY, frameNumber, pictures, pal);
    depth = z;
    kind = BackPicZ;
}

void TRegBackItem::SetLine(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, uint16_t lineColour) {
    x = fromX;
    y = fromY;
    x2 = toX;
    y2 = toY;
    colour = lineColour;
    // Right and bottom lie one past the last pixel: a line from (5, 9) to (2, 3) gives {2, 3, 6,
    // 10}, and a horizontal line is still one pixel high.
    rect = {std::min(fromX, toX), std::min(fromY, toY), std::max(fromX, toX) + 1, std::max(fromY, toY) + 1};
    kind = BackLine;
}

void TRegBackItem::SetPath(int32_t wave, const core::Rectangle& cover) {
    // For this kind x carries the wave number, which DrawItems hands to the hook; the place is in
    // the rectangle alone.
    x = wave;
    rect = cover;
    kind = BackPath;
}

void TRegBackItem::SetText(int32_t atX, int32_t atY, std::u16string_view words, uint16_t textColour) {
    text = std::u16string(words);
    colour = textColour;
    rect = engine::MeasureCodedText(atX, atY, text);
    core::GrowRect(rect, 2);
    // The given point becomes the centre. Halves come from the grown rectangle: at 44 x 14 they
    // are 22 and 7, so a text set at (100, 50) is drawn from (78, 43).
    const int32_t halfW = (rect.right - rect.left) / 2;
    const int32_t halfH = (rect.bottom - rect.top) / 2;
    core::ShiftRect(rect, -halfW, -halfH);
    x = atX - halfW;
    y = atY - halfH;
    kind = BackText;
}

void TBackRegLog::LogObject(const void*) {
    core::WriteDevLog(core::ObjLogChannel, Name() + ": unknow item");
}

// Never destroyed, so that registers owned by statics can leave it at the program's end.
TBackRegLog& BackRegLog() {
    static TBackRegLog& log = *new TBackRegLog;
    return log;
}

// --- the register ---

TRegBack::TRegBack() {
    items_.reserve(MaxItems);
    free_.reserve(MaxItems);
    // Sized once to the limit; rectCount_ tells how many entries are in use.
    rects_.resize(MaxRects);
    Clear();
}

TRegBack::~TRegBack() {
    // Moves the live items to the free list first, so the loop below reaches them too.
    Clear();
    for (TRegBackItem* item : free_) {
        BackRegLog().Remove(item);
        delete item;
    }
    free_.clear();
    engine::free_layer(backup_);
}

void TRegBack::SetLayer(engine::TLayer* layer) {
    view_ = layer;
    // The layer must not be nil. One of the same size keeps the backup and the rectangles; another
    // size drops both, since the old rectangles belong to the old picture.
    viewRect_ = {0, 0, layer->width, layer->height};
    if (backup_ != nullptr && (backup_->width != layer->width || backup_->height != layer->height)) {
        engine::free_layer(backup_);
        Clear();
    }
    if (backup_ == nullptr) backup_ = engine::create_layer(layer->width, layer->height, "RegBack: backup layer");
}

TRegBackItem* TRegBack::NewItem() {
    if (!free_.empty()) {
        // The whole item is reset on reuse, so no text, palette or depth of its last use shows up
        // again.
        TRegBackItem* item = free_.back();
        free_.pop_back();
        *item = TRegBackItem();
        return item;
    }
    ++created_;
    auto* item = new TRegBackItem();
    BackRegLog().Add(item);
    return item;
}

void TRegBack::FreeItem(TRegBackItem* item) {
    if (static_cast<int32_t>(free_.size()) < MaxItems) {
        free_.push_back(item);
        return;
    }
    ++destroyed_;
    BackRegLog().Remove(item);
    delete item;
}

// Takes over the item in every case: it is kept, recycled or deleted, so the caller must not touch
// it afterwards.
void TRegBack::Add(TRegBackItem* item) {
    if (static_cast<int32_t>(items_.size()) >= MaxItems || !core::RectsIntersect(item->rect, viewRect_)) {
        FreeItem(item);
        return;
    }
    bool taken = false;
    switch (item->kind) {
        case BackLine:
            // Without a layer the walk only reports rectangles. A line from (0, 0) to (100, 100)
            // would otherwise save its whole box of 10201 pixels, though it covers only 101.
            taken = BresenhamLine(
                nullptr, item->x, item->y, item->x2, item->y2, [this](const core::Rectangle& r) { return AddRect(r); },
                false, viewRect_, 0);
            break;
        case BackPic:
        case BackPicOpaque:
        case BackPicX:
        case BackPicZ:
        case BackPath:
        case BackText: taken = AddRect(item->rect); break;
        default: break;
    }
    // An item whose background was not fully registered must not be drawn, since its pixels would
    // stay in the view.
    if (taken)
        items_.push_back(item);
    else
        FreeItem(item);
}

bool TRegBack::AddRect(const core::Rectangle& rect) {
    if (!core::RectsIntersect(rect, viewRect_)) return false;
    core::Rectangle r = rect;
    // Clipping here is what lets the inside-the-view tests of SaveBackground and RestoreBackground
    // pass.
    core::ClipRect(r, viewRect_);
    for (int32_t i = 0; i < rectCount_; ++i) {
        core::Rectangle merged;
        // The first rectangle worth joining is replaced by the union. The result may overlap
        // others, which does no harm as long as all are saved before anything is drawn.
        if (core::RectUnionWorthMerging(r, rects_[static_cast<size_t>(i)], merged)) {
            rects_[static_cast<size_t>(i)] = merged;
            savedBounds_ = core::RectUnion(savedBounds_, merged);
            return true;
        }
    }
    // Only a new entry needs room; with a full table an item can still get in by merging.
    if (rectCount_ >= MaxRects) return false;
    rects_[static_cast<size_t>(rectCount_++)] = r;
    savedBounds_ = core::RectUnion(savedBounds_, r);
    return true;
}

void TRegBack::SaveBackground() {
    if (view_ == nullptr || backup_ == nullptr) return;
    for (int32_t i = 0; i < rectCount_; ++i) {
        const core::Rectangle& r = rects_[static_cast<size_t>(i)];
        if (!core::RectInsideRect(r, viewRect_)) continue;
        // Must run after the last Add and before DrawItems, or the backup would hold the overlay
        // itself.
        engine::paste_layer2layer_rect(r, view_, r, backup_);
        engine::AddChangeRect(r);
    }
}

void TRegBack::DrawItems() {
    if (view_ == nullptr) return;
    const core::Rectangle whole{0, 0, view_->width, view_->height};
    for (const TRegBackItem* item : items_) {
        switch (item->kind) {
            case BackPic:
                if (item->set != nullptr) item->set->Draw(view_, item->x, item->y, item->frame, item->palette);
                break;
            case BackPicOpaque:
                if (item->set != nullptr) item->set->GetFrame(item->frame).DrawDistorted(view_, item->x, item->y);
                break;
            case BackPicX:
                if (item->set != nullptr)
                    item->set->GetFrame(item->frame).DrawX(view_, item->x, item->y, item->palette);
                break;
            case BackPicZ:
                if (item->set != nullptr)
                    item->set->DrawZ(view_, item->x, item->y, item->frame, item->palette, item->depth);
                break;
            case BackLine:
                // The clip is the same area as in Add, so the pixels drawn are those whose
                // rectangles were saved.
                BresenhamLine(view_, item->x, item->y, item->x2, item->y2, nullptr, false, whole, item->colour);
                break;
            case BackPath:
                if (WaveHook()) WaveHook()(view_, item->x, item->rect);
                break;
            case BackText:
                // The darkened box goes under the text, so it has to come first.
                engine::DarkenRect(view_, item->rect);
                engine::DrawCodedText(view_, item->x, item->y, true, item->colour, item->text);
                break;
            default: break;
        }
    }
}

void TRegBack::RestoreBackground() {
    if (view_ == nullptr || backup_ == nullptr) return;
    int32_t dx = 0;
    int32_t dy = 0;
    const bool scrolled = engine::GetViewScroll(dx, dy);
    for (int32_t i = 0; i < rectCount_; ++i) {
        core::Rectangle r = rects_[static_cast<size_t>(i)];
        if (!core::RectInsideRect(r, viewRect_)) continue;
        // The backup was taken at the unshifted place, so the paste comes before the shift. Only
        // the reported change follows the scroll: with dx = -4, columns 10..20 are reported as
        // 6..16.
        engine::paste_layer2layer_rect(r, backup_, r, view_);
        if (scrolled) core::ShiftRect(r, dx, dy);
        engine::AddChangeRect(r);
    }
}

// Puts no pixels back; RestoreBackground has to run first if the items were drawn.
void TRegBack::Clear() {
    savedBounds_ = core::UnsetRect;
    rectCount_ = 0;
    for (TRegBackItem* item : items_) FreeItem(item);
    items_.clear();
}

void EndRegPicUnit() {
    RegPicLog().Dump();
    BackRegLog().Dump();
}

// --- the line walk ---

bool BresenhamLine(engine::TLayer* layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const LineRectCallback& callback, bool skipFinalFlush, const core::Rectangle& clip,
                   uint16_t colour) {
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    // The walk always goes up the major axis, so a line covers the same pixels whichever end is
    // given first.
    if (steep ? y1 > y2 : x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Walk along the major axis (a) and step the minor one (b).
    int32_t a = steep ? y1 : x1;
    int32_t b = steep ? x1 : y1;
    const int32_t aEnd = steep ? y2 : x2;
    const int32_t da = std::abs(steep ? y2 - y1 : x2 - x1);
    const int32_t db = std::abs(steep ? x2 - x1 : y2 - y1);
    const int32_t bStep = (steep ? x2 - x1 : y2 - y1) < 0 ? -1 : 1;
    // From (0, 0) to (5, 2) this starts at -1 and runs 3, -3, 1, -5, -1. The minor axis steps at 3
    // and 1, giving (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
    int32_t decision = 2 * db - da;

    bool result = true;
    core::Rectangle gathered = core::UnsetRect;
    // One refusal, or no callback, makes the whole walk return false even if later rectangles are
    // taken. A refused rectangle stays gathered and goes on growing.
    auto offer = [&]() {
        if (callback && callback(gathered))
            gathered = core::UnsetRect;
        else
            result = false;
    };
    for (bool first = true;; first = false) {
        const int32_t x = steep ? b : a;
        const int32_t y = steep ? a : b;
        if (core::PointInRect(x, y, clip)) {
            if (layer != nullptr) {
                engine::layer_put_pixel(layer, x, y, colour);
            } else {
                // A rectangle that would grow past 400 square pixels with this point is handed on first.
                core::Rectangle grown = gathered;
                core::ExtendRectToCell(grown, x, y);
                // On a diagonal, 20 points fill 20 x 20 = 400 and still fit; the next would make
                // 441, so the first 20 are offered and a new rectangle starts at that point.
                if (!first && !core::IsUnsetRect(gathered) && core::RectArea(grown) > 400) {
                    offer();
                    grown = gathered;
                    core::ExtendRectToCell(grown, x, y);
                }
                gathered = grown;
            }
        }
        // Tested after the point is handled, so the end point is included and a line of a single
        // point is visited once.
        if (a == aEnd) break;
        if (decision < 1) {
            decision += 2 * db;
        } else {
            b += bStep;
            decision += 2 * db - 2 * da;
        }
        ++a;
    }
    // The last rectangle has not passed the limit and would otherwise be lost; with skipFinalFlush
    // it is left out on purpose.
    if (layer == nullptr && !skipFinalFlush && !core::IsUnsetRect(gathered)) offer();
    return result;
}

}  // namespace render
