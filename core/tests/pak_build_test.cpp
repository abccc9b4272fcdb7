// Building packs from folder trees and build lists, bringing them up to date, and what a failing build leaves.
#include "core/pak_build.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/pakformat/crc32.h"
#include "core/pakformat/pack_format.h"
#include "core/pakformat/sound_header.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/wav_builder.h"

namespace fs = std::filesystem;

namespace core {
namespace {

using fixtures::Bytes;
using fixtures::CueChunk;
using fixtures::MakeWav;
using fixtures::Text;
using fixtures::TimeA;
using fixtures::TimeB;
using fixtures::Wave;

class PakBuildTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        ResetPakBuild();
        root = tree.Folder() + "src\\";
        packPath = tree.Folder() + "Data1.TVP";
    }
    void TearDown() override {
        ResetPakBuild();
        platform::SetMessageBoxHook({});
        platform::SetHeadlessAnswer(std::nullopt);
        platform::SetClock(nullptr);
        PakTest::TearDown();
    }

    // Writes a source file below src/ with a fixed DOS time.
    void Source(const std::string& relative, const std::vector<uint8_t>& bytes, uint32_t dosTime = TimeA) {
        std::string disk = relative;
        std::replace(disk.begin(), disk.end(), '\\', '/');
        fs::path path = tree.Root() / "src" / disk;
        fs::create_directories(path.parent_path());
        platform::WriteFileAtomic(path, bytes);
        platform::SetFileDosTime(path, dosTime);
    }

    // Opens (and so builds or updates) the pack Data1 from src/ and returns the pack file.
    std::vector<uint8_t> Build(bool noCompression = false, bool noScramble = false) {
        TPak pak("Test", "src", "Data1", noCompression, true, noScramble);
        return PackBytes();
    }
    std::vector<uint8_t> PackBytes() const { return platform::ReadFileBytes(packPath); }

    static std::vector<PackEntry> Entries(const std::vector<uint8_t>& file) {
        return ParsePackDirectory(file, "pack").entries;
    }
    static std::vector<std::string> Names(const std::vector<uint8_t>& file) {
        std::vector<std::string> names;
        for (const PackEntry& e : Entries(file)) names.push_back(e.name);
        return names;
    }

    // Files of the program folder other than the pack and the logs (a temporary file left behind shows here).
    std::vector<std::string> StrayFiles() const {
        std::vector<std::string> stray;
        for (const auto& item : fs::directory_iterator(tree.Root())) {
            std::string name = item.path().filename().string();
            if (item.is_regular_file() && name != "Data1.TVP" && name.rfind("LOG_", 0) != 0) stray.push_back(name);
        }
        return stray;
    }

    std::string root;
    std::string packPath;
};

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    uint32_t x = seed;
    for (uint8_t& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return out;
}

// Every file comes back byte for byte under each storage method; files come before subfolders, each in the
// directory's key order ("_" after the letters), whatever order the disk lists them in.
TEST_F(PakBuildTest, TreeRoundTripsUnderEveryMethod) {
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"zed\\e.txt", Bytes("e file")},
        {"_last.txt", Bytes("underscore sorts after the letters")},
        {"B.bin", Pattern(6000, 7)},  // longer than the scramble table
        {"a.txt", Bytes("alpha alpha alpha alpha")},
        {"Empty.txt", {}},
        {"sub2\\deep\\d.txt", Bytes("deep")},
        {"Sub\\c.txt", Bytes("c")},
    };
    for (const auto& [name, bytes] : files) Source(name, bytes);
    const std::vector<std::string> order = {
        "a.txt", "B.bin", "Empty.txt", "_last.txt", "Sub\\c.txt", "sub2\\deep\\d.txt", "zed\\e.txt"};

    struct Case {
        bool noCompression, noScramble;
        PackMethod method;
    };
    for (const Case& c : {Case{false, false, PackMethod::Compressed}, Case{false, true, PackMethod::Compressed},
                          Case{true, false, PackMethod::Scrambled}, Case{true, true, PackMethod::Stored}}) {
        SCOPED_TRACE(static_cast<int>(c.method));
        fs::remove(packPath);
        std::vector<uint8_t> file = Build(c.noCompression, c.noScramble);
        EXPECT_EQ(Names(file), order);
        uint32_t offset = 0;
        for (const PackEntry& e : Entries(file)) {
            EXPECT_EQ(e.marker, PackEntryMarker);
            EXPECT_EQ(e.method, c.method);
            EXPECT_EQ(e.dosTime, TimeA);
            EXPECT_EQ(e.dataOffset, offset) << e.name;  // data in the order added, nothing between
            offset += e.storedSize;
        }
        TPak pak("Test", "", "Data1");
        for (const auto& [name, bytes] : files) {
            int32_t size = 0;
            std::optional<std::vector<uint8_t>> data = pak.ReadFile(name, size);
            EXPECT_TRUE(pak.Vfs().FileExists(name)) << name;
            if (bytes.empty()) {
                EXPECT_FALSE(data) << name;
            } else {
                ASSERT_TRUE(data) << name;
                EXPECT_EQ(*data, bytes) << name;
            }
        }
    }
}

