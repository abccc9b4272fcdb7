/*
 * Keeps a list of places that give sight without a unit, and takes sight back by repeating the
 * giving call with the opposite sign. Both directions read the radius stored per side in
 * sideRadius, so that value has to stay unchanged between giving and taking. A place enters the
 * list first and has its sight applied as a separate step.
 */
#include "world/seeing_places.h"

#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_predicates.h"
#include "world/rules_upgrades.h"
#include "world/sight.h"

namespace world {

std::forward_list<SeeingPlace> SeeingPlaceList;

namespace {

void SweepPlaceForSide(const SeeingPlace& p, int32_t s, int32_t sign) {
    const int32_t r = p.sideRadius[static_cast<size_t>(s)];
    // Two thirds of the radius as the strong part, in 64 bits: a radius from a script or a file may be any number.
    const auto strongRadius = static_cast<int32_t>((int64_t{r} + 1) * 2 / 3);
    // Radius 10 gives a strong radius of 22 / 3 = 7.
    SightSweep(nullptr, p.x, p.y, 0, sign * StrongSight, sign * WeakSight, SideTeam[s], r, strongRadius);
}

void DiscPlaceForSide(const SeeingPlace& p, int32_t s, int32_t sign) {
    SightDisc(p.x, p.y, p.sideRadius[static_cast<size_t>(s)], sign * StrongSight, SideTeam[s]);
}

void PlaceSight(const SeeingPlace& p, int32_t sign) {
    for (int32_t s = 1; s <= 8; ++s) {
        if (!ServesSide(p, s)) continue;
        // The form is chosen from the present time value, so a place must still be on the same
        // side of 0 when its sight is removed as when it was applied.
        if (p.time <= 0) {
            SweepPlaceForSide(p, s, sign);
        } else {
            DiscPlaceForSide(p, s, sign);
        }
    }
}

}  // namespace

bool ServesSide(const SeeingPlace& place, int32_t s) {
    return (place.side & EverySideBit) != 0 ? s >= 1 && s <= 8 : s == place.side && s >= 1 && s <= 8;
}

// The side is cut to one byte: -1 is stored as 255, which has bit 7 set and so serves every side.
SeeingPlace& NewSeeingPlace(int32_t side, int32_t x, int32_t y, int32_t radius, int32_t time) {
    SeeingPlace p;
    p.side = static_cast<uint8_t>(side);
    p.x = x;
    p.y = y;
    p.radius = radius;
    p.time = time;
    p.sideRadius.fill(radius);
    SeeingPlaceList.push_front(p);
    return SeeingPlaceList.front();
}

SeeingPlace& AddSeeingPlace(int32_t side, int32_t x, int32_t y, int32_t radius, int32_t time) {
    SeeingPlace& p = NewSeeingPlace(side, x, y, radius, time);
    ApplySeeingPlace(p);
    return p;
}

void ApplySeeingPlace(const SeeingPlace& place) {
    PlaceSight(place, 1);
}

void RemoveSeeingPlaceSight(const SeeingPlace& place) {
    PlaceSight(place, -1);
}

void RemoveSeeingPlace(int32_t side, int32_t x, int32_t y) {
    SeeingPlaceList.remove_if([&](const SeeingPlace& p) {
        if (p.x != x || p.y != y || (side >= 0 && p.side != side)) return false;
        RemoveSeeingPlaceSight(p);
        return true;
    });
}

void TickSeeingPlaces() {
    SeeingPlaceList.remove_if([](SeeingPlace& p) {
        if (p.time < 1) return false;
        if (--p.time != 0) return false;
        // The countdown has just made time 0, which RemoveSeeingPlaceSight would take for a
        // permanent place and undo with a sweep; the disc is therefore undone directly.
        for (int32_t s = 1; s <= 8; ++s) {
            if (ServesSide(p, s)) DiscPlaceForSide(p, s, -1);
        }
        return true;
    });
}

void ClearSeeingPlaces() {
    SeeingPlaceList.clear();
}

void RefreshCameraRadii() {
    for (SeeingPlace& p : SeeingPlaceList) {
        if (p.time >= 0) continue;
        for (int32_t s = 1; s <= 8; ++s) {
            if (!ServesSide(p, s)) continue;
            // Must come before sideRadius is overwritten, or the sweep would take away a different
            // radius than was given.
            SweepPlaceForSide(p, s, -1);
            p.radius = UpgradeValue(UpgradeEntry::CameraRadius, s);
            p.sideRadius[static_cast<size_t>(s)] = p.radius;
            SweepPlaceForSide(p, s, 1);
        }
    }
}

void RefreshCamerasNear(int32_t x, int32_t y, int32_t r, bool add) {
    for (const SeeingPlace& p : SeeingPlaceList) {
        if (p.time >= 0) continue;
        const int32_t d = HexDistance(p.x, p.y, x, y);
        if (d < 1 || d > r) continue;
        for (int32_t s = 1; s <= 8; ++s) {
            if (ServesSide(p, s)) SweepPlaceForSide(p, s, add ? 1 : -1);
        }
    }
}

// Adds to whatever sight is already counted, so places still applied would count twice.
void ApplyAllSeeingPlaces() {
    for (const SeeingPlace& p : SeeingPlaceList) ApplySeeingPlace(p);
}

}  // namespace world
