/*
 * Paints the information panel for one map object, a human, a vehicle or a building, and swaps its
 * header texts as the mouse moves over it. Init creates the child controls without a place, Load
 * fetches the pictures that depend on screen width and interface, and Layout positions and fills
 * the controls from a text template. Draw ties these together: it reloads when width or interface
 * changed, lays out when the object changed, and paints portraits, life bars and skill bars in
 * every frame. Nearly everything goes through ValidShown, which turns an object that cannot be
 * shown into null. skillMode selects a second human layout that previews a skill gain from the
 * shared SkillGainChoice and SkillGainAmount.
 */
#include "frontend/unit_info_panel.h"

#include <algorithm>
#include <cstdlib>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "frontend/between_mission_cells.h"
#include "ingame/screen/info_panel.h"
#include "platform/rounding.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/face_pictures.h"
#include "shell/floating_hint.h"
#include "shell/image_widgets.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/template_label.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/skills.h"
#include "world/unit_info_texts.h"
#include "world/unit_stats.h"

namespace frontend {

namespace {

// Skills and header rows are numbered from 1 throughout, as in the template element names, so the
// control arrays are indexed with n - 1, while a human's skillLevel and experience are indexed
// with n itself.
constexpr int32_t InfoSkills = 4;
constexpr int32_t InfoHeaderRows = 5;

std::u16string InfoNumber(int64_t n) {
    return world::NumberText(n);
}

// A rectangle with its left and top edge, without its right and bottom edge.
bool InsideInfoRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
    return x >= left && y >= top && x < left + width && y < top + height;
}
// A missing or hidden control contains no point. HandleEvent relies on this: a building's number
// labels are hidden and so never answer the mouse.
bool InsideInfoControl(int32_t x, int32_t y, const shell::TDXControl* c) {
    return c != nullptr && c->visible && InsideInfoRect(x, y, c->left, c->top, c->width, c->height);
}

// The slot is a reference to the panel's own member, so the old layer is released before its
// pointer is overwritten. The painting methods test for null, so an empty slot just leaves its bar
// out.
void ReplaceInfoPicture(engine::TLayer*& slot, const std::string& name) {
    engine::free_layer(slot);
    slot = engine::LoadImageToLayer(name);
}

// The template element, or the previous values when the template lacks it.
void ReadInfoElement(const std::string& templateName, const std::string& elementName, shell::OElement& element) {
    shell::FindTemplateElement(templateName, elementName, element);
}

// The label starts without place or size; LayoutFromTemplate supplies both, along with its font
// and colour.
shell::TDXLabel* MakeInfoLabel(shell::TDXControl* parent, const std::string& labelName) {
    auto* label = shell::TDXControl::Create<shell::TDXLabel>(parent, 0, 0, 0, 0, labelName);
    label->autoColor = false;
    return label;
}

// The font and colour of a template element's colour name.
void TakeInfoFontOf(shell::TDXLabel& label, const shell::OElement& element) {
    // The variable goes into GetColorFont holding the label's present colour and is read back
    // afterwards, so the font and the colour always come from the same call.
    int32_t colour = label.textColor;
    label.canvas->font = engine::GetColorFont(element.colourName, colour);
    label.textColor = colour;
}

}  // namespace

// Scales lives to a bar width and picks one of three pictures by the share left. With 30 of 100
// lives and a width of 80 the share is 0.3, so the length is 24 and the picture 1. A maximum of
// zero or less would make the division meaningless and gives a default bar instead.
LifeBar LifeBarOf(int32_t lives, int32_t maximumLives, int32_t width) {
    if (maximumLives <= 0) return {};
    const double f = static_cast<double>(lives) / maximumLives;
    LifeBar bar;
    bar.length = platform::RoundHalfEven32(f * width);
    // The limits are strict: exactly half the lives already gives picture 1, and exactly a quarter
    // gives picture 2. The length is not limited here; DrawPart cuts it to the picture.
    bar.picture = f > 0.5 ? 0 : f > 0.25 ? 1 : 2;
    return bar;
}

// Tells whether the object's numbers can be used as table indexes. Objects other than buildings
// need only an id within the object table; a building must also have a known type whose kind has a
// name.
bool IsShowableObject(const world::tmapobject& object) {
    if (object.id < 1 || object.id > world::ObjectTableSize) return false;
    const world::tbuilding* building = world::As<world::tbuilding>(&object);
    if (building == nullptr) return true;
    // The type has to be checked before the next line uses it as an index into DefBuildings.
    if (building->buildingType < 1 || building->buildingType > world::MaxBuilding) return false;
    const int32_t kind = world::DefBuildings.building[building->buildingType].kind;
    return kind >= 0 && kind <= world::MaxBuildName;
}

