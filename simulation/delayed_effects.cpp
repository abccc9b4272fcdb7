/*
 * Carries out the effects whose tick has come and keeps the long-running ones going.
 * DelayedEventsTick walks the list and hands an entry that is due, or is of a continuous kind, to
 * HandleEffect, which picks the handler by kind. Several area handlers first gather their targets
 * in an AreaHits and only then pass them to HitObject; others schedule a follow-up, as the rocket
 * impact does the blast and the blast the radiation. Continuous handlers count `due` down
 * themselves, and the tick pass removes an entry once it is finished.
 */
#include "simulation/delayed_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random_streams.h"
#include "platform/rounding.h"
#include "simulation/damage.h"
#include "simulation/explosions.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/movement_data.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/sight.h"
#include "world/vision_tables.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

int32_t RocketRememberedSpeed = NormalGameSpeedIndex;
bool RocketSlowMotion = false;

namespace {

constexpr uint8_t OwnHex = 6;
constexpr int32_t ChemicalDamageUpgrade = 16;
constexpr int32_t TimePushUpgrade = 39;
// Indexed by the distance in hexes, 0 to 5, so TimeSpacePush must turn away anything farther
// before it looks here.
constexpr std::array<int32_t, 6> PushByDistance{10, 9, 8, 6, 4, 2};
constexpr int32_t UnitKamikazedEvent = 3;
constexpr int32_t AlduriteRocketExplodedEvent = 12;
constexpr int32_t AlduriteDepositDestroyedEvent = 20;
constexpr int32_t RadiationSayCategory = 9;
constexpr int32_t RadiationSayCode = 31;
// The two reaches go with the divisors 11 and 21 of the distance scales: at the last hex in reach
// the scale is still 1/11 or 1/21, and one hex farther it would be 0.
constexpr int32_t DepositReach = 10;
constexpr int32_t RadiationReach = 20;

int32_t RoundWeight(double value) {
    return platform::RoundHalfEven32(value);
}

// A direction byte that can index the neighbour tables: anything past the hex itself counts as the hex.
int32_t SpreadDirection(uint8_t spread) {
    return spread <= OwnHex ? spread : OwnHex;
}

// The product is taken in 64 bits so that a large damage value cannot overflow, and the division
// drops the fraction: 45 at 130 percent gives 58.
std::array<int32_t, 3> Scaled(const std::array<int32_t, 3>& damage, int32_t percent) {
    std::array<int32_t, 3> scaled{};
    for (size_t i = 0; i < 3; ++i) scaled[i] = static_cast<int32_t>(int64_t{damage[i]} * percent / 100);
    return scaled;
}

// The objects of an area pattern in the order they were first met, each with its weight: meeting one again on
// another hex adds the weight, but for a human, which counts once. Each is held by reference, as the hits of
// those before it, a removal or a script handler may take it away.
class AreaHits {
public:
    // The occupant of the hex, unless it is `skip`; nothing for a hex off the map.
    void MeetHex(int32_t x, int32_t y, int32_t weight, const tmapobject* skip = nullptr) {
        // The map test has to come before MapCell, as the patterns around a hex at the border
        // reach past the map.
        if (!IsHexOnMap(x, y)) return;
        tmapobject* o = MapCell(x, y).occupant;
        if (o != nullptr && o != skip) Meet(*o, weight);
    }
    // HitObject for each with the weight divided by the divisor as its damage scale (0: each at scale 1).
    void Hit(const std::array<int32_t, 3>& damage, int32_t attackerSide, int32_t divisor, tmapobject* attacker,
             double expScale) const {
        for (const Met& m : met_) {
            // An earlier hit of this same loop may have removed the object, so the reference is
            // asked again for each.
            tmapobject* o = m.object.get();
            if (o == nullptr) continue;
            // Summed weights can pass the divisor: a vehicle met at 100, 67 and 67 with divisor
            // 100 is hit at scale 2.34.
            const double scale = divisor == 0 ? 1.0 : double(m.weight) / divisor;
            HitObject(damage, o, attackerSide, scale, attacker, expScale);
        }
    }

private:
    struct Met {
        ObjectRef object;
        int32_t weight;
    };
    void Meet(tmapobject& o, int32_t weight) {
        for (Met& m : met_) {
            if (m.object == &o) {
                // A human keeps the weight of the first meeting; CollectRings works outwards from
                // the centre, so there that is the weight of the nearest hex.
                if (AllocatedKind(o) != ObjectKind::Human) m.weight += weight;
                return;
            }
        }
        met_.push_back({&o, weight});
    }
    std::vector<Met> met_;
};

// The impact hex, the neighbour in the shot's direction and the one before it, a third of the
// damage for each. With direction 0 these are neighbours 0 and 5. With 6 the impact hex is met
// twice, so a vehicle there takes 2/3, but a human still 1/3.
void HitTriangle(DelayedEvent& e) {
    const int32_t s = SpreadDirection(e.spread);
    AreaHits hits;
    hits.MeetHex(e.x, e.y, 1);
    hits.MeetHex(e.x + HexDx[s], e.y + HexDy[s], 1);
    const auto t = static_cast<size_t>((s + 5) % 6);
    hits.MeetHex(e.x + HexDx[t], e.y + HexDy[t], 1);
    hits.Hit(e.damage, e.sourceSide, 3, e.source.get(), 1.0);
}

// Seven hexes share a divisor of 6: a human takes 1/6 of the damage, while an object met on all
// seven takes 7/6.
void HitStar(DelayedEvent& e) {
    AreaHits hits;
    hits.MeetHex(e.x, e.y, 1);
    for (size_t d = 0; d < 6; ++d) hits.MeetHex(e.x + HexDx[d], e.y + HexDy[d], 1);
    hits.Hit(e.damage, e.sourceSide, 6, e.source.get(), 1.0);
}

// The impact hex and the neighbours two and four turns on from the direction: 1 gives 3 and 5, 6
// gives 2 and 4. Divisor 0 hits each object once at full damage, however many of the hexes it
// covers.
void HitFan(DelayedEvent& e) {
    const int32_t s = SpreadDirection(e.spread);
    AreaHits hits;
    hits.MeetHex(e.x, e.y, 1);
    for (int32_t turn : {2, 4}) {
        const auto d = static_cast<size_t>((s + turn) % 6);
        hits.MeetHex(e.x + HexDx[d], e.y + HexDy[d], 1);
    }
    hits.Hit(e.damage, e.sourceSide, 0, e.source.get(), 1.0);
}

// The occupant of the hex at weight 100, the rings 1..R at weight(r); divisor 100. `beforeHex` runs on every ring
// hex before its occupant is met.
template <typename W, typename B>
void CollectRings(AreaHits& hits, const DelayedEvent& e, int32_t rings, W&& weight, B&& beforeHex) {
    hits.MeetHex(e.x, e.y, 100);
    for (int32_t r = 1; r <= rings; ++r) {
        const int32_t w = weight(r);
        WalkRing(e.x, e.y, r, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
            // Runs first so that whatever it changes on the hex is already in place when the
            // occupant is read. The hits themselves wait until all rings are walked.
            beforeHex(hx, hy, r);
            hits.MeetHex(hx, hy, w);
        });
    }
}

