// The display calls that the surfaces and the shell make: locking a rectangle of a display surface, making an
// off-screen surface with an optional colour key, and raising a display failure as an error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"

namespace engine {

// Locks the rectangle (x, y, x + width, y + height) of the surface and gives its pitch and the pixel pointer of
// (x, y). On failure, and with a width or height below 1 (which gives DisplayOk), pixels is null and pitch 0.
platform::DisplayResult LockDDSurface(platform::Surface* surface, int32_t x, int32_t y, int32_t& pitch,
                                      uint16_t*& pixels, int32_t height, int32_t width);

// An off-screen surface of DisplayState's display, in system memory; its source colour key is the pixel value
// `key` unless that is -1. Without a display set up, invalid parameters.
platform::DisplayResult CreateOffscreenSurface(int32_t width, int32_t height, int32_t key,
                                               std::unique_ptr<platform::Surface>& surface);

// Raises platform::Error with the context, "\nUnexpected DirectDraw error: ", the result as 8 hexadecimal digits,
// "\nDescription: " and the result's description.
[[noreturn]] void RaiseDirectDrawError(const std::string& context, platform::DisplayResult result);

}  // namespace engine
