/*
 * Defines the playing dialog line's shared state, starting with no line recorded.
 */
#include "engine/dialog_cells.h"

namespace engine {

int32_t DialogSoundId = -1;
int32_t DialogSpeaker = 0;
std::u16string DialogText;
bool DialogIsRadio = false;
bool DialogSubtitleShown = false;
int32_t MarkedDialogSpeaker = 0;

}  // namespace engine
