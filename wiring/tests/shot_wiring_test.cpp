// The running game's shots, laser beams and double-laser links: the simulation's launches and the world's link
// calls reach the drawing, the overlay pass moves them until the uninstall, the saved sections read back to the
// same text, and the state hash does not see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/effect_sections.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"
#include "render/flying_shots.h"
#include "render/laser_beams.h"
#include "render/overlay_stages.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

// Runs the installed game headless on a flat 20 by 20 map at tick 300. Shooter makes the humans
// that fire, and Written and Read pass a single section of the saved game to text and back, so the
// effects can be tried without saving a whole world.
class ShotWiring : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        world::ResetWorldState();
        fixtures::MakeFlatMapOf(20, 20);
        // Installed after the world's reset, which puts the world's hooks back to neutral.
        InstallGame(Mode::Headless);
        world::CurrentTick = 300;
    }
    void TearDown() override {
        // The effects outlive a test, and the next one may look for its shot in the pool's first
        // slot or count the beams, so all are cleared.
        render::ClearShots();
        render::ClearLasers();
        render::ClearLinkLines();
        UninstallGame();
        world::CurrentTick = 0;
        world::RevealAll = 0;
        world::ResetWorldState();
        core::ResetRandomStreams();
        PakTest::TearDown();
    }
    // A placed laser-carrying human of side 1 whose aim point stays at (x, y).
    static world::tclovek& Shooter(int32_t hx, int32_t hy, int32_t x, int32_t y) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->side = 1;
        h->nation = 1;
        h->unitSize = 1;
        h->x = hx;
        h->y = hy;
        h->placed = true;
        world::PlaceObjectOnMap(*h, false);
        h->aimX = x;
        h->aimY = y;
        h->aimZ = 72;
        // Far beyond the ticks used here: set at tick 300 it is 100300, while the tests get no
        // further than 306.
        h->aimTick = world::CurrentTick + 100000;
        return *h;
    }
    std::vector<uint8_t> Written(void (*write)(flow::GsWriteContext&)) {
        flow::GsWriter writer(flow::GsMode::Text);
        writer.OpenWrite("section.txt");
        flow::GsWriteContext context{writer, ""};
        write(context);
        // The bytes are read back from the file, so the writer has to be closed first.
        writer.CloseWrite();
        return platform::ReadFileBytes(tree.Root() / "section.txt");
    }
    static void Read(const std::vector<uint8_t>& bytes, uint8_t section, void (*read)(flow::GsLoadContext&)) {
        flow::GsReader reader(flow::GsMode::Text);
        reader.OpenBytes(bytes, "section.txt");
        // The section's reader starts behind its keyword, so the keyword is taken here. A mismatch
        // leaves only this helper; the test is marked as failed but runs on.
        ASSERT_EQ(reader.ReadKeyword(), section);
        flow::GsLoadContext context{reader, {}, flow::GsFileKind::MissionMap, false, {}, {}, {}, {}, {}};
        read(context);
    }
};

TEST_F(ShotWiring, LaunchesAndLinksReachTheDrawingUntilTheUninstall) {
    world::RevealAll = 2;
    world::tclovek& shooter = Shooter(3, 3, 40, 40);
    world::tclovek& partner = Shooter(7, 3, 140, 40);
    world::PlayerSide = 1;
    sim::SimHooks& hooks = sim::CurrentSimHooks();
    // The hit's spread is the target hex's corner.
    hooks.LaunchShot(shooter, 10, 8, 9, 3, 4);
    // Kept as a reference into the pool, so the checks after the steps and after the uninstall see
    // the same slot.
    const render::TStrela& s = render::ShotPool()[0];
    ASSERT_EQ(s.inUse, 1);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.explosionX, 8);
    EXPECT_EQ(s.explosionY, 9);
    EXPECT_EQ(s.explosionCorner, 3);
    // The same launch with 28 in place of 4 makes a beam instead of a shot.
    hooks.LaunchShot(shooter, 10, 8, 9, 3, 28);
    ASSERT_EQ(render::LaserCount(), 1);
    EXPECT_EQ(render::GetLaser(0)[9], 2);
    EXPECT_EQ(render::GetLaser(0)[6], 20);

    world::CurrentWorldHooks().AddLinkLine(shooter, partner);
    ASSERT_EQ(render::LinkList().size(), 1u);
    render::OverlayStages& stages = render::OverlayStageTable();
    // Five ticks pass at one go: the shot launched with 10 at tick 300 has 5 left after a single
    // step.
    world::CurrentTick = 305;
    stages.stepShots();
    stages.stepLasers();
    stages.stepLinkLines();
    EXPECT_EQ(s.remaining, 5);
    EXPECT_EQ(render::GetLaser(0)[8], 1);
    EXPECT_EQ(render::LinkList()[0].pulse, 1);
    world::CurrentWorldHooks().RemoveLinkLine(shooter, partner);
    EXPECT_TRUE(render::LinkList().empty());

    UninstallGame();
    world::CurrentTick = 306;
    // The table is asked again after the uninstall, and its steps must now move nothing: at tick
    // 306 the shot still has 5 left.
    render::OverlayStageTable().stepShots();
    render::OverlayStageTable().stepLasers();
    EXPECT_EQ(s.remaining, 5);
    EXPECT_EQ(render::GetLaser(0)[8], 1);
    // Installed again for TearDown, which uninstalls.
    InstallGame(Mode::Headless);
}

