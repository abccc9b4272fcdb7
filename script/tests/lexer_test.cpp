// The lexer: how a source cuts into tokens (numbers, ranges, time constants, strings, comments, operators), how
// words are classified against the constants, game variables, built-ins, events, unit identifiers and map areas,
// and the exact compile and link error reports.
#include "script/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/unit_names.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace zorl {
namespace {

// Every token of the source in one line: constants and names with their values, keywords by their display name.
std::string DumpTokens(std::string_view source) {
    // Opening the source already reads its first token, so the loop looks at Lexer.token before it
    // asks for the next one. An error in the first word is therefore thrown from this call.
    ZORL_open_source(0, "main", source);
    std::string dump;
    // The bound ends the dump after 100 tokens if the end of the source never comes; such a dump
    // lacks its end_of_file and fails the comparison.
    for (int guard = 0; guard < 100; ++guard) {
        if (!dump.empty()) dump += ' ';
        switch (Lexer.token) {
            // Time constants, named constants, unit identifiers and map areas all arrive as
            // integers too, so each of them dumps as i and its value.
            case TokInteger: dump += "i" + std::to_string(Lexer.intValue); break;
            // The first four characters of the six-decimal text are kept: 1.5 gives 1.500000 and
            // dumps as r1.50.
            case TokReal: dump += "r" + std::to_string(Lexer.realValue).substr(0, 4); break;
            case TokString: dump += "'" + Lexer.text + "'"; break;
            case TokIdentifier: dump += "id:" + Lexer.text; break;
            case TokGameVariable: dump += "gv" + std::to_string(Lexer.intValue); break;
            case TokBuiltin: dump += "fn" + std::to_string(Lexer.intValue); break;
            case TokEvent: dump += "ev" + std::to_string(Lexer.intValue); break;
            default: dump += std::string(TokenName(Lexer.token)); break;
        }
        if (Lexer.token == TokEndOfFile) break;
        ZORL_next_token();
    }
    ZORL_close_source();
    return dump;
}

// The message of the compile error that lexing the whole source raises; empty when none.
std::string LexError(std::string_view source) {
    try {
        DumpTokens(source);
    } catch (const CompileError& e) {
        // The throw leaves DumpTokens before its own close, so the source is closed here, ready
        // for the next one.
        ZORL_close_source();
        return e.what();
    }
    return {};
}

// The world, the unit names and the source names outlive a test, so the fixture resets the world
// on both sides of each test and drops the names at its end.
class LexerTest : public ::testing::Test {
protected:
    LexerTest() { world::ResetWorldState(); }
    ~LexerTest() override {
        ZORL_free_unit_names();
        world::ResetWorldState();
        ZORL_forget_sources();
    }
};

// A dot counts as a decimal point only before a digit: 1..5 is a range, while 3.x gives 3 and x
// with the dot dropped. The minus is a token of its own, even in a<-1. A doubled quote is no
// escape but ends one string and starts the next.
TEST_F(LexerTest, SourcesCutIntoTheTokensOfTheLanguage) {
    // A time constant a$b is worth (a * 60 + b) * 35: 1$30 is 90 * 35 = 3150. Halves round to the
    // even number, so 0$0.5 (17.5) gives 18 and 0$1.5 (52.5) gives 52. The largest one here,
    // 1022611$15, is 61356675 * 35 = 2147483625, just inside 32 bits.
    const struct {
        const char* source;
        const char* tokens;
    } cases[] = {
        {"1..5", "i1 .. i5 end_of_file"},
        {"1.5..2", "r1.50 .. i2 end_of_file"},
        {"3.x", "i3 id:x end_of_file"},
        {"[1. ]", "[ i1 ] end_of_file"},
        {"a<>b", "id:a <> id:b end_of_file"},
        {"a<-1", "id:a < - i1 end_of_file"},
        {"x:=y+1;", "id:x := id:y + i1 ; end_of_file"},
        {"a<=b>=c==d/=e", "id:a <= id:b >= id:c == id:d /= id:e end_of_file"},
        {"1$30 0$35 2$0 0$0.5 0$1.5", "i3150 i1225 i4200 i18 i52 end_of_file"},
        {"BEGIN Begin begin End", "begin begin begin end end_of_file"},
        {"_and _Xor div Mod Isect", "_and _xor div mod isect end_of_file"},
        {"beginner end2 _x9", "id:beginner id:end2 id:_x9 end_of_file"},
        {"'it''s' ''", "'it' 's' '' end_of_file"},
        {"a // note := 'x\nb", "id:a id:b end_of_file"},
        {"a { x 'y } b", "id:a id:b end_of_file"},
        {"a\tb\r\nc", "id:a id:b id:c end_of_file"},
        {"tick TICK Rand unitdestroyed", "gv1 gv1 fn12 ev2 end_of_file"},
        {"b_depot B_DEPOT true", "i0 i0 true end_of_file"},
        {"2147483647 1022611$15", "i2147483647 i2147483625 end_of_file"},
    };
    for (const auto& c : cases) EXPECT_EQ(DumpTokens(c.source), c.tokens) << c.source;
}

TEST_F(LexerTest, AByteZeroEndsTheSource) {
    // The explicit length carries the zero and the b into the view; built from the bare literal,
    // it would stop at the zero by itself.
    EXPECT_EQ(DumpTokens(std::string_view("a\0b", 3)), "id:a end_of_file");
}

TEST_F(LexerTest, TheEndOfTheSourceComesAgainAndAgain) {
    ZORL_open_source(0, "main", "x");
    // ZORL_next_token returns the token it leaves behind and puts the following one in Lexer, so
    // this gives x although Lexer already stands at the end.
    EXPECT_EQ(ZORL_next_token(), TokIdentifier);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ZORL_next_token(), TokEndOfFile);
    EXPECT_EQ(Lexer.token, TokEndOfFile);
    EXPECT_EQ(Lexer.text, "end_of_file");
    ZORL_close_source();
}

