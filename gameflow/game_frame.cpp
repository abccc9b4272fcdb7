/*
 * Moves the view over the map and handles the keys and the wheel ahead of the game screen.
 * GameCameraStep and GameFrame both advance a glide through CameraTargetStep, while scrolling
 * happens only in GameCameraStep and only when no glide is under way. The wheel handler just
 * stores steps in Camera, and the camera step uses them up later.
 */
#include "gameflow/game_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameflow/flow_hooks.h"
#include "gameflow/game_tick.h"
#include "gameflow/speech_subtitle.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "simulation/world_tick.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace flow {

CameraState Camera;
int32_t FrameClock = 0;

namespace {

constexpr int32_t GlideAccumulatorLimit = 200;
constexpr int32_t LongGlide = 400;
constexpr int32_t GlideShortening = 40;
constexpr int32_t EdgeBand = 4;

int32_t EvenDown(int32_t v) {
    return v & ~1;
}

// From `from` towards `to` by at most `step`.
int32_t Towards(int32_t from, int32_t to, int32_t step) {
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

int32_t Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

}  // namespace

bool GlideViewTo(int32_t x, int32_t y) {
    world::ViewState& view = world::ViewOrigin;
    const int32_t ticksPerSecond = std::max(1, CurrentGameFlowHooks().TicksPerSecond());
    // At 25 ticks per second the period is 41 and the step 20. An offset of (600, 800), d = 1000,
    // then gives steps of 12 and 16.
    const int32_t period = platform::RoundHalfEven32(1000.0 / ticksPerSecond) + 1;
    const int32_t step = period * 500 / 1000;
    const int32_t width = world::AltViewFlag ? view.width1 : view.width2;
    const int32_t height = world::AltViewFlag ? view.height1 : view.height2;
    const int32_t wantX = x - width / 2;
    const int32_t wantY = y - height / 2;
    const int64_t ox = int64_t(wantX) - view.x;
    const int64_t oy = int64_t(wantY) - view.y;
    const int64_t d = std::max<int64_t>(1, platform::RoundHalfEven(std::sqrt(double(ox * ox + oy * oy))));
    int32_t sx = EvenDown(static_cast<int32_t>(std::llabs(step * ox / d)));
    int32_t sy = EvenDown(static_cast<int32_t>(std::llabs(step * oy / d)));
    world::CameraGlide += std::max(sx, sy);
    if (world::CameraGlide > GlideAccumulatorLimit) {
        // Continuing that example, the thirteenth call brings the sum to 208 with (456, 608) left,
        // d = 760: the steps become 432 and 576, and 40 pixels remain to glide. At d of 400 or
        // less only the sum starts again.
        if (d > LongGlide) {
            sx = EvenDown(static_cast<int32_t>(std::llabs(ox - ox * GlideShortening / d)));
            sy = EvenDown(static_cast<int32_t>(std::llabs(oy - oy * GlideShortening / d)));
        }
        world::CameraGlide = 0;
    }
    const int32_t oldX = view.x;
    const int32_t oldY = view.y;
    view.x = Towards(view.x, wantX, sx);
    view.y = Towards(view.y, wantY, sy);
    world::ClampViewToMap();
    // Compared after the clamp, so a glide to a point the map's edge keeps the view from reaching
    // also ends, once the origin stops moving.
    if (view.x != oldX || view.y != oldY) return false;
    world::CameraGlide = 0;
    return true;
}

bool CameraTargetStep() {
    if (Camera.followedUnit != 0) {
        if (const world::tmapobject* unit = world::ObjectAt(Camera.followedUnit)) {
            const world::ScreenPos p = world::HexToScreen(unit->x, unit->y);
            if (GlideViewTo(p.x, p.y)) Camera.followedUnit = 0;
            // True on arrival as well, so GameCameraStep scrolls from its next call at the
            // earliest.
            return true;
        }
        // A unit that has left the table is forgotten, and the same call goes on to the target
        // hex.
        Camera.followedUnit = 0;
    }
    if (world::CameraTarget.x < 0 || world::MapGrid == nullptr) return false;
    const world::ScreenPos p = world::HexToScreen(world::CameraTarget.x, world::CameraTarget.y);
    if (GlideViewTo(p.x, p.y)) world::CameraTarget = world::CameraHex();
    return true;
}

void GameCameraStep(int32_t ms) {
    if (CameraTargetStep()) return;
    world::CameraGlide = 0;
    GameFlowHooks& hooks = CurrentGameFlowHooks();
    const bool hidden = hooks.InterfaceHidden();
    Camera.edgeX = Camera.edgeY = 0;
    const ScreenMouse mouse = hooks.MouseOnScreen();
    if (world::MapGrid != nullptr && mouse.known && !hidden) {
        Camera.edgeX = mouse.x < EdgeBand ? -1 : mouse.x >= mouse.screenWidth - EdgeBand ? 1 : 0;
        Camera.edgeY = mouse.y < EdgeBand ? -1 : mouse.y >= mouse.screenHeight - EdgeBand ? 1 : 0;
    }
    const int32_t keyX = hidden ? 0 : Camera.keyX;
    const int32_t keyY = hidden ? 0 : Camera.keyY;
    const int32_t s = EvenDown(ms * 500 / 1000);
    world::ViewState& view = world::ViewOrigin;
    const int32_t oldX = view.x;
    const int32_t oldY = view.y;
    // Key and edge add up: both to the right move the view 2 x s, opposite ones cancel out.
    view.x += s * (keyX + Camera.edgeX);
    view.y += s * (keyY + Camera.edgeY);
    if (!hidden && Camera.wheelSteps != 0) {
        // Three steps take two calls, each moving the view the full 2 x s: 3 goes to 1, then 1 to
        // 0.
        const int32_t sign = Sign(Camera.wheelSteps);
        view.y += 2 * s * sign;
        Camera.wheelSteps = std::abs(Camera.wheelSteps) <= 2 ? 0 : Camera.wheelSteps - 2 * sign;
    }
    world::ClampViewToMap();
    // Measured after the clamp, so the drag points get just the distance the view really moved.
    if (view.x != oldX || view.y != oldY) hooks.AddViewDragPoints(view.x - oldX, view.y - oldY);
}

void GameFrame() {
    FrameClock = static_cast<int32_t>(platform::GetTickCount() / 30);
    MouseHandlingStep();
    sim::RunTickCommands(true);
    UpdateSpeechSubtitle();
    CurrentGameFlowHooks().ViewFrame(FrameClock);
    CameraTargetStep();
}

void GameMouseWheel(int32_t flags, int32_t x, int32_t y, int32_t delta) {
    // One notch of 120 gives -6 steps, which GameCameraStep works off in three calls; the limit
    // holds four notches.
    const int32_t steps = Camera.wheelSteps - platform::RoundHalfEven32(delta * 6 / 120.0);
    Camera.wheelSteps = std::clamp(steps, -MaxWheelSteps, MaxWheelSteps);
    CurrentGameFlowHooks().GameMouseEvent(flags, x, y, delta);
}

bool GameKeyDown(int32_t& key, int32_t shift) {
    GameFlowHooks& hooks = CurrentGameFlowHooks();
    if (key == KeyEnter) {
        hooks.StopDialogLine();
    } else if (key == KeyBackspace) {
        hooks.StopDialogLine();
        // Set before the event is raised, so a script that answers the event finds the request in
        // place.
        zorl::ScriptGameState.dialogueSkipped = true;
        zorl::ZORL_raise_event1(DialogueSkippedEvent, 1);
    }
    if (!hooks.GameScreenKeyDown(key, shift)) return false;
    key = 0;
    return true;
}

bool GameKeyUp(int32_t& key, int32_t shift) {
    if (!CurrentGameFlowHooks().GameScreenKeyUp(key, shift)) return false;
    key = 0;
    return true;
}

void ResetCamera() {
    Camera = CameraState();
    FrameClock = 0;
}

}  // namespace flow
