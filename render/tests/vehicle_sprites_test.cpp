// Vehicle sprites: the recoil and bump tables, the chassis frame layout and tilts, the step each activity begins
// with its engine sound and wobble, turning, lifting and flying chassis, wheels, the weapon frames with recoil,
// flashes and aim points, the multi-turret chassis, the ridden animal and a golden scene of the default vehicles.
#include "render/vehicle_sprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/pak.h"
#include "core/random_streams.h"
#include "core/text_sources.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "platform/scoped_hook.h"
#include "render/human_sprites.h"
#include "render/object_layer.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_loader.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace render {
namespace vehicle_tests {
namespace {

// ---- Tables

// From render/tests/vehicle_tables_golden.py.
constexpr RecoilStep GoldenRecoil[2][36] = {
    {{0, 1},   {-1, 1}, {-1, 1}, {-1, 1}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, -1}, {-1, -1},
     {-1, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {1, -1}, {1, -1}, {1, -1}, {1, -1}, {1, 0},   {1, 0},
     {1, 0},   {1, 0},  {1, 0},  {1, 0},  {1, 1},  {1, 1},  {0, 1},  {0, 1},  {0, 1},  {0, 1},  {0, 1},   {0, 1}},
    {{-1, 2},  {-1, 2},  {-2, 1}, {-2, 1}, {-2, 1}, {-2, 0}, {-2, 0}, {-2, 0}, {-2, -1}, {-2, -1}, {-2, -1}, {-1, -2},
     {-1, -2}, {-1, -2}, {0, -2}, {0, -2}, {0, -2}, {1, -2}, {1, -2}, {1, -2}, {2, -1},  {2, -1},  {2, -1},  {2, 0},
     {2, 0},   {2, 0},   {2, 1},  {2, 1},  {2, 1},  {1, 2},  {1, 2},  {1, 2},  {0, 2},   {0, 2},   {0, 2},   {-1, 2}},
};
// Later tests rely on single entries of this table: entry 0 (160), entry 5 (177) and entry 15
// (72). If the way the table is drawn changes, the wheel, bounce and scene expectations have to be
// worked out again along with it.
constexpr uint8_t GoldenBump[256] = {
    160, 160, 176, 160, 176, 177, 177, 248, 251, 251, 248, 228, 228, 224, 235, 72,  43,  171, 171, 171, 169, 169,
    237, 237, 244, 252, 253, 229, 225, 225, 229, 197, 199, 231, 230, 230, 102, 103, 103, 231, 229, 225, 245, 249,
    249, 249, 249, 249, 241, 243, 199, 151, 151, 151, 159, 158, 159, 191, 170, 171, 171, 171, 170, 170, 46,  54,
    54,  54,  55,  183, 182, 182, 175, 175, 171, 189, 157, 141, 5,   21,  17,  17,  17,  80,  80,  80,  88,  88,
    92,  93,  26,  63,  47,  47,  46,  58,  58,  114, 98,  71,  199, 198, 199, 215, 247, 247, 183, 215, 223, 159,
    159, 15,  47,  191, 191, 255, 255, 107, 105, 124, 124, 124, 124, 117, 85,  84,  212, 253, 221, 205, 141, 141,
    143, 171, 187, 59,  185, 185, 157, 189, 189, 188, 188, 56,  56,  40,  104, 232, 252, 220, 216, 212, 206, 206,
    139, 138, 138, 138, 142, 174, 172, 44,  44,  172, 172, 172, 184, 184, 153, 137, 137, 149, 149, 157, 153, 156,
    156, 148, 134, 130, 146, 166, 167, 167, 55,  55,  21,  133, 196, 244, 208, 208, 240, 240, 124, 124, 108, 67,
    67,  207, 207, 207, 79,  79,  79,  71,  3,   35,  35,  35,  35,  35,  51,  59,  58,  62,  56,  125, 109, 109,
    109, 109, 73,  101, 116, 117, 113, 113, 121, 120, 120, 120, 120, 120, 8,   140, 140, 156, 157, 141, 141, 157,
    29,  21,  17,  130, 135, 135, 134, 135, 131, 231, 103, 47,  47,  61,
};

// The first index of RecoilAt counts from 1 and the golden array from 0, hence m - 1 in the loop.
// The second index is one of 36 directions, the same scale as the weapon's direction, so entry 9
// is a quarter turn.
TEST(VehicleTables, RecoilWorkedByHandAndWholeAsTheScriptGivesIt) {
    EXPECT_EQ(RecoilAt(1, 0), (RecoilStep{0, 1}));
    EXPECT_EQ(RecoilAt(1, 9), (RecoilStep{-1, 0}));
    EXPECT_EQ(RecoilAt(1, 27), (RecoilStep{1, 0}));
    EXPECT_EQ(RecoilAt(2, 0), (RecoilStep{-1, 2}));
    for (int32_t m = 1; m <= 2; ++m)
        for (int32_t i = 0; i < 36; ++i) EXPECT_EQ(RecoilAt(m, i), GoldenRecoil[m - 1][i]) << m << "/" << i;
}

TEST(VehicleTables, BumpTableFromStream17AtSeed12345) {
    // The stream's seed is process-wide state, so it is put back at the end; otherwise the results
    // of later tests would depend on whether this one had run.
    const uint32_t saved = core::RandomStreamSeed(core::RandomStreamOf::DrawnEffects);
    core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, 12345);
    // RebuildVehicleTables draws the table anew even if one exists, while BuildVehicleTables below
    // leaves an existing table alone. The golden check needs the first, since another test may
    // already have built the table from another seed.
    RebuildVehicleTables();
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(BumpTable()[i], GoldenBump[i]) << i;
    // The table leaves the stream as it found it, and a second build keeps the first table.
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::DrawnEffects), 12345u);
    // The different seed gives the next call something to go wrong with: if BuildVehicleTables
    // drew again, it would do so from seed 1 and not from the 12345 that gave entry 15 its 72.
    core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, 1);
    BuildVehicleTables();
    EXPECT_EQ(BumpTable()[15], 72);
    core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, saved);
}

// Frames 1 to 36 are the level directions, 37 to 54 the three positive tilts and 55 to 72 the
// three negative ones, with six hex directions each. A tilted frame is r / 6 + 6 x tilt + 31, or r
// / 6 + 6 x |tilt| + 49 when negative: (30, 3) gives 5 + 18 + 31 = 54 and (30, -3) gives 5 + 18 +
// 49 = 72. Between hex directions there is no tilted picture, so (13, 2) falls back to level frame
// 14. A direction of 36 wraps to frame 1.
TEST(VehicleTables, ChassisFrameLayout) {
    struct Case {
        int32_t r, tilt, frame;
    } const cases[] = {
        {12, 2, 45}, {12, -2, 63}, {12, 0, 13},  {13, 2, 14},  {0, 1, 37},
        {30, 3, 54}, {0, -1, 55},  {30, -3, 72}, {35, -3, 36}, {36, 0, 1},
    };
    // The tilt is printed with the direction because several cases share the same r and differ in
    // the tilt only.
    for (const Case& c : cases) EXPECT_EQ(ChassisFrame(c.r, c.tilt), c.frame) << c.r << " t" << c.tilt;
}

// The expected pair is the picture's frame and the direction, 0 to 35, in which the weapon points.
// A turret adds the chassis direction to its aim, 30 + 10 = 40, which wraps to 4 and frame 5; a
// free weapon ignores the chassis direction. On a tilted chassis a turret takes 5 x chassis frame
// - 146 + aim: 200 - 146 + 3 = 57. A free one takes aim + 36k + 73: frame 45 has k = 2, so 5 + 72
// + 73 = 150. For a downward tilt k is turned by 3: frame 63 gives k = 5 and 258.
TEST(WeaponFrames, RotateTypeAndDischargeChoicesWorkedByHand) {
    struct Case {
        const char* name;
        WeaponPose pose;
        int32_t tick, frameCounter;
        WeaponFrame expected;
    } const cases[] = {
        {"fixed: the chassis frame", {1, 0, false, 14, 5, 0, 40, 0, true}, 0, 0, {40, 14}},
        {"turret on a level frame", {2, 0, false, 30, 10, 0, 31, 0, true}, 0, 0, {5, 4}},
        {"turret on tilted frame 40, aim 3", {2, 0, false, 0, 3, 0, 40, 0, true}, 0, 0, {57, 3}},
        {"building turret", {2, 0, true, 20, 7, 0, 1, 0, true}, 0, 0, {8, 7}},
        {"discharge 1 firing, odd counter", {2, 1, false, 0, 3, 0, 1, 2, true}, 0, 3, {220, 3}},
        {"discharge 1 firing, even counter", {2, 1, false, 0, 3, 0, 1, 2, true}, 0, 4, {4, 3}},
        {"discharge 1 not firing", {2, 1, false, 0, 3, 0, 1, 0, true}, 0, 3, {4, 3}},
        {"discharge 2, counter mod 3 = 0", {2, 2, false, 0, 3, 0, 1, -4, true}, 0, 3, {220, 3}},
        {"discharge 2, counter mod 3 = 1", {2, 2, false, 0, 3, 0, 1, -4, true}, 0, 4, {436, 3}},
        {"discharge 2, counter mod 3 = 2", {2, 2, false, 0, 3, 0, 1, -4, true}, 0, 5, {4, 3}},
        {"free on a level frame", {3, 0, false, 0, 10, 2, 13, 0, true}, 0, 0, {13, 12}},
        {"free, tilted up by 1", {3, 0, false, 0, 5, 0, 40, 0, true}, 0, 0, {6, 5}},
        {"free, tilted up by 2", {3, 0, false, 0, 5, 0, 45, 0, true}, 0, 0, {150, 5}},
        {"free, tilted down by 2: k turned by 3", {3, 0, false, 0, 5, 0, 63, 0, true}, 0, 0, {258, 5}},
        {"free, tilted down by 3", {3, 0, false, 0, 1, 0, 69, 0, true}, 0, 0, {254, 1}},
        {"free, a negative aim", {3, 0, false, 0, -3, 0, 1, 0, true}, 0, 0, {34, 33}},
        {"gyro without aim offset", {4, 0, false, 0, 9, 0, 1, 0, true}, 0, 0, {10, 9}},
        {"gyro with aim offset -2", {4, 0, false, 0, 9, -2, 1, 0, true}, 0, 0, {8, 7}},
        {"spinning while active", {7, 0, false, 0, 4, 0, 1, 0, true}, 75, 0, {2, 4}},
        {"spinning while inactive", {7, 0, false, 0, 4, 0, 1, 0, false}, 75, 0, {1, 4}},
    };
    // WeaponFrameOf reads the tick and the display frame counter as globals, so both are set for
    // each case, also where the weapon does not depend on them. The firing frames follow the
    // counter: 4 + 216 = 220 and 4 + 432 = 436 are the same direction in the next two blocks.
    for (const Case& c : cases) {
        world::CurrentTick = c.tick;
        AnimFrameCounter = c.frameCounter;
        EXPECT_EQ(WeaponFrameOf(c.pose), c.expected) << c.name;
    }
    // This is a plain TEST without the fixture's TearDown, so it has to clear the two global
    // clocks itself.
    world::CurrentTick = 0;
    AnimFrameCounter = 0;
}

