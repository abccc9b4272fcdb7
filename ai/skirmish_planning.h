// The skirmish player's planning: at every run it sorts the members into four categories of workers, refreshes what
// the side knows of crates, lists the work places its base offers (at most 20), and walks the strategy from the first
// item to the last, turning each item that is not yet satisfied into a job whose priority falls with the item's
// place in the strategy. Materials are reserved in strategy order, so a later item never spends what an earlier one
// needs; when cans run short the crate-collecting job takes the priority of the first item that lacked them.
//
// Everything here but the player's state is scratch of one run: rebuilt at every run, never saved nor hashed. The
// assignment step reads the work places this step leaves and fills in their quotas and workers. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ai/task_records.h"

namespace ai {

struct McSVehicleGroup;
struct McSkirmishState;

// Member categories of a run, numbered as the assignment counts its workers.
enum McSCategory : int32_t {
    McSCranes = 1,
    McSCargo = 2,
    McSApemen = 3,
    McSPeople = 4,
};
inline constexpr int32_t McSCategoryCount = 4;
inline constexpr int32_t McSWorkPlaceCapacity = 20;
inline constexpr int32_t McSDepotCrateCapacity = 10;

enum McSWorkKind : uint8_t {
    McSConstruction = 0,
    McSFactoryWork = 1,
    McSLaboratoryWork = 2,
    McSCrateCollecting = 3,
    McSDepositSurvey = 4,
    McSParkingWork = 5,
};

enum McSWorkState : uint8_t {
    McSFree = 0,
    McSGivenJob = 1,
    McSKeptFree = 2,  // its building is to be upgraded in this run
};

// One job that units can be given.
struct McSWorkPlace {
    uint8_t kind = McSConstruction;
    int32_t object = 0;  // the building offering the work: the depot (construction, crates), factory, laboratory
    uint8_t state = McSFree;
    // 1.25 raised to (100 - n) for the item counter n of the item the job serves (McSPriority).
    double priority = 0.0;
    // Construction: the building to finish or upgrade, 0 for a new one; survey: the laboratory whose distance ranks
    // the surveyors; factory, for a fortification's weapon: the fortification.
    int32_t target = 0;
    int32_t item = 0;                                // the strategy item served, 1-based; 0 none
    uint8_t capacity = 0;                            // the work it takes: 3 a crane, 5 a cargo vehicle, 1 a human
    uint8_t filled = 0;                              // the assignment's
    std::array<uint8_t, McSCategoryCount> quotas{};  // the assignment's, one per category
    McIdArray workers;                               // the assignment's
    // Construction and survey: the hex and direction of the new building or of the deposit. Factory: the vehicle to
    // produce as chassis (x), engine (y), control (direction) and weapon (buildingType). Laboratory: the technology
    // to research in x.
    int16_t x = 0;
    int16_t y = 0;
    int16_t direction = 0;
    int16_t buildingType = 0;  // construction for a fortification: the type to build or to upgrade to
};

// An entry of the depot's crate list: a crate hex, the loads it counts for and its key (distance + loads, or
// distance + 14 for a crate expected but not seen).
struct McSDepotCrate {
    int16_t x = 0;
    int16_t y = 0;
    int16_t loads = 0;
    int16_t key = 0;
    friend bool operator==(const McSDepotCrate&, const McSDepotCrate&) = default;
};

// A vehicle (or a fortification's weapon alone) and its cost.
struct McSProduction {
    int16_t chassis = 0;
    int16_t engine = 0;
    int16_t control = 0;
    int16_t weapon = 0;
    int32_t cans = 0;
    int32_t oil = 0;
    int32_t aldurite = 0;
};

// The working values of one run, rebuilt at every run and never saved.
struct McSkirmishRun {
    std::array<std::vector<int32_t>, McSCategoryCount> members;  // category c at members[c - 1], object numbers
    bool apemanSkills = false;                                   // the side has researched the apes' psychology
    int32_t baseNumber = 0;                                      // the base depot's base; 0 none
    bool oilMine = false;
    bool aldurMine = false;
    bool oilPlant = false;  // an oil power plant of the base stands
    int32_t cans = 0;       // available materials, less what earlier items reserved; may become negative
    int32_t oil = 0;
    int32_t aldurite = 0;
    std::vector<McSDepotCrate> depotCrates;  // rising keys, at most 10
    std::vector<McSWorkPlace> workPlaces;    // at most 20, work place w at workPlaces[w - 1]
    McSProduction best;                      // of the last factory search
    int32_t itemCounter = 0;
    // The first unit the assignment gave the crate-collecting job in this run; 0 none.
    int32_t firstCrateWorker = 0;

    const std::vector<int32_t>& Category(int32_t c) const { return members[static_cast<size_t>(c - 1)]; }
};

// 1.25 raised to (100 - n), made by repeated multiplication (division above 100) so that every build gets the same
// bits; 0 once it underflows.
double McSPriority(int32_t n);

// Down the rules' chain of the types that each is upgraded from, to the first type of the chain for the nation.
int32_t McSFirstTypeOfChain(int32_t type, int32_t nation);

// The area a parked vehicle keeps to: its group's parking area, else the player's default one; null when neither is
// an area that exists.
const zorl::McPlace* McSParkingArea(const McSkirmishState& state, const world::tmapobject& vehicle);

// The score of a factory for a vehicle group, or with no group for a fortification's weapons alone; 0 when it
// cannot serve. An idle or held factory walks the weapons and, for each, the chassis, engines and controls in list
// order, counting every step of every loop; a part counts as usable when the factory's side has its technology and
// the factory its extension; the first combination the rules allow whose cost needs no oil without an oil mine and
// no aldurite without an aldurite mine scores 10000 less the count, and fills the production with its cost. A
// producing factory scores 20000 less the count at the combination of its present production, without a cost.
int32_t McSFactoryScore(const world::tbuilding& factory, const McSVehicleGroup* group, const McIntList& weapons,
                        bool oilMine, bool aldurMine, McSProduction& production);

// The planning step: classifies the members, takes the side and nation into the state, refreshes the crate lists,
// prunes the groups' vehicles, builds the work places (keeping the need-crates flag), walks the strategy and cleans
// up. False when no member gives a side: the run ends there.
bool McSkirmishPlan(int32_t slot, McSkirmishRun& run);

// What the planning tells about items it passes over: a building item with a position number outside 1..15, an
// empty or off-map position, or a kind without a position list. None installed: nothing happens.
using SkirmishDiagnosticHook = std::function<void(std::string_view text)>;
SkirmishDiagnosticHook SetSkirmishDiagnosticHook(SkirmishDiagnosticHook hook);

}  // namespace ai
