// Building sprites: the record a piece shows (construction and damage phases, the masks), the animated elements (loops,
// back-and-forth runs, turrets with their weapon and gunner, shared effect sets and their depths), the firing slots
// of soldiers in a barracks, the extensions of a lab, and a building whose lives are above its maximum.
#include "render/building_sprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/frame_encode.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/object_layer.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/world_reset.h"

namespace render {
namespace building_tests {
namespace {

// Every frame is the same opaque 2 x 2 picture, so tests tell frames apart by number and not by
// pixels. The type letter goes both to the frame encoder and into the set file, and the two must
// agree for the frames to be decoded. The hot spots are repeated in each frame.
std::vector<uint8_t> MarkedSet(int32_t frames, const std::vector<int16_t>& hotSpots, char type = 'Z') {
    engine::FramePicture pic(2, 2);
    for (engine::FramePixel& p : pic.pixels) {
        p.opaque = true;
        p.index = 5;
    }
    std::vector<fixtures::SetFrame> list;
    for (int32_t i = 0; i < frames; ++i) list.push_back({2, 2, 0, 0, hotSpots, engine::EncodeFrame(type, pic)});
    return fixtures::SetFile(type, list);
}

// These type numbers index DefBuildings.building and also the kinds and idents arrays in SetUp, so
// a new type needs an entry in both arrays and a higher BuildingCount.
constexpr int32_t Depot = 1;     // KIND 3, the type the phases are shown on
constexpr int32_t Barracks = 2;  // KIND 5
constexpr int32_t Tower = 3;     // KIND 9, a turret
constexpr int32_t LabType = 4;   // KIND 6, a lab with two extensions
constexpr int32_t ExtA = 5;
constexpr int32_t ExtB = 6;
// An index into DefVehicles.weapon, a separate table, so sharing the value 3 with Tower is no
// clash.
constexpr int32_t Gun = 3;

// With the defaults the three mask flags are clear and the record sets no condition on idle,
// working or occupied. The flags come in the same order as the last three values of
// BuildingConditions in the mask test.
world::BuildingAnim Anim(bool phase, int32_t state, bool idle = false, bool working = false, bool occupied = false) {
    world::BuildingAnim a;
    a.b = phase;
    a.first = state;
    a.m = idle;
    a.w = working;
    a.o = occupied;
    return a;
}

// Gives each test a flat 20 x 20 map, six bare building types and picture files held in memory. A
// test sets up in this order: Records, then Elements on an existing record, the sets through Body,
// Effect or Set, a Building with its Soldiers, and then Draw. ItemsOf and FramesOf read the result
// back from pic.
class BuildingSpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        // Set after the world reset and taken out in TearDown only after the object table is
        // cleared, so records dropped in between can still hand back their drawing resources.
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ResetColorProfiles();
        engine::StartAssetTables();
        ResetViewStages();
        ResetFrameAdders();
        // The rule tables are globals that the tests rewrite, so copies are taken before the first
        // change and TearDown puts them back.
        savedBuildings = std::make_unique<world::tdefbuildings>(world::DefBuildings);
        savedVehicles = world::DefVehicles;
        savedHuman = world::DefHuman;
        savedCount = world::BuildingCount;
        fixtures::MakeFlatMapOf(20, 20);
        // Blank tables leave the types without animation records or effects until a test adds
        // them, so nothing from other rules can show up in a drawing.
        world::DefBuildings = world::tdefbuildings{};
        world::BuildingCount = 6;
        // Entry 0 is a filler because types count from 1: type 3, the tower, takes kind 9 and the
        // ident "tow".
        const int32_t kinds[] = {0, 3, 5, 9, 6, 16, 17};
        const char* idents[] = {"", "dep", "bar", "tow", "lab", "xa", "xb"};
        for (int32_t t = 1; t <= 6; ++t) {
            world::tdefbuilding& b = world::DefBuildings.building[size_t(t)];
            b.nation = 1;
            b.kind = kinds[t];
            b.ident = idents[t];
        }
        // The turret test loads its weapon set under this symbol in the vehicles folder; change
        // one without the other and the weapon has no picture.
        world::DefVehicles.weapon[Gun].symbol = "gun";
        world::DefVehicles.weapon[Gun].rotateType = 2;
    }
    void TearDown() override {
        // The objects go first, while the palettes, asset tables and release hook they may depend
        // on are still in place.
        world::ClearObjectTable();
        world::ResetWorldState();
        FreeSpritePalettes();
        ResetFrameAdders();
        ResetViewStages();
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        world::DefBuildings = *savedBuildings;
        world::DefVehicles = savedVehicles;
        world::DefHuman = savedHuman;
        world::BuildingCount = savedCount;
        world::SetRenderReleaseHook({});
        world::CurrentTick = 0;
        world::RevealAll = 0;
        engine::ScreenIs565 = false;
    }

