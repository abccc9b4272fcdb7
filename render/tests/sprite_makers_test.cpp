// The sprite makers: the frames of crates, battle flags, corpses and environment elements, the steps every maker
// shares (comparison, changed flag, view tests, extra passes), the screen position and aim point, and that no maker
// begins a step or keeps a slot of an earlier loading of the asset tables.
#include "render/sprite_makers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/random_streams.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/object_layer.h"
#include "render/sprite_palettes.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/battle_flags.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/rules_sides.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace render {
namespace {

// 'Z' frames of 4 x 4 pixels.
std::vector<uint8_t> ZSetBytes(int32_t frames) {
    // All frames share this one opaque picture, so the tests tell frames apart by their number and
    // never by their pixels.
    engine::FramePicture pic(4, 4);
    for (engine::FramePixel& p : pic.pixels) {
        p.opaque = true;
        p.index = 5;
    }
    std::vector<fixtures::SetFrame> list;
    for (int32_t i = 0; i < frames; ++i) list.push_back({4, 4, -2, -4, {}, engine::EncodeFrame('Z', pic)});
    return fixtures::SetFile('Z', list);
}

// Fills 512 bytes, room for 256 colours of 16 bits. The seed shifts the pattern, so sets built
// with different seeds get different palettes; values wrap at 256.
std::vector<uint8_t> PaletteBytes(uint8_t seed) {
    std::vector<uint8_t> bytes(512);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

// Gives each test a flat 20 by 20 map, empty asset tables and a pack of files held in memory.
// Tests put sets into the tables, create objects, call a maker and read the items of the object's
// picture. The rule tables are global and some tests write into them, so they are copied before a
// test and put back after it.
class SpriteMakersTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ResetColorProfiles();
        engine::ExtraOptions.fill(1);
        engine::StartAssetTables();
        ResetViewStages();
        ResetFrameAdders();
        savedHuman = world::DefHuman;
        savedEnvironments = world::DefEnvironments;
        savedSides = world::DefSides;
        fixtures::MakeFlatMapOf(20, 20);
        // The view begins at the corner of the scroll bounds, so objects near that corner are on
        // view until a test moves ViewOrigin.x.
        const core::Rectangle b = world::MapGrid->scrollBounds;
        world::ViewOrigin = {b.left, b.top, 0, 0, 4000, 4000};
        // Reveals the map by default; the test of hidden humans turns this off because teams
        // matter there.
        world::RevealAll = 1;
    }
    void TearDown() override {
        // Objects go first, while the release hook is still set: their pictures are handed back to
        // the drawing through it. Removing the hook or the tables earlier would leave those
        // handles without their owner.
        world::ClearObjectTable();
        world::ResetWorldState();
        FreeSpritePalettes();
        ResetFrameAdders();
        ResetViewStages();
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        world::DefHuman = savedHuman;
        world::DefEnvironments = savedEnvironments;
        world::DefSides = savedSides;
        world::SetRenderReleaseHook({});
        world::CurrentTick = 0;
        engine::ScreenIs565 = false;
    }

