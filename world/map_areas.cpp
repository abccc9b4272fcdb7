/*
 * Keeps the areas in one numbered list and lays their bitmaps over the hex grid. An area's number
 * is its list index plus one, so freeing an area renumbers the later ones, and the shortcut table,
 * which stores numbers, has to be rebuilt with it. Painting and bounds share one walk that skips
 * bitmap bytes lying off the current map. A new area has shown colour 0 and an empty bitmap, so it
 * paints nothing until both are filled in.
 */
#include "world/map_areas.h"

#include <string>
#include <utility>

#include "world/map_grid.h"

namespace world {

IndexedArray<int32_t, '0', '9'> AreaByShortcut;

namespace {

// Each area is its own allocation, so a pointer from AreaAt survives growth of the list and the
// freeing of other areas, although the number that led to it may have changed.
std::vector<std::unique_ptr<tarea>> areaList;

bool IsShortcutDigit(char shortcut) {
    return shortcut >= '0' && shortcut <= '9';
}

void RebuildAreaShortcuts() {
    AreaByShortcut.Fill(0);
    for (size_t i = 0; i < areaList.size(); ++i) {
        // The table is indexed by the character itself and has entries for digits alone, so a
        // blank must be filtered out first.
        if (IsShortcutDigit(areaList[i]->shortcut)) AreaByShortcut[areaList[i]->shortcut] = static_cast<int32_t>(i + 1);
    }
}

// Calls f(x, y, byte) for every hex of the bitmap that lies on the map. The origin is any number a script gave, so
// the hex is computed wide and anything beyond 32 bits lies off the map.
template <typename F>
void ForEachAreaHexOnMap(const AreaBitmap& bitmap, F&& f) {
    for (int32_t j = 0; j < bitmap.height; ++j) {
        const int64_t y = int64_t{bitmap.y0} + j;
        if (y < 0 || y >= MaxMapRows) continue;
        for (int32_t i = 0; i < bitmap.width; ++i) {
            const int64_t x = int64_t{bitmap.x0} + i;
            if (x < 0 || x >= CellsPerRow) continue;
            // The tests above leave 0..260 and 0..199, so the narrowing loses nothing. IsHexOnMap
            // is still needed because rows start at different columns: row 10 begins at column 5.
            const auto hx = static_cast<int32_t>(x);
            const auto hy = static_cast<int32_t>(y);
            if (IsHexOnMap(hx, hy)) f(hx, hy, bitmap.At(i, j));
        }
    }
}

}  // namespace

uint8_t& AreaBitmap::At(int32_t i, int32_t j) {
    TREV_ASSERT(i >= 0 && i < width && j >= 0 && j < height, "area bitmap index out of range");
    // Row by row: in a bitmap 10 wide, (3, 2) is byte 2 * 10 + 3 = 23.
    return bytes[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)];
}

uint8_t AreaBitmap::At(int32_t i, int32_t j) const {
    return const_cast<AreaBitmap*>(this)->At(i, j);
}

bool AreaBitmap::Holds(int32_t x, int32_t y) const {
    // Subtracted in 64 bits because the origin can be any 32-bit number: 5 minus -2147483648 does
    // not fit in 32 bits.
    const int64_t i = int64_t{x} - x0;
    const int64_t j = int64_t{y} - y0;
    if (i < 0 || i >= width || j < 0 || j >= height) return false;
    return (At(static_cast<int32_t>(i), static_cast<int32_t>(j)) & 1) != 0;
}

const std::vector<std::unique_ptr<tarea>>& AreaList() {
    return areaList;
}

int32_t AreaCount() {
    return static_cast<int32_t>(areaList.size());
}

tarea* AreaAt(int32_t n) {
    // Number 0 gives nil, so a "none" entry of AreaByShortcut can be passed in directly.
    if (n < 1 || n > AreaCount()) return nullptr;
    return areaList[static_cast<size_t>(n - 1)].get();
}

int32_t NewArea(std::string_view name, int32_t colour, bool visible, char shortcut, int32_t x0, int32_t y0,
                int32_t width, int32_t height) {
    const std::string what = "Area \"" + std::string(name) + "\": ";
    // Both checks come before the list or the shortcut table is touched, which is what leaves
    // everything unchanged when they throw.
    if (AreaCount() >= MaxAreas) throw AreaError(what + "a map holds at most " + std::to_string(MaxAreas) + " areas");
    if (width < 0 || height < 0 || width > MaxAreaWidth || height > MaxAreaHeight) {
        throw AreaError(what + "bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is outside 0..261 x 0..200");
    }
    auto area = std::make_unique<tarea>();
    area->name = name;
    area->colour = colour;
    area->visible = visible;
    area->shortcut = shortcut;
    area->hexes.x0 = x0;
    area->hexes.y0 = y0;
    area->hexes.width = width;
    area->hexes.height = height;
    // At most 261 * 200 = 52200 bytes. A width or height of 0 is allowed and gives a bitmap that
    // no loop visits.
    area->hexes.bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    areaList.push_back(std::move(area));
    const int32_t n = AreaCount();
    if (IsShortcutDigit(shortcut)) AreaByShortcut[shortcut] = n;
    return n;
}

void PaintAreaOnMap(int32_t n, bool force) {
    const tarea* area = AreaAt(n);
    // Forcing an area whose shown colour is 0 writes 0 into its hexes, which wipes the paint
    // there, including that of another area sharing them.
    if (area == nullptr || (area->shownColour == 0 && !force)) return;
    ForEachAreaHexOnMap(area->hexes, [area](int32_t x, int32_t y, uint8_t byte) {
        if ((byte & 1) != 0) MapCell(x, y).areaColour = area->shownColour;
    });
}

void PaintAllAreas() {
    // Goes in rising order, so on a hex shared by two shown areas the higher number's colour
    // remains.
    for (int32_t n = 1; n <= AreaCount(); ++n) PaintAreaOnMap(n, false);
}

void ComputeAreaBounds(int32_t n) {
    tarea* area = AreaAt(n);
    if (area == nullptr) return;
    core::Rectangle bounds = core::UnsetRect;
    ForEachAreaHexOnMap(area->hexes, [&bounds](int32_t x, int32_t y, uint8_t byte) {
        // HexScreenRect takes in the present corner heights, so the stored bounds are those of the
        // moment of this call.
        if (byte != 0) bounds = core::RectUnion(bounds, HexScreenRect(x, y));
    });
    area->bounds = bounds;
}

void FreeArea(int32_t n) {
    if (AreaAt(n) == nullptr) return;
    areaList.erase(areaList.begin() + (n - 1));
    RebuildAreaShortcuts();
}

void FreeAllAreas() {
    while (AreaCount() > 0) FreeArea(AreaCount());
    // Needed for an empty list, where the loop frees nothing and the table would not be reset.
    RebuildAreaShortcuts();
}

}  // namespace world
