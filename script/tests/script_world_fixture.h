// A mission script running on a small world: the world test's map, areas, objects and default rules, the script
// sources held in memory, the game's built-in and game-variable tables, a recording fake of the script hooks, and
// the script log (DebugLog lines and fault reports) captured with the tick counter at which each line came.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/random_streams.h"
#include "engine/exclamation_switches.h"
#include "engine/music_cells.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/objectives.h"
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
#include "world/object_records.h"

namespace zorl::testing {

// Records every call it gets, by member name with its arguments. A dialogue line gets the handle `dialogHandle`;
// cleaning a text drops its "~" characters; the victory screen keeps the record it was shown; the objectives window
// keeps the display list it was opened with. The campaign store answers from `storedInts` (variables) and
// `storedCharacters` (identifier: the number of characters, each fetched as a man named identifier + k of class
// 1); the team form's panels from `teamPanels` and the reward form's choices from `skillChoices`.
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
    void PlaySoundFile(std::string_view name) override { calls.push_back("PlaySoundFile(" + std::string(name) + ")"); }
    bool IsMusicPlaying() override { return musicPlaying; }
    void SetGammaRamp(int32_t brightness, int32_t gamma) override {
        calls.push_back("SetGammaRamp(" + std::to_string(brightness) + ", " + std::to_string(gamma) + ")");
    }
    int32_t StoredBrightness() override { return brightness; }
    int32_t StoredGamma() override { return gamma; }
    void CloseMainWindow() override { calls.emplace_back("CloseMainWindow"); }
    void ShowMissionObjectives() override {
        calls.emplace_back("ShowMissionObjectives");
        shownObjectives.push_back(ObjectivesDisplay);
    }

    bool StoreVariable(std::string_view name, const tvar& value, int32_t set) override {
        return Store("StoreVariable(" + std::string(name) + ", " + var_to_string(value), set);
    }
    bool FetchStoredVariable(std::string_view name, tvar& target, int32_t set) override {
        Store("FetchStoredVariable(" + std::string(name), set);
        const auto found = storedInts.find(std::string(name));
        if (found == storedInts.end()) return false;
        set_var_int(target, found->second);
        return true;
    }
    bool HasStoredVariable(std::string_view name, int32_t set) override {
        Store("HasStoredVariable(" + std::string(name), set);
        return storedInts.contains(std::string(name));
    }
    bool DeleteStoredVariable(std::string_view name, int32_t set) override {
        return Store("DeleteStoredVariable(" + std::string(name), set);
    }
    bool StoreCharacters(std::string_view identifier, const tvar& list, int32_t set) override {
        return Store("StoreCharacters(" + std::string(identifier) + ", " + var_to_string(list), set);
    }
    int32_t CountStoredCharacters(std::string_view identifier, int32_t set) override {
        Store("CountStoredCharacters(" + std::string(identifier), set);
        const auto found = storedCharacters.find(std::string(identifier));
        return found != storedCharacters.end() ? found->second : 0;
    }
    bool FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k,
                              int32_t set) override {
        Store("FetchStoredCharacter(" + std::string(identifier) + ", " + std::to_string(k), set);
        const auto found = storedCharacters.find(std::string(identifier));
        if (found == storedCharacters.end() || k > found->second) return false;
        target.name = std::string(identifier) + std::to_string(k);
        target.humanClass = 1;
        target.gender = 1;
        target.nation = 1;
        target.lives = 1000;
        return true;
    }
    bool HasStoredCharacters(std::string_view identifier, int32_t set) override {
        Store("HasStoredCharacters(" + std::string(identifier), set);
        return storedCharacters.contains(std::string(identifier));
    }
    bool DeleteStoredCharacters(std::string_view identifier, int32_t set) override {
        return Store("DeleteStoredCharacters(" + std::string(identifier), set);
    }
    void SaveCampaignStore(std::string_view path, int32_t set, bool packed) override {
        calls.push_back("SaveCampaignStore(" + std::string(path) + ", " + std::to_string(set) + ", " +
                        std::to_string(packed) + ")");
    }

    void ClearTeamForm(std::string_view title, int32_t first, int32_t second) override {
        calls.push_back("ClearTeamForm(" + std::string(title) + ", " + std::to_string(first) + ", " +
                        std::to_string(second) + ")");
    }
    void AddTeamCharacter(int32_t panel, int32_t unit, bool chosen, bool marked) override {
        calls.push_back("AddTeamCharacter(" + std::to_string(panel) + ", " + std::to_string(unit) + ", " +
                        std::to_string(chosen) + ", " + std::to_string(marked) + ")");
    }
    void EnableTeamOption(int32_t option, std::optional<int32_t> a, std::optional<int32_t> b) override {
        auto text = [](std::optional<int32_t> v) { return v ? std::to_string(*v) : std::string("-"); };
        calls.push_back("EnableTeamOption(" + std::to_string(option) + ", " + text(a) + ", " + text(b) + ")");
    }
    void RunTeamForm() override { calls.emplace_back("RunTeamForm"); }
    std::vector<int32_t> TeamPanel(int32_t panel) override {
        const auto found = teamPanels.find(panel);
        return found != teamPanels.end() ? found->second : std::vector<int32_t>{};
    }
    void ClearSkillsForm(std::string_view text) override {
        calls.push_back("ClearSkillsForm(" + std::string(text) + ")");
    }
    void AddSkillsCharacter(int32_t unit, int32_t points) override {
        calls.push_back("AddSkillsCharacter(" + std::to_string(unit) + ", " + std::to_string(points) + ")");
    }
    void RunSkillsForm() override {
        calls.emplace_back("RunSkillsForm");
        exclamationsOffInSkillsForm = engine::ExclamationsOff;
    }
    int32_t SkillsFormResultOf(int32_t unit) override {
        const auto found = skillChoices.find(unit);
        return found != skillChoices.end() ? found->second : 0;
    }

    std::vector<std::string> calls;
    bool exclamationsOffInSkillsForm = false;
    int32_t dialogHandle = -1;
    std::vector<TMissionResult> victories;
    bool musicPlaying = false;
    int32_t brightness = 0;
    int32_t gamma = 0;
    std::vector<std::vector<std::string>> shownObjectives;
    std::map<std::string, int32_t> storedInts;
    std::map<std::string, int32_t> storedCharacters;
    bool storeAnswer = false;  // what the store's writes and deletes answer
    std::map<int32_t, std::vector<int32_t>> teamPanels;
    std::map<int32_t, int32_t> skillChoices;

private:
    // Records a store call, closed with its set.
    bool Store(const std::string& call, int32_t set) {
        calls.push_back(call + ", " + std::to_string(set) + ")");
        return storeAnswer;
    }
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