TInfo::~TInfo() {
    FreePictures();
}

// Releases the layers that Load put into the three picture arrays. The child controls are not
// touched here.
void TInfo::FreePictures() {
    for (engine::TLayer*& layer : barPictures) engine::free_layer(layer);
    for (engine::TLayer*& layer : lifePictures) engine::free_layer(layer);
    for (engine::TLayer*& layer : levelBarPictures) engine::free_layer(layer);
}

// Must run before Load and Layout, which use the child controls created here without testing them
// for null.
void TInfo::Init() {
    TDXControl::Init();
    skillMode = false;
    shownObject = nullptr;
    laidOutObject = nullptr;
    // No real screen width equals -1, so the first Draw finds a difference and calls Load.
    lastLoadWidth = lastLoadIndex = -1;
    // Every panel of the three forms names its children alike; their picture groups are keyed by the panel's own
    // name too, so that one panel's load does not free the pictures of another.
    for (int32_t n = 1; n <= InfoSkills; ++n) {
        shell::TDXImageFrame* frame =
            Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, "Yri-InfoPanel" + std::to_string(n));
        frame->key = name;
        frame->Hide();
        windows[static_cast<size_t>(n - 1)] = frame;
    }
    for (int32_t n = 1; n <= InfoSkills; ++n) {
        shell::TDXImage* image = Create<shell::TDXImage>(this, 0, 0, 0, 0, "Yri-InfoPanel Prof" + std::to_string(n));
        image->Hide();
        professionImages[static_cast<size_t>(n - 1)] = image;
    }
    for (int32_t n = 1; n <= InfoSkills; ++n) {
        gainLabels[static_cast<size_t>(n - 1)] = MakeInfoLabel(this, "Yri-InfoPanel LivePlus" + std::to_string(n));
        experienceLabels[static_cast<size_t>(n - 1)] = MakeInfoLabel(this, "Yri-InfoPanel LiveNum" + std::to_string(n));
    }
    for (int32_t n = 1; n <= InfoHeaderRows; ++n) {
        headerLabels[static_cast<size_t>(n - 1)] = MakeInfoLabel(this, "Yri-InfoPanel Hint" + std::to_string(n));
        headerValueLabels[static_cast<size_t>(n - 1)] =
            MakeInfoLabel(this, "Yri-InfoPanel HintNum" + std::to_string(n));
        numberLabels[static_cast<size_t>(n - 1)] = MakeInfoLabel(this, "Yri-InfoPanel Num" + std::to_string(n));
    }
    for (int32_t n = 1; n <= InfoSkills; ++n) {
        auto* button = Create<shell::TDXImageButton>(this, 0, 0, 0, 0, "Yri-InfoPanel:|$S" + std::to_string(n));
        button->key += " " + name;
        button->SetCommandId(SkillButtonCommands[n - 1]);
        button->Hide();
        skillButtons[static_cast<size_t>(n - 1)] = button;
    }
}

// Fetches again whatever depends on the screen width or the interface side. The width as text
// becomes templatePrefix, which the later template lookups also use, so it has to be set first.
void TInfo::Load() {
    // 1.1
    templatePrefix = std::to_string(engine::DisplayState.screenWidth);
    std::string side;
    shell::GetInterfaceSide(side);
    const std::string special = side + SpecialFolder;
    // 1.2
    const char* templates[4] = {HumanTemplate, VehicleTemplate, BuildingTemplate, HumanSkillTemplate};
    // The order of the templates is the order of the windows: 0 human, 1 vehicle, 2 building, 3
    // human with skill gain. showWindow in LayoutFromTemplate uses the same numbers, so the two
    // must change together.
    for (size_t i = 0; i < windows.size(); ++i) {
        shell::OElement element = windows[i]->record;
        ReadInfoElement(templatePrefix + templates[i], "window", element);
        windows[i]->SetElement(element, true);
        windows[i]->Hide();
    }
    // 1.3
    for (size_t i = 0; i < lifePictures.size(); ++i) ReplaceInfoPicture(lifePictures[i], special + LifePictureFiles[i]);
    // The level bar files are chosen by screen width as well as by side, unlike the life pictures
    // above and the skill bars below, which differ only by side.
    for (size_t i = 0; i < levelBarPictures.size(); ++i)
        ReplaceInfoPicture(levelBarPictures[i], special + templatePrefix + LevelBarFiles[i]);
    // 1.4
    LoadSkillPictures();
    for (shell::TDXImageButton* button : skillButtons) button->Hide();
    // 1.5
    for (size_t i = 0; i < barPictures.size(); ++i) ReplaceInfoPicture(barPictures[i], special + BarPictureFiles[i]);
    // 1.6
    lastLoadWidth = engine::DisplayState.screenWidth;
    lastLoadIndex = engine::InterfaceIndex;
}

