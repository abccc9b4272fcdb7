// The command of a change of attitude, and the number fields of command texts it is written with.
#include "world/diplomacy_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/command_fields.h"
#include "world/game_state.h"

namespace world {
namespace {

using DiplomacyCommandTest = fixtures::WorldTest;

TEST_F(DiplomacyCommandTest, TheCommandCarriesTheTickTheTwoSidesAndTheAttitude) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    CurrentTick = 42;
    QueueDiplomacyCommand(2, 5, 1);
    CurrentTick = 0;
    QueueDiplomacyCommand(8, 8, 0);
    // Past six digits the tick keeps its width, so the fields after it stay in place.
    CurrentTick = 1234567;
    QueueDiplomacyCommand(1, 3, 2);
    EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"PostCommand(\"000042>+0002 0005 0001 \")",
                                                       "PostCommand(\"000000>+0008 0008 0000 \")",
                                                       "PostCommand(\"234567>+0001 0003 0002 \")"}));
}

TEST_F(DiplomacyCommandTest, NumberFieldsArePaddedWithZerosAndNeverCut) {
    struct Case {
        int32_t value;
        std::string int6, word4;
    };
    const Case cases[] = {
        {0, "000000", "0000"},          // all zeros
        {42, "000042", "0042"},         // padded
        {9999, "009999", "9999"},       // a word's widest
        {12345, "012345", "12345"},     // wider than its field
        {1000000, "1000000", "16960"},  // a tick wider than its field; a word keeps the low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ZeroPadInt6(c.value), c.int6);
        EXPECT_EQ(ZeroPadWord4(c.value), c.word4);
    }
    EXPECT_EQ(ZeroPadWord4(-1), "65535") << "a negative word is its 16-bit form";
}

}  // namespace
}  // namespace world
