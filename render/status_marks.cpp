/*
 * Works out which marks go over units and buildings (selection frames, life and progress bars,
 * logos, numbers, names, fire and smoke) and hands them to the overlay. InstallStatusMarks puts
 * the drawing functions into the shared stage tables, and the overlay and view passes reach them
 * through those pointers. The human, vehicle and building functions take an anchor from MarkPoint,
 * ask BarsShown whether frame and bars are due, turn values into 1-based frame numbers, and add
 * pictures through AddMark or AddLogo. Marks are derived anew from the world's records at each
 * call, and nothing here writes to those records.
 */
#include "render/status_marks.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/edition.h"
#include "engine/assets/game_graphics.h"
#include "engine/pixel_format.h"
#include "gameflow/speech_subtitle.h"
#include "render/command_markers.h"
#include "render/object_layer.h"
#include "render/overlay_marks.h"
#include "render/overlay_pass.h"
#include "render/overlay_stages.h"
#include "render/reg_pic.h"
#include "render/smoke.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_sides.h"
#include "world/rules_vehicles.h"
#include "world/sight.h"

namespace render {

namespace {

bool SmallEdition() {
    return core::CurrentEdition().small;
}

// Nil unless the set is loaded, so a caller that has tested the slot may use slot->set without a
// further check.
const engine::AssetSlot* MarkSlot(const std::string& editionFreeName) {
    const engine::AssetSlot* slot = engine::GeneralAsset(editionFreeName);
    return slot != nullptr && slot->set != nullptr && slot->set->Loaded() ? slot : nullptr;
}

// Takes only a slot from MarkSlot or nil, as the set is used unchecked. A missing picture counts 0
// frames.
int32_t SlotFrames(const engine::AssetSlot* slot) {
    return slot != nullptr ? slot->set->MaxFrame() : 0;
}

// An 'X' mark of the selection folder with the palette loaded beside it.
void AddMark(const char* name, int32_t x, int32_t y, int32_t frame) {
    const engine::AssetSlot* slot = MarkSlot(std::string("misc\\selekce\\") + name);
    // Frame 0 is what LifeBarFrame and FillBarFrame give for a maximum of zero or less; such a bar
    // is dropped here, so callers need no test of their own.
    if (slot == nullptr || frame <= 0) return;
    OverlayAddPicX(x, y, slot->set.get(), frame, slot->palette.get());
}

// Unlike AddMark, this passes no palette and does not test the frame, so the caller has to supply
// a usable one.
void AddLogo(const char* logo, int32_t x, int32_t y, int32_t frame) {
    const engine::AssetSlot* slot = MarkSlot(std::string("misc\\loga\\logo_") + logo);
    if (slot != nullptr) OverlayAddPic(x, y, slot->set.get(), frame, nullptr);
}

int32_t LogoFrames(const char* logo) {
    return SlotFrames(MarkSlot(std::string("misc\\loga\\logo_") + logo));
}

// Compares identity, not id: only the very record that is the main selection matches.
bool IsMain(const world::tmapobject& object) {
    return world::MainSelectedObject.get() == &object;
}

// A sleeping human takes the second block of frames. With 20 steps the waking bar uses frames
// 1..21 and the sleeping one 22..42.
void DrawHumanBar(const world::tclovek& human, int32_t x, int32_t y) {
    const int32_t block = human.sleepTicks > 0 ? 1 : 0;
    AddMark("hp_lidi", x, y, LifeBarFrame(CurrentBarSteps().human, human.lives, human.maxLives, block));
}

// Selection frame 1 or 2 of a human, with the attitude base.
int32_t HumanFrame(const world::tmapobject& human) {
    return AttitudeBase(human) + (IsMain(human) ? 1 : 2);
}

// A selected object needs a count above 1, an unselected one above 0. A count of 1 therefore shows
// the mark only while the object itself is not selected.
void DrawPartnerMark(const world::tmapobject& object, int32_t x, int32_t y) {
    const int32_t count = object.selectMarks;
    if ((object.selected && count > 1) || (!object.selected && count > 0)) AddMark("partner", x, y - 10, 1);
}

// These weapons decide two things in DrawVehicleMarks that have to agree: the selection frame
// variant and whether cargo pips are drawn.
bool IsCargoWeapon(int32_t weapon) {
    return weapon == 12 || weapon == 32 || weapon == 51;
}

// A range test: it holds only while the extension kinds stay numbered without a gap from ExtTrack
// to ExtLaser.
bool IsExtension(const world::tbuilding& building) {
    const int32_t kind = world::BuildingKindOf(building.buildingType);
    return kind >= world::BuildingKind::ExtTrack && kind <= world::BuildingKind::ExtLaser;
}

// Nil for a type beyond the rules table; callers must test for it before reading a rule.
const world::tdefbuilding* BuildingRules(const world::tbuilding& building) {
    if (building.buildingType > world::MaxBuilding) return nullptr;
    return &world::DefBuildings.building[building.buildingType];
}

// The world's records keep no detection byte: no object is shown as detected.
int32_t DetectionByte(const world::tmapobject&) {
    return 0;
}

// Draws a bar and a frame for each selected occupant. Occupant places count from 1, and the loop
// stops at MaxOccupants even if occupantCount is larger.
void DrawCrew(const world::tbuilding& building, int32_t x, int32_t y) {
    std::vector<const world::tclovek*> crew;
    for (int32_t i = 1; i <= building.occupantCount && i <= world::MaxOccupants; ++i) {
        const world::tclovek* human = building.occupants[i].get();
        if (human != nullptr && human->selected) crew.push_back(human);
    }
    if (crew.empty()) return;
    // Sorted by id, so that a human's mark does not depend on which occupant place he holds.
    std::sort(crew.begin(), crew.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    const engine::AssetSlot* frames = MarkSlot("misc\\selekce\\ramecky");
    // The spacing of neighbouring marks is the width of frame 1 plus 2 pixels; with the picture
    // missing only the 2 remain.
    int32_t w = 2;
    if (frames != nullptr) {
        const core::Rectangle r = frames->set->GetFrame(1).GetRect(0, 0);
        w = r.right - r.left + 2;
    }
    const std::vector<CrewMark> marks = CrewMarkPoints(x, y, static_cast<int32_t>(crew.size()), w);
    // CrewMarkPoints returns exactly one point per human, so both lists share the index.
    for (size_t i = 0; i < crew.size(); ++i) {
        DrawHumanBar(*crew[i], marks[i].barX, marks[i].barY);
        AddMark("ramecky", marks[i].frameX, marks[i].frameY, HumanFrame(*crew[i]));
    }
}

}  // namespace

// A bar of n steps needs n + 1 frames per block (empty to full), so these numbers must match the
// bar pictures of each edition.
BarSteps CurrentBarSteps() {
    return SmallEdition() ? BarSteps{16, 32, 32, 60} : BarSteps{20, 40, 40, 80};
}

// Rounds up, so a unit barely alive still shows one step. With n = 20, m = 100, block 0: v = 0
// gives frame 1, v = 1 gives (20 + 99) / 100 + 1 = 2, v = 100 gives 21. Each block skips n + 1
// frames. The value is not limited here: v above m would run into the next block. The 64-bit
// product keeps large values from overflowing.
int32_t LifeBarFrame(int32_t n, int32_t v, int32_t m, int32_t block) {
    if (m <= 0) return 0;
    return block * (n + 1) + static_cast<int32_t>((int64_t{n} * v + m - 1) / m) + 1;
}

// Rounds down, so the bar is full only when v reaches m. With n = 40, m = 100, block 1: v = 99
// gives 41 + 39 + 1 = 81, v = 100 gives 82.
int32_t FillBarFrame(int32_t n, int32_t v, int32_t m, int32_t block) {
    if (m <= 0) return 0;
    return block * (n + 1) + static_cast<int32_t>(int64_t{n} * v / m) + 1;
}

// Each combination has its own frame: 3, 5, 7 or 9 for fuel and cargo, 8 more with a driver, 22
// more for an enemy, 1 more when not the main selection. A fuelled enemy with a driver, no cargo
// weapon and not main gives 7 + 8 + 22 + 1 = 38.
int32_t VehicleSelectionFrame(bool main, bool driver, bool cargoWeapon, bool fuel, bool enemy) {
    int32_t g = fuel ? (cargoWeapon ? 9 : 7) : (cargoWeapon ? 5 : 3);
    if (driver) g += 8;
    if (enemy) g += 22;
    return main ? g : g + 1;
}

// Digits stand 8 pixels apart: 7 is one digit at 0, 42 is 4 at 0 and 2 at 8, 123 starts at -8.
// Only the last three digits are kept, so 1234 shows 234. Zero or less gives an empty list.
std::vector<NumberDigit> DisplayNumberDigits(int32_t number) {
    std::vector<NumberDigit> digits;
    if (number <= 0) return digits;
    if (number > 99) digits.push_back({-8, (number / 100) % 10});
    if (number > 9) {
        digits.push_back({0, (number / 10) % 10});
        digits.push_back({8, number % 10});
    } else {
        digits.push_back({0, number});
    }
    return digits;
}

// Up to three marks fill the lower row and all the others go into the row above it, however many
// there are.
std::vector<CrewMark> CrewMarkPoints(int32_t x, int32_t y, int32_t count, int32_t w) {
    const bool small = SmallEdition();
    std::vector<CrewMark> marks;
    const int32_t lower = count < 3 ? count : 3;
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t r = row == 0 ? lower : count - lower;
        const int32_t barRaise = small ? (row == 0 ? 5 : 10) : (row == 0 ? 9 : 17);
        for (int32_t j = 0; j < r; ++j) {
            // Centres the row on x. Three marks with w = 12 stand at x - 12, x and x + 12, two at
            // x - 6 and x + 6; the small edition shifts them 1 pixel left.
            const int32_t u = x - ((r - 1) * w) / 2 + w * j - (small ? 1 : 0);
            // The frame lies 1 left of and 5 above its bar, the same offset DrawHumanMarks uses.
            marks.push_back({u, y - barRaise, u - 1, y - barRaise - 5});
        }
    }
    return marks;
}

// The object's anchor in view coordinates, moved by the offsets of its class, building or chassis
// rules. A type outside its table adds no offset.
world::ScreenPos MarkPoint(const world::tmapobject& object) {
    const bool small = SmallEdition();
    // The small edition takes two thirds in whole numbers: 10 becomes 6.
    const auto scaled = [small](int32_t v) { return small ? v * 2 / 3 : v; };
    int32_t ox = 0;
    int32_t oy = 0;
    if (const auto* human = world::As<world::tclovek>(&object)) {
        if (human->humanClass <= world::MaxClass) {
            const world::tdefclass& c = world::DefHuman.humanClass[human->humanClass];
            ox = scaled(c.selX);
            oy = scaled(c.selY);
        }
    } else if (const auto* building = world::As<world::tbuilding>(&object)) {
        if (const world::tdefbuilding* b = BuildingRules(*building)) {
            ox = scaled(b->selX);
            oy = scaled(b->selY);
        }
    } else if (const auto* vehicle = world::As<world::tvehicle>(&object)) {
        if (vehicle->chassis <= world::MaxChassis) {
            const world::tdefchassis& c = world::DefVehicles.chassis[vehicle->chassis];
            ox = scaled(c.selX);
            oy = scaled(c.selY);
        }
        if (vehicle->weapon > 0 && vehicle->weapon <= world::MaxWeapon) {
            const world::tdefweapon& w = world::DefVehicles.weapon[vehicle->weapon];
            ox += w.selX;
            oy += w.selY;
        }
        if (vehicle->vehicleType == 3 && vehicle->driver.get() != nullptr) oy -= small ? 10 : 15;
    }
    return {object.screenX - world::ViewOrigin.x + ox, object.screenY - world::ViewOrigin.y + oy};
}

// The offset to the second set of selection frames, used when the player's attitude to the
// object's side is 2. A side outside the table counts as no offset, which also guards the array
// access.
int32_t AttitudeBase(const world::tmapobject& object) {
    if (world::PlayerSide > world::MaxSide || object.side > world::MaxSide) return 0;
    return world::SideAttitudes[world::PlayerSide][object.side] == 2 ? 22 : 0;
}

bool SeenByPlayer(const world::tmapobject& object) {
    return ObjectDrawMode(object) == DrawSeen;
}

// A selected object shows its bars in any case. Otherwise it must belong to another side, have
// been hit, be seen by the player's team, and have been hit last by a side to which the player's
// attitude is 1.
bool BarsShown(const world::tmapobject& object) {
    if (object.selected) return true;
    if (object.lastHitTick <= 0 || object.side == world::PlayerSide) return false;
    if (!world::PlayerTeamSees(object)) return false;
    const int32_t hitter = object.lastAttackerSide;
    if (hitter > world::MaxSide || world::PlayerSide > world::MaxSide) return false;
    return world::SideAttitudes[world::PlayerSide][hitter] == 1;
}

void DrawDetectionLogo(world::tmapobject& object) {
    const int32_t detection = DetectionByte(object);
    if (SeenByPlayer(object) || (detection != 1 && detection != 2)) return;
    const char* logo = detection == 1 ? "biodetect" : "sibdetect";
    AddLogo(logo, object.screenX - world::ViewOrigin.x, object.screenY - world::ViewOrigin.y - 10,
            FastTickFrame(world::CurrentTick, LogoFrames(logo)));
}

// Placement and map position are tested before the visibility question, so a vehicle off the map
// never reaches it.
void DrawVehicleFire(world::tvehicle& vehicle) {
    if (!vehicle.placed || !world::IsHexOnMap(vehicle.x, vehicle.y) || !SeenByPlayer(vehicle)) return;
    if (!world::IsMastodon(&vehicle) && vehicle.dying != 0 && vehicle.lives <= world::UnfitLives) {
        if (const engine::AssetSlot* fire = MarkSlot("efects\\ohen\\plamen")) {
            const int32_t frames = SlotFrames(fire);
            // The dying counter may be negative, so its size is used, and the picture changes
            // every third count. With dying = -10 and 8 frames: 10 / 3 = 3, so frame 4.
            const int32_t counter = static_cast<int32_t>(std::llabs(int64_t{vehicle.dying}) / 3);
            // The test avoids a division by zero for a set without frames.
            const int32_t frame = frames > 0 ? counter % frames + 1 : 1;
            OverlayAddPic(vehicle.screenX - world::ViewOrigin.x, vehicle.screenY - world::ViewOrigin.y - 45,
                          fire->set.get(), frame, nullptr);
        }
    }
}

void DrawVehicleSmoke(world::tvehicle& vehicle) {
    if (vehicle.placed && world::IsHexOnMap(vehicle.x, vehicle.y) && SeenByPlayer(vehicle)) DrawSmokePuffs(vehicle);
}

// Adds the parts of type 'A' only for a picture with skipA set. Their positions are in world
// coordinates, so the view origin is taken off, while depth and palette stay those of the part.
void DrawBuildingAnimParts(world::tbuilding& building) {
    if (!building.pic1) return;
    const TRegPic& pic = *static_cast<const TRegPic*>(building.pic1.get());
    if (!pic.skipA) return;
    for (const TRegPicItem* item : pic.Items()) {
        if (item->type != 'A') continue;
        OverlayAddPicZ(item->x - world::ViewOrigin.x, item->y - world::ViewOrigin.y, item->depth, item->set,
                       item->frame, item->palette);
    }
}

void DrawHumanMarks(world::tclovek& human) {
    const world::ScreenPos p = MarkPoint(human);
    if (BarsShown(human)) {
        DrawHumanBar(human, p.x, p.y);
        AddMark("ramecky", p.x - 1, p.y - 5, HumanFrame(human));
    }
    // 0 means nobody is speaking; without the first test an object with id 0 would match.
    if (flow::SpeakingObject != 0 && flow::SpeakingObject == human.id) {
        // The mark keeps the game's time, as the other marks over units do: it stands still while the game is
        // paused and keeps step with the game's speed.
        if (const engine::AssetSlot* talk = MarkSlot("misc\\talk"))
            OverlayAddPic(p.x + 5, p.y - 28, talk->set.get(), FastTickFrame(world::CurrentTick, SlotFrames(talk)),
                          nullptr);
    }
    DrawPartnerMark(human, p.x, p.y);
}

void DrawVehicleMarks(world::tvehicle& vehicle) {
    const world::ScreenPos p = MarkPoint(vehicle);
    const int32_t x = p.x;
    const int32_t y = p.y;
    const BarSteps steps = CurrentBarSteps();
    if (BarsShown(vehicle)) {
        const world::tclovek* driver = vehicle.driver.get();
        const bool cargo = IsCargoWeapon(vehicle.weapon);
        const bool fuel = vehicle.fuelCapacity > 0;
        // The frame is picked by the same driver, cargo and fuel flags that add the bars and pips
        // below, so the two have to change together.
        AddMark("ramecky", x + 1, y - 9,
                VehicleSelectionFrame(IsMain(vehicle), driver != nullptr, cargo, fuel, AttitudeBase(vehicle) != 0));
        AddMark("hp_auta", x, y, LifeBarFrame(steps.vehicle, vehicle.lives, vehicle.maxLives, 0));
        if (driver != nullptr)
            AddMark("hp_lidi", x, y - 4, LifeBarFrame(steps.human, driver->lives, driver->maxLives, 0));
        if (fuel) {
            // The blocks of "hp_auta": with 40 steps, life uses frames 1..41, engine 1 fuel 42..82
            // and any other engine 83..123.
            const int32_t block = vehicle.engine == 1 ? 1 : 2;
            AddMark("hp_auta", x, y + 3, FillBarFrame(steps.vehicle, vehicle.fuel, vehicle.fuelCapacity, block));
        }
        if (cargo) {
            const bool small = SmallEdition();
            const int32_t pipY = fuel ? y - 15 : (small ? y - 17 : y - 18);
            int32_t pip = 0;
            // Artefacts first, then cans, oil and aldurium, ten pips at most.
            const std::pair<int32_t, int32_t> kinds[] = {{world::Material::Artefact, 4},
                                                         {world::Material::Cans, 1},
                                                         {world::Material::Oil, 2},
                                                         {world::Material::Aldurite, 3}};
            for (const auto& [material, frame] : kinds) {
                // One pip per ten units, rounded at the half: 4 gives none, 5 and 14 give one, 15
                // gives two.
                const int32_t pips = (vehicle.cargo[material] + 5) / 10;
                // The pip counter runs on across the materials, so earlier kinds in the table can
                // use up the ten places before later ones are reached.
                for (int32_t k = 0; k < pips && pip < 10; ++k, ++pip) {
                    const int32_t px = small ? x + 2 * pip - 8 : x + 3 * pip - 14;
                    AddMark("naklad", px, pipY, frame);
                }
            }
        }
    }
    const int32_t t = world::CurrentTick;
    // With player side 0 the logos for an empty vehicle appear for all sides.
    const bool ownOrAll = world::PlayerSide == 0 || world::PlayerSide == vehicle.side;
    if (vehicle.outOfFuel && SeenByPlayer(vehicle) && ownOrAll) {
        if (vehicle.engine == 2) AddLogo("power_3", x, y, SlowTickFrame(t, LogoFrames("power_3")));
        if (vehicle.engine == 1) AddLogo("benzin", x, y, FastTickFrame(t, LogoFrames("benzin")));
    }
    if (vehicle.control == world::VehicleControl::Remote && vehicle.remoteOperator.get() == nullptr &&
        vehicle.side == world::PlayerSide && vehicle.activity != 25)
        AddLogo("remote", x, y, FastTickFrame(t, LogoFrames("remote")));
    if (vehicle.displayNumber > 0) {
        if (const engine::AssetSlot* sada = MarkSlot("people\\sada")) {
            const uint16_t* palette = engine::GeneralAssetTables().sadaCopies[0].get();
            // Digit frames count from 1, so digit 0 is frame 1.
            for (const NumberDigit& d : DisplayNumberDigits(vehicle.displayNumber))
                OverlayAddPicZ(x + d.dx, y - 10, -200, sada->set.get(), d.digit + 1, palette);
        }
    }
    DrawPartnerMark(vehicle, x, y);
}

void DrawBuildingMarks(world::tbuilding& building) {
    const world::ScreenPos p = MarkPoint(building);
    const int32_t x = p.x;
    const int32_t y = p.y;
    const int32_t a = static_cast<int32_t>(building.activity);
    const world::tdefbuilding* rules = BuildingRules(building);
    const BarSteps steps = CurrentBarSteps();
    if (BarsShown(building)) {
        const int32_t b = AttitudeBase(building);
        const bool main = IsMain(building);
        // Activities 23 and 26 count as progress only for buildings that are not extensions.
        const bool work = (a == 23 || a == 26) && !IsExtension(building);
        const int32_t done = building.activityValue2;
        // A total of 0 makes FillBarFrame return 0, and AddMark then leaves the progress bar out.
        const int32_t total = building.activityValue1;
        // Ground mark type 1 takes the small frames and the vehicle bar picture; any other type,
        // or a building without rules, takes the large ones. Activity 37 counts as progress only
        // for the small kind.
        if (rules != nullptr && rules->groundMarkType == 1) {
            const bool progress = a == 18 || a == 37 || a == 52 || work;
            if (progress) {
                AddMark("ramecky", x, y - 2, b + (main ? 7 : 8));
                AddMark("hp_auta", x - 1, y + 10, FillBarFrame(steps.smallBuilding, done, total, 1));
            } else {
                AddMark("ramecky", x, y - 2, b + (main ? 3 : 4));
            }
            AddMark("hp_auta", x - 1, y + 7, LifeBarFrame(steps.smallBuilding, building.lives, building.maxLives, 0));
        } else {
            const bool progress = a == 18 || a == 52 || work;
            if (progress) {
                AddMark("ramecky", x, y - 2, b + (main ? 21 : 22));
                AddMark("hp_budovy", x, y + 4, FillBarFrame(steps.largeBuilding, done, total, 1));
            } else {
                AddMark("ramecky", x, y - 2, b + (main ? 19 : 20));
            }
            AddMark("hp_budovy", x, y, LifeBarFrame(steps.largeBuilding, building.lives, building.maxLives, 0));
        }
        // Occupants are shown only together with the building's own bars.
        DrawCrew(building, x, y);
    }
    const int32_t kind = world::BuildingKindOf(building.buildingType);
    // Reminds the player of an own bunker or turret that has no weapon, except during activities
    // 18 and 37.
    if ((kind == world::BuildingKind::Bunker || kind == world::BuildingKind::Turret) &&
        building.side == world::PlayerSide && building.turretWeapon == 0 && a != 18 && a != 37)
        AddLogo("weapon", x, y, FastTickFrame(world::CurrentTick, LogoFrames("weapon")));
    if (SeenByPlayer(building) && !building.name.empty()) {
        const std::u16string name = world::BuildingDisplayName(building.name.str());
        // A side outside the table gets colour 0 instead of reading past its end.
        const uint32_t colour = building.side <= world::MaxSide ? world::DefSides.side[building.side].color : 0;
        OverlayAddText(x, y, engine::ColorRefToPixel(colour), name);
    }
    DrawPartnerMark(building, x, y);
}

// Fills only the stages served here. A stage added to this list needs its counterpart in
// UninstallStatusMarks, or its pointer stays in the table afterwards.
void InstallStatusMarks() {
    OverlayStages& s = OverlayStageTable();
    s.detectionLogo = DrawDetectionLogo;
    s.vehicleFire = DrawVehicleFire;
    s.smokePuffs = DrawVehicleSmoke;
    s.buildingAnimParts = DrawBuildingAnimParts;
    s.humanMarks = DrawHumanMarks;
    s.vehicleMarks = DrawVehicleMarks;
    s.buildingMarks = DrawBuildingMarks;
    s.drawClickMarkers = DrawCommandMarkers;
    ViewStageHooks& v = ViewStages();
    v.clearCommandMarkers = ClearCommandMarkers;
    v.ageCommandMarkers = AgeCommandMarkers;
}

void UninstallStatusMarks() {
    // The neutral entries are copied back one by one, not as a whole table, so stages set by
    // others keep their functions.
    const OverlayStages stages = NeutralOverlayStages();
    OverlayStages& s = OverlayStageTable();
    s.detectionLogo = stages.detectionLogo;
    s.vehicleFire = stages.vehicleFire;
    s.smokePuffs = stages.smokePuffs;
    s.buildingAnimParts = stages.buildingAnimParts;
    s.humanMarks = stages.humanMarks;
    s.vehicleMarks = stages.vehicleMarks;
    s.buildingMarks = stages.buildingMarks;
    s.drawClickMarkers = stages.drawClickMarkers;
    const ViewStageHooks neutral = NeutralViewStages();
    ViewStageHooks& v = ViewStages();
    v.clearCommandMarkers = neutral.clearCommandMarkers;
    v.ageCommandMarkers = neutral.ageCommandMarkers;
}

}  // namespace render
