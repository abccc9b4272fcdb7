// Fakes of the seams of the later world sections (the drawing's effects and wind, the computer players' group
// tasks, the interface's unit groups) that keep what a load hands them and give it back to the writer, recording the
// clears and the references registered.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gameflow/deferred_refs.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_writer.h"

namespace flow {

class KeptEffects : public EffectStateHooks {
public:
    std::vector<MissileRecord> missiles;
    std::vector<ExplosionRecord> explosions;
    std::vector<GroundSpotRecord> spots;
    std::vector<LaserBeamRecord> beams;
    std::vector<LapserRecord> lapsers;
    std::vector<std::string> clears;
    // The places of the time-lapser effects' two references, each registered with the load's references.
    std::vector<std::array<world::ObjectRef, 2>> lapserRefs;

    void ClearMissiles() override { clears.push_back("missiles"), missiles.clear(); }
    std::vector<MissileRecord> SavedMissiles() override { return missiles; }
    void LoadMissile(const MissileRecord& r, DeferredRefs&) override { missiles.push_back(r); }
    void ClearExplosions() override { clears.push_back("explosions"), explosions.clear(); }
    std::vector<ExplosionRecord> SavedExplosions() override { return explosions; }
    void LoadExplosion(const ExplosionRecord& r, DeferredRefs&) override { explosions.push_back(r); }
    void ClearGroundSpots() override { clears.push_back("spots"), spots.clear(); }
    std::vector<GroundSpotRecord> SavedGroundSpots() override { return spots; }
    void LoadGroundSpot(const GroundSpotRecord& r, DeferredRefs&) override { spots.push_back(r); }
    void ClearLaserBeams() override { clears.push_back("beams"), beams.clear(); }
    std::vector<LaserBeamRecord> SavedLaserBeams() override { return beams; }
    void LoadLaserBeam(const LaserBeamRecord& r, DeferredRefs&) override { beams.push_back(r); }
    void ClearLapserEffects() override { clears.push_back("lapsers"), lapsers.clear(), lapserRefs.clear(); }
    std::vector<LapserRecord> SavedLapserEffects() override { return lapsers; }
    void LoadLapserEffect(const LapserRecord& r, DeferredRefs& refs) override {
        lapsers.push_back(r);
        lapserRefs.reserve(MaxLapserEffects);  // the places stay where they are until the references are resolved
        std::array<world::ObjectRef, 2>& places = lapserRefs.emplace_back();
        refs.Add(r[0], &places[0]);
        refs.Add(r[1], &places[1]);
    }
};

class KeptWind : public WindHooks {
public:
    WindRecord wind;
    WindRecord GetWind() override { return wind; }
    void SetWind(const WindRecord& w) override { wind = w; }
};

}  // namespace flow
