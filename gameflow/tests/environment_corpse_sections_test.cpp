// The environment elements and the corpses of a game-state file: the elements made again through their creation
// check with its fallbacks, the older rows passed over, the corpses kept in their order, and the refused values of
// damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/corpse_section.h"
#include "gameflow/environment_section.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/game_state_files.h"
#include "world/corpses.h"
#include "world/creation_checks.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/shape.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;

// The tests run their checks once for each form, because a file must give the same world and the
// same errors whether it is text or binary.
constexpr GsMode SceneryForms[] = {GsMode::Text, GsMode::Binary};

const char* SceneryFormName(GsMode form) {
    return form == GsMode::Text ? "text" : "binary";
}

// Tests get their world in one of two ways. Either they build a small file with MapWith and load
// it, or they make elements and corpses directly, write them, forget the world and load the file
// back. Both ways rest on the two sets of SetRules, against which the rows of a file are checked.
class SceneryFileTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        Scenery();
        Sectors();
        SetRules();
        MakeFlatMap(6, 5);
    }

    // Set 1 with two pictures, set 2 with three; every picture has a footprint, so elements share no hex.
    static void SetRules() {
        // The empty first name lets a set's number index the array directly, since sets count from
        // 1.
        const char* names[] = {"", "pines", "rocks"};
        for (int32_t n = 1; n <= 2; ++n) {
            world::tdefenviroment& set = world::DefEnvironments.element[static_cast<size_t>(n)];
            // Set 1 gets count 2 and type 2, set 2 gets count 3 and type 3. Variants count from 1,
            // so variant 3 exists in set 2 but not in set 1, and the fallback cases rely on that
            // difference.
            set.name = names[n], set.defined = true, set.count = n + 1, set.type = static_cast<uint8_t>(n + 1);
            for (int32_t p = 0; p < set.count; ++p) set.pictureShape[static_cast<size_t>(p)] = world::NewShape(1);
        }
        world::EnvironmentCount = 2;
    }

    void ForgetEverything() {
        // The rules are put in after the reset, never before it, so the next load finds both sets
        // defined whatever the reset clears.
        world::ResetWorldState();
        SetRules();
    }

    // Returns null when the creation check refuses the element, so callers assert on the result
    // and print LastPlacementError as the reason. The check value repeats the variant, so the two
    // can't disagree.
    static world::tenvelement* MakeElement(int32_t x, int32_t y, uint8_t set, uint8_t variant) {
        world::tenvcreate r;
        r.x = x, r.y = y, r.set = set, r.variant = variant, r.variantCheck = variant;
        if (!world::CanCreateEnvironment(r)) return nullptr;
        return world::NewEnvironmentElement(r);
    }

    static world::tcorpse* MakeCorpse(uint8_t humanClass, uint8_t chassis, const std::string& headCode, int32_t age) {
        world::CorpseDescription d;
        d.side = 3, d.nation = 2, d.gender = chassis == 0 ? 1 : 0, d.humanClass = humanClass, d.chassis = chassis;
        // The column follows from the age to spread the corpses out: ages 10, 20 and 30 give x 3,
        // 4 and 2, all in row 2.
        d.x = 2 + age % 3, d.y = 2, d.dir = 5, d.moveDir = 1, d.skinColor = 4, d.hairColor = 7;
        d.headCode = headCode, d.corpseLook = 12, d.age = age;
        return world::NewCorpse(d);
    }

    // The main definitions of a 6 x 5 map, then the items given between the section keyword and its end.
    static GameStateBuilder MapWith(uint8_t section, uint8_t end, const std::function<void(GameStateBuilder&)>& items) {
        // The size matches the flat map of SetUp, so hexes picked for one are valid on the other.
        GameStateBuilder b;
        b.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({6, 5}).Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        b.Key(section).Line();
        items(b);
        b.Key(end).Line();
        return b;
    }

    // Gives the text of the load's error, or an empty string when the load succeeds, so a damaged
    // file that is wrongly accepted fails the comparison with its expected message. Only
    // EGameStateError is caught; another exception passes through and fails the test.
    static std::string LoadError(SceneryFileTest& t, const GameStateBuilder& file, GsMode form) {
        try {
            t.LoadBuilt(file, form);
        } catch (const EGameStateError& e) {
            return e.Text();
        }
        return "";
    }
};

