/*
 * Builds small pack files on disk and checks what TPak returns, logs, throws and leaves held when
 * they are opened. A fresh Data1.TVP is written before each test body; the test opens that pack,
 * or one it writes itself, and compares the reads with bytes kept from the builder. A lookup holds
 * its entry until the hold is released, so tests ask at the end whether OpenEntries is empty,
 * where a leaked hold would show. Log checks depend on order: MarkLog first, then the calls, then
 * NewLogLines.
 */
#include "core/pak.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/log_channels.h"
#include "core/pak_text.h"
#include "core/pak_vfs.h"
#include "core/pakformat/pack_errors.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Text;

class PackModeTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        fixture = fixtures::MakeFixturePack();
        WritePack("Data1.TVP", fixture.file);
    }
    // Kept after the file is written because the tests compare reads with its scrambledText,
    // soundStored and wav, which cannot be spelled out as literals in the case tables.
    fixtures::FixturePack fixture;
};

// Each name is read twice, by ReadFile and by ReadFileBuffer, and both must give the same bytes or
// the same absence.
TEST_F(PackModeTest, ReadFileDecodesEveryMethodAndFindsTheEntryAddedLast) {
    TPak pak("GamePak", "", "Data1");
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> bytes;
    };
    const Case cases[] = {
        {"Texts\\texts.bin", Bytes("new texts")},  // the duplicate added last
        {"TEXTS\\TEXTS.BIN", Bytes("new texts")},
        {"texts\\Texts.bin", Bytes("new texts")},
        {"Maps\\map.txt", Bytes("map data map data map data map data")},
        {"Scripts\\main.zs", fixture.scrambledText},
        {"Missions\\_extra.txt", Bytes("extra")},
        // A sound entry comes back as stored, header and coded data; its count is what was returned.
        {"Sounds\\beep.wav", fixture.soundStored},
        {"Empty.txt", std::nullopt},        // stored size 0 reads as none
        {"Texts/texts.bin", std::nullopt},  // names compare as given, only without case
        {"\\Texts\\texts.bin", std::nullopt},
        {"Texts\\texts.bi", std::nullopt},
        {"Nothing.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither -1 nor the size of an expected result, so a read that forgets to set the size is
        // noticed in both branches.
        int32_t size = 12345;
        std::optional<std::vector<uint8_t>> data = pak.ReadFile(c.name, size);
        // An ASSERT, because the branch below dereferences both optionals and must not run when
        // only one of them has a value.
        ASSERT_EQ(data.has_value(), c.bytes.has_value());
        if (data) {
            EXPECT_EQ(*data, *c.bytes);
            EXPECT_EQ(size, static_cast<int32_t>(c.bytes->size()));
        } else {
            EXPECT_EQ(size, -1);
        }
        EXPECT_EQ(pak.ReadFileBuffer(c.name), c.bytes);
        // Checked inside the loop so that a hold left behind is reported with the name that caused
        // it, including names that were not found.
        EXPECT_TRUE(pak.OpenEntries().empty());
    }
    // The stored sound is smaller than its source file: reporting the source size would send callers past the end.
    EXPECT_LT(fixture.soundStored.size(), fixture.wav.size());
}

TEST_F(PackModeTest, ReadFileEntryCopiesTheRecord) {
    TPak pak("GamePak", "", "Data1");
    PackEntry entry;
    ASSERT_TRUE(pak.ReadFileEntry("maps\\MAP.TXT", entry));
    EXPECT_EQ(entry.name, "Maps\\map.txt");
    EXPECT_EQ(entry.method, PackMethod::Compressed);
    EXPECT_EQ(entry.dosTime, fixtures::TimeA);
    // Four times "map data" with three blanks between: 4 * 8 + 3 = 35. This is the size after
    // decoding, not the number of bytes stored in the pack.
    EXPECT_EQ(entry.sourceSize, 35u);

    // The record still holds Maps\map.txt from the call above. A miss must overwrite it, so that a
    // caller who ignores the result does not go on with the previous entry's data.
    EXPECT_FALSE(pak.ReadFileEntry("Missing.txt", entry));
    PackEntry cleared;
    cleared.marker = 0;
    EXPECT_EQ(entry, cleared);
}

