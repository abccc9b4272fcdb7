// tvplay: plays one sound of a sound pack through the game's sound system, to hear it as the game would play it.
//
//   tvplay PACK NAME [--loop] [--seconds S]
//
// PACK is a pack file (".TVP" is added when the name lacks it), NAME the sound's path inside it ("Effects\a.wav").
// The sound plays until it ends, or for S seconds at most (default 10); --loop plays it looping, over its loop region
// when its cue points give one. The sound device is SDL's (TREV_HEADLESS=1: the headless one). It prints the sound's
// format, then how the play ended. Errors go to standard error with a non-zero exit.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/wav_file.h"
#include "engine/pending_errors.h"
#include "engine/sound_system.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/sdl_audio.h"
#include "platform/text.h"
#include "tools/tool_usage.h"

namespace fs = std::filesystem;

namespace {

class PlayError : public platform::Error {
public:
    using platform::Error::Error;
};

constexpr std::string_view UsageText = "usage: tvplay PACK NAME [--loop] [--seconds S]\n";

int PlayUsage() {
    return tools::RefuseWithUsage(UsageText, 2);
}

// The pack name that opens the file directly: "|" + its path without ".TVP".
std::string PlayPackName(const std::string& argument) {
    std::string path = fs::absolute(argument).lexically_normal().string();
    if (path.size() >= 4 && platform::FoldUpper(path.substr(path.size() - 4)) == ".TVP") path.resize(path.size() - 4);
    std::error_code ec;
    if (!fs::is_regular_file(path + ".TVP", ec)) throw PlayError("no pack file " + path + ".TVP");
    return "|" + path;
}

int Play(const std::string& pack, const std::string& name, bool loop, double seconds) {
    core::InitPakSystem();
    engine::StartSoundUnit(PlayPackName(pack));
    struct EndUnit {
        ~EndUnit() { engine::EndSoundUnit(); }
    } endUnit;

    std::unique_ptr<core::TWavFile> wav = core::OpenWavFile(engine::SoundPak(), name, loop);
    if (!wav) throw PlayError("no sound " + name + " in " + pack);
    const core::WaveFormat& f = wav->Format();
    std::cout << name << ": " << f.samplesPerSecond << " Hz, " << f.channels << " channel(s), " << f.bitsPerSample
              << " bits, " << wav->PcmDataSize() << " bytes" << (wav->Coded() ? ", coded" : "");
    if (wav->HasLoop()) std::cout << ", loop " << wav->LoopStart() << " to " << wav->LoopEnd();
    std::cout << "\n";
    wav.reset();

    std::unique_ptr<platform::AudioDevice> device = platform::MakeAudioDevice();
    platform::SetAudioDevice(device.get());
    struct UnsetDevice {
        ~UnsetDevice() { platform::SetAudioDevice(nullptr); }
    } unsetDevice;
    engine::TSoundSystem& system = engine::SoundSystem();
    system.Init();
    if (!system.Initialised()) throw PlayError("no sound device: " + device->LastError());
    system.SetEnabled(true);

    const uint32_t limit = static_cast<uint32_t>(seconds * 1000);
    const uint32_t start = platform::GetTickCount();
    const int32_t id = system.Play(name, loop, 0, false);
    while (system.IsPlaying(id) && platform::TicksElapsed(start, platform::GetTickCount()) < limit) platform::Sleep(20);
    const uint32_t played = platform::TicksElapsed(start, platform::GetTickCount());
    const bool still = system.IsPlaying(id);
    system.StopAll();
    system.SetEnabled(false);
    if (std::optional<std::string> error = engine::ThreadErrors().Get(engine::ThreadErrorSlot::Sound))
        throw PlayError("Sound thread error:  " + *error);

    if (still) {
        std::cout << "still playing after " << played << " ms, stopped\n";
    } else {
        std::cout << "ended after " << played << " ms\n";
    }
    if (auto* sdl = dynamic_cast<platform::SdlAudioDevice*>(device.get()))
        std::cout << "the device mixed " << sdl->FramesMixed() << " output frames\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool loop = false;
    double seconds = 10;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--loop") {
            loop = true;
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0 && seconds <= 3600))
                return PlayUsage();
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) return PlayUsage();
    try {
        return Play(names[0], names[1], loop, seconds);
    } catch (const std::exception& e) {
        std::cerr << "tvplay: " << e.what() << "\n";
        return 1;
    }
}
