// Runs of the patcher: the configuration file's lines, the result box, and every failure leaving its pack as it was
// with the message and the exit code of the run.
#include "patcher/run_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/pakformat/pack_format.h"
#include "patcher/pack_update.h"
#include "patcher/tests/patcher_fixture.h"
#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"

namespace patcher_tests {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// "{P1}" .. "{P6}" in a text become the paths of the packs P1.TVP .. P6.TVP.
std::string WithPacks(std::string text, const std::string& folder) {
    // Each turn replaces four characters, so only one-digit pack numbers work: with the folder
    // "/t/", " {P2}\n" becomes " /t/P2.TVP\n". The search starts again from the front each time
    // and comes to an end only if the folder itself holds no "{P".
    for (size_t at; (at = text.find("{P")) != std::string::npos;)
        text.replace(at, 4, folder + text.substr(at + 1, 2) + ".TVP");
    return text;
}

// Adds two sources under "patch" and up to six packs, each with the single entry old.txt whose
// bytes name the pack. A test can therefore build a pack's first bytes again with PackOf and
// compare them with the file, without keeping a copy.
class RunUpdateTest : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        WriteSource("patch/one.txt", Bytes("one"));
        WriteSource("patch/two.txt", Bytes("two"));
    }
    // Kept out of SetUp because the tests call it again before each case, so that no case sees the
    // packs an earlier one updated.
    void WritePacks() {
        for (int i = 1; i <= 6; ++i) {
            const std::string name = "P" + std::to_string(i) + ".TVP";
            WritePackFile(name, fixtures::PackOf("old.txt", Bytes("old " + name)));
        }
    }
    // The names come in the order of the directory, so comparing them also checks where an update
    // put an entry.
    std::vector<std::string> Names(const std::string& pack) const {
        std::vector<std::string> names;
        for (const core::PackEntry& entry : Directory(pack).entries) names.push_back(entry.name);
        return names;
    }
    // Joined without a separator, so Folder() has to end in one. The expected messages are built
    // from this text and must match the path in the configuration character by character.
    std::string P(int i) const { return tree.Folder() + "P" + std::to_string(i) + ".TVP"; }
};

// Each case starts from six fresh packs and checks the exit code, the result box, the entry names
// of the packs it lists, and that packs the configuration does not name keep their bytes.
TEST_F(RunUpdateTest, TheConfigurationsLines) {
    struct Case {
        const char* name;
        std::string configuration;
        std::string result;                                     // the result box
        std::map<std::string, std::vector<std::string>> packs;  // the entries of the packs that changed
    };
    const std::vector<std::string> old = {"old.txt"};
    // A pack counts once for each line that names it, even without entries; five packs are given
    // as a number, six are not. For the pack named twice, the first update gives old.txt, a.txt;
    // the second drops old.txt, which OLD.txt matches in spite of its case, and puts the new entry
    // last: a.txt, OLD.txt. Under the missing pack, patch\none.txt does not exist either, yet
    // nothing fails because those lines are skipped. The tab line is skipped too, since it comes
    // before any pack line.
    const Case cases[] = {
        {"an empty file", "", "No PakFile updated.", {}},
        {"only empty lines", "\n\r\n\n", "No PakFile updated.", {}},
        {"six packs", " {P1}\n {P2}\n {P3}\n {P4}\n {P5}\n {P6}\n", "PakFiles updated.", {}},
        {"five packs", " {P1}\n {P2}\n {P3}\n {P4}\n {P5}\n", "5 PakFiles updated.", {}},
        {"a first-line entry is ignored",
         "a.txt#patch\\one.txt\n {P1}\nb.txt#patch\\two.txt\n",
         "1 PakFile updated.",
         {{"P1.TVP", {"old.txt", "b.txt"}}}},
        {"blanks and control characters around the pack path",
         "   {P1} \t \nb.txt#patch\\two.txt",
         "1 PakFile updated.",
         {{"P1.TVP", {"old.txt", "b.txt"}}}},
        {"a tab-started line is an entry line", "\t{P1}\n", "No PakFile updated.", {}},
        {"a pack named twice is updated twice",
         " {P1}\na.txt#patch\\one.txt\n {P1}\nOLD.txt#patch\\two.txt\n",
         "2 PakFiles updated.",
         {{"P1.TVP", {"a.txt", "OLD.txt"}}}},
        {"a missing pack skips its entries",
         " {P1}\na.txt#patch\\one.txt\n /nowhere/P9.TVP\nb.txt#patch\\none.txt\n {P2}\n",
         "2 PakFiles updated.",
         {{"P1.TVP", {"old.txt", "a.txt"}}, {"P2.TVP", old}}},
        {"a long name is cut to 127 characters",
         " {P1}\n" + std::string(130, 'n') + "#patch\\one.txt\n",
         "1 PakFile updated.",
         {{"P1.TVP", {"old.txt", std::string(127, 'n')}}}},
        {"the first # ends the name", " {P1}\na#b#patch\\one.txt\n", "Error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePacks();
        boxes.clear();
        const int code = Run(WithPacks(c.configuration, tree.Folder()));
        // "Error" is a mark for the one case that fails, not a text of the box. The checks below
        // expect a finished run, so this case leaves the loop early.
        if (c.result == "Error") {
            // "b#patch\one.txt" is the source: not found.
            EXPECT_EQ(code, patcher::UpdateFailed);
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Cannot find 'b#patch\\one.txt', update failed. File '" +
                                                            P(1) + "' is unchanged."}));
            continue;
        }
        EXPECT_EQ(code, patcher::UpdateOk);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.result}));
        for (const auto& [pack, names] : c.packs) EXPECT_EQ(Names(pack), names) << pack;
        // Packs that are not named keep their bytes.
        for (int i = 1; i <= 6; ++i) {
            const std::string name = "P" + std::to_string(i) + ".TVP";
            // The search is in the case's own text, which still holds the marks: WithPacks worked
            // on a copy.
            if (c.configuration.find("{P" + std::to_string(i) + "}") == std::string::npos) {
                EXPECT_EQ(FileBytes(name), fixtures::PackOf("old.txt", Bytes("old " + name))) << name;
            }
        }
    }
}

