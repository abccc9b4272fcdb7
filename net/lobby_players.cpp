/*
 * Computes what the players panel has to show as plain values and puts them on a fixed set of
 * reused controls. TMPlayers::Rebuild hides the old boxes and lines, lets BuildPlayersView group
 * the players into side lines and stack them, then gives each line to a TStrana and each shown box
 * to a TMTeam. A player's choice goes the other way, from a control's handler or command to the
 * lobby form, and the game block is only read here. TMPlayers::Build has to run before a Rebuild
 * with lines to show, because the slots are null until then.
 */
#include "net/lobby_players.h"

#include <algorithm>
#include <string>

#include "core/text_table.h"
#include "engine/surf.h"
#include "net/game_setup.h"
#include "net/lobby_form.h"
#include "platform/text.h"
#include "shell/dx_widgets.h"
#include "shell/floating_hint.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"

namespace net {

namespace {

using shell::OElement;
using shell::TDXControl;

// The running counts of made lines and boxes, which name their controls.
int32_t madeLines = 0;
// Neither count is reset here, so a panel built later goes on with higher numbers and its controls
// get names of their own.
int32_t madeBoxes = 0;
// A team box's guard against a frame element whose height never grows with its rows.
constexpr int32_t MaxFrameRows = 200;

// Returns a copy, so a caller can change the caption or the row count for one control and leave
// the template as it is.
OElement PlayersElement(std::string_view templateName, std::string_view elementName) {
    OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    return element;
}

std::u16string Number(int32_t n) {
    return platform::Utf8ToUtf16(std::to_string(n));
}

// The list entry of colour k, drawn in its colour; "?" for 0.
std::u16string ColourEntryText(int32_t k) {
    if (k == 0) return u"?";
    // The colour is written as a decimal number: for k = 1 the table holds 0x4080FF, so the entry
    // reads "#C4227327 1".
    return u"#C" + Number(ColourEntryColours[static_cast<size_t>(k)]) + u" " + Number(k);
}

// A colour from 1 to 8 is shown by the back colour alone, with its number kept as hidden text. Any
// other value, also one out of range, shows "?" without a back colour and never indexes the table.
void ShowColour(ComboView& combo, int32_t colour) {
    if (colour >= 1 && colour <= 8) {
        combo.backColour = LobbyColourTable[static_cast<size_t>(colour)];
        combo.textShown = false;
        combo.text = Number(colour);
    } else {
        combo.backColour = -1;
        combo.textShown = true;
        combo.text = u"?";
    }
}

// Gives the entry's index, not its value; the two differ once a list leaves values out. With the
// entries 0, 1 and 3, value 3 is entry 2. A value that is not listed, or an empty list, gives -1.
int32_t SelectedIn(const std::vector<LobbyChoice>& list, int32_t value) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].value == value) return static_cast<int32_t>(i);
    return -1;
}

// The list box takes only the texts, while `choices` keeps the whole entries in the same order.
// Entry i of one must stay entry i of the other, or a chosen index would stand for a wrong value.
void FillCombo(shell::TDXImageComboBox* combo, const ComboView& view, std::vector<LobbyChoice>& choices) {
    choices = view.list;
    combo->listBox->items.clear();
    for (const LobbyChoice& choice : view.list) combo->listBox->items.push_back(choice.text);
    combo->listBox->selection = view.selected;
    combo->chosenIndex = view.selected;
    combo->SetText(platform::Utf16ToUtf8(view.text));
    combo->SetBackColour(view.backColour);
    combo->SetTextVisible(view.textShown);
    combo->SetDisabled(!view.usable);
    combo->enabled = view.usable;
    combo->SetVisible(view.shown);
}

// The right and bottom edges are outside, so two controls that touch never both match. A null or
// hidden control never matches. The point must be in the coordinates of the control's parent, as
// left and top are.
bool Over(const TDXControl* control, int32_t x, int32_t y) {
    return control && control->visible && x >= control->left && x < control->Right() && y >= control->top &&
           y < control->Bottom();
}

