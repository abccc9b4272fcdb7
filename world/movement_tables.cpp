#include "world/movement_tables.h"

#include <utility>

#include "platform/rounding.h"

namespace world {

FootSpeedTable FootSpeed{};
VehicleSpeedTable VehicleSpeed{};

namespace {

// The direction of a move relative to the slope it crosses: 0 straight up, 3 straight down, 1 and 2 across (a move
// to either side of the slope line counts alike).
int32_t RelativeSlopeDirection(int32_t move, int32_t slope) {
    const int32_t b = (move - slope + 6) % 6;
    return b == 4 ? 2 : b == 5 ? 1 : b;
}

}  // namespace

namespace {

void FillMovementTables() {
    FootSpeed = {};
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t r = 0; r <= 6; ++r) {
            for (int32_t k = 0; k < 6; ++k) {
                const int32_t b = RelativeSlopeDirection(i, k);
                auto& block = FootSpeed[i][8 * r + k];
                for (int32_t m = 0; m < 4; ++m) {
                    for (int32_t l = 0; l < 16; ++l) {
                        const double cover = CoverBase[l] + m * (CoverTop[l] - CoverBase[l]) / 3.0;
                        const double cost = cover * SlopeFactor[r][b] / 10.0 * 0.25;
                        block[16 * m + l] = static_cast<int16_t>(platform::RoundHalfEven(cost));
                    }
                }
                block[ImpassableGroundValue] = 0;
            }
        }
    }
    VehicleSpeed = {};
    for (int32_t t = 1; t < VehicleMovementTypes; ++t) {
        for (int32_t j = 0; j <= 18; ++j) {
            for (int32_t k = 1; k <= 20; ++k) {
                const double cost = VehicleClassSpeed[t][j] * 0.25 * k / 4.0;
                VehicleSpeed[t][64 * j + k] = static_cast<int16_t>(platform::RoundHalfEven(cost));
            }
        }
        VehicleSpeed[t][ImpassableMoveIndex] = 0;
    }
}

}  // namespace

void ComputeMovementTables() {
    // Computed once: a reset of the world only copies them back.
    static const auto* const built = [] {
        FillMovementTables();
        return new std::pair<FootSpeedTable, VehicleSpeedTable>(FootSpeed, VehicleSpeed);
    }();
    FootSpeed = built->first;
    VehicleSpeed = built->second;
}

void InitMovementTables() {
    ComputeMovementTables();
}

uint16_t StepTicks(int32_t speed, int32_t cost) {
    const auto s = static_cast<uint16_t>(speed);
    if (s == 0) return 65535;
    const auto scaled = static_cast<uint16_t>(7 * cost - 1);
    return static_cast<uint16_t>(scaled / s + 1);
}

}  // namespace world
