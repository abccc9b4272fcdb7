/*
 * Compiles one script module by recursive descent in a single pass, emitting code while it reads
 * and building no syntax tree. Tokens come one at a time from the shared Lexer; blocks, triggers
 * and handlers go into CompilingImage, declared names into the scope tree. A name that is read or
 * called is recorded as a use, with a no-op instruction emitted beside it. ZORL_make_scopes must
 * have run and the source must be open before ZORL_parse_module, and ZORL_drop_scopes ends the
 * life of the scopes. Syntax errors leave as CompileError exceptions.
 */
#include "script/parser.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "script/code_emitter.h"
#include "script/code_image.h"
#include "script/lexer.h"
#include "script/script_events.h"

namespace zorl {

namespace {

// Shared by all parsers of a compilation: names put into `exports` by one module stay there until
// the scopes are made anew or dropped.
ZorlScopeTree parserScopes;

// An operator is matched only at the level equal to its priority, so a priority used in either
// operator table must also stand in kParserLevels, or the operator is never recognised.
struct ParserOperator {
    int32_t token;
    int32_t priority;
    Op op;
};

// Binary operators, all left-associative; a higher priority binds tighter.
constexpr ParserOperator kParserBinary[] = {
    {TokAmpersand, 720, Op::STR},
    {TokStar, 620, Op::MUL},
    {TokDiv, 620, Op::DIV},
    {TokMod, 620, Op::MOD},
    {TokSlash, 620, Op::DIVREAL},
    {TokPlus, 600, Op::PLUS},
    {TokMinus, 600, Op::MINUS},
    {TokCaret, 550, Op::ADD},
    {TokEqual, 500, Op::EQUAL},
    {TokLess, 500, Op::LESS},
    {TokLessEqual, 500, Op::LESSEQUAL},
    {TokGreater, 500, Op::GREATER},
    {TokGreaterEqual, 500, Op::GREATEREQUAL},
    {TokNotEqual, 500, Op::NONEQUAL},
    {TokIsect, 460, Op::ISECT},
    {TokUnion, 450, Op::UNION},
    {TokDiff, 450, Op::DIFF},
    {TokIn, 440, Op::IN},
    {TokAnd, 420, Op::AND},
    {TokOr, 400, Op::OR},
    {TokXor, 400, Op::XOR},
};

// How deep statements, expressions and functions may stand inside each other. The parser descends one call per
// level, so a deeper source would run out of stack; no real script comes near this.
constexpr int32_t kParserMaxNesting = 500;

// The level of the outermost local scopes (a block's, a module function's), and how many levels below it a
// variable may be used.
constexpr int32_t kParserFirstLocalLevel = 3;
constexpr int32_t kParserMaxLevelDifference = 127;

// Prefix operators: each applies to an operand parsed at its own priority.
constexpr ParserOperator kParserPrefix[] = {{TokNot, 440, Op::NOT}, {TokMinus, 800, Op::NEG}};

// The distinct priorities, lowest first: the levels of the expression parser.
constexpr std::array<int32_t, 11> kParserLevels = {400, 420, 440, 450, 460, 500, 550, 600, 620, 720, 800};

std::string ParserQuoted(int32_t token) {
    return "'" + std::string(TokenName(token)) + "'";
}

// The message quotes Lexer.text and the current line, so this must be raised while the offending
// token is still the current one.
[[noreturn]] void ParserExpectedA(int32_t a) {
    ZORL_compile_error(ParserQuoted(a) + " expected but '" + Lexer.text + "' found");
}

[[noreturn]] void ParserExpectedB(int32_t a, int32_t b) {
    ZORL_compile_error(ParserQuoted(a) + " or " + ParserQuoted(b) + " expected but '" + Lexer.text + "' found");
}

[[noreturn]] void ParserExpectedC(int32_t a, int32_t b, int32_t c) {
    ZORL_compile_error(ParserQuoted(a) + ", " + ParserQuoted(b) + " or " + ParserQuoted(c) + " expected but '" +
                       Lexer.text + "' found");
}

// The second alternative is a kind of construct, such as "command", and not a token, so it is
// printed without quotes.
[[noreturn]] void ParserExpectedD(int32_t a, std::string_view word) {
    ZORL_compile_error(ParserQuoted(a) + " or " + std::string(word) + " expected but '" + Lexer.text + "' found");
}

// A block or function being compiled: where `exit` goes, how many values the enclosing `for` loops hold on the
// evaluation stack, and the loops that `break` and `continue` leave.
struct ParserLoop {
    // `continue` goes to `top` and `break` to `out`. Both labels expect the evaluation stack as
    // the loop itself keeps it, so neither jump needs a POP.
    JumpLabel top;
    JumpLabel out;
};
struct ParserFrame {
    JumpLabel exit = 0;
    // Each enclosing `for` adds 2, the other loops 0; inside two nested `for` loops it is 4. Exit
    // emits that many POPs.
    int32_t forValues = 0;
    std::vector<ParserLoop> loops;
};

// Parses one module. By convention a parsing method is entered with the first token of its
// construct current, unless its caller has already consumed the leading word or name, and it
// leaves the token after the construct current.
class ModuleParser {
public:
    // Items follow each other without a separator of their own, since each one consumes its
    // closing semicolon.
    void Module() {
        while (Lexer.token != TokEndOfFile) Item();
    }

private:
    // One level deeper while it lives; past the limit a compile error at the current line.
    class Nesting {
    public:
        // Statements, expressions, functions and prefix operators count on the same depth: the
        // 500th level open at once still passes, the 501st raises the error.
        explicit Nesting(int32_t& depth) : depth_(depth) {
            if (++depth_ > kParserMaxNesting)
                ZORL_compile_error("program nested more than " + std::to_string(kParserMaxNesting) + " levels deep");
        }
        ~Nesting() { --depth_; }
        // A copy would lower the shared depth a second time when it is destroyed.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int32_t& depth_;
    };

