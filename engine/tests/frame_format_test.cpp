// Frame encodings: the checks made when a frame is loaded, the decoded meaning of the codes, and encoders whose
// frames decode and draw back to the source picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blit_depth.h"
#include "engine/blit_direct.h"
#include "engine/blit_palette.h"
#include "engine/blit_shadow.h"
#include "engine/frame_encode.h"
#include "engine/frame_formats.h"
#include "engine/pic_exception.h"
#include "engine/reference_draw.h"
#include "engine/tests/frame_fixture.h"

namespace engine {
namespace {

using namespace testing;

std::string CheckMessage(char letter, uint16_t w, uint16_t h, const std::vector<uint8_t>& data) {
    try {
        ValidateFrame(letter, w, h, data);
    } catch (const EPicException& e) {
        return e.what();
    }
    return "";
}

TEST(FrameCheck, RefusesDataTheDrawingCouldRunOffOf) {
    const std::string shortRun = "run stream ends before width x height pixels";
    const std::string longRun = "run stream describes more than width x height pixels";
    struct Case {
        char letter;
        uint16_t w, h;
        std::vector<uint8_t> data;
        std::string message;  // "" when the frame is sound
    };
    const Case cases[] = {
        {'X', 2, 2, {0x84, 5}, ""},
        {'X', 2, 2, {0x00, 0x80, 1, 0xC0, 0x84, 5, 9}, ""},  // zero-count codes, a byte after the frame
        {'X', 2, 2, {0x83, 5}, shortRun},
        {'X', 2, 2, {0x85, 5}, longRun},
        {'X', 2, 2, {0x84}, shortRun},           // repeat without its index
        {'C', 2, 2, {0xC4, 1, 2, 3}, shortRun},  // literal without its last index
        {'X', 2, 2, {0x01, 0x01, 0x01, 0x02}, longRun},
        {'A', 2, 1, {0x00}, longRun},  // code 0 is 128 pixels
        {'A', 128, 1, {0x00}, ""},
        {'A', 2, 1, {0x01, 0x88, 0x01}, shortRun},  // colour word cut off
        {'A', 2, 1, {0x02}, ""},
        {'S', 2, 2, {0x84}, ""},
        {'M', 2, 2, {0x00, 0x80, 0x03, 0x81}, ""},
        {'S', 2, 2, {0x83}, shortRun},
        {'S', 2, 2, {0x7F}, longRun},
        {'E', 2, 2, {1, 2, 3}, "data shorter than width x height bytes"},
        {'Q', 2, 2, {1, 2, 3, 4, 5}, ""},
        {'Z', 1, 2, {0, 0, 0, 0, 0, 0, 0}, "row offset table outside the data"},
        {'Z', 1, 1, {4, 0, 0, 0, 0x01, 0x00}, "row offset outside the data"},
        {'Z', 3, 1, {0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00}, "row does not cover the width inside the data"},
        {'Z', 3, 1, {0, 0, 0, 0, 0x01, 0x00, 0x01}, "row does not cover the width inside the data"},
        {'Z', 3, 1, {0, 0, 0, 0, 0x00, 0x09}, ""},              // a run past the width is fine
        {'Z', 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02}, ""},  // both rows share their words
        {'T', 2, 1, {4, 0, 0, 0, 0x00, 0x00, 0x01, 0x00}, ""},  // offsets count from the start of the data
        {'T', 2, 1, {0, 0, 0, 0}, ""},  // a row may start at byte 0: its words are the table's bytes
        {'Z', 2, 1, {0, 0, 0, 0}, "row offset outside the data"},
        {'T', 2, 1, {4, 0, 0, 0, 0x05, 0x00, 0x00, 0x00}, "background pixel number outside the frame"},
        {'T', 2, 1, {4, 0, 0, 0, 0x02, 0x00, 0x00, 0x00}, "background pixel number outside the frame"},
        {'T', 2, 1, {4, 0, 0, 0, 0x02, 0xFF}, ""},
        {'Z', 0, 0, {}, ""},
        {'A', 0, 7, {}, ""},
        {'K', 1, 1, {0, 0, 0, 0}, "bad frame type 'K'"},
    };
    for (const Case& k : cases) {
        std::string expected = k.message.empty() || k.letter == 'K'
                                   ? k.message
                                   : std::string("bad '") + k.letter + "' frame: " + k.message;
        EXPECT_EQ(CheckMessage(k.letter, k.w, k.h, k.data), expected)
            << k.letter << " " << k.w << "x" << k.h << " of " << k.data.size() << " bytes";
    }
}

TEST(FrameDecode, CodesMeanWhatTheirLettersSay) {
    // 'T': 0xFF03 leaves three pixels, 0x0000 shows background pixel 0.
    FramePicture t = DecodeFrame('T', 5, 1, std::vector<uint8_t>{4, 0, 0, 0, 0x03, 0xFF, 0x00, 0x00, 0x02, 0x00});
    EXPECT_FALSE(t.At(2, 0).opaque);
    EXPECT_TRUE(t.At(3, 0).opaque);
    EXPECT_EQ(t.At(3, 0).word, 0);
    EXPECT_EQ(t.At(4, 0).word, 2);
    // 'Z': 0x0500 skips five pixels, 0x0501 is palette index 1 of height 5.
    FramePicture z = DecodeFrame('Z', 6, 1, std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x05, 0x01, 0x05});
    EXPECT_FALSE(z.At(4, 0).opaque);
    EXPECT_EQ(z.At(5, 0), (FramePixel{true, 1, 0, 5, 0}));
    // 'A': level in the low nibble, colour word low byte first.
    FramePicture a = DecodeFrame('A', 1, 1, std::vector<uint8_t>{0xF9, 0x34, 0x12});
    EXPECT_EQ(a.At(0, 0), (FramePixel{true, 0, 9, 0, 0x1234}));
}