    // The animation records of a type; element lists go into direction 0.
    static void Records(int32_t type, std::vector<world::BuildingAnim> anims) {
        world::tdefbuilding& b = world::DefBuildings.building[size_t(type)];
        b.animCount = int32_t(anims.size());
        b.animMarkerCount = 0;
        for (size_t i = 0; i < anims.size(); ++i) {
            // The phase count is derived from the flagged records, so it cannot drift from the
            // list: a list with two phase records and one plain one gives animCount 3 and
            // animMarkerCount 2.
            if (anims[i].b) ++b.animMarkerCount;
            // Entries past the new count keep what an earlier, longer list left there; animCount
            // marks the end.
            b.anims[i] = std::make_shared<world::BuildingAnim>(anims[i]);
        }
    }
    // Records must have run for this type first, since the existing record is dereferenced to copy
    // it. The copy keeps the record's state and masks, and clearing direction 0 makes a second
    // call replace the list instead of adding to it.
    static void Elements(int32_t type, int32_t record, const std::vector<BuildingAnimElement>& elements) {
        auto anim = std::make_shared<world::BuildingAnim>(*world::DefBuildings.building[size_t(type)].anims[record]);
        anim->frames[0].clear();
        for (const BuildingAnimElement& e : elements) anim->frames[0].push_back(EncodeAnimElement(e));
        anim->frameCount[0] = int32_t(elements.size());
        world::DefBuildings.building[size_t(type)].anims[record] = anim;
    }

    // Writes the files of one set into the pack and then loads them into the slot of that name, in
    // that order because the loaders read from the pack. Tests hold the returned reference while
    // they load further sets, so the sprite table must not move its slots when it grows.
    const engine::AssetSlot& Set(const std::string& name, int32_t frames, const std::vector<int16_t>& hot = {},
                                 char type = 'Z', bool shadow = true) {
        pack.files[name + (type == 'Z' ? ".gmz" : ".gma")] = MarkedSet(frames, hot, type);
        // 512 bytes make a palette of 256 entries of 16 bits.
        pack.files[name + ".p16"] = std::vector<uint8_t>(512, 3);
        if (shadow) pack.files[name + ".gms"] = MarkedSet(frames, {}, 'S');
        engine::AssetSlot& slot = engine::ObjectSpriteTable()[name];
        // A 'Z' set is loaded together with its palette. For an 'A' set no palette is passed to
        // the loader, so the items of a shared effect carry a null palette.
        if (type == 'Z')
            engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        else
            engine::LoadPicSetA(name, slot.set, false);
        if (shadow) engine::LoadPicSetS(name, slot.shadow, false);
        return slot;
    }
    // Loads the level 0 pictures of a type. The body frame is the chosen record plus 1, so the set
    // needs at least as many frames as the type has records.
    const engine::AssetSlot& Body(int32_t type, int32_t frames = 8) {
        return Set(engine::BuildingBodySetName(type, 0), frames);
    }
    const engine::AssetSlot& Effect(int32_t index, const std::string& name, int32_t rule, int32_t frames,
                                    char type = 'A') {
        // An element whose palette number is 0 or more names a shared effect by this index, and
        // the rule stored with it decides the depth. The name must match the file loaded on the
        // next line.
        world::DefBuildings.effect[size_t(index)] = {rule, name};
        return Set(engine::GraphicsFolder("buildings") + "efects\\" + name, frames, {}, type, false);
    }

    // Makes an intact building: 1000 of 1000 lives and no activity, so it shows state 1 until a
    // test changes it. initialLives doubles as the lives at the last hit, which the damage tests
    // lower. The record belongs to the object table, which TearDown clears.
    world::tbuilding& Building(int32_t type, int32_t x, int32_t y) {
        auto* b = world::NewNumberedRecord<world::tbuilding>(0);
        b->kind = world::ObjectKind::Building;
        b->placed = true;
        b->buildingType = uint8_t(type);
        b->x = x;
        b->y = y;
        b->side = 1;
        b->nation = 1;
        b->lives = 1000;
        b->maxLives = 1000;
        b->initialLives = 1000;
        return *b;
    }
    // Makes a soldier who fires straight away: aiming, with attack 1 selected and firing phase 1.
    // The aim is a direction in 36 steps, stored in a signed byte.
    world::tclovek& Soldier(world::tbuilding& home, int32_t aim) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->humanClass = 1;
        h->gender = 1;
        h->headVariant = 1;
        h->selectedAttack = 1;
        h->aiming = true;
        h->shotPhase = 1;
        h->turretAngle = int8_t(aim);
        // Being inside takes two things, the soldier's container and the building's occupant list;
        // the firing test breaks the first to get a soldier who is listed but does not fire.
        h->container = world::ObjectRef(&home);
        // Occupants count from 1, so the first goes to entry 1 while the count is still 0. The
        // count is raised after the entry is filled.
        home.occupants[home.occupantCount + 1] = world::Ref<world::tclovek>(h);
        ++home.occupantCount;
        return *h;
    }

