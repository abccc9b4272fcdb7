/*
 * Tests how pictures and palettes get into the asset tables, using a pack held in memory. A test
 * puts made-up files under the names the loaders should build, fills the rules globals it needs,
 * and runs a loader. It then compares the names looked up, in order and with the misses, with a
 * list written out by hand, or inspects the table slots and the registered palettes. The rules are
 * globals that the base fixture leaves alone, so tests that change them put them back or zero
 * their counts at the end. No edition is chosen except in one test, and the folders expected by
 * default are the "_small" ones.
 */
#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/text_sources.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/rules_effects.h"
#include "world/rules_grass.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"

namespace engine {
namespace {

// A game pack in memory that lists every name asked of it.
class AssetPackTest : public ::testing::Test {
protected:
    // The reader captures this fixture and replaces the real pack for the whole process. The asset
    // tables and colour profiles are process-wide too, so they start afresh here: a set or palette
    // left by an earlier test would change which names are asked for and what is registered.
    void SetUp() override {
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            // The name is noted before the search, so a miss is listed as well. Most tests rely on
            // this, as they expect lookups of files they did not put there.
            asked.emplace_back(name);
            auto it = files.find(std::string(name));
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
        ResetColorProfiles();
        ResetPicSetUnit();
        StartAssetTables();
    }
    // The text sources are reset along with the tables because the reader installed in SetUp
    // points into this object, which is about to go away.
    void TearDown() override {
        FreeAssetTables();
        ResetColorProfiles();
        core::ResetTextSources();
    }
    // A set of `frames` empty frames.
    void PutSet(const std::string& name, char letter, int32_t frames) {
        // The key is the full name as the reader receives it, edition folder and extension
        // included. The letter given to the file builder has to fit the extension, 'Z' for .gmz
        // and 'A' for .gma.
        files[name] = fixtures::SetFile(letter, std::vector<fixtures::SetFrame>(size_t(frames)));
    }
    // 512 bytes make 256 two-byte colours, all equal. The tests look only at whether a palette was
    // loaded and registered, not at its colours.
    void PutPalette(const std::string& name) { files[name] = std::vector<uint8_t>(512, 0x11); }

