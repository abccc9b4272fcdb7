// The three screen modes (menu, video, game) with the switch between them, the display's gamma ramp from the
// brightness and gamma settings, and small helpers of the interface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
class Display;
}

namespace shell {

enum ScreenMode : int32_t { ScreenModeNone = 0, ScreenModeMenu = 1, ScreenModeVideo = 2, ScreenModeGame = 3 };

struct ScreenModeSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const ScreenModeSize&, const ScreenModeSize&) = default;
};

// The screen mode cells: the size of each mode by its number, and the mode in use.
struct TScreenModes {
    std::array<ScreenModeSize, 4> sizes{};
    int32_t current = ScreenModeNone;
};
extern TScreenModes ScreenModes;

// The shell's display cells: the display's gamma control, none until the display sets one up, and whether the
// screen surfaces are windowed (one persistent back buffer) rather than a flip chain of two; true until the display
// says otherwise.
struct TShellDisplayState {
    platform::Display* gammaControl = nullptr;
    bool windowedSurfaces = true;
};
extern TShellDisplayState ShellDisplayState;

// The stored brightness and gamma (profile values "Brightness" and "Gamma").
struct TGammaSettings {
    int32_t brightness = 0;
    int32_t gamma = 0;
};
extern TGammaSettings GammaSettings;

// Reads the modes: the current mode becomes the menu. The menu is 1024 x 768 when the first three `parameters`
// (those after the program's name), joined and in upper case, hold "YRSEL"; else the profile's "ScreenModeMenuW"
// and "ScreenModeMenuH" (800 x 600). The video mode is "ScreenModeVideoW/H" (640 x 480), the game mode
// "ScreenModeGameW/H" (1024 x 768).
void ReadScreenModes(const std::vector<std::string>& parameters);

// Re-creates the display's surfaces for the new screen size; the display installs it, none before. Returns the
// previous hook.
using DisplayRecreateHook = std::function<void()>;
DisplayRecreateHook SetDisplayRecreateHook(DisplayRecreateHook hook);

// The screen size becomes the mode's, the mode the current one, then the display re-creates its surfaces. A mode
// outside 0..3 raises an error and changes nothing.
void SwitchScreenMode(int32_t mode);

// Reads the profile's "Brightness" and "Gamma" (both 0 by default) into GammaSettings.
void ReadGammaSettings();

// Sets the display's ramp from the brightness and gamma while it has a gamma control; -1 for either means the stored
// setting. Gamma lifts the dark levels along a logarithmic curve; the brightness is added to every level after it.
void SetGammaRamp(int32_t brightness, int32_t gamma);

// left <= x < left + width and top <= y < top + height.
bool PtInBounds(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height);
// "ON" or "OFF".
const char* OnOffText(bool flag);
// A colour 0x00RRGGBB whose red, green and blue are drawn in that order from random stream 20, each below 255.
int32_t RandomColour();

}  // namespace shell
