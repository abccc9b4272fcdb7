// Reading the rules files: one file at a time through the keyword reader, with the checked value readers that every
// section shares and the errors that name the line of the token at fault.
//
// Every error that names a line closes the file first and raises core::EReadException; its text ends with
// " (at line n)", n being the line on which the offending token began. Values outside their range and tokens that
// are not numbers give one text each:
//   "Value v out of range lo..hi in SECTION (at line n)"
//   "'token' is not a valid integer value in SECTION (at line n)"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/keyword_reader.h"

namespace world {

// The text of a range error, without the line: "Value v out of range lo..hi in <where>".
std::string RangeErrorText(int64_t value, int64_t lo, int64_t hi, std::string_view where);

// One rules file being read.
class RulesReader {
public:
    RulesReader() = default;
    ~RulesReader();
    RulesReader(const RulesReader&) = delete;
    RulesReader& operator=(const RulesReader&) = delete;

    // Opens the named entry of the game pack; a missing one raises the keyword reader's "File not found: " + name.
    void Open(std::string_view name);
    // Takes the bytes of a file as it stands (line 1, nothing read yet).
    void OpenData(std::vector<uint8_t> text);
    void Close();
    bool IsOpen() const { return open_; }

    // The next token; the end mark (core::IsEndMark) at the end of the file, for ever.
    std::string Token();
    // The line on which the last token began (the keyword reader's count of line ends: LF, CR LF or a lone CR,
    // inside comments too).
    int32_t Line() const { return file_.lineNumber; }

    // Reads and drops tokens up to and including `end`; false when the file ends first.
    bool SkipTo(std::string_view end);

    // Closes the file and raises EReadException with message + " (at line " + the last token's line + ")".
    [[noreturn]] void Fail(const std::string& message);
    // The same with a line given.
    [[noreturn]] void FailAt(int32_t line, const std::string& message);

private:
    core::tsoubor file_;
    bool open_ = false;
};

// A section (or a block inside one) being read: its name for the messages and the checked readers of its values.
class RulesSection {
public:
    RulesSection(RulesReader& reader, std::string name) : reader_(reader), name_(std::move(name)) {}

    RulesReader& Reader() { return reader_; }
    const std::string& Name() const { return name_; }

    // The next keyword (the end mark at the end of the file).
    std::string Keyword() { return reader_.Token(); }
    // One token taken as a string as it stands.
    std::string String() { return reader_.Token(); }
    // A decimal integer within 32 bits.
    int32_t Int();
    // A decimal integer within lo..hi.
    int32_t Int(int32_t lo, int32_t hi);
    uint8_t Byte() { return static_cast<uint8_t>(Int(0, 255)); }
    int8_t SignedByte() { return static_cast<int8_t>(Int(-128, 127)); }
    int16_t Int16() { return static_cast<int16_t>(Int(-32768, 32767)); }
    // A hexadecimal value (digits 0-9, A-F in either case; other characters are passed over).
    uint32_t Hex();

    // "Unexpected identifier " + keyword + " in " + the section's name, with the line.
    [[noreturn]] void Unexpected(std::string_view keyword);
    // The range error of this section for a value the caller has checked.
    [[noreturn]] void OutOfRange(int64_t value, int64_t lo, int64_t hi);

private:
    RulesReader& reader_;
    std::string name_;
};

}  // namespace world
