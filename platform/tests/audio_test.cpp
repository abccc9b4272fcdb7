/*
 * Checks sound mixing from outside: a buffer is created, filled under a lock and played, then time
 * moves on and the mixed samples, cursors and playing state are compared with values worked out by
 * hand. The headless tests move time with Advance or through a fake clock that the device follows,
 * so positions are exact to the frame. Output is interleaved, left then right, which is why frame
 * counts are doubled. The SDL tests mix on a callback thread, so they check progress and end
 * states, not samples.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless_audio.h"
#include "platform/sdl_audio.h"
#include "tests/fixtures/saved_environment.h"

namespace platform {
namespace {

using fixtures::SavedEnvironment;

// 44.1 frames a millisecond: Advance(10) yields exactly 441 frames, while Advance(1) yields 44 and
// leaves a tenth of a frame that counts towards the next call.
constexpr uint32_t Rate = 44100;

PcmFormat Format(uint16_t channels, uint32_t rate, uint16_t bits) {
    return PcmFormat{channels, rate, bits};
}

// 16-bit samples, little-endian.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(uint16_t(s) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return bytes;
}

// Fills the whole buffer through one lock and releases it before returning, so callers can play or
// lock it at once. The checks are EXPECT because ASSERT cannot be used in a function that returns
// a value; a failed creation hands back the empty pointer.
SoundBufferPtr MakeBuffer(AudioDevice& device, PcmFormat format, const std::vector<uint8_t>& bytes) {
    SoundBufferPtr buffer;
    EXPECT_EQ(device.CreateSoundBuffer({format, uint32_t(bytes.size()), SoundControlPan | SoundControlVolume}, buffer),
              SoundResult::Ok);
    if (!buffer) return buffer;
    std::span<uint8_t> region;
    EXPECT_EQ(buffer->Lock(0, uint32_t(bytes.size()), region), SoundResult::Ok);
    std::copy(bytes.begin(), bytes.end(), region.begin());
    EXPECT_EQ(buffer->Unlock(), SoundResult::Ok);
    return buffer;
}

std::vector<int16_t> Constant(int16_t value, size_t count) {
    return std::vector<int16_t>(count, value);
}

std::vector<int16_t> Ramp(size_t count, int16_t first, int16_t stepBy) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < count; ++i) samples.push_back(int16_t(first + int(i) * stepBy));
    return samples;
}

class HeadlessAudio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.Open(Rate)); }
    // Left and right of output frame i.
    int16_t Left(const std::vector<int16_t>& out, size_t i) { return out.at(2 * i); }
    int16_t Right(const std::vector<int16_t>& out, size_t i) { return out.at(2 * i + 1); }

    HeadlessAudioDevice device;
};

TEST_F(HeadlessAudio, AtFullVolumeAMonoBufferAtTheOutputRateGivesItsOwnSamplesOnBothSides) {
    std::vector<int16_t> samples = Ramp(441, -20000, 91);
    samples[7] = 32767;
    samples[8] = -32768;
    SoundBufferPtr buffer = MakeBuffer(device, Format(1, Rate, 16), Bytes16(samples));
    ASSERT_EQ(buffer->Play(false), SoundResult::Ok);
    device.Advance(10);
    std::vector<int16_t> out = device.Output();
    ASSERT_EQ(out.size(), 2 * samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(Left(out, i), samples[i]) << i;
        ASSERT_EQ(Right(out, i), samples[i]) << i;
    }
}

TEST_F(HeadlessAudio, VolumeAndPanAttenuateByHundredthsOfADecibel) {
    struct Case {
        int32_t volume, pan;
        int left, right;
    };
    // Both settings are attenuations, and they add up on each side. Volume -2000 is -20 dB, a
    // factor of 0.1. Pan 800 takes 8 dB off the left and leaves the right alone: 10000 * 10^(-0.4)
    // = 3981. With volume -600 and pan -800 the left loses 6 dB (5012) and the right 14 dB (1995).
    // At -10000 the factor is 0.00001, too small for a sample of 10000 to be heard.
    const Case cases[] = {
        {0, 0, 10000, 10000},     {-2000, 0, 1000, 1000}, {0, 800, 3981, 10000}, {0, -800, 10000, 3981},
        {-600, -800, 5012, 1995}, {-10000, 0, 0, 0},      {0, 10000, 0, 10000},  {0, -10000, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " pan " << c.pan);
        device.ClearOutput();
        // The pointer goes out of scope at the end of each pass, which takes the looping voice out
        // of the mix; otherwise it would add to the next case.
        SoundBufferPtr buffer = MakeBuffer(device, Format(1, Rate, 16), Bytes16(Constant(10000, 100)));
        ASSERT_EQ(buffer->SetVolume(c.volume), SoundResult::Ok);
        ASSERT_EQ(buffer->SetPan(c.pan), SoundResult::Ok);
        buffer->Play(true);
        device.Advance(10);
        std::vector<int16_t> out = device.Output();
        EXPECT_NEAR(Left(out, 300), c.left, 1);
        EXPECT_NEAR(Right(out, 300), c.right, 1);
    }
}

TEST_F(HeadlessAudio, VoicesAddUpAndClampToSixteenBits) {
    // Left +30,000, right -30,000.
    std::vector<int16_t> frames;
    for (int i = 0; i < 50; ++i) frames.insert(frames.end(), {30000, -30000});
    SoundBufferPtr a = MakeBuffer(device, Format(2, Rate, 16), Bytes16(frames));
    SoundBufferPtr b = MakeBuffer(device, Format(2, Rate, 16), Bytes16(frames));
    SoundBufferPtr quiet = MakeBuffer(device, Format(1, Rate, 16), Bytes16(Constant(-1000, 50)));
    a->Play(true);
    b->Play(true);
    device.Advance(1);
    std::vector<int16_t> out = device.Output();
    // The sums are 60,000 and -60,000 and must stop at the 16-bit limits. A sum that wrapped would
    // turn 60,000 into -5,536.
    EXPECT_EQ(Left(out, 10), 32767);
    EXPECT_EQ(Right(out, 10), -32768);

    // Two voices that do not clip sum exactly.
    b->Stop();
    quiet->Play(true);
    device.ClearOutput();
    device.Advance(1);
    out = device.Output();
    EXPECT_EQ(Left(out, 10), 29000);
    EXPECT_EQ(Right(out, 10), -31000);
}

TEST_F(HeadlessAudio, EightBitSamplesAreCentredOn128) {
    SoundBufferPtr buffer = MakeBuffer(device, Format(1, Rate, 8), {128, 255, 0, 129, 127});
    buffer->Play(false);
    device.Advance(1);
    std::vector<int16_t> out = device.Output();
    // Each byte becomes (byte - 128) * 256: 255 gives 127 * 256 = 32512. The sixth value is the
    // silence after the five-frame one-shot has ended.
    const int expected[] = {0, 32512, -32768, 256, -256, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Left(out, i), expected[i]) << i;
        EXPECT_EQ(Right(out, i), expected[i]) << i;
    }
}

TEST_F(HeadlessAudio, SlowerSoundsAreInterpolatedAndTheirCursorMovesAtTheirOwnRate) {
    // 11,025 Hz: a quarter of a source frame per output frame; 250 ms is 2,756.25 frames.
    SoundBufferPtr slow = MakeBuffer(device, Format(1, 11025, 16), Bytes16(Ramp(5000, 0, 4)));
    slow->Play(false);
    device.Advance(250);
    // The cursor counts whole frames in bytes of the buffer's own format: 2,756 frames * 2 bytes,
    // with the quarter frame left out.
    EXPECT_EQ(slow->GetPlayCursor(), 5512u);
    std::vector<int16_t> out = device.Output();
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(Left(out, i), int(i)) << i;  // 0, 1, 2, 3 between 0 and 4

    // A constant stereo signal at 22,050 Hz stays constant, across the loop's wrap as well.
    slow->Stop();
    std::vector<int16_t> frames;
    // 20 ms use up 441 source frames, so a loop of 37 wraps eleven times. Between the last frame
    // and the first, interpolation has to take its neighbour from the start of the buffer;
    // blending with silence there would show as a dip.
    for (int i = 0; i < 37; ++i) frames.insert(frames.end(), {1234, -4321});
    SoundBufferPtr stereo = MakeBuffer(device, Format(2, 22050, 16), Bytes16(frames));
    stereo->Play(true);
    device.ClearOutput();
    device.Advance(20);
    out = device.Output();
    ASSERT_EQ(out.size(), 2u * 882);
    for (size_t i = 0; i < 882; ++i) {
        ASSERT_EQ(Left(out, i), 1234) << i;
        ASSERT_EQ(Right(out, i), -4321) << i;
    }
}

TEST_F(HeadlessAudio, AOneShotBufferStopsAtItsEndAndALoopingOneWraps) {
    const std::vector<int16_t> samples = Ramp(100, 100, 100);
    SoundBufferPtr once = MakeBuffer(device, Format(1, Rate, 16), Bytes16(samples));
    once->Play(false);
    device.Advance(10);  // 441 frames
    EXPECT_FALSE(once->IsPlaying());
    // A finished one-shot's cursor rests at the buffer size, 100 frames * 2 bytes, and does not go
    // back to 0.
    EXPECT_EQ(once->GetPlayCursor(), 200u);
    std::vector<int16_t> out = device.Output();
    EXPECT_EQ(Left(out, 99), samples[99]);
    for (size_t i = 100; i < 441; ++i) ASSERT_EQ(Left(out, i), 0) << i;
    // Played again, it starts over.
    once->Play(false);
    device.ClearOutput();
    device.Advance(1);  // 44 frames and a tenth, carried over
    EXPECT_EQ(Left(device.Output(), 0), samples[0]);
    EXPECT_EQ(once->GetPlayCursor(), 2u * 44);

    once->Stop();
    SoundBufferPtr loop = MakeBuffer(device, Format(1, Rate, 16), Bytes16(samples));
    loop->Play(true);
    device.ClearOutput();
    device.Advance(5);  // 220 frames and six tenths
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(loop->GetPlayCursor(), 2u * 20);  // 220 frames into a loop of 100
    out = device.Output();
    EXPECT_EQ(Left(out, 120), samples[20]);
    EXPECT_EQ(Left(out, 219), samples[19]);
    // Stopping keeps the cursor; playing goes on from it.
    loop->Stop();
    device.Advance(5);
    EXPECT_EQ(loop->GetPlayCursor(), 2u * 20);
}

TEST_F(HeadlessAudio, APlayCursorSetBeforePlayingIsWherePlayingStarts) {
    const std::vector<int16_t> samples = Ramp(400, 0, 10);
    SoundBufferPtr buffer = MakeBuffer(device, Format(1, Rate, 16), Bytes16(samples));
    ASSERT_EQ(buffer->SetPlayCursor(601), SoundResult::Ok);  // rounds down to the frame at 600 bytes
    EXPECT_EQ(buffer->GetPlayCursor(), 600u);
    buffer->Play(false);
    device.Advance(1);
    std::vector<int16_t> out = device.Output();
    EXPECT_EQ(Left(out, 0), samples[300]);
    EXPECT_EQ(Left(out, 43), samples[343]);

    // 800 is the buffer's size, one past its last byte, and is refused here although a finished
    // one-shot reports such a position. The cursor stays where 44 frames of play had brought it.
    EXPECT_EQ(buffer->SetPlayCursor(800), SoundResult::InvalidArgument);
    EXPECT_EQ(buffer->GetPlayCursor(), 2u * 344);
}

TEST_F(HeadlessAudio, ALockedRegionIsHeardOnlyOnceUnlockedAndALockOutsideChangesNothing) {
    SoundBufferPtr buffer = MakeBuffer(device, Format(1, Rate, 16), Bytes16(Constant(500, 100)));
    buffer->Play(true);

    struct Case {
        uint32_t offset, bytes;
    };
    // The buffer has 200 bytes. The first four cases are a byte too long, start at the end, cross
    // the end, or are empty. The last two wrap when offset and length are added in 32 bits:
    // 0xFFFFFFFF + 2 gives 1, which would pass for a region inside the buffer.
    const Case outside[] = {{0, 201}, {200, 1}, {199, 2}, {0, 0}, {0xFFFFFFFF, 2}, {2, 0xFFFFFFFF}};
    for (const Case& c : outside) {
        std::span<uint8_t> region;
        EXPECT_EQ(buffer->Lock(c.offset, c.bytes, region), SoundResult::InvalidArgument) << c.offset << " " << c.bytes;
        EXPECT_TRUE(region.empty());
    }
    EXPECT_EQ(buffer->Unlock(), SoundResult::InvalidCall);

    std::span<uint8_t> region;
    ASSERT_EQ(buffer->Lock(100, 100, region), SoundResult::Ok);
    ASSERT_EQ(region.size(), 100u);
    EXPECT_EQ(region[0] | (region[1] << 8), 500);  // the bytes as they are
    std::span<uint8_t> second;
    EXPECT_EQ(buffer->Lock(0, 2, second), SoundResult::InvalidCall);
    const std::vector<uint8_t> written = Bytes16(Constant(-700, 50));
    std::copy(written.begin(), written.end(), region.begin());
    // 220 frames run through the 100-frame loop twice, so the half being rewritten is played while
    // still locked and must give the old 500.
    device.Advance(5);
    std::vector<int16_t> out = device.Output();
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 500) << i;

    ASSERT_EQ(buffer->Unlock(), SoundResult::Ok);
    device.ClearOutput();
    ASSERT_EQ(buffer->SetPlayCursor(0), SoundResult::Ok);
    device.Advance(5);
    out = device.Output();
    EXPECT_EQ(Left(out, 49), 500);
    EXPECT_EQ(Left(out, 50), -700);
    EXPECT_EQ(Left(out, 99), -700);
    EXPECT_EQ(Left(out, 120), 500);
}

TEST_F(HeadlessAudio, CreationAndSettingsRejectWhatTheyCannotTake) {
    const uint32_t allFlags = SoundControlPan | SoundControlVolume | SoundGlobalFocus;
    struct Case {
        const char* what;
        SoundBufferDescription description;
    };
    const Case invalid[] = {
        {"three channels", {Format(3, Rate, 16), 600, 0}},
        {"12 bits", {Format(1, Rate, 12), 600, 0}},
        {"rate under 100", {Format(1, 99, 16), 600, 0}},
        {"rate over 200,000", {Format(1, 200001, 16), 600, 0}},
        {"no bytes", {Format(1, Rate, 8), 0, 0}},
        {"less than a frame", {Format(2, Rate, 16), 3, 0}},
        {"too big", {Format(1, Rate, 16), SoundBufferMaxBytes + 1, 0}},
        {"an unknown flag", {Format(1, Rate, 16), 600, allFlags | 0x1}},
    };
    for (const Case& c : invalid) {
        SoundBufferPtr buffer;
        EXPECT_EQ(device.CreateSoundBuffer(c.description, buffer), SoundResult::InvalidArgument) << c.what;
        EXPECT_FALSE(buffer) << c.what;
    }
    SoundBufferPtr buffer;
    // 3 bytes with a 2-byte frame are accepted: the size has to hold at least one frame but need
    // not be a whole number of them.
    ASSERT_EQ(device.CreateSoundBuffer({Format(2, 8000, 8), 3, allFlags}, buffer), SoundResult::Ok);
    EXPECT_EQ(buffer->SetVolume(1), SoundResult::InvalidArgument);
    EXPECT_EQ(buffer->SetVolume(-10001), SoundResult::InvalidArgument);
    EXPECT_EQ(buffer->SetPan(10001), SoundResult::InvalidArgument);
    EXPECT_EQ(buffer->SetPan(-10001), SoundResult::InvalidArgument);

    HeadlessAudioDevice closed;
    // A device that was not opened refuses creation, and the refusal empties the pointer, which
    // until now held the buffer made above.
    EXPECT_EQ(closed.CreateSoundBuffer({Format(1, Rate, 16), 600, 0}, buffer), SoundResult::InvalidCall);
    EXPECT_FALSE(buffer);
    EXPECT_FALSE(closed.Open(50));
    EXPECT_FALSE(closed.IsOpen());
}

TEST_F(HeadlessAudio, TheTestHookFailsCreationWithEitherCode) {
    // Global focus refused as an invalid argument: the same buffer without it is made.
    device.SetCreateFailure([](const SoundBufferDescription& d) {
        // Ok from the hook lets the ordinary creation go ahead; an error is handed to the caller
        // as it is, and no buffer is made.
        return (d.flags & SoundGlobalFocus) ? SoundResult::InvalidArgument : SoundResult::Ok;
    });
    SoundBufferPtr buffer;
    const SoundBufferDescription focused{Format(1, Rate, 16), 600, SoundControlPan | SoundGlobalFocus};
    EXPECT_EQ(device.CreateSoundBuffer(focused, buffer), SoundResult::InvalidArgument);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(device.CreateSoundBuffer({focused.format, 600, SoundControlPan}, buffer), SoundResult::Ok);
    EXPECT_TRUE(buffer);

    device.SetCreateFailure([](const SoundBufferDescription&) { return SoundResult::OutOfMemory; });
    SoundBufferPtr other;
    EXPECT_EQ(device.CreateSoundBuffer({focused.format, 600, 0}, other), SoundResult::OutOfMemory);
    EXPECT_FALSE(other);
}

TEST(HeadlessAudioClock, FollowingTheClockSoundsEndAsOnHardwareAndOnlyTheLastSecondsAreKept) {
    // 2^32 is 4,294,967,296, so the wrap comes 967,296 ms after the start, within the hour
    // advanced below.
    FakeClock clock(4294000000u);  // wraps during the test
    SetClock(&clock);
    {
        HeadlessAudioOptions options;
        // With this set the test does not call Advance on the device: asking for a buffer's state
        // or for the output brings the mix up to the clock's time.
        options.followClock = true;
        options.keepMs = 1000;
        HeadlessAudioDevice device(options);
        ASSERT_TRUE(device.Open(22050));
        SoundBufferPtr once = MakeBuffer(device, Format(1, 22050, 16), Bytes16(Constant(900, 2205)));  // 100 ms
        // 1,001 frames at 11,025 Hz.
        SoundBufferPtr loop = MakeBuffer(device, Format(1, 11025, 8), std::vector<uint8_t>(1001, 200));
        once->Play(false);
        loop->Play(true);
        clock.Advance(99);
        EXPECT_TRUE(once->IsPlaying());
        clock.Advance(1);
        EXPECT_FALSE(once->IsPlaying());
        EXPECT_EQ(once->GetPlayCursor(), 4410u);

        // An hour later the loop has moved 1,102.5 + 39,690,000 frames: 451.5 into its 1,001.
        clock.Advance(3600000);
        EXPECT_EQ(loop->GetPlayCursor(), 451u);
        const std::vector<int16_t> out = device.Output();
        // Of the hour of sound, keepMs leaves one second: 22,050 frames of two values. The
        // one-shot ended long before, so the last value is the loop's alone, (200 - 128) * 256.
        ASSERT_EQ(out.size(), 2u * 22050);
        EXPECT_EQ(out.back(), 72 << 8);

        // A clock that goes back moves nothing.
        clock.Set(5);
        // After its wrap the clock stood at 2,632,804. The unsigned difference to 5 would read as
        // about 4.29 billion ms of progress, so a step back has to be told from a wrap.
        EXPECT_EQ(loop->GetPlayCursor(), 451u);
        // The buffers go first, then the device at the end of the block, and the clock is taken
        // out last, so the device has its clock throughout its life.
        once.reset();
        loop.reset();
    }
    SetClock(nullptr);
}

TEST(AudioDevices, TheDefaultDeviceNeverOpensAndTheEnvironmentChoosesTheBackend) {
    AudioDevice& none = CurrentAudioDevice();
    EXPECT_FALSE(none.Open(Rate));
    EXPECT_EQ(none.LastError(), "No sound device");
    SoundBufferPtr buffer;
    EXPECT_EQ(none.CreateSoundBuffer({Format(1, Rate, 16), 600, 0}, buffer), SoundResult::InvalidCall);

    SavedEnvironment saved({"TREV_HEADLESS"});
    SavedEnvironment::Set("TREV_HEADLESS", "1");
    std::unique_ptr<AudioDevice> device = MakeAudioDevice();
    EXPECT_NE(dynamic_cast<HeadlessAudioDevice*>(device.get()), nullptr);
    // Installs a plain pointer while the unique_ptr stays the owner. It has to be taken out before
    // the device is replaced below, or the current device would be a dangling one.
    SetAudioDevice(device.get());
    EXPECT_TRUE(CurrentAudioDevice().Open(22050));
    EXPECT_EQ(CurrentAudioDevice().OutputRate(), 22050u);
    SetAudioDevice(nullptr);
    EXPECT_FALSE(CurrentAudioDevice().IsOpen());

    SavedEnvironment::Set("TREV_HEADLESS", nullptr);
    device = MakeAudioDevice();
    EXPECT_NE(dynamic_cast<SdlAudioDevice*>(device.get()), nullptr);
}

// The device goes while a looping buffer is still playing. The buffer must go on answering and be
// releasable afterwards, so whatever the two share has to live until the last of them is gone.
TEST(HeadlessAudioLife, ABufferOutlivesItsDevice) {
    SoundBufferPtr buffer;
    {
        HeadlessAudioOptions options;
        options.followClock = true;
        HeadlessAudioDevice device(options);
        ASSERT_TRUE(device.Open(Rate));
        buffer = MakeBuffer(device, Format(1, Rate, 16), Bytes16(Constant(1, 10)));
        buffer->Play(true);
    }
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->SetVolume(-100), SoundResult::Ok);
    buffer.reset();
}

TEST(SdlAudio, OpensUnderTheDummyDriverAndMixesOnItsCallbackThread) {
    SavedEnvironment saved({"SDL_AUDIODRIVER"});
    SavedEnvironment::Set("SDL_AUDIODRIVER", "dummy");
    SdlAudioDevice device;
    ASSERT_TRUE(device.Open(22050)) << device.LastError();
    EXPECT_TRUE(device.Open(22050));
    std::vector<SoundBufferPtr> buffers;
    buffers.push_back(MakeBuffer(device, Format(1, 11025, 16), Bytes16(Ramp(1000, -1000, 2))));
    // 2,000 stereo frames at 44,100 Hz last about 45 ms, far less than the half second waited for,
    // so this one-shot has ended by the final checks.
    buffers.push_back(MakeBuffer(device, Format(2, 44100, 8), std::vector<uint8_t>(4000, 100)));
    buffers[0]->Play(true);
    buffers[1]->Play(false);
    // Until the callback has run a while; the main thread meanwhile locks, writes and re-levels the buffers.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int pass = 0;
    // Waits for 11,025 mixed frames, half a second of sound. The deadline keeps a callback that
    // does not run from hanging the test; the check after the loop fails instead.
    while (device.FramesMixed() < 22050 / 2 && std::chrono::steady_clock::now() < giveUp) {
        std::span<uint8_t> region;
        ASSERT_EQ(buffers[0]->Lock(0, 1000, region), SoundResult::Ok);
        std::fill(region.begin(), region.end(), uint8_t(pass));
        ASSERT_EQ(buffers[0]->Unlock(), SoundResult::Ok);
        buffers[0]->SetVolume(-(pass % 100) * 10);
        buffers[0]->SetPan((pass % 17) * 100 - 800);
        buffers[0]->GetPlayCursor();
        ++pass;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(device.FramesMixed(), 22050u / 2);
    EXPECT_TRUE(buffers[0]->IsPlaying());
    // The one-shot ran out on the callback thread.
    EXPECT_FALSE(buffers[1]->IsPlaying());
    buffers.clear();  // released while the callback runs
}

TEST(SdlAudio, ADeviceThatCannotOpenIsNotTriedAgain) {
    SavedEnvironment saved({"SDL_AUDIODRIVER"});
    SavedEnvironment::Set("SDL_AUDIODRIVER", "no_such_driver");
    SdlAudioDevice device;
    EXPECT_FALSE(device.Open(Rate));
    EXPECT_FALSE(device.LastError().empty());
    SavedEnvironment::Set("SDL_AUDIODRIVER", "dummy");
    // The driver named now is one that opens in the test above, yet the device still refuses: its
    // first failure is final.
    EXPECT_FALSE(device.Open(Rate));
    EXPECT_FALSE(device.IsOpen());
}

}  // namespace
}  // namespace platform
