// The skills-up form in the whole program, in this process: the game's units over the default packs of the build,
// SDL's dummy video and audio drivers, and a fixture mission in a pack linked over them, the Drill's field as the
// third American campaign mission, whose script rewards two of its soldiers two seconds in. The form shows over the
// field (a screenshot before it and one with it); the player clicks each soldier's face, the mechanical skill's
// button and at last OK, as a mouse does; each soldier then has the table's points in that skill and a quarter of
// them in the other three.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/edition.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "core/pakformat/pack_entry.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "engine/screenshot.h"
#include "frontend/face_grid.h"
#include "frontend/skills_up_form.h"
#include "frontend/unit_info_panel.h"
#include "gameflow/game_end.h"
#include "gameflow/mission_start.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/run_game.h"
#include "shell/top_forms.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace {

namespace fs = std::filesystem;

// The reward of the third mission without a medal, in thirtieths: what every rewarded character is offered.
constexpr int32_t MissionThreePoints = 18000;
// The soldiers the script rewards, and the skill the player gives them (3, mechanical).
constexpr std::array<int32_t, 2> Rewarded = {1, 2};
constexpr int32_t ChosenSkill = 3;

// "Fixture.TVP": the Drill's field as campaign mission 3 of the Americans, rewarding soldiers 1 and 2 at tick 70.
void WriteSkillsMissionPack(const fs::path& folder) {
    const fs::path data1 = fs::path(TREV_BIN_DIR) / "Data1.TVP";
    core::PackImageWriter pack;
    const std::string mission = "Missions\\__Skills\\";
    pack.Add(mission + "description.txt", core::PackMethod::Stored,
             fixtures::Bytes("MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n"
                             "CAMPAIGN 1 3\r\nEND_OF_MISSION\r\n"));
    pack.Add(mission + "map.txt", core::PackMethod::Stored, fixtures::PackFileEntry(data1, "Missions\\Drill\\map.txt"));
    pack.Add(mission + "main.src", core::PackMethod::Stored,
             fixtures::Bytes("every 70 do begin RewardPeople([1, 2]); end;\r\n"));
    platform::WriteFileAtomic(folder / "Fixture.TVP", pack.Finish());
}

// A click of the left button at a point of the picture, as the window's queue brings a mouse's: a move there, the
// press, the release.
void PushClick(int32_t x, int32_t y) {
    platform::WindowSystem& windows = platform::CurrentWindowSystem();
    const auto at = static_cast<platform::LParam>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
    windows.PostMessage(platform::MsgMouseMove, 0, at);
    windows.PostMessage(platform::MsgLButtonDown, 1, at);
    windows.PostMessage(platform::MsgLButtonUp, 0, at);
}
void ClickMiddleOf(const engine::Rectangle& r) {
    PushClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class SkillsUpProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP", "Disk2/drill.TVP", "drill_data.TVP"}) {
            fs::create_directories((game.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, game.Root() / pack);
        }
        WriteSkillsMissionPack(game.Root());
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

    fixtures::TempTree game;
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR", "TREV_EVENTS", "TREV_HEADLESS", "SDL_VIDEODRIVER",
                                           "SDL_AUDIODRIVER"};
};

// Each soldier's experience in skills 1 to 4.
using SkillExperience = std::array<int32_t, 4>;
SkillExperience SkillExperienceOf(int32_t n) {
    SkillExperience e{};
    if (const auto* h = world::As<world::tclovek>(world::ObjectAt(n)))
        for (int32_t k = 1; k <= 4; ++k) e[k - 1] = h->experience[k];
    return e;
}

