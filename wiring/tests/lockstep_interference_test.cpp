// What one machine does between two ticks and its peers do not (the interface's questions, a drawing stream's
// draw) must leave the world as it was: a small battle run through the game tick gives the same hash at every tick
// with such calls between the ticks as without them. A draw of a lockstep stream between the ticks, which a peer
// would not make, parts the runs: the comparison sees what it must.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "render/render_state.h"
#include "tests/fixtures/simulation_test.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/imagined_properties.h"
#include "world/object_table.h"
#include "world/skills.h"
#include "world/world_hooks.h"

namespace wiring {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

class LockstepInterferenceTest : public fixtures::SimulationTest {
protected:
    void TearDown() override {
        UninstallGame();
        SimulationTest::TearDown();
    }

    // The hashes of 400 ticks of two squads that meet, with `between` called after every tick.
    std::vector<uint64_t> Run(const std::function<void()>& between) {
        UninstallGame();
        SimulationTest::TearDown();
        SimulationTest::SetUp();
        // The drawing's pools (shots, explosions, spots) as a game start leaves them.
        core::ResetCells(render::RenderStateCells());
        core::SeedRandomStreams(143);
        MakeBareMap(40, 30);
        std::vector<int32_t> west, east;
        // Rows shift by half a hex: a hex `c` columns into row y is (c + (y + 1) / 2, y).
        for (int32_t i = 0; i < 5; ++i) {
            const int32_t y = 5 + 4 * i, shift = (y + 1) / 2;
            west.push_back(Human({1, tiny::NationA, 6 + shift, y, 0}, i == 4 ? tiny::Engineer : tiny::Soldier)->id);
            east.push_back(Human({2, tiny::NationB, 30 + shift, y, 3}, i == 4 ? tiny::Scientist : tiny::Soldier)->id);
        }
        Vehicle({1, tiny::NationA, 14 + 12, 24, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        GameRunning = true;
        InstallGame(Mode::Headless);
        const auto move = [](const std::vector<int32_t>& units, int32_t x, int32_t y) {
            std::string list;
            for (int32_t n : units)
                list += (list.empty() ? "" : ",") + std::string(4 - std::to_string(n).size(), '0') + std::to_string(n);
            char text[200];
            std::snprintf(text, sizeof text, "000001>a%04zu:%s to:%04d,%04d ", units.size(), list.c_str(), x, y);
            CurrentWorldHooks().PostCommand(text);
        };
        std::vector<uint64_t> hashes;
        for (int32_t t = 1; t <= 400; ++t) {
            if (t == 2) {
                move(west, 30 + 8, 15);
                move(east, 8 + 8, 15);
            }
            flow::GameTick();
            hashes.push_back(flow::GameStateHash());
            between();
        }
        return hashes;
    }
};

TEST_F(LockstepInterferenceTest, TheInterfacesQuestionsAndADrawingStreamBetweenTicksLeaveEveryHash) {
    // The first run in a process sets up what the game's one-time installation keeps: it is not compared.
    Run([] {});
    const std::vector<uint64_t> plain = Run([] {});
    ASSERT_EQ(Run([] {}), plain) << "two runs without anything between the ticks part";
    ASSERT_EQ(plain.size(), 400u);
    ASSERT_NE(plain.front(), plain.back());
    struct Case {
        const char* what;
        std::function<void()> between;
        bool parts;
    };
    const auto someHuman = [] {
        for (tmapobject& o : TableObjects())
            if (auto* h = As<tclovek>(&o)) return h;
        return static_cast<tclovek*>(nullptr);
    };
    const Case cases[] = {
        {"what a unit would be as another class",
         [&] {
             if (tclovek* h = someHuman()) ImagineObjectProperties(h, h, tiny::Engineer);
         },
         false},
        {"a preview of a skill gain",
         [&] {
             if (tclovek* h = someHuman()) PreviewSkillGain(*h, 1, 5000);
         },
         false},
        {"a draw of the drawing's stream 4", [] { core::RandomStream4(100); }, false},
        {"a draw of the machine-local stream", [] { core::MachineLocalRandom(100); }, false},
        {"a draw of the unit simulation's stream 6", [] { core::RandomStream6(100); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint64_t> run = Run(c.between);
        if (c.parts) {
            EXPECT_NE(run, plain);
        } else {
            EXPECT_EQ(run, plain);
        }
    }
}

}  // namespace
}  // namespace wiring
