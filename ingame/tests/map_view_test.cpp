// The map view on the headless display: a view of 400 x 300 at (0, 20) of the base form, over an object layer whose
// every pixel is its own. A scroll of the view is played as the game view plays it: the layer shows the map moved by
// the shift, the strips that came into view are listed as changed, and so is every rectangle where the picture
// changed. A pixel changed without being listed tells a copy of the whole layer from a move of the back surface.
#include "ingame/screen/map_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/display_cells.h"
#include "engine/redraw_rects.h"
#include "engine/surf.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "render/object_layer.h"
#include "render/view_frame.h"
#include "shell/command_line.h"
#include "shell/plain_widgets.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

constexpr int32_t ViewW = 400;
constexpr int32_t ViewH = 300;
constexpr int32_t ViewTop = 20;

class MapViewTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        engine::ResetRedrawRects();
        engine::ChListReset(ViewW, ViewH);
        view = shell::TDXControl::Create<TGameWindow>(form, 0, ViewTop, ViewW, ViewH, "GameWindow");
        MakeLayer(ViewW, ViewH);
    }
    void TearDown() override {
        render::FreeObjectLayer();
        render::ViewWidth = render::ViewHeight = 0;
        engine::ResetRedrawRects();
        shell::StartupSwitches = {};
        MultiplayerPaused = false;
        RedrawAfterPause = false;
        DialogTest::TearDown();
    }

    void MakeLayer(int32_t w, int32_t h) {
        render::FreeObjectLayer();
        render::ViewWidth = w;
        render::ViewHeight = h;
        render::CreateObjectLayer();
        Compose();
    }
    // The map under the view at the origin: a pixel of its own for every map point (never 0), with the changes
    // the frames made to it.
    uint16_t MapPixel(int32_t x, int32_t y) const {
        const auto mark = marks.find({x, y});
        const uint16_t own = static_cast<uint16_t>(((x * 7 + y * 389) & 0x7FFF) | 1);
        return mark == marks.end() ? own : static_cast<uint16_t>(own ^ mark->second);
    }
    engine::TLayer& Layer() { return *render::GetViewObjectLayer(); }
    uint16_t& LayerAt(int32_t x, int32_t y) {
        return *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(Layer().pixels) + y * Layer().pitch + x * 2);
    }
    void Compose() {
        for (int32_t y = 0; y < Layer().height; ++y)
            for (int32_t x = 0; x < Layer().width; ++x) LayerAt(x, y) = MapPixel(x + originX, y + originY);
    }

    using Point = std::pair<int32_t, int32_t>;
    // One frame of the game view: the picture moves by (dx, dy) on the screen (the origin by the opposite), the map
    // changes in the rectangles given, the layer is composed, the strips that came into view and the changed
    // rectangles are listed, and the desktop is painted: all of it, or (`viewOnly`) as the game screen's frames
    // paint it, with only the view invalidated.
    void Frame(int32_t dx, int32_t dy, const std::vector<engine::Rectangle>& changed = {}, bool viewOnly = false) {
        engine::ChListSwapBuffers();
        originX -= dx;
        originY -= dy;
        for (const engine::Rectangle& r : changed)
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) marks[{x + originX, y + originY}] ^= 0x5555;
        Compose();
        if (dx != 0 || dy != 0) {
            engine::ChListSetScroll(dx, dy);
            if (dx > 0) engine::AddChangeRect({0, 0, dx, ViewH});
            if (dx < 0) engine::AddChangeRect({ViewW + dx, 0, ViewW, ViewH});
            if (dy > 0) engine::AddChangeRect({0, 0, ViewW, dy});
            if (dy < 0) engine::AddChangeRect({0, ViewH + dy, ViewW, ViewH});
        }
        for (const engine::Rectangle& r : changed) engine::AddChangeRect(r);
        if (viewOnly) {
            view->Invalidate();
        } else {
            shell::WidgetState.desktop->Invalidate();
        }
        shell::WidgetState.desktop->Paint();
    }

    // A pixel of the screen that is not the map's: a copy of the whole layer covers it, a move carries it along
    // and a copy of the listed rectangles leaves it.
    void Poison(int32_t x, int32_t y) { SetScreen(x, y, static_cast<uint16_t>(~LayerAt(x, y))); }
    // The found differences put right again on the screen.
    void Repair(const std::vector<Point>& points) {
        for (const auto& [x, y] : points) SetScreen(x, y, LayerAt(x, y));
    }
    void SetScreen(int32_t x, int32_t y, uint16_t value) {
        engine::TSurf* back = engine::DisplayState.back;
        ASSERT_TRUE(back->Lock());
        *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(back->pixels) + (y + ViewTop) * back->pitch + x * 2) =
            value;
        back->Unlock();
    }
    // The back surface's pixel at a view position.
    uint16_t Screen(int32_t x, int32_t y) {
        engine::TSurf* back = engine::DisplayState.back;
        EXPECT_TRUE(back->Lock());
        const uint16_t p = *reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(back->pixels) +
                                                              (y + ViewTop) * back->pitch + x * 2);
        back->Unlock();
        return p;
    }
    // The view positions within the rectangle where the screen differs from the layer (the first few).
    std::vector<Point> Differences(const engine::Rectangle& r) {
        std::vector<Point> found;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                if (Screen(x, y) != LayerAt(x, y) && found.size() < 4) found.emplace_back(x, y);
        return found;
    }
    std::vector<Point> Differences() { return Differences({0, 0, ViewW, ViewH}); }

    std::map<Point, uint16_t> marks;
    TGameWindow* view = nullptr;
    int32_t originX = 100;
    int32_t originY = 100;
};

