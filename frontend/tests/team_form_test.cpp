// The team selection form on a fixture look "800_Teamform" (the window 600 x 400, buttons "qbtn" 30 x 14, the four
// panels, the info panel and the sort boxes "tick" at places easy to work out, the messages 8 high at (420, 200)),
// its info panel's pictures of one colour each; humans put straight into the object table with the skills and
// classes a case needs. A modal run is answered by a script that looks at the form and acts on it.
#include "frontend/team_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/tga_pixels.h"
#include "frontend/between_mission_cells.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/unit_info_panel.h"
#include "gameflow/game_tick.h"
#include "shell/face_pictures.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_display_names.h"
#include "world/rules_people.h"
#include "world/world_reset.h"

namespace frontend::test::team_form {
namespace {

// The answers, and the form's texts as the default table words them, shortened.
constexpr const char* TeamTexts =
    "483\tYes\n484\tNo\n485\tOK\n486\tCancel\n600\tLeave the game?\n"
    "647\tBy combat\n648\tBy engineering\n649\tBy science\n650\tBy mechanics\n"
    "715\tChoose your team\n719\tTeam\n720\tCandidates\n"
    "721\tAt least %s\n722\tAt most %s\n723\tAt least %s of %s\n724\tAt most %s of %s\n"
    "725\tBetween %s and %s of %s\n726\tNo %s\n727\tExactly %s of %s\n728\tExactly %s\n729\tBetween %s and %s\n"
    "731\tSoldier\n732\tEngineer\n733\tMechanic\n734\tScientist\n735\tSniper\n736\tMortar\n737\tBazooka\n"
    "755\tBy class\n";

// The fixture builds the whole form from known places and texts. Tests fill it through Human or
// AddCharacter, then either call its methods directly or drive it from a script inside ShowModal.
class TeamFormTest : public FrontendTest {
protected:
    // Colours, texts, look and pictures come before the form is created; the Clear after it starts
    // every test with empty panels and no limits.
    void SetUp() override {
        FrontendTest::SetUp();
        std::vector<fixtures::LookColour> colours;
        for (const char* name : FacePanelColourNames) colours.push_back({name, 0x808080});
        colours.push_back({FaceTextColourName, 0xF8F8F8});
        colours.push_back({"ToolTip text", 0x000000});
        LoadColours(colours);
        // This table holds the form's texts and the answers of its questions, so captions can be
        // compared word for word.
        core::LoadTextTable(core::BuildTextTable(TeamTexts, "fixture"), "fixture");
        fixtures::WidgetLook look = FrontendLook();
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 58;
        window.ny = 38;
        std::vector<fixtures::LookElement> elements = {window,
                                                       Element("Button", "select", 100, 300, "qbtn"),
                                                       Element("Button", "unselect", 140, 300, "qbtn"),
                                                       Element("Button", "ok", 300, 360, "qbtn"),
                                                       Element("Button", "cancel", 340, 360, "qbtn"),
                                                       Area("info", 420, 10, 150, 150),
                                                       Text("hint", 10, 380, 200, 6),
                                                       Text("why", 420, 200, 150, 8),
                                                       Area("non-unselectable", 10, 20, 200, 80),
                                                       Area("selected", 10, 110, 200, 90),
                                                       Area("selectable", 220, 20, 190, 170),
                                                       Area("unselectable", 220, 210, 190, 80),
                                                       Text("caption", 10, 2, 400, 6),
                                                       Text("selected_people", 10, 102, 100, 6),
                                                       Text("to_select", 220, 12, 100, 6)};
        // The class buttons stand in one row, 40 pixels apart: at 30 pixels wide they leave gaps
        // of 10 and do not overlap. The third starts at x = 90.
        for (size_t b = 0; b < TeamClassButtons.size(); ++b)
            elements.push_back(
                Element("Button", TeamClassButtons[b].element, 10 + 40 * static_cast<int32_t>(b), 330, "qbtn"));
        // The boxes of a group are 14 pixels apart. The team's third box stands at x = 10 + 28 =
        // 38, the candidates' third at 220 + 28 = 248.
        for (size_t n = 0; n < TeamSortBoxes.size(); ++n) {
            const int32_t step = 14 * static_cast<int32_t>(n);
            elements.push_back(Element("Checkbox", TeamSortBoxes[n].teamElement, 10 + step, 205, "tick"));
            elements.push_back(Element("Checkbox", TeamSortBoxes[n].candidateElement, 220 + step, 195, "tick"));
        }
        look.Template("800_Teamform").elements = elements;
        look.PutInto(pack_);
        LoadLook(1);
        std::vector<std::string> pictures(BarPictureFiles.begin(), BarPictureFiles.end());
        pictures.insert(pictures.end(), LifePictureFiles.begin(), LifePictureFiles.end());
        for (const char* f : LevelBarFiles) pictures.push_back(std::string("800") + f);
        for (const char* f : ProfessionIconFiles) pictures.push_back(std::string("800") + f);
        // One 10 x 4 picture of a single value, 40 pixels in all, serves for every file the info
        // panel uses.
        for (const std::string& f : pictures)
            pack_.Put(engine::ResolveImagePath("Amer\\edit\\special\\" + f),
                      fixtures::Tga16(10, 4, std::vector<uint16_t>(40, 0x1234)));
        engine::DisplayState.screenWidth = 800;
        // The reset forgets the class names, so NameClasses has to come after it, here and
        // wherever a test resets the world again.
        world::ResetWorldState();
        world::PlayerSide = 1;
        NameClasses();
        form = shell::TDXControl::Create<TTeamForm>(shell::WidgetState.desktop, 0, 0, 800, 600, "TeamForm");
        form->Clear();
        // This request is a global of the game flow. It starts at 0 so that a test can tell
        // whether Cancel has set it.
        flow::GameEndRequest = 0;
    }
    // The end request and the class names are globals outside the form; left set, they would reach
    // the tests that run afterwards.
    void TearDown() override {
        flow::GameEndRequest = 0;
        world::PeopleNames = {};
        ResetBetweenMissionCells();
        shell::FreeAllFaceImages();
        world::ResetWorldState();
        FrontendTest::TearDown();
    }
    // Classes 1..9 named "class1".."class9" (a reset of the world forgets them).
    static void NameClasses() {
        // The digit is made by adding c to u'0', which works for one digit only: 4 gives "class4".
        // Classes above 9 get no name here.
        for (int32_t c = 1; c <= 9; ++c)
            world::PeopleNames[static_cast<size_t>(c)] = u"class" + std::u16string(1, static_cast<char16_t>(u'0' + c));
    }
    // An area has no picture, so its size is written into the element directly.
    static fixtures::LookElement Area(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Element("Area", name, x, y, "");
        e.width = w;
        e.height = h;
        return e;
    }
    // Built on Area, then turned into a text with a named colour.
    static fixtures::LookElement Text(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Area(name, x, y, w, h);
        e.kind = "Text";
        e.colour = "Label text";
        return e;
    }
    // A human of the class with the four skill levels, added to the panel (0: left out of the form).
    world::tclovek* Human(int32_t number, int32_t humanClass, int32_t panel = 0, std::array<int32_t, 4> levels = {}) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        h->side = 1;
        h->placed = true;
        h->lives = h->maxLives = 1000;
        h->humanClass = static_cast<uint8_t>(humanClass);
        // The record counts skills from 1 and the array from 0: levels {3, 1, 0, 0} put 3 into
        // skillLevel[1] and 1 into skillLevel[2].
        for (int32_t k = 1; k <= 4; ++k) h->skillLevel[k] = static_cast<uint8_t>(levels[static_cast<size_t>(k - 1)]);
        // Only faces in the team and among the candidates can be hired or removed. The third
        // argument of AddCharacter, whether the class may change, is false here, so tests that
        // need a class change add the character themselves.
        const bool movable = panel == TeamPanel::Selected || panel == TeamPanel::Selectable;
        if (panel != 0) form->AddCharacter(panel, number, false, movable);
        return h;
    }
    // Empty labels are passed over, so this gives the messages as the player sees them, top to
    // bottom.
    std::vector<std::u16string> Captions() const {
        std::vector<std::u16string> captions;
        for (const shell::TDXLabel* label : form->messageLabels)
            if (!label->caption.empty()) captions.push_back(label->caption);
        return captions;
    }
    int32_t CurrentObject() const { return form->currentEntry ? form->currentEntry->object : -1; }
    // Lays the form out (a show and an OK that closes it at once, with no limit to break).
    void LayOut() {
        // The script writes modalResult itself and returns no input, so the run ends without a
        // click or a command.
        Runs({[](shell::TDXForm& f) {
            f.modalResult = TeamOkCommand;
            return std::string();
        }});
        form->ShowModal();
    }

