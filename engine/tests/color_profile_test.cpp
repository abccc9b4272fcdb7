// Colour profiles applied to registered palettes, worked by hand on 5-6-5 pixels (a channel is its bits shifted to
// the top of the byte: red 25 is 200).
#include "engine/color_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "engine/engine_startup.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "engine/sound_system.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/temp_tree.h"

namespace engine {
namespace {

using fixtures::MemoryPack;

class ColorProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenIs565 = true;
        ResetColorProfiles();
    }
    void TearDown() override {
        ResetColorProfiles();
        ScreenIs565 = false;
    }
    // Entry 0 of a new palette after registering it under the profiles given as text (a missing text: no file).
    uint16_t Registered(uint16_t colour, const char* global, const char* mission, std::string_view name = "man") {
        pack_.files.clear();
        if (global) pack_.Put(std::string(GlobalColorProfileName), global);
        if (mission) pack_.Put("m\\colors.txt", mission);
        LoadColorProfiles("m\\colors.txt");
        uint16_t* palette = new uint16_t[512]();
        palette[0] = colour;
        RegisterPalette(palette, PaletteHuman, 2, name, 1);
        uint16_t entry = palette[0];
        EXPECT_EQ(palette[256], FogPixel(entry));
        UnregisterPalette(palette);
        return entry;
    }
    MemoryPack pack_;
};

