// The part pictures: their file, its limits and damage, and the loading shared through the components' use counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/pak.h"
#include "engine/pixel_format.h"
#include "render/face_type.h"
#include "tests/fixtures/face_kit_builder.h"

namespace render {
namespace {

class FacePictureTest : public ::testing::Test {
protected:
    void SetUp() override { savedFormat = engine::ScreenIs565; }
    void TearDown() override { engine::ScreenIs565 = savedFormat; }

    // The message LoadPicture raises on the bytes; empty when it loads.
    std::string LoadMessage(std::vector<uint8_t> bytes) {
        pack.Put("part.pic", std::move(bytes));
        TXichtSubKomp part;
        try {
            part.LoadPicture("part.pic");
            part.FreePicture();
        } catch (const platform::Error& e) {
            return e.what();
        }
        return "";
    }

    fixtures::MemoryPack pack{fixtures::MemoryPack::Of::FacePack};
    bool savedFormat = false;
};

TEST_F(FacePictureTest, PixelsOfBothDepths) {
    pack.Put("a\\eight.pic", fixtures::FacePartFile8(3, 2, {0, 1, 64, 128, 192, 255}));
    pack.Put("a\\sixteen.pic", fixtures::FacePartFile16(2, 1, {0x07E0, 0xF81F}));
    const int32_t before = LoadedFacePartPictures();
    TXichtSubKomp eight;
    eight.LoadPicture("a\\eight.pic");
    EXPECT_TRUE(eight.loaded);
    EXPECT_EQ(eight.bits, 8);
    EXPECT_EQ(eight.width, 3);
    EXPECT_EQ(eight.height, 2);
    EXPECT_EQ(eight.pixels8, (std::vector<uint8_t>{0, 1, 64, 128, 192, 255}));
    EXPECT_TRUE(eight.pixels16.empty());

    TXichtSubKomp sixteen;
    engine::ScreenIs565 = true;
    sixteen.LoadPicture("a\\sixteen.pic");
    EXPECT_EQ(sixteen.bits, 16);
    EXPECT_EQ(sixteen.pixels16, (std::vector<uint16_t>{0x07E0, 0xF81F}));
    // On a 5-5-5 screen the pixels stay 5-6-5, so 0x07E0 stays the transparent key; loading again replaces them.
    engine::ScreenIs565 = false;
    sixteen.LoadPicture("a\\sixteen.pic");
    EXPECT_EQ(sixteen.pixels16, (std::vector<uint16_t>{0x07E0, 0xF81F}));
    EXPECT_EQ(LoadedFacePartPictures(), before + 2);

    // Another picture over a loaded one: its depth and size replace the old.
    sixteen.LoadPicture("a\\eight.pic");
    EXPECT_EQ(sixteen.bits, 8);
    EXPECT_EQ(sixteen.width, 3);
    EXPECT_TRUE(sixteen.pixels16.empty());
    EXPECT_EQ(LoadedFacePartPictures(), before + 2);
    sixteen.FreePicture();
    eight.FreePicture();
    EXPECT_EQ(LoadedFacePartPictures(), before);

    try {
        eight.LoadPicture("a\\missing.pic");
        FAIL() << "a missing picture loaded";
    } catch (const core::PakError& e) {
        EXPECT_STREQ(e.what(), "Cannot load a\\missing.pic");
    }
}

TEST_F(FacePictureTest, SizeDepthAndLengthChecks) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<uint8_t> big = fixtures::FacePartFile8(400, 321, {});
    std::vector<uint8_t> short16 = fixtures::FacePartFile16(3, 3, std::vector<uint16_t>(9, 1));
    short16.pop_back();
    std::vector<uint8_t> oddDepth = fixtures::FacePartFile8(1, 1, {7});
    oddDepth[0] = 24;
    const Case cases[] = {
        // The size is checked first, before the file's length.
        {"FourTimesTheWindow", big, "Picture 4x bigger than size of the window: part.pic"},
        {"TheMostPixels", fixtures::FacePartFile8(400, 320, std::vector<uint8_t>(128000, 3)), ""},
        {"OneByteShort", short16, "Xicht ERROR: picture file too short: part.pic"},
        {"NoHeader", {8, 1, 0, 1}, "Xicht ERROR: picture file too short: part.pic"},
        {"UnknownDepth", oddDepth, "Xicht ERROR: unknown picture depth 24 in part.pic"},
        {"Empty", fixtures::FacePartFile16(0, 5, {}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadMessage(c.bytes), c.message);
    }
}

// Every cut of a part file is refused as too short, and leaves a loaded picture as it was.
TEST_F(FacePictureTest, EveryTruncationIsRefused) {
    for (const std::vector<uint8_t>& whole : {fixtures::FacePartFile8(5, 3, std::vector<uint8_t>(15, 9)),
                                              fixtures::FacePartFile16(4, 3, std::vector<uint16_t>(12, 0x1234))}) {
        pack.Put("whole.pic", whole);
        TXichtSubKomp part;
        part.LoadPicture("whole.pic");
        const TXichtSubKomp before = part;
        for (size_t length = 1; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            pack.Put("cut.pic", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
            try {
                part.LoadPicture("cut.pic");
                ADD_FAILURE() << "a cut file loaded";
            } catch (const FaceError& e) {
                EXPECT_STREQ(e.what(), "Xicht ERROR: picture file too short: cut.pic");
            }
            EXPECT_EQ(part.width, before.width);
            EXPECT_EQ(part.pixels8, before.pixels8);
            EXPECT_EQ(part.pixels16, before.pixels16);
        }
        part.FreePicture();
    }
}

TEST_F(FacePictureTest, ComponentPicturesAreSharedByUseCount) {
    fixtures::PutFaceKit(pack, "male\\", fixtures::SmallFaceKit());
    TXichtTyp type("male");
    type.Load();
    TXichtKomp& oval = type.Slot(SlotFace).Component(1);
    const int32_t before = LoadedFacePartPictures();

    oval.Acquire();
    EXPECT_EQ(LoadedFacePartPictures(), before + 2);
    EXPECT_TRUE(oval.Part(1)->loaded);
    EXPECT_EQ(oval.Part(1)->width, 3);
    oval.Acquire();
    EXPECT_EQ(oval.useCount, 2);
    oval.Release();
    EXPECT_EQ(LoadedFacePartPictures(), before + 2);
    EXPECT_TRUE(oval.Part(2)->loaded);
    oval.Release();
    EXPECT_EQ(LoadedFacePartPictures(), before);
    EXPECT_FALSE(oval.Part(1)->loaded);
    EXPECT_TRUE(oval.Part(1)->pixels8.empty());
    oval.Release();  // no use left: nothing happens
    EXPECT_EQ(oval.useCount, 0);

    // A component without pictures is acquired all the same.
    TXichtKomp& none = type.Slot(SlotNose).Component(1);
    none.Acquire();
    EXPECT_EQ(none.useCount, 1);
    none.Release();

    // A picture that fails leaves none of the component's loaded, and no use counted.
    pack.files.erase("male\\obl\\ovalsh.pic");
    EXPECT_THROW(oval.Acquire(), core::PakError);
    EXPECT_EQ(oval.useCount, 0);
    EXPECT_EQ(LoadedFacePartPictures(), before);

    // Pictures still loaded when the face type goes are let go.
    type.Slot(SlotMouth).Component(2).Acquire();
    EXPECT_EQ(LoadedFacePartPictures(), before + 1);
    {
        auto other = std::make_unique<TXichtTyp>("male");
        other->Load();
        other->Slot(SlotEyes).Component(1).Acquire();
        EXPECT_EQ(LoadedFacePartPictures(), before + 3);
    }
    EXPECT_EQ(LoadedFacePartPictures(), before + 1);
}

}  // namespace
}  // namespace render
