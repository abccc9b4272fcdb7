/*
 * Holds both editions' values as constant tables and an atomic pointer to the one in use.
 * SetEdition only swaps the pointer, so a reference from CurrentEdition stays valid but keeps
 * showing the edition it was taken from.
 */
#include "core/edition.h"

#include <atomic>

namespace core {
namespace {

// The cell values depend on each other in both tables: halfWidth is columnStep / 2 (9), cornerTip
// is cellHeight / 2 (8), and rowStep is cellHeight - cornerRise (16 - 4 = 12).
constexpr EditionConstants SmallEdition{
    .kind = EditionKind::Small,
    .name = "small",
    .small = true,
    .cellWidth = 18,
    .cellHeight = 16,
    .columnStep = 18,
    .rowStep = 12,
    .halfWidth = 9,
    .cornerRise = 4,
    .cornerTip = 8,
    .graphicsSuffix = "_small",
    .cursorHotSpot = 22,
    .multiTurretLift = 3,
    .craneDrop = 26,
    .swayPeriod = 26,
};

constexpr EditionConstants FullEdition{
    .kind = EditionKind::Full,
    .name = "full",
    .small = false,
    .cellWidth = 28,
    .cellHeight = 24,
    .columnStep = 28,
    .rowStep = 18,
    .halfWidth = 14,
    .cornerRise = 6,
    .cornerTip = 12,
    .graphicsSuffix = "",
    .cursorHotSpot = 17,
    .multiTurretLift = 5,
    .craneDrop = 40,
    .swayPeriod = 40,
};

// Atomic, so that a thread reading the constants never sees a torn switch.
std::atomic<const EditionConstants*> current{&SmallEdition};

}  // namespace

const EditionConstants& EditionConstantsOf(EditionKind kind) {
    return kind == EditionKind::Full ? FullEdition : SmallEdition;
}

const EditionConstants& CurrentEdition() {
    return *current.load(std::memory_order_acquire);
}

void SetEdition(EditionKind kind) {
    current.store(&EditionConstantsOf(kind), std::memory_order_release);
}

void ResetEdition() {
    SetEdition(EditionKind::Small);
}

}  // namespace core
