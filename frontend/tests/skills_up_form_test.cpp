// The skills-up form on a fixture look "800_TeamSkillsUp" (the window nx 20, ny 20, OK at (100, 180), the faces at
// (10, 10) 200 x 150, the info panel at (220, 10) 100 x 100, three labels), its info panel's pictures of one colour
// each; humans put straight into the object table. A modal run is answered by a script that looks at the form and
// clicks OK.
#include "frontend/skills_up_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/tga_pixels.h"
#include "frontend/between_mission_cells.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/unit_info_panel.h"
#include "shell/face_pictures.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_people.h"
#include "world/world_reset.h"

namespace frontend::test::skills_up {
namespace {

// The fixture loads colours, texts, look and pictures, prepares the world, and creates the form
// last, when all it may ask for is in place.
class SkillsUpFormTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        std::vector<fixtures::LookColour> colours;
        for (const char* name : FacePanelColourNames) colours.push_back({name, 0x808080});
        colours.push_back({FaceTextColourName, 0xF8F8F8});
        LoadColours(colours);
        // The added lines have the form number, tab, text. The %s of 741 is the place where the
        // shown points go.
        core::LoadTextTable(core::BuildTextTable(std::string(FrontendTexts) +
                                                     "738\tSkills up\n741\tEach gains %s points\n742\tPick a skill\n",
                                                 "fixture"),
                            "fixture");
        fixtures::WidgetLook look = FrontendLook();
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = window.ny = 20;
        look.Template("800_TeamSkillsUp").elements = {window,
                                                      Element("Button", "ok", 100, 180, "qbtn"),
                                                      Area("people", 10, 10, 200, 150),
                                                      Area("current", 220, 10, 100, 100),
                                                      Text("caption", 10, 160, 200, 6),
                                                      Text("explanation", 10, 168, 200, 6),
                                                      Text("hint", 10, 176, 200, 6)};
        look.PutInto(pack_);
        LoadLook(1);
        // The bar and life pictures keep their file names, while the level bars and profession
        // icons get "800" in front, to go with the screen width of 800 set below.
        std::vector<std::string> pictures(BarPictureFiles.begin(), BarPictureFiles.end());
        pictures.insert(pictures.end(), LifePictureFiles.begin(), LifePictureFiles.end());
        for (const char* f : LevelBarFiles) pictures.push_back(std::string("800") + f);
        for (const char* f : ProfessionIconFiles) pictures.push_back(std::string("800") + f);
        // Every picture is 10 x 4, so its pixel list must hold 40 values.
        for (const std::string& f : pictures)
            pack_.Put(engine::ResolveImagePath("Amer\\edit\\special\\" + f),
                      fixtures::Tga16(10, 4, std::vector<uint16_t>(40, 0x1234)));
        engine::DisplayState.screenWidth = 800;
        // The side and the class types follow the reset, so that it cannot undo them.
        world::ResetWorldState();
        world::PlayerSide = 1;
        // Each class listed gets a type equal to its own number, so in these tests a human of
        // class 3 starts on skill 3. Class 6 gives a type outside the four skills.
        for (int32_t c : {1, 2, 3, 4, 6})
            world::DefHuman.humanClass[static_cast<size_t>(c)].classType = static_cast<uint8_t>(c);
        form = shell::TDXControl::Create<TSkillsUp>(shell::WidgetState.desktop, 0, 0, 800, 600, "SkillsUpForm");
    }
    // DefHuman, the object table and the between-mission cells are global, so they are put back
    // here; otherwise the class types set above would reach the next test.
    void TearDown() override {
        ResetBetweenMissionCells();
        shell::FreeAllFaceImages();
        world::DefHuman = {};
        world::ResetWorldState();
        FrontendTest::TearDown();
    }
    // An area has no picture to take a size from, so its width and height are given by hand.
    static fixtures::LookElement Area(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Element("Area", name, x, y, "");
        e.width = w;
        e.height = h;
        return e;
    }
    // A text is an area with another kind and a colour, and the colour must be one that the look
    // knows by name.
    static fixtures::LookElement Text(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Area(name, x, y, w, h);
        e.kind = "Text";
        e.colour = "Label text";
        return e;
    }
    // The human stands on side 1, the PlayerSide of SetUp, with full life. It is not in the form
    // until AddCharacter is called with its number.
    world::tclovek* Human(int32_t number, int32_t humanClass) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        h->side = 1;
        h->placed = true;
        h->lives = h->maxLives = 1000;
        h->humanClass = static_cast<uint8_t>(humanClass);
        return h;
    }
    // Gives -1 when no entry is current, so a check on it fails readably instead of following a
    // null pointer.
    int32_t CurrentObject() const { return form->currentEntry ? form->currentEntry->object : -1; }

    TSkillsUp* form = nullptr;
};

