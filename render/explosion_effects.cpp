/*
 * Runs two kinds of passing effect over the map: explosions in a fixed pool of slots and warps in
 * a list. Starting an explosion plays a sound, looks up the row of its kind for the ground under
 * it, picks an animation and may leave a spot; the tick then advances its frame and frees the
 * slot, and drawing turns active slots into overlay items. Both effects reach the frame loop
 * through function pointers set by the install call. The slot number matters beyond storage, as it
 * decides on which ticks an ordinary explosion may move.
 */
#include "render/explosion_effects.h"

#include <algorithm>

#include "core/file_list.h"
#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/pic_set.h"
#include "engine/sound_system.h"
#include "render/effect_ages.h"
#include "render/ground_spots.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/view_stages.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_effects.h"

namespace render {

namespace {

// One row of the kinds' table. Several kinds share a folder and so draw from the same sounds,
// while their animation, mode and spot differ.
struct KindEntry {
    const char* folder;
    // On land and on water.
    ExplosionKindRow land;
    ExplosionKindRow water;
};

// Kind k at index k. Mode -1: the caller's.
constexpr KindEntry Kinds[ExplosionKinds + 1] = {
    {"", {}, {}},
    {"VehicleExpl", {1, -1, 2}, {1, -1, 2}},
    {"GunHit", {2, 1, 1}, {3, 0, 0}},
    {"MortarHit", {4, 1, 1}, {5, 0, 0}},
    {"Materialization", {6, -1, 0}, {6, -1, 0}},
    {"MineExpl", {1, 0, 2}, {1, 0, 2}},
    {"Other", {0, -1, 0}, {0, -1, 0}},
    {"SibRocketHit", {AlduriumClass, -1, 4}, {AlduriumClass, -1, 4}},
    {"BuildingExpl", {8, -1, 4}, {8, -1, 4}},
    {"MortarHit", {9, 0, 0}, {9, 0, 0}},
    {"BuildingExpl", {10, -1, 3}, {10, -1, 3}},
    {"VehicleExpl", {11, 0, 2}, {11, 0, 2}},
    {"MineExpl", {12, 0, 2}, {12, 0, 2}},
    {"MortarHit", {13, 0, 0}, {13, 0, 0}},
};

constexpr const char* SoundRoot = "Effects\\Explosions\\";

// Keeps the last two decimal digits with a leading zero: 7 gives "07".
std::string TwoDigits(int32_t n) {
    return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10);
}

const engine::TPicSet* LoadedSet(const std::string& editionFreeName) {
    const engine::AssetSlot* slot = engine::GeneralAsset(editionFreeName);
    if (slot == nullptr || slot->set == nullptr || !slot->set->Loaded()) return nullptr;
    return slot->set.get();
}

const engine::TPicSet* AnimSet(int32_t anim) {
    // The range is tested before the number indexes DefExplosions.
    if (anim < 1 || anim > world::MaxExplosion) return nullptr;
    return LoadedSet("efects\\explosions\\" + world::DefExplosions[size_t(anim)].name);
}

// Each step of this sequence is a picture set of its own, so step 7 names "sib_new_07.gma".
const engine::TPicSet* AlduriumSet(int32_t step) {
    return LoadedSet("efects\\sib\\sib_new_" + TwoDigits(step) + ".gma");
}

const engine::TPicSet* WarpSet() {
    return LoadedSet("efects\\warp\\warp2.gmt");
}

int32_t PlayerTeam() {
    return world::SideTeam[world::PlayerSide];
}

// A unit the player's team sees stands on the hex.
bool SeenOccupant(int32_t x, int32_t y) {
    // The cell is read without a bounds test: the caller must have checked that the hex is on the
    // map, as AddExplosion does.
    const world::tmapobject* occupant = world::MapCell(x, y).occupant;
    const int32_t team = PlayerTeam();
    // The team's range is tested before it indexes seenBy; a team outside 0..8 sees no occupant.
    return occupant != nullptr && team >= 0 && team <= 8 && occupant->seenBy[team] != 0;
}

int32_t FirstFreeSlot() {
    const ExplosionPoolArray& pool = ExplosionPool();
    for (int32_t i = 0; i < ExplosionSlots; ++i)
        if (!pool[size_t(i)].active) return i;
    return -1;
}

void PlaySound(int32_t x, int32_t y, int32_t kind) {
    if (kind < 1 || kind > ExplosionKinds) return;
    const std::vector<std::string>& files = ExplosionSounds()[size_t(kind)];
    if (files.empty()) return;
    // Only a machine whose sound pack has the files draws: the machine-local stream, never a shared one.
    const int32_t pick = core::MachineLocalRandom(static_cast<int32_t>(files.size()));
    const std::string file = std::string(Kinds[kind].folder) + "\\" + files[size_t(pick)];
    const world::ScreenPos at = world::HexToScreen(x, y);
    // Kind 4 is the materialisation, the one kind played without a position.
    CurrentEffectSoundHooks().PlayExplosionSound(file, kind != 4, at.x, at.y);
}

EffectSoundHooks gNeutralSounds;
// Never null: SetEffectSoundHooks puts the neutral device in place of a null pointer, so callers
// need no test.
EffectSoundHooks* gSounds = &gNeutralSounds;

}  // namespace

