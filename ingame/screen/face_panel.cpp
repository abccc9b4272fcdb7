/*
 * Builds and runs the strip of unit and building portraits on the game screen. A refresh request
 * makes the update pass empty the global face table and make one control per eligible object,
 * sorted into three boxes by kind. On each pass it also reads every face's object into a value
 * record and redraws a face when that record differs or its frame pulses. Box sizes follow from
 * the two splitters, so moving a splitter must be followed by a new layout, which places the faces
 * again. Presses on a portrait go to the same click handling as its object.
 */
#include "ingame/screen/face_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/display_cells.h"
#include "engine/surf.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/screen/info_panel.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "shell/dx_canvas.h"
#include "shell/face_pictures.h"
#include "shell/icon_tables.h"
#include "shell/main_window.h"
#include "shell/ui_tables.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/side_relations.h"
#include "world/unit_info_texts.h"

namespace ingame {

// Records 0 to count - 1 are in use. The boxes and humanFaces hold indices into this table, so a
// single record must not be moved or removed; FreeFaces empties the table and the index lists
// together.
FaceTableState FaceTable;
std::function<uint8_t(const world::tmapobject*)> FaceInputStateOf;
std::function<int32_t(const world::tmapobject*)> FaceCreationTickOf;
std::function<int32_t(const world::tmapobject*)> FaceSecondaryNumberOf;

namespace {

// Indexed by object number, not by face index, so a stamp outlives the rebuilding of the faces.
// Slot 0 is never handed out.
std::array<FlashStamps, FaceTableSize> AllFlashStamps{};

// Building activities whose work the second bar shows.
bool ShowsWork(uint32_t activity) {
    switch (activity) {
        case 18:
        case 22:
        case 23:
        case 26:
        case 37:
        case 48:
        case 52:
        case 58: return true;
        default: return false;
    }
}

// The result less 1 is the index of the face box, so the order of the kinds and that of the boxes
// must agree. None keeps the object out of the table.
uint8_t FaceKindOf(const world::tmapobject& o) {
    switch (o.kind) {
        case world::ObjectKind::Human: return FaceKind::Human;
        case world::ObjectKind::Vehicle: return FaceKind::Vehicle;
        case world::ObjectKind::Building: return FaceKind::Building;
        default: return FaceKind::None;
    }
}

}  // namespace

// Numbers outside 1 to 2000 get a shared dummy that is zeroed on each such call. Callers can
// therefore write through the reference without a check, and what they write there is lost.
FlashStamps& FlashStampsOf(int32_t objectNumber) {
    static FlashStamps none{};
    if (objectNumber < 1 || objectNumber >= FaceTableSize) {
        none = {};
        return none;
    }
    return AllFlashStamps[static_cast<size_t>(objectNumber)];
}

void ClearFlashStamps() {
    AllFlashStamps = {};
}

FaceOrderKey FaceOrderKeyOf(const world::tmapobject& object) {
    FaceOrderKey key;
    key.specialLook = world::HasSpecialLook(&object);
    key.creationTick = FaceCreationTickOf ? FaceCreationTickOf(&object) : 0;
    key.secondary = FaceSecondaryNumberOf ? FaceSecondaryNumberOf(&object) : object.id;
    return key;
}

// This is a strict ordering, as the sort requires: equal keys give false both ways. With the same
// look and tick, secondary 12 comes before secondary 7.
bool FaceComesBefore(const FaceOrderKey& a, const FaceOrderKey& b) {
    if (a.specialLook != b.specialLook) return a.specialLook;
    if (a.creationTick != b.creationTick) return a.creationTick < b.creationTick;
    return a.secondary > b.secondary;
}

FacePlace MaximumFaceSize(int32_t boxKind) {
    switch (boxKind) {
        case 0: return {0, 0, 40, 50};
        case 1: return {0, 0, 50, 40};
        default: return {0, 0, 50, 50};
    }
}

// Returns one rectangle per face, filled row by row. The rectangle includes the gaps (6 across, 12
// down), which TDXFace::Draw takes off again for the portrait and uses for frame and bars.
std::vector<FacePlace> FacePlaces(int32_t boxKind, int32_t count, int32_t boxWidth, int32_t boxHeight) {
    std::vector<FacePlace> places;
    if (count <= 0) return places;
    const FacePlace maximum = MaximumFaceSize(boxKind);
    const shell::FaceGrid grid =
        shell::LayoutFaceGrid(count, boxWidth, boxHeight, FaceGapDown, FaceGapAcross, maximum.height, maximum.width);
    // When the grid has no room, empty rectangles are returned, so there is still one place for
    // each face. A face of size zero draws nothing.
    if (grid.columns <= 0 || grid.rows <= 0) return std::vector<FacePlace>(static_cast<size_t>(count));
    const int32_t cellW = grid.cellWidth + FaceGapAcross;
    const int32_t cellH = grid.cellHeight + FaceGapDown;
    // The width left over is shared among columns + 1 spaces. With a box 200 wide and 4 columns of
    // 46, 16 pixels remain, 3.2 per space, so the lefts are 3, 52, 102 and 151. The share is
    // rounded only after multiplying, so rounding errors do not add up from column to column.
    const double spreadX = static_cast<double>(boxWidth - cellW * grid.columns) / (grid.columns + 1);
    const double spreadY = static_cast<double>(boxHeight - cellH * grid.rows) / (grid.rows + 1);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = k / grid.columns;
        const int32_t j = k % grid.columns;
        places.push_back({j * cellW + platform::RoundHalfEven32(spreadX * (j + 1)),
                          i * cellH + platform::RoundHalfEven32(spreadY * (i + 1)), cellW, cellH});
    }
    return places;
}

