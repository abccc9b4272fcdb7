// The two forms of a game-state file: keyword text, or binary tokens (the compact twin a map ships as ".bin").
#pragma once

namespace flow {

enum class GsMode { Text, Binary };

}  // namespace flow
