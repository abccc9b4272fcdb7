// The face panel on the dialogs' headless display: a 400 x 80 panel with a fixture picture and splitter frames, the
// fake clock, and objects put straight into the object table. The faces' layout, order, values, bars and the
// splitters' limits.
#include "ingame/screen/face_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/input/input_state.h"
#include "ingame/input/selection.h"
#include "ingame/screen/info_panel.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/face_pictures.h"
#include "simulation/damage.h"
#include "world/game_state.h"
#include "world/object_creation.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// PanelWidth less 50 or 100 is the right limit of Splitter2 in DragLimits. SetUp builds both
// fixture pictures from these sizes, so the drag tests on the real panel share the same numbers.
constexpr int32_t PanelWidth = 400;
constexpr int32_t PanelHeight = 80;
constexpr int32_t SplitterWidth = 4;

// The key holds the special look, the creation tick and the object number, compared in that order;
// the number decides only when the first two are equal. Equal keys must answer false both ways,
// since an ordering that puts an element before itself breaks a sort.
TEST(FaceOrder, SpecialLookFirstThenEarlierTickThenLargerNumber) {
    struct Case {
        const char* what;
        FaceOrderKey a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {"earlier tick first", {false, 5, 1}, {false, 6, 9}, true},
        {"later tick after", {false, 7, 9}, {false, 6, 1}, false},
        {"equal ticks: the larger number first", {false, 5, 9}, {false, 5, 3}, true},
        {"equal ticks: the smaller number after", {false, 5, 3}, {false, 5, 9}, false},
        {"a special look before an earlier tick", {true, 9, 1}, {false, 1, 9}, true},
        {"none after a special look", {false, 1, 9}, {true, 9, 1}, false},
        {"equal keys: neither first", {false, 5, 5}, {false, 5, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(FaceComesBefore(c.a, c.b), c.aFirst) << c.what;
}

TEST(FaceLayout, FacesOfABoxSpreadWithHalvesToEven) {
    // Three humans in 200 x 80: one row of three 40 x 50 faces, cells 46 x 62; the spread (200 - 138) / 4 = 15.5
    // per column, (80 - 62) / 2 = 9 per row.
    const shell::FaceGrid grid = shell::LayoutFaceGrid(3, 200, 80, FaceGapDown, FaceGapAcross, 50, 40);
    // The grid reports the bare face of 40 x 50, while FacePlaces below returns the cell of 46 x
    // 62 that includes the gaps.
    ASSERT_EQ(grid.columns, 3);
    ASSERT_EQ(grid.cellWidth, 40);
    ASSERT_EQ(grid.cellHeight, 50);
    const std::vector<FacePlace> places = FacePlaces(0, 3, 200, 80);
    ASSERT_EQ(places.size(), 3u);
    // The left of column k is k cells of 46 plus k + 1 gaps of 15.5. The last column gives 92 +
    // 46.5 = 138.5, which goes to the even 138; rounding halves away from zero would give 139.
    const int32_t lefts[] = {16, 46 + 31, 92 + 46};  // 15.5 to 16, 31, 46.5 to 46
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(places[static_cast<size_t>(k)].left, lefts[k]) << k;
        EXPECT_EQ(places[static_cast<size_t>(k)].top, 9) << k;
        EXPECT_EQ(places[static_cast<size_t>(k)].width, 46);
        EXPECT_EQ(places[static_cast<size_t>(k)].height, 62);
    }
    EXPECT_TRUE(FacePlaces(0, 0, 200, 80).empty());
}

// UpdateFlashes keeps the start of a blink in the state between calls, so the steps must run in
// rising time, and the first one must fall on the stamp itself. A period is 400 ms: 999 / 200
// gives 4, an even half and lit, and 1000 / 200 gives 5, a dark one.
TEST(FaceFlashes, OnForTheFirstHalfOfEachPeriodAndGoneAfterASecond) {
    FlashState state;
    FlashStamps stamps{};
    const int32_t stamp = 5000;
    stamps[1] = stamp;
    struct Step {
        int32_t at;  // ms after the stamp
        bool on;
    };
    for (const Step& s : {Step{0, true}, Step{199, true}, Step{200, false}, Step{399, false}, Step{400, true},
                          Step{999, true}, Step{1000, false}, Step{1001, false}}) {
        UpdateFlashes(state, stamps, stamp + s.at);
        EXPECT_EQ(state.on[1], s.on) << s.at;
        EXPECT_FALSE(state.on[0]);
    }
    EXPECT_EQ(stamps[1], 0) << "cleared after 1000 ms";
    // A new stamp starts the blinking again from its first sight.
    stamps[1] = 9000;
    // The stamp is first seen 50 ms late, and the blink counts from that sight. At 9249 only 199
    // ms have passed since 9050, so the face is still lit; counted from the stamp it would be 249
    // ms and dark.
    UpdateFlashes(state, stamps, 9050);
    EXPECT_TRUE(state.on[1]);
    UpdateFlashes(state, stamps, 9249);
    EXPECT_TRUE(state.on[1]) << "the start was 9050";
    UpdateFlashes(state, stamps, 9250);
    EXPECT_FALSE(state.on[1]);
}

// The time is halved in whole numbers, so 0 and 1 ms both give t = 0 and the middle value 128. A
// full turn of the sine takes 255 steps, or 510 ms: t = 60 lies near the crest at a quarter turn,
// t = 190 near the trough at three quarters.
TEST(FacePulse, GreenFollowsTheSine) {
    EXPECT_EQ(PulseGreen(0), 128);
    EXPECT_EQ(PulseGreen(1), 128);  // t = 0
    EXPECT_EQ(PulseGreen(2 * 255), 128);
    EXPECT_GT(PulseGreen(2 * 60), 250);
    EXPECT_LT(PulseGreen(2 * 190), 5);
}

TEST(FaceSplitters, DragLimits) {
    struct Case {
        const char* what;
        // For Splitter2, `other` is the left of FaceBox2, so its lowest place is 100 + 25 = 125.
        // For Splitter1 it is the left of Splitter2, so its highest place is 300 - 25 - 4 = 271.
        // The limits are inclusive: 300 at interface index 4 is exactly 400 - 100 and stays.
        int32_t index, left, other, interfaceIndex, expected;
    };
    const Case cases[] = {
        {"Splitter2 stops 50 before the edge at index 1", 2, 390, 100, 1, PanelWidth - 50},
        {"Splitter2 stops 100 before the edge at other indexes", 2, 390, 100, 4, PanelWidth - 100},
        {"Splitter2 within its range moves", 2, 300, 100, 4, 300},
        {"Splitter2 at least 25 after FaceBox2", 2, 105, 100, 1, 125},
        {"Splitter1 at least 35", 1, 10, 300, 1, 35},
        {"Splitter1 ends 25 before Splitter2", 1, 290, 300, 1, 300 - 25 - SplitterWidth},
        {"Splitter1 within its range moves", 1, 200, 300, 1, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitSplitterLeft(c.index, c.left, SplitterWidth, c.other, PanelWidth, c.interfaceIndex), c.expected)
            << c.what;
}

// Each test puts records straight into the object table, calls Rebuild or UpdateFaces, and then
// reads the faces through FaceTable, the panel's boxes or the back surface. Since these tables,
// the input state and the hooks are global, both SetUp and TearDown clear them.
class FacePanelTest : public DialogTest {
protected:
    void SetUp() override {
        // The base goes first: it fills the memory pack and creates `form`, the parent of the
        // panel.
        DialogTest::SetUp();
        world::ResetWorldState();
        ClearFlashStamps();
        FaceTable = {};
        GameInput = {};
        world::PlayerSide = 1;
        // This replaces the whole colours file. ColourFile writes the dialogs' colours ahead of
        // these, so they remain available.
        LoadColours({{"FacePanel Selection Frame1", 0x0000F8},
                     {"FacePanel Selection Frame2", 0xF800F8},
                     {"FacePanel Flash1", 0x080808},
                     {"FacePanel Flash2", 0x101010},
                     {"FacePanel Flash3", 0x181818}});
        pack_.Put(std::string(shell::UIParamsFileName), "FacePanel\r\n1\r\n1\r\n0 0 0 80\r\n");
        shell::LoadUIParams();
        const std::string folder = InterfaceSizeFolder();
        // Each picture is filled with one pixel value of its own, so the panel's ground and the
        // splitters can be told apart.
        Put(folder + "GameScreen\\FacePanel.tga", PanelWidth, PanelHeight, 0x0007);
        Put(folder + "GameScreen\\sliders.tga", SplitterWidth * 4, PanelHeight, 0x0009);
        // The tests name buildings by type number: a building of type 5 gets a face in the third
        // box, one of type 6 gets none.
        world::DefBuildings.building[5].kind = 3;   // a factory
        world::DefBuildings.building[6].kind = 16;  // a factory extension
        panel = shell::TDXControl::Create<TFacePanel>(form, 0, 400, PanelWidth, PanelHeight, "FacePanel");
        panel->ResetSplitters();
        // Cleared last, so that no request left over from the set-up counts as one made by a test.
        // The test of rebuilding on request starts from this.
        world::GameScreenRefreshRequest = false;
    }
    // The faces are freed while the panel still exists, because DialogTest::TearDown destroys the
    // desktop that holds it. The hooks and the main selection are emptied before the world is
    // reset, so neither reaches into a later test.
    void TearDown() override {
        FaceInputStateOf = nullptr;
        FaceCreationTickOf = nullptr;
        FaceSecondaryNumberOf = nullptr;
        world::MainSelectedObject = nullptr;
        panel->FreeFaces();
        FaceTable = {};
        GameInput = {};
        ClearFlashStamps();
        world::DefBuildings = {};
        world::ResetWorldState();
        world::GameScreenRefreshRequest = false;
        DialogTest::TearDown();
    }
    // Puts a picture of one solid 16-bit value into the memory pack, under the path the image
    // loader resolves for the name. Width and height are narrowed to 16 bits, so each must stay
    // below 65536.
    void Put(const std::string& name, int32_t w, int32_t h, uint16_t value) {
        pack_.Put(engine::ResolveImagePath(name),
                  fixtures::Tga16(static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                                  std::vector<uint16_t>(static_cast<size_t>(w * h), value)));
    }
    // Makes a placed record under the given object number, which is also the number its face
    // carries in FaceTable. It starts at full life, 1000 of 1000, so setting `lives` to 500 gives
    // a life value of 0.5.
    template <class T>
    T* Make(int32_t number, int32_t side) {
        T* o = world::NewNumberedRecord<T>(number);
        o->side = static_cast<uint8_t>(side);
        o->placed = true;
        o->lives = o->maxLives = 1000;
        return o;
    }
    // Belongs to side 1, the player's side set in SetUp. An object of another side needs Make
    // directly, and gets no face.
    world::tclovek* Human(int32_t number) {
        world::tclovek* h = Make<world::tclovek>(number, 1);
        h->humanClass = 1;
        return h;
    }
    world::tbuilding* Building(int32_t number, int32_t type) {
        world::tbuilding* b = Make<world::tbuilding>(number, 1);
        b->buildingType = static_cast<uint8_t>(type);
        return b;
    }
    // UpdateFaces makes the face table anew only when the request flag is set, and otherwise just
    // refreshes the existing faces. Fetch a face again with FaceOf after each call, as an earlier
    // pointer may belong to a face that has been replaced.
    void Rebuild() {
        world::GameScreenRefreshRequest = true;
        panel->UpdateFaces();
    }
    // A box holds indices into FaceTable, not object numbers. They are turned into numbers in the
    // box's own order, so a comparison checks the sorting as well as the contents.
    std::vector<int32_t> Objects(const TFaceBox& box) const {
        std::vector<int32_t> objects;
        for (int32_t index : box.faceIndices) objects.push_back(FaceTable.faces[static_cast<size_t>(index)].object);
        return objects;
    }
    // Gives null when the object has no face. Only the first `count` entries of the table are
    // searched, since those beyond are not in use.
    TDXFace* FaceOf(int32_t object) const {
        for (int32_t i = 0; i < FaceTable.count; ++i)
            if (FaceTable.faces[static_cast<size_t>(i)].object == object)
                return FaceTable.faces[static_cast<size_t>(i)].control;
        return nullptr;
    }
    // The back surface's pixel at a point of the face.
    uint16_t At(const TDXFace& face, int32_t x, int32_t y) {
        // The surface is read whole for each point, row by row, so the index is the screen row
        // times the surface width plus the screen column. The face must have been drawn first.
        const std::vector<uint16_t> pixels = Pixels(*engine::DisplayState.back->surface);
        return pixels[static_cast<size_t>((face.ScreenTop() + y) * engine::DisplayState.back->width +
                                          face.ScreenLeft() + x)];
    }
    // Counts the pixels of one value to the right of the point, and gives 0 when the first one
    // differs. The edge of the face is tested before the pixel is read, so a run never goes on
    // into the neighbouring face.
    int32_t RunOf(const TDXFace& face, int32_t x, int32_t y, uint16_t value) {
        int32_t n = 0;
        while (x + n < face.width && At(face, x + n, y) == value) ++n;
        return n;
    }

    TFacePanel* panel = nullptr;
};

TEST_P(FacePanelTest, HumansOfOneTickComeHighestNumberFirstAndASpecialLookBeforeAll) {
    // One tick for all leaves the object number to decide the order.
    FaceCreationTickOf = [](const world::tmapobject*) { return 7; };
    Human(3);
    Human(5);
    Human(4);
    Rebuild();
    EXPECT_EQ(Objects(*panel->boxes[0]), (std::vector<int32_t>{5, 4, 3}));
    // Number 2 is the smallest, so by number alone it would come last; the importance of 100 gives
    // it the special look that moves it to the front.
    Human(2)->importance = 100;
    Rebuild();
    EXPECT_EQ(Objects(*panel->boxes[0]), (std::vector<int32_t>{2, 5, 4, 3}));
}

TEST_P(FacePanelTest, RebuildsOnlyOnRequestAndLeavesOutTheLowCategories) {
    Human(1);
    Building(2, 5);
    Building(3, 6);                              // an extension: category below 37
    Make<world::tclovek>(4, 2)->humanClass = 1;  // not the player's
    panel->UpdateFaces();
    EXPECT_EQ(FaceTable.count, 0) << "nothing asked";
    Rebuild();
    EXPECT_FALSE(world::GameScreenRefreshRequest);
    EXPECT_EQ(Objects(*panel->boxes[0]), (std::vector<int32_t>{1}));
    EXPECT_EQ(Objects(*panel->boxes[2]), (std::vector<int32_t>{2}));
    EXPECT_EQ(FaceTable.count, 2);

    // Rebuild has just lowered the flag, so finding it raised here can only come from creating the
    // object.
    world::thumancreate human;
    world::NewGameObject(human, world::ObjectKind::Human, 0);
    EXPECT_TRUE(world::GameScreenRefreshRequest) << "creating an object asks for the rebuild";
}

TEST_P(FacePanelTest, AFaceIsDrawnAgainOnlyWhenItsValuesChange) {
    world::tclovek* h = Human(1);
    Rebuild();
    TDXFace* face = FaceOf(1);
    ASSERT_NE(face, nullptr);
    // The counter is set to zero by hand before each update, so a value above zero afterwards
    // means that this update asked for a redraw.
    face->redrawCounter = 0;
    panel->UpdateFaces();
    EXPECT_EQ(face->redrawCounter, 0);
    h->lives = 500;
    panel->UpdateFaces();
    EXPECT_GT(face->redrawCounter, 0);
    EXPECT_DOUBLE_EQ(face->values.life, 0.5);
    face->redrawCounter = 0;
    // State 2 marks the object as the target of a pending order, whose frame pulses.
    FaceInputStateOf = [](const world::tmapobject*) { return uint8_t{2}; };
    panel->UpdateFaces();
    EXPECT_GT(face->redrawCounter, 0) << "the pulsing frame";
    face->redrawCounter = 0;
    // Nothing is changed between this update and the one before it, so the redraw comes from the
    // pulse alone.
    panel->UpdateFaces();
    EXPECT_GT(face->redrawCounter, 0) << "every frame while it pulses";
}

TEST_P(FacePanelTest, SecondBarsOfWorkAndFuel) {
    world::tbuilding* b = Building(1, 5);
    // The work bar shows activityValue2 out of activityValue1, here 40 of 100. The vehicle's fuel
    // is 40 of 100 too, so both second bars must fill to 0.4 and differ only in colour.
    b->activity = 23;
    b->activityValue1 = 100;
    b->activityValue2 = 40;
    auto* v = Make<world::tvehicle>(2, 1);
    v->engine = world::EngineKind::Solar;
    v->fuel = 40;
    v->fuelCapacity = 100;
    Rebuild();
    for (const auto& [object, colour] : {std::pair{1, WorkBarOrange}, std::pair{2, FuelBarBlue}}) {
        TDXFace* face = FaceOf(object);
        ASSERT_NE(face, nullptr);
        SCOPED_TRACE(object);
        face->Draw();
        // The bar at (1, height - 2), width - 2 wide with no border: round(0.4 x (width - 4)) from x 2.
        const int32_t fill = static_cast<int32_t>(std::nearbyint(0.4 * (face->width - 4)));
        // RunOf measures the exact length, so a bar one pixel too long fails as surely as one too
        // short. The two rows checked are the bar's whole height.
        EXPECT_EQ(RunOf(*face, 2, face->height - 2, Px(colour)), fill);
        EXPECT_EQ(RunOf(*face, 2, face->height - 1, Px(colour)), fill);
        EXPECT_NE(At(*face, 1, face->height - 2), Px(0)) << "no border";
    }
}

TEST_P(FacePanelTest, FrameOfTheSelectionAndThePulseOfThePendingOrdersTarget) {
    world::tclovek* h = Human(1);
    Human(2)->selected = true;
    world::MainSelectedObject = h;
    Rebuild();
    struct Case {
        int32_t object;
        uint32_t colour;
    };
    // The main selected object takes the colour of Frame2 even though its `selected` is not set;
    // another selected object takes that of Frame1.
    for (const Case& c : {Case{1, 0xF800F8}, Case{2, 0x0000F8}}) {
        TDXFace* face = FaceOf(c.object);
        face->Draw();
        // A one-pixel rectangle at (1, 1), width - 2 by height - 8.
        EXPECT_EQ(At(*face, 1, 1), Px(c.colour)) << c.object;
        // The far corner: starting at 1, a width of width - 2 ends at x = width - 2, and a height
        // of height - 8 ends at y = height - 8. The point (2, 2) then shows that the frame is one
        // pixel thick.
        EXPECT_EQ(At(*face, face->width - 2, face->height - 8), Px(c.colour)) << c.object;
        EXPECT_NE(At(*face, 2, 2), Px(c.colour)) << c.object;
    }
    FaceInputStateOf = [](const world::tmapobject* o) { return static_cast<uint8_t>(o->id == 2 ? 2 : 0); };
    // 2040 ms is t = 1020, four full turns of 255, so the sine is back at zero and the green at
    // 128. The pulse replaces the selection frame that object 2 showed above.
    clock_.Set(2 * 255 * 4);  // t = 0
    panel->UpdateFaces();
    FaceOf(2)->Draw();
    EXPECT_EQ(At(*FaceOf(2), 1, 1), Px(128 << 8)) << "pure green of 128";
}

TEST_P(FacePanelTest, HoverNamesTheFacesObjectAndALeftPressSelectsIt) {
    world::tclovek* h = Human(1);
    Rebuild();
    TDXFace* face = FaceOf(1);
    // The lambda holds `face` by reference, so once the variable is fetched again after the second
    // Rebuild, the events go to the new face. The x is relative to the face, and width + 5 lies
    // outside it.
    auto event = [&](uint8_t kind, int32_t x, uint8_t shift) {
        shell::TDXEvent e;
        e.kind = kind;
        e.isMouse = 1;
        e.x = e.x2 = x;
        e.y = e.y2 = 5;
        e.shift = shift;
        face->HandleEvent(e);
    };
    event(shell::EventMouseMove, 5, 0);
    EXPECT_EQ(GameInput.faceUnderPointer, 1);
    event(shell::EventMouseMove, face->width + 5, 0);
    EXPECT_EQ(GameInput.faceUnderPointer, -1);
    event(shell::EventMouseMove, 5, 0);
    face->MouseLeave();
    EXPECT_EQ(GameInput.faceUnderPointer, -1);
    EXPECT_FALSE(h->selected);
    event(shell::EventLeftDown, 5, static_cast<uint8_t>(shell::LeftButtonHeld));
    EXPECT_TRUE(h->selected);
    // Emptied by hand before Rebuild replaces the faces, so the hover does not go on naming the
    // old one and the new face starts without it.
    shell::WidgetState.hover = nullptr;
    // A press that is the first event of a face made anew, the pointer already resting on it, selects as well; one
    // outside the face that only ends its hover does not.
    ClearSelection();
    Rebuild();
    face = FaceOf(1);
    event(shell::EventLeftDown, 5, static_cast<uint8_t>(shell::LeftButtonHeld));
    EXPECT_TRUE(h->selected);
    EXPECT_EQ(GameInput.faceUnderPointer, 1);
    ClearSelection();
    event(shell::EventLeftDown, face->width + 5, static_cast<uint8_t>(shell::LeftButtonHeld));
    EXPECT_FALSE(h->selected);
    EXPECT_EQ(GameInput.faceUnderPointer, -1);
    shell::WidgetState.hover = nullptr;
}

TEST_P(FacePanelTest, LinkTextOfARemoteOperator) {
    world::tclovek* h = Human(1);
    // The text is remoteCount, a slash and skillLevel[3].
    h->remoteCount = 2;
    h->skillLevel[3] = 7;
    Rebuild();
    EXPECT_TRUE(FaceOf(1)->values.linkShown);
    EXPECT_EQ(FaceOf(1)->values.linkText, "2/7");
}

TEST_P(FacePanelTest, FacesHideWhileTheLogFormIsShown) {
    Human(1);
    auto* log = shell::TDXControl::Create<shell::TDXControl>(panel, 0, 0, 100, 80, "LogForm");
    panel->SetLogForm(log);
    log->visible = true;
    Rebuild();
    EXPECT_FALSE(FaceOf(1)->visible);
    EXPECT_FALSE(panel->splitters[0]->visible);
    log->visible = false;
    // No rebuild is requested here: the faces and splitters follow the log form's visibility at an
    // ordinary update.
    panel->UpdateFaces();
    EXPECT_TRUE(FaceOf(1)->visible);
    EXPECT_TRUE(panel->splitters[1]->visible);
}

TEST_P(FacePanelTest, DraggingSplitter2StopsBeforeTheEdgeAndItsEndFreesTheScaledFaces) {
    // The array counts from 0, so Splitter2 is entry 1, while LimitSplitterLeft knows it as index
    // 2.
    TDXSplitter* s2 = panel->splitters[1];
    shell::FacePicture& picture = shell::FacePictures()[1];
    // A scaled image of 10 pixels is put in by hand, so that its release at the end of the drag
    // can be seen.
    picture.scaled[10] = std::vector<uint16_t>(10, 1);
    picture.scaledHeight[10] = 1;
    auto event = [&](uint8_t kind, int32_t x) {
        shell::TDXEvent e;
        e.kind = kind;
        e.isMouse = 1;
        e.x = e.x2 = x;
        s2->HandleEvent(e);
    };
    event(shell::EventLeftDown, 1);
    // The move asks for a place beyond the edge. The fixture runs at interface index 1, so the
    // splitter stops at 400 - 50 = 350, and the boxes on both sides must still touch it.
    event(shell::EventMouseMove, 200);
    EXPECT_EQ(s2->left, PanelWidth - 50);
    EXPECT_EQ(panel->boxes[2]->left, s2->Right());
    EXPECT_EQ(panel->boxes[1]->Right(), s2->left);
    event(shell::EventLeftUp, 0);
    EXPECT_FALSE(s2->dragging);
    EXPECT_TRUE(picture.scaled[10].empty());
    // The face pictures are shared by the whole program, so the altered one is freed before the
    // next test.
    shell::FreeFaceImage(1);
}

TEST_P(FacePanelTest, AHitUnitsFaceFlashesTheDamageFlashForASecondFromItsStamp) {
    world::tclovek* h = Human(1);
    Rebuild();
    TDXFace* face = FaceOf(1);
    ASSERT_NE(face, nullptr);
    // The time must not be 0, because a stamp of 0 means that there is no flash.
    const int32_t hit = 50000;
    clock_.Set(hit);
    sim::DamageObject(*h, 10, 2, false);
    ASSERT_EQ(h->hitFlashMs, hit);
    struct Step {
        int32_t at;  // ms after the hit
        bool on;
    };
    // The first update falls on the hit itself, so the blink starts there: 250 ms is in the dark
    // half of the first period, and 400 ms begins the second one.
    for (const Step& s : {Step{0, true}, Step{250, false}, Step{400, true}, Step{1001, false}}) {
        clock_.Set(hit + s.at);
        panel->UpdateFaces();
        EXPECT_EQ(face->values.flashes, (std::array<bool, FlashCount>{s.on, false, false, false})) << s.at;
    }
    EXPECT_EQ(h->hitFlashMs, 0) << "the panel clears the object's stamp";
    EXPECT_EQ(FlashStampsOf(1)[DamageFlash], 0);
}

// The unit's failure and a building's completed work flash its face from the object's own stamps, each in its
// slot, for a second; a stamp of a failed payment lies a second ahead and keeps the flash a second longer.
TEST_P(FacePanelTest, AFailureAndACompletedWorkFlashTheFaceFromTheObjectsStamps) {
    struct Case {
        const char* what;
        // A pointer to the stamp's field lets one loop run the same checks on either stamp of the
        // building.
        int32_t world::tmapobject::*stamp;
        int32_t ahead;  // the stamp's time after the event
        int32_t slot;
        // Both late times fall in lit halves: 800 / 200 = 4 and 1600 / 200 = 8 are even. The
        // failed payment's stamp lies at 1000, so its flash is over only past 2000, hence 2001.
        int32_t lateOn, off;  // ms after the event: late in the flash, in a lit half of its blink; over
    };
    const Case cases[] = {
        {"a failure reported now", &world::tmapobject::alertUntilMs, 0, AlertFlash, 800, 1001},
        {"a payment that failed", &world::tmapobject::alertUntilMs, 1000, AlertFlash, 1600, 2001},
        {"a completed work", &world::tmapobject::completedAt, 0, CompletionFlash, 800, 1001},
    };
    world::tbuilding* b = Building(1, 5);
    Rebuild();
    TDXFace* face = FaceOf(1);
    ASSERT_NE(face, nullptr);
    int32_t event = 60000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The events lie 10 seconds apart, well beyond the longest flash of 2 seconds, so each
        // case starts with its blink over.
        event += 10000;
        b->*c.stamp = event + c.ahead;
        std::array<bool, FlashCount> on{};
        on[static_cast<size_t>(c.slot)] = true;
        for (const auto& [at, shown] : {std::pair{0, on},
                                        {250, std::array<bool, FlashCount>{}},
                                        {c.lateOn, on},
                                        {c.off, std::array<bool, FlashCount>{}}}) {
            clock_.Set(event + at);
            panel->UpdateFaces();
            EXPECT_EQ(face->values.flashes, shown) << at;
        }
        // Taken back by hand, so that no stamp of this case can light a second slot in the next,
        // where exactly one may be lit.
        b->*c.stamp = 0;
    }
}

// The TEST_P cases run only through this line, once each, with the parameter false. The plain TEST
// cases above do not depend on it.
INSTANTIATE_TEST_SUITE_P(Screen555, FacePanelTest, ::testing::Values(false));

}  // namespace
}  // namespace ingame
