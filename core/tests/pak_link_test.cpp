/*
 * Links further packs into an open main pack and checks which file then answers a name, where a
 * pack is searched for, and what remains after unlinking. The fixture writes a main pack with two
 * entries, and the tests put tagged packs into the game folder, Disk2 or a folder standing for a
 * disc, so that the text read back tells which file won. Links are counted, so a pack leaves only
 * after as many removals as additions, and not while one of its entries is open. The missing-pack
 * hook and the disc folders outlive a single pack object, so the fixture clears them before and
 * after each test.
 */
#include "core/pak_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak_vfs.h"
#include "core/text_sources.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

using fixtures::Bytes;
using fixtures::Text;
namespace fs = std::filesystem;

// A pack whose entries all carry `tag`, so a read shows which file it came from.
std::vector<uint8_t> TaggedPack(const std::string& tag) {
    PackImageWriter writer;
    writer.Add("Maps\\shared.txt", PackMethod::Stored, Bytes("shared from " + tag));
    writer.Add("Missions\\m1\\map.txt", PackMethod::Compressed, Bytes("map of " + tag + " map of " + tag));
    // These ten digits are the same in every pack and carry no tag: the byte at offset n is the
    // digit n, which makes the result of a seek easy to read.
    writer.Add("Missions\\m1\\data.bin", PackMethod::Stored, Bytes("0123456789"));
    return writer.Finish();
}

class PakLinkTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        PackImageWriter writer;
        // This name is also in every tagged pack, so it shows whether a link hides the main pack's
        // entry; own.txt is in no tagged pack and must stay readable throughout. These two entries
        // are the count of 2 that the tests expect after the last unlink.
        writer.Add("Maps\\shared.txt", PackMethod::Stored, Bytes("own shared"));
        writer.Add("Maps\\own.txt", PackMethod::Stored, Bytes("own only"));
        WritePack("Data1.TVP", writer.Finish());
        SetMissingPackHook({});
        platform::SetDiscFolders({});
    }
    void TearDown() override {
        SetMissingPackHook({});
        platform::SetDiscFolders({});
        PakTest::TearDown();
    }

    void Put(const fs::path& file, const std::vector<uint8_t>& bytes) {
        fs::create_directories(file.parent_path());
        platform::WriteFileAtomic(file, bytes);
    }
    std::string Read(TPak& pak, const std::string& name) {
        std::optional<std::vector<uint8_t>> bytes = pak.ReadFileBuffer(name);
        return bytes ? Text(*bytes) : "<none>";
    }
    // The lines keep the order of the file, most recently used pack first. No list file gives an
    // empty result.
    std::vector<std::string> CacheList() {
        fs::path list = tree.Root() / "CDCache" / "content.txt";
        if (!fs::exists(list)) return {};
        return SplitTextLines(platform::ReadFileBytes(list));
    }
    std::vector<std::string> CacheFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tree.Root() / "CDCache")) names.push_back(e.path().filename());
        // A directory iterator gives names in no fixed order, so they are sorted before a test
        // compares them. The list file content.txt is among them.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A disc folder standing for drive D:, with its mark pack.
    fs::path MakeDisc() {
        fs::path disc = tree.Root() / "disc";
        Put(disc / "am01.TVP", TaggedPack("am01"));
        platform::SetDiscFolders({{'D', disc.string()}});
        return disc;
    }
};

TEST_F(PakLinkTest, LinkedEntriesHideTheOwnUntilTheLastUnlink) {
    // The same pack name lies in two places with different tags; the reads below show that Disk2
    // is searched before the game folder.
    Put(tree.Root() / "Disk2" / "m1.TVP", TaggedPack("disk2"));
    Put(tree.Root() / "m1.TVP", TaggedPack("game folder"));
    TPak pak("GamePak", "", "Data1");
    ASSERT_EQ(Read(pak, "Maps\\shared.txt"), "own shared");

    MarkLog();
    AddPakFile(pak, "m1");
    // Pack names compare without regard to case, so this raises the count of the existing link to
    // 2 and opens nothing new.
    AddPakFile(pak, "M1");
    ASSERT_EQ(pak.Links().size(), 1u);
    EXPECT_EQ(pak.Links()[0].references, 2);
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from disk2");
    EXPECT_EQ(Read(pak, "missions\\M1\\map.txt"), "map of disk2 map of disk2");
    EXPECT_EQ(Read(pak, "Maps\\own.txt"), "own only");

    // The count falls from 2 to 1, so the linked entries stay in front; the second removal takes
    // them out.
    RemovePakFile(pak, "m1");
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from disk2");
    RemovePakFile(pak, "m1");
    EXPECT_TRUE(pak.Links().empty());
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "own shared");
    EXPECT_EQ(Read(pak, "Missions\\m1\\map.txt"), "<none>");
    // While linked, the directory held 2 own and 3 linked entries; only the own ones remain.
    EXPECT_EQ(pak.Directory().Count(), 2u);

    std::vector<std::string> log = NewLogLines();
    auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
    EXPECT_TRUE(has("GamePakLink: Opening m1"));
    EXPECT_TRUE(has("GamePakLink: Increasing reference counter for M1"));
    EXPECT_TRUE(has("GamePakUnlink: Decreasing reference counter for m1"));
    EXPECT_TRUE(has("GamePakUnlink: Closing m1"));
    EXPECT_TRUE(has("Opening: |" + tree.Folder() + "Disk2\\m1 | "));
}

