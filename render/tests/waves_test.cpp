/*
 * Tests the shore wave code: the pixel blend, the loader for the path block, and waves that walk
 * along those paths. Helpers build path blocks in memory, so a test loads paths, sets the wanted
 * number of waves and then ticks, because a tick can make a wave only from paths already loaded.
 * The scene fixture supplies a small picture set, installs the wave stages and seeds the
 * machine-local random stream, which makes a run repeatable. Paths, waves and the wanted number
 * are global state, cleared again after each fixture test.
 */
#include "render/waves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/random_streams.h"
#include "engine/drawing_state.h"
#include "render/object_layer.h"
#include "render/tests/overlay_fixture.h"
#include "world/game_state.h"

namespace render {
namespace {

// The path block: count, then per path x, y, n, picture and n step bytes.
std::vector<uint8_t> Block(const std::vector<ShorePath>& paths, int64_t count = -1) {
    // A negative count means the true number of paths; another value is written as given, so that
    // a test can make the header disagree with the data that follows.
    std::vector<uint8_t> out;
    // Integers go out lowest byte first: 257 becomes 1, 1, 0, 0.
    auto u32 = [&](uint32_t v) {
        for (int32_t i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    u32(count < 0 ? uint32_t(paths.size()) : uint32_t(count));
    for (const ShorePath& p : paths) {
        u32(uint32_t(p.x));
        u32(uint32_t(p.y));
        u32(uint32_t(p.steps.size()));
        u32(uint32_t(p.picture));
        out.insert(out.end(), p.steps.begin(), p.steps.end());
    }
    return out;
}

// Makes a path whose step bytes hold i % 8 in the low bits and i % 4 from bit 4 up, so byte 5 is
// 0x15. The low bits pick one of eight directions in turn, and eight steps close a loop: the
// golden run below is back at (100, 200) at steps 8, 16 and 24.
ShorePath Path(int32_t x, int32_t y, int32_t n) {
    ShorePath p{x, y, 0, {}};
    for (int32_t i = 0; i < n; ++i) p.steps.push_back(uint8_t((i % 8) | ((i % 4) << 4)));
    return p;
}

// The results unpack to red 12, green 24, blue 8 in 5-6-5 and 12, 20, 8 in 5-5-5. Low mask bytes
// tint most: mask 1 with divisor 1 gives 25, 55, 30, one short of the wave colour's 26, 56, 31.
// Mask 0 is the exception, since it stands for no frame and leaves the pixel alone.
TEST(WaveBlend, OnePixelMatchesTheWorkedResults) {
    struct Case {
        const char* name;
        uint8_t P, C;
        int32_t c, divisor;
        bool is565;
        uint16_t pixel, expected;
    };
    // Pixel red 10, green 20, blue 5; the wave colour (208, 224, 255).
    const Case cases[] = {
        {"cross-fade, 5-6-5", 100, 200, 128, 3, true, 0x5285, 25352},
        {"cross-fade, 5-5-5", 100, 200, 128, 3, false, 10885, 12936},
        {"previous frame only, divisor 1", 1, 0, 0, 1, true, 0x5285, 52990},
        {"a full mask byte adds nothing", 255, 0, 0, 3, true, 0x5285, 0x5285},
        {"no frames", 0, 0, 100, 3, true, 0x5285, 0x5285},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveBlend(c.pixel, c.P, c.C, c.c, c.divisor, 0x00FFE0D0, c.is565), c.expected) << c.name;
}

TEST(ShorePaths, TheBlockIsReadWithinItsBounds) {
    // The block is 91 bytes: 4 for the count, then a 16-byte header and the steps for each path,
    // 16 + 5 and 16 + 50.
    const std::vector<uint8_t> good = Block({Path(1, 2, 5), Path(3, 4, 50)});
    LoadShorePaths(good);
    ASSERT_EQ(ShorePathList().size(), 2u);
    EXPECT_EQ(ShorePathList()[1].x, 3);
    EXPECT_EQ(ShorePathList()[1].steps, Path(3, 4, 50).steps);
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    const Case bad[] = {
        {"count above 256", Block({Path(1, 2, 5)}, 257)},
        {"steps cut short", cut},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"count says more paths", Block({Path(1, 2, 5)}, 2)},
        {"empty", {}},
    };
    for (const Case& c : bad) {
        // Good paths are loaded first, so an empty list afterwards shows that a rejected block
        // also clears what was there, and that no partly read path is kept.
        LoadShorePaths(good);
        LoadShorePaths(c.block);
        EXPECT_TRUE(ShorePathList().empty()) << c.name;
    }
    FreeShorePaths();
}

class Waves : public testing::OverlayScene {
protected:
    void SetUp() override {
        MakeScene(20, 20, 0, 0, 320, 240);
        std::vector<fixtures::SetFrame> frames;
        for (int32_t f = 0; f < 6; ++f) {
            engine::FramePicture pic(8, 8);
            for (engine::FramePixel& p : pic.pixels) {
                p.opaque = true;
                // The index serves as the mask byte. It starts at 1 because the blend takes 0 as
                // no frame.
                p.index = uint8_t(f + 1);  // nearly clear masks: a strong tint
            }
            frames.push_back({8, 8, 0, 0, {}, engine::EncodeFrame('Q', pic)});
        }
        const std::string name = EditionName("misc\\vlnky\\vlnka_2") + ".gmq";
        // The file has to be in the pack before the picture set can be loaded from it by name.
        pack.files[name] = fixtures::SetFile('Q', frames);
        engine::LoadPicSetFile(name, engine::GeneralAssetTables().byName[name].set);
        InstallWaveStages();
        // The golden positions and frames hold only for this seed.
        core::SeedMachineLocalRandom(777);
    }
    // RevealAll and the wave settings are globals that would otherwise leak into the next test.
    // The base scene goes last, after the wave stages that were installed on top of it.
    void TearDown() override {
        FreeShorePaths();
        SetWantedWaves(0);
        RemoveWaveStages();
        world::RevealAll = 0;
        OverlayScene::TearDown();
    }
    // Every depth word of the object layer set to the value (water where its high byte is 64 or more).
    static void EngineDepthFill(uint16_t depth) {
        engine::TLayer* l = ObjectLayer();
        auto* base = reinterpret_cast<uint8_t*>(l->pixels);
        for (int32_t y = 0; y < l->height; ++y) {
            // Both zOffset and pitch count bytes, so the address is worked out on the byte pointer
            // and cast to words afterwards. Depth rows use the same pitch as pixel rows.
            auto* z = reinterpret_cast<uint16_t*>(base + size_t(l->zOffset) + size_t(y) * size_t(l->pitch));
            std::fill(z, z + l->width, depth);
        }
    }
    static std::vector<uint16_t> Pixels() {
        engine::TLayer* l = ObjectLayer();
        std::vector<uint16_t> out;
        auto* base = reinterpret_cast<uint8_t*>(l->pixels);
        for (int32_t y = 0; y < l->height; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(base + size_t(y) * size_t(l->pitch));
            // Copies width pixels and skips any padding up to the pitch, so that comparisons see
            // picture content only.
            out.insert(out.end(), row, row + l->width);
        }
        return out;
    }
    static std::vector<uint32_t> LockstepSeeds() {
        std::vector<uint32_t> seeds;
        // Streams are numbered from 1 up to and including RandomStreamCount.
        for (int s = 1; s <= core::RandomStreamCount; ++s) seeds.push_back(core::RandomStreamSeed(s));
        return seeds;
    }
};

// The expected state after one tick: position, steps taken along the path, and the two frames
// being cross-faded.
struct WaveLine {
    int32_t x, y, step, previous, current;
};

TEST_F(Waves, OneWaveFollowsTheGolden) {
    // render/tests/wave_golden.py
    const std::vector<WaveLine> golden = {
        {102, 201, 6, 0, 5},  {101, 201, 7, 0, 5},  {100, 200, 8, 0, 5},  {100, 200, 8, 0, 5},  {100, 199, 9, 0, 5},
        {100, 199, 9, 0, 5},  {101, 198, 10, 0, 5}, {102, 198, 11, 0, 5}, {102, 198, 11, 0, 5}, {103, 199, 12, 0, 5},
        {103, 200, 13, 0, 5}, {103, 200, 13, 0, 5}, {102, 201, 14, 0, 5}, {102, 201, 14, 0, 5}, {101, 201, 15, 0, 5},
        {100, 200, 16, 0, 5}, {100, 200, 16, 0, 5}, {100, 199, 17, 0, 5}, {101, 198, 18, 0, 5}, {101, 198, 18, 0, 5},
        {102, 198, 19, 0, 5}, {103, 199, 20, 0, 5}, {103, 199, 20, 0, 5}, {103, 200, 21, 0, 5}, {103, 200, 21, 0, 5},
        {102, 201, 22, 0, 5}, {101, 201, 23, 0, 5}, {101, 201, 23, 0, 5}, {100, 200, 24, 0, 5}, {100, 199, 25, 0, 5},
        {100, 199, 25, 0, 5}, {101, 198, 26, 5, 0}, {101, 198, 26, 5, 0}, {102, 198, 27, 5, 0}, {103, 199, 28, 5, 0},
        {103, 199, 28, 5, 0}, {103, 200, 29, 5, 0}, {102, 201, 30, 5, 0}, {102, 201, 30, 5, 0}, {101, 201, 31, 5, 0},
        {100, 200, 32, 5, 0}, {100, 200, 32, 5, 0}, {100, 199, 33, 5, 0}, {100, 199, 33, 5, 0}, {101, 198, 34, 5, 0},
        {102, 198, 35, 5, 0}, {102, 198, 35, 5, 0}, {103, 199, 36, 5, 0}, {103, 200, 37, 5, 0}, {103, 200, 37, 5, 0},
        {102, 201, 38, 5, 0}, {101, 201, 39, 5, 0}, {101, 201, 39, 5, 0}, {100, 200, 40, 5, 0}, {100, 199, 41, 5, 0},
        {100, 199, 41, 5, 0}, {101, 198, 42, 5, 0}, {101, 198, 42, 5, 0}, {102, 198, 43, 5, 0}, {103, 199, 44, 5, 0},
        {103, 199, 44, 5, 0}, {103, 200, 45, 5, 0}, {102, 201, 46, 5, 0}, {102, 201, 46, 5, 0}, {101, 201, 47, 5, 0},
        {100, 199, 1, 0, 2},  {100, 199, 1, 0, 2},  {101, 198, 2, 0, 2},  {101, 198, 2, 0, 2},  {102, 198, 3, 0, 2},
        {103, 199, 4, 0, 2},  {103, 199, 4, 0, 2},  {103, 200, 5, 0, 2},  {103, 200, 5, 0, 2},  {102, 201, 6, 0, 2},
        {101, 201, 7, 0, 2},  {101, 201, 7, 0, 2},  {100, 200, 8, 0, 2},  {100, 199, 9, 0, 2},  {100, 199, 9, 0, 2},
        {101, 198, 10, 0, 2}, {102, 198, 11, 0, 2}, {102, 198, 11, 0, 2}, {103, 199, 12, 0, 2}, {103, 200, 13, 0, 2},
        {103, 200, 13, 0, 2}, {102, 201, 14, 0, 2}, {101, 201, 15, 0, 2}, {101, 201, 15, 0, 2}, {100, 200, 16, 0, 2},
        {100, 199, 17, 0, 2}, {100, 199, 17, 0, 2}, {101, 198, 18, 0, 2}, {102, 198, 19, 0, 2}, {102, 198, 19, 0, 2},
        {103, 199, 20, 0, 2}, {103, 200, 21, 0, 2}, {103, 200, 21, 0, 2}, {102, 201, 22, 0, 2}, {102, 201, 22, 0, 2},
    };
    // The position is the path start plus the steps so far: at step 6 the first six bytes lead
    // from (100, 200) to (102, 201). Some ticks leave the step unchanged. At step 26 the frames
    // change from 0, 5 to 5, 0, and after step 47 a new wave starts at step 1.
    LoadShorePaths(Block({Path(100, 200, 60)}));
    SetWantedWaves(1);
    for (size_t tick = 0; tick < golden.size(); ++tick) {
        WavesTick();
        // Holds on every tick, so a finished wave has to be replaced within the same tick.
        ASSERT_EQ(WaveList().size(), 1u);
        const Wave& w = WaveList()[0];
        const WaveLine& g = golden[tick];
        EXPECT_EQ((std::array{w.x, w.y, w.step, w.previousFrame, w.currentFrame}),
                  (std::array{g.x, g.y, g.step, g.previous, g.current}))
            << tick;
    }
}

TEST_F(Waves, OnlyShortPathsGiveNoWave) {
    // 41 steps are one too few for a wave; the 42-step path further down is just long enough.
    LoadShorePaths(Block({Path(100, 200, 41), Path(50, 50, 10)}));
    SetWantedWaves(5);
    const uint32_t before = core::RandomStreamSeed(1);
    WavesTick();
    EXPECT_TRUE(WaveList().empty());
    EXPECT_FALSE(NewWave(1));
    // Giving up must not draw from stream 1.
    EXPECT_EQ(core::RandomStreamSeed(1), before);
    // One long path among them carries every wave.
    LoadShorePaths(Block({Path(100, 200, 41), Path(50, 50, 42)}));
    WavesTick();
    ASSERT_EQ(WaveList().size(), 5u);
    // Path numbers in a wave count from 1, so 2 is the second path in the block.
    for (const Wave& w : WaveList()) EXPECT_EQ(w.path, 2);
    // Lowering the wanted number drops the highest-numbered waves.
    const Wave first = WaveList()[0];
    SetWantedWaves(2);
    WavesTick();
    EXPECT_EQ(WaveList().size(), 2u);
    SetWantedWaves(80);
    // A request above the number of slots is cut to WaveSlots.
    EXPECT_EQ(WantedWaves(), WaveSlots);
    (void)first;
}

TEST_F(Waves, AnUnseenSectorIsNeitherMeasuredNorDrawn) {
    LoadShorePaths(Block({Path(200, 200, 60)}));
    SetWantedWaves(1);
    // A few ticks into the fade, so that the current frame shows.
    for (int32_t tick = 0; tick < 6; ++tick) WavesTick();
    ASSERT_EQ(WaveList().size(), 1u);
    ASSERT_GT(WaveList()[0].fade, 0);
    // With true, DrawWave only returns the rectangle it would cover; with false it paints. Waves
    // are numbered from 1 here, so wave 1 is WaveList()[0].
    EXPECT_TRUE(core::IsNoneRect(DrawWave(1, true)));
    // 0x4000 has the high byte 64, the lowest that counts as water. Filling it in before the first
    // draw means that the unseen sector, not the depth, is what keeps the pixels unchanged.
    EngineDepthFill(0x4000);
    const std::vector<uint16_t> before = Pixels();
    DrawWave(1, false);
    EXPECT_EQ(Pixels(), before);
    world::RevealAll = 2;
    const core::Rectangle r = DrawWave(1, true);
    ASSERT_FALSE(core::IsNoneRect(r));
    // 8 is the width of the fixture's frames.
    EXPECT_EQ(r.right - r.left, 8);
    DrawWave(1, false);
    EXPECT_NE(Pixels(), before);
}

TEST_F(Waves, TheWaterOptionStopsAndResumesWithoutTouchingLockstepStreams) {
    LoadShorePaths(Block({Path(100, 200, 60)}));
    SetWantedWaves(1);
    StartGameOverlays();
    engine::ExtraOptions[engine::EoWaterAnimations] = 1;
    UpdateGameOverlays();
    ASSERT_EQ(WaveList().size(), 1u);
    // Taken once the wave exists, so the comparisons cover the ticks that follow, both with the
    // option off and with it on again.
    const std::vector<uint32_t> seeds = LockstepSeeds();
    const Wave held = WaveList()[0];
    engine::ExtraOptions[engine::EoWaterAnimations] = 0;
    for (int32_t tick = 0; tick < 20; ++tick) UpdateGameOverlays();
    EXPECT_EQ(WaveList()[0].step, held.step);
    EXPECT_EQ(LockstepSeeds(), seeds);
    engine::ExtraOptions[engine::EoWaterAnimations] = 1;
    for (int32_t tick = 0; tick < 20; ++tick) UpdateGameOverlays();
    EXPECT_EQ(LockstepSeeds(), seeds);
    // The step can only be compared while the same wave is still running, as a new one starts
    // again from a low step. Twenty ticks are few beside the 65 that the first golden wave lasts.
    EXPECT_GT(WaveList()[0].step, held.step);
}

}  // namespace
}  // namespace render