// The LF run gives the expected bytes and the CRLF run has to match them. Whole files can be
// compared because the sources keep the same DOS time over both runs.
TEST_F(RunUpdateTest, CrLfAndLfFilesGiveTheSamePacks) {
    const std::string lines = " {P1}\na.txt#patch\\one.txt\nSub\\b.txt#patch\\two.txt\n {P2}\nc.txt#patch\\one.txt\n";
    std::string crlf;
    for (char ch : lines) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    WritePacks();
    ASSERT_EQ(Run(WithPacks(lines, tree.Folder())), 0);
    const std::vector<uint8_t> p1 = FileBytes("P1.TVP"), p2 = FileBytes("P2.TVP");
    // The second run must start from the same packs as the first; on the updated ones it would
    // replace entries instead of adding them.
    WritePacks();
    ASSERT_EQ(Run(WithPacks(crlf, tree.Folder())), 0);
    EXPECT_EQ(FileBytes("P1.TVP"), p1);
    EXPECT_EQ(FileBytes("P2.TVP"), p2);
    EXPECT_EQ(Names("P1.TVP"), (std::vector<std::string>{"old.txt", "a.txt", "Sub\\b.txt"}));
}

// An empty path is treated like a missing one. RunUpdate is called directly because Run writes a
// configuration file and passes its path.
TEST_F(RunUpdateTest, NoParameterOrNoConfigurationFileIsAnError) {
    EXPECT_EQ(patcher::RunUpdate({"tvupdate"}), patcher::UpdateFailed);
    EXPECT_EQ(patcher::RunUpdate({"tvupdate", ""}), patcher::UpdateFailed);
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.text, "Parameter <configfile> missing!");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
    }
    boxes.clear();
    EXPECT_EQ(patcher::RunUpdate({"tvupdate", tree.Folder() + "none.cfg"}), patcher::UpdateFailed);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind from position 0 can match only at the start, so this checks the beginning of the
    // message and leaves open the cause that follows the path.
    EXPECT_EQ(boxes[0].text.rfind("Cannot read " + tree.Folder() + "none.cfg", 0), 0u) << boxes[0].text;
}

