/*
 * Collects the rectangles of the game view that need redrawing and works out which of them the
 * screen buffer in use must receive. Ground and object rectangles go into two pools, where they
 * are merged and popped one at a time. Changed screen areas go to the current buffer's change
 * list, those of the overlays by way of RedrawRectGroups. ChListPrepare joins that list with the
 * one of the frame before, ChListGet hands out the result, and ChListSwapBuffers then moves on to
 * the other buffer. Everything sits in one shared state, without locks.
 */
#include "engine/redraw_rects.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace engine {

namespace {

ViewGeometryHook gViewGeometryHook;

// Signed area, as the change lists measure it.
int64_t SignedRectArea(const Rectangle& r) {
    return static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
}

// Whether one copy of the union costs about as much as two copies: the two areas together at least 0.95 of the
// union's. Every rectangle added is tested against the list's entries in turn, so the test is written out here.
// Below 2^40 the whole-number form 20 (a + b) >= 19 u gives what the real product gives (the two differ by at least
// 0.05 when they are not equal, and the real product errs by far less); larger areas take the real product.
inline bool ChangeRectsMerge(const Rectangle& a, const Rectangle& b, Rectangle& u) {
    u.left = std::min(a.left, b.left);
    u.top = std::min(a.top, b.top);
    u.right = std::max(a.right, b.right);
    u.bottom = std::max(a.bottom, b.bottom);
    const int64_t both = SignedRectArea(a) + SignedRectArea(b);
    const int64_t whole = SignedRectArea(u);
    constexpr int64_t Exact = int64_t{1} << 40;
    // Two 10 x 10 squares with a gap of 1 between them have 200 of the union's 210, and 20 * 200 =
    // 4000 against 19 * 210 = 3990 merges them. With a gap of 2 the union is 220, and 4000 against
    // 4180 keeps them apart.
    if (whole < Exact && whole > -Exact && both < Exact && both > -Exact) return 20 * both >= 19 * whole;
    return static_cast<double>(both) >= 0.95 * static_cast<double>(whole);
}

struct TScrollRecord {
    bool set = false;
    int32_t dx = 0;
    int32_t dy = 0;
};

// The first changeCount and previousCount entries are valid, the rest are leftovers. The previous
// half is filled only by the swap.
struct TChangeBuffer {
    std::array<Rectangle, ChangeListSlots> changes{};
    int32_t changeCount = 0;
    // The list overflowed into the screen rectangle.
    bool changesWhole = false;
    std::array<Rectangle, ChangeListSlots> previous{};
    int32_t previousCount = 0;
    bool previousWhole = false;
    TScrollRecord frameScroll;
    TScrollRecord previousScroll;
};

struct TPresentEntry {
    bool handedOut = false;
    Rectangle rect;
};

struct TChangeLists {
    Rectangle screen{};
    int32_t current = 0;
    std::array<TChangeBuffer, 2> buffers;
    std::array<TPresentEntry, ChangeListSlots> present{};
    int32_t presentCount = 0;
    bool fullPresent = true;
};

struct TRedrawList {
    Rectangle bounds{};
    std::array<Rectangle, ChangeListSlots> entries{};
    int32_t count = 0;
};

struct TRedrawState {
    TRedrawPool ground{"gr_rect"};
    bool fullRedraw = false;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    TRedrawPool objects{"or_rect"};
    TChangeLists chlist;
    TRedrawList overlays;
};

// Built at the first call and never deleted, so static destructors at program exit cannot find it
// gone.
TRedrawState& Redraw() {
    static TRedrawState* state = new TRedrawState();
    return *state;
}

// Joins r to the first entry it merges with, else appends it. The grown entry is not tested
// against the others again, so entries may overlap.
void AddPresentRect(TChangeLists& c, const Rectangle& r) {
    for (int32_t i = 0; i < c.presentCount; ++i) {
        Rectangle u;
        if (ChangeRectsMerge(r, c.present[static_cast<size_t>(i)].rect, u)) {
            c.present[static_cast<size_t>(i)] = {false, u};
            return;
        }
    }
    if (c.presentCount == ChangeListSlots) {
        c.present[0] = {false, c.screen};
        c.presentCount = 1;
        return;
    }
    c.present[static_cast<size_t>(c.presentCount++)] = {false, r};
}

}  // namespace

