// The team review form on a fixture look "800_Reviewteam" (the window 600 x 400; the sixteen filter boxes "tick" in a
// row at y 20, the tabs at y 5, the sort boxes at y 35, all 14 apart; the three panels in (10, 50, 300 x 250), the
// info panel at (320, 50); the group buttons 30 x 14 at (10 + 32 g, 320), each state its own solid picture), its info
// panel's pictures of one colour each. The player's side 1 holds soldiers 5, 6 and 7, engineer 8, the manual vehicle
// 10, the remote vehicle 11, the depot 12 and the bunker 13; side 2 a soldier, a vehicle and a depot beside them,
// and side 1 an unplaced soldier and a guard, whose class no box admits.
#include "frontend/review_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/tga_pixels.h"
#include "frontend/between_mission_cells.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/unit_info_panel.h"
#include "ingame/input/selection.h"
#include "shell/face_pictures.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/world_reset.h"

namespace frontend::test::review_form {
namespace {

constexpr const char* ReviewTexts =
    "485\tOK\n486\tCancel\n635\tShow soldiers\n637\tShow engineers\n643\tPeople\n644\tVehicles\n645\tBuildings\n"
    "646\tGroups\n647\tBy combat\n651\tShow manual\n656\tBy defence\n901\tYour forces\n";

// The building types of the fixture and their kinds.
constexpr uint8_t DepotType = 1;
constexpr uint8_t BunkerType = 2;

using Numbers = std::vector<int32_t>;

class ReviewFormTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        std::vector<fixtures::LookColour> colours;
        for (const char* name : FacePanelColourNames) colours.push_back({name, 0x808080});
        colours.push_back({FaceTextColourName, 0xF8F8F8});
        colours.push_back({"ToolTip text", 0x000000});
        LoadColours(colours);
        core::LoadTextTable(core::BuildTextTable(ReviewTexts, "fixture"), "fixture");
        fixtures::WidgetLook look = FrontendLook();
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 58;
        window.ny = 38;
        std::vector<fixtures::LookElement> elements = {window,
                                                       Element("Button", "ok", 300, 360, "qbtn"),
                                                       Area("review", 10, 50, 300, 250),
                                                       Area("current", 320, 50, 150, 150),
                                                       Text("caption", 320, 5, 200, 6),
                                                       Text("hint", 320, 210, 200, 6)};
        for (size_t n = 0; n < ReviewFilterBoxes.size(); ++n)
            elements.push_back(Element("Checkbox", ReviewFilterBoxes[n].element, Step(n), 20, "tick"));
        for (size_t n = 0; n < ReviewTabBoxes.size(); ++n)
            elements.push_back(Element("Checkbox", ReviewTabBoxes[n].element, Step(n), 5, "tick"));
        for (size_t n = 0; n < ReviewPeopleSorts.size(); ++n)
            elements.push_back(Element("Checkbox", ReviewPeopleSorts[n].element, Step(n), 35, "tick"));
        for (size_t n = 0; n < ReviewVehicleSorts.size(); ++n)
            elements.push_back(Element("Checkbox", ReviewVehicleSorts[n].element, Step(n + 6), 35, "tick"));
        for (int32_t g = 0; g < ReviewGroupCount; ++g) {
            const std::string number = std::to_string(g);
            elements.push_back(Element("Button", ("g" + number).c_str(), 10 + 32 * g, 320, "qbtn"));
            for (const char* head : {"def", "redef", "nredef"}) look.SolidPicture(head + number, 30, 14);
        }
        look.Template("800_Reviewteam").elements = elements;
        look.PutInto(pack_);
        LoadLook(1);
        std::vector<std::string> pictures(BarPictureFiles.begin(), BarPictureFiles.end());
        pictures.insert(pictures.end(), LifePictureFiles.begin(), LifePictureFiles.end());
        for (const char* f : LevelBarFiles) pictures.push_back(std::string("800") + f);
        for (const char* f : ProfessionIconFiles) pictures.push_back(std::string("800") + f);
        for (const std::string& f : pictures)
            pack_.Put(engine::ResolveImagePath("Amer\\edit\\special\\" + f),
                      fixtures::Tga16(10, 4, std::vector<uint16_t>(40, 0x1234)));
        engine::DisplayState.screenWidth = 800;
        world::ResetWorldState();
        ingame::ResetUnitGroups();
        world::PlayerSide = 1;
        world::DefBuildings.building[DepotType].kind = world::BuildingKind::Depot;
        world::DefBuildings.building[BunkerType].kind = world::BuildingKind::Bunker;
        form = shell::TDXControl::Create<TReview>(shell::WidgetState.desktop, 0, 0, 800, 600, "ReviewTeamForm");
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        ResetBetweenMissionCells();
        shell::FreeAllFaceImages();
        ingame::FreeUnitGroups();
        world::DefBuildings = {};
        world::ResetWorldState();
        FrontendTest::TearDown();
    }
    static int32_t Step(size_t n) { return 10 + 14 * static_cast<int32_t>(n); }
    static fixtures::LookElement Area(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Element("Area", name, x, y, "");
        e.width = w;
        e.height = h;
        return e;
    }
    static fixtures::LookElement Text(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Area(name, x, y, w, h);
        e.kind = "Text";
        e.colour = "Label text";
        return e;
    }
    static void Place(world::tmapobject* object, int32_t side) {
        object->side = static_cast<uint8_t>(side);
        object->placed = true;
        object->lives = object->maxLives = 1000;
    }
    static world::tclovek* Human(int32_t number, int32_t humanClass, std::array<int32_t, 4> levels = {},
                                 int32_t side = 1) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        Place(h, side);
        h->humanClass = static_cast<uint8_t>(humanClass);
        for (int32_t k = 1; k <= 4; ++k) h->skillLevel[k] = static_cast<uint8_t>(levels[static_cast<size_t>(k - 1)]);
        return h;
    }
    static world::tvehicle* Vehicle(int32_t number, uint8_t control, int32_t speed, int32_t defence, int32_t side = 1) {
        auto* v = world::NewNumberedRecord<world::tvehicle>(number);
        Place(v, side);
        v->control = control;
        v->speed = speed;
        v->defence = defence;
        return v;
    }
    static world::tbuilding* Building(int32_t number, uint8_t type, int32_t side = 1) {
        auto* b = world::NewNumberedRecord<world::tbuilding>(number);
        Place(b, side);
        b->buildingType = type;
        return b;
    }
    // The fixture's side and its neighbours (see the top of the file). Soldier 6 fights best; 5 and 7 tie on
    // combat, 7 with the higher total; the engineer fights least.
    static void MakeForces(bool withBuildings = true) {
        Human(5, world::HumanClass::Soldier, {3, 1, 0, 0});
        Human(6, world::HumanClass::Soldier, {5, 0, 0, 0});
        Human(7, world::HumanClass::Soldier, {3, 2, 2, 0});
        Human(8, world::HumanClass::Engineer, {1, 4, 0, 1});
        Vehicle(10, world::VehicleControl::Manual, 5, 20);
        Vehicle(11, world::VehicleControl::Remote, 3, 40);
        if (withBuildings) {
            Building(12, DepotType);
            Building(13, BunkerType);
        }
        Human(20, world::HumanClass::Soldier, {9, 9, 9, 9}, 2);
        Vehicle(21, world::VehicleControl::Computer, 9, 9, 2);
        Building(22, DepotType, 2);
        Human(23, world::HumanClass::Soldier)->placed = false;
        Human(24, world::HumanClass::Guard);
    }
    // What the game screen does around its modal run, up to the show.
    void Open() {
        form->ClearLists();
        form->CollectUnits(true, true, true);
        form->LoadGroups();
        form->Show();
    }
    static std::vector<int32_t> Boxes(const std::array<shell::TDXImageCheckbox*, 16>& boxes,
                                      bool shell::TDXControl::*flag) {
        std::vector<int32_t> on;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i]->*flag) on.push_back(static_cast<int32_t>(i) + 1);
        return on;
    }
    std::vector<int32_t> CheckedBoxes() const {
        std::vector<int32_t> on;
        for (size_t i = 0; i < form->filterBoxes.size(); ++i)
            if (form->filterBoxes[i]->checked) on.push_back(static_cast<int32_t>(i) + 1);
        return on;
    }
    static shell::TDXEvent KeyEvent(uint8_t kind, int32_t key, bool ctrl) {
        shell::TDXEvent e;
        e.kind = kind;
        e.key = key;
        e.shift = ctrl ? shell::CtrlHeld : 0;
        return e;
    }
    // A key pressed and released, Ctrl held or not.
    void Key(int32_t key, bool ctrl) {
        shell::TDXEvent down = KeyEvent(shell::EventKeyDown, key, ctrl);
        form->HandleEvent(down);
        shell::TDXEvent up = KeyEvent(shell::EventKeyUp, key, ctrl);
        form->HandleEvent(up);
    }
    static Numbers Members(int32_t group) {
        Numbers numbers;
        for (const world::ObjectRef& member : ingame::UnitGroupOf(group).members)
            numbers.push_back(member ? member->id : 0);
        return numbers;
    }

    TReview* form = nullptr;
};

