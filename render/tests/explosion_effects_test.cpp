// Explosions and warp effects: the kinds' table on land and water, the fog rule, the steps of the animations, the
// drawing order and depths, the warp effects' life and their distortion worked out by hand.
#include "render/explosion_effects.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "render/render_state.h"
#include "render/tests/effects_fixture.h"

namespace render {
namespace {

using testing::EffectsScene;

// ExplosionPool and the warp list are global, so the tests rely on the fixture's TearDown to clear
// them; each test then finds its first explosion in slot 0.
class Explosions : public EffectsScene {};

TEST_F(Explosions, EachKindTakesItsAnimationModeSpotAndSoundFolderOnLandAndWater) {
    // Each kind gets a single file in its list, so the name expected below is fixed whichever
    // entry of the list is picked.
    for (int32_t kind = 1; kind <= ExplosionKinds; ++kind) ExplosionSounds()[size_t(kind)] = {"s.wav"};
    // Ground 4 and ground 5 both have to act as water: kind 2 takes animation 2 at column 5 but 3
    // at columns 6 and 7.
    world::MapCell(6, 5).ground = 4;
    world::MapCell(7, 5).ground = 5;
    // Entry e serves class e alone, so the animation is the class. The caller asks for mode 2; anim 0: no slot kept.
    struct Case {
        int32_t kind;
        int32_t x;  // 5 land, 6 and 7 water
        int32_t anim;
        int32_t mode;
        int32_t spot;
        const char* folder;  // nullptr: no sound
    };
    // Read a row as kind and column first, then the result. Kind 2 on land gives animation 2, mode
    // 1 and spot 1; on water it gives animation 3, mode 0 and no spot, with the same sound folder.
    // Kinds 1 and 7 keep their spot on water. Kind 6 makes a sound but takes no slot, and kinds 0
    // and 14, on either side of the valid range, do nothing at all.
    const Case cases[] = {
        {1, 5, 1, 2, 2, "VehicleExpl"},
        {1, 6, 1, 2, 2, "VehicleExpl"},
        {2, 5, 2, 1, 1, "GunHit"},
        {2, 6, 3, 0, 0, "GunHit"},
        {2, 7, 3, 0, 0, "GunHit"},
        {3, 5, 4, 1, 1, "MortarHit"},
        {3, 7, 5, 0, 0, "MortarHit"},
        {4, 5, 6, 2, 0, "Materialization"},
        {5, 5, 1, 0, 2, "MineExpl"},
        {6, 5, 0, 0, 0, "Other"},
        {7, 5, AlduriumAnim, 2, 4, "SibRocketHit"},
        {7, 6, AlduriumAnim, 2, 4, "SibRocketHit"},
        {8, 5, 8, 2, 4, "BuildingExpl"},
        {9, 5, 9, 0, 0, "MortarHit"},
        {10, 5, 10, 2, 3, "BuildingExpl"},
        {11, 5, 11, 0, 2, "VehicleExpl"},
        {12, 5, 12, 0, 2, "MineExpl"},
        {13, 6, 13, 0, 0, "MortarHit"},
        {14, 5, 0, 0, 0, nullptr},
        {0, 5, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at column " + std::to_string(c.x));
        // Pool, spots and sounds are emptied for each row, so the explosion lands in slot 0 and
        // the counts below belong to this row alone.
        ClearExplosions();
        RemoveAllSpots();
        sounds.sounds.clear();
        // The arguments after the hex are corner 3, the kind and the asked mode 2, which most
        // kinds override. The final true skips the fog check, so whether a slot is kept depends on
        // the kind alone.
        AddExplosion(c.x, 5, 3, c.kind, 2, 0, true);
        const Explosion& e = ExplosionPool()[0];
        EXPECT_EQ(e.active, c.anim != 0);
        if (c.anim != 0) {
            EXPECT_EQ(e.anim, c.anim);
            EXPECT_EQ(e.mode, c.mode);
            EXPECT_EQ(e.corner, 3);
            EXPECT_EQ(e.frame, 0);
        }
        const std::vector<SpotValues> spots = SavedSpots();
        ASSERT_EQ(spots.size(), c.spot != 0 ? 1u : 0u);
        if (c.spot != 0) {
            // Element 4 of a saved spot is its type and element 3 its corner, which must be the
            // corner handed to AddExplosion.
            EXPECT_EQ(spots[0][4], c.spot);
            EXPECT_EQ(spots[0][3], 3);
        }
        ASSERT_EQ(sounds.sounds.size(), c.folder != nullptr ? 1u : 0u);
        if (c.folder != nullptr) {
            EXPECT_EQ(sounds.sounds[0].file, std::string(c.folder) + "\\s.wav");
            // The materialisation is heard everywhere, the others at the hex.
            EXPECT_EQ(sounds.sounds[0].positioned, c.kind != 4);
            // A sound that is not positioned has no meaningful coordinates, so kind 4 is left out
            // of this check.
            if (c.kind != 4) {
                EXPECT_EQ(sounds.sounds[0].x, world::HexToScreen(c.x, 5).x);
            }
        }
    }
}

TEST_F(Explosions, AFullPoolOrAHexOffTheMapTakesNothingAndPlaysNothing) {
    ExplosionSounds()[2] = {"s.wav"};
    // No tick runs in between, so nothing is freed and the loop fills the whole pool.
    for (int32_t i = 0; i < ExplosionSlots; ++i) AddExplosion(5, 5, 6, 2, 0, 0, true);
    // Filling the pool makes sounds and spots of its own, so the counts are taken here and the
    // extra call must leave them unchanged.
    const size_t heard = sounds.sounds.size();
    const size_t spots = SavedSpots().size();
    AddExplosion(5, 5, 6, 2, 0, 0, true);
    EXPECT_EQ(sounds.sounds.size(), heard);
    EXPECT_EQ(SavedSpots().size(), spots);
    // With the pool empty again, a refusal below can come from the column alone and not from a
    // lack of slots.
    ClearExplosions();
    AddExplosion(40, 5, 6, 2, 0, 0, true);
    AddExplosion(-1, 5, 6, 2, 0, 0, true);
    EXPECT_EQ(sounds.sounds.size(), heard);
    EXPECT_TRUE(SavedExplosions().empty());
}

TEST_F(Explosions, AnUnseenHexKeepsTheSoundAndTheSpotButTheSlotOnlyForASeenUnit) {
    ExplosionSounds()[2] = {"s.wav"};
    // The fog rule looks at the team of the player's side, so the unit below is marked through
    // SideTeam[1].
    world::PlayerSide = 1;
    struct Case {
        const char* what;
        bool hexSeen;
        std::optional<bool> unitSeen;  // a unit on the hex, seen by the player's team or not
        bool noFogCheck;
        uint8_t reveal;
        bool stays;
    };
    const Case cases[] = {
        {"seen hex", true, std::nullopt, false, 0, true},
        {"unseen hex", false, std::nullopt, false, 0, false},
        {"unseen hex, a seen unit there", false, true, false, 0, true},
        {"unseen hex, an unseen unit there", false, false, false, 0, false},
        {"unseen hex, no fog check", false, std::nullopt, true, 0, true},
        {"unseen hex, everything revealed", false, std::nullopt, false, 2, true},
        {"unseen hex, reveal 1", false, std::nullopt, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearExplosions();
        RemoveAllSpots();
        // A unit left from the row before would change the next one: the seen unit of the third
        // row would keep the slot in rows that expect it dropped.
        world::ClearObjectTable();
        sounds.sounds.clear();
        See(5, 5, c.hexSeen);
        world::RevealAll = c.reveal;
        // An empty unitSeen places no unit, while false places one that the player's team does not
        // see; both must give up the slot.
        if (c.unitSeen) Human(5, 5).seenBy[world::SideTeam[1]] = *c.unitSeen ? 1 : 0;
        AddExplosion(5, 5, 6, 2, 0, 0, c.noFogCheck);
        EXPECT_EQ(ExplosionPool()[0].active, c.stays);
        // The sound and the spot do not depend on the fog, so each row expects exactly one of
        // both, even where the slot is dropped.
        EXPECT_EQ(sounds.sounds.size(), 1u);
        EXPECT_EQ(SavedSpots().size(), 1u);
    }
    // RevealAll is global, so it goes back to 0 to keep the reveal of one test from reaching
    // another.
    world::RevealAll = 0;
}

TEST_F(Explosions, TheAlduriumSequenceRisesEveryFourthTickAndEndsAtThirty) {
    AddExplosion(5, 5, 6, 7, 0, 0, true);
    std::vector<int32_t> rises;
    int32_t freedAt = 0;
    // The bound of 130 lies past the expected end at 121, so a sequence that never ends fails the
    // test instead of looping forever.
    for (int32_t t = 1; t <= 130 && freedAt == 0; ++t) {
        world::CurrentTick = t;
        const uint8_t before = ExplosionPool()[0].frame;
        ExplosionTick();
        if (!ExplosionPool()[0].active)
            freedAt = t;
        else if (ExplosionPool()[0].frame != before)
            rises.push_back(t);
    }
    // Ticks 4 to 120 in steps of 4 are thirty rises, which bring the frame from 0 to 30. The slot
    // is then freed on the very next tick, 121, without waiting for tick 124.
    std::vector<int32_t> fourth;
    for (int32_t t = 4; t <= 120; t += 4) fourth.push_back(t);
    EXPECT_EQ(rises, fourth);
    EXPECT_EQ(freedAt, 121);
}

TEST_F(Explosions, OtherAnimationsStepOnTheirSlotsThirdTickAtTheirSpeed) {
    // Three frames each; the ticks from 1 on. Slot s is visited when (s + t) mod 3 = 0 and steps when t mod SPEED
    // = 0; a SPEED that is a multiple of 3 would never meet the visits of slots 1, 2, 4, .. and is counted from the
    // slot's first visit instead.
    struct Case {
        int32_t slot;
        int32_t speed;
        std::vector<int32_t> rises;
        int32_t freedAt;
    };
    // The slot is freed at the first visit after the third rise, whatever the speed. Slot 1 at
    // speed 2 is visited at 2, 5, 8, 11, 14 and 17; it rises at the even visits 2, 8 and 14 and is
    // freed at 17, although 17 is odd.
    const Case cases[] = {
        {1, 2, {2, 8, 14}, 17},   // visits 2, 5, 8, ..; even ones
        {0, 0, {3, 6, 9}, 12},    // SPEED 0 steps as 1
        {0, 1, {3, 6, 9}, 12},    //
        {2, 4, {4, 16, 28}, 31},  // visits 1, 4, 7, ..; multiples of 4
        {3, 3, {3, 6, 9}, 12},    // the slot's visits are multiples of 3 already
        {1, 3, {2, 5, 8}, 11},    // would never step
        {4, 6, {5, 11, 17}, 20},  // visits 2, 5, 8, ..; (t + 1) mod 6 = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", SPEED " + std::to_string(c.speed));
        ClearExplosions();
        // The speed belongs to the animation's entry, not to the slot, so entry 2 is changed to
        // match the animation 2 written below.
        world::DefExplosions[2].speed = c.speed;
        Explosion& e = ExplosionPool()[size_t(c.slot)];
        // Written straight into the pool because the visit ticks depend on the slot number, which
        // AddExplosion does not let the caller choose. The values are active, x, y, corner,
        // animation, frame and mode.
        e = Explosion{true, 5, 5, 6, 2, 0, 0};
        std::vector<int32_t> rises;
        int32_t freedAt = 0;
        for (int32_t t = 1; t <= 60 && freedAt == 0; ++t) {
            world::CurrentTick = t;
            const uint8_t before = e.frame;
            ExplosionTick();
            if (!e.active)
                freedAt = t;
            else if (e.frame != before)
                rises.push_back(t);
        }
        EXPECT_EQ(rises, c.rises);
        EXPECT_EQ(freedAt, c.freedAt);
    }
}

TEST_F(Explosions, TheDrawingGoesFromTheLastSlotWithTheModesDepthAndEveryFrameOfAnAlduriumStep) {
    // The explosions are drawn by DrawGameOverlays once their stages are installed; TearDown takes
    // the stages out again.
    InstallExplosionStages();
    ExplosionPoolArray& pool = ExplosionPool();
    pool[0] = {true, 5, 5, 6, 4, 2, 0};
    pool[3] = {true, 6, 5, 0, AlduriumAnim, 2, 0};
    pool[5] = {true, 5, 6, 2, 1, 1, 1};
    pool[7] = {true, 7, 7, 6, 9, 3, 2};
    pool[9] = {true, 5, 5, 6, AlduriumAnim, 29, 0};  // step 29 is not drawn
    pool[10] = {true, 5, 5, 6, 1, 0, 0};             // nor frame 0
    DrawGameOverlays();
    auto at = [](int32_t x, int32_t y, int32_t corner) {
        const world::NodePos n = world::HexCornerNode(x, y, corner);
        return world::NodeScreenPos(n.nx, n.ny);
    };
    struct Item {
        const engine::TPicSet* set;
        int32_t frame;
        uint8_t kind;
        int32_t depth;
        world::ScreenPos pos;
    };
    const engine::TPicSet* sib2 = Set("efects\\sib\\sib_new_02.gma");
    // The pool is walked downwards: slots 10 and 9 add nothing, then come slots 7, 5, 3 and 0.
    // Mode 2 gives depth -40, mode 1 gives depth 40, and mode 0 uses the plain kind without a
    // depth. Slot 3 is at aldurium step 2, which names the file sib_new_02, and both frames of
    // that file are drawn at the same place.
    const Item expected[] = {
        {Set("efects\\explosions\\e9"), 3, BackPicZ, -40, at(7, 7, 6)},
        {Set("efects\\explosions\\e1"), 1, BackPicZ, 40, at(5, 6, 2)},
        {sib2, 1, BackPic, 0, at(6, 5, 0)},
        {sib2, 2, BackPic, 0, at(6, 5, 0)},
        {Set("efects\\explosions\\e4"), 2, BackPic, 0, at(5, 5, 6)},
    };
    const std::vector<TRegBackItem*>& items = OverlayRegister()->Items();
    // An assertion rather than an expectation, since the loop below indexes expected by the number
    // of items.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(items[i]->set, expected[i].set);
        EXPECT_EQ(items[i]->frame, expected[i].frame);
        EXPECT_EQ(items[i]->kind, expected[i].kind);
        if (expected[i].kind == BackPicZ) {
            EXPECT_EQ(items[i]->depth, expected[i].depth);
        }
        EXPECT_EQ(items[i]->x, expected[i].pos.x);
        EXPECT_EQ(items[i]->y, expected[i].pos.y);
    }
}

TEST_F(Explosions, AnimationPicksStartPastADrawOfStreamSeventeenAndFallBackToEntryOne) {
    // Entries 1..4; entries 2 and 4 serve class 9, none serves class 10.
    world::ExplosionCount = 4;
    // Clears the classes the fixture gave the four entries, so that entries 1 and 3 serve nothing
    // and have to be stepped over.
    for (int32_t e = 1; e <= 4; ++e) world::DefExplosions[size_t(e)].type = {};
    // The class index starts at 0, so element 8 stands for class 9.
    world::DefExplosions[2].type[8] = true;
    world::DefExplosions[4].type[8] = true;
    std::set<int32_t> draws;
    for (uint32_t seed = 1; seed <= 1000 && draws.size() < 4; ++seed) {
        // After the draw r the entries (r + 1) mod 4 + 1, (r + 2) mod 4 + 1, .. are tried.
        core::SetRandomStreamSeed(17, seed * 2654435761u);
        const int32_t r = core::RandomStream17(4);
        // The stream is seeded again because the draw above used up the value; PickExplosionAnim
        // now draws the same r.
        core::SetRandomStreamSeed(17, seed * 2654435761u);
        const int32_t first = (r + 1) % 4 + 1;
        // Draw 0 starts at entry 2 and takes it, draw 1 starts at 3 and moves on to 4, draw 2
        // starts at 4, and draw 3 wraps round to 1 and moves on to 2.
        EXPECT_EQ(PickExplosionAnim(9), first == 1 || first == 2 ? 2 : 4) << "draw " << r;
        draws.insert(r);
    }
    // Without this check the loop could run out of seeds and leave some starting entries untried.
    EXPECT_EQ(draws.size(), 4u);
    EXPECT_EQ(PickExplosionAnim(10), 1);
    // With a count of 0 there is nothing to search, so the answer is 1 although entries 2 and 4
    // still carry class 9.
    world::ExplosionCount = 0;
    EXPECT_EQ(PickExplosionAnim(9), 1);
}

TEST_F(Explosions, LoadedRecordsFillTheFirstFreeSlotsAndUnsafeOnesAreDropped) {
    // Slot 0 is taken beforehand, so the first good record has to go to slot 1.
    ExplosionPool()[0].active = true;
    LoadExplosion({5, 5, 6, 3, 2, 1});
    LoadExplosion({40, 5, 6, 3, 2, 1});   // off the map
    LoadExplosion({5, 5, 7, 3, 2, 1});    // no such corner
    LoadExplosion({5, 5, 6, 51, 2, 1});   // no such entry
    LoadExplosion({5, 5, 6, -2, 2, 1});   //
    // A record holds x, y, corner, animation, frame and mode. Animation -1 is accepted here while
    // -2 above is not.
    LoadExplosion({6, 5, 0, -1, 12, 0});  // the aldurium sequence
    const std::vector<ExplosionValues> saved = SavedExplosions();
    // Three are the slot taken beforehand and the two good records; the four bad ones leave no gap
    // between them.
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1], (ExplosionValues{5, 5, 6, 3, 2, 1}));
    EXPECT_EQ(saved[2], (ExplosionValues{6, 5, 0, -1, 12, 0}));
    for (int32_t i = 3; i < ExplosionSlots; ++i) ExplosionPool()[size_t(i)].active = true;
    LoadExplosion({7, 7, 6, 3, 2, 1});
    EXPECT_EQ(SavedExplosions().size(), size_t(ExplosionSlots));
}

TEST_F(Explosions, TheRenderTableResetsBothPools) {
    // Kind 1 on land leaves both an explosion and a spot, so one call fills both pools.
    AddExplosion(5, 5, 6, 1, 0, 0, true);
    ASSERT_FALSE(SavedSpots().empty());
    core::ResetCells(RenderStateCells());
    EXPECT_TRUE(SavedExplosions().empty());
    EXPECT_TRUE(SavedSpots().empty());
    EXPECT_EQ(SpotCounter, 0);
    // The hex keeps its own spot count, which must go back to 0 together with the pool or the two
    // would disagree.
    EXPECT_EQ(world::MapCell(5, 5).spotCount, 0);
    // Render state is kept out of the hash, so each cell of this table must be marked as not
    // hashed.
    for (const core::StateCell& cell : RenderStateCells()) EXPECT_FALSE(cell.hashed) << cell.name;
}

// ---- Warp effects

class WarpEffects : public EffectsScene {};

TEST_F(WarpEffects, OnlyASeenHexOrARevealedMapGetsOneAndItLastsSixtyTicks) {
    See(5, 5, false);
    AddWarpEffect(5, 5);
    EXPECT_TRUE(WarpList().empty());
    // A reveal of 1 is enough for a warp effect, whereas an explosion on an unseen hex needs 2 to
    // keep its slot.
    world::RevealAll = 1;
    AddWarpEffect(5, 5);
    world::RevealAll = 0;
    See(6, 6, true);
    AddWarpEffect(6, 6);
    AddWarpEffect(40, 6);  // off the map
    ASSERT_EQ(WarpList().size(), 2u);
    const world::ScreenPos p = world::HexToScreen(6, 6);
    EXPECT_EQ(WarpList()[1].x, p.x);
    EXPECT_EQ(WarpList()[1].y, p.y - 30);
    EXPECT_EQ(WarpList()[1].duration, 60);

    // After 59 ticks both effects are still alive; the sixtieth, run below, ends them while the
    // one added in between survives with age 1.
    for (int32_t t = 1; t <= 59; ++t) WarpTick();
    EXPECT_EQ(WarpList().size(), 2u);
    AddWarpEffect(6, 6);  // the younger one, last
    WarpTick();
    ASSERT_EQ(WarpList().size(), 1u);
    EXPECT_EQ(WarpList()[0].age, 1);
}

TEST_F(WarpEffects, TheHundredAndFirstIsRefusedAndTheLastTakesTheEndedOnesPlace) {
    See(5, 5, true);
    for (int32_t i = 0; i < 101; ++i) {
        AddWarpEffect(5, 5);
        // One tick given to the first effect alone makes it end a tick before the other 99.
        if (i == 0) WarpTick();  // the first is one tick older
    }
    ASSERT_EQ(WarpList().size(), 100u);
    // Marks the last effect so that it can be recognised after the move.
    WarpList()[99].x = 1234;
    // The first effect reaches age 60 and ends, the others stand at 59. The last one fills the gap
    // at index 0, so the list does not keep its order after a removal.
    for (int32_t t = 1; t <= 59; ++t) WarpTick();
    ASSERT_EQ(WarpList().size(), 99u);
    EXPECT_EQ(WarpList()[0].x, 1234);
}

TEST_F(WarpEffects, ItsFrameDistortsTheLayerUnderItAsWorkedOutByHand) {
    // Two 3 x 2 frames, offset 0. Frame 2's words name pixels of the copy of the layer under it (row by row):
    //   row 0: 5, skip, 3      row 1: 0, 1, 2
    auto frame = [](std::array<int32_t, 6> words) {
        engine::FramePicture pic(3, 2);
        // A negative word makes a transparent pixel, which the effect skips; the word is clamped
        // to 0 because it is stored unsigned.
        for (size_t i = 0; i < 6; ++i) {
            pic.pixels[i].opaque = words[i] >= 0;
            pic.pixels[i].word = uint16_t(std::max(words[i], 0));
        }
        return fixtures::SetFrame{3, 2, 0, 0, {}, engine::EncodeFrame('T', pic)};
    };
    const std::string name = EditionName("efects\\warp\\warp2.gmt");
    // Frame 1 maps each pixel to itself, so drawing it by mistake would leave the layer unchanged
    // and fail the checks below.
    pack.files[name] = fixtures::SetFile('T', {frame({0, 1, 2, 3, 4, 5}), frame({5, -1, 3, 0, 1, 2})});
    engine::LoadPicSetFile(name, engine::GeneralAssetTables().byName[name].set);
    InstallExplosionStages();
    See(5, 5, true);
    AddWarpEffect(5, 5);
    for (int32_t t = 0; t < 30; ++t) WarpTick();  // (2 x 30) div 60 + 1: frame 2

    engine::TLayer* layer = ObjectLayer();
    // The pitch is in bytes and the pixels are 16 bits wide, so it is halved to step by pixels.
    const int32_t pitch = layer->pitch / 2;
    const world::ScreenPos p = world::HexToScreen(5, 5);
    const int32_t left = p.x, top = p.y - 30;
    // Gives the six pixels different values, so each result tells which pixel it was read from.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) layer->pixels[(top + y) * pitch + left + x] = uint16_t(100 + 10 * y + x);
    DrawGameOverlays();
    auto pixel = [&](int32_t x, int32_t y) { return layer->pixels[(top + y) * pitch + left + x]; };
    // The copy: 100 101 102 / 110 111 112.
    EXPECT_EQ(pixel(0, 0), 112);
    // The skipped pixel keeps its own value.
    EXPECT_EQ(pixel(1, 0), 101);
    EXPECT_EQ(pixel(2, 0), 110);
    // Word 0 yields 100 even though the layer's first pixel now holds 112, which shows that the
    // words read the copy and not the layer being changed.
    EXPECT_EQ(pixel(0, 1), 100);
    EXPECT_EQ(pixel(1, 1), 101);
    EXPECT_EQ(pixel(2, 1), 102);
    // The next frame puts the layer back.
    RestoreGameOverlays();
    EXPECT_EQ(pixel(0, 0), 100);
    EXPECT_EQ(pixel(2, 1), 112);
}

}  // namespace
}  // namespace render
