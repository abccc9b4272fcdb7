// The display on SDL: the primary goes into the window's own surface with one conversion (each 16-bit pixel through
// the presentation table, or through the same table mapped once into the window's pixel format), placed where the
// window system shows the picture: scaled to the desktop with its aspect kept in full screen, centred in a window
// (scaled down only when the window is smaller). No renderer and no texture stand between: the window system takes
// the surface as it is. SDL draws on the window's thread only, so no other thread may draw on the primary.
// A frame whose primary holds what was shown last is not presented again; every present, shown or not, waits out
// the rest of the display's refresh period, so a menu that draws nothing new costs next to nothing.
#pragma once

#include <SDL2/SDL_video.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/display.h"

namespace platform {

class SdlWindowSystem;

class SdlDisplay final : public Display {
public:
    // The window system's window outlives the display. Raises platform::Error when SDL cannot draw into it.
    explicit SdlDisplay(SdlWindowSystem& windows);
    ~SdlDisplay() override;

    bool OtherThreadsMayDrawPrimary() const override { return false; }
    // What SDL said when the window's surface could not be had or shown.
    const std::string& LastError() const { return error_; }
    // The window's pixels as 0x00RRGGBB, row after row, with their size; empty when they cannot be read.
    std::vector<uint32_t> ReadFrame(Size& size);
    // Frames put on the screen, and presents that found the frame unchanged and showed nothing.
    uint64_t FramesShown() const { return shown_; }
    uint64_t FramesSkipped() const { return skipped_; }
    // Off: presents do not wait for the refresh (for measuring what a present itself costs).
    void SetPaced(bool paced) { paced_ = paced; }

protected:
    int32_t PitchFor(int32_t width) const override { return (width * 2 + 15) / 16 * 16; }
    DisplayResult PrimaryCreated() override;
    DisplayResult Present(const Surface& primary, const uint32_t* table) override;

private:
    // The table in the window surface's format: none needed when the surface is 0x00RRGGBB in 4 bytes.
    const uint32_t* TableFor(const SDL_Surface& out, const uint32_t* table);
    void Convert(const Surface& primary, SDL_Surface& out, const WindowRect& area, const uint32_t* table);
    bool SameAsShown(const Surface& primary) const;
    // Waits until the present before this one lies a refresh period back.
    void PaceFrame();

    SdlWindowSystem& windows_;
    SDL_Window* window_ = nullptr;
    std::chrono::steady_clock::time_point lastPresent_{};
    std::string error_;
    // What the window shows now, to know when a frame brings nothing new.
    const SDL_Surface* lastSurface_ = nullptr;
    WindowRect lastArea_{};
    uint64_t lastTable_ = 0;
    std::vector<uint16_t> shownPixels_;
    bool showing_ = false;
    // The table mapped into the surface's format, for the format and table it was made for.
    std::vector<uint32_t> mapped_;
    uint32_t mappedFormat_ = 0;
    uint64_t mappedTable_ = 0;
    std::vector<int32_t> columns_;
    uint64_t shown_ = 0;
    bool paced_ = true;
    uint64_t skipped_ = 0;
};

}  // namespace platform
