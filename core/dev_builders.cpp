#include "core/dev_builders.h"

#include "core/pak.h"

namespace core {

// These builders fill the pack builder's build lists, which come with the pack builder; until then they refuse.
void BuildMapPaks() {
    throw PakError("Cannot build the mission packs: pack building is not available in this program");
}

void BuildCommonPak() {
    throw PakError("Cannot build the game pack: pack building is not available in this program");
}

}  // namespace core
