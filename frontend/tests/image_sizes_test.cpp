// The rebuild of the picture size table over a folder-mode pack of its own and a development tree beside it: the
// records it writes read back, the backup's way, an empty folder, a missing old table, and the default Amer look.
#include "frontend/image_sizes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/file_list.h"
#include "core/pak.h"
#include "frontend/tests/frontend_fixture.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "shell/ui_templates.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/surf_fixture.h"
#include "tests/fixtures/temp_tree.h"

namespace frontend::test {
namespace {

using SizeMap = std::map<std::string, std::pair<int32_t, int32_t>>;

// Two temporary trees stand apart here: `root_` is the folder the pack reads and the new table is
// written to, `dev_` the development tree that holds the old table and its backup. The game pack's
// reader is redirected to `pak_`, so a test's pictures and the table just rebuilt are both found
// without a packed file.
class ImageSizesTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        fixtures::SavedEnvironment::Set("TREV_DEVTREE", dev_.Folder().c_str());
        engine::InterfaceIndex = 1;  // Amer
        pak_ = std::make_unique<core::TPak>("FolderPack", root_.Folder(), "");
        // The pictures load from the folder-mode pack.
        previous_ = core::SetGamePakEntryReader(
            [this](std::string_view name) -> core::EntryBytes { return pak_->ReadFileBuffer(name); });
    }
    void TearDown() override {
        // The reader's lambda reads through `pak_`, so the earlier reader goes back before the
        // pack is destroyed.
        core::SetGamePakEntryReader(previous_);
        pak_.reset();
        FrontendTest::TearDown();
    }

    // The cast comes before the multiplication, so the pixel count is computed in `size_t` and not
    // in `int`. Only the dimensions matter to these tests; the pixel value is arbitrary.
    void Picture(const std::string& file, uint16_t width, uint16_t height) const {
        const std::vector<uint8_t> tga =
            fixtures::Tga16(width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height, 0x1234));
        platform::WriteFileAtomic(EditFolder() / file, tga);
    }
    // Creates the folder on each call, which does nothing when it is there already, so callers may
    // write into it at once.
    fs::path EditFolder() const {
        fs::create_directories(root_.Root() / "interface" / "Amer" / "edit");
        return root_.Root() / "interface" / "Amer" / "edit";
    }
    fs::path OldTable() const { return dev_.Root() / "GameData" / "Interface" / "Amer" / "edit" / "sizes.txt"; }
    fs::path Backup() const { return dev_.Root() / "GameData" / "Interface" / "Amer" / "edit" / "sizes.bak"; }
    fs::path NewTable() const { return EditFolder() / "sizes.txt"; }
    // Keyed by name: the order of the records is lost and a repeated name would keep its last
    // size. The order is therefore checked on the file's text instead.
    static SizeMap Loaded() {
        shell::LoadImageSizes();
        SizeMap sizes;
        for (const shell::TImageSize& s : shell::UITemplateState.imageSizes) sizes[s.name] = {s.width, s.height};
        return sizes;
    }

    fixtures::TempTree root_;
    fixtures::TempTree dev_;
    std::unique_ptr<core::TPak> pak_;

private:
    // Constructed with the fixture, so before `SetUp` points the variable at `dev_` and before a
    // test unsets it.
    fixtures::SavedEnvironment devTree_{"TREV_DEVTREE"};
    core::EntryReader previous_;
};

TEST_P(ImageSizesTest, EveryPictureOfTheSideGetsARecordThatTheSizeListReadsBack) {
    Picture("tank.tga", 12, 7);
    Picture("Frame Top.tga", 30, 2);
    Picture("b.tga", 1, 40);
    // Neither a picture of another kind nor one in a subfolder.
    platform::WriteFileAtomic(EditFolder() / "notes.txt", std::vector<uint8_t>{'x'});
    fs::create_directories(EditFolder() / "special");
    platform::WriteFileAtomic(EditFolder() / "special" / "deep.tga",
                              fixtures::Tga16(3, 3, std::vector<uint16_t>(9, 0)));
    // The old table has to exist for the rebuild to run. Its record matches no picture, so it
    // would show up below if old records were carried over.
    dev_.Write("GameData/Interface/Amer/edit/sizes.txt", "File=old\r\nWidth=1\r\nHeight=1\r\n\r\n");

    // Folding decides the order expected here: B, FRAME TOP, TANK. By plain character codes "Frame
    // Top" would come first, as 'F' (0x46) is below 'b' (0x62).
    RebuildImageSizes(*pak_);

    // In the listing's order: the names folded to upper case.
    EXPECT_EQ(fixtures::ReadText(NewTable()),
              "File=b\r\nWidth=1\r\nHeight=40\r\n\r\n"
              "File=Frame Top\r\nWidth=30\r\nHeight=2\r\n\r\n"
              "File=tank\r\nWidth=12\r\nHeight=7\r\n\r\n");
    EXPECT_EQ(Loaded(), (SizeMap{{"b", {1, 40}}, {"Frame Top", {30, 2}}, {"tank", {12, 7}}}));
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_FALSE(fs::exists(OldTable())) << "the old table became the backup, which went";
}

