/*
 * Collects the compiler's output: code words, string constants, jump labels and the list of
 * compiled blocks. All of it lives in one static state beside the shared CompiledCode, so one
 * program is built at a time. A compilation starts with ZORL_emit_reset, emits its code, and ends
 * with ZORL_finish_code, which fills in the jump targets and hands the strings to the image.
 */
#include "script/code_emitter.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "script/lexer.h"
#include "script/scopes.h"

namespace zorl {

namespace {

struct EmitterLabel {
    bool defined = false;
    int32_t value = 0;
    std::vector<int32_t> usePlaces;  // code addresses of operand words
};

struct EmitterState {
    CodeImage image;
    std::vector<CompiledBlockInfo> blocks;
    std::vector<std::string> strings;
    std::vector<EmitterLabel> labels;
};

EmitterState& Emitter() {
    static EmitterState state;
    return state;
}

}  // namespace

CodeImage& CompilingImage() {
    return Emitter().image;
}

const std::vector<CompiledBlockInfo>& CompiledBlocks() {
    return Emitter().blocks;
}

void NoteCompiledBlock(const ScriptBlock& block) {
    // Only the block's address is kept, so the block must outlive this list or the next reset.
    Emitter().blocks.push_back({&block, CurrentSourceNumber(), CurrentModulePrefix()});
}

int32_t CodeHere() {
    return static_cast<int32_t>(CompiledCode.size());
}

void EmitWord(int32_t word) {
    if (CompiledCode.size() >= static_cast<size_t>(MaxCodeWords))
        ZORL_compile_error("program too long (more than " + std::to_string(MaxCodeWords) + " code words)");
    CompiledCode.push_back(word);
}

void Emit(Op op) {
    EmitWord(Word(op));
}

void Emit(Op op, int32_t operand) {
    EmitWord(Word(op));
    EmitWord(operand);
}

void Emit4(Op op, int32_t a, int32_t b, int32_t c) {
    EmitWord(Word(op));
    EmitWord(a);
    EmitWord(b);
    EmitWord(c);
}

void EmitReal(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    EmitWord(Word(Op::LD_REAL));
    // The low half goes first: 1.0 gives the words 0 and 1072693248.
    EmitWord(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    EmitWord(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

void EmitString(std::string_view text) {
    auto& strings = Emitter().strings;
    // String operands count from 1, so the first string gets 1; the size must be read before the
    // text is added.
    Emit(Op::LD_STRING, static_cast<int32_t>(strings.size()) + 1);
    strings.emplace_back(text);
}

void EmitNop4() {
    Emit4(Op::NOP4, 0, 0, 0);
}

JumpLabel NewLabel() {
    auto& labels = Emitter().labels;
    labels.emplace_back();
    return static_cast<JumpLabel>(labels.size()) - 1;
}

void DefineLabel(JumpLabel label) {
    EmitterLabel& l = Emitter().labels[static_cast<size_t>(label)];
    l.defined = true;
    l.value = CodeHere();
}

void EmitJump(Op op, JumpLabel label) {
    EmitWord(Word(op));
    // The operand's address is noted before its placeholder 0 is written, so a jump may come
    // before its label is defined.
    Emitter().labels[static_cast<size_t>(label)].usePlaces.push_back(CodeHere());
    EmitWord(0);
}

void ZORL_emit_reset() {
    EmitterState& s = Emitter();
    CompiledCode.clear();
    s.image = CodeImage{};
    s.blocks.clear();
    s.strings.clear();
    s.labels.clear();
}

void ZORL_finish_code() {
    EmitterState& s = Emitter();
    for (const EmitterLabel& label : s.labels) {
        TREV_ASSERT(label.defined || label.usePlaces.empty(), "a jump label used but never defined");
        // Targets are absolute code addresses, known for certain only once all code is out.
        for (int32_t place : label.usePlaces) CompiledCode[static_cast<size_t>(place)] = label.value;
    }
    s.image.strings = std::move(s.strings);
    s.strings.clear();
}

void ZORL_free_labels() {
    // Valid only after ZORL_finish_code, as jumps not yet patched would keep their 0.
    Emitter().labels.clear();
}

void ZORL_free_strings() {
    Emitter().strings.clear();
    Emitter().image.strings.clear();
}

}  // namespace zorl
