/*
 * Lets a player set the attitude of the own side towards the others and pick which sides receive
 * messages. LayOut builds one panel per side in play from the multiplayer game's definition, and
 * FormShow and Tick fill the panels from the world's attitude tables. Attitude and allied victory
 * changes go out at once as queued commands, while the recipient boxes take effect only when Ok
 * gathers them. RunDiplomacyForm wraps the modal showing, because the player icons that FormShow
 * draws exist only around it. Panels and team labels are indexed by number from 1, leaving index 0
 * empty.
 */
#include "net/diplomacy_form.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "ingame/screen/game_screen.h"
#include "net/map_description.h"
#include "net/multi.h"
#include "net/multiplayer_screens.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_widgets.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "world/diplomacy_command.h"
#include "world/game_state.h"
#include "world/rules_sides.h"

namespace net {

namespace {

constexpr const char* FormTemplate = "Diplomacie";
constexpr const char* PanelTemplate = "Diplomacie player";
// Indexed by the line of the attitude box: friend is 1, neutral 0 and enemy 2 in the world's
// tables. ItemOfAttitude is the inverse and has to change along with it.
constexpr std::array<int32_t, 3> ItemAttitudes = {1, 0, 2};
constexpr std::array<const char*, 3> AttitudeColourNames = {"Friend", "Neutral", "Enemy"};

shell::OElement DiplomacyElement(std::string_view templateName, std::string_view elementName) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    return element;
}

std::string DiplomacyButtonName(int32_t captionText, const std::string& key) {
    return std::string(FormTemplate) + ":|" + platform::Utf16ToUtf8(core::GetText(captionText)) + "$" + key;
}

// The side colours of the rules are 00BBGGRR; labels draw 00RRGGBB.
int32_t LabelColourOfSide(int32_t side) {
    // Numbers outside the table of sides get white instead of reading past it. For a valid side
    // the outer bytes trade places: 0x112233 becomes 0x332211.
    if (side < 0 || side > world::MaxSide) return 0xFFFFFF;
    const uint32_t c = world::DefSides.side[static_cast<size_t>(side)].lightColor;
    return static_cast<int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

bool ValidSide(int32_t side) {
    return side >= 1 && side <= 8;
}

// The side must have passed ValidSide, as the index is not checked here. The reference leads into
// `def`, so a caller that keeps it must keep the definition too.
const MultiSide& SideOf(const MultiDef& def, int32_t side) {
    return def.colors[static_cast<size_t>(side - 1)];
}

// A control placed at an element's position, moved down by `shift`.
void PlaceShifted(shell::TDXControl& control, const shell::OElement& element, int32_t shift) {
    // Keeps the control's present size, so SetElement has to run before this call.
    control.SetBounds(element.x, element.y + shift, control.width, control.height);
}

}  // namespace

int32_t AttitudeOfItem(int32_t item) {
    // An item out of range counts as neutral, just as ItemOfAttitude maps unknown attitudes to the
    // neutral line.
    return item >= 0 && item < 3 ? ItemAttitudes[static_cast<size_t>(item)] : 0;
}

int32_t ItemOfAttitude(int32_t attitude) {
    return attitude == 1 ? 0 : attitude == 2 ? 2 : 1;
}

// --- TDiplomacyPlayer ---

void TDiplomacyPlayer::ShowAttitude(shell::TDXImageComboBox& box, int32_t attitude) {
    // Sets the list's selection, the caption and the chosen index together, so that the comparison
    // in Tick finds the box up to date. The caption stays as it was if the list has no such line.
    const int32_t item = ItemOfAttitude(attitude);
    if (box.listBox) {
        box.listBox->selection = item;
        if (item < static_cast<int32_t>(box.listBox->items.size()))
            box.SetText(platform::Utf16ToUtf8(box.listBox->items[static_cast<size_t>(item)]));
    }
    box.chosenIndex = item;
    box.Invalidate();
}

// Makes the controls of one side's panel. The caller has to fill `attitudeNames` and
// `attitudeColours` beforehand, because the lines of both boxes are composed from them here. The
// side number ends the control names, which keeps them distinct between panels.
void TDiplomacyPlayer::Build(int32_t sideNumber, const std::u16string& names, int32_t colour, int32_t players) {
    side = sideNumber;
    sideColour = colour;
    playerIcons = players;
    const std::string n = std::to_string(side);
    const shell::OElement window = DiplomacyElement(PanelTemplate, "window");
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Diplomacy player:|wind" + n);
    frame->SetElement(window, true);

    auto makeBox = [&](const char* key, const char* place) {
        auto* box = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0,
                                                    "Diplomacie combobox:combobox|" + std::string(key) + " " + n);
        const shell::OElement at = DiplomacyElement(PanelTemplate, place);
        box->SetBounds(at.x, at.y, box->width, box->height);
        // ShowAttitude copies a whole line into the caption, with its "#C" colour prefix, so the
        // caption has to be marked as coded. A colour of 255 gives a line such as "#C255 #2
        // Friend".
        if (box->caption) box->caption->coded = true;
        for (size_t i = 0; i < attitudeNames.size(); ++i) {
            box->listBox->items.push_back(u"#C" + platform::Utf8ToUtf16(std::to_string(attitudeColours[i])) + u" #2 " +
                                          attitudeNames[i]);
        }
        box->listBox->UpdateSelection();
        return box;
    };
    yourAttitude = makeBox("DCC1", "your");
    theirAttitude = makeBox("DCC2", "their");
    // The other side's attitude is for display only; just the box of the own attitude gets a
    // change handler in MakePanel.
    theirAttitude->SetDisabled(true);

    nameLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "DName" + n);
    nameLabel->autoColor = false;
    shell::PlaceLabel(*nameLabel, DiplomacyElement(PanelTemplate, "name"), 0);
    nameLabel->textColor = colour;
    nameLabel->SetCaption(names);

    const shell::OElement iconPlace = DiplomacyElement(PanelTemplate, "icons");
    // One step of width per player, so three players get 3 * PlayerIconStep; a side without
    // players still gets a picture one pixel wide.
    const int32_t iconWidth = std::max(1, players * PlayerIconStep);
    icons = Create<shell::TDXImage>(this, iconPlace.x, iconPlace.y, iconWidth, PlayerIconStep,
                                    "Diplomacie players img" + n);
    if (icons->picture) {
        icons->picture->InitBlank(iconWidth, PlayerIconStep, true);
        icons->picture->systemMemory = true;
        icons->picture->colorKey = 255;
        // The strip starts out filled with its own colour key, so whatever FormShow does not cover
        // with icons stays transparent.
        icons->picture->FillRect(0, 0, iconWidth, PlayerIconStep, engine::RgbColor(255));
        // The picture is made here, so the image is marked as loaded already.
        icons->loaded = true;
        icons->useColorKey = true;
    }

    recipientBox = Create<shell::TDXImageCheckbox>(this, 0, 0, 0, 0, std::string(PanelTemplate) + ":|$DPCH" + n);
    recipientBox->SetElement(DiplomacyElement(PanelTemplate, "check"), true);

    // Relies on the frame having been measured by SetElement above.
    SetBounds(left, top, frame->width + PanelExtraWidth, std::max(frame->height, 1));
}

// --- TDiplomacyForm ---

