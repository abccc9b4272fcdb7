#include "shell/icon_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "core/pakformat/crc32.h"
#include "platform/error.h"
#include "tests/fixtures/memory_pack.h"
#include "world/object_records.h"
#include "world/rules_buildings.h"

namespace shell {
namespace {

std::string MessageRaisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(no error)";
}

uint32_t Crc32Of(const std::string& text) {
    return core::Crc32(text.data(), text.size());
}

std::string SetText(const IconSet& set) {
    std::string text;
    for (size_t ordinal = 0; ordinal < set.size(); ++ordinal) {
        if (!set.test(ordinal)) continue;
        if (!text.empty()) text += '.';
        text += std::to_string(ordinal);
    }
    return text;
}

// The constant columns of the icon table, "ordinal,name,text,technology,second text,sub-panel;" a row in table
// order, with its checksum worked out from the list the table was typed from: a slip in any cell shows. The list
// leaves the destruct icon (42) without a text; the table gives it 17 for its caption and hint.
TEST(IconTables, TheIconTableHoldsEveryOrdinalOnceWithItsTextsAndSubPanels) {
    std::string text;
    std::vector<int32_t> ordinals;
    int64_t texts = 0, subPanels = 0, secondTexts = 0;
    for (const TCommandIcon& e : CommandIconTable) {
        text += std::to_string(e.ordinal) + "," + std::string(e.name) + "," + std::to_string(e.text) + "," +
                std::to_string(e.technology) + "," + std::to_string(e.secondText) + "," + std::to_string(e.subPanel) +
                ";";
        ordinals.push_back(e.ordinal);
        texts += e.text;
        subPanels += e.subPanel;
        secondTexts += e.secondText;
    }
    EXPECT_EQ(Crc32Of(text), 0xA2ABEDC4u);
    std::sort(ordinals.begin(), ordinals.end());
    std::vector<int32_t> all(CommandIconCount);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(ordinals, all);
    EXPECT_EQ(texts, 35827 + 17);
    EXPECT_EQ(subPanels, 1399);
    EXPECT_EQ(secondTexts, 12630);
    // The start state: no buttons, nothing shown.
    for (const TCommandIcon& e : CommandIconTable) {
        EXPECT_EQ(e.width, 0) << e.name;
        EXPECT_EQ(e.state.state, 0) << e.name;
    }
}

// "id,name,parent,inherited,own;" a row, the sets as ordinals in increasing order joined by "."; every parent
// chain ends at the root, and the icon sets the categories offer add up to the figure worked out by hand.
TEST(IconTables, TheCategoryTreeHangsFromTheRootWithItsIconSets) {
    std::string text;
    size_t offered = 0;
    for (const TObjectCategory& c : ObjectCategoryTable) {
        text += std::to_string(c.id) + "," + std::string(c.name) + "," + std::to_string(c.parent) + "," +
                SetText(c.inheritedIcons) + "," + SetText(c.ownIcons) + ";";
        int32_t id = c.id, steps = 0;
        while (id != RootCategory && steps <= ObjectCategoryCount) {
            const int32_t row = FindCategory(id);
            ASSERT_GE(row, 0) << int{c.id};
            id = ObjectCategoryTable[static_cast<size_t>(row)].parent;
            ++steps;
        }
        EXPECT_EQ(id, RootCategory) << int{c.id};
        offered += GetCategoryIcons(c.id).count();
    }
    EXPECT_EQ(Crc32Of(text), 0xC922C18Fu);
    EXPECT_EQ(offered, 1803u);
    EXPECT_EQ(ObjectCategoryTable[0].id, RootCategory);
    EXPECT_EQ(ObjectCategoryTable[0].parent, RootCategory);
}

// The research icons are the ordinals 75..146, technologies 1..72 each once, and the research icon table is their
// inverse; no other icon researches anything.
TEST(IconTables, ResearchIconsAndTheirTechnologiesAreInverse) {
    std::vector<int32_t> technologies;
    for (const TCommandIcon& e : CommandIconTable) {
        if (e.ordinal >= 75 && e.ordinal <= 146) {
            technologies.push_back(e.technology);
            EXPECT_EQ(ResearchSlotIcon(e.technology), e.ordinal);
        } else {
            EXPECT_EQ(e.technology, 0) << e.name;
        }
    }
    std::sort(technologies.begin(), technologies.end());
    std::vector<int32_t> all(ResearchTechnologyCount);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(technologies, all);
    for (int32_t t = 1; t <= ResearchTechnologyCount; ++t) EXPECT_EQ(GetIconTech(ResearchSlotIcon(t)), t);

    struct Case {
        int32_t technology;
        uint8_t icon;
    };
    for (const Case c : {Case{0, 0}, Case{1, 79}, Case{72, 104}, Case{35, 75}, Case{-1, 0}, Case{73, 0}})
        EXPECT_EQ(ResearchSlotIcon(c.technology), c.icon) << c.technology;
    // Ordinals the table does not hold.
    EXPECT_EQ(GetIconTech(239), 0);
    EXPECT_EQ(GetIconTech(-1), 0);
    EXPECT_EQ(GetIconTech(104), 72);
}

TEST(IconTables, FindingIconsByOrdinalAndByName) {
    struct Case {
        const char* name;
        int32_t ordinal;  // -1: none
    };
    const Case cases[] = {
        {"Move", 2},
        {"move", 2},
        {"MOVE", 2},
        {"Infect", 34},  // the first of the two entries of
                         // that name
        {"iNFECT", 34},
        {"LR_SibImpl", 104},
        {"lr_sibimpl", 104},
        {"Maintenance", 238},
        {"Mov", -1},
        {"Move ", -1},
        {"", 74},  // the first unnamed entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t index = FindIconByName(c.name);
        if (c.ordinal < 0) {
            EXPECT_EQ(index, -1);
        } else {
            ASSERT_GE(index, 0);
            EXPECT_EQ(CommandIconTable[static_cast<size_t>(index)].ordinal, c.ordinal);
        }
    }
    for (int32_t ordinal = 0; ordinal < CommandIconCount; ++ordinal) {
        const int32_t index = FindIcon(ordinal);
        ASSERT_GE(index, 0) << ordinal;
        EXPECT_EQ(CommandIconTable[static_cast<size_t>(index)].ordinal, ordinal);
    }
    EXPECT_EQ(FindIcon(239), -1);
    EXPECT_EQ(FindIcon(-1), -1);
    EXPECT_EQ(FindIcon(2), 0);
}

TEST(IconTables, CategoryAncestryAndIconSets) {
    struct IsA {
        int32_t a, b;
        bool expected;
    };
    const IsA isA[] = {
        {69, 69, false}, {13, 12, true},  {13, 10, true},  {12, 13, false},
        {12, 12, true},  {13, 69, false},  // the root is below nothing, and the chain stops there
        {45, 37, true},  {45, 10, true},  {20, 18, true},  {0, 0, true},
        {40, 10, false}, {70, 70, false}, {-1, -1, false}, {255, 69, false},
    };
    for (const IsA& c : isA) EXPECT_EQ(CategoryIsA(c.a, c.b), c.expected) << c.a << " " << c.b;

    const IconSet warehouse = GetCategoryIcons(13);
    EXPECT_TRUE(warehouse.test(236));  // the depot's
    EXPECT_TRUE(warehouse.test(181));
    EXPECT_TRUE(warehouse.test(42));   // the building's
    EXPECT_FALSE(warehouse.test(43));  // the depot's own icon is not passed down
    const IconSet depot = GetCategoryIcons(12);
    EXPECT_TRUE(depot.test(43));
    EXPECT_EQ(depot.count(), warehouse.count() + 1);
    EXPECT_EQ(GetCategoryIcons(0), IconSet().set(237));
    EXPECT_TRUE(GetCategoryIcons(RootCategory).none());
    EXPECT_TRUE(GetCategoryIcons(70).none());
    EXPECT_TRUE(GetCategoryIcons(-1).none());
    // A sub-panel offers its icons and the cancel icon that leads back.
    EXPECT_EQ(GetCategoryIcons(64), IconSet().set(0).set(68).set(69).set(70));
    EXPECT_EQ(GetCategoryIcons(66), IconSet().set(1).set(217));

    EXPECT_EQ(FindCategory(69), 0);
    EXPECT_EQ(FindCategory(13), 14);
    EXPECT_EQ(FindCategory(65), 67);
    EXPECT_EQ(FindCategory(67), -1);
}

TEST(IconTables, BuildIconsAndTheBuildingKindsTheyPlace) {
    std::vector<int32_t> expected(260, -1);
    const std::pair<int32_t, int32_t> builds[] = {{57, 0},  {58, 2},  {59, 4},  {60, 6},  {61, 36},
                                                  {62, 34}, {63, 27}, {64, 26}, {65, 28}, {66, 29},
                                                  {67, 30}, {68, 31}, {69, 32}, {70, 33}, {71, 37}};
    for (const auto& [ordinal, kind] : builds) expected[static_cast<size_t>(ordinal)] = kind;
    for (int32_t ordinal = 160; ordinal <= 175; ++ordinal) expected[static_cast<size_t>(ordinal)] = ordinal - 150;
    for (int32_t ordinal = -5; ordinal < static_cast<int32_t>(expected.size()); ++ordinal) {
        const int32_t kind = ordinal < 0 ? -1 : expected[static_cast<size_t>(ordinal)];
        EXPECT_EQ(IconToBuildingKind(ordinal, false), kind) << ordinal;
        if (kind >= 0) {
            EXPECT_EQ(IconToBuildingKind(ordinal, true), kind) << ordinal;
        } else {
            EXPECT_EQ(MessageRaisedBy([ordinal] { IconToBuildingKind(ordinal, true); }), "Icon IT_xxx is not building")
                << ordinal;
        }
    }
}

// The category of every class and every building KIND, and of the objects that carry them.
TEST(IconTables, ObjectCategoriesOfClassesKindsAndObjects) {
    // Classes 0..21: the four professions, the sniper, the bazooker, the desert warrior and the apeman engineer.
    const uint8_t byClass[22] = {1, 2, 7, 5, 6, 3, 1, 1, 1, 4, 1, 11, 1, 1, 1, 1, 8, 1, 1, 1, 1, 1};
    for (int32_t c = 0; c < 22; ++c) EXPECT_EQ(ObjectCategory(false, true, false, 0, c), byClass[c]) << c;
    EXPECT_EQ(ObjectCategory(false, true, false, 0, -1), 1);
    // KINDs 0..39; the lab modules 9..15 have none.
    const uint8_t byKind[40] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 0,  0,  0,  0,  0,  0,  0,  41, 42, 43, 44,
                                45, 46, 47, 48, 49, 50, 23, 22, 24, 26, 27, 29, 30, 31, 34, 36, 32, 40, 39, 38};
    for (int32_t k = 0; k < 40; ++k) EXPECT_EQ(ObjectCategory(false, false, true, k, 0), byKind[k]) << k;
    for (int32_t k : {-1, 40, 100}) EXPECT_EQ(ObjectCategory(false, false, true, k, 0), 0) << k;
    // The flags are tested vehicle first, then human, then building.
    EXPECT_EQ(ObjectCategory(true, true, true, 0, 1), 9);
    EXPECT_EQ(ObjectCategory(false, true, true, 0, 1), 2);
    EXPECT_EQ(ObjectCategory(false, false, false, 0, 1), 0);