ViewGeometryHook SetViewGeometryHook(ViewGeometryHook hook) {
    return std::exchange(gViewGeometryHook, std::move(hook));
}

ViewGeometry CurrentViewGeometry() {
    return gViewGeometryHook ? gViewGeometryHook() : ViewGeometry{};
}

// Keeps the pointer, not a copy of the text, so the name must outlive the pool; both pools pass
// literals.
TRedrawPool::TRedrawPool(const char* poolName) : name_(poolName), slots_(RedrawPoolSlots) {}

void TRedrawPool::Add(const Rectangle& r) {
    if (count_ >= RedrawPoolSlots) throw ERectException(std::string("out of free ") + name_ + "!");
    slots_[static_cast<size_t>(count_)] = {true, r};
    ++count_;
}

bool TRedrawPool::Pop(Rectangle& r) {
    if (count_ == 0) return false;
    --count_;
    slots_[static_cast<size_t>(count_)].used = false;
    r = slots_[static_cast<size_t>(count_)].rect;
    return true;
}

// A dropped or absorbed rectangle first loses only its used flag. The packing at the end is what
// makes the first count_ slots live again, as Pop and Count expect.
void TRedrawPool::Merge(const Rectangle& bounds) {
    bool changed = false;
    for (int32_t i = 0; i < count_; ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        if (s.used && !core::RectsIntersect(s.rect, bounds)) {
            s.used = false;
            changed = true;
        }
    }
    // A rectangle that has grown may now merge with one it failed against earlier, so passes
    // repeat. Each merge frees a slot, which bounds them.
    for (bool merged = true; merged;) {
        merged = false;
        for (int32_t i = 0; i < count_; ++i) {
            Slot& a = slots_[static_cast<size_t>(i)];
            if (!a.used) continue;
            for (int32_t j = i + 1; j < count_; ++j) {
                Slot& b = slots_[static_cast<size_t>(j)];
                Rectangle u;
                if (!b.used || !core::RectUnionWorthMerging(a.rect, b.rect, u)) continue;
                a.rect = u;
                b.used = false;
                merged = changed = true;
            }
        }
    }
    if (!changed) return;
    int32_t packed = 0;
    for (int32_t i = 0; i < count_; ++i)
        if (slots_[static_cast<size_t>(i)].used) slots_[static_cast<size_t>(packed++)] = slots_[static_cast<size_t>(i)];
    for (int32_t i = packed; i < count_; ++i) slots_[static_cast<size_t>(i)].used = false;
    count_ = packed;
}

void TRedrawPool::Clear() {
    for (int32_t i = 0; i < count_; ++i) slots_[static_cast<size_t>(i)].used = false;
    count_ = 0;
}

void AddGrRect(const Rectangle& r) {
    if (!Redraw().fullRedraw) Redraw().ground.Add(r);
}

void AddFullGrRect(const Rectangle& r) {
    // The rectangle must go in before the flag is set, because AddGrRect ignores everything
    // afterwards. With the flag already on, r is dropped.
    AddGrRect(r);
    Redraw().fullRedraw = true;
}

void ClearFullRedraw() {
    Redraw().fullRedraw = false;
    Redraw().scrollX = Redraw().scrollY = 0;
}

// A second call replaces the stored scroll, but its strips join the earlier ones. During a full
// redraw nothing is recorded.
void ScrollGrRects(int32_t dx, int32_t dy) {
    TRedrawState& s = Redraw();
    if (s.fullRedraw) return;
    s.scrollX = dx;
    s.scrollY = dy;
    const ViewGeometry v = CurrentViewGeometry();
    const int32_t w = v.width, h = v.height;
    auto strip = [&](const Rectangle& r) { AddGrRect(core::ViewRectToWorld(r, v.x, v.y)); };
    // Each strip is one pixel wider than the scroll: in a view 800 wide, dx = 5 gives left 0,
    // right 6, and dx = -5 gives left 794, right 800. A diagonal scroll adds two strips.
    if (dx > 0) strip({0, 0, dx + 1, h});
    if (dx < 0) strip({w + dx - 1, 0, w, h});
    if (dy > 0) strip({0, 0, w, dy + 1});
    if (dy < 0) strip({0, h + dy - 1, w, h});
}

