// The palettes the sprites draw through: each object's own copies of the base palettes its picture sets were loaded
// with, coloured by its side, skin and hair, and the shared tables of the projectiles, the cursors and the grass.
//
// A palette is 512 screen pixels: entries 0..255 the colours, 256..511 the fog half. Recolourable surfaces are ramp
// slots of 24 entries, slot n covering entries 24(n - 1) + 1 .. 24n (slots 1..7 end at entry 168). Every operation
// takes an absent palette and then does nothing. Colour values are 0x00BBGGRR.
//
// The palettes of humans, vehicles and buildings are kept per record here, those of corpses per corpse, those of
// battle flags by the flag's entry number (they move with their entries when a flag before them is deleted). They are
// display state: nothing of the simulation reads them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "world/object_records.h"

namespace render {

inline constexpr int32_t PaletteEntries = 512;
inline constexpr int32_t RampLength = 24;
// The first entry of ramp slot n.
inline constexpr int32_t RampSlotEntry(int32_t slot) {
    return RampLength * (slot - 1) + 1;
}

// ---- Primitives

// Red, green and blue of entry k (0-based) of a ramp of `count` entries for the colour at the brightness factor.
struct RampColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const RampColor&, const RampColor&) = default;
};
RampColor ColorRampEntry(int32_t k, int32_t count, double brightness, uint32_t colorRef);
// Writes `count` entries from `first` with the ramp of the colour: darker entries are also more saturated.
void fill_color_ramp(uint16_t* palette, int32_t first, int32_t count, double brightness, uint32_t colorRef);
// Slot n (1..7) filled with the ramp of the colour at brightness 1.
void FillRampSlot(uint16_t* palette, int32_t slot, uint32_t colorRef);
// A new palette holding all 512 entries of the source; none for an absent source. The label is not kept.
uint16_t* copy_palette(const uint16_t* source, std::string_view label);
void copy_palette_into(uint16_t* destination, const uint16_t* source);
// Frees a present palette (and its registrations) and clears the variable.
void free_palette(uint16_t*& palette);
// Each channel x 0.3, rounded.
uint32_t dim_color(uint32_t colorRef);
// Rounded to the nearest (halves to even), limited to 0..255.
uint8_t clamp_byte(double value);
// Entries 0..255: each channel := clamp_byte((1 + factor) x channel).
void brighten_palette(uint16_t* palette, double factor);
// Entries 0..255: each channel := round(channel / 100 x percent), limited to 255. The two may be one palette.
void scale_palette(uint16_t* destination, const uint16_t* source, int32_t percent);
// Entries 0..255: grey = (4r + 5g + b) div 10; each channel := round(channel x channelFactor + grey x greyFactor).
void desaturate_palette(uint16_t* palette, double channelFactor, double greyFactor);
// Entries 0..255: each channel := clamp_byte(round(t x A + (1 - t) x B)).
void blend_palettes(uint16_t* destination, const uint16_t* a, const uint16_t* b, double t);
// The side colour of the object's side; in mission 15 of campaign 1 a side-5 object takes side 7's.
uint32_t object_side_color(const world::tmapobject& object);
// The side colour of a side 0..8 (0 outside).
uint32_t SideColor(int32_t side);

// ---- The palettes of one record

// What a human, vehicle or building holds; each kind uses its own members. Owned: freed with the holder.
struct ObjectPalettes {
    ObjectPalettes() = default;
    ~ObjectPalettes();
    ObjectPalettes(const ObjectPalettes&) = delete;
    ObjectPalettes& operator=(const ObjectPalettes&) = delete;
    ObjectPalettes(ObjectPalettes&& other) noexcept;
    ObjectPalettes& operator=(ObjectPalettes&& other) noexcept;

    // Humans.
    uint16_t* body = nullptr;
    uint16_t* head = nullptr;
    uint16_t* fallen = nullptr;
    uint16_t* dummy = nullptr;
    // Vehicles (the weapon also of buildings).
    uint16_t* chassis = nullptr;
    uint16_t* weapon = nullptr;
    uint16_t* engine = nullptr;
    uint16_t* control = nullptr;
    // Buildings: animation palettes 1..3 at index 0..2, extension palettes 1, 2 at index 0, 1.
    uint16_t* base = nullptr;
    std::array<uint16_t*, 3> anim{};
    std::array<uint16_t*, 2> extension{};

