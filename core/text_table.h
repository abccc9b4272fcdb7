// The localised text table: every text the game shows is looked up by its number in one table, loaded at start-up
// from the game pack ("Texts\texts.bin", or the chosen language's copy). The same numbers serve as the command
// numbers of buttons and menus (485 OK, 486 cancel).
//
// The file (little-endian): a 16-bit stamp length n (0 counts as 1), the n bytes of the stamp, a 32-bit count, then
// count + 1 32-bit offsets from the start of the file, then the texts in UTF-16 without terminators. Text k
// (1..count) runs from offset k - 1 to offset k. Within a text "*" stands for a vertical bar and "~" for a line
// break (CR).
//
// The stamp is that of the list of text numbers the program was built with; a table with another stamp was made for
// another program, and the user is asked whether to go on.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace core {

// The stamp of the program's list of text numbers: 16 upper-case hexadecimal digits. The table builder writes it.
inline constexpr std::string_view TextTableStamp = "7E1A0C3B52D94F06";

// Where the table lies in the game pack.
inline constexpr std::string_view TextTableName = "Texts\\texts.bin";

// The exit codes: a missing or damaged table, and a stamp the user would not go on with.
inline constexpr int TextTableExitCode = 2;
inline constexpr int TextStampRefusedExitCode = 87;

// The numbers of the two substitution words.
inline constexpr int32_t FirstSubstitutionText = 996;
inline constexpr int32_t SecondSubstitutionText = 997;

// Start-up step: loads the table from the game pack (text_sources.h). A missing entry ends the program through
// FatalTextError with "Cannot open " and the name in double quotes.
void LoadTexts();
// Loads the table from the bytes of the file; `name` is for the messages. A table whose sizes or offsets do not fit
// the file ends the program through FatalTextError with: File "<name>" is corrupted. A stamp that differs from
// TextTableStamp asks the user (Yes/No); any answer but Yes ends the program with TextStampRefusedExitCode. Then
// texts 996 and 997 become the substitution words.
void LoadTextTable(std::vector<uint8_t> bytes, std::string_view name);

// The number of texts of the loaded table (0 before loading).
int32_t TextCount();
// Changes with every load and reset of the table: what is made from the texts once per table compares it.
uint32_t TextTableGeneration();

// Text k with "*" as "|" and "~" as CR, then passed through ApplyTextSubstitution (not when empty, nor texts 997 and
// 998). Empty for a number outside 1..count.
std::u16string GetText(int32_t k);

// One argument of FormatText: an integer, an 8-bit (UTF-8) string or a UTF-16 string.
class FormatArg {
public:
    enum class Kind { Integer, Text };
    FormatArg(int32_t value) : kind_(Kind::Integer), integer_(value) {}
    FormatArg(std::u16string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const char16_t* text) : FormatArg(std::u16string_view(text)) {}
    FormatArg(const std::u16string& text) : FormatArg(std::u16string_view(text)) {}
    FormatArg(std::string_view text);
    FormatArg(const char* text) : FormatArg(std::string_view(text)) {}
    FormatArg(const std::string& text) : FormatArg(std::string_view(text)) {}

    Kind GetKind() const { return kind_; }
    int32_t Integer() const { return integer_; }
    const std::u16string& Text() const { return text_; }

private:
    Kind kind_;
    int32_t integer_ = 0;
    std::u16string text_;
};

// A placeholder that FormatText cannot fill.
class TextFormatError : public platform::Error {
public:
    using Error::Error;
};

// Text k (as GetText gives it) with its placeholders filled in order: %d or %D takes an integer and writes it in
// decimal, %s or %S takes a string; "%" with any other character (or none) is dropped. Taking an argument beyond the
// last raises TextFormatError "Unexpected %<c> in "<text>"", one of the wrong kind "Invalid format parameters".
// Arguments left over are ignored. A non-empty result passes ApplyTextSubstitution once more.
std::u16string FormatText(int32_t k, std::initializer_list<FormatArg> args);
std::u16string FormatText(int32_t k, const std::vector<FormatArg>& args);

// The text variant: the installed query answers the running campaign; in campaign 3 the substitution words are
// replaced in every text. None installed (the default, and an empty function) means no substitution.
using TextVariantQuery = std::function<int32_t()>;
// Returns the previous query.
TextVariantQuery SetTextVariantQuery(TextVariantQuery query);

// In campaign 3: repeatedly finds the first occurrence of the first substitution word in the text turned to upper
// case, or else of the second word turned to upper case, and replaces the five characters there by "Alask" ("alask"
// where the first of them is a lower-case "s"); stops when neither is found or the occurrence follows a "/". An
// empty word takes no part, and the replacements end after as many as the text has characters.
std::u16string ApplyTextSubstitution(std::u16string_view text);

// Shows the text as a fatal error and ends the program with TextTableExitCode; the log buffers are written out first,
// as at any end of the program.
[[noreturn]] void FatalTextError(const std::string& text);

// The upper case of a UTF-16 text, character by character: ASCII, Latin-1 and Latin Extended-A letters (the letters
// of the game's languages); every other character stays.
std::u16string WideUpperCase(std::u16string_view text);

// Tests: forgets the table, the substitution words and the query.
void ResetTextTable();

}  // namespace core
