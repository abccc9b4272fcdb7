// The player's input on the map as the map view and the game screen hand it on: clicks that select and order, the
// drag box, the sprite pick, the keys with their groups, scrolling and idle units, the formation, the drag box's
// lines and the pointer text, and the stream the click exclamation draws on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/drawing_state.h"
#include "ingame/input/command_texts.h"
#include "ingame/tests/map_input_fixture.h"
#include "shell/key_to_char.h"
#include "world/action_rules.h"

namespace ingame {
namespace {

// ---------------------------------------------------------------------------------------------------------------
// Clicks

TEST_F(MapInputTest, ALeftClickSelectsAndARightClickOnAHexPostsTheMoveWithItsMarker) {
    // The command texts below hold the unit's number as four digits, so the numbers 1 to 11 are
    // used up first and the unit is sure to be 0012.
    SkipTo(12);
    world::tclovek* unit = Soldier(20, 20);
    ASSERT_EQ(unit->id, 12);
    LeftClickOn(*unit);
    EXPECT_EQ(world::MainSelectedObject.get(), unit);
    RightClickOnHex(40, 31);
    // The text opens with the tick 42 as six digits, then the sign `>`, the command letter, the
    // count of units, their numbers and the target hex. Posted() empties the queue, so each check
    // sees just the texts posted since the one before.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>M0001:0012 to:0040,0031 "});
    EXPECT_EQ(Markers(), std::vector<std::string>{MarkerAtHex(1, 40, 31)});
    // Marker slots count from 1, as the loop in Markers() does, so the first marker made is
    // slots[1].
    const render::CommandMarker& marker = render::CommandMarkers.slots[1];
    EXPECT_EQ(marker.startX, HexPoint(40, 31).x) << "the marker starts at the pointer";

    RightClickOnHex(40, 31, MouseShift);
    // Shift changes a single character of the text: `+` stands where the plain click has `>`.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042+M0001:0012 to:0040,0031 "});

    // While this flag is set the right click must leave no trace. The markers of the two earlier
    // clicks are cleared first, or the empty check would fail on them; the queue was already
    // emptied by Posted().
    zorl::ScriptGameState.inGameVideo = true;
    render::ClearCommandMarkers();
    RightClickOnHex(40, 31);
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Markers().empty());
}

TEST_F(MapInputTest, WithCtrlOnlyTheMainObjectOfThreeIsOrdered) {
    SkipTo(12);
    world::tclovek* main = Soldier(20, 20);
    world::tclovek* second = Soldier(24, 20);
    world::tclovek* third = Soldier(28, 20);
    // The first plain click makes unit 12 the main object, and the Shift clicks add 13 and 14
    // without taking that place from it. The Ctrl order below depends on this, as it names the
    // main object alone.
    LeftClickOn(*main);
    LeftClickOn(*second, MouseShift);
    LeftClickOn(*third, MouseShift);
    ASSERT_EQ(Selected(), "12 13 14");
    ASSERT_EQ(world::MainSelectedObject.get(), main);
    RightClickOnHex(40, 31);
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>M0003:0012,0013,0014 to:0040,0031 "});
    RightClickOnHex(40, 31, MouseCtrl);
    // The selection still holds all three units here. Ctrl narrows only this one order: the count
    // falls from 0003 to 0001 and the list to 0012.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>M0001:0012 to:0040,0031 "});
}

TEST_F(MapInputTest, ARightClickWithoutAMainObjectPostsNothing) {
    // The soldier exists but is never clicked, so the main object is still the null that Forget()
    // set.
    Soldier(20, 20);
    RightClickOnHex(40, 31);
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Markers().empty());
}

