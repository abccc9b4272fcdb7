// The sound system on the headless device and the fake clock. The worker is driven by hand: each Pass is one wake of
// the worker thread, and the device is moved on between passes as the thread's 100 ms would move it.
#include "engine/sound_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pakformat/adpcm.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/sound_header.h"
#include "core/reg_tree.h"
#include "engine/engine_startup.h"
#include "engine/pending_errors.h"
#include "engine/sound_calls.h"
#include "platform/byte_io.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/headless_audio.h"
#include "platform/registry.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/wav_builder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// What a sound buffer was told, kept after the buffer is gone.
struct SoundBufferRecord {
    // A copy, so a test can still read the flags and size that were asked for once the buffer has
    // been released.
    platform::SoundBufferDescription description;
    int32_t volume = 0;
    int32_t pan = 0;
    // The tests' volumes run from 0 downwards, so 1 cannot be mistaken for a volume that was
    // really set.
    int32_t volumeWhenFirstPlayed = 1;  // 1: never played
    bool looping = false;
    bool released = false;
};

// Stands between the sound system and a headless buffer: calls pass through to the inner buffer,
// and what the tests check is copied into a record shared with the device. The private destructor
// leaves Release as the way to dispose of it.
class RecordingSoundBuffer final : public platform::SoundBuffer {
public:
    RecordingSoundBuffer(platform::SoundBufferPtr inner, std::shared_ptr<SoundBufferRecord> record)
        : inner_(std::move(inner)), record_(std::move(record)) {}

    platform::SoundResult Lock(uint32_t offset, uint32_t bytes, std::span<uint8_t>& region) override {
        return inner_->Lock(offset, bytes, region);
    }
    platform::SoundResult Unlock() override { return inner_->Unlock(); }
    platform::SoundResult Play(bool looping) override {
        // Latches the volume at the first Play. Later volume changes and further Play calls leave
        // it alone, so a test can tell what a sound was first heard at from what the same pass set
        // afterwards.
        if (record_->volumeWhenFirstPlayed == 1) record_->volumeWhenFirstPlayed = record_->volume;
        record_->looping = looping;
        return inner_->Play(looping);
    }
    void Stop() override { inner_->Stop(); }
    bool IsPlaying() override { return inner_->IsPlaying(); }
    uint32_t GetPlayCursor() override { return inner_->GetPlayCursor(); }
    platform::SoundResult SetPlayCursor(uint32_t bytes) override { return inner_->SetPlayCursor(bytes); }
    platform::SoundResult SetVolume(int32_t volume) override {
        platform::SoundResult result = inner_->SetVolume(volume);
        // Noted when the inner buffer accepts it, so the record holds the volume in force and not
        // one that was refused.
        if (result == platform::SoundResult::Ok) record_->volume = volume;
        return result;
    }
    platform::SoundResult SetPan(int32_t pan) override {
        platform::SoundResult result = inner_->SetPan(pan);
        if (result == platform::SoundResult::Ok) record_->pan = pan;
        return result;
    }
    void Release() override {
        // The mark must come before the delete, because record_ is a member. The record itself
        // lives on through the device's own shared pointer, and the inner buffer goes with inner_.
        record_->released = true;
        delete this;
    }

private:
    ~RecordingSoundBuffer() = default;
    platform::SoundBufferPtr inner_;
    std::shared_ptr<SoundBufferRecord> record_;
};

// The headless device, not following the clock, with every buffer's calls recorded.
class RecordingAudioDevice final : public platform::AudioDevice {
public:
    RecordingAudioDevice() : inner(platform::HeadlessAudioOptions{false, 20000}) {}

    bool Open(uint32_t rate) override { return inner.Open(rate); }
    bool IsOpen() const override { return inner.IsOpen(); }
    std::string LastError() const override { return inner.LastError(); }
    uint32_t OutputRate() const override { return inner.OutputRate(); }
    // Makes the real buffer first and wraps it on success. A refused request leaves the caller's
    // pointer null and adds no record, so an empty `buffers` means that no buffer was made, and
    // `buffers.back()` is the last one that was.
    platform::SoundResult CreateSoundBuffer(const platform::SoundBufferDescription& description,
                                            platform::SoundBufferPtr& buffer) override {
        platform::SoundBufferPtr made;
        platform::SoundResult result = inner.CreateSoundBuffer(description, made);
        buffer.reset();
        if (result != platform::SoundResult::Ok) return result;
        auto record = std::make_shared<SoundBufferRecord>();
        record->description = description;
        buffers.push_back(record);
        buffer.reset(new RecordingSoundBuffer(std::move(made), record));
        return result;
    }

    // Public so that tests can move the sound on, read or clear the output and inject creation
    // failures, none of which the AudioDevice interface offers.
    platform::HeadlessAudioDevice inner;
    // In order of creation, with nothing removed: index 0 stays the first buffer made, even after
    // its release.
    std::vector<std::shared_ptr<SoundBufferRecord>> buffers;
};

// A sound pack entry stored as it is (coding is for the long dialogues).
struct SoundEntry {
    std::string name;
    std::vector<uint8_t> wav;
    core::SoundEncoding encoding = {};
};

// Builds the pack image in memory. Each entry takes its own loop points and coding from its
// `encoding`; a default one gives plain data without a loop region.
std::vector<uint8_t> SoundPackOf(const std::vector<SoundEntry>& entries) {
    core::PackImageWriter writer;
    for (const SoundEntry& e : entries) writer.Add(e.name, core::PackMethod::Sound, e.wav, 0, e.encoding);
    return writer.Finish();
}

// 16-bit mono at 22,050 samples a second: 44,100 bytes a second.
std::vector<uint8_t> MonoWav(uint32_t bytes) {
    // The length counts the sample data and not the header, so 4,410 bytes play for 100 ms and
    // 66,150 for 1.5 s.
    return fixtures::MakeWav(1, 16, bytes);
}

// An uncoded entry with a loop region given as byte offsets into its sample data. `toEnd` goes
// with a region that runs up to the end of the data, which a soft stop treats differently from one
// that ends earlier.
core::SoundEncoding LoopBytes(int32_t start, int32_t end, bool toEnd = false) {
    return core::SoundEncoding{false, start, end, toEnd};
}

