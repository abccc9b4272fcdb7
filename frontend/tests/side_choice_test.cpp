// The side choice's results and the Russian question kept per profile, its description over the side buttons, and
// the skirmish list over a pack in folder mode.
#include "frontend/side_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/pak.h"
#include "frontend/tests/frontend_fixture.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"

namespace frontend::test {
namespace {

// A fixture that gives a test its own dialog and the profile "Bob", and answers modal runs by
// queued scripts.
class SideChoiceTest : public FrontendTest {
protected:
    // The base class goes first, because the dialog is created under WidgetState.desktop. It is
    // created 0 by 0; the 800 x 600 checked later is a size it takes by itself.
    void SetUp() override {
        FrontendTest::SetUp();
        world::SetProfileName("Bob");
        dialog = shell::TDXControl::Create<TChoiceSide>(shell::WidgetState.desktop, 0, 0, 0, 0, "Choose side");
    }
    // The scripts must be queued before ShowModal, which returns no sooner than the dialog is
    // closed.
    int32_t Run(std::vector<RunScript> scripts) {
        Runs(std::move(scripts));
        return dialog->ShowModal();
    }
    // A flag that was not written reads as "", so comparing with "" shows that no answer was kept
    // for the profile.
    static std::string Flag(const std::string& profile) {
        return core::ProfileSettings().ReadString(std::string(RussianQuestionSetting) + profile, "");
    }

    TChoiceSide* dialog = nullptr;
};

TEST_P(SideChoiceTest, EachWayOutGivesItsResult) {
    struct Case {
        const char* label;
        std::function<std::string(TChoiceSide&)> script;
        int32_t result;
    };
    // The first two ways share SideBack: Escape and the cancel button must not be told apart by
    // the caller.
    const Case cases[] = {
        {"Esc", [](TChoiceSide&) { return Press("Escape"); }, SideBack},
        {"cancel", [](TChoiceSide& d) { return ClickOn(*d.cancelButton); }, SideBack},
        {"American", [](TChoiceSide& d) { return ClickOn(*d.americanButton); }, SideAmerican},
        {"load", [](TChoiceSide& d) { return ClickOn(*d.loadButton); }, SideLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Run({[&](shell::TDXForm&) { return c.script(*dialog); }}), c.result);
        EXPECT_EQ(dialog->width, 800);
        EXPECT_EQ(dialog->height, 600);
    }
    EXPECT_EQ(Flag("Bob"), "") << "no answer wrote the flag";
}

TEST_P(SideChoiceTest, TheRussianSideIsAskedForOncePerProfile) {
    // No: the dialog stays open (and Esc is no answer).
    std::u16string asked;
    // Starts as true, so the check for false below fails if the question did not come up at all.
    bool escapeAllowed = true;
    dialog->Show();
    // Command opens the question and waits for its answer, so the script has to be queued before
    // the command. Escape is pressed ahead of the second answer (index 1, No) to show that it
    // changes nothing.
    Runs({[&](shell::TDXForm& f) {
        auto& query = dynamic_cast<ingame::TDialogForm&>(f);
        asked = query.textLabel->caption;
        escapeAllowed = query.allowEscape;
        return Press("Escape") + Answering(f, 1);
    }});
    // The command goes straight to the shown dialog, outside a modal run, so modalResult can be
    // read and set back between the steps.
    dialog->Command(RussianCommand);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_EQ(dialog->modalResult, 0);
    EXPECT_EQ(asked, u"Really Russian?");
    EXPECT_FALSE(escapeAllowed);
    EXPECT_EQ(Flag("Bob"), "");

    // Yes: "Ano" and the Russian campaign; the next time without asking.
    Runs({[](shell::TDXForm& f) { return Answering(f, 0); }});
    dialog->Command(RussianCommand);
    EXPECT_EQ(dialog->modalResult, SideRussian);
    EXPECT_EQ(Flag("Bob"), "Ano");
    // Without this the SideRussian left by the Yes would satisfy the next check even if the
    // command did nothing.
    dialog->modalResult = 0;
    bool askedAgain = false;
    // Queued but expected to stay unused: a question would set askedAgain and be answered No. The
    // next call of Runs replaces what is left over, which is why RunsLeft can be 0 after Cy's
    // answer.
    Runs({[&](shell::TDXForm& f) {
        askedAgain = true;
        return Answering(f, 1);
    }});
    dialog->Command(RussianCommand);
    EXPECT_EQ(dialog->modalResult, SideRussian);
    EXPECT_FALSE(askedAgain);

    // Another profile is asked again; one whose flag the campaign screen set never is.
    world::SetProfileName("Cy");
    dialog->modalResult = 0;
    Runs({[](shell::TDXForm& f) { return Answering(f, 1); }});
    dialog->Command(RussianCommand);
    EXPECT_EQ(dialog->modalResult, 0);
    EXPECT_EQ(RunsLeft(), 0u);
    world::SetProfileName("Dan");
    // The key is written out in full here, which pins the stored name to the setting's prefix
    // followed directly by the profile name.
    core::ProfileSettings().WriteString("RussianQuestionDan", "Ano");
    Runs({[&](shell::TDXForm& f) {
        askedAgain = true;
        return Answering(f, 1);
    }});
    dialog->Command(RussianCommand);
    EXPECT_EQ(dialog->modalResult, SideRussian);
    EXPECT_FALSE(askedAgain);
    dialog->Hide();
}

TEST_P(SideChoiceTest, TheDescriptionFollowsThePointerOverTheSideButtons) {
    std::u16string overAmerican, overRussian;
    // The pointer moves before Escape within one script, and the caption is read after the run:
    // closing the dialog does not empty the description.
    EXPECT_EQ(Run({[&](shell::TDXForm&) {
                  return "0 move " + ShownOf(*dialog->americanButton).Centre() + "\n" + Press("Escape");
              }}),
              SideBack);
    overAmerican = dialog->description->caption;
    // The same dialog runs again, so the caption must really change; the American text left from
    // the first run would fail.
    EXPECT_EQ(Run({[&](shell::TDXForm&) {
                  return "0 move " + ShownOf(*dialog->russianButton).Centre() + "\n" + Press("Escape");
              }}),
              SideBack);
    overRussian = dialog->description->caption;
    EXPECT_EQ(overAmerican, u"The American campaign");
    EXPECT_EQ(overRussian, u"The Russian campaign");
    EXPECT_EQ(dialog->description->left, 20);
    EXPECT_EQ(dialog->description->width, 100);
}

// The dialog holds a plain pointer to the pack, so the fixture owns the pack and decides which of
// the two goes first.
class SkirmishTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // "B" is made before "a", and in plain character order 'B' (66) also precedes 'a' (97).
        // The expected list a, B therefore shows sorting without regard to case.
        for (const char* folder : {"missions/_skirmish/B", "missions/_skirmish/^hidden", "missions/_skirmish/a"})
            fs::create_directories(tree_.Root() / "pack" / folder);
        tree_.Write("pack/missions/_skirmish/a/map.txt");
        pack = std::make_unique<core::TPak>("Skirmish pack", tree_.Folder() + "pack", "");
        dialog = shell::TDXControl::Create<TSkirmish>(shell::WidgetState.desktop, 0, 0, 0, 0, "Skirmish");
        dialog->pack = pack.get();
    }
    // The desktop goes first and takes the dialog with it; only then is the pack freed that the
    // dialog points to.
    void TearDown() override {
        if (shell::WidgetState.desktop) shell::WidgetState.desktop->Destroy();
        pack.reset();
        FrontendTest::TearDown();
    }

