/*
 * Defines the two switches and lists each in a cell marked Hashed, whose reset sets it back to
 * false and whose hash function is bound to that variable.
 */
#include "engine/engine_cells.h"

#include "engine/exclamation_switches.h"

namespace engine {

bool ExclamationsOff = false;
bool VideoExclamations = false;

namespace {

using core::Hashed;
using core::HashOf;

const core::StateCell engineCells[] = {
    {"ExclamationsOff", Hashed, [] { ExclamationsOff = false; }, HashOf<ExclamationsOff>},
    {"VideoExclamations", Hashed, [] { VideoExclamations = false; }, HashOf<VideoExclamations>},
};

}  // namespace

std::span<const core::StateCell> EngineStateCells() {
    return engineCells;
}

}  // namespace engine
