// Human sprites: the sequence and range tables, the step each activity begins, the frames chosen while walking,
// aiming, dying and in a breastwork, the marker points, the placeholder and the weapon fire parts.
#include "render/human_sprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/random_streams.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/object_layer.h"
#include "render/sprite_makers.h"
#include "render/sprite_palettes.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_people.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace render {
namespace {

// ---- Tables

TEST(HumanTables, RowCountsAndRowsWorkedByHand) {
    // This is an ASSERT because rows 3, 42 and 80 are indexed below without a range check; a
    // shorter table must end the test here.
    ASSERT_EQ(AnimSequenceTable().size(), 81u);
    EXPECT_EQ(ClassRangeTable().size(), 12u);
    EXPECT_EQ(FixedRangeTable().size(), 4u);
    // Sequence 3 runs its three frames forwards and then backwards, and the second half carries a
    // turn of 3, half of the six directions.
    const AnimSequence& s3 = AnimSequenceTable()[3];
    ASSERT_EQ(s3.count, 6);
    const int32_t frames3[6] = {52, 51, 50, 50, 51, 52}, turns3[6] = {0, 0, 0, 3, 3, 3};
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(s3.steps[size_t(k)].frame, frames3[k]) << k;
        EXPECT_EQ(s3.steps[size_t(k)].turn, turns3[k]) << k;
    }
    // Row 80 is the last of the 81, and its ten steps reach the upper bound that the loop below
    // checks for the whole table.
    const AnimSequence& s80 = AnimSequenceTable()[80];
    ASSERT_EQ(s80.count, 10);
    EXPECT_EQ(s80.steps[0].frame, 7);
    EXPECT_EQ(s80.steps[9].frame, 8);
    EXPECT_EQ(AnimSequenceTable()[42].count, 1);
    EXPECT_EQ(AnimSequenceTable()[42].steps[0].frame, 55);
    // A count of at least 1 matters because a step is chosen by index: an empty sequence would
    // leave no frame to show.
    for (const AnimSequence& s : AnimSequenceTable()) {
        EXPECT_GE(s.count, 1);
        EXPECT_LE(s.count, 10);
    }
}

