/*
 * Converts text between UTF-16, UTF-8 and page 1252, and folds or compares ASCII letters byte by
 * byte. The conversions walk their input once and never fail: what cannot be converted turns into
 * U+FFFD, or "?" for page 1252. Two small helpers translate single characters through one shared
 * table, so both directions of page 1252 agree.
 */
#include "platform/text.h"

#include <cstdint>

namespace platform {

namespace {

// Bytes 80..9F of page 1252; every other byte is the character of the same number.
constexpr char16_t AnsiHighRow[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiChar(uint8_t byte) {
    return (byte >= 0x80 && byte < 0xA0) ? AnsiHighRow[byte - 0x80] : static_cast<char16_t>(byte);
}

// Reverses AnsiChar. Units that equal their byte return directly and the rest are searched in the
// table: 0x20AC sits at index 0 and gives byte 0x80. The unit 0x80 itself is not in the table and
// gives "?".
char AnsiByte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i) {
        if (AnsiHighRow[i] == unit) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Puts the top bits in a lead byte and six bits in each byte after it: 0x20AC becomes E2 82 AC. It
// does not check the value, so callers must keep out surrogates and anything past 0x10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            char32_t low = text[++i];
            // Joins ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The low half was stepped over above, so it is not read again.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // Each failed check below leaves these defaults, so one byte is replaced and decoding
        // resumes at the next. E2 82 41 gives two U+FFFD and then "A".
        char32_t cp = kReplacement;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            // The sequence length follows from the lead byte. Stray continuation bytes, C0, C1 and
            // F5 to FF get 0, as none can begin a valid sequence.
            size_t need = (b >= 0xF0 && b <= 0xF4) ? 4 : (b >= 0xE0) && b < 0xF0 ? 3 : (b >= 0xC2 && b < 0xE0) ? 2 : 0;
            if (need && i + need <= text.size()) {
                char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    auto c = static_cast<unsigned char>(text[i + k]);
                    if ((c & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (c & 0x3F);
                }
                // Refuse overlong forms, surrogates and values past U+10FFFF.
                static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
                // kMin is indexed by the length: E0 80 80 decodes to 0, below the 0x800 that three
                // bytes must reach, and is refused.
                if (ok && v >= kMin[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        // Undoes the joining in Utf16ToUtf8: 0x1F600 leaves 0xF600, whose upper ten bits give D83D
        // and lower ten DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string FoldUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = FoldUpper(c);
    return out;
}

std::string FoldLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int CompareFolded(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed. Folding
        // upwards also sets the order: "ab" comes before "a_", because "B" is 0x42 and "_" is
        // 0x5F.
        auto x = static_cast<unsigned char>(FoldUpper(a[i]));
        auto y = static_cast<unsigned char>(FoldUpper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // One text is the beginning of the other here, and the shorter sorts first.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string Utf16ToAnsi(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += AnsiByte(text[i]);
        // A character beyond the first plane is two units and one "?".
        bool pair = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                    text[i + 1] < 0xE000;
        if (pair) ++i;
    }
    return out;
}

std::u16string AnsiToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out += AnsiChar(static_cast<uint8_t>(c));
    return out;
}

}  // namespace platform
