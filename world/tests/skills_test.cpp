// Skills and experience on hand-built humans. Thresholds of a single-player game (T = 30 x the brackets): 0, 30000,
// 90000, 210000, 330000, 600000, 1050000, 1650000, 2700000, 4500000, 7200000; of a multiplayer game a third of
// those. Every draw below was worked out by hand from the generator of random stream 15.
#include "world/skills.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/text.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

class SkillsTest : public PredicateTest {
protected:
    void TearDown() override {
        core::ResetTextTable();
        core::ResetRandomStreams();
        PredicateTest::TearDown();
    }

    // A human of the class with the four skills given as (base, level, experience).
    static tclovek* Skilled(int32_t humanClass, std::array<std::array<int32_t, 3>, 4> skills, int32_t side = 1) {
        tclovek* human = Human(humanClass, side);
        for (int32_t k = 1; k <= 4; ++k) {
            const auto& [base, level, experience] = skills[static_cast<size_t>(k - 1)];
            human->baseSkill[k] = static_cast<uint8_t>(base);
            human->skillLevel[k] = static_cast<uint8_t>(level);
            human->experience[k] = experience;
            human->skillLimit[k] = -1;
        }
        return human;
    }

    static std::vector<int32_t> Experience(const tclovek& human) {
        return {human.experience[1], human.experience[2], human.experience[3], human.experience[4]};
    }
    static std::vector<int32_t> Levels(const tclovek& human) {
        return {human.skillLevel[1], human.skillLevel[2], human.skillLevel[3], human.skillLevel[4]};
    }

    // The seed stream 15 has after n draws from `seed`.
    static uint32_t SeedAfterDraws(uint32_t seed, int32_t n) {
        const uint32_t kept = core::RandomStreamSeed(15);
        core::SetRandomStreamSeed(15, seed);
        for (int32_t i = 0; i < n; ++i) core::RandomStream15(100);
        const uint32_t after = core::RandomStreamSeed(15);
        core::SetRandomStreamSeed(15, kept);
        return after;
    }

    static std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        if (MessageLog == nullptr) return texts;
        for (const TDialogLog& entry : *MessageLog) {
            texts.push_back(platform::Utf16ToUtf8(entry.text) + " /" + std::to_string(entry.kind) + "/" +
                            std::to_string(entry.jumpKind) + "/" + std::to_string(entry.y));
        }
        return texts;
    }
};

TEST_F(SkillsTest, BoundsOfTheBracketThatHoldsAValue) {
    struct Case {
        int32_t value;
        int32_t lower;
        int32_t upper;
    };
    const Case cases[] = {
        {0, 0, 1000},
        {999, 0, 1000},
        {1000, 1000, 3000},
        {149999, 90000, 150000},
        {240000, 240000, 240000},
        {900000, 240000, 240000},
        {-5, 0, 0},
    };
    for (const Case& c : cases) {
        const SkillBounds bounds = SkillLevelBounds(c.value);
        EXPECT_EQ(bounds.lower, c.lower) << c.value;
        EXPECT_EQ(bounds.upper, c.upper) << c.value;
    }
}