// The stamp decides how long a flash lasts, while the start, taken when the stamp is first seen,
// decides the blinking. A stamp of 5000 first seen at 5010 is on until 5209, off until 5409, and
// so on until it is cleared at 6001. A newer stamp that arrives during a flash lengthens it
// without restarting the blink.
void UpdateFlashes(FlashState& state, FlashStamps& stamps, int32_t now) {
    for (int32_t k = 0; k < FlashCount; ++k) {
        int32_t& stamp = stamps[static_cast<size_t>(k)];
        if (stamp != 0 && now - stamp > FlashLifetimeMs) stamp = 0;
        bool& seen = state.seen[static_cast<size_t>(k)];
        if (stamp == 0) {
            // Forgetting the stamp here lets the next one start its blink in the on half.
            seen = false;
            state.on[static_cast<size_t>(k)] = false;
            continue;
        }
        if (!seen) {
            seen = true;
            state.start[static_cast<size_t>(k)] = now;
        }
        state.on[static_cast<size_t>(k)] =
            (now - state.start[static_cast<size_t>(k)]) % FlashPeriodMs < FlashPeriodMs / 2;
    }
}

// The wave repeats every 510 ms and stays between 1 and 254, so the result fits in one colour byte
// when Draw shifts it into the green place.
int32_t PulseGreen(uint32_t now) {
    const double t = static_cast<double>((now / 2) % 255);
    return static_cast<int32_t>(std::trunc(128 + 127 * std::sin(2 * std::numbers::pi * t / 255)));
}

int32_t LimitSplitterLeft(int32_t index, int32_t left, int32_t splitterWidth, int32_t otherEdge, int32_t panelWidth,
                          int32_t interfaceIndex) {
    if (index == 1) {
        // otherEdge: the left of "Splitter2".
        left = std::min(left, otherEdge - 25 - splitterWidth);
        return std::max(left, 35);
    }
    // otherEdge: the left of "FaceBox2".
    left = std::min(left, panelWidth - (interfaceIndex == 1 ? 50 : 100));
    return std::max(left, otherEdge + 25);
}

