// The development tool that rebuilds the picture size table of the current interface side,
// "Interface\<side>\edit\sizes.txt", from the pictures that lie beside it. It reads and writes plain files below the
// game pack's root, so it works where the game pack is used in folder mode. The old table of the development tree is
// kept as a backup until the new one is whole.
#pragma once

#include <string>

namespace core {
class TPak;
}

namespace frontend {

// The development tree's data folder (the path layer resolves "R:\" to TREV_DEVTREE).
inline constexpr const char* DevDataFolder = "R:\\GameData\\";

// In five steps: the development tree's old table becomes "sizes.bak"; the table below the pack's root is made empty;
// every "*.tga" directly in the side's "edit" folder (in the listing's order) is loaded and gets a record of four CRLF
// lines ("File=" + the name without ".tga", "Width=", "Height=", an empty line); the table is closed; the backup goes.
// The first step that fails raises its error: without an old table nothing is written, and a failure later leaves
// the backup and the table written so far.
void RebuildImageSizes(core::TPak& pak);
// The same over the game pack.
void RebuildImageSizes();

}  // namespace frontend
