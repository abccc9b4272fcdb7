/*
 * Composes each display frame of the game view and keeps what the next frame must compare against.
 * ViewFrame clamps the view, checks its origin, size and options against FrameState, turns the
 * differences into redraw rectangles or a scroll, and then runs the ground, object and overlay
 * stages. Apart from the object layer, the stages are reached through the hooks of ViewStages, so
 * their order is fixed here but not their content. InitGameView has to come before StartGameView,
 * because it clears the redraw flag that StartGameView sets.
 */
#include "render/view_frame.h"

#include <cstdlib>
#include <string>

#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "engine/assets/asset_loaders.h"
#include "engine/display_cells.h"
#include "engine/drawing_state.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "platform/clock.h"
#include "render/object_layer.h"
#include "render/view_stages.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace render {

ViewFrameState FrameState;
int32_t ViewWidth = 0;
int32_t ViewHeight = 0;
int32_t AnimFrameCounter = 0;
int32_t FrameTime = 0;
int32_t ControlDrawTime = 0;
bool MetersHidden = true;
std::array<uint16_t, 65536> FalseColourTable{};

namespace {

// The settings keys of the option bytes; byte 6 has none.
constexpr const char* OptionKeys[9] = {
    "EO_GroundAnimations", "EO_WaterAnimations", "EO_Shadows", "EO_Birds", "EO_Flyes", "EO_ColdMeats", nullptr,
    "EO_Subtitles",        "EO_FluentAnim"};
// Bounds the catch-up after a long pause between frames, so that one frame makes at most this many
// ageing calls.
constexpr int32_t MaxMarkerSteps = 100;

// Start of the phase being timed. ViewFrame sets it once, then each Sample call moves it on, with
// or without a meter, so the series lie end to end without gaps.
uint32_t gSampleStart = 0;

void TakeViewSize() {
    const world::ViewState& v = world::ViewOrigin;
    ViewWidth = world::AltViewFlag ? v.width1 : v.width2;
    ViewHeight = world::AltViewFlag ? v.height1 : v.height2;
}

core::Rectangle ViewRectangle() {
    const world::ViewState& v = world::ViewOrigin;
    return {v.x, v.y, v.x + ViewWidth, v.y + ViewHeight};
}

void Sample(int32_t series) {
    const uint32_t now = platform::GetTickCount();
    if (engine::TMeter* m = Meters().graphics.get())
        m->AddSample(static_cast<int32_t>(platform::TicksElapsed(gSampleStart, now)), series);
    gSampleStart = now;
}

// The view rectangle inside the map's scroll bounds; on an axis where the view is larger than the bounds, the
// clamped origin is accepted and the part beyond the map stays black.
void CheckViewInBounds() {
    const world::tmapgrid* grid = world::MapGrid;
    if (grid == nullptr) return;
    const core::Rectangle& b = world::AltViewFlag ? grid->pixelBounds : grid->scrollBounds;
    const core::Rectangle v = ViewRectangle();
    const bool xOk = ViewWidth > b.right - b.left || (v.left >= b.left && v.right <= b.right);
    const bool yOk = ViewHeight > b.bottom - b.top || (v.top >= b.top && v.bottom <= b.bottom);
    // The throw comes before FrameState takes the new origin and before the ground, object and
    // overlay stages draw, but AnimFrameCounter and the marker ageing have already advanced by
    // then.
    if (!xOk || !yOk) throw ViewRectError();
}

std::string Int(int32_t v) {
    return std::to_string(v);
}

}  // namespace

FrameMeters& Meters() {
    static FrameMeters meters;
    return meters;
}