// ---- Vehicles drawn

// 'Z' frames of 2 x 2 pixels, each with the given hot-spot values after its offsets.
std::vector<uint8_t> MarkedZSet(int32_t frames, const std::vector<int16_t>& hotSpots, char type = 'Z') {
    // The picture's content does not matter to the tests of items, which compare frames, places
    // and depths. It only has to be a picture that can be encoded, and opaque, so that the frame
    // is not empty.
    engine::FramePicture pic(2, 2);
    for (engine::FramePixel& p : pic.pixels) {
        p.opaque = true;
        p.index = 5;
    }
    std::vector<fixtures::SetFrame> list;
    // All frames carry the same hot spots, so a marker's place does not depend on which frame was
    // picked. Where a test must tell frames apart by their anchor, it builds its own set, as the
    // lift test does.
    for (int32_t i = 0; i < frames; ++i) list.push_back({2, 2, 0, 0, hotSpots, engine::EncodeFrame(type, pic)});
    return fixtures::SetFile(type, list);
}

// 512 bytes hold 256 colours of two bytes, one for each value a pixel index can take.
std::vector<uint8_t> GreyPalette() {
    return std::vector<uint8_t>(512, 3);
}

// Head (0, 14, -12), weapon (0, 12, -8), six wheels, control (0, 10, -2).
const std::vector<int16_t> ChassisPoints = {0,  14, -12, 0,  12, -8, -9, 1, 4, 9, 1, 4,  -9, 1,
                                            -4, 9,  1,   -4, -5, 1,  7,  5, 1, 7, 0, 10, -2};
// These are slots in the rule tables of world::DefVehicles. SetUp fills them, Vehicle() puts
// Chassis into each record, and the tests choose between the turret Gun and the gyro Crane.
constexpr int32_t Chassis = 1;
constexpr int32_t Gun = 3;
constexpr int32_t Crane = 13;

// Stands in for the simulation's hooks and notes each engine call with the activity the vehicle
// had at that moment, 'P' for a start and 'S' for a stop. Keeping both in one list lets a test
// check the number of calls as well as their kind.
class FakeSounds : public sim::SimHooks {
public:
    void PlayVehicleEngineSound(world::tvehicle& v) override { calls.emplace_back('P', v.activity); }
    void StopVehicleEngineSound(world::tvehicle& v) override { calls.emplace_back('S', v.activity); }
    std::vector<std::pair<char, uint32_t>> calls;
};

// Gives each test a flat 20 x 20 map, a small set of vehicle rules and empty asset tables. A test
// adds the sprite sets it needs with ObjectSet, GeneralSet or ChassisSet, makes a record with
// Vehicle, then calls Draw and looks up the resulting items by their set. No pixels are drawn, so
// the checks are about frames, positions and depths.
class VehicleSpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        // The hook is installed before any vehicle exists, so that the render data attached to a
        // record can be released together with it.
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ResetColorProfiles();
        engine::StartAssetTables();
        ResetViewStages();
        ResetFrameAdders();
        // The rule tables are global and the tests write into them freely, so whole copies are
        // kept for TearDown.
        savedVehicles = world::DefVehicles;
        savedHuman = world::DefHuman;
        savedBumpSeed = core::RandomStreamSeed(core::RandomStreamOf::DrawnEffects);
        // With this seed the bump table equals GoldenBump, which lets the tests name a wobble by
        // its entry, for instance 5 for 177.
        core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, 12345);
        RebuildVehicleTables();
        fixtures::MakeFlatMapOf(20, 20);
        world::tdefvehicles& r = world::DefVehicles;
        // Each wheel part has a name, which is also its file name, and a kind. The kind decides
        // how its frames are arranged: the wheel and lift tests cover kinds 1, 2 and 3.
        r.wheel[1] = {"w1", 1, 0};
        r.wheel[2] = {"w2", 2, 0};
        r.wheel[3] = {"w3", 3, 0};
        r.wheel[4] = {"w4", 4, 0};
        world::tdefchassis& c = r.chassis[Chassis];
        c.symbol = "tst";
        c.wheelCount = 2;
        // These are part numbers into the wheel table above. The nth number goes with the nth
        // wheel point of the chassis frame.
        c.wheels = {1, 2};
        c.vehicleType = 1;
        // Symbols are joined into asset names: the chassis is "p-tst", its engine "e-tst-eng" and
        // its controls "c-tst-com" and "c-tst-man". A test that renames a symbol must load its
        // sets under the new name.
        r.engine[1].symbol = "eng";
        r.control[3].symbol = "com";
        r.control[1].symbol = "man";
        world::tdefweapon& gun = r.weapon[Gun];
        gun.symbol = "gun";
        gun.rotateType = 2;
        gun.hasAttack = true;
        gun.attack.anim = {12, 3, 2};  // one flash of kind 2 from flash set 2
        world::tdefweapon& crane = r.weapon[Crane];
        crane.symbol = "crane";
        crane.rotateType = 4;
    }
    void TearDown() override {
        // The objects go first, while the release hook and the asset tables are still in place.
        // The hook is cleared only after the world, the palettes and the sprite sets have gone.
        world::ClearObjectTable();
        world::ResetWorldState();
        FreeSpritePalettes();
        ResetFrameAdders();
        ResetViewStages();
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        world::DefVehicles = savedVehicles;
        world::DefHuman = savedHuman;
        world::SetRenderReleaseHook({});
        world::CurrentTick = 0;
        AnimFrameCounter = 0;
        core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, savedBumpSeed);
        engine::ScreenIs565 = false;
    }

    // Writes a body set, a palette and a shadow set into the memory pack and loads them through
    // the real loaders into the slot of that name. The shadow frames get no hot spots. Loading the
    // same name again replaces the sets in the same slot, which lets a test swap the chassis
    // halfway through.
    const engine::AssetSlot& ObjectSet(const std::string& name, int32_t frames, const std::vector<int16_t>& hot = {}) {
        pack.files[name + ".gmz"] = MarkedZSet(frames, hot);
        pack.files[name + ".p16"] = GreyPalette();
        pack.files[name + ".gms"] = MarkedZSet(frames, {}, 'S');
        engine::AssetSlot& slot = engine::ObjectSpriteTable()[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        engine::LoadPicSetS(name, slot.shadow, false);
        return slot;
    }
    // Does the same for pictures kept in the general asset table, here the flashes and flags.
    // These have no shadow, so that file is left out.
    const engine::AssetSlot& GeneralSet(const std::string& name, int32_t frames) {
        pack.files[name + ".gmz"] = MarkedZSet(frames, {});
        pack.files[name + ".p16"] = GreyPalette();
        engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        return slot;
    }
    // The full name with its folder serves both as the file name in the pack and as the key in the
    // asset table, so both must be built the same way.
    static std::string In(const std::string& name) { return engine::GraphicsFolder("vehicles") + name; }
    // 72 is the number of frames in the ordinary chassis layout: 36 level ones and 18 for each
    // sign of tilt. The ridden animal passes its own count.
    const engine::AssetSlot& ChassisSet(const std::vector<int16_t>& hot = ChassisPoints, int32_t frames = 72) {
        return ObjectSet(In("p-tst"), frames, hot);
    }

    // Makes a vehicle standing still: the start and the end of its step are the same hex,
    // direction and screen place. The record belongs to the object table, so the reference is good
    // until ClearObjectTable runs.
    world::tvehicle& Vehicle(int32_t x, int32_t y, int32_t dir) {
        auto* v = world::NewNumberedRecord<world::tvehicle>(0);
        v->kind = world::ObjectKind::Vehicle;
        v->placed = true;
        v->x = x;
        v->y = y;
        v->dir = uint8_t(dir);
        v->side = 1;
        v->chassis = Chassis;
        v->engine = 1;
        v->control = 3;
        v->vehicleType = 1;
        v->movementType = 2;
        v->unitSize = 3;
        // These arrays are used from index 1. In fromToPos 1 to 3 are the start's x, y and
        // direction and 4 to 6 the end's; in fromToXY 1 and 2 are the start's screen place and 3
        // and 4 the end's.
        v->fromToPos[1] = v->fromToPos[4] = int16_t(x);
        v->fromToPos[2] = v->fromToPos[5] = int16_t(y);
        v->fromToPos[3] = v->fromToPos[6] = int16_t(dir);
        const world::ScreenPos at = world::HexToScreen(x, y);
        v->fromToXY[1] = v->fromToXY[3] = at.x;
        v->fromToXY[2] = v->fromToXY[4] = at.y;
        return *v;
    }
    // Starts a step as the simulation would: the activity, its duration and zero elapsed time,
    // with the flag that marks the step as new. AnimateVehicle reacts to the flag by filling in
    // the start and end of the step and clears it, so later calls in the same step do not begin it
    // again.
    void Begin(world::tvehicle& v, uint32_t activity, int32_t duration) {
        v.activity = activity;
        v.activityValue1 = duration;
        v.activityValue2 = 0;
        v.activityFlag = true;
        AnimateVehicle(v);
    }
    // Draw collects frames from the record as it stands and does not begin a step. Tests can
    // therefore set the activity, the elapsed time or the tilts by hand and draw at once.
    void Draw(world::tvehicle& v) {
        pic.Clear();
        AddAnyVehicleFrames(pic, v);
    }
    // The items drawn from a set, in their order.
    std::vector<const TRegPicItem*> ItemsOf(const engine::AssetSlot& slot, bool shadow = false) const {
        // Items are matched by the address of their set, which tells a body from its shadow even
        // when frame and place agree. The pointers lead into the picture, so they must be fetched
        // again after the next Draw.
        std::vector<const TRegPicItem*> found;
        const engine::TPicSet* set = shadow ? slot.shadow.get() : slot.set.get();
        for (const TRegPicItem* item : pic.Items())
            if (item->set == set) found.push_back(item);
        return found;
    }
    int32_t ChassisFrameDrawn(const engine::AssetSlot& slot) const {
        const auto items = ItemsOf(slot);
        // Any count other than one gives -1, which is no frame number, so a chassis that is
        // missing or drawn twice fails the comparison instead of reading a wrong item.
        return items.size() == 1 ? items[0]->frame : -1;
    }

    fixtures::MemoryPack pack;
    world::tdefvehicles savedVehicles;
    world::tdefhuman savedHuman;
    uint32_t savedBumpSeed = 0;
    TRegPic pic{"test"};
};

