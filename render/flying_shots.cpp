/*
 * Carries projectiles from launch to impact in a fixed pool of slots and hands their pictures to
 * the overlay. LaunchShot turns an attack kind into a shot kind, fills a free slot and marks it in
 * use. MoveShots then works out each position afresh from the start, the target and the current
 * tick instead of adding steps, so a shot restored by LoadShot carries on correctly. DrawShots
 * only reads the position, heading and trail that the last move left. The shared state is the pool
 * alone, and the overlay reaches the clear, move and draw steps through the stages set by
 * InstallShotStages.
 */
#include "render/flying_shots.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/edition.h"
#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/pic_set.h"
#include "render/explosion_effects.h"
#include "render/laser_beams.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/screen_sectors.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace render {

namespace {

constexpr double ShotPi = std::numbers::pi;
constexpr int32_t ShotHeadingFrames = 72;

// Rounds to the nearest whole number in the current rounding mode; in the default mode a half goes
// to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t ShotRound(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

int32_t ShotDegrees(double radians) {
    return ShotRound(radians * 180.0 / ShotPi);
}

int32_t ShotPlayerTeam() {
    return world::SideTeam[world::PlayerSide];
}

// The team must be 0 to 8 before it indexes seenBy; for a player with any other team only
// RevealAll can make the object count as seen.
bool ShotSeenByPlayer(const world::tmapobject& o) {
    const int32_t team = ShotPlayerTeam();
    return (team >= 0 && team <= 8 && o.seenBy[team] != 0) || world::RevealAll != 0;
}

// What a projectile attack launches.
struct ShotLaunchRow {
    int32_t shotKind = 0;  // 0: nothing
    int32_t explosionKind = -1;
    int32_t arc = 10;
    bool sidePalette = false;
};

// Attack kind 7 from a nation outside 1..3 gives shot kind 0, which LaunchShot treats like an
// attack without a row: nothing is launched. Attack kind 23 has no such gap, since every nation
// other than 1 gets shot kind 6.
ShotLaunchRow ShotLaunchRowOf(int32_t attackKind, int32_t nation) {
    switch (attackKind) {
        case 4: return {1, 1, 10, false};
        case 6: return {2, 2, 85, false};
        case 7: {
            const int32_t kind = nation == 1 ? 7 : nation == 2 ? 9 : nation == 3 ? 8 : 0;
            return {kind, 4, 10, true};
        }
        case 9: return {3, -1, 10, false};
        case 10: return {5, -1, 10, false};
        case 15: return {1, -1, 10, false};
        case 16: return {1, 3, 10, false};
        case 23: return {nation == 1 ? 4 : 6, -1, 85, true};
        default: return {};
    }
}

// LaunchShot asks here first; 0 means no beam and sends it on to the launch rows, which hold no
// entry for the beam kinds.
int32_t ShotBeamType(int32_t attackKind) {
    switch (attackKind) {
        case 8: return 1;
        case 17: return 3;
        case 28: return 2;
        default: return 0;
    }
}

bool ShotHasTrail(int32_t kind) {
    return kind == 1 || kind == 7 || kind == 8 || kind == 9;
}

bool ShotHexHasVehicleOrBuilding(int32_t x, int32_t y) {
    const world::tmapobject* o = world::OccupantAt(x, y);
    return o != nullptr && (o->kind == world::ObjectKind::Vehicle || o->kind == world::ObjectKind::Building);
}

// Null unless the asset exists, has a picture set and that set is loaded, so one test by the
// caller is enough to leave a picture out.
const engine::AssetSlot* ShotLoadedSlot(const std::string& editionFree) {
    const engine::AssetSlot* slot = engine::GeneralAsset(editionFree);
    if (slot == nullptr || slot->set == nullptr || !slot->set->Loaded()) return nullptr;
    return slot;
}

// Indexed by shot kind. Entry 0 is null and ShotMissile builds a string from the entry, so a kind
// must be known to lie in 1..9 before it is looked up here.
const char* const ShotPictureFiles[10] = {
    nullptr,          "projektil_bazooka_us", "projektil_mortar",     "projektil_balista",    "projektil_w-u-srock",
    "plamenomet.gma", "projektil_w-r-srock",  "projektil_w-u-rocket", "projektil_w-r-rocket", "projektil_w-a-rocket"};

// The shot kind's place among the projectile palettes kept per side; 0 for a kind with its own palette.
int32_t ShotSidePaletteKind(int32_t kind) {
    switch (kind) {
        case 6: return 1;
        case 4: return 2;
        case 7: return 3;
        case 8: return 4;
        case 9: return 5;
        default: return 0;
    }
}

std::string ShotMissile(const char* file) {
    return std::string("efects\\missiles\\") + file;
}

ShotPoolArray gShotPool;

}  // namespace

