// The load and save form: the campaign tags and mission prefixes of save names, the exchange sort of the list, and
// the form over a save folder of the test's own on the default look.
#include "ingame/dialogs/load_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/reg_tree.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/display_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/paths.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"

namespace ingame {
namespace {

namespace fs = std::filesystem;

TEST(SaveNameTest, ACampaignTagIsFiveCharactersOfSideTwoWithADigitAndAnEnd) {
    struct Case {
        const char* name;
        const char* key;
        const char* description;
    };
    const Case cases[] = {
        {"Am05 x", "Am 05 ", "x"}, {"AMx5 y", "AM x5 ", "y"}, {"Ru12a z", "Ru 12a", " z"},
        {"ap3xBq", "ap 3xB", "q"}, {"Am05x", "", "Am05x"},    {"Xm05 a", "", "Xm05 a"},
        {"Amxx a", "", "Amxx a"},  {"Am05", "", "Am05"},      {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveCampaignKey(c.name), c.key) << c.name;
        EXPECT_EQ(SaveDescription(c.name), c.description) << c.name;
    }
}

TEST(SaveNameTest, TheMissionPrefixNamesTheCampaignSideAndMission) {
    struct Case {
        int32_t side, mission;
        const char* prefix;
    };
    const Case cases[] = {{1, 1, "Am01 "}, {3, 15, "Ru15 "}, {1, 16, "Am12a"}, {4, 20, "Ap12b"}, {2, 9, "Ar09 "},
                          {0, 3, ""},      {5, 3, ""},       {1, 0, ""},       {1, 21, ""}};
    for (const Case& c : cases) EXPECT_EQ(SaveMissionPrefix(c.side, c.mission), c.prefix) << c.side << " " << c.mission;
}

TEST(SaveNameTest, AListLineShowsTheKeyAndTheNameWithItsTagHidden) {
    EXPECT_EQ(SaveListItem("Am05 x"), "Am 05 #60 {Am05 }x");
    EXPECT_EQ(SaveListItem("plain"), "     #60 plain");
    EXPECT_EQ(SaveNameOfItem("Am 05 #60 {Am05 }x"), "Am05 x");
    EXPECT_EQ(SaveNameOfItem("     #60 plain"), "plain");
}

TEST(SaveNameTest, TheListSortsByTheExchangeOfEveryLaterEntry) {
    // Worked by hand from the exchange sort: entries that compare equal can change places (D passes B by name).
    const std::vector<TR> entries = {{"", "A", "b", 5},
                                     {"Am 01 ", "B", "a", 5},
                                     {"Ru 02 ", "C", "c", 9},
                                     {"", "D", "a", 1},
                                     {"Am 02 ", "E", "B", 7}};
    struct Case {
        int32_t mode;
        std::string order;
    };
    for (const Case& c : {Case{SortByDescription, "EDBAC"}, Case{SortByCampaign, "ADBEC"}, Case{SortByDate, "CEABD"}}) {
        std::vector<TR> sorted = entries;
        SortSaveEntries(sorted, c.mode);
        std::string order;
        for (const TR& e : sorted) order += e.fileName;
        EXPECT_EQ(order, c.order) << c.mode;
    }
}

class LoadFormTest : public dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        core::OpenProgramSettings();
        world::SetProfileName("Bob");
        std::string texts;
        for (int32_t n : {483, 484, 485, 486, 590, 591, 611, 612, 613, 616, 618, 619, 620})
            texts += std::to_string(n) + "\tt" + std::to_string(n) + "\n";
        core::LoadTextTable(core::BuildTextTable(texts, "fixture"), "fixture");
        LoadColours({{"CheckBox text", 0xF8F8F8},
                     {"Listbox text", 0xF8F8F8},
                     {"Listbox back", 0x000080},
                     {"Edit text", 0xF8F8F8},
                     {"nadpis loadu-zelenej text", 0x00F800}});
        UseOnlyDefaultLooks();
        LoadLook(1);
        world::CurrentCampaign = 0;
        world::CurrentMission = 0;
    }
    void TearDown() override {
        DialogTest::TearDown();
        world::ResetProfileName();
        core::ResetSettingsTrees();
        platform::SetProgramFolder("");
    }
    // Without the data set-up the profiles lie in the program folder itself.
    fs::path Saves() const { return tree_.Root() / "Bob" / "GameSaves"; }
    void Put(const std::string& relative) const { tree_.Write("Bob/GameSaves/" + relative, "x"); }
    TLoadForm* Shown(bool save) {
        auto* form = shell::TDXControl::Create<TLoadForm>(shell::WidgetState.desktop, 0, 0, 10, 10, "LoadForm");
        form->SetSaveMode(save);
        form->Show();
        return form;
    }
    static std::vector<std::string> Names(const TLoadForm& form) {
        std::vector<std::string> names;
        for (const std::u16string& item : form.list->items)
            names.push_back(SaveNameOfItem(platform::Utf16ToUtf8(item)));
        return names;
    }

