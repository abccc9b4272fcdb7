// The campaign built-ins run as mission scripts against a recording fake of the campaign store and of the two
// between-mission forms: what they ask of the store and with which set, the humans they make or prepare from stored
// characters, the team selection's panels and result, and the experience reward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/builtin_support.h"
#include "script/builtins_campaign.h"
#include "script/tests/script_world_fixture.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/rules_people.h"

namespace zorl::testing {
namespace {

using world::tclovek;

class CampaignBuiltinsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
        MakeFlatMap(20, 16);
        world::DefHuman.humanClass[1].classType = world::ClassType::Soldier;
        scriptHooks.storedInts = {{"gold", 5}};
        scriptHooks.storedCharacters = {{"team", 2}};
    }
    void TearDown() override {
        world::CurrentMission = 0;
        world::CurrentCampaign = 0;
        ScriptWorldTest::TearDown();
    }

    // Runs the text as the body of a starting block, one tick; the hook calls of the compilation are left out.
    void Run(const std::string& body) {
        Compile("starting var n, l; begin " + body + " end;");
        scriptHooks.calls.clear();
        log.clear();
        RunTicks(1);
    }

    static tclovek* HumanOf(int32_t number) { return world::As<tclovek>(ObjectOfNumber(number)); }

    // A human of side 1, not placed.
    tclovek* Human(int32_t number) {
        tclovek* human = Put<tclovek>(number, 1, 2, 2);
        human->nation = 1;
        return human;
    }
};

TEST_F(CampaignBuiltinsTest, StoredVariablesAndCharactersGoToTheStoreOfSetZero) {
    struct Case {
        const char* body;
        const char* line;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // A name that was never stored gives a copy of the default.
        {"DebugLog([LoadVariable('gold', 1), LoadVariable('none', [1, 'a'])]);",
         "[5,[1,\"a\"]]",
         {"FetchStoredVariable(gold, 0)", "FetchStoredVariable(none, 0)"}},
        {"DebugLog([TestVariable('gold'), TestVariable('none')]);",
         "[1,0]",
         {"HasStoredVariable(gold, 0)", "HasStoredVariable(none, 0)"}},
        {"DebugLog([TestCharacters('team'), CheckCharacterSet('team'), CheckCharacterSet('none')]);",
         "[1,2,0]",
         {"HasStoredCharacters(team, 0)", "CountStoredCharacters(team, 0)", "CountStoredCharacters(none, 0)"}},
        {"DebugLog([SaveVariable(7, 'x'), SaveCharacters([1, 2], 'team'), DeleteVariable('x'),"
         " DeleteCharacters('team')]);",
         "[0,0,0,0]",
         {"StoreVariable(x, 7, 0)", "StoreCharacters(team, [1,2], 0)", "DeleteStoredVariable(x, 0)",
          "DeleteStoredCharacters(team, 0)"}},
        {"OpenCampaignFile('camp'); DebugLog(0);", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Run(c.body);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.line});
        EXPECT_EQ(scriptHooks.calls, c.calls);
    }
    // The store's answer is the result.
    scriptHooks.storeAnswer = true;
    Run("DebugLog([SaveVariable(7, 'x'), DeleteCharacters('team')]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,1]"});
}

