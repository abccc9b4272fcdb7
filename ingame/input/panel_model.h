// The selection panel model: what the command and info panels show of the selection, worked out every display frame.
// The info subject and the values and texts the info panel shows of it (SelectionInfo); the acting object, a scratch
// copy of the main selected object whose abilities the command icons show, played forward over its queued orders
// while Shift is held, with the order path the overlay draws; and the choice lists of the selected workshop,
// factory, bunker or turret, which the command panel's combo boxes show, and the chosen parts they write into their
// building.
//
// Nothing here writes a record of the object table but ApplyFactoryChoices, which writes the owner's chosen parts
// (interface state outside the hash). The scratch copies are the world's icon prototypes: detached records that
// take a record's values, never its owned handles (pictures, portrait, smoke), its make-way requests or its order
// queue. Everything here is interface state of this machine, kept by no table of game state. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ingame/input/icon_states.h"
#include "world/game_state.h"
#include "world/object_ref.h"
#include "world/unit_info_texts.h"

namespace world {
struct tmapobject;
struct tbuilding;
}  // namespace world

namespace ingame {

// ---------------------------------------------------------------------------------------------------------------
// The info subject

inline constexpr int32_t InfoRowCount = 5;     // speed, defence, attacks 1..3
inline constexpr int32_t InfoColumnCount = 4;  // base value, two modifiers, result
inline constexpr int32_t InfoSkillCount = 4;
inline constexpr int32_t InfoAttackCount = 3;
inline constexpr int32_t InfoDescriptionLines = 5;
// Ticks between two blinks of the info face; 0: it never blinks (-1 would also refresh the panel every frame).
inline constexpr int32_t FaceBlinkPeriod = 0;

// What the info panel shows of the info subject. Lines are rebuilt only when the subject changed or the value
// behind them did; the cells every frame.
struct SelectionInfoState {
    int32_t subject = 0;  // the subject's number, 0 for none
    uint8_t kind = 0;     // its object kind, 0 for none
    double livesRatio = 0;
    // A human inside a vehicle; a manual or rider vehicle with a driver.
    bool inVehicle = false;
    // [row - 1][column - 1] of the unit's info table.
    std::array<std::array<world::InfoCell, InfoColumnCount>, InfoRowCount> parameters;
    // Humans: [skill - 1][column - 1], the levels, and the skill of the class (1..4, 0 for a class of another type).
    std::array<std::array<world::InfoCell, InfoColumnCount>, InfoSkillCount> skills;
    std::array<int32_t, InfoSkillCount> skillLevels{};
    int32_t classSkill = 0;
    // The shown speed and defence (a vehicle's effective ones) and their lines.
    int32_t speed = 0;
    int32_t defence = 0;
    std::u16string speedLine;
    std::u16string defenceLine;
    std::array<int32_t, InfoAttackCount> attacks{};
    std::array<std::u16string, InfoAttackCount> attackLines;
    // Humans: attribute lines 1 and 2; vehicles: the operator's skill in line 1.
    std::array<std::u16string, 2> attributeLines;
    // Humans: name and class; vehicles: chassis, engine, weapon, control state and operator; buildings: kind,
    // weapon and crew, then two empty lines.
    std::array<std::u16string, InfoDescriptionLines> descriptionLines;
    // The human whose portrait the panel shows (a vehicle's driver); none during a blink.
    world::ObjectRef face;
    // Buildings: the work progress and the activity last shown.
    int32_t workValue = 0;
    uint32_t activity = 0;

