/*
 * Plays a series of TGA pictures held as surfaces. LoadFrames makes the surfaces from the fields
 * the owner has set, and PrepareFrames then activates them and sizes the panel, so the two run in
 * that order. After that Tick moves currentFrame by the clock and Draw blits that frame; setting
 * frameRate to 0 ends both the stepping and the parent's redraws.
 */
#include "shell/anim_panel.h"

#include <algorithm>
#include <cstdio>

#include "engine/surf.h"
#include "platform/clock.h"
#include "shell/dx_canvas.h"

namespace shell {

TDXAnimPanel::TDXAnimPanel() = default;
TDXAnimPanel::~TDXAnimPanel() = default;

void TDXAnimPanel::Init() {
    TDXControl::Init();
    colourKey = -1;
    stopAtEnd = false;
}

void TDXAnimPanel::Done() {
    frames.clear();
}

void TDXAnimPanel::Draw() {
    if (width == 0) return;
    if (currentFrame >= 0 && static_cast<size_t>(currentFrame) < frames.size()) {
        // The surfaces key every blit whose source has a colour key.
        canvas->Draw(frames[static_cast<size_t>(currentFrame)].get(), 0, 0, 0, {0, 0, width, height});
    }
    if (frameRate != 0 && parent) parent->Invalidate();
}

void TDXAnimPanel::Tick() {
    if (frameRate <= 0) return;
    const uint32_t now = platform::GetTickCount();
    // The unsigned difference stays right when the tick count wraps around. The division drops the
    // remainder: 15 frames per second gives a step of 66 ms.
    if (now - lastFrameTime < static_cast<uint32_t>(1000 / frameRate)) return;
    lastFrameTime = now;
    if (pingPong && !movingForward) {
        if (currentFrame > 0) {
            --currentFrame;
            if (currentFrame == 0 && stopAtEnd) frameRate = 0;
        } else {
            currentFrame = 1;
            movingForward = true;
        }
    } else if (currentFrame >= frameCount - 1) {
        // With 4 frames in ping-pong, frame 3 stays for this step and just the direction turns;
        // the next step goes back to 2.
        if (!pingPong && !stopAtEnd) currentFrame = 0;
        if (stopAtEnd) frameRate = 0;
        movingForward = false;
    } else {
        ++currentFrame;
    }
    Invalidate();
}

void TDXAnimPanel::LoadFrames() {
    frames.clear();
    // The panel holds at most 256 frames; a larger count would run past them.
    frameCount = std::clamp(frameCount, 0, MaxAnimFrames);
    for (int32_t n = 0; n < frameCount; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d.tga", n);
        auto frame = std::make_unique<engine::TSurf>(name + "Image" + std::to_string(n), this);
        frame->InitImage(filePrefix + number);
        frame->colorKey = colourKey;
        frames.push_back(std::move(frame));
    }
}

void TDXAnimPanel::PrepareFrames() {
    for (const std::unique_ptr<engine::TSurf>& frame : frames) frame->Activate();
    if (frames.empty()) {
        SetBounds(left, top, 0, 0);
    } else {
        SetBounds(left, top, frames.front()->width, frames.front()->height);
    }
}

}  // namespace shell
