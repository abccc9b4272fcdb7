// Which actions a unit may take on an object or a hex, and which one a plain click means. The interface asks these
// for its cursor, command icons and clicks over the selected units every frame, and the orders and the path search
// ask CanDoAction whether an order still makes sense; so they are pure tests: no allocation, no change to any
// record (the fog resolution below only moves the caller's hex).
//
// Objects remembered under the fog are read from the world hooks (FogObjectList, FogCrateAt), the artefact the
// player picked from `PickedArtifact` and its state from `ArtifactUse`. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// The actions of the interface's vocabulary; the interface turns them into command texts.
struct ActionType {
    enum : int32_t {
        None = 0,
        Move = 1,
        Attack = 2,
        Heal = 3,
        RepairVehicle = 4,
        PlaceBuilding = 5,
        RepairBuilding = 6,
        PlaceDelayedCharge = 7,
        PlaceRemoteCharge = 8,
        LinkToOperator = 9,
        IsRemoteLinked = 10,  // a test only: the vehicle has a remote operator
        TameApeman = 11,
        GetCans = 12,
        GetOil = 13,
        GetAldurite = 14,
        GetAnyMaterial = 15,
        SpaceShift = 16,
        TimeShift = 17,
        GiveOil = 18,
        TendStranded = 19,
        Drive = 20,
        HelpConstruct = 21,
        CollectCrate = 22,
        EnterBuilding = 23,
        DeliverCargo = 24,
        TameBeast = 25,
        SetTeleportExit = 26,
        PickTeleport = 27,
        UseTeleport = 28,
        HackComputer = 29,
        MoveOntoHiding = 30,
        TakeFromDepot = 31,
        HideCamera = 32,
        Contaminate = 33,
        SleepDart = 34,
        TakeFuel = 35,
        Unused36 = 36,  // no rule: never allowed
        Dismantle = 37,
        Recycle = 38,
        PickScientist = 39,
        TeleportScientist = 40,
        PlaceBehemoth = 41,
        GiveCargo = 42,
        TargetFogBuilding = 43,
        TargetFogCrate = 44,
        AttackGround = 45,
        LinkVehicle = 46,
        UnlinkVehicle = 47,
        UseArtefact = 48,
        LinkToBase = 49,
        CaptureEmpty = 50,
        CaptureFogBuilding = 51,
    };
};

// The fuel a vehicle must miss before it may take fuel (`fuelCapacity` - `fuel`).
inline constexpr int32_t TakeFuelMissing = 3334;

// Whether actor a may do the action on target t, or without a target on hex (x, y). allowInside lets an attack aim
// at a human inside a container; requireAllied asks that the target be allied where the rules say so (some rules
// ask it whatever requireAllied says). A nil actor passes only the operator link (type 9). Types the rules do not
// list (36 among them) answer no.
bool CanDoAction(tmapobject* a, tmapobject* t, int32_t x, int32_t y, bool allowInside, bool requireAllied,
                 int32_t type);
// CanDoAction on the hex (0, 0).
bool CanDoActionAt(tmapobject* a, tmapobject* t, int32_t type, bool allowInside, bool requireAllied);
// The action of a plain click of actor a on target t (nil: on the hex (x, y)); 0 for none. Every rule is asked with
// requireAllied set.
int32_t DefaultActionAt(tmapobject* a, tmapobject* t, int32_t x, int32_t y, bool allowInside);
// DefaultActionAt on the hex (0, 0).
int32_t DefaultActionOn(tmapobject* a, tmapobject* t, bool allowInside);

// Kinds of the remembered objects ResolveTargetHex looks for.
struct FogTargetKind {
    enum : int32_t { Building = 1, Crate = 2 };
};
// Whether (x, y) belongs to an object of kind k remembered under the fog: a remembered crate on the hex itself, or a
// remembered building of a side that side s counts as an enemy, within 3 hexes, whose footprint holds the hex; the
// hex then moves to the building's own hex (and later buildings are matched against the moved hex). No off the map
// and on a hex not marked as under a remembered object.
bool ResolveTargetHex(int32_t& x, int32_t& y, int32_t kind, int32_t side);
// The same over remembered buildings only, whatever their side and attitude, for capture: the last building within 3
// hexes whose footprint holds the hex decides, yes when it is of a side other than s and no breastwork or bunker.
bool ResolveFogBuildingHex(int32_t& x, int32_t& y, int32_t side);

}  // namespace world
