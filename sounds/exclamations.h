// The units' voice exclamations: a unit answers when it is selected or ordered and calls out when something happens
// to it. Game code reports the event by category and code; the event becomes one exclamation of the rules
// (world::Exclamations), said in the speaker's voice (world::VoiceItems) as a dialogue line of its engine slot.
//
// An exclamation is only heard on this machine: what a unit says depends on this machine's side, its selection and
// its sounds. Every draw of the choice, of the occupant who answers and of the variant said comes from the
// machine-local random stream, never from a stream of the game, so the machines of one game never part over it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "world/object_records.h"

namespace engine {

// The voice numbers that only speak when the exclamation is forced.
inline constexpr int32_t MutedVoiceA = 101;
inline constexpr int32_t MutedVoiceB = 201;
// The first game tick on which units speak.
inline constexpr int32_t FirstSpeakingTick = 10;
// A human speaks of its own accord only above these lives.
inline constexpr int32_t SpeakingLives = 250;
// The prefix of the exclamation texts' keys: "EX_" + the file name.
inline constexpr std::string_view ExclamationTextPrefix = "EX_";

// What an event says: the exclamation, the object it is said for (PlayExclamation finds the voice) and whether it is
// forced.
struct ExclamationChoice {
    int32_t number = 0;
    world::tmapobject* speaker = nullptr;
    bool forced = false;
    bool operator==(const ExclamationChoice&) const = default;
};

// The exclamation of an event, by category 0..9 and code, for `object` (not nil); none for an event that says
// nothing. The object is free to speak when it is no human, or a human above 250 lives that does not sleep.
//   0  selected (free): a human whose first order is "%", "&", "A" or "|" 2; another human 1 outside, 3 inside a
//      vehicle, 5 inside a building; a remote-controlled vehicle 4 by its operator; a driven vehicle 3 by its
//      driver; a building 5 by one of its occupants drawn at random
//   1  ordered (alive, and free without orders, or with one order only, or code 2): by the order letter `letter`:
//      "*", "A", "p", "|" 9 forced; "B" 10; "M", "a" 7; "T" 13; "i" 12; "l" 11; any other 6
//   2  (free) code 3 without orders 16 at a chance of 30 in 100; codes 4, 5, 6, 8, 9, 10, 11, 12, 13, 14 give 24,
//      26, 25, 28, 27, 20, 20, 23, 21, 22 forced; 15 gives 18; 16 at a chance of 30 in 100 gives 17
//   3  (free) 8
//   4  (free human) by class 1, 5, 8, 9, other: 30, 31, 33, 32, 29 forced
//   5  (free human) codes 20, 21, 22, 23: 44, 46, 45, 47 forced
//   6  (free) codes 24, 25, 26, 27, 28: 41, 40, 39, 43, 42 forced
//   7  (free or forced) code 3 34 forced; a human's codes 17, 18, 19: 35, 36, 37 forced
//   8  (free and alive) 15, on the ticks when (tick + number) mod 30 = 0, at a chance of 50 in 100
//   9  (free) code 29 48 forced, when forced or at (tick + 34 x number) mod 35 = 0 with a chance of 10 in 100;
//      30 49 forced; 31 50 forced, when forced or at (tick + number) mod 140 = 0 with 40 in 100; 32, 33: 51, 52
//      forced, when forced or at (tick + 34 x number) mod 350 = 0 with 40 in 100; 34 38, when forced or at
//      (tick + 34 x number) mod 525 = 0 with 2 in 100; 35 53 forced
// A chance is drawn only where the conditions before it hold.
std::optional<ExclamationChoice> ChooseExclamation(int32_t category, world::tmapobject& object, int32_t code,
                                                   int32_t letter, bool forced);

// Reports an event (ChooseExclamation) and plays what it says (PlayExclamation). Nothing is said while a game state
// is being loaded; while an object is being created, unless the damage's priority call is on; while exclamations are
// off; while the scripts' stop_talking or ingame_video is set and video exclamations are off; before tick 10; while
// the marked dialogue speaker's line plays; without an object; for a human whose class type is outside 1..6; and,
// but in category 8, for a human whose own line still plays.
void SayExclamation(int32_t category, world::tmapobject* object, int32_t code, int32_t letter, bool forced);

// Says exclamation `number` for the object: the object itself, a vehicle's driver or else its remote operator speaks,
// if that is a human, and one of voice 101 or 201 only when forced. The speech is heard for a speaker of the player's
// side (other than nature) or for an exclamation with the ENEMY flag (the one said after a redirection); with a file,
// its text ("EX_" + the file name) is said, as a subtitle for a DISPLAY exclamation while no dialogue line plays, and
// written to the console as the speaker's name + ": " + text for a LOG exclamation.
void PlayExclamation(int32_t number, world::tmapobject* object, bool forced);

// The variant of exclamation `number` said: with one variant 1; with two 1 or 2 (67 and 33 in 100); with three 1, 2
// or 3 (50, 33 and 17 in 100); 0 for any other count (and for a number outside the table).
int32_t PickExclamationVariant(int32_t number);

// The file an exclamation is said from in a voice, and the exclamation said (another one after a redirection).
struct ExclamationFile {
    std::string name;  // empty for none
    int32_t number = 0;
    bool operator==(const ExclamationFile&) const = default;
};
// The name of the voice (VoiceName) + the variant (PickExclamationVariant): the first pair of the variant for the
// voice gives the exclamation's own name, or redirects to exclamation r (1 to the rules' count), whose own variant is
// drawn and whose pair at the same position must not redirect again. The file name is name + "-" + voice name +
// "-" + variant. None for a voice without a name, a variant 0, a voice without a pair and a redirection that fails.
ExclamationFile ExclamationFileName(int32_t number, int32_t voice);

// The name of the first entry of the voice table for the voice number; empty when there is none.
std::string VoiceName(int32_t voice);

// The folder of a nation's exclamations below the language's dialogue folder: "AM\Exclamations\" for nations 1 and 2,
// "RU\Exclamations\" for 3, "Nature\" for any other.
std::string_view ExclamationFolder(int32_t nation);

// Says the file as the speaker's line, unless the scripts' stop_talking is set or the speaker is no human: the line
// still playing stops at once; "Dialogs" + language + the nation's folder + file + ".wav" plays once, not positioned
// at the speech volume for the player's side and at the speaker at the effects volume for others; without that file
// (or for "?") a timed id of 70 ms a character of the text + 1000 ms stands in. The id goes into the engine slot;
// with `subtitle` the dialogue record takes the line; the marked dialogue speaker is cleared.
void PlayExclamationSound(world::tmapobject& speaker, std::string_view file, std::u16string_view text, bool subtitle);

}  // namespace engine