void HitOccupantUnlessSource(DelayedEvent& e) {
    AreaHits hits;
    hits.MeetHex(e.x, e.y, 1, e.source.get());
    hits.Hit(e.damage, e.sourceSide, 0, e.source.get(), 1.0);
}

// A rocket with a real direction hits just the occupant of its hex. One with direction 6 spreads
// as a triangle, unless the source itself stands on the hex; then nothing at all is hit.
void SprayRockets(DelayedEvent& e) {
    if (e.spread != OwnHex) {
        HitOccupantUnlessSource(e);
        return;
    }
    const tmapobject* source = e.source.get();
    if (source != nullptr && IsHexOnMap(e.x, e.y) && MapCell(e.x, e.y).occupant == source) return;
    HitTriangle(e);
}

// Ring weights are 100, 67 and 33, so ring 1 takes as much as the centre. The damage grows with
// the source side's upgrade, and the attacker earns a third of the usual experience. The explosion
// damage comes on top, after the hits.
void StrengthenedRings(DelayedEvent& e) {
    const auto damage = Scaled(e.damage, UpgradeValue(ChemicalDamageUpgrade, e.sourceSide));
    AreaHits hits;
    CollectRings(
        hits, e, 3, [](int32_t r) { return RoundWeight((4 - r) * 100.0 / 3.0); },
        [](int32_t hx, int32_t hy, int32_t r) {
            if (r == 1) DestroyEnvironmentAt(hx, hy);
        });
    hits.Hit(damage, e.sourceSide, 100, e.source.get(), 1.0 / 3.0);
    CurrentSimHooks().AddExplosion(e.x, e.y, 6, 5, 1, 0, 0);
    ExplosionDamage(nullptr, e.x, e.y);
}

