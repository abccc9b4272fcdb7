// The running game's explosions, warp effects and ground spots: the simulation's calls, the world's spot calls and
// the game flow's sound lists and saved sections reach the drawing's pools; the sound picks leave the shared random
// streams alone; the pools stay out of the state hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/pakformat/pack_entry.h"
#include "core/random_streams.h"
#include "engine/sound_system.h"
#include "gameflow/effect_sections.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"
#include "render/explosion_effects.h"
#include "render/ground_spots.h"
#include "render/overlay_stages.h"
#include "render/view_stages.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/game_effect_state_hooks.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/rules_buildings.h"
#include "world/rules_effects.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

// The tests call the hooks that InstallGame puts in place and then look straight into the
// drawing's pools, sound lists and saved text. The fixture sets up one explosion rule and a flat
// 20 by 20 map, installs the headless game, and only then sets a recorder as the explosion sound
// hook, which the headless install leaves alone. A hex stays unseen until a test marks it with
// See, and that decides which calls reach the explosion and warp pools. Pools, rule tables and
// random streams are globals that outlive a test, so the teardown puts them back.
class RecordingSounds : public render::EffectSoundHooks {
public:
    std::vector<std::string> files;
    // Keeps the file alone, in call order, so a run of picks can be compared as one list; position
    // is ignored.
    void PlayExplosionSound(std::string_view file, bool, int32_t, int32_t) override { files.emplace_back(file); }
};

class ExplosionWiring : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        world::ResetWorldState();
        savedExplosions = world::DefExplosions;
        savedCount = world::ExplosionCount;
        // One entry serving every class, stepping every tick.
        world::ExplosionCount = 1;
        // Entries count from 1, so with ExplosionCount at 1 this is the only one in use.
        world::DefExplosions[1] = world::tdefexplosion{"e1", 1, "", {}};
        world::DefExplosions[1].type.fill(true);
        // The footprint of spot kinds 2 and 3.
        savedShape26 = world::DefBuildings.building[26].shape;
        world::DefBuildings.building[26].shape.entries = {{0, 0}, {1, 0}};
        // Comes after the shape is replaced, and runs again in TearDown once the old shape is
        // back, so the spots follow the footprint in force.
        render::InitSpots();
        fixtures::MakeFlatMapOf(20, 20);
        InstallGame(Mode::Headless);
        // Must follow InstallGame and be undone before the fixture goes, because the hook keeps a
        // pointer to this member.
        render::SetEffectSoundHooks(&sounds);
    }
    void TearDown() override {
        render::SetEffectSoundHooks(nullptr);
        render::RemoveAllSpots();
        render::SpotCounter = 0;
        // UninstallGame removes the spots but leaves explosions standing in their pool, so they
        // are cleared here or the next test would find their slots taken.
        render::ClearExplosions();
        render::ClearWarpEffects();
        for (std::vector<std::string>& list : render::ExplosionSounds()) list.clear();
        UninstallGame();
        engine::EndSoundUnit();
        world::DefExplosions = savedExplosions;
        world::ExplosionCount = savedCount;
        world::DefBuildings.building[26].shape = savedShape26;
        render::InitSpots();
        world::CurrentTick = 0;
        world::ResetWorldState();
        core::ResetRandomStreams();
        PakTest::TearDown();
    }
    // A map cell's fog of 1 means seen, the reverse of a spot's own fog byte, where 1 means
    // unseen.
    static void See(int32_t x, int32_t y) { world::MapCell(x, y).fog = 1; }

    // The section as the game-state writer writes it in text form.
    std::vector<uint8_t> Written(void (*write)(flow::GsWriteContext&)) {
        // Goes through a real file in the test's tree: the writer is closed before the bytes are
        // read back, so that they hold the whole section, its keyword included.
        flow::GsWriter writer(flow::GsMode::Text);
        writer.OpenWrite("section.txt");
        flow::GsWriteContext context{writer, ""};
        write(context);
        writer.CloseWrite();
        return platform::ReadFileBytes(tree.Root() / "section.txt");
    }
    static void Read(const std::vector<uint8_t>& bytes, uint8_t section, void (*read)(flow::GsLoadContext&)) {
        flow::GsReader reader(flow::GsMode::Text);
        reader.OpenBytes(bytes, "section.txt");
        // The section readers start after the keyword, so it is consumed here. On a mismatch the
        // assertion leaves only this helper: the section is not read and the calling test goes on.
        ASSERT_EQ(reader.ReadKeyword(), section);
        flow::GsLoadContext context{reader, {}, flow::GsFileKind::MissionMap, false, {}, {}, {}, {}, {}};
        read(context);
    }

    RecordingSounds sounds;
    std::array<world::tdefexplosion, world::MaxExplosion + 1> savedExplosions;
    int32_t savedCount = 0;
    world::tshape savedShape26;
};