    // Pack contents by full name; a name not in here reads as absent.
    std::map<std::string, std::vector<uint8_t>> files;
    // Names in the order they were asked for, repeats kept. A test clears it to watch only the
    // calls that follow.
    std::vector<std::string> asked;
};

// An Ensure call returns true only when it filled the variable with a loaded set, and a variable
// that holds something already ends the call before any lookup.
TEST_F(AssetPackTest, EnsureLoadsOnceAndAFilledVariableReadsNothing) {
    PutSet("misc_small\\a.gmz", 'Z', 2);
    PutPalette("misc_small\\a.p16");
    std::unique_ptr<TPicSet> set;
    OwnedPalette palette;
    EXPECT_TRUE(EnsurePicSetZ("misc_small\\a", set, palette, false));
    EXPECT_TRUE(palette);
    // From here on a single lookup would show, so the three calls below must decide from the
    // filled variable alone.
    asked.clear();
    EXPECT_FALSE(EnsurePicSetZ("misc_small\\a", set, palette, false));
    EXPECT_FALSE(EnsurePicSet("misc_small\\a", set, palette));
    // The shadow is null, yet it is not fetched: the filled main set decides for the whole call.
    std::unique_ptr<TPicSet> shadow;
    EXPECT_FALSE(EnsurePicSetZS("misc_small\\a", set, palette, shadow));
    EXPECT_TRUE(asked.empty());
    // A missing set fills the variable with an empty set: false, and not asked for again.
    std::unique_ptr<TPicSet> missing;
    // With no set in the pack the palette stays null too, while the set variable holds an unloaded
    // object. Callers therefore have to test Loaded(), not just the pointer.
    OwnedPalette none;
    EXPECT_FALSE(EnsurePicSet("misc_small\\b", missing, none));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->Loaded());
    EXPECT_FALSE(none);
}

// The pack is empty, so every lookup misses, and a missing set does not keep its palette or shadow
// from being asked for.
TEST_F(AssetPackTest, LoadersAddTheirExtensionsAndNoNameLoadsNothing) {
    std::unique_ptr<TPicSet> set, shadow;
    OwnedPalette palette;
    // The last argument set to true asks for a .fst before the set itself; LoadPicSetA below does
    // the same, and LoadPicSetS with false goes straight to the .gms.
    LoadPicSetZ("n", set, palette, true);
    LoadPicSetX("n", set, palette);
    LoadPicSetA("n", set, true);
    LoadPicSetS("n", shadow, false);
    LoadPicSetZS("n", set, palette, shadow);
    EXPECT_EQ(asked, (std::vector<std::string>{"n.fst", "n.gmz", "n.p16", "n.gmx", "n.p16", "n.fst", "n.gma", "n.gms",
                                               "n.gmz", "n.p16", "n.gms"}));
    asked.clear();
    // An empty name leaves all three variables null and must not turn into lookups of bare
    // extensions such as ".gmz".
    LoadPicSetZS("", set, palette, shadow);
    EXPECT_FALSE(set);
    EXPECT_FALSE(shadow);
    EXPECT_FALSE(palette);
    EXPECT_TRUE(asked.empty());
}

// Open-ended series are probed one number at a time until a miss or the limit, whereas the sib_new
// pictures are a fixed list from 00 to 29.
TEST_F(AssetPackTest, SeriesStopAtTheFirstGapAndAldurIsNumberedWithTwoDigits) {
    // Number 3 is left out on purpose: 0, 1 and 2 load, 3 misses and ends the series, so the count
    // is 3 although number 4 exists.
    for (int n : {0, 1, 2, 4}) PutSet("efects_small\\lapser\\time_lapser_" + std::to_string(n) + ".gma", 'A', 1);
    // Ten files stand in the pack, two more than the limit, so the series must end by the limit
    // and not by a miss.
    for (int n = 0; n < 10; ++n) PutSet("efects_small\\sibcont\\sibcont_" + std::to_string(n) + ".gma", 'A', 1);
    LoadGameGraphics();
    const GeneralAssets& tables = GeneralAssetTables();
    EXPECT_EQ(tables.timeLapserCount, 3);
    EXPECT_EQ(tables.sibcontCount, 8);  // never more than eight
    for (int n = 0; n < 3; ++n) {
        // GeneralAsset takes the name without the edition suffix and finds the entry stored under
        // "efects_small".
        const AssetSlot* slot = GeneralAsset("efects\\lapser\\time_lapser_" + std::to_string(n) + ".gma");
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->set->Loaded());
    }
    EXPECT_FALSE(GeneralAsset("efects\\lapser\\time_lapser_3.gma"));
    EXPECT_FALSE(GeneralAsset("efects\\lapser\\time_lapser_4.gma"));
    // A zero count here shows that the probing stopped at the miss of number 3; it would be 1 if
    // the loader went on past gaps.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "efects_small\\lapser\\time_lapser_4.gma"), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "efects_small\\sibcont\\sibcont_8.gma"), 0);
    // None of these files exists, yet each is asked for exactly once, so a miss does not end this
    // list as it ends a series.
    for (const char* name : {"efects_small\\sib\\sib_new_00.gma", "efects_small\\sib\\sib_new_09.gma",
                             "efects_small\\sib\\sib_new_29.gma"})
        EXPECT_EQ(std::count(asked.begin(), asked.end(), name), 1) << name;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "efects_small\\sib\\sib_new_30.gma"), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "efects_small\\sib\\sib_new_0.gma"), 0);
}

