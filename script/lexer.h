// The lexer of the script language: it cuts one source into tokens for the parser and classifies every word at
// once (a predefined constant, a unit identifier of the map or a map area name becomes an integer constant; a game
// variable, a built-in function and an event name become tokens of their own; keywords and operators get their
// token numbers; any other valid name is an identifier). The compile and link error reports live here too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "script/runtime_error.h"

namespace zorl {

// Token numbers. 1..74 are the keyword and operator spellings a source may contain.
enum ZorlToken : int32_t {
    TokEndOfFile = -7,
    TokEvent = -6,
    TokGameVariable = -5,
    TokBuiltin = -4,
    TokIdentifier = -3,
    TokInteger = -2,
    TokReal = -1,
    TokString = 0,
    TokStarting = 1,
    TokFinal,
    TokCampaign,
    TokTrigger,
    TokEvery,
    TokOntime,
    TokMarked,
    TokOn,
    TokFunction,
    TokBegin,
    TokEnd,
    TokVar,
    TokExport,
    TokGlobal,
    TokIf,
    TokThen,
    TokElse,
    TokWhile,
    TokDo,
    TokRepeat,
    TokUntil,
    TokFor,
    TokTo,
    TokDownto,
    TokIn,
    TokUnion,
    TokIsect,
    TokDiff,
    TokCase,
    TokOf,
    TokNext,
    TokContinue,
    TokBreak,
    TokExit,
    TokTrue,
    TokFalse,
    TokAssign,        // :=
    TokEqual,         // =
    TokLess,          // <
    TokLessEqual,     // <=
    TokGreater,       // >
    TokGreaterEqual,  // >=
    TokNotEqual,      // <>
    TokEqualEqual,    // ==
    TokSlashEqual,    // /=
    TokComma,
    TokSemicolon,
    TokColon,
    TokPlus,
    TokMinus,
    TokStar,
    TokDiv,
    TokMod,
    TokSlash,
    TokAnd,
    TokOr,
    TokNot,
    TokXor,
    TokLand,   // _and
    TokLor,    // _or
    TokLxor,   // _xor
    TokLnot,   // _not
    TokRange,  // ..
    TokCaret,
    TokAmpersand,
    TokLeftParen,
    TokRightParen,
    TokLeftBracket,
    TokRightBracket,
    TokSync,
    TokAsync,
    TokEnable,
    TokDisable,
    TokMark,
};

constexpr int32_t LastKeywordToken = TokMark;

// The display name of a token number ("end_of_file", "begin", ":="); "?" for any other number.
std::string_view TokenName(int32_t token);

// A compile or link error of the mission's scripts.
class CompileError : public ScriptError {
public:
    using ScriptError::ScriptError;
};

// The state of the lexer (one source at a time). The parser reads the current token here.
struct ZorlLexState {
    int32_t token = TokEndOfFile;
    std::string text;      // a string constant: its characters
    int32_t intValue = 0;  // integer constants, and the number of a game variable, built-in or event
    double realValue = 0;
    std::string previousText;
    int32_t line = 1;
};
extern ZorlLexState Lexer;

// Makes source `number` (0-based) the current one under `name` (its script-list entry without the first character):
// error reports name it, module names take its prefix "$" + name + ":", and the line is 1 again. The name stays
// known for link errors until `ZORL_forget_sources` (a negative number only sets the name, as a reader of other
// files that reports in the same form does).
void ZORL_set_source(int32_t number, std::string_view name);
// Sets the line that compile errors report (for readers that use the same error form).
void ZORL_set_line(int32_t line);
int32_t CurrentSourceNumber();
const std::string& CurrentSourceName();
// "$" + the current source's name + ":".
const std::string& CurrentModulePrefix();
// The name under which source `number` was set; empty when none was.
std::string SourceName(int32_t number);
void ZORL_forget_sources();

// Opens the source's bytes as source `number` called `name` (see `ZORL_set_source`), reads the first character and
// the first token.
void ZORL_open_source(int32_t number, std::string_view name, std::string_view bytes);
void ZORL_close_source();
// Moves on by one token; returns the number of the token that was current before. At the end of the source the
// token is `end_of_file`, again and again.
int32_t ZORL_next_token();

// Raises CompileError "Compiling error at " + the current source's name + " line " + the current line + ": " +
// message + "!".
[[noreturn]] void ZORL_compile_error(std::string_view message);
// Raises CompileError "Linking error at " + source's name + " line " + line + ": " + message + "!".
[[noreturn]] void ZORL_link_error(int32_t source, int32_t line, std::string_view message);

// The number (1-based) of the first map area called `name`, letter case ignored; 0 when none is.
int32_t ZORL_find_area_name(std::string_view name);
// How the map's areas are looked up; none installed: no name is an area.
using AreaNameLookupHook = std::function<int32_t(std::string_view name)>;
AreaNameLookupHook SetAreaNameLookupHook(AreaNameLookupHook hook);

}  // namespace zorl
