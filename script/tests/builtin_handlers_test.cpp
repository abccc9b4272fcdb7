// The handlers the game's table has so far, seen from the values they receive.
#include <gtest/gtest.h>

#include <string>

#include "script/builtins_interface.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

TEST(DebugLogText, EveryKindHasItsLogForm) {
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"-", "---"},         {"-12", "-12"},
        {"2.5", "2.5"},       {"1e20", "1E20"},
        {"'ab'", "\"ab\""},   {"''", "\"\""},
        {"G3", "GLOBAL 3"},   {"X1", "EXPORT 1"},
        {"M2", "MODULE 2"},   {"T4", "TV 4"},
        {"L1:2", "VAR[1] 2"}, {"[1,'ab',-]", "[1,\"ab\",---]"},
        {"[]", "[]"},         {"[[],[2,[-]],'x y']", "[[],[2,[---]],\"x y\"]"},
    };
    for (const auto& c : cases) {
        Val v(c.value);
        EXPECT_EQ(DebugLogText(v.v), c.text) << c.value;
    }
}

}  // namespace
}  // namespace zorl::testing