    TTeamForm* form = nullptr;
};

TEST_P(TeamFormTest, TheBrokenLimitsAreListedInOrderAtMostSix) {
    // A minimum of 0 and a maximum of 1000 mean no limit, the same values that Clear sets.
    struct Case {
        const char* name;
        int32_t teamMinimum, teamMaximum;
        int32_t removable;                                // members in "selected", of class 1
        std::vector<int32_t> fixedClasses;                // members in the fixed panel, by class
        std::vector<std::array<int32_t, 3>> classLimits;  // class, minimum, maximum
        std::vector<std::u16string> messages;
    };
    // The wording depends on the limits and not on which end is broken. Equal ends say "Exactly",
    // a class maximum of 0 says "No", a minimum of 0 "At most", a maximum of 1000 "At least", and
    // the rest "Between". So one member against 2 to 4 reads "Between 2 and 4", and so would five.
    const Case cases[] = {
        {"exactly three of three", 3, 3, 3, {}, {}, {}},
        {"exactly three of two", 3, 3, 2, {}, {}, {u"Exactly 3"}},
        {"too few, no maximum", 2, 1000, 1, {}, {}, {u"At least 2"}},
        {"too many, no minimum", 0, 1, 2, {}, {}, {u"At most 1"}},
        {"too many within a range", 1, 2, 3, {}, {}, {u"Between 1 and 2"}},
        {"too few within a range", 2, 4, 1, {}, {}, {u"Between 2 and 4"}},
        {"no limits, nobody", 0, 1000, 0, {}, {}, {}},
        // The fixed members count for the classes, never for the size.
        {"a class none of, one fixed", 0, 1000, 0, {4}, {{4, 0, 0}}, {u"No class4"}},
        {"fixed members fill a class minimum", 0, 1000, 0, {2, 2}, {{2, 2, 1000}}, {}},
        {"fixed and removable members together", 0, 1000, 1, {1}, {{1, 0, 1}}, {u"At most 1 of class1"}},
        {"exactly n of a class", 0, 1000, 1, {}, {{1, 2, 2}}, {u"Exactly 2 of class1"}},
        {"too few of a class, range", 0, 1000, 1, {}, {{1, 2, 5}}, {u"Between 2 and 5 of class1"}},
        {"too few of a class, no maximum", 0, 1000, 1, {}, {{3, 1, 1000}}, {u"At least 1 of class3"}},
        {"too many of a class, range", 0, 1000, 3, {}, {{1, 1, 2}}, {u"Between 1 and 2 of class1"}},
        // A class beyond the people names has an empty name, which fills no mark.
        {"a class without a name", 0, 1000, 0, {}, {{21, 1, 1000}}, {u"At least 1 of %s"}},
        {"seven broken limits: six messages",
         3,
         3,
         1,
         {},
         {{2, 1, 1000}, {3, 1, 1000}, {4, 1, 1000}, {5, 1, 1000}, {6, 1, 1000}, {7, 1, 1000}},
         {u"Exactly 3", u"At least 1 of class2", u"At least 1 of class3", u"At least 1 of class4",
          u"At least 1 of class5", u"At least 1 of class6"}},
    };
    // One showing is enough for all cases: it gives the message labels their places, and the cases
    // then call Validate without opening the form again.
    LayOut();
    for (const Case& c : cases) {
        // Numbers start at 1 again in each case, so the humans of the case before must leave the
        // object table first.
        world::ResetWorldState();
        NameClasses();
        // Clear comes before the limits are set, because it puts them back to 0 and 1000.
        form->Clear();
        form->teamMinimum = c.teamMinimum;
        form->teamMaximum = c.teamMaximum;
        // A running number gives every human of the case a place of its own in the object table.
        int32_t number = 1;
        for (int32_t i = 0; i < c.removable; ++i) Human(number++, 1, TeamPanel::Selected);
        for (int32_t k : c.fixedClasses) Human(number++, k, TeamPanel::Fixed);
        // Candidates and the unavailable count for nothing.
        Human(number++, 1, TeamPanel::Selectable);
        // These two would change results if they counted. With one class 1 member and "exactly 2
        // of class 1", the class 1 candidate would make up the number; in the last case this class
        // 4 human would satisfy "at least 1 of class 4".
        Human(number++, 4, TeamPanel::Unavailable);
        // The limit arrays are indexed by the class number itself, so class 21 is a valid index
        // although it has no name.
        for (const std::array<int32_t, 3>& limit : c.classLimits) {
            form->classMinimum[static_cast<size_t>(limit[0])] = limit[1];
            form->classMaximum[static_cast<size_t>(limit[0])] = limit[2];
        }
        form->Validate();
        EXPECT_EQ(Captions(), c.messages) << c.name;
        // All message slots are checked, not just the filled ones, so a message left over from an
        // earlier case is noticed.
        for (size_t i = 0; i < form->messages.size(); ++i)
            EXPECT_EQ(form->messages[i], i < c.messages.size() ? c.messages[i] : u"") << c.name << " " << i;
        // Each label 2 pixels below the one before, the first at the element.
        EXPECT_EQ(form->messageLabels[0]->top, 200) << c.name;
        // The height matters only with a message to show; it keeps the spacing check below from
        // passing on labels of no height.
        if (!c.messages.empty()) {
            EXPECT_GT(form->messageLabels[0]->height, 0) << c.name;
        }
        // Spacing goes by the real height of the label above: if the first is 8 high, the second
        // starts at 200 + 8 + 2 = 210.
        for (size_t i = 1; i < c.messages.size(); ++i) {
            const shell::TDXLabel* above = form->messageLabels[i - 1];
            EXPECT_EQ(form->messageLabels[i]->top, above->top + above->height + 2) << c.name << " " << i;
        }
    }
}

// Values are taken in order, each replacing the first %s still there. Marks without a value stay
// in the text and values without a mark are dropped.
TEST(TeamFormMarksTest, EachValueFillsTheFirstMarkLeft) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> values;
        std::u16string filled;
    };
    const Case cases[] = {{u"%s to %s", {u"1", u"2"}, u"1 to 2"},
                          {u"%s to %s", {u"1"}, u"1 to %s"},
                          {u"only %s", {u"1", u"2"}, u"only 1"},
                          {u"none", {u"1"}, u"none"},
                          // An empty value fills no mark.
                          {u"%s and %s", {u"", u"2"}, u"2 and %s"}};
    // The text is narrowed character by character for the failure message only, which is enough
    // for these plain letters.
    for (const Case& c : cases)
        EXPECT_EQ(FillMarks(c.text, c.values), c.filled) << std::string(c.text.begin(), c.text.end());
}