TEST_F(PakLinkTest, VirtualFilesReadAndSeekThroughALink) {
    Put(tree.Root() / "Disk2" / "m1.TVP", TaggedPack("disk2"));
    TPak pak("GamePak", "", "Data1");
    AddPakFile(pak, "m1");
    int32_t handle = pak.Vfs().FileOpen("Missions\\m1\\data.bin");
    ASSERT_GE(handle, 0);
    char buffer[4] = {};
    EXPECT_EQ(pak.Vfs().FileRead(handle, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    // Origin 0 counts from the start of the entry, and the new position is returned.
    EXPECT_EQ(pak.Vfs().FileSeek(handle, 7, 0), 7);
    // Four bytes are asked for at offset 7 of 10, so the read stops at the end of the entry and
    // returns 3.
    EXPECT_EQ(pak.Vfs().FileRead(handle, buffer, 4), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    pak.Vfs().FileClose(handle);
    // The handle is closed first, since an open entry would make this removal throw.
    RemovePakFile(pak, "m1");
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PakLinkTest, AnEntryInUseKeepsTheLinkWhole) {
    Put(tree.Root() / "Disk2" / "m1.TVP", TaggedPack("disk2"));
    TPak pak("GamePak", "", "Data1");
    AddPakFile(pak, "m1");
    size_t entries = pak.Directory().Count();
    int32_t handle = pak.Vfs().FileOpen("Missions\\m1\\data.bin");
    ASSERT_GE(handle, 0);
    try {
        RemovePakFile(pak, "m1");
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        FAIL() << "unlinked with an open entry";
    } catch (const PakError& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot unlink pak file \"m1\" because one of its files (Missions\\m1\\data.bin) is currently in "
                     "use");
    }
    // The refused removal must change nothing: the count is still 1, all 5 directory entries are
    // there and the open handle goes on reading. That is why the same call can succeed once the
    // handle is closed.
    ASSERT_EQ(pak.Links().size(), 1u);
    EXPECT_EQ(pak.Links()[0].references, 1);
    EXPECT_EQ(pak.Directory().Count(), entries);
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from disk2");
    char buffer[2] = {};
    EXPECT_EQ(pak.Vfs().FileRead(handle, buffer, 2), 2);
    pak.Vfs().FileClose(handle);
    RemovePakFile(pak, "m1");
    EXPECT_EQ(pak.Directory().Count(), 2u);
}

TEST_F(PakLinkTest, UnlinkingWhatIsNotLinkedFailsAnAssertion) {
    TPak pak("GamePak", "", "Data1");
    try {
        RemovePakFile(pak, "m9");
        FAIL() << "no assertion";
    } catch (const platform::AssertionError& e) {
        // Removing a pack that was never linked raises an AssertionError, not the PakError of a
        // pack in use. Only part of the message is compared.
        EXPECT_NE(std::string(e.what()).find("Pak file m9 is not active"), std::string::npos) << e.what();
    }
}

TEST_F(PakLinkTest, ADiscPackIsCopiedToTheCacheWhichKeepsTheSixMostRecent) {
    fs::path disc = MakeDisc();
    // Seven packs, one more than the cache keeps, so the last one must push another out.
    for (int i = 1; i <= 7; ++i) Put(disc / ("p" + std::to_string(i) + ".TVP"), TaggedPack("p" + std::to_string(i)));
    // A stale line and a stray file: the list forgets the one, the folder loses the other.
    Put(tree.Root() / "CDCache" / "content.txt", Bytes("gone.TVP\r\n"));
    Put(tree.Root() / "CDCache" / "stray.bin", Bytes("x"));
    TPak pak("GamePak", "", "Data1");

    AddPakFile(pak, "p1");
    // The link opens the copy in the cache, not the file on the disc.
    EXPECT_EQ(pak.Links()[0].pak->PakFilePath(), tree.Folder() + "CDCache\\p1.TVP");
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from p1");
    EXPECT_EQ(CacheList(), (std::vector<std::string>{"p1.TVP"}));
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"content.txt", "p1.TVP"}));
    RemovePakFile(pak, "p1");

    // After this loop the list reads p6, p5, p4, p3, p2, p1, which fills it. Using p1 again moves
    // it to the front and leaves p2 last, so p7 pushes out p2 and not p1, although p1 was copied
    // first.
    for (int i = 2; i <= 6; ++i) {
        AddPakFile(pak, "p" + std::to_string(i));
        RemovePakFile(pak, "p" + std::to_string(i));
    }
    // Using p1 again makes p2 the least recently used.
    AddPakFile(pak, "p1");
    RemovePakFile(pak, "p1");
    AddPakFile(pak, "p7");
    RemovePakFile(pak, "p7");
    EXPECT_EQ(CacheList(), (std::vector<std::string>{"p7.TVP", "p1.TVP", "p6.TVP", "p5.TVP", "p4.TVP", "p3.TVP"}));
    EXPECT_EQ(CacheFiles(),
              (std::vector<std::string>{"content.txt", "p1.TVP", "p3.TVP", "p4.TVP", "p5.TVP", "p6.TVP", "p7.TVP"}));
}

