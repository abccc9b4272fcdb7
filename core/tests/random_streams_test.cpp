// The golden values here were computed with a separate script from the generator's formula (32-bit unsigned wrap),
// not printed by this code.
#include "core/random_streams.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace core {
namespace {

using StreamFunction = int32_t (*)(int32_t);
// Entry s - 1 is the function that draws from stream s, so the order here has to follow the stream
// numbers. A list one entry short would still compile and leave a null pointer at the end, because
// the array takes its size from RandomStreamCount.
constexpr std::array<StreamFunction, RandomStreamCount> Streams = {
    RandomStream1,  RandomStream2,  RandomStream3,  RandomStream4,  RandomStream5,  RandomStream6,
    RandomStream7,  RandomStream8,  RandomStream9,  RandomStream10, RandomStream11, RandomStream12,
    RandomStream13, RandomStream14, RandomStream15, RandomStream16, RandomStream17, RandomStream18,
    RandomStream19, RandomStream20, RandomStream21, RandomStream22,
};

// Expected seeds of streams 1 to 22 straight after SeedRandomStreams(0), with stream s at index s
// - 1. Tests also index into it to put one stream back at a known start.
constexpr std::array<uint32_t, RandomStreamCount> SeedsFrom0 = {
    0,          67387906,  1849087502, 435039309,  586093958,  1442366880, 684384293, 347453115,
    799375788,  914127454, 176119771,  1019612489, 151546482,  1805721148, 128256817, 629849591,
    1969853911, 790073146, 1663580198, 704214725,  1498245597, 1812843352,
};
// The same layout for SeedRandomStreams(12345). Stream 1 does not simply take the number passed
// in: it starts at 827533966.
constexpr std::array<uint32_t, RandomStreamCount> SeedsFrom12345 = {
    827533966,  621383883,  171229689,  1188868577, 1360806764, 733578529,  944824231,  170327624,
    69491050,   1982393110, 2093004149, 688153422,  515795592,  1693366444, 1095700835, 916645620,
    1810404550, 1719239650, 1669128561, 1899966265, 409605668,  111510201,
};

// Collects the current seeds through the public getter, in the layout of the two tables above, so
// that one comparison covers all the streams and a test can write them back later.
std::array<uint32_t, RandomStreamCount> AllSeeds() {
    std::array<uint32_t, RandomStreamCount> seeds{};
    for (int s = 1; s <= RandomStreamCount; ++s) seeds[s - 1] = RandomStreamSeed(s);
    return seeds;
}

// The streams and the clock are global, so each test starts from reset streams and leaves them
// reset. TearDown unhooks the clock first: a FakeClock local to a test body is already destroyed
// by then, and nothing after that may reach it.
class RandomStreamsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRandomStreams(); }
    void TearDown() override {
        platform::SetClock(nullptr);
        ResetRandomStreams();
    }
};

// Seeding also selects stream 1. The second seeding must replace every seed the first one left,
// with nothing carried over.
TEST_F(RandomStreamsTest, SeedingGivesTheGoldenSeeds) {
    SeedRandomStreams(0);
    EXPECT_EQ(AllSeeds(), SeedsFrom0);
    EXPECT_EQ(SelectedRandomStream(), 1);
    SeedRandomStreams(12345);
    EXPECT_EQ(AllSeeds(), SeedsFrom12345);
}

// Draws scale with the range. Seeded from 12345, stream 6 first draws 1512459986 for the range
// 2147483647, about 0.704 of it, and 704 for the range 1000 here. A change to the generator or to
// the scaling breaks these numbers, and with them the repeatability of every seeded run.
TEST_F(RandomStreamsTest, GoldenSequences) {
    struct Case {
        uint32_t seed;
        int stream;
        int32_t range;
        std::vector<int32_t> values;
        uint32_t seedAfter;
    };
    const Case cases[] = {
        {0, 1, 100, {0, 3, 86, 20, 27, 67, 31, 16}, 694906232},
        {0, 6, 1000, {127, 766, 275, 243, 778, 926, 351, 790}, 3396812568u},
        {0, 7, 1000, {565, 786, 972, 107, 174, 547, 158, 5}, 23787261},
        {0, 22, 6, {1, 5, 1, 1, 5, 1, 4, 3}, 2190302672u},
        {12345, 1, 100, {61, 22, 36, 34, 40, 40, 85, 38}, 1660582470},
        {12345, 6, 1000, {704, 140, 275, 527, 924, 172, 857, 369}, 1588896889},
        {12345, 7, 1000, {8, 702, 550, 18, 397, 308, 210, 125}, 539308607},
        {12345, 22, 6, {2, 1, 2, 2, 0, 0, 2, 3}, 2183134993u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", stream " << c.stream);
        // Each case seeds anew, so its result does not depend on the cases before it.
        SeedRandomStreams(c.seed);
        std::vector<int32_t> values;
        for (size_t i = 0; i < c.values.size(); ++i) values.push_back(Streams[c.stream - 1](c.range));
        EXPECT_EQ(values, c.values);
        // The seed must be the one after all eight draws, although nothing has called
        // SaveRandomStream since the last of them.
        EXPECT_EQ(RandomStreamSeed(c.stream), c.seedAfter);
    }
}

