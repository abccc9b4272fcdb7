// The battlefield of the map input tests: the tiny rules on a bare map of 60 x 40 hexes with its screen sectors,
// the player on side 1 seeing everything, the tick 42, the view at (100, 60) of 640 x 480 pixels, a fake clock, the
// world hooks recording their calls, the local command queue and the click markers empty. Mouse events are given in
// map pixels and handed on in view pixels, as the map view does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "engine/drawing_state.h"
#include "gameflow/game_frame.h"
#include "ingame/ingame_state.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/selection.h"
#include "ingame/screen/screen_cells.h"
#include "platform/clock.h"
#include "render/command_markers.h"
#include "render/overlay_marks.h"
#include "render/screen_sectors.h"
#include "script/script_game_state.h"
#include "simulation/command_queue.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace ingame {

class MapInputTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        hooks = &RecordHooks();
        platform::SetClock(&clock);
        MakeBareMap(60, 40);
        render::BuildSectorGrid();
        Forget();
        world::PlayerSide = 1;
        world::ViewingSide = 1;
        world::RevealAll = 1;
        world::CurrentTick = 42;
        world::ViewOrigin = {100, 60, 640, 480, 640, 480};
        core::SeedMachineLocalRandom(1);
    }
    void TearDown() override {
        Forget();
        render::FreeSectorGrid();
        platform::SetClock(nullptr);
        SimulationTest::TearDown();
    }

    static void Forget() {
        core::ResetCells(InGameStateCells());
        SelectionHistory = {};
        GameInput = {};
        CommPanelRefreshRequested = false;
        MouseTextsEnabled = false;
        zorl::ClearScriptGameState();
        sim::ClearCommandQueue();
        render::ClearCommandMarkers();
        render::MouseText = render::MouseTextState();
        flow::Camera = flow::CameraState();
        engine::PlacementPreview = engine::TPlacementPreview();
        world::MainSelectedObject = nullptr;
        world::SingleSelectedObject = nullptr;
    }

    // The object table's numbers used up to `number` - 1, so that the next object made gets `number`.
    static void SkipTo(int32_t number) {
        while (world::ObjectCount() < number - 1) ASSERT_TRUE(world::UseUpObjectNumber());
    }

    // A soldier of the side made on the hex, its screen point the hex's.
    static world::tclovek* Soldier(int32_t x, int32_t y, int32_t side = 1) {
        world::tclovek* h = Human({side, 1, x, y, 0}, fixtures::tiny::Soldier);
        if (h != nullptr) SetScreenPoint(*h);
        return h;
    }
    static void SetScreenPoint(world::tmapobject& object) {
        const world::ScreenPos p = world::HexToScreen(object.x, object.y);
        object.screenX = p.x;
        object.screenY = p.y;
    }
    static world::ScreenPos HexPoint(int32_t x, int32_t y) { return world::HexToScreen(x, y); }

    // One mouse event at the map pixel, as the map view hands it on.
    static void Mouse(int32_t x, int32_t y, uint8_t flags) {
        GameMouseEvent(x - world::ViewOrigin.x, y - world::ViewOrigin.y, flags);
    }
    // A move to the point, a press and a release of the button there, with the modifiers.
    static void Click(int32_t x, int32_t y, uint8_t button, uint8_t modifiers = 0) {
        Mouse(x, y, modifiers);
        Mouse(x, y, modifiers | button);
        Mouse(x, y, modifiers);
    }
    static void LeftClickOn(const world::tmapobject& object, uint8_t modifiers = 0) {
        Click(object.screenX, object.screenY, MouseLeft, modifiers);
    }
    static void RightClickOnHex(int32_t x, int32_t y, uint8_t modifiers = 0) {
        const world::ScreenPos p = HexPoint(x, y);
        Click(p.x, p.y, MouseRight, modifiers);
    }

    // Every text posted to the local queue since the last call, in posting order.
    static std::vector<std::string> Posted() {
        std::vector<std::string> texts;
        sim::CommandText text;
        while (sim::TakeDueCommand(text)) texts.emplace_back(text.View());
        return texts;
    }
    // The numbers of the objects whose selected byte is set, in table order, joined by " ".
    static std::string Selected() {
        std::string text;
        for (const world::tmapobject& object : world::TableObjects()) {
            if (object.selected) text += (text.empty() ? "" : " ") + std::to_string(object.id);
        }
        return text;
    }
    // The click markers in use, each as "set@x,y" of its target point.
    static std::vector<std::string> Markers() {
        std::vector<std::string> found;
        for (int32_t i = 1; i <= render::CommandMarkers.count; ++i) {
            const render::CommandMarker& m = render::CommandMarkers.slots[static_cast<size_t>(i)];
            if (m.active) {
                found.push_back(std::to_string(m.set) + "@" + std::to_string(m.targetX) + "," +
                                std::to_string(m.targetY));
            }
        }
        return found;
    }
    static std::string MarkerAt(int32_t set, int32_t x, int32_t y) {
        return std::to_string(set) + "@" + std::to_string(x) + "," + std::to_string(y);
    }
    static std::string MarkerAtHex(int32_t set, int32_t x, int32_t y) {
        const world::ScreenPos p = HexPoint(x, y);
        return MarkerAt(set, p.x, p.y);
    }

    platform::FakeClock clock{100000};
    fixtures::RecordingWorldHooks* hooks = nullptr;
};

}  // namespace ingame
