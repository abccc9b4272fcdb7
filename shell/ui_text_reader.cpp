/*
 * Reads a text entry of the game pack line by line, counting lines so that errors can name the
 * place. The loaders take free text with Line and integers with Numbers, which reports bad input
 * through Fail.
 */
#include "shell/ui_text_reader.h"

#include "core/keyword_reader.h"
#include "core/text_sources.h"

namespace shell {

UITextReader::UITextReader(std::string_view name) : name_(name) {
    // Through the game pack's entry reader, which reads the open game pack (and a test's files).
    if (core::EntryBytes bytes = core::ReadGamePakEntry(name)) {
        file_.Assign(std::string(name), std::move(*bytes));
    } else {
        file_.AssignMissing(std::string(name));
    }
    file_.Open();
}

// Counting first makes lineNumber_ the number of the line returned; errors about a line not there
// use lineNumber_ + 1.
std::string UITextReader::Line() {
    ++lineNumber_;
    return file_.ReadLine();
}

// Blanks and tabs separate the numbers, and the count must match exactly: for count 2, "10  20"
// passes but "10 20 30" fails.
std::vector<int32_t> UITextReader::Numbers(size_t count, std::string_view what) {
    if (AtEnd()) Fail(lineNumber_ + 1, what);
    const std::string line = Line();
    std::vector<int32_t> numbers;
    size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at == line.size()) break;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        try {
            numbers.push_back(core::IntFromText(std::string_view(line).substr(at, end - at)));
        } catch (const core::ConversionError&) {
            Fail(lineNumber_, what);
        }
        at = end;
    }
    if (numbers.size() != count) Fail(lineNumber_, what);
    return numbers;
}

// The unsigned cast keeps bytes from 128 up, which a signed char would make negative and so trim.
std::string TrimUILine(std::string_view line) {
    size_t first = 0, last = line.size();
    while (first < last && static_cast<unsigned char>(line[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(line[last - 1]) <= ' ') --last;
    return std::string(line.substr(first, last - first));
}

void UITextReader::Fail(int line, std::string_view what) const {
    throw platform::Error(name_ + ", line " + std::to_string(line) + ": expected " + std::string(what));
}

}  // namespace shell
