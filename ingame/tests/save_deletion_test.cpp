// Deleting a saved game of the profile: the pack when there is one, else the unpacked folder with all below it; the
// other saves and the names that cannot name a save are left alone.
#include "ingame/dialogs/save_deletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/campaign_files.h"

namespace ingame {
namespace {

namespace fs = std::filesystem;

// Works on real files below the fixture's tree, with Bob selected so that the deletions act on the
// folder Saves() names.
class SaveDeletionTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        OpenData({});
        SelectProfile("Bob");
    }
    fs::path Saves() const { return tree.Root() / "UserProfiles" / "Bob" / "GameSaves"; }
    // Also called right after the save folder was removed, so it relies on tree.Write making
    // missing parent folders.
    void Put(const std::string& relative) const { tree.Write("UserProfiles/Bob/GameSaves/" + relative, "x"); }
    // What the save folder holds, every level, sorted.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        // Without this check the iterator would throw on a missing folder.
        if (!fs::exists(Saves())) return names;
        // Folders are listed as entries of their own: the single file Two/map.bin gives "Two" and
        // "Two/map.bin".
        for (const auto& e : fs::recursive_directory_iterator(Saves()))
            names.push_back(fs::relative(e.path(), Saves()).generic_string());
        // Directory iteration has no fixed order; sorting by byte value puts "Other.tvp" before
        // "___interrupt".
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SaveDeletionTest, TheInterruptedGameGoesAsAPackOrElseAsAFolder) {
    struct Case {
        const char* label;
        std::vector<std::string> files;
        // Must be written in the sorted order of Left(), folders included.
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"the pack, and with it only the pack",
         {"___interrupt.tvp", "___interrupt/map.bin", "Other.tvp"},
         {"Other.tvp", "___interrupt", "___interrupt/map.bin"}},
        {"a pack named in other case", {"___INTERRUPT.TVP", "Other.tvp"}, {"Other.tvp"}},
        {"the unpacked folder with its subfolders",
         {"___interrupt/description.txt", "___interrupt/QuickSave/map.bin", "___interrupt2/map.bin"},
         {"___interrupt2", "___interrupt2/map.bin"}},
        {"neither", {"Other.tvp"}, {"Other.tvp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case left, since all cases share one folder.
        fs::remove_all(Saves());
        for (const std::string& f : c.files) Put(f);
        DeleteInterruptSave();
        EXPECT_EQ(Left(), c.left);
    }
    // No save folder at all.
    fs::remove_all(Saves());
    DeleteInterruptSave();
    // The call must not create the folder either.
    EXPECT_FALSE(fs::exists(Saves()));
}

TEST_F(SaveDeletionTest, ANameThatNamesNoSaveDeletesNothing) {
    Put("One.tvp");
    Put("Two/map.bin");
    // Keep lies beside GameSaves, just where "..\\Keep" and "../Keep" would lead from the save
    // folder.
    tree.Write("UserProfiles/Bob/Keep/map.bin", "x");
    // The empty name would stand for the save folder itself and ".." for the whole profile.
    for (const char* name : {"", "..", "..\\Keep", "../Keep", "\\"}) {
        SCOPED_TRACE(name);
        DeleteSaveFiles(name);
        EXPECT_EQ(Left(), (std::vector<std::string>{"One.tvp", "Two", "Two/map.bin"}));
        EXPECT_TRUE(fs::exists(tree.Root() / "UserProfiles" / "Bob" / "Keep" / "map.bin"));
    }
    // Real names still work after the refusals: Two goes as a folder, One as a pack named without
    // its extension.
    DeleteSaveFiles("Two");
    DeleteSaveFiles("One");
    EXPECT_TRUE(Left().empty());
}

}  // namespace
}  // namespace ingame
