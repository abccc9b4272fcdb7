// The golden cases of the script language: each file of the golden folder holds the sources of a mission, the ticks
// to run, the events to raise and the lines the run must write (DebugLog's and the fault reports, each with its
// tick). Every case is compiled in memory through the compile driver and run through the script step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/pak_text.h"
#include "script/code_file.h"
#include "script/code_image.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/saved_script_state.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/script_sources.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"
#include "world/world_reset.h"

namespace zorl {
namespace {

struct GoldenEvent {
    int32_t tick = 0;
    std::string name;
    std::vector<int32_t> values;
};

struct GoldenCase {
    std::vector<std::pair<std::string, std::string>> sources;  // name, text
    int32_t ticks = 1;
    std::vector<GoldenEvent> events;
    std::vector<std::string> expect;
    bool expectsCompileError = false;
    std::string compileError;
};

std::vector<std::string> GoldenFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TREV_GOLDEN_DIR)) {
        if (entry.path().extension() == ".zg") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a case; a malformed one gives the reason in `error`.
GoldenCase ReadGoldenCase(const std::string& path, std::string& error) {
    GoldenCase c;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return c;
    }
    std::string section;
    std::string* source = nullptr;
    bool sawCompileError = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            std::istringstream header(line.substr(3));
            header >> section;
            source = nullptr;
            if (section == "source") {
                std::string name;
                header >> name;
                c.sources.emplace_back(name, "");
                source = &c.sources.back().second;
            } else if (section == "ticks") {
                if (!(header >> c.ticks)) error = "bad ticks line: " + line;
            } else if (section == "compile") {
                c.expectsCompileError = true;
            } else if (section != "events" && section != "expect") {
                error = "unknown section: " + line;
            }
            continue;
        }
        if (source != nullptr) {
            *source += line + "\n";
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        if (section == "events") {
            std::istringstream fields(line);
            GoldenEvent event;
            if (!(fields >> event.tick >> event.name)) error = "bad event line: " + line;
            int32_t value = 0;
            while (fields >> value) event.values.push_back(value);
            c.events.push_back(event);
        } else if (section == "expect") {
            c.expect.push_back(line);
        } else if (section == "compile" && !sawCompileError) {
            c.compileError = line;
            sawCompileError = true;
        } else {
            error = "a line outside any section: " + line;
        }
    }
    if (c.sources.empty()) error = "no source";
    return c;
}

std::string GoldenLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "    " + line + "\n";
    return text.empty() ? "    (none)\n" : text;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {
protected:
    GoldenTest() {
        ResetScriptRuntime();
        ResetScriptHooks();
        world::ResetWorldState();
        InstallScriptTables();
        storage_ = ValueStorageInUse();
        SetRuntimeErrorSink(
            [this](const std::string& line) { recorded.push_back(std::to_string(world::CurrentTick) + ": " + line); });
        SetScriptMission("golden");
    }
    ~GoldenTest() override {
        ZORL_free_all();
        ResetScriptRuntime();
        ResetScriptHooks();
        world::ResetWorldState();
        ZORL_forget_sources();
        SetScriptMission("");
        EXPECT_EQ(ValueStorageInUse(), storage_) << "string records or list nodes were not released";
    }

    // Runs the loaded scripts tick by tick with the case's events and compares what they wrote.
    void RunCase(const std::string& name, const GoldenCase& c) {
        RunTicks(name, c, 0, c.ticks);
        EXPECT_EQ(recorded, c.expect) << name << "\nexpected:\n"
                                      << GoldenLines(c.expect) << "written:\n"
                                      << GoldenLines(recorded);
    }

    // Runs the script steps of the ticks from `from` up to `to` (not included) with the case's events.
    void RunTicks(const std::string& name, const GoldenCase& c, int32_t from, int32_t to) {
        try {
            for (int32_t tick = from; tick < to; ++tick) {
                world::CurrentTick = tick;
                for (const GoldenEvent& event : c.events) {
                    if (event.tick != tick) continue;
                    int32_t number = 0;
                    ASSERT_TRUE(FindEventName(event.name, number)) << name << ": no event called " << event.name;
                    RaiseScriptEventWith(number, event.values);
                }
                ZORL_tick();
            }
        } catch (const ScriptError& e) {
            ADD_FAILURE() << name << ": the run raised " << e.what();
        }
    }

    // The case's sources as the files of a mission folder, and the entries that list them in order.
    std::vector<std::string> WriteFolder(const GoldenCase& c) {
        std::vector<std::string> entries;
        for (const auto& [source, text] : c.sources) {
            folder.Write("m/" + source + ".src", text);
            entries.push_back("+" + source);
        }
        return entries;
    }
    fixtures::ProgramRun Zorlc(std::vector<std::string> args) {
        return fixtures::RunProgram(TREV_ZORLC, args, scratch.Root());
    }

    std::vector<std::string> recorded;
    fixtures::TempTree folder;
    fixtures::TempTree scratch;

private:
    int64_t storage_ = 0;
};