// The sound rules: coded 16-bit sounds equal an independent coding; effects (exactly that case), other sample sizes
// and looped sounds are stored uncoded with their header; a WAV that is not canonical is stored whole.
TEST_F(PakBuildTest, WavFilesFollowTheSoundRules) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        PackMethod method;
        bool coded;
        uint32_t dataSize, storedDataSize;
        int32_t loopStart, loopEnd;
        bool loopToEnd;
        uint32_t storedLength, storedCrc;  // of the whole entry; 0 where the entry is checked against its source
    };
    const Case cases[] = {
        {"Sounds\\effects\\mono.wav", MakeWav(1, 16, 5000, Wave::Scatter), PackMethod::Sound, true, 5000, 1268, -1, -1,
         false, 1326, 0xEA36A959},
        {"Sounds\\stereo.WAV", MakeWav(2, 16, 4099, Wave::Scatter), PackMethod::Sound, true, 4096, 1036, -1, -1, false,
         1094, 0xCC045341},
        {"Sounds\\tiny.wav", MakeWav(1, 16, 32, Wave::Scatter), PackMethod::Sound, true, 32, 14, -1, -1, false, 72,
         0xB821F28A},
        {"Sounds\\Effects\\hit.wav", MakeWav(1, 16, 5000, Wave::Scatter), PackMethod::Sound, false, 5000, 5000, -1, -1,
         false, 0, 0},
        {"Sounds\\eight.wav", MakeWav(1, 8, 300, Wave::Scatter), PackMethod::Sound, false, 300, 300, -1, -1, false, 0,
         0},
        {"Sounds\\cue1.wav", MakeWav(1, 16, 400, Wave::Scatter, CueChunk({50})), PackMethod::Sound, false, 400, 400,
         100, 400, true, 0, 0},
        {"Sounds\\cue2.wav", MakeWav(1, 16, 400, Wave::Scatter, CueChunk({120, 30})), PackMethod::Sound, false, 400,
         400, 60, 240, false, 0, 0},
    };
    for (const Case& c : cases) Source(c.name, c.file);
    std::vector<uint8_t> longData = MakeWav(1, 16, 100, Wave::Scatter);
    platform::StoreU32(longData.data() + 40, 101);  // one byte more than the file holds
    Source("Sounds\\long.wav", longData);
    Source("Sounds\\text.wav", Bytes("not a sound"));

    ResetLogChannels();  // the debug-log switch off: an uncoded sound turns it on
    InitLogChannels("TESTBOX");
    Build();
    EXPECT_TRUE(DebugLogSwitch());
    TPak pak("Test", "", "Data1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PakEntryRecord* found = pak.FindFile(c.name);
        ASSERT_TRUE(found);
        PackEntry entry = found->entry;
        pak.UnFindFile(found);
        EXPECT_EQ(entry.method, c.method);
        EXPECT_EQ(entry.sourceSize, c.file.size());
        std::vector<uint8_t> stored = pak.LoadFile(c.name);
        platform::ByteReader in(stored, "sound header");
        SoundHeader header = DecodeSoundHeader(in);
        EXPECT_EQ(header.coded, c.coded);
        EXPECT_EQ(header.wav.dataSize, c.dataSize);
        EXPECT_EQ(header.storedDataSize, c.storedDataSize);
        EXPECT_EQ(stored.size(), SoundHeaderSize + c.storedDataSize);
        EXPECT_EQ(header.loopStart, c.loopStart);
        EXPECT_EQ(header.loopEnd, c.loopEnd);
        EXPECT_EQ(header.loopToEnd, c.loopToEnd);
        if (c.storedCrc != 0) {
            EXPECT_EQ(stored.size(), c.storedLength);
            EXPECT_EQ(Crc32(stored), c.storedCrc);
        } else {
            // Uncoded: the source's header, then only the bytes of its data chunk.
            EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + WavHeaderSize, c.file.begin()));
            EXPECT_TRUE(std::equal(stored.begin() + SoundHeaderSize, stored.end(), c.file.begin() + WavHeaderSize));
        }
    }
    // The smallest coded sound, code by code: 16 samples give 8 bytes of codes and the state after them.
    std::vector<uint8_t> tiny = pak.LoadFile("Sounds\\tiny.wav");
    const std::vector<uint8_t> tinyCodes = {0xFF, 0x7F, 0x77, 0xF7, 0xF2, 0x5D, 0x2B,
                                            0x22, 0x67, 0x1E, 0x4B, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(tiny.begin() + SoundHeaderSize, tiny.end()), tinyCodes);

    for (const char* whole : {"Sounds\\long.wav", "Sounds\\text.wav"}) {
        PakEntryRecord* found = pak.FindFile(whole);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->entry.method, PackMethod::Stored) << whole;
        pak.UnFindFile(found);
    }
    EXPECT_EQ(pak.LoadFile("Sounds\\long.wav"), longData);

    std::vector<std::string> uncoded;
    for (const std::string& line : LogLines()) {
        if (line.rfind("Stored without compression: ", 0) == 0) uncoded.push_back(line.substr(28));
    }
    EXPECT_EQ(uncoded, (std::vector<std::string>{root + "Sounds\\cue1.wav", root + "Sounds\\cue2.wav",
                                                 root + "Sounds\\eight.wav", root + "Sounds\\Effects\\hit.wav"}));
}

