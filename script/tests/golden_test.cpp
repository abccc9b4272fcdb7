// The golden cases of the script language: each file of the golden folder holds the sources of a mission, the ticks
// to run, the events to raise and the lines the run must write (DebugLog's and the fault reports, each with its
// tick). Every case is compiled in memory through the compile driver and run through the script step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "tests/fixtures/script_sources.h"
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

    std::vector<std::string> recorded;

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

    try {
        for (int32_t tick = 0; tick < c.ticks; ++tick) {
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
    EXPECT_EQ(recorded, c.expect) << name << "\nexpected:\n"
                                  << GoldenLines(c.expect) << "written:\n"
                                  << GoldenLines(recorded);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(GoldenFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace zorl
