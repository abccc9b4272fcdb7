// The compiled code image of a mission: a flat array of 32-bit code words holding every block and function, the
// string constants, the sizes of the three arrays of non-local variables, and the blocks where execution starts.
//
// Every instruction is an opcode word followed by its operands; the operand format of the opcode fixes how many:
//   '-' none; 'i' one integer (jump target, count or constant); 'r' a 64-bit real, low-order word first;
//   's' a string constant number (1-based); '#' a variable or built-in number and two zero words;
//   '$' a level, a variable number and one zero word; '%' a target address, a display depth and a parameter count;
//   '1'..'5' that many ignored words.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

enum class Op : int32_t {
    IFFALSE = 1,
    IFTRUE,
    GO,
    TICKTEST,
    ENABLE,
    DISABLE,
    ENABLE_MARKED,
    DISABLE_MARKED,
    MARK,
    SYNC,
    ASYNC,
    PLUS,
    MINUS,
    NEG,
    MUL,
    DIV,
    MOD,
    DIVREAL,
    INC,
    DEC,
    EQUAL,
    LESS,
    LESSEQUAL,
    GREATER,
    GREATEREQUAL,
    NONEQUAL,
    AND,
    OR,
    XOR,
    NOT,
    LAND,
    LOR,
    LXOR,
    LNOT,
    EMPTY,
    LIST,
    ADD,
    STR,
    ARRAY,
    TIME,
    IN,
    UNION,
    ISECT,
    DIFF,
    DOUBLE,
    PUSH,
    POP,
    FOR_IN,
    FOR_TO,
    FOR_DOWNTO,
    PPUSH,
    PPOPN,
    LD_GLOB,
    LD_EXP,
    LD_LOC,
    LD_TVVAR,
    LD_VAR,
    LD_FROM_GLOB,
    LD_FROM_EXP,
    LD_FROM_LOC,
    LD_FROM_TVVAR,
    LD_FROM_VAR,
    LD_ADDR_GLOB,
    LD_ADDR_EXP,
    LD_ADDR_LOC,
    LD_ADDR_TVVAR,
    LD_ADDR_VAR,
    ST_TO_ADDR,
    LD_INT,
    LD_REAL,
    LD_STRING,
    CALL_TV,
    CALL,
    RET,
    END,
    NOP,
    NOP2,
    NOP3,
    NOP4,
    NOP5,
    NOP6,
};

constexpr int32_t OpcodeCount = 81;
constexpr int32_t MaxCodeWords = 65536;
constexpr int32_t EventCount = 61;

constexpr int32_t Word(Op op) {
    return static_cast<int32_t>(op);
}

// The operand format character of an opcode; 0 for a word that is no opcode.
char OperandFormat(int32_t opcode);

// The name and operand format of an opcode.
struct OpcodeInfo {
    const char* name;
    char format;
};

// Indexed by opcode; entry 0 is no opcode. In the header so that lengths are known where code is compiled.
inline constexpr OpcodeInfo OpcodeTable[OpcodeCount + 1] = {
    {"?", 0},
    {"IFFALSE", 'i'},
    {"IFTRUE", 'i'},
    {"GO", 'i'},
    {"TICKTEST", '-'},
    {"ENABLE", '-'},
    {"DISABLE", '-'},
    {"ENABLE_MARKED", '-'},
    {"DISABLE_MARKED", '-'},
    {"MARK", '-'},
    {"SYNC", '-'},
    {"ASYNC", '-'},
    {"PLUS", '-'},
    {"MINUS", '-'},
    {"NEG", '-'},
    {"MUL", '-'},
    {"DIV", '-'},
    {"MOD", '-'},
    {"DIVREAL", '-'},
    {"INC", '-'},
    {"DEC", '-'},
    {"EQUAL", '-'},
    {"LESS", '-'},
    {"LESSEQUAL", '-'},
    {"GREATER", '-'},
    {"GREATEREQUAL", '-'},
    {"NONEQUAL", '-'},
    {"AND", '-'},
    {"OR", '-'},
    {"XOR", '-'},
    {"NOT", '-'},
    {"LAND", '-'},
    {"LOR", '-'},
    {"LXOR", '-'},
    {"LNOT", '-'},
    {"EMPTY", '-'},
    {"LIST", '-'},
    {"ADD", '-'},
    {"STR", '-'},
    {"ARRAY", '-'},
    {"TIME", '-'},
    {"IN", '-'},
    {"UNION", '-'},
    {"ISECT", '-'},
    {"DIFF", '-'},
    {"DOUBLE", '-'},
    {"PUSH", '-'},
    {"POP", '-'},
    {"FOR_IN", '-'},
    {"FOR_TO", '-'},
    {"FOR_DOWNTO", '-'},
    {"PPUSH", '-'},
    {"PPOPN", 'i'},
    {"LD_GLOB", '#'},
    {"LD_EXP", '#'},
    {"LD_LOC", '#'},
    {"LD_TVVAR", '#'},
    {"LD_VAR", '$'},
    {"LD_FROM_GLOB", '#'},
    {"LD_FROM_EXP", '#'},
    {"LD_FROM_LOC", '#'},
    {"LD_FROM_TVVAR", '#'},
    {"LD_FROM_VAR", '$'},
    {"LD_ADDR_GLOB", '#'},
    {"LD_ADDR_EXP", '#'},
    {"LD_ADDR_LOC", '#'},
    {"LD_ADDR_TVVAR", '#'},
    {"LD_ADDR_VAR", '$'},
    {"ST_TO_ADDR", '-'},
    {"LD_INT", 'i'},
    {"LD_REAL", 'r'},
    {"LD_STRING", 's'},
    {"CALL_TV", '#'},
    {"CALL", '%'},
    {"RET", '-'},
    {"END", '-'},
    {"NOP", '-'},
    {"NOP2", '1'},
    {"NOP3", '2'},
    {"NOP4", '3'},
    {"NOP5", '4'},
    {"NOP6", '5'},
};

