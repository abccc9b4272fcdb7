/*
 * Keeps the hex grid in step with the objects and environment elements standing on it. BodyOf
 * works out the hexes an object covers from its position, facing and size, and MarksOf the ring
 * around them. PlaceObjectOnMap and RemoveObjectFromMap write both into the shared map cells, and
 * the moving and building variants wrap those two. Nothing remembers which hexes were written, so
 * an object has to be removed in the pose in which it was placed. Elements follow the same pattern
 * with their own pointer and bits, and the remaining functions use step costs to find where
 * something fits, gets out or falls.
 */
#include "world/occupancy.h"

#include "core/random_streams.h"
#include "world/game_state.h"
#include "world/hex_summaries.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/placement_seams.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/step_costs.h"
#include "world/target_candidates.h"

namespace world {

namespace {

// A hex bordering a body, with the direction `d` (0 to 5) that leads outward from the body into
// it.
struct OccupancyMark {
    HexPos hex;
    int32_t d;
};

bool OccupancyOnMap(HexPos h) {
    // Also false while there is no grid, so callers skip the cell instead of reading through a
    // null MapGrid.
    return MapGrid != nullptr && MapGrid->HasHex(h.x, h.y);
}

// The hexes of the body (own hex first), and the rows after the first that start a new footprint row.
void BodyOf(const tmapobject& o, std::vector<HexPos>& body, std::vector<HexPos>* rowStarts) {
    const HexPos f{o.x, o.y};
    // The second centre of the longer bodies lies behind the own hex: with `dir` 1 it is the
    // neighbour in direction 4.
    const HexPos r = StepHex(f, o.dir + 3);
    const int32_t dir = o.dir;
    body.push_back(f);
    switch (o.unitSize) {
        case 0: {
            std::vector<int16_t> rows;
            for (int32_t i = 0; i < o.footprint.Count(); ++i) {
                const ShapeEntry e = o.footprint[i];
                const HexPos h{f.x + e.dx, f.y + e.dy};
                bool newRow = true;
                for (int16_t dy : rows) newRow = newRow && dy != e.dy;
                // Entry 0 is taken to be the own hex, which is already in the list, so only its
                // row is noted.
                if (i == 0) {
                    rows.push_back(e.dy);
                    continue;
                }
                body.push_back(h);
                if (newRow) {
                    rows.push_back(e.dy);
                    if (rowStarts != nullptr) rowStarts->push_back(h);
                }
            }
            break;
        }
        case 1: break;
        case 2: body.push_back(r); break;
        case 3:
            for (int32_t b = 0; b < 6; ++b) body.push_back(StepHex(f, b));
            break;
        case 4:
            // Two groups of seven hexes, centred on f and r, share four, which leaves 7 + 7 - 4 =
            // 10, each pushed once. PlaceObjectOnMap counts viewers per entry, so a duplicate
            // would count twice.
            body.push_back(StepHex(f, dir));
            body.push_back(StepHex(f, dir + 1));
            body.push_back(StepHex(f, dir + 2));
            body.push_back(StepHex(r, dir + 2));
            body.push_back(StepHex(r, dir + 3));
            body.push_back(StepHex(r, dir + 4));
            body.push_back(StepHex(r, dir + 5));
            body.push_back(StepHex(f, dir + 5));
            body.push_back(r);
            break;
        case 5:
            for (int32_t b = 0; b < 6; ++b) body.push_back(StepHex(f, b));
            // The outer ring: for each direction the corner two steps out and the hex between it
            // and the next corner, which makes 1 + 6 + 12 = 19 hexes.
            for (int32_t b = 0; b < 6; ++b) {
                body.push_back(StepHex(f, b, 2));
                body.push_back(StepHex(StepHex(f, b), b + 1));
            }
            break;
        default: break;
    }
}

std::vector<OccupancyMark> MarksOf(const tmapobject& o, const std::vector<HexPos>& body) {
    std::vector<OccupancyMark> marks;
    const HexPos f{o.x, o.y};
    const HexPos r = StepHex(f, o.dir + 3);
    const int32_t dir = o.dir;
    // Callers pass sums such as dir + 5, so the direction is folded into 0 to 5: with dir 4 the
    // sum 9 is stored as 3.
    auto mark = [&](HexPos h, int32_t d) { marks.push_back({h, ((d % 6) + 6) % 6}); };
    switch (o.unitSize) {
        case 0:
            // A free-form footprint has no fixed ring, so each side of each body hex is checked
            // against the whole body. An outside hex touching two body hexes gets two marks, one
            // per shared side.
            for (const HexPos& b : body) {
                for (int32_t d = 0; d < 6; ++d) {
                    const HexPos n = StepHex(b, d);
                    bool covered = false;
                    for (const HexPos& c : body) covered = covered || c == n;
                    if (!covered) mark(n, d);
                }
            }
            break;
        case 1:
            for (int32_t d = 0; d < 6; ++d) mark(StepHex(f, d), d);
            break;
        case 2:
            // Eight hexes border a two-hex body and each gets one mark. The two beside the joint
            // touch both f and r; one is marked from f (dir + 2), the other from r (dir + 5).
            for (int32_t k : {0, 1, 2}) mark(StepHex(f, dir + k), dir + k);
            for (int32_t k : {2, 3, 4, 5}) mark(StepHex(r, dir + k), dir + k);
            mark(StepHex(f, dir + 5), dir + 5);
            break;
        case 3:
            for (int32_t b = 0; b < 6; ++b) {
                // Twelve hexes at distance two, each marked once. The one between corners b and b
                // + 1 touches two body hexes, and its mark leads back to the one in direction b +
                // 1.
                mark(StepHex(f, b, 2), b);
                mark(StepHex(StepHex(f, b), b + 1), b);
            }
            break;
        case 4: {
            // The six corners of the long body, in turning order. Each gives two marks facing dir
            // + k, and the two calls after the loop fill the middle of the long sides: 6 * 2 + 2 =
            // 14.
            const HexPos both[6] = {StepHex(f, dir),     StepHex(f, dir + 1), StepHex(r, dir + 2),
                                    StepHex(r, dir + 3), StepHex(r, dir + 4), StepHex(f, dir + 5)};
            for (int32_t k = 0; k < 6; ++k) {
                mark(StepHex(both[k], dir + k), dir + k);
                mark(StepHex(both[k], dir + k + 1), dir + k);
            }
            mark(StepHex(StepHex(f, dir + 2), dir + 2), dir + 2);
            mark(StepHex(StepHex(r, dir + 5), dir + 5), dir + 5);
            break;
        }
        case 5:
            for (int32_t b = 0; b < 6; ++b) {
                // Each side of the ring at distance three starts at its corner and runs two hexes
                // on towards the next, 6 * 3 = 18 marks.
                for (int32_t i = 0; i < 3; ++i) mark(StepHex(StepHex(f, b, 3), b + 2, i), b);
            }
            break;
        default: break;
    }
    return marks;
}

void SetMarks(const tmapobject& object, const std::vector<HexPos>& body, bool set) {
    for (const OccupancyMark& m : MarksOf(object, body)) {
        if (!OccupancyOnMap(m.hex)) continue;
        // The bit points from the bordering hex back to the body: d = 1 sets the bit of direction
        // 4. A bit therefore concerns one neighbouring hex, and objects on different sides of a
        // hex do not clear each other's bits.
        const uint8_t bit = HexDirBit[static_cast<size_t>((m.d + 3) % 6)];
        uint8_t& bits = MapCell(m.hex.x, m.hex.y).neighbourBits;
        bits = set ? static_cast<uint8_t>(bits | bit) : static_cast<uint8_t>(bits & ~bit);
    }
}

// Moves the object to its second hex while it runs f, and back.
template <class F>
void AtPreviousHex(tmapobject& object, F&& f) {
    // The callback reads the same object, so the earlier pose has to be in its fields while it
    // runs. All three are put back afterwards, because later calls work out the hexes from them.
    const int32_t x = object.x;
    const int32_t y = object.y;
    const uint8_t dir = object.dir;
    object.x = object.prevX;
    object.y = object.prevY;
    object.dir = object.moveFacing;
    f();
    object.x = x;
    object.y = y;
    object.dir = dir;
}

bool FootOk(const tmapobject& object, HexPos h) {
    return IsHexFree(h.x, h.y) && FootCostAt(&object, h.x, h.y, 6) > 0;
}

}  // namespace

std::vector<HexPos> ObjectBodyHexes(const tmapobject& object) {
    std::vector<HexPos> body;
    BodyOf(object, body, nullptr);
    return body;
}

void PlaceObjectOnMap(tmapobject& object, bool withSight) {
    // Removal skips recycled objects too, so an object must leave the grid before it gets this
    // activity, or its hexes keep pointing at it.
    if (object.activity == actRecycled) return;
    NoteCandidateChange();
    // One up per placement and one down per removal; an object between two hexes is placed twice
    // and counts two.
    ++object.placeCount;
    // Comes before the loop below, which compares cell.vision with the object's concealment.
    if (withSight) ApplyObjectSight(object, true);
    if (HasTimeLapser(&object) && object.drainX == 0) StartDrainingPower(object);
    std::vector<HexPos> body;
    std::vector<HexPos> rowStarts;
    BodyOf(object, body, &rowStarts);
    for (size_t i = 0; i < body.size(); ++i) {
        if (!OccupancyOnMap(body[i])) {
            if (i == 0) {
                // The own hex normally restarts the counts. When it is off the map they are zeroed
                // here, or the other hexes would add to old values.
                for (int32_t s = 1; s < SideCount; ++s) object.seenBy[s] = 0;
            }
            continue;
        }
        tmapcell& cell = MapCell(body[i].x, body[i].y);
        cell.occupant = &object;
        RefreshHexSummary(body[i].x, body[i].y);
        // The own hex carries bits 1 and 2, the first hex of each further footprint row bit 1.
        // Elements use bits 4 and 8 of the same byte, so the two can be cleared separately.
        if (i == 0) cell.drawBits |= 3;
        // Counts, per side, the body hexes where vision exceeds concealment. The own hex assigns
        // and the others add, so it must come first: vision 3, 1, 3 against concealment 2 gives 1,
        // 1, 2.
        for (int32_t s = 1; s < SideCount; ++s) {
            const bool sees = cell.vision[static_cast<size_t>(s)] > object.concealment;
            if (i == 0) {
                object.seenBy[s] = sees ? 1 : 0;
            } else if (sees) {
                ++object.seenBy[s];
            }
        }
    }
    for (const HexPos& h : rowStarts) {
        if (OccupancyOnMap(h)) MapCell(h.x, h.y).drawBits |= 1;
    }
    SetMarks(object, body, true);
    // A team number comes from the map or a saved game: one outside the sides counts nowhere.
    const int32_t team = SideTeam[object.side < SideCount ? object.side : 0];
    // The object's own team gets one more than its vision alone would give.
    if (team >= 0 && team < SideCount) ++object.seenBy[team];
}

void RemoveObjectFromMap(tmapobject& object, bool withSight) {
    if (object.activity == actRecycled) return;
    // The counts in seenBy are not touched here; the next placement starts them afresh.
    --object.placeCount;
    std::vector<HexPos> body;
    std::vector<HexPos> rowStarts;
    BodyOf(object, body, &rowStarts);
    for (size_t i = 0; i < body.size(); ++i) {
        if (!OccupancyOnMap(body[i])) continue;
        tmapcell& cell = MapCell(body[i].x, body[i].y);
        cell.occupant = nullptr;
        RefreshHexSummary(body[i].x, body[i].y);
        if (i == 0) cell.drawBits &= static_cast<uint8_t>(~3);
    }
    for (const HexPos& h : rowStarts) {
        if (OccupancyOnMap(h)) MapCell(h.x, h.y).drawBits &= static_cast<uint8_t>(~1);
    }
    SetMarks(object, body, false);
    if (withSight) ApplyObjectSight(object, false);
}

// Between hexes the body is entered twice, the current position first. The second call starts
// seenBy anew, so the counts that remain are those of the previous position.
void PlaceMovingObject(tmapobject& object, bool withSight) {
    PlaceObjectOnMap(object, withSight);
    if (object.betweenHexes) AtPreviousHex(object, [&] { PlaceObjectOnMap(object, withSight); });
}

void RemoveMovingObject(tmapobject& object, bool withSight) {
    RemoveObjectFromMap(object, withSight);
    // Mirrors PlaceMovingObject: if betweenHexes, prevX, prevY or moveFacing changed since then,
    // hexes of the earlier pose would stay occupied.
    if (object.betweenHexes) AtPreviousHex(object, [&] { RemoveObjectFromMap(object, withSight); });
}

void PutOnMap(tmapobject& object, bool withSight) {
    const bool building = object.kind == ObjectKind::Building;
    object.placed = false;
    // The two refreshes enclose the grid change, with false before it and true after it. `placed`
    // is still false during the first and already true during the second.
    if (building) RefreshViewersAround(nullptr, object.x, object.y, false, 4);
    object.placed = true;
    PlaceMovingObject(object, withSight);
    if (building) RefreshViewersAround(nullptr, object.x, object.y, true, 4);
}

void TakeOffMap(tmapobject& object, bool withSight) {
    const bool building = object.kind == ObjectKind::Building;
    if (building) RefreshViewersAround(&object, object.x, object.y, false, 4);
    RemoveMovingObject(object, withSight);
    // False just for the second refresh. It is true again on return, so `placed` does not tell
    // that the object has left the grid.
    object.placed = false;
    if (building) RefreshViewersAround(&object, object.x, object.y, true, 4);
    object.placed = true;
}

bool IsHexFree(int32_t x, int32_t y) {
    if (IsInvalidHex(x, y)) return false;
    const tmapcell& cell = MapCell(x, y);
    return cell.occupant == nullptr && cell.element == nullptr;
}

// The object must be off the grid when this is asked: for sizes 0 to 2, IsHexFree would take its
// own body for an obstacle. A step cost of 0 or less means no fit, and an unknown size never fits.
bool CanStandAt(const tmapobject& object) {
    const HexPos f{object.x, object.y};
    const HexPos r = StepHex(f, object.dir + 3);
    switch (object.unitSize) {
        case 0:
            for (const ShapeEntry& e : object.footprint.entries) {
                if (!IsHexFree(f.x + e.dx, f.y + e.dy)) return false;
            }
            return true;
        case 1: return FootOk(object, f);
        case 2: return FootOk(object, f) && FootOk(object, r);
        case 3: return VehicleCostAt(&object, f.x, f.y, 6, f.x, f.y) > 0;
        case 4:
            return VehicleCostAt(&object, f.x, f.y, 6, f.x, f.y) > 0 &&
                   VehicleCostAt(&object, r.x, r.y, 6, r.x, r.y) > 0;
        case 5: return LargeVehicleCostAt(&object, f.x, f.y, 6, f.x, f.y) > 0;
        default: return false;
    }
}

bool PlaceNear(tmapobject& object, int32_t r) {
    bool fits = CanStandAt(object);
    const int32_t x0 = object.x;
    const int32_t y0 = object.y;
    // No random number is drawn when the object already fits. With r = 3 there are up to 36 tries,
    // each drawing x and y from 7 values starting at x0 - 3 and y0 - 3; with r = 0 just the
    // present position counts.
    const int32_t tries = fits ? 0 : 4 * r * r;
    for (int32_t i = 0; i < tries && !fits; ++i) {
        object.x = x0 - r + core::RandomStream15(2 * r + 1);
        object.y = y0 - r + core::RandomStream15(2 * r + 1);
        // The map test comes first, so CanStandAt is not asked about a position off the map.
        fits = IsHexOnMap(object.x, object.y) && CanStandAt(object);
    }
    if (!fits) return false;
    object.placed = true;
    PlaceObjectOnMap(object, object.kind != ObjectKind::Crate);
    return true;
}

namespace {

const tshape* ElementFootprint(const tenvelement& element) {
    if (element.set < 1 || element.set > MaxEnvironment) return nullptr;
    static_assert(MaxEnvironmentPicture > UINT8_MAX, "every variant byte above 0 names a picture");
    // Variants count from 1 and the pictures from 0, so variant 1 reads picture 0. The assertion
    // above makes an upper check needless: 255 reads index 254.
    if (element.variant < 1) return nullptr;
    return &DefEnvironments.element[element.set].pictureShape[static_cast<size_t>(element.variant - 1)];
}

// The footprint hexes of an element of type 0, its own hex first, and those that start a further row.
void ElementBody(const tenvelement& element, std::vector<HexPos>& body, std::vector<HexPos>& rowStarts) {
    body.push_back({element.x, element.y});
    const tshape* shape = ElementFootprint(element);
    if (shape == nullptr) return;
    // Row 0 belongs to the own hex, so it never counts as a new row. Offsets (0,0), (1,0), (0,1),
    // (1,1) give four body hexes and one row start, (0,1).
    std::vector<int16_t> rows{0};
    for (const ShapeEntry& e : shape->entries) {
        const HexPos h{element.x + e.dx, element.y + e.dy};
        if (h == body.front()) continue;
        body.push_back(h);
        bool newRow = true;
        for (int16_t dy : rows) newRow = newRow && dy != e.dy;
        if (newRow) {
            rows.push_back(e.dy);
            rowStarts.push_back(h);
        }
    }
}

void AddWalkFlags(HexPos h, uint8_t flags) {
    if (OccupancyOnMap(h)) MapCell(h.x, h.y).walkFlags |= flags;
}

}  // namespace

void PlaceEnvironmentElement(tenvelement& element) {
    const HexPos at{element.x, element.y};
    // Unlike an object, an element whose own hex is off the map is not entered at all, even if
    // other hexes of it would be on the map.
    if (!OccupancyOnMap(at)) return;
    tmapcell& cell = MapCell(at.x, at.y);
    cell.element = &element;
    RefreshHexSummary(at.x, at.y);
    cell.drawBits |= 12;
    // 10 is bits 8 and 2. The hexes bordering an element get bit 2 alone.
    cell.walkFlags |= 10;
    switch (element.elementType) {
        case 0: {
            std::vector<HexPos> body;
            std::vector<HexPos> rowStarts;
            ElementBody(element, body, rowStarts);
            for (const HexPos& h : body) {
                if (!OccupancyOnMap(h)) continue;
                MapCell(h.x, h.y).element = &element;
                RefreshHexSummary(h.x, h.y);
                MapCell(h.x, h.y).walkFlags |= 10;
            }
            for (const HexPos& h : rowStarts) {
                if (OccupancyOnMap(h)) MapCell(h.x, h.y).drawBits |= 4;
            }
            // Needs the element pointers of the whole body, written above: a neighbour that
            // belongs to this element is passed over, and just the border gets the flag.
            for (const HexPos& h : body) {
                for (int32_t d = 0; d < 6; ++d) {
                    const HexPos n = StepHex(h, d);
                    if (OccupancyOnMap(n) && MapCell(n.x, n.y).element != &element) AddWalkFlags(n, 2);
                }
            }
            break;
        }
        case 1:
            for (int32_t d = 0; d < 6; ++d) AddWalkFlags(StepHex(at, d), 2);
            break;
        case 3:
            // Type 3 also claims the six neighbours, so its border is the ring of twelve hexes at
            // distance two.
            for (int32_t b = 0; b < 6; ++b) {
                const HexPos n = StepHex(at, b);
                if (OccupancyOnMap(n)) {
                    MapCell(n.x, n.y).element = &element;
                    RefreshHexSummary(n.x, n.y);
                }
            }
            for (int32_t b = 0; b < 6; ++b) {
                AddWalkFlags(StepHex(at, b, 2), 2);
                AddWalkFlags(StepHex(StepHex(at, b), b + 1), 2);
            }
            break;
        default: break;
    }
}

tenvelement* AddEnvironmentElement(std::unique_ptr<tenvelement>& element) {
    tenvelement* added = AppendEnvElement(element);
    // The grid keeps the address, so the element is placed only once the list has accepted it.
    if (added != nullptr) PlaceEnvironmentElement(*added);
    return added;
}

void RemoveEnvironmentElement(tenvelement& element) {
    const HexPos at{element.x, element.y};
    if (!OccupancyOnMap(at)) return;
    tmapcell& cell = MapCell(at.x, at.y);
    cell.element = nullptr;
    RefreshHexSummary(at.x, at.y);
    // Draw bits are cleared but walk flags stay: bit 2 on a hex may come from several elements,
    // and the cell does not record which.
    cell.drawBits &= static_cast<uint8_t>(~12);
    if (element.elementType == 0) {
        std::vector<HexPos> body;
        std::vector<HexPos> rowStarts;
        ElementBody(element, body, rowStarts);
        for (const HexPos& h : body) {
            if (!OccupancyOnMap(h)) continue;
            MapCell(h.x, h.y).element = nullptr;
            RefreshHexSummary(h.x, h.y);
            // Clearing bit 4 over the whole body also covers the row starts, so those need no pass
            // of their own.
            MapCell(h.x, h.y).drawBits &= static_cast<uint8_t>(~4);
        }
    } else if (element.elementType == 3) {
        for (int32_t b = 0; b < 6; ++b) {
            const HexPos n = StepHex(at, b);
            if (OccupancyOnMap(n)) {
                MapCell(n.x, n.y).element = nullptr;
                RefreshHexSummary(n.x, n.y);
            }
        }
    }
}

void DeleteEnvironmentElement(tenvelement* element) {
    if (element == nullptr) return;
    // The grid has to let go first, since the element is freed by the next call.
    RemoveEnvironmentElement(*element);
    TakeEnvElement(element);
}

bool FindExitHex(const tmapobject& vehicle, int32_t& x, int32_t& y) {
    static constexpr int32_t penaltyByDirection[6] = {3, 2, 1, 0, 1, 2};
    int32_t best = 250;
    bool found = false;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t d = (vehicle.dir + i) % 6;
        // One step in d and one in d + 5 reach the hex at distance two that lies between those
        // directions.
        const HexPos h = StepHex(StepHex({vehicle.x, vehicle.y}, d), d + 5);
        int32_t c = FootCostAt(nullptr, h.x, h.y, (d + 5) % 6);
        if (c <= 0) continue;
        // For i of 2 and 5 these hexes lie straight out to the two sides of the vehicle, and half
        // cost favours them. The penalty goes by map direction, not by facing: with dir 1 and cost
        // 10, i = 2 gives d = 3 and 10 / 2 + 0 = 5, while i = 0 gives 10 + 2 = 12.
        if (i == 2 || i == 5) c /= 2;
        c += penaltyByDirection[d];
        // Equal scores keep the earlier direction, and a score of 250 or more never qualifies.
        // Without a find, x and y keep the caller's values.
        if (c < best) {
            best = c;
            x = h.x;
            y = h.y;
            found = true;
        }
    }
    return found;
}