TEST_F(ExplosionWiring, TheSimulationsEffectCallsFillTheDrawingsPools) {
    sim::SimHooks& hooks = sim::CurrentSimHooks();
    See(5, 5);
    // Corner, kind, mode, frame and the fog switch; (6, 6) and (8, 8) are not seen.
    hooks.AddExplosion(5, 5, 3, 1, 2, 4, 0);
    hooks.AddExplosion(6, 6, 6, 2, 1, 0, 0);
    // A 1 as the last argument lets the effect in on a hex nobody sees, so (7, 7) is kept while
    // (8, 8), with 0, is dropped.
    hooks.AddMaterializationEffect(7, 7, 1);
    hooks.AddMaterializationEffect(8, 8, 0);
    const std::vector<render::ExplosionValues> kept = render::SavedExplosions();
    ASSERT_EQ(kept.size(), 2u);
    // The saved order puts frame before mode, the reverse of the call: mode 2 and frame 4 come
    // back as 4, 2.
    EXPECT_EQ(kept[0], (render::ExplosionValues{5, 5, 3, 1, 4, 2}));
    EXPECT_EQ(kept[1], (render::ExplosionValues{7, 7, 6, 1, 0, 0}));
    // Kind 1 left a kind-2 spot, the unseen gun hit a kind-1 spot.
    const std::vector<render::SpotValues> spots = render::SavedSpots();
    // Being unseen drops the explosion at (6, 6) but not its spot. The materialization effects
    // leave none, which makes two.
    ASSERT_EQ(spots.size(), 2u);
    EXPECT_EQ(spots[0][4], 2);
    EXPECT_EQ(spots[1][4], 1);

    hooks.AddWarpEffect(5, 5, 1);
    hooks.AddWarpEffect(6, 6, 2);
    EXPECT_EQ(render::WarpList().size(), 1u);

    // The world's spot calls: a refresh of the unseen hex once it is seen, then the removal of all.
    EXPECT_EQ(render::SpotPool()[1].fog, 1);
    See(6, 6);
    world::CurrentWorldHooks().RefreshSpotsAt(6, 6);
    EXPECT_EQ(render::SpotPool()[1].fog, 0);
    world::CurrentWorldHooks().RemoveAllSpots();
    EXPECT_TRUE(render::SavedSpots().empty());
    EXPECT_EQ(world::MapCell(6, 6).spotCount, 0);
}

TEST_F(ExplosionWiring, TheViewTheOverlayPassAndTheGameFlowReachThePoolsUntilTheUninstall) {
    EXPECT_NE(dynamic_cast<GameEffectStateHooks*>(&flow::CurrentEffectStateHooks()), nullptr);
    See(5, 5);
    sim::CurrentSimHooks().AddExplosion(5, 5, 6, 7, 0, 0, 0);
    // The aldurium sequence, kind 7, rises on ticks divisible by four, so a single step at tick 4
    // takes frame 0 to 1.
    world::CurrentTick = 4;
    render::OverlayStageTable().stepExplosions();
    EXPECT_EQ(render::ExplosionPool()[0].frame, 1);
    int32_t pictures = 0;
    render::ViewStages().groundSpotPictures([&pictures](render::TRegPic*) { ++pictures; });
    EXPECT_EQ(pictures, 1);
    render::ViewStages().clearExplosions();
    EXPECT_TRUE(render::SavedExplosions().empty());

    sim::CurrentSimHooks().AddExplosion(5, 5, 6, 7, 0, 0, 0);
    UninstallGame();
    EXPECT_EQ(dynamic_cast<GameEffectStateHooks*>(&flow::CurrentEffectStateHooks()), nullptr);
    EXPECT_TRUE(render::SavedSpots().empty());
    // The tick is still 4, so an installed stage would raise the frame to 1 and the clear would
    // free the slot. Frame 0 and an active slot show that both stages are neutral again.
    render::OverlayStageTable().stepExplosions();
    render::ViewStages().clearExplosions();
    EXPECT_EQ(render::ExplosionPool()[0].frame, 0);
    EXPECT_TRUE(render::ExplosionPool()[0].active);
}

