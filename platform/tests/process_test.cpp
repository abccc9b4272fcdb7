// Starting an outside program: by its absolute path alone, with the arguments passed as they are, and false for a
// program that cannot start.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

// The record the started program writes, once it is there (the start does not wait for the program; the record
// appears whole). A minute at most: a guard against a program that never ran, far above a busy machine's start.
std::string AwaitRecord(const std::filesystem::path& record) {
    for (int n = 0; n < 3000 && !std::filesystem::exists(record); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StartProgram, PassesEachArgumentAsItStandsWithoutAShell) {
    fixtures::TempTree tree;
    const auto program = tree.Root() / "bin" / "starter";
    const auto record = tree.Root() / "record.txt";
    fixtures::WriteArgumentRecorder(program, record);
    ASSERT_TRUE(StartProgram(program.string(), {"skip", "two words", "$HOME;touch x", "*"}));
    EXPECT_EQ(AwaitRecord(record), "skip\ntwo words\n$HOME;touch x\n*\n");
    EXPECT_FALSE(std::filesystem::exists(tree.Root() / "x"));
}

TEST(StartProgram, IsFalseForAProgramThatCannotStartAndNeverLooksANameUp) {
    fixtures::TempTree tree;
    const auto record = tree.Root() / "record.txt";
    // A program of the working folder and one of the search path, both of the bare name.
    fixtures::WriteArgumentRecorder(tree.Root() / "here" / "trev", record);
    fixtures::WriteArgumentRecorder(tree.Root() / "path" / "trev", record);
    tree.Write("plain", "#!/bin/sh\ntouch '" + record.string() + "'\n");
    const std::filesystem::path before = std::filesystem::current_path();
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    std::filesystem::current_path(tree.Root() / "here");
    ::setenv("PATH", (tree.Root() / "path").c_str(), 1);
    struct Case {
        const char* what;
        std::string path;
    };
    for (const Case& c : {Case{"bare name", "trev"}, Case{"relative path", "./trev"},
                          Case{"missing file", (tree.Root() / "none").string()},
                          Case{"not executable", (tree.Root() / "plain").string()}, Case{"empty", ""}}) {
        EXPECT_FALSE(StartProgram(c.path, {"skip"})) << c.what;
    }
    std::filesystem::current_path(before);
    ::setenv("PATH", savedPath.c_str(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace platform
