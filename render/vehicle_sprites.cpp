/*
 * Turns the state of a vehicle into sprite parts, added to a TRegPic with position, palette, frame
 * and depth. AnimateVehicle runs when an activity begins: it stores start and end hexes, screen
 * points, directions and tilts in the vehicle. The drawing functions later interpolate between
 * these by activityValue2 over Duration, so they rely on that record being set first.
 * AddAnyVehicleFrames picks one of three drawing paths by vehicleType. The drawing also writes the
 * aim point back into the objects, and the ordinary and multi-turret paths end in AddWeaponSprite,
 * which buildings' weapons can use as well. Marker points stored in each frame tie the parts
 * together.
 */
#include "render/vehicle_sprites.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "platform/rounding.h"
#include "render/human_sprites.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/sprite_parts.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "simulation/sim_hooks.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_readiness.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"

namespace render {

namespace {

using sprite_parts::ActivityIn;
using sprite_parts::Add;
using sprite_parts::Duration;
using sprite_parts::FramesOf;
using sprite_parts::Mod;
using sprite_parts::ShadowOf;
using sprite_parts::SlotLoaded;

// Says where a step begins or ends: on the vehicle's own hex, on prevX/prevY, on the neighbour it
// faces, or on whatever the record already holds. StepKept therefore depends on an earlier step
// having filled the record.
enum StepHexRule : uint8_t { StepHere, StepTarget, StepAhead, StepKept };
enum StepDir : uint8_t { DirFacing, DirStep, DirLeft, DirRight };
// One rule for filling fromToPos when an activity starts. A chassisKind of 0 or less fits any
// vehicleType, and the search in AnimateVehicle takes the first match, so a row for one
// vehicleType must stand before a general row with the same activity.
struct VehicleStepRow {
    int32_t activity;
    int32_t chassisKind;
    StepHexRule startHex;
    StepDir startFacing;
    StepHexRule endHex;
    StepDir endDir;
    bool wobble;
    bool flip;
};
#include "render/vehicle_tables.inc"

constexpr int32_t ChassisDepth = 34;
constexpr int32_t AnimalDepth = 32;
// Frames per direction in an animal's set: direction D starts at 89 * D + 1, and the six
// directions fill frames 1 to 534.
constexpr int32_t AnimalFrames = 89;
constexpr int32_t BunkerKind = 32;

int32_t Round(double v) {
    return platform::RoundHalfEven32(v);
}

// ---- Tables

struct Tables {
    bool built = false;
    // Indexed by strength minus one, then by direction in 36 steps.
    std::array<std::array<RecoilStep, 36>, 2> recoil{};
    // One byte of shaking per entry: bits 0 to 5 lower the wheels 1 to 6, and bit 6 raises the
    // tilt of a chassis with movementType 1.
    std::array<uint8_t, 256> bump{};
};
Tables& VehicleTables() {
    static Tables tables;
    return tables;
}

void Build(Tables& t) {
    for (int32_t m = 1; m <= 2; ++m)
        for (int32_t i = 0; i < 36; ++i) {
            // Direction 0 lies at 30 degrees and each step adds 10. Direction 6 is thus 90
            // degrees, which gives (-1, 0) for strength 1 and (-2, 0) for strength 2.
            const double angle = double(2 * i + 6) * std::numbers::pi / 36;
            t.recoil[size_t(m - 1)][size_t(i)] = {-Round(m * std::sin(angle)), Round(m * std::cos(angle))};
        }
    // At program start no game has seeded the streams yet; the seed is put back all the same, so that a table built
    // later in a process leaves the game's draws as they were.
    const uint32_t seed = core::RandomStreamSeed(core::RandomStreamOf::DrawnEffects);
    // The byte is carried from entry to entry and only some of its bits flip each time, so
    // neighbouring entries resemble each other and the shaking has runs instead of pure noise. The
    // order and number of draws decide the table for a given seed.
    uint32_t v = uint32_t(core::RandomStream17(256));
    for (uint8_t& entry : t.bump) {
        for (int32_t bit = 0; bit < 6; ++bit)
            if (core::RandomStream17(100) < 15) v ^= 1u << bit;
        for (int32_t bit = 6; bit < 8; ++bit)
            if (core::RandomStream17(100) < 10) v ^= 1u << bit;
        entry = uint8_t(v);
    }
    core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, seed);
    t.built = true;
}

// Builds on first use, so readers of the tables need no earlier call to BuildVehicleTables.
const Tables& BuiltTables() {
    Tables& t = VehicleTables();
    if (!t.built) Build(t);
    return t;
}

// ---- Picture sets

enum SetKind { ChassisSet, WheelSet, EngineSet, ControlSet, WeaponSet, ModifiedWeaponSet, HeadSet, FlagSet, FlameSet };
using SlotKey = std::tuple<int32_t, int32_t, int32_t>;

// Found slots, forgotten when the asset tables are loaded anew.
template <class Find>
const engine::AssetSlot* Cached(SlotKey key, Find find) {
    static sprite_parts::SlotCache<SlotKey> slots;
    return slots.Get(key, find);
}

// The rule tables are used from index 1. This and the two functions below turn 0 and anything
// beyond the maximum into null, which the callers take as "no such part".
const world::tdefchassis* ChassisRules(int32_t chassis) {
    if (chassis < 1 || chassis > world::MaxChassis) return nullptr;
    return &world::DefVehicles.chassis[size_t(chassis)];
}
const world::tdefweapon* WeaponRules(int32_t weapon) {
    if (weapon < 1 || weapon > world::MaxWeapon) return nullptr;
    return &world::DefVehicles.weapon[size_t(weapon)];
}
const world::tdefwheel* WheelRules(int32_t part) {
    if (part < 1 || part > world::MaxWheel) return nullptr;
    return &world::DefVehicles.wheel[size_t(part)];
}

std::string Folder() {
    return engine::GraphicsFolder("vehicles");
}
// An empty name stands for an unknown chassis; ObjectSlot turns it into null instead of asking for
// a sprite.
std::string ChassisName(int32_t chassis) {
    const world::tdefchassis* c = ChassisRules(chassis);
    return c != nullptr ? Folder() + "p-" + c->symbol : std::string();
}
std::string WheelName(int32_t part) {
    const world::tdefwheel* w = WheelRules(part);
    return w != nullptr ? Folder() + w->name : std::string();
}

const engine::AssetSlot* ObjectSlot(const std::string& name) {
    return name.empty() ? nullptr : engine::ObjectSprite(name);
}
const engine::AssetSlot* ChassisSlot(int32_t chassis) {
    return Cached({ChassisSet, chassis, 0}, [&] { return ObjectSlot(ChassisName(chassis)); });
}
const engine::AssetSlot* WheelSlot(int32_t part) {
    return Cached({WheelSet, part, 0}, [&] { return ObjectSlot(WheelName(part)); });
}
// Engine pictures are drawn per chassis, so the set name joins both symbols and the cache key
// needs both numbers.
const engine::AssetSlot* EngineSlot(int32_t chassis, int32_t engine) {
    return Cached({EngineSet, chassis, engine}, [&]() -> const engine::AssetSlot* {
        const world::tdefchassis* c = ChassisRules(chassis);
        if (c == nullptr || engine < 1 || engine > world::MaxEngine) return nullptr;
        return ObjectSlot(Folder() + "e-" + c->symbol + "-" + world::DefVehicles.engine[size_t(engine)].symbol);
    });
}
const engine::AssetSlot* ControlSlot(int32_t chassis, int32_t control) {
    return Cached({ControlSet, chassis, control}, [&]() -> const engine::AssetSlot* {
        const world::tdefchassis* c = ChassisRules(chassis);
        if (c == nullptr || control < 1 || control > world::MaxControl) return nullptr;
        return ObjectSlot(Folder() + "c-" + c->symbol + "-" + world::DefVehicles.control[size_t(control)].symbol);
    });
}
const engine::AssetSlot* WeaponSlot(int32_t weapon) {
    return Cached({WeaponSet, weapon, 0}, [&]() -> const engine::AssetSlot* {
        const world::tdefweapon* w = WeaponRules(weapon);
        return w != nullptr && !w->symbol.empty() ? ObjectSlot(Folder() + w->symbol) : nullptr;
    });
}
// For weapons whose rules set chassisModifier: the set belongs to one pairing of weapon and
// chassis.
const engine::AssetSlot* ModifiedWeaponSlot(int32_t weapon, int32_t chassis) {
    return Cached({ModifiedWeaponSet, weapon, chassis}, [&]() -> const engine::AssetSlot* {
        const world::tdefweapon* w = WeaponRules(weapon);
        const world::tdefchassis* c = ChassisRules(chassis);
        if (w == nullptr || c == nullptr || w->symbol.empty()) return nullptr;
        return ObjectSlot(Folder() + w->symbol + "-" + c->symbol);
    });
}
const engine::AssetSlot* HeadSlot(const world::tclovek& h) {
    return Cached({HeadSet, h.gender, h.headVariant}, [&] {
        return ObjectSlot(engine::GraphicsFolder("people") + (h.gender == 1 ? "m-" : "w-") +
                          std::to_string(h.headVariant) + "head");
    });
}
const engine::AssetSlot* FlagSlot() {
    return Cached({FlagSet, 0, 0}, [] { return engine::GeneralAsset("misc\\vlajka-kavra"); });
}
const engine::AssetSlot* FlameSlot() {
    return Cached({FlameSet, 0, 0}, [] { return engine::GeneralAsset("efects\\missiles\\projektil_srock_start"); });
}

// A marker point (dx, dz, dy) of a frame's hot-spot block.
struct Point {
    // The order dx, dz, dy matters, since a Point built with braces must list its values this way,
    // depth before the vertical offset.
    int32_t dx = 0;
    int32_t dz = 0;
    int32_t dy = 0;
    // The drawing code takes an all-zero point as a missing marker when it decides whether to log.
    bool Zero() const { return dx == 0 && dz == 0 && dy == 0; }
};

// The frame's block after its offsets; nil for a frame the set lacks.
engine::HotSpotCursor Markers(const engine::AssetSlot* slot, int32_t frame) {
    // Frames are numbered from 1. The empty cursor returned here is what AddVehicleChassis tests
    // with IsNil before it draws.
    if (!SlotLoaded(slot) || frame < 1 || frame > slot->set->MaxFrame()) return {};
    engine::HotSpotCursor cursor = slot->set->GetFrame(frame).HotSpots();
    engine::TPic::SkipPoint(cursor);
    return cursor;
}
Point Next(engine::HotSpotCursor& cursor) {
    Point p;
    engine::TPic::ReadPoint3(cursor, p.dx, p.dz, p.dy);
    return p;
}
// Triple n (1-based) of the frame's block.
Point MarkerAt(const engine::AssetSlot* slot, int32_t frame, int32_t n) {
    // Markers can only be read in sequence, so reaching triple n means reading all those before
    // it. With n at 0 the result is the zero point.
    engine::HotSpotCursor cursor = Markers(slot, frame);
    Point p;
    for (int32_t i = 0; i < n; ++i) p = Next(cursor);
    return p;
}

void LogMissing(const char* what, const std::string& setName, int32_t frame) {
    // The log counts pictures from 0 while the code counts frames from 1, so frame 1 is logged as
    // pic:0.
    core::WriteDevLog(core::LogGrError, std::string(what) + setName + " pic:" + std::to_string(frame - 1));
}

const ObjectPalettes* Palettes(const world::tmapobject& o) {
    return PalettesOf(o);
}
const uint16_t* ChassisPalette(const world::tvehicle& v) {
    const ObjectPalettes* p = Palettes(v);
    return p != nullptr ? p->chassis : nullptr;
}

// The engine's (columns 1..3) or control's (columns 4..8) animation mode and speed of the chassis.
struct PartAnim {
    int32_t mode = 0;
    int32_t speed = 1;
};
// Row 0 of partAnim holds the mode and row 1 the speed. The speed is raised to at least 1 because
// callers divide by it; a column outside 1 to 8 gives mode 0.
PartAnim PartAnimOf(const world::tdefchassis& c, int32_t column) {
    if (column < 1 || column > 8) return {};
    const int32_t speed = c.partAnim[1][size_t(column - 1)];
    return {c.partAnim[0][size_t(column - 1)], speed < 1 ? 1 : speed};
}

int32_t SignedLean(uint8_t v) {
    // The lean is stored as an unsigned byte, so 255 has to be read back as -1.
    return int8_t(v);
}

// ---- The chassis in its step

struct ChassisPose {
    int32_t x = 0, y = 0;
    int32_t a = 0, b = 0;  // start and end direction in 36 steps
    int32_t r = 0;         // body direction
    // Tilted by t1, while F below is tilted by t2; body and wheels may therefore show different
    // tilts in the middle of a step.
    int32_t E = 1;         // chassis frame
    int32_t F = 1;         // wheel frame base
    int32_t L = 1;         // lift frame
    int32_t K = 0;         // wheel phase
};

// Turns the recorded hex directions into 36 steps and keeps a turn across the seam between 5 and 0
// short. From 5 to 0 gives 30 to 36, not 30 to 0; from 0 to 5 gives 36 to 30. The values may
// therefore reach 36, and users must wrap them after interpolating.
void TurnDirections(const world::tvehicle& v, int32_t& a, int32_t& b) {
    const int32_t start = v.fromToPos[3], end = v.fromToPos[6];
    a = 6 * start;
    b = 6 * end;
    if (start == 5 && end == 0) b += 36;
    if (start == 0 && end == 5) a += 36;
}

// Position and body direction of steps 1 and 2; the attack-kind-12 cases only for the ordinary chassis.
void StepPosition(const world::tvehicle& v, bool attackKindCases, ChassisPose& p) {
    TurnDirections(v, p.a, p.b);
    const int32_t d = Duration(v), e = v.activityValue2;
    const auto& s = v.fromToXY;
    // Integer interpolation between the stored screen points, which start at index 1: x and y of
    // the start, then x and y of the end.
    auto at = [&](int32_t num, int32_t den) {
        p.x = s[1] + (s[3] - s[1]) * num / den;
        p.y = s[2] + (s[4] - s[2]) * num / den;
    };
    // With shotKind 12 the way is split over two activities: 39 covers the first half and 40 the
    // second. With a duration of 10, activity 39 ends at 10/20 and activity 40 starts at (0 +
    // 10)/20, so the vehicle doesn't jump between them.
    if (attackKindCases && v.shotKind == 12 && v.activity == 39) {
        at(e, 2 * d);
    } else if (attackKindCases && v.shotKind == 12 && v.activity == 40) {
        at(e + d, 2 * d);
    } else if (v.activity == 0) {
        at(0, 1);
    } else {
        at(e, d);
    }
    // The direction follows the plain progress, even where the position is split in halves.
    // Turning from 30 to 36 at 5 of 10 gives 33, and at the end 36 wraps to 0.
    p.r = v.activity == 0 ? Mod(p.a, 36) : Mod(p.a + (p.b - p.a) * e / d, 36);
}

}  // namespace