TEST_F(ExplosionWiring, SoundPicksDrawFromTheMachineLocalStreamAlone) {
    core::PackImageWriter pack;
    for (const char* name : {"Effects\\Explosions\\GunHit\\b.wav", "Effects\\Explosions\\GunHit\\a.wav",
                             "Effects\\Explosions\\GunHit\\notes.txt", "Effects\\Explosions\\GunHitter\\x.wav",
                             "Effects\\Explosions\\MortarHit\\c.wav"})
        pack.Add(name, core::PackMethod::Stored, std::vector<uint8_t>{1, 2, 3});
    WritePack("Data2.TVP", pack.Finish());
    engine::StartSoundUnit();
    flow::CurrentGameFlowHooks().ListExplosionSounds();
    // Copied and sorted because the listing order is not part of the check. The text file and the
    // GunHitter folder, which merely shares the prefix, must both stay out.
    std::vector<std::string> gun = render::ExplosionSounds()[2];
    std::sort(gun.begin(), gun.end());
    EXPECT_EQ(gun, (std::vector<std::string>{"a.wav", "b.wav"}));
    for (int32_t kind : {3, 9, 13})
        EXPECT_EQ(render::ExplosionSounds()[size_t(kind)], std::vector<std::string>{"c.wav"});
    EXPECT_TRUE(render::ExplosionSounds()[1].empty());

    core::SeedRandomStreams(77);
    core::SeedMachineLocalRandom(555);
    std::array<uint32_t, core::RandomStreamCount + 1> before{};
    // Streams are numbered from 1, so index 0 of the array stays unused.
    for (int s = 1; s <= core::RandomStreamCount; ++s) before[size_t(s)] = core::RandomStreamSeed(s);
    See(5, 5);
    for (int32_t i = 0; i < render::ExplosionSlots; ++i) sim::CurrentSimHooks().AddExplosion(5, 5, 6, 2, 1, 0, 0);
    EXPECT_EQ(render::SavedExplosions().size(), size_t(render::ExplosionSlots));
    for (int s = 1; s <= core::RandomStreamCount; ++s) {
        // Stream 17 is the machine-local one: it must have moved, and every other stream must
        // still hold its seed.
        if (s == 17)
            EXPECT_NE(core::RandomStreamSeed(s), before[size_t(s)]);
        else
            EXPECT_EQ(core::RandomStreamSeed(s), before[size_t(s)]) << "stream " << s;
    }
    // The same seed replays the same draws. One draw of 0 or 1 per explosion has to give the
    // recorded names in order, so an extra local draw while adding an explosion would shift the
    // list. The unsorted list is indexed here, as the pick does.
    core::SeedMachineLocalRandom(555);
    std::vector<std::string> expected;
    for (int32_t i = 0; i < render::ExplosionSlots; ++i)
        expected.push_back("GunHit\\" + render::ExplosionSounds()[2][size_t(core::MachineLocalRandom(2))]);
    EXPECT_EQ(sounds.files, expected);
}

