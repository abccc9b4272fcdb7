// The placeholder face kit: the shapes of the part pictures, and tvgenart faces over a copy of the kit's sources.
#include "tools/art/art_faces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "render/face_slots.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

namespace fs = std::filesystem;

// Checks the face part pictures first as values in memory, then as files written by the program.
// The first test calls the drawing code directly and looks at pixel ranges, the file header and
// the text of refusals. The other tests share a fixture that copies the kit into a scratch folder,
// edits that copy where a case needs it, runs the program over it and judges the run by its exit
// code, its error output and the tree it leaves.
TEST(FaceKitArt, PartsKeepTheirSlotsSizeAndChannels) {
    // Clothing is drawn in the side colour's channel (4); its collar in channel 2.
    for (const char* shape : {"shirt", "jacket", "robe"}) {
        SCOPED_TRACE(shape);
        const FacePartImage body = DrawFacePart(render::SlotClothing, shape, 1, 8);
        EXPECT_EQ(body.width, 160);
        EXPECT_EQ(body.height, 50);
        int drawn = 0;
        for (uint8_t v : body.pixels8) {
            EXPECT_TRUE(v == 0 || v >= 192) << int(v);
            drawn += v != 0;
        }
        // An entirely clear picture would pass the loop above, so some drawn pixels are required
        // as well.
        EXPECT_GT(drawn, 0);
        // pixels8 is a data member, so the loop's reference to it keeps the whole temporary
        // picture alive; an accessor returning a reference would not give that guarantee.
        for (uint8_t v : DrawFacePart(render::SlotClothing, shape, 2, 8).pixels8)
            EXPECT_TRUE(v == 0 || (v >= 64 && v < 128));
    }
    // The file: depth, width and height, then the pixels.
    const FacePartImage glasses = DrawFacePart(render::SlotGlasses, "round", 1, 16);
    const std::vector<uint8_t> file = FacePartFileBytes(glasses);
    // 5 + 80 * 20 * 2 = 3205 bytes, two per pixel at 16 bits. The check is fatal because the lines
    // below index into the file.
    ASSERT_EQ(file.size(), 5u + 80 * 20 * 2);
    // Width and height take two bytes each, low byte first: 80 is stored as 80, 0.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 5), (std::vector<uint8_t>{16, 80, 0, 20, 0}));
    EXPECT_EQ(file[5] | (file[6] << 8), 0x07E0);  // the corner is clear

    struct Refusal {
        int32_t slot;
        const char* shape;
        int32_t part;
        int32_t bits;
        const char* message;
    };
    // One row for each reason to refuse: an unknown shape, a part that a known shape lacks, and a
    // depth the slot is not drawn at.
    const Refusal refusals[] = {
        {render::SlotFace, "egg", 1, 8, "OBLICEJE shape \"egg\" part 1: no such shape"},
        {render::SlotNose, "button", 2, 8, "NOSY shape \"button\" part 2: no such part"},
        {render::SlotBackground, "sky", 1, 8, "POZADI shape \"sky\" part 1: drawn at 16 bits"},
    };
    for (const Refusal& r : refusals) {
        try {
            DrawFacePart(r.slot, r.shape, r.part, r.bits);
            // Reached when nothing was thrown; an exception of another type leaves the test body
            // and googletest reports it as a failure.
            ADD_FAILURE() << r.message;
        } catch (const EArtError& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

// The kit's sources copied into a scratch folder, for tvgenart faces to work on.
class FaceKitRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(TREV_SOURCE_DIR) / "data" / "faces", source, fs::copy_options::recursive);
    }
    fixtures::ProgramRun Faces() {
        return fixtures::RunProgram(TREV_TVGENART, {"faces", source.string(), out.string()}, scratch.Root());
    }
    // Changes the first occurrence only. The ASSERT makes an edit that no longer matches the kit's
    // text fail, where it would otherwise leave the sources intact; it returns from this helper,
    // not from the calling test.
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = fixtures::ReadText(source / file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        platform::WriteFileAtomic(source / file, fixtures::Bytes(text));
    }

    // Must stay declared before source and out: members are initialised in declaration order, and
    // both paths are built from scratch.Root().
    fixtures::TempTree scratch;
    fs::path source = scratch.Root() / "faces";
    fs::path out = scratch.Root() / "tree";
};

TEST_F(FaceKitRun, WritesTheKitAndThenOnlyWhatChanged) {
    fixtures::ProgramRun first = Faces();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(fixtures::ReadText(out / "male" / "cmp"), fixtures::ReadText(source / "male" / "cmp"));
    const std::vector<uint8_t> oval = platform::ReadFileBytes(out / "male" / "obl" / "oval.pic");
    ASSERT_GE(oval.size(), 5u);
    EXPECT_EQ(oval[0], 8);
    // 100 x 130 pixels at one byte each after the header, 13005 bytes in all.
    EXPECT_EQ(oval.size(), 5u + 100 * 130);

    // A file the kit does not name goes; nothing else is written again.
    platform::WriteFileAtomic(out / "ape" / "obl" / "old.pic", fixtures::Bytes("x"));
    fixtures::ProgramRun second = Faces();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // The space before the 0 matters: without it "10 written" would match too.
    EXPECT_NE(second.err.find(" 0 written, 1 removed\n"), std::string::npos) << second.err;
    EXPECT_FALSE(fs::exists(out / "ape" / "obl" / "old.pic"));
}

TEST_F(FaceKitRun, FaultsOfTheSourcesStopIt) {
    struct Fault {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each row breaks one thing in one file. In the third, three steps up from ape\pop in the
    // output tree lead to the scratch root; in the fourth, stripe takes the file name that plate
    // already has.
    const Fault faults[] = {
        {"KitTheGameRefuses", "female/dro", "END_OF_DRAWORDER", "END",
         "tvgenart: female: Xicht ERROR: END_OF_DRAWORDER expected instead of END\n"},
        {"UnknownShape", "male/cmp", "COMP oval SOURCE oval", "COMP oval SOURCE egg",
         "tvgenart: OBLICEJE shape \"egg\" part 1: no such shape\n"},
        {"NameOutsideTheTree", "ape/cmp", "PICFILE 1 plate.pic", "PICFILE 1 ..\\..\\..\\plate.pic",
         "tvgenart: ape\\pop\\..\\..\\..\\plate.pic (plate) is not a name inside the tree\n"},
        {"OneNameTwoPictures", "male/cmp", "PICFILE 1 stripe.pic", "PICFILE 1 plate.pic",
         "tvgenart: male\\pop\\plate.pic is named for two different pictures (stripe)\n"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        // Every case starts from fresh sources, so an earlier edit cannot cause the error. The old
        // copy has to go first, since fs::copy without an overwrite option fails on files that
        // exist.
        fs::remove_all(source);
        fs::copy(fs::path(TREV_SOURCE_DIR) / "data" / "faces", source, fs::copy_options::recursive);
        Replace(f.file, f.from, f.to);
        fixtures::ProgramRun run = Faces();
        EXPECT_EQ(run.exitCode, 1);
        // The whole error output is compared, so any extra line fails the case.
        EXPECT_EQ(run.err, f.message);
        // This is where the name with the three steps up would have put its picture.
        EXPECT_FALSE(fs::exists(scratch.Root() / "plate.pic"));
    }
}

}  // namespace
}  // namespace art
