/*
 * Checks the hooks the shell installs into the core at start-up: the single-instance check, and
 * the prompt shown when a pack file is missing. InstallStartupHooks has to run first; after that
 * the core calls the hooks itself, from StartMultiData and from AddPakFile. An Ok lets the pack
 * search go on, while Cancel or a run without a user ends the process. The log switch is tested
 * apart from these, by calling ApplyLogSwitch directly.
 */
#include "shell/startup_hooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/mp_containers.h"
#include "core/pak_link.h"
#include "core/pakformat/pack_entry.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/single_instance.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/temp_tree.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Builds the bytes of a pack that holds a single file with this name and text.
std::vector<uint8_t> PackOf(std::string_view name, std::string_view text) {
    return fixtures::PackOf(name, fixtures::Bytes(text));
}

class StartupHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In this style GoogleTest runs the test binary again for a death test instead of going on
        // from a fork, so SetUp runs in the child too and builds its own folder.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        platform::SetProgramFolder(tree.Folder());
        core::ResetLogChannels();
        core::ResetPakSystem();
        // Entry 492 is the text the prompt shows; the tests look for it in the box and in the
        // error output.
        core::LoadTextTable(core::BuildTextTable("492\tInsert the disc\n", "fixture"), "fixture");
        // Data1 exists from the start so that the paks below can open on it, while m1 is missing
        // until a test writes it.
        platform::WriteFileAtomic(tree.Root() / "Data1.TVP", PackOf("Maps\\own.txt", "own"));
    }
    void TearDown() override {
        core::SetMissingPackHook({});
        core::ResetMultiData();
        ResetSingleInstance();
        core::ResetTextTable();
        core::ResetLogChannels();
        core::ResetPakSystem();
        platform::SetMessageBoxHook({});
        platform::SetHeadlessAnswer(std::nullopt);
        platform::SetProgramFolder("");
    }
    fixtures::TempTree tree;
};

TEST_F(StartupHooksTest, TheMissingPackPromptAsksAndTheSearchGoesOn) {
    // The parameters given here reach the single-instance check later, when StartMultiData runs
    // it, as the multiTrev flag shows.
    InstallStartupHooks({"MULTITREV"});
    core::StartMultiData();
    EXPECT_TRUE(SingleInstance().multiTrev);

    std::vector<std::string> boxes;
    // Acts as the user who inserts the disc: the missing pack is written while the box is open,
    // and then Ok is answered. The search that follows finds m1.TVP, so the list ends up with one
    // box and not two.
    platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption, platform::BoxButtons buttons) {
        boxes.push_back(text + " | " + caption);
        EXPECT_EQ(buttons, platform::BoxButtons::OkCancel);
        platform::WriteFileAtomic(tree.Root() / "m1.TVP", PackOf("Maps\\m1.txt", "m1"));
        return platform::BoxAnswer::Ok;
    });
    core::TPak pak("GamePak", "", "Data1");
    core::AddPakFile(pak, "m1");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Insert the disc | Information"}));
    EXPECT_TRUE(pak.ReadFileBuffer("Maps\\m1.txt"));
    core::RemovePakFile(pak, "m1");
}

TEST_F(StartupHooksTest, CancelOrAHeadlessRunEndsTheProgram) {
    InstallStartupHooks({});
    core::TPak pak("GamePak", "", "Data1");
    // The exit happens in a child process, so this test goes on afterwards. With no box hook and
    // no headless answer set, the prompt's text must appear on the child's error output.
    EXPECT_EXIT(core::AddPakFile(pak, "m1"), ::testing::ExitedWithCode(MissingPackExitCode), "Insert the disc");
    platform::SetHeadlessAnswer(platform::BoxAnswer::Cancel);
    EXPECT_EXIT(StartupMissingPackPrompt("m1"), ::testing::ExitedWithCode(MissingPackExitCode), "");
}

TEST(LogSwitchTest, OnlyTheWordLogTurnsTheSwitchOn) {
    struct Case {
        std::vector<std::string> parameters;
        bool on;
    };
    // The whole parameter must be the word, in any case and at any position: "Log" in second place
    // counts, "LOGS" and "-LOG" do not.
    const Case cases[] = {{{}, false}, {{"log"}, true}, {{"SKIP", "Log"}, true}, {{"LOGS", "-LOG"}, false}};
    for (const Case& c : cases) {
        // Clears the switch that the previous case may have turned on; without it the last case
        // would still find it on.
        core::ResetLogChannels();
        EXPECT_EQ(ApplyLogSwitch(c.parameters), c.on);
        EXPECT_EQ(core::DebugLogSwitch(), c.on);
    }
    core::ResetLogChannels();
}

}  // namespace
}  // namespace shell