// The lookup returns a record of pairs, and each row checks just one of them. A pair holds the
// number of frames before the range and the length of the range: {8, 16} means frames 9 to 24, two
// strides of eight, which is how the walking test below reads it. Rows that expect {0, 1} are the
// fallback to the single frame 1, used when the class has no entry for that nation or is not in
// the table.
TEST(HumanTables, RangeRecordByClassNationGenderAndAttack) {
    struct Case {
        const char* name;
        int32_t humanClass, classType, nation, gender, attack;
        // Index of the pair to compare within the returned record.
        int32_t pair;
        RangePair expected;
    } const cases[] = {
        {"class 1 walking", 1, 1, 1, 1, 1, 1, {8, 16}},
        {"nation 0 takes nation 1's", 6, 1, 0, 1, 1, 3, {26, 6}},
        {"class 6 outside nation 1", 6, 1, 2, 1, 1, 3, {0, 1}},
        {"class 11 nation 2 slot 1", 11, 1, 2, 1, 1, 0, {87, 1}},
        {"class 11 nation 2 slot 2", 11, 1, 2, 2, 1, 3, {77, 6}},
        {"class 11 outside nation 2", 11, 1, 1, 1, 1, 0, {0, 1}},
        {"type 5 by its attack", 11, 5, 2, 1, 2, 0, {51, 1}},
        {"type 5, attack 3 by its gender", 11, 5, 2, 1, 3, 0, {87, 1}},
        {"type 6 class 15 fixed", 15, 6, 1, 1, 1, 5, {102, 16}},
        {"type 6 class 17 fixed", 17, 6, 3, 2, 1, 1, {134, 16}},
        {"type 6 other class by its own", 3, 6, 1, 1, 1, 8, {40, 12}},
        {"class the table lacks", 21, 8, 1, 1, 1, 1, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HumanRangeRecord(c.humanClass, c.classType, c.nation, c.gender, c.attack)[size_t(c.pair)], c.expected)
            << c.name;
}

// Elapsed time counts from 1, so a step covers whole ticks after it begins. With 6 steps in 12
// ticks, elapsed 7 has 6 ticks behind it and gives step 3, frame 50. Its turn of 3 takes facing 1
// to 4, and facing 5 to 8, which wraps round six directions to 2.
TEST(HumanTables, SequenceFrameAtDirectionChanges) {
    struct Case {
        int32_t sequence, elapsed, duration, facing;
        int32_t frame, direction;
    } const cases[] = {
        // Sequence 3 over 12 ticks: two ticks a step, the turn by 3 from the fourth step.
        {3, 1, 12, 1, 52, 1},
        {3, 2, 12, 1, 52, 1},
        {3, 6, 12, 1, 50, 1},
        {3, 7, 12, 1, 50, 4},
        {3, 8, 12, 5, 50, 2},
        {3, 11, 12, 1, 52, 4},
        {3, 12, 12, 1, 52, 4},
        // Sequence 26: every step turns by 5.
        {26, 1, 8, 1, 66, 0},
        {26, 4, 8, 0, 69, 5},
        {26, 8, 8, 3, 73, 2},
        // A duration of 0 counts as 1; elapsed past the end stays on the last step.
        {3, 1, 0, 0, 52, 0},
        {26, 9, 8, 0, 73, 5},
    };
    for (const Case& c : cases) {
        // The direction is passed by reference and is both input and result, so each case starts
        // from its own copy of the facing.
        int32_t d = c.facing;
        EXPECT_EQ(AnimSequenceFrame(c.sequence, c.elapsed, c.duration, d), c.frame) << c.sequence << " e" << c.elapsed;
        EXPECT_EQ(d, c.direction) << c.sequence << " e" << c.elapsed;
    }
    // The time of a position moving in steps: the start of the step.
    EXPECT_EQ(AnimSequenceTime(3, 7, 12), 6);
    // Elapsed 6 still belongs to the third step, which began after 4 ticks; one tick more and the
    // fourth step starts at 6.
    EXPECT_EQ(AnimSequenceTime(3, 6, 12), 4);
    // A zero duration must give time 0 and not divide by it.
    EXPECT_EQ(AnimSequenceTime(6, 1, 0), 0);
}

// The result is a frame offset and the aim it stands for. The rows fit a circle of 36 aims with 6
// to a facing and offset 3 straight ahead. Facing 3 points at aim 18, so aim 20 is 2 further on:
// offset 5, aim unchanged. For facing 0, aim 35 is one step back across the wrap and gives offset
// 2. Aims too far round are pulled in: 30 becomes 34 with offset 1, and 10 becomes 5 with offset
// 8.
TEST(HumanTables, AimSnapsWorkedByHand) {
    struct Case {
        int32_t aim, facing, b;
        AimSnap expected;
    } const cases[] = {
        {20, 3, 5, {5, 20}}, {10, 0, 8, {8, 5}}, {30, 0, 5, {1, 34}}, {35, 0, 5, {2, 35}}, {0, 0, 6, {3, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapAim(c.aim, c.facing, c.b), c.expected) << c.aim << "/" << c.facing;
}

// ---- Humans drawn

// 'Z' frames of 2 x 2 pixels, each with its hot-spot block.
std::vector<uint8_t> HotSpotZSet(int32_t frames, std::vector<int16_t> hotSpots = {}, char type = 'Z') {
    engine::FramePicture pic(2, 2);
    for (engine::FramePixel& p : pic.pixels) {
        p.opaque = true;
        p.index = 5;
    }
    std::vector<fixtures::SetFrame> list;
    // All frames share one encoded picture, so tests using these sets tell frames apart by the
    // item's frame number and not by pixels.
    for (int32_t i = 0; i < frames; ++i) list.push_back({2, 2, 0, 0, hotSpots, engine::EncodeFrame(type, pic)});
    return fixtures::SetFile(type, list);
}

std::vector<uint8_t> FlatPaletteBytes() {
    return std::vector<uint8_t>(512, 3);
}

// Frames in one direction's block. Frame numbers start at 1, so a frame's number in the set is its
// number within the block plus 90 times the direction: frame 9 in direction 1 is 99. SetUp gives
// the same figure to the class rules as animCount, and the two must stay equal.
constexpr int32_t PerDirection = 90;

// Each test starts with an empty world on a flat 20 x 20 map, fresh asset tables and simplified
// class rules. Sets are written to the in-memory pack and loaded from there. A test then either
// begins a step through Begin or fills in the step fields by hand, and reads the collected items
// through Frames. Much of this state is global, so whatever SetUp or a test changes must be put
// back in TearDown.
class HumanSpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ResetColorProfiles();
        engine::StartAssetTables();
        ResetViewStages();
        ResetFrameAdders();
        // The copy must be taken before the loop below rewrites the rules; TearDown restores from
        // it, which also undoes changes a single test makes to class types or attacks.
        savedHuman = world::DefHuman;
        fixtures::MakeFlatMapOf(20, 20);
        // Classes count from 1, so entry 0 is left alone.
        for (int32_t c = 1; c <= world::MaxClass; ++c) {
            world::tdefclass& rules = world::DefHuman.humanClass[size_t(c)];
            // The animal test keeps this type for classes 13 to 21 and still expects animal
            // frames, so there the class number decides and not the type.
            rules.classType = 1;
            rules.animCount = PerDirection;
            for (auto& nation : rules.symbols) nation = {"c" + std::to_string(c) + "m", "c" + std::to_string(c) + "w"};
            rules.attacks[0].anim = {1, 0, 2};
        }
    }
    void TearDown() override {
        // The records go first, while the palettes, the asset tables and the release hook are
        // still in place; the hook is removed only after the world has been reset.
        world::ClearObjectTable();
        world::ResetWorldState();
        FreeSpritePalettes();
        ResetFrameAdders();
        ResetViewStages();
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        world::DefHuman = savedHuman;
        world::SetRenderReleaseHook({});
        world::CurrentTick = 0;
        engine::ScreenIs565 = false;
    }

    // Writes the files of an object set to the pack and loads them into the slot of that name. The
    // files have to be in the pack before the load calls. Calling it again with the same name
    // loads the new contents into the same slot, which is how a test swaps the hot spots of a
    // body.
    const engine::AssetSlot& ObjectSet(const std::string& name, int32_t frames, std::vector<int16_t> hot = {}) {
        pack.files[name + ".gmz"] = HotSpotZSet(frames, hot);
        pack.files[name + ".p16"] = FlatPaletteBytes();
        // The shadow set gets no hot spots, so a marker point seen by a test can only come from
        // the .gmz set.
        pack.files[name + ".gms"] = HotSpotZSet(frames, {}, 'S');
        engine::AssetSlot& slot = engine::ObjectSpriteTable()[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        engine::LoadPicSetS(name, slot.shadow, false);
        return slot;
    }
    // These sets go to the general table, which is separate from the object sprites, and have no
    // shadow. The same name in the other table would not be found by a general lookup.
    const engine::AssetSlot& GeneralSet(const std::string& name, int32_t frames) {
        pack.files[name + ".gmz"] = HotSpotZSet(frames);
        pack.files[name + ".p16"] = FlatPaletteBytes();
        engine::AssetSlot& slot = engine::GeneralAssetTables().byName[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        return slot;
    }
    // The body set of class 1, nation 1, gender 1 with the given hot-spot block.
    const engine::AssetSlot& Body(std::vector<int16_t> hot = {}) {
        return ObjectSet(engine::GraphicsFolder("people") + "c1m", 6 * PerDirection, hot);
    }

    // The record belongs to the object table and lives until TearDown clears it, so a test can
    // make many. Nation 1, gender 1 and class 1 lead to the set that Body loads. No step is begun
    // here: the activity and from-to fields are left for the test to fill.
    world::tclovek& Human(int32_t x, int32_t y, int32_t dir) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->placed = true;
        h->x = x;
        h->y = y;
        h->dir = uint8_t(dir);
        h->nation = 1;
        h->gender = 1;
        h->humanClass = 1;
        h->selectedAttack = 1;
        return *h;
    }
    // Begins a step of the activity and duration at the human's hex.
    void Begin(world::tclovek& h, uint32_t activity, int32_t duration) {
        h.activity = activity;
        h.activityValue1 = duration;
        h.activityValue2 = 0;
        // The flag asks AnimateHuman for a new step and is cleared by it; a call without the flag
        // begins none.
        h.activityFlag = true;
        AnimateHuman(h);
    }
    // Collects the human's items and returns their frame numbers in the order they were added. The
    // items themselves stay in pic until the next call, so a test can go on to check position,
    // depth and set. With a body set loaded, the body is item 1 and a head, if drawn, is item 2.
    std::vector<int32_t> Frames(world::tclovek& h) {
        pic.Clear();
        AddAnyHumanFrames(pic, h);
        std::vector<int32_t> frames;
        for (const TRegPicItem* item : pic.Items()) frames.push_back(item->frame);
        return frames;
    }

    fixtures::MemoryPack pack;
    world::tdefhuman savedHuman;
    TRegPic pic{"test"};
};

// One human goes through all the activities in turn, standing at (5, 5) and facing 2, and the
// recorded start, end and facing are checked for each.
TEST_F(HumanSpritesTest, NegativeVariantRaisesAndStepRecordsByActivity) {
    world::tclovek& h = Human(5, 5, 2);
    h.activityParam3 = -1;
    h.activityFlag = true;
    // Caught by hand because the message is compared as well as the type.
    try {
        AnimateHuman(h);
        ADD_FAILURE() << "no exception";
    } catch (const EAnimationException& e) {
        EXPECT_STREQ(e.what(), "obj_typanim<0!");
    }
    h.activityParam3 = 0;
    // Different from the facing of 2, so the table shows which of the two an activity follows: 2
    // steps along the facing, while 1 steps along the move direction and ends facing that way.
    // Activity 16 steps along the move direction but keeps the facing; 17 starts one hex behind,
    // in the opposite direction 4, and arrives at the human's own hex.
    h.moveDir = 1;
    struct Case {
        uint32_t activity;
        world::HexPos start, end;
        int32_t endDir;
        // Whether beginning the step changes the leg flag, and so the stride.
        bool flips;
    } const cases[] = {
        {0, {5, 5}, {5, 5}, 2, false},
        {2, {5, 5}, world::StepHex({5, 5}, 2), 2, true},
        {1, {5, 5}, world::StepHex({5, 5}, 1), 1, true},
        {6, {5, 5}, world::StepHex({5, 5}, 0), 0, true},
        {8, {5, 5}, {5, 5}, 3, false},
        {7, {5, 5}, {5, 5}, 1, false},
        {16, {5, 5}, world::StepHex({5, 5}, 1), 2, false},
        {17, world::StepHex({5, 5}, 4), {5, 5}, 2, false},
    };
    for (const Case& c : cases) {
        // The flag carries over from one case to the next, so the test compares it with its value
        // just before the step and not with a fixed one.
        const bool foot = h.animLegs;
        Begin(h, c.activity, 10);
        EXPECT_FALSE(h.activityFlag) << c.activity;
        // The entries read here are the start hex in 1 and 2, the starting facing in 3, the end
        // hex in 4 and 5 and the final facing in 6. In fromToXY, entries 3 and 4 hold the screen
        // point of the end hex.
        EXPECT_EQ(h.fromToPos[1], c.start.x) << c.activity;
        EXPECT_EQ(h.fromToPos[2], c.start.y) << c.activity;
        EXPECT_EQ(h.fromToPos[3], 2) << c.activity;
        EXPECT_EQ(h.fromToPos[4], c.end.x) << c.activity;
        EXPECT_EQ(h.fromToPos[5], c.end.y) << c.activity;
        EXPECT_EQ(h.fromToPos[6], c.endDir) << c.activity;
        EXPECT_EQ(h.animLegs != foot, c.flips) << c.activity;
        EXPECT_EQ(h.fromToXY[3], world::HexToScreen(c.end.x, c.end.y).x) << c.activity;
        EXPECT_EQ(h.fromToXY[4], world::HexToScreen(c.end.x, c.end.y).y) << c.activity;
    }
}

// Drawing may happen any number of times within a tick, so a random draw made there would tie the
// stream's state to the display rate. The variant is therefore drawn once, when the step begins.
TEST_F(HumanSpritesTest, Activity14DrawsOneVariantPerStepBegunAtTickTimeOnly) {
    world::tclovek& h = Human(5, 5, 0);
    Body();
    core::SetRandomStreamSeed(core::RandomStreamOf::AnimationSteps, 777);
    Begin(h, 14, 8);
    const uint32_t afterOne = core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps);
    core::SetRandomStreamSeed(core::RandomStreamOf::AnimationSteps, 777);
    // Replays the draw from the same seed: the variant must be this very number, from a range of
    // 4, and the stream must then stand where the single draw left it.
    EXPECT_EQ(h.activityParam3, core::DrawRandomStream(core::RandomStreamOf::AnimationSteps, 4));
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps), afterOne);
    // Ticks without a new step, and display frames, draw nothing.
    AnimateHuman(h);
    for (int32_t e = 1; e <= 8; ++e) {
        h.activityValue2 = e;
        Frames(h);
        InstallHumanSprites();
        MakeHumanSprite(h, DrawSeen);
    }
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::AnimationSteps), afterOne);
}