TEST_P(TeamFormTest, OkClosesOnlyAValidTeamAndCancelAsksBeforeTheGameEnds) {
    // Equal limits of three with two members leave the team one short, so the first OK must be
    // refused.
    form->teamMinimum = form->teamMaximum = 3;
    Human(5, 1, TeamPanel::Selected);
    Human(6, 1, TeamPanel::Selected);
    Human(7, 1, TeamPanel::Selectable);
    std::vector<std::u16string> queries;
    std::vector<size_t> answerCounts;
    // Builds a script that notes the question and gives the answer of that index. The index is
    // captured by value because the inner function runs after this one has returned; the vectors
    // live as long as the test and are captured by reference.
    auto answer = [&](size_t index) {
        return [&, index](shell::TDXForm& f) {
            // The pointer form of the cast gives null for another kind of form, which then leaves
            // no entry in queries and fails the comparison below.
            auto* query = dynamic_cast<ingame::TDialogForm*>(&f);
            if (query != nullptr) {
                queries.push_back(query->textLabel->caption);
                answerCounts.push_back(query->buttons.size());
            }
            return Answering(f, index);
        };
    };
    // Three scripts for three runs, taken in order. The commands in the first open runs of their
    // own inside it, so OK's message gets answer(0) and Cancel's question gets answer(1), which is
    // No.
    Runs({[&](shell::TDXForm&) {
              // Two of exactly three: OK shows the message with its one answer, and the form stays.
              form->Command(TeamOkCommand);
              EXPECT_EQ(form->modalResult, 0);
              // Cancel, answered "no": it stays, and no end is asked for.
              form->Command(TeamCancelCommand);
              EXPECT_EQ(form->modalResult, 0);
              EXPECT_EQ(flow::GameEndRequest, 0);
              // The third hired: OK closes.
              form->selectablePanel->SelectEntry(0);
              form->Command(TeamHireCommand);
              // Hiring checks the limits anew, without a call of Validate from the test.
              EXPECT_TRUE(Captions().empty());
              form->Command(TeamOkCommand);
              // No input is needed: the accepted OK has already set modalResult.
              return std::string();
          },
          answer(0), answer(1)});
    EXPECT_EQ(form->ShowModal(), TeamOkCommand);
    EXPECT_EQ(queries, (std::vector<std::u16string>{u"Exactly 3", u"Leave the game?"}));
    // The refusal has a single button to acknowledge it, the question about leaving has two.
    EXPECT_EQ(answerCounts, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selected), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(flow::GameEndRequest, 0);

    // Cancel answered "yes": closed with 486 and the game asked to end with -4.
    Runs({[&](shell::TDXForm&) {
              // The team is still valid from the first part, and Cancel asks all the same.
              form->Command(TeamCancelCommand);
              return std::string();
          },
          answer(0)});
    EXPECT_EQ(form->ShowModal(), TeamCancelCommand);
    EXPECT_EQ(flow::GameEndRequest, -4);
}