TEST_P(MapViewTest, ScrollsMoveThePictureOnTheBackSurfaceAndCopyOnlyWhatTheListHolds) {
    Frame(0, 0);  // the first frame of a list copies the whole view
    ASSERT_EQ(Differences(), std::vector<Point>{});
    struct Step {
        int32_t dx, dy;
        std::vector<engine::Rectangle> changed;
    };
    const Step steps[] = {
        {5, 0, {{200, 100, 230, 120}}},                    // right: moved in strips from the right end
        {-7, 0, {{10, 10, 20, 290}, {390, 0, 392, 300}}},  // left: one move
        {3, -4, {{0, 0, 400, 1}}},
        {0, 6, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.dx) + ", " + std::to_string(step.dy));
        Poison(150, 150);
        Frame(step.dx, step.dy, step.changed);
        // Everything is the map's but the foreign pixel, which the move carried along.
        const std::vector<Point> found = Differences();
        EXPECT_EQ(found, std::vector<Point>{Point(150 + step.dx, 150 + step.dy)});
        Repair(found);
    }
}

TEST_P(MapViewTest, AScrollCopiesTheWholeLayerWhenTheMoveIsOffOrAnotherFormIsActive) {
    struct Case {
        const char* name;
        bool disableMove;
        bool otherForm;
    };
    const Case cases[] = {{"DisableHWScroll", true, false}, {"a dialog in front", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell::StartupSwitches.disableHWScroll = c.disableMove;
        shell::TDXForm* dialog = nullptr;
        if (c.otherForm) {
            dialog = shell::TDXControl::Create<BaseForm>(shell::WidgetState.desktop, 500, 400, 50, 50, "Dialog");
            dialog->Show();
        }
        Frame(0, 0);
        for (const auto& [dx, dy] : {std::pair{4, 0}, std::pair{-3, 2}}) {
            Poison(100, 100);
            Frame(dx, dy);
            EXPECT_EQ(Differences(), std::vector<Point>{});
        }
        // Without a scroll only the list is copied.
        Poison(100, 100);
        Frame(0, 0);
        const std::vector<Point> found = Differences();
        EXPECT_EQ(found, std::vector<Point>{Point(100, 100)});
        Repair(found);
        if (dialog) dialog->Destroy();
        shell::StartupSwitches.disableHWScroll = false;
    }
}

TEST_P(MapViewTest, TheMapUnderAControlOverTheViewIsRightAfterAScroll) {
    auto* panel = shell::TDXControl::Create<shell::TDXColorPanel>(form, 100, ViewTop + 80, 60, 40, "Over");
    panel->color = 0xF800F8;
    panel->placeholder = true;
    Frame(0, 0);
    const engine::Rectangle under{100, 80, 160, 120};
    auto outside = [&] {
        for (int32_t y = 0; y < ViewH; ++y)
            for (int32_t x = 0; x < ViewW; ++x) {
                const bool in = x >= under.left && x < under.right && y >= under.top && y < under.bottom;
                if (!in && Screen(x, y) != LayerAt(x, y)) return std::to_string(x) + ", " + std::to_string(y);
            }
        return std::string();
    };
    for (const auto& [dx, dy] : {std::pair{6, 5}, std::pair{-9, 0}, std::pair{0, -8}}) {
        Frame(dx, dy);
        EXPECT_EQ(outside(), "") << dx << ", " << dy;
    }
    // Hidden, it leaves a placeholder over which the map comes back without a listed change.
    panel->Hide();
    Frame(0, 0);
    Frame(0, 0);
    EXPECT_EQ(Differences(), std::vector<Point>{});
}

// The panels of the game screen reach over the bottom of the view and are drawn after it, but only when they
// change; whatever the view paints under them must bring them back over the map in the same pass.
TEST_P(MapViewTest, APanelOverTheViewStaysOverTheMapWhateverTheViewPaints) {
    // A panel over the bottom left of the view, and a picture of another panel that reaches up out of its panel
    // (below the view, 80 x 20) over the bottom right of the view.
    auto* panel = shell::TDXControl::Create<shell::TDXColorPanel>(form, 0, ViewTop + 260, 100, 60, "Panel");
    panel->color = 0xF800F8;
    auto* low = shell::TDXControl::Create<shell::TDXColorPanel>(form, 300, ViewTop + ViewH, 80, 20, "LowPanel");
    low->color = 0x0000F8;
    auto* reaching = shell::TDXControl::Create<shell::TDXColorPanel>(low, 10, -50, 60, 40, "Reaching");
    reaching->color = 0x00F800;
    struct Case {
        const char* name;
        std::function<void()> before;  // sets up what the view paints in the frame
        int32_t dx, dy;
        std::vector<engine::Rectangle> changed;
    };
    shell::TDXForm* dialog = nullptr;
    const Case cases[] = {
        {"the full redraws after a repaint of the desktop", [&] { view->fullRedraws = FullRedrawFrames; }, 0, 0, {}},
        {"a changed rectangle under both", [] {}, 0, 0, {{50, 250, 340, 290}}},
        {"a scroll that moves the picture", [] {}, 4, -3, {}},
        {"a scroll with a dialog in front",
         [&] {
             dialog = shell::TDXControl::Create<BaseForm>(shell::WidgetState.desktop, 500, 400, 50, 50, "Dialog");
             dialog->Show();
         },
         -6,
         0,
         {}},
        {"the multiplayer pause", [] { MultiplayerPaused = true; }, 0, 0, {}},
    };
    Frame(0, 0);
    const uint16_t colour = Screen(20, 280), lowColour = Screen(310, 250);
    ASSERT_NE(colour, LayerAt(20, 280));
    ASSERT_NE(lowColour, LayerAt(310, 250));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        for (int32_t frame = 0; frame < 3; ++frame) {
            Frame(c.dx, c.dy, c.changed, true);
            for (const auto& [x, y] : {std::pair{0, 260}, std::pair{99, 299}, std::pair{60, 270}})
                EXPECT_EQ(Screen(x, y), colour) << "frame " << frame << " at " << x << ", " << y;
            for (const auto& [x, y] : {std::pair{310, 250}, std::pair{369, 289}})
                EXPECT_EQ(Screen(x, y), lowColour) << "frame " << frame << " at " << x << ", " << y;
        }
        MultiplayerPaused = false;
        RedrawAfterPause = false;
        view->fullRedraws = 0;
        if (dialog) dialog->Destroy();
        dialog = nullptr;
    }
}

