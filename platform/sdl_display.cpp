#include "platform/sdl_display.h"

#include <SDL2/SDL.h>

#include <thread>

#include "platform/error.h"

namespace platform {

namespace {

constexpr int DefaultRefreshRate = 60;

}  // namespace

SdlDisplay::SdlDisplay(SDL_Window* window) : Display(PixelFormat565), window_(window) {
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) throw Error(std::string("Cannot render into the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

SdlDisplay::~SdlDisplay() {
    ReleasePrimary();
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

bool SdlDisplay::MakeTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    const Size screen = ScreenSize();
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen.width, screen.height);
    if (!texture_ || SDL_RenderSetLogicalSize(renderer_, screen.width, screen.height) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    return true;
}

DisplayResult SdlDisplay::PrimaryCreated() {
    return MakeTexture() ? DisplayOk : DisplayErrOutOfMemory;
}

DisplayResult SdlDisplay::Present(const Surface& primary, const uint32_t* table) {
    void* target = nullptr;
    int targetPitch = 0;
    if (!texture_ || SDL_LockTexture(texture_, nullptr, &target, &targetPitch) != 0) {
        // A reset renderer forgets its textures: make it again once, else the primary counts as lost.
        if (!MakeTexture() || SDL_LockTexture(texture_, nullptr, &target, &targetPitch) != 0) {
            error_ = SDL_GetError();
            const_cast<Surface&>(primary).Lose();
            return DisplayErrSurfaceLost;
        }
    }
    const int32_t width = primary.Width();
    const uint16_t* pixels = PixelsOf(primary);
    const size_t stride = static_cast<size_t>(primary.Pitch() / 2);
    for (int32_t y = 0; y < primary.Height(); ++y) {
        const uint16_t* in = pixels + y * stride;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + static_cast<size_t>(y) * targetPitch);
        for (int32_t x = 0; x < width; ++x) out[x] = table[in[x]];
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    PaceFrame();
    return DisplayOk;
}

void SdlDisplay::PaceFrame() {
    using namespace std::chrono;
    SDL_DisplayMode mode{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    int rate = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 ? mode.refresh_rate : 0;
    if (rate <= 0) rate = DefaultRefreshRate;
    const nanoseconds period = duration_cast<nanoseconds>(seconds(1)) / rate;
    const nanoseconds least = vsync_ ? period * 9 / 10 : period;
    const steady_clock::time_point now = steady_clock::now();
    const steady_clock::time_point due = lastPresent_ + least;
    if (lastPresent_ != steady_clock::time_point{} && now < due) {
        std::this_thread::sleep_until(due);
        lastPresent_ = due;
    } else {
        lastPresent_ = now;
    }
}

std::vector<uint32_t> SdlDisplay::ReadFrame(Size& size) {
    size = {};
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return {};
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, frame.data(), width * 4) != 0) return {};
    for (uint32_t& pixel : frame) pixel &= 0xFFFFFF;
    size = {width, height};
    return frame;
}

}  // namespace platform
