// The sprite palettes: ramp values worked out by hand from the ramp rule, the primitives' rounding and limits, which
// slots each kind of object gets coloured, and the shared tables of projectiles, cursors and grass.
#include "render/sprite_palettes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "engine/pixel_format.h"
#include "world/battle_flags.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_grass.h"
#include "world/rules_people.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace render {
namespace {

using Palette = std::array<uint16_t, PaletteEntries>;

// Entry i of a base: a colour no ramp gives, different for every entry and base.
Palette BasePalette(int32_t seed) {
    // The pixels depend on the screen format, so ScreenIs565 has to be set before the call. The
    // casts wrap: seed 9 at entry 250 gives red 259 - 256 = 3.
    Palette p{};
    for (int32_t i = 0; i < PaletteEntries; ++i)
        p[size_t(i)] = engine::RGBToPixel(uint8_t(i + seed), uint8_t(255 - i), uint8_t(i / 2 + seed * 3));
    return p;
}

// Gives a new[] array that the callers hand straight to a palette's Adopt; the asset tables need
// arrays of their own, not pointers into the fixture's std::array members.
uint16_t* NewPalette(const Palette& p) {
    auto* palette = new uint16_t[PaletteEntries];
    std::memcpy(palette, p.data(), sizeof(uint16_t) * PaletteEntries);
    return palette;
}

// Lets FillRampSlot write slot 1 of an empty palette and lifts the 24 entries from index 1 on,
// because entry 0 belongs to no slot. The slot checks therefore compare with the ramp code itself;
// its numbers are pinned down separately in the ColorRamp test.
std::array<uint16_t, RampLength> RampOf(uint32_t colour) {
    Palette scratch{};
    FillRampSlot(scratch.data(), 1, colour);
    std::array<uint16_t, RampLength> ramp{};
    std::memcpy(ramp.data(), scratch.data() + 1, sizeof(ramp));
    return ramp;
}

// What slot n of the palette holds: the ramp of a colour, or the base's entries.
bool SlotHolds(const uint16_t* palette, int32_t slot, uint32_t colour) {
    // The ramp is compared as finished pixels, so two colours that pack to the same pixels count
    // as equal. The palette must not be null here, unlike in IsBase.
    const auto ramp = RampOf(colour);
    return std::memcmp(palette + RampSlotEntry(slot), ramp.data(), sizeof(ramp)) == 0;
}
// Compares the 24 entries of one slot with the same places in the base, which shows that colouring
// other slots did not spill into this one.
bool SlotIsBase(const uint16_t* palette, int32_t slot, const Palette& base) {
    return std::memcmp(palette + RampSlotEntry(slot), base.data() + RampSlotEntry(slot),
                       sizeof(uint16_t) * RampLength) == 0;
}
// Compares all entries, the fog half from 256 on included, so an untouched copy passes and a copy
// with a recomputed fog half does not. A null palette gives false instead of a crash.
bool IsBase(const uint16_t* palette, const Palette& base) {
    return palette != nullptr && std::memcmp(palette, base.data(), sizeof(uint16_t) * PaletteEntries) == 0;
}

// Colours keep red in the lowest byte: Skin is red 0x90, green 0x70, blue 0x50, and Side1 is red
// 192 alone. The side colours differ in which channels they use, so a mix-up of sides cannot pass
// by chance.
constexpr uint32_t Skin = 0x00507090;
constexpr uint32_t Hair = 0x00102030;
constexpr uint32_t Side1 = 0x000000C0;
constexpr uint32_t Side2 = 0x0000C000;
constexpr uint32_t Side5 = 0x00C0C000;
constexpr uint32_t Side7 = 0x00C000C0;

// Gives each test a small world: known side colours, people classes with made-up symbols, and base
// palettes entered under the sprite names built from those symbols. The tests then make records,
// run the preparing functions and look at the copies through PalettesOf.
class SpritePalettesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This comes before the BasePalette calls, which pack their colours in the format set
        // here.
        engine::ScreenIs565 = true;
        body = BasePalette(1);
        fallen = BasePalette(2);
        head = BasePalette(3);
        dummy = BasePalette(4);
        world::ResetWorldState();
        engine::ResetColorProfiles();
        engine::StartAssetTables();
        // The rule tables are copied whole before the first change, because the tests also alter
        // them freely, such as the class types of 3, 4, 12 and 14.
        savedSides = world::DefSides;
        savedHuman = world::DefHuman;
        savedVehicles = world::DefVehicles;
        world::DefSides.side[1].color = Side1;
        world::DefSides.side[2].color = Side2;
        world::DefSides.side[5].color = Side5;
        world::DefSides.side[7].color = Side7;
        for (int32_t c = 1; c <= world::MaxClass; ++c) {
            world::DefHuman.humanClass[size_t(c)].classType = 1;
            world::DefHuman.humanClass[size_t(c)].symbols[1] = {"u-m-" + std::to_string(c), "u-f-" + std::to_string(c)};
        }
        Object("people_small\\u-m-1", body);
        Object("people_small\\u-m-1-fal", fallen);
        // These are the further classes the tests colour; a class left out, such as 9, has a
        // symbol but no base palette. The fallen body is a separate sprite with "-fal" at the end
        // of its name.
        for (int32_t c : {12, 15, 16, 17, 3, 4, 14}) {
            Object("people_small\\u-m-" + std::to_string(c), body);
            Object("people_small\\u-m-" + std::to_string(c) + "-fal", fallen);
        }
        Object("people_small\\m-3head", head);
        General("people_small\\figurky2", dummy);
    }
    void TearDown() override {
        // The coloured copies go first, while the object records and the base palettes they were
        // made from still exist. The base tables are freed further down, after the records and the
        // rule tables.
        FreeSpritePalettes();
        world::ClearObjectTable();
        world::ResetWorldState();
        world::DefSides = savedSides;
        world::DefHuman = savedHuman;
        world::DefVehicles = savedVehicles;
        engine::FreeAssetTables();
        engine::ResetColorProfiles();
        engine::ScreenIs565 = false;
    }

    // Indexing the table creates the entry if the name is new, so a test can add a base at any
    // time before it prepares an object.
    static void Object(const std::string& name, const Palette& p) {
        engine::ObjectSpriteTable()[name].palette.Adopt(NewPalette(p));
    }
    static void General(const std::string& name, const Palette& p) {
        engine::GeneralAssetTables().byName[name].palette.Adopt(NewPalette(p));
    }

    // Makes a record whose fields fit the bases from SetUp: nation 1 and gender 1 pick the "u-m-"
    // symbol, and head code "3" picks "m-3head". A test changes the fields it is about before
    // preparing the palettes.
    world::tclovek& Human(int32_t humanClass, int32_t side = 1) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->humanClass = uint8_t(humanClass);
        h->nation = 1;
        h->gender = 1;
        h->side = uint8_t(side);
        h->skinColor = int32_t(Skin);
        h->hairColor = int32_t(Hair);
        h->headCode = "3";
        h->headVariant = 3;
        return *h;
    }

    // Made in the screen's format, which SetUp sets first.
    Palette body{}, fallen{}, head{}, dummy{};
    world::tdefsides savedSides;
    world::tdefhuman savedHuman;
    world::tdefvehicles savedVehicles;
};

