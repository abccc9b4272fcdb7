/*
 * Sends the units of a patrol group to the hexes of a guarded place that have gone unseen longest,
 * using a grid with one age per hex. Creation finds the watch task's state by handle, counts
 * itself there and builds the grid. Each tick looks the watch up again and steps only when its
 * countdown is 1, the value a scan leaves behind. A step picks the fit units, ages the grid,
 * reports an enemy or low fuel to the script, then queues a move for each idle unit. Event
 * handlers can end the task, so the slot is rechecked before the state is used after an event.
 */
#include "ai/patrol_task.h"

#include <algorithm>
#include <string>

#include "ai/task_persistence.h"
#include "core/random_streams.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "script/script_events.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"

namespace ai {

namespace kw = flow::kw;

namespace {

constexpr int32_t PickThreshold = 10;
constexpr int32_t DrawsPerThresholdStep = 6;

// The kind is tested before the cast, since a slot's state pointer does not tell which task type
// it holds. The slot number must already be in range.
McPatrolState* PatrolStateAt(int32_t slot) {
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Patrol) return nullptr;
    return static_cast<McPatrolState*>(s.state.get());
}

// Called after a script event. The state pointer is only compared, not followed, so it may already
// point to a destroyed state. The handle tells this task from a later one in the same slot.
bool PatrolStillLive(int32_t slot, int32_t handle, const McPatrolState* state) {
    const McTaskSlot& s = McSlotAt(slot);
    return s.handle == handle && s.kind == McKind::Patrol && s.state.get() == state;
}

// The columns and rows the map's hexes span (empty without a map): a grid box never needs more.
struct MapSpan {
    int32_t firstColumn = 0;
    // With first 0 and last -1 the span counts -1 - 0 + 1 = 0 columns, and a loop from first to
    // last does not run.
    int32_t lastColumn = -1;
    int32_t firstRow = 0;
    int32_t lastRow = -1;
    int32_t Columns() const { return lastColumn - firstColumn + 1; }
    int32_t Rows() const { return lastRow - firstRow + 1; }
};

// Rows can start and end at different columns, so the span takes the smallest first column and the
// largest last column over all rows.
MapSpan PatrolMapSpan() {
    MapSpan span;
    const world::tmapgrid* grid = world::MapGrid;
    if (grid == nullptr || grid->firstRow > grid->lastRow) return span;
    span.firstRow = grid->firstRow;
    span.lastRow = grid->lastRow;
    span.firstColumn = INT32_MAX;
    span.lastColumn = INT32_MIN;
    for (int32_t y = span.firstRow; y <= span.lastRow; ++y) {
        span.firstColumn = std::min<int32_t>(span.firstColumn, grid->rowFirstColumn[static_cast<size_t>(y)]);
        span.lastColumn = std::max<int32_t>(span.lastColumn, grid->rowLastColumn[static_cast<size_t>(y)]);
    }
    return span;
}

// The hex distance in 64 bits: a circle of a script may lie anywhere.
int64_t WideHexDistance(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Offsets of equal sign share diagonal steps, so the larger one decides: 3 and 2 give 3.
    // Offsets of opposite sign share none and add up: 3 and -2 give 5.
    const int64_t dx = x1 - x2;
    const int64_t dy = y1 - y2;
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t ay = dy < 0 ? -dy : dy;
    if ((dx < 0) == (dy < 0)) return std::max(ax, ay);
    return ax + ay;
}

// The grid over the box of the hexes that pass the test, 1 on those and 0 elsewhere; empty when none does.
template <class Holds>
std::unique_ptr<McPatrolGrid> GridOver(int64_t left, int64_t top, int64_t right, int64_t bottom, Holds holds) {
    // Works in two passes: the first finds the tightest box around the passing hexes, the second
    // allocates that box and marks them. The test must give the same answer both times.
    auto grid = std::make_unique<McPatrolGrid>();
    const MapSpan span = PatrolMapSpan();
    // Clipping to the map bounds the loops for a huge circle and makes the casts to 32 bits below
    // lossless. Without a map the clipped box is empty.
    left = std::max<int64_t>(left, span.firstColumn);
    right = std::min<int64_t>(right, span.lastColumn);
    top = std::max<int64_t>(top, span.firstRow);
    bottom = std::min<int64_t>(bottom, span.lastRow);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (int64_t y = top; y <= bottom; ++y) {
        for (int64_t x = left; x <= right; ++x) {
            const auto hx = static_cast<int32_t>(x);
            const auto hy = static_cast<int32_t>(y);
            if (!world::IsHexOnMap(hx, hy) || !holds(hx, hy)) continue;
            minX = std::min(minX, hx), maxX = std::max(maxX, hx);
            minY = std::min(minY, hy), maxY = std::max(maxY, hy);
        }
    }
    // The limits still hold their starting extremes when no hex passed, so the grid goes back with
    // width and height 0.
    if (minX > maxX) return grid;
    grid->x0 = minX;
    grid->y0 = minY;
    grid->width = maxX - minX + 1;
    grid->height = maxY - minY + 1;
    grid->cells.assign(static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height), 0);
    for (int32_t row = 0; row < grid->height; ++row) {
        for (int32_t column = 0; column < grid->width; ++column) {
            const int32_t x = minX + column;
            const int32_t y = minY + row;
            // The box can also cover hexes off the map or outside the place. They keep 0, which
            // ageing passes over.
            if (world::IsHexOnMap(x, y) && holds(x, y)) grid->At(column, row) = 1;
        }
    }
    return grid;
}

