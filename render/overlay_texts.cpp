/*
 * Fills the game screen's text layers and face picture from the speech and message state of the
 * flow namespace. Both text functions make a list of texts and give it to FillLayers, which breaks
 * them up with SplitLines and sets every layer, shown or hidden, so no text of an earlier frame
 * stays. The face is drawn through the stage table first, then covered with noise, and its layer
 * is shown last.
 */
#include "render/overlay_texts.h"

#include <algorithm>

#include "core/random_streams.h"
#include "engine/coded_text.h"
#include "engine/dialog_cells.h"
#include "engine/pixel_format.h"
#include "gameflow/message_lines.h"
#include "gameflow/speech_subtitle.h"
#include "render/overlay_stages.h"
#include "world/object_table.h"

namespace render {

namespace {

// Puts the texts, line by line, into the layers 0..count - 1 through `set`; an empty text hides one layer; the
// layers left over are hidden.
template <typename Set>
void FillLayers(const std::vector<std::u16string>& texts, int32_t width, int32_t count, Set set) {
    int32_t layer = 0;
    for (const std::u16string& text : texts) {
        if (layer >= count) break;
        // SplitLines gives no lines for an empty text, so without this case the text would take no
        // layer and the following ones would move up.
        if (text.empty()) {
            set(layer++, nullptr);
            continue;
        }
        // The pointer handed to the setter points into this temporary vector and is valid only
        // during the call.
        for (const std::u16string& line : SplitLines(text, width)) {
            if (layer >= count) break;
            set(layer++, &line);
        }
    }
    for (; layer < count; ++layer) set(layer, nullptr);
}

}  // namespace

std::vector<std::u16string> SplitLines(const std::u16string& text, int32_t width) {
    std::vector<std::u16string> lines;
    std::u16string line = text;
    while (!line.empty()) {
        std::u16string rest;
        engine::SplitTextAtWidth(line, rest, width);
        // Nothing was split off, so going on with the rest could loop for ever; the remaining text
        // is dropped.
        if (line.empty()) break;
        lines.push_back(std::move(line));
        line = std::move(rest);
    }
    return lines;
}

void DrawDialogueTexts() {
    OverlayTextLayers& layers = CurrentOverlayTextLayers();
    FillLayers({flow::SpeechSpeakerLine, flow::SpeechSubtitleText}, DialogueLineWidth, DialogueLayerCount,
               [&layers](int32_t layer, const std::u16string* text) { layers.SetDialogueLayer(layer, text); });
}

void DrawSpeakerFace() {
    OverlayTextLayers& layers = CurrentOverlayTextLayers();
    // Object number 0 means nobody speaks; an object that is not a human gives nil as well and
    // hides the face.
    auto* speaker =
        flow::SpeakingObject != 0 ? world::As<world::tclovek>(world::ObjectAt(flow::SpeakingObject)) : nullptr;
    if (speaker == nullptr) {
        layers.ShowFaceLayer(false);
        return;
    }
    if (engine::TLayer* face = layers.FacePicture()) {
        OverlayStageTable().drawSpeakerFace(face, *speaker, flow::TalkMouthFrame, flow::TalkEyeFrame,
                                            flow::TalkBrowState);
        if (engine::DialogIsRadio) AddStaticNoise(face, core::RandomStream18);
    }
    layers.ShowFaceLayer(true);
}

void DrawMessageTexts() {
    std::vector<std::u16string> texts;
    // The count is clamped to the slots, so a bad value cannot index past the array.
    const int32_t count = std::clamp(flow::MessageLines.count, 0, flow::MessageLineSlots);
    for (int32_t i = 0; i < count; ++i) {
        const std::u16string& line = flow::MessageLines.lines[static_cast<size_t>(i)];
        // An empty line must stay empty: with the colour code in front it would no longer count as
        // empty in FillLayers.
        texts.push_back(line.empty() ? std::u16string() : u"^FFFFFF" + line);
    }
    OverlayTextLayers& layers = CurrentOverlayTextLayers();
    FillLayers(texts, MessageLineWidth, MessageLayerCount,
               [&layers](int32_t layer, const std::u16string* text) { layers.SetMessageLayer(layer, text); });
}

void AddStaticNoise(engine::TLayer* face, const NoiseDraw& r) {
    if (face == nullptr || face->pixels == nullptr) return;
    const int32_t w = face->width;
    // The pitch is in bytes and a pixel takes two, so half of it steps one row.
    const int32_t stride = face->pitch / 2;
    const int32_t s = r(100) == 0 ? 2 + r(3) : 0;
    for (int32_t y = 0; y < face->height; ++y) {
        uint16_t* row = face->pixels + static_cast<ptrdiff_t>(y) * stride;
        const int32_t shift = s + r(4);
        // Copying in place from left to right works because the source lies at or right of the
        // target. With w = 10 and shift = 3, pixels 0..6 take 3..9 and 7..9 keep theirs.
        for (int32_t x = 0; x + shift < w; ++x) row[x] = row[x + shift];
        int32_t runLeft = 0;
        for (int32_t x = 0; x < w; ++x) {
            // Drawn only outside a run, so the number of draws varies with the runs; a run ends
            // with its row.
            if (runLeft == 0 && r(100) <= 4) {
                runLeft = 1 + r(4);
                runLeft += r(4);
            }
            if (runLeft == 0) continue;
            --runLeft;
            // At most 143, plus 15 per channel gives 158, so the casts to a byte lose nothing. The
            // channels are drawn in separate statements because the order of evaluating function
            // arguments is not fixed.
            const int32_t c = 80 + r(64);
            const int32_t red = c + r(16);
            const int32_t green = c + r(16);
            const int32_t blue = c + r(16);
            row[x] =
                engine::RGBToPixel(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
        }
    }
}

}  // namespace render
