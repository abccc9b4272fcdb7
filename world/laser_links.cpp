#include "world/laser_links.h"

#include <utility>

#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/rules_shapes.h"
#include "world/side_relations.h"
#include "world/side_summary.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// The shapes of the rules that give the hexes of the two large vehicle sizes.
constexpr int32_t SizeThreeBodyShape = 4;
constexpr int32_t SizeFourBodyShape = 5;

// The link hex count of a path hex, nil off the map.
tmapcell* LinkCellAt(const ShapeEntry& hex) {
    return IsHexOnMap(hex.dx, hex.dy) ? &MapCell(hex.dx, hex.dy) : nullptr;
}

// The one of the two with the smaller number first.
std::pair<tmapobject*, tmapobject*> LinkOrder(tmapobject& a, tmapobject& b) {
    if (b.id < a.id) return {&b, &a};
    return {&a, &b};
}

// FindCrossedLink at one hex of o's body: false, with the answer untouched, when the hex is off the map or no
// link crosses it.
bool CrossedLinkAtHex(const tmapobject& o, int32_t x, int32_t y, LinkEnds& answer) {
    if (!IsHexOnMap(x, y) || MapCell(x, y).linkCount == 0) return false;
    answer = FindLinkOwnersAt(x, y, o.side, o);
    return true;
}

// The same over the hexes of a shape of offsets from o's hex, turned to facing dir first when dir is 0..5: the
// first linked hex decides.
void CrossedLinkInShape(const tmapobject& o, const tshape& offsets, int32_t dir, LinkEnds& answer) {
    for (const ShapeEntry& offset : offsets.entries) {
        const ShapeEntry turned = dir >= 0 && dir < 6 ? RotateOffset(offset, dir) : offset;
        if (CrossedLinkAtHex(o, o.x + turned.dx, o.y + turned.dy, answer)) return;
    }
}

}  // namespace

void LinkDoubleLaserPair(tmapobject& a, tmapobject& b) {
    auto [first, second] = LinkOrder(a, b);
    for (LaserLink& link : first->laserLinks) {
        if (link.partner != 0) continue;
        link.partner = second->id;
        link.path = HexLine(first->x, first->y, second->x, second->y);
        if (link.path.Empty()) return;
        for (const ShapeEntry& hex : link.path.entries) {
            if (tmapcell* cell = LinkCellAt(hex)) ++cell->linkCount;
        }
        CurrentWorldHooks().AddLinkLine(*first, *second);
        return;
    }
}

void UnlinkDoubleLasers(tmapobject& a, tmapobject* b, UnlinkFlags& flags) {
    tmapobject* holder = &a;
    if (b != nullptr) holder = LinkOrder(a, *b).first;
    const int32_t partnerNumber = b == nullptr ? 0 : (holder == &a ? b->id : a.id);
    for (LaserLink& link : holder->laserLinks) {
        if (link.partner == 0 || (b != nullptr && link.partner != partnerNumber)) continue;
        for (const ShapeEntry& hex : link.path.entries) {
            tmapcell* cell = LinkCellAt(hex);
            if (cell == nullptr || cell->linkCount == 0) continue;
            --cell->linkCount;
            flags.changed = true;
        }
        if (flags.removeLines) {
            if (tmapobject* partner = ObjectAt(link.partner)) RemoveLinkLineBetween(*holder, *partner);
        }
        FreeShape(link.path);
        link.partner = 0;
    }
}

bool LinkStatus(tmapobject& o, tmapobject* p, bool removeLines) {
    UnlinkFlags flags{removeLines, false};
    UnlinkDoubleLasers(o, p, flags);
    if (p == nullptr) {
        for (tmapobject& q : TableObjects()) {
            if (&q != &o && q.placed && HasDoubleLaser(&q)) UnlinkDoubleLasers(q, &o, flags);
        }
    }
    return flags.changed;
}

void RemoveLinkLineBetween(tmapobject& a, tmapobject& b) {
    auto [first, second] = LinkOrder(a, b);
    CurrentWorldHooks().RemoveLinkLine(*first, *second);
}

void LinkDoubleLasers(tmapobject& o) {
    // A record outside the table (the property queries' scratch units) never links: its number would name no one
    // in a partner's slot while the hexes between counted the link.
    if (!HasDoubleLaser(&o) || ObjectAt(o.id) != &o) return;
    for (tmapobject& p : TableObjects()) {
        if (&p == &o || !p.placed || !HasDoubleLaser(&p) || p.side != o.side) continue;
        const bool changed = LinkStatus(o, &p, false);
        if (ObjectDistance(o, p) <= MaxLaserLinkDistance && IsStaffedOperational(&o) && IsStaffedOperational(&p)) {
            LinkDoubleLaserPair(o, p);
        } else if (changed) {
            RemoveLinkLineBetween(o, p);
        }
    }
}

LinkEnds FindLinkOwnersAt(int32_t x, int32_t y, int32_t s, const tmapobject& o) {
    LinkEnds answer;
    for (int32_t side = 1; side < SideCount; ++side) {
        if (side == s || !IsEnemyOfSide(side, &o)) continue;
        const SideSummaryRecord& summary = SideSummary[side];
        const int32_t listed =
            summary.doubleLaserCount < MaxListedDoubleLasers ? summary.doubleLaserCount : MaxListedDoubleLasers;
        for (int32_t i = 1; i <= listed; ++i) {
            tmapobject* laser = summary.doubleLasers[i].get();
            if (laser == nullptr) continue;
            for (const LaserLink& link : laser->laserLinks) {
                if (link.partner == 0 || link.path.Empty()) continue;
                for (const ShapeEntry& hex : link.path.entries) {
                    if (hex.dx == 0) break;
                    if (hex.dx == x && hex.dy == y) answer = {laser, ObjectAt(link.partner)};
                }
            }
        }
    }
    return answer;
}

LinkEnds FindCrossedLink(const tmapobject& o) {
    LinkEnds answer;
    switch (AllocatedKind(o)) {
        case ObjectKind::Human:
            if (!static_cast<const tclovek&>(o).container) CrossedLinkAtHex(o, o.x, o.y, answer);
            break;
        case ObjectKind::Crate: CrossedLinkAtHex(o, o.x, o.y, answer); break;
        case ObjectKind::Vehicle:
            if (o.unitSize == 3) CrossedLinkInShape(o, ShapeDefinitions[SizeThreeBodyShape], -1, answer);
            if (o.unitSize == 4) CrossedLinkInShape(o, ShapeDefinitions[SizeFourBodyShape], o.dir, answer);
            break;
        case ObjectKind::Building: CrossedLinkInShape(o, o.footprint, -1, answer); break;
        default: break;
    }
    return answer;
}

}  // namespace world
