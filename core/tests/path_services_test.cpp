/*
 * Checks the helpers that make folders, test for them and take path names apart. The tests that
 * touch the disk run in a temporary tree set as the program folder, because relative names are
 * resolved from there. The name tests need no disk and run without that set-up. Both separators
 * occur in the names, and letter case is ignored when names are matched.
 */
#include "core/path_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace core {
namespace {

namespace fs = std::filesystem;

class PathServicesTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(tree.Folder()); }
    // The program folder is shared by the whole process, so it is put back before the tree is
    // destroyed and a later test cannot resolve names against a deleted folder.
    void TearDown() override { platform::SetProgramFolder(""); }
    fixtures::TempTree tree;
};

TEST_F(PathServicesTest, ForceDirectoriesMakesTheMissingFolders) {
    tree.Write("Profiles/Old/keep.txt");
    struct Case {
        std::string path;
        bool result;
        const char* madeFolder;  // relative to the tree; nullptr: nothing new
    };
    // The cases run in this order on one tree, and keep.txt serves as the file that blocks a
    // folder from being made below it.
    const Case cases[] = {
        {tree.Folder() + "Saves\\Slot1\\Autosave\\", true, "Saves/Slot1/Autosave"},
        {tree.Folder() + "profiles\\OLD", true, nullptr},                  // existing, in another letter case
        {tree.Folder() + "PROFILES\\old\\New", true, "Profiles/Old/New"},  // existing parts keep their case
        {"Relative\\Below", true, "Relative/Below"},                       // relative names start at the program folder
        {"/", true, nullptr},
        {"C:\\", true, nullptr},
        {"C:", true, nullptr},
        {"\\", true, nullptr},
        // A parent that is a file cannot be made: false, no exception.
        {tree.Folder() + "Profiles\\Old\\keep.txt\\Sub\\Deeper", false, nullptr},
        {"A:\\Never", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ForceDirectories(c.path), c.result);
        if (c.madeFolder) {
            EXPECT_TRUE(fs::is_directory(tree.Root() / c.madeFolder));
        }
    }
    // Folders in another letter case were to be reused. On a disk that tells case apart, a second
    // folder beside Profiles would show up here.
    EXPECT_FALSE(fs::exists(tree.Root() / "profiles"));
    EXPECT_FALSE(fs::exists(tree.Root() / "PROFILES"));
    try {
        // An empty path raises, unlike a folder that cannot be made, which only returns false.
        ForceDirectories("");
        FAIL() << "an empty path was accepted";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "ForceDirectories failed");
    }
}

TEST_F(PathServicesTest, FolderExistsOnlyForFolders) {
    tree.Write("Maps/a.map");
    EXPECT_TRUE(FolderExists("MAPS"));
    EXPECT_TRUE(FolderExists(tree.Folder() + "maps\\"));
    EXPECT_FALSE(FolderExists("Maps\\a.map"));
    EXPECT_FALSE(FolderExists("Missing"));
}

// A drive letter counts as absolute only with a separator behind it, and a single leading
// backslash does not. A backslash is added unless the name already ends in either separator, so an
// empty name becomes "\". The folder part runs up to and including the last separator or colon,
// which is why "C:" stays whole.
TEST(PathNameTest, NameServices) {
    struct Case {
        const char* path;
        bool absolute;
        const char* withBackslash;
        const char* folderPart;
    };
    const Case cases[] = {
        {"C:\\Games", true, "C:\\Games\\", "C:\\"},
        {"c:/games/", true, "c:/games/", "c:/games/"},
        {"\\\\server\\share", true, "\\\\server\\share\\", "\\\\server\\"},
        {"/home/x", true, "/home/x\\", "/home/"},
        {"\\Texts\\texts.bin", false, "\\Texts\\texts.bin\\", "\\Texts\\"},
        {"Texts\\texts.bin", false, "Texts\\texts.bin\\", "Texts\\"},
        {"C:", false, "C:\\", "C:"},
        {"texts.bin", false, "texts.bin\\", ""},
        {"faces\\", false, "faces\\", "faces\\"},
        {"", false, "\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
        EXPECT_EQ(IncludeTrailingBackslash(c.path), c.withBackslash) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.folderPart) << c.path;
    }
}

TEST(PathNameTest, ComparisonsFoldOnlyAToZ) {
    EXPECT_TRUE(StartsWithText("missions\\", "MISSIONS\\m1\\map.txt"));
    EXPECT_TRUE(StartsWithText("", "x"));
    // The prefix is one character longer than the text, so it cannot match.
    EXPECT_FALSE(StartsWithText("Missions\\", "Missions"));
    // The two bytes differ by 0x20, just as "a" and "A" do, so folding by that bit alone would
    // wrongly make them equal.
    EXPECT_FALSE(StartsWithText("\xE9", "\xC9"));  // outside A to Z nothing folds
    EXPECT_TRUE(SameFileName("Texts\\TEXTS.bin", "texts\\texts.BIN"));
    // Only letters fold; the two separators stay different characters here.
    EXPECT_FALSE(SameFileName("Texts\\texts.bin", "Texts/texts.bin"));
}

// What counts is whether the path goes above its start at any point, not where it ends: "..\x"
// comes back to level 0 but has already left. "a/b/../../../x" goes down two and up three, so it
// climbs out, while "." changes nothing.
TEST(PathNameTest, ClimbingOutOfAFolder) {
    struct Case {
        const char* name;
        bool climbs;
    };
    const Case cases[] = {
        {"Texts\\texts.bin", false}, {"..\\x", true},          {"a\\..\\x", false},    {"a\\..\\..\\x", true},
        {".\\..\\x", true},          {"a/b/../../../x", true}, {"a\\.\\..\\b", false}, {"..", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ClimbsOutOfFolder(c.name), c.climbs) << c.name;
}

}  // namespace
}  // namespace core
