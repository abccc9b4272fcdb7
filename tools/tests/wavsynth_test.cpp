// wavsynth: a path with brace lists makes one file for each choice, all with the line's sound, and a brace list it
// cannot read is refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ProgramRun;

ProgramRun Wavsynth(const fixtures::TempTree& tree, const std::string& list) {
    tree.Write("sounds.txt", list);
    return fixtures::RunProgram(std::string(TREV_BIN_DIR) + "/wavsynth",
                                {tree.Folder() + "sounds.txt", tree.Folder() + "out"}, tree.Root());
}

TEST(Wavsynth, BraceListsNameAFileForEveryChoice) {
    fixtures::TempTree tree;
    const ProgramRun run = Wavsynth(tree,
                                    "# two lists\n"
                                    "D\\{A,B}-v-{1,2}.wav 11025 1 8 tone:200:50:7000\n"
                                    "D\\plain.wav 11025 1 8 tone:300:50:7000\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(tree.Root() / "out"))
        if (entry.is_regular_file()) made.push_back(fs::relative(entry.path(), tree.Root() / "out").generic_string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made,
              (std::vector<std::string>{"D/A-v-1.wav", "D/A-v-2.wav", "D/B-v-1.wav", "D/B-v-2.wav", "D/plain.wav"}));
    const std::vector<uint8_t> first = platform::ReadFileBytes(tree.Root() / "out/D/A-v-1.wav");
    EXPECT_EQ(platform::ReadFileBytes(tree.Root() / "out/D/B-v-2.wav"), first);
    EXPECT_NE(platform::ReadFileBytes(tree.Root() / "out/D/plain.wav"), first);
}

TEST(Wavsynth, RefusesABraceListItCannotRead) {
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"D\\{A,B.wav", "unmatched brace"},   {"D\\A,B}.wav", "unmatched brace"}, {"D\\{A,{B}}.wav", "unmatched brace"},
        {"D\\{A,,B}.wav", "an empty choice"}, {"D\\{A,}.wav", "an empty choice"}, {"D\\{}.wav", "an empty choice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempTree tree;
        const ProgramRun run = Wavsynth(tree, std::string("\n") + c.name + " 11025 1 8 tone:200:50:7000\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("sounds.txt:2: " + std::string(c.error)), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(tree.Root() / "out"));
    }
}

}  // namespace
