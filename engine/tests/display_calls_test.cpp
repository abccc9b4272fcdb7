/*
 * Exercises three display helpers: locking a rectangle of a 16-bit surface, creating an offscreen
 * surface with an optional colour key, and raising a display result as a three-line error. The
 * first two reach the display through the shared DisplayState, so their tests point it at a
 * headless display for a limited scope. Failure cases check the output arguments as well as the
 * result, because callers must find them cleared.
 */
#include "engine/display_calls.h"

#include <gtest/gtest.h>

#include "engine/display_cells.h"
#include "platform/error.h"
#include "platform/headless_display.h"

namespace engine {
namespace {

// DisplayState's display is a headless one for the test.
struct WithDisplay {
    platform::HeadlessDisplay display;
    // DisplayState keeps a plain pointer to this object's member. The destructor body clears it
    // before the member itself is destroyed, so the pointer does not outlive the display.
    WithDisplay() { DisplayState.display = &display; }
    ~WithDisplay() { DisplayState.display = nullptr; }
};

TEST(DisplayCalls, LockDDSurfaceLendsTheRectangleOrNothing) {
    WithDisplay f;
    std::unique_ptr<platform::Surface> surface;
    ASSERT_EQ(CreateOffscreenSurface(5, 4, -1, surface), platform::DisplayOk);
    ASSERT_EQ(surface->Fill({2, 1, 3, 2}, 0x1234), platform::DisplayOk);

    int32_t pitch = 0;
    uint16_t* pixels = nullptr;
    // Height comes before width: this asks for 3 rows of 2 pixels from (2, 1). The fill starts at
    // that corner, so pixels[0] shows that the pointer is already moved to it.
    ASSERT_EQ(LockDDSurface(surface.get(), 2, 1, pitch, pixels, 3, 2), platform::DisplayOk);
    EXPECT_EQ(pitch, surface->Pitch());
    EXPECT_EQ(pixels[0], 0x1234);
    surface->Unlock();

    // An empty or negative size is no error: it gives DisplayOk with a null pointer, so a caller
    // must test the pointer too. On the 5 wide surface, 4 + 2 = 6 passes the right edge, and 1 +
    // INT32_MAX does not fit 32 bits.
    const struct {
        const char* name;
        platform::Surface* surface;
        int32_t x, y, height, width;
        platform::DisplayResult result;
    } refused[] = {
        {"zero width", surface.get(), 0, 0, 1, 0, platform::DisplayOk},
        {"negative height", surface.get(), 0, 0, -2, 1, platform::DisplayOk},
        {"past the right", surface.get(), 4, 0, 1, 2, platform::DisplayErrInvalidRect},
        {"a width that overflows", surface.get(), 1, 0, 1, INT32_MAX, platform::DisplayErrInvalidRect},
        {"no surface", nullptr, 0, 0, 1, 1, platform::DisplayErrInvalidParams},
    };
    uint16_t before = 0;
    for (const auto& r : refused) {
        // Both outputs start non-zero, so the checks below prove that the call cleared them.
        pitch = 7;
        pixels = &before;
        EXPECT_EQ(LockDDSurface(r.surface, r.x, r.y, pitch, pixels, r.height, r.width), r.result) << r.name;
        EXPECT_EQ(pixels, nullptr) << r.name;
        EXPECT_EQ(pitch, 0) << r.name;
        EXPECT_FALSE(surface->IsLocked()) << r.name;
    }

    ASSERT_EQ(LockDDSurface(surface.get(), 0, 0, pitch, pixels, 4, 5), platform::DisplayOk);
    EXPECT_EQ(LockDDSurface(surface.get(), 0, 0, pitch, pixels, 1, 1), platform::DisplayErrLocked);
    EXPECT_EQ(pixels, nullptr);
    surface->Unlock();
    // Unlocked first, so that the refusal comes from the loss and not from a lock still held.
    surface->Lose();
    EXPECT_EQ(LockDDSurface(surface.get(), 0, 0, pitch, pixels, 1, 1), platform::DisplayErrSurfaceLost);
}

TEST(DisplayCalls, CreateOffscreenSurfaceSetsTheKeyUnlessMinusOne) {
    std::unique_ptr<platform::Surface> surface;
    // No fixture is alive yet, so there is no display to create the surface on.
    EXPECT_EQ(CreateOffscreenSurface(2, 2, -1, surface), platform::DisplayErrInvalidParams);
    EXPECT_EQ(surface, nullptr);

    WithDisplay f;
    const struct {
        int32_t key;
        std::optional<uint16_t> colorKey;
    } keys[] = {{-1, std::nullopt}, {0, 0}, {0xF81F, 0xF81F}};
    for (const auto& k : keys) {
        ASSERT_EQ(CreateOffscreenSurface(3, 2, k.key, surface), platform::DisplayOk);
        EXPECT_EQ(surface->ColorKey(), k.colorKey) << k.key;
        EXPECT_EQ(surface->Width(), 3);
        EXPECT_EQ(surface->Height(), 2);
    }
    EXPECT_EQ(f.display.LiveSurfaceCount(), 1);
    // The refused width also empties the pointer. As surface is declared before f, a surface left
    // in it would be destroyed after f's display.
    EXPECT_EQ(CreateOffscreenSurface(0, 2, 5, surface), platform::DisplayErrInvalidParams);
    EXPECT_EQ(surface, nullptr);
}

TEST(DisplayCalls, RaiseDirectDrawErrorGivesThreeLines) {
    try {
        RaiseDirectDrawError("Cannot lock IDDS in CreateIDDS", platform::DisplayErrSurfaceLost);
        FAIL() << "nothing raised";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(),
                     "Cannot lock IDDS in CreateIDDS\n"
                     "Unexpected DirectDraw error: 88760001\n"
                     "Description: The surface was lost; it must be restored and drawn again");
    }
    try {
        RaiseDirectDrawError("", 0xABCDEF);
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "\nUnexpected DirectDraw error: 00ABCDEF\nDescription: Unknown display result");
    }
}

}  // namespace
}  // namespace engine
