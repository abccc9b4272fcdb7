// The environment sounds: the reading of a map's section of "data\env_sounds.txt", the weighted pick, the sound of a
// hex, and the sounds due at each tick at the hexes drawn around the view.
//
// The draws worked by hand: stream 18 from seed 0x80000000 takes the seed 0x80000001 (0x80000000 * 134775813 + 1 mod
// 2^32) and draws the upper half of 0x80000001 * n, about n / 2; the next draw takes 0x88088406, about 0.5314 n. From
// seed 0 the first draw takes the seed 1 and gives 0.
#include "sounds/env_sounds.h"

#include <map>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/random_streams.h"
#include "core/text_sources.h"
#include "platform/error.h"
#include "sounds/tests/sounds_fixture.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_environments.h"

namespace engine {
namespace {

// A test puts the text of a pak entry into `files` and calls the loader, so no game data is needed
// on disk. The base fixture is set up first and torn down last, so its recorder `sounds` is there
// for the whole test.
class EnvSoundsTest : public GameSoundsTest {
protected:
    void SetUp() override {
        GameSoundsTest::SetUp();
        // The map is searched at each call, so a test may fill or clear `files` after SetUp. A
        // name must match its key exactly, and a missing one gives nullopt, not an empty entry.
        // The lambda holds `this`, so it must not be called once the fixture is gone.
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            const auto it = files.find(std::string(name));
            if (it == files.end()) return std::nullopt;
            return std::vector<uint8_t>(it->second.begin(), it->second.end());
        });
        // A copy of the whole table, because the test of the hex's sound overwrites two element
        // types in the global one.
        savedEnvironments = world::DefEnvironments;
    }
    void TearDown() override {
        EnvSounds = {};
        world::DefEnvironments = savedEnvironments;
        core::ResetTextSources();
        core::ResetRandomStreams();
        GameSoundsTest::TearDown();
    }

    // One sound of weight 1 in each category.
    static void OneSoundEach() {
        // Index 0 is a filler, so that the category numbers 1 to 4 index the names directly.
        const char* names[] = {"", "w", "s", "g", "t"};
        for (int32_t c = 1; c <= 4; ++c) {
            EnvSoundCategory& category = EnvSounds.categories[static_cast<size_t>(c)];
            category = {};
            category.count = 1;
            // No file is read here, so the total has to be kept equal to the sum of the weights by
            // hand.
            category.totalWeight = 1;
            category.weights[0] = 1;
            category.names[0] = names[c];
        }
    }

    // The heights of the hex's nodes that give it the elevation: its centre a third, one corner the rest.
    static void SetElevation(int32_t x, int32_t y, int32_t v) {
        // Clears the nodes left by an earlier case, whose heights would otherwise add to the new
        // elevation.
        for (int32_t d = 0; d <= 6; ++d) {
            const world::NodePos n = world::HexCornerNode(x, y, d);
            world::MapNode(n.nx, n.ny).height = 0;
        }
        const world::NodePos c = world::HexToNode(x, y);
        // The centre counts three times in the elevation and a corner once: 203 gives 67 at the
        // centre and 2 at the corner, 3 * 67 + 2. The height is a byte, so v / 3 must stay within
        // 255.
        world::MapNode(c.nx, c.ny).height = static_cast<uint8_t>(v / 3);
        const world::NodePos corner = world::HexCornerNode(x, y, 0);
        world::MapNode(corner.nx, corner.ny).height = static_cast<uint8_t>(v % 3);
    }

    std::map<std::string, std::string> files;
    world::tdefenviroments savedEnvironments;
};

TEST_F(EnvSoundsTest, TheSectionOfTheMapIsReadUpToTheNextMap) {
    // The sections before and after carry values of their own (rate 9, a GRASS list), so reading
    // too early or too far shows in the checks. COLOUR is a word the reader has to pass over.
    files["data\\env_sounds.txt"] =
        "{ two maps }\r\n"
        "MAP first PER_10_SEC 9 WATER 1 5 lost -1\r\n"
        "MAP Second\r\n"
        "  PER_10_SEC 7 COLOUR 3\r\n"
        "  WATER 11  3 lap  1 splash  -1\r\n"
        "  TREE 14  2 bird  -5\r\n"
        "  SWAMP 12  0 quiet  -1\r\n"
        "MAP third GRASS 1 4 cricket -1\r\n";
    // The file spells the name "Second", so the match ignores case.
    LoadEnvSounds("SECOND");
    EXPECT_EQ(EnvSounds.perTenSeconds, 7);
    const EnvSoundCategory& water = EnvSounds.categories[EnvSoundCategoryOf::Water];
    EXPECT_EQ(water.leading, 11);
    EXPECT_EQ(water.count, 2);
    EXPECT_EQ(water.totalWeight, 4);
    EXPECT_EQ(water.names[0], "lap");
    EXPECT_EQ(water.weights[1], 1);
    EXPECT_EQ(water.names[1], "splash");
    // The list of TREE ends at -5 just as the others end at -1.
    EXPECT_EQ(EnvSounds.categories[EnvSoundCategoryOf::Tree].count, 1);
    EXPECT_EQ(EnvSounds.categories[EnvSoundCategoryOf::Swamp].count, 1);
    // A sound of weight 0 is kept in the list but adds nothing to the total.
    EXPECT_EQ(EnvSounds.categories[EnvSoundCategoryOf::Swamp].totalWeight, 0);
    EXPECT_EQ(EnvSounds.categories[EnvSoundCategoryOf::Grass].count, 0);

    // A map the file has no section for, and no map, leave the table empty.
    LoadEnvSounds("fourth");
    // The rate was 7 after the first load, so a load also clears what an earlier one left.
    EXPECT_EQ(EnvSounds.perTenSeconds, 0);
    EXPECT_EQ(EnvSounds.categories[EnvSoundCategoryOf::Water].count, 0);
    // With the file gone, a load for no map must return before it tries to open anything.
    files.clear();
    LoadEnvSounds("");
    EXPECT_EQ(EnvSounds.perTenSeconds, 0);
    // Without the file the open error of the keyword reader stands.
    EXPECT_THROW(LoadEnvSounds("first"), platform::FileError);
}