ExplosionKindRow ExplosionKindAt(int32_t kind, bool water) {
    // The default row has animation class 0, which makes AddExplosion give its slot back.
    if (kind < 1 || kind > ExplosionKinds) return {};
    return water ? Kinds[kind].water : Kinds[kind].land;
}

std::string_view ExplosionSoundFolder(int32_t kind) {
    if (kind < 1 || kind > ExplosionKinds) return {};
    return Kinds[kind].folder;
}

bool HexIsWater(int32_t x, int32_t y) {
    // Off the map counts as land, and the test has to come before the cell is read.
    if (!world::IsHexOnMap(x, y)) return false;
    const uint8_t ground = world::MapCell(x, y).ground;
    return ground == 4 || ground == 5;
}

ExplosionPoolArray& ExplosionPool() {
    static ExplosionPoolArray pool;
    return pool;
}

void AddExplosion(int32_t x, int32_t y, int32_t corner, int32_t kind, int32_t mode, int32_t frame, bool noFogCheck) {
    // The slot and the hex are checked before anything else happens, so a refused explosion makes
    // no sound, takes no random number and leaves no spot.
    const int32_t slot = FirstFreeSlot();
    if (slot < 0 || !world::IsHexOnMap(x, y)) return;
    PlaySound(x, y, kind);
    Explosion& e = ExplosionPool()[size_t(slot)];
    e.active = true;
    e.x = x;
    e.y = y;
    e.corner = corner;
    e.mode = static_cast<uint8_t>(mode);
    e.frame = static_cast<uint8_t>(frame);
    const ExplosionKindRow row = ExplosionKindAt(kind, HexIsWater(x, y));
    // A kind without an animation, such as 6, ends here with its sound already started; the slot
    // goes back at once.
    if (row.animClass == 0) {
        e.active = false;
        return;
    }
    // The animation is drawn and the spot added before the fog is asked about. Moving the fog test
    // up would make the number of draws from stream 17 depend on what the local player sees.
    e.anim = row.animClass == AlduriumClass ? AlduriumAnim : PickExplosionAnim(row.animClass);
    // A table mode of 0 or more overrides the caller's. Kind 2 on land is drawn in mode 1, on
    // water in mode 0, while kind 1 keeps whatever was passed in.
    if (row.mode >= 0) e.mode = static_cast<uint8_t>(row.mode);
    if (row.spotKind != 0) AddSpot(x, y, corner, row.spotKind);
    // Under fog the slot survives only with noFogCheck, RevealAll at 2 or a seen unit on the hex.
    // A RevealAll of 1 is not enough here, though it is for AddWarpEffect.
    if (!noFogCheck && world::GetHexFog(x, y) != 0 && world::RevealAll != 2 && !SeenOccupant(x, y)) e.active = false;
}

void AddMaterializationEffect(int32_t x, int32_t y, bool noFogCheck) {
    AddExplosion(x, y, 6, 4, 0, 0, noFogCheck);
}

int32_t PickExplosionAnim(int32_t animClass) {
    const int32_t n = std::clamp(world::ExplosionCount, 0, world::MaxExplosion);
    // Drawn before the class is checked, so a class out of range uses up a number of stream 17 as
    // well.
    const int32_t r = core::RandomStream17(n);
    if (animClass < 1 || animClass > world::MaxExplosionType) return 1;
    for (int32_t k = 1; k <= n; ++k) {
        // Walks the whole table once, starting after the drawn place and wrapping round. With n 5
        // and r 3 the entries come in the order 5, 1, 2, 3, 4.
        const int32_t entry = (r + k) % n + 1;
        if (world::DefExplosions[size_t(entry)].type[size_t(animClass - 1)]) return entry;
    }
    return 1;
}

void ClearExplosions() {
    for (Explosion& e : ExplosionPool()) e = Explosion{};
}

