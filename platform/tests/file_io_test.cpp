/*
 * Makes file operations fail, or kills the process, at a chosen point and then checks what is left
 * on the disk. A test first arms a fault with FailNthFileOp or KillAtNthFileOp, and the ordinary
 * calls that follow run into it. The last test covers the open modes without any faults.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "tests/fixtures/bytes.h"
#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

using fixtures::ReadText;

class FileIoTest : public ::testing::Test {
protected:
    // An armed failure is held outside the fixture, so one that never fired would otherwise hit a
    // later test.
    void TearDown() override { ClearFileFailures(); }
    fixtures::TempTree tree;
};

TEST_F(FileIoTest, TheNthOperationOfAKindFailsOnce) {
    struct Case {
        FileOp op;
        int n;
    };
    const Case cases[] = {{FileOp::Create, 1}, {FileOp::Create, 3}, {FileOp::Write, 2}, {FileOp::Rename, 1}};
    for (const Case& c : cases) {
        // The count starts here. Each round below does one create, one write and one rename, so
        // the n-th operation of any of these kinds falls in round n, and the rounds after it must
        // succeed.
        FailNthFileOp(c.op, c.n);
        int failedAt = 0;
        for (int i = 1; i <= 4; ++i) {
            try {
                auto path = tree.Root() / ("f" + std::to_string(i));
                OutputFile f = OutputFile::Open(path);
                f.Write("ab", 2);
                f.Close();
                RenameFile(path, tree.Root() / ("g" + std::to_string(i)));
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos);
                EXPECT_EQ(failedAt, 0) << "failed twice";
                failedAt = i;
            }
        }
        EXPECT_EQ(failedAt, c.n) << static_cast<int>(c.op);
    }
}

// Create, write, sync, truncate, rename and the folder's sync are counted together; the process dies just before
// the n-th, so what the ones before it did is on the disk and nothing of it.
TEST_F(FileIoTest, TheProcessIsKilledJustBeforeTheNthOperation) {
    const std::filesystem::path file = tree.Root() / "f", moved = tree.Root() / "g";
    // What the parent must find on the disk when the child died just before the named operation.
    struct Step {
        const char* name;
        bool fileThere, written, cut, renamed;
    };
    const Step before[] = {
        {"create", false, false, false, false}, {"write", true, false, false, false},
        {"sync", true, true, false, false},     {"truncate", true, true, false, false},
        {"rename", true, true, true, false},    {"folder sync", false, true, true, true},
    };
    // Rounds 1 to 6 each stop before one operation; 7 is past the last, so that child runs to its
    // end and exits with 0.
    for (int n = 1; n <= 7; ++n) {
        std::filesystem::remove(file);
        std::filesystem::remove(moved);
        // The child inherits a copy of the stdio buffers; emptying them first keeps pending output
        // from being written twice.
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Armed in the child alone, so the parent's own file operations are neither counted
            // nor killed.
            KillAtNthFileOp(n);
            OutputFile out = OutputFile::Open(file);
            out.Write("abcd", 4);
            out.Sync();
            out.Truncate(2);
            out.Close();
            RenameFile(file, moved);
            SyncFolder(tree.Root());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (n == 7) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(ReadText(moved), "ab");
            continue;
        }
        const Step& step = before[n - 1];
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(std::filesystem::exists(file), step.fileThere);
        EXPECT_EQ(std::filesystem::exists(moved), step.renamed);
        if (step.fileThere || step.renamed) {
            // With n = 4 the write is done but not the truncation, so the file holds all of
            // "abcd"; with n = 5 it has been cut to "ab".
            EXPECT_EQ(ReadText(step.renamed ? moved : file), step.cut ? "ab" : step.written ? "abcd" : "");
        }
    }
}

TEST_F(FileIoTest, AtomicWriteLeavesTheOldFileOnFailure) {
    auto path = tree.Root() / "settings.txt";
    const std::string older = "old contents", newer = "new contents";
    WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(older.data()), older.size()));
    for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Rename}) {
        // The failure fires once and is then spent, which lets the unarmed write after the loop
        // succeed.
        FailNthFileOp(op, 1);
        EXPECT_THROW(WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(newer.data()), newer.size())),
                     FileError);
        EXPECT_EQ(ReadText(path), older);
    }
    WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(newer.data()), newer.size()));
    EXPECT_EQ(ReadText(path), newer);
    // One entry in the folder also shows that the three failed attempts cleaned up after
    // themselves.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Root()), {}), 1);  // no temporary left behind
}

TEST_F(FileIoTest, OpenModes) {
    auto path = tree.Root() / "log.txt";
    // Each OutputFile is a temporary that is destroyed at the end of its statement, before the
    // next open. The first call also creates the file.
    OutputFile::Open(path, OpenMode::Append).Write("one ");
    OutputFile::Open(path, OpenMode::Append).Write("two");
    EXPECT_EQ(ReadText(path), "one two");
    {
        OutputFile f = OutputFile::Open(path, OpenMode::ReadWrite);
        // Writing at offset 4 replaces "two" in place, so the size stays 7; cutting to 5 leaves
        // "one T".
        f.Seek(4);
        f.Write("TWO");
        EXPECT_EQ(f.Size(), 7u);
        f.Truncate(5);
    }
    EXPECT_EQ(ReadText(path), "one T");
    // Unlike Append, ReadWrite does not create a file that is missing.
    EXPECT_THROW(OutputFile::Open(tree.Root() / "missing", OpenMode::ReadWrite), FileError);
    EXPECT_THROW(ReadFileBytes(tree.Root() / "missing"), FileError);
}

}  // namespace
}  // namespace platform
