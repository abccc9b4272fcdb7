/*
 * Gives every script built-in its id, name and signature from a fixed list, and keeps a changeable
 * table of the handlers those ids run. On first use the list is copied into the table with the
 * default handler in each entry, and the family installers then put their own handlers over it.
 * Names are found through a separate index of name and id pairs, sorted without regard to letter
 * case. The functions that hand out or change the handler table make sure the families have been
 * installed first, so a handler set by hand is not lost to a later first use.
 */
#include "script/game_builtins.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"
#include "script/builtins_campaign.h"
#include "script/builtins_characters.h"
#include "script/builtins_dialogue.h"
#include "script/builtins_environment.h"
#include "script/builtins_explosions.h"
#include "script/builtins_filters.h"
#include "script/builtins_flags.h"
#include "script/builtins_general.h"
#include "script/builtins_group_tasks.h"
#include "script/builtins_interface.h"
#include "script/builtins_objectives.h"
#include "script/builtins_orders.h"
#include "script/builtins_research.h"
#include "script/builtins_resources.h"
#include "script/builtins_results.h"
#include "script/builtins_sides.h"
#include "script/builtins_task_lists.h"
#include "script/builtins_unit_properties.h"
#include "script/builtins_unit_state.h"
#include "script/builtins_units.h"
#include "script/builtins_vision.h"
#include "script/builtins_waits.h"
#include "script/builtins_waypoints.h"
#include "script/runtime_error.h"

