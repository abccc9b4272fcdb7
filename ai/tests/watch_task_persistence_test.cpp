// The saved blocks of the attack and the patrol task: goldens of their text form, the reading of what damaged files
// may hold, the aggressive flag kept over a load, the end of a loaded task whose watch is gone, and a run with both
// tasks that is saved and loaded in the middle and goes on as the run without a load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/attack_task.h"
#include "ai/patrol_task.h"
#include "ai/tests/watch_task_fixture.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"
#include "world/map_areas.h"

namespace ai {
namespace {

using flow::GsMode;

// Saves the task section to a temporary folder, reads it back and compares what came through, for
// the attack and patrol tasks that hang on a registry. The fixture supplies the pieces: one task's
// text block, a save followed by a load into an emptied table, and a load from hand-written text.
// The tests compare golden text, table hashes, reader errors and the trace of a long run. Because
// a load is meant to meet an empty table, McClearAll comes before it wherever tasks may still be
// live.
class WatchTaskSaveTest : public WatchTaskTest {
protected:
    void SetUp() override {
        WatchTaskTest::SetUp();
        // The writer opens plain file names, so the program folder has to point at the temporary
        // tree before a test saves; SaveAndLoad then finds the file under the tree's root.
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        // The run test seeds the random streams, so they are put back here to keep one test's seed
        // out of the next.
        core::ResetRandomStreams();
        WatchTaskTest::TearDown();
    }
    // The text between "IDENT handle kind" and the task's LAST, with plain line ends.
    std::string BlockOf(int32_t handle, int32_t kind) {
        // The result starts after the IDENT line and stops right before LAST, so it ends with the
        // indentation of the LAST line; this is why the goldens close with two spaces. A task that
        // is not in the text gives an empty string.
        std::string text = SavedTasksText(tree_);
        std::erase(text, '\r');
        const std::string head = "IDENT " + std::to_string(handle) + " " + std::to_string(kind) + "\n";
        const size_t from = text.find(head);
        if (from == std::string::npos) return "";
        const size_t to = text.find("LAST", from);
        return text.substr(from + head.size(), to - from - head.size());
    }
    void SaveAndLoad(GsMode mode) {
        flow::GsWriter w(mode);
        w.OpenWrite("tasks");
        SaveMcCommands(w);
        w.CloseWrite();
        // The table is emptied between writing and reading, so whatever is found afterwards came
        // from the file and not from the state before.
        McClearAll();
        Load(platform::ReadFileBytes(tree_.Root() / "tasks"), mode);
    }
    static void Load(std::vector<uint8_t> bytes, GsMode mode) {
        flow::GsReader r(mode);
        r.OpenBytes(std::move(bytes), "tasks");
        // The section's opening keyword must be consumed here, since LoadMcCommands starts behind
        // it. A failed assertion leaves this helper only, not the test that called it.
        ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
        LoadMcCommands(r);
    }
    static void LoadText(const std::string& text) {
        Load(std::vector<uint8_t>(text.begin(), text.end()), GsMode::Text);
    }

