/*
 * Draws one fixed 4 x 2 picture into a display's primary surface, presents it and compares the
 * frame read back, as 0xRRGGBB values, with tables worked by hand. The headless and the SDL
 * display are held to the same tables, so the two must convert pixels alike. A frame goes through
 * CreatePrimary, Lock, the pixel writes, Unlock and then ShowPrimary. Further tests cover mouse
 * positions, the life and loss of surfaces, the presenting thread and the choice of backend. The
 * current clock and window system are process-wide, so the tests that set them also reset them.
 */
#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/error.h"
#include "platform/headless_display.h"
#include "platform/headless_window.h"
#include "platform/sdl_display.h"
#include "platform/sdl_window.h"
#include "tests/fixtures/saved_environment.h"

namespace platform {
namespace {

using fixtures::SavedEnvironment;

// The primary's eight pixels, worked by hand for the table below.
const std::vector<uint16_t> FramePixels = {0xFFFF, 0xF800, 0x0841, 0x0000, 0x07E0, 0x001F, 0x7FFF, 0x8000};

// Ramp entries are 16 bits wide with the 8-bit level in the high byte, hence the factor 256. Level
// 0x7B (123) becomes 143, stored as 0x8F00 and shown as 0x8F; levels from 235 up stop at 255, so
// the product never exceeds 0xFF00.
GammaRamp RampPlus20() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = std::min(i + 20, 255) * 256;
    return ramp;
}

// The frame holds what FramePixels must look like after the format and then the ramp are applied,
// row by row with no padding.
struct PresentCase {
    const char* name;
    PixelFormat format;
    GammaRamp ramp;
    std::vector<uint32_t> frame;
};

// Other tests pick rows by index (0, 1 and 2), so new cases belong at the end. A worked value:
// 0x8000 in 5-6-5 is red 16, which widens to 16 << 3 | 16 >> 2 = 0x84; plus 20 that is 0x98, and
// the empty green and blue become 0x14.
const PresentCase PresentCases[] = {
    // 0x7FFF: red 15 widens to 0x7B.
    {"5-6-5, identity ramp",
     PixelFormat565,
     IdentityGammaRamp(),
     {0xFFFFFF, 0xFF0000, 0x080808, 0x000000, 0x00FF00, 0x0000FF, 0x7BFFFF, 0x840000}},
    // 0xF800: red 30 widens to 0xF7; bit 15 is no channel of 5-5-5.
    {"5-5-5, identity ramp",
     PixelFormat555,
     IdentityGammaRamp(),
     {0xFFFFFF, 0xF70000, 0x101008, 0x000000, 0x08FF00, 0x0000FF, 0xFFFFFF, 0x000000}},
    {"5-6-5, ramp plus 20",
     PixelFormat565,
     RampPlus20(),
     {0xFFFFFF, 0xFF1414, 0x1C1C1C, 0x141414, 0x14FF14, 0x1414FF, 0x8FFFFF, 0x981414}},
    // Four bits a channel: v << 4 | v; the top nibble is outside every mask.
    {"4-4-4",
     {0x0F00, 0x00F0, 0x000F},
     IdentityGammaRamp(),
     {0xFFFFFF, 0x880000, 0x884411, 0x000000, 0x77EE00, 0x0011FF, 0xFFFFFF, 0x000000}},
};

// Makes a new primary on every call, so pixels from an earlier frame do not carry over. A failed
// ASSERT leaves only this function, and the calling test goes on. The surface has to be unlocked
// before it is shown, since ShowPrimary answers DisplayErrLocked otherwise.
void DrawFrame(Display& display) {
    ASSERT_EQ(display.CreatePrimary(4, 2), DisplayOk);
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(display.Primary()->Lock(pixels, pitch), DisplayOk);
    // The pitch is in bytes and may exceed the four pixels of a row, so it is halved to step in
    // 16-bit pixels. Index 5 goes to row 1, column 1.
    for (int i = 0; i < 8; ++i) pixels[(i / 4) * (pitch / 2) + i % 4] = FramePixels[i];
    display.Primary()->Unlock();
}

TEST(Display, HeadlessPresentsThroughTheFormatAndTheRamp) {
    for (const PresentCase& c : PresentCases) {
        SCOPED_TRACE(c.name);
        FakeClock clock(100);
        HeadlessDisplay display(&clock);
        display.SetPixelFormat(c.format);
        display.SetGammaRamp(c.ramp);
        DrawFrame(display);
        ASSERT_EQ(display.ShowPrimary(), DisplayOk);
        EXPECT_EQ(display.LastFrame(), c.frame);
        EXPECT_EQ(display.LastFrameSize(), (Size{4, 2}));
        EXPECT_EQ(display.FrameCount(), 1u);
        // Presenting one frame moves the fake clock by 10 ms, from 100 to 110.
        EXPECT_EQ(clock.TickCount(), 110u);
    }
}

TEST(Display, TheTableFollowsARampOrFormatSetAfterAFrame) {
    FakeClock clock;
    HeadlessDisplay display(&clock);
    // The first frame goes out under the default format and ramp, so anything the display derived
    // from them exists before they change.
    DrawFrame(display);
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    display.SetGammaRamp(RampPlus20());
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(display.LastFrame(), PresentCases[2].frame);
    // Ramp and format change together with no frame between them, and the next frame must follow
    // both. The picture is not drawn again: the primary keeps its 16-bit values, and only their
    // conversion differs.
    display.SetGammaRamp(IdentityGammaRamp());
    display.SetPixelFormat(PixelFormat555);
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(display.LastFrame(), PresentCases[1].frame);
    EXPECT_EQ(display.FrameCount(), 3u);
    EXPECT_EQ(clock.TickCount(), 30u);
}

TEST(Display, SdlUnderTheDummyDriverShowsWhatHeadlessShows) {
    SdlWindowSystem window;
    ASSERT_TRUE(window.CreateMainWindow("Trevanor", 4, 2, false, [&](const Message& m) {
        return window.DefWindowProc(m);
    })) << window.LastError();
    window.ShowMainWindow();
    SdlDisplay display(window);
    EXPECT_FALSE(display.OtherThreadsMayDrawPrimary());
    // Rows 0 and 2 are the 5-6-5 cases; no pixel format is set on the SDL display here.
    for (int i : {0, 2}) {
        SCOPED_TRACE(PresentCases[i].name);
        display.SetGammaRamp(PresentCases[i].ramp);
        DrawFrame(display);
        ASSERT_EQ(display.ShowPrimary(), DisplayOk) << display.LastError();
        Size size;
        EXPECT_EQ(display.ReadFrame(size), PresentCases[i].frame);
        // Window and picture have the same size, so the frame has neither bands nor scaling.
        EXPECT_EQ(size, (Size{4, 2}));
    }
}

// The picture's place in the window and the pointer mapped onto it: centred at its size in a larger window,
// scaled down into a smaller one, scaled up to the (dummy driver's 1024 x 768) desktop in full screen.
TEST(Display, SdlMousePositionsComeInPicturePixelsWhereverThePictureSits) {
    // The window size is the one asked for at creation, the pointer is in window pixels (desktop
    // pixels in full screen), and the expected point is in picture pixels.
    struct Case {
        const char* name;
        Size window;
        bool fullScreen;
        Size picture;
        Point pointer;
        Point expected;
    };
    // Centred, the picture starts at (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120, so pointer
    // (300, 100) gives 140 and -20, and the -20 is held at 0. In full screen 640 x 400 grows by
    // 1.6 to 1024 x 640 and leaves bands of 64 rows; row 704 maps to (704 - 64) / 1.6 = 400, which
    // is held at the last row, 399.
    const Case cases[] = {
        {"centred in a larger window", {640, 480}, false, {320, 240}, {300, 100}, {140, 0}},
        {"centred, the top-left pixel", {640, 480}, false, {320, 240}, {160, 120}, {0, 0}},
        {"centred, right of the picture", {640, 480}, false, {320, 240}, {639, 479}, {319, 239}},
        {"scaled down by half", {400, 300}, false, {800, 600}, {399, 151}, {798, 302}},
        {"full screen, 800 x 600 scaled up", {800, 600}, true, {800, 600}, {1023, 384}, {799, 300}},
        // 4 : 3 into 1024 x 768 is 1024 x 768; 640 x 400 is wider: bands above and below.
        {"full screen, a wider picture", {640, 400}, true, {640, 400}, {512, 64}, {320, 0}},
        {"full screen, a wider picture inside", {640, 400}, true, {640, 400}, {512, 704}, {320, 399}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlWindowSystem window;
        ASSERT_TRUE(window.CreateMainWindow("Trevanor", c.window.width, c.window.height, c.fullScreen,
                                            [&](const Message& m) { return window.DefWindowProc(m); }))
            << window.LastError();
        window.ShowMainWindow();
        window.SetPictureSize(c.picture);
        // The client size reported is the picture's, whatever the real window measures, so callers
        // can work in picture pixels throughout.
        EXPECT_EQ(window.ClientSize(), c.picture);
        Message m;
        // Creating and showing the window may queue messages of their own; they are drained first
        // so that the count below sees only the motion pushed here.
        while (window.PeekMessage(m, true)) {
        }
        // The motion enters through SDL's own event queue, so PeekMessage has to translate it and
        // map its position.
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDL_GetWindowID(window.NativeWindow());
        motion.motion.x = c.pointer.x;
        motion.motion.y = c.pointer.y;
        SDL_PushEvent(&motion);
        std::vector<Message> moves;
        while (window.PeekMessage(m, true)) {
            if (m.kind == MsgMouseMove) moves.push_back(m);
        }
        ASSERT_EQ(moves.size(), 1u);
        // The position is packed with x in the low word and y in the high word.
        EXPECT_EQ(moves[0].lParam, static_cast<LParam>(PackWords(c.expected.x, c.expected.y)));
    }
}

// What the window shows: the picture at its place, black round it, each pixel converted once (a scaled picture
// takes every other column and row here).
TEST(Display, SdlPlacesThePictureInTheWindowAndShowsAnUnchangedFrameOnce) {
    SdlWindowSystem window;
    ASSERT_TRUE(window.CreateMainWindow("Trevanor", 8, 4, false, [&](const Message& m) {
        return window.DefWindowProc(m);
    })) << window.LastError();
    window.ShowMainWindow();
    SdlDisplay display(window);
    DrawFrame(display);
    window.SetPictureSize({4, 2});
    ASSERT_EQ(display.ShowPrimary(), DisplayOk) << display.LastError();
    Size size;
    std::vector<uint32_t> frame = display.ReadFrame(size);
    ASSERT_EQ(size, (Size{8, 4}));
    const std::vector<uint32_t>& picture = PresentCases[0].frame;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The 4 x 2 picture sits in the 8 x 4 window at column (8 - 4) / 2 = 2 and row (4 - 2)
            // / 2 = 1. Window pixel (3, 2) is therefore picture index 1 * 4 + 1 = 5.
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
            EXPECT_EQ(frame[y * 8 + x], inside ? picture[(y - 1) * 4 + (x - 2)] : 0u) << x << ", " << y;
        }
    }
    // The same frame again is not presented; a changed pixel is.
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(display.FramesShown(), 1u);
    EXPECT_EQ(display.FramesSkipped(), 1u);
    // Only the picture's top-left pixel changes, from white to blue; it appears in the window at
    // column 2 of row 1.
    ASSERT_EQ(display.Primary()->Fill({0, 0, 1, 1}, 0x001F), DisplayOk);
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(display.FramesShown(), 2u);
    EXPECT_EQ(display.ReadFrame(size)[1 * 8 + 2], 0x0000FFu);
    // A new ramp shows the unchanged frame anew.
    display.SetGammaRamp(RampPlus20());
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(display.FramesShown(), 3u);

