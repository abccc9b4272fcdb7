#include "tools/mission_twin.h"

#include <stdlib.h>

#include <exception>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/pak.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_writer.h"
#include "gameflow/mission_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "world/rules_loader.h"
#include "world/world_reset.h"

namespace tools {

namespace {

namespace fs = std::filesystem;

// Both loads start from the same seeds, so that what the objects draw at their creation agrees.
constexpr uint32_t LoadSeed = 1;

// The world as a start leaves it before its map is read: fresh state, the same seeds, the rules of the tree.
void FreshWorld() {
    world::ResetWorldState();
    core::ResetCells(flow::FlowStateCells());
    core::SeedRandomStreams(LoadSeed);
    world::LoadGameRules();
}

// The game state the loaded world writes: the file and its node side file.
std::vector<uint8_t> WrittenState(const std::string& scratch, const std::string& name) {
    flow::WriteGameState(scratch, name, flow::GsMode::Binary);
    std::vector<uint8_t> bytes = platform::ReadFileBytes(fs::path(scratch) / name);
    const fs::path nodes = fs::path(scratch) / "nodes.bin";
    if (fs::exists(nodes)) {
        const std::vector<uint8_t> side = platform::ReadFileBytes(nodes);
        bytes.insert(bytes.end(), side.begin(), side.end());
        fs::remove(nodes);
    }
    return bytes;
}

// A scratch folder for the written states, removed when it goes.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tvmission-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw platform::FileError("Cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string Name() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

// A system name of a folder: absolute, with a trailing "/".
std::string FolderName(const fs::path& folder) {
    std::string name = fs::absolute(folder).lexically_normal().string();
    if (name.empty() || name.back() != '/') name += '/';
    return name;
}

}  // namespace

std::vector<uint8_t> MakeMissionMapTwin(const fs::path& tree, const std::string& missionFolder,
                                        const std::string& mapName) {
    if (!platform::IsSafeDataName(mapName) || mapName.find_first_of("/\\") != std::string::npos)
        throw MissionTwinError("'" + mapName + "' is not a file of the mission folder");
    const std::string binName = flow::MissionMapTwinName(mapName);

    // The mission's files are read from its folder, everything else from the tree.
    core::TPak pak("mission twin", FolderName(tree), "");
    platform::ScopedHook reader(core::SetGamePakEntryReader, [&](std::string_view name) -> core::EntryBytes {
        if (name.starts_with(missionFolder)) {
            // Found as the packs find names, without regard to case.
            const std::optional<fs::path> path = platform::ResolveExisting(name);
            std::error_code ec;
            if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
            return platform::ReadFileBytes(*path);
        }
        return pak.ReadFileBuffer(name);
    });

    ScratchFolder scratch;
    const std::string twinScratch = scratch.Name() + binName;
    FreshWorld();
    {
        flow::GsWriter echo(flow::GsMode::Binary);
        echo.OpenWrite(twinScratch);
        flow::LoadGameStateFile(missionFolder, mapName, flow::GsMode::Text, flow::GsFileKind::MissionMap, &echo);
        echo.CloseWrite();
    }
    const std::vector<uint8_t> fromText = WrittenState(scratch.Name(), "state.bin");
    const std::vector<uint8_t> twin = platform::ReadFileBytes(twinScratch);

    FreshWorld();
    {
        // The twin is read where it will lie.
        platform::ScopedHook twinReader(core::SetGamePakEntryReader, [&](std::string_view name) -> core::EntryBytes {
            if (name == missionFolder + binName) return twin;
            return pak.ReadFileBuffer(name);
        });
        flow::LoadGameStateFile(missionFolder, binName, flow::GsMode::Binary, flow::GsFileKind::MissionMap);
    }
    const std::vector<uint8_t> fromTwin = WrittenState(scratch.Name(), "state.bin");
    world::ResetWorldState();
    if (fromText != fromTwin) {
        size_t at = 0;
        while (at < fromText.size() && at < fromTwin.size() && fromText[at] == fromTwin[at]) ++at;
        throw MissionTwinError(missionFolder + binName + " loads to another game state than " + missionFolder +
                               mapName + ": the written states part at byte " + std::to_string(at));
    }
    return twin;
}

}  // namespace tools