TEST_P(ImageSizesTest, AFolderWithoutPicturesGivesAnEmptyTable) {
    EditFolder();
    // Filled beforehand, so the empty result shows that the table is replaced even when there is
    // no record to write.
    platform::WriteFileAtomic(NewTable(), std::vector<uint8_t>{'o', 'l', 'd'});
    dev_.Write("GameData/Interface/Amer/edit/sizes.txt", "old");
    RebuildImageSizes(*pak_);
    EXPECT_EQ(fixtures::ReadText(NewTable()), "");
    EXPECT_FALSE(fs::exists(Backup()));
}

TEST_P(ImageSizesTest, WithoutAnOldTableItStopsAtTheFirstStepAndWritesNothing) {
    // With a valid picture in place, the failure can't come from an empty folder.
    Picture("tank.tga", 12, 7);
    EXPECT_THROW(RebuildImageSizes(*pak_), platform::Error);
    EXPECT_FALSE(fs::exists(NewTable()));
    EXPECT_FALSE(fs::exists(Backup()));
    // Nor without a development tree at all.
    ::unsetenv("TREV_DEVTREE");
    EXPECT_THROW(RebuildImageSizes(*pak_), platform::Error);
    EXPECT_FALSE(fs::exists(NewTable()));
}

TEST_P(ImageSizesTest, APictureThatCannotBeLoadedLeavesTheBackupAndTheTableSoFar) {
    Picture("a.tga", 5, 6);
    // Three bytes are less than the 18 of a TGA header. "b" is listed after "a", so the record of
    // "a" is already written when the load fails.
    platform::WriteFileAtomic(EditFolder() / "b.tga", std::vector<uint8_t>{1, 2, 3});
    dev_.Write("GameData/Interface/Amer/edit/sizes.txt", "old");
    EXPECT_THROW(RebuildImageSizes(*pak_), platform::Error);
    EXPECT_EQ(fixtures::ReadText(NewTable()), "File=a\r\nWidth=5\r\nHeight=6\r\n\r\n");
    EXPECT_EQ(fixtures::ReadText(Backup()), "old");
}

TEST_P(ImageSizesTest, RebuiltOverTheDefaultAmerLookEveryListedPictureKeepsItsSize) {
    // The default look's pictures, out of the built game pack into the folder.
    core::TPak built("DefaultPack", "", std::string("|") + DefaultPackBase());
    const core::TFileList pictures = core::ListPakFiles(built, "interface\\Amer\\edit", "*.tga", "");
    // Without pictures the comparisons below would pass with nothing compared.
    ASSERT_GT(pictures.Count(), 0u);
    for (size_t i = 0; i < pictures.Count(); ++i) {
        const std::string& file = pictures.Get(i).name;
        built.ExtractFile("interface\\Amer\\edit\\" + file, (EditFolder() / file).string());
    }
    SizeMap listed;
    {
        // For this one load the reader serves the built pack, so `listed` holds the sizes from its
        // own table; the folder has received only pictures so far. The folder's reader is put back
        // before the rebuild, which has to read the extracted files.
        core::EntryReader folder = core::SetGamePakEntryReader(
            [&built](std::string_view name) -> core::EntryBytes { return built.ReadFileBuffer(name); });
        listed = Loaded();
        core::SetGamePakEntryReader(folder);
    }
    ASSERT_FALSE(listed.empty());
    dev_.Write("GameData/Interface/Amer/edit/sizes.txt", "old");

    RebuildImageSizes(*pak_);

    const SizeMap rebuilt = Loaded();
    // Equal counts also show that no two pictures ended up under one name in the map.
    EXPECT_EQ(rebuilt.size(), pictures.Count());
    size_t agreeing = 0;
    for (const auto& [name, size] : rebuilt) {
        const auto it = listed.find(name);
        // A picture the pack's own table doesn't list has no size to compare with. The count of
        // agreeing names makes sure that not every picture was skipped this way.
        if (it == listed.end()) continue;
        EXPECT_EQ(size, it->second) << name;
        ++agreeing;
    }
    EXPECT_GT(agreeing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Screen565, ImageSizesTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
