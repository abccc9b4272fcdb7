// The player's input on the map in the installed game: the map view's mouse events and the game screen's keys reach
// the command input through the game flow, the scripts' hidden interface stops the key scrolling, the view's scroll
// moves the drag points, the overlay pass draws the drag box, a modal form's start ends the key scrolling, and the
// map's pointer texts are the command input's.
#include <gtest/gtest.h>

#include <string>

#include "core/state_table.h"
#include "engine/layer.h"
#include "engine/soft_cursor.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "ingame/ingame_state.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/selection.h"
#include "platform/clock.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/reg_back.h"
#include "render/screen_sectors.h"
#include "render/view_frame.h"
#include "script/script_game_state.h"
#include "shell/message_loop.h"
#include "simulation/command_queue.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace wiring {
namespace {

class MapInputWiringTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        fixtures::LoadTinyRules();
        MakeBareMap(60, 40);
        render::BuildSectorGrid();
        Forget();
        world::PlayerSide = 1;
        world::RevealAll = 1;
        world::CurrentTick = 42;
        world::ViewOrigin = {100, 60, 640, 480, 640, 480};
        world::ClampViewToMap();
        InstallGame(Mode::Headless);
    }
    void TearDown() override {
        UninstallGame();
        Forget();
        render::FreeSectorGrid();
        // The overlay pass's start makes the view's meters; the tests after this one start without them.
        render::ResetViewFrame();
        GameStateTest::TearDown();
    }
    static void Forget() {
        core::ResetCells(ingame::InGameStateCells());
        ingame::SelectionHistory = {};
        ingame::GameInput = {};
        ingame::MouseTextsEnabled = false;
        zorl::ClearScriptGameState();
        sim::ClearCommandQueue();
        flow::Camera = flow::CameraState();
        world::MainSelectedObject = nullptr;
        world::SingleSelectedObject = nullptr;
    }
    // A soldier of side 1 on hex (20, 20): its record in its slot, marked placed (the makers would load its pictures
    // through the installed game).
    world::tclovek& Soldier() {
        world::tclovek& unit = *Put<world::tclovek>(0, 1, 20, 20);
        unit.placed = true;
        unit.unitSize = 1;
        unit.humanClass = fixtures::tiny::Soldier;
        return unit;
    }
    // A mouse event at the map pixel, as the map view passes it on through the game flow.
    static void Mouse(int32_t x, int32_t y, int32_t flags) {
        flow::GameMouseWheel(flags, x - world::ViewOrigin.x, y - world::ViewOrigin.y, 0);
    }
    static bool KeyDown(int32_t key, int32_t shift = 0) {
        int32_t k = key;
        const bool taken = flow::GameKeyDown(k, shift);
        EXPECT_EQ(k, taken ? 0 : key) << "a key taken is used up";
        return taken;
    }
    static bool KeyUp(int32_t key, int32_t shift = 0) {
        int32_t k = key;
        return flow::GameKeyUp(k, shift);
    }
};

TEST_F(MapInputWiringTest, MouseEventsOfTheMapViewSelectAndOrder) {
    world::tclovek& unit = Soldier();
    const world::ScreenPos p = world::HexToScreen(20, 20);
    unit.screenX = p.x, unit.screenY = p.y;
    for (const int32_t flags : {0, int32_t{ingame::MouseLeft}, 0}) Mouse(p.x, p.y, flags);
    EXPECT_EQ(world::MainSelectedObject.get(), &unit);
    const world::ScreenPos to = world::HexToScreen(40, 31);
    for (const int32_t flags : {0, int32_t{ingame::MouseRight}, 0}) Mouse(to.x, to.y, flags);
    sim::CommandText text;
    ASSERT_TRUE(sim::TakeDueCommand(text));
    EXPECT_EQ(std::string(text.View()), "000042>M0001:" + std::string(4 - std::to_string(unit.id).size(), '0') +
                                            std::to_string(unit.id) + " to:0040,0031 ");
}

// The command panel's buttons give the game flow their icons' key codes: Stop's reaches the icon input, which posts
// the stop text for the main object.
TEST_F(MapInputWiringTest, AnIconsKeyCodeThroughTheGameFlowPostsItsCommand) {
    world::tclovek& unit = Soldier();
    unit.selected = true;
    world::MainSelectedObject = &unit;
    EXPECT_TRUE(KeyDown(ingame::IconKeyCode(3)));
    sim::CommandText text;
    ASSERT_TRUE(sim::TakeDueCommand(text));
    const std::string id = std::string(4 - std::to_string(unit.id).size(), '0') + std::to_string(unit.id);
    EXPECT_EQ(std::string(text.View()).substr(7), "S0001:" + id);
}

