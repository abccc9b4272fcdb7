// The code the compiler emits for a for-to loop, a case with a range, a trigger with a local and nested functions,
// word for word as the constructs' templates give it (saved games compare instruction sums, so the code of a
// construct must not drift), with the linked words of every use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/builtins_interface.h"
#include "script/code_image.h"
#include "script/script_state.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

// Turns compiled words into one line per instruction, as "index: opcode operands", so a failed
// comparison names the instruction that differs. The index is the word offset, so jump targets
// among the operands can be looked up directly in the same text.
std::string CodeText(const std::vector<int32_t>& code) {
    std::string text;
    for (size_t at = 0; at < code.size();) {
        // The floor of 1 keeps the walk moving: a length of 0 or less would leave the index where
        // it is and the loop would never end.
        const int32_t length = std::max(InstructionLength(code[at]), 1);
        text += std::to_string(at) + ": " + OpcodeName(code[at]);
        // The second bound stops at the end of the code when the last instruction is cut short of
        // its operands.
        for (int32_t k = 1; k < length && at + k < code.size(); ++k) text += " " + std::to_string(code[at + k]);
        text += "\n";
        at += static_cast<size_t>(length);
    }
    return text;
}

using CodeTemplateTest = CompileTest;

TEST_F(CodeTemplateTest, ConstructsCompileWordForWordToTheirTemplates) {
    using B = CodeBuilder;
    // Each case pairs a script with a function that writes the expected words by hand through the
    // builder. Labels are bound where the template puts them, so every jump target is part of the
    // comparison.
    const struct {
        const char* name;
        const char* source;
        std::function<void(B&)> code;
    } cases[] = {
        {"for-to loop", "var i; starting for i := 1 to 3 do DebugLog(i);",
         [](B& b) {
             const auto begin = b.NewLabel(), top = b.NewLabel(), out = b.NewLabel();
             b.Jump(Op::GO, begin).Bind(begin);
             // The start value is decremented before it is stored: with := 1 the variable holds 0
             // when FOR_TO is first reached.
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
             b.Int(3).Op(Op::PUSH);
             // The label sits behind the limit, so a jump back repeats FOR_TO and its test but
             // does not evaluate the 3 again.
             b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, out);
             b.Var(Op::LD_LOC, 1).Op(Op::PPUSH).CallTv(DebugLogBuiltinId);
             // The two pops remove the variable's address and the limit, both pushed before the
             // loop. They stand after the exit label, so they run once, on leaving.
             b.Jump(Op::GO, top).Bind(out).Op(Op::POP).Op(Op::POP);
             b.Op(Op::END);
         }},
        {"case with a range and else", "starting var n, a; case n of 1, 3..5: a := 1; else a := 2; end;",
         [](B& b) {
             const auto begin = b.NewLabel(), match = b.NewLabel(), skip = b.NewLabel(), next = b.NewLabel(),
                        after = b.NewLabel();
             // One zero is pushed twice, reserving n as local 1 and a as local 2; the Ppopn(2) at
             // the end releases both.
             b.Jump(Op::GO, begin).Bind(begin).Int(0).Op(Op::PPUSH).Op(Op::PPUSH);
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             b.Op(Op::DOUBLE).Int(1).Op(Op::EQUAL).Jump(Op::IFTRUE, match);
             // The range takes two tests. 4 passes both and reaches the match; 2 fails the first
             // and jumps to skip; 6 fails the second and falls through to skip, from where both go
             // to the else part.
             b.Op(Op::DOUBLE).Int(3).Op(Op::GREATEREQUAL).Jump(Op::IFFALSE, skip);
             b.Op(Op::DOUBLE).Int(5).Op(Op::LESSEQUAL).Jump(Op::IFTRUE, match).Bind(skip);
             b.Jump(Op::GO, next);
             // The selector stays pushed during the tests, each of which works on a DOUBLE of it,
             // so both the matching branch and the else part must pop it before their own code.
             b.Bind(match).Op(Op::POP).SetLocal(0, 2, [](B& v) { v.Int(1); }).Jump(Op::GO, after);
             b.Bind(next).Op(Op::POP).SetLocal(0, 2, [](B& v) { v.Int(2); });
             b.Bind(after).Ppopn(2).Op(Op::END);
         }},
        {"case without else", "starting var n; case n of 7: DebugLog(n); end;",
         [](B& b) {
             const auto begin = b.NewLabel(), match = b.NewLabel(), next = b.NewLabel(), after = b.NewLabel();
             b.Jump(Op::GO, begin).Bind(begin).Int(0).Op(Op::PPUSH);
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             b.Op(Op::DOUBLE).Int(7).Op(Op::EQUAL).Jump(Op::IFTRUE, match).Jump(Op::GO, next);
             b.Bind(match).Op(Op::POP).Local(Op::LD_VAR, 0, 1).Op(Op::PPUSH).CallTv(DebugLogBuiltinId);
             b.Jump(Op::GO, after);
             // Even with no else there is code here, because an unmatched selector still has to be
             // popped. The matching branch has popped its own and jumps past this.
             b.Bind(next).Op(Op::POP);
             b.Bind(after).Ppopn(1).Op(Op::END);
         }},
        {"trigger with a local", "var x; every 10 + 3 trigger x > 5 marked 7 do var t; begin t := x; end;",
         [](B& b) {
             const auto begin = b.NewLabel(), skip = b.NewLabel();
             // The condition is tested before the local is reserved, so its failing jump must land
             // behind the Ppopn; otherwise a value that was never pushed would be released.
             b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Int(5).Op(Op::GREATER).Jump(Op::IFFALSE, skip);
             // DISABLE follows the test, so a trigger whose condition is false remains enabled and
             // can be tested again.
             b.Jump(Op::GO, begin).Bind(begin).Op(Op::DISABLE).Int(0).Op(Op::PPUSH);
             b.SetLocal(0, 1, [](B& v) { v.Var(Op::LD_LOC, 1); });
             b.Ppopn(1).Bind(skip).Op(Op::END);
         }},
        {"nested function writing the outer var parameter",
         "function Outer(var p); function Inner; begin p := result; end; begin Inner; end;",
         [](B& b) {
             // Inner's code comes before Outer's, which calls it through this label.
             const auto inner = b.NewLabel();
             b.Bind(inner).Int(0).Op(Op::PPUSH);
             // The first operand of Local counts levels outwards: 1 reaches Outer's p, 0 Inner's
             // own result. A var parameter already holds an address, so it is loaded with LD_VAR
             // and used as the target of the store.
             b.Local(Op::LD_VAR, 1, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::ST_TO_ADDR);
             b.Local(Op::LD_VAR, 0, 1).Op(Op::RET);
             b.Int(0).Op(Op::PPUSH).Call(inner, 1, 0);
             // The result takes the slot after the parameters: local 2 in Outer behind p, but
             // local 1 in Inner, which has none.
             b.Local(Op::LD_VAR, 0, 2).Op(Op::RET);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ScriptSources one;
        one.Add("main", c.source);
        ASSERT_EQ(CompileMessage(), "");
        CodeBuilder expected;
        c.code(expected);
        EXPECT_EQ(CodeText(ScriptImage().code), CodeText(expected.Finish()));
    }
}

TEST_F(CodeTemplateTest, BlocksRecordWhereTheyStartAndTheirTimingAndMark) {
    sources.Add("main",
                "var x;\n"
                "starting x := 1;\n"
                "every 10 + 3 trigger x > 5 marked 7 do x := 2;\n"
                "do x := 3;\n"
                "on UnitDestroyed(u) marked 4 do x := u;\n"
                "final x := 4;\n");
    ASSERT_EQ(CompileMessage(), "");
    const CodeImage& image = ScriptImage();
    ASSERT_TRUE(image.startingBlock && image.finalBlock);
    // With no functions in the script, the starting block comes first in the code.
    EXPECT_EQ(image.startingBlock->entry, 0);
    ASSERT_EQ(image.triggers.size(), 2u);
    const ScriptBlock& every = *image.triggers[0];
    // The entry of a block with a trigger clause is its condition, here the load of x, and not the
    // jump over declarations.
    EXPECT_EQ(image.code[static_cast<size_t>(every.entry)], Word(Op::LD_LOC));
    EXPECT_EQ(every.period, 10);
    EXPECT_EQ(every.offset, 3);
    EXPECT_EQ(every.mark, 7);
    EXPECT_EQ(every.sourceLine, 3);
    // Without a trigger clause there is no test: the block jumps over its declarations and disables itself.
    const ScriptBlock& always = *image.triggers[1];
    EXPECT_EQ(always.period, 1);
    EXPECT_EQ(always.offset, 0);
    EXPECT_EQ(always.mark, 0);
    EXPECT_EQ(image.code[static_cast<size_t>(always.entry)], Word(Op::GO));
    // GO takes two words, the opcode and its target, hence the step of 2 to the next instruction.
    EXPECT_EQ(image.code[static_cast<size_t>(always.entry) + 2], Word(Op::DISABLE));
    // Handlers are looked up by event number; 2 is the one UnitDestroyed is filed under.
    const ScriptBlock* handler = image.Handler(2);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->mark, 4);
    EXPECT_EQ(image.moduleCount, 1);
    // Every trigger and handler starts enabled.
    EXPECT_TRUE(every.enabled && always.enabled && handler->enabled);
}

}  // namespace
}  // namespace zorl::testing