bool GetViewScroll(int32_t& dx, int32_t& dy) {
    dx = Redraw().scrollX;
    dy = Redraw().scrollY;
    return dx != 0 || dy != 0;
}

bool GrRectsFull() {
    return Redraw().fullRedraw;
}

bool HasGrRects() {
    return Redraw().ground.Count() > 0;
}

bool PopGrRect(Rectangle& r) {
    return Redraw().ground.Pop(r);
}

void MergeGrRects(const Rectangle& bounds) {
    Redraw().ground.Merge(bounds);
}

void AddOrRect(const Rectangle& r) {
    Redraw().objects.Add(r);
}

bool PopOrRect(Rectangle& r) {
    return Redraw().objects.Pop(r);
}

void MergeOrRects(const Rectangle& bounds) {
    Redraw().objects.Merge(bounds);
}

// Clears both buffers' lists and scrolls. The current buffer and fullPresent stay as they are, so
// a pending whole-screen copy takes the new size.
void ChListReset(int32_t width, int32_t height) {
    TChangeLists& c = Redraw().chlist;
    c.screen = {0, 0, width, height};
    for (TChangeBuffer& b : c.buffers) {
        b.changeCount = b.previousCount = 0;
        b.changesWhole = b.previousWhole = false;
        b.frameScroll = b.previousScroll = {};
    }
}

void ChListSwapBuffers() {
    TChangeLists& c = Redraw().chlist;
    TChangeBuffer& old = c.buffers[static_cast<size_t>(c.current)];
    c.current = 1 - c.current;
    TChangeBuffer& now = c.buffers[static_cast<size_t>(c.current)];
    // The old buffer's scroll and changes must be taken over before the lines that clear them. Its
    // own previous list is refilled at the next swap.
    now.previousScroll = old.frameScroll;
    now.frameScroll = old.frameScroll = old.previousScroll = {};
    std::copy_n(old.changes.begin(), old.changeCount, now.previous.begin());
    now.previousCount = old.changeCount;
    now.previousWhole = old.changesWhole;
    now.changeCount = old.changeCount = old.previousCount = 0;
    now.changesWhole = old.changesWhole = old.previousWhole = false;
}

void ChListSetScroll(int32_t dx, int32_t dy) {
    TChangeLists& c = Redraw().chlist;
    c.buffers[static_cast<size_t>(c.current)].frameScroll = {true, dx, dy};
}

// Adds this frame's scroll and the one before, since this buffer missed the earlier one: (3, 0)
// and then (2, -1) give (5, -1).
bool GetBufferScroll(int32_t& dx, int32_t& dy) {
    const TChangeLists& c = Redraw().chlist;
    const TChangeBuffer& b = c.buffers[static_cast<size_t>(c.current)];
    dx = dy = 0;
    for (const TScrollRecord* s : {&b.frameScroll, &b.previousScroll}) {
        if (!s->set) continue;
        dx += s->dx;
        dy += s->dy;
    }
    return b.frameScroll.set || b.previousScroll.set;
}

bool GetLastBufferScroll(int32_t& dx, int32_t& dy) {
    const TChangeLists& c = Redraw().chlist;
    const TScrollRecord& s = c.buffers[static_cast<size_t>(c.current)].frameScroll;
    dx = s.set ? s.dx : 0;
    dy = s.set ? s.dy : 0;
    return s.set;
}

void AddChangeRect(const Rectangle& r) {
    TChangeLists& c = Redraw().chlist;
    const Rectangle& sc = c.screen;
    // Touching edges pass this test and nothing is clipped, so an entry may reach past the screen.
    if (!(r.bottom >= sc.top && r.right >= sc.left && sc.right >= r.left && sc.bottom >= r.top)) return;
    TChangeBuffer& b = c.buffers[static_cast<size_t>(c.current)];
    for (int32_t i = 0; i < b.changeCount; ++i) {
        Rectangle u;
        if (ChangeRectsMerge(r, b.changes[static_cast<size_t>(i)], u)) {
            b.changes[static_cast<size_t>(i)] = u;
            return;
        }
    }
    // The 501st separate rectangle turns the list into the screen rectangle alone. Later ones
    // inside the screen merge into it, as the union adds no area.
    if (b.changeCount == ChangeListSlots) {
        b.changes[0] = c.screen;
        b.changeCount = 1;
        b.changesWhole = true;
        return;
    }
    b.changes[static_cast<size_t>(b.changeCount++)] = r;
}

