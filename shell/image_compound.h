// The compound skinned widgets: the list box (a framed list of text rows with its own scroll bar), the combo box
// (a box with a drop button that opens a list box on a screen-sized drop form) and the edit box (a framed text
// entry with a blinking cursor). Texts are UTF-8; the list's items are wide texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/dx_control.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/ui_templates.h"

namespace engine {
class TDXFont;
}

namespace shell {

class TDXImageComboBox;

// The cursor of an edit blinks at this step.
inline constexpr uint32_t EditBlinkMs = 200;
// A caret that goes to the end of the text at the next tick.
inline constexpr int32_t EditCaretAtEnd = -2;

class TDXImageListBox : public TDXControl {
public:
    using Handler = std::function<void(TDXImageListBox* list)>;

    void Init() override;
    void Done() override;
    // Gives the visible rows their items' texts and the selected one the selection colour.
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // Rebuilds the row controls from the "strings" record and its font.
    void Realign() override;

    void SetElement(const OElement& element);
    // Empties the rows and the items.
    void Clear();
    // Clamps the selection and the top line, reports a changed selection and updates the scroll bar.
    void UpdateSelection();
    // The selected item without its codes and braces; empty without a selection.
    std::string GetSelectedText();
    void ScrollChanged();

    // The fields, in the order of the definition.
    std::string templateName;
    int32_t lastSelection = -1;
    int32_t topLine = 0;
    int32_t selection = -1;
    int32_t rowHeight = 0;
    int32_t rowCount = 0;
    bool hotTrack = false;   // the selection follows the pointer without a press
    bool typeAhead = false;  // a letter jumps to the first item starting with it
    int32_t selectionColour = -1;
    TDXImageScrollBar* scrollBar = nullptr;
    std::vector<std::u16string> items;
    TDXImageComboBox* owner = nullptr;
    Handler onChange;
    Handler onChoose;
    Handler onDoubleClick;
    Handler onEscape;
    bool unlocked = false;     // update the rows without locking the canvas
    bool outlineRows = false;  // the rows draw their back colour as a frame
    std::string key;
    std::string elementName;
    OElement windowRecord;
    OElement rowRecord;
    OElement scrollRecord;
    std::vector<TDXImageText*> rows;

    engine::TDXFont* font = nullptr;
    int32_t textColour = 0;

protected:
    ~TDXImageListBox() override = default;

private:
    int32_t RowAt(int32_t y) const;
    bool itemsMade_ = false;
};

// The top-level form a combo box's list opens on: as large as the screen, drawing nothing; a press that reaches
// it (one outside the list) closes it.
class TDXDropForm : public TDXForm {
public:
    void Draw() override {}
    bool HandleEvent(TDXEvent& event) override;

    TDXImageComboBox* owner = nullptr;

protected:
    ~TDXDropForm() override = default;
};

class TDXImageComboBox : public TDXControl {
public:
    void Init() override;
    void Done() override;
    // Hides the drop button while disabled, shows it again once enabled.
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // Puts the list under the box, or above it where the screen ends.
    void Realign() override;

    void SetElement(const OElement& element);
    void SetText(std::string_view value);
    void SetDisabled(bool flag);
    void SetTextVisible(bool flag);
    void SetBackColour(int32_t colour);
    // The list's choice: the text, the list closed, the focus back, then OnChange.
    void ListChosen();
    void CloseDropDown();
    // The drop form while it exists.
    TDXDropForm* DropForm() const { return dropForm.Get(); }

    // The fields, in the order of the definition.
    std::string key;
    std::string templateName;
    std::string pictureName;
    OElement box;
    OElement captionRecord;
    OElement dropButton;
    OElement dropButtonClick;
    bool pressedShown = false;
    bool dropButtonHidden = false;
    std::string text;
    bool disabled = false;
    bool textShown = true;
    TDXImageListBox* listBox = nullptr;  // lives on the drop form
    ControlHandle<TDXDropForm> dropForm;
    TDXImageText* caption = nullptr;
    int32_t chosenIndex = -1;
    std::function<void(TDXImageComboBox* combo)> onChange;
    std::u16string hint;

protected:
    ~TDXImageComboBox() override = default;

private:
    void ToggleDropDown();
    std::string GroupKey(const OElement& record) const;
};

class TDXImageEdit : public TDXControl {
public:
    using Handler = std::function<void(TDXImageEdit* edit)>;

    void Init() override;
    void Done() override;
    void Draw() override;
    bool HandleEvent(TDXEvent& event) override;
    // Places the caret and the cursor, blinks the cursor and reports a changed text once the delay has passed.
    void Tick() override;

    void SetElement(const OElement& element);
    // A changed text is reported at once.
    void SetText(std::string_view value);
    void SetWordWrap(bool flag);

    // The fields, in the order of the definition.
    std::string key;
    std::string templateName;
    std::string pictureName;
    OElement frameRecord;
    OElement captionRecord;
    std::string text;
    uint32_t lastBlink = 0;
    std::string forbidden;  // characters refused when typed
    std::string undoText;   // the text before the last accepted character
    int32_t maxLength = -1;
    int32_t maxLines = -1;
    TDXImageFrame* frame = nullptr;
    TDXImageText* textControl = nullptr;
    TDXImageText* cursor = nullptr;
    int32_t caret = EditCaretAtEnd;
    Handler onChange;
    Handler onEnter;
    Handler onEscape;
    int32_t changeDelay = 0;  // ms
    std::string notifiedText;
    uint32_t notifiedAt = 0;

protected:
    ~TDXImageEdit() override = default;

private:
    void TypeCharacter(char16_t code);
    void PlaceCursor();
};

}  // namespace shell
