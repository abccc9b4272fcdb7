/*
 * Loads the interface tables in one fixed sequence: the number of the look is set before any table
 * is read, the hooks are installed last, and an exception from a load leaves the later steps
 * undone.
 */
#include "shell/interface_startup.h"

#include "core/pak_link.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "shell/screen_modes.h"
#include "shell/startup_hooks.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"

namespace shell {

void StartInterfaceTables(const std::vector<std::string>& parameters) {
    engine::InterfaceIndex = 1;
    LoadUIParams();
    LoadUIColors();
    LoadImageSizes();
    LoadUITemplates(UITemplateState.templates);
    LoadUIComponents();
    ReadGammaSettings();
    ReadScreenModes(parameters);
    core::SetMissingPackHook(StartupMissingPackPrompt);
    engine::SetTemplateColorNamesHook(&TemplateColourNames);
}

}  // namespace shell