    // Reads the lexer live, so the answer changes with every Next; whatever is needed from a token
    // must be taken before moving on.
    int32_t Tok() const { return Lexer.token; }
    static void Next() { ZORL_next_token(); }
    void Expect(int32_t token) {
        if (Tok() != token) ParserExpectedA(token);
        Next();
    }
    // Both spellings assign where a statement expects an assignment, while inside an expression
    // "=" compares. So `a = b = c` stores the result of comparing b with c in a.
    bool IsAssign() const { return Tok() == TokAssign || Tok() == TokEqual; }

    // Module items.

    void Item() {
        switch (Tok()) {
            case TokStarting:
            case TokFinal: Block(); return;
            case TokCampaign: ZORL_compile_error("'campaign' block in mission module");
            case TokGlobal: ZORL_compile_error("'global' definition in mission module");
            case TokTrigger:
            case TokEvery:
            case TokDo: Trigger(); return;
            case TokOn: Handler(); return;
            case TokFunction: Function(false); return;
            case TokVar:
                Next();
                // At this point scope_ is the module scope, because each block or function has
                // closed its own scope before the next item.
                NameList(scope_);
                return;
            case TokExport:
                Next();
                if (Tok() == TokFunction) {
                    Function(true);
                } else {
                    // Exported names go into the parent of the module scope instead of the module
                    // scope itself.
                    NameList(parserScopes.exports);
                }
                return;
            default: ZORL_compile_error("definition or trigger expected but '" + Lexer.text + "' found");
        }
    }

    // IDENT { , IDENT } ; as variables of the scope.
    void NameList(ZorlScope* target) {
        // At least one name is required, and a comma must be followed by another.
        for (;;) {
            if (Tok() != TokIdentifier) ParserExpectedA(TokIdentifier);
            ZORL_declare(Lexer.text, IdentVariable, target);
            Next();
            if (Tok() != TokComma) break;
            Next();
        }
        Expect(TokSemicolon);
    }

    // A new block: its record, its scope under the module scope.
    ScriptBlock* NewBlock(std::unique_ptr<ScriptBlock>& slot) {
        // The slot owns the block; the returned pointer stays good because the block lives on the
        // heap. The recorded line is that of the current token, so this is called before moving
        // past it: the keyword of a block or trigger, the event name of a handler.
        slot = std::make_unique<ScriptBlock>();
        slot->sourceFile = CurrentSourceNumber();
        slot->sourceLine = Lexer.line;
        NoteCompiledBlock(*slot);
        return slot.get();
    }

    void Block() {
        CodeImage& image = CompilingImage();
        const bool starting = Tok() == TokStarting;
        std::unique_ptr<ScriptBlock>& slot = starting ? image.startingBlock : image.finalBlock;
        // Checked before NewBlock, which would otherwise replace the block already stored in the
        // slot.
        if (slot) ZORL_compile_error(starting ? "'starting' block redefined" : "'final' block redefined");
        ScriptBlock* block = NewBlock(slot);
        Next();
        OpenScope();
        block->entry = CodeHere();
        const JumpLabel begin = NewLabel();
        // Functions declared inside the block emit their code right here, so execution has to jump
        // over them to reach the body.
        EmitJump(Op::GO, begin);
        Declarations();
        DefineLabel(begin);
        // Read only after Declarations, which may still add variables to the scope.
        const int32_t locals = scope_->variableCount;
        AllocateLocals(locals);
        BlockBody();
        ReleaseLocals(locals);
        Emit(Op::END);
        CloseScope();
        Expect(TokSemicolon);
    }