// A picture of runs: stretches of transparent pixels, of one repeated pixel and of varied pixels, some longer than
// any code holds and crossing row ends.
FramePicture RunPicture(char letter, uint16_t w, uint16_t h, Rng& rng) {
    FramePicture pic(w, h);
    for (size_t at = 0; at < pic.pixels.size();) {
        size_t n = std::min<size_t>(pic.pixels.size() - at, Pick(rng, 1, Chance(rng, 20) ? 300 : 8));
        uint32_t kind = Pick(rng, 0, 2);
        FramePixel same;
        for (size_t i = 0; i < n; ++i, ++at) {
            FramePixel p;
            if (kind != 0) {
                if (kind == 2 || i == 0) {
                    p.opaque = true;
                    switch (letter) {
                        case 'A':
                            p.level = uint8_t(Pick(rng, 0, 15));
                            p.word = uint16_t(Pick(rng, 0, 0xFFFF));
                            break;
                        case 'C':
                        case 'X': p.index = uint8_t(Pick(rng, 0, 255)); break;
                        case 'E':
                        case 'Q': p.index = uint8_t(Pick(rng, 1, 255)); break;
                        case 'Z':
                            p.index = uint8_t(Pick(rng, 1, 255));
                            p.height = uint8_t(Pick(rng, 0, 255));
                            break;
                        case 'T': p.word = uint16_t(Pick(rng, 0, uint32_t(pic.pixels.size() - 1))); break;
                        default: break;  // 'S', 'M': a shadow pixel
                    }
                    same = p;
                } else {
                    p = same;
                }
            }
            pic.pixels[at] = p;
        }
    }
    return pic;
}

