// Every message with which the compiler refuses a mission source, in full: the source, the line and the text.
#include <gtest/gtest.h>

#include <string>

#include "script/script_events.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

using CompileMessagesTest = CompileTest;

// The text is compared whole, so a change in wording, quoted token or line number shows here. An
// "expected but found" message quotes the token at which parsing stopped, or end_of_file when the
// source ran out. The second unitdestroyed handler clashes with UnitDestroyed, so event names
// match without regard to case, and the message keeps the spelling of the later one.
TEST_F(CompileMessagesTest, EachRefusedSourceGivesItsMessage) {
    // Some rows pin less obvious choices. A starting block ends at its semicolon, so in "starting
    // ; x" the x is read as a new module item, while "x := 1 x := 2" still lacks the semicolon of
    // the first statement. A label after else gives the same message as a second else. A redefined
    // variable is named with its scope, as $main:a.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        // module items
        {"x := 1;", "Compiling error at main line 1: definition or trigger expected but 'x' found!"},
        {"campaign x := 1;", "Compiling error at main line 1: 'campaign' block in mission module!"},
        {"global g;", "Compiling error at main line 1: 'global' definition in mission module!"},
        {"starting ; starting ;", "Compiling error at main line 1: 'starting' block redefined!"},
        {"final ; final ;", "Compiling error at main line 1: 'final' block redefined!"},
        {"var a, a;", "Compiling error at main line 1: identifier redefined '$main:a'!"},
        {"var a", "Compiling error at main line 1: ';' expected but 'end_of_file' found!"},
        {"starting export e; ;", "Compiling error at main line 1: 'export' definition inside program block!"},
        // triggers and handlers
        {"every x do ;", "Compiling error at main line 1: integer constant expected after EVERY!"},
        {"every 5 + y do ;", "Compiling error at main line 1: integer constant expected in offset after EVERY!"},
        {"every 5 marked z do ;", "Compiling error at main line 1: integer constant expected after MARKED!"},
        {"trigger 1 begin end;", "Compiling error at main line 1: 'do' or command expected but 'begin' found!"},
        {"on Foo do ;", "Compiling error at main line 1: 'tv_event' expected but 'Foo' found!"},
        {"on UnitDestroyed do ;", "Compiling error at main line 1: '(' expected but 'do' found!"},
        {"on VehicleConstructed(a) do ;", "Compiling error at main line 1: ',' expected but ')' found!"},
        {"on UnitDestroyed(a, b) do ;", "Compiling error at main line 1: ')' expected but ',' found!"},
        {"on UnitDestroyed(u) x := u;", "Compiling error at main line 1: 'do' expected but 'x' found!"},
        {"on UnitDestroyed(u) do ; on unitdestroyed(v) do ;",
         "Compiling error at main line 1: Event 'unitdestroyed' redeclared!"},
        // functions
        {"function 5;", "Compiling error at main line 1: 'identifier' expected but '5' found!"},
        {"function f x;", "Compiling error at main line 1: ';' or '(' expected but 'x' found!"},
        {"function f(a b); begin end;", "Compiling error at main line 1: ',' or ')' expected but 'b' found!"},
        {"function f(5); begin end;", "Compiling error at main line 1: 'identifier' or 'var' expected but '5' found!"},
        {"function f; x := 1;", "Compiling error at main line 1: 'begin' or definition expected but 'x' found!"},
        // statements
        {"starting for i to 3 do ;", "Compiling error at main line 1: 'in', '=' or ':=' expected but 'to' found!"},
        {"starting for i := 1 do ;", "Compiling error at main line 1: 'to' or 'downto' expected but 'do' found!"},
        {"starting for i in [] ;", "Compiling error at main line 1: 'do' expected but ';' found!"},
        {"starting tick 5;", "Compiling error at main line 1: '=' or ':=' expected but '5' found!"},
        {"starting if 1 do ;", "Compiling error at main line 1: 'then' expected but 'do' found!"},
        {"starting while 1 then ;", "Compiling error at main line 1: 'do' expected but 'then' found!"},
        {"starting begin x := 1 y := 2 end;",
         "Compiling error at main line 1: 'end' or command expected but 'y' found!"},
        {"starting repeat x := 1 y := 2 until 1;",
         "Compiling error at main line 1: 'until' or command expected but 'y' found!"},
        {"starting case 1 do end;", "Compiling error at main line 1: 'of' expected but 'do' found!"},
        {"starting case 1 of 1 ; end;", "Compiling error at main line 1: ':' expected but ';' found!"},
        {"starting case 1 of else ; else ; end;", "Compiling error at main line 1: 'else' used twice in case command!"},
        {"starting case 1 of else ; 2: ; end;", "Compiling error at main line 1: 'else' used twice in case command!"},
        {"starting break;", "Compiling error at main line 1: command 'break' outside of loop!"},
        {"starting continue;", "Compiling error at main line 1: command 'continue' outside of loop!"},
        {"starting ; x", "Compiling error at main line 1: definition or trigger expected but 'x' found!"},
        {"starting x := 1 x := 2;", "Compiling error at main line 1: ';' expected but 'x' found!"},
        // expressions
        {"starting x := a = not b;", "Compiling error at main line 1: Expression expected!"},
        {"starting x := (1;", "Compiling error at main line 1: ')' expected but ';' found!"},
        {"starting x := [1 2];", "Compiling error at main line 1: ',' or ']' expected but '2' found!"},
        {"starting x := y[1;", "Compiling error at main line 1: ']' expected but ';' found!"},
        {"starting DebugLog(1;", "Compiling error at main line 1: ',' or ')' expected but ';' found!"},
        {"starting f(1, );", "Compiling error at main line 1: Expression expected!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The list lives for one pass of the loop, so each case compiles its own source, under the
        // name main that the messages carry.
        fixtures::ScriptSources one;
        one.Add("main", c.source);
        EXPECT_EQ(CompileMessage(), c.message);
        EXPECT_FALSE(ScriptsLoaded);
    }
}

