// The compiled image file of a mission: "code.bin" holds a whole linked program (variable counts, blocks, code,
// string constants and the names of the non-local variables), and "crc.bin" beside it holds the marker that makes
// it usable. A mission starts from the image when it is newer than every file it was built from; otherwise its
// sources are compiled.
//
// "code.bin", every integer 32-bit little-endian, read from the start without gaps:
//   global, exported and module variable counts;
//   block entries: a tag byte, 1 the starting block or 2 the final block with its 25 bytes, 0 ends the list (any
//     other tag carries nothing);
//   a trigger count and that many 25-byte blocks, in declaration order;
//   handler entries: an event number 1..61 and its 25-byte block; event 0 ends the list;
//   a code word count and the words;
//   a string count and each string as its length and bytes;
//   the global, exported and module variable names, each list a count and then per name a length byte and bytes.
// A block's 25 bytes: entry, mark, period, offset, the enabled byte, 3 bytes of padding, the source file number
// and the low byte of the source line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/code_image.h"
#include "script/lexer.h"

namespace core {
class TPak;
}

namespace zorl {

// The first four bytes of "crc.bin": "ZORL".
constexpr uint32_t CodeFileMarker = 0x4C524F5A;
constexpr int32_t CodeBlockBytes = 25;

// A "code.bin" that cannot be loaded. Like a compile error it stops the preparation of the scripts.
class CodeFileError : public CompileError {
public:
    using CompileError::CompileError;
};

// The names of the global, exported and module variables, in index order (module names with their prefix).
struct CodeFileNames {
    std::vector<std::string> global;
    std::vector<std::string> exported;
    std::vector<std::string> module;
};

struct CodeFileContents {
    CodeImage image;
    CodeFileNames names;
};

// The names of the variables of the compiler's three fixed scopes, as the last compilation left them.
CodeFileNames CompiledVariableNames();

// The bytes of "code.bin". The starting, final and handler blocks are written with period 1, offset 0 and enabled.
// A name longer than 255 bytes cannot be stored and raises CodeFileError.
std::vector<uint8_t> WriteCodeBin(const CodeImage& image, const CodeFileNames& names);
// The bytes of "crc.bin": the marker alone.
std::vector<uint8_t> WriteCrcBin();

// Reads "code.bin". A count that the rest of the file cannot hold raises "Unexpected end of file (ZORL_load_bin)"
// before anything is allocated for it; other damage raises "Damaged code.bin (ZORL_load_bin): " + what is wrong
// (a negative count, more code words than the code array holds, an event number outside 1..61, variable counts
// that differ from their name lists). The image is not yet checked against the instruction set.
CodeFileContents ReadCodeBin(std::span<const uint8_t> bytes);

// Loads the image from the bytes of "code.bin": the old scripts go, the image is read and checked (a refusal of
// `ValidateCodeImage` becomes "Damaged code.bin (ZORL_load_bin): " + its message), installed, and the three fixed
// scopes are made anew with the names as variables numbered in order. On any error nothing of it stays loaded.
void LoadCodeBinBytes(std::span<const uint8_t> bytes);
// Reads the entry `path` of the pack with LoadCodeBinBytes; a missing entry reads as an empty file.
void ZORL_load_bin(core::TPak& pak, std::string_view path);

// Whether the mission's "code.bin" in the pack may stand in for its sources: "crc.bin" begins with the marker,
// "code.bin" exists, and no entry of the script list (enabled or not), nor "..\ZORL\Prg\Constants.dat" nor the
// mission's "map.txt", is newer. Entry times are DOS times compared as unsigned numbers; a missing time is never
// newer, and a "code.bin" without a time counts as time 0.
bool ZORL_code_up_to_date(core::TPak& pak);
// When the image is up to date: loads it, marks the scripts loaded and allocates their storage; returns whether it
// did. Without the game pack (the packs not open) nothing is up to date.
bool ZORL_load_code(core::TPak& pak);
bool ZORL_load_code();

}  // namespace zorl
