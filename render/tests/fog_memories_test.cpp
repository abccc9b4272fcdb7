// Fog memories: the list and the per-hex marks agree through any sequence of calls; a remembered building is a
// snapshot that outlives the building, with its own palettes, shapes and pictures; seeing any hex of a memory removes
// it and repaints its area; a full list records nothing; remembered crates answer FogCrateAt; the drawing goes
// through the sprite makers in the remembered mode.
#include "render/fog_memories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/frame_encode.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/building_sprites.h"
#include "render/object_layer.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/world_reset.h"

namespace render {
namespace fog_tests {
namespace {

// What the snapshot's field list was written for; a field added to the record changes the size.
constexpr size_t ListedBuildingSize = 1328;

// Builds the bytes of a picture set holding `frames` equal 4x4 pictures, every pixel opaque and
// using palette entry 5. The same `type` goes to the frame encoder and to the set's wrapper,
// because the frames have to be encoded the way the set declares them.
std::vector<uint8_t> MarkedSet(int32_t frames, char type = 'Z') {
    engine::FramePicture pic(4, 4);
    for (engine::FramePixel& p : pic.pixels) {
        p.opaque = true;
        p.index = 5;
    }
    std::vector<fixtures::SetFrame> list;
    for (int32_t i = 0; i < frames; ++i) list.push_back({4, 4, 0, 0, {}, engine::EncodeFrame(type, pic)});
    return fixtures::SetFile(type, list);
}

// The one building type that SetUp defines. It is the index into DefBuildings.building and the
// value the test buildings carry in buildingType.
constexpr int32_t Hall = 1;

// Gives each test a fresh 20 by 20 flat map with one building type. The world, asset and screen
// state are globals shared by the whole process, so what SetUp changes here TearDown has to put
// back, or later tests would run on it.
class FogMemoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        // Set after the world reset and dropped near the end of TearDown, so the hook is in place
        // for as long as records of the test can be released.
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ResetColorProfiles();
        engine::StartAssetTables();
        ResetViewStages();
        ResetFrameAdders();
        // The copy has to be taken before the hall is written below; otherwise TearDown would
        // restore the hall instead of the earlier definitions.
        savedBuildings = std::make_unique<world::tdefbuildings>(world::DefBuildings);
        savedCount = world::BuildingCount;
        fixtures::MakeFlatMapOf(20, 20);
        world::BuildingCount = 1;
        world::tdefbuilding& hall = world::DefBuildings.building[Hall];
        // Starts from an empty definition, so nothing left in this slot by the global table
        // reaches the test.
        hall = world::tdefbuilding{};
        hall.nation = 1;
        hall.kind = 3;
        hall.ident = "hall";
    }
    void TearDown() override {
        // The memories go first, while the map that carries their marks and the asset tables
        // behind their pictures still exist. The object table follows, then the world, then the
        // palettes and asset tables.
        ClearFogObjects();
        world::ClearObjectTable();
        world::ResetWorldState();
        FreeSpritePalettes();
        ResetFrameAdders();
        ResetViewStages();
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        world::DefBuildings = *savedBuildings;
        world::BuildingCount = savedCount;
        world::SetRenderReleaseHook({});
        engine::ScreenIs565 = false;
    }

    // The hall's body set with a palette whose entries differ, so that a copy shows.
    const engine::AssetSlot& HallSet() {
        // The loaders are given only this name, so the pack's entries must use exactly the same
        // name plus the extension: .gmz for the body, .p16 for its palette, .gms for the shadow.
        const std::string name = engine::BuildingBodySetName(Hall, 0);
        pack.files[name + ".gmz"] = MarkedSet(4);
        std::vector<uint8_t> palette(512);
        // The cast keeps the low byte: byte 36 is 252, byte 37 is 259 cut to 3. Neighbouring
        // entries therefore differ, and a shifted or zeroed copy would not compare equal.
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7);
        pack.files[name + ".p16"] = palette;
        pack.files[name + ".gms"] = MarkedSet(4, 'S');
        // The slot lives in the global sprite table and the caller gets a reference to it, valid
        // only until TearDown frees the asset tables.
        engine::AssetSlot& slot = engine::ObjectSpriteTable()[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        engine::LoadPicSetS(name, slot.shadow, false);
        return slot;
    }
    // Prepares real drawing through the building sprites and the sprite makers. It reads the
    // scroll bounds of the current map, so the map must be made first. Tests that call it take
    // both installations back at their end, in reverse order.
    void Draws() {
        InstallBuildingSprites();
        InstallSpriteMakers();
        const core::Rectangle bounds = world::MapGrid->scrollBounds;
        world::ViewOrigin = {bounds.left, bounds.top, 0, 0, 4000, 4000};
    }
    // Runs one drawing pass over the memories and collects the pictures handed out, so each call
    // counts as a frame. The pointers are not owned here and must not be used once their memory
    // has been forgotten.
    std::vector<TRegPic*> Pictures() {
        std::vector<TRegPic*> pics;
        FogMemoryPictures([&](TRegPic* pic) { pics.push_back(pic); });
        return pics;
    }

