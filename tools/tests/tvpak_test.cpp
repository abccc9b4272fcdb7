// The pack tool, run as the build and developers run it, and the default packs the build makes with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pakformat/crc32.h"
#include "core/pakformat/pack_format.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/wav_builder.h"

namespace fs = std::filesystem;

namespace {

using fixtures::ProgramRun;
using fixtures::Text;

// A mono 16-bit WAV of 16 samples of the test wave ((k * 7919) mod 20011 - 10005); coded, its entry is 72 bytes with
// the CRC-32 below, computed by a coder written apart from this program.
std::string TinyWav() {
    return Text(fixtures::MakeWav(1, 16, 32, fixtures::Wave::Scatter));
}
constexpr uint32_t TinyWavEntryCrc = 0xB821F28A;

class TvpakTest : public ::testing::Test {
protected:
    void Source(const std::string& relative, const std::string& content) { tree.Write("src/" + relative, content); }
    ProgramRun Tool(const std::vector<std::string>& arguments) {
        return fixtures::RunProgram(TREV_TVPAK, arguments, tree.Root());
    }
    std::string Pack() const { return tree.Folder() + "out/game"; }
    std::string Src() const { return tree.Folder() + "src"; }

    fixtures::TempTree tree;
};

// Every file that is not a sound comes back byte for byte under each storage method; a sound comes back as its
// stored entry; an empty entry prints nothing.
TEST_F(TvpakTest, BuildThenCatGivesFilesBack) {
    std::string binary;
    for (int i = 0; i < 7000; ++i) binary += static_cast<char>((i * 131) % 256);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Texts/texts.bin", binary},
        {"rules.txt", "RULES 1\r\nMORE 2\r\n"},
        {"Missions/m1/map.txt", "MAP_GBI ground.gbi"},
        {"empty.txt", ""},
    };
    for (const auto& [name, content] : files) Source(name, content);
    Source("Sounds/tiny.wav", TinyWav());

    struct Case {
        std::vector<std::string> options;
        const char* method;
    };
    for (const Case& c : {Case{{}, "compressed"}, Case{{"--no-compression"}, "scrambled"},
                          Case{{"--no-compression", "--no-scramble"}, "stored"}}) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        fs::remove_all(tree.Root() / "out");
        std::vector<std::string> arguments = {"build", Pack(), Src()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ProgramRun build = Tool(arguments);
        ASSERT_EQ(build.exitCode, 0) << build.err;
        EXPECT_NE(build.err.find("Adding: "), std::string::npos);
        EXPECT_TRUE(fs::exists(tree.Root() / "out" / "game.TVP"));  // the pack's extension is added

        for (const auto& [name, content] : files) {
            std::string entry = name;
            for (char& ch : entry) ch = ch == '/' ? '\\' : ch;
            ProgramRun cat = Tool({"cat", Pack(), entry});
            EXPECT_EQ(cat.exitCode, 0) << name << ": " << cat.err;
            EXPECT_EQ(cat.out, content) << name;
        }
        ProgramRun sound = Tool({"cat", Pack(), "Sounds\\tiny.wav"});
        EXPECT_EQ(sound.out.size(), 72u);
        EXPECT_EQ(core::Crc32({reinterpret_cast<const uint8_t*>(sound.out.data()), sound.out.size()}), TinyWavEntryCrc);

        ProgramRun list = Tool({"list", Pack()});
        EXPECT_NE(list.out.find(std::string(c.method) + " "), std::string::npos);
        EXPECT_NE(list.out.find("sound "), std::string::npos);
    }
}

// A folder or file whose name holds "^" is left out of a build, unless --with-hidden asks for them.
TEST_F(TvpakTest, HiddenFilesArePackedOnlyWhenAsked) {
    Source("Missions/^Duel/main.src", "duel");
    Source("Missions/Open/main.src", "open");
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "with hidden files" : "without");
        fs::remove_all(tree.Root() / "out");
        std::vector<std::string> arguments = {"build", Pack(), Src()};
        if (hidden) arguments.push_back("--with-hidden");
        ASSERT_EQ(Tool(arguments).exitCode, 0);
        EXPECT_EQ(Tool({"cat", Pack(), "Missions\\Open\\main.src"}).out, "open");
        const ProgramRun duel = Tool({"cat", Pack(), "Missions\\^Duel\\main.src"});
        EXPECT_EQ(duel.exitCode == 0, hidden) << duel.err;
        if (hidden) {
            EXPECT_EQ(duel.out, "duel");
        }
    }
}

