#include "core/keyword_reader.h"

#include <charconv>
#include <limits>
#include <utility>

#include "core/text_sources.h"

namespace core {

namespace {

// The raw character at the position, advancing; false at the end of the text. Every line end of the raw text
// (CR LF, LF or a lone CR), inside comments and quotes too, moves the line of the characters after it.
bool TakeRaw(tsoubor& file, char& c) {
    if (file.position >= file.text.size()) return false;
    c = static_cast<char>(file.text[file.position++]);
    file.takenLine = file.nextLine;
    if (c == '\r' || (c == '\n' && !(file.position >= 2 && file.text[file.position - 2] == '\r'))) ++file.nextLine;
    return true;
}

// The token as a message shows it: the end mark shows as nothing.
std::string Shown(std::string_view token) {
    return IsEndMark(token) ? std::string() : std::string(token);
}

}  // namespace

void OpenTextData(tsoubor& file, std::vector<uint8_t> text) {
    file.text = std::move(text);
    file.position = 0;
    file.lineNumber = 1;
    file.nextLine = 1;
    file.takenLine = 1;
    file.current = 0;
    TakeRaw(file, file.current);
    file.currentLine = file.takenLine;
}

void OpenTextFile(tsoubor& file, std::string_view name) {
    EntryBytes bytes = ReadGamePakEntry(name);
    if (!bytes) throw platform::FileError("File not found: " + std::string(name));
    OpenTextData(file, std::move(*bytes));
}

void OpenFaceTextFile(tsoubor& file, std::string_view name) {
    EntryBytes bytes = ReadFacePakEntry(name);
    if (!bytes) throw platform::FileError("Cannot open " + std::string(name));
    OpenTextData(file, std::move(*bytes));
}

void NextChar(tsoubor& file, bool skipComments) {
    char c = 0;
    if (!TakeRaw(file, c)) c = 0;
    if (skipComments && c == '{') {
        char inside = 0;
        while (TakeRaw(file, inside)) {
            if (inside == '"') {
                // A quoted part of a comment may hold a "}".
                while (TakeRaw(file, inside) && inside != '"') {
                }
                continue;
            }
            if (inside == '}') break;
        }
        // The character after the comment is not looked at for a further comment.
        if (!TakeRaw(file, c)) c = 0;
    }
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    file.current = c;
    // At the end of the text, the line the text ends on.
    file.currentLine = c == 0 ? file.nextLine : file.takenLine;
}

bool SkipToToken(tsoubor& file) {
    while (file.current == ' ') NextChar(file, true);
    file.lineNumber = file.currentLine;
    return file.current != 0;
}

std::string ReadToken(tsoubor& file) {
    if (!SkipToToken(file)) return EndMark;

    std::string token;
    if (file.current == '"') {
        NextChar(file, false);
        while (file.current != 0) {
            if (file.current == '"') {
                if (token.empty() || token.back() != '&') break;
                token.back() = '"';  // &" stands for a quote
            } else {
                token.push_back(file.current);
            }
            NextChar(file, false);
        }
        if (file.current == '"') NextChar(file, false);
        return token;
    }

    while (file.current != ' ' && file.current != 0) {
        token.push_back(file.current);
        NextChar(file, true);
    }
    return token;
}

int32_t IntFromText(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    bool good = !digits.empty();
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            good = false;
            break;
        }
        value = value * 10 + (c - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            good = false;
            break;
        }
    }
    if (negative) value = -value;
    if (!good || value > std::numeric_limits<int32_t>::max()) {
        throw ConversionError("'" + Shown(text) + "' is not a valid integer value");
    }
    return static_cast<int32_t>(value);
}

double RealFromText(std::string_view text) {
    std::string_view number = text;
    bool negative = false;
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    // Digits or a point must follow the one sign: no second sign, no "inf" or "nan".
    bool good = !number.empty() && ((number[0] >= '0' && number[0] <= '9') || number[0] == '.');
    double value = 0;
    if (good) {
        auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
        good = result.ec == std::errc() && result.ptr == number.data() + number.size();
    }
    if (!good) throw ConversionError("'" + Shown(text) + "' is not a valid floating point value");
    return negative ? -value : value;
}

int32_t ReadInt(tsoubor& file) {
    return IntFromText(ReadToken(file));
}

double ReadFloat(tsoubor& file) {
    std::string token = ReadToken(file);
    for (char& c : token) {
        if (c == ',') c = '.';
    }
    return RealFromText(token);
}

uint32_t HexFromText(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            continue;
        }
        value = value * 16u + digit;
    }
    return value;
}

int32_t ReadHex(tsoubor& file) {
    return static_cast<int32_t>(HexFromText(ReadToken(file)));
}

void CloseTextFile(tsoubor& file) {
    file.text.clear();
    file.text.shrink_to_fit();
    file.position = 0;
    file.current = 0;
    if (file.output.IsOpen()) {
        std::string pending = std::move(file.pendingOutput);
        file.pendingOutput.clear();
        if (!pending.empty()) file.output.Write(pending);
        file.output.Close();
    }
}

}  // namespace core
