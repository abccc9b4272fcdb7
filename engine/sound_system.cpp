/*
 * Plays sounds from the packs on a worker thread, which callers steer through a command queue.
 * PlaySound hands out an id and marks it pending; the worker turns it into a channel, then fades,
 * mixes and refills it pass by pass until its buffer stops playing. The pending ids and the
 * channel list are shared under channelMutex_, the queue under commandMutex_, the wake signals
 * under signalMutex_. StartSoundUnit comes first, then StartSoundSystem; EndSoundUnit stops the
 * worker before the packs go. Without a worker, dialogue sounds get an id that merely lasts as
 * long as the sound would.
 */
#include "engine/sound_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/pak.h"
#include "core/pak_link.h"
#include "core/reg_tree.h"
#include "core/wav_file.h"
#include "engine/pending_errors.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "platform/text.h"

namespace engine {

std::atomic<int32_t> SoundListenerX{0};
std::atomic<int32_t> SoundListenerY{0};
int32_t DefaultFadeStep = StartFadeStep;
uint32_t WholeSoundLimit = WholeSoundBytes;
bool DisableSounds = false;
int32_t EffectsVolume = -500;

namespace {

constexpr size_t SoundNameMax = 255;
// The longest the worker sleeps between passes. Half a streaming buffer holds about half a second
// of sound or more, so this must stay well below that, or the play cursor overtakes the refill.
constexpr auto WorkerWaitLimit = std::chrono::milliseconds(100);

// Members are destroyed from last to first, so at program exit the system, and its worker with it,
// goes before the packs.
struct SoundUnit {
    std::unique_ptr<core::TPak> mainPak;
    std::unique_ptr<core::TPak> threadPak;
    std::unique_ptr<TSoundSystem> system;
};

SoundUnit& Unit() {
    static SoundUnit unit;
    return unit;
}

// The device's format of a sound, or none for one it cannot play.
bool SoundBufferFormat(const core::WaveFormat& wave, platform::PcmFormat& format) {
    format = platform::PcmFormat{wave.channels, wave.samplesPerSecond, wave.bitsPerSample};
    return wave.formatTag == 1 && format.IsValid();
}

}  // namespace

// The worker thread.

TSfxThread::~TSfxThread() {
    // A std::thread destroyed while joinable terminates the program. Join itself signals nothing,
    // so StopWorker sets the stop signal before it gets here.
    Join();
}

void TSfxThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TSfxThread::Join() {
    if (thread_.joinable()) thread_.join();
}

void TSfxThread::Begin() {
    SoundThreadPak().AdoptThread();
}

template <class Step>
bool TSfxThread::Guarded(Step&& step) {
    if (ended_) return false;
    // Every exception ends the worker the same way: a thread must never let one escape.
    std::string message;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    ended_ = true;
    // stage_ holds the number of the last step reached and so locates the failure: an exception
    // out of RefillHalf gives "ERROR CODE: 378 : " and its message.
    ThreadErrors().Set(ThreadErrorSlot::Sound, "ERROR CODE: " + std::to_string(stage_.load()) + " : " + message);
    return false;
}

void TSfxThread::Execute() {
    Begin();
    for (;;) {
        stage_ = 300;
        if (system_.WaitForWork() == TSoundSystem::Wake::Stop) {
            StopChannels();
            break;
        }
        if (!Pass()) break;
        stage_ = 410;
    }
    // The pack handle stays with this thread until the next worker adopts it.
}

// The order matters. A streamed channel made by RunCommands does not play yet; ChannelPass fills
// and starts it. RemovalPass drops whatever is not playing, so run any earlier it would throw new
// streams away.
bool TSfxThread::Pass() {
    return Guarded([this] {
        RunCommands();
        stage_ = 370;
        ChannelPass();
        stage_ = 390;
        RemovalPass();
    });
}

bool TSfxThread::StopChannels() {
    return Guarded([this] { ReleaseChannels(); });
}

void TSfxThread::ReleaseChannels() {
    stage_ = 412;
    std::lock_guard<std::mutex> hold(system_.channelMutex_);
    stage_ = 420;
    for (std::unique_ptr<TKanal>& channel : system_.channels_) {
        channel->buffer->Stop();
        stage_ = 424;
        channel->buffer.reset();
        channel->stream.reset();
        stage_ = 428;
    }
    system_.channels_.clear();
    system_.pending_.clear();
    stage_ = 434;
}

void TSfxThread::RunCommands() {
    for (;;) {
        stage_ = 310;
        std::unique_ptr<TSoundCommand> command = system_.TakeCommand();
        if (!command) return;
        stage_ = 330;
        RunCommand(*command);
    }
}

void TSfxThread::RunCommand(const TSoundCommand& command) {
    if (command.code == SoundCodePlay) {
        stage_ = 340;
        // Opening and loading run before the mutex is taken, so IsPlaying is not held up by them;
        // the id is still in pending_ meanwhile.
        std::unique_ptr<TKanal> channel = StartChannel(command);
        stage_ = 345;
        std::lock_guard<std::mutex> hold(system_.channelMutex_);
        if (channel) system_.channels_.push_back(std::move(channel));
        // The id leaves pending_ under the same lock that adds the channel, so IsPlaying sees no
        // gap between the two. It also leaves when no channel could be made, and then no longer
        // counts as playing.
        auto& pending = system_.pending_;
        auto it = std::find(pending.begin(), pending.end(), command.soundId);
        if (it != pending.end()) pending.erase(it);
        stage_ = 350;
        return;
    }
    stage_ = 360;
    for (std::unique_ptr<TKanal>& channel : system_.channels_) {
        if (command.code == SoundCodeStopAll) {
            channel->stop = true;
            continue;
        }
        if (channel->soundId != command.soundId) continue;
        switch (command.code) {
            case SoundCodeStop: channel->stop = true; break;
            case SoundCodeSetPosition:
                channel->x = command.x;
                channel->y = command.y;
                break;
            case SoundCodeStopSoftly:
                // Clearing looping lets RefillHalf read on from the current position to the end of
                // the data, which plays the tail. A loop that runs to the end has no tail, and a
                // channel that is not looping has no loop to leave, so both fade.
                if (channel->looping && !channel->loopToEnd) {
                    channel->looping = false;
                } else {
                    channel->fadingOut = true;
                }
                break;
            case SoundCodeSetVolume: channel->volume = command.volume; break;
            case SoundCodeSetFadeStep: channel->fadeStep = command.fadeStep; break;
            default: break;
        }
        break;
    }
    stage_ = 362;
}

std::unique_ptr<TKanal> TSfxThread::StartChannel(const TSoundCommand& command) {
    stage_ = 200;
    std::unique_ptr<core::TWavFile> wav = core::OpenWavFile(SoundThreadPak(), command.name, command.loop);
    if (!wav) return nullptr;
    const core::WaveFormat& wave = wav->Format();
    platform::PcmFormat format;
    if (!SoundBufferFormat(wave, format)) return nullptr;
    // Every size comes from the data the entry holds and from what its format plays in a second, never from the
    // header's claims alone. The loop points lie inside that data.
    const uint32_t dataLength = wav->HeldPcmBytes();
    const bool loopRegion = command.loop && wav->HasLoop();
    // A loop without a region of its own repeats from start to end, so the device can loop the
    // whole buffer, whatever its size. A loop region is streamed, because RefillHalf has to jump
    // back inside the data.
    const bool whole = !loopRegion && (command.loop || dataLength <= WholeSoundLimit);
    // A multiple of 8 keeps each half of the buffer on whole sample frames up to 16-bit stereo.
    // 22050 bytes a second become 22048, so a plain stream gets 44096 bytes in two halves of
    // 22048.
    const uint32_t second = std::min(wave.bytesPerSecond, format.AverageBytesPerSecond()) & ~7u;
    uint32_t bytes = dataLength;
    if (loopRegion) {
        const uint32_t loopBytes = static_cast<uint32_t>(wav->LoopEnd()) - static_cast<uint32_t>(wav->LoopStart());
        bytes = std::max(loopBytes & ~7u, second);
    } else if (!whole) {
        bytes = 2 * second;
    }

    platform::SoundBufferDescription description{
        format, bytes, platform::SoundControlPan | platform::SoundControlVolume | platform::SoundGlobalFocus};
    platform::AudioDevice* device = system_.device_;
    if (!device) return nullptr;
    platform::SoundBufferPtr buffer;
    platform::SoundResult made = device->CreateSoundBuffer(description, buffer);
    if (made == platform::SoundResult::InvalidArgument) {
        description.flags &= ~platform::SoundGlobalFocus;
        made = device->CreateSoundBuffer(description, buffer);
    }
    if (made != platform::SoundResult::Ok || !buffer) return nullptr;

    auto channel = std::make_unique<TKanal>();
    channel->soundId = command.soundId;
    channel->dataLength = dataLength;
    channel->bufferBytes = bytes;
    channel->x = command.x;
    channel->y = command.y;
    channel->buffer = std::move(buffer);
    channel->whole = whole;
    channel->volume = command.volume;
    channel->positional = command.positional;
    // Eight-bit PCM is unsigned with its midpoint at 128; 16-bit samples are signed and rest at 0.
    channel->silenceByte = wave.bitsPerSample == 8 ? 128 : 0;
    if (loopRegion) {
        channel->loopStart = static_cast<uint32_t>(wav->LoopStart());
        channel->loopEnd = static_cast<uint32_t>(wav->LoopEnd());
        channel->looping = true;
        channel->loopToEnd = wav->LoopToEnd();
    }
    channel->fadeStep = DefaultFadeStep;
    // A fade-in starts four steps down before the sound is first heard.
    channel->fadingIn = command.fadeIn;
    // With a step of 100 the offset starts at -400, and ChannelPass brings it to 0 in four passes,
    // the first of them in the pass that made the channel.
    channel->fadeOffset = command.fadeIn ? -4 * DefaultFadeStep : 0;
    stage_ = 250;
    // Set before Play, so that the sound does not begin at the buffer's own default level.
    UpdateChannelMix(*channel);
    stage_ = 252;

    if (whole) {
        stage_ = 260;
        std::span<uint8_t> region;
        if (channel->buffer->Lock(0, dataLength, region) == platform::SoundResult::Ok) {
            stage_ = 262;
            wav->Read(region.data(), static_cast<int32_t>(region.size()));
            stage_ = 264;
            channel->buffer->Unlock();
        }
        stage_ = 266;
        channel->buffer->Play(command.loop);
        stage_ = 270;
        wav.reset();
        stage_ = 272;
    } else {
        channel->stream = std::move(wav);
        stage_ = 276;
        // Nothing is loaded yet. The cursor is put in the upper half, so with refillHalf at 0 the
        // next ChannelPass fills the lower half, finds the buffer idle and plays it from 0. For
        // 44096 bytes the cursor goes to 33072, past the half at 22048.
        channel->buffer->SetPlayCursor(bytes / 4 * 3);
        stage_ = 278;
    }
    stage_ = 280;
    channel->finished = false;
    channel->stop = false;
    channel->fadingOut = false;
    stage_ = 299;
    return channel;
}

void TSfxThread::ChannelPass() {
    for (std::unique_ptr<TKanal>& owned : system_.channels_) {
        TKanal& channel = *owned;
        stage_ = 372;
        // Fading out wins over fading in and goes on from the offset reached, so a sound stopped
        // during its fade-in does not jump in level.
        if (channel.fadingOut) {
            channel.fadeOffset -= channel.fadeStep;
            if (channel.fadeOffset < FadeOutEnd) channel.stop = true;
        } else if (channel.fadingIn) {
            channel.fadeOffset += DefaultFadeStep;
            if (channel.fadeOffset >= 0) {
                channel.fadeOffset = 0;
                channel.fadingIn = false;
            }
        }
        if (channel.stop) {
            channel.buffer->Stop();
            channel.finished = true;
            continue;
        }
        stage_ = 374;
        UpdateChannelMix(channel);
        if (channel.whole) continue;

        stage_ = 376;
        const uint32_t half = channel.bufferBytes / 2;
        const uint32_t cursor = channel.buffer->GetPlayCursor();
        uint32_t offset = 0;
        // refillHalf names the half due next. It is written once the cursor has moved into the
        // other half, so the bytes being heard are not overwritten. With 44096 bytes, half 0 is
        // filled when the cursor reaches 22048, and half 1 when it is below that again.
        if (channel.refillHalf == 0 && cursor >= half) {
            channel.refillHalf = 1;
            offset = 0;
        } else if (channel.refillHalf == 1 && cursor < half) {
            channel.refillHalf = 0;
            offset = half;
        } else {
            continue;
        }
        // A refill that found no data set this. The half with the last data was still to be heard
        // then; by this crossing it has been, so the buffer can stop.
        if (channel.finished) {
            channel.buffer->Stop();
            continue;
        }
        stage_ = 378;
        RefillHalf(channel, offset);
        stage_ = 380;
        if (!channel.buffer->IsPlaying()) {
            channel.buffer->SetPlayCursor(0);
            channel.buffer->Play(true);
        }
        stage_ = 382;
    }
}

void TSfxThread::RefillHalf(TKanal& channel, uint32_t offset) {
    const uint32_t half = channel.bufferBytes / 2;
    std::span<uint8_t> region;
    if (channel.buffer->Lock(offset, half, region) != platform::SoundResult::Ok) return;
    // Silence goes in first, so a short read leaves no old sound behind the new bytes.
    std::fill(region.begin(), region.end(), channel.silenceByte);
    core::TWavFile& stream = *channel.stream;
    uint32_t filled = 0;
    if (channel.looping) {
        // A loop end past the data would read nothing for ever: a whole loop without a byte ends the filling.
        bool movedSinceLoopStart = true;
        // With a loop from 1000 to 5000, the position at 4000 and a half of 3000 bytes, 1000 bytes
        // are read up to the loop end, the stream goes back to 1000, 2000 more are read, and the
        // position ends at 3000.
        while (filled < half) {
            if (channel.streamPosition >= channel.loopEnd) {
                if (!movedSinceLoopStart) break;
                stream.Seek(static_cast<int32_t>(channel.loopStart));
                channel.streamPosition = channel.loopStart;
                movedSinceLoopStart = false;
                continue;
            }
            const uint32_t want = std::min(half - filled, channel.loopEnd - channel.streamPosition);
            const int32_t got = stream.Read(region.data() + filled, static_cast<int32_t>(want));
            if (got <= 0) {
                channel.streamPosition = channel.loopEnd;
                continue;
            }
            movedSinceLoopStart = true;
            filled += static_cast<uint32_t>(got);
            channel.streamPosition += static_cast<uint32_t>(got);
        }
    } else {
        const uint32_t left =
            channel.streamPosition < channel.dataLength ? channel.dataLength - channel.streamPosition : 0;
        const int32_t got = left == 0 ? 0 : stream.Read(region.data(), static_cast<int32_t>(std::min(half, left)));
        if (got <= 0) {
            channel.finished = true;
        } else {
            channel.streamPosition += static_cast<uint32_t>(got);
        }
    }
    channel.buffer->Unlock();
}

void TSfxThread::RemovalPass() {
    for (;;) {
        stage_ = 392;
        auto& channels = system_.channels_;
        auto it = std::find_if(channels.begin(), channels.end(),
                               [](const std::unique_ptr<TKanal>& channel) { return !channel->buffer->IsPlaying(); });
        if (it == channels.end()) break;
        stage_ = 396;
        std::unique_ptr<TKanal> gone;
        {
            // The lock covers just the change to the list. The buffer and stream are released
            // after it, so IsPlaying does not wait for the device.
            std::lock_guard<std::mutex> hold(system_.channelMutex_);
            gone = std::move(*it);
            channels.erase(it);
        }
        stage_ = 400;
        gone->buffer.reset();
        gone->stream.reset();
        stage_ = 402;
    }
}

void TSfxThread::UpdateChannelMix(TKanal& channel) {
    stage_ = 100;
    double distance = 0;
    if (channel.positional) {
        stage_ = 101;
        const int32_t listenerX = SoundListenerX.load();
        if (listenerX == NoListener) {
            channel.buffer->SetVolume(platform::SoundVolumeMin);
            return;
        }
        const int64_t dx = int64_t{channel.x} - listenerX;
        const int64_t dy = int64_t{channel.y} - SoundListenerY.load();
        distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        const int64_t pan = std::clamp<int64_t>(dx * 50, -800, 800);
        stage_ = 102;
        channel.buffer->SetPan(static_cast<int32_t>(pan));  // a refusal is ignored
        stage_ = 103;
    }
    // Each unit of distance costs 20 of volume, and each unit sideways adds 50 of pan up to 800.
    // At dx 3 and dy 4 the distance is 5, so the volume drops by 100 and the pan is 150; from dx
    // 16 on the pan stays at 800.
    const int64_t volume =
        std::max<int64_t>(int64_t{channel.volume} + channel.fadeOffset - platform::RoundHalfEven32(20 * distance),
                          platform::SoundVolumeMin);
    stage_ = 105;
    channel.buffer->SetVolume(static_cast<int32_t>(std::min<int64_t>(volume, INT32_MAX)));  // a refusal is ignored
    stage_ = 110;
}

// The system.

TSoundSystem::~TSoundSystem() {
    Destroy();
    StopWorker();
}

void TSoundSystem::Init() {
    if (device_) return;
    platform::AudioDevice& device = platform::CurrentAudioDevice();
    // Settings 1 to 4 give 44100, 22050, 14700 and 11025; the clamp also rules out a division by
    // zero.
    const int32_t quality = std::clamp(core::ProgramSettings().ReadInt(SoundQualitySetting, 1), 1, 4);
    // After a failed open eventsMade_ stays unset, so SetEnabled starts no worker and PlaySound
    // falls back to timed ids for dialogues.
    if (!device.Open(44100 / static_cast<uint32_t>(quality))) return;
    device_ = &device;
    eventsMade_ = true;
}

void TSoundSystem::SetEnabled(bool on) {
    if (on == enabled_) return;
    // The flag is kept even when no worker can start. A second call with the same value returns
    // early, so Init has to come before SetEnabled(true).
    enabled_ = on;
    if (!eventsMade_) return;
    if (!on) {
        StopWorker();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(signalMutex_);
        stopSignal_ = false;
    }
    worker_ = std::make_unique<TSfxThread>(*this);
    if (byHand_) {
        worker_->Begin();
    } else {
        worker_->Start();
    }
}

void TSoundSystem::StopWorker() {
    if (!worker_) return;
    if (byHand_) {
        worker_->StopChannels();
    } else {
        {
            std::lock_guard<std::mutex> hold(signalMutex_);
            stopSignal_ = true;
        }
        signalled_.notify_all();
        worker_->Join();
    }
    worker_.reset();
    // A worker that ended on an error did not consume the stop signal, so it is cleared here once
    // the worker is gone.
    std::lock_guard<std::mutex> hold(signalMutex_);
    stopSignal_ = false;
}

TSoundSystem::Wake TSoundSystem::WaitForWork() {
    std::unique_lock<std::mutex> hold(signalMutex_);
    // The predicate catches a signal given before the wait began. Stop is looked at before
    // commands, so a full queue does not delay the end.
    signalled_.wait_for(hold, WorkerWaitLimit, [this] { return stopSignal_ || commandSignal_; });
    if (stopSignal_) {
        stopSignal_ = false;
        return Wake::Stop;
    }
    if (commandSignal_) {
        commandSignal_ = false;
        return Wake::Command;
    }
    return Wake::Timeout;
}

void TSoundSystem::SignalCommand() {
    {
        std::lock_guard<std::mutex> hold(signalMutex_);
        commandSignal_ = true;
    }
    signalled_.notify_all();
}

void TSoundSystem::Queue(std::unique_ptr<TSoundCommand> command) {
    {
        std::lock_guard<std::mutex> hold(commandMutex_);
        commands_.push_back(std::move(command));
    }
    SignalCommand();
}

void TSoundSystem::QueueSimple(int32_t code, int32_t id, int32_t a, int32_t b) {
    auto command = std::make_unique<TSoundCommand>();
    command->code = code;
    command->soundId = id;
    if (code == SoundCodeSetPosition) {
        command->x = a;
        command->y = b;
    } else if (code == SoundCodeSetVolume) {
        command->volume = a;
    } else if (code == SoundCodeSetFadeStep) {
        command->fadeStep = a;
    }
    Queue(std::move(command));
}

std::unique_ptr<TSoundCommand> TSoundSystem::TakeCommand() {
    std::lock_guard<std::mutex> hold(commandMutex_);
    if (commands_.empty()) return nullptr;
    std::unique_ptr<TSoundCommand> command = std::move(commands_.front());
    commands_.pop_front();
    return command;
}

// Timed ids and channel ids come from this one counter, so the two kinds do not get mixed up.
int32_t TSoundSystem::NextId() {
    ++lastId_;
    return static_cast<int32_t>(lastId_);
}

int32_t TSoundSystem::PlaySound(std::string_view name, bool positional, int32_t x, int32_t y, bool loop, int32_t volume,
                                bool fadeIn) {
    if (x < -SoundPositionLimit || x > SoundPositionLimit || y < -SoundPositionLimit || y > SoundPositionLimit)
        return -1;
    if (worker_) {
        auto command = std::make_unique<TSoundCommand>();
        command->code = SoundCodePlay;
        command->name = std::string(name.substr(0, SoundNameMax));
        command->loop = loop;
        command->x = x;
        command->y = y;
        command->volume = volume;
        command->fadeIn = fadeIn;
        command->positional = positional;
        const int32_t id = NextId();
        command->soundId = id;
        {
            // The id must be pending before the command is queued. The other way round, the worker
            // could start the sound first and find no id to remove, and the id would count as
            // playing long after the sound ended.
            std::lock_guard<std::mutex> hold(channelMutex_);
            pending_.push_back(id);
        }
        Queue(std::move(command));
        return id;
    }
    // Without a worker, names that lack "dialogs\" give 0. A dialogue gets an id that lasts as
    // long as its data would play: 88200 bytes at 44100 a second make 2000 ms.
    if (platform::FoldLower(name).find("dialogs\\") == std::string::npos) return 0;
    std::unique_ptr<core::TWavFile> wav = core::OpenWavFile(SoundPak(), name, false);
    if (!wav) return 0;
    const uint32_t perSecond = wav->Format().bytesPerSecond;
    const int32_t duration =
        perSecond == 0 ? 0 : platform::RoundHalfEven32(double(wav->PcmDataSize()) / perSecond * 1000.0);
    return AddTimedId(duration);
}

void TSoundSystem::Stop(int32_t id, bool soft) {
    // A timed id has no channel, so forgetting it is the whole stop and no command is sent.
    auto timed = std::find_if(timed_.begin(), timed_.end(), [id](const auto& entry) { return entry.first == id; });
    if (timed != timed_.end()) {
        timed_.erase(timed);
        return;
    }
    if (worker_) QueueSimple(soft ? SoundCodeStopSoftly : SoundCodeStop, id);
}

void TSoundSystem::StopAll() {
    timed_.clear();
    if (worker_) QueueSimple(SoundCodeStopAll, -1);
}

void TSoundSystem::SetPosition(int32_t id, int32_t x, int32_t y) {
    if (worker_) QueueSimple(SoundCodeSetPosition, id, x, y);
}

void TSoundSystem::SetVolume(int32_t id, int32_t volume) {
    if (worker_) QueueSimple(SoundCodeSetVolume, id, volume);
}

void TSoundSystem::SetFadeStep(int32_t id, int32_t step) {
    if (worker_) QueueSimple(SoundCodeSetFadeStep, id, step);
}

int32_t TSoundSystem::AddTimedId(int32_t milliseconds) {
    const int32_t id = NextId();
    const uint32_t end = platform::GetTickCount() + static_cast<uint32_t>(std::max(milliseconds, 0));
    timed_.emplace_back(id, end);
    return id;
}

bool TSoundSystem::IsPlaying(int32_t id) {
    auto timed = std::find_if(timed_.begin(), timed_.end(), [id](const auto& entry) { return entry.first == id; });
    if (timed != timed_.end()) {
        if (platform::GetTickCount() <= timed->second) return true;
        timed_.erase(timed);
        return false;
    }
    if (!worker_) return false;
    // One lock covers both lists: pending_ holds sounds the worker has yet to start, channels_
    // those it has started.
    std::lock_guard<std::mutex> hold(channelMutex_);
    if (std::find(pending_.begin(), pending_.end(), id) != pending_.end()) return true;
    return std::any_of(channels_.begin(), channels_.end(),
                       [id](const std::unique_ptr<TKanal>& channel) { return channel->soundId == id; });
}

void TSoundSystem::Destroy() {
    if (!device_) return;
    StopWorker();
    // Channels a worker left behind when it ended on an error go with the device.
    channels_.clear();
    pending_.clear();
    device_ = nullptr;
}

// The unit.

TSoundSystem& SoundSystem() {
    TREV_ASSERT(Unit().system != nullptr, "The sound system is not started");
    return *Unit().system;
}

bool SoundUnitStarted() {
    return Unit().system != nullptr;
}

core::TPak& SoundPak() {
    TREV_ASSERT(Unit().mainPak != nullptr, "The sound pack is not open");
    return *Unit().mainPak;
}

core::TPak& SoundThreadPak() {
    TREV_ASSERT(Unit().threadPak != nullptr, "The sound pack is not open");
    return *Unit().threadPak;
}

void StartSoundUnit(std::string_view packName) {
    SoundUnit& unit = Unit();
    // Two handles on the same pack: callers read through one and the worker through the other, so
    // the two threads do not share a handle.
    unit.mainPak = std::make_unique<core::TPak>("SoundPak", "", packName);
    unit.threadPak = std::make_unique<core::TPak>("SoundPak", "", packName);
    WholeSoundLimit = WholeSoundBytes;
    unit.system = std::make_unique<TSoundSystem>();
    DefaultFadeStep = StartFadeStep;
}

void EndSoundUnit() {
    SoundUnit& unit = Unit();
    // Destroy joins the worker, which opens its sounds from threadPak, so the packs are released
    // after it.
    if (unit.system) unit.system->Destroy();
    unit.system.reset();
    unit.threadPak.reset();
    unit.mainPak.reset();
}

void StartSoundSystem() {
    if (!DisableSounds) SoundSystem().Init();
    SoundSystem().SetEnabled(true);
}

// Stopping the worker releases its channels, so sounds playing now end, while timed ids run on.
// Both packs take the change, so that PackHolds and the dialogue lengths, which use the main pack,
// agree with what the worker can open.
void LinkSoundPack(std::string_view name, bool link) {
    TSoundSystem& system = SoundSystem();
    const bool enabled = system.Enabled();
    system.SetEnabled(false);
    // The worker comes back as it was, also when a link fails.
    struct Restore {
        TSoundSystem& system;
        bool enabled;
        ~Restore() { system.SetEnabled(enabled); }
    } restore{system, enabled};
    for (core::TPak* pak : {&SoundPak(), &SoundThreadPak()}) {
        if (link) {
            core::AddPakFile(*pak, name);
        } else {
            core::RemovePakFile(*pak, name);
        }
    }
}

}  // namespace engine
