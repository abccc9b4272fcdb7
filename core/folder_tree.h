// Deleting a whole folder (saved games, profiles).
#pragma once

#include <string_view>

namespace core {

// Deletes the folder with everything below it: each subfolder's tree, the folder's files, then the folder. A symbolic
// link inside is removed as a link and never followed, and a folder name that is itself a link deletes nothing, so
// nothing outside the folder is ever touched. Errors are not reported: what cannot be deleted stays.
void DeleteFolderTree(std::string_view folder);

}  // namespace core
