// Face portraits: the portrait block read and written, the weighted picks against a walk of our own over the same
// random draws, the colours, and the galleries.
#include "render/face_portrait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/keyword_writer.h"
#include "core/random_streams.h"
#include "render/face_gallery.h"
#include "tests/fixtures/face_kit_builder.h"

namespace render {
namespace {

// The view's length leaves out a literal's closing zero, so the reader gets just the visible
// characters and finds its end mark right after them.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A kit whose OBLICEJE slot holds the components given (the rest of SmallFaceKit as it is).
fixtures::FaceKitTexts KitWithFaces(const std::string& faceComponents) {
    // The replacement runs from the slot's TYP up to, but not including, its first END_OF_TYP,
    // which stays in the text and closes the new slot. So faceComponents must not hold END_OF_TYP
    // itself and must end in white space.
    fixtures::FaceKitTexts kit = fixtures::SmallFaceKit();
    const size_t from = kit.cmp.find("TYP OBLICEJE");
    const size_t to = kit.cmp.find("END_OF_TYP", from);
    kit.cmp.replace(from, to - from, "TYP OBLICEJE\n  PATH obl\n" + faceComponents);
    // The new slot head declares no BODY points, so the dependencies are cut down to the
    // background carrying the face.
    kit.dep = "DEPENDENCIES\n  POZADI OBLICEJE\nEND_OF_DEPENDENCIES\n";
    return kit;
}

// Holds what the portrait tests share: a face pack in memory, the portraits made so far, and the
// seeds of random streams 13 and 21, which are global and would otherwise carry over from one test
// to the next. The pack gets its kit before a test first asks for the face type, so a test may
// still put another kit over it.
class FacePortraitTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::PutFaceKit(pack, "male\\", fixtures::SmallFaceKit());
        savedSeed13 = core::RandomStreamSeed(13);
        savedSeed21 = core::RandomStreamSeed(21);
    }
    void TearDown() override {
        // The portraits go first: they point at components of the face type and give their picture
        // uses back when destroyed, so the types must still exist then.
        portraits.clear();
        FreeFaceTypes();
        core::SetRandomStreamSeed(13, savedSeed13);
        core::SetRandomStreamSeed(21, savedSeed21);
    }

    TXichtPortret& NewPortrait() {
        // The vector owns the portraits through pointers, so a reference handed out earlier stays
        // valid when later portraits make the vector grow. It ends when its portrait is popped or
        // cleared.
        portraits.push_back(std::make_unique<TXichtPortret>(GetFaceType("male")));
        return *portraits.back();
    }

    // Pass keywordExpected as false for a text that starts after the PORTRET keyword. If reading
    // raises, nothing is added to portraits.
    TXichtPortret& Read(std::string_view text, bool keywordExpected = true) {
        core::tsoubor file;
        core::OpenTextData(file, Bytes(text));
        portraits.push_back(TXichtPortret::Read(file, keywordExpected));
        return *portraits.back();
    }

    static std::string Saved(const TXichtPortret& portrait) {
        core::tsoubor file;
        core::CreateTextBuffer(file);
        portrait.Save(file);
        return core::TakeWrittenText(file);
    }

    // The message a block raises; empty when it reads.
    std::string ReadMessage(std::string_view text, bool keywordExpected = true) {
        try {
            // Just FaceError is turned into text; an exception of another kind leaves the helper
            // and fails the test.
            Read(text, keywordExpected);
        } catch (const FaceError& e) {
            // The message comes back as a C string, so one that quotes the end mark, a character
            // 0, stops just before it.
            return e.what();
        }
        return "";
    }

    fixtures::MemoryPack pack{fixtures::MemoryPack::Of::FacePack};
    std::vector<std::unique_ptr<TXichtPortret>> portraits;
    uint32_t savedSeed13 = 0;
    uint32_t savedSeed21 = 0;
};