    fixtures::TempTree tree_;
};

// The reader's error for a block, or "" when it reads.
std::string ReadError(const std::string& block) {
    // The block is placed in a patrol task (handle 2, kind 6) whose registry 256 does not exist
    // after the clearing; that alone is no error. After a successful read the task stays in the
    // table, so the caller can inspect its state.
    try {
        McClearAll();
        const std::string text = "MC_COMMANDS\nIDENT 2 6\nSPECS\nIDENT 2\nSIDE 2\nREGID 256\n" + block +
                                 "END_OF_SPECS\nLAST\nEND_OF_MC_COMMANDS\n";
        flow::GsReader r(GsMode::Text);
        r.OpenBytes(std::vector<uint8_t>(text.begin(), text.end()), "tasks");
        r.ReadKeyword();
        LoadMcCommands(r);
    } catch (const std::exception& e) {
        // The reader reports damage by throwing, and the text of the exception is what the tests
        // match.
        return e.what();
    }
    return "";
}

TEST_F(WatchTaskSaveTest, TheBlocksAreWrittenInTheirOrder) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& b = Own(16, 10);
    world::tclovek& enemy = Enemy(6, 4);
    Start("McRegistry(2, [" + GuardedCircle + "]); McAttack(5, 256, " + Ids({&a, &b}) +
          ", [12, [7, 3], [8, [4, 5, 6]], [9, 100], [6, 400]]); McPatrol(3, 256, [], [11, [2, [1, 2, 3]]]);");
    // One tick lets the registry's watch reach the attack task, which puts the enemy in the middle
    // of the circle under NEW_UNITS.
    TickTo(1);
    const std::string units = std::to_string(a.id) + " " + std::to_string(b.id);
    // A place is written as its kind and numbers: 0 for none, 1 and an area, or 2 with x, y and
    // radius. Options the script left out show their defaults, such as 250 for
    // RETREAT_LIVES_PEOPLE, while option 6 gives 400 for vehicles and option 12 turns DEADUNIT to
    // T.
    EXPECT_EQ(BlockOf(1, 5), "  IMPORTANCE 5\n  UNITS 2\n  " + units +
                                 "\n"
                                 "  SPECS\n"
                                 "    IDENT 1\n"
                                 "    SIDE 2\n"
                                 "    REGID 256\n"
                                 "    UNITS 2 " +
                                 units +
                                 "\n"
                                 "    NEW_UNITS 1 " +
                                 std::to_string(enemy.id) +
                                 "\n"
                                 "    AREA_DONT_LEAVE 0\n"
                                 "    AREA_RETREAT_PEOPLE 1 3\n"
                                 "    AREA_RETREAT_VEHICLES 2 4 5 6\n"
                                 "    ACTIVE F\n"
                                 "    OUT_OF_FUEL 100\n"
                                 "    RETREAT_LIVES_PEOPLE 250\n"
                                 "    RETREAT_LIVES_VEHICLES 400\n"
                                 "    NOSTOP F\n"
                                 "    DEADUNIT T\n"
                                 "  END_OF_SPECS\n  ");
    // Ten scans later the unseen hexes of the patrol are 12 steps old; those the side sees stay 1.
    TickTo(351);
    // The grid is the box around the guarded circle: it starts at 6 - 2 = 4 and 4 - 2 = 2 and is 2
    // * 2 + 1 = 5 hexes each way. Each cell is two hex digits, so 0C is 12, and the 00 cells are
    // the corners outside the circle. This patrol has no units, and its UNITS lines are left out.
    EXPECT_EQ(BlockOf(2, 6),
              "  IMPORTANCE 3\n"
              "  SPECS\n"
              "    IDENT 2\n"
              "    SIDE 2\n"
              "    REGID 256\n"
              "    AREA_DONT_LEAVE 2 1 2 3\n"
              "    AREA_RETREAT_PEOPLE 0\n"
              "    AREA_RETREAT_VEHICLES 0\n"
              "    OUT_OF_FUEL -1\n"
              "    RETREAT_LIVES_PEOPLE 250\n"
              "    RETREAT_LIVES_VEHICLES 250\n"
              "    FLAG 1\n"
              "    AREAS\n"
              "      4 2 5 5\n"
              "      0C0C0C0000\n"
              "      0C0C010100\n"
              "      0C0C010101\n"
              "      000C010101\n"
              "      0000010101\n"
              "    END_OF_AREAS\n"
              "  END_OF_SPECS\n  ");
}

TEST_F(WatchTaskSaveTest, EveryFieldOfTheStatesIsHashedAndReadBack) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& b = Own(16, 10);
    world::tclovek& enemy = Enemy(6, 4);
    // The options move the fields away from their defaults, so a field lost on the way through the
    // file would come back different and show in the hash or the text.
    Start("McRegistry(2, [" + GuardedCircle + "]); McAttack(5, 256, " + Ids({&a}) +
          ", [10, 12, [2, 3], [7, [1, 2, 3]], [8, 4], [9, 100], [5, 300], [6, 400]]); McPatrol(3, 256, " + Ids({&b}) +
          ", [11, [2, [1, 2, 3]], [7, 5], [8, [6, 7, 1]], [9, 7], [5, 500], [6, 600]]);");
    TickTo(1);
    // The list must hold something here, or clearing it in the "marked" change below would change
    // nothing and the hash check would fail for the wrong reason.
    ASSERT_EQ(McAttackStateOf(1)->marked, McIntList{enemy.id});
    using AttackChange = std::function<void(McAttackState&)>;
    using PatrolChange = std::function<void(McPatrolState&)>;
    // Area 9 differs from every place the script sets, so assigning it is a real change for
    // keep-in and for both retreat places.
    const zorl::McPlace other{.kind = zorl::McPlace::Kind::Area, .area = 9};
    // One entry per field: a field added to the state needs its own entry here, or nothing shows
    // that the hash covers it.
    const std::vector<std::pair<std::string, AttackChange>> attackChanges = {
        {"watch", [](McAttackState& s) { s.watch = nullptr; }},
        {"handle", [](McAttackState& s) { ++s.handle; }},
        {"side", [](McAttackState& s) { ++s.side; }},
        {"watch handle", [](McAttackState& s) { ++s.watchHandle; }},
        {"attackers", [](McAttackState& s) { s.attackers.push_back(7); }},
        {"marked", [](McAttackState& s) { s.marked.clear(); }},
        {"waiting", [](McAttackState& s) { s.waiting = !s.waiting; }},
        {"no stop", [](McAttackState& s) { s.noStop = !s.noStop; }},
        {"murder", [](McAttackState& s) { s.murder = !s.murder; }},
        {"keep-in", [&](McAttackState& s) { s.keepIn = other; }},
        {"retreat lives people", [](McAttackState& s) { ++s.retreatLivesPeople; }},
        {"retreat lives vehicles", [](McAttackState& s) { ++s.retreatLivesVehicles; }},
        {"retreat people", [&](McAttackState& s) { s.retreatPeople = other; }},
        {"retreat vehicles", [&](McAttackState& s) { s.retreatVehicles = other; }},
        {"fuel", [](McAttackState& s) { ++s.fuelLimit; }},
    };
    // The grid is tested in three ways, by its origin, by one cell and by its absence, since each
    // has to reach the hash.
    const std::vector<std::pair<std::string, PatrolChange>> patrolChanges = {
        {"watch", [](McPatrolState& s) { s.watch = nullptr; }},
        {"handle", [](McPatrolState& s) { ++s.handle; }},
        {"side", [](McPatrolState& s) { ++s.side; }},
        {"watch handle", [](McPatrolState& s) { ++s.watchHandle; }},
        {"patrollers", [](McPatrolState& s) { s.patrollers.clear(); }},
        {"keep-in", [&](McPatrolState& s) { s.keepIn = other; }},
        {"retreat lives people", [](McPatrolState& s) { ++s.retreatLivesPeople; }},
        {"retreat lives vehicles", [](McPatrolState& s) { ++s.retreatLivesVehicles; }},
        {"retreat people", [&](McPatrolState& s) { s.retreatPeople = other; }},
        {"retreat vehicles", [&](McPatrolState& s) { s.retreatVehicles = other; }},
        {"fuel", [](McPatrolState& s) { ++s.fuelLimit; }},
        {"grid origin", [](McPatrolState& s) { ++s.grid->x0; }},
        {"grid cell", [](McPatrolState& s) { ++s.grid->cells[3]; }},
        {"no grid", [](McPatrolState& s) { s.grid.reset(); }},
        {"aggressive", [](McPatrolState& s) { s.aggressive = !s.aggressive; }},
    };
    // The second pass saves what the first one loaded, so the binary form also has to carry a
    // state that came from text.
    for (const GsMode mode : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(mode == GsMode::Text ? "text" : "binary");
        const uint64_t before = GroupTaskTableHash();
        const std::string text = SavedTasksText(tree_);
        SaveAndLoad(mode);
        EXPECT_EQ(GroupTaskTableHash(), before);
        EXPECT_EQ(SavedTasksText(tree_), text);
        // The file holds the registry's handle, not a pointer, so the load has to link each task
        // to the registry that now lives under 256.
        EXPECT_EQ(McAttackStateOf(1)->watch, McRegistryOf(256));
        EXPECT_EQ(McPatrolStateOf(2)->watch, McRegistryOf(256));
    }
    // Each change of a field, made to the state as it was read, changes the hash.
    const std::string text = SavedTasksText(tree_);
    for (const auto& [name, change] : attackChanges) {
        SCOPED_TRACE("attack " + name);
        // Every change starts from a fresh load. Changes therefore do not pile up, and a
        // difference in the hash belongs to the one field just changed.
        McClearAll();
        LoadText(text);
        const uint64_t before = GroupTaskTableHash();
        change(*McAttackStateOf(1));
        EXPECT_NE(GroupTaskTableHash(), before);
    }
    for (const auto& [name, change] : patrolChanges) {
        SCOPED_TRACE("patrol " + name);
        McClearAll();
        LoadText(text);
        const uint64_t before = GroupTaskTableHash();
        change(*McPatrolStateOf(2));
        EXPECT_NE(GroupTaskTableHash(), before);
    }
}

