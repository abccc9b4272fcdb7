// The area watch task as mission scripts run it, on a small world of side 1's enemies for a registry of side 2: when
// it scans, which enemies it keeps and for how long, what its options change, the events it raises, and a run that
// is saved and loaded on the ticks around a scan and goes on as the run without a load.
#include "ai/registry_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/task_persistence.h"
#include "ai/tests/task_fixture.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"
#include "world/occupancy.h"

namespace ai {
namespace {

using flow::GsMode;

constexpr int32_t Watcher = 2;
// The guarded circle: centre (6, 4), radius 2.
const std::string GuardedCircle = "[2, [6, 4, 2]]";
const std::string Handler =
    "on McRegistryResultChanges(task, count, sum) do DebugLog([task, count, sum]);\n"
    "on McDone(task, why) do DebugLog(['done', task, why]);\n";

class RegistryTest : public TaskTest {
protected:
    // A soldier of side 1 at the hex, seen by the watching side unless told otherwise.
    static world::tclovek& Enemy(int32_t x, int32_t y, bool seen = true) {
        world::tclovek& enemy = fixtures::MakeHuman({.side = 1, .nation = 1, .x = x, .y = y}, fixtures::tiny::Soldier);
        Seen(enemy, seen);
        return enemy;
    }
    static void Seen(world::tmapobject& object, bool seen) { object.seenBy[world::SideTeam[Watcher]] = seen ? 1 : 0; }
    // Moves the object to the hex, seen as before.
    static void MoveTo(world::tmapobject& object, int32_t x, int32_t y) {
        const auto seen = object.seenBy;
        world::RemoveObjectFromMap(object, false);
        object.x = x;
        object.y = y;
        world::PlaceObjectOnMap(object, false);
        object.seenBy = seen;
    }
    static void TakeOff(world::tmapobject& object) {
        world::RemoveObjectFromMap(object, false);
        object.placed = false;
    }
    static void PutBack(world::tmapobject& object) {
        object.placed = true;
        world::PlaceObjectOnMap(object, false);
    }
    // Runs the script's starting block with the event handlers; the first handle is 256.
    void Start(const std::string& body) { Run(Handler + "starting begin " + body + " end;"); }
    static McRegistryState& Registry(int32_t handle = 256) {
        McRegistryState* state = McRegistryOf(handle);
        EXPECT_NE(state, nullptr);
        return *state;
    }
    static int32_t Counter(const world::tmapobject& object) {
        return Registry().counters[static_cast<size_t>(object.id - 1)];
    }
    static std::vector<int32_t> Found() {
        const McRegistryState& r = Registry();
        return std::vector<int32_t>(r.foundList.begin(), r.foundList.begin() + r.foundCount);
    }
    // Runs the task table for ticks up to `last`; the ticks on which the registry scanned.
    std::vector<int32_t> TickTo(int32_t last) {
        std::vector<int32_t> scans;
        while (tick < last) {
            ++tick;
            McTick();
            if (McRegistryOf(256) != nullptr && Registry().countdown == 1) scans.push_back(tick);
        }
        return scans;
    }
    static int32_t SumOf(std::initializer_list<const world::tmapobject*> objects) {
        McStrength strength;
        for (const world::tmapobject* object : objects) McAddObjectStrength(strength, *object);
        return strength.sum;
    }
    static std::string Event(int32_t count, int32_t sum) {
        return "[256," + std::to_string(count) + "," + std::to_string(sum) + "]";
    }

