/*
 * Builds the neutral table of overlay callbacks and keeps the text device now in use. The table is
 * one shared object that starts with a do-nothing function in each member, so the pass can call a
 * step without testing it first. The device is reached through a pointer that falls back to a
 * built-in neutral object, so a caller gets a usable reference with nothing installed.
 */
#include "render/overlay_stages.h"

namespace render {

namespace {

OverlayTextLayers gNeutralLayers;
// Not owned: whoever installs a device must pass nil to SetOverlayTextLayers before destroying it,
// or CurrentOverlayTextLayers returns a dangling reference.
OverlayTextLayers* gLayers = &gNeutralLayers;

}  // namespace

OverlayStages NeutralOverlayStages() {
    OverlayStages s;
    auto none = [] {};
    // A new member without parameters or result must be added to this list. One left out stays an
    // empty std::function, and calling that throws std::bad_function_call.
    for (std::function<void()>* step : {&s.loadLaserPictures,
                                        &s.setUpBirds,
                                        &s.clearWaves,
                                        &s.clearLasers,
                                        &s.clearTimeLapseShimmers,
                                        &s.clearContaminationShimmers,
                                        &s.clearLinkLines,
                                        &s.clearWarpEffects,
                                        &s.clearBirds,
                                        &s.clearShots,
                                        &s.stepWaves,
                                        &s.stepExplosions,
                                        &s.stepShots,
                                        &s.stepLasers,
                                        &s.stepTimeLapseShimmers,
                                        &s.stepContaminationShimmers,
                                        &s.stepLinkLines,
                                        &s.stepWarpEffects,
                                        &s.stepBirds,
                                        &s.drawWaves,
                                        &s.drawLasers,
                                        &s.drawLinkLines,
                                        &s.drawShots,
                                        &s.drawExplosions,
                                        &s.drawTimeLapseShimmers,
                                        &s.drawContaminationShimmers,
                                        &s.drawWarpEffects,
                                        &s.drawBirds,
                                        &s.drawClickMarkers,
                                        &s.drawSelectionBox})
        *step = none;
    s.startBirds = [](const core::Rectangle&) {};
    s.waveRect = [](int32_t) { return core::NoneRect; };
    s.detectionLogo = [](world::tmapobject&) {};
    s.vehicleFire = [](world::tvehicle&) {};
    s.smokePuffs = [](world::tvehicle&) {};
    s.buildingAnimParts = [](world::tbuilding&) {};
    s.humanMarks = [](world::tclovek&) {};
    s.vehicleMarks = [](world::tvehicle&) {};
    s.buildingMarks = [](world::tbuilding&) {};
    s.drawSpeakerFace = [](engine::TLayer*, world::tclovek&, int32_t, int32_t, int32_t) {};
    return s;
}

OverlayStages& OverlayStageTable() {
    // Built on the first call, so code that runs during static initialisation in another unit can
    // already set its steps.
    static OverlayStages stages = NeutralOverlayStages();
    return stages;
}

void ResetOverlayStages() {
    // Assigns into the same table, so references to it stay valid. It must not run from inside a
    // step, because the assignment destroys the function being executed.
    OverlayStageTable() = NeutralOverlayStages();
}

void OverlayTextLayers::SetDialogueLayer(int32_t, const std::u16string*) {}
void OverlayTextLayers::SetMessageLayer(int32_t, const std::u16string*) {}
engine::TLayer* OverlayTextLayers::FacePicture() {
    return nullptr;
}
void OverlayTextLayers::ShowFaceLayer(bool) {}
void OverlayTextLayers::ShowMeterLayers(bool) {}

OverlayTextLayers& CurrentOverlayTextLayers() {
    return *gLayers;
}

void SetOverlayTextLayers(OverlayTextLayers* layers) {
    gLayers = layers != nullptr ? layers : &gNeutralLayers;
}

}  // namespace render
