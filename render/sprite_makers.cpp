/*
 * Builds the pictures of map objects for a frame. An object owns two pictures: a maker swaps them,
 * empties the current one, fills it, and compares it with the last frame's to decide whether a
 * redraw is needed. Crates, flags, corpses and environment are filled here from picture sets whose
 * slots are cached until the asset tables are loaded again, while humans, vehicles and buildings
 * get their frames from adder functions set from outside. Installing puts the makers into the view
 * stage hooks.
 */
#include "render/sprite_makers.h"

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "core/edition.h"
#include "core/rect.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "platform/rounding.h"
#include "render/object_layer.h"
#include "render/sprite_palettes.h"
#include "render/view_stages.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_environments.h"
#include "world/rules_vehicles.h"

namespace render {

namespace {

constexpr int32_t AimRefreshTicks = 15;
constexpr int32_t DitherLevel = 130;

// ---- Slots of the picture sets, kept while the asset tables stay loaded

// A slot found, or a miss noted with the size the table had then: a name is looked up again only when the table has
// grown since (an object's sprites loaded).
struct CachedSlot {
    const engine::AssetSlot* slot = nullptr;
    // No table reaches this size, so the first Resolve is sure to look the name up.
    size_t missAt = size_t(-1);
};

template <class Find>
const engine::AssetSlot* Resolve(CachedSlot& cached, size_t tableSize, Find find) {
    if (cached.slot != nullptr) return cached.slot;
    // A miss at 120 entries is answered without a search until the size is no longer 120. A slot
    // once found is returned without further checks.
    if (cached.missAt == tableSize) return nullptr;
    cached.slot = find();
    if (cached.slot == nullptr) cached.missAt = tableSize;
    return cached.slot;
}

struct MakerSlots {
    uint32_t generation = 0;
    bool valid = false;
    std::array<CachedSlot, 3> boxes;
    std::array<CachedSlot, 5> artefacts;
    CachedSlot cloth;
    CachedSlot pole;
    std::array<CachedSlot, 4> pools;
    std::array<CachedSlot, world::MaxEnvironment + 1> environment;
    std::map<int32_t, CachedSlot> chassis;
    std::map<std::tuple<int32_t, int32_t, int32_t>, CachedSlot> fallen;
};

// The slots of the tables now loaded; every slot of an earlier loading is forgotten first.
MakerSlots& MakerSlotTable() {
    static MakerSlots slots;
    const uint32_t generation = engine::AssetTablesGeneration();
    if (!slots.valid || slots.generation != generation) {
        // The cached pointers lead into the asset tables, so they must be dropped before the next
        // use once those have been loaded again.
        slots = MakerSlots{};
        slots.generation = generation;
        slots.valid = true;
    }
    return slots;
}

const engine::AssetSlot* General(CachedSlot& cached, const std::string& name) {
    return Resolve(cached, engine::GeneralAssetTables().byName.size(), [&] { return engine::GeneralAsset(name); });
}

// The name comes as a callable, so the string is built only when a lookup really happens and not
// on each call.
template <class Name>
const engine::AssetSlot* Object(CachedSlot& cached, Name name) {
    return Resolve(cached, engine::ObjectSpriteTable().size(), [&] { return engine::ObjectSprite(name()); });
}

const engine::TPicSet* SetOf(const engine::AssetSlot* slot) {
    return slot != nullptr ? slot->set.get() : nullptr;
}
const uint16_t* PaletteOf(const engine::AssetSlot* slot) {
    return slot != nullptr ? slot->palette.get() : nullptr;
}
bool Loaded(const engine::AssetSlot* slot) {
    return slot != nullptr && slot->set != nullptr && slot->set->Loaded();
}

// ---- Common steps

TRegPic& Pic(world::RegisteredPic& handle) {
    return *static_cast<TRegPic*>(handle.get());
}

void EnsurePictures(world::RegisteredPic& a, world::RegisteredPic& b, std::string_view name) {
    if (!a) a = CreateRegPic(name);
    if (!b) b = CreateRegPic(name);
}

struct PictureFlags {
    bool zCount;
    bool zFrameMode;
    bool skipA;
};

// Mode and flags are written on each start, because the two pictures change roles from frame to
// frame and the swap hands back the older one.
TRegPic& StartPicture(world::RegisteredPic& current, world::RegisteredPic& previous, uint8_t mode, PictureFlags flags) {
    TRegPic& pic = SwapObjectPictures(current, previous);
    pic.paletteMode = mode;
    pic.zCount = flags.zCount;
    pic.zFrameMode = flags.zFrameMode;
    pic.skipA = flags.skipA;
    return pic;
}

// The hex centre widened by the margins meets the view.
bool HexOnView(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const world::ScreenPos c = world::HexToScreen(x, y);
    return world::RectOnView(core::Rectangle{c.x - left, c.y - top, c.x + right, c.y + bottom});
}

void FinishPicture(TRegPic& pic, world::RegisteredPic& previous) {
    CompareObjectPictures(pic, static_cast<const TRegPic*>(previous.get()));
}

// The result steers DrawObjectPicture: 0 draws plainly, 4 draws nothing, and the rest draw
// dithered. With activity 43 a human of the player's team is therefore dithered and one of another
// side is not drawn.
int32_t HumanExtraPasses(const world::tclovek& human) {
    if (human.activity == 43) return world::IsPlayerTeamSide(human.side) ? 2 : 4;
    if (human.activity == 42) {
        static constexpr int32_t Cycle[4] = {3, 2, 1, 2};
        // Five ticks per step and 20 per cycle: tick 12 has index 2 and gives 1.
        return Cycle[(world::CurrentTick / 5) % 4];
    }
    return 0;
}

void SetAim(world::tmapobject& object, int32_t x, int32_t y, int32_t z) {
    object.aimX = x;
    object.aimY = y;
    object.aimZ = z;
}

}  // namespace

// Holds the one table of adders. A member left empty makes its maker produce a picture without
// frames.
SpriteFrameAdders& FrameAdders() {
    static SpriteFrameAdders adders;
    return adders;
}

void ResetFrameAdders() {
    FrameAdders() = SpriteFrameAdders{};
}

// Both handles must hold a picture. The swap exchanges the handles, not the contents, and the
// picture that was previous is then cleared for the new frame.
TRegPic& SwapObjectPictures(world::RegisteredPic& current, world::RegisteredPic& previous) {
    std::swap(current, previous);
    TRegPic& pic = Pic(current);
    pic.Clear();
    return pic;
}

void CompareObjectPictures(TRegPic& current, const TRegPic* previous) {
    // Bounds kept current, so that the next frame's comparison stores this frame's real bounds.
    current.ComputeBounds();
    if (current.SameAs(previous)) {
        current.redraw = false;
        return;
    }
    current.redraw = true;
    if (previous != nullptr) StoreRegPicBounds(current, *previous);
}

void DrawObjectPicture(engine::TLayer* layer, TRegPic& pic) {
    if (pic.extraPasses == 4) return;
    if (pic.extraPasses == 0)
        pic.Draw(layer);
    else
        pic.DrawZ(layer, DitherLevel);
}

// Takes just the pictures that DrawObjectPicture draws plainly; the others are dithered or left
// out there already.
void DrawObjectPictureDither(engine::TLayer* layer, TRegPic& pic) {
    if (pic.extraPasses == 0) pic.DrawZ(layer, DitherLevel);
}

// Goes straight from the point in elements 1 and 2 to the one in 3 and 4, by elapsed over
// duration: from 100 to 140 with 3 of 8 done gives 115. A duration below 1 counts as 1, which
// avoids a division by zero.
void StepScreenPos(const world::tmapobject& object, int32_t& x, int32_t& y) {
    const int32_t duration = object.activityValue1 < 1 ? 1 : object.activityValue1;
    const int32_t elapsed = object.activityValue2;
    const world::IndexedArray<int32_t, 1, 4>& p = object.fromToXY;
    x = p[1] + (p[3] - p[1]) * elapsed / duration;
    y = p[2] + (p[4] - p[2]) * elapsed / duration;
}

// Works at most once in 15 ticks per object, timed by aimTick. The human and vehicle makers do not
// wait for it and compute the screen position whenever they run.
void UpdateObjectScreenPos(world::tmapobject& object) {
    if (world::CurrentTick < object.aimTick + AimRefreshTicks) return;
    object.aimTick = world::CurrentTick;
    switch (object.kind) {
        case world::ObjectKind::Human:
        case world::ObjectKind::Vehicle:
            StepScreenPos(object, object.screenX, object.screenY);
            SetAim(object, object.screenX, object.screenY - 40, 72);
            break;
        case world::ObjectKind::Building: {
            const world::ScreenPos c = world::HexToScreen(object.x, object.y);
            object.screenX = c.x;
            object.screenY = c.y;
            if (core::CurrentEdition().small)
                SetAim(object, c.x, c.y - 20, 52);
            else
                SetAim(object, c.x, c.y - 30, 62);
            break;
        }
        case world::ObjectKind::Crate: {
            const world::ScreenPos c = world::HexToScreen(object.x, object.y);
            object.screenX = c.x;
            object.screenY = c.y;
            break;
        }
        default: break;
    }
}

// ---- The makers of the big kinds

void MakeHumanSprite(world::tclovek& human, uint8_t mode) {
    EnsurePictures(human.pic1, human.pic2, "clovek ");
    StepScreenPos(human, human.screenX, human.screenY);
    TRegPic& pic = StartPicture(human.pic1, human.pic2, mode, {true, true, false});
    pic.extraPasses = HumanExtraPasses(human);
    if (mode != DrawNotSeen && FrameAdders().addHumanFrames) FrameAdders().addHumanFrames(pic, human, mode);
    FinishPicture(pic, human.pic2);
    // The object's own mark forces a redraw even when both pictures are equal.
    if (human.changed) pic.redraw = true;
}

void MakeVehicleSprite(world::tvehicle& vehicle, uint8_t mode) {
    EnsurePictures(vehicle.pic1, vehicle.pic2, "clovek ");
    StepScreenPos(vehicle, vehicle.screenX, vehicle.screenY);
    TRegPic& pic = StartPicture(vehicle.pic1, vehicle.pic2, mode, {false, true, false});
    if (HexOnView(vehicle.x, vehicle.y, 400, 400, 400, 400)) {
        if (FrameAdders().addVehicleFrames) FrameAdders().addVehicleFrames(pic, vehicle, mode);
    } else {
        SetAim(vehicle, vehicle.screenX, vehicle.screenY, 52);
    }
    FinishPicture(pic, vehicle.pic2);
    if (vehicle.changed) pic.redraw = true;
    // Emptied only after the comparison, which therefore saw the frames that were added regardless
    // of the mode; the next frame compares against an empty picture.
    if (mode == DrawNotSeen) pic.Clear();
}

void MakeBuildingSprite(world::tbuilding& building, uint8_t mode) {
    // The name is put together only when a picture is missing. A type outside the table leaves
    // just the prefix.
    if (!building.pic1 || !building.pic2) {
        std::string name = "budova ";
        if (building.buildingType >= 1 && building.buildingType <= world::MaxBuilding)
            name += world::PickLanguageText(world::DefBuildings.building[building.buildingType].name);
        EnsurePictures(building.pic1, building.pic2, name);
    }
    TRegPic& pic = StartPicture(building.pic1, building.pic2, mode, {false, false, true});
    if (mode != DrawNotSeen && HexOnView(building.x, building.y, 500, 500, 500, 500)) {
        if (FrameAdders().addBuildingFrames) FrameAdders().addBuildingFrames(pic, building, mode);
    } else {
        // No adder runs on this path, so the screen position and the aim point are set here, both
        // to the hex centre.
        const world::ScreenPos c = world::HexToScreen(building.x, building.y);
        building.screenX = c.x;
        building.screenY = c.y;
        SetAim(building, c.x, c.y, 52);
    }
    FinishPicture(pic, building.pic2);
    if (building.changed) pic.redraw = true;
}

// ---- The small kinds

void MakeCrateSprite(world::tmapobject& crate, uint8_t mode) {
    EnsurePictures(crate.pic1, crate.pic2, "bedna ");
    TRegPic& pic = StartPicture(crate.pic1, crate.pic2, mode, {true, true, false});
    if (mode != DrawNotSeen && HexOnView(crate.x, crate.y, 80, 80, 80, 80)) AddCrateFrames(pic, crate);
    FinishPicture(pic, crate.pic2);
}

void MakeFlagSprite(world::tbattleflag& flag, uint8_t mode) {
    // Unlike the crate maker, this one creates no pictures: with either missing it does nothing.
    // The corpse and environment makers below do the same.
    if (!flag.pic1 || !flag.pic2) return;
    TRegPic& pic = StartPicture(flag.pic1, flag.pic2, mode, {false, true, false});
    int32_t number = 0;
    // The number is found by the flag's address in the table, counted from 1; it stays 0 for a
    // flag that is not in the table.
    for (int32_t n = 1; n <= world::BattleFlagCount && number == 0; ++n)
        if (&world::BattleFlagTable[n] == &flag) number = n;
    if (mode != DrawNotSeen) AddFlagFrames(pic, flag, number);
    FinishPicture(pic, flag.pic2);
}

void MakeCorpseSprite(world::tcorpse& corpse, uint8_t mode) {
    if (!corpse.pic1 || !corpse.pic2) return;
    TRegPic& pic = StartPicture(corpse.pic1, corpse.pic2, mode, {false, true, false});
    if (mode != DrawNotSeen && HexOnView(corpse.x, corpse.y, 200, 200, 200, 200)) AddCorpseFrames(pic, corpse);
    FinishPicture(pic, corpse.pic2);
}

void MakeEnvironmentSprite(world::tenvelement& element, uint8_t mode) {
    if (!element.pic1 || !element.pic2) return;
    TRegPic& pic = StartPicture(element.pic1, element.pic2, mode, {false, false, false});
    // The mode is not asked here: an unseen element gets its frames too, and the mode only reaches
    // the picture as its paletteMode.
    if (HexOnView(element.x, element.y, 300, 500, 300, 300)) AddEnvironmentFrames(pic, element);
    FinishPicture(pic, element.pic2);
}

void AddCrateFrames(TRegPic& pic, world::tmapobject& crate) {
    const auto& c = static_cast<const world::tcrate&>(crate);
    if (world::CurrentTick < c.appearTick()) return;
    const world::ScreenPos at = world::HexToScreen(crate.x, crate.y);
    crate.screenX = at.x;
    crate.screenY = at.y;
    MakerSlots& slots = MakerSlotTable();
    const engine::AssetSlot* slot = nullptr;
    int32_t frame = 1;
    if (crate.material >= world::Material::Cans && crate.material <= world::Material::Aldurite) {
        const int32_t m = crate.material;
        slot = General(slots.boxes[size_t(m - 1)], "misc\\box" + std::to_string(m));
        // Five frames for each direction, the largest amount first: direction 2 gives 11 with
        // amount 5 and 15 with amount 1.
        frame = 5 * crate.dir + 6 - c.amount();
    } else if (crate.material == world::Material::Artefact) {
        const int32_t number = c.amount();
        if (number < 1 || number > 5) return;
        slot = General(slots.artefacts[size_t(number - 1)], "misc\\art" + std::to_string(number));
    } else {
        return;
    }
    // The frame is passed on as 16 bits. The test also drops amounts above 5 in direction 0, where
    // 6 - amount falls below 1.
    if (frame < 1 || frame > 0xFFFF) return;
    pic.AddItem(at.x, at.y, PaletteOf(slot), uint16_t(frame), SetOf(slot), 32);
}

// A value of 0 gives 20 pixels and 100 gives 60; the small edition takes two thirds of that, so 13
// and 40.
int32_t FlagClothHeight(int32_t p) {
    int32_t h = int32_t(platform::RoundHalfEven(p * 4 / 10.0)) + 20;
    if (core::CurrentEdition().small) h = h * 8 / 12;
    return h;
}

void AddFlagFrames(TRegPic& pic, const world::tbattleflag& flag, int32_t flagNumber) {
    const world::ScreenPos at = world::HexToScreen(flag.x, flag.y);
    const int32_t h = FlagClothHeight(flag.params[5]);
    MakerSlots& slots = MakerSlotTable();
    const engine::AssetSlot* cloth = General(slots.cloth, "misc\\vlajka-vlajka");
    // The frame count is read from the set, so a cloth that is not loaded is left out, while the
    // pole is still added.
    if (Loaded(cloth)) {
        const int32_t frames = cloth->set->MaxFrame();
        if (frames > 0) {
            // Six ticks per frame, over and over: with 5 frames, tick 40 gives 6 mod 5 + 1 = 2.
            const int32_t frame = (world::CurrentTick / 6) % frames + 1;
            // The last argument grows by the h that y loses, so their sum stays at.y + 32, as for
            // the pole.
            pic.AddItem(at.x, at.y - h, BattleFlagPalette(flagNumber), uint16_t(frame), cloth->set.get(), h + 32);
        }
    }
    const engine::AssetSlot* pole = General(slots.pole, "misc\\vlajka-zerd");
    pic.AddItem(at.x, at.y, PaletteOf(pole), 1, SetOf(pole), 32);
}

// The frame grows to p + 1 by age 49, holds until 999, then shrinks while the sink grows. With p =
// 10, age 24 gives frame 6, age 500 gives 11, and age 5500 gives frame 6 with sink 7. Far beyond
// age 10000 the frame would turn negative and is held at 0, for which AddCorpseFrames adds no
// pool.
CorpsePool CorpsePoolAt(int32_t a, int32_t p) {
    if (a < 50) return {(a + 1) * p / 50 + 1, 0};
    if (a < 1000) return {p + 1, 0};
    const int32_t c = (10000 - a) * p / 9000 + 1;
    return {c < 0 ? 0 : c, (a - 1000) * 16 / 10000};
}

void AddCorpseFrames(TRegPic& pic, const world::tcorpse& corpse) {
    const CorpsePool pool = CorpsePoolAt(corpse.age, corpse.corpseLook);
    MakerSlots& slots = MakerSlotTable();
    const engine::AssetSlot* body = nullptr;
    int32_t frame = 0;
    if (corpse.chassis != 0) {
        const int32_t chassis = corpse.chassis;
        body = Object(slots.chassis[chassis], [chassis] {
            if (chassis > world::MaxChassis) return std::string();
            return engine::GraphicsFolder("vehicles") + "p-" + world::DefVehicles.chassis[size_t(chassis)].symbol;
        });
        // Direction 0 gives frame 89 and direction 2 gives 267, the last of each 89; the people
        // below count in twelves.
        frame = 89 * corpse.dir + 89;
    } else {
        const int32_t nation = corpse.nation, humanClass = corpse.humanClass, gender = corpse.gender;
        body = Object(slots.fallen[{nation, humanClass, gender}], [=] {
            const std::string picture = engine::HumanPictureName(humanClass, nation, gender);
            return picture.empty() ? std::string() : engine::GraphicsFolder("people") + picture + "-fal";
        });
        frame = 12 * corpse.dir + 12;
    }
    if (!Loaded(body)) return;
    if (pool.frame > 0 && corpse.picVariant >= 1 && corpse.picVariant <= 4) {
        const engine::AssetSlot* set =
            General(slots.pools[size_t(corpse.picVariant - 1)], "misc\\crew" + std::to_string(corpse.picVariant));
        pic.AddItem(corpse.ownScreen.x, corpse.ownScreen.y, PaletteOf(set), uint16_t(pool.frame), SetOf(set), 32);
    }
    // The body moves down by the sink and the last argument drops by the same amount, so their sum
    // is unchanged.
    pic.AddItem(corpse.fromScreen.x, corpse.fromScreen.y + pool.sink, CorpsePalette(corpse), uint16_t(frame),
                body->set.get(), 32 - pool.sink);
}

void AddEnvironmentFrames(TRegPic& pic, const world::tenvelement& element) {
    const int32_t set = element.set;
    if (set < 1 || set > world::MaxEnvironment) return;
    const world::tdefenviroment& rules = world::DefEnvironments.element[size_t(set)];
    if (rules.type != 2 && rules.type != 3) return;
    const int32_t variant = element.variant;
    if (variant < 1 || variant > world::MaxEnvironmentPicture) return;
    const engine::AssetSlot* slot = Object(MakerSlotTable().environment[size_t(set)], [&rules] {
        return engine::GraphicsFolder("enviroment") + world::DefEnvironments.symbol + "-" + rules.name;
    });
    if (slot == nullptr) return;
    // This is the first frame of the variant's run: with animCount 8, variant 3 gives 17.
    const int32_t frame = rules.animCount * (variant - 1) + 1;
    if (frame < 1 || frame > 0xFFFF) return;
    const std::array<int32_t, 2>& offset = rules.pictureOffset[size_t(variant - 1)];
    const world::ScreenPos at = world::HexToScreen(element.x, element.y);
    const int32_t x = at.x + offset[0], y = at.y + offset[1];
    // Type 2 gets a shadow of the same frame first, without a palette and with 82 in place of 32
    // as the last argument.
    if (rules.type == 2) pic.AddItem(x, y, nullptr, uint16_t(frame), slot->shadow.get(), 82);
    pic.AddItem(x, y, slot->palette.get(), uint16_t(frame), slot->set.get(), 32);
}

void InstallSpriteMakers() {
    ViewStageHooks& s = ViewStages();
    s.updateObjectScreenPos = UpdateObjectScreenPos;
    s.makeHumanSprite = MakeHumanSprite;
    s.makeVehicleSprite = MakeVehicleSprite;
    s.makeBuildingSprite = MakeBuildingSprite;
    s.makeCrateSprite = MakeCrateSprite;
    s.makeFlagSprite = MakeFlagSprite;
    s.makeCorpseSprite = MakeCorpseSprite;
    s.makeEnvironmentSprite = MakeEnvironmentSprite;
}

// Each hook gets an empty function rather than none, so calling it after the removal does nothing.
void RemoveSpriteMakers() {
    ViewStageHooks& s = ViewStages();
    s.updateObjectScreenPos = [](world::tmapobject&) {};
    s.makeHumanSprite = [](world::tclovek&, uint8_t) {};
    s.makeVehicleSprite = [](world::tvehicle&, uint8_t) {};
    s.makeBuildingSprite = [](world::tbuilding&, uint8_t) {};
    s.makeCrateSprite = [](world::tmapobject&, uint8_t) {};
    s.makeCorpseSprite = [](world::tcorpse&, uint8_t) {};
    s.makeFlagSprite = [](world::tbattleflag&, uint8_t) {};
    s.makeEnvironmentSprite = [](world::tenvelement&, uint8_t) {};
}

}  // namespace render
