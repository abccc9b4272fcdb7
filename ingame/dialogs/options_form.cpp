/*
 * Builds a modal settings form once, fills it from the program's globals at each show, and writes
 * changes back along two paths. FormCreate makes the controls without size or place, and FormShow
 * calls Layout when the interface look has changed, then loads the current values. A moving
 * volume, gamma or brightness bar goes through BarChanged, which changes the global and the stored
 * setting at once, so Command has to undo these on cancel. Check boxes and speed stay in their
 * controls until Command copies them out on OK. The tables, the enums and the control arrays share
 * one index order.
 */
#include "ingame/dialogs/options_form.h"

#include <string>

#include "core/data_setup.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/drawing_state.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "gameflow/game_end.h"
#include "gameflow/game_tick.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/text.h"
#include "platform/window.h"
#include "render/view_frame.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "sounds/music.h"
#include "sounds/sound_volumes.h"
#include "world/game_state.h"

namespace ingame {

using shell::OElement;
using shell::TDXControl;

namespace {

constexpr std::string_view OptionsTemplate = "Options";

// One row per bar, indexed by OptionBar. The volume rows' maximum of 5000 equals VolumeBarOffset,
// so the bar's full range covers the volumes -5000..0; changing one means changing the other.
struct BarRow {
    const char* name;
    const char* element;
    int32_t maximum;
    int32_t step;
    int32_t labelText;
};
// The bars: name, template element, range 0..maximum, step, the text of the label above it.
constexpr BarRow BarRows[OptionBarCount] = {
    {"Options:|ScVolMusic", "music", 5000, 100, 547},
    {"Options:|ScVolEffects", "effects", 5000, 100, 549},
    {"Options:|ScVolSpeech", "speech", 5000, 100, 548},
    {"Options:|ScGamma", "gamma", 30, 1, 553},
    {"Options:|ScBri", "bri", 60, 1, 554},
    {"Options:|ScSpeed", "speed", 7, 1, 562},
};

struct BoxRow {
    const char* key;
    const char* element;
    // Text number of the caption, resolved once in FormCreate; the hint numbers below are looked
    // up each time a hint is shown.
    int32_t captionText;
    // The hint texts when checked and when not; a graphics switch has one for both.
    int32_t hintOn;
    int32_t hintOff;
};
// Row order must follow OptionBox, and from the fifth row on also the order of world::GameOptions,
// because the form turns one index into the other by subtracting FirstGameOptionBox. For example
// "$Wounded" is row 6 and edits GameOptions[2]; its hint is text 576 when checked and 575 when
// not.
constexpr BoxRow BoxRows[OptionBoxCount] = {
    {"$Sub", "subtitles", 550, 551, 551},
    {"$Ground", "ground", 557, 558, 558},
    {"$Shadow", "shadows", 559, 560, 560},
    {"$Water", "water", 555, 556, 556},
    {"$AutoObj", "automission objectives", 563, 564, 565},
    {"$Hold_Mode", "permanent sg", 566, 567, 568},
    {"$Wounded", "runawaywounded", 574, 576, 575},
    {"$NonSoldiers", "runawaynoncombat", 571, 573, 572},
    {"$Vehicles", "runawayvehicles", 577, 579, 578},
};
// Splits the boxes into two kinds: indices 0..3 edit engine::ExtraOptions through BoxExtraOptions,
// and 4..8 edit world::GameOptions at index - 4.
constexpr int32_t FirstGameOptionBox = static_cast<int32_t>(OptionBox::AutoObjectives);
// The graphics switch each of the first four boxes edits.
constexpr engine::ExtraOption BoxExtraOptions[FirstGameOptionBox] = {engine::EoSubtitles, engine::EoGroundAnimations,
                                                                     engine::EoShadows, engine::EoWaterAnimations};

// The labels: six above the bars, four group captions and the note under the unit options.
constexpr const char* LabelNames[OptionLabelCount] = {
    "GameOptLabelVolMusic", "GameOptLabelVolEffects", "GameOptLabelVolSpeech", "GameOptLabelGamma",
    "GameOptLabelBri",      "GameOptLabelSpeed",      "GameOptLabelMusic",     "GameOptLabelGraf",
    "GameOptLabelGame",     "GameOptLabelUnit",       "GameOptLabelUnit",
};
struct CaptionRow {
    const char* element;
    int32_t text;
};
// Labels 6..9 and their elements.
constexpr CaptionRow GroupCaptions[4] = {{"Soundopts", 546}, {"Graficopts", 552}, {"Gameopts", 561}, {"Unitopts", 569}};
// The last label slot, after six bar labels and four group captions. It has the same name as label
// 9, so the index is what tells the two apart.
constexpr size_t NoteLabel = 10;
constexpr int32_t NoteText = 570;

// The gap between a bar label's lower edge and its bar, and the Alien look's gap and shift to the right.
constexpr int32_t BarLabelGap = 5;
constexpr int32_t AlienBarLabelGap = 1;
constexpr int32_t AlienBarLabelShift = 5;
// A label colour of none: the text is drawn without its shadow.
constexpr int32_t NoShadow = -1;

OElement Element(std::string_view name, bool measure) {
    OElement element;
    shell::FindTemplateElement(OptionsTemplate, name, element);
    if (measure) shell::MeasureTemplateElement(element, true);
    return element;
}

bool AlienLook() {
    std::string side;
    shell::GetInterfaceSide(side);
    return side == "Alien";
}

// A label in the font and colour of an element, at its place and width.
void StyleLabel(shell::TDXLabel* label, const OElement& element) {
    // The label's present colour goes in as the starting value, so it stays as it is if
    // GetColorFont supplies no other.
    int32_t colour = label->textColor;
    label->canvas->font = engine::GetColorFont(element.colourName, colour);
    label->textColor = colour;
    label->highlightColor = shell::GetUIColor(element.colourName + " hi-light");
    label->outlineColor = shell::GetUIColor(element.colourName + " outline");
}

// Gives 0 for a label without a font. Call it after StyleLabel, which is what sets the font.
int32_t LineHeightOf(const shell::TDXLabel* label) {
    return label->canvas->font ? label->canvas->font->lineHeight : 0;
}

// The volume as the bar shows it, and back.
int32_t VolumeToBar(int32_t volume) {
    // Shifts -5000..0 to 0..5000: a volume of -1200 stands at bar position 3800, and
    // BarToVolume(3800) gives -1200 again.
    return volume + VolumeBarOffset;
}
int32_t BarToVolume(int32_t position) {
    return position - VolumeBarOffset;
}

}  // namespace

// Creates the controls with empty bounds; their real places come from Layout at the first
// FormShow. The handlers capture the index by value, so each bar reports its own OptionBar.
void TOptiony::FormCreate() {
    frame = TDXControl::Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Options:|wind");
    for (int32_t i = 0; i < OptionBarCount; ++i) {
        const BarRow& row = BarRows[i];
        auto* bar = TDXControl::Create<shell::TDXImageScrollBar>(this, 0, 0, 0, 0, row.name);
        bar->minimum = 0;
        bar->maximum = row.maximum;
        bar->step = row.step;
        bar->onChange = [this, i](shell::TDXImageScrollBar*) { BarChanged(static_cast<OptionBar>(i)); };
        bars[static_cast<size_t>(i)] = bar;
    }
    for (int32_t i = 0; i < OptionBoxCount; ++i) {
        const BoxRow& row = BoxRows[i];
        auto* box = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "Options:|",
                                                               core::GetText(row.captionText), row.key);
        // Only the game options need a handler: their hint differs between checked and unchecked
        // and must be refreshed on a click. The graphics switches show the same hint in both
        // states.
        if (i >= FirstGameOptionBox) box->onChange = [this](shell::TDXImageCheckbox*) { GameOptionChanged(); };
        boxes[static_cast<size_t>(i)] = box;
    }
    okButton = TDXControl::Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0, "Options:|" + platform::Utf16ToUtf8(core::GetText(OkText)) + "$1");
    // The text number of the caption also serves as the command id, and Command later stores the
    // same number as modalResult.
    okButton->SetCommandId(OkText);
    cancelButton = TDXControl::Create<shell::TDXImageButton>(
        this, 0, 0, 0, 0, "Options:|" + platform::Utf16ToUtf8(core::GetText(CancelText)) + "$2");
    cancelButton->SetCommandId(CancelText);
    cancelButton->escapeFlag = true;
    for (size_t i = 0; i < labels.size(); ++i) {
        auto* label = TDXControl::Create<shell::TDXLabel>(this, 0, 0, 0, 0, LabelNames[i]);
        label->autoColor = false;
        labels[i] = label;
    }
    mousePreview = [this](shell::TDXEvent& event) {
        // The event is stored before ShowBoxHint runs, since that reads the position from
        // lastEvent. GameOptionChanged uses the stored position later as well. Event kinds above
        // EventMouseMove are remembered but start no hint.
        lastEvent = event;
        hasLastEvent = true;
        if (event.kind <= shell::EventMouseMove) ShowBoxHint();
        return false;
    };
    // No look has been laid out yet; -1 differs from any index from 0 up, so the first FormShow
    // runs Layout.
    lastLayoutIndex = -1;
}

