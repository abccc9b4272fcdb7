/*
 * Builds the medal screen and runs its show. FormCreate makes the children that stay, FormShow
 * calls Layout for the rest when the interface index has changed and puts each medal back to its
 * start, and Tick then sets the gained medals growing in turn. A panel's frameRate is the signal
 * they share: Tick raises it to start growth and takes 0 to mean that the panel stands still. What
 * was gained comes through the result pointer, which ShowVictory sets before the form opens and
 * clears afterwards.
 */
#include "frontend/victory_form.h"

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/sound_calls.h"
#include "engine/surf.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/anim_panel.h"
#include "shell/dx_widgets.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/template_label.h"

namespace frontend {

using shell::TDXControl;

namespace {

// The caption style of the title and the information line (centred, word-wrapped) and of the fixed caption.
constexpr uint16_t WrappedCentred = 20;
constexpr uint16_t Centred = 16;
constexpr int32_t KeyColour = 255;

}  // namespace

int32_t MedalFrameCount(std::string_view sideFolder) {
    if (sideFolder == "Amer") return 9;
    if (sideFolder == "Rus") return 12;
    return 0;
}

// The offset is added to the pad element's position, not to the plate's own bounds. With the pad
// at (50, 40), medal 4 of "Amer" stands at (160, 210). A medal number outside 1..4 gives (0, 0)
// rather than reading past the table.
MedalOffset MedalPlace(std::string_view sideFolder, int32_t medal) {
    static constexpr MedalOffset Amer[4] = {{0, 0}, {115, 0}, {200, 0}, {110, 170}};
    static constexpr MedalOffset Rus[4] = {{0, 0}, {111, 0}, {228, 0}, {111, 133}};
    if (medal < 1 || medal > 4) return {};
    if (sideFolder == "Amer") return Amer[medal - 1];
    if (sideFolder == "Rus") return Rus[medal - 1];
    return {};
}

void TVictoryForm::FormCreate() {
    windowFrame = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, VictoryTemplate);
    auto makeLabel = [this](const char* labelName) {
        auto* label = Create<shell::TDXLabel>(this, 0, 0, 0, 0, labelName);
        label->autoColor = false;
        return label;
    };
    mainLabel = makeLabel("LabMain");
    infoLabel = makeLabel("LabInfo");
    captionLabel = makeLabel("VicInfo");
    for (size_t i = 0; i < medalSounds.size(); ++i) medalSounds[i] = MedalSounds[i];
    // No look is built yet, so the first FormShow runs Layout, which makes the plate, the medals
    // and the OK button.
    builtForInterface = -1;
}

// Without a result nothing counts as gained. The medal number must be 1..4, as it indexes the
// array unchecked.
bool TVictoryForm::Gained(int32_t medal) const {
    return result && result->medalGained[static_cast<size_t>(medal - 1)] != 0;
}

// A gained medal that still waits for its turn has frame rate 0 too, so medalStarted tells it from
// one that has finished growing.
bool TVictoryForm::MedalFinished(int32_t medal) const {
    const shell::TDXAnimPanel* panel = medals[static_cast<size_t>(medal - 1)];
    if (!panel || panel->frameRate != 0) return false;
    return !Gained(medal) || medalStarted[static_cast<size_t>(medal - 1)];
}

// Runs again for each change of look, so the children that depend on the side folder are destroyed
// and made anew, while the frame and the labels from FormCreate are only placed again.
void TVictoryForm::Layout(const std::string& sideFolder) {
    // 1.1
    if (plate) plate->Destroy();
    plate = Create<shell::TDXImage>(this, 0, 0, 0, 0, "Ped");
    plate->LoadImage(sideFolder + "\\Victory\\pad.tga", KeyColour);
    // 1.2
    for (size_t i = 0; i < medals.size(); ++i) {
        if (medals[i]) medals[i]->Destroy();
        const std::string number = std::to_string(i + 1);
        shell::TDXAnimPanel* panel = Create<shell::TDXAnimPanel>(this, 0, 0, 0, 0, "Med" + number);
        // LoadFrames takes no arguments, so the count, key and file prefix are set on the panel
        // before it. Medal 2 of "Rus" gets 12 frames and the prefix "Rus\Victory\m2".
        panel->frameCount = MedalFrameCount(sideFolder);
        panel->currentFrame = 0;
        panel->stopAtEnd = true;
        panel->colourKey = KeyColour;
        panel->filePrefix = sideFolder + "\\Victory\\m" + number;
        panel->LoadFrames();
        panel->Hide();
        medals[i] = panel;
    }
    // 1.3
    shell::FindTemplateElement(VictoryTemplate, "window", windowElement);
    shell::MeasureTemplateElement(windowElement, true);
    shell::FindTemplateElement(VictoryTemplate, "pad", padElement);
    shell::FindTemplateElement(VictoryTemplate, "ok", okElement);
    shell::FindTemplateElement(VictoryTemplate, "label", labelElement);
    shell::FindTemplateElement(VictoryTemplate, "hint", hintElement);
    shell::FindTemplateElement(VictoryTemplate, "victory", victoryElement);
    // 1.4 - 1.6
    shell::PlaceLabel(*mainLabel, labelElement, WrappedCentred);
    mainLabel->SetCaption(result ? result->title : std::u16string());
    shell::PlaceLabel(*infoLabel, hintElement, WrappedCentred);
    infoLabel->SetCaption(u"");
    shell::PlaceLabel(*captionLabel, victoryElement, Centred);
    captionLabel->SetCaption(core::GetText(VictoryCaptionText));
    // 1.7
    windowFrame->SetElement(windowElement, false);
    // The form takes its size from the frame, so this must follow SetElement, and centring must
    // follow the new size.
    SetBounds(left, top, windowFrame->width, windowFrame->height);
    CenterBySide();
    // 1.8
    int32_t plateWidth = 0, plateHeight = 0;
    // When the picture can't be activated the plate gets size 0 x 0; the medals keep their places,
    // which come from the pad element.
    if (plate->picture && plate->picture->Activate()) {
        plateWidth = plate->picture->width;
        plateHeight = plate->picture->height;
    }
    plate->SetBounds(padElement.x, padElement.y, plateWidth, plateHeight);
    // 1.9
    if (okButton) okButton->Destroy();
    okButton = Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0,
        std::string(VictoryTemplate) + ":|" + platform::Utf16ToUtf8(core::GetText(VictoryOkCommand)) + "$1");
    okButton->SetCommandId(VictoryOkCommand);
    okButton->SetElement(okElement, true);
    // 1.10
    builtForInterface = engine::InterfaceIndex;
}

