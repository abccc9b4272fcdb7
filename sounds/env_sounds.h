// The environment sounds: water, swamp, grass and tree sounds that play now and then at hexes drawn around the view.
// Their table comes from the file "data\env_sounds.txt" of the game pack, one section for each map:
//
//   MAP name
//     PER_10_SEC n                       the sounds due in 10 seconds (350 ticks)
//     WATER k  w1 name1  w2 name2 .. -1  a category: a number read and not used, then pairs of a weight and a
//     SWAMP ..  GRASS ..  TREE ..        name up to a negative weight; at most 20 sounds a category
//
// A sound plays as "Effects\Environment\" + its name + ".wav". The draws (the hexes, the picks) come from random
// stream 18, which is not hashed: the sounds follow the local view. Display state, outside the game state. Main
// thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view EnvSoundsFile = "data\\env_sounds.txt";
inline constexpr std::string_view EnvironmentFolder = "Effects\\Environment\\";
inline constexpr int32_t MaxEnvSoundsPerCategory = 20;
// The ticks of the rate's 10 seconds.
inline constexpr int32_t EnvSoundPeriodTicks = 350;
// A hex of grass sounds only when its elevation reaches this, and then with the chance elevation / 405.
inline constexpr int32_t GrassSoundElevation = 28;
inline constexpr int32_t GrassSoundRange = 405;

struct EnvSoundCategoryOf {
    static constexpr int32_t None = 0;
    static constexpr int32_t Water = 1;
    static constexpr int32_t Swamp = 2;
    static constexpr int32_t Grass = 3;
    static constexpr int32_t Tree = 4;
};

struct EnvSoundCategory {
    int32_t leading = 0;  // read and not used
    int32_t count = 0;
    int32_t totalWeight = 0;
    std::array<int32_t, MaxEnvSoundsPerCategory> weights{};
    std::array<std::string, MaxEnvSoundsPerCategory> names;
};

struct EnvSoundTable {
    int32_t perTenSeconds = 0;
    std::array<EnvSoundCategory, 5> categories;  // category c at index c, 1..4
};
// The table of the mission's map, from its load to the next.
extern EnvSoundTable EnvSounds;

// Empties the table; then, for a map name that is not empty, reads the section "MAP" + that name (letter case
// ignored) of "data\env_sounds.txt" up to the next MAP or the end of the file. Words it does not know are passed
// over; a category's pairs after its 20th are read and left out. A missing file raises the keyword reader's open
// error, a weight that is no number its conversion error.
void LoadEnvSounds(std::string_view mapName);

// A sound of the category picked by weight: r = random(total weight) from stream 18, the first sound whose weight is
// above what is left of r after the weights before it. Empty, with nothing drawn, for a total below 1.
std::string PickEnvSound(int32_t category);

// The sum of the heights of the hex's six corner nodes and three times its centre node's.
int32_t HexElevation(int32_t x, int32_t y);
// The category of a hex on the map: TREE under an element of a tree-like kind, WATER on ground 4 and 5, SWAMP on 8;
// else GRASS when the elevation v is at least 28 and random(405) < v (stream 18); else none.
int32_t EnvSoundCategoryOfHex(int32_t x, int32_t y);

// The sounds due at tick t, floor((t + 1) n / 350) - floor(t n / 350) at the rate n; each at a hex drawn near the
// view (stream 18: its row, then its column, in steps of the edition's rows and columns), which plays its category's
// pick at its centre when it lies on the map and has one.
void PlayEnvSounds(int32_t tick);

}  // namespace engine
