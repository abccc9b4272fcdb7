// The face pictures of the panels: where a vehicle's or building's picture is read from, the pixels of a scaled copy,
// the cache of copies per width, the records' moves and frees, the grid layout and damaged picture files.
#include "shell/face_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/gamma.h"
#include "engine/pixel_format.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/world_state.h"
#include "world/rules_buildings.h"

namespace shell {
namespace {

using Bytes = std::vector<uint8_t>;

// An uncompressed 24-bit picture stored top row first, the pixels given as blue, green, red.
Bytes Tga24(int32_t width, int32_t height, const Bytes& pixels) {
    Bytes b = {0,
               0,
               2,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               0,
               uint8_t(width),
               uint8_t(width >> 8),
               uint8_t(height),
               uint8_t(height >> 8),
               24,
               0x20};
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}
Bytes PlainTga(int32_t width, int32_t height) {
    return Tga24(width, height, Bytes(static_cast<size_t>(width) * height * 3, 0x80));
}

// The 4 x 2 picture of face_pictures_golden.py.
Bytes FourByTwo() {
    return Tga24(4, 2, {0,  0,  255, 0,  255, 0,   255, 0, 0, 255, 255, 255,  // red, green, blue, white
                        64, 32, 16,  50, 100, 200, 8,   8, 8, 0,   0,   0});
}

int32_t PlainGamma(const char*, int32_t defaultValue) {
    return defaultValue;
}

// Portraits whose every picture is one colour, and which note the face types asked for.
class OneColourPortraits : public world::Portraits {
public:
    void DrawTo(const world::PortraitHandle&, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) pixels[y * (pitch / 4) + x] = 0x00FF0000;  // red, alpha 0
        }
        ++draws;
    }
    std::unique_ptr<world::LoadedFaceType> LoadFaceType(std::string_view name) override {
        loaded.emplace_back(name);
        return Portraits::LoadFaceType(name);
    }
    int32_t draws = 0;
    std::vector<std::string> loaded;
};

class FacePicturesTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        savedIndex_ = engine::InterfaceIndex;
        saved565_ = engine::ScreenIs565;
        engine::InterfaceIndex = 1;  // the "Amer" look
        engine::ScreenIs565 = true;
        engine::SetGammaSettingReader(&PlainGamma);
        engine::ResetGammaTables();
        FreeAllFaceImages();
    }
    void TearDown() override {
        FreeAllFaceImages();
        engine::SetGammaSettingReader({});
        engine::ResetGammaTables();
        engine::InterfaceIndex = savedIndex_;
        engine::ScreenIs565 = saved565_;
        WorldTest::TearDown();
    }

    static world::tvehicle* Vehicle(int32_t number, int32_t nation, int32_t chassis, int32_t engine, int32_t control,
                                    int32_t weapon) {
        world::tvehicle* v = Put<world::tvehicle>(number, 1, 5, 5);
        v->kind = world::ObjectKind::Vehicle;
        v->nation = static_cast<uint8_t>(nation);
        v->chassis = static_cast<uint8_t>(chassis);
        v->engine = static_cast<uint8_t>(engine);
        v->control = static_cast<uint8_t>(control);
        v->weapon = static_cast<uint8_t>(weapon);
        return v;
    }
    static bool Empty(const FacePicture& p) {
        if (!p.source.empty() || !p.copy32.empty() || p.width != 0 || p.height != 0) return false;
        for (size_t w = 0; w < p.scaled.size(); ++w) {
            if (!p.scaled[w].empty() || p.scaledHeight[w] != 0) return false;
        }
        return true;
    }
    static bool EmptyView(const engine::TLayer& v) {
        return v.pixels == nullptr && v.width == 0 && v.height == 0 && v.pitch == 0 && !v.is565;
    }

    const std::string vehicleFile = "interface\\Amer\\Faces\\vehimg-u-03-12-01-07.TGA";

private:
    int32_t savedIndex_ = 0;
    bool saved565_ = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Where pictures are read from

