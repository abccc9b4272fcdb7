/*
 * Edits the rewarded characters one at a time and keeps each one's chosen skill in its face entry.
 * AddCharacter must come after FormCreate, since the entries live in the panel made there;
 * FormShow then lays the form out, fills in the words and takes up an entry. SetCurrent copies
 * that entry's points and skill to SkillGainAmount and SkillGainChoice, and a skill button goes
 * through Command to ChooseSkill, which writes the choice back. ResultOf reads the entries, so it
 * must run before Clear frees them.
 */
#include "frontend/skills_up_form.h"

#include <utility>
#include <vector>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "frontend/between_mission_cells.h"
#include "frontend/unit_info_panel.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "shell/ui_templates.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace frontend {

namespace {

// The caption's style (centred, word-wrapped) and the explanation's and hint's.
constexpr uint16_t SkillsUpCaptionStyle = 20;
constexpr uint16_t SkillsUpTextStyle = 4;

shell::TDXLabel* MakeSkillsUpLabel(shell::TDXControl* parent, const char* labelName) {
    auto* label = shell::TDXControl::Create<shell::TDXLabel>(parent, 0, 0, 0, 0, labelName);
    label->autoColor = false;
    return label;
}

}  // namespace

// The text "Well done \n\nPick one\nor two" splits into "Well done", "", "Pick one" and "or two":
// the explanation is the first, the empty line is skipped, and the hint is the last two joined by
// a line break.
SkillsUpWords SplitRewardText(std::string_view text) {
    constexpr std::string_view Break = "\\n";
    std::vector<std::u16string> lines;
    for (size_t from = 0;;) {
        const size_t at = text.find(Break, from);
        std::u16string line = platform::Utf8ToUtf16(text.substr(from, at == std::string_view::npos ? at : at - from));
        // A blank before a break would wrap as a line of its own.
        line.erase(line.find_last_not_of(u' ') + 1);
        // A line of blanks alone is empty by now: find_last_not_of finds nothing and returns npos,
        // npos + 1 wraps to 0, and erase takes everything.
        lines.push_back(std::move(line));
        if (at == std::string_view::npos) break;
        from = at + Break.size();
    }
    SkillsUpWords words;
    // There is always a first line, as the loop stores one before it tests for a break, even for
    // an empty text.
    words.explanation = lines.front();
    size_t next = 1;
    while (next < lines.size() && lines[next].empty()) ++next;
    for (size_t i = next; i < lines.size(); ++i) {
        if (i > next) words.hint += u"\r\n";
        words.hint += lines[i];
    }
    return words;
}

int32_t SkillsUpShownExperience(int32_t points) {
    // For 1000 points: 1750, div 30 is 58, the remainder dropped. A half goes to the even number,
    // so 2 points give 3.5 and then 4 before the division.
    return platform::RoundHalfEven32(points * 1.75) / ExperiencePerPoint;
}

void TSkillsUp::FormCreate() {
    frame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, SkillsUpTemplate);
    okButton = Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0,
        std::string(SkillsUpTemplate) + ":|" + platform::Utf16ToUtf8(core::GetText(SkillsUpOkCommand)) + "$1");
    okButton->SetCommandId(SkillsUpOkCommand);
    info = Create<TInfo>(this, 0, 0, 0, 0, "TeamSkillsUpInfoPanel");
    info->skillMode = true;
    captionLabel = MakeSkillsUpLabel(this, "TeamSkillsUpCaption");
    explanationLabel = MakeSkillsUpLabel(this, "TeamSkillsUpExp");
    hintLabel = MakeSkillsUpLabel(this, "TeamSkillsHint");
    panel = Create<TFacePanel>(this, 0, 0, 0, 0, "TeamSkillsUpPanel");
    panel->mode = FacePanelMode::Humans;
    panel->multipleSelection = false;
    layoutKey = -1;
    BetweenMissionForms.skillsUp = shell::ControlHandle<shell::TDXForm>(this);
}

void TSkillsUp::Layout(int32_t screenWidth) {
    const std::string t = std::to_string(screenWidth) + "_" + SkillsUpTemplate;
    shell::OElement element;
    shell::FindTemplateElement(t, "window", element);
    frame->templateName = t;
    frame->SetElement(element, true);
    shell::OElement ok;
    shell::FindTemplateElement(t, "ok", ok);
    okButton->templateName = t;
    okButton->SetElement(ok, true);
    shell::OElement people;
    shell::FindTemplateElement(t, "people", people);
    panel->SetBounds(people.x, people.y, people.width, people.height);
    shell::OElement current;
    shell::FindTemplateElement(t, "current", current);
    info->SetBounds(current.x, current.y, current.width, current.height);
    info->skillMode = true;
    shell::OElement caption;
    shell::FindTemplateElement(t, "caption", caption);
    shell::PlaceLabel(*captionLabel, caption, SkillsUpCaptionStyle);
    captionLabel->SetCaption(core::GetText(SkillsUpCaptionText));
    shell::OElement explanation;
    shell::FindTemplateElement(t, "explanation", explanation);
    shell::PlaceLabel(*explanationLabel, explanation, SkillsUpTextStyle);
    shell::OElement hint;
    shell::FindTemplateElement(t, "hint", hint);
    shell::PlaceLabel(*hintLabel, hint, SkillsUpTextStyle);
    layoutKey = screenWidth * engine::InterfaceIndex;
    layoutWidth_ = screenWidth;
    layoutIndex_ = engine::InterfaceIndex;
    // The form takes the frame's size, so this has to follow the frame's SetElement, and centring
    // has to follow the new size.
    SetBounds(left, top, frame->width, frame->height);
    CenterBySide();
}