TEST_F(VehicleSpritesTest, HexHeightAndTiltByPlacementKind) {
    const world::HexPos here{8, 8};
    auto level = [](world::HexPos h, int32_t d, uint8_t value) {
        const world::HexPos n = world::StepHex(h, d);
        world::MapCell(n.x, n.y).heightLevel = value;
    };
    // A height level counts 2 and the slope's rise is added: 2 x 4 + 5 = 13. A hex outside the map
    // has height 0, so callers may ask about neighbours beyond the edge.
    world::MapCell(3, 3).heightLevel = 4;
    world::MapCell(3, 3).slope = 5 << 3 | 2;  // a rise of 5 towards direction 2
    EXPECT_EQ(HexHeight(3, 3), 13);
    EXPECT_EQ(HexHeight(-5, 90), 0);

    struct Case {
        const char* name;
        uint8_t placement, movement;
        int32_t wheels;
        std::vector<std::pair<int32_t, uint8_t>> levels;  // neighbours of the hex (or, with 10 added, of the back hex)
        int32_t tilt;
    } const cases[] = {
        {"flat", 3, 2, 2, {}, 0},
        {"both sides up by 3: 12 / 4", 3, 2, 2, {{2, 3}, {4, 3}}, 3},
        {"one side up by 3: 6 / 4 rounds to 2", 3, 2, 2, {{2, 3}}, 2},
        {"a half rounds to even: 2 / 4", 3, 2, 2, {{2, 1}}, 0},
        {"a half below zero: -2 / 4", 3, 2, 2, {{1, 1}}, 0},
        {"front high: limited to -3", 3, 2, 2, {{1, 5}, {5, 5}}, -3},
        {"three wheels: the front is twice the hex ahead", 3, 2, 3, {{0, 2}}, -2},
        {"placement 4 reads the back hex's sides, / 8", 4, 2, 2, {{12, 4}, {14, 4}}, 2},
        {"placement 4 ignores the hex's own sides", 4, 2, 2, {{2, 4}, {4, 4}}, 0},
        {"a foot chassis stands level", 3, 4, 2, {{2, 3}, {4, 3}}, 0},
        {"a hover chassis stands level", 3, 7, 2, {{2, 3}, {4, 3}}, 0},
        {"other placement kinds stand level", 1, 2, 2, {{2, 3}, {4, 3}}, 0},
    };
    world::tvehicle& v = Vehicle(8, 8, 0);
    for (const Case& c : cases) {
        // Each case starts on a new flat map, or the levels set by the cases before it would add
        // to the sum.
        fixtures::MakeFlatMapOf(20, 20);
        const world::HexPos back = world::StepHex(here, 3);
        // A number of 10 or more picks the hex behind, and its last digit is the direction from
        // there.
        for (const auto& [d, value] : c.levels) level(d >= 10 ? back : here, d % 10, value);
        // The placement kind of the table is the record's unitSize.
        v.unitSize = c.placement;
        v.movementType = c.movement;
        world::DefVehicles.chassis[Chassis].wheelCount = c.wheels;
        EXPECT_EQ(VehicleTilt(v, 8, 8, 0), c.tilt) << c.name;
    }
}

TEST_F(VehicleSpritesTest, StepRecordsEngineSoundAndWobbleByActivity) {
    FakeSounds sounds;
    // The fake is installed for the length of this test and the guard puts the earlier hooks back.
    // It is declared after the fake, so it is destroyed first and the hooks do not point at a dead
    // object.
    platform::ScopedDevice<sim::SimHooks> guard(sim::CurrentSimHooks, sim::SetSimHooks, &sounds);
    // Four distinct hexes let the table tell where each end came from: the vehicle's own hex, the
    // hex in prevX and prevY, the hex one step along its direction, and values the step left
    // untouched.
    const world::HexPos here{5, 5}, target = world::StepHex(here, 3), ahead = world::StepHex(here, 2), kept{9, 9};
    struct Case {
        uint32_t activity;
        uint8_t chassisKind;
        world::HexPos start;
        int32_t facing;
        world::HexPos end;
        int32_t endDir;
        // The engine flag says whether the engine sound starts or stops, wobble whether a new bump
        // position is drawn, and flips whether animFlag is reversed.
        bool engine, wobble, flips;
    } const cases[] = {
        {0, 1, here, 2, here, 2, false, false, false},  {9, 1, here, 2, here, 2, false, false, false},
        {1, 1, here, 2, target, 3, true, true, true},   {6, 1, here, 2, target, 3, true, true, true},
        {7, 1, here, 2, here, 1, true, true, false},    {8, 1, here, 2, here, 3, true, true, false},
        {10, 1, here, 2, here, 2, true, false, false},  {11, 1, here, 2, target, 3, false, false, false},
        {11, 3, here, 2, here, 2, false, false, false}, {25, 1, kept, 2, here, 2, false, false, false},
        {39, 1, here, 2, ahead, 2, true, false, false}, {40, 1, ahead, 2, here, 2, true, false, false},
        {51, 1, here, 2, kept, 2, false, false, false}, {57, 1, here, 2, here, 2, false, false, false},
        {30, 1, kept, 4, kept, 4, false, false, false},  // not in the table: the record is left
    };
    world::tvehicle& v = Vehicle(5, 5, 2);
    // Activities 1, 6 and 11 end at the hex in prevX and prevY, facing moveFacing. For a vehicle
    // of kind 3, activity 11 stays on its own hex instead.
    v.prevX = target.x;
    v.prevY = target.y;
    v.moveFacing = 3;
    for (const Case& c : cases) {
        v.vehicleType = c.chassisKind;
        // The record is filled with (9, 9) facing 4 before each case, values that no other source
        // in this test gives. A field that still holds them afterwards was left alone, which is
        // what "kept" stands for: activity 51 keeps the end hex and activity 30 the whole record.
        v.fromToPos[1] = v.fromToPos[4] = 9;
        v.fromToPos[2] = v.fromToPos[5] = 9;
        v.fromToPos[3] = v.fromToPos[6] = 4;
        sounds.calls.clear();
        // A known seed makes it possible to repeat the draw below and compare.
        core::SetRandomStreamSeed(core::RandomStreamOf::AnimationSteps, 777);
        // One vehicle runs through all cases, so animFlag carries over from case to case. Only the
        // change against its value just before the step has a meaning.
        const bool track = v.animFlag;
        v.anim = 0;
        Begin(v, c.activity, 10);
        const uint32_t after = core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps);
        EXPECT_FALSE(v.activityFlag) << c.activity;
        EXPECT_EQ(v.fromToPos[1], c.start.x) << c.activity;
        EXPECT_EQ(v.fromToPos[2], c.start.y) << c.activity;
        EXPECT_EQ(v.fromToPos[3], c.facing) << c.activity;
        EXPECT_EQ(v.fromToPos[4], c.end.x) << c.activity;
        EXPECT_EQ(v.fromToPos[5], c.end.y) << c.activity;
        EXPECT_EQ(v.fromToPos[6], c.endDir) << c.activity;
        EXPECT_EQ(v.fromToXY[3], world::HexToScreen(c.end.x, c.end.y).x) << c.activity;
        EXPECT_EQ(v.fromToXY[4], world::HexToScreen(c.end.x, c.end.y).y) << c.activity;
        EXPECT_EQ(v.animFlag != track, c.flips) << c.activity;
        // The whole list is compared, so a step must make exactly one call. The steps that do not
        // start the sound stop it, and so does activity 30, which is not in the table.
        EXPECT_EQ(sounds.calls, (std::vector<std::pair<char, uint32_t>>{{c.engine ? 'P' : 'S', c.activity}}))
            << c.activity;
        // The stream is set back to the same seed and the expected draw is repeated. If the seeds
        // then agree, the step drew exactly one number where it wobbles and none where it does
        // not. An extra draw would shift what later users of the stream get.
        core::SetRandomStreamSeed(core::RandomStreamOf::AnimationSteps, 777);
        if (c.wobble) {
            EXPECT_EQ(v.anim, core::DrawRandomStream(core::RandomStreamOf::AnimationSteps, 256)) << c.activity;
        }
        EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps), after) << c.activity;
    }

    // The ticks of a step begun, and the display frames, start no sound and draw nothing.
    ChassisSet();
    InstallVehicleSprites();
    Begin(v, 2, 8);
    // The start of the step has made its own call, which is dropped here so that only the ticks
    // after it count.
    sounds.calls.clear();
    // Drawing and ticking must leave this stream alone: display frames can come at any rate, and
    // what the next steps draw must not depend on it.
    const uint32_t seed = core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps);
    for (int32_t e = 1; e <= 8; ++e) {
        v.activityValue2 = e;
        AnimateVehicle(v);
        Draw(v);
        MakeVehicleSprite(v, DrawSeen);
    }
    EXPECT_TRUE(sounds.calls.empty());
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps), seed);
    RemoveVehicleSprites();
}

