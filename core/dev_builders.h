// The development pack builders that the "make" command-line words run. They read the development tree "R:\".
#pragma once

namespace core {

// Builds one pack per campaign mission and one per mission ground file into the game folder's "Disk2\".
void BuildMapPaks();
// Builds the game pack "Data1" from the common asset folders and the multiplayer maps.
void BuildCommonPak();
// Builds the sound pack "Data2" from the effects, the exclamations of both sides, the nature sounds, the music, the
// three single sounds beside them and the intro's background sound.
void BuildSoundPack();
// Builds the intro pack "Disk2\Data5" from the video folder of the builders' language, with the intro switch on (the
// files named PLOCHA_C.WAV stay out).
void BuildIntroPack();

}  // namespace core
