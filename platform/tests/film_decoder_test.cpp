// The film library: films that FilmWriter makes play back at their size within the codec's error, paced by the
// platform clock (a film that fell behind skips frames), and a damaged film never plays outside its bytes.
#include "platform/film_decoder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/film_builder.h"
#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t W = 64, H = 48, Frames = 12;

class FilmTest : public ::testing::Test {
protected:
    void TearDown() override { VidDone(); }

    std::string Put(const Bytes& bytes, const std::string& name = "film.tvp") {
        WriteFileAtomic(tree_.Root() / name, bytes);
        return tree_.Folder() + name;
    }
    // Opens the film; its size, or 0 x 0.
    std::pair<int32_t, int32_t> Open(const std::string& path) {
        int32_t width = -1, height = -1;
        EXPECT_EQ(VidInit(path.c_str(), 0, &width, &height), 0);
        return {width, height};
    }
    // What the player does in one screen frame: fetch while frames are due (sleeping 1 ms while none is), until a
    // fetch answers that it is finished or the film ends. The frames fetched, and whether the film goes on.
    std::pair<int32_t, bool> ScreenFrame(int32_t format = -1) {
        int32_t finished = 0, more = 1, fetched = 0;
        while (finished == 0 && more != 0) {
            if (VidReady()) {
                finished = VidGetVideoFrame(0, 0, W, H, pixels_.data(), W * 2, format);
                ++fetched;
                more = VidNextFrame();
            } else {
                Sleep(1);
            }
        }
        return {fetched, more != 0};
    }

    fixtures::TempTree tree_;
    FakeClock clock_{5000};
    ScopedDevice<Clock> clockGuard_{&CurrentClock, &SetClock, &clock_};
    std::vector<uint16_t> pixels_ = std::vector<uint16_t>(W * H);
};

// The mean difference per channel between a fetched frame and its source, with the 16-bit pixels widened back.
std::array<double, 3> MeanDifference(const std::vector<uint16_t>& pixels, const std::vector<uint32_t>& source,
                                     bool is565) {
    std::array<double, 3> sum{};
    for (size_t i = 0; i < source.size(); ++i) {
        const uint16_t p = pixels[i];
        const int32_t r = is565 ? (p >> 11) << 3 : ((p >> 10) & 31) << 3;
        const int32_t g = is565 ? ((p >> 5) & 63) << 2 : ((p >> 5) & 31) << 3;
        const int32_t b = (p & 31) << 3;
        sum[0] += std::abs(r - static_cast<int32_t>((source[i] >> 16) & 0xFF));
        sum[1] += std::abs(g - static_cast<int32_t>((source[i] >> 8) & 0xFF));
        sum[2] += std::abs(b - static_cast<int32_t>(source[i] & 0xFF));
    }
    for (double& s : sum) s /= static_cast<double>(source.size());
    return sum;
}

TEST_F(FilmTest, AWrittenFilmPlaysEveryFrameAtItsSizeWithinTheCodecsError) {
    const Bytes film = fixtures::KnownColourFilm(W, H, Frames);
    // The head as the container has it, then one frame head per frame.
    ASSERT_GT(film.size(), 32u);
    EXPECT_EQ(std::string(film.begin(), film.begin() + 4), "DKIF");
    EXPECT_EQ(LoadU32(film.data() + 24), static_cast<uint32_t>(Frames));

    // The name is matched without regard to case.
    const std::string path = Put(film, "Intro.TVP");
    EXPECT_EQ(Open(tree_.Folder() + "intro.tvp"), std::make_pair(W, H));
    // Truncating the 5-6-5 pixels to 5 and 6 bits costs up to 7 and 3; the codec adds a little more.
    constexpr double Bound = 8.0;
    for (int32_t n = 0; n < Frames; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const bool is565 = n % 2 == 0;
        ASSERT_TRUE(VidReady());
        VidGetVideoFrame(0, 0, W, H, pixels_.data(), W * 2, is565 ? -1 : 0);
        for (double difference : MeanDifference(pixels_, fixtures::FilmFramePixels(W, H, n), is565))
            EXPECT_LT(difference, Bound);
        EXPECT_EQ(VidNextFrame(), n + 1 < Frames ? 1 : 0);
        clock_.Advance(40);
    }
    // After the end: nothing more, and a fetch writes nothing but answers finished.
    EXPECT_EQ(VidNextFrame(), 0);
    VidDone();
    EXPECT_EQ(VidReady(), 0);
    EXPECT_EQ(VidGetVideoFrame(0, 0, W, H, pixels_.data(), W * 2, -1), 1);
    EXPECT_EQ(VidNextFrame(), 0);

    // A rectangle of the frame lands at the pixels given, cut to the film.
    ASSERT_EQ(Open(path), std::make_pair(W, H));
    std::vector<uint16_t> part(8 * 4, 0xBEEF);
    VidGetVideoFrame(W - 4, 10, 8, 4, part.data(), 16, -1);
    std::vector<uint16_t> whole(W * H);
    VidGetVideoFrame(0, 0, W, H, whole.data(), W * 2, -1);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(part[y * 8 + x], x < 4 ? whole[(10 + y) * W + W - 4 + x] : 0xBEEF) << x << "," << y;
    }
}