// An update keeps unchanged entries where they are, appends a changed file behind the old data area and drops
// removed files; an unchanged tree gives the same file, byte for byte.
TEST_F(PakBuildTest, UpdatesAppendOnlyWhatChanged) {
    Source("a.txt", Bytes("first file, first version"));
    Source("Sub\\b.txt", Bytes("second file"));
    Source("Sub\\c.txt", Bytes("third file"));
    const std::vector<uint8_t> first = Build();
    const uint64_t firstDirectory = ParsePackDirectory(first, "pack").directoryOffset;

    EXPECT_EQ(Build(), first);

    Source("a.txt", Bytes("first file, second version, longer"), TimeA + 1);  // the time moved by 2 seconds
    const std::vector<uint8_t> second = Build();
    PackDirectory updated = ParsePackDirectory(second, "pack");
    ASSERT_EQ(updated.entries.size(), 3u);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(firstDirectory), second.begin()));
    const std::vector<PackEntry> before = Entries(first);
    EXPECT_EQ(updated.entries[0].name, "a.txt");
    EXPECT_EQ(updated.entries[0].dataOffset, firstDirectory);
    EXPECT_EQ(updated.entries[0].dosTime, TimeA + 1);
    EXPECT_EQ(updated.directoryOffset, firstDirectory + updated.entries[0].storedSize);
    EXPECT_EQ(updated.entries[1], before[1]);
    EXPECT_EQ(updated.entries[2], before[2]);
    {
        TPak pak("Test", "", "Data1");
        EXPECT_EQ(Text(pak.LoadFile("a.txt")), "first file, second version, longer");
        EXPECT_EQ(Text(pak.LoadFile("Sub\\c.txt")), "third file");
    }

    // Same size, same time: the file counts as unchanged even though its bytes differ.
    Source("Sub\\b.txt", Bytes("SECOND FILE"));
    EXPECT_EQ(Build(), second);

    fs::remove(tree.Root() / "src" / "Sub" / "b.txt");
    const std::vector<uint8_t> third = Build();
    EXPECT_EQ(Names(third), (std::vector<std::string>{"a.txt", "Sub\\c.txt"}));
    EXPECT_EQ(third.size(), updated.directoryOffset + EncodePackDirectory(Entries(third)).size());
    EXPECT_TRUE(StrayFiles().empty());

    // A pack too short for a trailer (a new build that ran out of space) is built again as new.
    platform::WriteFileAtomic(packPath, std::vector<uint8_t>(4, 0));
    const std::vector<uint8_t> fresh = Build();
    fs::remove(packPath);
    EXPECT_EQ(fresh, Build());
}