// Sets a value of each stored kind, then compares the texts of two savings. The text comparison
// covers the fields that are not checked one by one below.
TEST_F(FacePortraitTest, ABlockSavedReadAndSavedAgainIsTheSameText) {
    TXichtPortret& p = NewPortrait();
    // The nation changes the weights away from their defaults; without this the later check that
    // the copy has default weights would prove nothing.
    p.SetNation(2);
    core::SetRandomStreamSeed(13, 777);
    p.PickRandomComponents();
    p.PickRandomColors();
    p.SetParam(3, 0xABCDEF, 40);
    p.SetTeamColor(0x102030);
    // Slots count from 1 and these arrays from 0, hence the - 1. The values differ in sign and
    // axis, so a swap of x and y or of shift and spread would show in the text.
    p.shiftX[SlotEyes - 1] = -3;
    p.shiftY[SlotEyes - 1] = 7;
    p.spreadX[SlotEyes - 1] = 4;
    p.spreadY[SlotMouth - 1] = -2;
    p.name = "Jan Novak";
    p.voice = 12;
    const std::string first = Saved(p);

    // The saved text begins with PORTRET, so the default keywordExpected fits. Reading it adds a
    // second portrait, and p stays valid.
    TXichtPortret& back = Read(first);
    EXPECT_EQ(Saved(back), first);
    EXPECT_EQ(back.name, "Jan Novak");
    EXPECT_EQ(back.voice, 12);
    // These are pointer comparisons: both portraits take the one face type "male", so the same
    // choice means the same component object.
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot) EXPECT_EQ(back.Component(slot), p.Component(slot)) << slot;
    EXPECT_EQ(back.Color(SlotHair, 3).color, 0xABCDEFu);
    EXPECT_EQ(back.Color(SlotHair, 3).contrast, 40);
    EXPECT_EQ(back.Color(SlotClothing, 4).color, 0x102030u);
    EXPECT_EQ(back.spreadY[SlotMouth - 1], -2);
    // The weights are not stored: the copy read has the defaults.
    EXPECT_EQ(back.weights, DefaultAffinities);
    // The layout: one keyword a line, two blanks a level.
    EXPECT_EQ(first.substr(0, first.find("    TYP POZADI")),
              "PORTRET\r\n  PAK male\r\n  VOICE 12\r\n  PORT_COMPONENTS\r\n    NAZEV \"Jan Novak\"\r\n");
    // Searched from the line's indentation on, so the nesting depth and the order COMP before
    // BARVY are checked along with the words.
    EXPECT_NE(first.find("    TYP OCI\r\n      COMP open\r\n      BARVY "), std::string::npos);
    EXPECT_NE(first.find("      POSUN -3 7\r\n      ROZESUN 4 0\r\n    END_OF_TYP\r\n"), std::string::npos);
    EXPECT_TRUE(first.ends_with("    END_OF_TYP\r\n  END_OF_PORT_COMPONENTS\r\nEND_OF_PORTRET\r\n")) << first;
}

TEST_F(FacePortraitTest, AMinimalBlockGivesEverySlotItsFirstComponent) {
    // The text starts at PAK, as it stands once a caller has read PORTRET, so the keyword is not
    // expected again.
    TXichtPortret& p = Read("PAK male PORT_COMPONENTS END_OF_PORT_COMPONENTS END_OF_PORTRET", false);
    TXichtTyp& type = GetFaceType("male");
    // Compares addresses within the shared face type: a slot the block does not name points at
    // component 1, not at null.
    for (int32_t slot = 1; slot <= FaceSlotCount; ++slot)
        EXPECT_EQ(p.Component(slot), &type.Slot(slot).Component(1)) << slot;
    EXPECT_EQ(p.voice, 0);
    EXPECT_TRUE(p.name.empty());
}

