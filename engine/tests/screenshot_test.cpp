// Screenshots: the template filled from the back surface, the number of the next file, and failed writes.
#include "engine/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/tga_pixels.h"
#include "tests/fixtures/surf_fixture.h"

namespace engine {
namespace {

using namespace fixtures;
using Bytes = std::vector<uint8_t>;

// Runs with the screen in 5-6-5 (parameter true) and in 5-5-5 (false). SaveScreenShot takes the
// back surface from DisplayState, its template from the pack and its target from the program
// folder, so the helpers here set up the first and read the last.
class ScreenShotTest : public SurfTest {
protected:
    // The back surface of the display, filled with `pixels` (row by row).
    void MakeBack(int32_t width, int32_t height, const std::vector<uint16_t>& pixels) {
        TSurf* back = Blank(width, height, true, "BackSurf");
        // The pixels are filled after Activate has succeeded; on failure the assertion leaves this
        // helper and DisplayState stays as it was.
        ASSERT_TRUE(back->Activate());
        SetPixels(*back->surface, pixels);
        DisplayState.back = back;
        DisplayState.screenWidth = width;
        DisplayState.screenHeight = height;
    }
    std::set<std::string> ShotFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree_.Root())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("ScreenShot", 0) == 0) names.insert(name);
        }
        return names;
    }
    Bytes FileBytes(const std::string& name) const { return platform::ReadFileBytes(tree_.Root() / name); }
};

// The header of a 16-bit TGA of that size, with pixels of `fill`.
Bytes ShotTemplate(uint16_t width, uint16_t height, uint16_t fill = 0x1111) {
    // Widened first, since the product of two 16-bit sizes can pass the range of int.
    return Tga16(width, height, std::vector<uint16_t>(size_t(width) * height, fill));
}

TEST_P(ScreenShotTest, TheTemplateTakesTheBackSurfaceRowsBottomUpIn555) {
    // The back surface in the screen's format; the file always holds 5-5-5.
    const std::vector<uint16_t> back565 = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x8204, 0x0000, 0x07FF, 0xF81F};
    // Green loses its low bit: 0x8204 has red 16, green 16 and blue 4, and halving green to 8
    // gives 0x4000 + 0x0100 + 0x0004 = 0x4104.
    const std::vector<uint16_t> in555 = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4104, 0x0000, 0x03FF, 0x7C1F};
    MakeBack(4, 2, GetParam() ? back565 : in555);
    // A template stored top row first gives the same file: its header then says bottom-up as the rows are.
    for (const uint8_t descriptor : {uint8_t{0}, TgaTopRowFirst}) {
        // A folder of its own for each pass, so both shots are number 000.
        fixtures::TempTree folder;
        platform::SetProgramFolder(folder.Folder());
        Bytes shot = ShotTemplate(4, 2);
        // Byte 17 of a TGA header is the image descriptor, which tells the row order.
        shot[17] = descriptor;
        pack_.files["Interface\\SaveTemplate.tga"] = shot;
        std::string name;
        ASSERT_TRUE(SaveScreenShot(true, name));
        EXPECT_EQ(name, folder.Folder() + "ScreenShot000.tga");
        EXPECT_EQ(platform::ReadFileBytes(folder.Root() / "ScreenShot000.tga"), Tga16(4, 2, in555));
        EXPECT_FALSE(DisplayState.back->surface->IsLocked());
    }
    // The loop's folders are gone by now, so the program folder goes back to the fixture's tree.
    platform::SetProgramFolder(tree_.Folder());
}

TEST_P(ScreenShotTest, AnotherWidthIsShrunkToTheTemplate) {
    // Two 2 x 2 blocks of one colour each shrink to one pixel each.
    const uint16_t a = GetParam() ? 0x8204 : 0x4104, b = GetParam() ? 0xF800 : 0x7C00;
    // Both rows are a a b b. As each block has one colour, the result does not depend on how the
    // shrinking weighs its four pixels.
    MakeBack(4, 2, {a, a, b, b, a, a, b, b});
    pack_.files["Interface\\SaveTemplate.tga"] = ShotTemplate(2, 1);
    std::string name;
    ASSERT_TRUE(SaveScreenShot(true, name));
    EXPECT_EQ(FileBytes("ScreenShot000.tga"), Tga16(2, 1, {0x4104, 0x7C00}));

    // A template larger than the back surface cannot be filled.
    pack_.files["Interface\\SaveTemplate.tga"] = ShotTemplate(8, 1);
    EXPECT_FALSE(SaveScreenShot(true, name));
    // A failure also clears the name, which still held the first shot's path.
    EXPECT_EQ(name, "");
}