// The sets LoadGameGraphics asks for, in order, as the list of the mission's general graphics gives them.
TEST_F(AssetPackTest, GameGraphicsAskForTheListedSetsInOrder) {
    // Cleared first, so that just symbols 1 and 3 are set. The empty one between them must be
    // passed over without a lookup and without ending the list.
    world::DefVehicles.fireSymbol = {};
    world::DefVehicles.fireSymbol[1] = "fire_small";
    world::DefVehicles.fireSymbol[3] = "smoke";
    world::DefExplosions[1].name = "expl_small";
    world::ExplosionCount = 1;
    world::GrassCount = 1;
    // The registered name is taken from the E(...) part, so "Meadow" is what shows up below.
    world::DefGrass.type[1].name = "C(Louka)E(Meadow)";
    world::DefGrass.type[1].untrampledCount = 1;
    world::DefGrass.type[1].untrampled[0] = "g1";
    world::DefGrass.type[1].trampledCount = 1;
    world::DefGrass.type[1].trampled[0] = "t1";
    // The grass files are the only ones in the pack. All other lookups miss, which changes nothing
    // in the fixed lists but ends each open series after its number 0.
    PutSet("grass_small\\g1.gmz", 'Z', 1);
    PutPalette("grass_small\\g1.p16");
    PutSet("grass_small\\t1.gmz", 'Z', 1);
    PutPalette("grass_small\\t1.p16");
    LoadGameGraphics();

    std::vector<std::string> want;
    // Each helper adds the lookups of one loader kind in the loader's own order: a .gmz or .gmx is
    // followed by its palette, and zs adds the shadow last. The file helper takes a complete name.
    auto z = [&](const std::string& n) { want.insert(want.end(), {n + ".gmz", n + ".p16"}); };
    auto x = [&](const std::string& n) { want.insert(want.end(), {n + ".gmx", n + ".p16"}); };
    auto zs = [&](const std::string& n) { want.insert(want.end(), {n + ".gmz", n + ".p16", n + ".gms"}); };
    auto a = [&](const std::string& n) { want.push_back(n + ".gma"); };
    auto file = [&](const std::string& n) { want.push_back(n); };
    z("people_small\\figurky2");
    z("people_small\\sada");
    for (const char* n : {"2", "3", "4", "5", "6", "7", "8", "9"})
        file(std::string("misc_small\\vlnky\\vlnka_") + n + ".gmq");
    file("misc_small\\vlnky_clovicka.gma");
    // One name each for the two series, because number 0 is missing and ends them at once.
    file("efects_small\\lapser\\time_lapser_0.gma");
    file("efects_small\\sibcont\\sibcont_0.gma");
    for (const char* n : {"box1", "box2", "box3", "art1", "art2", "art3", "art4", "art5"})
        z(std::string("misc_small\\") + n);
    x("misc_small\\b-dummy");
    x("misc_small\\b-enter");
    z("misc_small\\vlajka-vlajka");
    z("misc_small\\vlajka-zerd");
    z("misc_small\\vlajka-kavra");
    a("efects_small\\ohen\\obl0");
    a("efects_small\\ohen\\obl1");
    a("efects_small\\ohen\\obl2");
    a("efects_small\\ohen\\plamen");
    for (const char* n : {"1", "2", "3", "4"}) z(std::string("misc_small\\crew") + n);
    a("misc_small\\textiky");
    // The names interleave by number: all seven boxes of number 1, then those of number 2 and so
    // on. That is 4 * 7 = 28 sets with three lookups each, 84 names.
    for (const char* n : {"1", "2", "3", "4"}) {
        zs(std::string("people_small\\opicak-box") + n);
        for (const char* c : {"u-m-eng-box", "u-f-eng-box", "a-m-eng-box", "a-f-eng-box", "r-m-eng-box", "r-f-eng-box"})
            zs(std::string("people_small\\") + c + n);
    }
    a("efects_small\\craters\\craters_rocket");
    a("efects_small\\craters\\craters_car");
    a("efects_small\\craters\\craters_building_small");
    a("efects_small\\craters\\craters_building_big");
    a("misc_small\\vlajka");
    a("efects_small\\lasers\\dlaser");
    file("efects_small\\warp\\warp2.gmt");
    // Symbols 1 and 3 of the rules, next to each other, as the empty symbol 2 asks for nothing.
    a("efects_small\\fires\\fire_small");
    a("efects_small\\fires\\smoke");
    // The explosion name from the rules is looked up with no extension added.
    file("efects_small\\explosions\\expl_small");
    for (const char* n : {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14",
                          "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"})
        file(std::string("efects_small\\sib\\sib_new_") + n + ".gma");
    const std::string m = "efects_small\\missiles\\";
    z(m + "projektil_bazooka_us");
    file(m + "projektil_end.gma");
    for (const char* n : {"projektil_us", "projektil_ar", "projektil_ru", "projektil_mortar", "projektil_balista",
                          "projektil_w-r-srock", "projektil_w-u-srock"})
        z(m + n);
    a(m + "projektil_srock_start");
    a(m + "projektil_srock_end");
    z(m + "projektil_w-u-rocket");
    z(m + "projektil_w-r-rocket");
    z(m + "projektil_w-a-rocket");
    file(m + "oblacky.gma");
    file(m + "plamenomet.gma");
    for (const char* n : {"flash_1", "flash_2", "flash_3", "flash_4"}) a(std::string("efects_small\\flash\\") + n);
    a("misc_small\\kliknahex_g");
    a("misc_small\\kliknahex_r");
    a("misc_small\\kliknahex_y");
    for (const char* n : {"default",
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
                          "Clock"})
        x(std::string("cursors_small\\") + n);
    for (const char* n :
         {"sib",     "ropa",    "lab",     "mech",    "mina",   "mina_remote", "exten",    "teleportexit", "teleport",
          "power_0", "power_1", "power_2", "power_3", "benzin", "area_0",      "area_1",   "area_2",       "area_3",
          "area_4",  "auto",    "remote",  "weapon",  "ape",    "biodetect",   "sibdetect"})
        a(std::string("misc_small\\loga\\logo_") + n);
    for (const char* n : {"ramecky", "hp_lidi", "hp_auta", "hp_budovy", "naklad"})
        x(std::string("misc_small\\selekce\\") + n);
    a("misc_small\\talk");
    x("misc_small\\selekce\\partner");
    // Grass comes last, for each type the untrampled pictures before the trampled ones.
    z("grass_small\\g1");
    z("grass_small\\t1");
    // Both lists are compared whole, so a lookup that is added, dropped, doubled or moved fails
    // the test. A new general graphic needs its names inserted above at the place where it is
    // loaded.
    EXPECT_EQ(asked, want);

    // Only the two grass palettes were found, so they alone are registered. Both carry the same
    // three numbers, and the name is what tells the trampled variant from the other.
    std::vector<std::string> grass;
    for (const TPaletteRegistration& r : RegisteredPalettes())
        grass.push_back(std::to_string(r.kind) + "/" + std::to_string(r.subKind) + "/" + std::to_string(r.index) + " " +
                        r.name);
    EXPECT_EQ(grass, (std::vector<std::string>{"2/4/1 Meadow: g1 (4)", "2/4/1 Meadow, trampled: t1 (4)"}));
    // Zeroed counts keep these entries out of the graphics that later tests load.
    world::GrassCount = 0;
    world::ExplosionCount = 0;
    world::DefVehicles.fireSymbol = {};
}

