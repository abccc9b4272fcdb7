// Helpers of the art tests: running the art program and a picture made from a function of its pixels.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/fixtures/program_run.h"
#include "tools/art/art_tga.h"

namespace art::testing {

inline fixtures::ProgramRun RunTvart(const std::vector<std::string>& arguments, const std::filesystem::path& scratch) {
    return fixtures::RunProgram(TREV_TVART, arguments, scratch);
}

// A picture of w x h pixels, each given by the function.
inline RgbaImage MakeArtPicture(int32_t w, int32_t h, const std::function<RgbaPixel(int32_t x, int32_t y)>& pixel) {
    RgbaImage image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) image.At(x, y) = pixel(x, y);
    return image;
}

}  // namespace art::testing