// Each named function draws from its own stream and leaves the other 21 alone.
TEST_F(RandomStreamsTest, EveryStreamFunctionDrawsFromItsOwnStream) {
    // First draws after seeding with 12345. The range is the largest int32_t, so hardly any of the
    // draw is lost in scaling, and all 22 numbers differ: a function tied to the wrong stream
    // shows up at once.
    constexpr std::array<int32_t, RandomStreamCount> FirstDraws = {
        1317045858, 1125662715, 527046382,  1653063346, 1373143181, 1512459986, 17775905,   1074793395,
        1997550472, 945420215,  276688804,  1297945666, 779295316,  446768558,  1464676727, 1945250145,
        1865973742, 1807224244, 1956337050, 103720974,  2135850841, 724924622,
    };
    for (int s = 1; s <= RandomStreamCount; ++s) {
        SCOPED_TRACE(testing::Message() << "stream " << s);
        // Seeding again for each stream undoes the draw of the round before; without it the check
        // of the other 21 seeds would fail from the second round on.
        SeedRandomStreams(12345);
        EXPECT_EQ(Streams[s - 1](2147483647), FirstDraws[s - 1]);
        for (int other = 1; other <= RandomStreamCount; ++other) {
            if (other != s) {
                EXPECT_EQ(RandomStreamSeed(other), SeedsFrom12345[other - 1]) << "stream " << other;
            }
        }
        // The draw above moved stream s on, so it is seeded once more before the draw by number,
        // which must give the same value as the named function.
        SeedRandomStreams(12345);
        EXPECT_EQ(DrawRandomStream(s, 2147483647), FirstDraws[s - 1]);
    }
}

// The golden values are the stream 6 and stream 7 sequences of GoldenSequences, here drawn in
// turns. They hold only if switching streams stores the seed of one and picks up that of the other
// without loss.
TEST_F(RandomStreamsTest, InterleavedDrawsLeaveEachStreamsSequence) {
    SeedRandomStreams(12345);
    const std::vector<int32_t> golden6 = {704, 140, 275, 527, 924, 172, 857, 369};
    const std::vector<int32_t> golden7 = {8, 702, 550, 18, 397, 308, 210, 125};
    std::vector<int32_t> got6, got7;
    // Draws of other streams and of the machine-local stream in between change nothing either.
    for (char c : std::string("67766x7677x6671x6777666")) {
        // The string holds ten 6s and nine 7s, but each golden list has eight values; the size
        // checks skip the surplus.
        if (c == '6' && got6.size() < golden6.size()) got6.push_back(RandomStream6(1000));
        if (c == '7' && got7.size() < golden7.size()) got7.push_back(RandomStream7(1000));
        if (c == 'x') MachineLocalRandom(50);
        if (c == '1') RandomStream1(100);
    }
    EXPECT_EQ(got6, golden6);
    EXPECT_EQ(got7, golden7);
}