void ExplosionTick() {
    const int32_t t = world::CurrentTick;
    ExplosionPoolArray& pool = ExplosionPool();
    for (int32_t slot = 0; slot < ExplosionSlots; ++slot) {
        Explosion& e = pool[size_t(slot)];
        if (!e.active) continue;
        if (e.anim == AlduriumAnim) {
            if (e.frame < AlduriumSteps) {
                // Visited every tick but raised only on each fourth, so a sequence started at
                // frame 0 runs for about 120 ticks.
                if (t % 4 == 0) ++e.frame;
            } else {
                e.active = false;
            }
            continue;
        }
        // A slot is visited every third tick: on tick 10 these are slots 2, 5, 8 and so on. The
        // unsigned sum keeps the remainder from being negative.
        if ((uint32_t(slot) + uint32_t(t)) % 3 != 0) continue;
        const engine::TPicSet* set = AnimSet(e.anim);
        // A set that is not loaded counts as 0 frames, so the slot is freed on this visit instead
        // of staying taken.
        const int32_t frames = set != nullptr ? set->MaxFrame() : 0;
        if (e.frame < frames) {
            // A SPEED of 0 would have no step at all: it steps as 1. A SPEED that is a multiple of 3 never meets
            // the visits of a slot that is not itself a multiple of 3, which would keep its slot for ever: its ticks
            // are counted from the slot's visits instead, so it still takes SPEED ticks a frame.
            const int32_t speed = std::max(world::DefExplosions[size_t(e.anim)].speed, 1);
            // Slot 1 is visited on ticks 2, 5, 8, 11; with SPEED 6 its shift of 1 makes it step on
            // 5, 11, 17. A SPEED that is no multiple of 3 steps only when both conditions meet:
            // SPEED 4 takes 12 ticks a frame.
            const uint32_t shift = speed % 3 == 0 ? uint32_t(slot) % 3 : 0;
            if ((uint32_t(t) + shift) % uint32_t(speed) == 0) ++e.frame;
        } else {
            // Reached on the visit after the last frame was set, so that frame stays on view for
            // three ticks.
            e.active = false;
        }
    }
}

void DrawExplosions() {
    const ExplosionPoolArray& pool = ExplosionPool();
    for (int32_t slot = ExplosionSlots - 1; slot >= 0; --slot) {
        const Explosion& e = pool[size_t(slot)];
        // An explosion started at frame 0 stays invisible until ExplosionTick has raised it once.
        if (!e.active || e.frame == 0) continue;
        const world::NodePos node = world::HexCornerNode(e.x, e.y, e.corner);
        const world::ScreenPos p = world::NodeScreenPos(node.nx, node.ny);
        const int32_t x = p.x - world::ViewOrigin.x;
        const int32_t y = p.y - world::ViewOrigin.y;
        if (e.anim == AlduriumAnim) {
            // Steps 29 and 30 still hold the slot but add no pictures.
            if (e.frame >= AlduriumSteps - 1) continue;
            const engine::TPicSet* set = AlduriumSet(e.frame);
            if (set == nullptr) continue;
            // The step chose the set, so all frames of the set are laid over one another at the
            // same point.
            for (int32_t f = 1; f <= set->MaxFrame(); ++f) OverlayAddPic(x, y, set, f, nullptr);
            continue;
        }
        const engine::TPicSet* set = AnimSet(e.anim);
        switch (e.mode) {
            case 0: OverlayAddPic(x, y, set, e.frame, nullptr); break;
            case 1: OverlayAddPicZ(x, y, ExplosionDepth, set, e.frame, nullptr); break;
            case 2: OverlayAddPicZ(x, y, -ExplosionDepth, set, e.frame, nullptr); break;
            default: break;
        }
    }
}

std::vector<ExplosionValues> SavedExplosions() {
    std::vector<ExplosionValues> saved;
    // LoadExplosion reads these values by index, so their order is part of the saved format and
    // must change in both places together.
    for (const Explosion& e : ExplosionPool())
        if (e.active) saved.push_back({e.x, e.y, e.corner, e.anim, e.frame, e.mode});
    return saved;
}

// The slot number is not among the values. An explosion saved from slot 7 into an empty pool comes
// back in slot 0, and with it moves on other ticks than before.
void LoadExplosion(const ExplosionValues& v) {
    const int32_t corner = v[2], anim = v[3];
    // The drawing takes the hex's corner node and the animation's set: a record naming neither safely is dropped.
    if (!world::IsHexOnMap(v[0], v[1]) || corner < 0 || corner > 6) return;
    if (anim != AlduriumAnim && (anim < 1 || anim > world::MaxExplosion)) return;
    const int32_t slot = FirstFreeSlot();
    if (slot < 0) return;
    Explosion& e = ExplosionPool()[size_t(slot)];
    e.active = true;
    e.x = v[0];
    e.y = v[1];
    e.corner = corner;
    e.anim = anim;
    e.frame = static_cast<uint8_t>(v[4]);
    e.mode = static_cast<uint8_t>(v[5]);
}

