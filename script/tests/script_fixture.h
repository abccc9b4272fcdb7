// A clean script runtime for each test: neutral hooks, fault reports captured, and a check that every string
// record and list node a test made was released again.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "script/code_image.h"
#include "script/compile_mission.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "script/values.h"
#include "tests/fixtures/code_builder.h"
#include "tests/fixtures/script_sources.h"
#include "world/world_reset.h"

namespace zorl::testing {

using fixtures::CodeBuilder;

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() {
        ResetScriptRuntime();
        ResetScriptHooks();
        storage_ = ValueStorageInUse();
        SetRuntimeErrorSink([this](const std::string& line) { faults.push_back(line); });
    }
    ~ScriptTest() override {
        ResetScriptRuntime();
        ResetScriptHooks();
        EXPECT_EQ(ValueStorageInUse(), storage_) << "string records or list nodes were not released";
    }

    // An image of `code` whose starting block begins at address 0.
    static CodeImage ImageOf(const CodeBuilder& code) {
        CodeImage image;
        image.code = code.Finish();
        image.startingBlock = std::make_unique<ScriptBlock>();
        return image;
    }

    // Installs the image with its variables allocated.
    static void Install(CodeImage image) {
        InstallCodeImage(std::move(image));
        AllocScriptVariables();
    }

    // A live thread at `block` (the starting block by default), appended to the thread list.
    static tscriptthread& Start(ScriptBlock* block = nullptr) {
        tscriptthread* t = alloc_thread();
        thread_start(*t, block != nullptr ? *block : *MutableScriptImage().startingBlock);
        return *t;
    }

    // Installs `code`, runs one thread from address 0 until it ends or waits, and returns it.
    tscriptthread& Run(const CodeBuilder& code) {
        Install(ImageOf(code));
        tscriptthread& t = Start();
        ZORL_run_threads(&t);
        return t;
    }

    std::vector<std::string> faults;

private:
    int64_t storage_ = 0;
};

// A script test that compiles the sources it adds to `sources` through the compile driver, with the game's built-in
// and game-variable tables; the scripts are freed again at the end.
class CompileTest : public ScriptTest {
protected:
    CompileTest() {
        world::ResetWorldState();
        InstallScriptTables();
        SetScriptMission("test");
    }
    ~CompileTest() override {
        ZORL_free_all();
        ZORL_forget_sources();
        SetScriptMission("");
        world::ResetWorldState();
    }

    // Compiles the mission; the message of the compile or link error it raises, empty when none.
    static std::string CompileMessage() {
        try {
            ZORL_compile_mission();
        } catch (const CompileError& e) {
            return e.what();
        }
        return {};
    }

    fixtures::ScriptSources sources;
};

// A value written in a short notation, released with the holder:
//   -  empty        7, -3  integers      2.5, 1e20, nan  reals      'abc'  a string      [1,'a',[2.5]]  a list
//   G1, X2, M3, T4  references to a global, exported, module or game variable
//   L2:4  a reference to local 4 two levels out, resolved where it is used; L0:4@7 one made in the frame based at 7
class Val {
public:
    explicit Val(std::string_view text) : v{} {
        size_t at = 0;
        Parse(text, at, v);
        if (at != text.size()) throw std::invalid_argument("trailing text in value: " + std::string(text));
    }
    ~Val() { finalize_var(v); }
    Val(const Val&) = delete;
    Val& operator=(const Val&) = delete;
    std::string Text() const { return var_to_string(v); }
    tvar v;

private:
    static void Parse(std::string_view text, size_t& at, tvar& out) {
        char c = at < text.size() ? text[at] : '\0';
        if (c == '-' && (at + 1 == text.size() || text[at + 1] == ',' || text[at + 1] == ']')) {
            ++at;
        } else if (c == '\'') {
            size_t end = text.find('\'', at + 1);
            set_var_string(out, new_str_rec(text.substr(at + 1, end - at - 1)));
            at = end + 1;
        } else if (c == '[') {
            set_var_empty_list(out);
            ListNode* cursor = nullptr;
            ++at;
            while (text[at] != ']') {
                tvar element{};
                Parse(text, at, element);
                list_append_var(out, cursor, element);
                finalize_var(element);
                if (text[at] == ',') ++at;
            }
            ++at;
        } else if (std::string_view("GXMT").find(c) != std::string_view::npos && c != '\0') {
            static const int8_t scopes[] = {ScopeGlobal, ScopeExport, ScopeModule, ScopeGameVar};
            int8_t scope = scopes[std::string_view("GXMT").find(c)];
            ++at;
            set_var_ref(out, scope, Number(text, at));
        } else if (c == 'L') {
            ++at;
            int32_t level = Number(text, at);
            ++at;  // ':'
            int32_t index = Number(text, at);
            if (at < text.size() && text[at] == '@') {
                ++at;
                set_var_local_ref(out, static_cast<int8_t>(level), index, Number(text, at));
            } else {
                set_var_ref(out, static_cast<int8_t>(level), index);
            }
        } else {
            size_t end = text.find_first_of(",]", at);
            if (end == std::string_view::npos) end = text.size();
            std::string number(text.substr(at, end - at));
            at = end;
            if (number == "nan") {
                set_var_real(out, std::nan(""));
            } else if (number.find_first_of(".e") != std::string::npos) {
                double x = 0;
                std::from_chars(number.data(), number.data() + number.size(), x);
                set_var_real(out, x);
            } else {
                set_var_int(out, static_cast<int32_t>(std::stol(number)));
            }
        }
    }
    static int32_t Number(std::string_view text, size_t& at) {
        size_t end = at;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
        int32_t n = static_cast<int32_t>(std::stol(std::string(text.substr(at, end - at))));
        at = end;
        return n;
    }
};

}  // namespace zorl::testing
