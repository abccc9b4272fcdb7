// The building placement as the build icons start it and the mouse steps move it: the facing (turned by a right
// press, drawn on the machine-local stream for a type without entrances), the "B" text of a left click, the refusals
// near a depot and without a base with their side messages, a workshop's extension slots, a laboratory's two further
// buildings, and the end of the placement when its builder stops acting.
#include "ingame/input/placement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "ingame/input/cursor.h"
#include "ingame/tests/map_input_fixture.h"
#include "world/action_rules.h"
#include "world/bases.h"
#include "world/object_predicates.h"
#include "world/rules_buildings.h"

namespace ingame {
namespace {

constexpr int32_t BuildDepotIcon = 57, BuildWorkshopIcon = 58, BuildLabIcon = 60;

class PlacementTest : public MapInputTest {
protected:
    void SetUp() override {
        MapInputTest::SetUp();
        savedBuildings = std::make_unique<world::tdefbuildings>(world::DefBuildings);
        previousHook = world::SetSideMessageHook([this](std::u16string_view text, int32_t ms, bool console) {
            messages.push_back({std::u16string(text), ms, console});
        });
        SkipTo(12);
        engineer = Human({1, 1, 20, 10, 0}, fixtures::tiny::Engineer);
        SetScreenPoint(*engineer);
        LeftClickOn(*engineer);
        ASSERT_EQ(world::MainSelectedObject.get(), engineer);
    }
    void TearDown() override {
        world::SetSideMessageHook(previousHook);
        world::DefBuildings = *savedBuildings;
        MapInputTest::TearDown();
    }
    // The pointer onto the hex, as a mouse move there.
    static void PointAt(int32_t x, int32_t y) {
        const world::ScreenPos p = HexPoint(x, y);
        Mouse(p.x, p.y, 0);
    }
    static void PressIcon(int32_t ordinal) { ASSERT_TRUE(HandleGameKey(IconKeyCode(ordinal), 0)); }
    // A depot of side 1 with its base.
    void MakeBaseDepot(int32_t x, int32_t y) {
        world::tbuilding* depot = Building({1, 1, x, y, 2}, fixtures::tiny::Depot);
        ASSERT_NE(depot, nullptr);
        if (world::DistanceToNearestBase(1, x, y) == world::NoBaseDistance) world::RegisterBase(*depot);
        ASSERT_EQ(world::DistanceToNearestBase(1, x, y), 0);
    }

    struct Message {
        std::u16string text;
        int32_t ms = 0;
        bool console = false;
    };
    std::vector<Message> messages;
    world::SideMessageHook previousHook;
    world::tclovek* engineer = nullptr;
    std::unique_ptr<world::tdefbuildings> savedBuildings;
};

TEST_F(PlacementTest, ARightPressTurnsTheBuildingAndALeftClickPostsItsBuildText) {
    PointAt(40, 31);
    PressIcon(BuildDepotIcon);
    const engine::TPlacementPreview& p = engine::PlacementPreview;
    ASSERT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);
    EXPECT_EQ(GameInput.pendingAction, world::ActionType::PlaceBuilding);
    EXPECT_EQ(p.type, fixtures::tiny::Depot);
    EXPECT_EQ(p.direction, EntranceFacing) << "a type with entrances";
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 31);
    EXPECT_EQ(GameInput.placement.builder.get(), engineer);
    HandleGameMouse();
    EXPECT_EQ(CurrentPlacementState(), PlacementState::Placeable);
    EXPECT_EQ(GameInput.cursorKind, 7);
    EXPECT_EQ(GameInput.cursorVariant, CursorVariant::Placement);

    const world::ScreenPos at = HexPoint(40, 31);
    Click(at.x, at.y, MouseRight);
    EXPECT_EQ(p.direction, 3);
    EXPECT_TRUE(Posted().empty()) << "a right press only turns it";
    EXPECT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);

    Click(at.x, at.y, MouseLeft);
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>B0001:0012 to:0040,0031 unitcr:0001,0003 "});
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
}

TEST_F(PlacementTest, ATypeWithoutEntrancesDrawsItsFacingOnTheMachineLocalStream) {
    world::DefBuildings.building[fixtures::tiny::Depot].entrances.entries.clear();
    core::SeedMachineLocalRandom(77);
    const int32_t expected = core::MachineLocalRandom(6);
    core::SeedMachineLocalRandom(77);
    const uint32_t stream7 = core::RandomStreamSeed(7);
    PointAt(40, 31);
    PressIcon(BuildDepotIcon);
    EXPECT_EQ(engine::PlacementPreview.direction, expected);
    EXPECT_EQ(core::RandomStreamSeed(7), stream7) << "stream 7 untouched";
}

TEST_F(PlacementTest, ADepotTwentyFiveHexesFromTheSidesDepotIsRefusedAtTwentySixPlaceable) {
    MakeBaseDepot(30, 10);
    PointAt(30, 35);
    PressIcon(BuildDepotIcon);
    ASSERT_EQ(world::DistanceToNearestBase(1, 30, 35), 25);
    HandleGameMouse();
    EXPECT_EQ(CurrentPlacementState(), PlacementState::Blocked);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, core::GetText(TooNearDepotText));
    EXPECT_EQ(messages[0].ms, PlacementMessageMs);
    EXPECT_FALSE(messages[0].console);
    const world::ScreenPos at = HexPoint(30, 35);
    Mouse(at.x, at.y, MouseLeft);
    Mouse(at.x, at.y, 0);
    EXPECT_TRUE(Posted().empty()) << "a refused site is not built";
    EXPECT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);

    messages.clear();
    PointAt(30, 36);
    HandleGameMouse();
    EXPECT_EQ(CurrentPlacementState(), PlacementState::Placeable);
    EXPECT_TRUE(messages.empty());
}