void ChListPrepare() {
    TChangeLists& c = Redraw().chlist;
    c.presentCount = 0;
    if (c.fullPresent) return;
    const TChangeBuffer& b = c.buffers[static_cast<size_t>(c.current)];
    for (int32_t i = 0; i < b.changeCount; ++i) AddPresentRect(c, b.changes[static_cast<size_t>(i)]);
    // These entries are in the positions of the frame before, so this frame's scroll has to move
    // them to where the same picture lies now.
    for (int32_t i = 0; i < b.previousCount; ++i) {
        Rectangle r = b.previous[static_cast<size_t>(i)];
        // The screen rectangle of an overflowed list stays the whole screen.
        if (b.frameScroll.set && !b.previousWhole) core::ShiftRect(r, b.frameScroll.dx, b.frameScroll.dy);
        AddPresentRect(c, r);
    }
}

// Gives one rectangle per call. The whole-screen copy is given once, and clearing presentCount
// with it makes the next call return false.
bool ChListGet(Rectangle& r) {
    TChangeLists& c = Redraw().chlist;
    if (c.fullPresent) {
        r = c.screen;
        c.fullPresent = false;
        c.presentCount = 0;
        return true;
    }
    for (int32_t i = 0; i < c.presentCount; ++i) {
        TPresentEntry& e = c.present[static_cast<size_t>(i)];
        if (e.handedOut) continue;
        e.handedOut = true;
        r = e.rect;
        return true;
    }
    c.presentCount = 0;
    return false;
}

void ChListLogStats() {}

std::vector<Rectangle> ChListCurrentChanges() {
    const TChangeLists& c = Redraw().chlist;
    const TChangeBuffer& b = c.buffers[static_cast<size_t>(c.current)];
    return {b.changes.begin(), b.changes.begin() + b.changeCount};
}

void ResetRedrawGroups(int32_t width, int32_t height) {
    TRedrawList& l = Redraw().overlays;
    l.bounds = {0, 0, width, height};
    l.count = 0;
}

void SyncRedrawBounds() {
    const ViewGeometry v = CurrentViewGeometry();
    Redraw().overlays.bounds.right = v.width;
    Redraw().overlays.bounds.bottom = v.height;
}

void AddRedrawRect(const Rectangle& r) {
    TRedrawList& l = Redraw().overlays;
    const Rectangle& b = l.bounds;
    // A full list ignores further rectangles; it does not become the whole screen.
    if (l.count >= ChangeListSlots) return;
    if (!(r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom)) return;
    Rectangle c = r;
    c.left = std::max(c.left, b.left);
    c.top = std::max(c.top, b.top);
    c.right = std::min(c.right, b.right);
    c.bottom = std::min(c.bottom, b.bottom);
    // Reached by a rectangle without area inside the bounds: left 5 and right 5 pass the overlap
    // test against 0 to 100, yet the clipped width is 0.
    if (c.left >= c.right || c.top >= c.bottom)
        throw platform::Error("to by se stavat nemelo, ale klidne to nahrad  exitem...");
    l.entries[static_cast<size_t>(l.count++)] = c;
}

void RedrawRectGroups(TLayer* layer) {
    SyncRedrawBounds();
    TRedrawList& l = Redraw().overlays;
    for (int32_t i = 0; i < l.count; ++i) {
        Rectangle c = l.entries[static_cast<size_t>(i)];
        // Entries were clipped to the view when added; the layer may be smaller, so they are
        // clipped again and empty ones skipped.
        c.right = std::min(c.right, layer->width);
        c.bottom = std::min(c.bottom, layer->height);
        c.left = std::max(c.left, 0);
        c.top = std::max(c.top, 0);
        if (c.left < c.right && c.top < c.bottom) AddChangeRect(c);
    }
    kill_old_cliper(layer);
    l.count = 0;
}

void ResetRedrawRects() {
    TRedrawState& s = Redraw();
    s.ground.Clear();
    s.objects.Clear();
    s.fullRedraw = false;
    s.scrollX = s.scrollY = 0;
    // This leaves a screen of size 0 with fullPresent on, so ChListReset must set the size before
    // the first ChListGet. The view hook is kept.
    s.chlist = TChangeLists{};
    s.overlays = TRedrawList{};
}

}  // namespace engine