// A hex direction is six of the 36 picture directions. Direction 5 is 30, and the end 0 has to be
// read as 36, so r runs from 30 to 36 in six ticks and the frames r + 1 go from 31 to 36 and then
// to 1. Read as plain 0, the chassis would swing back through all the others.
TEST_F(VehicleSpritesTest, TurnFromFiveToZeroPassesThroughThirtySix) {
    const engine::AssetSlot& chassis = ChassisSet();
    world::tvehicle& v = Vehicle(5, 5, 5);
    Begin(v, 8, 6);
    // Activity 8 turns by +1, so 5 has to wrap to 0 in the record before the drawing is checked.
    ASSERT_EQ(v.fromToPos[6], 0);
    std::vector<int32_t> frames;
    for (int32_t e = 0; e <= 6; ++e) {
        v.activityValue2 = e;
        Draw(v);
        frames.push_back(ChassisFrameDrawn(chassis));
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{31, 32, 33, 34, 35, 36, 1}));
    // And back from 0 to 5 through 36.
    world::tvehicle& w = Vehicle(7, 7, 0);
    // Activity 7 turns by -1, here from 0 to 5. The start is now the one read as 36, giving r = 36
    // down to 30.
    Begin(w, 7, 6);
    frames.clear();
    for (int32_t e = 0; e <= 6; ++e) {
        w.activityValue2 = e;
        Draw(w);
        frames.push_back(ChassisFrameDrawn(chassis));
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 36, 35, 34, 33, 32, 31}));
}

TEST_F(VehicleSpritesTest, TiltedFramesBounceAndTheLiftOfAHoveringFlyer) {
    const engine::AssetSlot& chassis = ChassisSet();
    world::tvehicle& v = Vehicle(5, 5, 2);
    v.activity = 0;
    struct Case {
        int8_t start, end;
        uint32_t activity;
        int32_t elapsed;
        int32_t frame;
    } const cases[] = {
        {2, 2, 0, 0, 45},    // r = 12, t1 = 2: 2 + 12 + 31
        {-2, -2, 0, 0, 63},  // t1 = -2: 2 + 12 + 49
        {0, 2, 2, 0, 13},    // tilting from 0 to 2 over the step: T = 3e / 10
        {0, 2, 2, 4, 13},    // T = 1, less one as it differs from the start
        {0, 2, 2, 7, 39},    // T = 2: t1 = 1
        {0, 2, 2, 10, 45},   // T = 3: t1 = 2
    };
    for (const Case& c : cases) {
        // The tilts are signed but stored in unsigned bytes, so -2 goes in as 254 and has to be
        // read back as a signed byte.
        v.lean[1] = uint8_t(c.start);
        v.lean[2] = uint8_t(c.end);
        v.activity = c.activity;
        // The change from 0 to 2 is spread over 3 parts of the duration. At elapsed 7 of 10, T =
        // 21 / 10 = 2, less one is tilt 1, and the frame is 2 + 6 + 31 = 39; the full tilt is
        // reached with the last tick.
        v.activityValue1 = 10;
        v.activityValue2 = c.elapsed;
        Draw(v);
        EXPECT_EQ(ChassisFrameDrawn(chassis), c.frame) << int(c.start) << ">" << int(c.end) << " e" << c.elapsed;
    }

    // A wheeled chassis bounces by bit 6 of its bump entry: entry 15 (72) has it, entry 5 (177) not.
    v.lean[1] = v.lean[2] = 0;
    v.activity = 0;
    // Movement type 1 is the wheeled case and anim is its index into the bump table. With
    // direction 1, r = 6: the bounce shows the chassis as if tilted by 1, 1 + 6 + 31 = 38, and
    // without it the level frame 7 is drawn.
    v.movementType = 1;
    v.dir = 1;
    v.fromToPos[3] = v.fromToPos[6] = 1;
    v.anim = 15;
    Draw(v);
    EXPECT_EQ(ChassisFrameDrawn(chassis), 38);
    v.anim = 5;
    Draw(v);
    EXPECT_EQ(ChassisFrameDrawn(chassis), 7);

    // Hovering with flight counter 20: round(sin(pi / 2) x 2) + 16 = 18 pixels up, the shadow down beside it.
    v.movementType = 7;
    v.animState3 = 20;
    Draw(v);
    const int32_t x = v.fromToXY[1], y = v.fromToXY[2];
    const auto body = ItemsOf(chassis), shadow = ItemsOf(chassis, true);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(shadow.size(), 1u);
    EXPECT_EQ(body[0]->y, y - 18);
    EXPECT_EQ(body[0]->depth, 34 + 9);
    EXPECT_EQ(shadow[0]->x, x + 5);
    EXPECT_EQ(shadow[0]->y, y - 2);
    EXPECT_EQ(shadow[0]->depth, 27 + 34 + 2);
    // Landed it lies on the ground; taking off it rises with the step.
    struct Flight {
        uint32_t activity;
        // At half the duration of 10, taking off in activity 12 and landing in activity 13 give 16
        // x 5 / 10 = 8. Landing with the counter at 0 is already on the ground and gives 0. In
        // activity 2 with counter 3 the sway rounds to 0, so the full 16 remain.
        int32_t counter, elapsed, lift;
    } const flights[] = {{0, 0, 0, 0}, {12, 1, 5, 8}, {13, 5, 5, 8}, {13, 0, 5, 0}, {2, 3, 5, 16}};
    for (const Flight& f : flights) {
        v.activity = f.activity;
        v.animState3 = f.counter;
        v.activityValue2 = f.elapsed;
        Draw(v);
        const auto lifted = ItemsOf(chassis);
        ASSERT_EQ(lifted.size(), 1u);
        // The expected ground place moves along the step in whole pixels, as the drawing does, and
        // at rest is the start alone. The start and end are equal here, so only the lift changes
        // y.
        const int32_t ground = v.fromToXY[2] + (v.fromToXY[4] - v.fromToXY[2]) * (f.activity == 0 ? 0 : f.elapsed) / 10;
        EXPECT_EQ(lifted[0]->y, ground - f.lift) << f.activity << "/" << f.counter;
    }
}

TEST_F(VehicleSpritesTest, WheelsByModeWithTheirAnchorsAndBumps) {
    const engine::AssetSlot& chassis = ChassisSet();
    // Kind 1 has three phases of 36 frames and kind 2 three phases of 72, so the same phase K is
    // 36 frames further on in one set and 72 in the other. The counts 108 and 216 cover K from 0
    // to 2.
    const engine::AssetSlot& w1 = ObjectSet(In("w1"), 108, {1, 2, 3});
    const engine::AssetSlot& w2 = ObjectSet(In("w2"), 216, {1, 2, 3});
    world::tvehicle& v = Vehicle(5, 5, 1);
    struct Case {
        uint32_t activity;
        uint8_t placement;
        int32_t elapsed;
        // K is the phase of the turning wheel. In activity 5 it is 2 minus that of activity 2 at
        // the same tick: at elapsed 2 it is 0 against 2, and at elapsed 4 both are 1. So the
        // wheels turn the other way.
        int32_t K;
    } const cases[] = {
        {0, 3, 0, 0}, {2, 3, 2, 2}, {2, 3, 4, 1}, {5, 3, 2, 0}, {5, 3, 4, 1}, {25, 3, 1, 0}, {51, 1, 1, 1},
    };
    for (const Case& c : cases) {
        v.activity = c.activity;
        v.unitSize = c.placement;
        v.activityValue1 = 9;
        v.activityValue2 = c.elapsed;
        v.anim = 0;
        Draw(v);
        const auto a = ItemsOf(w1), b = ItemsOf(w2);
        ASSERT_EQ(a.size(), 1u) << c.activity;
        ASSERT_EQ(b.size(), 1u) << c.activity;
        // Direction 1 gives r = 6 and base frame 7. With K = 2 the first wheel takes 7 + 72 = 79
        // and the second 7 + 144 = 151.
        EXPECT_EQ(a[0]->frame, 7 + 36 * c.K) << c.activity << " e" << c.elapsed;
        EXPECT_EQ(b[0]->frame, 7 + 72 * c.K) << c.activity << " e" << c.elapsed;
    }
    // At rest with wobble 5 (bump entry 177): wheel 1 a pixel lower, wheel 2 not; each at its wheel point less its
    // anchor (dx 1, dz 2, dy 3).
    v.activity = 0;
    v.anim = 5;
    Draw(v);
    const int32_t x = v.fromToXY[1], y = v.fromToXY[2];
    const TRegPicItem& first = *ItemsOf(w1)[0];
    const TRegPicItem& second = *ItemsOf(w2)[0];
    EXPECT_EQ(first.x, x - 9 - 1);
    EXPECT_EQ(first.y, y + 4 + 1 - 3);
    // The depth is worked out like the place: the base 34 plus the wheel point's dz of 1 less the
    // anchor's dz of 2.
    EXPECT_EQ(first.depth, 34 + 1 - 2);
    EXPECT_EQ(second.x, x + 9 - 1);
    EXPECT_EQ(second.y, y + 4 - 3);
    // A foot chassis does not bump.
    v.movementType = 4;
    Draw(v);
    EXPECT_EQ(ItemsOf(w1)[0]->y, y + 4 - 3);
    // The chassis is drawn over its shadow and wheels.
    ASSERT_EQ(ItemsOf(chassis).size(), 1u);
    // 34 is the base depth of an ordinary chassis. Parts at a marker point add the point's dz to
    // it, such as the weapon at 34 + 12 and the head at 34 + 14.
    EXPECT_EQ(ItemsOf(chassis)[0]->depth, 34);
    EXPECT_EQ(ItemsOf(chassis, true)[0]->depth, 36);
}