// Places every control from the template of the current look. The bars come before their labels,
// because a bar label has no element of its own for its place and is positioned from the bar's
// bounds.
void TOptiony::Layout() {
    frame->SetElement(Element("window", false), true);
    okButton->SetElement(Element("ok", false), true);
    cancelButton->SetElement(Element("cancel", false), true);
    for (size_t i = 0; i < bars.size(); ++i) bars[i]->SetElement(Element(BarRows[i].element, false), 0);
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetElement(Element(BoxRows[i].element, false), true);

    const bool alien = AlienLook();
    const OElement scrollText = Element("scrolltext", false);
    for (size_t i = 0; i < bars.size(); ++i) {
        shell::TDXLabel* label = labels[i];
        // Styling comes first because the line height used for the bounds depends on the font set
        // here.
        StyleLabel(label, scrollText);
        const shell::TDXImageScrollBar* bar = bars[i];
        const int32_t lineHeight = LineHeightOf(label);
        const int32_t gap = alien ? AlienBarLabelGap : BarLabelGap;
        const int32_t shift = alien ? AlienBarLabelShift : 0;
        // The label's lower edge ends `gap` above the bar. With a bar top of 100 and a line height
        // of 12 the label starts at 100 - 5 - 12 = 83, or at 87 in the Alien look, which also
        // moves it 5 to the right.
        label->SetBounds(bar->left + shift, bar->top - gap - lineHeight, bar->width, lineHeight);
        label->SetCaption(core::GetText(BarRows[i].labelText));
    }
    for (size_t i = 0; i < std::size(GroupCaptions); ++i) {
        // Group captions follow the bar labels, so caption i is label 6 + i.
        shell::TDXLabel* label = labels[bars.size() + i];
        const OElement element = Element(GroupCaptions[i].element, false);
        StyleLabel(label, element);
        // The height is raised to one full text line when the element is lower: an element height
        // of 8 with a line height of 12 gives 12.
        label->SetBounds(element.x, element.y, element.width, std::max(element.height, LineHeightOf(label)));
        label->SetCaption(core::GetText(GroupCaptions[i].text));
    }
    shell::TDXLabel* note = labels[NoteLabel];
    const OElement noteElement = Element("unitlabel", false);
    StyleLabel(note, noteElement);
    if (engine::InterfaceIndex == 0) note->highlightColor = NoShadow;
    note->textFlags = shell::WordWrapFlag;
    note->SetBounds(noteElement.x, noteElement.y, noteElement.width, LineHeightOf(note));
    note->SetCaption(u"");
    note->SetCaption(core::GetText(NoteText));
}

