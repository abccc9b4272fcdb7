/*
 * Turns the running game's state into a file or a pair of byte buffers, and a file back into the
 * running state. Both directions work from tables that pair a section keyword with a function and
 * the names of the state it covers. Writing runs the writer table from top to bottom, while
 * loading lets each keyword met in the file choose its reader. Section readers share one load
 * context, which gathers the references, later steps, dropped records and random seeds that can
 * only be dealt with once the last section is in. The small helpers in between give the section
 * functions common item writing and error reports.
 */
#include "gameflow/game_state_file.h"

#include <string>

#include "core/random_streams.h"
#include "gameflow/area_sections.h"
#include "gameflow/base_sections.h"
#include "gameflow/corpse_section.h"
#include "gameflow/effect_sections.h"
#include "gameflow/environment_section.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/fog_object_section.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/interface_sections.h"
#include "gameflow/main_definitions.h"
#include "gameflow/map_sections.h"
#include "gameflow/marker_sections.h"
#include "gameflow/object_sections.h"
#include "gameflow/objective_sections.h"
#include "gameflow/side_sections.h"
#include "gameflow/stream_sections.h"
#include "platform/paths.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace flow {
namespace {

// These lists name the state a section carries. Where a keyword stands in both tables, both rows
// use the same list, so an edit here covers writing and reading together.
constexpr std::string_view MainDefinitionCells[] = {"MapGrid",  "CurrentTick",       "PlayerSide",    "RevealAll",
                                                    "SideTeam", "GroundPictureName", "WaterTintColor"};
constexpr std::string_view GridCells[] = {"MapGrid"};
constexpr std::string_view AttitudeCells[] = {"SideAttitudes", "AlliedVictory"};
constexpr std::string_view TechCells[] = {"SideTechState", "ArtifactResearch"};
constexpr std::string_view RestrictCells[] = {"RestrictTable", "ArtifactUse"};
constexpr std::string_view SpecCells[] = {"MapMarkerList", "BattleFlagTable", "BattleFlagCount", "LastBattleFlagId"};
constexpr std::string_view BaseCells[] = {"BaseList", "PoolPerBase", "MultiBaseMode"};
constexpr std::string_view SeeingPlaceCells[] = {"SeeingPlaceList"};
constexpr std::string_view EnvironmentCells[] = {"EnvElements"};
constexpr std::string_view CorpseCells[] = {"Corpses"};
constexpr std::string_view ObjectCells[] = {"Objects", "OrderQueues", "MakeWayRequests"};
constexpr std::string_view AreaCells[] = {"AreaList", "AreaByShortcut", "AreaListActive", "AreaListLast"};
constexpr std::string_view ObjectiveCells[] = {"ObjectiveList", "ObjectivesDisplay"};
constexpr std::string_view DelayedEventCells[] = {"DelayedEventList"};
constexpr std::string_view RandomCells[] = {"PathSearchBudget", "WorldPassStart"};
// The selected unit goes through a file with the objects.
constexpr std::string_view InterfaceCells[] = {"ViewOrigin", "ExclamationsOff", "VideoExclamations"};
constexpr std::string_view DebriefingCells[] = {"StatsHistory"};
constexpr std::string_view GroupTaskCells[] = {"McTaskTable"};

// The row order is the order of sections in the file. The write loops do not put out the row's
// keyword themselves, so that is left to the section's function. Each keyword here also needs a
// reader row, or a load of the written file ends at the unexpected keyword report.
const GsWriterSection writerSections[] = {
    {kw::MAIN_DEFINITIONS, WriteMainDefinitions, MainDefinitionCells},
    {kw::HEXES, WriteHexes, GridCells},
    {kw::EXTERNAL_NODES, WriteExternalNodes, GridCells},
    {kw::ENVIROMENT, WriteEnvironment, EnvironmentCells},
    {kw::EXTERNAL_SECTORS, WriteExternalSectors, {}},
    {kw::ATTITUDES, WriteAttitudes, AttitudeCells},
    {kw::TECHS, WriteTechs, TechCells},
    {kw::RESTRICTS, WriteRestricts, RestrictCells},
    {kw::MISSION_OBJECTIVES_FULL, WriteObjectives, ObjectiveCells},
    {kw::SPECS, WriteSpecs, SpecCells},
    {kw::BASES, WriteBases, BaseCells},
    {kw::SEE_AREA, WriteSeeingPlaces, SeeingPlaceCells},
    {kw::ATTACKS, WriteDelayedEvents, DelayedEventCells},
    {kw::RANDOMS, WriteRandoms, RandomCells},
    {kw::NEW_UNITS, WriteObjectsSection, ObjectCells},
    {kw::COLDMEAT, WriteCorpses, CorpseCells},
    // The remembered objects are kept by the drawing.
    {kw::FOGOBJ, WriteFogObjects, {}},
    // The effects are kept by the drawing.
    {kw::MISSILES, WriteMissiles, {}},
    {kw::EXPLOSIONS, WriteExplosions, {}},
    {kw::CRATERS_NEW, WriteGroundSpots, {}},
    {kw::LASER_EFECTS, WriteLaserBeams, {}},
    {kw::LAPSER_EFECTS, WriteLapserEffects, {}},
    {kw::USER_INTERFACE, WriteUserInterface, InterfaceCells},
    {kw::MC_COMMANDS, WriteGroupTasks, GroupTaskCells},
    {kw::DEBRIEFING, WriteDebriefing, DebriefingCells},
    {kw::AREAS, WriteAreas, AreaCells},
};

// The order here does not affect a load, as rows are found by keyword. NODES, CRATERS and
// MISSION_OBJECTIVES have no writer row: they are accepted from a file, but the writer table never
// starts a section with them.
const GsReaderSection readerSections[] = {
    {kw::MAIN_DEFINITIONS, ReadMainDefinitions, MainDefinitionCells},
    {kw::HEXES, ReadHexes, GridCells},
    {kw::NODES, ReadNodes, GridCells},
    {kw::EXTERNAL_NODES, ReadExternalNodes, GridCells},
    {kw::ENVIROMENT, ReadEnvironment, EnvironmentCells},
    {kw::EXTERNAL_SECTORS, ReadExternalSectors, {}},
    {kw::BASES, ReadBases, BaseCells},
    {kw::TECHS, ReadTechs, TechCells},
    {kw::RESTRICTS, ReadRestricts, RestrictCells},
    {kw::ATTITUDES, ReadAttitudes, AttitudeCells},
    {kw::SPECS, ReadSpecs, SpecCells},
    {kw::AREAS, ReadAreas, AreaCells},
    {kw::SEE_AREA, ReadSeeingPlaces, SeeingPlaceCells},
    {kw::ATTACKS, ReadDelayedEvents, DelayedEventCells},
    {kw::MISSILES, ReadMissiles, {}},
    {kw::EXPLOSIONS, ReadExplosions, {}},
    {kw::CRATERS, ReadOldCraters, {}},
    {kw::CRATERS_NEW, ReadGroundSpots, {}},
    {kw::LAPSER_EFECTS, ReadLapserEffects, {}},
    {kw::LASER_EFECTS, ReadLaserBeams, {}},
    {kw::USER_INTERFACE, ReadUserInterface, InterfaceCells},
    {kw::RANDOMS, ReadRandoms, RandomCells},
    {kw::MISSION_OBJECTIVES, ReadOldObjectives, ObjectiveCells},
    {kw::MISSION_OBJECTIVES_FULL, ReadObjectives, ObjectiveCells},
    {kw::DEBRIEFING, ReadDebriefing, DebriefingCells},
    {kw::MC_COMMANDS, ReadGroupTasks, GroupTaskCells},
    {kw::NEW_UNITS, ReadObjectsSection, ObjectCells},
    {kw::COLDMEAT, ReadCorpses, CorpseCells},
    {kw::FOGOBJ, ReadFogObjects, {}},
};

// The first matching row wins. Null means that no section starts with this keyword, and the caller
// then reports it.
const GsReaderSection* FindReaderSection(uint8_t keyword) {
    for (const GsReaderSection& section : readerSections) {
        if (section.keyword == keyword) return &section;
    }
    return nullptr;
}

// A flag set for the life of the scope and cleared however it ends.
class FlagScope {
public:
    // The earlier value is not kept, so scopes on the same flag must not be nested: the inner one
    // would clear it while the outer still runs.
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
    // Only a reference is held, so the context must outlive this object.
    explicit DroppedStatesRelease(GsLoadContext& context) : context_(context) {}
    ~DroppedStatesRelease() { Release(); }
    DroppedStatesRelease(const DroppedStatesRelease&) = delete;
    DroppedStatesRelease& operator=(const DroppedStatesRelease&) = delete;
    // The list is emptied after the records are released, so the destructor's call after an
    // explicit one finds nothing to release twice.
    void Release() {
        for (world::tmapobject* record : context_.droppedStates) world::ReleaseObjectRecord(record);
        context_.droppedStates.clear();
    }

private:
    GsLoadContext& context_;
};

}  // namespace