    // The subject's record, by which a new subject is told from the last one.
    world::ObjectRef subjectRecord;
    // A vehicle's speed and defence fields behind the shown effective values.
    int32_t speedField = 0;
    int32_t defenceField = 0;
    // How many lines have been built so far (never reset): the tests and the benchmark read it.
    int64_t linesBuilt = 0;
};
extern SelectionInfoState SelectionInfo;
// The object category of the info subject (0 for none).
extern uint8_t InfoObjectCategory;

// The info subject: MainSelected; without one the first selected placed object (or dead character) in table order
// that is no human, else the last selected human. An object that no longer holds its slot of the table is none.
world::tmapobject* InfoSubject();
// Once a frame: the subject and its values into SelectionInfo. A new subject rebuilds every line (the world's
// InfoFullRefreshPending, which the scripts may also set); whatever changed asks the info panel to refresh
// (InfoRefreshPending) or, for values that move every tick (a vehicle's lives, a building's work), to animate
// (InfoAnimate, which this clears first).
void UpdateSelectionInfo();

// ---------------------------------------------------------------------------------------------------------------
// The acting object and its prediction

// The three scratch copies are world::IconPrototypes.human, .vehicle and .building; the acting object, one of them
// or none, is world::IconPrototypes.current.
struct ActingFlags {
    bool human = false;
    bool vehicle = false;
    bool building = false;
    bool operational = false;
    bool armed = false;  // the acting object carries an attack (its shot kind is not 0)
    // The acting building counts as selected.
    bool buildingSelected = false;
    // Shift was down when this frame's update sampled it: the copies show the state after the queued orders.
    bool shift = false;
};
extern ActingFlags Acting;

// Of every technology 1..72 the acting side's flags, as they will be once the predicted orders are done.
using PredictedTech = IconTechFlags;
extern IconTechTable PredictedTechState;
// The object category whose icons the command panel shows (0 for none).
extern uint8_t WantedPanelCategory;

// The Windows virtual key of Shift.
inline constexpr int ShiftVirtualKey = 16;
// The material a human carries from a predicted pick-up, and a vehicle's load from a depot and from a crate.
inline constexpr int32_t PredictedHumanLoad = 10;
inline constexpr int32_t PredictedDepotLoad = 50;
inline constexpr int32_t PredictedCrateLoad = 10;
// The charge marker of a remote charge the prediction lays: it has no place in the marker list.
inline constexpr int32_t PredictedChargeMarker = -1;

// The object's values into the scratch record of its kind (a crate and nil give nil), which is returned: its number
// and links stay those of the object, its order queue is empty, and it holds no handle and no make-way request.
world::tmapobject* CopyForPrediction(const world::tmapobject* object);

// Once a frame, before the game frame: Shift sampled from the key state, the acting object made from MainSelected
// (a human in a vehicle: the vehicle acts; in a building: the building; an extension: its factory) with its
// operational and armed flags, PredictedTechState, the order path reset and, with Shift, PredictOrders; then
// WantedPanelCategory and the icon rules (ApplyIconRules).
void UpdateIconStates();
// The command icon rules over the acting object, its copies and PredictedTechState (UpdateCommandIconStates).
void ApplyIconRules();

// With Shift: the acting object's current activity finished on the copies and its queued orders played on them in
// order, their path into OrderPathList (with a patrol loop ending at MainSelected); then the paths of every other
// placed object with given orders, each after a restart at the object. With a player side set, only objects of the
// player's team; nothing at all when the acting object is of another team. Reads the real queues only, and plays
// only the copies of this frame's UpdateIconStates (none after a world reset).
void PredictOrders();

// The order path (render::OrderPathList): the head at the acting object, no entries.
void ResetOrderPath();
// An entry (-1, number) for a real object of the table that is no crate, below 100 entries.
void AddPathObject(const world::tmapobject* object);
// An entry for a hex on the map other than (0, 0), below 100 entries.
void AddPathHex(int32_t x, int32_t y);
// A restart at the object: -2 when it is selected, -3 when not; below 100 entries.
void AddPathRestart(const world::tmapobject& object);
// Drops the last entry when it is a restart.
void DropTrailingRestart();

// ---------------------------------------------------------------------------------------------------------------
// The factory choice lists

// The most entries one list holds: the first ones in rules order.
inline constexpr int32_t MaxChoiceEntries = 15;
// The one engine entry when no engine qualifies, with the index NoEngineIndex.
inline constexpr int32_t NoEngineText = 359;
inline constexpr int32_t NoEngineIndex = -1;

// The four lists, which are also the building's four chosen parts (`userInterface` 1..4) less one.
struct ChoiceList {
    enum : int32_t { Chassis = 0, Engines = 1, Controls = 2, Weapons = 3 };
};
inline constexpr int32_t ChoiceListCount = 4;

struct FactoryChoice {
    std::u16string name;  // the part's name in the player's language
    int32_t index = 0;    // its entry in the rules' table
    friend bool operator==(const FactoryChoice&, const FactoryChoice&) = default;
};
struct FactoryChoiceEntries {
    std::vector<FactoryChoice> entries;
    int32_t choice = 1;  // the current entry, from 1
};
struct FactoryChoiceListsState {
    // The building the lists are for; it reads as none once the building is gone.
    world::Ref<world::tbuilding> owner;
    // A workshop or factory fills all four; a bunker or turret only the weapons.
    std::array<FactoryChoiceEntries, ChoiceListCount> lists;
};
extern FactoryChoiceListsState FactoryChoiceLists;

// The lists for the object, which becomes their owner when it is a workshop or factory (chassis, engines, controls,
// weapons its nation may use, its side has researched and it has the extensions for) or a bunker or turret (the
// weapons of range above 1 or negative sight that an operational workshop or factory of its base can make); each
// list's choice the entry of the part the building has chosen. Then ApplyFactoryChoices. For anything else (and nil)
// the owner becomes none and the lists empty.
void UpdateFactoryChoices(world::tmapobject* object);
// The object whose factory choices the panel shows for the main object: the container of a human inside one, the
// factory of a linked extension (none for one not linked), else the object itself.
world::tmapobject* FactoryChoiceOwnerOf(world::tmapobject* main);
// UpdateFactoryChoices for the main selected object's owner, as the world asks when a factory starts or ends its
// work.
void UpdateMainFactoryChoices();
// The owner's chosen parts become the rules indices of the current entries: all four for a workshop or factory, the
// weapon for a bunker or turret. Nothing when the owner is gone or a choice names no entry.
void ApplyFactoryChoices();

}  // namespace ingame