TEST_F(CampaignBuiltinsTest, HumansAreMadeFromStoredCharactersInRange) {
    struct Case {
        const char* call;
        const char* name;  // of the human made; "" none
        int32_t humanClass;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // A number below 1 is refused before the store is asked.
        {"CreateOneCharacterFromSet('team', 0)", "", 0, {}},
        {"CreateOneCharacterFromSet('team', 3)", "", 0, {"CountStoredCharacters(team, 0)"}},
        {"CreateOneCharacterFromSet('team', 2)",
         "team2",
         1,
         {"CountStoredCharacters(team, 0)", "FetchStoredCharacter(team, 2, 0)"}},
        {"CreateOneCharacterFromSetWithClass('team', 2, 4)",
         "team2",
         4,
         {"CountStoredCharacters(team, 0)", "FetchStoredCharacter(team, 2, 0)"}},
        {"CreateCharacter('team')", "team1", 1, {"CountStoredCharacters(team, 0)", "FetchStoredCharacter(team, 1, 0)"}},
        {"CreateCharacterWithClass('team', 3)",
         "team1",
         3,
         {"CountStoredCharacters(team, 0)", "FetchStoredCharacter(team, 1, 0)"}},
        // The campaign's start file.
        {"NewCharacter('team')", "team1", 1, {"CountStoredCharacters(team, 1)", "FetchStoredCharacter(team, 1, 1)"}},
        {"CreateCharacter('none')", "", 0, {"CountStoredCharacters(none, 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Run(std::string("uc_side := 3; DebugLog(") + c.call + ");");
        EXPECT_EQ(scriptHooks.calls, c.calls);
        ASSERT_EQ(log.size(), 1u);
        const int32_t number = std::stoi(log[0].text);
        if (*c.name == '\0') {
            EXPECT_EQ(number, 0);
            continue;
        }
        const tclovek* human = HumanOf(number);
        ASSERT_NE(human, nullptr);
        EXPECT_EQ(std::string(human->name.str()), c.name);
        EXPECT_EQ(human->humanClass, c.humanClass);
        EXPECT_EQ(human->side, 3);
    }

    // The whole set, in stored order.
    Run("l := CreateCharacterSet('team'); DebugLog(l); DebugLog(CreateCharacterSet('none'));");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].text, "[]");
    int32_t first = 0, second = 0;
    ASSERT_EQ(std::sscanf(log[0].text.c_str(), "[%d,%d]", &first, &second), 2) << log[0].text;
    EXPECT_EQ(std::string(HumanOf(first)->name.str()), "team1");
    EXPECT_EQ(std::string(HumanOf(second)->name.str()), "team2");
}

TEST_F(CampaignBuiltinsTest, PreparingCopiesTheCharacterIntoTheCreationParameters) {
    Run("DebugLog([PrepareOneCharacterFromSet('team', 2), hc_name]);"
        "DebugLog([PrepareCharacter('team'), hc_name]);"
        "DebugLog([PrepareNewCharacter('team'), hc_name]);"
        "DebugLog([PrepareOneCharacterFromSet('team', 0), PrepareOneCharacterFromSet('team', 3), hc_name]);"
        // The game variables keep a copy of the value read last: a scalar read lets the name go.
        "n := uc_side;");
    EXPECT_EQ(LogTexts(),
              (std::vector<std::string>{"[1,\"team2\"]", "[1,\"team1\"]", "[1,\"team1\"]", "[0,0,\"team1\"]"}));
    EXPECT_EQ(scriptHooks.calls[4], "CountStoredCharacters(team, 1)");
}

TEST_F(CampaignBuiltinsTest, SaveCampaignFileTakesOnlyAPlainName) {
    Run("SaveCampaignFile('..\\x'); SaveCampaignFile('a\\b'); SaveCampaignFile(''); SaveCampaignFile('camp');");
    ASSERT_EQ(log.size(), 3u);
    for (const ScriptLogLine& line : log) EXPECT_TRUE(line.text.ends_with(": SaveCampaignFile: bad file name!"));
    EXPECT_EQ(scriptHooks.calls, std::vector<std::string>{"SaveCampaignStore(Missions\\test\\..\\camp.txt, 0, 0)"});
}