    std::unique_ptr<core::TPak> pack;
    TSkirmish* dialog = nullptr;
};

TEST_P(SkirmishTest, TheListHoldsTheShownFoldersAndTheChoiceFollowsTheSelection) {
    std::vector<std::u16string> listed;
    std::string chosen;
    // The list and the choice are copied before the click, so "a" is the choice the dialog opens
    // with, made without any selection by the player.
    Runs({[&](shell::TDXForm&) {
        listed = dialog->list->items;
        chosen = dialog->chosenMission;
        return ClickOn(*dialog->loadButton);
    }});
    EXPECT_EQ(dialog->ShowModal(), 1);
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"a", u"B"}));
    EXPECT_EQ(chosen, "a");
    dialog->Show();
    dialog->list->selection = 1;
    dialog->list->UpdateSelection();
    EXPECT_EQ(dialog->chosenMission, "B");
    dialog->Hide();
    Runs({[&](shell::TDXForm&) { return ClickOn(*dialog->cancelButton); }});
    EXPECT_EQ(dialog->ShowModal(), 2);
}

// The default game pack holds the hidden duel beside the skirmish the player starts: the list shows only the latter.
TEST_P(SkirmishTest, TheDefaultPackListsRidgeAndHidesTheDuel) {
    // Cuts the last four characters, the dot and a three-letter ending: "x/game.pak" would become
    // "x/game".
    const std::string file = TREV_GAME_PACK;
    core::TPak game("Default pack", "", "|" + file.substr(0, file.size() - 4));
    // The duel must be found first, or its absence from the list would prove nothing. The record
    // found is handed back with UnFindFile.
    const core::PakEntryRecord* duel = game.FindFile("Missions\\_skirmish\\^RidgeAuto\\main.src");
    ASSERT_NE(duel, nullptr) << "the duel is packed";
    game.UnFindFile(duel);
    dialog->pack = &game;
    std::vector<std::u16string> listed;
    Runs({[&](shell::TDXForm&) {
        listed = dialog->list->items;
        return ClickOn(*dialog->cancelButton);
    }});
    EXPECT_EQ(dialog->ShowModal(), 2);
    // The local pack ends with this test while the dialog lives until TearDown, so the dialog is
    // pointed back at the fixture's pack.
    dialog->pack = pack.get();
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"Ridge"), listed.end());
    // This loop would also pass on an empty list; the search for Ridge before it rules that out.
    for (const std::u16string& name : listed) EXPECT_NE(name.front(), u'^');
}

// TEST_P bodies run only through an instantiation; here each runs once, with the parameter true.
INSTANTIATE_TEST_SUITE_P(Screen565, SideChoiceTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, SkirmishTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