TEST_F(EnvSoundsTest, ACategoryKeepsItsFirstTwentySoundsAndTheNextCategoryIsRead) {
    std::string text = "MAP m  WATER 1";
    // Sound i has the weight i and the name "s" + i, so the checks can tell which ones were kept.
    for (int32_t i = 1; i <= 25; ++i) text += " " + std::to_string(i) + " s" + std::to_string(i);
    text += " -1  SWAMP 2 3 frog -1  PER_10_SEC 5";
    files["data\\env_sounds.txt"] = text;
    LoadEnvSounds("m");
    const EnvSoundCategory& water = EnvSounds.categories[EnvSoundCategoryOf::Water];
    EXPECT_EQ(water.count, 20);
    EXPECT_EQ(water.names[19], "s20");
    // 1 + 2 + ... + 20 = 210. The five sounds beyond the limit are read past without being
    // counted, else the total would be 325.
    EXPECT_EQ(water.totalWeight, 210);
    EXPECT_EQ(EnvSounds.categories[EnvSoundCategoryOf::Swamp].names[0], "frog");
    EXPECT_EQ(EnvSounds.perTenSeconds, 5);
}

TEST_F(EnvSoundsTest, ThePickWalksTheWeightsInOrder) {
    struct Case {
        std::vector<int32_t> weights;
        uint32_t seed;
        const char* picked;
    };
    const Case cases[] = {
        {{3, 0, 2}, 0x80000000u, "a"},  // r = 2 of 5
        {{2, 0, 3}, 0x80000000u, "c"},  // r = 2: past "a" and the weightless "b"
        {{2, 0, 3}, 0u, "a"},           // r = 0
        {{0, 0}, 0x80000000u, ""},      // no weight: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        EnvSoundCategory& water = EnvSounds.categories[EnvSoundCategoryOf::Water];
        water = {};
        for (const int32_t w : c.weights) {
            // The name uses the count before the next line raises it, so the sounds are called
            // "a", "b", "c" in list order.
            water.names[static_cast<size_t>(water.count)] = std::string(1, char('a' + water.count));
            water.weights[static_cast<size_t>(water.count++)] = w;
            water.totalWeight += w;
        }
        core::SetRandomStreamSeed(18, c.seed);
        EXPECT_EQ(PickEnvSound(EnvSoundCategoryOf::Water), c.picked);
        // A draw changes the stream's seed, so an unchanged seed proves that none was taken.
        EXPECT_EQ(core::RandomStreamSeed(18) != c.seed, water.totalWeight > 0);
    }
}

