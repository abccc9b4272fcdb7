// The sounds no slot keeps, the volumes read from the settings, and the scripts' queued sound file.
#include "sounds/plain_sounds.h"

#include <string>
#include <vector>

#include "core/reg_tree.h"
#include "platform/registry.h"
#include "sounds/tests/sounds_fixture.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace engine {
namespace {

using Played = fixtures::RecordingSoundCalls::Played;
using At = std::optional<std::pair<int32_t, int32_t>>;

// Checks sounds that are played directly, by running the real play functions against the fixture's
// recording fake and comparing what it recorded. The base fixture gives the three volumes distinct
// figures, so an expected volume shows which setting a play used. The queued script sound is
// global state shared by the tests, so it is emptied before the base puts its own state back.
class PlainSoundsTest : public GameSoundsTest {
protected:
    void TearDown() override {
        QueuedScriptSound.clear();
        GameSoundsTest::TearDown();
    }
    // The plays without their ids and start times.
    std::vector<Played> Plays() const {
        std::vector<Played> plays = sounds.plays;
        // Only the copy is changed; ids and start times are zeroed so that whole records can be
        // compared with literals.
        for (Played& p : plays) p.id = p.start = 0;
        return plays;
    }
};

TEST_F(PlainSoundsTest, EachPlaysItsFileOnceAtItsVolumeAndPosition) {
    world::tclovek* ape = Put<world::tclovek>(0, 0, 2, 2);
    // Positions are tenths of the coordinates, cut toward zero: 455 and -31 give 45 and -3, where
    // rounding down would give -4.
    ape->screenX = 455;
    ape->screenY = -31;
    PlaySoundFile("Effects\\Queued.wav");
    PlayNamedSound("Dialogs\\Am\\01\\01_x.wav");
    PlayExplosionSound("GunHit\\a.wav", 1234, 567, true);
    // With the last argument false the play has no position, although coordinates are passed.
    PlayExplosionSound("Materialization\\m.wav", 1234, 567, false);
    PlayEnvSound(-99, 40, "Effects\\Environment\\frog.wav");
    PlayDetectionSound(false);
    PlayDetectionSound(true);
    PlayCreatureSound(*ape, 1);
    PlayCreatureSound(*ape, 2);
    // Nine calls leave seven plays, in call order: the two detection calls add one between them,
    // and so do the two creature calls. The first two files play at 0, detection at the speech
    // volume -130, the rest at the effects volume -520.
    EXPECT_EQ(Plays(), (std::vector<Played>{
                           {"Effects\\Queued.wav", false, 0, false, At{}, 0, 0},
                           {"Dialogs\\Am\\01\\01_x.wav", false, 0, false, At{}, 0, 0},
                           {"Effects\\Explosions\\GunHit\\a.wav", false, -520, false, At{{123, 56}}, 0, 0},
                           {"Effects\\Explosions\\Materialization\\m.wav", false, -520, false, At{}, 0, 0},
                           {"Effects\\Environment\\frog.wav", false, -520, false, At{{-9, 4}}, 0, 0},
                           {"Effects\\Explosions\\Detection\\Detection.wav", false, -130, false, At{}, 0, 0},
                           {"Effects\\Nature\\ApemanYell.wav", false, -520, false, At{{45, -3}}, 0, 0},
                       }));
    StopAllSounds();
    EXPECT_EQ(sounds.stopAlls, 1);
}

TEST_F(PlainSoundsTest, TheQueuedScriptSoundPlaysOnceAndARefusedNamePlaysNothing) {
    // Nothing is queued yet, so this call must add no play.
    PlayQueuedScriptSound();
    QueuedScriptSound = "Effects\\Script.wav";
    PlayQueuedScriptSound();
    PlayQueuedScriptSound();
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"Effects\\Script.wav"});
    EXPECT_TRUE(QueuedScriptSound.empty());
    for (const char* bad : {"..\\Data2.TVP", "C:\\x.wav", "/etc/x.wav"}) {
        QueuedScriptSound = bad;
        PlayQueuedScriptSound();
        PlayNamedSound(bad);
        // A refused name is dropped from the queue too, so it is not tried again on a later call.
        EXPECT_TRUE(QueuedScriptSound.empty());
    }
    EXPECT_EQ(sounds.plays.size(), 1u);
}

TEST_F(PlainSoundsTest, TheVolumesComeFromTheSettingsWithTheirDefaults) {
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment({"TREV_CONFIG_DIR"});
    fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
    platform::ResetRegistry();
    core::ResetSettingsTrees();
    core::OpenProgramSettings();
    core::TRegTree& settings = core::ProgramSettings();
    // With nothing written yet the defaults load; they differ from the fixture's -410, -520 and
    // -130, so a volume left unread would show.
    LoadSoundVolumes();
    EXPECT_EQ((std::array<int32_t, 3>{MusicVolume, EffectsVolume, SpeechVolume}),
              (std::array<int32_t, 3>{-400, -500, -100}));
    settings.WriteInt("VolumeMusic", -1200);
    // Zero counts as a stored value and does not bring back the default -500.
    settings.WriteInt("VolumeEffects", 0);
    // Text that is no number gives the default -100.
    settings.WriteString("VolumeSpeech", "loud");
    LoadSoundVolumes();
    EXPECT_EQ((std::array<int32_t, 3>{MusicVolume, EffectsVolume, SpeechVolume}),
              (std::array<int32_t, 3>{-1200, 0, -100}));
    core::ResetSettingsTrees();
    platform::ResetRegistry();
}

}  // namespace
}  // namespace engine
