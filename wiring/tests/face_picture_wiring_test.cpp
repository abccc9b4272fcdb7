// The face pictures kept for object numbers follow the world in the installed game: a captured vehicle keeps its
// picture under its new number, and a removed object's picture is freed.
#include <gtest/gtest.h>

#include "shell/face_pictures.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/install_game.h"
#include "world/boarding.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

// Both tests run headless, since the picture table is shared by number and needs no window.
class FacePictureWiringTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        world::ResetWorldState();
        // Pictures are held outside the fixture, so one left under a reused number would otherwise
        // be found by these tests.
        shell::FreeAllFaceImages();
        InstallGame(Mode::Headless);
    }
    void TearDown() override {
        // The steps undo SetUp in reverse, the game's hooks going before the pictures and the
        // world they work on.
        UninstallGame();
        shell::FreeAllFaceImages();
        world::ResetWorldState();
        PakTest::TearDown();
    }

    // A record that holds a picture of that width, without any file behind it.
    static void GivePicture(int32_t number, int32_t width) {
        shell::FacePicture& picture = *shell::FacePictureOf(number);
        picture.width = width;
        picture.height = 1;
        picture.source.assign(static_cast<size_t>(width), 0x1234);
        picture.copy32.assign(static_cast<size_t>(width), 0xFF102030u);
    }
};

TEST_F(FacePictureWiringTest, ACapturedVehicleKeepsItsPictureUnderItsNewNumber) {
    auto* vehicle = world::NewNumberedRecord<world::tvehicle>(0);
    auto* capturer = world::NewNumberedRecord<world::tclovek>(0);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(capturer, nullptr);
    vehicle->kind = world::ObjectKind::Vehicle;
    // The sides differ (2 against 1), so the call below takes the vehicle from another side.
    vehicle->side = 2;
    capturer->kind = world::ObjectKind::Human;
    capturer->side = 1;
    const int32_t oldNumber = vehicle->id;
    GivePicture(oldNumber, 9);
    // Asking for a 3 by 1 image before the capture gives a pixel address to compare afterwards.
    const uint16_t* pixels = shell::GetFaceImage(*shell::FacePictureOf(oldNumber), 3, 1).pixels;
    ASSERT_NE(pixels, nullptr);

    world::CaptureObject(*capturer, *vehicle);
    ASSERT_NE(vehicle->id, oldNumber);
    EXPECT_EQ(shell::FacePictureOf(vehicle->id)->width, 9);
    // The same address is expected, not just equal pixels: the image already made must move along
    // with its record.
    EXPECT_EQ(shell::GetFaceImage(*shell::FacePictureOf(vehicle->id), 3, 1).pixels, pixels);
    // The old number must be left empty, or the next object given it would show this vehicle's
    // face.
    EXPECT_EQ(shell::FacePictureOf(oldNumber)->width, 0);
    EXPECT_TRUE(shell::FacePictureOf(oldNumber)->source.empty());
}

TEST_F(FacePictureWiringTest, ARemovedObjectsPictureIsFreed) {
    auto* human = world::NewNumberedRecord<world::tclovek>(0);
    ASSERT_NE(human, nullptr);
    human->kind = world::ObjectKind::Human;
    // The number is copied first, because the record is not to be read after its removal.
    const int32_t number = human->id;
    GivePicture(number, 5);
    world::RemoveGameObject(*human, false);
    EXPECT_EQ(shell::FacePictureOf(number)->width, 0);
    EXPECT_TRUE(shell::FacePictureOf(number)->copy32.empty());
}

}  // namespace
}  // namespace wiring
