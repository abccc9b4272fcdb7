/*
 * Sends each value either to text tokens or to the binary stream, as the mode fixed at
 * construction says. The binary form stores no type with a value, so a reader must ask for the
 * same types in the same order as they were written. A file is opened, written and then closed
 * with CloseWrite, which completes the binary form.
 */
#include "gameflow/gsformat/gs_writer.h"

#include <string>

#include "core/keyword_writer.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/error.h"

namespace flow {
namespace {

constexpr int32_t IndentStep = 2;

}  // namespace

void GsWriter::OpenWrite(std::string_view name) {
    if (mode_ == GsMode::Binary) {
        bin_.OpenWrite(name);
    } else {
        core::CreateTextFile(text_, name);
    }
}

void GsWriter::OpenBuffer(std::vector<uint8_t>& sink) {
    TREV_ASSERT(mode_ == GsMode::Binary, "only the binary form is written into a buffer");
    bin_.OpenBuffer(sink);
}

void GsWriter::CloseWrite() {
    if (mode_ == GsMode::Binary) {
        // The binary reader takes this byte as a keyword and so learns that the file is over;
        // without it the next read would run past the last value and fail.
        bin_.WriteByte(GsEndOfFile);
        bin_.CloseWrite();
    } else {
        core::CloseTextFile(text_);
    }
}

void GsWriter::WriteKeyword(uint8_t k) {
    // 0 and 255 are kept out because ReadKeyword would hand them on as no keyword and as the end
    // of the file.
    TREV_ASSERT(k >= 1 && k <= GsKeywordCount, "game-state keyword " + std::to_string(k) + " out of range");
    if (mode_ == GsMode::Binary) {
        bin_.WriteByte(k);
    } else {
        core::WriteToken(text_, GsKeywordName(k));
    }
}

void GsWriter::WriteKeywordLine(uint8_t k) {
    WriteKeyword(k);
    NewLine();
}

void GsWriter::NewLine() {
    if (mode_ == GsMode::Text) core::WriteNewLine(text_);
}

void GsWriter::WriteInt(int32_t value) {
    if (mode_ == GsMode::Binary) {
        bin_.WriteInt(value);
    } else {
        core::WriteIntToken(text_, value);
    }
}

void GsWriter::WriteReal(double value) {
    if (mode_ == GsMode::Binary) {
        bin_.WriteReal(value);
    } else {
        core::WriteFloatToken(text_, value);
    }
}

void GsWriter::WriteBool(bool value) {
    if (mode_ == GsMode::Binary) {
        bin_.WriteByte(value ? 1 : 0);
    } else {
        core::WriteToken(text_, value ? "T" : "F");
    }
}

void GsWriter::WriteString(std::string_view text) {
    if (mode_ == GsMode::Binary) {
        bin_.WriteString(text);
    } else {
        core::WriteToken(text_, text);
    }
}

void GsWriter::WriteHex(int32_t value, int32_t digits) {
    if (mode_ == GsMode::Binary) {
        bin_.WriteInt(value);
    } else {
        // The cast keeps the bits of a negative value: -1 is written as FFFFFFFF.
        core::WriteHexToken(text_, static_cast<uint32_t>(value), digits);
    }
}

void GsWriter::Indent() {
    if (mode_ == GsMode::Text) core::IndentMore(text_, IndentStep);
}

void GsWriter::Unindent() {
    if (mode_ == GsMode::Text) core::IndentLess(text_, IndentStep);
}

}  // namespace flow
