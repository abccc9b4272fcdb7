// wavsynth: a run of notes lasts its steps at its tempo, rests are silent, and a note it cannot read names the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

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

}  // namespace