    // Finds items by the address of their set, so two sets with identical pictures are still told
    // apart. The order is that of the picture, which the firing test relies on. Draw clears the
    // picture, so the pointers must not be kept across it.
    std::vector<const TRegPicItem*> ItemsOf(const engine::AssetSlot& slot, bool shadow = false) const {
        std::vector<const TRegPicItem*> found;
        const engine::TPicSet* set = shadow ? slot.shadow.get() : slot.set.get();
        for (const TRegPicItem* item : pic.Items())
            if (item->set == set) found.push_back(item);
        return found;
    }
    // Frame numbers count from 1, and an empty list means that nothing of the set was drawn.
    std::vector<int32_t> FramesOf(const engine::AssetSlot& slot) const {
        std::vector<int32_t> frames;
        for (const TRegPicItem* item : ItemsOf(slot)) frames.push_back(item->frame);
        return frames;
    }
    // Clearing first makes the items those of this one drawing, so a test can draw the same
    // building again after changing it.
    void Draw(world::tbuilding& b, uint8_t mode = DrawSeen) {
        pic.Clear();
        AddBuildingFrames(pic, b, mode);
    }

    fixtures::MemoryPack pack;
    std::unique_ptr<world::tdefbuildings> savedBuildings;
    world::tdefvehicles savedVehicles;
    world::tdefhuman savedHuman;
    int32_t savedCount = 0;
    TRegPic pic{"test"};
};

// ---- Records

