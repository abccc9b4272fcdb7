// Deleting a saved game of the current profile from the disk: a save is a pack file (the name + ".tvp") or, while it
// is unpacked, a folder of that name. The save of a game the player left through the file menu, "___interrupt", is
// offered once by the main menu and deleted afterwards.
#pragma once

#include <string_view>

namespace ingame {

// Deletes the pack of the save when it exists, otherwise the save's folder with everything below it. A name that
// cannot name a save (empty, or one that would reach out of the save folder) deletes nothing.
void DeleteSaveFiles(std::string_view name);
// DeleteSaveFiles of "___interrupt".
void DeleteInterruptSave();

}  // namespace ingame
