// The file menu of the in-game menu: a column of up to eight command buttons in a frame, laid out anew from the
// template "FileMenu" of the side look at every show. The clicked button's command is the modal result, which the
// game screen then carries out; Esc gives the last one (back to the game).
#pragma once

#include <array>
#include <cstdint>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageFrame;
}  // namespace shell

namespace ingame {

inline constexpr int32_t FileMenuSlots = 8;
// The command (and caption text) of each slot.
inline constexpr std::array<int32_t, FileMenuSlots> FileMenuCommands = {590, 591, 594, 596, 595, 592, 593, 597};

// Whether a slot (0..7) is shown: the first five only outside a multiplayer game, the fifth (quick restart) only
// while its save exists.
bool FileMenuSlotShown(int32_t slot, bool multiplayer, bool quickRestartAvailable);

class TMenuFile : public shell::TDXForm {
public:
    void FormCreate() override;
    void FormShow() override;
    void Command(int32_t id) override;

    // The fields, in the order of the definition.
    shell::TDXImageFrame* frame = nullptr;
    std::array<shell::TDXImageButton*, FileMenuSlots> buttons{};

protected:
    ~TMenuFile() override = default;
};

}  // namespace ingame
