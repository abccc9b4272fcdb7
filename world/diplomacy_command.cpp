/*
 * Turns a change of attitude into one command line for PostCommand: tick 1234567 with sides 1 and
 * 2 and attitude 0 gives "234567>+0001 0002 0000 ".
 */
#include "world/diplomacy_command.h"

#include <string>

#include "world/command_fields.h"
#include "world/game_state.h"
#include "world/world_hooks.h"

namespace world {

namespace {

constexpr int32_t CommandTickModulus = 1000000;

}  // namespace

void QueueDiplomacyCommand(int32_t sideA, int32_t sideB, int32_t attitude) {
    std::string text = ZeroPadInt6(CurrentTick % CommandTickModulus);
    text += ">+";
    for (const int32_t value : {sideA, sideB, attitude}) {
        text += ZeroPadWord4(value);
        text += ' ';
    }
    CurrentWorldHooks().PostCommand(text);
}

}  // namespace world