// Gives each test its own settings folder, clock and audio device, and takes the global sound unit
// down afterwards. Nothing moves by itself: tests advance the clock for timed ids and the device
// for sound that is really played, and the two are independent.
class SoundSystemTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        ::setenv("TREV_CONFIG_DIR", config.Folder().c_str(), 1);
        // The registry and the settings trees are emptied before the program settings are opened,
        // so a sound quality written by an earlier test does not carry over.
        platform::ResetRegistry();
        core::ResetSettingsTrees();
        core::OpenProgramSettings();
        ThreadErrors().Clear();
        SoundListenerX = 0;
        SoundListenerY = 0;
        DisableSounds = false;
    }
    void TearDown() override {
        // Comes first, while the settings, the clock and the device that the sound unit was
        // started with are still in place.
        EndSoundUnit();
        ThreadErrors().Clear();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        PakTest::TearDown();
    }

    // The sound unit on a pack of these entries, with the device open at 22,050 samples a second and a worker that
    // the test drives.
    void StartWith(const std::vector<SoundEntry>& entries, bool worker = true) {
        // The pack and the quality setting have to be written before the unit starts on them.
        // Quality 2 divides 44,100 by 2, which gives the 22,050 that the sample-exact comparisons
        // rely on.
        WritePack("Data2.TVP", SoundPackOf(entries));
        core::ProgramSettings().WriteInt(SoundQualitySetting, 2);
        StartSoundUnit();
        // Stops short of Init, so the system has no worker. Tests use this for the timed dialogue
        // ids and for starting the system themselves.
        if (!worker) return;
        // Must precede SetEnabled, which creates the worker; otherwise a real thread would run and
        // the passes would no longer be the test's to count.
        SoundSystem().DriveWorkerByHand();
        SoundSystem().Init();
        SoundSystem().SetEnabled(true);
        // A fatal assertion in a helper returns from the helper alone. The test is marked as
        // failed but carries on after the call.
        ASSERT_NE(SoundSystem().Worker(), nullptr);
    }
    void Pass() { ASSERT_TRUE(SoundSystem().Worker()->Pass()); }
    // One wake of the worker after `ms` of sound.
    void Step(uint32_t ms = 100) {
        // The device moves first, so the pass sees the play cursor where the elapsed sound has
        // left it. The fake clock is not touched.
        device.inner.Advance(ms);
        Pass();
    }
    // Finds the worker's channel for an id, or gives null when the request is still pending, was
    // refused or has ended. The pointer is borrowed from the channel list, so it should not be
    // kept across a pass that may remove the channel.
    const TKanal* Channel(int32_t id) {
        for (const auto& channel : SoundSystem().Channels())
            if (channel->soundId == id) return channel.get();
        return nullptr;
    }
    // The left side of the output kept since the last clear.
    std::vector<int16_t> LeftOutput() {
        // The output is interleaved stereo, left sample first, so the even indices are the left
        // side and one element of the result is one frame.
        std::vector<int16_t> out = device.inner.Output(), left;
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
        return left;
    }

    fixtures::TempTree config;
    // Built before SetUp changes the variable, so it sees the value from outside the test.
    fixtures::SavedEnvironment savedConfig{"TREV_CONFIG_DIR"};
    platform::FakeClock clock{5000};
    // Declared after the clock it installs, and so destroyed before it: the global clock pointer
    // does not outlive its target. The device and its scope below follow the same order.
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    RecordingAudioDevice device;
    platform::ScopedDevice<platform::AudioDevice> useDevice{&platform::CurrentAudioDevice, &platform::SetAudioDevice,
                                                            &device};
};

// Both axes accept -1,000 to 1,000 inclusive. One step beyond on either axis is refused before
// anything is queued.
TEST_F(SoundSystemTest, APositionOutsideTheRangeGivesMinusOneQueuesNothingAndUsesNoId) {
    StartWith({{"Effects\\a.wav", MonoWav(400)}});
    const int32_t outside[][2] = {{1001, 0}, {0, 1001}, {-1001, 0}, {0, -1001}};
    for (const auto& p : outside) {
        EXPECT_EQ(SoundSystem().PlayAt("Effects\\a.wav", p[0], p[1], false, 0, false), -1) << p[0] << "," << p[1];
    }
    Pass();
    EXPECT_TRUE(device.buffers.empty());
    // The corner of the range is still accepted, and its id of 1 shows that the four refusals used
    // none.
    EXPECT_EQ(SoundSystem().PlayAt("Effects\\a.wav", 1000, -1000, false, 0, false), 1);
}

// With no worker there is nothing to play a sound, yet a dialogue line still gets an id that
// counts as playing for the length of its data, timed by the clock. The folder name matches in any
// case but needs the backslash; effects and missing files give 0.
TEST_F(SoundSystemTest, WithoutAWorkerDialogueLinesPlayForTheirLengthAndEffectsGiveZero) {
    // 66,150 bytes at 44,100 a second: 1.5 s.
    StartWith({{"Dialogs\\x.wav", MonoWav(66150)}, {"Effects\\x.wav", MonoWav(66150)}}, false);
    struct Case {
        const char* name;
        bool timed;
    };
    const Case cases[] = {
        {"Dialogs\\x.wav", true},     {"DIALOGS\\X.WAV", true},
        {"dIaLoGs\\x.WaV", true},     {"Effects\\x.wav", false},  // no dialogue: nothing to wait for
        {"Dialogs\\gone.wav", false}, {"Dialogs/x.wav", false},
    };
    // Requests that give 0 use no id, so the timed ones are expected to be consecutive across the
    // skipped cases.
    int32_t lastId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t start = clock.TickCount();
        const int32_t id = SoundSystem().Play(c.name, false, 0, false);
        if (!c.timed) {
            EXPECT_EQ(id, 0);
            continue;
        }
        EXPECT_EQ(id, lastId + 1);
        lastId = id;
        // The end is inclusive: the id still plays at exactly 1,500 ms and has expired at 1,501.
        clock.Set(start + 1500);
        EXPECT_TRUE(SoundSystem().IsPlaying(id));
        clock.Set(start + 1501);
        EXPECT_FALSE(SoundSystem().IsPlaying(id));
        // Turning the clock back shows that the expired id was removed. If the end time were
        // merely compared again, the sound would come back to life.
        clock.Set(start);
        EXPECT_FALSE(SoundSystem().IsPlaying(id));  // gone once expired
    }

    const int32_t a = SoundSystem().Play("Dialogs\\x.wav", false, 0, false);
    const int32_t b = SoundSystem().AddTimedId(10);
    const int32_t c = SoundSystem().AddTimedId(-5);
    // Stopping one timed id must leave the others running; StopAll below then clears the rest
    // without the clock having moved.
    SoundSystem().Stop(a, false);
    EXPECT_FALSE(SoundSystem().IsPlaying(a));
    EXPECT_TRUE(SoundSystem().IsPlaying(b));
    EXPECT_TRUE(SoundSystem().IsPlaying(c));  // a negative length lasts until the next tick
    SoundSystem().StopAll();
    EXPECT_FALSE(SoundSystem().IsPlaying(b));
    EXPECT_FALSE(SoundSystem().IsPlaying(c));
}

