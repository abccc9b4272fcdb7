// The ambient sounds of the map areas and the listener. An area whose name begins with "#SND#" (in any letter case)
// carries a looping sound, "Effects\Nature\" + the rest of its name, that plays from the mission start to the game's
// clean-up and grows louder as the view comes nearer to the area. The listener stands at the centre of the view and
// the sounds of the objects' engine and weapon slots follow their objects; the game screen updates them every frame.
// Display state, outside the game state. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::string_view AmbientAreaPrefix = "#SND#";
inline constexpr std::string_view NatureFolder = "Effects\\Nature\\";
// An ambient sound starts silent and fades in to the level the listener update gives it.
inline constexpr int32_t AmbientStartVolume = -10000;
// The listener's place while the game is paused or the world stands still: away from every sound.
inline constexpr int32_t PausedListener = -9999;
// An area with no hex on the map counts as this far away.
inline constexpr int32_t NoAreaDistance = 9999;
// An ambient sound loses this much volume for each hex between the view's centre and its area.
inline constexpr int32_t AmbientVolumePerHex = 100;

struct AmbientSound {
    int32_t soundId = 0;
    int32_t area = 0;  // the area's number
};
// The ambient sounds playing, in area order.
extern std::vector<AmbientSound> AmbientSounds;

// Every area named "#SND#" + a name starts its sound: looping, not positioned, at -10,000 with fade-in. A name refused
// as a data name plays nothing. Ambient sounds still playing from before stop first.
void StartAmbientSounds();
// Each ambient sound stops at once and is forgotten.
void StopAmbientSounds();

// The hex distance from the hex to the nearest hex of the area that lies on the map; 9999 when there is none (or no
// such area).
int32_t DistanceToArea(int32_t area, int32_t x, int32_t y);

// Every frame of the game screen:
// 1. the listener stands at (-9999, -9999) while the game is paused or the world stands still (the scripts'
//    stop_action), else at the centre of the view divided by 10;
// 2. each ambient sound takes the effects volume less 100 for each hex from the hex under the view's centre to its
//    area;
// 3. the single selected building whose activity changed since its state sound was chosen restarts that sound, and
//    the sounds in the engine and weapon slots of every placed object move to the object's position.
void UpdateSoundListener(bool paused);

}  // namespace engine
