// One display frame of the selection panel model: UpdateSelectionInfo, then UpdateIconStates with the command icon
// rules, for 40 selected units with ten orders each in a world of 2000 objects (1,600 humans, 300 vehicles and 100
// buildings of four sides on a 200 x 120 map), with Shift up and with Shift held (the main unit's orders played on the
// copies and the order paths of the other 39 and of every object walked). The main object is a soldier, a factory of
// side 1 (the buildings' rules) or an engineer (the build icons). The info panel takes its refresh request after each
// frame.
//
// Then the command input's mouse step HandleGameMouse over the same 2000 placed objects (their screen points set), the
// pointer walking over the map: in Normal mode, waiting for an attack's target, and placing a depot (the engineer as
// builder), whose step also runs the creation check.
//
// The time column is one frame (one mouse step for BM_HandleGameMouse); "frames_per_tick" is how many such frames take
// the time of one game tick at 35 ticks a second ("tick_ms", 28.6 ms), and "path_entries" the order path's entries the
// last frame left.
//
// Last, the map view's copy of a 1024 x 736 view from the object layer to a back surface of the same pitch: the whole
// view, 20 changed rectangles of 64 x 48, and a scroll of 8 pixels to the right (the move within the back surface and
// the strip that came into view), beside one memcpy of the whole view; "mb_per_s" is the bytes written a second.
//
// And the minimap over the same battlefield (200 x 120 hexes, the largest width the grid holds at its height, every
// object on its hex and seen): a full redraw of every hex at its scale, the terrain colours of every hex computed
// again (every five seconds in a game), and a ring pass of 30 crates about to land, each ring replotting the hexes
// around it first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "engine/soft_cursor.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/input/cursor.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/panel_model.h"
#include "ingame/screen/map_view.h"
#include "platform/clock.h"
#include "render/overlay_marks.h"
#include "render/screen_sectors.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/action_rules.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_summary.h"
#include "world/world_reset.h"

namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t Columns = 200, Rows = 120;
constexpr int32_t Selected = 40, OrdersEach = 10;
constexpr double TickSeconds = 1.0 / 35.0;

class ShiftKey : public engine::CursorInput {
public:
    bool down = false;
    bool KeyDown(int key) override { return down && key == ingame::ShiftVirtualKey; }
};

// A hex of the map: column k of row y.
HexPos Hex(int32_t k, int32_t y) {
    y = 1 + y % (Rows - 2);
    return {MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 1 + k % (Columns - 2), y};
}

struct Battlefield {
    Battlefield() {
        ResetWorldState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(4242);
        fixtures::MakeBareMapOf(Columns, Rows);
        PlayerSide = 1;
        for (int32_t n = 1; n <= ObjectTableSize; ++n) {
            tmapobject* object = nullptr;
            if (n <= 100) {
                auto* b = NewNumberedRecord<tbuilding>(n);
                b->buildingType = static_cast<uint8_t>(n % 2 == 0 ? tiny::Depot : tiny::Bunker);
                b->nation = tiny::NationA;
                object = b;
            } else if (n <= 400) {
                auto* v = NewNumberedRecord<tvehicle>(n);
                v->chassis = tiny::SmallChassis;
                v->control = VehicleControl::Computer;
                v->weapon = tiny::Rifle;
                v->shotKind = 1;
                object = v;
            } else {
                auto* h = NewNumberedRecord<tclovek>(n);
                h->humanClass = static_cast<uint8_t>(1 + n % 4);
                h->selectedAttack = 1;
                h->name = "Unit";
                object = h;
            }
            const HexPos at = Hex(n * 7, n / 17);
            object->placed = true;
            object->side = static_cast<uint8_t>(1 + n % 4);
            object->x = at.x;
            object->y = at.y;
            object->lives = object->maxLives = 1000;
            object->speed = 10;
            object->defence = 200;
        }
        // The selected units: humans of side 1, the first of them main.
        int32_t chosen = 0;
        for (int32_t n = 401; chosen < Selected; ++n) {
            tmapobject* unit = ObjectAt(n);
            if (unit->side != 1) continue;
            unit->selected = true;
            if (chosen == 0) MainSelectedObject = unit;
            for (int32_t k = 0; k < OrdersEach; ++k) {
                OrderNode* order = AddOrder(*unit, true);
                const HexPos to = Hex(n + 13 * k, n + k);
                order->letter = k % 3 == 2 ? 'A' : 'M';
                order->x = to.x;
                order->y = to.y;
                if (order->letter == 'A') order->target = ObjectAt(1 + (n + k) % 400);
            }
            ++chosen;
        }
        engine::SetCursorInput(&shift);
    }
    // The main object: 0 the first selected soldier, 1 a factory of side 1, 2 an engineer among the selected.
    void ChooseMain(int64_t kind) {
        if (kind == 0) return;
        for (int32_t n = 1; n <= ObjectTableSize; ++n) {
            tmapobject* object = ObjectAt(n);
            if (object->side != 1) continue;
            if (kind == 1 && n <= 100) {
                auto* factory = As<tbuilding>(object);
                factory->buildingType = static_cast<uint8_t>(tiny::Factory);
                factory->selected = true;
                MainSelectedObject = factory;
                return;
            }
            if (kind == 2 && object->selected) {
                auto* engineer = As<tclovek>(object);
                engineer->humanClass = static_cast<uint8_t>(tiny::Engineer);
                MainSelectedObject = engineer;
                return;
            }
        }
    }
    ~Battlefield() {
        engine::SetCursorInput(nullptr);
        ResetWorldState();
    }