void Tip(TDXControl* control, int32_t text, bool delayed) {
    // Mouse moves arrive in quick succession. While the hint on show belongs to this control it is
    // left alone; otherwise every move would hide it and ask for it again.
    if (auto* shown = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get()); shown && shown->owner.Get() == control)
        return;
    shell::HideFloatingHint();
    if (delayed) {
        shell::ShowDelayedHint(control, core::GetText(text));
    } else {
        shell::ShowFloatingHint(control, core::GetText(text));
    }
}

// The index is not checked; the callers pass the fixed option numbers.
int32_t ParamOf(const MultiGame& game, int32_t index) {
    return game.mapParams[static_cast<size_t>(index)];
}

}  // namespace

std::u16string PositionChoiceText(const MapDescription& map, int32_t position) {
    // The range test must stand first, since it guards the index into mapPositions. Position 3
    // with the name "North" gives "North (3)".
    if (position < 1 || position > MapPositionLast || map.mapPositions[position].name.empty()) return u"?";
    return map.mapPositions[position].name + u" (" + Number(position) + u")";
}

// One pass over the teams in rising order, with `h` as the next free top. Entry 0 comes first, so
// lines without a team stand above the boxes. Within a team `h` stays at the box's top until its
// lines are placed, then moves on by the whole box height.
PlayersView BuildPlayersView(const MultiGame& game, const MapDescription& map, const PlayersLayout& layout) {
    PlayersView view;
    const bool randomPositions = ParamOf(game, RandomPositionsOption) > 0;
    const bool randomColours = ParamOf(game, RandomColoursOption) > 0;
    const bool sharedSides = ParamOf(game, SharedSidesOption) > 0;
    const bool mapHasTeams = map.teamDefCount > 0;
    const int32_t local = game.localIndex;
    // The clamp keeps the loops below inside the players array, whatever count the game block
    // holds.
    const int32_t count = std::clamp(game.playerCount, 0, static_cast<int32_t>(MaxPlayers));
    int32_t h = 0;

    // The local index may lie outside the seated players; then no box offers to leave and no line
    // becomes the own one.
    const bool localSeated = local >= 0 && local < count;
    for (int32_t e = 0; e <= MapTeamLast; ++e) {
        // Entry 0 is named "?" by every reading; a cleared description has no teams at all.
        if (map.mapTeams[e].name.empty()) continue;
        TeamBoxView& box = view.teams[static_cast<size_t>(e)];
        int32_t location = 0;
        if (e != 0) {
            const bool own = localSeated && game.players[static_cast<size_t>(local)].team == e;
            // Leaving a team is sent as joining team 0. With 100000 as the base, the box of team 3
            // sends 100000 for its own members and 100003 for everybody else.
            box.joinCommand = own ? JoinTeamCommand : JoinTeamCommand + e;
            box.joinText = own ? LeaveTeamText : JoinTeamText;
            // teamLocation has no entry for team 0, so team 1 is at index 0. With random positions
            // the location counts as 0, which also leaves the position lists below with "?" alone.
            location = randomPositions ? 0 : game.teamLocation[static_cast<size_t>(e - 1)];
            for (int32_t t = 0; t <= MapTeamLast; ++t) {
                if (map.mapTeams[t].name.empty()) continue;
                box.location.list.push_back({map.mapTeams[t].name, t});
            }
            box.location.selected = SelectedIn(box.location.list, location);
            box.location.text = box.location.selected >= 0
                                    ? box.location.list[static_cast<size_t>(box.location.selected)].text
                                    : std::u16string();
            box.location.shown = !randomPositions;
            // Turned on further down, once a line of this team proves to be the local player's.
            box.location.usable = false;
        }
        int32_t linesInTeam = 0;
        int32_t teamLinesHeight = 0;
        // Each side number is tried against the whole player table, so players who share team and
        // side end up in one line, with their names in table order.
        for (int32_t s = 0; s < static_cast<int32_t>(MaxPlayers); ++s) {
            SideLineView line;
            line.team = e;
            line.side = s;
            bool hostIn = false;
            bool allReady = true;
            for (int32_t p = 0; p < count; ++p) {
                const MultiPlayer& player = game.players[static_cast<size_t>(p)];
                if (player.team != e || player.side != s) continue;
                line.names += player.name + u" ";
                if (line.firstPlayer < 0) line.firstPlayer = p;
                // The player at index 0 is taken as the host.
                if (p == 0) hostIn = true;
                if (player.ready == 0) allReady = false;
                ++line.playerCount;
                if (p == local) line.own = true;
            }
            // Sides without players give no line. The second test keeps the view within the line
            // slots that exist, as Rebuild has one control per slot.
            if (line.playerCount == 0 || view.lines.size() == SideLineCount) continue;
            const MultiPlayer& first = game.players[static_cast<size_t>(line.firstPlayer)];

            if (line.own && e != 0) box.location.usable = true;
            if (e != 0) {
                // The top counts from the panel, not from the box. With h = 56, a head of 24 and
                // lines of 28, the team's first line stands at 80 and its second at 108.
                line.top = h + TeamHeadHeight + teamLinesHeight;
                teamLinesHeight += layout.lineHeight;
            } else {
                line.top = h;
                h += layout.lineHeight;
            }

            // Colour.
            const int32_t colour = randomColours ? 0 : first.colour;
            line.colour.usable = line.own;
            line.colour.shown = !randomColours;
            // Only the own line gets a list; the others show the value but offer no choice.
            if (line.own) {
                for (int32_t k = 0; k <= 8; ++k) line.colour.list.push_back({ColourEntryText(k), k});
                line.colour.selected = SelectedIn(line.colour.list, colour);
            }
            ShowColour(line.colour, colour);

            // Position.
            const int32_t position = (!mapHasTeams && randomPositions) ? 0 : first.position;
            line.position.shown = mapHasTeams || !randomPositions;
            line.position.usable = line.own;
            if (line.own) {
                line.position.list.push_back({u"?", 0});
                // Picks the map team whose members may be chosen: entry 0 on a map without teams,
                // else the team's location. It stays -1 for a player without a team on a team map,
                // or a team without a location, and the list then holds "?" alone.
                int32_t from = -1;
                if (!mapHasTeams) {
                    from = 0;
                } else if (e != 0 && location != 0) {
                    from = location;
                }
                if (from >= 0) {
                    for (int32_t k = 1; k <= MapPositionLast; ++k)
                        if (map.mapTeams[from].member[k] != 0)
                            line.position.list.push_back({PositionChoiceText(map, k), k});
                }
                // A position missing from the list leaves nothing selected, but the text set below
                // still names it.
                line.position.selected = SelectedIn(line.position.list, position);
            }
            line.position.text = PositionChoiceText(map, position);

            // Nation.
            const int32_t nation = map.randomNations ? 0 : first.nation;
            line.nation.shown = map.randomNations == 0;
            line.nation.usable = line.own;
            if (line.own) {
                line.nation.list.push_back({u"?", 0});
                // Without a valid start position all three nations are offered; otherwise only
                // those whose bit the position carries. The test also guards the index into
                // mapPositions, since `||` stops at it.
                const bool anyNation = first.position < 1 || first.position > MapPositionLast;
                for (int32_t n = 1; n <= 3; ++n) {
                    if (anyNation || (map.mapPositions[first.position].nations & NationBit(n)) != 0)
                        line.nation.list.push_back({NationText(n), n});
                }
                line.nation.selected = SelectedIn(line.nation.list, nation);
            }
            line.nation.text = NationText(nation);

            // The join/leave button: leave a shared own side for a new side of the team, else join this side.
            line.buttonText = line.own ? LeaveSideText : JoinSideText;
            // For team 2 and side 5, with the bases 100000 and 200000, a player who shares the
            // side sends 100002 to get a new side in the team, and a player elsewhere sends 200205
            // to join this one.
            line.buttonCommand =
                line.own && line.playerCount > 1 ? JoinTeamCommand + e : JoinTeamSideCommand + 100 * e + s;
            // On the own line the button needs a second player, since somebody alone on a side has
            // nobody to part from. On other lines a side lock hides it.
            line.buttonShown = sharedSides && (line.own ? line.playerCount > 1 : first.sideLock == 0);

            // Only the first player of a side may change its lock. Since firstPlayer is at least 0
            // here, a negative local index never matches.
            line.lockUsable = line.firstPlayer == local;
            line.lockChecked = first.sideLock != 0;
            // The host's side shows Server whether or not its players are ready. On any other side
            // a single player who is not ready makes the whole line NotReady.
            line.status = hostIn ? SideStatus::Server : allReady ? SideStatus::Ready : SideStatus::NotReady;

            // Must come before the push: the present size is the index the line is about to take.
            if (e != 0) box.lines.push_back(view.lines.size());
            view.lines.push_back(std::move(line));
            ++linesInTeam;
        }
        if (e != 0) {
            box.shown = true;
            box.top = h;
            // The measured frame height is preferred because frames grow in whole rows. Without a
            // measuring function, two lines of 28 under a head of 24 give 80.
            box.height = layout.teamHeight ? layout.teamHeight(linesInTeam) : TeamHeadHeight + teamLinesHeight;
            h += box.height;
            const int32_t positions =
                location >= 0 && location <= MapTeamLast ? map.mapTeams[location].positionCount : 0;
            // Sides in use against places at the location, as "2/4"; the text stays empty when the
            // location has no positions.
            if (positions != 0) box.countText = Number(linesInTeam) + u"/" + Number(positions);
        }
    }
    view.counterText = Number(static_cast<int32_t>(view.lines.size())) + u"/" + Number(map.positionCount);
    return view;
}

