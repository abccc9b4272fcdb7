// The start-up and the end of the engine, run by the game program between the start and the end of the core
// services. Later parts of the engine add their steps here.
#pragma once

namespace engine {

// Installs the engine's hooks into the layers: a 256-colour layer's palette is unregistered from the colour profiles
// when the layer is freed. Makes the blank surface "BlankSurf" and sets the interface index to 1.
void StartEngine();
// Frees the surfaces still on the global surface list, dumps the "TPicSet" log and, last, ends the layer unit (dumping
// the layer logs), so that every dump is written before the core's shutdown writes out the logs.
void StopEngine();

}  // namespace engine
