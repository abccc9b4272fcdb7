/*
 * Works out, on each update, which command icons are usable, disabled with a reason, marked or
 * hidden, and writes the results into the shared shell::CommandIconTable. ReadConditions takes one
 * snapshot of the acting object; in Normal mode a chain of steps then resets the icons to defaults
 * and overrides them for buildings, vehicles, builders and humans, while a wait for a target hides
 * all but the stops. A last group of steps handles selections nothing acts for and may change the
 * wanted panel category. Later steps overwrite earlier ones and some read states already written,
 * so their order is part of the rules.
 */
#include "ingame/input/icon_states.h"

#include <array>
#include <bitset>
#include <initializer_list>
#include <utility>

#include "core/text_table.h"
#include "ingame/input/panel_model.h"
#include "world/bases.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/remote_control.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"
#include "world/side_options.h"
#include "world/side_relations.h"
#include "world/side_summary.h"

namespace ingame {

using shell::IconStateKind;
using shell::TIconState;
using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

namespace {

// The icons the rules name, by ordinal.
namespace icon_ordinal {
constexpr int32_t Stop = 3, FortStop = 4, Attack = 5, AttackGround = 6, AttackPrior = 7, AttackNo = 8;
constexpr int32_t ExitVehicle = 9, Free = 10, Hold = 11, StandGround = 12, SleepOn = 13, SleepOff = 14;
constexpr int32_t SpaceOn = 16, TimeOn = 17, Walk = 18, Crawl = 19, PlaceDelayedCharge = 20, PlaceExp = 21;
constexpr int32_t FireExp = 22, RecycleVehicle = 24, Tame = 27, TameAr = 28, Infect = 34, Contaminate = 35;
constexpr int32_t PlaceTeleportExit = 36, CraneRepairBuilding = 39, PlaceHiddenCamera = 41, ExitBuilding = 46;
constexpr int32_t SabreOn = 48, CarabineOn = 49, SelfDestruction = 50, CargoUnload = 51, CargoUnload2 = 52;
constexpr int32_t PutDown = 53, BuildBehemoth = 71, VehTransport = 197, VehBuild = 201, LinkToCT = 211;
constexpr int32_t UnLink = 212, CT_Link = 213, CT_UnLink = 214, MakeInvisible = 215, Patrol = 234, Bury = 237;
constexpr int32_t Maintenance = 238;
// Buildings.
constexpr int32_t PlaceTeleportExit2 = 37, UpgradeBuilding = 43, UpgradeArmory = 44, EverybodyExit = 45;
// FirstResearch to LastResearch is walked as one unbroken run, 75 to 146, so 72 ordinals get a
// research state.
constexpr int32_t ConstructVehicle = 47, RebuildToBunker = 72, RebuildToTurret = 73, FirstResearch = 75;
constexpr int32_t LastResearch = 146, CP_Soldier = 148, CP_Mechanic = 149, CP_Scientist = 150, CP_Engineer = 151;
constexpr int32_t CP_AmericanSniper = 152, CP_RussianBazooker = 153, CP_ArabianMortarer = 154, CP_Kamikaze = 155;
constexpr int32_t CP_SoldierF = 156, CP_MechanicF = 157, CP_ScientistF = 158, CP_EngineerF = 159;
constexpr int32_t LabWeapon = 160, LabAldurium = 161, LabComputer = 162, LabBio = 163, LabSpace = 164;
// The research sub-panel ordinals from 184 on come in pairs: ApplyLabSubPanels takes the named one
// for the first laboratory part and the next number for the second, so the gaps of two must stay.
constexpr int32_t LabOpto = 165, TransportStop = 181, UpgradeLab1 = 182, UpgradeLab2 = 183, OptoResearch1 = 184;
constexpr int32_t BioResearch1 = 186, WeaponResearch1 = 188, TimeResearch1 = 190, CompResearch1 = 192;
constexpr int32_t SibResearch1 = 194, DepotTransport = 198, LabBasicResearch = 206, ReplaceWeapon = 207;
constexpr int32_t ActionPause = 208, ActionResume = 209, ActionCancel = 210, PlaceWeapon = 216, PlaceWeapon2 = 217;
// UseArtefact1 is the base of a run: ApplyArtefacts adds the zero-based entry number to it, so the
// ordinals of the artefact icons must follow one another.
constexpr int32_t CancelPlaceWeapon = 218, UseArtefact1 = 219, Patrol2 = 235, LinkToBase = 236;
// Build icons.
constexpr int32_t B_Depot = 57, B_WorkShop = 58, B_Armoury = 59, B_BasicLab = 60, B_RemoteCT = 61, B_Teleport = 62;
constexpr int32_t B_PowerPlantSolar = 63, B_PowerPlantOil = 64, B_PowerPlantAldurium = 65;
constexpr int32_t B_OilDrillingTower = 66, B_AlduriumMine = 67, B_BWorks = 68, B_Bunker = 69, B_Turret = 70;
constexpr int32_t FE_Track = 166, FE_Gun = 167, FE_Rocket = 168, FE_NonCombat = 169, FE_Radar = 170;
constexpr int32_t FE_Aldurium = 171, FE_Radio = 172, FE_Stitching = 173, FE_Computer = 174, FE_Laser = 175;
constexpr int32_t BuildResources = 202, BuildFortification = 204, FactoryAddExtension = 205;
}  // namespace icon_ordinal

// Building kinds the rules name beside those of world::BuildingKind.
namespace part_kind {
// The laboratory parts are compared with BuildingKindOf of a building's two part fields, and the
// same numbers index the restriction table through Permitted.
constexpr int32_t LabWeapon = 10, LabAldurium = 11, LabComputer = 12, LabBiological = 13, LabSpacetime = 14;
constexpr int32_t LabOpto = 15, ExtGun = 17, ExtRocket = 18, ExtNonCombat = 19, ExtRadar = 20, ExtAldurium = 21;
constexpr int32_t ExtRadio = 22, ExtStitch = 23, ExtComputer = 24, OilPower = 26, SolarPower = 27;
constexpr int32_t AlduritePower = 28;
}  // namespace part_kind

// The first and second levels of the seven three-level technologies 48..68: hidden once researched while the next
// level is enabled.
constexpr std::array<int32_t, 14> LowerLevelTechnologies{48, 49, 51, 52, 54, 55, 57, 58, 60, 61, 63, 64, 66, 67};
// Beyond the usual requirements, this technology also needs the player's side to be allowed
// artefact research; see the end of ResearchIconState.
constexpr int32_t ArtefactTechnology = 24;

// Attack types that aim at the ground.
bool IsGroundAttack(int32_t attackType) {
    // Type 23 is special among these: ApplyDefaults gives it the ground attack but not the plain
    // attack, while the other four may have both.
    return attackType == 4 || attackType == 6 || attackType == 7 || attackType == 19 || attackType == 23;
}
bool IsCargoWeapon(int32_t weapon) {
    return weapon == 12 || weapon == 32 || weapon == 51;
}
bool IsCraneWeapon(int32_t weapon) {
    return weapon == world::ConstructionWeapon || weapon == world::HeavyConstructionWeapon;
}

// The table index of every ordinal; the ordinals of the table never change.
const std::array<int16_t, shell::CommandIconCount>& IndexByOrdinal() {
    // Built on the first call and kept from then on, so a change to the ordinals in the table
    // afterwards would not be noticed.
    static const std::array<int16_t, shell::CommandIconCount> table = [] {
        std::array<int16_t, shell::CommandIconCount> t{};
        // An ordinal without a row stays at -1. SubPanelHas tests for that, but IconStateOf does
        // not, so every ordinal passed to IconStateOf needs a row in the table.
        t.fill(-1);
        for (size_t i = 0; i < shell::CommandIconTable.size(); ++i)
            t[shell::CommandIconTable[i].ordinal] = static_cast<int16_t>(i);
        return t;
    }();
    return table;
}

// state := on, with value 0 and no text.
void SetIcon(int32_t ordinal, bool on, uint8_t value = 0) {
    // Text and value are overwritten along with the state, so a later call without a value also
    // clears the pressed look an earlier step gave the icon.
    TIconState& s = IconStateOf(ordinal);
    s.state = on ? IconStateKind::Normal : IconStateKind::Hidden;
    s.extraText.clear();
    s.value = value;
}
// The state an operation gives, with value 0.
void PutIcon(int32_t ordinal, TIconState result) {
    // The value is reset here because the state operations answer only with a state and a text; an
    // icon that needs a value has to go through SetIcon.
    TIconState& s = IconStateOf(ordinal);
    s.state = result.state;
    s.extraText = std::move(result.extraText);
    s.value = 0;
}

TIconState DisabledState(std::u16string text) {
    TIconState s;
    s.state = IconStateKind::Disabled;
    s.extraText = std::move(text);
    return s;
}
// A text number of 0 or less gives a disabled icon without a reason, for example when
// ConstructIconState gets no reason back.
TIconState DisabledState(int32_t text) {
    return DisabledState(text > 0 ? core::GetText(text) : std::u16string());
}
TIconState UsableState() {
    TIconState s;
    s.state = IconStateKind::Normal;
    return s;
}

const world::TechState* SideTech(int32_t technology, int32_t side) {
    // Technologies count from 1, and the side is checked before it indexes the table. The two
    // readers below turn the null result into false, so callers may pass side 0 or technology 0.
    if (technology < 1 || technology > world::TechnologyCount || !world::IsSideNumber(side)) return nullptr;
    return &world::SideTechState[technology][side];
}
bool SideResearched(int32_t technology, int32_t side) {
    const world::TechState* t = SideTech(technology, side);
    return t != nullptr && t->researched != 0;
}
bool SideEnabled(int32_t technology, int32_t side) {
    const world::TechState* t = SideTech(technology, side);
    return t != nullptr && t->enabled != 0;
}
const world::tdeftech* TechRules(int32_t technology) {
    // The bound here is MaxTechnology, the size of the rules, not TechnologyCount, which bounds
    // the state of the sides; the two checks are not interchangeable.
    if (technology < 1 || technology > world::MaxTechnology) return nullptr;
    return &world::DefTechnologies[static_cast<size_t>(technology)];
}
bool ListedForNation(const world::tdeftech& rules, int32_t nation) {
    // Nations count from 1 and the array from 0, so nation 3 reads entry 2. A nation outside 1 to
    // 3 is listed for nothing.
    return nation >= 1 && nation <= 3 && rules.availableToNation[static_cast<size_t>(nation - 1)];
}

const world::SideSummaryRecord& SummaryOf(int32_t side) {
    // A number that is no side gets this default record, which lets the callers read fields
    // without a check of their own.
    static const world::SideSummaryRecord none;
    return world::IsSideNumber(side) ? world::SideSummary[side] : none;
}

// The queued orders of the acting object: the copy's own queue, or, as the copies hold none, the queue of the object
// of the table it was copied from.
const world::OrderNode* QueuedOrders(const tmapobject& acting) {
    if (acting.orders != nullptr) return acting.orders;
    // The id alone does not settle it: the object now under that id must also be of the same
    // allocated kind as the copy, otherwise its queue is not used.
    const tmapobject* real = world::ObjectAt(acting.id);
    return real != nullptr && world::AllocatedKind(*real) == world::AllocatedKind(acting) ? real->orders : nullptr;
}

// The conditions of the rules, read once a frame from the acting object's copies.
struct Conditions {
    // Null when nothing acts; then the fields describing the object keep the defaults below and
    // the steps for buildings, vehicles and humans do nothing.
    tmapobject* acting = nullptr;
    tclovek* human = nullptr;
    tvehicle* vehicle = nullptr;
    tbuilding* building = nullptr;
    // False whenever nothing acts, whatever the input says, so the defaults then hide the icons
    // that follow it.
    bool operational = false;
    bool armed = false;
    // Operational, armed and, for a vehicle or a building, not carrying a non-combat weapon.
    bool fighting = false;
    int32_t attackType = 0;
    bool buildingSelected = false;
    // Whether MainSelected itself is a building. This can differ from the acting object, for
    // instance when a human inside the building is the one selected.
    bool mainBuilding = false;
    // Whether MainSelected is a human who is not inside a vehicle; one on foot or inside a
    // building counts.
    bool mainHuman = false;
    bool shift = false;
    int32_t side = 0;
    int32_t nation = 0;
    int32_t kind = world::BuildingKind::None;
    // The panel category as it was passed in. Step 8 may change the caller's value later, but not
    // this one.
    int32_t category = 0;
    uint32_t activity = 0;
    // Head of the order queue, or null when nothing is queued; its repeat flag decides the pressed
    // look of the patrol icons.
    const world::OrderNode* orders = nullptr;
    // The technologies of the acting side after the predicted orders.
    IconTechTable predicted;
};

Conditions ReadConditions(const IconRuleInput& input, uint8_t wantedPanelCategory) {
    Conditions c;
    // The three casts below classify the same object, so the steps can test a typed pointer
    // instead of asking for the kind again.
    c.acting = world::IconPrototypes.current.get();
    c.human = world::As<tclovek>(c.acting);
    c.vehicle = world::As<tvehicle>(c.acting);
    c.building = world::As<tbuilding>(c.acting);
    c.operational = c.acting != nullptr && input.operational;
    c.armed = c.acting != nullptr && input.armed;
    c.buildingSelected = c.building != nullptr && input.buildingSelected;
    c.shift = input.shift;
    c.category = wantedPanelCategory;
    const tmapobject* main = world::MainSelectedObject.get();
    c.mainBuilding = world::As<tbuilding>(main) != nullptr;
    const tclovek* mainHuman = world::As<tclovek>(main);
    c.mainHuman = mainHuman != nullptr && world::As<tvehicle>(mainHuman->container.get()) == nullptr;
    // The main-selection flags are already set at this point because they do not depend on an
    // acting object; everything after it reads from that object.
    if (c.acting == nullptr) return c;
    c.attackType = c.acting->shotKind;
    // A human leaves this at 0, and the non-combat test below is skipped for humans, so their
    // readiness to fight rests on the armed flag alone.
    int32_t weapon = 0;
    if (c.vehicle != nullptr) weapon = c.vehicle->weapon;
    if (c.building != nullptr) weapon = c.building->turretWeapon;
    c.fighting = c.operational && c.armed &&
                 !((c.vehicle != nullptr || c.building != nullptr) && world::IsNonCombatWeapon(weapon));
    c.side = c.acting->side;
    c.nation = c.acting->nation;
    if (c.building != nullptr) c.kind = world::BuildingKindOf(c.building->buildingType);
    c.activity = c.acting->activity;
    c.orders = QueuedOrders(*c.acting);
    // With a prediction at hand the research icons already reflect orders that have been given but
    // not yet carried out. Without one the table is filled from the present state of the side, in
    // the order enabled, then researched.
    if (input.predictedTech != nullptr) {
        c.predicted = *input.predictedTech;
    } else {
        for (int32_t t = 1; t <= world::TechnologyCount; ++t)
            c.predicted[t] = {SideEnabled(t, c.side), SideResearched(t, c.side)};
    }
    return c;
}

// Whether the side may build the kind (the side's entry of the restriction table).
bool Permitted(int32_t buildingKind, int32_t side) {
    // The range checks come before the table access, so a negative kind, such as an upgrade target
    // that does not exist, simply counts as not permitted.
    return buildingKind >= 0 && buildingKind < world::RestrictionCount && world::IsSideNumber(side) &&
           world::RestrictTable[buildingKind][side] != 0;
}
// Compares whole activity numbers; they are not flags and must not be combined with a bitwise or.
bool AnyOf(uint32_t activity, std::initializer_list<uint32_t> activities) {
    for (uint32_t a : activities)
        if (activity == a) return true;
    return false;
}
// The object of the table the copy was made from, for the questions that compare records; the copy itself when
// there is none.
const tmapobject* RealObject(const tmapobject* copy) {
    const tmapobject* real = world::ObjectAt(copy->id);
    return real != nullptr && world::AllocatedKind(*real) == world::AllocatedKind(*copy) ? real : copy;
}

// ---------------------------------------------------------------------------------------------------------------
// The steps

// Step 2: the defaults.
void ApplyDefaults(const Conditions& c) {
    // Every ordinal is written, so nothing survives from the previous update. An icon that no
    // later step mentions therefore stays usable for as long as the acting object is operational.
    for (int32_t ordinal = 0; ordinal < shell::CommandIconCount; ++ordinal) SetIcon(ordinal, c.operational);
    // Attack type 23 shows the ground attack alone. Type 4, for comparison, passes both this test
    // and the next one, so a unit ready to fight gets both icons.
    SetIcon(icon_ordinal::Attack, c.fighting && c.attackType != 23);
    SetIcon(icon_ordinal::AttackGround, c.fighting && IsGroundAttack(c.attackType));
    // These three start hidden and are turned on by ApplyHoldModeToggles, which is not called for
    // buildings or for the Behemoth.
    SetIcon(icon_ordinal::Free, false);
    SetIcon(icon_ordinal::Hold, false);
    SetIcon(icon_ordinal::StandGround, false);
    // A remotely controlled vehicle has nobody to let out, hence the test for manual or rider
    // control as well as for a driver.
    SetIcon(icon_ordinal::ExitVehicle, c.category == 9 && c.vehicle != nullptr &&
                                           (c.vehicle->control == world::VehicleControl::Manual ||
                                            c.vehicle->control == world::VehicleControl::Rider) &&
                                           c.vehicle->driver);
    // Needs a human as MainSelected and a building as the acting object, which is the case of a
    // person selected inside a building.
    SetIcon(icon_ordinal::ExitBuilding, c.mainHuman && c.building != nullptr);
    const bool unit = c.vehicle != nullptr || c.human != nullptr;
    // With Shift held and orders queued, Patrol takes the place of Stop, so a unit shows exactly
    // one of the two. Value 1 marks a queue whose first order already repeats.
    const bool patrol = c.shift && unit && c.orders != nullptr;
    SetIcon(icon_ordinal::Patrol, patrol, c.orders != nullptr && c.orders->repeat ? 1 : 0);
    SetIcon(icon_ordinal::Stop, unit && !patrol);
}

// The hold-mode toggles of vehicles and humans: the player's side's option decides between standing ground and the
// pair free and hold; the pressed one follows the unit's free flag and the side's selection.
void ApplyHoldModeToggles(const Conditions& c) {
    // The mode comes from the player's side, but the summary below comes from the side of the
    // acting unit.
    const bool holdMode = world::IsSideNumber(world::PlayerSide) && world::SideHoldMode[world::PlayerSide] != 0;
    const bool free = c.acting->unitMode;
    const world::SideSummaryRecord& summary = SummaryOf(c.side);
    SetIcon(icon_ordinal::StandGround, !holdMode, !free ? 1 : 0);
    // The summary flags are joined with the unit's own flag, so Free and Hold can both look
    // pressed: if the acting unit is free and selectionHeld is set as well, both values are 1.
    SetIcon(icon_ordinal::Free, holdMode, summary.selectionFree || free ? 1 : 0);
    SetIcon(icon_ordinal::Hold, holdMode, summary.selectionHeld || !free ? 1 : 0);
}

// ---- Step 3: an operational acting building.

// The building kinds of the first and second laboratory part.
int32_t FirstPartKind(const tbuilding& b) {
    return world::BuildingKindOf(b.labPartA);
}
int32_t SecondPartKind(const tbuilding& b) {
    return world::BuildingKindOf(b.labPartB);
}
// The human inside the building while MainSelected is not the building: its copy, the copy's first occupant.
const tclovek* HumanInside(const tbuilding& b) {
    // Occupants are counted from 1, so entry 1 is the first. The result is null for an empty
    // building, and callers have to check it.
    return b.occupantCount >= 1 ? b.occupants[1].get() : nullptr;
}

// 3a: the research icons.
void ApplyResearchIcons(const Conditions& c) {
    // Icons in the run whose technology has no rules get the default state, which replaces the one
    // set by ApplyDefaults.
    for (int32_t ordinal = icon_ordinal::FirstResearch; ordinal <= icon_ordinal::LastResearch; ++ordinal)
        PutIcon(ordinal, ResearchIconState(shell::GetIconTech(ordinal), c.side, c.nation, c.predicted));
}

// 3b: the laboratory sub-panels.
void ApplyLabSubPanels(const Conditions& c) {
    const tbuilding& b = *c.building;
    // The sub-panels belong to a selected building that is in none of these three activities;
    // otherwise every icon below is hidden.
    const bool p = c.buildingSelected && !AnyOf(c.activity, {18, 26, 30});
    // SubPanelShowsIcon reads the icon states as they are now, so the research icons have to be
    // settled before this call.
    SetIcon(icon_ordinal::LabBasicResearch, p && SubPanelShowsIcon(icon_ordinal::LabBasicResearch));
    // The two upgrades form a chain: a basic laboratory is offered the half one and a half one the
    // full one. Each needs the permission for the kind it leads to, not for the present kind.
    SetIcon(icon_ordinal::UpgradeLab1,
            p && c.kind == world::BuildingKind::Lab && Permitted(world::BuildingKind::LabHalf, c.side));
    SetIcon(icon_ordinal::UpgradeLab2,
            p && c.kind == world::BuildingKind::LabHalf && Permitted(world::BuildingKind::LabFull, c.side));
    // Each research sub-panel has an icon for the first and one for the second part.
    const std::array<std::pair<int32_t, int32_t>, 6> panels{{{icon_ordinal::OptoResearch1, part_kind::LabOpto},
                                                             {icon_ordinal::WeaponResearch1, part_kind::LabWeapon},
                                                             {icon_ordinal::BioResearch1, part_kind::LabBiological},
                                                             {icon_ordinal::TimeResearch1, part_kind::LabSpacetime},
                                                             {icon_ordinal::CompResearch1, part_kind::LabComputer},
                                                             {icon_ordinal::SibResearch1, part_kind::LabAldurium}}};
    for (const auto& [first, partKind] : panels) {
        // A full laboratory with part kinds 15 and 10, for example, shows ordinal 184 for its
        // first part and 189 for its second, and the other ten are hidden.
        SetIcon(first, p && FirstPartKind(b) == partKind);
        SetIcon(first + 1, p && SecondPartKind(b) == partKind);
    }
}

// 3c: the professions the occupants may be trained for.
void ApplyProfessions(const Conditions& c) {
    const tbuilding& b = *c.building;
    // Bit 0 is unused, so that a class number can serve directly as the index.
    std::bitset<22> trainable;  // classes 1..21
    // Collects the union over the humans asked: one who can be trained for a class is enough to
    // show its icon.
    const auto gather = [&](const tclovek& human, bool anyForClassless) {
        for (int32_t k = 1; k <= 21; ++k) {
            // A variable of its own, so that the call cannot reach the loop counter.
            int32_t asked = k;
            // A classless human inside, when the building is not MainSelected, counts as trainable
            // for all 21 classes without being asked. The category tests below then narrow this
            // down to what the building teaches.
            if ((anyForClassless && human.humanClass == 0) || world::CanTrainClass(&human, c.acting, asked))
                trainable.set(static_cast<size_t>(k));
        }
    };
    if (c.mainBuilding) {
        for (int32_t k = 1; k <= b.occupantCount && k <= world::MaxOccupants; ++k) {
            const tclovek* occupant = b.occupants[k].get();
            // With the building as MainSelected only its selected occupants count, and those in
            // activity 22 are left out; the single human in the other branch is held to the same
            // activity rule.
            if (occupant != nullptr && occupant->selected && occupant->activity != 22) gather(*occupant, false);
        }
    } else if (const tclovek* human = HumanInside(b); human != nullptr && human->activity != 22) {
        gather(*human, true);
    }
    const auto holds = [&](int32_t k) { return trainable.test(static_cast<size_t>(k)); };
    const int32_t cat = shell::GetObjectCategory(c.acting);
    const bool fort = cat == 36;
    // The category of the building decides which professions can appear at all. Soldier accepts
    // class 1 or 15 and Engineer 2 or 16, while the separate icons for category 36 look at the
    // basic class alone.
    SetIcon(icon_ordinal::CP_Soldier, (cat == 16 || cat == 17) && (holds(1) || holds(15)));
    SetIcon(icon_ordinal::CP_Mechanic, (cat == 14 || cat == 15) && holds(3));
    SetIcon(icon_ordinal::CP_Scientist, (cat == 18 || cat == 19 || cat == 20) && holds(4));
    SetIcon(icon_ordinal::CP_Engineer, (cat == 12 || cat == 13) && (holds(2) || holds(16)));
    SetIcon(icon_ordinal::CP_SoldierF, fort && holds(1));
    SetIcon(icon_ordinal::CP_MechanicF, fort && holds(3));
    SetIcon(icon_ordinal::CP_ScientistF, fort && holds(4));
    SetIcon(icon_ordinal::CP_EngineerF, fort && holds(2));
    SetIcon(icon_ordinal::CP_AmericanSniper, cat == 17 && holds(5));
    SetIcon(icon_ordinal::CP_RussianBazooker, cat == 17 && holds(9));
    SetIcon(icon_ordinal::CP_ArabianMortarer, cat == 17 && holds(8));
    // Kamikaze gives way to the mortarer: if both classes can be trained, only the icon for class
    // 8 is shown.
    SetIcon(icon_ordinal::CP_Kamikaze, cat == 17 && holds(17) && !holds(8));
}

// 3d: what the occupants of an armoury, barracks or breastwork can do.
void ApplyFightingBuilding(const Conditions& c) {
    // For other kinds of building the icons below keep what ApplyDefaults gave them.
    if (c.kind != world::BuildingKind::Armoury && c.kind != world::BuildingKind::Barracks &&
        c.kind != world::BuildingKind::Breastwork)
        return;
    const tbuilding& b = *c.building;
    bool attackGround = false, spaceShift = false, timeShift = false, sleep = false, fireCharges = false;
    // One occupant with an ability is enough to show its icon. Unlike the training icons, this
    // asks every occupant of a selected building, whether or not he is selected himself.
    const auto gather = [&](const tclovek& h) {
        attackGround |= IsGroundAttack(h.shotKind);
        spaceShift |= SideResearched(29, c.side) && h.humanClass == world::HumanClass::Bazooker;
        timeShift |= SideResearched(28, c.side) && h.humanClass == world::HumanClass::Bazooker;
        sleep |= SideResearched(13, c.side) && h.humanClass == world::HumanClass::Sniper;
        // The charge can be fired only by someone who has one placed, which a nonzero chargeMarker
        // records, and who belongs to nation 2.
        fireCharges |= SideResearched(18, c.side) && h.chargeMarker != 0 && h.nation == 2;
    };
    if (c.mainBuilding) {
        for (int32_t k = 1; k <= b.occupantCount && k <= world::MaxOccupants; ++k)
            if (const tclovek* occupant = b.occupants[k].get()) gather(*occupant);
    } else if (const tclovek* human = HumanInside(b)) {
        gather(*human);
    }
    const bool occupied = b.occupantCount > 0;
    // These overwrite the defaults: any occupant makes the building able to stop and attack,
    // without regard to the fighting condition of the building itself.
    SetIcon(icon_ordinal::Stop, occupied);
    SetIcon(icon_ordinal::FortStop, occupied);
    SetIcon(icon_ordinal::Attack, occupied);
    SetIcon(icon_ordinal::AttackGround, attackGround);
    SetIcon(icon_ordinal::SpaceOn, spaceShift);
    SetIcon(icon_ordinal::TimeOn, timeShift);
    // When both are possible, the time shift takes precedence and sleep is hidden.
    SetIcon(icon_ordinal::SleepOn, sleep && !timeShift);
    // Reads the Soldier icon that ApplyProfessions has just set, so this step must run after it.
    // While training to a soldier is offered, firing the charge is not.
    SetIcon(icon_ordinal::FireExp, fireCharges && IconStateOf(icon_ordinal::CP_Soldier).state != IconStateKind::Normal);
}

// 3e: the laboratory extensions a half laboratory may still take, and a basic one any of.
void ApplyLabExtensions(const Conditions& c) {
    // Stays 0 unless the laboratory is a half one. As no part kind in this step is 0, the
    // comparison below then excludes nothing.
    const int32_t f = c.kind == world::BuildingKind::LabHalf ? FirstPartKind(*c.building) : 0;
    const int32_t n = c.nation;
    // A half laboratory of nation 1 whose first part is kind 10 loses LabWeapon here but, where
    // permitted, is still offered aldurium, computer and opto; bio and space fail on the nation.
    const auto offer = [&](int32_t ordinal, bool nation, int32_t partKind) {
        SetIcon(ordinal, nation && f != partKind && Permitted(partKind, c.side));
    };
    offer(icon_ordinal::LabWeapon, n >= 1 && n <= 3, part_kind::LabWeapon);
    offer(icon_ordinal::LabAldurium, n >= 1 && n <= 3, part_kind::LabAldurium);
    offer(icon_ordinal::LabComputer, n == 1 || n == 3, part_kind::LabComputer);
    offer(icon_ordinal::LabBio, n == 2, part_kind::LabBiological);
    offer(icon_ordinal::LabSpace, n == 3, part_kind::LabSpacetime);
    offer(icon_ordinal::LabOpto, n == 1 || n == 2, part_kind::LabOpto);
}

// 3f: what every operational building offers.
void ApplyEveryBuilding(const Conditions& c) {
    const tbuilding& b = *c.building;
    const uint32_t a = c.activity;
    // The type is checked against MaxBuilding before it indexes the rules; a type beyond it counts
    // as having no upgrade.
    const int32_t upgradedTo = b.buildingType <= world::MaxBuilding
                                   ? world::DefBuildings.building[b.buildingType].upgradedTo
                                   : world::BuildingKind::None;
    // An upgrade needs an idle building (activity 0), a following kind and the side's permission
    // for that kind. Both upgrade icons share the one answer.
    const bool upgrade = c.buildingSelected && a == 0 && upgradedTo >= 0 && Permitted(upgradedTo, c.side);
    SetIcon(icon_ordinal::UpgradeBuilding, upgrade);
    SetIcon(icon_ordinal::UpgradeArmory, upgrade);
    SetIcon(icon_ordinal::EverybodyExit, c.mainBuilding && b.occupantCount > 0 && AnyOf(a, {0, 23, 24, 25, 26, 60}));
    // The two 23s are different things, one an activity and the other a panel category. In
    // category 23 pausing needs no selected building, just an activity other than 30, and
    // cancelling is not offered there.
    SetIcon(icon_ordinal::ActionPause, (c.buildingSelected && AnyOf(a, {23, 26, 60})) || (c.category == 23 && a != 30));
    SetIcon(icon_ordinal::ActionResume, c.buildingSelected && a == 30);
    SetIcon(icon_ordinal::ActionCancel, c.buildingSelected && c.category != 23 && AnyOf(a, {23, 26, 30, 60}));
    PutIcon(icon_ordinal::ConstructVehicle, ConstructIconState(c.buildingSelected && a == 0));
    // Without the permission the icon is hidden; with it, a building that belongs to no base shows
    // the icon disabled with the reason.
    PutIcon(icon_ordinal::RebuildToBunker,
            FlagIconState(Permitted(world::BuildingKind::Bunker, c.side), b.baseNumber > 0, IconReasonText::NoBase));
    PutIcon(icon_ordinal::RebuildToTurret,
            ReasonedTechIconState(32, c.side, c.nation == 1 || c.nation == 3, IconReasonText::NoBase, b.baseNumber > 0,
                                  Permitted(world::BuildingKind::Turret, c.side)));
    const bool transporting = static_cast<bool>(b.transport);
    // Sending transports needs a second base to send them to, and it alternates with
    // TransportStop, so the two are not shown together.
    SetIcon(icon_ordinal::DepotTransport, !transporting && SideBaseCount(c.side) > 1);
    SetIcon(icon_ordinal::TransportStop, transporting);
    const bool playerSide = c.side == world::PlayerSide;
    PutIcon(icon_ordinal::CT_Link, FlagIconState(playerSide, world::FindRemoteOperator(c.acting) != nullptr,
                                                 IconReasonText::NoFreeRemoteLink));
    SetIcon(icon_ordinal::CT_UnLink, playerSide && world::FindActiveOperator(c.acting) != nullptr);
    PutIcon(icon_ordinal::PlaceTeleportExit2, TechIconState(38, c.side, c.nation == 3));
    // This question compares records, so it gets the object in the table instead of the acting
    // copy.
    SetIcon(icon_ordinal::LinkToBase, world::CanJoinOtherBase(RealObject(c.acting)));
}

// 3g: the artefacts the player's side may use in this building.
void ApplyArtefacts(const Conditions& c) {
    const tbuilding& b = *c.building;
    const bool lab = c.kind == world::BuildingKind::Lab || c.kind == world::BuildingKind::LabHalf ||
                     c.kind == world::BuildingKind::LabFull;
    const bool player = world::IsSideNumber(world::PlayerSide);
    for (int32_t j = 0; j < world::ArtifactEntryCount; ++j) {
        // The use table counts its entries from 1, hence j + 1. Without a valid player side the
        // pair is zero, and a use of 0 hides the icon.
        const std::array<int16_t, 2> entry =
            player ? world::ArtifactUse[world::PlayerSide][j + 1] : std::array<int16_t, 2>{0, 0};
        const int32_t use = entry[0];
        const int32_t binding = entry[1];
        // A positive binding is the id of one particular building, which need not be a laboratory.
        bool matches = binding > 0 && binding == b.id;
        if (binding <= 0 && lab) {
            // Binding 0 fits any laboratory and a negative one names a part kind. A binding of
            // -13, for instance, fits a half laboratory whose first part is kind 13, or a full one
            // with that kind in either part; a basic laboratory has no parts to compare.
            matches = binding == 0 || (c.kind != world::BuildingKind::Lab && -binding == FirstPartKind(b)) ||
                      (c.kind == world::BuildingKind::LabFull && -binding == SecondPartKind(b));
        }
        // Use 0 hides the icon, use 1 shows it disabled with the reason, and any other value makes
        // it usable.
        PutIcon(icon_ordinal::UseArtefact1 + j,
                FlagIconState(matches && use != 0, use != 1, IconReasonText::ArtefactNotUsable));
    }
}

// 3h: bunkers and turrets.
void ApplyBunkerWeapons(const Conditions& c) {
    // Tested by panel category rather than by building kind, so the icons follow the panel the
    // caller wants to show.
    if (c.category != 30 && c.category != 31) return;
    const tbuilding& b = *c.building;
    const int32_t weapon = b.turretWeapon;
    const bool selected = c.buildingSelected;
    SetIcon(icon_ordinal::FortStop, selected && weapon != 0 && !world::IsNonCombatWeapon(weapon));
    // An empty mount leads to PlaceWeapon and an occupied one to ReplaceWeapon, so the two are not
    // shown together. During activity 37 both are hidden and CancelPlaceWeapon appears instead.
    PutIcon(icon_ordinal::PlaceWeapon,
            FlagIconState(selected && c.activity != 37 && weapon == 0, SideHasFactoryOfNation(c.side, c.nation),
                          IconReasonText::NoFactoryOfNation));
    SetIcon(icon_ordinal::PlaceWeapon2, true);
    PutIcon(icon_ordinal::ReplaceWeapon,
            FlagIconState(selected && c.activity != 37 && weapon != 0, SummaryOf(c.side).hasWorkshop,
                          IconReasonText::NoFactoryOfNation));
    SetIcon(icon_ordinal::CancelPlaceWeapon, c.activity == 37);
    // The weapon the bunker carries cannot be placed again.
    const FactoryChoiceEntries& weapons = FactoryChoiceLists.lists[ChoiceList::Weapons];
    // The choice counts from 1 and is checked against both ends of the list, so no choice, or one
    // left over from a longer list, matches nothing.
    const bool chosen = weapons.choice >= 1 && weapons.choice <= static_cast<int32_t>(weapons.entries.size()) &&
                        weapons.entries[static_cast<size_t>(weapons.choice - 1)].index == weapon;
    if (chosen) PutIcon(icon_ordinal::PlaceWeapon2, DisabledState(IconReasonText::WeaponAlreadyChosen));
}

// 3i: the patrols of buildings while Shift is held.
void ApplyBuildingPatrols(const Conditions& c) {
    const tmapobject* main = world::MainSelectedObject.get();
    const bool producer = c.kind == world::BuildingKind::Workshop || c.kind == world::BuildingKind::Factory;
    // A producer may also patrol with no orders queued as long as MainSelected is in activity 23.
    const bool patrol2 = c.shift && producer && (c.orders != nullptr || (main != nullptr && main->activity == 23));
    SetIcon(icon_ordinal::Patrol2, patrol2, c.orders != nullptr && c.orders->repeat ? 1 : 0);
    // Both patrols hide Stop, as they do for units. ApplyFightingBuilding shows Stop for an
    // occupied armoury, barracks or breastwork, so this step has to come after it.
    if (patrol2) SetIcon(icon_ordinal::Stop, false);
    const bool guard = c.kind == world::BuildingKind::Armoury || c.kind == world::BuildingKind::Barracks ||
                       c.kind == world::BuildingKind::Breastwork || c.kind == world::BuildingKind::Bunker ||
                       c.kind == world::BuildingKind::Turret;
    const bool patrol = c.shift && guard && c.orders != nullptr;
    SetIcon(icon_ordinal::Patrol, patrol);
    if (patrol) SetIcon(icon_ordinal::Stop, false);
}

// The order of the calls matters: the research icons come before the laboratory sub-panels that
// read them, the professions before the fighting icons that look at Soldier, and the patrols last
// because they take Stop away again.
void ApplyBuildingRules(const Conditions& c) {
    if (c.building == nullptr || !c.operational) return;
    ApplyResearchIcons(c);
    ApplyLabSubPanels(c);
    ApplyProfessions(c);
    ApplyFightingBuilding(c);
    ApplyLabExtensions(c);
    ApplyEveryBuilding(c);
    ApplyArtefacts(c);
    ApplyBunkerWeapons(c);
    ApplyBuildingPatrols(c);
}

// Step 4: vehicles.
void ApplyVehicleRules(const Conditions& c) {
    const tvehicle* v = c.vehicle;
    if (v == nullptr) return;
    // A vehicle that is not operational skips this block and keeps the hidden defaults, but the
    // cargo, link and self-destruction rules after it still apply.
    if (c.operational) {
        SetIcon(icon_ordinal::VehTransport, IsCargoWeapon(v->weapon));
        SetIcon(icon_ordinal::VehBuild, IsCraneWeapon(v->weapon));
        SetIcon(icon_ordinal::RecycleVehicle, v->vehicleType != world::VehicleType::Behemoth &&
                                                  v->vehicleType != world::VehicleType::Mastodont &&
                                                  SummaryOf(c.side).hasWorkshop);
        SetIcon(icon_ordinal::CraneRepairBuilding, IsCraneWeapon(v->weapon));
        const tclovek* driver = v->driver.get();
        // Maintenance needs a mechanic at the wheel; remote control does not qualify, even if the
        // vehicle has a driver recorded.
        SetIcon(icon_ordinal::Maintenance, v->control == world::VehicleControl::Manual && driver != nullptr &&
                                               driver->humanClass == world::HumanClass::Mechanic);
        if (v->vehicleType != world::VehicleType::Behemoth) ApplyHoldModeToggles(c);
    }
    const bool cargo = IsCargoWeapon(v->weapon) && v->cargoTotal > 0;
    // The same cargo condition feeds two icons, and the operational flag decides which of them
    // appears, so a vehicle that is not operational can still be unloaded.
    SetIcon(icon_ordinal::CargoUnload, c.operational && cargo);
    SetIcon(icon_ordinal::CargoUnload2, !c.operational && cargo);
    const bool tower = v->weapon == world::ControlTowerWeapon;
    // On an operational control tower vehicle the icon stays visible but disabled when no operator
    // has a free link; on other vehicles it is hidden.
    PutIcon(icon_ordinal::CT_Link, FlagIconState(c.operational && tower, world::FindRemoteOperator(c.acting) != nullptr,
                                                 IconReasonText::NoFreeRemoteLink));
    SetIcon(icon_ordinal::CT_UnLink, tower && world::FindActiveOperator(c.acting) != nullptr);
    SetIcon(icon_ordinal::LinkToCT, false);
    SetIcon(icon_ordinal::UnLink, v->control == world::VehicleControl::Remote);
    PutIcon(icon_ordinal::SelfDestruction, TechIconState(43, c.side, c.nation == 2));
    // Maintenance and CT_UnLink are not shown together: unlinking wins. Both must already have
    // been set for this check, so it stays at the end.
    if (IconStateOf(icon_ordinal::Maintenance).state == IconStateKind::Normal &&
        IconStateOf(icon_ordinal::CT_UnLink).state == IconStateKind::Normal)
        SetIcon(icon_ordinal::Maintenance, false);
}

// ---- Step 5: the build icons of an operational human or crane vehicle.

// A row of the build icons: its technology (0: none, the icon needs only its nation and permission), its nations
// (bit n for nation n; AnyNation for every nation) and the kind it builds.
constexpr uint8_t AnyNation = 0xFF;
struct BuildIconRow {
    int32_t ordinal;
    int32_t technology;
    uint8_t nations;
    int32_t buildingKind;
};
// Nations({1, 3}) gives bits 1 and 3, which is 10. Shifting that right by 2 leaves 2, whose lowest
// bit is 0, so nation 2 is refused; shifting by 3 leaves 1, so nation 3 is accepted.
constexpr uint8_t Nations(std::initializer_list<int32_t> nations) {
    uint8_t bits = 0;
    for (int32_t n : nations) bits = static_cast<uint8_t>(bits | (1u << n));
    return bits;
}
// The array size has to grow with every added row, and a size larger than the number of rows would
// leave zeroed entries that hide ordinal 0. The radar icon has no row, since it depends on two
// technologies and two permissions.
constexpr std::array<BuildIconRow, 22> BuildIconRows{{
    {icon_ordinal::FE_Track, 0, Nations({1, 2, 3}), world::BuildingKind::ExtTrack},
    {icon_ordinal::FE_Gun, 39, Nations({1, 2, 3}), part_kind::ExtGun},
    {icon_ordinal::FE_Rocket, 40, Nations({1, 2, 3}), part_kind::ExtRocket},
    {icon_ordinal::FE_NonCombat, 0, Nations({1, 3}), part_kind::ExtNonCombat},
    {icon_ordinal::FE_Aldurium, 21, Nations({1, 2, 3}), part_kind::ExtAldurium},
    {icon_ordinal::FE_Stitching, 0, Nations({2}), part_kind::ExtStitch},
    {icon_ordinal::FE_Computer, 27, Nations({1, 3}), part_kind::ExtComputer},
    {icon_ordinal::FE_Laser, 10, Nations({1}), world::BuildingKind::ExtLaser},
    {icon_ordinal::B_PowerPlantSolar, 35, Nations({1, 2}), part_kind::SolarPower},
    {icon_ordinal::B_PowerPlantAldurium, 21, Nations({1, 2, 3}), part_kind::AlduritePower},
    {icon_ordinal::B_PowerPlantOil, 46, Nations({1, 2, 3}), part_kind::OilPower},
    {icon_ordinal::B_OilDrillingTower, 0, AnyNation, world::BuildingKind::OilMine},
    {icon_ordinal::B_AlduriumMine, 20, AnyNation, world::BuildingKind::AlduriteMine},
    {icon_ordinal::B_RemoteCT, 15, Nations({1}), world::BuildingKind::ControlTower},
    {icon_ordinal::B_Bunker, 0, AnyNation, world::BuildingKind::Bunker},
    {icon_ordinal::B_Turret, 32, Nations({1, 3}), world::BuildingKind::Turret},
    {icon_ordinal::B_BWorks, 0, AnyNation, world::BuildingKind::Breastwork},
    {icon_ordinal::B_Depot, 0, AnyNation, world::BuildingKind::Depot},
    {icon_ordinal::B_WorkShop, 0, AnyNation, world::BuildingKind::Workshop},
    {icon_ordinal::B_Armoury, 0, AnyNation, world::BuildingKind::Armoury},
    {icon_ordinal::B_BasicLab, 0, AnyNation, world::BuildingKind::Lab},
    {icon_ordinal::B_Teleport, 38, Nations({3}), world::BuildingKind::Teleport},
}};

// Acts for a human of any class or for a vehicle with one of the two construction weapons; for
// anything else the build icons keep their defaults.
void ApplyBuildIcons(const Conditions& c) {
    const bool builder = c.human != nullptr || (c.vehicle != nullptr && IsCraneWeapon(c.vehicle->weapon));
    if (!c.operational || !builder) return;
    // Keeps the shift below within the eight bits of the mask. AnyNation is compared as a whole,
    // so its rows accept even a nation outside this range.
    const bool nationKnown = c.nation >= 0 && c.nation < 8;
    for (const BuildIconRow& row : BuildIconRows) {
        const bool nation = row.nations == AnyNation || (nationKnown && ((row.nations >> c.nation) & 1u) != 0);
        const bool permitted = Permitted(row.buildingKind, c.side);
        // Without a technology there is no reason to explain, so the icon is either usable or
        // hidden; with one it can also be disabled with the name of the missing research.
        if (row.technology == 0)
            SetIcon(row.ordinal, nation && permitted);
        else
            PutIcon(row.ordinal, PermittedTechIconState(row.technology, c.side, nation, permitted));
    }
    PutIcon(icon_ordinal::FE_Radar, RadarIconState(c.side, c.nation));
    SetIcon(icon_ordinal::FE_Radio, false);
    // The sub-panel buttons look at the icons above.
    SetIcon(icon_ordinal::BuildResources, SubPanelOffersIcon(icon_ordinal::BuildResources));
    // These buttons count usable and disabled icons in their panels, so a panel whose buildings
    // all still wait for research can be opened to read the reasons.
    SetIcon(icon_ordinal::BuildFortification, SubPanelOffersIcon(icon_ordinal::BuildFortification));
    SetIcon(icon_ordinal::FactoryAddExtension,
            Permitted(world::BuildingKind::Factory, c.side) && SubPanelOffersIcon(icon_ordinal::FactoryAddExtension));
}

// Step 6: humans.
void ApplyHumanRules(const Conditions& c) {
    const tclovek* h = c.human;
    if (h == nullptr || !c.operational) return;
    ApplyHoldModeToggles(c);
    const int32_t side = c.side;
    PutIcon(icon_ordinal::PlaceHiddenCamera, TechIconState(17, side, c.nation == 2));
    PutIcon(icon_ordinal::Contaminate, TechIconState(26, side, c.nation == 2));
    SetIcon(icon_ordinal::PutDown, h->cargoMaterial != world::Material::None);
    // Activity 16 counts as walking even while the crawl flag is set. Walk and Crawl are both
    // visible, and exactly one of them has the value 1.
    const bool crawling = h->crawl && h->activity != 16;
    SetIcon(icon_ordinal::Walk, true, crawling ? 0 : 1);
    SetIcon(icon_ordinal::Crawl, true, crawling ? 1 : 0);
    // Someone inside a container or in activity 43 does not get the icon at all; a side without
    // the laboratory sees it disabled, but only once the technology is researched.
    PutIcon(icon_ordinal::MakeInvisible,
            InvisibilityIconState(16, side, c.nation == 1 && !h->container && h->activity != 43,
                                  IconReasonText::NoOptoLab, !SummaryOf(side).labOpto));
    PutIcon(icon_ordinal::PlaceTeleportExit, TechIconState(38, side, c.nation == 3));
    PutIcon(icon_ordinal::BuildBehemoth, TwoTechIconState(22, 23, side, c.nation == 3));
    PutIcon(icon_ordinal::Infect, TechIconState(33, side, c.nation == 3));
    PutIcon(icon_ordinal::PlaceDelayedCharge, TechIconState(42, side, c.nation == 2));
    // The marker splits one technology over two icons: without a placed charge the human may place
    // one, with one he may fire it, so PlaceExp and FireExp are not shown together.
    const bool chargeWaiting = h->chargeMarker != 0;
    PutIcon(icon_ordinal::PlaceExp, TechIconState(18, side, !chargeWaiting && c.nation == 2));
    PutIcon(icon_ordinal::FireExp, TechIconState(18, side, chargeWaiting && c.nation == 2));
    PutIcon(icon_ordinal::SpaceOn, TechIconState(29, side, h->humanClass == world::HumanClass::Bazooker));
    PutIcon(icon_ordinal::TimeOn, TechIconState(28, side, h->humanClass == world::HumanClass::Bazooker));
    PutIcon(icon_ordinal::SleepOn, TechIconState(13, side, h->humanClass == world::HumanClass::Sniper));
    SetIcon(icon_ordinal::SleepOff, false);
    PutIcon(icon_ordinal::Tame, TechIconState(1, side, h->humanClass == world::HumanClass::Scientist));
    // The attack already selected is not offered again: selectedAttack 1 hides SabreOn, 2 hides
    // CarabineOn, and any other value leaves both visible.
    if (h->humanClass == world::HumanClass::DesertWarrior) {
        SetIcon(icon_ordinal::TameAr, true);
        SetIcon(icon_ordinal::SabreOn, h->selectedAttack != 1);
        SetIcon(icon_ordinal::CarabineOn, h->selectedAttack != 2);
    }
}

// Step 7: while a target is awaited only the two stops are usable; the others keep their texts and values.
void ApplyAwaitingTarget() {
    // Writes the state field directly, because SetIcon would also clear the texts and values that
    // are to be kept.
    for (shell::TCommandIcon& entry : shell::CommandIconTable) entry.state.state = IconStateKind::Hidden;
    SetIcon(icon_ordinal::Stop, true);
    SetIcon(icon_ordinal::FortStop, true);
}

// Step 8.1: the target marks of a single selected object of another side that nothing acts for.
void ApplyTargetMarks(const Conditions& c, uint8_t& wantedPanelCategory) {
    const tmapobject* single = world::SingleSelectedObject.get();
    const int32_t player = world::PlayerSide;
    // Both side numbers are checked before they index the attitude table, so the order of these
    // conditions must not change.
    const bool marks = c.acting == nullptr && single != nullptr && world::IsSideNumber(player) &&
                       world::IsSideNumber(single->side) &&
                       world::SideAttitudes[player][single->side] != world::Attitude::Friend;
    if (!marks) {
        SetIcon(icon_ordinal::AttackPrior, false);
        SetIcon(icon_ordinal::AttackNo, false);
        return;
    }
    const int32_t mark = single->sideMark[player];
    // A mark of 0 or more presses AttackPrior and one below -1 presses AttackNo; at exactly -1
    // neither looks pressed.
    SetIcon(icon_ordinal::AttackPrior, true, mark >= 0 ? 1 : 0);
    SetIcon(icon_ordinal::AttackNo, true, mark < -1 ? 1 : 0);
    // With nothing acting, the category passed in need not suit this object, so the panel is
    // chosen here by the type of the target.
    if (world::As<tclovek>(single) != nullptr) wantedPanelCategory = 1;
    if (world::As<tvehicle>(single) != nullptr) wantedPanelCategory = 9;
    if (world::As<tbuilding>(single) != nullptr) wantedPanelCategory = 10;
}

// Step 8.2: a vehicle the info panel shows while nothing acts.
void ApplyDescribedVehicle(const Conditions& c, const IconRuleInput& input, uint8_t& wantedPanelCategory) {
    const tvehicle* v = world::As<tvehicle>(input.infoSubject);
    if (c.acting != nullptr || v == nullptr) return;
    wantedPanelCategory = 9;
    // Called before the side is checked, so vehicles of other sides are copied too; only the icons
    // below are kept for the player's own.
    if (input.copyForPrediction != nullptr) input.copyForPrediction(v);
    if (v->side != world::PlayerSide) return;
    const bool awaiting = input.mode == InputMode::AwaitingTarget;
    // A remote vehicle with an operator can be unlinked. One without is offered a link, and
    // RemoteLinkIconState gives the reason when no operator is free.
    if (!awaiting && v->control == world::VehicleControl::Remote) {
        if (v->remoteOperator)
            SetIcon(icon_ordinal::UnLink, world::IsPlayerSideObject(v));
        else
            PutIcon(icon_ordinal::LinkToCT, RemoteLinkIconState(true));
    }
    if (!awaiting && v->control == world::VehicleControl::Manual)
        SetIcon(icon_ordinal::ExitVehicle, static_cast<bool>(v->driver));
    // From here on the rules hold while a target is awaited as well, unlike the link and exit
    // icons above.
    PutIcon(icon_ordinal::SelfDestruction, TechIconState(43, v->side, v->nation == 2));
    SetIcon(icon_ordinal::CargoUnload2, IsCargoWeapon(v->weapon) && v->cargoTotal > 0);
}

// Step 8.3: a single selected corpse can be buried.
void ApplyBury() {
    const tmapobject* single = world::SingleSelectedObject.get();
    SetIcon(icon_ordinal::Bury, single != nullptr && single->deadRecord);
}

// Answers whether the sub-panel behind an icon holds anything worth opening. An unknown ordinal or
// an icon without a sub-panel gives false. The answer rests on the states at the time of the call,
// so the icons inside must be settled first.
bool SubPanelHas(int32_t ordinal, bool countDone) {
    const int32_t index = ordinal >= 0 && ordinal < shell::CommandIconCount ? IndexByOrdinal()[ordinal] : -1;
    if (index < 0) return false;
    const int32_t subPanel = shell::CommandIconTable[static_cast<size_t>(index)].subPanel;
    if (subPanel == 0) return false;
    const shell::IconSet icons = shell::GetCategoryIcons(subPanel);
    // Ordinals 0 and 1 are skipped, so they cannot make an otherwise empty sub-panel count as
    // filled.
    for (int32_t k = 2; k < shell::CommandIconCount; ++k) {
        if (!icons.test(static_cast<size_t>(k))) continue;
        const uint8_t state = IconStateOf(k).state;
        if (state == IconStateKind::Normal || state == IconStateKind::Disabled ||
            (countDone && state == IconStateKind::Marked))
            return true;
    }
    return false;
}

}  // namespace

// Gives a reference into the shared table, so writing through it changes what the panel shows. The
// range is asserted, and the ordinal must also have a row in the table.
shell::TIconState& IconStateOf(int32_t ordinal) {
    TREV_ASSERT(ordinal >= 0 && ordinal < shell::CommandIconCount, "icon ordinal out of range");
    return shell::CommandIconTable[static_cast<size_t>(IndexByOrdinal()[ordinal])].state;
}

// The category is both input and output: the snapshot keeps the incoming value and step 8 may
// replace it. Step 8 runs in every mode, after the mode's own rules, so it can show an icon again
// that the wait for a target has just hidden. In any other mode the remaining icons keep their
// earlier states.
void UpdateCommandIconStates(const IconRuleInput& input, uint8_t& wantedPanelCategory) {
    const Conditions c = ReadConditions(input, wantedPanelCategory);
    if (input.mode == InputMode::Normal) {
        ApplyDefaults(c);
        ApplyBuildingRules(c);
        ApplyVehicleRules(c);
        ApplyBuildIcons(c);
        ApplyHumanRules(c);
    } else if (input.mode == InputMode::AwaitingTarget) {
        ApplyAwaitingTarget();
    }
    ApplyTargetMarks(c, wantedPanelCategory);
    ApplyDescribedVehicle(c, input, wantedPanelCategory);
    ApplyBury();
}

// ---------------------------------------------------------------------------------------------------------------
// The state operations

std::u16string RequirementText(int32_t technology) {
    // The text is taken from the icon that researches the technology. Ordinal 0 means there is no
    // such icon, and the reason is then empty.
    const uint8_t ordinal = shell::ResearchSlotIcon(technology);
    if (ordinal == 0) return {};
    const int32_t text = shell::CommandIconTable[static_cast<size_t>(IndexByOrdinal()[ordinal])].secondText;
    return text > 0 ? core::GetText(text) : std::u16string();
}

// A researched technology makes the icon usable, an enabled one shows it disabled with the
// research it waits for, and otherwise, or when the condition fails, the default state is
// returned. Being researched is checked first, so the enabled flag no longer matters then.
TIconState TechIconState(int32_t technology, int32_t side, bool condition) {
    if (!condition) return {};
    if (SideResearched(technology, side)) return UsableState();
    if (SideEnabled(technology, side)) return DisabledState(RequirementText(technology));
    return {};
}

// A missing permission gives the default state even for a researched technology, so the player
// gets no reason for a kind the side may not build.
TIconState PermittedTechIconState(int32_t technology, int32_t side, bool condition, bool permitted) {
    if (condition && !permitted) return {};
    return TechIconState(technology, side, condition);
}

// The tests run from nation to permission to the extra requirement to the technology. A turret
// rebuild for nation 1 outside a base therefore shows the text about the base, even when
// technology 32 is not yet enabled.
TIconState ReasonedTechIconState(int32_t technology, int32_t side, bool condition, int32_t text, bool allowed,
                                 bool permitted) {
    if (condition && !permitted) return {};
    if (condition && !allowed) return DisabledState(text);
    return TechIconState(technology, side, condition);
}

// Usable when both are researched. If both are enabled, the reason names the first one still
// missing: with 22 researched and 23 not, the text is that of 23; with neither, that of 22. If
// either is not enabled and they are not both researched, the default state is returned.
TIconState TwoTechIconState(int32_t a, int32_t b, int32_t side, bool condition) {
    if (!condition) return {};
    const bool researchedA = SideResearched(a, side);
    if (researchedA && SideResearched(b, side)) return UsableState();
    if (SideEnabled(a, side) && SideEnabled(b, side)) return DisabledState(RequirementText(researchedA ? b : a));
    return {};
}

TIconState RadarIconState(int32_t side, int32_t nation) {
    const bool n12 = nation == 1 || nation == 2;
    const bool n2 = nation == 2;
    TIconState s;
    if (n12 || n2) {
        // Either technology is enough, but the reason names technology 6 even when it is 15 that
        // is enabled.
        if (SideResearched(6, side) || SideResearched(15, side))
            s = UsableState();
        else if (SideEnabled(6, side) || SideEnabled(15, side))
            s = DisabledState(RequirementText(6));
    }
    // Nation 1 needs the permission for the radar extension, while nation 2 gets by with that or
    // the one for radio. Other nations end here with the default state.
    if (!((n12 && Permitted(part_kind::ExtRadar, side)) || (n2 && Permitted(part_kind::ExtRadio, side)))) return {};
    return s;
}

TIconState InvisibilityIconState(int32_t technology, int32_t side, bool condition, int32_t text, bool blocked) {
    TIconState s = TechIconState(technology, side, condition);
    // Only a usable icon is turned into a blocked one, so while the research is missing its text
    // is the one shown.
    if (s.state == IconStateKind::Normal && blocked) return DisabledState(text);
    return s;
}

// Searches the player's control towers, both buildings and vehicles, and stops at the first
// operator with a free link. Failing that, the reason is the first thing missing: no tower at all,
// then no operator in any of them, then no free link.
TIconState RemoteLinkIconState(bool condition) {
    if (!condition) return {};
    bool tower = false;
    bool remembered = false;
    // Whether the human is a remote operator with a free link; an operator without one is remembered.
    const auto freeLink = [&](const tclovek* human) {
        if (world::IsRemoteOperatorWithFreeLink(human)) return true;
        if (world::IsRemoteOperator(human)) remembered = true;
        return false;
    };
    for (const tmapobject& object : world::TableObjects()) {
        if (!world::IsPlayerSideObject(&object)) continue;
        if (const tbuilding* b = world::As<tbuilding>(&object)) {
            if (world::BuildingKindOf(b->buildingType) != world::BuildingKind::ControlTower) continue;
            tower = true;
            // The limit of MaxOccupants keeps the loop within the array, whatever the count says.
            for (int32_t k = 1; k <= b->occupantCount && k <= world::MaxOccupants; ++k)
                if (freeLink(b->occupants[k].get())) return UsableState();
        } else if (const tvehicle* v = world::As<tvehicle>(&object)) {
            if (v->weapon != world::ControlTowerWeapon) continue;
            tower = true;
            if (v->driver && freeLink(v->driver.get())) return UsableState();
        }
    }
    if (!tower) return DisabledState(IconReasonText::NoControlTower);
    return DisabledState(remembered ? IconReasonText::NoFreeRemoteLink : IconReasonText::NoRemoteOperator);
}

TIconState ConstructIconState(bool condition) {
    if (!condition) return {};
    // A list without a valid choice leaves its part at 0, and it is left to CanConstructVehicle to
    // judge that.
    std::array<int32_t, ChoiceListCount> parts{};
    for (int32_t k = 0; k < ChoiceListCount; ++k) {
        const FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(k)];
        // Choices count from 1, so choice 3 reads entry 2; 0 means nothing has been chosen.
        if (list.choice >= 1 && list.choice <= static_cast<int32_t>(list.entries.size()))
            parts[static_cast<size_t>(k)] = list.entries[static_cast<size_t>(list.choice - 1)].index;
    }
    int32_t reason = 0;
    if (world::CanConstructVehicle(parts[ChoiceList::Chassis], parts[ChoiceList::Engines], parts[ChoiceList::Controls],
                                   parts[ChoiceList::Weapons], reason))
        return UsableState();
    return DisabledState(reason);
}

