// The world's only way up: every service of the higher subsystems that the world calls (the mission scripts, sound
// and sprite loading, the shell's hints and face pictures, the battlefield drawing with its palettes, pictures, beams
// and fog memory, the in-game interface's selection and panels, the group tasks, and the unit simulation's step
// activity, command posting, path-search values and delayed effects) is one member of WorldHooks.
//
// The running game installs its implementation at start-up; until then, and after SetWorldHooks(nullptr), the
// neutral default answers: nothing is done, nothing is found, numbers are 0. The default selection calls set or
// clear `selected` and do nothing else. Tests install a recording fake (tests/fixtures/recording_world_hooks.h) with
// platform::ScopedDevice. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/hex_geometry.h"
#include "world/object_records.h"

namespace world {

// An object the drawing remembers under the fog, as the world reads it: its kind, its hex and, for a building, the
// absolute hexes of its footprint with the side and building type of the copy the drawing keeps.
struct FogObjectKind {
    enum : uint8_t { Building = 1, Crate = 2 };
};
struct FogObject {
    uint8_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<HexPos> footprint;
    uint8_t side = 0;
    uint8_t buildingType = 0;
};

// One entry of the simulation's delayed-effect list, as the world reads it: where it acts, the ticks it has left and
// the side whose unit caused it.
struct DelayedEffectView {
    int32_t x = 0;
    int32_t y = 0;
    int32_t countdown = 0;
    uint8_t sourceSide = 0;
};

class WorldHooks {
public:
    virtual ~WorldHooks() = default;

    // ---- Mission scripts
    // Raises script event `event` with one to five integers; a handler runs at once and may change the world before
    // the caller goes on. The default hands the event to the script event hook below.
    virtual void RaiseScriptEvent(int32_t event, std::span<const int32_t> args);

    // ---- Sound and sprite loading
    // One of the unit's voice exclamations by category 0..9 and code (category 1: b is the order letter).
    virtual void SayExclamation(int32_t category, tmapobject* object, int32_t code, int32_t a, int32_t b);
    // Stops every sound slot of the object at once.
    virtual void StopObjectSounds(tmapobject& object);
    virtual void LoadHumanSprites(tclovek& human);
    virtual void LoadVehicleSprites(tvehicle& vehicle);
    virtual void LoadBuildingSpriteSets(tbuilding& building);
    virtual void LoadWeaponSprites(int32_t weapon);
    virtual void LoadCorpseSprites(tcorpse& corpse);
    virtual void LoadEnvironmentSprites(tenvelement& element);

    // ---- The shell
    // An on-screen hint: life in milliseconds (0 until removed), kind, two values (-1 none).
    virtual void AddHint(std::u16string_view text, int32_t lifeMs, int32_t kind, int32_t value, int32_t value2);
    // The face picture kept for an object number moves to another number (a captured object is renumbered).
    virtual void MoveObjectFace(int32_t oldNumber, int32_t newNumber);
    // Frees the face picture kept for an object number.
    virtual void FreeFaceImage(int32_t number);

    // ---- Drawing: palettes
    virtual void priprav_paletu_pro_cloveka(tclovek& human);
    virtual void priprav_paletu_pro_vozidlo(tvehicle& vehicle);
    virtual void priprav_paletu_pro_budovu(tbuilding& building);
    virtual void priprav_paletu_pro_zbran_auta(tvehicle& vehicle);
    virtual void priprav_paletu_pro_zbran_budovy(tbuilding& building);
    virtual void priprav_paletu_pro_mrtvolu(tcorpse& corpse);
    virtual void prepare_battle_flag_palette(tbattleflag& flag);
    virtual void free_human_palettes(tclovek& human);
    virtual void free_vehicle_palettes(tvehicle& vehicle);
    virtual void free_building_palettes(tbuilding& building);
    virtual void free_building_weapon_palette(tbuilding& building);
    virtual void free_corpse_palette(tcorpse& corpse);
    virtual void free_battle_flag_palette(int32_t flagNumber);
    // Re-applies the side's colours after a change of side (nil: nothing).
    virtual void recolor_object(tmapobject* object);
    virtual void recolor_vehicle_palettes(tvehicle& vehicle);
    virtual void recolor_building_palettes(tbuilding& building);
    virtual void recolor_class_type6(tclovek& human);
    virtual void recolor_by_master_side(tclovek& human);

