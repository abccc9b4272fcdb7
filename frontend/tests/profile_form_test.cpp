// The profile dialog on folders of a temporary program folder: adding, renaming and erasing profiles through the
// name editor and the query typed and clicked as a player would, the name rule of the editor, and the dialog without
// any profile.
#include "frontend/profile_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/tests/frontend_fixture.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"

namespace frontend::test {
namespace {

class ProfileTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        dialog = shell::TDXControl::Create<TProfile>(shell::WidgetState.desktop, 0, 0, 0, 0, "Profile");
    }

    // The dialog run modally with the scripts of its own run and of the runs nested in it.
    int32_t RunDialog(std::vector<RunScript> scripts) {
        Runs(std::move(scripts));
        return dialog->ShowModal();
    }
    std::vector<std::u16string> Entries() const { return dialog->list->items; }
    std::string Setting() const { return core::ProgramSettings().ReadString("profile", ""); }

    // The editor's own run: the text typed, then Enter.
    static RunScript Typing(const std::string& text) {
        return [text](shell::TDXForm&) { return Type(text) + Press("Return"); };
    }
    // A run that clicks one of the dialog's buttons.
    RunScript Clicking(shell::TDXImageButton* TProfile::*button) const {
        return [this, button](shell::TDXForm&) { return ClickOn(*(dialog->*button)); };
    }

    TProfile* dialog = nullptr;
};

TEST_P(ProfileTest, NewRenameAndEraseWorkOnTheFolders) {
    MakeProfile("Zed");
    // New: the typed name is made, made current and stored, and the dialog closes.
    EXPECT_EQ(RunDialog({Clicking(&TProfile::newButton), Typing("Bob")}), NewProfileCommand);
    EXPECT_TRUE(HasProfile("Bob"));
    EXPECT_EQ(world::GetProfileName(), "Bob");
    EXPECT_EQ(Setting(), "Bob");
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Bob", u"Zed"}));

    // Rename: the folder moves, the profile under its new name is current, the dialog stays open.
    Runs({[](shell::TDXForm&) {
        return Press("Backspace") + Press("Backspace") + Press("Backspace") + Type("Al") + Press("Return");
    }});
    dialog->modalResult = 0;
    dialog->Command(RenameProfileCommand);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_FALSE(HasProfile("Bob"));
    EXPECT_TRUE(HasProfile("Al"));
    EXPECT_EQ(world::GetProfileName(), "Al");
    EXPECT_EQ(dialog->modalResult, 0) << "the dialog stays open";
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Al", u"Zed"}));
}

TEST_P(ProfileTest, ARenameToATakenNameIsRefusedAndToItsOwnNameDoesNothing) {
    MakeProfile("Al");
    MakeProfile("Zed");
    world::SetProfileName("Al");
    dialog->Show();
    ASSERT_EQ(dialog->list->selection, 0);
    std::u16string asked;
    // The field holds the old name: Enter gives the name itself; cleared and "Zed" typed, another's.
    Runs({Typing(""), [&asked](shell::TDXForm& f) {
              auto* query = dynamic_cast<ingame::TDialogForm*>(&f);
              if (query && query->textLabel) asked = query->textLabel->caption;
              return Answering(f, 0);
          }});
    dialog->Command(RenameProfileCommand);
    EXPECT_TRUE(HasProfile("Al"));
    EXPECT_EQ(RunsLeft(), 1u) << "no question for the own name";

    Runs({[](shell::TDXForm&) { return Press("Backspace") + Press("Backspace") + Type("Zed") + Press("Return"); },
          [&asked](shell::TDXForm& f) {
              auto* query = dynamic_cast<ingame::TDialogForm*>(&f);
              if (query && query->textLabel) asked = query->textLabel->caption;
              return Answering(f, 0);
          }});
    dialog->Command(RenameProfileCommand);
    EXPECT_EQ(asked, u"That name is taken");
    EXPECT_TRUE(HasProfile("Al"));
    EXPECT_TRUE(HasProfile("Zed"));
    EXPECT_EQ(world::GetProfileName(), "Al");
    dialog->Hide();
}