TEST_F(WatchTaskSaveTest, AreasReadAnyCaseAndRefuseWhatNoMapHolds) {
    // The box is 3 by 2 cells, one quoted string per row. The first row yields 0a, Ff and a lone
    // 0; the second has digits for five cells where three fit.
    ASSERT_EQ(ReadError("AREAS\n4 2 3 2\n\"0a Ff0\" \"0102030405\"\nEND_OF_AREAS\n"), "");
    const McPatrolState* state = McPatrolStateOf(2);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->grid, nullptr);
    EXPECT_EQ((std::array{state->grid->x0, state->grid->y0, state->grid->width, state->grid->height}),
              (std::array{4, 2, 3, 2}));
    // Other characters are passed over, a cell without its two digits stays 0 and extra digits are ignored.
    EXPECT_EQ(state->grid->cells, (std::vector<uint8_t>{0x0a, 0xff, 0, 1, 2, 3}));
    // The block has no FLAG line, and the patrol then counts as not aggressive. The state is not
    // used beyond this point, because the next ReadError empties the table.
    EXPECT_FALSE(state->aggressive);
    // The map spans 32 columns (rows shift by half a column) and 16 rows.
    EXPECT_EQ(ReadError("AREAS\n0 0 32 0\nEND_OF_AREAS\n"), "");
    struct Case {
        const char* block;
        const char* error;
    };
    // The sizes lie just past the limits of 32 and 16 or below zero. A row list must be closed by
    // END_OF_AREAS, whether the section ends early or another keyword comes first, and ACTIVE,
    // which the attack's block holds, is refused in a patrol.
    const Case cases[] = {
        {"AREAS\n0 0 33 1\n\"00\"\nEND_OF_AREAS\n", "Bad number 33 in AREAS"},
        {"AREAS\n0 0 1 17\n", "Bad number 17 in AREAS"},
        {"AREAS\n0 0 -1 1\n", "Bad number -1 in AREAS"},
        {"AREAS\n0 0 1 1\n\"01\"\nEND_OF_SPECS\n", "Keyword 'END_OF_AREAS' expected"},
        {"AREAS\n0 0 1 1\n\"01\"\nUNITS 0\nEND_OF_AREAS\n", "Keyword 'END_OF_AREAS' expected"},
        {"ACTIVE T\n", "ACTIVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // Only a part of the message is compared, so the reader may add text around it. The block
        // is read again just to print the whole message when the check fails.
        EXPECT_NE(ReadError(c.block).find(c.error), std::string::npos) << ReadError(c.block);
    }
}