// A message names the source and line where the token stands, after the lines and sources before it.
TEST_F(CompileMessagesTest, MessagesNameTheSourceAndLineOfTheToken) {
    const struct {
        const char* second;
        const char* message;
    } cases[] = {
        {"var a;\n\nstarting x := ;", "Compiling error at second line 3: Expression expected!"},
        {"starting\nbegin\n  x := 1\n  y := 2\nend;",
         "Compiling error at second line 4: 'end' or command expected but 'y' found!"},
        {"{ a comment\nover two lines }\n// and one\nstarting x := 'a\nb' + ;",
         "Compiling error at second line 5: Expression expected!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        fixtures::ScriptSources two;
        // Two sources may each declare var a: the first row repeats it in the second source and is
        // refused only for its missing expression, not as a redefinition.
        two.Add("main", "var a;\nexport b;\n").Add("second", c.second);
        EXPECT_EQ(CompileMessage(), c.message);
    }
}

// Sources past what the compiler can hold are refused with the limit, the source and the line, never with a crash
// or a later refusal of the image; sources at the limits compile.
TEST_F(CompileMessagesTest, SourcesPastTheCompilersLimitsGiveTheLimitAndTheirLine) {
    auto times = [](std::string_view text, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += text;
        return out;
    };
    // Both ends are included: the stem v with 1 and 3 gives "v1, v2, v3", so the list holds last -
    // first + 1 names.
    auto names = [](const char* stem, int first, int last) {
        std::string out;
        for (int k = first; k <= last; ++k) out += (k > first ? ", " : "") + std::string(stem) + std::to_string(k);
        return out;
    };
    // Functions nested `depth` levels inside the first, the innermost using a local of the first.
    auto nested = [](int depth) {
        // For depth 1 this gives f0 with its variable a, then f1, the body of f1 that sets a, and
        // the empty body of f0. Bodies close from the inside out, so the innermost one must be
        // followed by exactly depth more. f0 is the outermost and does not count as a level.
        std::string out = "function f0; var a;";
        for (int k = 1; k <= depth; ++k) out += " function f" + std::to_string(k) + ";";
        out += " begin a := 1; end;";
        for (int k = 1; k <= depth; ++k) out += " begin end;";
        return out;
    };
    // One limit covers parentheses, lists, blocks, calls, indexes, chains of minus or not, and
    // nested if, so those rows share this message.
    const std::string nesting = "Compiling error at main line 3: program nested more than 500 levels deep!";
    // Parameters count as locals. The bound of 2048 is also the highest local variable number that
    // ValidateCodeImage accepts, so a source that passes here cannot fail there for that number.
    const std::string locals =
        "Compiling error at main line 3: more than 2048 local variables in one block or function!";
    // An empty message means that the source must compile. The function rows fix their limit
    // exactly, 127 accepted and 128 refused, and 127 is also the highest local variable level the
    // image check takes. The nesting rows accept 450 against a limit of 500, and the locals jump
    // from 2,048 to 2,100, so those rows do not show the exact step at which refusal starts.
    const struct {
        const char* name;
        std::string code;  // line 3 of the source
        std::string message;
    } cases[] = {
        {"10,000 nested (", "starting x := " + times("(", 10000) + "1" + times(")", 10000) + ";", nesting},
        {"6,000 nested [", "starting x := " + times("[", 6000) + times("]", 6000) + ";", nesting},
        {"20,000 nested begin", "starting " + times("begin ", 20000) + times("end ", 20000) + ";", nesting},
        {"nested calls", "starting " + times("DebugLog(", 5000) + "1" + times(")", 5000) + ";", nesting},
        {"nested indexes", "starting x := x" + times("[x", 5000) + times("]", 5000) + ";", nesting},
        {"a chain of minus signs", "starting x := " + times("- ", 10000) + "1;", nesting},
        {"a chain of not", "starting x := " + times("not ", 10000) + "1;", nesting},
        {"nested if", "starting " + times("if 1 then ", 5000) + "x := 1;", nesting},
        {"a chain of 50,000 time constants", "starting x := " + times("1$", 50000) + "1;",
         "Compiling error at main line 3: Time constant error!"},
        {"2,100 locals of a block", "starting var " + names("v", 1, 2100) + "; ;", locals},
        {"2,100 parameters", "function f(" + names("p", 1, 2100) + "); begin end;", locals},
        {"functions 128 levels inside the first", nested(128),
         "Compiling error at main line 3: functions nested more than 127 levels deep!"},
        // At the limits.
        {"450 nested (", "starting x := " + times("(", 450) + "1" + times(")", 450) + ";", ""},
        {"450 nested begin", "starting " + times("begin ", 450) + times("end ", 450) + ";", ""},
        {"2,048 locals", "starting var " + names("v", 1, 2048) + "; v2048 := 1;", ""},
        {"functions 127 levels inside the first", nested(127), ""},
        {"a time constant", "starting x := 1$30;", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ScriptSources one;
        one.Add("main", "var x;\n\n" + c.code + "\n");
        EXPECT_EQ(CompileMessage(), c.message);
        // The flag must agree with the message: set for the rows that expect none, clear for the
        // refused ones.
        EXPECT_EQ(ScriptsLoaded, c.message.empty());
    }
}

}  // namespace
}  // namespace zorl::testing
