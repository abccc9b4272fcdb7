#include "gameflow/game_state_file.h"

#include <string>

#include "gameflow/area_sections.h"
#include "gameflow/base_sections.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/main_definitions.h"
#include "gameflow/map_sections.h"
#include "gameflow/marker_sections.h"
#include "gameflow/object_sections.h"
#include "gameflow/side_sections.h"
#include "platform/paths.h"
#include "world/game_state.h"
#include "world/object_table.h"

namespace flow {
namespace {

constexpr std::string_view MainDefinitionCells[] = {"MapGrid",  "CurrentTick",       "PlayerSide",    "RevealAll",
                                                    "SideTeam", "GroundPictureName", "WaterTintColor"};
constexpr std::string_view GridCells[] = {"MapGrid"};
constexpr std::string_view AttitudeCells[] = {"SideAttitudes", "AlliedVictory"};
constexpr std::string_view TechCells[] = {"SideTechState", "ArtifactResearch"};
constexpr std::string_view RestrictCells[] = {"RestrictTable", "ArtifactUse"};
constexpr std::string_view SpecCells[] = {"MapMarkerList", "BattleFlagTable", "BattleFlagCount", "LastBattleFlagId"};
constexpr std::string_view BaseCells[] = {"BaseList", "PoolPerBase", "MultiBaseMode"};
constexpr std::string_view SeeingPlaceCells[] = {"SeeingPlaceList"};
constexpr std::string_view ObjectCells[] = {"Objects", "OrderQueues", "MakeWayRequests"};
constexpr std::string_view AreaCells[] = {"AreaList", "AreaByShortcut", "AreaListActive", "AreaListLast"};

const GsWriterSection writerSections[] = {
    {kw::MAIN_DEFINITIONS, WriteMainDefinitions, MainDefinitionCells},
    {kw::HEXES, WriteHexes, GridCells},
    {kw::EXTERNAL_NODES, WriteExternalNodes, GridCells},
    {kw::EXTERNAL_SECTORS, WriteExternalSectors, {}},
    {kw::ATTITUDES, WriteAttitudes, AttitudeCells},
    {kw::TECHS, WriteTechs, TechCells},
    {kw::RESTRICTS, WriteRestricts, RestrictCells},
    {kw::SPECS, WriteSpecs, SpecCells},
    {kw::BASES, WriteBases, BaseCells},
    {kw::SEE_AREA, WriteSeeingPlaces, SeeingPlaceCells},
    {kw::NEW_UNITS, WriteObjectsSection, ObjectCells},
    {kw::AREAS, WriteAreas, AreaCells},
};

const GsReaderSection readerSections[] = {
    {kw::MAIN_DEFINITIONS, ReadMainDefinitions, MainDefinitionCells},
    {kw::HEXES, ReadHexes, GridCells},
    {kw::NODES, ReadNodes, GridCells},
    {kw::EXTERNAL_NODES, ReadExternalNodes, GridCells},
    {kw::EXTERNAL_SECTORS, ReadExternalSectors, {}},
    {kw::BASES, ReadBases, BaseCells},
    {kw::TECHS, ReadTechs, TechCells},
    {kw::RESTRICTS, ReadRestricts, RestrictCells},
    {kw::ATTITUDES, ReadAttitudes, AttitudeCells},
    {kw::SPECS, ReadSpecs, SpecCells},
    {kw::AREAS, ReadAreas, AreaCells},
    {kw::SEE_AREA, ReadSeeingPlaces, SeeingPlaceCells},
    {kw::NEW_UNITS, ReadObjectsSection, ObjectCells},
};

const GsReaderSection* FindReaderSection(uint8_t keyword) {
    for (const GsReaderSection& section : readerSections) {
        if (section.keyword == keyword) return &section;
    }
    return nullptr;
}

// A flag set for the life of the scope and cleared however it ends.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Frees the scratch records of a load's dropped game states when it goes, after the references are resolved or
// when the load fails.
class DroppedStatesRelease {
public:
    explicit DroppedStatesRelease(GsLoadContext& context) : context_(context) {}
    ~DroppedStatesRelease() { Release(); }
    DroppedStatesRelease(const DroppedStatesRelease&) = delete;
    DroppedStatesRelease& operator=(const DroppedStatesRelease&) = delete;
    void Release() {
        for (world::tmapobject* record : context_.droppedStates) world::ReleaseObjectRecord(record);
        context_.droppedStates.clear();
    }

private:
    GsLoadContext& context_;
};

}  // namespace

bool GameStateAfterLoad = false;

int32_t GsCheckRange(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword) {
    if (value < lo || value > hi) {
        reader.Fatal("Value " + std::to_string(value) + " out of range " + std::to_string(lo) + ".." +
                     std::to_string(hi) + " for " + GsKeywordText(keyword));
    }
    return value;
}

int32_t GsCheckNumber(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword) {
    if (value < lo || value > hi) reader.Fatal("Bad number " + std::to_string(value) + " in " + GsKeywordText(keyword));
    return value;
}

void GsTooMany(const GsReader& reader, std::string_view items, uint8_t section, int32_t most) {
    reader.Fatal("Too many " + std::string(items) + " in " + GsKeywordText(section) + " (at most " +
                 std::to_string(most) + ")");
}

uint8_t GsNextItem(GsReader& reader, uint8_t endKeyword) {
    const uint8_t k = reader.ReadKeyword();
    if (k == GsEndOfFile) reader.KeywordExpected(GsKeywordText(endKeyword));
    if (k == GsNotKeyword) reader.UnknownKeyword();
    return k;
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
    GsReader reader(form);
    GsLoadContext context{reader, std::string(folder), kind, false, {}, {}, {}, {}};
    DroppedStatesRelease dropped(context);
    {
        FlagScope loading(world::GameStateLoading);
        world::BaseList.clear();
        world::PoolList.clear();
        world::MapMarkerList.count = 0;

        reader.OpenRead(std::string(folder) + std::string(fileName));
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
        for (const std::function<void()>& step : context.afterRefs) step();
        dropped.Release();
        if (world::PlayerSide != 0) world::ViewingSide = static_cast<uint8_t>(world::SideTeam[world::PlayerSide]);
    }
    FlagScope afterLoad(GameStateAfterLoad);
    FinishObjectsAfterLoad();
    reader.CloseRead();
}

}  // namespace flow