// What a build leaves out: "^" in a file's or folder's path (unless hidden files are packed), other languages'
// folders, the pack itself (and its temporary file) when it lies inside its tree, and the intro's plain background
// sound during the intro build.
TEST_F(PakBuildTest, FiltersLeaveFilesOut) {
    Source("keep.txt", Bytes("k"));
    Source("x^y.txt", Bytes("caret"));
    Source("^old\\a.txt", Bytes("caret folder"));
    Source("Texts\\base.bin", Bytes("b"));
    Source("Texts\\#GER\\texts.bin", Bytes("ger"));
    Source("Texts\\#FRA\\texts.bin", Bytes("fra"));
    Source("Intro\\plocha_c.wav", Bytes("plain"));

    struct Case {
        const char* makeCode;
        bool intro;
        bool hidden;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", false, false, {"keep.txt", "Intro\\plocha_c.wav", "Texts\\base.bin"}},
        {"#GER", false, false, {"keep.txt", "Intro\\plocha_c.wav", "Texts\\base.bin", "Texts\\#GER\\texts.bin"}},
        {"#fra", true, false, {"keep.txt", "Texts\\base.bin", "Texts\\#FRA\\texts.bin"}},
        {"", false, true, {"keep.txt", "x^y.txt", "Intro\\plocha_c.wav", "Texts\\base.bin", "^old\\a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.makeCode) + (c.hidden ? " with hidden files" : ""));
        SetMakeLanguageCode(c.makeCode);
        SetIntroBuild(c.intro);
        SetHiddenFilesPacked(c.hidden);
        fs::remove(packPath);
        EXPECT_EQ(Names(Build()), c.names);
    }

    // The pack inside its own tree is never packed, neither when built nor when brought up to date.
    ResetPakBuild();
    const std::string inner = tree.Folder() + "src/Inner";
    std::vector<uint8_t> built;
    {
        TPak pak("Test", "src", "|" + inner, false, true);
        built = platform::ReadFileBytes(inner + ".TVP");
    }
    EXPECT_EQ(Names(built), cases[0].names);
    { TPak pak("Test", "src", "|" + inner, false, true); }
    EXPECT_EQ(platform::ReadFileBytes(inner + ".TVP"), built);
}

// The root "A:\" takes the build lists: each folder and file with entry names relative to its own root; a listed
// file that does not exist is left out.
TEST_F(PakBuildTest, BuildListsGiveTheSources) {
    Source("One\\a.txt", Bytes("a"));
    Source("One\\Sub\\b.txt", Bytes("b"));
    Source("Two\\f.txt", Bytes("f"));
    Source("Two\\g.txt", Bytes("g"));
    const std::string src = tree.Folder() + "src\\";
    PakBuildFolders = {src + "One"};
    PakBuildFolderRoots = {src};
    PakBuildFiles = {src + "Two\\f.txt", src + "Two\\missing.txt", src + "Two\\g.txt"};
    PakBuildFileRoots = {src + "Two\\", src, src};
    {
        TPak pak("Test", BuildListRoot, "Data1", false, true);
        EXPECT_EQ(pak.RootFolder(), "A:\\");
        EXPECT_EQ(Text(pak.LoadFile("One\\Sub\\b.txt")), "b");
    }
    EXPECT_EQ(Names(PackBytes()), (std::vector<std::string>{"One\\a.txt", "One\\Sub\\b.txt", "f.txt", "Two\\g.txt"}));
}

// Progress lines go to standard error unless the pack was opened without a progress window: every added file, and
// a folder when more than 100 ms have passed since the last folder line.
TEST_F(PakBuildTest, ProgressLinesOnStandardError) {
    // Each look at the clock moves it on by 60 ms.
    class SteppingClock final : public platform::Clock {
    public:
        uint32_t TickCount() override { return now += 60; }
        void Sleep(uint32_t) override {}
        uint32_t now = 0;
    } clock;
    platform::SetClock(&clock);
    Source("a.txt", Bytes("a"));
    Source("One\\b.txt", Bytes("b"));
    Source("One\\Two\\c.txt", Bytes("c"));
    Source("One\\Two\\Three\\d.txt", Bytes("d"));

    ::testing::internal::CaptureStderr();
    { TPak pak("Test", "src", "Data1"); }
    std::string lines = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines, "Processing directory: " + root + "\n" +                // 60 ms: the first
                         "Adding: " + root + "a.txt\n" +                     // 120 ms: 60 after it, none
                         "Adding: " + root + "One\\b.txt\n" +                //
                         "Processing directory: " + root + "One\\Two\\\n" +  // 180 ms: 120 after it
                         "Adding: " + root + "One\\Two\\c.txt\n" +           // 240 ms: none
                         "Adding: " + root + "One\\Two\\Three\\d.txt\n");

    fs::remove(packPath);
    ::testing::internal::CaptureStderr();
    Build();  // opened with the no-progress-window flag
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// On a terminal the progress is one line, each text written over the one before: cut to the terminal's width less
// one column, its end kept behind "...", the rest of the line cleared. The build's end ends the line.
TEST_F(PakBuildTest, ProgressOnATerminalIsOneLineWrittenOver) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(terminal, &mode), 0);
    ::cfmakeraw(&mode);  // the bytes as written, without a CR before each LF
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &mode), 0);
    winsize size{};
    size.ws_col = 25;
    ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);

    class SteppingClock final : public platform::Clock {
    public:
        uint32_t TickCount() override { return now += 60; }
        void Sleep(uint32_t) override {}
        uint32_t now = 0;
    } clock;
    platform::SetClock(&clock);
    Source("short.txt", Bytes("a"));
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(terminal, STDERR_FILENO);
    { TPak pak("Test", "src", "Data1"); }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(terminal);

    std::string shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<size_t>(got));
    ::close(master);
    // 24 columns: "..." and the last 21 characters.
    const std::string folder = root.substr(root.size() - 21), file = (root + "short.txt").substr(root.size() + 9 - 21);
    EXPECT_EQ(shown, "\r..." + folder + "\x1b[K" + "\r..." + file + "\x1b[K" + "\n");
}