TEST_F(MapInputTest, ADragOfTenPixelsIsAClickAndOfElevenABox) {
    world::tclovek* near = Soldier(20, 20);
    world::tclovek* inside = Soldier(26, 26);
    const int32_t x = near->screenX;
    const int32_t y = near->screenY;
    struct Case {
        const char* name;
        int32_t dx;
        int32_t dy;
        bool box;
    };
    // The threshold works on the sum of both axes: 5 + 5 = 10 is still a click, while 5 + 6 = 11
    // and 11 + 0 = 11 are boxes. The second case would fail if only the longer axis (6) or the
    // straight distance (about 7.8) were measured.
    const Case cases[] = {
        {"ten pixels: a click on the unit under the pointer", 5, 5, false},
        {"eleven pixels: a box", 5, 6, true},
        {"eleven across: a box", 11, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSelection();
        // An event carries a position and a flags byte but no word of press or release. The move
        // without a button comes first, so that the next event shows the button going down, and
        // the last one shows it going up.
        Mouse(x, y, 0);
        Mouse(x, y, MouseLeft);
        Mouse(x + c.dx, y + c.dy, MouseLeft);
        EXPECT_EQ(GameInput.dragging, c.box);
        Mouse(x + c.dx, y + c.dy, 0);
        EXPECT_FALSE(GameInput.dragging);
        // The box holds neither unit's screen point strictly inside it; the click picks the near one.
        EXPECT_EQ(Selected(), c.box ? "" : std::to_string(near->id));
    }
    // A box round the second unit selects it.
    ClearSelection();
    // A box of 40 x 40 pixels with the unit's screen point in its middle. The other soldier stands
    // six columns and six rows away and must stay out of the selection.
    Mouse(inside->screenX - 20, inside->screenY - 20, 0);
    Mouse(inside->screenX - 20, inside->screenY - 20, MouseLeft);
    Mouse(inside->screenX + 20, inside->screenY + 20, MouseLeft);
    Mouse(inside->screenX + 20, inside->screenY + 20, 0);
    EXPECT_EQ(Selected(), std::to_string(inside->id));
}

TEST_F(MapInputTest, AShiftBoxKeepsTheSelectionAndTogglesWhatLiesInside) {
    world::tclovek* kept = Soldier(10, 10);
    world::tclovek* a = Soldier(30, 20);
    world::tclovek* b = Soldier(31, 20);
    LeftClickOn(*kept);
    LeftClickOn(*a, MouseShift);
    ASSERT_EQ(Selected(), std::to_string(kept->id) + " " + std::to_string(a->id));
    // The box runs from 15 pixels up and left of the first unit to 15 pixels down and right of its
    // neighbour, so both points lie inside and the kept unit far outside. The modifiers are held
    // through all four events, the release included.
    auto box = [&](uint8_t modifiers) {
        Mouse(a->screenX - 15, a->screenY - 15, modifiers);
        Mouse(a->screenX - 15, a->screenY - 15, modifiers | MouseLeft);
        Mouse(b->screenX + 15, b->screenY + 15, modifiers | MouseLeft);
        Mouse(b->screenX + 15, b->screenY + 15, modifiers);
    };
    box(MouseShift);
    // Before the box, `kept` and `a` are selected. Inside it `a` is toggled off and `b` on, and
    // `kept` is not touched, which leaves `kept` and `b`.
    EXPECT_EQ(Selected(), std::to_string(kept->id) + " " + std::to_string(b->id));
    box(0);
    EXPECT_EQ(Selected(), std::to_string(a->id) + " " + std::to_string(b->id)) << "a plain box starts anew";
}

TEST_F(MapInputTest, AClickSelectionDrawsOnceOnTheMachineLocalStreamNeverOnStreamSeven) {
    world::tclovek* enemy = Soldier(20, 20, 2);
    const uint32_t stream7 = core::RandomStreamSeed(7);
    // The local stream is seeded after the soldier is made and right before the click, so the
    // draws counted below can come from the click alone. The recorded calls are cleared for the
    // same reason.
    core::SeedMachineLocalRandom(5);
    hooks->ClearCalls();
    LeftClickOn(*enemy);
    ASSERT_TRUE(enemy->selected);
    EXPECT_EQ(core::RandomStreamSeed(7), stream7);
    // The next local draw is the second one from the seed: the click drew exactly one.
    uint32_t seed = 5;
    // One step of the generator is seed * 134775813 + 1, cut to 32 bits by the unsigned type. Two
    // steps give the seed behind the draw made on the next line: the click took the first, this
    // check takes the second. A further draw in the click code would shift the result and fail
    // here.
    for (int i = 0; i < 2; ++i) seed = seed * 134775813u + 1u;
    // A draw below n is the upper half of the 64-bit product seed * n. Without the widening to
    // uint64_t the product would be cut to 32 bits and the shift would be meaningless.
    EXPECT_EQ(core::MachineLocalRandom(1000), static_cast<int32_t>((uint64_t{seed} * 1000u) >> 32));
    // The first draw from seed 5 is below 80: the unit spoke its click exclamation.
    uint32_t first = 5 * 134775813u + 1u;
    // Worked out: 5 * 134775813 + 1 = 673879066, and 673879066 * 100 / 2^32 gives 15, which is
    // below 80. So exactly one exclamation is expected; with another seed the same lines would
    // also cover the silent case.
    const bool spoke = ((uint64_t{first} * 100u) >> 32) < 80;
    int32_t exclamations = 0;
    for (const std::string& call : hooks->Calls()) exclamations += call.starts_with("SayExclamation(0, #") ? 1 : 0;
    EXPECT_EQ(exclamations, spoke ? 1 : 0);
}

TEST_F(MapInputTest, AFaceClickSelectsFollowsOrOrders) {
    SkipTo(12);
    world::tclovek* unit = Soldier(20, 20);
    world::tclovek* other = Soldier(30, 20);
    FaceClick(unit, MouseLeft);
    EXPECT_EQ(world::MainSelectedObject.get(), unit);
    EXPECT_TRUE(GameInput.pressConsumed);
    // A right click on the face of the unit that is already the main object moves the camera's
    // follow mark to it and is no order, hence the empty queue.
    FaceClick(unit, MouseRight);
    EXPECT_EQ(flow::Camera.followedUnit, 12) << "the view follows the main object";
    EXPECT_TRUE(Posted().empty());
    FaceClick(other, MouseRight);
    // The literal is split after \x82 because a hex escape takes in every hex digit that follows;
    // joined together, the zeros and the one of the count would become part of the escape.
    EXPECT_EQ(Posted(), std::vector<std::string>{"000042>\x82"
                                                 "0001:0012 unit:0013 "})
        << "move to the unit";
    // A null face leaves the selection as it was.
    FaceClick(nullptr, MouseLeft);
    EXPECT_EQ(world::MainSelectedObject.get(), unit);
}

TEST_F(MapInputTest, WhileATargetIsAwaitedALeftPressKeepsWaitingARightPressEndsItOrTurnsABuilding) {
    world::tclovek* unit = Soldier(20, 20);
    LeftClickOn(*unit);
    GameInput.inputMode = InputMode::AwaitingTarget;
    GameInput.pendingAction = world::ActionType::PlaceBuilding;
    // Facings run from 0 to 5, so starting at 5 tests the wrap: one turn must give 0, not 6. With
    // PlaceBuilding pending the right press is used up by the turn, and the waiting goes on.
    engine::PlacementPreview.direction = 5;
    const world::ScreenPos p = HexPoint(40, 31);
    Click(p.x, p.y, MouseRight);
    EXPECT_EQ(engine::PlacementPreview.direction, 0) << "turned by one facing";
    EXPECT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);
    // Only the pending action changes, and with it the meaning of the right press: under Heal the
    // same click at the end of the test ends the waiting. The left press before it finds no
    // target, is consumed and leaves both mode and selection alone.
    GameInput.pendingAction = world::ActionType::Heal;  // no one to heal on the hex
    Click(p.x, p.y, MouseLeft);
    EXPECT_EQ(GameInput.inputMode, InputMode::AwaitingTarget);
    EXPECT_TRUE(GameInput.pressConsumed);
    EXPECT_EQ(world::MainSelectedObject.get(), unit) << "no click selection while waiting";
    Click(p.x, p.y, MouseRight);
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    EXPECT_TRUE(Posted().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// The sprite pick

TEST_F(MapInputTest, TheSpritePickOfAHumanByDistanceAndByItsFigure) {
    world::tclovek* h = Soldier(20, 20);
    const int32_t x = h->screenX;
    const int32_t y = h->screenY;
    struct Case {
        const char* name;
        int32_t px;
        int32_t py;
        bool found;
    };
    // Two separate rules decide a hit. Near the foot point it is the squared distance, up to 13 *
    // 13 = 169, so one pixel more down gives 170 and misses. The cases 39 pixels above have a
    // squared distance of 1690, so only the figure can catch them: 13 sideways and 39 up are its
    // last pixels on those sides.
    const Case cases[] = {
        {"squared distance 169", x + 13, y, true},        {"squared distance 170", x + 13, y + 1, false},
        {"13 sideways, 39 above", x + 13, y - 39, true},  {"14 sideways, 39 above", x + 14, y - 39, false},
        {"13 sideways, 40 above", x + 13, y - 40, false}, {"at the foot point", x, y, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PickObjectSprite(c.px, c.py) == h, c.found);
    }
}

TEST_F(MapInputTest, SpriteDistanceInBothEditions) {
    struct Case {
        core::EditionKind edition;
        int32_t above;
        int32_t distance;
    };
    // The first point always lies 5 pixels to the right, which gives the 25 in every row. In the
    // small edition 27 above adds nothing, but at 28 the height is measured from a point 8 up: 28
    // - 8 = 20, so 25 + 400. In the full edition the jump comes at 32: 32 - 12 = 20. Below the
    // foot point the plain distance counts, 3 * 3 = 9.
    const Case cases[] = {
        {core::EditionKind::Small, 27, 25},            // level with the point
        {core::EditionKind::Small, 28, 25 + 20 * 20},  // the point 8 up
        {core::EditionKind::Full, 31, 25},
        {core::EditionKind::Full, 32, 25 + 20 * 20},  // the point 12 up
        {core::EditionKind::Full, -3, 25 + 9},        // below the point
    };
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        SCOPED_TRACE(std::to_string(c.above));
        EXPECT_EQ(SpriteDistance(105, 200 - c.above, 100, 200), c.distance);
    }
}

TEST_F(MapInputTest, OfTwoSpritesTheLowerOnTheScreenWinsAndOnATieTheFirst) {
    world::tclovek* first = Soldier(20, 20);
    world::tclovek* second = Soldier(21, 20);
    // Both sprites are within reach of the pointer, which sits right on the first one's point. The
    // second is at squared distance 4 + 9 = 13 and still wins, as the lower place on the screen
    // counts and not the nearer point.
    second->screenX = first->screenX + 2;
    second->screenY = first->screenY + 3;
    EXPECT_EQ(PickObjectSprite(first->screenX, first->screenY), second);
    second->screenY = first->screenY;
    EXPECT_EQ(PickObjectSprite(first->screenX, first->screenY), first);
    // Activity 51 or 59, a human in a container and an unseen object are passed over.
    second->screenY = first->screenY + 3;
    second->activity = 51;
    EXPECT_EQ(PickObjectSprite(first->screenX, first->screenY), first);
    second->activity = 59;
    EXPECT_EQ(PickObjectSprite(first->screenX, first->screenY), first);
    // The activity goes back to 0 so that only sight can hide the second unit now. RevealAll must
    // be off as well, or the seenBy bytes of side 1 would not matter.
    second->activity = 0;
    world::RevealAll = 0;
    first->seenBy[1] = 1;
    second->seenBy[1] = 0;
    EXPECT_EQ(PickObjectSprite(first->screenX, first->screenY), first);
}

TEST_F(MapInputTest, WithoutASpriteTheHexFallsBackToBuildingsAndCratesBelow) {
    world::tbuilding* depot = Building({1, 1, 30, 21, 0}, fixtures::tiny::Depot);
    world::tcrate* crate = Crate({0, 0, 40, 21, 0}, 1, 2);
    ASSERT_NE(depot, nullptr);
    ASSERT_NE(crate, nullptr);
    // The crate's sprite far away: only the hexes decide.
    crate->screenX = crate->screenY = -1000;
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        const world::tmapobject* found;
        int32_t hexX;
        int32_t hexY;
    };
    // The pointer at (-5000, -5000) reaches no sprite, so the answer comes from the hex handed in.
    // That hex is also an output: for a building found one row below it stays as given, while for
    // a crate it is moved to the crate's own hex, as in (39, 20) to (40, 21).
    const Case cases[] = {
        {"the building's own hex", 30, 21, depot, 30, 21},
        {"a building one row below", 30, 20, depot, 30, 20},
        {"a crate one row below moves the hex", 40, 20, crate, 40, 21},
        {"a crate at column + 1, row + 1", 39, 20, crate, 40, 21},
        {"nothing around", 50, 10, nullptr, 50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerHex hex{c.x, c.y, true};
        EXPECT_EQ(ObjectUnderPointer(-5000, -5000, hex), c.found);
        EXPECT_EQ(hex.x, c.hexX);
        EXPECT_EQ(hex.y, c.hexY);
    }
    depot->activity = 59;
    PointerHex hex{30, 21, true};
    EXPECT_EQ(ObjectUnderPointer(-5000, -5000, hex), nullptr) << "a building in activity 59 is dropped";
    // The same value that hides a building must not hide a crate, so a change to the activity
    // check has to tell the two kinds apart.
    crate->activity = 59;
    hex = {40, 21, true};
    EXPECT_EQ(ObjectUnderPointer(-5000, -5000, hex), crate) << "a crate's activity is its reservation";
}

TEST_F(MapInputTest, OffTheMapViewTheObjectIsTheFaceUnderThePointer) {
    world::tclovek* h = Soldier(20, 20);
    world::tclovek* face = Soldier(30, 30);
    // The pointer position and the hex both fit the first soldier, so either would find him if it
    // were looked at. Outside the map view just the face number counts, and 0 means no face.
    GameInput.mouseOutsideMapView = true;
    GameInput.faceUnderPointer = face->id;
    PointerHex hex{20, 20, true};
    EXPECT_EQ(ObjectUnderPointer(h->screenX, h->screenY, hex), face);
    GameInput.faceUnderPointer = 0;
    EXPECT_EQ(ObjectUnderPointer(h->screenX, h->screenY, hex), nullptr) << "no fall-back to the hex";
}

TEST_F(MapInputTest, ScreenToHexFindsTheHexOrAnswersTheRowPastTheMap) {
    const world::ScreenPos p = HexPoint(40, 31);
    const PointerHex found = ScreenToHex(p.x + 2, p.y + 1);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.x, 40);
    EXPECT_EQ(found.y, 31);
    // A miss still fills in a hex, in column 0 and one row past the last. It lies outside the
    // grid, so callers have to look at `found` before they use it for a cell.
    const PointerHex none = ScreenToHex(-4000, -4000);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, world::MapGrid->lastRow + 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

TEST_F(MapInputTest, ADigitTwiceWithin499MillisecondsCentresTheViewOnItsGroup) {
    world::tclovek* a = Soldier(30, 20);
    world::tclovek* b = Soldier(34, 24);
    LeftClickOn(*a);
    LeftClickOn(*b, MouseShift);
    EXPECT_TRUE(HandleGameKey('3', shell::CtrlHeld)) << "Ctrl+3 stores";
    ASSERT_EQ(UnitGroupOf(3).members.size(), 2u);
    // The group is stored by now; clearing the selection makes sure that the digit press itself
    // brings the two units back.
    ClearSelection();
    struct Case {
        uint32_t apart;
        bool centred;
    };
    for (const Case c : {Case{499, true}, Case{500, false}}) {
        SCOPED_TRACE(c.apart);
        world::ViewOrigin.x = 100;
        world::ViewOrigin.y = 60;
        EXPECT_TRUE(HandleGameKey('3', 0));
        EXPECT_EQ(Selected(), std::to_string(a->id) + " " + std::to_string(b->id));
        EXPECT_EQ(world::ViewOrigin.x, 100) << "a first press only selects";
        clock.Advance(c.apart);
        EXPECT_TRUE(HandleGameKey('3', 0));
        // The view after the second press is put aside, and the expected one is then made by
        // CentreViewOnHex from the same start. The hex is the middle of the group: (30 + 34) / 2 =
        // 32 and (20 + 24) / 2 = 22.
        world::ViewState centred = world::ViewOrigin;
        world::ViewOrigin.x = 100;
        world::ViewOrigin.y = 60;
        CentreViewOnHex(32, 22);
        const world::ViewState expected = world::ViewOrigin;
        EXPECT_EQ(centred.x == expected.x && centred.y == expected.y, c.centred);
        EXPECT_EQ(centred.x == 100 && centred.y == 60, !c.centred);
        // A full second passes so that the first press of the next case does not count as the
        // second press of this one.
        clock.Advance(1000);
    }
}

TEST_F(MapInputTest, ShiftAndCtrlShiftDigitsToggleAndAddGroups) {
    world::tclovek* a = Soldier(30, 20);
    world::tclovek* b = Soldier(34, 24);
    world::tclovek* c = Soldier(38, 24);
    LeftClickOn(*a);
    HandleGameKey('5', shell::CtrlHeld);
    // The plain click leaves only `b` selected and the group, which holds `a`, not active. The
    // first Shift+5 therefore adds `a`, and the second takes it out again and leaves `b`.
    LeftClickOn(*b);
    EXPECT_TRUE(HandleGameKey('5', shell::ShiftHeld)) << "not active: selected without clearing";
    EXPECT_EQ(Selected(), std::to_string(a->id) + " " + std::to_string(b->id));
    ASSERT_TRUE(UnitGroupOf(5).active);
    EXPECT_TRUE(HandleGameKey('5', shell::ShiftHeld)) << "active: deselected";
    EXPECT_EQ(Selected(), std::to_string(b->id));
    LeftClickOn(*c, MouseShift);
    // At this point `b` and `c` are selected and the group holds `a`. Ctrl alone would store the
    // selection as the group; with Shift the selected units are added behind the members already
    // there.
    EXPECT_TRUE(HandleGameKey('5', shell::ShiftHeld | shell::CtrlHeld));
    std::vector<int32_t> members;
    for (const world::ObjectRef& m : UnitGroupOf(5).members) members.push_back(m->id);
    EXPECT_EQ(members, (std::vector<int32_t>{a->id, b->id, c->id}));
}

TEST_F(MapInputTest, PageKeysStepTheHistoryAndArrowsRequestScrolling) {
    world::tclovek* a = Soldier(30, 20);
    world::tclovek* b = Soldier(34, 24);
    LeftClickOn(*a);
    LeftClickOn(*b);
    EXPECT_TRUE(HandleGameKey(34, 0));
    EXPECT_EQ(world::MainSelectedObject.get(), a) << "PageDown: back";
    EXPECT_TRUE(HandleGameKey(33, 0));
    EXPECT_EQ(world::MainSelectedObject.get(), b) << "PageUp: forward";

    struct Case {
        int32_t key;
        int32_t shift;
        int32_t x;
        int32_t y;
    };
    // The codes 37 to 40 are left, up, right and down. Ctrl doubles the step and Shift changes
    // nothing.
    const Case cases[] = {
        {37, 0, -1, 0},
        {38, 0, 0, -1},
        {39, shell::ShiftHeld, 1, 0},
        {40, 0, 0, 1},
        {37, shell::CtrlHeld, -2, 0},
        {38, shell::CtrlHeld, 0, -2},
        {39, shell::CtrlHeld, 2, 0},
        {40, shell::CtrlHeld, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.shift));
        flow::Camera = flow::CameraState();
        EXPECT_TRUE(HandleGameKey(c.key, c.shift));
        EXPECT_EQ(flow::Camera.keyX, c.x);
        EXPECT_EQ(flow::Camera.keyY, c.y);
        EXPECT_TRUE(HandleGameKeyUp(c.key, c.shift));
        EXPECT_EQ(flow::Camera.keyX, 0);
        EXPECT_EQ(flow::Camera.keyY, 0);
    }
    // A release ends only its own axis.
    HandleGameKey(37, 0);
    HandleGameKey(40, 0);
    // The release is of the up key while the down key was pressed: any vertical release sets keyY
    // to 0, whatever its direction, and leaves keyX at -1.
    HandleGameKeyUp(38, 0);
    EXPECT_EQ(flow::Camera.keyX, -1);
    EXPECT_EQ(flow::Camera.keyY, 0);
}