    // The code runs in this order: the condition with a jump to `skip` when it is false, a jump
    // over nested functions, DISABLE, the locals, the body, the release of the locals, and END.
    // Period, condition and mark are all optional, so a plain `do` is a trigger as well.
    void Trigger() {
        CodeImage& image = CompilingImage();
        image.triggers.emplace_back();
        ScriptBlock* block = NewBlock(image.triggers.back());
        if (Tok() == TokEvery) {
            Next();
            if (Tok() != TokInteger) ZORL_compile_error("integer constant expected after EVERY");
            block->period = Lexer.intValue;
            Next();
            // The offset is optional: `every 10 + 3` gives period 10 and offset 3, while `every
            // 10` leaves the offset as the new block has it.
            if (Tok() == TokPlus) {
                Next();
                if (Tok() != TokInteger) ZORL_compile_error("integer constant expected in offset after EVERY");
                block->offset = Lexer.intValue;
                Next();
            }
        }
        OpenScope();
        block->entry = CodeHere();
        const JumpLabel skip = NewLabel();
        if (Tok() == TokTrigger) {
            Next();
            Expression();
            EmitJump(Op::IFFALSE, skip);
        }
        Marked(*block);
        if (Tok() != TokDo) ParserExpectedD(TokDo, "command");
        Next();
        const JumpLabel begin = NewLabel();
        EmitJump(Op::GO, begin);
        Declarations();
        DefineLabel(begin);
        // Emitted ahead of the body, so an `enable` statement in the body executes after it.
        Emit(Op::DISABLE);
        const int32_t locals = scope_->variableCount;
        AllocateLocals(locals);
        BlockBody();
        ReleaseLocals(locals);
        // Placed behind the release, because the jump taken on a false condition comes before any
        // local was allocated.
        DefineLabel(skip);
        Emit(Op::END);
        CloseScope();
        Expect(TokSemicolon);
    }

    void Handler() {
        Next();
        if (Tok() != TokEvent) ParserExpectedA(TokEvent);
        const int32_t event = Lexer.intValue;
        CodeImage& image = CompilingImage();
        // Event numbers start at 1, the handler slots and EventNameTable at 0, hence the
        // subtraction here and below.
        std::unique_ptr<ScriptBlock>& slot = image.handlers[static_cast<size_t>(event) - 1];
        if (slot) ZORL_compile_error("Event '" + Lexer.text + "' redeclared");
        ScriptBlock* block = NewBlock(slot);
        Next();
        OpenScope();
        // The table fixes how many parameter names the handler must list. An event without
        // parameters takes no parentheses, so a "(" there fails at the check for `do`.
        const int32_t params = EventNameTable[static_cast<size_t>(event) - 1].params;
        if (params > 0) {
            Expect(TokLeftParen);
            for (int32_t k = 0; k < params; ++k) {
                if (Tok() != TokIdentifier) ParserExpectedA(TokIdentifier);
                ZORL_declare(Lexer.text, IdentVariable, scope_);
                Next();
                if (k + 1 < params) Expect(TokComma);
            }
            Expect(TokRightParen);
        }
        Marked(*block);
        Expect(TokDo);
        block->entry = CodeHere();
        const JumpLabel begin = NewLabel();
        EmitJump(Op::GO, begin);
        Declarations();
        DefineLabel(begin);
        const int32_t locals = scope_->variableCount;
        // The parameters are declared in the same scope and counted in `locals`, but space is made
        // only for the rest, while the release covers both. With 2 parameters and 1 variable, one
        // value is pushed and three are released.
        AllocateLocals(locals - params);
        BlockBody();
        ReleaseLocals(locals);
        Emit(Op::END);
        CloseScope();
        Expect(TokSemicolon);
    }

    void Marked(ScriptBlock& block) {
        // Without the `marked` part nothing is consumed and the block keeps the mark it was
        // created with.
        if (Tok() != TokMarked) return;
        Next();
        if (Tok() != TokInteger) ZORL_compile_error("integer constant expected after MARKED");
        block.mark = Lexer.intValue;
        Next();
    }

    // The statement of a block, with `exit` going to the release of its locals.
    void BlockBody() {
        // The frame must exist before the statement is parsed, since `exit`, `break` and
        // `continue` look up their targets in it.
        frames_.emplace_back();
        frames_.back().exit = NewLabel();
        Statement();
        DefineLabel(frames_.back().exit);
        frames_.pop_back();
    }

    // Emits one LD_INT 0 and then one PPUSH per local, so three locals take four instructions and
    // each starts as 0.
    static void AllocateLocals(int32_t count) {
        if (count <= 0) return;
        Emit(Op::LD_INT, 0);
        for (int32_t k = 0; k < count; ++k) Emit(Op::PPUSH);
    }

