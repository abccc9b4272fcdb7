// The links between double lasers (weapon 10) of one side: a laser holds up to four links in its `laserLinks`
// slots, each the partner's number and the path of hexes strictly between the two (empty for neighbours). A link is
// held by the laser with the smaller number only. Every hex of a path counts the paths over it in its `linkCount`;
// the battlefield drawing is asked to show and hide the beam through the world hooks (AddLinkLine, RemoveLinkLine).
// An enemy standing on a linked hex is what FindCrossedLink answers for the weapon pass.
//
// LinkDoubleLasers (the body of the seam in world/laser_link_seams.h) re-makes every link of one laser; the other
// operations are its steps and what removal and the weapon pass ask. Path hexes off the map are kept in the path
// but counted nowhere. Main thread only.
#pragma once

#include <cstdint>

#include "world/laser_link_seams.h"
#include "world/object_records.h"

namespace world {

// Lasers farther apart than this many hexes are never linked.
inline constexpr int32_t MaxLaserLinkDistance = 35;

// What UnlinkDoubleLasers is asked to do and what it reports: removeLines asks it to have the beams removed,
// changed is set when some hex count went down.
struct UnlinkFlags {
    bool removeLines = false;
    bool changed = false;
};

// The two ends of a link: the laser that holds it and its partner. Both nil when there is none.
struct LinkEnds {
    tmapobject* holder = nullptr;
    tmapobject* partner = nullptr;
    friend bool operator==(const LinkEnds&, const LinkEnds&) = default;
};

// Takes the first free slot (1..4) of the smaller-numbered of the two and records the link with the path between
// them; nothing without a free slot. A path that is not empty raises the `linkCount` of each of its hexes and asks
// for the beam (AddLinkLine, the smaller-numbered first).
void LinkDoubleLaserPair(tmapobject& a, tmapobject& b);
// Frees the slots of a's links: with b, of the link between a and b (held by the smaller-numbered of the two);
// without b (nil), of every link a holds. Each hex of a freed path whose count is above 0 loses one, and
// flags.changed is set; with flags.removeLines the beam is asked away (RemoveLinkLineBetween) for each freed slot.
void UnlinkDoubleLasers(tmapobject& a, tmapobject* b, UnlinkFlags& flags);
// Unlinks o from p, or with p nil from every laser, the links that smaller-numbered lasers hold to o included.
// Whether some hex count went down.
bool LinkStatus(tmapobject& o, tmapobject* p, bool removeLines);
// Asks the drawing to remove the beam between the two, the smaller-numbered first.
void RemoveLinkLineBetween(tmapobject& a, tmapobject& b);
// The last link over hex (x, y) among the double lasers listed in SideSummary for the sides 1..8 other than s to
// which o is an enemy (IsEnemyOfSide): sides, lasers, slots and path hexes in order; a path hex in column 0 ends its
// path. Two nils when there is none.
LinkEnds FindLinkOwnersAt(int32_t x, int32_t y, int32_t s, const tmapobject& o);
// The enemy link over the first of o's hexes (on the map) with a `linkCount` above 0, as FindLinkOwnersAt answers
// for that hex and o's side. o's hexes: a human or crate its own (none while inside a container), a vehicle of
// `unitSize` 3 the offsets of shape 4 of the rules, of `unitSize` 4 those of shape 5 turned to its `dir`, a
// building its `footprint`, all from its hex; anything else has none.
LinkEnds FindCrossedLink(const tmapobject& o);

}  // namespace world