// A plain number switches the aggressive flag by its sign. A list gives an option code and its
// value; one with fewer than two elements is ignored.
void ApplyPatrolOption(McPatrolState& state, const zorl::tvar& element) {
    if (element.kind != zorl::VarKind::List) {
        const int32_t v = zorl::var_to_int(element);
        // Widened before the negation, because the smallest 32-bit number has no positive
        // counterpart in 32 bits.
        if ((v < 0 ? -int64_t{v} : v) == static_cast<int32_t>(McWatchOption::PatAggresive)) state.aggressive = v > 0;
        return;
    }
    if (element.first == nullptr || element.first->next == nullptr) return;
    McApplyWatchListOption(state, zorl::var_to_int(element.first->value), element.first->next->value);
}

// Runs once per scan of the watch. At most one enemy event is raised, and it ends the step before
// any fuel check or order.
void PatrolStep(int32_t slot, McPatrolState& state, const McRegistryState& watch) {
    const int32_t handle = McSlotAt(slot).handle;
    // A separate list, because an event handler can change state.patrollers through memberLost or
    // memberGained while the loop below runs. Units that are unfit now stay in the state and are
    // tested again next step.
    std::vector<int32_t> patrollers;
    for (const int32_t unit : state.patrollers) {
        if (patrollers.size() >= static_cast<size_t>(McAttackMostUnits)) break;
        const world::tmapobject* object = McObjectOfUnit(unit);
        if (object != nullptr && object->placed && object->side == watch.side && world::IsReadyForDuty(object))
            patrollers.push_back(unit);
    }

    // Ageing comes before the enemy check, so the grid also ages in steps that give no orders. The
    // side is range-checked because it indexes SideTeam.
    if (state.grid != nullptr && state.side >= 0 && state.side < world::SideCount)
        McPatrolAgeGrid(*state.grid, world::SideTeam[state.side]);

    if (watch.foundCount > 0) {
        // The count is capped at the size of foundList before it is used as a loop limit.
        const int32_t found = std::min(watch.foundCount, McRegistryObjects);
        for (int32_t k = 0; k < found; ++k) {
            const int32_t unit = watch.foundList[static_cast<size_t>(k)];
            // An object can be gone since the scan listed it. If none of the listed ones exists
            // any more, the step goes on to the orders.
            if (McObjectOfUnit(unit) == nullptr) continue;
            zorl::ZORL_raise_event2(McPatrolSeesEnemyEvent, state.watchHandle, unit);
            return;
        }
    }

    const int32_t watchHandle = state.watchHandle;
    for (const int32_t unit : patrollers) {
        world::tmapobject* object = McObjectOfUnit(unit);
        if (object == nullptr) continue;
        const world::tvehicle* vehicle = world::As<world::tvehicle>(object);
        // A limit of -1 turns the check off. The event comes again at every step that gets this
        // far while the fuel is below the limit, and the unit can still be sent on afterwards.
        if (vehicle != nullptr && state.fuelLimit != -1 && vehicle->fuel < state.fuelLimit) {
            zorl::ZORL_raise_event2(McPatrolOutOfFuelEvent, watchHandle, unit);
            if (!PatrolStillLive(slot, handle, &state)) return;
            // Looked up again, because the handler may have removed the unit and left the old
            // pointer dangling.
            object = McObjectOfUnit(unit);
            if (object == nullptr) continue;
        }
        // A unit with orders is left alone, including orders the script gave in the fuel event. It
        // gets a new hex only once its queue is empty.
        if (object->orders != nullptr) continue;
        // Each choice consumes numbers from the patrol random stream, so the order of the
        // patrollers affects the hexes they get.
        const std::optional<world::HexPos> hex = McPatrolChooseHex(state, watch.areaToGuard);
        if (!hex) continue;
        world::OrderNode* order = world::AddOrder(*object, false);
        order->letter = state.aggressive ? 'a' : 'M';
        order->x = hex->x;
        order->y = hex->y;
    }
}