void TimeSpacePush(DelayedEvent& e) {
    const int32_t strength = UpgradeValue(TimePushUpgrade, e.sourceSide);
    // Without a source this is null, which no object's address equals, so everything in range is
    // pushed.
    const tmapobject* source = e.source.get();
    for (tmapobject& o : TableObjects()) {
        if (!o.placed || &o == source) continue;
        const int32_t d = HexDistance(e.x, e.y, o.x, o.y);
        if (d > 5) continue;
        // Whole hexes, rounded down: at distance 4 with strength 150 the push is 4 * 150 / 100 =
        // 6.
        const int32_t distance = PushByDistance[static_cast<size_t>(d)] * strength / 100;
        // On the centre hex there is no direction away from it, so one is drawn; elsewhere no
        // random number is used.
        const int32_t direction = d == 0 ? core::RandomStream6(6) : HexDirection(e.x, e.y, o.x, o.y);
        DisplaceObject(&o, distance, direction);
    }
}

void TimeLapseField(DelayedEvent& e) {
    const int32_t strength = UpgradeValue(UpgradeEntry::TimeLapseStrength, e.sourceSide);
    // Strength 100 gives a field of 5 rings for 200 ticks, strength 130 one of 6 rings for 260.
    const int32_t n = strength * 5 / 100;
    AddTimeField(e.x, e.y, n);
    DelayedEvent* end =
        ScheduleObjectEventNoDamage(strength * 200 / 100, TimeLapseEndKind, e.source.get(), e.x, e.y, 0);
    // The entry carries the ring count in its first damage value, so TimeLapseEnd takes away
    // exactly the hexes added here, even if the upgrade has changed by then.
    end->damage[0] = n;
}

void TimeLapseEnd(DelayedEvent& e) {
    --e.due;
    // A countdown that starts at 0 or below (a field of no strength) ends at once and takes its field with it.
    if (e.due <= 0) RemoveTimeField(e.x, e.y, e.damage[0]);
}

// The shared part of the self-destruction and the bomb: the source's rings s + 1 .. s + rings, s 1 for a vehicle.
template <typename B>
void HitAroundSource(DelayedEvent& e, tmapobject& source, const std::array<int32_t, 3>& damage, int32_t rings,
                     B&& beforeHex) {
    // The rings start one farther out for a vehicle, and the weights shift with them. Four rings
    // give 100, 75, 50 and 25, on rings 1 to 4 or, for a vehicle, 2 to 5.
    const int32_t s = AllocatedKind(source) == ObjectKind::Vehicle ? 1 : 0;
    AreaHits hits;
    for (int32_t r = s + 1; r <= s + rings; ++r) {
        const int32_t w = RoundWeight((rings + 1 - r + s) * 100.0 / rings);
        WalkRing(e.x, e.y, r, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
            beforeHex(hx, hy, r);
            hits.MeetHex(hx, hy, w, &source);
        });
    }
    hits.Hit(damage, e.sourceSide, 100, &source, 0.5);
}

