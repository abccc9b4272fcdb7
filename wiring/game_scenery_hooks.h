// The game flow's calls to the map scenery of the battlefield drawing: the terrain a map names and its animated
// ground items. The other scenery (insects, birds, waves, water colours) keeps the neutral default until the drawing
// keeps it.
#pragma once

#include <string_view>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "render/ground_layer.h"
#include "render/terrain_tiles.h"

namespace wiring {

class GameMapSceneryHooks final : public flow::MapSceneryHooks {
public:
    void SetTerrain(std::string_view path) override { render::SetTerrain(path); }
    void FreeAnimatedGround() override { render::FreeAnimGrounds(); }
    void SetAnimatedGround(const flow::AnimatedGroundItem& item, bool smallFile) override {
        render::SetAnimGround(item.slot, item.name, item.placeA, item.placeB, smallFile);
    }
    std::vector<flow::AnimatedGroundItem> AnimatedGround() override {
        std::vector<flow::AnimatedGroundItem> items;
        for (int32_t slot = 0; slot < render::AnimGroundSlots; ++slot)
            if (const render::tanimground* a = render::AnimGround(slot)) items.push_back({slot, a->name, a->x, a->y});
        return items;
    }
};

}  // namespace wiring
