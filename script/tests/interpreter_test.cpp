/*
 * Tests the script interpreter with small hand-built programs: a CodeBuilder collects the words,
 * an image made from them is installed, a thread is started and run, and the test reads its
 * register R, its stack depths and the reported faults. Emit turns value texts into code, and a
 * small table of built-ins notes the arguments it receives. The notes, the faults and the script
 * runtime outlive a single run, so tests that run several programs reset what they compare. The
 * long table in the middle runs each program twice, through the run loop and step by step, and
 * demands the same outcome.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "script/builtin_table.h"
#include "script/game_var_table.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

// Emits code that leaves `v` in R: literals, string constants (added to `strings`) and list literals.
void Emit(CodeBuilder& b, std::vector<std::string>& strings, const tvar& v) {
    // A list is built from its end. Its elements are pushed in order, EMPTY puts an empty list in
    // R, and each LIST takes one value from the stack and sets it in front: for [1,2] R goes [],
    // [2], [1,2]. There must be as many LIST as pushed elements, or the stack is left uneven.
    switch (v.kind) {
        case VarKind::Integer: b.Int(v.word); break;
        case VarKind::Real: b.Real(v.real); break;
        case VarKind::String:
            strings.push_back(var_to_string(v));
            // String constants count from 1, so the size after the push is the number of the
            // string just added.
            b.Str(static_cast<int32_t>(strings.size()));
            break;
        case VarKind::List: {
            int32_t n = 0;
            for (const ListNode* node = v.first; node != nullptr; node = node->next, ++n) {
                Emit(b, strings, node->value);
                b.Op(Op::PUSH);
            }
            b.Op(Op::EMPTY);
            for (int32_t k = 0; k < n; ++k) b.Op(Op::LIST);
            break;
        }
        // FAIL returns from the function, which is allowed only where the return type is void; the
        // strings are therefore an argument and not a result.
        default: FAIL() << "no literal for this value";
    }
}

// --- built-ins the tests call ---

std::vector<std::string> notes;

// Walks the bare chain of nodes as args.List gives it, where a null chain is the empty list and
// reads "[]".
std::string ChainText(const ListNode* node) {
    std::string text = "[";
    for (; node != nullptr; node = node->next) text += var_to_string(node->value) + (node->next ? "," : "");
    return text + "]";
}

// Takes one argument through each accessor and notes what it sees, separated by bars. For the list
// it also looks at the argument itself, to show that the conversion was made in place and not only
// for the accessor's answer. The last argument is noted with the number of its kind, which shows
// that "-" leaves a value as it is.
void Probe(tvar& result, BuiltinArgs& args) {
    notes.push_back(std::to_string(args.Int(0)) + "|" + (args.Bool(1) ? "true" : "false") + "|" + args.String(2) + "|" +
                    ChainText(args.List(3)) + (args.Value(3).kind == VarKind::List ? " list" : " not a list") + "|" +
                    std::to_string(static_cast<int>(args.Value(4).kind)) + ":" + var_to_string(args.Value(4)));
    EXPECT_EQ(BuiltinCallerThread, &args.Caller());
    set_var_int(result, 42);
}

// Sets a result before it throws, and puts its second argument in the text, so the message proves
// that the arguments were readable.
void Failing(tvar& result, BuiltinArgs& args) {
    set_var_int(result, 1);
    throw platform::Error("boom " + std::to_string(args.Int(1)));
}

// Leaves its result alone. Most tests that need to see a value in the middle of a program push it
// as a parameter and call this.
void Note(tvar&, BuiltinArgs& args) {
    notes.push_back(var_to_string(args.Value(0)));
}

// Reports a fault through the calling thread and returns normally, unlike Failing, which throws.
void Report(tvar&, BuiltinArgs& args) {
    ZORL_runtime_error(&args.Caller(), "filter error");
}

// The second text is the signature, one letter for each argument, and so also tells how many
// parameters a call takes. Silent has no function at all, only a signature.
constexpr BuiltinEntry Builtins[] = {
    {"Probe", "ibsl-", Probe}, {"Rand", "ii", Failing}, {"Silent", "i", nullptr},
    {"Note", "-", Note},       {"Report", "", Report},
};
// Numbers count from 1 in the order of the table; an entry put in or moved shifts them, and these
// constants must follow.
constexpr int32_t ProbeId = 1, RandId = 2, SilentId = 3, NoteId = 4, ReportId = 5;

class InterpreterTest : public ScriptTest {
protected:
    // The notes live outside the fixture and would carry over from the test before, so each test
    // starts by clearing them.
    InterpreterTest() {
        notes.clear();
        SetBuiltinTable(Builtins);
    }

    // Faults name the address behind the failing instruction, because the instruction pointer has
    // moved on by then. An operator alone takes one word, an integer constant or a jump two, and a
    // variable access or a call four; the addresses in these tests add up from that.
    std::string Fault(int32_t ip, const std::string& message) { return RuntimeErrorText(ip, message); }
};

// --- expressions ---

struct ExpressionCase {
    // The operands are texts that Val reads, so lists, strings and nan can be written plainly. The
    // kind is compared as well as the text, since an integer 3 and a real 3 print alike.
    const char* left;  // null for a prefix operator
    Op op;
    const char* right;
    VarKind kind;
    const char* text;
    const char* fault;  // null when none
};

TEST_F(InterpreterTest, OperatorsOnTheirOperands) {
    // Used as a number, a string or list counts as its length: 'abc' plus 1 is 4, and [1,2] times
    // 1.5 is the real 3. Overflow keeps the low 32 bits: 100000 squared is 10000000000, less twice
    // 4294967296 leaves 1410065408. A real divisor is rounded before DIV, so 0.4 becomes 0 and is
    // a division by zero, while DIVREAL takes it as it is. UNION, ISECT and DIFF also drop
    // repeated elements.
    const ExpressionCase cases[] = {
        // Integer division truncates, the remainder has the dividend's sign; dividing by zero gives 0.
        {"-7", Op::DIV, "2", VarKind::Integer, "-3", nullptr},
        {"-7", Op::MOD, "2", VarKind::Integer, "-1", nullptr},
        {"7", Op::MOD, "-2", VarKind::Integer, "1", nullptr},
        {"7", Op::DIV, "0", VarKind::Integer, "0", "division by zero (div), result counts as 0"},
        {"7", Op::MOD, "0", VarKind::Integer, "0", "division by zero (mod), result counts as 0"},
        {"1", Op::DIVREAL, "0", VarKind::Real, "0", "division by zero (/), result counts as 0.0"},
        {"1", Op::DIVREAL, "0.4", VarKind::Real, "2.5", nullptr},
        {"7", Op::DIV, "0.4", VarKind::Integer, "0", "division by zero (div), result counts as 0"},
        // The most negative integer divided by -1 does not trap; 32-bit arithmetic wraps.
        {"-2147483648", Op::DIV, "-1", VarKind::Integer, "-2147483648", nullptr},
        {"-2147483648", Op::MOD, "-1", VarKind::Integer, "0", nullptr},
        {nullptr, Op::NEG, "-2147483648", VarKind::Integer, "-2147483648", nullptr},
        {nullptr, Op::INC, "2147483647", VarKind::Integer, "-2147483648", nullptr},
        {nullptr, Op::DEC, "-2147483648", VarKind::Integer, "2147483647", nullptr},
        {"100000", Op::MUL, "100000", VarKind::Integer, "1410065408", nullptr},
        {"2147483647", Op::PLUS, "1", VarKind::Integer, "-2147483648", nullptr},
        {"-2147483648", Op::MINUS, "1", VarKind::Integer, "2147483647", nullptr},
        // A real taken as an integer is rounded, clamped to 32 bits; NaN counts as 0.
        {"3e9", Op::DIV, "1", VarKind::Integer, "2147483647", nullptr},
        {"-1e300", Op::DIV, "1", VarKind::Integer, "-2147483648", nullptr},
        {nullptr, Op::NEG, "nan", VarKind::Integer, "0", nullptr},
        {nullptr, Op::NEG, "2.5", VarKind::Integer, "-2", nullptr},
        {"2", Op::PLUS, "0.5", VarKind::Real, "2.5", nullptr},
        {"'abc'", Op::PLUS, "1", VarKind::Integer, "4", nullptr},
        {"[1,2]", Op::MUL, "1.5", VarKind::Real, "3", nullptr},
        // Comparisons: comparable kinds compare as values, others as integers.
        {"3", Op::EQUAL, "'abc'", VarKind::Integer, "1", nullptr},
        {"1", Op::EQUAL, "1.0", VarKind::Integer, "1", nullptr},
        {"2", Op::LESS, "'abc'", VarKind::Integer, "1", nullptr},
        {"'abc'", Op::LESS, "'abd'", VarKind::Integer, "1", nullptr},
        {"[9]", Op::LESS, "[1,1]", VarKind::Integer, "1", nullptr},
        {"[1,5]", Op::GREATER, "[1,3]", VarKind::Integer, "1", nullptr},
        {"2.5", Op::GREATEREQUAL, "3", VarKind::Integer, "0", nullptr},
        {"2", Op::LESSEQUAL, "2", VarKind::Integer, "1", nullptr},
        {"'a'", Op::NONEQUAL, "'a'", VarKind::Integer, "0", nullptr},
        // Logic takes truth values, where any real other than 0.0 is true.
        {"0.4", Op::AND, "1", VarKind::Integer, "1", nullptr},
        {"0", Op::OR, "''", VarKind::Integer, "0", nullptr},
        {"[1]", Op::XOR, "1", VarKind::Integer, "0", nullptr},
        {nullptr, Op::NOT, "'abc'", VarKind::Integer, "0", nullptr},
        // Texts and lists.
        {"5", Op::STR, "2.5", VarKind::String, "52.5", nullptr},
        {"[1,'a']", Op::STR, "1e20", VarKind::String, "[1,a]1E20", nullptr},
        {"[1]", Op::ADD, "[2,3]", VarKind::List, "[1,2,3]", nullptr},
        {"4", Op::ADD, "5", VarKind::List, "[4,5]", nullptr},
        {"2", Op::IN, "[1,2]", VarKind::Integer, "1", nullptr},
        {"[2]", Op::IN, "[1,2]", VarKind::Integer, "0", nullptr},
        {"[1,2,2]", Op::UNION, "[2,3]", VarKind::List, "[1,2,3]", nullptr},
        {"[1,2,2,3]", Op::ISECT, "[2,3,4]", VarKind::List, "[2,3]", nullptr},
        {"[1,1,2]", Op::DIFF, "2", VarKind::List, "[1]", nullptr},
        // Indexing: 1-based, an index below 1 gives the first element, one past the end gives 0.
        {"[1,2,3]", Op::ARRAY, "0", VarKind::Integer, "1", nullptr},
        {"[1,2,3]", Op::ARRAY, "-1", VarKind::Integer, "1", nullptr},
        {"[1,2,3]", Op::ARRAY, "3", VarKind::Integer, "3", nullptr},
        {"[1,2,3]", Op::ARRAY, "4", VarKind::Integer, "0", nullptr},
        {"[1,[2,'x']]", Op::ARRAY, "2.4", VarKind::List, "[2,x]", nullptr},
        {"7", Op::ARRAY, "1", VarKind::Integer, "7", nullptr},
        {"[]", Op::ARRAY, "1", VarKind::Integer, "0", nullptr},
    };
    for (const ExpressionCase& c : cases) {
        SCOPED_TRACE(std::string(c.left ? c.left : "") + " " + OpcodeName(Word(c.op)) + " " + c.right);
        // Without the reset and the cleared faults a case would see what the one before it left
        // behind.
        ResetScriptRuntime();
        faults.clear();
        CodeBuilder b;
        std::vector<std::string> strings;
        // A two-sided operator finds its left operand on the evaluation stack and the right one in
        // R; a prefix operator uses R alone, so nothing is pushed for it.
        if (c.left != nullptr) {
            Val left(c.left);
            Emit(b, strings, left.v);
            b.Op(Op::PUSH);
        }
        Val right(c.right);
        Emit(b, strings, right.v);
        b.Op(c.op);
        // The address behind the operator is where a fault is reported. It has to be taken before
        // END adds its word.
        int32_t after = b.Here();
        b.Op(Op::END);
        CodeImage image = ImageOf(b);
        image.strings = strings;
        Install(std::move(image));
        tscriptthread& t = Start();
        ZORL_run_threads(&t);
        EXPECT_FALSE(t.live);
        EXPECT_EQ(t.R.kind, c.kind);
        EXPECT_EQ(var_to_string(t.R), c.text);
        // The operator must take its left operand off the stack, also when it reports a fault.
        EXPECT_EQ(t.evalDepth, 0);
        if (c.fault != nullptr) {
            EXPECT_EQ(faults, std::vector<std::string>{Fault(after, c.fault)});
        } else {
            // The first fault is read only when the check fails, and then the list has at least
            // one entry.
            EXPECT_TRUE(faults.empty()) << faults.front();
        }
    }
}

TEST_F(InterpreterTest, JumpsTestTheIntegerValue) {
    // 0.4 rounds to 0, so IFFALSE jumps although the value is true for AND and NOT.
    CodeBuilder b;
    // Each wrong turn ends with its own number: 1 if the first jump is not taken, 2 if the second
    // is not. 0.6 rounds to 1, so IFTRUE jumps, and only the way through both jumps gives 3.
    auto taken = b.NewLabel(), notTaken = b.NewLabel();
    b.Real(0.4).Jump(Op::IFFALSE, taken).Int(1).Op(Op::END);
    b.Bind(taken).Real(0.6).Jump(Op::IFTRUE, notTaken).Int(2).Op(Op::END);
    b.Bind(notTaken).Int(3).Op(Op::END);
    EXPECT_EQ(var_to_string(Run(b).R), "3");
}

TEST_F(InterpreterTest, WordsThatAreNoInstructionAreSkippedOneWordAtATime) {
    // The word is followed at once by a constant and END. If skipping took more than one word, the
    // constant would be misread and R would not be 5. The fault names address 1, behind the single
    // word.
    for (int32_t word : {4, 31, 32, 33, 34, 40, 82, 0, -1}) {
        SCOPED_TRACE(word);
        ResetScriptRuntime();
        faults.clear();
        tscriptthread& t = Run(CodeBuilder().Raw(word).Int(5).Op(Op::END));
        EXPECT_EQ(var_to_string(t.R), "5");
        EXPECT_EQ(faults, std::vector<std::string>{
                              Fault(1, "unknown instruction code " + std::to_string(word) + ", instruction ignored")});
    }
}

// --- variables ---

class FakeGameVariables : public GameVariableTable {
public:
    // Variable 1 is a number, 2 a string and 3 a number that stays fixed, so one table covers
    // reading, writing and a refused write.
    FakeGameVariables() {
        set_var_int(values[0], 1000);
        set_var_string(values[1], new_str_rec("side"));
        set_var_int(values[2], 7);
    }
    // The values are plain tvars that must be released by hand; the string in the second would
    // otherwise be left over.
    ~FakeGameVariables() override {
        for (tvar& v : values) finalize_var(v);
    }
    int32_t Count() const override { return 3; }
    // Script numbers count from 1 and the array from 0. There is no bounds check, so the caller
    // must stay within Count().
    const tvar& Get(int32_t n) override { return values[static_cast<size_t>(n) - 1]; }
    // Every attempt is noted before the read-only test, so a test can see that the write reached
    // the table even though the value did not change.
    void Set(int32_t n, const tvar& value) override {
        writes.push_back(std::to_string(n) + "=" + var_to_string(value));
        if (n != 3) copy_var(values[static_cast<size_t>(n) - 1], value);  // variable 3 is read-only
    }
    std::array<tvar, 3> values{};
    std::vector<std::string> writes;
};

TEST_F(InterpreterTest, VariablesOfEveryScope) {
    FakeGameVariables gameVars;
    SetGameVariableTable(&gameVars);
    CodeBuilder b;
    // global 1 := 'g'; exported 2 := [1]; module 1 := a reference to exported 2; game variable 1 := 5;
    b.Var(Op::LD_ADDR_GLOB, 1).Op(Op::PUSH).Str(1).Op(Op::ST_TO_ADDR);
    // A store takes the address from the stack and the value from R. The address is therefore
    // pushed first, and the code that builds the value must leave the stack as it found it.
    b.Var(Op::LD_ADDR_EXP, 2).Op(Op::PUSH).Int(1).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::LIST).Op(Op::ST_TO_ADDR);
    // LD_ADDR_EXP is used as a value here: what the module variable receives is the reference
    // itself and not the content of the exported one.
    b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_ADDR_EXP, 2).Op(Op::ST_TO_ADDR);
    b.Var(Op::LD_ADDR_TVVAR, 1).Op(Op::PUSH).Int(5).Op(Op::ST_TO_ADDR);
    b.Var(Op::LD_ADDR_TVVAR, 3).Op(Op::PUSH).Int(6).Op(Op::ST_TO_ADDR);
    // Writing through the reference that module 1 holds reaches exported 2.
    b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Int(9).Op(Op::ST_TO_ADDR);
    // Note each, and the values read through references.
    for (auto [op, n] : {std::pair{Op::LD_GLOB, 1},
                         {Op::LD_EXP, 2},
                         {Op::LD_LOC, 1},
                         {Op::LD_FROM_LOC, 1},
                         {Op::LD_TVVAR, 1},
                         {Op::LD_TVVAR, 2},
                         {Op::LD_TVVAR, 3}}) {
        // Each value becomes the one parameter of Note. LD_LOC shows the reference, "EXPORT: 2",
        // while LD_FROM_LOC follows it and shows the 9 that was written through it. Game variable
        // 3 still reads 7 after the attempt to store 6.
        b.Var(op, n).Op(Op::PPUSH).CallTv(NoteId);
    }
    b.Op(Op::END);
    CodeImage image = ImageOf(b);
    image.strings = {"g"};
    // The counts have to cover the highest number that the program uses in each scope.
    image.globalCount = 1;
    image.exportCount = 2;
    image.moduleCount = 1;
    Install(std::move(image));
    ZORL_run_threads(&Start());
    EXPECT_EQ(notes, (std::vector<std::string>{"g", "9", "EXPORT: 2", "9", "5", "side", "7"}));
    EXPECT_EQ(gameVars.writes, (std::vector<std::string>{"1=5", "3=6"}));
    EXPECT_TRUE(faults.empty());
}

TEST_F(InterpreterTest, UsingAValueThatIsNoReferenceAsAnAddress) {
    CodeBuilder b;
    b.Var(Op::LD_FROM_GLOB, 1).Op(Op::PPUSH).CallTv(NoteId);  // global 1 is empty
    // The load is the first instruction and four words long.
    int32_t afterLoad = 4;
    // The number 3 stands where the store expects an address, so the store is skipped; it still
    // takes the value off the stack and leaves the 4 in R.
    b.Int(3).Op(Op::PUSH).Int(4).Op(Op::ST_TO_ADDR);
    int32_t afterStore = b.Here();
    b.Op(Op::END);
    CodeImage image = ImageOf(b);
    image.globalCount = 1;
    Install(std::move(image));
    tscriptthread& t = Start();
    ZORL_run_threads(&t);
    EXPECT_EQ(notes, std::vector<std::string>{"0"});
    EXPECT_EQ(var_to_string(t.R), "4");  // R is unchanged by a store
    EXPECT_EQ(faults, (std::vector<std::string>{Fault(afterLoad, "cannot use address, result set to 0"),
                                                Fault(afterStore, "cannot read address, instruction ignored")}));
}

TEST_F(InterpreterTest, LoadingThroughAGameVariableIsAnError) {
    FakeGameVariables gameVars;
    SetGameVariableTable(&gameVars);
    Install(ImageOf(CodeBuilder().Var(Op::LD_FROM_TVVAR, 1).Op(Op::END)));
    tscriptthread& t = Start();
    // This mistake is raised as an exception to whoever runs the threads, not reported as a fault.
    // The thread stays alive with its instruction pointer already moved on.
    try {
        ZORL_run_threads(&t);
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_STREQ(error.what(), "Unexpected instruction LD_FROM_TVVAR");
    }
    EXPECT_EQ(t.ip, 4);  // after the failed instruction
    EXPECT_TRUE(t.live);
}

// --- calls ---

TEST_F(InterpreterTest, RecursiveCallsReturnTheirResultAndRestoreTheStacks) {
    // fib(n): if n < 2 then result := n else result := fib(n - 1) + fib(n - 2)
    CodeBuilder b;
    // Parameter 1 is n, and the 0 pushed on entry becomes variable 2, the result. Call is given
    // the target, the level and the number of parameters.
    auto fib = b.NewLabel(), recurse = b.NewLabel(), leave = b.NewLabel();
    b.Int(15).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::END);
    b.Bind(fib).Int(0).Op(Op::PPUSH);
    b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::LESS).Jump(Op::IFFALSE, recurse);
    b.SetLocal(0, 2, [](CodeBuilder& c) { c.Local(Op::LD_VAR, 0, 1); }).Jump(Op::GO, leave);
    b.Bind(recurse).SetLocal(0, 2, [&](CodeBuilder& c) {
        // The first result waits on the evaluation stack while the second call runs, so the calls
        // below must leave that stack as they found it, or PLUS would add the wrong value.
        c.Local(Op::LD_VAR, 0, 1).Op(Op::DEC).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::PUSH);
        c.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::MINUS).Op(Op::PPUSH).Call(fib, 0, 1).Op(Op::PLUS);
    });
    // RET removes the parameter and the result variable with the frame, so the result has to be
    // loaded into R before it. The depths of 0 at the end show that every call did so.
    b.Bind(leave).Local(Op::LD_VAR, 0, 2).Op(Op::RET);
    tscriptthread& t = Run(b);
    EXPECT_FALSE(t.live);
    EXPECT_EQ(var_to_string(t.R), "610");
    EXPECT_EQ(t.paramDepth, 0);
    EXPECT_EQ(t.evalDepth, 0);
    EXPECT_EQ(t.callDepth, 0);
    EXPECT_TRUE(faults.empty());
}

TEST_F(InterpreterTest, NestedFunctionsSeeTheLocalsOfTheBlockAroundThem) {
    // The block's local a (41) is read by a function declared inside the block: level 1, variable 1.
    CodeBuilder b;
    auto inner = b.NewLabel();
    // The 41 is pushed as a parameter but the call takes none, so it stays a local of the block,
    // and level 1 lets the function find it there.
    b.Int(41).Op(Op::PPUSH).Call(inner, 1, 0).Op(Op::END);
    b.Bind(inner).Int(0).Op(Op::PPUSH);
    b.SetLocal(0, 1, [](CodeBuilder& c) { c.Local(Op::LD_VAR, 1, 1).Op(Op::INC); });
    b.Local(Op::LD_VAR, 0, 1).Op(Op::RET);
    EXPECT_EQ(var_to_string(Run(b).R), "42");
}

TEST_F(InterpreterTest, EnclosingLocalsStayTheSameInRecursiveAndSiblingCalls) {
    {
        // inner(n) is declared in the block: if n <> 0 then result := inner(n - 1) else result := a.
        CodeBuilder b;
        auto inner = b.NewLabel(), base = b.NewLabel(), leave = b.NewLabel();
        // Two values are pushed and the call takes one: 99 stays behind as the block's local a,
        // and 3 becomes n.
        b.Int(99).Op(Op::PPUSH).Int(3).Op(Op::PPUSH).Call(inner, 1, 1).Op(Op::END);
        b.Bind(inner).Int(0).Op(Op::PPUSH).Local(Op::LD_VAR, 0, 1).Jump(Op::IFFALSE, base);
        // The recursive call passes level 1 again, so each depth keeps the block as its
        // surrounding frame. If the caller's frame were taken instead, the innermost call would
        // read an n where it should find 99.
        b.SetLocal(0, 2,
                   [&](CodeBuilder& c) { c.Local(Op::LD_VAR, 0, 1).Op(Op::DEC).Op(Op::PPUSH).Call(inner, 1, 1); });
        b.Jump(Op::GO, leave);
        b.Bind(base).SetLocal(0, 2, [](CodeBuilder& c) { c.Local(Op::LD_VAR, 1, 1); });
        b.Bind(leave).Local(Op::LD_VAR, 0, 2).Op(Op::RET);
        EXPECT_EQ(var_to_string(Run(b).R), "99");
    }
    ResetScriptRuntime();
    {
        // f(p) and g are both declared in the block; f calls g, and g reads the block's local a.
        CodeBuilder b;
        auto f = b.NewLabel(), g = b.NewLabel();
        // 7 is the block's local and 500 the parameter of f. If g took its caller f as the
        // surrounding frame, it would return 500 and not 7.
        b.Int(7).Op(Op::PPUSH).Int(500).Op(Op::PPUSH).Call(f, 1, 1).Op(Op::END);
        b.Bind(f).Int(0).Op(Op::PPUSH).SetLocal(0, 2, [&](CodeBuilder& c) { c.Call(g, 1, 0); });
        b.Local(Op::LD_VAR, 0, 2).Op(Op::RET);
        b.Bind(g).Int(0).Op(Op::PPUSH).SetLocal(0, 1, [](CodeBuilder& c) { c.Local(Op::LD_VAR, 1, 1); });
        b.Local(Op::LD_VAR, 0, 1).Op(Op::RET);
        EXPECT_EQ(var_to_string(Run(b).R), "7");
    }
}

TEST_F(InterpreterTest, AVarParameterWritesTheCallersLocal) {
    // inc(var x): x := x + 1.  f: y := 5; inc(y); result := y.  The block: z := 10; inc(z); [f, z].
    CodeBuilder b;
    auto inc = b.NewLabel(), f = b.NewLabel();
    // z is the block's local 1, and its address goes to inc as the parameter. The reference has to
    // remember the frame it was made in, because local 1 inside inc is x itself.
    b.Int(10).Op(Op::PPUSH).Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PPUSH).Call(inc, 0, 1);
    // The result of f is pushed before z is loaded, so the list reads [f, z]: 5 plus 1 is 6, and
    // 10 plus 1 is 11.
    b.Call(f, 0, 0).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::LIST).Op(Op::LIST);
    b.Op(Op::END);
    b.Bind(inc).Int(0).Op(Op::PPUSH);
    // LD_VAR gives the reference that x holds, as the address for the store, and LD_FROM_VAR
    // follows it to the value.
    b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_FROM_VAR, 0, 1).Op(Op::INC).Op(Op::ST_TO_ADDR);
    b.Local(Op::LD_VAR, 0, 2).Op(Op::RET);
    // Two zeros make room for y and the result, as variables 1 and 2, since f has no parameters.
    b.Bind(f).Int(0).Op(Op::PPUSH).Int(0).Op(Op::PPUSH);
    b.SetLocal(0, 1, [](CodeBuilder& c) { c.Int(5); });
    b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PPUSH).Call(inc, 0, 1);
    b.SetLocal(0, 2, [](CodeBuilder& c) { c.Local(Op::LD_VAR, 0, 1); });
    b.Local(Op::LD_VAR, 0, 2).Op(Op::RET);
    tscriptthread& t = Run(b);
    EXPECT_EQ(var_to_string(t.R), "[6,11]");
    EXPECT_TRUE(faults.empty());
}

TEST_F(InterpreterTest, AReferenceWithoutItsFrameResolvesInTheRunningFrame) {
    // Module variable 1 holds a reference to local 1 that names no frame; g(p) reads through it and finds p.
    CodeBuilder b;
    auto g = b.NewLabel();
    // The block's own local 1 holds 1 and the parameter of g holds 77, so the result shows in
    // which frame the reference was looked up.
    b.Int(1).Op(Op::PPUSH).Int(77).Op(Op::PPUSH).Call(g, 0, 1).Op(Op::END);
    b.Bind(g).Int(0).Op(Op::PPUSH).SetLocal(0, 2, [](CodeBuilder& c) { c.Var(Op::LD_FROM_LOC, 1); });
    b.Local(Op::LD_VAR, 0, 2).Op(Op::RET);
    CodeImage image = ImageOf(b);
    image.moduleCount = 1;
    Install(std::move(image));
    Val ref("L0:1");
    // Set after Install, when the module variable exists; index 0 is variable 1. The program
    // itself could only make a reference that names its frame, so this one is put in from outside.
    copy_var(ScriptVariables().module[0], ref.v);
    tscriptthread& t = Start();
    ZORL_run_threads(&t);
    EXPECT_EQ(var_to_string(t.R), "77");
}

// --- loops ---

TEST_F(InterpreterTest, LoopsStepTheirVariableBeforeTheTest) {
    CodeBuilder b;
    b.Int(0).Op(Op::PPUSH);  // the block's local 1
    // Shows the loop variable by passing it to Note, in the body and once more after the loop.
    auto note = [&] { b.Local(Op::LD_VAR, 0, 1).Op(Op::PPUSH).CallTv(NoteId); };
    auto countedLoop = [&](int32_t from, int32_t to, bool down) {
        auto top = b.NewLabel(), done = b.NewLabel();
        // DOUBLE leaves the address on the stack twice: the store uses one, the loop keeps the
        // other under its limit. The variable starts one step short of the first value, because
        // the loop instruction steps before it tests; for 1 to 3 it starts at 0.
        b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Op(Op::DOUBLE).Int(from).Op(down ? Op::INC : Op::DEC);
        b.Op(Op::ST_TO_ADDR).Int(to).Op(Op::PUSH);
        b.Bind(top).Op(down ? Op::FOR_DOWNTO : Op::FOR_TO).Jump(Op::IFFALSE, done);
        note();
        // The limit and the address are still on the stack when the loop ends and are taken off
        // here. The variable is left one step past the limit: 4 after 1 to 3, 0 after 5 down to 1,
        // and 3 after the empty loop from 3 to 2.
        b.Jump(Op::GO, top).Bind(done).Op(Op::POP).Op(Op::POP);
        note();
    };
    countedLoop(5, 1, true);
    countedLoop(1, 3, false);
    countedLoop(3, 2, false);
    // for x in [3, 1, 2]
    auto top = b.NewLabel(), done = b.NewLabel();
    // The list loop needs the address and then the list on the stack, and it is given no start
    // value.
    b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH);
    for (int32_t n : {3, 1, 2}) b.Int(n).Op(Op::PUSH);
    b.Op(Op::EMPTY).Op(Op::LIST).Op(Op::LIST).Op(Op::LIST).Op(Op::PUSH);
    b.Bind(top).Op(Op::FOR_IN).Jump(Op::IFFALSE, done);
    note();
    // Both loop values are removed, and then the block's local from the parameter stack, so that
    // both depths can be checked for 0.
    b.Jump(Op::GO, top).Bind(done).Op(Op::POP).Op(Op::POP).Ppopn(1).Op(Op::END);
    tscriptthread& t = Run(b);
    EXPECT_EQ(notes, (std::vector<std::string>{"5", "4", "3", "2", "1", "0", "1", "2", "3", "4", "3", "3", "1", "2"}));
    EXPECT_EQ(t.evalDepth, 0);
    EXPECT_EQ(t.paramDepth, 0);
    EXPECT_TRUE(faults.empty());
}

// --- built-in calls ---

TEST_F(InterpreterTest, BuiltinArgumentsAreConvertedByTheirSignature) {
    // The signature "ibsl-" makes 'abcd' its length 4, 0.4 true, 17 a text, and 5 a list of one
    // element. The last argument keeps its kind, 5 for a list and 4 for a string. [1,2,3] as an
    // integer is 3, and an empty list stays an empty list.
    const struct {
        const char* args[5];
        const char* seen;
    } cases[] = {
        {{"'abcd'", "0.4", "17", "5", "[1,2]"}, "4|true|17|[5] list|5:[1,2]"},
        {{"[1,2,3]", "0", "[1,'a']", "[]", "'x'"}, "3|false|[1,a]|[] list|4:x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        ResetScriptRuntime();
        notes.clear();
        CodeBuilder b;
        std::vector<std::string> strings;
        for (const char* arg : c.args) {
            Val v(arg);
            Emit(b, strings, v.v);
            b.Op(Op::PPUSH);
        }
        b.CallTv(ProbeId).Op(Op::END);
        CodeImage image = ImageOf(b);
        image.strings = strings;
        Install(std::move(image));
        tscriptthread& t = Start();
        ZORL_run_threads(&t);
        EXPECT_EQ(notes, std::vector<std::string>{c.seen});
        EXPECT_EQ(var_to_string(t.R), "42");
        // The call removes all five arguments, as many as the signature has letters.
        EXPECT_EQ(t.paramDepth, 0);
    }
}

TEST_F(InterpreterTest, ABuiltinWithoutResultLeavesTheRegisterEmpty) {
    // The 8 in R must not pass for a result: after a built-in that sets none, R is empty. The
    // argument is still removed, though no function runs.
    tscriptthread& t = Run(CodeBuilder().Int(3).Op(Op::PPUSH).Int(8).CallTv(SilentId).Op(Op::END));
    EXPECT_EQ(t.R.kind, VarKind::Empty);
    EXPECT_EQ(t.paramDepth, 0);
    // The caller stays recorded after the call has returned.
    EXPECT_EQ(BuiltinCallerThread, &t);
}

TEST_F(InterpreterTest, ABuiltinsErrorIsRaisedUnderItsName) {
    // The two constants and their pushes take six words and the call four, hence the address 10
    // checked below.
    Install(ImageOf(CodeBuilder().Int(1).Op(Op::PPUSH).Int(6).Op(Op::PPUSH).CallTv(RandId).Op(Op::END)));
    tscriptthread& t = Start();
    try {
        ZORL_run_threads(&t);
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        // The text thrown by the built-in is wrapped with its name from the table, and the error
        // reaches the caller as a ScriptError.
        EXPECT_STREQ(error.what(), "ZORL function \"Rand\" : boom 6");
    }
    EXPECT_EQ(t.paramDepth, 2);  // the arguments stay
    EXPECT_EQ(t.ip, 10);
}

TEST_F(InterpreterTest, BuiltinsReportFaultsAtTheCallersInstruction) {
    // NOP moves the call away from address 0, so the 5 in the message is one word plus the four of
    // the call. The exclamation mark is added by the report, not by the built-in.
    tscriptthread& t = Run(CodeBuilder().Op(Op::NOP).CallTv(ReportId).Op(Op::END));
    EXPECT_EQ(faults, std::vector<std::string>{"Runtime error at 5: filter error!"});
    EXPECT_FALSE(t.live);
}

// --- faults that end a thread ---

TEST_F(InterpreterTest, StackOverflowAndUnderflowEndTheThread) {
    // The overflow programs loop until a stack is full, and the one for DOUBLE jumps back to
    // address 3, the DOUBLE itself. The underflow programs ask for one value more than there is:
    // FOR_IN finds one of its two values, and Rand one of its two arguments. Each address is the
    // one behind the instruction that failed, except for the program that runs off its end, where
    // it is the end itself.
    const struct {
        const char* name;
        CodeBuilder code;
        int32_t ip;
        const char* fault;
    } cases[] = {
        {"evaluation overflow", CodeBuilder().Int(1).Op(Op::PUSH).Op(Op::GO).Raw(0), 3,
         "evaluation stack overflow, thread ended"},
        {"evaluation overflow by DOUBLE", CodeBuilder().Int(1).Op(Op::PUSH).Op(Op::DOUBLE).Op(Op::GO).Raw(3), 4,
         "evaluation stack overflow, thread ended"},
        {"evaluation underflow", CodeBuilder().Op(Op::POP), 1, "evaluation stack underflow, thread ended"},
        {"operand missing", CodeBuilder().Int(1).Op(Op::PLUS), 3, "evaluation stack underflow, thread ended"},
        {"loop without its values", CodeBuilder().Int(1).Op(Op::PUSH).Op(Op::FOR_IN), 4,
         "evaluation stack underflow, thread ended"},
        {"parameter overflow", CodeBuilder().Op(Op::PPUSH).Op(Op::GO).Raw(0), 1,
         "parameter stack overflow, thread ended"},
        {"parameter underflow", CodeBuilder().Op(Op::PPUSH).Ppopn(2), 3, "parameter stack underflow, thread ended"},
        {"call overflow", CodeBuilder().Op(Op::CALL).Raw(0).Raw(0).Raw(0), 4, "call stack overflow, thread ended"},
        {"return at depth 0", CodeBuilder().Op(Op::RET), 1, "call stack underflow, thread ended"},
        {"call without its arguments", CodeBuilder().Op(Op::CALL).Raw(4).Raw(0).Raw(1).Op(Op::END), 4,
         "parameter stack underflow, thread ended"},
        {"built-in without its arguments", CodeBuilder().Op(Op::PPUSH).CallTv(RandId), 5,
         "parameter stack underflow, thread ended"},
        {"falling off the end", CodeBuilder().Int(1), 2, "instruction pointer outside the code, thread ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScriptRuntime();
        faults.clear();
        tscriptthread& t = Run(c.code);
        EXPECT_FALSE(t.live);
        // Exactly one report is expected: the thread ends at the first fault and nothing runs
        // after it.
        EXPECT_EQ(faults, std::vector<std::string>{Fault(c.ip, c.fault)});
    }
}

// --- the run loop ---

// What a run leaves: R's text, the stack depths and the fault reports.
struct RunOutcome {
    std::string r;
    int32_t evalDepth;
    int32_t paramDepth;
    std::vector<std::string> faults;
    // Compares all four members, so a single check covers the value, both stacks and the faults
    // with their addresses.
    bool operator==(const RunOutcome&) const = default;
};

TEST_F(InterpreterTest, InstructionsRunAsAGroupGiveWhatTheyGiveOneByOne) {
    // Each program starts by pushing its locals; the run loop executes some of its instructions in groups (a load
    // and its push, a constant and its operator, a loop step and its test, an indexed read of a list), and
    // falls back to single instructions wherever a value or a fault needs the general form.
    const struct {
        const char* name;
        // Pushed as parameters in this order before the code, so they are the variables 1, 2 and
        // so on of the block at level 0.
        std::vector<const char*> locals;
        std::function<void(CodeBuilder&)> code;
        const char* r;
        const char* fault = nullptr;            // or null
        int32_t faultIp = -1;                   // where the fault is reported; -1: after the last instruction but END
        std::vector<const char*> modules = {};  // module variables, stored by the program before its code
    } cases[] = {
        {"constant divisor 0",
         {},
         [](CodeBuilder& b) { b.Int(7).Op(Op::PUSH).Int(0).Op(Op::DIV); },
         "0",
         "division by zero (div), result counts as 0"},
        {"constant divisor -1",
         {},
         [](CodeBuilder& b) { b.Int(-2147483647 - 1).Op(Op::PUSH).Int(-1).Op(Op::DIV); },
         "-2147483648",
         nullptr},
        {"real operand",
         {"2.5"},
         [](CodeBuilder& b) { b.Int(1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::MUL); },
         "2.5",
         nullptr},
        {"string operand counts its length",
         {"'abc'"},
         [](CodeBuilder& b) { b.Int(1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PLUS); },
         "4",
         nullptr},
        {"list pushed",
         {"[1,2]"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(3).Op(Op::ADD); },
         "[1,2,3]",
         nullptr},
        {"local outside the frame",
         {},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 3).Op(Op::PUSH).Int(3).Op(Op::PLUS); },
         "3",
         "cannot use address, result set to 0",
         4},
        {"element of strings",
         {"['a','b']", "2"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ARRAY); },
         "b",
         nullptr},
        {"element past the end",
         {"[1,2]", "5"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ARRAY); },
         "0",
         nullptr},
        {"element at a real index",
         {"[[1],[2,3]]", "1.6"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ARRAY); },
         "[2,3]",
         nullptr},
        {"element of a number",
         {"7", "1"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ARRAY); },
         "7",
         nullptr},
        {"element at an index that is a list",
         {"[4,5,6]", "[0,0]"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ARRAY); },
         "5",
         nullptr},
        {"loop over a real variable",
         {"2.5"},
         [](CodeBuilder& b) {
             // Stepping turns the real into an integer, and the loop ends at 5, the first whole
             // number past the limit 4.
             auto top = b.NewLabel(), done = b.NewLabel();
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Int(4).Op(Op::PUSH);
             b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Local(Op::LD_VAR, 0, 1);
         },
         "5",
         nullptr},
        {"jump into the middle of a pair",
         {},
         [](CodeBuilder& b) {
             // The jump lands on the PUSH that follows the constant 9. The constant and the push
             // may not run as a pair from there, or 9 would be pushed: 5 plus 1 is 6.
             auto middle = b.NewLabel();
             b.Int(5).Jump(Op::GO, middle).Int(9).Bind(middle).Op(Op::PUSH).Int(1).Op(Op::PLUS);
         },
         "6",
         nullptr},
        {"loop over module variables as the compiler lays it out",
         {},
         [](CodeBuilder& b) {
             auto top = b.NewLabel(), done = b.NewLabel();
             b.Var(Op::LD_ADDR_LOC, 2).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
             b.Int(5).Op(Op::PUSH).Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
             // Variable 1 becomes (variable 1 + 7 * variable 2) mod 11 in each round. From 0 it
             // goes 7, 10, 9, 4 and 6 for the steps 1 to 5.
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::PUSH);
             b.Int(7).Op(Op::MUL).Op(Op::PLUS).Op(Op::PUSH).Int(11).Op(Op::MOD).Op(Op::ST_TO_ADDR).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Var(Op::LD_LOC, 1);
         },
         "6",
         nullptr,
         -1,
         {"0", "0"}},
        {"loop over a real module variable",
         {},
         [](CodeBuilder& b) {
             // The same loop as over the real local, with the variable in the module, where it is
             // reached by another address instruction.
             auto top = b.NewLabel(), done = b.NewLabel();
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Int(4).Op(Op::PUSH);
             b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Var(Op::LD_LOC, 1);
         },
         "5",
         nullptr,
         -1,
         {"2.5"}},
        {"string module operand",
         {},
         [](CodeBuilder& b) { b.Int(1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PLUS); },
         "4",
         nullptr,
         -1,
         {"'abc'"}},
        {"module list read whole",
         {},
         [](CodeBuilder& b) { b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Int(3).Op(Op::ADD); },
         "[1,2,3]",
         nullptr,
         -1,
         {"[1,2]"}},
        {"element of a module list of strings",
         {},
         [](CodeBuilder& b) { b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::ARRAY); },
         "b",
         nullptr,
         -1,
         {"['a','b']", "2"}},
        {"element past the end of a module list",
         {},
         [](CodeBuilder& b) { b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::ARRAY); },
         "0",
         nullptr,
         -1,
         {"[1,2]", "5"}},
        {"element of a module number",
         {},
         [](CodeBuilder& b) { b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::ARRAY); },
         "7",
         nullptr,
         -1,
         {"7", "1"}},
        {"number stored over a module list",
         {},
         [](CodeBuilder& b) { b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Int(3).Op(Op::ST_TO_ADDR).Var(Op::LD_LOC, 1); },
         "3",
         nullptr,
         -1,
         {"[1]"}},
        {"joining to a module list, the result used after",
         {},
         [](CodeBuilder& b) {
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::ADD);
             // The store leaves the joined list in R, and the code goes on to use it. Joining in
             // the variable's own storage must therefore still give R a list of its own: [1,2,3]
             // from R, then [1,2,3] from the variable.
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::ADD);
         },
         "[1,2,3,1,2,3]",
         nullptr,
         -1,
         {"[1,2]", "3"}},
        {"joining in a loop as the compiler lays it out",
         {},
         [](CodeBuilder& b) {
             auto top = b.NewLabel(), done = b.NewLabel();
             // The variable held a number and is set to an empty list first, so the joins in the
             // loop start from a list.
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_ADDR_LOC, 2).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
             b.Int(3).Op(Op::PUSH).Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::ADD);
             // The jump back comes right after the store, and the loop step sets R anew, so the
             // joined list is not read from R in the loop.
             b.Op(Op::ST_TO_ADDR).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1);
             // The last join is followed by END, and R is what the test reads, so it must hold the
             // whole list with the 9.
             b.Op(Op::PUSH).Int(9).Op(Op::ADD).Op(Op::ST_TO_ADDR);
         },
         "[1,2,3,9]",
         nullptr,
         -1,
         {"0", "0"}},
        {"joining a list to a module list",
         {},
         [](CodeBuilder& b) {
             // A list on the right gives its elements one by one: [1] and [2,'a'] make three
             // elements, not a list within a list.
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR);
         },
         "[1,2,a]",
         nullptr,
         -1,
         {"[1]", "[2,'a']"}},
        {"joining to a module number",
         {},
         [](CodeBuilder& b) {
             // The variable is a number and not yet a list, so there is nothing to append to: 7
             // and 8 make the new list [7,8], which takes the number's place.
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Int(8).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::ADD);
         },
         "[7,8,7,8]",
         nullptr,
         -1,
         {"7"}},
        {"joining to a local list, the result used after",
         {"[1,2]", "3"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             // As with the module list, R is used after the store, and the variable is read again
             // to show that both hold [1,2,3].
             b.Local(Op::LD_VAR, 0, 2).Op(Op::ADD).Op(Op::ST_TO_ADDR).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::ADD);
         },
         "[1,2,3,1,2,3]",
         nullptr},
        {"joining to a local list in a loop as the compiler lays it out",
         {"[]", "0"},
         [](CodeBuilder& b) {
             auto top = b.NewLabel(), done = b.NewLabel();
             // Local 2 is the loop variable and local 1 collects 1, 2 and 3; the 9 is joined after
             // the loop, where R counts again.
             b.Local(Op::LD_ADDR_VAR, 0, 2).Op(Op::PUSH).Op(Op::DOUBLE).Int(1).Op(Op::DEC).Op(Op::ST_TO_ADDR);
             b.Int(3).Op(Op::PUSH).Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             b.Local(Op::LD_VAR, 0, 2).Op(Op::ADD).Op(Op::ST_TO_ADDR).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH);
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(9).Op(Op::ADD).Op(Op::ST_TO_ADDR);
         },
         "[1,2,3,9]",
         nullptr},
        {"joining a local list to itself",
         {"[1,'a']"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             // The list is both the target and the source. The elements to add are those from
             // before the join; reading on through the growing list would never come to its end.
             b.Local(Op::LD_VAR, 0, 1).Op(Op::ADD).Op(Op::ST_TO_ADDR);
         },
         "[1,a,1,a]",
         nullptr},
        {"joining a string to a local list",
         {"[1]", "'ab'"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             // A string is added as one element and not letter by letter, and R with the joined
             // list takes the 5 afterwards.
             b.Local(Op::LD_VAR, 0, 2).Op(Op::ADD).Op(Op::ST_TO_ADDR).Op(Op::PUSH).Int(5).Op(Op::ADD);
         },
         "[1,ab,5]",
         nullptr},
        {"joining to a local number",
         {"7"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(8).Op(Op::ADD);
             // The local counterpart of joining to a module number: the number 7 becomes [7,8], in
             // R and in the variable alike.
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::ADD);
         },
         "[7,8,7,8]",
         nullptr},
        {"joining a local to a module list in a while loop as the compiler lays it out",
         {"0"},
         [](CodeBuilder& b) {
             // R is set by the loop's test after each join, and read (pushed) after the last one.
             auto top = b.NewLabel(), done = b.NewLabel();
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::ST_TO_ADDR);
             b.Bind(top).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(3).Op(Op::LESS).Jump(Op::IFFALSE, done);
             // The counter is raised before it is joined, so the rounds with 0, 1 and 2 add 1, 2
             // and 3.
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(1).Op(Op::PLUS);
             b.Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR).Jump(Op::GO, top);
             b.Bind(done).Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Int(4).Op(Op::ADD);
             // The join with 4 is the only one whose R is read: [1,2,3,4] is pushed and joined
             // with the variable, which has to hold the same four elements.
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::ADD);
         },
         "[1,2,3,4,1,2,3,4]",
         nullptr,
         -1,
         {"0"}},
        {"joining, then a jump to code that reads the result",
         {"[1]"},
         [](CodeBuilder& b) {
             auto after = b.NewLabel();
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::ADD);
             // What follows the store in the words is a jump, and only its target reads R. Whether
             // R is needed has to be judged at the target, not by the next word.
             b.Op(Op::ST_TO_ADDR).Jump(Op::GO, after).Int(99).Bind(after).Op(Op::PUSH).Int(3).Op(Op::ADD);
         },
         "[1,2,3]",
         nullptr},
        {"joining, then a jump to code that sets R first",
         {"[1]"},
         [](CodeBuilder& b) {
             auto after = b.NewLabel();
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::ADD);
             // The target loads R itself, so the result of the store is not needed. The PUSH
             // between the jump and the label is never run.
             b.Op(Op::ST_TO_ADDR).Jump(Op::GO, after).Op(Op::PUSH).Bind(after).Local(Op::LD_VAR, 0, 1);
         },
         "[1,2]",
         nullptr},
        {"joining module lists of strings, reals and lists to a local list",
         {"[1]"},
         [](CodeBuilder& b) {
             for (int32_t m = 1; m <= 3; ++m) {
                 b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
                 // The string and the real are each added as one element, while the third value is
                 // a list and gives its two elements, [3] and x, with the inner list kept whole.
                 b.Var(Op::LD_LOC, m).Op(Op::ADD).Op(Op::ST_TO_ADDR);
             }
             b.Local(Op::LD_VAR, 0, 1);
         },
         "[1,ab,2.5,[3],x]",
         nullptr,
         -1,
         {"'ab'", "2.5", "[[3],'x']"}},
        {"joining constants of every kind to a module list",
         {},
         [](CodeBuilder& b) {
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Real(0.5).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR);
             // String constant 1 is the 's' that Emit recorded for module variable 2; this program
             // adds no string of its own.
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::PUSH).Str(1).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::ADD);
         },
         "[7,0.5,s,7,0.5,s]",
         nullptr,
         -1,
         {"[7]", "'s'"}},
        {"joining global and exported lists to each other",
         {},
         [](CodeBuilder& b) {
             b.Var(Op::LD_ADDR_GLOB, 1).Op(Op::PUSH).Int(1).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::LIST).Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_ADDR_EXP, 1).Op(Op::PUSH).Int(2).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::LIST).Op(Op::ST_TO_ADDR);
             // The global becomes [1,2]; the exported list then takes both elements and becomes
             // [2,1,2]. R with that list, joined with the global, gives the five elements.
             b.Var(Op::LD_ADDR_GLOB, 1).Op(Op::PUSH).Var(Op::LD_GLOB, 1).Op(Op::PUSH).Var(Op::LD_EXP, 1).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_ADDR_EXP, 1).Op(Op::PUSH).Var(Op::LD_EXP, 1).Op(Op::PUSH).Var(Op::LD_GLOB, 1).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Var(Op::LD_GLOB, 1).Op(Op::ADD);
         },
         "[2,1,2,1,2]",
         nullptr},
        {"joining a local outside the frame",
         {"[1]"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH);
             // Variable 4 does not exist and counts as 0, which is joined like any number. Pushing
             // [1] takes six words, the two accesses with their pushes ten and the failing load
             // four, hence the address 20.
             b.Local(Op::LD_VAR, 0, 4).Op(Op::ADD).Op(Op::ST_TO_ADDR).Local(Op::LD_VAR, 0, 1);
         },
         "[1,0]",
         "cannot use address, result set to 0",
         20},
        {"joining to another local's list",
         {"[1]", "[2]"},
         [](CodeBuilder& b) {
             // The target is local 1, but the list comes from local 2, so it cannot be extended
             // where it lies. Local 2 must still read [2] at the end: [2,3] joined with [2].
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::PUSH).Int(3).Op(Op::ADD);
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ADD);
         },
         "[2,3,2]",
         nullptr},
        {"result stored over a module string",
         {},
         [](CodeBuilder& b) {
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Int(1).Op(Op::PUSH).Int(2).Op(Op::PLUS).Op(Op::ST_TO_ADDR);
             // The store has to release the string and put the number 3 in its place, and R keeps
             // 3 as well: 3 times 3.
             b.Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::MUL);
         },
         "9",
         nullptr,
         -1,
         {"'abc'"}},
        {"result stored through a value that is no address",
         {},
         [](CodeBuilder& b) { b.Int(9).Op(Op::PUSH).Int(1).Op(Op::PUSH).Int(2).Op(Op::PLUS).Op(Op::ST_TO_ADDR); },
         "3",
         "cannot read address, instruction ignored"},
        {"real result tested by its rounded number",
         {"1.5"},
         [](CodeBuilder& b) {
             auto skip = b.NewLabel();
             // The sum is the real 1.5. The jump tests it as an integer, 2, so it is not taken and
             // R becomes 7.
             b.Int(0).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PLUS).Jump(Op::IFFALSE, skip).Int(7).Bind(skip);
         },
         "7",
         nullptr},
        {"comparison tested and holding",
         {"2"},
         [](CodeBuilder& b) {
             auto skip = b.NewLabel();
             // 1 is less than 2, so the comparison leaves 1, the jump is not taken and the 7 is
             // loaded.
             b.Int(1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::LESS).Jump(Op::IFFALSE, skip).Int(7).Bind(skip);
         },
         "7",
         nullptr},
        {"two pushes, the second a string",
         {},
         [](CodeBuilder& b) {
             // POP brings the string back into R, where PLUS counts its length: 1 plus 2.
             b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::PUSH).Op(Op::POP).Op(Op::PLUS);
         },
         "3",
         nullptr,
         -1,
         {"1", "'ab'"}},
        {"two pushes, an address and a local",
         {"4"},
         [](CodeBuilder& b) {
             // The address and the value of the same local lie on the stack together. 4 less 3 is
             // stored as 1, and the 1 in R plus the 1 in the variable gives 2.
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(3).Op(Op::MINUS);
             b.Op(Op::ST_TO_ADDR).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PLUS);
         },
         "2",
         nullptr},
        {"counting down a local loop",
         {"5"},
         [](CodeBuilder& b) {
             auto top = b.NewLabel(), done = b.NewLabel();
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::PUSH);
             // The variable is stepped from 5 to 4, 3 and 2, and the step to 1 ends the loop and
             // stays in the variable.
             b.Bind(top).Op(Op::FOR_DOWNTO).Jump(Op::IFFALSE, done).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Local(Op::LD_VAR, 0, 1);
         },
         "1",
         nullptr},
        {"loop variable turned real in the body",
         {"0"},
         [](CodeBuilder& b) {
             auto top = b.NewLabel(), done = b.NewLabel();
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Int(4).Op(Op::PUSH);
             b.Bind(top).Op(Op::FOR_TO).Jump(Op::IFFALSE, done);
             // The body adds a half, so the loop step meets a real after it has seen integers. The
             // variable goes 0, 1, 1.5, then 3, 3.5, and the step to 5 passes the limit.
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Real(0.5).Op(Op::PLUS);
             b.Op(Op::ST_TO_ADDR).Jump(Op::GO, top);
             b.Bind(done).Op(Op::POP).Op(Op::POP).Local(Op::LD_VAR, 0, 1);
         },
         "5",
         nullptr},
        // A variable pushed and then taken by an operator with a loaded right operand: the group reads the variable
        // where it lies, for each use of the result, and leaves anything else to the instructions one by one.
        {"pushed local compared and tested",
         {"1"},
         [](CodeBuilder& b) {
             auto other = b.NewLabel(), done = b.NewLabel(), jumped = b.NewLabel(), end = b.NewLabel();
             // 1 is less than 2, so 10 is loaded and pushed.
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(2).Op(Op::LESS).Jump(Op::IFFALSE, other);
             b.Int(10).Jump(Op::GO, done).Bind(other).Int(20).Bind(done).Op(Op::PUSH);
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(1).Op(Op::GREATER).Jump(Op::IFFALSE, jumped);
             // 1 is not greater than 1, so the code jumps to the POP, which puts the 10 back into
             // R. This also checks that a group which ends in a jump leaves the stack right on
             // both ways.
             b.Int(30).Op(Op::PLUS).Jump(Op::GO, end).Bind(jumped).Op(Op::POP).Bind(end);
         },
         "10"},
        {"pushed local times a constant, pushed again",
         {"4"},
         [](CodeBuilder& b) {
             // 4 times 3 is pushed as 12, and 1 is added.
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(3).Op(Op::MUL).Op(Op::PUSH).Int(1).Op(Op::PLUS);
         },
         "13"},
        {"pushed local less a constant as a parameter",
         {"5"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(1).Op(Op::MINUS).Op(Op::PPUSH);
             // The first result, 4, was pushed as a parameter and is local 2 from then on; 4 times
             // 5 becomes local 3. The last line takes 4 from 20 and drops the two added locals.
             b.Local(Op::LD_VAR, 0, 2).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::MUL).Op(Op::PPUSH);
             b.Local(Op::LD_VAR, 0, 3).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::MINUS).Op(Op::PPOPN).Raw(2);
         },
         "16"},
        {"pushed module less a local, stored",
         {"3"},
         [](CodeBuilder& b) {
             auto group = b.NewLabel();
             // The jump leads to the very next instruction and makes the load a jump target, with
             // the address pushed before it. 5 less 3 is stored as 2, and 2 times 5 is 10.
             b.Var(Op::LD_ADDR_LOC, 2).Op(Op::PUSH).Jump(Op::GO, group).Bind(group);
             b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::MINUS).Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_LOC, 2).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::MUL);
         },
         "10",
         nullptr,
         -1,
         {"5", "0"}},
        {"pushed module divided by a module 0",
         {},
         [](CodeBuilder& b) { b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::MOD); },
         "0",
         "division by zero (mod), result counts as 0",
         -1,
         {"7", "0"}},
        {"pushed string local plus a constant",
         {"'ab'"},
         [](CodeBuilder& b) { b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(1).Op(Op::PLUS); },
         "3"},
        {"pushed module times a real local",
         {"2.5"},
         [](CodeBuilder& b) { b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::MUL); },
         "7.5",
         nullptr,
         -1,
         {"3"}},
        {"pushed local past the frame",
         {},
         [](CodeBuilder& b) {
             // The missing variable counts as 0 and the program goes on: 0 plus 1, then 2 plus 1.
             // The fault address is the two words of the constant, one of its push and the four of
             // the load.
             b.Int(2).Op(Op::PUSH).Local(Op::LD_VAR, 0, 4).Op(Op::PUSH).Int(1).Op(Op::PLUS).Op(Op::PLUS);
         },
         "3",
         "cannot use address, result set to 0",
         7},
        // `x := y` as one group, and a jump to the return of a local.
        {"local stored from a local, module from a constant",
         {"0", "6"},
         [](CodeBuilder& b) {
             // Copies 6 from local to local and then on to a module variable, with a constant
             // stored between; 4 plus 6 shows that each store reached its own variable.
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_ADDR_LOC, 1).Op(Op::PUSH).Int(4).Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_ADDR_LOC, 2).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::ST_TO_ADDR);
             b.Var(Op::LD_LOC, 1).Op(Op::PUSH).Var(Op::LD_LOC, 2).Op(Op::PLUS);
         },
         "10",
         nullptr,
         -1,
         {"0", "0"}},
        {"string stored over a number and a number over a string",
         {"'ab'", "3"},
         [](CodeBuilder& b) {
             b.Local(Op::LD_ADDR_VAR, 0, 2).Op(Op::PUSH).Local(Op::LD_VAR, 0, 1).Op(Op::ST_TO_ADDR);
             // The string is copied to local 2 before local 1, its first holder, is overwritten.
             // The copy must survive that: 5 plus the length 2 is 7.
             b.Local(Op::LD_ADDR_VAR, 0, 1).Op(Op::PUSH).Var(Op::LD_LOC, 1).Op(Op::ST_TO_ADDR);
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Local(Op::LD_VAR, 0, 2).Op(Op::PLUS);
         },
         "7",
         nullptr,
         -1,
         {"5"}},
        {"local stored past the frame",
         {},
         [](CodeBuilder& b) { b.Local(Op::LD_ADDR_VAR, 0, 2).Op(Op::PUSH).Int(1).Op(Op::ST_TO_ADDR); },
         "1",
         "cannot read address, instruction ignored"},
        {"jump to the return of a local",
         {},
         [](CodeBuilder& b) {
             auto f = b.NewLabel(), ret = b.NewLabel(), done = b.NewLabel();
             b.Int(5).Op(Op::PPUSH).Int(8).Op(Op::PPUSH).Call(f, 0, 2).Op(Op::PUSH);
             // The same function is called with two parameters and then with one, so a return must
             // remove as many as its own call passed. 5 and 2 add up to 7.
             b.Int(2).Op(Op::PPUSH).Call(f, 0, 1).Op(Op::PLUS).Jump(Op::GO, done);
             // The jump leads straight to the load and return, past a constant that would spoil R
             // if it were run.
             b.Bind(f).Jump(Op::GO, ret).Int(9).Bind(ret).Local(Op::LD_VAR, 0, 1).Op(Op::RET);
             b.Bind(done);
         },
         "7"},
        {"jump to a return that releases a string",
         {"'ab'"},
         [](CodeBuilder& b) {
             auto f = b.NewLabel(), ret = b.NewLabel(), done = b.NewLabel();
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PPUSH).Int(3).Op(Op::PPUSH).Call(f, 0, 2).Jump(Op::GO, done);
             // The return drops a string and a number, so it must release the string and not just
             // lower the depth.
             b.Bind(f).Jump(Op::GO, ret).Bind(ret).Local(Op::LD_VAR, 0, 2).Op(Op::RET);
             b.Bind(done);
         },
         "3"},
        {"call and return with plain parameters",
         {},
         [](CodeBuilder& b) {
             auto f = b.NewLabel(), done = b.NewLabel();
             b.Int(5).Op(Op::PPUSH).Call(f, 0, 1).Jump(Op::GO, done);
             // The usual call without a jump to the return; the parameter needs no release, being
             // a plain number.
             b.Bind(f).Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(1).Op(Op::PLUS).Op(Op::RET);
             b.Bind(done);
         },
         "6"},
        {"return releasing a string parameter",
         {"'ab'"},
         [](CodeBuilder& b) {
             auto f = b.NewLabel(), done = b.NewLabel();
             // The string is pushed as a copy of the block's local, which has to stay whole when
             // the return releases its own.
             b.Local(Op::LD_VAR, 0, 1).Op(Op::PPUSH).Int(3).Op(Op::PPUSH).Call(f, 0, 2).Jump(Op::GO, done);
             b.Bind(f).Local(Op::LD_VAR, 0, 2).Op(Op::RET);
             b.Bind(done);
         },
         "3"},
        {"call with fewer parameters than it takes",
         {},
         [](CodeBuilder& b) {
             auto f = b.NewLabel();
             // Nothing was pushed, so the call ends the thread before it enters the function, and
             // R keeps the 4.
             b.Int(4).Call(f, 0, 3).Bind(f);
         },
         "4",
         "parameter stack underflow, thread ended"},
        {"return without a frame",
         {},
         [](CodeBuilder& b) { b.Int(4).Op(Op::RET); },
         "4",
         "call stack underflow, thread ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuilder b;
        std::vector<std::string> strings;
        std::vector<std::unique_ptr<Val>> locals;
        for (const char* local : c.locals) {
            locals.push_back(std::make_unique<Val>(local));
            Emit(b, strings, locals.back()->v);
            b.Op(Op::PPUSH);
        }
        // The program sets its module variables itself, so both ways of running start alike. This
        // follows the locals because a store leaves the parameter stack alone.
        for (size_t k = 0; k < c.modules.size(); ++k) {
            locals.push_back(std::make_unique<Val>(c.modules[k]));
            b.Var(Op::LD_ADDR_LOC, static_cast<int32_t>(k) + 1).Op(Op::PUSH);
            Emit(b, strings, locals.back()->v);
            b.Op(Op::ST_TO_ADDR);
        }
        c.code(b);
        // The default fault address, behind the last instruction of the case and in front of END.
        const int32_t after = b.Here();
        b.Op(Op::END);
        // Runs the same words in one of two ways, each time on a fresh runtime and a newly made
        // image, because Install takes the image over.
        auto outcome = [&](bool oneByOne) {
            ResetScriptRuntime();
            faults.clear();
            CodeImage image = ImageOf(b);
            image.strings = strings;
            image.moduleCount = static_cast<int32_t>(c.modules.size());
            image.globalCount = 1;
            image.exportCount = 1;
            Install(std::move(image));
            tscriptthread& t = Start();
            if (oneByOne) {
                while (t.live) ZORL_step(t);
            } else {
                ZORL_run_threads(&t);
            }
            EXPECT_FALSE(t.live);
            return RunOutcome{var_to_string(t.R), t.evalDepth, t.paramDepth, faults};
        };
        const RunOutcome grouped = outcome(false);
        // The two ways are compared with each other first, then with the expected result, so a
        // mistake common to both is found as well.
        EXPECT_EQ(grouped, outcome(true));
        EXPECT_EQ(grouped.r, c.r);
        // Also holds for the programs that a fault ends, as none of them has a value on the
        // evaluation stack at that point.
        EXPECT_EQ(grouped.evalDepth, 0);
        if (c.fault != nullptr) {
            EXPECT_EQ(grouped.faults, std::vector<std::string>{Fault(c.faultIp >= 0 ? c.faultIp : after, c.fault)});
        } else {
            EXPECT_TRUE(grouped.faults.empty()) << grouped.faults.front();
        }
    }
}

TEST_F(InterpreterTest, GroupsAtAFullStackLeaveTheFaultToTheInstructionThatOverflows) {
    // Each program loops until a stack is full; the group that meets the bound runs its instructions one by one, and
    // the one that overflows ends the thread where it would alone.
    const struct {
        const char* name;
        std::function<void(CodeBuilder&)> code;
        const char* r;
        int32_t faultIp;
        const char* fault;
    } cases[] = {
        {"two pushes with one free slot",
         [](CodeBuilder& b) {
             auto top = b.NewLabel();
             // The single push in front makes the depth odd, and each round adds two, so the stack
             // is one short of full when the last pair begins. The first push still fits, and the
             // second, behind address 6, overflows with 2 in R.
             b.Op(Op::PUSH).Bind(top).Int(1).Op(Op::PUSH).Int(2).Op(Op::PUSH).Jump(Op::GO, top);
         },
         "2", 7, "evaluation stack overflow, thread ended"},
        {"operator result as a parameter",
         [](CodeBuilder& b) {
             auto top = b.NewLabel();
             // The evaluation stack is empty again after PLUS, so it is the parameter stack that
             // fills up, by one 3 in each round.
             b.Bind(top).Int(1).Op(Op::PUSH).Int(2).Op(Op::PLUS).Op(Op::PPUSH).Jump(Op::GO, top);
         },
         "3", 7, "parameter stack overflow, thread ended"},
        {"constant as a parameter",
         [](CodeBuilder& b) {
             auto top = b.NewLabel();
             // The constant is already in R when its push fails, so R reads 5 and the address is
             // 3, behind the push.
             b.Bind(top).Int(5).Op(Op::PPUSH).Jump(Op::GO, top);
         },
         "5", 3, "parameter stack overflow, thread ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuilder b;
        c.code(b);
        // The same two ways of running as in the test above. The depths are part of the outcome,
        // so both ways must stop with equally full stacks.
        auto outcome = [&](bool oneByOne) {
            ResetScriptRuntime();
            faults.clear();
            Install(ImageOf(b));
            tscriptthread& t = Start();
            if (oneByOne) {
                while (t.live) ZORL_step(t);
            } else {
                ZORL_run_threads(&t);
            }
            EXPECT_FALSE(t.live);
            return RunOutcome{var_to_string(t.R), t.evalDepth, t.paramDepth, faults};
        };
        const RunOutcome grouped = outcome(false);
        EXPECT_EQ(grouped, outcome(true));
        EXPECT_EQ(grouped.r, c.r);
        EXPECT_EQ(grouped.faults, std::vector<std::string>{Fault(c.faultIp, c.fault)});
    }
}

TEST_F(InterpreterTest, ThreadsRunTheImageInstalledLast) {
    // Seven words long, against five for the image installed next.
    Install(ImageOf(CodeBuilder().Int(1).Op(Op::PUSH).Int(2).Op(Op::PLUS).Op(Op::END)));
    tscriptthread& first = Start();
    ZORL_run_threads(&first);
    EXPECT_EQ(var_to_string(first.R), "3");

    // A shorter image with other instructions at the same addresses.
    Install(ImageOf(CodeBuilder().Int(7).Op(Op::PUSH).Op(Op::POP).Op(Op::END)));
    tscriptthread& second = Start();
    ZORL_run_threads(&second);
    // Anything kept from the first image would show: its words from address 3 on load 2 and add,
    // where the new image has POP and END.
    EXPECT_EQ(var_to_string(second.R), "7");
    EXPECT_TRUE(faults.empty());

    // An address the image no longer has, and a step with no image at all.
    tscriptthread& beyond = Start();
    // The new image ends at address 4, so 5 is the first address outside it, although the first
    // image had a word there. Nothing is read, so the fault names the address itself and not the
    // one behind it.
    beyond.ip = 5;
    ZORL_run_threads(&beyond);
    ResetScriptRuntime();
    // The thread is prepared by hand, since there is no image to start it on; its address is 0
    // after the reset.
    tscriptthread& none = *alloc_thread();
    thread_reset(none);
    none.live = true;
    ZORL_step(none);
    EXPECT_FALSE(none.live);
    EXPECT_EQ(faults, (std::vector<std::string>{Fault(5, "instruction pointer outside the code, thread ended"),
                                                Fault(0, "instruction pointer outside the code, thread ended")}));
}

// --- blocks ---

TEST_F(InterpreterTest, EnableDisableAndMarkActOnBlocks) {
    CodeBuilder b;
    // The two marked instructions take the mark from R and act on the triggers and handlers that
    // carry it, while DISABLE and MARK act on the block that owns the thread. ASYNC clears the
    // thread's sync flag.
    b.Int(5).Op(Op::ENABLE_MARKED).Op(Op::DISABLE).Int(9).Op(Op::MARK).Op(Op::ASYNC).Op(Op::END);
    // The second program lies behind the first in the same image, and its address is where the
    // thread without an owner will start.
    int32_t second = b.Here();
    b.Int(5).Op(Op::DISABLE_MARKED).Op(Op::ENABLE).Op(Op::SYNC).Op(Op::END);
    CodeImage image = ImageOf(b);
    // The first and the third trigger share the mark 5, and the second, with 6, shows that other
    // marks are left alone.
    for (int32_t mark : {5, 6, 5}) {
        image.triggers.push_back(std::make_unique<ScriptBlock>());
        image.triggers.back()->mark = mark;
    }
    // Index 22 is handler 23, since handlers count from 1.
    image.handlers[22] = std::make_unique<ScriptBlock>();
    image.handlers[22]->mark = 5;
    Install(std::move(image));
    // Taken after Install, which has moved the image away; the local one must not be used any
    // more.
    const CodeImage& running = ScriptImage();

    tscriptthread& first = Start(running.triggers[0].get());
    ZORL_run_threads(&first);
    EXPECT_FALSE(running.triggers[0]->enabled);  // enabled by its mark, then disabled as the owner
    EXPECT_EQ(running.triggers[0]->mark, 9);
    EXPECT_FALSE(running.triggers[1]->enabled);
    EXPECT_TRUE(running.triggers[2]->enabled);
    EXPECT_TRUE(running.Handler(23)->enabled);
    EXPECT_FALSE(first.sync);

    // Without an owner, ENABLE does nothing; marks still reach every trigger and handler.
    tscriptthread& other = *alloc_thread();
    thread_reset(other);
    other.ip = second;
    other.live = true;
    // Cleared by hand so that the SYNC in the program has something to change.
    other.sync = false;
    ZORL_run_threads(&other);
    EXPECT_FALSE(running.triggers[2]->enabled);
    EXPECT_FALSE(running.Handler(23)->enabled);
    // ENABLE in a thread without an owner must not fall back on the starting block.
    EXPECT_FALSE(running.startingBlock->enabled);
    EXPECT_TRUE(other.sync);
}

}  // namespace
}  // namespace zorl::testing
