// The game's built-in table against the list of built-ins as the language's reference writes it, the name index,
// and the handlers each id has.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/pakformat/crc32.h"
#include "platform/error.h"
#include "script/builtin_table.h"
#include "script/builtins_waits.h"
#include "script/game_builtins.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

// Copied from the reference by hand, apart from the code's table: by id, each name followed by its signature.
constexpr std::string_view ReferenceBuiltinList = R"(
- 1-10: `Replace` (li-), `Insert` (li-), `Delete` (li), `ExclusiveOn` (none), `ExclusiveOff` (none), `DialogueOn` (none), `DialogueOff` (none), `InGameOn` (none), `InGameOff` (none), `Randomize` (none).
- 11-20: `RandomizeAll` (none), `Rand` (ii), `Prob` (i), `MultiRand` (iii), `RandHex` (b), `RandHexArea` (ib), `RandHexXYR` (iiib), `InitUc` (none), `InitHc` (none), `InitVc` (none).
- 21-30: `InitBc` (none), `SaveForQuickRestart` (none), `OpenCampaignFile` (s), `SaveCampaignFile` (s), `NewCharacter` (s), `PrepareNewCharacter` (s), `TestVariable` (s), `TestCharacters` (s), `CheckCharacterSet` (s), `LoadVariable` (s-).
- 31-40: `CreateCharacterSet` (s), `CreateOneCharacterFromSet` (si), `CreateOneCharacterFromSetWithClass` (sii), `CreateCharacter` (s), `CreateCharacterWithClass` (si), `PrepareOneCharacterFromSet` (si), `PrepareCharacter` (s), `SaveCharacters` (ls), `SaveVariable` (-s), `DeleteCharacters` (s).
- 41-50: `DeleteVariable` (s), `CharacterSelection` (siill), `RewardPeople` (l), `CreateHuman` (none), `CreateVehicle` (none), `CreateBuilding` (none), `CreateAndPlaceBuildingXYD` (iii), `PlaceUnitXY` (iiib), `PlaceUnitArea` (iib), `PlaceUnitXYR` (iiiib).
- 51-60: `PlaceUnitAnywhere` (ib), `PlaceHumanInUnit` (ii), `LinkVehicleToHuman` (ii), `CreateCratesXY` (iiib), `CreateCratesArea` (iib), `CreateCratesXYR` (iiiib), `CreateCratesAnywhere` (ib), `CreateResourcesXY` (iiiib), `CreateResourcesArea` (iiib), `CreateResourcesXYR` (iiiiib).
- 61-70: `CreateResourcesAnywhere` (iib), `CreateDepositXY` (iii), `RemoveDepositXY` (ii), `RemoveUnit` (i), `DestroyUnit` (i), `KillUnit` (i), `Wait` (i), `DWait` (i), `FilterAllUnits` (l), `FilterUnitsInArea` (il).
- 71-80: `FilterUnitsExceptArea` (il), `UnitFilter` (ll), `NearestUnitToXY` (lii), `NearestUnitToUnit` (li), `AllNearestUnitToUnit` (li), `SortListByListAsc` (--), `SortListByListDesc` (--), `WorstFromListByList` (--), `BestFromListByList` (--), `SetAttitude` (iiib).
- 81-90: `GetAttitude` (ii), `SetAlliedVictory` (ib), `GetAlliedVictory` (i), `CenterOnXY` (ii), `CenterOnUnits` (l), `CenterNowOnXY` (ii), `CenterNowOnUnits` (l), `Say` (is), `SayNoFace` (is), `SayNoName` (is).
- 91-100: `ForceSay` (is), `ForceSayNoName` (is), `ForceSayNoFace` (is), `SayRadio` (is), `SayRadioNoName` (is), `SayEffect` (s), `Query` (s), `SelectiveQuery` (sl), `BuildQuery` (sl), `Msg` (s).
- 101-110: `AddMedal` (si), `GiveMedals` (s), `YouWin` (none), `YouLost` (s), `YouDidSomethingExtraordinary` (none), `YouWinInMultiplayer` (none), `YouLostInMultiplayer` (none), `MultiplayerSideAlive` (i), `SetTag` (ii), `GetTag` (i).
- 111-120: `ComMoveXY` (lii), `ComMoveUnit` (li), `ComMoveToArea` (li), `ComAgressiveMove` (lii), `ComAttackUnit` (li), `ComAttackPlace` (lii), `ComCollect` (lii), `ComTurnXY` (lii), `ComTurnUnit` (li), `ComEnterUnit` (li).
- 121-130: `ComExitVehicle` (l), `ComExitBuilding` (l), `ComChangeProfession` (li), `ComResearch` (li), `ComConstruct` (liiii), `ComPause` (l), `ComCancel` (l), `ComHeal` (li), `ComRepairVehicle` (li), `ComRepairBuilding` (li).
- 131-140: `ComTameXY` (lii), `ComPlaceDelayedCharge` (liii), `ComPlaceRemoteCharge` (liii), `ComFireExplosives` (l), `ComLinkTo` (li), `ComUnlink` (l), `ComCrawl` (l), `ComWalk` (l), `ComFree` (l), `ComHold` (l).
- 141-150: `ComStop` (l), `ComWait` (li), `ComRemember` (l), `ComReturn` (l), `ComBuild` (liiii), `ComUpgrade` (l), `ComUpgradeLab` (li), `ComPlaceWeapon` (li), `ComAnim` (li), `ComRefuel` (li).
- 151-160: `ComTransport` (lii), `ComInvisible` (l), `ComSpaceShift` (lii), `ComTimeShift` (lii), `ComHack` (li), `ComTeleportExit` (liii), `ComHiddenCamera` (lii), `ComContaminate` (lii), `ComUnload` (l), `ComGet` (lii).
- 161-170: `ComGive` (li), `ComCarabine` (l), `ComSabre` (l), `ComZorlEvent` (li), `ComStand` (l), `ComAttackSoporific` (li), `ComDismantle` (li), `ComRecycle` (li), `ComLinkToBase` (li), `ComBuildBehemoth` (liiii).
- 171-180: `AddComMoveXY` (lii), `AddComMoveUnit` (li), `AddComMoveToArea` (li), `AddComAgressiveMove` (lii), `AddComAttackUnit` (li), `AddComAttackPlace` (lii), `AddComCollect` (lii), `AddComTurnXY` (lii), `AddComTurnUnit` (li), `AddComEnterUnit` (li).
- 181-190: `AddComExitVehicle` (l), `AddComExitBuilding` (l), `AddComChangeProfession` (li), `AddComResearch` (li), `AddComConstruct` (liiii), `AddComPause` (l), `AddComCancel` (l), `AddComHeal` (li), `AddComRepairVehicle` (li), `AddComRepairBuilding` (li).
- 191-200: `AddComTameXY` (lii), `AddComPlaceDelayedCharge` (liii), `AddComPlaceRemoteCharge` (liii), `AddComFireExplosives` (l), `AddComLinkTo` (li), `AddComUnlink` (l), `AddComCrawl` (l), `AddComWalk` (l), `AddComFree` (l), `AddComHold` (l).
- 201-210: `AddComStop` (l), `AddComWait` (li), `AddComRemember` (l), `AddComReturn` (l), `AddComBuild` (liiii), `AddComUpgrade` (l), `AddComUpgradeLab` (li), `AddComPlaceWeapon` (li), `AddComAnim` (li), `AddComRefuel` (li).
- 211-220: `AddComTransport` (lii), `AddComInvisible` (l), `AddComSpaceShift` (lii), `AddComTimeShift` (lii), `AddComHack` (li), `AddComTeleportExit` (liii), `AddComHiddenCamera` (lii), `AddComContaminate` (lii), `AddComUnload` (l), `AddComGet` (lii).
- 221-230: `AddComGive` (li), `AddComCarabine` (l), `AddComSabre` (l), `AddComZorlEvent` (li), `AddComStand` (l), `AddComAttackSoporific` (li), `AddComDismantle` (li), `AddComRecycle` (li), `AddComLinkToBase` (li), `AddComBuildBehemoth` (liiii).
- 231-240: `SetRememberedX` (ii), `SetRememberedY` (ii), `SetDir` (ii), `SetLives` (li), `SetSide` (li), `SetSideBase` (ii), `SetSkill` (lii), `GiveSkillBonus` (lii), `SetAttr` (lii), `SetFuel` (li).
- 241-250: `SetBLevel` (li), `SetMark` (li), `TeleportExit` (iii), `HiddenCamera` (iii), `SetLastMission` (li), `GiveMissionExperience` (li), `GetType` (i), `GetNation` (i), `GetIdent` (i), `GetX` (i).
- 251-260: `GetY` (i), `GetRememberedX` (i), `GetRememberedY` (i), `GetDir` (i), `GetSide` (i), `GetLives` (l), `GetClass` (i), `GetSex` (i), `GetSkill` (li), `GetAttr` (li).
- 261-270: `GetFuel` (l), `GetEngine` (i), `GetControl` (i), `GetWeapon` (i), `GetChassis` (i), `GetBType` (i), `GetBLevel` (i), `GetLabKind` (ii), `GetBWeapon` (i), `GetExtPositions` (i).
- 271-280: `GetMark` (i), `ShiftX` (iii), `ShiftY` (iii), `GetBase` (i), `GetResourceType` (ii), `AddResourceType` (iii), `SetResourceType` (iii), `GetEnergy` (i), `GetResources` (i), `CanCarry` (i).
- 281-290: `Carry` (i), `CanCarryNext` (i), `GetResourceTypeXY` (ii), `GetResourceAmountXY` (ii), `ChangeResourceAmountXY` (iii), `EraseResourceArea` (ii), `GetResourceArea` (ii), `GetCargoType` (l), `GetCargo` (li), `SetCargo` (lii).
- 291-300: `AddCargo` (lii), `See` (ii), `SeeXY` (iii), `SeeArea` (ii), `GetFreeMode` (i), `GetDistUnits` (ii), `GetDistUnitXY` (iii), `GetDistXY` (iiii), `GetDistUnitArea` (ii), `IsLive` (i).
- 301-310: `IsDead` (i), `IsOK` (i), `IsDying` (i), `IsConstructed` (i), `IsPlaced` (i), `IsSelected` (l), `IsAt` (iii), `IsInArea` (ii), `InArea` (iii), `IsInUnit` (i).
- 311-320: `IsDrivenBy` (i), `IsControledBy` (i), `UnitsInside` (i), `HasTask` (i), `IsBusy` (i), `IsIdle` (i), `IsTamedBy` (i), `Crawls` (l), `WantsToAttack` (i), `Attacks` (i).
- 321-330: `GetTech` (ii), `SetTech` (iii), `GetRestrict` (ii), `SetRestrict` (iib), `Researched` (ii), `GetTechProgress` (ii), `SetTechProgress` (iii), `GetWorkingProgress` (l), `SetWorkingProgress` (li), `PlaceSeeing` (iiii).
- 331-340: `RemoveSeeing` (iii), `RevealFogArea` (ii), `HideArea` (ii), `ShowArea` (ii), `ResetFog` (none), `SetClass` (li), `ChangeMissionObjectives` (s), `HintSpec` (si), `Hint` (s), `ChangeMap` (ss).
- 341-350: `ExitGame` (none), `GetSideFog` (i), `ChangeSideFog` (ii), `FogOff` (i), `BuildingsInProgress` (i), `ReplaceEnvironment` (iiii), `RemoveEnvironment` (ii), `RemoveEnvironmentWithoutRebuild` (ii), `PlaceEnvironment` (iiii), `PlaceRandEnvironment` (iii).
- 351-360: `IsEnvironment` (ii), `PlaceTreesToArea` (iliii), `ListEnvironmentArea` (i), `PlaceEnvironmentList` (l), `RemoveEnvironmentArea` (i), `AlduriteRocket` (iii-), `PrepareAlduriteRocket` (none), `AlduriteExplosion` (ii), `DebugLog` (-), `DebugLogAll` (none).
- 361-370: `MultiplayerCRC` (none), `GetGraphicsGamma` (none), `SetGraphicsGamma` (i), `GetGraphicsBrightness` (none), `SetGraphicsBrightness` (i), `PlaySoundXY` (iis), `StopMusic` (none), `PlayMusic` (s), `PlayMusicNoLoop` (s), `AddMusic` (s).
- 371-380: `InsertMusic` (s), `MusicIsPlaying` (none), `PrepareAttr` (i), `PrepareClassSkills` (ii), `PrepareSoldierSkills` (i), `PrepareEngineerSkills` (i), `PrepareMechanicSkills` (i), `PrepareScientistSkills` (i), `PrepareCustomSkills` (l), `PrepareHuman` (iii).
- 381-390: `PrepareSoldier` (ii), `PrepareEngineer` (ii), `PrepareMechanic` (ii), `PrepareScientist` (ii), `WaitForMc` (i), `ExistMc` (i), `KillMc` (i), `GetUnitMc` (i), `GetMcUnits` (i), `AddMcUnits` (il).
- 391-400: `RemoveMcUnits` (il), `ClearMcUnits` (i), `GetMcUnitsSpec` (ii), `AddMcUnitsSpec` (ili), `RemoveMcUnitsSpec` (ili), `ClearMcUnitsSpec` (ii), `McBase` (illlll), `McMove` (illl), `McRegistry` (il), `McRegistryChangeOptions` (il).
- 401-410: `McDefend` (iill), `McAttack` (iill), `McPatrol` (iill), `McSkirmish` (ill), `McSSetPosList` (il), `McSAddVehicles` (illlli), `McSChangeVehicles` (iilllli), `McSAddFortification` (ill), `McSChangeFortification` (iill), `McSSetStrategy` (il).
- 411-420: `McSGetVehList` (ii), `McSParking` (ilb), `McSConditionalStrategyFilter` (l), `McRepair` (illl), `McWithdraw` (iill), `McCustom` (il), `GetBuildList` (-), `SetBattleFlag` (iiil), `KillBattleFlag` (i), `FindBattleFlag` (ii).
- 421-430: `GetBattleFlagSide` (i), `ChangeBattleFlagSide` (ii), `ChangeBattleFlagOptions` (il), `SetAreaMapShow` (ii), `MoveAreaXY` (iii), `GetMultiplayerSetting` (i), `RaiseZorlEvent` (i), `HexInfo` (ii), `SendAlduriteRocket` (ii), `CanBeResearched` (ii).
- 431-440: `PlaceWeaponTurret` (ii), `UnitsLinked` (i), `FindMaxSkill` (li), `FindMaxSkill2` (li), `GetListOfCratesInArea` (i), `GetUnitActivity` (i), `GetTaskList` (i), `GetUnitNumber` (ii), `FindNearestPoint` (lii), `GetResourceVisibility` (iii).
- 441-450: `SetResourceVisibility` (iii), `GetListOfResourcesInArea` (i), `FindMinSkill` (li), `CopyTasks` (ii), `AddCopyTasks` (ii), `SetTaskList` (il), `AddTaskList` (il), `CanBeConstructed` (iiiii), `CostOfVehicle` (iiii), `CostOfBuilding` (ii).
- 451-460: `CostOfWeapon` (i), `SeeGreyArea` (ii), `MineExplosion` (iii), `PlaceMine` (iiii), `LaunchMine` (i), `LaunchMineAtPos` (iii), `ViewMineAtPos` (iii), `MineAtPos` (ii), `MineOfUnit` (i), `RemoveMineOfUnit` (i).
- 461-470: `BuildingStatus` (i), `ContactTime` (l), `InBattle` (l), `GetProperties` (i), `ImagineProperties` (iii), `CanCarryHowMuch` (i), `SetArtifactRes` (ib), `SetArtifactUse` (iiii), `FindArtifact` (i), `PriorityAttack` (ii).
- 471-480: `DoNotAttack` (ii), `NormalAttack` (ii), `EnableExclamations` (none), `DisableExclamations` (none), `AvailableChassisList` (i), `AvailableEngineList` (i), `AvailableControlList` (i), `AvailableWeaponList` (i), `GetBuildingTechReq` (ii), `GetTechTechsReq` (i).
- 481-490: `GetTechLab` (i), `TechNationAvailable` (ii), `TeleportUnit` (iiiib), `GetCustomRate` (iii), `GetActResearch` (i), `SetSpecResearch` (iib), `SetNoActivity` (i), `ValidHex` (ii), `Contaminate` (iii), `SelectUnits` (l).
- 491-500: `DeselectUnits` (l), `AddExperience` (iii), `RemoveTasks` (l), `EffectTeleport` (ii), `ArtContamination` (iii), `ComForceInvisible` (l), `AddComForceInvisible` (l), `EnableVideoExclamations` (none), `DisableVideoExclamations` (none), `SetBName` (ls).
- 501-510: `AreaToMatrix` (i), `WaypointsFromMatrix` (ll), `SideShoot` (i), `UnitShoot` (i), `SetUnitDisplayNumber` (ii), `SetMultiScore` (ii), `GetMultiScore` (i), `ResetMultiScore` (none), `Constructable` (iiii), `CopySkills` (ii).
)";