    static void ReleaseLocals(int32_t count) {
        if (count > 0) Emit(Op::PPOPN, count);
    }

    void OpenScope() { scope_ = ZORL_new_scope(ScopeKindBlock, scope_); }
    // Only steps back to the parent. The closed scope is not freed here, as uses recorded inside
    // it were given a pointer to it; the whole tree is released by ZORL_drop_scopes.
    void CloseScope() { scope_ = scope_->parent; }

    // { var IDENT {, IDENT} ; | function }; `export` is refused.
    void Declarations() {
        // Stops without an error at the first token that starts no declaration; the caller decides
        // whether that token fits. Nested functions write their code immediately, which is why
        // blocks jump around this part.
        for (;;) {
            switch (Tok()) {
                case TokVar:
                    Next();
                    NameList(scope_);
                    break;
                case TokFunction: Function(false); break;
                case TokExport: ZORL_compile_error("'export' definition inside program block");
                default: return;
            }
        }
    }

    // Called with `function` current, after any `export` has been consumed. Parameters, `result`
    // and then the declared variables enter the new scope in that order, nested functions are
    // compiled next, and the function's own code comes last.
    void Function(bool exported) {
        const Nesting nesting(depth_);
        Next();
        if (Tok() != TokIdentifier) ParserExpectedA(TokIdentifier);
        // Declared before the new scope opens, so the name belongs to the enclosing scope, or to
        // the exports, and not to the function's own.
        ZorlIdent* function = ZORL_declare(Lexer.text, IdentFunction, exported ? parserScopes.exports : scope_);
        Next();
        OpenScope();
        // A local of an enclosing function is reached by the difference of the levels, which the code holds in 8
        // signed bits.
        if (scope_->level - kParserFirstLocalLevel > kParserMaxLevelDifference) {
            ZORL_compile_error("functions nested more than " + std::to_string(kParserMaxLevelDifference) +
                               " levels deep");
        }
        if (Tok() == TokLeftParen) {
            Next();
            // An empty pair of parentheses is accepted and means the same as none.
            if (Tok() != TokRightParen) {
                for (;;) {
                    const bool isVar = Tok() == TokVar;
                    if (isVar) {
                        Next();
                        if (Tok() != TokIdentifier) ParserExpectedA(TokIdentifier);
                    } else if (Tok() != TokIdentifier) {
                        ParserExpectedB(TokIdentifier, TokVar);
                    }
                    ZORL_declare(Lexer.text, isVar ? IdentVarParam : IdentVariable, scope_);
                    // One entry per parameter in source order; its size becomes paramCount below.
                    function->paramIsVar.push_back(isVar);
                    Next();
                    if (Tok() == TokRightParen) break;
                    if (Tok() != TokComma) ParserExpectedB(TokComma, TokRightParen);
                    Next();
                }
            }
            Next();
        } else if (Tok() != TokSemicolon) {
            ParserExpectedB(TokSemicolon, TokLeftParen);
        }
        Expect(TokSemicolon);
        function->paramCount = static_cast<int32_t>(function->paramIsVar.size());
        // Follows the parameters, so it is the first value AllocateLocals makes room for. A
        // function with parameters a and b and a variable c has four variables, two of them
        // parameters, and allocates two: `result` and c.
        const ZorlIdent* result = ZORL_declare("result", IdentVariable, scope_);

        std::vector<ParserFrame> outer;
        // The function starts with no frames, so its `exit`, `break` and `continue` cannot reach a
        // block or loop outside it.
        outer.swap(frames_);
        Declarations();
        // Taken after Declarations, so the code of nested functions lies in front of the entry and
        // needs no jump around it, unlike in a block.
        function->number = CodeHere();
        AllocateLocals(scope_->variableCount - function->paramCount);
        if (Tok() != TokBegin) ParserExpectedD(TokBegin, "definition");
        frames_.emplace_back();
        frames_.back().exit = NewLabel();
        Compound();
        DefineLabel(frames_.back().exit);
        // `exit` lands here too, so a function left early returns what `result` holds at that
        // time, 0 if nothing was assigned.
        Emit4(Op::LD_VAR, 0, result->number);
        Emit(Op::RET);
        // Restores the outer frames and drops the function's own frame, which moves into `outer`
        // and dies with it.
        frames_.swap(outer);
        CloseScope();
        Expect(TokSemicolon);
    }

    // Statements.

    void Compound() {
        // Skips `begin`. As a statement may be empty, both `begin end` and a semicolon right
        // before `end` are accepted.
        Next();
        Statement();
        for (;;) {
            if (Tok() == TokSemicolon) {
                Next();
                Statement();
            } else if (Tok() == TokEnd) {
                Next();
                return;
            } else {
                ParserExpectedD(TokEnd, "command");
            }
        }
    }

