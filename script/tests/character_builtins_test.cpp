// The creation parameters: the reset of the scripts' side of the game at a mission start, and the character
// preparation built-ins with their draws from the built-ins' stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pak.h"
#include "core/random_streams.h"
#include "script/builtins_characters.h"
#include "script/script_tags.h"
#include "script/tests/script_world_fixture.h"
#include "script/threads.h"
#include "world/object_predicates.h"
#include "world/rules_people.h"

namespace zorl::testing {
namespace {

using CharacterBuiltinsTest = ScriptWorldTest;

TEST_F(CharacterBuiltinsTest, TheMissionStartResetsTheScriptsSideOfTheGame) {
    struct Case {
        const char* language;
        bool multiplayer;
        const char* before;  // what the script of the previous mission did
        uint16_t speechPause;
    };
    const Case cases[] = {
        {"#GER", false, "", 18},                   // the normal speed, 35 ticks a second
        {"#GER", false, "game_speed := 0;", 11},   // 20 ticks a second
        {"#GER", false, "game_speed := 99;", 18},  // outside the table: the normal speed
        {"#GER", true, "", 0},
        {"#FRA", false, "game_speed := 0;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.before);
        core::SetLanguageCode(c.language);
        Compile(std::string("starting begin ") + c.before +
                " uc_side := 3; hc_attr := [1, 2]; vc_fuel_battery := 7; bc_tread := false;"
                " mission_result := 'won'; end;");
        RunTicks(1);
        ZORL_set_tag(4, 5);
        world::MultiplayerGame = c.multiplayer;
        scriptHooks.calls.clear();
        log.clear();

        Compile("starting DebugLog([uc_side, hc_attr, vc_fuel_battery, bc_tread, mission_result, game_speed]);");
        EXPECT_EQ(SpeechPause, c.speechPause);
        EXPECT_EQ(scriptHooks.calls, std::vector<std::string>{"ResetGameResult"});
        EXPECT_TRUE(ScriptTags().empty());
        RunTicks(1);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,[10,10],100,1,---,4]"});
        world::MultiplayerGame = false;
    }
    core::SetLanguageCode("");
}

TEST_F(CharacterBuiltinsTest, ClassSkillsFollowTheClassTypeAndDrawEightTimes) {
    world::DefHuman.humanClass[1].classType = world::ClassType::Soldier;
    world::DefHuman.humanClass[12].classType = world::ClassType::Apeman;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        core::SetRandomStreamSeed(14, seed);
        PrepareClassSkills(1, 0);
        const world::thumancreate& hc = ScriptGameState.hc;
        for (int32_t i = 1; i <= 4; ++i) {
            EXPECT_EQ(hc.skills[i], 0);  // level 0 adds nothing
            EXPECT_LE(hc.baseSkills[i], 2);
        }
        uint32_t expected = seed;
        for (int k = 0; k < 8; ++k) expected = expected * 134775813u + 1u;
        EXPECT_EQ(core::RandomStreamSeed(14), expected);

        // A stronger level: the main skill starts at 1 or more, a side skill at 1 or less.
        PrepareClassSkills(1, -5);
        EXPECT_GE(hc.baseSkills[1], 1);
        for (int32_t i = 2; i <= 4; ++i) EXPECT_LE(hc.baseSkills[i], 1);
        PrepareClassSkills(12, -5);  // no main skill among the four
        for (int32_t i = 1; i <= 4; ++i) EXPECT_LE(hc.baseSkills[i], 1);
        PrepareClassSkills(30, -5);  // no class
        for (int32_t i = 1; i <= 4; ++i) EXPECT_LE(hc.baseSkills[i], 1);

        PrepareAttr(0);
        EXPECT_TRUE(hc.attributes[1] >= 8 && hc.attributes[1] <= 12 && hc.attributes[2] >= 8 && hc.attributes[2] <= 12);
        PrepareAttr(1);
        EXPECT_TRUE(hc.attributes[1] >= 9 && hc.attributes[1] <= 12 && hc.attributes[2] >= 8 && hc.attributes[2] <= 11);
    }
}

TEST_F(CharacterBuiltinsTest, PrepareHumanDrawsSexThenClassOnlyWhenAskedTo) {
    world::DefHuman.humanClass[3].classType = world::ClassType::Mechanic;
    Compile(R"(
        starting begin
          ZORL_randseed := 12345; PrepareHuman(0, 0, 0); DebugLog([hc_sex, hc_class, ZORL_randseed]);
          ZORL_randseed := 12345; PrepareMechanic(2, 4); DebugLog([hc_sex, hc_class]);
          ZORL_randseed := 12345; PrepareMechanicSkills(4); DebugLog(ZORL_randseed);
        end;)");
    RunTicks(1);
    // The sex draw, then the class draw, then two attribute draws of three and eight skill draws.
    uint32_t seed = 12345;
    auto draw = [&seed](int32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
    };
    const int32_t sex = draw(100) < 30 ? 2 : 1;
    const int32_t humanClass = draw(4) + 1;
    for (int k = 0; k < 6 + 8; ++k) draw(2);
    uint32_t skillsOnly = 12345;
    for (int k = 0; k < 8; ++k) skillsOnly = skillsOnly * 134775813u + 1u;
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              "[" + std::to_string(sex) + "," + std::to_string(humanClass) + "," +
                                  std::to_string(static_cast<int32_t>(seed)) + "]",
                              "[2,3]",
                              std::to_string(static_cast<int32_t>(skillsOnly)),
                          }));
}

}  // namespace
}  // namespace zorl::testing
