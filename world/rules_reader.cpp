/*
 * Feeds the section readers token by token from one open text and turns bad values into errors.
 * RulesReader owns the keyword reader's file state; RulesSection borrows a reader and adds the
 * section's name to the messages. Failed checks end in FailAt, which closes the file and throws,
 * so reading cannot go on after an error.
 */
#include "world/rules_reader.h"

#include <utility>

#include "core/keyword_reader.h"

namespace world {

namespace {

// The end mark is shown as an empty string, so a number missing at the end of the file is quoted
// as ''.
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
    // Set last: if opening throws, the reader stays closed and Close has nothing to do.
    open_ = true;
}

void RulesReader::OpenData(std::vector<uint8_t> text) {
    Close();
    core::OpenTextData(file_, std::move(text));
    open_ = true;
}

void RulesReader::Close() {
    if (!open_) return;
    core::CloseTextFile(file_);
    open_ = false;
}

std::string RulesReader::Token() {
    // A closed reader answers with the end mark, so token loops stop without touching file_.
    if (!open_) return core::EndMark;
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
    // The line number is copied into the argument, so it outlives the Close in FailAt.
    FailAt(file_.lineNumber, message);
}

void RulesReader::FailAt(int32_t line, const std::string& message) {
    Close();
    throw core::EReadException(message + " (at line " + std::to_string(line) + ")");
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