// One row of the parsed list. A row carries no id: its position in the vector, plus one, is the
// id, so the list has to stay in id order without gaps.
struct ReferenceBuiltin {
    std::string name;
    std::string signature;  // "" for "none"
};

// Every "`Name` (signature)" of the list, in order.
std::vector<ReferenceBuiltin> ParseReferenceBuiltins() {
    std::vector<ReferenceBuiltin> rows;
    // The scan goes by backquotes and parentheses alone. The id ranges at the start of each line,
    // the commas and the line breaks fall between two rows and are skipped, so they are not
    // checked against the number of names that follow them.
    size_t at = 0;
    while ((at = ReferenceBuiltinList.find('`', at)) != std::string_view::npos) {
        const size_t nameEnd = ReferenceBuiltinList.find('`', at + 1);
        const size_t open = ReferenceBuiltinList.find('(', nameEnd);
        const size_t close = ReferenceBuiltinList.find(')', open);
        // Cuts out what stands between the parentheses: for "(li-)" close is open + 4, which
        // leaves the 3 characters "li-".
        std::string signature(ReferenceBuiltinList.substr(open + 1, close - open - 1));
        // The word "none" has to become an empty text here: the game's table is compared with this
        // field, and the letter counts would otherwise take in its n, o and e.
        rows.push_back(
            {std::string(ReferenceBuiltinList.substr(at + 1, nameEnd - at - 1)), signature == "none" ? "" : signature});
        // Goes on from the closing parenthesis, which lies behind both backquotes of this name.
        // Going on from the name's closing backquote would take that one for the start of the next
        // name.
        at = close;
    }
    return rows;
}

