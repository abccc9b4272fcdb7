// The tree check that runs before every build of the test command: misformatted sources, two sources of one base
// name and includes without their folder each fail it, naming the file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// An exit code of -1 means the check did not end by itself. No case expects that value, so such a
// run fails the comparison.
struct CheckResult {
    int exitCode = -1;
    std::string err;
};

CheckResult RunCheck(const fixtures::TempTree& tree) {
    // The shell creates this file inside the checked tree before the script starts, so the first
    // case also shows that a stray .txt file does not upset the check.
    const fs::path errFile = tree.Root() / "check-stderr.txt";
    // Standard output is thrown away, so every expected message, even the one for a tree in order,
    // has to come on standard error.
    const std::string command = std::string(TREV_SOURCE_DIR) + "/scripts/check " + tree.Root().string() + " 2>" +
                                errFile.string() + " >/dev/null";
    CheckResult result;
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256,
    // and WEXITSTATUS turns it back into 1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = fixtures::ReadText(errFile);
    return result;
}

// A small tree in the root style: a header, its source including it by folder.
const std::vector<std::pair<std::string, std::string>> GoodFiles = {
    {"a/part.h", "#pragma once\n\nint Part();\n"},
    {"a/part.cpp", "#include \"a/part.h\"\n\nint Part() {\n    return 1;\n}\n"},
};

TEST(TreeCheck, EachFaultFailsNamingItsFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> extra;
        int exitCode;
        std::string message;
    };
    // Each faulty case adds one file meant to break a single rule. b/part.cpp, for instance, is
    // formatted and includes by folder, so only its base name clashes. The good tree's part.h and
    // part.cpp share a base name and still pass.
    const Case cases[] = {
        {"a tree in order", {}, 0, "check: the tree is in order"},
        {"a misformatted source",
         {{"b/loose.cpp", "int  Loose( ){return 2;}\n"}},
         1,
         "check: b/loose.cpp is not formatted"},
        {"two sources of one base name",
         {{"b/part.cpp", "#include \"a/part.h\"\n\nint Other() {\n    return Part();\n}\n"}},
         1,
         "check: b/part.cpp has the same base name as a/part.cpp"},
        {"an include without its folder",
         {{"b/user.cpp", "#include \"part.h\"\n\nint User() {\n    return Part();\n}\n"}},
         1,
         "check: b/user.cpp:1: include without its folder: #include \"part.h\""},
    };
    const std::string style = fixtures::ReadText(fs::path(TREV_SOURCE_DIR) / ".clang-format");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case keeps one case's faulty file out of the next.
        fixtures::TempTree tree;
        tree.Write(".clang-format", style);
        for (const auto& [name, text] : GoodFiles) tree.Write(name, text);
        for (const auto& [name, text] : c.extra) tree.Write(name, text);
        const CheckResult result = RunCheck(tree);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