// A click that arrives with the pointer's move, before a frame has moved the preview there, is judged and placed
// where it is: neither refused for the spot before nor built there.
TEST_F(PlacementTest, AClickWithThePointersMoveIsJudgedWhereItIs) {
    struct Case {
        const char* what;
        int32_t fromY, toY;  // the preview's row after a frame, the click's row; the side's depot stands at (30, 10)
        std::vector<std::string> posted;
    };
    const Case cases[] = {
        {"from a refused spot to a placeable one", 35, 36, {"000042>B0001:0012 to:0030,0036 unitcr:0001,0002 "}},
        {"from a placeable spot to a refused one", 36, 35, {}},
    };
    MakeBaseDepot(30, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointAt(30, c.fromY);
        PressIcon(BuildDepotIcon);
        HandleGameMouse();
        ASSERT_EQ(engine::PlacementPreview.y, c.fromY);
        const world::ScreenPos at = HexPoint(30, c.toY);
        Mouse(at.x, at.y, MouseLeft);
        Mouse(at.x, at.y, 0);
        EXPECT_EQ(Posted(), c.posted);
        ClearPlacementPreview();
        GameInput.inputMode = InputMode::Normal;
    }
}

TEST_F(PlacementTest, ABuildingNoBaseWouldTakeIsRefusedWithItsMessage) {
    PointAt(30, 20);
    PressIcon(BuildWorkshopIcon);
    HandleGameMouse();
    EXPECT_EQ(CurrentPlacementState(), PlacementState::Blocked);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, core::GetText(NoBaseText));
}

TEST_F(PlacementTest, AWorkshopShowsItsFiveExtensionSlotsAndItsFront) {
    // An extension type of nation 1 for the slots' check.
    world::tdefbuilding& ext = world::DefBuildings.building[6];
    ext = world::DefBuildings.building[fixtures::tiny::Bunker];
    ext.ident = "a_ext_track";
    ext.kind = world::BuildingKind::ExtTrack;
    ext.isExtension = true;
    Soldier(30, 24);  // on slot 3
    PointAt(30, 20);
    PressIcon(BuildWorkshopIcon);
    const engine::TPlacementPreview& p = engine::PlacementPreview;
    ASSERT_EQ(p.direction, 2);
    // Facing 2: slot 1 three steps in direction 4, slot 2 three in 0, slot 3 four in 3, slot 4 four in 1, slot 5
    // four in 5.
    struct Slot {
        int32_t x, y;
        bool usable;
    };
    const Slot slots[] = {{27, 20, true}, {30, 17, true}, {30, 24, false}, {34, 20, true}, {26, 16, true}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(p.extensions[i].x, slots[i].x);
        EXPECT_EQ(p.extensions[i].y, slots[i].y);
        EXPECT_EQ(p.extensions[i].placeable, slots[i].usable);
    }
    EXPECT_EQ(p.frontFree, 1);
    EXPECT_FALSE(p.kindFlag);
}

TEST_F(PlacementTest, ALaboratoryShowsItsTwoFurtherBuildings) {
    PointAt(30, 20);
    PressIcon(BuildLabIcon);
    const engine::TPlacementPreview& p = engine::PlacementPreview;
    ASSERT_EQ(p.type, fixtures::tiny::Lab);
    ASSERT_TRUE(p.kindFlag);
    struct Case {
        int32_t facing;
        engine::PlacedBuildingPreview first, second;
    };
    // Facing f: the first at N(f+1) + N(f+2) facing f+3, the second at N(f+4) + N(f+5) facing f.
    const Case cases[] = {
        {2, {29, 21, 0, 5}, {31, 19, 0, 2}},
        {0, {32, 21, 0, 3}, {28, 19, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        engine::PlacementPreview.direction = c.facing;
        UpdateLabExtensionPreview();
        EXPECT_EQ(p.labParts[0].x, c.first.x);
        EXPECT_EQ(p.labParts[0].y, c.first.y);
        EXPECT_EQ(p.labParts[0].direction, c.first.direction);
        EXPECT_EQ(p.labParts[1].x, c.second.x);
        EXPECT_EQ(p.labParts[1].y, c.second.y);
        EXPECT_EQ(p.labParts[1].direction, c.second.direction);
    }
}

TEST_F(PlacementTest, ABuilderThatStopsActingEndsThePlacement) {
    world::tclovek* other = Soldier(25, 10);
    PointAt(40, 31);
    PressIcon(BuildDepotIcon);
    HandleGameMouse();
    ASSERT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);
    ClickSelect(other, 0, false);
    HandleGameMouse();
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    EXPECT_EQ(CurrentPlacementState(), PlacementState::None);
}

}  // namespace
}  // namespace ingame
