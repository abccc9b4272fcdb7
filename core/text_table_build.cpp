/*
 * Turns the source text into the bytes of the table in one pass over the lines, followed by one
 * pass that writes. The first pass checks each line and grows two parallel vectors, whose common
 * size is the last number accepted, so order and repeats can be judged from it. Nothing is written
 * until the whole source has passed, so a faulty source gives an exception and no partial table.
 * The offsets need the length of every text and come before the texts, which is why the texts are
 * gathered first.
 */
#include "core/text_table_build.h"

#include <string>

#include "core/text_table.h"
#include "platform/byte_io.h"
#include "platform/text.h"

namespace core {

namespace {

[[noreturn]] void Fail(std::string_view sourceName, size_t line, const std::string& what) {
    throw TextSourceError(std::string(sourceName) + ":" + std::to_string(line) + ": " + what);
}

}  // namespace

std::vector<uint8_t> BuildTextTable(std::string_view source, std::string_view sourceName) {
    std::vector<std::u16string> texts;  // texts[k - 1] is text k
    std::vector<bool> given;            // given[k - 1]: the source has a line for text k
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(start, end - start);
        // Steps past the LF; after a last line without one this lies beyond the source and ends
        // the loop.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) Fail(sourceName, lineNumber, "no TAB between the number and the text");
        const std::string_view digits = line.substr(0, tab);
        int64_t number = 0;
        // Nine digits at most keep the sum far from overflow. Leading zeros pass, so "007" is text
        // 7.
        bool good = !digits.empty() && digits.size() <= 9;
        for (char c : digits) good = good && c >= '0' && c <= '9';
        if (good) {
            for (char c : digits) number = number * 10 + (c - '0');
        }
        if (!good || number < 1 || number > MaxTextNumber) {
            Fail(sourceName, lineNumber,
                 "\"" + std::string(digits) + "\" is no text number from 1 to " + std::to_string(MaxTextNumber));
        }
        const auto count = static_cast<int64_t>(texts.size());
        if (number <= count) {
            Fail(sourceName, lineNumber,
                 "text " + std::to_string(number) +
                     (given[static_cast<size_t>(number - 1)] ? " is given twice"
                                                             : " comes after text " + std::to_string(count)));
        }
        const std::string_view text = line.substr(tab + 1);
        std::u16string wide = platform::Utf8ToUtf16(text);
        // Converting back must give the same bytes; a difference shows that the conversion had to
        // alter something.
        if (platform::Utf16ToUtf8(wide) != text) Fail(sourceName, lineNumber, "the text is not UTF-8");
        texts.resize(static_cast<size_t>(number));
        given.resize(static_cast<size_t>(number), false);
        texts.back() = std::move(wide);
        given.back() = true;
    }

    platform::ByteWriter out;
    out.U16(static_cast<uint16_t>(TextTableStamp.size()));
    out.String(TextTableStamp);
    out.U32(static_cast<uint32_t>(texts.size()));
    // The first text starts behind the offsets. With the 16-digit stamp, 2 + 16 + 4 = 22 bytes are
    // written so far, so two texts with their three offsets start at 22 + 12 = 34.
    uint32_t offset = static_cast<uint32_t>(out.Size() + 4 * (texts.size() + 1));
    out.U32(offset);
    for (const std::u16string& text : texts) {
        offset += static_cast<uint32_t>(2 * text.size());
        out.U32(offset);
    }
    for (const std::u16string& text : texts) {
        for (char16_t c : text) out.U16(c);
    }
    return out.Take();
}

}  // namespace core