// A disk that fills up during an update leaves the old pack as it was, readable, with a warning for a file that did
// not fit; when the directory does not fit there is no warning, and the pack is still unchanged.
TEST_F(PakBuildTest, DiskFullDuringUpdateLeavesTheOldPack) {
    Source("a.txt", Bytes("old a"));
    Source("b.txt", Bytes("old b"));
    Source("c.txt", Bytes("old c"));
    const std::vector<uint8_t> old = Build();
    Source("a.txt", Bytes("new a, longer"), TimeB);
    Source("b.txt", Bytes("new b, longer"), TimeB);
    ResetLogChannels();  // no log writes among the counted ones

    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption, platform::BoxButtons) {
        boxes.push_back(caption + ": " + text);
        return platform::BoxAnswer::Ok;
    });
    struct Case {
        int failingWrite;  // 1 copies the old data area, 2 and 3 the two changed files, 4 the directory
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {3,
         {"Warning: WARNING: Disk full, cannot add " + root + "b.txt to " + packPath +
          "\r\nThe pack has been left unchanged. "}},
        {4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingWrite);
        boxes.clear();
        platform::FailNthFileOp(platform::FileOp::Write, c.failingWrite);
        {
            TPak pak("Test", "src", "Data1", false, true);
            EXPECT_EQ(Text(pak.LoadFile("a.txt")), "old a");
        }
        platform::ClearFileFailures();
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(PackBytes(), old);
        EXPECT_TRUE(StrayFiles().empty());
    }

    // A pack that cannot be put in place stays as it was too.
    platform::FailNthFileOp(platform::FileOp::Rename, 1);
    EXPECT_THROW(Build(), platform::FileError);
    EXPECT_EQ(PackBytes(), old);
    EXPECT_TRUE(StrayFiles().empty());
}

