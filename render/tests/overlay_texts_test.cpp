// The texts of the overlay pass: dialogue and message lines into their layers, the speaker's face with the radio's
// static noise, and the noise itself against a golden worked out apart from the game's code.
#include "render/overlay_texts.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/random_streams.h"
#include "engine/coded_text.h"
#include "engine/dialog_cells.h"
#include "engine/layer_blit.h"
#include "gameflow/message_lines.h"
#include "gameflow/speech_subtitle.h"
#include "render/tests/overlay_fixture.h"

namespace render {
namespace {

using testing::OverlayScene;

// What the layers were last given: a text, or nothing (hidden).
class RecordingLayers : public OverlayTextLayers {
public:
    // Both setters pass through Note, so a layer hidden with null reads "(hidden)", while a layer
    // that was not addressed keeps an empty optional. That lets a test tell a hidden layer from a
    // skipped one.
    void SetDialogueLayer(int32_t layer, const std::u16string* text) override { Note(dialogue, layer, text); }
    void SetMessageLayer(int32_t layer, const std::u16string* text) override { Note(messages, layer, text); }
    engine::TLayer* FacePicture() override { return face; }
    void ShowFaceLayer(bool shown) override { faceShown = shown; }
    void ShowMeterLayers(bool shown) override { metersShown = shown; }

