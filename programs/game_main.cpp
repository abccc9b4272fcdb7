// The game program. The edition is fixed at compile time; everything else is the same in both programs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "shell/command_line.h"
#include "shell/run_game.h"
#include "wiring/install_game.h"

#ifndef TREV_EDITION
#error "TREV_EDITION must name the edition (Small or Full)"
#endif

int main(int argc, char** argv) {
    // The macro is pasted in as the enumerator's name: TREV_EDITION defined as Small gives
    // EditionKind::Small.
    core::SetEdition(core::EditionKind::TREV_EDITION);
    std::vector<std::string> parameters(argv + 1, argv + argc);
    // Answered before the try block, so asking for help installs nothing.
    if (shell::AsksForHelp(parameters)) {
        std::fputs(shell::CommandLineHelpText, stdout);
        return 0;
    }
    try {
        shell::GameUnitSteps units;
        // Passed on as functions, so nothing is installed until a step is called.
        units.start = [] { wiring::InstallGame(wiring::Mode::Window); };
        units.stop = [] { wiring::UninstallGame(); };
        shell::RunGame(parameters, units);
        return 0;
    } catch (const std::exception& e) {
        // The message is logged and the logs flushed before exit code 1 is returned, so the reason
        // is written out first.
        core::WriteLog(core::LogCrash, e.what(), true);
        core::FlushAllLogs();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