// A save between two draws, with another stream drawn last, then a load into a machine whose streams had gone
// elsewhere: every stream goes on as if nothing had happened.
TEST_F(RandomStreamsTest, SaveAndLoadBetweenDrawsContinueTheSequences) {
    SeedRandomStreams(12345);
    EXPECT_EQ(RandomStream1(100), 61);
    EXPECT_EQ(RandomStream1(100), 22);
    EXPECT_EQ(RandomStream6(1000), 704);  // the shared generator now holds stream 6's seed

    const uint32_t stream1Before = RandomStreamSeed(1);
    SaveRandomStream();
    // Saving may not change what the getter reports for a stream other than the one drawn last.
    EXPECT_EQ(RandomStreamSeed(1), stream1Before);
    // Taken after SaveRandomStream, as a saved game would be: all the seeds are read only once the
    // save call has run.
    const auto saved = AllSeeds();

    // Moves every stream elsewhere and leaves stream 1 drawn last instead of stream 6, so
    // leftovers of the earlier state cannot make the test pass.
    SeedRandomStreams(999);
    RandomStream1(7);
    for (int s = 1; s <= RandomStreamCount; ++s) SetRandomStreamSeed(s, saved[s - 1]);
    // Comes after the seeds are written back, mirroring the save, which ran before they were read.
    LoadRandomStream();

    // Stream 1 goes on with the third, fourth and fifth values of its golden sequence (61, 22, 36,
    // 34, 40), and stream 6 with its second, 140.
    EXPECT_EQ(RandomStream1(100), 36);
    EXPECT_EQ(RandomStream1(100), 34);
    EXPECT_EQ(RandomStream6(1000), 140);
    EXPECT_EQ(RandomStream1(100), 40);
}

// A range of 1 or 0 leaves 0 as the only result, yet the seed moves exactly as for any other
// range. Code that skips the draw for a tiny range would shift every later draw of that stream.
TEST_F(RandomStreamsTest, TinyRangesGiveZeroAndStillAdvance) {
    SeedRandomStreams(0);
    const std::vector<uint32_t> seedsAfter = {2380359239u, 1750834020u, 1091148021u};
    for (int32_t range : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "range " << range);
        // Puts stream 3 back at its start, 1849087502, so both ranges must walk through the same
        // three seeds.
        SetRandomStreamSeed(3, SeedsFrom0[2]);
        for (uint32_t seedAfter : seedsAfter) {
            EXPECT_EQ(RandomStream3(range), 0);
            EXPECT_EQ(RandomStreamSeed(3), seedAfter);
        }
    }
}

TEST_F(RandomStreamsTest, SetSeedWrapsAndChecksTheStreamNumber) {
    // The largest 32-bit seed makes the next step wrap; the results are right only with unsigned
    // 32-bit arithmetic.
    SetRandomStreamSeed(22, 0xFFFFFFFFu);
    std::vector<int32_t> values;
    for (int i = 0; i < 4; ++i) values.push_back(RandomStream22(6));
    EXPECT_EQ(values, (std::vector<int32_t>{5, 1, 3, 0}));
    EXPECT_EQ(RandomStreamSeed(22), 567969323u);

    SetRandomStreamSeed(1, 5);
    EXPECT_EQ(RandomStreamSeed(1), 5u);
    for (int bad : {0, -1, 23, 1000}) {
        SCOPED_TRACE(testing::Message() << "stream " << bad);
        EXPECT_THROW(SetRandomStreamSeed(bad, 1), RandomStreamRangeError);
        EXPECT_THROW(RandomStreamSeed(bad), RandomStreamRangeError);
        // DrawRandomStream also accepts MachineLocalStream, as the next test shows, so that number
        // must not be expected to throw. Setting or reading a seed has no such exception.
        if (bad != MachineLocalStream) {
            EXPECT_THROW(DrawRandomStream(bad, 10), RandomStreamRangeError);
        }
    }
    // The loop above has already checked that 23 throws; this block looks only at the text of the
    // message.
    try {
        SetRandomStreamSeed(23, 1);
    } catch (const RandomStreamRangeError& e) {
        EXPECT_STREQ(e.what(), "Random stream 23 is out of range (1..22)");
    }
}

TEST_F(RandomStreamsTest, MachineLocalStreamHasItsOwnSeed) {
    SeedRandomStreams(12345);
    // Has to follow SeedRandomStreams, which seeds the machine-local stream from the clock and
    // would overwrite this seed.
    SeedMachineLocalRandom(12345);
    std::vector<int32_t> values;
    values.push_back(MachineLocalRandom(100));
    // The three named streams and MachineLocalStream continue one sequence with
    // MachineLocalRandom: the next test gets the same six numbers, 38, 28, 7, 55, 63, 34, from
    // MachineLocalRandom alone.
    values.push_back(DrawRandomStream(RandomStreamOf::VoiceExclamations, 100));
    values.push_back(DrawRandomStream(RandomStreamOf::InGameInterface, 100));
    values.push_back(DrawRandomStream(RandomStreamOf::Subtitles, 100));
    values.push_back(DrawRandomStream(MachineLocalStream, 100));
    values.push_back(MachineLocalRandom(100));
    EXPECT_EQ(values, (std::vector<int32_t>{38, 28, 7, 55, 63, 34}));
    // Not one of the 22 streams: they stay as seeded.
    EXPECT_EQ(AllSeeds(), SeedsFrom12345);
}

