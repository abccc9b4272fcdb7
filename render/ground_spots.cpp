/*
 * Keeps a fixed pool of crater pictures on the ground together with the per-hex counts of how many
 * lie there. Placing one takes a slot, evicting an older spot when the pool is full, then derives
 * its position and footprint, raises the counts and may drop a spot from a crowded hex. Removal
 * lowers the counts by the footprint stored in the slot, so that footprint must not change while
 * the slot is used. Drawing walks the pool and passes each spot's fog byte as its picture mode.
 */
#include "render/ground_spots.h"

#include <algorithm>
#include <string>

#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/pic_set.h"
#include "render/object_layer.h"
#include "render/reg_pic.h"
#include "render/sprite_makers.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_buildings.h"

namespace render {

int32_t SpotCounter = 0;

namespace {

// Indexed by kind. BuildFootprints leaves entry 0 at its default, and SpotFootprint hands that one
// out for kinds below 1.
std::array<world::tshape, SpotKinds + 1> gFootprints;
bool gFootprintsBuilt = false;

constexpr const char* CraterSets[SpotKinds + 1] = {
    "", "efects\\craters\\craters_rocket", "efects\\craters\\craters_car", "efects\\craters\\craters_building_small",
    "efects\\craters\\craters_building_big"};

void BuildFootprints() {
    gFootprints[1] = world::NewShape(1);
    gFootprints[2] = world::RotatedShape(world::DefBuildings.building[26].shape, 0);
    gFootprints[3] = gFootprints[2];
    gFootprints[4] = world::RotatedShape(world::DefBuildings.building[4].shape, 0);
    gFootprintsBuilt = true;
}

// A game run without a view never makes the object layer; its spots take the footprints all the same.
void EnsureFootprints() {
    if (!gFootprintsBuilt) BuildFootprints();
}

// Expects a footprint already placed by ShapeAt, whose dx and dy are map columns and rows, not
// offsets from the spot.
bool FootprintHolds(const world::tshape& footprint, int32_t x, int32_t y) {
    return std::any_of(footprint.entries.begin(), footprint.entries.end(),
                       [x, y](const world::ShapeEntry& e) { return e.dx == x && e.dy == y; });
}

void CountFootprint(const world::tshape& footprint, int step) {
    for (const world::ShapeEntry& e : footprint.entries) {
        // Hexes off the map are skipped when raising and when lowering alike, so a spot at the
        // edge takes back exactly what it added.
        if (!world::IsHexOnMap(e.dx, e.dy)) continue;
        uint8_t& count = world::MapCell(e.dx, e.dy).spotCount;
        count = static_cast<uint8_t>(count + step);
    }
}

// The first free slot, or the one the replacement walk frees.
int32_t TakeSlot() {
    SpotPoolArray& pool = SpotPool();
    for (int32_t i = 0; i < SpotSlots; ++i)
        if (!pool[size_t(i)].used) return i;
    // With every slot used the walk always finds one; slot 0 stands in should it not.
    const int32_t slot = std::max(PickSpotToReplace(), 0);
    // The old spot has to go before the slot is filled again: PlaceSpot overwrites the footprint,
    // and the counts raised by the old one could then no longer be lowered.
    RemoveSpot(slot);
    return slot;
}

// The steps AddSpot and LoadSpot share; the caller has set the serial, frame and fog byte.
int32_t PlaceSpot(int32_t slot) {
    GroundSpot& s = SpotPool()[size_t(slot)];
    const world::NodePos node = world::HexCornerNode(s.x, s.y, s.corner);
    s.picX = world::NodeScreenX(node.nx);
    s.picY = world::NodeScreenY(node.nx, node.ny);
    s.footprint = world::ShapeAt(gFootprints[s.kind], s.x, s.y);
    if (const engine::TPicSet* set = SpotPictureSet(s.kind))
        s.rect = set->GetFrame(s.frame).GetRect(s.picX, s.picY);
    else
        s.rect = core::NoneRect;
    // Raised before the crowding test, so the new spot is counted and is itself a candidate for
    // the drop: with eight spots on the hex already, the count reaches 9 and one goes.
    CountFootprint(s.footprint, 1);
    if (world::MapCell(s.x, s.y).spotCount > MostSpotsOnHex) {
        const int32_t drop = PickSpotToDrop(s.x, s.y);
        if (drop >= 0) RemoveSpot(drop);
        // The new spot can be the one dropped. In the lowest slot with fog 2 it is the first pick,
        // and spots with fog 0 cannot displace it however old they are.
        if (drop == slot) return -1;
    }
    return slot;
}

// Clears a free slot for a new spot.
GroundSpot& FreshSlot(int32_t slot, int32_t x, int32_t y, int32_t corner, int32_t kind) {
    // The footprint and the two pictures are not touched here: RemoveSpot has released them,
    // PlaceSpot sets the footprint and MakeSpotSprite makes the pictures.
    GroundSpot& s = SpotPool()[size_t(slot)];
    s.used = true;
    s.x = x;
    s.y = y;
    s.corner = static_cast<uint8_t>(corner);
    s.kind = static_cast<uint8_t>(kind);
    s.frame = 0;
    s.fog = 0;
    s.rect = core::NoneRect;
    s.picX = 0;
    s.picY = 0;
    return s;
}

}  // namespace

SpotPoolArray& SpotPool() {
    static SpotPoolArray pool;
    return pool;
}

void InitSpots() {
    SpotCounter = 0;
    BuildFootprints();
}

const world::tshape& SpotFootprint(int32_t kind) {
    EnsureFootprints();
    return gFootprints[size_t(std::clamp(kind, 0, SpotKinds))];
}

const engine::TPicSet* SpotPictureSet(int32_t kind) {
    if (kind < 1 || kind > SpotKinds) return nullptr;
    const engine::AssetSlot* slot = engine::GeneralAsset(CraterSets[kind]);
    if (slot == nullptr || slot->set == nullptr || !slot->set->Loaded()) return nullptr;
    return slot->set.get();
}

int32_t AddSpot(int32_t x, int32_t y, int32_t corner, int32_t kind) {
    EnsureFootprints();
    const int32_t slot = TakeSlot();
    GroundSpot& s = FreshSlot(slot, x, y, corner, kind);
    // Added as unsigned, so the counter wraps at its top value where a signed addition would be
    // undefined.
    SpotCounter = static_cast<int32_t>(static_cast<uint32_t>(SpotCounter) + 1);
    s.serial = SpotCounter;
    const engine::TPicSet* set = SpotPictureSet(kind);
    s.frame = core::RandomStream17(set != nullptr ? set->MaxFrame() : 0) + 1;
    // Set before PlaceSpot, because the crowding choice there compares fog bytes.
    s.fog = static_cast<uint8_t>(world::GetHexFog(x, y));
    return PlaceSpot(slot);
}

void LoadSpot(const SpotValues& v) {
    const int32_t x = v[1], y = v[2], corner = v[3], kind = v[4];
    // Tested before TakeSlot, so a record that is passed over does not cost an existing spot its
    // slot.
    if (!world::IsHexOnMap(x, y) || kind < 1 || kind > SpotKinds || corner < 0 || corner > 6) return;
    EnsureFootprints();
    const int32_t slot = TakeSlot();
    GroundSpot& s = FreshSlot(slot, x, y, corner, kind);
    s.serial = v[0];
    // With the counter at 0, a saved serial of 7 moves it to 8 and the next new spot gets 9. A
    // serial below the counter leaves it alone.
    if (s.serial >= SpotCounter) SpotCounter = static_cast<int32_t>(static_cast<uint32_t>(s.serial) + 1);
    s.frame = v[5];
    s.fog = static_cast<uint8_t>(v[6]);
    PlaceSpot(slot);
}

int32_t PickSpotToReplace() {
    const SpotPoolArray& pool = SpotPool();
    int32_t pick = -1;
    int32_t pickFog = 0;
    // Held in 64 bits so that one past the largest counter value does not overflow.
    int64_t pickSerial = int64_t(SpotCounter) + 1;
    for (int32_t i = 0; i < SpotSlots; ++i) {
        const GroundSpot& s = pool[size_t(i)];
        if (!s.used) continue;
        // Both tests are against the current pick, so the result depends on slot order and need
        // not be the oldest spot: with serial 5 and fog 2 in slot 0, a spot of serial 3 and fog 0
        // in slot 1 does not replace it.
        if (s.serial < pickSerial && s.fog >= pickFog) {
            pick = i;
            pickFog = s.fog;
            pickSerial = s.serial;
        }
    }
    return pick;
}

int32_t PickSpotToDrop(int32_t x, int32_t y) {
    const SpotPoolArray& pool = SpotPool();
    int32_t pick = -1;
    for (int32_t i : SpotsOfHex(x, y)) {
        const GroundSpot& s = pool[size_t(i)];
        // The first spot found is taken without a test, so a hex that has a spot yields a slot.
        if (pick < 0 || (s.fog >= pool[size_t(pick)].fog && s.serial < pool[size_t(pick)].serial)) pick = i;
    }
    return pick;
}

void RemoveSpot(int32_t slot) {
    if (slot < 0 || slot >= SpotSlots) return;
    GroundSpot& s = SpotPool()[size_t(slot)];
    // A second removal of the same slot ends here; otherwise its counts would be lowered twice.
    if (!s.used) return;
    // Needs the footprint, so it comes before FreeShape.
    CountFootprint(s.footprint, -1);
    s.used = false;
    ReleasePicPair(s.pic1, s.pic2);
    world::FreeShape(s.footprint);
}

void RemoveAllSpots() {
    for (int32_t i = 0; i < SpotSlots; ++i) RemoveSpot(i);
}

std::vector<int32_t> SpotsOfHex(int32_t x, int32_t y) {
    std::vector<int32_t> slots;
    if (!world::IsHexOnMap(x, y)) return slots;
    const size_t most = world::MapCell(x, y).spotCount;
    const SpotPoolArray& pool = SpotPool();
    // The count ends the walk early: a hex with count 0 tests no footprint, and one with count 2
    // stops at the second match.
    for (int32_t i = 0; i < SpotSlots && slots.size() < most; ++i)
        if (pool[size_t(i)].used && FootprintHolds(pool[size_t(i)].footprint, x, y)) slots.push_back(i);
    return slots;
}

void RefreshSpotFog(int32_t x, int32_t y) {
    for (int32_t i : SpotsOfHex(x, y)) {
        GroundSpot& s = SpotPool()[size_t(i)];
        // Reads the fog of the spot's own hex, not of (x, y). The minimum keeps a byte of 0 at 0
        // when that hex falls back to fog 1, so a crater once seen goes on being drawn.
        s.fog = static_cast<uint8_t>(std::min<int32_t>(s.fog, world::GetHexFog(s.x, s.y)));
    }
}

void RefreshAllSpotFog() {
    // Unlike RefreshSpotFog this can also raise the byte, which hides a crater whose hex is not
    // seen now.
    for (GroundSpot& s : SpotPool())
        if (s.used) s.fog = static_cast<uint8_t>(world::GetHexFog(s.x, s.y));
}

void MakeSpotSprite(GroundSpot& spot, uint8_t mode) {
    // Both pictures are made together, so testing the first is enough.
    if (!spot.pic1) {
        spot.pic1 = CreateRegPic("flek ");
        spot.pic2 = CreateRegPic("flek ");
    }
    TRegPic& pic = SwapObjectPictures(spot.pic1, spot.pic2);
    pic.paletteMode = mode;
    pic.zCount = false;
    pic.zFrameMode = false;
    pic.skipA = false;
    const engine::TPicSet* set = SpotPictureSet(spot.kind);
    if (set != nullptr && mode == 0 && world::RectOnView(spot.rect))
        pic.AddItem(spot.picX, spot.picY, nullptr, static_cast<uint16_t>(spot.frame), set, SpotDepth);
    // Runs for an empty picture too, so a spot that has just left the view is still compared with
    // its previous picture.
    CompareObjectPictures(pic, static_cast<const TRegPic*>(spot.pic2.get()));
}

void AddSpotPictures(const std::function<void(TRegPic* pic)>& add) {
    for (GroundSpot& s : SpotPool()) {
        if (!s.used) continue;
        MakeSpotSprite(s, s.fog);
        add(static_cast<TRegPic*>(s.pic1.get()));
    }
}

std::vector<SpotValues> SavedSpots() {
    std::vector<SpotValues> saved;
    for (const GroundSpot& s : SpotPool())
        if (s.used) saved.push_back({s.serial, s.x, s.y, s.corner, s.kind, s.frame, s.fog});
    return saved;
}

}  // namespace render
