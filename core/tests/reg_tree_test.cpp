/*
 * Checks the settings trees on top of the platform registry: how stored texts turn into strings,
 * flags and numbers, where each tree lands, and what happens when a tree or the file fails. Every
 * fixture test works on a registry.txt in its own temporary folder, which TREV_CONFIG_DIR points
 * to. For tests that need a second process the program starts itself again with a job in the
 * environment; that copy does the job during static initialisation and exits before any test runs.
 * The trees and the registry are global state, so the fixture resets both around each test.
 */
#include "core/reg_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/file_io.h"
#include "platform/registry.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Where OpenRegTree("Trevanor") keeps its values. Tests use it to write or read the raw text
// through the platform calls, past the typed methods.
const std::string ProgramKey = "Software\\Morvane\\Trevanor";

// ---- The test program as a child: started with TREV_REGTREE_CHILD set, it does one job and ends before main. ----

void WaitForStart() {
    // The parent closes its end of the pipe once every child runs; until then read blocks.
    if (const char* fd = std::getenv("TREV_START_FD")) {
        // Nobody writes to the pipe, so read waits until the last write end is closed and then
        // returns 0, which ends the loop.
        char c;
        while (::read(std::atoi(fd), &c, 1) > 0) {
        }
    }
}

// Runs in the child process and returns its exit code: 0 when the job is done, 3 for a job it does
// not know. The read job prints what the write job stored, in one line the parent can compare.
int RunChildJob(std::string_view job) {
    if (job == "write") {
        OpenProgramSettings();
        // The text holds an equals sign and a backslash, both of which have a meaning in the
        // registry file, so it comes back whole only if they are escaped properly.
        ProgramSettings().WriteString("PlayerName", "Ann = \\ Lee");
        ProgramSettings().WriteBool("Hints", true);
        ProgramSettings().WriteInt("VolumeEffects", -500);
        OpenProfileSettings("Ann");
        ProfileSettings().WriteInt("Gamma", 7);
        OpenEditorSettings();
        EditorSettings().WriteString("LastMap", "maps\\one");
        return 0;
    }
    if (job == "read") {
        OpenProgramSettings();
        OpenProfileSettings("Ann");
        OpenEditorSettings();
        std::printf("%s|%d|%d|%d|%s\n", ProgramSettings().ReadString("PlayerName", "?").c_str(),
                    ProgramSettings().ReadBool("Hints", false), ProgramSettings().ReadInt("VolumeEffects", 0),
                    ProfileSettings().ReadInt("Gamma", 0), EditorSettings().ReadString("LastMap", "?").c_str());
        return 0;
    }
    if (job.starts_with("burst ")) {  // "burst <prefix>": values <prefix>0 .. <prefix>29
        std::string prefix(job.substr(6));
        // Waiting before the tree is opened lets both children start writing at about the same
        // moment.
        WaitForStart();
        OpenProgramSettings();
        for (int i = 0; i < 30; ++i) ProgramSettings().WriteInt(prefix + std::to_string(i), i);
        return 0;
    }
    return 3;
}

// The initialiser of this variable runs before main, so a child never reaches the test runner.
// _Exit skips destructors and does not flush stdio, so the output of the read job would be lost
// without the fflush before it.
[[maybe_unused]] const bool ChildDone = [] {
    if (const char* job = std::getenv("TREV_REGTREE_CHILD")) {
        int code = RunChildJob(job);
        std::fflush(stdout);
        std::_Exit(code);
    }
    return false;
}();

class Child {
public:
    // Starts this test program for one job, its output in `scratch`; `startFd` (or -1) becomes the child's start pipe.
    Child(const std::string& job, const fs::path& scratch, int startFd = -1)
        : run_(fs::read_symlink("/proc/self/exe").string(), {}, scratch, Options(job, startFd)) {}

    // Waits for the end; the exit code, and what it printed.
    int Wait(std::string* printed = nullptr) {
        // A child that never started throws instead of returning a code, so it cannot be mistaken
        // for one that ran and failed.
        fixtures::ProgramRun run = run_.Wait();
        if (!run.started) throw std::runtime_error("spawn failed");
        if (printed) *printed = run.out;
        return run.exitCode;
    }

private:
    static fixtures::ProgramOptions Options(const std::string& job, int startFd) {
        fixtures::ProgramOptions options;
        options.environment = {"TREV_REGTREE_CHILD=" + job};
        if (startFd >= 0) {
            // The pipe's read end becomes descriptor 3 in the child, whatever its number here, and
            // TREV_START_FD tells WaitForStart that number.
            options.descriptors = {{startFd, 3}};
            options.environment.push_back("TREV_START_FD=3");
        }
        return options;
    }

    fixtures::RunningProgram run_;
};

