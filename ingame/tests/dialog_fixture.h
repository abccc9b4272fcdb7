// The dialogs on the program's headless display and window (640 x 480, one fake clock): the interface colours the
// dialogs ask for, the fixture font (every letter a block of 4 x 6, the blank 2 wide), the answer and button texts in
// the text table, and a side look: the test look, whose "Query" gains a text box and which has a "Mission
// objectives" template of its own, or the default looks of the built game pack. A dialog is answered by scripted
// events fed when its first frame is drawn, and what it showed is recorded then.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/event_script.h"
#include "platform/scoped_hook.h"
#include "shell/dx_canvas.h"
#include "shell/element_pictures.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/widget_look.h"

namespace ingame::dialog_test {

inline constexpr int32_t ScreenW = 640;
inline constexpr int32_t ScreenH = 480;
inline constexpr int32_t FontHeight = 6;
inline constexpr int32_t LetterWidth = 4;

struct NamedColour {
    const char* name;
    int32_t colour;
};
inline constexpr NamedColour DialogColours[] = {
    {"Label text", 0xF80000},         {"Label text hi-light", 0x00F800},       {"Label text outline", 0x800000},
    {"Button text", 0xF8F800},        {"Mis. obj. caption text", 0x0000F8},    {"Mis. obj. new text", 0x00F8F8},
    {"Mis. obj. old text", 0xF800F8}, {"Mis. obj. outstriked text", 0x808080},
};

inline constexpr const char* DialogTexts =
    "483\tYes\n484\tNo\n485\tOK\n486\tCancel\n487\tGo there\n492\tThe pack is missing\n631\t*End mission\n"
    "632\t*Continue\n";

// A control as it stood on the screen.
struct ShownControl {
    std::string name;
    int32_t left = 0, top = 0, width = 0, height = 0;  // on the screen
    bool visible = false;
    // The screen point at its centre, as an event script writes it.
    std::string Centre() const { return std::to_string(left + width / 2) + " " + std::to_string(top + height / 2); }
};
struct ShownLabel {
    ShownControl at;
    std::u16string caption;
    int32_t colour = 0;
    uint16_t flags = 0;
    const engine::TDXFont* font = nullptr;
};
// What the dialog showed at its first frame.
struct ShownDialog {
    bool shown = false;
    ShownControl dialog;
    bool focused = false;  // the dialog held the keyboard focus
    bool allowEscape = false;
    ShownControl frame;
    std::vector<ShownControl> buttons;
    std::vector<int32_t> commands;
    std::vector<char> hotKeys;
    std::optional<ShownLabel> text;
    std::vector<ShownLabel> lines;
    int32_t background = 0;
};

inline ShownControl ShownOf(const shell::TDXControl& c) {
    return {c.name, c.ScreenLeft(), c.ScreenTop(), c.width, c.height, c.visible};
}
inline ShownLabel ShownOf(const shell::TDXLabel& label) {
    return {ShownOf(static_cast<const shell::TDXControl&>(label)), label.caption, label.textColor, label.textFlags,
            label.canvas->font};
}

// An event script of one line.
inline std::string Click(const ShownControl& c) {
    return "0 click left " + c.Centre() + "\n";
}
inline std::string Key(const std::string& name) {
    return "0 key " + name + "\n";
}

class DialogTest : public shell::ShellDisplayTest {
protected:
    void SetUp() override {
        ShellDisplayTest::SetUp();
        shell::DisplaySwitches.windowMode = true;
        engine::DisplayState.screenWidth = ScreenW;
        engine::DisplayState.screenHeight = ScreenH;
        engine::InterfaceIndex = 1;
        pack_.Put(std::string(shell::UIColorsFileName), ColourFile({}));
        pack_.files["fonts\\w"] = fixtures::FontFile("w", FontHeight, fixtures::BlockLetterGlyphs(FontHeight));
        engine::SetFontList({"w"});
        shell::LoadUIColors();
        core::LoadTextTable(core::BuildTextTable(DialogTexts, "fixture"), "fixture");
        TestLook().PutInto(pack_);
        LoadLook(1);
        shell::InitDisplay(nullptr, nullptr);
        engine::LetterSpacing = 0;
        Pump();
        form = shell::TDXControl::Create<BaseForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "Base");
        form->Show();
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        if (shell::WidgetState.desktop) shell::WidgetState.desktop->Destroy();
        shell::ElementPictureRegistry.clear();
        shell::ResetUITemplates();
        shell::ResetUITables();
        engine::EndFontUnit();
        engine::LetterSpacing = 0;
        core::ResetTextTable();
        ShellDisplayTest::TearDown();
    }

