#include "world/rules_reader.h"

#include <utility>

#include "engine/read_exception.h"

namespace world {

namespace {

std::string Shown(std::string_view token) {
    return core::IsEndMark(token) ? std::string() : std::string(token);
}

}  // namespace

std::string RangeErrorText(int64_t value, int64_t lo, int64_t hi, std::string_view where) {
    return "Value " + std::to_string(value) + " out of range " + std::to_string(lo) + ".." + std::to_string(hi) +
           " in " + std::string(where);
}

RulesReader::~RulesReader() {
    Close();
}

void RulesReader::Open(std::string_view name) {
    Close();
    core::OpenTextFile(file_, name);
    open_ = true;
    counted_ = 0;
    countedLines_ = 1;
    tokenLine_ = 1;
}

void RulesReader::OpenData(std::vector<uint8_t> text) {
    Close();
    core::OpenTextData(file_, std::move(text));
    open_ = true;
    counted_ = 0;
    countedLines_ = 1;
    tokenLine_ = 1;
}

void RulesReader::Close() {
    if (!open_) return;
    core::CloseTextFile(file_);
    open_ = false;
}

std::string RulesReader::Token() {
    if (!open_) return core::EndMark;
    // Pass the blanks first, so that the token's first character is the current one and the line can be taken
    // where the token begins, not where it ends.
    while (file_.current == ' ') core::NextChar(file_, true);
    // The current character was taken from position - 1; at the end of the text every character has been scanned.
    const size_t start = file_.current == 0 ? file_.text.size() : file_.position - 1;
    for (; counted_ < start; ++counted_) {
        const uint8_t c = file_.text[counted_];
        if (c == '\n') {
            ++countedLines_;
        } else if (c == '\r' && (counted_ + 1 >= file_.text.size() || file_.text[counted_ + 1] != '\n')) {
            ++countedLines_;
        }
    }
    tokenLine_ = countedLines_;
    return core::ReadToken(file_);
}

bool RulesReader::SkipTo(std::string_view end) {
    for (;;) {
        const std::string token = Token();
        if (core::IsEndMark(token)) return false;
        if (token == end) return true;
    }
}

void RulesReader::Fail(const std::string& message) {
    FailAt(tokenLine_, message);
}

void RulesReader::FailAt(int32_t line, const std::string& message) {
    Close();
    throw engine::EReadException(message + " (at line " + std::to_string(line) + ")");
}

int32_t RulesSection::Int() {
    const std::string token = reader_.Token();
    try {
        return core::IntFromText(token);
    } catch (const core::ConversionError&) {
        reader_.Fail("'" + Shown(token) + "' is not a valid integer value in " + name_);
    }
}

int32_t RulesSection::Int(int32_t lo, int32_t hi) {
    const int32_t value = Int();
    if (value < lo || value > hi) OutOfRange(value, lo, hi);
    return value;
}

uint32_t RulesSection::Hex() {
    return core::HexFromText(reader_.Token());
}

void RulesSection::Unexpected(std::string_view keyword) {
    reader_.Fail("Unexpected identifier " + Shown(keyword) + " in " + name_);
}

void RulesSection::OutOfRange(int64_t value, int64_t lo, int64_t hi) {
    reader_.Fail(RangeErrorText(value, lo, hi, name_));
}

}  // namespace world
