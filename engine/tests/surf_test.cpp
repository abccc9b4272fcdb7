// Surfaces: definition, activation, lost surfaces, registration, colour keys, the cache and the DX log lines.
#include "engine/surf.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/surf_cache.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/surf_fixture.h"

namespace engine {
namespace {

using namespace fixtures;

// Takes surfaces through their whole life on a headless display: defined by Blank or Image,
// created by Activate, lost, restored, locked, deactivated and freed. A definition makes no
// display surface yet; Activate or a lock does, so the tests can spoil the conditions in between
// and check what comes back. They share the globals DisplayState, WindowClosing, the gamma reader
// and the global surface list, which the fixture sets up afresh for each test. Surfaces made
// without an owner sit on that list and are freed in TearDown, so few are deleted here.
class SurfLife : public SurfTest {};

// A thread id can only be turned into text by streaming it, and the log lines hold it in that
// form.
std::string ThreadText(std::thread::id id) {
    std::ostringstream text;
    text << id;
    return text.str();
}

// Whether another thread can take the activation mutex now.
bool ActivationMutexFree() {
    // The try runs on a thread of its own because a mutex's owner may not try it again, and a
    // recursive one would let its owner in and hide a leak. The join comes before the result is
    // read.
    bool free = false;
    std::thread([&] {
        free = SurfaceActivationMutex.try_lock();
        if (free) SurfaceActivationMutex.unlock();
    }).join();
    return free;
}

TEST_P(SurfLife, LostSurfacesComeBackWithTheirContent) {
    const std::vector<uint16_t> words = {0x7C00, 0x03E0, 0x001F, 0x4104};  // 5-5-5, top row first
    pack_.files["interface\\pic.tga"] = Tga16(2, 2, words);
    // Widening green from 5 to 6 bits doubles it: 0x03E0 (31) becomes 0x07C0 (62). In 0x4104 red
    // 16, green 8, blue 4 become 16, 16, 4, which is 0x8204.
    const std::vector<uint16_t> picture = GetParam() ? std::vector<uint16_t>{0xF800, 0x07C0, 0x001F, 0x8204} : words;

    TSurf* image = Image("pic.tga", "pic");
    ASSERT_TRUE(image->Activate());
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(Pixels(*image->surface), picture);
    image->surface->Lose();
    ASSERT_TRUE(image->Activate());
    EXPECT_EQ(Pixels(*image->surface), picture);

    // A blank surface keeps what was blitted into it in its backup.
    TSurf* panel = Blank(3, 2, false, "panel");
    ASSERT_TRUE(panel->Activate());
    // Height comes before width in the braces. The 2 x 2 picture lands at column 1, so column 0 of
    // both rows stays black.
    panel->BltSurf(1, 0, {0, 2, 2, 0, 0, image});
    const uint16_t black = 0;
    const std::vector<uint16_t> drawn = {black, picture[0], picture[1], black, picture[2], picture[3]};
    EXPECT_EQ(Pixels(*panel->surface), drawn);
    // Only the visible surface is lost here; the backup survives and refills it. LoseAllSurfaces
    // below takes both.
    panel->surface->Lose();
    ASSERT_TRUE(panel->Activate());
    EXPECT_EQ(Pixels(*panel->surface), drawn);

    // Without a backup it comes back black, and so does one whose backup went with the display.
    TSurf* plain = Blank(2, 1, true, "plain");
    ASSERT_TRUE(plain->Activate());
    plain->surface->Fill(0x1234);
    display_.LoseAllSurfaces();
    ASSERT_TRUE(plain->Activate());
    EXPECT_EQ(Pixels(*plain->surface), std::vector<uint16_t>(2, 0));
    ASSERT_TRUE(panel->Activate());
    EXPECT_EQ(Pixels(*panel->surface), std::vector<uint16_t>(6, 0));
}

TEST_P(SurfLife, ScreenSurfacesAndOtherThreadsLeaveALostSurfaceLost) {
    TSurf* back = Blank(2, 2, true, "BackSurf");
    TSurf* other = Blank(2, 2, true, "other");
    ASSERT_TRUE(back->Activate());
    ASSERT_TRUE(other->Activate());
    DisplayState.back = back;
    display_.LoseAllSurfaces();
    EXPECT_FALSE(back->Activate());  // the display restores its own surfaces
    EXPECT_TRUE(back->surface->IsLost());

    bool activated = true;
    std::string id;
    std::thread([&] {
        activated = other->Activate();
        // Read inside the thread, since after the join the thread object no longer gives its id.
        id = ThreadText(std::this_thread::get_id());
    }).join();
    EXPECT_FALSE(activated);
    EXPECT_TRUE(other->surface->IsLost());
    // Creating the surfaces logged lines as well, so only the last two are compared, in the order
    // of the two refusals.
    const std::vector<std::string> lines = DxLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              "ThreadID:" + ThreadText(std::this_thread::get_id()) + " - Unable to activate: BackSurf");
    EXPECT_EQ(lines.back(), "ThreadID:" + id + " - Unable to activate: other");
    // The same surface comes back on the test's own thread, so the refusal hung on the calling
    // thread and not on the surface.
    EXPECT_TRUE(other->Activate());
}

// Tells an exception's text only. Activate's bool is dropped, so a plain false also reads
// "<activated>"; the closing window is therefore checked directly.
std::string ActivationError(TSurf* surface) {
    try {
        surface->Activate();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "<activated>";
}

TEST_P(SurfLife, ActivationFailuresReleaseTheMutex) {
    pack_.files["interface\\flat.tga"] = TgaFile(0, 3, 24, {});
    TSurf* locked = Blank(2, 2, true, "locked");
    // Lock activates the surface by itself; the failure comes from activating again while the lock
    // is held.
    ASSERT_TRUE(locked->Lock());
    TSurf* missing = Image("nothing.tga", "missing");
    TSurf* flat = Image("flat.tga", "flat");
    TSurf* undefined = new TSurf("undefined", nullptr);
    const struct {
        const char* name;
        TSurf* surface;
        std::string message;
    } cases[] = {
        {"locked", locked, "Surface locked locked, cannot activate it"},
        {"missing image", missing, "Cannot load interface\\nothing.tga"},
        {"image without width", flat, "Cannot create image. Invalid dimensions: 0x3"},
        {"no definition", undefined, "Cannot create image. Invalid dimensions: 0x0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActivationError(c.surface), c.message) << c.name;
        EXPECT_TRUE(ActivationMutexFree()) << c.name;
    }
    DisplayState.display = nullptr;
    EXPECT_EQ(ActivationError(Blank(1, 1)),
              "Cannot (re)create/restore surface: blank\nUnexpected DirectDraw error: 88760005\n"
              "Description: The parameters are not valid");
    EXPECT_TRUE(ActivationMutexFree());

    // With the display back, the closing window is the only obstacle left, and it gives false
    // instead of an exception.
    DisplayState.display = &display_;
    WindowClosing = true;
    EXPECT_FALSE(Blank(1, 1)->Activate());
    // TearDown does not reset this flag, so it is cleared before the surfaces are freed.
    WindowClosing = false;
}

TEST_P(SurfLife, OwnersTheGlobalListAndTheStartUp) {
    std::vector<std::pair<std::string, bool>> calls;
    int control = 0;
    // Serves only as an address to compare; nothing may call through it, as an int lies behind it.
    auto* owner = reinterpret_cast<shell::TDXControl*>(&control);
    platform::ScopedHook hook(&SetSurfaceRegistrationHook, [&](shell::TDXControl* c, TSurf* s, bool add) {
        EXPECT_EQ(c, owner);
        calls.emplace_back(s->name, add);
    });
    const size_t before = GlobalSurfaceList.size();
    TSurf* owned = new TSurf("owned", owner);
    TSurf* free = new TSurf("free", nullptr);
    // Two surfaces were made but the list grew by one: an owned surface goes to its owner through
    // the hook instead.
    EXPECT_EQ(GlobalSurfaceList.size(), before + 1);
    EXPECT_EQ(GlobalSurfaceList.back(), free);
    EXPECT_EQ(free->colorKey, -1);
    delete owned;
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"owned", true}, {"owned", false}}));
    // Deleting takes the surface off the list, so FreeGlobalSurfaces does not free it a second
    // time.
    delete free;
    EXPECT_EQ(GlobalSurfaceList.size(), before);

    InterfaceIndex = 0;
    StartSurfaceUnit();
    ASSERT_NE(BlankSurf, nullptr);
    EXPECT_EQ(BlankSurf->name, "BlankSurf");
    EXPECT_FALSE(BlankSurf->defined);
    EXPECT_EQ(InterfaceIndex, 1);
    FreeGlobalSurfaces();
    EXPECT_EQ(BlankSurf, nullptr);
    EXPECT_TRUE(GlobalSurfaceList.empty());
}