// Seeding the streams (start-up, every game start) seeds the machine-local stream from the clock: two runs whose
// clocks differ pick differently on this machine, while the 22 streams give the same draws whatever the clock and
// however many local draws come between theirs.
TEST_F(RandomStreamsTest, SeedingGivesTheMachineLocalStreamTheClock) {
    platform::FakeClock clock;
    platform::SetClock(&clock);
    struct Run {
        uint32_t clock;
        int localDraws;  // between two draws of stream 6
        std::vector<int32_t> local, stream6;
    };
    // The first two runs share a clock and differ in their local draws; the last two have clocks
    // one apart. The first run makes no local draws, so its local list stays empty and is not
    // compared below.
    Run runs[] = {{12345, 0, {}, {}}, {12345, 3, {}, {}}, {987654, 1, {}, {}}, {987655, 40, {}, {}}};
    for (Run& run : runs) {
        clock.Set(run.clock);
        SeedRandomStreams(0);
        SeedRandomStreams(12345);
        EXPECT_EQ(AllSeeds(), SeedsFrom12345) << "clock " << run.clock;  // what a saved game would hold
        for (int k = 0; k < 8; ++k) {
            run.stream6.push_back(RandomStream6(1000));
            for (int d = 0; d < run.localDraws; ++d) run.local.push_back(MachineLocalRandom(100));
        }
        EXPECT_EQ(run.stream6, (std::vector<int32_t>{704, 140, 275, 527, 924, 172, 857, 369})) << "clock " << run.clock;
    }
    // The clock reading 12345 seeds the stream as SeedMachineLocalRandom(12345) does.
    EXPECT_EQ(std::vector<int32_t>(runs[1].local.begin(), runs[1].local.begin() + 6),
              (std::vector<int32_t>{38, 28, 7, 55, 63, 34}));
    // Clocks one apart must already differ somewhere in the first eight draws. Run 2 makes 8 local
    // draws in all and run 3 makes 320, so both slices stay within their lists.
    EXPECT_NE(std::vector<int32_t>(runs[2].local.begin(), runs[2].local.begin() + 8),
              std::vector<int32_t>(runs[3].local.begin(), runs[3].local.begin() + 8));
    EXPECT_NE(std::vector<int32_t>(runs[1].local.begin(), runs[1].local.begin() + 8),
              std::vector<int32_t>(runs[3].local.begin(), runs[3].local.begin() + 8));
}

// The streams' table: one cell per stream, hashed unless only frames, the shell or the lobby draw from it.
TEST(RandomStreamCellsTest, OneCellPerStreamWithItsSeedAndItsMark) {
    const std::span<const StateCell> cells = RandomStreamCells();
    ASSERT_EQ(cells.size(), size_t{RandomStreamCount});
    const std::set<int> notHashed{2, 4, 8, 9, 10, 17, 18, 20, 21, 22};
    for (int stream = 1; stream <= RandomStreamCount; ++stream) {
        const StateCell& cell = cells[static_cast<size_t>(stream - 1)];
        SCOPED_TRACE(stream);
        EXPECT_EQ(cell.name, "RandomStream" + std::to_string(stream));
        EXPECT_EQ(cell.hashed, !notHashed.contains(stream));
        EXPECT_EQ(cell.reset, nullptr);
        // The cell reads this stream's seed.
        SetRandomStreamSeed(stream, 1000u + static_cast<uint32_t>(stream));
        // Compares the cell's hash with that of a hasher fed the expected seed alone. The seeds
        // run from 1001 to 1022, one for each stream, so a cell that reads its neighbour's seed is
        // caught.
        StateHasher own;
        cell.hash(own);
        StateHasher seed;
        seed.Add(1000u + static_cast<uint32_t>(stream));
        EXPECT_EQ(own.Value(), seed.Value());
    }
    // This test does not use the fixture, so it has to clear the seeds it set itself.
    ResetRandomStreams();
}

}  // namespace
}  // namespace core
