// The keyword file: the one tokenizer of the game's keyword-structured data files (rules, maps, missions, interface
// tables, campaign and saved-game texts), and the record the writer of such files shares with it.
//
// A file is a stream of tokens (words, numbers, TRUE and FALSE, quoted strings) separated by blanks and line ends,
// with comments in braces. The reader takes the text one 8-bit character at a time and keeps the character the next
// token starts from; it counts the line ends of the raw text (CR LF, LF or a lone CR, inside comments too), and
// lineNumber is the line on which the last token read began.
//
// The grammar has corners that the data files rely on, so they stay as they are:
// - a comment inside a word is cut out of it ("abc{ note }def" is the one token "abcdef");
// - in a quoted string, &" stands for a quote; there is no other escape;
// - a brace inside quotes within a comment does not close the comment;
// - the character right after a comment, and the one right after a closing quote, is never taken as the start of a
//   comment: a comment that directly follows a quoted string, or another comment, is read as a word;
// - the first character of the text is taken as it stands (a text that begins with CR starts with a CR token);
// - at the end of the text every further token is the end mark, a string of one character of code 0. An empty
//   string is a real (quoted) token, never the end: readers test the end with IsEndMark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/file_io.h"

namespace core {

// A token that is not the number it should be.
class ConversionError : public platform::Error {
public:
    using Error::Error;
};

// The read error of a keyword file that cannot be read as its format says. Its text names the line the reader
// stood on (the rules end it in " (at line n)", the game-state texts in " at line n").
class EReadException : public platform::Error {
public:
    using Error::Error;
};

// A keyword file, open for reading (OpenTextFile) or for writing (CreateTextFile, keyword_writer.h).
struct tsoubor {
    // The character the next token starts from; 0 at the end of the text.
    char current = 0;
    // Written in front of the first token of each line (writing only).
    std::string indentation;
    bool atLineStart = true;  // writing only
    // Reading only: the line on which the last token began (1 after opening; at the end of the text, the line the
    // text ends on). Errors of the readers name it.
    int32_t lineNumber = 1;
    // Reading only, kept by the reader: the line of `current`, of the last raw character taken and of the next one.
    int32_t currentLine = 1;
    int32_t takenLine = 1;
    int32_t nextLine = 1;

    // Reading: the text and the position of the character after `current`.
    std::vector<uint8_t> text;
    size_t position = 0;
    // Writing: the file on disk, and what is written but not on disk yet (it goes out in blocks and at the close).
    platform::OutputFile output;
    std::string pendingOutput;
};

// The token ReadToken gives at the end of the text.
inline const std::string EndMark(1, '\0');
inline bool IsEndMark(std::string_view token) {
    return token.size() == 1 && token[0] == '\0';
}

// Opens the named entry of the game pack; "File not found: " + name when the pack does not hold it.
void OpenTextFile(tsoubor& file, std::string_view name);
// Opens the named entry of the face pack; a missing entry raises "Cannot open " + name (an input-output error).
void OpenFaceTextFile(tsoubor& file, std::string_view name);
// Opens the decoded bytes of a text as a file to read: line number 1, and the first character, as it stands, is the
// current character (0 for an empty text).
void OpenTextData(tsoubor& file, std::vector<uint8_t> text);

// Advances the current character. With `skipComments`, a "{" starts a comment that runs to the next "}" (or the end),
// passing over quoted parts; the character after it becomes the current one, whatever it is. CR, LF and TAB become
// blanks.
void NextChar(tsoubor& file, bool skipComments);

// Passes blanks and comments up to the first character of the next token and takes its line as lineNumber (at the
// end of the text, the line the text ends on); false at the end. The token read next is unchanged.
bool SkipToToken(tsoubor& file);

// The next token; the end mark at the end of the text.
std::string ReadToken(tsoubor& file);
// The next token as a decimal integer: an optional sign and decimal digits, within 32 bits; anything else raises
// ConversionError (the file is then behind the bad token).
int32_t ReadInt(tsoubor& file);
// The next token as a real number, "," read as "."; a bad token raises ConversionError.
double ReadFloat(tsoubor& file);
// The next token read as hexadecimal: each digit 0-9, A-F, a-f in turn makes value * 16 + digit (wrapping in 32
// bits); every other character is passed over, so "0x1F" gives 31 and an empty token 0.
int32_t ReadHex(tsoubor& file);

// Closes the file: a reading file lets go of its text, a writing file is closed (an input-output error raises).
void CloseTextFile(tsoubor& file);

// The conversions of ReadInt, ReadFloat and ReadHex, for readers that take their tokens elsewhere.
int32_t IntFromText(std::string_view text);
double RealFromText(std::string_view text);
// The hexadecimal value of a token: its hex digits in order, every other character passed over; wraps in 32 bits.
uint32_t HexFromText(std::string_view text);

}  // namespace core