TEST_F(HumanSpritesTest, WalkingStridesAndInterpolatedPositions) {
    // The body has to be loaded, because without it a human gets the placeholder items instead of
    // frames.
    Body();
    world::tclovek& h = Human(5, 5, 1);
    Begin(h, 2, 16);
    // A new human starts with the flag off and Begin flips it; from here on the test sets the
    // stride itself.
    ASSERT_TRUE(h.animLegs);
    h.animLegs = false;  // the first stride
    const world::ScreenPos from = world::HexToScreen(5, 5);
    const world::HexPos endHex = world::StepHex({5, 5}, 1);
    const world::ScreenPos to = world::HexToScreen(endHex.x, endHex.y);
    for (int32_t stride = 0; stride < 2; ++stride) {
        h.animLegs = stride == 1;
        for (int32_t e = 1; e <= 16; ++e) {
            h.activityValue2 = e;
            const std::vector<int32_t> frames = Frames(h);
            ASSERT_EQ(frames.size(), 2u) << e;
            // Eight frames are spread over 16 ticks, two ticks each. Elapsed 5 gives 8 + 2 + 1 =
            // 11 in the first stride and 19 in the second; over a full stride the frames run from
            // 9 to 16, or from 17 to 24.
            const int32_t within = 8 + (e - 1) / 2 + 1 + 8 * stride;
            EXPECT_EQ(frames[1], within + PerDirection * 1) << "stride " << stride << " e" << e;
            const TRegPicItem& body = *pic.Items()[1];
            // The distance is multiplied before it is divided, since e / 16 alone would be 0 in
            // whole numbers until the last tick. At elapsed 16 the body stands exactly on the end
            // hex.
            EXPECT_EQ(body.x, from.x + (to.x - from.x) * e / 16) << e;
            EXPECT_EQ(body.y, from.y + (to.y - from.y) * e / 16) << e;
            EXPECT_EQ(body.depth, 32);
        }
    }
    // A step of duration 0 counts as one tick: its one frame (the second stride's first) at the end hex.
    h.animLegs = true;
    h.activityValue1 = 0;
    h.activityValue2 = 1;
    const std::vector<int32_t> frames = Frames(h);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], 8 + 9 + PerDirection);
    EXPECT_EQ(pic.Items()[1]->x, to.x);
}

