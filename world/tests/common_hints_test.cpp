// The one-time hints: which common hint a situation shows, the bits kept in the profile so that it shows once, the
// weapon hints' words and bits, and the look-up of a hint's text with its references, skipped lines and line breaks.
#include "world/common_hints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/reg_tree.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/world_state.h"
#include "world/message_log.h"
#include "world/rules_vehicles.h"

namespace world {
namespace {

// A profile in a settings folder of its own, and the world hooks recorded.
class CommonHintsTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ::setenv("TREV_CONFIG_DIR", tree.Folder().c_str(), 1);
        // The variable is set before the profile opens, so the profile lands in the temporary
        // folder and not in the settings of whoever runs the tests.
        core::OpenProfileSettings("Tester");
        RecordHooks();
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the settings trees are
        // dropped while the temporary folder still exists.
        core::ResetSettingsTrees();
        WorldTest::TearDown();
    }

    static void Texts(std::initializer_list<std::u16string_view> lines) {
        HintTexts = std::make_unique<core::TUnicodeStringList>();
        for (std::u16string_view line : lines) HintTexts->Add(line);
    }

    // The hints shown since the last call, as their texts.
    std::vector<std::string> Shown() {
        // The list is copied out before the record is cleared, so a hint is reported once and an
        // empty answer means that nothing was shown since the last look.
        std::vector<std::string> shown = RecordHooks().Calls(fixtures::HookGroup::Shell);
        RecordHooks().ClearCalls();
        return shown;
    }

    // The default of -1 tells a value that was never written from a stored 0.
    static int32_t Profile(const char* name) { return core::ProfileSettings().ReadInt(name, -1); }

    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree tree;
};

