/*
 * Tests a settings store that keeps its values in a text file, one "key path=name=value" line for
 * each value. The format tests turn trees into text and back without touching the disk, and the
 * place test checks which environment variable decides the file's folder. The RegistryTest cases
 * then read and write a real file below a temporary folder. They make chosen file operations fail
 * and damage the file on purpose, to show that old settings survive. ResetRegistry separates the
 * steps, so that what follows has to come from the file.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::string Key = "Software\\Morvane\\Trevanor";

using fixtures::ReadText;

// Counts the direct entries of the folder, without going deeper. The iterator throws for a folder
// that does not exist, so call this after the settings folder has been made.
size_t FilesIn(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), {});
}

using fixtures::SavedEnvironment;
const std::initializer_list<const char*> PlaceVariables = {"TREV_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME"};

// The environment member is built before SetUp changes TREV_CONFIG_DIR, so it holds the outside
// values. It is declared before the tree and therefore destroyed after it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TREV_CONFIG_DIR", (tree.Root() / "config").c_str(), 1);
        ResetRegistry();
    }
    void TearDown() override {
        // A failure that was set up but not reached would otherwise hit a file operation of the
        // next test.
        ClearFileFailures();
        ResetRegistry();
    }
    fs::path File() const { return tree.Root() / "config" / "registry.txt"; }

    SavedEnvironment environment{PlaceVariables};
    fixtures::TempTree tree;
};

TEST(RegistryFormat, EscapesEveryCharacterThatWouldBreakALine) {
    RegistryTree values;
    values["Software\\Morvane\\Trevanor"]["Name"] = "a=b\\c";
    values["Software\\Morvane\\Trevanor"][""] = "";
    // The length is needed because the text holds a NUL: 3 + 1 + 3 + 1 + 1 + 5 = 14. Built from
    // the pointer alone the string would end before "three".
    values["Software\\Morvane\\Trevanor"]["Lines"] = std::string("one\ntwo\r\0three", 14);
    values["Software\\Morvane\\Editor"]["Výška=1"] = "Žluťoučký kůň";
    const std::string text = FormatRegistry(values);
    // Lines come sorted by key and then by name, so the empty name is first of its key and gives
    // "==". Bytes outside ASCII pass unescaped.
    EXPECT_EQ(text,
              "Software\\\\Morvane\\\\Editor=Výška\\=1=Žluťoučký kůň\n"
              "Software\\\\Morvane\\\\Trevanor==\n"
              "Software\\\\Morvane\\\\Trevanor=Lines=one\\ntwo\\r\\0three\n"
              "Software\\\\Morvane\\\\Trevanor=Name=a\\=b\\\\c\n");
    EXPECT_EQ(ParseRegistry(text), values);
}

TEST(RegistryFormat, ParsingNamesTheDamagedLine) {
    const std::string good = "A=n=v\n";
    struct Case {
        std::string line;
        std::string message;
    };
    // A line needs exactly two unescaped "=": "A=n" has one and "A=n=v=w" has three. The damaged
    // line stands between two good ones, so the number in the message must be 2.
    const Case cases[] = {
        {"A=n", "line 2: expected key path=name=value"},
        {"A=n=v=w", "line 2: expected key path=name=value"},
        {"A=n=v\\", "line 2: a \"\\\" ends the line"},
        {"A=n=\\t", "line 2: unknown escape \"\\t\""},
        {"=n=v", "line 2: invalid key path"},
        {"A\\\\\\\\B=n=v", "line 2: invalid key path"},  // "A\\B": an empty component
        {"A\\\\=n=v", "line 2: invalid key path"},       // "A\": a trailing separator
        {std::string(256, 'k') + "=n=v", "line 2: invalid key path"},
    };
    for (const Case& c : cases) {
        try {
            ParseRegistry(good + c.line + "\n" + good);
            ADD_FAILURE() << c.line << " parsed";
        } catch (const RegistryFormatError& e) {
            EXPECT_EQ(e.what(), c.message) << c.line;
        }
    }
    // Blank lines, CR LF line ends and a last line without its line end are fine; a later line wins.
    RegistryTree parsed = ParseRegistry("A=n=1\r\n\nA\\\\B=m=2\nA=N=3");
    // "n" and "N" are one name, so the third value replaces the first and two keys remain: "A" and
    // "A\B".
    EXPECT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed["A"]["n"], "3");
    EXPECT_EQ(parsed["A\\B"]["m"], "2");
    // The limit of 255 holds for one component, not for the path: this key has 257 characters in
    // all and is valid, while the single component of 256 above is not.
    EXPECT_TRUE(IsValidRegistryKey(std::string(255, 'k') + "\\x"));
}

TEST(RegistryPlace, FollowsTheEnvironment) {
    SavedEnvironment environment{PlaceVariables};
    struct Case {
        const char* config;
        const char* xdg;
        const char* home;
        const char* file;
    };
    // The first usable variable wins. An empty one counts as unset and a relative XDG_CONFIG_HOME
    // is passed over. TREV_CONFIG_DIR names the folder itself, while the other two get "trevanor"
    // below them.
    const Case cases[] = {
        {"/cfg", "/xdg", "/home/u", "/cfg/registry.txt"},
        {nullptr, "/xdg", "/home/u", "/xdg/trevanor/registry.txt"},
        {"", "/xdg", "/home/u", "/xdg/trevanor/registry.txt"},
        {nullptr, "relative", "/home/u", "/home/u/.config/trevanor/registry.txt"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/trevanor/registry.txt"},
    };
    for (const Case& c : cases) {
        SavedEnvironment::Set("TREV_CONFIG_DIR", c.config);
        SavedEnvironment::Set("XDG_CONFIG_HOME", c.xdg);
        SavedEnvironment::Set("HOME", c.home);
        EXPECT_EQ(RegistryFile(), fs::path(c.file)) << c.file;
    }
}

TEST_F(RegistryTest, ValuesLiveInTheFileAndKeysIgnoreCase) {
    EXPECT_EQ(ReadRegistryValue(Key, "Gamma"), std::nullopt);
    // A read of a missing value must not create the file.
    EXPECT_FALSE(fs::exists(File()));
    WriteRegistryValue(Key, "Gamma", "3");
    WriteRegistryValue(Key + "\\Alice", "Gamma", "5");
    WriteRegistryValue("SOFTWARE\\morvane\\TREVANOR", "GAMMA", "4");  // the same value, first spelling kept
    EXPECT_EQ(ReadText(File()),
              "Software\\\\Morvane\\\\Trevanor=Gamma=4\n"
              "Software\\\\Morvane\\\\Trevanor\\\\Alice=Gamma=5\n");
    // After the reset the values have to come from the file, which shows that they were really
    // stored.
    ResetRegistry();
    EXPECT_EQ(ReadRegistryValue("software\\MORVANE\\trevanor", "gamma"), "4");
    EXPECT_EQ(ReadRegistryValue(Key, "Brightness"), std::nullopt);
    EXPECT_EQ(ReadRegistryValue(Key + "\\Bob", "Gamma"), std::nullopt);
    EXPECT_EQ(FilesIn(File().parent_path()), 1u);  // no temporary left behind

    // Another program's write is seen at the next read.
    WriteFileAtomic(File(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("A=n=v\n"), 6));
    EXPECT_EQ(ReadRegistryValue("A", "n"), "v");
    EXPECT_EQ(ReadRegistryValue(Key, "Gamma"), std::nullopt);

    // A malformed key throws, unlike a missing one, which gives no value. This one has two
    // separators in a row and so an empty component.
    EXPECT_THROW(ReadRegistryValue("Software\\\\Morvane", "x"), RegistryError);
    EXPECT_THROW(WriteRegistryValue("", "x", "y"), RegistryError);
}

TEST_F(RegistryTest, AnInterruptedWriteLeavesTheOldFileOrTheNew) {
    // Five values make five lines, and so five write operations for one save, which the count of
    // failures below relies on.
    for (int i = 0; i < 5; ++i) WriteRegistryValue(Key, "Value" + std::to_string(i), "old");
    const std::string older = ReadText(File());
    RegistryTree newer = ParseRegistry(older);
    newer[Key]["Value2"] = "new";

    // The write makes one temporary file, writes it line by line and renames it: fail each of those steps.
    struct Case {
        FileOp op;
        int maxN;
    };
    // Each maxN goes beyond the number of such steps in one save. With Write, n = 1 to 5 fail,
    // while 6 and 7 are not reached and the save succeeds, so both outcomes are tested.
    for (const Case& c : {Case{FileOp::Create, 2}, Case{FileOp::Write, 7}, Case{FileOp::Rename, 2}}) {
        int failures = 0;
        for (int n = 1; n <= c.maxN; ++n) {
            FailNthFileOp(c.op, n);
            try {
                WriteRegistryValue(Key, "Value2", "new");
            } catch (const FileError&) {
                ++failures;
            }
            // This comes before the restoring write below, which a leftover failure could hit:
            // with n = 6 armed and five lines written, the next write would fail. The reset then
            // makes the reads use the disk.
            ClearFileFailures();
            ResetRegistry();
            const std::string now = ReadText(File());
            if (now == older) {
                EXPECT_EQ(ReadRegistryValue(Key, "Value2"), "old");
            } else {
                EXPECT_EQ(ParseRegistry(now), newer) << "op " << static_cast<int>(c.op) << " n " << n;
                WriteRegistryValue(Key, "Value2", "old");
            }
            // A failed save has to remove its temporary file as well.
            EXPECT_EQ(FilesIn(File().parent_path()), 1u);
        }
        // One create, five line writes and one rename per write: each of them failed once.
        EXPECT_EQ(failures, c.op == FileOp::Write ? 5 : 1) << static_cast<int>(c.op);
    }
}

TEST_F(RegistryTest, ADamagedFileIsRenamedAsideNeverOverwritten) {
    fs::create_directories(File().parent_path());
    const std::string damaged = "Software\\\\Morvane\\\\Trevanor=Gamma=1\nno separators here\n";
    tree.Write("config/registry.txt", damaged);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRegistryValue(Key, "Gamma"), std::nullopt);  // every value reads as its default
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Settings file " + File().string() +
                        " is damaged (line 2: expected key path=name=value); it was renamed to " + File().string() +
                        ".broken and settings start from their defaults.\n");
    EXPECT_EQ(ReadText(File().string() + ".broken"), damaged);

    // The next damaged file finds the first name taken; a write starts a fresh file with its one value.
    tree.Write("config/registry.txt", "second\n");
    ::testing::internal::CaptureStderr();
    WriteRegistryValue(Key, "Brightness", "2");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(".broken2 and"), std::string::npos);
    EXPECT_EQ(ReadText(File().string() + ".broken"), damaged);
    EXPECT_EQ(ReadText(File().string() + ".broken2"), "second\n");
    EXPECT_EQ(ReadText(File()), "Software\\\\Morvane\\\\Trevanor=Brightness=2\n");
}

TEST_F(RegistryTest, ADamagedFileThatCannotMoveIsKeptAndNotWrittenOver) {
    fs::create_directories(File().parent_path());
    tree.Write("config/registry.txt", "damaged\n");
    FailNthFileOp(FileOp::Rename, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRegistryValue(Key, "Gamma"), std::nullopt);
    EXPECT_EQ(ReadRegistryValue(Key, "Gamma"), std::nullopt);
    // The next rename fails again, so the write has no way to clear the place. It must throw
    // rather than replace the damaged file.
    FailNthFileOp(FileOp::Rename, 1);
    EXPECT_THROW(WriteRegistryValue(Key, "Gamma", "1"), RegistryError);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be renamed aside"), std::string::npos) << said;
    // The first line end is also the last character, so two reads and a write gave a single
    // message between them.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "reported once: " << said;
    EXPECT_EQ(ReadText(File()), "damaged\n");
    EXPECT_EQ(FilesIn(File().parent_path()), 1u);
}

}  // namespace
}  // namespace platform