TEST_F(BuildingSpritesTest, ConstructionAndDamagePhasesWorkedByHand) {
    // Five phase records 1..5 of the depot, then six of the extension type A; the body frame shows the record.
    std::vector<world::BuildingAnim> depot;
    for (int32_t p = 1; p <= 6; ++p) depot.push_back(Anim(true, p));
    // This plain record of state 1 stands at index 6, behind a phase record that has state 1 too.
    // An intact building takes the first match, so frame 1 is expected and not frame 7.
    depot.push_back(Anim(false, 1));
    Records(Depot, depot);
    const engine::AssetSlot& body = Body(Depot, 10);
    // Construction uses phases x (elapsed - 1) / duration + 1 in whole numbers: elapsed 100 gives
    // 594 / 100 + 1 = 6. For damage, 4 x 120 / 250 + 1 = 2, and at 10 lives 40 / 250 + 1 = 1. In
    // the last case the records' state numbers run with their phases, so state 3 is found at index
    // 2 and shows frame 3.
    struct Case {
        const char* name;
        uint32_t activity;
        int32_t duration, elapsed, lives, lastHitLives;
        int32_t frame;  // the body frame: record + 1
    } const cases[] = {
        {"construction, elapsed 1 of 100: phase 1", 18, 100, 1, 1000, 1000, 1},
        {"construction, elapsed 100 of 100: phase 6", 18, 100, 100, 1000, 1000, 6},
        {"construction, elapsed 50 of 100: 6 x 49 / 100 + 1", 18, 100, 50, 1000, 1000, 3},
        {"construction, duration 0 counts as one tick", 18, 0, 1, 1000, 1000, 1},
        {"intact: the first record of state 1, phase flag or not", 0, 0, 0, 1000, 1000, 1},
        {"heavily damaged, last hit above 500: (6 - 2) x 120 / 250 + 1", 0, 0, 0, 120, 600, 2},
        {"heavily damaged at 10 lives: phase 1", 0, 0, 0, 10, 600, 1},
        {"damaged: the last phase", 0, 0, 0, 400, 600, 6},
        {"a last hit at 500 lives gives no phase: the first record of state 3", 0, 0, 0, 120, 500, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::tbuilding& b = Building(Depot, 5, 5);
        b.activity = c.activity;
        b.activityValue1 = c.duration;
        b.activityValue2 = c.elapsed;
        b.lives = c.lives;
        b.initialLives = c.lastHitLives;
        Draw(b);
        EXPECT_EQ(FramesOf(body), std::vector<int32_t>{c.frame});
        ASSERT_EQ(ItemsOf(body, true).size(), 1u);
        EXPECT_EQ(ItemsOf(body, true)[0]->frame, c.frame) << "the shadow takes the same frame";
        // Each case builds on the same hex, so the building is released before the next one is
        // made.
        world::ReleaseObjectRecord(&b);
    }
}

// Asks PieceConditions directly, without a drawing, so no picture sets are needed. With a single
// phase the damage formula still gives 1: (1 - 2) x 120 / 250 truncates to 0, plus 1.
TEST_F(BuildingSpritesTest, DamagePhaseIsLeftOutForSomeKindsAndTypesWithoutPhases) {
    struct Case {
        const char* name;
        int32_t kind, phases, lives, lastHit;
        bool phaseMode;
        int32_t phase;
    } const cases[] = {
        {"KIND 3, PHASE 6, lives 120", 3, 6, 120, 600, true, 2},
        {"a barracks (KIND 5) never", 5, 6, 120, 600, false, 0},
        {"KIND 32 never", 32, 6, 120, 600, false, 0},
        {"no phases", 3, 0, 120, 600, false, 0},
        {"one phase, heavily damaged", 3, 1, 120, 600, true, 1},
        {"intact: nothing", 3, 6, 900, 600, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is changed on one and the same type, so kind and phase count are what decides
        // and not the type number.
        world::DefBuildings.building[Depot].kind = c.kind;
        std::vector<world::BuildingAnim> anims;
        for (int32_t p = 1; p <= c.phases; ++p) anims.push_back(Anim(true, p));
        Records(Depot, anims);
        world::tbuilding& b = Building(Depot, 5, 5);
        b.lives = c.lives;
        b.initialLives = c.lastHit;
        const BuildingConditions k = PieceConditions(b, 0);
        EXPECT_EQ(k.phaseMode, c.phaseMode);
        // The phase column is a filler 0 in the cases without phase mode, so it is compared only
        // when the mode is on.
        if (c.phaseMode) {
            EXPECT_EQ(k.phase, c.phase);
            // In phase mode the building does not count as idle although it has no activity, so
            // idle records cannot match.
            EXPECT_FALSE(k.idle);
        }
        world::ReleaseObjectRecord(&b);
    }
}

TEST_F(BuildingSpritesTest, MasksMatchWhenClearOrTheirConditionHolds) {
    // Three records of the same state, each with one mask set, so the index returned tells which
    // condition matched.
    Records(Depot, {Anim(false, 1, false, true), Anim(false, 1, false, false, true), Anim(false, 1, true)});
    struct Case {
        const char* name;
        BuildingConditions c;
        int32_t record;
    } const cases[] = {
        {"working", {1, false, 0, false, true, false}, 0},
        {"occupied, not working", {1, false, 0, false, false, true}, 1},
        {"idle", {1, false, 0, true, false, false}, 2},
        {"none of the three", {1, false, 0, false, false, false}, 3},
        {"damaged: no record of that state", {2, false, 0, true, true, true}, 3},
    };
    // When nothing matches the result is the record count, here 3, one past the last index. The
    // damaged case meets all three masks and still fails on its state.
    for (const Case& c : cases) EXPECT_EQ(SelectBuildingRecord(Depot, c.c), c.record) << c.name;
    // By the same rule an empty type gives 0, which is no valid record there; a caller has to
    // compare the result with the count before using it as an index.
    EXPECT_EQ(SelectBuildingRecord(Barracks, {}), 0) << "a type without records";
}

TEST_F(BuildingSpritesTest, ATypeWithoutRecordsShowsBodyFrameOneAndSetsItsAimPoint) {
    const engine::AssetSlot& body = Body(Barracks);
    world::tbuilding& b = Building(Barracks, 6, 4);
    Draw(b);
    EXPECT_EQ(FramesOf(body), std::vector<int32_t>{1});
    const world::ScreenPos at = world::HexToScreen(6, 4);
    EXPECT_EQ(ItemsOf(body)[0]->x, at.x);
    EXPECT_EQ(ItemsOf(body)[0]->y, at.y);
    EXPECT_EQ(ItemsOf(body)[0]->depth, 32);
    EXPECT_EQ(b.screenX, at.x);
    EXPECT_EQ(b.aimY, at.y - 20);
    // The aim point is lifted by the same amount in height and depth: 32 + 20 = 52 here, and 32 +
    // 30 = 62 in the full edition below.
    EXPECT_EQ(b.aimZ, 52);
    core::ScopedEdition full(core::EditionKind::Full);
    Draw(b);
    // The position is worked out again because the earlier one was taken before the edition
    // changed.
    EXPECT_EQ(b.aimY, world::HexToScreen(6, 4).y - 30);
    EXPECT_EQ(b.aimZ, 62);
}

// The pictures come in levels 0..5; an engineer of skill 10 raises a standing depot to level 10, which must still be
// drawn (it was drawn with no picture at all, the building invisible on the map).
TEST_F(BuildingSpritesTest, EachLevelShowsItsOwnPicturesAndLevelsAboveTheLastShowTheLast) {
    std::vector<const engine::AssetSlot*> levels;
    for (int32_t level = 0; level <= 5; ++level) levels.push_back(&Set(engine::BuildingBodySetName(Depot, level), 8));
    world::tbuilding& b = Building(Depot, 6, 4);
    // Levels up to 5 show their own set and anything higher is held at 5. 255 is the largest value
    // the level byte can hold.
    const struct { int32_t level, shown; } cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 5}, {10, 5}, {255, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        b.level = uint8_t(c.level);
        Draw(b);
        EXPECT_EQ(FramesOf(*levels[size_t(c.shown)]), std::vector<int32_t>{1});
        EXPECT_EQ(ItemsOf(*levels[size_t(c.shown)], true).size(), 1u) << "its shadow";
        // Two items are the body and its shadow, so a second level drawn underneath would be
        // noticed.
        EXPECT_EQ(pic.Items().size(), 2u) << "nothing of another level";
    }
}

TEST_F(BuildingSpritesTest, ALabDrawsItsExtensionsAtTheirHexesWithTheirPhases) {
    Records(LabType, {Anim(true, 1), Anim(true, 2)});
    Records(ExtA, {Anim(true, 1), Anim(true, 2), Anim(true, 3)});
    // The phase record stands last, at index 2, so frame 3 proves that the phase was used and not
    // the working record 0 or the idle record 1.
    Records(ExtB, {Anim(false, 1, false, true), Anim(false, 1, true), Anim(true, 1)});
    const engine::AssetSlot& lab = Body(LabType);
    const engine::AssetSlot& a = Body(ExtA);
    const engine::AssetSlot& bset = Body(ExtB);
    world::tbuilding& b = Building(LabType, 5, 5);
    b.isLab = true;
    b.labPartA = ExtA;
    // The hex of an extension is stored from index 1: x in entry 1 and y in entry 2.
    b.labPartAHex[1] = 6;
    b.labPartAHex[2] = 5;
    b.labPartB = ExtB;
    b.labPartBHex[1] = 5;
    b.labPartBHex[2] = 6;
    b.activity = 18;
    b.activityValue1 = 10;
    // With elapsed 10 of 10, each piece scales by its own number of phases: the lab 2 x 9 / 10 + 1
    // = 2, the first extension 3 x 9 / 10 + 1 = 3, the second 1 x 9 / 10 + 1 = 1.
    b.activityValue2 = 10;
    Draw(b);
    EXPECT_EQ(FramesOf(lab), std::vector<int32_t>{2}) << "phase 2 of 2";
    EXPECT_EQ(FramesOf(a), std::vector<int32_t>{3}) << "KIND 6: extension 1 builds, phase 3 of its own 3";
    EXPECT_EQ(FramesOf(bset), std::vector<int32_t>{3}) << "and extension 2, its phase 1 of 1";
    ASSERT_EQ(ItemsOf(a).size(), 1u);
    EXPECT_EQ(ItemsOf(a)[0]->x, world::HexToScreen(6, 5).x);
    // The extensions are drawn at other hexes, so the building's own position has to be in place
    // again once they are done.
    EXPECT_EQ(b.screenX, world::HexToScreen(5, 5).x) << "the screen position is the main piece's again";

    world::DefBuildings.building[LabType].kind = 7;  // extension 2 is idle while the lab of KIND 7 builds
    Draw(b);
    EXPECT_EQ(FramesOf(bset), std::vector<int32_t>{2}) << "idle record 1";
    EXPECT_EQ(FramesOf(a), std::vector<int32_t>{3});
}

TEST_F(BuildingSpritesTest, LivesAboveTheMaximumSkipThatBuildingAndDrawTheOthers) {
    const engine::AssetSlot& body = Body(Barracks);
    InstallBuildingSprites();
    InstallSpriteMakers();
    const core::Rectangle bounds = world::MapGrid->scrollBounds;
    world::ViewOrigin = {bounds.left, bounds.top, 0, 0, 4000, 4000};
    world::tbuilding& bad = Building(Barracks, 4, 4);
    // One life over the maximum is enough to fail the check.
    bad.lives = 1001;
    world::tbuilding& good = Building(Barracks, 8, 8);
    EXPECT_THROW(AddBuildingFrames(pic, bad, DrawSeen), EBuildingConsistency);
    // EXPECT_THROW proves that the call throws but does not show the message, so the call is made
    // a second time to read it.
    try {
        AddBuildingFrames(pic, bad, DrawSeen);
    } catch (const EBuildingConsistency& e) {
        EXPECT_STREQ(e.what(), "Building lives above maximum lives");
    }
    // The same fault does not escape from the sprite maker: the bad building gets a picture
    // without items, and the next call still draws the good one.
    MakeBuildingSprite(bad, DrawSeen);
    MakeBuildingSprite(good, DrawSeen);
    ASSERT_TRUE(bad.pic1 && good.pic1);
    EXPECT_TRUE(static_cast<TRegPic*>(bad.pic1.get())->Items().empty());
    ASSERT_EQ(static_cast<TRegPic*>(good.pic1.get())->Items().size(), 2u);
    // The body is the second item; the shadow is added before it.
    EXPECT_EQ(static_cast<TRegPic*>(good.pic1.get())->Items()[1]->set, body.set.get());
    RemoveSpriteMakers();
    RemoveBuildingSprites();
}

TEST_F(BuildingSpritesTest, TheWholeMapRevealedDrawsARememberedBuildingInItsOwnColours) {
    Body(Barracks);
    world::tbuilding& b = Building(Barracks, 4, 4);
    Draw(b, DrawRemembered);
    EXPECT_EQ(pic.paletteMode, DrawRemembered);
    world::RevealAll = 1;
    // The same draw mode is passed as before, so the change to 0 comes from the reveal switch
    // alone. TearDown clears the switch.
    Draw(b, DrawRemembered);
    EXPECT_EQ(pic.paletteMode, 0);
}

// ---- Animated elements

TEST(BuildingCycles, LoopAndBackAndForthFramesWorkedByHand) {
    // A run lasts frames x 350 / speed ticks: 8 x 350 / 350 = 8 here, so with the pause of 4 the
    // loop repeats after 12 ticks and tick 12 shows frame 1 again.
    BuildingAnimElement loop;
    loop.speed = 350;
    loop.pause = 4;
    std::vector<int32_t> frames;
    for (int32_t t = 0; t < 14; ++t) frames.push_back(CycleFrame(loop, 8, t));
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 1, 2}))
        << "one frame a tick, then nothing for the pause";

    // Four frames at 175: n = 8 ticks; pauses 3 and 2: a period of 21.
    BuildingAnimElement swing;
    // Mode 1 runs forward, pauses, runs back and pauses again: 8 + 3 + 8 + 2 = 21 ticks. The way
    // back starts with the last frame again, and tick 21 is the first of the next round.
    swing.mode = 1;
    swing.speed = 175;
    swing.pause = 3;
    swing.secondPause = 2;
    frames.clear();
    for (int32_t t = 0; t < 22; ++t) frames.push_back(CycleFrame(swing, 4, t));
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 0, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 1}));

    // Speed would be the divisor in the length of a run, so 0 needs its own answer: a still
    // picture of frame 1 in both modes.
    for (int32_t mode : {0, 1}) {
        BuildingAnimElement still;
        still.mode = mode;
        still.speed = 0;
        for (int32_t t : {0, 5, 1000}) EXPECT_EQ(CycleFrame(still, 8, t), 1) << "speed 0, mode " << mode;
    }
    // The remainder of -3 by 12 is -3 in C++, so it has to be brought up to 9, which falls in the
    // pause at 8 to 11.
    EXPECT_EQ(CycleFrame(loop, 8, -3), 0) << "a negative tick wraps into the pause";
}

