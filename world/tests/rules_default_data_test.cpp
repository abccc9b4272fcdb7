// Our default rules, as the build lays out the game-initialisation folder: they load in both editions, and the
// values the game's code relies on hang together.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/edition.h"
#include "platform/file_io.h"
#include "rules_fixture.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_people.h"
#include "world/rules_sides.h"

namespace world {
namespace {

class DefaultRulesTest : public testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        for (const auto& entry : std::filesystem::directory_iterator(TREV_GAMEINIT_DIR)) {
            if (!entry.is_regular_file()) continue;
            files_["data\\gameinit\\" + entry.path().filename().string()] = platform::ReadFileBytes(entry.path());
        }
    }
};

TEST_F(DefaultRulesTest, LoadInBothEditions) {
    for (core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition edition(kind);
        ResetGameRules();
        EXPECT_NO_THROW(LoadGameRules()) << core::EditionConstantsOf(kind).name;
    }
    EXPECT_EQ(DefObjects.objectLabel, "Object");
    EXPECT_EQ(SideCount, 8);
    EXPECT_EQ(NationCount, 3);
    EXPECT_EQ(SkillCount, 4);
    EXPECT_EQ(GenderCount, 2);
    EXPECT_EQ(AttributeCount, 2);
    EXPECT_EQ(HumanColorCount, 2);
    EXPECT_EQ(ClassCount, 21);
    EXPECT_GE(GroundCount, 9);
    EXPECT_GE(GrassCount, 1);
    EXPECT_EQ(TechNames[5], u"Stimulant drugs");
    EXPECT_EQ(VehicleNames[1][3], u"Aldurite");
    EXPECT_EQ(BuildNames[0], u"Depot");
}

TEST_F(DefaultRulesTest, ValuesTheCodeReliesOn) {
    LoadGameRules();
    EXPECT_EQ(DefSides.side[0].name, "Nature");
    EXPECT_EQ(DefSides.side[0].defaultNation, 0);
    for (int32_t s = 1; s <= MaxSide; ++s) {
        const tdefside& side = DefSides.side[static_cast<size_t>(s)];
        EXPECT_FALSE(side.name.empty()) << s;
        EXPECT_GE(side.defaultNation, 1) << s;
        EXPECT_LE(side.defaultNation, 3) << s;
        EXPECT_NE(side.minimapColor, 0u) << s;
    }
    const char* nations[] = {"Nature", "American", "Arabian", "Russian"};
    for (size_t n = 0; n < 4; ++n) EXPECT_EQ(DefNations.nation[n].name, nations[n]);

    // The class types the code takes the class numbers to have.
    const int32_t types[MaxClass + 1] = {0, 1, 2, 3, 4, 1, 1, 1, 1, 1, 1, 5, 6, 7, 8, 6, 6, 6, 7, 7, 7, 7};
    for (int32_t n = 1; n <= MaxClass; ++n) {
        const tdefclass& c = DefHuman.humanClass[static_cast<size_t>(n)];
        EXPECT_EQ(c.classType, types[n]) << "class " << n;
        // The name shown for a class is the one the rules give it.
        EXPECT_EQ(platform::Utf8ToUtf16(c.name), PeopleNames[static_cast<size_t>(n)]) << "class " << n;
        EXPECT_GE(c.attackCount, 0);
        EXPECT_LE(c.attackCount, MaxClassAttacks);
        for (int32_t k = 0; k < c.attackCount; ++k) {
            const AttackBlock& a = c.attacks[static_cast<size_t>(k)];
            EXPECT_GE(a.frequency[0], 1) << "class " << n << " attack " << k + 1;
            EXPECT_LE(a.minRange, a.range) << "class " << n << " attack " << k + 1;
            EXPECT_NE(a.anim[1], 0) << "class " << n << " attack " << k + 1;
            // Aimed shots and rockets fire 30 and 10 ticks before the end of their burst.
            if (a.anim[1] == 3) {
                EXPECT_GT(a.frequency[0], 30) << "class " << n;
            }
            if (a.anim[1] == 5) {
                EXPECT_GT(a.frequency[0], 10) << "class " << n;
            }
        }
        // A bonus names its line in BonusNames.
        for (auto [byte, value] : {std::pair{c.speedBonusByte, c.speedBonus},
                                   {c.defenceBonusByte, c.defenceBonus},
                                   {c.sightBonusByte, c.sightBonus}}) {
            if (value == 0) continue;
            ASSERT_LE(byte, MaxBonusName) << "class " << n;
            EXPECT_FALSE(BonusNames[byte].empty()) << "class " << n;
        }
    }
    EXPECT_EQ(DefHuman.humanClass[11].nation, 2);
    EXPECT_FALSE(DefHuman.humanClass[11].symbols[2][0].empty());
}

}  // namespace
}  // namespace world