// Prepares one show. Medals left over from an earlier show are reset here, since Layout is skipped
// while the look stays the same.
void TVictoryForm::FormShow() {
    std::string sideFolder;
    shell::GetInterfaceSide(sideFolder);
    // 1
    if (engine::InterfaceIndex != builtForInterface) {
        Layout(sideFolder);
    } else {
        mainLabel->SetCaption(result ? result->title : std::u16string());
    }
    // 2
    for (int32_t i = 1; i <= 4; ++i) {
        shell::TDXAnimPanel* panel = medals[static_cast<size_t>(i - 1)];
        const MedalOffset offset = MedalPlace(sideFolder, i);
        panel->SetBounds(padElement.x + offset.x, padElement.y + offset.y, panel->width, panel->height);
        panel->PrepareFrames();
        panel->frameRate = 0;
        // A gained medal starts at its first frame and is visible at once; one not gained is put
        // at its end and hidden.
        if (Gained(i)) {
            panel->Rewind();
        } else {
            panel->GoToEnd();
        }
        panel->SetVisible(Gained(i));
        medalStarted[static_cast<size_t>(i - 1)] = false;
    }
    // 3
    lastGainedMedal = 1;
    for (int32_t i = 1; i <= 4; ++i)
        if (Gained(i)) lastGainedMedal = i;
    infoLabel->SetCaption(u"");
    // 4
    okButton->Hide();
}

// Goes through the medals in order and stops at the first that is still growing, so a later one
// waits for it. With medals 1 and 3 gained and both lines filled, medal 1 starts on the first
// Tick, medal 2 is passed over, and medal 3 starts on the first Tick that finds medal 1 at rate 0.
void TVictoryForm::Tick() {
    int32_t finishedUpTo = 0;
    for (int32_t i = 1; i <= 4; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        shell::TDXAnimPanel* panel = medals[k];
        if (!panel) return;
        if (panel->frameRate != 0) break;
        if (Gained(i) && !medalStarted[k] && finishedUpTo < i) {
            medalStarted[k] = true;
            // A medal without frames has nothing to grow: it is done at once, or OK would never come.
            if (panel->frameCount > 0) panel->frameRate = MedalFrameRate;
            engine::CurrentSoundCalls().Play(medalSounds[k], false, 0, false);
            const std::u16string& line = result->medalLines[k];
            infoLabel->SetCaption(line);
            // A medal with a line of its own ends the round, so that the line can be read while it
            // grows. One with an empty line lets the next gained medal start in the same Tick.
            if (!line.empty()) break;
            continue;
        }
        if (Gained(i) && medalStarted[k]) finishedUpTo = i;
    }
    if (!okButton || okButton->visible) return;
    // False while the last gained medal waits or grows, so OK can't appear between two medals.
    if (MedalFinished(lastGainedMedal)) okButton->Show();
}

bool TVictoryForm::HandleEvent(shell::TDXEvent& event) {
    if (event.kind == shell::EventMouseMove && medals[0] && MedalFinished(lastGainedMedal)) {
        infoLabel->SetCaption(u"");
        int32_t under = 0;
        for (int32_t i = 1; i <= 4; ++i) {
            const shell::TDXAnimPanel* p = medals[static_cast<size_t>(i - 1)];
            // There is no break: where medals overlap, the one with the highest number wins.
            if (shell::PtInBounds(event.x, event.y, p->left, p->top, p->width, p->height)) under = i;
        }
        if (under > 0 && result) {
            for (int32_t i = under; i <= 4; ++i) {
                const std::u16string& line = result->medalLines[static_cast<size_t>(i - 1)];
                if (line.empty()) continue;
                infoLabel->SetCaption(line);
                break;
            }
        }
    }
    return TDXForm::HandleEvent(event);
}

void TVictoryForm::KeyDown(int32_t key, int32_t /*shift*/) {
    // Esc works from the start, before the OK button is shown.
    if (key == platform::VkEscape) modalResult = -1;
}

void TVictoryForm::Command(int32_t id) {
    if (id == VictoryOkCommand) modalResult = VictoryOkCommand;
}

void ShowVictory(TVictoryForm& form, const zorl::TMissionResult& result) {
    // Set before ShowModal because FormShow already reads it. The form keeps only the pointer, so
    // it is cleared before the caller's result can go away.
    form.result = &result;
    form.ShowModal();
    form.result = nullptr;
}

}  // namespace frontend
