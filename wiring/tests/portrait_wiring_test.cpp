// The game's portraits behind the world's interface: a random face made as the creation of a human makes it is
// drawn, handed out as a picture, and freed through the release hook; a kit the drawing refuses raises its error.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/layer.h"
#include "render/face_portrait.h"
#include "render/face_type.h"
#include "render/overlay_stages.h"
#include "tests/fixtures/face_kit_builder.h"
#include "wiring/install_game.h"
#include "world/face_galleries.h"
#include "world/object_records.h"
#include "world/portraits.h"

namespace wiring {
namespace {

class PortraitWiringTest : public ::testing::Test {
protected:
    void SetUp() override { InstallGame(Mode::Headless); }
    void TearDown() override {
        UninstallGame();
        render::FreeFaceTypes();
    }

    static world::PortraitHandle DrawnRandomFace() {
        world::PortraitHandle portrait = world::NewRandomPortrait(1, 1, 1, 0x0000FF, false, 1);
        world::Portraits& portraits = world::CurrentPortraits();
        portraits.AcquirePictures(portrait);
        portraits.GenerujPortret(portrait);
        return portrait;
    }

    fixtures::MemoryPack pack{fixtures::MemoryPack::Of::FacePack};
};

TEST_F(PortraitWiringTest, ARandomFaceIsDrawnIntoAWholeTargetAndFreedWithItsHandle) {
    fixtures::PutFaceKit(pack, "male\\", fixtures::SmallFaceKit());
    const int32_t before = render::LoadedFacePartPictures();
    {
        world::PortraitHandle portrait = DrawnRandomFace();
        ASSERT_TRUE(portrait);
        EXPECT_GT(render::LoadedFacePartPictures(), before);
        std::vector<uint32_t> target(80 * 100, 0);
        world::CurrentPortraits().DrawTo(portrait, target.data(), 80, 100, 80 * 4);
        size_t opaque = 0;
        for (uint32_t p : target) opaque += (p >> 24) == 0xFF ? 1 : 0;
        EXPECT_EQ(opaque, target.size());
        // The background's 2 x 2 picture lies at the top-left corner: its block averages to a colour.
        EXPECT_NE(target[0] & 0xFFFFFF, 0u);
        EXPECT_EQ(world::CurrentPortraits().MakeHeadCode(portrait).substr(0, 2), "0 ");
    }
    EXPECT_EQ(render::LoadedFacePartPictures(), before);
}

TEST_F(PortraitWiringTest, TheOverlayPassDrawsTheSpeakersFace) {
    fixtures::PutFaceKit(pack, "male\\", fixtures::SmallFaceKit());
    auto speaker = std::make_unique<world::tclovek>();
    speaker->portrait = DrawnRandomFace();
    world::CurrentPortraits().GenerateVariants(speaker->portrait);
    engine::TLayer* face = engine::create_layer(80, 100, "face");
    engine::TLayer* alone = engine::create_layer(80, 100, "alone");
    static_cast<render::TXichtPortret*>(speaker->portrait.get())->DrawTo(alone);
    render::OverlayStageTable().drawSpeakerFace(face, *speaker, 0, 0, 0);
    // Frame 0 of every variant is the portrait's own picture.
    bool same = true;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 80; ++x)
            same = same && engine::layer_get_pixel(face, x, y) == engine::layer_get_pixel(alone, x, y);
    EXPECT_TRUE(same);
    EXPECT_NE(engine::layer_get_pixel(face, 0, 0), 0);
    engine::free_layer(face);
    engine::free_layer(alone);
}

TEST_F(PortraitWiringTest, ASpreadSlotItsParentDoesNotListRaises) {
    fixtures::FaceKitTexts kit = fixtures::SmallFaceKit();
    // The eyes spread apart, but hang on the background, whose snapping list holds only the faces.
    kit.dep = "DEPENDENCIES POZADI OBLICEJE POZADI OCI OBLICEJE PUSY END_OF_DEPENDENCIES";
    fixtures::PutFaceKit(pack, "male\\", kit);
    try {
        DrawnRandomFace();
        ADD_FAILURE() << "drawn";
    } catch (const render::FaceError& e) {
        EXPECT_STREQ(e.what(), "TXichtPortret.PripravParametry: index=0");
    }
}

}  // namespace
}  // namespace wiring