TEST_F(SceneryFileTest, AnElementIsMadeAsTheCheckAllowsOrAsTheFirstPictureOfTheFirstSet) {
    struct Case {
        const char* name;
        std::string row;
        int32_t x;
        int32_t set;  // 0: no element
        int32_t variant;
    };
    // In a row, the number after "s" is the set and the one after "i" the variant; a third value
    // may follow. One bad value discards the whole choice: "s2i2c9" names a set and a variant that
    // exist, but 9 exceeds the set's three pictures, so the result is set 1, variant 1 and not set
    // 2, variant 1. A bad hex has no such fallback, and the element is dropped.
    const Case cases[] = {
        {"a set and a variant of the rules", "s2i3o3", 3, 2, 3},
        {"a set that no longer exists", "s9i2", 3, 1, 1},
        {"a variant the set lacks", "s1i3", 3, 1, 1},
        {"a third value the set has pictures for", "s2i1c3", 3, 2, 1},
        {"a third value beyond the set's pictures", "s2i2c9", 3, 1, 1},
        {"a hex off the map", "s2i2", 40, 0, 0},
    };
    for (const Case& c : cases) {
        for (GsMode form : SceneryForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + SceneryFormName(form));
            ForgetEverything();
            LoadBuilt(MapWith(kw::ENVIROMENT, kw::END_OF_ENVIROMENT,
                              [&](GameStateBuilder& b) {
                                  // The file lists set 1 alone, yet rows naming set 2 are expected
                                  // to work, so a row's set is looked up in the rules and not
                                  // among the sets the file lists.
                                  b.Key(kw::SET).Int(1).Str("pines").Line();
                                  b.Key(kw::ON_HEX).Ints({c.x, 2}).Line().Str(c.row).Line();
                              }),
                      form);
            // Column 40 lies outside the six columns, so this case ends before the cell lookup
            // below. The load has to finish without an error here, merely leaving the element out.
            if (c.set == 0) {
                EXPECT_EQ(world::EnvElementCount(), 0);
                continue;
            }
            ASSERT_EQ(world::EnvElementCount(), 1);
            // Looking the element up through its hex, not through the list, shows that the load
            // also entered it in the map.
            const world::tenvelement* e = world::MapCell(c.x, 2).element;
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->set, c.set);
            EXPECT_EQ(e->variant, c.variant);
        }
    }
}

TEST_F(SceneryFileTest, AnOlderTreeRowIsPassedOverAndTheNextItemRead) {
    for (GsMode form : SceneryForms) {
        SCOPED_TRACE(SceneryFormName(form));
        ForgetEverything();
        LoadBuilt(MapWith(kw::ENVIROMENT, kw::END_OF_ENVIROMENT,
                          [](GameStateBuilder& b) {
                              // The tree row holds letters and digits much like an element's row.
                              // A count of exactly one afterwards shows both that it made no
                              // element and that skipping it did not swallow the item after it.
                              b.Key(kw::TREE).Str("P123T45f#FF6A7a8").Line();
                              b.Key(kw::ON_HEX).Ints({3, 1}).Line().Str("s1i2").Line();
                          }),
                  form);
        ASSERT_EQ(world::EnvElementCount(), 1);
        EXPECT_EQ(world::EnvElementAt(1)->x, 3);
        EXPECT_EQ(world::EnvElementAt(1)->variant, 2);
    }
}