TEST_F(PakLinkTest, TheFifthDataPackIsLinkedFromTheDiscNeverCopied) {
    fs::path disc = MakeDisc();
    Put(disc / "DATA5.TVP", TaggedPack("data5"));
    TPak pak("GamePak", "", "Data1");
    AddPakFile(pak, "Data5");
    // The path keeps the spelling that was asked for, though the file on the disc is DATA5.TVP.
    EXPECT_EQ(pak.Links()[0].pak->PakFilePath(), "D:\\Data5.TVP");
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from data5");
    EXPECT_FALSE(fs::exists(tree.Root() / "CDCache" / "Data5.TVP"));
    RemovePakFile(pak, "Data5");
}

TEST_F(PakLinkTest, AMissingPackAsksTheHandlerAndSearchesAgain) {
    TPak pak("GamePak", "", "Data1");
    std::vector<std::string> asked;
    SetMissingPackHook([&](const std::string& name) {
        asked.push_back(name);
        // The first call supplies nothing, so the search fails again and the handler is asked a
        // second time; the pack written then is found by the third search. The handler gets the
        // name without its extension.
        if (asked.size() == 2) Put(tree.Root() / "m2.TVP", TaggedPack("supplied"));
    });
    AddPakFile(pak, "m2");
    EXPECT_EQ(asked, (std::vector<std::string>{"m2", "m2"}));
    EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from supplied");
    RemovePakFile(pak, "m2");

    // With no handler to ask, a failed search throws at once, and no half-made link may remain.
    SetMissingPackHook({});
    try {
        AddPakFile(pak, "m3");
        FAIL() << "linked a pack that is nowhere";
    } catch (const PakError& e) {
        EXPECT_STREQ(e.what(), "File not found: m3.TVP");
    }
    EXPECT_TRUE(pak.Links().empty());
}

TEST_F(PakLinkTest, TheDiscIsTheFirstDriveWithTheMarkPack) {
    fs::path e = tree.Root() / "e";
    fs::path f = tree.Root() / "f";
    // This folder exists but has no mark pack, so drive E: must be passed over in favour of F:.
    fs::create_directories(e);
    Put(f / "am01.TVP", TaggedPack("f"));
    EXPECT_EQ(FindDataDiscDrive(), "");
    platform::SetDiscFolders({{'E', e.string()}, {'F', f.string()}});
    EXPECT_EQ(FindDataDiscDrive(), "F:\\");
    // The program folder stands for C:, which comes first, but the game folder is no disc, whatever its name.
    Put(tree.Root() / "am01.TVP", TaggedPack("c"));
    EXPECT_EQ(FindDataDiscDrive(), "F:\\");
    // D: and E: both lead to the game folder, E: by way of "f/../", so a plain comparison of the
    // path texts would miss the second. Both are skipped although am01.TVP lies there.
    platform::SetDiscFolders(
        {{'D', tree.Folder()}, {'E', tree.Folder() + "f/../"}, {'F', (tree.Root() / "f").string()}});
    EXPECT_EQ(FindDataDiscDrive(), "F:\\");
    platform::SetDiscFolders({{'D', tree.Folder()}});
    EXPECT_EQ(FindDataDiscDrive(), "");
}

// A game folder that holds the disc's mark pack beside its own packs is no disc: a pack found only there is linked
// from there, and nothing is copied into a cache.
TEST_F(PakLinkTest, TheGameFolderIsNeverSearchedAsTheDisc) {
    Put(tree.Root() / "am01.TVP", TaggedPack("am01"));
    Put(tree.Root() / "m1.TVP", TaggedPack("game folder"));
    // The second round names the game folder as drive D:, and the result must be the same as with
    // no disc folders. The setting lasts past the loop and is cleared in TearDown.
    for (bool discFolders : {false, true}) {
        SCOPED_TRACE(discFolders ? "the game folder named as drive D:" : "no disc folders");
        if (discFolders) platform::SetDiscFolders({{'D', tree.Folder()}});
        TPak pak("GamePak", "", "Data1");
        AddPakFile(pak, "m1");
        EXPECT_EQ(pak.Links()[0].pak->PakFilePath(), tree.Folder() + "m1.TVP");
        EXPECT_EQ(Read(pak, "Maps\\shared.txt"), "shared from game folder");
        RemovePakFile(pak, "m1");
        EXPECT_FALSE(fs::exists(tree.Root() / "CDCache"));
    }
}

}  // namespace
}  // namespace core
