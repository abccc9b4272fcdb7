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

// Group tasks whose data is one number per slot.
class KeptGroupTasks : public GroupTaskStateHooks {
public:
    std::array<int32_t, GroupTaskSlots> handles{};
    std::array<int32_t, GroupTaskSlots> kinds{};
    std::array<int32_t, GroupTaskSlots> data{};
    int32_t mark = 0;

    int32_t TaskHandle(int32_t slot) override { return handles[static_cast<size_t>(slot)]; }
    int32_t TaskKind(int32_t slot) override { return kinds[static_cast<size_t>(slot)]; }
    void SetTask(int32_t slot, int32_t handle, int32_t kind) override {
        handles[static_cast<size_t>(slot)] = handle;
        kinds[static_cast<size_t>(slot)] = kind;
    }
    int32_t HighWaterMark() override { return mark; }
    void SetHighWaterMark(int32_t m) override { mark = m; }
    void McSaveTask(int32_t slot, GsWriter& w) override {
        w.WriteInt(data[static_cast<size_t>(slot)]);
        w.NewLine();
    }
    void McLoadTask(int32_t slot, int32_t, GsLoadContext& c) override {
        data[static_cast<size_t>(slot)] = c.reader.ReadInt();
    }
};

}  // namespace flow