TEST_P(GoldenTest, RunWritesTheExpectedLines) {
    const std::string name = GetParam();
    std::string error;
    const GoldenCase c = ReadGoldenCase(std::string(TREV_GOLDEN_DIR) + "/" + name + ".zg", error);
    ASSERT_TRUE(error.empty()) << name << ": " << error;

    fixtures::ScriptSources sources;
    for (const auto& [source, text] : c.sources) sources.Add(source, text);
    try {
        ZORL_compile_mission();
    } catch (const CompileError& e) {
        if (c.expectsCompileError) {
            EXPECT_EQ(e.what(), c.compileError) << name;
        } else {
            ADD_FAILURE() << name << ": " << e.what();
        }
        return;
    }
    ASSERT_FALSE(c.expectsCompileError) << name << " compiled, but expects: " << c.compileError;

    RunCase(name, c);
}

// Saved after the script step of any tick, compiled afresh and loaded, a program goes on writing exactly what the
// uninterrupted run writes from there on.
TEST_P(GoldenTest, SavedAtEveryTickAndResumedWritesTheSameLines) {
    const std::string name = GetParam();
    std::string error;
    const GoldenCase c = ReadGoldenCase(std::string(TREV_GOLDEN_DIR) + "/" + name + ".zg", error);
    ASSERT_TRUE(error.empty()) << name << ": " << error;
    if (c.expectsCompileError) return;

    fixtures::ScriptSources sources;
    for (const auto& [source, text] : c.sources) sources.Add(source, text);
    for (int32_t saved = 1; saved < c.ticks; ++saved) {
        SCOPED_TRACE("saved after tick " + std::to_string(saved - 1));
        recorded.clear();
        ZORL_compile_mission();
        RunTicks(name, c, 0, saved);
        const std::string text = ScriptStateText();
        const int32_t clockOffset = ScriptClockOffset;  // kept by the saved game beside the scripts

        ZORL_free_all();
        ZORL_compile_mission();
        core::PakTextFile file;
        file.Assign("zorl.txt", fixtures::Bytes(text));
        ReadScriptState(file);
        FirstTickDone = true;
        ScriptClockOffset = clockOffset;
        RunTicks(name, c, saved, c.ticks);
        EXPECT_EQ(recorded, c.expect) << name << "\nexpected:\n"
                                      << GoldenLines(c.expect) << "written:\n"
                                      << GoldenLines(recorded);
        ZORL_free_all();
    }
}

// The tool compiles the case into code.bin; loaded from there it is the same program, with the same check sums,
// and it writes the same lines.
TEST_P(GoldenTest, TheToolsImageRunsAsTheSources) {
    const std::string name = GetParam();
    std::string error;
    const GoldenCase c = ReadGoldenCase(std::string(TREV_GOLDEN_DIR) + "/" + name + ".zg", error);
    ASSERT_TRUE(error.empty()) << name << ": " << error;

    std::vector<std::string> args = {(folder.Root() / "m").string()};
    for (const std::string& entry : WriteFolder(c)) args.push_back(entry);
    const fixtures::ProgramRun run = Zorlc(args);
    if (c.expectsCompileError) {
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.err, c.compileError + "\n") << name;
        EXPECT_FALSE(std::filesystem::exists(folder.Root() / "m/code.bin")) << name;
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;

    fixtures::ScriptSources sources;
    for (const auto& [source, text] : c.sources) sources.Add(source, text);
    ZORL_compile_mission();
    const CodeSums inst = InstructionSums(ScriptImage().code);
    const CodeSums words = CodeWordSums(ScriptImage().code);
    ZORL_free_all();

    LoadCodeBinBytes(fixtures::Bytes(fixtures::ReadText(folder.Root() / "m/code.bin")));
    ScriptsLoaded = true;
    ZORL_alloc_runtime();
    const CodeSums loadedInst = InstructionSums(ScriptImage().code);
    const CodeSums loadedWords = CodeWordSums(ScriptImage().code);
    EXPECT_EQ(std::tie(loadedInst.count, loadedInst.sum, loadedInst.weighted),
              std::tie(inst.count, inst.sum, inst.weighted))
        << name;
    EXPECT_EQ(std::tie(loadedWords.count, loadedWords.sum, loadedWords.weighted),
              std::tie(words.count, words.sum, words.weighted))
        << name;
    RunCase(name, c);
}

// `zorlc run` prints the lines the harness records. It raises no events, so a case that raises some is run up to
// the tick of its first event and compared with the lines written before it.
TEST_P(GoldenTest, ZorlcRunPrintsTheExpectedLines) {
    const std::string name = GetParam();
    std::string error;
    const GoldenCase c = ReadGoldenCase(std::string(TREV_GOLDEN_DIR) + "/" + name + ".zg", error);
    ASSERT_TRUE(error.empty()) << name << ": " << error;
    int32_t ticks = c.ticks;
    for (const GoldenEvent& event : c.events) ticks = std::min(ticks, event.tick);
    std::vector<std::string> args = {"run", (folder.Root() / "m").string(), "--ticks", std::to_string(ticks)};
    for (const std::string& entry : WriteFolder(c)) args.push_back(entry);
    const fixtures::ProgramRun run = Zorlc(args);
    if (c.expectsCompileError) {
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.err, c.compileError + "\n") << name;
        EXPECT_EQ(run.out, "") << name;
        return;
    }
    std::string expected;
    for (const std::string& line : c.expect) {
        if (std::stol(line) < ticks) expected += line + "\n";
    }
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    EXPECT_EQ(run.out, expected) << name;
    EXPECT_EQ(run.err, "") << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(GoldenFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace zorl