TEST(BuildingCycles, ElementBytesKeepEveryField) {
    // The negative x, palette and second pause check that the sign survives the trip through
    // bytes.
    BuildingAnimElement e{-3, 7, 12, -2, 1, true, 175, 9, 30, -1};
    const world::AnimFrame bytes = EncodeAnimElement(e);
    // Bytes 6 and 7 hold the number with the low byte first, and -2 in 16 bits is 0xFFFE.
    EXPECT_EQ(bytes.bytes[6] | bytes.bytes[7] << 8, 0xFFFE) << "the palette number where the asset tables read it";
    const BuildingAnimElement back = DecodeAnimElement(bytes);
    EXPECT_EQ(back.x, -3);
    EXPECT_EQ(back.y, 7);
    EXPECT_EQ(back.z, 12);
    EXPECT_EQ(back.palette, -2);
    EXPECT_EQ(back.mode, 1);
    EXPECT_TRUE(back.workingOnly);
    EXPECT_EQ(back.speed, 175);
    EXPECT_EQ(back.phaseOffset, 9);
    EXPECT_EQ(back.pause, 30);
    EXPECT_EQ(back.secondPause, -1);
}

TEST_F(BuildingSpritesTest, LoopElementOnTheBuildingShowsItsFramesByTheTick) {
    Records(Depot, {Anim(false, 1)});
    BuildingAnimElement e;
    e.x = 3;
    e.y = -5;
    e.z = 10;
    e.palette = 0;
    e.speed = 350;
    e.pause = 4;
    e.phaseOffset = 2;
    Elements(Depot, 0, {e});
    Body(Depot);
    const engine::AssetSlot& smoke = Effect(0, "smoke", 2, 8);
    world::tbuilding& b = Building(Depot, 5, 5);
    std::vector<int32_t> shown;
    // Thirteen ticks cover the whole period of 12 and one more. At tick 0 the offset puts the
    // cycle at position 2, which is frame 3; at tick 10 it reaches 12 and wraps to frame 1.
    for (int32_t tick = 0; tick < 13; ++tick) {
        world::CurrentTick = tick;
        Draw(b);
        const std::vector<int32_t> f = FramesOf(smoke);
        // During the pause no item is added at all, which is noted here as 0.
        shown.push_back(f.empty() ? 0 : f[0]);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 1, 2, 3})) << "the offset of 2 ticks";
    world::CurrentTick = 0;
    Draw(b);
    const world::ScreenPos at = world::HexToScreen(5, 5);
    ASSERT_EQ(ItemsOf(smoke).size(), 1u);
    EXPECT_EQ(ItemsOf(smoke)[0]->x, at.x + 3);
    EXPECT_EQ(ItemsOf(smoke)[0]->y, at.y - 5);
    EXPECT_EQ(ItemsOf(smoke)[0]->depth, 42) << "rule 2: in front, z + 32";
    EXPECT_EQ(ItemsOf(smoke)[0]->palette, nullptr);
}

