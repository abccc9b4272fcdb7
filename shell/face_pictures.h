// The small pictures of units on the game screen's panels: one face picture per object number, made once from its
// source (a human's portrait, a vehicle's picture chosen by its parts, a building's by its kind) and scaled on demand
// to the sizes the panels ask for, each scaled copy converted to the screen's pixel format and kept for reuse. Also
// the layout of a grid of such pictures in a panel. Display state, not battlefield state. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer.h"

namespace world {
struct tmapobject;
}

namespace shell {

// The widest scaled copy, and the pixels of the scratch that all scaling goes through (101 x 101).
inline constexpr int32_t FaceSlotCount = 101;
inline constexpr int32_t FaceScratchSize = 101;
// The size of a human's portrait picture.
inline constexpr int32_t HumanFaceWidth = 80;
inline constexpr int32_t HumanFaceHeight = 100;
// What a vehicle or building shows when its own picture is missing.
inline constexpr const char* MissingFacePath = "Interface\\MissingFace.TGA";

// All fields empty when the record holds no picture.
struct FacePicture {
    std::vector<uint16_t> source;  // 16-bit screen pixels, width x height
    std::vector<uint32_t> copy32;  // the source as 0xAARRGGBB with alpha 255
    int32_t width = 0;
    int32_t height = 0;
    // One scaled copy per width 0..100, in 16-bit screen pixels, and the height it was made with.
    std::array<std::vector<uint16_t>, FaceSlotCount> scaled;
    std::array<int32_t, FaceSlotCount> scaledHeight{};
};

// Indexed by the object number 1..2000; record 0 is never used.
using FacePictureTable = std::array<FacePicture, 2001>;
FacePictureTable& FacePictures();
// The record of an object number; nil outside 1..2000.
FacePicture* FacePictureOf(int32_t number);

// The 32-bit image that all scaling shares.
extern std::array<uint32_t, FaceScratchSize * FaceScratchSize> FaceScratch;

// The pack path of the picture of a vehicle or building in the current interface look; empty for an object that
// takes no picture file (a human, a building of category 0 or 37, any other kind).
//   vehicle:  "interface\" + look + "\Faces\vehimg-" + nation letter (n, u, a, r for 0..3) + "-" + chassis, engine,
//             control and weapon, each at least two digits, joined by "-" + ".TGA";
//   building: "Interface\" + look + "\Faces\" + nation + category name + ".tga".
std::string FacePicturePath(const world::tmapobject& object);
// The building part of it, by nation and category id: empty for 0, 37 and an id the category tree does not hold.
std::string BuildingFacePath(int32_t nation, int32_t category);

// Fills the record of the object number from its source (what the record held before is freed first); nothing for a
// number that holds no object. A picture file that is missing or that the TGA check refuses counts as missing, then
// MissingFacePath is read; with that missing too the record stays empty.
void LoadObjectFace(int32_t number);

// A 16-bit view (pixels, pitch 2 x width, width, height, the screen's format flag) of the picture scaled to
// width x height, made once per width and kept. Empty (all zero) when the record holds no picture, when a size is
// 0 or less or exceeds the source's, when the width is above 100 or width x height above the scratch's 10,201 pixels.
// A width already made for another height gives that copy, and the view claims the height it was made with.
engine::TLayer GetFaceImage(FacePicture& picture, int32_t width, int32_t height);

// Frees the source, the 32-bit copy and every scaled copy: the record is empty.
void FreeFaceImage(FacePicture& picture);
// The same for an object number (nothing outside 1..2000).
void FreeFaceImage(int32_t number);
// Frees every record (the interface look changed).
void FreeAllFaceImages();

// The whole record of one number goes to another and the first is left empty. Numbers outside 1..2000: nothing.
void MoveObjectFace(int32_t fromNumber, int32_t toNumber);

struct FaceGrid {
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t cellHeight = 0;
    int32_t cellWidth = 0;
};
// Tries every column count 1..count and keeps the one with the widest cells (on equal widths the more columns):
// per count c, rows ceil(count / c), width area width div c - horizontal gap (c skipped when 0 or less) held to the
// maximum width, height the maximum's aspect of the width, both cut down to the aspect of the height one row can
// take (area height div rows - vertical gap, held to the maximum height). Roundings are half to even. All zero when
// no count fits or a maximum is 0 or less.
FaceGrid LayoutFaceGrid(int32_t count, int32_t areaWidth, int32_t areaHeight, int32_t verticalGap,
                        int32_t horizontalGap, int32_t maximumHeight, int32_t maximumWidth);

// Creates and loads the face types "female" and "male" through the portraits and keeps them for the rest of the run;
// a second call keeps the first ones.
void LoadFaceTypes();
// Whether LoadFaceTypes has run.
bool FaceTypesLoaded();

}  // namespace shell