    std::array<std::optional<std::u16string>, DialogueLayerCount> dialogue;
    std::array<std::optional<std::u16string>, MessageLayerCount> messages;
    std::optional<bool> faceShown;
    std::optional<bool> metersShown;
    // Not owned here: the fixture makes the layer in SetUp and frees it in TearDown, and
    // FacePicture just hands out the pointer.
    engine::TLayer* face = nullptr;

private:
    template <size_t N>
    static void Note(std::array<std::optional<std::u16string>, N>& to, int32_t layer, const std::u16string* text) {
        // A failed ASSERT returns from this void function, so a layer number outside the array is
        // reported and does not reach the write below.
        ASSERT_GE(layer, 0);
        ASSERT_LT(layer, int32_t(N));
        to[size_t(layer)] = text != nullptr ? *text : u"(hidden)";
    }
};

// Words of `length` letters, blank-separated: without a font every letter is one pixel wide, so a width of
// length + 50 takes one word a line.
std::u16string Words(int32_t count, int32_t length, char16_t letter = u'w') {
    std::u16string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += u' ';
        // Each word takes the next letter, so Words(3, 2, u'a') gives "aa bb cc" and the expected
        // texts show which word landed on which layer.
        text += std::u16string(size_t(length), char16_t(letter + i));
    }
    return text;
}

class OverlayTexts : public OverlayScene {
protected:
    void SetUp() override {
        MakeScene(20, 20, 0, 0, 400, 300);
        savedFont = engine::CodedTextFont;
        // The one-pixel letters that Words counts on need this null font. The old pointer is kept
        // for TearDown, because the font is a global that outlives the fixture.
        engine::CodedTextFont = nullptr;
        layers.face = engine::create_layer(8, 6, "face");
        SetOverlayTextLayers(&layers);
    }
    void TearDown() override {
        engine::CodedTextFont = savedFont;
        // The speaker, subtitle, speaking object and radio flag are globals that the tests write
        // directly, so they are emptied here before another test can see them.
        flow::SpeechSpeakerLine.clear();
        flow::SpeechSubtitleText.clear();
        flow::SpeakingObject = 0;
        engine::DialogIsRadio = false;
        flow::ClearMessageLines();
        engine::free_layer(layers.face);
        OverlayScene::TearDown();
    }
    RecordingLayers layers;
    engine::TDXFont* savedFont = nullptr;
};

TEST_F(OverlayTexts, DialogueTextsFillTheSevenLayersLineByLine) {
    const std::u16string hidden = u"(hidden)";
    const std::u16string eight = Words(8, 500, u'a');
    // The first case rests on this: two words and their blank need 1001 pixels, and if
    // DialogueLineWidth ever took that much, fewer than eight lines would come out and the
    // expected layers would be wrong.
    ASSERT_EQ(SplitLines(eight, DialogueLineWidth).size(), 8u);
    struct Case {
        const char* what;
        std::u16string speaker, subtitle;
        // Index 0 is the speaker's layer and 1 to 6 are the subtitle lines, so with eight lines
        // the last two have no place.
        std::array<std::u16string, 7> layers;
    };
    auto line = [&](int32_t i) { return std::u16string(500, char16_t(u'a' + i)); };
    const Case cases[] = {
        {"a speaker and eight lines: the speaker and the first six lines",
         u"^0000FFBob:",
         eight,
         {u"^0000FFBob:", line(0), line(1), line(2), line(3), line(4), line(5)}},
        {"an empty speaker hides a layer",
         u"",
         Words(2, 500),
         {hidden, std::u16string(500, u'w'), std::u16string(500, u'x'), hidden, hidden, hidden, hidden}},
        {"nothing said", u"", u"", {hidden, hidden, hidden, hidden, hidden, hidden, hidden}},
    };
    for (const Case& c : cases) {
        flow::SpeechSpeakerLine = c.speaker;
        flow::SpeechSubtitleText = c.subtitle;
        // Emptying the optionals before each pass makes has_value below prove that this pass set
        // the layer, even when it only hid it.
        layers.dialogue = {};
        DrawDialogueTexts();
        for (size_t i = 0; i < 7; ++i) {
            ASSERT_TRUE(layers.dialogue[i].has_value()) << c.what;
            EXPECT_EQ(*layers.dialogue[i], c.layers[i]) << c.what << ", layer " << i;
        }
    }
}

TEST_F(OverlayTexts, MessageLinesGetTheWhiteCodeAndHideTheEmptyOnes) {
    flow::MessageLines.lines[0] = u"one";
    flow::MessageLines.lines[1] = u"";
    flow::MessageLines.lines[2] = Words(2, 300);
    flow::MessageLines.count = 3;
    DrawMessageTexts();
    EXPECT_EQ(layers.messages[0], u"^FFFFFFone");
    // The empty message keeps its place: it hides layer 1 and the third message starts on layer 2
    // instead of moving up.
    EXPECT_EQ(layers.messages[1], u"(hidden)");
    // The code costs nothing: the first 300 letters fit 400 pixels, the second word does not.
    EXPECT_EQ(layers.messages[2], u"^FFFFFF" + std::u16string(300, u'w'));
    // The second piece of a split message carries no colour code; the prefix goes on the first
    // piece alone. Three messages thus fill layers 0 to 3.
    EXPECT_EQ(layers.messages[3], std::u16string(300, u'x'));
    for (size_t i = 4; i < MessageLayerCount; ++i) EXPECT_EQ(layers.messages[i], u"(hidden)") << i;
}

TEST_F(OverlayTexts, TheFaceShowsForAHumanSpeakerWithNoiseOverTheRadio) {
    world::tclovek& speaker = Human(5, 5);
    auto* car = world::NewNumberedRecord<world::tvehicle>(0);
    car->kind = world::ObjectKind::Vehicle;
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> portraits;
    // The hook paints the face one flat colour and records its arguments, so a pixel that differs
    // afterwards must come from the noise.
    OverlayStageTable().drawSpeakerFace = [&](engine::TLayer* face, world::tclovek& who, int32_t mouth, int32_t eyes,
                                              int32_t brow) {
        engine::clear_layer(face, 0x1234);
        portraits.emplace_back(who.id, mouth, eyes, brow);
    };
    // Three different values, so that swapped mouth, eye and brow arguments would show in the
    // recorded tuple.
    flow::TalkMouthFrame = 3;
    flow::TalkEyeFrame = 2;
    flow::TalkBrowState = 1;
    struct Case {
        const char* what;
        int32_t speaker;
        bool radio;
        // `shown` is what ShowFaceLayer was told, `drawn` whether the portrait hook ran, `noisy`
        // whether both the pixels and random stream 18 changed.
        bool shown, drawn, noisy;
    };
    const Case cases[] = {
        {"a human speaks", speaker.id, false, true, true, false},
        {"a human over the radio", speaker.id, true, true, true, true},
        {"a vehicle speaks", car->id, true, false, false, false},
        {"nobody speaks", 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        flow::SpeakingObject = c.speaker;
        engine::DialogIsRadio = c.radio;
        portraits.clear();
        layers.faceShown.reset();
        engine::clear_layer(layers.face, 0);
        // The seed serves as a witness: if it still reads 777 after the call, no number was taken
        // from stream 18. The vehicle and the empty speaker must leave it alone even with the
        // radio on.
        core::SetRandomStreamSeed(18, 777);
        DrawSpeakerFace();
        EXPECT_EQ(layers.faceShown, c.shown) << c.what;
        if (c.drawn) {
            ASSERT_EQ(portraits.size(), 1u) << c.what;
            EXPECT_EQ(portraits[0], std::make_tuple(int32_t(speaker.id), 3, 2, 1)) << c.what;
        } else {
            EXPECT_TRUE(portraits.empty()) << c.what;
        }
        bool changed = false;
        // The pitch counts bytes and a pixel has two, hence pitch / 2. The value compared with is
        // the hook's 0x1234 where a portrait was drawn, else the 0 from the clear above.
        for (int32_t y = 0; y < layers.face->height; ++y)
            for (int32_t x = 0; x < layers.face->width; ++x)
                changed = changed || layers.face->pixels[y * (layers.face->pitch / 2) + x] != (c.drawn ? 0x1234 : 0);
        EXPECT_EQ(changed, c.noisy) << c.what;
        EXPECT_EQ(core::RandomStreamSeed(18) != 777, c.noisy) << c.what;
    }
}

TEST_F(OverlayTexts, StaticNoiseOnAFaceMatchesTheGolden) {
    // render/tests/static_noise_golden.py works the same steps out on its own.
    engine::TLayer* face = engine::create_layer(80, 100, "face");
    const int32_t stride = face->pitch / 2;
    // The golden depends on this start picture as well as on the seed, so a change to either needs
    // a new golden. Pixel (2, 1), for example, starts as 2 * 517 + 33 = 1067.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 80; ++x) face->pixels[y * stride + x] = uint16_t((x * 517 + y * 33) % 65536);
    core::SetRandomStreamSeed(18, 12345);
    AddStaticNoise(face, core::RandomStream18);
    // A 64-bit FNV-1a hash over the visible pixels; bytes between the row's width and its stride
    // stay out of it.
    uint64_t h = 0xCBF29CE484222325ull;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const uint16_t word = face->pixels[y * stride + x];
            // Taking the low byte first by shifting keeps the hash the same whatever the byte
            // order of the machine.
            for (uint8_t byte : {uint8_t(word & 0xFF), uint8_t(word >> 8)}) {
                h ^= byte;
                h *= 0x100000001B3ull;
            }
        }
    engine::free_layer(face);
    EXPECT_EQ(h, 0x62DB96571003D250ull);
}

TEST_F(OverlayTexts, TheMeterLayersFollowTheHiddenSwitch) {
    // The order matters for what is left behind: the loop ends with false, so the switch is off
    // for later tests.
    for (bool hidden : {true, false}) {
        MetersHidden = hidden;
        DrawGameOverlays();
        EXPECT_EQ(layers.metersShown, !hidden);
    }
}

}  // namespace
}  // namespace render