void BuildPixelTables() {
    for (int32_t i = 0; i < 65536; ++i) {
        // The false colour depends on the low byte alone. The cap at 111 keeps the last ramp
        // inside a byte: 111 gives red 8 * 31 = 248 and blue 124. Byte 40 falls in the first ramp
        // and gives blue 128.
        int32_t v = i & 0xFF;
        if (v > 111) v = 111;
        uint16_t colour = 0;
        if (v >= 32 && v <= 47)
            colour = engine::RGBToPixel(0, 0, static_cast<uint8_t>(16 * (v - 32)));
        else if (v >= 48 && v <= 79)
            colour =
                engine::RGBToPixel(0, static_cast<uint8_t>(8 * (v - 48)), static_cast<uint8_t>(8 * (31 - (v - 48))));
        else if (v >= 80)
            colour = engine::RGBToPixel(static_cast<uint8_t>(8 * (v - 80)), 248, static_cast<uint8_t>(4 * (v - 80)));
        FalseColourTable[static_cast<size_t>(i)] = colour;

        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        engine::PixelToRGB(static_cast<uint16_t>(i), r, g, b);
        // Brightness with weights 4, 5 and 1 out of 10, so it cannot exceed 255. For channels of
        // 255 the fog shade is 85 + 63 = 148, which fits the cast, and the division by 20 gives a
        // grey of 127, half the brightness.
        const int32_t l = (4 * r + 5 * g + b) / 10;
        engine::FogShadeTable[static_cast<size_t>(i)] =
            engine::RGBToPixel(static_cast<uint8_t>(l / 3 + r / 4), static_cast<uint8_t>(l / 3 + g / 4),
                               static_cast<uint8_t>(l / 3 + b / 4));
        const auto grey = static_cast<uint8_t>((4 * r + 5 * g + b) / 20);
        engine::GreyShadeTable[static_cast<size_t>(i)] = engine::RGBToPixel(grey, grey, grey);
    }
    engine::CurrentFogTable = engine::FogShadeTable.data();
    engine::CurrentGreyTable = engine::GreyShadeTable.data();
}

void LoadExtraOptions() {
    for (int32_t i = 0; i < 9; ++i) {
        if (OptionKeys[i] == nullptr) continue;
        const core::TRegTree& tree = i == engine::EoFluentAnim ? core::ProgramSettings() : core::ProfileSettings();
        engine::ExtraOptions[static_cast<size_t>(i)] = tree.ReadBool(OptionKeys[i], true) ? 1 : 0;
    }
    engine::SetFrameTablesOn(engine::ExtraOptions[engine::EoFluentAnim] == 0);
}

void SaveExtraOptions() {
    // Stops before index 8, since LoadExtraOptions reads that option from the program's settings
    // and not from the profile's.
    for (int32_t i = 0; i < 8; ++i) {
        if (OptionKeys[i] == nullptr) continue;
        core::ProfileSettings().WriteString(OptionKeys[i], engine::ExtraOptions[static_cast<size_t>(i)] ? "1" : "0");
    }
}

// The size is taken before the change list and the redraw groups are reset, because both are given
// it. Copying the options keeps the first frame from seeing them as changed, and a marker step of
// -1 keeps it from ageing markers for time that passed earlier.
void InitGameView() {
    ViewStageHooks& s = ViewStages();
    FrameState.options = engine::ExtraOptions;
    FrameState.redrawAll = false;
    TakeViewSize();
    engine::ChListReset(ViewWidth, ViewHeight);
    engine::ResetRedrawGroups(ViewWidth, ViewHeight);
    s.clearFogObjects();
    s.initGround();
    CreateObjectLayer();
    // The overlay pass makes the meters and owns them.
    s.initGameOverlays();
    s.clearExplosions();
    s.clearCommandMarkers();
    s.setTextOutColour();
    BuildPixelTables();
    FrameState.lastMarkerStep = -1;
}

void StartGameView() {
    ViewStages().startGround();
    ViewStages().startGameOverlays();
    FrameState.redrawAll = true;
    FrameState.lastMarkerStep = -1;
}

void ResetGameView() {
    ViewStages().resetGround();
    ViewStages().resetGameOverlays();
    ViewStages().clearExplosions();
}

void FreeGameView() {
    ViewStages().freeGround();
    ViewStages().clearExplosions();
}

void ViewTick() {
    ObjectAnimTick();
    ViewStages().updateGameOverlays();
}