// An entry whose stored bytes do not all arrive (here the pack file was cut after it was opened) reads as none, and
// the outcome tells it from a missing entry and from one without bytes. An entry that ends where the directory
// starts is whole.
TEST_F(PackModeTest, ReadOutcomeTellsAFailedReadFromAMissingEntry) {
    WritePack("Data1.TVP", fixtures::MakeOverclaimingPack(92));
    TPak pak("GamePak", "", "Data1");
    PackEntry entry;
    // Starts at Failed so that Done below can only come from the call.
    PakRead outcome = PakRead::Failed;
    std::optional<std::vector<uint8_t>> whole = pak.ReadFileEntry("Claims.bin", entry, &outcome);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 92u);
    EXPECT_EQ(outcome, PakRead::Done);

    // The cut comes after opening on purpose: the directory has been read by then, so the names
    // are still found and only the fetch of their bytes can fail. The 50 bytes of a.txt lie within
    // the first 60 and still arrive whole; b.txt and Claims.bin reach past the cut.
    fs::resize_file(tree.Root() / "Data1.TVP", 60);
    struct Case {
        const char* name;
        PakRead outcome;
        std::optional<std::vector<uint8_t>> bytes;
    };
    const Case cases[] = {
        {"a.txt", PakRead::Done, Bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX")},
        {"b.txt", PakRead::Failed, std::nullopt},
        {"Claims.bin", PakRead::Failed, std::nullopt},
        {"none.txt", PakRead::Missing, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pak.ReadFileEntry(c.name, entry, &outcome), c.bytes);
        EXPECT_EQ(outcome, c.outcome);
        int32_t size = 0;
        EXPECT_EQ(pak.ReadFile(c.name, size), c.bytes);
        // The size is -1 for a failed read and for a missing entry alike, so only the outcome
        // tells the two apart.
        EXPECT_EQ(size, c.bytes ? static_cast<int32_t>(c.bytes->size()) : -1);
        EXPECT_TRUE(pak.OpenEntries().empty());
    }
    WritePack("Data1.TVP", fixture.file);
    TPak fixturePak("GamePak", "", "Data1");
    // The third way to get no bytes: the entry exists and its read succeeded, but there was
    // nothing stored. A caller that tests only the returned optional would take it for a missing
    // entry.
    EXPECT_FALSE(fixturePak.ReadFileEntry("Empty.txt", entry, &outcome));
    EXPECT_EQ(outcome, PakRead::Done);
}

TEST_F(PackModeTest, MissingEntryLogsTheWarningAndLoadFileRaises) {
    TPak pak("GamePak", "", "Data1");
    MarkLog();
    EXPECT_EQ(pak.FindFile("Maps\\none.txt"), nullptr);
    EXPECT_FALSE(pak.Vfs().FileExists("Maps\\none.txt"));
    EXPECT_EQ(pak.Vfs().FileAge("Maps\\none.txt"), -1);
    // One line for each call, in call order: FindFile gives the warning, while FileExists and
    // FileAge each give the NEGATIVE line and no warning.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"*********** WARNING *********: Cannot open: Maps\\none.txt",
                                                       "NEGATIVE result for FileExists: Maps\\none.txt",
                                                       "NEGATIVE result for FileExists: Maps\\none.txt"}));
    try {
        pak.LoadFile("Maps\\none.txt");
        FAIL() << "LoadFile of a missing entry returned";
    } catch (const PakError& e) {
        EXPECT_STREQ(e.what(), "Cannot load Maps\\none.txt");
    }
    // The failed load leaves the pack usable for the next one.
    EXPECT_EQ(Text(pak.LoadFile("Missions\\readme.txt")), "read me");
}

