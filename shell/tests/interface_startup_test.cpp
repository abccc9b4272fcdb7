// The interface tables' start-up step on a game pack of the six interface files, and on one that lacks a file.
#include "shell/interface_startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/pak_link.h"
#include "core/pak_text.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "shell/screen_modes.h"
#include "shell/startup_hooks.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace shell {
namespace {

// Builds UIColorsLeadingLines filler rows of zeros, then one named entry with its four numbers and
// four quoted strings. That entry is the one the test finds as colour 1.
std::string InterfaceColours() {
    std::string text;
    for (int i = 0; i < UIColorsLeadingLines; ++i) text += "0 0 0 0\r\n";
    return text + "Button text\r\n1 2 3 4\r\n\"a\"\r\n\"b\"\r\n\"c\"\r\n\"d\"\r\n";
}

class InterfaceStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedIndex = engine::InterfaceIndex;
        // Start from 0, so that the 1 expected after start-up can only come from the call under
        // test.
        engine::InterfaceIndex = 0;
        ::setenv("TREV_CONFIG_DIR", tree.Folder().c_str(), 1);
        // Opened after TREV_CONFIG_DIR points at the temporary tree, so keep this order.
        core::OpenProfileSettings("Tester");
        pack.Put("Interface\\ui.txt", "Btn\r\n1\r\n1\r\n1 2 3 4\r\n");
        pack.Put("Interface\\UIColors.txt", InterfaceColours());
        // Measuring ties three files together: button ok names picture "box", the composite "box"
        // holds one item "p" at 0 0, and "p" is 4 by 5 here, so ok measures 4 by 5.
        pack.Put("Interface\\Amer\\edit\\sizes.txt", "n=p\r\nw=4\r\nh=5\r\n\r\n");
        pack.Put("Interface\\UIDlgAmer.txt",
                 "[TEMPLATE Menu]\r\n[Button ok]\r\n1 2\r\n\"box\"\r\n\"Button text\"\r\n\r\n[end TEMPLATE]\r\n");
        pack.Put("Interface\\UICompAmer.txt", "[dialog box]\r\n0 0\r\n\r\n[item]\r\n\"p\"\r\n0 0\r\n\r\n[end]\r\n");
    }
    // Hooks, tables, settings and the index are global state that would otherwise leak into the
    // next test.
    void TearDown() override {
        core::SetMissingPackHook({});
        engine::SetTemplateColorNamesHook({});
        engine::SetColorLookupHook({});
        ResetUITables();
        ResetUITemplates();
        core::ResetSettingsTrees();
        ScreenModes = {};
        GammaSettings = {};
        engine::InterfaceIndex = savedIndex;
    }

    // Constructed before SetUp changes the variable, and destroyed after the tree because members
    // go in reverse order.
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree tree;
    fixtures::MemoryPack pack;
    int32_t savedIndex = 0;
};

TEST_F(InterfaceStartupTest, LoadsTheTablesOfTheMenuLook) {
    // Must be written before start-up, which copies it into GammaSettings. Gamma is left unwritten
    // and is expected to read 0.
    core::ProfileSettings().WriteInt("Brightness", 3);
    StartInterfaceTables({"yrsel"});

    EXPECT_EQ(engine::InterfaceIndex, 1);
    EXPECT_EQ(GetUIParam("btn").entries[1].width, 3);
    EXPECT_EQ(GetUIColor("Button text"), 1);
    OElement ok;
    FindTemplateElement("Menu", "ok", ok);
    EXPECT_EQ(ok.pictureName, "box");
    MeasureTemplateElement(ok, true);
    EXPECT_EQ(ok.width, 4);
    EXPECT_EQ(ok.height, 5);
    EXPECT_EQ(GammaSettings.brightness, 3);
    EXPECT_EQ(GammaSettings.gamma, 0);
    EXPECT_EQ(ScreenModes.current, ScreenModeMenu);
    EXPECT_EQ(ScreenModes.sizes[ScreenModeMenu], (ScreenModeSize{1024, 768}));

    // Setting an empty hook returns the installed one, so this both reads and clears it.
    const core::MissingPackHook prompt = core::SetMissingPackHook({});
    ASSERT_TRUE(prompt);
    // target yields null unless the stored callable has exactly this type, so the check depends on
    // a plain function being installed, not a lambda.
    EXPECT_EQ(*prompt.target<void (*)(const std::string&)>(), &StartupMissingPackPrompt);
    const engine::TemplateColorNamesHook names = engine::SetTemplateColorNamesHook({});
    ASSERT_TRUE(names);
    EXPECT_EQ(names(), std::vector<std::string>{"Button text"});
}

TEST_F(InterfaceStartupTest, AMissingFileRaisesTheTextDriversError) {
    for (const char* name : {"Interface\\ui.txt", "Interface\\UICompAmer.txt"}) {
        // The copy goes back at the end of the pass, so each pass lacks one file only.
        const std::vector<uint8_t> kept = pack.files.at(name);
        pack.files.erase(name);
        try {
            StartInterfaceTables({});
            ADD_FAILURE() << name;
        } catch (const core::InOutError& e) {
            EXPECT_EQ(e.Code(), core::InOutAccessDenied);
            EXPECT_EQ(std::string(e.what()), std::string("Cannot open ") + name);
        }
        pack.files[name] = kept;
    }
}

}  // namespace
}  // namespace shell