// Besides reading the object, this steps the face's flash state and may clear the object's hit
// stamp, so it is not a plain getter. Zero or negative maxima give a ratio of 0 instead of a
// division by zero.
FaceValues FaceValuesOf(world::tmapobject& object, FlashState& flashes, int32_t now) {
    FaceValues v;
    v.freeLink = world::IsRemoteOperatorWithFreeLink(&object);
    v.teleport = world::IsTeleport(&object);
    v.inputState = FaceInputStateOf ? FaceInputStateOf(&object) : 0;
    v.life = object.maxLives > 0 ? static_cast<double>(object.lives) / object.maxLives : 0.0;
    world::tmapobject* main = world::MainSelectedObject.get();
    // The main selected object gets 2 even if its own selected flag is not set.
    v.selection = main == &object ? 2 : object.selected ? 1 : 0;
    if (object.kind == world::ObjectKind::Building && ShowsWork(object.activity)) {
        v.hasSecondBar = true;
        v.secondBar =
            object.activityValue1 > 0 ? static_cast<double>(object.activityValue2) / object.activityValue1 : 0.0;
    } else if (object.kind == world::ObjectKind::Vehicle) {
        const auto& vehicle = static_cast<const world::tvehicle&>(object);
        const double ratio = vehicle.fuelCapacity > 0 ? static_cast<double>(vehicle.fuel) / vehicle.fuelCapacity : 0.0;
        if (vehicle.engine == world::EngineKind::Combustion) {
            v.hasSecondBar = true;
            v.secondBar = ratio;
        } else if (vehicle.engine == world::EngineKind::Solar) {
            v.hasSecondBar = true;
            // The added 10 tells solar engines from combustion engines in the same number: half
            // full is 0.5 for combustion and 10.5 for solar. Draw passes it on negated, as -0.5 or
            // -10.5.
            v.secondBar = ratio + 10;
        }
    }
    const world::StatusIcons icons = world::UnitStatusIcons(&object);
    v.icons = {icons.first, icons.second};
    if (object.kind == world::ObjectKind::Human) {
        const auto& human = static_cast<const world::tclovek&>(object);
        // The count is shown while the human has links, and also at 0 links while a target is
        // being picked for pending action 9 and a link is free. Two links with a skill level of 5
        // read "2/5".
        const bool linking = human.remoteCount > 0 || (v.freeLink && GameInput.inputMode == InputMode::AwaitingTarget &&
                                                       GameInput.pendingAction == 9);
        if (linking) {
            v.linkShown = true;
            v.linkText = std::to_string(human.remoteCount) + "/" + std::to_string(human.skillLevel[3]);
        }
    }
    FlashStamps& stamps = FlashStampsOf(object.id);
    // The object's stamps overwrite the first three entries on every call, so a value put there by
    // other code does not last. The fourth entry is left as it was set.
    stamps[DamageFlash] = object.hitFlashMs;
    stamps[AlertFlash] = object.alertUntilMs;
    stamps[CompletionFlash] = object.completedAt;
    UpdateFlashes(flashes, stamps, now);
    // Only the hit stamp is written back. An expired alert or completion stamp stays in the object
    // and is copied and cleared again on each call, which keeps its flash off.
    object.hitFlashMs = stamps[DamageFlash];
    v.flashes = flashes.on;
    return v;
}

// ---------------------------------------------------------------------------------------------------------------
// The panel

void TFacePanel::Init() {
    // The boxes and splitters start with empty bounds; they get their sizes from ResetSplitters
    // and LayoutFacePanels.
    TDXControl::Init();
    picture = new engine::TSurf("FacePanelBk", this);
    picture->InitImage(InterfaceSizeFolder() + "GameScreen\\FacePanel.tga");
    splitterFrames = new engine::TSurf("SplitterSurf", this);
    splitterFrames->InitImage(InterfaceSizeFolder() + "GameScreen\\sliders.tga");
    splitterFrames->SetColorKey(engine::RgbColor(255));
    // Box k takes the faces of kind k + 1, while the splitters are numbered from 1 because
    // LimitSplitterLeft tells them apart by that number.
    for (int32_t k = 0; k < 3; ++k)
        boxes[static_cast<size_t>(k)] = Create<TFaceBox>(this, 0, 0, 0, 0, "FaceBox" + std::to_string(k + 1), k);
    for (int32_t k = 0; k < 2; ++k)
        splitters[static_cast<size_t>(k)] =
            Create<TDXSplitter>(this, 0, 0, 0, 0, "Splitter" + std::to_string(k + 1), k + 1);
}