    // Objects: a human by its class number, a building by its type's KIND.
    const world::tdefbuilding savedModule = world::DefBuildings.building[7];
    const world::tdefbuilding savedFactory = world::DefBuildings.building[8];
    world::DefBuildings.building[7].kind = 12;  // a lab module
    world::DefBuildings.building[8].kind = 3;   // a factory
    struct Case {
        world::tmapobject* object;
        uint8_t category;
    };
    auto human = [](uint8_t humanClass) {
        world::tclovek* h = world::RecordAllocator::New<world::tclovek>();
        h->humanClass = humanClass;
        return h;
    };
    auto building = [](uint8_t type) {
        world::tbuilding* b = world::RecordAllocator::New<world::tbuilding>();
        b->buildingType = type;
        return b;
    };
    const Case cases[] = {
        {nullptr, 0},
        {human(5), 3},  // the sniper, whose class type is a soldier's
        {human(11), 11},
        {human(16), 8},
        {human(12), 1},
        {human(0), 1},
        {world::RecordAllocator::New<world::tvehicle>(), 9},
        {world::RecordAllocator::New<world::tcrate>(), 0},
        {building(7), 0},
        {building(8), 15},
        {building(0), 0},  // no type
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(GetObjectCategory(cases[i].object), cases[i].category) << i;
    for (const Case& c : cases) world::RecordAllocator::Free(c.object);
    EXPECT_EQ(GetCategoryIcons(0), IconSet().set(237));  // what a lab module offers
    world::DefBuildings.building[7] = savedModule;
    world::DefBuildings.building[8] = savedFactory;
}

TEST(IconTables, IconStateMakersKeepTheExtraText) {
    TIconState state{IconStateKind::Marked, u"needs power", 5};
    MakeIconState(true, state);
    EXPECT_EQ(state.state, 1);
    EXPECT_EQ(state.value, 0);
    EXPECT_EQ(state.extraText, u"needs power");
    MakeIconStateValue(false, 3, state);
    EXPECT_EQ(state.state, 0);
    EXPECT_EQ(state.value, 3);
    MakeIconStateValue(true, 7, state);
    EXPECT_EQ(state.state, 1);
    EXPECT_EQ(state.value, 7);
    MakeIconStateMask(0x80000000u, 0x80000001u, state);
    EXPECT_EQ(state.state, 1);
    MakeIconStateMask(0x0Fu, 0xF0u, state);
    EXPECT_EQ(state.state, 0);
    EXPECT_EQ(state.value, 7);
    EXPECT_EQ(state.extraText, u"needs power");
}

class ButtonLayout : public ::testing::Test {
protected:
    void TearDown() override { ResetCommandIcons(); }