TEST_F(FacePicturesTest, VehiclesAndBuildingsReadTheirPictureFromTheLooksFacesFolder) {
    struct Case {
        int32_t nation, chassis, engine, control, weapon;
        std::string path;
    };
    const Case cases[] = {
        {1, 3, 12, 1, 7, "interface\\Amer\\Faces\\vehimg-u-03-12-01-07.TGA"},
        {0, 10, 2, 3, 100, "interface\\Amer\\Faces\\vehimg-n-10-02-03-100.TGA"},
        {2, 0, 0, 0, 0, "interface\\Amer\\Faces\\vehimg-a-00-00-00-00.TGA"},
        {3, 1, 1, 2, 45, "interface\\Amer\\Faces\\vehimg-r-01-01-02-45.TGA"},
        {4, 1, 1, 2, 45, ""},  // no letter for that nation
    };
    for (const Case& c : cases) {
        world::tvehicle* v = Vehicle(0, c.nation, c.chassis, c.engine, c.control, c.weapon);
        EXPECT_EQ(FacePicturePath(*v), c.path) << c.nation;
    }
    engine::InterfaceIndex = 3;
    EXPECT_EQ(FacePicturePath(*world::ObjectAt(1)), "interface\\Arab\\Faces\\vehimg-u-03-12-01-07.TGA");

    // Buildings by nation and category; the root and category 37 ("None") read nothing.
    engine::InterfaceIndex = 1;
    EXPECT_EQ(BuildingFacePath(2, 12), "Interface\\Amer\\Faces\\2Depot.tga");
    EXPECT_EQ(BuildingFacePath(0, 0), "");
    EXPECT_EQ(BuildingFacePath(1, 37), "");
    EXPECT_EQ(BuildingFacePath(1, 200), "");  // no such category
    const world::tdefbuilding saved = world::DefBuildings.building[4];
    world::DefBuildings.building[4].kind = 0;  // a depot
    world::tbuilding* depot = Put<world::tbuilding>(0, 1, 8, 8);
    depot->kind = world::ObjectKind::Building;
    depot->nation = 2;
    depot->buildingType = 4;
    EXPECT_EQ(FacePicturePath(*depot), "Interface\\Amer\\Faces\\2Depot.tga");
    world::DefBuildings.building[4] = saved;

    // Humans are drawn, not read; crates take nothing.
    world::tcrate* crate = Put<world::tcrate>(0, 0, 9, 9);
    EXPECT_EQ(FacePicturePath(*crate), "");
    LoadObjectFace(crate->id);
    EXPECT_TRUE(Empty(*FacePictureOf(crate->id)));
}