// --- TStatus ---

void TStatus::Init() {
    TDXControl::Init();
    image = Create<shell::TDXImage>(this, 0, 0, 0, 0, name + " stimg");
    image->Hide();
}

// `shown` starts as NotReady, so a first call with NotReady gets its picture only through the test
// of `loaded`. If the picture can't be activated, the old sizes stay.
void TStatus::SetSideStatusImage(SideStatus status) {
    // Every rebuild sets the status again: the picture is read only when it changes.
    if (status != shown || !image->loaded) {
        shown = status;
        image->LoadImage(SideStatusPictures[static_cast<size_t>(status)], -1);
    }
    if (image->picture && image->picture->Activate()) {
        image->SetBounds(0, 0, image->picture->width, image->picture->height);
        SetBounds(left, top, image->picture->width, image->picture->height);
    }
    image->Show();
}

// --- TStrana ---

void TStrana::Build(int32_t number) {
    const std::string n = std::to_string(number);
    const OElement window = PlayersElement("Player", "window");
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Player:window|wind" + n);
    frame->SetElement(window, true);
    colourCombo = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "Color combobox:combobox|CC" + n);
    nationCombo = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "Nation combobox:combobox|NC" + n);
    positionCombo = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "Position combobox:combobox|PC" + n);
    // Only the place comes from the template; each combo keeps the size it was created with.
    for (auto [combo, place] : {std::pair{colourCombo, "Color combo"}, std::pair{nationCombo, "Nation combo"},
                                std::pair{positionCombo, "Position combo"}}) {
        const OElement at = PlayersElement("Player", place);
        combo->SetBounds(at.x, at.y, combo->width, combo->height);
    }
    // Kept as a member because ShowView applies it again with a new caption at each rebuild.
    buttonElement = PlayersElement("Player", "Join/Leave");
    button = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "Player:Join/Leave| $BT" + n);
    lockBox = Create<shell::TDXImageCheckbox>(this, 0, 0, 0, 0, "Player:Lock|YRSEL$CHL" + n);
    lockBox->SetElement(PlayersElement("Player", "Lock"), true);
    namesLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Player nameteam" + n);
    namesLabel->autoColor = false;
    shell::PlaceLabel(*namesLabel, PlayersElement("Player", "Nameteam"), 0);
    status = Create<TStatus>(this, 0, 0, 0, 0, "Player status image" + n);
    const OElement statusAt = PlayersElement("Player", "status");
    status->SetBounds(statusAt.x, statusAt.y, statusAt.width, statusAt.height);
    // Read only after the frame has its element. TMPlayers::Layout stacks the lines with this
    // height.
    lineHeight = frame->height;
    SetBounds(0, 0, frame->width, frame->height);

    // The handlers look up the lobby form when they are called instead of holding a pointer to it,
    // so a change without a lobby does nothing.
    colourCombo->onChange = [](shell::TDXImageComboBox* combo) {
        if (TOPMultiForm* lobby = LobbyForm()) lobby->ColourChanged(combo);
    };
    positionCombo->onChange = [](shell::TDXImageComboBox* combo) {
        if (TOPMultiForm* lobby = LobbyForm()) lobby->PositionChanged(combo);
    };
    nationCombo->onChange = [](shell::TDXImageComboBox* combo) {
        if (TOPMultiForm* lobby = LobbyForm()) lobby->NationChanged(combo);
    };
    lockBox->onChange = [](shell::TDXImageCheckbox* box) {
        if (TOPMultiForm* lobby = LobbyForm()) lobby->SideLockChanged(box);
    };
    mousePreview = [this](shell::TDXEvent& event) {
        if (event.kind == shell::EventMouseMove) ShowTipAt(event.x, event.y);
        // False in every case, so showing a tip never claims the mouse move.
        return false;
    };
    // A line is shown by every rebuild: it comes to the front of its team's box but leaves the keyboard focus where
    // it is (the chat edit, an option control), as a form being shown would not.
    onShow = [this](TDXControl*) { BringToFront(); };
}

