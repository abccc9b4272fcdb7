/*
 * Checks how names written with either separator, any case and drive letters turn into paths on
 * disk, and how file times convert to the packed DOS form. The fixture builds a small temporary
 * tree and makes it the program folder, where lookups start; disc folders and the development tree
 * are further roots that a test sets itself. A name that cannot resolve gives no path when an
 * existing file is sought, but throws when the path is wanted for creation. The tests of plain
 * names and of time values need no tree.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

using fixtures::TempTree;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Write("Texts/texts.bin", "texts");
        tree.Write("Dup/file.txt", "lower");
        // Differs from the name above only in case, so the tree needs a file system that tells
        // them apart.
        tree.Write("Dup/FILE.txt", "upper");
        tree.Write("Maps/Level1/MAP.txt", "map");
        tree.Write("maps/other.txt", "lower folder");
        tree.Write("disc/AM01.TVP", "disc");
        SetProgramFolder(tree.Folder());
    }
    // The program folder, disc letters and environment belong to the process, so a test must not
    // leave them to the next.
    void TearDown() override {
        SetProgramFolder("");
        SetDiscFolders({});
        unsetenv("TREV_DEVTREE");
    }
    std::string Rel(const std::optional<std::filesystem::path>& p) {
        // An empty result becomes text, so that found and missing names share one string
        // comparison.
        if (!p) return "<none>";
        return std::filesystem::relative(*p, tree.Root()).generic_string();
    }
    TempTree tree;
};

TEST_F(PathsTest, ResolvesEveryComponentCaseInsensitively) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"TEXTS\\texts.BIN", "Texts/texts.bin"},
        {"Texts\\texts.bin", "Texts/texts.bin"},
        {"Dup\\file.txt", "Dup/file.txt"},  // an exact match wins
        {"Dup\\FILE.txt", "Dup/FILE.txt"},
        {"dup\\File.TXT", "Dup/FILE.txt"},                 // else the first in byte order: "FILE.txt" before "file.txt"
        {"Texts\\\\//texts.bin", "Texts/texts.bin"},       // repeated separators collapse
        {"MAPS\\level1\\map.TXT", "Maps/Level1/MAP.txt"},  // "Maps" sorts before "maps"
        {"maps\\other.txt", "maps/other.txt"},
        {"C:\\Texts\\texts.bin", "Texts/texts.bin"},  // C:\ is the program folder
        {"c:/texts/TEXTS.BIN", "Texts/texts.bin"},
        {"\\Texts\\texts.bin", "Texts/texts.bin"},  // a rooted name on the current drive
        {"Texts\\.\\..\\Texts\\texts.bin", "Texts/texts.bin"},
        {"Texts\\missing.bin", "<none>"},
        {"Nothing\\texts.bin", "<none>"},
        {"A:\\Texts\\texts.bin", "<none>"},  // only a marker
        {"\\\\server\\share\\x", "<none>"},  // never found
        {"E:\\AM01.TVP", "<none>"},          // no disc folders by default
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rel(ResolveExisting(c.name)), c.expected) << c.name;
    }
}

TEST_F(PathsTest, DiscLettersAndTheDevelopmentTree) {
    // Given as 'e' and asked for as E:, so the letter matches in either case; F: has no folder and
    // finds nothing.
    SetDiscFolders({{'e', (tree.Root() / "disc").string()}});
    EXPECT_EQ(Rel(ResolveExisting("E:\\am01.tvp")), "disc/AM01.TVP");
    EXPECT_EQ(Rel(ResolveExisting("F:\\am01.tvp")), "<none>");
    EXPECT_EQ(Rel(ResolveExisting("R:\\maps\\other.txt")), "<none>");
    EXPECT_THROW(ResolveForCreate("R:\\x"), PathError);
    // Takes effect without any other call: the R: name that found nothing above is found now. A:
    // and server names still throw.
    setenv("TREV_DEVTREE", tree.Root().c_str(), 1);
    EXPECT_EQ(Rel(ResolveExisting("R:\\maps\\other.txt")), "maps/other.txt");
    EXPECT_THROW(ResolveForCreate("A:\\x"), PathError);
    EXPECT_THROW(ResolveForCreate("\\\\host\\x"), PathError);
}

TEST_F(PathsTest, CreationReusesExistingComponentsInTheirCase) {
    // Maps and Level1 exist and take the disk's case; New and file.TXT do not, and keep the case
    // given.
    EXPECT_EQ(Rel(ResolveForCreate("MAPS\\LEVEL1\\New\\file.TXT")), "Maps/Level1/New/file.TXT");
    auto folder = CreateFolders("saves\\Profile\\One");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(Rel(folder), "saves/Profile/One");
    // Depends on the folders made just above: SAVES and profile match saves and Profile, and only
    // Two is new.
    EXPECT_EQ(Rel(CreateFolders("SAVES\\profile\\Two")), "saves/Profile/Two");
}

// Names as messages show them: one form, "/" between the components, the disk's own case where the disk has them.
TEST_F(PathsTest, MessagesShowANameInTheDisksOneForm) {
    const std::string root = tree.Folder();
    // The names join the root directly, so it has to end with a separator. A missing last part
    // keeps its own case after folders that take the disk's, and a relative name gains the root.
    const std::pair<std::string, std::string> cases[] = {
        {root + "MAPS\\level1\\map.txt", root + "Maps/Level1/MAP.txt"},
        {root + "Maps\\\\Level1//Missing.TVP", root + "Maps/Level1/Missing.TVP"},
        {"texts\\TEXTS.BIN", root + "Texts/texts.bin"},
        {"Disk2\\Data5.TVP", root + "Disk2/Data5.TVP"},
        // A name that can never resolve keeps its words, with "/" for its separators.
        {"A:\\pack\\Data1.TVP", "A:/pack/Data1.TVP"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(MessagePath(name), shown) << name;
}

TEST(PathNames, SafeDataNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Two dots are refused only as a whole component, so x..y passes, while a/../b fails though it
    // would stay inside. A colon, a leading separator or an empty name is refused too.
    const Case cases[] = {
        {"Maps\\Level1\\map.txt", true}, {"a/b", true},          {"x..y", true},    {"", false},    {"\\x", false},
        {"/etc/passwd", false},          {"\\\\host\\x", false}, {"C:\\x", false},  {"c:x", false}, {"..\\x", false},
        {"a\\..\\..\\b", false},         {"a/../b", false},      {"a\\b:c", false}, {"\\", false},  {"///", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeDataName(c.name), c.safe) << c.name;
}

TEST(PathNames, SplitCollapsesSeparators) {
    EXPECT_EQ(SplitName("\\a//b\\\\c/"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(SplitName("").empty());
}

TEST(DosTime, ConvertsInUtcWithTwoSecondStepsAndClamps) {
    struct Case {
        int64_t unix;
        uint32_t dos;
        int64_t back;
    };
    // The high word holds year - 1980, month and day in 7, 4 and 5 bits, so 2026-01-01 is 46 << 9
    // | 1 << 5 | 1 = 0x5C21. The low word holds the time with seconds halved: 23:59:58 is 23 << 11
    // | 59 << 5 | 29 = 0xBF7D.
    const Case cases[] = {
        {315532800, 0x00210000, 315532800},    // 1980-01-01 00:00:00, the first DOS time
        {0, 0x00210000, 315532800},            // before 1980: clamped
        {951782399, 0x285CBF7D, 951782398},    // 2000-02-28 23:59:59: odd second rounds down
        {951782400, 0x285D0000, 951782400},    // 2000-02-29 (leap day) 00:00:00
        {1767225600, 0x5C210000, 1767225600},  // 2026-01-01
        {4354819198, 0xFF9FBF7D, 4354819198},  // 2107-12-31 23:59:58, the last
        {9999999999, 0xFF9FBF7D, 4354819198},  // after 2107: clamped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToDosTime(c.unix), c.dos) << c.unix;
        EXPECT_EQ(FromDosTime(c.dos), c.back) << c.unix;
    }
}

TEST_F(PathsTest, FileTimesRoundTripThroughTheDosForm) {
    auto path = tree.Write("stamp.txt");
    SetFileDosTime(path, 0x5C210010);  // 2026-01-01 00:00:32
    EXPECT_EQ(FileDosTime(path), 0x5C210010u);
    EXPECT_FALSE(FileDosTime(tree.Root() / "missing").has_value());
}

}  // namespace
}  // namespace platform
