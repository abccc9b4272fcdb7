/*
 * Runs two lobby panels: one where the host picks a map folder and a variant and the map's picture
 * and description are shown, the other a set of option lists that change with the map. A pick in
 * the map panel is sent to the host as one text, folder and variant joined by a backslash;
 * FollowMapText goes the other way and sets the lists from such a text without sending it back.
 * The option panel makes its labels and lists once, hidden, and PlaceOptions then fills, places
 * and shows the ones a map uses, so MakeControls has to run before it. In both panels the lists
 * show display names, and entries are matched to their data by index.
 */
#include "net/lobby_map_options.h"

#include <algorithm>
#include <string>

#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/font.h"
#include "engine/surf.h"
#include "net/lobby_form.h"
#include "net/multi.h"
#include "net/multiplayer_screens.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/floating_hint.h"
#include "shell/image_compound.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "world/character_names.h"

namespace net {

namespace {

using shell::OElement;

OElement PanelElement(std::string_view templateName, std::string_view elementName) {
    OElement element;
    shell::FindTemplateElement(templateName, elementName, element);
    return element;
}

std::u16string ShownName(const std::u16string& id) {
    return world::MultiDescText(platform::Utf16ToUtf8(id));
}

// Folds only A to Z, so "Arena" equals "ARENA" while accented letters must match exactly. The
// sizes are compared first because std::equal is given no end for b.
bool SameFolded(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// An entry outside the list (a default the file gives past its items) selects nothing.
void SelectEntry(shell::TDXImageComboBox* combo, int32_t entry) {
    const auto& items = combo->listBox->items;
    // Any bad index becomes -1, which clears the text too. The list box's selection and the
    // combo's chosenIndex are set together so the two never disagree here.
    if (entry < 0 || entry >= static_cast<int32_t>(items.size())) entry = -1;
    combo->listBox->selection = entry;
    combo->chosenIndex = entry;
    combo->SetText(entry >= 0 ? platform::Utf16ToUtf8(items[static_cast<size_t>(entry)]) : std::string());
}

void SendMapText(const std::u16string& text) {
    std::u16string sent = text;
    // The cut counts UTF-16 units and is made on a copy, so the caller's text stays whole.
    if (sent.size() > MapTextLimit) sent.resize(MapTextLimit);
    Multi().SetLobbyValue(MapField, 0, sent);
}

}  // namespace

// --- TMMapGame ---

TMMapGame::~TMMapGame() = default;

void TMMapGame::Init() {
    TDXControl::Init();
    // 1.
    for (int32_t i = 0; i < 2; ++i) {
        shell::TDXLabel* note =
            Create<shell::TDXLabel>(this, 0, 0, 0, 0, "MapGame DescriptionOH" + std::to_string(i + 1));
        note->autoColor = false;
        // A note wider than its place wraps there, each line centred, rather than running past the panel.
        shell::PlaceLabel(*note, PanelElement("MapGame", i == 0 ? "hint1" : "hint2"),
                          shell::WordWrapFlag | engine::TextCentre | engine::TextCentreLines);
        note->SetCaption(core::GetText(i == 0 ? MapNoteText : MapNoteText2));
        notes[static_cast<size_t>(i)] = note;
    }
    // 2.
    const OElement mapAt = PanelElement("MapGame", "map");
    mapPicture = Create<shell::TDXImage>(this, mapAt.x, mapAt.y, mapAt.width, mapAt.height, "Obrazek mapy");
    mapPicture->Hide();
    mapList = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "MapName combobox:combobox|MP");
    variantList = Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "GameTyp combobox:combobox|GP");
    for (auto [combo, place] : {std::pair{mapList, "mapname"}, std::pair{variantList, "gametyp"}}) {
        const OElement at = PanelElement("MapGame", place);
        // Only the position comes from the panel's template; the combo keeps the size it was
        // created with.
        combo->SetBounds(at.x, at.y, combo->width, combo->height);
    }
    mapList->onChange = [this](shell::TDXImageComboBox*) { MapChosen(); };
    variantList->onChange = [this](shell::TDXImageComboBox*) { VariantChosen(); };
    // 3.
    const OElement content = PanelElement("MapGame", "content");
    OElement narrower = content;
    // The text wraps 20 pixels short of the content place: 300 wide gives 280, and a place
    // narrower than 20 gives 0 rather than a negative width.
    narrower.width = std::max(0, content.width - 20);
    descriptionLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "Obsah");
    descriptionLabel->autoColor = false;
    shell::PlaceLabel(*descriptionLabel, narrower, shell::WordWrapFlag);
    descriptionLabel->SetCaption(u"");
    // This label stays hidden: it wraps and measures the description and holds its font and
    // colour, while descriptionImage shows the drawn result.
    descriptionLabel->Hide();
    descriptionImage =
        Create<shell::TDXImage>(this, content.x, content.y, content.width, content.height, "Map Description Img");
    descriptionSurface = std::make_unique<engine::TSurf>("Map Description Surf", this);
    // A one-pixel-high blank to start with; ShowMapDescriptionText gives the surface its real size
    // once there is a text.
    descriptionSurface->InitBlank(std::max(1, content.width), 1, true);
    // The image only borrows this pointer: the panel owns the surface through descriptionSurface.
    descriptionImage->picture = descriptionSurface.get();
    descriptionImage->loaded = true;
    descriptionImage->EnableScrollBars(true, true);
    descriptionImage->clearBackground = false;
    // 4.
    const OElement panel = PanelElement("Multi", "panel");
    SetBounds(panel.x, panel.y, panel.width, panel.height);
    variantIds.clear();
    folder.clear();
    variant.clear();
}

