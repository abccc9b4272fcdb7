// Campaigns: the loaded campaign definition (up to 30 linked missions, read from "Campaigns\" + name +
// "\missions.dat" of the game pack) and the player's progress tree, rebuilt from the names of the save files in the
// profile's folder "CampaignSaves".
//
// A definition is a UTF-16 keyword text (braces are comments). Words are skipped up to CAMPAIGN, whose next word is
// the title; then, until END_OF_CAMPAIGN, the words set the fields of the current mission (1 at the start):
//   MISSION n                     n (0..30) becomes current; its name is "Mission " + n, its flags are cleared
//   NAME text, MAP folder         its name and its map folder (also the first part of its save names)
//   PREV n, SUBCAMP n             its previous mission and its subcampaign
//   NEXT n                        one next mission
//   FINISH                        the campaign ends after it
//   NEXTQ question count (answer n)*  a question of up to 3 answers, each leading to its mission
//   VIDEO n                       the video flag (n = 1)
// Any other word is ignored; a field the file does not set keeps its value from earlier in the file.
//
// Every node of the tree stands for a won mission (the root for the campaign's start) and is named by its place and
// how it was won: campaign + map + "-" + each path number followed by "$" + one letter ("Am05-0$2$Q"). Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace flow {

// A definition that cannot be read, or a change the tree refuses.
class CampaignError : public platform::Error {
public:
    using Error::Error;
};

inline constexpr int32_t MaxCampaignMission = 30;
inline constexpr int32_t MaxCampaignAnswers = 3;
inline constexpr int32_t MaxCampaignLevels = 30;
// The difficulty of a placeholder node: a next mission not played yet. Its name ends in "?" and names no file.
inline constexpr uint8_t PlaceholderDifficulty = 255;

struct CampaignMission {
    std::u16string name;  // "Mission " + number until NAME sets it
    std::string map;      // the mission's folder inside the campaign's folder of missions
    int32_t subcampaign = 0;
    int32_t previous = 0;
    int32_t successorCount = 0;  // 0: the campaign ends; 1: one next mission; 1 to 3: the answers of the question
    std::u16string question;
    std::array<int32_t, MaxCampaignAnswers> successors{};  // the next mission for answers 1, 2, 3
    std::array<std::u16string, MaxCampaignAnswers> answers;
    bool video = false;
    bool hasQuestion = false;
};

struct tcampaign {
    tcampaign();
    std::u16string title;
    // Record 0 stands for the campaign's start (the tree's root); the missions are 1 to 30.
    std::array<CampaignMission, MaxCampaignMission + 1> missions;
};

// One node of the progress tree. A node owns its children, which run newest first (the first child is the newest);
// the first child and the next sibling of the tree's links are the first entry of `children` and the entry after a
// node in its parent's `children`.
struct tcampsave {
    tcampsave();
    tcampsave(const tcampsave&) = delete;
    tcampsave& operator=(const tcampsave&) = delete;

    std::string name;     // the save name; the campaign name for the root
    int32_t mission = 0;  // the won mission; 0 for the root
    // One sibling number per level below the root; the root's is empty. At most MaxCampaignLevels numbers.
    std::vector<int32_t> path;
    uint8_t medals = 0;          // 0 to 3
    bool playedThrough = false;  // won without loading a saved game
    uint8_t difficulty = 0;      // 1 to 3; 0 for the root; PlaceholderDifficulty for a placeholder
    double x = 0;                // from LayoutCampaignTree
    int32_t row = 0;             // equals mission
    tcampsave* parent = nullptr;
    std::vector<std::unique_ptr<tcampsave>> children;

    // The node's life, which the handles watch.
    std::shared_ptr<const bool> life;
};

// A node held outside the tree (the current node, the campaign screen's choice): reads as none once its node is
// freed.
class CampaignNodeRef {
public:
    CampaignNodeRef() = default;
    CampaignNodeRef(std::nullptr_t) {}
    CampaignNodeRef(tcampsave* node) { *this = node; }
    CampaignNodeRef& operator=(tcampsave* node) {
        node_ = node;
        life_ = node ? node->life : std::weak_ptr<const bool>();
        return *this;
    }
    CampaignNodeRef& operator=(std::nullptr_t) { return *this = static_cast<tcampsave*>(nullptr); }

    tcampsave* get() const { return life_.expired() ? nullptr : node_; }
    tcampsave* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const tcampsave* node) const { return get() == node; }

private:
    tcampsave* node_ = nullptr;
    std::weak_ptr<const bool> life_;
};

// The loaded campaign's name (two letters; "Am" at the start), its definition and its progress tree (none until the
// first scan), and the node the running campaign mission was started from (none outside campaigns).
extern std::string CampaignName;
extern tcampaign LoadedCampaign;
tcampsave* CampaignRoot();
extern CampaignNodeRef CurrentCampaignNode;

