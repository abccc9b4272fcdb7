// Redraw rectangles: what the game view redraws and copies in each display frame.
//   the redraw pools: ground (gr_rect) and objects (or_rect), in map pixels, filled while a frame is prepared and
//     emptied when it is drawn;
//   the change lists (chlist): per screen buffer, the rectangles of the view layer to copy to that buffer, so that a
//     buffer drawn two frames ago also gets what changed in the frame between;
//   the overlay redraw list: screen rectangles the overlays touched in this frame, handed on to the change list.
// All of it belongs to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/layer.h"
#include "engine/rectangle.h"
#include "platform/error.h"

namespace engine {

class ERectException : public platform::Error {
public:
    using platform::Error::Error;
};

inline constexpr int32_t RedrawPoolSlots = 10001;
// The change, previous and present lists and the overlay list.
inline constexpr int32_t ChangeListSlots = 500;

// The game view: its top-left corner in map pixels and its size.
struct ViewGeometry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// The world installs the view; none installed: origin (0, 0), size 0 x 0. Returns the previous hook.
using ViewGeometryHook = std::function<ViewGeometry()>;
ViewGeometryHook SetViewGeometryHook(ViewGeometryHook hook);
ViewGeometry CurrentViewGeometry();

// One redraw pool. The ground pool also keeps the full-redraw flag and the view scroll of this frame.
class TRedrawPool {
public:
    // `poolName` goes into the message of a full pool: "out of free " + name + "!".
    explicit TRedrawPool(const char* poolName);

    // Appends; raises ERectException when all slots are in use (the pool keeps what it has).
    void Add(const Rectangle& r);
    // False when empty; otherwise takes the last rectangle added.
    bool Pop(Rectangle& r);
    // Drops the rectangles that miss `bounds`, then merges every pair whose areas together are at least their
    // union's, pass after pass until a pass merges nothing.
    void Merge(const Rectangle& bounds);
    int32_t Count() const { return count_; }
    const Rectangle& At(int32_t i) const { return slots_[static_cast<size_t>(i)].rect; }
    void Clear();

private:
    struct Slot {
        bool used = false;
        Rectangle rect;
    };
    const char* name_;
    std::vector<Slot> slots_;
    int32_t count_ = 0;
};

// The ground pool's operations.
void AddGrRect(const Rectangle& r);
void AddFullGrRect(const Rectangle& r);
void ClearFullRedraw();
void ScrollGrRects(int32_t dx, int32_t dy);
bool GetViewScroll(int32_t& dx, int32_t& dy);
bool GrRectsFull();
bool HasGrRects();
bool PopGrRect(Rectangle& r);
void MergeGrRects(const Rectangle& bounds);
// The object pool's.
void AddOrRect(const Rectangle& r);
bool PopOrRect(Rectangle& r);
void MergeOrRects(const Rectangle& bounds);

// The change lists. A list that would pass ChangeListSlots entries becomes the one screen rectangle: the whole screen
// is copied, this frame and, after the swap, the next.
void ChListReset(int32_t width, int32_t height);
void ChListSwapBuffers();
void ChListSetScroll(int32_t dx, int32_t dy);
bool GetBufferScroll(int32_t& dx, int32_t& dy);
bool GetLastBufferScroll(int32_t& dx, int32_t& dy);
void AddChangeRect(const Rectangle& r);
void ChListPrepare();
bool ChListGet(Rectangle& r);
// Statistics of the lists: nothing is kept.
void ChListLogStats();
// The entries of the current buffer's change list (diagnostics and tests).
std::vector<Rectangle> ChListCurrentChanges();

// The overlay redraw list.
void ResetRedrawGroups(int32_t width, int32_t height);
void SyncRedrawBounds();
void AddRedrawRect(const Rectangle& r);
void RedrawRectGroups(TLayer* layer);

// Everything back to the state at program start (the first ChListGet hands out the whole screen again). For tests.
void ResetRedrawRects();

}  // namespace engine
