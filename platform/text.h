// Text helpers everything shares: UTF-16 <-> UTF-8 and the ASCII upper-case fold the system compares names with.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 (host order code units) to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16. A malformed sequence becomes U+FFFD, one per bad byte.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to the Windows ANSI page 1252 (Western European), one byte per code unit. A character the page does not
// hold (a lone surrogate among them; a pair is one character) becomes "?". The five bytes the page leaves unassigned
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same number, so every byte has exactly one character and
// back.
std::string Utf16ToAnsi(std::u16string_view text);
// Page 1252 to UTF-16; every byte has a character.
std::u16string AnsiToUtf16(std::string_view text);

// a-z folded to A-Z; every other byte stays (the system's names are compared this way, never by the locale).
inline char FoldUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string FoldUpper(std::string_view text);
// A-Z folded to a-z, the same way.
std::string FoldLower(std::string_view text);

// Byte-order comparison of the folded texts: <0, 0, >0.
int CompareFolded(std::string_view a, std::string_view b);
inline bool EqualsFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareFolded(a, b) == 0;
}
// Whether the text begins with the prefix, letter case aside.
inline bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && CompareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace platform
