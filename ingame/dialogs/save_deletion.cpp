/*
 * Deletes a saved game by name: the pack file if there is one, otherwise the folder tree of the
 * same base name.
 */
#include "ingame/dialogs/save_deletion.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/folder_tree.h"
#include "gameflow/saved_games.h"
#include "platform/paths.h"

namespace ingame {

void DeleteSaveFiles(std::string_view name) {
    // An empty name would be the save folder itself.
    if (!flow::IsGoodSaveName(name)) return;
    const std::string save = flow::SaveRoot(name) + flow::SaveBaseName(name);
    if (const std::optional<std::filesystem::path> pack = platform::ResolveExisting(save + ".tvp")) {
        std::error_code error;
        if (std::filesystem::is_regular_file(*pack, error)) {
            std::filesystem::remove(*pack, error);
            // A pack that could not be removed raises no filesystem error, and the folder is left
            // alone even then.
            return;
        }
    }
    core::DeleteFolderTree(save);
}

void DeleteInterruptSave() {
    DeleteSaveFiles(flow::InterruptSaveName);
}

}  // namespace ingame
