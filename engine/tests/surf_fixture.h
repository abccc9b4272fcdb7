// Surface tests: a headless display in DisplayState, the game pack held in memory, the program folder in a temporary
// tree with the DX log channel writing there, gamma left as it is, and TGA images put together from their pixels.
// The parameter is the screen's pixel format (true 5-6-5).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "engine/display_cells.h"
#include "engine/gamma.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "engine/tests/pic_set_fixture.h"
#include "platform/file_io.h"
#include "platform/headless_display.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace engine::testing {

// A TGA file: the 18-byte header (width, height, depth), the colour map for 8 bits, then `pixels` as stored
// (bottom row first).
inline Bytes TgaFile(uint16_t width, uint16_t height, uint8_t depth, const Bytes& pixels, const Bytes& map = {}) {
    Bytes b(12, 0);
    b[2] = depth == 8 ? 1 : 2;
    U16(b, width);
    U16(b, height);
    b.push_back(depth);
    b.push_back(0);
    if (depth == 8) {
        Bytes full = map;
        full.resize(768, 0);
        b.insert(b.end(), full.begin(), full.end());
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A 16-bit image of the given 5-5-5 words, top row first as a picture is read.
inline Bytes Tga16(uint16_t width, uint16_t height, const std::vector<uint16_t>& topDown) {
    Bytes pixels;
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = 0; x < width; ++x) U16(pixels, topDown[static_cast<size_t>(y) * width + x]);
    return TgaFile(width, height, 16, pixels);
}

inline int32_t DefaultGamma(const char*, int32_t defaultValue) {
    return defaultValue;
}

class SurfTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ScreenIs565 = GetParam();
        SetGammaSettingReader(&DefaultGamma);
        ResetGammaTables();
        DisplayState = {};
        DisplayState.display = &display_;
        WindowClosing = false;
        core::ResetLogChannels();
        platform::ClearFileFailures();
        platform::SetProgramFolder(tree_.Folder());
        core::InitLogChannels("TESTBOX");
        core::SwitchOnDebugLog();
    }
    void TearDown() override {
        FreeGlobalSurfaces();
        DisplayState = {};
        core::ResetLogChannels();
        platform::ClearFileFailures();
        platform::SetProgramFolder("");
        SetGammaSettingReader({});
        ResetGammaTables();
        ScreenIs565 = false;
    }

    // A surface on the global list, freed after the test.
    TSurf* Blank(int32_t width, int32_t height, bool noBackup = true, const char* name = "blank") {
        TSurf* s = new TSurf(name, nullptr);
        s->InitBlank(width, height, noBackup);
        return s;
    }
    TSurf* Image(const std::string& file, const char* name = "image") {
        TSurf* s = new TSurf(name, nullptr);
        s->InitImage(file);
        return s;
    }

    // The pixels of a surface, row by row without padding.
    static std::vector<uint16_t> Pixels(const platform::Surface& surface) {
        std::vector<uint16_t> out;
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        platform::Surface& s = const_cast<platform::Surface&>(surface);
        if (s.Lock(p, pitch) != platform::DisplayOk) return out;
        for (int32_t y = 0; y < s.Height(); ++y)
            for (int32_t x = 0; x < s.Width(); ++x) out.push_back(p[y * (pitch / 2) + x]);
        s.Unlock();
        return out;
    }
    // Sets the pixels of a surface, row by row.
    static void SetPixels(platform::Surface& s, const std::vector<uint16_t>& values) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        ASSERT_EQ(s.Lock(p, pitch), platform::DisplayOk);
        for (int32_t y = 0; y < s.Height(); ++y)
            for (int32_t x = 0; x < s.Width(); ++x) p[y * (pitch / 2) + x] = values[y * s.Width() + x];
        s.Unlock();
    }

    // The lines of the DX log so far, empty ones left out.
    std::vector<std::string> DxLines() {
        core::FlushAllLogs();
        std::vector<std::string> lines;
        const auto path = tree_.Root() / "LOG_TESTBOX_DX.txt";
        if (!std::filesystem::exists(path)) return lines;
        const auto bytes = platform::ReadFileBytes(path);
        std::string line;
        for (uint8_t c : bytes) {
            if (c == '\r') continue;
            if (c == '\n') {
                if (!line.empty()) lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        return lines;
    }

    // A 0xRRGGBB colour in the screen's format.
    static uint16_t Px(uint32_t rgb) {
        return ScreenIs565 ? RGBTo565(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb))
                           : RGBTo555(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    }

    platform::HeadlessDisplay display_;
    MemoryPack pack_;
    fixtures::TempTree tree_;
};

inline std::string SurfFormatName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "F565" : "F555";
}

}  // namespace engine::testing
