// The game program. The edition is fixed at compile time; everything else is the same in both programs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/core_startup.h"
#include "core/edition.h"
#include "core/log_channels.h"
#include "engine/engine_startup.h"
#include "shell/startup_hooks.h"

#ifndef TREV_EDITION
#error "TREV_EDITION must name the edition (Small or Full)"
#endif

int main(int argc, char** argv) {
    core::SetEdition(core::EditionKind::TREV_EDITION);
    std::vector<std::string> parameters(argv + 1, argv + argc);
    try {
        // The switch goes on before the core starts, so the packs' opening lines reach the log too.
        shell::ApplyLogSwitch(parameters);
        shell::InstallStartupHooks(parameters);
        core::StartCoreServices(parameters);
        engine::StartEngine();
        engine::StopEngine();
        core::ShutdownCoreServices();
        return 0;
    } catch (const std::exception& e) {
        core::WriteLog(core::LogCrash, e.what(), true);
        core::FlushAllLogs();
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