ShotPoolArray& ShotPool() {
    return gShotPool;
}

TStrela* FindFreeShot() {
    for (TStrela& s : gShotPool)
        if (s.inUse == 0) return &s;
    return nullptr;
}

void LaunchShot(world::tmapobject& shooter, int32_t flightTicks, int32_t hexX, int32_t attackKind, int32_t corner,
                int32_t hexY) {
    const int32_t c = attackKind == -1 ? shooter.shotKind : attackKind;
    const world::NodePos node = world::HexCornerNode(hexX, hexY, corner);
    const world::ScreenPos target = world::NodeScreenPos(node.nx, node.ny);
    const bool small = core::CurrentEdition().small;
    // A beam takes no pool slot and is started only if the player sees the shooter. A projectile
    // from an unseen shooter is still put in the pool, because its impact has to happen and it may
    // come into view later.
    if (const int32_t beam = ShotBeamType(c); beam != 0) {
        if (ShotSeenByPlayer(shooter))
            AddLaser(shooter, target.x, target.y - (small ? 30 : 45), beam, 2 * flightTicks, small ? 62 : 77);
        return;
    }
    const ShotLaunchRow row = ShotLaunchRowOf(c, shooter.nation);
    if (row.shotKind == 0) return;
    // With all slots taken the shot is dropped before any random number is drawn. Its flight and
    // explosion are then missing.
    TStrela* shot = FindFreeShot();
    if (shot == nullptr) return;
    // A human firing from inside a building fires from the building's aim point.
    world::tmapobject* origin = &shooter;
    if (shooter.kind == world::ObjectKind::Human) {
        auto& human = static_cast<world::tclovek&>(shooter);
        world::tmapobject* container = human.container.get();
        if (container != nullptr && container->kind == world::ObjectKind::Building) origin = container;
    }
    // The aim point is read just below, so it has to be brought up to date first, and for the
    // building rather than the human inside when that is the origin.
    UpdateObjectScreenPos(*origin);
    TStrela& s = *shot;
    // Clears what the slot's previous shot left, above all its trail and its explosion; the
    // explosion fields are set again only under a condition.
    s = TStrela{};
    s.kind = row.shotKind;
    s.startX = origin->aimX;
    s.startY = origin->aimY;
    s.startZ = origin->aimZ;
    s.x = s.startX;
    s.y = s.startY;
    s.z = s.startZ;
    s.targetX = target.x;
    s.targetY = target.y;
    // The target takes the height of the aim point, so the straight part of the flight keeps its z
    // and only the arc changes it.
    s.targetZ = origin->aimZ;
    s.launchTick = world::CurrentTick;
    s.arrivalTick = world::CurrentTick + flightTicks;
    s.remaining = flightTicks;
    s.arc = row.arc;
    s.side = row.sidePalette ? shooter.side : 0;
    s.seen = ShotSeenByPlayer(*origin) ? 1 : 0;
    // Each spread is the difference of two draws and so centres on zero. The draws stand in
    // separate statements because the order of two calls within one expression is not fixed in
    // C++, and a swap would flip the sign.
    s.spreadA = core::RandomStream17(100);
    s.spreadA -= core::RandomStream17(100);
    s.spreadB = core::RandomStream17(100);
    s.spreadB -= core::RandomStream17(100);
    // Off the map the explosion kind stays -1, so the shot still flies but MoveShot starts no
    // impact for it.
    if (row.explosionKind > 0 && world::IsHexOnMap(hexX, hexY)) {
        s.explosionKind = row.explosionKind;
        s.explosionX = hexX;
        s.explosionY = hexY;
        s.explosionCorner = static_cast<uint8_t>(corner);
    }
    s.shooter = shooter.id;
    s.inUse = 1;
}

// Splits by quadrant so that atan only gets positive ratios, and gives 0 to 360. Raising tiny
// components to 0.0001 avoids a division by zero. For example vx = -10 and vy = 0 become a ratio
// of 0.00001, which rounds to 0 degrees and gives 90.
int32_t ShotHeading(double vx, double vy) {
    if (std::abs(vx) < 0.0001) vx = 0.0001;
    if (std::abs(vy) < 0.0001) vy = 0.0001;
    if (vx > 0 && vy > 0) return 270 + ShotDegrees(std::atan(vy / vx));
    if (vx > 0) return 270 - ShotDegrees(std::atan(-vy / vx));
    if (vy > 0) return 90 - ShotDegrees(std::atan(-vy / vx));
    return 90 + ShotDegrees(std::atan(vy / vx));
}

