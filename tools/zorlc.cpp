// zorlc: the mission-script compiler of the development tree.
//
//   zorlc [--rules TREE] FOLDER [ENTRY ...]
//       Compiles the mission folder's script sources through the game's own compile path and writes FOLDER/code.bin
//       and FOLDER/crc.bin. ENTRY is "+name" (compiled) or "-name" (listed, not compiled), in order, as a mission's
//       script list holds them; without entries every .src file of the folder is compiled, in the pack's key order.
//       On a compile or link error the message is printed as the game words it, nothing is written and the exit
//       code is 1.
//
//   zorlc run [--rules TREE] [--ticks N] FOLDER [ENTRY ...]
//       Compiles the same way without writing anything, then runs the per-tick script step once per tick from tick
//       0, on an empty world, for at most N ticks (1000 by default; it stops early once nothing is left that could
//       run). Every DebugLog line and fault report goes to standard output as "tick: line".
//
// The options may stand anywhere after "run"; --help (or -h) prints the usage.
//
// A folder holding a map ("map.txt" or "map.bin") is compiled against that map: its unit identifiers and area names
// become numbers in the scripts, and an image compiled without them would differ from the game's own. The rules are
// read from TREE (a folder laid out as the game pack, holding data\gameinit\); without --rules from the game pack's
// tree of the build zorlc belongs to (packs/game beside its bin folder), and when there is none the folder is refused.
// The map is loaded as a mission start loads it: the description's MAP ("map.txt" without a description), read from
// its binary twin when the folder holds one. A twin older than its text map is made again first (as tvmission bin
// makes it), so that the scripts never see a map that is no longer the text's.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/pak.h"
#include "core/text_sources.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_file.h"
#include "gameflow/mission_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "script/code_file.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "tools/mission_twin.h"
#include "world/game_state.h"
#include "world/rules_loader.h"
#include "world/world_reset.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t DefaultTicks = 1000;

int Usage(FILE* to) {
    std::fprintf(to,
                 "usage: zorlc [--rules TREE] FOLDER [ENTRY ...]\n"
                 "       zorlc run [--rules TREE] [--ticks N] FOLDER [ENTRY ...]\n"
                 "ENTRY is +name (compiled) or -name (skipped); without entries every .src file of FOLDER is "
                 "compiled.\n"
                 "--rules TREE the rules' tree a folder holding a map is compiled with (the build's game pack tree\n"
                 "             by default).\n"
                 "--ticks N    (run) runs the scripts for at most N ticks (1000).\n");
    return to == stdout ? 0 : 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "zorlc: %s\n", message.c_str());
    return 1;
}

struct Job {
    bool run = false;
    int32_t ticks = DefaultTicks;
    fs::path folder;
    fs::path rules;  // empty: the build's default tree, when there is one
    std::vector<std::string> entries;
};

