/*
 * Checks how pack entries are read as text, by whole line lists and by a file object that gives
 * characters and lines. One table of stored bytes and expected lines drives both the set-up, which
 * writes each case as an entry, and the test that reads it back, so an index must mean the same
 * case in both. AssignTextFile looks up the entry and takes a hold; Open starts reading, and
 * Close, a new assignment or destruction gives the hold back. A missing entry is reported at Open,
 * while an entry without bytes ends the program at the assignment.
 */
#include "core/pak_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/text_sources.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

using fixtures::Bytes;

struct TextCase {
    const char* what;
    std::string stored;
    std::vector<std::string> lines;
};

// CR LF, a lone CR and a lone LF each end one line, but LF CR counts as two ends: "a\n\rb" gives
// "a", "" and "b". An end at the very end of the text starts no further line, so "\n" is one empty
// line. The NUL case passes its length of 5 because a plain literal would stop at the NUL.
const std::vector<TextCase>& TextCases() {
    static const std::vector<TextCase> cases = {
        {"CR LF lines", "first\r\nsecond\r\n", {"first", "second"}},
        {"last line without a line end", "first\r\nsecond", {"first", "second"}},
        {"lone CR and lone LF", "a\rb\nc", {"a", "b", "c"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"empty lines", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"one line end", "\n", {""}},
        {"blanks and tabs stay", "  lead\ttab  \r\n\t\r\n", {"  lead\ttab  ", "\t"}},
        {"8-bit bytes stay", "\xE9t\xE9 \x8A\x9E\xFF\r\n", {"\xE9t\xE9 \x8A\x9E\xFF"}},
        {"the end-of-file character is a byte like any other", "kept\x1A\r\n\x1A", {"kept\x1A", "\x1A"}},
        {"a NUL is an ordinary byte", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    return cases;
}

class PakTextTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        PackImageWriter writer;
        // Texts are stored compressed by default builds; every other case is stored as it is.
        for (size_t i = 0; i < TextCases().size(); ++i) {
            // Even indexes are compressed and odd ones stored, so the line rules are tested over
            // both ways of reading.
            writer.Add(Name(i), i % 2 ? PackMethod::Stored : PackMethod::Compressed, Bytes(TextCases()[i].stored));
        }
        writer.Add("Texts\\chars.txt", PackMethod::Scrambled, Bytes("ab\r\nc\nd"));
        writer.Add("Empty.txt", PackMethod::Stored, {});
        WritePack("Data1.TVP", writer.Finish());
    }
    // Ties a table index to its entry name; the set-up and the test both use it, so case 0 is
    // written and read as Texts\case0.txt.
    static std::string Name(size_t i) { return "Texts\\case" + std::to_string(i) + ".txt"; }
};

TEST_F(PakTextTest, StringListsHoldTheLinesExactlyAsStored) {
    TPak pak("GamePak", "", "Data1");
    // Starts with a line in it to show that loading replaces the list instead of adding to it.
    std::vector<std::string> lines = {"left over"};
    for (size_t i = 0; i < TextCases().size(); ++i) {
        SCOPED_TRACE(TextCases()[i].what);
        LoadStringList(pak, lines, Name(i));
        EXPECT_EQ(lines, TextCases()[i].lines);
        // Whole texts split into lines elsewhere by the same rule.
        EXPECT_EQ(SplitTextLines(Bytes(TextCases()[i].stored)), TextCases()[i].lines);
    }
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PakTextTest, CharactersComeAsStoredThenTheEndOfFileCharacter) {
    TPak pak("GamePak", "", "Data1");
    PakTextFile file;
    AssignTextFile(pak, file, "TEXTS\\CHARS.TXT");
    // The name comes from the entry found, not from the spelling passed in.
    EXPECT_EQ(file.Name(), "Texts\\chars.txt");
    EXPECT_EQ(pak.OpenEntries().size(), 1u);  // held from the assignment on
    file.Open();
    std::string read;
    // Characters come untranslated, so the CR and the LF each take a read of their own.
    for (int i = 0; i < 4; ++i) read += file.ReadChar();
    EXPECT_EQ(read, "ab\r\n");
    EXPECT_EQ(file.ReadLine(), "c");  // lines and characters share one position
    EXPECT_EQ(file.ReadChar(), 'd');
    EXPECT_TRUE(file.Eof());
    // Reading past the end does not fail. It gives the same character again each time, and
    // ReadLine gives an empty line, so callers must test Eof to tell the end from real data.
    EXPECT_EQ(file.ReadChar(), TextEndOfFile);
    EXPECT_EQ(file.ReadChar(), TextEndOfFile);
    EXPECT_EQ(file.ReadLine(), "");

    file.Open();  // opening again starts over
    EXPECT_EQ(file.ReadLine(), "ab");
    file.Close();
    EXPECT_TRUE(pak.OpenEntries().empty());
    EXPECT_THROW(file.ReadChar(), InOutError);
    try {
        file.Open();  // closing freed the text: nothing is left to open
        FAIL() << "a closed file opened again";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Code(), 5);
    }
    file.Close();  // closing twice does nothing

    // A file that goes away unclosed releases its entry too.
    {
        PakTextFile unclosed;
        AssignTextFile(pak, unclosed, "Texts\\chars.txt");
        AssignTextFile(pak, unclosed, "Texts\\chars.txt");  // the first hold goes with the new set-up
        EXPECT_EQ(pak.OpenEntries().size(), 1u);
    }
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PakTextTest, MissingEntryFailsAtOpenWithInputOutputError5) {
    TPak pak("GamePak", "", "Data1");
    struct Case {
        const char* what;
        const char* name;
        TextOpenMode mode;
    };
    const Case cases[] = {
        {"missing entry", "Texts\\missing.txt", TextOpenMode::Read},
        {"writing", "Texts\\chars.txt", TextOpenMode::Rewrite},
        {"appending", "Texts\\chars.txt", TextOpenMode::Append},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PakTextFile file;
        // Assigning a name that is not in the pack succeeds silently; the error waits for Open.
        // The other two cases use an existing entry and fail because of the mode alone.
        AssignTextFile(pak, file, c.name);
        try {
            file.Open(c.mode);
            FAIL() << "opened";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.Code(), 5);
            EXPECT_EQ(std::string(e.what()), std::string("Cannot open ") + c.name);
        }
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_TRUE(pak.OpenEntries().empty());

    std::vector<std::string> lines = {"left over"};
    EXPECT_THROW(LoadStringList(pak, lines, "Texts\\missing.txt"), InOutError);
    // The list is emptied even though the load raised, so old lines cannot be mistaken for the
    // text asked for.
    EXPECT_TRUE(lines.empty());
}

TEST_F(PakTextTest, EntryWithoutBytesEndsTheProgram) {
    // In the fast style the child process is forked and runs the statement directly, so it already
    // has the pack opened below.
    GTEST_FLAG_SET(death_test_style, "fast");
    TPak pak("GamePak", "", "Data1");
    PakTextFile file;
    EXPECT_EXIT(AssignTextFile(pak, file, "Empty.txt"), ::testing::ExitedWithCode(FatalErrorExitCode),
                "Cannot open Empty.txt");
}

}  // namespace
}  // namespace core
