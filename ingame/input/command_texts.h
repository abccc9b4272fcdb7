// The player's command texts: every order the player gives, and the side options all machines of a game must agree
// on, written as one command text each and posted with sim::PostCommand (the local queue in a single-player game,
// the network in a multiplayer one). Every text goes through the one writer, sim::FormatCommandText, and stays a
// byte string: the codes 130..154 remain single bytes. The builders keep no state: they read the tick, the selection
// and the input bytes when they post, and post nothing for an empty unit list. Main thread only.
//
// A unit list holds at most 40 units. The builders that order the whole selection post one text per 40 units, all
// with the same tick, mark and fields; those that order the first 40 post the first text only.
#pragma once

#include <cstdint>
#include <vector>

#include "ingame/input/input_state.h"
#include "world/object_records.h"

namespace ingame {

// ---- Codes of the player's commands (the interpreter's letters).
// Commands of the icons and keys that take no parameter, sent to the selection.
inline constexpr uint8_t CodeStop = 'S';
inline constexpr uint8_t CodeFree = 'F';
inline constexpr uint8_t CodeHold = 'H';
inline constexpr uint8_t CodeWalk = 'W';
inline constexpr uint8_t CodeCrawl = 'C';
inline constexpr uint8_t CodeFireRemoteCharges = '*';
inline constexpr uint8_t CodeLeaveVehicle = 'U';
inline constexpr uint8_t CodeSelfDestruct = 'K';
inline constexpr uint8_t CodeUnloadCargo = 'J';  // also puts down what is carried
inline constexpr uint8_t CodeLeaveBuilding = 'u';
inline constexpr uint8_t CodeEverybodyOut = 144;
inline constexpr uint8_t CodeSabre = 'z';
inline constexpr uint8_t CodeCarabine = 'Z';
inline constexpr uint8_t CodeRebuildToBunker = '2';
inline constexpr uint8_t CodeRebuildToTurret = '3';
inline constexpr uint8_t CodeStopTransport = 'y';
inline constexpr uint8_t CodePauseAction = '_';  // pauses or resumes
inline constexpr uint8_t CodeCancelAction = 'x';
inline constexpr uint8_t CodeBecomeInvisible = 'I';
inline constexpr uint8_t CodePatrol = '~';
inline constexpr uint8_t CodeMaintenance = 141;
inline constexpr uint8_t CodeUnlink = 'n';
// Commands with parameters.
inline constexpr uint8_t CodeMove = 'M';
inline constexpr uint8_t CodeBuild = 'B';
inline constexpr uint8_t CodeBuildKind = 'b';  // kind 0 upgrades a building; a laboratory kind turns a laboratory
inline constexpr uint8_t CodeProfession = 'P';
inline constexpr uint8_t CodeConstructVehicle = 'j';
inline constexpr uint8_t CodeResearch = 'i';
inline constexpr uint8_t CodePlaceCharge = 'p';
inline constexpr uint8_t CodePlaceWeapon = 'w';
inline constexpr uint8_t CodeUseArtefact = '7';  // at a hex (0, 0 for at once), the artefact as parameter
// The selection messages and the target marks: one object, the player's side as parameter.
inline constexpr uint8_t CodeSelected = '1';
inline constexpr uint8_t CodeDeselected = '0';
inline constexpr uint8_t CodeTargetPrior = '8';
inline constexpr uint8_t CodeTargetNo = '9';
// The side options: the code that follows the side-option letter (sim::SideOptionLetter).
inline constexpr uint8_t OptionHoldMode = 150;
inline constexpr uint8_t OptionWoundedRetreat = 152;
inline constexpr uint8_t OptionNonSoldiersRetreat = 153;
inline constexpr uint8_t OptionVehiclesRetreat = 154;

// ---- Marks and unit lists

// How a command joins the units' orders, and whom it orders: appended to their queues ("+") or in place of them
// (">"); every selected unit, or MainSelected alone.
struct CommandScope {
    bool append = false;
    bool mainOnly = false;
};
// The player's: Shift appends, Ctrl orders MainSelected alone (the bytes of GameInput).
CommandScope PlayerScope();
// "+" when appended, else ">".
uint8_t QueueMark(bool append);

// The most units one text lists, and the length of the numbers' text at which a list stops as well.
inline constexpr int32_t MaxUnitsPerText = 40;
inline constexpr int32_t MaxUnitListChars = 220;
// The most units of a formation one text moves.
inline constexpr int32_t MaxFormationPerText = 14;

// The next unit list of the selection, from `continuation` on (1 for the first list):
// - main only: MainSelected alone (an empty list without one); `continuation` becomes -1;
// - otherwise MainSelected (first list only), then in table order every placed object whose selected byte is set,
//   other than MainSelected; a position counter runs over them, and those below `continuation` went into earlier
//   lists. The list stops after MaxUnitsPerText units or once the numbers' text reaches MaxUnitListChars
//   characters; `continuation` then becomes the position after the last one listed, or -1 when the last object of
//   the table was reached. An empty list leaves it alone.
std::vector<int32_t> FormatSelectedUnits(bool mainOnly, int32_t& continuation);
// The first list only.
std::vector<int32_t> FormatFirstSelectedUnits(bool mainOnly);

// ---- The builders. T is a target object number, (x, y) a hex, p a parameter. A given code must be one whose
// command carries exactly the fields of its builder (an assertion otherwise).

// The code alone, to the selection (all lists).
void SendSelectionCommand(uint8_t code, CommandScope scope);
// " unit:" T (all lists).
void SendUnitTargetCommand(uint8_t code, CommandScope scope, int32_t target);
// " unit:" T, " to:" x "," y (all lists).
void SendUnitPlaceCommand(uint8_t code, CommandScope scope, int32_t target, int32_t x, int32_t y);
// " unit:" T, " par:" p (all lists).
void SendUnitParamCommand(uint8_t code, CommandScope scope, int32_t target, int32_t p);
// " to:" x "," y (all lists).
void SendPlaceCommand(uint8_t code, CommandScope scope, int32_t x, int32_t y);
// " to:" x "," y, " par:" p (all lists).
void SendPlaceParamCommand(uint8_t code, CommandScope scope, int32_t x, int32_t y, int32_t p);
// For the one object: " par:" p.
void SendObjectParamCommand(uint8_t code, bool append, int32_t object, int32_t p);
// Move to the hex (all lists).
void SendMoveCommand(CommandScope scope, int32_t x, int32_t y);
// Build the building type at the hex with the facing (first list). In a single-player game a human MainSelected
// first forgets the number it reserved for a building of a script's build order.
void SendBuildCommand(CommandScope scope, int32_t x, int32_t y, int32_t buildingType, int32_t facing);
// " unitcr:" kind (first list).
void SendBuildKindCommand(CommandScope scope, int32_t kind);
// " prof:" class (first list).
void SendProfessionCommand(CommandScope scope, int32_t humanClass);
// " comb:" chassis, engine, control and weapon (first list).
void SendFactoryCommand(CommandScope scope, int32_t chassis, int32_t engine, int32_t control, int32_t weapon);
// " tech:" technology (first list).
void SendResearchCommand(CommandScope scope, int32_t technology);
// Each unit of the formation to the hex plus its offset, MaxFormationPerText units a text in the formation's order;
// the mark from GameInput's Shift byte.
void SendFormationMoveCommand(int32_t x, int32_t y, const FormationRecord& formation);
// A charge at the hex: " unit:" T (0 for none), " x:" x, " y:" y, then "1 " remote or "0 " delayed (first list).
void SendUnitPointCommand(CommandScope scope, int32_t target, int32_t x, int32_t y, bool remote);
// " weapon:" weapon (first list).
void SendWeaponCommand(CommandScope scope, int32_t weapon);
// The side option `code` (OptionHoldMode ..) of the player's side set to the value; no unit list.
void SendSideOptionCommand(uint8_t code, int32_t value);

// While the scripts' in-game video runs (`ingame_video`), SendSelectionCommand, SendBuildKindCommand,
// SendProfessionCommand, SendFactoryCommand, SendResearchCommand, SendWeaponCommand and SendFormationMoveCommand
// post nothing; the selection messages, the target marks and the side options post regardless.

// The selection message for a change of the object's selected byte, posted only while the scripts ask for them
// (`mp_selectmsg`): CodeSelected or CodeDeselected, mark ">", the player's side as parameter.
void SendSelectionMessage(const world::tmapobject& object, bool selected);
// The target mark of the object for the player's side: CodeTargetPrior (prior) or CodeTargetNo.
void SendTargetMarkCommand(const world::tmapobject& object, bool prior, bool append);

// The four side options as the player sets them: in a single-player game written straight into the player side's
// entry of its table (world::SideHoldMode ..); in a multiplayer game posted as a side-option command when the player
// has a side, else nothing.
void SetHoldModeOption(bool on);
void SetWoundedRetreatOption(bool on);
void SetNonSoldiersRetreatOption(bool on);
void SetVehiclesRetreatOption(bool on);

}  // namespace ingame
