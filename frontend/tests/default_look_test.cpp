// The four dialogs in the default Alien look of the built game pack, at 800 x 600: each is laid out with a size,
// every template element it asks for is there, and every text it shows is in the built text table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/profile_form.h"
#include "frontend/side_choice.h"
#include "frontend/tests/frontend_fixture.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/ui_templates.h"

namespace frontend::test {
namespace {

class DefaultLookTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Only what the default pack holds: the fixture's look and texts are taken out again.
        for (auto it = pack_.files.begin(); it != pack_.files.end();) {
            const bool fixtureLook = it->first.rfind("Interface\\UIDlg", 0) == 0 ||
                                     it->first.rfind("Interface\\UIComp", 0) == 0 ||
                                     it->first.find("\\edit\\") != std::string::npos;
            it = fixtureLook ? pack_.files.erase(it) : std::next(it);
        }
        UseDefaultLooks();
        core::LoadTexts();
        engine::DisplayState.screenWidth = 800;
        engine::DisplayState.screenHeight = 600;
        LoadLook(0);
    }

    // Every element of the template named in `elements` is found.
    static void ExpectElements(const std::string& templateName, const std::vector<std::string>& elements) {
        const shell::TUITemplate* found = shell::FindTemplate(templateName);
        ASSERT_NE(found, nullptr) << templateName;
        for (const std::string& name : elements) {
            bool there = false;
            for (const shell::OElement& e : found->elements) there = there || e.elementName == name;
            EXPECT_TRUE(there) << templateName << "/" << name;
        }
    }
    static void ExpectSized(const shell::TDXControl& c) {
        EXPECT_GT(c.width, 0) << c.name;
        EXPECT_GT(c.height, 0) << c.name;
    }
    static void ExpectTexts(const std::vector<int32_t>& numbers) {
        for (int32_t n : numbers) EXPECT_FALSE(core::GetText(n).empty()) << "text " << n;
    }
};

TEST_P(DefaultLookTest, TheFourDialogsAreLaidOutFromTheAlienLook) {
    ExpectElements("Profile", {"window", "ok", "new", "erase", "rename", "listbox"});
    ExpectElements("Profile listbox", {"window", "strings", "scroll"});
    ExpectElements("Add_or_Rename", {"window", "ok", "edit"});
    ExpectElements("Profile edit", {"window", "caption"});
    ExpectElements("Choose side", {"window", "amer", "rus", "load", "cancel", "why"});
    ExpectElements("Skirmish", {"window", "load", "cancel", "listbox"});
    ExpectElements("Skirmish listbox", {"window", "strings", "scroll"});
    ExpectTexts({419, 483, 484, 485, 486, 496, 497, 498, 499, 501, 504, 520, 534, 614});

    MakeProfile("Bob");
    auto* profile = shell::TDXControl::Create<TProfile>(shell::WidgetState.desktop, 0, 0, 0, 0, "Profile");
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c :
             std::vector<shell::TDXControl*>{profile, profile->frame, profile->list, profile->okButton,
                                             profile->newButton, profile->eraseButton, profile->renameButton})
            ExpectSized(*c);
        EXPECT_GT(profile->list->rowCount, 0);
        return ClickOn(*profile->okButton);
    }});
    EXPECT_EQ(profile->ShowModal(), ProfileOkCommand);

    shell::ControlPtr<TEditor> editor(
        shell::TDXControl::Create<TEditor>(shell::WidgetState.desktop, 0, 0, 0, 0, "Add player"));
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c :
             std::vector<shell::TDXControl*>{editor.get(), editor->frame, editor->nameField, editor->okButton})
            ExpectSized(*c);
        return Type("Al") + Press("Return");
    }});
    EXPECT_EQ(editor->ShowModal(), ProfileOkCommand);
    EXPECT_EQ(editor->nameField->text, "Al");

    auto* side = shell::TDXControl::Create<TChoiceSide>(shell::WidgetState.desktop, 0, 0, 0, 0, "Choose side");
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c : std::vector<shell::TDXControl*>{
                 side->frame, side->americanButton, side->russianButton, side->loadButton, side->cancelButton})
            ExpectSized(*c);
        EXPECT_GT(side->description->width, 0);
        return "0 move " + ShownOf(*side->russianButton).Centre() + "\n" + Press("Escape");
    }});
    EXPECT_EQ(side->ShowModal(), SideBack);
    EXPECT_EQ(side->width, 800);
    EXPECT_EQ(side->description->caption, core::GetText(RussianDescriptionText));

    fs::create_directories(tree_.Root() / "pack" / "missions" / "_skirmish" / "m1");
    core::TPak pack("Skirmish pack", tree_.Folder() + "pack", "");
    auto* skirmish = shell::TDXControl::Create<TSkirmish>(shell::WidgetState.desktop, 0, 0, 0, 0, "Skirmish");
    skirmish->pack = &pack;
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c : std::vector<shell::TDXControl*>{skirmish, skirmish->frame, skirmish->list,
                                                                    skirmish->loadButton, skirmish->cancelButton})
            ExpectSized(*c);
        return ClickOn(*skirmish->cancelButton);
    }});
    EXPECT_EQ(skirmish->ShowModal(), 2);
    skirmish->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Screen565, DefaultLookTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
