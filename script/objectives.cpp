/*
 * Keeps the mission objectives sorted by type and flattens them into the lines the objectives
 * window shows. RebuildObjectivesDisplay relies on the order AddObjective keeps to put one heading
 * over each type, and a change to the list reaches the display only through a rebuild.
 */
#include "script/objectives.h"

#include <algorithm>
#include <utility>

#include "core/text_table.h"
#include "platform/text.h"

namespace zorl {

std::vector<ObjectiveLine> ObjectiveList;
std::vector<std::string> ObjectivesDisplay;

namespace {

struct ObjectiveHeadingText {
    int32_t textNumber;
    std::string_view fallback;  // when the text table lacks the text
};

// The heading line of a type, empty for a type without one.
std::string ObjectiveHeading(int32_t type) {
    ObjectiveHeadingText heading{};
    switch (type) {
        case ObjectiveType::Main: heading = {625, "Main Objectives:"}; break;
        case ObjectiveType::Optional: heading = {627, "Optional Objectives:"}; break;
        case ObjectiveType::Secondary: heading = {626, "Secondary Objectives:"}; break;
        default: return {};
    }
    const std::u16string text = core::GetText(heading.textNumber);
    return "T" + (text.empty() ? std::string(heading.fallback) : platform::Utf16ToUtf8(text));
}

}  // namespace

void AddObjective(std::string text, const tobjective_params& params) {
    // The strict comparison puts a new objective behind those of its own type: with types 1, 1, 3
    // in the list, another 1 goes in at index 2.
    const auto place = std::find_if(ObjectiveList.begin(), ObjectiveList.end(),
                                    [&](const ObjectiveLine& line) { return line.params.type > params.type; });
    ObjectiveList.insert(place, ObjectiveLine{std::move(text), params});
}

void RebuildObjectivesDisplay() {
    ObjectivesDisplay.clear();
    int32_t type = ObjectiveType::Unknown;
    for (ObjectiveLine& line : ObjectiveList) {
        if (line.params.type != type) {
            type = line.params.type;
            std::string heading = ObjectiveHeading(type);
            if (!heading.empty()) ObjectivesDisplay.push_back(std::move(heading));
        }
        ObjectivesDisplay.push_back(std::string(1, line.params.state) + line.text);
        // Done after the line is built, so 'N' is shown by one rebuild and 'O' by the next.
        if (line.params.state == ObjectiveNew) line.params.state = ObjectiveOld;
    }
}

}  // namespace zorl