// Checksum of the texts in their order, each followed by a semicolon. The separator makes the
// borders count: "ab", "c" gives "ab;c;" while "a", "bc" gives "a;bc;". An empty signature still
// adds its semicolon, so moving one to another id changes the sum.
uint32_t CrcOfJoined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += text + ";";
    return core::Crc32(joined.data(), joined.size());
}

// Checks the hand-copied list by itself, before the next test measures the game's table against
// it. Counts come first because they tell what kind of slip was made; the two checksums then cover
// spelling and order, which counts cannot see. Whoever edits the list on purpose has to update the
// figures here as well.
TEST(BuiltinNames, TheReferenceListHasTheFiguresOfTheLanguage) {
    const std::vector<ReferenceBuiltin> rows = ParseReferenceBuiltins();
    ASSERT_EQ(rows.size(), 510u);
    std::vector<std::string> names, signatures;
    // Gets an entry for each letter that occurs, so a mistyped letter in a signature adds a key of
    // its own and fails the comparison with the five expected ones.
    std::map<char, int> letters;
    int withoutArguments = 0;
    std::vector<std::string> longest;
    for (const ReferenceBuiltin& row : rows) {
        names.push_back(row.name);
        signatures.push_back(row.signature);
        for (char letter : row.signature) ++letters[letter];
        if (row.signature.empty()) ++withoutArguments;
        // Seven is the greatest length allowed by the check below. Collecting the names that reach
        // it, instead of only the maximum, also shows when a second signature grows to that
        // length.
        if (row.signature.size() == 7) longest.push_back(row.name);
        EXPECT_LE(row.signature.size(), 7u) << row.name;
    }
    EXPECT_EQ(withoutArguments, 34);
    // The expected counts add up to 956 arguments, spread over the 510 - 34 = 476 built-ins that
    // take some.
    EXPECT_EQ(letters, (std::map<char, int>{{'i', 645}, {'l', 227}, {'s', 47}, {'b', 22}, {'-', 15}}));
    EXPECT_EQ(longest, std::vector<std::string>{"McSChangeVehicles"});
    // Two names that changed places, or two signatures exchanged between ids, leave the figures
    // above as they are; only these sums notice it. Names and signatures are summed apart, so a
    // failure tells which of the two columns is wrong.
    EXPECT_EQ(CrcOfJoined(names), 0x1E143D0Eu);
    EXPECT_EQ(CrcOfJoined(signatures), 0xFFB8CA0Bu);
}