// ---- Tests ----

class RegTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TREV_CONFIG_DIR", tree.Folder().c_str(), 1);
        platform::ResetRegistry();
        ResetSettingsTrees();
    }
    // Runs while the fixture's members still exist, so the trees and the registry are reset before
    // the temporary folder goes and the environment is restored.
    void TearDown() override {
        ResetSettingsTrees();
        platform::ResetRegistry();
    }
    fs::path File() const { return tree.Root() / "registry.txt"; }

    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree tree;
    fixtures::TempTree runs;  // the children's output
};

TEST_F(RegTreeTest, StoredTextsReadAsTheirTypes) {
    struct Case {
        std::optional<std::string> stored;  // none: the value is missing
        bool boolDefault;
        bool asBool;
        int32_t intDefault;
        int32_t asInt;
    };
    // As a flag only "1" is true; any other stored text is false, even when the default is true,
    // and the default serves only a missing value. As a number the whole text must be a decimal
    // that fits int32_t, with at most a leading minus; everything else gives the default. So "5x"
    // reads as false and as 9.
    const Case cases[] = {
        {"1", false, true, 9, 1},
        {"0", true, false, 9, 0},
        {"true", true, false, 9, 9},
        {" 1", true, false, 9, 9},
        {"", true, false, 9, 9},
        {std::nullopt, true, true, 9, 9},
        {std::nullopt, false, false, -3, -3},
        {"-5", true, false, 9, -5},
        {"5x", true, false, 9, 9},
        {"+5", true, false, 9, 9},
        {"0x10", true, false, 9, 9},
        {"2147483647", true, false, 9, 2147483647},
        {"-2147483648", true, false, 9, -2147483647 - 1},
        {"2147483648", true, false, 9, 9},
    };
    auto settings = OpenRegTree("Trevanor");
    ASSERT_TRUE(settings->IsOpen());
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case keeps the missing values truly missing, with nothing left from
        // the case before.
        std::string name = "V" + std::to_string(n++);
        if (c.stored) platform::WriteRegistryValue(ProgramKey, name, *c.stored);
        EXPECT_EQ(settings->ReadBool(name, c.boolDefault), c.asBool) << name << " " << c.stored.value_or("(none)");
        EXPECT_EQ(settings->ReadInt(name, c.intDefault), c.asInt) << name << " " << c.stored.value_or("(none)");
    }
}

TEST_F(RegTreeTest, LongTextsReadAsTheDefaultAndTextsEndAtAZero) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const std::string longest(MaxRegValueBytes, 'a');
    // One byte over the limit gives the default, not a shortened text. The 251 bytes of the fourth
    // case show the order: cutting at the first zero before measuring would give an empty text
    // instead of the default.
    const Case cases[] = {
        {longest, longest},
        {longest + "b", "default"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string(250, '\0') + "x", "default"},  // the length counts before the cut
        {"", ""},
    };
    auto settings = OpenRegTree("Trevanor");
    for (const Case& c : cases) {
        platform::WriteRegistryValue(ProgramKey, "Text", c.stored);
        EXPECT_EQ(settings->ReadString("Text", "default"), c.read) << c.stored.size();
    }
    EXPECT_EQ(settings->ReadString("Missing", "default"), "default");
}

TEST_F(RegTreeTest, WritesStoreTextsFlagsAndDecimals) {
    auto settings = OpenRegTree("Trevanor");
    settings->WriteString("Name", "Ann");
    settings->WriteBool("On", true);
    settings->WriteBool("Off", false);
    settings->WriteInt("Volume", -500);
    settings->WriteInt("Low", -2147483647 - 1);
    for (auto [name, text] : {std::pair{"Name", "Ann"}, std::pair{"On", "1"}, std::pair{"Off", "0"},
                              std::pair{"Volume", "-500"}, std::pair{"Low", "-2147483648"}}) {
        EXPECT_EQ(platform::ReadRegistryValue(ProgramKey, name), text) << name;
    }
    // Resets the registry and opens a new tree, so that the values have to survive beyond the
    // objects that wrote them. The defaults below differ from what was stored, so a lost value
    // fails the test.
    platform::ResetRegistry();
    auto again = OpenRegTree("Trevanor");
    EXPECT_EQ(again->ReadInt("Low", 0), -2147483647 - 1);
    EXPECT_TRUE(again->ReadBool("On", false));
    EXPECT_FALSE(again->ReadBool("Off", true));
}