ExplosionSoundLists& ExplosionSounds() {
    static ExplosionSoundLists lists;
    return lists;
}

void LoadExplosionSounds() {
    ExplosionSoundLists& lists = ExplosionSounds();
    // Cleared before the sound unit is asked, so a second load adds no duplicates and a closed
    // sound pack leaves no old names behind.
    for (std::vector<std::string>& list : lists) list.clear();
    if (!engine::SoundUnitStarted()) return;
    for (int32_t kind = 1; kind <= ExplosionKinds; ++kind) {
        const core::TFileList files =
            core::ListPakFiles(engine::SoundPak(), std::string(SoundRoot) + Kinds[kind].folder, "*.wav");
        // Only the file name is kept; PlaySound puts the kind's folder in front.
        for (size_t i = 0; i < files.Count(); ++i) lists[size_t(kind)].push_back(files.Get(i).name);
    }
}

void EffectSoundHooks::PlayExplosionSound(std::string_view, bool, int32_t, int32_t) {}

EffectSoundHooks& CurrentEffectSoundHooks() {
    return *gSounds;
}

void SetEffectSoundHooks(EffectSoundHooks* hooks) {
    // The pointer is borrowed, not owned: the hooks object must outlive its use here, and its
    // owner should pass null before destroying it.
    gSounds = hooks != nullptr ? hooks : &gNeutralSounds;
}

std::vector<WarpEffect>& WarpList() {
    static std::vector<WarpEffect> list = [] {
        std::vector<WarpEffect> v;
        // Room for the full number at once: while entries come through AddWarpEffect, which stops
        // at WarpSlots, the vector does not reallocate.
        v.reserve(WarpSlots);
        return v;
    }();
    return list;
}

void AddWarpEffect(int32_t x, int32_t y) {
    std::vector<WarpEffect>& list = WarpList();
    if (int32_t(list.size()) >= WarpSlots || !world::IsHexOnMap(x, y)) return;
    // Unlike an explosion, a warp hidden by fog is not rescued by a seen unit on the hex.
    if (world::GetHexFog(x, y) != 0 && world::RevealAll == 0) return;
    const world::ScreenPos p = world::HexToScreen(x, y);
    list.push_back({p.x, p.y - 30, 0, WarpDuration, 0});
}

void ClearWarpEffects() {
    WarpList().clear();
}

void WarpTick() {
    // A warp lives through ages 0 to 59 and goes when it reaches 60. Removal moves the last entry
    // forward, so list order is not the order of starting.
    AgeEffects(WarpList());
}

void DrawWarpEffects() {
    const engine::TPicSet* set = WarpSet();
    if (set == nullptr) return;
    for (const WarpEffect& w : WarpList()) {
        // Spreads the frames evenly over the duration. With 8 frames and duration 60, age 30 gives
        // frame 5 and age 59 gives frame 8; as age stays below duration, the result does not pass
        // the last frame. A duration of 0 would divide by zero.
        const int32_t frame = w.duration > 0 ? set->MaxFrame() * w.age / w.duration + 1 : 1;
        OverlayAddPicOpaque(w.x - world::ViewOrigin.x, w.y - world::ViewOrigin.y, set, frame);
    }
}

void InstallExplosionStages() {
    OverlayStages& o = OverlayStageTable();
    o.stepExplosions = ExplosionTick;
    o.drawExplosions = DrawExplosions;
    o.clearWarpEffects = ClearWarpEffects;
    o.stepWarpEffects = WarpTick;
    o.drawWarpEffects = DrawWarpEffects;
    // Only two members of the view's hooks are taken over, and removal restores just those two, so
    // hooks set by others stay.
    ViewStageHooks& v = ViewStages();
    v.clearExplosions = ClearExplosions;
    v.groundSpotPictures = AddSpotPictures;
}

void RemoveExplosionStages() {
    OverlayStages& o = OverlayStageTable();
    // The overlay members get a function that does nothing rather than null, so they stay
    // callable.
    auto none = [] {};
    o.stepExplosions = none;
    o.drawExplosions = none;
    o.clearWarpEffects = none;
    o.stepWarpEffects = none;
    o.drawWarpEffects = none;
    const ViewStageHooks neutral = NeutralViewStages();
    ViewStageHooks& v = ViewStages();
    v.clearExplosions = neutral.clearExplosions;
    v.groundSpotPictures = neutral.groundSpotPictures;
}

}  // namespace render