TEST_F(WatchTaskSaveTest, ALoadedTaskWhoseWatchIsGoneEndsAtItsNextTick) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& b = Own(16, 10);
    const std::string ia = std::to_string(a.id);
    const std::string ib = std::to_string(b.id);
    Compile(Handlers);
    // Both tasks name registry 512, which is not in the text. Without IMPORTANCE lines they have
    // equal priority.
    LoadText("MC_COMMANDS\nIDENT 1 5\nUNITS 1\n" + ia + "\nSPECS\nIDENT 1\nSIDE 2\nREGID 512\nUNITS 1 " + ia +
             "\nACTIVE T\nEND_OF_SPECS\nLAST\nIDENT 2 6\nUNITS 1\n" + ib +
             "\nSPECS\nIDENT 2\nSIDE 2\nREGID 512\nUNITS 1 " + ib + "\nEND_OF_SPECS\nLAST\nEND_OF_MC_COMMANDS\n");
    // The text lists the units inside the tasks; the units' own links are set here, so that the
    // end of the tasks has links to clear.
    a.taskHandle = 1;
    b.taskHandle = 2;
    ASSERT_NE(McAttackStateOf(1), nullptr);
    // A registry handle that finds no registry loads as a null watch instead of an error; the task
    // has to cope with it when it runs.
    EXPECT_EQ(McAttackStateOf(1)->watch, nullptr);
    TickTo(1);
    // Among equal priorities the higher slot runs first, so the patrol in slot 2 ends before the
    // attack in slot 1. The patrol reports through McDone and the attack through McAttackDone,
    // each with its own handle and -1.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"mc done\",2,-1]", "[\"done\",1,-1]"}));
    EXPECT_FALSE(McExists(1));
    EXPECT_FALSE(McExists(2));
    EXPECT_EQ(a.taskHandle, 0);
    EXPECT_EQ(b.taskHandle, 0);
}

