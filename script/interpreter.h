// The one-instruction step of a script thread and the run of one thread until it ends or waits.
#pragma once

#include <cstdint>
#include <vector>

#include "script/code_image.h"
#include "script/threads.h"

namespace zorl {

// The running form of one code word: the instruction that starts there, decoded once when an image is installed,
// so that a step reads its length and operands without looking at the format again. Where the instruction and the
// one after it form a pair that scripts use all the time (a load and its push, a constant and its operator, an
// operator and the push of its result, a loop step and its test), the entry also names the pair, which the run
// loop then executes in one go; so too the four instructions that read one element of a local list at a local
// index, which then need no copy of the list, the seven that join one element to a list in a variable of the script
// (`l := l ^ x`), which then join it in place, the jump back to a loop step with the step and its test,
// and two pushing pairs in a row. A binary operator's entry names the operator, where its right operand comes from and
// the instruction after it that takes the result (a push, a parameter push, a test and jump, a store), so a step does
// not look at any of them again; the push of a variable before such an operator joins it (the operator then reads
// the variable where it lies), as do the four instructions of `x := y` and a jump to the return of a local. A group
// that joins entries which would each be a step counts as that many steps. With its alignment an entry takes 48 bytes,
// so its address is quick to compute.
struct alignas(16) DecodedInstruction {
    int32_t opcode;           // the word itself (a word that is no opcode stays as it is)
    int32_t next;             // the address after the instruction; -1 when it runs past the end of the code
    int32_t operand[3];       // the words after the opcode (0 past the end of the code)
    int32_t dispatch;         // what the run loop executes: the opcode, the pair that starts here, or 0 (no opcode,
                              // or an instruction that runs past the end of the code)
    int32_t pairOpcode;       // the second instruction of the pair (a joining group: what follows does with R;
                              // a jump back to a loop step: the step's opcode; two pushes: the second one's kind;
                              // `x := y`: the load of y; a pushed variable and its operator: the operator)
    int32_t pairOperand;      // its first operand (a jump back to a loop step: where the loop's test leaves it; a
                              // joining group: the element's second operand; a pushed variable and its operator:
                              // where the operator's test jumps)
    int32_t pairNext;         // the address after the pair (after the group, for an indexed read, two pushes or an
                              // operator with the use of its result; after the loop's test, for a jump back to it)
    int32_t indexOperand[2];  // an indexed read: the index variable's level and number (a module list: its number);
                              // a joining group: the element's operand and its loading instruction; two pushes: the
                              // second one's operands; an operator whose result is tested: where the test jumps; a
                              // pushed variable and its operator, `x := y`: the operands of the load after the push
};
// One entry per code word, each decoded as if an instruction started there (execution may reach any word).
std::vector<DecodedInstruction> DecodeInstructions(const std::vector<int32_t>& code);

// Executes the instruction at the thread's instruction pointer. Faults are reported and the instruction completes
// with its neutral result; a stack overflow or underflow, or an instruction pointer outside the code, ends the
// thread. A built-in function's error is raised again as "ZORL function \"name\" : message".
void ZORL_step(tscriptthread& t);

// How many steps a thread may run without waiting. A thread that runs more has gone into a loop without a wait:
// it is ended with a fault report, so that the game and the other threads go on. A step executes one instruction
// or one pair of them; the count is the same on every machine.
constexpr uint32_t MaxStepsWithoutWait = 50'000'000;

// Steps the thread while it is live and not waiting; past MaxStepsWithoutWait steps it ends with the fault
// "script thread ran N instructions without waiting (in SOURCE), thread ended", SOURCE being the name of the
// script-list entry whose block started the thread (left out when none is known).
void RunThreadUntilBlocked(tscriptthread& t);

}  // namespace zorl