void TDiplomacyForm::FormCreate() {
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, std::string(FormTemplate) + ":|Wind");
    okButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, DiplomacyButtonName(DiplomacyOkCommand, "Ok"));
    okButton->SetCommandId(DiplomacyOkCommand);
    alliedVictoryBox = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, std::string(FormTemplate) + ":|",
                                                                  core::GetText(AlliedVictoryText), "$Check");
    alliedVictoryBox->onChange = [this](shell::TDXImageCheckbox* box) {
        // FormShow ticks this box to match the world, and that must not be sent back as the
        // player's command.
        if (showing_) return;
        const int32_t own = OwnSide();
        // A command from a side to itself carries the allied victory choice. AttitudeChosen
        // refuses the own side, so no attitude can go out in that form.
        if (ValidSide(own)) world::QueueDiplomacyCommand(own, own, box->checked ? 1 : 0);
    };
    // Button k stands for command RecipientsAllCommand + k, which is also its text number. LayOut
    // finds the team and own side buttons by the same subtraction, so the five commands have to
    // stay consecutive.
    for (int32_t k = 0; k < 5; ++k) {
        auto* button = Create<shell::TDXImageButton>(
            this, 0, 0, 0, 0, DiplomacyButtonName(RecipientsAllCommand + k, "Bt" + std::to_string(k + 1)));
        button->SetCommandId(RecipientsAllCommand + k);
        recipientButtons[static_cast<size_t>(k)] = button;
    }
    titleLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Diplomacie nadpis");
    hintLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Diplomacie hint");
    sendLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Diplomacie send");
    yourLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Diplomacie YE");
    theirLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Diplomacie TA");
    for (shell::TDXLabel* label : {titleLabel, hintLabel, sendLabel, yourLabel, theirLabel}) label->autoColor = false;
    laidOutIndex = -1;
}

int32_t TDiplomacyForm::OwnSide() const {
    return world::PlayerSide;
}

bool TDiplomacyForm::TeamsInUse() const {
    // One side with a team number is enough to switch the whole form to its team layout.
    const MultiDef def = Multi().Game().def;
    return std::any_of(def.colors.begin(), def.colors.end(), [](const MultiSide& s) { return s.team > 0; });
}

int32_t TDiplomacyForm::OwnTeam() const {
    const int32_t own = OwnSide();
    if (!ValidSide(own)) return 0;
    const int32_t team = SideOf(Multi().Game().def, own).team;
    // A team number outside 1 to 8 is treated as no team, so callers can use team - 1 as an index
    // once they have checked for 0.
    return team >= 1 && team <= 8 ? team : 0;
}

// Gives null both for a number out of range and for a side without a panel, which lets callers
// test both at once.
TDiplomacyPlayer* TDiplomacyForm::Panel(int32_t side) const {
    return ValidSide(side) ? panels[static_cast<size_t>(side)] : nullptr;
}

void TDiplomacyForm::MakePanel(int32_t side) {
    const MultiDef def = Multi().Game().def;
    // `record` points into the local copy `def`, which therefore has to live to the end of the
    // method.
    const MultiSide& record = SideOf(def, side);
    auto* panel = Create<TDiplomacyPlayer>(this, 0, 0, 0, 0, "DPlayer" + std::to_string(side));
    panel->attitudeNames = {core::GetText(FriendText), core::GetText(NeutralText), core::GetText(EnemyText)};
    for (size_t i = 0; i < AttitudeColourNames.size(); ++i)
        panel->attitudeColours[i] = shell::GetUIColor(AttitudeColourNames[i]);
    const int32_t players = std::clamp<int32_t>(record.playerCount, 0, static_cast<int32_t>(MaxPlayers));
    panel->Build(side, record.names, LabelColourOfSide(side), players);
    panel->yourAttitude->onChange = [this, side](shell::TDXImageComboBox* box) {
        AttitudeChosen(side, box->chosenIndex);
    };
    // Stays hidden until LayOut has given the panel a row.
    panel->visible = false;
    panels[static_cast<size_t>(side)] = panel;
}