TEST_F(PackModeTest, HoldsAreCountedAndReleasedOneByOne) {
    // Held by pointer so that the test can destroy the pack at a chosen point and then read what
    // the destructor logged.
    auto pak = std::make_unique<TPak>("GamePak", "", "Data1");
    PakEntryRecord* a = pak->FindFile("Texts\\texts.bin");
    PakEntryRecord* b = pak->FindFile("TEXTS\\TEXTS.BIN");
    PakEntryRecord* c = pak->FindFile("Maps\\map.txt");
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->entry.name, "TEXTS\\Texts.BIN");
    // Holds are counted, not distinct entries: two lookups of the same text plus one of the map
    // make 3, although a and b are one record.
    EXPECT_EQ(pak->OpenEntries().size(), 3u);
    pak->UnFindFile(b);
    pak->UnFindFile(nullptr);  // none does nothing
    // One of the two holds on this entry is gone, the other remains. The count is asked for in
    // another letter case than the entry's own name, so the key compares without case.
    EXPECT_EQ(pak->OpenEntries().count("Texts\\texts.bin"), 1u);

    // An entry that is not held cannot be released.
    PakEntryRecord* readme = pak->Directory().Find("Missions\\readme.txt");
    ASSERT_TRUE(readme);
    try {
        pak->UnFindFile(readme);
        FAIL() << "releasing an entry that was never found succeeded";
    } catch (const PakError& e) {
        EXPECT_STREQ(e.what(), "TPak.UnFindFile failed. FileName=\"Missions\\readme.txt\"");
    }

    MarkLog();
    // Copied before the reset, since the pack cannot be asked for its path afterwards.
    std::string path = pak->PakFilePath();
    pak.reset();
    // The holds of a and c were never released, so the destructor names both before its closing
    // line. The map comes first although it was found last.
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"NOT CLOSED: Maps\\map.txt", "NOT CLOSED: TEXTS\\Texts.BIN",
                                        "Closing: " + path + " | \\ : TotalOpenTime:0 TotalReadTime:0"}));
}

TEST_F(PackModeTest, OnlyTheOwnerThreadMayUseThePack) {
    TPak pak("SoundPak", "", "Data1");
    // Errors are caught inside the function because an exception that left a std::thread would end
    // the whole program. The text is cleared first, so an empty string afterwards means that the
    // find and the release both worked.
    auto tryFind = [&pak](std::string& error) {
        error.clear();
        try {
            PakEntryRecord* entry = pak.FindFile("Maps\\map.txt");
            pak.UnFindFile(entry);
        } catch (const PakError& e) {
            error = e.what();
        }
    };
    const std::string refused = "Invalid attempt to use SoundPak from different thread. \r\n(File: Maps\\map.txt)";
    std::string error;
    // Joined at once: the calls never overlap, and error is read only after the thread has
    // finished with it.
    std::thread([&] { tryFind(error); }).join();
    EXPECT_EQ(error, refused);
    EXPECT_TRUE(pak.OpenEntries().empty());

    // The worker adopts the pack: it may use it now, and the thread that opened it may not.
    std::thread([&] {
        pak.AdoptThread();
        tryFind(error);
    }).join();
    EXPECT_EQ(error, "");
    // Ownership moved rather than being shared, so the thread that created the pack now gets the
    // same refusal.
    tryFind(error);
    EXPECT_EQ(error, refused);
    // The check also covers lookups made through the virtual file layer, not just FindFile.
    EXPECT_THROW(pak.Vfs().FileExists("Maps\\map.txt"), PakError);
    // Adopting works in both directions: the first thread takes the pack back and may use it
    // again.
    pak.AdoptThread();
    tryFind(error);
    EXPECT_EQ(error, "");
}