    void FreeAll();
};

// The palettes of the record, nil when none were prepared (or the record they were prepared for was freed).
const ObjectPalettes* PalettesOf(const world::tmapobject& object);
// The palette of a corpse, of battle flag entry n (1..MaxBattleFlags); nil when none.
const uint16_t* CorpsePalette(const world::tcorpse& corpse);
const uint16_t* BattleFlagPalette(int32_t flagNumber);

// ---- Preparation and recolouring

void priprav_paletu_pro_cloveka(world::tclovek& human);
void priprav_paletu_pro_vozidlo(world::tvehicle& vehicle);
void priprav_paletu_pro_budovu(world::tbuilding& building);
void priprav_paletu_pro_zbran_budovy(world::tbuilding& building);
void priprav_paletu_pro_zbran_auta(world::tvehicle& vehicle);
void priprav_paletu_pro_mrtvolu(world::tcorpse& corpse);
// The palette of the flag's entry of BattleFlagTable: a copy of "bflag" with slot 1 in the side colour.
void prepare_battle_flag_palette(world::tbattleflag& flag);
void recolor_object(world::tmapobject* object);
void recolor_human_palettes(world::tclovek& human);
void recolor_vehicle_palettes(world::tvehicle& vehicle);
void recolor_building_palettes(world::tbuilding& building);
void recolor_by_master_side(world::tclovek& human);
void recolor_class_type6(world::tclovek& human);
void free_human_palettes(world::tclovek& human);
void free_vehicle_palettes(world::tvehicle& vehicle);
// The base, animation and extension palettes (not the weapon's).
void free_building_palettes(world::tbuilding& building);
void free_building_weapon_palette(world::tbuilding& building);
// The target's own copies of the source's seven building palettes (base, three animation, two extension, weapon),
// each labelled; a palette the source lacks stays absent.
void copy_building_palettes(const world::tbuilding& source, world::tbuilding& target, std::string_view label);
void free_corpse_palette(world::tcorpse& corpse);
// Frees entry n's palette; the palettes of the entries after it move down one place with their flags.
void free_battle_flag_palette(int32_t flagNumber);

// ---- Shared tables

inline constexpr int32_t ProjectileKinds = 5;
// The five projectile pictures whose palettes are kept per side, in kind order 1..5.
extern const std::array<std::string_view, ProjectileKinds> ProjectilePaletteSets;
void prepare_projectile_palettes();
// Kind 1..5, side 0..8; nil when the picture has no palette.
const uint16_t* ProjectilePalette(int32_t kind, int32_t side);

// Tints 1..4: grey, green, red, yellow.
inline constexpr std::array<uint32_t, 4> CursorTints = {0x007F7F7F, 0x0070CF70, 0x007070CF, 0x0000FFFF};
void prepare_cursor_palettes(int32_t cursorSlot);
// Cursor slot 1..100, tint 1..4; nil when none.
const uint16_t* CursorPalette(int32_t cursorSlot, int32_t tint);

// Grid of palettes of one grass variant: row r, column c (1..7) at [r - 1][c - 1]; (4, 4) is the base itself.
using GrassPaletteGrid = std::array<std::array<uint16_t*, 7>, 7>;
void prepare_grass_palettes();
// The grid from its (4, 4) base palette; the others must be present.
void make_grass_palette_variants(GrassPaletteGrid& grid);
// Grass type 1..10, state 1 normal or 2 trampled, variant 1..; nil when absent.
const GrassPaletteGrid* GrassPalettes(int32_t grassType, int32_t state, int32_t variant);

// The colour profile applied to every registered palette, then every object of the table prepared anew.
void reprepare_all_palettes();

// Frees every palette kept here (the shared tables, the records', the corpses', the flags'). Program end, tests.
void FreeSpritePalettes();

}  // namespace render