    void Statement() {
        const Nesting nesting(depth_);
        switch (Tok()) {
            case TokBegin: Compound(); return;
            case TokIf: If(); return;
            case TokWhile: While(); return;
            case TokRepeat: Repeat(); return;
            case TokFor: For(); return;
            case TokCase: Case(); return;
            case TokContinue:
            case TokBreak: LeaveLoop(); return;
            case TokExit: Exit(); return;
            case TokSync:
            case TokAsync:
                // The instruction has to be chosen before Next, because Tok would then show the
                // following token.
                Emit(Tok() == TokSync ? Op::SYNC : Op::ASYNC);
                Next();
                return;
            case TokEnable:
            case TokDisable: EnableDisable(); return;
            case TokMark:
                Next();
                Expression();
                Emit(Op::MARK);
                return;
            case TokIdentifier: NameStatement(); return;
            case TokGameVariable: GameVariableAssignment(); return;
            case TokBuiltin: {
                // A built-in is known by its number, so number 12 is recorded under the name
                // "@12". The line is saved before moving on, as the arguments may continue on
                // later lines.
                const std::string name = "@" + std::to_string(Lexer.intValue);
                const int32_t line = Lexer.line;
                Next();
                Call(UseBuiltin, name, line);
                return;
            }
            // Consumes nothing; a token that starts no statement is reported by the caller, for
            // example by Compound as "'end' or command expected".
            default: return;  // the empty statement
        }
    }

    void If() {
        Next();
        Expression();
        Expect(TokThen);
        const JumpLabel otherwise = NewLabel();
        EmitJump(Op::IFFALSE, otherwise);
        Statement();
        // An `else` goes to the nearest `if`, because the inner statement sees the token first: in
        // `if a then if b then x else y` it belongs to b.
        if (Tok() == TokElse) {
            Next();
            const JumpLabel after = NewLabel();
            EmitJump(Op::GO, after);
            DefineLabel(otherwise);
            Statement();
            DefineLabel(after);
        } else {
            DefineLabel(otherwise);
        }
    }

    void While() {
        Next();
        const JumpLabel top = NewLabel();
        const JumpLabel out = NewLabel();
        // `continue` and the end of the body both come back here, so the condition is evaluated
        // again before each pass.
        DefineLabel(top);
        Expression();
        Expect(TokDo);
        EmitJump(Op::IFFALSE, out);
        LoopBody(top, out, 0);
        EmitJump(Op::GO, top);
        DefineLabel(out);
    }

    // The body is a list of statements closed by `until` and needs no `begin`. A false condition
    // jumps back to `top`; a true one falls through to `out`, where `break` lands as well.
    void Repeat() {
        Next();
        const JumpLabel top = NewLabel();
        const JumpLabel out = NewLabel();
        DefineLabel(top);
        PushLoop(top, out, 0);
        Statement();
        for (;;) {
            if (Tok() == TokSemicolon) {
                Next();
                Statement();
            } else if (Tok() == TokUntil) {
                break;
            } else {
                ParserExpectedD(TokUntil, "command");
            }
        }
        PopLoop(0);
        Next();
        Expression();
        EmitJump(Op::IFFALSE, top);
        DefineLabel(out);
    }

    // Both forms keep two values on the evaluation stack during the loop: the address of the
    // variable and the list or bound. These are computed once, ahead of `top`, so the body cannot
    // change the number of passes by changing what they were computed from.
    void For() {
        Next();
        if (Tok() != TokIdentifier) ParserExpectedA(TokIdentifier);
        const std::string name = Lexer.text;
        const int32_t line = Lexer.line;
        Next();
        const JumpLabel top = NewLabel();
        const JumpLabel out = NewLabel();
        if (Tok() == TokIn) {
            Next();
            NameUse(name, UseAssign, line);
            Emit(Op::PUSH);
            Expression();
            Expect(TokDo);
            Emit(Op::PUSH);
            DefineLabel(top);
            Emit(Op::FOR_IN);
        } else if (IsAssign()) {
            Next();
            NameUse(name, UseAssign, line);
            Emit(Op::PUSH);
            // The address is needed twice, once for storing the start value and once for the loop
            // instruction to use in each pass.
            Emit(Op::DOUBLE);
            Expression();
            if (Tok() != TokTo && Tok() != TokDownto) ParserExpectedB(TokTo, TokDownto);
            const bool up = Tok() == TokTo;
            Next();
            // The start is stored one step short, since FOR_TO or FOR_DOWNTO at `top` also runs
            // before the first pass. `for i := 1 to 3` stores 0 first, `for i := 3 downto 1`
            // stores 4.
            Emit(up ? Op::DEC : Op::INC);
            Emit(Op::ST_TO_ADDR);
            Expression();
            Expect(TokDo);
            Emit(Op::PUSH);
            DefineLabel(top);
            Emit(up ? Op::FOR_TO : Op::FOR_DOWNTO);
        } else {
            ParserExpectedC(TokIn, TokEqual, TokAssign);
        }
        EmitJump(Op::IFFALSE, out);
        // The 2 stands for the two values held on the stack and must agree with the two POPs at
        // `out`.
        LoopBody(top, out, 2);
        EmitJump(Op::GO, top);
        DefineLabel(out);
        // `break` jumps to `out`, just in front of these, so both ways of ending the loop clear
        // the address and the list or bound.
        Emit(Op::POP);
        Emit(Op::POP);
    }