// Compares the table with the list row by row, so a built-in that has slipped to another id fails
// here even when its name and signature are right. The ids matter because compiled code calls a
// built-in by its number, as the tests further down do.
TEST(BuiltinNames, TheGameTableIsTheReferenceList) {
    const std::vector<ReferenceBuiltin> rows = ParseReferenceBuiltins();
    const std::span<const BuiltinEntry> table = GameBuiltinTable();
    // Has to be an assertion that ends the test: the loop below indexes the table with the row
    // numbers of the list, and a shorter table would be read past its end.
    ASSERT_EQ(table.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("id " + std::to_string(k + 1));
        EXPECT_EQ(table[k].name, rows[k].name);
        EXPECT_EQ(table[k].signature, rows[k].signature);
        // Holds for the table as the game sets it up. A handler taken away by another test and not
        // put back would show up here, which is why the fixture below resets them.
        EXPECT_NE(table[k].handler, nullptr);
    }
}

// Tests the name index in two ways: picked names with near misses, whose ids are written out by
// hand, and then a sweep over the whole table. The sweep alone would not notice a lookup that also
// accepts prefixes or longer words.
TEST(BuiltinNames, NamesAreFoundWhateverTheirCase) {
    const struct {
        const char* name;
        int32_t id;  // 0: not a built-in
    } cases[] = {
        {"rand", 12},
        {"RAND", 12},
        {"Rand", 12},
        {"mcschangevehicles", 407},
        {"FindMaxSkill2", 434},
        {"Replace", 1},
        {"CopySkills", 510},
        // Near misses: a prefix, a longer word, a blank, nothing.
        {"Ran", 0},
        {"Rands", 0},
        {"Rand ", 0},
        {"", 0},
        {"UnitDestroyed", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from 0, which is no built-in's id, so the one comparison below serves both
        // outcomes: the found id, or the untouched 0 after a miss.
        int32_t id = 0;
        EXPECT_EQ(FindBuiltin(c.name, id), c.id != 0);
        EXPECT_EQ(id, c.id);  // left alone when not found
    }

    // Every name in upper and in lower case leads back to its own id.
    const std::span<const BuiltinEntry> table = GameBuiltinTable();
    // Ids count from 1 and the table from 0, so id n is at n - 1: Rand, id 12, is table[11].
    for (int32_t n = 1; n <= BuiltinCount; ++n) {
        // The second copy is taken from the first before either loop changes a letter, so both
        // start from the name as the table spells it.
        std::string upper(table[static_cast<size_t>(n) - 1].name), lower = upper;
        // The cast to unsigned char is required by toupper and tolower: where char is signed, a
        // negative value other than EOF would be undefined behaviour.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int32_t a = 0, b = 0;
        // When the upper-case lookup fails, the lower-case one is not made and b keeps its 0. Both
        // comparisons below then fail too, although only the first spelling was tried.
        EXPECT_TRUE(FindBuiltin(upper, a) && FindBuiltin(lower, b)) << upper;
        EXPECT_EQ(a, n) << upper;
        EXPECT_EQ(b, n) << lower;
    }
}

void CountingHandler(tvar& result, BuiltinArgs&) {
    set_var_int(result, 42);
}

// Runs small hand-built programs against the game's own table. The constructor sets that table
// before the body of a test starts, and the destructor puts the handlers back, also when an
// assertion has ended the test early. Tests may therefore replace handlers freely without tidying
// up themselves.
class GameBuiltinsTest : public ScriptTest {
protected:
    GameBuiltinsTest() { SetBuiltinTable(GameBuiltinTable()); }
    ~GameBuiltinsTest() override { ResetBuiltinHandlers(); }

    // Runs `code` (which must leave its result to log in R) followed by DebugLog(R) and END.
    void RunAndLog(CodeBuilder& b) {
        // Pushes R as the single argument of built-in 359, DebugLog, whose signature "-" takes one
        // value. R has to be pushed straight after the tested call, before something else
        // overwrites it.
        b.Op(Op::PPUSH).CallTv(359).Op(Op::END);
        Run(b);
    }
};

// Shows that a missing handler is a reported fault and not the end of the thread: the message
// comes first, and the DebugLog after the call still runs and adds its own line to the same list.
TEST_F(GameBuiltinsTest, AnIdWithoutAHandlerOfItsOwnReportsItAndTheThreadGoesOn) {
    SetBuiltinHandler(429, nullptr);  // every id has a handler of its own: this one is taken away
    CodeBuilder b;
    // Pushes the two arguments that the signature "ii" of SendAlduriteRocket asks for. Their
    // values play no part, since there is no handler to read them; what counts is that both leave
    // the stack again.
    b.Int(1).Op(Op::PPUSH).Int(6).Op(Op::PPUSH).CallTv(429);
    // Has to be read before RunAndLog appends its own instructions. The fault reports the position
    // just behind the call, not that of the call itself, and this is that position.
    const int32_t after = b.Here();
    RunAndLog(b);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "Runtime error at " + std::to_string(after) +
                              ": built-in function SendAlduriteRocket is not implemented yet!",
                          "---",  // the result stays empty
                      }));
    // The thread is still in the list after its END, no longer live, so its state can be looked at
    // here. The assertion guards the two reads below against a null pointer.
    ASSERT_NE(ThreadList, nullptr);
    EXPECT_EQ(ThreadList->paramDepth, 0);  // both arguments were popped
    EXPECT_FALSE(ThreadList->live);
}

