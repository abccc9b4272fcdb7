/*
 * Turns a press on an interface icon into a command for the selection, or into a wait for the
 * player to point at a target. HandleIconPress stores the modifier keys first, because the command
 * scopes are built from them. It then tries the icons that work without a main selected object,
 * and only after that those that need one. Icons that need a target go through WaitForAction,
 * whose mode and pending action the cursor code and the next map click work from.
 */
#include "ingame/input/icon_input.h"

#include <array>

#include "ingame/input/command_texts.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/panel_model.h"
#include "ingame/input/placement.h"
#include "ingame/input/selection.h"
#include "shell/icon_tables.h"
#include "world/action_rules.h"
#include "world/game_state.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/side_options.h"

namespace ingame {

namespace {

using world::ActionType;
using world::tmapobject;

// Human classes of the profession icons.
constexpr int32_t ClassSoldier = 1, ClassEngineer = 2, ClassMechanic = 3, ClassScientist = 4, ClassSniper = 5;
constexpr int32_t ClassMortarer = 8, ClassBazooker = 9, ClassKamikaze = 17;
// Use kinds of an artefact: 2 acts at once, above 1 waits for a target.
constexpr int32_t ArtefactAtOnce = 2;

// The orders of a press: "all" takes both the mark (Shift) and main-only (Ctrl) from it, "mark" only the mark.
CommandScope All() {
    // Built from the current input record, so TakePressFlags must have run for this press.
    return PlayerScope();
}
CommandScope Mark() {
    // Shift is stored as a raw flag bit, hence the comparison with 0. The second member stays
    // false, so Ctrl has no effect on these orders.
    return {GameInput.shift != 0, false};
}

void SelectionCommand(uint8_t code) {
    SendSelectionCommand(code, All());
}

// The choice list's current rules index; 0 without a current entry.
int32_t ChosenPart(int32_t list) {
    const FactoryChoiceEntries& l = FactoryChoiceLists.lists[static_cast<size_t>(list)];
    // The choice counts from 1 and the entries from 0, so choice 3 reads entries[2]. A choice of 0
    // or one past the end gives 0.
    if (l.choice < 1 || l.choice > static_cast<int32_t>(l.entries.size())) return 0;
    return l.entries[static_cast<size_t>(l.choice - 1)].index;
}

// Whether the factory choice lists belong to the panel object and it is of one of the two kinds.
bool ChoicesBelongTo(const tmapobject* panel, int32_t kindA, int32_t kindB) {
    const tmapobject* owner = FactoryChoiceLists.owner.get();
    // The lists are shared by all panels, so choices filled for another building must not be
    // applied to this one. Testing the owner for null first also keeps a missing panel from
    // matching an empty owner.
    if (owner == nullptr || owner != panel) return false;
    const int32_t kind = world::ObjectBuildingKind(panel);
    return kind == kindA || kind == kindB;
}

void ConstructVehicle(const tmapobject* panel) {
    if (!ChoicesBelongTo(panel, world::BuildingKind::Workshop, world::BuildingKind::Factory)) return;
    const int32_t chassis = ChosenPart(ChoiceList::Chassis);
    const int32_t engine = ChosenPart(ChoiceList::Engines);
    const int32_t control = ChosenPart(ChoiceList::Controls);
    const int32_t weapon = ChosenPart(ChoiceList::Weapons);
    int32_t reason = 0;
    // The parts are checked as a combination, with 0 standing for a list without a choice. If the
    // rules refuse it, no command is sent.
    if (!world::CanConstructVehicle(chassis, engine, control, weapon, reason)) return;
    SendFactoryCommand(Mark(), chassis, engine, control, weapon);
}

void UpgradeBuilding(const tmapobject* panel) {
    const auto* building = world::As<world::tbuilding>(panel);
    // The type is checked against the table's limit before it is used as an index on the next
    // line.
    if (building == nullptr || building->buildingType > world::MaxBuilding) return;
    // An upgradedTo of -1 means this building type has no further level.
    if (world::DefBuildings.building[building->buildingType].upgradedTo == -1) return;
    // Kind 0 is sent for an upgrade, whereas the laboratory icons send the wanted building kind
    // through the same command.
    SendBuildKindCommand(Mark(), 0);
}

void StandGround(const tmapobject& main) {
    // The icon works as a toggle only while the side's hold mode is on: then a main object with
    // unitMode 0 is set free. In every other case the order is to hold.
    const bool holdMode = world::IsSideNumber(world::PlayerSide) && world::SideHoldMode[world::PlayerSide] != 0;
    SelectionCommand(holdMode && !main.unitMode ? CodeFree : CodeHold);
}

// Saves the player a step when there is just one candidate. A nonzero id from the finder is kept
// as the pending parameter and the exit is asked for at once; 0 means the player has to pick the
// teleport or scientist first.
void TeleportExit(int32_t unique, int32_t withOne, int32_t chooseFirst) {
    if (unique != 0) {
        GameInput.pendingParameter = unique;
        WaitForAction(withOne);
    } else {
        WaitForAction(chooseFirst);
    }
}

void UseArtefact(int32_t n) {
    if (!world::IsSideNumber(world::PlayerSide)) return;
    // The callers pass 1 to 14, from icons 219 to 232, so the artefact number is used as an index
    // without a further check.
    const int32_t use = world::ArtifactUse[world::PlayerSide][n][0];
    if (use == ArtefactAtOnce) {
        SendPlaceParamCommand(CodeUseArtefact, Mark(), 0, 0, n);
    } else if (use > 1) {
        // The number is stored for the wait that follows, since the cursor code reads
        // PickedArtifact to look up the use and choose its picture. Uses 0 and 1 do nothing.
        world::PickedArtifact = static_cast<uint8_t>(n);
        WaitForAction(ActionType::UseArtefact);
    }
}

// The icons that act with or without a MainSelected; false for the others.
bool AnySelectionIcon(int32_t ordinal) {
    switch (ordinal) {
        case 7:  // AttackPrior
        case 8:  // AttackNo
            // Target marks are for a single selected object while no main object is selected;
            // otherwise the press is swallowed.
            if (world::MainSelectedObject || !world::SingleSelectedObject) return true;
            SendTargetMarkCommand(*world::SingleSelectedObject, ordinal == 7, GameInput.shift != 0);
            return true;
        case 9: SelectionCommand(CodeLeaveVehicle); return true;           // ExitVehicle
        case 50: SelectionCommand(CodeSelfDestruct); return true;          // SelfDestruction
        case 51:                                                           // CargoUnload
        case 52: SelectionCommand(CodeUnloadCargo); return true;           // CargoUnload2
        case 55: SelectionHistoryBack(); return true;                      // SelectionUndo
        case 56: SelectionHistoryForward(); return true;                   // SelectionRedo
        case 211: WaitForAction(ActionType::LinkToOperator); return true;  // LinkToCT
        case 212:                                                          // UnLink
            // The command goes out first, while the main selection is still in place. After that
            // the selection and any placement preview are dropped.
            SelectionCommand(CodeUnlink);
            world::MainSelectedObject = nullptr;
            ClearPlacementPreview();
            return true;
        case 213: WaitForAction(ActionType::LinkVehicle); return true;    // CT_Link
        case 214: WaitForAction(ActionType::UnlinkVehicle); return true;  // CT_UnLink
        case IconOrdinal::Bury: BuryCorpse(); return true;
        default: return false;
    }
}

// The icons that need a MainSelected.
void MainSelectionIcon(int32_t ordinal, tmapobject& main, uint8_t flags) {
    // May differ from the main object, and it is what the upgrade, construction and weapon icons
    // work on.
    tmapobject* panel = PanelObjectOfSelection();
    // Building placements.
    if ((ordinal >= 57 && ordinal <= 70) || (ordinal >= 166 && ordinal <= 175)) {
        BeginBuildingPlacement(shell::IconToBuildingKind(ordinal, false), flags);
        return;
    }
    if (ordinal >= 74 && ordinal <= 147) {  // research
        SendResearchCommand(Mark(), shell::GetIconTech(ordinal));
        return;
    }
    if (ordinal >= 160 && ordinal <= 165) {  // turning a laboratory
        SendBuildKindCommand(Mark(), shell::IconToBuildingKind(ordinal, false));
        return;
    }
    if (ordinal >= 219 && ordinal <= 232) {
        // The first artefact icon is 219, so subtracting 218 gives numbers starting at 1: 219 is
        // artefact 1 and 232 is artefact 14.
        UseArtefact(ordinal - 218);
        return;
    }
    switch (ordinal) {
        case 2: WaitForAction(ActionType::Move); break;
        case 5: WaitForAction(ActionType::Attack); break;
        case 6: WaitForAction(ActionType::AttackGround); break;
        case IconOrdinal::Stop:
        case IconOrdinal::FortStop: SelectionCommand(CodeStop); break;
        case 10: SelectionCommand(CodeFree); break;
        case 11: SelectionCommand(CodeHold); break;
        case 12: StandGround(main); break;
        case 13: WaitForAction(ActionType::SleepDart); break;
        case 16: WaitForAction(ActionType::SpaceShift); break;
        case 17: WaitForAction(ActionType::TimeShift); break;
        case 18: SelectionCommand(CodeWalk); break;
        case 19: SelectionCommand(CodeCrawl); break;
        case 20: WaitForAction(ActionType::PlaceDelayedCharge); break;
        case 21: WaitForAction(ActionType::PlaceRemoteCharge); break;
        case 22: SelectionCommand(CodeFireRemoteCharges); break;
        case 23: WaitForAction(ActionType::RepairVehicle); break;
        case 24: WaitForAction(ActionType::Recycle); break;
        case 25: WaitForAction(ActionType::Dismantle); break;
        case 26: WaitForAction(ActionType::Heal); break;
        case 27: WaitForAction(ActionType::TameApeman); break;
        case 28: WaitForAction(ActionType::TameBeast); break;
        case 34: WaitForAction(ActionType::HackComputer); break;
        case 35: WaitForAction(ActionType::Contaminate); break;
        case 36:
            TeleportExit(world::FindUniqueTeleport(world::PlayerSide), ActionType::SetTeleportExit,
                         ActionType::PickTeleport);
            break;
        case 37:
            TeleportExit(world::FindUniqueRussianScientist(world::PlayerSide), ActionType::TeleportScientist,
                         ActionType::PickScientist);
            break;
        case 38:
        case 39: WaitForAction(ActionType::RepairBuilding); break;
        case 41: WaitForAction(ActionType::HideCamera); break;
        case 43:
        case 44: UpgradeBuilding(panel); break;
        case 45: SelectionCommand(CodeEverybodyOut); break;
        case 46: SelectionCommand(CodeLeaveBuilding); break;
        case 47: ConstructVehicle(panel); break;
        case 48: SelectionCommand(CodeSabre); break;
        case 49: SelectionCommand(CodeCarabine); break;
        case 53: SelectionCommand(CodeUnloadCargo); break;
        case 71:
            BeginBuildingPlacement(world::BuildingKind::Behemoth, flags);
            // The pending action is replaced only if the placement really began waiting for a
            // target. The order matters, as the behemoth action has to overwrite whatever the
            // placement call left there.
            if (GameInput.inputMode == InputMode::AwaitingTarget) GameInput.pendingAction = ActionType::PlaceBehemoth;
            break;
        case 72: SelectionCommand(CodeRebuildToBunker); break;
        case 73: SelectionCommand(CodeRebuildToTurret); break;
        case 148:
        case 156: SendProfessionCommand(All(), ClassSoldier); break;
        case 149:
        case 157: SendProfessionCommand(All(), ClassMechanic); break;
        case 150:
        case 158: SendProfessionCommand(All(), ClassScientist); break;
        case 151:
        case 159: SendProfessionCommand(All(), ClassEngineer); break;
        case 152: SendProfessionCommand(All(), ClassSniper); break;
        case 153: SendProfessionCommand(All(), ClassBazooker); break;
        case 154: SendProfessionCommand(All(), ClassMortarer); break;
        case 155: SendProfessionCommand(All(), ClassKamikaze); break;
        case 176: WaitForAction(ActionType::GetCans); break;
        case 177: WaitForAction(ActionType::GetOil); break;
        case 178: WaitForAction(ActionType::GetAldurite); break;
        case 179:
        case 180: WaitForAction(ActionType::GetAnyMaterial); break;
        case 181: SelectionCommand(CodeStopTransport); break;
        case 208:
        // An empty scope is passed, so Shift and Ctrl do not alter this command as they do the
        // others.
        case 209: SendSelectionCommand(CodePauseAction, CommandScope{}); break;
        case 210:
        case 218: SelectionCommand(CodeCancelAction); break;
        case 215: SelectionCommand(CodeBecomeInvisible); break;
        case 216:
        case 217:
            // The weapon list is shared with vehicle construction, so the choice counts only if
            // the lists were filled for this very bunker or turret.
            if (ChoicesBelongTo(panel, world::BuildingKind::Bunker, world::BuildingKind::Turret)) {
                SendWeaponCommand(All(), ChosenPart(ChoiceList::Weapons));
            }
            break;
        case 234:
        case 235: SelectionCommand(CodePatrol); break;
        case 236: WaitForAction(ActionType::LinkToBase); break;
        case 238: SelectionCommand(CodeMaintenance); break;
        default: break;  // taken, nothing to do
    }
}

void TakePressFlags(int32_t shift) {
    GameInputRecord& in = GameInput;
    // Bits other than Shift, Alt and Ctrl are dropped, and the previous flags are replaced, not
    // merged. The three separate fields keep the raw bits, so they are zero or nonzero and not
    // necessarily 1.
    in.flags = static_cast<uint8_t>(shift & (MouseShift | MouseAlt | MouseCtrl));
    in.shift = in.flags & MouseShift;
    in.alt = in.flags & MouseAlt;
    in.ctrl = in.flags & MouseCtrl;
}

}  // namespace

tmapobject* PanelObjectOfSelection() {
    // The same object the cursor code starts from, but without its switch from a breastwork to the
    // first occupant.
    return ActingObjectOfSelection();
}

// Sets just the mode and the action. A caller with a parameter, such as TeleportExit or
// UseArtefact, stores it separately before calling.
void WaitForAction(int32_t action) {
    GameInput.inputMode = InputMode::AwaitingTarget;
    GameInput.pendingAction = action;
}

void HandleIconPress(int32_t ordinal, int32_t shift) {
    // Must come first: the scopes and the Shift test in the functions below read these fields, and
    // stale ones would apply the previous press's modifiers.
    TakePressFlags(shift);
    if (AnySelectionIcon(ordinal)) return;
    tmapobject* main = world::MainSelectedObject.get();
    // Without a main object the remaining icons do nothing. The check also makes the reference
    // passed on valid.
    if (main == nullptr) return;
    MainSelectionIcon(ordinal, *main, GameInput.flags);
}

// While a target is awaited, icons do not start new actions. The modifiers are still refreshed,
// and the two stop icons clear the placement preview.
void HandleIconPressWhileWaiting(int32_t ordinal, int32_t shift) {
    TakePressFlags(shift);
    if (ordinal == IconOrdinal::Stop || ordinal == IconOrdinal::FortStop) ClearPlacementPreview();
}

void BuryCorpse() {
    // The object is removed directly here, with no command sent, so this is limited to games that
    // are not multiplayer.
    if (world::MultiplayerGame) return;
    tmapobject* corpse = world::SingleSelectedObject.get();
    // Only an object with a dead record may be removed; a living selection is left alone.
    if (corpse == nullptr || !corpse->deadRecord) return;
    // The selection is cleared before the removal so that it does not still name the object being
    // removed. The local pointer carries it to the next call.
    world::SingleSelectedObject = nullptr;
    world::RemoveGameObject(*corpse, false);
    world::GameScreenRefreshRequest = true;
}

}  // namespace ingame
