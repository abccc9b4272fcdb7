// The face types' keyword files: what a whole small kit reads as, every broken input with its message, the limits
// of the lists, and the face types by name.
#include "render/face_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file_io.h"
#include "tests/fixtures/face_kit_builder.h"

namespace render {
namespace {

// Loads whole face kits from an in-memory pack, so a test changes a keyword file by editing a
// string. Loaded returns the parsed type and LoadMessage turns a refused kit into its message.
// Neither goes through GetFaceType; the tear-down empties the types kept behind that function,
// which outlive the fixture and could otherwise hand a later test a type read from this one's
// pack.
class FaceTypeTest : public ::testing::Test {
protected:
    void TearDown() override { FreeFaceTypes(); }

    std::unique_ptr<TXichtTyp> Loaded(const fixtures::FaceKitTexts& kit) {
        fixtures::PutFaceKit(pack, "male\\", kit);
        auto type = std::make_unique<TXichtTyp>("male");
        type->Load();
        return type;
    }

    // The message a kit raises when loaded; empty when it loads.
    std::string LoadMessage(const fixtures::FaceKitTexts& kit) {
        // Catches FaceError alone: an exception of an unrelated type ends the test as a failure
        // instead of passing for a message.
        try {
            Loaded(kit);
        } catch (const FaceError& e) {
            return e.what();
        }
        return "";
    }