// A pack file that cannot be made asks Abort, Retry or Ignore: Retry tries again, Ignore leaves no pack.
TEST_F(PakBuildTest, PackThatCannotBeCreatedAsksTheUser) {
    Source("a.txt", Bytes("a"));
    ResetLogChannels();
    std::vector<std::string> boxes;
    platform::BoxAnswer answer = platform::BoxAnswer::Retry;
    platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption, platform::BoxButtons b) {
        EXPECT_EQ(b, platform::BoxButtons::AbortRetryIgnore);
        boxes.push_back(caption + ": " + text);
        return answer;
    });
    const std::string box =
        "Problem: Unable to create file:\"" + packPath + "\", file may be in use or drive is write protected...";

    platform::FailNthFileOp(platform::FileOp::Create, 1);
    EXPECT_EQ(Names(Build()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(boxes, std::vector<std::string>{box});

    boxes.clear();
    answer = platform::BoxAnswer::Ignore;
    fs::remove(packPath);
    platform::FailNthFileOp(platform::FileOp::Create, 1);
    {
        TPak pak("Test", "src", "Data1", false, true);
        EXPECT_FALSE(pak.Vfs().FileExists("a.txt"));
    }
    EXPECT_EQ(boxes, std::vector<std::string>{box});
    EXPECT_FALSE(fs::exists(packPath));
    EXPECT_TRUE(StrayFiles().empty());
}

// A pack built while the game runs: silent, and any failure (a create, any write, the rename) leaves the old pack as
// it was, no temporary file, no box, and a PakError for the caller.
TEST_F(PakBuildTest, RunTimeBuildReplacesThePackOnlyWhenComplete) {
    Source("a.txt", Bytes("old a"));
    const std::vector<uint8_t> old = Build();
    Source("a.txt", Bytes("new a, longer"), TimeB);
    Source("Sub\\b.txt", Bytes("new b"), TimeB);
    ResetLogChannels();
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const std::string& text, const std::string&, platform::BoxButtons) {
        boxes.push_back(text);
        return platform::BoxAnswer::Abort;
    });

    struct Case {
        platform::FileOp op;
        int n;
        bool fails;
    };
    // Two entries and the directory are three writes; the sync and the rename follow.
    const Case cases[] = {
        {platform::FileOp::Create, 1, true}, {platform::FileOp::Write, 1, true},  {platform::FileOp::Write, 2, true},
        {platform::FileOp::Write, 3, true},  {platform::FileOp::Write, 4, false}, {platform::FileOp::Rename, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + "/" + std::to_string(c.n));
        fs::remove(packPath);
        platform::WriteFileAtomic(packPath, old);
        platform::FailNthFileOp(c.op, c.n);
        testing::internal::CaptureStderr();
        if (c.fails) {
            EXPECT_THROW(BuildPakFile("campaignsavepak", "src", packPath), PakError);
            EXPECT_EQ(PackBytes(), old);
        } else {
            BuildPakFile("campaignsavepak", "src", packPath);
            EXPECT_EQ(Names(PackBytes()), (std::vector<std::string>{"a.txt", "Sub\\b.txt"}));
            TPak pak("Test", "", "Data1");
            EXPECT_EQ(Text(pak.LoadFile("a.txt")), "new a, longer");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        platform::ClearFileFailures();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(StrayFiles().empty());
    }
}

