// The development pack builders that the "make" command-line words run. They read the development tree "R:\".
#pragma once

namespace core {

// Builds one pack per campaign mission and one per mission ground file into the game folder's "Disk2\".
void BuildMapPaks();
// Builds the game pack "Data1" from the common asset folders and the multiplayer maps.
void BuildCommonPak();

}  // namespace core
