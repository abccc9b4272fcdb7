// The face panel along the bottom of the game screen: one small portrait for every unit and building of the
// player's side in three face boxes (humans, vehicles, buildings) that two splitters share the panel's width among.
// A portrait shows the selection with its frame, pulses green while the pending order awaits it as target, flashes
// on events, carries the life bar and, for working buildings and fuelled vehicles, a second bar, two status icons
// and a remote operator's link count. A click on a portrait acts on its object like a click on the map.
// Interface state of this machine, kept by no table of game state. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
}
namespace world {
struct tmapobject;
}

namespace ingame {

class TDXFace;
class TFaceBox;
class TDXSplitter;

inline constexpr int32_t FaceTableSize = 2001;
inline constexpr int32_t FaceGapAcross = 6;
inline constexpr int32_t FaceGapDown = 12;
// How long a flash lasts after its stamp, and its blink period (on for the first half).
inline constexpr int32_t FlashLifetimeMs = 1000;
inline constexpr int32_t FlashPeriodMs = 400;
inline constexpr int32_t FlashCount = 4;
// The flashes the object's own display stamps drive, the first one on showing. A hit, in "FacePanel Flash1" (red),
// from its damage stamp (hitFlashMs); a failure the unit reported (a payment its base could not make, a building
// without room, a teleport without an exit: alertUntilMs), in "FacePanel Flash2"; a construction, production or
// research completed (completedAt), in "FacePanel Flash3". The fourth (yellow) has no event of its own.
inline constexpr int32_t DamageFlash = 0;
inline constexpr int32_t AlertFlash = 1;
inline constexpr int32_t CompletionFlash = 2;
// The second bar's colours, 0xRRGGBB.
inline constexpr uint32_t WorkBarOrange = 0xFAAA32;
inline constexpr uint32_t FuelBarBlue = 0x00B0EF;
// Objects of this category and below it get no face.
inline constexpr int32_t NoFaceCategory = 37;

struct FaceKind {
    enum : uint8_t { None = 0, Human = 1, Vehicle = 2, Building = 3 };
};

struct FaceRecord {
    int32_t object = 0;
    uint8_t kind = 0;
    TDXFace* control = nullptr;
};
struct FaceTableState {
    std::array<FaceRecord, FaceTableSize> faces{};
    int32_t count = 0;
    // The face indices of the human faces, in their order.
    std::vector<int32_t> humanFaces;
};
extern FaceTableState FaceTable;

// The flash stamps (ms clock, 0 none) of every object number, which the events that flash a face set; display state.
// The damage, alert and completion flashes follow the object's stamps instead: the panel takes them from the object
// each update (and clears the damage stamp there once its flash is over).
using FlashStamps = std::array<int32_t, FlashCount>;
FlashStamps& FlashStampsOf(int32_t objectNumber);
void ClearFlashStamps();

// Seams filled by the game screen's wiring: the command input's state of an object (2: the target the pending order
// awaits; 1 another state that blends the portrait), and what orders the human faces - the object's creation tick
// and the number an object held outside the map keeps. Unset: state 0, tick 0, the object number.
extern std::function<uint8_t(const world::tmapobject*)> FaceInputStateOf;
extern std::function<int32_t(const world::tmapobject*)> FaceCreationTickOf;
extern std::function<int32_t(const world::tmapobject*)> FaceSecondaryNumberOf;

// The human order: a special look before none; then the earlier creation tick; then the larger secondary number.
struct FaceOrderKey {
    bool specialLook = false;
    int32_t creationTick = 0;
    int32_t secondary = 0;
};
FaceOrderKey FaceOrderKeyOf(const world::tmapobject& object);
bool FaceComesBefore(const FaceOrderKey& a, const FaceOrderKey& b);

// The place of face k of n in a box (its rectangle in the box), by LayoutFaceGrid with the box kind's maximum size
// and the spread over both axes (halves to even).
struct FacePlace {
    int32_t left = 0, top = 0, width = 0, height = 0;
};
std::vector<FacePlace> FacePlaces(int32_t boxKind, int32_t count, int32_t boxWidth, int32_t boxHeight);
// The maximum face size of a box kind (0 humans 40 x 50, 1 vehicles 50 x 40, 2 buildings 50 x 50).
FacePlace MaximumFaceSize(int32_t boxKind);

// The flash state of one face at `now` (ms): stamps older than the lifetime are cleared; a stamp newly seen starts
// the flash at now; a flash is on while its stamp is set and its age mod 400 is below 200.
struct FlashState {
    std::array<bool, FlashCount> on{};
    std::array<bool, FlashCount> seen{};
    std::array<int32_t, FlashCount> start{};
};
void UpdateFlashes(FlashState& state, FlashStamps& stamps, int32_t now);
// The green of the pulsing frame at the ms clock: 128 + 127 sin(2 pi t / 255), t = (now div 2) mod 255.
int32_t PulseGreen(uint32_t now);

// A splitter's left edge after a drag, held to its limits: "Splitter1" (index 1) at least 35 and its right edge at
// most 25 before "Splitter2"; "Splitter2" at least 25 after the left of "FaceBox2" and at most the panel's width
// less 50 (InterfaceIndex 1) or 100 (other indexes).
int32_t LimitSplitterLeft(int32_t index, int32_t left, int32_t splitterWidth, int32_t otherEdge, int32_t panelWidth,
                          int32_t interfaceIndex);

// What a face shows; a face is drawn again only when one of these changed.
struct FaceValues {
    double life = 0;
    double secondBar = 0;
    bool hasSecondBar = false;
    uint8_t selection = 0;  // 0 none, 1 selected, 2 main selected
    std::string linkText;
    bool linkShown = false;
    bool freeLink = false;
    bool teleport = false;
    uint8_t inputState = 0;
    std::array<bool, FlashCount> flashes{};
    std::array<int32_t, 2> icons{-1, -1};
    bool heldOutside = false;
    friend bool operator==(const FaceValues&, const FaceValues&) = default;
};
// The values of the object at `now`, its flash state stepped.
FaceValues FaceValuesOf(world::tmapobject& object, FlashState& flashes, int32_t now);

class TFacePanel : public shell::TDXControl {
public:
    // The panel picture "FacePanelBk" (the look's "GameScreen\FacePanel.tga"), the splitter frames "SplitterSurf"
    // ("GameScreen\sliders.tga", four side by side), the three boxes and the two splitters.
    void Init() override;
    void Done() override;
    void Draw() override;
    // ApplyInterface's share: the splitters at a half and three quarters of the width, then the layout.
    void ResetSplitters();

