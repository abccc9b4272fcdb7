// Surfaces: interface pictures, the cursor, the screen buffers and every form's drawing live in display surfaces.
// A TSurf wraps one: it is defined by a name and either a TGA image of the game pack or a blank size, is made when
// first needed, is made again and refilled when the display loses it, and offers the drawing of the interface.
// Every surface is in system memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/layer.h"
#include "engine/rectangle.h"
#include "engine/tga_pixels.h"
#include "platform/display_surface.h"

namespace shell {
class TDXControl;
}

namespace engine {

class TDXFont;

// A colour 0xRRGGBB, converted to the screen's format where it is drawn. A colour key may carry bit 31: then the
// key is set without software gamma.
struct RgbColor {
    constexpr explicit RgbColor(uint32_t colour) : value(colour) {}
    uint32_t value;
};
// A 16-bit pixel in the screen's format, written as it is.
struct Pixel16 {
    constexpr explicit Pixel16(uint16_t pixel) : value(pixel) {}
    uint16_t value;
};

// The capability word of the "Created" line: an off-screen plain surface in system memory.
inline constexpr uint32_t SurfaceCapsOffscreen = 0x00000040;
inline constexpr uint32_t SurfaceCapsSystemMemory = 0x00000800;

// What BltSurf copies: flag 8 mixes half and half with the destination (and a source with a colour key keeps its
// key); the rectangle (source x, source y, width, height) of the source.
struct TBltSource {
    uint8_t flags = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t sourceY = 0;
    int32_t sourceX = 0;
    class TSurf* source = nullptr;
};
inline constexpr uint8_t BltSourceMix = 8;

// The flags of BltSurfaces: the software half-and-half mix and the checkerboard.
inline constexpr int32_t BltMix = 1;
inline constexpr int32_t BltCheckerboard = 2;

// The flags of PasteLayer, the strongest first: the z-plane through DepthColorTable, the half-and-half mix, one
// quarter surface and three quarters layer, the transparent colour.
inline constexpr int32_t PasteShowDepth = 2;
inline constexpr int32_t PasteHalf = 8;
inline constexpr int32_t PasteQuarter = 4;
inline constexpr int32_t PasteTransparent = 1;

// The flags of DrawText and DrawTextLine. Opaque: empty glyph pixels take the outline colour, and the column after
// each glyph row pixel 0. Outline: the glyphs drawn first in the outline colour at the eight neighbouring offsets
// and the centre, the text one pixel right. Wrap when wider than right - x, or always (DrawText). Centre between x
// and right, and with a bottom also between y and bottom; centre the block of lines between y and bottom
// (DrawText). Strike-through: glyph row line height / 2 set. Underline: the last row of every glyph set, and the gap
// pixel after every character but the last. Right-align: x := right - text width.
inline constexpr int32_t TextOpaque = 0x001;
inline constexpr int32_t TextOutline = 0x002;
inline constexpr int32_t TextWrapWhenWide = 0x004;
inline constexpr int32_t TextWrap = 0x008;
inline constexpr int32_t TextCentre = 0x010;
inline constexpr int32_t TextCentreLines = 0x020;
inline constexpr int32_t TextStrikeThrough = 0x100;
inline constexpr int32_t TextUnderline = 0x200;
inline constexpr int32_t TextRightAlign = 0x400;

class TSurf {
public:
    // Takes the default font (DefaultFont) and calls SetOwner.
    TSurf(std::string name, shell::TDXControl* owner);
    // Leaves its owner control (the registration hook with "remove") or the global surface list.
    ~TSurf();
    TSurf(const TSurf&) = delete;
    TSurf& operator=(const TSurf&) = delete;

    // Sets the name and the colour key -1, and joins the control (the registration hook with "add") or, without
    // one, the global surface list.
    void SetOwner(std::string name, shell::TDXControl* owner);

    // Definitions. Both release the surface, the backup surface and the alpha plane.
    // An image of the game pack (at ResolveImagePath); the size is taken from it when the surface is made.
    void InitImage(std::string fileName);
    // A blank surface; unless `noBackup`, its backup surface of that size is made at once.
    void InitBlank(int32_t width, int32_t height, bool noBackup);

    // Makes and fills the surface when there is none and restores a lost one, under the activation mutex. False
    // while the main window is closing, and when a lost surface cannot be restored on this thread.
    bool Activate();
    void CreateSurface();
    // Fills the surface from `image` (read again when null and the surface has an image), from the backup surface,
    // or with 0.
    void LoadImage(const TgaImage* image);
    bool Restore();
    // Releases the surface, the backup surface and the alpha plane; the definition stays.
    void Deactivate();
    void FreeAlpha();

    bool Lock();
    void Unlock();
    bool CheckLocked();
    // Locks and lends the pixels to `layer` (zeroed first): size, pitch, clip of the whole surface, is565.
    bool LockLayer();

