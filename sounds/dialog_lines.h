// The spoken lines of the mission dialogues: a line plays as its speaker's engine-slot sound and becomes the dialogue
// record (engine/dialog_cells.h) that the subtitle display reads. A line's voice is the file "Dialogs" + the language
// folder + the line's name + ".wav" of the sound pack; a line without one still lasts as long as its text takes to
// read, so the scripts that wait for it keep their pace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "world/object_records.h"

namespace engine {

// The name of a line that has no voice.
inline constexpr std::string_view SilentLineName = "?";
inline constexpr std::string_view RadioSoundName = "Effects\\People\\Radio.wav";
// How long a line without a voice lasts: so much a character of its text, and a second more.
inline constexpr int32_t SilentLineMsPerCharacter = 70;
inline constexpr int32_t SilentLineExtraMs = 1000;

// The voice file of a line's name.
std::string DialogFileName(std::string_view name);

// The line `name` with the subtitle `text` as the speaker's: the speaker's line still playing stops at once; the
// voice plays once, not positioned, at the speech volume, or, for "?", a name without a voice file or a name refused
// as a data name, a timed id of 70 ms a character of the text + 1000 ms stands in. The id goes into the speaker's
// engine slot and the dialogue record: speaker, cleaned text, the shown flag cleared and, with `mark`, the speaker
// marked. The id.
int32_t PlayDialogLine(world::tmapobject& speaker, std::string_view name, std::u16string_view text, bool mark);
// The radio's crackle, at the speech volume, before a line whose name is not "?" and whose voice file exists.
void PlayRadioSound(std::string_view name);
// Stops the line of the dialogue record at once, when there is one.
void StopDialogLine();

// The text as the subtitle and the message log show it:
// 1. repeatedly, the first "(" or "[" with its closing ")" or "]" (inner brackets of either kind pair up inside) is
//    replaced by one blank; an opening bracket that is never closed ends this step;
// 2. every "***" becomes one blank;
// 3. leading and trailing blanks go and runs of blanks become one.
std::u16string CleanDialogText(std::u16string_view text);

}  // namespace engine
