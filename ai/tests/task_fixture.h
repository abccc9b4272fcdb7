// The group tasks on a small world: an empty task table with the kind rows of the build, the tiny rules and a flat
// map for units, the game's built-in tables with the task table behind the group-task built-ins, mission scripts
// held in memory, and the script log (DebugLog lines and fault reports) captured.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/script_task_calls.h"
#include "ai/task_persistence.h"
#include "ai/task_table.h"
#include "core/state_table.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "script/compile_mission.h"
#include "script/group_task_calls.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/script_sources.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tiny_rules.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"

namespace ai {

// The hash of the group tasks' cells.
inline uint64_t GroupTaskTableHash() {
    core::StateHasher hasher;
    core::HashCells(hasher, GroupTaskStateCells());
    return hasher.Value();
}

// The task table's MC_COMMANDS section in its text form, written to "tasks" of the program folder (the tree's).
inline std::string SavedTasksText(const fixtures::TempTree& tree) {
    flow::GsWriter w(flow::GsMode::Text);
    w.OpenWrite("tasks");
    SaveMcCommands(w);
    w.CloseWrite();
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(tree.Root() / "tasks");
    return {bytes.begin(), bytes.end()};
}

// Reads the text of an MC_COMMANDS section into a cleared table: "" when it loads, else the read error.
inline std::string LoadTasksText(const std::string& text) {
    McClearAll();
    try {
        flow::GsReader r(flow::GsMode::Text);
        r.OpenBytes(std::vector<uint8_t>(text.begin(), text.end()), "tasks");
        if (r.ReadKeyword() != flow::kw::MC_COMMANDS) r.KeywordExpected("MC_COMMANDS");
        LoadMcCommands(r);
    } catch (const flow::EGameStateError& e) {
        return e.Text();
    }
    return "";
}

class TaskTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        sim::ResetSimulationState();
        core::ResetCells(GroupTaskStateCells());
        ResetMcKindRows();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
        zorl::SetRuntimeErrorSink([this](const std::string& line) { log.push_back(line); });
        calls_.emplace(zorl::CurrentGroupTaskCalls, zorl::SetGroupTaskCalls, &taskCalls);
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
    }
    void TearDown() override {
        zorl::ZORL_free_all();
        zorl::ZORL_forget_sources();
        sources_.reset();
        zorl::ResetScriptRuntime();
        calls_.reset();
        zorl::ResetScriptHooks();
        core::ResetCells(GroupTaskStateCells());
        ResetMcKindRows();
        world::CurrentTick = 0;
        sim::ResetSimulationState();
        WorldTest::TearDown();
    }

    // A soldier of side 1 standing on the k-th hex of the map (row by row, from 0).
    static world::tclovek& Soldier(int32_t k) {
        const int32_t y = 1 + k / 20;
        return fixtures::MakeHuman({.side = 1, .nation = 1, .x = (y + 1) / 2 + 1 + k % 20, .y = y}, 1);
    }

    // Makes the mission's only script "main" from the text; a compile error fails the test.
    void Compile(const std::string& text) {
        zorl::ZORL_free_all();
        zorl::ZORL_forget_sources();
        sources_.reset();
        sources_.emplace();
        sources_->Add("main", text);
        try {
            ASSERT_TRUE(zorl::ZORL_compile_mission());
        } catch (const zorl::CompileError& e) {
            FAIL() << e.what();
        }
    }
    // Compiles the text and runs one script step: its `starting` block runs.
    void Run(const std::string& text) {
        Compile(text);
        ++world::CurrentTick;
        zorl::ZORL_tick();
    }
    // The log so far, which is then emptied.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        lines.swap(log);
        return lines;
    }

    static McTaskSlot& SlotOf(int32_t handle) { return McTasks.slots[static_cast<size_t>(handle % McHandleStep)]; }

    std::vector<std::string> log;
    ScriptTaskCalls taskCalls;

private:
    std::optional<fixtures::ScriptSources> sources_;
    std::optional<platform::ScopedDevice<zorl::GroupTaskCalls>> calls_;
};

}  // namespace ai
