// Software gamma: a channel table and a 65,536-entry pixel table built once per run from the profile settings
// "Software gamma" (default 100) and "Software gamma type" (default 0), and applied to palettes, images, fill colours
// and colour keys as they are loaded.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Reads an integer setting of the current profile: (name, default) -> value. Empty (the default): the profile's
// settings tree. Tests install their own reader. Returns the previous reader.
using GammaSettingReader = std::function<int32_t(const char* name, int32_t defaultValue)>;
GammaSettingReader SetGammaSettingReader(GammaSettingReader reader);

// Builds the tables on the first call of the run (under a lock, so any thread may be first); then, unless the
// "Software gamma" setting read at build time is 0, replaces the pixel by its entry in the pixel table. The tables
// follow the pixel format that holds when they are built.
void ApplyGamma(uint16_t& pixel);

// Forgets the tables, so that the next ApplyGamma builds them again from the settings and the pixel format of that
// moment. For tests; the program never rebuilds them.
void ResetGammaTables();

}  // namespace engine
