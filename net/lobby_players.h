// The lobby's players panel ("Panel Players"): who plays on which side. One box per named team of the map holds the
// lines of that team's sides, the lines of sides without a team stand above the boxes. A side's line shows its
// players' names, its colour, start position and nation, a join or leave button, the side lock and a status picture;
// on its own line a player chooses colour, position and nation, in its team's box the team's location. Every choice
// goes to the host as a lobby setting; the panel is rebuilt from each new player table.
//
// The rebuild is computed first as a view of plain values (BuildPlayersView), the same on every machine for the same
// tables but for what the local player may change; the controls then show it. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/map_description.h"
#include "net/multi.h"
#include "shell/dx_control.h"
#include "shell/ui_templates.h"

namespace shell {
class TDXImage;
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageComboBox;
class TDXImageEdit;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace net {

class TOPMultiForm;

// The lobby settings' fields the panel sends besides nation (1), position (2) and team and side (3).
inline constexpr uint8_t ColourField = 5;
inline constexpr uint8_t SideLockField = 7;
inline constexpr uint8_t TeamLocationField = 9;
// The panel's texts.
inline constexpr int32_t JoinTeamText = 824;
inline constexpr int32_t LeaveTeamText = 825;
inline constexpr int32_t SideLockText = 828;
inline constexpr int32_t TeamNameText = 830;
inline constexpr int32_t JoinSideText = 841;
inline constexpr int32_t LeaveSideText = 844;
// The tool-tips: location, colour, position, nation, the side button, the side button holding a team command, lock.
inline constexpr int32_t LocationTip = 848;
inline constexpr int32_t ColourTip = 849;
inline constexpr int32_t PositionTip = 850;
inline constexpr int32_t NationTip = 851;
inline constexpr int32_t SideButtonTip = 842;
inline constexpr int32_t TeamButtonTip = 845;
inline constexpr int32_t SideLockTip = 829;
// A colour combo's back colour for colour k (0..8), and the colours its list draws the entries "1".."8" in.
inline constexpr std::array<int32_t, 9> LobbyColourTable = {0x909090, 0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF,
                                                            0xFFC040, 0xFF80FF, 0x40FF40, 0xEFEFEF};
inline constexpr std::array<int32_t, 9> ColourEntryColours = {-1,       0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF,
                                                              0xFFC040, 0xFF80FF, 0x40FF40, 0xE0E0E0};
// Side lines left of the team boxes and below a team box's head.
inline constexpr int32_t SideLineLeft = 18;
inline constexpr int32_t TeamHeadHeight = 22 + 2;
inline constexpr size_t SideLineCount = MaxPlayers;
inline constexpr size_t TeamBoxCount = 9;

enum class SideStatus : uint8_t { Server, Ready, NotReady };
// The pictures of the side statuses.
inline constexpr std::array<const char*, 3> SideStatusPictures = {
    "Alien\\edit\\special\\server.tga", "Alien\\edit\\special\\ready.tga", "Alien\\edit\\special\\notready.tga"};

// One entry of a combo's list: its text (for the colour list with the colour code of its entry) and what it sends.
struct LobbyChoice {
    std::u16string text;
    int32_t value = 0;
    bool operator==(const LobbyChoice&) const = default;
};

// A combo as the rebuild leaves it: shown, usable, its list (only on the own line), the text shown and the entry
// selected (-1 none), and for the colour combo its back colour (-1 none) and whether its text shows.
struct ComboView {
    bool shown = true;
    bool usable = false;
    std::vector<LobbyChoice> list;
    std::u16string text;
    int32_t selected = -1;
    int32_t backColour = -1;
    bool textShown = true;
    bool operator==(const ComboView&) const = default;
};

struct SideLineView {
    int32_t team = 0;
    int32_t side = 0;
    int32_t left = SideLineLeft;
    int32_t top = 0;
    std::u16string names;  // each followed by a blank
    int32_t firstPlayer = -1;
    int32_t playerCount = 0;
    bool own = false;
    ComboView colour;
    ComboView position;
    ComboView nation;
    bool buttonShown = false;
    int32_t buttonCommand = 0;
    int32_t buttonText = 0;
    bool lockUsable = false;
    bool lockChecked = false;
    SideStatus status = SideStatus::NotReady;
};

struct TeamBoxView {
    bool shown = false;
    int32_t top = 0;
    int32_t height = 0;
    int32_t joinCommand = 0;
    int32_t joinText = 0;
    ComboView location;
    std::vector<size_t> lines;  // indices into PlayersView::lines
    std::u16string countText;
};

struct PlayersView {
    std::vector<SideLineView> lines;                // at most twelve, in the order they take the line slots
    std::array<TeamBoxView, TeamBoxCount> teams{};  // 1..8 used
    std::u16string counterText;                     // the lobby's counter line
};

// The heights the rebuild stacks: a side line's, and a team box's for its number of lines (SizeTeamFrame).
struct PlayersLayout {
    int32_t lineHeight = 28;
    std::function<int32_t(int32_t lines)> teamHeight;
};

// A position's text in the lists: its name and number, "name (k)"; "?" for 0 or a position without a name.
std::u16string PositionChoiceText(const MapDescription& map, int32_t position);

// The rebuild's values from a copy of the game block (players, local index, team locations, map parameters 27-29)
// and the map description. Sides with players only; a map team without a name gives no box.
PlayersView BuildPlayersView(const MultiGame& game, const MapDescription& map, const PlayersLayout& layout);

// The status picture of a side line: an image named after the control + " stimg", hidden until a status is set.
class TStatus : public shell::TDXControl {
public:
    void Init() override;
    // Loads the status's picture, sizes the control to it and shows it.
    void SetSideStatusImage(SideStatus status);