// Adds 8 to each colour channel, so 0x102030 turns into 0x182838.
int32_t SurfGammaPlus8(const char* name, int32_t) {
    return std::string(name) == "Software gamma" ? 8 : 1;
}

TEST_P(SurfLife, ColourKeysAndFillsTakeGammaUnlessTheyMustNot) {
    SetGammaSettingReader(&SurfGammaPlus8);
    // The tables are built from the reader's settings, so the reader has to be in place first.
    ResetGammaTables();
    const uint16_t withGamma = Px(0x182838), without = Px(0x102030);
    TSurf* keyed = Blank(2, 1);
    keyed->colorKey = 0x102030;
    ASSERT_TRUE(keyed->Activate());
    EXPECT_EQ(keyed->surface->ColorKey(), withGamma);
    // The top byte 0x80 marks a colour that gamma must leave alone; the new key reaches the live
    // surface at once.
    keyed->SetColorKey(RgbColor(0x80102030));
    EXPECT_EQ(keyed->surface->ColorKey(), without);

    // FillRect runs unlocked and applies gamma, whereas FillBox writes into the lock and takes the
    // colour as given. Hence two different pixels from one colour.
    keyed->FillRect(0, 0, 1, 1, RgbColor(0x102030));
    ASSERT_TRUE(keyed->Lock());
    keyed->FillBox(1, 0, 5, 5, RgbColor(0x102030));  // clipped to the surface
    keyed->Unlock();
    EXPECT_EQ(Pixels(*keyed->surface), (std::vector<uint16_t>{withGamma, without}));
}