    void Load(std::string_view text) {
        pack.Put(std::string(ButtonsFileName), text);
        LoadButtonLayout();
    }

    static const TCommandIcon& Icon(int32_t ordinal) {
        return CommandIconTable[static_cast<size_t>(FindIcon(ordinal))];
    }

    fixtures::MemoryPack pack;
};

TEST_F(ButtonLayout, LinesPlaceButtonsInTheGrid) {
    struct Case {
        const char* line;
        int32_t ordinal;
        int32_t x, y, width, picture;
    };
    const Case cases[] = {
        {"4 2 7 Stop", 3, 18, 36, 18, 7},    // right half of the first cell of the second row
        {"9 0 1 Attack", 5, 72, 72, 36, 1},  // last cell of the third row
        {"1 0 0 Move", 2, 0, 0, 36, 0},
        {"5 1 3 Free", 10, 36, 36, 18, 3},  // any half flag but 2 is the left half
        {"6\t3  12\tHold", 11, 72, 36, 18, 12},
        {"  3 0 -4   \t  StandGround \x01", 12, 72, 0, 36, -4},  // name trimmed of blanks and control characters
        {"0 0 2 Walk", 18, -36, 0, 36, 2},                       // the quotient and the remainder truncate
        {"-4 0 2 Crawl", 19, -72, -36, 36, 2},
        {"+7 0 9 Heal", 26, 0, 72, 36, 9},
    };
    std::string text;
    for (const Case& c : cases) text += std::string(c.line) + "\r\n";
    Load(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TCommandIcon& e = Icon(c.ordinal);
        EXPECT_EQ(e.x, c.x);
        EXPECT_EQ(e.y, c.y);
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, 36);
        EXPECT_EQ(e.pictureNumber, c.picture);
        EXPECT_EQ(e.state.state, 1);
    }
    int32_t laidOut = 0;
    for (const TCommandIcon& e : CommandIconTable) laidOut += e.width != 0;
    EXPECT_EQ(laidOut, static_cast<int32_t>(std::size(cases)));
}