TEST_F(MapInputTest, TheFullStopCyclesTheIdleUnitsAndCentresOnAHumansContainer) {
    world::tclovek* busy = Soldier(20, 20);
    world::tclovek* idle = Soldier(30, 20);
    world::tbuilding* depot = Building({1, 1, 40, 30, 0}, fixtures::tiny::Depot);
    world::tclovek* inside = Soldier(10, 10);
    inside->container = depot;
    idle->idleTicks = inside->idleTicks = 31;
    busy->idleTicks = 0;
    // The expected view is found by really centring and then putting the old view back, so that
    // asking for it does not disturb the view under test.
    auto centreOf = [](const world::tmapobject& o) {
        const world::ViewState saved = world::ViewOrigin;
        CentreViewOnHex(o.x, o.y);
        const world::ViewState at = world::ViewOrigin;
        world::ViewOrigin = saved;
        return std::pair{at.x, at.y};
    };
    EXPECT_TRUE(HandleGameKey(190, 0));
    EXPECT_EQ(world::MainSelectedObject.get(), idle);
    EXPECT_EQ((std::pair{world::ViewOrigin.x, world::ViewOrigin.y}), centreOf(*idle));
    // The second press reaches the soldier in the depot. His own hex is (10, 10), but the view
    // must go to his container at (40, 30).
    EXPECT_TRUE(HandleGameKey(190, 0));
    EXPECT_EQ(GameInput.nextUnitIndex, inside->id);
    EXPECT_EQ((std::pair{world::ViewOrigin.x, world::ViewOrigin.y}), centreOf(*depot));
    EXPECT_TRUE(HandleGameKey(190, 0));
    EXPECT_EQ(world::MainSelectedObject.get(), idle) << "round the table again";
}