// Each failure ends the run with its message and exit code 1, every pack as it was and no file left beside it.
TEST_F(RunUpdateTest, AFailureLeavesEveryPackAsItWas) {
    // A folder given as a source exists but cannot be read as a file, which separates "Cannot
    // read" from "Cannot find".
    fs::create_directories(tree.Root() / "patch" / "folder");
    struct Case {
        const char* name;
        std::string lines;  // behind the line of pack P1
        // Has no effect when nth is 0, but the case still has to fill it in.
        platform::FileOp failing;
        int nth;  // 0: no injected failure
        std::string message;
    };
    const std::string full = "Disk full, " + P(1) + " is unchanged. Free some space and try again.";
    const std::string body = "a.txt#patch\\one.txt\nb.txt#patch\\two.txt\n";
    const Case cases[] = {
        {"a missing source", body + "c.txt#patch\\three.txt\n", platform::FileOp::Write, 0,
         "Cannot find 'patch\\three.txt', update failed. File '" + P(1) + "' is unchanged."},
        {"an unreadable source", body + "c.txt#patch\\folder\n", platform::FileOp::Write, 0,
         "Cannot read 'patch\\folder', update failed. File '" + P(1) + "' is unchanged."},
        {"an empty entry name", body + "#patch\\one.txt\n", platform::FileOp::Write, 0,
         "Line 4: no entry name before '#'"},
        {"a line without #", body + "patch\\one.txt\n", platform::FileOp::Write, 0, "Line 4: no entry name before '#'"},
        {"the new pack cannot be made", body, platform::FileOp::Create, 2, full},
        {"the first write fails", body, platform::FileOp::Write, 1, full},
        {"an entry's write fails", body, platform::FileOp::Write, 3, full},
        {"the directory's write fails", body, platform::FileOp::Write, 4, full},
        {"the rename fails", body, platform::FileOp::Rename, 1, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePacks();
        boxes.clear();
        // P2 comes after P1 and is never reached.
        EXPECT_EQ(Run(WithPacks(" {P1}\n" + c.lines + " {P2}\nz.txt#patch\\one.txt\n", tree.Folder()),
                      [&] {
                          // Planned here and not before Run, so that writing the configuration
                          // file does not use up the count.
                          if (c.nth > 0) platform::FailNthFileOp(c.failing, c.nth);
                      }),
                  patcher::UpdateFailed);
        // A failure still planned must not reach the WritePacks of the next case.
        platform::ClearFileFailures();
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "Error");
        for (const char* pack : {"P1.TVP", "P2.TVP"}) {
            EXPECT_EQ(FileBytes(pack), fixtures::PackOf("old.txt", Bytes(std::string("old ") + pack))) << pack;
            EXPECT_FALSE(fs::exists(tree.Root() / (std::string(pack) + ".tmp"))) << pack;
        }
    }
}

// Tries a pack cut short at each length and a pack with single bits changed in its directory. For
// each the run must report the header and leave the damaged bytes as they were.
TEST_F(RunUpdateTest, ADamagedPackIsLeftAsItWas) {
    const std::vector<uint8_t> good = fixtures::PackOf("Rules\\old.txt", Bytes("old bytes"));
    const core::PackDirectory directory = core::ParsePackDirectory(good, "P1.TVP");
    std::vector<std::vector<uint8_t>> damaged;
    // Lengths from 0 to one byte short of the whole. These cases come first, so damaged[i] with i
    // below good.size() is the pack cut at i, which the trace text below relies on.
    for (size_t length = 0; length < good.size(); ++length) damaged.emplace_back(good.begin(), good.begin() + length);
    // Covers the bytes from the start of the directory up to the trailer. Each gives two cases,
    // one with its lowest bit flipped and one with its highest.
    for (size_t at = directory.directoryOffset; at < good.size() - core::PackTrailerSize; ++at) {
        for (uint8_t flip : {0x01, 0x80}) {
            damaged.push_back(good);
            damaged.back()[at] ^= flip;
        }
    }
    const std::string message = "File " + P(1) + " has corrupted header.";
    int unseen = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i < good.size() ? "cut at " + std::to_string(i) : "changed byte, case " + std::to_string(i));
        // A change in the unused bits behind the stream's last block leaves the directory it holds: no damage.
        try {
            // Only a directory that parses to the same entries skips the case. If parsing throws,
            // the damage can be seen, and the empty catch lets the case go on to the run below.
            if (core::ParsePackDirectory(damaged[i], "P1.TVP").entries == directory.entries) {
                ++unseen;
                continue;
            }
        } catch (const platform::Error&) {
        }
        WritePackFile("P1.TVP", damaged[i]);
        boxes.clear();
        EXPECT_EQ(Run(WithPacks(" {P1}\na.txt#patch\\one.txt\n", tree.Folder())), patcher::UpdateFailed);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{message}));
        EXPECT_EQ(FileBytes("P1.TVP"), damaged[i]);
    }
    // Bounds the skipped cases, so that a parser which overlooks real damage fails the test
    // instead of passing with most cases left out.
    EXPECT_LE(unseen, 2);
}