    // A placed building of `hexes` hexes (1..3) in a row from (x, y).
    static world::tbuilding& Building(int32_t x, int32_t y, int32_t hexes, uint8_t side = 2) {
        // The record belongs to the object table, not to the caller; TearDown clears it unless the
        // test releases it earlier.
        auto* b = world::NewNumberedRecord<world::tbuilding>(0);
        b->kind = world::ObjectKind::Building;
        b->placed = true;
        b->buildingType = Hall;
        b->x = x;
        b->y = y;
        b->side = side;
        b->nation = 1;
        b->lives = b->maxLives = 800;
        b->footprint = world::NewShape(hexes);
        // These are offsets from (x, y), not map positions: three hexes at (6, 6) cover (6, 6),
        // (7, 6) and (8, 6). Changing x or y later therefore moves the whole footprint.
        for (int32_t i = 0; i < hexes; ++i) b->footprint[i] = {int16_t(i), 0};
        return *b;
    }
    static world::tcrate& Crate(int32_t x, int32_t y) {
        auto* c = world::NewNumberedRecord<world::tcrate>(-1);
        c->kind = world::ObjectKind::Crate;
        c->placed = true;
        c->x = x;
        c->y = y;
        c->material = 2;
        // amount() returns a reference, so it can be assigned. Material 2, amount 3 and direction
        // 1 are all different, which lets the drawing test tell them apart.
        c->amount() = 3;
        c->dir = 1;
        return *c;
    }

    // Every marked hex is covered by a memory, every hex of a memory is marked; the world's list agrees.
    static ::testing::AssertionResult Consistent() {
        std::map<std::pair<int32_t, int32_t>, int32_t> covered;
        // The sizes are compared first because the loop below indexes the world's list with the
        // numbers of the memories.
        if (FogObjectList().size() != size_t(FogMemoryCount())) return ::testing::AssertionFailure() << "lists";
        for (int32_t n = 0; n < FogMemoryCount(); ++n) {
            const FogMemory& m = FogMemoryAt(n);
            if (FogObjectList()[size_t(n)].kind != m.kind || FogObjectList()[size_t(n)].x != m.x)
                return ::testing::AssertionFailure() << "world list entry " << n;
            if (m.kind == world::FogObjectKind::Crate) {
                ++covered[{m.x, m.y}];
                continue;
            }
            // A memory's footprint already holds map positions, unlike the offsets in a live
            // building, so nothing is added to the entries.
            for (const world::ShapeEntry& e : m.footprint.entries) ++covered[{e.dx, e.dy}];
        }
        const world::tmapgrid& g = *world::MapGrid;
        // The column range is read for each row, as the rows need not begin and end at the same
        // column.
        for (int32_t y = g.firstRow; y <= g.lastRow; ++y)
            for (int32_t x = g.rowFirstColumn[size_t(y)]; x <= g.rowLastColumn[size_t(y)]; ++x) {
                // Only hexes on the map are compared. A memory that reaches over the edge still
                // passes as long as its hexes on the map are marked.
                if (!world::IsHexOnMap(x, y)) continue;
                const bool marked = world::MapCell(x, y).fogObject != 0;
                if (marked != (covered.count({x, y}) > 0))
                    return ::testing::AssertionFailure()
                           << "hex " << x << "," << y << (marked ? " marked, not covered" : " covered, not marked");
            }
        return ::testing::AssertionSuccess();
    }