TEST_P(TeamFormTest, RightAfterOpeningEachPanelMarksItsFirstFaceAndNoButtonShows) {
    Human(5, 1, TeamPanel::Fixed);
    Human(6, 2, TeamPanel::Selected, {1, 0, 0, 0});
    Human(7, 2, TeamPanel::Selected, {0, 0, 0, 0});
    // Object 8 goes in twice, here with its class fixed and on the next line with leave to change
    // it. The entries differ in that right alone, so what the buttons do at index 0 and index 1
    // depends on the entry, not on the character.
    Human(8, 3, TeamPanel::Selectable);
    form->AddCharacter(TeamPanel::Selectable, 8, true, true);
    form->classAllowed[1] = true;
    Runs({[&](shell::TDXForm&) {
        EXPECT_EQ(CurrentInfoPanel.Get(), form->info);
        EXPECT_EQ(form->fixedPanel->current, 0);
        EXPECT_EQ(form->selectedPanel->current, 0);
        EXPECT_EQ(form->selectablePanel->current, 0);
        EXPECT_EQ(form->unavailablePanel->current, -1);
        // The last non-empty panel of 2, 3, 4, 5 is the candidates'.
        EXPECT_EQ(form->info->shownObject.get(), world::ObjectAt(8));
        // The info panel already shows object 8, yet the form has no current entry until a face is
        // selected. That is why Hire, Remove and the class buttons are still hidden.
        EXPECT_EQ(form->currentEntry, nullptr);
        for (const shell::TDXImageButton* b : form->classButtons) EXPECT_FALSE(b->visible);
        EXPECT_FALSE(form->hireButton->visible);
        EXPECT_FALSE(form->removeButton->visible);
        EXPECT_EQ(form->captionLabel->caption, u"Choose your team");
        EXPECT_EQ(form->teamLabel->caption, u"Team");
        EXPECT_EQ(form->candidatesLabel->caption, u"Candidates");
        EXPECT_TRUE(form->teamSortBoxes[0]->checked);
        EXPECT_TRUE(form->candidateSortBoxes[0]->checked);
        // A candidate clicked: Hire shows; the second entry of object 8 may change class, but only to an allowed
        // class: soldier.
        form->selectablePanel->SelectEntry(1);
        EXPECT_TRUE(form->hireButton->visible);
        EXPECT_FALSE(form->removeButton->visible);
        for (size_t b = 0; b < form->classButtons.size(); ++b) EXPECT_EQ(form->classButtons[b]->visible, b == 0) << b;
        form->selectablePanel->SelectEntry(0);
        for (const shell::TDXImageButton* b : form->classButtons) EXPECT_FALSE(b->visible);
        // A fixed member: neither Hire nor Remove.
        form->fixedPanel->SelectEntry(0);
        EXPECT_FALSE(form->hireButton->visible);
        EXPECT_FALSE(form->removeButton->visible);
        form->selectedPanel->SelectEntry(0);
        EXPECT_TRUE(form->removeButton->visible);
        // No limits were set, so OK closes the form with whatever team there is.
        return ClickOn(*form->okButton);
    }});
    EXPECT_EQ(form->ShowModal(), TeamOkCommand);
}

