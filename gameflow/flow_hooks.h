// The game flow's ways up: what the map reader and writer hand to the battlefield drawing, the screen sectors, the
// in-game interface and the loading screen, what a mission start asks of the palettes and the environment sounds,
// and what the game tick and the game frame ask of the drawing, the interface, the group tasks and the game sounds,
// all of which sit above the game flow.
//
// Each is a seam with a neutral default that the running game replaces at start-up. The defaults keep nothing: what
// the reader hands them is dropped, and what the writer asks of them is the state of a fresh map (the start values
// the reader sets before it reads the main definitions), so a file written with the defaults reads back to them.
// Tests install fakes with platform::ScopedHook and platform::ScopedDevice. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "world/object_records.h"
#include "world/object_ref.h"
#include "world/shape.h"

namespace engine {
class TMeter;
}

namespace flow {

class DeferredRefs;
class GsWriter;
struct GsLoadContext;

// ---------------------------------------------------------------------------------------------------------------
// The loading screen

// Called with a text number at each stage of a load or start ("424" the ground picture, "427" the screen sectors);
// while the loading form is shown it puts the text into the form's status line. None installed: nothing happens.
// Returns the previous hook.
using LoadingStatusHook = std::function<void(int32_t textNumber)>;
LoadingStatusHook SetLoadingStatusHook(LoadingStatusHook hook);
void ShowLoadingStatus(int32_t textNumber);

// ---------------------------------------------------------------------------------------------------------------
// The palettes of the drawing

// What a mission start asks of the drawing once the colour profiles are loaded. The default does nothing.
class PaletteHooks {
public:
    virtual ~PaletteHooks() = default;
    // Prepares every registered palette again under the loaded profiles.
    virtual void reprepare_all_palettes();
    // Builds the grass palettes anew from their base copies.
    virtual void prepare_grass_palettes();
};

PaletteHooks& CurrentPaletteHooks();
void SetPaletteHooks(PaletteHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The environment sounds

// Loads the table of environment sounds for the map of the name (the water, swamp, grass and tree sounds played
// around the view). None installed: nothing happens. Returns the previous hook.
using EnvironmentSoundHook = std::function<void(std::string_view mapName)>;
EnvironmentSoundHook SetEnvironmentSoundHook(EnvironmentSoundHook hook);
void LoadEnvironmentSounds(std::string_view mapName);

// ---------------------------------------------------------------------------------------------------------------
// The battlefield drawing's map scenery

// One animated ground item: its slot 0..8, the name of its picture set and two placement values.
struct AnimatedGroundItem {
    int32_t slot = 0;
    std::string name;
    int32_t placeA = 0;
    int32_t placeB = 0;
    friend bool operator==(const AnimatedGroundItem&, const AnimatedGroundItem&) = default;
};
inline constexpr int32_t AnimatedGroundSlotCount = 9;

// The two values of the bird flocks: the number wanted and the percentage of the second kind.
struct BirdsState {
    int32_t wanted = 0;
    int32_t secondKindPercent = 0;
    friend bool operator==(const BirdsState&, const BirdsState&) = default;
};

// The second and third water colours (0x00BBGGRR) with the two integers written between the colours. The first
// water colour is the screen pixel engine::WaterTintColor.
inline constexpr uint32_t DefaultWaterColourRef = 0x00FFE0D0;  // red 208, green 224, blue 255
struct WaterColours {
    int32_t value1 = 3;
    uint32_t colour2 = DefaultWaterColourRef;
    int32_t value2 = 3;
    uint32_t colour3 = DefaultWaterColourRef;
    friend bool operator==(const WaterColours&, const WaterColours&) = default;
};

// The most shore waves a map keeps.
inline constexpr int32_t MaxShoreWaves = 50;

class MapSceneryHooks {
public:
    virtual ~MapSceneryHooks() = default;

    // Loads the ground picture of the path ("groundbi\" + the map's picture name).
    virtual void SetTerrain(std::string_view path);

    // Empties the nine animated ground slots.
    virtual void FreeAnimatedGround();
    // Fills one slot; `smallFile` tells whether the file being read was written by the small edition.
    virtual void SetAnimatedGround(const AnimatedGroundItem& item, bool smallFile);
    // The filled slots in slot order, for the writer; none by default.
    virtual std::vector<AnimatedGroundItem> AnimatedGround();

    // The insect-swarm rectangle (left, top, right, bottom); all 0 when there is none.
    virtual core::Rectangle InsectRect();
    virtual void SetInsectRect(const core::Rectangle& rect);

    virtual BirdsState GetBirdsState();
    virtual void SetBirdsState(const BirdsState& state);

    // The number of shore waves (0..50).
    virtual int32_t WaveCount();
    virtual void SetWaveCount(int32_t count);

    virtual WaterColours GetWaterColours();
    virtual void SetWaterColours(const WaterColours& colours);
};

// The hooks in use; SetMapSceneryHooks(nullptr) restores the neutral default. The caller keeps them alive while set.
MapSceneryHooks& CurrentMapSceneryHooks();
void SetMapSceneryHooks(MapSceneryHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The screen sectors

// The sector grid of the battlefield drawing. The side file of the sectors is named in the game state, but the grid
// is always rebuilt from the map.
class ScreenSectorHooks {
public:
    virtual ~ScreenSectorHooks() = default;

    // Whether a sector grid exists; true by default.
    virtual bool SectorsReady();
    // Frees the grid (if any) and builds it for the current map.
    virtual void FreeSectorsAndReset();
    // Frees the grid with the map it was built over (the game's clean-up); nothing by default.
    virtual void FreeSectors();
    // The side file of the sectors at the path (a system name); nothing is stored by default.
    virtual void SaveSectors(std::string_view path);
    virtual void LoadSectors(std::string_view path);
};

ScreenSectorHooks& CurrentScreenSectorHooks();
void SetScreenSectorHooks(ScreenSectorHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The in-game interface

inline constexpr int32_t UnitGroupCount = 10;

struct UnitGroupState {
    std::vector<world::ObjectRef> members;
    bool flag = false;
};

class InterfaceStateHooks {
public:
    virtual ~InterfaceStateHooks() = default;

    // Whether the mouse texts are shown; off by default.
    virtual bool MouseTextsEnabled();
    virtual void SetMouseTextsEnabled(bool enabled);

    // The ten unit groups (0..9) of the keyboard: their members in order and a flag. Empty by default.
    virtual UnitGroupState UnitGroup(int32_t group);
    virtual void SetUnitGroup(int32_t group, const UnitGroupState& state);
};

InterfaceStateHooks& CurrentInterfaceStateHooks();
void SetInterfaceStateHooks(InterfaceStateHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The battlefield drawing's effects

// The records of the effects as the file carries them: their values in the file's order, object references as
// object numbers (0 none).
inline constexpr int32_t SmokeTripleCount = 10;
struct MissileRecord {
    std::array<int32_t, 14> params{};  // the last is 1 or 0
    std::array<int32_t, 9> draw{};
    std::array<std::array<int32_t, 3>, SmokeTripleCount> smoke{};
    friend bool operator==(const MissileRecord&, const MissileRecord&) = default;
};
using ExplosionRecord = std::array<int32_t, 6>;  // four values and two bytes
using GroundSpotRecord = std::array<int32_t, 7>;
using LaserBeamRecord = std::array<int32_t, 10>;
using LapserRecord = std::array<int32_t, 4>;  // the two object references, then two values

inline constexpr int32_t MaxMissiles = 300;
inline constexpr int32_t MaxExplosions = 100;
inline constexpr int32_t MaxLaserBeams = 100;
inline constexpr int32_t MaxLapserEffects = 300;

// For each kind of effect a clear, the records to save (in the order the file takes them) and a load of one
// record; a load registers the places of the record's object references in `refs`, which receive their objects once
// the file is read. The defaults keep nothing.
class EffectStateHooks {
public:
    virtual ~EffectStateHooks() = default;

    virtual void ClearMissiles();
    virtual std::vector<MissileRecord> SavedMissiles();
    virtual void LoadMissile(const MissileRecord& record, DeferredRefs& refs);

    virtual void ClearExplosions();
    virtual std::vector<ExplosionRecord> SavedExplosions();
    virtual void LoadExplosion(const ExplosionRecord& record, DeferredRefs& refs);

    virtual void ClearGroundSpots();
    virtual std::vector<GroundSpotRecord> SavedGroundSpots();
    virtual void LoadGroundSpot(const GroundSpotRecord& record, DeferredRefs& refs);

    virtual void ClearLaserBeams();
    virtual std::vector<LaserBeamRecord> SavedLaserBeams();
    virtual void LoadLaserBeam(const LaserBeamRecord& record, DeferredRefs& refs);

    virtual void ClearLapserEffects();
    virtual std::vector<LapserRecord> SavedLapserEffects();
    virtual void LoadLapserEffect(const LapserRecord& record, DeferredRefs& refs);
};

EffectStateHooks& CurrentEffectStateHooks();
void SetEffectStateHooks(EffectStateHooks* hooks);

// The wind of the drawing: three timing values, three strengths and the scatter.
struct WindRecord {
    std::array<int32_t, 3> time{};
    std::array<double, 3> strength{};
    double scatter = 0.0;
    friend bool operator==(const WindRecord&, const WindRecord&) = default;
};

class WindHooks {
public:
    virtual ~WindHooks() = default;
    // All 0 by default.
    virtual WindRecord GetWind();
    virtual void SetWind(const WindRecord& wind);
};

WindHooks& CurrentWindHooks();
void SetWindHooks(WindHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The objects the sides remember under the fog

// A remembered building (a detached record with the hexes it covered), or else a remembered crate.
struct FogObjectRecord {
    world::tbuilding* building = nullptr;  // nil: a crate
    world::tshape shape;                   // the building's hex offsets
    int32_t x = 0;                         // the crate's place, amount and material
    int32_t y = 0;
    int32_t dir = 0;
    int32_t amount = 0;
    int32_t material = 0;
};

// The drawing keeps the remembered objects; the world clears them (world::WorldHooks::ClearFogObjects).
class FogMemoryHooks {
public:
    virtual ~FogMemoryHooks() = default;
    // What the writer saves, in file order; the records stay the drawing's. None by default.
    virtual std::vector<FogObjectRecord> RememberedObjects();
    // Hands over one read object; a building record passes to the hook. The default frees it.
    virtual void LoadFogObject(FogObjectRecord& record);
};

FogMemoryHooks& CurrentFogMemoryHooks();
void SetFogMemoryHooks(FogMemoryHooks* hooks);

// ---------------------------------------------------------------------------------------------------------------
// The game tick and the game frame

// Where the mouse stands on the screen and how large the screen is; `known` false: no mouse to scroll by.
struct ScreenMouse {
    bool known = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

// The multiplayer game as the lobby's set-up defined it: for each colour (game side) 1..8 its nation (-1: not in
// play), lobby team, start position, extra value, player count and twelve player indices (-1 empty); for each lobby
// team 1..8 its side count, the start positions and the colours of its sides (-1 empty); the thirty map parameters;
// and the chosen map ("folder\variant").
struct MultiplayerColourDef {
    int32_t nation = -1;
    int32_t team = 0;
    int32_t position = 0;
    int32_t extra = 0;
    int32_t playerCount = 0;
    std::array<int32_t, 12> players{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
struct MultiplayerTeamDef {
    int32_t sideCount = 0;
    std::array<int32_t, 8> positions{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int32_t, 8> colours{-1, -1, -1, -1, -1, -1, -1, -1};
};
struct MultiplayerDefinition {
    std::string mapName;
    std::array<MultiplayerColourDef, 8> colours{};  // colour k at k - 1
    std::array<MultiplayerTeamDef, 8> teams{};      // team t at t - 1
    std::array<int32_t, 30> mapParams{};
};

// What the game tick, the game frame and the camera ask of the drawing, the in-game interface, the group tasks and
// the game sounds, which all sit above the game flow. The defaults do nothing, say "not handled", "not hidden" and
// give 35 ticks a second.
class GameFlowHooks {
public:
    virtual ~GameFlowHooks() = default;

    // ---- The drawing
    // One step of the wind of the drawing (each tick the world is not frozen).
    virtual void UpdateWind();
    // The view's tick: object animations and overlay effects.
    virtual void ViewTick();
    // Draws one frame of the game view; `frameTime` is the frame clock (milliseconds div 30).
    virtual void ViewFrame(int32_t frameTime);
    // The game tick's meter (series 0 the scripts and group tasks, 1 the rest of the tick, 2 and 3 the path
    // search); none by default.
    virtual engine::TMeter* TickMeter();

    // ---- The in-game interface
    // The game view's mouse handling (hover, drag, scrolling by the cursor), at most every 50 ms.
    virtual void ViewMouseHandling();
    // A mouse event of the game view (button flags, position in the view, wheel delta).
    virtual void GameMouseEvent(int32_t flags, int32_t x, int32_t y, int32_t delta);
    // The game screen's key handling of a press and of a release; true when it handled the key.
    virtual bool GameScreenKeyDown(int32_t key, int32_t shift);
    virtual bool GameScreenKeyUp(int32_t key, int32_t shift);
    // Whether the interface is hidden (no edge or wheel scrolling then).
    virtual bool InterfaceHidden();
    // The view moved by (dx, dy): the view's remembered drag points move with it.
    virtual void AddViewDragPoints(int32_t dx, int32_t dy);
    // The ticks a second of the current game speed.
    virtual int32_t TicksPerSecond();
    virtual ScreenMouse MouseOnScreen();

    // ---- The game sounds
    // A music step at once, when the silence of the music countdown has run out.
    virtual void ForcedMusicStep();
    // Plays the sound file the scripts queued (if any) and empties the queue.
    virtual void PlayQueuedScriptSound();
    // The environment sounds around the view, once per tick.
    virtual void EnvironmentSoundsTick();
    // Stops the dialogue line that is playing.
    virtual void StopDialogLine();

    // ---- The end of the game
    // The debriefing of a won mission; its answer (700 to the menu, 701 and 702 on with the campaign). 0 by default.
    virtual int32_t RunDebriefing();
    // Hides the game screen.
    virtual void HideGameScreen();
    // Sends the game screen a command (590 load a game, 595 and 596 the restarts, 701 a campaign start done).
    virtual void SendScreenCommand(int32_t command);
    // Called once a game has ended and been cleaned up (results -4, 2 and 3).
    virtual void EndOfGame();
    // Around the start of the next campaign mission (result 4): before the clean-up, the start through the campaign
    // screen with the current campaign node, and after it.
    virtual void BeforeNextCampaignMission();
    virtual void StartNextCampaignMission();
    virtual void AfterCampaignStart();

    // ---- The clean-up after a game
    // Stops every sound and forgets the sound file the scripts queued.
    virtual void StopAllSounds();
    // Frees the colour profiles and the game view's resources.
    virtual void FreeGameView();
    // Frees the two mission dialogue text lists.
    virtual void FreeMissionDialogueTexts();
    // Frees the members of the ten unit groups and forgets the main selected object. The default empties the groups
    // through the interface's state hooks.
    virtual void FreeUnitGroups();
    virtual void StopAmbientSounds();
    // The two clean-up hooks of the screens, and the placement preview cleared between them.
    virtual void FirstCleanupHook();
    virtual void ClearPlacementPreview();
    virtual void SecondCleanupHook();

    // ---- The start of a game
    // Called once every start has finished.
    virtual void AfterStart();
    // The one-time set-up of the game screen: the minimap is made, a 100 x 100 scratch picture of the interface,
    // the explosion sounds are listed.
    virtual void InitMinimap();
    virtual void CreateScratchPicture(int32_t width, int32_t height);
    virtual void ListExplosionSounds();
    // The reset for a start: the music stops when a music state is set; the two mission dialogue text lists are
    // made.
    virtual void StopMusic();
    virtual void CreateMissionDialogueTexts();
    // The ten unit groups emptied and the interface's selection counts cleared, before the start reads a map or a
    // saved game. Nothing by default.
    virtual void ResetUnitGroups();
    // The preparation of a loaded game: the 256-colour ground image off, the input state cleared, the minimap laid
    // out for the map, the ambient sounds started.
    virtual void SwitchOffGround256();
    virtual void ResetInputState();
    virtual void LayoutMinimap();
    virtual void StartAmbientSounds();
    // The player's four unit-behaviour choices for the own side: hold mode, retreat of the wounded, of the
    // non-soldiers and of the vehicles. The default writes them into the player side's tables in a single-player
    // game and nothing in a multiplayer game (the tables are hashed: only the commands the in-game interface sends
    // set them, on every machine alike).
    virtual void SetSideOptions(bool holdMode, bool woundedRetreat, bool nonSoldiersRetreat, bool vehiclesRetreat);
    // The multiplayer game the lobby set up (the map, the sides, teams and map parameters); an empty one by default.
    virtual MultiplayerDefinition GameMultiplayerDefinition();

    // ---- The game view's life cycle
    // The extra graphics options read from the settings, and the view set up once; before every start or load
    // the view is reset, after it started; a full redraw is asked for. FreeGameView (above) ends it.
    virtual void LoadExtraOptions();
    virtual void InitGameView();
    virtual void ResetGameView();
    virtual void StartGameView();
    virtual void RequestViewRedraw();
};

// The hooks in use; SetGameFlowHooks(nullptr) restores the neutral default. The caller keeps them alive while set.
GameFlowHooks& CurrentGameFlowHooks();
void SetGameFlowHooks(GameFlowHooks* hooks);

}  // namespace flow