    // Into a smaller window: scaled down to 2 x 1 at the top, each pixel from column 2x of row 0.
    window.MoveMainWindow({0, 0, 2, 2});
    // The expected values come from the identity case, so the ramp goes back, and DrawFrame
    // replaces the pixel that Fill turned blue.
    display.SetGammaRamp(IdentityGammaRamp());
    DrawFrame(display);
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    frame = display.ReadFrame(size);
    ASSERT_EQ(size, (Size{2, 2}));
    // Half of 4 x 2 is 2 x 1. The one spare row cannot be split evenly, so it falls below the
    // picture and stays black.
    EXPECT_EQ(frame, (std::vector<uint32_t>{picture[0], picture[2], 0, 0}));
}

TEST(Display, SurfacesAreCountedAndTheirErrorsChangeNothing) {
    // Declared outside the block so that the surface moved into it outlives the display.
    std::unique_ptr<Surface> kept;
    {
        HeadlessDisplay display;
        std::unique_ptr<Surface> a, b;
        ASSERT_EQ(display.CreateSurface(3, 5, a), DisplayOk);
        ASSERT_EQ(display.CreateSurface(1, 1, b), DisplayOk);
        ASSERT_EQ(display.CreatePrimary(640, 480), DisplayOk);
        // The count takes in the primary as well as the two surfaces made here.
        EXPECT_EQ(display.LiveSurfaceCount(), 3);
        // A new screen size makes a new primary in place of the old.
        ASSERT_EQ(display.CreatePrimary(800, 600), DisplayOk);
        EXPECT_EQ(display.LiveSurfaceCount(), 3);
        EXPECT_EQ(display.ScreenSize(), (Size{800, 600}));
        EXPECT_EQ(display.Primary()->Width(), 800);

        // Failed creations give no surface and count none.
        const struct {
            // The large sizes probe the arithmetic: 65536 x 65536 is 2^32 pixels, which wraps to 0
            // in 32 bits, and INT32_MAX pixels of two bytes need nearly 4 GB.
            int32_t width, height;
            DisplayResult result;
        } refused[] = {{0, 1, DisplayErrInvalidParams},
                       {1, -1, DisplayErrInvalidParams},
                       {65536, 65536, DisplayErrOutOfMemory},
                       {INT32_MAX, 1, DisplayErrOutOfMemory}};
        for (const auto& r : refused) {
            // On the first pass this hands over the live surface b, so the failed call must also
            // clear the pointer it was given. On later passes b is already null.
            std::unique_ptr<Surface> none = std::move(b);
            EXPECT_EQ(display.CreateSurface(r.width, r.height, none), r.result) << r.width << "x" << r.height;
            EXPECT_EQ(none, nullptr);
        }
        // The surface a and the primary remain; b went in the first refused creation.
        EXPECT_EQ(display.LiveSurfaceCount(), 2);
        // A failed primary leaves none.
        EXPECT_EQ(display.CreatePrimary(0, 600), DisplayErrInvalidParams);
        EXPECT_EQ(display.Primary(), nullptr);
        EXPECT_EQ(display.ShowPrimary(), DisplayErrInvalidParams);
        // The 800 x 600 primary went too, although the new one failed, which leaves a alone.
        EXPECT_EQ(display.LiveSurfaceCount(), 1);
        kept = std::move(a);
    }
    // A surface outlives its display and still draws.
    EXPECT_EQ(kept->Fill(3), DisplayOk);
}