void TStrana::Command(int32_t id) {
    TOPMultiForm* lobby = LobbyForm();
    if (!lobby) return;
    // Both ranges leave out their upper end. Side commands are 100 apart per team, so a side
    // number must stay below 100 to keep two teams' commands apart.
    if ((id >= JoinTeamCommand && id < JoinTeamCommand + 100) ||
        (id >= JoinTeamSideCommand && id < JoinTeamSideCommand + 100 * 100)) {
        lobby->Command(id);
    }
}

void TStrana::ShowView(const SideLineView& view) {
    SetBounds(view.left, view.top, width, height);
    namesLabel->SetCaption(view.names);
    FillCombo(colourCombo, view.colour, colourChoices);
    FillCombo(positionCombo, view.position, positionChoices);
    FillCombo(nationCombo, view.nation, nationChoices);

    // A copy is changed, so the stored element keeps its own caption.
    OElement element = buttonElement;
    element.caption = platform::Utf16ToUtf8(core::GetText(view.buttonText));
    // The blank caption of the button's name would take precedence over the element's.
    button->caption.clear();
    button->SetElement(element, true);
    button->SetCommandId(view.buttonCommand);
    button->SetVisible(view.buttonShown);

    lockBox->SetCaption(core::GetText(SideLockText));
    // The handler is taken off while the box is set. Otherwise a rebuild could pass for a click
    // and send the lock back to the host as a new setting.
    const auto change = std::exchange(lockBox->onChange, nullptr);
    lockBox->SetChecked(view.lockChecked);
    lockBox->onChange = change;
    lockBox->enabled = view.lockUsable;

    status->SetSideStatusImage(view.status);
    for (TDXControl* control :
         {static_cast<TDXControl*>(colourCombo), static_cast<TDXControl*>(positionCombo),
          static_cast<TDXControl*>(nationCombo), static_cast<TDXControl*>(button), static_cast<TDXControl*>(lockBox)})
        control->Realign();
    Show();
}

