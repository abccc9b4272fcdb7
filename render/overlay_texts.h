// The texts of the overlay pass: the speaker line and subtitle of the dialogue line that plays, the speaker's face
// (with static noise over the radio) and the message lines, put into the text layers of the game screen
// (render/overlay_stages.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/layer.h"

namespace render {

inline constexpr int32_t DialogueLineWidth = 550;
inline constexpr int32_t MessageLineWidth = 400;

// The lines of a text split at a width (engine::SplitTextAtWidth again and again until nothing is left).
std::vector<std::u16string> SplitLines(const std::u16string& text, int32_t width);

// The speaker line, then the subtitle: each non-empty text fills the next dialogue layers line by line, an empty one
// hides the next layer; the layers left over are hidden. At most seven layers are filled.
void DrawDialogueTexts();
// The speaker's face while a human speaks, with static noise when the line comes over the radio.
void DrawSpeakerFace();
// Each non-empty message line, behind "^FFFFFF", into the next message layers; empty ones hide their layer.
void DrawMessageTexts();

// Static noise over a picture, r(n) a draw from 0 to n - 1: a shift s = 2 + r(3) when r(100) is 0, else 0; each row
// moves left by s + r(4) pixels (the right end keeps its pixels); then along the row a pixel outside a run starts one
// of itself and r(4) + r(4) more when r(100) is at most 4, and each pixel of a run becomes (c + r(16), c + r(16),
// c + r(16)) with c = 80 + r(64).
using NoiseDraw = std::function<int32_t(int32_t n)>;
void AddStaticNoise(engine::TLayer* face, const NoiseDraw& r);

}  // namespace render