// Encoding then decoding gives the picture back, and drawing the encoded frame with the fast routine gives what the
// reference drawing of the source picture gives.
TEST(FrameEncode, EncodedFramesDecodeAndDrawAsTheirSource) {
    const char letters[] = {'A', 'C', 'E', 'M', 'Q', 'S', 'T', 'X', 'Z'};
    Rng rng(2024);
    uint16_t palette[256];
    for (uint16_t& c : palette) c = RandomPixel(rng, true);
    for (int n = 0; n < 300; ++n) {
        char letter = letters[n % 9];
        uint16_t w = uint16_t(Pick(rng, 1, n % 5 == 0 ? 700 : 40)), h = uint16_t(Pick(rng, 1, 12));
        if (letter == 'T') w = uint16_t(std::min<uint32_t>(w, 5000u / h));  // pixel numbers stay below 0xFF00
        FramePicture source = RunPicture(letter, w, h, rng);
        std::vector<uint8_t> data = EncodeFrame(letter, source);
        ASSERT_EQ(CheckMessage(letter, w, h, data), "") << letter;
        ASSERT_EQ(DecodeFrame(letter, w, h, data).pixels, source.pixels) << letter << " " << w << "x" << h;
        if (letter == 'T') continue;  // drawn with picture sets

        TestPlanes fast(w + 4, h + 2, 0);
        for (uint16_t& word : fast.words) word = RandomPixel(rng, true);
        TestPlanes ref = fast;
        BlitPlacement p{2, 1, w, h, 0, 0, 0, 0, fast.width, fast.height};
        ReferenceTarget target{ref.pixels(), ref.pitch, ref.zOffset, true, false, {}};
        switch (letter) {
            case 'A':
                blit_a_565(data.data(), fast.pixels(), fast.pitch, p);
                ReferenceDrawA(source, target, p, ReferenceMode::Plain, 0);
                break;
            case 'C':
                blit_c(data.data(), fast.pixels(), fast.pitch, palette, p);
                ReferenceDrawX(source, target, p, palette, ReferenceMode::ColourKey);
                break;
            case 'E':
                blit_e_565(data.data(), fast.pixels(), fast.pitch, palette, p);
                ReferenceDrawE(source, target, p, palette);
                break;
            case 'M':
                blit_m(data.data(), fast.pixels(), fast.pitch, p);
                ReferenceDrawM(source, target, p);
                break;
            case 'Q':
                blit_q(data.data(), fast.pixels(), fast.pitch, palette, p);
                ReferenceDrawQ(source, target, p, palette);
                break;
            case 'S':
                blit_s_565(data.data(), fast.pixels(), fast.pitch, p);
                ReferenceDrawS(source, target, p, ReferenceMode::Plain, 0);
                break;
            case 'X':
                blit_x(data.data(), fast.pixels(), fast.pitch, palette, p);
                ReferenceDrawX(source, target, p, palette, ReferenceMode::Plain);
                break;
            case 'Z':
                blit_z(data.data(), fast.pixels(), fast.pitch, fast.zOffset, palette, p, 0x40);
                ReferenceDrawZ(source, target, p, palette, ReferenceMode::Plain, 0x40, 0, 0, nullptr);
                break;
        }
        ASSERT_EQ(fast.words, ref.words) << letter << " " << w << "x" << h;
    }
}

// An opaque 'X' picture with a repeat stretch longer than a code holds and crossing the row end: every drawn pixel
// is the palette entry of its source index.
TEST(FrameEncode, PalettePictureDrawsItsEntries) {
    FramePicture pic(130, 2);
    for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = {true, uint8_t(i < 200 ? 7 : i), 0, 0, 0};
    std::vector<uint8_t> data = EncodeFrame('X', pic);
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = uint16_t(0x2000 + i);
    TestPlanes t(130, 2, 0);
    blit_x(data.data(), t.pixels(), t.pitch, palette, {0, 0, 130, 2, 0, 0, 0, 0, 130, 2});
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 130; ++x) EXPECT_EQ(t.Px(x, y), palette[pic.At(x, y).index]) << x << "," << y;
}

TEST(FrameEncode, RefusesPixelsTheEncodingCannotHold) {
    struct Case {
        char letter;
        FramePixel pixel;
        std::string message;
    };
    const Case cases[] = {
        {'E', {true, 0, 0, 0, 0}, "cannot encode 'E' frame: an opaque pixel of index 0"},
        {'Q', {true, 0, 0, 0, 0}, "cannot encode 'Q' frame: an opaque pixel of index 0"},
        {'Z', {true, 0, 0, 9, 0}, "cannot encode 'Z' frame: an opaque pixel of index 0"},
        {'A', {true, 0, 16, 0, 0}, "cannot encode 'A' frame: level above 15"},
        {'T', {true, 0, 0, 0, 0xFF00}, "cannot encode 'T' frame: a background pixel number of 0xFF00 or more"},
        {'T', {true, 0, 0, 0, 4}, "cannot encode 'T' frame: a background pixel number outside the frame"},
        {'W', {true, 1, 0, 0, 0}, "cannot encode frame type 'W'"},
    };
    for (const Case& k : cases) {
        FramePicture pic(2, 2);
        pic.At(1, 1) = k.pixel;
        try {
            EncodeFrame(k.letter, pic);
            ADD_FAILURE() << k.letter << ": no exception";
        } catch (const EPicException& e) {
            EXPECT_EQ(std::string(e.what()), k.message);
        }
    }
}

}  // namespace
}  // namespace engine