    fixtures::MemoryPack pack;
    std::unique_ptr<world::tdefbuildings> savedBuildings;
    int32_t savedCount = 0;
};

// Needs no world, hence a plain TEST without the fixture.
TEST(FogSnapshot, EveryFieldOfTheBuildingRecordIsListed) {
    EXPECT_EQ(sizeof(world::tbuilding), ListedBuildingSize)
        << "a field of tbuilding changed: list it in SnapshotForFog (copied, deep-copied or cleared), then mend the "
           "size here";
}

// Fills one building with fields of each sort and checks what the snapshot does with them: plain
// values are copied, shapes, pictures and palettes get copies of their own, and whatever ties the
// building to the living world (id, placement, occupants, orders) is cleared.
TEST_F(FogMemoriesTest, ASnapshotOwnsWhatItHoldsAndSharesNothingWithTheBuilding) {
    HallSet();
    world::tbuilding& b = Building(4, 4, 2);
    b.entrances = world::NewShape(1);
    b.ring = world::NewShape(3);
    b.activity = 23;
    b.turretAngle = 9;
    b.name = "Keep";
    b.advantage = "armour";
    b.changed = true;
    b.lastAttackerId = 17;
    b.laserLinks[1].partner = 5;
    b.laserLinks[1].path = world::NewShape(2);
    // Needs the hall's set loaded by HallSet, and must come before the snapshot so that there are
    // palettes to copy.
    priprav_paletu_pro_budovu(b);
    // A snapshot that kept this reference would hold on to a unit of the living world, so both the
    // slot and the count are expected to come out empty.
    auto* occupant = world::NewNumberedRecord<world::tclovek>(0);
    b.occupants[1] = world::Ref<world::tclovek>(occupant);
    b.occupantCount = 1;
    // Turns the offsets into map positions: (0, 0) and (1, 0) become (4, 4) and (5, 4). The
    // snapshot is expected to keep this shape, not the building's own.
    const world::tshape footprint = world::ShapeAt(b.footprint, b.x, b.y);
    world::tbuilding* s = SnapshotForFog(b, footprint);
    EXPECT_EQ(s->id, 0);
    EXPECT_FALSE(s->placed);
    EXPECT_EQ(s->footprint, footprint);
    EXPECT_TRUE(s->entrances.Empty() && s->ring.Empty());
    EXPECT_EQ(s->occupantCount, 0);
    EXPECT_EQ(s->occupants[1].get(), nullptr);
    EXPECT_EQ(s->orders, nullptr);
    EXPECT_FALSE(s->changed);
    EXPECT_EQ(s->activity, 23u);
    EXPECT_EQ(s->turretAngle, 9);
    EXPECT_EQ(s->name.str(), "Keep");
    EXPECT_EQ(s->advantage, "armour");
    EXPECT_EQ(s->lastAttackerId, 17);
    EXPECT_EQ(s->laserLinks[1].path.Count(), 2);
    // Asserted rather than expected, because the lines below dereference the pictures; the same
    // goes for the palettes.
    ASSERT_TRUE(s->pic1 && s->pic2);
    EXPECT_NE(s->pic1.get(), b.pic1.get());
    EXPECT_EQ(static_cast<TRegPic*>(s->pic1.get())->Name(), FogBuildingPicName);
    ASSERT_NE(PalettesOf(*s), nullptr);
    ASSERT_NE(PalettesOf(*s)->base, nullptr);
    // Different pointers with equal bytes: the colours are a copy and not a shared table.
    EXPECT_NE(PalettesOf(*s)->base, PalettesOf(b)->base);
    EXPECT_EQ(std::memcmp(PalettesOf(*s)->base, PalettesOf(b)->base, 1024), 0);

    // The live building goes first, then the memory's copy: neither frees what the other holds (the sanitizer
    // build checks it).
    const std::vector<uint16_t> colours(PalettesOf(b)->base, PalettesOf(b)->base + PaletteEntries);
    free_building_palettes(b);
    world::ReleaseObjectRecord(&b);
    EXPECT_EQ(s->laserLinks[1].path.Count(), 2);
    EXPECT_EQ(std::vector<uint16_t>(PalettesOf(*s)->base, PalettesOf(*s)->base + PaletteEntries), colours);
    // Takes the pointer by reference and nulls it, so the caller is not left with a dangling one.
    FreeFogSnapshot(s);
    EXPECT_EQ(s, nullptr);
}

TEST_F(FogMemoriesTest, RandomStepsKeepTheListAndTheMarksInAgreement) {
    // The fixed seed repeats the same sequence in each run of a build, so the step number in a
    // failure can be reached again.
    std::mt19937 rng(139);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<world::tbuilding*> buildings;
    // Sizes run 1, 2, 3, 1, 2, 3, 1, 2. The positions are only placeholders, as each step moves
    // the building it picks by writing x and y directly.
    for (int32_t i = 0; i < 8; ++i) buildings.push_back(&Building(1, 1, 1 + i % 3));
    world::tcrate& crate = Crate(1, 1);
    int32_t removals = 0, fullFootprint = 0;
    for (int32_t step = 0; step < 10000; ++step) {
        const int32_t what = pick(0, 99);
        world::tbuilding& b = *buildings[size_t(pick(0, 7))];
        b.x = pick(-1, 20);  // now and then partly off the map
        b.y = pick(0, 19);
        crate.x = pick(0, 19);
        crate.y = pick(0, 19);
        const int32_t before = FogMemoryCount();
        // Out of 100 draws, 40 remember a building, 15 remember a crate, 30 forget at one hex, 14
        // forget under a building and 1 clears the list. Clearing is kept rare so that the list
        // has time to grow.
        if (what < 30) {
            RememberFogBuilding(b);
        } else if (what < 40) {
            RememberFogBuildingAt(b);
        } else if (what < 55) {
            (what < 48 ? RememberFogCrate : RememberFogCrateAt)(crate);
        } else if (what < 85) {
            // The range passes the map's edge by two on each side, so positions off the map must
            // be accepted without harm.
            ForgetFogObjectsAt(pick(-2, 21), pick(-2, 21));
        } else if (what < 99) {
            ForgetFogObjectsUnder(&b);
            if (b.footprint.Count() == 3) ++fullFootprint;
        } else {
            ClearFogObjects();
        }
        // Counts steps that leave the list shorter, whichever call did it. The total is checked at
        // the end, as agreement would prove little if nothing were ever removed.
        if (FogMemoryCount() < before) ++removals;
        ASSERT_TRUE(Consistent()) << "after step " << step << " (" << what << ")";
    }
    EXPECT_GT(removals, 100) << "the sequence forgets, not only remembers";
    EXPECT_GT(fullFootprint, 0);
}

TEST_F(FogMemoriesTest, SeeingOneHexOfAThreeHexFootprintRemovesTheWholeMemoryAndRepaintsIt) {
    HallSet();
    Draws();
    world::tbuilding& b = Building(6, 6, 3);
    priprav_paletu_pro_budovu(b);
    RememberFogBuilding(b);
    world::tcrate& crate = Crate(12, 12);
    RememberFogCrate(crate);
    ASSERT_EQ(FogMemoryCount(), 2);
    // The building was remembered first and its hexes carry 1; a hex without a memory carries 0.
    for (int32_t x : {6, 7, 8}) EXPECT_EQ(world::MapCell(x, 6).fogObject, 1) << x;
    const std::vector<TRegPic*> pics = Pictures();
    ASSERT_EQ(pics.size(), 2u);
    // The bounds are computed before the rectangle is read, because this area is what the repaint
    // is measured against later.
    pics[0]->ComputeBounds();
    const core::Rectangle drawn = pics[0]->DirtyRect();
    ASSERT_FALSE(core::IsUnsetRect(drawn));
    Pictures();  // a second frame: both pictures of the memory hold the drawing
    // Empties the queue, so that whatever is popped below was queued by forgetting and not by the
    // setup or the drawing.
    engine::ResetRedrawRects();

    ForgetFogObjectsAt(9, 6);
    EXPECT_EQ(FogMemoryCount(), 2) << "a hex next to it forgets nothing";
    // The far end of the footprint, not the building's own position at (6, 6): any of its hexes
    // has to be enough.
    ForgetFogObjectsAt(8, 6);
    ASSERT_EQ(FogMemoryCount(), 1);
    EXPECT_EQ(FogMemoryAt(0).kind, world::FogObjectKind::Crate) << "the crate moved into the freed place";
    for (int32_t x : {6, 7, 8}) EXPECT_EQ(world::MapCell(x, 6).fogObject, 0) << x;
    core::Rectangle queued = core::UnsetRect;
    // The repaint may be queued in several pieces, so the queue is drained and the pieces are
    // joined before comparing.
    for (core::Rectangle r; engine::PopOrRect(r);) queued = core::RectUnion(queued, r);
    EXPECT_TRUE(core::RectsIntersect(queued, drawn));
    EXPECT_LE(queued.left, drawn.left);
    EXPECT_GE(queued.right, drawn.right);
    EXPECT_TRUE(Consistent());
    RemoveSpriteMakers();
    RemoveBuildingSprites();
}

TEST_F(FogMemoriesTest, AFullListRecordsNothingMore) {
    world::ResetWorldState();
    // A larger map replaces the one from SetUp, since every memory needs a hex of its own until
    // the list is full.
    fixtures::MakeFlatMapOf(40, 40);
    world::tcrate& crate = Crate(0, 0);
    int32_t made = 0;
    for (int32_t y = 0; y < 40 && made < MaxFogMemories; ++y)
        for (int32_t x = 0; x < 40 && made < MaxFogMemories; ++x) {
            if (!world::IsHexOnMap(x, y)) continue;
            crate.x = x;
            crate.y = y;
            // One crate record serves for all the memories. This works because a memory keeps its
            // own values, so moving the crate on does not change those already recorded.
            RememberFogCrate(crate);
            ++made;
        }
    ASSERT_EQ(FogMemoryCount(), MaxFogMemories);
    // The crate still stands where the last memory was made. The position is kept because the
    // crate is moved below and has to return here for the replacement.
    const world::HexPos last{crate.x, crate.y};
    world::tbuilding& b = Building(30, 38, 2);
    // The list was filled row by row from the top, and this confirms that the filling stopped
    // before the hex used for the refused building.
    ASSERT_EQ(world::MapCell(30, 38).fogObject, 0);
    RememberFogBuilding(b);
    crate.x = 33;
    crate.y = 39;
    RememberFogCrate(crate);
    // Loading is the third way into the list and has to respect the limit too. A record without a
    // building stands for a crate.
    flow::FogObjectRecord loaded;
    loaded.x = 35;
    loaded.y = 39;
    LoadFogObject(loaded);
    EXPECT_EQ(FogMemoryCount(), MaxFogMemories);
    // The marks are checked as well as the count: a refused memory that still marked its hex would
    // leave a mark with no entry behind it.
    EXPECT_EQ(world::MapCell(30, 38).fogObject, 0);
    EXPECT_EQ(world::MapCell(33, 39).fogObject, 0);
    EXPECT_EQ(world::MapCell(35, 39).fogObject, 0);
    EXPECT_TRUE(Consistent());
    // Remembering again where a memory is replaces it, even with the list full.
    crate.x = last.x;
    crate.y = last.y;
    // The changed material tells the new memory from the old one, since position and count stay
    // the same. The replaced memory was the last, so the new one is looked for in the last place.
    crate.material = 3;
    RememberFogCrateAt(crate);
    EXPECT_EQ(FogMemoryCount(), MaxFogMemories);
    EXPECT_EQ(FogMemoryAt(MaxFogMemories - 1).material, 3);
}

TEST_F(FogMemoriesTest, ARememberedCrateIsFoundAtItsHexOnly) {
    world::tcrate& crate = Crate(5, 7);
    RememberFogCrate(crate);
    world::tbuilding& b = Building(2, 2, 2);
    RememberFogBuilding(b);
    world::ReleaseObjectRecord(&crate);  // picked up out of sight
    struct Case {
        int32_t x, y;
        // The place in the list, or nothing. In turn the cases are the crate's hex, a hex of a
        // remembered building, an empty neighbour and a position off the map; a building must not
        // be taken for a crate.
        std::optional<int32_t> index;
    } const cases[] = {{5, 7, 0}, {2, 2, std::nullopt}, {6, 7, std::nullopt}, {-1, 7, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(FogCrateAt(c.x, c.y), c.index) << c.x << "," << c.y;
    ASSERT_EQ(FogObjectList().size(), 2u);
    EXPECT_EQ(FogObjectList()[1].footprint, (std::vector<world::HexPos>{{2, 2}, {3, 2}}));
    EXPECT_EQ(FogObjectList()[1].side, 2);
    EXPECT_EQ(FogObjectList()[1].buildingType, Hall);
}

TEST_F(FogMemoriesTest, ABuildingDestroyedOutOfSightStaysDrawnInItsPaletteUntilItsHexIsSeen) {
    const engine::AssetSlot& body = HallSet();
    Draws();
    world::tbuilding& b = Building(6, 6, 2, 3);
    priprav_paletu_pro_budovu(b);
    // Copied before the building and its palettes are released, to have something to compare the
    // drawing with afterwards.
    std::vector<uint16_t> colours(PalettesOf(b)->base, PalettesOf(b)->base + PaletteEntries);
    RememberFogBuilding(b);
    free_building_palettes(b);
    world::ReleaseObjectRecord(&b);
    // Two passes, so that a memory which lost its picture or palette after the first drawing would
    // be noticed.
    for (int32_t frame = 0; frame < 2; ++frame) {
        const std::vector<TRegPic*> pics = Pictures();
        ASSERT_EQ(pics.size(), 1u);
        EXPECT_EQ(pics[0]->paletteMode, DrawRemembered);
        const TRegPicItem* drawn = nullptr;
        // A picture can hold several items, so the body is recognised by its set, the one loaded
        // by HallSet.
        for (const TRegPicItem* item : pics[0]->Items())
            if (item->set == body.set.get()) drawn = item;
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(drawn->palette, nullptr);
        EXPECT_EQ(std::vector<uint16_t>(drawn->palette, drawn->palette + PaletteEntries), colours);
    }
    // The second hex of the footprint (6, 6), (7, 6).
    ForgetFogObjectsAt(7, 6);
    EXPECT_TRUE(Pictures().empty());
    RemoveSpriteMakers();
    RemoveBuildingSprites();
}

TEST_F(FogMemoriesTest, ARememberedCrateIsDrawnThroughTheCrateMakerWithItsOwnPictures) {
    // Stands in for the real crate maker and writes what it was given into the picture: material
    // 2, amount 3 and direction 1 give 200 + 30 + 1 = 231. Had the later change to material 1 come
    // through, it would be 131. It uses pic1 unchecked, so the memory must supply the picture.
    // TearDown resets the stage.
    ViewStages().makeCrateSprite = [](world::tmapobject& crate, uint8_t mode) {
        auto* pic = static_cast<TRegPic*>(crate.pic1.get());
        pic->Clear();
        pic->paletteMode = mode;
        pic->tickStamp = crate.material * 100 + static_cast<world::tcrate&>(crate).amount() * 10 + crate.dir;
    };
    world::tcrate& crate = Crate(3, 3);
    RememberFogCrate(crate);
    crate.material = 1;  // what changes after it left sight is not seen
    const std::vector<TRegPic*> pics = Pictures();
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->Name(), FogCratePicName);
    EXPECT_EQ(pics[0]->paletteMode, DrawRemembered);
    EXPECT_EQ(pics[0]->tickStamp, 231);
    EXPECT_EQ(Pictures()[0], pics[0]) << "the pictures went back into the memory";
}

TEST_F(FogMemoriesTest, LoadedMemoriesAreMarkedAndWrittenBackAsTheyCame) {
    world::tbuildingcreate r;
    r.buildingType = Hall;
    r.x = 4;
    r.y = 5;
    r.side = 2;
    r.nation = 1;
    r.lives = 300;
    flow::FogObjectRecord building;
    building.building = world::NewDetachedBuilding(r);
    building.shape = world::NewShape(2);
    // A loaded shape holds map positions, not offsets from the building's x and y.
    building.shape[0] = {4, 5};
    building.shape[1] = {5, 5};
    // Remembered here because loading takes the building over and nulls the pointer in the record.
    world::tbuilding* handed = building.building;
    LoadFogObject(building);
    EXPECT_EQ(building.building, nullptr) << "the memory owns it now";
    flow::FogObjectRecord crate;
    crate.x = 9;
    crate.y = 2;
    crate.dir = 3;
    crate.amount = 4;
    crate.material = 1;
    LoadFogObject(crate);
    ASSERT_EQ(FogMemoryCount(), 2);
    EXPECT_TRUE(Consistent());
    EXPECT_EQ(world::MapCell(5, 5).fogObject, 1);
    const std::vector<flow::FogObjectRecord> saved = RememberedObjects();
    ASSERT_EQ(saved.size(), 2u);
    // The very same pointer, not a copy: the memory still owns the building, so the saved records
    // must not be used for it after the list is cleared.
    EXPECT_EQ(saved[0].building, handed);
    EXPECT_EQ(saved[0].shape, building.shape);
    EXPECT_EQ(saved[1].building, nullptr);
    EXPECT_EQ(saved[1].x, 9);
    EXPECT_EQ(saved[1].dir, 3);
    EXPECT_EQ(saved[1].amount, 4);
    EXPECT_EQ(saved[1].material, 1);
    ClearFogObjects();
    EXPECT_EQ(FogMemoryCount(), 0);
    // With an empty list this holds only if no hex on the map is still marked.
    EXPECT_TRUE(Consistent());
}

}  // namespace
}  // namespace fog_tests
}  // namespace render
