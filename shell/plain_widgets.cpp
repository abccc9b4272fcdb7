/*
 * Draws and drives the simple controls: labels, command buttons, a scroll bar, a list, an edit
 * line, a tick box and a colour panel. Events and setters change fields and call Invalidate; Draw
 * later paints from those fields, with text written between Lock and Unlock. The controls share
 * WidgetState, whose hover marks the one holding the pointer and whose focus the one taking keys,
 * while Tick does the timed work. The list and its bar drive each other through SetPosition,
 * onChange and ScrollChanged, and equality tests end that round. The bar's hit test uses the
 * sliderPlace left by its last Draw.
 */
#include "shell/plain_widgets.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/text_table.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/row_convert.h"
#include "engine/surf.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/main_window.h"
#include "shell/ui_tables.h"

namespace shell {

namespace {

// Empty until a hook is installed. GlobalMessage tests it first, because calling an empty
// std::function throws.
GlobalMessageHook gGlobalMessageHook;

constexpr int32_t Black = 0;
constexpr int32_t NoColour = -1;

// An outline colour as the text output takes it: a pixel of the screen's format.
uint16_t OutlinePixel(int32_t colour) {
    // The sign is tested before the cast: NoColour would otherwise become 0xFFFFFFFF and be
    // converted as white.
    return colour < 0 ? 0 : engine::RGBTo16(static_cast<uint32_t>(colour));
}

bool IsLeftMouse(const TDXEvent& event) {
    return event.kind == EventLeftDown || event.kind == EventLeftUp || event.kind == EventMouseMove;
}

// Without a font the count is 0, so callers that multiply it by a line height get 0 instead of a
// crash.
int32_t WrappedLineCount(const engine::TDXFont* font, std::u16string_view text, int32_t width) {
    return font ? static_cast<int32_t>(font->WrapText(text, width).lines.size()) : 0;
}

}  // namespace

GlobalMessageHook SetGlobalMessageHook(GlobalMessageHook hook) {
    return std::exchange(gGlobalMessageHook, std::move(hook));
}

void GlobalMessage(std::u16string_view text) {
    if (gGlobalMessageHook) gGlobalMessageHook(text);
}

// --- TDXLabel ---

void TDXLabel::Init() {
    TDXControl::Init();
    textColor = 0xFFFFFF;
    highlightColor = NoColour;
    outlineColor = 0;
    // With this set, Realign replaces the three colours above by those of the table. An owner that
    // wants its own colours has to clear it before the next Realign.
    autoColor = true;
}

void TDXLabel::Realign() {
    if (autoColor) {
        canvas->font = engine::GetColorFont(colorNamePrefix + "Label text", textColor);
        highlightColor = GetUIColor(colorNamePrefix + "Label text hi-light");
        outlineColor = GetUIColor(colorNamePrefix + "Label text outline");
    }
    TDXControl::Realign();
}

int32_t TDXLabel::LineHeight() const {
    return canvas->font ? canvas->font->lineHeight : 0;
}

void TDXLabel::SetCaption(std::u16string_view text) {
    const engine::TDXFont* font = canvas->font;
    // The old caption is measured before the comparison below, so a call with an unchanged text
    // still refits the label after its font has changed.
    if (autoSize && font) {
        width = font->TextWidth(caption);
        height = font->lineHeight;
    }
    if (text == caption) return;
    Invalidate();
    caption = text;
    // Word wrap wins over auto-size here: the width is kept and the height follows the line count,
    // e.g. 3 lines of 16 pixels give 48.
    if (textFlags & WordWrapFlag) {
        height = LineHeight() * WrappedLineCount(font, caption, width);
    } else if (autoSize && font) {
        width = font->TextWidth(caption);
        height = font->lineHeight;
    }
    // The size may have changed, so the parent is redrawn as well, or a shorter caption could
    // leave its old pixels behind.
    if (!noParentInvalidate && parent) parent->Invalidate();
}

void TDXLabel::Draw() {
    // Labels stand over pictures that change under them: drawn again in every frame.
    Invalidate();
    if (!canvas->Lock()) return;
    // Bottom alignment only moves the start down by one line height: in a label 40 high with
    // 16-pixel lines the text starts at 24 and has 16 pixels left. The flag is the label's own, so
    // it is masked out before TextOut.
    const int32_t y = (textFlags & LabelAlignBottom) ? height - LineHeight() : 0;
    canvas->TextOut(0, y, textColor, highlightColor, OutlinePixel(outlineColor), caption, textFlags & ~LabelAlignBottom,
                    height - y, width);
    canvas->Unlock();
}

bool TDXLabel::HandleEvent(TDXEvent& event) {
    if (event.isMouse && WidgetState.hover == this && !event.inside) WidgetState.hover = nullptr;
    return false;
}

// --- TDXGenericButton ---

TDXGenericButton::TDXGenericButton() = default;

TDXGenericButton::~TDXGenericButton() = default;

void TDXGenericButton::Init() {
    TDXControl::Init();
    // The surface starts as a mere holder: while its imageFileName is empty, Draw paints a frame
    // and caption instead. Draw uses the pointer unchecked, so it may run only between Init and
    // Done.
    picture = std::make_unique<engine::TSurf>(name + "ImSurf", this);
}

void TDXGenericButton::Done() {
    picture.reset();
}

// Only a wrapping button asks for a redraw here, through its parent, since its height may change.
// Other callers must invalidate the button themselves, as SetCommand does.
void TDXGenericButton::SetCaption(std::u16string_view text) {
    caption = text;
    if (textFlags & WordWrapFlag) {
        int32_t colour = 0;
        // The font is looked up by name because this class sets canvas->font only in Draw, which
        // may not have run yet.
        const engine::TDXFont* font = engine::GetColorFont("Button text", colour);
        // The 10 extra pixels leave room round the text: two lines of 16 give a height of 42.
        height = (font ? font->lineHeight : 0) * WrappedLineCount(font, caption, width) + 10;
        if (parent) parent->Invalidate();
    }
}

void TDXGenericButton::SetCommand(int32_t id) {
    commandId = id;
    SetCaption(core::GetText(id));
    // Reset first, so a caption without a bar, or with the bar as its last character, does not
    // keep the previous command's key. "Sa|ve" has its bar at 2 and gives 'V', in upper case
    // because key events carry the upper-case letter.
    hotKey = NoHotKey;
    const size_t bar = caption.find(u'|');
    if (bar != std::u16string::npos && bar + 1 < caption.size())
        hotKey = core::WideUpperCase(caption.substr(bar + 1, 1))[0];
    if (visible) Invalidate();
}

void TDXGenericButton::Click() {
    // Walks up the parents and stops at the first form. With no form above it the click has no
    // effect.
    for (TDXControl* up = parent; up; up = up->parent) {
        if (auto* form = dynamic_cast<TDXForm*>(up)) {
            form->Command(commandId);
            return;
        }
    }
}

bool TDXGenericButton::HandleEvent(TDXEvent& event) {
    if (event.isMouse && IsLeftMouse(event)) {
        const bool inside = event.inside != 0;
        // The hover is taken only when it is free, so a control that holds it during a drag does
        // not lose it to a button the pointer crosses. The hint's clock starts at the same moment.
        if (inside && !WidgetState.hover) {
            WidgetState.hover = this;
            hoverStart = platform::GetTickCount();
        }
        if (!inside && WidgetState.hover) {
            // A pressed button keeps the hover while the pointer strays outside; the release below
            // gives it up.
            if (!pressed) WidgetState.hover = nullptr;
            if (statusHint != 0) GlobalMessage(u"");
        }
        switch (event.kind) {
            case EventLeftDown:
                pressed = true;
                Invalidate();
                break;
            case EventLeftUp:
                if (keepHot) {
                    hot = inside;
                } else {
                    if (WidgetState.hover == this) WidgetState.hover = nullptr;
                    hot = false;
                }
                if (statusHint != 0) GlobalMessage(u"");
                // A click needs both the press and the release on the button; letting go outside
                // cancels it. The pressed state is cleared before Click, so the form's command
                // already sees the button released.
                if (pressed && inside) {
                    pressed = false;
                    Click();
                }
                pressed = false;
                Invalidate();
                break;
            default:
                if (inside != hot) {
                    hot = inside;
                    Invalidate();
                }
                break;
        }
        return true;
    }
    if (event.kind == EventKeyDown) {
        // The test against NoHotKey is needed: '#' is 35, which is also the key code of End, so
        // End would otherwise click every button that has no hot key.
        if (!(event.shift & CtrlHeld) && hotKey != NoHotKey && event.key == static_cast<int32_t>(hotKey)) {
            Click();
            return true;
        }
        if ((escapeFlag && event.key == platform::VkEscape) || (enterFlag && event.key == platform::VkReturn)) {
            Click();
            return true;
        }
    }
    return false;
}

void TDXGenericButton::Tick() {
    if (hoverStart == 0) return;
    // The pointer went elsewhere before the delay was over: the clock stops and no hint appears.
    if (WidgetState.hover != this) {
        hoverStart = 0;
        return;
    }
    if (platform::GetTickCount() - hoverStart > ButtonHintDelayMs) {
        // Cleared before the hint is shown, so one stay on the button brings it up once and not on
        // every later tick.
        hoverStart = 0;
        ShowFloatingHint(this, core::GetText(commandId));
    }
}

void TDXGenericButton::MouseLeave() {
    hot = false;
    pressed = false;
    Invalidate();
}

void TDXGenericButton::Draw() {
    int32_t textColour = 0;
    canvas->font = engine::GetColorFont("Button text", textColour);
    if (picture->imageFileName.empty()) {
        const int32_t border = GetUIColor(enabled ? "Button text hi-light" : "Button text hi-light disable");
        if (!enabled) textColour = GetUIColor("Button text disable");
        // The frame is a full fill in the border colour with a black fill on top, so the inset is
        // the frame's thickness: 1 idle, 2 hot, 3 hot and pressed.
        const int32_t inset = hot && pressed ? 3 : hot ? 2 : 1;
        canvas->FillRect(0, 0, border, width, height);
        canvas->FillRect(inset, inset, Black, width - 2 * inset, height - 2 * inset);
        if (!canvas->Lock()) return;
        canvas->TextOut(0, 0, textColour, border, 0, caption, textFlags | engine::TextCentre | engine::TextCentreLines,
                        height, width);
        canvas->Unlock();
        return;
    }
    if (!picture->Activate()) return;
    // The cell counts as pressed only while the pointer is on the button. In a side-by-side
    // picture 90 wide a cell is 30 wide, so the hot one is copied from x 30 to 60.
    const int32_t cell = hot && pressed ? 2 : hot ? 1 : 0;
    if (sideBySide) {
        const int32_t cellWidth = picture->width / 3;
        canvas->Draw(picture.get(), 0, 0, 0, {cell * cellWidth, 0, cell * cellWidth + cellWidth, height});
    } else {
        const int32_t cellHeight = picture->height / 3;
        canvas->Draw(picture.get(), 0, 0, 0, {0, cell * cellHeight, width, cell * cellHeight + height});
    }
}

// --- TDXScrollBar ---

void TDXScrollBar::SetPosition(int32_t value) {
    // The minimum is applied last and so wins when the range is reversed. The new position is
    // stored before onChange, which lets the handler read it, and an unchanged value stops here,
    // which ends the round between a list and its bar.
    value = std::min(value, maximum);
    value = std::max(value, minimum);
    if (value == position) return;
    position = value;
    if (onChange) onChange(this);
    Invalidate();
}

void TDXScrollBar::Draw() {
    engine::TSurf* cells = MainDisplay.scrollbarImages;
    // Without the shared picture the arrows and the slider are skipped, but the track is still
    // filled.
    auto cellAt = [&](int32_t x, int32_t y, int32_t cellX, int32_t cellY) {
        if (cells) canvas->Draw(cells, x, y, 0, {cellX, cellY, cellX + ScrollCell, cellY + ScrollCell});
    };
    const int32_t length = horizontal ? width : height;
    if (horizontal) {
        cellAt(0, 0, 16, 0);
        cellAt(width - ScrollCell, 0, 16, 16);
        canvas->FillRect(ScrollCell, 0, GetUIColor("Scrollbar pozadi"), width - 2 * ScrollCell, height - 1);
        canvas->FillRect(ScrollCell, height - 1, GetUIColor("Scrollbar ramecek"), width - 2 * ScrollCell, 1);
    } else {
        cellAt(0, 0, 0, 0);
        cellAt(0, height - ScrollCell, 0, 16);
        canvas->FillRect(0, ScrollCell, GetUIColor("Scrollbar pozadi"), 15, height - 2 * ScrollCell);
        canvas->FillRect(15, ScrollCell, GetUIColor("Scrollbar ramecek"), 1, height - 2 * ScrollCell);
    }
    // 48 is three cells: two arrows and the slider. A shorter bar, or one with an empty range,
    // shows no slider, and this test also keeps the division below from a zero range.
    if (length >= 48 && maximum != minimum) {
        // Pixels per position over the free track. With length 148 and range 0 to 10 the step is
        // 10, so position 5 puts the slider at 50 + 16 = 66.
        const double step = static_cast<double>(length - 48) / (static_cast<double>(maximum) - minimum);
        sliderPlace = platform::RoundHalfEven32(step * position) + ScrollCell;
        if (horizontal) {
            cellAt(sliderPlace, 0, 0, 32);
        } else {
            cellAt(0, sliderPlace, 0, 32);
        }
    } else {
        // 0 tells HandleEvent that there is nothing to grab.
        sliderPlace = 0;
    }
}

bool TDXScrollBar::HandleEvent(TDXEvent& event) {
    if (!horizontal && !inputFlag) return false;
    if (!event.isMouse) return false;
    const int32_t p = horizontal ? event.x : event.y;
    const int32_t length = horizontal ? width : height;
    switch (event.kind) {
        case EventLeftDown:
            if (sliderPlace != 0 && p >= sliderPlace && p < sliderPlace + ScrollCell) {
                dragMode = 3;
                WidgetState.hover = this;
                // Remembers where inside the slider it was grabbed, so it does not jump to the
                // pointer at the first move.
                grabOffset = p - sliderPlace;
                return true;
            }
            if (p >= 0 && p < ScrollCell) {
                dragMode = 1;
                WidgetState.hover = this;
                // Sets the repeat interval for a held arrow; the further steps are taken in the
                // mouse-move case, and the release sets it back to 0.
                MainDisplay.autoRepeatInterval = ScrollArrowRepeatMs;
                SetPosition(position - 1);
                return true;
            }
            if (p >= length - ScrollCell && p < length) {
                dragMode = 2;
                WidgetState.hover = this;
                MainDisplay.autoRepeatInterval = ScrollArrowRepeatMs;
                SetPosition(position + 1);
                return true;
            }
            // The track itself does nothing.
            return false;
        case EventLeftUp:
            dragMode = 0;
            MainDisplay.autoRepeatInterval = 0;
            if (WidgetState.hover == this) WidgetState.hover = nullptr;
            return false;
        case EventMouseMove:
            if (dragMode == 1) {
                SetPosition(position - 1);
            } else if (dragMode == 2) {
                // The length test prevents a division by zero when the slider has no room to move.
                SetPosition(position + 1);
            } else if (dragMode == 3 && length != 48) {
                // The inverse of the step in Draw. With length 148 and range 0 to 10, a slider
                // grabbed 4 pixels in and moved to 90 gives (90 - 16 - 4) * 0.1 = 7. Values past
                // the ends are clamped by SetPosition.
                const double step = (static_cast<double>(maximum) - minimum) / (length - 48);
                SetPosition(platform::RoundHalfEven32(step * (p - ScrollCell - grabOffset)));
            }
            return false;
        default: return false;
    }
}

// --- TDXListBox ---

void TDXListBox::Init() {
    TDXControl::Init();
    rowHeight = 16;
    selection = -1;
    lastReportedSelection = -1;
    tabStop = true;
    scrollBar = Create<TDXScrollBar>(this, 0, 0, 16, 16, "ScrollBar(Listbox)");
    scrollBar->inputFlag = true;
    // The lambda holds a bare pointer to the list, which is sound because the bar is the list's
    // child and is destroyed with it.
    scrollBar->onChange = [this](TDXScrollBar* bar) { ScrollChanged(bar); };
    Realign();
    UpdateSelection();
}

void TDXListBox::Realign() {
    canvas->font = engine::GetColorFont(colorNamePrefix + "Listbox text", textColor);
    // The 2 added pixels also keep the row height above zero without a font, as the next line
    // divides by it. A height of 100 with a 14-pixel font gives rows of 16, 6 whole rows and a bar
    // 96 high.
    rowHeight = (canvas->font ? canvas->font->lineHeight : 0) + 2;
    rowCount = height / rowHeight;
    if (scrollBar) scrollBar->SetBounds(width - 16, 0, 16, rowCount * rowHeight);
    UpdateSelection();
    TDXControl::Realign();
}

void TDXListBox::Clear() {
    items.Clear();
    topLine = 0;
    selection = -1;
    UpdateSelection();
}

void TDXListBox::UpdateSelection() {
    const int32_t count = items.Count();
    // The order of the two clamps matters: for an empty list 0 is then cut to count - 1 = -1,
    // meaning no selection, while any other list ends up with a valid item.
    selection = std::max(selection, 0);
    selection = std::min(selection, count - 1);
    if (selection >= 0) {
        if (selection < topLine) topLine = selection;
        if (selection >= topLine + rowCount) topLine = selection - rowCount + 1;
    }
    topLine = std::max(topLine, 0);
    if (selection != lastReportedSelection) {
        // Stored before the call, so a handler that calls UpdateSelection again does not get the
        // same change reported twice.
        lastReportedSelection = selection;
        if (onChange) onChange(this);
    }
    if (scrollBar) {
        scrollBar->minimum = 0;
        // The last useful top line: 10 items in 6 rows give 4, and a list that fits gives 0. The
        // range must be set before SetPosition, which clamps to it; if that changes the bar's
        // position, ScrollChanged brings topLine into line.
        scrollBar->maximum = std::max(count - rowCount, 0);
        scrollBar->SetPosition(topLine);
    }
    Invalidate();
}

void TDXListBox::ScrollChanged(TDXScrollBar* bar) {
    // Ends the round when the change came from UpdateSelection itself. The selection is left
    // alone, so scrolling may move it out of view until the next UpdateSelection brings it back.
    if (bar->position == topLine) return;
    topLine = bar->position;
    Invalidate();
}

void TDXListBox::Draw() {
    const bool focused = WidgetState.focus == this;
    // The backgrounds cover every row, with or without an item, and are filled before the canvas
    // is locked for the text.
    for (int32_t row = 0; row < rowCount; ++row) {
        const int32_t item = topLine + row;
        std::string_view colourName = "Listbox back";
        if (item == selection) colourName = focused ? "Listbox lista active" : "Listbox lista inactive";
        canvas->FillRect(0, row * rowHeight, GetUIColor(colorNamePrefix + std::string(colourName)), width, rowHeight);
    }
    if (!unlocked && !canvas->Lock()) return;
    for (int32_t row = 0; row < rowCount; ++row) {
        const int32_t item = topLine + row;
        if (item < 0 || item >= items.Count()) continue;
        const int32_t y = row * rowHeight;
        // A row that fails to draw is left as it is; the others still show.
        try {
            // Catching inside the loop also makes sure that Unlock is reached after a row has
            // thrown.
            if (ownerDraw) {
                ownerDraw(this, item, rowHeight, width, y, 0);
            } else {
                canvas->TextOut(2, y, textColor, NoColour, 0, items.Get(item), 0, rowHeight, width - 16 - 2);
            }
        } catch (const std::exception&) {
        }
    }
    if (!unlocked) canvas->Unlock();
}

bool TDXListBox::HandleEvent(TDXEvent& event) {
    if (event.isMouse) {
        // The press takes the hover, and later moves select only while the list holds it, so
        // dragging works and merely passing over does nothing.
        if (event.kind == EventLeftDown || (event.kind == EventMouseMove && WidgetState.hover == this)) {
            WidgetState.hover = this;
            SetFocus(this);
            if (rowHeight > 0) selection = event.y / rowHeight + topLine;
            UpdateSelection();
            if ((event.shift & DoubleClicked) && onDoubleClick) onDoubleClick(this);
            return true;
        }
        if (event.kind == EventLeftUp) {
            if (onRelease) onRelease(this, 0);
            if (WidgetState.hover == this) WidgetState.hover = nullptr;
        }
        return false;
    }
    if (event.kind != EventKeyDown || WidgetState.focus != this) return false;
    switch (event.key) {
        // A page moves by one row less than is visible, so one row stays as a link: with 6 rows,
        // item 10 goes to 5 or 15. Results outside the list are clamped by UpdateSelection below.
        case platform::VkPrior: selection = selection + 1 - rowCount; break;
        case platform::VkNext: selection = selection + rowCount - 1; break;
        case platform::VkEnd: selection = items.Count() - 1; break;
        case platform::VkHome: selection = 0; break;
        case platform::VkUp: selection -= 1; break;
        case platform::VkDown: selection += 1; break;
        default:
            if (keyForward) keyForward->HandleEvent(event);
            break;
    }
    UpdateSelection();
    return false;
}

// --- TDXEdit ---

void TDXEdit::Init() {
    TDXControl::Init();
    tabStop = true;
}

void TDXEdit::SetText(std::string_view value) {
    if (value == text) return;
    text = value;
    lastNotifiedText = text;
    Invalidate();
}

void TDXEdit::Draw() {
    int32_t textColour = 0;
    engine::TDXFont* font = engine::GetColorFont("Edit text", textColour);
    const std::u16string shown = platform::Utf8ToUtf16(text);
    const int32_t lineHeight = font ? font->lineHeight : 0;
    canvas->FillRect(0, 0, Black, width, height);
    const int32_t y = (height - lineHeight) / 2;
    const bool focused = WidgetState.focus == this;
    const int32_t border = GetUIColor(focused ? "Edit border active" : "Edit border inactive");
    if (focused && caretVisible) {
        const int32_t textWidth = font ? font->TextWidth(shown) : 0;
        // The caret is a bar under the line at the end of the text; the 5 matches the text's left
        // margin in TextOut.
        canvas->FillRect(textWidth + 5, y + lineHeight, border, 10, 3);
    }
    canvas->Rectangle(0, 0, border, 1, width, height);
    if (!canvas->Lock()) return;
    canvas->font = font;
    canvas->TextOut(5, y, textColour, textColour, 0, shown, 0, height - y, width - 5);
    canvas->Unlock();
}

bool TDXEdit::HandleEvent(TDXEvent& event) {
    if (event.isMouse) {
        if (event.kind == EventLeftDown) SetFocus(this);
        return false;
    }
    // Enter is handled as a key; the character event that also comes for it is dropped below.
    if (event.kind == EventKeyDown && event.key == platform::VkReturn) {
        if (onEnter) onEnter(this, 0);
        return true;
    }
    if (event.kind != EventChar) return false;
    const char16_t unit = static_cast<char16_t>(event.key);
    if (unit == 8) {
        // The last whole character: its lead byte and the continuation bytes after it.
        size_t end = text.size();
        while (end > 0 && (static_cast<uint8_t>(text[end - 1]) & 0xC0) == 0x80) --end;
        // The loop above has stepped over the continuation bytes, and this takes the lead byte:
        // for "é", stored as C3 A9, end goes from 2 to 1 to 0 and both bytes are erased.
        if (end > 0) --end;
        if (end == text.size() && text.empty()) return false;
        text.erase(end);
        Invalidate();
        return false;
    }
    // Tab, the grave accent and the control characters (Enter and Escape come as characters too) are not text.
    if (unit == 9 || unit == 96 || unit < 32 || unit == 127) return false;
    // A character beyond U+FFFF arrives as two events, e.g. D83D then DE00. The first half is held
    // back, since half a pair has no valid UTF-8 form, and both are converted together.
    if (unit >= 0xD800 && unit < 0xDC00) {
        pendingHighSurrogate_ = unit;
        return false;
    }
    std::u16string character;
    // A held half is joined only to a matching second half; if an ordinary character follows, the
    // half is dropped.
    if (unit >= 0xDC00 && unit < 0xE000 && pendingHighSurrogate_) character += pendingHighSurrogate_;
    pendingHighSurrogate_ = 0;
    character += unit;
    text += platform::Utf16ToUtf8(character);
    Invalidate();
    return false;
}

void TDXEdit::Tick() {
    const uint32_t now = platform::GetTickCount();
    // Unsigned subtraction keeps the interval right when the tick count wraps: from 0xFFFFFFF0 to
    // 0x100 it gives 272.
    if (WidgetState.focus == this && now - lastBlink > CaretBlinkMs) {
        lastBlink = now;
        caretVisible = !caretVisible;
        Invalidate();
    }
    // The delay runs from the last report, not from the last key: with 300 ms and a report at
    // 1000, text typed at 1100 is reported after 1300, while text typed at 2000 goes out at the
    // next tick. A negative delay counts as 0.
    if (text != lastNotifiedText && now - lastNotifyTime > static_cast<uint32_t>(std::max(changeDelay, 0))) {
        lastNotifiedText = text;
        lastNotifyTime = now;
        if (onChange) onChange(this);
    }
}

// --- TDXCheckBox ---

void TDXCheckBox::Init() {
    TDXControl::Init();
    tabStop = true;
}

void TDXCheckBox::SetChecked(bool flag) {
    // onChange comes for changes made by the program as well as by the user; this test lets a
    // handler set the same state again without a loop.
    if (flag == checked) return;
    checked = flag;
    if (onChange) onChange(this);
    Invalidate();
}

void TDXCheckBox::Draw() {
    int32_t textColour = 0;
    canvas->font = engine::GetColorFont("CheckBox text", textColour);
    canvas->FillRect(0, 0, Black, height, height);
    canvas->Rectangle(1, 1, GetUIColor("CheckBox border"), 1, height - 2, height - 2);
    // The box is a square as wide as the control is high. The tick is inset by 6 on each side, so
    // a height of 20 gives a mark of 8 by 8.
    if (checked) canvas->FillRect(6, 6, GetUIColor("CheckBox checked"), height - 12, height - 12);
    if (!canvas->Lock()) return;
    canvas->TextOut(height + 3, 0, textColour, NoColour, 0, caption, engine::TextCentreLines, height, width - height);
    canvas->Unlock();
}

bool TDXCheckBox::HandleEvent(TDXEvent& event) {
    if (!event.isMouse && event.kind == EventKeyDown && event.key == platform::VkSpace) {
        SetChecked(!checked);
    } else if (event.isMouse && event.kind == EventLeftDown) {
        SetChecked(!checked);
        if (tabStop) SetFocus(this);
    }
    return false;
}

// --- TDXColorPanel ---

void TDXColorPanel::Draw() {
    canvas->FillRect(0, 0, color, width, height);
}

bool TDXColorPanel::HandleEvent(TDXEvent& event) {
    // Keys are let through even when the mouse is blocked.
    return blockMouse && event.isMouse;
}

}  // namespace shell
