/*
 * Puts one building together in a TRegPic: shadow, body, animated elements, and muzzle fire for
 * manned buildings of kinds 4 and 5. For each piece the building's state becomes a
 * BuildingConditions, which picks the first matching animation record; that record number selects
 * both the body frame (number + 1) and the list of elements drawn over it. Picture sets are looked
 * up through caches. Drawing also writes to the building, leaving its screen position and aim
 * point, and uses a firing slot table shared by all buildings, whose used marks must be cleared
 * before each building's soldiers are placed.
 */
#include "render/building_sprites.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/edition.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/object_sprites.h"
#include "render/human_sprites.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/sprite_parts.h"
#include "render/vehicle_sprites.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"

namespace render {

namespace {

using sprite_parts::ActivityIn;
using sprite_parts::Add;
using sprite_parts::Mod;
using sprite_parts::SlotLoaded;

constexpr int32_t PieceDepth = 32;
constexpr int32_t SoldierFireDepth = 112;

const world::tdefbuilding* Rules(int32_t type) {
    if (type < 1 || type > world::MaxBuilding) return nullptr;
    return &world::DefBuildings.building[size_t(type)];
}

// An index equal to the record count gives null. SelectBuildingRecord returns exactly that when
// nothing matches, so such a piece gets no elements.
const world::BuildingAnim* Record(int32_t type, int32_t index) {
    const world::tdefbuilding* rules = Rules(type);
    if (rules == nullptr || index < 0 || index >= rules->animCount || index >= world::MaxBuildingAnims) return nullptr;
    return rules->anims[size_t(index)].get();
}

// The cast to int16_t restores the sign: bytes FE FF read as -2. Negative palette numbers depend
// on it.
int16_t Word(const world::AnimFrame& f, size_t at) {
    return int16_t(f.bytes[at] | f.bytes[at + 1] << 8);
}
// Keeps the low 16 bits only, so a value outside -32768..32767 does not come back the same from
// Word.
void PutWord(world::AnimFrame& f, size_t at, int32_t v) {
    f.bytes[at] = uint8_t(v & 0xFF);
    f.bytes[at + 1] = uint8_t((v >> 8) & 0xFF);
}

// ---- Picture sets, found once per loading of the asset tables

enum SetKind { BodySet, PartSet, EffectSet };
using SlotKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;

template <class Find>
const engine::AssetSlot* Cached(SlotKey key, Find find) {
    // The static belongs to one instantiation, and each lambda is a type of its own, so the body,
    // part and effect lookups each fill their own cache.
    static sprite_parts::SlotCache<SlotKey> slots;
    return slots.Get(key, find);
}

const engine::AssetSlot* NamedSlot(const std::string& name) {
    return name.empty() ? nullptr : engine::ObjectSprite(name);
}
const engine::AssetSlot* BodySlot(int32_t type, int32_t direction) {
    return Cached({BodySet, type, direction, 0},
                  [&] { return NamedSlot(engine::BuildingBodySetName(type, direction)); });
}
const engine::AssetSlot* PartSlot(int32_t type, int32_t direction, int32_t part) {
    return Cached({PartSet, type, direction, part},
                  [&] { return NamedSlot(engine::BuildingPartSetName(type, part, direction)); });
}
const engine::AssetSlot* EffectSlot(int32_t effect) {
    return Cached({EffectSet, effect, 0, 0}, [&]() -> const engine::AssetSlot* {
        if (effect < 0 || effect > world::MaxBuildingEffect) return nullptr;
        const std::string& name = world::DefBuildings.effect[size_t(effect)].name;
        if (name.empty()) return nullptr;
        return NamedSlot(engine::GraphicsFolder("buildings") + "efects\\" + name);
    });
}

struct Point {
    int32_t dx = 0, dz = 0, dy = 0;
};
// The first two marker triples of a frame (dx, dz, dy) after its offsets.
std::array<Point, 2> Markers(const engine::AssetSlot* slot, int32_t frame) {
    // Stays all zero when the set is not loaded or the frame is outside 1..MaxFrame; a weapon or
    // head then sits at the element's own position.
    std::array<Point, 2> points{};
    if (!SlotLoaded(slot) || frame < 1 || frame > slot->set->MaxFrame()) return points;
    engine::HotSpotCursor cursor = slot->set->GetFrame(frame).HotSpots();
    engine::TPic::SkipPoint(cursor);
    for (Point& p : points) engine::TPic::ReadPoint3(cursor, p.dx, p.dz, p.dy);
    return points;
}

// A mark that is not set accepts either condition; a set mark demands it.
bool MaskMatches(bool mask, bool condition) {
    return !mask || condition;
}

// ---- The firing slots: a ring of twelve slots about the building's centre per group and direction, wider for a
// barracks than for an armoury; each direction starts the ring one step further round.

constexpr std::array<int32_t, 12> RingCos = {1000, 866, 500, 0, -500, -866, -1000, -866, -500, 0, 500, 866};
constexpr std::array<int32_t, 12> RingSin = {0, 500, 866, 1000, 866, 500, 0, -500, -866, -1000, -866, -500};
// Horizontal and vertical radius, making the ring a flattened ellipse. The first pair serves even
// groups, the second odd ones.
constexpr std::array<std::pair<int32_t, int32_t>, 2> RingRadius = {{{34, 20}, {46, 27}}};

// Built on the first call and changeable afterwards, because the used marks live in the same
// table.
std::array<std::array<FiringSlotList, 6>, FiringSlotGroups>& SlotTable() {
    static auto table = [] {
        std::array<std::array<FiringSlotList, 6>, FiringSlotGroups> t{};
        for (int32_t g = 0; g < FiringSlotGroups; ++g)
            for (int32_t d = 0; d < 6; ++d) {
                FiringSlotList& list = t[size_t(g)][size_t(d)];
                const auto [rx, ry] = RingRadius[size_t(g % 2)];
                for (int32_t k = 0; k < 12; ++k) {
                    // Each direction moves the start by two of the twelve entries (60 degrees) and
                    // each pair of groups by one. Group 3, direction 2, slot 0 gives 0 + 4 + 1 =
                    // 5, hence x = 46 * -866 / 1000 = -39 and y = -27 * 500 / 1000 = -13.
                    const size_t i = size_t(Mod(k + 2 * d + g / 2, 12));
                    FiringSlot& s = list.slots[size_t(k)];
                    s.x = rx * RingCos[i] / 1000;
                    s.y = -ry * RingSin[i] / 1000;
                    s.direction = FiringSlotDirection(s.x, s.y);
                }
                list.count = 12;
            }
        return t;
    }();
    return table;
}

}  // namespace

// ---- Elements

BuildingAnimElement DecodeAnimElement(const world::AnimFrame& f) {
    BuildingAnimElement e;
    e.x = Word(f, 0);
    e.y = Word(f, 2);
    e.z = Word(f, 4);
    e.palette = Word(f, 6);
    e.mode = Word(f, 8);
    e.workingOnly = Word(f, 10) != 0;
    e.speed = Word(f, 12);
    e.phaseOffset = Word(f, 14);
    e.pause = Word(f, 16);
    e.secondPause = Word(f, 18);
    return e;
}

// Bytes from 20 on are not part of an element, so decoding and encoding again does not carry them
// over. Any non-zero working-only word comes back as 1.
world::AnimFrame EncodeAnimElement(const BuildingAnimElement& e) {
    world::AnimFrame f;
    PutWord(f, 0, e.x);
    PutWord(f, 2, e.y);
    PutWord(f, 4, e.z);
    PutWord(f, 6, e.palette);
    PutWord(f, 8, e.mode);
    PutWord(f, 10, e.workingOnly ? 1 : 0);
    PutWord(f, 12, e.speed);
    PutWord(f, 14, e.phaseOffset);
    PutWord(f, 16, e.pause);
    PutWord(f, 18, e.secondPause);
    return f;
}

// ---- Records and conditions

int32_t BuildingPhaseCount(int32_t buildingType) {
    const world::tdefbuilding* rules = Rules(buildingType);
    return rules != nullptr ? rules->animMarkerCount : 0;
}

// Counts absolute lives, not a share of the maximum: a building whose full strength is 400 lives
// is in state 2 from the start.
int32_t BuildingDamageState(int32_t lives) {
    if (lives > 500) return 1;
    if (lives > 250) return 2;
    return 3;
}

// The first match wins, so the order of records matters: an unmarked record ahead of one marked
// for occupied buildings hides it. In phase mode only the phase flag and number are compared and
// the three masks are ignored.
int32_t SelectBuildingRecord(int32_t buildingType, const BuildingConditions& c) {
    const world::tdefbuilding* rules = Rules(buildingType);
    if (rules == nullptr) return 0;
    const int32_t count = std::min(rules->animCount, world::MaxBuildingAnims);
    for (int32_t i = 0; i < count; ++i) {
        const world::BuildingAnim* r = rules->anims[size_t(i)].get();
        if (r == nullptr) continue;
        if (c.phaseMode) {
            if (r->b && r->first == c.phase) return i;
        } else if (r->first == c.damage && MaskMatches(r->m, c.idle) && MaskMatches(r->w, c.working) &&
                   MaskMatches(r->o, c.occupied)) {
            return i;
        }
    }
    return count;
}

// Leaves the conditions alone for buildings that began with 500 lives or fewer, for the listed
// kinds, and for piece types without phase records; these keep their plain damage state.
void BuildingDamagePhase(const world::tbuilding& b, int32_t pieceType, BuildingConditions& c) {
    if (b.initialLives <= 500) return;
    const int32_t kind = world::BuildingKindOf(b.buildingType);
    if (kind == 1 || kind == 5 || kind == 32 || kind == 33 || kind == 34) return;
    const int32_t p = BuildingPhaseCount(pieceType);
    if (p < 1) return;
    if (c.damage == 2) {
        c.phaseMode = true;
        c.phase = p;
        c.idle = false;
    } else if (c.damage == 3) {
        c.phaseMode = true;
        // Phases run backwards as lives fall: state 2 shows the last phase, state 3 the ones
        // before it. With p = 6, 250 lives give 4 * 250 / 250 + 1 = 5, 125 lives give 3 and 0
        // lives give 1.
        c.phase = p < 2 ? 1 : (p - 2) * b.lives / 250 + 1;
        c.idle = false;
    }
}

namespace {

struct Piece {
    int32_t type = 0;
    int32_t direction = 0;
    int32_t x = 0, y = 0;
    const uint16_t* palette = nullptr;
};

// Pieces 1 and 2 are the lab extensions with their own type, direction and hex; any other number
// means the main piece, which uses its picture level in place of a direction. The palette is null
// when the building has no palettes.
Piece PieceOf(const world::tbuilding& b, int32_t piece) {
    const ObjectPalettes* p = PalettesOf(b);
    switch (piece) {
        case 1:
            return {b.labPartA, b.labPartADir, b.labPartAHex[1], b.labPartAHex[2],
                    p != nullptr ? p->extension[0] : nullptr};
        case 2:
            return {b.labPartB, b.labPartBDir, b.labPartBHex[1], b.labPartBHex[2],
                    p != nullptr ? p->extension[1] : nullptr};
        default:
            return {b.buildingType, engine::BuildingPictureLevel(b.level), b.x, b.y, p != nullptr ? p->base : nullptr};
    }
}

}  // namespace

// All pieces share the building's lives and activity, but each takes its phase count from its own
// type, so extensions can show other phase numbers than the main piece.
BuildingConditions PieceConditions(world::tbuilding& b, int32_t piece) {
    BuildingConditions c;
    c.damage = BuildingDamageState(b.lives);
    const int32_t type = PieceOf(b, piece).type;
    const uint32_t a = b.activity;
    const int32_t kind = world::BuildingKindOf(b.buildingType);
    if (a == 18) {
        // The main piece always goes through the phases in this activity; an extension does so
        // only for the kinds named here, and otherwise stands idle.
        const bool phased =
            piece == 0 || (piece == 1 && (kind == 6 || kind == 7)) || (piece == 2 && (kind == 6 || kind == 8));
        if (phased) {
            // Raised to at least 1 because the next step divides by it.
            const int32_t duration = b.activityValue1 < 1 ? 1 : b.activityValue1;
            c.phaseMode = true;
            // Values 1..duration map to phases 1..count. With 8 phases and a duration of 100,
            // value 1 gives phase 1, 51 gives 8 * 50 / 100 + 1 = 5, and 100 gives 8.
            c.phase = BuildingPhaseCount(type) * (b.activityValue2 - 1) / duration + 1;
        } else {
            c.idle = true;
        }
    } else if (ActivityIn(a, {23, 26, 27, 28, 48}) || (piece == 0 && a == 56)) {
        // The damage phase is not applied here: phase mode would skip the working and idle masks
        // this branch sets.
        c.working = world::IsWorkingBuilding(&b);
        c.idle = !c.working;
    } else {
        c.idle = true;
        BuildingDamagePhase(b, type, c);
    }
    // Runs last so that occupants override the idle flag set by any branch above; a record marked
    // idle never matches an occupied building.
    if (b.occupantCount > 0) {
        c.occupied = true;
        c.idle = false;
    }
    return c;
}

int32_t CycleFrame(const BuildingAnimElement& e, int32_t frames, int32_t t) {
    if (e.speed < 1) return 1;
    // Ticks one run through the frames takes. Rounding down keeps the frame number from passing
    // the last: 10 frames at speed 35 take 100 ticks, 10 per frame.
    const int32_t n = frames * 350 / e.speed;
    if (e.mode == 0) {
        // The lower limit of 1 keeps the period usable when a very high speed makes n zero and
        // there is no pause.
        const int32_t period = std::max(1, n + e.pause);
        t = Mod(t, period);
        // With n = 100 and a pause of 50, tick 25 shows 25 * 35 / 350 + 1 = 3, and ticks 100..149
        // show nothing.
        return t < n ? t * e.speed / 350 + 1 : 0;
    }
    // One period is the forward run, the pause, the backward run and the second pause. With n =
    // 100 and pauses of 50 and 20 it lasts 270 ticks: tick 150 shows frame 10, tick 249 frame 1,
    // and both pauses hide the element.
    const int32_t period = std::max(1, 2 * n + e.pause + e.secondPause);
    t = Mod(t, period);
    if (t < n) return t * e.speed / 350 + 1;
    if (t >= n + e.pause && t < 2 * n + e.pause) return frames - e.speed * (t - n - e.pause) / 350;
    return 0;
}

// Takes the aim counted from 0, while head frames count from 1.
void AddGunnerHead(TRegPic& pic, int32_t x, int32_t y, int32_t frame, const world::tclovek& human, int32_t depth) {
    AddDriverHead(pic, x, y, depth, frame + 1, human);
}

void AddBuildingAnimations(TRegPic& pic, world::tbuilding& b, int32_t type, int32_t direction, int32_t record,
                           int32_t x, int32_t y, bool working) {
    const world::BuildingAnim* r = Record(type, record);
    if (r == nullptr || direction < 0 || direction > 5) return;
    const ObjectPalettes* palettes = PalettesOf(b);
    // Elements are handled in rule order, and a missing set or palette returns instead of
    // skipping, so the elements after it are not drawn either.
    for (const world::AnimFrame& bytes : r->frames[size_t(direction)]) {
        const BuildingAnimElement e = DecodeAnimElement(bytes);
        const engine::AssetSlot* slot = nullptr;
        const uint16_t* palette = nullptr;
        const bool own = e.palette < 0;
        int32_t depth = PieceDepth;
        bool drawn = true;
        if (own) {
            // Palette numbers -1..-3 pick both the building's animation palette and the part set
            // of the same number.
            const int32_t p = -e.palette;
            if (p > 3 || palettes == nullptr || palettes->anim[size_t(p - 1)] == nullptr) return;
            palette = palettes->anim[size_t(p - 1)];
            slot = PartSlot(type, direction, p);
            if (!SlotLoaded(slot)) return;
        } else {
            slot = EffectSlot(e.palette);
            if (!SlotLoaded(slot)) return;
            if (slot->set->TypeLetter() != 'Z') {
                // The number is in range here, since EffectSlot yields no slot for one outside the
                // table. Rule 1 mirrors the depth, rule 2 keeps its sign: z = 10 gives -42 or 42.
                // Under any other rule the element is not drawn.
                const int32_t rule = world::DefBuildings.effect[size_t(e.palette)].kind;
                if (rule == 1)
                    depth = -e.z - 32;
                else if (rule == 2)
                    depth = e.z + 32;
                else
                    drawn = false;
            }
        }
        const int32_t ex = x + e.x, ey = y + e.y;
        const int32_t frames = slot->set->MaxFrame();
        const bool idleElement = e.workingOnly && !working;
        // A shared effect that waits for work ends the list, whereas the building's own elements
        // go on and stand still.
        if (idleElement && !own) return;
        int32_t frame = 0;
        if (e.mode == 0 || e.mode == 1) {
            // Tick 0 holds a waiting element at the start of its run. The phase offset lets
            // elements with equal speeds run out of step.
            frame = CycleFrame(e, frames, idleElement ? 0 : world::CurrentTick + e.phaseOffset);
        } else if (e.mode == 2) {
            const int32_t aim = Mod(b.turretAngle, 36);
            // An idle turret shows frame 1, but its weapon and gunner below still follow the real
            // aim.
            frame = idleElement ? 1 : aim + 1;
            const bool z = slot->set->TypeLetter() == 'Z';
            // Added here, ahead of the weapon and head, rather than by the common call at the end
            // of the loop, which the turret branch never reaches.
            if (drawn) Add(pic, ex, ey, palette, frame, slot->set.get(), z ? PieceDepth : -1);
            if (b.turretWeapon == 0) continue;
            const std::array<Point, 2> m = Markers(slot, frame);
            // Replaces the default aim point AddBuildingFrames set from the body, with the first
            // marker as the weapon's mount. With several armed turrets the last one counts.
            b.aimX = ex + m[0].dx;
            b.aimY = ey + m[0].dy;
            b.aimZ = m[0].dz + 32;
            AddWeaponSprite(pic, ex + m[0].dx, ey + m[0].dy, 0, palettes != nullptr ? palettes->weapon : nullptr,
                            aim + 1, 0, b.turretWeapon, b, m[0].dz + 32, 0);
            if (b.occupantCount > 0)
                if (const world::tclovek* gunner = b.occupants[1].get())
                    AddGunnerHead(pic, ex + m[1].dx, ey + m[1].dy, aim, *gunner, m[1].dz + 32);
            continue;
        } else {
            continue;
        }
        if (drawn && frame > 0) Add(pic, ex, ey, palette, frame, slot->set.get(), depth);
    }
}

// ---- Firing slots

int32_t FiringSlotDirection(int32_t dx, int32_t screenDy) {
    // Works with y upwards. The larger of the two offsets picks the quadrant, and the ratio,
    // scaled to 9, moves the angle to either side of the quadrant's middle. The offset must not be
    // (0, 0), as the division needs a non-zero divisor; the ring never yields that.
    const int32_t dy = -screenDy;
    int32_t angle = 0;
    if (std::abs(dy) < std::abs(dx))
        angle = (dx < 1 ? 45 : 9) - 9 * dy / dx;
    else
        angle = 9 * dx / dy + (dy < 1 ? 27 : 63);
    // The angle runs over 0..72 and is halved to 36 directions, clockwise on screen from the upper
    // right diagonal. (-39, -13) gives 45 + 3 = 48, so 24; (20, -20) gives 72, so 36, which wraps
    // to 0.
    return Mod(angle / 2, 36);
}

FiringSlotList& FiringSlotTable(int32_t group, int32_t direction) {
    // The group is clamped and the direction wrapped. The result refers to the shared table, so
    // marks set through it last until someone clears them.
    return SlotTable()[size_t(std::clamp(group, 0, FiringSlotGroups - 1))][size_t(Mod(direction, 6))];
}

world::ScreenPos FiringSlotOffset(const FiringSlot& s) {
    // Scales to the small graphics, rounding towards zero: (34, -20) becomes (21, -13). The slot's
    // direction stays the one worked out from the full-size offset.
    if (core::CurrentEdition().small) return {s.x * 9 / 14, s.y * 8 / 12};
    return {s.x, s.y};
}

void AddSoldierFire(TRegPic& pic, const world::tbuilding& b, const world::tclovek& h, int32_t group,
                    int32_t direction) {
    const bool fires = h.aiming || ((h.activity == 0 || h.activity == 9) && h.aimHold > 0);
    if (!fires) return;
    const int32_t aim = Mod(h.turretAngle, 36);
    FiringSlotList& list = FiringSlotTable(group, direction);
    FiringSlot* best = nullptr;
    // Above the largest possible difference of 35, so any free slot beats it. On a tie the earlier
    // slot stays.
    int32_t bestDiff = 100;
    for (int32_t i = 0; i < list.count; ++i) {
        FiringSlot& s = list.slots[size_t(i)];
        if (s.used) continue;
        const int32_t diff = std::abs(s.direction - aim);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = &s;
        }
    }
    // With every slot taken, further shooters show no fire.
    if (best == nullptr) return;
    // Marked before the class and attack are checked, so an occupant without a valid attack still
    // uses up its slot.
    best->used = true;
    if (h.humanClass < 1 || h.humanClass > world::MaxClass || h.selectedAttack < 1 ||
        h.selectedAttack > world::MaxClassAttacks)
        return;
    const world::AttackBlock& attack =
        world::DefHuman.humanClass[size_t(h.humanClass)].attacks[size_t(h.selectedAttack - 1)];
    const world::ScreenPos at = FiringSlotOffset(*best);
    // Relies on screenX and screenY, which AddBuildingFrames stores for the main piece before it
    // places any soldiers.
    AddAnimatedPart(pic, b.screenX + at.x, b.screenY + at.y, attack.anim[2], h.shotPhase, aim, attack.anim[0],
                    SoldierFireDepth);
}