TEST_P(SkillsUpFormTest, EveryCharacterStartsOnItsClassSkillAndKeepsTheSkillChosenForIt) {
    Human(5, 1);
    Human(6, 6);
    Human(7, 3);
    // The vehicle is on the player's side too, so its kind is what keeps it out of the list.
    auto* vehicle = world::NewNumberedRecord<world::tvehicle>(9);
    vehicle->side = 1;
    form->Clear();
    // Mission 3 without a medal: 600 x 30 points. Not humans, no object, a number outside the table: left out.
    for (int32_t n : {5, 9, 0, 6, 3000, 7}) form->AddCharacter(n, 18000);
    // An ASSERT, because the script selects entries by index. The entries stand in the order
    // added: 5, 6, 7 at 0, 1, 2.
    ASSERT_EQ(form->panel->entries.size(), 3U);

    // The checks sit in the script because they concern the form while it is open; ShowModal
    // returns only after the click on OK.
    Runs({[this](shell::TDXForm&) {
        // 18000 x 1.75 = 31500, div 30.
        EXPECT_EQ(form->explanationLabel->caption, u"Each gains 1050 points");
        EXPECT_EQ(form->hintLabel->caption, u"Pick a skill");
        EXPECT_EQ(form->captionLabel->caption, u"Skills up");
        EXPECT_EQ(CurrentInfoPanel.Get(), form->info);
        // The first face carries the outline, while the form and the info panel hold the last character.
        EXPECT_EQ(form->panel->current, 0);
        EXPECT_EQ(CurrentObject(), 7);
        EXPECT_EQ(form->info->shownObject.get(), world::ObjectAt(7));
        // The amount kept for the info panel is the 18000 handed in, not the 1050 shown to the
        // player.
        EXPECT_EQ(SkillGainAmount, 18000);
        EXPECT_EQ(SkillGainChoice, 3);
        // Selecting a face makes all three agree.
        form->panel->SelectEntry(0);
        EXPECT_EQ(CurrentObject(), 5);
        EXPECT_EQ(form->info->shownObject.get(), world::ObjectAt(5));
        EXPECT_EQ(SkillGainChoice, 1);
        // Skill 2 for the first; another character; the first again keeps 2.
        form->Command(SkillButtonCommands[1]);
        // Buttons count from 0 and skills from 1, so SkillButtonCommands[1] chooses skill 2.
        EXPECT_EQ(SkillGainChoice, 2);
        EXPECT_TRUE(form->info->skillButtons[1]->pressed);
        // The chosen skill's button is pressed and disabled together, while the others stay
        // enabled for a change of mind.
        EXPECT_FALSE(form->info->skillButtons[1]->enabled);
        EXPECT_TRUE(form->info->skillButtons[0]->enabled);
        form->panel->SelectEntry(1);
        // Character 6 shows its own class type 6, so the 2 chosen for the first character was not
        // carried over.
        EXPECT_EQ(SkillGainChoice, 6);
        form->panel->SelectEntry(0);
        EXPECT_EQ(SkillGainChoice, 2);
        // Another command does nothing; only OK closes.
        form->Command(486);
        EXPECT_EQ(form->modalResult, 0);
        return ClickOn(*form->okButton);
    }});
    EXPECT_EQ(form->ShowModal(), SkillsUpOkCommand);
    EXPECT_FALSE(form->visible);
    // Results remain readable after the form has closed. The vehicle 9, the number -1 and the
    // unused 8 have no entry and give 0.
    struct Case {
        int32_t n, skill;
    };
    // The class type 6 stays 6 (none of the four skills) when the player picks nothing.
    for (const Case& c : {Case{5, 2}, Case{6, 6}, Case{7, 3}, Case{9, 0}, Case{-1, 0}, Case{8, 0}})
        EXPECT_EQ(form->ResultOf(c.n), c.skill) << c.n;
}