// Follows IsPlaying through the life of a request: true from the moment it is queued, and false
// after the pass that finds no such entry, cannot get a buffer, or sees the sound finished.
TEST_F(SoundSystemTest, ASoundIsPlayingFromItsRequestUntilItsChannelIsRemoved) {
    StartWith({{"Effects\\short.wav", MonoWav(4410)}, {"Effects\\refused.wav", MonoWav(4410)}});
    // 100 ms of sound.
    const int32_t id = SoundSystem().Play("effects\\SHORT.wav", false, 0, false);
    // A missing entry still gets an id, because the pack is searched by the worker and not by the
    // caller.
    const int32_t missing = SoundSystem().Play("Effects\\none.wav", false, 0, false);
    EXPECT_TRUE(SoundSystem().IsPlaying(id));
    EXPECT_TRUE(SoundSystem().IsPlaying(missing));  // pending: the worker has not looked yet
    Pass();
    EXPECT_TRUE(SoundSystem().IsPlaying(id));
    EXPECT_FALSE(SoundSystem().IsPlaying(missing));
    // 99 ms of the 100 leave the sound one millisecond short of its end, so it must survive this
    // pass. The next millisecond ends it, and the pass after that releases the buffer.
    Step(99);
    EXPECT_TRUE(SoundSystem().IsPlaying(id));
    Step(1);
    EXPECT_FALSE(SoundSystem().IsPlaying(id));
    EXPECT_TRUE(device.buffers.at(0)->released);

    // A buffer the device will not make: the sound is not playing.
    device.inner.SetCreateFailure(
        [](const platform::SoundBufferDescription&) { return platform::SoundResult::OutOfMemory; });
    const int32_t refused = SoundSystem().Play("Effects\\refused.wav", false, 0, false);
    Pass();
    EXPECT_FALSE(SoundSystem().IsPlaying(refused));
    // Refused for the focus flag only: made again without it.
    device.inner.SetCreateFailure([](const platform::SoundBufferDescription& d) {
        return (d.flags & platform::SoundGlobalFocus) ? platform::SoundResult::InvalidArgument
                                                      : platform::SoundResult::Ok;
    });
    // The failure function now turns down a description with the global focus flag and accepts any
    // other, so the sound plays only if the worker tries again without that flag.
    const int32_t second = SoundSystem().Play("Effects\\refused.wav", false, 0, false);
    Pass();
    EXPECT_TRUE(SoundSystem().IsPlaying(second));
    EXPECT_EQ(device.buffers.back()->description.flags, platform::SoundControlPan | platform::SoundControlVolume);

    // StopAll leaves the channel to the worker, so a pass is run before the channel list is
    // expected to be empty.
    SoundSystem().StopAll();
    Pass();
    EXPECT_FALSE(SoundSystem().IsPlaying(second));
    EXPECT_TRUE(SoundSystem().Channels().empty());
}

TEST_F(SoundSystemTest, TheSizeAndTheLoopDecideBetweenAWholeBufferAndAStream) {
    // Crosses the data size with the loop request. Data up to 325,760 bytes, or a loop without a
    // region, gets a buffer of its full size; the rest is streamed. A stream played once uses two
    // seconds, 2 x 44,096 = 88,192 bytes.
    struct Case {
        const char* what;
        uint32_t bytes;
        bool loop;
        core::SoundEncoding encoding;
        bool whole;
        // For a looped region this is the region's length in a multiple of 8, but at least a
        // second: 300,000 - 1,003 = 298,997 gives 298,992, while a region of 2,000 bytes gets
        // 44,096.
        uint32_t bufferBytes;
        // Whether the channel repeats a loop region. A whole sound played in a loop has this
        // false, because its buffer does the repeating.
        bool looping;
    };
    // One second is 44,100 bytes, 44,096 in a multiple of 8.
    const Case cases[] = {
        {"at the limit", 325760, false, {}, true, 325760, false},
        {"a byte more", 325761, false, {}, false, 2 * 44096, false},
        {"a long loop without a region", 400000, true, {}, true, 400000, false},
        {"a loop region, played once", 400000, false, LoopBytes(1000, 300000), false, 2 * 44096, false},
        {"a long loop region", 400000, true, LoopBytes(1003, 300000), false, 298992, true},
        {"a short loop region: a second", 4000, true, LoopBytes(0, 2000), false, 44096, true},
    };
    std::vector<SoundEntry> entries;
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({"Effects\\s" + std::to_string(i) + ".wav", MonoWav(cases[i].bytes), cases[i].encoding});
    StartWith(entries);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t id = SoundSystem().Play(entries[i].name, c.loop, 0, false);
        Pass();
        const TKanal* channel = Channel(id);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->whole, c.whole);
        EXPECT_EQ(channel->looping, c.looping);
        EXPECT_EQ(channel->dataLength, c.bytes);
        EXPECT_EQ(device.buffers.back()->description.bytes, c.bufferBytes);
        // A stream's buffer goes round even for a sound played once, since the worker keeps
        // refilling it behind the play cursor.
        EXPECT_EQ(device.buffers.back()->looping, c.loop || !c.whole);
        // Removes the channel before the next case, so that one starts on an empty channel list.
        SoundSystem().Stop(id, false);
        Pass();
    }
}

