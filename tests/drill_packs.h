// The packs a whole-program test of the drill needs, copied from the build into a game folder of its own.
#pragma once

#include <filesystem>

namespace fixtures {

inline void CopyDrillPacks(const std::filesystem::path& root) {
    for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP", "Disk2/drill.TVP", "drill_data.TVP"}) {
        std::filesystem::create_directories((root / pack).parent_path());
        std::filesystem::copy_file(std::filesystem::path(TREV_BIN_DIR) / pack, root / pack);
    }
}

}  // namespace fixtures