// The whole listing follows the directory's key order (letters folded, "_" after them), not the order of building;
// a folder listing gives its matching files, then its subfolders.
TEST_F(TvpakTest, ListingIsSortedAsTheDirectory) {
    Source("b.txt", "b");
    Source("_x.txt", "x");
    Source("A.txt", "a");
    Source("Sub/c.txt", "c");
    Source("Sub/d.bin", "d");
    Source("Sub/Deep/e.txt", "e");
    ASSERT_EQ(Tool({"build", Pack(), Src()}).exitCode, 0);

    ProgramRun all = Tool({"list", Pack()});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t end; (end = all.out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = all.out.substr(start, end - start);
        names.push_back(line.substr(line.rfind(' ') + 1));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"A.txt", "b.txt", "Sub\\c.txt", "Sub\\d.bin", "Sub\\Deep\\e.txt", "_x.txt"}));

    ProgramRun folder = Tool({"list", Pack(), "Sub", "*.txt"});
    EXPECT_EQ(folder.out, "c.txt\nDeep\\\n");
}

// A second build of an unchanged tree leaves the pack byte for byte as it was; extracting gives the tree back.
TEST_F(TvpakTest, RebuildAndExtract) {
    Source("a.txt", "alpha");
    Source("Sub/b.txt", "beta");
    Source("Sub/empty.txt", "");
    ASSERT_EQ(Tool({"build", Pack(), Src()}).exitCode, 0);
    const std::vector<uint8_t> first = platform::ReadFileBytes(Pack() + ".TVP");
    ASSERT_EQ(Tool({"build", Pack(), Src()}).exitCode, 0);
    EXPECT_EQ(platform::ReadFileBytes(Pack() + ".TVP"), first);

    ProgramRun extract = Tool({"extract", Pack(), tree.Folder() + "back"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(Text(platform::ReadFileBytes(tree.Root() / "back" / "a.txt")), "alpha");
    EXPECT_EQ(Text(platform::ReadFileBytes(tree.Root() / "back" / "Sub" / "b.txt")), "beta");
    EXPECT_EQ(fs::file_size(tree.Root() / "back" / "Sub" / "empty.txt"), 0u);
}

// A missing pack, a damaged pack and a missing entry are clear errors with a non-zero exit.
TEST_F(TvpakTest, ErrorsExitNonZero) {
    Source("a.txt", "alpha");
    ASSERT_EQ(Tool({"build", Pack(), Src()}).exitCode, 0);
    tree.Write("broken.TVP", "this is no pack at all, only twenty-odd bytes");
    const std::string broken = tree.Folder() + "broken.TVP";
    const std::string missing = tree.Folder() + "missing.TVP";

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"cat", missing, "a.txt"}, 1, "tvpak: no pack file " + missing + "\n"},
        {{"list", broken}, 1, "tvpak: damaged pack: File " + broken + " has corrupted header.\n"},
        {{"cat", Pack(), "b.txt"}, 1, "tvpak: no entry b.txt in " + Pack() + ".TVP\n"},
        {{"build", Pack(), tree.Folder() + "nothing"}, 1, "tvpak: no folder " + tree.Folder() + "nothing\n"},
        {{"unpack", Pack()}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ProgramRun r = Tool(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, c.message);
        }
    }
}

