// The display on SDL: the primary goes through the presentation table into a 32-bit streaming texture of the
// screen size, which the renderer scales to the window with the screen size as its logical size (so the window
// system's mouse positions come in screen pixels, in full screen too). SDL renders on the window's thread only, so
// no other thread may draw on the primary.
// Presenting waits for the display's refresh in window and full screen alike: the renderer presents in step with the
// refresh where it can, and a present that comes sooner than the refresh allows (a renderer without that, or one
// whose driver does not hold it back) waits out the rest of the refresh period. A menu that draws nothing new so
// shows its picture at the refresh rate instead of as often as the processor can.
#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <chrono>
#include <string>

#include "platform/display.h"

namespace platform {

class SdlDisplay final : public Display {
public:
    // The window outlives the display. Raises platform::Error when SDL cannot render into it.
    explicit SdlDisplay(SDL_Window* window);
    ~SdlDisplay() override;

    bool OtherThreadsMayDrawPrimary() const override { return false; }
    // What SDL said when the texture could not be made or filled.
    const std::string& LastError() const { return error_; }
    // The renderer's output as 0x00RRGGBB pixels, row after row, with its size; empty when it cannot be read. In a
    // window of the screen size, the frame shown last.
    std::vector<uint32_t> ReadFrame(Size& size);

protected:
    int32_t PitchFor(int32_t width) const override { return (width * 2 + 15) / 16 * 16; }
    DisplayResult PrimaryCreated() override;
    DisplayResult Present(const Surface& primary, const uint32_t* table) override;

private:
    bool MakeTexture();
    // Waits until the present before this one lies a refresh period back (less a margin where the renderer waits
    // for the refresh itself, so that its own waits never make it miss one).
    void PaceFrame();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::chrono::steady_clock::time_point lastPresent_{};
    SDL_Texture* texture_ = nullptr;
    std::string error_;
};

}  // namespace platform
