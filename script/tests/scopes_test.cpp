// Scopes and the linker: declarations, the resolution of uses outwards through the scopes (module names per source),
// the words each use is patched with, and the link errors, after which nothing of the code is left to run.
#include "script/scopes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "script/code_image.h"
#include "script/lexer.h"

namespace zorl {
namespace {

using Words = std::array<int32_t, 4>;

// Each test builds scopes and uses by hand in place of the parser, links, and reads the patched
// words back from the shared CompiledCode. The scopes form a chain of global (level 0), exports
// (1) and module (2), with the tests' own blocks from level 3 inwards. Code, uses and sources are
// global state, so the destructor has to reset them for the next test.
class LinkerTest : public ::testing::Test {
public:
    LinkerTest() {
        // Ten filler words move the first free code address to 10, so that a function's number,
        // taken from that address, can't be mistaken for a default 0 or for a variable's number,
        // which counts from 1.
        CompiledCode.assign(10, Word(Op::NOP));
        ZORL_set_source(0, "main");
        global = ZORL_new_scope(ScopeKindGlobal, nullptr);
        exports = ZORL_new_scope(ScopeKindExport, global);
        module = ZORL_new_scope(ScopeKindModule, exports);
    }
    ~LinkerTest() override {
        // Uses go before the scopes they were added to. Freeing the global scope is enough for the
        // rest, as each scope owns its children.
        ZORL_free_uses();
        ZORL_free_scopes(global);
        CompiledCode.clear();
        ZORL_forget_sources();
    }

    // A use with its four reserved words.
    tuse* Use(ZorlScope* scope, std::string_view name, int32_t kind, int32_t line = 1) {
        // The use has to be added before its words are appended: its address is then the current
        // end of the code, which is where the first of the four words lands and where WordsOf
        // reads.
        tuse* use = ZORL_add_use(scope, name, kind, line);
        CompiledCode.insert(CompiledCode.end(), {Word(Op::NOP4), 0, 0, 0});
        return use;
    }
    // A call with arguments; `byRef` says which arguments are names.
    tuse* Call(ZorlScope* scope, std::string_view name, std::vector<bool> byRef, int32_t kind = UseCall) {
        tuse* use = Use(scope, name, kind);
        // The count is taken before the vector is moved from; afterwards its size could no longer
        // be relied on.
        use->argCount = static_cast<int32_t>(byRef.size());
        use->argByRef = std::move(byRef);
        return use;
    }
    // A value use that is argument `position` of `call`.
    static void ArgumentOf(tuse* value, tuse* call, int32_t position) {
        // Positions count from 1, so the second argument of a call is position 2.
        value->enclosingCall = call;
        value->argPosition = position;
    }
    // A function at the current code address; `vars` says which parameters are `var` parameters.
    static ZorlIdent* Function(ZorlScope* scope, std::string_view name, std::vector<bool> vars = {}) {
        // The declaration takes the code address as it is now, so a test that wants a certain
        // entry resizes CompiledCode before coming here.
        ZorlIdent* f = ZORL_declare(name, IdentFunction, scope);
        f->paramCount = static_cast<int32_t>(vars.size());
        f->paramIsVar = std::move(vars);
        return f;
    }
    static Words WordsOf(const tuse* use) {
        Words w{};
        // Valid only while the code is there: a failed link empties CompiledCode, so the words
        // must be read before a link that is meant to fail.
        for (int k = 0; k < 4; ++k) w[k] = CompiledCode[static_cast<size_t>(use->address + k)];
        return w;
    }
    // Links all uses added so far and gives the message of the CompileError, or an empty string
    // when none is thrown. A link that returns false without throwing fails the test here, though
    // the result is still empty.
    static std::string LinkError() {
        try {
            EXPECT_TRUE(ZORL_link());
        } catch (const CompileError& e) {
            return e.what();
        }
        return {};
    }