void SelfDestruction(DelayedEvent& e) {
    tmapobject* source = e.source.get();
    if (source == nullptr) return;
    const bool vehicle = AllocatedKind(*source) == ObjectKind::Vehicle;
    // Only a vehicle touches the environment: rings 2 and 3 are destroyed, 4 and 5 converted.
    HitAroundSource(e, *source, e.damage, 4, [vehicle](int32_t hx, int32_t hy, int32_t r) {
        if (!vehicle) return;
        if (r < 4)
            DestroyEnvironmentAt(hx, hy);
        else
            ConvertEnvironment(hx, hy);
    });
    const int32_t number = source->id;
    RaiseScriptEvent(UnitKamikazedEvent, {number});
    // The script handler may have removed the source, and so may the explosion damage below, so
    // the pointer is fetched anew after each before it is used.
    source = e.source.get();
    if (source != nullptr) ExplosionDamage(source, 0, 0);
    CurrentSimHooks().AddExplosion(e.x, e.y, 6, 5, 1, 0, 0);
    source = e.source.get();
    if (source != nullptr) RemoveGameObject(*source, true);
}

// Five rings with weights 100, 80, 60, 40 and 20; the environment goes only on rings below 4. The
// source is not removed here, its lives are just set to 0, and only if it outlasted the hits.
void Bomb(DelayedEvent& e) {
    tmapobject* source = e.source.get();
    if (source == nullptr) return;
    const auto damage = Scaled(e.damage, UpgradeValue(ChemicalDamageUpgrade, e.sourceSide));
    HitAroundSource(e, *source, damage, 5, [](int32_t hx, int32_t hy, int32_t r) {
        if (r < 4) DestroyEnvironmentAt(hx, hy);
    });
    if (tmapobject* still = e.source.get()) still->lives = 0;
}

// Spreads the units over ten ticks by their number, so each is irradiated once in ten: number 37
// at ticks 3, 13, 23. The sum is made in 64 bits so that it cannot overflow.
bool AtPhase(const tmapobject& o) {
    return (int64_t{o.id} + CurrentTick) % 10 == 0;
}

// The distance of a unit from the hex in whole hexes; none beyond the distance table.
bool WholeHexesFrom(const tmapobject& o, int32_t x, int32_t y, int32_t& d) {
    const int32_t dx = o.x - x;
    const int32_t dy = o.y - y;
    if (!InSightTable(dx, dy)) return false;
    // The division drops the fraction, so a unit 10.9 hexes away counts as 10 and is still within
    // a reach of 10.
    d = SightDistance(dx, dy) / MapUnitsPerHex;
    return true;
}

// Every placed living unit within `reach` whole hexes of the hex whose phase is this tick, with the scale of its
// distance; each hit with the radiation voice on, then its cry.
template <typename S>
void Irradiate(const DelayedEvent& e, const std::array<int32_t, 3>& damage, int32_t reach, S&& scaleOf) {
    for (tmapobject& o : TableObjects()) {
        if (!o.placed || !IsLivingUnit(&o) || !AtPhase(o)) continue;
        int32_t d = 0;
        if (!WholeHexesFrom(o, e.x, e.y, d) || d > reach) continue;
        const ObjectRef held(&o);
        {
            // The inner block ends the flag's life before the cry, so only the calls made during
            // the hit see it set.
            ScopedVoiceFlag radiation(RadiationVoiceCall);
            HitObject(damage, &o, -1, scaleOf(d), nullptr, 1.0);
        }
        if (tmapobject* still = held.get())
            CurrentWorldHooks().SayExclamation(RadiationSayCategory, still, RadiationSayCode, 0, 0);
    }
}

