// The script's table of game state: every cell is seen by the state hash and its reset brings back the hash of a
// fresh start.
#include "script/script_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "script/builtins_explosions.h"
#include "script/builtins_interface.h"
#include "script/mission_result.h"
#include "script/mission_texts.h"
#include "script/objectives.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_state.h"
#include "script/script_tags.h"
#include "script/threads.h"
#include "script/unit_names.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace zorl {
namespace {

uint64_t ScriptCellsHash() {
    core::StateHasher hasher;
    core::HashCells(hasher, ScriptStateCells());
    return hasher.Value();
}

// One enabled trigger whose code is END.
CodeImage ImageWithOneTrigger() {
    CodeImage image;
    image.code = {Word(Op::END)};
    image.triggers.push_back(std::make_unique<ScriptBlock>());
    image.triggers[0]->enabled = true;
    return image;
}

tscriptthread* LiveThread() {
    tscriptthread* t = alloc_thread();
    t->live = true;
    return t;
}

class ScriptCellsTest : public ::testing::Test {
protected:
    ScriptCellsTest() { ResetScriptRuntime(); }
    ~ScriptCellsTest() override {
        ResetScriptRuntime();
        world::ResetWorldState();
    }
};

TEST_F(ScriptCellsTest, EveryCellChangesTheHashAndItsResetBringsBackTheFreshHash) {
    // The marked threads are told apart by their place in the list; the reset frees the threads, so each change
    // makes its own.
    const std::map<std::string, std::function<void()>> changes{
        {"ScriptsLoaded", [] { ScriptsLoaded = true; }},
        {"FirstTickDone", [] { FirstTickDone = true; }},
        {"ScriptClockOffset", [] { ScriptClockOffset = -35; }},
        {"InterruptedThread", [] { LiveThread(), InterruptedThread = LiveThread(); }},
        {"ExclusiveThread", [] { LiveThread(), ExclusiveThread = LiveThread(); }},
        {"ScriptThreads", [] { LiveThread(); }},
        {"ScriptVariables", [] { set_var_int(ScriptVariables().module.emplace_back(), 3); }},
        {"ScriptTags", [] { ZORL_set_tag(4, 1); }},
        {"UnitNames",
         [] {
             world::NewNumberedRecord<world::tclovek>(7)->ident = "Hero";
             ZORL_build_unit_names();
         }},
        // The record's values are owned: a list written into one is released by the reset.
        {"ScriptGameState", [] { set_var_empty_list(ScriptGameState.missingMedals); }},
        {"ObjectiveList",
         [] {
             AddObjective("Hold the bridge", {ObjectiveType::Main, ObjectiveNew, "bridge"});
         }},
        {"ObjectivesDisplay", [] { ObjectivesDisplay.emplace_back("TMain Objectives:"); }},
        {"MultiplayerScores", [] { MultiplayerScores[7] = -1; }},
        {"MultiplayerSettings", [] { MultiplayerSettings[29] = 1; }},
        {"PendingMapChange", [] { PendingMapChange = "__am\\m2"; }},
        {"ChangeMapRequested", [] { ChangeMapRequested = true; }},
        {"AlduriteRocketTargets", [] { AlduriteRocketTargets[2000] = 1; }},
        // The texts are in each machine's own language: left out of the hash, gone with the reset.
        {"MissionTexts", [] { MissionTextList().Add(u"Hello"); }},
        // Only this machine's medal screen reads whether it loaded the game.
        {"SavedAndLoaded", [] { SavedAndLoaded = true; }},
        // A trigger disabled by the script: the same image with one flag changed hashes apart.
        {"ScriptBlocks",
         [] {
             InstallCodeImage(ImageWithOneTrigger());
             const uint64_t enabled = ScriptCellsHash();
             MutableScriptImage().triggers[0]->enabled = false;
             EXPECT_NE(ScriptCellsHash(), enabled);
             MutableScriptImage().triggers[0]->mark = 2;
         }},
    };
    const uint64_t fresh = ScriptCellsHash();
    std::set<std::string> names;
    for (const core::StateCell& cell : ScriptStateCells()) {
        const std::string name(cell.name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "registered twice";
        const auto change = changes.find(name);
        ASSERT_NE(change, changes.end()) << "a registered cell without a change in this test";
        change->second();
        if (name == "MissionTexts" || name == "SavedAndLoaded") {
            EXPECT_FALSE(cell.hashed);
            EXPECT_EQ(ScriptCellsHash(), fresh);
            core::ResetCells(ScriptStateCells());
            EXPECT_EQ(MissionTexts, nullptr);
            EXPECT_FALSE(SavedAndLoaded);
            continue;
        }
        EXPECT_TRUE(cell.hashed);
        EXPECT_NE(ScriptCellsHash(), fresh);
        core::ResetCells(ScriptStateCells());
        EXPECT_EQ(ScriptCellsHash(), fresh);
    }
    EXPECT_EQ(names.size(), changes.size()) << "a change in this test for a cell that is not registered";
}

// A thread that ended this tick waits in the list for the next sweep; a saved game holds only the live threads, so
// the ended one counts for nothing: neither itself nor in the places of the marked threads behind it.
TEST_F(ScriptCellsTest, AnEndedThreadAwaitingTheSweepHashesAsIfSwept) {
    tscriptthread* first = LiveThread();
    tscriptthread* ended = LiveThread();
    tscriptthread* last = LiveThread();
    last->ip = 7;
    ExclusiveThread = last;
    first->ip = 3;
    ended->live = false;
    const uint64_t withEnded = ScriptCellsHash();
    ZORL_sweep_threads();
    EXPECT_EQ(ScriptCellsHash(), withEnded);
    EXPECT_EQ(ThreadList, first);
    EXPECT_EQ(first->next, last);
}

}  // namespace
}  // namespace zorl