// The phase selects the sequence: 15 gives 43, 2 gives 21 and 6 gives 22. In these cases a step
// lasts one tick, so elapsed 3 shows step 2 and elapsed 7 shows step 6.
TEST_F(HumanSpritesTest, GesturesFollowThePhaseTheSimulationStartedThemWith) {
    Body();
    world::tclovek& h = Human(5, 5, 2);
    struct Case {
        uint32_t phase;
        int32_t duration, elapsed, frame;  // the frame within the block
    } const cases[] = {
        {15, 8, 1, 33},  // a stroke: sequence 43, step 0
        {15, 8, 8, 40},  // its last step
        {2, 7, 3, 29},   // sequence 21, step 2
        {6, 7, 7, 27},   // sequence 22, step 6
    };
    for (const Case& c : cases) {
        h.activity = world::actAnimate;
        h.phase = c.phase;
        h.activityParam3 = 22;  // a step's drawn variant left behind must not pick the sequence
        h.activityValue1 = c.duration;
        h.activityValue2 = c.elapsed;
        const std::vector<int32_t> frames = Frames(h);
        ASSERT_EQ(frames.size(), 2u) << c.phase;
        // Facing 2 puts the frame two blocks on: 33 becomes 213.
        EXPECT_EQ(frames[1], c.frame + 2 * PerDirection) << c.phase << " e" << c.elapsed;
    }
}

