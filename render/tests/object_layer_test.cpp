// The object layer: the draw list's order and limit, what each pass draws, visibility of the things on the map,
// and the release of a thing's pictures.
#include "render/object_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/reg_pic.h"
#include "render/tests/stand_in_maker.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace render {
namespace {

using core::Rectangle;

class ObjectLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetLayerUnit();
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ExtraOptions.fill(1);
        ResetViewStages();
        world::ViewOrigin = {0, 0, 0, 0, 64, 48};
        ViewWidth = 64;
        ViewHeight = 48;
        engine::SetViewGeometryHook([] {
            return engine::ViewGeometry{world::ViewOrigin.x, world::ViewOrigin.y, 64, 48};
        });
        engine::ChListReset(64, 48);
        engine::ResetRedrawGroups(64, 48);
        CreateObjectLayer();
    }
    void TearDown() override {
        world::ClearObjectTable();
        FreeObjectLayer();
        ResetViewStages();
        world::ResetWorldState();
        engine::SetViewGeometryHook(nullptr);
        sets_.clear();
        engine::ResetRedrawRects();
        engine::ResetPicSetUnit();
        engine::ResetLayerUnit();
        engine::ScreenIs565 = false;
    }

    // A w x h 'A' set of one colour.
    engine::TPicSet* Solid(uint16_t colour, uint16_t w = 8, uint16_t h = 8) {
        engine::FramePicture pic(w, h);
        for (engine::FramePixel& p : pic.pixels) {
            p.opaque = true;
            p.level = 8;
            p.word = colour;
        }
        const std::string name = "solid" + std::to_string(sets_.size()) + ".gma";
        pack_.files[name] = fixtures::SetFile('A', {{w, h, 0, 0, {}, engine::EncodeFrame('A', pic)}});
        return sets_.emplace_back(std::make_unique<engine::TPicSet>(name)).get();
    }

    // A placed human whose picture is `set` at its (x, y) in map pixels.
    world::tclovek& Human(int32_t x, int32_t y) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->placed = true;
        h->x = x;
        h->y = y;
        return *h;
    }

    // Every maker draws its thing's set from `look` at the thing's (x, y).
    void InstallStandIns() {
        ViewStages().makeHumanSprite = [this](world::tclovek& h, uint8_t mode) {
            modes_.push_back(mode);
            standin::MakeStandInPicture(h.pic1, h.pic2, h.x, h.y, look_[h.id], nullptr, -1, 1, false);
        };
        ViewStages().makeCorpseSprite = [this](world::tcorpse& c, uint8_t mode) {
            modes_.push_back(mode);
            standin::MakeStandInPicture(c.pic1, c.pic2, 8, 8, corpseLook_, nullptr, -1, 1, false);
        };
    }

    static uint16_t Px(int32_t x, int32_t y) {
        engine::TLayer* l = ObjectLayer();
        return l->pixels[y * (l->pitch / 2) + x];
    }
    static int32_t PopAll() {
        int32_t n = 0;
        for (Rectangle r; engine::PopOrRect(r);) ++n;
        return n;
    }

    fixtures::MemoryPack pack_;
    std::vector<std::unique_ptr<engine::TPicSet>> sets_;
    std::map<int32_t, engine::TPicSet*> look_;
    engine::TPicSet* corpseLook_ = nullptr;
    std::vector<uint8_t> modes_;
};

TEST_F(ObjectLayerTest, LowerThingsAreDrawnOverHigherOnesAndEqualBottomsKeepTableOrder) {
    InstallStandIns();
    // #1 and #2 end on the same bottom edge; #3, first in nothing but its number, stands lower.
    world::tclovek& a = Human(10, 10);
    world::tclovek& b = Human(14, 10);
    world::tclovek& c = Human(12, 13);
    look_[a.id] = Solid(0xF800);
    look_[b.id] = Solid(0x07E0);
    look_[c.id] = Solid(0x001F);
    world::RevealAll = 1;
    BuildObjectLayer();
    const ObjectDrawList& list = ObjectDraws();
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entries[0].pic, a.pic1.get());
    EXPECT_EQ(list.entries[1].pic, b.pic1.get());
    EXPECT_EQ(list.entries[2].pic, c.pic1.get());
    EXPECT_EQ(Px(11, 11), 0xF800);
    EXPECT_EQ(Px(15, 11), 0x07E0);  // b over a
    EXPECT_EQ(Px(13, 14), 0x001F);  // c over both
    EXPECT_EQ(Px(30, 30), 0x0000);  // the neutral ground is black

    // Nothing changed: the next frame repaints nothing and the entries are marked unchanged.
    BuildObjectLayer();
    EXPECT_TRUE(ObjectDraws().entries[0].unchanged);
    EXPECT_EQ(PopAll(), 0);
}

