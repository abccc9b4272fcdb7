/*
 * Checks which BMP files DecodeBmp takes and how LoadBitmap reads one out of a pack. A test
 * describes a picture as a BmpLayout, MakeBmp turns that into file bytes, and the decoded Bitmap
 * is compared with values worked out by hand. The refusal cases start from the same good picture,
 * EightBit, and spoil it. The pack test writes such files into a pack, opens it and loads them by
 * entry name, reusing one Bitmap so that a failed load can be seen to leave it alone.
 */
#include "core/pak_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "platform/byte_io.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

// A BMP file as a painting program writes it: the stored rows are given as they lie in the file (padding included).
struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 8;
    uint32_t colourCount = 0;      // the header's field
    std::vector<uint8_t> palette;  // blue, green, red, unused quads
    std::vector<uint8_t> rows;     // as stored
    // A size below 40 changes only the stated size and the data offset: MakeBmp still writes all
    // 40 bytes of fields.
    uint32_t infoSize = 40;
    uint16_t planes = 1;
    uint32_t compression = 0;
};

// Nothing is checked for consistency, so a layout may contradict itself. For EightBit the rows
// start at 14 + 40 + 16 = 70 and the file is 78 bytes long.
std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
    uint32_t offset = 14 + s.infoSize + static_cast<uint32_t>(s.palette.size());
    platform::ByteWriter w;
    w.String("BM");
    w.U32(offset + static_cast<uint32_t>(s.rows.size()));
    w.U32(0);
    w.U32(offset);
    w.U32(s.infoSize);
    w.I32(s.width);
    w.I32(s.height);
    w.U16(s.planes);
    w.U16(s.bits);
    w.U32(s.compression);
    w.U32(static_cast<uint32_t>(s.rows.size()));
    w.I32(2835);
    w.I32(2835);
    w.U32(s.colourCount);
    w.U32(0);
    // Fills a longer header up to its stated size: 124 adds 84 zero bytes, so the palette starts
    // at 14 + 124 = 138.
    for (uint32_t i = 40; i < s.infoSize; ++i) w.U8(0);
    w.Bytes(s.palette);
    w.Bytes(s.rows);
    return w.Take();
}

// 3 x 2, four colours, bottom-up: the stored rows are the bottom row first, each padded from 3 to 4 bytes.
BmpLayout EightBit() {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.colourCount = 4;
    s.palette = {0x10, 0x20, 0x30, 0, 0xFF, 0x00, 0x00, 0, 0x00, 0xFF, 0x00, 0, 0x01, 0x02, 0x03, 0};
    // 0xEE is used nowhere else in the picture, so a padding byte that got into the pixels would
    // show in the comparison.
    s.rows = {3, 2, 1, 0xEE, 0, 1, 2, 0xEE};
    return s;
}

TEST(Bmp, EightAndTwentyFourBitPicturesKeepTheirDepth) {
    std::optional<Bitmap> b = DecodeBmp(MakeBmp(EightBit()));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->bitsPerPixel, 8);
    // The file stores blue first and BitmapColor takes red first: 0x10, 0x20, 0x30 becomes {0x30,
    // 0x20, 0x10}.
    EXPECT_EQ(b->palette, (std::vector<BitmapColor>{{0x30, 0x20, 0x10}, {0, 0, 0xFF}, {0, 0xFF, 0}, {3, 2, 1}}));
    EXPECT_EQ(b->pixels, (std::vector<uint8_t>{0, 1, 2, 3, 2, 1}));  // top row first, padding gone
    EXPECT_EQ(b->ScanLine(1)[0], 3);

    // A colour count of 0 means the whole 256-colour palette.
    BmpLayout full = EightBit();
    full.colourCount = 0;
    full.palette.assign(256 * 4, 0);
    // Byte 2 of a quad is red. Marking the last of the 256 quads proves that the palette was read
    // to its end.
    full.palette[255 * 4 + 2] = 0x77;
    b = DecodeBmp(MakeBmp(full));
    ASSERT_TRUE(b.has_value());
    ASSERT_EQ(b->palette.size(), 256u);
    EXPECT_EQ(b->palette[255], (BitmapColor{0x77, 0, 0}));

    // 2 x 2 of 24 bits stored top-down (negative height); rows padded from 6 to 8 bytes; blue, green, red kept.
    BmpLayout rgb;
    rgb.width = 2;
    rgb.height = -2;
    rgb.bits = 24;
    rgb.rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    b = DecodeBmp(MakeBmp(rgb));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->bitsPerPixel, 24);
    EXPECT_EQ(b->height, 2);
    EXPECT_TRUE(b->palette.empty());
    EXPECT_EQ(b->pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // A later version of the information header is read the same; the palette follows it.
    BmpLayout v5 = EightBit();
    v5.infoSize = 124;
    b = DecodeBmp(MakeBmp(v5));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->palette[3], (BitmapColor{3, 2, 1}));
}

