// The diplomacy window of a multiplayer game ("DiplomacyForm", laid out from the template "Diplomacie"): one panel per
// side in play, in which the player chooses the chat's recipients, sets the own side's attitude to every other side,
// sees the other sides' attitudes to it, and sets the own side's allied-victory flag. Attitudes and the allied-victory
// flag are game state, so the window changes them only through diplomacy commands, which every machine carries out at
// one tick; it shows the table as it stands every frame. Choosing recipients is this machine's own business: the boxes
// go into the recipient flags of the game block at OK and post nothing. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/dx_control.h"

namespace shell {
class TDXImage;
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageComboBox;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace net {

// The commands of the window: OK, and the recipient buttons (every other side, the friends, the own team, the own
// side, none).
inline constexpr int32_t DiplomacyOkCommand = 678;
inline constexpr int32_t RecipientsAllCommand = 687;
inline constexpr int32_t RecipientsFriendsCommand = 688;
inline constexpr int32_t RecipientsTeamCommand = 689;
inline constexpr int32_t RecipientsOwnSideCommand = 690;
inline constexpr int32_t RecipientsNoneCommand = 691;
// The run's answer when Escape closed the window: the recipient boxes are not taken.
inline constexpr int32_t DiplomacyCancelled = -1;
// The texts of the window.
inline constexpr int32_t DiplomacyTitleText = 673;
inline constexpr int32_t FriendText = 674;
inline constexpr int32_t NeutralText = 675;
inline constexpr int32_t EnemyText = 676;
inline constexpr int32_t TeamText = 677;
inline constexpr int32_t AlliedVictoryText = 680;
inline constexpr int32_t YourAttitudeText = 683;
inline constexpr int32_t TheirAttitudeText = 684;
inline constexpr int32_t SendHeaderText = 685;
inline constexpr int32_t DiplomacyHintText = 686;
// The icons of a side's players: the debriefing's human icon, this far apart.
inline constexpr int32_t PlayerIconKind = 2;
inline constexpr int32_t PlayerIconStep = 14;
// A side panel is the template's panel window this much wider.
inline constexpr int32_t PanelExtraWidth = 25;

// The items of an attitude box are friend, neutral and enemy: the attitude an item stands for (1, 0, 2), and the item
// of an attitude (any attitude but friend and enemy shows as neutral).
int32_t AttitudeOfItem(int32_t item);
int32_t ItemOfAttitude(int32_t attitude);

// One side's panel ("DPlayer" + side): the recipient box, the names of the side's players in the side's colour, one
// icon per player, the own attitude to the side (a box the player chooses in) and the side's attitude to the own side
// (shown only).
class TDiplomacyPlayer : public shell::TDXControl {
public:
    // Makes the controls from the templates "Diplomacie player" and "Diplomacie combobox"; the names label shows
    // `names` in `colour` (0x00RRGGBB), and the image one icon per player.
    void Build(int32_t sideNumber, const std::u16string& names, int32_t colour, int32_t players);
    // The attitude box shows `attitude` (0 neutral, 1 friend, 2 enemy) in its colour.
    static void ShowAttitude(shell::TDXImageComboBox& box, int32_t attitude);

    int32_t side = 0;
    int32_t playerIcons = 0;
    std::array<std::u16string, 3> attitudeNames;  // friend, neutral, enemy
    std::array<int32_t, 3> attitudeColours{};     // UI colours "Friend", "Neutral", "Enemy"
    int32_t sideColour = 0;
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageComboBox* yourAttitude = nullptr;
    shell::TDXImageComboBox* theirAttitude = nullptr;
    shell::TDXLabel* nameLabel = nullptr;
    shell::TDXImage* icons = nullptr;
    shell::TDXImageCheckbox* recipientBox = nullptr;

protected:
    ~TDiplomacyPlayer() override = default;
};

class TDiplomacyForm : public shell::TDXForm {
public:
    void FormCreate() override;
    // Lays the window out again when the look changed since the last time; the allied-victory box and the attitude
    // boxes from the game state.
    void FormShow() override;
    // Both attitude boxes of every other side back in line with the table where they differ.
    void Tick() override;
    // Enter is OK; Escape closes the window without taking the recipient boxes.
    void KeyDown(int32_t key, int32_t shift) override;
    void Command(int32_t id) override;
    // The window lays itself out again when next shown.
    void Relayout() { laidOutIndex = -1; }

    // The panel of side 1..8, none for a side not in play.
    TDiplomacyPlayer* Panel(int32_t side) const;
    // Teams are in use: some side has a lobby team above 0.
    bool TeamsInUse() const;

    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    shell::TDXImageCheckbox* alliedVictoryBox = nullptr;
    std::array<shell::TDXImageButton*, 5> recipientButtons{};  // 687..691
    shell::TDXLabel* titleLabel = nullptr;
    shell::TDXLabel* hintLabel = nullptr;
    shell::TDXLabel* sendLabel = nullptr;
    shell::TDXLabel* yourLabel = nullptr;
    shell::TDXLabel* theirLabel = nullptr;
    std::array<TDiplomacyPlayer*, 9> panels{};     // sides 1..8
    std::array<shell::TDXLabel*, 9> teamLabels{};  // lobby teams 1..8
    int32_t laidOutIndex = -1;

protected:
    ~TDiplomacyForm() override = default;

private:
    void LayOut();
    void MakePanel(int32_t side);
    // The own side, and the lobby team that holds it (0 without teams).
    int32_t OwnSide() const;
    int32_t OwnTeam() const;
    void CheckRecipients(int32_t id);
    void AttitudeChosen(int32_t side, int32_t item);
    bool showing_ = false;
};

// The game screen's diplomacy form, none without one.
TDiplomacyForm* DiplomacyForm();
// The debriefing icons made on the form, the form run modally (until OK or Escape), the icons freed; the run's
// answer.
int32_t RunDiplomacyForm(TDiplomacyForm& form);
// RunDiplomacyForm of the game screen's diplomacy form.
void ShowDiplomacyForm();
// The diplomacy form lays itself out again when next shown.
void RelayoutDiplomacyForm();

}  // namespace net
