// The info panel in the bottom left corner of the game screen: it describes the info subject of the selection panel
// model (SelectionInfo) - a human with portrait, life bar, skill bars and parameters, a vehicle with its driver's
// face, a building with its level, defence, power, occupants and, by its category, the progress of its work, its lab
// modules and research queue or its factory extensions and production queue. Everything is drawn into one canvas
// surface on request; each element may record a hot field, over which the mouse shows a hint and switches the
// description lines to that skill's or parameter's lines, and a click on a skill or on the driver's face selects.
// Interface state of this machine, kept by no table of game state. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/dx_control.h"

namespace engine {
class TDXFont;
class TSurf;
struct TLayer;
}  // namespace engine
namespace world {
struct tmapobject;
struct tbuilding;
}  // namespace world

namespace ingame {

// The hot field table's size. A rebuild that would record one field more draws the element without a field.
inline constexpr int32_t InfoHotFieldSlots = 21;

struct InfoFieldKind {
    enum : uint8_t { Icon = 0, Skill = 1, Parameter = 2, DriverFace = 3, CutText = 4 };
};

struct InfoHotField {
    int32_t x = 0;  // panel coordinates
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t kind = 0;
    int32_t value = 0;
    std::u16string hint;
};

// Texts of the panel.
inline constexpr int32_t DriverFaceHint = 360;
inline constexpr int32_t ResearchingText = 363;
inline constexpr int32_t DefenceHint = 366;
inline constexpr int32_t LevelHint = 367;
inline constexpr int32_t PowerHint = 368;
inline constexpr int32_t OccupationHint = 369;
inline constexpr int32_t UpgradeCaption = 397;
inline constexpr int32_t BuildCaption = 398;
inline constexpr int32_t PlaceWeaponCaption = 399;
// Command icons the panel draws: a remote vehicle's mark, an empty queue entry, a repeated order.
inline constexpr int32_t RemoteControlIcon = 61;
inline constexpr int32_t EmptyQueueIcon = 216;
inline constexpr int32_t RepeatOrderIcon = 234;
// The rows of the panel whose transparent pixels let the mouse through to the map.
inline constexpr int32_t InfoPanelTopRows = 80;
// The life bar's colours, 0xRRGGBB.
inline constexpr uint32_t LifeBarGreen = 0x46D646;
inline constexpr uint32_t LifeBarYellow = 0xFFFF00;
inline constexpr uint32_t LifeBarRed = 0xFF0000;

// The interface look's picture folder below "Interface\": the side look and the screen width, "Amer\800\".
std::string InterfaceSizeFolder();
// The name of a factory product's picture below the size folder: "InfoPanelFaces\vehimg-" + the nation's letter
// (n, u, a, r for 0..3) + chassis, engine, control and weapon of at least two digits joined by "-" + ".tga".
std::string ProductPictureName(int32_t nation, int32_t chassis, int32_t engine, int32_t control, int32_t weapon);
inline constexpr const char* NoProductPicture = "InfoPanelFaces\\None.tga";

// The placed human of the player's side with the best level in the skill (1..4), scanning from the object after
// MainSelected to the last and on from the first up to MainSelected itself: one above the best level so far (at
// first MainSelected's own) is the choice; the first one at the best level is remembered. The choice, else the
// remembered one; none when neither.
world::tmapobject* BestUnitForSkill(int32_t skill);

// The upgrade whose value a side's buildings add to their level.
inline constexpr int32_t LevelBonusUpgrade = 7;
// A building's level, with "+" and its side's bonus when that is not 0.
std::u16string BuildingLevelText(const world::tbuilding& building);
// A consumer's (POWER above 0) demand "/" nominal power, a plant's (below 0) power now "/" output; empty for a type
// without POWER.
std::u16string BuildingPowerText(world::tbuilding& building);
// The humans inside "/" the type's HUMANS; empty for a type that takes none or a type outside the rules.
std::u16string BuildingOccupantsText(const world::tbuilding& building);

class TInfoPanel : public shell::TDXControl {
public:
    // The background "InfoPanelBk" (the look's "GameScreen\InfoPanel.tga") and the blank canvas "InfoPanelCanvas" of
    // the panel's size with colour key 255.
    void Init() override;
    void Done() override;
    void Realign() override;
    // Hover, hints, the clicks on skills and on the driver's face; see the hot fields.
    bool HandleEvent(shell::TDXEvent& event) override;
    void MouseLeave() override;