TEST_P(TeamFormTest, HireRemoveAndTheClassButtonsMoveFacesAndChangeTheCharacter) {
    // Skill 2 in combat puts 5 ahead of 6, whose levels are all 0, so either way of placing a
    // hired face gives 5, 6.
    Human(5, 1, TeamPanel::Selected, {2, 0, 0, 0});
    world::tclovek* six = Human(6, 2);
    // Off the map: the class change has no map to take it off.
    six->placed = false;
    form->AddCharacter(TeamPanel::Selectable, 6, true, true);
    // Two classes are allowed, which leaves class 3 as one that a command must not be able to set.
    form->classAllowed[1] = form->classAllowed[9] = true;
    Runs({[&](shell::TDXForm&) {
        form->selectablePanel->SelectEntry(0);
        form->Command(TeamHireCommand);
        EXPECT_EQ(form->PanelObjects(TeamPanel::Selected), (std::vector<int32_t>{5, 6}));
        EXPECT_TRUE(form->selectablePanel->entries.empty());
        EXPECT_FALSE(form->hireButton->visible);
        // The hired face is the team panel's current one, and is current in the form too.
        EXPECT_EQ(form->selectedPanel->current, 1);
        EXPECT_EQ(CurrentObject(), 6);
        // Class 9 at once, in the game's record; class 3 is not allowed: no button, and 1000 does nothing either.
        form->Command(TeamClassCommandBase + 9);
        // The change goes into the object's record at the click and does not wait for OK.
        EXPECT_EQ(six->humanClass, 9);
        // The button for class 9 is at index 6: a button's index is not its class number.
        EXPECT_TRUE(form->classButtons[6]->visible);
        // Sent by hand, since no button for it is shown: the form must check the permission when
        // the command arrives and not rely on hidden buttons.
        form->Command(1003);
        EXPECT_EQ(six->humanClass, 9);
        // Removed again: the candidates hold it; the last one removed hides Remove.
        form->Command(TeamRemoveCommand);
        // The class change does not tie 6 to the team; it goes back among the candidates like any
        // other.
        EXPECT_EQ(form->PanelObjects(TeamPanel::Selectable), (std::vector<int32_t>{6}));
        form->selectedPanel->SelectEntry(0);
        form->Command(TeamRemoveCommand);
        EXPECT_TRUE(form->selectedPanel->entries.empty());
        EXPECT_FALSE(form->removeButton->visible);
        // Nothing current in the team panel: nothing moves.
        form->Command(TeamRemoveCommand);
        // Still two candidates, 6 and 5: the command without a current face added nothing.
        EXPECT_EQ(form->PanelObjects(TeamPanel::Selectable).size(), 2U);
        return ClickOn(*form->okButton);
    }});
    EXPECT_EQ(form->ShowModal(), TeamOkCommand);
}