TEST_P(ReviewFormTest, EveryClassControlAndKindHasItsOwnFilterBox) {
    struct Case {
        const char* name;
        world::tmapobject* object;
        int32_t box;
    };
    world::DefBuildings.building[3].kind = world::BuildingKind::LabFull;
    world::DefBuildings.building[4].kind = world::BuildingKind::Turret;
    world::DefBuildings.building[5].kind = 26;
    world::DefBuildings.building[6].kind = world::BuildingKind::AlduriteMine;
    world::DefBuildings.building[7].kind = world::BuildingKind::Teleport;
    world::DefBuildings.building[8].kind = world::BuildingKind::ControlTower;
    world::DefBuildings.building[9].kind = world::BuildingKind::Fort;
    world::DefBuildings.building[10].kind = world::BuildingKind::ExtTrack;
    int32_t n = 1;
    const Case cases[] = {
        {"apeman", Human(n++, world::HumanClass::Apeman), 1},
        {"apeman kamikaze", Human(n++, world::HumanClass::ApemanKamikaze), 1},
        {"engineer", Human(n++, world::HumanClass::Engineer), 2},
        {"mechanic", Human(n++, world::HumanClass::Mechanic), 3},
        {"scientist", Human(n++, world::HumanClass::Scientist), 4},
        {"soldier", Human(n++, world::HumanClass::Soldier), 5},
        {"sniper", Human(n++, world::HumanClass::Sniper), 6},
        {"mortarman", Human(n++, world::HumanClass::Mortarman), 7},
        {"bazooker", Human(n++, world::HumanClass::Bazooker), 8},
        {"guard: no box", Human(n++, world::HumanClass::Guard), 0},
        {"tiger: no box", Human(n++, world::HumanClass::Tiger), 0},
        {"depot", Building(n++, DepotType), 9},
        {"full lab", Building(n++, 3), 9},
        {"bunker", Building(n++, BunkerType), 10},
        {"turret", Building(n++, 4), 10},
        {"oil power", Building(n++, 5), 11},
        {"aldurite mine", Building(n++, 6), 11},
        {"teleport", Building(n++, 7), 12},
        {"control tower", Building(n++, 8), 12},
        {"fort: no box", Building(n++, 9), 0},
        {"an extension: no box", Building(n++, 10), 0},
        {"manual", Vehicle(n++, world::VehicleControl::Manual, 0, 0), 13},
        {"remote", Vehicle(n++, world::VehicleControl::Remote, 0, 0), 14},
        {"computer", Vehicle(n++, world::VehicleControl::Computer, 0, 0), 15},
        {"apeman driven", Vehicle(n++, world::VehicleControl::Apeman, 0, 0), 16},
        {"rider: no box", Vehicle(n++, world::VehicleControl::Rider, 0, 0), 0},
        {"nil", nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReviewFilterOf(c.object), c.box) << c.name;
}

// The full collect offers the boxes of the side's classes, controls and kinds alone, each checked; the current tab
// shows its own. A filter box takes its faces out and brings them back, none of them selected.
TEST_P(ReviewFormTest, TheFullCollectOffersTheSidesBoxesAndAFilterTakesItsFacesOutAndBack) {
    MakeForces();
    Open();
    const std::vector<int32_t> offered = {2, 5, 9, 10, 13, 14};
    EXPECT_EQ(CheckedBoxes(), offered);
    EXPECT_EQ(Boxes(form->filterBoxes, &shell::TDXControl::enabled), offered);
    EXPECT_EQ(TReview::PanelObjects(*form->peoplePanel), (Numbers{6, 7, 5, 8}));
    EXPECT_EQ(TReview::PanelObjects(*form->vehiclePanel), (Numbers{10, 11}));
    EXPECT_EQ(TReview::PanelObjects(*form->buildingPanel), (Numbers{12, 13}));
    EXPECT_EQ(form->captionLabel->caption, u"Your forces");
    EXPECT_EQ(CurrentInfoPanel.Get(), form->info);
    struct Tab {
        int32_t tab;
        std::vector<int32_t> boxes;
        TFacePanel* panel;
        bool peopleSorts, vehicleSorts;
    };
    const Tab tabs[] = {{ReviewTab::Vehicles, {13, 14}, form->vehiclePanel, false, true},
                        {ReviewTab::Buildings, {9, 10}, form->buildingPanel, false, false},
                        {ReviewTab::People, {2, 5}, form->peoplePanel, true, false}};
    EXPECT_EQ(Boxes(form->filterBoxes, &shell::TDXControl::visible), (std::vector<int32_t>{2, 5}));
    for (const Tab& t : tabs) {
        form->tabBoxes[static_cast<size_t>(t.tab - 1)]->SetChecked(true);
        EXPECT_EQ(form->currentTab, t.tab);
        EXPECT_EQ(Boxes(form->filterBoxes, &shell::TDXControl::visible), t.boxes) << t.tab;
        for (int32_t other = ReviewTab::People; other <= ReviewTab::Buildings; ++other) {
            EXPECT_EQ(form->PanelOfTab(other)->visible, form->PanelOfTab(other) == t.panel) << t.tab;
            EXPECT_EQ(form->tabBoxes[static_cast<size_t>(other - 1)]->checked, other == t.tab) << t.tab;
        }
        EXPECT_EQ(form->peopleSortBoxes[0]->visible, t.peopleSorts) << t.tab;
        EXPECT_EQ(form->vehicleSortBoxes[0]->visible, t.vehicleSorts) << t.tab;
    }
    // The current tab's box unchecked is checked again: one tab is always on.
    form->tabBoxes[0]->SetChecked(false);
    EXPECT_TRUE(form->tabBoxes[0]->checked);
    EXPECT_EQ(form->currentTab, ReviewTab::People);

    // Two soldiers selected, then the soldiers filtered out and back.
    form->peoplePanel->selectedIndices = {0, 2};
    shell::TDXImageCheckbox* soldiers = form->filterBoxes[4];
    soldiers->SetChecked(false);
    EXPECT_EQ(TReview::PanelObjects(*form->peoplePanel), (Numbers{8}));
    EXPECT_TRUE(form->peoplePanel->selectedIndices.empty());
    EXPECT_TRUE(soldiers->visible);
    soldiers->SetChecked(true);
    EXPECT_EQ(TReview::PanelObjects(*form->peoplePanel), (Numbers{6, 7, 5, 8}));
    EXPECT_TRUE(form->peoplePanel->selectedIndices.empty());
    // A vehicle filter keeps the faces it leaves selected.
    form->tabBoxes[1]->SetChecked(true);
    form->vehiclePanel->selectedIndices = {1, 0};
    form->filterBoxes[12]->SetChecked(false);
    EXPECT_EQ(TReview::PanelObjects(*form->vehiclePanel), (Numbers{11}));
    EXPECT_EQ(TReview::SelectedObjects(*form->vehiclePanel), (Numbers{11}));
    form->filterBoxes[12]->SetChecked(true);
    EXPECT_EQ(TReview::SelectedObjects(*form->vehiclePanel), (Numbers{11}));
    // The other lists stay as they were.
    EXPECT_EQ(TReview::PanelObjects(*form->buildingPanel), (Numbers{12, 13}));
    form->Hide();
}

TEST_P(ReviewFormTest, ASideWithoutBuildingsHasAnEmptyBuildingsTabAndNoBuildingBox) {
    MakeForces(false);
    Open();
    form->tabBoxes[2]->SetChecked(true);
    EXPECT_TRUE(form->buildingPanel->visible);
    EXPECT_TRUE(form->buildingPanel->entries.empty());
    EXPECT_EQ(Boxes(form->filterBoxes, &shell::TDXControl::visible), (std::vector<int32_t>{}));
    EXPECT_EQ(CheckedBoxes(), (std::vector<int32_t>{2, 5, 13, 14}));
    form->Hide();
}

// Ctrl+digit defines a group from the selected faces, the digit alone selects it; the groups go back to the game's
// unit groups when the form closes, in the form's order, without their flag, and without objects that are gone.
TEST_P(ReviewFormTest, TheDigitKeysDefineAndSelectGroupsAndClosingWritesThemBack) {
    MakeForces();
    ingame::UnitGroupOf(1).members = {world::ObjectAt(11), world::ObjectAt(20)};
    ingame::UnitGroupOf(1).active = true;
    Open();
    EXPECT_EQ(form->groups[1], (Numbers{11, 20}));
    const TReview::GroupButtons& three = form->groupButtons[3];
    // Without Ctrl: the select buttons of the groups with members alone.
    EXPECT_TRUE(form->groupButtons[1].select->visible);
    EXPECT_FALSE(three.select->visible || three.redefine->visible || three.define->visible);
    shell::TDXEvent ctrl = KeyEvent(shell::EventKeyDown, platform::VkControl, true);
    EXPECT_TRUE(form->HandleEvent(ctrl));
    EXPECT_TRUE(form->defineMode);
    EXPECT_TRUE(three.define->visible);
    EXPECT_TRUE(form->groupButtons[1].redefine->visible);
    EXPECT_FALSE(form->groupButtons[1].select->visible);
    // Faces 7 and 6 selected (in that order); Ctrl+3 stores them in the panel's order.
    form->peoplePanel->selectedIndices = {1, 0};
    Key('3', true);
    EXPECT_EQ(form->groups[3], (Numbers{6, 7}));
    EXPECT_TRUE(three.redefine->visible);
    EXPECT_FALSE(three.define->visible);
    // Ctrl released: the select button; another selection, then 3 alone selects the group again.
    shell::TDXEvent release = KeyEvent(shell::EventKeyUp, platform::VkControl, false);
    form->HandleEvent(release);
    EXPECT_FALSE(form->defineMode);
    EXPECT_TRUE(three.select->visible);
    EXPECT_FALSE(three.redefine->visible);
    form->peoplePanel->selectedIndices = {3};
    Key('3', false);
    EXPECT_EQ(TReview::SelectedObjects(*form->peoplePanel), (Numbers{6, 7}));
    // Group 1 selects its vehicle; its enemy soldier has no face.
    Key('1', false);
    EXPECT_TRUE(form->peoplePanel->selectedIndices.empty());
    EXPECT_EQ(TReview::SelectedObjects(*form->vehiclePanel), (Numbers{11}));
    // Ctrl+A selects every face of the tab shown.
    Key('A', true);
    EXPECT_EQ(form->peoplePanel->selectedIndices, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(TReview::SelectedObjects(*form->vehiclePanel), (Numbers{11}));
    // Nothing selected: Ctrl+5 defines an empty group, which shows its define button.
    form->peoplePanel->selectedIndices.clear();
    form->vehiclePanel->selectedIndices.clear();
    Key('5', true);
    EXPECT_TRUE(form->groupButtons[5].define->visible);
    // Group 4 by its button, from the vehicles; the buildings tab hides every group button at the next key.
    form->vehiclePanel->selectedIndices = {0};
    form->Command(ReviewDefineCommand + 4);
    EXPECT_EQ(form->groups[4], (Numbers{10}));
    form->tabBoxes[2]->SetChecked(true);
    Key('Q', false);
    for (const TReview::GroupButtons& buttons : form->groupButtons)
        EXPECT_FALSE(buttons.select->visible || buttons.redefine->visible || buttons.define->visible);
    form->Hide();

    // Esc closes the modal run; the groups are written back.
    world::ReleaseObjectRecord(world::ObjectAt(20));
    Runs({[](shell::TDXForm&) { return Press("Escape"); }});
    EXPECT_EQ(form->ShowModal(), ReviewOkCommand);
    form->SaveGroups();
    EXPECT_EQ(Members(3), (Numbers{6, 7}));
    EXPECT_EQ(Members(4), (Numbers{10}));
    EXPECT_EQ(Members(1), (Numbers{11}));
    EXPECT_TRUE(Members(5).empty());
    for (int32_t g = 0; g < ReviewGroupCount; ++g) EXPECT_FALSE(ingame::UnitGroupOf(g).active) << g;
}

// The units selected on the battlefield when the form opens become its selected faces and leave the battlefield
// selection; the info panel shows the first of the humans.
TEST_P(ReviewFormTest, TheBattlefieldSelectionBecomesTheSelectedFaces) {
    MakeForces();
    for (int32_t n : {8, 5, 11}) ingame::SetObjectSelected(world::ObjectAt(n), true);
    // Objects without a face stay selected: the enemy's and the side's building.
    for (int32_t n : {13, 20}) ingame::SetObjectSelected(world::ObjectAt(n), true);
    ingame::MakeMainSelected(world::ObjectAt(8));
    Open();
    // The main object goes with the selection it was taken from.
    const world::tmapobject* main = world::MainSelectedObject.get();
    EXPECT_TRUE(main == nullptr || main->selected);
    EXPECT_EQ(TReview::SelectedObjects(*form->peoplePanel), (Numbers{5, 8}));
    EXPECT_EQ(TReview::SelectedObjects(*form->vehiclePanel), (Numbers{11}));
    for (int32_t n : {5, 8, 11}) EXPECT_FALSE(world::ObjectAt(n)->selected) << n;
    for (int32_t n : {13, 20}) EXPECT_TRUE(world::ObjectAt(n)->selected) << n;
    EXPECT_EQ(form->info->shownObject.get(), world::ObjectAt(5));
    form->Hide();
    // With nobody selected, the info panel takes the first face.
    Open();
    EXPECT_TRUE(form->peoplePanel->selectedIndices.empty());
    EXPECT_EQ(form->info->shownObject.get(), world::ObjectAt(6));
    form->Hide();
}

// An object removed while the form is open is met by its panel's next draw; the form's next tick rebuilds the
// lists without it.
TEST_P(ReviewFormTest, AnObjectRemovedWhileTheFormIsOpenIsDroppedAtTheNextTick) {
    MakeForces();
    form->ClearLists();
    form->CollectUnits(true, true, true);
    std::vector<Numbers> seen;
    shell::PendingFrameCallback = [this, &seen, frames = 0](shell::TDXForm*) mutable {
        if (frames++ == 0) {
            world::ReleaseObjectRecord(world::ObjectAt(7));
            form->peoplePanel->Invalidate();
            return;
        }
        const Numbers people = TReview::PanelObjects(*form->peoplePanel);
        if (seen.empty() || seen.back() != people) seen.push_back(people);
        if (people.size() == 3 || frames == 50) form->modalResult = ReviewOkCommand;
    };
    EXPECT_EQ(form->ShowModal(), ReviewOkCommand);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (Numbers{6, 5, 8}));
    EXPECT_FALSE(ReviewRebuildRequest);
    EXPECT_EQ(TReview::PanelObjects(*form->vehiclePanel), (Numbers{10, 11}));
}

// People sort by the skill of their key, ties by the total; vehicles by the value of theirs; the buildings keep the
// order they were collected in. Unchecking the key's box keeps it checked and sorts nothing.
TEST_P(ReviewFormTest, TheSortBoxesOrderPeopleAndVehiclesButNeverBuildings) {
    MakeForces();
    Building(14, BunkerType);
    Building(15, DepotType);
    Open();
    struct Case {
        const char* name;
        bool people;
        int32_t key;
        Numbers order;
    };
    const Case cases[] = {
        {"combat, 5 and 7 tied, 7 with the higher total", true, 1, {6, 7, 5, 8}},
        {"engineering", true, 2, {8, 7, 5, 6}},
        {"mechanics: 7, then the others by total", true, 3, {7, 8, 6, 5}},
        {"defence", false, 2, {11, 10}},
        {"speed", false, 1, {10, 11}},
    };
    for (const Case& c : cases) {
        std::vector<shell::TDXImageCheckbox*> boxes(form->vehicleSortBoxes.begin(), form->vehicleSortBoxes.end());
        if (c.people) boxes.assign(form->peopleSortBoxes.begin(), form->peopleSortBoxes.end());
        boxes[0]->SetChecked(false);
        boxes[static_cast<size_t>(c.key - 1)]->SetChecked(true);
        TFacePanel& panel = c.people ? *form->peoplePanel : *form->vehiclePanel;
        EXPECT_EQ(TReview::PanelObjects(panel), c.order) << c.name;
        EXPECT_EQ(c.people ? form->peopleSortKey : form->vehicleSortKey, c.key) << c.name;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->checked, static_cast<int32_t>(i) + 1 == c.key) << c.name << " box " << i + 1;
        EXPECT_EQ(TReview::PanelObjects(*form->buildingPanel), (Numbers{12, 13, 14, 15})) << c.name;
    }
    std::swap(form->vehiclePanel->entries[0], form->vehiclePanel->entries[1]);
    form->vehicleSortBoxes[0]->SetChecked(false);
    EXPECT_TRUE(form->vehicleSortBoxes[0]->checked);
    EXPECT_EQ(TReview::PanelObjects(*form->vehiclePanel), (Numbers{11, 10}));
    EXPECT_FALSE(form->sortingSuppressed);
    // A rebuild by sort keeps the selected faces: 7, first by mechanics, second by combat.
    form->peoplePanel->selectedIndices = {0};
    form->peopleSortBoxes[0]->SetChecked(true);
    EXPECT_EQ(form->peoplePanel->selectedIndices, (std::vector<int32_t>{1}));
    EXPECT_EQ(TReview::PanelObjects(*form->peoplePanel), (Numbers{6, 7, 5, 8}));
    form->Hide();
}

