// The units' exclamations in the running game: the world's calls (which the simulation, the command interpreter and
// the scripts make) reach the exclamations where a window is, with the forced flag and the order letter in their
// places, and headless nothing is said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_streams.h"
#include "engine/dialog_cells.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/rules_effects.h"
#include "world/rules_people.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

class ExclamationWiring : public ::testing::Test {
protected:
    void SetUp() override {
        world::ResetWorldState();
        savedHuman = world::DefHuman;
        world::DefHuman.humanClass[1].classType = 1;
        world::VoiceItems[1] = {1, "man"};
        world::VoiceItems[2] = {101, "quiet"};
        world::VoiceCount = 2;
        for (int32_t n : {7, 52}) {
            world::ExclamationRecord& e = world::Exclamations[static_cast<size_t>(n)];
            e.code = n == 7 ? "MV" : "FO";
            e.groupCount = 1;
            e.items[0][0] = {1, 0};
            e.items[0][1] = {101, 0};
        }
        world::ExclamationCount = 53;
        world::CurrentTick = 100;
        world::PlayerSide = 1;
        human = world::NewNumberedRecord<world::tclovek>(3);
        human->side = 1;
        human->nation = 1;
        human->humanClass = 1;
        human->voice = 1;
        human->lives = 1000;
        sounds.held = {"Dialogs\\AM\\Exclamations\\MV-man-1.wav", "Dialogs\\AM\\Exclamations\\FO-quiet-1.wav"};
        core::SeedMachineLocalRandom(3);
    }
    void TearDown() override {
        UninstallGame();
        engine::MarkedDialogSpeaker = 0;
        world::DefHuman = savedHuman;
        core::ResetRandomStreams();
        world::ResetWorldState();
    }

    fixtures::RecordingSoundCalls sounds;
    world::tdefhuman savedHuman;
    world::tclovek* human = nullptr;
};

TEST_F(ExclamationWiring, TheWorldsCallsReachTheExclamationsWhereAWindowIs) {
    InstallGame(Mode::Window);
    world::CurrentWorldHooks().SayExclamation(1, human, 1, 0, 'M');
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{"Dialogs\\AM\\Exclamations\\MV-man-1.wav"});
    EXPECT_EQ(human->sounds[world::SoundSlot::Engine], sounds.plays.back().id);

    // Out of fuel off its period: only the forced call is said, and the quiet voice only speaks forced.
    human->sounds.fill(-1);
    human->voice = 101;
    world::CurrentWorldHooks().SayExclamation(9, human, 33, 0, 0);
    EXPECT_EQ(sounds.plays.size(), 1u);
    world::CurrentWorldHooks().SayExclamation(9, human, 33, 1, 0);
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[1].name, "Dialogs\\AM\\Exclamations\\FO-quiet-1.wav");
}

TEST_F(ExclamationWiring, HeadlessNothingIsSaid) {
    InstallGame(Mode::Headless);
    world::CurrentWorldHooks().SayExclamation(1, human, 1, 0, 'M');
    world::CurrentWorldHooks().SayExclamation(9, human, 33, 1, 0);
    EXPECT_TRUE(sounds.plays.empty());
    EXPECT_TRUE(sounds.timedIds.empty());
    EXPECT_EQ(human->sounds[world::SoundSlot::Engine], -1);
}

}  // namespace
}  // namespace wiring