// Rebuilds everything that depends on the sides or the look, in four steps: panels and headers,
// the order of the rows, visibility, and the sizes. Old panels and team labels are destroyed
// first, so it can run again whenever the game or the interface changes.
void TDiplomacyForm::LayOut() {
    for (TDiplomacyPlayer*& panel : panels) {
        if (panel) panel->Destroy();
        panel = nullptr;
    }
    for (shell::TDXLabel*& label : teamLabels) {
        if (label) label->Destroy();
        label = nullptr;
    }
    const MultiDef def = Multi().Game().def;
    const int32_t own = OwnSide();

    // 1. The panels of the sides in play, hidden; the headers' texts.
    for (int32_t side = 1; side <= 8; ++side) {
        // The own side gets a panel even when its record counts no players.
        if (SideOf(def, side).playerCount > 0 || side == own) MakePanel(side);
    }
    for (auto [label, element, text] :
         {std::tuple{titleLabel, "title", DiplomacyTitleText}, std::tuple{hintLabel, "hint", DiplomacyHintText},
          std::tuple{sendLabel, "send", SendHeaderText}, std::tuple{yourLabel, "your", YourAttitudeText},
          std::tuple{theirLabel, "their", TheirAttitudeText}}) {
        shell::PlaceLabel(*label, DiplomacyElement(FormTemplate, element),
                          label == hintLabel ? shell::WordWrapFlag : 0);
        label->SetCaption(core::GetText(text));
    }

    // 2. The rows: the own side (with teams: the own team) first.
    struct Row {
        int32_t side = 0;  // a panel, or with `team` a team label
        int32_t team = 0;
        bool attitudes = true;
    };
    std::vector<Row> rows;
    const bool teams = TeamsInUse();
    const int32_t ownTeam = OwnTeam();
    // The sides of a team in the order of its record, without repeats and without sides that have
    // no panel.
    auto teamSides = [&](int32_t team) {
        std::vector<int32_t> sides;
        if (team < 1 || team > 8) return sides;
        const MultiTeamDef& t = def.teams[static_cast<size_t>(team - 1)];
        const int32_t count = std::clamp<int32_t>(t.sideCount, 0, 8);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t side = t.colours[static_cast<size_t>(k)];
            if (Panel(side) && std::find(sides.begin(), sides.end(), side) == sides.end()) sides.push_back(side);
        }
        return sides;
    };
    std::array<bool, 9> placed{};
    auto addSide = [&](int32_t side, bool attitudes) {
        // Each side gets one row at most. The first call wins, which is why the own side is added
        // before the general loops, with its attitude boxes off.
        if (!Panel(side) || placed[static_cast<size_t>(side)]) return;
        placed[static_cast<size_t>(side)] = true;
        rows.push_back({side, 0, attitudes});
    };
    bool teamButton = false;
    if (teams) {
        // With own side 3 in team 2 beside side 4, and sides 1 and 2 in team 1, the rows are:
        // label 2, sides 3 and 4 without attitudes, label 1, sides 1 and 2 with them.
        std::vector<int32_t> order;
        if (ownTeam > 0) order.push_back(ownTeam);
        for (int32_t t = 1; t <= 8; ++t)
            if (t != ownTeam) order.push_back(t);
        for (int32_t t : order) {
            const std::vector<int32_t> sides = teamSides(t);
            // Empty teams get no label, except the own one, because the own side is placed below
            // it in any case.
            if (sides.empty() && t != ownTeam) continue;
            rows.push_back({0, t, false});
            if (t == ownTeam) {
                addSide(own, false);
                // The button for the team is worth showing only if the team has a second side to
                // send to.
                teamButton = sides.size() >= 2;
            }
            for (int32_t side : sides) addSide(side, t != ownTeam);
        }
        // Sides of no team come last, with their attitudes.
        for (int32_t side = 1; side <= 8; ++side) addSide(side, side != own);
    } else {
        addSide(own, false);
        for (int32_t side = 1; side <= 8; ++side) addSide(side, true);
    }

    // The template shows the window with one panel below one team label: the rows begin at the label (without
    // teams at the panel), and what lies below the panel moves with the end of the rows.
    const shell::OElement first = DiplomacyElement(FormTemplate, "players");
    const int32_t rowHeight = std::max(1, first.height);
    const shell::OElement teamPlace = DiplomacyElement(FormTemplate, "team");
    // A label row is as high as the distance from the label to the panel in the template. If that
    // gives nothing usable, the height of a panel row serves instead.
    const int32_t teamRowHeight = teamPlace.height > 0 && first.y > teamPlace.y ? first.y - teamPlace.y : rowHeight;
    int32_t y = teams ? first.y - teamRowHeight : first.y;
    for (const Row& row : rows) {
        if (row.team > 0) {
            auto* label = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Team Name" + std::to_string(row.team));
            label->autoColor = false;
            shell::PlaceLabel(*label, teamPlace, 0);
            label->SetBounds(teamPlace.x, y, teamPlace.width, teamPlace.height);
            const int32_t location = Multi().Game().teamLocation[static_cast<size_t>(row.team - 1)];
            std::u16string name;
            // A valid map location names the team after the map's description; otherwise, or if
            // that name is empty, the label is the team text and its number.
            if (location >= 1 && location <= MapTeamLast) name = CurrentMapDescription.mapTeams[location].name;
            if (name.empty()) name = core::GetText(TeamText) + u" " + platform::Utf8ToUtf16(std::to_string(row.team));
            label->SetCaption(name);
            teamLabels[static_cast<size_t>(row.team)] = label;
            y += teamRowHeight;
        } else {
            TDiplomacyPlayer* panel = Panel(row.side);
            panel->SetBounds(first.x, y, panel->width, panel->height);
            panel->yourAttitude->SetVisible(row.attitudes);
            panel->theirAttitude->SetVisible(row.attitudes);
            panel->visible = true;
            y += rowHeight;
        }
    }

    // 3. A side of one player sends to itself through no box.
    const bool ownHasSeveral = ValidSide(own) && SideOf(def, own).playerCount >= 2;
    if (TDiplomacyPlayer* ownPanel = Panel(own)) ownPanel->recipientBox->SetVisible(ownHasSeveral);

    // 4. The window grows (or shrinks) by whole rows of its frame's step.
    const int32_t shift = y - (first.y + rowHeight);
    shell::OElement window = DiplomacyElement(FormTemplate, "window");
    shell::OElement measured = window;
    shell::MeasureTemplateElement(measured, true);
    if (measured.stepY > 0) {
        // Growth is rounded up and shrinking towards zero, so the frame never ends short of the
        // rows. A shift of 140 with a step of 32 adds 5 steps; a shift of -40 removes just 1.
        const int32_t steps = shift >= 0 ? (shift + measured.stepY - 1) / measured.stepY : -(-shift / measured.stepY);
        window.ny = std::max(0, window.ny + steps);
    }
    frame->SetElement(window, true);
    for (int32_t k = 0; k < 5; ++k) {
        shell::TDXImageButton* button = recipientButtons[static_cast<size_t>(k)];
        button->SetElement(DiplomacyElement(FormTemplate, "b" + std::to_string(k + 1)), true);
        PlaceShifted(*button, DiplomacyElement(FormTemplate, "b" + std::to_string(k + 1)), shift);
    }
    // Both buttons follow the same conditions as the rows: a second side in the own team, and a
    // second player on the own side.
    recipientButtons[RecipientsTeamCommand - RecipientsAllCommand]->SetVisible(teams && teamButton);
    recipientButtons[RecipientsOwnSideCommand - RecipientsAllCommand]->SetVisible(ownHasSeveral);
    okButton->SetElement(DiplomacyElement(FormTemplate, "ok"), true);
    PlaceShifted(*okButton, DiplomacyElement(FormTemplate, "ok"), shift);
    alliedVictoryBox->SetElement(DiplomacyElement(FormTemplate, "check"), true);
    PlaceShifted(*alliedVictoryBox, DiplomacyElement(FormTemplate, "check"), shift);
    const shell::OElement hint = DiplomacyElement(FormTemplate, "hint");
    hintLabel->SetBounds(hint.x, hint.y + shift, hint.width, hint.height);

    int32_t formWidth = frame->width;
    // Panels can reach beyond the frame, so the form takes the widest extent of them all.
    for (TDiplomacyPlayer* panel : panels)
        if (panel) formWidth = std::max(formWidth, panel->left + panel->width);
    SetBounds(left, top, std::max(1, formWidth), std::max(1, frame->height));
    laidOutIndex = engine::InterfaceIndex;
}

