/*
 * Runs the log channels against real files in a temporary folder. The fixture resets the channels,
 * points the program folder at its own tree and starts them under the name TESTBOX; the tests then
 * write lines and compare file names and exact bytes on disk. Channel state is shared by the whole
 * process, so a test that needs a second start resets first. A file appears with the first line
 * its channel accepts, and its name is fixed at that moment. Some channels write at once, others
 * hold lines until a size limit, a flush or a fatal error.
 */
#include "core/log_channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "tests/fixtures/temp_tree.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Must match the name given to InitLogChannels: "TESTBOX" yields files that start with
// "LOG_TESTBOX_".
const std::string Prefix = "LOG_TESTBOX_";

class LogChannelsTest : public ::testing::Test {
protected:
    // The order matters: old channel state and armed file failures go first, then the folder is
    // set, and the channels start last so that their files land in this test's tree.
    void SetUp() override {
        ResetLogChannels();
        platform::ClearFileFailures();
        platform::SetProgramFolder(tree.Folder());
        InitLogChannels("TESTBOX");
    }
    // Also clears a file failure that a test armed but did not use up, which would otherwise
    // strike the next test's first matching operation.
    void TearDown() override {
        ResetLogChannels();
        platform::ClearFileFailures();
        platform::SetProgramFolder("");
    }

    // Lists the whole folder, so a comparison fails on an unexpected file as well as on a missing
    // one.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tree.Root())) names.insert(entry.path().filename().string());
        return names;
    }
    // The file's content; "<none>" when there is no such file.
    std::string Content(const std::string& name) const {
        // A missing file must differ from an empty one: a buffered channel has a file of zero
        // bytes while its lines are still in memory, and the tests expect "" there.
        if (!fs::exists(tree.Root() / name)) return "<none>";
        auto bytes = platform::ReadFileBytes(tree.Root() / name);
        return std::string(bytes.begin(), bytes.end());
    }

    fixtures::TempTree tree;
};