TEST_F(PackModeTest, AbsoluteNamesAreTakenFromTheDiskAsTheFileIsAtEachLookup) {
    fs::path loose = tree.Write("Loose/Extra.txt", "loose bytes");
    platform::SetFileDosTime(loose, fixtures::TimeB);
    TPak pak("GamePak", "", "Data1");
    // Taken before the first disk lookup, to show later that files from the disk do not pile up in
    // the pack's directory.
    size_t count = pak.Directory().Count();
    // Spelled in another letter case than the file on disk, so the lookup has to match names
    // without case there as well.
    std::string name = tree.Folder() + "loose\\EXTRA.TXT";

    PakEntryRecord* first = pak.FindFile(name);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entry.marker, 0);
    // The length of "loose bytes": 5 + 1 + 5 = 11.
    EXPECT_EQ(first->entry.storedSize, 11u);
    EXPECT_EQ(first->entry.dosTime, fixtures::TimeB);
    pak.UnFindFile(first);
    EXPECT_EQ(pak.Directory().Count(), count);
    EXPECT_TRUE(pak.OpenEntries().empty());
    EXPECT_EQ(pak.FindFile(tree.Folder() + "Loose\\Missing.txt"), nullptr);

    // A saved game written, loaded, written again longer (and then shorter, in the same second) under the same
    // name: every read sees the file as it is now, through the reads by bytes and through the text driver.
    auto state = [](int units) {
        std::string text = "GAME_STATE 1\n";
        for (int k = 0; k < units; ++k) text += "UNIT " + std::to_string(k) + " 10 20\n";
        return text + "END_OF_GAME_STATE\n";
    };
    std::string path = tree.Folder() + "Saves\\Game1.sav";
    // The sizes grow and then shrink because each direction exposes a different stale value: a
    // size kept from 3 units would cut the 40-unit text short, and one kept from 40 units would
    // run past the end of the 2-unit text.
    for (int units : {3, 40, 2}) {
        SCOPED_TRACE(units);
        tree.Write("Saves/Game1.sav", state(units));
        EXPECT_EQ(Text(pak.LoadFile(path)), state(units));
        std::vector<std::string> lines;
        LoadStringList(pak, lines, path);
        ASSERT_EQ(lines.size(), static_cast<size_t>(units) + 2);
        EXPECT_EQ(lines.back(), "END_OF_GAME_STATE");
    }
    EXPECT_EQ(pak.Directory().Count(), count);

    // Gone from the disk: gone for the pack too.
    fs::remove(tree.Root() / "Saves/Game1.sav");
    EXPECT_FALSE(pak.ReadFileBuffer(path));
    EXPECT_TRUE(pak.OpenEntries().empty());
}

