/*
 * Keeps a picture record per object number and hands out scaled views of it. LoadObjectFace fills
 * the 16-bit source from a portrait or a picture file and derives the 32-bit copy from it;
 * GetFaceImage scales that copy through the shared FaceScratch into a slot of the record. A record
 * must be loaded before it gives a view, and a view points into the record, so it ends when the
 * record is freed or loaded again. LayoutFaceGrid stands apart: it only computes cell sizes and
 * touches no record.
 */
#include "shell/face_pictures.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/image_resize.h"
#include "engine/pixel_format.h"
#include "engine/row_convert.h"
#include "engine/tga_pixels.h"
#include "platform/error.h"
#include "platform/rounding.h"
#include "shell/icon_tables.h"
#include "shell/ui_templates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/portraits.h"

namespace shell {

// Its pixels mean something only within one GetFaceImage call; the next scaling overwrites them.
std::array<uint32_t, FaceScratchSize * FaceScratchSize> FaceScratch{};

namespace {

// The category of buildings that show no picture (besides the root, 0).
constexpr int32_t NoPictureCategory = 37;
constexpr char NationLetters[] = {'n', 'u', 'a', 'r'};

FacePictureTable& Table() {
    static FacePictureTable table;
    return table;
}

std::unique_ptr<world::LoadedFaceType> femaleType;
std::unique_ptr<world::LoadedFaceType> maleType;

// Pads but does not cut: 7 gives "07" and 123 gives "123". The buffer holds the longest int32_t
// with its sign.
std::string TwoDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Asked anew for every path, so paths follow the current look; records loaded earlier keep their
// pictures until freed.
std::string LookFolder() {
    std::string side;
    GetInterfaceSide(side);
    return side;
}

// The source converted to 32 bits with an opaque alpha byte.
void MakeCopy32(FacePicture& picture) {
    const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    picture.copy32.assign(count, 0xFFFFFFFFu);
    // Rows are packed without padding, so row y starts at pixel y * width in both buffers.
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint16_t* from = picture.source.data() + static_cast<size_t>(y) * picture.width;
        uint32_t* to = picture.copy32.data() + static_cast<size_t>(y) * picture.width;
        if (engine::ScreenIs565)
            engine::Row565To32(from, to, picture.width);
        else
            engine::Row555To32(from, to, picture.width);
    }
    // The row conversions leave the fourth byte 0; the copy is opaque.
    for (uint32_t& pixel : picture.copy32) pixel |= 0xFF000000u;
}

// The picture file, or none when it is missing or its header does not hold against its bytes.
bool ReadPicture(const std::string& path, engine::TgaImage& image) {
    try {
        image = engine::ReadTgaImage(path);
        return true;
    } catch (const platform::Error&) {
        // Only platform::Error counts as a missing picture; other exceptions pass on to the
        // caller.
        return false;
    }
}

void LoadPictureFile(FacePicture& picture, const std::string& path) {
    engine::TgaImage image;
    // The second read is tried only when the first fails. When both fail, the record is left as it
    // was.
    if (!ReadPicture(path, image) && !ReadPicture(MissingFacePath, image)) return;
    picture.width = image.width;
    picture.height = image.height;
    picture.source.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
    // The pitch is in bytes, two per 16-bit pixel.
    engine::TgaToPixels16(image, picture.source.data(), image.width * 2, nullptr);
    MakeCopy32(picture);
}

void LoadHumanFace(FacePicture& picture, const world::tclovek& human) {
    // Starts as opaque black, which stays wherever the portrait does not paint.
    std::vector<uint32_t> drawn(static_cast<size_t>(HumanFaceWidth) * HumanFaceHeight, 0xFF000000u);
    world::CurrentPortraits().DrawTo(human.portrait, drawn.data(), HumanFaceWidth, HumanFaceHeight, HumanFaceWidth * 4);
    picture.width = HumanFaceWidth;
    picture.height = HumanFaceHeight;
    picture.source.assign(drawn.size(), 0);
    for (int32_t y = 0; y < HumanFaceHeight; ++y) {
        const uint32_t* from = drawn.data() + static_cast<size_t>(y) * HumanFaceWidth;
        uint16_t* to = picture.source.data() + static_cast<size_t>(y) * HumanFaceWidth;
        if (engine::ScreenIs565)
            engine::Row32To565(from, to, HumanFaceWidth);
        else
            engine::Row32To555(from, to, HumanFaceWidth);
    }
    // The copy is made back from the 16-bit pixels rather than from the drawn portrait, so human
    // faces are scaled from the same reduced colours as file pictures.
    MakeCopy32(picture);
}

}  // namespace

