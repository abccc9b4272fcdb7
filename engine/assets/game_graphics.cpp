/*
 * Fills the table of general assets for a mission. LoadGameGraphics empties the general and
 * per-object tables, then runs one loader per group of assets. Most loads pass through small
 * helpers that turn an edition-free name into the current edition's name, claim the slot of that
 * name and load into it; some groups then derive or recolour palettes from the slots just filled.
 * Grass keeps its slots in a table of its own, outside the names. GeneralAsset translates names
 * the same way, so callers ask with the strings used here.
 */
#include "engine/assets/game_graphics.h"

#include <algorithm>
#include <cstring>

#include "core/edition.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/pixel_format.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"
#include "world/rules_grass.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"

namespace engine {

namespace {

// The folder of the edition: GraphicsFolder of the first component of "misc\box1", then the rest. A name without a
// folder stands as it is.
std::string InEditionFolder(std::string_view name) {
    // Only the part before the first backslash is replaced: "efects\ohen\obl0" becomes the folder
    // for "efects" followed by "ohen\obl0".
    const size_t slash = name.find('\\');
    if (slash == std::string_view::npos) return std::string(name);
    return GraphicsFolder(name.substr(0, slash)) + std::string(name.substr(slash + 1));
}

// Gives 7 as "07" and 29 as "29". Only the last two digits survive, and n must not be negative.
std::string TwoDigitNumber(int32_t n) {
    return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10);
}

// One general asset: its slot, made (and its name listed) on first use.
AssetSlot& GeneralSlot(const std::string& name) {
    // A std::map does not move its elements, so the returned reference stays good while further
    // names are added. Asking again for a known name gives the same slot and leaves the order list
    // alone.
    GeneralAssets& tables = GeneralAssetTables();
    auto [it, added] = tables.byName.try_emplace(name);
    if (added) tables.order.push_back(name);
    return it->second;
}

// Differs from the helpers below only in the loader called. This one and SetZ fill a set and its
// palette, SetZS a shadow as well, and SetA and SetFile the set alone, so palette work can only
// follow the first three.
AssetSlot& SetX(std::string_view editionFree) {
    const std::string name = InEditionFolder(editionFree);
    AssetSlot& slot = GeneralSlot(name);
    LoadPicSetX(name, slot.set, slot.palette);
    return slot;
}

AssetSlot& SetZ(std::string_view editionFree) {
    const std::string name = InEditionFolder(editionFree);
    AssetSlot& slot = GeneralSlot(name);
    LoadPicSetZ(name, slot.set, slot.palette, false);
    return slot;
}

AssetSlot& SetZS(std::string_view editionFree) {
    const std::string name = InEditionFolder(editionFree);
    AssetSlot& slot = GeneralSlot(name);
    LoadPicSetZS(name, slot.set, slot.palette, slot.shadow);
    return slot;
}

AssetSlot& SetA(std::string_view editionFree) {
    const std::string name = InEditionFolder(editionFree);
    AssetSlot& slot = GeneralSlot(name);
    LoadPicSetA(name, slot.set, false);
    return slot;
}

// A set named with its extension (or, for the explosions, named as the rules give it).
AssetSlot& SetFile(std::string_view editionFree) {
    const std::string name = InEditionFolder(editionFree);
    AssetSlot& slot = GeneralSlot(name);
    LoadPicSetFile(name, slot.set);
    return slot;
}

// A numbered series "prefix" + n + ".gma" for n = 0, 1, ...: it stops at the first file missing and after eight.
int32_t LoadSeries(const std::string& prefix) {
    // With files 0, 1 and 3 present the result is 2: file 2 is missing, and file 3 is never tried.
    // The count is thus also the number of consecutive files from 0 that a user may ask for.
    int32_t count = 0;
    while (count < MaxSeriesFiles) {
        const std::string name = InEditionFolder(prefix + std::to_string(count) + ".gma");
        AssetSlot& slot = GeneralSlot(name);
        LoadPicSetFile(name, slot.set);
        // The slot had to be claimed before the load could show that the file is missing, so it is
        // taken back here. pop_back removes the right name only because GeneralSlot has just
        // appended it, which needs a series name not listed before. The slot reference is dead
        // after the erase.
        if (!slot.set->Loaded()) {
            GeneralAssets& tables = GeneralAssetTables();
            tables.byName.erase(name);
            tables.order.pop_back();
            break;
        }
        ++count;
    }
    return count;
}

// Several steps use the result of the load just before them, so a set and its palette call belong
// together. The two series counts are kept because the number of files is only found out while
// loading.
void LoadMiscellaneous() {
    GeneralAssets& tables = GeneralAssetTables();
    AssetSlot& figures = GeneralSlot(InEditionFolder("people\\figurky2"));
    EnsurePicSetZ(InEditionFolder("people\\figurky2"), figures.set, figures.palette, false);
    AssetSlot& sada = GeneralSlot(InEditionFolder("people\\sada"));
    EnsurePicSetZ(InEditionFolder("people\\sada"), sada.set, sada.palette, false);
    // Entry 3 in four colours: the palette itself and three copies of it.
    static constexpr uint32_t SadaColors[4] = {0xD0D0D0, 0xFFD0D0, 0xD0FFFF, 0xD0D0FF};
    // Without a loaded palette the three copies stay empty. Otherwise copy i takes colour i + 1
    // and the original takes colour 0, so copy 0 gets 0xFFD0D0 and copy 2 gets 0xD0D0FF.
    if (uint16_t* original = sada.palette.get()) {
        for (size_t i = 0; i < tables.sadaCopies.size(); ++i) {
            // A palette here is 512 entries of 16 bits, 1024 bytes. The new array is handed to its
            // table entry by Adopt and is not deleted here.
            uint16_t* copy = new uint16_t[512];
            std::memcpy(copy, original, 512 * sizeof(uint16_t));
            copy[3] = ColorRefToPixel(SadaColors[i + 1]);
            tables.sadaCopies[i].Adopt(copy);
        }
        original[3] = ColorRefToPixel(SadaColors[0]);
    }
    for (int32_t n = 2; n <= 9; ++n) SetFile("misc\\vlnky\\vlnka_" + std::to_string(n) + ".gmq");
    SetFile("misc\\vlnky_clovicka.gma");
    tables.timeLapserCount = LoadSeries("efects\\lapser\\time_lapser_");
    tables.sibcontCount = LoadSeries("efects\\sibcont\\sibcont_");
    for (const char* box : {"misc\\box1", "misc\\box2", "misc\\box3", "misc\\art1", "misc\\art2", "misc\\art3",
                            "misc\\art4", "misc\\art5"})
        MakeFogPalette(SetZ(box).palette.get());
    SetX("misc\\b-dummy");
    MakeRedGreenPalettes(SetX("misc\\b-enter").palette.get());
    MakeFogPalette(SetZ("misc\\vlajka-vlajka").palette.get());
    MakeFogPalette(SetZ("misc\\vlajka-zerd").palette.get());
    AssetSlot& kavra = SetZ("misc\\vlajka-kavra");
    MakeFogPalette(kavra.palette.get());
    // The flag cloth is recoloured in its own palette with the colour the rules give side 3, after
    // its fog palette has been made. A palette that did not load is left out.
    if (kavra.palette) fill_color_ramp(kavra.palette.get(), 1, 24, 1.0, world::DefSides.side[3].color);
    for (int32_t n = 0; n <= 2; ++n) SetA("efects\\ohen\\obl" + std::to_string(n));
    SetA("efects\\ohen\\plamen");
    for (int32_t n = 1; n <= 4; ++n) SetZ("misc\\crew" + std::to_string(n));
    SetA("misc\\textiky");
    for (int32_t n = 1; n <= 4; ++n) {
        const std::string number = std::to_string(n);
        SetZS("people\\opicak-box" + number);
        // Each of the four box numbers is combined with the six carriers, besides the ape's own
        // set, which makes 28 sets, each with a shadow.
        for (const char* carrier :
             {"u-m-eng-box", "u-f-eng-box", "a-m-eng-box", "a-f-eng-box", "r-m-eng-box", "r-f-eng-box"})
            SetZS(std::string("people\\") + carrier + number);
    }
    for (const char* crater : {"craters_rocket", "craters_car", "craters_building_small", "craters_building_big"})
        SetA(std::string("efects\\craters\\") + crater);
    SetA("misc\\vlajka");
    SetA("efects\\lasers\\dlaser");
    SetFile("efects\\warp\\warp2.gmt");
}

// Fire kinds without a symbol are skipped, while explosion names are used as the rules give them,
// extension included. The last series is a fixed run of thirty files, "sib_new_00" to
// "sib_new_29", without the stop at a missing file that LoadSeries has.
void LoadFiresAndExplosions() {
    for (int32_t kind = 1; kind <= world::MaxFireSymbol; ++kind) {
        const std::string& name = world::DefVehicles.fireSymbol[size_t(kind)];
        if (!name.empty()) SetA("efects\\fires\\" + name);
    }
    for (int32_t kind = 1; kind <= world::ExplosionCount && kind <= world::MaxExplosion; ++kind)
        SetFile("efects\\explosions\\" + world::DefExplosions[size_t(kind)].name);
    for (int32_t n = 0; n <= 29; ++n) SetFile("efects\\sib\\sib_new_" + TwoDigitNumber(n) + ".gma");
}

void LoadProjectiles() {
    const std::string missiles = "efects\\missiles\\";
    SetZ(missiles + "projektil_bazooka_us");
    SetFile(missiles + "projektil_end.gma");
    for (const char* name : {"projektil_us", "projektil_ar", "projektil_ru", "projektil_mortar", "projektil_balista",
                             "projektil_w-r-srock", "projektil_w-u-srock"})
        SetZ(missiles + name);
    SetA(missiles + "projektil_srock_start");
    SetA(missiles + "projektil_srock_end");
    for (const char* name : {"projektil_w-u-rocket", "projektil_w-r-rocket", "projektil_w-a-rocket"})
        SetZ(missiles + name);
    // Comes after the last SetZ of the projectiles, once all the sets that bring palettes are
    // loaded. The sets loaded below it have no palette.
    prepare_projectile_palettes();
    SetFile(missiles + "oblacky.gma");
    SetFile(missiles + "plamenomet.gma");
    // The muzzle flashes of the humans' attacks, by flash set number.
    for (int32_t n = 1; n <= 4; ++n) SetA("efects\\flash\\flash_" + std::to_string(n));
}

// Slot numbers start at 1 while the name list starts at 0, so "default" lands in slot 1 and slot 0
// stays empty. The list must not grow beyond CursorSlots names, because the index is not checked
// here.
void LoadCursors() {
    GeneralAssets& tables = GeneralAssetTables();
    for (std::string& slot : tables.cursorSlot) slot.clear();
    for (const char* marker : {"misc\\kliknahex_g", "misc\\kliknahex_r", "misc\\kliknahex_y"}) SetA(marker);
    const std::vector<std::string>& cursors = CursorNames();
    for (size_t i = 0; i < cursors.size(); ++i) {
        const std::string editionFree = "cursors\\" + cursors[i];
        SetX(editionFree);
        // Keeps the name with the edition's folder already in it, which is the key of byName. It
        // is not the edition-free form that GeneralAsset expects.
        tables.cursorSlot[i + 1] = InEditionFolder(editionFree);
    }
    // Runs over all 100 slots, including those without a cursor, and only after every name is in
    // place.
    for (int32_t slot = 1; slot <= CursorSlots; ++slot) prepare_cursor_palettes(slot);
}

// The logos and the talk sign carry no palette, while the selection marks are loaded together with
// theirs.
void LoadLogosAndMarks() {
    for (const char* logo :
         {"sib",     "ropa",    "lab",     "mech",    "mina",   "mina_remote", "exten",    "teleportexit", "teleport",
          "power_0", "power_1", "power_2", "power_3", "benzin", "area_0",      "area_1",   "area_2",       "area_3",
          "area_4",  "auto",    "remote",  "weapon",  "ape",    "biodetect",   "sibdetect"})
        SetA(std::string("misc\\loga\\logo_") + logo);
    for (const char* mark : {"ramecky", "hp_lidi", "hp_auta", "hp_budovy", "naklad"})
        SetX(std::string("misc\\selekce\\") + mark);
    SetA("misc\\talk");
    SetX("misc\\selekce\\partner");
}

// Every grass variant loads its picture into a slot of its own: two grass types naming one picture each keep their
// own base palette with its registration.
void LoadGrass() {
    // These slots are not entered in byName or in the order list, so GeneralAsset does not find
    // them; they are reached by type, state and variant.
    GeneralAssets& tables = GeneralAssetTables();
    for (int32_t type = 1; type <= world::GrassCount && type <= world::MaxGrassType; ++type) {
        const world::tdefgrasstype& grass = world::DefGrass.type[size_t(type)];
        const std::string typeName = world::PickLanguageText(grass.name);
        // Adds one slot at the end of the list for this type and state, then loads and registers
        // it. The slot reference is used only within the call, since the next emplace_back may
        // move the list. A type "Meadow" with the trampled picture "g1" is registered as "Meadow,
        // trampled: g1 (4)".
        auto load = [&](int32_t state, const std::string& pictureName, int32_t variant, const char* between) {
            const std::string name = GraphicsFolder("grass") + pictureName;
            AssetSlot& slot = tables.grass[size_t(type)][size_t(state)].emplace_back();
            LoadPicSetZ(name, slot.set, slot.palette, false);
            RegisterPalette(slot.palette.get(), PaletteGrass, 4, typeName + between + pictureName + " (4)", variant);
        };
        // The variant number counts from 1 and the stored slot from 0, so variant n ends up at
        // index n - 1 in the list, the same index as its name in the rules.
        for (int32_t n = 1; n <= grass.untrampledCount && n <= world::MaxGrassPictures; ++n)
            load(0, grass.untrampled[size_t(n - 1)], n, ": ");
        for (int32_t n = 1; n <= grass.trampledCount && n <= world::MaxGrassPictures; ++n)
            load(1, grass.trampled[size_t(n - 1)], n, ", trampled: ");
    }
}

}  // namespace

