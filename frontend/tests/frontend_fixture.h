// The front-end dialogs on the headless display of the in-game dialogs' tests, in a program folder and a settings
// folder of their own: the test look gains small templates of the profile dialog, its name editor, the side choice
// and the skirmish list (solid pictures, so the layout is easy to work out), with the texts they show. A modal run
// is answered by scripted events fed at its first frame; a list of scripts answers nested runs in turn.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pakformat/pack_entry.h"
#include "core/reg_tree.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"

namespace frontend::test {

namespace fs = std::filesystem;

using ingame::dialog_test::ShownControl;
using ingame::dialog_test::ShownOf;

inline constexpr const char* FrontendTexts =
    "419\tPlayer\n483\tYes\n484\tNo\n485\tOK\n486\tCancel\n496\tNew\n497\tRename\n498\tErase\n499\tErase the profile?\n"
    "501\tThat name is taken\n504\tThe American campaign\n520\tThe Russian campaign\n534\tReally Russian?\n"
    "614\tLoad\n";

// What a script of one modal run makes of the form it runs.
using RunScript = std::function<std::string(shell::TDXForm& form)>;

class FrontendTest : public ingame::dialog_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ::setenv("TREV_CONFIG_DIR", config_.Folder().c_str(), 1);
        core::OpenProgramSettings();
        core::OpenProfileSettings("");
        std::vector<fixtures::LookColour> colours;
        for (const ingame::dialog_test::NamedColour& c : ingame::dialog_test::DialogColours)
            colours.push_back({c.name, c.colour});
        colours.push_back({"Listbox text", 0x00F8F8});
        colours.push_back({"Listbox back", 0x000080});
        colours.push_back({"Edit text", 0xF8F8F8});
        pack_.Put(std::string(shell::UIColorsFileName), fixtures::ColourFileText(colours, "w"));
        shell::LoadUIColors();
        core::LoadTextTable(core::BuildTextTable(FrontendTexts, "fixture"), "fixture");
        FrontendLook().PutInto(pack_);
        LoadLook(1);
    }
    // The packs the data set-up opens, almost empty: the fixture's entries come from the memory pack first.
    void OpenFixturePacks() {
        core::PackImageWriter game;
        game.Add("none.txt", core::PackMethod::Stored, fixtures::Bytes(""));
        // The multiplayer forms that the main menu makes read the maps' names and list their folders: one, never read
        // here.
        game.Add("Texts\\MultiDesc.wri", core::PackMethod::Stored, fixtures::WideFileBytes(u"Fixture\r\n"));
        game.Add("missions\\_multiplayer\\Fixture\\MultiDesc.wri", core::PackMethod::Stored, fixtures::Bytes(""));
        platform::WriteFileAtomic(tree_.Root() / "Data1.TVP", game.Finish());
        core::PackImageWriter faces;
        faces.Add("Faces\\none.txt", core::PackMethod::Stored, fixtures::Bytes(""));
        platform::WriteFileAtomic(tree_.Root() / "Data3.TVP", faces.Finish());
        core::SetUpData({});
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            const auto it = pack_.files.find(std::string(name));
            if (it != pack_.files.end()) return it->second;
            return core::GamePak().ReadFileBuffer(name);
        });
        core::SetGamePakLocalizer([](std::string_view name) { return std::string(name); });
    }
    void TearDown() override {
        DialogTest::TearDown();
        world::ResetProfileName();
        core::ResetSettingsTrees();
    }

    // The test look with the front end's templates. "Profile": the window "mwin" nx 16, ny 10 (180 x 120), the
    // list at (10, 10), the buttons (30 x 14) "new" at (100, 10), "erase" (100, 30), "rename" (100, 50) and "ok"
    // (100, 70). Its list and the skirmish list: the window nx 6, ny 6 (80 x 80), rows in (10, 10, 60 x 60), the
    // scroll bar "vbar". "Add_or_Rename": the window nx 8, ny 3 (100 x 50), "ok" at (60, 30), the field at (5, 5),
    // 80 x 20. "Choose side": the window nx 20, ny 20, "amer" (20, 20), "rus" (80, 20), "load" (20, 60), "cancel"
    // (80, 60), the label "why" at (20, 100), 100 wide. "Skirmish": "load" (100, 10), "cancel" (100, 30), the list
    // at (10, 10).
    static fixtures::WidgetLook FrontendLook() {
        fixtures::WidgetLook look = TestLook();
        auto element = [](const char* kind, const char* name, int32_t x, int32_t y, const char* picture, int32_t nx = 0,
                          int32_t ny = 0) {
            fixtures::LookElement e;
            e.kind = kind;
            e.name = name;
            e.x = x;
            e.y = y;
            e.picture = picture;
            e.nx = nx;
            e.ny = ny;
            e.colour = "Button text";
            return e;
        };
        auto text = [](const char* name, int32_t x, int32_t y, int32_t width, int32_t height, const char* colour) {
            fixtures::LookElement e;
            e.kind = "Text";
            e.name = name;
            e.x = x;
            e.y = y;
            e.width = width;
            e.height = height;
            e.colour = colour;
            return e;
        };
        fixtures::LookElement area = text("edit", 5, 5, 80, 20, "");
        area.kind = "Area";
        fixtures::LookElement listPlace = element("Area", "listbox", 10, 10, "");
        listPlace.width = listPlace.height = 1;
        const std::vector<fixtures::LookElement> listTemplate = {element("FrameFlow", "window", 0, 0, "mwin", 6, 6),
                                                                 text("strings", 10, 10, 60, 60, "Listbox text"),
                                                                 element("Scrollbar", "scroll", 0, 0, "vbar", 1)};
        look.Template("Profile").elements = {element("FrameFlow", "window", 0, 0, "mwin", 16, 10),
                                             listPlace,
                                             element("Button", "new", 100, 10, "qbtn"),
                                             element("Button", "erase", 100, 30, "qbtn"),
                                             element("Button", "rename", 100, 50, "qbtn"),
                                             element("Button", "ok", 100, 70, "qbtn")};
        look.Template("Profile listbox").elements = listTemplate;
        look.Template("Add_or_Rename").elements = {element("FrameFlow", "window", 0, 0, "mwin", 8, 3),
                                                   element("Button", "ok", 60, 30, "qbtn"), area};
        look.Template("Profile edit").elements = {element("FrameFlow", "window", 0, 0, "mwin", 6, 0),
                                                  text("caption", 2, 2, 70, 10, "Edit text")};
        look.Template("Choose side").elements = {element("FrameFlow", "window", 0, 0, "mwin", 20, 20),
                                                 element("Button", "amer", 20, 20, "qbtn"),
                                                 element("Button", "rus", 80, 20, "qbtn"),
                                                 element("Button", "load", 20, 60, "qbtn"),
                                                 element("Button", "cancel", 80, 60, "qbtn"),
                                                 text("why", 20, 100, 100, 20, "Label text")};
        look.Template("Skirmish").elements = {element("FrameFlow", "window", 0, 0, "mwin", 16, 10), listPlace,
                                              element("Button", "load", 100, 10, "qbtn"),
                                              element("Button", "cancel", 100, 30, "qbtn")};
        look.Template("Skirmish listbox").elements = listTemplate;
        return look;
    }

    // Answers the coming modal runs in turn, one script each; a run still going 200 frames after its first is
    // ended with the quit message.
    void Runs(std::vector<RunScript> scripts) {
        // What an earlier run left unread (the character of its closing Enter) goes where it would have gone.
        Pump();
        runs_ = std::make_shared<std::deque<RunScript>>(scripts.begin(), scripts.end());
        Arm();
    }
    size_t RunsLeft() const { return runs_ ? runs_->size() : 0; }

    // The event script of a click at a control's centre, of typed text and of a key.
    static std::string ClickOn(const shell::TDXControl& c) { return ingame::dialog_test::Click(ShownOf(c)); }
    static std::string Type(const std::string& text) { return "0 text \"" + text + "\"\n"; }
    static std::string Press(const std::string& name) { return ingame::dialog_test::Key(name); }
    // The click on answer `index` of a query.
    static std::string Answering(shell::TDXForm& f, size_t index) {
        auto* query = dynamic_cast<ingame::TDialogForm*>(&f);
        if (!query) {
            ADD_FAILURE() << "no query: " << f.name;
            return Press("Escape");
        }
        return ClickOn(*query->buttons.at(index));
    }

    fs::path ProfilesPath() const { return tree_.Root() / "UserProfiles"; }
    void MakeProfile(const std::string& name) const { fs::create_directories(ProfilesPath() / name); }
    bool HasProfile(const std::string& name) const { return fs::is_directory(ProfilesPath() / name); }

private:
    void Arm() {
        if (runs_->empty()) {
            shell::PendingFrameCallback = nullptr;
            return;
        }
        shell::PendingFrameCallback = [this, runs = runs_, frames = 0](shell::TDXForm* f) mutable {
            if (frames++ == 0) {
                RunScript script = runs->front();
                runs->pop_front();
                Arm();
                for (const platform::ScriptedEvent& e : platform::ParseEventScript(script(*f), "run"))
                    windows_.Feed(e.event);
            } else if (frames == 200) {
                windows_.PostQuitMessage(0);
            }
        };
    }

    std::shared_ptr<std::deque<RunScript>> runs_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::TempTree config_;
};

}  // namespace frontend::test
