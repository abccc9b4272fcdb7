// The line reader of the interface definition files: a file of the game pack read through the text driver, line by
// line, with the line count for the messages of a line that does not hold what it must.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/pak_text.h"

namespace shell {

class UITextReader {
public:
    // Opens the entry of the game pack; a missing one raises the text driver's InOutError 5 "Cannot open " + name.
    explicit UITextReader(std::string_view name);

    bool AtEnd() const { return file_.Eof(); }
    // The next line ("" at the end).
    std::string Line();
    // The next line, which must hold exactly `count` decimal integers separated by blanks or tabs; otherwise raises
    // "<file>, line <n>: expected <what>".
    std::vector<int32_t> Numbers(size_t count, std::string_view what);

    [[noreturn]] void Fail(int line, std::string_view what) const;

    int LineNumber() const { return lineNumber_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    core::PakTextFile file_;
    int lineNumber_ = 0;
};

// The text without the blanks and control characters (bytes up to 32) at either end.
std::string TrimUILine(std::string_view line);

}  // namespace shell