void TMMapGame::Done() {
    // The borrowed surface is taken out of the image so that the image does not point at it once
    // the panel frees it. A different picture in the image is left alone.
    if (descriptionImage && descriptionImage->picture == descriptionSurface.get()) descriptionImage->picture = nullptr;
    variantIds.clear();
}

void TMMapGame::Draw() {
    // The realigning is done on the first draw only; later draws return here.
    if (drawn) return;
    drawn = true;
    mapList->Realign();
    descriptionLabel->Realign();
}

// Entry i of the list stands for folders[i], which is how MapChosen gets from the chosen index
// back to a folder. Filling the two in a different order, or sorting one alone, would send the
// wrong map.
void TMMapGame::FillMapList(const std::vector<std::u16string>& mapFolders) {
    folders = mapFolders;
    mapList->listBox->items.clear();
    for (const std::u16string& each : folders) mapList->listBox->items.push_back(ShownName(each));
}

void TMMapGame::ListVariants(const std::u16string& mapFolder) {
    // variantIds runs parallel to the entries of variantList, so both are rebuilt together for the
    // new folder.
    variantIds = pak ? ListMapVariants(*pak, mapFolder) : ListMapVariants(mapFolder);
    variantList->listBox->items.clear();
    for (const std::u16string& id : variantIds) variantList->listBox->items.push_back(ShownName(id));
}

// A new map starts with its first variant. With folder "arena" and variants "duel" and "teams",
// "arena\duel" is sent; a map without variants sends "arena\" with nothing after the backslash.
void TMMapGame::MapChosen() {
    const int32_t chosen = mapList->chosenIndex;
    if (chosen < 0 || chosen >= static_cast<int32_t>(folders.size())) return;
    folder = folders[static_cast<size_t>(chosen)];
    ListVariants(folder);
    SelectEntry(variantList, 0);
    variant = variantIds.empty() ? std::u16string() : variantIds.front();
    SendMapText(folder + u"\\" + variant);
    ShowMapPicture();
}

// The picture is not reloaded, since its path depends on the folder alone.
void TMMapGame::VariantChosen() {
    if (folder.empty()) return;
    const int32_t chosen = variantList->chosenIndex;
    if (chosen < 0 || chosen >= static_cast<int32_t>(variantIds.size())) return;
    variant = variantIds[static_cast<size_t>(chosen)];
    SendMapText(folder + u"\\" + variant);
}

void TMMapGame::FollowMapText(const std::u16string& mapText) {
    const auto [newFolder, newVariant] = SplitMapName(mapText);
    int32_t entry = -1;
    for (size_t i = 0; i < folders.size(); ++i)
        if (SameFolded(folders[i], newFolder)) entry = static_cast<int32_t>(i);
    // Only a listed map is followed: the text comes from the host.
    if (entry < 0) return;
    // The variants are read again only when the folder differs or none are listed; a text that
    // changes just the variant keeps the present list.
    if (!SameFolded(folder, newFolder) || variantIds.empty()) {
        // The listed spelling is taken, not the received one, which may differ in letter case.
        folder = folders[static_cast<size_t>(entry)];
        ListVariants(folder);
    }
    SelectEntry(mapList, entry);
    // A variant that is not listed leaves -1: the list then shows no choice and variant becomes
    // empty, though the map itself is still followed.
    int32_t variantEntry = -1;
    for (size_t i = 0; i < variantIds.size(); ++i)
        if (SameFolded(variantIds[i], newVariant)) variantEntry = static_cast<int32_t>(i);
    SelectEntry(variantList, variantEntry);
    variant = variantEntry >= 0 ? variantIds[static_cast<size_t>(variantEntry)] : std::u16string();
    ShowMapPicture();
}