void WritePatrolValue(flow::GsWriter& out, uint8_t keyword, int32_t value) {
    out.WriteKeyword(keyword);
    out.WriteInt(value);
    out.NewLine();
}

// Only the low four bits count, so a caller can pass a whole byte to get its second digit.
char HexDigit(int32_t v) {
    return "0123456789ABCDEF"[v & 15];
}

int32_t HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void WriteGrid(flow::GsWriter& out, const McPatrolGrid& grid) {
    out.WriteKeywordLine(kw::AREAS);
    out.Indent();
    out.WriteInt(grid.x0);
    out.WriteInt(grid.y0);
    out.WriteInt(grid.width);
    out.WriteInt(grid.height);
    out.NewLine();
    for (int32_t row = 0; row < grid.height; ++row) {
        std::string text;
        for (int32_t column = 0; column < grid.width; ++column) {
            const uint8_t age = grid.At(column, row);
            // High digit first, as ReadGrid expects: age 47 becomes "2F".
            text += HexDigit(age >> 4);
            text += HexDigit(age);
        }
        out.WriteString(text);
        out.NewLine();
    }
    out.Unindent();
    out.WriteKeywordLine(kw::END_OF_AREAS);
}

// The map must be in place before a grid with cells is read: without one both size limits are 0.
// The limits also bound the allocation. The origin is taken unchecked, which is why ageing tests
// every hex against the map.
std::unique_ptr<McPatrolGrid> ReadGrid(flow::GsReader& in) {
    auto grid = std::make_unique<McPatrolGrid>();
    grid->x0 = in.ReadInt();
    grid->y0 = in.ReadInt();
    const MapSpan span = PatrolMapSpan();
    grid->width = flow::GsCheckNumber(in, in.ReadInt(), 0, std::max(span.Columns(), 0), kw::AREAS);
    grid->height = flow::GsCheckNumber(in, in.ReadInt(), 0, std::max(span.Rows(), 0), kw::AREAS);
    grid->cells.assign(static_cast<size_t>(grid->width) * static_cast<size_t>(grid->height), 0);
    for (int32_t row = 0; row < grid->height; ++row) {
        const std::string text = in.ReadString();
        int32_t column = 0;
        // Holds the first digit of a pair, or -1 when none is waiting. "2F" gives 2 * 16 + 15 =
        // 47; a lone digit at the end of a row is dropped.
        int32_t high = -1;
        for (const char c : text) {
            if (column >= grid->width) break;
            const int32_t digit = HexValue(c);
            if (digit < 0) continue;
            if (high < 0) {
                high = digit;
                continue;
            }
            grid->At(column++, row) = static_cast<uint8_t>(high * 16 + digit);
            high = -1;
        }
    }
    if (in.ReadKeyword() != kw::END_OF_AREAS) in.KeywordExpected("END_OF_AREAS");
    return grid;
}

}  // namespace

