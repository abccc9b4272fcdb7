// The base task McBase (kind 1): it builds a base from a script's plan, a list of building jobs (kind, column, row,
// direction) and a list of technologies. Every tick it keeps a chain of running jobs, gives its engineers and cranes
// build, help-build and repair orders, has finished buildings upgraded to the wanted kind, and has its scientists
// staff the laboratories that research the wanted technologies. It ends when nothing is left to do, unless it is
// told to continue. The plan and the running jobs are saved. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"

namespace ai {

// mc_base_cont: the task stays when nothing is left to do.
inline constexpr int32_t McBaseCont = 1;
inline constexpr int32_t McBaseWorkers = 8;

// One running job.
struct McBaseJob {
    enum : int32_t { Build = 0, Research = 1 };
    int32_t kind = Build;
    std::array<int16_t, McBaseWorkers> workers{};  // unit numbers; 0 a free place
    int32_t buildingOrLab = 0;                     // build: the building kind; research: the lab's number, 0 none
    int32_t columnOrTech = 0;                      // build: the column; research: the technology
    int32_t row = 0;
    int32_t direction = -1;  // -1 any
};

struct McBaseState final : McKindState {
    std::vector<McBaseJob> jobs;  // the chain, in order

    void Hash(core::StateHasher& hasher) const override;
};

// The base state of the slot, or null when the slot holds no base task.
McBaseState* McBaseStateOf(int32_t slot);
// The creation's set-up: no running jobs.
void McClearBaseJobs(int32_t slot);
// The task's step.
void McBaseTick(int32_t slot);
// A unit left the task: it leaves the worker places of every running job.
void McBaseForgetUnit(int32_t slot, int32_t unit);
// The block between SPECS and END_OF_SPECS: the plan and the running jobs.
void McBaseSave(int32_t slot, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS; without saved running jobs they are made anew at the first step.
void McBaseLoad(int32_t slot, flow::GsReader& in);

// Puts the base task's calls into its row of the kind table.
void InstallMcBaseRow(McKindRow& row);

}  // namespace ai