TEST_F(ObjectLayerTest, TheFiveHundredAndFirstPictureIsNeitherDrawnNorQueued) {
    engine::TPicSet* set = Solid(0xFFFF, 2, 2);
    std::vector<std::unique_ptr<TRegPic>> pics;
    for (int32_t i = 0; i < 501; ++i) {
        auto& pic = pics.emplace_back(std::make_unique<TRegPic>("p"));
        pic->AddItem(i % 60, 40, nullptr, 1, set, -1);
    }
    pics.back()->Clear();
    pics.back()->AddItem(50, 2, nullptr, 1, set, -1);
    ObjectDraws().count = 0;
    for (auto& pic : pics) RegisterObjectPic(pic.get(), ThingObject);
    EXPECT_EQ(ObjectDraws().count, 500);
    engine::MergeOrRects(world::GetViewRect());
    bool queued = false;
    for (Rectangle r; engine::PopOrRect(r);) queued |= core::RectsIntersect(r, {50, 2, 52, 4});
    EXPECT_FALSE(queued);
    // Pictures outside the view or without bounds are not listed either.
    ObjectDraws().count = 0;
    TRegPic away("away");
    away.AddItem(100, 100, nullptr, 1, set, -1);
    TRegPic empty("empty");
    RegisterObjectPic(&away, ThingObject);
    RegisterObjectPic(&empty, ThingObject);
    EXPECT_EQ(ObjectDraws().count, 0);
}

// The sorted registration against the plain way of it: the new entry carried down the list, changing places with
// every entry of a lower key than the one it carries. Bottoms from a few values, so that many keys are equal and
// the order of equal ones (which that way turns) is compared too.
TEST_F(ObjectLayerTest, SortedRegistrationOrdersAsCarryingEachEntryDownTheList) {
    engine::TPicSet* set = Solid(0xFFFF, 2, 2);
    std::mt19937 rng(7);
    for (const int32_t spread : {1, 3, 8, 40}) {
        std::vector<std::unique_ptr<TRegPic>> pics;
        std::vector<ObjectDrawEntry> expected;
        ObjectDraws().count = 0;
        ObjectDraws().sorting = true;
        for (int32_t i = 0; i < 300; ++i) {
            auto& pic = pics.emplace_back(std::make_unique<TRegPic>("p"));
            pic->AddItem(i % 60, 2 + int32_t(rng() % uint32_t(spread)), nullptr, 1, set, -1);
            RegisterObjectPic(pic.get(), ThingObject);
            ObjectDrawEntry carried{false, false, ThingObject, -pic->DirtyRect().bottom, pic.get()};
            for (ObjectDrawEntry& e : expected)
                if (e.sortKey < carried.sortKey) std::swap(e, carried);
            expected.push_back(carried);
        }
        ObjectDraws().sorting = false;
        ASSERT_EQ(ObjectDraws().count, 300);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(ObjectDraws().entries[i].pic, expected[i].pic) << "spread " << spread << ", entry " << i;
    }
    engine::ResetRedrawRects();
}

TEST_F(ObjectLayerTest, CorpsesFollowTheirOptionAndExtraPassesFourAreNeverDrawn) {
    engine::TPicSet* red = Solid(0xF800);
    engine::TPicSet* green = Solid(0x07E0);
    TRegPic corpse("corpse");
    corpse.AddItem(4, 4, nullptr, 1, red, -1);
    TRegPic hidden("hidden");
    hidden.AddItem(30, 4, nullptr, 1, green, -1);
    hidden.extraPasses = 4;
    for (uint8_t option : {1, 0}) {
        engine::ExtraOptions[engine::EoColdMeats] = option;
        ObjectDraws().count = 0;
        RegisterObjectPic(&corpse, ThingCorpse);
        RegisterObjectPic(&hidden, ThingObject);
        ASSERT_EQ(ObjectDraws().count, 2);
        engine::clear_layer(ObjectLayer(), 0);
        DrawObjectsInRect({0, 0, 64, 48});
        EXPECT_EQ(Px(5, 5), option ? 0xF800 : 0x0000) << int(option);
        EXPECT_EQ(Px(31, 5), 0x0000);
    }
}

