// A generated battle saved by tvrun at ticks 5,000 and 12,345 and loaded into a fresh process goes on with the
// hashes of the run that never stopped. Until tvrun has --save-at and --load the test is skipped and says so.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/program_run.h"
#include "tests/fixtures/sim_scenario.h"
#include "tests/fixtures/temp_tree.h"

namespace {

constexpr int32_t Ticks = 20000;

std::vector<std::string> TickLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines.push_back(line);
    return lines;
}

TEST(TvrunSave, ASavedBattleLoadedInAFreshProcessGoesOnWithTheHashesOfTheWholeRun) {
    fixtures::TempTree tree;
    const fixtures::ProgramRun help = fixtures::RunProgram(TREV_TVRUN, {"--help"}, tree.Root());
    if (help.out.find("--save-at") == std::string::npos || help.out.find("--load") == std::string::npos)
        GTEST_SKIP() << "tvrun has no --save-at and --load yet";
    const std::string battle = tree.Write("battle.txt", fixtures::SimScenario(143, Ticks)).string();
    const fixtures::ProgramRun whole =
        fixtures::RunProgram(TREV_TVRUN, {"--scenario", battle, "--ticks", std::to_string(Ticks)}, tree.Root());
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::vector<std::string> expected = TickLines(whole.out);
    ASSERT_EQ(expected.size(), static_cast<size_t>(Ticks));
    for (const int32_t at : {5000, 12345}) {
        SCOPED_TRACE(at);
        const std::string name = "battle" + std::to_string(at);
        const fixtures::ProgramRun saving = fixtures::RunProgram(
            TREV_TVRUN, {"--scenario", battle, "--ticks", std::to_string(at), "--save-at", std::to_string(at), name},
            tree.Root());
        ASSERT_EQ(saving.exitCode, 0) << saving.err;
        const fixtures::ProgramRun loaded =
            fixtures::RunProgram(TREV_TVRUN, {"--load", name, "--ticks", std::to_string(Ticks - at)}, tree.Root());
        ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
        const std::vector<std::string> lines = TickLines(loaded.out);
        ASSERT_EQ(lines.size(), static_cast<size_t>(Ticks - at));
        // The loaded run counts on from the saved tick.
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i], expected[static_cast<size_t>(at) + i]) << "tick " << at + 1 + static_cast<int32_t>(i);
        }
    }
}

}  // namespace
