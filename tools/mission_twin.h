// The binary twin of a mission's text map, made on the game's own map code: tvmission bin writes it, and zorlc makes
// it again when the twin beside a text map is older than the map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"

namespace tools {

class MissionTwinError : public platform::Error {
public:
    using platform::Error::Error;
};

// Loads the text map `mapName` of the mission folder `missionFolder` (a system name with a trailing "/") with the
// game's loader, the rules read from `tree` (a folder laid out as the game pack), and returns its binary twin: every
// value the loader reads, in the order read. The twin is then loaded in its turn, and both loads must write the same
// game state. The mission's files come from its folder on the disk, everything else from the tree. Raises
// MissionTwinError for a map name that is not a file of the folder, and for two loads that part (naming the byte);
// a load error is raised as the loader words it. The pack system must be started; a twin made leaves the world
// reset.
std::vector<uint8_t> MakeMissionMapTwin(const std::filesystem::path& tree, const std::string& missionFolder,
                                        const std::string& mapName);

}  // namespace tools