// Made on the first call and kept until the program ends. LoadGameGraphics replaces the contents
// in place, so a reference to the table lasts longer than one to a slot.
GeneralAssets& GeneralAssetTables() {
    static GeneralAssets tables;
    return tables;
}

// The position in this list is the cursor's slot number, so a name put in the middle shifts every
// later cursor. New names belong at the end.
const std::vector<std::string>& CursorNames() {
    static const std::vector<std::string> names = {"default",
                                                   "attack",
                                                   "move",
                                                   "heal",
                                                   "RepairVehicle",
                                                   "StandBy",
                                                   "build",
                                                   "LayMine",
                                                   "RepairBuilding",
                                                   "Enter",
                                                   "infect",
                                                   "tame",
                                                   "refuel",
                                                   "TameAnimal",
                                                   "Patrol",
                                                   "PushVehicle",
                                                   "Collect",
                                                   "Move-UnpassableTerrain",
                                                   "SelectTarget",
                                                   "PlaceTeleportExit",
                                                   "EnterTeleport",
                                                   "FollowUnit",
                                                   "PlaceHCamera",
                                                   "ZkazAldurit",
                                                   "Select",
                                                   "SelectBuilding",
                                                   "SelectVehicle",
                                                   "SelectHuman",
                                                   "SelectMaterial",
                                                   "attack-default",
                                                   "heal-default",
                                                   "RepairVehicle-default",
                                                   "build-default",
                                                   "refuel-default",
                                                   "Enter-default",
                                                   "Move-default",
                                                   "RepairBuilding-default",
                                                   "TameAnimal-default",
                                                   "Tame-default",
                                                   "Patrol-default",
                                                   "PushVehicle-default",
                                                   "Collect-default",
                                                   "FollowUnit-default",
                                                   "EnterTeleport-default",
                                                   "Default-CenterOnUnit",
                                                   "Load-Default",
                                                   "Unload-Default",
                                                   "Transport-Default",
                                                   "UnpassableTerrain-Default",
                                                   "Clock"};
    return names;
}

void LoadGameGraphics() {
    // The scratch layer "tmp veh" of earlier versions is not made: nothing draws on it.
    BumpAssetTablesGeneration();
    // Destroys every slot, so pointers obtained earlier from GeneralAsset or ObjectSprite are
    // invalid from here on. The per-object sprites are only cleared, not loaded again, and their
    // loaders have to run anew for the objects of the mission.
    GeneralAssetTables() = GeneralAssets{};
    ObjectSpriteTable().clear();
    LoadMiscellaneous();
    LoadFiresAndExplosions();
    LoadProjectiles();
    LoadCursors();
    LoadLogosAndMarks();
    LoadGrass();
}

// Looks up without creating a slot for an unknown name. The name must have the form used at
// loading: "misc\box1" without an extension, but "misc\vlnky_clovicka.gma" with one, since SetFile
// keeps it in the key. A slot found shows that the name was asked for; whether pictures are there
// is for its set to tell.
const AssetSlot* GeneralAsset(std::string_view editionFreeName) {
    const GeneralAssets& tables = GeneralAssetTables();
    auto it = tables.byName.find(InEditionFolder(editionFreeName));
    return it == tables.byName.end() ? nullptr : &it->second;
}

}  // namespace engine