TEST_F(VehicleSpritesTest, LiftFramesOfAChassisRisingOnItsWheels) {
    // Movement type 5 rises through the states of activity 10 on its first wheel part (mode 3), whose anchors move
    // the body: the anchor of frame n is (n mod 7, 0, n mod 5).
    world::tdefchassis& c = world::DefVehicles.chassis[Chassis];
    // A single wheel of kind 3 is enough, as the lift is read from the first wheel part only.
    c.wheelCount = 1;
    c.wheels = {3};
    const engine::AssetSlot& chassis = ChassisSet();
    const std::string name = In("w3");
    std::vector<fixtures::SetFrame> frames;
    engine::FramePicture dot(1, 1);
    dot.pixels[0].opaque = true;
    dot.pixels[0].index = 5;
    // Frame numbers count from 1, so the loop does too. Because dx and dy differ from frame to
    // frame, the body's place shows which lift frame it was moved by.
    for (int32_t n = 1; n <= 576; ++n)
        frames.push_back({1, 1, 0, 0, {int16_t(n % 7), 0, int16_t(n % 5)}, engine::EncodeFrame('Z', dot)});
    pack.files[name + ".gmz"] = fixtures::SetFile('Z', frames);
    pack.files[name + ".p16"] = GreyPalette();
    engine::AssetSlot& lift = engine::ObjectSpriteTable()[name];
    engine::LoadPicSetZ(name, lift.set, lift.palette, false);
    world::tvehicle& v = Vehicle(5, 5, 1);  // r = 6, F = 7
    v.movementType = 5;
    struct Case {
        uint32_t activity;
        int32_t elapsed;
        // L is the expected lift frame. In activity 10 the state is s = round(0.7 x elapsed), held
        // between 2 and 5. State 2 is F itself, and states 3, 4 and 5 add 72s, so 5 gives 7 + 360
        // = 367, the same as 6 + 361. A standing chassis keeps state 5. Activity 2 adds 36 for
        // each stepping phase from 361, and activity 5 counts back from 541.
        int32_t L;
    } const cases[] = {
        {10, 0, 7},                // s = round(0) limited to 2: F
        {10, 4, 7 + 216},          // s = round(2.8) = 3
        {10, 5, 7 + 288},          // s = round(3.5) = 4
        {10, 10, 6 + 361},         // s = 7 limited to 5
        {2, 3, 2 * 36 + 6 + 361},  // s = 6 stepping: round(1.8) = 2
        {5, 3, 6 - 2 * 36 + 541},
        {0, 0, 6 + 361},
    };
    for (const Case& k : cases) {
        v.activity = k.activity;
        v.activityValue1 = 10;
        v.activityValue2 = k.elapsed;
        Draw(v);
        const auto wheel = ItemsOf(lift);
        ASSERT_EQ(wheel.size(), 1u) << k.activity << " e" << k.elapsed;
        EXPECT_EQ(wheel[0]->frame, k.L) << k.activity << " e" << k.elapsed;
        const auto body = ItemsOf(chassis);
        ASSERT_EQ(body.size(), 1u);
        const int32_t x = v.fromToXY[1] + (v.fromToXY[3] - v.fromToXY[1]) * (k.activity == 0 ? 0 : k.elapsed) / 10;
        // The body moves by the anchor of the drawn frame less that of the resting frame F. F = 7
        // has dx 7 mod 7 = 0; frame 223 has 223 mod 7 = 6, so the body then stands 6 pixels to the
        // right.
        EXPECT_EQ(body[0]->x, x + k.L % 7 - 7 % 7) << k.activity << " e" << k.elapsed;
        // A chassis that rises on its wheels lies one deeper than the ordinary base of 34. The
        // golden scene uses the same rule.
        EXPECT_EQ(body[0]->depth, 34 + 1) << k.activity << " e" << k.elapsed;
    }
}