TEST_F(HumanSpritesTest, DyingFramesAndBreastwork) {
    // The dying set has its own layout: 72 frames are 12 to a direction, not 90, so direction 2
    // covers frames 25 to 36.
    ObjectSet(engine::GraphicsFolder("people") + "c1m-fal", 72);
    Body();
    world::tclovek& h = Human(6, 6, 2);
    h.moveDir = 0;
    // Direction 3 is opposite to the move direction 0. The dying body is drawn at this
    // neighbouring hex, while screenX stays at the human's own hex.
    const world::HexPos back = world::StepHex({6, 6}, 3);
    struct Case {
        int32_t counter, frame;
    } const cases[] = {{1, 25}, {7, 27}, {40, 36}};
    // Counter 1 shows the first frame of the block, 7 the third, and 40 rests on the last instead
    // of running into the next direction.
    for (const Case& c : cases) {
        h.dying = c.counter;
        const std::vector<int32_t> frames = Frames(h);
        ASSERT_EQ(frames.size(), 2u) << c.counter;
        EXPECT_EQ(frames[0], c.frame) << c.counter;
        EXPECT_EQ(frames[1], c.frame) << c.counter;
        EXPECT_EQ(pic.Items()[1]->x, world::HexToScreen(back.x, back.y).x);
        EXPECT_EQ(h.screenX, world::HexToScreen(6, 6).x);
    }
    // A negative counter draws nothing at all.
    h.dying = -3;
    EXPECT_TRUE(Frames(h).empty());

    h.dying = 0;
    h.activity = 0;
    AnimateHuman(h);
    // With the same start and end point, the interpolated position is (100, 200) whatever the
    // elapsed time.
    h.fromToXY[1] = h.fromToXY[3] = 100;
    h.fromToXY[2] = h.fromToXY[4] = 200;
    h.protectedIn = 1;
    ASSERT_EQ(Frames(h).size(), 2u);
    // Behind a breastwork the body is drawn 10 lower, at 210 instead of 200, and its depth falls
    // by 10 from 32 to 22.
    EXPECT_EQ(pic.Items()[1]->y, 210);
    EXPECT_EQ(pic.Items()[1]->depth, 22);
    EXPECT_EQ(pic.Items()[1]->frame, 1 + 2 * PerDirection);
}

TEST_F(HumanSpritesTest, AimingSnapsAndHeadFromTheHotSpot) {
    // After the frame's offset (the pair skipped): head (3, 40, -20), aim (5, 30, -25), flash (7, 30, -26).
    Body({3, 40, -20, 5, 30, -25, 7, 30, -26});
    const std::string head = engine::GraphicsFolder("people") + "m-0head";
    // The head set has 6 frames to a facing: 36 standing and then 36 lying, hence the 72.
    ObjectSet(head, 72);
    world::tclovek& h = Human(5, 5, 3);
    h.activity = 0;
    h.activityValue1 = 1;
    h.fromToXY[1] = h.fromToXY[3] = 100;
    h.fromToXY[2] = h.fromToXY[4] = 200;
    h.aiming = true;
    // Aim 20 at facing 3 snaps to offset 5, as in the snap table above, so the body frame is 25 +
    // 5 + 270 = 300.
    h.turretAngle = 20;
    const std::vector<int32_t> frames = Frames(h);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1], 25 + 5 + 3 * PerDirection);
    const TRegPicItem& headItem = *pic.Items()[2];
    EXPECT_EQ(headItem.frame, 6 * 3 + 1);
    EXPECT_EQ(headItem.set, engine::ObjectSprite(head)->set.get());
    // A marker point's three numbers are added to x, depth and y, in that order. The head's (3,
    // 40, -20) moves a body at (100, 200) with depth 32 to x 103, y 180 and depth 72; the aim
    // point's (5, 30, -25) gives 105, 175 and 62.
    EXPECT_EQ(headItem.x, 103);
    EXPECT_EQ(headItem.y, 180);
    EXPECT_EQ(headItem.depth, 72);
    EXPECT_EQ(h.aimX, 105);
    EXPECT_EQ(h.aimY, 175);
    EXPECT_EQ(h.aimZ, 62);
    // Lying in a vehicle or building draws standing: the lying head row needs no container.
    h.crawl = true;
    h.aiming = false;
    Frames(h);
    // The lying rows begin 36 frames on, so facing 3 uses frame 55 instead of 19.
    EXPECT_EQ(pic.Items()[2]->frame, 6 * 3 + 1 + 36);
}

