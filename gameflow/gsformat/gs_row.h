// Packed rows: the per-hex and per-node tables of a map stored as one short string value per hex or node. A row is a
// run of fields, each a field letter (chosen by the section) with an encoded value 0..255, or a letter alone (a flag).
// A value is one character, 0-9 for 0..9, A-Z for 10..35, a-z for 36..61, or "#" and two digits 0-F (high and low four
// bits) for 62..255. A row holds at most 200 characters; what goes past that is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace flow {

class GsReader;
class GsWriter;

inline constexpr size_t GsRowMax = 200;

// The characters of value v.
std::string GsEncodeValue(uint8_t v);
// The value of one character: 0-9, A-Z and a-z as above, every other character 0.
uint8_t GsDecodeChar(char c);

class GsRow {
public:
    void Clear();
    void PutChar(char c);
    void PutValue(uint8_t v);
    void PutField(char c, uint8_t v);
    // Writes the row as one string value.
    void Write(GsWriter& writer) const;

    // Reads one string value as the row (its first 200 characters) and goes to its first character.
    void Read(GsReader& reader);
    // The character at the position, then advances; 0 past the end.
    char NextChar();
    // Decodes one value at the position and advances past it; "#" takes the two characters after it as 16 x high + low,
    // kept to eight bits. Characters missing at the end count as 0.
    uint8_t NextValue();
    bool AtEnd() const { return position_ >= text_.size(); }

    const std::string& Text() const { return text_; }

private:
    std::string text_;
    size_t position_ = 0;
};

}  // namespace flow