void TFacePanel::Done() {
    // The face table is global and outlives the panel, so it is emptied before the base class is
    // done; otherwise its records would keep pointers to this panel's controls.
    FreeFaces();
    delete picture;
    picture = nullptr;
    delete splitterFrames;
    splitterFrames = nullptr;
    TDXControl::Done();
}

void TFacePanel::Draw() {
    if (picture != nullptr && canvas) canvas->Draw(picture, 0, 0, 0, {0, 0, width, height});
}

void TFacePanel::ResetSplitters() {
    // The sheet holds four frames side by side, so a quarter of its width is one splitter. If the
    // surface cannot be activated, the splitters get width 0.
    const int32_t frameWidth = splitterFrames != nullptr && splitterFrames->Activate() ? splitterFrames->width / 4 : 0;
    splitters[0]->SetBounds(width / 2, 0, frameWidth, 0);
    splitters[1]->SetBounds(width * 3 / 4, 0, frameWidth, 0);
    // The splitters were given height 0 just above; the layout sets their top and height from the
    // parameter and then fits the boxes around them.
    LayoutFacePanels();
}

// The splitters' left edges are the input, and the boxes fill what lies between them. Call this
// after any change to a splitter or to the panel's width.
void TFacePanel::LayoutFacePanels() {
    const shell::UIParam& param = shell::GetUIParam("FacePanel");
    const int32_t index = param.count <= 2 ? 1 : engine::InterfaceIndex;
    const shell::UIParamEntry& at = param.entries[static_cast<size_t>(std::clamp(index, 0, 9))];
    TDXSplitter* s1 = splitters[0];
    TDXSplitter* s2 = splitters[1];
    s1->SetBounds(s1->left, at.y, s1->width, at.height);
    s2->SetBounds(s2->left, at.y, s2->width, at.height);
    boxes[0]->SetBounds(at.x, at.y, std::max(s1->left - at.x, 0), at.height);
    boxes[1]->SetBounds(s1->Right(), at.y, std::max(s2->left - s1->Right(), 0), at.height);
    // Here at.width serves as the margin at the right, not as a width: with a panel of 800 and
    // at.width 20, the third box ends at 780. The lower bound of 0 keeps a squeezed box from
    // getting a negative width.
    boxes[2]->SetBounds(s2->Right(), at.y, std::max(width - at.width - s2->Right(), 0), at.height);
    for (TFaceBox* box : boxes) box->Realign();
}

// The flash stamps are left alone. A face made anew for the same object has a fresh flash state,
// so a running flash restarts its blink but still ends at the time its stamp sets.
void TFacePanel::FreeFaces() {
    for (int32_t i = 0; i < FaceTable.count; ++i) {
        FaceRecord& record = FaceTable.faces[static_cast<size_t>(i)];
        if (record.control != nullptr) record.control->Destroy();
        record = {};
    }
    FaceTable.count = 0;
    FaceTable.humanFaces.clear();
    for (TFaceBox* box : boxes) {
        if (box == nullptr) continue;
        box->faceCount = 0;
        box->faceIndices.clear();
    }
}

