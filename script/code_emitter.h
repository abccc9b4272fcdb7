// The code emitter of the script compiler: instructions go into the code being compiled (`CompiledCode`), string
// literals into a list that becomes the image's numbered table, and jumps to places not yet known go through jump
// labels, patched once every source of the mission is parsed. The blocks where execution starts are collected in
// the image under construction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/code_image.h"

namespace zorl {

// The image the compiler builds: its blocks as they are parsed, its string table after `ZORL_finish_code`. The code
// stays in `CompiledCode` until the driver moves it in.
CodeImage& CompilingImage();

// The compile-time side of a block: the source and module it stands in (the image itself keeps neither module).
struct CompiledBlockInfo {
    const ScriptBlock* block = nullptr;
    int32_t source = 0;
    std::string modulePrefix;
};
const std::vector<CompiledBlockInfo>& CompiledBlocks();
// Records the block with the current source and module.
void NoteCompiledBlock(const ScriptBlock& block);

// The current code address: the number of words emitted so far.
int32_t CodeHere();

// One word. Past 65,536 words the compile fails with "program too long (more than 65536 code words)".
void EmitWord(int32_t word);
void Emit(Op op);
void Emit(Op op, int32_t operand);
// A '#', '$' or '%' instruction: the opcode, two operands and a zero word (a '%' instruction's third operand in
// place of the zero).
void Emit4(Op op, int32_t a, int32_t b, int32_t c = 0);
void EmitReal(double value);
// `LD_STRING` of a new string constant (equal texts are not merged).
void EmitString(std::string_view text);
// The four-word placeholder of a use of a name.
void EmitNop4();

// A jump label: defined once, used from any number of places before or after.
using JumpLabel = int32_t;
JumpLabel NewLabel();
// Defines the label at the current code address.
void DefineLabel(JumpLabel label);
// The opcode with the label's address as its operand (patched by `ZORL_finish_code`).
void EmitJump(Op op, JumpLabel label);

// Clears the code, the strings, the labels and the blocks.
void ZORL_emit_reset();
// Patches every use place of every defined label and turns the string list into the image's table.
void ZORL_finish_code();
void ZORL_free_labels();
void ZORL_free_strings();

}  // namespace zorl