TEST_F(ButtonLayout, NamesMatchTheFirstEntryWithoutRegardToCase) {
    Load("1 0 1 Infect\n2 0 2 move\n3 0 3 NoSuchIcon\n4 0 4 Move Move\n");
    EXPECT_EQ(Icon(34).width, 36);
    EXPECT_EQ(Icon(199).width, 0);  // the second "Infect" gets no button
    EXPECT_EQ(Icon(2).x, 36);
    EXPECT_EQ(Icon(2).pictureNumber, 2);
    int32_t laidOut = 0;
    for (const TCommandIcon& e : CommandIconTable) laidOut += e.width != 0;
    EXPECT_EQ(laidOut, 2);
}

// A second file adds to the first: entries it does not name keep their layout, entries it names again move.
TEST_F(ButtonLayout, ASecondFileAddsToTheFirst) {
    Load("1 0 1 Move\n2 0 2 Stop\n");
    CommandIconTable[static_cast<size_t>(FindIcon(3))].state.state = IconStateKind::Disabled;
    Load("\n3 0 3 Attack\n  \n5 0 4 Stop\n");  // blank lines are passed over
    EXPECT_EQ(Icon(2).x, 0);
    EXPECT_EQ(Icon(2).width, 36);
    EXPECT_EQ(Icon(5).x, 72);
    EXPECT_EQ(Icon(3).x, 36);
    EXPECT_EQ(Icon(3).y, 36);
    EXPECT_EQ(Icon(3).pictureNumber, 4);
    EXPECT_EQ(Icon(3).state.state, 1);
}

