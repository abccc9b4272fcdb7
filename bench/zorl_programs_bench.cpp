// Speed of the mission-script compiler and of whole script programs.
//
// compile: a generated source of about 2,000 lines compiled from memory through the compile driver, in lines per
// second. zorl/loop, zorl/fib, zorl/lists, zorl/index: the programs of bench/zorl/ compiled once and then run from
// their `starting` block, the time of one run each: 10^6 integer steps of a loop, fib(27) by recursion, 2,000 numbers
// joined at the end with ^, summed by for-in and read by index, and a list of 100,000 numbers read by index.
// zorl/appends_local, zorl/appends_module: 8,000 numbers joined one by one in a while loop to a list in a
// block-local variable and in a module variable, then summed.
//
// ratio/loop, ratio/fib, ratio/lists, ratio/index: each program beside its Lua 5.4 twin (same algorithm and sizes,
// the list joins as appends at the end of a table, l[#l + 1] = i), run by the
// lua5.4 program of the PATH. Each prints one line: the program's name, ZORL's time, Lua's time and "ratio" with
// ZORL's time divided by Lua's. Both times are the least CPU time of several runs, which a busy machine disturbs
// less than wall time (the runs of the two alternate, so both meet the same load), and both cover the program's run
// alone: ZORL's is taken around the run of the compiled program, Lua's by zorl/timed_run.lua inside the lua5.4 process
// around the run of the loaded twin, so neither the compile nor the start-up of lua5.4 (several milliseconds, and as
// unsteady) is counted. The twin must print the same result as the ZORL program. Without lua5.4 the line says "lua5.4
// not found" and gives only ZORL's time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "world/game_state.h"
#include "world/world_reset.h"

extern char** environ;

namespace {

// A source of `functions` functions of ten lines each, with a few module variables and a starting block.
std::string GeneratedSource(int functions, int& lines) {
    std::ostringstream s;
    s << "var total, names, last;\n";
    lines = 1;
    for (int k = 0; k < functions; ++k) {
        s << "function F" << k << "(a, b);\n"
          << "var t, u;\n"
          << "begin\n"
          << "  t := a * " << (k % 7 + 2) << " + b - total;\n"
          << "  if t > " << k << " then t := t - 10 else t := t + 1;\n"
          << "  while t > 0 do begin t := t - 3; u := u ^ t; end;\n"
          << "  case b of 1: names := 'function " << k << "'; 2..5: last := " << k << ".5; end;\n"
          << "  for u in [a, b, t] do total := total + u;\n"
          << "  result := [t, 'text " << k << "', 2.5] ^ a;\n"
          << "end;\n";
        lines += 10;
    }
    s << "starting begin total := 0; last := F0(1, 2); end;\n";
    lines += 1;
    return s.str();
}

// The scripts of one benchmark: the game's tables, an empty world, sources given by name and script lines dropped
// (the last one kept, to check a run's result).
class ScriptBench {
public:
    ScriptBench() {
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        world::ResetWorldState();
        zorl::InstallScriptTables();
        zorl::SetScriptMission("bench");
        zorl::SetRuntimeErrorSink([this](const std::string& line) { lastLine = line; });
        zorl::SetScriptSourceReaderHook([this](const std::string&) { return text; });
    }
    ~ScriptBench() {
        zorl::ZORL_free_all();
        zorl::SetScriptSourceReaderHook({});
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        world::ResetWorldState();
    }
    ScriptBench(const ScriptBench&) = delete;
    ScriptBench& operator=(const ScriptBench&) = delete;

    // Compiles `source` as the mission's one source; false after reporting the error to the state.
    bool Compile(benchmark::State& state, const std::string& source) {
        text = source;
        world::MissionScriptSources = {"+bench"};
        try {
            zorl::ZORL_compile_mission();
        } catch (const zorl::CompileError& e) {
            state.SkipWithError(e.what());
            return false;
        }
        return true;
    }