TEST_F(EnvSoundsTest, TheSoundOfAHexComesFromItsTreeItsGroundOrItsElevation) {
    MakeFlatMap(10, 8);
    world::DefEnvironments.element[4].type = 2;  // a single tree
    world::DefEnvironments.element[5].type = 3;  // a boulder
    world::tenvelement tree, boulder;
    tree.set = 4;
    boulder.set = 5;
    struct Case {
        const char* name;
        uint8_t ground;
        world::tenvelement* element;
        int32_t elevation;
        uint32_t seed;
        int32_t category;
        bool draws;
    };
    // The element decides before the ground, and the ground before the elevation: a tree on water
    // is Tree, and water at elevation 300 is still Water. On grass a draw is taken from elevation
    // 28 up, and the sound is heard if the elevation is above the drawn number: 203 beats 202, 202
    // does not.
    const Case cases[] = {
        {"a tree on water", 4, &tree, 0, 0u, EnvSoundCategoryOf::Tree, false},
        {"a boulder on grass", 1, &boulder, 0, 0u, EnvSoundCategoryOf::None, false},
        {"deep water", 4, nullptr, 300, 0u, EnvSoundCategoryOf::Water, false},
        {"shallow water", 5, nullptr, 0, 0u, EnvSoundCategoryOf::Water, false},
        {"swamp", 8, nullptr, 0, 0u, EnvSoundCategoryOf::Swamp, false},
        {"elevation 27", 1, nullptr, 27, 0u, EnvSoundCategoryOf::None, false},
        {"elevation 28, drawn 0", 1, nullptr, 28, 0u, EnvSoundCategoryOf::Grass, true},
        {"elevation 28, drawn 202", 1, nullptr, 28, 0x80000000u, EnvSoundCategoryOf::None, true},
        {"elevation 202, drawn 202", 1, nullptr, 202, 0x80000000u, EnvSoundCategoryOf::None, true},
        {"elevation 203, drawn 202", 1, nullptr, 203, 0x80000000u, EnvSoundCategoryOf::Grass, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::tmapcell& cell = world::MapCell(4, 3);
        cell.ground = c.ground;
        cell.element = c.element;
        SetElevation(4, 3, c.elevation);
        // Checks the helper first, as a wrong height would make the category below meaningless.
        ASSERT_EQ(HexElevation(4, 3), c.elevation);
        core::SetRandomStreamSeed(18, c.seed);
        EXPECT_EQ(EnvSoundCategoryOfHex(4, 3), c.category);
        EXPECT_EQ(core::RandomStreamSeed(18) != c.seed, c.draws);
    }
    // The cell points to a local variable, which ends with this test.
    world::MapCell(4, 3).element = nullptr;
}

TEST_F(EnvSoundsTest, AtSevenPerTenSecondsTheFirst350TicksPlaySevenSounds) {
    MakeFlatMap(30, 30, "04");
    OneSoundEach();
    EnvSounds.perTenSeconds = 7;
    world::ViewOrigin = {0, 0, 180, 120, 180, 120};
    std::vector<int32_t> ticks;
    for (int32_t t = 0; t < 350; ++t) {
        const size_t before = sounds.plays.size();
        PlayEnvSounds(t);
        if (sounds.plays.size() != before) ticks.push_back(t);
    }
    // Seven sounds over 350 ticks make one in 50, due at the last tick of each fifty.
    EXPECT_EQ(ticks, (std::vector<int32_t>{49, 99, 149, 199, 249, 299, 349}));
    // Seven ticks and seven plays in all, so no tick played two.
    ASSERT_EQ(sounds.plays.size(), 7u);
    for (const fixtures::RecordingSoundCalls::Played& p : sounds.plays) {
        EXPECT_EQ(p.name, "Effects\\Environment\\w.wav");
        EXPECT_EQ(p.volume, -520);
        EXPECT_FALSE(p.loop);
        EXPECT_TRUE(p.position.has_value());
    }
    // Without a rate nothing is due.
    EnvSounds.perTenSeconds = 0;
    // Tick 349 was due at the rate of 7, so the silence comes from the rate alone.
    PlayEnvSounds(349);
    EXPECT_EQ(sounds.plays.size(), 7u);
}

// The view 280 x 180 from (280, 180). Small edition: row 180 / 12 + random(17) = 15 + 8, column 280 / 18 + 24 div 2
// + random(17) = 15 + 12 + 9. Full edition: row 180 / 18 + random(12) = 10 + 6, column 280 / 28 + 17 div 2
// + random(12) = 10 + 8 + 6.
TEST_F(EnvSoundsTest, TheHexIsDrawnInTheEditionsRowsAndColumnsAroundTheView) {
    struct Case {
        core::EditionKind edition;
        int32_t x, y;
    };
    for (const Case& c : {Case{core::EditionKind::Small, 36, 23}, Case{core::EditionKind::Full, 24, 16}}) {
        SCOPED_TRACE(c.edition == core::EditionKind::Small ? "small" : "full");
        // Lasts to the end of the loop body, so that the map, the draw and the expected screen
        // place all use the same edition.
        core::ScopedEdition edition(c.edition);
        MakeFlatMap(40, 40, "04");
        OneSoundEach();
        EnvSounds.perTenSeconds = 7;
        world::ViewOrigin = {280, 180, 280, 180, 280, 180};
        sounds.plays.clear();
        // The row is drawn before the column. In the small edition the two draws differ, 8 and 9,
        // so the reverse order would give (35, 24) instead of (36, 23). In the full edition both
        // are 6.
        core::SetRandomStreamSeed(18, 0x80000000u);
        // Tick 49 is the first one due at seven per ten seconds.
        PlayEnvSounds(49);
        ASSERT_EQ(sounds.plays.size(), 1u);
        const world::ScreenPos at = world::HexToScreen(c.x, c.y);
        // Sound positions are the screen coordinates divided by 10.
        EXPECT_EQ(sounds.plays[0].position, std::make_pair(at.x / 10, at.y / 10));
    }
}

}  // namespace
}  // namespace engine
