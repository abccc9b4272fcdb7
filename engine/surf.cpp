/*
 * Manages 16-bit drawing surfaces that are built on demand and copies rectangles between them.
 * InitImage and InitBlank only record where the content comes from; Activate creates the display
 * surface, and LoadImage fills it from the picture file, the backup or black. Lock activates first
 * and then exposes the pixel rows, and a surface must be unlocked before it is activated again.
 * BltSurf activates both sides, clips the rectangle and draws, repeating the copy on the backup so
 * that the content survives a rebuild. Surfaces without an owner control live on a shared list,
 * while owned ones are announced through a hook.
 */
#include "engine/surf.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>
#include <utility>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "engine/display_calls.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/gamma.h"
#include "engine/pixel_format.h"
#include "engine/row_convert.h"
#include "platform/error.h"

namespace engine {

// Holds the surfaces that have no owner control. FreeGlobalSurfaces deletes what is on it, so such
// a surface must come from new if it is still listed then.
std::vector<TSurf*> GlobalSurfaceList;
// Activate holds it while it creates or rebuilds a surface, so two threads cannot build the same
// one at once.
std::recursive_mutex SurfaceActivationMutex;
TSurf* BlankSurf = nullptr;

namespace {

// Called with true when a surface gets an owner control and with false when that surface is
// destroyed; while it is empty, nobody is told.
SurfaceRegistrationHook gRegistrationHook;
// Static start-up runs on the thread that starts the program.
const std::thread::id gProgramThread = std::this_thread::get_id();

std::string SurfHex8(uint32_t value) {
    // Eight digits and the terminator: 1 becomes "00000001".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

void SurfLog(const std::string& line) {
    core::WriteDevLog(core::LogDX, line);
}

template <class Char>
Char HotkeyOf(std::basic_string_view<Char> text) {
    // The character after the first bar is the hotkey: "Sa|ve" gives 'v'. Both "Save" and "Save|"
    // give '#', which therefore stands for no hotkey.
    const size_t bar = text.find(Char('|'));
    if (bar == std::basic_string_view<Char>::npos || bar + 1 >= text.size()) return Char('#');
    return text[bar + 1];
}

// The software copies of BltSurfaces on the locked rows of both rectangles.
void SoftwareBlt(uint16_t* out, int32_t outPitch, int32_t x, const uint16_t* in, int32_t inPitch, int32_t width,
                 int32_t height, int32_t flags, int32_t key) {
    // Clears the lowest bit of each colour channel, so that halving a pixel cannot push a bit into
    // the channel below. In 565, white mixed with black gives 0xF7DE / 2 = 0x7BEF, and white with
    // white gives 0xF7DE, so the sum always fits 16 bits.
    const uint16_t mask = ScreenIs565 ? 0xF7DE : 0x7BDE;
    for (int32_t j = 0; j < height; ++j) {
        // The pitch is in bytes and the pointers step over 16-bit pixels, hence the halving.
        uint16_t* d = out + static_cast<size_t>(j) * (outPitch / 2);
        const uint16_t* s = in + static_cast<size_t>(j) * (inPitch / 2);
        for (int32_t i = 0; i < width; ++i) {
            // A negative key means that the source has none; a pixel equal to the key leaves the
            // destination as it was.
            if (key >= 0 && s[i] == key) continue;
            // The checkerboard is tested first, so it wins when both flags are set. With x = 3,
            // the first row copies i = 1, 3 and so on, which are the destination columns 4, 6 and
            // onwards; the next row takes the other columns.
            if (flags & BltCheckerboard) {
                if (((x + i) + j) % 2 == 0) d[i] = s[i];
            } else {
                d[i] = static_cast<uint16_t>((s[i] & mask) / 2 + (d[i] & mask) / 2);
            }
        }
    }
}

// BltSurfaces onto one display surface (the surface of a TSurf or its backup).
void BltOnto(platform::Surface& destination, bool screen, int32_t x, int32_t y, int32_t flags, int32_t width,
             int32_t height, int32_t sourceX, int32_t sourceY, platform::Surface& source) {
    // A negative source offset becomes a smaller copy placed further in: sourceX -5, width 20 and
    // x 10 become 0, 15 and 15. This has to happen here because the plain copy to a surface off
    // the screen passes no other clipping in this function.
    if (sourceX < 0) {
        width += sourceX;
        x -= sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        height += sourceY;
        y -= sourceY;
        sourceY = 0;
    }
    Rectangle rect{sourceX, sourceY, sourceX + width, sourceY + height};
    if (screen) {
        // What lands on the screen is cut to it; the source keeps its own bounds, so a picture larger than the
        // screen placed left of or above it still covers it.
        const Rectangle screenRect{0, 0, DisplayState.screenWidth, DisplayState.screenHeight};
        if (!ClipBlit(rect, x, y, {0, 0, source.Width(), source.Height()}, screenRect)) return;
    }
    if (flags & (BltMix | BltCheckerboard)) {
        // Never past either surface, whatever the caller gives.
        if (!ClipBlit(rect, x, y, {0, 0, source.Width(), source.Height()},
                      {0, 0, destination.Width(), destination.Height()}))
            return;
        // Taken from the clipped rectangle, because the width and height passed in may be larger
        // than what is left.
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        const int32_t key = source.ColorKey() ? *source.ColorKey() : -1;
        uint16_t *out = nullptr, *in = nullptr;
        int32_t outPitch = 0, inPitch = 0;
        if (&source == &destination) {
            // One lock over both rectangles.
            uint16_t* whole = nullptr;
            if (destination.Lock(whole, outPitch) != platform::DisplayOk) return;
            inPitch = outPitch;
            // The single lock returns the start of the surface, so both rectangle corners are
            // worked out by hand; the rectangle locks further down are used as if they already
            // point at their corners.
            out = whole + static_cast<size_t>(y) * (outPitch / 2) + x;
            in = whole + static_cast<size_t>(rect.top) * (inPitch / 2) + rect.left;
            SoftwareBlt(out, outPitch, x, in, inPitch, w, h, flags, key);
            destination.Unlock();
            return;
        }
        if (destination.Lock({x, y, x + w, y + h}, out, outPitch) != platform::DisplayOk) return;
        if (source.Lock({rect.left, rect.top, rect.right, rect.bottom}, in, inPitch) != platform::DisplayOk) {
            // The destination is already locked at this point, and returning without this would
            // leave it locked.
            destination.Unlock();
            return;
        }
        SoftwareBlt(out, outPitch, x, in, inPitch, w, h, flags, key);
        source.Unlock();
        destination.Unlock();
        return;
    }
    const platform::DisplayResult result =
        destination.Blt({x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)}, source,
                        {rect.left, rect.top, rect.right, rect.bottom}, true);
    // A failed copy is only logged, so one lost draw does not end the program.
    if (result != platform::DisplayOk) core::LogDXResult(result, "Pkresleni.Blt ");
}

}  // namespace

SurfaceRegistrationHook SetSurfaceRegistrationHook(SurfaceRegistrationHook hook) {
    // The previous hook is handed back, so a caller can put it in place again later.
    return std::exchange(gRegistrationHook, std::move(hook));
}

std::thread::id ImagePakOwner() {
    // The pack is asked for its owner only while the data packs are open; before that, the thread
    // that started the program counts as the owner. Restore uses the answer to decide who may
    // rebuild a lost surface.
    return core::DataPaksOpen() ? core::GamePak().Owner() : gProgramThread;
}

TSurf::TSurf(std::string surfaceName, shell::TDXControl* owner) : font(DefaultFont()) {
    SetOwner(std::move(surfaceName), owner);
}

TSurf::~TSurf() {
    if (ownerControl) {
        if (gRegistrationHook) gRegistrationHook(ownerControl, this, false);
    } else {
        // A surface that goes is never left on the list.
        GlobalSurfaceList.erase(std::remove(GlobalSurfaceList.begin(), GlobalSurfaceList.end(), this),
                                GlobalSurfaceList.end());
    }
    if (BlankSurf == this) BlankSurf = nullptr;
    // The display surface is a member and still exists while this body runs, so the lock can be
    // given back before it goes.
    Unlock();
}

void TSurf::SetOwner(std::string surfaceName, shell::TDXControl* owner) {
    name = std::move(surfaceName);
    // -1 means no colour key; CreateSurface then sets none.
    colorKey = -1;
    ownerControl = owner;
    if (owner) {
        if (gRegistrationHook) gRegistrationHook(owner, this, true);
    } else {
        GlobalSurfaceList.push_back(this);
    }
}

void TSurf::ReleaseAll() {
    // Unlock needs the display surface, so it comes before the reset. The name, size and picture
    // file stay, which lets the next Activate build the surface again; without its backup, a blank
    // one then starts black.
    Unlock();
    surface.reset();
    backupSurface.reset();
    alpha.clear();
    alpha.shrink_to_fit();
}

void TSurf::InitImage(std::string fileName) {
    defined = true;
    ReleaseAll();
    imageFileName = std::move(fileName);
    // The size is unknown until CreateSurface reads the picture, so it is 0 up to the first
    // activation.
    width = 0;
    height = 0;
}

void TSurf::InitBlank(int32_t blankWidth, int32_t blankHeight, bool noBackup) {
    defined = true;
    ReleaseAll();
    // A file name left over from InitImage would make CreateSurface load that picture and replace
    // the size given here.
    imageFileName.clear();
    width = blankWidth;
    height = blankHeight;
    // Only the backup is made now; the surface itself waits for Activate. Without a backup, the
    // drawn content is gone whenever the surface is rebuilt.
    if (!noBackup) {
        const platform::DisplayResult result = CreateOffscreenSurface(width, height, -1, backupSurface);
        if (result != platform::DisplayOk) RaiseDirectDrawError("Cannot (re)create/restore surface: " + name, result);
    }
}

bool TSurf::Activate() {
    if (WindowClosing.load()) return false;
    std::unique_lock<std::recursive_mutex> hold(SurfaceActivationMutex);
    // Rebuilding would free the rows that the lock holder still points at, so a locked surface is
    // refused with an exception, not with false.
    if (pixels) throw platform::Error("Surface " + name + " locked, cannot activate it");
    if (!surface) CreateSurface();
    const bool ok = Restore();
    if (!ok) {
        std::ostringstream thread;
        thread << std::this_thread::get_id();
        SurfLog("ThreadID:" + thread.str() + " - Unable to activate: " + name);
    }
    return ok;
}

void TSurf::CreateSurface() {
    std::unique_ptr<TgaImage> image;
    // The picture is read before the old surface is dropped, so an exception while reading leaves
    // the old one in place. Its size replaces width and height.
    if (!imageFileName.empty()) {
        image = std::make_unique<TgaImage>(ReadTgaImage(ResolveImagePath(imageFileName)));
        width = image->width;
        height = image->height;
    }
    Unlock();
    surface.reset();
    FreeAlpha();
    if (width == 0 || height == 0) {
        throw platform::Error("Cannot create image. Invalid dimensions: " + std::to_string(width) + "x" +
                              std::to_string(height));
    }
    const platform::DisplayResult result = CreateOffscreenSurface(width, height, -1, surface);
    if (result != platform::DisplayOk) RaiseDirectDrawError("Cannot (re)create/restore surface: " + name, result);
    SurfLog("Created \"" + name + "\" ," + std::to_string(width) + "x" + std::to_string(height) +
            " created in SYSTEM memory (" + SurfHex8(SurfaceCapsOffscreen | SurfaceCapsSystemMemory) + ")");
    // The key belongs to the display surface and went with the old one, so it is set again on each
    // new one.
    if (colorKey != -1) SetColorKey(RgbColor(static_cast<uint32_t>(colorKey)));
    // Passing the picture on saves reading the file a second time.
    LoadImage(image.get());
}

void TSurf::LoadImage(const TgaImage* given) {
    if (!surface) return;
    if (!imageFileName.empty()) {
        std::unique_ptr<TgaImage> read;
        if (!given) {
            read = std::make_unique<TgaImage>(ReadTgaImage(ResolveImagePath(imageFileName)));
            given = read.get();
        }
        // The surface was sized from the image; one of another size cannot fill it.
        if (given->width != surface->Width() || given->height != surface->Height()) {
            throw platform::Error("Invalid TGA image " + given->name);
        }
        uint16_t* locked = nullptr;
        int32_t lockedPitch = 0;
        const platform::DisplayResult result = surface->Lock(locked, lockedPitch);
        if (result != platform::DisplayOk) RaiseDirectDrawError("Cannot lock IDDS in CreateIDDS", result);
        // Only 32-bit pictures carry alpha. It gets one entry for each pixel, so 64 by 32 needs
        // 2048; for other depths the list stays empty.
        if (given->bitsPerPixel == 32) alpha.assign(static_cast<size_t>(given->width) * given->height, 0);
        TgaToPixels16(*given, locked, lockedPitch, given->bitsPerPixel == 32 ? alpha.data() : nullptr);
        surface->Unlock();
    } else if (backupSurface) {
        if (backupSurface->IsLost()) {
            // Its content went with the display: it starts again black, like a surface without backup.
            backupSurface->Restore();
            backupSurface->Fill(0);
        }
        // BltSurf repeats its draws on the backup, so this brings back what was drawn before the
        // surface was rebuilt.
        surface->Blt(surface->Bounds(), *backupSurface, backupSurface->Bounds(), false);
    } else {
        surface->Fill(0);
    }
}

bool TSurf::IsScreenSurface() const {
    return this == DisplayState.primary || this == DisplayState.back;
}

bool TSurf::Restore() {
    if (!surface) return false;
    const bool lost = surface->IsLost();
    // Rebuilding may read the picture from the pack, so only the thread that owns the pack does
    // it. On another thread a lost surface gives false and stays lost until the owner activates
    // it. The primary and back surfaces are not rebuilt here.
    if (lost && !IsScreenSurface() && std::this_thread::get_id() == ImagePakOwner()) {
        SurfLog("Lost: " + name);
        SurfLog("Restore failed with " + SurfHex8(1) + ", recreating " + name);
        CreateSurface();
        return true;
    }
    return !lost;
}

void TSurf::Deactivate() {
    if (defined) SurfLog("Deactivating: " + name);
    ReleaseAll();
}

void TSurf::FreeAlpha() {
    alpha.clear();
    alpha.shrink_to_fit();
}

bool TSurf::Lock() {
    // The pixel test comes first because Activate throws on a locked surface. Locks therefore do
    // not nest: a second Lock just returns true, and a single Unlock ends them both.
    if (!pixels && Activate()) {
        LockDDSurface(surface.get(), 0, 0, pitch, pixels, height, width);
    }
    return pixels != nullptr;
}

void TSurf::Unlock() {
    // Does nothing when no lock is held, which is why ReleaseAll and the destructor can call it
    // without asking.
    if (!pixels) return;
    if (surface) surface->Unlock();
    pixels = nullptr;
    pitch = 0;
}

bool TSurf::CheckLocked() {
    if (pixels) return true;
    SurfLog(name + " not locked !!!!!!!!!!!!!!!!!!!!!!!!!!");
    return false;
}

bool TSurf::LockLayer() {
    // Emptied first, so a failed lock leaves no pointer from an earlier one. Unlock does not clear
    // the layer, so its pixels must not be used after that call.
    layer = TLayer{};
    if (!Lock()) return false;
    layer.width = width;
    layer.height = height;
    layer.pitch = pitch;
    layer.pixels = pixels;
    layer.clipRight = width;
    layer.clipBottom = height;
    layer.is565 = ScreenIs565;
    return true;
}

void TSurf::SetColorKey(RgbColor colour) {
    if (!surface) return;
    uint16_t key = RGBTo16(colour.value);
    // A colour with the top bit set is used as it is; any other goes through the gamma correction
    // first. The colorKey field is not changed here, and it is that field which CreateSurface
    // applies to a new surface.
    if (!(colour.value & 0x80000000u)) ApplyGamma(key);
    surface->SetColorKey(key);
}

// Cuts a copy to both bounds while each remaining pixel keeps its place. A source of {0, 0, 100,
// 50} at x = -30, y = 10 on a 640 by 480 destination becomes {30, 0, 100, 50} at 0, 10. When
// nothing remains it returns false, and the arguments are unchanged because they are written only
// at the end.
bool ClipBlit(Rectangle& source, int32_t& x, int32_t& y, const Rectangle& sourceBounds,
              const Rectangle& destinationBounds) {
    // Computed in 64 bits: a caller's far-off position must not wrap.
    int64_t left = source.left, top = source.top, right = source.right, bottom = source.bottom;
    int64_t dx = x, dy = y;
    auto cutSource = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        if (left < l) dx += l - left, left = l;
        if (top < t) dy += t - top, top = t;
        right = std::min(right, r);
        bottom = std::min(bottom, b);
    };
    cutSource(sourceBounds.left, sourceBounds.top, sourceBounds.right, sourceBounds.bottom);
    if (dx < destinationBounds.left) left += destinationBounds.left - dx, dx = destinationBounds.left;
    if (dy < destinationBounds.top) top += destinationBounds.top - dy, dy = destinationBounds.top;
    // Needs the final left and dx, so it follows the cuts above: at dx = 600 on a width of 640,
    // only 40 columns fit and right becomes left + 40.
    right = std::min(right, left + (destinationBounds.right - dx));
    bottom = std::min(bottom, top + (destinationBounds.bottom - dy));
    if (left >= right || top >= bottom) return false;
    source = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
              static_cast<int32_t>(bottom)};
    x = static_cast<int32_t>(dx);
    y = static_cast<int32_t>(dy);
    return true;
}

