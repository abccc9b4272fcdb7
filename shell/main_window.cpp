/*
 * Sets up, rebuilds and takes down the main window and its display. InitDisplay makes the window,
 * the display, the screen surfaces, the desktop control and the cursor surfaces in that order, and
 * marks the display ready last. InitSurfaces is the part that depends on the window mode;
 * RecreateSurfaces runs it again after releasing the old objects. Failure to make the window, the
 * display or a screen surface goes to DisplayFatal, which gives the screen back before it reports.
 * DoneDisplay stops the cursor thread before it frees what that thread draws with. MainDisplay and
 * engine::DisplayState hold the state these functions share.
 */
#include "shell/main_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "engine/display_calls.h"
#include "engine/display_cells.h"
#include "engine/pixel_format.h"
#include "engine/soft_cursor.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "engine/surf_cache.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/picture_fit.h"
#include "platform/system_info.h"
#include "shell/dx_image2.h"
#include "shell/frame_present.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"
#include "shell/window_procedure.h"

namespace shell {

TMainDisplayState MainDisplay;
TDisplaySwitches DisplaySwitches;
TConsoleCells ConsoleCells;

namespace {

// The hook slots are empty until their setter is called, and an empty one is skipped. Each setter
// returns the hook it replaces, so a caller can put the old one back.
LoadSoundVolumesHook gLoadSoundVolumesHook;
UpdateMusicHook gUpdateMusicHook;
MusicModeHook gMusicModeHook;
InstallMissingPackHandlerHook gInstallMissingPackHandlerHook;
LogFrameStatisticsHook gLogFrameStatisticsHook;
CloseHook gCloseHook;

// The mouse, the keys and the client coordinates of the main window, for the cursor routines (any thread).
class MainWindowCursorInput final : public engine::CursorInput {
public:
    platform::Point CursorPos() override { return platform::CurrentWindowSystem().GetCursorPos(); }
    bool KeyDown(int virtualKey) override {
        // Only the held bit counts; other bits in the key state must not make a released key look
        // pressed.
        return (platform::CurrentWindowSystem().GetAsyncKeyState(virtualKey) & platform::KeyHeld) != 0;
    }
    platform::Point ScreenToClient(platform::Point p) override {
        return platform::CurrentWindowSystem().ScreenToClient(p);
    }
};
MainWindowCursorInput gMainWindowCursorInput;

void DisplayLog(const std::string& line) {
    core::WriteLog(core::LogDX, line);
}

// Eight digits and the terminator fill the buffer exactly: 1 gives "00000001".
std::string DisplayHex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

std::string ScreenDimensions() {
    return std::to_string(engine::DisplayState.screenWidth) + "x" + std::to_string(engine::DisplayState.screenHeight);
}

// The four cursor surfaces that the display activates again after a set-up, in the set-up's order.
std::array<engine::TSurf*, 4> CursorWorkSurfaces() {
    const engine::TCursorSurfaces& c = engine::CursorSurfaces;
    return {c.saveBuffers[0], c.saveBuffers[1], c.mouseSurf, c.workBuffer};
}

// True when all four are made.
bool ActivateCursorWorkSurfaces() {
    bool all = true;
    // A failure does not end the loop, so one pass tries all four surfaces. A surface not yet made
    // counts as a failure.
    for (engine::TSurf* surface : CursorWorkSurfaces()) {
        if (!surface || !surface->Activate()) all = false;
    }
    return all;
}

// Activation is left to the caller. No smart pointer owns the result: DoneDisplay calls
// FreeGlobalSurfaces and then clears the pointers kept to such surfaces.
engine::TSurf* MakeImageSurface(const std::string& name, const std::string& file, int32_t colorKey, bool systemMemory) {
    auto* surface = new engine::TSurf(name, nullptr);
    surface->InitImage(file);
    surface->colorKey = colorKey;
    surface->systemMemory = systemMemory;
    return surface;
}

engine::TSurf* MakeBlankSurface(const std::string& name, int32_t size) {
    auto* surface = new engine::TSurf(name, nullptr);
    surface->InitBlank(size, size, true);
    surface->systemMemory = true;
    return surface;
}

// The rectangle is the one InitDisplay read after first showing the window.
void PlaceWindowAtRememberedRect() {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    windows.MoveMainWindow(MainDisplay.windowRect);
    windows.ShowMainWindow();
}

// The client area, and the same in screen coordinates.
void TakeClientRects() {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    const platform::Size client = windows.ClientSize();
    MainDisplay.clientRect = {0, 0, client.width, client.height};
    const platform::Point origin = windows.ClientToScreen({0, 0});
    // With the client origin at (100, 50) on the screen and a client area of 800x600, this is
    // {100, 50, 900, 650}.
    MainDisplay.blitRect = {origin.x, origin.y, origin.x + client.width, origin.y + client.height};
}

// The back surface of the screen size, made at once so that a failure has its code.
void MakeBackSurface() {
    engine::TSurf* back = engine::DisplayState.back;
    const int32_t w = engine::DisplayState.screenWidth, h = engine::DisplayState.screenHeight;
    std::unique_ptr<platform::Surface> surface;
    // Made into a local first, so that a failure is reported before the back surface is touched.
    // The TSurf object itself stays the same over every set-up, and only its platform surface is
    // replaced.
    const platform::DisplayResult result = engine::CreateOffscreenSurface(w, h, -1, surface);
    if (result != platform::DisplayOk) {
        DisplayFatal(result, MainDisplay.windowMode ? "Cannot run in a WINDOW with current desktop settings. Try "
                                                      "setting your desktop to " +
                                                          ScreenDimensions() + " High Color(16 bit)"
                                                    : "GetAttachedSurface FAILED");
    }
    back->InitBlank(w, h, true);
    back->systemMemory = true;
    back->surface = std::move(surface);
}

void ReleaseDirectDraw() {
    engine::DisplayState.display = nullptr;
    // Only a display that InitDisplay made itself is uninstalled and destroyed; one that was
    // installed beforehand stays. A second call finds ownDisplay empty and changes nothing more.
    if (MainDisplay.ownDisplay) {
        platform::SetDisplay(nullptr);
        MainDisplay.ownDisplay.reset();
    }
}

void StopMouseThread() {
    if (!MainDisplay.mouseThread) return;
    // The flag has to be raised before the wait, while the thread is still running. Without a
    // thread the function returns earlier and leaves the flag alone.
    engine::WindowClosing = true;
    MainDisplay.mouseThread->WaitFor();
    MainDisplay.mouseThread.reset();
}

}  // namespace

bool ConsoleHidden() {
    TDXControl* form = ConsoleCells.form.Get();
    // A console that was never made, or is gone, counts as hidden.
    return !form || !form->visible;
}

LoadSoundVolumesHook SetLoadSoundVolumesHook(LoadSoundVolumesHook hook) {
    return std::exchange(gLoadSoundVolumesHook, std::move(hook));
}

UpdateMusicHook SetUpdateMusicHook(UpdateMusicHook hook) {
    return std::exchange(gUpdateMusicHook, std::move(hook));
}

void UpdateMusic(bool force) {
    if (gUpdateMusicHook) gUpdateMusicHook(force);
}

MusicModeHook SetMusicModeHook(MusicModeHook hook) {
    return std::exchange(gMusicModeHook, std::move(hook));
}

void SetMusicMode(bool gameMusic) {
    if (gMusicModeHook) gMusicModeHook(gameMusic);
}

InstallMissingPackHandlerHook SetInstallMissingPackHandlerHook(InstallMissingPackHandlerHook hook) {
    return std::exchange(gInstallMissingPackHandlerHook, std::move(hook));
}

LogFrameStatisticsHook SetLogFrameStatisticsHook(LogFrameStatisticsHook hook) {
    return std::exchange(gLogFrameStatisticsHook, std::move(hook));
}

// The screen size must already be in engine::DisplayState, because the window, the surfaces and
// the desktop control all take it from there.
void InitDisplay(DisplayKeyHook keyDown, DisplayKeyHook keyUp) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    const int32_t w = engine::DisplayState.screenWidth, h = engine::DisplayState.screenHeight;
    MainDisplay.keyDownHook = std::move(keyDown);
    MainDisplay.keyUpHook = std::move(keyUp);
    engine::ScreenBufferIndex = 0;
    // A copy, because InitSurfaces may change the mode in use while the switch keeps what was
    // asked for.
    MainDisplay.windowMode = DisplaySwitches.windowMode;
    engine::SetCursorInput(&gMainWindowCursorInput);

