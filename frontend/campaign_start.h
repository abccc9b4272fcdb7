// The start of the campaign mission after a progress node (TCampForm::StartMission): at the fixed points of each
// side's campaign a video sequence plays first and, when it ends, starts the mission itself or, at the campaign's
// closing points, goes back to the campaign screen; anywhere else the mission starts at once on the game screen, once
// the player has answered the question the campaign's definition gives the node's mission, if any. Also
// the end-of-game hook of campaign games, the reject sequence that an extraordinary end of a game leaves pending, and
// the three character conditions the sequences branch on. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace flow {
struct tcampsave;
}
namespace shell {
class TDXControl;
class TDXForm;
class TVexSeqForm;
}  // namespace shell

namespace frontend {

// A point of a campaign where a sequence plays before the mission after the node.
struct SequencePoint {
    std::string_view side;    // "AM" or "RU": the save name's first two letters, upper-cased
    int32_t mission;          // the node's mission; 0 the campaign's start (the root)
    std::string_view script;  // below the video folder
    bool fullScreen;          // the full-screen form (the American sequences), else the receiver form
    bool closing;             // the sequence returns to the campaign screen and starts no mission
};
// The American points (the root, missions 3, 8, 11, 15, 19), then the Russian ones (the root, 4, 7, 11, 15, 19).
extern const std::array<SequencePoint, 12> SequencePoints;

// The point of a node: a root's save name is the side alone, in any case; any other node is found by the first two
// letters of its save name and its mission. None elsewhere.
const SequencePoint* FindSequencePoint(std::string_view saveName, int32_t mission);

// The sequence an extraordinary end of a game leaves pending: the American one in both campaigns.
inline constexpr std::string_view RejectSequenceScript = "AM\\reject.seq";
// The wait after the full-screen form has been shown; it blocks the main thread.
inline constexpr uint32_t FullScreenSequenceWaitMs = 2000;
// The characters whose lives the three character conditions report, in the conditions' order.
inline constexpr std::array<std::string_view, 3> SequenceCharacters = {"Strelko", "Yaromil", "Adette"};

// Plays the reject sequence in the full-screen form when one is pending (flow::RejectionFlag, which it clears) and
// returns true; `form` is shown when the sequence ends. Returns false and does nothing when none is pending.
bool PlayRejectSequence(shell::TDXForm* form);
// The end-of-game hook of campaign games: the reject sequence when one is pending (the campaign screen after it);
// otherwise the desktop picture form and the campaign screen.
void ReturnToCampaignScreen();
// The three character conditions of the sequences. For a node after a won mission: the node's campaign store is read
// into store set 0 and each condition is whether the set holds a living character under its identifier. For the
// root, or without a node, all three are true. A store that cannot be read is noted on log channel 7; the
// conditions then follow from what the set holds.
void SetSequenceCharacterFlags(const flow::tcampsave* node);

// Starts the campaign mission after the save of the file name (save name + ".txt") on the game screen and shows it.
void PlayCampaignMissionOnGameScreen(const std::string& saveFile);

// The question the campaign's definition gives the node's mission (NEXTQ), where no sequence plays after the node to
// choose the way: the query box asks it with its answers (Escape refused but with one answer) and the answer's number
// (from 1) becomes engine::SequenceResult, the answer the mission's start takes. Nothing for a mission without one.
void AskCampaignQuestion(const flow::tcampsave& node);

// The two sequence forms the game screen made at start-up; none before.
shell::TVexSeqForm* FullScreenSequenceForm();
shell::TVexSeqForm* ReceiverSequenceForm();

}  // namespace frontend