FacePictureTable& FacePictures() {
    return Table();
}

FacePicture* FacePictureOf(int32_t number) {
    if (number < 1 || number > world::ObjectTableSize) return nullptr;
    return &Table()[static_cast<size_t>(number)];
}

std::string FacePicturePath(const world::tmapobject& object) {
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&object)) {
        // Guards the letter lookup: a nation of 4 or more has no letter and so no path.
        if (vehicle->nation >= std::size(NationLetters)) return {};
        // For nation 1, chassis 3, engine 12, control 1 and weapon 7 the name ends in
        // "vehimg-u-03-12-01-07.TGA".
        return "interface\\" + LookFolder() + "\\Faces\\vehimg-" + NationLetters[vehicle->nation] + "-" +
               TwoDigits(vehicle->chassis) + "-" + TwoDigits(vehicle->engine) + "-" + TwoDigits(vehicle->control) +
               "-" + TwoDigits(vehicle->weapon) + ".TGA";
    }
    if (world::As<world::tbuilding>(&object) != nullptr)
        return BuildingFacePath(object.nation, GetObjectCategory(&object));
    return {};
}

std::string BuildingFacePath(int32_t nation, int32_t category) {
    if (category == 0 || category == NoPictureCategory) return {};
    // The row is an index into ObjectCategoryTable, not the category id; a negative one means the
    // id was not found.
    const int32_t row = FindCategory(category);
    if (row < 0) return {};
    return "Interface\\" + LookFolder() + "\\Faces\\" + std::to_string(nation) +
           std::string(ObjectCategoryTable[static_cast<size_t>(row)].name) + ".tga";
}

void LoadObjectFace(int32_t number) {
    FacePicture* picture = FacePictureOf(number);
    const world::tmapobject* object = world::ObjectAt(number);
    // Returns before anything is freed, so a number without an object keeps the picture its record
    // had.
    if (picture == nullptr || object == nullptr) return;
    // Copies scaled from an earlier source must not outlive it.
    FreeFaceImage(*picture);
    if (const world::tclovek* human = world::As<world::tclovek>(object)) {
        LoadHumanFace(*picture, *human);
        return;
    }
    const std::string path = FacePicturePath(*object);
    // With an empty path the record stays empty; MissingFacePath stands in only for a file that
    // cannot be read.
    if (!path.empty()) LoadPictureFile(*picture, path);
}