    const platform::Size window = RunWindowSize(windows.DesktopSize());
    if (!windows.CreateMainWindow("Trevanor", window.width, window.height, !MainDisplay.windowMode,
                                  [](const platform::Message& m) { return MainWndProc(m); })) {
        DisplayLog("CreateWindow: " + windows.LastError());
        DisplayFatal(1, "CreateWindow Failed");
    }

    if (engine::SoundUnitStarted()) engine::StartSoundSystem();
    // Runs after the sound system has been started, but also when there was none to start.
    if (gLoadSoundVolumesHook) gLoadSoundVolumesHook();

    windows.ShowMainWindow();
    MainDisplay.windowRect = windows.GetWindowRect();

    DisplayLog("Preparing to DirectDrawCreate");
    LogSystemInfo();
    // A display installed beforehand is used as it is. Only one made here goes into ownDisplay,
    // which is how ReleaseDirectDraw knows what it has to destroy.
    if (!platform::DisplayInstalled()) {
        try {
            MainDisplay.ownDisplay = platform::MakeDisplay();
        } catch (const platform::Error& e) {
            DisplayLog(e.what());
            DisplayFatal(1, "DirectDrawCreate FAILED");
        }
        platform::SetDisplay(MainDisplay.ownDisplay.get());
    }
    DisplayLog("Finished DirectDrawCreate");
    engine::DisplayState.display = &platform::CurrentDisplay();

