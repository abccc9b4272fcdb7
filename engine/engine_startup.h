// The start-up and the end of the engine, run by the game program between the start and the end of the core
// services. Later parts of the engine add their steps here.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Installs the engine's hooks into the layers: a 256-colour layer's palette is unregistered from the colour profiles
// when the layer is freed. Then the sound unit starts on the sound pack "Data2", unless the first parameter is
// exactly "make_sound" or "make_intros": the sound pack or the intro pack is then built from the development tree,
// and the program beeps (a BEL on standard error) and ends with exit code 1. Then the fonts: the font list and the five
// fixed fonts (a missing one raises "Cannot load " + its name). Last, makes the blank surface "BlankSurf" and sets the
// interface index to 1. `parameters` are the command-line parameters after the program's name.
void StartEngine(const std::vector<std::string>& parameters);
// Ends the sound unit (no sound thread outlives it), frees the surfaces still on the global surface list and the
// cursor layer and the fonts, dumps the "TPicSet" log and, last, ends the layer unit (dumping the layer logs), so
// that every dump is written before the core's shutdown writes out the logs.
void StopEngine();

}  // namespace engine