engine::TLayer GetFaceImage(FacePicture& picture, int32_t width, int32_t height) {
    engine::TLayer view;
    // Pictures are shown at their size or smaller: an 80 x 100 portrait gives no view 81 wide.
    if (width <= 0 || height <= 0 || width > picture.width || height > picture.height || picture.copy32.empty())
        return view;
    // The width must index a slot and the pixels must fit the scratch. The height alone may pass
    // 100: 100 x 102 is 10,200 pixels and fits, 100 x 103 does not.
    if (width >= FaceSlotCount || width * height > FaceScratchSize * FaceScratchSize) return view;
    std::vector<uint16_t>& slot = picture.scaled[static_cast<size_t>(width)];
    // Slots go by width alone. After 40 x 50, a request for 40 x 30 gets the 50 high copy, so
    // callers must use the height in the view.
    if (slot.empty()) {
        // If scaling fails the slot stays empty, and the next call tries again.
        if (!engine::StretchImage32(reinterpret_cast<uint8_t*>(FaceScratch.data()), width, height, width * 4,
                                    reinterpret_cast<const uint8_t*>(picture.copy32.data()), picture.width,
                                    picture.height, picture.width * 4))
            return view;
        slot.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        // The scratch was filled with a pitch of exactly width pixels, so the whole image converts
        // as one long row.
        if (engine::ScreenIs565)
            engine::Row32To565(FaceScratch.data(), slot.data(), width * height);
        else
            engine::Row32To555(FaceScratch.data(), slot.data(), width * height);
        picture.scaledHeight[static_cast<size_t>(width)] = height;
    }
    view.pixels = slot.data();
    view.pitch = 2 * width;
    view.width = width;
    view.height = picture.scaledHeight[static_cast<size_t>(width)];
    view.is565 = engine::ScreenIs565;
    return view;
}

void FreeFaceImage(FacePicture& picture) {
    // Assigning an empty record also resets the sizes, so GetFaceImage refuses it until it is
    // loaded again.
    picture = FacePicture{};
}

void FreeFaceImage(int32_t number) {
    if (FacePicture* picture = FacePictureOf(number)) FreeFaceImage(*picture);
}

void FreeAllFaceImages() {
    for (FacePicture& picture : Table()) FreeFaceImage(picture);
}

void MoveObjectFace(int32_t fromNumber, int32_t toNumber) {
    FacePicture* from = FacePictureOf(fromNumber);
    FacePicture* to = FacePictureOf(toNumber);
    // Whatever the target record held is dropped by the move.
    if (from == nullptr || to == nullptr || from == to) return;
    *to = std::exchange(*from, FacePicture{});
}

// Example: 5 faces, area 200 x 150, gaps 4, maximum 80 wide and 100 high. Three columns need 2
// rows; the width 62 would be 78 high, over the 71 a row can take, so the cell becomes 56 x 70.
// Two columns give 36 and four give 46, so 2 rows of 3 win.
FaceGrid LayoutFaceGrid(int32_t count, int32_t areaWidth, int32_t areaHeight, int32_t verticalGap,
                        int32_t horizontalGap, int32_t maximumHeight, int32_t maximumWidth) {
    FaceGrid best;
    if (maximumHeight <= 0 || maximumWidth <= 0) return best;
    const double heightPerWidth = static_cast<double>(maximumHeight) / maximumWidth;
    const double widthPerHeight = static_cast<double>(maximumWidth) / maximumHeight;
    for (int32_t c = 1; c <= count; ++c) {
        // Division rounded up: 5 faces in 3 columns take 2 rows.
        const int32_t r = (count + c - 1) / c;
        int32_t w = areaWidth / c - horizontalGap;
        if (w <= 0) continue;
        w = std::min(w, maximumWidth);
        const int32_t hmax = std::min(areaHeight / r - verticalGap, maximumHeight);
        int32_t h = platform::RoundHalfEven32(heightPerWidth * w);
        if (h >= hmax) {
            // Truncated, not rounded, so that the height computed from it stays within a positive
            // hmax: 56.8 becomes 56, giving 70 under 71.
            w = static_cast<int32_t>(widthPerHeight * hmax);
            h = platform::RoundHalfEven32(heightPerWidth * w);
        }
        // The equality lets a later, larger column count win a tie.
        if (w >= best.cellWidth) best = {r, c, h, w};
    }
    return best;
}

void LoadFaceTypes() {
    // If just one of the two is there, both are loaded again.
    if (femaleType != nullptr && maleType != nullptr) return;
    femaleType = world::CurrentPortraits().LoadFaceType("female");
    maleType = world::CurrentPortraits().LoadFaceType("male");
}

bool FaceTypesLoaded() {
    // A type that came back as null counts as not loaded.
    return femaleType != nullptr && maleType != nullptr;
}

}  // namespace shell
