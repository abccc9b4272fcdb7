/*
 * Turns the player's orders into command texts and posts them. A unit order is built by
 * UnitCommand, which checks that the code's layout matches the fields, and then goes to a posting
 * helper: PostToSelection posts a text for each unit list, PostToFirstList at most one, and both
 * end in Post, which formats the text. The lists come from FormatSelectedUnits, whose continuation
 * counter links one list to the next. Side options carry no units: they are written into their
 * table in a single-player game and sent as commands in a multiplayer one.
 */
#include "ingame/input/command_texts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/error.h"
#include "script/script_game_state.h"
#include "simulation/command_layouts.h"
#include "simulation/command_queue.h"
#include "world/command_fields.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/side_options.h"

namespace ingame {

namespace {

using sim::CommandLayout;

bool InGameVideo() {
    return zorl::ScriptGameState.inGameVideo;
}

// A command of the code made now, with the parameters in the order of its layout's fields.
sim::ParsedCommand NewCommand(uint8_t code, bool append, std::initializer_list<int32_t> params) {
    sim::ParsedCommand command;
    command.tick = world::CurrentTick;  // the writer keeps its last six digits
    command.mode = QueueMark(append);
    command.letter = code;
    size_t field = 0;
    for (const int32_t p : params) command.params[field++] = p;
    return command;
}

// A unit command built for one layout must be given a code of that layout, or its fields would be read as others.
sim::ParsedCommand UnitCommand(uint8_t code, CommandLayout layout, bool append, std::initializer_list<int32_t> params) {
    TREV_ASSERT(sim::FamilyOfLetter(code) == sim::CommandFamily::Units && sim::LayoutOfLetter(code) == layout,
                "a command code whose fields are not its builder's");
    return NewCommand(code, append, params);
}

void Post(const sim::ParsedCommand& command) {
    const std::string text = sim::FormatCommandText(command);
    // A command that formats to an empty text is dropped, and the caller is not told.
    if (!text.empty()) sim::PostCommand(text);
}

// One text per unit list of the selection.
void PostToSelection(sim::ParsedCommand command, bool mainOnly) {
    int32_t continuation = 1;
    while (continuation > 0) {
        // Only the units change from text to text. With 85 selected units of four-character
        // numbers the lists hold 40, 40 and 5, and the continuation goes from 1 to 41, 81 and -1.
        command.units = FormatSelectedUnits(mainOnly, continuation);
        // A list that comes out empty ends it: after a last list that was full, the next call lists nothing and
        // leaves the continuation where it was.
        if (command.units.empty()) return;
        Post(command);
    }
}

// One text for the first unit list.
void PostToFirstList(sim::ParsedCommand command, bool mainOnly) {
    command.units = FormatFirstSelectedUnits(mainOnly);
    if (!command.units.empty()) Post(command);
}

void SetSideOption(world::SideArray<uint8_t>& table, uint8_t code, bool on) {
    const uint8_t value = on ? 1 : 0;
    if (!world::MultiplayerGame) {
        // The table changes at once here and the option's code is not used.
        table[world::PlayerSide] = value;
        return;
    }
    // The game's options are applied every tick: only a change goes out, or every player would send four commands
    // a tick. Until the command comes back the table still differs, and the option is sent again, which does no harm.
    if (world::PlayerSide != 0 && table[world::PlayerSide] != value) SendSideOptionCommand(code, value);
}

}  // namespace

CommandScope PlayerScope() {
    // Any value other than 0 counts as pressed.
    return {GameInput.shift != 0, GameInput.ctrl != 0};
}

uint8_t QueueMark(bool append) {
    return append ? '+' : '>';
}

// Each call walks the table from its start and counts the positions again, so the continuation is
// a count of listed objects and not an object number. The selection must stay the same between the
// calls for one order, or the positions shift and units are left out or listed twice.
std::vector<int32_t> FormatSelectedUnits(bool mainOnly, int32_t& continuation) {
    std::vector<int32_t> units;
    const world::tmapobject* main = world::MainSelectedObject.get();
    if (mainOnly) {
        if (main != nullptr) units.push_back(main->id);
        // Set even without a main object, so a caller that loops has no further list to ask for.
        continuation = -1;
        return units;
    }
    int32_t position = 0;
    size_t chars = 0;
    bool full = false;
    const auto take = [&](int32_t number) {
        ++position;
        // Objects of earlier lists advance the position but add nothing to this list or its
        // length.
        if (position < continuation) return;
        // The extra character is the separator before every number but the first.
        chars += (units.empty() ? 0 : 1) + world::ZeroPadWord4(number).size();
        units.push_back(number);
        // Four-character numbers reach 40 units at 199 characters, so the count stops the list;
        // five-character numbers reach 221 at the 37th unit, so the length does. The unit that
        // reaches a limit is still listed.
        full = units.size() >= static_cast<size_t>(MaxUnitsPerText) || chars >= static_cast<size_t>(MaxUnitListChars);
    };
    // The main object takes position 1 without a test of its placed or selected state.
    if (main != nullptr) take(main->id);
    const world::TableWalk table = world::TableObjects();
    auto it = table.begin();
    // The iterator steps on before full is tested, so after a full list it already stands behind
    // the last object taken. The continuation below depends on this.
    for (; it != table.end() && !full; ++it) {
        // The main object was taken above and would otherwise be listed twice.
        if (&*it == main || !it->placed || !it->selected) continue;
        take(it.Number());
    }
    if (units.empty()) return units;
    // A list filled by the table's last object gives -1. One filled earlier gives the next
    // position, 41 after the first 40 units, even if no later object turns out to be selected.
    continuation = full && it != table.end() ? position + 1 : -1;
    return units;
}

std::vector<int32_t> FormatFirstSelectedUnits(bool mainOnly) {
    int32_t continuation = 1;
    return FormatSelectedUnits(mainOnly, continuation);
}

void SendSelectionCommand(uint8_t code, CommandScope scope) {
    if (InGameVideo()) return;
    PostToSelection(UnitCommand(code, CommandLayout::None, scope.append, {}), scope.mainOnly);
}

void SendUnitTargetCommand(uint8_t code, CommandScope scope, int32_t target) {
    PostToSelection(UnitCommand(code, CommandLayout::Unit, scope.append, {target}), scope.mainOnly);
}

void SendUnitPlaceCommand(uint8_t code, CommandScope scope, int32_t target, int32_t x, int32_t y) {
    PostToSelection(UnitCommand(code, CommandLayout::UnitPlace, scope.append, {target, x, y}), scope.mainOnly);
}

void SendUnitParamCommand(uint8_t code, CommandScope scope, int32_t target, int32_t p) {
    PostToSelection(UnitCommand(code, CommandLayout::UnitPar, scope.append, {target, p}), scope.mainOnly);
}

void SendPlaceCommand(uint8_t code, CommandScope scope, int32_t x, int32_t y) {
    PostToSelection(UnitCommand(code, CommandLayout::Place, scope.append, {x, y}), scope.mainOnly);
}

void SendPlaceParamCommand(uint8_t code, CommandScope scope, int32_t x, int32_t y, int32_t p) {
    PostToSelection(UnitCommand(code, CommandLayout::PlacePar, scope.append, {x, y, p}), scope.mainOnly);
}

void SendObjectParamCommand(uint8_t code, bool append, int32_t object, int32_t p) {
    sim::ParsedCommand command = UnitCommand(code, CommandLayout::Value5, append, {p});
    // The object given is the whole unit list, whatever is selected.
    command.units = {object};
    Post(command);
}

void SendMoveCommand(CommandScope scope, int32_t x, int32_t y) {
    SendPlaceCommand(CodeMove, scope, x, y);
}

void SendBuildCommand(CommandScope scope, int32_t x, int32_t y, int32_t buildingType, int32_t facing) {
    if (!world::MultiplayerGame) {
        // The field is written on the object itself, before the command is built; a main object
        // that is not a human is left alone.
        if (auto* human = world::As<world::tclovek>(world::MainSelectedObject.get())) human->other3 = 0;
    }
    PostToFirstList(UnitCommand(CodeBuild, CommandLayout::Build, scope.append, {x, y, buildingType, facing}),
                    scope.mainOnly);
}

void SendBuildKindCommand(CommandScope scope, int32_t kind) {
    if (InGameVideo()) return;
    PostToFirstList(UnitCommand(CodeBuildKind, CommandLayout::Kind, scope.append, {kind}), scope.mainOnly);
}

void SendProfessionCommand(CommandScope scope, int32_t humanClass) {
    if (InGameVideo()) return;
    PostToFirstList(UnitCommand(CodeProfession, CommandLayout::Prof, scope.append, {humanClass}), scope.mainOnly);
}

void SendFactoryCommand(CommandScope scope, int32_t chassis, int32_t engine, int32_t control, int32_t weapon) {
    if (InGameVideo()) return;
    PostToFirstList(
        UnitCommand(CodeConstructVehicle, CommandLayout::Comb, scope.append, {chassis, engine, control, weapon}),
        scope.mainOnly);
}

void SendResearchCommand(CommandScope scope, int32_t technology) {
    if (InGameVideo()) return;
    PostToFirstList(UnitCommand(CodeResearch, CommandLayout::Tech, scope.append, {technology}), scope.mainOnly);
}

void SendFormationMoveCommand(int32_t x, int32_t y, const FormationRecord& formation) {
    if (InGameVideo()) return;
    const std::vector<FormationMember>& members = formation.members;
    // Steps by whole texts: 30 members start at 0, 14 and 28 and go out as 14, 14 and 2. An empty
    // formation posts nothing.
    for (size_t first = 0; first < members.size(); first += MaxFormationPerText) {
        sim::ParsedCommand command =
            UnitCommand(sim::FormationLetter, CommandLayout::Formation, GameInput.shift != 0, {});
        const size_t end = std::min(members.size(), first + MaxFormationPerText);
        for (size_t i = first; i < end; ++i) {
            const FormationMember& m = members[i];
            // Each entry carries its own unit number, so no unit list is set. The offset is added
            // here: an order to 50, 40 with offset -2, 1 gives 48, 41.
            command.formation.push_back({m.object, x + m.dx, y + m.dy});
        }
        Post(command);
    }
}

void SendUnitPointCommand(CommandScope scope, int32_t target, int32_t x, int32_t y, bool remote) {
    PostToFirstList(UnitCommand(CodePlaceCharge, CommandLayout::Charge, scope.append, {target, x, y, remote ? 1 : 0}),
                    scope.mainOnly);
}

void SendWeaponCommand(CommandScope scope, int32_t weapon) {
    if (InGameVideo()) return;
    PostToFirstList(UnitCommand(CodePlaceWeapon, CommandLayout::Weapon, scope.append, {weapon}), scope.mainOnly);
}

void SendSideOptionCommand(uint8_t code, int32_t value) {
    // Built by NewCommand directly because UnitCommand accepts only codes of the Units family. No
    // layout check applies, so the order of option code, side and value must be kept by hand.
    Post(NewCommand(sim::SideOptionLetter, false, {code, world::PlayerSide, value}));
}

void SendSelectionMessage(const world::tmapobject& object, bool selected) {
    if (!zorl::ScriptGameState.mpSelectMsg) return;
    SendObjectParamCommand(selected ? CodeSelected : CodeDeselected, false, object.id, world::PlayerSide);
}

void SendTargetMarkCommand(const world::tmapobject& object, bool prior, bool append) {
    SendObjectParamCommand(prior ? CodeTargetPrior : CodeTargetNo, append, object.id, world::PlayerSide);
}

void SetHoldModeOption(bool on) {
    // The table and the code must belong to the same option. In a multiplayer game the table is
    // compared but the code is sent, so with a mismatched pair the compared entry would not follow
    // the command and the option would go out again at each call.
    SetSideOption(world::SideHoldMode, OptionHoldMode, on);
}

void SetWoundedRetreatOption(bool on) {
    SetSideOption(world::SideWoundedRetreat, OptionWoundedRetreat, on);
}

void SetNonSoldiersRetreatOption(bool on) {
    SetSideOption(world::SideNonSoldierRetreat, OptionNonSoldiersRetreat, on);
}

void SetVehiclesRetreatOption(bool on) {
    SetSideOption(world::SideVehicleRetreat, OptionVehiclesRetreat, on);
}

}  // namespace ingame