TEST_F(MapInputTest, XAndCtrlETakenWithoutEffectAndUnknownCodesNotTaken) {
    world::tclovek* a = Soldier(30, 20);
    LeftClickOn(*a);
    const std::string before = Selected();
    // The return value says whether the key was taken, not whether it did something: these two
    // codes are taken and still leave selection, queue and mode as they were.
    EXPECT_TRUE(HandleGameKey(88, 0));
    EXPECT_TRUE(HandleGameKey(69, shell::CtrlHeld));
    EXPECT_EQ(Selected(), before);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    EXPECT_FALSE(HandleGameKey(69, 0)) << "E alone";
    EXPECT_FALSE(HandleGameKey(112, 0)) << "F1";
    EXPECT_FALSE(HandleGameKey('3', shell::AltHeld)) << "Alt+digit";
    EXPECT_FALSE(HandleGameKeyUp(65, 0));
    // Esc ends a waiting for a target.
    GameInput.inputMode = InputMode::AwaitingTarget;
    GameInput.pendingAction = 2;
    EXPECT_TRUE(HandleGameKey(27, 0));
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    EXPECT_FALSE(HandleGameKey(27, 0)) << "Esc is taken only while waiting";
}

// ---------------------------------------------------------------------------------------------------------------
// The formation

TEST_F(MapInputTest, AltEntersFormationModeWithTheMembersInTableOrderAndItsReleaseLeavesIt) {
    EXPECT_TRUE(HandleGameKey(18, 0));
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal) << "no main object";
    world::tclovek* a = Soldier(30, 20);
    world::tclovek* b = Soldier(34, 24);
    world::tclovek* c = Soldier(28, 21);
    LeftClickOn(*b);
    LeftClickOn(*a, MouseShift);
    LeftClickOn(*c, MouseShift);
    ASSERT_EQ(world::MainSelectedObject.get(), b);
    EXPECT_TRUE(HandleGameKey(18, shell::AltHeld));
    EXPECT_EQ(GameInput.inputMode, InputMode::Formation);
    // The main object comes first with offset (0, 0), though `a` has the lower number; the others
    // follow in table order, not click order. Offsets are hexes from the main object at (34, 24):
    // `a` is 30 - 34 = -4 and 20 - 24 = -4, `c` is 28 - 34 = -6 and 21 - 24 = -3.
    EXPECT_EQ(GameInput.formation.members,
              (std::vector<FormationMember>{{b->id, 0, 0}, {a->id, -4, -4}, {c->id, -6, -3}}));
    EXPECT_FALSE(HandleGameKeyUp(65, 0));
    EXPECT_TRUE(HandleGameKeyUp(18, 0));
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
    EXPECT_TRUE(GameInput.formation.members.empty());
}

