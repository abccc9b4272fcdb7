// The marks of the overlay pass: map markers as the player's team sees them and their frames, map areas, the order
// path with its restart entries, and the click letters.
#include "render/overlay_marks.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "render/tests/overlay_fixture.h"
#include "world/map_areas.h"
#include "world/object_predicates.h"
#include "world/rules_buildings.h"

namespace render {
namespace {

using testing::OverlayScene;

// Checks what the mark drawers put into the overlay register. Each test sets up global state by
// hand (markers, areas, the order path or the click text), runs one drawer and reads the
// registered items back by picture set or kind. The sets come from GeneralA, so an item's set
// pointer tells which logo was chosen and its frame number which picture of it. The fixtures build
// the scene in SetUp, before that state is touched. The register has to be cleared and given its
// layer before each drawer runs, or items of an earlier run would be counted too.
class OverlayMarks : public OverlayScene {
protected:
    void SetUp() override {
        MakeScene(30, 30, 0, 0, 600, 400);
        // BuildingOfKind rewrites an entry of the global building definitions, so the whole table
        // is copied here and TearDown copies it back.
        savedBuildings = std::make_unique<world::tdefbuildings>(world::DefBuildings);
        world::PlayerSide = 1;
    }
    void TearDown() override {
        world::DefBuildings = *savedBuildings;
        // Without the base call the register, the object layer and the asset tables of this test
        // would be left standing for the next one.
        OverlayScene::TearDown();
    }
    // One pass of `draw` alone.
    static void Pass(void (*draw)()) {
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        draw();
    }
    static void AddMarker(int32_t x, int32_t y, uint8_t kind, bool knownToTeam1) {
        // The count goes up before it serves as the index, so entry 0 stays unused: with a count
        // of 0 the marker goes into entries[1], and the count is then the index of the last
        // marker.
        world::MapMarker& m = world::MapMarkerList.entries[++world::MapMarkerList.count];
        // The slot may have held a marker of an earlier case, so it is blanked before the fields
        // are set.
        m = world::MapMarker();
        m.x = x;
        m.y = y;
        m.kind = kind;
        // Only the flag of team 1 is written. SetUp makes side 1 the player's, so this flag is
        // what the player's team knows.
        m.visible[1] = knownToTeam1 ? 1 : 0;
    }
    // A building of the kind standing on the hex.
    static void BuildingOfKind(int32_t x, int32_t y, int32_t kind) {
        // Two kinds are in play: the object's own kind says only that it is a building, while
        // OilMine or Depot is found through its type. Rewriting entry 7 changes every building of
        // type 7 at once, so only one such building can stand at a time.
        world::DefBuildings.building[7].kind = kind;
        auto* b = world::NewNumberedRecord<world::tbuilding>(0);
        b->kind = world::ObjectKind::Building;
        b->buildingType = 7;
        b->x = x;
        b->y = y;
        // One offset of (0, 0) covers the marker's hex alone.
        b->footprint.entries = {{0, 0}};
        b->placed = true;
        world::PlaceObjectOnMap(*b, false);
    }
    std::unique_ptr<world::tdefbuildings> savedBuildings;
};

TEST_F(OverlayMarks, MarkersShowWhatThePlayersTeamKnowsWithTheirLogosAndFrames) {
    const engine::TPicSet* mine = GeneralA("misc\\loga\\logo_mina", 16);
    const engine::TPicSet* oil = GeneralA("misc\\loga\\logo_ropa", 4);
    const engine::TPicSet* sib = GeneralA("misc\\loga\\logo_sib", 4);
    const engine::TPicSet* detect = GeneralA("misc\\loga\\logo_sibdetect", 4);
    struct Case {
        const char* what;
        uint8_t kind;
        bool known;
        uint8_t reveal;
        int32_t buildingKind;  // standing on the marker's hex; None: no building
        bool tech19, detectionSwitch;
        const engine::TPicSet* shows;  // nil: nothing
        int32_t frame;                 // 0: any
        int32_t raise;
    };
    using world::BuildingKind;
    // Mine kinds are negative numbers held in a byte: -100 is 256 - 100 = 156 and -50 is 206. The
    // aldurium rows try the technology and the switch one at a time and then together; only both
    // show a source the team does not know, under the detection logo and 10 pixels higher. A mine
    // of the matching kind on the hex hides the source, detected or not, while a depot leaves an
    // oil source in sight.
    const Case cases[] = {
        {"mine -100", 156, true, 0, BuildingKind::None, false, false, mine, 1, 0},
        {"mine -50", 206, true, 0, BuildingKind::None, false, false, mine, 8, 0},
        {"mine 0 (a charge going off)", 0, true, 0, BuildingKind::None, false, false, mine, 16, 0},
        {"mine unknown to the team", 156, false, 0, BuildingKind::None, false, false, nullptr, 0, 0},
        {"unknown mine, map revealed", 156, false, 1, BuildingKind::None, false, false, mine, 1, 0},
        {"oil source", 1, true, 0, BuildingKind::None, false, false, oil, 0, 0},
        {"oil source under an oil mine", 1, true, 0, BuildingKind::OilMine, false, false, nullptr, 0, 0},
        {"oil source beside a depot", 1, true, 0, BuildingKind::Depot, false, false, oil, 0, 0},
        {"aldurium under an aldurium mine", 2, true, 0, BuildingKind::AlduriteMine, false, false, nullptr, 0, 0},
        {"unknown aldurium, no detection", 2, false, 0, BuildingKind::None, false, false, nullptr, 0, 0},
        {"unknown aldurium, technology only", 2, false, 0, BuildingKind::None, true, false, nullptr, 0, 0},
        {"unknown aldurium, switch only", 2, false, 0, BuildingKind::None, false, true, nullptr, 0, 0},
        {"unknown aldurium, detected", 2, false, 0, BuildingKind::None, true, true, detect, 0, 10},
        {"unknown aldurium under a mine, detected", 2, false, 0, BuildingKind::AlduriteMine, true, true, nullptr, 0, 0},
        {"known aldurium with detection", 2, true, 0, BuildingKind::None, true, true, sib, 0, 0},
        {"unknown kind 14", 14, true, 0, BuildingKind::None, false, false, nullptr, 0, 0},
    };
    const int32_t x = 12, y = 10;
    for (const Case& c : cases) {
        // Every case starts with no objects and a fresh grid, or the building of the case before
        // would still stand on the hex.
        world::ClearObjectTable();
        world::ResetMapGrid();
        fixtures::MakeFlatMapOf(30, 30);
        world::ResetMapMarkerList();
        world::RevealAll = c.reveal;
        // The technology and the switch are written in every case, also when they are off, so a
        // detecting case does not reach into the next one.
        world::SideTechState[19][1].researched = c.tech19 ? 1 : 0;
        world::AlduriumDetectionSwitch[1] = c.detectionSwitch ? 1 : 0;
        if (c.buildingKind != BuildingKind::None) BuildingOfKind(x, y, c.buildingKind);
        AddMarker(x, y, c.kind, c.known);
        Pass(DrawMapMarkers);
        const auto& items = OverlayRegister()->Items();
        if (c.shows == nullptr) {
            EXPECT_TRUE(items.empty()) << c.what;
            continue;
        }
        // Stops the test here when the count is wrong, because items[0] is read right after.
        ASSERT_EQ(items.size(), 1u) << c.what;
        EXPECT_EQ(items[0]->set, c.shows) << c.what;
        if (c.frame != 0) {
            EXPECT_EQ(items[0]->frame, c.frame) << c.what;
        }
        const world::ScreenPos p = HexInView(x, y);
        EXPECT_EQ(items[0]->x, p.x) << c.what;
        // Screen y grows downwards, so a raised logo has the smaller y.
        EXPECT_EQ(items[0]->y, p.y - c.raise) << c.what;
    }
}

TEST_F(OverlayMarks, TickFramesOfSlowAndFastLogos) {
    const engine::TPicSet* power = GeneralA("misc\\loga\\logo_power_0", 4);
    const engine::TPicSet* oil = GeneralA("misc\\loga\\logo_ropa", 4);
    AddMarker(5, 5, 3, true);  // raised, t div 8
    AddMarker(8, 8, 1, true);  // at the hex, (t + 20) div 4
    struct Case {
        int32_t tick, slow, fast;
    };
    // Four frames: (t div 8) mod 4 + 1 and ((t + 20) div 4) mod 4 + 1.
    for (const Case& c : {Case{0, 1, 2}, Case{7, 1, 3}, Case{8, 2, 4}}) {
        // At tick 0 the slow logo has 0 div 8 = 0, frame 1, and the fast one 20 div 4 = 5, 5 mod 4
        // = 1, frame 2. At tick 7 the slow one has not moved, while 27 div 4 = 6 gives the fast
        // one frame 3. At tick 8 both have stepped: 8 div 8 = 1 gives frame 2 and 28 div 4 = 7
        // gives frame 4.
        world::CurrentTick = c.tick;
        Pass(DrawMapMarkers);
        ASSERT_EQ(ItemsOf(power).size(), 1u);
        ASSERT_EQ(ItemsOf(oil).size(), 1u);
        EXPECT_EQ(ItemsOf(power)[0]->frame, c.slow) << "t = " << c.tick;
        EXPECT_EQ(ItemsOf(oil)[0]->frame, c.fast) << "t = " << c.tick;
        EXPECT_EQ(ItemsOf(power)[0]->y, HexInView(5, 5).y - 30);
    }
}

TEST_F(OverlayMarks, BorderColoursDrawTheBorderHexesAndFilledColoursAll) {
    const engine::TPicSet* area0 = GeneralA("misc\\loga\\logo_area_0", 3);
    const engine::TPicSet* area1 = GeneralA("misc\\loga\\logo_area_1", 3);
    // A 3 x 3 block: its middle hex has all six neighbours in the block.
    const int32_t n = world::NewArea("block", 0, true, ' ', 10, 8, 3, 3);
    world::tarea& a = *world::AreaAt(n);
    for (uint8_t& b : a.hexes.bytes) b = 1;
    // The hexes were written straight into the bytes, so the bounds are worked out afterwards,
    // before the area is drawn.
    world::ComputeAreaBounds(n);
    std::set<std::pair<int32_t, int32_t>> all;
    for (int32_t y = 8; y <= 10; ++y)
        for (int32_t x = 10; x <= 12; ++x) {
            world::ScreenPos p = world::HexToScreen(x, y);
            // The expected y is rounded up to an even number: 15 becomes 16 and 14 stays. No view
            // origin is taken off, because this scene's view lies at (0, 0).
            all.insert({p.x, p.y + (p.y & 1)});
        }
    std::set<std::pair<int32_t, int32_t>> border = all;
    const world::ScreenPos middle = world::HexToScreen(11, 9);
    // The middle hex needs the same rounding as the entries put in, or the erase could miss it and
    // the border would keep nine hexes instead of eight.
    border.erase({middle.x, middle.y + (middle.y & 1)});
    struct Case {
        uint8_t colour;
        const engine::TPicSet* logo;
        const std::set<std::pair<int32_t, int32_t>>* hexes;
    };
    world::CurrentTick = 9;  // frame (9 div 4) mod 3 + 1
    // Colours go in pairs that share a logo: the odd one draws the border hexes and the even one
    // all of them. Colour 0 draws nothing.
    for (const Case& c : {Case{1, area0, &border}, Case{2, area0, &all}, Case{3, area1, &border}, Case{4, area1, &all},
                          Case{0, nullptr, nullptr}}) {
        a.shownColour = c.colour;
        Pass(DrawMapAreas);
        if (c.logo == nullptr) {
            EXPECT_TRUE(OverlayRegister()->Items().empty());
            continue;
        }
        std::set<std::pair<int32_t, int32_t>> drawn;
        for (const TRegBackItem* item : ItemsOf(c.logo)) {
            drawn.insert({item->x, item->y});
            EXPECT_EQ(item->frame, 3);
        }
        // The item count is compared as well as the set, since a hex drawn twice would disappear
        // in the set.
        EXPECT_EQ(OverlayRegister()->Items().size(), c.hexes->size()) << "colour " << int(c.colour);
        EXPECT_EQ(drawn, *c.hexes) << "colour " << int(c.colour);
    }
    // The map's edge is no border: an area over every hex of the map draws none in a border colour.
    world::FreeAllAreas();
    // Row y starts at column (y + 1) div 2, so row 29 of this 30-column map runs from 15 to 44;
    // the area is 45 wide to take it in.
    const int32_t whole = world::NewArea("map", 0, true, ' ', 0, 0, 45, 30);
    for (uint8_t& b : world::AreaAt(whole)->hexes.bytes) b = 1;
    world::ComputeAreaBounds(whole);
    world::AreaAt(whole)->shownColour = 1;
    Pass(DrawMapAreas);
    EXPECT_TRUE(OverlayRegister()->Items().empty());
}

class OrderPath : public OverlayScene {
protected:
    void SetUp() override {
        // The view lies at (20, 10) and not at the map's corner, so a drawer that failed to take
        // the view's origin off would give other line ends.
        MakeScene(30, 30, 20, 10, 600, 400);
        flag = GeneralA("misc\\vlajka", 4);
    }
    // The hex and the screen position are given separately and need not agree, so a line's end
    // shows which of the two the path used. The object is numbered but not placed on the map: path
    // entries reach it by its id.
    world::tmapobject& Unit(int32_t x, int32_t y, int32_t screenX, int32_t screenY) {
        auto* o = world::NewNumberedRecord<world::tclovek>(0);
        o->kind = world::ObjectKind::Human;
        o->x = x;
        o->y = y;
        o->screenX = screenX;
        o->screenY = screenY;
        return *o;
    }
    // The lines drawn: from, to (view pixels) and colour.
    static std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, uint16_t>> Lines() {
        // The lines keep the order of the register's items, so comparing the lists also checks the
        // order in which the path is walked.
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, uint16_t>> lines;
        for (const TRegBackItem* item : ItemsOfKind(BackLine))
            lines.emplace_back(item->x, item->y, item->x2, item->y2, item->colour);
        return lines;
    }
    const engine::TPicSet* flag = nullptr;
};

TEST_F(OrderPath, RestartsSetTheLineAndAGoneObjectStopsItUntilTheNextRestart) {
    world::tmapobject& head = Unit(10, 10, 200, 150);
    world::tmapobject& other = Unit(12, 14, 260, 170);
    // The screen position is set apart from the hex on purpose: the line to this object must end
    // at hex (16, 12), not at (0 - 20, 0 - 10).
    world::tmapobject& target = Unit(16, 12, 0, 0);
    const int32_t gone = 1999;
    auto at = [](int32_t x, int32_t y) { return HexInView(x, y); };
    const uint16_t white = engine::RGBToPixel(255, 255, 255);
    const uint16_t green = engine::RGBToPixel(0, 255, 0);
    const uint16_t grey = engine::RGBToPixel(127, 127, 127);
    using Line = std::tuple<int32_t, int32_t, int32_t, int32_t, uint16_t>;
    struct Case {
        const char* what;
        std::vector<OrderPathPoint> own;
        std::vector<OrderPathPoint> extra;
        std::vector<Line> lines;
    };
    const world::ScreenPos a = at(11, 11), b = at(12, 12), c = at(13, 12), t = at(16, 12);
    const world::ScreenPos h{head.screenX - 20, head.screenY - 10};
    const world::ScreenPos o{other.screenX - 20, other.screenY - 10};
    // In an entry with a negative x, y is an object's id. -2 and -3 draw nothing themselves but
    // restart the line at the object's screen position, green or grey; -1 draws on to the object's
    // hex. The head starts the unit's own path in white from its screen position, here (200 - 20,
    // 150 - 10) = (180, 140). A missing object stops the walk at a -2 or -3 but is merely skipped
    // at a -1.
    const Case cases[] = {
        {"a gone restart object stops the extra walk until the grey restart",
         {{-1, target.id}, {13, 12}},
         {{-2, gone}, {11, 11}, {12, 12}, {-3, other.id}, {11, 11}},
         {{o.x, o.y, a.x, a.y, grey}, {h.x, h.y, t.x, t.y, white}, {t.x, t.y, c.x, c.y, white}}},
        {"the extra walk starts at the view's corner in colour 0",
         {},
         {{11, 11}, {-2, other.id}, {12, 12}},
         {{0, 0, a.x, a.y, 0}, {o.x, o.y, b.x, b.y, green}}},
        {"a stopped walk stays stopped into the unit's own path", {{11, 11}}, {{-3, gone}, {12, 12}}, {}},
        {"a missing object entry is passed over", {{-1, gone}, {12, 12}}, {}, {{h.x, h.y, b.x, b.y, white}}},
        {"a hex off the map is passed over", {{0, 20}, {12, 12}}, {}, {{h.x, h.y, b.x, b.y, white}}},
    };
    for (const Case& k : cases) {
        OrderPathList = OrderPathState();
        OrderPathList.head = {-1, head.id};
        int32_t n = 0;
        for (const OrderPathPoint& p : k.own) OrderPathList.entries[size_t(n++)] = p;
        // The own entries stand first in the list and ownCount marks their end, yet the entries
        // after them are walked first: in the first case the grey line comes before the white
        // ones.
        for (const OrderPathPoint& p : k.extra) OrderPathList.entries[size_t(n++)] = p;
        OrderPathList.count = n;
        OrderPathList.ownCount = static_cast<int32_t>(k.own.size());
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        DrawOrderPath();
        EXPECT_EQ(Lines(), k.lines) << k.what;
        // A flag at the end of every line.
        const auto flags = ItemsOf(flag);
        ASSERT_EQ(flags.size(), k.lines.size()) << k.what;
        for (size_t i = 0; i < flags.size(); ++i) {
            EXPECT_EQ(flags[i]->x, std::get<2>(k.lines[i])) << k.what;
            EXPECT_EQ(flags[i]->y, std::get<3>(k.lines[i])) << k.what;
        }
    }
}

class ClickLetters : public OverlayScene {
protected:
    void SetUp() override { MakeScene(20, 20, 0, 0, 400, 300); }
};

TEST_F(ClickLetters, LettersTakeTheirFramesAndRiseForTwentyFrames) {
    const engine::TPicSet* letters = GeneralA("misc\\textiky", 6);
    ShowMouseText(u"DLRacs", 100, 250);
    // Drawn from the last letter up: s, c, a, R, L, D.
    const std::vector<int32_t> frames{4, 5, 6, 3, 1, 2};
    // Each DrawClickLetters call moves the text one step, so k counts draws and not ticks. At k =
    // 1 the lowest letter is at (101, 248) and the sixth at (101, 198); at k = 20 the lowest is at
    // (120, 210), and the next draw registers nothing.
    for (int32_t k = 1; k <= 21; ++k) {
        OverlayRegister()->Clear();
        OverlayRegister()->SetLayer(ObjectLayer());
        DrawClickLetters();
        const auto items = ItemsOf(letters);
        if (k == 21) {
            EXPECT_TRUE(items.empty());
            break;
        }
        ASSERT_EQ(items.size(), frames.size()) << "frame " << k;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->frame, frames[i]);
            EXPECT_EQ(items[i]->x, 100 + k);
            EXPECT_EQ(items[i]->y, 250 - 2 * k - 10 * int32_t(i)) << "frame " << k;
        }
    }
    // Another character repeats the frame of the one drawn before it; a first one is not drawn.
    ShowMouseText(u"xDq", 100, 250, 1);
    OverlayRegister()->Clear();
    OverlayRegister()->SetLayer(ObjectLayer());
    DrawClickLetters();
    const auto items = ItemsOf(letters);
    // The q comes first and has no frame to repeat, so it is left out but still takes up its 10
    // pixels. D therefore stands at 248 - 10 = 238 with frame 2, and x repeats frame 2 at 228. The
    // new text starts its rise afresh: 250 - 2 = 248.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::make_pair(int32_t(items[0]->frame), items[0]->y), std::make_pair(2, 248 - 10));
    EXPECT_EQ(std::make_pair(int32_t(items[1]->frame), items[1]->y), std::make_pair(2, 248 - 20));
}

}  // namespace
}  // namespace render