TEST_F(LexerTest, TokensKeepTheirTextsTheLineAndThePreviousText) {
    ZORL_open_source(0, "main", "BEGIN 1$30 'a\nb\nc' x");
    EXPECT_EQ(Lexer.text, "begin");
    EXPECT_EQ(ZORL_next_token(), TokBegin);
    EXPECT_EQ(Lexer.text, "1$30");
    EXPECT_EQ(Lexer.previousText, "begin");
    ZORL_next_token();
    EXPECT_EQ(Lexer.token, TokString);
    EXPECT_EQ(Lexer.text, "a\nb\nc");
    EXPECT_EQ(Lexer.line, 3);
    ZORL_next_token();
    EXPECT_EQ(Lexer.text, "x");
    EXPECT_EQ(Lexer.previousText, "a\nb\nc");
    ZORL_close_source();
}

TEST_F(LexerTest, ABraceCommentEndsAtTheFirstClosingBrace) {
    // The comment closes after b, which leaves c and a stray brace; despite its wording, the
    // report stops the lexing.
    EXPECT_EQ(LexError("{ a { b } c }"), "Compiling error at main line 1: Character ignored '}'!");
    EXPECT_EQ(DumpTokens("{ a { b } c"), "id:c end_of_file");
}

// An unterminated string is reported on the line where the source ran out, not where the quote
// opened. 1022611$16 would be 2147483660, 13 above the largest 32-bit value. A character outside
// ASCII is named by its first byte only.
TEST_F(LexerTest, LexicalErrorsGiveTheirReportsInFull) {
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"begin\n1$2$3 end", "Compiling error at main line 2: Time constant error!"},
        {"1$x", "Compiling error at main line 1: Time constant error!"},
        {"1$'a'", "Compiling error at main line 1: Time constant error!"},
        {"1022611$16", "Compiling error at main line 1: Time constant error!"},
        {"x := 'abc\n", "Compiling error at main line 2: unterminated string!"},
        {"a # b", "Compiling error at main line 1: Character ignored '#'!"},
        {"\n\xC3\xA9", "Compiling error at main line 2: Character ignored '\xC3'!"},
        {"2147483648", "Compiling error at main line 1: '2147483648' is not a valid integer value!"},
        {"99999999999999999999",
         "Compiling error at main line 1: '99999999999999999999' is not a valid integer value!"},
    };
    for (const auto& c : cases) EXPECT_EQ(LexError(c.source), c.message) << c.source;
}

