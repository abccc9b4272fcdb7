// The skills-up form's hooks where no form shows (headless, or no game screen made): each character added keeps its
// class's main skill, as if OK were clicked at once; what was never added, or was cleared since, has none.
#include <gtest/gtest.h>

#include "wiring/game_script_hooks.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_people.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

class SkillsFormWiringTest : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        world::ResetWorldState();
        for (int32_t c : {1, 2, 3, 6})
            world::DefHuman.humanClass[static_cast<size_t>(c)].classType = static_cast<uint8_t>(c);
    }
    void TearDown() override {
        world::DefHuman = {};
        world::ResetWorldState();
    }
    static void Human(int32_t number, int32_t humanClass) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        h->humanClass = static_cast<uint8_t>(humanClass);
    }
};

TEST_P(SkillsFormWiringTest, EachCharacterKeepsTheMainSkillOfItsClass) {
    Human(5, 1);
    Human(6, 3);
    Human(7, 6);
    world::NewNumberedRecord<world::tvehicle>(9);
    GameScriptHooks hooks(GetParam());
    hooks.ClearSkillsForm("reward");
    for (int32_t n : {5, 6, 7, 9, 3000}) hooks.AddSkillsCharacter(n, 18000);
    hooks.RunSkillsForm();
    struct Case {
        int32_t n, skill;
    };
    for (const Case& c : {Case{5, 1}, Case{6, 3}, Case{7, 6}, Case{9, 0}, Case{8, 0}, Case{-1, 0}})
        EXPECT_EQ(hooks.SkillsFormResultOf(c.n), c.skill) << c.n;
    // A new reward starts empty.
    hooks.ClearSkillsForm("reward");
    EXPECT_EQ(hooks.SkillsFormResultOf(5), 0);
}

// Window mode without a game screen has no form to show either.
INSTANTIATE_TEST_SUITE_P(Modes, SkillsFormWiringTest, ::testing::Values(Mode::Headless, Mode::Window));

}  // namespace
}  // namespace wiring
