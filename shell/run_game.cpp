#include "shell/run_game.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>

#include "core/core_startup.h"
#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/engine_startup.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/startup_hooks.h"
#include "shell/top_forms.h"
#include "world/game_state.h"

namespace shell {

namespace {

constexpr const char* WritableTestFile = "testlog.txt";

void IgnoreDisplayKey(uint16_t /*key*/, int32_t /*shift*/) {}

// The main window's key hook: with the command word CONSOLE, F7 shows and hides the developer console.
void ConsoleDisplayKey(uint16_t key, int32_t /*shift*/) {
    if (!StartupSwitches.console || key != platform::VkF7) return;
    if (TDXControl* console = ConsoleCells.form.Get()) console->SetVisible(!console->visible);
}

// Steps 5 to 11, where a platform::Error takes the crash path.
void RunGuardedSteps() {
    ReadStartupSettings();
    engine::InterfaceIndex = 1;
    // No menu music until a menu form asks for it.
    SetMusicMode(true);
    ChooseStartScreenSize();
    InitDisplay(&ConsoleDisplayKey, &IgnoreDisplayKey);
    platform::CurrentWindowSystem().SetSystemCursor(platform::SystemCursor::Hidden);
    CreateTopForms();
    ShowFirstForm(ChooseFirstForm(FirstIntroPresent()));
    RunMessageLoop(nullptr);
    HideActiveForms();
}

}  // namespace

void CheckWritableDirectory() {
    const std::string path = platform::ProgramFolder() + WritableTestFile;
    try {
        platform::OutputFile file = platform::OutputFile::Open(path);
        file.Close();
        std::error_code error;
        std::filesystem::remove(path, error);
        if (error) throw platform::FileError("Cannot delete " + path + ": " + error.message());
    } catch (const platform::Error& e) {
        core::WriteLog(core::LogDX, e.what());
        platform::ShowMessageBox(ReadOnlyFolderText, "Information", platform::BoxButtons::Ok);
        core::FlushAllLogs();
        // The game did not run: a failure, not a normal end.
        std::exit(core::FatalErrorExitCode);
    }
}

void RunGameSteps(const std::vector<std::string>& parameters) {
    CheckWritableDirectory();
    ReadWindowModeSetting();
    ReadCommandWords(parameters);

    bool crashed = false;
    std::string message;
    try {
        RunGuardedSteps();
    } catch (const platform::Error& e) {
        message = e.what();
        crashed = true;
    }

    try {
        if (crashed) {
            core::WriteLog(core::LogCrash, "Crash:");
            core::WriteLog(core::LogCrash, "-> " + message);
            core::WriteLog(core::LogCrash, "Entering CleanUp sequnce.", true);
        }
        StopMultiplayerClient();
        DoneDisplay(!crashed);
        core::FlushAllLogs();
    } catch (const std::exception& e) {
        if (!crashed) {
            // A normal end whose clean-up failed is no normal end: its error is reported, not lost.
            core::WriteLog(core::LogCrash, std::string("Clean-up failed: ") + e.what(), true);
            message = e.what();
            crashed = true;
        }
        message = "[!] " + message;
    }
    if (crashed) core::FatalError(message);
}

void OpenStartupProfile() {
    const std::string fallback = platform::Utf16ToUtf8(core::GetText(DefaultProfileText));
    std::string name = core::ProgramSettings().ReadString("profile", "");
    if (name.empty()) {
        name = fallback;
    } else if (!world::IsProfileName(name)) {
        core::WriteLog(core::LogCrash,
                       "The stored profile \"" + name + "\" names no profile: \"" + fallback + "\" is used instead",
                       true);
        name = fallback;
    } else if (name != fallback && !platform::ResolveExisting(platform::ProgramFolder() + "UserProfiles\\" + name)) {
        // The settings outlive a game folder: a profile stored by another game folder has no folder in this one, and
        // the menu would name a profile its list does not hold.
        core::WriteLog(core::LogCrash,
                       "The stored profile \"" + name + "\" has no folder in " + platform::ProgramFolder() +
                           "UserProfiles\\: \"" + fallback + "\" is used instead",
                       true);
        name = fallback;
    }
    if (world::IsProfileName(name)) {
        world::SetProfileName(name);
    } else {
        core::OpenProfileSettings("");
    }
}

void RunGame(const std::vector<std::string>& parameters, const GameUnitSteps& units) {
    // The switch goes on before the core starts, so the packs' opening lines reach the log too.
    ApplyLogSwitch(parameters);
    std::unique_ptr<platform::WindowSystem> windows = platform::MakeWindowSystem();
    platform::SetWindowSystem(windows.get());
    platform::InstallWindowedBoxes();
    InstallStartupHooks(parameters);
    core::StartCoreServices(parameters);
    engine::StartEngine(parameters);
    if (units.start) units.start();
    OpenStartupProfile();
    StartInterfaceTables(parameters);
    StartFramework();
    StartDisplayUnit();

    RunGameSteps(parameters);

    EndInterfaceTables();
    if (units.stop) units.stop();
    engine::StopEngine();
    core::ShutdownCoreServices();
    // Nothing may reach the window system once it is gone.
    platform::SetWindowSystem(nullptr);
}

}  // namespace shell