void TFacePanel::UpdateFaces() {
    const bool logShown = logForm != nullptr && logForm->visible;
    for (TDXSplitter* s : splitters) s->visible = !logShown;
    if (world::GameScreenRefreshRequest) {
        // The request is cleared before the work, so one raised during the rebuild is kept for the
        // next update.
        world::GameScreenRefreshRequest = false;
        FreeFaces();
        // Object numbers start at 1, and the object with the number ObjectCount() is included.
        for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
            world::tmapobject* o = world::ObjectAt(n);
            if (o == nullptr || !o->placed || !world::IsPlayerSideObject(o)) continue;
            const int32_t category = shell::GetObjectCategory(o);
            if (category == 0 || category == NoFaceCategory || shell::CategoryIsA(category, NoFaceCategory)) continue;
            const uint8_t kind = FaceKindOf(*o);
            if (kind == FaceKind::None || FaceTable.count >= FaceTableSize) continue;
            // The portrait is loaded only if its source is still empty, so repeated rebuilds do
            // not load it again.
            if (shell::FacePicture* face = shell::FacePictureOf(n); face != nullptr && face->source.empty())
                shell::LoadObjectFace(n);
            const int32_t index = FaceTable.count++;
            TFaceBox* box = boxes[static_cast<size_t>(kind - 1)];
            TDXFace* control = Create<TDXFace>(
                box, 0, 0, 0, 0, "Face " + std::to_string(index) + ", FaceType " + std::to_string(kind), index);
            control->object = n;
            // The handler captures the object number by value, since the loop variable is gone
            // when the events arrive.
            control->onEvent = [n](shell::TDXControl*, shell::TDXEvent event) {
                if (event.kind == shell::EventMouseEnter) GameInput.faceUnderPointer = n;
                if (event.kind == shell::EventMouseLeave) GameInput.faceUnderPointer = -1;
            };
            FaceTable.faces[static_cast<size_t>(index)] = {n, kind, control};
            // Humans are gathered apart because they are sorted below. Vehicles and buildings go
            // straight into their box and stay in object number order.
            if (kind == FaceKind::Human)
                FaceTable.humanFaces.push_back(index);
            else
                box->faceIndices.push_back(index);
        }
        // The stable sort leaves humans with equal keys in object number order, so their faces do
        // not change places between rebuilds. ObjectAt is dereferenced without a check because
        // each index came from an object found in the loop above.
        std::stable_sort(FaceTable.humanFaces.begin(), FaceTable.humanFaces.end(), [](int32_t a, int32_t b) {
            return FaceComesBefore(FaceOrderKeyOf(*world::ObjectAt(FaceTable.faces[static_cast<size_t>(a)].object)),
                                   FaceOrderKeyOf(*world::ObjectAt(FaceTable.faces[static_cast<size_t>(b)].object)));
        });
        boxes[0]->faceIndices = FaceTable.humanFaces;
        for (TFaceBox* box : boxes) {
            box->faceCount = static_cast<int32_t>(box->faceIndices.size());
            box->Realign();
        }
        Invalidate();
    }
    const int32_t now = static_cast<int32_t>(platform::GetTickCount());
    for (int32_t i = 0; i < FaceTable.count; ++i) {
        TDXFace* face = FaceTable.faces[static_cast<size_t>(i)].control;
        world::tmapobject* o = world::ObjectAt(FaceTable.faces[static_cast<size_t>(i)].object);
        if (face == nullptr) continue;
        face->visible = !logShown;
        // A face whose object is gone keeps its last values until the next rebuild removes it.
        if (o == nullptr) continue;
        const FaceValues values = FaceValuesOf(*o, face->flashes, now);
        // The pulsing frame depends on the clock, which is not part of the values, so a face
        // awaited as target is redrawn on every update even when nothing else changed.
        if (values.inputState == 2 || !(values == face->values)) {
            face->values = values;
            face->Invalidate();
        }
    }
}

// Position k in faceIndices is also the place in the grid, so the order of that list is the order
// on screen. faceCount must not be larger than the list.
void TFaceBox::Realign() {
    const std::vector<FacePlace> places = FacePlaces(boxKind, faceCount, width, height);
    for (int32_t k = 0; k < faceCount && k < static_cast<int32_t>(places.size()); ++k) {
        TDXFace* face = FaceTable.faces[static_cast<size_t>(faceIndices[static_cast<size_t>(k)])].control;
        const FacePlace& p = places[static_cast<size_t>(k)];
        if (face != nullptr) face->SetBounds(p.left, p.top, p.width, p.height);
    }
    TDXForm::Realign();
}