TEST_F(SoundSystemTest, AStreamIsHeardSampleForSampleThenSilenceAndItsChannelGoes) {
    // 16-bit stereo at the output rate: 400,000 bytes, 4.5 s through a buffer of two seconds.
    const std::vector<uint8_t> wav = fixtures::MakeWav(2, 16, 400000, fixtures::Wave::Scatter);
    StartWith({{"Hudba\\long.wav", wav}});
    // The sample comparison below holds only without resampling, which needs the output to run at
    // the file's own rate.
    ASSERT_EQ(device.OutputRate(), 22050u);
    const int32_t id = SoundSystem().Play("Hudba\\long.wav", false, 0, false);
    Pass();
    // A bound of 7.5 s, enough for the 4.5 s of data and the two seconds of buffer, so a stream
    // that does not end fails the test instead of hanging it.
    for (int pass = 0; pass < 75 && SoundSystem().IsPlaying(id); ++pass) Step();
    EXPECT_FALSE(SoundSystem().IsPlaying(id));
    EXPECT_TRUE(SoundSystem().Channels().empty());
    // Half a second more after the channel has gone, to show that no stale buffer contents are
    // heard.
    Step(500);

    const std::vector<int16_t> samples = fixtures::WavSamples(wav, 400000);
    const std::vector<int16_t> out = device.inner.Output();
    // Both sides are counted: 11,025 frames of stereo are 22,050 values.
    ASSERT_GE(out.size(), samples.size() + 2 * 11025);  // and half a second after it
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(out[i], samples[i]) << "sample " << i;
    for (size_t i = samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
}

// Mono data of 100,000 bytes whose loop region is bytes 20,000 to 80,000, given by the cue points of the file.
class LoopingStreamTest : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // Cue positions are in samples and given here with the later one first: 40,000 x 2 is byte
        // 80,000 and 10,000 x 2 is byte 20,000. The channel is still expected to start its loop at
        // the smaller one.
        wav = fixtures::MakeWav(1, 16, 100000, fixtures::Wave::Scatter, fixtures::CueChunk({40000, 10000}));
        data = fixtures::WavSamples(wav, 100000);
    }
    // The sound pack as the pack builder makes it from a tree holding the file: the loop points come from its cues.
    void StartOnBuiltPack(const std::string& name) {
        fs::path source = tree.Root() / "source" / name;
        fs::create_directories(source.parent_path());
        platform::WriteFileAtomic(source, wav);
        { core::TPak build("build", tree.Folder() + "source/", "Data2"); }
        // The building TPak has gone out of scope by now, so the unit starts on a pack whose build
        // has ended.
        core::ProgramSettings().WriteInt(SoundQualitySetting, 2);
        StartSoundUnit();
        SoundSystem().DriveWorkerByHand();
        SoundSystem().Init();
        SoundSystem().SetEnabled(true);
    }

    std::vector<uint8_t> wav;
    std::vector<int16_t> data;
};

// Sixty passes of 100 ms are 6 s, or 132,300 frames. The first 40,000 come from the start of the
// data, then the region's 30,000 repeat, so the comparison crosses the seam four times.
TEST_F(LoopingStreamTest, GivesTheDataUpToTheLoopEndThenTheLoopRegionAgainAndAgain) {
    StartOnBuiltPack("Effects/loop.wav");
    const int32_t id = SoundSystem().Play("Effects\\loop.wav", true, 0, false);
    Pass();
    for (int pass = 0; pass < 60; ++pass) Step();
    ASSERT_NE(Channel(id), nullptr);
    EXPECT_EQ(Channel(id)->loopStart, 20000u);
    EXPECT_EQ(Channel(id)->loopEnd, 80000u);

    // In samples, half the byte offsets: the opening runs to sample 40,000, and the repeats start
    // from 10,000. Whole regions are appended, so the result may be longer than what is compared.
    std::vector<int16_t> expected(data.begin(), data.begin() + 40000);
    while (expected.size() < 6 * 22050) expected.insert(expected.end(), data.begin() + 10000, data.begin() + 40000);
    const std::vector<int16_t> heard = LeftOutput();
    ASSERT_GE(heard.size(), 6u * 22050);
    for (size_t i = 0; i < 6 * 22050; ++i) ASSERT_EQ(heard[i], expected[i]) << "frame " << i;
}

// A loop region that ends before the data has a tail, so a soft stop lets the sound run on at full
// volume through it. Any other sound loses one fade step per pass: with the default 1,000 it
// stands at -5,000 after five passes and ends in the sixth.
TEST_F(LoopingStreamTest, ASoftStopPlaysTheTailOfAShorterLoopAndFadesAnyOtherSound) {
    struct Case {
        const char* what;
        bool loop;
        core::SoundEncoding encoding;
        // With 2,500 the volume goes -2,500, -5,000, and the third pass would reach -7,500, which
        // ends the sound.
        int32_t fadeStep;              // 0: the default
        std::vector<int32_t> volumes;  // after each pass from the soft stop
        bool fades;                    // the next pass ends it; else it plays on to the end of its data
    };
    const Case cases[] = {
        {"a loop ending before the data end", true, LoopBytes(20000, 80000), 0, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"a loop to the data end", true, LoopBytes(20000, 100000, true), 0, {-1000, -2000, -3000, -4000, -5000}, true},
        {"a whole loop", true, {}, 0, {-1000, -2000, -3000, -4000, -5000}, true},
        {"a sound played once", false, {}, 0, {-1000, -2000, -3000, -4000, -5000}, true},
        {"its own step", true, {}, 2500, {-2500, -5000}, true},
    };
    std::vector<SoundEntry> entries;
    for (size_t i = 0; i < std::size(cases); ++i)
        entries.push_back({"Effects\\f" + std::to_string(i) + ".wav", wav, cases[i].encoding});
    StartWith(entries);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t id = SoundSystem().Play(entries[i].name, c.loop, 0, false);
        // Set while the request is still pending, so the step has to be carried over to the
        // channel that the next pass makes.
        if (c.fadeStep) SoundSystem().SetFadeStep(id, c.fadeStep);
        Pass();
        Step();
        // Drops what was heard before the soft stop, so the output examined below holds only what
        // followed it.
        device.inner.ClearOutput();
        SoundSystem().StopSoftly(id);
        const std::shared_ptr<SoundBufferRecord> buffer = device.buffers.back();
        for (int32_t volume : c.volumes) {
            Step();
            // The last listed volume, -5,000, is still a playing sound: the limit has to be
            // passed, not just reached.
            ASSERT_TRUE(SoundSystem().IsPlaying(id));
            EXPECT_EQ(buffer->volume, volume);
        }
        // A fade ends in the pass that takes it below -5,000; the tail ends with the data.
        if (c.fades) {
            Step();
            EXPECT_FALSE(SoundSystem().IsPlaying(id));
            continue;
        }
        // The whole file lasts under 2.3 s, so 30 further passes are more than the tail can need.
        for (int pass = 0; pass < 30 && SoundSystem().IsPlaying(id); ++pass) Step();
        EXPECT_FALSE(SoundSystem().IsPlaying(id));
        {
            const std::vector<int16_t> heard = LeftOutput();
            // Searches backwards past the silence after the sound. `end` is then the index just
            // behind the last sample that is not 0, which fits only because the data does not
            // itself end in a 0.
            auto last = std::find_if(heard.rbegin(), heard.rend(), [](int16_t s) { return s != 0; });
            ASSERT_NE(last, heard.rend());
            const size_t end = heard.size() - size_t(last - heard.rbegin());
            ASSERT_GE(end, 10000u);
            // The last 10,000 samples are the 20,000 bytes from 80,000 to 100,000, the part behind
            // the loop end that the loop itself does not play.
            EXPECT_TRUE(std::equal(heard.begin() + end - 10000, heard.begin() + end, data.end() - 10000));
        }
    }
}

