// Registered palettes and colour profiles.
//
// The 8-bit sprites draw through 512-entry palettes of screen pixels: entries 0..255 the colours, 256..511 their
// fogged versions. Every palette the sprite code loads is registered here under a kind, a sub-kind, an index and a
// name, with a copy of its colours as loaded; the colour profiles (a global one and one per mission, text files of
// rules) then recolour the registered palettes by conditions on those keys.
//
// Profile file (keyword tokens):
//   tokens up to "begin" are passed over; then, until "end" or the end of the file:
//   "new"                    opens a new rule (one rule is open from the start)
//   "?" ["not"...] word arg  a condition of the open rule; one or more "not" negate it
//       type <kind word>  subtype n  index n  inident text  ident text  (any other word: always holds)
//   "!" word args            a command of the open rule
//       rgb r g b  all n  hue n  sat n  add n c (c hexadecimal 0x00BBGGRR)  contr n  (any other word: nothing)
//   any other token is passed over.
// A rule with at least one command whose conditions all hold applies its commands in order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kinds of registered palettes.
enum PaletteKind : int32_t {
    PaletteTerrain = 1,
    PaletteGrass = 2,
    PaletteTree = 3,
    PaletteSingleTree = 4,
    PaletteBoulder = 5,
    PaletteHuman = 6,
    PaletteVehicle = 7,
    PaletteBuilding = 8,
};

// Names of registrations are kept to this many characters.
inline constexpr size_t PaletteNameLength = 40;

struct TPaletteRegistration {
    int32_t kind = 0;
    int32_t subKind = 0;  // the nation of a human, the chassis or weapon kind of a vehicle part, ...
    int32_t index = 0;    // class x 2 + gender for humans; 1 chassis, 2 weapon, engine or control, 3 chassis part
    uint16_t* palette = nullptr;       // the live palette, owned by the registering code until UnregisterPalette
    std::array<uint16_t, 512> base{};  // the palette as registered
    // The current colours while the rules are applied: red, green, blue on the 0..255 scale, unrounded.
    std::array<std::array<double, 3>, 256> working{};
    std::string name;
};

struct TColorCondition {
    // 1 type, 2 subtype, 3 index, 4 inident, 5 ident, 0 always.
    int32_t code = 0;
    bool negated = false;
    int32_t number = 0;  // the kind of "type", the value of "subtype" and "index"
    std::string text;    // the text of "inident" and "ident"
};

struct TColorCommand {
    // 21 rgb, 22 all, 23 hue, 24 sat, 25 add, 26 contr, 0 nothing.
    int32_t code = 0;
    std::array<int32_t, 3> values{};  // rgb: r, g, b; add: n, c; the others: n
};

struct TColorRule {
    std::vector<TColorCondition> conditions;
    std::vector<TColorCommand> commands;
};

using TColorProfile = std::vector<TColorRule>;

// The kind a "type" condition names: "terrain" 1 ... "building" 8, any other word 0.
int32_t PaletteKindOfWord(std::string_view word);

// Reads a profile from the game pack; an empty profile when the pack has no such entry. A bad number raises the
// tokenizer's ConversionError.
TColorProfile ReadColorProfile(std::string_view name);

// Registers the palette (nothing for nil), reusing its registration when it has one: the keys, the name (cut to 40
// characters), the 512 entries as the base copy and entries 0..255 as the working colours; then applies the profiles.
void RegisterPalette(uint16_t* palette, int32_t kind, int32_t subKind, std::string_view name, int32_t index);
// Removes every registration of the palette, frees it (delete[]) and sets the variable to nil.
void UnregisterPalette(uint16_t*& palette);
// Resets registration `listIndex` from its base copy and applies the profiles again; an index outside the list
// raises core::EListError.
void ApplyPaletteProfile(int32_t listIndex);
// Every registration of the palette: the base copy back into the palette and the working colours from it, without
// applying the profiles.
void RestorePaletteProfile(uint16_t* palette);

// The global profile "data\GlobalColorProfile\colors.txt" and the mission profile of the given name (the previous
// ones replaced); a missing file gives an empty profile.
inline constexpr std::string_view GlobalColorProfileName = "data\\GlobalColorProfile\\colors.txt";
void LoadColorProfiles(std::string_view missionProfileName);
// Frees both profiles.
void FreeColorProfiles();

const std::vector<TPaletteRegistration>& RegisteredPalettes();
const TColorProfile& GlobalColorProfile();
const TColorProfile& MissionColorProfile();

// Entries 256..511 := the fog of entries 0..255 (nothing for nil).
void MakeFogPalette(uint16_t* palette);
// The fog of one pixel: grey = (4r + 5g + b) / 10, then each channel grey / 3 + channel / 4.
uint16_t FogPixel(uint16_t pixel);
// For each entry 0..255 with a = (r + g + b) / 3: entry + 256 := pixel (0, a, 0), entry := pixel (a, 0, 0).
void MakeRedGreenPalettes(uint16_t* palette);

// Forgets every registration (the palettes are not freed) and both profiles. For tests.
void ResetColorProfiles();

}  // namespace engine