void TSkillsUp::FormShow() {
    // 1: laid out again for another width or look. The key alone would miss a change of width in look 0 (its key
    // is 0 for every width) and the first show there (-1 div the width is 0 too).
    const int32_t screenWidth = engine::DisplayState.screenWidth;
    if (screenWidth != layoutWidth_ || engine::InterfaceIndex != layoutIndex_) Layout(screenWidth);
    // 2: the reward's own words when it gave some, else the form's texts.
    if (!rewardText.empty()) {
        const SkillsUpWords words = SplitRewardText(rewardText);
        explanationLabel->SetCaption(words.explanation);
        hintLabel->SetCaption(words.hint);
    } else {
        std::u16string explanation = core::GetText(SkillsUpExplanationText);
        const size_t at = explanation.find(u"%s");
        if (at != std::u16string::npos) {
            // SkillGainAmount still holds the points set last, before the loop below changes it:
            // on the first show, those of the last human added. One figure stands for the whole
            // group.
            const std::string number = std::to_string(SkillsUpShownExperience(SkillGainAmount));
            explanation.replace(at, 2, std::u16string(number.begin(), number.end()));
        }
        explanationLabel->SetCaption(explanation);
        hintLabel->SetCaption(core::GetText(SkillsUpHintText));
    }
    info->Show();
    CurrentInfoPanel = shell::ControlHandle<TInfo>(info);
    panel->current = -1;
    panel->UpdateGrid();
    // Each entry replaces the one before, so the last one is being edited when the form opens.
    // With no entries nothing is taken up.
    for (const std::unique_ptr<TFaceEntry>& entry : panel->entries) {
        info->Clear();
        info->shownObject = world::ObjectAt(entry->object);
        SetCurrent(entry.get());
    }
}

void TSkillsUp::Command(int32_t id) {
    if (id >= SkillButtonCommands[0] && id <= SkillButtonCommands[3]) {
        // The four commands follow each other without a gap: 391 less 389 is skill 2.
        ChooseSkill(id - (SkillButtonCommands[0] - 1));
        return;
    }
    if (id == SkillsUpOkCommand) modalResult = SkillsUpOkCommand;
}

void TSkillsUp::Clear() {
    info->Clear();
    rewardText.clear();
    // No entry, no pending gain: an empty list explains 0.
    SetCurrent(nullptr);
    // Freed only after SetCurrent has dropped currentEntry, which points into this list without
    // owning the entry.
    panel->entries.clear();
    panel->selectedIndices.clear();
    panel->current = -1;
}

void TSkillsUp::AddCharacter(int32_t n, int32_t points) {
    // Numbers outside the table hold no object: left out like any other.
    const world::tclovek* human = world::As<world::tclovek>(world::ObjectAt(n));
    if (human == nullptr) return;
    auto entry = std::make_unique<TFaceEntry>();
    entry->object = n;
    entry->points = points;
    entry->chosenSkill = world::HumanClassType(human);
    panel->entries.push_back(std::move(entry));
    // FormShow's explanation reads this amount before it makes an entry current.
    SkillGainAmount = points;
}

int32_t TSkillsUp::ResultOf(int32_t n) const {
    if (n < 0) return 0;
    for (const std::unique_ptr<TFaceEntry>& entry : panel->entries)
        if (entry->object == n) return entry->chosenSkill;
    return 0;
}

void TSkillsUp::SetCurrent(TFaceEntry* entry) {
    currentEntry = entry;
    SkillGainAmount = 0;
    if (entry == nullptr) return;
    SkillGainAmount = entry->points;
    SkillGainChoice = entry->chosenSkill;
}

void TSkillsUp::ChooseSkill(int32_t k) {
    if (currentEntry == nullptr) return;
    // The entry keeps the choice for ResultOf and for the next time it is made current;
    // SkillGainChoice holds it only while this entry is being edited.
    currentEntry->chosenSkill = k;
    ShowChosenSkill(k);
    SkillGainChoice = k;
    info->ResetLayout();
}

void TSkillsUp::ShowChosenSkill(int32_t k) {
    for (int32_t i = 1; i <= 4; ++i) {
        shell::TDXImageButton* button = info->skillButtons[static_cast<size_t>(i - 1)];
        if (button == nullptr) continue;
        // The array counts from 0 and the skills from 1. The chosen button is down and disabled,
        // so it can't be picked again; a k outside 1..4 leaves the buttons up and enabled.
        button->pressed = i == k;
        button->enabled = i != k;
        button->Invalidate();
    }
}

}  // namespace frontend
