#include "script/builtins_waypoints.h"

#include <array>
#include <cstdint>
#include <vector>

#include "core/random_streams.h"
#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/runtime_error.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"

namespace zorl {
namespace {

constexpr int32_t MaxWaypoints = 30;
constexpr size_t MaxTrackStarts = 180;

// The marks a walk leaves in the area's bitmap: 1 a position not yet looked at, i + 1 a neighbour of waypoint i,
// Walked a position the walks have passed.
constexpr uint8_t Unvisited = 1;
constexpr uint8_t Walked = 255;
// How far a straight track may jump over a gap: the position this many steps ahead.
constexpr int32_t GapJump = 4;

struct WaypointTable {
    int32_t count = 0;
    std::array<world::HexPos, MaxWaypoints + 1> hex{};                           // [1..count]
    std::array<std::array<uint8_t, MaxWaypoints + 1>, MaxWaypoints + 1> link{};  // [1..30][1..30]

    void ClearLinks() {
        for (auto& row : link) row.fill(0);
    }
    void Join(int32_t a, int32_t b) {
        link[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1;
        link[static_cast<size_t>(b)][static_cast<size_t>(a)] = 1;
    }
    bool Joined(int32_t a, int32_t b) const { return link[static_cast<size_t>(a)][static_cast<size_t>(b)] == 1; }
};

// Filled by each call and read within it only.
WaypointTable Waypoints;

int32_t R14(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::ScriptBuiltIns, n);
}

// ---- From a painted area to the graph

struct BoxStep {
    int32_t column = 0;
    int32_t row = 0;
    int32_t direction = 0;
};

struct TrackStart {
    BoxStep at;
    int32_t waypoint = 0;
};

class PaintedBox {
public:
    explicit PaintedBox(world::AreaBitmap& bitmap) : bitmap_(bitmap) {}
    bool Inside(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < bitmap_.width && row < bitmap_.height;
    }
    uint8_t& At(int32_t column, int32_t row) { return bitmap_.At(column, row); }
    int32_t Width() const { return bitmap_.width; }
    int32_t Height() const { return bitmap_.height; }

private:
    world::AreaBitmap& bitmap_;
};

// One position of a track being walked and the steps from it still to try.
struct TrackFrame {
    std::array<BoxStep, 6> steps{};
    int32_t count = 0;
    int32_t next = 0;
};

// Marks the position walked and looks round it. Gives the waypoint whose neighbour it touches (the mark - 1), or 0
// after pushing the steps it may go on with; a dead end right behind a gap of up to three positions goes on at the
// position straight ahead.
int32_t EnterTrack(PaintedBox& box, BoxStep at, int32_t own, std::vector<TrackFrame>& stack) {
    for (;;) {
        box.At(at.column, at.row) = Walked;
        TrackFrame frame;
        int32_t walked = 0;
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t c = at.column + world::HexDx[static_cast<size_t>(k)];
            const int32_t r = at.row + world::HexDy[static_cast<size_t>(k)];
            if (!box.Inside(c, r)) continue;
            const uint8_t mark = box.At(c, r);
            if (mark == 0 || mark == own + 1) continue;
            if (mark == Unvisited) {
                frame.steps[static_cast<size_t>(frame.count++)] = {c, r, k};
            } else if (mark == Walked) {
                ++walked;
            } else {
                return mark - 1;
            }
        }
        if (frame.count > 0) {
            stack.push_back(frame);
            return 0;
        }
        const auto d = static_cast<size_t>(at.direction);
        const int32_t c = at.column + GapJump * world::HexDx[d];
        const int32_t r = at.row + GapJump * world::HexDy[d];
        if (walked != 1 || !box.Inside(c, r) || box.At(c, r) != Unvisited) return 0;
        at = {c, r, at.direction};
    }
}

// Follows the track from the start, depth first, trying the steps of each position in direction order; the other
// waypoint reached, or 0.
int32_t WalkTrack(PaintedBox& box, BoxStep start, int32_t own) {
    std::vector<TrackFrame> stack;
    int32_t reached = EnterTrack(box, start, own, stack);
    while (reached == 0 && !stack.empty()) {
        TrackFrame& top = stack.back();
        if (top.next == top.count) {
            stack.pop_back();
            continue;
        }
        const BoxStep step = top.steps[static_cast<size_t>(top.next++)];
        if (box.At(step.column, step.row) == Unvisited) reached = EnterTrack(box, step, own, stack);
    }
    return reached;
}

// Numbers the waypoints of the box, marks their neighbours and notes where tracks may leave them.
void FindWaypoints(PaintedBox& box, world::tarea& area, std::vector<TrackStart>& starts) {
    for (int32_t row = 1; row < box.Height() - 1; ++row) {
        for (int32_t column = 1; column < box.Width() - 1; ++column) {
            if (box.At(column, row) != Unvisited) continue;
            bool inner = true;
            for (int32_t k = 0; k < 6 && inner; ++k)
                inner = box.At(column + world::HexDx[static_cast<size_t>(k)],
                               row + world::HexDy[static_cast<size_t>(k)]) != 0;
            if (!inner) continue;
            if (Waypoints.count == MaxWaypoints) return;
            const int32_t i = ++Waypoints.count;
            Waypoints.hex[static_cast<size_t>(i)] = {area.hexes.x0 + column, area.hexes.y0 + row};
            for (size_t k = 0; k < 6; ++k) {
                const size_t next = (k + 1) % 6;
                box.At(column + world::HexDx[k], row + world::HexDy[k]) = static_cast<uint8_t>(i + 1);
                const BoxStep ring[2] = {
                    {column + 2 * world::HexDx[k], row + 2 * world::HexDy[k], static_cast<int32_t>(k)},
                    {column + world::HexDx[k] + world::HexDx[next], row + world::HexDy[k] + world::HexDy[next],
                     static_cast<int32_t>(k)},
                };
                for (const BoxStep& s : ring) {
                    if (starts.size() < MaxTrackStarts && box.Inside(s.column, s.row) &&
                        box.At(s.column, s.row) == Unvisited)
                        starts.push_back({s, i});
                }
            }
        }
    }
}

void AppendHex(tvar& list, ListNode*& cursor, world::HexPos hex) {
    tvar entry{};
    SetResultHex(entry, hex.x, hex.y);
    list_append_var(list, cursor, entry);
    finalize_var(entry);
}

void BuiltinAreaToMatrix(tvar& result, BuiltinArgs& args) {
    world::tarea* area = world::AreaAt(args.Int(0));
    if (area == nullptr) return;
    PaintedBox box(area->hexes);
    Waypoints.count = 0;
    Waypoints.ClearLinks();
    std::vector<TrackStart> starts;
    FindWaypoints(box, *area, starts);
    for (const TrackStart& s : starts) {
        if (box.At(s.at.column, s.at.row) != Unvisited) continue;
        // A mark the area held before (not one of ours) names no waypoint.
        const int32_t reached = WalkTrack(box, s.at, s.waypoint);
        if (reached > 0 && reached <= Waypoints.count) Waypoints.Join(s.waypoint, reached);
    }
    for (uint8_t& byte : area->hexes.bytes) {
        if (byte != 0) byte = 1;
    }

    tvar w{}, r{};
    set_var_empty_list(w);
    set_var_empty_list(r);
    ListNode* wCursor = nullptr;
    ListNode* rCursor = nullptr;
    for (int32_t m = 1; m <= Waypoints.count; ++m) {
        AppendHex(w, wCursor, Waypoints.hex[static_cast<size_t>(m)]);
        if (m == 1) continue;
        tvar row{};
        set_var_empty_list(row);
        ListNode* cursor = nullptr;
        for (int32_t j = 1; j < m; ++j) list_append_int(row, cursor, Waypoints.Joined(j, m) ? 1 : 0);
        list_append_var(r, rCursor, row);
        finalize_var(row);
    }
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    list_append_var(result, cursor, w);
    list_append_var(result, cursor, r);
    finalize_var(w);
    finalize_var(r);
}

// ---- Routes along the graph

// Element k (1-based) of a value read as an integer; 0 when the value is no list or is shorter.
int32_t IntElement(const tvar& v, int32_t k) {
    if (v.kind != VarKind::List) return 0;
    const tvar* element = ListElement(v.first, k);
    return element != nullptr ? var_to_int(*element) : 0;
}

void LoadWaypointMatrix(const ListNode* matrix) {
    Waypoints.count = 0;
    const tvar* w = ListElement(matrix, 1);
    const tvar* r = ListElement(matrix, 2);
    if (w == nullptr || r == nullptr) return;
    Waypoints.ClearLinks();
    if (w->kind == VarKind::List) {
        for (const ListNode* node = w->first; node != nullptr && Waypoints.count < MaxWaypoints; node = node->next)
            Waypoints.hex[static_cast<size_t>(++Waypoints.count)] = {IntElement(node->value, 1),
                                                                     IntElement(node->value, 2)};
    }
    if (r->kind != VarKind::List) return;
    const ListNode* row = r->first;
    for (int32_t m = 2; m <= Waypoints.count && row != nullptr; ++m, row = row->next) {
        for (int32_t j = 1; j < m; ++j) {
            const auto value = static_cast<uint8_t>(IntElement(row->value, j));
            Waypoints.link[static_cast<size_t>(m)][static_cast<size_t>(j)] = value;
            Waypoints.link[static_cast<size_t>(j)][static_cast<size_t>(m)] = value;
        }
    }
}

// A depth-first search over the simple paths, cut off at the best length found; among the shortest paths each is
// kept with an equal chance.
class PathSearch {
public:
    PathSearch(int32_t from, int32_t to) : to_(to) { Visit(from); }
    bool Found() const { return found_; }
    const std::vector<int32_t>& Best() const { return best_; }

private:
    void Visit(int32_t a) {
        if (static_cast<int32_t>(path_.size()) >= bestLength_) return;
        visited_[static_cast<size_t>(a)] = true;
        for (int32_t b = 1; b <= Waypoints.count; ++b) {
            if (!Waypoints.Joined(a, b) || visited_[static_cast<size_t>(b)]) continue;
            path_.push_back(b);
            const auto depth = static_cast<int32_t>(path_.size());
            if (b == to_) {
                if (depth < bestLength_) {
                    bestLength_ = depth;
                    ties_ = 1;
                    best_ = path_;
                } else if (depth == bestLength_ && R14(++ties_) == 0) {
                    best_ = path_;
                }
                found_ = true;
            } else {
                Visit(b);
            }
            path_.pop_back();
        }
        visited_[static_cast<size_t>(a)] = false;
    }