// A line whose first three fields are not decimal integers raises with the file and the line, and what follows is
// not read; the lines before it stay read.
TEST_F(ButtonLayout, ABadLineRaisesAndEndsTheReading) {
    const std::string expected =
        "Interface\\Buttons.txt, line 2: expected the position, half flag and picture number "
        "of a button";
    for (const char* bad : {"x 2 3 Move", "1 2 Move", "1 2", "1 2 3x Move", "1 0x10 3 Move", "99999999999 0 1 Move",
                            "1 2 $3 Move", "1,2,3 Move"}) {
        SCOPED_TRACE(bad);
        ResetCommandIcons();
        pack.Put(std::string(ButtonsFileName), "1 0 1 Stop\n" + std::string(bad) + "\n2 0 2 Attack\n");
        EXPECT_EQ(MessageRaisedBy([] { LoadButtonLayout(); }), expected);
        EXPECT_EQ(Icon(3).width, 36);
        EXPECT_EQ(Icon(2).width, 0);
        EXPECT_EQ(Icon(5).width, 0);
    }
}

TEST_F(ButtonLayout, FarPositionsWrapWithoutOverflow) {
    Load("2147483647 0 1 Move\n-2147483648 2 1 Stop\n");
    // (2147483646 div 3) x 36 and (-2147483649 div 3) x 36, kept to 32 bits.
    EXPECT_EQ(Icon(2).y, static_cast<int32_t>(int64_t{715827882} * 36));
    EXPECT_EQ(Icon(2).x, 0);
    EXPECT_EQ(Icon(3).y, static_cast<int32_t>(int64_t{-715827883} * 36));
    EXPECT_EQ(Icon(3).x, 18);
}

TEST_F(ButtonLayout, AMissingFileRaisesTheTextDriversError) {
    EXPECT_EQ(MessageRaisedBy([] { LoadButtonLayout(); }), "Cannot open Interface\\Buttons.txt");
}

}  // namespace
}  // namespace shell
