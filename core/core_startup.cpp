/*
 * Runs the start-up and shutdown of the core services as two fixed sequences of calls.
 */
#include "core/core_startup.h"

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/memory_tracking.h"
#include "core/mp_containers.h"
#include "core/pak.h"
#include "core/pak_build.h"
#include "core/pak_link.h"
#include "core/reg_tree.h"
#include "core/text_table.h"

namespace core {

void StartCoreServices(const std::vector<std::string>& parameters) {
    StartMultiData();
    InitLogChannels();
    StartMemoryTracking();
    OpenProgramSettings();
    ApplyDiscFolderSetting();
    InitPakSystem();
    ClearPakBuildLists();
    // Has to come before ParseLanguageParam, which may replace this default with a language's
    // suffix such as ".GER\"; afterwards it would wipe that choice out.
    SetVideoFolderSuffix("\\");
    ParseLanguageParam(parameters);
    SetUpData(parameters);
    LoadTexts();
}

void ShutdownCoreServices() {
    CloseDataPaks();
    ShutdownPakSystem();
    FlushAllLogs();
    DumpMemoryBlocks();
}

}  // namespace core
