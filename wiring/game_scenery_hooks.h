// The game flow's calls to the map scenery of the battlefield drawing: the terrain a map names and its animated
// ground items, the birds, the wanted waves and the water colours. The insects keep the neutral default until the
// drawing keeps them.
#pragma once

#include <string_view>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "render/birds.h"
#include "render/ground_layer.h"
#include "render/terrain_tiles.h"
#include "render/waves.h"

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
    flow::BirdsState GetBirdsState() override {
        flow::BirdsState state;
        render::GetBirdsState(state.wanted, state.secondKindPercent);
        return state;
    }
    void SetBirdsState(const flow::BirdsState& state) override {
        render::SetBirdsState(state.wanted, state.secondKindPercent);
    }
    int32_t WaveCount() override { return render::WantedWaves(); }
    void SetWaveCount(int32_t count) override { render::SetWantedWaves(count); }
    flow::WaterColours GetWaterColours() override {
        const render::WaveColour& t = render::WaveTint();
        return {t.divisor, t.colour, t.value2, t.colour3};
    }
    void SetWaterColours(const flow::WaterColours& colours) override {
        render::WaveTint() = {colours.colour2, colours.value1, colours.colour3, colours.value2};
    }
};

}  // namespace wiring
