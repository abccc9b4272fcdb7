// A run of the patcher killed at each of its file operations in turn: every pack is left whole, as it was or as a
// run to the end makes it, and the game's readers read every entry of it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pakformat/pack_format.h"
#include "core/wav_file.h"
#include "patcher/run_update.h"
#include "patcher/tests/patcher_fixture.h"
#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/wav_builder.h"

namespace patcher_tests {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

class PatcherCrashTest : public PatcherTest {
protected:
    // Reads every entry of the pack "<name>.TVP" through the game's pack reader, and its sounds through the sound
    // reader to their last byte.
    void ReadsEveryEntry(const std::string& name) {
        const core::PackDirectory directory = Directory(name + ".TVP");
        core::TPak pak("GamePak", "", "|" + (tree.Root() / name).string());
        for (const core::PackEntry& entry : directory.entries) {
            SCOPED_TRACE(entry.name);
            core::PackEntry record;
            core::PakRead outcome = core::PakRead::Failed;
            pak.ReadFileEntry(entry.name, record, &outcome);
            EXPECT_EQ(outcome, core::PakRead::Done);
            if (entry.method != core::PackMethod::Sound) continue;
            std::unique_ptr<core::TWavFile> sound = core::OpenWavFile(pak, entry.name, false);
            ASSERT_NE(sound, nullptr);
            std::vector<uint8_t> pcm(sound->PcmDataSize());
            EXPECT_EQ(sound->Read(pcm.data(), static_cast<int32_t>(pcm.size())), static_cast<int32_t>(pcm.size()));
        }
    }
};

TEST_F(PatcherCrashTest, AKillAtAnyStepLeavesEveryPackOldOrNew) {
    const std::vector<uint8_t> old1 = fixtures::MakeSamplePack().file;
    const std::vector<uint8_t> old2 = fixtures::PackOf("Texts\\texts.bin", Bytes("old texts"));
    auto writeOld = [&] {
        WritePackFile("Data1.TVP", old1);
        WritePackFile("Data2.TVP", old2);
    };
    // Two packs, five entries, a coded sound among them.
    WriteSource("patch/shot.wav", fixtures::MakeWav(1, 16, 5000, fixtures::Wave::Scatter));
    WriteSource("patch/rules.txt", fixtures::CompressibleText(3000, 5));
    WriteSource("patch/map.txt", Bytes("a new map"));
    WriteSource("patch/texts.bin", fixtures::CompressibleText(700, 9));
    WriteSource("patch/empty.txt", {});
    const std::string configuration = " " + tree.Folder() + "Data1.TVP\n" +
                                      "Sounds\\shot.wav#patch\\shot.wav\n"
                                      "Rules\\stored.txt#patch\\rules.txt\n"
                                      "Maps\\new\\map.txt#patch\\map.txt\n" +
                                      " " + tree.Folder() + "Data2.TVP\n" +
                                      "TEXTS\\TEXTS.BIN#patch\\texts.bin\n"
                                      "Empty.txt#patch\\empty.txt\n";

    // The packs of a run that is not killed.
    writeOld();
    ASSERT_EQ(Run(configuration), 0);
    const std::vector<uint8_t> new1 = FileBytes("Data1.TVP"), new2 = FileBytes("Data2.TVP");
    ASSERT_NE(new1, old1);
    ASSERT_NE(new2, old2);

    const fs::path config = tree.Root() / "patch.cfg";
    int kills = 0;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 200) << "the run never ends by itself";
        SCOPED_TRACE("killed before file operation " + std::to_string(n));
        // The packs start old; a temporary file a killed run left stays for the next one to replace.
        writeOld();
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::KillAtNthFileOp(n);
            ::_exit(patcher::RunUpdate({"tvupdate", config.string()}));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::vector<uint8_t> now1 = FileBytes("Data1.TVP"), now2 = FileBytes("Data2.TVP");
        EXPECT_TRUE(now1 == old1 || now1 == new1);
        EXPECT_TRUE(now2 == old2 || now2 == new2);
        // The second pack is started only once the first is done.
        EXPECT_TRUE(now1 == new1 || now2 == old2);
        ReadsEveryEntry("Data1");
        ReadsEveryEntry("Data2");
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
            ++kills;
            continue;
        }
        // The first operation the run does not reach: it ended by itself, with both packs new.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(now1, new1);
        EXPECT_EQ(now2, new2);
        break;
    }
    // Per pack: its opening, the new file made, the old data, each entry, the directory, the sync, the rename and the
    // folder's sync.
    EXPECT_EQ(kills, (1 + 1 + 1 + 3 + 1 + 3) + (1 + 1 + 1 + 2 + 1 + 3));
    EXPECT_FALSE(fs::exists(tree.Root() / "Data1.TVP.tmp"));
    EXPECT_FALSE(fs::exists(tree.Root() / "Data2.TVP.tmp"));
}

}  // namespace
}  // namespace patcher_tests