TEST_F(ShotWiring, SavedShotsAndBeamsReadBackToTheSameText) {
    world::RevealAll = 2;
    world::tclovek& shooter = Shooter(3, 3, 40, 40);
    sim::SimHooks& hooks = sim::CurrentSimHooks();
    hooks.LaunchShot(shooter, 12, 8, 9, 2, 7);
    hooks.LaunchShot(shooter, 9, 10, 6, 6, 6);
    hooks.LaunchShot(shooter, 9, 10, 6, 6, 17);
    hooks.LaunchShot(shooter, 30, 12, 6, 6, 8);
    // Steps at ticks 300 to 303 and leaves the tick at 304, so the effects are saved part way; the
    // shortest launch has 9.
    for (int32_t i = 0; i < 4; ++i) {
        render::OverlayStageTable().stepShots();
        render::OverlayStageTable().stepLasers();
        ++world::CurrentTick;
    }
    const std::vector<uint8_t> shots = Written(flow::WriteMissiles);
    const std::vector<uint8_t> beams = Written(flow::WriteLaserBeams);
    const std::vector<flow::MissileRecord> savedShots = render::SavedShots();
    const std::vector<render::LaserValues> savedBeams = render::SavedLasers();
    ASSERT_EQ(savedShots.size(), 2u);
    ASSERT_EQ(savedBeams.size(), 2u);

    render::ClearShots();
    render::ClearLasers();
    hooks.LaunchShot(shooter, 9, 10, 6, 6, 8);  // a beam the reading clears
    Read(shots, flow::kw::MISSILES, flow::ReadMissiles);
    Read(beams, flow::kw::LASER_EFECTS, flow::ReadLaserBeams);
    EXPECT_EQ(render::SavedShots(), savedShots);
    EXPECT_EQ(render::SavedLasers(), savedBeams);
    // Written once more at the same tick, which nothing has moved since the first writing.
    EXPECT_EQ(Written(flow::WriteMissiles), shots);
    EXPECT_EQ(Written(flow::WriteLaserBeams), beams);
}

TEST_F(ShotWiring, TheStateHashDoesNotSeeShotsOrBeams) {
    core::SeedRandomStreams(5);
    world::tclovek& shooter = Shooter(3, 3, 40, 40);
    // Taken after the shooter is placed, since the human belongs to the world that is hashed.
    const uint64_t start = flow::GameStateHash();
    world::RevealAll = 2;
    sim::CurrentSimHooks().LaunchShot(shooter, 12, 8, 9, 6, 9);
    sim::CurrentSimHooks().LaunchShot(shooter, 12, 8, 9, 6, 8);
    // Back to the value it had when the first hash was taken, so that only the launches and the
    // step lie between the two hashes.
    world::RevealAll = 0;
    // Without this check the hashes would also agree if no launch had made anything.
    ASSERT_EQ(render::LaserCount(), 1);
    render::OverlayStageTable().stepShots();
    // Stream 17 moved with the spreads; it is not hashed.
    EXPECT_EQ(flow::GameStateHash(), start);
}

}  // namespace
}  // namespace wiring
