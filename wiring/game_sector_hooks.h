// The game flow's calls to the screen sectors of the battlefield drawing: the map loader rebuilds the grid when
// none exists, the game's clean-up frees it with the map, and the game state names the sectors' side file, which
// holds nothing.
#pragma once

#include "gameflow/flow_hooks.h"
#include "render/screen_sectors.h"

namespace wiring {

class GameScreenSectorHooks final : public flow::ScreenSectorHooks {
public:
    bool SectorsReady() override { return render::SectorsReady(); }
    void FreeSectorsAndReset() override { render::FreeSectorsAndReset(); }
    void FreeSectors() override { render::FreeSectorGrid(); }
    void SaveSectors(std::string_view path) override { render::SaveSectors(path); }
    void LoadSectors(std::string_view path) override { render::LoadSectors(path); }
};

}  // namespace wiring
