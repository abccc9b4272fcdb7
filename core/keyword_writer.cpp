/*
 * Turns tokens into quoted, indented text and gathers it in pendingOutput, from which it goes to
 * disk in blocks or is handed over whole. CreateTextFile or CreateTextBuffer comes first and
 * resets the line state. The number writers form their text and pass it through WriteToken, which
 * quotes it, puts the indentation or a blank in front and emits it. CloseTextFile must follow for
 * a disk file, or the last partial block is not written. The binary writers at the end bypass all
 * this and write straight to an OutputFile.
 */
#include "core/keyword_writer.h"

#include <array>
#include <charconv>
#include <filesystem>

#include "platform/paths.h"
#include "platform/text.h"

namespace core {

namespace {

// The text as it goes between the blanks of a line: quoted where the reader needs quotes to give it back.
std::string TokenText(std::string_view text) {
    std::string token(text);
    bool quoted = token.empty();
    for (char& c : token) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        // Outside quotes the reader would split the token at a blank and start a comment at a "{".
        // A "}" needs no quotes, as it matters only inside a comment.
        if (c == ' ' || c == '"' || c == '{') quoted = true;
    }
    if (!quoted) return token;
    // An unquoted token may end in "&", since the reader gives that character a meaning only
    // inside quotes.
    if (!token.empty() && token.back() == '&') {
        throw platform::Error("Cannot write the token \"" + token + "\": a quoted token must not end in \"&\"");
    }
    std::string out = "\"";
    for (char c : token) {
        if (c == '"') out.push_back('&');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Tokens are gathered and written out in blocks of this size, and the rest at the close.
constexpr size_t TextWriteBlock = 64 * 1024;

void EmitText(tsoubor& file, std::string_view text) {
    file.pendingOutput.append(text);
    // With no open output the text just grows until TakeWrittenText. Clearing comes after the
    // write, so the text stays pending if Write raises.
    if (file.output.IsOpen() && file.pendingOutput.size() >= TextWriteBlock) {
        file.output.Write(file.pendingOutput);
        file.pendingOutput.clear();
    }
}

}  // namespace

void CreateTextFile(tsoubor& file, std::string_view name) {
    std::filesystem::path path = platform::ResolveForCreate(name);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    file.output = platform::OutputFile::Open(path, platform::OpenMode::Create);
    file.atLineStart = true;
    file.indentation.clear();
    file.pendingOutput.clear();
}

void CreateTextBuffer(tsoubor& file) {
    // Replaces any earlier output, so that EmitText finds none open and keeps everything in
    // memory.
    file.output = platform::OutputFile();
    file.atLineStart = true;
    file.indentation.clear();
    file.pendingOutput.clear();
}

std::string TakeWrittenText(tsoubor& file) {
    std::string text = std::move(file.pendingOutput);
    file.pendingOutput.clear();
    return text;
}

void WriteToken(tsoubor& file, std::string_view text) {
    // Formed before atLineStart changes, so a refused token leaves the file state as it was.
    std::string line = TokenText(text);
    if (file.atLineStart) {
        line.insert(0, file.indentation);
        file.atLineStart = false;
    } else {
        line.insert(0, 1, ' ');
    }
    EmitText(file, line);
}

void WriteIntToken(tsoubor& file, int32_t value) {
    WriteToken(file, std::to_string(value));
}

void WriteFloatToken(tsoubor& file, double value) {
    WriteToken(file, RealText(value));
}

void WriteHexToken(tsoubor& file, uint32_t value, int32_t digits) {
    WriteToken(file, HexText(value, digits));
}

void WriteHexTokenPadded(tsoubor& file, uint32_t value, int32_t digits) {
    WriteToken(file, HexText(value, digits));
}

// Indentation waits for the next token, so an empty line holds no blanks.
void WriteNewLine(tsoubor& file) {
    EmitText(file, "\r\n");
    file.atLineStart = true;
}

void WriteTokenLine(tsoubor& file, std::string_view text) {
    WriteToken(file, text);
    WriteNewLine(file);
}

void IndentMore(tsoubor& file, int32_t n) {
    if (n > 0) file.indentation.append(static_cast<size_t>(n), ' ');
}

void IndentLess(tsoubor& file, int32_t n) {
    if (n <= 0) return;
    if (static_cast<size_t>(n) >= file.indentation.size()) {
        file.indentation.clear();
    } else {
        file.indentation.resize(file.indentation.size() - static_cast<size_t>(n));
    }
}

std::string RealText(double value) {
    std::array<char, 64> buffer;
    std::string text;
    for (int precision = 15; precision <= 17; ++precision) {
        auto result =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, precision);
        text.assign(buffer.data(), result.ptr);
        double back = 0;
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::general);
        // Stops at the first precision that gives the same double back; 17 significant digits are
        // enough for any finite value. NaN never compares equal and keeps the last form.
        if (parsed.ec == std::errc() && back == value) break;
    }
    return platform::FoldUpper(text);
}

std::string HexText(uint32_t value, int32_t digits) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    // Digits come lowest first and each goes in front: 0x1F gives "F", then "1F", and with 4
    // digits "001F".
    for (uint32_t v = value; v != 0; v >>= 4) text.insert(text.begin(), Digits[v & 15u]);
    if (digits > 0 && text.size() < static_cast<size_t>(digits)) {
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    }
    return text;
}

void WriteBufferChecked(platform::OutputFile& file, const void* buffer, size_t count) {
    try {
        file.Write(buffer, count);
    } catch (const platform::FileError&) {
        throw platform::FileError("Cannot write to file. Disk full ?");
    }
}

void WriteLenString(platform::OutputFile& file, std::string_view text) {
    if (text.size() > 0xFFFF) {
        throw platform::Error("Cannot write a text of " + std::to_string(text.size()) +
                              " characters: at most 65535 fit its length field");
    }
    std::string bytes;
    // Low byte first: a length of 300 is written as the bytes 2C 01.
    bytes.push_back(static_cast<char>(text.size() & 0xFF));
    bytes.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
    bytes.append(text);
    WriteBufferChecked(file, bytes.data(), bytes.size());
}

void WriteWord(platform::OutputFile& file, uint16_t value) {
    // The shifts fix the order at low byte first, whatever the machine's own byte order.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    WriteBufferChecked(file, bytes, sizeof bytes);
}

}  // namespace core
