// The mouse step's cursor: the kind of each default action, unknown hexes, impassable ground, units and order
// targets under the pointer, the colour variants, the kinds while a target is awaited, the pointer off the map view;
// the animation frames on the fake clock, the picture in the mouse layer, and the mouse step leaving the game state
// alone.
#include "ingame/input/cursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "engine/soft_cursor.h"
#include "gameflow/game_state_hash.h"
#include "ingame/input/placement.h"
#include "ingame/tests/map_input_fixture.h"
#include "render/sprite_palettes.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/action_rules.h"

namespace ingame {
namespace {

using world::ActionType;

// Fixture for the mouse cursor tests. SetUp leaves one soldier selected as the acting object,
// since most default actions depend on who would act. A test then puts the pointer on a hex and
// runs one mouse step, or calls the cursor functions directly, and reads the outcome from the
// global GameInput: kind, variant, default action and frame. As that state is global, a test has
// to set the mode, order paths and attitudes it relies on before it runs the step.
class CursorTest : public MapInputTest {
protected:
    // The assertion makes sure the click really selected the soldier. A fatal failure here keeps
    // the test body from running, so no test goes on with a missing acting object.
    void SetUp() override {
        MapInputTest::SetUp();
        SkipTo(12);
        main = Soldier(20, 20);
        LeftClickOn(*main);
        ASSERT_EQ(world::MainSelectedObject.get(), main);
    }
    // Order paths and side attitudes are globals that tests overwrite. Resetting them here also
    // covers a test that stopped early at a failed ASSERT. The base fixture is torn down last.
    void TearDown() override {
        render::OrderPathList = render::OrderPathState();
        world::ResetSideAttitudes();
        MapInputTest::TearDown();
    }
    // One mouse step with the pointer on the hex.
    static void StepAt(int32_t x, int32_t y) {
        const world::ScreenPos p = HexPoint(x, y);
        Mouse(p.x, p.y, 0);
        HandleGameMouse();
    }
    // Enters the target-waiting mode directly, without an icon or key. Call it before the mouse
    // step, which picks the kind from the mode and the pending action together.
    static void Wait(int32_t action) {
        GameInput.inputMode = InputMode::AwaitingTarget;
        GameInput.pendingAction = action;
    }
    // Created and selected by SetUp. The attitude row of side 1 is the one that applies to it.
    world::tclovek* main = nullptr;
};

// Each row is {action, kind}. Several actions share a kind, and 0, 5 and 51 give kind 1, which
// later tests also expect where nothing can be done. The streamed action number tells which row
// failed.
TEST_F(CursorTest, EachDefaultActionGivesItsKind) {
    const std::vector<std::pair<int32_t, int32_t>> rows = {
        {1, 53},  {30, 53}, {2, 52},  {3, 54},  {4, 55},  {6, 59},  {11, 60}, {18, 61}, {35, 61}, {19, 67}, {20, 62},
        {23, 62}, {21, 57}, {22, 68}, {24, 82}, {42, 82}, {25, 65}, {28, 72}, {31, 83}, {0, 1},   {5, 1},   {51, 1},
    };
    for (const auto& [action, kind] : rows) EXPECT_EQ(CursorKindOfDefaultAction(action), kind) << action;
}

// The steps share one world and build on each other, so their order matters: the soldier placed at
// 30, 25 is used again as an order target further down.
TEST_F(CursorTest, NormalModeKindsUnderThePointer) {
    StepAt(40, 31);
    EXPECT_EQ(GameInput.cursorKind, 53) << "move onto an empty hex";
    EXPECT_EQ(GameInput.defaultAction, ActionType::Move);
    EXPECT_EQ(GameInput.cursorVariant, CursorVariant::NoAttitude);

    // A different hex from the one above, so that 40, 31 stays passable for the order target
    // check.
    world::MapCell(41, 31).blocked = 1;
    StepAt(41, 31);
    EXPECT_EQ(GameInput.cursorKind, 84) << "impassable ground";

    world::tclovek* other = Soldier(30, 25);
    StepAt(30, 25);
    EXPECT_EQ(GameInput.cursorKind, 73) << "another operational unit";
    EXPECT_EQ(GameInput.cursorVariant, CursorVariant::Friend);

    // With one own entry of two, entry 0 belongs to the own part. The hex that gave 53 at the
    // start now gives 66.
    render::OrderPathList.count = 2;
    render::OrderPathList.ownCount = 1;
    render::OrderPathList.entries[0] = {40, 31};
    StepAt(40, 31);
    EXPECT_EQ(GameInput.cursorKind, 66) << "an own order target";
    // An entry with -1 in its first field names an object by id instead of a hex. The soldier that
    // gave 73 before now gives 66, so an order target goes before the unit under the pointer.
    render::OrderPathList.entries[0] = {-1, other->id};
    StepAt(30, 25);
    EXPECT_EQ(GameInput.cursorKind, 66) << "an own order target object";
    render::OrderPathList = render::OrderPathState();

    // The hex becomes unknown. It is stepped on twice with only the selection changed, so the
    // difference between 53 and 1 comes from the acting object alone.
    world::RevealAll = 0;
    StepAt(45, 31);
    EXPECT_EQ(GameInput.cursorKind, 53) << "an unknown hex with an acting object";
    world::MainSelectedObject = nullptr;
    StepAt(45, 31);
    EXPECT_EQ(GameInput.cursorKind, 1) << "an unknown hex without one";
}

TEST_F(CursorTest, VariantsByAttitudeAndForCrates) {
    world::tclovek* friendUnit = Soldier(30, 25, 2);
    world::tclovek* enemy = Soldier(32, 25, 3);
    world::tclovek* neutral = Soldier(34, 25, 4);
    world::tcrate* crate = Crate({0, 0, 36, 25, 0}, world::Material::Cans, 5);
    // The first index is the side that looks, the second the side looked at.
    world::SideAttitudes[1][2] = world::Attitude::Friend;
    world::SideAttitudes[1][3] = world::Attitude::Enemy;
    world::SideAttitudes[1][4] = world::Attitude::Neutral;
    // Side 2 likes the side that side 1 fights. The same enemy must therefore give Friend for
    // friendUnit and Enemy for main, which shows that the acting object's side picks the row.
    // Without an acting object the result is Enemy, as in the row of side 1.
    world::SideAttitudes[2][3] = world::Attitude::Friend;
    struct Case {
        const world::tmapobject* acting;
        const world::tmapobject* object;
        int32_t variant;
    };
    const Case cases[] = {
        {main, nullptr, CursorVariant::NoAttitude}, {main, friendUnit, CursorVariant::Friend},
        {main, enemy, CursorVariant::Enemy},        {main, neutral, CursorVariant::Neutral},
        {main, crate, CursorVariant::Neutral},      {friendUnit, enemy, CursorVariant::Friend},
        {nullptr, enemy, CursorVariant::Enemy},
    };
    for (const Case& c : cases) EXPECT_EQ(CursorVariantFor(c.acting, c.object), c.variant) << c.object;
}

TEST_F(CursorTest, AwaitingTargetKinds) {
    world::tclovek* other = Soldier(30, 25);
    // A variant of -1 means that the row doesn't check the variant.
    struct Case {
        int32_t action;
        int32_t x, y;
        int32_t kind;
        int32_t variant;
    };
    // Four rows share kind 2 and differ only in the variant: Enemy for the two fog targets,
    // NoAttitude for attacking ground, Neutral for the space shift. The two Move rows differ only
    // in the hex: empty ground gives 3, the soldier's hex 23.
    const Case cases[] = {
        {ActionType::Move, 40, 31, 3, -1},
        {ActionType::Move, 30, 25, 23, -1},
        {ActionType::TargetFogBuilding, 40, 31, 2, CursorVariant::Enemy},
        {ActionType::TargetFogCrate, 40, 31, 2, CursorVariant::Enemy},
        {ActionType::AttackGround, 40, 31, 2, CursorVariant::NoAttitude},
        {ActionType::CaptureFogBuilding, 40, 31, 12, CursorVariant::Enemy},
        {ActionType::SpaceShift, 40, 31, 2, CursorVariant::Neutral},
        {ActionType::Heal, 40, 31, 4, CursorVariant::NoAttitude},
        {ActionType::RepairBuilding, 40, 31, 9, -1},
        {ActionType::PickTeleport, 40, 31, 27, -1},
        {ActionType::LinkVehicle, 40, 31, 28, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Wait(c.action);
        StepAt(c.x, c.y);
        EXPECT_EQ(GameInput.cursorKind, c.kind);
        if (c.variant >= 0) {
            EXPECT_EQ(GameInput.cursorVariant, c.variant);
        }
    }
    (void)other;
}

TEST_F(CursorTest, DismantlingShowsTheRefundAtHalfValueRoundedToTens) {
    std::vector<std::u16string> messages;
    // The hook adds "ok" only when the display time is the refund's own, so a message with the
    // right text but another duration fails the comparison too.
    const world::SideMessageHook previous = world::SetSideMessageHook([&](std::u16string_view text, int32_t ms, bool) {
        messages.push_back(std::u16string(text) + u"/" + (ms == DismantleRefundMs ? u"ok" : u""));
    });
    world::tclovek* engineer = Human({1, 1, 24, 20, 0}, fixtures::tiny::Engineer);
    ClickSelect(engineer, 0, false);
    world::tbuilding* depot = Building({1, 1, 30, 25, 2}, fixtures::tiny::Depot);
    ASSERT_NE(depot, nullptr);
    Wait(ActionType::Dismantle);
    StepAt(30, 25);
    EXPECT_EQ(GameInput.cursorKind, 26);
    // The depot costs 35 cans: half is 18 (to even), shown as 20.
    EXPECT_EQ(messages, std::vector<std::u16string>{core::FormatText(DismantleRefundText, {20}) + u"/ok"});
    // Emptied so that the next step can prove that a hex without a building shows no message at
    // all.
    messages.clear();
    StepAt(40, 31);
    EXPECT_EQ(GameInput.cursorKind, 27) << "nothing to dismantle";
    EXPECT_TRUE(messages.empty());
    // The hook refers to the local vector, so the previous one must be back before the test
    // returns.
    world::SetSideMessageHook(previous);
}

TEST_F(CursorTest, OffTheMapViewTheFaceDecides) {
    world::tclovek* other = Soldier(30, 25);
    // These steps call HandleGameMouse directly, because StepAt would put the pointer on a map
    // hex. The face is given by object id, with -1 for no face.
    GameInput.mouseOutsideMapView = true;
    GameInput.faceUnderPointer = main->id;
    HandleGameMouse();
    EXPECT_EQ(GameInput.cursorKind, 74) << "the acting object's face";
    GameInput.faceUnderPointer = other->id;
    HandleGameMouse();
    EXPECT_EQ(GameInput.cursorKind, 1) << "another unit's face: no move off the view";
    GameInput.faceUnderPointer = -1;
    HandleGameMouse();
    EXPECT_EQ(GameInput.cursorKind, 1);
    // On the map, Heal over an empty hex gives kind 4; off the view with no face it falls back to
    // 1.
    Wait(ActionType::Heal);
    GameInput.faceUnderPointer = -1;
    HandleGameMouse();
    EXPECT_EQ(GameInput.cursorKind, 1) << "waiting, no face";
    GameInput.mouseOutsideMapView = false;
}

TEST_F(CursorTest, FramesOnTheClockAndTheHeldButton) {
    GameInput.cursorAnimated = true;
    // Samples 160 ms apart. Frame 2 shows at both 0 and 160, so a frame lasts longer than one
    // sample step; 320 to 800 give 3 to 6, and 960 is back at 2. Frame 1 is the still picture and
    // not part of the cycle.
    const int32_t expected[] = {2, 2, 3, 4, 5, 6, 2};
    for (int32_t i = 0; i < 7; ++i) {
        clock.Set(static_cast<uint32_t>(i) * 160);
        EXPECT_EQ(CursorFrame(), expected[i]) << i * 160;
    }
    GameInput.cursorAnimated = false;
    EXPECT_EQ(CursorFrame(), 1);

    // At 480 the running animation gives frame 4, so a result of 1 below can only come from the
    // held button or the kind.
    clock.Set(480);
    GameInput.cursorAnimated = true;
    GameInput.cursorKind = 2;
    GameInput.flags = MouseLeft;
    DrawCursorPicture();
    EXPECT_EQ(GameInput.cursorFrame, 1) << "the left button held in Normal mode";
    GameInput.flags = 0;
    DrawCursorPicture();
    EXPECT_EQ(GameInput.cursorFrame, 4);
    GameInput.cursorKind = 53;
    DrawCursorPicture();
    EXPECT_EQ(GameInput.cursorFrame, 1) << "a kind that never animates";
}

TEST_F(CursorTest, TheMouseLayerHoldsTheFrameAtItsHotSpotInTheVariantsPalette) {
    // The flag decides how RGBToPixel packs a colour, so it is set before the palette is built and
    // put back at the end.
    const bool was565 = engine::ScreenIs565;
    engine::ScreenIs565 = true;
    fixtures::MemoryPack pack;
    // Kind 2's set: two 4 x 4 frames of palette entry 5 (inside the tinted ramp), hot spot 2 left and 3 up.
    const int32_t slot = CursorSlotOfKind(2);
    ASSERT_GT(slot, 0);
    const std::string name = engine::GraphicsFolder("cursors") + std::string(CursorPictureSet(2));
    engine::FramePicture square(4, 4);
    for (engine::FramePixel& px : square.pixels) {
        px.opaque = true;
        px.level = 8;
        px.index = 5;
        px.word = 5;
    }
    std::vector<fixtures::SetFrame> frames(2, fixtures::SetFrame{4, 4, -2, -3, {}, engine::EncodeFrame('X', square)});
    pack.files[name + ".gmx"] = fixtures::SetFile('X', frames);
    std::vector<uint8_t> palette;
    // A grey ramp of 512 entries; the cast wraps, so entries 256 to 511 repeat 0 to 255.
    for (int32_t i = 0; i < 512; ++i) fixtures::U16(palette, engine::RGBToPixel(uint8_t(i), uint8_t(i), uint8_t(i)));
    pack.files[name + ".p16"] = palette;
    engine::AssetSlot& asset = engine::GeneralAssetTables().byName[name];
    engine::LoadPicSetX(name, asset.set, asset.palette);
    ASSERT_NE(asset.set, nullptr);
    // The slot must name the loaded set before its variant palettes are prepared from it.
    engine::GeneralAssetTables().cursorSlot[static_cast<size_t>(slot)] = name;
    render::prepare_cursor_palettes(slot);
    const uint16_t* enemy = render::CursorPalette(slot, CursorVariant::Enemy);
    ASSERT_NE(enemy, nullptr);
    // If the tint left entry 5 unchanged, the pixel checks below couldn't tell the enemy palette
    // from the plain one.
    ASSERT_NE(enemy[5], asset.palette.get()[5]) << "the enemy copy tints the entry";
    engine::CreateMouseLayer();
    ASSERT_NE(engine::MouseLayer, nullptr);

    GameInput.cursorKind = 2;
    GameInput.cursorVariant = CursorVariant::Enemy;
    GameInput.cursorAnimated = true;
    clock.Set(480);  // frame 4: beyond the set's two frames, so frame 1
    DrawCursorPicture();
    auto pixel = [](int32_t x, int32_t y) { return engine::layer_row(engine::MouseLayer, y)[x]; };
    // With offsets -2 and -3, the 4 x 4 frame covers columns -2 to +1 and rows -3 to 0 around the
    // hot spot. Columns +2 and -3 are the first ones outside it and must stay 0.
    EXPECT_EQ(pixel(CursorHotSpot - 2, CursorHotSpot - 3), enemy[5]) << "the frame's corner";
    EXPECT_EQ(pixel(CursorHotSpot + 1, CursorHotSpot), enemy[5]) << "its last column";
    EXPECT_EQ(pixel(CursorHotSpot + 2, CursorHotSpot), 0) << "right of the frame";
    EXPECT_EQ(pixel(CursorHotSpot - 3, CursorHotSpot), 0) << "left of it";

    zorl::ScriptGameState.interfaceHidden = true;
    DrawCursorPicture();
    EXPECT_EQ(pixel(CursorHotSpot - 2, CursorHotSpot - 3), 0) << "hidden interface: a cleared layer";
    zorl::ScriptGameState.interfaceHidden = false;

    engine::FreeMouseLayer();
    engine::GeneralAssetTables().cursorSlot[static_cast<size_t>(slot)].clear();
    engine::GeneralAssetTables().byName.erase(name);
    // Run again after the set is gone, so that the slot keeps no palettes made from it.
    render::prepare_cursor_palettes(slot);
    engine::ScreenIs565 = was565;
}

TEST_F(CursorTest, AHundredMouseStepsWithAPlacementLeaveTheGameStateHashAlone) {
    int32_t messages = 0;
    const world::SideMessageHook previous =
        world::SetSideMessageHook([&](std::u16string_view, int32_t, bool) { ++messages; });
    world::tclovek* engineer = Human({1, 1, 24, 20, 0}, fixtures::tiny::Engineer);
    ClickSelect(engineer, 0, false);
    const world::ScreenPos p = HexPoint(30, 20);
    Mouse(p.x, p.y, 0);
    ASSERT_TRUE(HandleGameKey(IconKeyCode(58), 0));  // a workshop: no base takes it
    ASSERT_TRUE(PlacementAwaited());
    // Taken after the unit, the selection and the placement are set up, so only the mouse steps
    // lie between the two hashes.
    const uint64_t before = flow::GameStateHash();
    for (int32_t i = 0; i < 100; ++i) {
        // Columns 20 to 39 and rows 15 to 24: step 0 is at 20, 15, step 19 at 39, 24, and step 20
        // starts over, so twenty hexes are visited five times each.
        const world::ScreenPos q = HexPoint(20 + i % 20, 15 + i % 10);
        Mouse(q.x, q.y, 0);
        HandleGameMouse();
        clock.Advance(50);
    }
    EXPECT_EQ(flow::GameStateHash(), before);
    // Shows that the hash stayed equal although the input code did visible work.
    EXPECT_GT(messages, 0) << "side messages were shown";
    world::SetSideMessageHook(previous);
}

}  // namespace
}  // namespace ingame