    // A general asset of `frames` frames, loaded as the tables load it.
    const engine::AssetSlot& GeneralSet(const std::string& name, int32_t frames, uint8_t seed = 1) {
        // Files go into the pack before the load, which fills the slot from them. Names carry the
        // edition's folder, such as misc_small, while GeneralAsset is asked for misc and finds the
        // same slot.
        pack.files[name + ".gmz"] = ZSetBytes(frames);
        pack.files[name + ".p16"] = PaletteBytes(seed);
        engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        return slot;
    }
    // Also packs a shadow file but loads just the picture and palette. The slot is returned
    // writable so that a test which needs the shadow can load it into the slot itself.
    engine::AssetSlot& ObjectSet(const std::string& name, int32_t frames) {
        pack.files[name + ".gmz"] = ZSetBytes(frames);
        pack.files[name + ".p16"] = PaletteBytes(9);
        pack.files[name + ".gms"] = ZSetBytes(frames);
        engine::AssetSlot& slot = engine::ObjectSpriteTable()[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        return slot;
    }

    // Dereferences the handle, so it may be used only after the picture has been created, by the
    // maker or by the test. The reference ends with the handle.
    static TRegPic& PicOf(world::RegisteredPic& handle) { return *static_cast<TRegPic*>(handle.get()); }
    static world::ScreenPos Hex(int32_t x, int32_t y) { return world::HexToScreen(x, y); }

    // The new crate has no appear tick of its own, and its variant travels in dir. Its picture is
    // not created here; the maker does that on the first call.
    world::tcrate& Crate(int32_t x, int32_t y, uint8_t material, int32_t dir, int32_t amount) {
        auto* c = static_cast<world::tcrate*>(world::NewNumberedRecord<world::tcrate>(-1));
        c->kind = world::ObjectKind::Crate;
        c->placed = true;
        c->x = x;
        c->y = y;
        c->material = material;
        c->dir = uint8_t(dir);
        c->amount() = amount;
        return *c;
    }
    // The kind is passed separately from T and not checked against it, so a caller must give the
    // kind that belongs to the record type.
    template <class T>
    T& Object(uint8_t kind, int32_t x, int32_t y) {
        auto* o = world::NewNumberedRecord<T>(0);
        o->kind = kind;
        o->placed = true;
        o->x = x;
        o->y = y;
        return *o;
    }

    fixtures::MemoryPack pack;
    world::tdefhuman savedHuman;
    world::tdefenviroments savedEnvironments;
    world::tdefsides savedSides;
};

// ---- The small kinds

TEST(CorpsePool, FrameAndSinkingByAge) {
    // With look 12 the pool grows to frame 13, one more than the look, stays there until age 1000
    // and then shrinks while the body sinks. The expected sinking fits 16 pixels spread over 10000
    // steps of age: at 5500 that is 4500 x 16 / 10000 = 7.2, cut to 7, and at 10999 it is still
    // 15. At 11000 the full 16 is reached.
    struct Case {
        int32_t age;
        CorpsePool expected;
    } const cases[] = {{0, {1, 0}},     {49, {13, 0}},  {50, {13, 0}},    {999, {13, 0}},
                       {1000, {13, 0}}, {5500, {7, 7}}, {10999, {0, 15}}, {11000, {0, 16}}};
    for (const Case& c : cases) EXPECT_EQ(CorpsePoolAt(c.age, 12), c.expected) << c.age;
    // A smaller look stops the growth sooner: look 2 ends at frame 3 and look 5 at frame 6.
    EXPECT_EQ(CorpsePoolAt(49, 2), (CorpsePool{3, 0}));
    EXPECT_EQ(CorpsePoolAt(700, 5), (CorpsePool{6, 0}));
}

// A box set holds four variants of five sizes, with the largest size first. The frame is dir x 5 +
// 6 - amount: variant 2 with size 5 gives 10 + 1 = 11, and variant 3 with size 3 gives 15 + 3 =
// 18. For artefacts the amount selects the set instead and the frame is 1, whatever the variant.
TEST_F(SpriteMakersTest, CrateFramesByMaterialVariantAndSize) {
    for (int32_t n = 1; n <= 3; ++n) GeneralSet("misc_small\\box" + std::to_string(n), 20, uint8_t(n));
    for (int32_t n = 1; n <= 5; ++n) GeneralSet("misc_small\\art" + std::to_string(n), 1, uint8_t(10 + n));
    struct Case {
        const char* name;
        uint8_t material;
        int32_t dir, amount;
        const char* set;  // none: no item
        int32_t frame;
    } const cases[] = {
        {"cans, variant 2, size 5", 1, 2, 5, "misc\\box1", 11},
        {"oil, variant 0, size 1", 2, 0, 1, "misc\\box2", 5},
        {"aldurite, variant 3, size 3", 3, 3, 3, "misc\\box3", 18},
        {"artefact 2", 4, 1, 2, "misc\\art2", 1},
        {"artefact 6", 4, 0, 6, nullptr, 0},
        {"no material", 0, 0, 1, nullptr, 0},
    };
    int32_t x = 2;
    for (const Case& c : cases) {
        world::tcrate& crate = Crate(x, 3, c.material, c.dir, c.amount);
        MakeCrateSprite(crate, DrawSeen);
        // The picture exists even when nothing is drawn, so a crate without material yields an
        // empty item list and not a null handle.
        const TRegPic& pic = PicOf(crate.pic1);
        if (c.set == nullptr) {
            EXPECT_TRUE(pic.Items().empty()) << c.name;
        } else {
            ASSERT_EQ(pic.Items().size(), 1u) << c.name;
            const TRegPicItem& item = *pic.Items()[0];
            const engine::AssetSlot* slot = engine::GeneralAsset(c.set);
            EXPECT_EQ(item.set, slot->set.get()) << c.name;
            EXPECT_EQ(item.palette, slot->palette.get()) << c.name;
            EXPECT_EQ(item.frame, c.frame) << c.name;
            EXPECT_EQ(item.depth, 32) << c.name;
            EXPECT_EQ(item.x, Hex(x, 3).x) << c.name;
            EXPECT_EQ(item.y, Hex(x, 3).y) << c.name;
        }
        EXPECT_EQ(pic.Name(), "bedna ");
        ++x;
    }
    // A crate that falls in later has an empty picture, seen or not.
    world::tcrate& later = Crate(12, 3, 1, 0, 1);
    // The appear tick itself already counts as present: nothing at 49, one item at 50.
    later.appearTick() = 50;
    world::CurrentTick = 49;
    MakeCrateSprite(later, DrawSeen);
    EXPECT_TRUE(PicOf(later.pic1).Items().empty());
    world::CurrentTick = 50;
    MakeCrateSprite(later, DrawSeen);
    EXPECT_EQ(PicOf(later.pic1).Items().size(), 1u);
}

TEST_F(SpriteMakersTest, FlagHeightByEditionAndTheWavingCloth) {
    struct Case {
        core::EditionKind edition;
        int32_t p, h;
    } const cases[] = {{core::EditionKind::Small, 100, 40},
                       {core::EditionKind::Full, 100, 60},
                       {core::EditionKind::Small, 50, 26},
                       {core::EditionKind::Full, 5, 22}};
    for (const Case& c : cases) {
        // Lasts for one turn of the loop, so the rest of the test runs in the edition that was set
        // before it.
        core::ScopedEdition edition(c.edition);
        EXPECT_EQ(FlagClothHeight(c.p), c.h) << c.p;
    }

    const engine::AssetSlot& cloth = GeneralSet("misc_small\\vlajka-vlajka", 8, 3);
    const engine::AssetSlot& pole = GeneralSet("misc_small\\vlajka-zerd", 1, 4);
    world::DefSides.side[2].color = 0x0000C000;
    world::DefSides.side[3].color = 0x00C00000;
    // The world code creates flag pictures and palettes through its hooks, and these forward to
    // the real functions of the renderer. Without them the flags would have neither.
    struct Hooks : world::WorldHooks {
        world::RegisteredPic CreateRegPic(std::string_view name) override { return render::CreateRegPic(name); }
        void prepare_battle_flag_palette(world::tbattleflag& flag) override {
            render::prepare_battle_flag_palette(flag);
        }
        void free_battle_flag_palette(int32_t n) override { render::free_battle_flag_palette(n); }
    } hooks;
    world::SetWorldHooks(&hooks);
    world::AddBattleFlag(2, 3, 3);
    world::AddBattleFlag(3, 6, 4);
    world::CreateBattleFlagPics(1);
    world::CreateBattleFlagPics(2);
    // Taken before the deletion, because the deletion moves flag 2 into entry 1. Comparing against
    // this pointer later proves that the palette moved with the flag and was not rebuilt or
    // swapped.
    const uint16_t* second = BattleFlagPalette(2);
    world::DeleteBattleFlag(1);
    // The hooks object is local to this test, so the world must let go of it before the test
    // returns.
    world::SetWorldHooks(nullptr);

    world::tbattleflag& flag = world::BattleFlagTable[1];
    world::CurrentTick = 6 * 13;  // frame 13 mod 8 + 1
    MakeFlagSprite(flag, DrawSeen);
    const TRegPic& pic = PicOf(flag.pic1);
    ASSERT_EQ(pic.Items().size(), 2u);
    // The cloth comes first and the pole second. Cloth height is 40 here, which lifts y by 40 and
    // explains the depth: 32 + 40 = 72, against 32 for the pole.
    const TRegPicItem& waving = *pic.Items()[0];
    const TRegPicItem& stick = *pic.Items()[1];
    const world::ScreenPos at = Hex(6, 4);
    EXPECT_EQ(waving.set, cloth.set.get());
    EXPECT_EQ(waving.frame, 6);
    EXPECT_EQ(waving.x, at.x);
    EXPECT_EQ(waving.y, at.y - 40);
    EXPECT_EQ(waving.depth, 72);
    EXPECT_EQ(waving.palette, second) << "the second flag keeps its own palette in its new entry";
    // Builds the colour ramp of side 3 separately and compares its 24 entries, starting at index
    // 1. Flag 1 had another side colour, so keeping the deleted flag's palette would fail here.
    uint16_t expected[24];
    uint16_t scratch[512] = {};
    FillRampSlot(scratch, 1, 0x00C00000);
    std::memcpy(expected, scratch + 1, sizeof(expected));
    EXPECT_EQ(std::memcmp(waving.palette + 1, expected, sizeof(expected)), 0);
    EXPECT_EQ(stick.set, pole.set.get());
    EXPECT_EQ(stick.palette, pole.palette.get());
    EXPECT_EQ(stick.frame, 1);
    EXPECT_EQ(stick.depth, 32);
    EXPECT_EQ(stick.y, at.y);
    MakeFlagSprite(flag, DrawNotSeen);
    EXPECT_TRUE(PicOf(flag.pic1).Items().empty());
}

TEST_F(SpriteMakersTest, CorpsePoolAndBodyAndAMissingBodySet) {
    // Gender 1 takes the first of the two symbols, and the set name is that symbol with -fal
    // added. The second symbol has no set in this test.
    world::DefHuman.humanClass[1].symbols[1] = {"u-m-s", "u-f-s"};
    ObjectSet("people_small\\u-m-s-fal", 72);
    for (int32_t n = 1; n <= 4; ++n) GeneralSet("misc_small\\crew" + std::to_string(n), 13, uint8_t(n));
    // This corpse is a local object outside the object table, so the test creates its pictures and
    // palette itself and has to free the palette at the end.
    world::tcorpse corpse;
    corpse.nation = 1;
    corpse.gender = 1;
    corpse.humanClass = 1;
    corpse.dir = 2;
    corpse.x = 4;
    corpse.y = 4;
    corpse.corpseLook = 12;
    corpse.picVariant = 3;
    // The two positions differ on purpose: the pool lies at ownScreen and the body at fromScreen,
    // so mixing them up would be noticed.
    corpse.ownScreen = Hex(4, 4);
    corpse.fromScreen = Hex(3, 4);
    corpse.pic1 = CreateRegPic(" mrtvola");
    corpse.pic2 = CreateRegPic(" mrtvola");
    priprav_paletu_pro_mrtvolu(corpse);
    struct Case {
        int32_t age;
        int32_t pool;  // 0 none
        int32_t sink;
    } const cases[] = {{0, 1, 0}, {5500, 7, 7}, {10999, 0, 15}};
    for (const Case& c : cases) {
        corpse.age = c.age;
        MakeCorpseSprite(corpse, DrawSeen);
        const TRegPic& pic = PicOf(corpse.pic1);
        // At age 10999 the pool has shrunk to frame 0 and its item is left out, so the body is the
        // single item. With both present the pool comes first, which is why the body is read from
        // the back.
        ASSERT_EQ(pic.Items().size(), c.pool > 0 ? 2u : 1u) << c.age;
        if (c.pool > 0) {
            const TRegPicItem& pool = *pic.Items()[0];
            EXPECT_EQ(pool.set, engine::GeneralAsset("misc\\crew3")->set.get());
            EXPECT_EQ(pool.frame, c.pool);
            EXPECT_EQ(pool.x, corpse.ownScreen.x);
            EXPECT_EQ(pool.y, corpse.ownScreen.y);
            EXPECT_EQ(pool.depth, 32);
        }
        const TRegPicItem& body = *pic.Items().back();
        EXPECT_EQ(body.frame, 36) << "the last dying frame of direction 2";
        EXPECT_EQ(body.x, corpse.fromScreen.x);
        // Sinking moves the body down and lowers its depth by the same amount: at age 5500 it is 7
        // lower on the screen and its depth is 32 - 7 = 25.
        EXPECT_EQ(body.y, corpse.fromScreen.y + c.sink) << c.age;
        EXPECT_EQ(body.depth, 32 - c.sink) << c.age;
        EXPECT_EQ(body.palette, CorpsePalette(corpse));
        EXPECT_NE(body.palette, nullptr);
    }
    // A wreck whose chassis set is not loaded draws nothing, its pool neither.
    corpse.chassis = 7;
    corpse.age = 0;
    MakeCorpseSprite(corpse, DrawSeen);
    EXPECT_TRUE(PicOf(corpse.pic1).Items().empty());
    free_corpse_palette(corpse);
}

TEST_F(SpriteMakersTest, TreesDrawTheirShadowAndBouldersOnlyThemselves) {
    // The set name is made of this symbol, a dash and the element's name, as in les-smrk.
    world::DefEnvironments.symbol = "les";
    world::tdefenviroment& tree = world::DefEnvironments.element[4];
    tree.name = "smrk";
    tree.type = 2;
    tree.animCount = 3;
    // Entry 1 belongs to variant 2, the one drawn below; it moves the tree and its shadow alike.
    tree.pictureOffset[1] = {5, -7};
    world::tdefenviroment& rock = world::DefEnvironments.element[5];
    rock.name = "kamen";
    rock.type = 3;
    rock.animCount = 2;
    engine::AssetSlot& treeSlot = ObjectSet("enviroment_small\\les-smrk", 9);
    // Loaded separately because ObjectSet fills just the picture and palette. The rock needs no
    // shadow, as its type draws none.
    engine::LoadPicSetS("enviroment_small\\les-smrk", treeSlot.shadow, false);
    ObjectSet("enviroment_small\\les-kamen", 4);
    auto element = [](int32_t set, int32_t variant, int32_t x) {
        world::tenvelement e;
        e.set = uint8_t(set);
        e.variant = uint8_t(variant);
        e.x = x;
        e.y = 5;
        e.pic1 = CreateRegPic("env");
        e.pic2 = CreateRegPic("env");
        return e;
    };
    world::tenvelement t = element(4, 2, 5);
    MakeEnvironmentSprite(t, DrawNotSeen);  // drawn in every mode
    const TRegPic& tp = PicOf(t.pic1);
    ASSERT_EQ(tp.Items().size(), 2u);
    const world::ScreenPos at = Hex(5, 5);
    // The shadow comes before the tree, has no palette and lies 50 deeper in the depth order, at
    // 82 against 32.
    EXPECT_EQ(tp.Items()[0]->set, treeSlot.shadow.get());
    EXPECT_EQ(tp.Items()[0]->palette, nullptr);
    EXPECT_EQ(tp.Items()[0]->depth, 82);
    EXPECT_EQ(tp.Items()[1]->set, treeSlot.set.get());
    EXPECT_EQ(tp.Items()[1]->palette, treeSlot.palette.get());
    EXPECT_EQ(tp.Items()[1]->depth, 32);
    for (const TRegPicItem* item : tp.Items()) {
        EXPECT_EQ(item->frame, 4) << "3 frames per variant: variant 2 starts at 4";
        EXPECT_EQ(item->x, at.x + 5);
        EXPECT_EQ(item->y, at.y - 7);
    }
    world::tenvelement r = element(5, 2, 8);
    MakeEnvironmentSprite(r, DrawSeen);
    ASSERT_EQ(PicOf(r.pic1).Items().size(), 1u);
    // Two frames per variant, so variant 2 starts at (2 - 1) x 2 + 1 = 3.
    EXPECT_EQ(PicOf(r.pic1).Items()[0]->frame, 3);
}

// ---- The common steps

TEST_F(SpriteMakersTest, TheSamePictureTwiceIsNotRedrawnUnlessTheObjectChanged) {
    const engine::AssetSlot& set = GeneralSet("misc_small\\box1", 20);
    // Replaces the real human frames with one item at the human's position. The picture then
    // differs between calls only if the position does, which leaves the redraw decision to the
    // shared steps.
    FrameAdders().addHumanFrames = [&](TRegPic& pic, world::tclovek& h, uint8_t) {
        pic.AddItem(h.screenX, h.screenY, nullptr, 1, set.set.get(), 32);
    };
    auto& human = Object<world::tclovek>(world::ObjectKind::Human, 4, 4);
    // Start and end are equal, so the human stands still at 100, 120 and two calls produce the
    // same item.
    human.fromToXY[1] = human.fromToXY[3] = 100;
    human.fromToXY[2] = human.fromToXY[4] = 120;
    MakeHumanSprite(human, DrawSeen);
    EXPECT_TRUE(PicOf(human.pic1).redraw) << "the first frame";
    MakeHumanSprite(human, DrawSeen);
    EXPECT_FALSE(PicOf(human.pic1).redraw);
    // An identical picture is still redrawn while this flag is set; the test sets it back by hand
    // to see the comparison decide again.
    human.changed = true;
    MakeHumanSprite(human, DrawSeen);
    EXPECT_TRUE(PicOf(human.pic1).redraw);
    human.changed = false;
    MakeHumanSprite(human, DrawSeen);
    EXPECT_FALSE(PicOf(human.pic1).redraw);
    // A move: redrawn, and the previous bounds kept for the repaint.
    const core::Rectangle before = PicOf(human.pic1).bounds;
    human.fromToXY[1] = human.fromToXY[3] = 110;
    MakeHumanSprite(human, DrawSeen);
    EXPECT_TRUE(PicOf(human.pic1).redraw);
    EXPECT_EQ(PicOf(human.pic1).previousBounds, before);
    EXPECT_EQ(PicOf(human.pic1).Items()[0]->x, 110);
    EXPECT_TRUE(PicOf(human.pic1).zCount);
}

TEST_F(SpriteMakersTest, HidingAndDitheringHumans) {
    // Teams decide the result only on an unrevealed map. Sides 1 and 2 share a team with the
    // player, side 3 does not.
    world::RevealAll = 0;
    world::PlayerSide = 1;
    world::SideTeam[1] = 1;
    world::SideTeam[2] = 1;
    world::SideTeam[3] = 3;
    auto& human = Object<world::tclovek>(world::ObjectKind::Human, 4, 4);
    // Activity 43 gives 2 passes for the player's team and 4 for another. Activity 42 swings with
    // the tick for the other team, from 3 down to 1 at tick 10 and back to 3 at tick 20. An
    // ordinary activity such as 2 adds none.
    struct Case {
        uint32_t activity;
        int32_t side;
        int32_t tick;
        int32_t passes;
    } const cases[] = {{43, 2, 0, 2},  {43, 3, 0, 4},  {42, 3, 0, 3},  {42, 3, 5, 2},
                       {42, 3, 10, 1}, {42, 3, 15, 2}, {42, 3, 20, 3}, {2, 3, 0, 0}};
    for (const Case& c : cases) {
        human.activity = c.activity;
        human.side = uint8_t(c.side);
        world::CurrentTick = c.tick;
        MakeHumanSprite(human, DrawSeen);
        EXPECT_EQ(PicOf(human.pic1).extraPasses, c.passes) << c.activity << " side " << c.side << " tick " << c.tick;
    }
}

TEST_F(SpriteMakersTest, AMakerLeavesTheStepToTheAnimationTick) {
    auto& human = Object<world::tclovek>(world::ObjectKind::Human, 4, 4);
    human.activity = 2;
    // Marks a step that waits to begin. Beginning it is the task of the animation tick, because
    // that happens once per tick while drawing may happen any number of times.
    human.activityFlag = true;
    human.activityValue1 = 16;
    human.activityValue2 = 4;
    human.fromToXY[1] = 100;
    human.fromToXY[2] = 50;
    human.fromToXY[3] = 116;
    human.fromToXY[4] = 66;
    int32_t begun = 0;
    ViewStages().animateHuman = [&](world::tclovek& h) {
        ++begun;
        h.activityFlag = false;
    };
    core::SetRandomStreamSeed(4, 1234);
    // Five drawings in a row must neither draw from random stream 4 nor begin the step nor advance
    // it; otherwise the game would depend on how often the screen is drawn.
    for (int32_t frame = 0; frame < 5; ++frame) MakeHumanSprite(human, DrawSeen);
    EXPECT_EQ(core::RandomStreamSeed(4), 1234u);
    EXPECT_EQ(begun, 0);
    EXPECT_TRUE(human.activityFlag);
    EXPECT_EQ(human.activityValue2, 4);
    EXPECT_EQ(human.screenX, 104) << "the step as it stands: 100 + 16 x 4 / 16";
    EXPECT_EQ(human.screenY, 54);
    // The tick runs the installed animateHuman stage once for this human, which clears the flag.
    ObjectAnimTick();
    EXPECT_EQ(begun, 1);
    EXPECT_FALSE(human.activityFlag);
}

TEST_F(SpriteMakersTest, ScreenPositionAndAimPoint) {
    auto& building = Object<world::tbuilding>(world::ObjectKind::Building, 6, 6);
    struct Case {
        core::EditionKind edition;
        int32_t dy, z;
    } const cases[] = {{core::EditionKind::Small, -20, 52}, {core::EditionKind::Full, -30, 62}};
    // Advances by 15 per case because positions are refreshed no more often than that; a smaller
    // step would leave the values of the previous edition in place.
    int32_t tick = 100;
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        world::CurrentTick = tick;
        UpdateObjectScreenPos(building);
        const world::ScreenPos at = Hex(6, 6);
        EXPECT_EQ(building.screenX, at.x);
        EXPECT_EQ(building.screenY, at.y);
        EXPECT_EQ(building.aimX, at.x);
        // The aim point lies above the ground point by 20 or 30, depending on the edition, and
        // aimZ is 32 plus the same amount.
        EXPECT_EQ(building.aimY, at.y + c.dy);
        EXPECT_EQ(building.aimZ, c.z);
        tick += 15;
    }
    // At most every 15 ticks.
    const int32_t kept = building.screenX;
    building.x = 8;
    // The last refresh was at tick 115 and tick is now 130. At 129 just 14 ticks have passed and
    // the old position stays, although the building has moved; at 130 it is refreshed.
    world::CurrentTick = tick - 1;
    UpdateObjectScreenPos(building);
    EXPECT_EQ(building.screenX, kept);
    world::CurrentTick = tick;
    UpdateObjectScreenPos(building);
    EXPECT_EQ(building.screenX, Hex(8, 6).x);

