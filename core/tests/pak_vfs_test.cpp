/*
 * Checks the virtual file layer of a pack, where entries are opened, read and moved through by
 * number like ordinary files. FileOpen takes a hold on the entry and gives out a handle; FileRead,
 * FileSeek and FileSize work on that handle's own position and size, and FileClose gives the hold
 * back. In pass-through mode the same calls act on system file descriptors instead of the handle
 * table. The tests cover both modes, entries inside a pack and loose files under a root folder.
 */
#include "core/pak_vfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

using fixtures::Bytes;

class PakVfsTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        WritePack("Data1.TVP", fixtures::MakeFixturePack().file);
    }

    // Reads pieces of the given step until FileRead returns 0, which it does at the end and also
    // for a handle that is not open. With 16 bytes and a step of 5 the pieces are 5, 5, 5 and 1.
    // The step must be above zero, or the result is empty.
    std::string ReadAll(TPakVFS& vfs, int32_t handle, int32_t step) {
        std::string out;
        std::vector<char> buffer(static_cast<size_t>(step));
        while (int32_t n = vfs.FileRead(handle, buffer.data(), step)) out.append(buffer.data(), static_cast<size_t>(n));
        return out;
    }
};

TEST_F(PakVfsTest, HandlesCountUpFromOneMillionAndAreNeverReused) {
    TPak pak("GamePak", "", "Data1");
    TPakVFS& vfs = pak.Vfs();
    int32_t first = vfs.FileOpen("Texts\\texts.bin");
    EXPECT_EQ(first, 1000000);
    vfs.FileClose(first);
    EXPECT_EQ(vfs.FileOpen("Missing.txt"), -1);  // a failed open takes no number
    int32_t second = vfs.FileOpen("Texts\\texts.bin");
    int32_t third = vfs.FileOpen("Missions\\readme.txt");
    EXPECT_EQ(second, 1000001);
    EXPECT_EQ(third, 1000002);
    // The number of a closed handle finds nothing even after the same entry was opened again, so
    // an old number cannot reach a newer handle.
    EXPECT_EQ(vfs.FindHandle(first), nullptr);
    ASSERT_NE(vfs.FindHandle(third), nullptr);
    EXPECT_EQ(vfs.FindHandle(third)->entry->entry.name, "Missions\\readme.txt");
    EXPECT_EQ(pak.OpenEntries().size(), 2u);  // each open handle holds its entry
    vfs.FileClose(second);
    vfs.FileClose(third);
    vfs.FileClose(third);  // not open: ignored
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PakVfsTest, ReadsAndSeeksStayInsideTheEntry) {
    TPak pak("GamePak", "", "Data1");
    TPakVFS& vfs = pak.Vfs();
    int32_t h = vfs.FileOpen("texts\\TEXTS.BIN");  // "new texts", 9 bytes, stored
    ASSERT_GE(h, 0);
    char buffer[32] = {};
    EXPECT_EQ(vfs.FileSize(h), 9);
    EXPECT_EQ(vfs.FileRead(h, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "new ");
    // The position stands at 4 of 9, so 32 requested bytes give 5. The returned count is the only
    // sign of a short read.
    EXPECT_EQ(vfs.FileRead(h, buffer, 32), 5);  // only what remains
    EXPECT_EQ(std::string(buffer, 5), "texts");
    EXPECT_EQ(vfs.FileRead(h, buffer, 32), 0);  // at the end
    EXPECT_EQ(vfs.FileRead(h, buffer, 0), 0);
    // A negative count is treated like zero and must not reach the copy as a huge size.
    EXPECT_EQ(vfs.FileRead(h, buffer, -5), 0);

    struct Seek {
        int32_t offset;
        int origin;
        int64_t position;
        // Null where the seek itself must fail; those cases skip both the rewind and the read.
        const char* reads;  // up to 32 bytes from there
    };
    // Origins 0, 1 and 2 count from the start, the current position and the end. A position
    // outside the entry is accepted and returned, 9 - 12 = -3 or 9 + 3 = 12, but reading there
    // gives nothing.
    const Seek seeks[] = {
        {-12, 2, -3, ""},  // before the entry: reads nothing, not the bytes of the entry in front
        {-4, 2, 5, "exts"},  {0, 0, 0, "new texts"}, {2, 0, 2, "w texts"},
        {-3, 1, 6, "xts"},   {3, 2, 12, ""},        // past the end
        {0, 3, -1, nullptr}, {0, -1, -1, nullptr},  // no such origin
    };
    for (const Seek& s : seeks) {
        SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.origin));
        // Each case starts from a known position, whatever the one before it left behind.
        if (s.reads) vfs.FileSeek(h, 0, 0);
        // Moves to the end first, so the case with offset -3 gives 9 - 3 = 6.
        if (s.origin == 1) vfs.FileSeek(h, 9, 0);
        EXPECT_EQ(vfs.FileSeek(h, s.offset, s.origin), s.position);
        if (s.reads) {
            int32_t n = vfs.FileRead(h, buffer, 32);
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), s.reads);
        }
    }
    vfs.FileClose(h);

    // A handle that is not open.
    EXPECT_EQ(vfs.FileRead(h, buffer, 4), 0);
    EXPECT_EQ(vfs.FileSeek(h, 0, 0), -1);
    EXPECT_EQ(vfs.FileSize(h), -1);
}