void TDiplomacyForm::FormShow() {
    // Silences the allied victory handler while the boxes are being filled; it is lifted at the
    // end.
    showing_ = true;
    if (laidOutIndex != engine::InterfaceIndex) LayOut();
    CenterOnScreen();
    const int32_t own = OwnSide();
    const MultiDef def = Multi().Game().def;
    const bool teams = TeamsInUse();
    // Allied victory is offered only in games without teams.
    alliedVictoryBox->SetVisible(!teams);
    if (!teams && ValidSide(own)) alliedVictoryBox->SetChecked(world::AlliedVictory[own] != 0);
    for (TDiplomacyPlayer* panel : panels) {
        if (!panel) continue;
        panel->recipientBox->SetChecked(SideOf(def, panel->side).recipient != 0);
        if (ValidSide(own) && panel->side != own) {
            // The first index is the side that holds the attitude, the second the side it is aimed
            // at. Swapping them gives the other side's view.
            TDiplomacyPlayer::ShowAttitude(*panel->yourAttitude, world::SideAttitudes[own][panel->side]);
            TDiplomacyPlayer::ShowAttitude(*panel->theirAttitude, world::SideAttitudes[panel->side][own]);
        }
        // The side's players, one icon each.
        shell::TDXImage* icon = CurrentMultiplayerScreens().DebriefIcon(PlayerIconKind, panel->side);
        engine::TSurf* target = panel->icons ? panel->icons->picture : nullptr;
        if (icon && icon->picture && target) {
            engine::TBltSource source;
            source.width = icon->width;
            source.height = icon->height;
            source.source = icon->picture;
            for (int32_t k = 0; k < panel->playerIcons; ++k) target->BltSurf(k * PlayerIconStep, 0, source);
            panel->icons->Invalidate();
        }
    }
    showing_ = false;
}