// A run of 400 ticks: enemies come into the guarded circle and go, an attack task fights them and ends, an
// aggressive patrol walks the circle (its idle patrollers are made idle again now and then). With the section
// saved and loaded after a tick, in text and in binary form, the hashes, the orders and the marks stay those of the
// run without a load.
class WatchTaskRunTest : public WatchTaskSaveTest {
protected:
    void SetUp() override {
        WatchTaskSaveTest::SetUp();
        // All six soldiers start far from the circle around (6, 4), and the enemies are unseen, so
        // the watch finds nothing until WorldAt moves them.
        for (int32_t k = 0; k < 2; ++k) attackers.push_back(&Own(15 + k, 10));
        for (int32_t k = 0; k < 2; ++k) patrollers.push_back(&Own(15 + k, 12));
        for (int32_t k = 0; k < 2; ++k) enemies.push_back(&Enemy(18 + k, 14, false));
    }
    void WorldAt(int32_t t) {
        // The enemies enter at ticks 30 and 60 and leave at 100 and 130. MoveTo keeps who sees an
        // object, so they are still seen after they have left the circle.
        if (t == 30) {
            MoveTo(*enemies[0], 6, 4);
            Seen(*enemies[0], true);
        }
        if (t == 60) {
            MoveTo(*enemies[1], 7, 4);
            Seen(*enemies[1], true);
        }
        if (t == 100) MoveTo(*enemies[0], 20, 12);
        if (t == 130) MoveTo(*enemies[1], 21, 12);
        if (t % 50 == 0) {
            for (world::tclovek* unit : patrollers) world::ClearOrders(unit);
        }
    }
    std::string Line(int32_t t) {
        // The hash covers the task table; orders and marks belong to the units themselves, so they
        // are added as text. That also makes a mismatch readable, where a bare hash would not be.
        core::StateHasher hasher;
        core::HashCells(hasher, GroupTaskStateCells());
        std::string line = std::to_string(t) + " " + std::to_string(hasher.Value());
        for (const std::vector<world::tclovek*>* group : {&attackers, &patrollers}) {
            for (const world::tclovek* unit : *group) {
                for (const std::string& order : Orders(*unit)) line += " [" + order + "]";
            }
        }
        for (const world::tclovek* enemy : enemies) line += " " + std::to_string(enemy->sideMark[Watcher]);
        return line;
    }
    std::vector<std::string> RunWith(int32_t loadAt, GsMode mode) {
        McClearAll();
        // The runs can be compared because each starts alike: an empty table, the same seed,
        // enemies back at their places unseen and unmarked, and no unit linked to a task.
        core::SeedRandomStreams(1);
        for (size_t k = 0; k < enemies.size(); ++k) {
            MoveTo(*enemies[k], 18 + static_cast<int32_t>(k), 14);
            Seen(*enemies[k], false);
            enemies[k]->sideMark[Watcher] = -1;
        }
        for (world::tclovek* unit : attackers) unit->taskHandle = 0;
        for (world::tclovek* unit : patrollers) unit->taskHandle = 0;
        Compile(Handlers + "starting begin McRegistry(2, [" + GuardedCircle + ", [6, 35]]); McAttack(5, 256, " +
                Ids({attackers[0], attackers[1]}) + ", []); McPatrol(3, 256, " + Ids({patrollers[0], patrollers[1]}) +
                ", [11]); end;");
        std::vector<std::string> lines;
        for (int32_t t = 1; t <= 400; ++t) {
            // The order within a tick is fixed: the clock and the ZORL tick, then the changes to
            // the world, then the tasks. A load comes after the tasks have run, so the next tick
            // is the first to work on loaded state.
            ++world::CurrentTick;
            zorl::ZORL_tick();
            WorldAt(t);
            McTick();
            if (t == loadAt) {
                // Comparing right around the load separates a state that was read back wrongly
                // from one that drifts apart in later ticks.
                const std::string before = Line(t);
                SaveAndLoad(mode);
                EXPECT_EQ(Line(t), before);
            }
            // The trace line is taken after a possible load and is followed by the tick's events,
            // so a lost, extra or late event also breaks the comparison.
            lines.push_back(Line(t));
            for (const std::string& event : TakeLog()) lines.push_back(event);
        }
        return lines;
    }

