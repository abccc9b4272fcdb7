/*
 * Looks up opcodes in the opcode table, with a defined answer for words that are no opcode, and
 * computes two kinds of check sums over code words.
 */
#include "script/code_image.h"

namespace zorl {

namespace {

bool IsOpcode(int32_t word) {
    return word >= 1 && word <= OpcodeCount;
}

}  // namespace

char OperandFormat(int32_t opcode) {
    return IsOpcode(opcode) ? OpcodeTable[opcode].format : 0;
}

const char* OpcodeName(int32_t opcode) {
    return IsOpcode(opcode) ? OpcodeTable[opcode].name : "?";
}

CodeSums InstructionSums(const std::vector<int32_t>& code) {
    uint32_t count = 0, sum = 0, weighted = 0;
    // Operands are skipped by stepping a whole instruction at a time: the words 3, 7, 12 (GO 7,
    // then PLUS) give count 2, sum 15 and weighted 3*1 + 12*3 = 39, while CodeWordSums gives 3, 22
    // and 53.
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
