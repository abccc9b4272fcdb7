#include "script/code_image.h"

namespace zorl {

namespace {

struct OpInfo {
    const char* name;
    char format;
};

// Indexed by opcode; entry 0 is no opcode.
constexpr OpInfo Ops[OpcodeCount + 1] = {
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

bool IsOpcode(int32_t word) {
    return word >= 1 && word <= OpcodeCount;
}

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

constexpr std::array<int8_t, OpcodeCount + 1> MakeInstructionLengths() {
    std::array<int8_t, OpcodeCount + 1> lengths{};
    for (int32_t opcode = 0; opcode <= OpcodeCount; ++opcode) {
        lengths[opcode] = static_cast<int8_t>(FormatLength(Ops[opcode].format));
    }
    return lengths;
}

}  // namespace

const std::array<int8_t, OpcodeCount + 1> InstructionLengths = MakeInstructionLengths();

char OperandFormat(int32_t opcode) {
    return IsOpcode(opcode) ? Ops[opcode].format : 0;
}

const char* OpcodeName(int32_t opcode) {
    return IsOpcode(opcode) ? Ops[opcode].name : "?";
}

CodeSums InstructionSums(const std::vector<int32_t>& code) {
    uint32_t count = 0, sum = 0, weighted = 0;
    for (size_t address = 0; address < code.size(); address += static_cast<size_t>(InstructionLength(code[address]))) {
        uint32_t opcode = static_cast<uint32_t>(code[address]);
        ++count;
        sum += opcode;
        weighted += opcode * static_cast<uint32_t>(address + 1);
    }
    return {static_cast<int32_t>(count), static_cast<int32_t>(sum), static_cast<int32_t>(weighted)};
}

CodeSums CodeWordSums(const std::vector<int32_t>& code) {
    uint32_t sum = 0, weighted = 0;
    for (size_t address = 0; address < code.size(); ++address) {
        uint32_t word = static_cast<uint32_t>(code[address]);
        sum += word;
        weighted += word * static_cast<uint32_t>(address + 1);
    }
    return {static_cast<int32_t>(code.size()), static_cast<int32_t>(sum), static_cast<int32_t>(weighted)};
}

}  // namespace zorl
