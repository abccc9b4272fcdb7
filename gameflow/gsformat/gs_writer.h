// Writing a game-state file in either form. A section is written as
//   WriteKeywordLine(section); Indent(); per item: WriteKeyword(k), its values, NewLine(); Unindent();
//   WriteKeywordLine(end of section)
// The text form puts one blank between the tokens of a line and the indentation (two blanks a level) before the
// first; the binary form has no lines and no indentation, and ends the file with the byte 255.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/keyword_reader.h"
#include "gameflow/gsformat/bin_stream.h"
#include "gameflow/gsformat/gs_mode.h"

namespace flow {

class GsWriter {
public:
    explicit GsWriter(GsMode mode) : mode_(mode) {}
    GsMode Mode() const { return mode_; }

    // Creates or empties the named file (a relative name lies below the program folder). The text form makes the
    // missing folders of the name; the binary form does not, and raises platform::FileError instead.
    void OpenWrite(std::string_view name);
    // The binary form into `sink` instead of a file (BinWriter::OpenBuffer).
    void OpenBuffer(std::vector<uint8_t>& sink);
    // The binary form writes the end byte 255 first.
    void CloseWrite();

    // Keyword k (1..244).
    void WriteKeyword(uint8_t k);
    // Keyword k, then the end of the text line.
    void WriteKeywordLine(uint8_t k);
    // Ends the text line; nothing in the binary form.
    void NewLine();

    void WriteInt(int32_t value);
    // Text: the shortest general form that reads back to the same number, "." as the point.
    void WriteReal(double value);
    // Text: "T" or "F"; binary: 1 or 0.
    void WriteBool(bool value);
    // Text: one token, quoted when needed; a quoted one that ends in "&" cannot be read back and raises
    // platform::Error. Binary: at most 255 bytes (the rest is cut).
    void WriteString(std::string_view text);
    // Text: upper-case hexadecimal with at least `digits` digits (0 with 0 digits is the empty token ""); a negative
    // value is written as its 32-bit pattern. Binary: a plain integer.
    void WriteHex(int32_t value, int32_t digits);

    // Two blanks more or less of indentation (text form only; taking away more than there is empties it).
    void Indent();
    void Unindent();

private:
    GsMode mode_;
    core::tsoubor text_;
    BinWriter bin_;
};

}  // namespace flow
