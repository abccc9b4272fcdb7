/*
 * Fills two name-keyed tables from text files of the game pack and answers lookups in them. Both
 * loaders pull their lines through UITextReader, so a malformed number line ends the load with an
 * error. Records stored before such an error remain, since each goes into its map as soon as it is
 * complete. The colour loader ends by handing the engine a lookup function over the same map, so
 * later loads and resets show through it without installing it again.
 */
#include "shell/ui_tables.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display_cells.h"
#include "platform/error.h"
#include "platform/text.h"
#include "shell/ui_text_reader.h"

namespace shell {
namespace {

struct FoldedNameLess {
    bool operator()(const std::string& a, const std::string& b) const { return platform::CompareFolded(a, b) < 0; }
};

std::map<std::string, std::unique_ptr<UIParam>, FoldedNameLess> uiParamRecords;
std::map<std::string, engine::TColorParam, FoldedNameLess> uiColorRecords;

// The entries a rectangle given for an index is copied to, besides its own.
std::vector<int> UIParamCopyTargets(int index) {
    // Copies are made in file order, so a specific block has to follow the general one: index 1
    // fills 2 to 9 and a later block for 5 replaces its copy, while the reverse order loses the
    // rectangle given for 5.
    switch (index) {
        case 1: return {2, 3, 4, 5, 6, 7, 8, 9};
        case 2: return {5, 8};
        case 3: return {6, 9};
        case 4: return {5, 6};
        default: return {};
    }
}

std::optional<engine::TColorParam> LookUpUIColorForFonts(std::string_view name) {
    const engine::TColorParam* param = FindUIColor(name);
    if (!param) return std::nullopt;
    return *param;
}

}  // namespace

void LoadUIParams() {
    UITextReader reader(UIParamsFileName);
    while (!reader.AtEnd()) {
        const std::string name = TrimUILine(reader.Line());
        if (name.empty()) continue;
        UIParam fresh;
        fresh.count = reader.Numbers(1, "the entry count of \"" + name + "\"")[0];
        for (int32_t n = 0; n < fresh.count; ++n) {
            const int32_t index = reader.Numbers(1, "an interface index of \"" + name + "\"")[0];
            const std::vector<int32_t> r = reader.Numbers(4, "x, y, width and height of \"" + name + "\"");
            // Checked only after both lines are read, so a block with an index outside 0 to 9 is
            // skipped whole and the next block still starts at the right line.
            if (index < 0 || index >= UIParamEntries) continue;
            // The rectangle is copied; the targets keep their own given-in-file flags.
            for (int target : UIParamCopyTargets(index)) {
                UIParamEntry& e = fresh.entries[target];
                e.x = r[0], e.y = r[1], e.width = r[2], e.height = r[3];
            }
            fresh.entries[index] = {r[0], r[1], r[2], r[3], 1};
        }
        std::unique_ptr<UIParam>& record = uiParamRecords[name];
        if (!record) record = std::make_unique<UIParam>();
        *record = fresh;
    }
}

UIParam& GetUIParam(std::string_view name) {
    const auto found = uiParamRecords.find(std::string(name));
    if (found == uiParamRecords.end()) throw platform::Error("Unknown UI parameter \"" + std::string(name) + "\"");
    return *found->second;
}

void LoadUIColors() {
    UITextReader reader(UIColorsFileName);
    for (int n = 0; n < UIColorsLeadingLines; ++n) reader.Numbers(4, "four integers");
    while (!reader.AtEnd()) {
        const std::string name = TrimUILine(reader.Line());
        if (name.empty()) continue;
        engine::TColorParam param;
        const std::vector<int32_t> colours = reader.Numbers(4, "the four colours of \"" + name + "\"");
        // The file's order is "Amer", "Rus", "Arab", "Alien"; the record's starts with "Alien".
        param.colours = {colours[3], colours[0], colours[1], colours[2]};
        static constexpr std::array<int, 4> fontColumns = {1, 2, 3, 0};
        for (int column : fontColumns) {
            if (reader.AtEnd()) reader.Fail(reader.LineNumber() + 1, "a font name of \"" + name + "\"");
            const std::string line = reader.Line();
            // The first and last characters are dropped whatever they are; a line too short to
            // hold both gives an empty font name.
            param.fontNames[column] = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        }
        uiColorRecords[name] = std::move(param);
    }
    engine::SetColorLookupHook(&LookUpUIColorForFonts);
}

const engine::TColorParam* FindUIColor(std::string_view name) {
    const auto found = uiColorRecords.find(std::string(name));
    // std::map keeps its nodes in place, so the pointer survives further loads, which assign into
    // the same record, and ends with ResetUITables.
    return found == uiColorRecords.end() ? nullptr : &found->second;
}

int32_t GetUIColor(std::string_view name) {
    const engine::TColorParam* param = FindUIColor(name);
    if (!param) throw platform::Error("Unknown color: \"" + std::string(name) + "\"");
    const int32_t index = engine::InterfaceIndex;
    // Adding 3 before the second remainder keeps the result in 0 to 2 for negative indexes too:
    // index 6 gives 5 % 3 = 2 and colours[3], index -1 gives -2 + 3 = 1 and colours[2].
    return index == 0 ? param->colours[0] : param->colours[1 + ((index - 1) % 3 + 3) % 3];
}

void ResetUITables() {
    uiParamRecords.clear();
    uiColorRecords.clear();
}

}  // namespace shell
