// The human body sets of the default data: every class's sets hold the frames its animations name, each frame is
// drawn in the pose the sprite code shows it for, and a soldier the game draws walking, crawling, working or firing
// changes its picture from tick to tick.
#include "tools/art/art_human_poses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/text_sources.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/pic_set.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "render/human_sprites.h"
#include "render/object_layer.h"
#include "render/reg_pic.h"
#include "tests/fixtures/map_makers.h"
#include "tools/art/art_sprite_pictures.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/rules_people.h"

namespace art {
namespace {

// The default rules and picture sets of the built game tree, read as the game reads its pack.
class DefaultHumansTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string tree = std::filesystem::absolute(TREV_GAME_TREE).string() + "/";
        pak_ = std::make_unique<core::TPak>("humans", tree, "");
        reader_ = std::make_unique<platform::ScopedHook<core::EntryReader>>(
            core::SetGamePakEntryReader, [this](std::string_view name) { return pak_->ReadFileBuffer(name); });
        world::ResetWorldState();
        world::LoadGameRules();
    }
    void TearDown() override {
        world::ClearObjectTable();
        world::ResetWorldState();
        world::ResetGameRules();
    }

    std::unique_ptr<core::TPak> pak_;
    std::unique_ptr<platform::ScopedHook<core::EntryReader>> reader_;
};

// A soldier of the default data as the game draws it, with its body set loaded from the tree.
class DefaultSoldierTest : public DefaultHumansTest {
protected:
    void SetUp() override {
        DefaultHumansTest::SetUp();
        world::SetRenderReleaseHook(render::ReleaseRenderResource);
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        engine::StartAssetTables();
        fixtures::MakeFlatMapOf(20, 20);
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->placed = true;
        h->x = 5;
        h->y = 5;
        h->dir = 1;
        h->nation = 1;
        h->gender = 1;
        h->humanClass = 1;
        h->selectedAttack = 1;
        human_ = h;
        engine::LoadHumanSprites(*h);
        body_ = engine::ObjectSprite(engine::GraphicsFolder("people") + engine::HumanPictureName(1, 1, 1));
    }
    void TearDown() override {
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ResetPicSetUnit();
        world::SetRenderReleaseHook({});
        DefaultHumansTest::TearDown();
    }

    // Begins a step of the activity and duration at the human's hex.
    void Begin(uint32_t activity, int32_t duration) {
        human_->activity = activity;
        human_->activityValue1 = duration;
        human_->activityValue2 = 0;
        human_->activityFlag = true;
        render::AnimateHuman(*human_);
    }
    // The body frame the game draws now, 0 for none.
    int32_t BodyFrame() {
        pic_.Clear();
        render::AddAnyHumanFrames(pic_, *human_);
        for (const render::TRegPicItem* item : pic_.Items())
            if (item->set == body_->set.get()) return item->frame;
        return 0;
    }
    const std::vector<uint8_t>& Picture(int32_t frame) const { return body_->set->GetFrame(frame).data; }

    world::tclovek* human_ = nullptr;
    const engine::AssetSlot* body_ = nullptr;
    render::TRegPic pic_{"soldier"};
};

// Every class of the rules is known by the letters of its picture names, and its animation count holds every frame
// its animations can name: a count below it shows the standing frame for the rest.
TEST_F(DefaultHumansTest, EveryClassHoldsTheFramesItsAnimationsName) {
    ASSERT_GT(world::ClassCount, 0);
    for (int32_t c = 1; c <= world::ClassCount; ++c) {
        const world::tdefclass& rules = world::DefHuman.humanClass[size_t(c)];
        SCOPED_TRACE("class " + std::to_string(c));
        const int32_t used = HumanFramesUsed(c);
        ASSERT_GT(used, 0);
        EXPECT_GE(rules.animCount, used);
        for (const auto& nation : rules.symbols)
            for (const std::string& symbol : nation) {
                if (symbol.empty()) continue;
                const std::optional<HumanBody> body = HumanBodyOf(platform::FoldUpper(symbol));
                ASSERT_TRUE(body.has_value()) << symbol;
                EXPECT_EQ(body->humanClass, c) << symbol;
                EXPECT_EQ(body->classType, rules.classType) << symbol;
            }
    }
}

