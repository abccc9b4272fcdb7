// The command icon states: every display frame, once the panel model has made the acting object and its scratch
// copies, each of the 239 entries of the command icon table gets its state (hidden, usable, disabled with a reason,
// done), its reason text and its pressed value, from the acting object's copies, its side's technologies,
// permissions and per-tick summary, the side options and the input mode.
//
// The rules run in a fixed order and a later rule overwrites an earlier one for the same icon: the defaults, the
// buildings, the vehicles, the build icons, the humans (Normal mode), the waiting for a target (AwaitingTarget mode),
// and last, in every mode, the target marks, a vehicle that is described but does not act, and the burial of a corpse.
// In Formation mode only the last step runs and the states of the last other frame stay.
//
// Nothing here writes a record of the object table or a cell of the game state: the states are interface state of
// this machine. Reason texts are the only thing a frame allocates. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ingame/input/input_state.h"
#include "shell/icon_tables.h"
#include "world/game_state.h"
#include "world/object_records.h"

namespace ingame {

// The reason texts of the rules.
struct IconReasonText {
    enum : int32_t {
        NoOptoLab = 437,            // invisibility needs an opto laboratory
        NoFactoryOfNation = 439,    // a weapon needs a workshop or factory of the nation
        WeaponAlreadyChosen = 440,  // the bunker already carries the chosen weapon
        NoBase = 459,               // the building belongs to no base
        ArtefactNotAllowed = 464,   // the artefact research is not yet allowed
        ArtefactNotUsable = 465,    // the artefact cannot be used yet
        NoControlTower = 467,       // no control tower and no control-tower vehicle
        NoRemoteOperator = 468,     // towers, but no remote operator in them
        NoFreeRemoteLink = 469,     // every remote operator's links are in use
    };
};

// Of a technology: whether it is enabled and researched.
struct IconTechFlags {
    bool enabled = false;
    bool researched = false;
};
// Of every technology 1..72, for the acting side as it will be once the predicted orders are done.
using IconTechTable = world::IndexedArray<IconTechFlags, 1, world::TechnologyCount>;

// What the panel model hands the rules each frame, beside the world cells they read themselves (the acting object
// world::IconPrototypes.current and its copies, MainSelectedObject, SingleSelectedObject, the side tables).
struct IconRuleInput {
    InputMode mode = InputMode::Normal;
    // The acting object's flags as the panel model took them, after its prediction.
    bool operational = false;
    bool armed = false;
    bool buildingSelected = false;
    // Shift was down when the panel model sampled it.
    bool shift = false;
    // The predicted technologies of the acting side; nil reads them from SideTechState of that side.
    const IconTechTable* predictedTech = nullptr;
    // The object the info panel shows; nil for none.
    const world::tmapobject* infoSubject = nullptr;
    // Copies a described vehicle into world::IconPrototypes.vehicle (the panel model's copy for prediction); nil:
    // the rules read the vehicle itself and nothing is copied.
    world::tmapobject* (*copyForPrediction)(const world::tmapobject* object) = nullptr;
};

// Every icon's state for this frame. `wantedPanelCategory` is the object category the command panel shows, as the
// panel model chose it; the target marks and a described vehicle change it.
void UpdateCommandIconStates(const IconRuleInput& input, uint8_t& wantedPanelCategory);

// The state of the icon with the ordinal (0..238), found by ordinal without a search.
shell::TIconState& IconStateOf(int32_t ordinal);

// ---------------------------------------------------------------------------------------------------------------
// The state operations

// The text the hint of a disabled icon quotes when the technology is what it still needs: the second text of the
// technology's research icon; empty for a technology without one.
std::u16string RequirementText(int32_t technology);

// Condition false: hidden. Else from SideTechState: researched usable; enabled disabled with the technology's
// requirement text; otherwise hidden.
shell::TIconState TechIconState(int32_t technology, int32_t side, bool condition);
// TechIconState; hidden when the condition holds and the kind is not permitted.
shell::TIconState PermittedTechIconState(int32_t technology, int32_t side, bool condition, bool permitted);
// TechIconState; when the condition holds: hidden when not permitted, else, when not allowed, disabled with the text
// whatever the technology's state.
shell::TIconState ReasonedTechIconState(int32_t technology, int32_t side, bool condition, int32_t text, bool allowed,
                                        bool permitted);
// Condition false: hidden. Both researched: usable. Both enabled: disabled with the requirement text of a, or of b
// when a is researched. Otherwise hidden.
shell::TIconState TwoTechIconState(int32_t a, int32_t b, int32_t side, bool condition);
// The radar extension for a side and nation: for nations 1 and 2, usable when the side has researched technology 6
// or 15, else disabled with the requirement text of 6 when either is enabled, else hidden; hidden in any case unless
// nation 1 or 2 may build the radar extension (kind 20) or nation 2 the radio extension (kind 22).
shell::TIconState RadarIconState(int32_t side, int32_t nation);
// TechIconState; usable becomes disabled with the text when blocked.
shell::TIconState InvisibilityIconState(int32_t technology, int32_t side, bool condition, int32_t text, bool blocked);
// Condition false: hidden. Else the player's side's control towers (buildings of kind 36, vehicles with weapon 31)
// in table order: the first remote operator inside one with a free link makes it usable at once. Without: disabled
// with 467 when there is no tower, 469 when a tower holds a remote operator, else 468.
shell::TIconState RemoteLinkIconState(bool condition);
// Condition false: hidden. Else whether the current entries of the four factory choice lists fit together
// (CanConstructVehicle): usable, or disabled with the text number it gives (empty when none). A list without a
// current entry counts as part 0.
shell::TIconState ConstructIconState(bool condition);
// The research icon of technology t for a side and nation, over the predicted technologies:
// 1. a first or second level of one of the seven three-level technologies 48..68 that is researched while the next
//    level is enabled: hidden;
// 2. researched and listed for the nation (NATIONS): done;
// 3. not listed for the nation, researched, not enabled, or NationAccessBlocked: hidden;
// 4. the first, then the second REQUIRES entry not researched: disabled with its requirement text;
// 5. technology 24: usable when the player's side may research the artefact, else disabled with 464;
// 6. else usable.
shell::TIconState ResearchIconState(int32_t technology, int32_t side, int32_t nation, const IconTechTable& predicted);
// Not shown: hidden; allowed: usable; else disabled with the text (empty when the number is not positive).
shell::TIconState FlagIconState(bool shown, bool allowed, int32_t text);
// Whether an icon of the sub-panel the icon opens (ordinals 2..238 of its category's icons) is usable, disabled or
// done; false for an icon that opens none.
bool SubPanelShowsIcon(int32_t ordinal);
// The same with usable or disabled.
bool SubPanelOffersIcon(int32_t ordinal);
// No nation 1..3 is both listed for the technology and present on the side.
bool NationAccessBlocked(int32_t technology, int32_t side);
// A placed building of the side and nation is a workshop or a factory.
bool SideHasFactoryOfNation(int32_t side, int32_t nation);
// The bases of the base list that belong to the side.
int32_t SideBaseCount(int32_t side);

}  // namespace ingame
