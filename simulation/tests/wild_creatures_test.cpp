// The wild creatures: what an apeman fears and is drawn to, its calm, its taming and its approach to the tamer;
// the tiger that flees, the tamed tiger that guards and follows its master; the Mastodont tamed by a desert warrior;
// the creature a tamer would tame; and a long run of all of them that comes out the same twice.
#include "simulation/wild_creatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "simulation/target_actions.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/boarding.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t CreatureRow = 20;

class WildCreaturesTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        Fresh();
    }
    void TearDown() override {
        SetSideMessageHook({});
        core::ResetTextTable();
        SimulationTest::TearDown();
    }

    // An empty bare map on the tiny rules, with the desert warrior and the phororhacos classes, the taming pace at
    // 100 and the two texts of a taming; the side messages are recorded.
    void Fresh() {
        ResetWorldState();
        ResetSimulationState();
        fixtures::LoadTinyRules();
        MakeBareMap(60, 40);
        DefHuman.humanClass[HumanClass::DesertWarrior].classType = ClassType::Noble;
        DefHuman.humanClass[HumanClass::Phororhacos].classType = 7;
        Upgrades[42].level = {100, 100, 100, 100};
        Upgrades[UpgradeEntry::HumanSight].level = {9, 9, 9, 9};
        core::LoadTextTable(core::BuildTextTable("386\tTamed\n461\tcreature tamed\n", "test"), "test");
        messages.clear();
        SetSideMessageHook([this](std::u16string_view text, int32_t, bool) { messages.emplace_back(text); });
        // The reset put back the neutral hooks: the recording ones go in again.
        SetWorldHooks(&RecordHooks());
        RecordHooks().ClearCalls();
    }

    static tclovek* Creature(int32_t humanClass, int32_t x, int32_t y) {
        tclovek* c = Human({0, 0, x, y, 0}, humanClass);
        if (c != nullptr) c->aggressivity = 0;
        return c;
    }
    // A Mastodont without rider: a one-driver vehicle whose driver leaves and goes.
    static tvehicle* Mastodont(int32_t side, int32_t x, int32_t y) {
        tvehicle* m = Vehicle({side, 0, x, y, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        if (m == nullptr) return nullptr;
        if (tclovek* rider = m->driver.get()) {
            LeaveVehicle(*rider, x, y + 4);
            RemoveGameObject(*rider, false);
        }
        m->chassis = MastodonChassis;
        m->vehicleType = VehicleType::Mastodont;
        return m;
    }
    // A human working on the creature: activity 35 on it and the order `T` first.
    static void Taming(tclovek& tamer, tmapobject& creature) {
        tamer.activity = actTame;
        tamer.activityValue1 = 40;
        tamer.actionTarget = ObjectRef(&creature);
        OrderNode* order = AddOrder(tamer, true);
        order->letter = 'T';
        order->target = ObjectRef(&creature);
    }
    static OrderNode* Give(tmapobject& unit, uint8_t letter, tmapobject* target, bool flag) {
        OrderNode* order = AddOrder(unit, flag);
        order->letter = letter;
        order->target = ObjectRef(target);
        return order;
    }
    // CurrentTick := the next tick on which the creature scans.
    static void ToScanTick(const tmapobject& creature) {
        do {
            ++CurrentTick;
        } while ((CurrentTick + creature.id) % 10 != 0);
    }
    bool Called(fixtures::HookGroup group, const std::string& call) {
        const std::vector<std::string> calls = RecordHooks().Calls(group);
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    bool Posted(int32_t text) const {
        return std::find(messages.begin(), messages.end(), core::GetText(text)) != messages.end();
    }
    static std::string Number(const tmapobject& o) { return "#" + std::to_string(o.id); }
    static bool LoggedTamed() {
        if (MessageLog == nullptr) return false;
        return std::any_of(MessageLog->begin(), MessageLog->end(),
                           [](const TDialogLog& line) { return line.text.rfind(u"Tamed: ", 0) == 0; });
    }

    std::vector<std::u16string> messages;
};

// ---------------------------------------------------------------------------------------------------------------
// The apeman

// What one object at d hexes along the apeman's row adds to its fear and attraction, and whether it is the threat
// or the tamer candidate. Weights: 1 up to 4 hexes, then 0.2 less a hex, 0 at 9.
TEST_F(WildCreaturesTest, AnApemanWeighsWhatItSees) {
    struct Case {
        const char* name;
        int32_t humanClass;  // 0: a one-hex building
        int32_t d;
        bool crawl;
        char order;     // the object's first order, or 0
        int32_t skill;  // the scientific skill level
        int32_t fear, attraction;
        bool threat, tamer;
    };
    // Factor of skill 5: 1.08^5 = 1.4693; 10 x = 14.69 -> 15, 15 x = 22.04 -> 22.
    const Case cases[] = {
        {"soldier at 3", tiny::Soldier, 3, false, 0, 0, 25, 0, true, false},
        {"soldier at 8", tiny::Soldier, 8, false, 0, 0, 5, 0, true, false},
        {"soldier at 9", tiny::Soldier, 9, false, 0, 0, 0, 0, true, false},
        {"crawling soldier at 1", tiny::Soldier, 1, true, 0, 0, 0, 0, true, false},
        {"engineer at 5", tiny::Engineer, 5, false, 0, 0, 8, 0, true, false},
        {"building at 6", 0, 6, false, 0, 0, 30, 0, false, false},
        {"taming scientist at 7", tiny::Scientist, 7, false, 'T', 5, -22, 15, true, true},
        {"taming scientist at 2, no skill", tiny::Scientist, 2, false, 'T', 0, -15, 10, true, true},
        {"attacking scientist at 6", tiny::Scientist, 6, false, 'A', 0, 15, 0, true, false},
        {"idle scientist", tiny::Scientist, 2, false, 0, 0, 0, 0, true, false},
        {"tiger", tiny::Tiger, 2, false, 0, 0, 0, 0, false, false},
    };
    tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
    ASSERT_NE(apeman, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmapobject* other = nullptr;
        if (c.humanClass == 0) {
            other = Building({1, tiny::NationA, 20 + c.d, CreatureRow, 0}, tiny::Bunker);
        } else {
            tclovek* human = Human({1, tiny::NationA, 20 + c.d, CreatureRow, 0}, c.humanClass);
            ASSERT_NE(human, nullptr);
            human->crawl = c.crawl;
            human->skillLevel[4] = static_cast<uint8_t>(c.skill);
            if (c.order == 'T') Taming(*human, *apeman);
            if (c.order == 'A') Give(*human, 'A', apeman, true);
            other = human;
        }
        ASSERT_NE(other, nullptr);
        const ApemanScan scan = ScanForApeman(*apeman);
        EXPECT_EQ(scan.fear, c.fear);
        EXPECT_EQ(scan.attraction, c.attraction);
        EXPECT_EQ(scan.threat == other, c.threat);
        EXPECT_EQ(scan.tamer == other, c.tamer);
        RemoveGameObject(*other, false);
    }
}

// Another apeman counts by its state, whatever its distance; a badly hurt one frightens.
TEST_F(WildCreaturesTest, AnotherApemanCountsByItsState) {
    struct Case {
        const char* name;
        int32_t state;
        int32_t lives;
        int32_t fear, attraction;
    };
    const Case cases[] = {
        {"calm", CreatureState::Calm, 1000, -10, 0},
        {"fleeing", CreatureState::Fleeing, 1000, 0, -10},
        {"drawn to a tamer, high bytes set", 0x300 | CreatureState::DrawnToTamer, 1000, 0, 10},
        {"attacking", CreatureState::Attacking, 1000, 0, -20},
        {"hurt", CreatureState::DrawnToTamer, 249, 50, 0},
    };
    tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
    tclovek* other = Creature(tiny::Apeman, 27, CreatureRow);
    ASSERT_NE(apeman, nullptr);
    ASSERT_NE(other, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other->creatureState() = c.state;
        other->lives = c.lives;
        const ApemanScan scan = ScanForApeman(*apeman);
        EXPECT_EQ(scan.fear, c.fear);
        EXPECT_EQ(scan.attraction, c.attraction);
        EXPECT_EQ(scan.threat, nullptr);
    }
}

// With nothing around, a bold apeman stays calm and its taming counter sinks by 200 a scan, down to 0; between the
// scans only its `taskDelay` moves.
TEST_F(WildCreaturesTest, ACalmApemanLosesTwoHundredTamingPointsAScan) {
    tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
    ASSERT_NE(apeman, nullptr);
    apeman->aggressivity = 50;
    apeman->tamingCounter() = 450;
    apeman->creatureState() = CreatureState::Fleeing;
    const std::vector<int32_t> expected = {250, 50, 0, 0};
    for (const int32_t counter : expected) {
        ToScanTick(*apeman);
        WildApemanTick(*apeman);
        EXPECT_EQ(apeman->tamingCounter(), counter);
        EXPECT_EQ(apeman->creatureState(), CreatureState::Calm);
        EXPECT_EQ(apeman->orders, nullptr);
        ++CurrentTick;
        const int32_t delay = apeman->taskDelay;
        WildApemanTick(*apeman);
        EXPECT_EQ(apeman->tamingCounter(), counter);
        EXPECT_EQ(apeman->taskDelay, delay + 1);
        --CurrentTick;
    }
}

// A taming scientist whose apeman bears it (A - F = 10 - (-140) = 150, taming pace 100) gains 3,000 a scan: after
// ten scans the apeman is tamed, with every step of a taming.
TEST_F(WildCreaturesTest, TenScansOfToleranceTameAnApeman) {
    PlayerSide = 1;
    ClearMessageLog();
    tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
    tclovek* scientist = Human({1, tiny::NationA, 21, CreatureRow, 3}, tiny::Scientist);
    ASSERT_NE(apeman, nullptr);
    ASSERT_NE(scientist, nullptr);
    apeman->name = "Ugg";
    apeman->fear() = -140;
    apeman->attraction() = 10;
    scientist->skillLevel[4] = 0;
    Taming(*scientist, *apeman);
    const int32_t experience = scientist->experience[4];
    for (int32_t scan = 1; scan <= 10; ++scan) {
        do {
            ++CurrentTick;
            WildApemanTick(*apeman);
        } while ((CurrentTick + apeman->id) % 10 != 0);
        if (scan < 10) {
            ASSERT_EQ(apeman->side, 0) << "scan " << scan;
            EXPECT_EQ(apeman->tamingCounter(), 3000 * scan);
            EXPECT_EQ(apeman->creatureState(), CreatureState::DrawnToTamer);
            EXPECT_EQ(apeman->fear(), -140);
            EXPECT_EQ(apeman->attraction(), 10);
        }
    }
    EXPECT_EQ(apeman->side, 1);
    EXPECT_EQ(apeman->postX, -1);
    EXPECT_EQ(apeman->postY, scientist->id);
    EXPECT_EQ(apeman->tamer, scientist);
    EXPECT_TRUE(apeman->unitMode);
    EXPECT_EQ(apeman->state, TrafficState::IdleGivingWay);
    EXPECT_EQ(apeman->orders, nullptr);
    EXPECT_EQ(apeman->sortNumber, CurrentTick - apeman->importance);
    EXPECT_EQ(MapCell(20, CreatureRow).occupant, apeman);
    EXPECT_TRUE(Called(fixtures::HookGroup::Drawing, "recolor_class_type6(" + Number(*apeman) + ")"));
    EXPECT_TRUE(Called(fixtures::HookGroup::Scripts, "RaiseScriptEvent(17, " + std::to_string(apeman->id) + ", " +
                                                         std::to_string(scientist->id) + ")"));
    EXPECT_TRUE(Called(fixtures::HookGroup::Sound, "SayExclamation(2, " + Number(*scientist) + ", 4, 0, 0)"));
    EXPECT_TRUE(Posted(461));
    EXPECT_EQ(scientist->experience[4] - experience, 3000);  // wildlife experience 1,000 counts three times
    ASSERT_NE(MessageLog, nullptr);
    ASSERT_FALSE(MessageLog->empty());
    EXPECT_EQ(MessageLog->back().text, u"Tamed: " + CharacterDisplayName("Ugg"));
    EXPECT_EQ(MessageLog->back().kind, 12);
    EXPECT_EQ(MessageLog->back().y, apeman->id);
}

// The handler of event 17 runs at once and may remove the apeman or its tamer: the steps of the one removed are
// left out, those of the other still come.
TEST_F(WildCreaturesTest, ATamingGoesOnWithWhoeverTheEventLeaves) {
    for (const bool removeTamer : {true, false}) {
        SCOPED_TRACE(removeTamer ? "tamer removed" : "apeman removed");
        Fresh();
        PlayerSide = 1;
        ClearMessageLog();
        tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
        tclovek* scientist = Human({1, tiny::NationA, 21, CreatureRow, 3}, tiny::Scientist);
        ASSERT_NE(apeman, nullptr);
        ASSERT_NE(scientist, nullptr);
        const std::string exclamation = "SayExclamation(2, " + Number(*scientist) + ", 4, 0, 0)";
        apeman->fear() = -140;
        apeman->attraction() = 10;
        apeman->tamingCounter() = 29000;
        Taming(*scientist, *apeman);
        const int32_t experience = scientist->experience[4];
        tmapobject* gone = removeTamer ? static_cast<tmapobject*>(scientist) : apeman;
        RecordHooks().scriptHandler = [gone](int32_t event, std::span<const int32_t>) {
            if (event == 17) RemoveGameObject(*gone, false);
        };
        const Ref<tclovek> apemanRef(apeman);
        const Ref<tclovek> scientistRef(scientist);
        ToScanTick(*apeman);
        WildApemanTick(*apeman);
        RecordHooks().scriptHandler = nullptr;
        EXPECT_EQ(Called(fixtures::HookGroup::Sound, exclamation), !removeTamer);
        if (removeTamer) {
            ASSERT_NE(apemanRef.get(), nullptr);
            EXPECT_EQ(apeman->side, 1);
            EXPECT_EQ(apeman->sortNumber, CurrentTick);
            EXPECT_TRUE(LoggedTamed());
        } else {
            ASSERT_NE(scientistRef.get(), nullptr);
            EXPECT_EQ(scientist->experience[4] - experience, 3000);
            EXPECT_FALSE(LoggedTamed());
        }
    }
}

// The event's handler removes the apeman and makes a soldier of side 2, who may take the freed record: the tamer
// gets its experience all the same, and the soldier keeps its own side, birth tick and orders.
TEST_F(WildCreaturesTest, AHandlerThatReplacesTheTamedApemanLeavesTheNewUnitItsOwnValues) {
    Fresh();
    PlayerSide = 1;
    ClearMessageLog();
    tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
    tclovek* scientist = Human({1, tiny::NationA, 21, CreatureRow, 3}, tiny::Scientist);
    ASSERT_NE(apeman, nullptr);
    ASSERT_NE(scientist, nullptr);
    apeman->fear() = -140;
    apeman->attraction() = 10;
    apeman->tamingCounter() = 29000;
    Taming(*scientist, *apeman);
    const int32_t experience = scientist->experience[4];
    tclovek* made = nullptr;
    int32_t madeBirth = 0;
    RecordHooks().scriptHandler = [&](int32_t event, std::span<const int32_t>) {
        if (event != 17) return;
        RemoveGameObject(*apeman, false);
        made = Human({2, tiny::NationB, 20, CreatureRow, 0}, tiny::Soldier);
        ASSERT_NE(made, nullptr);
        made->sortNumber = madeBirth = 4242;
    };
    ToScanTick(*apeman);
    WildApemanTick(*apeman);
    RecordHooks().scriptHandler = nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scientist->experience[4] - experience, 3000);
    EXPECT_EQ(made->side, 2);
    EXPECT_EQ(made->sortNumber, madeBirth);
    EXPECT_EQ(made->orders, nullptr);
    EXPECT_FALSE(made->tamer);
    EXPECT_FALSE(LoggedTamed());
}

// The apeman drawn to its tamer keeps (30,000 - taming) x 9 div 30,000 hexes from it: it steps away from a tamer
// nearer than that, towards one farther off, by a drawn part of the difference. It moves only on a draw of stream
// 16 below 10, or once `taskDelay` is above 70.
TEST_F(WildCreaturesTest, AnApemanKeepsTheDistanceItsTamingAllows) {
    struct Case {
        const char* name;
        int32_t taming;
        int32_t a;  // hexes to the tamer, east along the row
        int32_t taskDelay;
        bool lowDraw;    // the first draw of stream 16 is below 10
        int32_t wanted;  // -1: no move
    };
    const Case cases[] = {
        {"untamed, too near: away", 0, 3, 71, false, 9},
        {"fully tamed, away: nearer", 30000, 6, 71, false, 0},
        {"half tamed", 15000, 2, 71, false, 4},
        {"at the wanted distance", 20000, 3, 71, true, -1},
        {"delay of 70, draw of 10 or more", 0, 3, 70, false, -1},
        {"delay of 0, draw below 10", 0, 3, 0, true, 9},
    };
    // A seed whose first draw below 100 is under 10, and one whose first is not.
    uint32_t low = 0, high = 0;
    for (uint32_t seed = 1; low == 0 || high == 0; ++seed) {
        core::SetRandomStreamSeed(16, seed);
        (core::RandomStream16(100) < 10 ? low : high) = seed;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tclovek* apeman = Creature(tiny::Apeman, 20, CreatureRow);
        tclovek* tamer = Human({1, tiny::NationA, 20 + c.a, CreatureRow, 0}, tiny::Scientist);
        ASSERT_NE(apeman, nullptr);
        ASSERT_NE(tamer, nullptr);
        apeman->tamingCounter() = c.taming;
        apeman->taskDelay = c.taskDelay;
        const uint32_t seed = c.lowDraw ? low : high;
        core::SetRandomStreamSeed(16, seed);
        ApproachTamer(*apeman, *tamer);
        const uint32_t after = core::RandomStreamSeed(16);
        if (c.wanted < 0) {
            EXPECT_EQ(apeman->orders, nullptr);
            EXPECT_EQ(apeman->taskDelay, c.taskDelay);
            continue;
        }
        EXPECT_EQ((30000 - c.taming) * 9 / 30000, c.wanted);
        core::SetRandomStreamSeed(16, seed);
        core::RandomStream16(100);
        const int32_t step = core::RandomStream16(std::abs(c.a - c.wanted) + 1);
        core::RandomStream16(std::abs(c.a - c.wanted) + 1);  // the row's draw; the tamer is on the apeman's row
        const int32_t toward = c.wanted > c.a ? -1 : 1;
        ASSERT_EQ(Letters(*apeman), "M");
        EXPECT_EQ(apeman->orders->x, 20 + toward * step);
        EXPECT_EQ(apeman->orders->y, CreatureRow);
        EXPECT_FALSE(apeman->planFlag);
        EXPECT_EQ(apeman->taskDelay, 0);
        EXPECT_EQ(core::RandomStreamSeed(16), after) << "three draws: the gate, the column, the row";
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The tiger

// A timid tiger (aggressivity 0) with a bunker next to it scores 300 div (90 div 9) = 30 and runs eight hexes
// away from it, its post with it; with a desert warrior taming it the warrior's -40 calms it and the taming grows
// by (0 - (-10)) x 1,500 div 100.
TEST_F(WildCreaturesTest, ATimidTigerFleesABuildingUnlessATamerWorksOnIt) {
    for (const bool tamed : {false, true}) {
        SCOPED_TRACE(tamed ? "a tamer works on it" : "no tamer");
        Fresh();
        tclovek* tiger = Creature(tiny::Tiger, 20, CreatureRow);
        ASSERT_NE(tiger, nullptr);
        ASSERT_NE(Building({1, tiny::NationA, 21, CreatureRow, 0}, tiny::Bunker), nullptr);
        tclovek* warrior = nullptr;
        if (tamed) {
            warrior = Human({1, tiny::NationA, 20, CreatureRow + 2, 0}, HumanClass::DesertWarrior);
            ASSERT_NE(warrior, nullptr);
            warrior->skillLevel[4] = 0;
            Taming(*warrior, *tiger);
        }
        const CreatureScan scan = ScanForTiger(*tiger);
        EXPECT_EQ(scan.score, tamed ? -10 : 30);
        EXPECT_EQ(scan.tamer, warrior);
        ToScanTick(*tiger);
        WildTigerTick(*tiger);
        if (tamed) {
            EXPECT_EQ(tiger->orders, nullptr);
            EXPECT_EQ(tiger->tamingCounter(), 150);
        } else {
            ASSERT_EQ(Letters(*tiger), "M");
            EXPECT_EQ(tiger->orders->x, 12);
            EXPECT_EQ(tiger->orders->y, CreatureRow);
            EXPECT_EQ(tiger->postX, 12);
            EXPECT_EQ(tiger->postY, CreatureRow);
            EXPECT_EQ(tiger->tamingCounter(), 0);
        }
    }
}

// The tamed tiger guards its master: it goes for whoever hit the master, when that one is of another side, and the
// master's last attacker is forgotten either way.
TEST_F(WildCreaturesTest, ATamedTigerAttacksItsMastersAttacker) {
    for (const bool enemy : {true, false}) {
        SCOPED_TRACE(enemy ? "an enemy" : "a friend");
        Fresh();
        tclovek* tiger = Creature(tiny::Tiger, 20, CreatureRow);
        tclovek* master = Human({1, tiny::NationA, 22, CreatureRow, 0}, HumanClass::DesertWarrior);
        tclovek* attacker = Human({enemy ? 2 : 1, tiny::NationB, 30, CreatureRow, 0}, tiny::Soldier);
        ASSERT_NE(tiger, nullptr);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(attacker, nullptr);
        tiger->tamer = master;
        master->lastAttackerId = attacker->id;
        ToScanTick(*tiger);
        WildTigerTick(*tiger);
        EXPECT_EQ(master->lastAttackerId, -1);
        EXPECT_EQ(tiger->postX, -1);
        EXPECT_EQ(tiger->postY, master->id);
        if (enemy) {
            ASSERT_EQ(Letters(*tiger), "A");
            EXPECT_EQ(tiger->orders->target, attacker);
            EXPECT_FALSE(tiger->planFlag);
        } else {
            EXPECT_EQ(tiger->orders, nullptr);
        }
    }
}

// A tamed tiger that is attacking drops the attack and follows its master once it is more than 12 hexes from it,
// or more than 7 from a master without orders.
TEST_F(WildCreaturesTest, ATamedTigerGivesUpAnAttackThatTakesItFromItsMaster) {
    struct Case {
        int32_t a;
        bool masterHasOrders;
        bool follows;
    };
    const Case cases[] = {{13, true, true}, {12, true, false}, {8, false, true}, {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.a) + (c.masterHasOrders ? ", master with orders" : ", idle master"));
        Fresh();
        tclovek* tiger = Creature(tiny::Tiger, 20, CreatureRow);
        tclovek* master = Human({1, tiny::NationA, 20 + c.a, CreatureRow, 0}, HumanClass::DesertWarrior);
        tclovek* prey = Human({2, tiny::NationB, 20, CreatureRow + 6, 0}, tiny::Soldier);
        ASSERT_NE(tiger, nullptr);
        ASSERT_NE(master, nullptr);
        ASSERT_NE(prey, nullptr);
        tiger->tamer = master;
        Give(*tiger, 'A', prey, false);
        if (c.masterHasOrders) Give(*master, 'M', nullptr, true)->x = 40;
        ToScanTick(*tiger);
        WildTigerTick(*tiger);
        if (c.follows) {
            ASSERT_EQ(Letters(*tiger), "M");
            EXPECT_EQ(tiger->orders->target, master);
            EXPECT_EQ(tiger->orders->x, master->x);
            EXPECT_EQ(tiger->orders->y, master->y);
        } else {
            ASSERT_EQ(Letters(*tiger), "A");
            EXPECT_EQ(tiger->orders->target, prey);
        }
        EXPECT_EQ(tiger->postX, -1);
        EXPECT_EQ(tiger->postY, master->id);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The Mastodont

// A desert warrior of another side counts against the Mastodont's fear while it tames it; a unit of the
// Mastodont's own side is not seen at all.
TEST_F(WildCreaturesTest, AMastodontsScanIgnoresItsOwnSide) {
    struct Case {
        const char* name;
        int32_t mastodontSide;
        int32_t humanClass;
        bool taming;
        int32_t score;
    };
    const Case cases[] = {
        {"soldier of another side", 0, tiny::Soldier, false, 15},
        {"soldier of its side", 1, tiny::Soldier, false, 0},
        {"scientist", 0, tiny::Scientist, false, 10},
        {"taming warrior", 0, HumanClass::DesertWarrior, true, -40},
        {"taming warrior of its side", 1, HumanClass::DesertWarrior, true, 0},
        {"idle warrior", 0, HumanClass::DesertWarrior, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tvehicle* mastodont = Mastodont(c.mastodontSide, 20, CreatureRow);
        tclovek* human = Human({1, tiny::NationA, 24, CreatureRow, 0}, c.humanClass);
        ASSERT_NE(mastodont, nullptr);
        ASSERT_NE(human, nullptr);
        human->skillLevel[4] = 0;
        if (c.taming) Taming(*human, *mastodont);
        const CreatureScan scan = ScanForMastodon(*mastodont);
        EXPECT_EQ(scan.score, c.score);
        EXPECT_EQ(scan.tamer, c.taming && c.mastodontSide == 0 ? human : nullptr);
        EXPECT_EQ(scan.threat, c.score != 0 ? human : nullptr);
    }
}

// The last scan of a desert warrior's taming: (15 - (-40)) x 1,000 div 100 = 550 takes 29,500 above 29,999; the
// Mastodont changes side, raises event 18 and lies down for its rider.
TEST_F(WildCreaturesTest, ADesertWarriorTamesAMastodont) {
    tvehicle* mastodont = Mastodont(0, 20, CreatureRow);
    tclovek* warrior = Human({1, tiny::NationA, 20, CreatureRow + 3, 0}, HumanClass::DesertWarrior);
    ASSERT_NE(mastodont, nullptr);
    ASSERT_NE(warrior, nullptr);
    warrior->skillLevel[4] = 0;
    Taming(*warrior, *mastodont);
    mastodont->tamingCounter() = 29000;
    ToScanTick(*mastodont);
    WildMastodonTick(*mastodont);
    ASSERT_EQ(mastodont->side, 0);
    EXPECT_EQ(mastodont->tamingCounter(), 29550);
    EXPECT_EQ(mastodont->beingTamed(), 1);
    ToScanTick(*mastodont);
    WildMastodonTick(*mastodont);
    EXPECT_EQ(mastodont->side, 1);
    EXPECT_EQ(mastodont->tamingCounter(), 0);
    EXPECT_EQ(mastodont->beingTamed(), 0);
    EXPECT_EQ(mastodont->postX, 20);
    EXPECT_EQ(mastodont->postY, CreatureRow);
    EXPECT_EQ(mastodont->orders, nullptr);
    EXPECT_EQ(mastodont->activity, actAnimate);
    EXPECT_EQ(mastodont->phase, MountLowering);
    EXPECT_TRUE(Posted(461));
    EXPECT_TRUE(Called(fixtures::HookGroup::Drawing, "recolor_vehicle_palettes(" + Number(*mastodont) + ")"));
    EXPECT_TRUE(Called(fixtures::HookGroup::Scripts, "RaiseScriptEvent(18, " + std::to_string(mastodont->id) + ", " +
                                                         std::to_string(warrior->id) + ")"));
    EXPECT_TRUE(Called(fixtures::HookGroup::Sound, "SayExclamation(2, " + Number(*warrior) + ", 6, 0, 0)"));
}

// ---------------------------------------------------------------------------------------------------------------
// The tamer's choice

// Scientists tame wild apemen, desert warriors Mastodonts and tigers without a tamer; the nearest within
// 86 x min(sight, 9) + 43 units wins, unless the preferred creature comes first in the table and is the best so
// far when it is visited.
TEST_F(WildCreaturesTest, ATamerChoosesTheNearestCreatureItMayTame) {
    tclovek* far = Creature(tiny::Apeman, 23, CreatureRow);          // 3 hexes: 258 units
    tclovek* near = Creature(tiny::Apeman, 18, CreatureRow);         // 2 hexes
    tclovek* tamedApeman = Creature(tiny::Apeman, 21, CreatureRow);  // 1 hex, but of side 1
    tclovek* outOfReach = Creature(tiny::Apeman, 20, CreatureRow + 10);
    tclovek* tiger = Creature(tiny::Tiger, 20, CreatureRow - 2);
    tclovek* tamedTiger = Creature(tiny::Tiger, 33, CreatureRow + 5);  // nearer the warrior than the Mastodont
    tvehicle* mastodont = Mastodont(0, 30, CreatureRow);
    tclovek* scientist = Human({1, tiny::NationA, 20, CreatureRow, 0}, tiny::Scientist);
    tclovek* warrior = Human({1, tiny::NationA, 30, CreatureRow + 3, 0}, HumanClass::DesertWarrior);
    tclovek* soldier = Human({1, tiny::NationA, 24, CreatureRow + 3, 0}, tiny::Soldier);
    for (tmapobject* o : std::vector<tmapobject*>{far, near, tamedApeman, outOfReach, tiger, tamedTiger, mastodont,
                                                  scientist, warrior, soldier}) {
        ASSERT_NE(o, nullptr);
    }
    tamedApeman->side = 1;
    tamedTiger->tamer = warrior;
    struct Case {
        const char* name;
        tclovek* tamer;
        int32_t sight;
        tmapobject* preferred;
        tmapobject* found;
    };
    const Case cases[] = {
        {"soldier", soldier, 9, far, nullptr},
        {"scientist: the nearest", scientist, 9, nullptr, near},
        {"scientist: the preferred first in the table", scientist, 9, far, far},
        {"scientist: the preferred out of reach", scientist, 9, outOfReach, near},
        {"scientist of sight 2: 215 units", scientist, 2, nullptr, near},
        {"scientist of sight 1: 129 units", scientist, 1, nullptr, nullptr},
        {"warrior: the Mastodont, nearer than the tiger", warrior, 9, nullptr, mastodont},
        {"warrior: the preferred tiger, first in the table", warrior, 9, tiger, tiger},
        {"warrior: never the tiger that has a tamer", warrior, 9, tamedTiger, mastodont},
        {"warrior of sight 3: 301 units", warrior, 3, tiger, mastodont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.tamer->sight = c.sight;
        EXPECT_EQ(FindTameTarget(*c.tamer, c.preferred), c.found);
    }
    mastodont->side = 1;
    warrior->sight = 3;
    EXPECT_EQ(FindTameTarget(*warrior, nullptr), nullptr) << "a Mastodont of the warrior's side";
}

// The tame order finds the creature now: facing the apeman, the scientist starts activity 35 on it.
TEST_F(WildCreaturesTest, TheTameOrderWorksOnTheCreatureFound) {
    tclovek* apeman = Creature(tiny::Apeman, 21, CreatureRow);
    tclovek* scientist = Human({1, tiny::NationA, 20, CreatureRow, 0}, tiny::Scientist);
    ASSERT_NE(apeman, nullptr);
    ASSERT_NE(scientist, nullptr);
    scientist->dir = static_cast<uint8_t>(HexDirection(20, CreatureRow, 21, CreatureRow));
    Give(*scientist, 'T', apeman, true);
    RemoveObjectFromMap(*scientist, false);  // as the order execution does while the object plans
    RunArrivalActions(*scientist, 0);
    PlaceObjectOnMap(*scientist, false);
    EXPECT_EQ(scientist->activity, actTame);
    EXPECT_EQ(scientist->actionTarget, apeman);
    EXPECT_EQ(Letters(*scientist), "T");
}

// ---------------------------------------------------------------------------------------------------------------
// A long run

// Two apemen, a tiger, a Mastodont, a phororhacos and a scientist taming the first apeman, run twice for 2,000
// ticks from one seed: the seeds of streams 6 and 16 agree after every tick, and so does the tick of the taming.
TEST_F(WildCreaturesTest, ACreatureRunComesOutTheSameTwice) {
    struct Run {
        std::vector<uint32_t> seeds;
        std::vector<uint64_t> hashes;
        int32_t tamedAt = 0;
    };
    const auto run = [this] {
        Fresh();
        core::SeedRandomStreams(77);
        Run r;
        tclovek* apeman = Creature(tiny::Apeman, 30, CreatureRow);
        tclovek* second = Creature(tiny::Apeman, 36, CreatureRow + 4);
        tclovek* tiger = Creature(tiny::Tiger, 44, CreatureRow - 6);
        tvehicle* mastodont = Mastodont(0, 24, CreatureRow + 8);
        tclovek* bird = Creature(HumanClass::Phororhacos, 40, CreatureRow + 8);
        tclovek* scientist = Human({1, tiny::NationA, 27, CreatureRow, 0}, tiny::Scientist);
        EXPECT_TRUE(apeman && second && tiger && mastodont && bird && scientist);
        if (!(apeman && second && tiger && mastodont && bird && scientist)) return r;
        apeman->aggressivity = 0;
        second->aggressivity = -30;
        tiger->aggressivity = 10;
        bird->aggressivity = -10;
        scientist->skillLevel[4] = 10;
        Give(*scientist, 'T', apeman, true);
        for (int32_t t = 1; t <= 2000; ++t) {
            RunTicks(1);
            r.seeds.push_back(core::RandomStreamSeed(6));
            r.seeds.push_back(core::RandomStreamSeed(16));
            r.hashes.push_back(fixtures::WorldStateHash());
            if (r.tamedAt == 0 && apeman->side != 0) r.tamedAt = CurrentTick;
        }
        return r;
    };
    const Run first = run();
    const Run second = run();
    EXPECT_NE(first.tamedAt, 0) << "the apeman is tamed within the run";
    EXPECT_EQ(first.tamedAt, second.tamedAt);
    ASSERT_EQ(first.seeds.size(), second.seeds.size());
    for (size_t i = 0; i < first.seeds.size(); ++i) {
        ASSERT_EQ(first.seeds[i], second.seeds[i]) << "tick " << i / 2 + 1 << (i % 2 == 0 ? ", stream 6" : ", 16");
    }
    EXPECT_EQ(first.hashes, second.hashes);
}

}  // namespace
}  // namespace sim