TEST_F(SceneryFileTest, ElementsAndCorpsesGoThroughAFileAndBackUnchanged) {
    for (GsMode form : SceneryForms) {
        SCOPED_TRACE(SceneryFormName(form));
        ForgetEverything();
        // These elements are made directly and not by a load, so a map has to be laid before them.
        MakeFlatMap(6, 5);
        ASSERT_NE(MakeElement(3, 1, 1, 2), nullptr) << world::LastPlacementError;
        ASSERT_NE(MakeElement(3, 3, 2, 3), nullptr) << world::LastPlacementError;
        ASSERT_NE(MakeElement(5, 3, 2, 1), nullptr) << world::LastPlacementError;
        // The ages rise in the order of making, so the age alone tells each corpse's place when
        // the list is checked at the end.
        MakeCorpse(5, 0, "m2", 10);    // a human
        MakeCorpse(0, 31, "", 20);     // a wreck
        MakeCorpse(17, 0, "ape", 30);  // an animal
        const std::string first = form == GsMode::Text ? "first/map.txt" : "first/map.bin";
        const std::string second = form == GsMode::Text ? "second/map.txt" : "second/map.bin";
        MakeFolder("first");
        MakeFolder("second");
        // The writer takes folder and file name apart, while Load and FileBytes take the whole
        // path: 6 characters drop "first/" and, further down, 7 drop "second/".
        WriteGameState("first/", first.substr(6), form);
        // With the world emptied here, whatever the second file holds can only have come from the
        // first.
        ForgetEverything();
        Load(first, form);
        WriteGameState("second/", second.substr(7), form);
        // Equal bytes would not reveal something that both writes left out, so the world itself is
        // checked as well.
        EXPECT_EQ(FileBytes(second), FileBytes(first));
        ASSERT_EQ(world::EnvElementCount(), 3);
        EXPECT_EQ(world::MapCell(3, 3).element->variant, 3);
        std::vector<int32_t> ages;
        for (const auto& corpse : world::CorpseList()) ages.push_back(corpse->age);
        EXPECT_EQ(ages, (std::vector<int32_t>{30, 20, 10}));  // newest first, as before
        EXPECT_EQ(world::CorpseList().front()->headCode.str(), "ape");
    }
}

// A rock of set 2 (type 3) takes its six neighbours' hexes, the pine made before it on one of them too; the pine
// stays in the list. Made in another order than the hexes', the list and every hex's element must come back as they
// were: neither the pine lost to a second rock, nor the list reordered.
TEST_F(SceneryFileTest, ElementsUnderAWideOneAndTheListsOrderComeBackFromAFile) {
    // Each element's place in the list and hex, then each hex's element by its place in the list.
    const auto scenery = [] {
        // Flattens the scenery into one vector, so a single comparison covers both the list and
        // the map. Each element gives five numbers, then each hex gives one, with 0 for a bare
        // hex. A pine covered by a rock shows in the first part only.
        std::vector<int32_t> v;
        for (int32_t i = 1; i <= world::EnvElementCount(); ++i) {
            const world::tenvelement& e = *world::EnvElementAt(i);
            v.insert(v.end(), {e.listIndex, e.x, e.y, e.set, e.variant});
        }
        const world::tmapgrid& g = *world::MapGrid;
        // Each row has its own first and last column, so the bounds are taken row by row.
        for (int32_t y = g.firstRow; y <= g.lastRow; ++y) {
            for (int32_t x = g.rowFirstColumn[y]; x <= g.rowLastColumn[y]; ++x) {
                const world::tenvelement* e = g.Cell(x, y).element;
                v.push_back(e != nullptr ? e->listIndex : 0);
            }
        }
        return v;
    };
    for (GsMode form : SceneryForms) {
        SCOPED_TRACE(SceneryFormName(form));
        ForgetEverything();
        MakeFlatMap(6, 5);
        const world::HexPos rock{3, 2};
        const world::HexPos underRock = world::StepHex(rock, 1);
        // The pine must come first, so that the rock made after it takes over its hex.
        ASSERT_NE(MakeElement(underRock.x, underRock.y, 1, 1), nullptr) << world::LastPlacementError;
        ASSERT_NE(MakeElement(rock.x, rock.y, 2, 2), nullptr) << world::LastPlacementError;
        // This pine is last in the list although its row 1 comes before the rock's row 2, so going
        // through the hexes row by row would not give the list's order.
        ASSERT_NE(MakeElement(5, 1, 1, 2), nullptr) << world::LastPlacementError;
        // Confirms that the rock now holds the pine's hex; otherwise the comparison below would
        // not test a covered element at all.
        ASSERT_EQ(world::MapCell(underRock.x, underRock.y).element->set, 2);
        const std::vector<int32_t> before = scenery();
        const std::string file = form == GsMode::Text ? "map.txt" : "map.bin";
        MakeFolder("saved");
        WriteGameState("saved/", file, form);
        ForgetEverything();
        Load("saved/" + file, form);
        EXPECT_EQ(scenery(), before);
    }
}