TEST_F(BuildingSpritesTest, SharedSetDepthRulesAndWhatEndsTheList) {
    Records(Depot, {Anim(false, 1)});
    Body(Depot);
    const engine::AssetSlot& behind = Effect(1, "behind", 1, 4);
    const engine::AssetSlot& never = Effect(2, "never", 0, 4);
    const engine::AssetSlot& flat = Effect(3, "flat", 1, 4, 'Z');
    const engine::AssetSlot& last = Effect(4, "last", 2, 4);
    // Speed 0 keeps the elements on frame 1, so the tick cannot hide one of them, and the height
    // of 6 gives -6 - 32 = -38 under rule 1.
    BuildingAnimElement e;
    e.z = 6;
    e.speed = 0;
    auto with = [&](int32_t palette, bool workingOnly = false) {
        BuildingAnimElement x = e;
        x.palette = palette;
        x.workingOnly = workingOnly;
        return x;
    };
    world::tbuilding& b = Building(Depot, 5, 5);

    // The last element is there to show whether the list was walked to its end: an element may be
    // passed over, or it may stop the ones after it.
    Elements(Depot, 0, {with(1), with(2), with(3), with(4)});
    Draw(b);
    ASSERT_EQ(ItemsOf(behind).size(), 1u);
    EXPECT_EQ(ItemsOf(behind)[0]->depth, -38) << "rule 1: behind, -z - 32";
    EXPECT_TRUE(ItemsOf(never).empty()) << "any other rule is not drawn, and the list goes on";
    ASSERT_EQ(ItemsOf(flat).size(), 1u);
    EXPECT_EQ(ItemsOf(flat)[0]->depth, 32) << "a 'Z' set always at 32";
    EXPECT_EQ(ItemsOf(last).size(), 1u);

    // Effect 9 was not set up. What came before the stop stays drawn.
    Elements(Depot, 0, {with(1), with(9), with(4)});
    Draw(b);
    EXPECT_EQ(ItemsOf(behind).size(), 1u);
    EXPECT_TRUE(ItemsOf(last).empty()) << "a set that is not loaded ends the list";

    Elements(Depot, 0, {with(1, true), with(4)});
    Draw(b);
    EXPECT_TRUE(ItemsOf(behind).empty() && ItemsOf(last).empty())
        << "a working-only element of a shared set ends the list of a building that does not work";

    // A negative palette number means a set of the building's own. No palettes were prepared for
    // this building, so the element stops the list.
    Elements(Depot, 0, {with(-1), with(4)});
    Draw(b);
    EXPECT_TRUE(ItemsOf(last).empty()) << "an own animation set without its palette ends the list";
}

