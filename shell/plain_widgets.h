// The plain widgets: controls that draw themselves with filled rectangles, the shared scroll bar picture and the
// bitmap fonts, their colours taken by name from the UI colour table. No interface template is needed: the label,
// the button with a command number, the list box with its scroll bar, the edit box, the check box and the coloured
// rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/unicode_string_list.h"
#include "shell/dx_control.h"

namespace engine {
class TSurf;
}

namespace shell {

// The text flags of a label and a button beyond the text output flags: a label with this bit stands on its bottom.
inline constexpr uint16_t LabelAlignBottom = 0x80;
inline constexpr uint16_t WordWrapFlag = 0x04;
// A generic button without a hot key.
inline constexpr char16_t NoHotKey = u'#';
// How long the pointer rests on a generic button before its floating hint comes up.
inline constexpr uint32_t ButtonHintDelayMs = 500;
// The step of a held scroll arrow.
inline constexpr uint32_t ScrollArrowRepeatMs = 50;
// The caret's blink of an edit box.
inline constexpr uint32_t CaretBlinkMs = 200;
// The cells of the shared scroll bar picture, 16 x 16 each.
inline constexpr int32_t ScrollCell = 16;

// The game screen's global message line, which a generic button with a status-hint number clears with an empty text.
// None installed: nothing is shown. Returns the previous hook.
using GlobalMessageHook = std::function<void(std::u16string_view text)>;
GlobalMessageHook SetGlobalMessageHook(GlobalMessageHook hook);
void GlobalMessage(std::u16string_view text);

// A line of text (or several, wrapped at its width).
class TDXLabel : public TDXControl {
public:
    // White text without highlight, outline 0, colours from the table.
    void Init() override;
    // Redraws itself every frame.
    void Draw() override;
    // Gives up the hover when the pointer is outside; takes nothing.
    bool HandleEvent(TDXEvent& event) override;
    // With auto-colour: the font and colours of prefix + "Label text", "... hi-light" and "... outline".
    void Realign() override;
    void SetCaption(std::u16string_view text);

    // The fields, in the order of the definition.
    std::u16string caption;
    bool autoColor = false;
    bool autoSize = false;
    int32_t textColor = 0;       // 0x00RRGGBB, -1 none
    int32_t highlightColor = 0;  // the character after "|"
    int32_t outlineColor = 0;
    uint16_t textFlags = 0;
    bool noParentInvalidate = false;

protected:
    ~TDXLabel() override = default;

private:
    int32_t LineHeight() const;
};

// A button that sends its command number to its form: drawn as a frame round its caption, or from a picture of
// three cells (idle, hot, hot and pressed).
class TDXGenericButton : public TDXControl {
public:
    TDXGenericButton();
    // Makes its picture surface, named after the button + "ImSurf".
    void Init() override;
    void Done() override;
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // The floating hint after ButtonHintDelayMs of hover.
    void Tick() override;
    void MouseLeave() override;

    // The command number, and its text as the caption; the hot key is the character after the caption's first "|".
    void SetCommand(int32_t id);
    void SetCaption(std::u16string_view text);
    // Sends the command number to the nearest form above the button.
    void Click();

    // The fields, in the order of the definition.
    std::u16string caption;
    char16_t hotKey = NoHotKey;
    bool hot = false;
    bool pressed = false;
    int32_t commandId = 0;
    uint16_t textFlags = 0;
    std::unique_ptr<engine::TSurf> picture;  // owned; the owner gives it an image to draw from a picture
    bool enterFlag = false;                  // Enter clicks it
    bool escapeFlag = false;                 // Escape clicks it
    bool sideBySide = false;                 // the picture's cells stand side by side, else one above the other
    uint32_t hoverStart = 0;                 // tick count, 0 none
    bool keepHot = false;                    // the hot state stays after a release

protected:
    ~TDXGenericButton() override;
};

// A scroll bar drawn from the shared picture "ScrollbarImages": two arrows, the track and a slider.
class TDXScrollBar : public TDXControl {
public:
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;