// Follows the handlers through a full round: as the game sets them, replaced, taken away and put
// back. The same list of ids is checked at the start and after the reset, so a reset that forgets
// one of the changed ids is noticed.
TEST_F(GameBuiltinsTest, HandlersCanBeReplacedAndPutBack) {
    const struct {
        int32_t id;
        bool hasHandler;
    } start[] = {{429, true}, {12, true}, {67, true}, {359, true}, {360, true}, {510, true}, {0, false}, {511, false}};
    // Ids 0 and 511 lie just outside 1..510. Asking about them is allowed and answers false,
    // unlike setting a handler for them, which throws at the end of this test.
    for (const auto& c : start) EXPECT_EQ(BuiltinHasHandler(c.id), c.hasHandler) << c.id;

    SetBuiltinHandler(429, CountingHandler);
    // Wait is replaced but not called by the script below. It is there for the reset, which has to
    // restore more than one handler.
    SetBuiltinHandler(67, CountingHandler);
    EXPECT_TRUE(BuiltinHasHandler(429));
    CodeBuilder b;
    b.Int(1).Op(Op::PPUSH).Int(6).Op(Op::PPUSH).CallTv(429);
    RunAndLog(b);
    // The log holds the new handler's result and nothing else: the fault message of the previous
    // test is gone, and the result reached R and then DebugLog.
    EXPECT_EQ(faults, std::vector<std::string>{"42"});

    // A null handler empties the entry and does not bring back the game's own; only the reset does
    // that. Leaving 429 empty here gives the reset both cases to mend, a missing handler and a
    // replaced one.
    SetBuiltinHandler(429, nullptr);
    EXPECT_FALSE(BuiltinHasHandler(429));
    ResetBuiltinHandlers();
    // Index 66 is id 67. BuiltinHasHandler would also be true with the replacement still in place,
    // so the pointer itself is compared.
    EXPECT_EQ(GameBuiltinTable()[66].handler, &BuiltinWait);  // Wait has its own again
    for (const auto& c : start) EXPECT_EQ(BuiltinHasHandler(c.id), c.hasHandler) << c.id;
    EXPECT_THROW(SetBuiltinHandler(0, CountingHandler), platform::AssertionError);
    EXPECT_THROW(SetBuiltinHandler(511, CountingHandler), platform::AssertionError);
}

}  // namespace
}  // namespace zorl::testing
