// The handler of a missing pack, in child processes over a game folder whose sub-pack "m1" is missing: OK searches
// again and the read goes on; Cancel starts the game folder's starter program "trev" with "skip" and nothing else,
// and the child ends with exit code 0 and its logs written, also when there is no starter to start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/program_run.h"

namespace ingame::dialog_test {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MissingPackTest : public DialogTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        DialogTest::SetUp();
        core::ResetPakSystem();
        platform::WriteFileAtomic(tree_.Root() / "Data1.TVP",
                                  fixtures::PackOf("Maps\\own.txt", fixtures::Bytes(std::string("own"))));
        previousHook_ = core::SetMissingPackHook(MissingPackHandler);
    }
    void TearDown() override {
        core::SetMissingPackHook(previousHook_);
        core::ResetPakSystem();
        DialogTest::TearDown();
    }

    // In the child: a line for a buffered channel, the question answered by the click on button `answer` (after
    // `meanwhile`), and the link of "m1".
    void LinkAnswering(size_t answer, const std::function<void()>& meanwhile = {}) {
        core::WriteLog(core::LogEngine, "a line of the run before the question");
        Answer([answer, meanwhile](const ShownDialog& d) {
            if (meanwhile) meanwhile();
            return Click(d.buttons.at(answer));
        });
        core::TPak pak("GamePak", "", "Data1");
        core::AddPakFile(pak, "m1");
        const std::optional<std::vector<uint8_t>> read = pak.ReadFileBuffer("Maps\\m1.txt");
        std::fprintf(stderr, "read %s after \"%s\"\n", read ? fixtures::Text(*read).c_str() : "nothing",
                     shown.text ? platform::Utf16ToUtf8(shown.text->caption).c_str() : "");
        core::RemovePakFile(pak, "m1");
        std::_Exit(5);
    }

    fs::path Log(const char* channel) const { return tree_.Root() / ("LOG_TESTBOX_" + std::string(channel)); }

    // The record a started starter writes, once it is there (nothing is waited for when none started). A minute at
    // most for a starter that runs: a guard against one that never ran, far above a busy machine's start.
    std::string AwaitRecord(const fs::path& record, bool expected) {
        for (int n = 0; n < (expected ? 3000 : 10) && !fs::exists(record); ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists(record) ? FileText(record) : "<none>";
    }

private:
    core::MissingPackHook previousHook_;
};

TEST_P(MissingPackTest, OkWithThePackPutInPlaceLinksItAndTheReadGoesOn) {
    const fs::path folder = tree_.Root();
    EXPECT_EXIT(LinkAnswering(0,
                              [folder] {
                                  platform::WriteFileAtomic(
                                      folder / "m1.TVP",
                                      fixtures::PackOf("Maps\\m1.txt", fixtures::Bytes(std::string("m1"))));
                              }),
                ::testing::ExitedWithCode(5), "read m1 after \"The pack is missing\"");
}

TEST_P(MissingPackTest, CancelStartsTheStarterOfTheGameFolderWithSkipAndEndsWithZero) {
    const fs::path record = tree_.Root() / "starter.txt";
    fixtures::WriteArgumentRecorder(tree_.Root() / "trev", record);
    EXPECT_EXIT(
        {
            // A thread of the game still running: the end neither waits for it nor runs the destructor that would
            // abort over it.
            static std::thread running([] {
                for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
            });
            LinkAnswering(1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(AwaitRecord(record, true), "skip\n");
    EXPECT_NE(FileText(Log("Engine.txt")).find("a line of the run before the question"), std::string::npos);
}

TEST_P(MissingPackTest, WithoutAStarterTheFailedStartIsLoggedAndNoneElsewhereRuns) {
    const fs::path record = tree_.Root() / "starter.txt";
    fixtures::WriteArgumentRecorder(tree_.Root() / "path" / "trev", record);
    fixtures::WriteArgumentRecorder(tree_.Root() / "work" / "trev", record);
    const fs::path folder = tree_.Root();
    EXPECT_EXIT(
        {
            ::setenv("PATH", (folder / "path").c_str(), 1);
            fs::current_path(folder / "work");
            LinkAnswering(1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(AwaitRecord(record, false), "<none>");
    EXPECT_NE(FileText(Log("Crash.txt")).find("MissingPackHandler: cannot start " + tree_.Folder() + "trev"),
              std::string::npos);
    EXPECT_NE(FileText(Log("Engine.txt")).find("a line of the run before the question"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Screen565, MissingPackTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame::dialog_test