    auto& vehicle = Object<world::tvehicle>(world::ObjectKind::Vehicle, 4, 4);
    // Five of ten steps are done, so the vehicle is halfway: 200 + 20 x 5 / 10 = 210 and 300 - 10
    // x 5 / 10 = 295. Its aim point lies 40 higher, at 255.
    vehicle.activityValue1 = 10;
    vehicle.activityValue2 = 5;
    vehicle.fromToXY[1] = 200;
    vehicle.fromToXY[2] = 300;
    vehicle.fromToXY[3] = 220;
    vehicle.fromToXY[4] = 290;
    UpdateObjectScreenPos(vehicle);
    EXPECT_EQ(vehicle.screenX, 210);
    EXPECT_EQ(vehicle.screenY, 295);
    EXPECT_EQ(vehicle.aimY, 255);
    EXPECT_EQ(vehicle.aimZ, 72);
}

TEST_F(SpriteMakersTest, ViewTestsOfBuildingsAndVehicles) {
    int32_t buildingFrames = 0, vehicleFrames = 0;
    const engine::AssetSlot& set = GeneralSet("misc_small\\box1", 20);
    FrameAdders().addBuildingFrames = [&](TRegPic&, world::tbuilding&, uint8_t) { ++buildingFrames; };
    FrameAdders().addVehicleFrames = [&](TRegPic& pic, world::tvehicle& v, uint8_t) {
        ++vehicleFrames;
        pic.AddItem(v.screenX, v.screenY, nullptr, 1, set.set.get(), 32);
    };
    auto& building = Object<world::tbuilding>(world::ObjectKind::Building, 6, 6);
    const world::ScreenPos at = Hex(6, 6);
    struct Case {
        const char* name;
        bool onView;
        uint8_t mode;
        bool framesAdded;
    } const cases[] = {{"seen", true, DrawSeen, true},
                       {"remembered", true, DrawRemembered, true},
                       {"not seen", true, DrawNotSeen, false},
                       {"off the view", false, DrawSeen, false}};
    for (const Case& c : cases) {
        // Moves the left edge of the view 600 beyond the building, further than its picture
        // reaches.
        world::ViewOrigin.x = c.onView ? world::MapGrid->scrollBounds.left : at.x + 600;
        // -1 marks values the maker has not written. After a drawn case aimZ must still be -1,
        // since there the aim point is left alone; after an undrawn one the maker fills in the
        // plain hex position.
        building.screenX = building.screenY = building.aimX = building.aimY = building.aimZ = -1;
        buildingFrames = 0;
        MakeBuildingSprite(building, c.mode);
        EXPECT_EQ(buildingFrames, c.framesAdded ? 1 : 0) << c.name;
        if (!c.framesAdded) {
            EXPECT_EQ(building.screenX, at.x) << c.name;
            EXPECT_EQ(building.screenY, at.y) << c.name;
            EXPECT_EQ(building.aimX, at.x) << c.name;
            EXPECT_EQ(building.aimY, at.y) << c.name;
            EXPECT_EQ(building.aimZ, 52) << c.name;
        } else {
            EXPECT_EQ(building.aimZ, -1) << c.name;
        }
    }
    EXPECT_TRUE(PicOf(building.pic1).skipA);
    EXPECT_EQ(PicOf(building.pic1).Name(), "budova ");

    // A vehicle adds its frames in mode 2 too, for the comparison, and then shows nothing; off the view it only
    // gets its aim point.
    auto& vehicle = Object<world::tvehicle>(world::ObjectKind::Vehicle, 6, 6);
    vehicle.fromToXY[1] = vehicle.fromToXY[3] = at.x;
    vehicle.fromToXY[2] = vehicle.fromToXY[4] = at.y;
    world::ViewOrigin.x = world::MapGrid->scrollBounds.left;
    MakeVehicleSprite(vehicle, DrawNotSeen);
    EXPECT_EQ(vehicleFrames, 1);
    // The stub did add an item in this call, so an empty list shows that the maker took it out
    // again after the comparison.
    EXPECT_TRUE(PicOf(vehicle.pic1).Items().empty());
    world::ViewOrigin.x = at.x + 500;
    MakeVehicleSprite(vehicle, DrawSeen);
    EXPECT_EQ(vehicleFrames, 1);
    EXPECT_EQ(vehicle.aimX, at.x);
    EXPECT_EQ(vehicle.aimY, at.y);
    EXPECT_EQ(vehicle.aimZ, 52);
}

