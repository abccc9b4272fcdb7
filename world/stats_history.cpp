#include "world/stats_history.h"

namespace world {

std::array<std::unique_ptr<StatsList>, 9> StatsHistory;

void ClearStatsHistory() {
    for (std::unique_ptr<StatsList>& list : StatsHistory) {
        if (list == nullptr) {
            list = std::make_unique<StatsList>();
        } else {
            list->clear();
        }
    }
}

void AddStatsEvent(int32_t kind, int32_t side, int32_t value) {
    if (side < 0 || side >= static_cast<int32_t>(StatsHistory.size())) return;
    StatsList* list = StatsHistory[static_cast<size_t>(side)].get();
    if (list == nullptr || list->empty()) return;
    StatsSample& open = list->back();
    if (open.events == nullptr) open.events = std::make_unique<std::vector<StatsEvent>>();
    open.events->push_back({static_cast<uint8_t>(kind), static_cast<uint8_t>(value & 0xFF)});
}

}  // namespace world