// ---- Tables

RecoilStep RecoilAt(int32_t m, int32_t i) {
    // A strength other than 1 or 2 means no shift; the direction may be any integer, as it is
    // wrapped to 36.
    if (m < 1 || m > 2) return {};
    return BuiltTables().recoil[size_t(m - 1)][size_t(Mod(i, 36))];
}

const std::array<uint8_t, 256>& BumpTable() {
    return BuiltTables().bump;
}

void BuildVehicleTables() {
    BuiltTables();
}

void RebuildVehicleTables() {
    // Refills the same static object, so references handed out by BumpTable stay valid and show
    // the new values.
    Build(VehicleTables());
}

// ---- Geometry

int32_t ChassisFrame(int32_t r, int32_t t) {
    // Frames 1 to 36 are the level body. Tilted pictures exist only for the six hex directions: 37
    // to 54 for tilts 1 to 3 and 55 to 72 for tilts -1 to -3. Direction 12 with tilt 2 gives 2 +
    // 12 + 31 = 45. Between hex directions the tilt is dropped. A tilt beyond 3 either way would
    // run into another group, and the 72 frames are the block size used for animation phases
    // below.
    r = Mod(r, 36);
    if (r % 6 != 0 || t == 0) return r + 1;
    const int32_t k = r / 6;
    return t > 0 ? k + 6 * t + 31 : k + 6 * -t + 49;
}