    ParserFrame& Frame() {
        // Statements stand only in blocks and functions, which open a frame.
        TREV_ASSERT(!frames_.empty(), "a statement outside a block");
        return frames_.back();
    }

    // PopLoop must get the same `values`, or the count that Exit uses drifts.
    void PushLoop(JumpLabel top, JumpLabel out, int32_t values) {
        Frame().loops.push_back({top, out});
        Frame().forValues += values;
    }
    void PopLoop(int32_t values) {
        Frame().loops.pop_back();
        Frame().forValues -= values;
    }
    void LoopBody(JumpLabel top, JumpLabel out, int32_t values) {
        PushLoop(top, out, values);
        Statement();
        PopLoop(values);
    }

    // The selector is on the evaluation stack only while the labels are tested: each alternative's statement and
    // the `else` begin with its POP, so `break`, `continue` and `exit` inside them find the stack as the enclosing
    // loops left it.
    void Case() {
        Next();
        Expression();
        Expect(TokOf);
        Emit(Op::PUSH);
        const JumpLabel after = NewLabel();
        bool sawElse = false;
        while (Tok() != TokEnd) {
            // `else` has to be the last alternative: once it was seen, anything other than `end`
            // is an error.
            if (sawElse) ZORL_compile_error("'else' used twice in case command");
            if (Tok() == TokElse) {
                Next();
                Emit(Op::POP);
                Statement();
                Expect(TokSemicolon);
                sawElse = true;
                continue;
            }
            const JumpLabel match = NewLabel();
            for (;;) {
                Emit(Op::DOUBLE);
                Expression();
                if (Tok() == TokRange) {
                    // A range tests the lower limit first and skips the upper test when that
                    // fails. For 3..5, selector 4 passes both tests and jumps to `match`, 1 stops
                    // at the first and 7 fails the second; both then go on to the next label.
                    Next();
                    const JumpLabel skip = NewLabel();
                    Emit(Op::GREATEREQUAL);
                    EmitJump(Op::IFFALSE, skip);
                    Emit(Op::DOUBLE);
                    Expression();
                    Emit(Op::LESSEQUAL);
                    EmitJump(Op::IFTRUE, match);
                    DefineLabel(skip);
                } else {
                    Emit(Op::EQUAL);
                    EmitJump(Op::IFTRUE, match);
                }
                if (Tok() != TokComma) break;
                Next();
            }
            Expect(TokColon);
            const JumpLabel next = NewLabel();
            // Reached when no label of this alternative matched; the selector is still on the
            // stack for the next one.
            EmitJump(Op::GO, next);
            DefineLabel(match);
            Emit(Op::POP);
            Statement();
            // The semicolon is required after each alternative, also after the last one before
            // `end`.
            Expect(TokSemicolon);
            EmitJump(Op::GO, after);
            DefineLabel(next);
        }
        // Clears the selector when nothing matched. An `else` has already done so, and matched
        // alternatives jump to `after`, behind this POP.
        if (!sawElse) Emit(Op::POP);
        Next();
        DefineLabel(after);
    }

    void LeaveLoop() {
        const bool isBreak = Tok() == TokBreak;
        // The empty case is tested first because Frame asserts that a frame exists. Only the
        // innermost loop is left or continued.
        if (frames_.empty() || Frame().loops.empty())
            ZORL_compile_error(isBreak ? "command 'break' outside of loop" : "command 'continue' outside of loop");
        const ParserLoop& loop = Frame().loops.back();
        EmitJump(Op::GO, isBreak ? loop.out : loop.top);
        Next();
    }

    void Exit() {
        if (frames_.empty()) ZORL_compile_error("command 'exit' outside of program block");
        // The jump bypasses the POPs at the end of each enclosing `for`, so their values are
        // removed here: 4 POPs inside two nested `for` loops, none inside `while` or `repeat`.
        for (int32_t k = 0; k < Frame().forValues; ++k) Emit(Op::POP);
        EmitJump(Op::GO, Frame().exit);
        Next();
    }