TEST_P(SurfLife, LockingLendsALayerAndUnlocksOnce) {
    TSurf* s = Blank(3, 2);
    ASSERT_TRUE(s->LockLayer());
    EXPECT_EQ(s->layer.pixels, s->pixels);
    EXPECT_EQ(s->layer.pitch, s->surface->Pitch());
    EXPECT_EQ(std::vector<int32_t>({s->layer.width, s->layer.height, s->layer.clipLeft, s->layer.clipTop,
                                    s->layer.clipRight, s->layer.clipBottom}),
              std::vector<int32_t>({3, 2, 0, 0, 3, 2}));
    EXPECT_EQ(s->layer.is565, GetParam());
    // Locks are not counted: after this second one a single Unlock still releases the surface.
    EXPECT_TRUE(s->Lock());  // stays locked
    EXPECT_TRUE(s->surface->IsLocked());
    s->Unlock();
    EXPECT_EQ(s->pixels, nullptr);
    EXPECT_FALSE(s->surface->IsLocked());

    s->surface->Lose();
    EXPECT_TRUE(s->LockLayer());  // restored on the way
    s->Unlock();
    s->Deactivate();
    EXPECT_EQ(s->surface, nullptr);
    // Deactivating drops the display surface but keeps the definition, from which a later
    // activation can rebuild it.
    EXPECT_TRUE(s->defined);
    WindowClosing = true;
    EXPECT_FALSE(s->LockLayer());
    EXPECT_EQ(s->layer.pixels, nullptr);
    WindowClosing = false;
}