// Combos give their tip even when they are not usable, as only visibility and place are tested.
// The first match wins.
bool TStrana::ShowTipAt(int32_t x, int32_t y) {
    const std::pair<TDXControl*, int32_t> combos[] = {
        {colourCombo, ColourTip}, {positionCombo, PositionTip}, {nationCombo, NationTip}};
    for (const auto& [control, text] : combos) {
        if (!Over(control, x, y)) continue;
        Tip(control, text, true);
        return true;
    }
    if (Over(button, x, y)) {
        // The one button holds either a team or a side command, so the tip goes by the command it
        // has now.
        const bool teamCommand = button->commandId >= JoinTeamCommand && button->commandId < JoinTeamCommand + 100;
        Tip(button, teamCommand ? TeamButtonTip : SideButtonTip, true);
        return true;
    }
    if (Over(lockBox, x, y)) {
        Tip(lockBox, SideLockTip, false);
        return true;
    }
    return false;
}

// --- TMTeam ---

void TMTeam::Build(int32_t number) {
    const std::string n = std::to_string(number);
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "MultiTeam:|MultiTeamWind" + n);
    frame->SetElement(PlayersElement("MultiTeam", "window"), true);
    joinElement = PlayersElement("MultiTeam", "J/L");
    joinButton = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "MultiTeam:J/L| $MultiTeamJ/L" + n);
    joinButton->SetElement(joinElement, true);
    const OElement nameAt = PlayersElement("MultiTeam", "TeamName");
    nameEdit = Create<shell::TDXImageEdit>(this, nameAt.x, nameAt.y, nameAt.width, nameAt.height,
                                           "Name edit:window|MultiTeamEdit" + n);
    nameEdit->Hide();
    locationCombo = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "Location combobox:combobox|MultiTeamPCM" + n);
    const OElement locationAt = PlayersElement("MultiTeam", "Position");
    locationCombo->SetBounds(locationAt.x, locationAt.y, locationCombo->width, locationCombo->height);
    // Passes the box along with the combo, so the lobby can tell which team the location is for.
    locationCombo->onChange = [this](shell::TDXImageComboBox* combo) {
        if (TOPMultiForm* lobby = LobbyForm()) lobby->TeamLocationChanged(this, combo);
    };
    countLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "MultiTeamPlayersnum" + n);
    countLabel->autoColor = false;
    shell::PlaceLabel(*countLabel, PlayersElement("MultiTeam", "TeamNum"), 0);
    // Stands only until the first ShowView sets the count.
    countLabel->SetCaption(u"O1/O2");
    // The height with the template's own rows, before SizeTeamFrame adds any.
    boxHeight = frame->height;
    SetBounds(0, 0, frame->width, frame->height);
    mousePreview = [this](shell::TDXEvent& event) {
        if (event.kind == shell::EventMouseMove) ShowTipAt(event.x, event.y);
        return false;
    };
}

