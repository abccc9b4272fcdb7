// The state of the game that the scripts keep on their side and reach through the game variables: switches of the
// interface and of the unit orders, the stored values the end of the mission reads, the creation parameters of
// the next unit the creation built-ins make, and the difficulty.
#pragma once

#include <cstdint>

#include "script/values.h"
#include "world/object_records.h"

namespace zorl {

struct ScriptGameStateRecord {
    bool mpSelectMsg = false;  // every selection change posts a selection command
    bool mpWithScore = false;  // the multiplayer debriefing offers its score tab
    // The parameters of the next unit: the common head and one record for each kind. The building record's
    // `buildingType` holds a building kind, as the script gives it.
    world::tcreatehead uc;
    world::thumancreate hc;
    world::tvehiclecreate vc;
    world::tbuildingcreate bc;
    bool bcTread = true;  // the new building wears the ground under it
    // Any script values, kept as copies (owned by the record).
    tvar displayStrings{};
    tvar debugStrings{};
    tvar missionResult{};
    tvar gainedMedals{};
    tvar missingMedals{};
    bool appendOrders = false;  // every order built-in appends to the units' orders
    bool predictionEnabled = true;
    bool humanPrediction = false;
    bool inGameVideo = false;
    bool hideInterfaceAutomatically = true;
    bool interfaceHidden = false;
    bool stopTalking = false;
    bool endTheMissionAllowed = false;
    int32_t storedTick = 0;  // the script clock when the last dialogue or in-game sequence began
    bool dialogueSkipped = false;
    int32_t maxUndisplayedTicks = 15;  // most game ticks run before a frame must be drawn
    uint8_t difficulty = 2;            // 1..3
};
extern ScriptGameStateRecord ScriptGameState;

// The creation parameters back to their start: the common head (number 0, not placed, x and y -1, direction 0,
// side 1, nation 1, lives 1000; the identifier stays), the human's (name empty, sex 1, class 1, attributes 10 and
// 10, basic skills and additions 0, levels not experience, no gallery, last mission 0, no vehicle to enter, face
// seed 0, not crawling, speaker 64; importance, face number and aggressiveness stay), the vehicle's (chassis,
// engine, control and weapon 1, fuel or battery 100, no driver) and the building's (kind 1, level 0, a new base, no
// mason, laboratory kinds 1 and 1).
void InitUc();
void InitHc();
void InitVc();
void InitBc();

// Writes `difficulty` as the scripts do: the value's low byte, 0 becoming 1 and anything above 3 becoming 3.
void SetDifficulty(int32_t value);

// The mission start's reset of the scripts' side of the game: the game result back to none (through the script
// hooks), the eight multiplayer scores 0, the switches back to their start (multiplayer score,
// world frozen, in-game video and interface hidden off, prediction on, human prediction off, hide interface
// automatically on), the creation parameters initialised with `bc_tread` on and the dialogue not skipped, the
// mission result empty, the medals and the two string lists empty lists, the script clock offset 0, the tags
// emptied, the pause after speech (`SpeechPause`) set from the game speed before the speed index goes back to normal
// (half the ticks per second plus one for German speech in a single-player game, else 0).
void ResetScriptGameState();

// The whole record back to a fresh start, its values released (the table of game state's reset).
void ClearScriptGameState();

}  // namespace zorl
