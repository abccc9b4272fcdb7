// The stages of the game view that other parts of the battlefield drawing provide: the ground layer, the screen
// sectors, the sprite makers and the animation steps, fog memories, ground spots, overlays, explosions, click
// markers and the minimap. Each stage starts neutral (the view then draws black ground and no objects' pixels); the
// part that builds a stage sets it in this table. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/rect.h"
#include "engine/layer.h"
#include "world/object_records.h"

namespace render {

class TRegPic;

struct ViewStageHooks {
    // ---- The ground layer
    std::function<void()> initGround;
    std::function<void()> startGround;
    std::function<void()> resetGround;
    std::function<void()> freeGround;
    std::function<void()> createGroundLayer;
    // Neutral: the ground redraw rectangles go to the object layer's queue as they are (the ground is black).
    std::function<void()> redrawGround;
    // Pastes the ground with its depth into the object layer inside the layer's clip (view pixels). Neutral: black
    // pixels and depth 0.
    std::function<void(engine::TLayer* objectLayer, const core::Rectangle& viewRect)> copyGroundToObjectLayer;
    // ---- The screen sectors
    // Takes a dirty sector's rectangle (map pixels); neutral: none.
    std::function<bool(core::Rectangle& rect)> popDirtySector;
    // The fog of a rectangle; neutral: 1.
    std::function<int32_t(const core::Rectangle& rect)> getRectFog;
    // ---- The sprite makers and the animation steps
    std::function<void(world::tmapobject& object)> updateObjectScreenPos;
    std::function<void(world::tclovek& human, uint8_t mode)> makeHumanSprite;
    std::function<void(world::tvehicle& vehicle, uint8_t mode)> makeVehicleSprite;
    std::function<void(world::tbuilding& building, uint8_t mode)> makeBuildingSprite;
    std::function<void(world::tenvelement& element, uint8_t mode)> makeEnvironmentSprite;
    std::function<void(world::tmapobject& crate, uint8_t mode)> makeCrateSprite;
    std::function<void(world::tcorpse& corpse, uint8_t mode)> makeCorpseSprite;
    std::function<void(world::tbattleflag& flag, uint8_t mode)> makeFlagSprite;
    std::function<void(world::tclovek& human)> animateHuman;
    std::function<void(world::tvehicle& vehicle)> animateVehicle;
    // ---- Ground spots and fog memories: make this frame's pictures, in slot (memory) order, and hand each over.
    std::function<void(const std::function<void(TRegPic* pic)>& add)> groundSpotPictures;
    std::function<void(const std::function<void(TRegPic* pic)>& add)> fogMemoryPictures;
    std::function<void()> clearFogObjects;
    // ---- Overlays
    std::function<void()> initGameOverlays;
    std::function<void()> startGameOverlays;
    std::function<void()> resetGameOverlays;
    std::function<void()> clearGameOverlays;
    std::function<void()> restoreGameOverlays;
    std::function<void()> drawGameOverlays;
    std::function<void()> updateGameOverlays;
    // ---- Explosions, click markers, the minimap
    std::function<void()> clearExplosions;
    std::function<void()> clearCommandMarkers;
    std::function<void()> ageCommandMarkers;
    std::function<void(bool force)> updateMinimap;
    // The default text output colour (engine::SetTextOutColour, which needs the fonts).
    std::function<void()> setTextOutColour;
};

// The table; every member set (the neutral stages) at start and after ResetViewStages.
ViewStageHooks& ViewStages();
// Every stage back to neutral.
void ResetViewStages();
// The neutral stages, for a part that puts its own stage back.
ViewStageHooks NeutralViewStages();

}  // namespace render