// Prepares either the skill buttons or the profession icons, depending on skillMode. The buttons
// take their template elements only when this runs with skillMode set, so the mode has to be
// chosen before Load.
void TInfo::LoadSkillPictures() {
    if (skillMode) {
        for (int32_t i = 1; i <= InfoSkills; ++i) {
            professionImages[static_cast<size_t>(i - 1)]->Hide();
            shell::OElement element = skillButtons[static_cast<size_t>(i - 1)]->normal;
            ReadInfoElement(templatePrefix + HumanSkillTemplate, "prof" + std::to_string(i), element);
            skillButtons[static_cast<size_t>(i - 1)]->SetElement(element, true);
        }
        return;
    }
    std::string side;
    shell::GetInterfaceSide(side);
    for (int32_t i = 1; i <= InfoSkills; ++i) {
        shell::TDXImage*& image = professionImages[static_cast<size_t>(i - 1)];
        // The element starts with the icon's present position, so an icon the template does not
        // mention stays where it was.
        shell::OElement element;
        element.x = image->left;
        element.y = image->top;
        ReadInfoElement(templatePrefix + HumanTemplate, "prof" + std::to_string(i), element);
        // The name is copied first because the old image is destroyed before its successor is
        // created under the same name. As image refers to the array slot, the assignment below
        // also replaces the destroyed pointer there.
        const std::string imageName = image->name;
        image->Destroy();
        image = Create<shell::TDXImage>(this, element.x, element.y, 0, 0, imageName);
        image->LoadImage(side + SpecialFolder + templatePrefix + ProfessionIconFiles[static_cast<size_t>(i - 1)],
                         InfoKeyColour);
        // The icon was created with zero size, and its real size is known only from an activated
        // picture. HandleEvent uses these bounds to find the row under the mouse.
        if (image->picture != nullptr && image->picture->Activate())
            image->SetBounds(element.x, element.y, image->picture->width, image->picture->height);
        image->Hide();
    }
}

void TInfo::Draw() {
    // What the panel paints follows cells it is never told about (the skills-up form's amount and choice, the
    // objects' lives): painted again in every frame, over its owner drawn afresh, so that nothing of an object
    // shown before stays under the frame's open middle.
    if (parent != nullptr)
        parent->Invalidate();
    else
        Invalidate();
    // This comes before the test for an object, so the pictures are brought up to date even while
    // nothing is shown.
    if (engine::DisplayState.screenWidth != lastLoadWidth || engine::InterfaceIndex != lastLoadIndex) Load();
    world::tmapobject* object = ValidShown();
    if (object == nullptr) return;
    // Placing controls and reading templates is done once for each newly shown object, not in
    // every frame. ResetLayout forces it again for the same object.
    if (!(laidOutObject == object)) {
        Layout(*object);
        laidOutObject = object;
    }
    PaintObject(*object);
}

// Returns the shown object, or null when there is none, when IsShowableObject refuses it, or when
// it is not a human, vehicle or building. Callers ask again each time instead of keeping the
// pointer, since the object may change between frames and mouse events.
world::tmapobject* TInfo::ValidShown() {
    world::tmapobject* object = shownObject.get();
    if (object == nullptr) return nullptr;
    if (!IsShowableObject(*object)) {
        // Asking has a side effect: if the review form is open while its object can no longer be
        // shown, a rebuild of that form is requested.
        if (FormShown(BetweenMissionForms.review)) ReviewRebuildRequest = true;
        return nullptr;
    }
    const uint8_t kind = object->kind;
    if (kind != world::ObjectKind::Human && kind != world::ObjectKind::Vehicle && kind != world::ObjectKind::Building)
        return nullptr;
    return object;
}