int32_t HexHeight(int32_t x, int32_t y) {
    // Off the map counts as height 0, so VehicleTilt may probe neighbours at the edge.
    if (!world::IsHexOnMap(x, y)) return 0;
    const world::tmapcell& c = world::MapCell(x, y);
    return 2 * c.heightLevel + c.slope / 8;
}

// Compares the ground behind the vehicle with the ground in front. The result is positive when the
// back stands higher. Only unitSize 3 and 4 tilt, and movementType 4 and 7 stay level.
int32_t VehicleTilt(const world::tvehicle& v, int32_t x, int32_t y, int32_t k) {
    if (v.movementType == 4 || v.movementType == 7) return 0;
    if (v.unitSize != 3 && v.unitSize != 4) return 0;
    k = Mod(k, 6);
    auto heightAt = [](world::HexPos h, int32_t d) {
        const world::HexPos n = world::StepHex(h, Mod(d, 6));
        return HexHeight(n.x, n.y);
    };
    const world::HexPos here{x, y};
    const world::tdefchassis* c = ChassisRules(v.chassis);
    // The front is normally the sum of the two hexes beside the facing. A three-wheeled chassis
    // takes the hex straight ahead twice, so that the sum keeps the same weight against the two
    // rear hexes.
    const int32_t front =
        c != nullptr && c->wheelCount == 3 ? 2 * heightAt(here, k) : heightAt(here, k + 5) + heightAt(here, k + 1);
    int32_t tilt = 0;
    if (v.unitSize == 3) {
        // If both rear hexes are 2 and the front ones 0, this is (2 + 2 - 0) / 4 = 1.
        tilt = Round(double(heightAt(here, k + 2) + heightAt(here, k + 4) - front) / 4);
    } else {
        // A unit of size 4 measures its rear from the hex behind it, one hex further back, and
        // halves the effect by dividing by 8.
        const world::HexPos back = world::StepHex(here, Mod(k + 3, 6));
        tilt = Round(double(heightAt(back, k + 2) + heightAt(back, k + 4) - front) / 8);
    }
    // The limit matches the three tilted groups each way that ChassisFrame can address.
    return std::clamp(tilt, -3, 3);
}

// ---- The step