TEST_F(RunUpdateTest, APackThatCannotBeOpenedAsksRetryOrCancel) {
    const std::string unable =
        "Unable to modify file:\"" + P(2) + "\", file may be in use or drive is write protected...";
    const std::string lines = " {P1}\na.txt#patch\\one.txt\n {P2}\nb.txt#patch\\two.txt\n";
    // Opening P1, making its new file, then opening P2: the third open fails.
    const auto failThirdOpen = [] { platform::FailNthFileOp(platform::FileOp::Create, 3); };
    WritePacks();
    // No answer is queued, so the box gets its headless choice and the run ends as cancelled. The
    // question is then the only box: no result box follows.
    EXPECT_EQ(Run(WithPacks(lines, tree.Folder()), failThirdOpen), patcher::UpdateCancelled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, unable);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].buttons, platform::BoxButtons::RetryCancel);
    // The pack done before stays updated.
    EXPECT_EQ(Names("P1.TVP"), (std::vector<std::string>{"old.txt", "a.txt"}));
    // The open failed before anything was written to P2, so it still has its first bytes.
    EXPECT_EQ(FileBytes("P2.TVP"), fixtures::PackOf("old.txt", Bytes("old P2.TVP")));

    // Retry opens it.
    WritePacks();
    boxes.clear();
    answers = {platform::BoxAnswer::Retry};
    // The planned failure hits the third open only. The open after Retry is the fourth and
    // succeeds, so the run goes on to P2's entries and its usual result box.
    EXPECT_EQ(Run(WithPacks(lines, tree.Folder()), failThirdOpen), patcher::UpdateOk);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{unable, "2 PakFiles updated."}));
    EXPECT_EQ(Names("P2.TVP"), (std::vector<std::string>{"old.txt", "b.txt"}));

    // A pack that is gone by the time it is opened.
    boxes.clear();
    // PackUpdate is used directly because a run leaves out a pack that is missing when the
    // configuration is read. The message shows the first argument, while the second is the path to
    // open.
    patcher::PackUpdate gone("Data\\gone.tvp", tree.Root() / "gone.tvp");
    EXPECT_FALSE(gone.OpenPack());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File not found: \"Data\\gone.tvp\"."}));
}

// The update puts a new file in the place of the old one, so mode, owner and links are kept only
// if the patcher carries them over. P1 checks a plain file, P2 one reached through a link.
TEST_F(RunUpdateTest, ThePackKeepsItsModeItsOwnerAndItsLinks) {
    WritePacks();
    const fs::path plain = tree.Root() / "P1.TVP";
    // Giving a file to another user takes root. The ids differ from root's, so a new file that
    // merely kept its maker's owner would be noticed.
    ASSERT_EQ(::chown(plain.c_str(), 1234, 1235), 0);
    ASSERT_EQ(::chmod(plain.c_str(), 0600), 0);
    // P2.TVP is a link to a pack that a second link shares.
    fs::create_directories(tree.Root() / "shared");
    const fs::path target = tree.Root() / "shared" / "real.TVP";
    fs::rename(tree.Root() / "P2.TVP", target);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // A relative link is resolved from the folder that holds it, so both links lead to
    // shared/real.TVP under the tree.
    fs::create_symlink("shared/real.TVP", tree.Root() / "P2.TVP");
    fs::create_symlink("shared/real.TVP", tree.Root() / "other.TVP");

    ASSERT_EQ(Run(WithPacks(" {P1}\na.txt#patch\\one.txt\n {P2}\nb.txt#patch\\two.txt\n", tree.Folder())),
              patcher::UpdateOk);
    struct stat st {};
    ASSERT_EQ(::stat(plain.c_str(), &st), 0);
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type
    // that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 1235u);
    EXPECT_EQ(Names("P1.TVP"), (std::vector<std::string>{"old.txt", "a.txt"}));

    // is_symlink looks at the link itself, so it turns false if the new pack was renamed over the
    // link instead of over its target.
    EXPECT_TRUE(fs::is_symlink(tree.Root() / "P2.TVP")) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(tree.Root() / "P2.TVP"), fs::path("shared/real.TVP"));
    EXPECT_EQ(Names("shared/real.TVP"), (std::vector<std::string>{"old.txt", "b.txt"})) << "the target is updated";
    EXPECT_EQ(FileBytes("other.TVP"), FileBytes("shared/real.TVP")) << "and every link to it sees it";
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // With a link, the temporary file could lie beside the link or beside the target, so both
    // places are checked.
    for (const char* left : {"P1.TVP.tmp", "P2.TVP.tmp", "shared/real.TVP.tmp"}) {
        EXPECT_FALSE(fs::exists(tree.Root() / left)) << left;
    }
}