// ---------------------------------------------------------------------------------------------------------------
// A face

namespace {

// Climbs the parents, because a face lies in a box inside the panel while a splitter lies in the
// panel itself. Returns null outside a panel.
TFacePanel* PanelOf(shell::TDXControl* control) {
    for (shell::TDXControl* c = control; c != nullptr; c = c->parent)
        if (auto* panel = dynamic_cast<TFacePanel*>(c)) return panel;
    return nullptr;
}

}  // namespace

void TDXFace::Draw() {
    if (width == 0 || height == 0 || !canvas) return;
    TFacePanel* panel = PanelOf(this);
    if (panel != nullptr && panel->picture != nullptr) {
        // The part of the panel picture behind the face is painted first. The offset comes from
        // screen positions because the face's own left and top are relative to its box.
        const int32_t x = ScreenLeft() - panel->ScreenLeft();
        const int32_t y = ScreenTop() - panel->ScreenTop();
        canvas->Draw(panel->picture, 0, 0, 0, {x, y, x + width, y + height});
    }
    // Later choices override earlier ones, so the pulsing target frame hides the selection frame.
    // -1 means no frame.
    int32_t frame = -1;
    if (values.selection == 2) frame = shell::GetUIColor("FacePanel Selection Frame2");
    if (values.selection == 1) frame = shell::GetUIColor("FacePanel Selection Frame1");
    if (values.inputState == 2) frame = PulseGreen(platform::GetTickCount()) << 8;
    bool flashing = false;
    for (int32_t k = 0; k < FlashCount; ++k) {
        if (!values.flashes[static_cast<size_t>(k)]) continue;
        const int32_t colour = k == 3 ? 0xFFFF00 : shell::GetUIColor("FacePanel Flash" + std::to_string(k + 1));
        canvas->FillRect(3, 3, colour, width - 6, height - 12);
        flashing = true;
        // Only the first flash that is on is painted, so a hit hides an alert or a completion at
        // the same moment.
        break;
    }
    if (frame >= 0) canvas->Rectangle(1, 1, frame, 1, width - 2, height - 8);
    shell::FacePicture* picture = shell::FacePictureOf(object);
    const bool loaded = picture != nullptr && !picture->source.empty();
    if (!loaded) canvas->FillRect(3, 3, 0, width - 6, height - 12);
    canvas->DrawLevelBar(1, height - 7, values.life, width - 2, 4);
    if (values.hasSecondBar) canvas->DrawLevelBar(1, height - 2, -values.secondBar, width - 2, 2);
    // Without a loaded picture the face ends here with its frame and bars; the link text and the
    // status icons are not drawn.
    if (!loaded) return;
    const engine::TLayer face = shell::GetFaceImage(*picture, width - 6, height - 12);
    if (canvas->Lock()) {
        // The portrait is pasted with the half flag during a flash, so the colour filled in
        // beneath it shows through.
        const int32_t flags = values.inputState == 1 || flashing ? engine::PasteHalf : 0;
        canvas->DrawBitmap(&face, 3, 3, flags, {0, 0, face.width, face.height});
        if (values.linkShown) {
            const std::u16string text(values.linkText.begin(), values.linkText.end());
            canvas->TextOut(3, 3, 0xFFFFFF, 0xFFFFFF, 0, text, 0, 0, width - 3);
        }
        canvas->Unlock();
    }
    if (shell::MainDisplay.faceIcons != nullptr) {
        for (int32_t s = 0; s < 2; ++s) {
            const int32_t icon = values.icons[static_cast<size_t>(s)];
            if (icon < 0) continue;
            // Icons are cells 8 wide and 20 high in one sheet: icon 3 is cut from x 24 to 32. The
            // two slots sit side by side at the right edge, and a negative number leaves its slot
            // empty.
            canvas->Draw(shell::MainDisplay.faceIcons, width - 16 + 8 * s, 0, 1, {8 * icon, 0, 8 * icon + 8, 20});
        }
    }
}

