/*
 * Creates and removes the map's environment elements and keeps the data that depends on them
 * current. Creation corrects the record, gets pictures and sprites through the world hooks and
 * gives the element to the list. Destruction works by hex: it checks that the element may be
 * destroyed, refreshes cameras and viewers before and after the removal, then rebuilds the
 * movement data nearby.
 */
#include "world/environment_elements.h"

#include <memory>
#include <string>

#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/placement_seams.h"
#include "world/rules_environments.h"
#include "world/seeing_places.h"
#include "world/world_hooks.h"

namespace world {
namespace {

// Cameras this close to a destroyed element look past it afterwards.
constexpr int32_t DestroyedElementCameraReach = 15;
// The reach beyond their sight of the viewers refreshed around a destroyed element, as placement uses it.
constexpr int32_t DestroyedElementViewerExtra = 4;
// The movement data rebuilt around a destroyed element.
constexpr int32_t DestroyedElementRebuildRadius = 2;

bool IsDefinedEnvironmentSet(int32_t set) {
    return set >= 1 && set <= MaxEnvironment && DefEnvironments.element[static_cast<size_t>(set)].defined;
}

std::string EnvironmentPictureName(int32_t set) {
    // A set number outside the table gives an empty name, so the picture is called "prekazka()".
    const std::string name =
        set >= 0 && set <= MaxEnvironment ? DefEnvironments.element[static_cast<size_t>(set)].name : std::string();
    return "prekazka(" + name + ")";
}

}  // namespace

tenvelement* NewEnvironmentElement(tenvcreate& record) {
    auto element = std::make_unique<tenvelement>();
    element->x = record.x;
    element->y = record.y;
    element->set = record.set;
    WorldHooks& hooks = CurrentWorldHooks();
    const std::string pictureName = EnvironmentPictureName(record.set);
    element->pic1 = hooks.CreateRegPic(pictureName);
    element->pic2 = hooks.CreateRegPic(pictureName);
    // This and the variant correction below are written into the caller's record as well, so it
    // matches the element made.
    if (record.elementType == 1) record.elementType = 2;
    if (!IsDefinedEnvironmentSet(element->set)) element->set = 1;
    // Must follow the replacement of an undefined set, since the count comes from the final set.
    // With 3 pictures, variant 5 becomes 1 and variant 3 stays.
    if (record.variant > DefEnvironments.element[element->set].count) record.variant = 1;
    element->variant = record.variant;
    element->elementType = record.elementType;
    element->occupiesHex = record.occupiesHex;
    hooks.LoadEnvironmentSprites(*element);
    // The owning pointer is handed over by reference; when the list is full it still holds the
    // element, so the pictures can be released below.
    tenvelement* added = AddEnvironmentElement(element);
    // A full list keeps nothing: the element and its pictures go again.
    if (added == nullptr) hooks.ReleaseEnvironmentPics(*element);
    return added;
}

void FreeEnvironmentElement(tenvelement* element) {
    if (element == nullptr) return;
    CurrentWorldHooks().ReleaseEnvironmentPics(*element);
    // The position is read from the element, so this has to come before the deletion.
    RemoveSeeingPlace(-1, element->x, element->y);
    DeleteEnvironmentElement(element);
}

bool IsDestroyableElement(const tenvelement* element) {
    return element != nullptr && element->set >= 1 && element->set <= MaxEnvironment &&
           DefEnvironments.element[element->set].destroyable;
}

void DestroyEnvironmentAt(int32_t x, int32_t y) {
    if (IsOutOfMap(x, y)) return;
    tenvelement* element = MapCell(x, y).element;
    if (!IsDestroyableElement(element)) return;
    // The calls with false run while the element still stands, and those with true once it is
    // gone. Keep the removal between the two pairs, and the rebuilding after it, so that the
    // movement data is made from the cleared hex.
    RefreshCamerasNear(x, y, DestroyedElementCameraReach, false);
    RefreshViewersAround(nullptr, x, y, false, DestroyedElementViewerExtra);
    FreeEnvironmentElement(element);
    RefreshViewersAround(nullptr, x, y, true, DestroyedElementViewerExtra);
    RefreshCamerasNear(x, y, DestroyedElementCameraReach, true);
    RebuildWalkFlagsAround(x, y, DestroyedElementRebuildRadius);
    RebuildSlopeDataAround(x, y, DestroyedElementRebuildRadius);
}

void DestroyEnvironmentAround(const tmapobject& object) {
    // Each ring starts r steps out in direction 4 and walks six sides of r hexes: 6 hexes for r 1
    // and 12 for r 2, 18 in all. The object's own hex is not visited.
    for (int32_t r = 1; r <= 2; ++r) {
        int32_t hx = object.x + r * HexDx[4];
        int32_t hy = object.y + r * HexDy[4];
        for (int32_t d = 0; d < 6; ++d) {
            for (int32_t i = 0; i < r; ++i) {
                // Called before stepping on, so the starting hex is included. Hexes off the map or
                // without a destroyable element are ignored by the call itself.
                DestroyEnvironmentAt(hx, hy);
                hx += HexDx[static_cast<size_t>(d)];
                hy += HexDy[static_cast<size_t>(d)];
            }
        }
    }
}

}  // namespace world