// Loads the controls from the live values and remembers what Cancel must restore. `ready` stays
// off until the end, so that handlers run by these assignments play no test sound and show no
// hint.
void TOptiony::FormShow() {
    // 1
    ready = false;
    // Both values are saved before either bar moves: BarChanged copies the positions of both bars
    // into GammaSettings, so a change of the first bar could overwrite the brightness before it
    // was read.
    shownGamma = shell::GammaSettings.gamma;
    shownBrightness = shell::GammaSettings.brightness;
    Bar(OptionBar::Gamma)->SetPosition(shownGamma);
    Bar(OptionBar::Brightness)->SetPosition(shownBrightness);
    // 2
    if (engine::InterfaceIndex != lastLayoutIndex) {
        Layout();
        lastLayoutIndex = engine::InterfaceIndex;
    }
    // 3
    SetBounds(left, top, frame->width, frame->height);
    // A multiplayer game keeps running behind the form, and for the same case the speed bar below
    // is disabled.
    if (!world::MultiplayerGame) engine::GamePaused = true;
    // 4
    Bar(OptionBar::Music)->SetPosition(VolumeToBar(engine::MusicVolume));
    Bar(OptionBar::Effects)->SetPosition(VolumeToBar(engine::EffectsVolume));
    Bar(OptionBar::Speech)->SetPosition(VolumeToBar(engine::SpeechVolume));
    Bar(OptionBar::Speed)->SetPosition(world::GameSpeedIndex);
    Bar(OptionBar::Speed)->enabled = !world::MultiplayerGame;
    shownMusicVolume = engine::MusicVolume;
    shownEffectsVolume = engine::EffectsVolume;
    shownSpeechVolume = engine::SpeechVolume;
    shownSpeed = world::GameSpeedIndex;
    // The boxes are loaded afresh at each show, which is why Cancel need not reset them.
    for (int32_t i = 0; i < FirstGameOptionBox; ++i)
        boxes[static_cast<size_t>(i)]->SetChecked(engine::ExtraOptions[BoxExtraOptions[i]] != 0);
    for (int32_t i = FirstGameOptionBox; i < OptionBoxCount; ++i)
        boxes[static_cast<size_t>(i)]->SetChecked(world::GameOptions[static_cast<size_t>(i - FirstGameOptionBox)] != 0);
    CenterBySide();
    ready = true;
}

