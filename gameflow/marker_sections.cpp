/*
 * Saves and restores the map markers and battle flags as one section of a game-state file.
 * WriteSpecs trims the live marker list and puts out its items; ReadSpecs picks the handler by
 * keyword, with ReadMarkers rebuilding the list and the marker indexes in the map cells, and
 * ReadBattleFlag filling one flag slot. Markers and flags are numbered from 1, so 0 in a cell
 * means no marker. PARAMS has to come before UNITS, and the map grid must exist before markers are
 * read.
 */
#include "gameflow/marker_sections.h"

#include <algorithm>

#include "gameflow/gsformat/gs_keywords.h"
#include "world/battle_flags.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_table.h"

namespace flow {
namespace {

using world::MapMarkerList;

constexpr int32_t MarkerTopTeam = 8;

// The position of the last mine at the head of the list; 0 when it leads with none.
int32_t LeadingMineCount() {
    int32_t last = 0;
    for (int32_t i = 1; i <= MapMarkerList.count; ++i) {
        if (world::IsMineMarker(MapMarkerList.entries[i])) last = i;
    }
    return last;
}

// Replaces the whole list and links each cell to its marker by index. When two markers name the
// same hex, the later index stays in the cell.
void ReadMarkers(GsReader& r) {
    const int32_t count = r.ReadInt();
    if (count > world::MaxMapMarkers) GsTooMany(r, "markers", kw::SPECS, world::MaxMapMarkers);
    // Counts that are too high have been dealt with by the line above, which leaves negative ones
    // for this check.
    GsCheckNumber(r, count, 0, world::MaxMapMarkers, kw::PARAMS);
    const int32_t teams = r.ReadInt();
    if (teams > MarkerTopTeam) GsTooMany(r, "teams", kw::SPECS, MarkerTopTeam);
    GsCheckNumber(r, teams, 0, MarkerTopTeam, kw::PARAMS);
    world::tmapgrid* grid = world::MapGrid;
    // A list read before this one gives its hexes back.
    for (int32_t i = 1; i <= MapMarkerList.count; ++i) {
        const world::MapMarker& old = MapMarkerList.entries[i];
        // An old position may lie off the present grid, so it is tested before the cell is
        // indexed. This loop needs the old count and must run before the count is cleared.
        if (grid != nullptr && grid->HasHex(old.x, old.y)) grid->Cell(old.x, old.y).markerIndex = 0;
    }
    MapMarkerList.count = 0;
    // Fresh entries matter when the file names fewer teams: with a highest team of 3, flags 0 to 3
    // are read and 4 to 8 keep their fresh state.
    MapMarkerList.entries.Fill(world::MapMarker{});
    for (int32_t i = 1; i <= count; ++i) {
        world::MapMarker& marker = MapMarkerList.entries[i];
        marker.x = r.ReadInt();
        marker.y = r.ReadInt();
        GsCheckHexOnMap(r, marker.x, marker.y, kw::PARAMS);
        marker.kind = static_cast<uint8_t>(r.ReadInt());
        for (int32_t t = 0; t <= teams; ++t) marker.visible[t] = r.ReadBool() ? 1 : 0;
        // The index fits into a byte because the count was limited to 200 above.
        grid->Cell(marker.x, marker.y).markerIndex = static_cast<uint8_t>(i);
        // The count grows marker by marker, so it does not cover unread entries if reading breaks
        // off.
        MapMarkerList.count = i;
    }
}

// The caller has already checked n against the table, so it can index straight away.
void ReadBattleFlag(GsReader& r, int32_t n) {
    world::tbattleflag& flag = world::BattleFlagTable[n];
    flag.x = r.ReadInt();
    flag.y = r.ReadInt();
    // Planted flags belong to sides 0..8; the drawing takes the flag's colours from its side.
    flag.side = static_cast<int16_t>(GsCheckNumber(r, r.ReadInt(), 0, MarkerTopTeam, kw::FLAG));
    flag.flagId = static_cast<int16_t>(r.ReadInt());
    for (int32_t i = 1; i <= 5; ++i) flag.params[i] = static_cast<int16_t>(r.ReadInt());
    // The count is the highest flag number seen, whatever the order: flag 5 followed by flag 2
    // leaves it at 5.
    world::BattleFlagCount = std::max(world::BattleFlagCount, n);
    world::CreateBattleFlagPics(n);
}

}  // namespace

void WriteSpecs(GsWriteContext& c) {
    // This shortens the live list, so it has to run before the count is written; saving thus
    // changes the list of the running game too.
    world::ClearDynamicMarkers();
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::SPECS);
    w.Indent();
    w.WriteKeyword(kw::PARAMS);
    w.WriteInt(MapMarkerList.count);
    w.WriteInt(MarkerTopTeam);
    w.NewLine();
    w.Indent();
    for (int32_t i = 1; i <= MapMarkerList.count; ++i) {
        const world::MapMarker& marker = MapMarkerList.entries[i];
        w.WriteInt(marker.x);
        w.WriteInt(marker.y);
        w.WriteInt(static_cast<int8_t>(marker.kind));
        w.NewLine();
        for (int32_t t = 0; t <= MarkerTopTeam; ++t) w.WriteBool(marker.visible[t] != 0);
        w.NewLine();
    }
    w.Unindent();
    if (const int32_t mines = LeadingMineCount(); mines > 0) {
        w.WriteKeyword(kw::UNITS);
        w.WriteInt(mines);
        w.NewLine();
        w.Indent();
        for (int32_t i = 1; i <= mines; ++i) w.WriteInt(MapMarkerList.entries[i].owner);
        w.NewLine();
        w.Unindent();
    }
    for (int32_t n = 1; n <= world::BattleFlagCount; ++n) {
        const world::tbattleflag& flag = world::BattleFlagTable[n];
        w.WriteKeyword(kw::FLAG);
        w.WriteInt(n);
        w.NewLine();
        w.Indent();
        w.WriteInt(flag.x);
        w.WriteInt(flag.y);
        w.WriteInt(flag.side);
        w.WriteInt(flag.flagId);
        w.NewLine();
        for (int32_t i = 1; i <= 4; ++i) w.WriteInt(flag.params[i]);
        w.NewLine();
        // The next item follows the fifth parameter on its line.
        w.WriteInt(flag.params[5]);
        w.Unindent();
    }
    // Slots start at 1, which leaves 0 free to mark this entry. It is written even when there are
    // no flags.
    w.WriteKeyword(kw::FLAG);
    w.WriteInt(0);
    w.WriteInt(world::LastBattleFlagId);
    w.NewLine();
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_SPECS);
}

void ReadSpecs(GsLoadContext& c) {
    GsReader& r = c.reader;
    for (uint8_t k = GsNextItem(r, kw::END_OF_SPECS); k != kw::END_OF_SPECS; k = GsNextItem(r, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::PARAMS: ReadMarkers(r); break;
            case kw::UNITS: {
                const int32_t owners = r.ReadInt();
                // The bound is the count set by PARAMS; a UNITS item ahead of it would be measured
                // against the list held before.
                GsCheckNumber(r, owners, 0, MapMarkerList.count, kw::UNITS);
                for (int32_t i = 1; i <= owners; ++i)
                    MapMarkerList.entries[i].owner = static_cast<int16_t>(r.ReadInt());
                break;
            }
            case kw::FLAG: {
                const int32_t n = r.ReadInt();
                // Handled before the range check, which starts at 1 and would refuse it.
                if (n == 0) {
                    world::LastBattleFlagId = r.ReadInt();
                    break;
                }
                ReadBattleFlag(r, GsCheckNumber(r, n, 1, world::MaxBattleFlags, kw::FLAG));
                break;
            }
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace flow
