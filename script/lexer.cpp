/*
 * Turns the text of a script source into tokens, one at a time, and leaves the current one in the
 * shared Lexer. ZORL_open_source loads the bytes and scans the first token; from then on
 * ZORL_next_token moves ahead by one, and past the end it keeps giving the end token. LexScanToken
 * skips blanks and comments, then passes numbers to LexScanNumber and words to LexClassifyWord,
 * which searches the name tables in a fixed order. Both the text position and the token are single
 * shared objects, so one source is read at a time. Errors leave by throwing CompileError.
 */
#include "script/lexer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "script/game_builtins.h"
#include "script/game_variables.h"
#include "script/predefined_constants.h"
#include "script/script_events.h"
#include "script/unit_names.h"

namespace zorl {

// Each scan overwrites the token here, so a caller must copy the value it needs before asking for
// the next token; only the text survives one step longer, as previousText.
ZorlLexState Lexer;

namespace {

// Display names from -7 (end_of_file) on; entries 1..74 are also the spellings a source may contain.
constexpr std::array<std::string_view, 82> kLexTokenNames = {"end_of_file",
                                                             "tv_event",
                                                             "tv_variable",
                                                             "tv_function",
                                                             "identifier",
                                                             "integer_constant",
                                                             "real_constant",
                                                             "string_constant",
                                                             "starting",
                                                             "final",
                                                             "campaign",
                                                             "trigger",
                                                             "every",
                                                             "ontime",
                                                             "marked",
                                                             "on",
                                                             "function",
                                                             "begin",
                                                             "end",
                                                             "var",
                                                             "export",
                                                             "global",
                                                             "if",
                                                             "then",
                                                             "else",
                                                             "while",
                                                             "do",
                                                             "repeat",
                                                             "until",
                                                             "for",
                                                             "to",
                                                             "downto",
                                                             "in",
                                                             "union",
                                                             "isect",
                                                             "diff",
                                                             "case",
                                                             "of",
                                                             "next",
                                                             "continue",
                                                             "break",
                                                             "exit",
                                                             "true",
                                                             "false",
                                                             ":=",
                                                             "=",
                                                             "<",
                                                             "<=",
                                                             ">",
                                                             ">=",
                                                             "<>",
                                                             "==",
                                                             "/=",
                                                             ",",
                                                             ";",
                                                             ":",
                                                             "+",
                                                             "-",
                                                             "*",
                                                             "div",
                                                             "mod",
                                                             "/",
                                                             "and",
                                                             "or",
                                                             "not",
                                                             "xor",
                                                             "_and",
                                                             "_or",
                                                             "_xor",
                                                             "_not",
                                                             "..",
                                                             "^",
                                                             "&",
                                                             "(",
                                                             ")",
                                                             "[",
                                                             "]",
                                                             "sync",
                                                             "async",
                                                             "enable",
                                                             "disable",
                                                             "mark"};

// Shifts the token so that -7 lands on entry 0 and token 1 on entry 8, "starting". There is no
// range check: the caller must pass a token within the table, as TokenName makes sure of.
std::string_view LexSpelling(int32_t token) {
    return kLexTokenNames[static_cast<size_t>(token - TokEndOfFile)];
}

// The lookahead has already been taken out of bytes, so position points one past it. This state
// outlives a single source, and whatever must not carry over has to be reset when a source is
// opened.
struct LexSourceState {
    std::vector<std::string> names;  // by source number
    int32_t current = 0;
    std::string currentName;
    std::string prefix = "$:";
    std::string bytes;
    size_t position = 0;
    char lookahead = 0;
    bool pendingRange = false;
    bool timeSeconds = false;  // the seconds of a time constant are being read
};

LexSourceState& LexSource() {
    static LexSourceState state;
    return state;
}

AreaNameLookupHook& LexAreaHook() {
    static AreaNameLookupHook hook;
    return hook;
}

// The next character of the source into the lookahead: 0 at the end; a line feed counts a line.
void LexRead() {
    LexSourceState& s = LexSource();
    if (s.position >= s.bytes.size()) {
        s.lookahead = 0;
        return;
    }
    s.lookahead = s.bytes[s.position++];
    if (s.lookahead == '\n') ++Lexer.line;
}

// Takes the lookahead and reads the next one.
char LexTake() {
    const char c = LexSource().lookahead;
    LexRead();
    return c;
}

bool LexIsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool LexIsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool LexIsIdentifier(std::string_view word) {
    if (word.empty() || !LexIsLetter(word[0])) return false;
    for (char c : word)
        if (!LexIsLetter(c) && !LexIsDigit(c)) return false;
    return true;
}

// Tells the scanner whether a word may still grow into a keyword or operator: ":" passes because
// of ":=", and "<" because of "<=" and "<>". Case is ignored, as it is in the final keyword
// comparison.
bool LexIsSpellingPrefix(std::string_view word) {
    for (int32_t t = 1; t <= LastKeywordToken; ++t) {
        const std::string_view spelling = LexSpelling(t);
        if (spelling.size() >= word.size() && platform::EqualsFolded(spelling.substr(0, word.size()), word))
            return true;
    }
    return false;
}

// Leaves Lexer.text alone; the caller sets the spelling, since a named constant and a time
// constant keep theirs rather than the digits of the value.
void LexSetInteger(int32_t value) {
    Lexer.token = TokInteger;
    Lexer.intValue = value;
}

// Declared early because the two scanners call each other: a number followed by "$" scans its
// seconds as a full token.
void LexScanToken();

// The caller has already taken the first digit. At most one point is accepted, so a second one
// ends the number and stays in the lookahead: "1..5" stops with "1." collected and the second
// point waiting.
void LexScanNumber(char first) {
    std::string digits(1, first);
    bool point = false;
    for (;;) {
        const char c = LexSource().lookahead;
        if (LexIsDigit(c)) {
            digits += LexTake();
        } else if (c == '.' && !point) {
            point = true;
            digits += LexTake();
        } else {
            break;
        }
    }
    if (digits.back() == '.') {
        // 1..5 and 3.x: the point belongs to what follows
        digits.pop_back();
        // Without its point the number takes the integer path below, and pendingRange tells the
        // next scan that one point of a possible ".." is already used up. So "1..5" gives 1, the
        // range token and 5.
        point = false;
        LexSource().pendingRange = true;
    }
    Lexer.text = digits;
    const char* begin = digits.data();
    const char* end = begin + digits.size();
    if (point) {
        double value = 0;
        const auto result = std::from_chars(begin, end, value);
        // The digits before the point tell the two range errors apart. If the first nonzero digit
        // stands before the point, the value is too large; in 0.000...1 it comes after, so the
        // value is too small.
        if (result.ec == std::errc::result_out_of_range) {
            // too small for a double reads as 0; too large has no value at all
            if (digits.find_first_not_of("0.") < digits.find('.'))
                ZORL_compile_error("'" + digits + "' is too large for a real value");
            value = 0;
        }
        Lexer.token = TokReal;
        Lexer.realValue = value;
        return;
    }
    int32_t value = 0;
    const auto result = std::from_chars(begin, end, value);
    // The largest literal is 2147483647; 2147483648 is refused. A minus sign is a token of its own
    // and never reaches this conversion.
    if (result.ec != std::errc() || result.ptr != end)
        ZORL_compile_error("'" + digits + "' is not a valid integer value");
    LexSetInteger(value);
    if (LexSource().lookahead != '$') return;
    // The seconds of a time constant are no time constant themselves: "1$2$3" is refused here, at its second "$",
    // without reading a chain of them one inside the other.
    if (LexSource().timeSeconds) ZORL_compile_error("Time constant error");

    // a time constant m$s: (m * 60 + s) * 35 ticks
    LexTake();
    const std::string minutes = digits;
    // Clears the flag in the destructor because the nested scan may throw. Opening a source does
    // not reset timeSeconds, so a flag left set would make every later time constant fail.
    struct SecondsGuard {
        SecondsGuard() { LexSource().timeSeconds = true; }
        ~SecondsGuard() { LexSource().timeSeconds = false; }
    };
    {
        const SecondsGuard guard;
        // Scans a whole token, so a named constant with an integer value can serve as the seconds.
        // It overwrites the Lexer fields, which is why the minutes are held in the locals value
        // and minutes.
        LexScanToken();
    }
    if (Lexer.token != TokInteger && Lexer.token != TokReal) ZORL_compile_error("Time constant error");
    const double seconds = Lexer.token == TokInteger ? static_cast<double>(Lexer.intValue) : Lexer.realValue;
    // 1$30 gives (60 + 30) * 35 = 3150 ticks. With the default rounding mode a half goes to the
    // even neighbour: 0$1.5 is 52.5 and becomes 52.
    const double ticks = std::nearbyint((static_cast<double>(value) * 60 + seconds) * 35);
    // Must come before the cast, since converting a double outside the int32_t range is undefined.
    // 1022611$0 still fits with 2147483100 ticks; 1022612$0 does not.
    if (!(ticks >= std::numeric_limits<int32_t>::min() && ticks <= std::numeric_limits<int32_t>::max()))
        ZORL_compile_error("Time constant error");
    Lexer.text = minutes + "$" + Lexer.text;
    LexSetInteger(static_cast<int32_t>(ticks));
}

// The first table that knows the word decides, so the order matters: constants, game variables,
// built-ins, events, units, areas, keywords, and last a plain identifier. A name added to an early
// table hides the same word in all later ones, keywords included.
void LexClassifyWord(std::string word) {
    int32_t number = 0;
    if (ZORL_find_constant(word, number)) {
        Lexer.text = std::move(word);
        LexSetInteger(number);
        return;
    }
    const std::pair<bool (*)(std::string_view, int32_t&), ZorlToken> named[] = {
        {ZORL_find_game_var, TokGameVariable}, {FindBuiltin, TokBuiltin}, {FindEventName, TokEvent}};
    for (const auto& [find, token] : named) {
        if (find(word, number)) {
            Lexer.token = token;
            Lexer.intValue = number;
            Lexer.text = std::move(word);
            return;
        }
    }
    // Here 0 means not found, and the area is looked up only when no unit has the name. Either
    // match becomes an integer token, which differs from a written number only in its text.
    number = ZORL_find_unit_name(word);
    if (number == 0) number = ZORL_find_area_name(word);
    if (number != 0) {
        Lexer.text = std::move(word);
        LexSetInteger(number);
        return;
    }
    for (int32_t t = 1; t <= LastKeywordToken; ++t) {
        if (platform::EqualsFolded(LexSpelling(t), word)) {
            Lexer.token = t;
            // Stores the table's spelling, so "BEGIN" and "Begin" both leave "begin" as the text,
            // while the names matched above keep the spelling of the source.
            Lexer.text = LexSpelling(t);
            return;
        }
    }
    if (LexIsIdentifier(word)) {
        Lexer.token = TokIdentifier;
        Lexer.text = std::move(word);
        return;
    }
    // Reached by a character that starts nothing known and by an unfinished spelling such as a
    // lone ".", which was accepted only as the start of "..".
    ZORL_compile_error("Character ignored '" + word + "'");
}

void LexScanToken() {
    LexSourceState& s = LexSource();
    Lexer.intValue = 0;
    Lexer.realValue = 0;
    // The flag holds for one scan only and is cleared whether or not a second point follows. A
    // ".." that does not touch a number is read as an ordinary word further down.
    if (s.pendingRange) {
        s.pendingRange = false;
        if (s.lookahead == '.') {
            LexTake();
            Lexer.token = TokRange;
            Lexer.text = LexSpelling(TokRange);
            return;
        }
    }
    char c = 0;
    // Starts over after each comment, since blanks or another comment may follow. Brace comments
    // do not nest: the first "}" ends them. One that is never closed runs to the end of the source
    // and yields the end token.
    for (;;) {
        while (s.lookahead == ' ' || s.lookahead == '\t' || s.lookahead == '\r' || s.lookahead == '\n') LexRead();
        c = LexTake();
        if (c == '/' && s.lookahead == '/') {
            while (s.lookahead != '\n' && s.lookahead != 0) LexRead();
            continue;
        }
        if (c == '{') {
            while (s.lookahead != '}' && s.lookahead != 0) LexRead();
            if (s.lookahead == '}') LexRead();
            continue;
        }
        break;
    }
    if (LexIsDigit(c)) {
        LexScanNumber(c);
        return;
    }
    if (c == 0) {
        Lexer.token = TokEndOfFile;
        Lexer.text = LexSpelling(TokEndOfFile);
        return;
    }
    // There is no escape for a quote, so '' is the empty string. A string may span lines, and its
    // line feeds are counted as usual.
    if (c == '\'') {
        std::string text;
        while (s.lookahead != '\'') {
            if (s.lookahead == 0) ZORL_compile_error("unterminated string");
            text += LexTake();
        }
        LexTake();
        Lexer.token = TokString;
        Lexer.text = std::move(text);
        return;
    }
    // Takes the longest word by adding one character while the result is an identifier or begins a
    // spelling. In "a:=b" the word "a" stops because "a:" is neither; then ":" grows to ":=" and
    // stops before "b".
    std::string word(1, c);
    while (s.lookahead != 0) {
        std::string longer = word + s.lookahead;
        if (!LexIsSpellingPrefix(longer) && !LexIsIdentifier(longer)) break;
        word = std::move(longer);
        LexRead();
    }
    LexClassifyWord(std::move(word));
}

}  // namespace

std::string_view TokenName(int32_t token) {
    if (token < TokEndOfFile || token > LastKeywordToken) return "?";
    return LexSpelling(token);
}

// A negative number makes the source current without recording its name, so SourceName stays empty
// for it. Numbers may arrive with gaps, which are filled with empty names. The prefix starts with
// "$", which no identifier can contain, so prefixed names cannot clash with written ones.
void ZORL_set_source(int32_t number, std::string_view name) {
    LexSourceState& s = LexSource();
    if (number >= 0) {
        if (s.names.size() <= static_cast<size_t>(number)) s.names.resize(static_cast<size_t>(number) + 1);
        s.names[static_cast<size_t>(number)] = std::string(name);
    }
    s.current = number;
    s.currentName = std::string(name);
    s.prefix = "$" + s.currentName + ":";
    Lexer.line = 1;
}

// Changes the line that the next ZORL_compile_error reports, without moving the reading position.
void ZORL_set_line(int32_t line) {
    Lexer.line = line;
}

int32_t CurrentSourceNumber() {
    return LexSource().current;
}

const std::string& CurrentSourceName() {
    return LexSource().currentName;
}

const std::string& CurrentModulePrefix() {
    return LexSource().prefix;
}

std::string SourceName(int32_t number) {
    const auto& names = LexSource().names;
    if (number < 0 || static_cast<size_t>(number) >= names.size()) return {};
    return names[static_cast<size_t>(number)];
}

// Clears only the table by number; the current name and prefix stay. Link errors take their names
// from this table, so call it after linking.
void ZORL_forget_sources() {
    LexSource().names.clear();
}

// The order matters: the name must be set before the first scan, whose error would quote it, and
// Lexer must be reset before LexRead, which may already count a line feed. The bytes are copied,
// so the caller's buffer need not outlive the call. A bad first token throws from here.
void ZORL_open_source(int32_t number, std::string_view name, std::string_view bytes) {
    ZORL_set_source(number, name);
    LexSourceState& s = LexSource();
    s.bytes = std::string(bytes);
    s.position = 0;
    s.pendingRange = false;
    Lexer = ZorlLexState{};
    LexRead();
    LexScanToken();
}

// Any further scan gives the end token. The recorded names stay, so link errors can still name the
// source.
void ZORL_close_source() {
    LexSourceState& s = LexSource();
    s.bytes.clear();
    s.position = 0;
    s.lookahead = 0;
    s.pendingRange = false;
}

// Returns the token just consumed, not the new one. Its text is then in previousText, but its
// intValue and realValue are gone, so read them before the call.
int32_t ZORL_next_token() {
    const int32_t before = Lexer.token;
    Lexer.previousText = Lexer.text;
    LexScanToken();
    return before;
}

// Never returns, and the scanners rely on that: the loop over an unterminated string has no other
// way out at the end of the source.
void ZORL_compile_error(std::string_view message) {
    throw CompileError("Compiling error at " + CurrentSourceName() + " line " + std::to_string(Lexer.line) + ": " +
                       std::string(message) + "!");
}

void ZORL_link_error(int32_t source, int32_t line, std::string_view message) {
    throw CompileError("Linking error at " + SourceName(source) + " line " + std::to_string(line) + ": " +
                       std::string(message) + "!");
}

int32_t ZORL_find_area_name(std::string_view name) {
    const AreaNameLookupHook& hook = LexAreaHook();
    return hook ? hook(name) : 0;
}

// Hands back the previous hook so that the caller can restore it later. With an empty hook, area
// lookup gives 0 and the word goes on to the keywords.
AreaNameLookupHook SetAreaNameLookupHook(AreaNameLookupHook hook) {
    return std::exchange(LexAreaHook(), std::move(hook));
}

}  // namespace zorl