// The world's tables win over what the boxes show, so changes made by other sides appear while the
// form is open. Comparing first leaves unchanged boxes alone instead of repainting them in each
// tick.
void TDiplomacyForm::Tick() {
    const int32_t own = OwnSide();
    if (!ValidSide(own)) return;
    for (TDiplomacyPlayer* panel : panels) {
        if (!panel || panel->side == own) continue;
        const std::pair<shell::TDXImageComboBox*, int32_t> boxes[] = {
            {panel->yourAttitude, world::SideAttitudes[own][panel->side]},
            {panel->theirAttitude, world::SideAttitudes[panel->side][own]}};
        for (const auto& [box, attitude] : boxes) {
            if (box && box->chosenIndex != ItemOfAttitude(attitude)) TDiplomacyPlayer::ShowAttitude(*box, attitude);
        }
    }
}

void TDiplomacyForm::AttitudeChosen(int32_t side, int32_t item) {
    const int32_t own = OwnSide();
    if (!ValidSide(own) || !ValidSide(side) || side == own || item < 0 || item > 2) return;
    world::QueueDiplomacyCommand(own, side, AttitudeOfItem(item));
}

// The buttons for all, friends, team and own side only add ticks, so pressing two of them gives
// both groups together; the last one clears all boxes, the own side's included.
void TDiplomacyForm::CheckRecipients(int32_t id) {
    const int32_t own = OwnSide();
    const int32_t ownTeam = OwnTeam();
    const MultiDef def = Multi().Game().def;
    std::vector<int32_t> teamSides;
    if (ownTeam > 0) {
        const MultiTeamDef& t = def.teams[static_cast<size_t>(ownTeam - 1)];
        for (int32_t k = 0; k < std::clamp<int32_t>(t.sideCount, 0, 8); ++k)
            teamSides.push_back(t.colours[static_cast<size_t>(k)]);
    }
    for (TDiplomacyPlayer* panel : panels) {
        if (!panel) continue;
        const int32_t side = panel->side;
        const bool other = side != own;
        switch (id) {
            case RecipientsAllCommand:
                if (other) panel->recipientBox->SetChecked(true);
                break;
            case RecipientsFriendsCommand:
                if (other && ValidSide(own) && world::SideAttitudes[own][side] == 1)
                    panel->recipientBox->SetChecked(true);
                break;
            case RecipientsTeamCommand:
                if (other && std::find(teamSides.begin(), teamSides.end(), side) != teamSides.end())
                    panel->recipientBox->SetChecked(true);
                break;
            case RecipientsOwnSideCommand:
                // Panels exist only for sides 1 to 8, so a panel that matches `own` also proves
                // that `own` is a valid index.
                if (!other && SideOf(def, own).playerCount >= 2) panel->recipientBox->SetChecked(true);
                break;
            case RecipientsNoneCommand: panel->recipientBox->SetChecked(false); break;
            default: break;
        }
    }
}