// The language code becomes a folder in front of the file name, and the result is used only when
// the pack has such an entry. #GER has none here, so the plain name comes back. The caller's
// letter case is kept in the parts around the code.
TEST_F(PackModeTest, LocalizedFileNameInsertsTheLanguageOnlyForNamesThePackHolds) {
    TPak pak("GamePak", "", "Data1");
    struct Case {
        const char* language;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"", "Texts\\texts.bin", "Texts\\texts.bin"},           {"#FRA", "Texts\\texts.bin", "Texts\\#FRA\\texts.bin"},
        {"#FRA", "TEXTS\\TEXTS.BIN", "TEXTS\\#FRA\\TEXTS.BIN"}, {"#FRA", "Maps\\map.txt", "Maps\\map.txt"},
        {"#GER", "Texts\\texts.bin", "Texts\\texts.bin"},       {"#FRA", "Empty.txt", "Empty.txt"},
    };
    for (const Case& c : cases) {
        // The code is set outside the pack object and stays until it is set again, so each case
        // sets its own, the empty one included.
        SetLanguageCode(c.language);
        EXPECT_EQ(LocalizedFileName(pak, c.name), c.expected) << c.language << " " << c.name;
    }
    // Probing for the localized name must not leave a hold on the entry that was found.
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PackModeTest, ExtractFileWritesTheBytesWithTheEntryTime) {
    TPak pak("GamePak", "", "Data1");
    fs::path out = tree.Root() / "out.txt";
    pak.ExtractFile("Maps\\map.txt", (tree.Folder() + "out.txt"));
    EXPECT_EQ(Text(platform::ReadFileBytes(out)), "map data map data map data map data");
    EXPECT_EQ(platform::FileDosTime(out), fixtures::TimeA);

    // A sound entry writes what it returns, not its source size.
    pak.ExtractFile("Sounds\\beep.wav", tree.Folder() + "beep.bin");
    EXPECT_EQ(platform::ReadFileBytes(tree.Root() / "beep.bin"), fixture.soundStored);

    // Nothing to extract: no file. A failed write leaves no file either.
    pak.ExtractFile("Empty.txt", tree.Folder() + "empty.txt");
    EXPECT_FALSE(fs::exists(tree.Root() / "empty.txt"));
    ResetLogChannels();  // the log's own writes must not take the failure
    // Makes the next write fail, which has to be the one inside ExtractFile. The call below stands
    // outside any try block, so it also shows that a failed write does not raise.
    platform::FailNthFileOp(platform::FileOp::Write, 1);
    pak.ExtractFile("Texts\\texts.bin", tree.Folder() + "short.txt");
    EXPECT_FALSE(fs::exists(tree.Root() / "short.txt"));
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(PackModeTest, ExtractFileRefusesNamesThatLeaveTheirFolder) {
    // A saved game's entry names are outside input: they must not steer the file written.
    PackImageWriter writer;
    // This name really is in the pack, so its refusal below comes from the name and not from a
    // missing entry.
    writer.Add("..\\evil.txt", PackMethod::Stored, Bytes("evil"));
    writer.Add("Save\\info.txt", PackMethod::Stored, Bytes("info"));
    WritePack("save.TVP", writer.Finish());
    TPak pak("SavePak", "", "save");
    fs::create_directories(tree.Root() / "unpack");
    // The last name goes down one folder and up two, so it ends one level above the start even
    // though it begins with an ordinary folder.
    for (const char* name : {"..\\evil.txt", "C:\\evil.txt", "\\evil.txt", "/evil.txt", "Save\\..\\..\\evil.txt"}) {
        EXPECT_THROW(pak.ExtractFile(name, tree.Folder() + "unpack/" + name), PakError) << name;
    }
    // With the target "unpack/..\evil.txt", a write that was let through would land here, in the
    // root of the tree.
    EXPECT_FALSE(fs::exists(tree.Root() / "evil.txt"));
    fs::create_directories(tree.Root() / "unpack/Save");
    pak.ExtractFile("Save\\info.txt", tree.Folder() + "unpack/Save\\info.txt");
    EXPECT_EQ(Text(platform::ReadFileBytes(tree.Root() / "unpack/Save/info.txt")), "info");
}

TEST_F(PackModeTest, DamagedCompressedEntryRaisesAndReleasesItsHold) {
    PackImageWriter writer;
    PackEntry entry;
    entry.name = "Bad.txt";
    entry.method = PackMethod::Compressed;
    entry.sourceSize = 99;  // the stream holds 5 bytes
    std::vector<uint8_t> stream = EncodeEntryData(PackMethod::Compressed, Bytes("short"));
    // AddStored takes the record as filled in above, so the wrong sourceSize of 99 reaches the
    // pack together with a valid stream of 5 bytes.
    writer.AddStored(entry, stream);
    WritePack("bad.TVP", writer.Finish());
    TPak pak("BadPak", "", "bad");
    int32_t size = 0;
    try {
        // Asked for in another letter case, while the message below shows the name as the entry
        // spells it.
        pak.ReadFile("bad.TXT", size);
        FAIL() << "a stream of the wrong length was accepted";
    } catch (const PackEntryError& e) {
        EXPECT_STREQ(e.what(), "Error decompressing Bad.txt");
    }
    EXPECT_TRUE(pak.OpenEntries().empty());
    // The exception passes through the read, so both the hold and the handle must be given back on
    // that path too.
    EXPECT_EQ(pak.Vfs().OpenHandleCount(), 0u);
}

TEST_F(PackModeTest, OpeningFollowsTheRootAndTheOpenPackList) {
    fs::create_directories(tree.Root() / "Other");
    WritePack("Other/Data9.TVP", fixture.file);
    MarkLog();
    {
        TPak game("GamePak", "", "Data1");
        // A pack name that starts with "|" is a full path without the extension. On disk the file
        // is Other/Data9.TVP; it is found without regard to case, but PakFilePath keeps the
        // spelling given here and adds ".TVP".
        TPak direct("Direct", "\\", "|" + tree.Folder() + "other\\DATA9");
        EXPECT_EQ(game.RootFolder(), "\\");
        EXPECT_EQ(game.PakFilePath(), tree.Folder() + "Data1.TVP");
        EXPECT_TRUE(game.IsPackMode());
        EXPECT_EQ(direct.PakFilePath(), tree.Folder() + "other\\DATA9.TVP");
        EXPECT_EQ(Text(direct.LoadFile("Missions\\notes.bin")), "notes");
        // A line is the pack name and the root as they were passed in, joined by " | ". With an
        // empty root it therefore ends in a blank, and the "\" reported by RootFolder does not
        // appear.
        EXPECT_EQ(OpenPakLines(), (std::vector<std::string>{"Data1 | ", "|" + tree.Folder() + "other\\DATA9 | \\"}));
    }
    EXPECT_TRUE(OpenPakLines().empty());
    std::vector<std::string> lines = NewLogLines();
    // Other lines follow the two opening ones, so only a minimum is asked for; it guards the
    // indexing below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Opening: Data1 | ");
    EXPECT_EQ(lines[1], "Opening: |" + tree.Folder() + "other\\DATA9 | \\");

    // A root brings the pack up to date from that folder first; the pack is on the list while it is open.
    fs::create_directories(tree.Root() / "Source");
    platform::WriteFileAtomic(tree.Root() / "Source" / "new.txt", Bytes("built"));
    {
        TPak build("GamePak", "Source", "Data1", false, true);
        // The file was written only to the Source folder, so reading it through the pack shows
        // that the folder was taken in during opening.
        EXPECT_EQ(Text(build.LoadFile("new.txt")), "built");
        EXPECT_EQ(OpenPakLines(), std::vector<std::string>{"Data1 | Source"});
    }
    EXPECT_TRUE(OpenPakLines().empty());
}

TEST_F(PackModeTest, ShutdownReportNamesThePacksStillOpen) {
    auto pak = std::make_unique<TPak>("GamePak", "", "Data1");
    // A second pack object over the same file. It stays open through the shutdown and is the one
    // the report must name.
    TPak other("FacePak", "", "Data1");
    pak->LoadFile("Missions\\readme.txt");  // 7 bytes
    pak->LoadFile("Maps\\map.txt");         // its stored size
    // Read before the reset, because the record belongs to the directory of the pack about to be
    // destroyed.
    uint32_t stored = pak->Directory().Find("Maps\\map.txt")->entry.storedSize;
    pak.reset();
    MarkLog();
    ShutdownPakSystem();
    // Bytes read by the closed pack still count. The total takes what was read from the file, so
    // the compressed map adds its stored size and not its 35 decoded bytes; the sum is exact only
    // if counting began at zero.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Total: " + std::to_string(7 + stored) + " bytes read.",
                                                       "WARNING: PAK file not closed:Data1 | ", "PPAK shutdown."}));
    EXPECT_TRUE(OpenPakLines().empty());
}