    fixtures::TempTree tree_;
    fixtures::TempTree config_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
};

TEST_P(LoadFormTest, TheQuickRestartSaveAndTheInterruptFolderNeverShowAndTheInterruptPackCannotBeChosen) {
    Put("___tmp.tvp");
    Put("___interrupt/description.txt");
    Put("Am05 first.tvp");
    TLoadForm* form = Shown(false);
    EXPECT_EQ(Names(*form), std::vector<std::string>{"Am05 first"});
    EXPECT_TRUE(form->okButton->visible);
    EXPECT_TRUE(form->deleteButton->visible);
    EXPECT_EQ(form->edit->text, "first") << "the edit shows the name without its tag";
    form->Hide();

    fs::remove_all(Saves());
    Put("___interrupt.tvp");
    form->Show();
    EXPECT_EQ(Names(*form), std::vector<std::string>{"___interrupt"});
    EXPECT_FALSE(form->okButton->visible);
    form->Hide();

    fs::remove_all(Saves());
    form->Show();
    EXPECT_TRUE(form->list->items.empty());
    EXPECT_FALSE(form->deleteButton->visible);
    EXPECT_FALSE(form->preview->visible);
}

TEST_P(LoadFormTest, ASaveTakesTheMissionPrefixAndAnExistingNameIsAskedAbout) {
    Put("Am05 first.tvp");
    world::CurrentCampaign = 1;
    world::CurrentMission = 5;
    TLoadForm* form = Shown(true);
    form->edit->SetText("Am02 x  ");
    form->Command(OkText);
    EXPECT_EQ(form->modalResult, OkText);
    EXPECT_EQ(form->ChosenName(), "Am05 Am02 x") << "the prefix comes even before a typed tag; trailing blanks go";

    // The same name in other case: asked; no keeps the form open and the save.
    form->modalResult = 0;
    std::u16string asked;
    Answer([&asked](const dialog_test::ShownDialog& d) {
        if (d.text) asked = d.text->caption;
        return dialog_test::Click(d.buttons[1]);
    });
    form->edit->SetText("FIRST");
    form->Command(OkText);
    EXPECT_EQ(asked, u"t619");
    EXPECT_EQ(form->modalResult, 0);
    EXPECT_TRUE(fs::exists(Saves() / "Am05 first.tvp"));
    // Yes deletes it and closes.
    Answer([](const dialog_test::ShownDialog& d) { return dialog_test::Click(d.buttons[0]); });
    form->Command(OkText);
    EXPECT_EQ(form->modalResult, OkText);
    EXPECT_EQ(form->ChosenName(), "Am05 FIRST");
    EXPECT_FALSE(fs::exists(Saves() / "Am05 first.tvp"));
}

TEST_P(LoadFormTest, TheSortBoxesAreOneChoiceAndTheDateSortShowsTheNewestFirst) {
    Put("b.tvp");
    Put("a.tvp");
    fs::last_write_time(Saves() / "a.tvp", fs::file_time_type::clock::now() - std::chrono::hours(48));
    TLoadForm* form = Shown(false);
    EXPECT_EQ(Names(*form), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(form->sortBoxes[2]->checked);
    // Switching the current box off switches it on again.
    form->sortBoxes[2]->SetChecked(false);
    EXPECT_TRUE(form->sortBoxes[2]->checked);
    EXPECT_EQ(form->sortMode, SortByDate);
    form->sortBoxes[0]->SetChecked(true);
    EXPECT_EQ(form->sortMode, SortByDescription);
    EXPECT_FALSE(form->sortBoxes[2]->checked);
    EXPECT_EQ(Names(*form), (std::vector<std::string>{"a", "b"}));
}

TEST_P(LoadFormTest, ANameThatWouldReachOutOfTheSaveFolderDeletesNothing) {
    Put("keep.tvp");
    tree_.Write("outside.tvp", "x");
    TLoadForm* form = Shown(false);
    for (const char* name : {"..\\outside", "../outside", "/outside", "C:\\outside"}) form->DeleteSave(name);
    EXPECT_TRUE(fs::exists(tree_.Root() / "outside.tvp"));
    EXPECT_TRUE(fs::exists(Saves() / "keep.tvp"));
}

INSTANTIATE_TEST_SUITE_P(Screen565, LoadFormTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
