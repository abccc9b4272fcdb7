/*
 * Checks the pixel surfaces of the headless display: copies, stretches, colour keys, fills, locks
 * and loss. A table runs each operation on a fresh pair of 4 x 3 surfaces and compares both the
 * result code and the target's pixels, so a refused call must also leave the target alone. Pixels
 * go in and out through Lock and Unlock, and an operation on a locked surface is refused, so each
 * helper unlocks before it returns. A second test compares keyed copies with a simple model on
 * repeatable random rows, and a third follows one surface through locking, losing and restoring.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless_display.h"

namespace platform {
namespace {

using Pixels = std::vector<std::vector<uint16_t>>;

// Every pixel of the surface, read through a lock with the pitch it gives.
Pixels Read(Surface& surface) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(surface.Lock(pixels, pitch), DisplayOk);
    Pixels rows(surface.Height(), std::vector<uint16_t>(surface.Width()));
    for (int y = 0; y < surface.Height(); ++y) {
        // The pitch is in bytes, so the row start is found through a byte pointer. Rows are
        // padded: a 4-pixel row has 8 bytes of pixels but a pitch of 32.
        const uint16_t* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < surface.Width(); ++x) rows[y][x] = row[x];
    }
    surface.Unlock();
    return rows;
}

void Write(Surface& surface, const Pixels& rows) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(surface.Lock(pixels, pitch), DisplayOk);
    for (int y = 0; y < surface.Height(); ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < surface.Width(); ++x) row[x] = rows[y][x];
    }
    surface.Unlock();
}

// Each value is 4 * y + x + 1 and occurs once, so a pixel in the result tells which source pixel
// it came from.
const Pixels Numbered = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
const Pixels Zeros = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
const Pixels Restored(3, std::vector<uint16_t>(4, RestoredSurfacePixel));

// A 4 x 3 target and the 4 x 3 numbered source.
struct TwoSurfaces {
    // Declared before the surfaces, so it is destroyed after them.
    HeadlessDisplay display;
    std::unique_ptr<Surface> target, source;
    explicit TwoSurfaces(const Pixels& start) {
        EXPECT_EQ(display.CreateSurface(4, 3, target), DisplayOk);
        EXPECT_EQ(display.CreateSurface(4, 3, source), DisplayOk);
        Write(*target, start);
        Write(*source, Numbered);
    }
};

struct SurfaceCase {
    const char* name;
    const Pixels& start;
    std::function<DisplayResult(Surface& target, Surface& source)> operation;
    DisplayResult result;
    Pixels expected;  // the target afterwards
};

// Runs the operation while the surface is locked and passes on its result. The unlock afterwards
// is needed by the table test, whose Restore and Read would otherwise be refused.
DisplayResult Locked(Surface& surface, const std::function<DisplayResult()>& operation) {
    uint16_t* pixels;
    int32_t pitch;
    surface.Lock(pixels, pitch);
    DisplayResult result = operation();
    surface.Unlock();
    return result;
}

TEST(DisplaySurface, BlitsAndFillsPixelForPixelWithTheirCodes) {
    const SurfaceCase cases[] = {
        {"copy",
         Zeros,
         [](Surface& t, Surface& s) {
             // Rectangles are left, top, right, bottom, with right and bottom outside: {1, 1, 3,
             // 3} covers columns 1 and 2 of rows 1 and 2. The source pixels 1, 2, 5 and 6 land
             // there.
             return t.Blt({1, 1, 3, 3}, s, {0, 0, 2, 2}, false);
         },
         DisplayOk,
         {{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 5, 6, 0}}},
        {"keyed copy skips the key",
         Zeros,
         [](Surface& t, Surface& s) {
             // The source pixel 6 sits at column 1 of row 1; the target keeps its 0 there. The key
             // belongs to the source surface, not to the target.
             s.SetColorKey(6);
             return t.Blt({0, 0, 4, 3}, s, {0, 0, 4, 3}, true);
         },
         DisplayOk,
         {{1, 2, 3, 4}, {5, 0, 7, 8}, {9, 10, 11, 12}}},
        {"a key not asked for copies all",
         Zeros,
         [](Surface& t, Surface& s) {
             s.SetColorKey(6);
             return t.Blt({0, 0, 2, 2}, s, {0, 0, 2, 2}, false);
         },
         DisplayOk,
         {{1, 2, 0, 0}, {5, 6, 0, 0}, {0, 0, 0, 0}}},
        {"keyed without a key copies all",
         Zeros,
         [](Surface& t, Surface& s) {
             return t.Blt({0, 0, 2, 1}, s, {1, 1, 3, 2}, true);
         },
         DisplayOk,
         {{6, 7, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        // Columns d x 2 / 4 = 0, 0, 1, 1; rows y x 1 / 2 = 0, 0.
        {"stretch up",
         Zeros,
         [](Surface& t, Surface& s) {
             return t.Blt({0, 0, 4, 2}, s, {1, 1, 3, 2}, false);
         },
         DisplayOk,
         {{6, 6, 7, 7}, {6, 6, 7, 7}, {0, 0, 0, 0}}},
        // Columns d x 4 / 2 = 0, 2; rows y x 3 / 2 = 0, 1.
        {"stretch down",
         Zeros,
         [](Surface& t, Surface& s) {
             // Stretching picks one source pixel for each target pixel and does not average:
             // columns 0 and 2 of rows 0 and 1 give 1, 3, 5, 7.
             return t.Blt({2, 1, 4, 3}, s, {0, 0, 4, 3}, false);
         },
         DisplayOk,
         {{0, 0, 0, 0}, {0, 0, 1, 3}, {0, 0, 5, 7}}},
        // Columns d x 2 / 3 = 0, 0, 1 of source columns 2 and 3; rows y x 3 / 1 = 0.
        {"stretch by an uneven ratio, keyed",
         Zeros,
         [](Surface& t, Surface& s) {
             // The three target pixels take 3, 3 and 4 from source row 0. The key is compared with
             // the source pixel after it is picked, so both copies of 3 are skipped and just the 4
             // is written.
             s.SetColorKey(3);
             return t.Blt({0, 2, 3, 3}, s, {2, 0, 4, 3}, true);
         },
         DisplayOk,
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 4, 0}}},
        {"fill",
         Zeros,
         [](Surface& t, Surface&) {
             return t.Fill({1, 0, 3, 2}, 0xABCD);
         },
         DisplayOk,
         {{0, 0xABCD, 0xABCD, 0}, {0, 0xABCD, 0xABCD, 0}, {0, 0, 0, 0}}},
        {"fill whole",
         Zeros,
         [](Surface& t, Surface&) { return t.Fill(7); },
         DisplayOk,
         {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}},
        // A copy left to right, row by row, would repeat 1 along each row and row 0 down the surface.
        {"overlap right",
         Numbered,
         [](Surface& t, Surface&) {
             return t.Blt({1, 0, 4, 3}, t, {0, 0, 3, 3}, false);
         },
         DisplayOk,
         {{1, 1, 2, 3}, {5, 5, 6, 7}, {9, 9, 10, 11}}},
        {"overlap down",
         Numbered,
         [](Surface& t, Surface&) {
             return t.Blt({0, 1, 4, 3}, t, {0, 0, 4, 2}, false);
         },
         DisplayOk,
         {{1, 2, 3, 4}, {1, 2, 3, 4}, {5, 6, 7, 8}}},
        {"overlap left",
         Numbered,
         [](Surface& t, Surface&) {
             return t.Blt({0, 0, 3, 3}, t, {1, 0, 4, 3}, false);
         },
         DisplayOk,
         {{2, 3, 4, 4}, {6, 7, 8, 8}, {10, 11, 12, 12}}},
        {"overlap stretched",
         Numbered,
         [](Surface& t, Surface&) {
             // The one target row takes source row 0, columns 0, 0, 1, 1. Done in place from the
             // left, column 1 would be overwritten with 1 before it is read for column 2, and the
             // row would come out as 1, 1, 1, 1.
             return t.Blt({0, 0, 4, 1}, t, {0, 0, 2, 2}, false);
         },
         DisplayOk,
         {{1, 1, 2, 2}, {5, 6, 7, 8}, {9, 10, 11, 12}}},
        {"destination past the right", Zeros,
         [](Surface& t, Surface& s) {
             // A rectangle that sticks out is refused whole, not clipped: column 3 lies inside the
             // target and still stays 0.
             return t.Blt({3, 0, 5, 1}, s, {0, 0, 2, 1}, false);
         },
         DisplayErrInvalidRect, Zeros},
        {"destination left of 0", Zeros,
         [](Surface& t, Surface& s) {
             return t.Blt({-1, 0, 1, 1}, s, {0, 0, 2, 1}, false);
         },
         DisplayErrInvalidRect, Zeros},
        {"source past the bottom", Zeros,
         [](Surface& t, Surface& s) {
             return t.Blt({0, 0, 1, 2}, s, {0, 2, 1, 4}, false);
         },
         DisplayErrInvalidRect, Zeros},
        {"empty destination", Zeros,
         [](Surface& t, Surface& s) {
             return t.Blt({1, 1, 1, 2}, s, {0, 0, 1, 1}, false);
         },
         DisplayErrInvalidRect, Zeros},
        {"inverted source", Zeros,
         [](Surface& t, Surface& s) {
             return t.Blt({0, 0, 1, 1}, s, {2, 0, 1, 1}, false);
         },
         DisplayErrInvalidRect, Zeros},
        {"fill past the bottom", Zeros,
         [](Surface& t, Surface&) {
             return t.Fill({0, 2, 4, 4}, 7);
         },
         DisplayErrInvalidRect, Zeros},
        {"blit into a locked target", Zeros,
         [](Surface& t, Surface& s) { return Locked(t, [&] {
                                          return t.Blt({0, 0, 1, 1}, s, {0, 0, 1, 1}, false);
                                      }); },
         DisplayErrLocked, Zeros},
        {"blit from a locked source", Zeros,
         [](Surface& t, Surface& s) { return Locked(s, [&] {
                                          return t.Blt({0, 0, 1, 1}, s, {0, 0, 1, 1}, false);
                                      }); },
         DisplayErrLocked, Zeros},
        {"fill a locked surface", Zeros, [](Surface& t, Surface&) { return Locked(t, [&] { return t.Fill(7); }); },
         DisplayErrLocked, Zeros},
        {"the rectangle is checked before the lock", Zeros,
         [](Surface& t, Surface&) { return Locked(t, [&] {
                                        // Both the rectangle and the lock are wrong here, so the
                                        // code returned shows which is looked at first.
                                        return t.Fill({0, 0, 5, 1}, 7);
                                    }); }, DisplayErrInvalidRect,
         Zeros},
        {"blit into a lost target", Zeros,
         [](Surface& t, Surface& s) {
             t.Lose();
             return t.Blt({0, 0, 1, 1}, s, {0, 0, 1, 1}, false);
         },
         DisplayErrSurfaceLost, Restored},
        {"blit from a lost source", Zeros,
         [](Surface& t, Surface& s) {
             s.Lose();
             return t.Blt({0, 0, 1, 1}, s, {0, 0, 1, 1}, false);
         },
         DisplayErrSurfaceLost, Zeros},
        {"fill a lost surface", Zeros,
         [](Surface& t, Surface&) {
             t.Lose();
             return t.Fill(7);
         },
         DisplayErrSurfaceLost, Restored},
        {"the lock is checked before the loss", Zeros,
         [](Surface& t, Surface&) {
             return Locked(t, [&] {
                 // A surface can be lost while it is locked. The fill reports the lock, and the
                 // restored pattern read afterwards shows that the loss did happen.
                 t.Lose();
                 return t.Fill(7);
             });
         },
         DisplayErrLocked, Restored},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New surfaces for each case, so a key, a loss or pixels left by one case cannot reach the
        // next.
        TwoSurfaces f(c.start);
        EXPECT_EQ(c.operation(*f.target, *f.source), c.result);
        // A lost target comes back holding the restored pattern, whatever was drawn before.
        EXPECT_EQ(f.target->Restore(), DisplayOk);
        EXPECT_EQ(Read(*f.target), c.expected);
    }
}

TEST(DisplaySurface, KeyedCopiesAgreeWithAPixelByPixelCopy) {
    // Pixels next to the key in every bit, so that a lane that borrows from its neighbour shows.
    HeadlessDisplay display;
    std::unique_ptr<Surface> source, target;
    ASSERT_EQ(display.CreateSurface(13, 1, source), DisplayOk);
    ASSERT_EQ(display.CreateSurface(13, 1, target), DisplayOk);
    // A fixed seed makes the same rows come up on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (uint16_t key : {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF, 0x1234}) {
        // The key stands here twice, so about a third of the pixels drawn are transparent. The
        // others differ from it in the lowest or highest bit or by one, and the casts let the ends
        // wrap: 0xFFFF + 1 becomes 0.
        const uint16_t near[] = {key,
                                 key,
                                 static_cast<uint16_t>(key ^ 1),
                                 static_cast<uint16_t>(key ^ 0x8000),
                                 static_cast<uint16_t>(key + 1),
                                 static_cast<uint16_t>(key - 1)};
        for (int round = 0; round < 50; ++round) {
            // Widths run from 1 to 13, odd and even, so a copy that handles several pixels at a
            // time also has to get the leftover ones right. The shift drops the low bits, which
            // repeat quickly in this kind of generator.
            const int width = 1 + static_cast<int>(next() >> 8) % 13;
            Pixels in(1, std::vector<uint16_t>(13)), out(1, std::vector<uint16_t>(13));
            for (int x = 0; x < 13; ++x) {
                in[0][x] = near[(next() >> 8) % 6];
                out[0][x] = static_cast<uint16_t>(next() >> 8);
            }
            Write(*source, in);
            Write(*target, out);
            source->SetColorKey(key);
            ASSERT_EQ(target->Blt({0, 0, width, 1}, *source, {0, 0, width, 1}, true), DisplayOk);
            // The model for one row: a source pixel equal to the key leaves the target's own.
            // Pixels from width on keep their old values in the model, so the comparison also
            // catches a copy that writes too far.
            for (int x = 0; x < width; ++x) out[0][x] = in[0][x] == key ? out[0][x] : in[0][x];
            ASSERT_EQ(Read(*target), out) << "key " << key << " width " << width;
        }
    }
}

TEST(DisplaySurface, LockLendsTheRectangleOnceWithThePaddedPitch) {
    TwoSurfaces f(Zeros);
    Surface& s = *f.source;
    uint16_t* whole = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(s.Lock(whole, pitch), DisplayOk);
    // 8 bytes a row, rounded up to 16, plus 16.
    EXPECT_EQ(pitch, 32);
    EXPECT_EQ(s.Pitch(), 32);
    // The pointer counts pixels of 2 bytes, so a row is pitch / 2 = 16 of them; this is row 2,
    // column 3, the last pixel.
    EXPECT_EQ(whole[pitch / 2 * 2 + 3], 12);

    // Both start with values other than null and 0, so the checks show that a refused lock clears
    // them.
    uint16_t* again = whole;
    int32_t againPitch = 1;
    EXPECT_EQ(s.Lock(again, againPitch), DisplayErrLocked);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(againPitch, 0);
    s.Unlock();
    s.Unlock();  // not locked: nothing happens

    uint16_t* corner = nullptr;
    ASSERT_EQ(s.Lock({1, 1, 3, 3}, corner, pitch), DisplayOk);
    EXPECT_EQ(corner[0], 6);
    // The pointer starts at the rectangle's corner, but the pitch is still that of the whole
    // surface: one row down and one column right of 6 is 11.
    EXPECT_EQ(corner[pitch / 2 + 1], 11);
    corner[0] = 60;
    s.Unlock();
    EXPECT_EQ(Read(s)[1][1], 60);

    const WindowRect refused[] = {{0, 0, 5, 1}, {0, -1, 1, 1}, {2, 2, 2, 3}};
    for (const WindowRect& rect : refused) {
        EXPECT_EQ(s.Lock(rect, corner, pitch), DisplayErrInvalidRect);
        EXPECT_EQ(corner, nullptr);
        // A refused lock must not leave the surface locked, or the next rectangle would fail with
        // DisplayErrLocked.
        EXPECT_FALSE(s.IsLocked());
    }

    // Restoring a surface that is not lost keeps it; a lost one refuses the lock until restored.
    EXPECT_EQ(s.Restore(), DisplayOk);
    EXPECT_EQ(Read(s)[1][1], 60);
    s.Lose();
    EXPECT_EQ(s.Lock(corner, pitch), DisplayErrSurfaceLost);
    EXPECT_EQ(corner, nullptr);
    EXPECT_TRUE(s.IsLost());
    EXPECT_EQ(s.Restore(), DisplayOk);
    EXPECT_FALSE(s.IsLost());
    EXPECT_EQ(Read(s), Restored);

    // Lost while locked: restored only once unlocked.
    ASSERT_EQ(s.Lock(corner, pitch), DisplayOk);
    s.Lose();
    // A refused Restore changes nothing: the surface is still lost, and the same call succeeds
    // after the unlock.
    EXPECT_EQ(s.Restore(), DisplayErrLocked);
    EXPECT_TRUE(s.IsLost());
    s.Unlock();
    EXPECT_EQ(s.Restore(), DisplayOk);
}

}  // namespace
}  // namespace platform
