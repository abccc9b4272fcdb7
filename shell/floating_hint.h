// The floating hint: the one tool-tip box of the interface, shown above or below a control (its owner), at once or
// after a delay, and gone as soon as the pointer leaves the owner. The hint current now is FloatingHint
// (message_loop.h); HideFloatingHint hides it, and the frame's clean-up destroys it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {

// The steps of a hint's delay.
inline constexpr int32_t HintDelayStepMs = 35;
// The delay of ShowDelayedHint, in steps: 700 ms.
inline constexpr int32_t DelayedHintSteps = 20;
inline constexpr int32_t HintBackColour = 0xFFFFDF;
inline constexpr int32_t HintHighlightColour = 0xA6000E;
// The interface colour whose font the box takes.
inline constexpr std::string_view HintColourName = "ToolTip text";

class TDXHint : public TDXControl {
public:
    // Freed once hidden; follows its owner; light yellow; no delay, no start time.
    void Init() override;
    // Forgets being the current floating hint.
    void Done() override;
    // Nothing while a start time is set and no delay is, or the delay has not passed yet; else the box in the
    // border colour, its inside in the back colour, and the text wrapped at (3, 3) in the border colour, the
    // character after a "|" in the highlight colour.
    void Draw() override;
    // Following its owner, the hint hides itself when the pointer is no longer over the owner; it redraws every
    // frame.
    void Tick() override;

    // The fields, in the order of the definition.
    ControlHandle<TDXControl> owner;
    std::u16string text;
    int32_t borderColour = 0;
    int32_t highlightColour = 0;
    int32_t backColour = 0;
    int32_t delay = -1;      // in steps of 35 ms, -1 none
    int32_t startTime = -1;  // tick count, -1 none
    bool followOwner = false;

protected:
    ~TDXHint() override = default;
};

// Makes and shows the floating hint of `control` in the control's form (its ancestor below the desktop), in the
// font of "ToolTip text": the text wrapped at a third of the screen width, the box 4 pixels wider than the widest
// line and 4 higher than the lines. The box stands above the control, or below it where there is no room above;
// it starts at the control's left edge, or ends at its right edge where it would reach the form's right edge. In the
// form "GameScreen" the hint leaves a placeholder when hidden. It becomes FloatingHint; a floating hint shown
// already stays (callers hide it first). None when the control is in no form.
TDXHint* ShowFloatingHint(TDXControl* control, std::u16string_view text);
// ShowFloatingHint, with the box drawn only after 700 ms.
TDXHint* ShowDelayedHint(TDXControl* control, std::u16string_view text);

}  // namespace shell