// Coded sounds loop like plain ones: each refill seeks back to the loop start, inside a chunk or across several.
TEST_F(SoundSystemTest, ALoopedCodedSoundPlaysItsLoopAgainAndAgain) {
    struct Case {
        const char* what;
        int32_t loopStart, loopEnd;  // in PCM bytes
    };
    const Case cases[] = {{"a loop inside the first chunk", 16, 96}, {"a loop over three chunks", 3000, 9000}};
    const std::vector<uint8_t> wav = fixtures::MakeWav(1, 16, 10000, fixtures::Wave::Scatter);
    std::vector<SoundEntry> entries;
    for (size_t i = 0; i < std::size(cases); ++i) {
        entries.push_back({"Effects\\coded" + std::to_string(i) + ".wav", wav,
                           core::SoundEncoding{true, cases[i].loopStart, cases[i].loopEnd}});
    }
    StartWith(entries);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // ADPCM is lossy, so the output cannot be compared with the WAV samples. The entry is
        // encoded again and decoded in one go, skipping the 58 bytes in front of the coded data,
        // and the worker's chunked reading must give the same samples.
        const std::vector<uint8_t> entry = core::EncodeSoundEntry(wav, entries[i].encoding);
        const std::vector<int16_t> data = core::DecodeAdpcmSound(std::span(entry).subspan(58), false);
        device.inner.ClearOutput();
        const int32_t id = SoundSystem().Play(entries[i].name, true, 0, false);
        Pass();
        for (int pass = 0; pass < 25; ++pass) Step();
        ASSERT_NE(Channel(id), nullptr);
        EXPECT_TRUE(Channel(id)->looping);
        // A failure while reading would end the worker and leave its message here.
        EXPECT_FALSE(ThreadErrors().Get(ThreadErrorSlot::Sound).has_value());

        std::vector<int16_t> expected(data.begin(), data.begin() + c.loopEnd / 2);
        // 40 samples for the first case and 3,000 for the second. With their openings of 48 and
        // 4,500 samples, three loops take 168 and 13,500, well inside the 44,100 compared.
        const size_t loopSamples = static_cast<size_t>(c.loopEnd - c.loopStart) / 2;
        const size_t heardSamples = 2 * 22050;
        ASSERT_GT(heardSamples, expected.size() + 3 * loopSamples);  // three loops and more
        while (expected.size() < heardSamples)
            expected.insert(expected.end(), data.begin() + c.loopStart / 2, data.begin() + c.loopEnd / 2);
        const std::vector<int16_t> heard = LeftOutput();
        ASSERT_GE(heard.size(), heardSamples);
        for (size_t f = 0; f < heardSamples; ++f) ASSERT_EQ(heard[f], expected[f]) << "frame " << f;
        SoundSystem().Stop(id, false);
        Pass();
    }
}

// Buffers are sized from the data an entry holds and the second its format plays, never from the header's claims; a
// header whose loop lies outside the data plays without its loop.
TEST_F(SoundSystemTest, HeaderClaimsBeyondTheDataHeldSizeNoBuffer) {
    struct Case {
        const char* what;
        // Goes into the header's size fields and may be far from `held`, which is what the entry
        // really carries and what dataLength and the buffer must follow.
        uint32_t pcmBytes;  // claimed
        uint32_t held;      // data behind the header
        // Points outside the held data are dropped and the sound is played whole. In the fourth
        // case the difference is 3,148,565,504, more than a signed 32-bit integer holds, so a
        // check by subtraction alone could be fooled.
        int32_t loopStart, loopEnd;
        // Claimed as well. The true figure is 22,050 x 2 = 44,100, and a second's worth of buffer
        // is expected to stay at 44,096 bytes whatever stands here.
        uint32_t bytesPerSecond;
        bool loop;
        bool whole;
        uint32_t bufferBytes;
        bool looping;
    };
    const Case cases[] = {
        {"64 bytes claiming 268,435,440 PCM bytes", 268435440, 6, -1, -1, 44100, false, true, 6, false},
        {"the same, looped", 268435440, 6, -1, -1, 44100, true, true, 6, false},
        {"a short entry claiming a long loop", 400000, 1000, 16, 300000, 44100, true, true, 1000, false},
        {"loop points whose difference overflows", 4000, 4000, -1144276224, 2004289280, 44100, true, true, 4000, false},
        {"a second far beyond the format's", 400000, 400000, -1, -1, 0x0FFFFFF0, false, false, 2 * 44096, false},
        {"a short loop and such a second", 4000, 4000, 0, 2000, 0x0FFFFFF0, true, false, 44096, true},
    };
    core::PackImageWriter writer;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        core::SoundHeader h;
        // The RIFF size field counts 36 bytes of header besides the data, so it repeats the
        // claimed size and the header agrees with itself.
        h.wav = core::WavHeader{36 + c.pcmBytes, 1, 1, 22050, c.bytesPerSecond, 2, 16, c.pcmBytes};
        h.loopStart = c.loopStart;
        h.loopEnd = c.loopEnd;
        h.storedDataSize = c.pcmBytes;
        platform::ByteWriter w;
        core::EncodeSoundHeader(h, w);
        const std::vector<uint8_t> samples = fixtures::MakeWav(1, 16, c.held, fixtures::Wave::Scatter);
        // Skips the 44 bytes of the generated file's own WAV header, leaving just the samples
        // behind the header built above.
        w.Bytes(std::span(samples).subspan(44));
        core::PackEntry entry;
        entry.name = "Effects\\claim" + std::to_string(i) + ".wav";
        entry.method = core::PackMethod::Sound;
        std::vector<uint8_t> stored = w.Take();
        entry.sourceSize = static_cast<uint32_t>(stored.size());
        // Added as a ready-made body, so the claims are kept; Add would derive the header from the
        // WAV it is given.
        writer.AddStored(entry, stored);
    }
    WritePack("Data2.TVP", writer.Finish());
    core::ProgramSettings().WriteInt(SoundQualitySetting, 2);
    StartSoundUnit();
    SoundSystem().DriveWorkerByHand();
    SoundSystem().Init();
    SoundSystem().SetEnabled(true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t id = SoundSystem().Play("Effects\\claim" + std::to_string(i) + ".wav", c.loop, 0, false);
        Pass();
        const TKanal* channel = Channel(id);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->whole, c.whole);
        EXPECT_EQ(channel->looping, c.looping);
        EXPECT_EQ(channel->dataLength, c.held);
        EXPECT_EQ(device.buffers.back()->description.bytes, c.bufferBytes);
        // One more pass with sound played, so a stream is also serviced after its first fill
        // before it is stopped.
        Step();
        SoundSystem().Stop(id, false);
        Pass();
    }
    EXPECT_FALSE(ThreadErrors().Get(ThreadErrorSlot::Sound).has_value());
}