void DepositBlast(DelayedEvent& e) {
    // The targets are listed before the first hit, so the hits cannot change who is in the list;
    // those removed meanwhile are skipped below. Humans inside a container are left out.
    std::vector<ObjectRef> near;
    for (tmapobject& o : TableObjects()) {
        if (!o.placed) continue;
        if (const auto* human = As<tclovek>(&o); human != nullptr && human->container) continue;
        if (HexDistance(e.x, e.y, o.x, o.y) <= DepositReach) near.emplace_back(&o);
    }
    for (const ObjectRef& held : near) {
        tmapobject* o = held.get();
        if (o == nullptr) continue;
        // Distance 0 counts as 1, so the strongest hit is 10/11 of the damage; at distance 10 it
        // is 1/11.
        const int32_t d = std::max(HexDistance(e.x, e.y, o->x, o->y), 1);
        HitObject(DepositBlastDamage, o, -1, (11.0 - d) / 11.0, nullptr, 1.0);
    }
    RemoveMapMarker(e.x, e.y, MarkerKind::AlduriumSource);
    RaiseScriptEvent(AlduriteDepositDestroyedEvent, {e.x, e.y});
    if (IsHexOnMap(e.x, e.y)) {
        // Whatever still stands on the deposit after the hits and the script event loses all its
        // lives.
        if (tmapobject* standing = MapCell(e.x, e.y).occupant) standing->lives = 0;
    }
}

void DepositContamination(DelayedEvent& e) {
    --e.due;
    if (e.due > 0) {
        Irradiate(e, e.damage, DepositReach, [](int32_t d) { return (11.0 - std::max(d, 1)) / 11.0; });
    } else {
        DepositBlast(e);
    }
    // If the marker disappears while the countdown runs, the entry ends here without a blast,
    // though this tick's irradiation has already been done.
    if (MapMarkerKindAt(e.x, e.y, -1) != MarkerKind::AlduriumSource) e.due = 0;
}

void RocketImpact(DelayedEvent& e) {
    // The blast gets no source, so its number and side are -1 and nobody is credited with it. The
    // script event below uses the stored number, which stays even when the rocket's object is
    // gone.
    ScheduleObjectEvent(RocketBlastTicks, RocketBlastKind, nullptr, RocketBlastDamage, e.x, e.y, 0);
    if (e.sourceId > 0) RaiseScriptEvent(AlduriteRocketExplodedEvent, {e.sourceId, e.x, e.y});
    // Speed and view are changed in single player only.
    if (MultiplayerGame) return;
    RocketRememberedSpeed = GameSpeedIndex;
    GameSpeedIndex = 0;
    RocketSlowMotion = true;
    const ScreenPos p = HexToScreenFlat(e.x, e.y);
    ViewOrigin.x = p.x - ViewOrigin.width2 / 2;
    ViewOrigin.y = p.y - ViewOrigin.height2 / 2;
    ClampViewToMap();
}

// The seeing place that lets every side watch the blast; the one before it goes first.
void ShowBlast(const DelayedEvent& e, int32_t radius, bool replace) {
    if (replace) RemoveSeeingPlace(-1, e.x, e.y);
    AddSeeingPlace(-1, e.x, e.y, radius, -1);
}

