// The hint panel of the game screen: the pending hints as small animated icons, which name their text when pointed
// at and, when clicked, show it in a query that can take the view to the place the hint speaks of. And the desktop
// image form, which shows a full background picture behind the menus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {
class TDXImage2;
struct THintDefinition;
}  // namespace shell

namespace ingame {

// The hover line of a first campaign mission and the prefix of a kind-0 hint.
inline constexpr int32_t HintClickLineText = 714;
inline constexpr int32_t HintKindZeroText = 713;
// The box of a hint icon, and the default icon's piece of the scroll bar picture.
inline constexpr int32_t HintIconSize = 20;
inline constexpr int32_t DefaultHintIconX = 34;
inline constexpr int32_t DefaultHintIconY = 76;

// The frame a hint picture shows `elapsed` milliseconds after its hint started: looping, or forth and back; frame 0
// at speed 0.
int32_t HintFrame(const shell::THintDefinition& slot, uint32_t elapsed);

class THintPanel : public shell::TDXControl {
public:
    void Draw() override;
    bool HandleEvent(shell::TDXEvent& event) override;

    // The first unclicked hint whose icon box holds the point; -1 none.
    int32_t HintAt(int32_t x, int32_t y) const;
    // The text pointing at the hint shows.
    static std::u16string HoverText(int32_t hint);

    std::u16string lastText;

protected:
    ~THintPanel() override = default;
};

// Places the panel from the "HintPanel" parameter.
void LayoutHintPanel(THintPanel* panel);

// The form behind the menus that shows an 800 x 600 picture.
class TDesktopImg : public shell::TDXForm {
public:
    void FormCreate() override;
    // The picture without a colour key at (0, 0), 800 x 600, shown.
    void ShowImage(const std::string& pictureName);
    void HideImage();

    shell::TDXImage2* image = nullptr;  // "Pozadi"

protected:
    ~TDesktopImg() override = default;
};

}  // namespace ingame