// The fade starts four steps of 1,000 below the sound's volume, and the pass that starts it
// already takes the first step up. That is why the first Play is at -4,000 but the volume after
// the pass is -3,000.
TEST_F(SoundSystemTest, AFadingInSoundIsFirstHeardFourStepsDownAndReachesFullVolumeAfterFourPasses) {
    StartWith({{"Effects\\a.wav", MonoWav(44100)}});
    SoundSystem().Play("Effects\\a.wav", true, 0, true);
    Pass();
    const std::shared_ptr<SoundBufferRecord> buffer = device.buffers.at(0);
    EXPECT_EQ(buffer->volumeWhenFirstPlayed, -4000);
    EXPECT_EQ(buffer->volume, -3000);
    // The second 0 shows that the fade stops at the sound's own volume and does not climb past it.
    for (int32_t volume : {-2000, -1000, 0, 0}) {
        Step();
        EXPECT_EQ(buffer->volume, volume);
    }
}

// Volume falls by 20 per unit of distance and pan moves by 50 per unit of x. For 3,4 the distance
// is 5, giving -100 and 150. Pan is held within 800 either way, so 20 units give 800 and not
// 1,000, and volume goes no lower than -10,000.
TEST_F(SoundSystemTest, PositionalSoundsArePannedAndAttenuatedByTheirDistanceFromTheListener) {
    StartWith({{"Effects\\a.wav", MonoWav(44100)}});
    struct Case {
        int32_t listenerX, listenerY, x, y;
        int32_t volume, pan;
    };
    const Case cases[] = {
        {0, 0, 3, 4, -100, 150},  {0, 0, -3, -4, -100, -150},     {10, 10, 10, 10, 0, 0},
        {0, 0, 20, 0, -400, 800}, {0, 0, -1000, 0, -10000, -800},  // 20 x 1000 is past silence
        {5, 0, 0, 1, -102, -250},                                  // 20 x 5.099 = 101.98
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " from " << c.listenerX << "," << c.listenerY);
        SoundListenerX = c.listenerX;
        SoundListenerY = c.listenerY;
        const int32_t id = SoundSystem().PlayAt("Effects\\a.wav", c.x, c.y, true, 0, false);
        Pass();
        const std::shared_ptr<SoundBufferRecord> buffer = device.buffers.back();
        // Checked at the first Play, so a distant sound is not briefly heard at full volume before
        // its first adjustment.
        EXPECT_EQ(buffer->volumeWhenFirstPlayed, c.volume);
        EXPECT_EQ(buffer->pan, c.pan);
        SoundSystem().Stop(id, false);
        Pass();
    }

    SoundListenerX = 0;
    SoundListenerY = 0;
    // The sound's own volume and the attenuation add up: -500 - 100 = -600.
    const int32_t id = SoundSystem().PlayAt("Effects\\a.wav", 3, 4, true, -500, false);
    const int32_t plain = SoundSystem().Play("Effects\\a.wav", true, -500, false);
    Pass();
    // Both requests are taken in a single pass, in the order they were made, so the positional one
    // has the last buffer but one.
    const std::shared_ptr<SoundBufferRecord> positional = device.buffers.at(device.buffers.size() - 2);
    const std::shared_ptr<SoundBufferRecord> fixed = device.buffers.back();
    EXPECT_EQ(positional->volume, -600);
    // Setting X alone is enough to mean that there is no listener. Putting it back restores the
    // volume at the next pass, so the silence does not overwrite the sound's own volume.
    SoundListenerX = NoListener;
    Step();
    EXPECT_EQ(positional->volume, -10000);
    EXPECT_EQ(fixed->volume, -500);  // not positional: never silenced
    SoundListenerX = 0;
    Step();
    EXPECT_EQ(positional->volume, -600);
    // The new place is 10 away: 20 x 10 = 200, and with the sound's own -100 that makes -300. Pan
    // follows x: -6 x 50 = -300.
    SoundSystem().SetPosition(id, -6, 8);
    SoundSystem().SetVolume(id, -100);
    SoundSystem().SetVolume(plain, -50);
    Pass();
    EXPECT_EQ(positional->volume, -300);
    EXPECT_EQ(positional->pan, -300);
    EXPECT_EQ(fixed->volume, -50);
    EXPECT_EQ(fixed->pan, 0);
}

// The caller's pak handle and the worker's must hold the same links, and the worker is stopped
// while they change. The price is that whatever was playing is cut off and not resumed.
TEST_F(SoundSystemTest, LinkingASubPackStopsTheWorkerLinksBothHandlesAndStartsItAgain) {
    StartWith({{"Effects\\a.wav", MonoWav(44100)}});
    core::PackImageWriter sub;
    sub.Add("Effects\\mission.wav", core::PackMethod::Sound, MonoWav(44100));
    WritePack("m1.TVP", sub.Finish());

    const int32_t playing = SoundSystem().Play("Effects\\a.wav", true, 0, false);
    Pass();
    ASSERT_TRUE(SoundSystem().IsPlaying(playing));
    LinkSoundPack("m1", true);
    EXPECT_TRUE(device.buffers.at(0)->released);  // the stopped worker let its channels go
    EXPECT_FALSE(SoundSystem().IsPlaying(playing));
    // The worker made after linking is still driven by hand, so Pass goes on working with it.
    ASSERT_NE(SoundSystem().Worker(), nullptr);
    EXPECT_EQ(SoundPak().Links().size(), 1u);
    EXPECT_EQ(SoundThreadPak().Links().size(), 1u);
    const int32_t mission = SoundSystem().Play("Effects\\mission.wav", false, 0, false);
    Pass();
    EXPECT_NE(Channel(mission), nullptr);

    LinkSoundPack("m1", false);
    EXPECT_TRUE(SoundPak().Links().empty());
    EXPECT_TRUE(SoundThreadPak().Links().empty());
    // The request is accepted as before; the pass fails to find the entry now that the sub-pack is
    // unlinked, and drops it.
    const int32_t again = SoundSystem().Play("Effects\\mission.wav", false, 0, false);
    Pass();
    EXPECT_FALSE(SoundSystem().IsPlaying(again));

    // A stopped worker stays stopped.
    SoundSystem().SetEnabled(false);
    LinkSoundPack("m1", true);
    // The link reaches the worker's handle even with no worker, so one started later would find
    // the sub-pack's sounds.
    EXPECT_EQ(SoundSystem().Worker(), nullptr);
    EXPECT_EQ(SoundThreadPak().Links().size(), 1u);
    LinkSoundPack("m1", false);
}

