#include "script/objectives.h"

#include <algorithm>
#include <utility>

namespace zorl {

std::vector<ObjectiveLine> ObjectiveList;
std::vector<std::string> ObjectivesDisplay;

namespace {

std::string_view ObjectiveHeading(int32_t type) {
    switch (type) {
        case ObjectiveType::Main: return "TMain Objectives:";
        case ObjectiveType::Optional: return "TOptional Objectives:";
        case ObjectiveType::Secondary: return "TSecondary Objectives:";
        default: return {};
    }
}

}  // namespace

void AddObjective(std::string text, const tobjective_params& params) {
    const auto place = std::find_if(ObjectiveList.begin(), ObjectiveList.end(),
                                    [&](const ObjectiveLine& line) { return line.params.type > params.type; });
    ObjectiveList.insert(place, ObjectiveLine{std::move(text), params});
}

void RebuildObjectivesDisplay() {
    ObjectivesDisplay.clear();
    int32_t type = ObjectiveType::Unknown;
    for (const ObjectiveLine& line : ObjectiveList) {
        if (line.params.type != type) {
            type = line.params.type;
            const std::string_view heading = ObjectiveHeading(type);
            if (!heading.empty()) ObjectivesDisplay.emplace_back(heading);
        }
        ObjectivesDisplay.push_back(std::string(1, line.params.state) + line.text);
    }
}

}  // namespace zorl