    // Non-owning pointers; exports and module are freed through global.
    ZorlScope* global = nullptr;
    ZorlScope* exports = nullptr;
    ZorlScope* module = nullptr;
};

// Variables and `var` parameters share one counter per scope, from 1; a function takes the code
// address (10 here) and leaves variableCount at 2. Only the module's names get the source prefix.
TEST_F(LinkerTest, DeclarationsNumberVariablesAndTakeTheCodeAddressForFunctions) {
    ZorlScope* block = ZORL_new_scope(ScopeKindBlock, module);
    EXPECT_EQ(block->level, 3);
    EXPECT_EQ(module->children.front().get(), block);
    EXPECT_EQ(ZORL_declare("a", IdentVariable, block)->number, 1);
    EXPECT_EQ(ZORL_declare("b", IdentVarParam, block)->number, 2);
    EXPECT_EQ(Function(block, "f")->number, 10);
    EXPECT_EQ(block->variableCount, 2);
    EXPECT_EQ(ZORL_declare("m", IdentVariable, module)->name, "$main:m");

    const std::string longName(120, 'n');
    EXPECT_EQ(ZORL_declare(longName, IdentVariable, block)->name, std::string(100, 'n'));
    // Names are cut to 100 characters and compared without regard to case, so "other" is lost and
    // the hundred N's clash with the hundred n's declared above.
    EXPECT_THROW(ZORL_declare(std::string(100, 'N') + "other", IdentVariable, block), CompileError);
}

// For global, export and module names the word after the op is the variable's number. For block
// names it is the number of scopes to go outwards, followed by the variable's number: v3, used
// from level 4, gives 1, 1 and v4 gives 0, 1. In each scope v is number 1 and r is number 2. "V4"
// also checks that case is ignored.
TEST_F(LinkerTest, LoadsArePatchedByWhatTheyLoadAndTheLevelOfTheName) {
    // One variable v and one `var` parameter r at each level 0..4, all used from level 4.
    ZorlScope* levels[5] = {global, exports, module, nullptr, nullptr};
    // Filled in one after the other, since each block needs its parent to exist.
    levels[3] = ZORL_new_scope(ScopeKindBlock, module);
    levels[4] = ZORL_new_scope(ScopeKindBlock, levels[3]);
    for (int level = 0; level < 5; ++level) {
        ZORL_declare("v" + std::to_string(level), IdentVariable, levels[level]);
        ZORL_declare("r" + std::to_string(level), IdentVarParam, levels[level]);
    }
    const auto op = [](Op o) { return Word(o); };
    const struct {
        const char* name;
        int32_t kind;
        Words words;
    } cases[] = {
        {"v0", UseValue, {op(Op::LD_GLOB), 1, 0, 0}},
        {"v1", UseValue, {op(Op::LD_EXP), 1, 0, 0}},
        {"v2", UseValue, {op(Op::LD_LOC), 1, 0, 0}},
        {"v3", UseValue, {op(Op::LD_VAR), 1, 1, 0}},
        {"V4", UseValue, {op(Op::LD_VAR), 0, 1, 0}},
        {"v0", UseAssign, {op(Op::LD_ADDR_GLOB), 1, 0, 0}},
        {"v1", UseAssign, {op(Op::LD_ADDR_EXP), 1, 0, 0}},
        {"v2", UseAssign, {op(Op::LD_ADDR_LOC), 1, 0, 0}},
        {"v3", UseAssign, {op(Op::LD_ADDR_VAR), 1, 1, 0}},
        {"v4", UseAssign, {op(Op::LD_ADDR_VAR), 0, 1, 0}},
        {"r0", UseValue, {op(Op::LD_FROM_GLOB), 2, 0, 0}},
        {"r1", UseValue, {op(Op::LD_FROM_EXP), 2, 0, 0}},
        {"r2", UseValue, {op(Op::LD_FROM_LOC), 2, 0, 0}},
        {"r3", UseValue, {op(Op::LD_FROM_VAR), 1, 2, 0}},
        {"r4", UseValue, {op(Op::LD_FROM_VAR), 0, 2, 0}},
        // assigning through a `var` parameter takes the reference it holds
        {"r0", UseAssign, {op(Op::LD_GLOB), 2, 0, 0}},
        {"r3", UseAssign, {op(Op::LD_VAR), 1, 2, 0}},
        {"r4", UseAssign, {op(Op::LD_VAR), 0, 2, 0}},
        {"@1", UseValue, {op(Op::LD_TVVAR), 1, 0, 0}},
        {"@1", UseAssign, {op(Op::LD_ADDR_TVVAR), 1, 0, 0}},
    };
    std::vector<const tuse*> uses;
    // All uses are added before the one link, so each must be patched at its own address without
    // touching its neighbours.
    for (const auto& c : cases) uses.push_back(Use(levels[4], c.name, c.kind));
    EXPECT_EQ(LinkError(), "");
    for (size_t k = 0; k < uses.size(); ++k) EXPECT_EQ(WordsOf(uses[k]), cases[k].words) << cases[k].name;
}

// The words of a call are the op, the entry address, the depth and the parameter count. The depth
// is counted from the module: top, declared there, gives 0, and inner, declared in a block one
// level further in, gives 1.
TEST_F(LinkerTest, CallsTakeTheEntryTheDepthOfTheirDeclarationAndTheParameterCount) {
    // Sets the entry of top to 20; the second resize below puts inner at 30.
    CompiledCode.resize(20);
    ZorlIdent* top = Function(module, "top", {false, true});
    ZorlScope* topScope = ZORL_new_scope(ScopeKindBlock, module);
    ZORL_declare("x", IdentVariable, topScope);
    ZORL_declare("p", IdentVarParam, topScope);
    ZorlScope* block = ZORL_new_scope(ScopeKindBlock, module);
    CompiledCode.resize(30);
    ZorlIdent* inner = Function(block, "inner", {true});
    ZorlScope* innerScope = ZORL_new_scope(ScopeKindBlock, block);
    ZORL_declare("q", IdentVarParam, innerScope);
    ZorlIdent* noArgs = Function(module, "noargs");

    // top calls itself, passing its own `var` parameter on as the reference it holds
    tuse* x = Use(topScope, "x", UseValue);
    // As a plain value p would become LD_FROM_VAR, which fetches through the reference. As
    // argument 2, which goes to a `var` parameter, it must stay LD_VAR so that the reference
    // itself is passed on.
    tuse* p = Use(topScope, "p", UseValue);
    tuse* self = Call(topScope, "Top", {false, true});
    ArgumentOf(x, self, 1);
    ArgumentOf(p, self, 2);
    // inner, nested in a block, passes its `var` parameter to inner again
    tuse* q = Use(innerScope, "q", UseValue);
    tuse* nested = Call(block, "inner", {true});
    ArgumentOf(q, nested, 1);
    // A function's bare name used as a value becomes a call with no arguments.
    tuse* named = Use(block, "noargs", UseValue);
    // For a builtin the digits after "@" are the number that goes into the CALL_TV word; no entry
    // or depth is needed.
    tuse* rand = Call(block, "@12", {false, false}, UseBuiltin);

    EXPECT_EQ(LinkError(), "");
    EXPECT_EQ(WordsOf(self), (Words{Word(Op::CALL), top->number, 0, 2}));
    EXPECT_EQ(top->number, 20);
    EXPECT_EQ(WordsOf(x), (Words{Word(Op::LD_VAR), 0, 1, 0}));
    EXPECT_EQ(WordsOf(p), (Words{Word(Op::LD_VAR), 0, 2, 0}));
    EXPECT_EQ(WordsOf(nested), (Words{Word(Op::CALL), inner->number, 1, 1}));
    EXPECT_EQ(inner->number, 30);
    EXPECT_EQ(WordsOf(q), (Words{Word(Op::LD_VAR), 0, 1, 0}));
    EXPECT_EQ(WordsOf(named), (Words{Word(Op::CALL), noArgs->number, 0, 0}));
    EXPECT_EQ(WordsOf(rand), (Words{Word(Op::CALL_TV), 12, 0, 0}));
}

// Both sources declare x and e-like names against one module scope, so only the source prefix
// keeps them apart.
TEST_F(LinkerTest, ModuleNamesStayWithTheirSource) {
    ZORL_declare("x", IdentVariable, module);
    ZorlScope* first = ZORL_new_scope(ScopeKindBlock, module);
    tuse* firstX = Use(first, "x", UseValue);
    ZORL_declare("e", IdentVariable, module);  // shadows the export of the second source
    tuse* firstE = Use(first, "E", UseValue);

    // From here on names belong to the second source. The link also runs with it current, so the
    // first source's uses must resolve by the source they were added under.
    ZORL_set_source(1, "second");
    ZORL_declare("X", IdentVariable, module);
    ZORL_declare("e", IdentVariable, exports);
    ZorlScope* second = ZORL_new_scope(ScopeKindBlock, module);
    tuse* secondX = Use(second, "x", UseAssign);
    // The module's e carries the prefix of main and is not seen from here, so the search goes on
    // outwards to the export.
    tuse* secondE = Use(second, "e", UseValue);

    EXPECT_EQ(LinkError(), "");
    EXPECT_EQ(WordsOf(firstX), (Words{Word(Op::LD_LOC), 1, 0, 0}));
    // The number is 3 because the variable counter of the module scope runs on across sources:
    // main's x and e took 1 and 2.
    EXPECT_EQ(WordsOf(secondX), (Words{Word(Op::LD_ADDR_LOC), 3, 0, 0}));
    EXPECT_EQ(WordsOf(firstE), (Words{Word(Op::LD_LOC), 2, 0, 0}));
    EXPECT_EQ(WordsOf(secondE), (Words{Word(Op::LD_EXP), 1, 0, 0}));
}

TEST_F(LinkerTest, AGameVariableGoesToAVarParameterOnlyWhenWritable) {
    Function(module, "take", {true});
    ZorlScope* block = ZORL_new_scope(ScopeKindBlock, module);
    // Added as a value use; being an argument for a `var` parameter is what turns the load into
    // one of the address.
    tuse* tick = Use(block, "@1", UseValue);
    ArgumentOf(tick, Call(block, "take", {true}), 1);
    EXPECT_EQ(LinkError(), "");
    EXPECT_EQ(WordsOf(tick), (Words{Word(Op::LD_ADDR_TVVAR), 1, 0, 0}));

    tuse* allUnits = Use(block, "@3", UseValue, 6);
    ArgumentOf(allUnits, Call(block, "take", {true}), 1);
    EXPECT_EQ(LinkError(), "Linking error at main line 6: read only variable 3 used as var parameter!");
}

TEST_F(LinkerTest, EachFailureGivesItsMessageAndLeavesNoCode) {
    const struct {
        const char* message;
        bool atLine4;  // else the failing use stands on line 1
        std::function<void(LinkerTest&, ZorlScope*)> build;
    } cases[] = {
        {"undefined identifier 'nowhere'", true, [](LinkerTest& t, ZorlScope* b) { t.Use(b, "nowhere", UseValue, 4); }},
        {"variable 'v' used as a function", false,
         [](LinkerTest& t, ZorlScope* b) {
             ZORL_declare("v", IdentVariable, b);
             t.Call(b, "v", {}, UseCall);
         }},
        {"type of function 'f' don't match", false,  // an expression to a `var` parameter
         [](LinkerTest& t, ZorlScope* b) {
             // Only the second parameter is `var`, and only the second argument is not a name. A
             // name given to the plain first parameter is no error.
             Function(b, "f", {false, true});
             t.Call(b, "f", {true, false});
         }},
        {"type of function 'f' don't match", false,
         [](LinkerTest& t, ZorlScope* b) {
             Function(b, "f", {false});
             // One parameter against two arguments: the count alone makes the types differ.
             t.Call(b, "f", {false, false});
         }},
        {"type of tv function 'Rand' don't match", false,
         [](LinkerTest& t, ZorlScope* b) { t.Call(b, "@12", {false}, UseBuiltin); }},
        {"function 'f' used as left value", true,
         [](LinkerTest& t, ZorlScope* b) {
             Function(b, "f");
             t.Use(b, "f", UseAssign, 4);
         }},
        {"function 'g' used as var parameter", true,
         [](LinkerTest& t, ZorlScope* b) {
             Function(b, "f", {true});
             Function(b, "g");
             tuse* g = t.Use(b, "g", UseValue, 4);
             ArgumentOf(g, t.Call(b, "f", {true}), 1);
         }},
        {"function 'f' type don't match", true,
         [](LinkerTest& t, ZorlScope* b) {
             Function(b, "f", {false});
             // A bare name calls f without arguments, but f has one parameter.
             t.Use(b, "f", UseValue, 4);
         }},
    };
    for (const auto& c : cases) {
        // A fresh block for each case, so that the repeated declarations of f don't count as
        // redefinitions.
        ZorlScope* block = ZORL_new_scope(ScopeKindBlock, module);
        Use(block, "@1", UseValue);  // a use that would link
        c.build(*this, block);
        const std::string expected =
            std::string("Linking error at main line ") + (c.atLine4 ? "4" : "1") + ": " + c.message + "!";
        EXPECT_EQ(LinkError(), expected);
        EXPECT_TRUE(CompiledCode.empty()) << c.message;
        // The uses hold addresses into the code that was just emptied, so they are dropped and the
        // ten starting words put back; the next case then links its own uses only.
        ZORL_free_uses();
        CompiledCode.assign(10, Word(Op::NOP));
    }
}

// Names clash within one scope whatever their case or kind: the function Y is refused because of
// the variable y. The message gives the name as written in the second declaration, with the prefix
// if it is a module name.
TEST_F(LinkerTest, ARedefinedNameFailsTheCompileWithItsPrefix) {
    ZORL_set_line(3);
    ZORL_declare("x", IdentVariable, module);
    ZorlScope* block = ZORL_new_scope(ScopeKindBlock, module);
    ZORL_declare("y", IdentVariable, block);
    ZORL_declare("x", IdentVariable, block);  // another scope: allowed
    const auto message = [](const std::function<void()>& declare) -> std::string {
        try {
            declare();
        } catch (const CompileError& e) {
            return e.what();
        }
        return {};
    };
    EXPECT_EQ(message([&] { ZORL_declare("X", IdentVariable, module); }),
              "Compiling error at main line 3: identifier redefined '$main:X'!");
    EXPECT_EQ(message([&] { ZORL_declare("Y", IdentFunction, block); }),
              "Compiling error at main line 3: identifier redefined 'Y'!");
}

}  // namespace
}  // namespace zorl