TEST_F(FacePicturesTest, AMissingPictureFallsBackToTheMissingFaceAndWithoutThatTheRecordStaysEmpty) {
    fixtures::MemoryPack pack;
    pack.Put(vehicleFile, PlainTga(6, 5));
    pack.Put(MissingFacePath, PlainTga(3, 2));
    Vehicle(1, 1, 3, 12, 1, 7);
    Vehicle(2, 2, 3, 12, 1, 7);  // no picture of its own
    LoadObjectFace(1);
    LoadObjectFace(2);
    EXPECT_EQ(FacePictureOf(1)->width, 6);
    EXPECT_EQ(FacePictureOf(1)->height, 5);
    EXPECT_EQ(FacePictureOf(2)->width, 3);
    EXPECT_EQ(FacePictureOf(2)->height, 2);

    pack.files.erase(MissingFacePath);
    FreeFaceImage(2);
    LoadObjectFace(2);
    EXPECT_TRUE(Empty(*FacePictureOf(2)));
    EXPECT_TRUE(EmptyView(GetFaceImage(*FacePictureOf(2), 1, 1)));
    // A number that holds no object, and numbers off the table.
    LoadObjectFace(3);
    EXPECT_TRUE(Empty(*FacePictureOf(3)));
    LoadObjectFace(0);
    LoadObjectFace(2001);
    EXPECT_EQ(FacePictureOf(0), nullptr);
    EXPECT_EQ(FacePictureOf(2001), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Pixels

// Goldens from shell/tests/face_pictures_golden.py.
TEST_F(FacePicturesTest, AScaledCopyHoldsTheAreaAveragesInTheScreensFormat) {
    struct Case {
        bool is565;
        uint32_t red32;  // the top left pixel of the 32-bit copy
        std::vector<uint16_t> pixels;
    };
    const Case cases[] = {{true, 0xFFFF0307u, {0x7B04, 0x4210}}, {false, 0xFFFF0707u, {0xBD84, 0xA110}}};
    fixtures::MemoryPack pack;
    pack.Put(vehicleFile, FourByTwo());
    Vehicle(1, 1, 3, 12, 1, 7);
    for (const Case& c : cases) {
        engine::ScreenIs565 = c.is565;
        engine::ResetGammaTables();
        FreeFaceImage(1);
        LoadObjectFace(1);
        const FacePicture& picture = *FacePictureOf(1);
        ASSERT_EQ(picture.copy32.size(), 8u);
        for (uint32_t pixel : picture.copy32) EXPECT_EQ(pixel >> 24, 255u) << c.is565;
        // Red widens with the bits below set.
        EXPECT_EQ(picture.copy32[0], c.red32) << c.is565;
        const engine::TLayer view = GetFaceImage(*FacePictureOf(1), 2, 1);
        ASSERT_NE(view.pixels, nullptr);
        EXPECT_EQ(view.width, 2);
        EXPECT_EQ(view.height, 1);
        EXPECT_EQ(view.pitch, 4);
        EXPECT_EQ(view.is565, c.is565);
        EXPECT_EQ(std::vector<uint16_t>(view.pixels, view.pixels + 2), c.pixels) << c.is565;
    }
}

TEST_F(FacePicturesTest, AHumansFaceIsItsPortraitDrawnAtEightyByAHundred) {
    OneColourPortraits portraits;
    platform::ScopedDevice<world::Portraits> guard(world::CurrentPortraits, world::SetPortraits, &portraits);
    world::tclovek* human = Put<world::tclovek>(0, 1, 3, 3);
    human->kind = world::ObjectKind::Human;
    LoadObjectFace(human->id);
    const FacePicture& picture = *FacePictureOf(human->id);
    EXPECT_EQ(portraits.draws, 1);
    EXPECT_EQ(picture.width, 80);
    EXPECT_EQ(picture.height, 100);
    ASSERT_EQ(picture.source.size(), 8000u);
    EXPECT_EQ(picture.source[0], 0xF800);
    EXPECT_EQ(picture.source[7999], 0xF800);
    EXPECT_EQ(picture.copy32[4321], 0xFFFF0307u);
    const engine::TLayer view = GetFaceImage(*FacePictureOf(human->id), 40, 50);
    ASSERT_NE(view.pixels, nullptr);
    EXPECT_EQ(view.pixels[40 * 50 - 1], 0xF800);
}

// ---------------------------------------------------------------------------------------------------------------
// The cache of scaled copies, frees and moves

TEST_F(FacePicturesTest, EachWidthIsScaledOnceAndKept) {
    fixtures::MemoryPack pack;
    pack.Put(vehicleFile, PlainTga(80, 100));
    Vehicle(1, 1, 3, 12, 1, 7);
    LoadObjectFace(1);
    FacePicture& picture = *FacePictureOf(1);
    const engine::TLayer first = GetFaceImage(picture, 40, 50);
    const engine::TLayer second = GetFaceImage(picture, 40, 50);
    ASSERT_NE(first.pixels, nullptr);
    EXPECT_EQ(first.pixels, second.pixels);
    // The same width at another height gives that copy, at the height it was made with.
    const engine::TLayer other = GetFaceImage(picture, 40, 30);
    EXPECT_EQ(other.pixels, first.pixels);
    EXPECT_EQ(other.height, 50);
    size_t copies = 0;
    for (const auto& slot : picture.scaled) copies += slot.empty() ? 0 : 1;
    EXPECT_EQ(copies, 1u);

    // Sizes larger than the source, or than the slots and the scratch hold, give an empty view and make no copy.
    struct Case {
        int32_t width, height;
    };
    const Case refused[] = {{81, 10}, {10, 101}, {0, 10}, {10, 0}, {-3, 10}, {10, -1}};
    for (const Case& c : refused) {
        EXPECT_TRUE(EmptyView(GetFaceImage(picture, c.width, c.height))) << c.width << "x" << c.height;
    }
    for (const auto& slot : picture.scaled) copies -= slot.empty() ? 0 : 1;
    EXPECT_EQ(copies, 0u);

    // Loading the record again drops the copies of the old source.
    pack.Put(vehicleFile, PlainTga(60, 60));
    LoadObjectFace(1);
    EXPECT_EQ(picture.width, 60);
    EXPECT_TRUE(picture.scaled[40].empty());
}

TEST_F(FacePicturesTest, ALargePictureIsScaledOnlyWithinTheSlotsAndTheScratch) {
    fixtures::MemoryPack pack;
    pack.Put(vehicleFile, PlainTga(300, 200));
    Vehicle(1, 1, 3, 12, 1, 7);
    LoadObjectFace(1);
    FacePicture& picture = *FacePictureOf(1);
    struct Case {
        int32_t width, height;
        bool made;
    };
    // A tall narrow copy fits the scratch as well (it is laid out at the copy's own pitch).
    const Case cases[] = {{100, 102, true}, {101, 50, false}, {99, 104, false},
                          {1, 200, true},   {60, 200, false}, {50, 200, true}};
    for (const Case& c : cases) {
        const engine::TLayer view = GetFaceImage(picture, c.width, c.height);
        EXPECT_EQ(view.pixels != nullptr, c.made) << c.width << "x" << c.height;
    }
    EXPECT_EQ(picture.scaled[100].size(), 10200u);
}

TEST_F(FacePicturesTest, FreeingEmptiesTheRecordAndAMoveTakesItWhole) {
    fixtures::MemoryPack pack;
    pack.Put(vehicleFile, PlainTga(20, 20));
    Vehicle(1, 1, 3, 12, 1, 7);
    LoadObjectFace(1);
    const uint16_t* pixels = GetFaceImage(*FacePictureOf(1), 10, 10).pixels;
    ASSERT_NE(pixels, nullptr);

    MoveObjectFace(1, 7);
    EXPECT_TRUE(Empty(*FacePictureOf(1)));
    EXPECT_EQ(FacePictureOf(7)->width, 20);
    EXPECT_EQ(GetFaceImage(*FacePictureOf(7), 10, 10).pixels, pixels);
    MoveObjectFace(7, 0);  // off the table: nothing
    MoveObjectFace(7, 7);
    EXPECT_EQ(FacePictureOf(7)->width, 20);

    FreeFaceImage(7);
    EXPECT_TRUE(Empty(*FacePictureOf(7)));
    FreeFaceImage(5000);

    // A change of look frees every record; the pictures are made again from the new look's folder.
    pack.Put("interface\\Rus\\Faces\\vehimg-u-03-12-01-07.TGA", PlainTga(30, 30));
    LoadObjectFace(1);
    FreeAllFaceImages();
    EXPECT_TRUE(Empty(*FacePictureOf(1)));
    engine::InterfaceIndex = 2;
    LoadObjectFace(1);
    EXPECT_EQ(FacePictureOf(1)->width, 30);
}

// ---------------------------------------------------------------------------------------------------------------
// Damaged picture files

TEST_F(FacePicturesTest, DamagedPicturesCountAsMissing) {
    Bytes shortFile = PlainTga(4, 4);
    shortFile.resize(10);
    Bytes zeroWidth = PlainTga(4, 4);
    zeroWidth[12] = 0;
    Bytes zeroHeight = PlainTga(4, 4);
    zeroHeight[14] = 0;
    Bytes truncated = PlainTga(4, 4);
    truncated.resize(truncated.size() - 1);
    Bytes hugeHeader = PlainTga(4, 4);
    hugeHeader[12] = 0xFF, hugeHeader[13] = 0xFF, hugeHeader[14] = 0xFF, hugeHeader[15] = 0xFF;
    Bytes badDepth = PlainTga(4, 4);
    badDepth[16] = 7;
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {{"short", shortFile},          {"zero width", zeroWidth},   {"zero height", zeroHeight},
                          {"one byte short", truncated}, {"huge header", hugeHeader}, {"depth 7", badDepth}};
    fixtures::MemoryPack pack;
    Vehicle(1, 1, 3, 12, 1, 7);
    for (const Case& c : cases) {
        pack.Put(vehicleFile, c.file);
        pack.Put(MissingFacePath, PlainTga(3, 2));
        FreeFaceImage(1);
        LoadObjectFace(1);
        EXPECT_EQ(FacePictureOf(1)->width, 3) << c.name;
        EXPECT_NE(GetFaceImage(*FacePictureOf(1), 3, 2).pixels, nullptr) << c.name;
        // The missing face damaged the same way: no picture at all.
        pack.Put(MissingFacePath, c.file);
        FreeFaceImage(1);
        LoadObjectFace(1);
        EXPECT_TRUE(Empty(*FacePictureOf(1))) << c.name;
        EXPECT_TRUE(EmptyView(GetFaceImage(*FacePictureOf(1), 1, 1))) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The grid

TEST(FaceGridTest, TheWidestCellsWinAndATieGoesToMoreColumns) {
    struct Case {
        int32_t count, areaWidth, areaHeight, verticalGap, horizontalGap, maximumHeight, maximumWidth;
        FaceGrid grid;
    };
    const Case cases[] = {
        {7, 300, 200, 12, 6, 100, 80, {2, 4, 86, 69}},
        {1, 100, 100, 0, 0, 100, 80, {1, 1, 100, 80}},
        {4, 200, 100, 0, 0, 100, 100, {1, 4, 50, 50}},
        // The row height limits: two columns of 50 are cut to the 45 of a row (36 wide), wider than the 33 of
        // three columns; on the way 62.5 rounds to 62.
        {3, 100, 90, 0, 0, 100, 80, {2, 2, 45, 36}},
        // Halves round to even: 54 wide gives 67.5, 68.
        {1, 54, 200, 0, 0, 100, 80, {1, 1, 68, 54}},
        // Nothing fits: every width is 0 or less.
        {3, 10, 100, 0, 20, 100, 80, {0, 0, 0, 0}},
        {0, 300, 200, 12, 6, 100, 80, {0, 0, 0, 0}},
        {2, 300, 200, 12, 6, 0, 80, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const FaceGrid g = LayoutFaceGrid(c.count, c.areaWidth, c.areaHeight, c.verticalGap, c.horizontalGap,
                                          c.maximumHeight, c.maximumWidth);
        EXPECT_EQ(g.rows, c.grid.rows) << c.count << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(g.columns, c.grid.columns) << c.count << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(g.cellHeight, c.grid.cellHeight) << c.count << " in " << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(g.cellWidth, c.grid.cellWidth) << c.count << " in " << c.areaWidth << "x" << c.areaHeight;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Face types

TEST_F(FacePicturesTest, TheFaceTypesAreLoadedOnceThroughThePortraits) {
    OneColourPortraits portraits;
    platform::ScopedDevice<world::Portraits> guard(world::CurrentPortraits, world::SetPortraits, &portraits);
    LoadFaceTypes();
    LoadFaceTypes();
    EXPECT_TRUE(FaceTypesLoaded());
    EXPECT_EQ(portraits.loaded, (std::vector<std::string>{"female", "male"}));
}

}  // namespace
}  // namespace shell