TEST_F(VehicleSpritesTest, RecoilFlashesAndTheAimPoint) {
    // The gun's frames: first point (dx 6, dz 2, dy -2), second (8, 3, 4), then four more for rotating barrels.
    const engine::AssetSlot& gun = ObjectSet(In("gun"), 681, {6, 2, -2, 8, 3, 4, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    const engine::AssetSlot& flash = GeneralSet(engine::GraphicsFolder("efects") + "flash\\flash_2", 108);
    world::tvehicle& v = Vehicle(5, 5, 0);
    v.weapon = Gun;
    v.turretAngle = 9;
    // Tick 4 is used twice: it chooses the barrel of the rotating weapon and is the value expected
    // in aimTick.
    world::CurrentTick = 4;
    struct Flash {
        int32_t dx, dy, depth;
    };
    struct Case {
        const char* name;
        // The tens of anim0 are the number of flashes and the units their kind: 22 is two flashes
        // of kind 2, and 2 is none. The weapon recoils only when there is a flash and its kind is
        // not 1.
        uint8_t anim0, discharge;
        int8_t phase;
        int32_t x, y;  // the weapon's frame
        // The offsets are from the recoiled frame. The depth is negative, minus the sum of weapon
        // depth and the point's dz: -(40 + 2) = -42 for the first point and -(40 + 3) = -43 for
        // the second.
        std::vector<Flash> flashes;
        // Phase 1 uses the block of flash frames from 37 and phase 5 the one from 1, each plus the
        // direction 9. Zero means that nothing from this flash set is expected, and the flash list
        // of that case is then not read.
        int32_t flashFrame;
    } const cases[] = {
        {"not firing", 12, 0, 0, 100, 100, {}, 0},
        {"phase 1 recoils by entry 9: (-1, 0)", 12, 0, 1, 99, 100, {{6, -2, -42}}, 9 + 37},
        {"phase 5 stands", 12, 0, 5, 100, 100, {{6, -2, -42}}, 9 + 1},
        {"flash kind 1 does not recoil", 11, 0, 1, 100, 100, {{6, -2, -42}}, 0},
        {"no flashes: no recoil", 2, 0, 1, 100, 100, {}, 0},
        {"two flashes", 22, 0, 1, 99, 100, {{6, -2, -42}, {8, 4, -43}}, 9 + 37},
        {"three flashes, the midpoint between", 32, 0, 1, 99, 100, {{6, -2, -42}, {7, 1, -42}, {8, 4, -43}}, 46},
        {"rotating barrels: triple (4 / 2) mod 6 + 1 = 3", 12, 3, 1, 99, 100, {{1, 1, -41}}, 46},
    };
    for (const Case& c : cases) {
        world::tdefweapon& rules = world::DefVehicles.weapon[Gun];
        rules.attack.anim[0] = c.anim0;
        rules.dischargeType = c.discharge;
        v.shotPhase = c.phase;
        // Cleared before each draw, so that the 4 found afterwards must have been written by this
        // draw.
        v.aimTick = 0;
        pic.Clear();
        // Calls the weapon part directly at (100, 100) with depth 40, so no chassis point enters
        // the expected numbers. The direction is the turret angle 9 plus the chassis direction 0,
        // frame 10.
        AddWeaponSprite(pic, 100, 100, 0, nullptr, 1, Chassis, Gun, v, 40, 0);
        const auto drawn = ItemsOf(gun);
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        EXPECT_EQ(drawn[0]->frame, 10) << c.name;
        EXPECT_EQ(drawn[0]->x, c.x) << c.name;
        EXPECT_EQ(drawn[0]->y, c.y) << c.name;
        EXPECT_EQ(drawn[0]->depth, 40) << c.name;
        // The aim point is written into the vehicle while drawing: the weapon's place, recoil
        // included, plus the first point of its frame. This holds for the rotating barrels too,
        // though their flash stands at the third point.
        EXPECT_EQ(v.aimX, c.x + 6) << c.name;
        EXPECT_EQ(v.aimY, c.y - 2) << c.name;
        EXPECT_EQ(v.aimZ, 42) << c.name;
        EXPECT_EQ(v.aimTick, 4) << c.name;
        const auto flashes = ItemsOf(flash);
        if (c.flashFrame == 0) {
            EXPECT_TRUE(flashes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(flashes.size(), c.flashes.size()) << c.name;
        for (size_t i = 0; i < flashes.size(); ++i) {
            EXPECT_EQ(flashes[i]->frame, c.flashFrame) << c.name;
            EXPECT_EQ(flashes[i]->x, c.x + c.flashes[i].dx) << c.name << " " << i;
            EXPECT_EQ(flashes[i]->y, c.y + c.flashes[i].dy) << c.name << " " << i;
            EXPECT_EQ(flashes[i]->depth, c.flashes[i].depth) << c.name << " " << i;
        }
    }

    // On the chassis the weapon stands at the weapon point and the aim point follows the weapon's frame.
    ChassisSet();
    // The last case left discharge type 3 and a firing phase behind. Both are set back, so the
    // weapon rests and stands exactly at the chassis's weapon point.
    world::DefVehicles.weapon[Gun].attack.anim[0] = 12;
    world::DefVehicles.weapon[Gun].dischargeType = 0;
    v.shotPhase = 0;
    v.activity = 0;
    Draw(v);
    const int32_t x = v.fromToXY[1], y = v.fromToXY[2];
    ASSERT_EQ(ItemsOf(gun).size(), 1u);
    EXPECT_EQ(ItemsOf(gun)[0]->x, x);
    EXPECT_EQ(ItemsOf(gun)[0]->y, y - 8);
    EXPECT_EQ(ItemsOf(gun)[0]->depth, 34 + 12);
    EXPECT_EQ(v.aimX, x + 6);
    EXPECT_EQ(v.aimY, y - 8 - 2);
    EXPECT_EQ(v.aimZ, 34 + 12 + 2);
}

TEST_F(VehicleSpritesTest, CraneDropSwayAndMultiTurretLiftByEdition) {
    const engine::AssetSlot& crane = ObjectSet(In("crane"), 72, {0, 0, 0});
    const engine::AssetSlot& chassis = ChassisSet();
    const engine::AssetSlot& gun = ObjectSet(In("gun"), 681, {6, 2, -2});
    struct Case {
        core::EditionKind edition;
        int32_t drop, lift;
    } const cases[] = {{core::EditionKind::Small, 26, 3}, {core::EditionKind::Full, 40, 5}};
    for (const Case& c : cases) {
        // The crane's drop and the multi-turret chassis's lift depend on the edition. The scoped
        // value puts the earlier edition back at the end of each pass.
        core::ScopedEdition edition(c.edition);
        world::tvehicle& v = Vehicle(5, 5, 0);
        v.weapon = Crane;
        v.activity = 0;
        Draw(v);
        ASSERT_EQ(ItemsOf(crane).size(), 1u);
        // The weapon point lies 8 above the vehicle and the crane hangs lower by the drop. The
        // depth falls by the same drop: for the small edition 46 - 26 = 20.
        EXPECT_EQ(ItemsOf(crane)[0]->y, v.fromToXY[2] - 8 + c.drop);
        EXPECT_EQ(ItemsOf(crane)[0]->depth, 34 + 12 - c.drop);
        // At work the crane's point sways up by s1 and the aim offset is s2: tick 24 gives s1 = 12 and s2 = 1 in
        // both editions (12 lies below half of either period); the gyro turns by the offset: frame 1 + 5 + 1.
        world::CurrentTick = 24;
        v.activity = 19;
        v.activityValue1 = 10;
        v.turretAngle = 5;
        Draw(v);
        ASSERT_EQ(ItemsOf(crane).size(), 1u);
        EXPECT_EQ(ItemsOf(crane)[0]->y, v.fromToXY[2] - 8 - 12 + c.drop);
        EXPECT_EQ(ItemsOf(crane)[0]->frame, 7);
        // The tick is set back, so the sway does not reach the second half and the next edition
        // starts from rest as well.
        world::CurrentTick = 0;

        // The multi-turret chassis stands above its shadow; a turret at point 2 turns with its offset.
        world::tvehicle& m = Vehicle(8, 8, 1);
        m.vehicleType = 2;
        m.weapon = Gun;
        m.activity = 0;
        m.turretAngle = 0;
        world::tvehicle& turret = Vehicle(9, 9, 1);
        // A mounted turret is a vehicle record of its own. Its weapon, mounting angle and aim are
        // read from it, while its place comes from the chassis that carries it.
        turret.weapon = Gun;
        turret.mountAngle = 6;
        turret.turretAngle = 2;
        // The slot index is one less than the number of the chassis point, so slot 1 is the second
        // point, the one an ordinary chassis uses for its weapon.
        m.turretSlots[1] = &turret;
        Draw(m);
        // At rest this chassis stands at its hex's screen place, so the expectation is worked out
        // from the hex and not from the step record.
        const world::ScreenPos at = world::HexToScreen(8, 8);
        ASSERT_EQ(ItemsOf(chassis).size(), 1u);
        EXPECT_EQ(ItemsOf(chassis)[0]->frame, 7);
        EXPECT_EQ(ItemsOf(chassis)[0]->y, at.y - c.lift);
        EXPECT_EQ(ItemsOf(chassis)[0]->depth, c.lift + 32);
        EXPECT_EQ(ItemsOf(chassis, true)[0]->y, at.y);
        EXPECT_EQ(ItemsOf(chassis, true)[0]->depth, 34);
        const auto guns = ItemsOf(gun);
        ASSERT_EQ(guns.size(), 2u);
        // Its own weapon at the first point (the head point of an ordinary chassis), the turret's at the second.
        EXPECT_EQ(guns[0]->frame, 6 + 0 + 1);
        EXPECT_EQ(guns[0]->y, at.y - c.lift - 12);
        EXPECT_EQ(guns[0]->depth, c.lift + 32 + 14);
        // The chassis direction of 6, the mounting angle of 6 and the turret's own aim of 2 add up
        // to direction 14, frame 15.
        EXPECT_EQ(guns[1]->frame, 6 + 6 + 2 + 1);
        EXPECT_EQ(guns[1]->y, at.y - c.lift - 8);
        EXPECT_EQ(m.aimY, at.y - c.lift - 12 - 2);
        // Lifting in activity 57: elapsed x lift / duration.
        m.activity = 57;
        m.activityValue1 = 8;
        m.activityValue2 = 4;
        m.fromToXY[3] = m.fromToXY[1];
        m.fromToXY[4] = m.fromToXY[2];
        Draw(m);
        EXPECT_EQ(ItemsOf(chassis)[0]->y, at.y - 4 * c.lift / 8);
        // The slot is a plain pointer to a record of the object table, so it is emptied before
        // that table is cleared. The references v, m and turret end here, and the next pass makes
        // new records.
        m.turretSlots[1] = nullptr;
        world::ClearObjectTable();
    }
}

TEST_F(VehicleSpritesTest, EngineControlHeadAndFlagParts) {
    world::tdefchassis& c = world::DefVehicles.chassis[Chassis];
    // In these rows the engines come first and the controls after them: engine 1 is at index 0,
    // control 1 at 3 and control 3 at 5. The first row holds the number of phases and the second
    // the ticks for each phase.
    c.partAnim[0] = {2, 0, 0, 36, 0, 1, 0, 0};  // engine 1 two phases, control 1 rotating, control 3 still
    c.partAnim[1] = {5, 0, 0, 3, 0, 1, 0, 0};
    const engine::AssetSlot& engine = ObjectSet(In("e-tst-eng"), 216);
    const engine::AssetSlot& manual = ObjectSet(In("c-tst-man"), 216);
    const engine::AssetSlot& computer = ObjectSet(In("c-tst-com"), 216);
    const engine::AssetSlot& head = ObjectSet(engine::GraphicsFolder("people") + "m-3head", 72);
    const engine::AssetSlot& flag = GeneralSet(engine::GraphicsFolder("misc") + "vlajka-kavra", 36);
    ChassisSet();
    world::tvehicle& v = Vehicle(5, 5, 2);  // r = 12, E = 13
    v.activity = 0;
    // Phase clock: tick + vehicle number + engine number, 5 ticks a phase.
    world::CurrentTick = 10 - v.id - 1 + 5;
    Draw(v);
    ASSERT_EQ(ItemsOf(engine).size(), 1u);
    EXPECT_EQ(ItemsOf(engine)[0]->frame, 13 + 72);
    ASSERT_EQ(ItemsOf(computer).size(), 1u);
    EXPECT_EQ(ItemsOf(computer)[0]->frame, 13);
    // Control 3 is worked by a computer, so no driver's head is drawn.
    EXPECT_TRUE(ItemsOf(head).empty());
    // A manual vehicle with its driver: the rotating control at the control point, the head at the head point
    // with the head direction + 1.
    auto* driver = world::NewNumberedRecord<world::tclovek>(0);
    driver->kind = world::ObjectKind::Human;
    driver->gender = 1;
    driver->headVariant = 3;
    v.control = 1;
    v.driver = driver;
    // The rotating control turns one direction every 3 ticks, on top of the vehicle's direction:
    // 10 + 12 = 22, and 36 - 22 = 14 is the frame. Its clock adds the chassis number where the
    // engine's adds the engine number.
    world::CurrentTick = 30 - v.id - Chassis;  // c div 3 = 10
    v.carriedFlag = 1;
    Draw(v);
    const int32_t x = v.fromToXY[1], y = v.fromToXY[2];
    ASSERT_EQ(ItemsOf(manual).size(), 1u);
    EXPECT_EQ(ItemsOf(manual)[0]->frame, 36 - (10 + 12) % 36);
    EXPECT_EQ(ItemsOf(manual)[0]->y, y - 2);
    EXPECT_EQ(ItemsOf(manual)[0]->depth, 34 + 10);
    ASSERT_EQ(ItemsOf(head).size(), 1u);
    EXPECT_EQ(ItemsOf(head)[0]->frame, 13);
    EXPECT_EQ(ItemsOf(head)[0]->y, y - 12);
    EXPECT_EQ(ItemsOf(head)[0]->depth, 34 + 14);
    ASSERT_EQ(ItemsOf(flag).size(), 1u);
    EXPECT_EQ(ItemsOf(flag)[0]->frame, 13);
    EXPECT_EQ(ItemsOf(flag)[0]->x, x);
    // The flag hangs at the weapon point, which is free here because the vehicle has no weapon.
    EXPECT_EQ(ItemsOf(flag)[0]->y, y - 8);
    // The driver is a record of its own in the object table. It is unlinked so that clearing the
    // table does not meet a vehicle still pointing at it.
    v.driver = nullptr;
    world::CurrentTick = 0;
}

TEST_F(VehicleSpritesTest, MissingMarkerPointsAreLogged) {
    std::vector<std::pair<int, std::string>> lines;
    // The writer refers to the local list, so it must be taken out again before the list goes out
    // of scope.
    core::SetDevLogWriter([&](int channel, const std::string& text) { lines.emplace_back(channel, text); });
    // An anchor of three zeros counts as missing, which gives the first of the three expected
    // messages.
    ObjectSet(In("w1"), 108, {0, 0, 0});
    ObjectSet(In("gun"), 681, {6, 2, -2});
    // Wheel point 2 and the weapon point missing.
    std::vector<int16_t> points = ChassisPoints;
    // The points are triples: 3 to 5 are the weapon point and 9 to 11 the second wheel point. A
    // real marker therefore must not lie at (0, 0, 0), since it could not be told from none.
    for (size_t i : {3, 4, 5, 9, 10, 11}) points[i] = 0;
    ChassisSet(points);
    world::tvehicle& v = Vehicle(5, 5, 1);
    v.weapon = Gun;
    v.activity = 0;
    Draw(v);
    const std::string chassis = In("p-tst");
    // The whole list is compared, so the order counts as well: wheel 1's anchor, then the missing
    // point of wheel 2, then the weapon. The number after "pic:" counts from 0, so direction 1
    // with frame 7 is logged as 6.
    EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{
                         {core::LogGrError, "kulicka kolecka: " + In("w1") + " pic:6"},
                         {core::LogGrError, "kulicka pro kolecka: " + chassis + " pic:6"},
                         {core::LogGrError, "kulicka pro zbran: " + chassis + " pic:6"}}));
    core::SetDevLogWriter({});
    // A chassis frame without a marker block draws nothing.
    ChassisSet({}, 72);
    Draw(v);
    EXPECT_TRUE(pic.Items().empty());
}

TEST_F(VehicleSpritesTest, RiddenAnimalAndItsRider) {
    world::tdefchassis& c = world::DefVehicles.chassis[Chassis];
    c.vehicleType = 3;
    world::DefVehicles.control[4].symbol = "rid";
    // The animal has 6 directions of 89 frames, 534 in all. Unlike an ordinary chassis it is drawn
    // without any marker block.
    const engine::AssetSlot& animal = ChassisSet({}, 534);
    // The rider's set has the animal's 534 frames first, for the body, then 36 aiming ones from
    // 535 and 36 firing ones from 571, which makes 606. The first point is the saddle and the
    // second the fire point, counted from the saddle.
    const engine::AssetSlot& rider = ObjectSet(In("c-tst-rid"), 606, {2, 3, -10, 1, 1, -1});
    const engine::AssetSlot& head = ObjectSet(engine::GraphicsFolder("people") + "w-1head", 72);
    const engine::AssetSlot& flash = GeneralSet(engine::GraphicsFolder("efects") + "flash\\flash_2", 108);
    // The attack is chosen by selectedAttack, which counts from 1, so the rider's 1 below reads
    // attacks[0].
    world::DefHuman.humanClass[1].attacks[0].anim = {1, 0, 2};
    world::tvehicle& v = Vehicle(5, 5, 2);
    v.vehicleType = 3;
    v.control = 4;
    struct Case {
        uint32_t activity;
        int32_t variant, elapsed;
        bool track;
        // A frame of 0 asks the loop to work the number out from the animation sequence. The fixed
        // number is the standing frame, the first of the 89 for direction 2.
        int32_t frame;
    } const cases[] = {
        {0, 0, 0, false, 89 * 2 + 1}, {2, 0, 1, true, 0},  // sequence 23
        {2, 0, 1, false, 0},                               // sequence 24
        {11, 10, 1, false, 0},        {30, 0, 5, false, 89 * 2 + 1},
    };
    for (const Case& k : cases) {
        v.activity = k.activity;
        v.activityParam3 = k.variant;
        v.activityValue1 = 8;
        v.activityValue2 = k.elapsed;
        v.animFlag = k.track;
        Draw(v);
        int32_t frame = k.frame;
        if (frame == 0) {
            int32_t d = 2;
            // Activity 11 with variant 10 plays sequence 37. A step in activity 2 plays 23 or 24
            // by animFlag, which a step beginning in activity 1 or 6 reverses, so successive steps
            // use different sequences.
            const int32_t n = k.activity == 11 ? 37 : (k.track ? 23 : 24);
            frame = AnimSequenceFrame(n, k.elapsed, 8, d) + 1 + 89 * d;
        }
        ASSERT_EQ(ItemsOf(animal).size(), 1u) << k.activity;
        EXPECT_EQ(ItemsOf(animal)[0]->frame, frame) << k.activity;
        EXPECT_EQ(ItemsOf(animal)[0]->depth, 32) << k.activity;
        EXPECT_TRUE(ItemsOf(rider).empty());
    }
    // With a rider at aim 4: its body frame, then 535 + aim at the saddle, the head above the saddle.
    auto* human = world::NewNumberedRecord<world::tclovek>(0);
    human->kind = world::ObjectKind::Human;
    human->gender = 2;
    human->headVariant = 1;
    human->humanClass = 1;
    human->selectedAttack = 1;
    // The rider aims independently of the animal, which faces direction 2: the aim of 4 chooses
    // the upper body's frame 535 + 4 and the head's 4 + 1.
    human->turretAngle = 4;
    v.driver = human;
    v.activity = 0;
    Draw(v);
    const int32_t x = v.fromToXY[1], y = v.fromToXY[2];
    auto drawn = ItemsOf(rider);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->frame, 179);
    EXPECT_EQ(drawn[1]->frame, 539);
    EXPECT_EQ(drawn[1]->x, x + 2);
    EXPECT_EQ(drawn[1]->y, y - 10);
    EXPECT_EQ(drawn[1]->depth, 34 + 3);
    ASSERT_EQ(ItemsOf(head).size(), 1u);
    EXPECT_EQ(ItemsOf(head)[0]->frame, 5);
    // The head is placed from the saddle and not from a marker of its own: 10 pixels above the
    // saddle, which is itself 10 above the animal's place.
    EXPECT_EQ(ItemsOf(head)[0]->y, y - 10 - 10);
    EXPECT_TRUE(ItemsOf(flash).empty());
    // Firing: frame 571 + aim, and the fire part at the fire point.
    human->aiming = true;
    human->shotPhase = 3;
    AnimFrameCounter = 2;
    Draw(v);
    // The earlier items went when Draw cleared the picture, so the list is fetched anew.
    drawn = ItemsOf(rider);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1]->frame, 575);
    ASSERT_EQ(ItemsOf(flash).size(), 1u);
    EXPECT_EQ(ItemsOf(flash)[0]->x, x + 2 + 1);
    EXPECT_EQ(ItemsOf(flash)[0]->y, y - 10 - 1);
    v.driver = nullptr;
    AnimFrameCounter = 0;
}