    // Both objects must exist before InitSurfaces, which uses them without testing for null.
    engine::DisplayState.primary = new engine::TSurf("PrimSurf", nullptr);
    engine::DisplayState.back = new engine::TSurf("BackSurf", nullptr);
    engine::DisplayState.primary->InitBlank(w, h, true);
    engine::DisplayState.back->InitBlank(w, h, true);
    InitSurfaces();

    TDXDesktop* desktop = TDXControl::Create<TDXDesktop>(nullptr, 0, 0, w, h, "Desktop");
    WidgetState.desktop = desktop;
    desktop->Show();

    engine::TCursorSurfaces& cursor = engine::CursorSurfaces;
    // Colour 0 as the key, set without gamma.
    cursor.mouseSurf = MakeImageSurface("MouseSurf", engine::CursorPictureName(engine::CursorNormal),
                                        static_cast<int32_t>(0x80000000u), false);
    for (int32_t n = 0; n < 3; ++n) {
        cursor.pictures[static_cast<size_t>(n)] =
            MakeImageSurface("MouseCursor" + std::to_string(n), engine::CursorPictureName(n), -1, true);
        cursor.pictures[static_cast<size_t>(n)]->Activate();
    }
    // The cursor pictures and the mouse surface are all activated before SetCursorImage chooses
    // the normal cursor.
    cursor.mouseSurf->Activate();
    engine::SetCursorImage(engine::CursorNormal);

    cursor.saveBuffers = {MakeBlankSurface("PodkladFalse", engine::CursorSize),
                          MakeBlankSurface("PodkladTrue", engine::CursorSize)};
    cursor.workBuffer = MakeBlankSurface("MysBuf", engine::CursorWorkSize);
    MainDisplay.scrollbarImages = MakeImageSurface("ScrollbarImages", "ScrollbarImage.tga", 255, false);
    MainDisplay.faceIcons = MakeImageSurface("FaceIconsSurf", "FaceIcons.tga", 255, false);

    // A surface that cannot be made (the window closing, a display that refuses) would keep this going for ever.
    bool activated = false;
    for (int32_t round = 0; round < CursorActivationRounds && !activated; ++round)
        activated = ActivateCursorWorkSurfaces();
    // The start cannot go on without these surfaces, unlike in RecreateSurfaces, where a failed
    // activation is passed over.
    if (!activated) DisplayFatal(1, "Cannot activate cursor surfaces");

    LoadDialogFrameImages(1);

    engine::Heartbeat = platform::GetTickCount();
    // Made only now, because the thread draws with the cursor surfaces activated above.
    MainDisplay.mouseThread = std::make_shared<engine::TMouseVlakno>();
    if (gInstallMissingPackHandlerHook) gInstallMissingPackHandlerHook();
    // Set last, so that the flag is true only after the whole set-up has been done.
    MainDisplay.displayReady = true;
}