// Counts from 125 down to 1 and sends out a ring every fifth tick: ring 0 at 125, ring 7 at 90,
// ring 24 at 5. The seeing place is replaced at rings 7 and 14 and removed at count 1. Unlike the
// other continuous handlers it lowers `due` last, so the first run still sees the full count.
void RocketBlast(DelayedEvent& e) {
    const int32_t c = e.due;
    if (c == RocketBlastTicks) CurrentSimHooks().AddExplosion(e.x, e.y, 6, 7, 1, 0, 1);
    if (c % 5 == 0 && c > 0 && c <= RocketBlastTicks) {
        const int32_t r = (RocketBlastTicks - c) / 5;
        if (r == 0) ShowBlast(e, -7, false);
        if (r == 7) ShowBlast(e, -14, true);
        if (r == 14) ShowBlast(e, -20, true);
        BlastRing(e, r);
    }
    // Radiation begins about halfway, after ring 12 (count 65), and so runs alongside the outer
    // rings.
    if (c == 62) ScheduleObjectEvent(RadiationTicks, RadiationKind, nullptr, RocketRadiationDamage, e.x, e.y, 0);
    if (c == 1) {
        RemoveSeeingPlace(-1, e.x, e.y);
        // Only a single-player impact slowed the game down.
        if (!MultiplayerGame && (GameSpeedIndex == 0 || GameSpeedIndex == 1)) GameSpeedIndex = RocketRememberedSpeed;
        RocketSlowMotion = false;
        // One hex beyond the last ring, 24.
        RebuildSlopesAround(e.x, e.y, 25);
    }
    --e.due;
    // RocketImpact schedules the blast with spread 0, so here the field is a flag, not a
    // direction. The rebuilds of the whole map wait for the last tick and are made once, if the
    // flag is set by then.
    if (e.due == 0 && e.spread == ElementFreedFlag) {
        RebuildWalkFlags();
        RebuildSlopeData();
        RecomputeVision();
    }
}

void Radiation(DelayedEvent& e) {
    --e.due;
    const int32_t c = e.due;
    if (c <= 0) return;
    // The radiation weakens with the root of its age: the first run divides by sqrt(2), the last
    // with hits, at count 1, by sqrt(6000), about 77. The scale at the centre thus falls from 0.71
    // to 0.013.
    const double fade = std::sqrt(double(RadiationTicks + 1 - c));
    Irradiate(e, RocketRadiationDamage, RadiationReach, [fade](int32_t d) { return (21.0 - d) / 21.0 / fade; });
}

// The targets are not gathered first: each neighbour's occupant is read after the earlier hits,
// and an object covering two neighbours is hit for both. Artefact crates are spared.
void OilCrateExplosion(DelayedEvent& e) {
    CurrentSimHooks().AddExplosion(e.x, e.y, 6, 12, 1, 0, 0);
    ExplosionDamage(nullptr, e.x, e.y);
    for (size_t d = 0; d < 6; ++d) {
        const int32_t hx = e.x + HexDx[d];
        const int32_t hy = e.y + HexDy[d];
        if (!IsHexOnMap(hx, hy)) continue;
        tmapobject* o = MapCell(hx, hy).occupant;
        if (o == nullptr) continue;
        if (AllocatedKind(*o) == ObjectKind::Crate && o->material == Material::Artefact) continue;
        HitObject(e.damage, o, -1, 1.0, nullptr, 1.0);
    }
}

// Clearing the source leaves `sourceSide` as it was, so the hits still count for that side but
// earn nobody experience. Kinds 19 and 22 do nothing without a source.
void HandleEffect(DelayedEvent& e) {
    // A source that died, or whose number another object took, is no attacker any more.
    if (e.source && ObjectAt(e.sourceId) != e.source.get()) e.source = nullptr;
    switch (e.kind) {
        case 2:
            HitTriangle(e);
            CurrentSimHooks().AddExplosion(e.x, e.y, e.spread, 2, 1, 0, 0);
            return;
        case 4:
        case 8:
        case 17:
        case 28: HitTriangle(e); return;
        case 6: HitStar(e); return;
        case 7: {
            AreaHits hits;
            CollectRings(
                hits, e, 2, [](int32_t r) { return RoundWeight((3 - r) * 100.0 / 3.0); },
                [](int32_t, int32_t, int32_t) {});
            hits.Hit(e.damage, e.sourceSide, 100, e.source.get(), 1.0);
            return;
        }
        case 9: SprayRockets(e); return;
        case 10: HitOccupantUnlessSource(e); return;
        case 12: HitFan(e); return;
        case 13: StrengthenedRings(e); return;
        case 15: TimeSpacePush(e); return;
        case 16: TimeLapseField(e); return;
        case 19: SelfDestruction(e); return;
        case DepositContaminationKind: DepositContamination(e); return;
        case TimeLapseEndKind: TimeLapseEnd(e); return;
        case 22: Bomb(e); return;
        case 23: RocketImpact(e); return;
        case RocketBlastKind: RocketBlast(e); return;
        case RadiationKind: Radiation(e); return;
        case 27: OilCrateExplosion(e); return;
        default: return;  // 0, 1, 3, 5, 11, 14, 18, 26 and unknown kinds do nothing
    }
}

}  // namespace