// Fills the controls for one object: first their places, then numbers, profession icon and skill
// buttons, and last the header texts. Each branch also hides what its kind does not use, because
// the controls still hold the state of the object shown before.
void TInfo::Layout(world::tmapobject& object) {
    auto setNumbers = [this](const std::array<int32_t, 5>& values) {
        for (size_t n = 0; n < numberLabels.size(); ++n) {
            numberLabels[n]->SetCaption(InfoNumber(values[n]));
            numberLabels[n]->Show();
        }
    };
    if (world::tclovek* human = world::As<world::tclovek>(&object)) {
        LayoutFromTemplate();
        // The order is fixed by the number labels: speed, defence, then attacks 1 to 3.
        // ShowInfoRow is given the same position when the mouse is over one of them.
        setNumbers({human->speed, human->defence, world::EffectiveHumanAttack(*human, 1),
                    world::EffectiveHumanAttack(*human, 2), world::EffectiveHumanAttack(*human, 3)});
        for (shell::TDXImage* image : professionImages) image->Hide();
        // At most one icon is shown, the one for the human's class. DrawSkillRows later reads that
        // visibility to tell the class skill from the others, so hiding an icon also changes the
        // colour of its bar.
        const int32_t classType = world::HumanClassType(human);
        if (classType >= 1 && classType <= InfoSkills) professionImages[static_cast<size_t>(classType - 1)]->Show();
        if (skillMode) {
            for (shell::TDXImageButton* button : skillButtons) button->Show();
            // The choice of the new character is sent to the form again.
            if (SkillGainChoice >= 1 && SkillGainChoice <= InfoSkills)
                skillButtons[static_cast<size_t>(SkillGainChoice - 1)]->Click();
        } else {
            for (shell::TDXImageButton* button : skillButtons) button->Hide();
        }
    } else if (world::tvehicle* vehicle = world::As<world::tvehicle>(&object)) {
        LayoutFromTemplate();
        setNumbers({vehicle->speed, vehicle->defence, world::EffectiveVehicleAttack(*vehicle, 1),
                    world::EffectiveVehicleAttack(*vehicle, 2), world::EffectiveVehicleAttack(*vehicle, 3)});
        for (shell::TDXImage* image : professionImages) image->Hide();
        for (shell::TDXImageButton* button : skillButtons) button->Hide();
    } else {
        LayoutFromTemplate();
        for (shell::TDXImage* image : professionImages) image->Hide();
        for (shell::TDXLabel* label : numberLabels) label->Hide();
        for (shell::TDXImageButton* button : skillButtons) button->Hide();
    }
    ShowHeader();
}