void McPatrolState::Hash(core::StateHasher& h) const {
    // The watch enters only as present or not, since its address can differ between runs with
    // equal state.
    h.Add(handle, side, watchHandle, watch != nullptr);
    h.Add(patrollers);
    h.Add(keepIn, retreatLivesPeople, retreatLivesVehicles, retreatPeople, retreatVehicles, fuelLimit);
    h.Add(grid != nullptr);
    if (grid != nullptr) h.Add(grid->x0, grid->y0, grid->width, grid->height, grid->cells);
    h.Add(aggressive);
}

// The entry for slot numbers not yet checked: null for one out of range or a slot of another kind.
McPatrolState* McPatrolStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    return PatrolStateAt(slot);
}

std::unique_ptr<McPatrolGrid> McPatrolMakeGrid(const zorl::McPlace& place) {
    switch (place.kind) {
        case zorl::McPlace::Kind::Area: {
            const world::tarea* area = world::AreaAt(place.area);
            // A missing area gives an empty grid, not a null one. McPatrolChooseHex finds no hex
            // in either case.
            if (area == nullptr) return std::make_unique<McPatrolGrid>();
            const world::AreaBitmap& bits = area->hexes;
            // The last column and row are inclusive and computed in 64 bits: origin 5 with width 3
            // ends at 7.
            return GridOver(bits.x0, bits.y0, int64_t{bits.x0} + bits.width - 1, int64_t{bits.y0} + bits.height - 1,
                            [&bits](int32_t x, int32_t y) { return bits.Holds(x, y); });
        }
        case zorl::McPlace::Kind::Circle: {
            // The hex distance is at least the larger of the two offsets, so a box of r to each
            // side holds the whole circle. A negative radius gives an empty box.
            const int64_t r = place.radius;
            const zorl::McPlace circle = place;
            return GridOver(circle.x - r, circle.y - r, circle.x + r, circle.y + r, [&circle](int32_t x, int32_t y) {
                return WideHexDistance(x, y, circle.x, circle.y) <= circle.radius;
            });
        }
        case zorl::McPlace::Kind::None: break;
    }
    return nullptr;
}

void McPatrolAgeGrid(McPatrolGrid& grid, int32_t team) {
    // At does no bounds check, so a cell list that does not match the box is left untouched.
    if (grid.cells.size() !=
        static_cast<size_t>(std::max(grid.width, 0)) * static_cast<size_t>(std::max(grid.height, 0)))
        return;
    // With a team out of range no hex counts as seen, and all patrol cells on the map just grow
    // older.
    const bool teamSees = team >= 0 && team < world::SideCount;
    for (int32_t row = 0; row < grid.height; ++row) {
        for (int32_t column = 0; column < grid.width; ++column) {
            uint8_t& age = grid.At(column, row);
            // The origin may come from a saved game, so the sum is made in 64 bits and tested
            // before it is narrowed.
            const int64_t x = int64_t{grid.x0} + column;
            const int64_t y = int64_t{grid.y0} + row;
            if (age == 0 || x > INT32_MAX || y > INT32_MAX) continue;
            const auto hx = static_cast<int32_t>(x);
            const auto hy = static_cast<int32_t>(y);
            if (!world::IsHexOnMap(hx, hy)) continue;
            if (teamSees && world::MapCell(hx, hy).vision[static_cast<size_t>(team)] > 0) {
                // Reset to 1 and not to 0, because 0 would take the hex out of the patrol for
                // good.
                age = 1;
            } else if (age < McPatrolOldest) {
                // The cap keeps the byte from wrapping from 255 to 0. A hex that starts at 1 needs
                // nine unseen steps to reach the first pick threshold of 10.
                ++age;
            }
        }
    }
}

// Draws random cells until one is old enough. Draws 1 to 5 need age 10, the sixth already needs 9,
// and draw 60 brings the threshold to 0 and takes whatever it hits, even a cell of 0. With all
// cells at 1 the first 53 draws miss.
world::HexPos McPatrolPickHex(McPatrolGrid& grid) {
    int32_t threshold = PickThreshold;
    int32_t count = 0;
    while (true) {
        const int32_t column = core::DrawRandomStream(core::RandomStreamOf::PatrolTask, grid.width);
        const int32_t row = core::DrawRandomStream(core::RandomStreamOf::PatrolTask, grid.height);
        if (++count == DrawsPerThresholdStep) {
            --threshold;
            count = 0;
        }
        if (grid.At(column, row) >= threshold || threshold <= 0) {
            // Added as unsigned numbers, so an extreme origin wraps without signed overflow.
            return {static_cast<int32_t>(static_cast<uint32_t>(grid.x0) + static_cast<uint32_t>(column)),
                    static_cast<int32_t>(static_cast<uint32_t>(grid.y0) + static_cast<uint32_t>(row))};
        }
    }
}