// Set during a load only while FinishObjectsAfterLoad runs, when world::GameStateLoading is
// already false again.
bool GameStateAfterLoad = false;

// Both bounds are allowed: for 1..4, the value 4 is returned and 5 is reported. The keyword only
// names the item in the message.
int32_t GsCheckRange(const GsReader& reader, int32_t value, int32_t lo, int32_t hi, uint8_t keyword) {
    if (value < lo || value > hi) {
        reader.Fatal("Value " + std::to_string(value) + " out of range " + std::to_string(lo) + ".." +
                     std::to_string(hi) + " for " + GsKeywordText(keyword));
    }
    return value;
}

// Without a grid every hex is refused. A bad row is reported before a bad column: with rows 0..99,
// the hex 500, 120 is reported as 120, and x is named only when the row is on the map.
void GsCheckHexOnMap(const GsReader& reader, int32_t x, int32_t y, uint8_t keyword) {
    const world::tmapgrid* grid = world::MapGrid;
    if (grid != nullptr && grid->HasHex(x, y)) return;
    const bool rowOff = grid == nullptr || y < grid->firstRow || y > grid->lastRow;
    GsBadNumber(reader, rowOff ? y : x, keyword);
}

// Nothing is counted here; the caller finds the excess, and the limit only goes into the message.
void GsTooMany(const GsReader& reader, std::string_view items, uint8_t section, int32_t most) {
    reader.Fatal("Too many " + std::string(items) + " in " + GsKeywordText(section) + " (at most " +
                 std::to_string(most) + ")");
}