    void EnableDisable() {
        const bool enable = Tok() == TokEnable;
        Next();
        // With parentheses the command takes an expression and uses the marked form of the
        // instruction; without them it uses the plain form.
        if (Tok() == TokLeftParen) {
            Next();
            Expression();
            Expect(TokRightParen);
            Emit(enable ? Op::ENABLE_MARKED : Op::DISABLE_MARKED);
        } else {
            Emit(enable ? Op::ENABLE : Op::DISABLE);
        }
    }

    // IDENT := expression, or a call of IDENT.
    void NameStatement() {
        const std::string name = Lexer.text;
        const int32_t line = Lexer.line;
        Next();
        if (IsAssign()) {
            Next();
            NameUse(name, UseAssign, line);
            // The target's address is saved before the right side is evaluated, which is the order
            // ST_TO_ADDR is given its operands in.
            Emit(Op::PUSH);
            Expression();
            Emit(Op::ST_TO_ADDR);
            return;
        }
        Call(UseCall, name, line);
    }

    void GameVariableAssignment() {
        const int32_t number = Lexer.intValue;
        Next();
        if (!IsAssign()) ParserExpectedB(TokEqual, TokAssign);
        Next();
        // The lexer already knows the variable's number, so the address is emitted directly and no
        // use is recorded.
        Emit4(Op::LD_ADDR_TVVAR, number, 0);
        Emit(Op::PUSH);
        Expression();
        Emit(Op::ST_TO_ADDR);
    }

    // Records the use in the current scope and emits its NOP4 right after, so a use and its
    // instruction stay paired. The parser itself does not check here that the name is declared.
    tuse* NameUse(const std::string& name, int32_t kind, int32_t line) {
        tuse* use = ZORL_add_use(scope_, name, kind, line);
        EmitNop4();
        return use;
    }

    // [ ( arguments ) ] after the name of a call: each argument followed by PPUSH, then the call's use. An argument
    // that is a bare name is told which call and position it stands in (for `var` parameters).
    void Call(int32_t kind, const std::string& name, int32_t line) {
        std::vector<bool> byRef;
        std::vector<tuse*> names;
        if (Tok() == TokLeftParen) {
            Next();
            if (Tok() != TokRightParen) {
                for (;;) {
                    const bool bare = Expression();
                    Emit(Op::PPUSH);
                    byRef.push_back(bare);
                    // Taken at once, since the next argument may overwrite lastName_.
                    names.push_back(bare ? lastName_ : nullptr);
                    if (Tok() == TokRightParen) break;
                    if (Tok() != TokComma) ParserExpectedB(TokComma, TokRightParen);
                    Next();
                }
            }
            Next();
        }
        tuse* call = NameUse(name, kind, line);
        // Counted before byRef is moved away in the next line.
        call->argCount = static_cast<int32_t>(byRef.size());
        call->argByRef = std::move(byRef);
        for (size_t k = 0; k < names.size(); ++k) {
            if (names[k] == nullptr) continue;
            // Possible only now that the call's use exists; it relies on the pointers to earlier
            // uses staying valid while more uses are added.
            names[k]->enclosingCall = call;
            names[k]->argPosition = static_cast<int32_t>(k) + 1;
        }
    }

    // Expressions. Each returns whether what it parsed is a bare name (an identifier or a game variable alone),
    // whose use is then `lastName_`.

    bool Expression() {
        const Nesting nesting(depth_);
        return Level(0);
    }

    // Handles the operators of one priority and leaves tighter ones to level k + 1. `2 + 3 * 4`
    // reads 2 at the 600 level, then `3 * 4` as the right operand, then emits PLUS. The loop
    // groups to the left: `8 - 3 - 2` is (8 - 3) - 2 = 3.
    bool Level(size_t k) {
        if (k == kParserLevels.size()) return Operand();
        const int32_t priority = kParserLevels[k];
        bool bare = false;
        const auto prefix = std::find_if(std::begin(kParserPrefix), std::end(kParserPrefix),
                                         [&](const auto& o) { return o.token == Tok() && o.priority == priority; });
        if (prefix != std::end(kParserPrefix)) {
            // Counted here because the recursion does not pass through Expression, so a long row
            // of prefix operators would otherwise escape the limit.
            const Nesting nesting(depth_);
            Next();
            // Parses at the same level, so the operand takes in operators of equal priority: `not
            // a in b` means not (a in b), while `-a * b` negates only a.
            Level(k);
            Emit(prefix->op);
        } else {
            bare = Level(k + 1);
        }
        for (;;) {
            const auto binary = std::find_if(std::begin(kParserBinary), std::end(kParserBinary),
                                             [&](const auto& o) { return o.token == Tok() && o.priority == priority; });
            if (binary == std::end(kParserBinary)) return bare;
            Next();
            Emit(Op::PUSH);
            // The right operand starts one level higher, which leaves a following operator of
            // equal priority to this loop.
            Level(k + 1);
            Emit(binary->op);
            bare = false;
        }
    }

