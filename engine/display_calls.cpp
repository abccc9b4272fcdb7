/*
 * Wraps display surface calls with argument checks, clears the outputs before anything can fail,
 * and turns a failure code into an exception.
 */
#include "engine/display_calls.h"

#include <cstdint>
#include <cstdio>

#include "engine/display_cells.h"
#include "platform/error.h"

namespace engine {

// The size test comes first, so an empty rectangle gives DisplayOk even without a surface, and
// pixels stays null. The sums are made in 64 bits because x 2147483647 with width 1 would overflow
// int32_t.
platform::DisplayResult LockDDSurface(platform::Surface* surface, int32_t x, int32_t y, int32_t& pitch,
                                      uint16_t*& pixels, int32_t height, int32_t width) {
    pixels = nullptr;
    pitch = 0;
    if (width < 1 || height < 1) return platform::DisplayOk;
    if (!surface) return platform::DisplayErrInvalidParams;
    if (int64_t{x} + width > INT32_MAX || int64_t{y} + height > INT32_MAX) return platform::DisplayErrInvalidRect;
    // Our surfaces are never busy, so one try is all it takes.
    return surface->Lock({x, y, x + width, y + height}, pixels, pitch);
}

platform::DisplayResult CreateOffscreenSurface(int32_t width, int32_t height, int32_t key,
                                               std::unique_ptr<platform::Surface>& surface) {
    surface.reset();
    if (!DisplayState.display) return platform::DisplayErrInvalidParams;
    const platform::DisplayResult result = DisplayState.display->CreateSurface(width, height, surface);
    // The comparison is made before narrowing, so 65535 remains usable as a key although -1 means
    // none.
    if (result == platform::DisplayOk && key != -1) surface->SetColorKey(static_cast<uint16_t>(key));
    return result;
}

void RaiseDirectDrawError(const std::string& context, platform::DisplayResult result) {
    char code[9];
    // Eight digits and the terminating zero fill the nine characters exactly.
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
    throw platform::Error(context + "\nUnexpected DirectDraw error: " + code +
                          "\nDescription: " + platform::DisplayResultText(result));
}

}  // namespace engine
