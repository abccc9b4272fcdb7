// The ambient sounds of the map areas and the listener update: which areas start a sound and how, the volume by the
// distance from the view's centre, the listener's place, the restart of the selected building's state sound and the
// slot sounds that follow their objects.
#include "sounds/ambient_sounds.h"

#include <string>
#include <vector>

#include "engine/sound_system.h"
#include "sounds/tests/sounds_fixture.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"

namespace engine {
namespace {

using Setting = fixtures::RecordingSoundCalls::Setting;

class AmbientSoundsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        MakeFlatMap(20, 12);
    }
    void TearDown() override {
        AmbientSounds.clear();
        SoundListenerX = NoListener;
        SoundListenerY = 0;
        world::WorldFrozen = false;
        world::SingleSelectedObject = nullptr;
        GameSoundsTest::TearDown();
    }

    // An area of the name whose bitmap of w x h from (x0, y0) holds every hex.
    static int32_t Area(const char* name, int32_t x0, int32_t y0, int32_t w, int32_t h) {
        const int32_t n = world::NewArea(name, 0, false, world::NoAreaShortcut, x0, y0, w, h);
        for (uint8_t& b : world::AreaAt(n)->hexes.bytes) b = 1;
        return n;
    }

    // The view, 200 x 100, centred on the centre of the hex.
    static world::ScreenPos CentreViewOn(int32_t x, int32_t y) {
        const world::ScreenPos p = world::HexToScreen(x, y);
        world::ViewOrigin = {p.x - 100, p.y - 50, 200, 100, 200, 100};
        return p;
    }
};

TEST_F(AmbientSoundsTest, AnAreaNamedForASoundStartsItLoopingSilentAndFadingIn) {
    Area("crossing", 2, 2, 2, 2);
    Area("#snd#wind.wav", 10, 3, 2, 1);
    Area("#SND#..\\..\\x.wav", 4, 4, 1, 1);  // refused as a data name
    Area("#SNDrain.wav", 5, 5, 1, 1);
    StartAmbientSounds();
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0], (fixtures::RecordingSoundCalls::Played{"Effects\\Nature\\wind.wav", true, -10000, true,
                                                                      std::nullopt, 1, sounds.plays[0].start}));
    ASSERT_EQ(AmbientSounds.size(), 1u);
    EXPECT_EQ(AmbientSounds[0].soundId, 1);
    EXPECT_EQ(AmbientSounds[0].area, 2);

    // A second start stops the first one's sounds.
    StartAmbientSounds();
    EXPECT_EQ(sounds.stoppedAtOnce, std::vector<int32_t>{1});
    ASSERT_EQ(AmbientSounds.size(), 1u);
    EXPECT_EQ(AmbientSounds[0].soundId, 2);

    StopAmbientSounds();
    EXPECT_EQ(sounds.stoppedAtOnce, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(AmbientSounds.empty());
}

TEST_F(AmbientSoundsTest, TheListenerStandsAtTheViewsCentreAndTheAmbientVolumeFallsWithTheDistance) {
    Area("#SND#wind.wav", 10, 3, 2, 1);   // six hexes east of (4, 3)
    Area("#SND#rain.wav", 150, 3, 2, 1);  // no hex on the map
    StartAmbientSounds();
    const world::ScreenPos centre = CentreViewOn(4, 3);

    UpdateSoundListener(false);
    EXPECT_EQ(SoundListenerX.load(), centre.x / 10);
    EXPECT_EQ(SoundListenerY.load(), centre.y / 10);
    EXPECT_EQ(sounds.volumes, (std::vector<Setting>{{1, -520 - 600, 0}, {2, -520 - 100 * 9999, 0}}));

    // Paused, or with the world standing still, the listener goes away; the volumes still follow the view.
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "paused");
        world::WorldFrozen = frozen;
        sounds.volumes.clear();
        UpdateSoundListener(!frozen);
        EXPECT_EQ(SoundListenerX.load(), PausedListener);
        EXPECT_EQ(SoundListenerY.load(), PausedListener);
        EXPECT_EQ(sounds.volumes.size(), 2u);
    }
}

TEST_F(AmbientSoundsTest, TheSelectedBuildingsChangedActivityRestartsItsSoundAndSlotSoundsFollowTheirObjects) {
    world::DefBuildings.building[3].ident = "ar_depot";
    world::tbuilding& selected = *Put<world::tbuilding>(1, 1, 3, 3);
    world::tbuilding& other = *Put<world::tbuilding>(2, 1, 6, 3);
    world::tvehicle& vehicle = *Put<world::tvehicle>(3, 1, 8, 5);
    world::tclovek& aboard = *Put<world::tclovek>(4, 1, 8, 5);
    for (world::tbuilding* b : {&selected, &other}) {
        b->buildingType = 3;
        b->activity = 7;
        b->lastSoundActivity = 0;
        b->placed = true;
    }
    selected.screenX = 301;
    selected.screenY = 152;
    selected.sounds = {40, -1, 41, 42};
    vehicle.placed = true;
    vehicle.screenX = 555;
    vehicle.screenY = 444;
    vehicle.sounds = {50, 51, 52, 53};
    aboard.sounds = {60, 61, -1, -1};  // not placed: its sounds stay where they are
    world::SingleSelectedObject = &selected;
    CentreViewOn(4, 3);

    UpdateSoundListener(false);
    ASSERT_EQ(sounds.Names(), std::vector<std::string>{"Effects\\Buildings\\select\\_depot.wav"});
    EXPECT_EQ(sounds.stoppedAtOnce, (std::vector<int32_t>{40, 42}));
    EXPECT_EQ(sounds.stoppedSoftly, std::vector<int32_t>{41});
    EXPECT_EQ(selected.lastSoundActivity, 7u);
    EXPECT_EQ(other.lastSoundActivity, 0u);
    const int32_t restarted = sounds.plays[0].id;
    EXPECT_EQ(sounds.positions, (std::vector<Setting>{{restarted, 30, 15}, {50, 55, 44}, {51, 55, 44}}));

    // Its activity the same, the building keeps its sound.
    sounds.positions.clear();
    UpdateSoundListener(false);
    EXPECT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.positions.size(), 3u);
}

}  // namespace
}  // namespace engine