    fixtures::MemoryPack pack{fixtures::MemoryPack::Of::FacePack};
};

TEST_F(FaceTypeTest, SmallKitReadsAsItsFilesSay) {
    std::unique_ptr<TXichtTyp> type = Loaded(fixtures::SmallFaceKit());
    TXichtTyp& t = *type;
    EXPECT_EQ(t.Folder(), "male\\");

    // Letters by the first character alone; an unknown section counts as slot 1.
    const std::vector<FaceDrawStep>& order = t.DrawOrder();
    // The steps are indexed up to 6 below, so a wrong length must stop the test here instead of
    // reading past the end.
    ASSERT_EQ(order.size(), 7u);
    const std::string letters = {order[0].letter, order[1].letter, order[2].letter, order[3].letter,
                                 order[4].letter, order[5].letter, order[6].letter};
    EXPECT_EQ(letters, "NMCOONN");
    EXPECT_EQ(order[3].slot, SlotEyes);
    EXPECT_EQ(order[2].part, 2);
    EXPECT_EQ(order[6].slot, SlotBackground);
    EXPECT_EQ(order[6].part, 3);

    // The relation is kept in both directions: the face lists the eyes and the mouth, and the
    // mouth points back to the face. The chain ends at the background, where dependsOn is 0.
    EXPECT_EQ(t.Slot(SlotFace).dependents, (std::vector<int32_t>{SlotEyes, SlotMouth}));
    EXPECT_EQ(t.Slot(SlotMouth).dependsOn, SlotFace);
    EXPECT_EQ(t.Slot(SlotFace).dependsOn, SlotBackground);
    EXPECT_EQ(t.Slot(SlotBackground).dependsOn, 0);

    TXichtKompKontejner& face = t.Slot(SlotFace);
    EXPECT_EQ(face.path, "obl");
    EXPECT_EQ(face.bits, 8);
    EXPECT_EQ(face.usual, 3);
    EXPECT_EQ(face.invmsk, 1);
    EXPECT_EQ(face.srozesunem, 0);
    EXPECT_EQ(face.shadowPart, 2);
    // A channel may hold 0, as three do here, while 12 and -1 are refused in the broken inputs
    // below.
    EXPECT_EQ(face.colorKinds, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(face.snapSlots, (std::vector<int32_t>{SlotEyes, SlotMouth}));
    // The position counts from 1 within snapSlots: the mouth is second after the eyes, so 2. A
    // slot that is not in the list, like the nose, has 0.
    EXPECT_EQ(face.snapPosition[SlotMouth], 2);
    EXPECT_EQ(face.snapPosition[SlotNose], 0);
    EXPECT_EQ(t.Slot(SlotBackground).bits, 16);
    EXPECT_EQ(t.Slot(SlotBackground).source, "backgrounds");
    EXPECT_EQ(t.Slot(SlotEyes).srozesunem, 1);
    EXPECT_EQ(t.Slot(SlotEyes).shadowPart, -1);

    ASSERT_EQ(face.ComponentCount(), 2);
    // Components are numbered from 1, and FindByName answers in the same count, so a result of 2
    // can go straight into Component.
    TXichtKomp& oval = face.Component(1);
    EXPECT_EQ(oval.name, "oval");
    EXPECT_EQ(oval.slot, SlotFace);
    EXPECT_EQ(oval.frequency, 60);
    EXPECT_EQ(oval.kind, 2);
    EXPECT_EQ(oval.sig, "ab");
    EXPECT_FALSE(oval.animationOnly);
    EXPECT_EQ(oval.affinity, (Affinities{80, 50, 50, 50, 10}));
    ASSERT_NE(oval.Part(1), nullptr);
    EXPECT_EQ(oval.Part(1)->fileName, "oval.pic");
    EXPECT_EQ(oval.Part(1)->refX, -3);
    EXPECT_EQ(oval.Part(1)->refY, 4);
    EXPECT_FALSE(oval.Part(1)->crop);
    EXPECT_TRUE(oval.Part(2)->crop);
    EXPECT_EQ(oval.Part(3), nullptr);  // REF 4 and PICFILE 7 name no part
    EXPECT_EQ(oval.Part(4), nullptr);
    ASSERT_EQ(oval.snapPoints.size(), 2u);
    // The eight values after the two 50s all differ, so a reader that swaps two of them is caught
    // here.
    EXPECT_EQ(oval.snapPoints[0], (SnapPoint{50, 50, 1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(SnapSpreadX(oval.snapPoints[0]), 6);
    EXPECT_EQ(SnapSpreadY(oval.snapPoints[0]), 8);
    EXPECT_EQ(SnapOffsetY(oval.snapPoints[1]), 95);
    EXPECT_TRUE(face.Component(2).animationOnly);
    EXPECT_EQ(face.FindByName("round"), 2);
    // The lookup heeds case, and a name that is not there gives -1.
    EXPECT_EQ(face.FindByName("Round"), -1);

    // Frames the animation file names, and frame 0 (the component) for the others.
    TXichtKompKontejner& eyes = t.Slot(SlotEyes);
    // Addresses are compared, not names: a frame is another component of the same slot, not a copy
    // of it. Frame 4 is asked for although the file gives none, and falls back like frame 1.
    EXPECT_EQ(eyes.Component(1).AnimFrame(2), &eyes.Component(2));
    EXPECT_EQ(eyes.Component(1).AnimFrame(1), &eyes.Component(1));
    EXPECT_EQ(eyes.Component(1).AnimFrame(4), &eyes.Component(1));
    TXichtKompKontejner& mouths = t.Slot(SlotMouth);
    EXPECT_EQ(mouths.Component(1).AnimFrame(1)->name, "m1");
    EXPECT_EQ(mouths.Component(1).AnimFrame(2)->name, "m2");
    EXPECT_EQ(mouths.Component(2).AnimFrame(1)->name, "m1");

    // A slot the component file leaves out still has one component, with no pictures.
    for (int32_t slot : {SlotNeck, SlotNose, SlotForeground}) {
        TXichtKompKontejner& empty = t.Slot(slot);
        ASSERT_EQ(empty.ComponentCount(), 1);
        EXPECT_EQ(empty.Component(1).name, "NONE! check color depth");
        EXPECT_EQ(empty.Component(1).frequency, 100);
        EXPECT_EQ(empty.Component(1).Part(1), nullptr);
        // With no section to read, the depth is 16 bits and the folder comes from the FaceSlot
        // table.
        EXPECT_EQ(empty.bits, 16);
        EXPECT_EQ(empty.path, FaceSlot(slot).defaultFolder);
    }

    TDruhBarvy& skin = t.ColorKind(1);
    EXPECT_EQ(skin.number, 1);
    EXPECT_EQ(skin.name, "skin");
    EXPECT_EQ(skin.choice, 1);
    EXPECT_EQ(skin.kept, 7);
    ASSERT_EQ(skin.colors.size(), 2u);
    EXPECT_EQ(skin.colors[0].color, 0x80A0C0u);
    EXPECT_EQ(skin.colors[0].contrast, 60);
    EXPECT_EQ(skin.colors[0].frequency, 30);
    // The text of this colour reads KONT 60 CETN 30 VL 2 70. VL sets the second affinity to 70,
    // and the four it does not mention stay at 50.
    EXPECT_EQ(skin.colors[0].affinity, (Affinities{50, 70, 50, 50, 50}));
    EXPECT_EQ(skin.colors[1].color, 0x203040u);
    EXPECT_EQ(t.ColorKind(10).colors[1].color, 0xFF00u);
    // A kind the file leaves out can still be asked for and has an empty list, so callers must not
    // take a first colour for granted.
    EXPECT_TRUE(t.ColorKind(2).colors.empty());
    EXPECT_EQ(t.DefaultColor().color, 0x808080u);
    EXPECT_EQ(t.DefaultColor().contrast, 85);
    EXPECT_EQ(t.DefaultColor().frequency, 100);
}

TEST_F(FaceTypeTest, AnimationFileIsOptionalButTheOthersAreNot) {
    fixtures::FaceKitTexts kit = fixtures::SmallFaceKit();
    kit.ani.clear();
    std::unique_ptr<TXichtTyp> type = Loaded(kit);
    // The full kit gives m1 for this frame. Without animations the mouth's first component, m0,
    // stands in for its own frame.
    EXPECT_EQ(type->Slot(SlotMouth).Component(1).AnimFrame(1)->name, "m0");

    // Loaded would write the file back, so the file is taken from the pack and a second type is
    // built by hand. A missing file raises FileError, not the FaceError of a file that reads
    // wrongly.
    pack.files.erase("male\\dep");
    TXichtTyp broken("male");
    try {
        broken.Load();
        FAIL() << "a face type without its dependency file loaded";
    } catch (const platform::FileError& e) {
        EXPECT_STREQ(e.what(), "Cannot open male\\dep");
    }
}

struct BrokenInput {
    const char* name;
    // A pointer to member picks the text to spoil, so one loop can serve all five files.
    std::string fixtures::FaceKitTexts::*file;
    const char* from;  // replaced once by `to`
    const char* to;
    const char* message;
};

TEST_F(FaceTypeTest, EachBrokenInputGivesItsMessage) {
    using K = fixtures::FaceKitTexts;
    // The first match of `from` is the one replaced, so it carries enough context to hit the right
    // place. END_OF_COLOR_TYPE alone would match the end of an earlier kind; with END_OF_COLORS
    // after it, it matches the last. Messages are compared whole, spacing included. The highest
    // frame depends on the slot: 4 is already refused for OBOCI, 5 for PUSY.
    const BrokenInput cases[] = {
        // The first words, raised as they stand.
        {"NoDrawOrder", &K::dro, "DRAWORDER\n", "DRAWORDERS\n",
         "TXichtTyp.NactiPoradiKresleni: not draworder male\\dro"},
        {"NoDependencies", &K::dep, "DEPENDENCIES", "", "TXichtTyp.NactiZavislosti: not deps male\\dep"},
        {"NoComponents", &K::cmp, "COMPONENTS\n", "TYP\n",
         "TXichtTyp.NactiKomp: no components in male\\cmp, giving up"},
        {"NoColors", &K::col, "COLORS\n", "COLOR\n", "TXichtTyp.NactiBarvy: not colors male\\col"},
        {"NoAnimations", &K::ani, "ANIMACE\n", "ANIMATION\n", "TXichtTyp.NactiAnimace: not animations male\\ani"},
        // A wrong end word in each file.
        {"DrawOrderEnd", &K::dro, "END_OF_DRAWORDER", "END", "Xicht ERROR: END_OF_DRAWORDER expected instead of END"},
        {"DependenciesEnd", &K::dep, "END_OF_DEPENDENCIES", "END_OF_DEPS POZADI",
         "Xicht ERROR: Unknown DEPENDENCY END_OF_DEPS:POZADI"},
        {"ComponentsEnd", &K::cmp, "END_OF_COMPONENTS", "END_OF_COMPONENT",
         "Xicht ERROR: END_OF_COMPONENTS expected instead of END_OF_COMPONENT"},
        {"SlotEnd", &K::cmp, "  COMP brow PICFILE 1 brow.pic END_OF_COMP\nEND_OF_TYP",
         "  COMP brow PICFILE 1 brow.pic END_OF_COMP\nEND_TYP", "Xicht ERROR: END_OF_TYP expected instead of END_TYP"},
        {"ComponentEnd", &K::cmp, "brow.pic END_OF_COMP", "brow.pic END_COMP",
         "Xicht ERROR: END_OF_COMP expected instead of END_COMP"},
        {"ColorsEnd", &K::col, "END_OF_COLORS", "END_COLORS",
         "Xicht ERROR: END_OF_COLORS expected instead of END_COLORS"},
        {"ColorKindEnd", &K::col, "END_OF_COLOR_TYPE\nEND_OF_COLORS", "END_COLOR_TYPE\nEND_OF_COLORS",
         "Xicht ERROR: END_OF_COLOR_TYPE expected instead ofEND_COLOR_TYPE"},
        {"ColorEnd", &K::col, "KONT 60 CETN 30 VL 2 70 END_OF_COLOR", "KONT 60 CETN 30 VL 2 70 END",
         "END_OF_COLOR expected instead of END"},
        {"ColorWord", &K::col, "COLOR 0x203040", "COLOUR 0x203040", "COLOR expected instead of COLOUR"},
        {"AnimationsEnd", &K::ani, "END_OF_ANIMACE", "END_OF_ANIMATIONS",
         "Xicht ERROR: END_OF_ANIMACE expected instead of END_OF_ANIMATIONS"},
        {"AnimationSlotEnd", &K::ani, "ANIM 2 m2 END_OF_COMP\nEND_OF_TYP", "ANIM 2 m2 END_OF_COMP\nEND",
         "Xicht ERROR: END_OF_TYP expected instead of END"},
        {"AnimationComponentEnd", &K::ani, "ANIM 2 shut END_OF_COMP", "ANIM 2 shut END",
         "Xicht ERROR: END_OF_COMP expected instead of END"},
        // Names and numbers that are not what they should be.
        {"DependencyName", &K::dep, "OBLICEJE PUSY", "OBLICEJE MOUTHS",
         "Xicht ERROR: Unknown DEPENDENCY OBLICEJE:MOUTHS"},
        {"ComponentSlot", &K::cmp, "TYP PUSY", "TYP MOUTHS", "Xicht ERROR: Unknown TYP MOUTHS"},
        {"ChannelColorKind", &K::cmp, "BARVY 3 0 0 0", "BARVY 3 0 12 0", "Xicht ERROR: TYP: Unknown COLOR type 12"},
        {"NegativeChannelColorKind", &K::cmp, "BARVY 3 0 0 0", "BARVY -1 0 0 0",
         "Xicht ERROR: TYP: Unknown COLOR type -1"},
        {"ColorKind", &K::col, "COLOR_TYPE 10", "COLOR_TYPE 12", "Xicht ERROR: COLORS: Unknown COLOR type12"},
        {"SnappingSlot", &K::cmp, "BODY 2 OCI PUSY", "BODY 2 OCI MOUTH", "Xicht ERROR: Unknown component MOUTH"},
        {"SnappingPoints", &K::cmp, "BODY 1 30 20 0 0 0 0 0 0 0 0", "BODY 2 30 20 0 0 0 0 0 0 0 0",
         "Xicht ERROR: Wrong number of snapping points in wall"},
        {"AnimationSlot", &K::ani, "TYP PUSY", "TYP MOUTHS", "Xicht ERROR: NactiAnimace: Unknown TYP MOUTHS"},
        {"EyebrowFrameFour", &K::ani, "TYP PUSY", "TYP OBOCI COMP brow ANIM 4 brow END_OF_COMP END_OF_TYP TYP PUSY",
         "TXichtKompKontejner: NactiAnimace: too many anims"},
        {"MouthFrameFive", &K::ani, "ANIM 2 m2", "ANIM 5 m2", "TXichtKompKontejner: NactiAnimace: too many anims"},
        {"FrameComponentMissing", &K::ani, "ANIM 2 m2", "ANIM 2 m3",
         "TXichtKompKontejner: NactiAnimace: no kompbyname m3"},
        {"AnimatedComponentMissing", &K::ani, "COMP open", "COMP opened",
         "TXichtKompKontejner: NactiAnimace: no kompbyname opened"},
    };
    for (const BrokenInput& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh kit for each row, so that one row's damage does not hide the next row's message.
        fixtures::FaceKitTexts kit = fixtures::SmallFaceKit();
        std::string& text = kit.*c.file;
        const size_t at = text.find(c.from);
        // Stops when the small kit was edited and no longer contains the text; replace would throw
        // on npos.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        EXPECT_EQ(LoadMessage(kit), c.message);
    }
}

// n copies of `entry`.
std::string Repeated(const std::string& entry, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += entry;
    return text;
}

TEST_F(FaceTypeTest, ListsPastTheirLimitsAreRefused) {
    using K = fixtures::FaceKitTexts;
    struct Limit {
        const char* name;
        std::string K::*file;
        const char* at;  // the entries go in front of this
        std::string entry;
        // How many entries still fit on top of those the small kit already has there.
        int limit;
        const char* fileName;
    };
    // The list limits count the kit's own entries: the draw order has 7 steps, so 193 more make
    // 200 and still load, and 194 are refused. An added component needs BODY 2 with twenty numbers
    // because its slot snaps two others at ten values a point; fewer would raise the snapping
    // point message first. The BODY lines for the eyes add up in one list.
    const Limit limits[] = {
        {"DrawOrder", &K::dro, "END_OF_DRAWORDER", "N OCI 1\n", 200 - 7, "male\\dro"},
        {"Components", &K::cmp, "END_OF_TYP\nTYP OCI",
         "COMP x PICFILE 1 oval.pic BODY 2 " + Repeated("0 ", 20) + "END_OF_COMP\n", 200 - 2, "male\\cmp"},
        {"Colors", &K::col, "END_OF_COLOR_TYPE\nCOLOR_TYPE 10", "COUNT 1 1 0 COLOR 10 END_OF_COLOR\n", 200 - 2,
         "male\\col"},
        {"SnappingSlots", &K::cmp, "TYP OCI\n", "BODY 1 NOSY\n", 10, "male\\cmp"},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.name);
        // Both sides of the limit: a list that is exactly full must load, and one entry more must
        // not.
        for (int extra : {0, 1}) {
            fixtures::FaceKitTexts kit = fixtures::SmallFaceKit();
            std::string& text = kit.*l.file;
            const size_t at = text.find(l.at);
            ASSERT_NE(at, std::string::npos);
            // The snapping slots' entries go after the TYP line, the others before the end word.
            const size_t place = std::string(l.name) == "SnappingSlots" ? at + std::string(l.at).size() : at;
            text.insert(place, Repeated(l.entry, l.limit + extra));
            EXPECT_EQ(LoadMessage(kit), extra ? "Xicht ERROR: too many entries in " + std::string(l.fileName) : "");
        }
    }
}

TEST_F(FaceTypeTest, FaceTypesByName) {
    fixtures::PutFaceKit(pack, "male\\", fixtures::SmallFaceKit());
    fixtures::FaceKitTexts broken = fixtures::SmallFaceKit();
    // The whole colour file becomes one wrong word, so loading fails at the file's first word.
    broken.col = "COLOURS";
    fixtures::PutFaceKit(pack, "ape\\", broken);

    TXichtTyp& male = GetFaceType("male");
    // The same address shows that the second request was answered from the kept type and not by
    // another load.
    EXPECT_EQ(&GetFaceType("male"), &male);
    EXPECT_EQ(male.Slot(SlotMouth).ComponentCount(), 3);
    EXPECT_EQ(male.Slot(SlotMouth).typeFolder, "male\\");
    // Names are matched with their case, and the empty name is refused like an unknown one.
    for (const char* name : {"robot", "Male", ""}) {
        SCOPED_TRACE(name);
        try {
            GetFaceType(name);
            FAIL() << "a face type of that name";
        } catch (const FaceError& e) {
            EXPECT_EQ(std::string(e.what()), "Xicht ERROR: XichtPortret: Unavailable facetype " + std::string(name));
        }
    }
    // A type that fails to load is not kept: it is read again on the next request.
    for (int round = 0; round < 2; ++round) EXPECT_THROW(GetFaceType("ape"), FaceError);
    // The repaired files are picked up without FreeFaceTypes, which works just because the failed
    // type was not kept.
    fixtures::PutFaceKit(pack, "ape\\", fixtures::SmallFaceKit());
    EXPECT_EQ(GetFaceType("ape").Folder(), "ape\\");
    // This name is known, unlike robot, but the pack has no files for it, so the error comes from
    // opening a file and not from the name.
    EXPECT_THROW(GetFaceType("female"), platform::FileError);

    // After FreeFaceTypes a type is read afresh.
    pack.Put("male\\ani", std::string_view("ANIMACE END_OF_ANIMACE"));
    FreeFaceTypes();
    // The type is asked for again instead of using `male`, which was obtained before the types
    // were freed. The new animation file names no frames, so m0 comes back; a kept type would
    // still say m1.
    EXPECT_EQ(GetFaceType("male").Slot(SlotMouth).Component(1).AnimFrame(1)->name, "m0");
}

}  // namespace
}  // namespace render
