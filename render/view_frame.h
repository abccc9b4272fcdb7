// The game view's driver: its lifecycle for a map, the work done once per game tick, the fixed order of steps that
// composes one display frame, the extra graphics options, the three pixel tables and the statistics text of a timed
// demonstration. Main thread only.
//
// The view draws with the second size of ViewOrigin against the map's scroll bounds, or, while AltViewFlag is set,
// with the first size against its pixel bounds (as ClampViewToMap does). A frame changes no game state: only the
// renderer-owned parts of records (screen positions, aim points, pictures).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rect.h"
#include "engine/layer.h"
#include "engine/meter.h"
#include "platform/error.h"

namespace render {

// What the previous frame saw.
struct ViewFrameState {
    int32_t x = 0;
    int32_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    bool redrawAll = false;
    std::array<uint8_t, 9> options{};
    // The last 30-millisecond step at which click markers were aged; -1 none yet.
    int32_t lastMarkerStep = -1;
};
extern ViewFrameState FrameState;

// The view size used while a frame is composed.
extern int32_t ViewWidth;
extern int32_t ViewHeight;
// View frames drawn while the game was neither paused nor frozen; the sprite makers take animation phases from it.
extern int32_t AnimFrameCounter;
// The system tick count divided by 30, stored by the game frame before it calls ViewFrame.
extern int32_t FrameTime;
// The time (milliseconds) the last frame spent drawing the control tree; the present step stores it.
extern int32_t ControlDrawTime;

// The three frame meters: graphics (the phases of the view frame, series 0..4), game tick (filled by the game tick)
// and display (series 1: ControlDrawTime; series 0 stays 0). The overlay pass makes them (InitGameOverlays, at each
// InitGameView of the installed game) and frees them (FreeGameOverlays); none before.
struct FrameMeters {
    std::unique_ptr<engine::TMeter> graphics;
    std::unique_ptr<engine::TMeter> gameTick;
    std::unique_ptr<engine::TMeter> display;
};
FrameMeters& Meters();
// Hides the three meter layers; the console command "ShowMeter" toggles it.
extern bool MetersHidden;

// Indexed by a 16-bit pixel; low bytes 0..31 give 0.
extern std::array<uint16_t, 65536> FalseColourTable;
// Fills the false-colour table and the engine's fog and grey shade tables, and points the engine at the latter two.
void BuildPixelTables();

// The extra options from the settings ("EO_FluentAnim" from the program's, the others from the profile's; each 1
// when absent); the frame-table switch becomes the inverse of "EO_FluentAnim".
void LoadExtraOptions();
// Bytes 0..5 and 7 into the profile's settings as "1" or "0".
void SaveExtraOptions();

void InitGameView();
void StartGameView();
void ResetGameView();
// Frees what the view owns: the ground and the explosions. The screen sectors are the map's: its load builds them and
// the game's clean-up frees them with it, so that a view made again over the same map still finds them.
void FreeGameView();
// One game tick of the view: every machine runs it, with or without a view.
void ViewTick();
// One display frame. Raises ViewRectError when the view lies outside the map's scroll bounds after clamping.
void ViewFrame();
void RequestViewRedraw();
engine::TLayer* GetViewObjectLayer();
// The statistics text: "ticks:", "av tick gr/mc/tot (ms):", "sum gr/mc/tot (sec):" and, when the average frame and
// tick times together are above 0, "av fps:".
std::vector<std::string> FrameStatisticsLines();
// Its lines to log channel 12.
void LogFrameStatistics();

class ViewRectError : public platform::Error {
public:
    ViewRectError() : platform::Error("Fatal value of mvr detected!") {}
};

// Back to the start values, the meters and the object layer freed. For tests and tools.
void ResetViewFrame();

}  // namespace render
