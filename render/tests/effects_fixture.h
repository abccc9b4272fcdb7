// The scene of the explosion, warp and ground spot tests: the overlay scene with thirteen explosion animations
// (entry e serves class e alone, three frames each), the aldurium sequence, the four crater sets of four frames and
// the footprints of building types 26 and 4. Every pool, rule and device the tests touch is put back afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/frame_encode.h"
#include "render/explosion_effects.h"
#include "render/ground_spots.h"
#include "render/tests/overlay_fixture.h"
#include "world/rules_buildings.h"
#include "world/rules_effects.h"

namespace render::testing {

// Every explosion sound asked for, in order.
class RecordingEffectSounds : public EffectSoundHooks {
public:
    struct Sound {
        std::string file;
        bool positioned = false;
        int32_t x = 0;
        int32_t y = 0;
    };
    std::vector<Sound> sounds;
    void PlayExplosionSound(std::string_view file, bool positioned, int32_t x, int32_t y) override {
        sounds.push_back({std::string(file), positioned, x, y});
    }
};

class EffectsScene : public OverlayScene {
protected:
    static constexpr int32_t AnimFrames = 3;

    void SetUp() override {
        MakeScene(20, 20, 0, 0, 320, 240);
        savedExplosions = world::DefExplosions;
        savedCount = world::ExplosionCount;
        savedShape26 = world::DefBuildings.building[26].shape;
        savedShape4 = world::DefBuildings.building[4].shape;
        world::ExplosionCount = ExplosionKinds;
        for (int32_t e = 1; e <= ExplosionKinds; ++e) {
            world::tdefexplosion& d = world::DefExplosions[size_t(e)];
            d = world::tdefexplosion{};
            d.name = "e" + std::to_string(e);
            d.speed = 1;
            d.type[size_t(e - 1)] = true;
            GeneralA("efects\\explosions\\" + d.name, AnimFrames);
        }
        for (int32_t step = 0; step < AlduriumSteps; ++step)
            GeneralFileA("efects\\sib\\sib_new_" + std::string(step < 10 ? "0" : "") + std::to_string(step) + ".gma",
                         2);
        for (const char* crater : {"craters_rocket", "craters_car", "craters_building_small", "craters_building_big"})
            GeneralA(std::string("efects\\craters\\") + crater, 4);
        world::DefBuildings.building[26].shape.entries = {{0, 0}, {1, 0}};
        world::DefBuildings.building[4].shape.entries = {{0, 0}, {1, 0}, {0, 1}};
        InitSpots();
        SetEffectSoundHooks(&sounds);
    }
    void TearDown() override {
        SetEffectSoundHooks(nullptr);
        RemoveExplosionStages();
        RemoveAllSpots();
        SpotCounter = 0;
        ClearExplosions();
        ClearWarpEffects();
        for (std::vector<std::string>& list : ExplosionSounds()) list.clear();
        world::DefExplosions = savedExplosions;
        world::ExplosionCount = savedCount;
        world::DefBuildings.building[26].shape = savedShape26;
        world::DefBuildings.building[4].shape = savedShape4;
        InitSpots();
        world::CurrentTick = 0;
        OverlayScene::TearDown();
    }

    // An 'A' set of `frames` frames loaded under its edition-free file name with its extension.
    const engine::TPicSet* GeneralFileA(const std::string& editionFree, int32_t frames) {
        const std::string name = EditionName(editionFree);
        std::vector<fixtures::SetFrame> list;
        for (int32_t i = 0; i < frames; ++i)
            list.push_back({4, 4, -2, -2, {}, engine::EncodeFrame('A', Square(4, uint8_t(i)))});
        pack.files[name] = fixtures::SetFile('A', list);
        engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
        engine::LoadPicSetFile(name, slot.set);
        return slot.set.get();
    }
    static const engine::TPicSet* Set(const std::string& editionFree) {
        const engine::AssetSlot* slot = engine::GeneralAsset(editionFree);
        return slot != nullptr ? slot->set.get() : nullptr;
    }
    // Makes the hex seen now (fog 0) or not.
    static void See(int32_t x, int32_t y, bool seen) { world::MapCell(x, y).fog = seen ? 1 : 2; }

    RecordingEffectSounds sounds;
    std::array<world::tdefexplosion, world::MaxExplosion + 1> savedExplosions;
    int32_t savedCount = 0;
    world::tshape savedShape26;
    world::tshape savedShape4;
};

}  // namespace render::testing