TEST_F(CampaignBuiltinsTest, CharacterSelectionFillsThePanelsAndReturnsTheChosenTeam) {
    for (int32_t n : {5, 6, 7, 8}) Human(n)->lastMission = 3;
    Put<world::tvehicle>(9, 1, 4, 4);
    scriptHooks.teamPanels = {{3, {7, 6}}, {4, {5}}, {5, {8}}};
    HumanOf(8)->lastMission = 0;
    Run("DebugLog(CharacterSelection('Team', 2, 4, [-2, -3, 5, -1, 6, -5, 9, 1999, -7, -4, 7], "
        "[3, 0, 22, [4, 1, 2], [5, 9], [30, 1, 1]]));");
    EXPECT_EQ(scriptHooks.calls,
              (std::vector<std::string>{"ClearTeamForm(Team, 2, 4)", "AddTeamCharacter(4, 5, 1, 0)",
                                        "AddTeamCharacter(3, 6, 1, 0)", "AddTeamCharacter(2, 7, 0, 1)",
                                        "EnableTeamOption(3, -, -)", "EnableTeamOption(4, 1, 2)",
                                        "EnableTeamOption(5, 9, -)", "RunTeamForm"}));
    // The result is panel 3 as the form left it; those left behind in panels 4 and 5 miss the mission.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[7,6]"});
    EXPECT_EQ(HumanOf(5)->lastMission, 2);
    EXPECT_EQ(HumanOf(6)->lastMission, 3);
    EXPECT_EQ(HumanOf(7)->lastMission, 3);
    EXPECT_EQ(HumanOf(8)->lastMission, 0);
}

TEST_F(CampaignBuiltinsTest, RewardPeopleGivesTheTablesPointsInTheChosenSkills) {
    for (int32_t n : {5, 6}) Human(n);
    Put<world::tvehicle>(9, 1, 4, 4);
    scriptHooks.skillChoices = {{5, 2}, {6, 4}};
    world::CurrentCampaign = 1;
    world::CurrentMission = 3;
    Run("gained_medals := [1, 2]; RewardPeople([5, 9, 6]);");
    EXPECT_EQ(scriptHooks.calls,
              (std::vector<std::string>{
                  "ClearSkillsForm(You gained 933 experience points for each of your characters. \\n\\nSelect a "
                  "character and then select skill you want to add experience to. Even if the skill does not "
                  "increase (no yellow bar appears), experience isn't lost; it makes next level-up closer. \\nWhen "
                  "you go through all your characters, click OK.)",
                  "AddSkillsCharacter(5, 27990)", "AddSkillsCharacter(6, 27990)", "RunSkillsForm"}));
    EXPECT_EQ(HumanOf(5)->experience[2], 27990);
    EXPECT_EQ(HumanOf(5)->experience[1], 27990 / 4);
    EXPECT_EQ(HumanOf(6)->experience[4], 27990);
    // The voices keep still while the form runs and speak again afterwards, also when they were off before.
    EXPECT_TRUE(scriptHooks.exclamationsOffInSkillsForm);
    EXPECT_FALSE(engine::ExclamationsOff);
    engine::ExclamationsOff = true;
    scriptHooks.calls.clear();
    // A skill outside 1..4 (a class type 6 the player left as it was) spreads a quarter of the points over each of
    // the four.
    world::tclovek* seven = Human(7);
    scriptHooks.skillChoices[7] = 6;
    Run("gained_medals := []; RewardPeople([7]);");
    EXPECT_FALSE(engine::ExclamationsOff);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(seven->experience[k], 18000 / 4) << k;
    scriptHooks.calls.clear();

    // Outside a campaign mission, and past the table's twenty missions, nothing.
    for (int32_t mission : {0, 21}) {
        SCOPED_TRACE(mission);
        world::CurrentMission = static_cast<uint8_t>(mission);
        Run("RewardPeople([5, 6]);");
        EXPECT_TRUE(scriptHooks.calls.empty());
    }
}

TEST(RewardPointsTest, TheTableByMissionAndMedals) {
    struct Case {
        int32_t mission, medals, points;
    };
    const Case cases[] = {
        {3, 2, 27990},      {1, 0, 400 * 30},    {1, 3, 700 * 30}, {1, 7, 700 * 30},
        {1, -1, 400 * 30},  {15, 1, 11366 * 30},  // 6800 div 3 + 9100: the division drops the fraction
        {20, 3, 8100 * 30}, {0, 3, 0},           {21, 1, 0},       {14, 2, 10900 * 30},  // 2 x 5400 div 3 + 7300
    };
    for (const Case& c : cases) EXPECT_EQ(RewardPoints(c.mission, c.medals), c.points) << c.mission << " " << c.medals;
}

}  // namespace
}  // namespace zorl::testing