TEST_F(FacePortraitTest, AStoredEmptyBlockIsNoPortrait) {
    // The block a character without a portrait is stored with; "PORTRET" has been read already.
    core::tsoubor file;
    core::OpenTextData(file, Bytes("END_OF_PORTRET NEXT"));
    // The null result must still consume END_OF_PORTRET, or the reader of the surrounding data
    // would go on from the wrong word; the next token shows that it stops right behind it.
    EXPECT_EQ(TXichtPortret::ReadStored(file), nullptr);
    EXPECT_EQ(core::ReadToken(file), "NEXT");
    core::OpenTextData(file, Bytes("PAK male PORT_COMPONENTS NAZEV Ota END_OF_PORT_COMPONENTS END_OF_PORTRET"));
    std::unique_ptr<TXichtPortret> stored = TXichtPortret::ReadStored(file);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name, "Ota");
}

TEST_F(FacePortraitTest, BrokenBlocksRaiseTheirMessages) {
    struct Case {
        const char* what;
        const char* block;
        std::string message;
    };
    const Case cases[] = {
        {"no PORTRET", "PAK male", "Xicht ERROR: XichtPortret: PORTRET expected, expect a crash !"},
        {"no PAK", "PORTRET PACK male", "Xicht ERROR: XichtPortret: PAK expected, expect a crash ;) "},
        {"unknown face type", "PORTRET PAK robot", "Xicht ERROR: XichtPortret: Unavailable facetype robot"},
        {"no PORT_COMPONENTS", "PORTRET PAK male VOICE 3 TYP OCI",
         "Xicht ERROR: XichtPortret: PORT_COMPONENTS expected instead of TYP"},
        {"a stray keyword", "PORTRET PAK male PORT_COMPONENTS COMP open",
         "Xicht ERROR: XichtPortret: END_OF_PORT_COMPONENTS expected instead of COMP"},
        {"a stray slot keyword", "PORTRET PAK male PORT_COMPONENTS TYP OCI COMP open KONT 3",
         "Xicht ERROR: XichtPortret: END_OF_TYP expected instead of KONT"},
        {"the text ends in a slot", "PORTRET PAK male PORT_COMPONENTS TYP OCI COMP open",
         "Xicht ERROR: XichtPortret: END_OF_TYP expected instead of "},  // the end mark, a character 0
        {"no END_OF_PORTRET", "PORTRET PAK male PORT_COMPONENTS END_OF_PORT_COMPONENTS PORTRET",
         "Xicht ERROR: XichtPortret: END_OF_PORTRET expected, expect a crash !"},
    };
    // Each block is right up to the one word that breaks it, so the message tells which check
    // raised. A check moved earlier or later in the reader would change the message.
    for (const Case& c : cases) EXPECT_EQ(ReadMessage(c.block), c.message) << c.what;
}

TEST_F(FacePortraitTest, AnUnknownComponentIsPickedAtRandomAndAnUnknownSlotIsPassedOver) {
    // Any known seed does; it is there to be compared after the read, to see whether a draw took
    // place.
    core::SetRandomStreamSeed(13, 4242);
    TXichtPortret& p = Read(
        "PORTRET PAK male PORT_COMPONENTS "
        "TYP nosuchslot COMP x BARVY 1 2 3 4 5 6 7 8 END_OF_TYP "
        "TYP PUSY COMP nosuchmouth POSUN 1 2 END_OF_TYP "
        "END_OF_PORT_COMPONENTS END_OF_PORTRET");
    // PUSY has one component that may be picked (the others are animation-only): the draw is made and gives it.
    EXPECT_EQ(p.Component(SlotMouth)->name, "m0");
    // The draw is made even with one candidate, so the number of draws does not depend on how many
    // components can be picked. Skipping it would shift the later picks of the stream.
    EXPECT_NE(core::RandomStreamSeed(13), 4242u);
    // The keywords behind an unknown component name are still read and applied to the slot.
    EXPECT_EQ(p.shiftY[SlotMouth - 1], 2);
    // The colours under the unknown slot are read past and land nowhere; a reader that stored them
    // in the first slot would leave 1 here.
    EXPECT_EQ(p.Color(SlotBackground, 1).color, 0u);
}