TEST_F(MapInputTest, RotateFormationTurnsTheSixNeighboursRound) {
    GameInput.formation.members = {{1, 0, 0}, {2, 1, 0}, {3, 2, -3}};
    // The six neighbours of a hex in turning order. Each follows from the one before as (dx - dy,
    // dx): (1, 0) gives (1, 1), then (0, 1), then (-1, 0). After step 6 the index 6 % 6 = 0 is
    // back at the start.
    const std::vector<std::pair<int32_t, int32_t>> ring = {{1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    for (size_t step = 1; step <= 6; ++step) {
        RotateFormation(1);
        const auto [dx, dy] = ring[step % 6];
        EXPECT_EQ(GameInput.formation.members[1], (FormationMember{2, dx, dy})) << step;
    }
    EXPECT_EQ(GameInput.formation.members[2], (FormationMember{3, 2, -3})) << "six steps give every offset back";
    EXPECT_EQ(GameInput.formation.members[0], (FormationMember{1, 0, 0}));
    RotateFormation(-1);
    EXPECT_EQ(GameInput.formation.members[1], (FormationMember{2, 0, -1}));
    RotateFormation(1);
    EXPECT_EQ(GameInput.formation.members[1], (FormationMember{2, 1, 0}));
}

TEST_F(MapInputTest, ALeftPressInFormationModeMovesThirtyMembersInThreeTextsWithTheirMarkers) {
    SkipTo(100);
    std::vector<world::tclovek*> units;
    for (int32_t i = 0; i < 30; ++i) units.push_back(Soldier(10 + i, 10 + (i % 3)));
    // The selection is set by hand in place of thirty clicks, so the selected bytes, the count and
    // the main object must be made to agree here.
    for (world::tclovek* u : units) u->selected = true;
    SelectedCount = 30;
    MakeMainSelected(units[0]);
    ASSERT_TRUE(HandleGameKey(18, 0));
    const world::ScreenPos p = HexPoint(40, 25);
    Mouse(p.x, p.y, MouseAlt);
    // Drawing the preview stores the points that the markers later start from, so it has to come
    // after the move to the hex and before the press.
    DrawFormationPreview();
    ASSERT_EQ(FormationPoints().size(), 30u);
    Mouse(p.x, p.y, MouseAlt | MouseLeft);
    const std::vector<std::string> texts = Posted();
    ASSERT_EQ(texts.size(), 3u);
    // Unit 100 + i stands at offset (i, i % 3) from the first, so its target is (40 + i, 25 + i %
    // 3): for 114 that is (54, 27). A text holds at most 14 units here, so thirty split into 14,
    // 14 and 2.
    EXPECT_TRUE(texts[0].starts_with("000042>f0014:0100(0040,0025),0101(0041,0026),0102(0042,0027),0103(0043,0025)"))
        << texts[0];
    EXPECT_TRUE(texts[1].starts_with("000042>f0014:0114(0054,0027),")) << texts[1];
    EXPECT_EQ(texts[2], "000042>f0002:0128(0068,0026),0129(0069,0027)");
    const std::vector<std::string> markers = Markers();
    ASSERT_EQ(markers.size(), 30u);
    EXPECT_EQ(markers[0], MarkerAtHex(1, 40, 25));
    EXPECT_EQ(markers[29], MarkerAtHex(1, 69, 27));
    // Slots count from 1 and the stored points from 0, so slot 30 belongs to point 29.
    EXPECT_EQ(render::CommandMarkers.slots[30].startX, FormationPoints()[29].x);
}

TEST_F(MapInputTest, FormationPreviewPointsInBothEditions) {
    // Hex (40, 25) at height 0, (41, 27) two steps up: 6 pixels.
    world::MapCell(41, 27).heightLevel = 2;
    GameInput.formation.members = {{1, 0, 0}, {2, 1, 2}, {3, -2, 0}};
    struct Case {
        core::EditionKind edition;
        std::vector<world::ScreenPos> offsets;
    };
    const Case cases[] = {
        // (18 dx - 9 dy, 12 dy + h1 - h)
        {core::EditionKind::Small, {{0, 0}, {18 - 18, 24 - 6}, {-36, 0}}},
        // (28 dx - 14 dy, 18 dy + h1 - h)
        {core::EditionKind::Full, {{0, 0}, {28 - 28, 36 - 6}, {-56, 0}}},
    };
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        // The pixel size of a hex differs between the editions, so the sector grid is built again
        // inside each one, and once more after the loop when the edition set here has ended.
        render::BuildSectorGrid();
        const world::ScreenPos p = HexPoint(40, 25);
        GameInput.pointerX = p.x;
        GameInput.pointerY = p.y;
        ASSERT_TRUE(ScreenToHex(p.x, p.y).found);
        std::vector<world::ScreenPos> points = FormationPreviewPoints();
        ASSERT_EQ(points.size(), 3u);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x - p.x, c.offsets[i].x) << i;
            EXPECT_EQ(points[i].y - p.y, c.offsets[i].y) << i;
        }
    }
    render::BuildSectorGrid();
    // The preview remembers the first hundred points only; an empty formation goes back to Normal.
    GameInput.formation.members.assign(120, FormationMember{1, 0, 0});
    GameInput.inputMode = InputMode::Formation;
    DrawFormationPreview();
    EXPECT_EQ(FormationPoints().size(), FormationPointLimit);
    GameInput.formation.members.clear();
    DrawFormationPreview();
    EXPECT_EQ(GameInput.inputMode, InputMode::Normal);
}