TEST_F(ObjectLayerTest, CountedPicturesComeAfterTheRestAndOnlyThoseMeetingTheRectangleAreDrawn) {
    engine::TPicSet* red = Solid(0xF800);
    engine::TPicSet* green = Solid(0x07E0);
    engine::TPicSet* blue = Solid(0x001F);
    // The counted picture is listed first and still lies over the plain one; the far one is in the layer but not
    // in the rectangle repainted.
    TRegPic counted("counted");
    counted.AddItem(4, 4, nullptr, 1, red, -1);
    counted.zCount = true;
    TRegPic plain("plain");
    plain.AddItem(6, 6, nullptr, 1, green, -1);
    TRegPic far("far");
    far.AddItem(40, 4, nullptr, 1, blue, -1);
    ObjectDraws().count = 0;
    for (TRegPic* pic : {&counted, &plain, &far}) RegisterObjectPic(pic, ThingObject);
    ASSERT_EQ(ObjectDraws().count, 3);
    engine::clear_layer(ObjectLayer(), 0);
    DrawObjectsInRect({0, 0, 20, 20});
    EXPECT_EQ(Px(7, 7), 0xF800);
    EXPECT_EQ(Px(13, 13), 0x07E0);
    EXPECT_EQ(Px(41, 5), 0x0000);
}

TEST_F(ObjectLayerTest, DrawModesFollowWhatThePlayersTeamSees) {
    fixtures::MakeFlatMapOf(10, 10);
    InstallStandIns();
    world::PlayerSide = 1;
    world::SideTeam[1] = 1;
    world::tclovek& seen = Human(2, 2);
    seen.seenBy[1] = 1;
    world::tclovek& unseen = Human(4, 2);
    world::tclovek& inside = Human(6, 2);
    inside.seenBy[1] = 1;
    auto* vehicle = world::NewNumberedRecord<world::tvehicle>(0);
    vehicle->kind = world::ObjectKind::Vehicle;
    vehicle->seenBy[1] = 1;
    inside.container = vehicle;
    for (world::tclovek* h : {&seen, &unseen, &inside}) look_[h->id] = Solid(0xFFFF, 1, 1);
    // A corpse on a hex out of sight is drawn, in the not-seen mode; on a seen hex in the seen one.
    corpseLook_ = Solid(0xFFFF, 1, 1);
    auto corpse = std::make_unique<world::tcorpse>();
    corpse->x = 3;
    corpse->y = 3;
    world::tcorpse* body = world::PushCorpse(std::move(corpse));
    BuildObjectLayer();
    EXPECT_EQ(modes_, (std::vector<uint8_t>{DrawSeen, DrawNotSeen, DrawNotSeen, DrawNotSeen}));

    modes_.clear();
    world::SetHexFog(body->x, body->y, 1);
    BuildObjectLayer();
    EXPECT_EQ(modes_, (std::vector<uint8_t>{DrawSeen, DrawNotSeen, DrawNotSeen, DrawSeen}));

    modes_.clear();
    world::RevealAll = 1;
    BuildObjectLayer();
    EXPECT_EQ(modes_, (std::vector<uint8_t>{DrawSeen, DrawSeen, DrawNotSeen, DrawSeen}));
}

TEST_F(ObjectLayerTest, ReleasedPicturesQueueTheUnionOfTheirAreas) {
    engine::TPicSet* set = Solid(0xFFFF, 4, 4);
    world::RegisteredPic a = CreateRegPic("a");
    world::RegisteredPic b = CreateRegPic("b");
    static_cast<TRegPic*>(a.get())->AddItem(10, 10, nullptr, 1, set, -1);
    static_cast<TRegPic*>(b.get())->AddItem(20, 12, nullptr, 1, set, -1);
    const size_t live = RegPicLog().Objects().size();
    ReleasePicPair(a, b);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(RegPicLog().Objects().size(), live - 2);
    Rectangle r;
    ASSERT_TRUE(engine::PopOrRect(r));
    EXPECT_EQ(r, (Rectangle{10, 10, 24, 16}));
    EXPECT_FALSE(engine::PopOrRect(r));
}

}  // namespace
}  // namespace render