// The stream generator, written out: seed * 134775813 + 1, the upper half of seed * n.
struct Stream {
    uint32_t seed;
    int32_t Draw(int32_t n) {
        // The product is meant to wrap at 32 bits; unsigned arithmetic makes that well defined.
        seed = seed * 134775813u + 1u;
        // Widened to 64 bits before multiplying, as the upper half is the result. It lies in 0 to
        // n - 1: from seed 1 the new seed is 134775814, and with n = 1000000 the draw is 31379.
        return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
    }
};

// A walk over shares scaled to 1,000,000, halves to even.
int32_t Walk(Stream& stream, const std::vector<double>& weights) {
    // The sum must be above 0, since the shares are divided by it. The case of all weights 0 is
    // therefore scripted apart, with a plain Draw(2).
    double sum = 0;
    for (double w : weights) sum += w;
    // The draw becomes 1 to 1000000. Starting at 1 keeps a leading component of weight 0 from
    // being picked: it takes nothing off, and r stays above 0.
    int64_t r = stream.Draw(1000000) + 1;
    for (size_t i = 0; i < weights.size(); ++i) {
        // With weights {1, 1} each share is 500000, so r = 500000 gives index 0 and r = 500001
        // gives index 1. Each share is rounded by itself, as a pick at a border depends on it.
        r -= static_cast<int64_t>(std::nearbyint(weights[i] * (1000000.0 / sum)));
        if (r <= 0) return static_cast<int32_t>(i);
    }
    // Rounded shares can add up to slightly less than 1000000; a draw in that gap goes to the last
    // component.
    return static_cast<int32_t>(weights.size() - 1);
}

// Repeats the picks with the scripted stream and demands the same component 1000 times over, which
// checks the weights, the rounding and the number of draws together.
TEST_F(FacePortraitTest, WithANationTheOtherNationsAffinitiesDoNotCount) {
    // Nation 2 (Arabian): axis 1 and 3 weigh 0 (factor 1), axis 2 weighs 100 (factor = the affinity), strength and
    // age 50 (factor = the square root of the affinity, 0.5 here).
    fixtures::PutFaceKit(pack, "male\\",
                         KitWithFaces("  COMP usa CETNOST 30 VL 1 0 VL 2 80 END_OF_COMP\n"
                                      "  COMP skip ANIMACE CETNOST 90 END_OF_COMP\n"
                                      "  COMP arab CETNOST 70 VL 2 0 END_OF_COMP\n"
                                      "  COMP third CETNOST 50 VL 2 40 VL 4 10 END_OF_COMP\n"));
    struct Case {
        const char* what;
        bool withThird;
    };
    const double half = std::sqrt(0.5);
    for (const Case c : {Case{"two components", false}, Case{"three components", true}}) {
        // Drops the loaded type so that the next case reads the kit afresh; the component popped
        // in the first case would otherwise still be gone in the second.
        FreeFaceTypes();
        TXichtPortret& p = NewPortrait();
        p.SetNation(2);
        TXichtKompKontejner& faces = p.Type().Slot(SlotFace);
        // Done on the loaded type before the picks; the last component is "third", which leaves
        // usa and arab besides the animation-only one.
        if (!c.withThird) faces.components.pop_back();
        // usa weighs 30 x 0.8 x 0.5 = 12 and arab 70 x 0 = 0. The affinity 0 of usa on axis 1 does
        // not count under nation 2; if it did, usa would weigh 0 too.
        std::vector<double> weights = {30 * (0.8 * half * half), 70 * (0.0 * half * half)};
        // About 50 x 0.4 x 0.316 x 0.707 = 4.47, so of three components usa gets a share of about
        // 12 / 16.47, or 73 in 100.
        if (c.withThird) weights.push_back(50 * (0.4 * std::sqrt(0.1) * half));
        core::SetRandomStreamSeed(13, 12345);
        Stream script{12345};
        std::vector<int32_t> counts(4, 0);
        for (int32_t n = 0; n < 1000; ++n) {
            const TXichtKomp* picked = p.PickWeighted(SlotFace);
            const int32_t expected = Walk(script, weights);
            // The animation-only "skip" has neither a weight nor a name here, so the indexes of
            // both lists run over the components that can be picked.
            const char* names[] = {"usa", "arab", "third"};
            ASSERT_EQ(picked->name, names[expected]) << c.what << ", pick " << n;
            ++counts[static_cast<size_t>(expected)];
        }
        // Equal seeds at the end mean that each pick took exactly one draw from stream 13.
        EXPECT_EQ(core::RandomStreamSeed(13), script.seed) << c.what;
        EXPECT_GT(counts[0], 0) << c.what;
        EXPECT_EQ(counts[1], 0) << c.what;
        if (c.withThird) {
            EXPECT_GT(counts[2], 0) << c.what;
        }
        // Has to come before the next round's FreeFaceTypes, as the portrait refers to the type
        // freed there.
        portraits.clear();
    }
}