    int32_t to_;
    std::array<bool, MaxWaypoints + 1> visited_{};
    std::vector<int32_t> path_;
    std::vector<int32_t> best_;
    int32_t bestLength_ = 10000;
    int32_t ties_ = 0;
    bool found_ = false;
};

// Among the waypoints `hits` says yes to, counted in order, the j-th is taken when a draw of j gives 0; 0 when none.
template <class F>
int32_t DrawHit(F&& hits) {
    int32_t choice = 0;
    int32_t j = 0;
    for (int32_t w = 1; w <= Waypoints.count; ++w) {
        if (hits(Waypoints.hex[static_cast<size_t>(w)]) && R14(++j) == 0) choice = w;
    }
    return choice;
}

int32_t NearestWaypoint(int32_t x, int32_t y) {
    int32_t nearest = 1;
    int32_t distance = 0;
    for (int32_t w = 1; w <= Waypoints.count; ++w) {
        const world::HexPos h = Waypoints.hex[static_cast<size_t>(w)];
        const int32_t d = world::HexDistance(h.x, h.y, x, y);
        if (w == 1 || d < distance) {
            nearest = w;
            distance = d;
        }
    }
    return nearest;
}

// The waypoint the target chooses; 0 for none.
int32_t ChooseWaypoint(const tvar& target, BuiltinArgs& args) {
    if (target.kind == VarKind::List) {
        if (ListElement(target.first, 2) == nullptr) {
            ZORL_runtime_error(&args.Caller(), "Wrong area in WaypointsFromMatrix");
            return 0;
        }
        const int32_t x = IntElement(target, 1), y = IntElement(target, 2), r = IntElement(target, 3);
        int32_t choice = 0;
        if (r > 0) choice = DrawHit([&](world::HexPos h) { return world::HexDistance(h.x, h.y, x, y) <= r; });
        return choice != 0 ? choice : NearestWaypoint(x, y);
    }
    const world::tarea* area = world::AreaAt(var_to_int(target));
    if (area == nullptr) return 0;
    return DrawHit([&](world::HexPos h) { return area->hexes.Holds(h.x, h.y); });
}

void BuiltinWaypointsFromMatrix(tvar& result, BuiltinArgs& args) {
    LoadWaypointMatrix(args.List(0));
    set_var_empty_list(result);
    if (Waypoints.count == 0) return;
    std::vector<int32_t> chosen;
    for (const ListNode* node = args.List(1); node != nullptr && chosen.size() < MaxWaypoints; node = node->next) {
        const int32_t choice = ChooseWaypoint(node->value, args);
        if (choice != 0) chosen.push_back(choice);
    }
    if (chosen.empty()) return;
    ListNode* cursor = nullptr;
    int32_t current = chosen.front();
    AppendHex(result, cursor, Waypoints.hex[static_cast<size_t>(current)]);
    for (size_t k = 1; k < chosen.size(); ++k) {
        const int32_t t = chosen[k];
        if (t == current) continue;
        const PathSearch search(current, t);
        if (!search.Found()) continue;
        for (int32_t w : search.Best()) AppendHex(result, cursor, Waypoints.hex[static_cast<size_t>(w)]);
        current = t;
    }
}

}  // namespace

void InstallWaypointBuiltins() {
    SetBuiltinHandler(501, BuiltinAreaToMatrix);
    SetBuiltinHandler(502, BuiltinWaypointsFromMatrix);
}

}  // namespace zorl