// Two grass types naming one picture: each variant has a set and a palette of its own, and each palette keeps its
// registration under its own type's name.
TEST_F(AssetPackTest, AGrassPictureOfTwoTypesKeepsBothRegistrations) {
    world::GrassCount = 2;
    for (int32_t type : {1, 2}) {
        // The type is emptied first because an earlier test may have left pictures in it.
        world::DefGrass.type[size_t(type)] = {};
        world::DefGrass.type[size_t(type)].untrampledCount = 1;
        world::DefGrass.type[size_t(type)].untrampled[0] = "shared";
    }
    world::DefGrass.type[1].name = "E(Meadow)";
    world::DefGrass.type[2].name = "E(Marsh)";
    world::DefGrass.type[2].trampledCount = 1;
    world::DefGrass.type[2].trampled[0] = "shared";
    PutSet("grass_small\\shared.gmz", 'Z', 1);
    PutPalette("grass_small\\shared.p16");
    LoadGameGraphics();
    const GeneralAssets& tables = GeneralAssetTables();
    std::vector<std::string> registered;
    // Type 1 has one variant and type 2 has two, so three registrations are expected from a single
    // picture file.
    for (const TPaletteRegistration& r : RegisteredPalettes()) {
        if (r.kind == PaletteGrass) registered.push_back(r.name);
    }
    EXPECT_EQ(registered,
              (std::vector<std::string>{"Meadow: shared (4)", "Marsh: shared (4)", "Marsh, trampled: shared (4)"}));
    // The first index is the grass type, the second is 0 for untrampled and 1 for trampled, and
    // the map key is the picture's number within that list.
    const AssetSlot* variants[] = {&tables.grass[1][0].at(0), &tables.grass[2][0].at(0), &tables.grass[2][1].at(0)};
    for (const AssetSlot* slot : variants) {
        ASSERT_TRUE(slot->set && slot->set->Loaded());
        ASSERT_TRUE(slot->palette);
    }
    // Separate palette objects matter because a shared one could be registered under one name
    // only, and the other types would lose theirs.
    EXPECT_NE(variants[0]->palette.get(), variants[1]->palette.get());
    EXPECT_NE(variants[1]->palette.get(), variants[2]->palette.get());
    world::GrassCount = 0;
    for (int32_t type : {1, 2}) world::DefGrass.type[size_t(type)] = {};
}

