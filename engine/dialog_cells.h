// The dialog line that plays: what the dialog player records when a unit starts to speak a line, for the subtitles
// and the talking portrait of the game view. Display state, kept by no table of game state. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The sound id of the line that plays; -1 none.
extern int32_t DialogSoundId;
// The object number of the speaker.
extern int32_t DialogSpeaker;
// The line's text, cleaned of its markup.
extern std::u16string DialogText;
// The line is spoken over the radio.
extern bool DialogIsRadio;
// Whether the subtitle display has shown the line; a new line clears it.
extern bool DialogSubtitleShown;
// The object number of the speaker of the last line started with the mark; 0 none.
extern int32_t MarkedDialogSpeaker;

}  // namespace engine