TEST_F(ExplosionWiring, SavedExplosionsReadBackToTheSameTextAndGoOnFromTheirFrames) {
    See(5, 5);
    sim::SimHooks& hooks = sim::CurrentSimHooks();
    hooks.AddExplosion(5, 5, 6, 1, 0, 0, 0);
    hooks.AddExplosion(5, 5, 2, 1, 1, 0, 0);
    hooks.AddExplosion(5, 5, 4, 7, 2, 0, 0);  // the aldurium sequence
    // Uneven frames, 1, 0 and 17, show that each slot's own progress is saved and not just its
    // kind.
    render::ExplosionPool()[0].frame = 1;
    render::ExplosionPool()[2].frame = 17;
    ASSERT_EQ(render::SavedExplosions().size(), 3u);
    const std::vector<uint8_t> first = Written(flow::WriteExplosions);
    // A copy of the pool, not a reference, so it survives the clearing and can be run over the
    // same ticks as the loaded one.
    const render::ExplosionPoolArray original = render::ExplosionPool();

    render::ClearExplosions();
    hooks.AddExplosion(9, 9, 6, 1, 0, 0, 1);  // cleared by the reading
    Read(first, flow::kw::EXPLOSIONS, flow::ReadExplosions);
    EXPECT_EQ(Written(flow::WriteExplosions), first);

    auto tick = [](int32_t from, int32_t to) {
        // The loop counts with the game's tick itself, which the explosion step reads. Each call
        // starts again at 200, so both pools see the same nine ticks.
        for (world::CurrentTick = from; world::CurrentTick <= to; ++world::CurrentTick) render::ExplosionTick();
        return render::SavedExplosions();
    };
    const std::vector<render::ExplosionValues> loaded = tick(200, 208);
    render::ExplosionPool() = original;
    EXPECT_EQ(tick(200, 208), loaded);
    // Without pictures the two animations end at their slots' first visit; the sequence rose on 200, 204 and 208.
    ASSERT_EQ(loaded.size(), 1u);
    // Three rises from frame 17 give 20; the mode, 2, stands last.
    EXPECT_EQ(loaded[0], (render::ExplosionValues{5, 5, 4, render::AlduriumAnim, 20, 2}));
}

TEST_F(ExplosionWiring, SavedSpotsReadBackToTheSameTextAndCounts) {
    See(5, 5);
    See(8, 8);
    sim::SimHooks& hooks = sim::CurrentSimHooks();
    hooks.AddExplosion(5, 5, 6, 2, 1, 0, 0);
    hooks.AddExplosion(8, 8, 1, 5, 0, 0, 0);
    hooks.AddExplosion(9, 9, 2, 3, 0, 0, 0);  // unseen: fog byte 1
    const std::vector<uint8_t> first = Written(flow::WriteGroundSpots);
    const std::vector<render::SpotValues> spots = render::SavedSpots();
    ASSERT_EQ(spots.size(), 3u);
    // No explosion was placed on (9, 8), so its count of 1 comes from a spot reaching over from a
    // neighbouring hex. The reading has to restore such counts as well as the spots.
    const uint8_t counted = world::MapCell(9, 8).spotCount;
    ASSERT_EQ(counted, 1);

    world::CurrentWorldHooks().RemoveAllSpots();
    // Zeroed so that the 4 expected below can only come from the reading; three spots leave the
    // counter one past their number.
    render::SpotCounter = 0;
    Read(first, flow::kw::CRATERS_NEW, flow::ReadGroundSpots);
    EXPECT_EQ(render::SavedSpots(), spots);
    EXPECT_EQ(world::MapCell(9, 8).spotCount, counted);
    EXPECT_EQ(render::SpotCounter, 4);
    EXPECT_EQ(Written(flow::WriteGroundSpots), first);
}

TEST_F(ExplosionWiring, TheStateHashStaysWhenSpotsComeAndGo) {
    core::SeedRandomStreams(5);
    const uint64_t start = flow::GameStateHash();
    // Called after the first hash was taken, so the equal hashes below also show that a cell's fog
    // stays out of it.
    See(5, 5);
    const int32_t slot = render::AddSpot(5, 5, 6, 1);
    EXPECT_EQ(world::MapCell(5, 5).spotCount, 1);
    EXPECT_EQ(flow::GameStateHash(), start);
    // The last argument, 1, gets the explosion into the pool although (6, 6) is unseen; without it
    // the tick below would have nothing to step.
    sim::CurrentSimHooks().AddExplosion(6, 6, 6, 8, 0, 0, 1);
    render::ExplosionTick();
    EXPECT_EQ(flow::GameStateHash(), start);
    render::RemoveSpot(slot);
    world::CurrentWorldHooks().RemoveAllSpots();
    EXPECT_EQ(flow::GameStateHash(), start);
}

}  // namespace
}  // namespace wiring