// ---- The whole building

void AddBuildingFrames(TRegPic& pic, world::tbuilding& b, uint8_t mode) {
    pic.paletteMode = world::RevealAll != 0 ? uint8_t(0) : mode;
    // Must come before the first Add: the exception then leaves no half-drawn building in the
    // list.
    if (b.lives > b.maxLives) throw EBuildingConsistency("Building lives above maximum lives");
    const bool small = core::CurrentEdition().small;
    const int32_t pieces = b.isLab ? 3 : 1;
    int32_t mainX = 0, mainY = 0;
    for (int32_t n = 0; n < pieces; ++n) {
        const Piece piece = PieceOf(b, n);
        const BuildingConditions c = PieceConditions(b, n);
        const int32_t record = SelectBuildingRecord(piece.type, c);
        const world::ScreenPos at = world::HexToScreen(piece.x, piece.y);
        if (n == 0) {
            mainX = at.x;
            mainY = at.y;
            b.screenX = at.x;
            b.screenY = at.y;
            b.aimX = at.x;
            // Default aim point above the main piece. It has to be set before
            // AddBuildingAnimations, where an armed turret overwrites it.
            b.aimY = at.y - (small ? 20 : 30);
            b.aimZ = small ? 52 : 62;
            b.aimTick = world::CurrentTick;
        }
        const engine::AssetSlot* body = BodySlot(piece.type, piece.direction);
        if (body != nullptr) {
            // The shadow goes in ahead of the body. Records count from 0 and frames from 1, hence
            // the + 1.
            Add(pic, at.x, at.y, nullptr, record + 1, body->shadow.get(), PieceDepth);
            Add(pic, at.x, at.y, piece.palette, record + 1, body->set.get(), PieceDepth);
        }
        AddBuildingAnimations(pic, b, piece.type, piece.direction, record, at.x, at.y, c.working);

        const int32_t kind = world::BuildingKindOf(b.buildingType);
        if (n != 0 || (kind != 4 && kind != 5) || b.occupantCount == 0) continue;
        // Kind 4 of nation 2 gives 0 + 4 - 2 = 2, kind 5 of nation 3 gives 1 + 6 - 2 = 5. Nations
        // outside 1..3 fall out of the range and show no fire.
        const int32_t g = (kind == 4 ? 0 : 1) + 2 * b.nation - 2;
        if (g < 0 || g >= FiringSlotGroups) continue;
        FiringSlotList& list = FiringSlotTable(g, piece.direction);
        // Other buildings of the same group and direction use this very list, so marks left by the
        // previous one would block its slots.
        for (FiringSlot& s : list.slots) s.used = false;
        std::vector<const world::tclovek*> occupants;
        for (int32_t i = 1; i <= b.occupantCount && i <= world::MaxOccupants; ++i)
            if (const world::tclovek* h = b.occupants[i].get()) occupants.push_back(h);
        // Slots are handed out one by one, each soldier taking the best one left. Sorting by id
        // makes the result independent of the order in which the occupants are stored.
        std::sort(occupants.begin(), occupants.end(),
                  [](const world::tclovek* l, const world::tclovek* r) { return l->id < r->id; });
        for (const world::tclovek* h : occupants)
            if (h->container.get() == &b) AddSoldierFire(pic, b, *h, g, piece.direction);
    }
    b.screenX = mainX;
    b.screenY = mainY;
}

// ---- Installation

void InstallBuildingSprites() {
    // Only the consistency exception is caught; any other passes on to the caller.
    FrameAdders().addBuildingFrames = [](TRegPic& pic, world::tbuilding& b, uint8_t mode) {
        try {
            AddBuildingFrames(pic, b, mode);
        } catch (const EBuildingConsistency&) {
            // The check comes before the first item: nothing of this building is drawn, nothing else is reported.
        }
    };
}

void RemoveBuildingSprites() {
    FrameAdders().addBuildingFrames = nullptr;
}

}  // namespace render