void TMTeam::SetTeamButtonCaption(int32_t command, int32_t text) {
    OElement element = joinElement;
    element.caption = platform::Utf16ToUtf8(core::GetText(text));
    joinButton->caption.clear();
    joinButton->SetElement(element, true);
    joinButton->SetCommandId(command);
}

// Adds rows until the frame is strictly higher than the target. With an empty frame of 40, lines
// of 28 and 16 per row, two lines give a target of 96 and heights of 56, 72, 88 and 104, so four
// rows are added. Even a count of 0 adds one.
OElement TMTeam::SizedTeamFrame(int32_t count) {
    OElement element = PlayersElement("MultiTeam", "window");
    OElement measured = element;
    shell::MeasureTemplateElement(measured, true);
    OElement line = PlayersElement("Player", "window");
    shell::MeasureTemplateElement(line, true);
    const int32_t target = measured.height + count * line.height;
    for (int32_t rows = 0; rows < MaxFrameRows && measured.height <= target; ++rows) {
        ++element.ny;
        // Measured on a fresh copy each time, so the returned element differs from the template
        // only in its row count.
        measured = element;
        shell::MeasureTemplateElement(measured, true);
    }
    return element;
}

void TMTeam::SizeTeamFrame(int32_t count) {
    frame->SetElement(SizedTeamFrame(count), true);
    SetBounds(left, top, frame->width, frame->height);
}

