// A panel that plays a numbered series of pictures as a frame animation: forward and round again, forward once, or
// forward and back (ping-pong), at a frame rate of its own. The owner sets the frame count, the file prefix, the
// colour key, the rate and the flags, then loads the frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
}

namespace shell {

inline constexpr int32_t MaxAnimFrames = 256;

class TDXAnimPanel : public TDXControl {
public:
    TDXAnimPanel();
    // Colour key none; stop-at-end off.
    void Init() override;
    void Done() override;
    // The current frame at (0, 0) in the panel's size; nothing while the panel is 0 wide. While it plays, the parent
    // redraws too.
    void Draw() override;
    // One frame step once 1000 div rate milliseconds have passed since the last one (none at rate 0). Ping-pong
    // moving back: one back, and at 0 it turns forward (with stop-at-end, reaching 0 stops it). Otherwise at the
    // last frame: round to 0 (neither ping-pong nor stop-at-end), stop (stop-at-end), and the direction turns back;
    // elsewhere one forward.
    void Tick() override;

    // Frees the frames held, then makes one for each n below the frame count (at most 256), owned by the panel and
    // named after it + "Image" + n, of the picture prefix + n in four digits + ".tga", with the panel's colour key.
    // The pictures load when first used.
    void LoadFrames();
    // Loads every frame and gives the panel the first frame's size (0 x 0 without frames).
    void PrepareFrames();
    void Rewind() { currentFrame = 0; }
    void GoToEnd() { currentFrame = frameCount - 1; }

    // The fields, in the order of the definition.
    uint32_t lastFrameTime = 0;
    std::vector<std::unique_ptr<engine::TSurf>> frames;
    int32_t frameCount = 0;
    bool pingPong = false;
    bool movingForward = false;
    bool stopAtEnd = false;
    int32_t colourKey = -1;  // 0xRRGGBB, -1 none
    int32_t currentFrame = 0;
    std::string filePrefix;
    int32_t frameRate = 0;  // frames per second, 0 standing

protected:
    ~TDXAnimPanel() override;
};

}  // namespace shell