// Only i - tick enters the hash. A puff that is point 3 at one tick is point 4 at the next and
// keeps its hash, so it drifts further out as it ages instead of flickering. The remainder is -4
// to 4, so point 10 moves by -30 to 10 pixels.
int32_t TrailJitter(int32_t i, int32_t tick) {
    // The hash wraps at 32 bits by design: unsigned arithmetic, then back to a signed value whose remainder keeps
    // its sign.
    const uint32_t n = uint32_t(i) - uint32_t(tick);
    const uint32_t h = (((n * n * 34421231u) & n) * n) ^ n;
    const int32_t r = static_cast<int32_t>(h) % 5;
    return i * (r - 2) / 2;
}

void MoveShot(TStrela& s) {
    // At least 1, because the flight time divides everything below; a shot that arrives on its
    // launch tick would otherwise divide by zero.
    const int32_t v = std::max(s.arrivalTick - s.launchTick, 1);
    const int32_t t = s.arrivalTick - world::CurrentTick;
    s.remaining = t;
    // The test is for below zero, so at t = 0 the shot is still in use and stands on its target;
    // the impact and the freeing of the slot follow one tick later.
    if (t < 0) {
        if (s.explosionKind > 0) ShotImpact(s);
        s.inUse = 0;
    }
    // Runs from 0 at launch to pi at arrival, so the sine lifts the shot by nothing at both ends
    // and by the full arc half way.
    const double phase = double(v - t) / v * ShotPi;
    const double A = s.arc;
    if (s.kind != 5) {
        s.x = s.targetX - (s.targetX - s.startX) * t / v;
        s.y = s.targetY - (s.targetY - s.startY) * t / v;
        s.z = s.targetZ - (s.targetZ - s.startZ) * t / v;
        const int32_t e = ShotRound(std::sin(phase) * A);
        s.y -= e;
        s.z += e;
    } else if (t >= 0) {
        // The spread and the rise grow with the square of the elapsed share, while f is the share
        // of the way still to go. With v = 10 and t = 5, q is 0.25, the rise 15 pixels (10 in the
        // small edition) and f about 0.31, so over two thirds of the way is done at half time.
        const double q = std::pow(double(v - t) / v, 2);
        const int32_t rise = ShotRound((core::CurrentEdition().small ? 40 : 60) * q);
        const double f = std::pow(double(t) / v, 1.7);
        s.x = ShotRound(s.targetX - f * (s.targetX - s.startX) + s.spreadA * q / 2);
        s.y = ShotRound(s.targetY - f * (s.targetY - s.startY) + s.spreadB * q / 4 - rise);
        s.z = ShotRound(s.targetZ - f * (s.targetZ - s.startZ) + s.spreadB * q / 4 - rise);
    }
    // Both components point from the target back to the start, the reverse of the flight. A shot
    // going level to the right over 100 pixels in 10 ticks has vx = -10 and, half way, heading 90.
    const double vx = -double(s.targetX - s.startX) / v;
    const double vy = A * std::cos(phase) / (10 * ShotPi) - double(s.targetY - s.startY) / v;
    s.heading = ShotHeading(vx, vy);
    if (ShotHasTrail(s.kind)) {
        const double lift = A * std::sin(phase);
        for (int32_t i = 1; i <= TrailLength; ++i) {
            ShotPoint& p = s.trail[size_t(i - 1)];
            // Point i lies where the straight line was i ticks ago, raised by the present lift.
            // With v = 10 and t = 8 only points 1 and 2 exist, since a third would lie before the
            // launch.
            if (t + i > v) {
                p = ShotPoint{};
                p.x = NoTrailPoint;
                continue;
            }
            const double w = double(t + i) / v;
            p.x = ShotRound(s.targetX - (s.targetX - s.startX) * w);
            p.y = ShotRound(s.targetY - (s.targetY - s.startY) * w - lift);
            p.z = ShotRound(lift + s.targetZ - (s.targetZ - s.startZ) * w);
            p.y += TrailJitter(i, world::CurrentTick);
        }
    }
    // Once set the flag is not taken back during the flight, so a shot that has come into view
    // stays drawn when it passes into fog.
    if (s.seen == 0 && SectorOnScreen(s.x, s.y) && ((GetSectorFog(s.x, s.y) & 1) != 0 || world::RevealAll == 2))
        s.seen = 1;
}