// AddCharacter must pass over anything that does not fit without a word, since callers hand it
// numbers as they come.
TEST_P(TeamFormTest, AddCharacterTakesHumansOfTheTableIntoPanelsTwoToFive) {
    Human(5, 1);
    world::NewNumberedRecord<world::tvehicle>(9);
    // Of these only 5 is a human in the table. 9 is a vehicle, nothing was put under 7, and
    // numbers such as -3 and 3000 are no places in the table.
    for (int32_t n : {5, 9, 0, -3, 2001, 3000, 7}) form->AddCharacter(TeamPanel::Selected, n, false, true);
    // Panels 1 and 6 lie just outside the range 2 to 5, one on each side.
    for (int32_t p : {1, 6}) form->AddCharacter(p, 5, false, true);
    // The same object may stand in two panels at once; adding it here does not take it out of the
    // team.
    form->AddCharacter(TeamPanel::Unavailable, 5, true, false);
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selected), std::vector<int32_t>{5});
    EXPECT_EQ(form->PanelObjects(TeamPanel::Unavailable), std::vector<int32_t>{5});
    EXPECT_TRUE(form->unavailablePanel->entries[0]->classMayChange);
    EXPECT_FALSE(form->unavailablePanel->entries[0]->movable);
    // The limits are changed first so that the checks after Clear can tell a reset from values
    // that were never touched.
    form->teamMinimum = 4;
    form->classAllowed[3] = true;
    form->classMaximum[3] = 2;
    form->Clear();
    for (int32_t p = TeamPanel::Fixed; p <= TeamPanel::Unavailable; ++p) EXPECT_TRUE(form->PanelObjects(p).empty());
    EXPECT_EQ(form->teamMinimum, 0);
    EXPECT_EQ(form->teamMaximum, 1000);
    EXPECT_FALSE(form->classAllowed[3]);
    EXPECT_EQ(form->classMaximum[3], 1000);
}

