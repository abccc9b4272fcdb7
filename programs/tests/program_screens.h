// What the tests of the game programs share: a run of a program in a game folder made for the test (the program copied
// into it, a settings folder of its own), the input file it reads, its log files and screenshots, and where the
// default look puts the main menu on the 800 x 600 menu screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace program_screens {

namespace fs = std::filesystem;

// Every pack the build puts beside the programs, into the folder `to`: the game, sound and face packs, the maps' ground
// packs, and the second disc's folder (the sequences' pack and the missions' speech packs).
inline void CopyBuildPacks(const fs::path& to) {
    for (const fs::directory_entry& e : fs::directory_iterator(TREV_BIN_DIR))
        if (e.path().extension() == ".TVP")
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::create_directories(to / "Disk2");
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(TREV_BIN_DIR) / "Disk2"))
        fs::copy_file(e.path(), to / "Disk2" / e.path().filename(), fs::copy_options::overwrite_existing);
}

// The settings of a test that plays a mission with the mouse, in the settings folder `config`: the pointer read
// with the events (no asynchronous mouse), and the player's side standing its ground, so that a unit stays where it
// is sent rather than strolls about there (once told to hold).
inline void WriteStandGroundSettings(const fs::path& config) {
    const std::string registry =
        "Software\\\\Morvane\\\\Trevanor=DisableAsyncMouse=1\n"
        "Software\\\\Morvane\\\\Trevanor\\\\Player=GO_PermanentStandGround=1\n";
    platform::WriteFileAtomic(config / "registry.txt", std::vector<uint8_t>(registry.begin(), registry.end()));
}

// The test's parameter is the program's path in the build.
class ProgramTest : public ::testing::TestWithParam<const char*> {
protected:
    // Copies the program into the game folder (its folder is the game folder) and runs it there; returns the exit
    // code, with standard error in `errors`.
    // Headless unless `environment` names another way to show the window.
    int Run(const std::vector<std::string>& parameters, std::vector<std::string> environment = {"TREV_HEADLESS=1"}) {
        fs::path program = tree.Root() / fs::path(GetParam()).filename();
        fs::copy_file(GetParam(), program, fs::copy_options::overwrite_existing);
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = std::move(environment);
        options.environment.push_back("TREV_CONFIG_DIR=" + config.Folder());
        // The sanitizers' settings of the test run hold for the program as well.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) options.environment.push_back(std::string(name) + "=" + value);
        // Every run here ends by itself within seconds, a minute on a slow machine under the sanitizers; one that
        // runs for minutes is hung.
        options.killAfterSeconds = 300;
        fixtures::ProgramRun run = fixtures::RunProgram(program.string(), parameters, tree.Root(), options);
        EXPECT_TRUE(run.started);
        EXPECT_EQ(run.signal, 0) << "the run was killed";
        errors = run.err;
        return run.exitCode;
    }

    // The default packs of the build, as the game runs on them.
    void CopyDefaultPacks() {
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP"})
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, tree.Root() / pack, fs::copy_options::overwrite_existing);
    }
    // Every pack the build puts beside the programs (see CopyBuildPacks).
    void CopyAllPacks() { CopyBuildPacks(tree.Root()); }
    // An events file in the game folder; its path.
    std::string Events(const std::string& text, const std::string& name = "events.txt") {
        const fs::path path = tree.Root() / name;
        platform::WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path.string();
    }

    // The text of the log channel file whose name ends in `suffix`, "" when there is none.
    std::string LogFile(const std::string& suffix) {
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            std::string name = file.path().filename();
            if (name.starts_with("LOG_") && name.ends_with(suffix)) return fixtures::ReadText(file.path());
        }
        return "";
    }
    // Removes the log files and screenshots of an earlier run.
    void RemoveLogsAndShots() {
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            const std::string name = file.path().filename().string();
            if (name.starts_with("LOG_") || name.starts_with("ScreenShot")) fs::remove(file.path());
        }
    }
    // The bytes of screenshot `number` ("ScreenShot007.tga"), empty when it was not taken.
    std::vector<uint8_t> Shot(int number) {
        char name[32];
        std::snprintf(name, sizeof name, "ScreenShot%03d.tga", number);
        const fs::path path = tree.Root() / name;
        return fs::exists(path) ? platform::ReadFileBytes(path) : std::vector<uint8_t>{};
    }

    fixtures::TempTree tree;
    fixtures::TempTree config;
    std::string errors;
};

// Where the default Alien look puts the main menu on the 800 x 600 menu screen: its frame ("alien window", nx 19 and
// ny 6: 24 + 19 x 12 + 24 by 48 + 6 x 44 + 24) centred across and in the band from 100 to 600 down; its six buttons
// ("alien button", nx 26: 12 + 26 x 8 + 12 by 28) 22 from its left, at 56, 100, 144, 188, 232 and 276 from its top.
constexpr int MenuLeft = (800 - 276) / 2, MenuTop = (500 - 336) / 2 + 100, MenuWidth = 276, MenuHeight = 336;
constexpr int ButtonLeft = MenuLeft + 22, ButtonWidth = 232, ButtonHeight = 28;
constexpr int ButtonTops[] = {MenuTop + 56, MenuTop + 100, MenuTop + 144, MenuTop + 188, MenuTop + 232, MenuTop + 276};
// A place on the screen, and its text in an event file ("x y").
struct Spot {
    int x, y;
};
inline std::string At(Spot p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}
// The middle of the main menu's button k (0 the first of the six).
constexpr Spot MenuButton(int k) {
    return {ButtonLeft + ButtonWidth / 2, ButtonTops[k] + ButtonHeight / 2};
}
inline bool InMenu(int x, int y) {
    return x >= MenuLeft && x < MenuLeft + MenuWidth && y >= MenuTop && y < MenuTop + MenuHeight;
}

// The pointer's resting place for every shot: off every control of the menu screens, away from the screen's edges
// (where the campaign screen scrolls its tree) and in the middle of the game's map view.
constexpr Spot Rest{790, 300};

// A walk's event file, step by step: `ms` after the step before (or after the wait of a line "until" ended), `event`
// (the lines platform/event_script.h reads).
struct Step {
    int ms;
    std::string event;
};
inline std::string Script(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& s : steps) text += std::to_string(s.ms) + " " + s.event + "\n";
    return text;
}
inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The pointer to its resting place, then a screenshot.
inline std::vector<Step> Shoot(int wait) {
    return {{wait, "move " + At(Rest)}, {300, "key ctrl+F12"}};
}
inline std::vector<Step> Click(int wait, Spot p, const char* button = "left") {
    return {{wait, std::string("click ") + button + " " + At(p)}};
}
// The walk goes on once the form is in front (its name in the forms' tables), however long the way there took: a
// step's time counts from then, so that a slow machine meets each form as a quick one does.
inline std::vector<Step> Until(const std::string& form) {
    return {{0, "until form " + form}};
}
// The walk goes on once the game has reached the tick.
inline std::vector<Step> UntilTick(int tick) {
    return {{0, "until tick " + std::to_string(tick)}};
}

// A text's lines, the empty ones left out (a script log's, say).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace program_screens