// Places the controls by the template for the object's kind and keeps the elements that painting
// and mouse handling need later, such as skillElement. It works on shownObject, not on a
// parameter, so that must already be the object Layout was given.
void TInfo::LayoutFromTemplate() {
    world::tmapobject* object = shownObject.get();
    if (object == nullptr) return;
    const bool human = object->kind == world::ObjectKind::Human;
    const bool building = object->kind == world::ObjectKind::Building;
    const std::string templateName = templatePrefix + (human      ? (skillMode ? HumanSkillTemplate : HumanTemplate)
                                                       : building ? BuildingTemplate
                                                                  : VehicleTemplate);
    for (int32_t n = 1; n <= InfoHeaderRows; ++n) {
        const size_t k = static_cast<size_t>(n - 1);
        shell::OElement hint;
        ReadInfoElement(templateName, "hint" + std::to_string(n), hint);
        shell::PlaceLabel(*headerLabels[k], hint, headerLabels[k]->textFlags);
        shell::OElement hintValue;
        ReadInfoElement(templateName, "hintnum" + std::to_string(n), hintValue);
        shell::PlaceLabel(*headerValueLabels[k], hintValue, headerValueLabels[k]->textFlags);
        // Layout hides the number labels for a building, so they need no place.
        if (building) continue;
        shell::OElement number;
        ReadInfoElement(templateName, "number" + std::to_string(n), number);
        shell::TDXLabel& label = *numberLabels[k];
        label.SetBounds(number.x, number.y, number.width, number.height);
        label.textFlags = InfoNumberStyle;
        // The number takes its font and colour from the hint element of the same row; its own
        // element gives only the place and size.
        TakeInfoFontOf(label, hint);
    }
    auto hideGainLabels = [this] {
        for (shell::TDXLabel* label : gainLabels) label->Hide();
        for (shell::TDXLabel* label : experienceLabels) label->Hide();
    };
    // Makes exactly one of the four frames visible, by its index in windows.
    auto showWindow = [this](size_t shown) {
        for (size_t i = 0; i < windows.size(); ++i) windows[i]->SetVisible(i == shown);
    };
    if (human && !skillMode) {
        for (shell::TDXLabel* label : headerLabels) label->Show();
        for (shell::TDXLabel* label : headerValueLabels) label->Show();
        hideGainLabels();
        ReadInfoElement(templateName, "skill", skillElement);
        ReadInfoElement(templateName, "picture1", pictureElement1);
        ReadInfoElement(templateName, "lives1", livesElement1);
        showWindow(0);
    } else if (human) {
        ReadInfoElement(templateName, "skill", skillElement);
        ReadInfoElement(templateName, "picture1", pictureElement1);
        ReadInfoElement(templateName, "lives1", livesElement1);
        ReadInfoElement(templateName, "expbar", experienceBarElement);
        shell::OElement gain, experience;
        ReadInfoElement(templateName, "exp+", gain);
        ReadInfoElement(templateName, "expvalue", experience);
        for (int32_t i = 1; i <= InfoSkills; ++i) {
            // The template describes only the first row, and the others follow at the height of
            // skillElement, which therefore has to be read beforehand. With a height of 20 the
            // rows lie 0, 20, 40 and 60 lower.
            const int32_t down = (i - 1) * skillElement.height;
            shell::OElement rowGain = gain, rowExperience = experience;
            rowGain.y += down;
            rowExperience.y += down;
            shell::PlaceLabel(*gainLabels[static_cast<size_t>(i - 1)], rowGain, InfoNumberStyle);
            shell::PlaceLabel(*experienceLabels[static_cast<size_t>(i - 1)], rowExperience, InfoNumberStyle);
            gainLabels[static_cast<size_t>(i - 1)]->Show();
            experienceLabels[static_cast<size_t>(i - 1)]->Show();
        }
        showWindow(3);
    } else if (building) {
        hideGainLabels();
        ReadInfoElement(templateName, "picture1", pictureElement1);
        ReadInfoElement(templateName, "lives1", livesElement1);
        showWindow(2);
    } else {
        hideGainLabels();
        ReadInfoElement(templateName, "picture1", pictureElement1);
        ReadInfoElement(templateName, "lives1", livesElement1);
        ReadInfoElement(templateName, "picture2", pictureElement2);
        ReadInfoElement(templateName, "lives2", livesElement2);
        showWindow(1);
    }
}

// Rows run from 1 to InfoHeaderRows and n is not checked here, so callers must keep to that range.
void TInfo::SetHeaderRow(int32_t n, const std::u16string& caption, const std::u16string& value) {
    headerLabels[static_cast<size_t>(n - 1)]->SetCaption(caption);
    headerValueLabels[static_cast<size_t>(n - 1)]->SetCaption(value);
}

// Writes the default texts of the five rows. All five are set for every kind, with empty texts
// where there is nothing to say, so nothing remains from a hover text or an earlier object.
void TInfo::ShowHeader() {
    world::tmapobject* object = ValidShown();
    if (object == nullptr) return;
    if (const world::tclovek* human = world::As<world::tclovek>(object)) {
        SetHeaderRow(1, world::HumanNameText(*human), u"");
        SetHeaderRow(2, world::HumanClassText(*human), u"");
        for (int32_t n = 3; n <= InfoHeaderRows; ++n) SetHeaderRow(n, u"", u"");
    } else if (const world::tvehicle* vehicle = world::As<world::tvehicle>(object)) {
        // Both calls are handed the captions now standing in rows 4 and 5, so they must run before
        // the loop below overwrites them.
        const std::u16string control = world::ControlStateText(*vehicle, headerLabels[3]->caption);
        const std::u16string operatorText = world::OperatorText(*vehicle, headerLabels[4]->caption);
        const std::u16string captions[InfoHeaderRows] = {world::ChassisNameText(*vehicle),
                                                         world::EngineNameText(*vehicle),
                                                         world::WeaponNameText(*vehicle), control, operatorText};
        for (int32_t n = 1; n <= InfoHeaderRows; ++n) SetHeaderRow(n, captions[n - 1], u"");
    } else if (world::tbuilding* building = world::As<world::tbuilding>(object)) {
        SetHeaderRow(1, world::BuildingKindText(*building), ingame::BuildingLevelText(*building));
        SetHeaderRow(2, u"", InfoNumber(building->defence));
        SetHeaderRow(3, u"", ingame::BuildingPowerText(*building));
        SetHeaderRow(4, u"", ingame::BuildingOccupantsText(*building));
        SetHeaderRow(5, u"", u"");
    }
}

