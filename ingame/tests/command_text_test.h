// The battlefield of the command text tests: the tiny rules on a bare 48 x 36 map, the player on side 1, the tick 42,
// the local command queue empty, the input and the scripts' switches at their start, and what was posted read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame/input/input_state.h"
#include "platform/scoped_hook.h"
#include "script/script_game_state.h"
#include "simulation/command_queue.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/object_table.h"

namespace ingame {

// The network's side of PostCommand in a multiplayer game: every text it was handed, in order.
class SentCommands final : public sim::SimHooks {
public:
    void NetSendCommand(std::string_view text) override { sent.emplace_back(text); }
    std::vector<std::string> sent;
};

class CommandTextTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(48, 36);
        sim::ClearCommandQueue();
        zorl::ClearScriptGameState();
        GameInput = {};
        world::PlayerSide = 1;
        world::CurrentTick = 42;
    }
    void TearDown() override {
        sim::ClearCommandQueue();
        zorl::ClearScriptGameState();
        GameInput = {};
        SimulationTest::TearDown();
    }

    // Every text posted to the local queue since the last call, in posting order.
    static std::vector<std::string> Posted() {
        std::vector<std::string> texts;
        sim::CommandText text;
        while (sim::TakeDueCommand(text)) texts.emplace_back(text.View());
        return texts;
    }

    // The object table's numbers used up to `number` - 1, so that the next object made gets `number`.
    static void SkipTo(int32_t number) {
        while (world::ObjectCount() < number - 1) ASSERT_TRUE(world::UseUpObjectNumber());
    }

    // A placed, selected human in slot `number` (off the map: only the selection is read).
    world::tclovek* Selected(int32_t number) {
        world::tclovek* h = Put<world::tclovek>(number, 1, 1, 1);
        if (h != nullptr) h->placed = h->selected = true;
        return h;
    }

    SentCommands net;
};

}  // namespace ingame