TEST_F(SceneryFileTest, ACorpseKeepsEightCharactersOfItsCodeAndRefusesValuesNoRulesHave) {
    // Builds a file with one corpse, whose valid side and position come before the items under
    // test. A case giving SIDE or POS again therefore repeats a key already read, and the error
    // has to come from the second value.
    const auto corpse = [](std::function<void(GameStateBuilder&)> items) {
        return MapWith(kw::COLDMEAT, kw::END_OF_COLDMEAT, [=](GameStateBuilder& b) {
            b.Key(kw::MEAT_DEF).Line();
            b.Key(kw::SIDE).Int(2).Key(kw::POS).Ints({2, 2, 1, 6}).Line();
            items(b);
            b.Key(kw::END_OF_MEAT_DEF).Line();
        });
    };
    for (GsMode form : SceneryForms) {
        SCOPED_TRACE(SceneryFormName(form));
        ForgetEverything();
        // A code that is too long is cut, not refused: of twelve letters the first eight stay. The
        // numbers in the cases below are refused instead.
        LoadBuilt(corpse([](GameStateBuilder& b) { b.Key(kw::COLOR_CODE).Str("abcdefghijkl").Line(); }), form);
        ASSERT_FALSE(world::CorpseList().empty());
        EXPECT_EQ(world::CorpseList().front()->headCode.str(), "abcdefgh");

        struct Case {
            const char* name;
            std::function<void(GameStateBuilder&)> items;
            std::string error;
        };
        // Range checks have to see the full number. The chassis 300, cut to a byte first, would
        // become 44 and pass as within 0..100.
        const Case cases[] = {
            {"a side", [](GameStateBuilder& b) { b.Key(kw::SIDE).Int(9); }, "Value 9 out of range 0..8 for SIDE"},
            {"a nation", [](GameStateBuilder& b) { b.Key(kw::NATION).Int(-1); },
             "Value -1 out of range 0..3 for NATION"},
            {"a class", [](GameStateBuilder& b) { b.Key(kw::CLASS).Int(22); }, "Value 22 out of range 0..21 for CLASS"},
            {"a chassis", [](GameStateBuilder& b) { b.Key(kw::CHASSIS).Int(300); },
             "Value 300 out of range 0..100 for CHASSIS"},
            {"a position",
             [](GameStateBuilder& b) {
                 // Only the first number is bad. Cut to 16 bits before the check, 40000 would turn
                 // into -25536 and be accepted.
                 b.Key(kw::POS).Ints({40000, 2, 0, 6});
             },
             "Value 40000 out of range -32768..32767 for POS"},
            {"an object item", [](GameStateBuilder& b) { b.Key(kw::HP).Int(5); }, "Unexpected keyword 'HP'"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Clears the corpse left by the successful load above, which would otherwise make the
            // check for an empty list fail.
            ForgetEverything();
            // Both forms must give the same message, so it can't include a place in the file.
            EXPECT_EQ(LoadError(*this, corpse(c.items), form), c.error);
            // A refused corpse must not stay in the list half read, even though its side and
            // position were valid.
            EXPECT_TRUE(world::CorpseList().empty());
        }
    }
}

}  // namespace
}  // namespace flow