void TMMapGame::ShowMapPicture() {
    const std::string name = "missions\\_multiplayer\\" + platform::Utf16ToUtf8(folder) + "\\mappic.tga";
    // The folder becomes part of a path, so the whole name is checked before the pack is asked for
    // it. No folder, a refused name or a missing picture hides the image.
    if (!folder.empty() && platform::IsSafeDataName(name) && core::GamePakHasEntry(name)) {
        // The place is noted before loading and set again afterwards, so the picture keeps its
        // frame whatever bounds the loading leaves.
        const int32_t keepLeft = mapPicture->left, keepTop = mapPicture->top;
        const int32_t keepWidth = mapPicture->width, keepHeight = mapPicture->height;
        mapPicture->LoadImage("|" + name, -1);
        mapPicture->picture->Activate();
        mapPicture->SetBounds(keepLeft, keepTop, keepWidth, keepHeight);
        mapPicture->Show();
    } else {
        mapPicture->Hide();
    }
    // Takes the text shown in the map list, so callers must have selected the map's entry before
    // calling this.
    CurrentMultiplayerScreens().SetDebriefingMapName(platform::Utf8ToUtf16(mapList->text));
}

// The caption is set first, because the label's size after wrapping decides the size of the
// surface, and the same text is then drawn onto that surface.
void TMMapGame::ShowMapDescriptionText(const MapDescription& map) {
    int32_t colour = descriptionLabel->textColor;
    descriptionLabel->canvas->font = engine::GetColorFont(PanelElement("MapGame", "content").colourName, colour);
    descriptionLabel->textColor = colour;
    descriptionLabel->SetCaption(map.description + u"\r\n" + map.rules);
    // At least one pixel each way, so an empty description still gives a valid surface.
    const int32_t surfaceWidth = std::max(1, descriptionLabel->width);
    const int32_t surfaceHeight = std::max(1, descriptionLabel->height);
    descriptionSurface->InitBlank(surfaceWidth, surfaceHeight, true);
    // Only the text is drawn over the panel: the blank stays see-through.
    descriptionSurface->colorKey = 0;
    // Back to the top left, so a new description does not open at the scroll position of the one
    // before.
    descriptionImage->verticalPosition = 0;
    descriptionImage->horizontalPosition = 0;
    if (descriptionImage->verticalBar) descriptionImage->verticalBar->position = 0;
    // Drawing needs the surface both active and locked; if either fails, the description stays
    // blank.
    if (descriptionSurface->Activate() && descriptionSurface->Lock()) {
        descriptionSurface->font = descriptionLabel->canvas->font;
        descriptionSurface->DrawText(0, 0, surfaceWidth, surfaceHeight, engine::TextWrap, descriptionLabel->caption,
                                     engine::RgbColor(static_cast<uint32_t>(colour)),
                                     engine::RgbColor(static_cast<uint32_t>(colour)), engine::Pixel16(0));
        descriptionSurface->Unlock();
    }
    descriptionImage->Realign();
    descriptionImage->Invalidate();
}

// Other players' lists still change through FollowMapText; they just cannot choose in them.
void TMMapGame::SetChoosable(bool host) {
    for (shell::TDXImageComboBox* combo : {mapList, variantList}) {
        combo->SetDisabled(!host);
        combo->enabled = host;
    }
}

// --- TMOptions ---

void TMOptions::Init() {
    TDXControl::Init();
    // The slots stay null until MakeControls, which is why the other methods test them before use.
    combos.fill(nullptr);
    labels.fill(nullptr);
    kinds.fill(MapOptionKind::None);
    const OElement panel = PanelElement("Multi", "panel");
    SetBounds(panel.x, panel.y, panel.width, panel.height);
    for (auto& list : hints) list.clear();
}