TEST_F(FacePortraitTest, FallbacksOfThePicks) {
    fixtures::PutFaceKit(pack, "male\\",
                         KitWithFaces("  COMP anim ANIMACE CETNOST 50 END_OF_COMP\n"
                                      "  COMP a CETNOST 0 END_OF_COMP\n"
                                      "  COMP b CETNOST 0 END_OF_COMP\n"));
    TXichtPortret& p = NewPortrait();
    // All frequencies 0: a uniform choice from stream 13 among the components that may be picked, never the
    // animation-only one.
    core::SetRandomStreamSeed(13, 99);
    // A copy of stream 13 from the same seed, advanced in step with the picks.
    Stream script{99};
    for (int32_t n = 0; n < 200; ++n) {
        // Draw(2), not Draw(1000000): the fallback draws an index among the two candidates
        // directly, without shares.
        const int32_t r = script.Draw(2);
        ASSERT_EQ(p.PickWeighted(SlotFace)->name, r == 0 ? "a" : "b") << n;
    }
    // A clothing filter that names none of the components falls back to stream 13 as well; stream 21 is untouched.
    core::SetRandomStreamSeed(21, 5);
    // A component passes the filter when its name occurs in the filter text, and neither "a" nor
    // "b" occurs in "sol".
    p.PickFiltered(SlotFace, "sol");
    EXPECT_EQ(core::RandomStreamSeed(21), 5u);
}

// The names are looked for inside the filter text without regard to case: "xsol1sol2" holds Sol1
// and sol2 but not del1, whose frequency of 500 would win most draws if it were let in.
TEST_F(FacePortraitTest, TheClothingFilterPicksAmongTheNamedComponentsFromStream21) {
    fixtures::PutFaceKit(pack, "male\\",
                         KitWithFaces("  COMP Sol1 CETNOST 50 END_OF_COMP\n"
                                      "  COMP del1 CETNOST 500 END_OF_COMP\n"
                                      "  COMP sol2 CETNOST 50 END_OF_COMP\n"));
    TXichtPortret& p = NewPortrait();
    core::SetRandomStreamSeed(13, 1);
    core::SetRandomStreamSeed(21, 31337);
    Stream script{31337};
    for (int32_t n = 0; n < 100; ++n) {
        // Both named components have the same frequency and default affinities, so the weights 1
        // and 1 give the same shares as the real ones.
        const int32_t expected = Walk(script, {1, 1});
        ASSERT_EQ(p.PickFiltered(SlotFace, "xsol1sol2")->name, expected == 0 ? "Sol1" : "sol2") << n;
    }
    // The filtered pick must leave stream 13 alone, so that it does not shift the sequence of the
    // ordinary picks.
    EXPECT_EQ(core::RandomStreamSeed(13), 1u);
}

