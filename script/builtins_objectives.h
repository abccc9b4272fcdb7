// The built-ins that tell the player what to do: the mission objectives, changed by sections of the mission text
// list, and the hints of the campaigns' hint file.
//
// An objectives section is the line "# " + its name and the lines after it up to a line "#": "ADD " + a type word
// (MAIN or PRIMARY, SECONDARY, ALTERNATIVE, OPTIONALY or OPTIONAL) + a blank + the key, followed by the line of the
// objective's text; "OUT " + key strikes the objective out; "CHG " + key, followed by a line, gives it that text;
// "DEL " + key removes it; "DND" keeps the change from opening the objectives window. Words and keys are compared in
// capitals. A hint is the line "<campaign prefix><NN> HINT X <name>" of the hint file and the lines after it up to
// "---". Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorl {

// Applies the objectives section called `name` of the mission text list; false when the list has no such section.
// A type word that is none of the above is reported as a fault and gives an objective of type 0. The reading stops
// at the end of the list, also where an ADD or CHG line lacks its following line.
bool ChangeMissionObjectives(std::string_view name);

// What showing a hint came to.
enum class HintOutcome { NotCampaign, NotFound, Unfinished, Shown };

// Shows the running campaign mission's hint `name` with the hint kind given: on the screen through `AddHint` until
// removed, and in the message log after text 379 and ": ". A hint whose key no line of the hint file holds is
// reported as the fault "Hint not found: " + key; a hint that the file ends inside, or whose references lead round
// in a circle, shows nothing.
HintOutcome ShowMissionHint(std::string_view name, int32_t kind);

// Puts the handlers of this family in the game's table.
void InstallObjectiveBuiltins();

}  // namespace zorl
