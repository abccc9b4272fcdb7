/*
 * Builds a packed row piece by piece and takes it apart again. The Put calls append to the text
 * and leave the read position alone; Read replaces the text and goes back to its start, after
 * which the Next calls walk it in the order it was put.
 */
#include "gameflow/gsformat/gs_row.h"

#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"

namespace flow {
namespace {

char DigitChar(int v) {
    if (v < 10) return static_cast<char>('0' + v);
    if (v < 36) return static_cast<char>('A' + v - 10);
    return static_cast<char>('a' + v - 36);
}

}  // namespace

std::string GsEncodeValue(uint8_t v) {
    if (v < 62) return std::string(1, DigitChar(v));
    // 200 is 12 x 16 + 8 and becomes "#C8", which NextValue turns back into 200.
    return {'#', DigitChar(v >> 4), DigitChar(v & 15)};
}

uint8_t GsDecodeChar(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 36);
    return 0;
}

void GsRow::Clear() {
    text_.clear();
    position_ = 0;
}

void GsRow::PutChar(char c) {
    if (text_.size() < GsRowMax) text_.push_back(c);
}

void GsRow::PutValue(uint8_t v) {
    for (char c : GsEncodeValue(v)) PutChar(c);
}

void GsRow::PutField(char c, uint8_t v) {
    PutChar(c);
    PutValue(v);
}

void GsRow::Write(GsWriter& writer) const {
    writer.WriteString(text_);
}

void GsRow::Read(GsReader& reader) {
    text_ = reader.ReadString();
    if (text_.size() > GsRowMax) text_.resize(GsRowMax);
    position_ = 0;
}

char GsRow::NextChar() {
    if (AtEnd()) return '\0';
    return text_[position_++];
}

uint8_t GsRow::NextValue() {
    const char c = NextChar();
    if (c != '#') return GsDecodeChar(c);
    const int high = GsDecodeChar(NextChar());
    const int low = GsDecodeChar(NextChar());
    // The two digits are not held to 0-F: "#zz" gives 16 x 61 + 61 = 1037, of which the low eight
    // bits, 13, are kept.
    return static_cast<uint8_t>((16 * high + low) & 0xFF);
}

}  // namespace flow