TEST_F(FacePortraitTest, TheSideColourReachesTheClothingChannelsOfKind10) {
    TXichtPortret& p = NewPortrait();
    TXichtKompKontejner& clothing = p.Type().Slot(SlotClothing);
    // Written into the loaded face type, which all its portraits share; TearDown frees the type,
    // so the change ends with the test.
    clothing.colorKinds = {10, 1, 0, 10};
    p.Type().Slot(SlotHair).colorKinds = {10, 0, 0, 0};
    p.Color(SlotHair, 1).color = 0x111111;
    p.SetTeamColor(0x0000FF);
    // SetTeamColor writes channel 4 at once, while channel 1, although of kind 10 too, gets the
    // colour in ApplyColors.
    EXPECT_EQ(p.Color(SlotClothing, 4).color, 0x0000FFu);
    EXPECT_EQ(p.Color(SlotClothing, 1).color, 0u);
    p.ApplyColors();
    EXPECT_EQ(p.Color(SlotClothing, 1).color, 0x0000FFu);
    EXPECT_EQ(p.Color(SlotClothing, 1).contrast, 85);
    EXPECT_EQ(p.Color(SlotClothing, 2).color, 0x80A0C0u);  // kind 1's current choice, colour 1
    EXPECT_EQ(p.Color(SlotClothing, 3).color, 0x808080u);  // kind 0: the face type's default colour
    // Kind 10 outside the clothing leaves the channel.
    EXPECT_EQ(p.Color(SlotHair, 1).color, 0x111111u);
    // Parameters 1..20 address slots 10 to 14, parameter 21 the side colour.
    p.SetParam(8, 0x222222, 7);
    // Four parameters go to each slot, starting with the hair: parameter 8 is (8 - 1) / 4 = 1 slot
    // further, the beard, and channel (8 - 1) % 4 + 1 = 4.
    EXPECT_EQ(p.Color(SlotBeard, 4).color, 0x222222u);
    p.SetParam(21, 0x333333, 9);
    EXPECT_EQ(p.sideColor.color, 0x333333u);
    EXPECT_EQ(p.sideColor.contrast, 9);
}