    shell::TDXImage* image = nullptr;
    SideStatus shown = SideStatus::NotReady;

protected:
    ~TStatus() override = default;
};

// One side line, "Team-Player" + n.
class TStrana : public shell::TDXForm {
public:
    // Made with the running count of lines, which names its controls.
    void Build(int32_t number);
    // The join/leave button's commands: 100000 + t and 200000 + 100 t + s go to the lobby; others are ignored.
    void Command(int32_t id) override;
    // Shows the line's values.
    void ShowView(const SideLineView& view);
    // The tool-tip of the control under (x, y), in the line's coordinates; false when none is there.
    bool ShowTipAt(int32_t x, int32_t y);

    shell::TDXImageFrame* frame = nullptr;
    shell::TDXLabel* namesLabel = nullptr;
    shell::TDXImageComboBox* colourCombo = nullptr;
    shell::TDXImageComboBox* nationCombo = nullptr;
    shell::TDXImageComboBox* positionCombo = nullptr;
    shell::OElement buttonElement;
    shell::TDXImageButton* button = nullptr;
    shell::TDXImageCheckbox* lockBox = nullptr;
    int32_t lineHeight = 0;
    TStatus* status = nullptr;
    // What the own line's combos send, by entry.
    std::vector<LobbyChoice> colourChoices;
    std::vector<LobbyChoice> positionChoices;
    std::vector<LobbyChoice> nationChoices;

protected:
    ~TStrana() override = default;
};

// One team box, "Team" + n: its frame, join button, hidden team name edit, location combo and count label.
class TMTeam : public shell::TDXControl {
public:
    void Build(int32_t number);
    // The join button's command and caption (re-applying its template element), and the rest of the box's values.
    void SetTeamButtonCaption(int32_t command, int32_t text);
    void ShowView(int32_t team, const TeamBoxView& view);
    // The frame's rows grown for `lines` side lines until it is higher than the empty frame and the lines; the box
    // takes the frame's size.
    void SizeTeamFrame(int32_t lines);
    static shell::OElement SizedTeamFrame(int32_t lines);
    bool ShowTipAt(int32_t x, int32_t y);

    int32_t team = 0;
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* joinButton = nullptr;
    shell::OElement joinElement;
    shell::TDXImageEdit* nameEdit = nullptr;
    shell::TDXImageComboBox* locationCombo = nullptr;
    shell::TDXLabel* countLabel = nullptr;
    std::vector<TStrana*> lines;
    int32_t boxHeight = 0;
    std::vector<LobbyChoice> locationChoices;

protected:
    ~TMTeam() override = default;
};

// "Panel Players": twelve side lines and the team boxes 1..8 (box 0 is never made).
class TMPlayers : public shell::TDXControl {
public:
    void Init() override;
    // The lines and boxes, made once.
    void Build();
    // The three steps of the rebuild for the client's tables; the counter line goes to `counter`.
    void Rebuild(const MultiGame& game, const MapDescription& map, shell::TDXLabel* counter);
    // The layout the rebuild stacks with: the "Player" line and the "MultiTeam" box of the current look.
    PlayersLayout Layout() const;

    std::array<TStrana*, SideLineCount> lines{};
    std::array<TMTeam*, TeamBoxCount> teams{};
    PlayersView shown;

protected:
    ~TMPlayers() override = default;
};

}  // namespace net