// Manual and remote style answers are told apart by the control alone: with controls 1 and 2 and
// no driver set the weapon is inactive, and with control 3 it is active. For a building of kind 32
// it takes an occupant, while kind 5 needs none.
TEST_F(VehicleSpritesTest, WeaponActiveByHolder) {
    world::tvehicle& v = Vehicle(5, 5, 0);
    v.control = 1;
    EXPECT_FALSE(IsWeaponActive(v));
    v.control = 2;
    EXPECT_FALSE(IsWeaponActive(v));
    v.control = 3;
    EXPECT_TRUE(IsWeaponActive(v));
    world::tbuilding b;
    b.kind = world::ObjectKind::Building;
    b.buildingType = 7;
    // The fixture keeps copies of the vehicle and human rules only, so the building's kind has to
    // be saved and restored here.
    const int32_t savedKind = world::DefBuildings.building[7].kind;
    world::DefBuildings.building[7].kind = 32;
    EXPECT_FALSE(IsWeaponActive(b));
    b.occupantCount = 1;
    EXPECT_TRUE(IsWeaponActive(b));
    world::DefBuildings.building[7].kind = 5;
    b.occupantCount = 0;
    EXPECT_TRUE(IsWeaponActive(b));
    world::DefBuildings.building[7].kind = savedKind;
}

// ---- The default vehicles

uint64_t SceneHash(const engine::TLayer& layer) {
    // The hash depends on the order of the pixels, so the same colours in other places give
    // another value. It is only compared with hashes made in the same run and no value is stored,
    // so its constants carry no meaning for the test.
    uint64_t hash = 1469598103934665603ull;
    for (int32_t y = 0; y < layer.height; ++y)
        for (int32_t x = 0; x < layer.width; ++x) {
            // The pitch is in bytes and the pixels have two, hence the division. Rows may be
            // longer than the width, so the index goes by pitch, and the padding stays out of the
            // hash.
            hash ^= layer.pixels[size_t(y) * size_t(layer.pitch / 2) + size_t(x)];
            hash *= 1099511628211ull;
        }
    return hash;
}

