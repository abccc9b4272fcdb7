#include "core/pak.h"

namespace core {

// Building packs comes with the pack builder; until then a pack opened with a source root cannot be made.
void TPak::WritePak(bool append) {
    throw PakError(std::string("Cannot ") + (append ? "update" : "build") + " the pack " + PakFilePath() + " from " +
                   RootFolder() + ": pack building is not available in this program");
}

}  // namespace core
