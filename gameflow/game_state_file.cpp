#include "gameflow/game_state_file.h"

#include <string>

#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/main_definitions.h"
#include "gameflow/map_sections.h"
#include "platform/paths.h"
#include "world/game_state.h"
#include "world/object_table.h"

namespace flow {
namespace {

constexpr std::string_view MainDefinitionCells[] = {"MapGrid",  "CurrentTick",       "PlayerSide",    "RevealAll",
                                                    "SideTeam", "GroundPictureName", "WaterTintColor"};
constexpr std::string_view GridCells[] = {"MapGrid"};

const GsWriterSection writerSections[] = {
    {kw::MAIN_DEFINITIONS, WriteMainDefinitions, MainDefinitionCells},
    {kw::HEXES, WriteHexes, GridCells},
    {kw::EXTERNAL_NODES, WriteExternalNodes, GridCells},
    {kw::EXTERNAL_SECTORS, WriteExternalSectors, {}},
};

const GsReaderSection readerSections[] = {
    {kw::MAIN_DEFINITIONS, ReadMainDefinitions, MainDefinitionCells},
    {kw::HEXES, ReadHexes, GridCells},
    {kw::NODES, ReadNodes, GridCells},
    {kw::EXTERNAL_NODES, ReadExternalNodes, GridCells},
    {kw::EXTERNAL_SECTORS, ReadExternalSectors, {}},
};

const GsReaderSection* FindReaderSection(uint8_t keyword) {
    for (const GsReaderSection& section : readerSections) {
        if (section.keyword == keyword) return &section;
    }
    return nullptr;
}

// The world's loading flag, set for the whole read and cleared however it ends.
class GameStateLoadingScope {
public:
    GameStateLoadingScope() { world::GameStateLoading = true; }
    ~GameStateLoadingScope() { world::GameStateLoading = false; }
    GameStateLoadingScope(const GameStateLoadingScope&) = delete;
    GameStateLoadingScope& operator=(const GameStateLoadingScope&) = delete;
};

}  // namespace

int32_t GsCheckRange(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword) {
    if (value < lo || value > hi) {
        reader.Fatal("Value " + std::to_string(value) + " out of range " + std::to_string(lo) + ".." +
                     std::to_string(hi) + " for " + GsKeywordText(keyword));
    }
    return value;
}

std::string GsReadDataName(GsReader& reader, uint8_t keyword) {
    std::string name = reader.ReadString();
    if (!platform::IsSafeDataName(name)) reader.Fatal("Unsafe file name \"" + name + "\" in " + GsKeywordText(keyword));
    return name;
}

std::span<const GsWriterSection> GsWriterSections() {
    return writerSections;
}

std::span<const GsReaderSection> GsReaderSections() {
    return readerSections;
}

void WriteGameState(std::string_view folder, std::string_view fileName, GsMode form) {
    GsWriter writer(form);
    writer.OpenWrite(std::string(folder) + std::string(fileName));
    GsWriteContext context{writer, std::string(folder)};
    for (const GsWriterSection& section : writerSections) {
        section.write(context);
        writer.NewLine();
    }
    writer.CloseWrite();
}

void LoadGameStateFile(std::string_view folder, std::string_view fileName, GsMode form, GsFileKind kind) {
    GameStateLoadingScope loading;
    world::BaseList.clear();
    world::PoolList.clear();
    world::MapMarkerList.count = 0;

    GsReader reader(form);
    reader.OpenRead(std::string(folder) + std::string(fileName));
    GsLoadContext context{reader, std::string(folder), kind, false, {}};
    for (uint8_t k = reader.ReadKeyword(); k != GsEndOfFile; k = reader.ReadKeyword()) {
        if (const GsReaderSection* section = FindReaderSection(k)) {
            section->read(context);
            continue;
        }
        // The object section of the oldest maps is no longer read.
        if (k == GsNotKeyword || k == kw::UNITS) reader.UnknownKeyword();
        reader.UnexpectedKeyword(k);
    }
    context.refs.Resolve();
    if (world::PlayerSide != 0) world::ViewingSide = static_cast<uint8_t>(world::SideTeam[world::PlayerSide]);
    reader.CloseRead();
}

}  // namespace flow