bool FindFreeDirection(const tmapobject& object, int32_t& d) {
    static constexpr int32_t order[6] = {0, -1, 1, -2, 2, 3};
    for (int32_t k : order) {
        // Adding 6 keeps the remainder from going negative: dir 0 with k = -2 gives 4.
        const int32_t dir = (object.dir + k + 6) % 6;
        const HexPos n = StepHex({object.x, object.y}, dir);
        if (FootCostAt(&object, n.x, n.y, dir) > 0) {
            d = dir;
            return true;
        }
    }
    d = (object.dir + 3) % 6;
    return false;
}

void FallToNeighbour(tclovek& human) {
    int32_t f = 6;
    if (human.humanClass <= MaxClass && human.nation <= MaxNation && human.gender >= 1 && human.gender <= 2) {
        f = DefHuman.humanClass[human.humanClass].fallDirections[human.nation][static_cast<size_t>(human.gender - 1)];
    }
    // 6 means no fall direction, also when class, nation or gender is outside the table. The human
    // then stays where it is, still on the grid.
    if (f == 6) {
        human.moveDir = 6;
        return;
    }
    f = ((f % 6) + 6) % 6;
    RemoveObjectFromMap(human, true);
    RecomputeStatsWithContainer(human);
    // Facing is turned to the fall direction for the search and turned back by f at the end.
    human.dir = static_cast<uint8_t>((human.dir + f) % 6);
    // A draw of 0 or 1 becomes -1 or 1 and decides which side is tried first. With s = 1 and a
    // fall direction of 1 the order is 1, 0, 2, 5, 3, 4.
    const int32_t s = core::RandomStream6(2) * 2 - 1;
    const int32_t tries[6] = {0, -s, s, -2 * s, 2 * s, 3};
    auto walkable = [&](int32_t d) {
        const HexPos n = StepHex({human.x, human.y}, d);
        return FootCostAt(&human, n.x, n.y, d) >= 1;
    };
    int32_t chosen = 0;
    for (int32_t k : tries) {
        chosen = (human.dir + k + 12) % 6;
        if (walkable(chosen)) break;
    }
    // The loop can end on its last try without success, so the chosen direction is tested again.
    // When all six are blocked the human ends up facing opposite to its original direction.
    if (!walkable(chosen)) {
        human.dir = static_cast<uint8_t>((human.dir + 3) % 6);
        human.moveDir = 6;
    } else {
        human.moveDir = static_cast<uint8_t>(chosen);
    }
    human.dir = static_cast<uint8_t>((human.dir - f + 6) % 6);
    // moveDir may be 6 here, so HexDx and HexDy need a seventh entry.
    human.x += HexDx[human.moveDir];
    human.y += HexDy[human.moveDir];
    PlaceObjectOnMap(human, true);
}

}  // namespace world