// Serves both the first set-up and every later one. The display and the two TSurf objects must
// exist, while the desktop control may still be missing. Each path that returns gives 0, as
// failures go to DisplayFatal instead.
int32_t InitSurfaces() {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    platform::Display& display = *engine::DisplayState.display;
    const int32_t w = engine::DisplayState.screenWidth, h = engine::DisplayState.screenHeight;
    DisplayLog("(Re)initializing primary & back surfaces.");
    // One persistent back buffer in both modes: a control drawn once stays drawn.
    ShellDisplayState.windowedSurfaces = true;
    windows.SetPictureSize({w, h});
    if (MainDisplay.windowMode) {
        DisplayLog("Running in window. ReqScrDim:" + ScreenDimensions());
        windows.SetFullScreen(false);
        // Read after the switch out of full screen, so that the rectangles are those of the window
        // as it now stands.
        TakeClientRects();
    } else {
        DisplayLog("Running in FullScreen mode. ReqScrDim:" + ScreenDimensions());
        windows.SetFullScreen(true);
        // The refresh rate is the desktop's here: the setting is read and has no effect.
        (void)core::ProfileSettings().ReadInt("ForceRefresh", 0);
        display.SetDisplayMode16();
        MainDisplay.clientRect = MainDisplay.blitRect = {0, 0, w, h};
    }
    const platform::DisplayResult primary = display.CreatePrimary(w, h);
    if (primary != platform::DisplayOk) {
        // The screen is restored before the player is told to choose a lower resolution. The
        // message starts with a space, which makes DisplayFatal show it without an error code.
        if (!MainDisplay.windowMode && primary == platform::DisplayErrOutOfMemory) {
            display.RestoreDisplayMode();
            windows.SetFullScreen(false);
            DisplayFatal(primary,
                         " Your graphics card does not have enough video memory. Please choose lower "
                         "graphics resolution");
        }
        DisplayFatal(primary, MainDisplay.windowMode ? "WndCreatePrimSurface FAILED" : "CreatePrimSurface FAILED");
    }
    MakeBackSurface();

    // ReleaseDisplayObjects clears this pointer, so each set-up has to set it again and apply the
    // stored brightness and gamma anew.
    ShellDisplayState.gammaControl = &display;
    SetGammaRamp(GammaSettings.brightness, GammaSettings.gamma);

    const platform::PixelFormat format = display.Format();
    // The flag is settled before the mouse layer is made and the surfaces are filled, since both
    // steps work in the screen's pixel format.
    if (format == platform::PixelFormat565) {
        engine::ScreenIs565 = true;
    } else if (format == platform::PixelFormat555) {
        engine::ScreenIs565 = false;
    } else {
        platform::ShowMessageBox(
            "Cannot run in window with current desktop settings. Returning to full screen. To run the game in "
            "window, set your desktop to High Color (16 bit). ",
            "Warning", platform::BoxButtons::Ok);
        MainDisplay.windowMode = !MainDisplay.windowMode;
        // What has been made so far is released first, because the set-up starts over from the
        // beginning in the other mode.
        ReleaseDisplayObjects();
        if (MainDisplay.windowMode) PlaceWindowAtRememberedRect();
        return InitSurfaces();
    }
    // Layers take the pixel format when they are made.
    engine::CreateMouseLayer();

    // Null during the first set-up, as InitDisplay makes the desktop only after this call. Later
    // the new surfaces are blank, so everything has to be drawn again.
    if (WidgetState.desktop) WidgetState.desktop->Invalidate();
    for (engine::TSurf* surface : {engine::DisplayState.primary, engine::DisplayState.back}) {
        // The screen size may have changed since InitDisplay, and the primary surface is not
        // initialised again anywhere else, so it gets its new size here.
        surface->width = w;
        surface->height = h;
        surface->FillRect(0, 0, w, h, engine::RgbColor(0));
    }
    // A screen 640 wide gets no extra spacing; 800 or any other width gets 1.
    engine::LetterSpacing = w == 640 ? 0 : 1;
    return 0;
}

