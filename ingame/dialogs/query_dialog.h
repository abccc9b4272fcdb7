// The small modal dialog of the whole program: a question or a notice above a column of answer buttons, laid out from
// the template "Query" of the side look in use; the mission objectives window, laid out from the template "Mission
// objectives"; and the in-game handler of a pack that is nowhere to be found.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/dx_control.h"

namespace shell {
class TDXImageButton;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell

namespace ingame {

// The most answers a query offers.
inline constexpr size_t MaxQueryAnswers = 11;
// ShowQuery's answer when the dialog was closed with Esc.
inline constexpr int32_t QueryEscaped = -2;
// The texts of the answers, of the objectives window's buttons and of the missing-pack question.
inline constexpr int32_t YesText = 483;
inline constexpr int32_t NoText = 484;
inline constexpr int32_t OkText = 485;
inline constexpr int32_t CancelText = 486;
inline constexpr int32_t GoToText = 487;
inline constexpr int32_t MissingPackQuestionText = 492;
inline constexpr int32_t EndMissionText = 631;
inline constexpr int32_t ContinueText = 632;
// The script event that the end-mission button raises (EndTheMissionRaised).
inline constexpr int32_t EndTheMissionEvent = 21;
// The outside starter program of the program folder that a player who gives up on a missing pack is sent to, and
// its one argument.
inline constexpr std::string_view StarterProgramName = "trev";
inline constexpr std::string_view StarterArgument = "skip";

// The dialog of a query and of the objectives window. A query uses buttons 0..count-1; the objectives window button
// 0 (continue) and 1 (end mission), and one label per objective line.
class TDialogForm : public shell::TDXForm {
public:
    // Asks for a redraw every frame and draws nothing itself: the frame and the buttons paint the dialog.
    void Draw() override;
    // Background grey (0x808080).
    void FormCreate() override;
    // Enter and Space choose the only button of a one-button dialog (modal result 1); Esc closes with -1 when
    // escape is allowed; the hot key of a shown, enabled button (without Ctrl) clicks it; other keys do nothing.
    void KeyDown(int32_t key, int32_t shift) override;
    // A clicked button's command number becomes the modal result.
    void Command(int32_t id) override;

    // The fields, in the order of the definition.
    bool allowEscape = false;
    int32_t buttonCount = 0;
    std::vector<shell::TDXImageButton*> buttons;
    std::vector<shell::TDXLabel*> lines;  // the objective lines, as many as there are
    shell::TDXLabel* textLabel = nullptr;
    shell::TDXImageFrame* frame = nullptr;

protected:
    ~TDialogForm() override = default;
};

// One of the standard answer lists: the texts of its numbers in the loaded text table, made again whenever another
// table is loaded. It stands wherever ShowQuery wants its answers.
class QueryCaptionList {
public:
    explicit QueryCaptionList(std::vector<int32_t> textNumbers) : numbers_(std::move(textNumbers)) {}
    QueryCaptionList(const QueryCaptionList&) = delete;
    QueryCaptionList& operator=(const QueryCaptionList&) = delete;

    const std::vector<std::u16string>& Captions() const;
    operator std::span<const std::u16string>() const { return Captions(); }

private:
    std::vector<int32_t> numbers_;
    mutable std::vector<std::u16string> captions_;
    mutable uint32_t generation_ = 0;
    mutable bool made_ = false;
};

// Yes (0), no (1).
extern const QueryCaptionList QueryYesNo;
// OK (0).
extern const QueryCaptionList QueryOk;
// OK (0), go to the place the message speaks of (1).
extern const QueryCaptionList QueryOkGoTo;
// Cancel (0).
extern const QueryCaptionList QueryCancel;
// OK (0), cancel (1).
extern const QueryCaptionList QueryOkCancel;

// Shows the text above one button per caption, runs the dialog modally and returns the index of the button chosen,
// or QueryEscaped after Esc (allowed always for a single button). Nothing is shown for an empty list (the answer is
// 0); more than MaxQueryAnswers captions raise "ShowQuery: at most 11 answers" before anything is shown. The dialog
// holds the keyboard focus while it runs; the focus control is back when it returns.
int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> captions, bool allowEscape);

// The objectives window over the game screen, one label per line (UTF-8; the first character is the line's kind:
// T caption, N new, O already seen, X struck out; any other leaves the label's own colours; it is never shown). The
// end-mission button is there only while the scripts allow ending the mission; choosing it raises
// EndTheMissionEvent. Returns when the window is closed.
void ShowMissionObjectives(std::span<const std::string> lines);
// What a change of the objectives does while they are not shown at once: nothing.
void NoteObjectivesChanged();

// The missing-pack handler of a running game (the name is not used): asks with the wait cursor whether to go on.
// OK returns, and the pack search runs again; otherwise the program folder's starter program is started with its
// one argument, the logs are written out and the process ends with exit code 0 (a starter that cannot start is
// noted on the crash channel first).
void MissingPackHandler(const std::string& packName);

}  // namespace ingame