void TOptiony::KeyDown(int32_t key, int32_t /*shift*/) {
    if (key == platform::VkEscape) Command(CancelText);
}

// Ends the form with OK or Cancel; any other id leaves both the settings and modalResult
// untouched.
void TOptiony::Command(int32_t id) {
    if (id == OkText) {
        for (int32_t i = 0; i < FirstGameOptionBox; ++i)
            engine::ExtraOptions[BoxExtraOptions[i]] = boxes[static_cast<size_t>(i)]->checked ? 1 : 0;
        const int32_t speed = Bar(OptionBar::Speed)->position;
        // The bar's range starts at 0 but a speed index runs from 1 to 7, so position 0 keeps the
        // speed as it was.
        if (speed >= 1 && speed <= 7) world::GameSpeedIndex = speed;
        for (int32_t i = FirstGameOptionBox; i < OptionBoxCount; ++i)
            world::GameOptions[static_cast<size_t>(i - FirstGameOptionBox)] = boxes[static_cast<size_t>(i)]->checked;
        // The save and apply calls take no arguments, so the globals must hold the new values
        // before this point.
        render::SaveExtraOptions();
        flow::SaveGameOptions();
        flow::ApplyGameOptions();
        modalResult = OkText;
    } else if (id == CancelText) {
        // The volumes are put back directly and not through their bars: `ready` is still on here,
        // and a moved effects or speech bar would play the test sound. The bars themselves catch
        // up at the next FormShow.
        engine::MusicVolume = shownMusicVolume;
        engine::EffectsVolume = shownEffectsVolume;
        engine::SpeechVolume = shownSpeechVolume;
        // The volumes are read from the settings only at start-up: the ones the player kept by cancelling are
        // written back, or the next start would play the rejected ones.
        core::TRegTree& settings = core::ProgramSettings();
        settings.WriteInt(engine::MusicVolumeSetting, shownMusicVolume);
        settings.WriteInt(engine::EffectsVolumeSetting, shownEffectsVolume);
        settings.WriteInt(engine::SpeechVolumeSetting, shownSpeechVolume);
        engine::ApplyMusicVolume();
        // Gamma and brightness are restored by way of the bars, relying on onChange to reach
        // BarChanged, which sets the ramp and rewrites the profile. While the gamma bar moves, the
        // brightness bar may still hold the rejected value; moving it next settles the pair.
        Bar(OptionBar::Gamma)->SetPosition(shownGamma);
        Bar(OptionBar::Brightness)->SetPosition(shownBrightness);
        // Only the bar goes back; GameSpeedIndex is not changed before OK.
        Bar(OptionBar::Speed)->SetPosition(shownSpeed);
        okButton->hot = cancelButton->hot = false;
        modalResult = CancelText;
    }
}

