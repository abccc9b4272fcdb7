// Corpses and wrecks: what a body or wreck keeps of the unit, where it is drawn, the picture variant drawn for it,
// and deleting one with its pictures and palette.
#include "world/corpses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/world_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace world {
namespace {

class CorpsesTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        hooks = &RecordHooks();
        // Height level 3 everywhere: a hex's screen position is lifted by its centre node.
        MakeFlatMap(20, 20, "31");
    }

    // The raw pointers keep the list's order and let the tests compare identity. The list stays
    // the owner, so a pointer must not be followed once its corpse is deleted.
    static std::vector<const tcorpse*> Corpses() {
        std::vector<const tcorpse*> list;
        for (const auto& c : CorpseList()) list.push_back(c.get());
        return list;
    }

    fixtures::RecordingWorldHooks* hooks = nullptr;
};

TEST_F(CorpsesTest, AHumansCorpseKeepsItsLooksAndLiesWhereItFell) {
    tclovek* human = Put<tclovek>(0, 3, 12, 10);
    human->nation = 2;
    human->gender = Gender::Female;
    human->humanClass = 4;
    human->dir = 5;
    // Direction 6 stands for the hex itself and not for one of the six neighbours, so this human
    // made no last step.
    human->moveDir = 6;
    human->skinColor = 0x123456;
    human->hairColor = 0x654321;
    human->headCode = "37abc";
    tcorpse* corpse = NewHumanCorpse(*human);
    ASSERT_EQ(Corpses(), std::vector<const tcorpse*>{corpse});
    EXPECT_EQ(corpse->nation, 2);
    EXPECT_EQ(corpse->gender, Gender::Female);
    EXPECT_EQ(corpse->humanClass, 4);
    EXPECT_EQ(corpse->side, 3);
    EXPECT_EQ(corpse->chassis, 0);
    EXPECT_EQ(corpse->x, 12);
    EXPECT_EQ(corpse->y, 10);
    EXPECT_EQ(corpse->dir, 5);
    EXPECT_EQ(corpse->moveDir, 6);
    EXPECT_EQ(corpse->skinColor, 0x123456);
    EXPECT_EQ(corpse->hairColor, 0x654321);
    EXPECT_EQ(corpse->headCode.str(), "37abc");
    // The variant is the second character of the head code read as a digit: the 7 of "37abc".
    EXPECT_EQ(corpse->headVariant, 7);
    EXPECT_EQ(corpse->corpseLook, 12);
    EXPECT_EQ(corpse->age, 0);
    EXPECT_GE(corpse->picVariant, 1);
    EXPECT_LE(corpse->picVariant, 4);
    // It did not move: both positions are those of its own hex, lifted by the height.
    EXPECT_EQ(corpse->ownScreen, HexToScreen(12, 10));
    EXPECT_EQ(corpse->fromScreen, corpse->ownScreen);
    // This shows that height level 3 really moves the position, so the comparisons above do test
    // the lift.
    EXPECT_NE(corpse->ownScreen, HexToScreenFlat(12, 10));
    EXPECT_EQ(hooks->Calls(), (std::vector<std::string>{
                                  "CreateRegPic(\" mrtvola\")",
                                  "CreateRegPic(\" mrtvola\")",
                                  "LoadCorpseSprites(corpse(12, 10))",
                                  "priprav_paletu_pro_mrtvolu(corpse(12, 10))",
                              }));
    // The corpse holds a picture for each of the two CreateRegPic calls above, and deleting it
    // releases both.
    EXPECT_TRUE(corpse->pic1);
    EXPECT_TRUE(corpse->pic2);
}

TEST_F(CorpsesTest, TheLookFollowsTheClassAndTheHeadVariantTheSecondCharacter) {
    struct Case {
        int32_t humanClass;
        const char* headCode;
        int32_t look;
        int32_t headVariant;
    };
    // Classes 13 and 20 give look 2, 14 and 18 give look 5, and the other classes tried here give
    // 12. A head code without a second character, or with a letter there, gives variant 0.
    const Case cases[] = {
        {13, "3912", 2, 9}, {20, "30", 2, 0},  {14, "x5", 5, 5}, {18, "", 5, 0},
        {1, "3", 12, 0},    {11, "3a", 12, 0}, {0, "12", 12, 2}, {21, "55555555", 12, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.humanClass << ", head code \"" << c.headCode << "\"");
        tclovek* human = Put<tclovek>(0, 1, 12, 10);
        human->humanClass = static_cast<uint8_t>(c.humanClass);
        human->headCode = c.headCode;
        human->moveDir = 6;
        const tcorpse* corpse = NewHumanCorpse(*human);
        EXPECT_EQ(corpse->corpseLook, c.look);
        EXPECT_EQ(corpse->headVariant, c.headVariant);
    }
}

