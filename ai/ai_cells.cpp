/*
 * Lists the task table and the comparison weights as hashed state cells, each pairing the call
 * that resets it with the call that hashes it.
 */
#include "ai/ai_cells.h"

#include "ai/task_records.h"
#include "ai/task_table.h"

namespace ai {

namespace {

void ResetWeights() {
    McWeights = McWeightTable{};
}

void HashWeights(core::StateHasher& h) {
    h.Add(McWeights.w1, McWeights.w2);
}

constexpr core::StateCell GroupTaskCells[] = {
    {"McTaskTable", core::Hashed, McClearAll, HashTaskTable},
    {"McWeights", core::Hashed, ResetWeights, HashWeights},
};

}  // namespace

std::span<const core::StateCell> GroupTaskStateCells() {
    return GroupTaskCells;
}

}  // namespace ai