// A pack whose entry claims more stored bytes than the data area holds is refused when it is opened, before any
// read could size a buffer from the claim: the tool stays small however much is claimed. An entry that ends where
// the directory starts is whole.
TEST_F(TvpakTest, AnEntryPastTheDataAreaMakesThePackDamaged) {
    struct Case {
        uint32_t claimed;
        int exitCode;
        size_t bytes;
    };
    for (const Case& c : {Case{0x7FFFFFF0, 1, 0}, Case{92 + 30, 1, 0}, Case{92, 0, 92}}) {
        SCOPED_TRACE(c.claimed);
        const std::string pack = tree.Folder() + "claims.TVP";
        platform::WriteFileAtomic(pack, fixtures::MakeOverclaimingPack(c.claimed));
        ProgramRun cat = Tool({"cat", pack, "Claims.bin"});
        EXPECT_EQ(cat.exitCode, c.exitCode);
        EXPECT_EQ(cat.out.size(), c.bytes);
        if (c.exitCode != 0) {
            EXPECT_EQ(cat.err, "tvpak: damaged pack: File " + pack + " has corrupted header.\n");
        }
        EXPECT_GT(cat.peakKilobytes, 0);
        // Far below the claim: a buffer sized from it would take two gigabytes, while the sanitizers' runtime and
        // the shared libraries the tool loads take up to some hundreds of megabytes on their own on a busy machine.
        EXPECT_LT(cat.peakKilobytes, 768 * 1024) << "kilobytes";
    }
}

// A read of an entry that is there but cannot be read fails with exit 1: a damaged compressed entry, and a disk
// file (taken from the disk by its absolute name, as every pack does) that even the system's administrator may
// not open.
TEST_F(TvpakTest, AnEntryThatCannotBeReadExitsOne) {
    core::PackImageWriter writer;
    core::PackEntry entry =
        writer.Add("map.txt", core::PackMethod::Compressed, fixtures::Bytes("map data map data map data map data"));
    std::vector<uint8_t> file = writer.Finish();
    file[entry.dataOffset + entry.storedSize - 3] ^= 0x55;  // the stream's check fails
    tree.Write("damaged.TVP", Text(file));
    const std::string damaged = tree.Folder() + "damaged.TVP";
    ProgramRun bad = Tool({"cat", damaged, "map.txt"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_EQ(bad.err.rfind("tvpak: ", 0), 0u) << bad.err;

    Source("a.txt", "alpha");
    ASSERT_EQ(Tool({"build", Pack(), Src()}).exitCode, 0);
    const std::string unreadable = "/proc/sys/vm/drop_caches";
    std::error_code ec;
    if (!fs::is_regular_file(unreadable, ec) || std::ifstream(unreadable).is_open()) {
        GTEST_SKIP() << unreadable << " can be read here";
    }
    ProgramRun cat = Tool({"cat", Pack(), unreadable});
    EXPECT_EQ(cat.exitCode, 1);
    EXPECT_TRUE(cat.out.empty());
    EXPECT_EQ(cat.err, "tvpak: cannot read " + unreadable + " from " + Pack() + ".TVP\n");
}

// Building the project leaves the packs that start-up opens beside the programs: the game pack with every file of the
// data tree the build assembles (the English text table among them), and the face pack.
TEST(DefaultPacks, BuildMakesThePacksStartUpOpens) {
    platform::SetProgramFolder(std::string(TREV_BIN_DIR) + "/");
    {
        core::TPak game("GamePak", "", "Data1");
        EXPECT_EQ(game.LoadFile("Texts\\texts.bin"), platform::ReadFileBytes(TREV_TEXTS_BIN));
        size_t files = 0;
        for (const auto& item : fs::recursive_directory_iterator(TREV_GAME_TREE)) {
            if (!item.is_regular_file()) continue;
            std::string name = fs::relative(item.path(), TREV_GAME_TREE).string();
            for (char& c : name) c = c == '/' ? '\\' : c;
            EXPECT_EQ(game.LoadFile(name), platform::ReadFileBytes(item.path())) << name;
            ++files;
        }
        EXPECT_EQ(game.Directory().Count(), files);
        core::TPak faces("FacePak", "", "Data3");
        EXPECT_TRUE(faces.IsPackMode());
    }
    platform::SetProgramFolder("");
}

}  // namespace
