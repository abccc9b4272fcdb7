// The patrol task McPatrol (kind 6): its units walk the area an area watch task guards, going first to the hexes the
// side has not seen for the longest time. A patrol grid over the area keeps one age per hex. As soon as the watch
// reports an enemy the task tells the script (McPatrolSeesEnemy) and gives no orders: the script decides what to do.
// It steps only in the ticks in which its watch has just scanned, and ends when its watch task is gone. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ai/attack_task.h"
#include "ai/registry_task.h"
#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"
#include "world/hex_geometry.h"

namespace ai {

inline constexpr int32_t McPatrolOutOfFuelEvent = 37;
inline constexpr int32_t McPatrolSeesEnemyEvent = 38;
inline constexpr uint8_t McPatrolOldest = 255;

// The ages of the hexes of a box of the map, row by row from the origin hex: 0 a hex that is no part of the patrol,
// 1 a hex the side's team saw at the last step, one more for every step since, up to 255.
struct McPatrolGrid {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> cells;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t& At(int32_t column, int32_t row) {
        return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    }
    uint8_t At(int32_t column, int32_t row) const {
        return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    }
};

struct McPatrolState final : McKindState {
    int32_t handle = 0;
    int32_t side = 0;
    int32_t watchHandle = 0;
    // The watch task's state while the task is counted in it (owned by the watch's slot); null once dropped.
    McRegistryState* watch = nullptr;
    McIntList patrollers;
    // The keep-in area and the retreat values are kept and saved; the step does not use them.
    zorl::McPlace keepIn;
    int32_t retreatLivesPeople = McWatchRetreatLives;
    int32_t retreatLivesVehicles = McWatchRetreatLives;
    zorl::McPlace retreatPeople;
    zorl::McPlace retreatVehicles;
    int32_t fuelLimit = -1;
    std::unique_ptr<McPatrolGrid> grid;  // none when the guarded place is neither an area nor a circle
    bool aggressive = false;             // aggressive moves ('a') instead of plain ones ('M')

    void Hash(core::StateHasher& hasher) const override;
};

McPatrolState* McPatrolStateOf(int32_t slot);

// The grid of a place: an area's over the box of its hexes on the map (1 where the area holds the hex), a circle's
// over the box of the map hexes at most its radius from its centre (1 on those); an empty grid when there are no
// such hexes; none for a place of kind 0.
std::unique_ptr<McPatrolGrid> McPatrolMakeGrid(const zorl::McPlace& place);
// One step of ageing: every cell above 0 whose hex is on the map becomes 1 while the team sees the hex (its vision
// counter above 0), else one older up to 255.
void McPatrolAgeGrid(McPatrolGrid& grid, int32_t team);
// A hex of the grid picked by age: threshold 10, lowered by 1 at every sixth draw of a column and a row (stream 12);
// the first cell at least as old as the threshold, or any once the threshold is 0. The grid must not be empty.
world::HexPos McPatrolPickHex(McPatrolGrid& grid);
// Up to 100 picks by age, the first free hex taken; none without a grid, with an empty one, or for a guarded place
// that is neither an area nor a circle.
std::optional<world::HexPos> McPatrolChooseHex(McPatrolState& state, const zorl::McPlace& guarded);

// Creates the state for the watch task of the handle: counted in the watch's patrol count, the patrollers (as the
// attack task takes its attackers), the options (+-11 aggressive, [2, place], [5, lives], [6, lives], [7, place],
// [8, place], [9, fuel]) and the grid of the watch's guarded place.
void McPatrolCreate(int32_t slot, const zorl::ListNode* units, int32_t watchHandle, const zorl::ListNode* options);
// The step when the watch task lives and has scanned in this tick; when it is gone, McDone(own handle, -1) and the
// task's end.
void McPatrolTick(int32_t slot);
// Leaves the watch's count and drops the state.
void McPatrolRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS. The aggressive flag goes in as FLAG 1, which a block without it reads as
// plain moves.
void McPatrolSave(const McPatrolState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state. AREAS: the origin, a width and a
// height within the map's columns and rows ("Bad number"), one string per row of two hexadecimal digits per cell
// (other characters passed over; missing cells 0, extra digits ignored), then END_OF_AREAS.
std::unique_ptr<McPatrolState> McPatrolLoad(flow::GsReader& in);

// Puts the patrol task's calls into its row of the kind table.
void InstallMcPatrolRow(McKindRow& row);

}  // namespace ai
