// wavsynth: a path with brace lists makes one file for each choice, all with the line's sound; a run of notes lasts
// its steps at its tempo and rests are silent; a brace list or a note it cannot read is refused with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    tree.Write("list.txt", list);
    return fixtures::RunProgram(std::string(TREV_BIN_DIR) + "/wavsynth",
                                {tree.Folder() + "list.txt", tree.Folder() + "out"}, tree.Root());
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(Wavsynth, ARunOfNotesLastsItsStepsAtItsTempo) {
    fixtures::TempTree tree;
    // 120 steps a minute at 8000 Hz: 4000 frames a step; A4 two steps, a rest, C#5 and Bb3 one each.
    const ProgramRun run = Wavsynth(tree, "tune.wav 8000 1 16 notes:120:8000:A4/2,r,C#5,Bb3\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<uint8_t> wav = platform::ReadFileBytes(tree.Root() / "out" / "tune.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    ASSERT_EQ(U32(wav, 40), 5u * 4000 * 2);
    auto sample = [&wav](uint32_t frame) { return int16_t(wav[44 + 2 * frame] | wav[45 + 2 * frame] << 8); };
    // The note sounds, loudest near its strike; the rest is silent.
    int32_t peak = 0;
    for (uint32_t f = 0; f < 8000; ++f) peak = std::max<int32_t>(peak, std::abs(sample(f)));
    EXPECT_GT(peak, 4000);
    EXPECT_LE(peak, 8000);
    for (uint32_t f = 8000; f < 12000; ++f) ASSERT_EQ(sample(f), 0) << f;

    // The same list gives the same bytes.
    const std::vector<uint8_t> first = wav;
    ASSERT_EQ(Wavsynth(tree, "tune.wav 8000 1 16 notes:120:8000:A4/2,r,C#5,Bb3\n").exitCode, 0);
    EXPECT_EQ(platform::ReadFileBytes(tree.Root() / "out" / "tune.wav"), first);
}

TEST(Wavsynth, ANoteItCannotReadNamesTheLine) {
    for (const char* note : {"H4", "A9", "A#", "Cx4", "A4/x"}) {
        SCOPED_TRACE(note);
        fixtures::TempTree tree;
        const ProgramRun run =
            Wavsynth(tree, std::string("# a tune\ntune.wav 8000 1 16 notes:120:8000:C4,") + note + "\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("list.txt:2: bad note"), std::string::npos) << run.err;
    }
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
        EXPECT_NE(run.err.find("list.txt:2: " + std::string(c.error)), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(tree.Root() / "out"));
    }
}

}  // namespace