TEST_F(RunUpdateTest, AnUnsafeEntryNameIsRefusedWithItsLine) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // The two columns differ only where a name holds control characters: the zero byte is shown as
    // \x00 and the tab as \x09. The name with the zero byte is built with its length, 3, because a
    // plain literal would end after the "a". "C:evil" shows that a drive is refused even without a
    // backslash behind it.
    const Case cases[] = {
        {"..\\..\\evil", "..\\..\\evil"},
        {"Sub\\..\\..\\evil", "Sub\\..\\..\\evil"},
        {"/abs/evil", "/abs/evil"},
        {"\\\\server\\evil", "\\\\server\\evil"},
        {"C:\\evil", "C:\\evil"},
        {"C:evil", "C:evil"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there", "tab\\x09here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        WritePacks();
        boxes.clear();
        EXPECT_EQ(Run(WithPacks(" {P1}\nok.txt#patch\\one.txt\n" + c.name + "#patch\\two.txt\n", tree.Folder())),
                  patcher::UpdateFailed);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Line 3: unsafe entry name '" + c.shown + "'"}));
        EXPECT_EQ(FileBytes("P1.TVP"), fixtures::PackOf("old.txt", Bytes("old P1.TVP")));
    }
}

// None of these may be read as a configuration. The fifo has no writer, so a blocking open would
// hang the test, and /dev/zero never comes to an end.
TEST_F(RunUpdateTest, TheConfigurationIsARegularFileOfBoundedSize) {
    const fs::path fifo = tree.Root() / "fifo.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(tree.Root() / "folder.cfg");
    const fs::path large = tree.Root() / "large.cfg";
    // One byte more than the limit in the message: 1 << 20 is 1048576.
    platform::WriteFileAtomic(large, std::vector<uint8_t>((1 << 20) + 1, ' '));
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/zero", "Configuration file '/dev/zero' is not a regular file."},
        {fifo.string(), "Configuration file '" + fifo.string() + "' is not a regular file."},
        {(tree.Root() / "folder.cfg").string(),
         "Configuration file '" + (tree.Root() / "folder.cfg").string() + "' is not a regular file."},
        {large.string(), "Configuration file '" + large.string() + "' is larger than 1048576 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        EXPECT_EQ(patcher::RunUpdate({"tvupdate", c.name}), patcher::UpdateFailed);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.message}));
    }
}

