// The message log window: what happened in the mission, dialogue, questions and answers, hints and messages each in
// its colour, long dialogue lines wrapped with the lines after the first indented past the speaker's name. Three
// check boxes hide whole groups; a double click on a row shows the place or unit its entry speaks of.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dx_control.h"
#include "shell/ui_templates.h"

namespace engine {
class TDXFont;
}
namespace shell {
class TDXImageButton;
class TDXImageCheckbox;
class TDXImageFrame;
class TDXImageListBox;
class TDXLabel;
}  // namespace shell

namespace ingame {

// The texts of the three group boxes and the OK button's command.
inline constexpr int32_t LogDialogueBoxText = 709;
inline constexpr int32_t LogMessagesBoxText = 710;
inline constexpr int32_t LogHintsBoxText = 711;
inline constexpr int32_t LogOkCommand = 485;
// A speaker's name ends at a ":" before this character.
inline constexpr size_t SpeakerNameLimit = 40;

// The groups of the log entries, in the order of their colours.
enum class LogGroup : uint8_t { Dialogue, Question, OfferedAnswer, ChosenAnswer, Hint, Message };
LogGroup LogGroupOfKind(uint8_t kind);

// Cuts a dialogue text into rows no wider than `width` (measured with the font as plain text): breaks at blanks, a
// word that does not fit alone breaks before the character that no longer fits; the rows after the first begin
// with "#" + the width of the speaker's name and the blank after its ":" + " ".
std::vector<std::u16string> WrapLogText(std::u16string_view text, const engine::TDXFont* font, int32_t width);

class TLogForm : public shell::TDXForm {
public:
    void FormCreate() override;
    // Lays the form out again when the look or the screen width changed, refills it, places it at "LogForm" and
    // selects nothing; the form takes the keyboard focus, so that Enter and Esc reach it.
    void FormShow() override;
    // The form lies over the map view, which copies only what changed on the map: the whole screen is drawn anew.
    // The keyboard focus goes back to where it was when the form was shown.
    void FormHide() override;
    // Enter and Esc hide the form; Page Up, Page Down and the arrows go to the list.
    void KeyDown(int32_t key, int32_t shift) override;
    // OK hides the form.
    void Command(int32_t id) override;
    // Refills when the log grew or shrank since the last fill.
    void Tick() override;
    // Lists the log's entries of the groups not hidden, selects the last row and scrolls to it.
    void Refill();
    // Goes to the entry of the selected row.
    void GoToSelected();

    // The fields, in the order of the definition.
    std::string prefix;  // screen width + "_"
    shell::TDXImageFrame* frame = nullptr;
    shell::TDXImageButton* okButton = nullptr;
    std::array<shell::TDXImageCheckbox*, 3> boxes{};
    shell::TDXImageListBox* list = nullptr;
    shell::TDXLabel* measure = nullptr;
    shell::OElement strings;
    std::array<int32_t, 6> colours{};
    int32_t lastListed = -1;
    int32_t selectedEntry = -1;
    int32_t layoutKey = -1;
    // Where the keyboard focus was when the form was shown.
    shell::ControlHandle<shell::TDXControl> focusBefore;

protected:
    ~TLogForm() override = default;

private:
    void Layout();
    void AddRow(int32_t index, LogGroup group, std::u16string_view text);
};

}  // namespace ingame