void MoveShots() {
    for (TStrela& s : gShotPool)
        if (s.inUse != 0) MoveShot(s);
}

void ShotImpact(TStrela& s) {
    if (!world::IsHexOnMap(s.explosionX, s.explosionY)) return;
    const world::NodePos node = world::HexCornerNode(s.explosionX, s.explosionY, s.explosionCorner);
    world::ResetGroundMarks(node.nx, node.ny);
    int32_t effect = 0;
    switch (s.explosionKind) {
        case 1: effect = 2; break;
        case 2: effect = 3; break;
        case 3: effect = 9; break;
        case 4: effect = 11; break;
        default: return;
    }
    // Looks at who stands in the hex now, at impact, not at launch. Explosion kinds 3 and 4 keep
    // their effect whatever is there.
    if (s.explosionKind <= 2 && ShotHexHasVehicleOrBuilding(s.explosionX, s.explosionY)) effect = 13;
    AddExplosion(s.explosionX, s.explosionY, s.explosionCorner, effect, 0, 0, false);
}

void DrawShots() {
    const int32_t ox = world::ViewOrigin.x, oy = world::ViewOrigin.y;
    for (const TStrela& s : gShotPool) {
        if (s.inUse == 0 || s.seen == 0 || s.kind < 1 || s.kind > 9) continue;
        const engine::AssetSlot* slot = ShotLoadedSlot(ShotMissile(ShotPictureFiles[s.kind]));
        // Five degrees make one of 72 frames, and the remainder folds heading 360 back onto frame
        // 1. Heading 90 gives frame 19 for kinds 1 to 3, and frame 13 for the others, whose
        // pictures start six frames further round.
        const int32_t headingFrame = s.kind <= 3 ? (s.heading * ShotHeadingFrames / 360 + 72) % 72 + 1
                                                 : (s.heading * ShotHeadingFrames / 360 + 138) % 72 + 1;
        int32_t frame = headingFrame;
        const uint16_t* palette = nullptr;
        // The flame's frame follows its age, not its heading. The extra tick in the divisor keeps
        // it within 1 to 16: a flight of 15 ticks begins with frame 1 and ends with 15 * 16 / 16 +
        // 1 = 16.
        if (s.kind == 5) {
            // A loaded record may arrive before it left: its flight counts as one tick.
            frame = (world::CurrentTick - s.launchTick) * 16 / std::max(s.arrivalTick - s.launchTick + 1, 1) + 1;
        } else if (const int32_t side = ShotSidePaletteKind(s.kind); side != 0) {
            palette = ProjectilePalette(side, s.side);
        } else if (slot != nullptr) {
            palette = slot->palette.get();
        }
        const int32_t x = s.x - ox, y = s.y - oy;
        if (slot != nullptr) OverlayAddPicZ(x, y, -s.z, slot->set.get(), frame, palette);
        // The end picture uses the same heading frame, moved on by 72 at odd ticks, so it
        // alternates between two sets of frames.
        if (s.kind == 1) {
            if (const engine::AssetSlot* end = ShotLoadedSlot(ShotMissile("projektil_end.gma")))
                OverlayAddPicZ(x, y, -s.z, end->set.get(), frame + 72 * (world::CurrentTick % 2 != 0 ? 1 : 0), nullptr);
        }
        if ((s.kind == 4 || s.kind == 6) && slot != nullptr && frame <= slot->set->MaxFrame()) {
            if (const engine::AssetSlot* end = ShotLoadedSlot(ShotMissile("projektil_srock_end"))) {
                // The second read overwrites the first, so the offset comes from the last point
                // read. GetFrame is reached only after the frame was checked against MaxFrame.
                engine::HotSpotCursor cursor = slot->set->GetFrame(frame).HotSpots();
                engine::TPic::SkipPoint(cursor);
                int32_t dx = 0, dz = 0, dy = 0;
                engine::TPic::ReadPoint3(cursor, dx, dz, dy);
                engine::TPic::ReadPoint3(cursor, dx, dz, dy);
                OverlayAddPicZ(x + dx, y + dy, -s.z - dz, end->set.get(), frame, nullptr);
            }
        }
        if (ShotHasTrail(s.kind)) {
            const engine::AssetSlot* puffs = ShotLoadedSlot(ShotMissile("oblacky.gma"));
            if (puffs == nullptr) continue;
            for (int32_t i = 1; i <= TrailLength; ++i) {
                const ShotPoint& p = s.trail[size_t(i - 1)];
                if (p.x < NoTrailPoint + 1) continue;
                // Two neighbouring points share a picture: points 1 and 2 take frame 1, points 9
                // and 10 frame 5.
                OverlayAddPicZ(p.x - ox, p.y - oy, -p.z, puffs->set.get(), (i - 1) / 2 + 1, nullptr);
            }
        }
    }
}