TEST_F(RunUpdateTest, AFailureNamesItsCauseAndWhatAnEarlierLineWrote) {
    // The new pack cannot be made: a folder of its name is in the way. Not a full disk, and the folder stays.
    WritePacks();
    fs::create_directories(tree.Root() / "P1.TVP.tmp");
    EXPECT_EQ(Run(WithPacks(" {P1}\na.txt#patch\\one.txt\n", tree.Folder())), patcher::UpdateFailed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot create " + P(1) + ".tmp: Is a directory. File '" + P(1) + "' is unchanged.");
    // Cleaning up after the failure must not remove something the run did not make.
    EXPECT_TRUE(fs::is_directory(tree.Root() / "P1.TVP.tmp"));
    EXPECT_EQ(FileBytes("P1.TVP"), fixtures::PackOf("old.txt", Bytes("old P1.TVP")));
    // Out of the way, since the cases below need the first update of P1 to succeed.
    fs::remove(tree.Root() / "P1.TVP.tmp");

    // The same pack twice, the second line failing: the first line's update is in it, and the message says so.
    struct Case {
        const char* name;
        std::string second;
        platform::FileOp failing;
        int nth;
        std::string message;
    };
    // The line named in the message is the pack line of the update that succeeded, 1, not its
    // entry line, 2. Rename 3 is the second update of P1: the first rename belongs to P1 and the
    // second to P2, which is rewritten even though it has no entries.
    const Case cases[] = {
        {"a missing source", "b.txt#patch\\none.txt\n", platform::FileOp::Write, 0,
         "Cannot find 'patch\\none.txt', update failed. File '" + P(1) + "' holds the update of line 1 only."},
        {"a full disk", "b.txt#patch\\two.txt\n", platform::FileOp::Rename, 3,
         "Disk full, " + P(1) + " holds the update of line 1 only. Free some space and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePacks();
        boxes.clear();
        EXPECT_EQ(Run(WithPacks(" {P1}\na.txt#patch\\one.txt\n {P2}\n {P1}\n" + c.second, tree.Folder()),
                      [&] {
                          if (c.nth > 0) platform::FailNthFileOp(c.failing, c.nth);
                      }),
                  patcher::UpdateFailed);
        platform::ClearFileFailures();
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(Names("P1.TVP"), (std::vector<std::string>{"old.txt", "a.txt"}));
    }
}

// The tests run as root, whom no permission stops: a child process of another user runs the patcher on a pack of its
// own in a folder that refuses it new files, and hands back the boxes' texts.
TEST_F(RunUpdateTest, AFolderThatRefusesNewFilesIsNamedNotTakenForAFullDisk) {
    constexpr uid_t Nobody = 65534;
    WritePacks();
    const fs::path folder = tree.Root() / "locked";
    fs::create_directories(folder);
    fs::rename(tree.Root() / "P1.TVP", folder / "P1.TVP");
    // The child owns the pack and may write to it, so the only thing that stops it is the folder.
    ASSERT_EQ(::chown((folder / "P1.TVP").c_str(), Nobody, Nobody), 0);
    // Everyone may list and enter the folder but the mode lets nobody write, so P1.TVP.tmp cannot
    // be made beside the pack.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The way to the tree is open to the child.
    for (fs::path p = tree.Root(); p != p.root_path() && p.has_parent_path(); p = p.parent_path()) {
        struct stat st {};
        // Adds reading and entering for other users and keeps the remaining bits: 0700 becomes
        // 0705. The loop climbs from the tree and stops before the root folder.
        if (::stat(p.c_str(), &st) == 0) ::chmod(p.c_str(), (st.st_mode & 07777) | 0005);
    }
    const std::string pack = tree.Folder() + "locked/P1.TVP";
    const fs::path config = tree.Root() / "locked.cfg";
    const std::string lines = " " + pack + "\na.txt#patch\\one.txt\n";
    platform::WriteFileAtomic(config, std::vector<uint8_t>(lines.begin(), lines.end()));
    // After the fork the child records boxes in its own copy of the fixture, so the parent can
    // learn their texts only through this pipe.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        // Three codes tell what went wrong in the child itself: 99 when it could not change its
        // user, 97 for an exception that came out of the run, 98 for a failed write to the pipe.
        int code = 99;
        try {
            // The group has to change first: once setuid has given up root, setgid would be
            // refused.
            if (::setgid(Nobody) == 0 && ::setuid(Nobody) == 0)
                code = patcher::RunUpdate({"tvupdate", config.string()});
        } catch (...) {
            code = 97;
        }
        std::string texts;
        for (const std::string& text : BoxTexts()) texts += text + "\n";
        // The child then leaves by _exit, which runs no destructors and no exit handlers;
        // returning would carry on with the test and its TearDown in a second process on the same
        // tree.
        if (::write(pipe[1], texts.data(), texts.size()) < 0) code = 98;
        ::_exit(code);
    }
    ::close(pipe[1]);
    std::string texts;
    char buffer[512];
    // read gives 0 only when every writing end is closed, so the parent closes its own first.
    // Reading before waitpid also keeps a child with a long text from waiting on a full pipe.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) texts.append(buffer, static_cast<size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(folder.c_str(), 0755);
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), patcher::UpdateFailed) << texts;
    EXPECT_EQ(texts, "Cannot create " + pack + ".tmp: Permission denied. File '" + pack + "' is unchanged.\n");
    EXPECT_EQ(platform::ReadFileBytes(folder / "P1.TVP"), fixtures::PackOf("old.txt", Bytes("old P1.TVP")));
}

// The usage goes to standard output, which is captured around the call, and it counts as success
// without a box. Only its first line is fixed here.
TEST_F(RunUpdateTest, HelpPrintsTheUsage) {
    for (const char* ask : {"--help", "-h"}) {
        SCOPED_TRACE(ask);
        boxes.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(patcher::RunUpdate({"tvupdate", ask}), patcher::UpdateOk);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("usage: tvupdate CONFIGFILE\n", 0), 0u) << out;
        EXPECT_TRUE(boxes.empty());
    }
}

}  // namespace
}  // namespace patcher_tests
