/*
 * Builds a skinned scroll bar from one template element, turns presses, drags, held arrows and
 * queued requests into a clamped position, and gives an image its pair of bars. SetElement lays
 * out the picture records along one axis and sets trackStart and trackEnd, on which drawing, hit
 * tests and paging depend, so it has to come first. Input ends in SetPosition, which stores the
 * value, calls onChange and asks for a redraw; Draw then moves the slider and computes the reach
 * that the next grab starts from. TDXImage copies the bars' positions through onChange, and its
 * Realign decides which bars are needed.
 */
#include "shell/image_scroll_bar.h"

#include <algorithm>
#include <cstdlib>

#include "engine/surf.h"
#include "platform/rounding.h"
#include "shell/dx_widgets.h"
#include "shell/element_pictures.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"

namespace shell {

namespace {

// The right and bottom edges lie outside: with left 0 and w 16, x = 15 hits and x = 16 does not,
// so parts laid end to end do not share a pixel.
bool Within(int32_t x, int32_t y, int32_t left, int32_t top, int32_t w, int32_t h) {
    return x >= left && x < left + w && y >= top && y < top + h;
}

bool Within(int32_t x, int32_t y, const OElement& record) {
    return Within(x, y, record.x, record.y, record.width, record.height);
}

// The part's picture name is joined from both strings: "Bar" and " ub" give "Bar ub". GroupKey
// uses that name, which keeps the parts' picture groups apart.
void MakeBarRecord(const OElement& element, const std::string& picture, const char* suffix, OElement& record) {
    CopyOElement(element, record);
    record.pictureName = picture + suffix;
}

// The smallest count of steps with fixed + count x step greater than length (a step of 0 grows nothing).
int32_t CountPast(int32_t fixed, int32_t stepLength, int32_t length, int32_t count) {
    // Keeps a zero step out of the division; the count given then stands.
    if (stepLength <= 0) return count;
    // With fixed 32, step 10 and length 100: 68 / 10 + 1 = 7 pieces, and 32 + 70 = 102 passes 100.
    // An exact fit still gets one more piece, so the bar may end up longer than asked.
    return (length - fixed) / stepLength + 1;
}

}  // namespace

std::string TDXImageScrollBar::GroupKey(const OElement& record) const {
    return ElementPictureKey(templateName, record.pictureName, key);
}

// A name without an element part builds nothing here; such a bar stays without pictures until
// someone calls SetElement, as TDXImage::Realign does for its bars.
void TDXImageScrollBar::Init() {
    TDXControl::Init();
    const TWidgetName parts = ParseFrameName(name);
    templateName = parts.templateName;
    pictureName = parts.element;
    key = parts.key;
    pendingRequest = ScrollRequestNone;
    step = 1;
    if (!parts.element.empty()) {
        OElement found;
        FindTemplateElement(templateName, parts.element, found);
        pictureName.clear();
        SetElement(found, 0);
    }
}

// The keys are worked out again from the current names, so templateName, key and the records'
// picture names must still be those the groups were built with.
void TDXImageScrollBar::Done() {
    if (templateName.empty() || pictureName.empty()) return;
    for (const OElement* record : {&upArrow, &upArrowClick, &downArrow, &downArrowClick, &slider, &sliderBack})
        FreeElementPictures(GroupKey(*record));
}

void TDXImageScrollBar::SetElement(const OElement& element, int32_t length) {
    TakeElementPicture(*this, element);
    OElement given = element;
    const int32_t elementX = given.x, elementY = given.y;
    const int32_t repeats = given.nx;
    // Cleared before the copies are made, so that the parts do not inherit the repeat count; the
    // track alone gets it back below.
    given.nx = 0;

    MakeBarRecord(given, pictureName, " ub", upArrow);
    MakeBarRecord(given, pictureName, " ub click", upArrowClick);
    MakeBarRecord(given, pictureName, " slider", slider);
    MakeBarRecord(given, pictureName, " sliderback", sliderBack);
    MeasureTemplateElement(sliderBack, true);
    // The integer division makes an area of 90 the limit: 8 x 11 = 88 gives 8 and counts as a
    // tile, 9 x 10 = 90 gives 9 and counts as a large picture. A tile's longer side lies across
    // the bar, so the test turns round: 2 wide and 16 high means a horizontal bar.
    if ((sliderBack.width * sliderBack.height) / 10 >= 9) {
        // One large picture: the bar runs along its longer side.
        horizontal = sliderBack.width > sliderBack.height;
        (horizontal ? sliderBack.nx : sliderBack.ny) = 1;
    } else {
        // A small tile, repeated as often as the element says.
        horizontal = !(sliderBack.width > sliderBack.height);
        (horizontal ? sliderBack.nx : sliderBack.ny) = repeats;
    }
    sliderBack.kind = horizontal ? "Middle top" : "Left middle";
    MakeBarRecord(given, pictureName, " db", downArrow);
    MakeBarRecord(given, pictureName, " db click", downArrowClick);
    // Done tests the same two names, so a bar that leaves here has no groups to free.
    if (templateName.empty() || pictureName.empty()) {
        enabled = false;
        Hide();
        return;
    }

    MeasureTemplateElement(sliderBack, false);
    MeasureTemplateElement(slider, true);
    // Saved because slider.x and slider.y become layout positions below; Draw adds these offsets
    // whenever it moves the pictures.
    sliderOffsetX = slider.originX;
    sliderOffsetY = slider.originY;
    for (OElement* record : {&upArrow, &upArrowClick, &downArrow, &downArrowClick})
        MeasureTemplateElement(*record, true);

    int32_t barWidth = 0, barHeight = 0;
    if (horizontal) {
        // The larger of the normal and pressed pictures reserves the room, so the track does not
        // shift when an arrow changes its look.
        const int32_t a = std::max(upArrow.width, upArrowClick.width);
        const int32_t b = std::max(downArrow.width, downArrowClick.width);
        const int32_t g = a + b;
        // A length of 0 fails this test, which leaves the element's own repeat count. After a
        // growth the track is measured again, since the layout below needs its new width.
        if (g + sliderBack.stepX < length) {
            sliderBack.nx = CountPast(g, sliderBack.stepX, length, sliderBack.nx);
            MeasureTemplateElement(sliderBack, false);
        }
        upArrow.x = upArrow.y = upArrowClick.x = upArrowClick.y = 0;
        sliderBack.x = slider.x = a;
        sliderBack.y = slider.y = 0;
        downArrow.x = downArrowClick.x = a + sliderBack.width;
        downArrow.y = downArrowClick.y = 0;
        barWidth = g + sliderBack.width;
        barHeight = std::max(downArrow.height, slider.height);
        trackStart = a;
        // The slider's start runs from trackStart to trackEnd: with a = 16, a track of 100 and a
        // slider of 20 that is 16 to 96, so its far end stops at the second arrow.
        trackEnd = a + sliderBack.width - slider.width;
        sliderWidth = slider.width;
        sliderHeight = std::max(slider.height, downArrow.height);
    } else {
        const int32_t a = std::max(upArrow.height, upArrowClick.height);
        const int32_t b = std::max(downArrow.height, downArrowClick.height);
        const int32_t g = a + b;
        if (g + sliderBack.stepY < length) {
            sliderBack.ny = CountPast(g, sliderBack.stepY, length, sliderBack.ny);
            MeasureTemplateElement(sliderBack, false);
        }
        upArrow.x = upArrow.y = upArrowClick.x = upArrowClick.y = 0;
        sliderBack.x = slider.x = 0;
        sliderBack.y = slider.y = a;
        downArrow.x = downArrowClick.x = 0;
        downArrow.y = downArrowClick.y = a + sliderBack.height;
        barWidth = downArrow.width;
        barHeight = g + sliderBack.height;
        trackStart = a;
        trackEnd = a + sliderBack.height - slider.height;
        sliderHeight = slider.height;
        sliderWidth = std::max(slider.width, downArrow.width);
    }

    // The track first, so that the slider lies over it.
    BuildElementPictures(templateName, sliderBack, key, false, this, true, false);
    for (OElement* record : {&upArrow, &upArrowClick, &downArrow, &downArrowClick, &slider})
        BuildElementPictures(templateName, *record, key, true, this, true, false);
    SetBounds(elementX, elementY, barWidth, barHeight);
    ShowElementPictures(GroupKey(upArrowClick), false);
    ShowElementPictures(GroupKey(downArrowClick), false);
    arrowPressedShown = false;
    // For an ordinary range this hides the slider at first; the next Draw shows it if the minimum
    // and maximum differ.
    sliderShown = minimum > maximum;
    ShowElementPictures(GroupKey(slider), sliderShown);
}

// The minimum is applied last and wins if the limits are crossed. The new position is stored
// before onChange runs, so the handler can read it, and an unchanged value reports nothing, which
// lets callers pass positions beyond either end.
void TDXImageScrollBar::SetPosition(int32_t value) {
    value = std::min(value, maximum);
    value = std::max(value, minimum);
    if (value == position) return;
    position = value;
    if (onChange) onChange(this);
    Invalidate();
}

void TDXImageScrollBar::Draw() {
    // Nothing can scroll, so the slider goes away; leaving here also keeps a range of 0 out of the
    // divisions below.
    if (minimum == maximum) {
        if (sliderShown) {
            ShowElementPictures(GroupKey(slider), false);
            sliderShown = false;
            Invalidate();
        }
        return;
    }
    if (!sliderShown) {
        ShowElementPictures(GroupKey(slider), true);
        sliderShown = true;
        InvalidateOwnerOf(this, grandparent);
    }
    const double range = static_cast<double>(maximum) - minimum;
    const int32_t track = trackEnd - trackStart;
    const int32_t arrows =
        horizontal ? std::max(upArrow.width, upArrowClick.width) + std::max(downArrow.width, downArrowClick.width)
                   : std::max(upArrow.height, upArrowClick.height) + std::max(downArrow.height, downArrowClick.height);
    // The slider's far end measured from the start of the track, not from the bar's edge. With
    // track 80, range 0 to 100, position 50 and slider length 20 it is 40 + 20 = 60. If the arrows
    // and the slider do not fit into the bar it is 0, and HandleEvent then refuses to grab the
    // slider.
    sliderReach =
        Length() < arrows + SliderLength() ? 0 : platform::RoundHalfEven32(track / range * position) + SliderLength();
    const int32_t place =
        trackStart + platform::RoundHalfEven32(std::abs(static_cast<double>(position) - minimum) * track / range);
    int32_t& along = horizontal ? slider.x : slider.y;
    // The record keeps the place without the measured offset, so it can be compared directly and
    // nothing moves while the pixel stays the same.
    if (place != along) {
        along = place;
        MoveElementPictures(GroupKey(slider), slider.x + sliderOffsetX, slider.y + sliderOffsetY);
        if (parent) parent->Invalidate();
    }
}

// Picks the arrow by dragMode, which must therefore be set before a call with true. With false
// both normal arrows come back whatever dragMode holds.
void TDXImageScrollBar::ShowArrows(bool pressed) {
    ShowElementPictures(GroupKey(upArrow), !pressed || dragMode != 1);
    ShowElementPictures(GroupKey(upArrowClick), pressed && dragMode == 1);
    ShowElementPictures(GroupKey(downArrow), !pressed || dragMode != 2);
    ShowElementPictures(GroupKey(downArrowClick), pressed && dragMode == 2);
    arrowPressedShown = pressed;
}

bool TDXImageScrollBar::HandleEvent(TDXEvent& event) {
    if (!event.isMouse) return false;
    const int32_t p = horizontal ? event.x : event.y;
    switch (event.kind) {
        case EventLeftDown: {
            const bool upHit = Within(event.x, event.y, upArrow);
            const bool downHit = Within(event.x, event.y, downArrow);
            bool sliderHit = false;
            if (sliderReach != 0) {
                sliderHit =
                    horizontal
                        ? Within(event.x, event.y, slider.x, slider.y + sliderOffsetY, sliderWidth, sliderHeight)
                        : Within(event.x, event.y, slider.x + sliderOffsetX, slider.y, sliderWidth, sliderHeight);
            }
            const bool trackHit =
                !sliderHit && (horizontal ? p >= sliderBack.x && p < sliderBack.x + sliderBack.width
                                          : p >= sliderBack.y && p < sliderBack.y + sliderBack.height);
            if (trackHit) {
                if (Length() == ImageScrollInertLength || TrackIsFlat()) return true;
                // The press is rounded to whole percent of the slider's travel: from 16 to 96, p =
                // 56 gives 50, which in a range of 0 to 200 means position 100. A press past
                // trackEnd gives more than 100 percent and is cut by SetPosition.
                const int32_t percent =
                    platform::RoundHalfEven32(static_cast<double>(p - trackStart) / (trackEnd - trackStart) * 100);
                SetPosition(minimum + platform::RoundHalfEven32(std::abs(static_cast<double>(maximum) - minimum) *
                                                                percent / 100));
            } else if (sliderHit) {
                dragMode = 3;
                WidgetState.hover = this;
                // Ties the pointer to the slider's far end, so that the first move does not make
                // the slider jump.
                grabOffset = p - sliderReach;
            } else if (upHit || downHit) {
                dragMode = upHit ? 1 : 2;
                WidgetState.hover = this;
                // The press itself moves by 1; the moves that arrive while the arrow is held go by
                // step.
                SetPosition(position + (upHit ? -1 : 1));
                MainDisplay.autoRepeatInterval = ImageScrollRepeatMs;
                ShowArrows(true);
            }
            return true;
        }
        case EventMouseMove:
            if (dragMode == 1) {
                SetPosition(position - step);
            } else if (dragMode == 2) {
                SetPosition(position + step);
            } else if (dragMode == 3 && Length() != ImageScrollInertLength && !TrackIsFlat()) {
                // Turns pixels back into positions. With track 80, range 0 to 100 and slider
                // length 20, a grab at p = 60 with reach 60 has offset 0; moving to 68 gives 1.25
                // x (68 - 20) = 60, up from 50.
                const double scale = std::abs(static_cast<double>(maximum) - minimum) / std::abs(trackEnd - trackStart);
                SetPosition(platform::RoundHalfEven32(scale * (p - SliderLength() - grabOffset)));
            }
            return dragMode != 0;
        case EventLeftUp:
            dragMode = 0;
            MainDisplay.autoRepeatInterval = 0;
            if (arrowPressedShown) ShowArrows(false);
            if (WidgetState.hover == this) WidgetState.hover = nullptr;
            return true;
        default: return false;
    }
}

void TDXImageScrollBar::Tick() {
    const int32_t track = std::abs(trackEnd - trackStart);
    // A page is as many positions as the track has pixels, and is refused unless the range is
    // larger: track 80 pages through a range of 200 but not through one of 60. The 64-bit
    // difference cannot overflow.
    const bool pageFits = static_cast<int64_t>(track) < std::abs(static_cast<int64_t>(maximum) - minimum);
    switch (pendingRequest) {
        case ScrollRequestStepForward: SetPosition(position + step); break;
        case ScrollRequestStepBack: SetPosition(position - step); break;
        case ScrollRequestPageForward:
            if (pageFits) SetPosition(position + track);
            break;
        case ScrollRequestPageBack:
            if (pageFits) SetPosition(position - track);
            break;
        default: break;
    }
    // Cleared even when the page was refused, so a request is tried once and not again at later
    // ticks.
    pendingRequest = ScrollRequestNone;
}

// --- The scroll bars of TDXImage ---

void TDXImage::EnableScrollBars(bool showVertical, bool showHorizontal) {
    showVerticalBar = showVertical;
    showHorizontalBar = showHorizontal;
    // Both bars share this handler. It may run while just one of them exists, hence the null
    // checks.
    auto scrolled = [this](TDXImageScrollBar*) {
        if (horizontalBar) horizontalPosition = horizontalBar->position;
        if (verticalBar) verticalPosition = verticalBar->position;
        Invalidate();
    };
    // Bars are made once; a later call changes the two flags alone. They start hidden because
    // Realign decides whether they are needed.
    if (!verticalBar) {
        verticalBar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, name + " tree:|ImageVsc");
        verticalBar->onChange = scrolled;
        verticalBar->Hide();
    }
    if (!horizontalBar) {
        horizontalBar = Create<TDXImageScrollBar>(this, 0, 0, 0, 0, name + " tree:|ImageHsc");
        horizontalBar->onChange = scrolled;
        horizontalBar->Hide();
    }
}