void AnimateVehicle(world::tvehicle& v) {
    // The flag is a one-time request: it is cleared at the end, so the record is filled once per
    // activity and stays fixed while the drawing interpolates.
    if (!v.activityFlag) return;
    if (world::tclovek* driver = v.driver.get()) {
        driver->x = v.x;
        driver->y = v.y;
    }
    const uint32_t a = v.activity;
    if ((a >= 1 && a <= 8) || a == 10 || a == 39 || a == 40)
        sim::CurrentSimHooks().PlayVehicleEngineSound(v);
    else
        sim::CurrentSimHooks().StopVehicleEngineSound(v);

    const int32_t f = v.dir;
    const VehicleStepRow* row = nullptr;
    // The first fitting row wins. Without one the hexes and directions stay as they were, but the
    // screen points and leans below are still worked out again from them.
    for (const VehicleStepRow& candidate : VehicleStepRows) {
        if (candidate.activity != int32_t(a)) continue;
        if (candidate.chassisKind > 0 && candidate.chassisKind != v.vehicleType) continue;
        row = &candidate;
        break;
    }
    // Entries 1 to 3 are the start x, y and direction, 4 to 6 those of the end. StepKept reads the
    // old values from here.
    auto& rec = v.fromToPos;
    if (row != nullptr) {
        const world::HexPos here{v.x, v.y};
        auto hexOf = [&](StepHexRule kind, int32_t kx, int32_t ky) -> world::HexPos {
            switch (kind) {
                case StepTarget: return {v.prevX, v.prevY};
                case StepAhead: return world::StepHex(here, Mod(f, 6));
                case StepKept: return {kx, ky};
                default: return here;
            }
        };
        auto dirOf = [&](StepDir kind) {
            switch (kind) {
                case DirStep: return int32_t(v.moveFacing);
                case DirLeft: return Mod(f + 5, 6);
                case DirRight: return Mod(f + 1, 6);
                default: return f;
            }
        };
        const world::HexPos start = hexOf(row->startHex, rec[1], rec[2]);
        const world::HexPos end = hexOf(row->endHex, rec[4], rec[5]);
        rec[1] = int16_t(start.x);
        rec[2] = int16_t(start.y);
        rec[3] = int16_t(dirOf(row->startFacing));
        rec[4] = int16_t(end.x);
        rec[5] = int16_t(end.y);
        rec[6] = int16_t(dirOf(row->endDir));
        // A fresh start in the bump table for this step. The draw happens only for rows that ask
        // for it, so changing a row's wobble also changes how many numbers the stream uses.
        if (row->wobble) v.anim = uint8_t(core::DrawRandomStream(core::RandomStreamOf::AnimationSteps, 256));
        // The ridden animal picks one of two movement sequences by this flag, so successive steps
        // can alternate.
        if (row->flip) v.animFlag = !v.animFlag;
    }
    const world::ScreenPos from = world::HexToScreen(rec[1], rec[2]);
    const world::ScreenPos to = world::HexToScreen(rec[4], rec[5]);
    v.fromToXY[1] = from.x;
    v.fromToXY[2] = from.y;
    v.fromToXY[3] = to.x;
    v.fromToXY[4] = to.y;
    // Must follow the filling of the record, since each tilt is measured at the hex and direction
    // just stored. The cast through int8_t keeps negative tilts readable by SignedLean.
    v.lean[1] = uint8_t(int8_t(VehicleTilt(v, rec[1], rec[2], rec[3])));
    v.lean[2] = uint8_t(int8_t(VehicleTilt(v, rec[4], rec[5], rec[6])));
    v.activityFlag = false;
}

// ---- Wheels

namespace {

// Draws one wheel part so that its own first marker falls on the given point, which is why the
// anchor is subtracted from position and depth alike. The part's kind decides how its frames are
// laid out.
void AddChassisWheel(TRegPic& pic, const world::tvehicle& v, const ChassisPose& p, int32_t x, int32_t y, int32_t depth,
                     int32_t part) {
    const world::tdefwheel* rules = WheelRules(part);
    if (rules == nullptr) return;
    int32_t frame = 0;
    switch (rules->kind) {
        // 36 directions per wheel phase with no tilted pictures; kind 2 has the full 72 level and
        // tilted frames per phase.
        case 1: frame = p.r + 1 + 36 * p.K; break;
        case 2: frame = p.F + 72 * p.K; break;
        case 3: frame = p.L; break;
        case 4: {
            // This kind turns with the global frame counter and not with the step's progress, so
            // it can run while the vehicle stands still.
            const bool busy = v.activity != 0 || v.animState3 > 0;
            frame = busy ? p.F + 72 * Mod(AnimFrameCounter, 3) : p.F;
            break;
        }
        default: return;
    }
    const engine::AssetSlot* slot = WheelSlot(part);
    if (!SlotLoaded(slot)) return;
    const Point anchor = MarkerAt(slot, frame, 1);
    // A missing anchor is logged, but the wheel is still drawn, unshifted.
    if (anchor.Zero()) LogMissing("kulicka kolecka: ", WheelName(part), frame);
    Add(pic, x - anchor.dx, y - anchor.dy, slot != nullptr ? slot->palette.get() : nullptr, frame, FramesOf(slot),
        depth - anchor.dz);
}

}  // namespace

// ---- The ordinary chassis

void AddDriverHead(TRegPic& pic, int32_t x, int32_t y, int32_t depth, int32_t frame, const world::tclovek& h) {
    const ObjectPalettes* p = Palettes(h);
    Add(pic, x, y, p != nullptr ? p->head : nullptr, frame, FramesOf(HeadSlot(h)), depth);
}