// Judges by the predicted technologies, not the present ones, so an icon can change as soon as the
// order is given. The checks go from hiding, through marking as done, to the first missing
// requirement, and the order decides which answer wins.
TIconState ResearchIconState(int32_t technology, int32_t side, int32_t nation, const IconTechTable& predicted) {
    const world::tdeftech* rules = TechRules(technology);
    if (rules == nullptr) return {};
    const auto researched = [&](int32_t t) { return t >= 1 && t <= world::TechnologyCount && predicted[t].researched; };
    const auto enabled = [&](int32_t t) { return t >= 1 && t <= world::TechnologyCount && predicted[t].enabled; };
    // This has to precede the mark for finished research: with 48 researched and 49 enabled the
    // icon of 48 gives way, while with 49 not yet enabled it goes on to be marked as done.
    for (int32_t lower : LowerLevelTechnologies)
        if (technology == lower && researched(technology) && enabled(technology + 1)) return {};
    const bool listed = ListedForNation(*rules, nation);
    if (researched(technology) && listed) {
        TIconState done;
        done.state = IconStateKind::Marked;
        return done;
    }
    if (!listed || researched(technology) || !enabled(technology) || NationAccessBlocked(technology, side)) return {};
    // A 0 in the list is an unused place. The first requirement not yet researched supplies the
    // text, so the order of the list decides what the player reads.
    for (uint8_t required : rules->required)
        if (required != 0 && !researched(required)) return DisabledState(RequirementText(required));
    if (technology == ArtefactTechnology) {
        // The permission is that of the player's side, not of the side passed in.
        const bool allowed = world::IsSideNumber(world::PlayerSide) && world::ArtifactResearch[world::PlayerSide] != 0;
        return allowed ? UsableState() : DisabledState(IconReasonText::ArtefactNotAllowed);
    }
    return UsableState();
}

