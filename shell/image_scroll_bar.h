// The skinned scroll bar: two arrows, a track of repeated sliderback pieces and a slider, from one template element.
// Its orientation comes from the sliderback picture; the track grows to the length asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/dx_control.h"
#include "shell/ui_templates.h"

namespace shell {

// The step of a held arrow.
inline constexpr uint32_t ImageScrollRepeatMs = 50;
// A bar of this length along its axis ignores track clicks and slider drags.
inline constexpr int32_t ImageScrollInertLength = 48;

// Pending requests, handled at the next tick.
inline constexpr int32_t ScrollRequestNone = -1;
inline constexpr int32_t ScrollRequestStepForward = 1;
inline constexpr int32_t ScrollRequestStepBack = 2;
inline constexpr int32_t ScrollRequestPageForward = 3;
inline constexpr int32_t ScrollRequestPageBack = 4;

class TDXImageScrollBar : public TDXControl {
public:
    void Init() override;
    void Done() override;
    // Shows, hides and moves the slider after the position.
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // Runs the pending request.
    void Tick() override;

    // Applies a copy of the element; `length` is the bar's wanted length along its axis (0: the element's own).
    void SetElement(const OElement& element, int32_t length);
    // Clamped to the maximum, then to the minimum; a change is stored, reported and drawn.
    void SetPosition(int32_t value);

    std::string GroupKey(const OElement& record) const;
    // The length along the axis of the bar and of the slider.
    int32_t Length() const { return horizontal ? width : height; }
    int32_t SliderLength() const { return horizontal ? sliderWidth : sliderHeight; }

    // The fields, in the order of the definition.
    std::string key;
    std::string templateName;
    std::string pictureName;
    OElement upArrow;           // " ub"
    OElement upArrowClick;      // " ub click"
    OElement downArrow;         // " db"
    OElement downArrowClick;    // " db click"
    OElement slider;            // " slider"
    OElement sliderBack;        // " sliderback"
    int32_t sliderOffsetX = 0;  // the slider's measured origin
    int32_t sliderOffsetY = 0;
    int32_t trackStart = 0;  // pixels along the bar
    int32_t trackEnd = 0;
    int32_t position = 0;
    int32_t dragMode = 0;     // 0 none, 1 up arrow held, 2 down arrow held, 3 slider dragged
    int32_t sliderReach = 0;  // 0: no slider to grab
    int32_t grabOffset = 0;
    int32_t sliderWidth = 0;  // for hit tests
    int32_t sliderHeight = 0;
    bool arrowPressedShown = false;
    bool sliderShown = false;
    bool grandparent = false;
    bool horizontal = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    std::function<void(TDXImageScrollBar* bar)> onChange;
    int32_t pendingRequest = ScrollRequestNone;
    int32_t step = 1;

protected:
    ~TDXImageScrollBar() override = default;

private:
    // The track has no length to divide by (its end is its start): clicks on it and drags do nothing.
    bool TrackIsFlat() const { return trackEnd == trackStart; }
    void ShowArrows(bool pressed);
};

}  // namespace shell
