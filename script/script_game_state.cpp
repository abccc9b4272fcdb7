/*
 * Keeps the record of the scripts' side of the game and puts it back to its start in two ways. One
 * function for each kind of creation parameters holds the start values, shared by the fresh
 * record, the Init calls and the mission reset. ResetScriptGameState resets chosen fields along
 * with state outside the record, such as the clock offset and the tags. ClearScriptGameState
 * replaces the record as a whole.
 */
#include "script/script_game_state.h"

#include "core/pak.h"
#include "script/builtins_interface.h"
#include "script/script_events.h"
#include "script/script_hooks.h"
#include "script/script_tags.h"
#include "script/threads.h"
#include "world/game_state.h"

namespace zorl {

namespace {

void InitCreateheadParams(world::tcreatehead& uc) {
    uc.id = 0;
    uc.placed = false;
    uc.x = -1;
    uc.y = -1;
    uc.dir = 0;
    uc.side = 1;
    uc.nation = 1;
    uc.lives = 1000;
}

void InitHumancreateParams(world::thumancreate& hc) {
    hc.name.clear();
    hc.gender = 1;
    hc.humanClass = 1;
    // The two attributes are at indexes 1 and 2; index 0 is not written.
    hc.attributes[1] = 10;
    hc.attributes[2] = 10;
    hc.baseSkills.Fill(0);
    hc.skills.Fill(0);
    hc.skillsAreExperience = false;
    hc.faceSource = 0;
    hc.galleryName.clear();
    hc.lastMission = 0;
    hc.container = nullptr;
    hc.faceSeed = 0;
    hc.crawl = false;
    hc.speaker = 64;
}

void InitVehiclecreateParams(world::tvehiclecreate& vc) {
    vc.chassis = 1;
    vc.engine = 1;
    vc.control = 1;
    vc.weapon = 1;
    vc.energyStore = 100;
    vc.driver = nullptr;
}

void InitBuildingcreateParams(world::tbuildingcreate& bc) {
    bc.buildingType = 1;
    bc.level = 0;
    bc.baseNumber = -1;
    bc.mason = nullptr;
    bc.labPartA = 1;
    bc.labPartB = 1;
}

// A fresh record: the switches at their start and the creation parameters initialised.
ScriptGameStateRecord FreshScriptGameState() {
    ScriptGameStateRecord s;
    InitCreateheadParams(s.uc);
    InitHumancreateParams(s.hc);
    InitVehiclecreateParams(s.vc);
    InitBuildingcreateParams(s.bc);
    return s;
}

}  // namespace

ScriptGameStateRecord ScriptGameState = FreshScriptGameState();

void InitUc() {
    InitCreateheadParams(ScriptGameState.uc);
}

void InitHc() {
    InitHumancreateParams(ScriptGameState.hc);
}

void InitVc() {
    InitVehiclecreateParams(ScriptGameState.vc);
}

void InitBc() {
    InitBuildingcreateParams(ScriptGameState.bc);
}

void SetDifficulty(int32_t value) {
    // Only the low byte counts: 256 becomes 0 and so 1, 258 gives 2, and -1 becomes 255 and so 3.
    const uint8_t byte = static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
    ScriptGameState.difficulty = byte == 0 ? uint8_t{1} : (byte > 3 ? uint8_t{3} : byte);
}

// Not a full reset: mpSelectMsg, appendOrders, stopTalking, endTheMissionAllowed, storedTick,
// maxUndisplayedTicks and difficulty keep their values. ClearScriptGameState puts those back too.
void ResetScriptGameState() {
    ScriptGameStateRecord& s = ScriptGameState;
    CurrentScriptHooks().ResetGameResult();
    MultiplayerScores.fill(0);
    s.mpWithScore = false;
    world::WorldFrozen = false;
    s.inGameVideo = false;
    s.interfaceHidden = false;
    s.predictionEnabled = true;
    s.humanPrediction = false;
    s.hideInterfaceAutomatically = true;

    InitUc();
    InitHc();
    InitVc();
    InitBc();
    s.bcTread = true;
    s.dialogueSkipped = false;

    finalize_var(s.missionResult);
    set_var_empty_list(s.gainedMedals);
    set_var_empty_list(s.missingMedals);
    ScriptClockOffset = 0;
    set_var_empty_list(s.debugStrings);
    set_var_empty_list(s.displayStrings);

    ZORL_clear_tags();

    // The pause after a spoken line: half a second of game ticks, for German speech in a single-player game only.
    SpeechPause = 0;
    if (!world::MultiplayerGame && core::LanguageCode() == "#GER")
        SpeechPause = static_cast<uint16_t>(world::GameSpeedTicksPerSecond() / 2 + 1);

    world::GameSpeedIndex = world::NormalGameSpeedIndex;
}

void ClearScriptGameState() {
    ScriptGameStateRecord& s = ScriptGameState;
    // The values are released before the assignment overwrites them. A tvar added to the record
    // has to join this list.
    for (tvar* v : {&s.displayStrings, &s.debugStrings, &s.missionResult, &s.gainedMedals, &s.missingMedals})
        finalize_var(*v);
    s = FreshScriptGameState();
}

}  // namespace zorl