// A real constant is read in full: one past the range of a double is refused rather than read as 0, while one too
// small for it is 0.
TEST_F(LexerTest, ARealConstantBeyondTheRangeOfADoubleIsRefused) {
    // This is 1e309, above the double limit of about 1.8e308; the fraction makes it a real, not an
    // integer that is too large.
    const std::string huge = "1" + std::string(309, '0') + ".5";
    EXPECT_EQ(LexError(huge), "Compiling error at main line 1: '" + huge + "' is too large for a real value!");
    // Over 300 digits are accepted when they are all zeros: the value decides, not the length.
    EXPECT_EQ(LexError("00" + std::string(330, '0') + ".0"), "");
    EXPECT_EQ(DumpTokens("0." + std::string(400, '0') + "1"), "r0.00 end_of_file");
    EXPECT_EQ(LexError("1" + std::string(307, '0') + ".0"), "");
}

TEST_F(LexerTest, CompileAndLinkErrorsNameTheSourceAndLine) {
    ZORL_set_source(0, "main");
    // The source set last is the current one, so the compile error names second, while the link
    // error takes its source and line as arguments.
    ZORL_set_source(1, "second");
    ZORL_set_line(7);
    try {
        ZORL_compile_error("Expression expected");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "Compiling error at second line 7: Expression expected!");
    }
    try {
        ZORL_link_error(0, 4, "undefined identifier 'x'");
        FAIL();
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "Linking error at main line 4: undefined identifier 'x'!");
    }
    // The link error about source 0 has left the current source unchanged.
    EXPECT_EQ(CurrentModulePrefix(), "$second:");
}

// Each clash shows which meaning wins: b_depot stays a constant and tick a game variable although
// units bear those names, but a unit called Begin hides the keyword and gives i4. Scout is both
// unit 7 and area 3, and the unit wins.
TEST_F(LexerTest, WordsOfTheMapAreClassifiedAfterTheLanguagesOwnNames) {
    world::NewNumberedRecord<world::tclovek>(4)->ident = "Begin";
    world::NewNumberedRecord<world::tclovek>(5)->ident = "b_depot";
    world::NewNumberedRecord<world::tvehicle>(6)->ident = "tick";
    world::NewNumberedRecord<world::tvehicle>(7)->ident = "Scout";
    // The names are built from the identifiers set above, so this has to follow them.
    ZORL_build_unit_names();
    platform::ScopedHook areas(SetAreaNameLookupHook, [](std::string_view name) -> int32_t {
        if (platform::EqualsFolded(name, "North")) return 2;
        if (platform::EqualsFolded(name, "scout")) return 3;
        return 0;
    });
    EXPECT_EQ(DumpTokens("begin B_DEPOT tick scout NORTH south"), "i4 i0 gv1 i7 i2 id:south end_of_file");
    EXPECT_EQ(ZORL_find_area_name("north"), 2);
}

TEST_F(LexerTest, NoAreaIsFoundWithoutALookup) {
    // 0 means no area, and the word then stays a plain identifier in its own spelling.
    EXPECT_EQ(ZORL_find_area_name("North"), 0);
    EXPECT_EQ(DumpTokens("North"), "id:North end_of_file");
}

// The last two cases lie just beyond the lowest and highest named tokens, -7 and 74, and get a
// question mark.
TEST_F(LexerTest, EveryTokenHasItsDisplayName) {
    const struct {
        int32_t token;
        const char* name;
    } cases[] = {{-7, "end_of_file"},
                 {-6, "tv_event"},
                 {-4, "tv_function"},
                 {-2, "integer_constant"},
                 {0, "string_constant"},
                 {1, "starting"},
                 {37, ":="},
                 {44, "=="},
                 {45, "/="},
                 {63, ".."},
                 {74, "mark"},
                 {75, "?"},
                 {-8, "?"}};
    for (const auto& c : cases) EXPECT_EQ(TokenName(c.token), c.name) << c.token;
}

}  // namespace
}  // namespace zorl
