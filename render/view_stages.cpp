/*
 * Holds the one table of hooks through which the view frame reaches its drawing stages, and fills
 * it with neutral ones. ViewFrame calls its hooks without testing them, so a hook added to the
 * table needs a neutral version here as well. Installed hooks replace entries through the
 * reference from ViewStages.
 */
#include "render/view_stages.h"

#include "engine/coded_text.h"
#include "engine/layer_blit.h"
#include "engine/redraw_rects.h"
#include "world/game_state.h"

namespace render {

namespace {

ViewStageHooks NeutralStages() {
    ViewStageHooks s;
    auto none = [] {};
    s.initGround = none;
    s.startGround = none;
    s.resetGround = none;
    s.freeGround = none;
    s.createGroundLayer = none;
    // Even without a ground to draw, the queued rectangles are merged against the view and drained
    // into the engine's other list, so none stay behind for the next frame.
    s.redrawGround = [] {
        engine::MergeGrRects(world::GetViewRect());
        for (core::Rectangle r; engine::PopGrRect(r);) engine::AddOrRect(r);
    };
    s.copyGroundToObjectLayer = [](engine::TLayer* layer, const core::Rectangle& rect) {
        engine::fill_layer_rect(rect, layer, 0);
        if (layer->zOffset != 0) engine::clear_layer_zbuffer(layer, 0);
    };
    s.popDirtySector = [](core::Rectangle&) { return false; };
    // Gives 1 for every rectangle, whatever its place.
    s.getRectFog = [](const core::Rectangle&) { return 1; };
    s.updateObjectScreenPos = [](world::tmapobject&) {};
    s.makeHumanSprite = [](world::tclovek&, uint8_t) {};
    s.makeVehicleSprite = [](world::tvehicle&, uint8_t) {};
    s.makeBuildingSprite = [](world::tbuilding&, uint8_t) {};
    s.makeEnvironmentSprite = [](world::tenvelement&, uint8_t) {};
    s.makeCrateSprite = [](world::tmapobject&, uint8_t) {};
    s.makeCorpseSprite = [](world::tcorpse&, uint8_t) {};
    s.makeFlagSprite = [](world::tbattleflag&, uint8_t) {};
    s.animateHuman = [](world::tclovek&) {};
    s.animateVehicle = [](world::tvehicle&) {};
    // The callback is not called, so the caller receives no pictures.
    s.groundSpotPictures = [](const std::function<void(TRegPic*)>&) {};
    s.fogMemoryPictures = [](const std::function<void(TRegPic*)>&) {};
    s.clearFogObjects = none;
    s.initGameOverlays = none;
    s.startGameOverlays = none;
    s.resetGameOverlays = none;
    s.clearGameOverlays = none;
    s.restoreGameOverlays = none;
    s.drawGameOverlays = none;
    s.updateGameOverlays = none;
    s.clearExplosions = none;
    s.clearCommandMarkers = none;
    s.ageCommandMarkers = none;
    s.updateMinimap = [](bool) {};
    s.setTextOutColour = [] { engine::SetTextOutColour(); };
    return s;
}

}  // namespace

ViewStageHooks& ViewStages() {
    static ViewStageHooks stages = NeutralStages();
    return stages;
}

// Assigns into the same object, so references already taken from ViewStages stay valid but see
// neutral hooks.
void ResetViewStages() {
    ViewStages() = NeutralStages();
}

ViewStageHooks NeutralViewStages() {
    return NeutralStages();
}

}  // namespace render