namespace zorl {

namespace {

// The fixed part of a built-in. The handler is kept apart, in `GameEntries`, because it can change
// at run time while these rows are constant. The id is not stored either: it is the row's position
// plus one, so moving a row changes its id.
struct BuiltinRow {
    // A view of a string literal, which lives as long as the program, so the copies of this view
    // in the entry table and in the name index need no storage of their own.
    std::string_view name;
    // Copied unchanged into the entry table; the code here does not interpret its letters. An
    // empty text is a normal value, as for Randomize.
    std::string_view signature;
};

// By id, from 1.
constexpr BuiltinRow BuiltinRows[] = {
    // 1-10
    {"Replace", "li-"},
    {"Insert", "li-"},
    {"Delete", "li"},
    {"ExclusiveOn", ""},
    {"ExclusiveOff", ""},
    {"DialogueOn", ""},
    {"DialogueOff", ""},
    {"InGameOn", ""},
    {"InGameOff", ""},
    {"Randomize", ""},
    // 11-20
    {"RandomizeAll", ""},
    {"Rand", "ii"},
    {"Prob", "i"},
    {"MultiRand", "iii"},
    {"RandHex", "b"},
    {"RandHexArea", "ib"},
    {"RandHexXYR", "iiib"},
    {"InitUc", ""},
    {"InitHc", ""},
    {"InitVc", ""},
    // 21-30
    {"InitBc", ""},
    {"SaveForQuickRestart", ""},
    {"OpenCampaignFile", "s"},
    {"SaveCampaignFile", "s"},
    {"NewCharacter", "s"},
    {"PrepareNewCharacter", "s"},
    {"TestVariable", "s"},
    {"TestCharacters", "s"},
    {"CheckCharacterSet", "s"},
    {"LoadVariable", "s-"},
    // 31-40
    {"CreateCharacterSet", "s"},
    {"CreateOneCharacterFromSet", "si"},
    {"CreateOneCharacterFromSetWithClass", "sii"},
    {"CreateCharacter", "s"},
    {"CreateCharacterWithClass", "si"},
    {"PrepareOneCharacterFromSet", "si"},
    {"PrepareCharacter", "s"},
    {"SaveCharacters", "ls"},
    {"SaveVariable", "-s"},
    {"DeleteCharacters", "s"},
    // 41-50
    {"DeleteVariable", "s"},
    {"CharacterSelection", "siill"},
    {"RewardPeople", "l"},
    {"CreateHuman", ""},
    {"CreateVehicle", ""},
    {"CreateBuilding", ""},
    {"CreateAndPlaceBuildingXYD", "iii"},
    {"PlaceUnitXY", "iiib"},
    {"PlaceUnitArea", "iib"},
    {"PlaceUnitXYR", "iiiib"},
    // 51-60
    {"PlaceUnitAnywhere", "ib"},
    {"PlaceHumanInUnit", "ii"},
    {"LinkVehicleToHuman", "ii"},
    {"CreateCratesXY", "iiib"},
    {"CreateCratesArea", "iib"},
    {"CreateCratesXYR", "iiiib"},
    {"CreateCratesAnywhere", "ib"},
    {"CreateResourcesXY", "iiiib"},
    {"CreateResourcesArea", "iiib"},
    {"CreateResourcesXYR", "iiiiib"},
    // 61-70
    {"CreateResourcesAnywhere", "iib"},
    {"CreateDepositXY", "iii"},
    {"RemoveDepositXY", "ii"},
    {"RemoveUnit", "i"},
    {"DestroyUnit", "i"},
    {"KillUnit", "i"},
    {"Wait", "i"},
    {"DWait", "i"},
    {"FilterAllUnits", "l"},
    {"FilterUnitsInArea", "il"},
    // 71-80
    {"FilterUnitsExceptArea", "il"},
    {"UnitFilter", "ll"},
    {"NearestUnitToXY", "lii"},
    {"NearestUnitToUnit", "li"},
    {"AllNearestUnitToUnit", "li"},
    {"SortListByListAsc", "--"},
    {"SortListByListDesc", "--"},
    {"WorstFromListByList", "--"},
    {"BestFromListByList", "--"},
    {"SetAttitude", "iiib"},
    // 81-90
    {"GetAttitude", "ii"},
    {"SetAlliedVictory", "ib"},
    {"GetAlliedVictory", "i"},
    {"CenterOnXY", "ii"},
    {"CenterOnUnits", "l"},
    {"CenterNowOnXY", "ii"},
    {"CenterNowOnUnits", "l"},
    {"Say", "is"},
    {"SayNoFace", "is"},
    {"SayNoName", "is"},
    // 91-100
    {"ForceSay", "is"},
    {"ForceSayNoName", "is"},
    {"ForceSayNoFace", "is"},
    {"SayRadio", "is"},
    {"SayRadioNoName", "is"},
    {"SayEffect", "s"},
    {"Query", "s"},
    {"SelectiveQuery", "sl"},
    {"BuildQuery", "sl"},
    {"Msg", "s"},
    // 101-110
    {"AddMedal", "si"},
    {"GiveMedals", "s"},
    {"YouWin", ""},
    {"YouLost", "s"},
    {"YouDidSomethingExtraordinary", ""},
    {"YouWinInMultiplayer", ""},
    {"YouLostInMultiplayer", ""},
    {"MultiplayerSideAlive", "i"},
    {"SetTag", "ii"},
    {"GetTag", "i"},
    // 111-120
    {"ComMoveXY", "lii"},
    {"ComMoveUnit", "li"},
    {"ComMoveToArea", "li"},
    {"ComAgressiveMove", "lii"},
    {"ComAttackUnit", "li"},
    {"ComAttackPlace", "lii"},
    {"ComCollect", "lii"},
    {"ComTurnXY", "lii"},
    {"ComTurnUnit", "li"},
    {"ComEnterUnit", "li"},
    // 121-130
    {"ComExitVehicle", "l"},
    {"ComExitBuilding", "l"},
    {"ComChangeProfession", "li"},
    {"ComResearch", "li"},
    {"ComConstruct", "liiii"},
    {"ComPause", "l"},
    {"ComCancel", "l"},
    {"ComHeal", "li"},
    {"ComRepairVehicle", "li"},
    {"ComRepairBuilding", "li"},
    // 131-140
    {"ComTameXY", "lii"},
    {"ComPlaceDelayedCharge", "liii"},
    {"ComPlaceRemoteCharge", "liii"},
    {"ComFireExplosives", "l"},
    {"ComLinkTo", "li"},
    {"ComUnlink", "l"},
    {"ComCrawl", "l"},
    {"ComWalk", "l"},
    {"ComFree", "l"},
    {"ComHold", "l"},
    // 141-150
    {"ComStop", "l"},
    {"ComWait", "li"},
    {"ComRemember", "l"},
    {"ComReturn", "l"},
    {"ComBuild", "liiii"},
    {"ComUpgrade", "l"},
    {"ComUpgradeLab", "li"},
    {"ComPlaceWeapon", "li"},
    {"ComAnim", "li"},
    {"ComRefuel", "li"},
    // 151-160
    {"ComTransport", "lii"},
    {"ComInvisible", "l"},
    {"ComSpaceShift", "lii"},
    {"ComTimeShift", "lii"},
    {"ComHack", "li"},
    {"ComTeleportExit", "liii"},
    {"ComHiddenCamera", "lii"},
    {"ComContaminate", "lii"},
    {"ComUnload", "l"},
    {"ComGet", "lii"},
    // 161-170
    {"ComGive", "li"},
    {"ComCarabine", "l"},
    {"ComSabre", "l"},
    {"ComZorlEvent", "li"},
    {"ComStand", "l"},
    {"ComAttackSoporific", "li"},
    {"ComDismantle", "li"},
    {"ComRecycle", "li"},
    {"ComLinkToBase", "li"},
    {"ComBuildBehemoth", "liiii"},
    // 171-180
    {"AddComMoveXY", "lii"},
    {"AddComMoveUnit", "li"},
    {"AddComMoveToArea", "li"},
    {"AddComAgressiveMove", "lii"},
    {"AddComAttackUnit", "li"},
    {"AddComAttackPlace", "lii"},
    {"AddComCollect", "lii"},
    {"AddComTurnXY", "lii"},
    {"AddComTurnUnit", "li"},
    {"AddComEnterUnit", "li"},
    // 181-190
    {"AddComExitVehicle", "l"},
    {"AddComExitBuilding", "l"},
    {"AddComChangeProfession", "li"},
    {"AddComResearch", "li"},
    {"AddComConstruct", "liiii"},
    {"AddComPause", "l"},
    {"AddComCancel", "l"},
    {"AddComHeal", "li"},
    {"AddComRepairVehicle", "li"},
    {"AddComRepairBuilding", "li"},
    // 191-200
    {"AddComTameXY", "lii"},
    {"AddComPlaceDelayedCharge", "liii"},
    {"AddComPlaceRemoteCharge", "liii"},
    {"AddComFireExplosives", "l"},
    {"AddComLinkTo", "li"},
    {"AddComUnlink", "l"},
    {"AddComCrawl", "l"},
    {"AddComWalk", "l"},
    {"AddComFree", "l"},
    {"AddComHold", "l"},
    // 201-210
    {"AddComStop", "l"},
    {"AddComWait", "li"},
    {"AddComRemember", "l"},
    {"AddComReturn", "l"},
    {"AddComBuild", "liiii"},
    {"AddComUpgrade", "l"},
    {"AddComUpgradeLab", "li"},
    {"AddComPlaceWeapon", "li"},
    {"AddComAnim", "li"},
    {"AddComRefuel", "li"},
    // 211-220
    {"AddComTransport", "lii"},
    {"AddComInvisible", "l"},
    {"AddComSpaceShift", "lii"},
    {"AddComTimeShift", "lii"},
    {"AddComHack", "li"},
    {"AddComTeleportExit", "liii"},
    {"AddComHiddenCamera", "lii"},
    {"AddComContaminate", "lii"},
    {"AddComUnload", "l"},
    {"AddComGet", "lii"},
    // 221-230
    {"AddComGive", "li"},
    {"AddComCarabine", "l"},
    {"AddComSabre", "l"},
    {"AddComZorlEvent", "li"},
    {"AddComStand", "l"},
    {"AddComAttackSoporific", "li"},
    {"AddComDismantle", "li"},
    {"AddComRecycle", "li"},
    {"AddComLinkToBase", "li"},
    {"AddComBuildBehemoth", "liiii"},
    // 231-240
    {"SetRememberedX", "ii"},
    {"SetRememberedY", "ii"},
    {"SetDir", "ii"},
    {"SetLives", "li"},
    {"SetSide", "li"},
    {"SetSideBase", "ii"},
    {"SetSkill", "lii"},
    {"GiveSkillBonus", "lii"},
    {"SetAttr", "lii"},
    {"SetFuel", "li"},
    // 241-250
    {"SetBLevel", "li"},
    {"SetMark", "li"},
    {"TeleportExit", "iii"},
    {"HiddenCamera", "iii"},
    {"SetLastMission", "li"},
    {"GiveMissionExperience", "li"},
    {"GetType", "i"},
    {"GetNation", "i"},
    {"GetIdent", "i"},
    {"GetX", "i"},
    // 251-260
    {"GetY", "i"},
    {"GetRememberedX", "i"},
    {"GetRememberedY", "i"},
    {"GetDir", "i"},
    {"GetSide", "i"},
    {"GetLives", "l"},
    {"GetClass", "i"},
    {"GetSex", "i"},
    {"GetSkill", "li"},
    {"GetAttr", "li"},
    // 261-270
    {"GetFuel", "l"},
    {"GetEngine", "i"},
    {"GetControl", "i"},
    {"GetWeapon", "i"},
    {"GetChassis", "i"},
    {"GetBType", "i"},
    {"GetBLevel", "i"},
    {"GetLabKind", "ii"},
    {"GetBWeapon", "i"},
    {"GetExtPositions", "i"},
    // 271-280
    {"GetMark", "i"},
    {"ShiftX", "iii"},
    {"ShiftY", "iii"},
    {"GetBase", "i"},
    {"GetResourceType", "ii"},
    {"AddResourceType", "iii"},
    {"SetResourceType", "iii"},
    {"GetEnergy", "i"},
    {"GetResources", "i"},
    {"CanCarry", "i"},
    // 281-290
    {"Carry", "i"},
    {"CanCarryNext", "i"},
    {"GetResourceTypeXY", "ii"},
    {"GetResourceAmountXY", "ii"},
    {"ChangeResourceAmountXY", "iii"},
    {"EraseResourceArea", "ii"},
    {"GetResourceArea", "ii"},
    {"GetCargoType", "l"},
    {"GetCargo", "li"},
    {"SetCargo", "lii"},
    // 291-300
    {"AddCargo", "lii"},
    {"See", "ii"},
    {"SeeXY", "iii"},
    {"SeeArea", "ii"},
    {"GetFreeMode", "i"},
    {"GetDistUnits", "ii"},
    {"GetDistUnitXY", "iii"},
    {"GetDistXY", "iiii"},
    {"GetDistUnitArea", "ii"},
    {"IsLive", "i"},
    // 301-310
    {"IsDead", "i"},
    {"IsOK", "i"},
    {"IsDying", "i"},
    {"IsConstructed", "i"},
    {"IsPlaced", "i"},
    {"IsSelected", "l"},
    {"IsAt", "iii"},
    {"IsInArea", "ii"},
    {"InArea", "iii"},
    {"IsInUnit", "i"},
    // 311-320
    {"IsDrivenBy", "i"},
    {"IsControledBy", "i"},
    {"UnitsInside", "i"},
    {"HasTask", "i"},
    {"IsBusy", "i"},
    {"IsIdle", "i"},
    {"IsTamedBy", "i"},
    {"Crawls", "l"},
    {"WantsToAttack", "i"},
    {"Attacks", "i"},
    // 321-330
    {"GetTech", "ii"},
    {"SetTech", "iii"},
    {"GetRestrict", "ii"},
    {"SetRestrict", "iib"},
    {"Researched", "ii"},
    {"GetTechProgress", "ii"},
    {"SetTechProgress", "iii"},
    {"GetWorkingProgress", "l"},
    {"SetWorkingProgress", "li"},
    {"PlaceSeeing", "iiii"},
    // 331-340
    {"RemoveSeeing", "iii"},
    {"RevealFogArea", "ii"},
    {"HideArea", "ii"},
    {"ShowArea", "ii"},
    {"ResetFog", ""},
    {"SetClass", "li"},
    {"ChangeMissionObjectives", "s"},
    {"HintSpec", "si"},
    {"Hint", "s"},
    {"ChangeMap", "ss"},
    // 341-350
    {"ExitGame", ""},
    {"GetSideFog", "i"},
    {"ChangeSideFog", "ii"},
    {"FogOff", "i"},
    {"BuildingsInProgress", "i"},
    {"ReplaceEnvironment", "iiii"},
    {"RemoveEnvironment", "ii"},
    {"RemoveEnvironmentWithoutRebuild", "ii"},
    {"PlaceEnvironment", "iiii"},
    {"PlaceRandEnvironment", "iii"},
    // 351-360
    {"IsEnvironment", "ii"},
    {"PlaceTreesToArea", "iliii"},
    {"ListEnvironmentArea", "i"},
    {"PlaceEnvironmentList", "l"},
    {"RemoveEnvironmentArea", "i"},
    {"AlduriteRocket", "iii-"},
    {"PrepareAlduriteRocket", ""},
    {"AlduriteExplosion", "ii"},
    {"DebugLog", "-"},
    {"DebugLogAll", ""},
    // 361-370
    {"MultiplayerCRC", ""},
    {"GetGraphicsGamma", ""},
    {"SetGraphicsGamma", "i"},
    {"GetGraphicsBrightness", ""},
    {"SetGraphicsBrightness", "i"},
    {"PlaySoundXY", "iis"},
    {"StopMusic", ""},
    {"PlayMusic", "s"},
    {"PlayMusicNoLoop", "s"},
    {"AddMusic", "s"},
    // 371-380
    {"InsertMusic", "s"},
    {"MusicIsPlaying", ""},
    {"PrepareAttr", "i"},
    {"PrepareClassSkills", "ii"},
    {"PrepareSoldierSkills", "i"},
    {"PrepareEngineerSkills", "i"},
    {"PrepareMechanicSkills", "i"},
    {"PrepareScientistSkills", "i"},
    {"PrepareCustomSkills", "l"},
    {"PrepareHuman", "iii"},
    // 381-390
    {"PrepareSoldier", "ii"},
    {"PrepareEngineer", "ii"},
    {"PrepareMechanic", "ii"},
    {"PrepareScientist", "ii"},
    {"WaitForMc", "i"},
    {"ExistMc", "i"},
    {"KillMc", "i"},
    {"GetUnitMc", "i"},
    {"GetMcUnits", "i"},
    {"AddMcUnits", "il"},
    // 391-400
    {"RemoveMcUnits", "il"},
    {"ClearMcUnits", "i"},
    {"GetMcUnitsSpec", "ii"},
    {"AddMcUnitsSpec", "ili"},
    {"RemoveMcUnitsSpec", "ili"},
    {"ClearMcUnitsSpec", "ii"},
    {"McBase", "illlll"},
    {"McMove", "illl"},
    {"McRegistry", "il"},
    {"McRegistryChangeOptions", "il"},
    // 401-410
    {"McDefend", "iill"},
    {"McAttack", "iill"},
    {"McPatrol", "iill"},
    {"McSkirmish", "ill"},
    {"McSSetPosList", "il"},
    {"McSAddVehicles", "illlli"},
    {"McSChangeVehicles", "iilllli"},
    {"McSAddFortification", "ill"},
    {"McSChangeFortification", "iill"},
    {"McSSetStrategy", "il"},
    // 411-420
    {"McSGetVehList", "ii"},
    {"McSParking", "ilb"},
    {"McSConditionalStrategyFilter", "l"},
    {"McRepair", "illl"},
    {"McWithdraw", "iill"},
    {"McCustom", "il"},
    {"GetBuildList", "-"},
    {"SetBattleFlag", "iiil"},
    {"KillBattleFlag", "i"},
    {"FindBattleFlag", "ii"},
    // 421-430
    {"GetBattleFlagSide", "i"},
    {"ChangeBattleFlagSide", "ii"},
    {"ChangeBattleFlagOptions", "il"},
    {"SetAreaMapShow", "ii"},
    {"MoveAreaXY", "iii"},
    {"GetMultiplayerSetting", "i"},
    {"RaiseZorlEvent", "i"},
    {"HexInfo", "ii"},
    {"SendAlduriteRocket", "ii"},
    {"CanBeResearched", "ii"},
    // 431-440
    {"PlaceWeaponTurret", "ii"},
    {"UnitsLinked", "i"},
    {"FindMaxSkill", "li"},
    {"FindMaxSkill2", "li"},
    {"GetListOfCratesInArea", "i"},
    {"GetUnitActivity", "i"},
    {"GetTaskList", "i"},
    {"GetUnitNumber", "ii"},
    {"FindNearestPoint", "lii"},
    {"GetResourceVisibility", "iii"},
    // 441-450
    {"SetResourceVisibility", "iii"},
    {"GetListOfResourcesInArea", "i"},
    {"FindMinSkill", "li"},
    {"CopyTasks", "ii"},
    {"AddCopyTasks", "ii"},
    {"SetTaskList", "il"},
    {"AddTaskList", "il"},
    {"CanBeConstructed", "iiiii"},
    {"CostOfVehicle", "iiii"},
    {"CostOfBuilding", "ii"},
    // 451-460
    {"CostOfWeapon", "i"},
    {"SeeGreyArea", "ii"},
    {"MineExplosion", "iii"},
    {"PlaceMine", "iiii"},
    {"LaunchMine", "i"},
    {"LaunchMineAtPos", "iii"},
    {"ViewMineAtPos", "iii"},
    {"MineAtPos", "ii"},
    {"MineOfUnit", "i"},
    {"RemoveMineOfUnit", "i"},
    // 461-470
    {"BuildingStatus", "i"},
    {"ContactTime", "l"},
    {"InBattle", "l"},
    {"GetProperties", "i"},
    {"ImagineProperties", "iii"},
    {"CanCarryHowMuch", "i"},
    {"SetArtifactRes", "ib"},
    {"SetArtifactUse", "iiii"},
    {"FindArtifact", "i"},
    {"PriorityAttack", "ii"},
    // 471-480
    {"DoNotAttack", "ii"},
    {"NormalAttack", "ii"},
    {"EnableExclamations", ""},
    {"DisableExclamations", ""},
    {"AvailableChassisList", "i"},
    {"AvailableEngineList", "i"},
    {"AvailableControlList", "i"},
    {"AvailableWeaponList", "i"},
    {"GetBuildingTechReq", "ii"},
    {"GetTechTechsReq", "i"},
    // 481-490
    {"GetTechLab", "i"},
    {"TechNationAvailable", "ii"},
    {"TeleportUnit", "iiiib"},
    {"GetCustomRate", "iii"},
    {"GetActResearch", "i"},
    {"SetSpecResearch", "iib"},
    {"SetNoActivity", "i"},
    {"ValidHex", "ii"},
    {"Contaminate", "iii"},
    {"SelectUnits", "l"},
    // 491-500
    {"DeselectUnits", "l"},
    {"AddExperience", "iii"},
    {"RemoveTasks", "l"},
    {"EffectTeleport", "ii"},
    {"ArtContamination", "iii"},
    {"ComForceInvisible", "l"},
    {"AddComForceInvisible", "l"},
    {"EnableVideoExclamations", ""},
    {"DisableVideoExclamations", ""},
    {"SetBName", "ls"},
    // 501-510
    {"AreaToMatrix", "i"},
    {"WaypointsFromMatrix", "ll"},
    {"SideShoot", "i"},
    {"UnitShoot", "i"},
    {"SetUnitDisplayNumber", "ii"},
    {"SetMultiScore", "ii"},
    {"GetMultiScore", "i"},
    {"ResetMultiScore", ""},
    {"Constructable", "iiii"},
    {"CopySkills", "ii"},
};
// A row put in the middle moves every later id up by one: one new row after Replace would turn
// Insert from 2 into 3. Only the number of rows is checked here, so their order has to be kept by
// hand, and a new built-in needs `BuiltinCount` raised together with its row.
static_assert(std::size(BuiltinRows) == BuiltinCount, "one row per built-in id");

// The installed entries. Filled on first use, so that a call before any reset already finds every handler.
std::array<BuiltinEntry, BuiltinCount>& GameEntries() {
    // The lambda runs once, at the first call, and the language guarantees this even when several
    // threads arrive together. Later calls return the same array, so a handler written through the
    // returned reference stays in place.
    static std::array<BuiltinEntry, BuiltinCount> entries = [] {
        std::array<BuiltinEntry, BuiltinCount> made{};
        // Entry k belongs to id k + 1: entry 0 is Replace with id 1, and entry 509 is CopySkills
        // with id 510. Each entry gets the default handler, so that a built-in no family claims
        // still has something to call.
        for (size_t k = 0; k < made.size(); ++k)
            made[k] = {BuiltinRows[k].name, BuiltinRows[k].signature, DefaultBuiltinHandler};
        return made;
    }();
    return entries;
}

// Tells whether the families have been installed. The entries alone cannot tell, since
// `GameEntries` returns a complete table of default handlers before any installer has run. Once
// true it stays true, even through a reset, because a reset installs the families again itself.
bool gameHandlersSet = false;

// Each family of built-ins installs its handlers here.
void InstallFamilyHandlers() {
    // Set before the installers run, not after. `SetBuiltinHandler` installs the families while
    // this is false, so an installer that goes through it would otherwise come back here at its
    // first handler and recurse without end.
    gameHandlersSet = true;
    // A new family needs its installer added to this list; without that its ids keep the default
    // handler, both after the first use and after a reset. Setting a handler is a plain
    // assignment, so if two families gave a handler to the same id, the one further down would
    // stay.
    InstallGeneralBuiltins();
    InstallCharacterBuiltins();
    InstallUnitBuiltins();
    InstallUnitPropertyBuiltins();
    InstallWaitBuiltins();
    InstallInterfaceBuiltins();
    InstallObjectiveBuiltins();
    InstallCampaignBuiltins();
    InstallSideBuiltins();
    InstallDialogueBuiltins();
    InstallResultBuiltins();
    InstallOrderBuiltins();
    InstallTaskListBuiltins();
    InstallFilterBuiltins();
    InstallUnitStateBuiltins();
    InstallVisionBuiltins();
    InstallEnvironmentBuiltins();
    InstallFlagBuiltins();
    InstallGroupTaskBuiltins();
    InstallResourceBuiltins();
    InstallResearchBuiltins();
    InstallExplosionBuiltins();
    InstallWaypointBuiltins();
}

// Name and id pairs, empty until `BuildBuiltinIndex` fills and sorts them. The vector is local to
// the function so that it is constructed at the first call, whatever order the static objects of
// different source files are initialised in.
std::vector<std::pair<std::string_view, int32_t>>& BuiltinNameIndex() {
    static std::vector<std::pair<std::string_view, int32_t>> index;
    return index;
}

// The form `std::lower_bound` needs: an element on the left and the bare key on the right. It must
// order names exactly as the sort in `BuildBuiltinIndex` does, otherwise the search could walk
// past a name that is present.
bool BuiltinNameLess(const std::pair<std::string_view, int32_t>& a, std::string_view b) {
    return platform::CompareFolded(a.first, b) < 0;
}

}  // namespace

// Returns a view of the live array, not a copy. A handler changed later therefore shows through a
// span handed out earlier, and the span stays valid because the array is static. The families are
// installed first, so the first caller does not get a table made only of default handlers.
std::span<const BuiltinEntry> GameBuiltinTable() {
    if (!gameHandlersSet) InstallFamilyHandlers();
    return GameEntries();
}

void BuildBuiltinIndex() {
    auto& index = BuiltinNameIndex();
    // A filled index serves as the mark that the work is done, so no separate flag is needed. The
    // rows are constant, which means an index once built never goes out of date; changing handlers
    // does not touch it.
    if (!index.empty()) return;
    // Room for all 510 pairs at once, so that the loop does not reallocate.
    index.reserve(BuiltinCount);
    // The pairs are made in id order, with id 1 reading row 0. The id has to travel with its name,
    // because after the sort the position of a pair says nothing about its id.
    for (int32_t id = 1; id <= BuiltinCount; ++id) index.emplace_back(BuiltinRows[id - 1].name, id);
    // Names must differ by more than letter case. `std::sort` does not keep equal elements in
    // their order, so two names equal under this comparison would leave it open which of their ids
    // `FindBuiltin` returns.
    std::sort(index.begin(), index.end(),
              [](const auto& a, const auto& b) { return platform::CompareFolded(a.first, b.first) < 0; });
}

// Binary search over the sorted index, about nine or ten comparisons for 510 names. When it
// returns false, `id` keeps the value the caller had in it, so the result has to be tested before
// `id` is used.
bool FindBuiltin(std::string_view name, int32_t& id) {
    BuildBuiltinIndex();
    const auto& index = BuiltinNameIndex();
    auto it = std::lower_bound(index.begin(), index.end(), name, BuiltinNameLess);
    // The search stops at the first name not below the key, which need not be the key itself:
    // "Rando" stops at "Randomize" and is rejected by the second test. A key above every name
    // gives the end, which must not be dereferenced, so that test comes first.
    if (it == index.end() || platform::CompareFolded(it->first, name) != 0) return false;
    id = it->second;
    return true;
}

void SetBuiltinHandler(int32_t id, BuiltinHandler handler) {
    // Tested before the id is used as an index: for id 0 the unsigned subtraction below would wrap
    // round to the largest `size_t`, far outside the array.
    TREV_ASSERT(id >= 1 && id <= BuiltinCount, "a handler for a built-in id outside 1..510");
    if (!gameHandlersSet) InstallFamilyHandlers();  // a later first use must not undo this
    // Null is replaced by the default handler, so each entry keeps a function that can be called,
    // and `BuiltinHasHandler` needs only one comparison to tell the two states apart.
    GameEntries()[static_cast<size_t>(id) - 1].handler = handler != nullptr ? handler : DefaultBuiltinHandler;
}

// Compares the entry's function pointer with that of the default handler, so setting the default
// handler by name counts as having none. It reads through `GameBuiltinTable`, which installs the
// families if that has not happened yet, so the answer is right even as the very first call.
// Unlike `SetBuiltinHandler`, it accepts an id outside 1..510 and answers false.
bool BuiltinHasHandler(int32_t id) {
    if (id < 1 || id > BuiltinCount) return false;
    return GameBuiltinTable()[static_cast<size_t>(id) - 1].handler != DefaultBuiltinHandler;
}

// Works in two passes, and their order matters. The loop first clears all 510 entries, which also
// removes handlers set by hand on ids that no family claims; the installers then write theirs. The
// other way round, the loop would wipe out what the families had just installed.
void ResetBuiltinHandlers() {
    for (BuiltinEntry& entry : GameEntries()) entry.handler = DefaultBuiltinHandler;
    // Called whatever `gameHandlersSet` says: the loop above has just removed the families'
    // handlers, so they have to be written again even when they were installed before.
    InstallFamilyHandlers();
}

// The result parameter has no name because the handler leaves it as it was passed in. The
// function's name is looked up in the current table, not in this file's own entries, since a
// different table may be in use; that is why the bounds below come from the size of that table and
// not from `BuiltinCount`.
void DefaultBuiltinHandler(tvar&, BuiltinArgs& args) {
    const std::span<const BuiltinEntry> table = CurrentBuiltinTable();
    const int32_t id = args.Id();
    // An id without an entry is reported by its number: id 600 with a table of 510 entries gives
    // "built-in function 600 is not implemented yet". The test against 1 is needed for id 0, which
    // would pass the size test and then wrap round to a huge index. The name is copied into a
    // `std::string` so that both branches have one type and the message can be joined with +.
    const std::string name = id >= 1 && static_cast<size_t>(id) <= table.size()
                                 ? std::string(table[static_cast<size_t>(id) - 1].name)
                                 : std::to_string(id);
    ZORL_runtime_error(&args.Caller(), "built-in function " + name + " is not implemented yet");
}

}  // namespace zorl
