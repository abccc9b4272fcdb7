// The English text table as the build's textbin made it from data/texts/english.txt.
#include <gtest/gtest.h>

#include <string>

#include "core/text_table.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"

namespace {

TEST(TextbinTest, EnglishTableLoadsWithTheProgramsStamp) {
    core::ResetTextTable();
    int boxes = 0;
    platform::SetMessageBoxHook([&](const std::string&, const std::string&, platform::BoxButtons) {
        ++boxes;
        return platform::BoxAnswer::No;
    });
    core::LoadTextTable(platform::ReadFileBytes(TREV_TEXTS_BIN), "texts.bin");
    platform::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, 0);

    EXPECT_EQ(core::TextCount(), 997);
    EXPECT_EQ(core::GetText(485), u"OK");
    EXPECT_EQ(core::GetText(486), u"Cancel");
    EXPECT_FALSE(core::GetText(429).empty());
    EXPECT_NE(core::GetText(492).find(u'\r'), std::u16string::npos);
    EXPECT_EQ(core::GetText(430), u"");
    // The substitution words are five characters: the substitution replaces five.
    EXPECT_EQ(core::GetText(core::FirstSubstitutionText).size(), 5u);
    EXPECT_EQ(core::GetText(core::SecondSubstitutionText).size(), 5u);
    core::ResetTextTable();
}

}  // namespace