// Builds its pack by hand, because the entry has to be cut after encoding. The header in front
// still describes the full sound, and the reader runs out of coded data.
TEST_F(SoundSystemTest, ATruncatedCodedSoundEndsTheWorkerWithTheStageAndTheReadersMessage) {
    const std::vector<uint8_t> wav = fixtures::MakeWav(1, 16, 40000, fixtures::Wave::Scatter);
    core::PackImageWriter writer;
    core::PackEntry entry;
    entry.name = "Dialogs\\cut.wav";
    entry.method = core::PackMethod::Sound;
    std::vector<uint8_t> stored = core::EncodeSoundEntry(wav, core::SoundEncoding{true});
    stored.resize(stored.size() / 2);
    writer.AddStored(entry, stored);
    WritePack("Data2.TVP", writer.Finish());
    core::ProgramSettings().WriteInt(SoundQualitySetting, 2);
    StartSoundUnit();
    SoundSystem().DriveWorkerByHand();
    SoundSystem().Init();
    SoundSystem().SetEnabled(true);

    SoundSystem().Play("Dialogs\\cut.wav", false, 0, false);
    // Calls the worker directly, since the fixture's Pass asserts success. A pass that hits the
    // error returns false instead of letting it out to the caller.
    EXPECT_FALSE(SoundSystem().Worker()->Pass());
    EXPECT_TRUE(SoundSystem().Worker()->Ended());
    EXPECT_EQ(ThreadErrors().Get(ThreadErrorSlot::Sound),
              "ERROR CODE: 262 : File Dialogs\\cut.wav is invalid, run MAKE_SOUND. (Napred nezapomen najit a smazat "
              "ten TVP soubor ve kterem se nachazi)");
    // Nothing runs any more, and the system still stops and ends.
    SoundSystem().Play("Effects\\a.wav", false, 0, false);
    EXPECT_FALSE(SoundSystem().Worker()->Pass());
    SoundSystem().SetEnabled(false);
}

// The setting is the divisor, held between 1 and 4: 0 counts as 1, 3 gives 44,100 / 3 = 14,700,
// and 9 counts as 4.
TEST_F(SoundSystemTest, TheOutputRateIsTheSoundQualitysDivisionOf44100) {
    const std::pair<int32_t, uint32_t> cases[] = {{0, 44100}, {1, 44100}, {2, 22050},
                                                  {3, 14700}, {4, 11025}, {9, 11025}};
    for (const auto& [quality, rate] : cases) {
        // A new device per case, since the rate is fixed when the device is opened. The system
        // below is declared last and so is destroyed before the device is taken out of use.
        RecordingAudioDevice fresh;
        platform::ScopedDevice<platform::AudioDevice> use(&platform::CurrentAudioDevice, &platform::SetAudioDevice,
                                                          &fresh);
        core::ProgramSettings().WriteInt(SoundQualitySetting, quality);
        TSoundSystem system;
        system.Init();
        EXPECT_TRUE(system.Initialised());
        EXPECT_EQ(fresh.OutputRate(), rate) << quality;
    }
}

// Disabled sounds leave the system switched on but not initialised, without a worker. The second
// half does without the hand-driven worker, so it checks only states that do not depend on how far
// the thread has got.
TEST_F(SoundSystemTest, TheStartOfTheSoundSystemRunsAWorkerThreadUnlessSoundsAreDisabled) {
    StartWith({{"Effects\\a.wav", MonoWav(44100)}}, false);
    DisableSounds = true;
    StartSoundSystem();
    EXPECT_FALSE(SoundSystem().Initialised());
    EXPECT_TRUE(SoundSystem().Enabled());
    EXPECT_EQ(SoundSystem().Worker(), nullptr);
    EXPECT_EQ(SoundSystem().Play("Effects\\a.wav", false, 0, false), 0);
    EndSoundUnit();

    // A real worker thread: started, asked to stop and waited for, started again and ended with the system.
    DisableSounds = false;
    StartSoundUnit();
    StartSoundSystem();
    ASSERT_NE(SoundSystem().Worker(), nullptr);
    const int32_t id = SoundSystem().Play("Effects\\a.wav", true, 0, false);
    EXPECT_GT(id, 0);
    // Waits for the thread to finish, so the checks that follow cannot race with it.
    SoundSystem().SetEnabled(false);
    EXPECT_EQ(SoundSystem().Worker(), nullptr);
    EXPECT_FALSE(SoundSystem().IsPlaying(id));
    SoundSystem().SetEnabled(true);
    SoundSystem().Play("Effects\\a.wav", true, 0, false);
    // Ends the unit with the worker running and a sound looping. TearDown calls EndSoundUnit
    // again, so a second call on an ended unit must do no harm.
    EndSoundUnit();
    EXPECT_FALSE(SoundUnitStarted());
}

// A development tree with a sound in every place the sound pack takes one from, and two it leaves out.
class SoundPackBuildTest : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        ::setenv("TREV_DEVTREE", dev.Folder().c_str(), 1);
        // The last two are the ones left out: other.wav lies in a speaker's folder but outside
        // Exclamations, and Sound/Other is not a folder the pack takes from.
        for (const char* file :
             {"Sound/Effects/Interface/bclick.wav", "Sound/Dialogs/Am/Exclamations/a1.wav",
              "Sound/Dialogs/Nature/bird.wav", "Sound/Dialogs/Ru/Exclamations/r1.wav", "Sound/Hudba/menu.wav",
              "Sound/Data4.wav", "Sound/Data4a.wav", "Sound/Data4b.wav", "gamedata/videos/plocha_c.wav",
              "Sound/Dialogs/Am/other.wav", "Sound/Other/left.wav"}) {
            fs::path path = dev.Root() / file;
            fs::create_directories(path.parent_path());
            platform::WriteFileAtomic(path, MonoWav(400));
        }
    }
    void TearDown() override {
        ::unsetenv("TREV_DEVTREE");
        SoundSystemTest::TearDown();
    }
    fixtures::TempTree dev;
};