    int32_t tick = 0;
};

TEST_F(RegistryTest, TheFirstScanRunsAtTheTasksFirstTickThenEveryRefreshTime) {
    Start("McRegistry(2, []);");
    EXPECT_EQ(TickTo(110), (std::vector<int32_t>{1, 36, 71, 106}));
}

TEST_F(RegistryTest, AnEnemyThatLeavesTheGuardedAreaStaysOneScanAndThenDropsOut) {
    world::tclovek& enemy = Enemy(6, 4);
    world::tclovek& unseen = Enemy(7, 4, false);
    Start("McRegistry(2, [" + GuardedCircle + "]);");
    TickTo(1);
    EXPECT_EQ(Counter(enemy), 70);
    EXPECT_EQ(Counter(unseen), 0);
    EXPECT_EQ(Found(), std::vector<int32_t>{enemy.id});
    EXPECT_EQ(Registry().foundStrength.sum, SumOf({&enemy}));
    MoveTo(enemy, 20, 12);
    TickTo(36);
    EXPECT_EQ(Counter(enemy), 35);
    EXPECT_EQ(Found(), std::vector<int32_t>{enemy.id});
    TickTo(71);
    EXPECT_EQ(Counter(enemy), 0);
    EXPECT_EQ(Found(), std::vector<int32_t>{});
    // The scan of tick 36 found what tick 1 had found: no event.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{Event(1, SumOf({&enemy})), Event(0, 0)}));
}

TEST_F(RegistryTest, AnEnemyAttackingAProtectedUnitIsKeptOutsideEveryAreaWhileSeen) {
    world::tclovek& guard =
        fixtures::MakeHuman({.side = Watcher, .nation = 2, .x = 3, .y = 2}, fixtures::tiny::Soldier);
    world::tclovek& attacker = Enemy(18, 10);
    world::tclovek& other = Enemy(19, 12);
    attacker.fireTarget = &guard;
    other.fireTarget = &attacker;  // a unit of its own side, not protected
    Start("McRegistry(2, [" + GuardedCircle + ", [4, " + std::to_string(guard.id) + "]]);");
    TickTo(1);
    EXPECT_EQ(Counter(attacker), 105);
    EXPECT_EQ(Counter(other), 0);
    // Unseen, its counter only runs down.
    Seen(attacker, false);
    TickTo(36);
    EXPECT_EQ(Counter(attacker), 70);
    Seen(attacker, true);
    TickTo(71);
    EXPECT_EQ(Counter(attacker), 105);
}

TEST_F(RegistryTest, BuildingsCountOnlyWithTheirFlagAndThenEvenWhenTheyCannotFight) {
    world::tbuilding& depot = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 6, .y = 4}, fixtures::tiny::Depot);
    Seen(depot, true);
    struct Case {
        const char* options;
        int32_t counter;
    };
    const Case cases[] = {{"", 0}, {", 9", 70}, {", 9, -9", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        McClearAll();
        tick = 0;
        Start("McRegistry(2, [" + GuardedCircle + c.options + "]);");
        TickTo(1);
        EXPECT_EQ(Counter(depot), c.counter);
    }
}

TEST_F(RegistryTest, OnlyImportantReportsTheChangesBetweenNothingAndSomething) {
    std::vector<world::tclovek*> enemies;
    for (int32_t k = 0; k < 5; ++k) enemies.push_back(&Enemy(5 + k % 3, 3 + k / 3, k < 3));
    const int32_t three = SumOf({enemies[0], enemies[1], enemies[2]});
    const int32_t five = SumOf({enemies[0], enemies[1], enemies[2], enemies[3], enemies[4]});
    struct Case {
        const char* flag;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {", 8", {Event(3, three), Event(0, 0)}},
        {"", {Event(3, three), Event(5, five), Event(3, three), Event(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        McClearAll();
        tick = 0;
        for (size_t k = 0; k < enemies.size(); ++k) {
            if (!enemies[k]->placed) PutBack(*enemies[k]);
            Seen(*enemies[k], k < 3);
        }
        Start("McRegistry(2, [" + GuardedCircle + c.flag + "]);");
        TakeLog();
        TickTo(1);  // three
        Seen(*enemies[3], true);
        Seen(*enemies[4], true);
        TickTo(36);  // five
        TakeOff(*enemies[3]);
        TakeOff(*enemies[4]);
        TickTo(71);  // three again: taken off the map, they drop out at once
        for (int32_t k = 0; k < 3; ++k) TakeOff(*enemies[static_cast<size_t>(k)]);
        TickTo(106);  // none
        EXPECT_EQ(TakeLog(), c.events);
    }
}

TEST_F(RegistryTest, ChangedOptionsTakeEffectAtTheNextScanAndLeaveTheCountdown) {
    struct Case {
        const char* name;
        int32_t refresh;
        std::vector<int32_t> scans;
    };
    const Case cases[] = {
        {"raised above the countdown: the next scan waits for it", 50, {1, 51, 101}},
        {"lowered below the countdown: it is never reached again", 5, {1}},
        {"lowered to the countdown's next value", 11, {1, 12, 23, 34, 45, 56, 67, 78, 89, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McClearAll();
        tick = 0;
        Start("McRegistry(2, []);");
        std::vector<int32_t> scans = TickTo(10);
        Start("DebugLog(McRegistryChangeOptions(256, [[1, " + std::to_string(c.refresh) + "]]));");
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"1"});
        for (int32_t t : TickTo(110)) scans.push_back(t);
        EXPECT_EQ(scans, c.scans);
    }
    Start("KillMc(256); DebugLog(McRegistryChangeOptions(256, [[1, 5]]));");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"done\",256,-1]", "0"}));
}

TEST_F(RegistryTest, OptionsSetWhatTheyNameAndPassOverTheRest) {
    Start(
        "McRegistry(2, [[1, 20], [3, 4], [4, [7, 8]], [10, 9], [5, 50], [6, 60], 7, 8, -8, 9, [7, 1], [2], [11, 3], "
        "12]);");
    const McRegistryState& r = Registry();
    EXPECT_EQ(r.refreshTime, 20);
    EXPECT_EQ(r.countdown, 20);
    EXPECT_EQ(r.areaToProtect, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 4}));
    EXPECT_EQ(r.areaToGuard, zorl::McPlace{});
    EXPECT_EQ(r.unitsToProtect.count, 2);
    EXPECT_EQ(r.unitsToProtect.ids[1], 8);
    EXPECT_EQ(r.unitsToGuard.count, 1);
    EXPECT_EQ(r.unitsToGuard.ids[0], 9);
    EXPECT_EQ(r.expireStopsToAttack, 50);
    EXPECT_EQ(r.expireLeavesArea, 60);
    EXPECT_TRUE(r.ignoreFog);
    EXPECT_FALSE(r.onlyImportant);
    EXPECT_TRUE(r.buildings);
    // A new list of units replaces the old one; the countdown stays.
    TickTo(3);
    Start("McRegistryChangeOptions(256, [[4, 5]]);");
    EXPECT_EQ(r.unitsToProtect.count, 1);
    EXPECT_EQ(r.unitsToProtect.ids[0], 5);
    EXPECT_EQ(r.countdown, 3);
}