// A pack built from files in memory is, byte for byte, the pack a run-time build makes of a folder of the same files
// and time, under each storage method; the image buffer may hold what an earlier build left.
TEST_F(PakBuildTest, AMemoryBuildGivesThePackOfAFolderOfTheSameFiles) {
    const std::vector<uint8_t> big = Pattern(90000, 3);
    const std::vector<uint8_t> text = Bytes("the script state\r\n0\r\n");
    const std::vector<uint8_t> empty;
    Source("a.txt", text);
    Source("b_c.bin", big);
    Source("bb.bin", empty);
    Source("Sub\\b.txt", text);
    const PakMemoryFile files[] = {{"a.txt", text}, {"bb.bin", empty}, {"b_c.bin", big}, {"Sub\\b.txt", text}};
    std::vector<uint8_t> image = Pattern(500, 9);
    for (const auto& [noCompression, noScramble] : {std::pair{false, false}, {true, false}, {true, true}}) {
        SCOPED_TRACE(std::to_string(noCompression) + std::to_string(noScramble));
        PakBuildFlags flags;
        flags.noCompression = noCompression;
        flags.noScramble = noScramble;
        flags.compressionLevel = 1;
        BuildPakFile("savepak", "src", packPath, flags);
        const std::vector<uint8_t> fromFolder = PackBytes();
        fs::remove(packPath);
        BuildPakFileFromMemory(files, packPath, TimeA, image, flags);
        EXPECT_EQ(PackBytes(), fromFolder);
        EXPECT_EQ(image, fromFolder);
        EXPECT_TRUE(StrayFiles().empty());
    }
}

// A memory build that fails on the way to the disk leaves the old pack and no temporary file.
TEST_F(PakBuildTest, AMemoryBuildReplacesThePackOnlyWhenComplete) {
    Source("a.txt", Bytes("old a"));
    const std::vector<uint8_t> old = Build();
    const std::vector<uint8_t> text = Bytes("new a, longer");
    const PakMemoryFile files[] = {{"a.txt", text}};
    std::vector<uint8_t> image;
    for (const platform::FileOp op : {platform::FileOp::Create, platform::FileOp::Write, platform::FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        platform::WriteFileAtomic(packPath, old);
        platform::FailNthFileOp(op, 1);
        EXPECT_THROW(BuildPakFileFromMemory(files, packPath, TimeB, image), PakError);
        platform::ClearFileFailures();
        EXPECT_EQ(PackBytes(), old);
        EXPECT_TRUE(StrayFiles().empty());
    }
    BuildPakFileFromMemory(files, packPath, TimeB, image);
    TPak pak("Test", "", "Data1");
    EXPECT_EQ(Text(pak.LoadFile("a.txt")), "new a, longer");
}

class PakBuildDeathTest : public PakBuildTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
        PakBuildTest::SetUp();
    }
};

// A new build that runs out of space leaves a 4-byte file, which the pack then reads as damaged; Abort in the
// create box ends the program with a failure code.
TEST_F(PakBuildDeathTest, FailedNewBuilds) {
    Source("a.txt", Bytes("a"));
    Source("b.txt", Bytes("b"));
    ResetLogChannels();
    EXPECT_EXIT(
        {
            platform::SetHeadlessAnswer(platform::BoxAnswer::Ok);
            platform::FailNthFileOp(platform::FileOp::Write, 2);
            TPak pak("Test", "src", "Data1", false, true);
        },
        ::testing::ExitedWithCode(FatalErrorExitCode),
        "An empty TVP file has been created.*File " + packPath + " has corrupted header.");
    EXPECT_EQ(PackBytes(), std::vector<uint8_t>(4, 0));
    EXPECT_TRUE(StrayFiles().empty());

    fs::remove(packPath);
    EXPECT_EXIT(
        {
            platform::SetHeadlessAnswer(platform::BoxAnswer::Abort);
            platform::FailNthFileOp(platform::FileOp::Create, 1);
            TPak pak("Test", "src", "Data1", false, true);
        },
        ::testing::ExitedWithCode(1), "Unable to create file:");
    EXPECT_FALSE(fs::exists(packPath));
}

}  // namespace
}  // namespace core
