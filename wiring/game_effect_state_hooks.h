// The game flow's saved sections of the battlefield drawing's effects: each member forwards to the effect's pool.
// The effects not built yet keep the game flow's neutral default (nothing saved, nothing kept).
#pragma once

#include "gameflow/flow_hooks.h"
#include "render/explosion_effects.h"
#include "render/flying_shots.h"
#include "render/ground_spots.h"
#include "render/laser_beams.h"
#include "render/shimmers.h"

namespace wiring {

class GameEffectStateHooks final : public flow::EffectStateHooks {
public:
    // ---- "MISSILES": the loaded shots go into free slots
    void ClearMissiles() override { render::ClearShots(); }
    std::vector<flow::MissileRecord> SavedMissiles() override { return render::SavedShots(); }
    void LoadMissile(const flow::MissileRecord& record, flow::DeferredRefs&) override { render::LoadShot(record); }
    // ---- "EXPLOSIONS"
    void ClearExplosions() override { render::ClearExplosions(); }
    std::vector<flow::ExplosionRecord> SavedExplosions() override { return render::SavedExplosions(); }
    void LoadExplosion(const flow::ExplosionRecord& record, flow::DeferredRefs&) override {
        render::LoadExplosion(record);
    }
    // ---- "CRATERS_NEW"
    void ClearGroundSpots() override { render::RemoveAllSpots(); }
    std::vector<flow::GroundSpotRecord> SavedGroundSpots() override { return render::SavedSpots(); }
    void LoadGroundSpot(const flow::GroundSpotRecord& record, flow::DeferredRefs&) override {
        render::LoadSpot(record);
    }
    // ---- "LAPSER_EFECTS": x, y, picture and countdown of each time-lapse shimmer
    void ClearLapserEffects() override { render::ClearTimeLapsers(); }
    std::vector<flow::LapserRecord> SavedLapserEffects() override {
        std::vector<flow::LapserRecord> records;
        for (int32_t n = 0; n < render::TimeLapserCount(); ++n) {
            const render::Shimmer s = render::GetTimeLapser(n);
            records.push_back({s.x, s.y, s.picture, s.countdown});
        }
        return records;
    }
    void LoadLapserEffect(const flow::LapserRecord& record, flow::DeferredRefs&) override {
        render::LoadTimeLapser(record[0], record[1], uint8_t(record[2]), uint8_t(record[3]));
    }
    // ---- "LASER_EFECTS"
    void ClearLaserBeams() override { render::ClearLasers(); }
    std::vector<flow::LaserBeamRecord> SavedLaserBeams() override { return render::SavedLasers(); }
    void LoadLaserBeam(const flow::LaserBeamRecord& record, flow::DeferredRefs&) override { render::LoadLaser(record); }
};

}  // namespace wiring
