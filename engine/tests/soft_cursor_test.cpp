// The software cursor on the headless display with a fake clock and a fake mouse: the busy and dead pictures, the
// two move paths of the cursor thread, the present step's routines and the thread's start and end.
#include "engine/soft_cursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/edition.h"
#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/surf_fixture.h"

namespace engine {
namespace {

using namespace fixtures;

// The largest background value SetUp makes on this size is 1 + 199 + 149 * 7 = 1243, far below the
// picture colours from 0x7000 up, so a cursor pixel can't be mistaken for background.
constexpr int32_t CursorScreenW = 200;
constexpr int32_t CursorScreenH = 150;

// The fields are atomic because the thread tests change or hold the mouse on the test thread while
// the cursor thread may be reading it. x and y are separate atomics, so a reader can see a new x
// with an old y.
class FakeMouse final : public CursorInput {
public:
    platform::Point CursorPos() override { return {x.load(), y.load()}; }
    bool KeyDown(int virtualKey) override { return virtualKey == keyDown.load(); }
    // Acts as a window whose client area starts at screen point (8, 20): screen (100, 60) becomes
    // client (92, 40), and screen (0, 0) becomes (-8, -20), outside the client area.
    platform::Point ScreenToClient(platform::Point p) override { return {p.x - 8, p.y - 20}; }
    std::atomic<int32_t> x{0}, y{0};
    // -1 stands for no key held, as long as no caller asks for key code -1.
    std::atomic<int> keyDown{-1};
};

// A display on which only the thread that made it may draw, as the SDL one.
class OneThreadDisplay final : public platform::Display {
public:
    OneThreadDisplay() : Display(platform::PixelFormat565) {}
    bool OtherThreadsMayDrawPrimary() const override { return false; }

protected:
    // Two bytes for each 16-bit pixel, with no padding: a width of 200 gives a pitch of 400.
    int32_t PitchFor(int32_t width) const override { return width * 2; }
    platform::DisplayResult Present(const platform::Surface&, const uint32_t*) override { return platform::DisplayOk; }
};

// A display on which other threads may draw as well, as the cursor's thread does where the platform lets it.
class ThreadedDisplay final : public platform::Display {
public:
    ThreadedDisplay() : Display(platform::PixelFormat565) {}
    bool OtherThreadsMayDrawPrimary() const override { return true; }

protected:
    int32_t PitchFor(int32_t width) const override { return width * 2; }
    platform::DisplayResult Present(const platform::Surface&, const uint32_t*) override { return platform::DisplayOk; }
};

// Every test starts from the same background on the primary and the back surface, so a test can
// compare the whole surface and catch both leftover cursor pixels and missing ones.
class SoftCursor : public SurfTest {
protected:
    void SetUp() override {
        SurfTest::SetUp();
        platform::SetClock(&clock_);
        SetCursorInput(&mouse_);
        ResetSoftCursor();
        ThreadErrors().Clear();
        // With clock_ also starting at 0, no time has passed since the last heartbeat, so a test
        // begins without a stall and creates one by moving the clock alone.
        Heartbeat = 0;
        ScreenBufferIndex = 0;
        DisableAsyncMouse = false;
        DisplayState.screenWidth = CursorScreenW;
        DisplayState.screenHeight = CursorScreenH;
        DisplayState.primary = Surface(CursorScreenW, CursorScreenH, "PrimSurf");
        DisplayState.back = Surface(CursorScreenW, CursorScreenH, "BackSurf");
        // A step of one pixel changes the value by 1 across and by 7 down, so an area put back one
        // pixel off in either direction shows up in the comparison. No value is 0.
        for (int32_t y = 0; y < CursorScreenH; ++y)
            for (int32_t x = 0; x < CursorScreenW; ++x) background_.push_back(uint16_t(1 + x + y * 7));
        SetPixels(*DisplayState.primary->surface, background_);
        SetPixels(*DisplayState.back->surface, background_);
        // Each picture: a 10 x 10 square of its own colour at (20, 20), transparent around it.
        for (int32_t n = 0; n < 3; ++n) {
            TSurf* p = Surface(CursorSize, CursorSize, ("MouseCursor" + std::to_string(n)).c_str());
            std::vector<uint16_t> pixels(CursorSize * CursorSize, 0);
            for (int32_t y = 20; y < 30; ++y)
                for (int32_t x = 20; x < 30; ++x) pixels[y * CursorSize + x] = PictureColour(n);
            SetPixels(*p->surface, pixels);
            CursorSurfaces.pictures[n] = p;
        }
        TSurf* mouse = new TSurf("MouseSurf", nullptr);
        mouse->InitBlank(CursorSize, CursorSize, true);
        mouse->colorKey = static_cast<int32_t>(0x80000000u);
        // A failure here leaves SetUp early, and the test framework then skips the test body but
        // still runs TearDown, which therefore has to cope with a half-filled CursorSurfaces.
        ASSERT_TRUE(mouse->Activate());
        CursorSurfaces.mouseSurf = mouse;
        CursorSurfaces.saveBuffers = {Surface(CursorSize, CursorSize, "PodkladFalse"),
                                      Surface(CursorSize, CursorSize, "PodkladTrue")};
        CursorSurfaces.workBuffer = Surface(CursorWorkSize, CursorWorkSize, "MysBuf");
        // Comes after the pictures and MouseSurf are in place. PlaceCursor blits MouseSurf as it
        // is, so the normal picture must already be in it before a test starts.
        SetCursorImage(CursorNormal);
    }
    // The globals outlive the fixture, so their pointers to its surfaces, clock_ and mouse_ are
    // cleared before those go away. WindowClosing is reset as well, or the stop request of one
    // test would carry over into the next.
    void TearDown() override {
        CursorSurfaces = {};
        FreeMouseLayer();
        WindowClosing = false;
        DisableAsyncMouse = false;
        ResetSoftCursor();
        ThreadErrors().Clear();
        SetCursorInput(nullptr);
        platform::SetClock(nullptr);
        SurfTest::TearDown();
    }