// A point of (0, 0, 0) counts as missing. It is logged, and drawing carries on from the body's
// position.
TEST_F(HumanSpritesTest, MissingMarkerPointsAreLogged) {
    // A head point of (0, 0, 0), aim and flash points present; then every point missing while firing.
    Body({0, 0, 0, 5, 30, -25, 7, 30, -26});
    ObjectSet(engine::GraphicsFolder("people") + "m-0head", 72);
    std::vector<std::pair<int, std::string>> lines;
    core::SetDevLogWriter([&](int channel, const std::string& text) { lines.emplace_back(channel, text); });
    world::tclovek& h = Human(5, 5, 1);
    h.activity = 0;
    Frames(h);
    const std::string head = engine::GraphicsFolder("people") + "m-0head";
    const std::string body = engine::GraphicsFolder("people") + "c1m";
    // Only the head is reported, as the human is not aiming. The logged number counts from 0: the
    // body shows frame 91 and the text says 90.
    EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{
                         {core::LogGrError, "kulicka hlavy: " + head + " pic:" + std::to_string(PerDirection)}}));
    // The head is drawn at the body's position.
    ASSERT_EQ(pic.Items().size(), 3u);
    EXPECT_EQ(pic.Items()[2]->x, pic.Items()[1]->x);

    world::DefHuman.humanClass[1].attacks[0].anim = {4, 0, 2};
    // Loads the same set name again, now with all three points zero.
    Body({0, 0, 0, 0, 0, 0, 0, 0, 0});
    lines.clear();
    h.aiming = true;
    // Aim 6 is straight ahead for facing 1. The body frame is 25 + 3 + 90 = 118, logged as 117.
    h.turretAngle = 6;  // facing 1: offset 3
    Frames(h);
    const std::string pic0 = " pic:" + std::to_string(25 + 3 + PerDirection - 1);
    // The order of the lines matters: head first, then the two weapon points. The head line names
    // the head set, the others the body set.
    EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{{core::LogGrError, "kulicka hlavy: " + head + pic0},
                                                               {core::LogGrError, "kulicka strelby: " + body + pic0},
                                                               {core::LogGrError, "kulicka zaslehu: " + body + pic0}}));
    core::SetDevLogWriter(nullptr);
}

// Expected frames are written as the frame within the block plus 90 times the direction used, and
// which direction that is depends on the row: the facing, the move direction, the step's final
// direction or a turn made by the sequence. Sequence 66 turns facing 0 by 1, for example, and
// gives 14 + 90.
TEST_F(HumanSpritesTest, AnimalFramesByClassActivityAndSequence) {
    struct Case {
        const char* name;
        int32_t humanClass;
        uint32_t activity;
        int32_t variant, mode, aim, elapsed, duration, facing, moveDir, stepDir;
        bool foot;
        int32_t frame;
    } const cases[] = {
        {"13 walks in sequence 55 by its move direction", 13, 2, 0, 0, 0, 1, 10, 0, 4, 0, false, 14 + 4 * 90},
        {"14 walks in mode 1", 14, 2, 0, 1, 0, 8, 8, 2, 0, 2, false, 61 + 2 * 90},
        {"14 turns left in sequence 30", 14, 1, 0, 0, 0, 10, 10, 3, 0, 2, false, 29 + 3 * 90},
        {"14 gesture 19 at aim 255", 14, 11, 19, 0, -1, 1, 6, 0, 0, 0, false, 70},
        {"14 gesture 19 at another aim", 14, 11, 19, 0, 5, 1, 6, 1, 0, 0, false, 1 + 90},
        {"18 second stride", 18, 1, 0, 0, 0, 6, 6, 0, 1, 0, true, 15 + 90},
        {"18 first stride", 18, 1, 0, 0, 0, 1, 6, 0, 1, 0, false, 16 + 90},
        {"19 gesture 21", 19, 11, 21, 0, 0, 5, 5, 5, 0, 0, false, 26 + 5 * 90},
        {"19 stands in activity 45", 19, 45, 0, 0, 0, 1, 5, 3, 0, 0, false, 1 + 3 * 90},
        {"20 sequence 66 turns by 1", 20, 1, 0, 0, 0, 1, 6, 0, 0, 0, false, 14 + 90},
        {"21 step 5 by the step direction", 21, 5, 0, 0, 0, 3, 6, 0, 0, 4, false, 1 + 4 * 90},
        {"21 gesture 27", 21, 11, 27, 0, 0, 10, 10, 0, 0, 0, false, 9},
    };
    for (int32_t c : {13, 14, 18, 19, 20, 21})
        ObjectSet(engine::GraphicsFolder("people") + "c" + std::to_string(c) + "m", 6 * PerDirection);
    for (const Case& c : cases) {
        world::tclovek& h = Human(5, 5, c.facing);
        h.humanClass = uint8_t(c.humanClass);
        h.activity = c.activity;
        h.phase = uint32_t(c.variant);
        h.activityParam2 = c.mode;
        // The angle is stored as a signed byte, so the row for aim 255 holds -1.
        h.turretAngle = int8_t(c.aim);
        h.activityValue1 = c.duration;
        h.activityValue2 = c.elapsed;
        h.moveDir = uint8_t(c.moveDir);
        // No step is begun through AnimateHuman here, so the start and end facing of the step are
        // written by hand.
        h.fromToPos[3] = int16_t(c.facing);
        h.fromToPos[6] = int16_t(c.stepDir);
        h.animLegs = c.foot;
        h.aiming = true;  // animals draw no fire parts nor heads
        const std::vector<int32_t> frames = Frames(h);
        // Comparing the whole list also proves that nothing was added: a head or a fire part would
        // make it longer than two.
        EXPECT_EQ(frames, (std::vector<int32_t>{c.frame, c.frame})) << c.name;
    }
}

