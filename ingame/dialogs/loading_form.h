// The screen that covers a mission's, a saved game's or a multiplayer map's preparation: the mission's picture, its
// name, coordinates and briefing, the line of the loading phase and the progress bar; and the small box that says
// the game is paused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {
class TDXImage;
class TDXLabel;
class TDXLoadProgress;
}  // namespace shell

namespace ingame {

// The picture the loading screen shows for a mission without a name of its own, under "LoadImgs\<width>\".
inline constexpr std::string_view GenericLoadingPicture = "Am01_cont.tga";
// The folder of the multiplayer maps' loading pictures.
inline constexpr std::string_view MultiplayerPicturePrefix = "multiplayer\\";

class TLoadingForm : public shell::TDXForm {
public:
    // The controls; the picture name cleared. The form becomes the one LoadingPhase reaches.
    void FormCreate() override;
    // Game music, every sound stopped; the form, the background and the phase line sized to the screen; the
    // background's picture; the phase line's place and font; the progress bar hidden at the bottom; the frames
    // presented.
    void FormShow() override;
    // The name, coordinate and briefing labels from the elements "name", "coordinate" and "briefing" of the
    // template InterfaceIndex + "_Loading" (font and colour of the element's colour name, left, top, width), then
    // each set to a blank and to its text. The name also goes to the debriefing's mission label.
    void SetMissionInfo(const std::u16string& missionName, const std::u16string& coordinate,
                        const std::u16string& briefing);

    // The fields, in the order of the definition.
    std::string pictureName;  // side prefix + mission number (+ "_cont"), or "multiplayer\" + map folder; "" none
    shell::TDXImage* background = nullptr;
    shell::TDXLabel* phaseLabel = nullptr;
    shell::TDXLabel* nameLabel = nullptr;
    shell::TDXLabel* coordinateLabel = nullptr;
    shell::TDXLabel* briefingLabel = nullptr;
    shell::TDXLoadProgress* progress = nullptr;

protected:
    ~TLoadingForm() override;
};

// The loading screen's file names for a screen width: its first picture ("Loading.tga" at 1024, "Loading1a.tga" at
// 800, else "Loading2.tga") and the picture of the name (under "LoadImgs\<width>\"; the generic one for none).
std::string FirstLoadingPicture(int32_t screenWidth);
std::string MissionLoadingPicture(int32_t screenWidth, std::string_view pictureName);

// The loaders' and starts' loading-status hook: the phase line of the loading form made last shows the text of the
// number, the frames are presented at once and the form comes to the front. Without a loading form nothing.
void LoadingPhase(int32_t textNumber);

// Where the loading screen's mission name goes as the debriefing's mission label; none set: nowhere. Returns the
// previous hook.
using DebriefMissionNameHook = std::function<void(const std::u16string& missionName)>;
DebriefMissionNameHook SetDebriefMissionNameHook(DebriefMissionNameHook hook);

// The box that says "Paused": Space pauses the game and shows it, or runs the game again and hides it.
class TPauseForm : public shell::TDXForm {
public:
    static constexpr int32_t Width = 200;
    static constexpr int32_t Height = 40;
    void FormCreate() override;
    void KeyDown(int32_t key, int32_t shift) override;

    shell::TDXLabel* statusLabel = nullptr;

protected:
    ~TPauseForm() override = default;
};

}  // namespace ingame