// Parses the command line: "run" first, the options anywhere after it, then the folder and the entries in order.
// False after a message (or the usage, asked for with --help).
bool ParseArguments(const std::vector<std::string>& args, Job& job, int& exitCode) {
    size_t k = 0;
    if (k < args.size() && args[k] == "run") {
        job.run = true;
        ++k;
    }
    bool haveFolder = false;
    for (; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--help" || arg == "-h") {
            exitCode = Usage(stdout);
            return false;
        }
        if (arg == "--rules") {
            if (k + 1 >= args.size()) {
                exitCode = Fail("--rules needs the folder of the rules' tree");
                return false;
            }
            job.rules = args[++k];
            continue;
        }
        if (arg == "--ticks") {
            if (!job.run) {
                exitCode = Fail("--ticks is an option of zorlc run");
                return false;
            }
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
        if (!haveFolder) {
            job.folder = arg;
            haveFolder = true;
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
    if (!haveFolder) {
        exitCode = Usage(stderr);
        return false;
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

// The map a mission start loads: the description's MAP, or "map.txt" when the folder has no description.
std::string MissionMapName(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_regular_file(folder / "description.txt", ec)) return "map.txt";
    return flow::DescriptionMapName(platform::ReadFileBytes(folder / "description.txt")).value_or("map.txt");
}

// Reads the rules of the tree and loads the folder's map as a mission start does; the files of the folder come from
// the disk, all else from the tree.
void LoadMissionMap(const std::string& folder, core::TPak& rulesPak) {
    core::SetGamePakEntryReader([folder, &rulesPak](std::string_view name) -> core::EntryBytes {
        if (name.starts_with(folder)) {
            // Found as the packs find names, without regard to case.
            const std::optional<fs::path> path = platform::ResolveExisting(name);
            std::error_code ec;
            if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
            return platform::ReadFileBytes(*path);
        }
        return rulesPak.ReadFileBuffer(name);
    });
    world::LoadGameRules();
    const std::string mapName = MissionMapName(folder);
    if (!platform::IsSafeDataName(mapName)) throw platform::Error("'" + mapName + "' is not a map of the folder");
    flow::LoadMissionMap(folder, mapName);
    // The map made ready as a mission's start makes it (the terrain, the movement data, the border classes): the
    // scripts' placements are then those of the game.
    flow::FinishMissionStart();
}

// The game pack's tree of the build this zorlc belongs to (build/packs/game beside build/bin), when it holds the
// rules; empty otherwise.
fs::path DefaultRulesTree() {
    const fs::path tree = (fs::path(platform::ExecutableFolder()) / ".." / "packs" / "game").lexically_normal();
    std::error_code ec;
    return fs::is_directory(tree / "data" / "gameinit", ec) ? tree : fs::path();
}

// The modification time of an existing file of the folder (its name found as the packs find it), none when the
// folder holds no such file.
std::optional<fs::file_time_type> FileTime(const std::string& folder, const std::string& name) {
    const std::optional<fs::path> path = platform::ResolveExisting(folder + name);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
    const fs::file_time_type time = fs::last_write_time(*path, ec);
    if (ec) return std::nullopt;
    return time;
}

// Makes the binary twin of the folder's map again when it is older than the text map; a twin made from the text
// would load another map than the text's once the text has changed.
void RenewStaleTwin(const std::string& folder, const fs::path& rules) {
    const std::string mapName = MissionMapName(folder);
    const std::string twinName = flow::MissionMapTwinName(mapName);
    const std::optional<fs::file_time_type> mapTime = FileTime(folder, mapName);
    const std::optional<fs::file_time_type> twinTime = FileTime(folder, twinName);
    if (!mapTime || !twinTime || *twinTime >= *mapTime) return;
    const std::vector<uint8_t> twin = tools::MakeMissionMapTwin(rules, folder, mapName);
    platform::WriteFileAtomic(*platform::ResolveExisting(folder + twinName), twin);
    std::fprintf(stderr, "zorlc: %s%s was older than %s: made again\n", folder.c_str(), twinName.c_str(),
                 mapName.c_str());
}

int Compile(const Job& job) {
    std::error_code ec;
    if (!fs::is_directory(job.folder, ec)) return Fail("no such folder: " + job.folder.string());
    const std::string folder = fs::absolute(job.folder).lexically_normal().string() + "/";
    if (!job.rules.empty() && !fs::is_directory(job.rules, ec)) return Fail("no such folder: " + job.rules.string());

    fs::path rules;
    const core::TFileList maps = core::ListFolderFiles(folder, "map.txt;map.bin", "");
    if (maps.Count() > 0) {
        rules = job.rules.empty() ? DefaultRulesTree() : job.rules;
        if (rules.empty()) {
            return Fail(job.folder.string() + " holds a map (" + maps.Get(0).name +
                        "): the map's unit identifiers and area names are part of the compiled scripts; name the "
                        "rules' tree they are loaded with: --rules TREE (a folder laid out as the game pack)");
        }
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
    if (!rules.empty()) RenewStaleTwin(folder, rules);
    core::TPak pak("zorlc", folder, "");
    world::ResetWorldState();
    zorl::InstallScriptTables();
    std::unique_ptr<core::TPak> rulesPak;
    if (!rules.empty()) {
        rulesPak = std::make_unique<core::TPak>("rules", fs::absolute(rules).lexically_normal().string() + "/", "");
        LoadMissionMap(folder, *rulesPak);
    }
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
