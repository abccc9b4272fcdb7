/*
 * Defines the shared state of a running game (view, sides, technologies, selection, players,
 * profile) and the functions that reset, query or change it. Most of it is plain globals that
 * other code can write directly, so the functions here read the current values on each call and
 * keep no copies. The profile name and the message hook are private to this file and change only
 * through their functions. Several answers depend on PlayerSide, SideTeam and MultiplayerGame,
 * which therefore have to be set before the questions are asked.
 */
#include "world/game_state.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/reg_tree.h"
#include "core/text_table.h"
#include "world/map_grid.h"

namespace world {

ViewState ViewOrigin;
CameraHex CameraTarget;
int32_t CameraGlide = 0;
bool AltViewFlag = false;

SideArray<SideArray<uint8_t>> SideAttitudes;
SideArray<uint8_t> AlliedVictory;
SideArray<uint8_t> AlduriumDetectionSwitch;
SideArray<int32_t> SideTeam;
uint8_t PlayerSide = 0;
SideArray<uint8_t> SideActive;

IndexedArray<SideArray<TechState>, 1, TechnologyCount> SideTechState;
IndexedArray<SideArray<uint8_t>, 0, RestrictionCount - 1> RestrictTable;
SideArray<uint8_t> ArtifactResearch;
SideArray<IndexedArray<std::array<int16_t, 2>, 1, ArtifactEntryCount>> ArtifactUse;

ObjectRef MainSelectedObject;
ObjectRef SingleSelectedObject;
bool InfoRefreshPending = false;
bool InfoFullRefreshPending = false;
bool GameScreenRefreshRequest = false;

uint8_t CurrentCampaign = 0;
uint8_t CurrentMission = 0;
bool StandaloneMission = false;
std::array<uint8_t, 5> GameOptions{};
std::vector<std::string> MissionScriptSources;
IconPrototypeSet IconPrototypes;

uint8_t RevealAll = 0;
MapMarkerTable MapMarkerList;
std::vector<std::unique_ptr<BaseRecord>> BaseList;
std::vector<std::unique_ptr<ResourcePool>> PoolList;
bool MultiBaseMode = false;
bool PoolPerBase = false;

bool MultiplayerGame = false;
PlayerTableState PlayerTable;
// Filled with NoPlayer because MarkActiveSides takes any other value for a side that is played.
// The table starts at side 1 and has no entry for side 0.
IndexedArray<int32_t, 1, 8> SidePlayerTable = [] {
    IndexedArray<int32_t, 1, 8> table;
    table.Fill(NoPlayer);
    return table;
}();

MultiplayerSetupState MultiplayerSetup;
bool WorldFrozen = false;
int32_t GameSpeedIndex = NormalGameSpeedIndex;
bool HostileOnAttack = false;
bool GodMode = false;
bool Armageddon = false;

int32_t CurrentTick = 0;
bool GameRunning = false;
uint8_t ViewingSide = 1;
uint8_t PickedArtifact = 0;

namespace {

std::string profileName;
SideMessageHook sideMessageHook;

bool IsSide(int32_t side) {
    return side >= 0 && side < SideCount;
}

// Moves an odd value down to the even one below it (for negative values too).
int32_t EvenDown(int32_t v) {
    return (v & 1) != 0 ? v - 1 : v;
}

uint16_t EvenUp(uint16_t v) {
    // Sizes are rounded up where positions are rounded down, so a view of 799 becomes 800 and
    // loses no pixel.
    return (v & 1) != 0 ? static_cast<uint16_t>(v + 1) : v;
}

}  // namespace

void ClampViewToBounds(const core::Rectangle& inner, const core::Rectangle& outer) {
    ViewState& v = ViewOrigin;
    // Rounding comes before the limits, which are computed from the rounded sizes. Both pairs of
    // sizes are rounded, whichever one is in use.
    v.x = EvenDown(v.x);
    v.y = EvenDown(v.y);
    v.width1 = EvenUp(v.width1);
    v.height1 = EvenUp(v.height1);
    v.width2 = EvenUp(v.width2);
    v.height2 = EvenUp(v.height2);
    // The flag chooses bounds and size together: the outer bounds go with the first pair of sizes,
    // the inner bounds with the second.
    const core::Rectangle& bounds = AltViewFlag ? outer : inner;
    const int32_t width = AltViewFlag ? v.width1 : v.width2;
    const int32_t height = AltViewFlag ? v.height1 : v.height2;
    // The right and bottom limits first: a view larger than the map then shows the map from its top-left corner,
    // where no panel of the game screen lies over it, and the rest of the view stays black.
    if (v.x + width > bounds.right) v.x = bounds.right - width;
    if (v.y + height > bounds.bottom) v.y = bounds.bottom - height;
    // With bounds from 0 to 600, a width of 800 and x at 50, the right limit gives 600 - 800 =
    // -200 and this line brings x back to 0.
    v.x = std::max(v.x, bounds.left);
    v.y = std::max(v.y, bounds.top);
}

void ClampViewToMap() {
    if (MapGrid == nullptr) return;
    ClampViewToBounds(MapGrid->scrollBounds, MapGrid->pixelBounds);
}

core::Rectangle GetViewRect() {
    // Takes the second pair of sizes whatever AltViewFlag says, so RectOnView and ClipRectToView
    // do too.
    return {ViewOrigin.x, ViewOrigin.y, ViewOrigin.x + ViewOrigin.width2, ViewOrigin.y + ViewOrigin.height2};
}

bool RectOnView(const core::Rectangle& r) {
    return core::RectsIntersect(r, GetViewRect());
}

void ClipRectToView(core::Rectangle& r) {
    core::ClipRect(r, GetViewRect());
}

bool IsPlayerTeamSide(int32_t side) {
    // This answer comes before the range check, so with RevealAll at 2 even a side number out of
    // range gives true.
    if (RevealAll == 2) return true;
    TREV_ASSERT(IsSide(side), "side " + std::to_string(side) + " out of range");
    return SideTeam[side] == SideTeam[PlayerSide];
}

void ResetSideAttitudes() {
    for (int32_t a = 0; a < SideCount; ++a) {
        for (int32_t b = 0; b < SideCount; ++b) {
            uint8_t attitude = Attitude::Enemy;
            // Equality is tested first, so side 0 is a friend to itself and neutral to the others.
            if (a == b) {
                attitude = Attitude::Friend;
            } else if (a == 0 || b == 0) {
                attitude = Attitude::Neutral;
            }
            SideAttitudes[a][b] = attitude;
        }
    }
    AlliedVictory.Fill(1);
}

void ResetSideTeams() {
    // Puts each side from 1 up in a team of its own; the entry of side 0 is left as it was.
    for (int32_t s = 1; s < SideCount; ++s) SideTeam[s] = s;
}

void MarkActiveSides() {
    for (int32_t s = 0; s < SideCount; ++s) {
        // The test for s > 0 must stand before the lookup, as SidePlayerTable has no entry 0.
        // Outside multiplayer only the player's own side becomes active.
        const bool played = MultiplayerGame && s > 0 && SidePlayerTable[s] != NoPlayer;
        SideActive[s] = (s == PlayerSide || played) ? 1 : 0;
    }
}

void ResetTechnologyTables() {
    for (int32_t t = 1; t <= TechnologyCount; ++t) {
        for (int32_t s = 0; s < SideCount; ++s) {
            TechState& state = SideTechState[t][s];
            // Side 0 starts with this mark off; the other fields are the same for every side.
            state.untouched = s > 0 ? 1 : 0;
            state.enabled = 1;
            state.researched = 0;
            state.progress = 0;
        }
    }
    for (SideArray<uint8_t>& restriction : RestrictTable) restriction.Fill(1);
    ArtifactResearch.Fill(0);
    for (auto& entries : ArtifactUse) entries.Fill({0, 0});
}

void RequestInfoRefresh(const tmapobject* object, bool full) {
    if (object == nullptr || (MainSelectedObject != object && SingleSelectedObject != object)) return;
    // Stops when the request adds nothing. A plain request after a full one changes nothing, while
    // a full one after a plain one passes and raises the pending refresh to full; a pending full
    // refresh is never lowered here.
    if (InfoRefreshPending && (InfoFullRefreshPending || !full)) return;
    InfoRefreshPending = true;
    if (full) InfoFullRefreshPending = true;
}

SideMessageHook SetSideMessageHook(SideMessageHook hook) {
    // Hands back the previous hook, so a caller can put it back later.
    return std::exchange(sideMessageHook, std::move(hook));
}

void PostSideMessage(int32_t side, std::u16string_view text, int32_t durationMs, bool toConsole) {
    // With PlayerSide at 0 the messages of every side get through; otherwise only those of the
    // player's own side.
    if (PlayerSide != 0 && PlayerSide != side) return;
    if (sideMessageHook) sideMessageHook(text, durationMs, toConsole);
}

void PostSideMessageId(int32_t side, int32_t textNumber, int32_t durationMs, bool toConsole) {
    // The text is looked up before the side is tested, so the number has to be valid even for a
    // message that is then dropped.
    PostSideMessage(side, core::GetText(textNumber), durationMs, toConsole);
}

void InstallCampaignQuery() {
    // The campaign is read each time the query runs, not when it is installed, so a change of
    // campaign needs no second call.
    core::SetTextVariantQuery([] { return static_cast<int32_t>(CurrentCampaign); });
}

std::string GetProfileName() {
    return profileName;
}

bool IsProfileName(std::string_view name) {
    // Both kinds of slash are refused, as are the two names that stand for directories; other
    // characters are not examined.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos;
}

void SetProfileName(std::string_view name) {
    // Checked before anything is changed, so a refused name leaves the current profile and the
    // stored setting as they were.
    if (!IsProfileName(name)) {
        throw ProfileNameError("Invalid profile name \"" + std::string(name) +
                               "\": a profile name must not be empty, \".\" or \"..\", nor hold \"\\\" or \"/\"");
    }
    profileName = std::string(name);
    core::ProgramSettings().WriteString("profile", profileName);
    core::OpenProfileSettings(profileName);
}

std::string ScriptSourceFileName(int32_t k) {
    if (k < 0 || static_cast<size_t>(k) >= MissionScriptSources.size()) {
        throw platform::Error("No script source " + std::to_string(k) + " in the mission's list of " +
                              std::to_string(MissionScriptSources.size()));
    }
    const std::string& source = MissionScriptSources[static_cast<size_t>(k)];
    // The first character of an entry is dropped: "1main" gives "main.src". An empty entry gives
    // ".src"; it is handled apart because substr(1) on an empty string throws.
    return (source.empty() ? std::string() : source.substr(1)) + ".src";
}

void ResetMapMarkerList() {
    MapMarkerList.count = 0;
    MapMarkerList.entries.Fill(MapMarker{});
}

std::string SidePlayerNames(int32_t side) {
    if (!MultiplayerGame) return std::to_string(side);
    std::string names;
    // Limits the count to 0..MaxPlayers, so a negative or too large value cannot take the loop
    // outside the player table.
    const int32_t count = std::min(std::max(PlayerTable.count, 0), MaxPlayers);
    for (int32_t p = 0; p < count; ++p) {
        const PlayerEntry& player = PlayerTable.players[p];
        if (player.side != side) continue;
        // The separator goes in only after a first name: players "A" and "B" on one side give "A +
        // B".
        if (!names.empty()) names += " + ";
        names += player.name;
    }
    return names.empty() ? "-" : names;
}

void ResetProfileName() {
    // Clears the name in memory only; the "profile" setting written by SetProfileName stays.
    profileName.clear();
}

bool SideAlduriumDetection(int32_t side) {
    if (side < 0 || side >= SideCount) return false;
    // Both are needed: technology 19 researched by the side, and the side's switch on.
    return SideTechState[19][side].researched != 0 && AlduriumDetectionSwitch[side] != 0;
}

}  // namespace world
