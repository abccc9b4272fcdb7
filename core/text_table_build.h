// Making the text table file from its source: UTF-8 lines "number<TAB>text", numbers ascending from 1, empty lines
// allowed. Numbers left out become empty texts; the table carries the program's stamp (text_table.h).
#pragma once

#include <string_view>
#include <vector>

#include "platform/error.h"

namespace core {

// A fault in the source; the message names the source and the line: "<source>:<line>: <what>".
class TextSourceError : public platform::Error {
public:
    using Error::Error;
};

// The highest text number a source may use.
inline constexpr int32_t MaxTextNumber = 100000;

// The bytes of the table file. A line without a TAB, a number that is not decimal or lies outside
// 1..MaxTextNumber, a number given twice or out of order, or a text that is not UTF-8 raises TextSourceError.
std::vector<uint8_t> BuildTextTable(std::string_view source, std::string_view sourceName);

}  // namespace core
