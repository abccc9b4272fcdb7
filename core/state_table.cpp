#include "core/state_table.h"

namespace core {

void ResetCells(std::span<const StateCell> cells) {
    for (const StateCell& cell : cells) {
        if (cell.reset != nullptr) cell.reset();
    }
}

void HashCells(StateHasher& hasher, std::span<const StateCell> cells) {
    for (const StateCell& cell : cells) {
        if (!cell.hashed || cell.hash == nullptr) continue;
        hasher.Add(cell.name);
        cell.hash(hasher);
    }
}

}  // namespace core