TEST_F(LogChannelsTest, FilesCreatedWithTheSwitchOffAndOn) {
    struct Case {
        const char* name;
        bool debugLog;
        int32_t playerNumber;
        std::set<std::string> files;
    };
    // With the switch off, the eighteen channel numbers leave two files, the crash and script
    // logs; with it on they leave twelve. Channel numbers without a file of their own must be
    // accepted quietly.
    const Case cases[] = {
        {"switch off", false, 0, {Prefix + "Crash.txt", Prefix + "zorl.txt_0_.txt"}},
        {"switch on, player 2",
         true,
         2,
         {Prefix + "UsedFiles.txt", Prefix + "DX.txt", Prefix + "Engine.txt", Prefix + "Multi2.txt_2_.txt",
          Prefix + "prmem.txt", Prefix + "bre_mem.txt", Prefix + "zorl.txt_2_.txt", Prefix + "times.txt",
          Prefix + "grerror.txt", Prefix + "yrsel_paint.txt", Prefix + "quelo.txt", Prefix + "Crash.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogChannels();
        fs::remove_all(tree.Root());
        fs::create_directories(tree.Root());
        InitLogChannels("TESTBOX");
        if (c.debugLog) SwitchOnDebugLog();
        // Set after the start but before the first write, because the number enters the name when
        // the file is created: 2 gives "zorl.txt_2_.txt".
        LogPlayerNumber = c.playerNumber;
        // The counter is an int and is narrowed at the call; flush-now puts the line on disk
        // without waiting for the buffer limit.
        for (int channel = 0; channel <= 17; ++channel) WriteLog(static_cast<uint8_t>(channel), "line", true);
        FlushAllLogs();
        EXPECT_EQ(Files(), c.files);
    }
}

// The number is read when the file is created: a file opened before the lobby sets it keeps 0.
TEST_F(LogChannelsTest, PlayerNumberIsTakenWhenTheFileIsCreated) {
    SwitchOnDebugLog();
    WriteLog(LogZorl, "before the lobby");
    LogPlayerNumber = 3;
    // The script file is already open under number 0, so this line joins it there, while Multi2
    // below is created now and takes 3. Flush-now also carries out the earlier buffered line, in
    // order.
    WriteLog(LogZorl, "after the lobby", true);
    WriteLog(LogMulti2, "after the lobby", true);
    EXPECT_EQ(Files(), (std::set<std::string>{Prefix + "zorl.txt_0_.txt", Prefix + "Multi2.txt_3_.txt"}));
    EXPECT_EQ(Content(Prefix + "zorl.txt_0_.txt"), "before the lobby\r\nafter the lobby\r\n");
}

TEST_F(LogChannelsTest, FilesReplaceOldOnesAndNamesFormThemselvesBeforeStartUp) {
    tree.Write(Prefix + "Crash.txt", "an old run's report\r\n");
    // The first line to a channel creates its file anew, so the old report is replaced and not
    // appended to. The debug switch is off here, and the crash log works all the same.
    WriteLog(LogCrash, "new");
    EXPECT_EQ(Content(Prefix + "Crash.txt"), "new\r\n");

    // A line before InitLogChannels takes the machine's own name.
    ResetLogChannels();
    // No name has been set since the reset, so the channel has to form its own from the computer
    // name on this first write.
    WriteLog(LogCrash, "early");
    EXPECT_EQ(Content("LOG_" + platform::ComputerName() + "_Crash.txt"), "early\r\n");
}

TEST_F(LogChannelsTest, BufferingRuleAndFlushAllLogs) {
    // The limit counts the line ends: 3898 + 2 = 3900 still stays, 3899 + 2 = 3901 goes out. Three
    // lines of 1300 make 3 * 1302 = 3906, so the third one pushes all of them out; two make 2604
    // and stay.
    const std::string x3898(3898, 'x'), x3899(3899, 'x'), x1300(1300, 'x');
    struct Case {
        const char* name;
        uint8_t channel;
        std::vector<std::string> lines;
        bool flushLast;
        std::string onDisk;      // after the lines
        std::string afterFlush;  // after FlushAllLogs
    };
    // FlushAllLogs adds an empty line behind what it writes, but just for a buffer that still
    // holds text. That is why "a", "b" end in a double line end when flushed from memory, and in a
    // single one when they had already gone out.
    const Case cases[] = {
        {"short lines stay in the buffer", LogEngine, {"a", "b"}, false, "", "a\r\nb\r\n\r\n"},
        {"3,900 characters stay", LogEngine, {x3898}, false, "", x3898 + "\r\n\r\n"},
        {"3,901 characters go out", LogEngine, {x3899}, false, x3899 + "\r\n", x3899 + "\r\n"},
        {"lines add up past the limit",
         LogEngine,
         {x1300, x1300, x1300},
         false,
         x1300 + "\r\n" + x1300 + "\r\n" + x1300 + "\r\n",
         x1300 + "\r\n" + x1300 + "\r\n" + x1300 + "\r\n"},
        {"flush-now writes the buffer", LogEngine, {"a", "b"}, true, "a\r\nb\r\n", "a\r\nb\r\n"},
        {"the script channel buffers too", LogZorl, {"z"}, false, "", "z\r\n\r\n"},
        {"channel 1 goes out at once", LogUsedFiles, {"a", "b"}, false, "a\r\nb\r\n", "a\r\nb\r\n"},
        {"channel 16 goes out at once", LogCrash, {"a"}, false, "a\r\n", "a\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLogChannels();
        fs::remove_all(tree.Root());
        fs::create_directories(tree.Root());
        InitLogChannels("TESTBOX");
        SwitchOnDebugLog();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // The flag is raised for the last line alone, which shows that flush-now writes the
            // earlier lines of the buffer too.
            WriteLog(c.channel, c.lines[i], c.flushLast && i + 1 == c.lines.size());
        }
        // The case's channel must have made its file even if nothing has been written to it yet;
        // the assertion also guards the dereference of begin() below.
        ASSERT_EQ(Files().size(), 1u);
        const std::string file = *Files().begin();
        EXPECT_EQ(Content(file), c.onDisk);
        FlushAllLogs();
        EXPECT_EQ(Content(file), c.afterFlush);
        // A second flush finds every buffer empty and writes nothing.
        ShutdownLogChannels();
        EXPECT_EQ(Content(file), c.afterFlush);
    }
}

TEST_F(LogChannelsTest, ChannelWhoseFileCannotBeCreatedFallsSilent) {
    SwitchOnDebugLog();
    // Arms a failure for the next file creation, which is the one for UsedFiles. DX and Crash are
    // created after it and succeed.
    platform::FailNthFileOp(platform::FileOp::Create, 1);
    WriteLog(LogUsedFiles, "lost");
    WriteLog(LogDX, "dx 1");
    // A second creation would work by now, so the missing file shows that the channel remembers
    // its failure and does not try again.
    WriteLog(LogUsedFiles, "no retry");
    WriteLog(LogCrash, "crash 1");
    WriteLog(LogDX, "dx 2");
    EXPECT_EQ(Files(), (std::set<std::string>{Prefix + "DX.txt", Prefix + "Crash.txt"}));
    EXPECT_EQ(Content(Prefix + "DX.txt"), "dx 1\r\ndx 2\r\n");

    // A failed write loses its lines, not the channel.
    platform::FailNthFileOp(platform::FileOp::Write, 1);
    // The armed failure hits this write. The file stays open, so "crash 3" follows "crash 1"
    // directly.
    WriteLog(LogCrash, "crash 2");
    WriteLog(LogCrash, "crash 3");
    EXPECT_EQ(Content(Prefix + "Crash.txt"), "crash 1\r\ncrash 3\r\n");
}

TEST_F(LogChannelsTest, DisplayResultLines) {
    SwitchOnDebugLog();
    struct Case {
        uint32_t code;
        const char* text;
        const char* line;
    };
    // Code 0 appends " OK." and 0xFFFFFFFF leaves the text alone. Other codes append eight hex
    // digits and the signed 32-bit difference from 0x88760000: 0x8876017C gives 0x17C = 380, and
    // 0x00000001 wraps round to 2005532673. No space is put before the digits, so the caller's
    // text must bring its own.
    const Case cases[] = {
        {0, "SetCooperativeLevel", "SetCooperativeLevel OK."},
        {0xFFFFFFFFu, "Flip failed", "Flip failed"},
        {0x8876017Cu, "SetDisplayMode: ", "SetDisplayMode: 8876017C 380"},
        {0x80004005u, "Lock ", "Lock 80004005 -141934587"},
        {0x00000001u, "Blt", "Blt00000001 2005532673"},
    };
    std::string expected;
    for (const Case& c : cases) {
        LogDXResult(c.code, c.text);
        expected += std::string(c.line) + "\r\n";
    }
    EXPECT_EQ(Content(Prefix + "DX.txt"), expected);
}

TEST_F(LogChannelsTest, ShowWarningShowsOnlyWhenAskedAndLogsNothing) {
    struct Shown {
        std::string text, caption;
        platform::BoxButtons buttons;
    };
    std::vector<Shown> shown;
    platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption, platform::BoxButtons b) {
        shown.push_back({text, caption, b});
        return platform::BoxAnswer::Ok;
    });
    SwitchOnDebugLog();
    EXPECT_FALSE(ShowWarning(false, "quiet"));
    EXPECT_TRUE(ShowWarning(true, "Low memory"));
    // Removed before the first ASSERT, which leaves the test on failure; the hook holds a
    // reference to the local list and must not outlive it.
    platform::SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "WARNING: Low memory");
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].buttons, platform::BoxButtons::Ok);
    EXPECT_TRUE(Files().empty());
}