// Frame i of a numbered set differs from every other in size and colour, so a scene's pixels show which frame was
// drawn.
std::vector<uint8_t> NumberedZSet(int32_t frames) {
    std::vector<fixtures::SetFrame> list;
    // Counting from 1 keeps i equal to the frame number that the drawing calls use.
    for (int32_t i = 1; i <= frames; ++i) {
        // The sizes repeat every 35 frames and the palette index every 200, so the pair repeats
        // only after 1400, well beyond the 540 frames used. Frames 1 and 36 are both 3 x 2, but
        // have indices 2 and 37.
        const uint16_t w = uint16_t(2 + i % 7), h = uint16_t(2 + (i / 7) % 5);
        engine::FramePicture pic(w, h);
        for (engine::FramePixel& p : pic.pixels) {
            p.opaque = true;
            p.index = uint8_t(1 + i % 200);
        }
        list.push_back({w, h, 0, 0, {}, engine::EncodeFrame('Z', pic)});
    }
    return fixtures::SetFile('Z', list);
}

// Folds the visible pixels into one number by xor and multiply, relying on unsigned wrap-around.
// The pitch is in bytes and is halved to step in 16-bit pixels; only the first width pixels of a
// row are read, so padding cannot affect the result.
uint64_t LayerHash(const engine::TLayer& layer) {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t y = 0; y < layer.height; ++y)
        for (int32_t x = 0; x < layer.width; ++x) {
            hash ^= layer.pixels[size_t(y) * size_t(layer.pitch / 2) + size_t(x)];
            hash *= 1099511628211ull;
        }
    return hash;
}

TEST_F(HumanSpritesTest, GoldenSceneOfEveryClassTypeInEveryFacing) {
    // Every human walks (elapsed 5 of 16, second stride) in its facing; the frames within the block worked out by
    // hand from the tables: R1.first + 1 + 2 + 8 for the humans, sequences 55 and 29 for the two animals.
    struct Row {
        int32_t humanClass, classType, nation;
        int32_t within;
    } const rows[] = {
        {1, 1, 1, 19},  {2, 2, 1, 19},  {3, 3, 1, 19},
        {4, 4, 1, 19},  {11, 5, 2, 68},  // slot 2 by the selected attack: 57 + 1 + 2 + 8
        {15, 6, 1, 88},                  // the fixed record: 77 + 1 + 2 + 8
        {13, 7, 1, 15},                  // sequence 55, step 1: 14 + 1
        {14, 8, 1, 9},                   // sequence 29, step 2: 8 + 1
    };
    // The scene is drawn through the human frame code and the reference straight from the sets,
    // with frame numbers worked out by hand. Equal hashes mean that frame, place and palette agree
    // for all 48 figures.
    world::ViewOrigin = {0, 0, 0, 0, 600, 400};
    engine::TLayer* scene = engine::create_layer_zbuffer(600, 400, "scene");
    engine::TLayer* reference = engine::create_layer_zbuffer(600, 400, "reference");
    engine::clear_layer_zbuffer(scene, 0);
    engine::clear_layer_zbuffer(reference, 0);
    int32_t rowY = 20;
    for (const Row& r : rows) {
        world::tdefclass& rules = world::DefHuman.humanClass[size_t(r.humanClass)];
        rules.classType = r.classType;
        const std::string name = engine::GraphicsFolder("people") + "c" + std::to_string(r.humanClass) + "m";
        // Only the body files are written, without a shadow set, to match the reference, which
        // draws bodies alone.
        pack.files[name + ".gmz"] = NumberedZSet(6 * PerDirection);
        pack.files[name + ".p16"] = FlatPaletteBytes();
        engine::AssetSlot& slot = engine::ObjectSpriteTable()[name];
        engine::LoadPicSetZ(name, slot.set, slot.palette, false);
        for (int32_t facing = 0; facing < 6; ++facing) {
            world::tclovek& h = Human(2 + facing, 2, facing);
            h.humanClass = uint8_t(r.humanClass);
            h.nation = uint8_t(r.nation);
            h.selectedAttack = 2;
            h.activity = 2;
            h.activityValue1 = 16;
            h.activityValue2 = 5;
            h.animLegs = true;
            h.moveDir = uint8_t(facing);
            // The step data is filled in by hand, as AnimateHuman is not called.
            h.fromToPos[3] = h.fromToPos[6] = int16_t(facing);
            // Start and end are the same point, so being 5 ticks into the walk does not shift the
            // figure. Columns 90 apart and rows 45 apart keep pictures of at most 8 x 6 pixels
            // from overlapping.
            h.fromToXY[1] = h.fromToXY[3] = 30 + 90 * facing;
            h.fromToXY[2] = h.fromToXY[4] = rowY;
            // The palettes must be prepared before drawing; the reference below reads the same
            // body palette through PalettesOf.
            priprav_paletu_pro_cloveka(h);
            ASSERT_NE(PalettesOf(h), nullptr);
            pic.Clear();
            AddAnyHumanFrames(pic, h);
            pic.Draw(scene);
            // For class 1 the range starts after frame 8, elapsed 5 is two frames in and the
            // second stride adds 8: 8 + 1 + 2 + 8 = 19, then 90 for each facing.
            const int32_t frame = r.within + PerDirection * facing;
            slot.set->DrawZ(reference, 30 + 90 * facing, rowY, uint16_t(frame), PalettesOf(h)->body, 32);
        }
        rowY += 45;
    }
    EXPECT_EQ(LayerHash(*scene), LayerHash(*reference));
    // Guards against a hollow success: two layers on which nothing was drawn would also have equal
    // hashes.
    engine::TLayer* empty = engine::create_layer(600, 400, "empty");
    EXPECT_NE(LayerHash(*scene), LayerHash(*empty));
    engine::free_layer(empty);
    engine::free_layer(scene);
    engine::free_layer(reference);
}