void TMTeam::ShowView(int32_t number, const TeamBoxView& view) {
    team = number;
    SetTeamButtonCaption(view.joinCommand, view.joinText);
    nameEdit->SetText(platform::Utf16ToUtf8(core::GetText(TeamNameText) + u" " + Number(number)));
    nameEdit->enabled = false;
    nameEdit->Hide();
    FillCombo(locationCombo, view.location, locationChoices);
    // Must come before SetBounds below, which uses the width and height this call sets.
    SizeTeamFrame(static_cast<int32_t>(view.lines.size()));
    SetBounds(left, view.top, width, height);
    countLabel->SetCaption(view.countText);
    Show();
    // Rebuild shows the lines before the boxes, and both are children of the same panel. At the
    // front, a box would cover its own lines.
    SendToBack();
    locationCombo->Realign();
}

bool TMTeam::ShowTipAt(int32_t x, int32_t y) {
    // Unlike the combos of a side line, a disabled location combo gives no tip.
    if (!Over(locationCombo, x, y) || locationCombo->disabled) return false;
    Tip(locationCombo, LocationTip, true);
    return true;
}

// --- TMPlayers ---

void TMPlayers::Init() {
    TDXControl::Init();
    lines.fill(nullptr);
    teams.fill(nullptr);
    const OElement panel = PlayersElement("Multi", "panel");
    SetBounds(panel.x, panel.y, panel.width, panel.height);
}

void TMPlayers::Build() {
    // Slot 0 stays null, because players without a team have no box.
    for (size_t t = 1; t < TeamBoxCount; ++t) {
        teams[t] = Create<TMTeam>(this, 0, 0, 0, 0, "Team" + std::to_string(madeBoxes));
        // The count rises only here, so the box and the controls inside it carry the same number.
        teams[t]->Build(madeBoxes++);
        teams[t]->Hide();
    }
    for (TStrana*& line : lines) {
        line = Create<TStrana>(this, 0, 0, 0, 0, "Team-Player" + std::to_string(madeLines));
        line->Build(madeLines++);
        line->Hide();
    }
}

// Measures the same element that SizeTeamFrame later applies, so the boxes are stacked by the
// heights they will have. Before Build the line height is 0.
PlayersLayout TMPlayers::Layout() const {
    PlayersLayout layout;
    layout.lineHeight = lines[0] ? lines[0]->lineHeight : 0;
    layout.teamHeight = [](int32_t count) {
        OElement frame = TMTeam::SizedTeamFrame(count);
        shell::MeasureTemplateElement(frame, true);
        return frame.height;
    };
    return layout;
}

// Everything is hidden first, so slots this rebuild doesn't fill stay hidden. The view is kept in
// `shown` and tells afterwards what each slot displays.
void TMPlayers::Rebuild(const MultiGame& game, const MapDescription& map, shell::TDXLabel* counter) {
    // 1.
    Invalidate();
    for (TMTeam* box : teams)
        if (box) box->Hide();
    for (TStrana* line : lines)
        if (line) line->Hide();
    // 2.
    shown = BuildPlayersView(game, map, Layout());
    // Slots are filled in view order, so the same TStrana may show another side after the next
    // rebuild. Team and side must be read from shown.lines[i], not from the slot number.
    for (size_t i = 0; i < shown.lines.size() && i < lines.size(); ++i) lines[i]->ShowView(shown.lines[i]);
    for (size_t t = 1; t < TeamBoxCount; ++t) {
        const TeamBoxView& box = shown.teams[t];
        if (box.shown && teams[t]) teams[t]->ShowView(static_cast<int32_t>(t), box);
    }
    // 3.
    if (counter) counter->SetCaption(shown.counterText);
}

}  // namespace net