void ViewFrame() {
    ViewStageHooks& s = ViewStages();
    FrameMeters& m = Meters();
    // 1
    if (m.display) {
        m.display->Shift();
        m.display->AddSample(0, 0);
        m.display->AddSample(ControlDrawTime, 1);
    }
    gSampleStart = platform::GetTickCount();
    if (m.graphics) m.graphics->Shift();
    // 2
    if (!engine::GamePaused && !world::WorldFrozen) ++AnimFrameCounter;
    // 3
    if (FrameState.lastMarkerStep != -1 && FrameState.lastMarkerStep < FrameTime) {
        // The difference is taken in 64 bits so that it cannot overflow. From step 500 to 503 the
        // markers age 3 times; from 500 to 900 they age 100 times.
        const int64_t steps = std::min<int64_t>(int64_t(FrameTime) - FrameState.lastMarkerStep, MaxMarkerSteps);
        for (int64_t i = 0; i < steps; ++i) s.ageCommandMarkers();
    }
    // Stored even when the steps were capped or the clock went back, so surplus steps are dropped
    // and not carried into the next frame.
    FrameState.lastMarkerStep = FrameTime;
    // 4, 5
    TakeViewSize();
    if (engine::ExtraOptions != FrameState.options) {
        FrameState.redrawAll = true;
        FrameState.options = engine::ExtraOptions;
    }
    // 6, 7
    world::ClampViewToMap();
    // Read again so that the check and the rectangles below use the sizes as they stand after the
    // clamp.
    TakeViewSize();
    CheckViewInBounds();
    // 8
    engine::ClearFullRedraw();
    const core::Rectangle view = ViewRectangle();
    const int32_t x = world::ViewOrigin.x;
    const int32_t y = world::ViewOrigin.y;
    // 9
    if (ViewWidth != FrameState.width || ViewHeight != FrameState.height) {
        engine::AddFullGrRect(view);
        s.createGroundLayer();
        RecreateObjectLayer();
        s.clearGameOverlays();
    }
    // 10
    const int32_t dx = FrameState.x - x;
    const int32_t dy = FrameState.y - y;
    bool scrolled = false;
    if (dx != 0 || dy != 0) {
        // Scrolling pays while both shifts stay under four fifths of the view. At width 1000 a
        // shift of 799 scrolls (3995 < 4000), while 800 redraws the whole view.
        if (std::abs(dx) * 5 < ViewWidth * 4 && std::abs(dy) * 5 < ViewHeight * 4) {
            engine::ScrollGrRects(dx, dy);
            scrolled = true;
        } else {
            engine::AddFullGrRect(view);
        }
    }
    // 11, 12
    engine::ChListSwapBuffers();
    if (FrameState.redrawAll) {
        // Added after the scroll step, so ScrollGrRects does not shift this rectangle. Clearing
        // the flag here, before the stages run, lets a request made by one of them hold for the
        // next frame.
        engine::AddGrRect(view);
        FrameState.redrawAll = false;
    }
    // 13 .. 17
    s.restoreGameOverlays();
    engine::SyncRedrawBounds();
    Sample(0);
    s.redrawGround();
    Sample(1);
    BuildObjectLayer();
    Sample(2);
    s.drawGameOverlays();
    // 18, 19
    if (scrolled) engine::ChListSetScroll(dx, dy);
    // Saves the origin that was read before the stages ran. If one of them moves ViewOrigin, the
    // next frame still sees the difference.
    FrameState.x = x;
    FrameState.y = y;
    FrameState.width = static_cast<int16_t>(ViewWidth);
    FrameState.height = static_cast<int16_t>(ViewHeight);
    Sample(3);
    // 20
    s.updateMinimap(false);
    Sample(4);
}

void RequestViewRedraw() {
    FrameState.redrawAll = true;
}

engine::TLayer* GetViewObjectLayer() {
    return ObjectLayer();
}

std::vector<std::string> FrameStatisticsLines() {
    const engine::TMeter* gr = Meters().graphics.get();
    const engine::TMeter* mc = Meters().gameTick.get();
    // A missing meter counts as -1, so with neither meter the sum is -2 and the fps line is left
    // out. Averages of 20 and 5 give 1000 / 25 = 40.
    const int32_t a = gr ? gr->Average() : -1;
    const int32_t b = mc ? mc->Average() : -1;
    const int32_t grSec = gr ? gr->Total() / 1000 : 0;
    const int32_t mcSec = mc ? mc->Total() / 1000 : 0;
    std::vector<std::string> lines;
    lines.push_back("ticks:" + Int(mc ? mc->ShiftCount() : 0));
    lines.push_back("av tick gr/mc/tot (ms):" + Int(a) + " / " + Int(b) + " / " + Int(a + b));
    lines.push_back("sum gr/mc/tot (sec):" + Int(grSec) + " / " + Int(mcSec) + " / " + Int(grSec + mcSec));
    if (a + b > 0) lines.push_back("av fps:" + Int(1000 / (a + b)));
    return lines;
}

void LogFrameStatistics() {
    for (const std::string& line : FrameStatisticsLines()) core::WriteLog(core::LogTimes, line);
}

void ResetViewFrame() {
    FrameState = ViewFrameState();
    ViewWidth = ViewHeight = 0;
    AnimFrameCounter = 0;
    FrameTime = 0;
    ControlDrawTime = 0;
    MetersHidden = true;
    Meters() = FrameMeters();
    FreeObjectLayer();
}

}  // namespace render
