// The sound system: the one object through which the game plays, stops, moves and re-levels sounds. Every sound is a
// WAV entry of the sound pack "Data2", named by its path inside it. The main thread only queues command records and
// gets a sound id back at once; the worker thread owns every playing channel, makes and fills its sound buffer,
// streams long sounds through the two halves of a two-second buffer, fades, pans and attenuates them by their
// distance from the listener, and frees finished channels.
//
// Volumes are attenuations in hundredths of a decibel (0 full, -10,000 silent); pans go from -800 to 800 here.
// Positions are in the caller's units and valid within -1000..1000 on each axis. Sound ids count up from 1 for the
// whole run; callers keep -1 for no sound.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/wav_file.h"
#include "platform/audio.h"

namespace core {
class TPak;
}  // namespace core

namespace engine {

// The listener x that means there is none: every positional channel is silent.
inline constexpr int32_t NoListener = -9999;
inline constexpr int32_t SoundPositionLimit = 1000;
// Sounds of at most this many bytes are loaded whole; longer ones are streamed.
inline constexpr uint32_t WholeSoundBytes = 325760;
inline constexpr int32_t StartFadeStep = 1000;
// A fade-out ends in the pass that takes its offset below this.
inline constexpr int32_t FadeOutEnd = -5000;
// The setting that divides 44,100 samples a second for the output (1 to 4).
inline constexpr std::string_view SoundQualitySetting = "SoundQuality";
inline constexpr std::string_view SoundPackName = "Data2";

// The listener's position, set by the game every frame and read by the worker thread.
extern std::atomic<int32_t> SoundListenerX;
extern std::atomic<int32_t> SoundListenerY;
// Taken off a fading-out channel per pass when nothing else is set, and added to a fading-in one per pass; fixed at
// start-up.
extern int32_t DefaultFadeStep;
// The size up to which a sound is loaded whole, set at start-up.
extern uint32_t WholeSoundLimit;
// Program setting, set by the shell's start-up: the sound system is never initialised, so nothing plays.
extern bool DisableSounds;
// The effects volume of the interface's and the game's sounds, which the sound settings set at start-up and the
// options screen changes; -500 until then.
extern int32_t EffectsVolume;

enum SoundCommandCode : int32_t {
    SoundCodePlay = 0,
    SoundCodeStop = 1,
    SoundCodeSetPosition = 2,
    SoundCodeStopSoftly = 3,
    SoundCodeStopAll = 4,
    SoundCodeSetVolume = 5,
    SoundCodeSetFadeStep = 6,
};

// One queued request; it belongs to the queue once added and the worker frees it after running it. Commands left in
// the queue when the worker stops wait for the next worker.
struct TSoundCommand {
    std::string name;  // play: the sound's path in the pack, at most 255 characters
    bool loop = false;
    int32_t code = SoundCodePlay;
    int32_t x = 0;
    int32_t y = 0;
    int32_t soundId = 0;  // -1 for stop all
    int32_t volume = 0;
    bool fadeIn = false;
    bool positional = false;
    int32_t fadeStep = 0;
};

// One playing channel, made and freed by the worker thread.
struct TKanal {
    int32_t soundId = 0;
    uint32_t dataLength = 0;      // PCM bytes of the sound
    uint32_t streamPosition = 0;  // streams: bytes of the sound already copied into the buffer
    uint32_t bufferBytes = 0;
    uint32_t refillHalf = 0;  // streams: the half refilled last, 0 or 1
    int32_t x = 0;
    int32_t y = 0;
    platform::SoundBufferPtr buffer;
    bool whole = false;     // the whole sound lies in the buffer
    bool finished = false;  // a stream with no data left
    bool stop = false;      // stop at the next pass
    int32_t volume = 0;
    int32_t fadeOffset = 0;  // added to the volume; 0 while no fade runs
    uint8_t silenceByte = 0;
    uint32_t loopStart = 0;  // streaming loops: the loop region in PCM bytes
    uint32_t loopEnd = 0;
    bool looping = false;
    bool loopToEnd = false;  // the loop region ends at the end of the data
    bool positional = false;
    bool fadingIn = false;
    bool fadingOut = false;
    std::unique_ptr<core::TWavFile> stream;  // streams only
    int32_t fadeStep = 0;
};

class TSoundSystem;

// The worker. Each pass of its loop runs the queued commands, then the channel pass (fades, mix, stream refills),
// then the removal pass. The thread waits at most 100 ms for a command or the stop request before each pass, so fades
// advance and streams are refilled even when no command comes.
class TSfxThread {
public:
    explicit TSfxThread(TSoundSystem& system) : system_(system) {}
    // Waits for a thread still running.
    ~TSfxThread();
    TSfxThread(const TSfxThread&) = delete;
    TSfxThread& operator=(const TSfxThread&) = delete;

    // Starts the thread (normal priority).
    void Start();
    void Join();

    // The steps of the thread, for a caller that runs them on its own thread instead. Begin adopts the worker's
    // handle on the sound pack for the calling thread. Pass returns false once the worker has ended on an error:
    // "ERROR CODE: " + stage + " : " + message is then in the sound slot of the thread errors and nothing runs any
    // more. StopChannels, the step of the stop request, stops and frees every channel and forgets the pending ids.
    void Begin();
    bool Pass();
    bool StopChannels();