// A move over a tab or an offered box brings its delayed hint; over a group button the group hint, which does not
// hide itself and goes at a move away from every group button.
TEST_P(ReviewFormTest, AMoveOverABoxOrAGroupButtonBringsItsHint) {
    MakeForces();
    ingame::UnitGroupOf(2).members = {world::ObjectAt(5)};
    Open();
    auto move = [this](const shell::TDXControl* control) {
        shell::TDXEvent e;
        e.kind = shell::EventMouseMove;
        e.isMouse = 1;
        e.x = control->left + 1;
        e.y = control->top + 1;
        form->HandleEvent(e);
        return dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
    };
    struct Case {
        const char* name;
        const shell::TDXControl* control;
        std::u16string hint;  // empty: none
    };
    const Case cases[] = {{"the vehicles' tab", form->tabBoxes[1], u"Vehicles"},
                          {"the soldiers' box", form->filterBoxes[4], u"Show soldiers"},
                          {"the engineers' box", form->filterBoxes[1], u"Show engineers"},
                          {"the combat sort", form->peopleSortBoxes[0], u"By combat"},
                          {"the sniper box, not offered", form->filterBoxes[5], u""},
                          {"the manual box of another tab", form->filterBoxes[12], u""},
                          {"the select button of group 2", form->groupButtons[2].select, u"Groups"}};
    for (const Case& c : cases) {
        shell::HideFloatingHint();
        form->hintLabel->SetCaption(u"left over");
        shell::TDXHint* hint = move(c.control);
        EXPECT_EQ(form->hintLabel->caption, u"") << c.name;
        if (c.hint.empty()) {
            EXPECT_EQ(hint, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(hint, nullptr) << c.name;
        EXPECT_EQ(hint->owner.Get(), c.control) << c.name;
        EXPECT_EQ(hint->text, c.hint) << c.name;
    }
    EXPECT_FALSE(dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get())->followOwner);
    // Off the group buttons the group hint goes; a second move over the same box keeps its hint as it is.
    shell::TDXHint* people = move(form->tabBoxes[0]);
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->text, u"People");
    EXPECT_EQ(move(form->tabBoxes[0]), people);
    shell::HideFloatingHint();
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Screen565, ReviewFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test::review_form