    // The test look: the standard one, with "mwin", a window of nine 10 x 10 pieces (10 + 10 nx + 10 by 10 + 10 ny +
    // 10). Its "Query": the window "mwin" at (0, 0), nx 4, ny 1 (60 x 30), the button "qbtn" (30 x 14) at (5, 6) and
    // the text box "textbox" at (4, 2), 30 x 6, in "Button text". Its "Mission objectives": the window "mwin" at
    // (0, 0), nx 10, ny 2 (120 x 40), the text box at (10, 10), 100 x 10, and the buttons "continue" (picture
    // "qbtn") at (10, 24) and "endmission" (picture "ebtn", 30 x 14) at (80, 24).
    static fixtures::WidgetLook TestLook() {
        fixtures::WidgetLook look = fixtures::WidgetLook::Standard();
        fixtures::LookElement textBox;
        textBox.kind = "Text";
        textBox.name = "textbox";
        textBox.x = 4;
        textBox.y = 2;
        textBox.width = 30;
        textBox.height = 6;
        textBox.colour = "Button text";
        look.Template("Query").elements.push_back(textBox);

        look.SolidPicture("mwin", 10, 10);
        fixtures::LookComposite& window = look.composites.back();
        window.pieces.clear();
        look.sizes.pop_back();
        const char* positions[3][3] = {{"Left top", "Middle top", "Right top"},
                                       {"Left middle", "Middle middle", "Right middle"},
                                       {"Left bottom", "Middle bottom", "Right bottom"}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const std::string file = "mwin_" + std::to_string(row) + std::to_string(column);
                window.pieces.push_back({file, column * 10, row * 10, positions[row][column]});
                look.sizes.push_back({file, 10, 10});
            }
        }
        for (fixtures::LookElement& e : look.Template("Query").elements) {
            if (e.name != "window") continue;
            e.x = e.y = 0;
            e.picture = "mwin";
            e.nx = 4;
            e.ny = 1;
        }
        for (const char* suffix : {"", " click", " over", " disable"})
            look.SolidPicture(std::string("ebtn") + suffix, 30, 14);
        fixtures::LookElement frame = Element("FrameFlow", "window", 0, 0, "mwin");
        frame.nx = 10;
        frame.ny = 2;
        fixtures::LookElement text = Element("Text", "textbox", 10, 10, "");
        text.width = 100;
        text.height = 10;
        text.colour = "Label text";
        look.Template("Mission objectives").elements = {frame, text, Element("Button", "continue", 10, 24, "qbtn"),
                                                        Element("Button", "endmission", 80, 24, "ebtn")};
        return look;
    }

    // An element block of the test look, in "Button text".
    static fixtures::LookElement Element(const char* kind, const char* name, int32_t x, int32_t y,
                                         const char* picture) {
        fixtures::LookElement e;
        e.kind = kind;
        e.name = name;
        e.x = x;
        e.y = y;
        e.picture = picture;
        e.colour = "Button text";
        return e;
    }
    // The interface colours file of the dialogs' colours and the extra ones, all in the fixture font.
    static std::string ColourFile(const std::vector<fixtures::LookColour>& extra) {
        std::vector<fixtures::LookColour> colours;
        for (const NamedColour& c : DialogColours) colours.push_back({c.name, c.colour});
        colours.insert(colours.end(), extra.begin(), extra.end());
        return fixtures::ColourFileText(colours, "w");
    }
    // Puts in the colours file with the extra colours and loads it.
    void LoadColours(const std::vector<fixtures::LookColour>& extra) {
        pack_.Put(std::string(shell::UIColorsFileName), ColourFile(extra));
        shell::LoadUIColors();
    }
    // Only the default looks of the game pack: the test look's files go.
    void UseOnlyDefaultLooks() {
        for (const char* side : {"Amer", "Alien"}) {
            pack_.files.erase("Interface\\UIDlg" + std::string(side) + ".txt");
            pack_.files.erase("Interface\\UIComp" + std::string(side) + ".txt");
            pack_.files.erase("Interface\\" + std::string(side) + "\\edit\\sizes.txt");
        }
        UseDefaultLooks();
    }

    // Switches to a look (InterfaceIndex) and loads its template files.
    static void LoadLook(int32_t index) {
        engine::InterfaceIndex = index;
        shell::LoadImageSizes();
        shell::LoadUITemplates(shell::UITemplateState.templates);
        shell::LoadUIComponents();
    }

    // From now on the interface files that the memory pack lacks are read from the game pack of the build: its
    // default looks, with the fixture's colours and font.
    void UseDefaultLooks() {
        defaultPack_ = std::make_unique<core::TPak>("DefaultPack", "", std::string("|") + DefaultPackBase());
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            const auto it = pack_.files.find(std::string(name));
            if (it != pack_.files.end()) return it->second;
            return defaultPack_->ReadFileBuffer(name);
        });
    }
    static std::string DefaultPackBase() {
        std::string path = TREV_GAME_PACK;
        return path.substr(0, path.size() - 4);  // without ".TVP"
    }

    void Pump() {
        platform::Message m;
        while (windows_.PeekMessage(m, true)) {
            if (m.kind == platform::MsgQuit) return;
            windows_.DispatchMessage(m);
        }
    }

    // Arms the next modal run: when its first frame is drawn the dialog is recorded into `shown` and the events of
    // the script that `script` makes from it are fed; a run that has not ended 50 frames later is ended with the quit
    // message.
    void Answer(std::function<std::string(const ShownDialog&)> script) {
        shown = {};
        shell::PendingFrameCallback = [this, script = std::move(script), frames = 0](shell::TDXForm* f) mutable {
            if (frames++ == 0) {
                Record(*f);
                for (const platform::ScriptedEvent& e : platform::ParseEventScript(script(shown), "answer"))
                    windows_.Feed(e.event);
            } else if (frames == 50) {
                windows_.PostQuitMessage(0);
            }
        };
    }
    void Record(shell::TDXForm& f) {
        shown.shown = true;
        shown.dialog = ShownOf(f);
        shown.focused = shell::WidgetState.focus == &f;
        shown.background = f.backgroundColor;
        auto* dialog = dynamic_cast<TDialogForm*>(&f);
        if (!dialog) return;
        shown.allowEscape = dialog->allowEscape;
        if (dialog->frame) shown.frame = ShownOf(*dialog->frame);
        for (const shell::TDXImageButton* b : dialog->buttons) {
            shown.buttons.push_back(ShownOf(*b));
            shown.commands.push_back(b->commandId);
            shown.hotKeys.push_back(b->hotKey);
        }
        if (dialog->textLabel) shown.text = ShownOf(*dialog->textLabel);
        for (const shell::TDXLabel* l : dialog->lines) shown.lines.push_back(ShownOf(*l));
    }

    // The form under the dialogs, and a control of it that can hold the keyboard focus.
    class BaseForm : public shell::TDXForm {};
    class Holder : public shell::TDXControl {};

    BaseForm* form = nullptr;
    ShownDialog shown;
    platform::ScopedHook<shell::PerFrameHook> frames_{&shell::SetPerFrameHook, [] {
                                                          shell::WidgetState.desktop->Invalidate();
                                                          shell::WidgetState.desktop->Paint();
                                                          return true;
                                                      }};

private:
    // Goes after the test's tear-down, before the memory pack's reader is put back.
    std::unique_ptr<core::TPak> defaultPack_;
};

}  // namespace ingame::dialog_test
