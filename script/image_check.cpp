/*
 * Checks a code image against its own tables and the limits it is given, throwing on a fault and
 * otherwise changing nothing. Run sets the order: sizes and counts, a walk that marks where
 * instructions start, a second walk over the operands, and last the block entries. Jump, call and
 * entry checks all rest on those marks.
 */
#include "script/image_check.h"

#include <string>
#include <vector>

#include "script/builtin_table.h"
#include "script/game_var_table.h"
#include "script/threads.h"

namespace zorl {

namespace {

// More variables of one scope than this cannot come from a program that fits the code array.
constexpr int32_t MaxVariables = MaxCodeWords;

[[noreturn]] void Refuse(const std::string& what) {
    throw CodeImageError("Bad code image: " + what);
}

std::string At(int32_t address) {
    return " at " + std::to_string(address);
}

class Checker {
public:
    Checker(const CodeImage& image, const ImageLimits& limits) : image_(image), limits_(limits) {}

    void Run() {
        const std::vector<int32_t>& code = image_.code;
        // Tested first, so that the size fits the int32_t it is narrowed to below.
        if (code.size() > static_cast<size_t>(MaxCodeWords)) {
            Refuse(std::to_string(code.size()) + " code words, more than " + std::to_string(MaxCodeWords));
        }
        Count(image_.globalCount, "global");
        Count(image_.exportCount, "exported");
        Count(image_.moduleCount, "module");
        size_ = static_cast<int32_t>(code.size());
        starts_.assign(code.size(), false);
        for (int32_t address = 0; address < size_;) {
            int32_t length = InstructionLength(code[address]);
            // A three-word instruction at address 8 of a 10-word code has only 2 words left and is
            // refused. Passing this test is what lets Operand index the code without a bounds
            // check.
            if (length > size_ - address) {
                Refuse(std::string(OpcodeName(code[address])) + At(address) + " runs past the end of the code");
            }
            starts_[address] = true;
            address += length;
        }
        // A separate walk, because a jump may lead forward to a start that the first walk had not
        // marked yet.
        for (int32_t address = 0; address < size_; address += InstructionLength(code[address])) {
            CheckOperands(address);
        }
        CheckBlocks();
    }

private:
    static void Count(int32_t count, const char* what) {
        if (count < 0 || count > MaxVariables) {
            Refuse(std::to_string(count) + " " + what + " variables, not in 0.." + std::to_string(MaxVariables));
        }
    }

    // Operands count from 1; k = 0 would be the opcode itself.
    int32_t Operand(int32_t address, int k) const { return image_.code[address + k]; }

    // The bounds are tested before starts_ is indexed. If a two-word instruction begins at 0,
    // target 1 is inside the code but still refused.
    void Target(int32_t address, int32_t target, const char* what) const {
        if (target < 0 || target >= size_ || !starts_[target]) {
            Refuse(std::string(what) + " " + std::to_string(target) + At(address) + " is not an instruction start");
        }
    }

    // Both ends are allowed. With low 1 and a count of 0 the range is empty, so an image without
    // globals cannot name one.
    void Range(int32_t address, int32_t number, int32_t low, int32_t high, const char* what) const {
        if (number < low || number > high) {
            Refuse(std::string(what) + " " + std::to_string(number) + At(address) + " out of range " +
                   std::to_string(low) + ".." + std::to_string(high));
        }
    }

    void CheckOperands(int32_t address) const {
        int32_t opcode = image_.code[address];
        switch (static_cast<Op>(opcode)) {
            case Op::IFFALSE:
            case Op::IFTRUE:
            case Op::GO: Target(address, Operand(address, 1), "jump target"); break;
            case Op::PPOPN: Range(address, Operand(address, 1), 0, StackSlots, "parameter count"); break;
            case Op::LD_STRING:
                Range(address, Operand(address, 1), 1, static_cast<int32_t>(image_.strings.size()), "string constant");
                break;
            case Op::LD_GLOB:
            case Op::LD_FROM_GLOB:
            case Op::LD_ADDR_GLOB: Range(address, Operand(address, 1), 1, image_.globalCount, "global variable"); break;
            case Op::LD_EXP:
            case Op::LD_FROM_EXP:
            case Op::LD_ADDR_EXP:
                Range(address, Operand(address, 1), 1, image_.exportCount, "exported variable");
                break;
            case Op::LD_LOC:
            case Op::LD_FROM_LOC:
            case Op::LD_ADDR_LOC: Range(address, Operand(address, 1), 1, image_.moduleCount, "module variable"); break;
            case Op::LD_TVVAR:
            case Op::LD_FROM_TVVAR:
            case Op::LD_ADDR_TVVAR:
                Range(address, Operand(address, 1), 1, limits_.gameVarCount, "game variable");
                break;
            case Op::CALL_TV: Range(address, Operand(address, 1), 1, limits_.builtinCount, "built-in function"); break;
            case Op::LD_VAR:
            case Op::LD_FROM_VAR:
            case Op::LD_ADDR_VAR:
                // The level is stored in a reference's signed 8-bit scope.
                Range(address, Operand(address, 1), 0, 127, "local variable level");
                // Only a coarse bound: whether the running frame really holds that local is
                // decided at run time, against the parameter depth.
                Range(address, Operand(address, 2), 1, StackSlots, "local variable");
                break;
            case Op::CALL:
                Target(address, Operand(address, 1), "call target");
                Range(address, Operand(address, 2), 0, StackSlots, "display depth");
                Range(address, Operand(address, 3), 0, StackSlots, "argument count");
                break;
            default: break;
        }
    }

    // A null block passes as absent; callers that need the block must test for it first.
    void Entry(const ScriptBlock* block, const std::string& what) const {
        if (block == nullptr) return;
        if (block->entry < 0 || block->entry >= size_ || !starts_[block->entry]) {
            Refuse("entry " + std::to_string(block->entry) + " of " + what + " is not an instruction start");
        }
    }

    void CheckBlocks() const {
        Entry(image_.startingBlock.get(), "the starting block");
        Entry(image_.finalBlock.get(), "the final block");
        for (size_t k = 0; k < image_.triggers.size(); ++k) {
            // Unlike a handler, a trigger may not be null: the interpreter's SetMarked
            // dereferences each trigger without a test.
            if (image_.triggers[k] == nullptr) Refuse("trigger " + std::to_string(k + 1) + " is missing");
            Entry(image_.triggers[k].get(), "trigger " + std::to_string(k + 1));
        }
        for (int32_t event = 1; event <= EventCount; ++event) {
            Entry(image_.Handler(event), "the handler of event " + std::to_string(event));
        }
    }

    const CodeImage& image_;
    const ImageLimits& limits_;
    int32_t size_ = 0;
    // One flag per code word, true where an instruction begins; complete only after the first walk
    // in Run.
    std::vector<bool> starts_;
};

}  // namespace

// Reads the tables installed at the time of the call, so take the limits again after installing
// others.
ImageLimits CurrentImageLimits() {
    return ImageLimits{static_cast<int32_t>(CurrentBuiltinTable().size()), CurrentGameVariableTable().Count()};
}

// The checker keeps references to both arguments, which is sound here because it lives only for
// this statement.
void ValidateCodeImage(const CodeImage& image, const ImageLimits& limits) {
    Checker(image, limits).Run();
}

}  // namespace zorl