int32_t RecreateSurfaces() {
    // Held over both the release and the new set-up, so that a thread taking the same mutex never
    // meets surfaces that are half rebuilt.
    engine::SurfaceMutexGuard hold;
    ReleaseDisplayObjects();
    if (MainDisplay.windowMode) PlaceWindowAtRememberedRect();
    InitSurfaces();
    // The save buffers are null until InitDisplay has made the cursor surfaces; before that there
    // is nothing to activate.
    if (engine::CursorSurfaces.saveBuffers[0]) ActivateCursorWorkSurfaces();
    return 0;
}

// Deactivates the screen surfaces but keeps their TSurf objects for the next set-up. Every pointer
// is tested, so it can run at any stage: from DisplayFatal before a display exists, or from
// DoneDisplay after the surfaces have been freed.
int32_t ReleaseDisplayObjects() {
    ShellDisplayState.gammaControl = nullptr;
    if (platform::Display* display = engine::DisplayState.display) display->RestoreDisplayMode();
    if (engine::DisplayState.back) engine::DisplayState.back->Deactivate();
    if (engine::DisplayState.primary) engine::DisplayState.primary->Deactivate();
    if (platform::Display* display = engine::DisplayState.display) display->ReleasePrimary();
    DisplayLog("ReleaseAllObjects");
    return 0;
}

void DisplayFatal(uint32_t code, const std::string& message) {
    // Comes first so that the desktop's display mode is back before any error is shown.
    ReleaseDisplayObjects();
    // The box of the fatal error shows over the desktop, not under a window that covers it.
    platform::CurrentWindowSystem().SetFullScreen(false);
    std::string text = message;
    // A leading space marks a message meant to be read as it stands. Otherwise the code is added:
    // "CreateWindow Failed" with code 1 becomes "CreateWindow Failed . (Error code 00000001)".
    if (text.empty() || text.front() != ' ') text += " . (Error code " + DisplayHex8(code) + ")";
    DisplayLog(text);
    core::FatalError(text);
}

// After a crash only the screen is given back and nothing is freed. A normal end takes everything
// down, users of the surfaces before the surfaces themselves.
void DoneDisplay(bool normalEnd) {
    if (!normalEnd) {
        // Only so that the box of the crash can be seen.
        if (platform::Display* display = engine::DisplayState.display) {
            display->RestoreDisplayMode();
            platform::CurrentWindowSystem().SetFullScreen(false);
        }
        return;
    }
    DisplayLog("Desktop.Hide");
    if (WidgetState.desktop) WidgetState.desktop->Hide();
    // The cursor thread draws with the surfaces about to go.
    StopMouseThread();
    // The cache's surfaces go with all the others: an item kept would hand a freed surface out after the next set-up.
    InterfaceSurfCache().Clear();
    engine::FreeGlobalSurfaces();
    // Cleared before ReleaseDisplayObjects runs, which would otherwise deactivate surfaces that
    // have just been freed.
    engine::DisplayState.primary = nullptr;
    engine::DisplayState.back = nullptr;
    engine::CursorSurfaces = {};
    MainDisplay.scrollbarImages = nullptr;
    MainDisplay.faceIcons = nullptr;
    ReleaseDisplayObjects();
    // Counted after all known surfaces are freed, so that whatever remains was left behind, and
    // before ReleaseDirectDraw, which clears the display pointer.
    const int32_t alive = engine::DisplayState.display ? engine::DisplayState.display->LiveSurfaceCount() : 0;
    ReleaseDirectDraw();
    engine::SetCursorInput(nullptr);
    if (alive != 0) {
        const std::string text = std::to_string(alive) + " surface(s) not correctly released.";
        DisplayLog(text);
        platform::ShowMessageBox(text, "Debug warning", platform::BoxButtons::Ok);
    }
    if (engine::SoundUnitStarted()) engine::SoundSystem().SetEnabled(false);
}