// The command builds the pack and then exits with code 1, its normal end here. The second
// parameter shows that words after the first do not prevent the build.
TEST_F(SoundPackBuildTest, MakeSoundBuildsTheSoundPackAndEndsTheProgramWithABeep) {
    // The fast style forks without running the test again from the start, so the child works in
    // the folders SetUp has made and the parent can read the pack it leaves there.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The exit happens in the child process, and the beep is matched against its error output.
    // Only files come back from it; what it changed in memory is lost.
    EXPECT_EXIT(StartEngine({"make_sound", "x"}), ::testing::ExitedWithCode(1), "\a");
    core::TPak pak("check", "", "|" + tree.Folder() + "Data2");
    std::vector<std::string> names;
    for (const auto& [name, record] : pak.Directory()) names.push_back(name);
    // Names lose the leading Sound or gamedata folder and use backslashes, so
    // gamedata/videos/plocha_c.wav becomes videos\plocha_c.wav.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Data4.wav", "Data4a.wav", "Data4b.wav", "Dialogs\\Am\\Exclamations\\a1.wav",
                                        "Dialogs\\Nature\\bird.wav", "Dialogs\\Ru\\Exclamations\\r1.wav",
                                        "Effects\\Interface\\bclick.wav", "Hudba\\menu.wav", "videos\\plocha_c.wav"}));

    // Only the exact first word builds; otherwise the engine starts on the pack.
    for (const std::vector<std::string>& parameters : {std::vector<std::string>{"MAKE_SOUND"}, {"log", "make_sound"}}) {
        fixtures::MemoryPack fonts;
        fixtures::PutFixedFonts(fonts);
        StartEngine(parameters);
        EXPECT_TRUE(SoundUnitStarted());
        StopEngine();
        EXPECT_FALSE(SoundUnitStarted());
    }
}

// The intro pack takes the video folder of the development tree, sequences, clips and sounds alike, but not the files
// named PLOCHA_C.WAV (in any case); nothing beside the folder.
TEST_F(SoundPackBuildTest, MakeIntrosBuildsTheIntroPackIntoTheSecondDiscsFolderAndEndsWithABeep) {
    // Added to the tree from SetUp, which already has a plocha_c.wav directly in the video folder.
    // With the mixed-case one here, the exclusion is tested at two depths and in two spellings.
    for (const char* file : {"gamedata/videos/AM/HMV1.seq", "gamedata/videos/AM/HMV1_brief.vxx",
                             "gamedata/videos/AM/HMV1_voice.wav", "gamedata/videos/AM/Plocha_c.wav"}) {
        fs::path path = dev.Root() / file;
        fs::create_directories(path.parent_path());
        platform::WriteFileAtomic(path, MonoWav(40));
    }
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(StartEngine({"make_intros"}), ::testing::ExitedWithCode(1), "\a");
    core::TPak pak("check", "", "|" + tree.Folder() + "Disk2/Data5");
    std::vector<std::string> names;
    for (const auto& [name, record] : pak.Directory()) names.push_back(name);
    // Three files remain: both plocha_c.wav files are gone, and so is everything under Sound.
    EXPECT_EQ(names, (std::vector<std::string>{"videos\\AM\\HMV1.seq", "videos\\AM\\HMV1_brief.vxx",
                                               "videos\\AM\\HMV1_voice.wav"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Uses the interface that the rest of the engine calls, first without a sound unit and then on a
// started one, and checks that a fake can take its place for a while.
TEST_F(SoundSystemTest, TheDefaultSoundCallsGoToTheSoundUnit) {
    SoundCalls& calls = CurrentSoundCalls();
    // Before the unit starts nothing plays and the pack holds nothing.
    EXPECT_EQ(calls.Play("Dialogs\\x.wav", false, 0, false), 0);
    EXPECT_EQ(calls.AddTimedId(100), 0);
    EXPECT_FALSE(calls.IsPlaying(1));
    EXPECT_FALSE(calls.PackHolds("Dialogs\\x.wav"));
    // These have nothing to act on before the unit starts and must simply return, as code may call
    // them at any time.
    calls.Stop(1, true);
    calls.StopAll();
    calls.SetPosition(1, 0, 0);
    calls.SetVolume(1, -100);
    calls.SetFadeStep(1, 10);

    StartWith({{"Dialogs\\x.wav", MonoWav(66150)}}, false);
    EXPECT_TRUE(calls.PackHolds("dialogs\\X.WAV"));
    EXPECT_FALSE(calls.PackHolds("Dialogs\\y.wav"));
    EXPECT_EQ(calls.PlayAt("Dialogs\\x.wav", 1001, 0, false, 0, false), -1);
    const int32_t voice = calls.Play("Dialogs\\x.wav", false, 0, false);
    // The first id, so neither the calls made before the start nor the refused position used one
    // up.
    EXPECT_EQ(voice, 1);
    EXPECT_TRUE(calls.IsPlaying(voice));
    clock.Advance(1501);
    EXPECT_FALSE(calls.IsPlaying(voice));
    const int32_t timed = calls.AddTimedId(10);
    EXPECT_TRUE(SoundSystem().IsPlaying(timed));
    calls.Stop(timed, false);
    EXPECT_FALSE(calls.IsPlaying(timed));

    {
        // Becomes the current sound calls for as long as it lives; the end of this block puts the
        // default back, as the last check confirms.
        fixtures::RecordingSoundCalls fake;
        EXPECT_EQ(&CurrentSoundCalls(), &fake);
        EXPECT_EQ(CurrentSoundCalls().PlayAt("a.wav", 3, -4, true, -100, true), 1);
        // The last two values are the id given and the tick of the request: the clock started at
        // 5,000 and was advanced by 1,501 above.
        EXPECT_EQ(fake.plays[0],
                  (fixtures::RecordingSoundCalls::Played{"a.wav", true, -100, true, std::make_pair(3, -4), 1, 6501}));
    }
    EXPECT_EQ(&CurrentSoundCalls(), &calls);
}

}  // namespace
}  // namespace engine
