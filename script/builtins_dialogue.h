// The built-ins through which characters speak and the player is asked: the spoken lines and questions that a script
// names by identifier in the mission text list, their speech files, the message log entries they write, and the
// query dialog.
//
// A spoken line is the line "$ " + identifier followed by the text (its first two characters dropped); a question
// is "? " + identifier, the caption line and the option lines (each without its first two characters), up to a line
// that begins with "?". Identifiers are compared without regard to letter case. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorl {

// The two-letter folder of a campaign's speech files (1 "Am", 2 "Ar", 3 "Ru", 4 "Ap"), empty for any other.
std::string_view CampaignSpeechFolder(int32_t campaign);

// The body of the speaking built-ins: the handle of the line's sound, or -1 when none was started.
//
// Unit 0 says nothing. A unit above 0 must be a human, and unless `force` is set awake and either above 250 lives
// or stimulated. With no line "$ " + identifier nothing happens. Unless the dialogue is being skipped, and only in a
// campaign mission, the line's speech plays from the stem folder + "\" + NN + "\" + NN + "_" + the identifier less
// its first character (NN the mission number, two digits at least): for unit -1 the file "Dialogs" + the language
// suffix + stem + ".wav" as a plain sound (the result stays -1); for a unit, with `radio` the radio sound first,
// then the line itself, whose handle is the result. A stem or file name that is not a safe data name plays
// nothing. For a unit the message log then receives a separator and "<character name>: " + the cleaned text, also
// when nothing played. The face and name flags are kept for the callers' sake and change nothing.
int32_t SayDialogue(int32_t unit, std::string_view identifier, bool face, bool force, bool radio, bool name);

// A question of the mission text list.
struct QuestionBlock {
    std::u16string caption;
    std::vector<std::u16string> options;
};
// The question "? " + identifier; false when the list has none. The block stops at the end of the list; an option
// line of two characters or less is an option with empty text, and an option whose text begins with "?" is the last.
bool FindQuestion(std::string_view identifier, QuestionBlock& question);

// Shows the caption with one button per option (Escape not allowed, save what the dialog allows with one button),
// and writes the question to the message log: a separator, the caption, then each option as " * " + option for the
// one chosen and " - " + option for the others. The index the dialog returned.
int32_t AskQuestion(const std::u16string& caption, const std::vector<std::u16string>& options);

// Puts the handlers of this family in the game's table.
void InstallDialogueBuiltins();

}  // namespace zorl