// FullPath puts the root in front of relative names and leaves absolute ones alone. RelativeName
// removes the root, compared without case, so DATA\tree\b.map becomes b.map; a name outside the
// root comes back unchanged.
TEST_F(PackModeTest, FullPathAndRelativeNameFollowTheRoot) {
    TPak pak("Tree", "Data\\Tree", "");
    const std::string root = tree.Folder() + "Data\\Tree\\";
    EXPECT_EQ(pak.RootFolder(), root);
    struct Case {
        std::string name, full, relative;
    };
    const Case cases[] = {
        {"Texts\\texts.bin", root + "Texts\\texts.bin", "Texts\\texts.bin"},
        {"C:\\x.txt", "C:\\x.txt", "C:\\x.txt"},
        {"/tmp/x.txt", "/tmp/x.txt", "/tmp/x.txt"},
        {root + "Maps\\a.map", root + "Maps\\a.map", "Maps\\a.map"},
        {tree.Folder() + "DATA\\tree\\b.map", tree.Folder() + "DATA\\tree\\b.map", "b.map"},
        {tree.Folder() + "Data\\Other\\c.map", tree.Folder() + "Data\\Other\\c.map",
         tree.Folder() + "Data\\Other\\c.map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pak.FullPath(c.name), c.full) << c.name;
        EXPECT_EQ(pak.RelativeName(c.name), c.relative) << c.name;
    }
    TPak none("None", "", "");
    EXPECT_EQ(none.FullPath("Texts\\texts.bin"), "Texts\\texts.bin");
    // The dots are resolved when the root is set: "." drops out and "Old\.." cancels itself,
    // leaving Data and Tree. The result has forward slashes, unlike the plain root above, which
    // keeps its backslashes.
    TPak dotted("Dotted", "Data\\.\\Old\\..\\Tree\\", "");
    EXPECT_EQ(dotted.RootFolder(), tree.Folder() + "Data/Tree/");
}

}  // namespace
}  // namespace core