// Takes the first three numbers of the release; missing ones are 0 and further ones are ignored.
// "5.15.0-91" on a 1920x1080 desktop gives 5, 15 and 0, and the line "FLAGS:1521532134
// [1A7803D438]", where 2134 is 0 + 2134 and the desktop size is in hexadecimal.
std::string SystemInfoLine(std::string_view kernelRelease, platform::Size desktop) {
    std::array<uint32_t, 3> numbers{};
    size_t found = 0;
    // The loop has no step of its own: a character that is no digit advances by one, and a number
    // advances past its last digit.
    for (size_t i = 0; i < kernelRelease.size() && found < numbers.size();) {
        if (!std::isdigit(static_cast<unsigned char>(kernelRelease[i]))) {
            ++i;
            continue;
        }
        uint32_t value = 0;
        for (; i < kernelRelease.size() && std::isdigit(static_cast<unsigned char>(kernelRelease[i])); ++i)
            value = value * 10 + static_cast<uint32_t>(kernelRelease[i] - '0');
        numbers[found++] = value;
    }
    // No DirectDraw library here: its part stays empty.
    char line[96];
    // The mask keeps the third number to five digits after the addition, so the longest possible
    // line has 57 characters and fits the buffer.
    std::snprintf(line, sizeof line, "FLAGS:1%u2%u3%u%s [1A%x3D%x]", numbers[0], numbers[1],
                  (numbers[2] & 0xFFFFu) + 2134u, "", static_cast<unsigned>(desktop.width),
                  static_cast<unsigned>(desktop.height));
    return line;
}

void LogSystemInfo() {
    DisplayLog(SystemInfoLine(platform::KernelRelease(), platform::CurrentWindowSystem().DesktopSize()));
}

// Width and height are maximised separately, so the result need not be one of the modes: 1024x768
// and 1280x720 give 1280x768.
platform::Size RunWindowSize(platform::Size desktop) {
    int32_t width = 0, height = 0;
    for (const ScreenModeSize& size : ScreenModes.sizes) {
        width = std::max(width, size.width);
        height = std::max(height, size.height);
    }
    width = std::max(width, engine::DisplayState.screenWidth);
    height = std::max(height, engine::DisplayState.screenHeight);
    // When the desktop's size is not known there is nothing to fit into, and the full size is
    // returned.
    if (desktop.width <= 0 || desktop.height <= 0) return {width, height};
    // Room for the window's frame and the desktop's panels; the window never leaves the screen.
    const platform::Size room{std::max(1, desktop.width - WindowFrameRoom.width),
                              std::max(1, desktop.height - WindowFrameRoom.height)};
    // Only the size of the fitted rectangle is used; its position is dropped.
    const platform::WindowRect fit = platform::FitPicture(room, {width, height}, false);
    return {fit.right - fit.left, fit.bottom - fit.top};
}

void RecreateForScreenSize() {
    // The window keeps its size: the new picture is placed in it.
    RecreateSurfaces();
}

void CloseMainWindow() {
    if (DisplaySwitches.timeDemo && gLogFrameStatisticsHook) gLogFrameStatisticsHook();
    // Posted, not carried out here: the window still exists when this returns, and the closing
    // happens when the message is handled.
    platform::CurrentWindowSystem().PostMessage(platform::MsgClose, 0, 0);
}

CloseHook SetCloseHook(CloseHook hook) {
    return std::exchange(gCloseHook, std::move(hook));
}

// The result tells the caller whether a hook was there to run.
bool CallCloseHook() {
    if (!gCloseHook) return false;
    // A copy: the hook may install another.
    const CloseHook hook = gCloseHook;
    hook();
    return true;
}

void PostKeyToMainWindow(uint16_t key) {
    // Only the key's press is posted; no release follows it.
    platform::CurrentWindowSystem().PostMessage(platform::MsgKeyDown, key, 0);
}

void FlushFrames() {
    for (int i = 0; i < 4; ++i) PresentFrame();
}

void CountGameStep() {
    ++MainDisplay.fpsGameSteps;
}

void StartDisplayUnit() {
    // These hooks let the code that holds them present a frame or rebuild the surfaces without
    // calling this unit directly.
    SetPerFrameHook(&PresentFrame);
    SetDisplayRecreateHook(&RecreateForScreenSize);
}

void EndInterfaceTables() {
    // The pointer refers to the display itself, so it is cleared before the display may be
    // destroyed. After DoneDisplay both steps find nothing left to do.
    ShellDisplayState.gammaControl = nullptr;
    ReleaseDirectDraw();
}

}  // namespace shell