    // ---- Drawing: registered pictures and effects
    // A new registered picture, owned by the caller; the default makes none.
    virtual RegisteredPic CreateRegPic(std::string_view name);
    // Free the record's two registered pictures and queue their rectangle for redraw.
    virtual void ReleaseObjectPics(tmapobject& object);
    virtual void ReleaseFlagPics(tbattleflag& flag);
    virtual void ReleaseCorpsePics(tcorpse& corpse);
    virtual void ReleaseEnvironmentPics(tenvelement& element);
    virtual void RemoveAllSpots();
    // A vehicle's smoke emitter; the default makes none.
    virtual SmokeHandle InitSmokeEmitter(int32_t level, int32_t value);
    // The beam between two linked double lasers (first: the one with the smaller number).
    virtual void AddLinkLine(tmapobject& first, tmapobject& partner);
    virtual void RemoveLinkLine(tmapobject& first, tmapobject& second);

    // ---- Drawing: ground and fog
    virtual void MarkHexGroundDirty(int32_t nx, int32_t ny);
    // The redraw that a fog state with bit 7 asks for: the screen sectors over the hex and its neighbours.
    virtual void MarkHexFogDirty(int32_t x, int32_t y);
    virtual void RememberFogBuilding(tbuilding& building);
    virtual void RememberFogBuildingAt(tbuilding& building);
    virtual void RememberFogCrate(tmapobject& crate);
    virtual void RememberFogCrateAt(tmapobject& crate);
    virtual void ForgetFogObjectsAt(int32_t x, int32_t y);
    virtual void ForgetFogObjectsUnder(tmapobject* object);
    virtual void RefreshSpotsAt(int32_t x, int32_t y);
    virtual void ClearFogObjects();
    // The index in FogObjectList of a crate remembered at the hex; none by default.
    virtual std::optional<int32_t> FogCrateAt(int32_t x, int32_t y);
    // The objects remembered under the fog; empty by default.
    virtual std::span<const FogObject> FogObjectList();

    // ---- The in-game interface
    // The default sets or clears `selected` (nothing for nil); the interface also keeps its counts and lists.
    virtual void SetObjectSelected(tmapobject* object, bool value);
    virtual void SetContainerSelected(tmapobject* object, bool value);
    virtual void SetOccupantSelected(tmapobject* object, bool value);
    // The default clears `selected` of every object of the table.
    virtual void ClearSelection();
    // Carries a selection change over linked objects; nothing by default.
    virtual void PropagateSelection(tmapobject* object, bool flag1, bool flag2);
    // Chooses MainSelectedObject among the selected objects; nothing by default.
    virtual void PickLeaderOfSelection();
    // Called by the removal with the object being removed, before it leaves the table.
    virtual void RemovalHook(tmapobject& object);
    // The interface's list of marked objects and hexes (empty by default) and its emptying.
    virtual bool MarkedObjectListEmpty();
    virtual void ClearMarkedObjectList();
    // The info panel leaves its current mode (its object is being removed).
    virtual void InfoPanelLeaveMode();
    // The modal query with one button per text; the index of the button chosen (0 by default).
    virtual int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> buttons, bool flag);

    // ---- Group tasks
    virtual void McOnVehicleCaptured(tmapobject& capturer, tmapobject& object);

    // ---- The unit simulation
    // Starts the step or turn activity set in the unit's `activity`.
    virtual void BeginStepActivity(tmapobject& unit);
    // Posts one command text (copied).
    virtual void PostCommand(std::string_view text);
    // The path search's value of a hex for debug mode 5, 6, 14 or 15; 0 by default.
    virtual int32_t PathSearchDebugValue(int32_t mode, int32_t x, int32_t y);
    // Calls visit for every delayed effect of the kind, in list order; none by default.
    virtual void ForEachDelayedEffect(int32_t kind, const std::function<void(const DelayedEffectView&)>& visit);
};

// The hooks in use. SetWorldHooks(nullptr) restores the neutral default. The caller keeps the hooks alive while they
// are set.
WorldHooks& CurrentWorldHooks();
void SetWorldHooks(WorldHooks* hooks);

// Where the default RaiseScriptEvent sends an event: the mission scripts install their raising at start-up. None
// installed, the event is dropped. Returns the previous hook.
using ScriptEventHook = std::function<void(int32_t event, std::span<const int32_t> args)>;
ScriptEventHook SetScriptEventHook(ScriptEventHook hook);

// RaiseScriptEvent of the current hooks with the one to five integers given (any other count is an assertion
// failure).
void RaiseScriptEvent(int32_t event, std::initializer_list<int32_t> args);

}  // namespace world