// A name without a folder is looked up as it stands.
TEST_F(AssetPackTest, AGeneralAssetNameWithoutAFolder) {
    GeneralAssets& tables = GeneralAssetTables();
    // Indexing creates empty slots, which is enough here: the test is about how names are turned
    // into keys, and nothing is loaded.
    tables.byName["box1"];
    tables.byName["box1_small\\box1"];
    EXPECT_EQ(GeneralAsset("box1"), &tables.byName["box1"]);
    // With a folder the key becomes "misc_small\\box1", which is not there. The lookup does not
    // fall back to the bare "box1".
    EXPECT_EQ(GeneralAsset("misc\\box1"), nullptr);
    // The suffix goes after the folder, not after the file name, although both read "box1" here.
    EXPECT_EQ(GeneralAsset("box1\\box1"), &tables.byName["box1_small\\box1"]);
}

// Gives classes 1 and 20 the same two body pictures for nation 2, so that they differ only in
// whether the frame count is checked. The changed rules are saved and put back around each test.
class HumanSpritesTest : public AssetPackTest {
protected:
    void SetUp() override {
        AssetPackTest::SetUp();
        saved = world::DefHuman.humanClass;
        for (int c : {1, 20}) {
            // The first symbol belongs to gender 1 and the second to gender 2.
            world::DefHuman.humanClass[size_t(c)].symbols[2] = {"ar_x1", "ar_x2"};
            // A body set needs six frames per animation, so 8 animations call for 48 frames.
            world::DefHuman.humanClass[size_t(c)].animCount = 8;
        }
    }
    void TearDown() override {
        // The rules go back before the base fixture frees the tables and drops the reader.
        world::DefHuman.humanClass = saved;
        AssetPackTest::TearDown();
    }
    decltype(world::DefHuman.humanClass) saved;
};

TEST_F(HumanSpritesTest, FrameCountCheckNamesEveryPart) {
    // One frame fewer than the 48 needed, the smallest difference the check has to notice.
    PutSet("people_small\\ar_x2.gmz", 'Z', 47);
    world::tclovek human;
    human.id = 12;
    human.humanClass = 1;
    human.nation = 2;
    human.gender = 2;
    human.headVariant = 3;
    try {
        LoadHumanSprites(human);
        FAIL() << "no exception";
    } catch (const EAssetException& e) {
        // The text is compared letter by letter, odd spelling and missing spaces included. It
        // names the unit, nation, class, gender and picture, then the count found against the
        // count needed.
        EXPECT_STREQ(e.what(), "unit:12 narod:2povolani:1pohlaqv:2 ar_x2.count=47 != 6*8(48)");
    }
    // Class 20 is not checked.
    human.humanClass = 20;
    // The same 47-frame set passes for this class. The two names looked for below, the third head
    // variant and the "-fal" set, may come from either load, since the list is not cleared between
    // them.
    EXPECT_NO_THROW(LoadHumanSprites(human));
    EXPECT_NE(std::find(asked.begin(), asked.end(), "people_small\\w-3head.gmz"), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "people_small\\ar_x2-fal.gmz"), asked.end());
}

// The edition in force at the time of the load decides the folder, "people_small" or "people". The
// pack is empty, and for the checked class 1 a missing body set raises no frame-count error.
TEST_F(HumanSpritesTest, EditionsReadTheirOwnFolders) {
    world::tclovek human;
    human.humanClass = 1;
    human.nation = 2;
    human.gender = 1;
    {
        core::ScopedEdition small(core::EditionKind::Small);
        LoadHumanSprites(human);
        EXPECT_EQ(asked.at(0), "people_small\\ar_x1.gmz");
    }
    // The tables are emptied so that the second load cannot be answered by slots of the first; the
    // list is cleared so that entry 0 is its first lookup.
    FreeAssetTables();
    asked.clear();
    {
        core::ScopedEdition full(core::EditionKind::Full);
        LoadHumanSprites(human);
        EXPECT_EQ(asked.at(0), "people\\ar_x1.gmz");
    }
}