TEST_P(TeamFormTest, SortsRankByTheKeyThenTheTotalAndTheCurrentFaceFollows) {
    // Totals: 5 and 8 are 4, 6 and 7 are 5. Classes 1, 2, 1, 3.
    Human(5, 1, 0, {3, 1, 0, 0});
    Human(6, 2, 0, {5, 0, 0, 0});
    Human(7, 1, 0, {3, 2, 0, 0});
    Human(8, 3, 0, {3, 1, 0, 0});
    // Key 1 from 5, 6, 7, 8 goes like this: 6 leads with combat 5, the others tie at 3, and the
    // total puts 7 (5) before 5 and 8 (4 each), giving 6, 7, 5, 8. The current face was object 5
    // at index 0 and is found again at index 2.
    struct Case {
        const char* name;
        std::vector<int32_t> start;
        int32_t key, current;
        std::vector<int32_t> order;
        int32_t currentAfter;
    };
    // Full ties (5 and 8 under keys 1 and 2; 6 and 7, 5 and 8 under key 3) come out as the exchanges leave them.
    const Case cases[] = {
        {"combat, ties by total", {5, 6, 7, 8}, 1, 0, {6, 7, 5, 8}, 2},
        {"combat from the other end", {8, 7, 6, 5}, 1, 0, {6, 7, 8, 5}, 2},
        {"engineering", {5, 6, 7, 8}, 2, 3, {7, 5, 8, 6}, 2},
        {"engineering from the other end", {8, 7, 6, 5}, 2, 0, {7, 8, 5, 6}, 1},
        {"class, lowest first", {5, 6, 7, 8}, 5, 1, {7, 5, 6, 8}, 2},
        {"mechanics: totals only", {6, 8, 5, 7}, 3, 2, {6, 7, 5, 8}, 2},
    };
    // A stable sort would not pass. The mechanics case starts 6, 8, 5, 7, where 8 and 5 tie in
    // full, and ends with 5 before 8; keeping tied faces in place would give 6, 7, 8, 5.
    for (const Case& c : cases) {
        form->Clear();
        for (int32_t n : c.start) form->AddCharacter(TeamPanel::Selected, n, false, true);
        // Written directly into the panel, as the form is not shown here. SortTeam reads the key
        // and this index and moves the index along with its face.
        form->selectedPanel->current = c.current;
        form->teamSortKey = c.key;
        form->SortTeam();
        EXPECT_EQ(form->PanelObjects(TeamPanel::Selected), c.order) << c.name;
        EXPECT_EQ(form->selectedPanel->current, c.currentAfter) << c.name;
    }
}

TEST_P(TeamFormTest, OneSortBoxOfEachGroupStaysChecked) {
    // The levels are chosen so that combat and science give opposite orders in both panels: 6, 5
    // against 5, 6 for the candidates and 7, 8 against 8, 7 for the team. A sort that did not
    // happen is therefore visible.
    Human(5, 1, TeamPanel::Selectable, {1, 0, 0, 3});
    Human(6, 1, TeamPanel::Selectable, {2, 0, 0, 0});
    Human(7, 1, TeamPanel::Selected, {1, 0, 0, 1});
    Human(8, 1, TeamPanel::Selected, {0, 0, 0, 2});
    LayOut();
    // Reads a group's five boxes into a list, so one comparison shows both that the right box is
    // checked and that the others are not.
    auto checked = [](const std::array<shell::TDXImageCheckbox*, 5>& boxes) {
        std::vector<bool> states;
        for (const shell::TDXImageCheckbox* box : boxes) states.push_back(box->checked);
        return states;
    };
    // Opened: box 1 of each group, combat first.
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selectable), (std::vector<int32_t>{6, 5}));
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selected), (std::vector<int32_t>{7, 8}));
    // Science for the candidates: only box 4 checked, sorted.
    form->candidateSortBoxes[3]->SetChecked(true);
    // Checking one box unchecks the one before it. Index 3 is box 4, and the sort key is the box's
    // number counted from 1.
    EXPECT_EQ(checked(form->candidateSortBoxes), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(form->candidateSortKey, 4);
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selectable), (std::vector<int32_t>{5, 6}));
    // Unchecking it leaves it checked and sorts nothing: the order put in by hand stays.
    std::swap(form->selectablePanel->entries[0], form->selectablePanel->entries[1]);
    form->candidateSortBoxes[3]->SetChecked(false);
    // A group without a checked box would have no sort key to show, so the form checks the box
    // again, and that must not count as a new choice.
    EXPECT_EQ(checked(form->candidateSortBoxes), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(form->candidateSortKey, 4);
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selectable), (std::vector<int32_t>{6, 5}));
    // The flag must be down again once the box is back, as the team's sort below depends on
    // sorting being possible.
    EXPECT_FALSE(form->sortingSuppressed);
    // The team group is its own: science there sorts the team only.
    EXPECT_EQ(checked(form->teamSortBoxes), (std::vector<bool>{true, false, false, false, false}));
    form->teamSortBoxes[3]->SetChecked(true);
    EXPECT_EQ(form->teamSortKey, 4);
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selected), (std::vector<int32_t>{8, 7}));
    // The candidates keep the order made by hand, although their key 4 would give 5, 6: the team's
    // box did not sort them again.
    EXPECT_EQ(form->PanelObjects(TeamPanel::Selectable), (std::vector<int32_t>{6, 5}));
}

