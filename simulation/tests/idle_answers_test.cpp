// The answers of a world where nothing is asked for: a soldier finds nothing to tame; the automatic choice starts
// empty.
#include <gtest/gtest.h>

#include <functional>

#include "simulation/auto_choice.h"
#include "simulation/wild_creatures.h"
#include "tests/fixtures/world_state.h"

namespace sim {
namespace {

class IdleAnswersTest : public fixtures::WorldTest {};

TEST_F(IdleAnswersTest, ASoldierTamesNothingAndTheAutomaticChoiceStartsEmpty) {
    MakeFlatMap(12, 12);
    world::tclovek* soldier = Put<world::tclovek>(1, 1, 3, 3);
    Put<world::tclovek>(2, 2, 4, 3);
    world::tclovek* apeman = Put<world::tclovek>(3, 0, 6, 6);
    soldier->shotKind = 1;
    soldier->maxRange = 5;

    struct Case {
        const char* what;
        std::function<bool()> neutral;
    };
    const Case cases[] = {
        {"FindTameTarget", [&] { return FindTameTarget(*soldier, apeman) == nullptr; }},
        {"AutoChoiceLetter", [] { return AutoChoiceLetter == ' '; }},
        {"AutoChoiceObject", [] { return AutoChoiceObject == nullptr; }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.neutral()) << c.what;
}

}  // namespace
}  // namespace sim
