#include "core/log_channels.h"

#include <array>
#include <charconv>
#include <chrono>
#include <mutex>
#include <string>

#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/system_info.h"

namespace core {

std::atomic<int32_t> LogPlayerNumber{0};

namespace {

enum class Writes { Never, WithSwitch, Always };

struct ChannelKind {
    const char* fileName;
    Writes writes;
    bool atOnce;        // every line is written out at once
    bool playerSuffix;  // the name gains "_" + player number + "_.txt"
    bool inDriveRoot;   // the file lies in "C:\" instead of the program folder
};

constexpr std::array<ChannelKind, LogChannelCount> Kinds = {{
    {"UsedFiles.txt", Writes::WithSwitch, true, false, false},
    {"DX.txt", Writes::WithSwitch, true, false, false},
    {"TickStats.txt", Writes::Never, false, false, false},
    {"Engine.txt", Writes::WithSwitch, false, false, false},
    {"Multi.txt", Writes::Never, false, false, false},
    {"Multi1.txt", Writes::Never, false, false, false},
    {"Multi2.txt", Writes::WithSwitch, false, true, false},
    {"Micro.txt", Writes::Never, false, false, false},
    {"prmem.txt", Writes::WithSwitch, false, false, false},
    {"bre_mem.txt", Writes::WithSwitch, false, false, false},
    {"zorl.txt", Writes::Always, false, true, true},
    {"times.txt", Writes::WithSwitch, false, false, false},
    {"grerror.txt", Writes::WithSwitch, false, false, false},
    {"yrsel_paint.txt", Writes::WithSwitch, false, false, false},
    {"quelo.txt", Writes::WithSwitch, false, false, false},
    {"Crash.txt", Writes::Always, true, false, false},
}};

enum class FileState { Unopened, Open, Failed };

struct LogChannel {
    std::string baseName;  // the file name before the player-number suffix
    FileState state = FileState::Unopened;
    platform::OutputFile file;
    std::string buffer;
};

struct LogState {
    // Timed so that FatalError can give up on a writer stuck in a write instead of never ending the process.
    std::timed_mutex lock;
    bool named = false;
    std::array<LogChannel, LogChannelCount> channels;
};

// Never destroyed: other threads may still write while the process ends.
LogState& TheLogState() {
    static LogState* state = new LogState;
    return *state;
}

std::atomic<bool> debugLogSwitch{false};

// With the lock held.
void FormNames(LogState& state, std::string_view computerName) {
    const std::string folder = platform::ProgramFolder();
    for (int i = 0; i < LogChannelCount; ++i) {
        std::string name = Kinds[i].inDriveRoot ? std::string("C:\\") : folder;
        name += "LOG_";
        name += computerName;
        name += '_';
        name += Kinds[i].fileName;
        state.channels[i].baseName = std::move(name);
    }
    state.named = true;
}

// Writes out and empties a channel's buffer. The buffer is emptied even when the write fails: a failed write is
// ignored, and the lines must not pile up to be written again after the next line.
void WriteOut(LogChannel& channel) {
    std::string out;
    out.swap(channel.buffer);
    channel.file.Write(out);
}

// Steps after the lock is taken; may raise, the caller swallows it.
void AppendLocked(LogState& state, int index, std::string_view text, bool flushNow) {
    if (!state.named) FormNames(state, platform::ComputerName());
    LogChannel& channel = state.channels[index];
    const ChannelKind& kind = Kinds[index];
    if (channel.state == FileState::Failed) return;
    if (channel.state == FileState::Unopened) {
        try {
            std::string name = channel.baseName;
            if (kind.playerSuffix) name += "_" + std::to_string(LogPlayerNumber.load()) + "_.txt";
            channel.file = platform::OutputFile::Open(platform::ResolveForCreate(name), platform::OpenMode::Create);
            channel.state = FileState::Open;
        } catch (...) {
            // No retry: the channel stays silent for the rest of the run.
            channel.state = FileState::Failed;
            return;
        }
    }
    channel.buffer.append(text);
    channel.buffer.append("\r\n");
    if (kind.atOnce || channel.buffer.size() > LogBufferLimit || flushNow) WriteOut(channel);
}

std::string Hex8(uint32_t value) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = Digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace

void InitLogChannels() {
    InitLogChannels(platform::ComputerName());
}

void InitLogChannels(std::string_view computerName) {
    LogState& state = TheLogState();
    std::lock_guard<std::timed_mutex> guard(state.lock);
    FormNames(state, computerName);
}

void SwitchOnDebugLog() {
    debugLogSwitch.store(true);
}

bool DebugLogSwitch() {
    return debugLogSwitch.load();
}

void WriteLog(uint8_t channel, std::string_view text, bool flushNow) noexcept {
    if (channel < 1 || channel > LogChannelCount) return;
    const int index = channel - 1;
    // The filters run before the lock is taken.
    if (Kinds[index].writes == Writes::Never) return;
    if (Kinds[index].writes == Writes::WithSwitch && !debugLogSwitch.load()) return;
    try {
        LogState& state = TheLogState();
        std::lock_guard<std::timed_mutex> guard(state.lock);
        try {
            AppendLocked(state, index, text, flushNow);
        } catch (...) {
        }
    } catch (...) {
    }
}

void FlushAllLogs() noexcept {
    for (int i = 0; i < LogChannelCount; ++i) {
        bool pending = false;
        try {
            LogState& state = TheLogState();
            std::lock_guard<std::timed_mutex> guard(state.lock);
            pending = !state.channels[i].buffer.empty();
        } catch (...) {
        }
        if (pending) WriteLog(static_cast<uint8_t>(i + 1), "", true);
    }
}

void ShutdownLogChannels() noexcept {
    FlushAllLogs();
}

void LogDXResult(uint32_t code, std::string_view text) noexcept {
    try {
        std::string line(text);
        if (code == 0) {
            line += " OK.";
        } else if (code != 0xFFFFFFFFu) {
            line += Hex8(code);
            line += ' ';
            // The difference wraps in 32 bits and reads as a signed number.
            const auto number = static_cast<int32_t>(code - 0x88760000u);
            char digits[16];
            auto result = std::to_chars(digits, digits + sizeof digits, number);
            line.append(digits, result.ptr);
        }
        WriteLog(LogDX, line);
    } catch (...) {
    }
}

bool ShowWarning(bool show, std::string_view text) {
    if (show) {
        platform::ShowMessageBox("WARNING: " + std::string(text), "Warning", platform::BoxButtons::Ok);
    }
    return show;
}

void FatalError(std::string_view text) {
    try {
        LogState& state = TheLogState();
        std::unique_lock<std::timed_mutex> guard(state.lock, std::chrono::seconds(2));
        if (guard.owns_lock()) {
            for (LogChannel& channel : state.channels) {
                if (channel.state != FileState::Open || channel.buffer.empty()) continue;
                try {
                    WriteOut(channel);
                } catch (...) {
                }
            }
            // The message stays in the crash log as well as in the box, which may have shown on no screen.
            try {
                AppendLocked(state, LogCrash - 1, "Fatal error: " + std::string(text), true);
            } catch (...) {
            }
        }
    } catch (...) {
    }
    platform::FatalExit(std::string(text), FatalErrorExitCode);
}

void ResetLogChannels() {
    LogState& state = TheLogState();
    std::lock_guard<std::timed_mutex> guard(state.lock);
    for (LogChannel& channel : state.channels) {
        channel = LogChannel();
    }
    state.named = false;
    debugLogSwitch.store(false);
    LogPlayerNumber.store(0);
}

}  // namespace core