TEST_F(BuildingSpritesTest, TurretElementCarriesTheWeaponAndTheGunnersHead) {
    Records(Tower, {Anim(false, 1)});
    BuildingAnimElement e;
    // -1 names the building's first own animation set, loaded below as part 1 and coloured by
    // anim[0] of its palettes.
    e.palette = -1;
    // In mode 2 the frame follows the turret's aim and not the tick.
    e.mode = 2;
    Elements(Tower, 0, {e});
    world::DefBuildings.building[Tower].anims[0] =
        std::make_shared<world::BuildingAnim>(*world::DefBuildings.building[Tower].anims[0]);
    Body(Tower);
    // Each turret frame: the weapon at (4, dz 6, dy -3), the head at (-2, dz 9, dy -5).
    const engine::AssetSlot& turret = Set(engine::BuildingPartSetName(Tower, 1, 0), 36, {4, 6, -3, -2, 9, -5});
    const engine::AssetSlot& gun = Set(engine::GraphicsFolder("vehicles") + "gun", 288, {1, 1, 1});
    const engine::AssetSlot& head = Set(engine::GraphicsFolder("people") + "m-1head", 72);
    world::tbuilding& b = Building(Tower, 5, 5);
    b.turretWeapon = Gun;
    b.turretAngle = 7;
    // The palettes have to be ready before Draw, because an element of an own set without its
    // palette ends the list and would take the weapon and the head with it.
    priprav_paletu_pro_budovu(b);
    priprav_paletu_pro_zbran_budovy(b);
    ASSERT_NE(PalettesOf(b), nullptr);
    ASSERT_NE(PalettesOf(b)->anim[0], nullptr);
    // The soldier's own aim is 0, so the head at frame 8 below shows that the gunner turns with
    // the turret.
    world::tclovek& gunner = Soldier(b, 0);
    priprav_paletu_pro_cloveka(gunner);
    Draw(b);
    const world::ScreenPos at = world::HexToScreen(5, 5);
    EXPECT_EQ(FramesOf(turret), std::vector<int32_t>{8}) << "aim 7 + 1";
    EXPECT_EQ(ItemsOf(turret)[0]->depth, 32);
    EXPECT_EQ(ItemsOf(turret)[0]->palette, PalettesOf(b)->anim[0]);
    ASSERT_EQ(ItemsOf(gun).size(), 1u);
    EXPECT_EQ(ItemsOf(gun)[0]->frame, 8) << "a building's turret takes its aim";
    EXPECT_EQ(ItemsOf(gun)[0]->x, at.x + 4);
    EXPECT_EQ(ItemsOf(gun)[0]->y, at.y - 3);
    // The hot spot depth is added to the turret's own 32: 32 + 6 = 38 for the weapon, and 32 + 9 =
    // 41 for the head.
    EXPECT_EQ(ItemsOf(gun)[0]->depth, 38);
    ASSERT_EQ(FramesOf(head), std::vector<int32_t>{8});
    EXPECT_EQ(ItemsOf(head)[0]->x, at.x - 2);
    EXPECT_EQ(ItemsOf(head)[0]->depth, 41);

    // The entry in the occupant list is left filled; the count alone decides whether there is a
    // gunner.
    b.occupantCount = 0;
    Draw(b);
    EXPECT_TRUE(ItemsOf(head).empty()) << "no gunner without occupants";
    EXPECT_EQ(ItemsOf(gun).size(), 1u);
}

// ---- Firing slots