void TMOptions::MakeControls() {
    for (int32_t i = 0; i < MapOptionCount; ++i) {
        const std::string n = std::to_string(i);
        shell::TDXLabel* label = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "AdvPanelLB" + n);
        label->autoColor = false;
        shell::PlaceLabel(*label, PanelElement("Multi", "caption"), 0);
        label->Hide();
        labels[static_cast<size_t>(i)] = label;
        shell::TDXImageComboBox* combo =
            Create<shell::TDXImageComboBox>(this, 0, 0, 0, 0, "Options combobox:combobox|combo" + n);
        combo->Hide();
        combo->onChange = [i](shell::TDXImageComboBox* changed) {
            // The lobby is looked up at the moment of the change, so a change made while there is
            // no lobby form does nothing.
            if (TOPMultiForm* lobby = LobbyForm()) lobby->OptionChanged(changed, i);
        };
        combos[static_cast<size_t>(i)] = combo;
    }
}

MapOptionLayout TMOptions::Layout() const {
    MapOptionLayout layout;
    const OElement start = PanelElement("Servers", "hint1");
    layout.left = start.x;
    layout.top = start.y;
    layout.panelWidth = width;
    layout.panelHeight = height;
    // The height is taken from the first combo, so before MakeControls it is 0.
    layout.controlHeight = combos[0] ? combos[0]->height : 0;
    return layout;
}

void TMOptions::PlaceOptions(const MapDescription& map, const MapDescriptionReading& reading, bool host) {
    // Everything is hidden and its kind reset first, so options of the previous map that this one
    // lacks do not linger.
    for (int32_t i = 0; i < MapOptionCount; ++i) {
        if (labels[static_cast<size_t>(i)]) labels[static_cast<size_t>(i)]->Hide();
        if (combos[static_cast<size_t>(i)]) combos[static_cast<size_t>(i)]->Hide();
        kinds[static_cast<size_t>(i)] = MapOptionKind::None;
    }
    for (const MapOptionPlacement& place : reading.placements) {
        // The index picks from the map's options and from the slots alike, so one out of range is
        // skipped.
        if (place.index < 0 || place.index >= MapOptionCount) continue;
        const size_t i = static_cast<size_t>(place.index);
        const MapOption& option = map.options[i];
        shell::TDXLabel* label = labels[i];
        shell::TDXImageComboBox* combo = combos[i];
        if (!label || !combo) continue;
        label->SetBounds(place.x, place.labelY, label->width, label->height);
        label->SetCaption(option.caption);
        label->Show();
        combo->SetBounds(place.x, place.controlY, combo->width, combo->height);
        combo->listBox->items.clear();
        hints[i].clear();
        kinds[i] = option.kind;
        if (option.kind == MapOptionKind::CheckBox) {
            combo->listBox->items = {core::GetText(CheckBoxOnText), core::GetText(CheckBoxOffText)};
            // The "on" text is entry 0 and "off" is entry 1, the reverse of the value: value 1
            // selects entry 0, value 0 selects entry 1, and a value of 5 is clamped to 1 and
            // selects entry 0. The lobby turns the entry back with the same 1 - entry.
            SelectEntry(combo, 1 - std::clamp(option.value, 0, 1));
        } else {
            combo->listBox->items = option.entries;
            hints[i] = option.hints;
            // For a list option the value is the entry's index itself.
            SelectEntry(combo, option.value);
        }
        combo->SetDisabled(!host);
        combo->enabled = host;
        combo->Show();
        combo->Realign();
    }
}

// True means the point lies on a visible combo, even when its chosen entry has no hint. The right
// and bottom edges are outside, so combos that touch do not both claim a point.
bool TMOptions::ShowTipAt(int32_t x, int32_t y) {
    for (size_t i = 0; i < OptionSlots; ++i) {
        shell::TDXImageComboBox* combo = combos[i];
        if (!combo || !combo->visible || x < combo->left || x >= combo->Right() || y < combo->top ||
            y >= combo->Bottom())
            continue;
        const int32_t chosen = combo->chosenIndex;
        // A check box has no hints and a list may have fewer hints than entries, so the chosen
        // index is tested against the hints, not the entries.
        if (chosen >= 0 && chosen < static_cast<int32_t>(hints[i].size()) &&
            !hints[i][static_cast<size_t>(chosen)].empty()) {
            auto* shown = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
            // A hint already up for this combo is left as it is; otherwise every mouse move over
            // the combo would hide it and start its delay again.
            if (!shown || shown->owner.Get() != combo) {
                shell::HideFloatingHint();
                shell::ShowDelayedHint(combo, hints[i][static_cast<size_t>(chosen)]);
            }
        }
        return true;
    }
    return false;
}

bool TMOptions::HandleEvent(shell::TDXEvent& event) {
    if (event.kind != shell::EventMouseMove) return false;
    // The point is compared directly with the combos' own left and top, so it must be in the
    // panel's coordinates.
    return ShowTipAt(event.x, event.y);
}

}  // namespace net