TEST_F(RegistryTest, EndingARegistryEndsTheTasksThatWatchThroughIt) {
    Start("McRegistry(2, []); McRegistry(2, []); McCustom(1, []); McCustom(1, []); McCustom(1, []);");
    McRegistryState* first = McRegistryOf(256);
    McRegistryState* second = McRegistryOf(1);
    // Two tasks watch through the first registry and one through the second, by a row that knows their links.
    std::vector<const McKindState*> links(McSlotCount, nullptr);
    for (int32_t slot : {2, 3, 4}) McSlotAt(slot).kind = McKind::Defend;
    links[2] = first, links[3] = second, links[4] = first;
    McKindRowOf(McKind::Defend).dropWatch = [&links](int32_t slot, const McKindState* registry) {
        if (links[static_cast<size_t>(slot)] != registry) return false;
        links[static_cast<size_t>(slot)] = nullptr;
        return true;
    };
    TakeLog();
    Start("KillMc(256);");
    // The tasks on it end first, each with -2; then the registry itself, as every ended task.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"done\",2,-2]", "[\"done\",4,-2]", "[\"done\",256,-1]"}));
    EXPECT_FALSE(McExists(256));
    EXPECT_FALSE(McExists(2));
    EXPECT_TRUE(McExists(3));
    EXPECT_FALSE(McExists(4));
    EXPECT_EQ(McSlotAt(0).state, nullptr);
    // A handler that ends the registry again, and the task watching through it, finds nothing left to end.
    Run("on McDone(task, why) do begin KillMc(1); KillMc(task); DebugLog(why); end;\n"
        "starting begin KillMc(1); end;");
    const std::vector<std::string> lines = TakeLog();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "-2"), 1);
    EXPECT_FALSE(McExists(1));
    EXPECT_FALSE(McExists(3));
}

