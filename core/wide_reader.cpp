/*
 * Turns little-endian UTF-16 bytes into a text held in memory and hands it out token by token. The
 * open functions fill the text and set the position to 0; each read then moves that position on,
 * so the calls must follow the order of the values in the text. The number and truth-value readers
 * both take their token from ReadWideToken and convert it.
 */
#include "core/wide_reader.h"

#include "core/keyword_reader.h"
#include "core/text_sources.h"
#include "platform/text.h"

namespace core {

void OpenWideTextData(TUniSoubor& file, const std::vector<uint8_t>& bytes) {
    file.text.clear();
    file.position = 0;
    if (bytes.size() < 2) return;
    // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 characters.
    const size_t count = (bytes.size() - 2) / 2;
    file.text.resize(count);
    for (size_t i = 0; i < count; ++i) {
        file.text[i] = static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    }
}

void OpenWideTextFile(TUniSoubor& file, std::string_view name) {
    EntryBytes bytes = ReadGamePakEntry(name);
    if (!bytes) throw platform::FileError("Cannot open " + std::string(name));
    OpenWideTextData(file, *bytes);
}

void ResetWideTextFile(TUniSoubor& file) {
    file.text.clear();
    file.position = 0;
}

std::u16string ReadWideToken(TUniSoubor& file) {
    enum class State { Normal, Quoted, Comment };
    State state = State::Normal;
    std::u16string token;
    while (file.position < file.text.size()) {
        const char16_t c = file.text[file.position++];
        switch (state) {
            case State::Normal:
                if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') {
                    if (!token.empty()) return token;
                } else if (c == u'"') {
                    state = State::Quoted;
                } else if (c == u'{') {
                    // The token gathered so far is kept: ab{x}cd reads as abcd.
                    state = State::Comment;
                } else {
                    token.push_back(c);
                }
                break;
            case State::Quoted:
                // Returns even an empty token, and keeps what stood before the opening quote: ab"c
                // d" gives the one token abc d.
                if (c == u'"') return token;
                token.push_back(c);
                break;
            case State::Comment:
                if (c == u'}') state = State::Normal;
                break;
        }
    }
    if (token.empty()) return WideEndMark;
    return token;
}

int32_t ReadWideInt(TUniSoubor& file) {
    const std::u16string token = ReadWideToken(file);
    if (IsEndMark(token)) return IntFromText(EndMark);
    return IntFromText(platform::Utf16ToUtf8(token));
}

bool ReadWideBool(TUniSoubor& file) {
    const std::u16string token = ReadWideToken(file);
    if (token == u"TRUE") return true;
    if (token == u"FALSE") return false;
    // The end mark is shown as nothing, which keeps its 0 character out of the message.
    const std::string shown = IsEndMark(token) ? std::string() : platform::Utf16ToUtf8(token);
    throw ConversionError("Expected 'TRUE' or 'FALSE', but '" + shown + "' found.");
}

}  // namespace core