void WriteIntItem(GsWriter& writer, uint8_t keyword, int32_t value) {
    writer.WriteKeyword(keyword);
    writer.WriteInt(value);
    writer.NewLine();
}

// No count is written, so the reader of the item must know how many numbers follow the keyword.
void WriteIntsItem(GsWriter& writer, uint8_t keyword, std::initializer_list<int32_t> values) {
    writer.WriteKeyword(keyword);
    for (int32_t v : values) writer.WriteInt(v);
    writer.NewLine();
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

// Folder and name are joined as they stand, so a folder that is not empty must end with its
// separator.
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

// Always the binary form. The sections get the node buffer through the context, and it is emptied
// first so that nothing from an earlier call stays in it.
void WriteGameStateBytes(std::vector<uint8_t>& stateFile, std::vector<uint8_t>& nodeFile) {
    GsWriter writer(GsMode::Binary);
    writer.OpenBuffer(stateFile);
    nodeFile.clear();
    GsWriteContext context{writer, std::string(), &nodeFile};
    for (const GsWriterSection& section : writerSections) {
        section.write(context);
        writer.NewLine();
    }
    writer.CloseWrite();
}

void LoadGameStateFile(std::string_view folder, std::string_view fileName, GsMode form, GsFileKind kind,
                       GsWriter* echo) {
    GsReader reader(form);
    reader.SetEcho(echo);
    GsLoadContext context{reader, std::string(folder), kind, false, {}, {}, {}, {}, {}};
    // Declared after the context and outside the inner block, so it goes before the context does
    // and covers a failure at any later point of the load.
    DroppedStatesRelease dropped(context);
    {
        FlagScope loading(world::GameStateLoading);
        // Emptied before reading, since a file without the matching sections would otherwise leave
        // the previous contents standing.
        world::BaseList.clear();
        world::PoolList.clear();
        world::MapMarkerList.count = 0;

        reader.OpenRead(std::string(folder) + std::string(fileName));
        // The next keyword is read as soon as a section returns, so each section reader must have
        // consumed its whole section.
        for (uint8_t k = reader.ReadKeyword(); k != GsEndOfFile; k = reader.ReadKeyword()) {
            if (const GsReaderSection* section = FindReaderSection(k)) {
                section->read(context);
                continue;
            }
            // The object section of the oldest maps is no longer read.
            if (k == GsNotKeyword || k == kw::UNITS) reader.UnknownKeyword();
            reader.UnexpectedKeyword(k);
        }
        // References wait until every section is read because a section may name objects that come
        // later; the writer, for one, puts the bases before the units. The steps after it can rely
        // on resolved references.
        context.refs.Resolve();
        for (const std::function<void()>& step : context.afterRefs) step();
        dropped.Release();
        // The objects section builds the screen sectors before its objects; a map without one (a mission whose
        // script places every unit) needs them all the same, or the view finds no seen ground to draw.
        if (world::MapGrid != nullptr && !CurrentScreenSectorHooks().SectorsReady())
            CurrentScreenSectorHooks().FreeSectorsAndReset();
        // Done after the sections, as the main definitions carry both the player's side and the
        // teams. With PlayerSide 3 and SideTeam[3] = 2 the view becomes side 2's; player side 0
        // leaves ViewingSide as it was.
        if (world::PlayerSide != 0) world::ViewingSide = static_cast<uint8_t>(world::SideTeam[world::PlayerSide]);
    }
    {
        FlagScope afterLoad(GameStateAfterLoad);
        FinishObjectsAfterLoad();
    }
    // The seeds go in after the objects are finished, so random numbers drawn earlier in the load
    // cannot shift the restored streams. Streams count from 1 and the array from 0: stream 1 takes
    // element 0. A file that gave no seeds leaves the streams alone.
    if (context.randomSeeds) {
        for (int stream = 1; stream <= core::RandomStreamCount; ++stream) {
            core::SetRandomStreamSeed(stream, (*context.randomSeeds)[static_cast<size_t>(stream - 1)]);
        }
        core::LoadRandomStream();
    }
    reader.CloseRead();
}

}  // namespace flow
