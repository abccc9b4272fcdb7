// Virtual files over loose disk files of a pack in pack mode, and the pass-through mode on bad descriptors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

class PakVfsLooseTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        WritePack("Data1.TVP", fixtures::MakeFixturePack().file);
    }
};

TEST_F(PakVfsLooseTest, LooseFilesOfAPackReadTheirDiskFileOrFailToOpen) {
    TPak pak("GamePak", "", "Data1");
    TPakVFS& vfs = pak.Vfs();
    std::string gone = tree.Write("Saves/gone.txt", "soon gone").string();
    std::string kept = tree.Write("Saves/kept.txt", "0123456789").string();

    // The first lookup puts a record of the file into the directory; the file then goes away.
    EXPECT_TRUE(vfs.FileExists(gone));
    std::filesystem::remove(gone);
    EXPECT_EQ(vfs.FileOpen(gone), -1);
    EXPECT_TRUE(pak.OpenEntries().empty());  // the failed open holds nothing

    int32_t h = vfs.FileOpen(kept);
    EXPECT_EQ(h, 1000000);  // and took no handle number
    struct Step {
        int32_t seek;  // from the start; -1 for no seek
        int32_t count;
        const char* reads;
    };
    const Step steps[] = {
        {-1, 4, "0123"}, {-1, 100, "456789"}, {-1, 4, ""}, {8, 4, "89"}, {20, 4, ""}, {0, 0, ""}, {3, -1, ""},
    };
    char buffer[128];
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.seek) + " " + std::to_string(s.count));
        if (s.seek >= 0) {
            EXPECT_EQ(vfs.FileSeek(h, s.seek, 0), s.seek);
        }
        int32_t n = vfs.FileRead(h, buffer, s.count);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), s.reads);
    }
    EXPECT_EQ(vfs.FileSize(h), 10);
    EXPECT_EQ(vfs.FileSeek(h, -4, 2), 6);
    vfs.FileClose(h);
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PakVfsLooseTest, PassThroughOnADescriptorThatIsNotOpen) {
    TPak pak("GamePak", "", "Data1");
    pak.Vfs().SetPassThrough(true);
    char buffer[8];
    EXPECT_EQ(pak.Vfs().FileRead(987654, buffer, 8), 0);
    EXPECT_EQ(pak.Vfs().FileSeek(987654, 0, 0), -1);
    EXPECT_EQ(pak.Vfs().FileSize(987654), -1);
    pak.Vfs().SetPassThrough(false);
}

}  // namespace
}  // namespace core