// Replaces the header with details on number n while the mouse is over it. Row 1 is emptied and
// cells 1 to 4 go into rows 2 to 5. A building has no such details.
void TInfo::ShowInfoRow(int32_t n) {
    world::tmapobject* object = ValidShown();
    if (object == nullptr || n < 1 || n > InfoHeaderRows) return;
    SetHeaderRow(1, u"", u"");
    if (const world::tclovek* human = world::As<world::tclovek>(object)) {
        for (int32_t row = 2; row <= InfoHeaderRows; ++row) {
            const world::InfoCell cell = world::HumanInfoCell(*human, n, row - 1);
            SetHeaderRow(row, cell.label, cell.value);
        }
    } else if (const world::tvehicle* vehicle = world::As<world::tvehicle>(object)) {
        for (int32_t row = 2; row <= InfoHeaderRows; ++row) {
            const world::InfoCell cell = world::VehicleInfoCell(*vehicle, n, row - 1);
            SetHeaderRow(row, cell.label, cell.value);
        }
    }
}

// Does the same for skill k of a human, but fills only rows 2 to 4. Row 5 keeps what ShowHeader
// wrote, which for a human is empty, so HandleEvent calls ShowHeader first.
void TInfo::ShowSkillRow(int32_t k) {
    const world::tclovek* human = world::As<world::tclovek>(ValidShown());
    if (human == nullptr || k < 1 || k > InfoSkills) return;
    SetHeaderRow(1, u"", u"");
    for (int32_t row = 2; row <= 4; ++row) {
        const world::InfoCell cell = world::HumanSkillCell(*human, k, row - 1);
        SetHeaderRow(row, cell.label, cell.value);
    }
}

// Forgetting the laid out object makes the next Draw run Layout again, even though the shown
// object is the same.
void TInfo::ResetLayout() {
    laidOutObject = nullptr;
    Invalidate();
}

// Leaves the panel without an object, so Draw stops before painting. The labels are emptied but
// not hidden, and the loaded pictures are kept for the next object.
void TInfo::Clear() {
    shownObject = nullptr;
    laidOutObject = nullptr;
    for (shell::TDXImageFrame* frame : windows) frame->Hide();
    for (shell::TDXImage* image : professionImages) image->Hide();
    for (shell::TDXImageButton* button : skillButtons) button->Hide();
    for (const auto* labels : {&gainLabels, &experienceLabels})
        for (shell::TDXLabel* label : *labels) label->SetCaption(u"");
    for (const auto* labels : {&numberLabels, &headerLabels, &headerValueLabels})
        for (shell::TDXLabel* label : *labels) label->SetCaption(u"");
    Invalidate();
}

// --- painting ---

void TInfo::PaintObject(world::tmapobject& object) {
    // Every path after a successful Lock has to reach the Unlock at the end, so no return may be
    // added in between.
    if (!canvas->Lock()) return;
    DrawPortrait(object, pictureElement1, livesElement1);
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&object)) {
        world::tclovek* driver = vehicle->driver.get();
        // ValidShown has checked only the vehicle, so the driver needs a check of his own before
        // his id is used to find a face.
        if (driver != nullptr && IsShowableObject(*driver)) DrawPortrait(*driver, pictureElement2, livesElement2);
    } else if (object.kind == world::ObjectKind::Human) {
        DrawSkillRows(object);
    }
    canvas->Unlock();
}

// Paints the left part of a picture, which is how all bars here show their length. A negative
// width counts as 0 and paints nothing.
void TInfo::DrawPart(const engine::TLayer* picture, int32_t x, int32_t y, int32_t partWidth) {
    if (picture == nullptr) return;
    // Never more than the picture holds: lives above the maximum, a level above 10.
    const int32_t cut = std::clamp(partWidth, 0, picture->width);
    if (cut == 0) return;
    canvas->DrawBitmap(picture, x, y, engine::PasteTransparent, {0, 0, cut, picture->height}, InfoKeyColour);
}

void TInfo::DrawPortrait(world::tmapobject& object, const shell::OElement& picture, const shell::OElement& lives) {
    if (shell::FacePicture* face = shell::FacePictureOf(object.id)) {
        // A face is loaded the first time it is needed, which an empty source marks.
        if (face->source.empty()) shell::LoadObjectFace(object.id);
        const engine::TLayer view = shell::GetFaceImage(*face, picture.width, picture.height);
        if (view.pixels != nullptr) canvas->DrawBitmap(&view, picture.x, picture.y, 0, {0, 0, view.width, view.height});
    }
    const LifeBar bar = LifeBarOf(object.lives, object.maxLives, lives.width);
    if (bar.picture >= 0) DrawPart(lifePictures[static_cast<size_t>(bar.picture)], lives.x, lives.y, bar.length);
}