// Draws shadow, wheels, body, head, engine, control, flag and weapon from one shared pose.
// Position and base depth are adjusted for lifting and flying before the wheels are added, so the
// parts after that move along without corrections of their own.
void AddVehicleChassis(TRegPic& pic, world::tvehicle& v) {
    const world::tdefchassis* rules = ChassisRules(v.chassis);
    if (rules == nullptr) return;
    const uint32_t a = v.activity;
    const int32_t d = Duration(v), e = v.activityValue2;
    const double progress = double(e) / d;
    ChassisPose p;
    StepPosition(v, true, p);

    // Tilt.
    const int32_t startTilt = SignedLean(v.lean[1]), endTilt = SignedLean(v.lean[2]);
    // The extra 1 gives each tilt level an equal share of a rising step. From 0 to 2 over 6,
    // progress 0 to 5 gives 0, 0, 1, 1, 2, 2, and 6 gives 3. The next two lines pull this back: t1
    // trails a level behind, so the body tilts after the wheels, and t2 cuts the overshoot, so
    // both end on 2.
    const int32_t T = a == 0 ? startTilt : (endTilt - startTilt + 1) * e / d + startTilt;
    int32_t t1 = T != startTilt ? T - 1 : T;
    const int32_t t2 = T == endTilt + 1 ? T - 1 : T;

    // Wobble and bounce.
    const auto& bumps = BumpTable();
    const bool bumpy = v.movementType >= 1 && v.movementType <= 3;
    int32_t W = v.anim;
    // While moving, the vehicle walks up to ten entries through the bump table from its drawn
    // start. The index is wrapped at 256 where it is used.
    if (a >= 1 && a <= 6) W += e * 10 / d;
    const uint8_t bump = bumps[size_t(Mod(W, 256))];
    // The test against 3 keeps the raised tilt inside the groups of ChassisFrame.
    if (v.movementType == 1 && (bump & 0x40) && t1 < 3) t1 += 1;

    // The driver's head turns twice as fast as the body and is done by the middle of the step.
    // Turning from 0 to 6 over 10, at 2 the head is at 2 and the body at 1; at 5 the head has
    // reached 6.
    const int32_t h = d < 2 * e ? Mod(p.b, 36) : Mod(p.a + (p.b - p.a) * 2 * e / d, 36);
    p.E = ChassisFrame(p.r, t1);
    p.F = ChassisFrame(p.r, t2);
    p.L = p.F;
    int32_t B = ChassisDepth;

    const engine::AssetSlot* chassis = ChassisSlot(v.chassis);
    const std::string chassisName = ChassisName(v.chassis);
    engine::HotSpotCursor cursor = Markers(chassis, p.E);
    // Without markers nothing at all is drawn and the aim point keeps its old value.
    if (cursor.IsNil()) return;
    // The reads must follow the order of the block: head, weapon, six wheels, control. All six
    // wheel triples are read even for fewer wheels, otherwise the control point would come from
    // the wrong place.
    const Point head = Next(cursor), weapon0 = Next(cursor);
    std::array<Point, 6> wheels{};
    for (Point& w : wheels) w = Next(cursor);
    const Point control = Next(cursor);
    Point weapon = weapon0;

    // Wheel phase and sway.
    int32_t s2 = 0;
    if (ActivityIn(a, {1, 2, 3, 11, 39})) {
        // Nine phase changes per step make three full rounds of the three wheel pictures. The next
        // group of activities runs the same rounds backwards.
        p.K = Mod(Round(progress * 9), 3);
    } else if (ActivityIn(a, {4, 5, 6, 40})) {
        p.K = 2 - Mod(Round(progress * 9), 3);
    } else if (a == 25 || a == 51) {
        p.K = Mod(Round(progress * (v.unitSize == 3 ? 27 : 36)), 3);
    } else if (a == 19 || a == 20) {
        const int32_t period = core::CurrentEdition().swayPeriod;
        int32_t s1 = Mod(world::CurrentTick / 2, period);
        // Folds the rising counter into a wave: with a period of 8 it goes 0, 1, 2, 3, 4, 3, 2, 1.
        // The same fold gives s2, which then swings between -2 and 2 and turns the weapon.
        if (s1 >= period / 2) s1 = period - s1;
        s2 = Mod(world::CurrentTick / 8, 8);
        if (s2 >= 4) s2 = 8 - s2;
        s2 -= 2;
        if (v.weapon == 13) {
            weapon.dz += s1;
            weapon.dy -= s1;
        }
    }

    // A chassis that rises on its wheel parts.
    if (v.movementType == 5 || v.movementType == 6) {
        int32_t s = v.movementType == 5 ? 6 : 1;
        // During activity 10, movementType 5 goes through the stages 2 to 5 and movementType 6
        // goes back from 5 to 2. Halfway both are at 4, since 3.5 rounds to 4.
        if (a == 10) s = std::clamp(Round((v.movementType == 5 ? progress : 1 - progress) * 7), 2, 5);
        switch (s) {
            case 2: p.L = p.F; break;
            // The lift set holds five blocks of 72 frames: three for rolling, then two for rising,
            // here at 216 and 288. From 361 on come phases of 36 untilted frames each.
            case 3: p.L = p.F + 216; break;
            case 4: p.L = p.F + 288; break;
            case 5: p.L = p.r + 361; break;
            case 6: {
                const int32_t phase = Mod(Round(progress * 6), 6);
                if (ActivityIn(a, {1, 2, 3, 39}))
                    p.L = phase * 36 + p.r + 361;
                else if (ActivityIn(a, {4, 5, 6, 40}))
                    p.L = p.r - phase * 36 + 541;
                else
                    p.L = p.r + 361;
                break;
            }
            default: p.L = 72 * p.K + p.F; break;
        }
        const int32_t firstPart = rules->wheelCount > 0 ? rules->wheels[0] : 0;
        const engine::AssetSlot* lift = WheelSlot(firstPart);
        // The first marker of the lifted frame, measured against that of the base frame, tells how
        // far the body moves. Wheels drawn with frame L subtract the lifted anchor again in
        // AddChassisWheel, so the first part stays in place while the body rises from it.
        const Point at = MarkerAt(lift, p.L, 1), base = MarkerAt(lift, p.F, 1);
        p.x += at.dx - base.dx;
        p.y += at.dy - base.dy;
        B += at.dz - base.dz + 1;
    }

    // Flying.
    if (v.movementType == 7) {
        const int32_t counter = v.animState3;
        // Height above the ground, 16 in normal flight. Standing, it bobs by up to 2 with the
        // counter: at 20 the sine is 1 and the height 18. Activity 12 climbs from 0, 13 sinks to
        // 0, and otherwise a counter below 1 means grounded.
        int32_t U = 16;
        if (counter >= 1 && (a == 0 || a == 9))
            U = Round(std::sin(counter / 40.0 * std::numbers::pi) * 2) + 16;
        else if (a == 12)
            U = Round(16 * progress);
        else if (a == 13 && counter > 0)
            U = Round((1 - progress) * 16);
        else if (counter < 1)
            U = 0;
        // Added before the body is raised, so the shadow stays near the ground and slides aside
        // with height: at 16 it is 5 to the right and 2 up.
        Add(pic, p.x + Round(0.3 * U), p.y + Round(-0.1 * U), nullptr, p.E, ShadowOf(chassis), Round(1.5 * U) + B + 2);
        p.y -= U;
        B += U / 2;
    } else {
        Add(pic, p.x, p.y, nullptr, p.E, ShadowOf(chassis), B + 2);
    }

    // Wheels.
    for (int32_t j = 1; j <= rules->wheelCount && j <= 6; ++j) {
        const Point& w = wheels[size_t(j - 1)];
        if (w.Zero()) LogMissing("kulicka pro kolecka: ", chassisName, p.E);
        // The bump bits only lower a wheel by one pixel; the body keeps its place.
        const int32_t lower = bumpy && (bump & (1u << (j - 1))) ? 1 : 0;
        AddChassisWheel(pic, v, p, p.x + w.dx, p.y + w.dy + lower, B + w.dz, rules->wheels[size_t(j - 1)]);
    }

    // The chassis.
    Add(pic, p.x, p.y, ChassisPalette(v), p.E, FramesOf(chassis), B);

    // The driver's head.
    const world::tclovek* driver = v.driver.get();
    if (v.control == 1 && driver != nullptr) {
        if (head.Zero()) LogMissing("kulicka pro hlavicku: ", chassisName, p.E);
        AddDriverHead(pic, p.x + head.dx, p.y + head.dy, B + head.dz, h + 1, *driver);
    }

    const ObjectPalettes* palettes = Palettes(v);
    // The engine part.
    {
        const engine::AssetSlot* slot = EngineSlot(v.chassis, v.engine);
        const uint16_t* palette = palettes != nullptr ? palettes->engine : nullptr;
        int32_t frame = 0;
        // This combination always shows the second block of 72, whatever animation mode the
        // chassis rules give.
        if ((v.chassis == 2 || v.chassis == 3) && v.weapon == 12 && v.engine == 2) {
            frame = p.E + 72;
        } else {
            const PartAnim anim = PartAnimOf(*rules, v.engine);
            // The vehicle's id shifts the counter, so vehicles of one kind don't all animate in
            // step.
            const int32_t c = world::CurrentTick + v.id + v.engine;
            if (anim.mode == 1) frame = p.E;
            if (anim.mode == 2) frame = p.E + Mod(c / anim.speed, 2) * 72;
            if (anim.mode == 3) frame = p.E + Mod(c / anim.speed, 3) * 72;
        }
        // Columns 1 to 3 of the animation table belong to engines; a higher number would read a
        // control's entry, so nothing is drawn for it.
        if (v.engine >= 1 && v.engine <= 3) Add(pic, p.x, p.y, palette, frame, FramesOf(slot), B);
    }
    // The control part.
    {
        const engine::AssetSlot* slot = ControlSlot(v.chassis, v.control);
        const uint16_t* palette = palettes != nullptr ? palettes->control : nullptr;
        const PartAnim anim = PartAnimOf(*rules, 3 + v.control);
        const int32_t c = world::CurrentTick + v.id + v.chassis;
        if (anim.mode >= 1 && anim.mode <= 3) {
            // The mode is also the number of blocks of 72 to cycle through, and mode 1 stands
            // still.
            const int32_t frame = p.E + (anim.mode == 1 ? 0 : Mod(c / anim.speed, anim.mode) * 72);
            Add(pic, p.x, p.y, palette, frame, FramesOf(slot), B);
        } else if (anim.mode == 36) {
            // Under control 2 the part turns only while a remote operator is linked, and otherwise
            // rests on frame 1. While turning, the frame runs downwards within 1 to 36.
            const bool turning = v.control != 2 || world::IsRemoteOperator(v.remoteOperator.get());
            const int32_t frame = turning ? 36 - Mod(c / anim.speed + p.r, 36) : 1;
            Add(pic, p.x + control.dx, p.y + control.dy, palette, frame, FramesOf(slot), B + control.dz);
        }
        if (v.control == 2 && rules->vehicleType == 2) {
            const engine::AssetSlot* manual = ControlSlot(v.chassis, 1);
            Add(pic, p.x, p.y, palette, p.E, FramesOf(manual), B);
        }
    }

    // The aim point, the flag and the weapon.
    v.aimX = p.x + weapon.dx;
    v.aimY = p.y + weapon.dy;
    v.aimZ = B + weapon.dz;
    if (v.carriedFlag != 0) {
        const engine::AssetSlot* flag = FlagSlot();
        Add(pic, p.x + weapon.dx, p.y + weapon.dy, flag != nullptr ? flag->palette.get() : nullptr, p.r + 1,
            FramesOf(flag), B + weapon.dz);
    }
    const world::tdefweapon* weaponRules = WeaponRules(v.weapon);
    if (weaponRules == nullptr) return;
    const uint16_t* weaponPalette = palettes != nullptr ? palettes->weapon : nullptr;
    if (weaponRules->chassisModifier != 0) {
        // These weapon pictures share the body's frames and origin, so no marker is needed, and no
        // muzzle flash follows.
        Add(pic, p.x, p.y, weaponPalette, p.E, FramesOf(ModifiedWeaponSlot(v.weapon, v.chassis)), B);
        return;
    }
    if (weapon.Zero()) LogMissing("kulicka pro zbran: ", chassisName, p.E);
    AddWeaponSprite(pic, p.x + weapon.dx, p.y + weapon.dy, (a == 19 || a == 20) ? s2 : 0, weaponPalette, p.E, v.chassis,
                    v.weapon, v, B + weapon.dz, p.r);
}