TEST_F(MapInputWiringTest, KeysReachTheCommandInputAndKeyScrollingMovesTheDragPoints) {
    EXPECT_TRUE(KeyDown(39));
    EXPECT_EQ(flow::Camera.keyX, 1);
    EXPECT_FALSE(KeyDown(112)) << "F1 is no key of the map";
    // A box being dragged while the view scrolls 8 pixels right: both of its points go along.
    Mouse(300, 200, 0);
    Mouse(300, 200, ingame::MouseLeft);
    Mouse(340, 250, ingame::MouseLeft);
    ASSERT_TRUE(ingame::GameInput.dragging);
    const int32_t viewX = world::ViewOrigin.x;
    const int32_t viewY = world::ViewOrigin.y;
    flow::GameCameraStep(16);
    ASSERT_EQ(world::ViewOrigin.x, viewX + 8);
    ASSERT_EQ(world::ViewOrigin.y, viewY);
    EXPECT_EQ(ingame::GameInput.pressX, 308);
    EXPECT_EQ(ingame::GameInput.dragX, 348);
    EXPECT_EQ(ingame::GameInput.pressY, 200);
    EXPECT_EQ(ingame::GameInput.dragY, 250);
    // The scripts hide the interface: no key scrolling.
    zorl::ScriptGameState.interfaceHidden = true;
    EXPECT_TRUE(flow::CurrentGameFlowHooks().InterfaceHidden());
    flow::GameCameraStep(16);
    EXPECT_EQ(world::ViewOrigin.x, viewX + 8);
    zorl::ScriptGameState.interfaceHidden = false;
    EXPECT_TRUE(KeyUp(39));
    EXPECT_EQ(flow::Camera.keyX, 0);
    // A modal form's start ends the key scrolling.
    KeyDown(40, 4);
    ASSERT_EQ(flow::Camera.keyY, 2);
    shell::ResetKeyScrollStates();
    EXPECT_EQ(flow::Camera.keyY, 0);
}

TEST_F(MapInputWiringTest, TheOverlayPassDrawsTheDragBoxAndTheMapsPointerTextsAreTheInputs) {
    render::InitGameOverlays();
    engine::TLayer* view = engine::create_layer(640, 480, "view");
    render::OverlayRegister()->SetLayer(view);
    Mouse(300, 200, 0);
    Mouse(300, 200, ingame::MouseLeft);
    Mouse(340, 250, ingame::MouseLeft);
    render::OverlayStageTable().drawSelectionBox();
    const std::vector<render::TRegBackItem*>& items = render::OverlayRegister()->Items();
    ASSERT_EQ(items.size(), 4u);
    for (const render::TRegBackItem* item : items) {
        EXPECT_EQ(item->kind, render::BackLine);
        EXPECT_EQ(item->colour, 65535);
    }
    EXPECT_EQ(items[0]->x, 300 - world::ViewOrigin.x);
    EXPECT_EQ(items[0]->y, 200 - world::ViewOrigin.y);
    EXPECT_EQ(items[0]->x2, 340 - world::ViewOrigin.x);
    render::FreeGameOverlays();
    engine::free_layer(view);

    flow::CurrentInterfaceStateHooks().SetMouseTextsEnabled(true);
    EXPECT_TRUE(ingame::MouseTextsEnabled);
    EXPECT_TRUE(flow::CurrentInterfaceStateHooks().MouseTextsEnabled());
    UninstallGame();
    // The neutral stage and hooks once the game is gone.
    EXPECT_FALSE(flow::CurrentInterfaceStateHooks().MouseTextsEnabled());
    flow::Camera.keyX = 1;
    shell::ResetKeyScrollStates();
    EXPECT_EQ(flow::Camera.keyX, 1);
    InstallGame(Mode::Headless);
}

}  // namespace
}  // namespace wiring

namespace wiring {
namespace {

TEST_F(MapInputWiringTest, TheGameTicksGatedMouseStepSetsTheCursorAndTheModalLoopsDrawTheArrow) {
    platform::FakeClock clock{100000};
    platform::SetClock(&clock);
    world::tclovek& unit = Soldier();
    const world::ScreenPos p = world::HexToScreen(20, 20);
    unit.screenX = p.x, unit.screenY = p.y;
    for (const int32_t flags : {0, int32_t{ingame::MouseLeft}, 0}) Mouse(p.x, p.y, flags);
    ASSERT_EQ(world::MainSelectedObject.get(), &unit);
    const world::ScreenPos empty = world::HexToScreen(40, 31);
    Mouse(empty.x, empty.y, 0);
    flow::LastMouseHandling = clock.TickCount() - flow::MouseHandlingPeriod;
    flow::MouseHandlingStep();
    EXPECT_EQ(ingame::GameInput.cursorKind, 53) << "the mouse step ran: move onto the hex";
    ingame::GameInput.cursorKind = 5;
    flow::MouseHandlingStep();
    EXPECT_EQ(ingame::GameInput.cursorKind, 5) << "gated: not again within 50 ms";

    ingame::GameInput.inputMode = ingame::InputMode::AwaitingTarget;
    ingame::SetPlacementState(ingame::PlacementState::Blocked);
    flow::CurrentGameFlowHooks().ClearPlacementPreview();
    EXPECT_EQ(ingame::GameInput.inputMode, ingame::InputMode::Normal);
    EXPECT_EQ(ingame::CurrentPlacementState(), ingame::PlacementState::None);
    flow::CurrentGameFlowHooks().ResetInputState();
    EXPECT_EQ(ingame::GameInput.cursorKind, 1);

    shell::MouseLayerHook hook = shell::SetMouseLayerHook({});
    ASSERT_TRUE(hook) << "the installed game draws the mouse layer";
    engine::CreateMouseLayer();
    engine::layer_row(engine::MouseLayer, 31)[31] = 0x1234;
    hook();
    EXPECT_EQ(engine::layer_row(engine::MouseLayer, 31)[31], 0) << "cleared, no arrow loaded";
    engine::FreeMouseLayer();
    shell::SetMouseLayerHook(hook);
    platform::SetClock(nullptr);
}

}  // namespace
}  // namespace wiring