TEST_F(MapInputTest, ARightPressTurnsTheFormationShiftTheOtherWay) {
    world::tclovek* a = Soldier(30, 20);
    world::tclovek* b = Soldier(31, 20);
    LeftClickOn(*a);
    LeftClickOn(*b, MouseShift);
    ASSERT_TRUE(HandleGameKey(18, 0));
    ASSERT_EQ(GameInput.formation.members[1], (FormationMember{b->id, 1, 0}));
    const world::ScreenPos p = HexPoint(40, 25);
    Click(p.x, p.y, MouseRight, MouseAlt);
    // One step turns (1, 0) into (1, 1), and the Shift click takes it back. Alt stays among the
    // flags throughout, as it is the key that holds the formation mode.
    EXPECT_EQ(GameInput.formation.members[1], (FormationMember{b->id, 1, 1}));
    Click(p.x, p.y, MouseRight, MouseAlt | MouseShift);
    EXPECT_EQ(GameInput.formation.members[1], (FormationMember{b->id, 1, 0}));
    EXPECT_TRUE(Posted().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// The drag box and the pointer text

TEST_F(MapInputTest, TheDragBoxIsFourLinesBetweenThePressAndDragPointsInTheView) {
    Mouse(300, 200, 0);
    Mouse(300, 200, MouseLeft);
    Mouse(340, 250, MouseLeft);
    ASSERT_TRUE(GameInput.dragging);
    // The mouse points are kept in map pixels, but the lines are in view pixels: with the view at
    // (100, 60) the press at (300, 200) becomes (200, 140) and the drag point (340, 250) becomes
    // (240, 190). The lines go round from the press corner, each starting where the last one
    // ended.
    const std::array<BoxLine, 4> expected = {BoxLine{200, 140, 240, 140}, BoxLine{240, 140, 240, 190},
                                             BoxLine{240, 190, 200, 190}, BoxLine{200, 190, 200, 140}};
    EXPECT_EQ(SelectionBoxLines(), expected);
    // Both ends move by the same 8 pixels, so the box is shifted and keeps its size.
    AddViewDragPoints(8, 0);
    EXPECT_EQ(GameInput.pressX, 308);
    EXPECT_EQ(GameInput.dragX, 348);
    EXPECT_EQ(GameInput.pressY, 200);
    EXPECT_EQ(GameInput.dragY, 250);
}

TEST_F(MapInputTest, ThePointerTextOfAShiftDragReleaseIsSLD) {
    Mouse(300, 200, MouseShift);
    Mouse(300, 200, MouseShift | MouseLeft);
    Mouse(340, 250, MouseShift | MouseLeft);
    Mouse(340, 250, MouseShift);
    EXPECT_TRUE(render::MouseText.text.empty()) << "without MOUSE_TEXTS nothing is shown";
    MouseTextsEnabled = true;
    Mouse(300, 200, MouseShift);
    Mouse(300, 200, MouseShift | MouseLeft);
    Mouse(340, 250, MouseShift | MouseLeft);
    Mouse(340, 250, MouseShift);
    EXPECT_EQ(render::MouseText.text, u"sLD");
    // The text stands at the release point in view pixels: 340 - 100 = 240 and 250 - 60 = 190.
    EXPECT_EQ(render::MouseText.x, 240);
    EXPECT_EQ(render::MouseText.y, 190);
    Click(340, 250, MouseRight, MouseCtrl);
    EXPECT_EQ(render::MouseText.text, u"cR");
}

}  // namespace
}  // namespace ingame
