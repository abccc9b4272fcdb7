#include "gameflow/flow_cells.h"

#include "engine/blit_depth.h"
#include "gameflow/area_sections.h"
#include "gameflow/game_state_file.h"
#include "gameflow/main_definitions.h"

namespace flow {
namespace {

using core::Hashed;
using core::HashOf;
using core::NotHashed;

const core::StateCell flowCells[] = {
    {"GroundPictureName", Hashed, [] { GroundPictureName.clear(); }, HashOf<GroundPictureName>},
    // The pack is unlinked by the end of the game; a reset only forgets it.
    {"GroundPakName", NotHashed, [] { GroundPakName.clear(); }, HashOf<GroundPakName>},
    // The water colour of the drawing, kept by the engine.
    {"WaterTintColor", NotHashed, [] { engine::WaterTintColor = 0; }, HashOf<engine::WaterTintColor>},
    {"AreaListActive", Hashed, [] { AreaListActive = 0; }, HashOf<AreaListActive>},
    {"AreaListLast", Hashed, [] { AreaListLast = 0; }, HashOf<AreaListLast>},
    // Set only while a load finishes, as the world's loading flag is while it reads.
    {"GameStateAfterLoad", Hashed, [] { GameStateAfterLoad = false; }, HashOf<GameStateAfterLoad>},
};

}  // namespace

std::span<const core::StateCell> FlowStateCells() {
    return flowCells;
}

}  // namespace flow