TEST(Display, LosingAllStopsThePresentUntilThePrimaryIsRestored) {
    FakeClock clock;
    HeadlessDisplay display(&clock);
    std::unique_ptr<Surface> back;
    ASSERT_EQ(display.CreateSurface(4, 2, back), DisplayOk);
    DrawFrame(display);
    display.LoseAllSurfaces();
    EXPECT_TRUE(back->IsLost());
    EXPECT_EQ(display.ShowPrimary(), DisplayErrSurfaceLost);
    EXPECT_EQ(display.FrameCount(), 0u);
    // Restoring works surface by surface: the primary is usable again while the back surface stays
    // lost, so the first Blt fails.
    ASSERT_EQ(display.Primary()->Restore(), DisplayOk);
    EXPECT_EQ(display.Primary()->Blt({0, 0, 4, 2}, *back, {0, 0, 4, 2}, false), DisplayErrSurfaceLost);
    ASSERT_EQ(back->Restore(), DisplayOk);
    ASSERT_EQ(back->Fill(0xF800), DisplayOk);
    EXPECT_EQ(display.Primary()->Blt({0, 0, 4, 2}, *back, {0, 0, 4, 2}, false), DisplayOk);
    // The refused Blt is not counted.
    EXPECT_EQ(display.BlitCount(), 1u);

    uint16_t* pixels;
    int32_t pitch;
    ASSERT_EQ(display.Primary()->Lock(pixels, pitch), DisplayOk);
    EXPECT_EQ(display.ShowPrimary(), DisplayErrLocked);
    display.Primary()->Unlock();
    ASSERT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(display.LastFrame(), std::vector<uint32_t>(8, 0xFF0000));
    EXPECT_EQ(display.FrameCount(), 1u);
    // One frame's time has passed: the shows refused for a lost or a locked primary did not move
    // the clock.
    EXPECT_EQ(clock.TickCount(), HeadlessFrameMs);
}

