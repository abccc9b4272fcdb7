// The unit info panel of the between-mission team forms: one human, vehicle or building with its portrait and life
// bar, five header rows of caption and value, five number fields (speed, defence, three attack values) and, for a
// human, its four skills as bars beside the profession icons; a vehicle shows its driver's portrait too. In skill
// mode (the skills-up form) the panel previews how the pending experience would raise each skill, draws an
// experience bar per skill and lets the player pick the skill by clicking its row (commands 390..393 to the owning
// form).
//
// The layout comes from four templates of the look, named after the screen width ("800_InfoHuman",
// "800_InfoVehicle", "800_InfoBuilding", "800_InfoHumanSkill"); the pictures lie in the side folder's
// "edit\special\". Both are loaded at the first Draw and again whenever the screen width or the interface index
// changed. Interface state of this machine. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/layer.h"
#include "shell/dx_control.h"
#include "shell/ui_templates.h"
#include "world/object_ref.h"

namespace shell {
class TDXImage;
class TDXImageButton;
class TDXImageFrame;
class TDXLabel;
}  // namespace shell
namespace world {
struct tmapobject;
struct tbuilding;
}  // namespace world

namespace frontend {

// The commands of the four skill buttons, skill 1 first.
inline constexpr int32_t SkillButtonCommands[4] = {390, 391, 392, 393};
// The hints of skill buttons 1..4, and of a gain label and an experience label.
inline constexpr int32_t SkillButtonHints[4] = {666, 668, 667, 669};
inline constexpr int32_t GainLabelHint = 670;
inline constexpr int32_t ExperienceLabelHint = 671;
// The text style of the gain, experience and number labels: centred across, standing on their bottom.
inline constexpr uint16_t InfoNumberStyle = 144;
// The colour the panel's pictures leave out.
inline constexpr int32_t InfoKeyColour = 255;
// The experience a skill stores per point shown.
inline constexpr int32_t ExperiencePerPoint = 30;

// The templates, after the screen width.
inline constexpr const char* HumanTemplate = "_InfoHuman";
inline constexpr const char* VehicleTemplate = "_InfoVehicle";
inline constexpr const char* BuildingTemplate = "_InfoBuilding";
inline constexpr const char* HumanSkillTemplate = "_InfoHumanSkill";

// The bar pictures, in the order of the panel's field.
struct BarPicture {
    enum : uint8_t { ActiveOld = 0, ActiveNew = 1, Old = 2, OldNew = 3, OldRelated = 4, Plain = 5 };
};
inline constexpr std::array<const char*, 6> BarPictureFiles = {
    "human skillbardoubleaktold.tga", "human skillbardoubleaktnew.tga", "human skillbardoubleold.tga",
    "human skillbardoubleoldnew.tga", "human skillbardoubleoldrel.tga", "human skillBar.tga"};
// The life bar pictures: green, yellow, red.
inline constexpr std::array<const char*, 3> LifePictureFiles = {"lifeg.tga", "lifey.tga", "lifer.tga"};
// After the screen width: the experience bar full and empty, and the profession icons of skills 1..4.
inline constexpr std::array<const char*, 2> LevelBarFiles = {"levelbar.tga", "levelbarempty.tga"};
inline constexpr std::array<const char*, 4> ProfessionIconFiles = {"infoiconcmb.tga", "infoiconeng.tga",
                                                                   "infoiconmch.tga", "infoiconsci.tga"};
// The folder of the pictures below the side folder.
inline constexpr const char* SpecialFolder = "\\edit\\special\\";

// The life bar's picture (0 green, 1 yellow, 2 red) and length for lives of maximum lives along `width` pixels:
// green above half, yellow above a quarter, red otherwise; the length rounded half to even. None (-1, 0) when the
// maximum is 0 or less.
struct LifeBar {
    int32_t picture = -1;
    int32_t length = 0;
};
LifeBar LifeBarOf(int32_t lives, int32_t maximumLives, int32_t width);

// The in-range check of an object the panel shows: a number in 1..2000, and for a building a type in 1..100 whose
// kind is in 0..50. Anything else the panel never reads a table for.
bool IsShowableObject(const world::tmapobject& object);

class TInfo : public shell::TDXControl {
public:
    // Makes the children by their names, skill mode off, nothing shown, nothing loaded.
    void Init() override;
    // Loads when the screen width or the interface index changed, lays out for a new object, then paints it.
    void Draw() override;
    // Clicks on skill rows in skill mode, and the hover over icons, rows, numbers, buttons and labels.
    bool HandleEvent(shell::TDXEvent& event) override;

    // Profession images or, in skill mode, skill buttons from the element "prof" + i.
    void LoadSkillPictures();
    // The labels, windows and template elements for the shown object's kind.
    void LayoutFromTemplate();
    // The header rows for the shown object.
    void ShowHeader();
    // Header rows 2..5 from row n (1..5) of the human's or vehicle's info table; row 1 blank.
    void ShowInfoRow(int32_t n);
    // Header rows 2..4 from skill k (1..4) of the human's skill cells; row 1 blank.
    void ShowSkillRow(int32_t k);
    // Forgets the laid-out object: the next Draw lays out again.
    void ResetLayout();
    // Nothing shown, windows, icons and buttons hidden, every label blank.
    void Clear();

    // The fields, in the order of the definition.
    bool skillMode = false;
    world::ObjectRef shownObject;
    world::ObjectRef laidOutObject;
    std::string templatePrefix;
    std::array<engine::TLayer*, 6> barPictures{};
    shell::OElement skillElement, livesElement1, livesElement2;
    shell::OElement experienceBarElement;
    std::array<shell::TDXImageFrame*, 4> windows{};
    std::array<shell::TDXImage*, 4> professionImages{};
    std::array<shell::TDXImageButton*, 4> skillButtons{};
    std::array<shell::TDXLabel*, 5> numberLabels{};
    std::array<engine::TLayer*, 3> lifePictures{};
    std::array<engine::TLayer*, 2> levelBarPictures{};
    std::array<shell::TDXLabel*, 4> gainLabels{};
    std::array<shell::TDXLabel*, 4> experienceLabels{};
    std::array<shell::TDXLabel*, 5> headerLabels{};
    std::array<shell::TDXLabel*, 5> headerValueLabels{};
    shell::OElement pictureElement1, pictureElement2;
    int32_t lastLoadWidth = -1;  // -1: nothing loaded yet
    int32_t lastLoadIndex = -1;

protected:
    // Frees the pictures it loaded.
    ~TInfo() override;

private:
    void Load();
    void Layout(world::tmapobject& object);
    void PaintObject(world::tmapobject& object);
    void DrawPortrait(world::tmapobject& object, const shell::OElement& picture, const shell::OElement& lives);
    void DrawSkillRows(world::tmapobject& human);
    void DrawBar(const engine::TLayer* picture, int32_t row, int32_t level);
    void DrawPart(const engine::TLayer* picture, int32_t x, int32_t y, int32_t width);
    void SetHeaderRow(int32_t n, const std::u16string& caption, const std::u16string& value);
    void ShowHint(shell::TDXControl* owner, int32_t text);
    // The object to show when it may be shown; otherwise none, after asking the review form to rebuild when it is
    // visible.
    world::tmapobject* ValidShown();
    void FreePictures();
};

}  // namespace frontend