TEST_F(AssetPackTest, VehicleRegistersEachPaletteOnce) {
    // A copy of the whole rules structure, put back at the end, since the test writes to several
    // of its tables.
    const auto savedVehicles = world::DefVehicles;
    world::DefVehicles.chassis[2] = {};
    world::DefVehicles.chassis[2].name = "C(Kolo)E(Medium wheeled)";
    world::DefVehicles.chassis[2].symbol = "am_mw";
    world::DefVehicles.chassis[2].wheelCount = 2;
    // Both wheels are of kind 1, so they share one picture and must give one registration.
    world::DefVehicles.chassis[2].wheels = {1, 1};
    world::DefVehicles.wheel[1].name = "small_wheel";
    world::DefVehicles.engine[1].name = "Combustion";
    world::DefVehicles.engine[1].symbol = "comb";
    world::DefVehicles.control[3].name = "Computer";
    world::DefVehicles.control[3].symbol = "com";
    world::DefVehicles.weapon[4].name = "Gatling gun";
    world::DefVehicles.weapon[4].symbol = "am_gg";
    // With modifier 0 the weapon picture is looked up under the plain symbol "am_gg".
    world::DefVehicles.weapon[4].chassisModifier = 0;
    // Engine and control pictures depend on the chassis as well: engine "comb" on chassis "am_mw"
    // is "e-am_mw-comb".
    for (const char* n : {"p-am_mw", "small_wheel", "e-am_mw-comb", "c-am_mw-com", "am_gg"}) {
        PutSet(std::string("vehicles_small\\") + n + ".gmz", 'Z', 1);
        PutPalette(std::string("vehicles_small\\") + n + ".p16");
    }
    world::tvehicle vehicle;
    vehicle.chassis = 2;
    vehicle.engine = 1;
    vehicle.control = 3;
    vehicle.weapon = 4;
    LoadVehicleSprites(vehicle);
    // The second load finds everything in the table and must not register any palette again.
    LoadVehicleSprites(vehicle);
    std::vector<std::string> registered;
    for (const TPaletteRegistration& r : RegisteredPalettes())
        registered.push_back(std::to_string(r.kind) + "/" + std::to_string(r.subKind) + "/" + std::to_string(r.index) +
                             " " + r.name);
    // The middle number is the part's own number in the rules: chassis 2, wheel 1, engine 1,
    // control 3, weapon 4. The last number tells the chassis (1) and the wheel (3) from the other
    // parts (2), so wheel 1 and engine 1 stay apart.
    EXPECT_EQ(registered, (std::vector<std::string>{"7/2/1 Medium wheeled", "7/1/3 small_wheel", "7/1/2 Combustion",
                                                    "7/3/2 Computer", "7/4/2 Gatling gun"}));
    world::DefVehicles = savedVehicles;
}

// The corpse asks for the chassis before the vehicle does. Loading wheels must therefore not hang
// on the chassis set being newly loaded, or the vehicle would be left without them.
TEST_F(AssetPackTest, AVehicleAfterACorpseOfItsChassisStillLoadsItsWheels) {
    const auto savedVehicles = world::DefVehicles;
    world::DefVehicles.chassis[2] = {};
    world::DefVehicles.chassis[2].symbol = "am_mw";
    world::DefVehicles.chassis[2].wheelCount = 1;
    world::DefVehicles.chassis[2].wheels = {1};
    world::DefVehicles.wheel[1].name = "small_wheel";
    for (const char* n : {"p-am_mw", "small_wheel"}) {
        PutSet(std::string("vehicles_small\\") + n + ".gmz", 'Z', 1);
        PutPalette(std::string("vehicles_small\\") + n + ".p16");
    }
    world::tcorpse corpse;
    corpse.chassis = 2;
    LoadCorpseSprites(corpse);
    world::tvehicle vehicle;
    vehicle.chassis = 2;
    LoadVehicleSprites(vehicle);
    // The per-object table is keyed by the name as asked for, so the edition folder is written out
    // here, unlike in GeneralAsset.
    const AssetSlot* wheel = ObjectSprite("vehicles_small\\small_wheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(wheel->set);
    EXPECT_TRUE(wheel->set->Loaded());
    world::DefVehicles = savedVehicles;
}

}  // namespace
}  // namespace engine
