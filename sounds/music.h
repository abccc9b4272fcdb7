// The music: tracks of the rules' music table (world::DefMusic) picked by the mood of the game (a battle, near one of
// the player's bases, away from them) or by the class the scripts ask for (engine::MusicClass), and tracks that
// screens name. Every track is "hudba\" + its name in the sound pack, played at the music volume, not positioned.
//
// The music state lives for the run, apart from the game state: the music follows the local player's view and its
// draws come from random stream 18, which is not hashed, so nothing of the battlefield may come from them. The main
// window steps it every frame (UpdateMusic), the game tick forces a step when the music countdown
// (flow::MusicCountdown) runs out. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The classes of music.
struct MusicClassOf {
    static constexpr int16_t None = 0;
    static constexpr int16_t Battle = 1;
    static constexpr int16_t NearBase = 2;
    static constexpr int16_t Away = 3;
    static constexpr int16_t OneOff = 4;  // one track, then NearBase
    static constexpr int16_t Named = 5;   // a track named by a screen (PlayMusicTrack)
};

// By class 0 to 5: the steps another class must last before it takes over from the class playing (the change counter
// above the limit of the new class), and the steps the class playing holds out against another one.
inline constexpr std::array<int32_t, 6> MusicSwitchInLimit{100, 15, 1000, 1000, 0, 100};
inline constexpr std::array<int32_t, 6> MusicHoldLimit{50, 45, 2000, 2000, 10000, 100};
// A step comes at most this often unless forced.
inline constexpr uint32_t MusicStepMs = 100;
// The fade step of a track the mood picked, so that a soft stop fades it out slowly.
inline constexpr int32_t MusicFadeStep = 200;
inline constexpr std::string_view MusicFolder = "hudba\\";
inline constexpr std::string_view MenuTrack = "Menu.wav";
// A single selected object this near (in hexes) to a depot of the player's bases puts the music near the base.
inline constexpr int32_t NearBaseDistance = 34;

struct MusicStateRecord {
    int32_t musicId = 0;        // the sound id of the track playing; 0 none
    std::string trackName;      // the track a screen named, until the next full step
    int16_t currentClass = 0;   // the class the music should have now
    int16_t playingClass = 0;   // the class of the track playing; 0 none
    int32_t changeCounter = 0;  // steps since the current class differs from the playing one
    uint32_t lastStep = 0;      // the tick count of the last step
    // Clear from the program's start until a game has been loaded and prepared: until then the music counts the
    // program as loading a game, so the menus keep their track.
    bool gameLoaded = false;
};
extern MusicStateRecord MusicState;
// Set by the game screen and the video sequences, cleared by the main menu and the campaign screen: outside the game
// the menu track plays.
extern bool GameMusicMode;

// The main window's hook of the music mode.
void SetMusicMode(bool gameMusic);
// Called once a game is loaded and prepared; from then on only a game state being loaded silences the mood's music.
void MusicGameLoaded();

// One step of the music:
// 1. unless forced, nothing within 100 ms of the last step; the time of this step is kept;
// 2. outside the game: while the music id plays nothing more; else the menu track plays (PlayMusicTrack) and the
//    step goes on;
// 3. while a game state is being loaded (and before the first game) or the music countdown is above 0, a track that
//    was not named by a screen stops with every other sound (music id, playing and current class 0), and that ends
//    the step;
// 4. the current class becomes the requested class, the change counter 0 when that plays and else the largest
//    number; without a requested class it becomes the mood (kept when the mood is 0), the counter 0 when that class
//    plays and else one more;
// 5. a counter above the switch-in limit of the current class or the hold limit of the playing class stops the track
//    softly;
// 6. a track that has ended leaves no class playing; a requested one-off class then becomes NearBase, the current
//    class too;
// 7. with no class playing, a track of the current class (Away when none) for the music nation plays at the music
//    volume with its fade step, looping only while the requested class is Named; it becomes the playing class and
//    the counter 0;
// 8. the named track is forgotten.
void UpdateMusic(bool force);
// The mood: Battle while the player's side is in battle; else, with a single selected object, NearBase when a depot
// of the player's bases lies fewer than 34 hexes from it, Away otherwise; with none selected Away while the current
// class is Battle, else 0 (no change).
int16_t MusicMood();
// A track of the class for the nation (0 any nation) from the rules' music table: k = random(count) + 1 from stream
// 18, the k-th entry of the class (and nation) in table order. Empty without one; then nothing is drawn.
std::string PickMusicTrack(int32_t musicClass, int32_t nation);

// A start while the music is held back (the music countdown above 0, after a game was released): a track chosen by
// name (the class Named) is asked for no longer, so the music follows the game again.
void ReleaseChosenMusic();

// The track playing stops softly; no class plays.
void StopMusic();
// A track a screen names: the track playing stops softly, then "hudba\" + name plays once at the music volume
// (nothing for an empty name, or for a name refused as a data name) and counts as Named.
void PlayMusicTrack(std::string_view name);
// Whether the track plays, or a named track waits for the next step.
bool IsMusicPlaying();
// The track playing takes the music volume.
void ApplyMusicVolume();

}  // namespace engine