TEST_F(FacePortraitTest, ShadeColorAgreesWithValuesWorkedByHand) {
    // (r, g, b) = (200, 100, 50): L = 59 + 58 + 5 + 1 = 123. Contrast 0: top 124, s = 31 x 132 = 4092.
    // Contrast 85: top 208, s = 31 / 85 x 132; above level 32 a channel moves by (255 - c) x 85 / 132 at 63.
    struct Case {
        // Red is in the lowest byte, so 0x3264C8 is red 200, green 100, blue 50.
        uint32_t color;
        int32_t contrast;
        // Runs from 0, black, over 32, the colour itself, to 63, the lightest.
        int32_t level;
        uint32_t shaded;
    };
    // Level 63 with contrast 85: red 200 + 55 x 85 / 132 = 235 (EB), green 100 + 155 x 85 / 132 =
    // 200 (C8), blue 50 + 205 x 85 / 132 = 182 (B6). With contrast 0 the brightness rises by just
    // 124 - 123 = 1, so blue gains 205 / 132, rounded to 2, and red gains nothing.
    const Case cases[] = {
        {0x3264C8, 0, 0, 0x000000},
        {0x3264C8, 0, 32, 0x3264C8},
        {0x3264C8, 0, 63, 0x3465C8},
        {0x3264C8, 85, 0, 0x000000},
        {0x3264C8, 85, 32, 0x3264C8},
        {0x3264C8, 85, 63, 0xB6C8EB},
        // Level 16 halves the channels, halves to even: 201 -> 100, 51 -> 26 (25.5).
        {0x3364C9, 0, 16, 0x1A3264},
        // White has no room above it: it stays white (and not a number for s).
        {0xFFFFFF, 85, 63, 0xFFFFFF},
        {0xFFFFFF, 0, 40, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        FaceColor record;
        record.color = c.color;
        record.contrast = c.contrast;
        EXPECT_EQ(ShadeColor(record, c.level), c.shaded)
            << std::hex << c.color << " " << std::dec << c.contrast << " at " << c.level;
    }
}

TEST_F(FacePortraitTest, TheHeadCodeAndTheSpriteColoursComeFromHairBeardAndFace) {
    TXichtPortret& p = Read(
        "PORTRET PAK male PORT_COMPONENTS "
        "TYP OBLICEJE COMP oval BARVY 3264C8 0 0 0 0 0 0 0 END_OF_TYP "
        "END_OF_PORT_COMPONENTS END_OF_PORTRET");
    // The block names the face alone, so hair and beard stand at their first components, and
    // changing those in the type changes what this portrait's head code is made of.
    TXichtKomp& hair = p.Type().Slot(SlotHair).Component(1);
    hair.kind = 4;
    hair.sig = "ab";
    p.Type().Slot(SlotBeard).Component(1).sig = "z";
    p.MakeHeadCode();
    // The hair's kind, a blank, the hair's sig, then the beard's sig.
    EXPECT_EQ(p.headCode, "4 abz");
    // Level 32 gives the face's channel 1 unchanged and level 0 black.
    EXPECT_EQ(p.SkinColor(32), 0x3264C8u);
    EXPECT_EQ(p.SkinColor(0), 0u);
    EXPECT_EQ(p.HairColor(32), 0u);
    // A clone keeps the choices and colours but not the weights, and makes its head code.
    p.SetNation(1);
    std::unique_ptr<TXichtPortret> copy = p.Clone();
    EXPECT_EQ(copy->headCode, "4 abz");
    EXPECT_EQ(copy->weights, DefaultAffinities);
    // The texts agree although the weights differ, because saving leaves the weights out.
    EXPECT_EQ(Saved(*copy), Saved(p));
}

// The use count belongs to the component and is shared, so each portrait must remember what it
// acquired itself. Otherwise one portrait's release could unload pictures another still draws
// with.
TEST_F(FacePortraitTest, PicturesAreReleasedOnlyAsOftenAsThisPortraitAcquiredThem) {
    TXichtPortret& p = Read("PAK male PORT_COMPONENTS END_OF_PORT_COMPONENTS END_OF_PORTRET", false);
    TXichtKomp* face = p.Component(SlotFace);
    const int32_t before = LoadedFacePartPictures();
    p.AcquirePictures();
    EXPECT_EQ(face->useCount, 1);
    {
        TXichtPortret& other = NewPortrait();
        // Component returns a reference to the slot's pointer, so this makes both portraits share
        // one component without acquiring it.
        other.Component(SlotFace) = face;
        other.ReleaseSlotPictures(SlotFace);  // it holds none
        EXPECT_EQ(face->useCount, 1);
        other.AcquireSlotPictures(SlotFace);
        EXPECT_EQ(face->useCount, 2);
        // The reference other is dead from here on.
        portraits.pop_back();  // destroying it gives its own back
    }
    EXPECT_EQ(face->useCount, 1);
    // The animation frames of the eyes: frame 2 is "shut".
    p.AcquireAnimPictures();
    EXPECT_EQ(p.Type().Slot(SlotEyes).Component(2).useCount, 1);
    p.ReleaseSlotAnimPictures(SlotEyes);
    EXPECT_EQ(p.Type().Slot(SlotEyes).Component(2).useCount, 0);
    // The portrait still holds its own acquired pictures and the animation frames of the other
    // slots; its destructor has to give all of them back for the loaded count to return to before.
    portraits.clear();
    EXPECT_EQ(face->useCount, 0);
    EXPECT_EQ(LoadedFacePartPictures(), before);
}

// Adds a game pack for the gallery files beside the face pack, as reading a gallery also needs the
// face type its portraits name. The seeds and face types are restored by the base class.
class FaceGalleryTest : public FacePortraitTest {
protected:
    std::string LoadMessage(TXichtGallery& gallery) {
        try {
            gallery.Load();
        } catch (const FaceError& e) {
            return e.what();
        }
        return "";
    }
    fixtures::MemoryPack game{fixtures::MemoryPack::Of::GamePack};
};

TEST_F(FaceGalleryTest, AGalleryReadsItsBlocksAndCopiesItsPortraits) {
    game.Put("Gallery\\crew.xgl",
             "GALLERY\n"
             "  PORTRET PAK male VOICE 4 PORT_COMPONENTS NAZEV Eva END_OF_PORT_COMPONENTS END_OF_PORTRET\n"
             "END_OF_GALLERY\n"
             "GALLERY\n"
             "  PORTRET PAK male PORT_COMPONENTS NAZEV Petr TYP PUSY COMP m0 END_OF_TYP END_OF_PORT_COMPONENTS "
             "END_OF_PORTRET\n"
             "END_OF_GALLERY\n"
             "END\n");
    TXichtGallery gallery("Gallery\\crew.xgl", "crew");
    gallery.Load();
    // The portraits of both GALLERY blocks are gathered into one list; the reading goes on from
    // block to block until END.
    ASSERT_EQ(gallery.Count(), 2);
    EXPECT_TRUE(gallery.IsRead());
    // Portraits are numbered from 1, and the caller owns the copy. Numbers outside 1 to Count give
    // null instead of raising.
    std::unique_ptr<TXichtPortret> second = gallery.CopyPortret(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, "Petr");
    EXPECT_EQ(gallery.CopyPortret(1)->voice, 4);
    EXPECT_EQ(gallery.CopyPortret(0), nullptr);
    EXPECT_EQ(gallery.CopyPortret(3), nullptr);
    // Read again: the same two, not four.
    gallery.Load();
    EXPECT_EQ(gallery.Count(), 2);
}

TEST_F(FaceGalleryTest, BrokenGalleriesRaiseAndHoldNothing) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a stray word in a block",
         "GALLERY PORTRET PAK male PORT_COMPONENTS END_OF_PORT_COMPONENTS END_OF_PORTRET "
         "FACE END_OF_GALLERY END",
         "Xicht ERROR: END_OF_GALLERY expected instead of FACE"},
        {"a stray word between blocks", "GALLERY END_OF_GALLERY PORTRET END",
         "Xicht ERROR: END expected instead of PORTRET"},
        {"a broken portrait", "GALLERY PORTRET PAK ape2 END_OF_GALLERY END",
         "Xicht ERROR: XichtPortret: Unavailable facetype ape2"},
    };
    for (const Case& c : cases) {
        game.Put("Gallery\\bad.xgl", c.text);
        TXichtGallery gallery("Gallery\\bad.xgl", "bad");
        EXPECT_EQ(LoadMessage(gallery), c.message) << c.what;
        // In the first case a whole portrait has been read before the stray word, so this shows
        // that a failed load drops what it had already gathered.
        EXPECT_EQ(gallery.Count(), 0) << c.what;
        EXPECT_FALSE(gallery.IsRead()) << c.what;
    }
}

TEST_F(FaceGalleryTest, AGalleryKeepsItsFirst200Portraits) {
    std::string text = "GALLERY\n";
    // Three more than the limit, each with its number as its name, so that the last one kept can
    // be told from those dropped.
    for (int32_t n = 1; n <= 203; ++n)
        text +=
            "PORTRET PAK male PORT_COMPONENTS NAZEV p" + std::to_string(n) + " END_OF_PORT_COMPONENTS END_OF_PORTRET\n";
    // The word junk would raise if it were parsed as a block's content. That the load succeeds
    // shows that a full gallery does not check the text that follows.
    text += "END_OF_GALLERY\nGALLERY junk END_OF_GALLERY\nEND\n";
    game.Put("Gallery\\big.xgl", text);
    TXichtGallery gallery("Gallery\\big.xgl", "big");
    gallery.Load();
    ASSERT_EQ(gallery.Count(), 200);
    // Checks that the first 200 are kept in order, not that later ones replace earlier ones.
    EXPECT_EQ(gallery.CopyPortret(200)->name, "p200");
}

}  // namespace
}  // namespace render