    bool Ended() const { return ended_; }
    int32_t Stage() const { return stage_; }

private:
    void Execute();
    // Runs `step` inside the exception guard; false when it raised, which ends the worker.
    template <class Step>
    bool Guarded(Step&& step);
    void ReleaseChannels();
    void RunCommands();
    void RunCommand(const TSoundCommand& command);
    std::unique_ptr<TKanal> StartChannel(const TSoundCommand& command);
    void ChannelPass();
    void RefillHalf(TKanal& channel, uint32_t offset);
    void RemovalPass();
    void UpdateChannelMix(TKanal& channel);

    TSoundSystem& system_;
    std::thread thread_;
    std::atomic<int32_t> stage_{0};
    bool ended_ = false;
};

class TSoundSystem {
public:
    TSoundSystem() = default;
    ~TSoundSystem();
    TSoundSystem(const TSoundSystem&) = delete;
    TSoundSystem& operator=(const TSoundSystem&) = delete;

    // Opens the current audio device at 44,100 / "SoundQuality" (1 to 4) samples a second. Nothing when it is open
    // already; a device that does not open leaves the system silent, and without it no worker ever starts.
    void Init();
    // Starts or stops the worker: on makes and starts one, off asks it to stop and waits for its end. Only records
    // the flag before Init has opened a device.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    // -1 when x or y lies outside -1000..1000. With a worker: a play command under a new id, which counts as playing
    // from now on. Without one: a name holding "dialogs\" (letter case aside) gets a timed id that plays for the
    // length of the sound, or 0 when it does not open; any other name gives 0.
    int32_t PlaySound(std::string_view name, bool positional, int32_t x, int32_t y, bool loop, int32_t volume,
                      bool fadeIn);
    int32_t PlayAt(std::string_view name, int32_t x, int32_t y, bool loop, int32_t volume, bool fadeIn) {
        return PlaySound(name, true, x, y, loop, volume, fadeIn);
    }
    int32_t Play(std::string_view name, bool loop, int32_t volume, bool fadeIn) {
        return PlaySound(name, false, 0, 0, loop, volume, fadeIn);
    }
    // A timed id is removed at once; otherwise a soft stop lets a loop play out its tail or fades the sound out.
    void Stop(int32_t id, bool soft);
    void StopSoftly(int32_t id) { Stop(id, true); }
    void StopAll();
    void SetPosition(int32_t id, int32_t x, int32_t y);
    void SetVolume(int32_t id, int32_t volume);
    void SetFadeStep(int32_t id, int32_t step);
    // A new id that counts as playing for `milliseconds` (negative: 0) of the tick count; nothing plays.
    int32_t AddTimedId(int32_t milliseconds);
    bool IsPlaying(int32_t id);
    // Stops a worker still running and lets the device go.
    void Destroy();

    bool Initialised() const { return device_ != nullptr; }
    TSfxThread* Worker() { return worker_.get(); }
    // The live channels; the worker's own, so read them only on the thread that runs its passes.
    const std::vector<std::unique_ptr<TKanal>>& Channels() const { return channels_; }

    // Tests: the workers that SetEnabled makes from now on run no thread of their own; the caller runs their passes
    // (TSfxThread::Pass) on its thread, which owns the worker's pack handle.
    void DriveWorkerByHand() { byHand_ = true; }

private:
    friend class TSfxThread;

    enum class Wake { Stop, Command, Timeout };
    Wake WaitForWork();
    void SignalCommand();
    void Queue(std::unique_ptr<TSoundCommand> command);
    void QueueSimple(int32_t code, int32_t id, int32_t a = 0, int32_t b = 0);
    std::unique_ptr<TSoundCommand> TakeCommand();
    void StopWorker();
    int32_t NextId();

    bool enabled_ = false;
    platform::AudioDevice* device_ = nullptr;
    std::unique_ptr<TSfxThread> worker_;
    bool byHand_ = false;

    // The two events, auto-reset, and whether Init made them.
    bool eventsMade_ = false;
    std::mutex signalMutex_;
    std::condition_variable signalled_;
    bool stopSignal_ = false;
    bool commandSignal_ = false;

    std::mutex commandMutex_;
    std::deque<std::unique_ptr<TSoundCommand>> commands_;

    // Guards the channel list and the pending ids; the worker alone changes the list, always holding it.
    std::mutex channelMutex_;
    std::vector<std::unique_ptr<TKanal>> channels_;
    std::vector<int32_t> pending_;

    // Main thread only.
    uint32_t lastId_ = 0;
    std::vector<std::pair<int32_t, uint32_t>> timed_;  // id, end tick
};

// The sound system of the run: none before StartSoundUnit.
TSoundSystem& SoundSystem();
bool SoundUnitStarted();
// The two handles on the sound pack: the main thread's, and the worker thread's, which each worker adopts.
core::TPak& SoundPak();
core::TPak& SoundThreadPak();

// Start-up: opens both handles on the pack (a missing one ends the program with "File not found: " + path), sets the
// whole-sound limit and the default fade step and makes the system.
void StartSoundUnit(std::string_view packName = SoundPackName);
// End of the run: destroys and frees the system, then closes both handles.
void EndSoundUnit();
// After the main window exists: unless DisableSounds is set, Init; then the worker is enabled.
void StartSoundSystem();
// Links or unlinks the sub-pack `name` on both handles, with the worker stopped meanwhile and restarted when it ran.
void LinkSoundPack(std::string_view name, bool link);

}  // namespace engine
