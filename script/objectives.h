// The mission objectives: the objective list the scripts change, in display order (ordered by type), each line with
// its record, and the display list rebuilt from it, which the objectives window shows. Texts are UTF-8. Both lists
// are in the script system's table of game state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorl {

struct ObjectiveType {
    enum : int32_t { Unknown = 0, Main = 1, Optional = 2, Secondary = 3 };
};

// The states of an objective: new, old, struck out.
inline constexpr char ObjectiveNew = 'N';
inline constexpr char ObjectiveOld = 'O';
inline constexpr char ObjectiveStruck = 'X';

struct tobjective_params {
    int32_t type = ObjectiveType::Unknown;
    char state = ObjectiveOld;
    std::string key;
    friend bool operator==(const tobjective_params&, const tobjective_params&) = default;
};

struct ObjectiveLine {
    std::string text;
    tobjective_params params;
    friend bool operator==(const ObjectiveLine&, const ObjectiveLine&) = default;
};

extern std::vector<ObjectiveLine> ObjectiveList;
extern std::vector<std::string> ObjectivesDisplay;

// Puts the objective in front of the first one of a greater type (at the end when there is none).
void AddObjective(std::string text, const tobjective_params& params);

// Rebuilds ObjectivesDisplay from ObjectiveList: a heading wherever the type changes from the one before (the
// first compared with type 0) and the type has one ("T" + text 625 main, 627 optional, 626 secondary; while the
// text table lacks the text, "TMain Objectives:", "TOptional Objectives:", "TSecondary Objectives:"), then each
// objective as its state character followed by its text. A new objective is old once it has been listed.
void RebuildObjectivesDisplay();

}  // namespace zorl