    std::string text;
    std::string lastLine;
};

void BM_Compile(benchmark::State& state) {
    ScriptBench scripts;
    int lines = 0;
    const std::string source = GeneratedSource(200, lines);
    for (auto _ : state) {
        if (!scripts.Compile(state, source)) return;
    }
    state.counters["lines"] = lines;
    state.counters["words"] = static_cast<double>(zorl::ScriptImage().code.size());
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Compile)->Name("compile")->Unit(benchmark::kMillisecond);

std::string ProgramPath(const std::string& file) {
    return std::string(TREV_BENCH_ZORL_DIR) + "/" + file;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the compiled program's starting block, to its end.
void RunStartingBlock() {
    zorl::tscriptthread* thread = zorl::alloc_thread();
    zorl::thread_start(*thread, *zorl::MutableScriptImage().startingBlock);
    zorl::ZORL_run_threads(thread);
    zorl::ZORL_sweep_threads();
}

// Runs the program's starting block once per iteration; its DebugLog line must be `expect`.
void RunZorlProgram(benchmark::State& state, const std::string& file, const std::string& expect) {
    ScriptBench scripts;
    const std::string source = FileText(ProgramPath(file));
    if (source.empty()) {
        state.SkipWithError(("cannot read " + ProgramPath(file)).c_str());
        return;
    }
    if (!scripts.Compile(state, source)) return;
    for (auto _ : state) RunStartingBlock();
    if (scripts.lastLine != expect) {
        state.SkipWithError(("the run wrote " + scripts.lastLine + ", not " + expect).c_str());
    }
}

// The lua5.4 program of the PATH, or "" when there is none.
std::string FindLua() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/lua5.4";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// The CPU time this process has spent so far, by the clock that Lua's os.clock reads.
double ProcessCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What one run of lua5.4 with `arguments` wrote to its standard output; false when it cannot be started or fails.
bool LuaOutput(const std::string& lua, const std::vector<std::string>& arguments, std::string& output) {
    std::vector<char*> argv = {const_cast<char*>(lua.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, lua.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output.clear();
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (started) waitpid(pid, &status, 0);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The CPU time in milliseconds of one run of the twin at `path`, as zorl/timed_run.lua measures it; negative when
// the run fails or its result line is not `expect`.
double TimeLuaTwin(const std::string& lua, const std::string& path, const std::string& expect) {
    std::string output;
    if (!LuaOutput(lua, {ProgramPath("timed_run.lua"), path}, output)) return -1.0;
    const std::string resultLine = expect + "\n";
    const size_t cpu = output.rfind("cpu ");
    if (cpu == std::string::npos || output.compare(0, cpu, resultLine) != 0) return -1.0;
    return std::strtod(output.c_str() + cpu + 4, nullptr) * 1000.0;
}

constexpr int ComparisonRuns = 7;

// The CPU time in milliseconds of one run of the compiled program's starting block.
double TimeZorlRun() {
    const double start = ProcessCpuMilliseconds();
    RunStartingBlock();
    return ProcessCpuMilliseconds() - start;
}

// ZORL's time and Lua's time for one program, printed as one line (see the top of the file).
void CompareWithLua(benchmark::State& state, const std::string& name, const std::string& expect) {
    ScriptBench scripts;
    const std::string source = FileText(ProgramPath(name + ".src"));
    if (source.empty()) {
        state.SkipWithError(("cannot read " + ProgramPath(name + ".src")).c_str());
        return;
    }
    if (!scripts.Compile(state, source)) return;
    // The runs of the two alternate, so that both meet the same load of a busy machine.
    const std::string lua = FindLua();
    double zorlMs = -1.0;
    double twin = -1.0;
    for (auto _ : state) {
        for (int k = 0; k < ComparisonRuns; ++k) {
            const double ms = TimeZorlRun();
            zorlMs = zorlMs < 0 ? ms : std::min(zorlMs, ms);
            if (lua.empty()) continue;
            const double luaRun = TimeLuaTwin(lua, ProgramPath(name + ".lua"), expect);
            if (luaRun < 0) {
                state.SkipWithError(
                    ("lua5.4 failed on " + ProgramPath(name + ".lua") + " or printed no " + expect).c_str());
                return;
            }
            twin = twin < 0 ? luaRun : std::min(twin, luaRun);
        }
    }
    if (scripts.lastLine != expect) {
        state.SkipWithError(("the run wrote " + scripts.lastLine + ", not " + expect).c_str());
        return;
    }
    state.counters["zorl_ms"] = zorlMs;
    if (lua.empty()) {
        std::printf("%-6s zorl %8.2f ms   lua5.4 not found\n", name.c_str(), zorlMs);
        std::fflush(stdout);
        return;
    }
    // A twin shorter than the clock's resolution counts as 0.01 ms rather than dividing by nothing.
    const double luaMs = std::max(twin, 0.01);
    state.counters["lua_ms"] = luaMs;
    state.counters["ratio"] = zorlMs / luaMs;
    std::printf("%-6s zorl %8.2f ms   lua %8.2f ms   ratio %.2f\n", name.c_str(), zorlMs, luaMs, zorlMs / luaMs);
    std::fflush(stdout);
}

struct BenchProgram {
    const char* name;
    const char* expect;  // the DebugLog line of one run
    bool twin;           // whether bench/zorl/ holds a Lua twin of the program (for ratio/)
};
const BenchProgram BenchPrograms[] = {{"loop", "21", true},
                                      {"fib", "196418", true},
                                      {"lists", "4002000", true},
                                      {"index", "35000", true},
                                      {"appends_local", "32004000", false},
                                      {"appends_module", "32004000", false}};

const bool BenchProgramsRegistered = [] {
    for (const BenchProgram& p : BenchPrograms) {
        const std::string name = p.name;
        const std::string expect = p.expect;
        benchmark::RegisterBenchmark(("zorl/" + name).c_str(), [name, expect](benchmark::State& state) {
            RunZorlProgram(state, name + ".src", expect);
        })->Unit(benchmark::kMillisecond);
        if (!p.twin) continue;
        benchmark::RegisterBenchmark(("ratio/" + name).c_str(),
                                     [name, expect](benchmark::State& state) { CompareWithLua(state, name, expect); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