// Applies the new position of one bar at once. Volumes go to the program settings, gamma and
// brightness to the profile settings. Only the test sounds depend on `ready`; the values are
// stored during FormShow too.
void TOptiony::BarChanged(OptionBar which) {
    const int32_t position = Bar(which)->position;
    core::TRegTree& settings = core::ProgramSettings();
    switch (which) {
        case OptionBar::Music:
            engine::MusicVolume = BarToVolume(position);
            settings.WriteInt(engine::MusicVolumeSetting, engine::MusicVolume);
            engine::ApplyMusicVolume();
            break;
        case OptionBar::Effects:
            engine::EffectsVolume = BarToVolume(position);
            settings.WriteInt(engine::EffectsVolumeSetting, engine::EffectsVolume);
            if (ready) PlayTestSound(EffectsTestSound, engine::EffectsVolume);
            break;
        case OptionBar::Speech:
            engine::SpeechVolume = BarToVolume(position);
            settings.WriteInt(engine::SpeechVolumeSetting, engine::SpeechVolume);
            if (ready) {
                PlayTestSound("Dialogs" + core::VideoFolderSuffix() + std::string(SpeechTestSoundFile),
                              engine::SpeechVolume);
            }
            break;
        case OptionBar::Gamma:
        case OptionBar::Brightness:
        case OptionBar::Speed: {
            // The ramp needs both values, so both bars are read whichever of them moved. A move of
            // the speed bar also lands here and just sets the same pair again, as the speed itself
            // waits for OK.
            shell::GammaSettings.gamma = Bar(OptionBar::Gamma)->position;
            shell::GammaSettings.brightness = Bar(OptionBar::Brightness)->position;
            shell::SetGammaRamp(shell::GammaSettings.brightness, shell::GammaSettings.gamma);
            core::TRegTree& profile = core::ProfileSettings();
            profile.WriteInt("Gamma", shell::GammaSettings.gamma);
            profile.WriteInt("Brightness", shell::GammaSettings.brightness);
            break;
        }
    }
}

// While the last test sound is still playing, only its volume changes, so dragging a bar does not
// start a new sound at every step. The id is shared: a speech bar moved during the effects sound
// adjusts that one, and `sound` is not used. A new sound starts once the old one has ended.
void TOptiony::PlayTestSound(std::string_view sound, int32_t volume) {
    engine::SoundCalls& calls = engine::CurrentSoundCalls();
    if (testSoundId != 0 && calls.IsPlaying(testSoundId)) {
        calls.SetVolume(testSoundId, volume);
    } else {
        testSoundId = calls.Play(sound, false, volume, false);
    }
}

// Returns the first visible box containing the point, or null. Right and lower edges are
// exclusive: a box at left 10 with width 20 covers x 10..29. Disabled boxes are returned too, and
// ShowBoxHint sorts them out.
shell::TDXImageCheckbox* TOptiony::BoxAt(int32_t x, int32_t y) const {
    for (shell::TDXImageCheckbox* box : boxes) {
        if (!box->visible) continue;
        if (x >= box->left && x < box->left + box->width && y >= box->top && y < box->top + box->height) return box;
    }
    return nullptr;
}

void TOptiony::ShowBoxHint() {
    shell::TDXImageCheckbox* box = BoxAt(lastEvent.x, lastEvent.y);
    // Null when there is no floating hint or when it is of another type; a hint of another type is
    // not hidden by the branches below.
    auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
    if (!box || !box->enabled) {
        if (hint) shell::HideFloatingHint();
        return;
    }
    size_t index = 0;
    while (boxes[index] != box) ++index;
    const BoxRow& row = BoxRows[index];
    const std::u16string text = core::GetText(box->checked ? row.hintOn : row.hintOff);
    // An unchanged hint is left alone, so further mouse moves over the same box do not start it
    // over. The text is compared as well as the owner, since a click can change the text while the
    // box stays the same.
    if (hint && hint->owner.Get() == box && hint->text == text) return;
    if (hint) shell::HideFloatingHint();
    shell::ShowDelayedHint(box, text);
}

void TOptiony::GameOptionChanged() {
    // Skips the changes made by FormShow itself, and any change before the first mouse event, when
    // lastEvent holds no position to look up.
    if (!ready || !hasLastEvent) return;
    // The hint of the new state comes at once: the remembered event is handled again as a press.
    shell::HideFloatingHint();
    lastEvent.kind = shell::EventLeftDown;
    ShowBoxHint();
}

}  // namespace ingame
