// Folder mode: a pack without a pack file reads loose files under its root, names resolving case-insensitively.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

using fixtures::Text;

// The files lie loose on disk and no pack is written; the tests reach them by giving TPak an empty
// pack name.
class FolderModeTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        tree.Write("Tree/Texts/texts.bin", "tree texts");
        tree.Write("Tree/Texts/#GER/Texts.bin", "german texts");
        // On a case-sensitive disk MAPS and maps are two folders: Map.TXT lies only in the first
        // and other.txt only in the second, so a result shows which one the search entered.
        tree.Write("Tree/MAPS/Level1/Map.TXT", "level one");
        tree.Write("Tree/maps/level1/other.txt", "other");
        // This file sits just above the root, so "..\\Outside.txt" points at something real and a
        // failed read means the name was refused, not that nothing was there.
        tree.Write("Outside.txt", "outside the tree");
        tree.Write("Texts/top.txt", "beside the program");
    }
};

TEST_F(FolderModeTest, NamesResolveCaseInsensitivelyBelowTheRoot) {
    TPak pak("DevTree", "Tree", "");
    EXPECT_FALSE(pak.IsPackMode());
    EXPECT_EQ(pak.RootFolder(), tree.Folder() + "Tree\\");
    struct Case {
        const char* name;
        const char* content;  // nullptr: not found
    };
    // "Maps" matches neither folder exactly, so "MAPS" is taken. "MAPS" matches exactly, and the
    // search does not go back to try "maps" when other.txt is not below it. For "..", what counts
    // is whether the path leaves the root: "Texts\\..\\Texts" goes to depth 1, 0, 1 and is read,
    // "Texts\\..\\..\\" goes to 1, 0, -1 and is refused.
    const Case cases[] = {
        {"TEXTS\\TEXTS.BIN", "tree texts"},
        {"Texts\\texts.bin", "tree texts"},
        {"texts/#ger/texts.BIN", "german texts"},
        {"Maps\\level1\\map.txt", "level one"},  // "MAPS" comes before "maps" in byte order
        {"maps\\LEVEL1\\Other.TXT", "other"},    // an exact component wins
        {"MAPS\\level1\\other.txt", nullptr},
        {"Texts\\missing.bin", nullptr},
        {"Texts", nullptr},  // a folder is not a file
        // Names that climb out of the root are refused, whatever lies there.
        {"..\\Outside.txt", nullptr},
        {"Texts\\..\\..\\Outside.txt", nullptr},
        {"Texts\\..\\Texts\\texts.bin", "tree texts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<uint8_t>> data = pak.ReadFileBuffer(c.name);
        ASSERT_EQ(data.has_value(), c.content != nullptr);
        if (data) {
            EXPECT_EQ(Text(*data), c.content);
        }
    }
    // Reading a whole buffer leaves no hold behind, whether the name was found, missing or
    // refused.
    EXPECT_TRUE(pak.OpenEntries().empty());
    // Program code may still name any file absolutely.
    EXPECT_EQ(Text(pak.LoadFile(tree.Folder() + "outside.TXT")), "outside the tree");
}

// The look-up hook sees every name asked for, in order, found or not and refused or not; none is installed by default.
TEST_F(FolderModeTest, TheLookUpHookSeesEveryNameLookedUp) {
    // The setter returns the hook it replaces, so a false value means that none was set.
    EXPECT_FALSE(SetPakLookupHook(nullptr));
    std::vector<std::string> seen;
    platform::ScopedHook hook(SetPakLookupHook, [&seen](std::string_view name) { seen.emplace_back(name); });
    TPak pak("DevTree", "Tree", "");
    EXPECT_TRUE(pak.ReadFileBuffer("TEXTS\\TEXTS.BIN"));
    EXPECT_FALSE(pak.ReadFileBuffer("Texts\\missing.bin"));
    EXPECT_FALSE(pak.ReadFileBuffer("..\\Outside.txt"));
    PakEntryRecord* held = pak.FindFile("maps\\level1\\other.txt");
    ASSERT_TRUE(held);
    pak.UnFindFile(held);
    // Names arrive as the caller wrote them, before the root is put in front or the case is
    // matched to the disk. Giving the record back adds no look-up.
    EXPECT_EQ(seen, (std::vector<std::string>{"TEXTS\\TEXTS.BIN", "Texts\\missing.bin", "..\\Outside.txt",
                                              "maps\\level1\\other.txt"}));
}

TEST_F(FolderModeTest, LooseRecordsBelongToTheirHold) {
    TPak pak("DevTree", "Tree", "");
    // Marked after the pack is opened, so only lines caused by the look-ups below are compared.
    MarkLog();
    PakEntryRecord* a = pak.FindFile("Texts\\texts.bin");
    PakEntryRecord* b = pak.FindFile("TEXTS\\texts.bin");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);  // each lookup makes its own record
    EXPECT_EQ(a->entry.marker, 0);
    EXPECT_EQ(a->entry.name, tree.Folder() + "Tree\\Texts\\texts.bin");
    EXPECT_EQ(a->entry.sourceSize, 10u);
    // Loose files do not enter the directory; their records show up only among the open entries,
    // until UnFindFile gives each one back.
    EXPECT_TRUE(pak.Directory().Empty());
    EXPECT_EQ(pak.OpenEntries().size(), 2u);
    pak.UnFindFile(a);
    pak.UnFindFile(b);
    EXPECT_TRUE(pak.OpenEntries().empty());
    EXPECT_EQ(pak.FindFile("..\\Outside.txt"), nullptr);
    EXPECT_EQ(pak.FindFile("Texts\\none.txt"), nullptr);
    // A refused name is logged as it was asked for, a missing one with its full path below the
    // root. The two successful look-ups add no line.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"*********** WARNING *********: Cannot open: ..\\Outside.txt",
                                                       "*********** WARNING *********: Cannot open: " + tree.Folder() +
                                                           "Tree\\Texts\\none.txt"}));
}

TEST_F(FolderModeTest, WithoutARootNamesStartAtTheProgramFolder) {
    TPak pak("Loose", "", "");
    EXPECT_EQ(pak.RootFolder(), "\\");
    EXPECT_EQ(Text(pak.LoadFile("texts\\TOP.txt")), "beside the program");
    EXPECT_EQ(Text(pak.LoadFile("Tree\\Texts\\texts.bin")), "tree texts");
    // An empty root does not lift the rule on climbing out: ".." is refused here too.
    EXPECT_FALSE(pak.ReadFileBuffer("..\\etc\\passwd"));
}

TEST_F(FolderModeTest, LocalizedNamesAndAgesComeFromTheDisk) {
    TPak pak("DevTree", "Tree", "");
    platform::SetFileDosTime(tree.Root() / "Tree/Texts/texts.bin", fixtures::TimeA);
    SetLanguageCode("#GER");
    // The language folder goes in front of the file name only if a file is there, matched without
    // regard to case: the disk has "Texts.bin", yet the asked spelling is returned. Level1 has no
    // #GER folder, so the next name comes back unchanged.
    EXPECT_EQ(LocalizedFileName(pak, "Texts\\texts.bin"), "Texts\\#GER\\texts.bin");
    EXPECT_EQ(LocalizedFileName(pak, "Maps\\Level1\\map.txt"), "Maps\\Level1\\map.txt");
    EXPECT_EQ(pak.Vfs().FileAge("texts\\texts.bin"), fixtures::TimeA);
    EXPECT_EQ(pak.Vfs().FileAge("texts\\none.bin"), -1);
    EXPECT_TRUE(pak.OpenEntries().empty());
}

}  // namespace
}  // namespace core
