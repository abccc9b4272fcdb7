// A mission script running on a small world: the world test's map, areas, objects and default rules, the script
// sources held in memory, the game's built-in and game-variable tables, a recording fake of the script hooks, and
// the script log (DebugLog lines and fault reports) captured with the tick counter at which each line came.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_streams.h"
#include "engine/music_cells.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_hooks.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "tests/fixtures/script_sources.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"

namespace zorl::testing {

// Records every call it gets, by member name with its arguments. A dialogue line gets the handle `dialogHandle`;
// cleaning a text drops its "~" characters; the victory screen keeps the record it was shown.
class RecordingScriptHooks final : public ScriptHooks {
public:
    void SaveQuickRestart() override { calls.emplace_back("SaveQuickRestart"); }
    void ResetGameResult() override { calls.emplace_back("ResetGameResult"); }
    int32_t PlayDialogLine(world::tmapobject& speaker, std::string_view name, std::u16string_view text,
                           bool mark) override {
        calls.push_back("PlayDialogLine(" + std::to_string(speaker.id) + ", " + std::string(name) + ", " +
                        platform::Utf16ToUtf8(text) + ", " + std::to_string(mark) + ")");
        return dialogHandle;
    }
    void PlayRadioSound(std::string_view name) override {
        calls.push_back("PlayRadioSound(" + std::string(name) + ")");
    }
    void PlayNamedSound(std::string_view name) override {
        calls.push_back("PlayNamedSound(" + std::string(name) + ")");
    }
    std::u16string CleanDialogText(std::u16string_view text) override {
        std::u16string cleaned(text);
        std::erase(cleaned, u'~');
        return cleaned;
    }
    void StopAllSounds() override { calls.emplace_back("StopAllSounds"); }
    // With the music class the scripts ask for at the time.
    void UpdateMusic(bool force) override {
        calls.push_back("UpdateMusic(" + std::to_string(force) + ") class " + std::to_string(engine::MusicClass));
    }
    void ShowVictory(const TMissionResult& result) override {
        calls.emplace_back("ShowVictory");
        victories.push_back(result);
    }

    std::vector<std::string> calls;
    int32_t dialogHandle = -1;
    std::vector<TMissionResult> victories;
};

// One line of the script log and the tick counter when it was written.
struct ScriptLogLine {
    int32_t tick = 0;
    std::string text;
    friend bool operator==(const ScriptLogLine&, const ScriptLogLine&) = default;
};

class ScriptWorldTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetScriptRuntime();
        ResetScriptHooks();
        ClearScriptGameState();
        storage_ = ValueStorageInUse();
        InstallScriptTables();
        SetRuntimeErrorSink([this](const std::string& line) { log.push_back({world::CurrentTick, line}); });
        hooksGuard_.emplace(CurrentScriptHooks, SetScriptHooks, &scriptHooks);
        SetScriptMission("test");
    }
    void TearDown() override {
        FreeScripts();
        sources.reset();
        SetScriptMission("");
        ResetScriptRuntime();
        hooksGuard_.reset();
        ResetScriptHooks();
        ClearScriptGameState();
        world::CurrentTick = 0;
        core::ResetRandomStreams();
        EXPECT_EQ(ValueStorageInUse(), storage_) << "string records or list nodes were not released";
        WorldTest::TearDown();
    }

    // Makes the mission's only source file "main" and compiles the mission (the scripts of an earlier compilation
    // freed); a compile or link error fails the test.
    void Compile(const std::string& text) {
        FreeScripts();
        sources.reset();
        sources.emplace();
        sources->Add("main", text);
        try {
            ASSERT_TRUE(ZORL_compile_mission());
        } catch (const CompileError& e) {
            FAIL() << e.what();
        }
    }

    // n game ticks: the tick counter goes up (unless the world is frozen), then the script step runs.
    void RunTicks(int n) {
        for (int k = 0; k < n; ++k) {
            if (!world::WorldFrozen) ++world::CurrentTick;
            ZORL_tick();
        }
    }

    static void FreeScripts() {
        ZORL_free_all();
        ZORL_forget_sources();
    }

    // The texts of the script log, without their ticks.
    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        for (const ScriptLogLine& line : log) texts.push_back(line.text);
        return texts;
    }

    std::optional<fixtures::ScriptSources> sources;
    RecordingScriptHooks scriptHooks;
    std::vector<ScriptLogLine> log;

private:
    std::optional<platform::ScopedDevice<ScriptHooks>> hooksGuard_;
    int64_t storage_ = 0;
};

}  // namespace zorl::testing