TEST(Display, HeadlessMovesTheCurrentFakeClockAndOnlyItsOwnThreadPresents) {
    FakeClock clock(5);
    // The display below is given no clock and so uses the current one. The previous clock is kept
    // to be put back, because the fake one is a local of this test.
    Clock& previous = CurrentClock();
    SetClock(&clock);
    HeadlessDisplay display;
    DrawFrame(display);
    EXPECT_EQ(display.ShowPrimary(), DisplayOk);
    EXPECT_EQ(clock.TickCount(), 15u);
    SetClock(&previous);

    std::string error;
    // The error is caught inside the thread, since an exception that leaves a thread's function
    // ends the process. Joining at once makes the text ready to read below.
    std::thread([&] {
        try {
            display.ShowPrimary();
        } catch (const AssertionError& e) {
            error = e.what();
        }
    }).join();
    EXPECT_NE(error.find("ShowPrimary on a thread that did not make the display"), std::string::npos) << error;
    EXPECT_EQ(display.FrameCount(), 1u);
    // Nor does another thread draw on it: the cursor is drawn with the frames.
    EXPECT_FALSE(display.OtherThreadsMayDrawPrimary());
}

TEST(Display, TheEnvironmentChoosesTheBackend) {
    SavedEnvironment saved{"TREV_HEADLESS"};
    SavedEnvironment::Set("TREV_HEADLESS", "1");
    EXPECT_NE(dynamic_cast<HeadlessDisplay*>(MakeDisplay().get()), nullptr);

    SavedEnvironment::Set("TREV_HEADLESS", nullptr);
    // A failed ASSERT returns from the test early, so the reset sits in a destructor, which runs
    // on that path too.
    struct RestoreWindowSystem {
        ~RestoreWindowSystem() { SetWindowSystem(nullptr); }
    } restore;
    HeadlessWindowSystem headless;
    SetWindowSystem(&headless);
    EXPECT_THROW(
        {
            try {
                MakeDisplay();
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "The display needs the window of the SDL window system");
                // Thrown again so that EXPECT_THROW sees the exception after its text has been
                // checked.
                throw;
            }
        },
        Error);
    SdlWindowSystem sdl;
    SetWindowSystem(&sdl);
    ASSERT_TRUE(
        sdl.CreateMainWindow("Trevanor", 64, 48, false, [&](const Message& m) { return sdl.DefWindowProc(m); }));
    // Declared after the window system, so it is destroyed first, while its window still exists.
    auto display = MakeDisplay();
    EXPECT_NE(dynamic_cast<SdlDisplay*>(display.get()), nullptr);
}

}  // namespace
}  // namespace platform
