// Ground spots: the craters and scorch marks explosions leave. A spot is one frame of its kind's crater set at a
// corner node of a hex, lying over a footprint of hexes whose SpotCount it raises. At most ten exist: a new one
// beyond ten replaces an old one, and when the new spot's own hex is then under more than eight spots, one of those
// goes. A spot is drawn only while its fog byte is 0, once the player's team has seen its hex; the byte only falls
// between the refreshes of all spots.
//
// The pool is saved with the game but not hashed: the fog bytes, the frames (stream 17, which the drawing shares)
// and which slot a new spot finds follow what the local player has seen. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/rect.h"
#include "world/object_records.h"
#include "world/shape.h"

namespace engine {
class TPicSet;
}

namespace render {

class TRegPic;

inline constexpr int32_t SpotSlots = 10;
inline constexpr int32_t SpotKinds = 4;
// A hex under more spots than this loses one.
inline constexpr int32_t MostSpotsOnHex = 8;
inline constexpr int32_t SpotDepth = -34;

struct GroundSpot {
    bool used = false;
    int32_t serial = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t corner = 0;
    uint8_t kind = 0;
    int32_t frame = 0;
    // The fog state (0 seen now, 1 remembered, 2 never seen) of the spot's own hex; also its draw mode.
    uint8_t fog = 0;
    world::tshape footprint;
    // Map pixels: the frame's rectangle at the picture position, the position of the corner node.
    core::Rectangle rect = core::NoneRect;
    int32_t picX = 0;
    int32_t picY = 0;
    // This frame's and the previous frame's picture, made on first drawing.
    world::RegisteredPic pic1;
    world::RegisteredPic pic2;
};
using SpotPoolArray = std::array<GroundSpot, SpotSlots>;
SpotPoolArray& SpotPool();
// The serial number given last.
extern int32_t SpotCounter;

// The seven saved values: serial, column, row, corner, kind, frame and fog byte.
using SpotValues = std::array<int32_t, 7>;

// The counter to 0 and the four footprints from the rules: kind 1 the own hex, kinds 2 and 3 the shape of building
// type 26, kind 4 that of building type 4, turned to direction 0.
void InitSpots();
const world::tshape& SpotFootprint(int32_t kind);
// The crater set of kind 1..4; nil when it is not loaded.
const engine::TPicSet* SpotPictureSet(int32_t kind);

// A new spot of kind 1..4 at the hex (on the map) and corner; returns its slot, or -1 when the crowding of its hex
// removed it again at once.
int32_t AddSpot(int32_t x, int32_t y, int32_t corner, int32_t kind);
// A saved spot: as AddSpot with the saved serial (the counter then stands past it), frame and fog byte. A record
// whose hex is off the map, whose kind is outside 1..4 or whose corner is outside 0..6 is passed over.
void LoadSpot(const SpotValues& values);
// The slot a spot beyond ten replaces: walking the used slots in order, a slot with a smaller serial than the pick's
// and a fog byte not smaller becomes the pick (the first pick measured against fog 0 and a serial past the counter).
int32_t PickSpotToReplace();
// The spot of the hex that goes when the hex is crowded, by the same walk over the spots whose footprint holds the
// hex; -1 when it has none.
int32_t PickSpotToDrop(int32_t x, int32_t y);
void RemoveSpot(int32_t slot);
void RemoveAllSpots();
// The used slots, in slot order, whose footprint holds the hex, at most its SpotCount of them.
std::vector<int32_t> SpotsOfHex(int32_t x, int32_t y);
// For each spot whose footprint holds the hex: its fog byte falls to the fog of its own hex, when that is lower.
void RefreshSpotFog(int32_t x, int32_t y);
// Every spot's fog byte becomes the fog of its own hex.
void RefreshAllSpotFog();
// This frame's picture of the spot: its frame at depth -34 when it is on the view and the mode is 0, else empty.
void MakeSpotSprite(GroundSpot& spot, uint8_t mode);
// The object layer's spot step: every used spot's picture, made with its fog byte as the mode, in slot order.
void AddSpotPictures(const std::function<void(TRegPic* pic)>& add);
// The used slots' values in slot order, for the saved game.
std::vector<SpotValues> SavedSpots();

}  // namespace render