TEST_F(PakVfsTest, FileSeekFromTheEndCountsFromTheStoredSize) {
    TPak pak("GamePak", "", "Data1");
    int32_t h = pak.Vfs().FileOpen("Sounds\\beep.wav");
    ASSERT_GE(h, 0);
    int32_t stored = pak.Vfs().FileSize(h);
    // The size of a handle is the stored size, not the size of the sound's source file, so seeks
    // from the end count from the bytes that can really be read.
    EXPECT_EQ(stored, static_cast<int32_t>(pak.Directory().Find("Sounds\\beep.wav")->entry.storedSize));
    EXPECT_EQ(pak.Vfs().FileSeek(h, -10, 2), stored - 10);
    char buffer[64];
    EXPECT_EQ(pak.Vfs().FileRead(h, buffer, 64), 10);
    pak.Vfs().FileClose(h);
}

TEST_F(PakVfsTest, CompressedAndScrambledEntriesOpenOnlyRaw) {
    TPak pak("GamePak", "", "Data1");
    for (const char* name : {"Maps\\map.txt", "Scripts\\main.zs"}) {
        try {
            pak.Vfs().FileOpen(name);
            FAIL() << name << " opened without the raw flag";
        } catch (const PakError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("VFS.FileOpen not supported on compressed/crypted files (") + name + ")");
        }
        EXPECT_TRUE(pak.OpenEntries().empty());
        // The second argument asks for the raw bytes, and only with it do these two entries open.
        int32_t h = pak.Vfs().FileOpen(name, true);
        EXPECT_GT(h, 0);
        pak.Vfs().FileClose(h);
    }
    MarkLog();
    // Opening and closing leave one log line between them, the one from FileOpen.
    pak.Vfs().FileClose(pak.Vfs().FileOpen("Missions\\readme.txt"));
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"FileOpen: Missions\\readme.txt"});
}

TEST_F(PakVfsTest, FileExistsAndFileAgeHoldNothing) {
    TPak pak("GamePak", "", "Data1");
    EXPECT_TRUE(pak.Vfs().FileExists("MISSIONS\\README.TXT"));
    EXPECT_TRUE(pak.Vfs().FileExists("Empty.txt"));  // present, though it has no bytes
    // A folder name is not an entry, even though entries lie below it.
    EXPECT_FALSE(pak.Vfs().FileExists("Missions"));
    EXPECT_EQ(pak.Vfs().FileAge("Missions\\readme.txt"), fixtures::TimeB);
    EXPECT_EQ(pak.Vfs().FileAge("Texts\\texts.bin"), fixtures::TimeA);  // the entry added last
    EXPECT_TRUE(pak.OpenEntries().empty());
    // The quiet flag ends with the lookup: a later miss warns again.
    MarkLog();
    EXPECT_EQ(pak.FindFile("Missions"), nullptr);
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"*********** WARNING *********: Cannot open: Missions"});
}

TEST_F(PakVfsTest, LooseFilesReadThroughTheirOwnFile) {
    tree.Write("Tree/Maps/Big.txt", "0123456789abcdef");
    // With a root and no pack name, the files come straight from that folder and are found without
    // regard to case.
    TPak pak("Tree", "Tree", "");
    TPakVFS& vfs = pak.Vfs();
    int32_t h = vfs.FileOpen("maps\\BIG.TXT");
    ASSERT_EQ(h, 1000000);
    EXPECT_EQ(vfs.FileSize(h), 16);
    EXPECT_EQ(ReadAll(vfs, h, 5), "0123456789abcdef");
    // 16 - 6 = 10, which leaves "abcdef" for the second round of reads.
    EXPECT_EQ(vfs.FileSeek(h, -6, 2), 10);
    EXPECT_EQ(ReadAll(vfs, h, 4), "abcdef");
    vfs.FileClose(h);
    EXPECT_TRUE(pak.OpenEntries().empty());
    // The first round read 16 bytes and the second 6, together 22. Bytes from loose files count in
    // the same total as those from packs.
    EXPECT_EQ(PakTotalBytesRead(), 22u);
}

TEST_F(PakVfsTest, PassThroughActsOnTheSystemFile) {
    tree.Write("source.bin", "pass through");
    TPak pak("GamePak", "", "Data1");
    int fd = ::open((tree.Root() / "source.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // From here the numbers passed in are system descriptors. The test opened this one itself and
    // also has to close it, since the layer only uses it.
    pak.Vfs().SetPassThrough(true);
    char buffer[16];
    EXPECT_EQ(pak.Vfs().FileSize(fd), 12);
    EXPECT_EQ(pak.Vfs().FileSeek(fd, 5, 0), 5);
    // 12 bytes in the file less the 5 skipped leaves 7.
    EXPECT_EQ(pak.Vfs().FileRead(fd, buffer, 16), 7);
    EXPECT_EQ(std::string(buffer, 7), "through");
    // Once the mode is off, the same number is looked up in the handle table again, and the still
    // open descriptor is unknown there.
    pak.Vfs().SetPassThrough(false);
    EXPECT_EQ(pak.Vfs().FileSize(fd), -1);  // not one of the table's handles
    ::close(fd);
}

}  // namespace
}  // namespace core