// With false the template is chosen by the back surface's width, SaveTemplate640.tga for 640; with
// true it is SaveTemplate.tga.
TEST_P(ScreenShotTest, TemplatesByBackSurfaceWidth) {
    MakeBack(640, 1, std::vector<uint16_t>(640, 0));
    pack_.files["Interface\\SaveTemplate640.tga"] = ShotTemplate(640, 1);
    std::string name;
    ASSERT_TRUE(SaveScreenShot(false, name));
    EXPECT_EQ(FileBytes("ScreenShot000.tga"), ShotTemplate(640, 1, 0));
    // The small template is not there.
    EXPECT_FALSE(SaveScreenShot(true, name));
    EXPECT_EQ(ShotFiles(), std::set<std::string>{"ScreenShot000.tga"});

    // A missing template returns false, but one that is there and cannot be used raises: here 24
    // bits a pixel, below a file one byte short of its pixels.
    pack_.files["Interface\\SaveTemplate640.tga"] = TgaFile(640, 1, 24, Bytes(640 * 3, 0));
    try {
        SaveScreenShot(false, name);
        ADD_FAILURE();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Invalid TGA image Interface\\SaveTemplate640.tga");
    }
    Bytes cut = ShotTemplate(640, 1);
    cut.pop_back();
    pack_.files["Interface\\SaveTemplate640.tga"] = cut;
    EXPECT_THROW(SaveScreenShot(false, name), platform::Error);
}

// The next number is one above the highest found, so a gap such as 008 to 011 stays open. Names
// that do not read as a number are passed over, and letter case does not count. Above 2147483647
// there is no 32-bit number left, so the search goes down to the first free one: with 2147483647
// and 2147483646 taken, 2147483645 is used.
TEST_P(ScreenShotTest, TheNextNumber) {
    const struct {
        const char* name;
        std::vector<std::string> present;
        std::string next;
    } cases[] = {
        {"none", {}, "ScreenShot000.tga"},
        {"007 and 012", {"ScreenShot007.tga", "ScreenShot012.tga"}, "ScreenShot013.tga"},
        {"past three digits", {"ScreenShot1000.tga", "ScreenShot999.tga"}, "ScreenShot1001.tga"},
        {"999", {"ScreenShot999.tga"}, "ScreenShot1000.tga"},
        {"not numbers",
         {"ScreenShotabc.tga", "ScreenShot.tga", "ScreenShot12x.tga", "ScreenShot-5.tga"},
         "ScreenShot000.tga"},
        {"letter case", {"screenshot041.TGA"}, "ScreenShot042.tga"},
        {"other files", {"ScreenShot050.bmp", "Shot070.tga"}, "ScreenShot000.tga"},
        {"the largest number", {"ScreenShot2147483647.tga"}, "ScreenShot2147483646.tga"},
        {"past the largest, the largest free below",
         {"ScreenShot2147483647.tga", "ScreenShot2147483646.tga", "ScreenShot2147483644.tga", "ScreenShot003.tga"},
         "ScreenShot2147483645.tga"},
    };
    MakeBack(2, 1, {0, 0});
    pack_.files["Interface\\SaveTemplate.tga"] = ShotTemplate(2, 1);
    for (const auto& c : cases) {
        fixtures::TempTree folder;
        platform::SetProgramFolder(folder.Folder());
        for (const std::string& file : c.present) folder.Write(file);
        std::string name;
        ASSERT_TRUE(SaveScreenShot(true, name)) << c.name;
        EXPECT_EQ(name, folder.Folder() + c.next) << c.name;
        EXPECT_TRUE(std::filesystem::exists(folder.Root() / c.next)) << c.name;
    }
    platform::SetProgramFolder(tree_.Folder());
}