// With no body set loaded for class 3, the human is shown by nine items from two general sets.
// They are placed around screenX and screenY, which is why the test sets those directly, and both
// their order and their values are compared.
TEST_F(HumanSpritesTest, PlaceholderWithoutBodyFile) {
    GeneralSet("people_small\\figurky2", 9);
    GeneralSet("people_small\\sada", 34);
    world::tclovek& h = Human(5, 5, 4);
    h.gender = 2;
    h.humanClass = 3;
    h.aiming = true;
    h.activity = 2;
    h.activityValue1 = 16;
    h.activityValue2 = 9;
    h.screenX = 300;
    h.screenY = 400;
    Frames(h);
    struct Item {
        int32_t x, y, frame, depth;
    };
    const std::vector<Item> expected = {
        {300, 400, 7, 32},  {300, 400, 5, 32},  {300, 400, 9, 32}, {296, 380, 16, 45}, {296, 390, 3, 40},
        {284, 400, 10, 35}, {292, 400, 11, 35}, {300, 400, 2, 35}, {308, 400, 7, 35},
    };
    // An ASSERT, since the loop indexes the items by the expected count.
    ASSERT_EQ(pic.Items().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TRegPicItem& item = *pic.Items()[i];
        EXPECT_EQ(item.x, expected[i].x) << i;
        EXPECT_EQ(item.y, expected[i].y) << i;
        EXPECT_EQ(item.frame, expected[i].frame) << i;
        EXPECT_EQ(item.depth, expected[i].depth) << i;
    }
}

TEST_F(HumanSpritesTest, AnimatedPartAndMuzzleFlashFrames) {
    // The first three sets hold 108 frames, three blocks of 36 aims, and the fourth a single
    // block. They are stored under the small edition's folder, while the checks below look them up
    // by the plain folder name.
    for (int32_t n = 1; n <= 4; ++n) GeneralSet("efects_small\\flash\\flash_" + std::to_string(n), n == 4 ? 36 : 108);
    struct Case {
        int32_t kind, phase, counter;
        int32_t frame;  // 0: nothing
    } const cases[] = {
        {1, 1, 2, 11},  {1, 1, 4, 0},   {1, 0, 2, 0},  {2, 2, 0, 47},   {2, 5, 0, 11},
        {4, 8, 0, 47},  {4, 11, 0, 83}, {2, 13, 0, 0}, {3, -29, 0, 11}, {3, -27, 0, 0},
        {5, -8, 0, 11}, {5, -11, 0, 0}, {6, 4, 0, 4},  {6, 7, 0, 0},    {7, 1, 0, 0},
    };
    // For the aim of 10 passed here, a block's frame is 10 + 1, so 11, 47 and 83 are the same aim
    // in the first, second and third block. Kind 6 is different: phase 4 gives frame 4. The
    // counter matters in the kind 1 rows, where 2 draws and 4 does not.
    for (const Case& c : cases) {
        AnimFrameCounter = c.counter;
        pic.Clear();
        AddAnimatedPart(pic, 10, 20, 2, c.phase, 10, c.kind, -50);
        // The last argument is a depth offset with its sign turned: -50 comes out as depth 50.
        if (c.frame == 0) {
            EXPECT_TRUE(pic.Items().empty()) << c.kind << "/" << c.phase;
            continue;
        }
        ASSERT_EQ(pic.Items().size(), 1u) << c.kind << "/" << c.phase;
        EXPECT_EQ(pic.Items()[0]->frame, c.frame) << c.kind << "/" << c.phase;
        EXPECT_EQ(pic.Items()[0]->depth, 50);
        EXPECT_EQ(pic.Items()[0]->set, engine::GeneralAsset("efects\\flash\\flash_2")->set.get());
    }
    // The counter is global, so it is put back for the tests that follow.
    AnimFrameCounter = 0;
    struct Flash {
        int32_t aim, phase, frame;
    } const flashes[] = {{0, 5, 19}, {20, 10, 3}, {20, 4, 0}, {20, 11, 0}};
    // The frame lies half a circle on from the aim: aim 0 gives 18 + 1 = 19, and aim 20 gives 38,
    // which wraps to 2, and so frame 3. Phases 5 and 10 draw, while 4 and 11, just outside them,
    // add nothing.
    for (const Flash& f : flashes) {
        pic.Clear();
        AddMuzzleFlash(pic, 0, 0, f.aim, f.phase, -40);
        if (f.frame == 0) {
            EXPECT_TRUE(pic.Items().empty());
            continue;
        }
        ASSERT_EQ(pic.Items().size(), 1u);
        EXPECT_EQ(pic.Items()[0]->frame, f.frame);
        EXPECT_EQ(pic.Items()[0]->set, engine::GeneralAsset("efects\\flash\\flash_4")->set.get());
    }
}

}  // namespace
}  // namespace render