    // Clamped to the maximum, then to the minimum; a change is stored, reported and drawn.
    void SetPosition(int32_t value);

    // The fields, in the order of the definition.
    int32_t position = 0;
    int32_t dragMode = 0;     // 0 none, 1 first arrow held, 2 second arrow held, 3 slider dragged
    int32_t sliderPlace = 0;  // pixels along the bar, 0 no slider
    int32_t grabOffset = 0;
    bool horizontal = false;
    bool inputFlag = false;  // a vertical bar takes the mouse only with it; horizontal bars always do
    int32_t minimum = 0;
    int32_t maximum = 0;
    // The change of the position; the procedure's data is what the function holds.
    std::function<void(TDXScrollBar* bar)> onChange;

protected:
    ~TDXScrollBar() override = default;
};

// A list of texts, one per row, with a scroll bar on its right.
class TDXListBox : public TDXControl {
public:
    // Items, row height 16, no selection, tab stop, and the scroll bar child "ScrollBar(Listbox)".
    void Init() override;
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // The font of prefix + "Listbox text", the rows and the scroll bar's place.
    void Realign() override;

    // Items emptied, top line 0, no selection.
    void Clear();
    // Clamps the selection (none only for an empty list), scrolls it into view, reports a change, and sets the
    // scroll bar's range and position.
    void UpdateSelection();
    // The scroll bar's change: the top line follows it.
    void ScrollChanged(TDXScrollBar* bar);

    // The fields, in the order of the definition.
    int32_t lastReportedSelection = -1;
    int32_t topLine = 0;
    int32_t selection = -1;
    int32_t rowHeight = 16;
    int32_t rowCount = 0;
    int32_t textColor = 0;
    TDXScrollBar* scrollBar = nullptr;  // a child, destroyed with the list
    core::TUnicodeStringList items;     // owners add to it directly, then call UpdateSelection
    TDXControl* keyForward = nullptr;   // gets the keys the list does not use
    std::function<void(TDXListBox* list)> onChange;
    std::function<void(TDXListBox* list, int32_t zero)> onRelease;
    std::function<void(TDXListBox* list)> onDoubleClick;
    // Draws one row instead of the item's text: the list, the item, the row height, the width, the row's y, and 0.
    std::function<void(TDXListBox* list, int32_t item, int32_t rowHeight, int32_t width, int32_t y, int32_t zero)>
        ownerDraw;
    bool unlocked = false;  // the rows are drawn without locking the canvas

protected:
    ~TDXListBox() override = default;
};

// A line of text the user types into, always at its end.
class TDXEdit : public TDXControl {
public:
    void Init() override;
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // The caret's blink and the delayed change report.
    void Tick() override;

    // A different text is taken and drawn, and counts as reported already.
    void SetText(std::string_view value);

    // The fields, in the order of the definition.
    std::string text;  // UTF-8
    uint32_t lastBlink = 0;
    bool caretVisible = false;
    std::function<void(TDXEdit* edit)> onChange;
    std::function<void(TDXEdit* edit, int32_t zero)> onEnter;
    int32_t changeDelay = 0;  // ms
    std::string lastNotifiedText;
    uint32_t lastNotifyTime = 0;

protected:
    ~TDXEdit() override = default;

private:
    char16_t pendingHighSurrogate_ = 0;  // the first half of a character typed as two code units
};

// A square that is ticked or not, with a caption beside it.
class TDXCheckBox : public TDXControl {
public:
    void Init() override;
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;

    // A change is stored, reported and drawn.
    void SetChecked(bool flag);

    // The fields, in the order of the definition.
    bool checked = false;
    std::u16string caption;
    std::function<void(TDXCheckBox* box)> onChange;

protected:
    ~TDXCheckBox() override = default;
};

// A rectangle of one colour; with block-mouse it takes every mouse event, shielding what lies under it.
class TDXColorPanel : public TDXControl {
public:
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;

    int32_t color = 0;  // 0x00RRGGBB
    bool blockMouse = false;

protected:
    ~TDXColorPanel() override = default;
};

}  // namespace shell