void TDiplomacyForm::KeyDown(int32_t key, int32_t /*shift*/) {
    if (key == platform::VkReturn) {
        shell::KeyHandled = true;
        Command(DiplomacyOkCommand);
    } else if (key == platform::VkEscape) {
        shell::KeyHandled = true;
        // Leaves without storing the recipients. Attitudes chosen before have already been queued
        // and are not taken back.
        modalResult = DiplomacyCancelled;
    }
}

void TDiplomacyForm::Command(int32_t id) {
    switch (id) {
        case DiplomacyOkCommand: {
            std::array<uint8_t, 8> flags{};
            for (int32_t side = 1; side <= 8; ++side) {
                const TDiplomacyPlayer* panel = Panel(side);
                // A box that is ticked but hidden does not count, such as the own side's when it
                // has a single player. Ticks at sides 2 and 5 give the flags 0,1,0,0,1,0,0,0.
                flags[static_cast<size_t>(side - 1)] =
                    panel && panel->recipientBox->visible && panel->recipientBox->checked ? 1 : 0;
            }
            Multi().SetRecipients(flags);
            modalResult = DiplomacyOkCommand;
            break;
        }
        case RecipientsAllCommand:
        case RecipientsFriendsCommand:
        case RecipientsTeamCommand:
        case RecipientsOwnSideCommand:
        case RecipientsNoneCommand: CheckRecipients(id); break;
        default: break;
    }
}

// --- The game screen's diplomacy form ---

TDiplomacyForm* DiplomacyForm() {
    ingame::TGameScreen* screen = ingame::GameScreen();
    // Null without a game screen, and also when the form of that name is of another type.
    return screen ? dynamic_cast<TDiplomacyForm*>(screen->InGameForm("DiplomacyForm")) : nullptr;
}

int32_t RunDiplomacyForm(TDiplomacyForm& form) {
    MultiplayerScreens& screens = CurrentMultiplayerScreens();
    // The icons have to exist before ShowModal, because FormShow draws them into the panels.
    screens.CreateDebriefIcons(&form);
    int32_t answer = 0;
    try {
        answer = form.ShowModal();
    } catch (...) {
        // Frees the icons on the failing path too, then passes the exception on.
        screens.FreeDebriefIcons();
        throw;
    }
    screens.FreeDebriefIcons();
    return answer;
}

void ShowDiplomacyForm() {
    if (TDiplomacyForm* form = DiplomacyForm()) RunDiplomacyForm(*form);
}

void RelayoutDiplomacyForm() {
    if (TDiplomacyForm* form = DiplomacyForm()) form->Relayout();
}

}  // namespace net
