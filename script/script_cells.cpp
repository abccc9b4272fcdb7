#include "script/script_cells.h"

#include <cstdint>

#include "script/builtins_explosions.h"
#include "script/builtins_interface.h"
#include "script/builtins_results.h"
#include "script/mission_result.h"
#include "script/mission_texts.h"
#include "script/objectives.h"
#include "script/saved_script_state.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_state.h"
#include "script/script_tags.h"
#include "script/threads.h"
#include "script/unit_names.h"

namespace zorl {

namespace {

using core::Hashed;
using core::HashOf;
using core::StateHasher;

// Only the live threads are state: a thread that ended this tick stays in the list until the next sweep, and a saved
// game holds the live ones alone.

// A marked thread goes in as its place among the live threads (1 the first), 0 for none or an ended one.
void HashThreadPlace(StateHasher& h, const tscriptthread* marked) {
    int32_t place = 0;
    int32_t k = 0;
    for (const tscriptthread* t = ThreadList; t != nullptr && place == 0; t = t->next) {
        if (!t->live) continue;
        ++k;
        if (t == marked) place = k;
    }
    h.Add(place);
}

void HashInterruptedThread(StateHasher& h) {
    HashThreadPlace(h, InterruptedThread);
}

void HashExclusiveThread(StateHasher& h) {
    HashThreadPlace(h, ExclusiveThread);
}

// Values go in as their saved lines, which tell every value apart.
void HashSavedValue(StateHasher& h, const tvar& v) {
    std::string lines;
    AppendValueLines(lines, v);
    h.Add(lines);
}

void HashScriptVariables(StateHasher& h) {
    const ScriptVariableArrays& vars = ScriptVariables();
    for (const std::vector<tvar>* values : {&vars.global, &vars.exported, &vars.module}) {
        h.Add(static_cast<uint32_t>(values->size()));
        for (const tvar& v : *values) HashSavedValue(h, v);
    }
}

// A thread's owner goes in as the entry address of its block (-1 for none).
void HashScriptThreads(StateHasher& h) {
    for (const tscriptthread* t = ThreadList; t != nullptr; t = t->next) {
        if (!t->live) continue;
        h.Add(t->live, t->ip, t->waitKind, t->waitTicks, t->waitHandle, t->sync,
              t->owner != nullptr ? t->owner->entry : int32_t{-1}, t->paramDepth, t->evalDepth, t->callDepth);
        HashSavedValue(h, t->R);
        for (int32_t k = 0; k < t->paramDepth; ++k) HashSavedValue(h, t->P[static_cast<size_t>(k)]);
        for (int32_t k = 0; k < t->evalDepth; ++k) HashSavedValue(h, t->E[static_cast<size_t>(k)]);
        for (int32_t k = 0; k < t->callDepth; ++k) h.Add(t->C[static_cast<size_t>(k)]);
    }
}

void HashScriptTags(StateHasher& h) {
    h.Add(static_cast<uint32_t>(ScriptTags().size()));
    for (const ScriptTag& tag : ScriptTags()) h.Add(tag.key, tag.value);
}

void HashUnitNames(StateHasher& h) {
    const std::vector<UnitName>& names = UnitNameList();
    h.Add(static_cast<uint32_t>(names.size()));
    for (const UnitName& name : names) h.Add(name.ident, name.number);
}

// A script value goes in as its kind and its text form.
void HashScriptValue(StateHasher& h, const tvar& v) {
    h.Add(static_cast<uint8_t>(v.kind), var_to_string(v));
}

// The result a script declared. A multiplayer game ends on every machine at the same tick, but each machine's script
// tells its own player whether the player won: the two multiplayer codes hash alike, as the game's end.
void HashMissionResult(StateHasher& h, const tvar& result) {
    if (result.kind == VarKind::List && result.first != nullptr) {
        const int32_t code = var_to_int(result.first->value);
        if (code == MissionResultCode::MultiplayerVictory || code == MissionResultCode::MultiplayerDefeat) {
            h.Add(int32_t{MissionResultCode::MultiplayerDefeat});
            return;
        }
    }
    HashScriptValue(h, result);
}

void HashScriptGameState(StateHasher& h) {
    const ScriptGameStateRecord& s = ScriptGameState;
    h.Add(s.mpSelectMsg, s.mpWithScore, s.bcTread, s.appendOrders, s.predictionEnabled, s.humanPrediction,
          s.inGameVideo, s.hideInterfaceAutomatically, s.interfaceHidden, s.stopTalking, s.endTheMissionAllowed,
          s.storedTick, s.dialogueSkipped, s.maxUndisplayedTicks, s.difficulty);
    const world::tcreatehead& uc = s.uc;
    h.Add(uc.id, uc.placed, uc.ident.str(), uc.x, uc.y, uc.dir, uc.side, uc.nation, uc.lives);
    const world::thumancreate& hc = s.hc;
    h.Add(hc.name, hc.gender, hc.humanClass, hc.importance, hc.faceSource, hc.galleryName, hc.faceIndex, hc.faceSeed,
          hc.attributes, hc.baseSkills, hc.skills, hc.skillsAreExperience, hc.lastMission, hc.aggressivity,
          hc.container ? hc.container->id : int16_t{0}, hc.crawl, hc.speaker);
    const world::tvehiclecreate& vc = s.vc;
    h.Add(vc.chassis, vc.engine, vc.control, vc.weapon, vc.energyStore, vc.driver ? vc.driver->id : int16_t{0});
    const world::tbuildingcreate& bc = s.bc;
    h.Add(bc.buildingType, bc.level, bc.baseNumber, bc.mason ? bc.mason->id : int16_t{0}, bc.labPartA, bc.labPartB);
    HashScriptValue(h, s.displayStrings);
    HashScriptValue(h, s.debugStrings);
    HashMissionResult(h, s.missionResult);
    HashScriptValue(h, s.gainedMedals);
    HashScriptValue(h, s.missingMedals);
}

// What the script changes in the installed image: each block's enabled flag and mark, in the image's order (the
// starting and final blocks, the triggers, the handlers by event); a missing block goes in as its absence.
void HashScriptBlock(StateHasher& h, const ScriptBlock* block) {
    h.Add(block != nullptr);
    if (block != nullptr) h.Add(block->enabled, block->mark);
}

void HashScriptBlocks(StateHasher& h) {
    const CodeImage& image = ScriptImage();
    HashScriptBlock(h, image.startingBlock.get());
    HashScriptBlock(h, image.finalBlock.get());
    h.Add(static_cast<uint32_t>(image.triggers.size()));
    for (const std::unique_ptr<ScriptBlock>& trigger : image.triggers) HashScriptBlock(h, trigger.get());
    for (const std::unique_ptr<ScriptBlock>& handler : image.handlers) HashScriptBlock(h, handler.get());
}

const core::StateCell scriptCells[] = {
    {"ScriptsLoaded", Hashed, [] { ScriptsLoaded = false; }, HashOf<ScriptsLoaded>},
    {"FirstTickDone", Hashed, [] { FirstTickDone = false; }, HashOf<FirstTickDone>},
    {"ScriptClockOffset", Hashed, [] { ScriptClockOffset = 0; }, HashOf<ScriptClockOffset>},
    {"InterruptedThread", Hashed, [] { InterruptedThread = nullptr; }, HashInterruptedThread},
    {"ExclusiveThread", Hashed, [] { ExclusiveThread = nullptr; }, HashExclusiveThread},
    {"ScriptThreads", Hashed, ZORL_free_threads, HashScriptThreads},
    {"ScriptVariables", Hashed, FreeScriptVariables, HashScriptVariables},
    {"ScriptTags", Hashed, ZORL_clear_tags, HashScriptTags},
    {"UnitNames", Hashed, ZORL_free_unit_names, HashUnitNames},
    {"ScriptGameState", Hashed, ClearScriptGameState, HashScriptGameState},
    {"ObjectiveList", Hashed, [] { ObjectiveList.clear(); }, HashOf<ObjectiveList>},
    {"ObjectivesDisplay", Hashed, [] { ObjectivesDisplay.clear(); }, HashOf<ObjectivesDisplay>},
    {"MultiplayerScores", Hashed, [] { MultiplayerScores.fill(0); }, HashOf<MultiplayerScores>},
    {"MultiplayerSettings", Hashed, [] { MultiplayerSettings.fill(0); }, HashOf<MultiplayerSettings>},
    {"PendingMapChange", Hashed, [] { PendingMapChange.clear(); }, HashOf<PendingMapChange>},
    {"ChangeMapRequested", Hashed, [] { ChangeMapRequested = false; }, HashOf<ChangeMapRequested>},
    {"AlduriteRocketTargets", Hashed, [] { AlduriteRocketTargets.fill(0); }, HashOf<AlduriteRocketTargets>},
    // The mission's texts in this machine's language.
    {"MissionTexts", core::NotHashed, [] { MissionTexts = nullptr; }, nullptr},
    // Whether this machine loaded the game; only the medal screen reads it.
    {"SavedAndLoaded", core::NotHashed, [] { SavedAndLoaded = false; }, HashOf<SavedAndLoaded>},
    // Last: letting the image go frees what the cells above hold, which they have already let go.
    {"ScriptBlocks", Hashed, FreeCodeImage, HashScriptBlocks},
};

}  // namespace

std::span<const core::StateCell> ScriptStateCells() {
    return scriptCells;
}

}  // namespace zorl
