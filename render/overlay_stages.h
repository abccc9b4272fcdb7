// The steps of the overlay pass that other parts of the battlefield drawing and the in-game interface provide: the
// battle effects (water waves, explosions, shots, lasers, shimmers, link lines, warp effects, birds), the marks of
// each object (detection logos, fire and smoke, animated building parts, status marks), the click markers, the
// drag box and the speaker's portrait. Every member starts neutral: it does nothing (a wave has no rectangle, no
// portrait is drawn). The part that builds a step sets its member; ResetOverlayStages puts them all back.
//
// The text and meter layers of the game screen are a device of the interface (OverlayTextLayers): until the
// interface installs one, nothing is shown. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/rect.h"
#include "engine/layer.h"
#include "world/object_records.h"

namespace render {

struct OverlayStages {
    // ---- Set-up of the view for a map (InitGameOverlays, StartGameOverlays, ResetGameOverlays)
    std::function<void()> loadLaserPictures;
    std::function<void()> setUpBirds;
    // The birds fly over the map's pixel bounds.
    std::function<void(const core::Rectangle& mapBounds)> startBirds;
    std::function<void()> clearWaves;
    std::function<void()> clearLasers;
    std::function<void()> clearTimeLapseShimmers;
    std::function<void()> clearContaminationShimmers;
    std::function<void()> clearLinkLines;
    std::function<void()> clearWarpEffects;
    std::function<void()> clearBirds;
    std::function<void()> clearShots;
    // ---- Once per game tick, in UpdateGameOverlays' order
    std::function<void()> stepWaves;
    std::function<void()> stepExplosions;
    std::function<void()> stepShots;
    std::function<void()> stepLasers;
    std::function<void()> stepTimeLapseShimmers;
    std::function<void()> stepContaminationShimmers;
    std::function<void()> stepLinkLines;
    std::function<void()> stepWarpEffects;
    std::function<void()> stepBirds;
    // ---- Once per display frame, each registering its overlay items
    std::function<void()> drawWaves;
    // The rectangle (view pixels) wave n covers, without drawing it; neutral: the none rectangle.
    std::function<core::Rectangle(int32_t wave)> waveRect;
    // First hex walk, for each object visited: its detection logo, then a vehicle's fire and smoke puffs or a
    // building's animated parts.
    std::function<void(world::tmapobject& object)> detectionLogo;
    std::function<void(world::tvehicle& vehicle)> vehicleFire;
    std::function<void(world::tvehicle& vehicle)> smokePuffs;
    std::function<void(world::tbuilding& building)> buildingAnimParts;
    std::function<void()> drawLasers;
    std::function<void()> drawLinkLines;
    std::function<void()> drawShots;
    std::function<void()> drawExplosions;
    std::function<void()> drawTimeLapseShimmers;
    std::function<void()> drawContaminationShimmers;
    std::function<void()> drawWarpEffects;
    std::function<void()> drawBirds;
    std::function<void()> drawClickMarkers;
    // Second hex walk: the status marks of each object visited.
    std::function<void(world::tclovek& human)> humanMarks;
    std::function<void(world::tvehicle& vehicle)> vehicleMarks;
    std::function<void(world::tbuilding& building)> buildingMarks;
    // The area-selection box of the command input.
    std::function<void()> drawSelectionBox;
    // Draws the speaking human's portrait into the face picture with the talking animation's mouth, eye and brow
    // states. Neutral: the picture stays as it is.
    std::function<void(engine::TLayer* face, world::tclovek& speaker, int32_t mouth, int32_t eyes, int32_t brow)>
        drawSpeakerFace;
};

// Every member at its neutral step; what a part that unbuilds its steps puts back.
OverlayStages NeutralOverlayStages();
// The table; every member set (neutral) at start and after ResetOverlayStages.
OverlayStages& OverlayStageTable();
void ResetOverlayStages();

// The layers of the game screen the overlay pass fills and shows: seven dialogue lines, fifteen message lines, the
// speaker's face and the three meters. The neutral device shows nothing and has no face picture.
inline constexpr int32_t DialogueLayerCount = 7;
inline constexpr int32_t MessageLayerCount = 15;

class OverlayTextLayers {
public:
    virtual ~OverlayTextLayers() = default;
    // Shows the dialogue (0..6) or message (0..14) text layer with the text; nil hides it.
    virtual void SetDialogueLayer(int32_t layer, const std::u16string* text);
    virtual void SetMessageLayer(int32_t layer, const std::u16string* text);
    // The picture of the face layer; nil when there is none.
    virtual engine::TLayer* FacePicture();
    virtual void ShowFaceLayer(bool shown);
    virtual void ShowMeterLayers(bool shown);
};
OverlayTextLayers& CurrentOverlayTextLayers();
// Nil restores the neutral device.
void SetOverlayTextLayers(OverlayTextLayers* layers);

}  // namespace render
