// zorlc: the mission-script compiler of the development tree.
//
//   zorlc FOLDER [ENTRY ...]
//       Compiles the mission folder's script sources through the game's own compile path and writes FOLDER/code.bin
//       and FOLDER/crc.bin. ENTRY is "+name" (compiled) or "-name" (listed, not compiled), in order, as a mission's
//       script list holds them; without entries every .src file of the folder is compiled, in the pack's key order.
//       On a compile or link error the message is printed as the game words it, nothing is written and the exit
//       code is 1.
//
//   zorlc run FOLDER [--ticks N] [ENTRY ...]
//       Compiles the same way without writing anything, then runs the per-tick script step once per tick from tick
//       0, on an empty world, for at most N ticks (1000 by default; it stops early once nothing is left that could
//       run). Every DebugLog line and fault report goes to standard output as "tick: line".
//
// A folder holding a map ("map.txt" or "map.bin") is refused: the map's unit identifiers and area names become
// numbers in the scripts, and an image compiled without them would differ from the game's own.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/pak.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "script/code_file.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "world/game_state.h"
#include "world/world_reset.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t DefaultTicks = 1000;

int Usage() {
    std::fprintf(stderr,
                 "usage: zorlc FOLDER [ENTRY ...]\n"
                 "       zorlc run FOLDER [--ticks N] [ENTRY ...]\n"
                 "ENTRY is +name (compiled) or -name (skipped); without entries every .src file of FOLDER is "
                 "compiled.\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorlc: %s\n", message.c_str());
    return 1;
}

struct Job {
    bool run = false;
    int32_t ticks = DefaultTicks;
    fs::path folder;
    std::vector<std::string> entries;
};

// Parses the command line; false after a message.
bool ParseArguments(const std::vector<std::string>& args, Job& job, int& exitCode) {
    size_t k = 0;
    if (k < args.size() && args[k] == "run") {
        job.run = true;
        ++k;
    }
    if (k >= args.size()) {
        exitCode = Usage();
        return false;
    }
    job.folder = args[k++];
    for (; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (job.run && arg == "--ticks") {
            int32_t n = -1;
            const std::string value = k + 1 < args.size() ? args[++k] : "";
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n < 0) {
                exitCode = Fail("--ticks needs a number of ticks, not '" + value + "'");
                return false;
            }
            job.ticks = n;
            continue;
        }
        if (arg.size() < 2 || (arg[0] != '+' && arg[0] != '-')) {
            exitCode = Fail("an entry is +name or -name, not '" + arg + "'");
            return false;
        }
        // The names become file names of the folder.
        if (!platform::IsSafeDataName(arg.substr(1))) {
            exitCode = Fail("'" + arg.substr(1) + "' is not a source name of the folder");
            return false;
        }
        job.entries.push_back(arg);
    }
    return true;
}

// Prints each line the scripts write, with the tick at which they wrote it.
void PrintScriptLine(const std::string& line) {
    std::printf("%d: %s\n", static_cast<int>(world::CurrentTick), line.c_str());
}

// Nothing can run any more: no thread, and no enabled trigger (handlers run only when the game raises events).
bool ScriptsIdle() {
    if (zorl::ThreadList != nullptr) return false;
    for (const auto& trigger : zorl::ScriptImage().triggers) {
        if (trigger->enabled) return false;
    }
    return true;
}

int Compile(const Job& job) {
    std::error_code ec;
    if (!fs::is_directory(job.folder, ec)) return Fail("no such folder: " + job.folder.string());
    const std::string folder = fs::absolute(job.folder).lexically_normal().string() + "/";

    const core::TFileList maps = core::ListFolderFiles(folder, "map.txt;map.bin", "");
    if (maps.Count() > 0) {
        return Fail(job.folder.string() + " holds a map (" + maps.Get(0).name +
                    "): the map's unit identifiers and area names are part of the compiled scripts, so the game "
                    "compiles this mission itself");
    }

    std::vector<std::string> entries = job.entries;
    if (entries.empty()) {
        const core::TFileList sources = core::ListFolderFiles(folder, "*.src", "");
        for (size_t k = 0; k < sources.Count(); ++k) {
            const std::string& name = sources.Get(k).name;
            entries.push_back("+" + name.substr(0, name.size() - 4));
        }
        if (entries.empty()) return Fail("no script sources (*.src) in " + job.folder.string());
    }

    core::InitPakSystem();
    core::TPak pak("zorlc", folder, "");
    world::ResetWorldState();
    zorl::InstallScriptTables();
    zorl::SetScriptMission(fs::path(folder).parent_path().filename().string());
    world::MissionScriptSources = entries;
    zorl::SetScriptSourceReaderHook(
        [&pak](const std::string& name) { return zorl::ReadPakScriptSource(pak, name + ".src"); });
    zorl::SetRuntimeErrorSink(PrintScriptLine);

    try {
        if (!zorl::ZORL_compile_mission()) return Fail("every entry is empty");
    } catch (const zorl::CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    if (!job.run) {
        const std::vector<uint8_t> code = zorl::WriteCodeBin(zorl::ScriptImage(), zorl::CompiledVariableNames());
        const std::vector<uint8_t> crc = zorl::WriteCrcBin();
        platform::WriteFileAtomic(fs::path(folder) / "code.bin", code);
        platform::WriteFileAtomic(fs::path(folder) / "crc.bin", crc);
        std::printf("%scode.bin: %zu code words, %zu bytes\n", folder.c_str(), zorl::ScriptImage().code.size(),
                    code.size());
        zorl::ZORL_free_all();
        return 0;
    }

    for (int32_t tick = 0; tick < job.ticks; ++tick) {
        world::CurrentTick = tick;
        zorl::ZORL_tick();
        if (ScriptsIdle()) break;
    }
    std::fflush(stdout);
    zorl::ZORL_free_all();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Job job;
    int exitCode = 0;
    if (!ParseArguments(args, job, exitCode)) return exitCode;
    try {
        return Compile(job);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
