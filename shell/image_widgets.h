// The skinned widgets: controls that take their pictures, place and size from one element of an interface template.
// A widget never paints its own pixels; for each of its states it builds an element picture group (one picture
// control per piece of the element's composite, and a caption) and shows the group of the state it is in. The
// framed picture, the button, the check box, the text line and the loading progress bar; the scroll bar is in
// image_scroll_bar.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shell/dx_control.h"
#include "shell/ui_templates.h"

namespace engine {
class TDXFont;
class TSurf;
}  // namespace engine

namespace shell {

class TDXLabel;

// The sound of a button's click, played once at the effects volume.
inline constexpr std::string_view ButtonClickSound = "Effects\\Interface\\bclick.wav";
// A skinned button without a hot key.
inline constexpr char ImageButtonNoHotKey = '#';

// The parts of a widget's name. The frame and the scroll bar read template ":" element "|" key: without ":" the name
// is the template alone, without "|" all after ":" is the element. The button and the check box read template ":"
// element "|" caption "$" key and never test for ":": without it the template is empty. The first ":", "|" and "$"
// count.
struct TWidgetName {
    std::string templateName;
    std::string element;
    std::string caption;
    std::string key;
};
TWidgetName ParseFrameName(std::string_view name);
TWidgetName ParseButtonName(std::string_view name);

// Invalidates the parent, or with `grandparent` the parent's parent (when there are such).
void InvalidateOwnerOf(TDXControl* control, bool grandparent);

// Makes the picture `element` names the widget's own: an element of another look (a campaign screen shown for the
// other side) names another picture, so the groups built from the old one go (the widget's own Done) and the new one
// is used from now on. An element without a picture keeps the widget's.
template <class Widget>
void TakeElementPicture(Widget& widget, const OElement& element) {
    if (element.pictureName.empty() || element.pictureName == widget.pictureName) return;
    widget.Widget::Done();
    widget.pictureName = element.pictureName;
}

// A picture framed by one element: one group, the element's size; it draws nothing of its own.
class TDXImageFrame : public TDXControl {
public:
    void Init() override;
    // Frees the group it built.
    void Done() override;
    void Draw() override {}
    // Applies a copy of the element, measured first with `measure`.
    void SetElement(const OElement& element, bool measure);

    // The fields, in the order of the definition.
    std::string key;
    std::string templateName;
    std::string pictureName;  // the element from the name until an element is applied, then the last one's picture
    OElement record;

protected:
    ~TDXImageFrame() override;
};

// A button of four pictures (normal, " click", " over", " disable") that sends its command number to its form.
class TDXImageButton : public TDXControl {
public:
    void Init() override;
    void Done() override;
    // Shows the group of the state when it changed.
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;

    void SetElement(const OElement& element, bool measure);
    // The element of a template found by name, with the caption given (the one of the name is dropped), measured.
    void LoadElement(std::string_view templateName, std::string_view elementName, std::string_view newCaption);
    void SetCommandId(int32_t id);
    // Clears the hot and tracking flags and sends the command number to the nearest form above the button.
    void Click();

    // The group keys of the four pictures.
    std::string NormalKey() const;
    std::string ClickKey() const;
    std::string OverKey() const;
    std::string DisableKey() const;

    // The fields, in the order of the definition.
    std::string templateName;
    std::string pictureName;
    std::string caption;
    std::string key;
    OElement normal;
    OElement clickRecord;
    OElement over;
    OElement disable;
    char hotKey = ImageButtonNoHotKey;
    int32_t commandId = 0;
    bool pressed = false;      // the pointer is down and inside
    bool enterFlag = false;    // Enter clicks it
    bool escapeFlag = false;   // Escape clicks it
    bool hot = false;          // the pointer is over it
    bool tracking = false;     // a press on it is being followed
    bool grandparent = false;  // a change invalidates the parent's parent instead of the parent
    bool clickShown = false;
    bool overShown = false;
    bool disableShown = false;

protected:
    ~TDXImageButton() override;

private:
    void ShowOnly(const std::string& shownKey);
};

// A check box of four pictures (" on", normal, " disable on", " disable") with its caption in a label beside it.
class TDXImageCheckbox : public TDXControl {
public:
    // The name is head + caption + key; the label and the caption are set from the caption itself.
    static TDXImageCheckbox* CreateWithCaption(TDXControl* parent, int32_t left, int32_t top, int32_t width,
                                               int32_t height, std::string_view head, std::u16string_view caption,
                                               std::string_view key);

    void Init() override;
    void Done() override;
    // Shows the pictures of the state when they are stale.
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;

    void SetElement(const OElement& element, bool measure);
    // Marks the pictures stale even when the state stays; a change is stored, reported and drawn.
    void SetChecked(bool flag);
    // The caption, the label's place and the control's width.
    void SetCaption(std::u16string_view text);

    std::string OnKey() const;
    std::string NormalKey() const;
    std::string DisableOnKey() const;
    std::string DisableKey() const;

    // The fields, in the order of the definition.
    bool checked = false;
    OElement on;
    OElement normal;
    OElement disableOn;
    OElement disable;
    TDXLabel* label = nullptr;  // a child, "CheckText"
    std::string key;
    std::string templateName;
    std::string pictureName;
    std::u16string caption;
    std::function<void(TDXImageCheckbox* box)> onChange;
    bool checkedShown = false;  // the checked pictures are the ones shown

protected:
    ~TDXImageCheckbox() override;

private:
    void PlaceLabel();
};

// A group of check boxes of which exactly one stays checked, the box of `key` (1-based). Box n changed: checked, n
// becomes the key, the other boxes are unchecked and `chosen` runs unless `quiet` is set; unchecked, the key's own
// box is checked again with `quiet` set, so that `chosen` does not run for it. A number outside the group does
// nothing.
void CheckBoxGroupChanged(std::span<TDXImageCheckbox* const> boxes, int32_t& key, int32_t n, bool& quiet,
                          const std::function<void()>& chosen);

// A line of text over an optional back colour; in coded mode "#" sequences move the text or change its colour.
class TDXImageText : public TDXControl {
public:
    void Init() override;
    void Draw() override;

    void SetText(std::string_view value);
    void SetBackColour(int32_t colour);
    // Coded mode: the text without its "#" sequences and without "{", "}" and "#"; plain mode: empty.
    std::string GetPlainText() const;

    // The fields, in the order of the definition.
    std::string text;
    int32_t backColour = -1;  // 0x00RRGGBB, -1 none
    engine::TDXFont* font = nullptr;
    int32_t textColour = 0;
    bool verticalCentre = false;
    bool coded = false;
    bool outlineBack = false;  // the back colour as a one-pixel frame instead of a fill
    bool textShown = true;
    bool wordWrap = false;

protected:
    ~TDXImageText() override = default;
};

// The loading picture "LoadingProgress.tga", cut to the control: its owner shows progress through its width.
class TDXLoadProgress : public TDXControl {
public:
    TDXLoadProgress();
    void Init() override;
    void Done() override;
    void Draw() override;

    std::unique_ptr<engine::TSurf> surface;  // "LoadProgressSurf", owned

protected:
    ~TDXLoadProgress() override;
};

}  // namespace shell
