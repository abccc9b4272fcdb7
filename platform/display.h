// The display: off-screen surfaces in system memory, the primary surface of the screen size, the screen's pixel
// format, the gamma ramp, and presentation of the primary. There is no flip chain: the program keeps one persistent
// back buffer of its own and blits it onto the primary before ShowPrimary. Presenting converts each 16-bit pixel to
// 0x00RRGGBB through one 65,536-entry table built from the format and the ramp. Two backends: SDL (a streaming
// texture in the window of the SDL window system) and headless (keeps the last frame, on a fake clock).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/display_surface.h"

namespace platform {

// The largest width and height of a screen mode the game shows. A picture made to fill the screen (a film, a frame
// clip) is never larger: a file that claims more is damaged, and is refused before anything is made for its size.
inline constexpr int32_t MaxScreenSide = 2048;

// The channel masks of a 16-bit pixel format.
struct PixelFormat {
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};
inline constexpr PixelFormat PixelFormat565{0xF800, 0x07E0, 0x001F};
inline constexpr PixelFormat PixelFormat555{0x7C00, 0x03E0, 0x001F};

// A 16-bit value per channel level; presentation takes the high byte.
struct GammaRamp {
    std::array<uint16_t, 256> red{};
    std::array<uint16_t, 256> green{};
    std::array<uint16_t, 256> blue{};
    friend bool operator==(const GammaRamp&, const GammaRamp&) = default;
};
// Level i to i x 256.
GammaRamp IdentityGammaRamp();

inline constexpr size_t PresentationTableSize = 65536;
// Fills `table` (PresentationTableSize entries): each channel of a pixel widens to 8 bits by repeating its top bits
// below it (5 bits v: v << 3 | v >> 2; 6 bits: v << 2 | v >> 4; more than 8 bits keep their top 8), then becomes the
// high byte of its ramp entry. Bits outside the masks are ignored; a channel without bits is 0.
void BuildPresentationTable(const PixelFormat& format, const GammaRamp& ramp, uint32_t* table);

class Display {
public:
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // An off-screen surface of width x height in system memory, without colour key. Sizes below 1 give invalid
    // parameters; a surface past what this display will hold, out of memory.
    DisplayResult CreateSurface(int32_t width, int32_t height, std::unique_ptr<Surface>& surface);
    // The surfaces alive now, the primary among them.
    int32_t LiveSurfaceCount();
    // Loses every live surface (tests provoke a lost display through here).
    void LoseAllSurfaces();

    // Makes the primary surface of the screen size anew (the old one is released), filled with 0.
    DisplayResult CreatePrimary(int32_t width, int32_t height);
    void ReleasePrimary();
    // None before CreatePrimary.
    Surface* Primary() const { return primary_.get(); }
    Size ScreenSize() const { return screen_; }
    // Whether a thread other than the one that made the display may draw onto the primary.
    virtual bool OtherThreadsMayDrawPrimary() const = 0;

    PixelFormat Format() const { return format_; }
    // Full screen takes the screen into a 16-bit 5-6-5 mode of its own, whatever the desktop's format, until
    // RestoreDisplayMode gives the desktop's format back (which does nothing while no mode is set).
    void SetDisplayMode16();
    void RestoreDisplayMode();
    void SetGammaRamp(const GammaRamp& ramp);
    const GammaRamp& GetGammaRamp() const { return ramp_; }

    // Shows the primary (on the thread that made the display only). Without a primary, invalid parameters; a locked
    // or lost primary gives its code and shows nothing.
    DisplayResult ShowPrimary();

protected:
    explicit Display(PixelFormat format);
    void SetFormat(const PixelFormat& format);
    // Bytes per row of a surface of that width: even and at least 2 x width.
    virtual int32_t PitchFor(int32_t width) const = 0;
    // The new primary exists (ScreenSize tells its size).
    virtual DisplayResult PrimaryCreated() { return DisplayOk; }
    // Puts the primary on the screen, each pixel through the table.
    virtual DisplayResult Present(const Surface& primary, const uint32_t* table) = 0;
    uint64_t Blits() const { return registry_->blits.load(); }
    // Counts the tables built: a backend that derives something from the table makes it again when this moves.
    uint64_t TableGeneration() const { return tableGeneration_; }
    // Only for the backends: the pixels of a surface, row after row, Pitch() bytes apart.
    static const uint16_t* PixelsOf(const Surface& surface) { return surface.pixels_.get(); }

private:
    std::shared_ptr<SurfaceRegistry> registry_;
    std::unique_ptr<Surface> primary_;
    Size screen_;
    PixelFormat format_;
    PixelFormat desktopFormat_;
    bool modeSet_ = false;
    GammaRamp ramp_;
    std::vector<uint32_t> table_;
    bool tableValid_ = false;
    uint64_t tableGeneration_ = 0;
    std::thread::id owner_;
};

// The display in use. The default is a headless display that never goes away. SetDisplay(nullptr) puts it back;
// the caller keeps the one set alive while it is set.
Display& CurrentDisplay();
void SetDisplay(Display* display);
// Whether SetDisplay has put a display in place of the default.
bool DisplayInstalled();

// The display the environment asks for, beside the window system: headless with TREV_HEADLESS=1, else SDL in the
// window of the current window system, which must be the SDL one with its window made, and outlive the display.
// Raises platform::Error when SDL cannot present there.
std::unique_ptr<Display> MakeDisplay();

}  // namespace platform
