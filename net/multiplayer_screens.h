// The forms of the front end that a multiplayer game start, its per-frame work and its end show, as the multiplayer
// layer sees them: the test form, the team selection, the multiplayer debriefing (its map name and the debriefing
// icons, which the lobby and the diplomacy window use too) and the desktop picture behind the menus. The front end
// installs its forms through wiring/. The neutral default shows nothing, and its team selection is done at once. The
// lobby and the wait window belong to the multiplayer layer itself (lobby_form.h, wait_window.h). Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace shell {
class TDXControl;
class TDXImage;
}  // namespace shell

namespace net {

class MultiplayerScreens {
public:
    virtual ~MultiplayerScreens() = default;

    // The test form ("MultiDebugForm", as large as the screen): made once, told the lobby to return to, shown.
    virtual void MakeTestForm() {}
    virtual void SetTestFormReturnToLobby() {}
    virtual void ShowTestForm() {}
    // The team selection: whether its form is open, and its preparation and modal run.
    virtual bool TeamFormOpen() { return false; }
    virtual void RunTeamForm() {}
    // The multiplayer debriefing after the game; `wonInMultiplayer` when the game ended with end kind 11.
    virtual void ShowMultiDebriefing(bool wonInMultiplayer) { (void)wonInMultiplayer; }
    // The map's name for the multiplayer debriefing's map label, given whenever the lobby shows a map.
    virtual void SetDebriefingMapName(std::u16string_view name) { (void)name; }
    // The small side-coloured icons of the debriefings, made on a form for the length of its run (the debriefing,
    // the diplomacy window) and freed after it; the icon of kind 1..5 and side 0..8, none while there are none.
    virtual void CreateDebriefIcons(shell::TDXControl* owner) { (void)owner; }
    virtual void FreeDebriefIcons() {}
    virtual shell::TDXImage* DebriefIcon(int32_t kind, int32_t side) {
        (void)kind;
        (void)side;
        return nullptr;
    }
    // The desktop picture behind the menus.
    virtual void HideDesktopImage() {}
    virtual void ShowDesktopImage() {}
};

MultiplayerScreens& CurrentMultiplayerScreens();
// nullptr restores the neutral default. The caller keeps the screens alive while set.
void SetMultiplayerScreens(MultiplayerScreens* screens);

// Whether the wait window may appear at all: the lobby and the create/join form allow it when they are shown, the
// game screen allows it again when the player stays after its quit question, and the wait window's leave button
// forbids it in a game.
extern bool WaitWindowEnabled;

}  // namespace net