std::optional<world::HexPos> McPatrolChooseHex(McPatrolState& state, const zorl::McPlace& guarded) {
    // Only the kind of the guarded place matters here; the hexes come from the grid. The emptiness
    // test also keeps the random draws from getting a range of 0.
    if (guarded.kind == zorl::McPlace::Kind::None || state.grid == nullptr || state.grid->Empty()) return std::nullopt;
    McPatrolGrid& grid = *state.grid;
    if (grid.cells.size() != static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height)) return std::nullopt;
    for (int32_t k = 0; k < McFreeHexDraws; ++k) {
        // Every try starts again at the full threshold, so an old hex that is occupied does not
        // lower the demand on the next pick.
        const world::HexPos hex = McPatrolPickHex(grid);
        if (McHexIsFree(hex.x, hex.y)) return hex;
    }
    return std::nullopt;
}

// The watch is resolved first, because its side is needed to take the units and its guarded place
// to build the grid.
void McPatrolCreate(int32_t slot, const zorl::ListNode* units, int32_t watchHandle, const zorl::ListNode* options) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = McSlotAt(slot);
    auto state = std::make_unique<McPatrolState>();
    state->handle = s.handle;
    state->watchHandle = watchHandle;
    state->watch = McRegistryOf(watchHandle);
    // Without a living watch the side stays 0 and there is no grid; the next tick then ends the
    // task. The count added here is taken back in McPatrolRelease.
    if (state->watch != nullptr) {
        state->side = state->watch->side;
        ++state->watch->patrolCount;
    }
    McTakeCommandedUnits(slot, units, state->side, state->patrollers);
    for (const zorl::ListNode* n = options; n != nullptr; n = n->next) ApplyPatrolOption(*state, n->value);
    if (state->watch != nullptr) state->grid = McPatrolMakeGrid(state->watch->areaToGuard);
    // Until this point McPatrolStateOf does not return the new state, so a memberGained call for
    // the slot would not add to its list.
    s.state = std::move(state);
}

void McPatrolTick(int32_t slot) {
    McPatrolState* state = McPatrolStateOf(slot);
    if (state == nullptr) return;
    const int32_t handle = McSlotAt(slot).handle;
    if (McExists(state->watchHandle) && McTaskKind(state->watchHandle) == McKind::Registry) {
        const McRegistryState* watch = McRegistryOf(state->watchHandle);
        // The registry sets its countdown to 1 when it scans and counts up otherwise. With a
        // refresh time of 20 the patrol steps once in 20 ticks.
        if (watch != nullptr && watch->countdown == 1) PatrolStep(slot, *state, *watch);
        return;
    }
    // The event goes out while the task still exists. Its handler may end the task itself, so the
    // release follows only if the same task still holds the slot.
    zorl::ZORL_raise_event2(McDoneEvent, handle, -1);
    if (PatrolStillLive(slot, handle, state)) McRelease(handle);
}

void McPatrolRelease(int32_t slot) {
    McPatrolState* state = McPatrolStateOf(slot);
    if (state == nullptr) return;
    // Moving the state out empties the slot first, so a repeated release finds nothing to do.
    const std::unique_ptr<McKindState> owned = std::move(McSlotAt(slot).state);
    // The stored pointer is followed only if the handle still leads to the same state. After
    // dropWatch it is null and the count stays as it is.
    if (state->watch != nullptr && state->watch == McWatchStateOfHandle(state->watchHandle))
        --state->watch->patrolCount;
}