TEST_P(MapViewTest, TheMultiplayerPauseBlacksTheViewAndTheTwoFramesAfterItCopyTheWholeLayer) {
    Frame(0, 0);
    MultiplayerPaused = true;
    Frame(0, 0);
    EXPECT_EQ(Screen(0, 0), 0);
    EXPECT_EQ(Screen(ViewW - 1, ViewH - 1), 0);
    EXPECT_EQ(Screen(200, 150), 0);
    EXPECT_TRUE(RedrawAfterPause);
    MultiplayerPaused = false;
    for (int32_t frame = 0; frame < 2; ++frame) {
        Poison(10, 10);
        Frame(0, 0);
        EXPECT_EQ(Differences(), std::vector<Point>{}) << "frame " << frame;
    }
    Poison(10, 10);
    Frame(0, 0);
    EXPECT_EQ(Differences(), std::vector<Point>{Point(10, 10)});
}

TEST_P(MapViewTest, ALayerSmallerThanTheViewLeavesTheRestOfTheViewAlone) {
    MakeLayer(300, 200);
    engine::TSurf* back = engine::DisplayState.back;
    back->FillBox(0, ViewTop, ViewW, ViewH, engine::RgbColor(0x00F800));
    const uint16_t marker = Screen(399, 299);
    Frame(0, 0);
    EXPECT_EQ(Differences({0, 0, 300, 200}), std::vector<Point>{});
    for (const auto& [x, y] : {std::pair{300, 0}, std::pair{399, 150}, std::pair{0, 200}, std::pair{399, 299}})
        EXPECT_EQ(Screen(x, y), marker) << x << ", " << y;
    Frame(8, 0);
    EXPECT_EQ(Differences({0, 0, 300, 200}), std::vector<Point>{});
    EXPECT_EQ(Screen(350, 100), marker);
}

TEST(MapViewBlocks, AMoveWithinOneBlockEqualsAMoveOfACopy) {
    constexpr int32_t W = 37, H = 23, Pitch = 40 * 2;
    for (int32_t dy = -5; dy <= 5; dy += 5) {
        for (int32_t dx : {-9, -1, 0, 1, 8, 36, 37}) {
            std::vector<uint16_t> pixels(40 * H);
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 31 + 7);
            const std::vector<uint16_t> before = pixels;
            MoveViewBlock(pixels.data(), Pitch, W, H, dx, dy);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    const int32_t sx = x - dx, sy = y - dy;
                    const bool moved = x < W && sx >= 0 && sx < W && sy >= 0 && sy < H;
                    const uint16_t want =
                        moved ? before[static_cast<size_t>(sy * 40 + sx)] : before[static_cast<size_t>(y * 40 + x)];
                    ASSERT_EQ(pixels[static_cast<size_t>(y * 40 + x)], want)
                        << "dx " << dx << " dy " << dy << " at " << x << ", " << y;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, MapViewTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