void TDXImage::Realign() {
    if (horizontalBar && verticalBar) {
        horizontalBar->Hide();
        verticalBar->Hide();
        if (loaded && picture && picture->Activate()) {
            const int32_t pictureWidth = picture->width, pictureHeight = picture->height;
            // A 200 x 100 control with a 210 x 90 picture needs a horizontal bar; since 90 > 100 -
            // 16, it then needs the vertical one too.
            bool needHorizontal = pictureWidth > width;
            bool needVertical = pictureHeight > height;
            // One bar takes room from the other direction.
            if (needHorizontal && !needVertical) needVertical = pictureHeight > height - 16;
            if (needVertical && !needHorizontal) needHorizontal = pictureWidth > width - 16;
            OElement verticalElement;
            FindTemplateElement("Tree", "Vscroll", verticalElement);
            // The horizontal bar leaves room for the vertical one, whose width its element gives.
            if (needHorizontal && needVertical) verticalBar->SetElement(verticalElement, 0);
            if (needHorizontal) {
                OElement element;
                FindTemplateElement("Tree", "Hscroll", element);
                const int32_t length = width - (needVertical ? verticalBar->width : 0);
                horizontalBar->SetElement(element, length);
                // Placed after SetElement, which sets the bounds from the element and would
                // overwrite these.
                horizontalBar->left = 0;
                horizontalBar->top = height - horizontalBar->height;
                // The picture's part that does not fit: 500 wide in a length of 184 gives 316, and
                // the last position shows columns 316 to 499.
                horizontalBar->maximum = pictureWidth - length;
                if (showHorizontalBar) horizontalBar->Show();
            }
            if (needVertical) {
                // Relies on the block above having given the horizontal bar its height.
                const int32_t length = height - (needHorizontal ? horizontalBar->height : 0);
                verticalBar->SetElement(verticalElement, length);
                verticalBar->left = width - verticalBar->width;
                verticalBar->top = 0;
                verticalBar->maximum = pictureHeight - length;
                if (showVerticalBar) verticalBar->Show();
            }
        }
    }
    TDXControl::Realign();
}

}  // namespace shell