    ShiftKey shift;
};

void Frame() {
    ingame::UpdateSelectionInfo();
    ingame::UpdateIconStates();
    InfoRefreshPending = false;
}

void BM_PanelModelFrame(benchmark::State& state) {
    Battlefield field;
    field.shift.down = state.range(0) != 0;
    field.ChooseMain(state.range(1));
    Frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Frame();
        benchmark::ClobberMemory();
    }
    const double frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                static_cast<double>(state.iterations());
    static const char* const mains[] = {"soldier", "factory", "engineer"};
    state.SetLabel(std::string(mains[state.range(1)]) + (field.shift.down ? ", Shift held" : ", Shift up"));
    state.counters["frames_per_tick"] = TickSeconds / frameSeconds;
    state.counters["tick_ms"] = TickSeconds * 1000;
    state.counters["path_entries"] = render::OrderPathList.count;
}
BENCHMARK(BM_PanelModelFrame)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// The mouse step: 0 Normal mode, 1 waiting for an attack's target, 2 placing a depot.
void BM_HandleGameMouse(benchmark::State& state) {
    Battlefield field;
    const int64_t mode = state.range(0);
    field.ChooseMain(mode == 2 ? 2 : 0);
    for (tmapobject& object : TableObjects()) {
        const ScreenPos p = HexToScreen(object.x, object.y);
        object.screenX = p.x;
        object.screenY = p.y;
        object.unitSize = static_cast<uint8_t>(object.kind == ObjectKind::Human ? 1 : 3);
    }
    RevealAll = 1;
    ViewOrigin = {0, 0, 640, 480, 640, 480};
    render::BuildSectorGrid();
    ingame::GameInput = {};
    const ScreenPos start = HexToScreen(Hex(5, 5).x, Hex(5, 5).y);
    ingame::GameMouseEvent(start.x, start.y, 0);
    if (mode == 1) {
        ingame::GameInput.inputMode = ingame::InputMode::AwaitingTarget;
        ingame::GameInput.pendingAction = ActionType::Attack;
    } else if (mode == 2) {
        ingame::HandleGameKey(ingame::IconKeyCode(57), 0);
    }
    int64_t step = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const HexPos h = Hex(static_cast<int32_t>(step * 3), static_cast<int32_t>(step / 7));
        const ScreenPos p = HexToScreen(h.x, h.y);
        ingame::GameInput.pointerX = p.x;
        ingame::GameInput.pointerY = p.y;
        ingame::HandleGameMouse();
        benchmark::DoNotOptimize(ingame::GameInput.cursorKind);
        ++step;
    }
    const double stepSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
                               static_cast<double>(state.iterations());
    static const char* const modes[] = {"Normal", "awaiting an attack target", "placing a depot"};
    state.SetLabel(modes[mode]);
    state.counters["steps_per_tick"] = TickSeconds / stepSeconds;
    state.counters["cursor_kind"] = ingame::GameInput.cursorKind;
    ingame::GameInput = {};
    render::FreeSectorGrid();
}
BENCHMARK(BM_HandleGameMouse)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// 0 the whole view, 1 twenty changed rectangles, 2 a scroll of 8 pixels, 3 one memcpy.
void BM_MapViewCopy(benchmark::State& state) {
    constexpr int32_t W = 1024, H = 736, Pitch = W * 2;
    std::vector<uint16_t> layer(static_cast<size_t>(W) * H), screen(layer.size());
    for (size_t i = 0; i < layer.size(); ++i) layer[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    const int32_t mode = static_cast<int32_t>(state.range(0));
    int64_t bytes = 0;
    for (auto _ : state) {
        switch (mode) {
            case 0:
                ingame::CopyViewBlock(layer.data(), Pitch, screen.data(), Pitch, 0, 0, W, H);
                bytes += int64_t{W} * H * 2;
                break;
            case 1:
                for (int32_t k = 0; k < 20; ++k)
                    ingame::CopyViewBlock(layer.data(), Pitch, screen.data(), Pitch, (k * 197) % (W - 64),
                                          (k * 131) % (H - 48), 64, 48);
                bytes += int64_t{20} * 64 * 48 * 2;
                break;
            case 2:
                ingame::MoveViewBlock(screen.data(), Pitch, W, H, 8, 0);
                ingame::CopyViewBlock(layer.data(), Pitch, screen.data(), Pitch, 0, 0, 8, H);
                bytes += int64_t{W} * H * 2;
                break;
            default:
                std::memcpy(screen.data(), layer.data(), layer.size() * 2);
                bytes += int64_t{W} * H * 2;
                break;
        }
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    static const char* const modes[] = {"whole view", "20 changed rectangles", "scroll of 8 pixels", "one memcpy"};
    state.SetLabel(modes[mode]);
    state.counters["mb_per_s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapViewCopy)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The minimap: 0 a full redraw, 1 the terrain colours, 2 a ring pass of 30 landing crates.
void BM_Minimap(benchmark::State& state) {
    const int64_t mode = state.range(0);
    Battlefield battlefield;
    platform::FakeClock clock(100000);
    platform::SetClock(&clock);
    for (int32_t n = 1; n <= ObjectTableSize; ++n) {
        tmapobject* object = ObjectAt(n);
        MapCell(object->x, object->y).occupant = object;
    }
    RevealAll = 1;
    ingame::InitMinimap();
    ingame::Minimap.scale = ingame::MinimapScaleFor(128, 100, Columns, Rows);
    ingame::RedrawMinimap(0, 0, 0);  // the terrain colours
    CurrentTick = 1000;
    SideSummary[1].crateForecast = true;
    for (int32_t k = 0; k < ingame::MaxMinimapRings; ++k) {
        // The last slots of the table become the crates.
        const int32_t slot = ObjectTableSize - k;
        MapCell(ObjectAt(slot)->x, ObjectAt(slot)->y).occupant = nullptr;
        ReleaseObjectRecord(ObjectAt(slot));
        tmapobject* crate = NewNumberedRecord(ObjectKind::Crate, slot);
        const HexPos at = Hex(k * 37, k * 11);
        crate->x = at.x;
        crate->y = at.y;
        crate->animState3 = CurrentTick + 40;
    }
    for (auto _ : state) {
        switch (mode) {
            case 0: ingame::RedrawMinimap(0, 0, 0); break;
            case 1: ingame::ComputeMinimapTerrain(); break;
            default:
                ingame::Minimap.lastRingTick = CurrentTick;
                benchmark::DoNotOptimize(ingame::DrawMinimapPings(false));
                break;
        }
    }
    static const char* const modes[] = {"full redraw", "terrain colours", "30 rings"};
    state.SetLabel(modes[mode]);
    ingame::FreeMinimap();
    platform::SetClock(nullptr);
}
BENCHMARK(BM_Minimap)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
