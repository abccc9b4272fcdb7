/*
 * Holds the shared scratch of the automatic target choice; the start values in ResetAutoChoice
 * repeat those of the definitions, so change both together.
 */
#include "simulation/auto_choice.h"

namespace sim {

char AutoChoiceLetter = ' ';
world::ObjectRef AutoChoiceObject;
int32_t AutoChoiceValue = 1000;
int32_t AutoAttackCost = 1000;
world::ObjectRef AutoAttackObject;
int32_t WorkRadius = 0;
int32_t AttackRadius = 0;

void ResetAutoChoice() {
    AutoChoiceLetter = ' ';
    AutoChoiceObject = nullptr;
    AutoChoiceValue = 1000;
    AutoAttackCost = 1000;
    AutoAttackObject = nullptr;
    WorkRadius = 0;
    AttackRadius = 0;
}

}  // namespace sim
