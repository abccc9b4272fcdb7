// The skirmish player as mission scripts create and configure it, on the group tasks' small world, with the state
// read back as short texts: a strategy item as "type/kind/value/count/position", a position list as its entries up to
// the last one in use.
#pragma once

#include <string>
#include <vector>

#include "ai/skirmish_player.h"
#include "ai/tests/task_fixture.h"

namespace ai {

class SkirmishTest : public TaskTest {
protected:
    static std::string U(const world::tmapobject& unit) { return std::to_string(unit.id); }
    // Runs the handlers and the starting block; the first task made is 256. Gives the script's log.
    std::vector<std::string> Script(const std::string& body, const std::string& handlers = "") {
        Run(handlers + "starting begin " + body + " end;");
        return TakeLog();
    }
    static McSkirmishState& State(int32_t handle = 256) { return *McSkirmishStateOf(handle % McHandleStep); }

    static std::string StrategyText(const McSkirmishState& state) {
        std::string text;
        for (const McSStrategyItem& i : state.strategy) {
            if (!text.empty()) text += ' ';
            text += std::to_string(i.type) + "/" + std::to_string(i.kind) + "/" + std::to_string(i.value) + "/" +
                    std::to_string(i.count) + "/" + std::to_string(i.position);
        }
        return text;
    }
    // The lists in use, "l:x,y,d x,y,d; ...", each up to its last entry in use.
    static std::string PositionsText(const McSkirmishState& state) {
        std::string text;
        for (size_t l = 0; l < state.positions.size(); ++l) {
            const auto& entries = state.positions[l];
            size_t last = 0;
            for (size_t e = 0; e < entries.size(); ++e) {
                if (!entries[e].Empty()) last = e + 1;
            }
            if (last == 0) continue;
            if (!text.empty()) text += "; ";
            text += std::to_string(l + 1) + ":";
            for (size_t e = 0; e < last; ++e) {
                const McSPosition& p = entries[e];
                text += (e > 0 ? " " : "") + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
                        std::to_string(p.direction);
            }
        }
        return text;
    }
    static std::vector<int32_t> Ids(const McIdArray& array) {
        return {array.ids.begin(), array.ids.begin() + array.count};
    }
};

}  // namespace ai