TEST_F(FilmTest, ThePlatformClockPacesTheFramesAndALateFilmSkipsFrames) {
    ASSERT_EQ(Open(Put(fixtures::KnownColourFilm(W, H, Frames))), std::make_pair(W, H));
    // The film's clock starts at the first ask: frame 0 is due at once, and each screen frame 40 ms later gets one.
    EXPECT_EQ(ScreenFrame(), std::make_pair(1, true));
    EXPECT_EQ(clock_.TickCount(), 5000u);
    clock_.Advance(40);
    EXPECT_EQ(ScreenFrame(), std::make_pair(1, true));
    // A screen frame early waits for the frame's time (Sleep moves the fake clock).
    clock_.Advance(25);
    EXPECT_EQ(ScreenFrame(), std::make_pair(1, true));
    EXPECT_EQ(clock_.TickCount(), 5080u);
    // 200 ms later frames 3 to 7 are due: all fetched in one screen frame, the last one shown.
    clock_.Advance(200);
    EXPECT_EQ(ScreenFrame(), std::make_pair(5, true));
    // Far behind: the rest at once, and the film ends.
    clock_.Advance(10000);
    EXPECT_EQ(ScreenFrame(), std::make_pair(4, false));
    EXPECT_EQ(VidNextFrame(), 0);

    // The clock may wrap while the film plays.
    clock_.Set(0xFFFFFFF0u);
    ASSERT_EQ(Open(Put(fixtures::KnownColourFilm(W, H, 3))), std::make_pair(W, H));
    EXPECT_EQ(ScreenFrame(), std::make_pair(1, true));
    clock_.Advance(40);
    EXPECT_EQ(ScreenFrame(), std::make_pair(1, true));
    EXPECT_LT(clock_.TickCount(), 100u);
}

TEST_F(FilmTest, AFilmThatCannotBePlayedOpensAtSizeZero) {
    const Bytes good = fixtures::KnownColourFilm(W, H, 2);
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        Bytes film = good;
        std::copy(bytes.begin(), bytes.end(), film.begin() + static_cast<ptrdiff_t>(at));
        return film;
    };
    struct Case {
        const char* what;
        Bytes film;
    };
    const std::vector<Case> cases = {
        {"not a container", with(0, {'R', 'I', 'F', 'F'})},
        {"another version", with(4, {1, 0})},
        {"another head size", with(6, {40, 0})},
        {"another codec", with(8, {'V', 'P', '9', '0'})},
        {"width 0", with(12, {0, 0})},
        {"height past the limit", with(14, {0x01, 0x10})},
        {"rate 0", with(16, {0, 0, 0, 0})},
        {"scale 0", with(20, {0, 0, 0, 0})},
        {"a first frame past the file", with(32, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"a first frame of no bytes", with(32, {0, 0, 0, 0})},
        {"a head alone", Bytes(good.begin(), good.begin() + 32)},
        // The size of the picture the frame holds differs from the head's.
        {"the head's size is not the frame's", with(12, {32, 0})},
        {"no bytes", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Open(Put(c.film)), std::make_pair(0, 0));
        EXPECT_EQ(VidReady(), 0);
        EXPECT_EQ(VidNextFrame(), 0);
    }
    EXPECT_EQ(Open(tree_.Folder() + "missing.tvp"), std::make_pair(0, 0));
    EXPECT_EQ(Open(tree_.Folder()), std::make_pair(0, 0));
}