    // Every frame: the faces rebuilt when the world asks (GameScreenRefreshRequest, which this clears), then each
    // face's values taken and the changed ones drawn again.
    void UpdateFaces();
    void FreeFaces();
    void LayoutFacePanels();
    // The message log form lies in the panel: while it is shown no face and no splitter is.
    void SetLogForm(shell::TDXControl* form) { logForm = form; }

    engine::TSurf* picture = nullptr;
    engine::TSurf* splitterFrames = nullptr;
    std::array<TFaceBox*, 3> boxes{};
    std::array<TDXSplitter*, 2> splitters{};
    shell::TDXControl* logForm = nullptr;

protected:
    ~TFacePanel() override = default;
};

class TFaceBox : public shell::TDXForm {
public:
    explicit TFaceBox(int32_t kind) : boxKind(kind) {}
    void Draw() override {}
    void Realign() override;

    int32_t boxKind = 0;
    int32_t faceCount = 0;
    std::vector<int32_t> faceIndices;

protected:
    ~TFaceBox() override = default;
};

class TDXFace : public shell::TDXControl {
public:
    explicit TDXFace(int32_t index) : faceIndex(index) {}
    void Draw() override;
    // A left or right press clicks the object (FaceClick with the event's shift flags).
    bool HandleEvent(shell::TDXEvent& event) override;
    void MouseLeave() override;

    int32_t faceIndex = 0;
    int32_t object = 0;
    FaceValues values;
    FlashState flashes;

protected:
    ~TDXFace() override = default;
};

class TDXSplitter : public shell::TDXControl {
public:
    explicit TDXSplitter(int32_t splitterIndex) : index(splitterIndex) {}
    void Draw() override;
    bool HandleEvent(shell::TDXEvent& event) override;

    int32_t index = 1;
    bool dragging = false;
    int32_t grabX = 0;
    int32_t grabY = 0;

protected:
    ~TDXSplitter() override = default;
};

}  // namespace ingame