// A run of 300 ticks in which enemies come, are seen, attack and go; with the section saved and loaded after a tick
// (in text and in binary form) it goes on with the same hashes and events.
class RegistryRunTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
        guard = &fixtures::MakeHuman({.side = Watcher, .nation = 2, .x = 3, .y = 2}, fixtures::tiny::Soldier);
        for (int32_t k = 0; k < 4; ++k) enemies.push_back(&Enemy(14 + k, 8, false));
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        RegistryTest::TearDown();
    }

    // The world's changes before the tasks of the tick.
    void WorldAt(int32_t t) {
        if (t == 20) MoveTo(*enemies[0], 6, 4);
        if (t == 30) Seen(*enemies[0], true);
        if (t == 35) Seen(*enemies[1], true);
        if (t == 36) enemies[1]->fireTarget = guard;
        if (t == 90) MoveTo(*enemies[0], 20, 12);
        if (t == 120) MoveTo(*enemies[2], 7, 4);
        if (t == 121) Seen(*enemies[2], true);
        if (t == 150) enemies[1]->fireTarget = nullptr;
        if (t == 200) TakeOff(*enemies[2]);
    }
    // The hash of every tick and the events, with a save and load after tick `loadAt` (0: none).
    std::vector<std::string> RunWith(int32_t loadAt, GsMode mode) {
        McClearAll();
        for (size_t k = 0; k < enemies.size(); ++k) {
            if (!enemies[k]->placed) PutBack(*enemies[k]);
            MoveTo(*enemies[k], 14 + static_cast<int32_t>(k), 8);
            enemies[k]->fireTarget = nullptr;
            Seen(*enemies[k], false);
        }
        Compile(Handler + "starting begin McRegistry(2, [" + GuardedCircle + ", [4, " + std::to_string(guard->id) +
                "], [1, 10], [6, 25]]); McRegistry(2, [" + GuardedCircle + ", 8]); end;");
        TakeLog();
        std::vector<std::string> lines;
        for (int32_t t = 1; t <= 300; ++t) {
            ++world::CurrentTick;
            zorl::ZORL_tick();
            WorldAt(t);
            McTick();
            if (t == loadAt) {
                const uint64_t before = Hash();
                SaveAndLoad(mode);
                EXPECT_EQ(Hash(), before) << "tick " << t;
            }
            lines.push_back(std::to_string(t) + " " + std::to_string(Hash()));
            for (const std::string& event : TakeLog()) lines.push_back(event);
        }
        return lines;
    }
    void SaveAndLoad(GsMode mode) {
        flow::GsWriter w(mode);
        w.OpenWrite("tasks");
        SaveMcCommands(w);
        w.CloseWrite();
        McClearAll();
        flow::GsReader r(mode);
        r.OpenBytes(platform::ReadFileBytes(tree_.Root() / "tasks"), "tasks");
        ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
        LoadMcCommands(r);
    }
    static uint64_t Hash() {
        core::StateHasher hasher;
        core::HashCells(hasher, GroupTaskStateCells());
        return hasher.Value();
    }

    fixtures::TempTree tree_;
    world::tclovek* guard = nullptr;
    std::vector<world::tclovek*> enemies;
};

TEST_F(RegistryRunTest, ALoadOnTheTicksAroundAScanGoesOnAsTheRunWithoutOne) {
    const std::vector<std::string> plain = RunWith(0, GsMode::Text);
    // The run has something to show: both registries report.
    EXPECT_GE(std::count_if(plain.begin(), plain.end(), [](const std::string& l) { return l.rfind("[256,", 0) == 0; }),
              2);
    EXPECT_GE(std::count_if(plain.begin(), plain.end(), [](const std::string& l) { return l.rfind("[1,", 0) == 0; }),
              2);
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        for (int32_t loadAt : {1, 34, 35, 36}) {
            SCOPED_TRACE(std::string(mode == GsMode::Text ? "text" : "binary") + " load after tick " +
                         std::to_string(loadAt));
            EXPECT_EQ(RunWith(loadAt, mode), plain);
        }
    }
}

}  // namespace
}  // namespace ai
