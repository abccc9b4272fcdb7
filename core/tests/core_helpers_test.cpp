/*
 * Tests three helpers: the heap status line built from two byte counts, console output passed to
 * an installed hook, and the deletion of a folder tree with links in it. The console hook and the
 * program folder outlive a single test, so the tests that set them also set them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/folder_tree.h"
#include "core/heap_status.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace core {
namespace {

namespace fs = std::filesystem;

TEST(HeapStatusTextTest, NumbersGetTheirPoints) {
    struct Case {
        int64_t allocated, committed;
        const char* text;
    };
    // The third number is committed minus allocated, as in 12845 - 12345 = 500.
    const Case cases[] = {
        {1234567, 2345678, "TotAlloc: 1.234.567  HeapSize: 2.345.678 (TA-HS= 1.111.111)"},
        // A point that would fall before the first digit goes to the start; the difference never starts with one.
        {12345, 12845, "TotAlloc: .12.345  HeapSize: .12.845 (TA-HS= .500)"},
        {123456, 1123455, "TotAlloc: .123.456  HeapSize: 1.123.455 (TA-HS= 999.999)"},
        {987654321, 987654321, "TotAlloc: 987.654.321  HeapSize: 987.654.321 (TA-HS= .0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeapStatusText(c.allocated, c.committed), c.text);
    // rfind with position 0 can match only at the start, so 0 means the text begins with this
    // prefix, whatever numbers follow.
    EXPECT_EQ(HeapStatusText().rfind("TotAlloc: ", 0), 0u);
}

TEST(ConsoleWriteTest, LinesGoToTheInstalledSinkOnly) {
    std::vector<std::string> lines;
    ConsoleWrite("before");
    // The hook holds a reference to the local vector, so it has to be replaced before the test
    // returns.
    SetConsoleOutputHook([&](const std::string& line) { lines.push_back(line); });
    ConsoleWrite("one");
    ConsoleWrite("two");
    SetConsoleOutputHook({});
    ConsoleWrite("after");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(HasConsoleOutputHook());
}

// Points the program folder at a temporary tree, so that a bare name such as "SAVES" is looked up
// there.
class DeleteFolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(tree.Folder()); }
    void TearDown() override { platform::SetProgramFolder(""); }
    void Put(const fs::path& file, std::string_view text) {
        fs::create_directories(file.parent_path());
        platform::WriteFileAtomic(file, std::vector<uint8_t>(text.begin(), text.end()));
    }
    fixtures::TempTree tree;
};

TEST_F(DeleteFolderTreeTest, DeletesTheTreeAndNothingALinkPointsAt) {
    fs::path outside = tree.Root() / "outside";
    Put(outside / "keep.txt", "keep");
    fs::path saves = tree.Root() / "Saves";
    Put(saves / "a.sav", "a");
    Put(saves / "Deep" / "Deeper" / "b.sav", "b");
    // One link to a folder lies deep in the tree and one to a file at its top; a deletion that
    // followed the folder link would take keep.txt with it.
    fs::create_directory_symlink(outside, saves / "Deep" / "toOutside");
    fs::create_symlink(outside / "keep.txt", saves / "keep.lnk");

    DeleteFolderTree("SAVES");  // names resolve without regard to case
    EXPECT_FALSE(fs::exists(saves));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // A folder name that is itself a link deletes nothing.
    fs::create_directory_symlink(outside, tree.Root() / "linked");
    DeleteFolderTree(tree.Folder() + "linked");
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    // No check follows, since an exception thrown here fails the test by itself.
    DeleteFolderTree("missing");  // no error
}

}  // namespace
}  // namespace core
