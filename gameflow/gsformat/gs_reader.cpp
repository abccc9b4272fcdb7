#include "gameflow/gsformat/gs_reader.h"

#include <string>
#include <utility>

#include "core/text_sources.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"

namespace flow {

void GsReader::OpenRead(std::string_view name) {
    if (mode_ == GsMode::Binary) {
        core::EntryBytes bytes = core::ReadGamePakEntry(name);
        if (!bytes) throw platform::FileError("Cannot load " + std::string(name));
        OpenBytes(std::move(*bytes), std::string(name));
    } else {
        core::OpenTextFile(text_, name);
        name_ = std::string(name);
    }
}

void GsReader::OpenBytes(std::vector<uint8_t> bytes, std::string name) {
    name_ = name;
    if (mode_ == GsMode::Binary) {
        bin_.OpenBytes(std::move(bytes), std::move(name));
    } else {
        core::OpenTextData(text_, std::move(bytes));
    }
}

void GsReader::CloseRead() {
    if (mode_ == GsMode::Binary) {
        bin_.CloseRead();
    } else {
        core::CloseTextFile(text_);
    }
}

bool GsReader::TextEnded() {
    // The same pass over blanks and comments that starts every token, so the token read next is unchanged; at the
    // end, the line is the one the text ends on.
    return !core::SkipToToken(text_);
}

void GsReader::NeedTextValue() {
    if (TextEnded()) Fatal("Unexpected end of file");
}

uint8_t GsReader::ReadKeyword() {
    uint8_t k = 0;
    if (mode_ == GsMode::Binary) {
        k = bin_.ReadByte();
    } else {
        const std::string word = core::ReadToken(text_);
        // Only the real end of the text is the end of the file. An empty quoted word ("") where a keyword is due is
        // no keyword: taking it as the end would stop the read in the middle of a file and keep half a game without
        // a word, while as an unknown keyword it fails with the reader's message and line.
        k = core::IsEndMark(word) ? GsEndOfFile : GsFindKeyword(word);
    }
    if (echo_ != nullptr && k >= 1 && k <= GsKeywordCount) echo_->WriteKeyword(k);
    return k;
}

int32_t GsReader::ReadInt() {
    int32_t value = 0;
    if (mode_ == GsMode::Binary) {
        value = bin_.ReadInt();
    } else {
        NeedTextValue();
        value = core::ReadInt(text_);
    }
    if (echo_ != nullptr) echo_->WriteInt(value);
    return value;
}

int32_t GsReader::ReadHex() {
    int32_t value = 0;
    if (mode_ == GsMode::Binary) {
        value = bin_.ReadInt();
    } else {
        NeedTextValue();
        value = core::ReadHex(text_);
    }
    if (echo_ != nullptr) echo_->WriteInt(value);
    return value;
}

double GsReader::ReadReal() {
    double value = 0;
    if (mode_ == GsMode::Binary) {
        value = bin_.ReadReal();
    } else {
        NeedTextValue();
        value = core::ReadFloat(text_);
    }
    if (echo_ != nullptr) echo_->WriteReal(value);
    return value;
}

bool GsReader::ReadBool() {
    bool value = false;
    if (mode_ == GsMode::Binary) {
        value = bin_.ReadByte() != 0;
    } else {
        const std::string text = ReadStringUnechoed();
        if (text.empty()) Fatal("Char expected ");
        value = text[0] == 'T' || text[0] == 't';
    }
    if (echo_ != nullptr) echo_->WriteBool(value);
    return value;
}

std::string GsReader::ReadStringUnechoed() {
    if (mode_ == GsMode::Binary) return bin_.ReadString();
    NeedTextValue();
    return core::ReadToken(text_);
}

std::string GsReader::ReadString() {
    std::string text = ReadStringUnechoed();
    if (echo_ != nullptr) echo_->WriteString(text);
    return text;
}

char GsReader::ReadChar() {
    const std::string text = ReadString();
    if (text.empty()) Fatal("Char expected ");
    return text[0];
}

int32_t GsReader::ReadCount(uint8_t keyword, int32_t minValues, int32_t max) {
    const int32_t count = ReadInt();
    const uint64_t needed = static_cast<uint64_t>(count < 0 ? 0 : count) * static_cast<uint64_t>(minValues);
    if (count < 0 || count > max || needed > Remaining())
        Fatal("Bad count " + std::to_string(count) + " in " + GsKeywordText(keyword));
    return count;
}

size_t GsReader::Remaining() const {
    if (mode_ == GsMode::Binary) return bin_.Size() - bin_.Position();
    const size_t left = text_.text.size() > text_.position ? text_.text.size() - text_.position : 0;
    return left + (text_.current != 0 ? 1 : 0);
}

void GsReader::UnknownKeyword() const {
    Fatal("Unknown keyword found");
}

void GsReader::UnexpectedKeyword(int k) const {
    Fatal("Unexpected keyword '" + GsKeywordText(k) + "'");
}

void GsReader::KeywordExpected(std::string_view name) const {
    Fatal("Keyword '" + std::string(name) + "' expected");
}

void GsReader::Fatal(const std::string& text) const {
    if (mode_ == GsMode::Binary) bin_.Fail(text);
    throw EGameStateError(text, name_, EGameStateError::Where::Line, text_.lineNumber);
}

}  // namespace flow