// A move over a sort box or a shown class button brings that control's hint; the hint label is emptied each time.
TEST_P(TeamFormTest, AMoveOverASortBoxOrAClassButtonBringsItsHint) {
    world::tclovek* five = Human(5, 1);
    five->placed = false;
    form->AddCharacter(TeamPanel::Selected, 5, true, true);
    // Class 2 alone is allowed, so the engineer's button shows for this class 1 human while the
    // soldier's stays hidden, which gives the last case its hidden control.
    form->classAllowed[2] = true;
    LayOut();
    // Shown outside a modal run, so that the test can pass events to HandleEvent itself.
    form->Show();
    form->selectedPanel->SelectEntry(0);
    // The engineer's case needs its button on screen; without it the missing hint would point to
    // the wrong cause.
    ASSERT_TRUE(form->classButtons[1]->visible);
    struct Case {
        const char* name;
        const shell::TDXControl* control;
        std::u16string hint;  // empty: none
    };
    // Box 3 is mechanics and box 4 science, the other way round from their texts, 649 for science
    // and 650 for mechanics, so the hint cannot be taken by counting up text numbers.
    const Case cases[] = {{"team box 3", form->teamSortBoxes[2], u"By mechanics"},
                          {"candidate box 4", form->candidateSortBoxes[3], u"By science"},
                          {"candidate box 5", form->candidateSortBoxes[4], u"By class"},
                          {"the engineer's button", form->classButtons[1], u"Engineer"},
                          {"the soldier's button, hidden", form->classButtons[0], u""}};
    for (const Case& c : cases) {
        // A hint left from the case before would make the hidden button look as if it had brought
        // one.
        shell::HideFloatingHint();
        form->hintLabel->SetCaption(u"left over");
        shell::TDXEvent e;
        e.kind = shell::EventMouseMove;
        e.isMouse = 1;
        // One pixel inside the control's upper left corner. The form stands at (0, 0), so the
        // control's own place can be used as it is.
        e.x = c.control->left + 1;
        e.y = c.control->top + 1;
        // False even when a hint appears: the move is not used up by showing it.
        EXPECT_FALSE(form->HandleEvent(e)) << c.name;
        EXPECT_EQ(form->hintLabel->caption, u"") << c.name;
        // The cast of a null pointer gives null, so this one line serves the cases with and
        // without a hint.
        auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
        if (c.hint.empty()) {
            EXPECT_EQ(hint, nullptr) << c.name;
            continue;
        }
        // An ASSERT, because the pointer is followed right after it.
        ASSERT_NE(hint, nullptr) << c.name;
        // The hint must belong to the control under the pointer; the right text on another owner
        // is not enough.
        EXPECT_EQ(hint->owner.Get(), c.control) << c.name;
        EXPECT_EQ(hint->text, c.hint) << c.name;
    }
    // The last hint is taken down before the form that owns its control is hidden.
    shell::HideFloatingHint();
    form->Hide();
}

// Runs the fixture's tests once each with the parameter true; the FillMarks test is a plain TEST
// and does not depend on it.
INSTANTIATE_TEST_SUITE_P(Screen565, TeamFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test::team_form
