// Reading a game-state file in either form. A section reader takes keywords until its end keyword, reads each item it
// knows, and calls UnknownKeyword for 0 and UnexpectedKeyword for a keyword it does not know; the top level of a file
// ends at GsEndOfFile.
//
// A map or saved game may be damaged, so nothing here trusts the file: a binary value that runs past the end, and a
// text value asked for where the text has ended, raise EGameStateError "Unexpected end of file". Every error names the
// file and where the reader stood: " at line n" (text) or " at byte n" (binary, the offset where the value that failed
// starts). A text token that is no number raises core::ConversionError, as the keyword reader does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyword_reader.h"
#include "gameflow/gsformat/bin_stream.h"
#include "gameflow/gsformat/gs_mode.h"

namespace flow {

class GsWriter;

class GsReader {
public:
    explicit GsReader(GsMode mode) : mode_(mode) {}
    GsMode Mode() const { return mode_; }

    // Opens the named entry of the game pack: "File not found: " + name (text form) or "Cannot load " + name (binary
    // form) when the pack does not hold it.
    void OpenRead(std::string_view name);
    // Reads the given bytes of a file; `name` is the file's name in messages.
    void OpenBytes(std::vector<uint8_t> bytes, std::string name);
    void CloseRead();

    // The next keyword's number; GsEndOfFile at the end of a text (a binary file carries its own end byte), and
    // GsNotKeyword for a text word that is no keyword. Binary: the next byte as it stands.
    uint8_t ReadKeyword();
    int32_t ReadInt();
    // Text: hexadecimal digits, every other character passed over (an empty token gives 0). Binary: an integer.
    int32_t ReadHex();
    // Text: "," is taken as "." too.
    double ReadReal();
    // Text: true when the token starts with "T" or "t"; an empty token is "Char expected ". Binary: a non-zero byte.
    bool ReadBool();
    std::string ReadString();
    // The first character of a string; an empty one is "Char expected ".
    char ReadChar();
    // The count of a list whose entries each take at least `minValues` values. A count below 0, above `max`, or
    // larger than the rest of the file can hold (every value takes at least one byte or character of it) raises
    // "Bad count n in KEYWORD" before anything is made for it.
    int32_t ReadCount(uint8_t keyword, int32_t minValues, int32_t max = INT32_MAX);
    // The bytes (binary) or characters (text) not read yet.
    size_t Remaining() const;

    [[noreturn]] void UnknownKeyword() const;
    [[noreturn]] void UnexpectedKeyword(int k) const;
    [[noreturn]] void KeywordExpected(std::string_view name) const;
    // Raises EGameStateError: the text, the file's name and the reader's place.
    [[noreturn]] void Fatal(const std::string& text) const;

    const std::string& FileName() const { return name_; }

    // While an echo is set, every value read is also written through it, in the order read and as the value it
    // was read as (a keyword, integer, real, boolean or string; a hexadecimal value as an integer): a text file read
    // this way through a binary writer leaves the file's binary twin. The end of the file and a word that is no
    // keyword are not written. Nullptr stops the echo; the caller keeps the writer open meanwhile.
    void SetEcho(GsWriter* echo) { echo_ = echo; }
    GsWriter* Echo() const { return echo_; }

private:
    // Text form: passes the blanks before the next token; true when the text has ended there.
    bool TextEnded();
    // Text form: raises "Unexpected end of file" when the text has ended before a value.
    void NeedTextValue();
    std::string ReadStringUnechoed();

    GsMode mode_;
    std::string name_;
    core::tsoubor text_;
    BinReader bin_;
    GsWriter* echo_ = nullptr;
};

}  // namespace flow