TEST_F(CommonHintsTest, ACommonHintShowsOnceAndItsBitGoesToTheProfile) {
    Texts({u"COMMON HINT X LOWPOWER", u"Low", u"---", u"COMMON HINT X NOPOWER", u"No", u"---"});
    struct Case {
        const char* what;
        int32_t n;
        std::vector<std::string> shown;
        // The rows build on one another: hint n sets bit n - 1, so 5 gives 16, 6 adds 32 for 48,
        // and 7 adds 64 for 112.
        uint16_t shownAfter;
    };
    const Case cases[] = {
        {"3 and 4 stand for 5", 3, {"AddHint(\"\rLow\", 0, 0, -1, -1)"}, 16},
        {"4 is 5, shown already", 4, {}, 16},
        {"1 is never shown", 1, {}, 16},
        {"2 is never shown", 2, {}, 16},
        {"6", 6, {"AddHint(\"\rNo\", 0, 0, -1, -1)"}, 48},
        {"6 again", 6, {}, 48},
        {"7 without a text in the file: its bit all the same", 7, {}, 112},
        {"0 is no hint", 0, {}, 112},
        {"16 is no hint", 16, {}, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowCommonHintOnce(c.n);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(CommonHintsShown, c.shownAfter);
        EXPECT_EQ(Profile("GO_CommonHints"), c.shownAfter);
    }
    ASSERT_NE(MessageLog, nullptr);
    // Three hints set their bits above but two of them had a text, and just those two reach the
    // log, the newest last.
    ASSERT_EQ(MessageLog->size(), 2u);
    const TDialogLog& entry = (*MessageLog)[1];
    EXPECT_EQ(entry.text, u"\rNo");
    EXPECT_EQ(entry.kind, 1);
    EXPECT_EQ(entry.jumpKind, 4);
}

TEST_F(CommonHintsTest, WithoutTheHintFileNothingIsShownOrKept) {
    ShowCommonHintOnce(5);
    // Here the bit stays clear, unlike a weapon hint's, so the hint is not used up while there is
    // no text to show.
    EXPECT_EQ(CommonHintsShown, 0);
    EXPECT_EQ(Profile("GO_CommonHints"), -1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(CommonHintsTest, AWeaponHintUsesItsWordAndBitAndTheWeaponsName) {
    // The key in the list is in capitals and has no trailing spaces, so finding it takes a trimmed
    // name and no regard for case.
    DefVehicles.weapon[27].name = "Heavy gun  ";
    DefVehicles.weapon[13].name = "Laser";
    Texts({u"COMMON HINT X HEAVY GUN", u"Heavy", u"---"});
    ShowWeaponHintOnce(27);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"AddHint(\"\rHeavy\", 0, 0, -1, -1)"}));
    // Words count from 1 and carry 14 weapons each: word = weapon / 14 + 1, bit = weapon % 14.
    // Weapon 27 gives word 2 and bit 13, which is 8192.
    EXPECT_EQ(WeaponHintsShown[2], 8192);
    EXPECT_EQ(Profile("GO_WeaponHints2"), 8192);
    ShowWeaponHintOnce(27);
    EXPECT_TRUE(Shown().empty());
    // Weapon 13 is bit 13 of word 1, weapon 14 bit 0 of word 2; neither has a text.
    ShowWeaponHintOnce(13);
    ShowWeaponHintOnce(14);
    EXPECT_EQ(Profile("GO_WeaponHints1"), 8192);
    EXPECT_EQ(Profile("GO_WeaponHints2"), 8193);
    // Without the hint file the bit is kept and nothing is shown.
    HintTexts = nullptr;
    // 200 is 14 * 14 + 4, hence word 15, bit 4, value 16. It is the last weapon with a bit, as 201
    // below changes nothing.
    ShowWeaponHintOnce(200);
    EXPECT_EQ(Profile("GO_WeaponHints15"), 16);
    for (int32_t weapon : {0, -1, 201}) ShowWeaponHintOnce(weapon);
    for (int32_t word = 1; word <= WeaponHintWords; ++word) {
        if (word != 1 && word != 2 && word != 15) {
            EXPECT_EQ(WeaponHintsShown[word], 0) << word;
        }
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(MessageLog->size(), 1u);
}

TEST_F(CommonHintsTest, TheLookUpFollowsReferencesSkipsLinesAndBreaksAfterTheTitle) {
    Texts({
        u"COMMON HINT X LOWPOWER2",
        u"Not this one",
        u"---",
        u"  common hint x LowPower\t",
        u"Dropped with the reference",
        u"// see  common hint x base ",  // its first six characters go, whatever they are
        u"---",
        u"COMMON HINT X BASE",
        u"[picture 3]",
        u"$sound",
        u"Low power",
        u"",
        u"Build more power plants.",
        u" Or fewer factories.",
        u"---",
        u"After the end",
    });
    // The key must match the whole line apart from outer blanks and case, so LOWPOWER2 is passed
    // over. The reference drops the text gathered so far and goes on at BASE, where the bracket
    // and dollar lines are skipped. A return comes before the title, a space follows it because
    // more lines come, and the blank line stays as an empty one.
    EXPECT_EQ(LookUpHintText(u"COMMON HINT X LOWPOWER"),
              std::optional<std::u16string>(u"\rLow power \r\rBuild more power plants.\r Or fewer factories."));
}

TEST_F(CommonHintsTest, TheLookUpFindsNothingWithoutKeyEndOrWayOut) {
    struct Case {
        const char* what;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"no line holds the key", {u"COMMON HINT X OTHER", u"Other", u"---"}},
        {"the file ends before the end line", {u"COMMON HINT X A", u"Text"}},
        {"a reference to itself", {u"COMMON HINT X A", u"//    COMMON HINT X A", u"---"}},
        {"references going round",
         {u"COMMON HINT X A", u"//....common hint x b", u"---", u"COMMON HINT X B", u"//----COMMON HINT X A", u"---"}},
        {"a reference to a missing key", {u"COMMON HINT X A", u"//....COMMON HINT X C", u"---"}},
    };
    // The two loops of references would never end if the look-up followed them without a limit;
    // they must give the same answer as an absent key.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HintTexts = std::make_unique<core::TUnicodeStringList>();
        for (const std::u16string& line : c.lines) HintTexts->Add(line);
        EXPECT_EQ(LookUpHintText(u"COMMON HINT X A"), std::nullopt);
    }
    HintTexts = nullptr;
    EXPECT_EQ(LookUpHintText(u"COMMON HINT X OTHER"), std::nullopt);
}

}  // namespace
}  // namespace world
