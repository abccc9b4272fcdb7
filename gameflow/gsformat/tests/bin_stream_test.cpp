/*
 * Pins down the bytes BinWriter makes and how BinReader takes them back. The fixture's tests write
 * real files below a temporary program folder, then compare the bytes or read them again; the last
 * test feeds damaged bytes straight from memory. The stream carries no type marks, so the round
 * trip reads in exactly the order it wrote.
 */
#include "gameflow/gsformat/bin_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gameflow/gsformat/gs_error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace flow {
namespace {

using Bytes = std::vector<uint8_t>;

class BinStreamTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(tree_.Folder()); }
    // The program folder is a setting of the whole process and would outlast the test. It is put
    // back while tree_ still exists, since members are destroyed after TearDown.
    void TearDown() override { platform::SetProgramFolder(""); }

    Bytes FileBytes(const std::string& relative) { return platform::ReadFileBytes(tree_.Root() / relative); }

    fixtures::TempTree tree_;
};

// The expected bytes are worked out by hand, since a mistake shared by writer and reader would
// cancel out in a round trip. Numbers go low byte first: -2 is FFFFFFFE and starts with FE.
TEST_F(BinStreamTest, WritesTheHandCheckedLayout) {
    BinWriter writer;
    writer.OpenWrite("log.bin");
    writer.WriteInt(-2);
    writer.WriteReal(1.5);
    writer.WriteByte(7);
    writer.WriteString("ab");
    writer.WriteWideString(u"Hi");
    writer.WriteString("");
    writer.CloseWrite();
    const Bytes expected = {
        0xFE, 0xFF, 0xFF, 0xFF,                          // -2
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // 1.5
        0x07,                                            // byte
        0x02, 'a',  'b',                                 // string
        0x04, 0x00, 'H',  0x00, 'i',  0x00,              // wide string: length in bytes
        0x00,                                            // empty string; no end byte
    };
    EXPECT_EQ(FileBytes("log.bin"), expected);
}

TEST_F(BinStreamTest, ValuesReadBackAndOverlongStringsAreCut) {
    const std::string s255(255, 'x');
    // The one character past the limit differs from the rest, so a cut at the wrong end would
    // show.
    const std::string s256 = std::string(255, 'y') + "Z";
    const std::u16string wideLong = std::u16string(BinMaxWideString, u'w') + u"Q";
    // The first character takes two 16-bit units and the second takes one, so 2 characters make 6
    // bytes.
    const std::u16string surrogates = u"\U0001F600\u010C";
    const int32_t ints[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1, std::numeric_limits<int32_t>::max()};
    const double reals[] = {-0.0,
                            1e-300,
                            2.5,
                            -1.0 / 3.0,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::denorm_min()};

    BinWriter writer;
    writer.OpenWrite("values.bin");
    for (int32_t v : ints) writer.WriteInt(v);
    for (double v : reals) writer.WriteReal(v);
    writer.WriteString(s255);
    writer.WriteString(s256);
    writer.WriteWideString(surrogates);
    writer.WriteWideString(wideLong);
    writer.WriteByte(200);
    writer.CloseWrite();

    BinReader reader;
    reader.OpenBytes(FileBytes("values.bin"), "values.bin");
    for (int32_t v : ints) EXPECT_EQ(reader.ReadInt(), v);
    for (double v : reals) {
        const double got = reader.ReadReal();
        // The bits are compared because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << v;
    }
    EXPECT_EQ(reader.ReadString(), s255);
    EXPECT_EQ(reader.ReadString(), std::string(255, 'y'));  // the length byte stays right: nothing runs on
    EXPECT_EQ(reader.ReadWideString(), surrogates);
    EXPECT_EQ(reader.ReadWideString(), wideLong.substr(0, BinMaxWideString));
    EXPECT_EQ(reader.ReadByte(), 200);
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(BinStreamTest, NoFolderIsMadeForABinaryFile) {
    BinWriter writer;
    // The same writer is used again below, so a failed open must leave it fit for another.
    EXPECT_THROW(writer.OpenWrite("Saves\\Slot1\\map.bin"), platform::FileError);
    tree_.Write("Saves/Slot1/keep.txt");
    writer.OpenWrite("saves\\slot1\\map.bin");  // existing folders are found whatever their case
    writer.WriteByte(1);
    writer.CloseWrite();
    EXPECT_EQ(FileBytes("Saves/Slot1/map.bin"), Bytes{1});
}

TEST_F(BinStreamTest, AFailedWriteIsReported) {
    platform::FailNthFileOp(platform::FileOp::Write, 1);
    BinWriter writer;
    writer.OpenWrite("full.bin");
    writer.WriteInt(1);
    try {
        // The failure has to come out here and not at WriteInt, which stands outside the try
        // block: an error thrown there would fail the test.
        writer.CloseWrite();
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& e) {
        EXPECT_STREQ(e.what(), "Cannot write to file. Disk full ?");
    }
    platform::ClearFileFailures();
}

TEST(BinReader, ShortAndDamagedValuesNameTheirOffset) {
    enum Op { Int, Real, Byte, String, Wide };
    struct Case {
        Bytes bytes;
        std::vector<Op> ops;  // all but the last succeed
        std::string message;
    };
    // Each offset is where the failing value starts. In the third case the integer takes bytes 0
    // to 3 and the real needs 8 bytes where 7 are left, so the error is at byte 4. A wide string's
    // length counts bytes and must be even, which is tested before the end of the data: 65535 is a
    // bad length, while 65534 passes and then runs out.
    const Case cases[] = {
        {{}, {Byte}, "m.bin: Unexpected end of file at byte 0"},
        {{1, 2, 3}, {Int}, "m.bin: Unexpected end of file at byte 0"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {Int, Real}, "m.bin: Unexpected end of file at byte 4"},
        {{9, 5, 'a', 'b'}, {Byte, String}, "m.bin: Unexpected end of file at byte 1"},
        {{255}, {String}, "m.bin: Unexpected end of file at byte 0"},
        {{0}, {Wide}, "m.bin: Unexpected end of file at byte 0"},
        {{4, 0, 'a', 0}, {Wide}, "m.bin: Unexpected end of file at byte 0"},
        {{3, 0, 'a', 0, 'b'}, {Wide}, "m.bin: Bad wide string length 3 at byte 0"},
        {{0xFF, 0xFF}, {Wide}, "m.bin: Bad wide string length 65535 at byte 0"},
        {{0xFE, 0xFF, 0}, {Wide}, "m.bin: Unexpected end of file at byte 0"},
    };
    for (const Case& c : cases) {
        BinReader reader;
        reader.OpenBytes(c.bytes, "m.bin");
        try {
            for (Op op : c.ops) {
                switch (op) {
                    case Int: reader.ReadInt(); break;
                    case Real: reader.ReadReal(); break;
                    case Byte: reader.ReadByte(); break;
                    case String: reader.ReadString(); break;
                    case Wide: reader.ReadWideString(); break;
                }
            }
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EGameStateError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.Kind(), EGameStateError::Where::Byte);
        }
    }
}

}  // namespace
}  // namespace flow