void McPatrolSave(const McPatrolState& state, flow::GsWriter& out) {
    WritePatrolValue(out, kw::IDENT, state.handle);
    WritePatrolValue(out, kw::SIDE, state.side);
    WritePatrolValue(out, kw::REGID, state.watchHandle);
    // An empty list is not written; the loader then leaves the list empty.
    if (!state.patrollers.empty()) {
        out.WriteKeyword(kw::UNITS);
        out.WriteInt(static_cast<int32_t>(state.patrollers.size()));
        for (const int32_t unit : state.patrollers) out.WriteInt(unit);
        out.NewLine();
    }
    McWritePlaceKeyword(out, kw::AREA_DONT_LEAVE, state.keepIn);
    out.NewLine();
    McWritePlaceKeyword(out, kw::AREA_RETREAT_PEOPLE, state.retreatPeople);
    out.NewLine();
    McWritePlaceKeyword(out, kw::AREA_RETREAT_VEHICLES, state.retreatVehicles);
    out.NewLine();
    WritePatrolValue(out, kw::OUT_OF_FUEL, state.fuelLimit);
    WritePatrolValue(out, kw::RETREAT_LIVES_PEOPLE, state.retreatLivesPeople);
    WritePatrolValue(out, kw::RETREAT_LIVES_VEHICLES, state.retreatLivesVehicles);
    if (state.aggressive) WritePatrolValue(out, kw::FLAG, 1);
    // An empty grid is written with size 0 and loads as an empty grid, while a missing one leaves
    // no AREAS block and loads as none.
    if (state.grid != nullptr) WriteGrid(out, *state.grid);
}

std::unique_ptr<McPatrolState> McPatrolLoad(flow::GsReader& in) {
    auto state = std::make_unique<McPatrolState>();
    // Replaces the defaults meant for new tasks, so a value missing from the block reads as 0.
    state->retreatLivesPeople = 0;
    state->retreatLivesVehicles = 0;
    state->fuelLimit = 0;
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::SIDE: state->side = in.ReadInt(); break;
            case kw::REGID:
                state->watchHandle = in.ReadInt();
                // The pointer is not saved but found again from the handle. The count is not
                // raised, because the registry saves its own patrolCount.
                state->watch = McWatchStateOfHandle(state->watchHandle);
                break;
            case kw::UNITS: state->patrollers = McReadIntList(in, k, McListCapacity); break;
            case kw::AREA_DONT_LEAVE: state->keepIn = McReadPlace(in, k); break;
            case kw::AREA_RETREAT_PEOPLE: state->retreatPeople = McReadPlace(in, k); break;
            case kw::AREA_RETREAT_VEHICLES: state->retreatVehicles = McReadPlace(in, k); break;
            case kw::OUT_OF_FUEL: state->fuelLimit = in.ReadInt(); break;
            case kw::RETREAT_LIVES_PEOPLE: state->retreatLivesPeople = in.ReadInt(); break;
            case kw::RETREAT_LIVES_VEHICLES: state->retreatLivesVehicles = in.ReadInt(); break;
            case kw::FLAG: state->aggressive = in.ReadInt() != 0; break;
            case kw::AREAS: state->grid = ReadGrid(in); break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

void InstallMcPatrolRow(McKindRow& row) {
    row.create = [](int32_t slot, const McCreateArgs& args) {
        McPatrolCreate(slot, args.units, args.linked, args.options);
    };
    row.step = McPatrolTick;
    row.release = McPatrolRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McPatrolState* state = McPatrolStateOf(slot)) McPatrolSave(*state, out);
    };
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McPatrolLoad(in); };
    // Returns true only if this task was tied to the registry being released. Clearing the pointer
    // first keeps the release that follows from touching that registry's count.
    row.dropWatch = [](int32_t slot, const McKindState* registry) {
        McPatrolState* state = McPatrolStateOf(slot);
        if (state == nullptr || state->watch == nullptr || state->watch != registry) return false;
        state->watch = nullptr;
        return true;
    };
    // Units are kept once each; a number of 0 or below means there is no unit to add.
    row.memberGained = [](int32_t slot, int32_t position) {
        McPatrolState* state = McPatrolStateOf(slot);
        const int32_t unit = McMemberAt(slot, position);
        if (state != nullptr && unit > 0 && !IntListContains(unit, state->patrollers))
            state->patrollers.push_back(unit);
    };
    row.memberLost = [](int32_t slot, int32_t unit) {
        if (McPatrolState* state = McPatrolStateOf(slot)) std::erase(state->patrollers, unit);
    };
}

}  // namespace ai