// Words of an instruction of operand format `format`.
constexpr int32_t FormatLength(char format) {
    switch (format) {
        case '-': return 1;
        case 'i':
        case 's': return 2;
        case 'r': return 3;
        case '#':
        case '$':
        case '%': return 4;
        case '1':
        case '2':
        case '3':
        case '4':
        case '5': return 1 + (format - '0');
        default: return 1;
    }
}

// Words of each opcode's instruction, indexed by opcode (entry 0 is no opcode and counts as one).
inline constexpr std::array<int8_t, OpcodeCount + 1> InstructionLengths = [] {
    std::array<int8_t, OpcodeCount + 1> lengths{};
    for (int32_t opcode = 0; opcode <= OpcodeCount; ++opcode) {
        lengths[opcode] = static_cast<int8_t>(FormatLength(OpcodeTable[opcode].format));
    }
    return lengths;
}();
// Words of the instruction of `op`.
constexpr int32_t InstructionLength(Op op) {
    return InstructionLengths[static_cast<size_t>(op)];
}
// Words of the instruction that starts with this opcode; a word that is no opcode counts as one.
constexpr int32_t InstructionLength(int32_t opcode) {
    return static_cast<uint32_t>(opcode) <= static_cast<uint32_t>(OpcodeCount) ? InstructionLengths[opcode] : 1;
}
// The opcode's name ("LD_INT"); "?" for a word that is no opcode.
const char* OpcodeName(int32_t opcode);

// Where execution starts: the starting and final blocks, a trigger or an event handler.
struct ScriptBlock {
    int32_t entry = 0;   // code address of the block's first instruction
    int32_t mark = 0;    // 0: none
    int32_t period = 1;  // triggers: run every this many ticks
    int32_t offset = 0;  // triggers: tick offset
    bool enabled = false;
    int32_t sourceFile = 0;  // compile-time information
    int32_t sourceLine = 0;
};

struct CodeImage {
    std::vector<int32_t> code;
    std::vector<std::string> strings;  // string constant n is strings[n - 1]
    int32_t globalCount = 0;
    int32_t exportCount = 0;
    int32_t moduleCount = 0;
    // Blocks are held by pointer so that threads may point at them while the image is moved.
    std::unique_ptr<ScriptBlock> startingBlock;
    std::unique_ptr<ScriptBlock> finalBlock;
    std::vector<std::unique_ptr<ScriptBlock>> triggers;             // in declaration order
    std::array<std::unique_ptr<ScriptBlock>, EventCount> handlers;  // event n at index n - 1

    ScriptBlock* Handler(int32_t event) const {
        return event >= 1 && event <= EventCount ? handlers[event - 1].get() : nullptr;
    }
};

// The check sums of a code image, in 32-bit wrapping arithmetic: a count, the sum of the words counted and the sum
// of each word times its address + 1.
struct CodeSums {
    int32_t count = 0;
    int32_t sum = 0;
    int32_t weighted = 0;
};
// Walks the code instruction by instruction and sums the opcodes.
CodeSums InstructionSums(const std::vector<int32_t>& code);
// Sums every code word.
CodeSums CodeWordSums(const std::vector<int32_t>& code);

}  // namespace zorl