    // Rebuilds the canvas from SelectionInfo; `clear` copies the background over it first.
    void Refresh(bool clear);
    // The game screen's call when its refresh is due: a pending request (world::InfoRefreshPending, which this
    // clears) or the model's animation (InfoAnimate) rebuilds and invalidates the panel. True when it did.
    bool TakeRefreshRequest();
    // A picture of the cache: the size folder + name when the name holds ".TGA", else the size folder +
    // "InfoPanel\" + name + ".tga"; loaded on the first request (a missing one raises the load error).
    const engine::TLayer* GetPicture(std::string_view name);
    // Frees every cached picture (the interface look changed).
    void ClearPictureCache();
    // The hot field under the point, -1 for none (right and bottom edges excluded).
    int32_t FieldAt(int32_t x, int32_t y) const;
    // The hover left or came to another field: rebuilt, invalidated and its hint on the command line.
    void HoverChanged();

    // The fields, in the order of the definition.
    engine::TSurf* background = nullptr;
    engine::TSurf* canvasSurface = nullptr;
    int32_t driverObject = -1;
    std::vector<std::pair<std::string, engine::TLayer*>> pictureCache;
    int32_t hotFieldCount = 0;
    int32_t currentField = -1;
    uint8_t hoverMode = 0;
    int32_t hoverValue = 0;
    std::u16string hoverHint;
    std::array<InfoHotField, InfoHotFieldSlots> hotFields{};
    bool holdsCapture = false;

protected:
    ~TInfoPanel() override;

private:
    void AddField(int32_t x, int32_t y, int32_t width, std::u16string_view text, int32_t value, uint8_t kind,
                  int32_t height);
    void DrawFace(std::string_view name, world::tmapobject* object, uint8_t kind, std::u16string_view hint,
                  int32_t value);
    void DrawText(std::string_view name, std::u16string_view text, std::u16string_view rightText, bool shorten,
                  int32_t flags);
    void DrawIcon(std::string_view name, uint8_t kind, int32_t value, std::u16string_view hint);
    void DrawPicture(std::string_view parameter, std::string_view picture, uint8_t kind, std::u16string_view hint,
                     int32_t value);
    void DrawProgressBar(std::string_view name, int32_t caption, double fraction);
    void DrawButtonIcon(std::string_view parameter, int32_t icon, std::u16string_view hint, int32_t colourKey);
    void DrawDescription(world::tmapobject* object, std::string_view prefix, bool wild);
    void DrawHuman(world::tmapobject* human);
    void DrawVehicle(world::tmapobject* vehicle);
    void DrawBuilding(world::tmapobject* building);
    void DrawLab(world::tbuilding& lab);
    void DrawFactory(world::tbuilding& factory);
    void Paste(const engine::TLayer* layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
               int32_t sourceY, int32_t colourKey);
    void FieldClick();

    engine::TDXFont* font_ = nullptr;
    int32_t textColour_ = 0;
};

// One of the two halves the screen shows of the info panel's canvas: "SubInfoPanel1" its top 80 rows (the game
// screen redraws them every frame), "SubInfoPanel2" the rest.
class TSubInfoPanel : public shell::TDXControl {
public:
    explicit TSubInfoPanel(TInfoPanel* panel, int32_t rowOffset) : panel_(panel), rowOffset_(rowOffset) {}
    void Draw() override;

protected:
    ~TSubInfoPanel() override = default;

private:
    TInfoPanel* panel_ = nullptr;
    int32_t rowOffset_ = 0;
};

}  // namespace ingame