TEST_P(SurfLife, TheCacheSharesBySameNameAndKey) {
    pack_.files["interface\\a.tga"] = Tga16(1, 1, {0x001F});
    TSurfCache cache;
    TSurf* a = cache.Acquire("a.tga", -1);
    // The second Acquire adds a user to the same entry, so two releases are needed. Another key
    // makes another entry, as the key belongs to the surface.
    EXPECT_EQ(cache.Acquire("a.tga", -1), a);
    TSurf* keyed = cache.Acquire("a.tga", 0xFF00FF);
    EXPECT_NE(keyed, a);
    EXPECT_EQ(a->name, "a.tga/CacheImSurf");
    EXPECT_TRUE(a->systemMemory);
    EXPECT_EQ(a->imageFileName, "a.tga");
    EXPECT_EQ(keyed->colorKey, 0xFF00FF);
    EXPECT_EQ(a->ownerControl, nullptr);
    ASSERT_TRUE(keyed->Activate());
    EXPECT_EQ(keyed->surface->ColorKey(), Px(0xFF00FF));

    // Release clears the pointer it is handed when the last user goes, so a copy is passed and a
    // stays for comparison. After the second release a must not be used.
    TSurf* user = a;
    cache.Release(user);
    EXPECT_EQ(user, a);
    EXPECT_NE(cache.Find("a.tga", -1), nullptr);
    cache.Release(user);
    EXPECT_EQ(user, nullptr);
    EXPECT_EQ(cache.Find("a.tga", -1), nullptr);
    EXPECT_NE(cache.Find("a.tga", 0xFF00FF), nullptr);
    TSurf* again = cache.Acquire("a.tga", -1);
    // Not compared with a, because the allocator may hand out the same address again.
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(cache.Find("a.tga", -1)->users, 1);

    TSurf* stranger = Blank(1, 1);
    TSurf* held = stranger;
    cache.Release(held);
    EXPECT_EQ(held, stranger);
    // The two are the keyed entry and the newly acquired one; the stranger was never added and its
    // pointer stays untouched.
    EXPECT_EQ(cache.Items().size(), 2u);
}

TEST_P(SurfLife, TheDxLogLines) {
    pack_.files["interface\\pic.tga"] = Tga16(2, 1, {1, 2});
    TSurf* image = Image("pic.tga", "pic");
    ASSERT_TRUE(image->Activate());
    image->surface->Lose();
    ASSERT_TRUE(image->Activate());
    TSurf* small = Blank(4, 3, true, "small");
    // Comes before the activation, so its complaint precedes the "Created" line of small.
    small->PutPixel(0, 0, Pixel16(1));  // not locked
    ASSERT_TRUE(small->Activate());
    BltSurfaces(*small, 3, 0, 0, 2, 1, 0, 0, *image);  // past the right edge
    DisplayState.back = small;
    DisplayState.screenWidth = 4;
    DisplayState.screenHeight = 3;
    // As the back surface, small has the blit cut to its last column, which succeeds and logs
    // nothing. The same call above failed because columns 3 and 4 do not fit a width of 4.
    BltSurfaces(*small, 3, 0, 0, 2, 1, 0, 0, *image);  // cut to the screen
    small->Deactivate();
    (new TSurf("never defined", nullptr))->Deactivate();
    // The whole log is compared, so an added or reordered line breaks this. The surface that was
    // never defined leaves no line on deactivation.
    EXPECT_EQ(DxLines(), (std::vector<std::string>{
                             "Created \"pic\" ,2x1 created in SYSTEM memory (00000840)",
                             "Lost: pic",
                             "Restore failed with 00000001, recreating pic",
                             "Created \"pic\" ,2x1 created in SYSTEM memory (00000840)",
                             "small not locked !!!!!!!!!!!!!!!!!!!!!!!!!!",
                             "Created \"small\" ,4x3 created in SYSTEM memory (00000840)",
                             "Pkresleni.Blt 88760002 2",
                             "Deactivating: small",
                         }));
    EXPECT_EQ(small->surface, nullptr);
    EXPECT_EQ(small->width, 4);
}

// Runs each test twice, false as F555 and true as F565.
INSTANTIATE_TEST_SUITE_P(Formats, SurfLife, ::testing::Bool(), SurfFormatName);

}  // namespace
}  // namespace engine