bool TDXFace::HandleEvent(shell::TDXEvent& event) {
    // The control's own handling turns the first event the face sees into its entering: a press that is that event
    // (the panel makes its faces again whenever the side's units change) still selects.
    const uint8_t kind = event.kind;
    const bool inside = event.x >= 0 && event.x < width && event.y >= 0 && event.y < height;
    const bool result = TDXControl::HandleEvent(event);
    if ((kind == shell::EventLeftDown || kind == shell::EventRightDown) && (inside || event.kind == kind)) {
        // A press is consumed even when the object no longer exists; there is just nothing to
        // click.
        if (world::tmapobject* o = world::ObjectAt(object)) FaceClick(o, event.shift);
        return true;
    }
    return result;
}

void TDXFace::MouseLeave() {
    GameInput.faceUnderPointer = -1;
}

// ---------------------------------------------------------------------------------------------------------------
// The splitters

void TDXSplitter::Draw() {
    TFacePanel* panel = PanelOf(this);
    if (panel == nullptr || !canvas) return;
    // The splitter is a direct child of the panel, so its own bounds can be used as the source
    // rectangle in the panel picture.
    if (panel->picture != nullptr) canvas->Draw(panel->picture, 0, 0, 0, {left, top, left + width, top + height});
    if (panel->splitterFrames == nullptr) return;
    const int32_t frame = shell::WidgetState.hover == this ? 1 : 0;
    const int32_t w = panel->splitterFrames->width / 4;
    canvas->Draw(panel->splitterFrames, 0, 0, 1, {frame * w, 0, frame * w + w, panel->splitterFrames->height});
}

bool TDXSplitter::HandleEvent(shell::TDXEvent& event) {
    if (!event.isMouse) return false;
    TFacePanel* panel = PanelOf(this);
    const bool inside = event.x >= 0 && event.x < width && event.y >= 0 && event.y < height;
    switch (event.kind) {
        case shell::EventLeftDown:
            shell::WidgetState.hover = this;
            dragging = true;
            // The grab point is relative to the splitter, so the grabbed pixel stays under the
            // pointer: with the left at 400, grabbed at 3 and the pointer now at 13, the new left
            // is 410.
            grabX = event.x;
            grabY = event.y;
            return true;
        case shell::EventMouseMove:
            if (dragging && panel != nullptr) {
                // Splitter 1 is limited by the left of splitter 2. Splitter 2 is limited by the
                // left of the middle box, which the layout keeps at the right edge of splitter 1.
                const int32_t other = index == 1 ? panel->splitters[1]->left : panel->boxes[1]->left;
                const int32_t newLeft = LimitSplitterLeft(index, left + event.x - grabX, width, other, panel->width,
                                                          engine::InterfaceIndex);
                SetBounds(newLeft, top, width, height);
                panel->Invalidate();
                // The bounds must be set before this call, since the layout reads the splitter's
                // left edge to size the boxes on both sides.
                panel->LayoutFacePanels();
            } else if (!dragging) {
                // The hover is taken only when no other control has it and given up only if it is
                // this splitter's, so neighbours do not clear each other's highlight.
                if (inside && shell::WidgetState.hover == nullptr) shell::WidgetState.hover = this;
                if (!inside && shell::WidgetState.hover == this) shell::WidgetState.hover = nullptr;
                Invalidate();
            }
            return true;
        case shell::EventLeftUp:
            if (shell::WidgetState.hover == this) shell::WidgetState.hover = nullptr;
            dragging = false;
            Invalidate();
            // The faces are scaled anew at their new sizes.
            for (int32_t n = 1; n < FaceTableSize; ++n) {
                shell::FacePicture* face = shell::FacePictureOf(n);
                if (face == nullptr) continue;
                // Only the scaled copies are dropped. The source stays, so the portraits need not
                // be loaded again.
                for (auto& scaled : face->scaled) scaled.clear();
                face->scaledHeight = {};
            }
            return true;
        default: return false;
    }
}

}  // namespace ingame