TEST(VehicleGoldenScene, EveryDefaultChassisInSixDirectionsLevelAndTilted) {
    // The default pack's vehicles at rest, in the six hex directions, level and tilted by 2 (set as the step's
    // tilts), each with a weapon of its nation and the computer control. The default rules give no engine or
    // control animation, so the pictures are the shadow, the wheels, the chassis and the weapon; every default
    // chassis frame holds the same marker points (weapon (0, 12, -8), wheels (-9, 1, 4), (9, 1, 4), (-9, 1, -4))
    // and every wheel frame the anchor (1, 0, 1).
    const std::string packName = TREV_GAME_PACK;
    // The last four characters, the file extension, are cut off the pack's name before it is
    // opened.
    auto pak = std::make_unique<core::TPak>("game", "", "|" + packName.substr(0, packName.size() - 4));
    // The reader refers to the local pak, so whatever is loaded through it must be loaded while
    // this test still runs.
    core::SetGamePakEntryReader([&pak](std::string_view name) { return pak->ReadFileBuffer(name); });
    engine::ScreenIs565 = true;
    world::ResetWorldState();
    world::SetRenderReleaseHook(ReleaseRenderResource);
    world::LoadGameRules();
    engine::ResetColorProfiles();
    engine::ResetPicSetUnit();
    engine::StartAssetTables();
    const uint32_t savedBumpSeed = core::RandomStreamSeed(core::RandomStreamOf::DrawnEffects);
    core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, 12345);
    RebuildVehicleTables();  // entry 0 (160) lifts wheel 6 only, which no default chassis has
    fixtures::MakeFlatMapOf(20, 20);

    using Frames = std::array<int32_t, 6>;
    // For hex direction k the level frame is 6k + 1 and the one tilted by 2 is k + 43, as in the
    // chassis layout: k = 2 gives 13 and 45.
    const Frames level{1, 7, 13, 19, 25, 31}, tilted{43, 44, 45, 46, 47, 48};
    const Frames freeTilted{73, 115, 157, 199, 241, 283};  // aim 6k: 6k + 36k + 73
    const Frames limitedTilted{69, 74, 79, 84, 89, 94};    // 5 (k + 43) - 146
    const Frames lifted{361, 367, 373, 379, 385, 391};     // the trike's wheels standing: r + 361
    const Frames animal{1, 90, 179, 268, 357, 446};        // 89 k + 1
    // The multi-turret row has to stay first, because that chassis is drawn at its hex, which lies
    // at the height of the first row only. The other rows take their place from fromToXY and may
    // stand in any order.
    struct Row {
        int32_t chassis, weapon;
        bool limited;  // the weapon turns with the chassis (else it is free)
        int32_t kind;  // chassis kind: 1 ordinary, 2 multi-turret, 3 ridden animal
    } const rows[] = {
        {25, 56, true, 2},  {1, 2, false, 1},   {2, 3, false, 1},   {3, 6, true, 1},    {4, 10, false, 1},
        {11, 24, false, 1}, {12, 23, false, 1}, {13, 26, true, 1},  {14, 28, false, 1}, {21, 42, false, 1},
        {22, 44, false, 1}, {23, 46, true, 1},  {24, 49, false, 1}, {15, 61, false, 3},
    };
    // Twelve columns and one band of 40 pixels for each of the 14 rows. A row added to the table
    // needs the height enlarged too.
    constexpr int32_t Width = 12 * 40, Height = 14 * 40;
    world::ViewOrigin = {0, 0, 0, 0, Width, Height};
    engine::TLayer* scene = engine::create_layer_zbuffer(Width, Height, "scene");
    engine::TLayer* reference = engine::create_layer_zbuffer(Width, Height, "reference");
    engine::clear_layer_zbuffer(scene, 0);
    engine::clear_layer_zbuffer(reference, 0);
    TRegPic pic{"scene"};
    int32_t y = 24;  // the first row's hexes lie at y = 24
    for (const Row& row : rows) {
        const world::tdefchassis& rules = world::DefVehicles.chassis[size_t(row.chassis)];
        // The kind decides which reference is drawn below, so a change in the rules must stop the
        // test here and not appear as an unexplained difference in the hash.
        ASSERT_EQ(rules.vehicleType, row.kind) << row.chassis;
        for (int32_t column = 0; column < 12; ++column) {
            // Columns 0 to 5 are the six directions level and 6 to 11 the same directions tilted.
            const int32_t k = column % 6;
            const bool tilt = column >= 6;
            const int32_t x = 20 + 40 * column;
            auto* v = world::NewNumberedRecord<world::tvehicle>(0);
            v->kind = world::ObjectKind::Vehicle;
            v->chassis = uint8_t(row.chassis);
            v->engine = 1;
            v->control = 3;
            v->weapon = uint8_t(row.weapon);
            v->vehicleType = rules.vehicleType;
            v->movementType = rules.movementType;
            v->unitSize = 3;
            // The multi-turret chassis stands at its hex's position at rest: the first row's.
            v->x = 2 + 2 * column;
            v->y = 2;
            const world::ScreenPos hex = world::HexToScreen(v->x, v->y);
            v->dir = uint8_t(k);
            v->fromToPos[3] = v->fromToPos[6] = int16_t(k);
            v->fromToXY[1] = v->fromToXY[3] = x;
            v->fromToXY[2] = v->fromToXY[4] = y;
            v->lean[1] = v->lean[2] = tilt ? 2 : 0;
            // A limited weapon turns with the chassis, so its own angle stays 0. A free one
            // ignores the chassis and gets 6k, which makes both point in hex direction k.
            v->turretAngle = int8_t(row.limited ? 0 : 6 * k);
            engine::LoadVehicleSprites(*v);
            // The palettes are made after the sets are loaded, and the reference below borrows
            // them. The comparison is therefore about frames, places, depths and order, and would
            // not notice a wrong colour.
            priprav_paletu_pro_vozidlo(*v);
            ASSERT_NE(PalettesOf(*v), nullptr);
            const engine::AssetSlot* body =
                engine::ObjectSprite(engine::GraphicsFolder("vehicles") + "p-" + rules.symbol);
            ASSERT_NE(body, nullptr);
            pic.Clear();
            AddAnyVehicleFrames(pic, *v);
            // Each vehicle is drawn before the next is collected, in the same order as the
            // reference, so overlaps between neighbours come out alike in both layers.
            pic.Draw(scene);

            // The reference: the frames listed above, blitted in the order the parts are drawn.
            const uint16_t* chassisPalette = PalettesOf(*v)->chassis;
            const uint16_t* weaponPalette = PalettesOf(*v)->weapon;
            const engine::AssetSlot* weapon = engine::ObjectSprite(
                engine::GraphicsFolder("vehicles") + world::DefVehicles.weapon[size_t(row.weapon)].symbol);
            ASSERT_NE(weapon, nullptr);
            // The animal has no tilted frames and no weapon is drawn for it here, so columns 6 to
            // 11 repeat the first six.
            if (row.kind == 3) {
                body->shadow->DrawZ(reference, x, y, uint16_t(animal[size_t(k)]), nullptr, 32);
                body->set->DrawZ(reference, x, y, uint16_t(animal[size_t(k)]), chassisPalette, 32);
                continue;
            }
            // This chassis does not tilt either and uses the level frames in all twelve columns.
            // Its depth is 32 plus the lift of 3, and the weapon adds the 14 of its point.
            if (row.kind == 2) {  // stands 3 pixels up; its own weapon at its first point (0, 14, -12)
                body->shadow->DrawZ(reference, hex.x, hex.y, uint16_t(level[size_t(k)]), nullptr, 34);
                body->set->DrawZ(reference, hex.x, hex.y - 3, uint16_t(level[size_t(k)]), chassisPalette, 35);
                weapon->set->DrawZ(reference, hex.x, hex.y - 3 - 12, uint16_t(level[size_t(k)]), weaponPalette,
                                   35 + 14);
                continue;
            }
            const int32_t E = (tilt ? tilted : level)[size_t(k)];
            const bool rises = rules.movementType == 5 || rules.movementType == 6;
            // A chassis of movement type 5 or 6 stands on its lifting wheels and lies one deeper.
            // All its parts take their depth from B, so they move with it.
            const int32_t B = 34 + (rises ? 1 : 0);
            body->shadow->DrawZ(reference, x, y, uint16_t(E), nullptr, B + 2);
            // There are three wheel points here, so the rules' wheelCount must not go above 3.
            static constexpr int32_t WheelX[3] = {-9, 9, -9}, WheelY[3] = {4, 4, -4};
            for (int32_t j = 0; j < rules.wheelCount; ++j) {
                const world::tdefwheel& part = world::DefVehicles.wheel[rules.wheels[size_t(j)]];
                const engine::AssetSlot* wheel = engine::ObjectSprite(engine::GraphicsFolder("vehicles") + part.name);
                ASSERT_NE(wheel, nullptr) << part.name;
                // Wheels of kind 1 keep the level frame even on a slope, those of kind 3 show the
                // standing state of the lift, and the rest follow the chassis's own frame.
                const int32_t frame = part.kind == 1 ? level[size_t(k)] : part.kind == 3 ? lifted[size_t(k)] : E;
                // The anchor (1, 0, 1) is taken off the wheel point: one pixel in x and y, and
                // nothing in depth, where the point's dz of 1 remains.
                wheel->set->DrawZ(reference, x + WheelX[j] - 1, y + WheelY[j] - 1, uint16_t(frame),
                                  wheel->palette.get(), B + 1);
            }
            body->set->DrawZ(reference, x, y, uint16_t(E), chassisPalette, B);
            // On a level chassis both sorts of weapon use 6k + 1. Tilted, direction 2 gives 79 for
            // a limited weapon and 157 for a free one.
            const int32_t w = !tilt ? level[size_t(k)] : (row.limited ? limitedTilted : freeTilted)[size_t(k)];
            weapon->set->DrawZ(reference, x, y - 8, uint16_t(w), weaponPalette, B + 12);
        }
        y += 40;
    }
    const uint64_t drawn = SceneHash(*scene);
    EXPECT_EQ(drawn, SceneHash(*reference));
    // Two blank layers would also agree, so the scene must differ from an empty one as well. The
    // hash reads pixels only, and a layer without depth is enough.
    engine::TLayer* empty = engine::create_layer(Width, Height, "empty");
    EXPECT_NE(drawn, SceneHash(*empty));
    engine::free_layer(empty);
    engine::free_layer(scene);
    engine::free_layer(reference);

    // Follows the fixture's order: objects and world first, then palettes and sprite sets, and the
    // release hook last of these. The rules are reset as a whole because this test loaded the real
    // ones.
    world::ClearObjectTable();
    world::ResetWorldState();
    FreeSpritePalettes();
    engine::FreeAssetTables();
    engine::ResetColorProfiles();
    engine::ResetPicSetUnit();
    world::ResetGameRules();
    world::SetRenderReleaseHook({});
    core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, savedBumpSeed);
    core::ResetTextSources();
    engine::ScreenIs565 = false;
}

}  // namespace
}  // namespace vehicle_tests
}  // namespace render