// Must name every kind whose handler counts `due` down. A kind left out would have its countdown
// compared with the current tick: a blast with 125 at tick 5000 would be dropped without running.
bool IsContinuousEffect(uint8_t kind) {
    return kind == DepositContaminationKind || kind == TimeLapseEndKind || kind == RocketBlastKind ||
           kind == RadiationKind;
}

DelayedEvent* ScheduleObjectEventNoDamage(int32_t due, uint8_t kind, tmapobject* source, int32_t x, int32_t y,
                                          uint8_t spread) {
    return ScheduleObjectEvent(due, kind, source, {0, 0, 0}, x, y, spread);
}

// Entries are only marked in the first pass and freed in the second, because the walk reads `next`
// after the handler returns; no handler may free the entry it runs for. A one-time effect
// scheduled by a handler needs a later tick than the current one, or the next pass drops it unrun.
void DelayedEventsTick() {
    // Entries made while the list runs go in at the head, ahead of the walk: they wait for the next tick.
    for (DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) {
        const bool continuous = IsContinuousEffect(e->kind);
        if (continuous || e->due == CurrentTick) HandleEffect(*e);
        // An entry whose tick has gone by never runs; it goes now instead of waiting in the list for ever.
        if (continuous ? e->due <= 0 : e->due <= CurrentTick) e->done = true;
    }
    // Pointing at the owning link, not the entry, lets the head and a middle entry be taken out
    // the same way.
    std::unique_ptr<DelayedEvent>* link = &DelayedEventList;
    while (*link != nullptr) {
        if ((*link)->done) {
            std::unique_ptr<DelayedEvent> finished = std::move(*link);
            *link = std::move(finished->next);
        } else {
            link = &(*link)->next;
        }
    }
}

void VisitDelayedEffects(int32_t kind, const std::function<void(const DelayedEffectView&)>& visit) {
    for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) {
        if (e->kind != kind || e->done) continue;
        visit({e->x, e->y, e->due, static_cast<uint8_t>(e->sourceSide)});
    }
}

namespace {

// Fields may overlap, so hexes hold a count, not a flag, and each removal must repeat the hex and
// `n` of its addition. The byte wraps: an unmatched removal turns 0 into 255. With `n` 0 only the
// centre changes.
void ChangeTimeField(int32_t x, int32_t y, int32_t n, int32_t by) {
    const auto change = [by](int32_t hx, int32_t hy) {
        if (!IsHexOnMap(hx, hy)) return;
        uint8_t& count = MapCell(hx, hy).effectCount;
        count = static_cast<uint8_t>(count + by);
    };
    change(x, y);
    for (int32_t r = 1; r <= n; ++r)
        WalkRing(x, y, r, [&](int32_t hx, int32_t hy, int32_t, int32_t) { change(hx, hy); });
}

}  // namespace

void AddTimeField(int32_t x, int32_t y, int32_t n) {
    ChangeTimeField(x, y, n, 1);
}

void RemoveTimeField(int32_t x, int32_t y, int32_t n) {
    ChangeTimeField(x, y, n, -1);
}

}  // namespace sim
