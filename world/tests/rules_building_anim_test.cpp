// The binary building animation file: a file laid out byte by byte, its limits, a file cut short at every length,
// the writer's round trip and the BUILDINGS_ANIM section that reads it from the game pack.
#include "world/rules_building_anim.h"

#include <gtest/gtest.h>

#include "core/edition.h"
#include "platform/error.h"
#include "tests/fixtures/rules_text.h"
#include "world/rules_buildings.h"

namespace world {
namespace {

using fixtures::RulesTest;

// Little-endian bytes put together field by field.
struct Bytes {
    std::vector<uint8_t> v;
    // Low byte first. A negative value comes out in two's complement: -4 gives FC FF.
    Bytes& I16(int32_t x) {
        v.push_back(static_cast<uint8_t>(x & 0xFF));
        v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
        return *this;
    }
    // The low half goes first, so I32(4) gives 04 00 00 00.
    Bytes& I32(int32_t x) { return I16(x & 0xFFFF).I16((x >> 16) & 0xFFFF); }
    Bytes& C(char c) {
        v.push_back(static_cast<uint8_t>(c));
        return *this;
    }
    Bytes& B(uint8_t b) {
        v.push_back(b);
        return *this;
    }
    // Byte i of the frame is first + i, so a read that starts at the wrong offset shows up in the
    // values.
    Bytes& Frame(uint8_t first) {
        for (uint8_t i = 0; i < AnimFrameSize; ++i) v.push_back(static_cast<uint8_t>(first + i));
        return *this;
    }
};

// Two building types: type 1 with a marked animation that has frames and an unmarked one ('b') without; type 2
// without animations. As the writer writes it, the skipped fields are 0 and the flags not set are '-'.
std::vector<uint8_t> TwoBuildings(bool asWritten = false) {
    // The reader must ignore these fields: 99 would show up if one were taken for a value, and 0
    // is what the writer puts there.
    const int32_t s = asWritten ? 0 : 99;
    // Only the exact capital sets a flag. The hand-made file uses other letters for unset flags,
    // to show that they read as not set, and all of them become '-' in the written form.
    auto flag = [asWritten](char c) { return asWritten && (c < 'A' || c > 'Z' || c == 'x') ? '-' : c; };
    Bytes f;
    // The header is the version, 4, in 32 bits and then the number of building types in 16.
    f.I32(4).I16(2);
    // The third number is the index of the last animation, not a count: 1 means two animations,
    // and the -1 of type 2 means none.
    f.I16(s).I16(7).I16(1);  // type 1: skipped, header 7, animations 0..1
    // The last byte tells whether frames follow. With 1 come six directions, each a frame count
    // and its frames; with 0 the directions are left out altogether and only the closing skipped
    // field follows.
    f.I16(s).C('B').I16(3).I16(-4).C('M').C(flag('x')).C('O').I16(s).B(1);
    f.I16(1).Frame(10).I16(0).I16(0).I16(2).Frame(50).Frame(80).I16(0).I16(0);  // directions 0..5
    f.I16(s);
    f.I16(s).C(flag('b')).I16(5).I16(6).C(flag('m')).C('W').C(flag('o')).I16(s).B(0).I16(s);  // no frames
    f.I16(s);
    f.I16(s).I16(-1).I16(-1).I16(s);  // type 2: header -1, no animations
    return f.v;
}

TEST(BuildingAnimFile, AFileLaidOutByHandReadsAsTheLayoutSays) {
    const BuildingAnimFile file = ParseBuildingAnimFile(TwoBuildings());
    ASSERT_EQ(file.buildings.size(), 2u);
    const BuildingAnimEntry& one = file.buildings[0];
    EXPECT_EQ(one.headerValue, 7);
    ASSERT_EQ(one.anims.size(), 2u);
    const BuildingAnim& marked = one.anims[0];
    EXPECT_TRUE(marked.b);
    EXPECT_TRUE(marked.m);
    EXPECT_FALSE(marked.w);
    EXPECT_TRUE(marked.o);
    EXPECT_EQ(marked.first, 3);
    EXPECT_EQ(marked.second, -4);
    EXPECT_EQ(marked.frameCount, (std::array<int32_t, 6>{1, 0, 0, 2, 0, 0}));
    ASSERT_EQ(marked.frames[3].size(), 2u);
    EXPECT_EQ(marked.frames[0][0].bytes[0], 10);
    // Frame(50) holds 50 + 29 = 79 at index 29, and the next frame of the direction starts at 80.
    EXPECT_EQ(marked.frames[3][0].bytes[29], 79);
    EXPECT_EQ(marked.frames[3][1].bytes[0], 80);
    const BuildingAnim& plain = one.anims[1];
    EXPECT_FALSE(plain.b);
    EXPECT_FALSE(plain.m);
    EXPECT_TRUE(plain.w);
    EXPECT_FALSE(plain.o);
    EXPECT_EQ(plain.frameCount, (std::array<int32_t, 6>{}));
    EXPECT_EQ(file.buildings[1].headerValue, -1);
    EXPECT_TRUE(file.buildings[1].anims.empty());
}

TEST(BuildingAnimFile, LimitsOfTheCounts) {
    auto oneAnimWithFrames = [](int32_t frames) {
        Bytes f;
        f.I32(4).I16(1).I16(0).I16(0).I16(0);
        f.I16(0).C('-').I16(0).I16(0).C('-').C('-').C('-').I16(0).B(1);
        f.I16(frames);
        // The frames are all written out, so with 22 it is the count that is refused and not a
        // file that ends too soon.
        for (int32_t i = 0; i < frames; ++i) f.Frame(0);
        for (int d = 1; d < 6; ++d) f.I16(0);
        f.I16(0).I16(0);
        return f.v;
    };
    EXPECT_EQ(ParseBuildingAnimFile(oneAnimWithFrames(21)).buildings[0].anims[0].frames[0].size(), 21u);
    EXPECT_THROW(ParseBuildingAnimFile(oneAnimWithFrames(22)), BuildingAnimError);

    // `last` is the index of the last animation, so 20 gives the 21 animations that still fit and
    // 21 gives one too many.
    auto animations = [](int32_t last) {
        Bytes f;
        f.I32(4).I16(1).I16(0).I16(0).I16(last);
        for (int32_t a = 0; a <= last; ++a) f.I16(0).C('B').I16(0).I16(0).C('-').C('-').C('-').I16(0).B(0).I16(0);
        f.I16(0);
        return f.v;
    };
    EXPECT_EQ(ParseBuildingAnimFile(animations(20)).buildings[0].anims.size(), 21u);
    EXPECT_THROW(ParseBuildingAnimFile(animations(21)), BuildingAnimError);

    Bytes none;
    // A negative number of building types reads as none and is no error.
    none.I32(4).I16(-3);
    EXPECT_TRUE(ParseBuildingAnimFile(none.v).buildings.empty());
    Bytes tooMany;
    // Nothing follows the count, yet the message is about its range: the count is checked before
    // any building is read.
    tooMany.I32(4).I16(101);
    try {
        ParseBuildingAnimFile(tooMany.v);
        FAIL() << "no error";
    } catch (const BuildingAnimError& e) {
        EXPECT_STREQ(e.what(), "Value 101 out of range 0..100 in buildings_anim.bin");
    }
}

TEST(BuildingAnimFile, AWrongVersionOrAFileCutShortIsAClearError) {
    for (int32_t version : {3, 5, 0}) {
        Bytes f;
        // With version 4 the same bytes would be a file without buildings, so only the version can
        // cause the error. It is reported in the same words as a missing file.
        f.I32(version).I16(0);
        try {
            ParseBuildingAnimFile(f.v);
            FAIL() << version;
        } catch (const BuildingAnimError& e) {
            EXPECT_STREQ(e.what(), "error: missing buildings_anim.bin") << version;
        }
    }
    const std::vector<uint8_t> whole = TwoBuildings();
    // Runs over each proper prefix, from the empty file to one byte short, so even the skipped
    // field at the very end has to be there.
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(ParseBuildingAnimFile(cut), BuildingAnimError) << n;
    }
    try {
        // The first frame starts at byte 27: 6 bytes of file header, 6 of building header, 13 of
        // animation fields and 2 of frame count. Cutting at 30 leaves 3 bytes of it, and the
        // message must name the frame.
        ParseBuildingAnimFile(std::vector<uint8_t>(whole.begin(), whole.begin() + 30));
    } catch (const BuildingAnimError& e) {
        EXPECT_NE(std::string(e.what()).find("animation frame"), std::string::npos) << e.what();
    }
}

TEST(BuildingAnimFile, WhatTheWriterWritesReadsBackTheSame) {
    const BuildingAnimFile file = ParseBuildingAnimFile(TwoBuildings());
    const std::vector<uint8_t> bytes = WriteBuildingAnimFile(file);
    EXPECT_EQ(ParseBuildingAnimFile(bytes), file);
    // Comparing the parsed files cannot show the skipped fields or the letters of unset flags, so
    // the bytes are compared too.
    EXPECT_EQ(bytes, TwoBuildings(true));
}

TEST_F(RulesTest, TheSectionReadsTheEditionsFileAndPassesTheTextOver) {
    for (core::EditionKind kind : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition edition(kind);
        ResetGameRules();
        // Only the file of the current edition may be present; with the other one left over from
        // the first pass, a wrong choice of name would go unnoticed.
        files_.clear();
        const char* name = kind == core::EditionKind::Small ? "data\\gameinit\\buildings_small_anim.bin"
                                                            : "data\\gameinit\\buildings_anim.bin";
        files_[name] = TwoBuildings();
        // Values the file does not give: type 1 must change from 9 to 2, while type 3 lies beyond
        // the file's two types and must keep its 4.
        DefBuildings.building[1].animCount = 9;
        DefBuildings.building[3].animCount = 4;
        Load("GAMEINIT BUILDINGS_ANIM FILE whatever 12 END_BUILDINGS_ANIM END_OF_GAMEINIT");
        const tdefbuilding& one = DefBuildings.building[1];
        EXPECT_EQ(one.animHeaderValue, 7);
        EXPECT_EQ(one.animCount, 2);
        // Counts the animations with the 'B' flag, which only the first of the two has.
        EXPECT_EQ(one.animMarkerCount, 1);
        ASSERT_NE(one.anims[0], nullptr);
        EXPECT_EQ(one.anims[0]->second, -4);
        ASSERT_NE(one.anims[1], nullptr);
        EXPECT_EQ(one.anims[2], nullptr);
        EXPECT_EQ(DefBuildings.building[2].animCount, 0);
        EXPECT_EQ(DefBuildings.building[2].animHeaderValue, -1);
        // Types the file does not reach keep what they held.
        EXPECT_EQ(DefBuildings.building[3].animCount, 4);
    }
}

TEST_F(RulesTest, TheSectionsErrors) {
    try {
        // No file has been put into files_. The failure must come as a platform error without a
        // place in the text, not as a read error of the rules.
        Load("GAMEINIT BUILDINGS_ANIM END_BUILDINGS_ANIM END_OF_GAMEINIT");
        FAIL() << "no error";
    } catch (const core::EReadException& e) {
        FAIL() << "a read error: " << e.what();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "error: missing buildings_anim.bin");
    }
    files_[BuildingAnimFileName()] = TwoBuildings();
    EXPECT_EQ(LoadError("GAMEINIT\nBUILDINGS_ANIM\nEND_OF_BUILDINGS_ANIM\n"),
              "Missing END_BUILDINGS_ANIM in BUILDINGS_ANIM (at line 2)");
    // A bad file changes nothing.
    ResetGameRules();
    DefBuildings.building[1].animCount = 9;
    std::vector<uint8_t> cut = TwoBuildings();
    // The cut falls inside the last animation index of type 2, after type 1 is complete. That type
    // 1 keeps its 9 shows that nothing is stored until the whole file has been parsed.
    cut.resize(cut.size() - 3);
    files_[BuildingAnimFileName()] = cut;
    EXPECT_THROW(Load("GAMEINIT BUILDINGS_ANIM END_BUILDINGS_ANIM END_OF_GAMEINIT"), BuildingAnimError);
    EXPECT_EQ(DefBuildings.building[1].animCount, 9);
}

}  // namespace
}  // namespace world
