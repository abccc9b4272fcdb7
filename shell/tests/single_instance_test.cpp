/*
 * Checks how a starting program notices another running copy through a lock file in the program
 * folder, and which warning it prepares. SingleInstanceCheck takes the parameters and leaves its
 * findings in a shared state that SingleInstance returns; ResetSingleInstance clears that state
 * and lets go of the lock. The tests play the other copy by taking the same lock file themselves.
 * The last fixture test reaches the check through the core's start-up hook.
 */
#include "shell/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/core_startup.h"
#include "core/mp_containers.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace shell {
namespace {

// Spelled out here in full so that a change of wording in the shell shows up as a failed test.
const std::string Warning =
    "Game is already running. If previous game is not visible, use Task Manager (Ctrl+Shift+Esc) to find and close "
    "application named \"Trevanor\"";

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(tree.Folder()); }
    void TearDown() override {
        ResetSingleInstance();
        core::ResetMultiData();
        platform::SetProgramFolder("");
    }
    // Has to be the file that SingleInstanceCheck locks, which is why SetUp makes this tree the
    // program folder.
    std::filesystem::path LockFile() const { return tree.Root() / InstanceLockName; }

    fixtures::TempTree tree;
};

TEST_F(SingleInstanceTest, NotesAnotherCopyAndComposesTheWarningUnlessMultiTrev) {
    struct Case {
        bool otherRunning;
        std::vector<std::string> parameters;
        bool multiTrev;
    };
    const Case cases[] = {
        {false, {}, false},
        {false, {"multitrev"}, true},
        {true, {}, false},
        {true, {"LOG", "SKIP"}, false},
        {true, {"MultiTrev"}, true},
        {true, {"LOG", "SKIP", "WINDOW", "xmultitrevx"}, true},
        {true, {"LOG", "SKIP", "WINDOW", "/H", "MULTITREV"}, false},  // only the first four are looked at
        {true, {"MULTI", "TREV"}, false},                             // joined with a quote and a blank between
    };
    for (const Case& c : cases) {
        // Lives until the end of the loop body, so the other copy still holds the lock while the
        // check runs.
        std::optional<platform::InstanceLock> other;
        if (c.otherRunning) other = platform::InstanceLock::Take(LockFile());
        // The switch is found in any case and inside a longer word, as "xmultitrevx" in fourth
        // place shows. It does not hide the other copy: otherInstance is still true, and just the
        // warning is left out.
        SingleInstanceCheck(c.parameters);
        const SingleInstanceState& state = SingleInstance();
        std::string label = (c.otherRunning ? "other, " : "alone, ") + std::to_string(c.parameters.size());
        EXPECT_EQ(state.otherInstance, c.otherRunning) << label;
        EXPECT_EQ(state.multiTrev, c.multiTrev) << label;
        EXPECT_EQ(state.message, c.otherRunning && !c.multiTrev ? Warning : "") << label;
        // Lets go of the lock taken by this case; otherwise the next one would start with it still
        // held.
        ResetSingleInstance();
    }
}

TEST_F(SingleInstanceTest, HoldsTheLockFileUntilReset) {
    SingleInstanceCheck({});
    EXPECT_TRUE(std::filesystem::exists(LockFile()));
    EXPECT_FALSE(SingleInstance().otherInstance);
    // The temporary lock ends with this statement, so the probe itself does not count as another
    // copy in the check that follows.
    EXPECT_TRUE(platform::InstanceLock::Take(LockFile()).OtherHolder());
    SingleInstanceCheck({});  // checking again does not find its own lock
    EXPECT_FALSE(SingleInstance().otherInstance);
    ResetSingleInstance();
    // The same probe as above now finds no holder, which shows that the reset released the file.
    EXPECT_FALSE(platform::InstanceLock::Take(LockFile()).OtherHolder());
}

TEST_F(SingleInstanceTest, RunsFromTheCoreStartUpThroughItsHook) {
    // Held to the end of the test, so the check made inside StartMultiData meets another holder.
    platform::InstanceLock other = platform::InstanceLock::Take(LockFile());
    const std::vector<std::string> parameters = {"SKIP"};
    core::SetSingleInstanceHook([&] { SingleInstanceCheck(parameters); });
    core::StartMultiData();
    EXPECT_TRUE(SingleInstance().otherInstance);
    EXPECT_EQ(SingleInstance().message, Warning);
}

// The two forms differ in the key combination they name and in the closing full stop, which the
// Windows 95 form has and the other lacks.
TEST(AlreadyRunningMessage, TakesTheFormOfTheSystemFamily) {
    EXPECT_EQ(AlreadyRunningMessage(SystemFamily::Other), Warning);
    EXPECT_EQ(AlreadyRunningMessage(SystemFamily::Windows95),
              "Game is already running. If previous game is not visible, use Ctrl+Alt+Del to find and close "
              "application named \"Trevanor\".");
}

}  // namespace
}  // namespace shell
