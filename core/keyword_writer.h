// Writing keyword files: tokens with quoting and indentation, and the text forms of numbers, so that the reader of
// keyword_reader.h gives every token back as it was written. Also the small binary writers of the binary token form.
//
// A token is quoted when it is empty or holds a blank, a double quote or a "{"; its quotes are written as &". TAB,
// CR and LF inside a token are written as blanks (the reader gives blanks for them anyway), so such a token is
// quoted as well. A token that must be quoted and ends in "&" cannot be read back as it was (its closing quote would
// read as an escaped one): it is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/keyword_reader.h"
#include "platform/file_io.h"

namespace core {

// Creates (or empties) the named file on disk for writing, making the missing folders of its path; at line start,
// with no indentation. A relative name lies below the program folder.
void CreateTextFile(tsoubor& file, std::string_view name);

// Starts writing into memory instead of a file (at line start, with no indentation): the text gathers until
// TakeWrittenText hands it over, for writers that put it on the disk in one piece (an atomic write, a pack).
void CreateTextBuffer(tsoubor& file);
std::string TakeWrittenText(tsoubor& file);

// Writes one token: at line start the indentation and the token, else a blank and the token. The text reaches the
// disk in blocks and in full at CloseTextFile. A quoted token ending in "&" raises platform::Error before anything is
// written.
void WriteToken(tsoubor& file, std::string_view text);
void WriteIntToken(tsoubor& file, int32_t value);
void WriteFloatToken(tsoubor& file, double value);
// The value in upper-case hexadecimal with as many digits as it needs and at least `digits` (leading zeros); 0 with
// 0 digits is the empty token.
void WriteHexToken(tsoubor& file, uint32_t value, int32_t digits);
void WriteHexTokenPadded(tsoubor& file, uint32_t value, int32_t digits);
// Ends the line (CR LF); the next token is at line start.
void WriteNewLine(tsoubor& file);
void WriteTokenLine(tsoubor& file, std::string_view text);
// Adds n blanks to the indentation; takes n characters off its end (all of them when n is not below its length).
void IndentMore(tsoubor& file, int32_t n);
void IndentLess(tsoubor& file, int32_t n);

// The text of a real number in every keyword file: the general form of C's %G with the smallest precision from 15 to
// 17 that reads back to the same number, "." as the point ("0.1", "1E+20", "1E-07", "1.2345678901234568E+17").
std::string RealText(double value);
// Upper-case hexadecimal with at least `digits` digits (none for 0 with 0 digits).
std::string HexText(uint32_t value, int32_t digits);

// Binary writers. Any failure to write raises platform::FileError "Cannot write to file. Disk full ?".
void WriteBufferChecked(platform::OutputFile& file, const void* buffer, size_t count);
// A 16-bit length, then the characters. A text longer than 65535 characters cannot be told by its length and is
// refused (platform::Error) before anything is written.
void WriteLenString(platform::OutputFile& file, std::string_view text);
void WriteWord(platform::OutputFile& file, uint16_t value);

}  // namespace core
