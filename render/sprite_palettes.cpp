/*
 * Builds and keeps the recoloured 16-bit palettes that sprites are drawn with: a loaded base
 * palette is copied, colour ramps for side, skin or hair are written into its numbered slots, and
 * the copy is kept for its owner. Palettes of humans, vehicles and buildings sit in a table keyed
 * by record address and guarded by a stamp; corpses, battle flags and the tables shared per asset
 * loading have stores of their own. Preparing comes first: lookups return null until then, and
 * recolouring changes palettes that already exist.
 */
#include "render/sprite_palettes.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/pixel_format.h"
#include "platform/rounding.h"
#include "render/ground_cache.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_grass.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"

namespace render {

namespace {

// Fills H1 of a human's head and fallen palettes; a corpse takes its hair colour there instead.
constexpr uint32_t HeadShadeColor = 0x00303060;
// Slot 2 of a Mastodont's chassis and of a corpse with a chassis, and their slot 1 too when the
// side is 0.
constexpr uint32_t AnimalColor = 0x00405870;
// Body slot 1 of a class type 8 human whose tamer is null.
constexpr uint32_t MasterlessColor = 0x003D8BC8;

// Rounds but does not clamp, so callers must keep the value within 0..255; where it can run over,
// clamp_byte is used.
uint8_t RoundByte(double value) {
    return static_cast<uint8_t>(platform::RoundHalfEven(value));
}

// Applies f to the red, green and blue of entries 0..255 of the source, writing the destination.
template <class F>
void MapEntries(uint16_t* destination, const uint16_t* source, F f) {
    // Entries from 256 on stay as they are, so a caller that needs a matching fog half runs
    // MakeFogPalette afterwards. Each entry is read before it is written, which lets source and
    // destination be the same palette.
    for (int32_t i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        engine::PixelToRGB(source[i], r, g, b);
        f(r, g, b);
        destination[i] = engine::RGBToPixel(r, g, b);
    }
}

// ---- Where the palettes are kept

struct RecordEntry {
    // The stamp and generation the record had when its entry was claimed; together they tell a new
    // record at a reused address from the old one.
    const world::RecordStamp* stamp = nullptr;
    uint32_t generation = 0;
    ObjectPalettes palettes;
};

// By record address; an entry whose record was freed without its palettes (a world reset) reads as none and is
// replaced when a record at that address is prepared.
// Never destroyed: its palettes are unregistered from the colour profiles' registry, which may be gone at exit.
std::unordered_map<const world::tmapobject*, RecordEntry>& RecordPalettes() {
    static auto& table = *new std::unordered_map<const world::tmapobject*, RecordEntry>;
    return table;
}

// A record without a stamp matches on the null pointer alone. With a stamp, reuse shows as another
// pointer or another generation: an entry kept at generation 4 is stale once the stamp says 5.
bool EntryIsCurrent(const world::tmapobject& object, const RecordEntry& entry) {
    const world::RecordStamp* stamp = world::StampOf(object);
    return entry.stamp == stamp && (stamp == nullptr || stamp->generation == entry.generation);
}

// A stale entry is reported as null but left in place; PalettesFor frees its palettes later. The
// returned pointer stays good when other records are added, since an unordered_map does not move
// its elements on a rehash.
ObjectPalettes* FindPalettes(const world::tmapobject& object) {
    auto& table = RecordPalettes();
    auto it = table.find(&object);
    if (it == table.end() || !EntryIsCurrent(object, it->second)) return nullptr;
    return &it->second.palettes;
}

// Creates the entry if there is none and claims it for this record. A stale entry first gives up
// the palettes of the earlier record, otherwise the new one would be drawn in the old colours.
ObjectPalettes& PalettesFor(const world::tmapobject& object) {
    RecordEntry& entry = RecordPalettes()[&object];
    if (!EntryIsCurrent(object, entry)) {
        entry.palettes.FreeAll();
        entry.stamp = world::StampOf(object);
        entry.generation = entry.stamp != nullptr ? entry.stamp->generation : 0;
    }
    return entry.palettes;
}

// Keyed by address with no stamp, so a corpse's palette must go through free_corpse_palette before
// its record is reused. The map holds plain pointers: erasing an entry does not free the palette.
std::unordered_map<const world::tcorpse*, uint16_t*>& CorpsePalettes() {
    static std::unordered_map<const world::tcorpse*, uint16_t*> table;
    return table;
}

// Indexed by flag number 1..MaxBattleFlags; entry 0 stays null.
std::array<uint16_t*, world::MaxBattleFlags + 1>& FlagPalettes() {
    static std::array<uint16_t*, world::MaxBattleFlags + 1> table{};
    return table;
}

// The shared tables belong to one loading of the asset tables: their side-0 projectile palettes and grass bases
// are the tables' own palettes.
struct SharedTables {
    uint32_t generation = 0;
    // Indexed by kind - 1 and by side: kind 1 on side 3 is projectiles[0][3]. Side 0 is borrowed
    // from the asset tables, the sides from 1 on are copies owned here.
    std::array<std::array<uint16_t*, world::MaxSide + 1>, ProjectileKinds> projectiles{};
    // Indexed by cursor slot from 1 and by tint - 1; these are owned copies.
    std::array<std::array<uint16_t*, 4>, engine::CursorSlots + 1> cursors{};
    // Keyed by grass type, state (1 untrampled, 2 trampled) and variant from 1. A map does not
    // move its grids when others are added, so pointers from GrassPalettes stay good until
    // FreeShared.
    std::map<std::tuple<int32_t, int32_t, int32_t>, GrassPaletteGrid> grass;
};

SharedTables& Shared() {
    static SharedTables tables;
    return tables;
}

// Frees 48 of the 49 palettes; the centre belongs to the asset tables, so its pointer is just
// dropped.
void FreeGrid(GrassPaletteGrid& grid) {
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < 7; ++c)
            if (r != 3 || c != 3) free_palette(grid[size_t(r)][size_t(c)]);
    grid[3][3] = nullptr;
}

// Leaves the generation alone, so the same loading can be prepared again afterwards.
void FreeShared() {
    SharedTables& t = Shared();
    for (auto& kind : t.projectiles) {
        kind[0] = nullptr;  // the loaded palette itself
        for (size_t side = 1; side < kind.size(); ++side) free_palette(kind[side]);
    }
    for (auto& tints : t.cursors)
        for (uint16_t*& p : tints) free_palette(p);
    for (auto& [key, grid] : t.grass) FreeGrid(grid);
    t.grass.clear();
}

// The shared tables of the asset tables now loaded; those of an earlier loading are dropped first.
SharedTables& CurrentShared() {
    SharedTables& t = Shared();
    // Borrowed pointers of an earlier loading may point at palettes that are gone, so they are
    // dropped unread. After a reload the lookups then give null until the matching prepare
    // function has run.
    if (t.generation != engine::AssetTablesGeneration()) {
        FreeShared();
        t.generation = engine::AssetTablesGeneration();
    }
    return t;
}

// ---- Base palettes

const uint16_t* ObjectBase(const std::string& name) {
    // The result is borrowed from the asset tables and good while they stay loaded; it is null
    // when the set or its palette is missing. The base functions below hand this null on.
    const engine::AssetSlot* slot = engine::ObjectSprite(name);
    return slot != nullptr ? slot->palette.get() : nullptr;
}

const uint16_t* GeneralBase(std::string_view editionFreeName) {
    const engine::AssetSlot* slot = engine::GeneralAsset(editionFreeName);
    return slot != nullptr ? slot->palette.get() : nullptr;
}

// An empty picture name means there is no base. It is tested before the folder and the "-fal" of
// the fallen pose are joined on, which would hide that it was empty.
const uint16_t* HumanBase(int32_t humanClass, int32_t nation, int32_t gender, bool fallen) {
    const std::string picture = engine::HumanPictureName(humanClass, nation, gender);
    if (picture.empty()) return nullptr;
    return ObjectBase(engine::GraphicsFolder("people") + picture + (fallen ? "-fal" : ""));
}

// Gender 1 takes "m-" and 2 takes "w-": gender 2 with head 5 gives "w-5head". Other genders have
// no head base.
const uint16_t* HeadBase(int32_t gender, int32_t head) {
    if (gender != 1 && gender != 2) return nullptr;
    return ObjectBase(engine::GraphicsFolder("people") + (gender == 1 ? "m-" : "w-") + std::to_string(head) + "head");
}

// Guards the table index, which counts from 1; the bases that need chassis rules return null when
// this does.
const world::tdefchassis* ChassisRules(int32_t chassis) {
    if (chassis < 1 || chassis > world::MaxChassis) return nullptr;
    return &world::DefVehicles.chassis[size_t(chassis)];
}

const uint16_t* ChassisBase(int32_t chassis) {
    const world::tdefchassis* rules = ChassisRules(chassis);
    if (rules == nullptr) return nullptr;
    return ObjectBase(engine::GraphicsFolder("vehicles") + "p-" + rules->symbol);
}

// Engines have a picture set per chassis, so the name joins both symbols: chassis X and engine Y
// give "e-X-Y". ControlBase does the same with "c-".
const uint16_t* EngineBase(int32_t chassis, int32_t engine) {
    const world::tdefchassis* rules = ChassisRules(chassis);
    if (rules == nullptr || engine < 1 || engine > world::MaxEngine) return nullptr;
    return ObjectBase(engine::GraphicsFolder("vehicles") + "e-" + rules->symbol + "-" +
                      world::DefVehicles.engine[size_t(engine)].symbol);
}

const uint16_t* ControlBase(int32_t chassis, int32_t control) {
    const world::tdefchassis* rules = ChassisRules(chassis);
    if (rules == nullptr || control < 1 || control > world::MaxControl) return nullptr;
    return ObjectBase(engine::GraphicsFolder("vehicles") + "c-" + rules->symbol + "-" +
                      world::DefVehicles.control[size_t(control)].symbol);
}

// The weapon's own base.
const uint16_t* WeaponBase(int32_t weapon) {
    if (weapon < 1 || weapon > world::MaxWeapon) return nullptr;
    const world::tdefweapon& rules = world::DefVehicles.weapon[size_t(weapon)];
    // Without this test an empty symbol would look up the bare folder name.
    if (rules.symbol.empty()) return nullptr;
    return ObjectBase(engine::GraphicsFolder("vehicles") + rules.symbol);
}

// The base of a vehicle's weapon: for a weapon that modifies the chassis the (weapon, chassis) base, else its own.
const uint16_t* VehicleWeaponBase(const world::tvehicle& v) {
    if (v.weapon < 1 || v.weapon > world::MaxWeapon) return nullptr;
    const world::tdefweapon& rules = world::DefVehicles.weapon[v.weapon];
    if (rules.chassisModifier == 0) return WeaponBase(v.weapon);
    const world::tdefchassis* chassis = ChassisRules(v.chassis);
    if (chassis == nullptr) return nullptr;
    // The weapon comes first here, unlike in the engine and control names: weapon W on chassis X
    // gives "W-X".
    return ObjectBase(engine::GraphicsFolder("vehicles") + rules.symbol + "-" + chassis->symbol);
}

const uint16_t* BuildingBase(int32_t buildingType, int32_t direction) {
    return ObjectBase(engine::BuildingBodySetName(buildingType, direction));
}

const uint16_t* BuildingAnimBase(int32_t buildingType, int32_t direction, int32_t part) {
    return ObjectBase(engine::BuildingPartSetName(buildingType, part, direction));
}

// Slot 1 in the colour and a new fog half.
void SideSlotAndFog(uint16_t* palette, uint32_t colorRef) {
    // The ramp goes first: it writes entries below 256, so a fog half made earlier would still
    // hold the old colour.
    FillRampSlot(palette, 1, colorRef);
    engine::MakeFogPalette(palette);
}

// The seven head colours: H1 the first colour, H2..H7 the skin; a colour letter of the code from its second
// character on sets one of H3..H7 to the hair colour; head numbers 2, 3 and 5 then put H1 into H3.
std::array<uint32_t, 7> HeadColors(uint32_t first, uint32_t skin, uint32_t hair, std::string_view headCode,
                                   int32_t headNumber, bool fallenRule) {
    std::array<uint32_t, 7> h{};
    h.fill(skin);
    h[0] = first;
    // Character 0 is the head number, so the letters start at 1. Code "2BM" puts hair into H3 and
    // H5 and leaves skin in H2, H4, H6 and H7.
    for (size_t i = 1; i < headCode.size(); ++i) {
        switch (headCode[i]) {
            case 'B':
            case 'b': h[2] = hair; break;
            case 'Y':
            case 'y': h[3] = hair; break;
            case 'M':
            case 'm': h[4] = hair; break;
            case 'C':
            case 'c': h[5] = hair; break;
            case 'O':
            case 'o': h[6] = hair; break;
            default: break;
        }
    }
    // Runs after the letters, so it also replaces hair that a B put into H3.
    if (fallenRule && (headNumber == 2 || headNumber == 3 || headNumber == 5)) h[2] = h[0];
    return h;
}

// Returns 0 without a leading digit, which matches none of the head numbers that change H3.
int32_t HeadNumberOf(std::string_view headCode) {
    if (headCode.empty() || headCode[0] < '0' || headCode[0] > '9') return 0;
    return headCode[0] - '0';
}

// Slots 2..4 of a class-type-6 body by class.
void ClassType6Slots(uint16_t* palette, int32_t humanClass, uint32_t skin, uint32_t side) {
    // A class not listed keeps slots 2..4 as they are. Colour 0 gives a black ramp, since each of
    // its entries comes out as 0.
    switch (humanClass) {
        case 12:
            for (int32_t slot : {2, 3, 4}) FillRampSlot(palette, slot, skin);
            break;
        case 15:
            FillRampSlot(palette, 2, skin);
            FillRampSlot(palette, 3, 0);
            FillRampSlot(palette, 4, 0);
            break;
        case 16:
            FillRampSlot(palette, 2, skin);
            FillRampSlot(palette, 3, 0);
            FillRampSlot(palette, 4, skin);
            break;
        case 17:
            FillRampSlot(palette, 2, skin);
            FillRampSlot(palette, 3, skin);
            FillRampSlot(palette, 4, side);
            break;
        default: break;
    }
}

// On side 0 slot 1 shows the skin colour; on other sides it shows the side.
uint32_t ClassType6First(const world::tclovek& human) {
    return human.side != 0 ? object_side_color(human) : uint32_t(human.skinColor);
}

// Compares addresses, so the flag must be the element of BattleFlagTable itself; a copy gives 0,
// which the caller takes as no flag.
int32_t FlagEntryOf(const world::tbattleflag& flag) {
    for (int32_t n = 1; n <= world::MaxBattleFlags; ++n)
        if (&world::BattleFlagTable[n] == &flag) return n;
    return 0;
}

// Copies the part bases again into the vehicle's existing palettes; a part without a palette stays without.
void RecopyVehicleBases(const world::tvehicle& v, ObjectPalettes& p) {
    // Refills the existing buffers, so pointers already handed out stay good while earlier ramps
    // and brightening are wiped.
    copy_palette_into(p.chassis, ChassisBase(v.chassis));
    copy_palette_into(p.weapon, VehicleWeaponBase(v));
    if (v.vehicleType == world::VehicleType::Combined) {
        copy_palette_into(p.engine, EngineBase(v.chassis, v.engine));
        copy_palette_into(p.control, ControlBase(v.chassis, v.control));
    } else if (v.vehicleType == world::VehicleType::Mastodont) {
        copy_palette_into(p.control, ControlBase(v.chassis, v.control));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Primitives

RampColor ColorRampEntry(int32_t k, int32_t count, double brightness, uint32_t colorRef) {
    // Entry k of a ramp that climbs from a dark shade towards the colour. With count 4, brightness
    // 1 and colour (200, 100, 0), k = 0 gives (50, 21, 0) and k = 3 gives (192, 95, 0). For k
    // below count, t never exceeds k, so t + 1 stays within count and no channel passes the
    // colour's own value.
    uint8_t c[3];
    engine::ColorRefToRGB(colorRef, c[0], c[1], c[2]);
    // The mask keeps the low byte, so a brightness above 1 can wrap: 200 x 1.5 = 300 becomes 44.
    // FillRampSlot uses 1.0.
    for (uint8_t& ci : c) ci = static_cast<uint8_t>(platform::RoundHalfEven(ci * brightness) & 0xFF);
    // m is the strongest channel, the first one among equals; the others are shaped relative to
    // it.
    int32_t m = 0;
    for (int32_t i = 1; i < 3; ++i)
        if (c[i] > c[m]) m = i;
    const double n = count;
    // The power 1.2 holds the steps below a straight climb: k = 3 of 4 gives t = 2.83 instead of
    // 3.
    const double t = k == 0 ? 0.0 : std::pow(k / n, 1.2) * n;
    double v[3];
    for (int32_t i = 0; i < 3; ++i) v[i] = c[i] * (t + 1) / n;
    uint8_t out[3];
    // With a black strongest channel the division below would be 0 / 0, so the zeros are written
    // out directly.
    if (v[m] == 0) {
        for (int32_t i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(platform::RoundHalfEven(v[i]) & 0xFF);
    } else {
        // e falls towards 1 as the ramp climbs, so the weaker channels lose more in the dark
        // entries. At k = 0 of 4 with v = (50, 25, 0), e is 1.25 and green becomes 50 x 0.5^1.25 =
        // 21 instead of 25.
        const double e = (n - t - 1) / 12 + 1;
        for (int32_t i = 0; i < 3; ++i) {
            const double base = v[i] / v[m];
            const double value = base == 0 ? 0.0 : v[m] * std::pow(base, e);
            out[i] = static_cast<uint8_t>(platform::RoundHalfEven(value) & 0xFF);
        }
    }
    return {out[0], out[1], out[2]};
}

// Accepts a null palette, so callers can colour a part that has none without testing for it.
void fill_color_ramp(uint16_t* palette, int32_t first, int32_t count, double brightness, uint32_t colorRef) {
    if (palette == nullptr || count <= 0) return;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t entry = first + k;
        // k still counts over skipped entries, so a ramp that runs past the edge is cut off, not
        // squeezed.
        if (entry < 0 || entry >= 256) continue;
        const RampColor c = ColorRampEntry(k, count, brightness, colorRef);
        palette[entry] = engine::RGBToPixel(c.r, c.g, c.b);
    }
}

// Writes the slot's whole ramp from the colour alone, so nothing of an earlier colour remains
// after recolouring.
void FillRampSlot(uint16_t* palette, int32_t slot, uint32_t colorRef) {
    fill_color_ramp(palette, RampSlotEntry(slot), RampLength, 1.0, colorRef);
}

// The copy includes the fog half and belongs to the caller, who gives it up through free_palette.
// A null source gives null, so a missing base turns into a missing palette.
uint16_t* copy_palette(const uint16_t* source, std::string_view) {
    if (source == nullptr) return nullptr;
    auto* copy = new uint16_t[PaletteEntries];
    std::memcpy(copy, source, PaletteEntries * sizeof(uint16_t));
    return copy;
}

void copy_palette_into(uint16_t* destination, const uint16_t* source) {
    // Equal pointers are left out because memcpy must not be given overlapping blocks.
    if (destination == nullptr || source == nullptr || destination == source) return;
    std::memcpy(destination, source, PaletteEntries * sizeof(uint16_t));
}

// Clears the caller's own pointer, so a second call does nothing and lookups show that the palette
// is gone. Not for pointers borrowed from the asset tables.
void free_palette(uint16_t*& palette) {
    if (palette != nullptr) engine::UnregisterPalette(palette);
    palette = nullptr;
}

// (200, 100, 50) becomes (60, 30, 15).
uint32_t dim_color(uint32_t colorRef) {
    uint8_t r, g, b;
    engine::ColorRefToRGB(colorRef, r, g, b);
    return engine::MakeColorRef(RoundByte(r * 0.3), RoundByte(g * 0.3), RoundByte(b * 0.3));
}

uint8_t clamp_byte(double value) {
    // The comparison fails for NaN alone, which std::clamp would pass through.
    if (!(value == value)) return 0;
    // The first clamp keeps huge values within reach of the integer rounding. Its limits lie just
    // outside the byte range, so the second clamp still settles the ends: 340 becomes 256, then
    // 255.
    const double rounded = static_cast<double>(platform::RoundHalfEven(std::clamp(value, -1.0, 256.0)));
    return static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0));
}

// Factor 0.7 means 1.7 times: 100 becomes 170, while 200 gives 340 and ends at 255. Repeated calls
// add up, so the palette should start from a fresh copy of its base.
void brighten_palette(uint16_t* palette, double factor) {
    if (palette == nullptr) return;
    MapEntries(palette, palette, [factor](uint8_t& r, uint8_t& g, uint8_t& b) {
        r = clamp_byte((1 + factor) * r);
        g = clamp_byte((1 + factor) * g);
        b = clamp_byte((1 + factor) * b);
    });
}

void scale_palette(uint16_t* destination, const uint16_t* source, int32_t percent) {
    if (destination == nullptr || source == nullptr) return;
    auto scale = [percent](uint8_t c) {
        // At 70 percent 200 becomes 140; at 124 percent 220 gives 273 and ends at 255.
        const int64_t v = platform::RoundHalfEven(c / 100.0 * percent);
        return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    };
    MapEntries(destination, source, [&](uint8_t& r, uint8_t& g, uint8_t& b) {
        r = scale(r);
        g = scale(g);
        b = scale(b);
    });
}

void desaturate_palette(uint16_t* palette, double channelFactor, double greyFactor) {
    if (palette == nullptr) return;
    MapEntries(palette, palette, [=](uint8_t& r, uint8_t& g, uint8_t& b) {
        // The grey weighs red, green and blue 4:5:1. (200, 100, 0) has grey 130, and factors 0.1
        // and 0.3 turn it into (59, 49, 39). RoundByte does not clamp, so the two factors must add
        // up to 1 at most.
        const int32_t grey = (4 * r + 5 * g + b) / 10;
        r = RoundByte(r * channelFactor + grey * greyFactor);
        g = RoundByte(g * channelFactor + grey * greyFactor);
        b = RoundByte(b * channelFactor + grey * greyFactor);
    });
}

// t is the share of a: 0.25 mixes 100 from a and 200 from b to 175.
void blend_palettes(uint16_t* destination, const uint16_t* a, const uint16_t* b, double t) {
    if (destination == nullptr || a == nullptr || b == nullptr) return;
    for (int32_t i = 0; i < 256; ++i) {
        uint8_t ar, ag, ab, br, bg, bb;
        engine::PixelToRGB(a[i], ar, ag, ab);
        engine::PixelToRGB(b[i], br, bg, bb);
        auto mix = [t](uint8_t x, uint8_t y) {
            return clamp_byte(static_cast<double>(platform::RoundHalfEven(t * x + (1 - t) * y)));
        };
        destination[i] = engine::RGBToPixel(mix(ar, br), mix(ag, bg), mix(ab, bb));
    }
}

// A side outside 0..MaxSide gives colour 0 instead of an index past the table.
uint32_t SideColor(int32_t side) {
    if (side < 0 || side > world::MaxSide) return 0;
    return world::DefSides.side[size_t(side)].color;
}

uint32_t object_side_color(const world::tmapobject& object) {
    // In this one mission side 5 is shown in the colour of side 7. The human palettes ask here;
    // vehicles, buildings and corpses read SideColor directly.
    if (world::CurrentCampaign == 1 && world::CurrentMission == 15 && object.side == 5) return SideColor(7);
    return SideColor(object.side);
}

// ---------------------------------------------------------------------------------------------------------------
// The palettes of one record

ObjectPalettes::~ObjectPalettes() {
    FreeAll();
}

// The assignment frees the target first, so this relies on the pointers starting as null.
ObjectPalettes::ObjectPalettes(ObjectPalettes&& other) noexcept {
    *this = std::move(other);
}

ObjectPalettes& ObjectPalettes::operator=(ObjectPalettes&& other) noexcept {
    // Without this test a self-assignment would free the palettes it is meant to keep.
    if (this == &other) return *this;
    FreeAll();
    // A palette has one owner, so the source pointer becomes null and the source's destructor has
    // nothing to free. A palette field added to the struct needs a line here and one in FreeAll.
    auto take = [](uint16_t*& to, uint16_t*& from) { to = std::exchange(from, nullptr); };
    take(body, other.body);
    take(head, other.head);
    take(fallen, other.fallen);
    take(dummy, other.dummy);
    take(chassis, other.chassis);
    take(weapon, other.weapon);
    take(engine, other.engine);
    take(control, other.control);
    take(base, other.base);
    for (size_t i = 0; i < anim.size(); ++i) take(anim[i], other.anim[i]);
    for (size_t i = 0; i < extension.size(); ++i) take(extension[i], other.extension[i]);
    return *this;
}

void ObjectPalettes::FreeAll() {
    for (uint16_t** p : {&body, &head, &fallen, &dummy, &chassis, &weapon, &engine, &control, &base}) free_palette(*p);
    for (uint16_t*& p : anim) free_palette(p);
    for (uint16_t*& p : extension) free_palette(p);
}

const ObjectPalettes* PalettesOf(const world::tmapobject& object) {
    return FindPalettes(object);
}

const uint16_t* CorpsePalette(const world::tcorpse& corpse) {
    auto it = CorpsePalettes().find(&corpse);
    return it == CorpsePalettes().end() ? nullptr : it->second;
}

const uint16_t* BattleFlagPalette(int32_t flagNumber) {
    if (flagNumber < 1 || flagNumber > world::MaxBattleFlags) return nullptr;
    return FlagPalettes()[size_t(flagNumber)];
}

// ---------------------------------------------------------------------------------------------------------------
// Humans

void priprav_paletu_pro_cloveka(world::tclovek& human) {
    // PalettesFor comes first: it stamps the entry for this record, and the free and recolour
    // calls below find the palettes through that stamp.
    ObjectPalettes& p = PalettesFor(human);
    free_human_palettes(human);
    p.body = copy_palette(HumanBase(human.humanClass, human.nation, human.gender, false), "body");
    p.fallen = copy_palette(HumanBase(human.humanClass, human.nation, human.gender, true), "fallen");
    p.dummy = copy_palette(GeneralBase("people\\figurky2"), "dummy");
    const uint32_t side = object_side_color(human);
    const auto skin = uint32_t(human.skinColor);
    const auto hair = uint32_t(human.hairColor);
    FillRampSlot(p.dummy, 1, side);
    FillRampSlot(p.dummy, 2, skin);
    FillRampSlot(p.dummy, 3, hair);
    const int32_t classType = world::HumanClassType(&human);
    // Class type 8 takes slot 1 from its tamer's side and keeps the base's slot 2. Class type 6
    // gets the common slots first, then its own, which replace slot 1 and, for the classes listed
    // in ClassType6Slots, 2..4.
    if (classType == 8) {
        recolor_by_master_side(human);
    } else if (classType != 7) {
        FillRampSlot(p.body, 1, side);
        FillRampSlot(p.body, 2, skin);
        if (classType == 6) recolor_class_type6(human);
    }
    const std::string_view code = human.headCode.str();
    p.head = copy_palette(HeadBase(human.gender, human.headVariant), "head");
    // The head is coloured without the fallen rule, so H3 keeps skin or hair; the fallen palette
    // below applies the rule with the head variant as its number.
    const std::array<uint32_t, 7> h = HeadColors(HeadShadeColor, skin, hair, code, 0, false);
    for (int32_t slot = 1; slot <= 7; ++slot) FillRampSlot(p.head, slot, h[size_t(slot - 1)]);
    // A critter (class type 7) keeps its fallen body as the base has it, as its body.
    if (classType == 6) {
        FillRampSlot(p.fallen, 1, ClassType6First(human));
        ClassType6Slots(p.fallen, human.humanClass, skin, side);
    } else if (classType != 7) {
        const std::array<uint32_t, 7> f = HeadColors(HeadShadeColor, skin, hair, code, human.headVariant, true);
        for (int32_t slot = 1; slot <= 7; ++slot) FillRampSlot(p.fallen, slot, f[size_t(slot - 1)]);
    }
    // Comes last so that the ramps just written are brightened together with the base.
    if (world::HasSpecialLook(&human)) brighten_palette(p.body, 0.7);
}

// Recolours the body alone; the fallen slots of class type 6 are written in
// priprav_paletu_pro_cloveka.
void recolor_class_type6(world::tclovek& human) {
    human.changed = true;
    ObjectPalettes* p = FindPalettes(human);
    if (p == nullptr) return;
    FillRampSlot(p->body, 1, ClassType6First(human));
    ClassType6Slots(p->body, human.humanClass, uint32_t(human.skinColor), object_side_color(human));
}

// The colour is read at the moment of the call, so this must run again when the tamer or the
// tamer's side changes.
void recolor_by_master_side(world::tclovek& human) {
    human.changed = true;
    ObjectPalettes* p = FindPalettes(human);
    if (p == nullptr) return;
    const world::tmapobject* master = human.tamer.get();
    FillRampSlot(p->body, 1, master != nullptr ? SideColor(master->side) : MasterlessColor);
}

void recolor_human_palettes(world::tclovek& human) {
    human.changed = true;
    ObjectPalettes* p = FindPalettes(human);
    if (p == nullptr) return;
    const uint32_t side = object_side_color(human);
    FillRampSlot(p->body, 1, side);
    FillRampSlot(p->fallen, 1, side);
}

// Frees the human parts but keeps the table entry, so the reference held by
// priprav_paletu_pro_cloveka stays good.
void free_human_palettes(world::tclovek& human) {
    if (ObjectPalettes* p = FindPalettes(human)) {
        for (uint16_t** q : {&p->body, &p->head, &p->fallen, &p->dummy}) free_palette(*q);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

void priprav_paletu_pro_vozidlo(world::tvehicle& vehicle) {
    ObjectPalettes& p = PalettesFor(vehicle);
    free_vehicle_palettes(vehicle);
    p.chassis = copy_palette(ChassisBase(vehicle.chassis), "chassis");
    p.weapon = copy_palette(VehicleWeaponBase(vehicle), "weapon");
    // Combined vehicles have engine and control palettes, a Mastodont has a control palette, other
    // types have neither. Parts left null are passed over when colouring.
    if (vehicle.vehicleType == world::VehicleType::Combined) {
        p.engine = copy_palette(EngineBase(vehicle.chassis, vehicle.engine), "engine");
        p.control = copy_palette(ControlBase(vehicle.chassis, vehicle.control), "control");
    } else if (vehicle.vehicleType == world::VehicleType::Mastodont) {
        p.control = copy_palette(ControlBase(vehicle.chassis, vehicle.control), "control");
    }
    // Until this call the copies still have the plain base colours.
    recolor_vehicle_palettes(vehicle);
}

void recolor_vehicle_palettes(world::tvehicle& vehicle) {
    ObjectPalettes* p = FindPalettes(vehicle);
    // Starts again from the bases because the last call's brightening is still in the palettes; a
    // second one on top would give 1.7 x 1.7.
    if (p != nullptr) RecopyVehicleBases(vehicle, *p);
    vehicle.changed = true;
    if (p == nullptr) return;
    uint32_t color = SideColor(vehicle.side);
    // Just the ramp colour is dimmed for a vehicle without a driver; the rest of each part keeps
    // its base colours.
    if (world::LacksDriver(&vehicle)) color = dim_color(color);
    if (vehicle.vehicleType != world::VehicleType::Mastodont) {
        for (uint16_t* part : {p->chassis, p->weapon, p->engine, p->control}) FillRampSlot(part, 1, color);
        // The driver's special look is applied after the ramps, so the side colour is brightened
        // too.
        const world::tclovek* driver = vehicle.driver.get();
        if (driver != nullptr && world::HasSpecialLook(driver))
            for (uint16_t* part : {p->chassis, p->weapon, p->engine, p->control}) brighten_palette(part, 0.7);
    } else {
        // Slot 2 stays AnimalColor whatever the side, while slot 1 shows the side. A driver's
        // special look has no effect in this branch.
        FillRampSlot(p->chassis, 1, vehicle.side == 0 ? AnimalColor : color);
        FillRampSlot(p->chassis, 2, AnimalColor);
        for (uint16_t* part : {p->weapon, p->engine, p->control}) FillRampSlot(part, 1, color);
    }
}

void priprav_paletu_pro_zbran_auta(world::tvehicle& vehicle) {
    ObjectPalettes& p = PalettesFor(vehicle);
    free_palette(p.weapon);
    // The old palette is freed before this test, so a vehicle that lost its weapon ends up with
    // none.
    if (vehicle.weapon == 0) return;
    p.weapon = copy_palette(WeaponBase(vehicle.weapon), "weapon");
    FillRampSlot(p.weapon, 1, SideColor(vehicle.side));
}

void free_vehicle_palettes(world::tvehicle& vehicle) {
    if (ObjectPalettes* p = FindPalettes(vehicle)) {
        for (uint16_t** q : {&p->chassis, &p->weapon, &p->engine, &p->control}) free_palette(*q);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

void priprav_paletu_pro_budovu(world::tbuilding& building) {
    ObjectPalettes& p = PalettesFor(building);
    // The turret weapon's palette is left alone here; it has its own prepare and free functions.
    free_building_palettes(building);
    const uint32_t side = SideColor(building.side);
    const int32_t type = building.buildingType;
    // Holds the picture level derived from the building's level; it picks the body set and the
    // frame lists below.
    const int32_t direction = engine::BuildingPictureLevel(building.level);
    p.base = copy_palette(BuildingBase(type, direction), "base");
    SideSlotAndFog(p.base, side);
    // Guards the two table indexes; outside them the building gets no palettes for its animated
    // parts.
    if (type >= 1 && type <= world::MaxBuilding && direction >= 0 && direction <= 5) {
        for (const auto& anim : world::DefBuildings.building[size_t(type)].anims) {
            if (!anim) continue;
            for (const world::AnimFrame& element : anim->frames[size_t(direction)]) {
                // Bytes 6 and 7 form a signed 16-bit number, low byte first, and -1 to -3 name the
                // animated parts. FE FF reads as -2 and fills anim[1] from the set of part 2.
                const auto part = int16_t(element.bytes[6] | element.bytes[7] << 8);
                if (part >= 0 || part < -3) continue;
                uint16_t*& slot = p.anim[size_t(-part - 1)];
                // Several frames can name the same part; freeing first keeps the earlier copy from
                // being lost.
                free_palette(slot);
                slot = copy_palette(BuildingAnimBase(type, direction, -part), "anim");
                SideSlotAndFog(slot, side);
            }
        }
    }
    if (building.isLab) {
        // The order fixes the index: part A goes to extension[0], part B to extension[1].
        const std::array<std::pair<int32_t, int32_t>, 2> parts = {
            std::pair{int32_t(building.labPartA), int32_t(building.labPartADir)},
            std::pair{int32_t(building.labPartB), int32_t(building.labPartBDir)}};
        for (size_t i = 0; i < parts.size(); ++i) {
            p.extension[i] = copy_palette(BuildingBase(parts[i].first, parts[i].second), "extension");
            SideSlotAndFog(p.extension[i], side);
        }
    }
}

void priprav_paletu_pro_zbran_budovy(world::tbuilding& building) {
    ObjectPalettes& p = PalettesFor(building);
    // Freed before the test for weapon 0, so removing the turret also removes its palette.
    free_palette(p.weapon);
    if (building.turretWeapon == 0) return;
    p.weapon = copy_palette(WeaponBase(building.turretWeapon), "weapon");
    SideSlotAndFog(p.weapon, SideColor(building.side));
}

// Makes copies of its own for the target, so either building can free its palettes without
// touching the other's. A source without palettes leaves the target as it was.
void copy_building_palettes(const world::tbuilding& source, world::tbuilding& target, std::string_view label) {
    const ObjectPalettes* from = FindPalettes(source);
    if (from == nullptr) return;
    // This may add an entry, but the source pointer stays good because an unordered_map keeps its
    // elements in place. The target is then emptied, turret weapon included, so nothing of its old
    // look is left where the source has no palette.
    ObjectPalettes& to = PalettesFor(target);
    to.FreeAll();
    to.base = copy_palette(from->base, label);
    for (size_t i = 0; i < from->anim.size(); ++i) to.anim[i] = copy_palette(from->anim[i], label);
    for (size_t i = 0; i < from->extension.size(); ++i) to.extension[i] = copy_palette(from->extension[i], label);
    to.weapon = copy_palette(from->weapon, label);
}

// No base is copied again, unlike for vehicles: building palettes are neither dimmed nor
// brightened here, so a new slot 1 and fog half are enough.
void recolor_building_palettes(world::tbuilding& building) {
    building.changed = true;
    ObjectPalettes* p = FindPalettes(building);
    if (p == nullptr) return;
    const uint32_t side = SideColor(building.side);
    SideSlotAndFog(p->base, side);
    for (uint16_t* a : p->anim) SideSlotAndFog(a, side);
    if (building.isLab)
        for (uint16_t* e : p->extension) SideSlotAndFog(e, side);
    if (building.turretWeapon != 0) SideSlotAndFog(p->weapon, side);
}

void free_building_palettes(world::tbuilding& building) {
    if (ObjectPalettes* p = FindPalettes(building)) {
        free_palette(p->base);
        for (uint16_t*& a : p->anim) free_palette(a);
        for (uint16_t*& e : p->extension) free_palette(e);
    }
}

void free_building_weapon_palette(world::tbuilding& building) {
    if (ObjectPalettes* p = FindPalettes(building)) free_palette(p->weapon);
}

void recolor_object(world::tmapobject* object) {
    if (object == nullptr) return;
    // Set here for the objects that no branch below recolours: a class type 7 human and kinds
    // other than human, vehicle and building.
    object->changed = true;
    if (auto* human = world::As<world::tclovek>(object)) {
        switch (world::HumanClassType(human)) {
            case 6: recolor_class_type6(*human); break;
            case 7: break;
            case 8: recolor_by_master_side(*human); break;
            default: recolor_human_palettes(*human); break;
        }
    } else if (auto* vehicle = world::As<world::tvehicle>(object)) {
        recolor_vehicle_palettes(*vehicle);
    } else if (auto* building = world::As<world::tbuilding>(object)) {
        recolor_building_palettes(*building);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Corpses and battle flags

void priprav_paletu_pro_mrtvolu(world::tcorpse& corpse) {
    // The old palette goes first, since storing the new pointer at the end would lose it.
    free_corpse_palette(corpse);
    uint16_t* palette = nullptr;
    // A chassis number selects the chassis base with the ramps of a Mastodont; otherwise the
    // corpse uses the human's fallen base.
    if (corpse.chassis != 0) {
        palette = copy_palette(ChassisBase(corpse.chassis), "corpse");
        FillRampSlot(palette, 1, corpse.side == 0 ? AnimalColor : SideColor(corpse.side));
        FillRampSlot(palette, 2, AnimalColor);
    } else {
        palette = copy_palette(HumanBase(corpse.humanClass, corpse.nation, corpse.gender, true), "corpse");
        if (palette == nullptr) return;
        const std::string_view code = corpse.headCode.str();
        // H1 is the hair colour here and the head number comes from the code itself. Code "3Y"
        // puts hair into H1 and H4 and, through the fallen rule, into H3.
        const std::array<uint32_t, 7> h = HeadColors(uint32_t(corpse.hairColor), uint32_t(corpse.skinColor),
                                                     uint32_t(corpse.hairColor), code, HeadNumberOf(code), true);
        for (int32_t slot = 1; slot <= 7; ++slot) FillRampSlot(palette, slot, h[size_t(slot - 1)]);
    }
    // Darkens after the ramps are in, so side, skin and hair fade with the rest: 200 becomes 140.
    // A null palette passes through and is not stored.
    scale_palette(palette, palette, 70);
    if (palette != nullptr) CorpsePalettes()[&corpse] = palette;
}

void free_corpse_palette(world::tcorpse& corpse) {
    auto it = CorpsePalettes().find(&corpse);
    if (it == CorpsePalettes().end()) return;
    free_palette(it->second);
    CorpsePalettes().erase(it);
}

void prepare_battle_flag_palette(world::tbattleflag& flag) {
    const int32_t n = FlagEntryOf(flag);
    if (n == 0) return;
    // The palette belongs to the flag's number, not to its record, so it must move whenever the
    // number does.
    uint16_t*& palette = FlagPalettes()[size_t(n)];
    free_palette(palette);
    palette = copy_palette(GeneralBase("misc\\vlajka-vlajka"), "bflag");
    FillRampSlot(palette, 1, SideColor(flag.side));
}

void free_battle_flag_palette(int32_t flagNumber) {
    if (flagNumber < 1 || flagNumber > world::MaxBattleFlags) return;
    auto& table = FlagPalettes();
    free_palette(table[size_t(flagNumber)]);
    // Higher numbers move down by one: after flag 2 is freed, the palette of flag 3 answers for 2.
    // The flags themselves must be renumbered the same way, or they would show each other's
    // colours.
    for (size_t i = size_t(flagNumber); i < size_t(world::MaxBattleFlags); ++i) table[i] = table[i + 1];
    // Its pointer was moved one place down; left here as well, one palette would have two owners.
    table[size_t(world::MaxBattleFlags)] = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Shared tables

const std::array<std::string_view, ProjectileKinds> ProjectilePaletteSets = {
    "efects\\missiles\\projektil_w-r-srock", "efects\\missiles\\projektil_w-u-srock",
    "efects\\missiles\\projektil_w-u-rocket", "efects\\missiles\\projektil_w-r-rocket",
    "efects\\missiles\\projektil_w-a-rocket"};

void prepare_projectile_palettes() {
    SharedTables& t = CurrentShared();
    // The order of ProjectilePaletteSets fixes the kind numbers: kind 1 is its first name.
    for (size_t kind = 0; kind < ProjectilePaletteSets.size(); ++kind) {
        auto& sides = t.projectiles[kind];
        for (size_t side = 1; side < sides.size(); ++side) free_palette(sides[side]);
        const engine::AssetSlot* slot = engine::GeneralAsset(ProjectilePaletteSets[kind]);
        uint16_t* base = slot != nullptr ? slot->palette.get() : nullptr;
        // Side 0 is the loaded palette itself, tinted in place. It must not be freed, which is why
        // the loop above starts at side 1.
        sides[0] = base;
        if (base == nullptr) continue;
        FillRampSlot(base, 1, SideColor(0));
        for (int32_t side = 1; side <= world::MaxSide; ++side) {
            sides[size_t(side)] = copy_palette(base, "projectile");
            FillRampSlot(sides[size_t(side)], 1, SideColor(side));
        }
    }
}

// Kinds count from 1 and sides from 0.
const uint16_t* ProjectilePalette(int32_t kind, int32_t side) {
    if (kind < 1 || kind > ProjectileKinds || side < 0 || side > world::MaxSide) return nullptr;
    return CurrentShared().projectiles[size_t(kind - 1)][size_t(side)];
}

void prepare_cursor_palettes(int32_t cursorSlot) {
    if (cursorSlot < 1 || cursorSlot > engine::CursorSlots) return;
    SharedTables& t = CurrentShared();
    auto& tints = t.cursors[size_t(cursorSlot)];
    // Freed before the name is looked up, so a cursor slot that has become empty keeps no tints
    // from before.
    for (uint16_t*& p : tints) free_palette(p);
    const std::string& name = engine::GeneralAssetTables().cursorSlot[size_t(cursorSlot)];
    if (name.empty()) return;
    auto it = engine::GeneralAssetTables().byName.find(name);
    if (it == engine::GeneralAssetTables().byName.end() || !it->second.palette) return;
    for (size_t i = 0; i < tints.size(); ++i) {
        // The tint goes into a copy, so the cursor's loaded palette keeps its own colours.
        tints[i] = copy_palette(it->second.palette.get(), "cur " + std::to_string(i + 1));
        FillRampSlot(tints[i], 1, CursorTints[i]);
    }
}

const uint16_t* CursorPalette(int32_t cursorSlot, int32_t tint) {
    if (cursorSlot < 1 || cursorSlot > engine::CursorSlots || tint < 1 || tint > 4) return nullptr;
    return CurrentShared().cursors[size_t(cursorSlot)][size_t(tint - 1)];
}

// Column 4 is built first and then serves as the source for the other columns. Entry (1, 4) must
// come in as a fresh copy of the base, because it is desaturated in place and a second pass would
// fade it further.
void make_grass_palette_variants(GrassPaletteGrid& grid) {
    auto at = [&grid](int32_t r, int32_t c) -> uint16_t*& { return grid[size_t(r - 1)][size_t(c - 1)]; };
    uint16_t* base = at(4, 4);
    desaturate_palette(at(1, 4), 0.1, 0.3);
    // Rows 2 and 3 lead from the desaturated row 1 to the base: row 2 takes 0.5 of row 1, row 3
    // takes 0.25.
    for (int32_t r : {2, 3}) blend_palettes(at(r, 4), at(1, 4), base, (4 - r) / 4.0);
    // Rows 5 and 6 lead from the base to row 7, which is used as it comes in: row 5 takes 0.75 of
    // the base, row 6 takes 0.5.
    for (int32_t r : {5, 6}) blend_palettes(at(r, 4), base, at(7, 4), (8 - r) / 4.0);
    // The percent is 100 + 8 x (column - 4), from 76 in column 1 to 124 in column 7.
    static constexpr std::array<std::pair<int32_t, int32_t>, 6> Columns = {
        std::pair{1, 76}, std::pair{2, 84}, std::pair{3, 92}, std::pair{5, 108}, std::pair{6, 116}, std::pair{7, 124}};
    for (int32_t r = 1; r <= 7; ++r)
        for (const auto& [c, percent] : Columns) scale_palette(at(r, c), at(r, 4), percent);
    // The steps above change entries 0..255, so the fog halves are made at the end.
    for (auto& row : grid)
        for (uint16_t* p : row) engine::MakeFogPalette(p);
}

void prepare_grass_palettes() {
    // The composed ground holds pixels of the old palettes.
    DropGroundCache();
    SharedTables& t = CurrentShared();
    engine::GeneralAssets& tables = engine::GeneralAssetTables();
    for (int32_t type = 1; type <= world::GrassCount && type <= world::MaxGrassType; ++type) {
        const world::tdefgrasstype& rules = world::DefGrass.type[size_t(type)];
        const std::string typeName = world::PickLanguageText(rules.name);
        for (int32_t state = 1; state <= 2; ++state) {
            std::vector<engine::AssetSlot>& variants = tables.grass[size_t(type)][size_t(state - 1)];
            const char* between = state == 1 ? ": " : ", trampled: ";
            for (size_t v = 0; v < variants.size(); ++v) {
                uint16_t* base = variants[v].palette.get();
                if (base == nullptr) continue;
                const int32_t variant = int32_t(v + 1);
                // A variant beyond the list of names uses the last one: index 3 with two names
                // takes index 1.
                const std::string& pictureName = state == 1 ? rules.untrampled[std::min(v, rules.untrampled.size() - 1)]
                                                            : rules.trampled[std::min(v, rules.trampled.size() - 1)];
                const std::string stem = typeName + between + pictureName + " (";
                // Must come before the copies below, which take whatever the base holds at that
                // moment.
                engine::RestorePaletteProfile(base);
                engine::RegisterPalette(base, engine::PaletteGrass, 4, stem + "4)", variant);
                GrassPaletteGrid& grid = t.grass[{type, state, variant}];
                // The centre is borrowed from the asset tables, which is why FreeGrid skips it.
                grid[3][3] = base;
                for (int32_t r = 1; r <= 7; ++r)
                    for (int32_t c = 1; c <= 7; ++c) {
                        if (r == 4 && c == 4) continue;
                        uint16_t*& p = grid[size_t(r - 1)][size_t(c - 1)];
                        // Existing palettes are refilled in place, so pointers in use stay good.
                        // Either way the entry starts as the base, as make_grass_palette_variants
                        // needs.
                        if (p == nullptr)
                            p = copy_palette(base, "grass");
                        else
                            copy_palette_into(p, base);
                        // Column 4 is registered under its row number; the other columns are
                        // scaled from it and are not registered here.
                        if (c == 4)
                            engine::RegisterPalette(p, engine::PaletteGrass, r, stem + std::to_string(r) + ")",
                                                    variant);
                    }
                make_grass_palette_variants(grid);
            }
        }
    }
}

const GrassPaletteGrid* GrassPalettes(int32_t grassType, int32_t state, int32_t variant) {
    SharedTables& t = CurrentShared();
    auto it = t.grass.find({grassType, state, variant});
    return it == t.grass.end() ? nullptr : &it->second;
}

void reprepare_all_palettes() {
    DropGroundCache();
    const int32_t count = int32_t(engine::RegisteredPalettes().size());
    // Comes before the objects, whose palettes are copies of loaded ones and would otherwise be
    // made from the old colours.
    for (int32_t i = 0; i < count; ++i) engine::ApplyPaletteProfile(i);
    for (world::tmapobject& object : world::TableObjects()) {
        if (auto* human = world::As<world::tclovek>(&object))
            priprav_paletu_pro_cloveka(*human);
        else if (auto* vehicle = world::As<world::tvehicle>(&object))
            priprav_paletu_pro_vozidlo(*vehicle);
        else if (auto* building = world::As<world::tbuilding>(&object))
            priprav_paletu_pro_budovu(*building);
    }
}

// Clearing the record table frees its palettes through the ObjectPalettes destructor. The corpse
// map and the flag array hold plain pointers, so theirs are freed one by one.
void FreeSpritePalettes() {
    RecordPalettes().clear();
    for (auto& [corpse, palette] : CorpsePalettes()) free_palette(palette);
    CorpsePalettes().clear();
    for (uint16_t*& p : FlagPalettes()) free_palette(p);
    FreeShared();
}

}  // namespace render