void BltSurfaces(TSurf& destination, int32_t x, int32_t y, int32_t flags, int32_t width, int32_t height,
                 int32_t sourceX, int32_t sourceY, TSurf& source) {
    // Nothing is activated here; a surface that has not been built yet makes the call do nothing.
    if (!destination.surface || !source.surface) return;
    const bool screen = &destination == DisplayState.primary || &destination == DisplayState.back;
    BltOnto(*destination.surface, screen, x, y, flags, width, height, sourceX, sourceY, *source.surface);
}

void TSurf::BltSurf(int32_t x, int32_t y, const TBltSource& from) {
    // Activation comes before the clipping because a picture surface learns its width and height
    // only when it is created.
    if (!from.source || !Activate() || !from.source->Activate()) return;
    TSurf& source = *from.source;
    Rectangle rect{from.sourceX, from.sourceY, from.sourceX + from.width, from.sourceY + from.height};
    if (!ClipBlit(rect, x, y, {0, 0, source.width, source.height}, {0, 0, width, height})) return;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    BltSurfaces(*this, x, y, (from.flags & BltSourceMix) ? BltMix : 0, w, h, rect.left, rect.top, source);
    // The backup takes the same clipped rectangle as a plain copy, since LoadImage refills a
    // rebuilt surface from there.
    if (backupSurface) BltOnto(*backupSurface, false, x, y, 0, w, h, rect.left, rect.top, *source.surface);
}

char GetHotkeyChar(std::string_view text) {
    return HotkeyOf(text);
}

char16_t GetHotkeyChar(std::u16string_view text) {
    return HotkeyOf(text);
}

void StartSurfaceUnit() {
    // A second call keeps the existing surface. Having no owner, it joins the global list and is
    // freed with the rest, and its destructor clears this pointer.
    if (!BlankSurf) BlankSurf = new TSurf("BlankSurf", nullptr);
    InterfaceIndex = 1;
}

// Each destructor takes its surface off the list, which is what ends the loop; an iterator over
// the list would be invalidated by the first delete.
void FreeGlobalSurfaces() {
    while (!GlobalSurfaceList.empty()) delete GlobalSurfaceList.back();
}

}  // namespace engine