// ---- The multi-turret chassis

void AddMultiTurretChassis(TRegPic& pic, world::tvehicle& v) {
    ChassisPose p;
    StepPosition(v, false, p);
    // At rest the live hex and direction are used instead of the recorded step.
    if (v.activity == 0) {
        const world::ScreenPos at = world::HexToScreen(v.x, v.y);
        p.x = at.x;
        p.y = at.y;
        p.r = 6 * v.dir;
    }
    const int32_t lift = core::CurrentEdition().multiTurretLift;
    // Activity 57 raises the body from the ground to its full lift; at all other times it stands
    // at full height.
    const int32_t e = v.activity == 57 ? v.activityValue2 * lift / Duration(v) : lift;
    const int32_t frame = p.r + 1;
    const engine::AssetSlot* chassis = ChassisSlot(v.chassis);
    // The shadow uses the position without the lift, so it stays on the ground.
    Add(pic, p.x, p.y, nullptr, frame, ShadowOf(chassis), ChassisDepth);
    const int32_t x = p.x, y = p.y - e;
    Add(pic, x, y, ChassisPalette(v), frame, FramesOf(chassis), e + 32);
    engine::HotSpotCursor cursor = Markers(chassis, frame);
    // Point 0 carries the chassis's own weapon and points 1 to 6 the turret slots of the same
    // number.
    std::array<Point, 7> points{};
    for (Point& point : points) point = Next(cursor);

    const ObjectPalettes* own = Palettes(v);
    v.aimX = x + points[0].dx;
    v.aimY = y + points[0].dy;
    v.aimZ = e + 32 + points[0].dz;
    AddWeaponSprite(pic, x + points[0].dx, y + points[0].dy, 0, own != nullptr ? own->weapon : nullptr, frame,
                    v.chassis, v.weapon, v, e + 32 + points[0].dz, p.r);
    for (int32_t slot = 1; slot <= 8; ++slot) {
        world::tvehicle* turret = v.turretSlots[slot].get();
        if (turret == nullptr) continue;
        // Slots 7 and 8 have no marker and are drawn at the chassis origin.
        const Point at = slot <= 6 ? points[size_t(slot)] : Point{};
        const ObjectPalettes* palettes = Palettes(*turret);
        // The turret is passed as the object, so its own angle, shot phase and aim are used, while
        // the frame comes from the carrying chassis. mountAngle is added to the body direction.
        AddWeaponSprite(pic, x + at.dx, y + at.dy, 0, palettes != nullptr ? palettes->weapon : nullptr, frame,
                        v.chassis, turret->weapon, *turret, e + 32 + at.dz, Mod(p.r + turret->mountAngle, 36));
    }
}

// ---- The ridden animal