    // Uses EXPECT_TRUE because the fatal ASSERT form can't be used in a function that returns a
    // value. A surface that fails to activate is still returned, and the test is marked as failed.
    TSurf* Surface(int32_t w, int32_t h, const char* name) {
        TSurf* s = Blank(w, h, true, name);
        EXPECT_TRUE(s->Activate());
        return s;
    }
    static uint16_t PictureColour(int32_t n) { return uint16_t(0x7000 + n); }
    // Which picture "MouseSurf" holds, -1 for none of them.
    static int32_t ShownPicture() {
        // Compares whole surfaces, so a cleared surface or a mixture of two pictures gives -1 and
        // not the nearest match.
        const auto shown = Pixels(*CursorSurfaces.mouseSurf->surface);
        for (int32_t n = 0; n < 3; ++n)
            if (shown == Pixels(*CursorSurfaces.pictures[n]->surface)) return n;
        return -1;
    }
    // The background with picture n keyed at the top-left corner (x, y).
    std::vector<uint16_t> WithCursorAt(int32_t x, int32_t y, int32_t n = CursorNormal) const {
        // The square begins 20 pixels in from the corner: (38, 38) colours x and y from 58 to 67.
        // Parts off the screen are dropped, so negative corners are allowed.
        std::vector<uint16_t> out = background_;
        for (int32_t py = y + 20; py < y + 30; ++py)
            for (int32_t px = x + 20; px < x + 30; ++px)
                if (px >= 0 && py >= 0 && px < CursorScreenW && py < CursorScreenH)
                    out[py * CursorScreenW + px] = PictureColour(n);
        return out;
    }
    // The cursor as the thread leaves it after a pass: drawn on the primary at the mouse, the area saved.
    void PlaceCursor(int32_t mouseX, int32_t mouseY) {
        mouse_.x = mouseX;
        mouse_.y = mouseY;
        const platform::Point at = CursorTopLeft();
        TBltSource under;
        under.source = DisplayState.primary;
        under.sourceX = at.x;
        under.sourceY = at.y;
        under.width = under.height = CursorSize;
        // The area has to be saved before the cursor is drawn over it, otherwise the next restore
        // would put an old cursor back. For the same reason the primary should not already show a
        // cursor at another place nearby.
        CursorSurfaces.saveBuffers[0]->BltSurf(0, 0, under);
        TBltSource cursor;
        cursor.source = CursorSurfaces.mouseSurf;
        cursor.width = cursor.height = CursorSize;
        DisplayState.primary->BltSurf(at.x, at.y, cursor);
        // Slot 0 records the position that belongs to saveBuffers[0]. The next MouseThreadPass
        // measures the move from it, so buffer and slot must be set together.
        SetCursorSlot(0, at);
    }