// Eight threads on a buffered channel and a line-by-line one: every line arrives whole, once, and each thread's
// lines in the order it wrote them.
TEST_F(LogChannelsTest, ManyThreadsLoseAndTearNoLine) {
    SwitchOnDebugLog();
    constexpr int Threads = 8;
    constexpr int Lines = 600;
    auto lineText = [](int thread, int line) {
        return "t" + std::to_string(thread) + " n" + std::to_string(line) + " " +
               std::string(static_cast<size_t>(line % 97), static_cast<char>('a' + thread));
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value because the loop goes on changing it; lineText
        // may be a reference since the threads are joined before it goes away. Of the 600 lines,
        // the 200 divisible by 3 go to UsedFiles and 400 to Engine.
        threads.emplace_back([t, &lineText] {
            for (int i = 0; i < Lines; ++i) WriteLog(i % 3 == 0 ? LogUsedFiles : LogEngine, lineText(t, i));
        });
    }
    for (auto& thread : threads) thread.join();
    FlushAllLogs();

    std::vector<std::vector<int>> seen(Threads);
    for (const std::string& file : {Prefix + "UsedFiles.txt", Prefix + "Engine.txt"}) {
        SCOPED_TRACE(file);
        std::string content = Content(file);
        std::vector<std::vector<int>> inFile(Threads);
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "an unterminated line";
            std::string line = content.substr(start, end - start);
            start = end + 2;
            if (line.empty() && start == content.size()) break;  // the one FlushAllLogs adds
            int t = -1, i = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "t%d n%d", &t, &i), 2) << line;
            ASSERT_TRUE(t >= 0 && t < Threads && i >= 0 && i < Lines) << line;
            // Rebuilding the text from the two numbers and comparing it whole also catches a
            // damaged filler, which sscanf would let pass.
            ASSERT_EQ(line, lineText(t, i));
            inFile[t].push_back(i);
        }
        for (int t = 0; t < Threads; ++t) {
            // Order is checked per file before merging, because a thread's numbers are split over
            // two files and make no single sequence.
            EXPECT_TRUE(std::is_sorted(inFile[t].begin(), inFile[t].end())) << "thread " << t;
            seen[t].insert(seen[t].end(), inFile[t].begin(), inFile[t].end());
        }
    }
    for (int t = 0; t < Threads; ++t) {
        std::sort(seen[t].begin(), seen[t].end());
        // Exactly 600 numbers that, once sorted, equal 0 to 599 rule out both a lost line and a
        // doubled one; the order check alone accepts repeats.
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(Lines)) << "thread " << t;
        for (int i = 0; i < Lines; ++i) ASSERT_EQ(seen[t][static_cast<size_t>(i)], i) << "thread " << t;
    }
}