TEST_F(CorpsesTest, TheBodyCameFromTheHexBehindItsLastStep) {
    // Direction 2 steps by (1, 1): a human standing at (12, 10) after it came from (11, 9).
    tclovek* human = Put<tclovek>(0, 1, 12, 10);
    human->moveDir = 2;
    // One human serves all the steps of this test: each call makes another corpse from the human's
    // fields as they stand, so changing x or moveDir is enough.
    const tcorpse* corpse = NewHumanCorpse(*human);
    EXPECT_EQ(corpse->fromScreen, HexToScreen(11, 9));
    EXPECT_EQ(corpse->ownScreen, HexToScreen(12, 10));
    // (5, 10) is the first hex of its row: a body that came in from the left came from off the map, which has no
    // height to lift it by.
    human->x = 5;
    human->moveDir = 1;
    corpse = NewHumanCorpse(*human);
    EXPECT_EQ(corpse->fromScreen, HexToScreenFlat(4, 10));
    EXPECT_EQ(corpse->ownScreen, HexToScreen(5, 10));
    // A step direction beyond the six and the hex itself counts as no step.
    human->moveDir = 9;
    corpse = NewHumanCorpse(*human);
    EXPECT_EQ(corpse->fromScreen, corpse->ownScreen);
}

TEST_F(CorpsesTest, AVehicleLeavesAWreckWithoutAFace) {
    tvehicle* vehicle = Put<tvehicle>(0, 4, 8, 7);
    vehicle->nation = 3;
    vehicle->chassis = MastodonChassis;
    vehicle->dir = 2;
    vehicle->moveDir = 3;
    const tcorpse* wreck = NewAnimalVehicleCorpse(*vehicle);
    EXPECT_EQ(wreck->nation, 3);
    EXPECT_EQ(wreck->gender, 0);
    EXPECT_EQ(wreck->humanClass, 0);
    EXPECT_EQ(wreck->side, 4);
    EXPECT_EQ(wreck->chassis, MastodonChassis);
    EXPECT_EQ(wreck->dir, 2);
    EXPECT_EQ(wreck->moveDir, 3);
    EXPECT_TRUE(wreck->headCode.empty());
    EXPECT_EQ(wreck->headVariant, 0);
    EXPECT_EQ(wreck->skinColor, 0);
    EXPECT_EQ(wreck->hairColor, 0);
    // The same look as that of a human of class 0, which is the class a wreck carries.
    EXPECT_EQ(wreck->corpseLook, 12);
    // Direction 3 steps by (0, 1), so a wreck at (8, 7) came from (8, 6).
    EXPECT_EQ(wreck->fromScreen, HexToScreen(8, 6));
}

TEST_F(CorpsesTest, ThePictureVariantIsOneDrawFromStream19) {
    core::SeedRandomStreams(77);
    // Taken first from the same seed: the draw the corpse should use and the one that follows it.
    // The range of 4 must be that of the corpse's own draw for the values to agree.
    const int32_t draw = core::RandomStream19(4);
    const int32_t next19 = core::RandomStream19(1000);
    core::SeedRandomStreams(77);
    const int32_t first7 = core::RandomStream7(1000);
    core::SeedRandomStreams(77);
    CorpseDescription d;
    d.x = 3;
    d.y = 3;
    d.moveDir = 6;
    EXPECT_EQ(NewCorpse(d)->picVariant, 1 + draw);
    // Had the corpse drawn twice or not at all, stream 19 would now stand at another place than it
    // did for next19.
    EXPECT_EQ(core::RandomStream19(1000), next19) << "one draw";
    EXPECT_EQ(core::RandomStream7(1000), first7) << "no other stream";
}

TEST_F(CorpsesTest, NewCorpsesComeFirstAndDeletingTakesOneWithItsPicturesAndPalette) {
    // Declared before the hook that refers to it, so that it is destroyed after the hook.
    std::vector<void*> released;
    const platform::ScopedHook release(SetRenderReleaseHook,
                                       [&released](RenderResource, void* resource) { released.push_back(resource); });
    CorpseDescription d;
    d.moveDir = 6;
    d.x = 3;
    const tcorpse* first = NewCorpse(d);
    d.x = 4;
    const tcorpse* second = NewCorpse(d);
    d.x = 5;
    const tcorpse* third = NewCorpse(d);
    ASSERT_EQ(Corpses(), (std::vector<const tcorpse*>{third, second, first}));
    // The addresses are noted now because second may not be followed any more once it is deleted.
    std::vector<void*> pictures{second->pic1.get(), second->pic2.get()};
    hooks->ClearCalls();

    // A corpse the list does not hold, and nil, change nothing.
    tcorpse stranger;
    // The stranger has the same x as second, so a deletion that went by position would show up
    // here; the list goes by the object itself.
    stranger.x = 4;
    DeleteCorpse(&stranger);
    DeleteCorpse(nullptr);
    EXPECT_EQ(Corpses(), (std::vector<const tcorpse*>{third, second, first}));
    EXPECT_TRUE(hooks->Calls().empty());
    EXPECT_TRUE(released.empty());

    DeleteCorpse(second);
    EXPECT_EQ(Corpses(), (std::vector<const tcorpse*>{third, first}));
    // The palette goes before the pictures, and both calls can still name the corpse's position,
    // so the corpse itself must outlive them.
    EXPECT_EQ(hooks->Calls(),
              (std::vector<std::string>{"free_corpse_palette(corpse(4, 0))", "ReleaseCorpsePics(corpse(4, 0))"}));
    // The order of the two releases is left open; comparing sorted lists still catches a picture
    // released twice or not at all.
    std::sort(released.begin(), released.end());
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(released, pictures) << "both pictures, once each";
}

}  // namespace
}  // namespace world