TEST(FiringSlots, DirectionOfAnOffsetWorkedByHand) {
    // An offset is first placed on a circle of 72 steps, with right at 9, down at 27, left at 45
    // and up at 63, and then halved to the 36 aim directions. The division is by the longer side:
    // dx for (10, -5), dy for (-3, -9).
    struct Case {
        int32_t dx, dy, direction;
    } const cases[] = {
        {10, 0, 4},    // 9 div 2
        {-10, 0, 22},  // 45 div 2
        {0, -10, 31},  // straight up: 63 div 2
        {0, 10, 13},   // straight down: 27 div 2
        {10, -5, 2},   // 9 - 9 x 5 div 10 = 5
        {-3, -9, 30},  // 9 x -3 div 9 + 63 = 60
    };
    for (const Case& c : cases) EXPECT_EQ(FiringSlotDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

TEST(FiringSlots, EveryListIsARingOfSlotsAtTheAnglesOfTheirOffsets) {
    for (int32_t g = 0; g < FiringSlotGroups; ++g)
        for (int32_t d = 0; d < 6; ++d) {
            const FiringSlotList& list = FiringSlotTable(g, d);
            // A list without slots would leave a soldier with nowhere to fire from, so each group
            // needs at least one slot in each of the six directions.
            ASSERT_GT(list.count, 0);
            for (int32_t i = 0; i < list.count; ++i) {
                const FiringSlot& s = list.slots[size_t(i)];
                EXPECT_FALSE(s.x == 0 && s.y == 0) << "(0, 0) ends a list";
                // The direction is stored beside the offset, so moving a slot means that both must
                // change together.
                EXPECT_EQ(s.direction, FiringSlotDirection(s.x, s.y));
            }
        }
}

TEST_F(BuildingSpritesTest, SoldiersInABarracksFireFromTheFreeSlotsNearestTheirAims) {
    world::DefHuman.humanClass[1].attacks[0].anim = {6, 0, 1};  // kind 6: frame = the firing phase
    pack.files[engine::GraphicsFolder("efects") + "flash\\flash_1.gmz"] = MarkedSet(108, {});
    pack.files[engine::GraphicsFolder("efects") + "flash\\flash_1.p16"] = std::vector<uint8_t>(512, 3);
    engine::AssetSlot& flash = engine::GeneralAssetTables().byName[engine::GraphicsFolder("efects") + "flash\\flash_1"];
    engine::LoadPicSetZ(engine::GraphicsFolder("efects") + "flash\\flash_1", flash.set, flash.palette, false);
    Body(Barracks);
    world::tbuilding& b = Building(Barracks, 8, 8);
    // Group 1 (a barracks of nation 1), direction 0: slots 5, 6, 7, 9 and 10 fire in directions 24, 22, 21, 13
    // and 9.
    const FiringSlotList& slots = FiringSlotTable(1, 0);
    // The aims below are chosen around these table values. If the table changes, the test stops
    // here and not at a puzzling list of positions.
    ASSERT_EQ(slots.slots[6].direction, 22);
    ASSERT_EQ(slots.slots[9].direction, 13);
    ASSERT_EQ(slots.slots[10].direction, 9);
    world::tclovek& first = Soldier(b, 22);   // slot 6, its own direction
    world::tclovek& second = Soldier(b, 22);  // slot 6 is taken: slot 7 (21) is nearer than slot 5 (24)
    world::tclovek& third = Soldier(b, 11);   // slots 9 (13) and 10 (9) are equally near: the first
    world::tclovek& outside = Soldier(b, 22);
    outside.container = world::ObjectRef();  // listed, but not inside: no fire
    // With the counter at 0 these two fire because they are aiming, while the third fires through
    // the counter alone.
    first.aimHold = second.aimHold = 0;
    third.aiming = false;
    third.activity = 9;
    third.aimHold = 3;  // standing with a target counter fires as well
    // The occupants in a shuffled order: the drawing takes them by number.
    std::swap(b.occupants[1], b.occupants[3]);
    // Taken in list order, the second soldier would get slot 6 before the first and the items
    // would come as 9, 6, 7. By number they come as 6, 7, 9.
    Draw(b);
    std::vector<world::ScreenPos> fired;
    for (const TRegPicItem* item : ItemsOf(flash)) fired.push_back({item->x, item->y});
    const world::ScreenPos at = world::HexToScreen(8, 8);
    std::vector<world::ScreenPos> expected;
    for (int32_t slot : {6, 7, 9}) {
        const world::ScreenPos off = FiringSlotOffset(slots.slots[size_t(slot)]);
        expected.push_back({at.x + off.x, at.y + off.y});
    }
    EXPECT_EQ(fired, expected);
    ASSERT_FALSE(ItemsOf(flash).empty());
    EXPECT_EQ(ItemsOf(flash)[0]->frame, 1) << "firing phase 1";
    EXPECT_EQ(ItemsOf(flash)[0]->depth, -112);

    // A soldier that does not fire takes no slot; the marks are cleared for each drawing.
    first.aiming = false;
    Draw(b);
    fired.clear();
    for (const TRegPicItem* item : ItemsOf(flash)) fired.push_back({item->x, item->y});
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], expected[0]) << "the second soldier now has slot 6";

    // The small edition draws the stored offsets at 9/14 and 8/12.
    FiringSlot s;
    // 28 x 9 / 14 = 18 and -24 x 8 / 12 = -16; the full edition uses the stored 28 as it is.
    s.x = 28;
    s.y = -24;
    EXPECT_EQ(FiringSlotOffset(s).x, 18);
    EXPECT_EQ(FiringSlotOffset(s).y, -16);
    core::ScopedEdition full(core::EditionKind::Full);
    EXPECT_EQ(FiringSlotOffset(s).x, 28);
}

}  // namespace
}  // namespace building_tests
}  // namespace render