// The text matters only for an icon that is shown but not allowed; an icon that is not shown
// ignores both other arguments.
TIconState FlagIconState(bool shown, bool allowed, int32_t text) {
    if (!shown) return {};
    if (allowed) return UsableState();
    return DisabledState(text);
}

// Counts finished research too, so a research panel can still be opened when everything in it is
// done.
bool SubPanelShowsIcon(int32_t ordinal) {
    return SubPanelHas(ordinal, true);
}

// Leaves finished research out, so a panel holding nothing but marked icons counts as empty.
bool SubPanelOffersIcon(int32_t ordinal) {
    return SubPanelHas(ordinal, false);
}

// Access is open as soon as one nation is both listed for the technology and present on the side,
// so a side with people of several nations can research for each of them. Without rules the
// technology counts as blocked.
bool NationAccessBlocked(int32_t technology, int32_t side) {
    const world::tdeftech* rules = TechRules(technology);
    const world::SideSummaryRecord& summary = SummaryOf(side);
    for (int32_t n = 1; n <= 3; ++n)
        if (rules != nullptr && ListedForNation(*rules, n) && summary.nationPresent[n]) return false;
    return true;
}

// Goes through the whole object table. The building must be placed and match both side and nation,
// and a workshop counts as well as a factory.
bool SideHasFactoryOfNation(int32_t side, int32_t nation) {
    for (const tmapobject& object : world::TableObjects()) {
        const tbuilding* b = world::As<tbuilding>(&object);
        if (b == nullptr || !b->placed || b->side != side || b->nation != nation) continue;
        const int32_t kind = world::BuildingKindOf(b->buildingType);
        if (kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory) return true;
    }
    return false;
}

int32_t SideBaseCount(int32_t side) {
    int32_t count = 0;
    // The list may contain empty places, so each entry is checked before its side is read.
    for (const auto& base : world::BaseList)
        if (base != nullptr && base->side == side) ++count;
    return count;
}

}  // namespace ingame
