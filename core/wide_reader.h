// The reader of UTF-16 keyword files: the whole text is held in memory and read token by token.
//
// Its grammar differs from the 8-bit reader's: a token ends at a blank, TAB, CR or LF; a double quote starts a quoted
// part that runs to the next double quote and ends the token there (blanks and braces inside count, and there is no
// escape); "{" to "}" is a comment, also inside a word. At the end of the text an empty token becomes the end mark,
// a string of the one character 0, while an empty quoted token ("") stays a real, empty token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct TUniSoubor {
    std::u16string text;
    size_t position = 0;
};

inline const std::u16string WideEndMark(1, u'\0');
inline bool IsEndMark(std::u16string_view token) {
    return token.size() == 1 && token[0] == u'\0';
}

// Reads the whole named entry of the game pack; "Cannot open " + name when there is none.
void OpenWideTextFile(TUniSoubor& file, std::string_view name);
// Takes the bytes of a UTF-16 text file: the first two (the byte-order mark) are passed over unchecked, the rest is
// (size - 2) / 2 little-endian characters; the read position is 0.
void OpenWideTextData(TUniSoubor& file, const std::vector<uint8_t>& bytes);
// Empties it.
void ResetWideTextFile(TUniSoubor& file);

std::u16string ReadWideToken(TUniSoubor& file);
// The next token as a decimal integer (an optional sign and decimal digits, within 32 bits); else ConversionError.
int32_t ReadWideInt(TUniSoubor& file);
// "TRUE" or "FALSE", exactly; anything else raises ConversionError "Expected 'TRUE' or 'FALSE', but '<token>' found.".
bool ReadWideBool(TUniSoubor& file);

}  // namespace core