// Each level uncovers a tenth of the picture, and the row number moves it down. With a picture 120
// wide, level 7 shows 84 pixels; with rows 20 high, row 3 lies 40 below the first.
void TInfo::DrawBar(const engine::TLayer* picture, int32_t row, int32_t level) {
    if (picture == nullptr) return;
    DrawPart(picture, skillElement.x, skillElement.y + (row - 1) * skillElement.height,
             picture->width / 10 * std::clamp(level, 0, world::MaxSkillLevel));
}

// The cast is unchecked: PaintObject calls this only for an object of the human kind. Outside
// skillMode each skill above level 0 gets one bar; in skillMode each row is built up from present
// and expected levels, and its labels are refreshed too.
void TInfo::DrawSkillRows(world::tmapobject& object) {
    world::tclovek& human = static_cast<world::tclovek&>(object);
    if (!skillMode) {
        for (int32_t i = 1; i <= InfoSkills; ++i) {
            const int32_t level = human.skillLevel[i];
            if (level <= 0) continue;
            const bool classSkill = professionImages[static_cast<size_t>(i - 1)]->visible;
            DrawBar(barPictures[classSkill ? BarPicture::ActiveOld : BarPicture::Plain], i, level);
        }
        return;
    }
    const int32_t chosen = SkillGainChoice;
    const bool choiceMade = chosen >= 1 && chosen <= InfoSkills;
    if (SkillGainAmount < 0 && choiceMade) return;
    // This preview covers the whole choice, since a gain in the chosen skill may change the others
    // as well.
    const world::SkillPreview after = world::PreviewSkillGain(human, chosen, SkillGainAmount);
    for (int32_t i = 1; i <= InfoSkills; ++i) {
        const bool isChosen = i == chosen;
        const int32_t present = human.skillLevel[i];
        // The level this skill would reach if it were chosen itself, for comparison with what the
        // actual choice brings it.
        const int32_t alone = world::PreviewSkillGain(human, i, SkillGainAmount).level[i];
        const int32_t next = after.level[i];
        const int32_t experience = after.experience[i];
        // 8.1 - 8.3
        if (!isChosen && alone != present && alone != next) DrawBar(barPictures[BarPicture::OldRelated], i, alone);
        // All bars start at the same left edge, so the longer must be painted first and the
        // present level last. With present level 3, 4 after the choice and 6 if chosen itself, the
        // row shows the present colour up to 3, the gain up to 4 and the possible level up to 6.
        if (next != present) DrawBar(barPictures[isChosen ? BarPicture::ActiveNew : BarPicture::OldNew], i, next);
        DrawBar(barPictures[isChosen ? BarPicture::ActiveOld : BarPicture::Old], i, present);
        // 8.4
        const int32_t shown = experience / ExperiencePerPoint;
        const world::SkillBounds bounds = world::SkillLevelBounds(shown);
        // The difference is taken in 64 bits and divided afterwards, so it need not match the
        // change in the points shown. At 100 experience per point, going from 1290 to 1310 reads
        // +0, though the points go from 12 to 13.
        gainLabels[static_cast<size_t>(i - 1)]->SetCaption(
            u"+" + InfoNumber((int64_t{experience} - human.experience[i]) / ExperiencePerPoint));
        experienceLabels[static_cast<size_t>(i - 1)]->SetCaption(InfoNumber(shown) + u"/" + InfoNumber(bounds.upper));
        // 8.5
        const int32_t x = experienceBarElement.x;
        const int32_t y = experienceBarElement.y + (i - 1) * skillElement.height;
        const engine::TLayer* empty = levelBarPictures[1];
        const engine::TLayer* full = levelBarPictures[0];
        if (empty != nullptr) DrawPart(empty, x, y, empty->width);
        if (full == nullptr) continue;
        // The full picture is the result when both bounds are equal, which would otherwise divide
        // by zero. In other cases the length is the share of the way between them: with bounds 40
        // and 60, 45 points and an element 80 wide it is 20.
        int32_t length = full->width;
        if (bounds.upper != bounds.lower)
            length = platform::RoundHalfEven32(static_cast<double>(experienceBarElement.width) *
                                               (shown - bounds.lower) / std::abs(bounds.upper - bounds.lower));
        DrawPart(full, x, y, length);
    }
}