    platform::FakeClock clock_{0};
    FakeMouse mouse_;
    std::vector<uint16_t> background_;
};

TEST_P(SoftCursor, StallsShowTheBusyAndTheDeadPicture) {
    // The steps fix the limits from both sides. A visible cursor is still normal at 500 and busy
    // by 600. A hidden one skips the busy picture, and the dead one appears only past 60000: 60000
    // is still normal, 60001 is dead.
    const struct {
        bool hidden;
        uint32_t at;  // the clock, with the heartbeat at 0
        int32_t picture;
    } steps[] = {
        {false, 500, CursorNormal}, {false, 600, CursorBusy},    {false, 60000, CursorBusy}, {false, 61000, CursorDead},
        {true, 600, CursorNormal},  {true, 60000, CursorNormal}, {true, 60001, CursorDead},
    };
    for (const auto& s : steps) {
        // The previous step left Heartbeat at its own time and may have changed the picture, so
        // each step goes back to a heartbeat of 0 and the normal picture before the clock is set.
        ResetSoftCursor();
        Heartbeat = 0;
        SetCursorImage(CursorNormal);
        CursorHidden = s.hidden;
        PlaceCursor(60, 60);
        clock_.Set(s.at);
        MouseThreadPass();
        EXPECT_EQ(ShownPicture(), s.picture) << "at " << s.at << " hidden " << s.hidden;
        // The next present brings the normal picture back, drawn where the cursor is.
        Heartbeat = s.at;
        MouseThreadPass();
        EXPECT_EQ(ShownPicture(), CursorNormal);
        EXPECT_FALSE(CursorBusyShown.load() || CursorDeadShown.load());
        // The hot spot is 22 here, so a mouse at 60 puts the corner at 38. The mouse has not
        // moved, so this also shows that a change of picture alone makes the pass redraw the
        // cursor.
        EXPECT_EQ(Pixels(*DisplayState.primary->surface), WithCursorAt(60 - 22, 60 - 22)) << s.at;
    }
}

TEST_P(SoftCursor, SmallMovesAreComposedLargeOnesDrawnInPlace) {
    // A move is composed when both distances are below 32 in absolute value, and direct as soon as
    // one reaches 32: (30, 31) is composed although its sum is 61, while (-5, 32) is direct. No
    // move at all costs no blit.
    const struct {
        int32_t dx, dy;
        MousePass pass;
        uint64_t blits;  // composed: area, restore, save, cursor, back onto the primary; direct: three in place
    } moves[] = {
        {31, 0, MousePass::Composed, 5},  {0, -31, MousePass::Composed, 5}, {32, 0, MousePass::Direct, 3},
        {-5, 32, MousePass::Direct, 3},   {-60, -60, MousePass::Direct, 3}, {0, 0, MousePass::Still, 0},
        {30, 31, MousePass::Composed, 5},
    };
    for (core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        // Taken from the current edition inside the loop, since the expected corner is the mouse
        // position minus that edition's hot spot.
        const int32_t hot = core::CurrentEdition().cursorHotSpot;
        for (const auto& m : moves) {
            // Wipes the cursor left by the previous move. PlaceCursor would otherwise save it as
            // background, and the pass would restore it.
            SetPixels(*DisplayState.primary->surface, background_);
            PlaceCursor(80, 70);
            mouse_.x = 80 + m.dx;
            mouse_.y = 70 + m.dy;
            // Read after PlaceCursor, which makes two blits of its own.
            const uint64_t before = display_.BlitCount();
            EXPECT_EQ(MouseThreadPass(), m.pass) << m.dx << "," << m.dy;
            EXPECT_EQ(display_.BlitCount() - before, m.blits);
            EXPECT_EQ(Pixels(*DisplayState.primary->surface), WithCursorAt(80 + m.dx - hot, 70 + m.dy - hot))
                << m.dx << "," << m.dy;
            // The slot keeps the corner unclipped: the move by (-60, -60) puts the mouse at (20,
            // 10), and a hot spot of 22 then gives (-2, -12).
            EXPECT_EQ(CursorSlot(0), (platform::Point{80 + m.dx - hot, 70 + m.dy - hot}));
        }
    }
}

TEST_P(SoftCursor, TheIdleKeyStopsAllDrawing) {
    PlaceCursor(80, 70);
    mouse_.keyDown = CursorIdleKey;
    mouse_.x = 150;
    // Both reasons to draw are present, a move of 70 pixels and a clock past the dead limit, so
    // the unchanged picture and blit count can only come from the held key.
    clock_.Set(70000);
    const uint64_t before = display_.BlitCount();
    EXPECT_EQ(MouseThreadPass(), MousePass::KeyHeld);
    EXPECT_EQ(display_.BlitCount(), before);
    EXPECT_EQ(ShownPicture(), CursorNormal);
    EXPECT_EQ(Pixels(*DisplayState.primary->surface), WithCursorAt(80 - 22, 70 - 22));
}

TEST_P(SoftCursor, EachPresentPathLeavesTheBackSurfaceAsItWas) {
    CreateMouseLayer();
    CreateMouseLayer();  // made once
    // Every ninth pixel of the layer gets 0x1234, starting with the first, and the rest get 0. The
    // background stops at 1243, which is below 0x1234, so a layer pixel that reaches the back
    // surface always changes it.
    for (int32_t i = 0; i < CursorSize * CursorSize; ++i)
        layer_put_pixel(MouseLayer, i % CursorSize, i / CursorSize, (i % 9) ? 0 : 0x1234);
    const struct {
        const char* name;
        bool windowed;
        int32_t mouseX, mouseY;
        int32_t buffer;
    } cases[] = {
        {"full screen", false, 100, 60, 0},
        {"full screen, other buffer", false, 5, 140, 1},
        {"windowed", true, 100, 60, 0},
        {"windowed at the edge", true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SetPixels(*DisplayState.back->surface, background_);
        ScreenBufferIndex = c.buffer;
        mouse_.x = c.mouseX;
        mouse_.y = c.mouseY;
        // Held from the refresh through the restore, and released at the end of each case.
        SurfaceMutexGuard hold;
        RefreshCursorSurface();
        if (c.windowed) {
            DrawSoftCursorWindowed();
        } else {
            DrawSoftCursor();
        }
        // Without this check a draw that did nothing would pass the comparison after the restore.
        EXPECT_NE(Pixels(*DisplayState.back->surface), background_) << c.name;
        // The saved area is in the buffer of the index set before the draw for full screen, and in
        // the other one for windowed: windowed with buffer 0 restores from 1. The wrong index
        // would put back another area.
        RestoreUnderCursor(c.windowed ? 1 - c.buffer : c.buffer);
        EXPECT_EQ(Pixels(*DisplayState.back->surface), background_) << c.name;
    }
    // Hidden, the cursor surface is cleared.
    HideSoftCursor();
    // The refresh is what has to notice the hidden state; after ShowSoftCursor the normal picture
    // is expected back without another refresh.
    RefreshCursorSurface();
    EXPECT_EQ(Pixels(*CursorSurfaces.mouseSurf->surface), std::vector<uint16_t>(CursorSize * CursorSize, 0));
    ShowSoftCursor();
    EXPECT_EQ(ShownPicture(), CursorNormal);
    FreeMouseLayer();
    EXPECT_EQ(MouseLayer, nullptr);
}

TEST_P(SoftCursor, ExecuteReturnsAtOnceWhenTheThreadMustNotDraw) {
    OneThreadDisplay sdlLike;
    ThreadedDisplay threaded;
    // Each case has just one reason to stop: the flag is tried on a display that allows other
    // threads, and the one-thread display with the flag off.
    const struct {
        const char* name;
        bool disabled;
        platform::Display* display;
    } cases[] = {{"DisableAsyncMouse", true, &threaded}, {"a one-thread display", false, &sdlLike}};
    for (const auto& c : cases) {
        DisableAsyncMouse = c.disabled;
        DisplayState.display = c.display;
        mouse_.x = 150;
        clock_.Set(70000);
        const uint64_t before = display_.BlitCount();
        std::atomic<bool> finished{false};
        // Runs on the test thread itself, with a moved mouse and a long stall waiting to be drawn.
        // The unchanged clock shows that it didn't sleep through the fake clock either, and
        // finished must be set even on this early return.
        TMouseVlakno::Execute(finished);
        EXPECT_TRUE(finished.load()) << c.name;
        EXPECT_EQ(display_.BlitCount(), before) << c.name;
        EXPECT_EQ(clock_.TickCount(), 70000u) << c.name;
    }
    // The displays are locals of this test, so the global pointer must go back to display_ before
    // TearDown uses it.
    DisplayState.display = &display_;
}

TEST_P(SoftCursor, AnErrorEndsTheThreadWithItsTextStored) {
    // A locked cursor surface cannot be activated: the first drawing fails.
    ThreadedDisplay threaded;
    // Needs a display that lets the thread draw, because on a one-thread display Execute would
    // return before reaching the locked surface and no error would be stored.
    DisplayState.display = &threaded;
    ASSERT_TRUE(CursorSurfaces.mouseSurf->Lock());
    {
        // The inner scope ends the thread object before the surface is unlocked, so the lock
        // covers its whole run.
        TMouseVlakno thread;
        thread.WaitFor();
        EXPECT_TRUE(thread.Finished());
    }
    CursorSurfaces.mouseSurf->Unlock();
    DisplayState.display = &display_;
    EXPECT_EQ(ThreadErrors().Get(ThreadErrorSlot::Mouse), "Surface MouseSurf locked, cannot activate it");
}

TEST_P(SoftCursor, TheThreadStopsOnTheStopRequest) {
    {
        TMouseVlakno thread;
        mouse_.x = 120;
        // The request may arrive before the first pass or after several. In each case the thread
        // must finish, and the empty error slot below tells this end apart from one caused by an
        // exception.
        WindowClosing = true;
        thread.WaitFor();
        EXPECT_TRUE(thread.Finished());
    }
    EXPECT_EQ(ThreadErrors().Get(ThreadErrorSlot::Mouse), std::nullopt);
}

// Not part of the parameterised fixture, as the names depend only on the edition and need no
// surfaces. The suffix goes before the extension: sipka2.tga becomes sipka2_small.tga.
TEST(SoftCursorPictures, NamesTakeTheEditionsSuffix) {
    const struct {
        core::EditionKind edition;
        std::vector<std::string> names;
    } cases[] = {
        {core::EditionKind::Small, {"sipka2_small.tga", "sipka_hodiny_small.tga", "sipka_dead_small.tga"}},
        {core::EditionKind::Full, {"sipka2.tga", "sipka_hodiny.tga", "sipka_dead.tga"}},
    };
    for (const auto& c : cases) {
        core::ScopedEdition edition(c.edition);
        EXPECT_EQ((std::vector<std::string>{CursorPictureName(0), CursorPictureName(1), CursorPictureName(2)}),
                  c.names);
    }
}

// Runs each SoftCursor test twice, once for each value of the fixture's format parameter, with
// SurfFormatName supplying the readable test name.
INSTANTIATE_TEST_SUITE_P(Formats, SoftCursor, ::testing::Values(true, false), SurfFormatName);

}  // namespace
}  // namespace engine
