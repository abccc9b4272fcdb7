// The game sounds' tests: a world with a few rules entries of their own (put back at the end), a recording fake of
// the sound calls, and the three volumes set to figures of their own, so a play at the wrong volume shows.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "engine/sound_system.h"
#include "sounds/sound_volumes.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/world_state.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"

namespace engine {

class GameSoundsTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        savedVehicles_ = world::DefVehicles;
        savedBuildings_ = world::DefBuildings;
        savedHuman_ = world::DefHuman;
        savedTechs_ = world::DefTechnologies;
        savedVolumes_ = {MusicVolume, EffectsVolume, SpeechVolume};
        MusicVolume = -410;
        EffectsVolume = -520;
        SpeechVolume = -130;
    }
    void TearDown() override {
        world::DefVehicles = savedVehicles_;
        world::DefBuildings = savedBuildings_;
        world::DefHuman = savedHuman_;
        world::DefTechnologies = savedTechs_;
        MusicVolume = savedVolumes_[0];
        EffectsVolume = savedVolumes_[1];
        SpeechVolume = savedVolumes_[2];
        WorldTest::TearDown();
    }

    fixtures::RecordingSoundCalls sounds;

private:
    world::tdefvehicles savedVehicles_;
    world::tdefbuildings savedBuildings_;
    world::tdefhuman savedHuman_;
    std::array<world::tdeftech, world::MaxTechnology + 1> savedTechs_;
    std::array<int32_t, 3> savedVolumes_{};
};

}  // namespace engine