using LogChannelsDeathTest = LogChannelsTest;

// The buffered lines reach the disk, without FlushAllLogs' empty line, the text is shown and kept in the crash log,
// and the exit code is 3.
TEST_F(LogChannelsDeathTest, FatalErrorWritesTheBuffersAndExitsWithCode3) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child's files are checked here, in the same folder
    SwitchOnDebugLog();
    LogPlayerNumber = 1;
    WriteLog(LogEngine, "engine line");
    WriteLog(LogZorl, "script line 1");
    WriteLog(LogZorl, "script line 2");
    WriteLog(LogCrash, "crash line");
    // The file exists, but its line is still in memory, so the text found later must have been
    // written by the fatal error path.
    EXPECT_EQ(Content(Prefix + "Engine.txt"), "");
    // The forked child inherits the buffered lines and writes them; its exit code and its error
    // output are both checked.
    EXPECT_EXIT(FatalError("Pack header damaged"), ::testing::ExitedWithCode(FatalErrorExitCode),
                "Pack header damaged");
    // Read without a flush in this process, whose own buffers still hold the same lines and would
    // write them a second time.
    EXPECT_EQ(Content(Prefix + "Engine.txt"), "engine line\r\n");
    EXPECT_EQ(Content(Prefix + "zorl.txt_1_.txt"), "script line 1\r\nscript line 2\r\n");
    EXPECT_EQ(Content(Prefix + "Crash.txt"), "crash line\r\nFatal error: Pack header damaged\r\n");
}

}  // namespace
}  // namespace core