// Frees the slots without wiping them; LaunchShot and LoadShot reset a slot before they fill it.
void ClearShots() {
    for (TStrela& s : gShotPool) s.inUse = 0;
}

// A negative position gives nil at once. Freeing the returned shot during a walk does no harm, as
// the position has already moved past it.
TStrela* NextShot(int32_t& position) {
    for (; position >= 0 && position < ShotSlots; ++position) {
        if (gShotPool[size_t(position)].inUse != 0) return &gShotPool[size_t(position++)];
    }
    return nullptr;
}

TStrela* FirstShot(int32_t& position) {
    position = 0;
    return NextShot(position);
}

TStrela* FreeShotSlot() {
    return FindFreeShot();
}

// The places in params and draw are a contract with LoadShot, which reads them back by number, so
// both must change together. The remaining time is left out because LoadShot works it out from the
// arrival tick.
flow::MissileRecord ShotRecord(const TStrela& s) {
    flow::MissileRecord r;
    r.params = {s.kind,    s.launchTick, s.arrivalTick, s.startX,        s.startY, s.startZ,  s.targetX,
                s.targetY, s.targetZ,    s.arc,         s.explosionKind, s.side,   s.shooter, s.seen != 0 ? 1 : 0};
    r.draw = {s.x, s.y, s.z, s.heading, s.explosionX, s.explosionY, s.explosionCorner, s.spreadA, s.spreadB};
    for (int32_t i = 0; i < TrailLength; ++i) {
        const ShotPoint& p = s.trail[size_t(i)];
        r.smoke[size_t(i)] = {p.x, p.y, p.z};
    }
    return r;
}

std::vector<flow::MissileRecord> SavedShots() {
    std::vector<flow::MissileRecord> saved;
    int32_t position = 0;
    for (TStrela* s = FirstShot(position); s != nullptr; s = NextShot(position)) saved.push_back(ShotRecord(*s));
    return saved;
}

void LoadShot(const flow::MissileRecord& r) {
    // The kind picks the shot's pictures and the corner its explosion's node: a record naming neither is passed
    // over.
    if (r.params[0] < 1 || r.params[0] > 9 || r.draw[6] < 0 || r.draw[6] > 6) return;
    TStrela* slot = FreeShotSlot();
    if (slot == nullptr) return;
    TStrela& s = *slot;
    s = TStrela{};
    s.kind = r.params[0];
    s.launchTick = r.params[1];
    s.arrivalTick = r.params[2];
    s.remaining = s.arrivalTick - world::CurrentTick;
    s.startX = r.params[3];
    s.startY = r.params[4];
    s.startZ = r.params[5];
    s.targetX = r.params[6];
    s.targetY = r.params[7];
    s.targetZ = r.params[8];
    s.arc = r.params[9];
    s.explosionKind = r.params[10];
    s.side = r.params[11];
    s.shooter = r.params[12];
    s.seen = r.params[13] != 0 ? 1 : 0;
    s.x = r.draw[0];
    s.y = r.draw[1];
    s.z = r.draw[2];
    s.heading = r.draw[3];
    s.explosionX = r.draw[4];
    s.explosionY = r.draw[5];
    s.explosionCorner = static_cast<uint8_t>(r.draw[6]);
    s.spreadA = r.draw[7];
    s.spreadB = r.draw[8];
    for (int32_t i = 0; i < TrailLength; ++i) {
        const std::array<int32_t, 3>& p = r.smoke[size_t(i)];
        s.trail[size_t(i)] = {p[0], p[1], p[2]};
    }
    s.inUse = 1;
}

// The move stage has to run before a new shot is drawn properly: LaunchShot leaves the heading at
// 0 and the trail empty.
void InstallShotStages() {
    OverlayStages& o = OverlayStageTable();
    o.clearShots = ClearShots;
    o.stepShots = MoveShots;
    o.drawShots = DrawShots;
}

// Puts in functions that do nothing rather than empty members, so the stages can still be called.
// Shots in the pool stay there.
void RemoveShotStages() {
    OverlayStages& o = OverlayStageTable();
    auto none = [] {};
    o.clearShots = none;
    o.stepShots = none;
    o.drawShots = none;
}

}  // namespace render