TEST_P(ScreenShotTest, AShotNeverOverwritesAFile) {
    MakeBack(2, 1, {0, 0});
    pack_.files["Interface\\SaveTemplate.tga"] = ShotTemplate(2, 1);
    // Shots in a row past the largest number each take a file of their own.
    fixtures::TempTree folder;
    platform::SetProgramFolder(folder.Folder());
    // The text lets the check below tell whether this file was written over.
    folder.Write("ScreenShot2147483647.tga", "first");
    std::string first, second;
    ASSERT_TRUE(SaveScreenShot(true, first));
    // The first shot now holds 2147483646, so the second has to step down once more.
    ASSERT_TRUE(SaveScreenShot(true, second));
    EXPECT_EQ(first, folder.Folder() + "ScreenShot2147483646.tga");
    EXPECT_EQ(second, folder.Folder() + "ScreenShot2147483645.tga");
    EXPECT_EQ(platform::ReadFileBytes(folder.Root() / "ScreenShot2147483647.tga"), (Bytes{'f', 'i', 'r', 's', 't'}));
    // A link under the next name is not written through.
    fixtures::TempTree linked;
    platform::SetProgramFolder(linked.Folder());
    linked.Write("kept.txt", "kept");
    std::filesystem::create_symlink(linked.Root() / "kept.txt", linked.Root() / "ScreenShot000.tga");
    std::string name = "old";
    // The result is left unchecked: refusing the shot and taking another name are both accepted,
    // as long as the link's target keeps its text.
    SaveScreenShot(true, name);
    EXPECT_NE(name, linked.Folder() + "ScreenShot000.tga");
    EXPECT_EQ(platform::ReadFileBytes(linked.Root() / "kept.txt"), (Bytes{'k', 'e', 'p', 't'}));
    platform::SetProgramFolder(tree_.Folder());
}

TEST_P(ScreenShotTest, AFailedWriteLeavesNoFileAndNoName) {
    MakeBack(2, 1, {0, 0});
    pack_.files["Interface\\SaveTemplate.tga"] = ShotTemplate(2, 1);
    // Create fails before a file exists; Write fails with the file already made, which then has to
    // be removed.
    for (platform::FileOp op : {platform::FileOp::Create, platform::FileOp::Write}) {
        platform::FailNthFileOp(op, 1);
        std::string name = "old";
        EXPECT_FALSE(SaveScreenShot(true, name));
        EXPECT_EQ(name, "");
        EXPECT_TRUE(ShotFiles().empty());
    }
    std::string name;
    // The failed attempts used up no number, so this shot is still 000.
    EXPECT_TRUE(SaveScreenShot(true, name));
    EXPECT_EQ(ShotFiles(), std::set<std::string>{"ScreenShot000.tga"});
}

TEST_P(ScreenShotTest, NothingWithoutATemplateOrABackSurface) {
    std::string name = "old";
    // At this point there is neither a back surface nor a template; the next call has the surface
    // alone.
    EXPECT_FALSE(SaveScreenShot(true, name));
    EXPECT_EQ(name, "");
    MakeBack(2, 1, {0, 0});
    EXPECT_FALSE(SaveScreenShot(true, name));
    // A screen width without a template of its own.
    MakeBack(700, 1, std::vector<uint16_t>(700, 0));
    // The template for true is present but does not replace the missing one of width 700.
    pack_.files["Interface\\SaveTemplate.tga"] = ShotTemplate(700, 1);
    EXPECT_FALSE(SaveScreenShot(false, name));
    EXPECT_TRUE(ShotFiles().empty());
}

// Anything but digits between ScreenShot and .tga, or nothing at all, gives -1, and so does
// 99999999999, which is past 32 bits.
TEST(ScreenShotNames, NumbersReadFromAllTheDigits) {
    const struct {
        const char* name;
        int32_t number;
    } cases[] = {
        {"ScreenShot000.tga", 0},  {"ScreenShot013.tga", 13}, {"ScreenShot1000.tga", 1000},
        {"ScreenShot7.tga", 7},    {"ScreenShot.tga", -1},    {"ScreenShot1a2.tga", -1},
        {"ScreenShot+12.tga", -1}, {"ScreenShot 12.tga", -1}, {"ScreenShot99999999999.tga", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenShotNumber(c.name), c.number) << c.name;
}

// Bool() runs the whole suite twice, once for each screen format.
INSTANTIATE_TEST_SUITE_P(Formats, ScreenShotTest, ::testing::Bool(), SurfFormatName);

}  // namespace
}  // namespace engine