void AddRiddenAnimalFrames(TRegPic& pic, world::tvehicle& v) {
    const engine::AssetSlot* chassis = ChassisSlot(v.chassis);
    const uint16_t* chassisPalette = ChassisPalette(v);
    if (v.dying != 0) {
        // A dying animal is drawn on the hex opposite to its moveDir, while its screen position is
        // set to its own hex.
        const world::HexPos from = world::StepHex({v.x, v.y}, Mod(v.moveDir + 3, 6));
        const world::ScreenPos at = world::HexToScreen(from.x, from.y);
        const world::ScreenPos own = world::HexToScreen(v.x, v.y);
        v.screenX = own.x;
        v.screenY = own.y;
        // A negative value updates the screen position but draws nothing.
        if (v.dying < 1) return;
        // The last 15 frames of the direction's block, each held for 3 counts: 1 to 3 give offset
        // 75, 4 gives 76, and from 43 on it stays at 89, the block's last frame.
        const int32_t frame = AnimalFrames * v.dir + 74 + std::min((v.dying - 1) / 3 + 1, 15);
        Add(pic, at.x, at.y, nullptr, frame, ShadowOf(chassis), AnimalDepth);
        Add(pic, at.x, at.y, chassisPalette, frame, FramesOf(chassis), AnimalDepth);
        return;
    }
    const uint32_t a = v.activity;
    const int32_t d = Duration(v);
    int32_t e = v.activityValue2;
    // Any activity other than 0 counts as at least one tick in, for both position and sequence.
    if (e < 1 && a != 0) e = 1;
    const auto& s = v.fromToXY;
    const int32_t x = s[1] + (s[3] - s[1]) * e / d, y = s[2] + (s[4] - s[2]) * e / d;
    const int32_t startFacing = v.fromToPos[3];
    // Activities without a branch below keep the first frame of the starting direction.
    int32_t F = 1, D = startFacing;
    auto sequence = [&](int32_t n, int32_t direction) {
        D = direction;
        F = AnimSequenceFrame(n, e, d, D) + 1;
    };
    if (a == 0 || a == 9) {
        D = v.dir;
    } else if (a >= 1 && a <= 6) {
        sequence(v.animFlag ? 23 : 24, startFacing);
    } else if (a == 7 || a == 33) {
        sequence(26, startFacing);
    } else if (a == 8 || a == 34) {
        sequence(25, startFacing);
    } else if (a == 11) {
        D = v.dir;
        // Pairs of activityParam3 and sequence number. A value missing here leaves the animal on
        // its first frame.
        static constexpr std::array<std::pair<int32_t, int32_t>, 6> ByVariant{
            {{9, 38}, {10, 37}, {11, 40}, {12, 42}, {13, 41}, {14, 39}}};
        for (const auto& [variant, n] : ByVariant)
            if (v.activityParam3 == variant) sequence(n, v.dir);
    }
    const int32_t frame = AnimalFrames * Mod(D, 6) + F;
    Add(pic, x, y, nullptr, frame, ShadowOf(chassis), AnimalDepth);
    Add(pic, x, y, chassisPalette, frame, FramesOf(chassis), AnimalDepth);

    world::tclovek* rider = v.driver.get();
    if (rider == nullptr) return;
    const engine::AssetSlot* control = ControlSlot(v.chassis, v.control);
    const ObjectPalettes* palettes = Palettes(v);
    const uint16_t* controlPalette = palettes != nullptr ? palettes->control : nullptr;
    Add(pic, x, y, controlPalette, frame, FramesOf(control), ChassisDepth);
    const Point saddle = MarkerAt(control, frame, 1);
    const bool fires = rider->aiming || ((rider->activity == 0 || rider->activity == 9) && rider->aimHold > 0);
    const int32_t aim = Mod(rider->turretAngle, 36);
    // The rider's frames follow the six animal blocks of 89, which end at 534: 36 aiming
    // directions from 535, and the same 36 from 571 while firing.
    const int32_t R = (fires ? 571 : 535) + aim;
    const int32_t sx = x + saddle.dx, sy = y + saddle.dy, sz = ChassisDepth + saddle.dz;
    Add(pic, sx, sy, controlPalette, R, FramesOf(control), sz);
    engine::HotSpotCursor cursor = Markers(control, R);
    // The rider's frame lists the head first and the firing point second.
    const Point head = Next(cursor), fire = Next(cursor);
    AddDriverHead(pic, sx + head.dx, sy + head.dy, sz + head.dz, aim + 1, *rider);
    if (!fires) return;
    const int32_t humanClass = rider->humanClass;
    // These checks protect the table reads below: classes count from 1, while the attacks are
    // stored from 0 and need the minus one.
    if (humanClass < 1 || humanClass > world::MaxClass || rider->selectedAttack < 1 ||
        rider->selectedAttack > world::MaxClassAttacks)
        return;
    const world::AttackBlock& attack =
        world::DefHuman.humanClass[size_t(humanClass)].attacks[size_t(rider->selectedAttack - 1)];
    AddAnimatedPart(pic, sx + fire.dx, sy + fire.dy, attack.anim[2], rider->shotPhase, aim, attack.anim[0],
                    sz + fire.dz);
}

void AddAnyVehicleFrames(TRegPic& pic, world::tvehicle& v) {
    switch (v.vehicleType) {
        case 2: AddMultiTurretChassis(pic, v); break;
        case 3: AddRiddenAnimalFrames(pic, v); break;
        // Every vehicleType other than 2 and 3 is drawn as an ordinary chassis.
        default: AddVehicleChassis(pic, v); break;
    }
}

// ---- Weapons

WeaponFrame WeaponFrameOf(const WeaponPose& p) {
    WeaponFrame w;
    const bool firing = p.phase != 0;
    switch (p.rotateType) {
        case 2:
            if (p.building) {
                w.g = Mod(p.a, 36);
                w.frame = w.g + 1;
            } else {
                w.g = Mod(p.r + p.a + 36, 36);
                // On a level body there is one picture per direction. A tilted body has five per
                // body frame: d 37 gives 37 to 41 for angles -2 to 2, and d 72 ends at 216. That
                // total is the distance between the firing blocks added below.
                w.frame = p.d < 37 ? w.g + 1 : 5 * p.d + p.a - 146;
            }
            // Firing alternates two blocks of 216 for discharge 1, and cycles through three for
            // discharge 2.
            if (p.discharge == 1 && firing && Mod(AnimFrameCounter, 2) == 1) w.frame += 216;
            if (p.discharge == 2 && firing) {
                if (Mod(AnimFrameCounter, 3) == 0) w.frame += 216;
                if (Mod(AnimFrameCounter, 3) == 1) w.frame += 432;
            }
            break;
        case 3: {
            int32_t k = Mod(p.d - 37, 6);
            // Body frames from 55 tilt the other way, which looks like the opposite direction,
            // hence the turn by 3.
            if (p.d >= 55) k = Mod(k + 3, 6);
            w.g = Mod(p.c + p.a + 36, 36);
            // Only tilts of 2 or 3 use tilted pictures; a slight tilt keeps the level one. With g
            // at 0, d 43 gives frame 73, and d 61 gives 36 * 3 + 73 = 181, while d 37 gives 1.
            w.frame = p.d > 36 && Mod(p.d - 37, 18) / 6 > 0 ? w.g + 36 * k + 73 : w.g + 1;
            break;
        }
        case 4:
            w.g = p.c != 0 ? Mod(p.c + p.a + 36, 36) : Mod(p.a, 36);
            w.frame = w.g + 1;
            break;
        case 7:
            // The picture spins with the game tick regardless of aim, and stops on frame 1 when
            // nobody operates it.
            w.frame = p.active ? Mod(world::CurrentTick / 2, 36) + 1 : 1;
            w.g = Mod(p.a, 36);
            break;
        default:  // fixed, and the kinds without a turret of their own
            w.frame = p.d;
            w.g = Mod(p.r, 36);
            break;
    }
    return w;
}

