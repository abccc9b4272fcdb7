// The damage a pack cannot work around ends the program at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

class PakDeathTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
        PakTest::SetUp();
    }
};

TEST_F(PakDeathTest, MissingMainPackIsFatal) {
    const std::string path = tree.Folder() + "Data1.TVP";
    EXPECT_EXIT(TPak("GamePak", "", "Data1"), ::testing::ExitedWithCode(FatalErrorExitCode), "File not found: " + path);
    EXPECT_EXIT(TPak("GamePak", "\\", "Data1"), ::testing::ExitedWithCode(FatalErrorExitCode),
                "File not found: " + path);
    // A pack below a folder names the file in the disk's one form: "/" between the components, the folder that exists
    // in its own case.
    std::filesystem::create_directories(tree.Root() / "disk2");
    EXPECT_EXIT(TPak("GamePak", "\\", "Disk2\\Data5"), ::testing::ExitedWithCode(FatalErrorExitCode),
                "File not found: " + tree.Folder() + "disk2/Data5\\.TVP\n");
}

TEST_F(PakDeathTest, DamagedDirectoryIsFatal) {
    std::vector<uint8_t> file = fixtures::MakeFixturePack().file;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = file;
    cut.erase(cut.end() - 30, cut.end() - 20);  // the directory stream loses bytes, the trailer stays
    std::vector<uint8_t> wrongCount = file;
    wrongCount[wrongCount.size() - 16] ^= 0x01;  // the unpacked size no longer matches the stream
    const Case cases[] = {
        {"a directory cut short", cut},
        {"a wrong unpacked size", wrongCount},
        {"a file shorter than its trailer", std::vector<uint8_t>(file.begin(), file.begin() + 12)},
        // An entry whose stored bytes pass the start of the directory, by far or by a little.
        {"an entry claiming 0x7FFFFFF0 bytes", fixtures::MakeOverclaimingPack(0x7FFFFFF0)},
        {"an entry 30 bytes past the data area", fixtures::MakeOverclaimingPack(92 + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePack("Data1.TVP", c.bytes);
        EXPECT_EXIT(TPak("GamePak", "", "Data1"), ::testing::ExitedWithCode(FatalErrorExitCode),
                    "File " + tree.Folder() + "Data1.TVP has corrupted header\\.");
    }
}

}  // namespace
}  // namespace core