struct PointCase {
    const char* what;
    int32_t frame;     // 1-based, in the soldier's direction 1
    int32_t headDrop;  // how far the head point sits below its standing place, at least
    bool sameAsGiven;  // the values stay as the catalogue gives them
};

// The head (where the head picture goes) and the aim point follow the body down: kneeling they sink, lying they lie
// on the ground at the front; standing and walking frames, and sets that are no bodies, keep the given values.
TEST(HumanBodyPoints, FollowTheBodyDown) {
    const std::vector<int16_t> given = {0, 30, -24, 6, 24, -16, 10, 24, -17};
    constexpr int32_t Per = 86;
    const std::vector<PointCase> cases = {
        {"standing", 1, 0, true}, {"walking", 12, 0, true},    {"getting down", 51, 3, false},
        {"lying", 53, 15, false}, {"crawling", 56, 15, false},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> points = SpriteFrameHotSpots("people\\am_sol1", Per + c.frame - 1, 6 * Per, given);
        ASSERT_EQ(points.size(), given.size());
        if (c.sameAsGiven) {
            EXPECT_EQ(points, given);
            continue;
        }
        EXPECT_GE(points[2] - given[2], c.headDrop);
        EXPECT_GT(points[5], given[5]);  // the aim point goes down with the body
        EXPECT_EQ(points[1], given[1]);  // depths stay
    }
    EXPECT_EQ(SpriteFrameHotSpots("vehicles\\p-am_mw", 40, 72, given), given);
}

struct SoldierCase {
    const char* what;
    uint32_t activity;  // 0: standing, aiming round the facing
    bool crawl;
    int32_t distinct;  // the pictures at least, over the ticks of the activity
};

// Ticking through an activity the game draws the soldier's body in frames whose pictures change, none of them the
// standing picture: a count too small for the class's frames, or a frame drawn in another pose, shows it standing.
TEST_F(DefaultSoldierTest, WalkingCrawlingWorkingAndAimingChangeThePicture) {
    ASSERT_NE(body_, nullptr);
    ASSERT_TRUE(body_->set && body_->set->Loaded());
    const int32_t standingFrame = BodyFrame();
    ASSERT_GT(standingFrame, 0);
    const std::vector<uint8_t> standing = Picture(standingFrame);
    const std::vector<SoldierCase> cases = {
        {"walking", 2, false, 6},
        {"crawling", 2, true, 3},
        {"working", 19, false, 2},
        {"aiming", 0, false, 5},
    };
    for (const SoldierCase& c : cases) {
        SCOPED_TRACE(c.what);
        human_->crawl = c.crawl;
        human_->aiming = c.activity == 0;
        std::set<std::vector<uint8_t>> pictures;
        auto look = [&] {
            const int32_t frame = BodyFrame();
            ASSERT_GT(frame, 0);
            ASSERT_LE(frame, body_->set->MaxFrame());
            EXPECT_NE(Picture(frame), standing) << "frame " << frame;
            pictures.insert(Picture(frame));
        };
        if (c.activity == 0) {
            Begin(0, 0);
            // The weapon follows the aim round the facing, in steps of a tenth of the circle.
            for (int32_t aim = 6 * human_->dir - 2; aim <= 6 * human_->dir + 2; ++aim) {
                human_->turretAngle = int8_t(aim);
                look();
            }
        } else {
            for (bool legs : {false, true}) {
                Begin(c.activity, 16);
                human_->animLegs = legs;
                human_->activityParam3 = 0;  // the first of the work's variants
                for (int32_t e = 1; e <= 16; ++e) {
                    human_->activityValue2 = e;
                    look();
                }
            }
        }
        EXPECT_GE(int32_t(pictures.size()), c.distinct);
        human_->activity = 0;
    }
}

}  // namespace
}  // namespace art