bool IsWeaponActive(const world::tmapobject& o) {
    if (o.kind == world::ObjectKind::Building) {
        const auto& b = static_cast<const world::tbuilding&>(o);
        // The range check must come first, as buildingType indexes the rule table.
        if (b.buildingType >= 1 && b.buildingType <= world::MaxBuilding &&
            world::DefBuildings.building[b.buildingType].kind == BunkerKind && b.occupantCount == 0)
            return false;
        return true;
    }
    if (o.kind == world::ObjectKind::Vehicle) {
        const auto& v = static_cast<const world::tvehicle&>(o);
        if (v.control == 1 && v.driver.get() == nullptr) return false;
        if (v.control == 2 && v.remoteOperator.get() == nullptr) return false;
    }
    return true;
}

// Draws a weapon with its muzzle flash and stores its aim point in the object. Here c is an extra
// turn, d the body frame, e the depth and r the body direction.
void AddWeaponSprite(TRegPic& pic, int32_t x, int32_t y, int32_t c, const uint16_t* palette, int32_t d, int32_t chassis,
                     int32_t weapon, world::tmapobject& object, int32_t e, int32_t r) {
    // Stamped before the early returns, so an object without a weapon is marked as well.
    object.aimTick = world::CurrentTick;
    if (weapon == 0 || weapon == 1) return;
    const world::tdefweapon* rules = WeaponRules(weapon);
    if (rules == nullptr) return;
    const bool building = object.kind == world::ObjectKind::Building;
    WeaponPose pose;
    pose.rotateType = rules->rotateType;
    pose.discharge = rules->dischargeType;
    pose.building = building;
    pose.r = r;
    pose.a = object.turretAngle;
    pose.c = c;
    pose.d = d;
    pose.phase = object.shotPhase;
    pose.active = IsWeaponActive(object);
    const WeaponFrame chosen = WeaponFrameOf(pose);
    int32_t frame = chosen.frame;

    if (rules->chassisModifier != 0) {
        Add(pic, x, y, palette, frame, FramesOf(ModifiedWeaponSlot(weapon, chassis)), e);
        return;
    }
    const engine::AssetSlot* slot = WeaponSlot(weapon);
    if (!SlotLoaded(slot)) return;
    if (weapon == 13) {
        const int32_t drop = core::CurrentEdition().craneDrop;
        // The picture moves down and its depth falls by the same amount.
        y += drop;
        e -= drop;
    }
    // Cycles through three blocks of 72, changing every 8 ticks.
    if (weapon == 49) frame += Mod(world::CurrentTick / 8, 3) * 72;

    if (weapon == 8 || weapon == 48) {
        engine::HotSpotCursor cursor = Markers(slot, frame);
        const Point first = Next(cursor), second = Next(cursor);
        // Added to the aim point and not assigned, so for these weapons the caller must have set
        // the mount point in the object first.
        object.aimX += first.dx;
        object.aimY += first.dy;
        object.aimZ += first.dz;
        Add(pic, x, y, palette, frame, FramesOf(slot), e);
        if (object.activity == 55) {
            const int32_t g0 = (building ? Mod(object.turretAngle, 36) : Mod(r, 36)) / 6;
            // For the first fifth of the activity the flame holds its first picture set, then
            // switches between two sets every 4 ticks. With a duration of 50 this covers counts 0
            // to 9.
            const bool early = object.activityValue2 * 5 < Duration(object);
            const int32_t u = early ? 0 : Mod(world::CurrentTick / 4, 2);
            Add(pic, x + second.dx, y + second.dy, nullptr, 6 * u + g0 + 1, FramesOf(FlameSlot()), -(e + second.dz));
        }
        return;
    }

    // The number packs two values: 32 would mean three flashes of kind 2. A count of 0 ends the
    // function before the kind or set is used.
    const int32_t flashCount = rules->hasAttack ? rules->attack.anim[0] / 10 : 0;
    const int32_t flashKind = rules->attack.anim[0] % 10;
    const int32_t flashSet = rules->attack.anim[2];
    // The shift comes before drawing and before the aim point is stored, so the weapon, its aim
    // and its flash all recoil together.
    if (flashCount > 0 && flashKind == 2 && object.shotPhase == 1) {
        const RecoilStep step = RecoilAt(1, chosen.g);
        x += step.dx;
        y += step.dy;
    }
    Add(pic, x, y, palette, frame, FramesOf(slot), e);
    engine::HotSpotCursor cursor = Markers(slot, frame);
    const Point first = Next(cursor), second = Next(cursor);
    object.aimX = x + first.dx;
    object.aimY = y + first.dy;
    object.aimZ = e + first.dz;
    if (flashCount == 0 || object.shotPhase == 0) return;
    Point muzzle = first;
    // The flash moves through the frame's first six markers, one every 2 ticks; the stored aim
    // point stays on the first.
    if (rules->dischargeType == 3) muzzle = MarkerAt(slot, frame, Mod(world::CurrentTick / 2, 6) + 1);
    AddAnimatedPart(pic, x + muzzle.dx, y + muzzle.dy, flashSet, object.shotPhase, chosen.g, flashKind, e + muzzle.dz);
    if (flashCount == 3) {
        // A count of 3 adds a flash halfway between the two muzzles; the values follow Point's
        // order of dx, dz, dy.
        const Point mid{(first.dx + second.dx) / 2, (first.dz + second.dz) / 2, (first.dy + second.dy) / 2};
        AddAnimatedPart(pic, x + mid.dx, y + mid.dy, flashSet, object.shotPhase, chosen.g, flashKind, e + mid.dz);
    }
    if (flashCount >= 2)
        AddAnimatedPart(pic, x + second.dx, y + second.dy, flashSet, object.shotPhase, chosen.g, flashKind,
                        e + second.dz);
}

// ---- Installation

void InstallVehicleSprites() {
    // Built here so that the first drawn frame doesn't have to do it.
    BuildVehicleTables();
    FrameAdders().addVehicleFrames = [](TRegPic& pic, world::tvehicle& v, uint8_t) { AddAnyVehicleFrames(pic, v); };
    ViewStages().animateVehicle = AnimateVehicle;
}

void RemoveVehicleSprites() {
    // The adder is cleared to null, while the animation stage gets an empty function and so can
    // still be called.
    FrameAdders().addVehicleFrames = nullptr;
    ViewStages().animateVehicle = [](world::tvehicle&) {};
}

}  // namespace render