    std::vector<world::tclovek*> attackers;
    std::vector<world::tclovek*> patrollers;
    std::vector<world::tclovek*> enemies;
};

TEST_F(WatchTaskRunTest, ALoadInTheMiddleGoesOnAsTheRunWithoutOne) {
    // Ticks count from 1, so a load at 0 does not happen and the mode has no effect; this is the
    // run the others are measured against.
    const std::vector<std::string> plain = RunWith(0, GsMode::Text);
    // The run has something to show: the patrol sees the enemies, the attack ends, the patrol walks aggressively.
    auto has = [&plain](const std::string& text) {
        return std::any_of(plain.begin(), plain.end(),
                           [&text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // These events carry 256, the registry's handle, unlike the end of a task without a watch,
    // which names the task itself.
    EXPECT_TRUE(has("[\"sees\",256,"));
    EXPECT_TRUE(has("[\"done\",256,2]"));
    EXPECT_TRUE(has("[a "));
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        // The loads fall in different phases: after the first tick, soon after each enemy has come
        // (35, 36 and 71), after both have left (150), and one tick after the patrollers' orders
        // were cleared at 250.
        for (int32_t loadAt : {1, 35, 36, 71, 150, 251}) {
            SCOPED_TRACE(std::string(mode == GsMode::Text ? "text" : "binary") + " load after tick " +
                         std::to_string(loadAt));
            EXPECT_EQ(RunWith(loadAt, mode), plain);
        }
    }
}

}  // namespace
}  // namespace ai