// The tables loaded again between two frames: the makers look their sets up again, never reading the freed slots.
TEST_F(SpriteMakersTest, ASecondLoadingOfTheGraphicsBetweenTwoFrames) {
    // The pack has no cloth for the flag and no palette for the pole. The makers must cope with
    // both: the cloth is skipped and the pole is still drawn.
    pack.files["misc_small\\box1.gmz"] = ZSetBytes(20);
    pack.files["misc_small\\box1.p16"] = PaletteBytes(1);
    pack.files["misc_small\\vlajka-zerd.gmz"] = ZSetBytes(1);
    world::tcrate& crate = Crate(3, 3, 1, 0, 2);
    world::tbattleflag& flag = world::BattleFlagTable[1];
    world::BattleFlagCount = 1;
    flag.x = 5;
    flag.y = 5;
    flag.params[5] = 100;
    flag.pic1 = CreateRegPic("battleflag");
    flag.pic2 = CreateRegPic("battleflag");
    for (int32_t round = 0; round < 3; ++round) {
        // Each round replaces the slots, so the set in the picture is compared with the one looked
        // up now. A slot remembered from the round before would point at freed memory.
        engine::LoadGameGraphics();
        MakeCrateSprite(crate, DrawSeen);
        MakeFlagSprite(flag, DrawSeen);
        ASSERT_EQ(PicOf(crate.pic1).Items().size(), 1u) << round;
        EXPECT_EQ(PicOf(crate.pic1).Items()[0]->set, engine::GeneralAsset("misc\\box1")->set.get()) << round;
        ASSERT_EQ(PicOf(flag.pic1).Items().size(), 1u) << "only the pole is in the pack";
        EXPECT_EQ(PicOf(flag.pic1).Items()[0]->set, engine::GeneralAsset("misc\\vlajka-zerd")->set.get());
    }
    // With no tables loaded the lookup finds nothing, and the crate's picture becomes empty
    // instead of keeping its old item.
    engine::FreeAssetTables();
    MakeCrateSprite(crate, DrawSeen);
    EXPECT_TRUE(PicOf(crate.pic1).Items().empty());
    world::BattleFlagCount = 0;
}

}  // namespace
}  // namespace render