TEST_F(RegTreeTest, TheThreeTreesLandWhereTheyBelong) {
    OpenProgramSettings();
    OpenEditorSettings();
    OpenProfileSettings("Alice");
    EXPECT_EQ(ProgramSettings().KeyPath(), "Software\\Morvane\\Trevanor");
    EXPECT_EQ(EditorSettings().KeyPath(), "Software\\Morvane\\Editor");  // beside the program's tree, not in it
    EXPECT_EQ(ProfileSettings().KeyPath(), "Software\\Morvane\\Trevanor\\Alice");
    EXPECT_EQ(ProfileSettings().SubKey(), "Trevanor\\Alice");

    ProgramSettings().WriteInt("Gamma", 1);
    EditorSettings().WriteInt("Gamma", 2);
    ProfileSettings().WriteInt("Gamma", 3);
    // Opening another profile replaces the current one. Bob has no Gamma yet and gets the default,
    // not Alice's 3 or the program's 1.
    OpenProfileSettings("Bob");
    EXPECT_EQ(ProfileSettings().ReadInt("Gamma", -1), -1);
    ProfileSettings().WriteInt("Gamma", 4);
    OpenProfileSettings("Alice");
    EXPECT_EQ(ProfileSettings().ReadInt("Gamma", -1), 3);
    EXPECT_EQ(ProgramSettings().ReadInt("Gamma", -1), 1);

    auto bytes = platform::ReadFileBytes(File());
    // Pins the file format: key path, name and value joined by equals signs, with each backslash
    // of the path doubled in the file and doubled again in this literal. The lines are sorted by
    // key, so Editor comes first although it was written second.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Software\\\\Morvane\\\\Editor=Gamma=2\n"
              "Software\\\\Morvane\\\\Trevanor=Gamma=1\n"
              "Software\\\\Morvane\\\\Trevanor\\\\Alice=Gamma=3\n"
              "Software\\\\Morvane\\\\Trevanor\\\\Bob=Gamma=4\n");
}

TEST_F(RegTreeTest, ATreeThatCannotOpenReadsDefaultsAndWritesNothing) {
    // Before it is opened the program's tree is closed too.
    EXPECT_FALSE(ProgramSettings().IsOpen());
    EXPECT_EQ(ProgramSettings().ReadInt("Gamma", 5), 5);
    ProgramSettings().WriteInt("Gamma", 1);

    // An empty profile name must not fall through to the program's own tree.
    for (std::string_view profile : {"", "a\\\\b", "x\\"}) {
        OpenProfileSettings(profile);
        EXPECT_FALSE(ProfileSettings().IsOpen()) << profile;
        ProfileSettings().WriteString("Name", "x");
        EXPECT_EQ(ProfileSettings().ReadString("Name", "d"), "d");
    }
    // Covers every write above, those to the unopened program tree and those to the refused
    // profiles: not even an empty file may appear.
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(RegTreeTest, RegistryErrorsNeverReachTheCaller) {
    auto settings = OpenRegTree("Trevanor");
    fs::create_directory(File());  // a folder where the file should be: it can be neither read nor replaced
    EXPECT_EQ(settings->ReadInt("Gamma", 5), 5);
    EXPECT_NO_THROW(settings->WriteInt("Gamma", 1));
    // The failed write must not linger in memory either, so the value still reads as the default.
    EXPECT_EQ(settings->ReadInt("Gamma", 5), 5);
    fs::remove(File());

    tree.Write("registry.txt", "damaged\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(settings->ReadBool("Hints", true), true);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
    // A damaged file does not block the tree for good: the next write succeeds and is read back,
    // with the opposite default to prove it.
    settings->WriteBool("Hints", false);
    EXPECT_EQ(settings->ReadBool("Hints", true), false);
}

TEST_F(RegTreeTest, ASecondRunReadsWhatTheFirstWrote) {
    // Wait returns only when the first child has ended, so the second starts with everything
    // written.
    EXPECT_EQ(Child("write", runs.Root()).Wait(), 0);
    std::string printed;
    EXPECT_EQ(Child("read", runs.Root()).Wait(&printed), 0);
    EXPECT_EQ(printed, "Ann = \\ Lee|1|-500|7|maps\\one\n");
}

TEST_F(RegTreeTest, TwoProgramsWritingAtOnceKeepEveryValue) {
    int start[2];
    // O_CLOEXEC keeps the write end out of the children. A child that held it would wait for its
    // own copy to close and never start.
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    Child first("burst A", runs.Root(), start[0]);
    Child second("burst B", runs.Root(), start[0]);
    ::close(start[0]);
    ::close(start[1]);  // both go
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);

    platform::ResetRegistry();
    // All 60 values must be there. A program that wrote the file back from an old copy would drop
    // some of the other's.
    auto settings = OpenRegTree("Trevanor");
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(settings->ReadInt("A" + std::to_string(i), -1), i);
        EXPECT_EQ(settings->ReadInt("B" + std::to_string(i), -1), i);
    }
}

}  // namespace
}  // namespace core