TEST_P(ProfileTest, EraseDeletesTheTreeButNothingALinkInItPointsTo) {
    MakeProfile("Bob");
    MakeProfile("Cy");
    const fs::path outside = tree_.Root() / "Outside";
    fs::create_directories(outside);
    tree_.Write("Outside/keep.txt");
    tree_.Write("UserProfiles/Bob/GameSaves/a.tvp");
    fs::create_directory_symlink(outside, ProfilesPath() / "Bob" / "link");
    world::SetProfileName("Bob");
    dialog->Show();

    // No: nothing changes.
    Runs({[](shell::TDXForm& f) { return Answering(f, 1); }});
    dialog->Command(EraseProfileCommand);
    EXPECT_TRUE(fs::exists(ProfilesPath() / "Bob" / "GameSaves" / "a.tvp"));
    EXPECT_EQ(Entries().size(), 2u);

    Runs({[](shell::TDXForm& f) { return Answering(f, 0); }});
    dialog->Command(EraseProfileCommand);
    EXPECT_FALSE(fs::exists(ProfilesPath() / "Bob"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(HasProfile("Cy"));
    EXPECT_EQ(Entries(), std::vector<std::u16string>{u"Cy"});
    EXPECT_EQ(dialog->list->selection, 0);
    dialog->Hide();
}

TEST_P(ProfileTest, DotNamesMakeNothingAndKeepTheDialogOpen) {
    MakeProfile("Bob");
    world::SetProfileName("Bob");
    dialog->Show();
    for (const char* typed : {".", ".."}) {
        SCOPED_TRACE(typed);
        Runs({Typing(typed)});
        dialog->Command(NewProfileCommand);
        EXPECT_EQ(RunsLeft(), 0u);
        EXPECT_EQ(dialog->modalResult, 0) << "the dialog stays open";
        EXPECT_EQ(world::GetProfileName(), "Bob");
        EXPECT_EQ(Entries(), std::vector<std::u16string>{u"Bob"});
        EXPECT_TRUE(fs::exists(tree_.Root() / "UserProfiles"));
    }
    // Erasing the profile afterwards deletes only its own folder, never the program folder.
    Runs({[](shell::TDXForm& f) { return Answering(f, 0); }});
    dialog->Command(EraseProfileCommand);
    EXPECT_FALSE(HasProfile("Bob"));
    EXPECT_TRUE(fs::exists(ProfilesPath()));
    dialog->Hide();
}

TEST_P(ProfileTest, TheNameFieldRefusesWhatNoProfileNameHolds) {
    struct Case {
        const char* label;
        std::u16string typed;
        std::string kept;
    };
    const Case cases[] = {
        {"ten characters are kept, the eleventh refused", u"abcdefghijk", "abcdefghij"},
        {"a leading blank", u" a", "a"},
        {"a second blank in a row", u"a  b", "a b"},
        {"the nine characters", u"a\\/:*?\"<>|b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        shell::ControlPtr<TEditor> editor(
            shell::TDXControl::Create<TEditor>(shell::WidgetState.desktop, 0, 0, 0, 0, "Add player"));
        editor->Show();
        ASSERT_EQ(shell::WidgetState.focus, editor->nameField);
        for (char16_t ch : c.typed) {
            shell::TDXEvent event;
            event.kind = shell::EventChar;
            event.key = ch;
            editor->nameField->HandleEvent(event);
        }
        EXPECT_EQ(editor->nameField->text, c.kept);
        EXPECT_EQ(editor->modalResult, 0);
        editor->Hide();
    }
    // Each of the nine on its own, in the order the field is given them.
    EXPECT_EQ(std::string(RejectedNameCharacters), "\\/:*?\"<>|");
}

TEST_P(ProfileTest, WithoutProfilesRenameAndEraseAreHiddenAndOkChangesNothing) {
    world::SetProfileName("Ann");
    bool renameShown = true, eraseShown = true;
    const int32_t result = RunDialog({[&](shell::TDXForm&) {
        renameShown = dialog->renameButton->visible;
        eraseShown = dialog->eraseButton->visible;
        return ClickOn(*dialog->okButton);
    }});
    EXPECT_EQ(result, ProfileOkCommand);
    EXPECT_FALSE(renameShown);
    EXPECT_FALSE(eraseShown);
    EXPECT_EQ(world::GetProfileName(), "Ann");
    // Esc is OK too.
    EXPECT_EQ(RunDialog({[](shell::TDXForm&) { return Press("Escape"); }}), ProfileOkCommand);
}

INSTANTIATE_TEST_SUITE_P(Screen565, ProfileTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