TEST_F(ColorProfileTest, CommandsInOrderKeepTheFractionsOfTheWorkingColours) {
    struct Case {
        const char* global;
        const char* mission;
        uint16_t colour, expected;
    } cases[] = {
        // Two rules, and the two profiles, one after the other: the colours as loaded.
        {"begin ! all 50 new ! all 200 end", nullptr, 0xF81F, 0xF81F},
        {"begin ! all 50 end", "begin ! all 200 end", 0xC841, 0xC841},
        // Red 8, green 8, blue 8 through 0.5 and back; rounded on the way it would be 0.
        {"begin ! all 50 ! all 50 ! all 50 ! all 50 ! all 200 ! all 200 ! all 200 ! all 200 end", nullptr, 0x0841,
         0x0841},
        // Red 200 to 100; the hue works on bytes and gives 99 back (value 39 per cent), doubled 198.
        {"begin ! all 50 ! hue 0 ! all 200 end", nullptr, 0xC800, RGBTo565(198, 0, 0)},
        // Red 200 becomes 400, shown as 255; the hue then works on 400 mod 256 = 144 and gives 143 (value 56).
        {"begin ! rgb 200 100 100 end", nullptr, 0xC800, 0xF800},
        {"begin ! rgb 200 100 100 ! hue 0 end", nullptr, 0xC800, 0x8800},
        {"begin ! rgb 200 100 100 end", "begin ! hue 0 end", 0xC800, 0x8800},
        // Half of blue 248 (0x00BBGGRR) mixed into half of red 248.
        {"begin ! add 50 0xF80000 end", nullptr, 0xF800, RGBTo565(124, 0, 124)},
        // Unknown words are passed over; a rule without commands does nothing.
        {"begin colours ! glow 5 ? size 3 ! all 50 end", nullptr, 0xF800, RGBTo565(124, 0, 0)},
        {"! all 50", nullptr, 0xF800, 0xF800},  // no "begin": no rules
        {"begin ! all 50 end ! all 50", nullptr, 0xF800, RGBTo565(124, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Registered(c.colour, c.global, c.mission), c.expected) << c.global << " / " << c.mission;
}

TEST_F(ColorProfileTest, ConditionsOnTheKeys) {
    struct Case {
        const char* condition;
        bool applies;
    } cases[] = {
        {"inident tank", true},   {"ident tank", false},        {"ident heavy_tank_2", true},
        {"not ident tank", true}, {"not not ident tank", true}, {"not inident tank", false},
        {"type vehicle", true},   {"type human", false},        {"type tank", false},
        {"subtype 4", true},      {"subtype 5", false},         {"index 3", true},
        {"index 4", false},       {"colour red", true},
    };
    for (const Case& c : cases) {
        pack_.Put(std::string(GlobalColorProfileName), std::string("begin ? ") + c.condition + " ! all 50 end");
        LoadColorProfiles("none");
        uint16_t* palette = new uint16_t[512]();
        palette[0] = 0xF800;
        RegisterPalette(palette, PaletteVehicle, 4, "heavy_tank_2", 3);
        EXPECT_EQ(palette[0], c.applies ? RGBTo565(124, 0, 0) : 0xF800) << c.condition;
        UnregisterPalette(palette);
    }
    // All conditions of a rule must hold.
    pack_.Put(std::string(GlobalColorProfileName), "begin ? type vehicle ? index 2 ! all 50 end");
    LoadColorProfiles("none");
    uint16_t* palette = new uint16_t[512]();
    palette[0] = 0xF800;
    RegisterPalette(palette, PaletteVehicle, 4, "heavy_tank_2", 3);
    EXPECT_EQ(palette[0], 0xF800);
    UnregisterPalette(palette);
}

TEST_F(ColorProfileTest, MissingFilesGiveNoRulesAndBadNumbersRaise) {
    EXPECT_EQ(Registered(0xF81F, nullptr, nullptr), 0xF81F);
    EXPECT_TRUE(GlobalColorProfile().empty());
    EXPECT_TRUE(MissionColorProfile().empty());

    for (const char* text : {"begin ! all half end", "begin ? index x ! all 50 end", "begin ! add fifty 0xF8 end",
                             "begin ! rgb 100 100 end"}) {
        pack_.Put(std::string(GlobalColorProfileName), text);
        EXPECT_THROW(LoadColorProfiles("none"), core::ConversionError) << text;
    }
}

// Re-applying starts from the palette as registered; restoring gives it back without the profiles.
TEST_F(ColorProfileTest, ApplyAndRestoreStartFromTheBaseCopy) {
    pack_.Put(std::string(GlobalColorProfileName), "begin ! all 50 end");
    LoadColorProfiles("none");
    uint16_t* palette = new uint16_t[512]();
    palette[0] = 0xF800;
    RegisterPalette(palette, PaletteTerrain, 0, "ground", 0);
    ApplyPaletteProfile(0);
    EXPECT_EQ(palette[0], RGBTo565(124, 0, 0));  // halved once, not twice
    RestorePaletteProfile(palette);
    EXPECT_EQ(palette[0], 0xF800);
    EXPECT_EQ(RegisteredPalettes()[0].working[0][0], 248.0);
    EXPECT_THROW(ApplyPaletteProfile(1), core::EListError);
    UnregisterPalette(palette);
}

TEST_F(ColorProfileTest, FreeingA256ColourLayerUnregistersItsPalette) {
    // The engine's start also opens the sound pack of the game folder.
    fixtures::TempTree folder;
    platform::SetProgramFolder(folder.Folder());
    platform::WriteFileAtomic(folder.Root() / "Data2.TVP", fixtures::PackOf("x.txt", {'x'}));
    // And it loads the fixed fonts.
    fixtures::PutFixedFonts(pack_);
    ResetLayerUnit();
    StartEngine({});
    TLayer256* layer = create_layer256(4, 4, "test");
    layer->palette = new uint16_t[512]();
    RegisterPalette(layer->palette, PaletteGrass, 0, "grass", 0);
    ASSERT_EQ(RegisteredPalettes().size(), 1u);
    free_layer256(layer);
    EXPECT_TRUE(RegisteredPalettes().empty());
    EXPECT_EQ(layer, nullptr);
    SetUnregisterPaletteHook(nullptr);
    ResetLayerUnit();
    EndSoundUnit();
    platform::SetProgramFolder("");
}

}  // namespace
}  // namespace engine
