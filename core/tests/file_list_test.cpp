/*
 * Checks the listings of files and subfolders, taken either from a pack's directory or from a
 * folder on disk. Packs and folders are made in the fixture's temporary tree, listed with a file
 * mask and a folder mask, and flattened to strings so that whole lists, including their order, can
 * be compared. A pack lists its files before its subfolders, a disk folder the other way round.
 */
#include "core/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "platform/paths.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

// "name time size" per record, for whole-list comparisons.
std::vector<std::string> Lines(const TFileList& list) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < list.Count(); ++i) {
        const TFileInfo& info = list.Get(i);
        lines.push_back(info.name + " " + std::to_string(info.dosTime) + " " + std::to_string(info.size));
    }
    return lines;
}

// For the tests where order and selection matter but times and sizes do not.
std::vector<std::string> Names(const TFileList& list) {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.Count(); ++i) names.push_back(list.Get(i).name);
    return names;
}

using FileListTest = fixtures::PakTest;

TEST_F(FileListTest, PackListingGivesFilesThenSortedSubfolders) {
    WritePack("Data1.TVP", fixtures::MakeFixturePack().file);
    TPak pak("GamePak", "", "Data1");
    const std::string a = std::to_string(fixtures::TimeA), b = std::to_string(fixtures::TimeB);

    // The size is the stored one, which is why that of _extra.txt is looked up in the directory.
    // Subfolders carry time 0 and size 0.
    EXPECT_EQ(
        Lines(ListPakFiles(pak, "Missions", "*.txt", "*")),
        (std::vector<std::string>{
            "readme.txt " + b + " 7",
            "_extra.txt " + a + " " + std::to_string(pak.Directory().Find("Missions\\_extra.txt")->entry.storedSize),
            "Big 0 0", "m1 0 0"}));
    struct Case {
        const char* folder;
        const char* files;
        const char* folders;
        std::vector<std::string> names;
    };
    // Masks are joined by semicolons and ignore letter case, as does the folder, which may end in
    // a backslash. An empty mask selects nothing, and an unknown folder gives an empty list
    // instead of an error.
    const Case cases[] = {
        {"Missions", "*.txt", "", {"readme.txt", "_extra.txt"}},  // no folder masks: no folders
        {"missions\\", "*.bin;*.TXT", "m*", {"notes.bin", "readme.txt", "_extra.txt", "m1"}},
        {"Missions\\M1", "*", "*", {"map.txt", "notes.bin"}},
        {"Missions", "", "*", {"Big", "m1"}},
        {"Nothing", "*", "*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(ListPakFiles(pak, c.folder, c.files, c.folders)), c.names) << c.folder;
    }
}

// A name the directory holds more than once is listed once, with the record a lookup of it finds: the one added
// last under its key, and so a linked pack's entry over the pack's own.
TEST_F(FileListTest, AHiddenEntryIsNotListed) {
    WritePack("Data1.TVP", fixtures::MakeFixturePack().file);
    TPak pak("GamePak", "", "Data1");
    const std::string a = std::to_string(fixtures::TimeA), b = std::to_string(fixtures::TimeB);
    EXPECT_EQ(Lines(ListPakFiles(pak, "Texts", "*.bin", "#*")),
              (std::vector<std::string>{"Texts.BIN " + a + " 9", "#FRA 0 0"}));

    PackImageWriter own;
    own.Add("ok\\x.txt", PackMethod::Stored, fixtures::Bytes("own"), fixtures::TimeA);
    own.Add("ok\\y.txt", PackMethod::Stored, fixtures::Bytes("y"), fixtures::TimeA);
    WritePack("Data1.TVP", own.Finish());
    PackImageWriter linked;
    // Same name with another time and length: 8 bytes here against 3 in the pack's own entry, so
    // the record shows which one was listed.
    linked.Add("ok\\x.txt", PackMethod::Stored, fixtures::Bytes("linked x"), fixtures::TimeB);
    WritePack("m1.TVP", linked.Finish());
    TPak game("GamePak", "", "Data1");
    AddPakFile(game, "m1");
    EXPECT_EQ(Lines(ListPakFiles(game, "ok", "*", "*")),
              (std::vector<std::string>{"x.txt " + b + " 8", "y.txt " + a + " 1"}));
    // After unlinking, x.txt must be back with its own time and the size 3.
    RemovePakFile(game, "m1");
    EXPECT_EQ(Lines(ListPakFiles(game, "ok", "*.txt")),
              (std::vector<std::string>{"x.txt " + a + " 3", "y.txt " + a + " 1"}));
}

TEST_F(FileListTest, FolderListingIsSortedAndNeverInTheDiskOrder) {
    tree.Write("Tree/Missions/readme.txt", "read me");
    tree.Write("Tree/Missions/_extra.txt", "extra");
    tree.Write("Tree/Missions/Zed.TXT", "z");
    tree.Write("Tree/Missions/notes.bin", "notes");
    tree.Write("Tree/Missions/noext", "n");
    tree.Write("Tree/Missions/m1/map.txt", "m1 map");
    tree.Write("Tree/Missions/Big/x.bin", "x");
    tree.Write("Tree/Missions/_old/x.bin", "x");
    // A fixed time, as the time of writing would differ from run to run.
    platform::SetFileDosTime(tree.Root() / "Tree/Missions/readme.txt", fixtures::TimeB);
    const std::string b = std::to_string(fixtures::TimeB);

    // The folder is written with backslashes and in the wrong letter case, and must still be
    // found.
    EXPECT_EQ(Names(ListFolderFiles(tree.Folder() + "Tree\\MISSIONS", "*.txt", "*")),
              (std::vector<std::string>{"Big", "m1", "_old", "readme.txt", "Zed.TXT", "_extra.txt"}));
    EXPECT_EQ(Lines(ListFolderFiles(tree.Folder() + "Tree\\Missions", "read*", "")),
              std::vector<std::string>{"readme.txt " + b + " 7"});
    // "*." selects names without an extension, so of these files only noext remains.
    EXPECT_EQ(Names(ListFolderFiles(tree.Folder() + "Tree\\Missions", "*.", "")), std::vector<std::string>{"noext"});
    EXPECT_EQ(ListFolderFiles(tree.Folder() + "Tree\\Missions", "", "").Count(), 0u);
    EXPECT_EQ(ListFolderFiles(tree.Folder() + "Tree\\Nothing", "*", "*").Count(), 0u);

    // A pack in folder mode lists its root's folder; folders come first there.
    TPak dev("DevTree", "Tree", "");
    EXPECT_EQ(Names(ListPakFiles(dev, "missions", "*.txt", "m*")),
              (std::vector<std::string>{"m1", "readme.txt", "Zed.TXT", "_extra.txt"}));
    // A full path below the pack's root works as well as one relative to it.
    EXPECT_EQ(Names(ListPakFiles(dev, tree.Folder() + "Tree\\Missions\\m1", "*", "")),
              std::vector<std::string>{"map.txt"});
}

// B.txt and b.txt are equal when case is ignored, so their bytes decide: "B" (0x42) comes before
// "b" (0x62). The disk must be able to hold both names.
TEST_F(FileListTest, NamesOfOneKeyFollowTheirBytes) {
    tree.Write("Tree/b.txt");
    tree.Write("Tree/B.txt");
    tree.Write("Tree/a.txt");
    EXPECT_EQ(Names(ListFolderFiles(tree.Folder() + "Tree", "*", "*")),
              (std::vector<std::string>{"a.txt", "B.txt", "b.txt"}));
}

}  // namespace
}  // namespace core
