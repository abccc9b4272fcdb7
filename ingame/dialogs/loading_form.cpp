/*
 * Runs the screen shown while a mission is prepared, and the pause box. The caller sets
 * pictureName after FormCreate, which clears it, and before FormShow, which picks the background
 * and places the phase line and progress bar for the screen size. SetMissionInfo fills the three
 * text labels, and LoadingPhase changes the phase line from outside through the global handle to
 * the form created last. The pause box toggles the engine's pause flag and takes its own
 * visibility from it.
 */
#include "ingame/dialogs/loading_form.h"

#include <utility>

#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/path_services.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/sound_calls.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "platform/window.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"

namespace ingame {

using shell::TDXControl;
using shell::TDXLabel;

namespace {

// The phase line stands this far above the screen's lower edge, the progress bar this far above it.
constexpr int32_t PhaseLineRise = 50;
constexpr int32_t ProgressBarGap = 10;

// Set at the end of FormCreate and tested for null by LoadingPhase, so loaders may report phases
// when no form exists.
shell::ControlHandle<TLoadingForm> gLoadingForm;
// May be empty. It is tested before use because calling an empty std::function throws.
DebriefMissionNameHook gDebriefMissionName;

// The phase line's font by screen width; none for the other widths.
const char* PhaseFontColour(int32_t screenWidth) {
    // On a null result FormShow leaves the phase line's font and colour as they are.
    switch (screenWidth) {
        case 640: return "novej font 640 text";
        case 800: return "novej font 800 text";
        case 1024: return "novej font 1024 text";
        default: return nullptr;
    }
}

// Takes the element's font, colour, left, top and width.
void PlaceLabel(TDXLabel* label, const std::string& templateName, const char* elementName) {
    shell::OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    // Without a matching element the label keeps its font, colour and place.
    if (element.elementName != elementName) return;
    int32_t colour = label->textColor;
    label->canvas->font = engine::GetColorFont(element.colourName, colour);
    label->textColor = colour;
    // The template's height is not used; the label keeps its own.
    label->SetBounds(element.x, element.y, element.width, label->height);
}

// The blank in between means the label's caption differs when the text arrives, even if the same
// text was already shown.
void SetText(TDXLabel* label, const std::u16string& text) {
    label->SetCaption(u" ");
    label->SetCaption(text);
}

}  // namespace

std::string FirstLoadingPicture(int32_t screenWidth) {
    if (screenWidth == 1024) return "Loading.tga";
    if (screenWidth == 800) return "Loading1a.tga";
    return "Loading2.tga";
}

// Width 1024 and "Am05" give "LoadImgs\1024\Am05.tga". The name goes into the path as it is, so
// FormShow checks it beforehand.
std::string MissionLoadingPicture(int32_t screenWidth, std::string_view pictureName) {
    const std::string folder = "LoadImgs\\" + std::to_string(screenWidth) + "\\";
    if (pictureName.empty()) return folder + std::string(GenericLoadingPicture);
    return folder + std::string(pictureName) + ".tga";
}

// --- TLoadingForm ---

TLoadingForm::~TLoadingForm() = default;

void TLoadingForm::FormCreate() {
    // The loading screen is the game's: shown from a menu, it switches the display to the game's size first, so that
    // the start lays the game screen out for the size it plays in.
    requiredScreenMode = shell::ScreenModeGame;
    background = TDXControl::Create<shell::TDXImage>(this, 0, 0, 0, 0, "LoadingBkIm");
    phaseLabel = TDXControl::Create<TDXLabel>(this, 0, 0, 0, 0, "PhaseLabel");
    phaseLabel->textFlags = engine::TextCentre;
    phaseLabel->colorNamePrefix = "Loading ";
    phaseLabel->Realign();
    auto makeInfoLabel = [this](const char* labelName) {
        auto* label = TDXControl::Create<TDXLabel>(this, 0, 0, 0, 0, labelName);
        // Font and colour come from PlaceLabel when SetMissionInfo runs, not from the label's own
        // choice.
        label->autoColor = false;
        label->textFlags = shell::WordWrapFlag;
        return label;
    };
    nameLabel = makeInfoLabel("Lname");
    coordinateLabel = makeInfoLabel("Lcoord");
    briefingLabel = makeInfoLabel("Lbrief");
    progress = TDXControl::Create<shell::TDXLoadProgress>(this, 0, 0, 0, 0, "LoadProgress");
    pictureName.clear();
    // Comes last, so that LoadingPhase finds the phase label already made once the handle points
    // here.
    gLoadingForm = shell::ControlHandle<TLoadingForm>(this);
}

void TLoadingForm::FormShow() {
    // 1
    shell::SetMusicMode(true);
    engine::CurrentSoundCalls().StopAll();
    // 2
    const int32_t w = engine::DisplayState.screenWidth;
    const int32_t h = engine::DisplayState.screenHeight;
    SetBounds(0, 0, w, h);
    background->SetBounds(0, 0, w, h);
    // 3
    if (!background->loaded) background->LoadImage(FirstLoadingPicture(w), -1);
    // 4: a multiplayer map's name comes from the host and must stay inside the pack.
    if (!pictureName.empty() && !core::IsSafeDataName(pictureName)) {
        core::WriteDevLog(core::LogGrError, "Loading picture name refused: " + pictureName);
    } else {
        const std::string file = MissionLoadingPicture(w, pictureName);
        // A picture the pack does not hold is skipped, and the background keeps the one it has. An
        // empty name is allowed and leads to the generic picture.
        if (core::GamePakHasEntry(engine::ResolveImagePath(file))) background->LoadImage(file, -1);
    }
    // 5
    phaseLabel->SetBounds(0, h - PhaseLineRise, w, phaseLabel->height);
    if (const char* colourName = PhaseFontColour(w)) {
        int32_t colour = phaseLabel->textColor;
        phaseLabel->canvas->font = engine::GetColorFont(colourName, colour);
        phaseLabel->textColor = colour;
    }
    // 6
    int32_t barWidth = 0, barHeight = 0;
    // The bar takes the size of its own picture, or zero if that cannot be activated. On a 1024 by
    // 768 screen a 400 by 20 bar stands at left 312, top 738, so its lower edge is 10 above the
    // screen's.
    if (progress->surface && progress->surface->Activate()) {
        barWidth = progress->surface->width;
        barHeight = progress->surface->height;
    }
    progress->SetBounds((w - barWidth) / 2, h - ProgressBarGap - barHeight, barWidth, barHeight);
    progress->Hide();
    shell::FlushFrames();
}

void TLoadingForm::SetMissionInfo(const std::u16string& missionName, const std::u16string& coordinate,
                                  const std::u16string& briefing) {
    // The template depends on the interface index: index 2 reads "2_Loading".
    const std::string templateName = std::to_string(engine::InterfaceIndex) + "_Loading";
    PlaceLabel(nameLabel, templateName, "name");
    PlaceLabel(coordinateLabel, templateName, "coordinate");
    PlaceLabel(briefingLabel, templateName, "briefing");
    SetText(nameLabel, missionName);
    SetText(coordinateLabel, coordinate);
    SetText(briefingLabel, briefing);
    if (gDebriefMissionName) gDebriefMissionName(missionName);
}

void LoadingPhase(int32_t textNumber) {
    TLoadingForm* form = gLoadingForm.Get();
    if (form == nullptr) return;
    // Number 0 empties the line without a look into the text table.
    form->phaseLabel->SetCaption(textNumber == 0 ? std::u16string() : core::GetText(textNumber));
    shell::FlushFrames();
    form->BringToFront();
}

// Returning the old hook lets a caller put it back later; passing an empty one switches the report
// off.
DebriefMissionNameHook SetDebriefMissionNameHook(DebriefMissionNameHook hook) {
    return std::exchange(gDebriefMissionName, std::move(hook));
}

// --- TPauseForm ---

void TPauseForm::FormCreate() {
    SetBounds(0, 0, Width, Height);
    // Centring needs the size, so it follows SetBounds.
    CenterOnScreen();
    statusLabel = TDXControl::Create<TDXLabel>(this, 0, 0, Width, Height, "PauseFormStatusLabel");
    statusLabel->textFlags = engine::TextCentre;
    statusLabel->SetCaption(u"Paused");
}

void TPauseForm::KeyDown(int32_t key, int32_t /*shift*/) {
    if (key != platform::VkSpace) return;
    // The flag is flipped first and the box then follows it, so the two agree even if something
    // else changed the flag. Keys other than Space return above without being marked as handled.
    engine::GamePaused = !engine::GamePaused;
    SetVisible(engine::GamePaused);
    shell::KeyHandled = true;
}

}  // namespace ingame