    // Drawing. FillRect, DrawFrame, DrawLevelBar, BltSurf and StretchFrom activate the surfaces and do nothing when
    // that fails; FillBox, PutPixel and PasteLayer want the surface locked and do nothing otherwise.
    void SetColorKey(RgbColor colour);
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, RgbColor colour);
    void DrawFrame(int32_t x, int32_t y, int32_t width, int32_t height, int32_t thickness, RgbColor colour);
    // Writes the pixels itself, clipped to the surface; the colour gets no software gamma.
    void FillBox(int32_t x, int32_t y, int32_t width, int32_t height, RgbColor colour);
    void PutPixel(int32_t x, int32_t y, Pixel16 pixel);
    // Locks the surface for the line when it is not locked, and then unlocks it again; a lock the caller holds stays.
    // Both end points are set; points outside the surface are left out.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel16 pixel);
    // Level 0 or more: a box in border colour 0 with background 0 and a bar in green (above 0.5), yellow (above 0.25)
    // or red. Below -2 the level becomes -(level + 10) and from -2 up to 0 it becomes -level: then only the bar, in
    // 0x00B0EF or 0xFAAA32, at full height. The bar is (width - 2) x level wide, rounded halves to even.
    void DrawLevelBar(int32_t x, int32_t y, int32_t width, int32_t height, double level);
    void BltSurf(int32_t x, int32_t y, const TBltSource& source);
    void StretchFrom(const Rectangle& destination, TSurf& source, const Rectangle& sourceRect);
    void PasteLayer(int32_t x, int32_t y, RgbColor colour, int32_t flags, int32_t width, int32_t height,
                    int32_t sourceX, int32_t sourceY, const TLayer* layer);

    // Text in the surface's font (nothing without one). DrawText: nothing unless (x, y) lies on the surface; wraps
    // (TextWrap, or TextWrapWhenWide and wider than right - x) and draws each line with DrawTextLine one line
    // height below the last, else cuts the text to right - x; with TextCentreLines and a bottom, the lines are
    // centred between y and bottom. DrawTextLine: one line into the locked surface (nothing otherwise); a "|" draws
    // the next character in the hot-key colour and is itself neither drawn nor counted. Text and hot-key colours
    // are converted to the screen's format; the outline colour is written as given. Pixels off the surface are left
    // out.
    void DrawText(int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t flags, std::u16string_view text,
                  RgbColor textColour, RgbColor hotkeyColour, Pixel16 outlineColour);
    void DrawTextLine(int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t flags, std::u16string_view text,
                      RgbColor textColour, RgbColor hotkeyColour, Pixel16 outlineColour);

    // The fields, in the order of the definition.
    std::unique_ptr<platform::Surface> backupSurface;
    shell::TDXControl* ownerControl = nullptr;
    std::unique_ptr<platform::Surface> surface;
    std::string name;
    std::string imageFileName;
    std::vector<uint8_t> alpha;  // empty: none
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorKey = -1;  // 0xRRGGBB, -1 none
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    TLayer layer;
    bool systemMemory = false;
    TDXFont* font = nullptr;  // DefaultFont() when made; none before the fonts are loaded
    bool defined = false;

private:
    void ReleaseAll();
    bool IsScreenSurface() const;
};

// Registers a surface with its owner control (`add`) or takes it off again. The shell installs it; none installed:
// a surface with an owner control is listed nowhere. Returns the previous hook.
using SurfaceRegistrationHook = std::function<void(shell::TDXControl* control, TSurf* surface, bool add)>;
SurfaceRegistrationHook SetSurfaceRegistrationHook(SurfaceRegistrationHook hook);

// The surfaces made without an owner control; the display's shut-down frees them.
extern std::vector<TSurf*> GlobalSurfaceList;
// The activation mutex: one thread at a time makes or restores a surface.
extern std::recursive_mutex SurfaceActivationMutex;
// The shared blank surface "BlankSurf", without definition; made at start-up.
extern TSurf* BlankSurf;

// Start-up step: "BlankSurf" and InterfaceIndex 1.
void StartSurfaceUnit();
// Frees every surface of the global surface list ("BlankSurf" among them).
void FreeGlobalSurfaces();

// The thread that may restore lost surfaces: the owner of the game pack once the data packs are open, before that
// the thread that started the program.
std::thread::id ImagePakOwner();

// Cuts `source` to `sourceBounds` and then the destination rectangle at (x, y) of its size to `destinationBounds`,
// moving both positions alike. False when nothing remains.
bool ClipBlit(Rectangle& source, int32_t& x, int32_t& y, const Rectangle& sourceBounds,
              const Rectangle& destinationBounds);

// Copies (sourceX, sourceY, width, height) of `source` to (x, y) of `destination`. Negative source positions shrink
// the rectangle; onto the primary or the back surface it is also cut to the screen. BltMix and BltCheckerboard copy
// by software (skipping the source's colour key); otherwise a display blit, keyed when the source has a key, whose
// failure goes to the DX log as "Pkresleni.Blt " with its code.
void BltSurfaces(TSurf& destination, int32_t x, int32_t y, int32_t flags, int32_t width, int32_t height,
                 int32_t sourceX, int32_t sourceY, TSurf& source);

// The character after the first "|" of the text; "#" when there is none (or the bar ends the text).
char GetHotkeyChar(std::string_view text);
char16_t GetHotkeyChar(std::u16string_view text);

}  // namespace engine