TEST(Bmp, OtherFormsAreRefused) {
    struct Case {
        const char* what;
        BmpLayout layout;
        size_t cut = 0;  // bytes taken off the end
    };
    auto with = [](auto change) {
        BmpLayout s = EightBit();
        change(s);
        return s;
    };
    // The last two cases need more row bytes than the 8 stored: three rows of 4 make 12, and a
    // width of 5 pads to 8 a row, 16 in all.
    const Case cases[] = {
        {"16 bits", with([](BmpLayout& s) { s.bits = 16; })},
        {"32 bits", with([](BmpLayout& s) { s.bits = 32; })},
        {"4 bits", with([](BmpLayout& s) { s.bits = 4; })},
        {"1 bit", with([](BmpLayout& s) { s.bits = 1; })},
        {"run-length coded", with([](BmpLayout& s) { s.compression = 1; })},
        {"bit fields", with([](BmpLayout& s) { s.compression = 3; })},
        {"two planes", with([](BmpLayout& s) { s.planes = 2; })},
        {"the 12-byte core header", with([](BmpLayout& s) { s.infoSize = 12; })},
        {"no width", with([](BmpLayout& s) { s.width = 0; })},
        {"negative width", with([](BmpLayout& s) { s.width = -3; })},
        {"no height", with([](BmpLayout& s) { s.height = 0; })},
        {"257 colours", with([](BmpLayout& s) { s.colourCount = 257; })},
        {"palette past the end", with([](BmpLayout& s) {
             // 200 colours need 800 bytes, but with the rows gone the file ends after the 16
             // palette bytes.
             s.colourCount = 200;
             s.rows.clear();
         })},
        {"rows cut short", EightBit(), 1},
        {"taller than the rows", with([](BmpLayout& s) { s.height = 3; })},
        {"wider than the rows", with([](BmpLayout& s) { s.width = 5; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = MakeBmp(c.layout);
        file.resize(file.size() - c.cut);
        EXPECT_FALSE(DecodeBmp(file).has_value());
    }
    std::vector<uint8_t> notBm = MakeBmp(EightBit());
    notBm[1] = 'A';
    EXPECT_FALSE(DecodeBmp(notBm).has_value());
    EXPECT_FALSE(DecodeBmp(std::span(notBm).first(53)).has_value());
    std::vector<uint8_t> offsetPastEnd = MakeBmp(EightBit());
    // The offset of the rows lies at byte 10, behind the signature, the file size and the reserved
    // field.
    platform::StoreU32(offsetPastEnd.data() + 10, 0xFFFFFFF0u);
    EXPECT_FALSE(DecodeBmp(offsetPastEnd).has_value());
}

class PakBitmapTest : public fixtures::PakTest {};

TEST_F(PakBitmapTest, LoadBitmapReadsAnEntryOrRaisesCannotLoadBitmap) {
    PackImageWriter writer;
    writer.Add("Intro\\font.bmp", PackMethod::Compressed, MakeBmp(EightBit()));
    writer.Add("Intro\\broken.bmp", PackMethod::Stored, fixtures::Bytes("BM not a picture"));
    writer.Add("Intro\\empty.bmp", PackMethod::Stored, {});
    WritePack("Data1.TVP", writer.Finish());
    TPak pak("GamePak", "", "Data1");

    Bitmap bitmap;
    // The case differs from the stored name on purpose: entries are found whatever the case.
    LoadBitmap(pak, bitmap, "intro\\FONT.bmp");
    EXPECT_EQ(bitmap.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 2, 1}));
    for (const char* name : {"Intro\\missing.bmp", "Intro\\broken.bmp", "Intro\\empty.bmp"}) {
        SCOPED_TRACE(name);
        try {
            LoadBitmap(pak, bitmap, name);
            // FAIL returns from the test, so the handler below sees only what LoadBitmap throws.
            FAIL() << "loaded";
        } catch (const PakError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Cannot load bitmap ") + name);
        }
        EXPECT_EQ(bitmap.width, 3);  // the picture loaded before stays
    }
    // Failed loads must give their entries back too, also when the entry was found but its bytes
    // were refused.
    EXPECT_TRUE(pak.OpenEntries().empty());
}

}  // namespace
}  // namespace core