// ---- The ramp and the primitives

TEST(ColorRamp, EntriesWorkedOutFromTheRule) {
    // Each row names one entry of a 24-step ramp. The smaller channels fall off faster than the
    // largest: 200/100/50 at entry 12 is 87/20/5, which is about 44, 20 and 10 percent of the full
    // channels, while grey stays grey throughout. The last entry stays just below the colour
    // itself, 198 for 200.
    struct Case {
        const char* name;
        uint32_t colour;
        double brightness;
        int32_t k;  // 0-based: entry k + 1 of a slot
        RampColor expected;
    } const cases[] = {
        {"pure red, first", 0x000000FF, 1.0, 0, {11, 0, 0}},
        {"pure red, entry 12", 0x000000FF, 1.0, 11, {111, 0, 0}},
        {"pure red, last", 0x000000FF, 1.0, 23, {253, 0, 0}},
        {"200/100/50, first", 0x003264C8, 1.0, 0, {8, 1, 0}},
        {"200/100/50, entry 12", 0x003264C8, 1.0, 11, {87, 20, 5}},
        {"200/100/50, entry 13", 0x003264C8, 1.0, 12, {95, 23, 6}},
        {"200/100/50, last", 0x003264C8, 1.0, 23, {198, 98, 48}},
        {"grey, first", 0x007F7F7F, 1.0, 0, {5, 5, 5}},
        {"grey, last", 0x007F7F7F, 1.0, 23, {126, 126, 126}},
        // Green and blue tie as the largest: the smaller red falls off by the exponent as against either.
        {"tie, first", 0x00646428, 1.0, 0, {0, 4, 4}},
        {"tie, entry 12", 0x00646428, 1.0, 11, {6, 43, 43}},
        {"tie, last", 0x00646428, 1.0, 23, {39, 99, 99}},
        // The factor's product keeps its low 8 bits: 200 x 2 = 400 is 144.
        {"factor wraps", 0x000000C8, 2.0, 23, {143, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorRampEntry(c.k, 24, c.brightness, c.colour), c.expected) << c.name;
    // Black has no channel above 0 to measure the others against, and must still give plain black
    // at all 24 steps.
    for (int32_t k = 0; k < 24; ++k) EXPECT_EQ(ColorRampEntry(k, 24, 1.0, 0), (RampColor{0, 0, 0})) << "black " << k;
}

// Slot 2 starts at 1 + 24 = 25 and ends at 48. The loop covers the whole palette, so a ramp that
// begins or ends one entry off, or that touches the fog half, shows up at 24, 49 or above 255.
TEST_F(SpritePalettesTest, ARampSlotIsWrittenAsPixelsAndNothingAroundIt) {
    Palette p = BasePalette(9);
    const Palette before = p;
    FillRampSlot(p.data(), 2, 0x000000FF);
    for (int32_t i = 0; i < PaletteEntries; ++i) {
        if (i >= 25 && i <= 48) {
            const RampColor c = ColorRampEntry(i - 25, 24, 1.0, 0x000000FF);
            EXPECT_EQ(p[size_t(i)], engine::RGBToPixel(c.r, c.g, c.b)) << i;
        } else {
            EXPECT_EQ(p[size_t(i)], before[size_t(i)]) << i;
        }
    }
    // An absent palette is left alone by every primitive.
    fill_color_ramp(nullptr, 1, 24, 1.0, 0xFF);
    // Here the check is that the calls return at all with a null target or source; copy_palette is
    // the one with a result to compare, and it passes the null on.
    brighten_palette(nullptr, 0.7);
    scale_palette(nullptr, p.data(), 70);
    desaturate_palette(nullptr, 0.1, 0.3);
    blend_palettes(p.data(), nullptr, p.data(), 0.5);
    EXPECT_EQ(copy_palette(nullptr, "none"), nullptr);
}

// dim_color takes 0.3 of each channel: 5 gives 1.5, 15 gives 4.5 and 255 gives 76.5. These halves
// tell rounding to even from rounding up, which would give 2, 5 and 77.
TEST(PalettePrimitives, RoundingAndLimits) {
    // 1.5 and 4.5 go to the even neighbour, 76.5 too.
    EXPECT_EQ(dim_color(engine::MakeColorRef(5, 15, 255)), engine::MakeColorRef(2, 4, 76));
    struct Case {
        double value;
        uint8_t expected;
    } const cases[] = {{-3.0, 0}, {2.5, 2}, {3.5, 4}, {254.6, 255}, {255.5, 255}, {300.0, 255}, {NAN, 0}};
    // 2.5 and 3.5 together show rounding to even, as neither truncation nor rounding up gives 2
    // and 4. 255.5 would round to 256 and wrap to 0 in a byte without the limit, and NaN has to
    // end as 0.
    for (const Case& c : cases) EXPECT_EQ(clamp_byte(c.value), c.expected) << c.value;
}

TEST(PalettePrimitives, ChannelOperationsOnPixels) {
    // This test has no fixture, so it sets the pixel format itself and puts it back at the end.
    engine::ScreenIs565 = true;
    // Fills the whole palette with one colour, so any entry can be looked at and the fog half has
    // a known value too.
    auto one = [](uint8_t r, uint8_t g, uint8_t b) {
        Palette p{};
        p.fill(engine::RGBToPixel(r, g, b));
        return p;
    };
    // Unpacks a pixel to see what survived. With 5 bits for red and blue and 6 for green, red and
    // blue come back as multiples of 8 and green as a multiple of 4, which is why the expected
    // values lie a little below the exact results.
    auto rgb = [](uint16_t pixel) {
        uint8_t r, g, b;
        engine::PixelToRGB(pixel, r, g, b);
        return std::array<int32_t, 3>{r, g, b};
    };
    {  // x 1.7, limited: 96 -> 163 (kept as 160 by the pixel), 200 -> 255, 0 stays.
        Palette p = one(96, 200, 0);
        brighten_palette(p.data(), 0.7);
        // Green is worked out as 200 x 1.7 = 340, limited to 255, and its 6 bits keep 252.
        EXPECT_EQ(rgb(p[7]), (std::array<int32_t, 3>{160, 252, 0}));
        EXPECT_EQ(p[300], one(96, 200, 0)[300]) << "the fog half is not touched";
    }
    {  // 70 %: 200 -> 140, 100 -> 70, 40 -> 28; into a second palette.
        const Palette source = one(200, 100, 40);
        Palette p{};
        scale_palette(p.data(), source.data(), 70);
        // The pixel cuts 140 to 136, 70 to 68 and 28 to 24.
        EXPECT_EQ(rgb(p[3]), (std::array<int32_t, 3>{136, 68, 24}));
        Palette q = one(248, 252, 248);
        // Source and target are the same palette here, which the corpse palettes rely on too. 248
        // x 1.24 is about 307, so without the limit the byte would wrap to a dark colour.
        scale_palette(q.data(), q.data(), 124);
        EXPECT_EQ(rgb(q[3]), (std::array<int32_t, 3>{248, 252, 248})) << "limited to 255";
    }
    {  // grey of (200, 100, 40) = (800 + 500 + 40) div 10 = 134; 0.1 c + 0.3 grey.
        Palette p = one(200, 100, 40);
        desaturate_palette(p.data(), 0.1, 0.3);
        // Red is 20 + 40.2 = 60.2, green 10 + 40.2 = 50.2 and blue 4 + 40.2 = 44.2; the pixel
        // keeps 56, 48 and 40.
        EXPECT_EQ(rgb(p[3]), (std::array<int32_t, 3>{56, 48, 40}));
    }
    {  // 0.25 x 200 + 0.75 x 40 = 80.
        const Palette a = one(200, 0, 248), b = one(40, 40, 248);
        Palette p{};
        // The factor weighs the first source and its remainder the second. Green is 0.25 x 0 +
        // 0.75 x 40 = 30, kept as 28, so swapped weights would be noticed; blue is 248 in both and
        // has to stay.
        blend_palettes(p.data(), a.data(), b.data(), 0.25);
        EXPECT_EQ(rgb(p[3]), (std::array<int32_t, 3>{80, 28, 248}));
    }
    engine::ScreenIs565 = false;
}

// In campaign 1, mission 15, side 5 shows the colour of side 7. The other rows change one
// condition at a time (mission, campaign or side) and must give the side's own colour.
TEST_F(SpritePalettesTest, SideColourAndTheSideOfMissionFifteen) {
    world::tclovek& h = Human(1, 5);
    struct Case {
        int32_t campaign, mission, side;
        uint32_t expected;
    } const cases[] = {{1, 15, 5, Side7}, {1, 14, 5, Side5}, {2, 15, 5, Side5}, {1, 15, 1, Side1}, {1, 15, 7, Side7}};
    for (const Case& c : cases) {
        world::CurrentCampaign = uint8_t(c.campaign);
        world::CurrentMission = uint8_t(c.mission);
        h.side = uint8_t(c.side);
        EXPECT_EQ(object_side_color(h), c.expected) << c.campaign << "/" << c.mission << " side " << c.side;
    }
}

// ---- Humans

TEST_F(SpritePalettesTest, HumanSlotsByClassType) {
    // Class types 1 and 5 get a coloured body and a fallen body with head colours; type 7 keeps
    // both as plain copies. The dummy and the head are coloured for all three, so those checks
    // stand outside the conditions.
    struct Case {
        const char* name;
        int32_t humanClass;
        int32_t classType;
        bool bodyColoured;  // side and skin in slots 1 and 2
        bool fallenHead;    // the fallen body's slots 1..7 hold the head colours
    } const cases[] = {
        {"soldier", 1, 1, true, true},
        {"noble", 3, 5, true, true},
        {"critter", 4, 7, false, false},
    };
    for (const Case& c : cases) {
        world::DefHuman.humanClass[size_t(c.humanClass)].classType = c.classType;
        world::tclovek& h = Human(c.humanClass);
        priprav_paletu_pro_cloveka(h);
        const ObjectPalettes* p = PalettesOf(h);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_TRUE(SlotHolds(p->dummy, 1, Side1) && SlotHolds(p->dummy, 2, Skin) && SlotHolds(p->dummy, 3, Hair))
            << c.name;
        EXPECT_TRUE(SlotIsBase(p->dummy, 4, dummy)) << c.name;
        // Head: H1 the shade colour, the others skin (code "3" has no colour letter).
        EXPECT_TRUE(SlotHolds(p->head, 1, 0x00303060)) << c.name;
        // The head itself has skin in H3, while the fallen body below has H1's colour there: the
        // head number changes the fallen body and not the head.
        for (int32_t slot = 2; slot <= 7; ++slot) EXPECT_TRUE(SlotHolds(p->head, slot, Skin)) << c.name << slot;
        if (c.bodyColoured) {
            EXPECT_TRUE(SlotHolds(p->body, 1, Side1) && SlotHolds(p->body, 2, Skin)) << c.name;
            EXPECT_TRUE(SlotIsBase(p->body, 3, body)) << c.name;
        } else {
            // A full comparison, so the uncoloured body has to be an exact copy of its base, down
            // to the fog half.
            EXPECT_TRUE(IsBase(p->body, body)) << c.name;
        }
        if (c.fallenHead) {
            // Head number 3: the fallen body's H3 is H1.
            EXPECT_TRUE(SlotHolds(p->fallen, 1, 0x00303060) && SlotHolds(p->fallen, 3, 0x00303060)) << c.name;
            EXPECT_TRUE(SlotHolds(p->fallen, 2, Skin) && SlotHolds(p->fallen, 7, Skin)) << c.name;
        } else {
            EXPECT_TRUE(IsBase(p->fallen, fallen)) << c.name;
        }
    }
}

TEST_F(SpritePalettesTest, ApemanFallenSlotsByClassAndSide) {
    struct Case {
        int32_t humanClass;
        int32_t side;
        std::array<uint32_t, 4> slots;  // 1..4; 1 for "base"
    };
    // Marks a slot that must keep its base colours. 0 could not serve as the mark, because the
    // rows for classes 15 and 16 expect black ramps.
    constexpr uint32_t B = 1;
    const Case cases[] = {
        {12, 1, {Side1, Skin, Skin, Skin}},
        {15, 1, {Side1, Skin, 0, 0}},
        {16, 1, {Side1, Skin, 0, Skin}},
        {17, 2, {Side2, Skin, Skin, Side2}},
        {17, 0, {Skin, Skin, Skin, world::DefSides.side[0].color}},
        {14, 1, {Side1, B, B, B}},  // a class of type 6 without its own rule
    };
    for (const Case& c : cases) {
        // Type 6 sends these classes through the apeman rules, which then differ by class. For
        // class 17 the side matters too: side 2 has its colour in slots 1 and 4, side 0 has skin
        // in slot 1 and its colour in slot 4 alone.
        world::DefHuman.humanClass[size_t(c.humanClass)].classType = 6;
        world::tclovek& h = Human(c.humanClass, c.side);
        priprav_paletu_pro_cloveka(h);
        const ObjectPalettes* p = PalettesOf(h);
        ASSERT_NE(p, nullptr);
        // The fallen body and the body alike, but that the body's slot 2 always holds the skin.
        for (int32_t slot = 1; slot <= 4; ++slot) {
            const uint32_t want = c.slots[size_t(slot - 1)];
            for (const uint16_t* palette : {p->fallen, p->body}) {
                const bool isBody = palette == p->body;
                const Palette& base = isBody ? body : fallen;
                // Class 14 shows the difference: its fallen body keeps the base in slot 2, while
                // its body has skin there. For the other rows the table already expects skin in
                // slot 2.
                if (isBody && slot == 2)
                    EXPECT_TRUE(SlotHolds(palette, slot, Skin)) << c.humanClass;
                else if (want == B)
                    EXPECT_TRUE(SlotIsBase(palette, slot, base)) << c.humanClass << " slot " << slot << isBody;
                else
                    EXPECT_TRUE(SlotHolds(palette, slot, want)) << c.humanClass << " slot " << slot << isBody;
            }
        }
        // Preparing must leave the record marked as changed, as well as giving it palettes.
        EXPECT_TRUE(h.changed);
    }
}

TEST_F(SpritePalettesTest, HeadLettersTigerAndSpecialLook) {
    {  // "B" and "y" give H3 and H4 the hair; head number 3 puts H1 into the fallen body's H3 only.
        // The digit at the front of the code still picks the head sprite, so "3By" uses the same
        // base as "3"; the letters after it choose which slots take the hair colour.
        world::tclovek& h = Human(1);
        h.headCode = "3By";
        priprav_paletu_pro_cloveka(h);
        const ObjectPalettes* p = PalettesOf(h);
        EXPECT_TRUE(SlotHolds(p->head, 3, Hair) && SlotHolds(p->head, 4, Hair) && SlotHolds(p->head, 5, Skin));
        EXPECT_TRUE(SlotHolds(p->fallen, 3, 0x00303060) && SlotHolds(p->fallen, 4, Hair));
    }
    {  // A tiger takes its tamer's side colour, or its own colour without one; its fallen body is coloured.
        world::DefHuman.humanClass[14].classType = 8;
        // The tiger's own side is 1 by default. Its body must show neither Side1 nor skin: without
        // a tamer slot 1 has a fixed colour, and slot 2 stays as in the base.
        world::tclovek& tiger = Human(14);
        world::tclovek& tamer = Human(1, 2);
        priprav_paletu_pro_cloveka(tiger);
        EXPECT_TRUE(SlotHolds(PalettesOf(tiger)->body, 1, 0x003D8BC8));
        EXPECT_TRUE(SlotIsBase(PalettesOf(tiger)->body, 2, body));
        tiger.tamer = &tamer;
        // Setting the tamer changes no palette by itself; the colours follow when the object is
        // recoloured.
        recolor_object(&tiger);
        EXPECT_TRUE(SlotHolds(PalettesOf(tiger)->body, 1, Side2));
    }
    {  // Importance 100: every body colour 1.7 times as bright, limited to 255; the head stays.
        world::tclovek& h = Human(1);
        h.importance = 100;
        priprav_paletu_pro_cloveka(h);
        // Repeats the expected order: the base, then the side and skin ramps, then the brightening
        // over both. Brightening leaves the fog half alone, so the full comparison also demands
        // that the body's fog half is still the base's.
        Palette expected{};
        std::memcpy(expected.data(), body.data(), sizeof(expected));
        FillRampSlot(expected.data(), 1, Side1);
        FillRampSlot(expected.data(), 2, Skin);
        brighten_palette(expected.data(), 0.7);
        EXPECT_TRUE(IsBase(PalettesOf(h)->body, expected));
        uint8_t r, g, b;
        engine::PixelToRGB(PalettesOf(h)->body[200], r, g, b);
        EXPECT_EQ(r, 248) << "red 200 of entry 200, limited to 255, kept as 248 by the pixel";
    }
}

// Follows one record through preparing, preparing again with a new side, freeing, and preparing
// once more after the free. Freeing the human palettes empties the pointers, but PalettesOf still
// gives the record's set.
TEST_F(SpritePalettesTest, PreparingAgainReplacesTheCopiesAndAFreedRecordHasNone) {
    world::tclovek& h = Human(1);
    priprav_paletu_pro_cloveka(h);
    h.side = 2;
    priprav_paletu_pro_cloveka(h);
    EXPECT_TRUE(SlotHolds(PalettesOf(h)->body, 1, Side2));
    free_human_palettes(h);
    EXPECT_EQ(PalettesOf(h)->body, nullptr);
    priprav_paletu_pro_cloveka(h);
    // Kept for its address alone; the record behind it is gone after the release and must not be
    // read.
    const world::tclovek* old = &h;
    world::ReleaseObjectRecord(&h);
    // A new record in the same storage block starts without the old one's palettes.
    world::tclovek& next = Human(1);
    // Whether the new record lands in the same block is up to the storage, so the check runs only
    // when it does. Palettes found by address would otherwise pass from the old record to the new
    // one.
    if (&next == old) {
        EXPECT_EQ(PalettesOf(next), nullptr);
    }
}

// ---- Vehicles, corpses, flags

class VehiclePalettesTest : public SpritePalettesTest {
protected:
    // The base SetUp has to run first, since it sets the pixel format and starts the asset tables
    // used below. It has also saved DefVehicles already, so the inherited TearDown removes these
    // symbols again.
    void SetUp() override {
        SpritePalettesTest::SetUp();
        chassis = BasePalette(5);
        enginePart = BasePalette(6);
        control = BasePalette(7);
        weapon = BasePalette(8);
        // The sprite names are built from the symbols: the engine and the control name the chassis
        // as well ("e-ch-en", "c-ch-co"), while the weapon stands alone as "we".
        world::DefVehicles.chassis[3].symbol = "ch";
        world::DefVehicles.engine[1].symbol = "en";
        world::DefVehicles.control[1].symbol = "co";
        world::DefVehicles.weapon[4].symbol = "we";
        Object("vehicles_small\\p-ch", chassis);
        Object("vehicles_small\\e-ch-en", enginePart);
        Object("vehicles_small\\c-ch-co", control);
        Object("vehicles_small\\we", weapon);
    }
    // Makes a vehicle for which all four parts have a base; tests change the type, side or control
    // to take parts away.
    world::tvehicle& Vehicle(uint8_t type, uint8_t side = 1) {
        auto* v = world::NewNumberedRecord<world::tvehicle>(0);
        v->kind = world::ObjectKind::Vehicle;
        v->side = side;
        v->chassis = 3;
        v->engine = 1;
        v->control = world::VehicleControl::Manual;
        v->weapon = 4;
        v->vehicleType = type;
        return *v;
    }
    Palette chassis{}, enginePart{}, control{}, weapon{};
};

TEST_F(VehiclePalettesTest, ADriverLeavingDimsAllFourPartsAndSeatingRestoresThem) {
    world::tvehicle& v = Vehicle(world::VehicleType::Combined);
    world::tclovek& driver = Human(1);
    v.driver = &driver;
    priprav_paletu_pro_vozidlo(v);
    // Asks PalettesOf again at each call, so the checks hold whether recolouring writes in place
    // or puts new copies there.
    auto parts = [&] {
        const ObjectPalettes* p = PalettesOf(v);
        return std::array<const uint16_t*, 4>{p->chassis, p->weapon, p->engine, p->control};
    };
    for (const uint16_t* part : parts()) EXPECT_TRUE(SlotHolds(part, 1, Side1));
    v.driver = nullptr;
    recolor_vehicle_palettes(v);
    // 0.3 x 192 = 57.6, rounded to 58, which is 0x3A. The ramp of the dimmed colour goes into slot
    // 1 of all four parts, and slot 2 of the chassis keeps its base colours.
    EXPECT_EQ(dim_color(Side1), 0x0000003Au);
    for (const uint16_t* part : parts()) EXPECT_TRUE(SlotHolds(part, 1, 0x0000003A));
    EXPECT_TRUE(SlotIsBase(parts()[0], 2, chassis));
    v.driver = &driver;
    // The full side colour has to come back exactly, so recolouring must not build on the dimmed
    // entries.
    recolor_vehicle_palettes(v);
    for (const uint16_t* part : parts()) EXPECT_TRUE(SlotHolds(part, 1, Side1));
    // A driver of the special look brightens every part.
    driver.importance = 120;
    recolor_vehicle_palettes(v);
    // Brightening works on the whole colour half, so both the side ramp in slot 1 and the base
    // entries in slot 2 must differ from their plain values.
    EXPECT_FALSE(SlotHolds(parts()[0], 1, Side1));
    EXPECT_FALSE(SlotIsBase(parts()[0], 2, chassis));
}

// The engine field is still 1 and its base exists, so the missing engine palette comes from the
// vehicle type. The control palette is missing for another reason: SetUp enters a base for manual
// control and none for the computer.
TEST_F(VehiclePalettesTest, ARiddenAnimalOfSideZeroAndItsParts) {
    world::tvehicle& v = Vehicle(world::VehicleType::Mastodont, 0);
    v.control = world::VehicleControl::Computer;
    priprav_paletu_pro_vozidlo(v);
    const ObjectPalettes* p = PalettesOf(v);
    EXPECT_TRUE(SlotHolds(p->chassis, 1, 0x00405870) && SlotHolds(p->chassis, 2, 0x00405870));
    EXPECT_EQ(p->engine, nullptr) << "a ridden animal has no engine palette";
    EXPECT_EQ(p->control, nullptr) << "no control base (chassis, computer)";
    EXPECT_TRUE(SlotHolds(p->weapon, 1, world::DefSides.side[0].color));
}

// A corpse record is a wreck when it has a chassis and a person when it has a class. In both cases
// the slots are coloured first and the result is then scaled to 70 percent, so the ramps darken
// along with the rest.
TEST_F(VehiclePalettesTest, CorpsesAreDarkenedToSeventyPercent) {
    world::tcorpse wreck;
    wreck.chassis = 3;
    wreck.side = 1;
    priprav_paletu_pro_mrtvolu(wreck);
    Palette expected = chassis;
    FillRampSlot(expected.data(), 1, Side1);
    FillRampSlot(expected.data(), 2, 0x00405870);
    // Scaling comes after the ramps and works in place; a ramp filled in later would keep its full
    // brightness.
    scale_palette(expected.data(), expected.data(), 70);
    EXPECT_TRUE(IsBase(CorpsePalette(wreck), expected));

    world::tcorpse body;
    body.nation = 1;
    body.gender = 1;
    body.humanClass = 1;
    body.skinColor = int32_t(Skin);
    body.hairColor = int32_t(Hair);
    body.headCode = "2o";
    priprav_paletu_pro_mrtvolu(body);
    expected = fallen;
    // H1 the hair; "o" gives H7 the hair; head number 2 puts H1 into H3.
    const uint32_t h[7] = {Hair, Skin, Hair, Skin, Skin, Skin, Hair};
    for (int32_t slot = 1; slot <= 7; ++slot) FillRampSlot(expected.data(), slot, h[slot - 1]);
    scale_palette(expected.data(), expected.data(), 70);
    EXPECT_TRUE(IsBase(CorpsePalette(body), expected));

    world::tcorpse unknown;
    // Neither the symbol for nation 3 nor a fallen base for class 9 was set up, so there is
    // nothing to copy and the corpse must end up without a palette.
    unknown.humanClass = 9;
    unknown.nation = 3;
    unknown.gender = 1;
    priprav_paletu_pro_mrtvolu(unknown);
    EXPECT_EQ(CorpsePalette(unknown), nullptr) << "no fallen base";
    // These corpses are local variables and not records of the object table, so their palettes are
    // released by hand before they go out of scope.
    free_corpse_palette(wreck);
    free_corpse_palette(body);
    EXPECT_EQ(CorpsePalette(wreck), nullptr);
}

TEST_F(SpritePalettesTest, FlagPalettesMoveWithTheirEntries) {
    General("misc_small\\vlajka-vlajka", BasePalette(10));
    // Connects the world's flag code to the palette functions, as the world calls them through
    // hooks. The render:: prefix is needed: inside the struct the bare name would find the member
    // itself and call it again without end.
    struct Hooks : world::WorldHooks {
        void prepare_battle_flag_palette(world::tbattleflag& flag) override {
            render::prepare_battle_flag_palette(flag);
        }
        void free_battle_flag_palette(int32_t n) override { render::free_battle_flag_palette(n); }
    } hooks;
    world::SetWorldHooks(&hooks);
    world::AddBattleFlag(1, 2, 2);
    world::AddBattleFlag(2, 4, 4);
    world::AddBattleFlag(5, 6, 6);
    for (int32_t n = 1; n <= 3; ++n) world::CreateBattleFlagPics(n);
    EXPECT_TRUE(SlotHolds(BattleFlagPalette(2), 1, Side2));
    // Deleting flag 1 moves the later ones down: side 2 goes from entry 2 to 1, side 5 from 3 to
    // 2, and entry 3 must be empty. A palette left at its old number would show the wrong side.
    world::DeleteBattleFlag(1);
    // Taken back before the local hooks object goes out of scope, so that the reset in TearDown
    // does not call through a dangling pointer.
    world::SetWorldHooks(nullptr);
    EXPECT_TRUE(SlotHolds(BattleFlagPalette(1), 1, Side2));
    EXPECT_TRUE(SlotHolds(BattleFlagPalette(2), 1, Side5));
    EXPECT_EQ(BattleFlagPalette(3), nullptr);
}

// Base, animation and extension palettes of a building: slot 1 in the side colour with a new fog half each; a part
// number met again replaces the earlier copy; the weapon palette is its own.
TEST_F(SpritePalettesTest, BuildingPalettesByPartAndExtension) {
    // The fixture does not save the building table, so this test keeps a copy and puts it back at
    // the end.
    const world::tdefbuildings savedBuildings = world::DefBuildings;
    world::tdefbuilding& depot = world::DefBuildings.building[3];
    depot.nation = 1;
    depot.ident = "dep";
    world::tdefbuilding& part = world::DefBuildings.building[4];
    part.nation = 1;
    part.ident = "ext";
    auto anim = std::make_shared<world::BuildingAnim>();
    // The part number is a signed 16-bit value stored low byte first in bytes 6 and 7: -2 becomes
    // FE FF. Here -2 leads to part 2 and -3 to part 3; 5 has no picture of its own in this test.
    for (int16_t number : {int16_t(-2), int16_t(5), int16_t(-2), int16_t(-3)}) {
        world::AnimFrame frame;
        frame.bytes[6] = uint8_t(number & 0xFF);
        frame.bytes[7] = uint8_t((number >> 8) & 0xFF);
        anim->frames[2].push_back(frame);
    }
    depot.anims[1] = anim;
    const Palette base = BasePalette(30), part2 = BasePalette(31), part3 = BasePalette(32), ext = BasePalette(33);
    Object("buildings_small\\Us\\b-dep\\b-dep_2", base);
    Object("buildings_small\\Us\\b-dep\\a-dep_2_2", part2);
    Object("buildings_small\\Us\\b-dep\\a-dep_3_2", part3);
    Object("buildings_small\\Us\\b-ext\\b-ext_4", ext);
    world::DefVehicles.weapon[6].symbol = "turret";
    Object("vehicles_small\\turret", BasePalette(34));

    auto* b = world::NewNumberedRecord<world::tbuilding>(0);
    b->kind = world::ObjectKind::Building;
    b->side = 2;
    b->buildingType = 3;
    b->level = 2;
    b->isLab = true;
    b->labPartA = 4;
    b->labPartADir = 4;
    b->turretWeapon = 6;
    // The building's own palettes and its weapon palette are prepared by separate calls, which is
    // what lets the later checks renew one without the other.
    priprav_paletu_pro_budovu(*b);
    priprav_paletu_pro_zbran_budovy(*b);
    const ObjectPalettes* p = PalettesOf(*b);
    ASSERT_NE(p, nullptr);
    // Rebuilds the expected palette in the order that matters: the base, the side ramp in slot 1,
    // then the fog half from the finished colours. Making the fog half before the ramp would leave
    // slot 1's fogged entries in the old colours.
    auto coloured = [](const uint16_t* palette, const Palette& from) {
        if (palette == nullptr) return false;
        Palette want = from;
        FillRampSlot(want.data(), 1, Side2);
        engine::MakeFogPalette(want.data());
        return std::memcmp(palette, want.data(), sizeof(want)) == 0;
    };
    // Parts count from 1 and the array from 0, so part 2 lies in anim[1] and part 3 in anim[2].
    EXPECT_TRUE(coloured(p->base, base));
    EXPECT_EQ(p->anim[0], nullptr) << "no part 1 in direction 2";
    EXPECT_TRUE(coloured(p->anim[1], part2));
    EXPECT_TRUE(coloured(p->anim[2], part3));
    EXPECT_TRUE(coloured(p->extension[0], ext));
    EXPECT_EQ(p->extension[1], nullptr) << "lab part B names no building";
    EXPECT_TRUE(coloured(p->weapon, BasePalette(34)));
    // A change of side recolours them all; preparing again keeps the weapon palette.
    b->side = 1;
    recolor_object(b);
    // Remembered to compare the pointer itself: preparing the building again has to keep this very
    // palette, not make an equal one.
    const uint16_t* weapon = p->weapon;
    EXPECT_TRUE(SlotHolds(p->base, 1, Side1) && SlotHolds(p->anim[2], 1, Side1) && SlotHolds(p->weapon, 1, Side1));
    EXPECT_TRUE(SlotHolds(p->extension[0], 1, Side1));
    // Entry 300 is the fogged partner of entry 300 - 256 = 44, so the recoloured palette must
    // still have a matching fog half.
    EXPECT_EQ(p->base[300], engine::FogPixel(p->base[44]));
    priprav_paletu_pro_budovu(*b);
    EXPECT_EQ(PalettesOf(*b)->weapon, weapon);
    free_building_weapon_palette(*b);
    EXPECT_EQ(PalettesOf(*b)->weapon, nullptr);
    world::DefBuildings = savedBuildings;
}

// ---- Shared tables

TEST_F(SpritePalettesTest, ProjectileAndCursorTablesBelongToOneLoading) {
    // Side 0 uses the loaded asset's palette itself, coloured in place, while the other sides have
    // palettes of their own. The plain colours are kept here to compare slot 2 with afterwards.
    const Palette rocket = BasePalette(11);
    General("efects_small\\missiles\\projektil_w-u-rocket", rocket);
    prepare_projectile_palettes();
    // The picture was entered with "efects_small" and is asked for as "efects"; both must lead to
    // the same palette.
    EXPECT_EQ(ProjectilePalette(3, 0), engine::GeneralAsset("efects\\missiles\\projektil_w-u-rocket")->palette.get());
    EXPECT_TRUE(SlotHolds(ProjectilePalette(3, 0), 1, world::DefSides.side[0].color));
    EXPECT_TRUE(SlotHolds(ProjectilePalette(3, 2), 1, Side2));
    EXPECT_TRUE(SlotIsBase(ProjectilePalette(3, 2), 2, rocket));
    EXPECT_EQ(ProjectilePalette(1, 1), nullptr) << "a kind without its picture";

    General("cursors_small\\attack", BasePalette(12));
    engine::GeneralAssetTables().cursorSlot[2] = "cursors_small\\attack";
    // Prepares cursor 2 alone, so cursor 1 has no tints. The tints count from 1 and CursorTints
    // from 0.
    prepare_cursor_palettes(2);
    for (int32_t tint = 1; tint <= 4; ++tint)
        EXPECT_TRUE(SlotHolds(CursorPalette(2, tint), 1, CursorTints[size_t(tint - 1)])) << tint;
    EXPECT_EQ(CursorPalette(1, 1), nullptr);

    // Frees the assets in mid-test to show that both tables are emptied with them: side 0's entry
    // points into an asset, so keeping the table would leave a dangling pointer.
    engine::FreeAssetTables();
    EXPECT_EQ(ProjectilePalette(3, 2), nullptr) << "emptied with the tables";
    EXPECT_EQ(CursorPalette(2, 1), nullptr);
    // Starts the tables again, so TearDown finds them in the state it has after the other tests.
    engine::StartAssetTables();
}

TEST_F(SpritePalettesTest, GrassGridAroundItsBase) {
    // Grass rules lie outside what the fixture saves, so the test keeps the table and its count
    // itself.
    const world::tdefgrass savedGrass = world::DefGrass;
    const int32_t savedCount = world::GrassCount;
    world::GrassCount = 1;
    world::DefGrass.type[1].name = "Meadow";
    world::DefGrass.type[1].untrampledCount = 1;
    world::DefGrass.type[1].untrampled[0] = "tuft";
    // The storage counts the variant from 0, GrassPalettes from 1, so grass[1][0] is asked for
    // below as variant 1.
    engine::AssetSlot& slot = engine::GeneralAssetTables().grass[1][0].emplace_back();
    slot.palette.Adopt(NewPalette(BasePalette(13)));
    // The base is registered as row 4, the centre of the 7 by 7 grid, under the name form that the
    // other rows of column 4 are counted by further down.
    engine::RegisterPalette(slot.palette.get(), engine::PaletteGrass, 4, "Meadow: tuft (4)", 1);
    prepare_grass_palettes();
    const GrassPaletteGrid* grid = GrassPalettes(1, 1, 1);
    ASSERT_NE(grid, nullptr);
    // Takes rows and columns from 1 to 7, so the centre reads as (4, 4).
    auto at = [&](int32_t r, int32_t c) { return (*grid)[size_t(r - 1)][size_t(c - 1)]; };
    EXPECT_EQ(at(4, 4), slot.palette.get()) << "the centre is the base itself";
    Palette base{};
    std::memcpy(base.data(), at(4, 4), sizeof(base));

    Palette expected = base;
    desaturate_palette(expected.data(), 0.1, 0.3);
    const Palette row1 = expected;
    // 512 bytes are the 256 colours without the fog half, which is checked separately below.
    EXPECT_TRUE(std::memcmp(at(1, 4), row1.data(), 512) == 0) << "row 1";
    // The factor is the share of the first palette: row 2 is half row 1 and half base, row 3 a
    // quarter row 1 and three quarters base. Rows 5 and 6 take the base on both sides.
    struct Blend {
        int32_t row;
        const Palette* a;
        const Palette* b;
        double t;
    } const blends[] = {
        {2, &row1, &base, 0.5}, {3, &row1, &base, 0.25}, {5, &base, &base, 0.75}, {6, &base, &base, 0.5}};
    for (const Blend& b : blends) {
        Palette want{};
        blend_palettes(want.data(), b.a->data(), b.b->data(), b.t);
        EXPECT_TRUE(std::memcmp(at(b.row, 4), want.data(), 512) == 0) << "row " << b.row;
    }
    // Column c stands for 100 + 8 x (c - 4) percent: 76 for column 1, 124 for column 7.
    const int32_t percents[7] = {76, 84, 92, 100, 108, 116, 124};
    for (int32_t r = 1; r <= 7; ++r)
        for (int32_t c = 1; c <= 7; ++c) {
            if (c == 4) continue;
            Palette want{};
            // The source is column 4 of the same row and not the base, so each row's own tone runs
            // through all its columns.
            scale_palette(want.data(), at(r, 4), percents[c - 1]);
            EXPECT_TRUE(std::memcmp(at(r, c), want.data(), 512) == 0) << r << "," << c;
            EXPECT_EQ(at(r, c)[300], engine::FogPixel(at(r, c)[300 - 256])) << "fog half " << r << "," << c;
        }
    // The column-4 palettes are registered under their row.
    int32_t rows = 0;
    for (const engine::TPaletteRegistration& reg : engine::RegisteredPalettes())
        if (reg.kind == engine::PaletteGrass && reg.name == "Meadow: tuft (" + std::to_string(reg.subKind) + ")")
            ++rows;
    // The test registered the base as row 4, so a total of 7 means the other six rows were added
    // and the base was not entered twice.
    EXPECT_EQ(rows, 7);
    // Built again in place: the same palettes, the base's registered colours first.
    uint16_t* const corner = at(1, 1);
    // A second run must reuse the arrays, so pointers taken before it stay valid, and must not
    // carry the first run's changes into the base.
    prepare_grass_palettes();
    EXPECT_EQ(at(1, 1), corner);
    EXPECT_TRUE(std::memcmp(at(4, 4), base.data(), 512) == 0);
    world::DefGrass = savedGrass;
    world::GrassCount = savedCount;
}

TEST_F(SpritePalettesTest, RepreparingTakesTheBasesAsTheyAreNow) {
    world::tclovek& h = Human(1);
    priprav_paletu_pro_cloveka(h);
    Palette changed = BasePalette(20);
    // Writes over the base in place, 512 entries of 2 bytes. The human's body is a copy and still
    // has the old colours until everything is prepared again.
    std::memcpy(engine::ObjectSpriteTable()["people_small\\u-m-1"].palette.get(), changed.data(), 1024);
    reprepare_all_palettes();
    // Slot 3 of a soldier's body is not coloured, so it shows the base directly; slot 1 shows that
    // the side ramp was put over the new base.
    EXPECT_TRUE(SlotIsBase(PalettesOf(h)->body, 3, changed));
    EXPECT_TRUE(SlotHolds(PalettesOf(h)->body, 1, Side1));
}

}  // namespace
}  // namespace render