// The levels follow from experience with >=, and a rise by an award comes at the threshold by the same rule.
TEST_F(SkillsTest, LevelsFromExperience) {
    struct Case {
        const char* name;
        bool multiplayer;
        int32_t base;
        int32_t experience;
        int32_t level;
        int32_t experienceAfter;
    };
    const Case cases[] = {
        {"exactly the first threshold", false, 0, 30000, 1, 30000},
        {"just below it", false, 0, 29999, 0, 29999},
        {"the multiplayer row", true, 0, 10000, 1, 10000},
        {"two thresholds above the base", false, 3, 90000, 5, 90000},
        {"level 10 from base 2 takes T[8]", false, 2, 99999999, 10, 2700000},
        {"level 10 from base 9 takes T[1]", false, 9, 30001, 10, 30000},
        {"base 9 below T[1]", false, 9, 29999, 9, 29999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiplayerGame = c.multiplayer;
        tclovek* human = Skilled(1, {{{c.base, 0, c.experience}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
        RecomputeSkillLevels(*human);
        EXPECT_EQ(human->skillLevel[1], c.level);
        EXPECT_EQ(human->experience[1], c.experienceAfter);
    }
    MultiplayerGame = false;

    tclovek* human = Skilled(1, {{{0, 0, 29999}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    AddExperience(*human, 1, 0, false);
    EXPECT_EQ(human->skillLevel[1], 0);
    EXPECT_FALSE(SkillLevelUpFlags[1]);
    AddExperience(*human, 1, 1, false);
    EXPECT_EQ(human->skillLevel[1], 1) << "30000 is T[1] itself";
    EXPECT_TRUE(SkillLevelUpFlags[1]);
    // One award may pass several thresholds: 30000 + 180000 = 210000 reaches T[2] and T[3].
    AddExperience(*human, 1, 180000, false);
    EXPECT_EQ(human->skillLevel[1], 3);
}

// An award that ends on a threshold, just below it or just past it gives the level that the levels worked out afresh
// from the same experience give (as a load does): the running game and the loaded one agree.
TEST_F(SkillsTest, AnAwardAndTheLevelsWorkedOutAfreshAgreeAtEveryThreshold) {
    for (const bool multiplayer : {false, true}) {
        MultiplayerGame = multiplayer;
        for (const int32_t base : {0, 3}) {
            for (int32_t i = 1; base + i <= MaxSkillLevel; ++i) {
                for (const int32_t off : {-1, 0, 1}) {
                    SCOPED_TRACE(::testing::Message() << (multiplayer ? "multiplayer" : "single-player") << ", base "
                                                      << base << ", T[" << i << "] " << off);
                    tclovek* human = Skilled(1, {{{base, base, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
                    AddExperience(*human, 1, SkillThreshold(i) + off, false);
                    tclovek* loaded = Skilled(1, {{{base, 0, human->experience[1]}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
                    RecomputeSkillLevels(*loaded);
                    EXPECT_EQ(human->skillLevel[1], loaded->skillLevel[1]);
                    EXPECT_EQ(human->skillLevel[1], base + (off < 0 ? i - 1 : i));
                }
            }
        }
    }
    MultiplayerGame = false;
}

TEST_F(SkillsTest, ExperienceFromTheLevel) {
    // Level 10 from base 2: T[8] and no draw.
    core::SetRandomStreamSeed(15, 1);
    tclovek* top = Skilled(1, {{{2, 10, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    SetSkillLevel(*top, 1);
    EXPECT_EQ(top->experience[1], 2700000);
    EXPECT_EQ(core::RandomStreamSeed(15), 1u);

    // Level 3 from base 1 (L = 2): T[2] + a draw of round(120000 x 0.9) = 108000. From seed 1 the new seed is
    // 134775814, and 134775814 x 108000 / 2^32 = 3389 (dropping the rest).
    tclovek* human = Skilled(1, {{{1, 3, 0}, {4, 0, 0}, {0, 0, 0}, {0, 10, 0}}});
    SetSkillLevel(*human, 1);
    EXPECT_EQ(human->experience[1], 90000 + 3389);
    EXPECT_EQ(core::RandomStreamSeed(15), 134775814u);
    // Below its base a level is raised to it first: level 4, L = 0, T[0] + a draw of 27000: the seed becomes
    // 3698175007, which gives 23248.
    SetSkillLevel(*human, 2);
    EXPECT_EQ(human->skillLevel[2], 4);
    EXPECT_EQ(human->experience[2], 23248);

    // SetAllSkillLevels draws once for each skill below 10, in order: skills 1, 2 and 3 here, not 4.
    core::SetRandomStreamSeed(15, 77);
    SetAllSkillLevels(*human);
    EXPECT_EQ(core::RandomStreamSeed(15), SeedAfterDraws(77, 3));
    EXPECT_EQ(human->experience[4], 7200000);
}

TEST_F(SkillsTest, ShownExperienceAndTheNextLevelsBracket) {
    tclovek* human = Skilled(1, {{{1, 3, 3000}, {0, 10, 7200000}, {2, 10, 0}, {0, 0, 0}}});
    EXPECT_EQ(ShownExperience(*human, 1), 100);
    StandaloneMission = true;
    EXPECT_EQ(ShownExperience(*human, 1), 300);
    StandaloneMission = false;
    MultiplayerGame = true;
    EXPECT_EQ(ShownExperience(*human, 1), 300);
    MultiplayerGame = false;

    EXPECT_EQ(SkillLevelValue(*human, 1), 7000);    // level 3, base 1: bracket 3
    EXPECT_EQ(SkillLevelValue(*human, 2), 240000);  // level 10, base 0: past the end, the last bracket
    EXPECT_EQ(SkillLevelValue(*human, 3), 150000);  // level 10, base 2: bracket 9
    EXPECT_EQ(SkillLevelValue(*human, 4), 1000);
}

TEST_F(SkillsTest, TheMissionLimit) {
    CurrentMission = 3;
    tclovek* human = Skilled(1, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    human->skillLimit[1] = 100;
    AddExperience(*human, 1, 250, true);
    EXPECT_EQ(human->experience[1], 100);
    EXPECT_EQ(human->skillLimit[1], 0);
    AddExperience(*human, 1, 250, true);
    EXPECT_EQ(human->experience[1], 100);
    AddExperience(*human, 1, 250, false);  // the unlimited awards pass
    EXPECT_EQ(human->experience[1], 350);

    human->skillLimit[2] = 1000;
    AddExperience(*human, 2, 250, true);
    EXPECT_EQ(human->skillLimit[2], 750);
    AddExperience(*human, 3, 250, true);  // limit -1: none
    EXPECT_EQ(human->experience[3], 250);
    CurrentMission = 0;  // outside a mission no limit holds
    AddExperience(*human, 1, 250, true);
    EXPECT_EQ(human->experience[1], 600);

    // A skill number that names no skill gives nothing (the scripts pass any number).
    AddExperience(*human, 5, 250, true);
    AddExperience(*human, 0, 250, true);
    EXPECT_EQ(Experience(*human), (std::vector<int32_t>{600, 250, 250, 0}));
}

TEST_F(SkillsTest, CombatDamageIsCompressedAboveOneAndTwoThousand) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},       {1000, 1000}, {1001, 1000}, {1500, 1250},
                                                 {3000, 2000}, {3004, 2001}, {4000, 2250}};
    for (const auto& [damage, compressed] : cases) EXPECT_EQ(CompressCombatDamage(damage), compressed) << damage;
}

// Who gains what from a hit of 1500 (compressed 1250) on an enemy.
TEST_F(SkillsTest, CombatExperienceByAttacker) {
    struct Case {
        const char* name;
        std::function<tmapobject*(tclovek& gainer)> attacker;  // made around the human who gains
        int32_t skill;                                         // 0: nobody gains
        int32_t amount;
    };
    const Case cases[] = {
        {"a soldier", [](tclovek& h) { return &h; }, 1, 15000},
        {"an engineer with attack 2",
         [](tclovek& h) {
             h.humanClass = HumanClass::Engineer, h.selectedAttack = 2;
             return &h;
         },
         2, 15000},
        {"an engineer with attack 1",
         [](tclovek& h) {
             h.humanClass = HumanClass::Engineer, h.selectedAttack = 1;
             return &h;
         },
         1, 15000},
        {"a manual vehicle's driver",
         [](tclovek& h) {
             tvehicle* v = Vehicle(VehicleControl::Manual);
             PutInside(&h, v);
             return v;
         },
         3, 7500},
        {"a remote vehicle's operator",
         [](tclovek& h) {
             tvehicle* v = Vehicle(VehicleControl::Remote);
             v->remoteOperator = &h;
             return v;
         },
         3, 2500},
        {"a computer vehicle",
         [](tclovek& h) {
             tvehicle* v = Vehicle(VehicleControl::Computer);
             v->remoteOperator = &h;
             return v;
         },
         0, 0},
        {"a bunker's first occupant",
         [](tclovek& h) {
             tbuilding* b = Building(BuildingKind::Bunker);
             PutInside(&h, b);
             PutInside(Human(1), b);
             return b;
         },
         1, 7500},
        {"a turret's first occupant",
         [](tclovek& h) {
             tbuilding* b = Building(BuildingKind::Turret);
             PutInside(&h, b);
             return b;
         },
         1, 7500},
        {"a barracks' occupant",
         [](tclovek& h) {
             tbuilding* b = Building(BuildingKind::Barracks);
             PutInside(&h, b);
             return b;
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSideAttitudes();
        tclovek* gainer = Skilled(HumanClass::Soldier, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
        tmapobject* attacker = c.attacker(*gainer);
        tclovek* target = Human(1, 2);
        AwardCombatExperience(attacker, target, 1500);
        std::vector<int32_t> expected(4, 0);
        if (c.skill != 0) expected[static_cast<size_t>(c.skill - 1)] = c.amount;
        EXPECT_EQ(Experience(*gainer), expected);
        // A friend's unit earns nothing.
        SideAttitudes[1][2] = Attitude::Friend;
        AwardCombatExperience(attacker, target, 1500);
        EXPECT_EQ(Experience(*gainer), expected);
    }
    AwardCombatExperience(nullptr, nullptr, 1500);
}

// The awards by work, each of 10 points.
TEST_F(SkillsTest, WorkAwards) {
    struct Case {
        const char* name;
        std::function<void(tclovek*)> award;
        int32_t skill;
        int32_t amount;
    };
    const Case cases[] = {
        {"heal", [](tclovek* h) { AwardHealExperience(h, 10, false); }, 4, 300},
        {"heal with bonus", [](tclovek* h) { AwardHealExperience(h, 10, true); }, 4, 1300},
        {"repair", [](tclovek* h) { AwardRepairExperience(h, 10); }, 3, 7},
        {"build", [](tclovek* h) { AwardBuildExperience(h, 10); }, 2, 200},
        {"mechanical work", [](tclovek* h) { AwardMechanicalWorkExperience(h, 10); }, 3, 100},
        {"research", [](tclovek* h) { AwardResearchExperience(h, 10); }, 4, 130},
        {"production", [](tclovek* h) { AwardProductionExperience(h, 10); }, 3, 150},
        {"wildlife", [](tclovek* h) { AwardWildlifeExperience(h, 10); }, 4, 30},
        {"engineering step", [](tclovek* h) { AwardEngineeringStepExperience(h, 10); }, 2, 10},
        {"engineering finish", [](tclovek* h) { AwardEngineeringFinishExperience(h, 10); }, 2, 50},
        {"capture", [](tclovek* h) { AwardCaptureExperience(h, 10); }, 3, 30},
        {"science finish", [](tclovek* h) { AwardScienceFinishExperience(h, 10); }, 4, 90},
        {"garrison", [](tclovek* h) { AwardGarrisonExperience(h, 10); }, 1, 100},
        {"vehicle work by the driver",
         [](tclovek* h) {
             tvehicle* v = Vehicle(VehicleControl::Manual);
             v->driver = h;
             v->remoteOperator = Human(1);
             AwardVehicleWorkExperience(v, 10);
         },
         3, 40},
        {"vehicle work by the operator",
         [](tclovek* h) {
             tvehicle* v = Vehicle(VehicleControl::Remote);
             v->remoteOperator = h;
             AwardVehicleWorkExperience(v, 10);
         },
         3, 40},
        {"driving",
         [](tclovek* h) {
             tvehicle* v = Vehicle(VehicleControl::Manual);
             v->driver = h;
             AwardDriverExperience(v, 10);
         },
         3, 5},
        {"driving by remote",
         [](tclovek* h) {
             tvehicle* v = Vehicle(VehicleControl::Remote);
             v->remoteOperator = h;
             AwardDriverExperience(v, 10);
         },
         3, 3},
        {"script award in a campaign", [](tclovek* h) { AwardSkillExperience(h, 2, 10); }, 2, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* human = Skilled(HumanClass::Soldier, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
        c.award(human);
        std::vector<int32_t> expected(4, 0);
        expected[static_cast<size_t>(c.skill - 1)] = c.amount;
        EXPECT_EQ(Experience(*human), expected);
        c.award(nullptr);  // nobody to award: nothing happens
    }
    AwardVehicleWorkExperience(Vehicle(VehicleControl::Manual), 10);
    AwardDriverExperience(nullptr, 10);
}

TEST_F(SkillsTest, ScriptAwardsCountInShownExperience) {
    struct Case {
        bool standalone;
        bool multiplayer;
        int32_t gained;
    };
    for (const Case& c : {Case{false, false, 150}, Case{true, false, 50}, Case{false, true, 50}}) {
        StandaloneMission = c.standalone;
        MultiplayerGame = c.multiplayer;
        tclovek* human = Skilled(HumanClass::Soldier, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
        AwardSkillExperience(human, 3, 5);
        EXPECT_EQ(human->experience[3], c.gained) << c.standalone << c.multiplayer;
    }
}

// Apemen and nobles keep one experience for all skills; the skill asked for does not matter.
TEST_F(SkillsTest, ApemenAndNoblesShareTheirExperience) {
    struct Case {
        int32_t humanClass;
        std::vector<int32_t> experience;
    };
    const Case cases[] = {
        {HumanClass::Apeman, {400, 400, 0, 0}},
        {HumanClass::DesertWarrior, {700, 700, 700, 700}},  // a noble
        {HumanClass::Mechanic, {100, 200, 900, 400}},
    };
    for (const Case& c : cases) {
        tclovek* human = Skilled(c.humanClass, {{{0, 0, 100}, {0, 0, 200}, {0, 0, 300}, {0, 0, 400}}});
        AddSkillExperience(*human, 3, 600);
        EXPECT_EQ(Experience(*human), c.experience) << c.humanClass;
    }
}

// A rise in engineering: the unit says code 21 of category 5, the log gets text 384 with the display name, and the
// panel showing the human is asked to refresh.
TEST_F(SkillsTest, TheLevelUpNotice) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    core::LoadTextTable(core::BuildTextTable("384\tSkill up\n", "test"), "test");
    CharNameTexts.Add(u"names");
    CharNameTexts.Add(u"");
    CharNameTexts.Add(u"jsmith");
    CharNameTexts.Add(u"John Smith");
    PlayerSide = 1;
    tclovek* human = Skilled(HumanClass::Soldier, {{{0, 0, 0}, {0, 0, 29000}, {0, 0, 29000}, {0, 0, 0}}});
    human->name = "jsmith";
    MainSelectedObject = human;

    AddSkillExperience(*human, 2, 999);  // to 29999: no rise
    EXPECT_TRUE(hooks.Calls(fixtures::HookGroup::Sound).empty());
    EXPECT_TRUE(InfoRefreshPending);
    AddSkillExperience(*human, 2, 1001);
    EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Sound),
              (std::vector<std::string>{"SayExclamation(5, #" + std::to_string(human->id) + ", 21, 0, 0)"}));
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Skill up: John Smith /7/3/" + std::to_string(human->id)}));
    EXPECT_EQ(Levels(*human), (std::vector<int32_t>{0, 1, 0, 0}));

    // Rises in two skills at once: the first one's code.
    hooks.ClearCalls();
    AddSkillExperienceRaw(*human, 3, 400000);  // mechanical to level 4 (429000 > T[4]), the others + 100000
    EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Sound),
              (std::vector<std::string>{"SayExclamation(5, #" + std::to_string(human->id) + ", 20, 0, 0)"}));
    EXPECT_EQ(Levels(*human), (std::vector<int32_t>{2, 2, 4, 2}));
    for (int32_t k = 1; k <= 4; ++k) EXPECT_TRUE(SkillLevelUpFlags[k]) << k;
    EXPECT_EQ(MessageLog->size(), 2u);
}

TEST_F(SkillsTest, ThePreviewChangesNothing) {
    tclovek* human = Skilled(HumanClass::Soldier, {{{1, 1, 0}, {0, 0, 10000}, {0, 9, 4400000}, {0, 10, 7200000}}});
    human->skillLimit[1] = 5;
    CurrentMission = 4;
    SkillLevelUpFlags[4] = true;
    const SkillPreview preview = PreviewSkillGain(*human, 1, 200000);
    // Skill 1 from base 1: 200000 > T[1] and T[2], so level 3; the others gain 50000, without the limit.
    EXPECT_EQ(preview.experience[1], 200000);
    EXPECT_EQ(preview.level[1], 3);
    EXPECT_EQ(preview.experience[2], 60000);
    EXPECT_EQ(preview.level[2], 1);
    EXPECT_EQ(preview.experience[3], 4450000);
    EXPECT_EQ(preview.level[3], 9);
    EXPECT_EQ(preview.level[4], 10);
    EXPECT_EQ(Experience(*human), (std::vector<int32_t>{0, 10000, 4400000, 7200000}));
    EXPECT_EQ(Levels(*human), (std::vector<int32_t>{1, 0, 9, 10}));
    EXPECT_TRUE(SkillLevelUpFlags[4]);
    EXPECT_FALSE(SkillLevelUpFlags[1]);
}

// Mission 3 on a soldier (base 0 everywhere): gain 600 x 30 = 18000, shares round(1750 x 0.6 x 30) = 31500 and
// round(1750 x 0.2 x 30) = 10500. From seed 13 the four draws of 150 are 61, 122, 45, 17, so the values are
// 1 + 41000/60000 + 0.61 = 2.293, 0 + 20000/30000 + 1.22 = 1.887, 1 + 40000/60000 + 0.45 = 2.117 and 0.17:
// combat is chosen. Raw: combat 59000, the others + 4500: 24500, 44500, 4500. Then combat + 31500 = 90500 >
// 90000 (level 2), engineering + 10500 = 35000 > 30000 (level 1), mechanical 55000, scientific 15000.
TEST_F(SkillsTest, MissionExperience) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    tclovek* human = Skilled(HumanClass::Soldier, {{{0, 1, 41000}, {0, 0, 20000}, {0, 1, 40000}, {0, 0, 0}}});
    core::SetRandomStreamSeed(15, 13);
    AddMissionExperience(*human, 3);
    EXPECT_EQ(Experience(*human), (std::vector<int32_t>{90500, 35000, 55000, 15000}));
    EXPECT_EQ(Levels(*human), (std::vector<int32_t>{2, 1, 1, 0}));
    EXPECT_EQ(core::RandomStreamSeed(15), SeedAfterDraws(13, 4));
    const std::string self = "#" + std::to_string(human->id);
    EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Sound),
              (std::vector<std::string>{"SayExclamation(5, " + self + ", 20, 0, 0)",
                                        "SayExclamation(5, " + self + ", 21, 0, 0)"}));

    // The same human with other draws: from seed 1 they are 4, 129, 30, 40 and mechanical wins (1.667 + 0.30 =
    // 1.967 against 1.683 + 0.04 and 0.667 + 1.29 = 1.957).
    tclovek* other = Skilled(HumanClass::Soldier, {{{0, 1, 41000}, {0, 0, 20000}, {0, 1, 40000}, {0, 0, 0}}});
    core::SetRandomStreamSeed(15, 1);
    EXPECT_EQ(ChooseMissionSkill(*other), 3);

    // Missions outside the tables give nothing and draw nothing.
    for (int32_t m : {0, 21, -1}) {
        core::SetRandomStreamSeed(15, 5);
        AddMissionExperience(*other, m);
        EXPECT_EQ(Experience(*other), (std::vector<int32_t>{41000, 20000, 40000, 0}));
        EXPECT_EQ(core::RandomStreamSeed(15), 5u);
    }
}

TEST_F(SkillsTest, MissedMissionsAndTheLimits) {
    struct Case {
        const char* name;
        int32_t lastMission;
        int32_t currentMission;
        bool multiplayer;
        int32_t missed;  // missions credited
        int32_t limit;
    };
    const Case cases[] = {
        {"two missed", 2, 5, false, 2, 2250 * 30},
        {"none missed", 4, 5, false, 0, 2250 * 30},
        {"a new character", 0, 5, false, 0, 2250 * 30},
        {"multiplayer", 0, 5, true, 0, -1},
        {"no mission", 3, 0, false, 0, -1},
        {"past the tables", 19, 22, false, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentMission = static_cast<uint8_t>(c.currentMission);
        MultiplayerGame = c.multiplayer;
        tclovek* human = Skilled(HumanClass::Soldier, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
        human->lastMission = static_cast<uint8_t>(c.lastMission);
        human->skillLimit.Fill(0);  // a fresh record: the limits are set aside while the missions are credited
        core::SetRandomStreamSeed(15, 9);
        CatchUpMissedMissions(*human);
        EXPECT_EQ(core::RandomStreamSeed(15), SeedAfterDraws(9, 4 * c.missed));
        EXPECT_EQ(human->lastMission, c.currentMission);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(human->skillLimit[k], c.limit) << k;
    }
    MultiplayerGame = false;
}

}  // namespace
}  // namespace world