    bool Operand() {
        bool bare = Primary();
        // A "[" after a primary is an index, while at the start of one it opens a list. Indexes
        // chain, as in `a[1][2]`, and an indexed value no longer counts as a bare name.
        while (Tok() == TokLeftBracket) {
            Next();
            Emit(Op::PUSH);
            Expression();
            Expect(TokRightBracket);
            Emit(Op::ARRAY);
            bare = false;
        }
        return bare;
    }

    bool Primary() {
        // Cases that `break` leave their single token to the Next at the end; those that return
        // have consumed all of theirs already.
        switch (Tok()) {
            case TokString: EmitString(Lexer.text); break;
            case TokTrue:
            case TokFalse: Emit(Op::LD_INT, Tok() == TokTrue ? 1 : 0); break;
            case TokInteger: Emit(Op::LD_INT, Lexer.intValue); break;
            case TokReal: EmitReal(Lexer.realValue); break;
            case TokLeftParen:
                Next();
                Expression();
                Expect(TokRightParen);
                return false;
            case TokLeftBracket: ListLiteral(); return false;
            case TokGameVariable: {
                // Shares the "@" form with built-ins, but the kind of the use, UseValue against
                // UseBuiltin, tells the two apart.
                const std::string name = "@" + std::to_string(Lexer.intValue);
                const int32_t line = Lexer.line;
                Next();
                lastName_ = NameUse(name, UseValue, line);
                return true;
            }
            case TokBuiltin: {
                const std::string name = "@" + std::to_string(Lexer.intValue);
                const int32_t line = Lexer.line;
                Next();
                Call(UseBuiltin, name, line);
                return false;
            }
            case TokIdentifier: {
                const std::string name = Lexer.text;
                const int32_t line = Lexer.line;
                Next();
                // Only the parenthesis makes this a call; otherwise the name is a bare value and
                // may later be linked to an enclosing call.
                if (Tok() == TokLeftParen) {
                    Call(UseCall, name, line);
                    return false;
                }
                lastName_ = NameUse(name, UseValue, line);
                return true;
            }
            default: ZORL_compile_error("Expression expected");
        }
        Next();
        return false;
    }

    // [ e1, ..., en ] with an optional comma after the last: e1 PUSH ... en PUSH, EMPTY, n times LIST.
    void ListLiteral() {
        Next();
        // The count decides how many LIST instructions follow, so `[]` gives EMPTY alone and `[a,
        // b]` ends in EMPTY, LIST, LIST.
        int32_t count = 0;
        while (Tok() != TokRightBracket) {
            Expression();
            Emit(Op::PUSH);
            ++count;
            if (Tok() == TokRightBracket) break;
            if (Tok() != TokComma) ParserExpectedB(TokComma, TokRightBracket);
            Next();
        }
        Next();
        Emit(Op::EMPTY);
        for (int32_t k = 0; k < count; ++k) Emit(Op::LIST);
    }

    // The innermost open scope. It is read from parserScopes when the parser is constructed, so
    // the scopes have to exist by then.
    ZorlScope* scope_ = parserScopes.module;
    std::vector<ParserFrame> frames_;
    // Meaningful only right after an expression method has returned true.
    tuse* lastName_ = nullptr;
    int32_t depth_ = 0;
};

}  // namespace

// The tree's pointers go stale when the scopes are dropped or made again, so they should not be
// kept beyond that.
const ZorlScopeTree& CompilerScopes() {
    return parserScopes;
}

// Drops an earlier tree first, then builds from the outside in, because each scope needs its
// parent: module under exports under global.
void ZORL_make_scopes() {
    ZORL_drop_scopes();
    parserScopes.global = ZORL_new_scope(ScopeKindGlobal, nullptr);
    parserScopes.exports = ZORL_new_scope(ScopeKindExport, parserScopes.global);
    parserScopes.module = ZORL_new_scope(ScopeKindModule, parserScopes.exports);
}

void ZORL_drop_scopes() {
    ZORL_free_scopes(parserScopes.global);
    // Clears the pointers to the freed scopes, which ZORL_parse_module checks before it starts.
    parserScopes = ZorlScopeTree{};
}

// Returns true whenever it returns; a failed parse leaves by exception. The first token must
// already be current, as ZORL_open_source arranges.
bool ZORL_parse_module(std::string_view name) {
    TREV_ASSERT(name == CurrentSourceName(), "a module parsed under another name than its source's");
    TREV_ASSERT(parserScopes.module != nullptr, "a module parsed without scopes");
    ModuleParser parser;
    parser.Module();
    return true;
}

}  // namespace zorl