// Writes the file plainly: the damage test writes thousands, and needs no atomic replace.
void WritePlain(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Plays a film to its end as fast as it goes; the frames it showed, or -1 when it did not open.
int32_t PlayOut(const std::string& path, std::vector<uint16_t>& pixels) {
    int32_t width = 0, height = 0;
    VidInit(path.c_str(), 0, &width, &height);
    if (width == 0 || height == 0) return -1;
    EXPECT_EQ(width, W);
    EXPECT_EQ(height, H);
    int32_t shown = 1;
    VidGetVideoFrame(0, 0, width, height, pixels.data(), width * 2, -1);
    while (VidNextFrame()) {
        VidGetVideoFrame(0, 0, width, height, pixels.data(), width * 2, 0);
        ++shown;
    }
    VidDone();
    return shown;
}

// The process's peak resident memory in kilobytes.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A key frame names its picture's size in its own head, and the decoder makes its buffers for that size before it
// compares it with anything: a key frame that disagrees with the film's head is refused before the decoder sees it.
// The film opens at 0 x 0, or ends at that frame, and nothing is made for the size it claims.
TEST_F(FilmTest, AKeyFrameOfAnotherSizeThanTheHeadIsRefusedBeforeTheDecoderSeesIt) {
    using fixtures::IvfFilm;
    using fixtures::Vp8KeyFrameHead;
    Bytes noStartCode = Vp8KeyFrameHead(16, 16, 40);
    noStartCode[4] = 0x02;
    Bytes interFrame = Vp8KeyFrameHead(16, 16, 40);
    interFrame[0] |= 1;
    const Bytes cutKeyFrame(noStartCode.begin(), noStartCode.begin() + 8);
    struct Case {
        const char* what;
        Bytes film;
    };
    const std::vector<Case> cases = {
        // 255 bytes: a head of 16 x 16 and one key frame that says 16383 x 16383.
        {"a key frame of the largest size VP8 can name", IvfFilm(16, 16, {Vp8KeyFrameHead(16383, 16383, 201)})},
        {"a key frame wider than the head", IvfFilm(16, 16, {Vp8KeyFrameHead(32, 16, 40)})},
        {"a key frame lower than the head", IvfFilm(16, 16, {Vp8KeyFrameHead(16, 8, 40)})},
        {"a key frame without its start code", IvfFilm(16, 16, {noStartCode})},
        {"a key frame that ends inside its size", IvfFilm(16, 16, {cutKeyFrame})},
        {"a first frame that is no key frame", IvfFilm(16, 16, {interFrame})},
        {"a frame shorter than its tag", IvfFilm(16, 16, {{0x10, 0}})},
    };
    const long before = PeakKilobytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Open(Put(c.film)), std::make_pair(0, 0));
        EXPECT_EQ(VidReady(), 0);
    }
    EXPECT_EQ(fixtures::IvfFilm(16, 16, {Vp8KeyFrameHead(16383, 16383, 201)}).size(), 255u);

    // A later key frame that claims another size ends the film there; the frames before it play.
    Bytes film = fixtures::KnownColourFilm(W, H, 3);
    const Bytes tail = IvfFilm(W, H, {Vp8KeyFrameHead(16383, 16383, 201)});
    film.insert(film.end(), tail.begin() + 32, tail.end());
    EXPECT_EQ(PlayOut(Put(film), pixels_), 3);
    // Buffers for 16383 x 16383 would take hundreds of megabytes.
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes";
}

TEST_F(FilmTest, EveryCutAndChangedByteGivesSizeZeroOrAnEarlyEnd) {
    const Bytes good = fixtures::KnownColourFilm(W, H, Frames);
    const std::string path = tree_.Folder() + "damaged.tvp";
    ASSERT_EQ(PlayOut(Put(good, "damaged.tvp"), pixels_), Frames);
    // A cut film plays its whole frames before the cut and ends there.
    for (size_t size = 0; size < good.size(); ++size) {
        WritePlain(path, std::span<const uint8_t>(good.data(), size));
        const int32_t shown = PlayOut(path, pixels_);
        ASSERT_LT(shown, Frames) << "cut at " << size;
    }
    std::mt19937 random(1165);
    for (int32_t round = 0; round < 1000; ++round) {
        Bytes film = good;
        const size_t at = random() % film.size();
        film[at] = static_cast<uint8_t>(film[at] ^ (1 + random() % 255));
        WritePlain(path, film);
        ASSERT_LE(PlayOut(path, pixels_), Frames) << "byte " << at;
    }
}

}  // namespace
}  // namespace platform
