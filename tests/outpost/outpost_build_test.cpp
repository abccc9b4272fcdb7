// The Outpost, the whole program in this process on the default packs of the build, the game screen shown under
// SDL's dummy drivers: the player selects the engineer, opens the building list with the Build icon (once by a click
// on it, once by its hot key), picks a building from the list (by a click, then by its key), moves the pointer over
// the map to a hex the placement takes and clicks there: each time a building site of the side appears in the world,
// and the engineer's work makes the first grow before the second is placed. On the way, every unit of the mission has a
// picture in the face boxes and the info panel that is not all black, and a screenshot of the game screen with the
// building list open is kept.
//
// A depot cannot be the building: a side's depots stand 26 hexes apart, and the engineer works beside the side's depot.
// The armoury is the first of the list that its base takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "engine/screenshot.h"
#include "gameflow/game_end.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/placement.h"
#include "ingame/screen/command_panel.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "ingame/screen/map_view.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "shell/face_pictures.h"
#include "shell/icon_tables.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/run_game.h"
#include "shell/top_forms.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t EngineerClass = 2;
constexpr int32_t BuildIcon = 200;
constexpr int32_t ArmouryIcon = 59;
constexpr uint8_t BuildListCategory = 51;

shell::TDXControl* Desktop() {
    return shell::WidgetState.desktop;
}
platform::LParam PointParam(int32_t x, int32_t y) {
    return static_cast<platform::LParam>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16));
}
void MoveTo(int32_t x, int32_t y) {
    Desktop()->DispatchMessage(platform::MsgMouseMove, 0, PointParam(x, y));
}
void ClickAt(int32_t x, int32_t y) {
    MoveTo(x, y);
    Desktop()->DispatchMessage(platform::MsgLButtonDown, platform::MkLButton, PointParam(x, y));
    Desktop()->DispatchMessage(platform::MsgLButtonUp, 0, PointParam(x, y));
}
void PressKey(int32_t key) {
    Desktop()->DispatchMessage(platform::MsgKeyDown, static_cast<platform::WParam>(key), 0);
    Desktop()->DispatchMessage(platform::MsgKeyUp, static_cast<platform::WParam>(key), 0);
}

ingame::TCommPanel* Panel() {
    return ingame::GameScreen()->commPanel;
}
ingame::TCommButton* ButtonOf(int32_t ordinal) {
    const int32_t j = shell::FindIcon(ordinal);
    return j < 0 ? nullptr : Panel()->buttons[static_cast<size_t>(j)];
}
void ClickButton(int32_t ordinal) {
    ingame::TCommButton* b = ButtonOf(ordinal);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->visible) << b->name;
    ClickAt(b->ScreenLeft() + b->width / 2, b->ScreenTop() + b->height / 2);
}

world::tclovek* Engineer() {
    for (world::tmapobject& object : world::TableObjects()) {
        auto* human = world::As<world::tclovek>(&object);
        if (human && human->side == world::PlayerSide && human->humanClass == EngineerClass) return human;
    }
    return nullptr;
}
// The side's buildings of a kind, in number order.
std::vector<world::tbuilding*> Buildings(int32_t kind) {
    std::vector<world::tbuilding*> found;
    for (world::tmapobject& object : world::TableObjects()) {
        auto* b = world::As<world::tbuilding>(&object);
        if (b && b->side == world::PlayerSide && world::BuildingKindOf(b->buildingType) == kind) found.push_back(b);
    }
    return found;
}

// The screen point of a hex's centre on the map view.
struct Point {
    int32_t x = 0, y = 0;
};
Point ScreenOfHex(int32_t x, int32_t y) {
    const world::ScreenPos p = world::HexToScreen(x, y);
    const shell::TDXControl* view = ingame::GameScreen()->gameWindow;
    return {view->ScreenLeft() + p.x - world::ViewOrigin.x, view->ScreenTop() + p.y - world::ViewOrigin.y};
}

// Whether the picture holds a pixel that is not black.
bool ShowsSomething(const engine::TLayer& face) {
    if (face.pixels == nullptr) return false;
    for (int32_t y = 0; y < face.height; ++y)
        for (int32_t x = 0; x < face.width; ++x)
            if (face.pixels[static_cast<size_t>(y) * static_cast<size_t>(face.pitch / 2) + x] != 0) return true;
    return false;
}

class OutpostBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP", "Disk2/outpost.TVP", "outpost_data.TVP"}) {
            fs::create_directories((game.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, game.Root() / pack);
        }
        platform::SetProgramFolder(game.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        fixtures::SavedEnvironment::Set("TREV_HEADLESS", nullptr);
        fixtures::SavedEnvironment::Set("SDL_VIDEODRIVER", "dummy");
        fixtures::SavedEnvironment::Set("SDL_AUDIODRIVER", "dummy");
        core::SetEdition(core::EditionKind::Small);
        core::ResetLogChannels();
        engine::WindowClosing = false;
        ingame::GameInitDone = false;
    }
    void TearDown() override {
        core::ResetLogChannels();
        core::ResetEdition();
        platform::SetProgramFolder("");
    }

    fixtures::TempTree game;
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR", "TREV_EVENTS", "TREV_HEADLESS", "SDL_VIDEODRIVER",
                                           "SDL_AUDIODRIVER"};
};

TEST_F(OutpostBuildTest, TheEngineerBuildsFromTheBuildListByClickAndByKey) {
    // The steps, one every few frames; a step that returns false is tried again at the next turn.
    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    int32_t placedHexes = 0;
    std::vector<std::string> faceFaults;
    std::string shot;
    size_t armouriesBefore = 0;
    std::vector<int32_t> sites;
    std::vector<int32_t> livesAtStart;
    int32_t waitFrames = 0;
    // Moves the pointer over the hexes around the engineer, one a turn (the preview follows the pointer's steps), until
    // the placement takes one, then clicks it.
    std::vector<Point> candidates;
    size_t candidate = 0;
    bool moved = false;
    const auto place = [&]() -> bool {
        if (!ingame::PlacementAwaited()) {
            ADD_FAILURE() << "no placement awaited";
            return true;
        }
        if (candidates.empty()) {
            const world::tclovek* depot = Engineer();
            for (int32_t r = 2; r <= 9; ++r)
                for (int32_t dy = -r; dy <= r; ++dy)
                    for (int32_t dx = -r; dx <= r; ++dx)
                        if (std::max(std::abs(dx), std::abs(dy)) == r &&
                            world::IsHexOnMap(depot->x + dx, depot->y + dy))
                            candidates.push_back({depot->x + dx, depot->y + dy});
        }
        if (moved && ingame::CurrentPlacementState() == ingame::PlacementState::Placeable) {
            const Point p = ScreenOfHex(candidates[candidate].x, candidates[candidate].y);
            ClickAt(p.x, p.y);
            ++placedHexes;
            ++candidate;
            moved = false;
            return true;
        }
        if (moved) ++candidate;
        if (candidate >= candidates.size()) {
            ADD_FAILURE() << "no hex takes the building";
            return true;
        }
        const Point p = ScreenOfHex(candidates[candidate].x, candidates[candidate].y);
        MoveTo(p.x, p.y);
        moved = true;
        return false;
    };
    const auto siteAppeared = [&]() -> bool {
        const std::vector<world::tbuilding*> now = Buildings(world::BuildingKind::Armoury);
        if (now.size() <= armouriesBefore) return false;
        for (const world::tbuilding* b : now)
            if (std::find(sites.begin(), sites.end(), b->id) == sites.end()) {
                sites.push_back(b->id);
                livesAtStart.push_back(b->lives);
                EXPECT_TRUE(world::IsUnderConstruction(b));
            }
        armouriesBefore = now.size();
        return true;
    };
    const std::vector<Step> steps = {
        {"the game screen in front", [] { return shell::ActiveFormIs("GameScreen"); }},
        {"every unit has a picture",
         [&] {
             const int32_t widths[] = {40, 50, 60};
             for (world::tmapobject& object : world::TableObjects()) {
                 if (!world::As<world::tvehicle>(&object) && !world::As<world::tbuilding>(&object) &&
                     !world::As<world::tclovek>(&object))
                     continue;
                 shell::FacePicture* picture = shell::FacePictureOf(object.id);
                 if (picture == nullptr) continue;
                 if (picture->copy32.empty()) shell::LoadObjectFace(object.id);
                 for (int32_t w : widths) {
                     const int32_t h = world::As<world::tvehicle>(&object) ? w * 4 / 5 : w;
                     if (!ShowsSomething(shell::GetFaceImage(*picture, w, h)))
                         faceFaults.push_back(std::to_string(object.id) + " at " + std::to_string(w));
                 }
             }
             return true;
         }},
        {"select the engineer",
         [&] {
             world::tclovek* engineer = Engineer();
             if (engineer == nullptr) return false;
             ingame::FaceClick(engineer, ingame::MouseLeft);
             armouriesBefore = Buildings(world::BuildingKind::Armoury).size();
             return true;
         }},
        {"the engineer's icons", [&] { return ButtonOf(BuildIcon) && ButtonOf(BuildIcon)->visible; }},
        {"click Build",
         [&] {
             ClickButton(BuildIcon);
             return true;
         }},
        {"the building list",
         [&] {
             if (Panel()->shownCategory != BuildListCategory || !ButtonOf(ArmouryIcon)->visible) return false;
             EXPECT_TRUE(engine::SaveScreenShot(false, shot));
             shot = (game.Root() / shot).string();
             return true;
         }},
        {"click Armoury",
         [&] {
             ClickButton(ArmouryIcon);
             return true;
         }},
        {"place it", place},
        {"its site", siteAppeared},
        {"the work goes on",
         [&] {
             // The engineer walks to the first site and builds: it grows until it stands complete.
             if (sites.empty()) return true;
             const world::tmapobject* first = world::ObjectAt(sites.front());
             const bool grew =
                 first != nullptr && (first->lives > livesAtStart.front() || !world::IsUnderConstruction(first));
             if (grew) return true;
             if (++waitFrames < 600) return false;
             const world::tclovek* engineer = Engineer();
             ADD_FAILURE() << "the first site did not grow: tick " << world::CurrentTick << ", paused "
                           << engine::GamePaused << ", speed " << world::GameSpeedIndex << ", engineer activity "
                           << (engineer ? int(engineer->activity) : -1) << " at " << (engineer ? engineer->x : -1)
                           << " " << (engineer ? engineer->y : -1) << ", site " << first->x << " " << first->y
                           << " lives " << first->lives << " activity " << int(first->activity);
             return true;
         }},
        {"the engineer's icons again",
         [&] { return Panel()->shownCategory != BuildListCategory && ButtonOf(BuildIcon)->visible; }},
        {"B",
         [&] {
             PressKey('B');
             return true;
         }},
        {"the building list by key", [&] { return Panel()->shownCategory == BuildListCategory; }},
        {"A",
         [&] {
             PressKey('A');
             return true;
         }},
        {"place the second", place},
        {"the second site", siteAppeared},
    };

    // The steps drive the game themselves, on its frames: a key sent at a moment of the clock would meet whichever
    // step a slow machine has reached (Esc cancels a placement). The run ends when the steps are done, which closes
    // the window; the one event lies far beyond that and only keeps the script from running out.
    platform::WriteFileAtomic(game.Root() / "events.txt", fixtures::Bytes("600000 move 1 1\n"));
    fixtures::SavedEnvironment::Set("TREV_EVENTS", (game.Root() / "events.txt").c_str());
    size_t next = 0;
    int32_t frames = 0;
    bool started = false, cleanedUp = false;
    std::vector<std::string> stuck;
    shell::GameUnitSteps units;
    units.start = [&] {
        wiring::InstallGame(wiring::Mode::Window);
        shell::SetShowMainMenuHook([&] {
            core::ProfileSettings().WriteBool("GO_PermanentStandGround", true);
            ingame::TGameScreen* screen = ingame::GameScreen();
            ASSERT_NE(screen, nullptr);
            screen->StartGame(ingame::StartKind::Mission, "Outpost");
            screen->Show();
            started = true;
            shell::PerFrameHook frame = shell::SetPerFrameHook({});
            shell::SetPerFrameHook([&, frame]() mutable {
                const bool drew = frame();
                ++frames;
                if (!cleanedUp && frames > 20 && frames % 4 == 0 && next < steps.size()) {
                    if (steps[next].run()) ++next;
                }
                if (!cleanedUp && (next == steps.size() || frames > 4000)) {
                    if (next < steps.size()) stuck.push_back(steps[next].name);
                    cleanedUp = true;
                    flow::EndGameCleanup();
                    ingame::GameScreen()->Hide();
                    shell::CloseMainWindow();
                }
                return drew;
            });
        });
    };
    units.stop = [] { wiring::UninstallGame(); };
    shell::RunGame({"SKIP", "WINDOW", "LOG"}, units);
    ASSERT_TRUE(started);
    EXPECT_TRUE(cleanedUp);
    EXPECT_EQ(stuck, std::vector<std::string>{}) << "the run stopped before this step";
    EXPECT_EQ(faceFaults, std::vector<std::string>{}) << "pictures that are all black";
    EXPECT_EQ(placedHexes, 2);
    EXPECT_EQ(sites.size(), 2u);
    EXPECT_TRUE(fs::exists(shot)) << shot;
    std::printf("the building list: %s\n", shot.c_str());
}

}  // namespace