// --- the mouse ---

void TInfo::ShowHint(shell::TDXControl* owner, int32_t text) {
    const std::u16string hintText = core::GetText(text);
    auto* hint = dynamic_cast<shell::TDXHint*>(shell::FloatingHint.Get());
    // Mouse moves arrive in quick succession; without this test each would hide the hint and start
    // its delay again.
    if (hint != nullptr && hint->owner.Get() == owner && hint->text == hintText) return;
    if (hint != nullptr) shell::HideFloatingHint();
    shell::ShowDelayedHint(owner, hintText);
}

// Lets the base control handle the event first and returns its result on every path, so the
// panel's own reactions never change what the caller is told.
bool TInfo::HandleEvent(shell::TDXEvent& event) {
    const bool result = TDXControl::HandleEvent(event);
    if (!event.isMouse) return result;
    world::tmapobject* object = ValidShown();
    if (object == nullptr) return result;
    const int32_t x = event.x, y = event.y;
    const int32_t rowTop = skillElement.y, rowStep = skillElement.height;
    if (event.kind == shell::EventLeftDown && skillMode) {
        const engine::TLayer* bar = barPictures[BarPicture::ActiveOld];
        // A click counts only on the height of the bar picture, not on the whole row step. Without
        // that picture the height is 0 and no row can be hit.
        const int32_t rowHeight = bar != nullptr ? bar->height : 0;
        for (int32_t i = 1; i <= InfoSkills; ++i) {
            shell::TDXImageButton* button = skillButtons[static_cast<size_t>(i - 1)];
            if (!InsideInfoRect(x, y, skillElement.x, rowTop + (i - 1) * rowStep, skillElement.width, rowHeight))
                continue;
            if (!button->enabled) continue;
            // A click on a bar acts through the row's button, so both send the same command, and a
            // disabled button blocks its bar too.
            button->Click();
            break;
        }
        return result;
    }
    if (event.kind != shell::EventMouseMove) return result;
    // The default header is restored on every move and then replaced if the mouse is over a
    // detail, so leaving a detail needs no handling of its own.
    ShowHeader();
    if (object->kind == world::ObjectKind::Human) {
        for (int32_t i = 1; i <= InfoSkills; ++i) {
            const shell::TDXImage* image = professionImages[static_cast<size_t>(i - 1)];
            // The area covers the icon and a skill bar's width to its right. Visibility is not
            // tested, so the rows of the hidden icons answer as well.
            if (InsideInfoRect(x, y, image->left, image->top, image->width + skillElement.width, image->height)) {
                ShowSkillRow(i);
                return result;
            }
        }
    }
    if (skillMode) {
        for (int32_t i = 1; i <= InfoSkills; ++i) {
            if (InsideInfoRect(x, y, skillElement.x, rowTop + (i - 1) * rowStep, skillElement.width, rowStep)) {
                ShowSkillRow(i);
                return result;
            }
        }
    }
    // The order of the tests sets the priority: a skill row found above has already returned, so
    // the number details and the hints below apply only outside those areas.
    for (int32_t n = 1; n <= InfoHeaderRows; ++n) {
        if (InsideInfoControl(x, y, numberLabels[static_cast<size_t>(n - 1)])) {
            ShowInfoRow(n);
            return result;
        }
    }
    for (int32_t i = 1; i <= InfoSkills; ++i) {
        shell::TDXImageButton* button = skillButtons[static_cast<size_t>(i - 1)];
        if (InsideInfoControl(x, y, button)) {
            ShowHint(button, SkillButtonHints[i - 1]);
            return result;
        }
    }
    // The gain and experience labels are shown only in skillMode, so their hints are looked for
    // only there.
    if (!skillMode) return result;
    for (int32_t i = 1; i <= InfoSkills; ++i) {
        if (InsideInfoControl(x, y, gainLabels[static_cast<size_t>(i - 1)])) {
            ShowHint(gainLabels[static_cast<size_t>(i - 1)], GainLabelHint);
            return result;
        }
        if (InsideInfoControl(x, y, experienceLabels[static_cast<size_t>(i - 1)])) {
            ShowHint(experienceLabels[static_cast<size_t>(i - 1)], ExperienceLabelHint);
            return result;
        }
    }
    return result;
}

}  // namespace frontend
