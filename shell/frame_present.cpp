/*
 * Shows the painted control tree on screen, one frame for each call of PresentFrame. Painting and
 * the frame-rate line go into a single back surface that is kept from frame to frame, so the
 * cursor is put in just for the blit and taken out again. The cursor steps and the blit run under
 * the surface mutex, and the blit's result code decides whether a lost screen is mended. The rate
 * counters live in MainDisplay and are restarted by NextFpsLine.
 */
#include "shell/frame_present.h"

#include "core/heap_status.h"
#include "core/log_channels.h"
#include "engine/display_cells.h"
#include "engine/soft_cursor.h"
#include "engine/surf.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/rounding.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "world/game_state.h"

namespace shell {

namespace {

constexpr uint32_t FpsWindowMs = 2000;
constexpr uint32_t FpsHeapTextMs = 2000;
constexpr int32_t FpsTextFlags = 0x41;
constexpr uint32_t FpsTextColour = 0xFFFFFF;

// elapsedMs must not be 0, which NextFpsLine checks before it calls. The sum is done in doubles: 5
// frames in 2000 ms are 2.5 and come out as 2.
int64_t PerSecond(int32_t count, uint32_t elapsedMs) {
    return platform::RoundHalfEven(static_cast<double>(count) * 1000.0 / elapsedMs);
}

// Each byte becomes one UTF-16 unit with no decoding, which gives the right characters for ASCII
// text.
std::u16string FpsWiden(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The back surface onto the primary, and the primary shown; the first failure's code.
platform::DisplayResult BlitAndShow() {
    platform::Display* display = engine::DisplayState.display;
    engine::TSurf* back = engine::DisplayState.back;
    platform::Surface* primary = display ? display->Primary() : nullptr;
    // This code differs from the surface-lost one, so a missing display does not lead to
    // MendLostScreen, which needs the display pointer.
    if (!primary || !back || !back->surface) return platform::DisplayErrInvalidParams;
    const platform::DisplayResult blit =
        primary->Blt(primary->Bounds(), *back->surface, back->surface->Bounds(), false);
    if (blit != platform::DisplayOk) return blit;
    return display->ShowPrimary();
}

// A lost screen: the primary comes back at once; a lost back surface wants the surfaces made again.
void MendLostScreen() {
    core::WriteLog(core::LogDX, "Restoring primary");
    platform::Surface* primary = engine::DisplayState.display->Primary();
    platform::DisplayResult restored = primary ? primary->Restore() : platform::DisplayErrInvalidParams;
    engine::TSurf* primarySurf = engine::DisplayState.primary;
    if (restored == platform::DisplayOk && primarySurf && primarySurf->surface)
        restored = primarySurf->surface->Restore();
    if (restored != platform::DisplayOk) {
        core::LogDXResult(restored, "Failed to restore primary: ");
        return;
    }
    engine::TSurf* back = engine::DisplayState.back;
    // The surfaces are made again later, when the posted command is handled, and not here in the
    // middle of a frame.
    if (!back || !back->surface || back->surface->IsLost())
        platform::CurrentWindowSystem().PostMessage(platform::MsgCommand, RecreateSurfacesCommand, 0);
    if (WidgetState.desktop) WidgetState.desktop->Invalidate();
}

}  // namespace

bool PresentFrame() {
    // The heartbeat and the music come before the activity check, so they go on while no frames
    // are drawn.
    engine::Heartbeat = platform::GetTickCount();
    UpdateMusic(false);
    if (!MainDisplay.appActive || !MainDisplay.displayReady) return false;

    const uint32_t paintStart = platform::GetTickCount();
    if (WidgetState.desktop) WidgetState.desktop->Paint();
    MainDisplay.paintTime = platform::GetTickCount() - paintStart;

    if (ConsoleHidden() && !DisplaySwitches.disableFpsCounter) DrawFpsLine();

    // Held until the function returns, so it also covers the mending of a lost screen.
    engine::SurfaceMutexGuard hold;
    engine::RefreshCursorSurface();
    // One persistent back buffer: the cursor goes in, the frame is shown, and what lay under the cursor comes back.
    engine::DrawSoftCursorWindowed();
    const platform::DisplayResult result = BlitAndShow();
    engine::RestoreUnderCursor(engine::ScreenBufferIndex.load() != 0 ? 0 : 1);
    if (result == platform::DisplayErrSurfaceLost) MendLostScreen();
    return true;
}

std::string NextFpsLine() {
    TMainDisplayState& d = MainDisplay;
    ++d.fpsFrames;
    const uint32_t now = platform::GetTickCount();
    const uint32_t elapsed = platform::TicksElapsed(d.fpsWindowStart, now);
    std::string line;
    if (elapsed > 0) {
        line = "FPS: " + std::to_string(PerSecond(d.fpsFrames, elapsed)) +
               " SPS: " + std::to_string(PerSecond(d.fpsGameSteps, elapsed)) +
               " tck: " + std::to_string(world::CurrentTick);
        if (world::MultiplayerGame && !MultiplayerStatusText.empty()) line += " " + MultiplayerStatusText;
        if (ConsoleCells.showMem) {
            // The heap text is made at most once in 2000 ms; the flag forces the first one,
            // whatever the tick count is.
            if (!d.fpsHeapTextMade || platform::TicksElapsed(d.fpsHeapTextTime, now) >= FpsHeapTextMs) {
                d.fpsHeapText = core::HeapStatusText();
                d.fpsHeapTextTime = now;
                d.fpsHeapTextMade = true;
            }
            line = d.fpsHeapText + " " + line;
        }
    }
    // The line above is built first, so the frame that closes a window still shows that window's
    // rates. At exactly 2000 ms the window goes on.
    if (elapsed > FpsWindowMs) {
        d.fpsWindowStart = now;
        d.fpsFrames = 0;
        d.fpsGameSteps = 0;
    }
    return line;
}

void DrawFpsLine() {
    engine::TSurf* back = engine::DisplayState.back;
    if (!back || !back->Lock()) return;
    try {
        const std::u16string line = FpsWiden(NextFpsLine());
        back->DrawText(3, 3, engine::DisplayState.screenWidth, 0, FpsTextFlags, line, engine::RgbColor(FpsTextColour),
                       engine::RgbColor(FpsTextColour), engine::Pixel16(0));
    } catch (const std::exception&) {
        // The line is only a help for the developer: a frame is never lost over it.
    }
    // Reached after a caught exception too, so a successful Lock is paired with its Unlock.
    back->Unlock();
}

}  // namespace shell
