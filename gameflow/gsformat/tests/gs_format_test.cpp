/*
 * Drives the game-state writer and reader against each other and against literal bytes, in both
 * the text and the binary form. A token table is written with the matching writer calls, fetched
 * back from a temporary program folder and then used again to drive the reader, so the two walks
 * must treat each kind of token alike. Further tests fix the exact layout of each form, the
 * freedom allowed to hand-made text, the wording and place of errors, and opening by name through
 * the game pack. The program folder and the text sources are global, so the fixture puts them back
 * after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/keyword_reader.h"
#include "core/text_sources.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace flow {
namespace {

using Bytes = std::vector<uint8_t>;

// The conversion to uint8_t keeps bytes above 0x7F intact: "\xFA" becomes 250 even where char is
// signed.
Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

class GsFormatTest : public ::testing::Test {
protected:
    // Names given to OpenWrite are resolved against this folder, which is why FileBytes finds the
    // results under the tree's root.
    void SetUp() override { platform::SetProgramFolder(tree_.Folder()); }
    // Without the reset, a later test would still read through the pack entry reader set here, or
    // write into a tree that is already gone.
    void TearDown() override {
        platform::SetProgramFolder("");
        core::ResetTextSources();
    }

    // Reads the disk file directly and not through GsReader, so a layout test sees the raw bytes.
    // Takes forward slashes even where the writer was given backslashes.
    Bytes FileBytes(const std::string& relative) { return platform::ReadFileBytes(tree_.Root() / relative); }

    fixtures::TempTree tree_;
};

// One value of a token table, written and read with the matching calls.
struct Hex {
    int32_t value;
    // The least number of digits in text, not a fixed width: 0 with 4 gives 0000, 255 with 1 gives
    // FF, and 0 with 0 gives an empty quoted string. Reading compares the value alone, since the
    // padding is not part of it.
    int32_t digits;
    bool operator==(const Hex&) const = default;
};
// Wraps the keyword number in a type of its own, so that the variant keeps it apart from a plain
// int32_t.
struct Key {
    uint8_t k;
    bool operator==(const Key&) const = default;
};
// Line, Deeper and Shallower carry no data; they only trigger NewLine, Indent and Unindent when
// written, and the reader must get by without them.
struct Line {
    bool operator==(const Line&) const = default;
};
struct Deeper {
    bool operator==(const Deeper&) const = default;
};
struct Shallower {
    bool operator==(const Shallower&) const = default;
};
using Token = std::variant<Key, int32_t, Hex, double, bool, std::string, Line, Deeper, Shallower>;

void WriteTokens(GsWriter& w, const std::vector<Token>& tokens) {
    for (const Token& t : tokens) {
        if (auto* k = std::get_if<Key>(&t)) w.WriteKeyword(k->k);
        if (auto* i = std::get_if<int32_t>(&t)) w.WriteInt(*i);
        if (auto* h = std::get_if<Hex>(&t)) w.WriteHex(h->value, h->digits);
        if (auto* d = std::get_if<double>(&t)) w.WriteReal(*d);
        if (auto* b = std::get_if<bool>(&t)) w.WriteBool(*b);
        if (auto* s = std::get_if<std::string>(&t)) w.WriteString(*s);
        if (std::holds_alternative<Line>(t)) w.NewLine();
        if (std::holds_alternative<Deeper>(t)) w.Indent();
        if (std::holds_alternative<Shallower>(t)) w.Unindent();
    }
}

// Reads a value of the kind of each token; layout tokens read nothing. Reals compare by their bits.
void ExpectTokens(GsReader& r, const std::vector<Token>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (auto* k = std::get_if<Key>(&t)) {
            EXPECT_EQ(r.ReadKeyword(), k->k) << i;
        }
        if (auto* v = std::get_if<int32_t>(&t)) {
            EXPECT_EQ(r.ReadInt(), *v) << i;
        }
        if (auto* h = std::get_if<Hex>(&t)) {
            EXPECT_EQ(r.ReadHex(), h->value) << i;
        }
        if (auto* d = std::get_if<double>(&t)) {
            const double got = r.ReadReal();
            // Plain == would accept 0.0 for -0.0, so a lost sign would go unnoticed.
            EXPECT_EQ(std::memcmp(&got, d, sizeof got), 0) << i << ": " << got << " for " << *d;
        }
        if (auto* b = std::get_if<bool>(&t)) {
            EXPECT_EQ(r.ReadBool(), *b) << i;
        }
        if (auto* s = std::get_if<std::string>(&t)) {
            EXPECT_EQ(r.ReadString(), *s) << i;
        }
    }
    // Also proves that the last value was consumed whole and that nothing is left behind it.
    EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
}

// A section of every kind of value, with the values that test each form's limits.
const std::vector<Token>& TokenTable() {
    // One line of the table per line of the file.
    // clang-format off
    static const std::vector<Token> table = {
        Key{kw::MAIN_DEFINITIONS}, Line{}, Deeper{},
        Key{kw::SIZE}, int32_t{40}, int32_t{-30}, Line{},
        Key{kw::TICK}, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), int32_t{0}, Line{},
        Key{kw::WATER_COLORS}, Hex{0, 4}, Hex{255, 1}, Hex{0, 0}, Hex{0x7FFFFFFF, 8}, Hex{-1, 2}, Line{},
        Key{kw::WIND_STRENGTH}, 2.5, -0.0, 1e-300, -1.0 / 3.0, 0.1, 1e20, 36.7606167791381,
            std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), Line{},
        Key{kw::ACTIVE}, true, false, Line{},
        Key{kw::NAME}, std::string("say \"hi\""), std::string(""), std::string("a b"), std::string("{not a comment}"),
            std::string("ends&"), std::string("\""), std::string("MAIN_DEFINITIONS"), std::string(255, 's'),
            std::string("\xC4\x8C" "esky"), Line{},
        Deeper{}, Key{kw::SEQ}, int32_t{1}, Line{}, Shallower{},
        Shallower{}, Key{kw::END_OF_MAIN_DEFINITIONS}, Line{},
    };
    // clang-format on
    return table;
}

// The text name uses backslashes and two folders, yet the file must turn up at Maps/Test/map.txt.
// The file is closed before it is fetched, so the bytes compared are the finished ones.
TEST_F(GsFormatTest, TokenTableReadsBackFromBothForms) {
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        const std::string name = mode == GsMode::Text ? "Maps\\Test\\map.txt" : "map.bin";
        GsWriter w(mode);
        w.OpenWrite(name);
        WriteTokens(w, TokenTable());
        w.CloseWrite();

        const std::string disk = mode == GsMode::Text ? "Maps/Test/map.txt" : "map.bin";
        GsReader r(mode);
        r.OpenBytes(FileBytes(disk), name);
        ExpectTokens(r, TokenTable());
        r.CloseRead();
    }
}

// Fixes two spaces for each level, one space between values and CRLF line ends. There are two
// Deeper but three Shallower tokens, and the last line still starts in column one, so the depth
// must stop at zero.
TEST_F(GsFormatTest, TextLayout) {
    GsWriter w(GsMode::Text);
    w.OpenWrite("m.txt");
    // clang-format off
    WriteTokens(w, {Key{kw::MAIN_DEFINITIONS}, Line{}, Deeper{},
                    Key{kw::SIZE}, int32_t{40}, int32_t{-3}, Line{},
                    Key{kw::WATER_COLORS}, Hex{0, 4}, Hex{255, 1}, Hex{0, 0}, Line{}, Deeper{},
                    Key{kw::NAME}, std::string("say \"hi\""), std::string(""), true, false, 0.1, -2.0, Line{},
                    Shallower{}, Shallower{}, Shallower{}, Key{kw::END_OF_MAIN_DEFINITIONS}, Line{}});
    // clang-format on
    w.CloseWrite();
    // A quote inside a string is written as &", the empty string as a bare pair of quotes, and the
    // real -2.0 without a fraction.
    const std::string expected =
        "MAIN_DEFINITIONS\r\n"
        "  SIZE 40 -3\r\n"
        "  WATER_COLORS 0000 FF \"\"\r\n"
        "    NAME \"say &\"hi&\"\" \"\" T F 0.1 -2\r\n"
        "END_OF_MAIN_DEFINITIONS\r\n";
    EXPECT_EQ(FileBytes("m.txt"), AsBytes(expected));
}

// Keywords take one byte, integers four with the lowest first (-3 is FD FF FF FF), strings a
// length byte before their text, and reals eight bytes. Line and indent tokens leave no trace. No
// token asks for the closing 255; the writer adds it by itself.
TEST_F(GsFormatTest, BinaryLayoutByteByByte) {
    GsWriter w(GsMode::Binary);
    w.OpenWrite("m.bin");
    // clang-format off
    WriteTokens(w, {Key{kw::MAIN_DEFINITIONS}, Line{}, Deeper{},
                    Key{kw::SIZE}, int32_t{40}, int32_t{-3}, Line{},
                    Key{kw::WATER_COLORS}, Hex{255, 4}, Key{kw::NAME}, std::string("ab"), true, false, 1.5, Line{},
                    Shallower{}, Key{kw::LOADED}});
    // clang-format on
    w.CloseWrite();
    const Bytes expected = {
        1,                                               // MAIN_DEFINITIONS
        3,   40,   0,   0,   0, 0xFD, 0xFF, 0xFF, 0xFF,  // SIZE 40 -3
        94,  0xFF, 0,   0,   0,                          // WATER_COLORS, hex as a plain integer
        37,  2,    'a', 'b',                             // NAME "ab"
        1,   0,                                          // T F
        0,   0,    0,   0,   0, 0,    0xF8, 0x3F,        // 1.5
        244,                                             // LOADED
        255,                                             // end of file
    };
    EXPECT_EQ(FileBytes("m.bin"), expected);
}

// Accepts what the writer would not produce: keywords in any case, a comment in braces, a tab as
// separator, a decimal comma, and hex digits in lower case or after 0x.
TEST_F(GsFormatTest, HandMadeTextIsReadLikeWrittenText) {
    GsReader r(GsMode::Text);
    r.OpenBytes(AsBytes("main_definitions { a comment }\r\n\tSize 3 4\r\n  tick 1,5 ff "
                        "\"\" 0x1F\r\n"
                        "Mouse_Texts t True F 0 x \"say &\"hi&\"\"\r\nnot_a_keyword"),
                "hand.txt");
    EXPECT_EQ(r.ReadKeyword(), kw::MAIN_DEFINITIONS);
    EXPECT_EQ(r.ReadKeyword(), kw::SIZE);
    EXPECT_EQ(r.ReadInt(), 3);
    EXPECT_EQ(r.ReadInt(), 4);
    EXPECT_EQ(r.ReadKeyword(), kw::TICK);
    EXPECT_EQ(r.ReadReal(), 1.5);
    // The three hex forms: ff is 15 * 16 + 15 = 255, the empty string is 0, and 0x1F is 16 + 15 =
    // 31.
    EXPECT_EQ(r.ReadHex(), 255);
    EXPECT_EQ(r.ReadHex(), 0);
    EXPECT_EQ(r.ReadHex(), 31);
    EXPECT_EQ(r.ReadKeyword(), kw::MOUSE_TEXTS);
    // The words are t, True, F, 0 and x: a leading t in either case gives true, and the other
    // words here give false.
    for (bool expected : {true, true, false, false, false}) EXPECT_EQ(r.ReadBool(), expected);
    EXPECT_EQ(r.ReadString(), "say \"hi\"");
    EXPECT_EQ(r.ReadKeyword(), GsNotKeyword);
    EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
    // Reading at the end can be repeated and keeps giving the end mark.
    EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
}

// A byte of 2 counts as true just like 1. ReadChar takes a whole string value and returns its
// first character, so "abc" gives 'a' and the next read is already the end byte.
TEST_F(GsFormatTest, BinaryBooleansAndCharacters) {
    GsReader r(GsMode::Binary);
    r.OpenBytes({0, 1, 2, 1, 'x', 3, 'a', 'b', 'c', 255}, "b.bin");
    EXPECT_FALSE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadChar(), 'x');
    EXPECT_EQ(r.ReadChar(), 'a');
    EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
}

// The errors a section reader raises, with the file's name and the reader's place.
TEST_F(GsFormatTest, ReadErrorsNameTheFileAndThePlace) {
    // The first six steps read a value; the last three call the functions with which a section
    // reader reports an error.
    enum Step { Keyword, Int, Real, Bool, String, Char, Unknown, Unexpected, Expected };
    struct Case {
        GsMode mode;
        std::string data;
        std::vector<Step> steps;  // all but the last succeed
        std::string message;
    };
    const std::string bin = "m.bin: ";
    const std::string txt = "m.txt: ";
    const Case cases[] = {
        {GsMode::Text,
         "UNITS\r\n  UNIT\r\n  bogus",
         {Keyword, Keyword, Keyword, Unknown},
         txt + "Unknown keyword found at line 3"},
        {GsMode::Text,
         "UNITS\n  UNIT\n  bogus",
         {Keyword, Keyword, Keyword, Unknown},
         txt + "Unknown keyword found at line 3"},
        {GsMode::Text, "UNITS\r{\n}UNIT", {Keyword, Keyword, Unexpected}, txt + "Unexpected keyword 'UNIT' at line 3"},
        {GsMode::Text,
         "UNITS\r\n  HEXES",
         {Keyword, Keyword, Unexpected},
         txt + "Unexpected keyword 'HEXES' at line 2"},
        {GsMode::Text, "UNITS 1", {Keyword, Int, Expected}, txt + "Keyword 'END_OF_UNITS' expected at line 1"},
        {GsMode::Text, "UNIT \"\"", {Keyword, Char}, txt + "Char expected  at line 1"},
        {GsMode::Text, "UNIT \"\"", {Keyword, Bool}, txt + "Char expected  at line 1"},
        {GsMode::Text, "UNIT 1\r\n\r\n", {Keyword, Int, Int}, txt + "Unexpected end of file at line 3"},
        {GsMode::Text, "UNIT 1\n\n", {Keyword, Int, Int}, txt + "Unexpected end of file at line 3"},
        {GsMode::Text, "UNIT { all gone", {Keyword, String}, txt + "Unexpected end of file at line 1"},
        {GsMode::Text, "UNIT", {Keyword, Real}, txt + "Unexpected end of file at line 1"},
        {GsMode::Binary,
         std::string("\x11\x00", 2),
         {Keyword, Keyword, Unknown},
         bin + "Unknown keyword found at byte 1"},
        {GsMode::Binary, "\x11\xFA", {Keyword, Keyword, Unexpected}, bin + "Unexpected keyword '250' at byte 1"},
        {GsMode::Binary,
         "\x11\x01\x02\x03\x04",
         {Keyword, Int, Expected},
         bin + "Keyword 'END_OF_UNITS' expected at byte 1"},
        {GsMode::Binary, std::string("\x11\x00", 2), {Keyword, Char}, bin + "Char expected  at byte 1"},
        {GsMode::Binary, "\x11\x01\x02", {Keyword, Int}, bin + "Unexpected end of file at byte 1"},
        {GsMode::Binary, "\x11\x09xy", {Keyword, String}, bin + "Unexpected end of file at byte 1"},
        {GsMode::Binary, "", {Keyword}, bin + "Unexpected end of file at byte 0"},
    };
    for (const Case& c : cases) {
        GsReader r(c.mode);
        r.OpenBytes(AsBytes(c.data), c.mode == GsMode::Text ? "m.txt" : "m.bin");
        // Keeps the latest keyword, because UnexpectedKeyword names the one it is handed.
        uint8_t last = 0;
        try {
            for (Step s : c.steps) {
                switch (s) {
                    case Keyword: last = r.ReadKeyword(); break;
                    case Int: r.ReadInt(); break;
                    case Real: r.ReadReal(); break;
                    case Bool: r.ReadBool(); break;
                    case String: r.ReadString(); break;
                    case Char: r.ReadChar(); break;
                    // This call and the next two must throw, which is why they have no break.
                    case Unknown: r.UnknownKeyword();
                    case Unexpected: r.UnexpectedKeyword(last);
                    case Expected: r.KeywordExpected("END_OF_UNITS");
                }
            }
            // Reached only when every step returned normally.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EGameStateError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The whole word has to be a number: 12x does not pass as 12, nor 1.5.2 as 1.5.
TEST_F(GsFormatTest, TextThatIsNoNumberIsAConversionError) {
    GsReader r(GsMode::Text);
    r.OpenBytes(AsBytes("12x 1.5.2"), "n.txt");
    EXPECT_THROW(r.ReadInt(), core::ConversionError);
    EXPECT_THROW(r.ReadReal(), core::ConversionError);
}

// Between quotes, &" stands for a quote character, so a quoted string ending in & would swallow
// its own closing quote. The writer throws instead, and the refused string must leave nothing
// behind that the reader would see.
TEST_F(GsFormatTest, WriterRefusesAQuotedStringEndingInAmpersand) {
    GsWriter w(GsMode::Text);
    w.OpenWrite("amp.txt");
    w.WriteString("a&");  // needs no quotes, so it reads back
    // The space forces quotes, which makes the final & ambiguous.
    EXPECT_THROW(w.WriteString("a &"), platform::Error);
    w.CloseWrite();
    GsReader r(GsMode::Text);
    r.OpenBytes(FileBytes("amp.txt"), "amp.txt");
    EXPECT_EQ(r.ReadString(), "a&");
    EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
}

// The length is a single byte, so 256 characters are cut to 255. The integer after the string
// shows that the length byte and the stored text still agree; otherwise 7 would be read from the
// wrong offset.
TEST_F(GsFormatTest, BinaryStringsKeepAtMost255Bytes) {
    GsWriter w(GsMode::Binary);
    w.OpenWrite("long.bin");
    w.WriteString(std::string(256, 'L'));
    w.WriteInt(7);
    w.CloseWrite();
    GsReader r(GsMode::Binary);
    r.OpenBytes(FileBytes("long.bin"), "long.bin");
    EXPECT_EQ(r.ReadString(), std::string(255, 'L'));
    EXPECT_EQ(r.ReadInt(), 7);
    EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
}

TEST_F(GsFormatTest, OpeningByNameGoesToTheGamePack) {
    // Stands in for the game pack and compares names exactly, backslashes included; nullopt means
    // there is no such entry.
    core::SetGamePakEntryReader([](std::string_view name) -> core::EntryBytes {
        if (name == "Maps\\A\\map.bin") return Bytes{kw::LOADED, 255};
        if (name == "Maps\\A\\map.txt") return AsBytes("LOADED");
        return std::nullopt;
    });
    for (GsMode mode : {GsMode::Binary, GsMode::Text}) {
        GsReader r(mode);
        r.OpenRead(mode == GsMode::Binary ? "Maps\\A\\map.bin" : "Maps\\A\\map.txt");
        EXPECT_EQ(r.ReadKeyword(), kw::LOADED);
        EXPECT_EQ(r.ReadKeyword(), GsEndOfFile);
        r.CloseRead();
    }
    struct Case {
        GsMode mode;
        const char* message;
    };
    // Both cases ask for the same missing .bin name, so the differing messages come from the
    // reader's mode and not from the extension.
    for (const Case& c : {Case{GsMode::Binary, "Cannot load Maps\\B\\map.bin"},
                          Case{GsMode::Text, "File not found: Maps\\B\\map.bin"}}) {
        GsReader r(c.mode);
        try {
            r.OpenRead("Maps\\B\\map.bin");
            ADD_FAILURE() << c.message;
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace flow
