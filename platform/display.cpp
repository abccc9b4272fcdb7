/*
 * Creates surfaces, tracks the primary and presents it through a colour table that is built
 * lazily. Changes to the format or the gamma ramp only mark the table stale; the next ShowPrimary
 * rebuilds it and hands it to the backend's Present. Surfaces register themselves in a registry
 * shared with the display, which is how they can be counted or lost together. The display in use
 * is a plain pointer, with a headless display standing in while it is null.
 */
#include "platform/display.h"

#include <atomic>
#include <bit>
#include <new>

#include "platform/error.h"
#include "platform/headless_display.h"
#include "platform/sdl_display.h"
#include "platform/sdl_window.h"

namespace platform {

namespace {

// No surface takes more than this; a larger request is out of memory whatever the machine holds.
constexpr int64_t MaxSurfaceBytes = int64_t{1} << 30;

std::atomic<Display*> currentDisplay{nullptr};

Display& DefaultDisplay() {
    // Never destroyed: surfaces made from it may outlive the run's end.
    static Display* display = new HeadlessDisplay();
    return *display;
}

// A channel of the pixel widened to 8 bits by repeating its bits below themselves.
uint32_t Widen(uint32_t pixel, uint32_t mask) {
    // Without this, countr_zero would give 32, and shifting a 32-bit mask by 32 is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::bit_width(mask >> shift);
    const uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return value >> (bits - 8);
    uint32_t wide = 0;
    // Lays copies of the value side by side from bit 7 down, the last one cut off at bit 0. For 5
    // bits and value 22 the positions are 3 and -2: 22 << 3 is 176, 22 >> 2 is 5, together 181.
    for (int position = 8 - bits;; position -= bits) {
        wide |= position >= 0 ? value << position : value >> -position;
        if (position <= 0) break;
    }
    return wide & 0xFF;
}

}  // namespace

GammaRamp IdentityGammaRamp() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i << 8);
    }
    return ramp;
}

void BuildPresentationTable(const PixelFormat& format, const GammaRamp& ramp, uint32_t* table) {
    for (uint32_t pixel = 0; pixel < PresentationTableSize; ++pixel) {
        const uint32_t red = ramp.red[Widen(pixel, format.redMask)] >> 8;
        const uint32_t green = ramp.green[Widen(pixel, format.greenMask)] >> 8;
        const uint32_t blue = ramp.blue[Widen(pixel, format.blueMask)] >> 8;
        // With 5-6-5 and the identity ramp, pixel 0xF800 widens to red 255, whose ramp entry
        // 0xFF00 gives 0x00FF0000.
        table[pixel] = red << 16 | green << 8 | blue;
    }
}

Display::Display(PixelFormat format)
    : registry_(std::make_shared<SurfaceRegistry>()),
      format_(format),
      ramp_(IdentityGammaRamp()),
      table_(PresentationTableSize),
      owner_(std::this_thread::get_id()) {}

Display::~Display() = default;

DisplayResult Display::CreateSurface(int32_t width, int32_t height, std::unique_ptr<Surface>& surface) {
    surface.reset();
    if (width < 1 || height < 1) return DisplayErrInvalidParams;
    // Tested in 64 bits before PitchFor is asked, so twice the width is known to fit in 32 bits
    // there. The second test covers what the pitch adds to each row.
    if (int64_t{width} * height * 2 > MaxSurfaceBytes) return DisplayErrOutOfMemory;
    const int32_t pitch = PitchFor(width);
    const int64_t bytes = int64_t{pitch} * height;
    if (bytes > MaxSurfaceBytes) return DisplayErrOutOfMemory;
    // The trailing parentheses zero the pixels; nothrow turns a failed allocation into null
    // instead of an exception.
    std::unique_ptr<uint16_t[]> pixels(new (std::nothrow) uint16_t[static_cast<size_t>(bytes / 2)]());
    if (!pixels) return DisplayErrOutOfMemory;
    surface.reset(new Surface(registry_, width, height, pitch, std::move(pixels)));
    return DisplayOk;
}

int32_t Display::LiveSurfaceCount() {
    std::lock_guard<std::mutex> lock(registry_->mutex);
    return static_cast<int32_t>(registry_->live.size());
}

void Display::LoseAllSurfaces() {
    // The surface destructor takes this mutex too, so no surface in the list can finish being
    // destroyed during the loop. Lose only sets a flag and does not take the mutex itself.
    std::lock_guard<std::mutex> lock(registry_->mutex);
    for (Surface* surface : registry_->live) surface->Lose();
}

DisplayResult Display::CreatePrimary(int32_t width, int32_t height) {
    // The old primary goes before the new one is made, so a failure leaves no primary at all.
    primary_.reset();
    screen_ = {};
    std::unique_ptr<Surface> primary;
    DisplayResult result = CreateSurface(width, height, primary);
    if (result != DisplayOk) return result;
    primary_ = std::move(primary);
    screen_ = {width, height};
    result = PrimaryCreated();
    if (result != DisplayOk) ReleasePrimary();
    return result;
}

void Display::ReleasePrimary() {
    primary_.reset();
    screen_ = {};
}

void Display::SetFormat(const PixelFormat& format) {
    format_ = format;
    tableValid_ = false;
}

void Display::SetDisplayMode16() {
    // Only the first call saves the desktop's format; a second one before a restore would
    // otherwise save 5-6-5 over it.
    if (!modeSet_) desktopFormat_ = format_;
    modeSet_ = true;
    format_ = PixelFormat565;
    tableValid_ = false;
}

void Display::RestoreDisplayMode() {
    if (!modeSet_) return;
    modeSet_ = false;
    format_ = desktopFormat_;
    tableValid_ = false;
}

void Display::SetGammaRamp(const GammaRamp& ramp) {
    ramp_ = ramp;
    tableValid_ = false;
}

DisplayResult Display::ShowPrimary() {
    TREV_ASSERT(std::this_thread::get_id() == owner_, "ShowPrimary on a thread that did not make the display");
    if (!primary_) return DisplayErrInvalidParams;
    if (primary_->IsLocked()) return DisplayErrLocked;
    if (primary_->IsLost()) return DisplayErrSurfaceLost;
    if (!tableValid_) {
        BuildPresentationTable(format_, ramp_, table_.data());
        tableValid_ = true;
        // Several format or ramp changes between two shows cost one rebuild and move the count by
        // one.
        ++tableGeneration_;
    }
    return Present(*primary_, table_.data());
}

Display& CurrentDisplay() {
    Display* display = currentDisplay.load();
    return display ? *display : DefaultDisplay();
}

void SetDisplay(Display* display) {
    currentDisplay.store(display);
}

bool DisplayInstalled() {
    return currentDisplay.load() != nullptr;
}

std::unique_ptr<Display> MakeDisplay() {
    if (IsHeadless()) return std::make_unique<HeadlessDisplay>();
    auto* window = dynamic_cast<SdlWindowSystem*>(&CurrentWindowSystem());
    // The cast gives null for any other window system, so both that case and a window not yet made
    // end in the error.
    if (!window || !window->NativeWindow()) throw Error("The display needs the window of the SDL window system");
    return std::make_unique<SdlDisplay>(*window);
}

}  // namespace platform