// Tests: the name "Am", an empty definition, no tree, no current node.
void ResetCampaigns();

// Loads the definition of the campaign from the game pack (its language's copy when the pack holds one), then, when
// a player profile is selected, rebuilds the progress tree (ScanCampaignSaves). The definition, the name and the tree
// change only when the whole file has been read. A campaign name that cannot name a folder of data raises
// CampaignError "Bad campaign name 'x'"; a missing file raises the wide reader's open error; a number word that is
// not a number its conversion error; a file that ends early "<path>: CAMPAIGN expected but end of file found" (or
// END_OF_CAMPAIGN); a mission outside 0..30 (MISSION, NEXT, an answer's) "<path>: mission number n out of range
// 0..30 at line L"; a count of answers outside 0..3 "<path>: question with n answers, 3 answers at most at line L"; a
// map that cannot be part of a file name "<path>: bad map name 'x' at line L".
void LoadCampaignDefinition(std::string_view campaignName);

// The profile folder + "\CampaignSaves\": the folder of the selected profile's campaign saves.
std::string CampaignSavesFolder();

// Rebuilds the progress tree from the save files campaign + "*.tvp" and campaign + "*.txt" of the profile's folder
// "CampaignSaves" and returns the node of the most recently written one (none when there is none). A file whose name
// does not decode (two digits after the campaign name, a mission of 0..30, a path of 1 to 30 numbers each followed by
// "$", a letter from "A" to "X") is skipped with the line "Campaign save skipped: " + name on log channel 7, and is
// left as it is. The packed saves are listed before the text ones, each sorted by name: among equal times the first
// found is the newest.
tcampsave* ScanCampaignSaves();

// Adds the node of a mission won below `parent` for the answer (1 to 3): the parent mission's successor for it, or
// mission 1 below the root. Its path is the parent's and one more number, 0 for the parent's first child, else the
// newest child's number + 1; it becomes the first child. Lays the tree out again. A branch that would pass 30 levels
// or an answer outside 1..3 raises CampaignError and adds nothing.
tcampsave* AddCampaignChild(tcampsave* parent, int32_t answer, uint8_t difficulty, uint8_t medals, bool playedThrough);
// The placeholder of the next mission below `parent` (answer 1, difficulty 255, no marks).
tcampsave* AddCampaignNextNode(tcampsave* parent);

// Removes one node and deletes its save files: its children, in their order, take its place among its parent's
// children. Clears the reference. Nothing happens for none or the root.
void RemoveCampaignSave(CampaignNodeRef& node);
// Removes the node with all its descendants and deletes their save files; of the root only its descendants go.
void DeleteCampaignSubtree(tcampsave* node);
// Deletes the ".txt" and ".tvp" save files of the name when they exist; a file that cannot be deleted stays. Without
// a profile there are none.
void DeleteCampaignSaveFiles(std::string_view name);

// The node of a save file's name (its extension dropped), searched from the root.
tcampsave* FindCampaignSave(std::string_view fileName);
// The first node, in the order node, its children's subtrees, then its later siblings' subtrees, whose name equals
// the given one without regard to letter case.
tcampsave* SearchCampaignNode(std::string_view name, tcampsave* node);
// The first node in that order from the root whose row is the row and whose x lies in [x of the node, x + 1).
tcampsave* FindCampaignNodeAt(int32_t row, double x);

// Lays out the subtree: a node without children is one unit wide at `left`; the children follow each other from
// left to right; a node with children lies at the mean of its first and last child's x. Returns the subtree's
// width. Every change of the tree lays it out again from the root at 0.
int32_t LayoutCampaignTree(tcampsave* node, int32_t left);

// What the name of a save file tells of its node.
struct CampaignSaveMarks {
    int32_t mission = 0;
    std::vector<int32_t> path;
    uint8_t medals = 0;
    bool playedThrough = false;
    uint8_t difficulty = 0;
};
// Decodes a save file's name (with or without ".tvp" or ".txt"; letter case aside in the campaign name, the
// extension and the first "DEMO", which is dropped): two digits of the mission, which grows by 4 when "a" follows them
// and by 8 when "b" does, any character, the path, the letter. None when the name does not begin with the campaign
// name or does not decode as ScanCampaignSaves requires.
std::optional<CampaignSaveMarks> DecodeCampaignSaveName(std::string_view fileName);

// The save name of the node: the campaign name for the root, else campaign + map + "-" + each path number and "$",
// then the letter "A" + 3 x medals + difficulty - 1, + 12 when played through, computed in 8 bits (so that a
// placeholder gets "?").
std::string CampaignSaveName(const tcampsave& node);

}  // namespace flow