TEST_P(SkillsUpFormTest, AnEmptyListOpensAndOkClosesIt) {
    Human(5, 1);
    // Added and then cleared, so the test covers a list that was emptied, not one that was never
    // filled. Clear must drop the points as well: the text says 0, not 1050.
    form->AddCharacter(5, 18000);
    form->Clear();
    Runs({[this](shell::TDXForm&) {
        EXPECT_TRUE(form->panel->entries.empty());
        EXPECT_EQ(form->panel->current, -1);
        EXPECT_EQ(form->currentEntry, nullptr);
        EXPECT_EQ(form->explanationLabel->caption, u"Each gains 0 points");
        // No entry to choose for.
        form->Command(SkillButtonCommands[0]);
        return ClickOn(*form->okButton);
    }});
    EXPECT_EQ(form->ShowModal(), SkillsUpOkCommand);
    // Character 5 still exists in the object table, but its entry went with Clear, so there is no
    // result for it.
    EXPECT_EQ(form->ResultOf(5), 0);
}

TEST_P(SkillsUpFormTest, TheRewardsOwnWordsStandInPlaceOfTheFormsTextsUntilTheNextClear) {
    Human(5, 1);
    form->Clear();
    // Set after Clear, which empties rewardText. In the source "\\n" is a backslash and the letter
    // n, two characters that the form reads as a line break.
    form->rewardText = "You gained 600 points. \\n\\nPick one. \\nThen OK.";
    form->AddCharacter(5, 18000);
    Runs({[this](shell::TDXForm&) {
        EXPECT_EQ(form->explanationLabel->caption, u"You gained 600 points.");
        EXPECT_EQ(form->hintLabel->caption, u"Pick one.\r\nThen OK.");
        EXPECT_EQ(form->captionLabel->caption, u"Skills up");
        return ClickOn(*form->okButton);
    }});
    EXPECT_EQ(form->ShowModal(), SkillsUpOkCommand);
    // Filled again without words of its own, the form says its own texts.
    form->Clear();
    EXPECT_EQ(form->rewardText, "");
    form->AddCharacter(5, 18000);
    Runs({[this](shell::TDXForm&) {
        EXPECT_EQ(form->explanationLabel->caption, u"Each gains 1050 points");
        EXPECT_EQ(form->hintLabel->caption, u"Pick a skill");
        return ClickOn(*form->okButton);
    }});
    EXPECT_EQ(form->ShowModal(), SkillsUpOkCommand);
}

TEST(SplitRewardTextTest, TheFirstLineExplainsAndTheRestAfterTheEmptyLinesHints) {
    struct Case {
        const char* name;
        const char* text;
        std::u16string explanation, hint;
    };
    // The first piece is the explanation even when it is empty. From the rest, blank pieces before
    // the hint are dropped and blanks at line ends cut: "First ", " ", "", "Second  ", "Third "
    // gives "First" and "Second\r\nThird". A backslash not followed by n is no break.
    const Case cases[] = {
        {"one line", "All of it", u"All of it", u""},
        {"no empty line", "First\\nSecond", u"First", u"Second"},
        {"empty lines and blanks skipped", "First \\n \\n\\nSecond  \\nThird ", u"First", u"Second\r\nThird"},
        {"a break at the end", "First\\n", u"First", u""},
        {"a lone backslash is text", "a\\b", u"a\\b", u""},
        {"nothing before the first break", "\\nHint", u"", u"Hint"},
    };
    for (const Case& c : cases) {
        const SkillsUpWords words = SplitRewardText(c.text);
        EXPECT_EQ(words.explanation, c.explanation) << c.name;
        EXPECT_EQ(words.hint, c.hint) << c.name;
    }
}

TEST(SkillsUpShownExperienceTest, AllTheSkillsShareRoundedToTheNearestThenWholePoints) {
    // The product with 1.75 is rounded first and then divided by 30, dropping the remainder: 48982
    // / 30 is 1632.7, shown as 1632, and 21000 gives 36750 / 30 = 1225 exactly.
    struct Case {
        int32_t points, shown;
    };
    // 27990 x 1.75 = 48982.5, to even 48982; 30 x 1.75 = 52.5 to even 52, one point.
    for (const Case& c : {Case{18000, 1050}, Case{27990, 1632}, Case{21000, 1225}, Case{30, 1}, Case{0, 0}})
        EXPECT_EQ(SkillsUpShownExperience(c.points), c.shown) << c.points;
}

// Only the TEST_P cases need this; the two plain TESTs above run without the fixture or a
// parameter.
INSTANTIATE_TEST_SUITE_P(Screen565, SkillsUpFormTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test::skills_up