TEST_F(SkillsUpProgramTest, TheRewardedSoldiersGetThePointsInTheSkillThePlayerClicks) {
    // What the form's frames saw and did: its faces, the two shots and the clicks, one step every few frames.
    std::vector<int32_t> faces;
    std::string shotWithoutForm, shotWithForm;
    engine::Rectangle formRect{};
    bool formClosed = false, cleanedUp = false;
    frontend::TSkillsUp* shownForm = nullptr;
    std::array<SkillExperience, 2> before{}, after{};
    shell::PendingFrameCallback = [&, frame = 0](shell::TDXForm* form) mutable {
        auto* skills = dynamic_cast<frontend::TSkillsUp*>(form);
        if (!skills) return;
        const int32_t step = frame++;
        if (step == 0) {
            shownForm = skills;
            for (const auto& entry : skills->panel->entries) faces.push_back(entry->object);
            for (size_t i = 0; i < Rewarded.size(); ++i) before[i] = SkillExperienceOf(Rewarded[i]);
            formRect = skills->ScreenRect();
        }
        if (step == 5) engine::SaveScreenShot(false, shotWithForm);
        // Face i at step 10 + 10 i, its skill button 5 frames later, OK at the end.
        const int32_t s = step - 10;
        if (s >= 0 && s % 10 == 0 && s / 10 < static_cast<int32_t>(skills->panel->entries.size())) {
            const auto& cell = skills->panel->entries[s / 10]->cell;
            PushClick(skills->panel->ScreenLeft() + (cell[0] + cell[2]) / 2,
                      skills->panel->ScreenTop() + (cell[1] + cell[3]) / 2);
        }
        if (s >= 0 && s % 10 == 5 && s / 10 < static_cast<int32_t>(skills->panel->entries.size()))
            ClickMiddleOf(skills->info->skillButtons[ChosenSkill - 1]->ScreenRect());
        if (s == 10 * static_cast<int32_t>(Rewarded.size()) + 5) ClickMiddleOf(skills->okButton->ScreenRect());
        if (step == 400) {
            ADD_FAILURE() << "the clicks never closed the form";
            skills->okButton->Click();
        }
    };

    shell::GameUnitSteps units;
    units.start = [&] {
        wiring::InstallGame(wiring::Mode::Window);
        shell::SetShowMainMenuHook([&] {
            core::AddPakFile(core::GamePak(), "Fixture");
            ingame::TGameScreen* screen = ingame::GameScreen();
            ASSERT_NE(screen, nullptr);
            // The fixture mission has no speech.
            flow::SetSpeechPackLinkHook([](const std::string&, bool) {});
            screen->StartGame(ingame::StartKind::Mission, "__Skills");
            screen->Show();
            shell::PerFrameHook frame = shell::SetPerFrameHook({});
            shell::SetPerFrameHook([&, frame, frames = 0]() mutable {
                const bool drew = frame();
                if (++frames == 20) engine::SaveScreenShot(false, shotWithoutForm);
                if (shownForm && !shownForm->visible && !formClosed) {
                    // The first frame of the game after the form: the reward has been given.
                    formClosed = true;
                    for (size_t i = 0; i < Rewarded.size(); ++i) after[i] = SkillExperienceOf(Rewarded[i]);
                }
                if (formClosed && !cleanedUp) {
                    // The game ends as leaving it does, and then the program as its window's close ends it.
                    cleanedUp = true;
                    flow::EndGameCleanup();
                    ingame::GameScreen()->Hide();
                    shell::CloseMainWindow();
                }
                if (frames > 3000 && !cleanedUp) {
                    ADD_FAILURE() << "the form never came or never closed";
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

    EXPECT_EQ(faces, (std::vector<int32_t>{Rewarded.begin(), Rewarded.end()}));
    ASSERT_TRUE(formClosed);
    EXPECT_TRUE(cleanedUp);
    for (size_t i = 0; i < Rewarded.size(); ++i) {
        for (int32_t k = 1; k <= 4; ++k) {
            EXPECT_EQ(after[i][k - 1] - before[i][k - 1],
                      k == ChosenSkill ? MissionThreePoints : MissionThreePoints / 4)
                << "soldier " << Rewarded[i] << " skill " << k;
        }
    }

    // The shots: the field before the form; the form over it, its frame differing from the field inside its rect.
    ASSERT_FALSE(shotWithoutForm.empty());
    ASSERT_FALSE(shotWithForm.empty());
    const std::vector<uint8_t> field = platform::ReadFileBytes(game.Root() / shotWithoutForm);
    const std::vector<uint8_t> shown = platform::ReadFileBytes(game.Root() / shotWithForm);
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

}  // namespace
