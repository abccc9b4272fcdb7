/*
 * Keeps the mode sizes and gamma settings in global cells, filled from the profile by the read
 * functions and applied later by separate calls. ReadScreenModes leaves the engine's screen size
 * alone; SwitchScreenMode copies the chosen entry there and runs the installed hook. SetGammaRamp
 * falls back on the stored gamma values, so ReadGammaSettings has to run before a call that passes
 * -1.
 */
#include "shell/screen_modes.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/rounding.h"
#include "platform/text.h"

namespace shell {

TScreenModes ScreenModes;
TShellDisplayState ShellDisplayState;
TGammaSettings GammaSettings;

namespace {

DisplayRecreateHook displayRecreateHook;

// The level of `i` on the curve of the rounded gamma constant k (k = 0: the identity).
int32_t GammaCurveLevel(int32_t i, double k) {
    // With k = 0 the formula below would divide zero by zero.
    if (k == 0) return i;
    const double e = std::numbers::e;
    // Adding e makes the logarithm 1 at i = 0, so the ends stay at 0 and 255 and only the middle
    // moves: k = 2 takes level 128 to 145.
    const double v = (std::log(k / 255.0 * i + e) - 1) / (std::log(k + e) - 1) * 255;
    return platform::RoundHalfEven32(v);
}

}  // namespace

void ReadScreenModes(const std::vector<std::string>& parameters) {
    const core::TRegTree& profile = core::ProfileSettings();
    ScreenModes.current = ScreenModeMenu;
    std::string joined;
    // Joined without separators, so the word is found even when split over neighbouring
    // parameters, as in "YR" "SEL".
    for (size_t i = 0; i < parameters.size() && i < 3; ++i) joined += parameters[i];
    if (platform::FoldUpper(joined).find("YRSEL") != std::string::npos) {
        ScreenModes.sizes[ScreenModeMenu] = {1024, 768};
    } else {
        ScreenModes.sizes[ScreenModeMenu] = {profile.ReadInt("ScreenModeMenuW", 800),
                                             profile.ReadInt("ScreenModeMenuH", 600)};
    }
    ScreenModes.sizes[ScreenModeVideo] = {profile.ReadInt("ScreenModeVideoW", 640),
                                          profile.ReadInt("ScreenModeVideoH", 480)};
    ScreenModes.sizes[ScreenModeGame] = {profile.ReadInt("ScreenModeGameW", 1024),
                                         profile.ReadInt("ScreenModeGameH", 768)};
}

DisplayRecreateHook SetDisplayRecreateHook(DisplayRecreateHook hook) {
    return std::exchange(displayRecreateHook, std::move(hook));
}

void SwitchScreenMode(int32_t mode) {
    if (mode < ScreenModeNone || mode > ScreenModeGame)
        throw platform::Error("Unknown screen mode " + std::to_string(mode));
    // The hook gets no arguments, so the size and the mode must be in place before it runs.
    engine::DisplayState.screenWidth = ScreenModes.sizes[mode].width;
    engine::DisplayState.screenHeight = ScreenModes.sizes[mode].height;
    ScreenModes.current = mode;
    if (displayRecreateHook) displayRecreateHook();
}

void ReadGammaSettings() {
    const core::TRegTree& profile = core::ProfileSettings();
    GammaSettings.brightness = profile.ReadInt("Brightness", 0);
    GammaSettings.gamma = profile.ReadInt("Gamma", 0);
}

void SetGammaRamp(int32_t brightness, int32_t gamma) {
    platform::Display* control = ShellDisplayState.gammaControl;
    if (!control) return;
    if (brightness == -1) brightness = GammaSettings.brightness;
    if (gamma == -1) gamma = GammaSettings.gamma;
    // Rounding makes small settings do nothing: gamma 4 gives 0.49, so k = 0, while gamma 10 gives
    // 1.72, so k = 2.
    const double k = platform::RoundHalfEven32(std::exp(gamma / 10.0) - 1);
    platform::GammaRamp ramp;
    for (int32_t i = 0; i < 256; ++i) {
        // Summed in 64 bits so that an extreme brightness cannot overflow before the clamp to
        // 0..255.
        const int64_t level = int64_t{GammaCurveLevel(i, k)} + brightness;
        const auto v = static_cast<uint16_t>(level < 0 ? 0 : level > 255 ? 255 : level);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(v * 256);
    }
    control->SetGammaRamp(ramp);
}

bool PtInBounds(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
    // Widened so that left + width cannot overflow; a zero or negative size contains no point.
    const int64_t px = x, py = y, l = left, t = top;
    return l <= px && px < l + width && t <= py && py < t + height;
}

const char* OnOffText(bool flag) {
    return flag ? "ON" : "OFF";
}

int32_t RandomColour() {
    // Separate statements fix the order of the draws, which operands of one expression would not.
    const int32_t red = core::RandomStream20(255);
    const int32_t green = core::RandomStream20(255);
    const int32_t blue = core::RandomStream20(255);
    return red << 16 | green << 8 | blue;
}

}  // namespace shell
