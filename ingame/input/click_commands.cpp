/*
 * Turns a click, given as an action type, a target object number and a hex, into a posted command
 * and usually a marker on the map. DispatchClickCommand reads the player's scope once, looks up
 * the target, the hex's occupant and the main selected object, then picks one case of a switch.
 * Many cases go through three local helpers that pair a command builder with its marker; the
 * others call the builders themselves because their fields, hex or marker differ. The builders add
 * the selection's units to the text, so the cases deal only with what the order is aimed at.
 */
#include "ingame/input/click_commands.h"

#include "engine/drawing_state.h"
#include "ingame/input/command_texts.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "render/command_markers.h"
#include "script/script_game_state.h"
#include "world/action_rules.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/remote_control.h"

namespace ingame {

namespace {

using world::ActionType;
using world::tmapobject;

// The codes of the click commands that have no letter of their own.
constexpr uint8_t CodeMoveToUnit = 130;
constexpr uint8_t CodeAttackHex = 124;  // "|"
constexpr uint8_t CodePushVehicle = 132;
constexpr uint8_t CodeHelpConstruct = 134;
constexpr uint8_t CodeEnterBuilding = 135;
constexpr uint8_t CodeDeliverCargo = 136;
constexpr uint8_t CodeUseTeleport = 137;
constexpr uint8_t CodeTakeFuel = 138;
constexpr uint8_t CodeGiveCargo = 139;
constexpr uint8_t CodeCaptureHex = 140;
constexpr uint8_t CodeLinkOwnVehicle = 143;
// The parameter of "V" and 140: a hex the fog resolution found, or one taken as it is.
constexpr int32_t ResolvedHexParam = 3;
constexpr int32_t PlainHexParam = 4;
// The material parameter of "<" for any of the three.
constexpr int32_t AnyMaterialParam = 5;

// A null object is of no kind, so callers may pass the result of a lookup untested.
bool IsKindOf(const tmapobject* object, uint8_t kind) {
    return object != nullptr && object->kind == kind;
}

// Where a marker starts and what it goes to: the pointer, then a followed object or the hex.
void Marker(int32_t set, int32_t x, int32_t y, const tmapobject* follows = nullptr) {
    render::AddCommandMarker(GameInput.pointerX, GameInput.pointerY, x, y, follows, set);
}

// The material parameter of a transport action 12..15.
int32_t TransportMaterial(int32_t action) {
    // Subtracting GetCans maps the single materials, actions 12 to 14, to 1 to 3; action 13, for
    // instance, gives 2. GetAnyMaterial, 15, would come out as 4, so it is picked out first and
    // gives 5.
    return action == ActionType::GetAnyMaterial ? AnyMaterialParam : action - ActionType::GetCans + 1;
}

// Whether the hex lies on the map and holds a crate of the transport action's material.
bool HoldsTransportCrate(int32_t action, int32_t x, int32_t y) {
    const tmapobject* occupant = world::OccupantAt(x, y);
    // This also rejects a missing occupant, so the material may be read below.
    if (!IsKindOf(occupant, world::ObjectKind::Crate)) return false;
    // For any material the crate's own material is not looked at, so the 5 of TransportMaterial is
    // never compared with it.
    return action == ActionType::GetAnyMaterial || occupant->material == TransportMaterial(action);
}

// The use kind the player's side has for the artefact the player picked.
int32_t PickedArtefactUseKind() {
    const int32_t n = world::PickedArtifact;
    // The side and the artefact number index the table below, so both are checked first. Numbers
    // count from 1; an n of 0 or past the last entry gives use kind 0, which DispatchClickCommand
    // sends without a target or hex.
    if (!world::IsSideNumber(world::PlayerSide) || n < 1 || n > world::ArtifactEntryCount) return 0;
    return world::ArtifactUse[world::PlayerSide][n][0];
}

}  // namespace

void DispatchClickCommand(int32_t action, int32_t target, int32_t x, int32_t y) {
    // None of the builders called below tests the video flag itself, so this return is what keeps
    // clicks silent while the video runs.
    if (zorl::ScriptGameState.inGameVideo) return;
    const CommandScope scope = PlayerScope();
    // The cases test this pointer and not the number, so a target whose lookup gives null is
    // handled like a click without a target.
    tmapobject* object = target != 0 ? world::ObjectAt(target) : nullptr;
    tmapobject* occupant = world::OccupantAt(x, y);
    tmapobject* main = world::MainSelectedObject.get();
    // The commands on the target object, when there is one, with a marker that follows it.
    auto onTarget = [&](uint8_t code, int32_t set) {
        // Without an object neither the command nor the marker goes out, which lets cases call
        // this without a null test of their own.
        if (object == nullptr) return;
        SendUnitTargetCommand(code, scope, target);
        Marker(set, x, y, object);
    };
    auto onBuilding = [&](uint8_t code, int32_t set) {
        // Stricter than onTarget: the object must be a building, and the marker stays at the
        // clicked hex instead of following the object.
        if (!IsKindOf(object, world::ObjectKind::Building)) return;
        SendUnitTargetCommand(code, scope, target);
        Marker(set, x, y);
    };
    auto toHex = [&](uint8_t code, int32_t set) {
        // The hex is not checked here; a case with a condition on it, such as HideCamera, tests it
        // before the call.
        SendPlaceCommand(code, scope, x, y);
        Marker(set, x, y);
    };
    switch (action) {
        case ActionType::Move:
        case ActionType::MoveOntoHiding:
            if (object == nullptr) {
                SendMoveCommand(scope, x, y);
                Marker(ClickMarkerSet::Green, x, y);
            } else if (IsKindOf(occupant, world::ObjectKind::Crate)) {
                // The occupant of the hex decides here, not the target: with a crate there the
                // order goes to the hex and the target's number is not sent.
                SendPlaceCommand('c', scope, x, y);
                Marker(ClickMarkerSet::Yellow, x, y, occupant);
            } else {
                SendUnitTargetCommand(CodeMoveToUnit, scope, target);
                Marker(ClickMarkerSet::Yellow, x, y, object);
            }
            break;
        case ActionType::Attack:
            if (object != nullptr) {
                SendUnitTargetCommand('A', scope, target);
                Marker(ClickMarkerSet::Red, x, y, object);
            } else {
                toHex(world::MapCellContent(x, y) != 0 ? CodeAttackHex : 'a', ClickMarkerSet::Red);
            }
            break;
        case ActionType::Heal:
            // The unit is tested here because onTarget accepts any object.
            if (world::IsLivingUnit(object)) onTarget('L', ClickMarkerSet::Yellow);
            break;
        case ActionType::RepairVehicle:
            if (world::IsMachineVehicle(object)) onTarget('R', ClickMarkerSet::Yellow);
            break;
        case ActionType::PlaceBuilding: {
            // p is a reference and not a copy. Its fields are read after the state is cleared, so
            // the command relies on SetPlacementState leaving them as they are.
            const engine::TPlacementPreview& p = engine::PlacementPreview;
            SetPlacementState(PlacementState::None);
            SendBuildCommand(scope, p.x, p.y, p.type, p.direction);
            // The hex comes from the preview; the x and y of the click play no part in this case.
            Marker(ClickMarkerSet::Red, p.x, p.y);
            break;
        }
        case ActionType::RepairBuilding:
            if (IsKindOf(object, world::ObjectKind::Building)) onTarget('r', ClickMarkerSet::Yellow);
            break;
        case ActionType::PlaceDelayedCharge:
        case ActionType::PlaceRemoteCharge: {
            // A crate counts as no unit, so the charge goes out with unit 0 and the hex. The flag
            // also covers a null occupant, which keeps the next statement from reading an id
            // through null.
            const bool noUnit = occupant == nullptr || IsKindOf(occupant, world::ObjectKind::Crate);
            SendUnitPointCommand(scope, noUnit ? 0 : occupant->id, x, y, action == ActionType::PlaceRemoteCharge);
            Marker(ClickMarkerSet::Red, x, y);
            break;
        }
        case ActionType::LinkToOperator:
            // The number sent is the operator's, not that of the object clicked.
            if (const world::tclovek* op = world::FindRemoteOperator(object)) SendUnitTargetCommand('l', scope, op->id);
            break;
        case ActionType::TameApeman:
        case ActionType::TameBeast:
            if (world::IsLivingUnit(object)) {
                // One command carries both forms, and the unused half is zero: a living target 25
                // goes out as 25, 0, 0, and a bare hex 40, 60 as 0, 40, 60.
                SendUnitPlaceCommand('T', scope, target, 0, 0);
                Marker(ClickMarkerSet::Yellow, x, y);
            } else {
                SendUnitPlaceCommand('T', scope, 0, x, y);
                Marker(ClickMarkerSet::Green, x, y);
            }
            break;
        case ActionType::GetCans:
        case ActionType::GetOil:
        case ActionType::GetAldurite:
        case ActionType::GetAnyMaterial:
            if (IsKindOf(object, world::ObjectKind::Building)) {
                SendUnitParamCommand('<', scope, target, TransportMaterial(action));
                Marker(ClickMarkerSet::Yellow, x, y);
            } else if (HoldsTransportCrate(action, x, y)) {
                // Only a matching crate gets here: a GetOil click, material 2, on a crate of
                // material 1 posts nothing.
                toHex('N', ClickMarkerSet::Yellow);
            }
            break;
        case ActionType::SpaceShift: toHex('%', ClickMarkerSet::Red); break;
        case ActionType::TimeShift: toHex('&', ClickMarkerSet::Red); break;
        case ActionType::GiveOil: onTarget('O', ClickMarkerSet::Yellow); break;
        case ActionType::TendStranded: onTarget(CodePushVehicle, ClickMarkerSet::Yellow); break;
        case ActionType::Drive: onTarget('E', ClickMarkerSet::Yellow); break;
        case ActionType::HelpConstruct: onTarget(CodeHelpConstruct, ClickMarkerSet::Yellow); break;
        case ActionType::CollectCrate: toHex('c', ClickMarkerSet::Yellow); break;
        case ActionType::EnterBuilding: onTarget(CodeEnterBuilding, ClickMarkerSet::Yellow); break;
        case ActionType::DeliverCargo:
            if (object == nullptr) break;
            // Sent without onTarget because this marker stays at the hex instead of following the
            // object.
            SendUnitTargetCommand(CodeDeliverCargo, scope, target);
            Marker(ClickMarkerSet::Green, x, y);
            break;
        case ActionType::SetTeleportExit:
            // The parameter is read from the input state at this moment, so it must be set before
            // the action is dispatched.
            SendPlaceParamCommand('e', scope, x, y, GameInput.pendingParameter);
            Marker(ClickMarkerSet::Red, x, y);
            break;
        case ActionType::UseTeleport: onTarget(CodeUseTeleport, ClickMarkerSet::Yellow); break;
        case ActionType::HackComputer:
            if (IsKindOf(object, world::ObjectKind::Vehicle)) {
                SendUnitTargetCommand('h', scope, target);
                Marker(ClickMarkerSet::Red, x, y);
            }
            break;
        case ActionType::TakeFromDepot:
            if (object == nullptr) break;
            // The material is a field of buildings alone here, so the cast decides between naming
            // it and asking for any material.
            if (const auto* building = world::As<world::tbuilding>(object)) {
                SendUnitParamCommand('<', scope, target, building->buildingMaterial);
            } else {
                SendUnitParamCommand('<', scope, target, AnyMaterialParam);
            }
            Marker(ClickMarkerSet::Yellow, x, y);
            break;
        case ActionType::HideCamera:
            // The map test stands first so that MapCell is read only for a hex on the map.
            if (world::IsHexOnMap(x, y) && world::MapCell(x, y).element != nullptr) {
                toHex('g', ClickMarkerSet::Red);
            }
            break;
        case ActionType::Contaminate:
            // Only the second branch reads the main object's side, but the test covers both, so a
            // mine gets no order either without a main object.
            if (main == nullptr) break;
            if (world::ObjectBuildingKind(object) == world::BuildingKind::AlduriteMine) {
                // The order goes to the mine's own position, which may differ from the clicked
                // hex; the marker stays at the click.
                SendPlaceCommand('G', scope, object->x, object->y);
                Marker(ClickMarkerSet::Red, x, y);
            } else if (world::IsAlduriumSourceAt(x, y, main->side)) {
                toHex('G', ClickMarkerSet::Red);
            }
            break;
        case ActionType::SleepDart: {
            const auto* vehicle = world::As<world::tvehicle>(object);
            // The cast gives null for other objects, so that test must precede the read of the
            // driver. A vehicle without a driver posts nothing.
            if (IsKindOf(object, world::ObjectKind::Human) || (vehicle != nullptr && vehicle->driver)) {
                SendUnitTargetCommand('t', scope, target);
                Marker(ClickMarkerSet::Red, x, y);
            }
            break;
        }
        case ActionType::TakeFuel: onTarget(CodeTakeFuel, ClickMarkerSet::Yellow); break;
        case ActionType::Dismantle: onBuilding('Y', ClickMarkerSet::Red); break;
        case ActionType::Recycle: onBuilding('Q', ClickMarkerSet::Red); break;
        case ActionType::TeleportScientist:
            SendPlaceParamCommand('q', scope, x, y, GameInput.pendingParameter);
            Marker(ClickMarkerSet::Red, x, y);
            break;
        case ActionType::PlaceBehemoth: {
            // As in PlaceBuilding, the preview is read by reference after the state is cleared;
            // here the direction travels as the parameter.
            const engine::TPlacementPreview& p = engine::PlacementPreview;
            SetPlacementState(PlacementState::None);
            SendPlaceParamCommand('X', scope, p.x, p.y, p.direction);
            Marker(ClickMarkerSet::Red, p.x, p.y);
            break;
        }
        case ActionType::GiveCargo: onTarget(CodeGiveCargo, ClickMarkerSet::Yellow); break;
        case ActionType::TargetFogBuilding:
        case ActionType::CaptureFogBuilding: {
            if (main == nullptr) break;
            int32_t rx = x;
            int32_t ry = y;
            // The resolution works on copies because it may change its arguments. The command and
            // the marker then both use the resolved hex; when it fails, nothing is posted.
            if (!world::ResolveTargetHex(rx, ry, world::FogTargetKind::Building, main->side)) break;
            SendPlaceParamCommand(action == ActionType::TargetFogBuilding ? 'V' : CodeCaptureHex, scope, rx, ry,
                                  ResolvedHexParam);
            Marker(ClickMarkerSet::Red, rx, ry);
            break;
        }
        case ActionType::TargetFogCrate:
            // The hex goes out as clicked, so this case needs no main object and no side.
            SendPlaceParamCommand('V', scope, x, y, PlainHexParam);
            Marker(ClickMarkerSet::Red, x, y);
            break;
        case ActionType::AttackGround: toHex(CodeAttackHex, ClickMarkerSet::Red); break;
        case ActionType::LinkVehicle: {
            if (!IsKindOf(object, world::ObjectKind::Vehicle) || main == nullptr) break;
            const world::tclovek* acting = world::FindRemoteOperator(ActingObjectOfSelection());
            // When the operator found for the acting object is the main human itself, the
            // vehicle's number is enough. Otherwise the operator found for the main object is sent
            // along as the parameter, and when there is none nothing is posted.
            if (IsKindOf(main, world::ObjectKind::Human) && acting == main) {
                SendUnitTargetCommand(CodeLinkOwnVehicle, scope, target);
            } else if (const world::tclovek* op = world::FindRemoteOperator(main)) {
                SendUnitParamCommand('5', scope, target, op->id);
            }
            break;
        }
        case ActionType::UnlinkVehicle:
            if (IsKindOf(object, world::ObjectKind::Vehicle)) SendUnitTargetCommand('6', scope, target);
            break;
        case ActionType::UseArtefact: {
            const int32_t n = world::PickedArtifact;
            const int32_t use = PickedArtefactUseKind();
            // These use kinds need an object; without one they fall through to the last branch,
            // which sends the hex 0, 0.
            if (object != nullptr && (use == 4 || (use >= 8 && use <= 15))) {
                // The x field carries the object's number and y stays 0: target 57 with artefact 3
                // goes out as 57, 0, 3.
                SendPlaceParamCommand('7', scope, target, 0, n);
            } else if (use == 3) {
                SendPlaceParamCommand('7', scope, x, y, n);
            } else {
                SendPlaceParamCommand('7', scope, 0, 0, n);
            }
            Marker(ClickMarkerSet::Yellow, x, y);
            break;
        }
        case ActionType::LinkToBase: onBuilding(']', ClickMarkerSet::Green); break;
        default: break;  // 0, 10, 27, 36, 39, 50: nothing
    }
}

}  // namespace ingame
