/*
 * Checks the sums taken over a program's code words and the validation that stands between an
 * image and its installation. The validation cases start from one small valid image, damage one
 * part of it and compare the whole message, so GoodImage must itself pass or the cases prove
 * nothing. The last test goes through InstallCodeImage, which takes its limits from the built-in
 * and game variable tables set at that moment, so those tables must be set first. A refused
 * install has to leave the running image, its threads and its variables untouched, while an
 * accepted one clears them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script/builtin_table.h"
#include "script/game_var_table.h"
#include "script/image_check.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

using CodeImageTest = ScriptTest;

TEST_F(CodeImageTest, SumsWalkInstructionsByTheirLengthAndWrap) {
    // LD_INT 5; PUSH; LD_REAL 2.5; CALL_TV 1; NOP3; a word that is no opcode; GO 0; NOP2; END
    const std::vector<int32_t> code = {69, 5,  46, 70, 0, 1074003968, 72, 1,          0, 0,
                                       78, -1, 99, 82, 3, 0,          77, 2147483647, 75};
    // Only opcodes are summed, not operands: 69 + 46 + 70 + 72 + 78 + 82 + 3 + 77 + 75 = 572 over
    // 9 instructions. The weight is the opcode's word position counted from 1, not the
    // instruction's number: 69*1 + 46*3 + 70*4 + 72*7 + 78*11 + 82*14 + 3*15 + 77*17 + 75*19 =
    // 5776.
    CodeSums inst = InstructionSums(code);
    EXPECT_EQ(inst.count, 9);
    EXPECT_EQ(inst.sum, 572);
    EXPECT_EQ(inst.weighted, 5776);
    // Here operands count too, and totals wrap to signed 32 bits: the 19 words add up to
    // 3221488291, which becomes -1073479005 once 2^32 is taken off.
    CodeSums words = CodeWordSums(code);
    EXPECT_EQ(words.count, 19);
    EXPECT_EQ(words.sum, -1073479005);
    EXPECT_EQ(words.weighted, -2145903733);
}

// A small image that uses every kind of operand: 2 built-ins, 3 game variables, 1 string, and 1, 1 and 2
// global, exported and module variables.
CodeImage GoodImage() {
    CodeImage image;
    image.code = {
        69, 1,         // 0: LD_INT 1
        1,  8,         // 2: IFFALSE 8
        71, 1,         // 4: LD_STRING 1
        3,  8,         // 6: GO 8
        53, 1,  0, 0,  // 8: LD_GLOB 1
        54, 1,  0, 0,  // 12: LD_EXP 1
        55, 2,  0, 0,  // 16: LD_LOC 2
        56, 3,  0, 0,  // 20: LD_TVVAR 3
        57, 0,  1, 0,  // 24: LD_VAR 0 1
        72, 2,  0, 0,  // 28: CALL_TV 2
        73, 36, 0, 0,  // 32: CALL 36 0 0
        74,            // 36: RET
        52, 0,         // 37: PPOPN 0
        75,            // 39: END
        82,            // 40: no opcode: a one-word instruction, reported when it runs
    };
    image.strings = {"s"};
    image.globalCount = 1;
    image.exportCount = 1;
    image.moduleCount = 2;
    image.startingBlock = std::make_unique<ScriptBlock>();
    image.finalBlock = std::make_unique<ScriptBlock>();
    // Entries are word offsets and must fall on the first word of an instruction: 39 is END, 37
    // the PPOPN and 36 the RET.
    image.finalBlock->entry = 39;
    image.triggers.push_back(std::make_unique<ScriptBlock>());
    image.triggers[0]->entry = 37;
    // Handlers are indexed from 0 but numbered from 1 in messages, so index 22 is reported as
    // event 23.
    image.handlers[22] = std::make_unique<ScriptBlock>();
    image.handlers[22]->entry = 36;
    return image;
}

// Two built-ins and three game variables, exactly the highest numbers GoodImage uses, so one more
// in either operand is refused.
const ImageLimits Limits{2, 3};

TEST_F(CodeImageTest, ADamagedImageIsRefusedWithItsFault) {
    EXPECT_NO_THROW(ValidateCodeImage(GoodImage(), Limits));
    const struct {
        // The indexes are word offsets in GoodImage: code[3] is the operand of the IFFALSE at 2,
        // and target 9 is refused because it lies inside the LD_GLOB that starts at 8. Cutting the
        // code to 38 words also strands the final block's entry at 39, yet the cut PPOPN is the
        // fault reported.
        std::function<void(CodeImage&)> damage;
        const char* message;
    } cases[] = {
        {[](CodeImage& i) { i.code.assign(65537, Word(Op::NOP)); }, "65537 code words, more than 65536"},
        {[](CodeImage& i) { i.code.resize(38); }, "PPOPN at 37 runs past the end of the code"},
        {[](CodeImage& i) { i.code[3] = 9; }, "jump target 9 at 2 is not an instruction start"},
        {[](CodeImage& i) { i.code[7] = 41; }, "jump target 41 at 6 is not an instruction start"},
        {[](CodeImage& i) { i.code[7] = -1; }, "jump target -1 at 6 is not an instruction start"},
        {[](CodeImage& i) { i.code[33] = 38; }, "call target 38 at 32 is not an instruction start"},
        {[](CodeImage& i) { i.code[34] = -1; }, "display depth -1 at 32 out of range 0..2048"},
        {[](CodeImage& i) { i.code[35] = 2049; }, "argument count 2049 at 32 out of range 0..2048"},
        {[](CodeImage& i) { i.code[5] = 0; }, "string constant 0 at 4 out of range 1..1"},
        {[](CodeImage& i) { i.code[5] = 2; }, "string constant 2 at 4 out of range 1..1"},
        {[](CodeImage& i) { i.code[9] = 2; }, "global variable 2 at 8 out of range 1..1"},
        {[](CodeImage& i) { i.code[13] = 0; }, "exported variable 0 at 12 out of range 1..1"},
        {[](CodeImage& i) { i.code[17] = 3; }, "module variable 3 at 16 out of range 1..2"},
        {[](CodeImage& i) { i.code[21] = 4; }, "game variable 4 at 20 out of range 1..3"},
        {[](CodeImage& i) { i.code[20] = Word(Op::LD_ADDR_TVVAR), i.code[21] = 0; },
         "game variable 0 at 20 out of range 1..3"},
        {[](CodeImage& i) { i.code[26] = 0; }, "local variable 0 at 24 out of range 1..2048"},
        {[](CodeImage& i) { i.code[25] = 128; }, "local variable level 128 at 24 out of range 0..127"},
        {[](CodeImage& i) { i.code[29] = 3; }, "built-in function 3 at 28 out of range 1..2"},
        {[](CodeImage& i) { i.code[38] = -1; }, "parameter count -1 at 37 out of range 0..2048"},
        {[](CodeImage& i) { i.startingBlock->entry = 1; }, "entry 1 of the starting block is not an instruction start"},
        {[](CodeImage& i) { i.finalBlock->entry = 41; }, "entry 41 of the final block is not an instruction start"},
        {[](CodeImage& i) { i.triggers[0]->entry = 3; }, "entry 3 of trigger 1 is not an instruction start"},
        {[](CodeImage& i) { i.handlers[22]->entry = 38; },
         "entry 38 of the handler of event 23 is not an instruction start"},
        {[](CodeImage& i) { i.moduleCount = -1; }, "-1 module variables, not in 0..65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Damage is done in place, so each case needs a fresh image.
        CodeImage image = GoodImage();
        c.damage(image);
        try {
            ValidateCodeImage(image, Limits);
            ADD_FAILURE() << "accepted";
        } catch (const CodeImageError& error) {
            EXPECT_EQ(error.what(), std::string("Bad code image: ") + c.message);
        }
    }
}

void NoResult(tvar&, BuiltinArgs&) {}
// The functions are not called here; the number of entries is what makes CALL_TV 2 valid.
constexpr BuiltinEntry TwoBuiltins[] = {{"One", "", NoResult}, {"Two", "", NoResult}};

class ThreeGameVariables : public GameVariableTable {
public:
    int32_t Count() const override { return 3; }
    const tvar& Get(int32_t) override { return empty_; }
    void Set(int32_t, const tvar&) override {}

private:
    tvar empty_{};
};

TEST_F(CodeImageTest, ARefusedImageNeverReplacesTheRunningOne) {
    // The limits come from the installed tables: without them the image's built-in call is out of range.
    EXPECT_THROW(InstallCodeImage(GoodImage()), CodeImageError);
    ThreeGameVariables gameVars;
    SetGameVariableTable(&gameVars);
    SetBuiltinTable(TwoBuiltins);
    InstallCodeImage(GoodImage());
    AllocScriptVariables();
    tscriptthread& t = Start();

    CodeImage bad = GoodImage();
    // A jump into the middle of LD_GLOB. The tables are set by now, so this target alone causes
    // the refusal.
    bad.code[3] = 9;
    EXPECT_THROW(InstallCodeImage(std::move(bad)), CodeImageError);
    EXPECT_EQ(ScriptImage().code.size(), 41u);
    EXPECT_EQ(ThreadList, &t);
    EXPECT_EQ(ScriptVariables().module.size(), 2u);

    // A new image replaces the threads and variables of the old one.
    InstallCodeImage(GoodImage());
    // The variables stay empty after an install until AllocScriptVariables is called again.
    EXPECT_EQ(ThreadList, nullptr);
    EXPECT_TRUE(ScriptVariables().module.empty());
}

}  // namespace
}  // namespace zorl::testing
