// A form a mission's script shows, in the whole program in the test's process: the game's units over the default
// packs of the build, SDL's dummy video and audio drivers, and a fixture mission in a pack linked over them, the
// Drill's field as the third American campaign mission with the test's script. The test's own frame callback works
// the form as a player would, with the mouse messages the window's queue brings; once the form has gone, the game
// ends as leaving it does and the program as its window's close ends it.
//
// Each run goes in a test program of its own: a run ended by the window's close leaves the cursor surfaces in a state
// the next whole-program run of the same process cannot take up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/edition.h"
#include "core/log_channels.h"
#include "core/pak_link.h"
#include "core/pakformat/pack_entry.h"
#include "engine/display_cells.h"
#include "engine/screenshot.h"
#include "gameflow/game_end.h"
#include "gameflow/mission_start.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "shell/dx_control.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/run_game.h"
#include "shell/top_forms.h"
#include "tests/drill_packs.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"
#include "wiring/install_game.h"

namespace form_mission {

namespace fs = std::filesystem;

inline platform::LParam PointParam(int32_t x, int32_t y) {
    return static_cast<platform::LParam>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
}

// The left button at a point of the picture, as the window's queue brings a mouse's: a move there, the press, the
// release.
inline void PostClick(int32_t x, int32_t y) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    windows.PostMessage(platform::MsgMouseMove, 0, PointParam(x, y));
    windows.PostMessage(platform::MsgLButtonDown, platform::MkLButton, PointParam(x, y));
    windows.PostMessage(platform::MsgLButtonUp, 0, PointParam(x, y));
}
inline void PostClickOn(const engine::Rectangle& r) {
    PostClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// A press at one point, the pointer carried in steps of at most 10 pixels to another, the release there.
inline void PostDrag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    windows.PostMessage(platform::MsgMouseMove, 0, PointParam(fromX, fromY));
    windows.PostMessage(platform::MsgLButtonDown, platform::MkLButton, PointParam(fromX, fromY));
    const int32_t steps = std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / 10 + 1;
    for (int32_t i = 1; i <= steps; ++i) {
        windows.PostMessage(platform::MsgMouseMove, platform::MkLButton,
                            PointParam(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps));
    }
    windows.PostMessage(platform::MsgLButtonUp, 0, PointParam(toX, toY));
}

// The mission the fixture pack holds.
inline constexpr const char* MissionName = "__Form";

class FormMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::CopyDrillPacks(game.Root());
        platform::SetProgramFolder(game.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        fixtures::SavedEnvironment::Set("TREV_HEADLESS", nullptr);
        fixtures::SavedEnvironment::Set("TREV_EVENTS", nullptr);
        fixtures::SavedEnvironment::Set("SDL_VIDEODRIVER", "dummy");
        fixtures::SavedEnvironment::Set("SDL_AUDIODRIVER", "dummy");
        core::SetEdition(core::EditionKind::Full);
        core::ResetLogChannels();
        engine::WindowClosing = false;
        ingame::GameInitDone = false;
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        core::ResetLogChannels();
        core::ResetEdition();
        platform::SetProgramFolder("");
    }

    // Runs the program on the mission with `script` as its main source. `shownForm` is what the test's frame callback
    // found showing; `afterForm` runs at the first frame of the game after it has gone. A shot of the field is taken
    // at the game's 20th frame, before any script shows a form; `eachFrame`, when given, runs at every frame of the
    // game with its number, as a player acts on the field. False when the form never came or never went.
    bool Run(const std::string& script, const shell::TDXForm* const& shownForm, const std::function<void()>& afterForm,
             const std::function<void(int32_t frame)>& eachFrame = {}) {
        WriteMissionPack(script);
        bool formClosed = false, cleanedUp = false;
        shell::GameUnitSteps units;
        units.start = [&] {
            wiring::InstallGame(wiring::Mode::Window);
            shell::SetShowMainMenuHook([&] {
                core::AddPakFile(core::GamePak(), "Fixture");
                // The fixture mission has no speech.
                flow::SetSpeechPackLinkHook([](const std::string&, bool) {});
                ingame::TGameScreen* screen = ingame::GameScreen();
                screen->StartGame(ingame::StartKind::Mission, MissionName);
                screen->Show();
                shell::PerFrameHook frame = shell::SetPerFrameHook({});
                shell::SetPerFrameHook([&, frame, frames = 0]() mutable {
                    const bool drew = frame();
                    if (++frames == 20) engine::SaveScreenShot(false, fieldShot);
                    if (eachFrame) eachFrame(frames);
                    if (shownForm && !shownForm->visible && !formClosed) {
                        formClosed = true;
                        afterForm();
                    }
                    if (!cleanedUp && (formClosed || frames > 3000)) {
                        cleanedUp = true;
                        flow::EndGameCleanup();
                        ingame::GameScreen()->Hide();
                        shell::CloseMainWindow();
                    }
                    return drew;
                });
            });
        };
        units.stop = [] {
            flow::SetSpeechPackLinkHook({});
            core::RemovePakFile(core::GamePak(), "Fixture");
            wiring::UninstallGame();
        };
        shell::RunGame({"SKIP", "WINDOW", "LOG"}, units);
        return formClosed;
    }

    // The text of the log file whose name holds `part`, "" when there is none.
    std::string LogFile(const std::string& part) const {
        for (const auto& file : fs::directory_iterator(game.Root())) {
            const std::string name = file.path().filename();
            if (name.starts_with("LOG_") && name.find(part) != std::string::npos)
                return fixtures::ReadText(file.path());
        }
        return "";
    }

    // Checks a shot taken with the form shown against the field's: the same size, 1024 x 768, and most of the
    // form's rectangle drawn over.
    void ExpectFormDrawnOverTheField(const std::string& formShot, const engine::Rectangle& formRect) const {
        ASSERT_FALSE(fieldShot.empty());
        ASSERT_FALSE(formShot.empty());
        const std::vector<uint8_t> field = platform::ReadFileBytes(game.Root() / fieldShot);
        const std::vector<uint8_t> shown = platform::ReadFileBytes(game.Root() / formShot);
        ASSERT_EQ(fixtures::TgaSizeOf(shown), (fixtures::TgaSize{1024, 768}));
        ASSERT_EQ(fixtures::TgaSizeOf(field), fixtures::TgaSizeOf(shown));
        ASSERT_GT(formRect.right - formRect.left, 100);
        int32_t differing = 0, inside = 0;
        for (int32_t y = formRect.top; y < formRect.bottom; y += 4) {
            for (int32_t x = formRect.left; x < formRect.right; x += 4) {
                ++inside;
                if (fixtures::Tga555At(field, x, y) != fixtures::Tga555At(shown, x, y)) ++differing;
            }
        }
        EXPECT_GT(differing, inside / 2);
    }

    fixtures::TempTree game;
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR", "TREV_EVENTS", "TREV_HEADLESS", "SDL_VIDEODRIVER",
                                           "SDL_AUDIODRIVER"};
    std::string fieldShot;

private:
    // "Fixture.TVP": the Drill's field as campaign mission 3 of the Americans, with the script.
    void WriteMissionPack(const std::string& script) const {
        const fs::path data1 = fs::path(TREV_BIN_DIR) / "Data1.TVP";
        core::PackImageWriter pack;
        const std::string mission = std::string("Missions\\") + MissionName + "\\";
        pack.Add(mission + "description.txt", core::PackMethod::Stored,
                 fixtures::Bytes("MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n"
                                 "CAMPAIGN 1 3\r\nEND_OF_MISSION\r\n"));
        pack.Add(mission + "map.txt", core::PackMethod::Stored,
                 fixtures::PackFileEntry(data1, "Missions\\Drill\\map.txt"));
        pack.Add(mission + "main.src", core::PackMethod::Stored, fixtures::Bytes(script));
        platform::WriteFileAtomic(game.Root() / "Fixture.TVP", pack.Finish());
    }
};

}  // namespace form_mission
