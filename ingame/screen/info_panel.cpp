/*
 * Draws the selected human, vehicle or building onto an off-screen canvas and answers the mouse
 * from a table of rectangles recorded during that drawing. Refresh empties the table, locks the
 * canvas and picks a drawer by the kind in SelectionInfo; the drawers take positions from the
 * interface parameters and pictures from a cache, and record hot fields as they go. HandleEvent
 * looks the mouse point up in that table and stores the field's kind and value, and HoverChanged
 * then redraws the panel so that the description can follow the hover. Init has to create the
 * canvas before Refresh can draw, and Done frees the cache and both surfaces. TSubInfoPanel copies
 * a strip of the finished canvas.
 */
#include "ingame/screen/info_panel.h"

#include <algorithm>
#include <cstdio>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/layer.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/input/map_input.h"
#include "ingame/input/panel_model.h"
#include "ingame/input/selection.h"
#include "ingame/screen/screen_cells.h"
#include "platform/rounding.h"
#include "shell/dx_canvas.h"
#include "shell/face_pictures.h"
#include "shell/icon_tables.h"
#include "shell/plain_widgets.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/unit_info_texts.h"

namespace ingame {

namespace {

// A parameter with at most two entries is read at entry 1 whatever the interface; a longer one is
// read at InterfaceIndex. With InterfaceIndex 7, a count of 2 gives entry 1 and a count of 10
// gives entry 7. The clamp keeps a stray index inside the entries array.
const shell::UIParamEntry& Place(std::string_view name) {
    const shell::UIParam& param = shell::GetUIParam(name);
    const int32_t index = param.count <= 2 ? 1 : engine::InterfaceIndex;
    return param.entries[static_cast<size_t>(std::clamp(index, 0, shell::UIParamEntries - 1))];
}
// Takes the bare name and adds "IP ". DrawText, DrawPicture and DrawButtonIcon go through Place
// instead, so their callers must pass the name with its prefix.
const shell::UIParamEntry& PlaceIP(std::string_view name) {
    return Place("IP " + std::string(name));
}

std::u16string Number(int64_t n) {
    return world::NumberText(n);
}

std::u16string Substituted(const std::u16string& name) {
    return core::ApplyTextSubstitution(name);
}

// Both ends of 0..MaxBuildName are valid; a kind outside gives an empty text instead of reading
// past the table.
std::u16string BuildingKindName(int32_t kind) {
    if (kind < 0 || kind > world::MaxBuildName) return {};
    return Substituted(world::BuildNames[static_cast<size_t>(kind)]);
}
std::u16string TechName(int32_t tech) {
    if (tech < 0 || tech > world::MaxTechName) return {};
    return Substituted(world::TechNames[static_cast<size_t>(tech)]);
}
// The part picks the table row and is not checked: DrawFactory passes 0 for the chassis, 1 for the
// engine, 2 for the control and 3 for the weapon. A number n outside the row gives an empty text.
std::u16string PartName(int32_t part, int32_t n) {
    if (n < 0 || n > world::MaxVehicleName) return {};
    return Substituted(world::VehicleNames[static_cast<size_t>(part)][static_cast<size_t>(n)]);
}

// The type number is used as an index without a check, so the building must carry a type that the
// table holds.
const world::tdefbuilding* TypeOf(const world::tbuilding& b) {
    return &world::DefBuildings.building[b.buildingType];
}

// The icon of a lab module kind, 0 for none.
int32_t ModuleIcon(int32_t kind) {
    // Kind 9 has an icon of its own, while 10..15 map to consecutive numbers: kind 12 gives 160 +
    // 2 = 162.
    if (kind == 9) return 60;
    if (kind >= 10 && kind <= 15) return 160 + (kind - 10);
    return 0;
}

bool IsHumanOfPlayer(const world::tmapobject* o) {
    return o != nullptr && o->kind == world::ObjectKind::Human && o->placed && o->side == world::PlayerSide;
}
// Null and non-human objects count as level 0, which lets BestUnitForSkill start from whatever is
// selected. The skill is used as an index as it comes, so the caller must check its range.
int32_t SkillOf(const world::tmapobject* o, int32_t skill) {
    if (o == nullptr || o->kind != world::ObjectKind::Human) return 0;
    return static_cast<const world::tclovek*>(o)->skillLevel[skill];
}

// Pads to two digits but does not cut: 7 gives "07" and 123 gives "123".
std::string TwoDigits(int32_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// Finds out by reading the picture and throwing the result away; any exception counts as absent.
// DrawFactory asks this first because GetPicture would let the load error out in the middle of a
// redraw.
bool PackHolds(const std::string& name) {
    try {
        engine::ReadTgaImage(engine::ResolveImagePath(name));
        return true;
    } catch (...) {
        return false;
    }
}

// The first order of the factory's queue repeats.
bool FactoryOrderRepeated(const world::tbuilding& factory) {
    // A factory without orders has a null pointer here and counts as not repeating.
    return factory.orders != nullptr && factory.orders->repeat;
}

}  // namespace

// The result ends in a backslash, so a name can be appended directly. It follows the current side
// and screen width at each call, while the picture cache is keyed by the bare name; after a change
// of look the cache must be cleared or the old pictures stay in use.
std::string InterfaceSizeFolder() {
    std::string side;
    shell::GetInterfaceSide(side);
    return side + "\\" + std::to_string(engine::DisplayState.screenWidth) + "\\";
}

// A nation outside 0..3 falls back to the letter "n". Nation 2 with parts 3, 1, 4 and 12 gives
// "InfoPanelFaces\vehimg-a-03-01-04-12.tga".
std::string ProductPictureName(int32_t nation, int32_t chassis, int32_t engine, int32_t control, int32_t weapon) {
    static constexpr const char* Letters[] = {"n", "u", "a", "r"};
    const char* letter = nation >= 0 && nation <= 3 ? Letters[nation] : "n";
    return std::string("InfoPanelFaces\\vehimg-") + letter + "-" + TwoDigits(chassis) + "-" + TwoDigits(engine) + "-" +
           TwoDigits(control) + "-" + TwoDigits(weapon) + ".tga";
}

world::tmapobject* BestUnitForSkill(int32_t skill) {
    if (skill < 1 || skill > InfoSkillCount) return nullptr;
    world::tmapobject* main = world::MainSelectedObject.get();
    const int32_t last = world::ObjectCount();
    // With nothing selected this is 0, so the first loop below covers the whole table and the
    // second does not run.
    const int32_t mainNumber = main != nullptr && main->id >= 1 ? main->id : 0;
    int32_t best = SkillOf(main, skill);
    world::tmapobject* choice = nullptr;
    world::tmapobject* remembered = nullptr;
    auto look = [&](int32_t n) {
        world::tmapobject* o = world::ObjectAt(n);
        if (!IsHumanOfPlayer(o)) return;
        const int32_t level = SkillOf(o, skill);
        // The comparison is strict, so among equally good humans the first one scanned stays the
        // choice.
        if (level > best) {
            choice = o;
            best = level;
        }
        // This result counts only when nobody beats the selected unit. Because the scan starts
        // behind that unit, it lets repeated calls step through equals: with units 3, 4 and 5 all
        // at level 6 and 3 selected, 4 is returned, and with 4 selected, 5. The selected unit
        // itself is scanned last.
        if (level == best && remembered == nullptr) remembered = o;
    };
    for (int32_t n = mainNumber + 1; n <= last; ++n) look(n);
    for (int32_t n = 1; n <= mainNumber; ++n) look(n);
    return choice != nullptr ? choice : remembered;
}

// The bonus is shown beside the level, not added to it: level 3 with a bonus of 2 reads "3+2".
std::u16string BuildingLevelText(const world::tbuilding& building) {
    std::u16string level = Number(building.level);
    const int32_t bonus = world::UpgradeValue(LevelBonusUpgrade, building.side);
    if (bonus != 0) level += u"+" + Number(bonus);
    return level;
}

// The sign of the type's power decides between the consumer's and the plant's pair of numbers, and
// 0 leaves the text empty.
std::u16string BuildingPowerText(world::tbuilding& building) {
    const int32_t power = TypeOf(building)->power;
    if (power > 0)
        return Number(world::BuildingPowerDemand(&building)) + u"/" + Number(world::BuildingNominalPower(&building));
    if (power < 0)
        return Number(world::BuildingPowerNow(&building)) + u"/" + Number(world::PowerPlantOutput(&building));
    return {};
}

std::u16string BuildingOccupantsText(const world::tbuilding& building) {
    // This check has to come before TypeOf, which indexes the type table unchecked.
    if (building.buildingType < 1 || building.buildingType > world::MaxBuilding) return {};
    const int32_t humans = TypeOf(building)->humans;
    if (humans <= 0) return {};
    return Number(building.occupantCount) + u"/" + Number(humans);
}

TInfoPanel::~TInfoPanel() = default;

void TInfoPanel::Init() {
    TDXControl::Init();
    background = new engine::TSurf("InfoPanelBk", this);
    background->InitImage(InterfaceSizeFolder() + "GameScreen\\InfoPanel.tga");
    canvasSurface = new engine::TSurf("InfoPanelCanvas", this);
    // The panel may have no size yet, so at least 1 x 1 is asked for; Realign makes the canvas
    // anew once the real size is known.
    canvasSurface->InitBlank(std::max(width, 1), std::max(height, 1), true);
    canvasSurface->SetColorKey(engine::RgbColor(255));
}

// The pointers are set to null after the deletes because Refresh, Realign and TSubInfoPanel::Draw
// test canvasSurface to see whether there is anything to work on.
void TInfoPanel::Done() {
    ClearPictureCache();
    delete canvasSurface;
    canvasSurface = nullptr;
    delete background;
    background = nullptr;
    TDXControl::Done();
}

void TInfoPanel::Realign() {
    // The canvas is made anew only when its size really differs, since InitBlank drops the drawn
    // contents. The colour key is set again afterwards, as in Init, and the code here does not
    // redraw the panel.
    if (canvasSurface != nullptr && width > 0 && height > 0 &&
        (canvasSurface->width != width || canvasSurface->height != height)) {
        canvasSurface->InitBlank(width, height, true);
        canvasSurface->SetColorKey(engine::RgbColor(255));
    }
    TDXControl::Realign();
}

// The cache owns the layers: a returned pointer holds until ClearPictureCache and must not be
// deleted or kept beyond it. The growing vector does not move the layers, as it stores pointers.
// Names are compared exactly, so two spellings of one name that differ in case are loaded twice.
const engine::TLayer* TInfoPanel::GetPicture(std::string_view name) {
    for (const auto& [key, layer] : pictureCache)
        if (key == name) return layer;
    std::string upper(name);
    // The upper-case copy serves only the search for ".TGA"; the path keeps the name as given. The
    // cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string path = upper.find(".TGA") != std::string::npos
                                 ? InterfaceSizeFolder() + std::string(name)
                                 : InterfaceSizeFolder() + "InfoPanel\\" + std::string(name) + ".tga";
    // Loading comes before the insertion, so a load that throws leaves no entry behind and the
    // next request tries again.
    engine::TLayer* layer = engine::LoadImageToLayer(path);
    pictureCache.emplace_back(std::string(name), layer);
    return layer;
}

void TInfoPanel::ClearPictureCache() {
    for (auto& [key, layer] : pictureCache) engine::free_layer(layer);
    pictureCache.clear();
}

void TInfoPanel::AddField(int32_t x, int32_t y, int32_t w, std::u16string_view text, int32_t value, uint8_t kind,
                          int32_t h) {
    // A full table keeps what it holds: the element is drawn without a field.
    if (hotFieldCount >= InfoHotFieldSlots) return;
    hotFields[static_cast<size_t>(hotFieldCount++)] = {x, y, w, h, kind, value, std::u16string(text)};
}

// Fields are tried in the order they were recorded, so where two overlap the earlier one wins.
// Entries from hotFieldCount on are leftovers of former rebuilds and are not looked at. A field at
// x 10 with width 20 covers 10..29.
int32_t TInfoPanel::FieldAt(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < hotFieldCount; ++i) {
        const InfoHotField& f = hotFields[static_cast<size_t>(i)];
        if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return i;
    }
    return -1;
}

// A negative colour key pastes the picture opaque; 0 or more names the colour left out. Empty
// sizes are skipped, which DrawProgressBar relies on when one of its two parts has no width. The
// canvas must be locked, as Refresh does before calling the drawers.
void TInfoPanel::Paste(const engine::TLayer* layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sourceX,
                       int32_t sourceY, int32_t colourKey) {
    if (layer == nullptr || w <= 0 || h <= 0) return;
    const int32_t flags = colourKey >= 0 ? engine::PasteTransparent : 0;
    canvasSurface->PasteLayer(x, y, engine::RgbColor(static_cast<uint32_t>(std::max(colourKey, 0))), flags, w, h,
                              sourceX, sourceY, layer);
}

void TInfoPanel::Refresh(bool clear) {
    // The driver and the fields are reset before any early return, so a rebuild that cannot draw
    // does not leave rectangles of the former object to click on.
    driverObject = -1;
    hotFieldCount = 0;
    if (canvasSurface == nullptr) return;
    if (clear && background != nullptr) {
        engine::TBltSource source;
        source.source = background;
        // The copied area is the smaller of background and panel in each direction; a background
        // that reports no size is taken to be as large as the panel.
        source.width = std::min(background->width > 0 ? background->width : width, width);
        source.height = std::min(background->height > 0 ? background->height : height, height);
        canvasSurface->BltSurf(0, 0, source);
    }
    const int32_t index = engine::InterfaceIndex;
    const char* colourName = index >= 4 && index <= 6   ? "InfoPanel 800 Text"
                             : index >= 7 && index <= 9 ? "InfoPanel 640 Text"
                                                        : "InfoPanel Text";
    // The text helpers use font_ and textColour_ as they stand after this call, so it must come
    // before the drawers. The helpers that write text test font_ for null and then leave the text
    // out.
    font_ = engine::GetColorFont(colourName, textColour_);
    canvasSurface->font = font_;
    if (!canvasSurface->Lock()) return;
    world::tmapobject* subject = world::ObjectAt(SelectionInfo.subject);
    if (subject != nullptr) {
        // The kind comes from SelectionInfo while the drawers cast the object itself, so both must
        // speak of the same object. A subject number without an object leaves just the background.
        switch (SelectionInfo.kind) {
            case world::ObjectKind::Human: DrawHuman(subject); break;
            case world::ObjectKind::Vehicle: DrawVehicle(subject); break;
            case world::ObjectKind::Building: DrawBuilding(subject); break;
            default: break;
        }
    }
    canvasSurface->Unlock();
}

bool TInfoPanel::TakeRefreshRequest() {
    if (!world::InfoRefreshPending && !InfoAnimate) return false;
    // The flag is cleared before the rebuild, so a request raised while drawing is kept for the
    // next call.
    world::InfoRefreshPending = false;
    Refresh(true);
    Invalidate();
    return true;
}

void TInfoPanel::DrawFace(std::string_view name, world::tmapobject* object, uint8_t kind, std::u16string_view hint,
                          int32_t value) {
    if (object == nullptr) return;
    const shell::UIParamEntry& at = PlaceIP(name);
    // Only the width comes from the parameter; the height follows from the kind's proportions. A
    // width of 50 gives a human 62.5, rounded to the even 62, a vehicle 40 and a building 50.
    const int32_t w = at.width;
    int32_t h = 0;
    switch (object->kind) {
        case world::ObjectKind::Human: h = platform::RoundHalfEven32(w * 80.0 / 64.0); break;
        case world::ObjectKind::Vehicle: h = platform::RoundHalfEven32(w * 64.0 / 80.0); break;
        case world::ObjectKind::Building: h = w; break;
        default: return;
    }
    if (shell::FacePicture* picture = shell::FacePictureOf(object->id)) {
        const engine::TLayer face = shell::GetFaceImage(*picture, w, h);
        if (face.pixels != nullptr) Paste(&face, at.x, at.y, face.width, face.height, 0, 0, -1);
    }
    // Recorded even when there is no picture, so the place of a driver's face still reacts to the
    // mouse.
    AddField(at.x, at.y, w, hint, value, kind, h);
    // The mark is pasted at the face's own position, over its top left corner. Its hot field comes
    // after the face's, so the face's field answers where they overlap.
    if (object->kind == world::ObjectKind::Vehicle &&
        static_cast<world::tvehicle*>(object)->control == world::VehicleControl::Remote)
        DrawButtonIcon(std::string("IP ") + std::string(name), RemoteControlIcon, u"",
                       engine::InterfaceIndex % 3 == 2 ? 0 : 255);
    // Without a maximum there is no ratio to show, and the division below would have a zero
    // divisor.
    if (object->maxLives <= 0) return;
    const double r = static_cast<double>(object->lives) / object->maxLives;
    // The black box is one pixel wider than the face on either side and five rows high, from at.y
    // - 4 to at.y, so its last row covers the face's first. The coloured part lies one pixel
    // inside it.
    const int32_t x = at.x - 1;
    const int32_t y = at.y - 4;
    canvasSurface->FillBox(x, y, w + 2, 5, engine::RgbColor(0));
    // The limits belong to the lower colour: exactly 0.5 is yellow and exactly 0.25 is red. With
    // 30 of 100 lives and a width of 64 the bar is yellow and 19.2, rounded to 19, pixels long.
    // The clamp holds the bar inside its frame when lives are negative or above the maximum.
    const uint32_t colour = r > 0.5 ? LifeBarGreen : r > 0.25 ? LifeBarYellow : LifeBarRed;
    const int32_t fill = std::clamp(platform::RoundHalfEven32(w * r), 0, w);
    canvasSurface->FillBox(x + 1, y + 1, fill, 3, engine::RgbColor(colour));
}

// Writes a left text and an optional right one into the place of a full parameter name. Only bit 4
// of the flags is read. A left text still wider than the place gets a hot field, so its full
// wording can be read as a hint.
void TInfoPanel::DrawText(std::string_view name, std::u16string_view text, std::u16string_view rightText, bool shorten,
                          int32_t flags) {
    if (font_ == nullptr) return;
    const shell::UIParamEntry& at = Place(name);
    int32_t w = at.width;
    std::u16string shown(text);
    if (shorten) {
        while (font_->TextWidth(shown) > w) {
            std::u16string shorter = world::ShortenName(shown);
            // ShortenName returning its input means nothing more can be cut; without this stop a
            // text that stays too wide would loop forever.
            if (shorter == shown) break;
            shown = std::move(shorter);
        }
    }
    const engine::RgbColor colour(static_cast<uint32_t>(textColour_));
    if (!rightText.empty()) {
        canvasSurface->DrawTextLine(at.x, at.y, at.x + w, at.y + font_->lineHeight, engine::TextRightAlign, rightText,
                                    colour, colour, engine::Pixel16(0));
        // The right text keeps its room and the left one has to end before it: in a place 100
        // wide, a value 30 wide leaves 70.
        w -= font_->TextWidth(rightText);
    }
    // Bit 4 wraps the text inside the parameter's box, as DrawLab wants for the name of the
    // current research; otherwise it is a single line.
    if ((flags & 4) != 0)
        canvasSurface->DrawText(at.x, at.y, at.x + w, at.y + at.height, engine::TextWrap, shown, colour, colour,
                                engine::Pixel16(0));
    else
        canvasSurface->DrawTextLine(at.x, at.y, at.x + w, 0, 0, shown, colour, colour, engine::Pixel16(0));
    // The hint holds the text as it came, before any shortening.
    if (font_->TextWidth(shown) > at.width)
        AddField(at.x, at.y, at.width, text, 0, InfoFieldKind::CutText, font_->lineHeight);
}

// The parameter gives just the position; the size of both the picture and its hot field is that of
// the loaded layer.
void TInfoPanel::DrawPicture(std::string_view parameter, std::string_view picture, uint8_t kind,
                             std::u16string_view hint, int32_t value) {
    const engine::TLayer* layer = GetPicture(picture);
    const shell::UIParamEntry& at = Place(parameter);
    Paste(layer, at.x, at.y, layer->width, layer->height, 0, 0, 255);
    AddField(at.x, at.y, layer->width, hint, value, kind, layer->height);
}

// The one name serves twice: "Building Level" is the cached picture and, behind "IP Icon ", the
// parameter that places it.
void TInfoPanel::DrawIcon(std::string_view name, uint8_t kind, int32_t value, std::u16string_view hint) {
    DrawPicture("IP Icon " + std::string(name), name, kind, hint, value);
}

// The picture holds two bars, one above the other: the lower half is the finished look, the upper
// half the open one. A caption number above 0 is written one line above the bar; 0 means none.
void TInfoPanel::DrawProgressBar(std::string_view name, int32_t caption, double fraction) {
    const engine::TLayer* layer = GetPicture("ProgressBar " + std::string(name));
    const shell::UIParamEntry& at = PlaceIP("ProgressBar " + std::string(name));
    if (caption > 0 && font_ != nullptr) {
        const engine::RgbColor colour(static_cast<uint32_t>(textColour_));
        canvasSurface->DrawTextLine(at.x, at.y - font_->lineHeight, at.x + layer->width, 0, 0, core::GetText(caption),
                                    colour, colour, engine::Pixel16(0));
    }
    const int32_t half = layer->height / 2;
    // The finished part comes from the lower half and the rest from the upper half, starting at
    // the same column. For a picture 120 x 20 and a fraction of 0.25, columns 0..29 are taken from
    // rows 10..19 and columns 30..119 from rows 0..9. The clamp covers fractions outside 0..1.
    const int32_t done = std::clamp(platform::RoundHalfEven32(layer->width * fraction), 0, layer->width);
    Paste(layer, at.x, at.y, done, half, 0, half, 255);
    Paste(layer, at.x + done, at.y, layer->width - done, half, done, 0, 255);
}

void TInfoPanel::DrawButtonIcon(std::string_view parameter, int32_t icon, std::u16string_view hint, int32_t colourKey) {
    const int32_t entry = shell::FindIcon(icon);
    // An icon number missing from the table draws nothing and leaves no hot field.
    if (entry < 0) return;
    const int32_t d = PlaceIP("Building CommButtonsSize").height;
    const engine::TLayer* layer = GetPicture("Buttons Small");
    // "Buttons Small" is a column of pictures, each d rows high, and pictureNumber counts them
    // from 0: number 4 with d 22 starts at row 88. The height in the parameter must therefore
    // match the picture.
    const int32_t row = shell::CommandIconTable[static_cast<size_t>(entry)].pictureNumber;
    const shell::UIParamEntry& at = Place(parameter);
    Paste(layer, at.x, at.y, layer->width, d, 0, row * d, colourKey);
    AddField(at.x, at.y, layer->width, hint, 0, InfoFieldKind::Icon, d);
}

// Fills the description lines from the hovered parameter, the hovered skill or, without either,
// the object's own description, and then draws the row of parameter icons with their values. The
// hover state read here was stored by HandleEvent before it asked for the redraw.
void TInfoPanel::DrawDescription(world::tmapobject* object, std::string_view prefix, bool wild) {
    const std::string p(prefix);
    const SelectionInfoState& info = SelectionInfo;
    const auto linePairs = [&](const std::array<world::InfoCell, InfoColumnCount>& cells) {
        for (int32_t i = 0; i < InfoColumnCount; ++i) {
            const world::InfoCell& cell = cells[static_cast<size_t>(i)];
            DrawText("IP " + p + " Line" + std::to_string(i + 1), cell.label, cell.value, false, 0);
        }
    };
    // The hover values count from 1 and the tables from 0. Mode 0 stands both for an icon field
    // and for no hover, and either way the plain description is shown.
    if (hoverMode == InfoFieldKind::Parameter && hoverValue >= 1 && hoverValue <= InfoRowCount) {
        linePairs(info.parameters[static_cast<size_t>(hoverValue - 1)]);
    } else if (hoverMode == InfoFieldKind::Skill && hoverValue >= 1 && hoverValue <= InfoSkillCount) {
        linePairs(info.skills[static_cast<size_t>(hoverValue - 1)]);
    } else if (object->kind == world::ObjectKind::Human) {
        if (!wild) DrawText("IP Human Desc1", info.descriptionLines[0], u"", true, 0);
        DrawText("IP Human Desc2", info.descriptionLines[1], u"", false, 0);
    } else {
        const int32_t count = object->kind == world::ObjectKind::Vehicle ? 5 : 4;
        for (int32_t i = 0; i < count; ++i)
            DrawText("IP " + p + " Desc" + std::to_string(i + 1), info.descriptionLines[static_cast<size_t>(i)], u"",
                     false, 0);
    }
    // A wild creature of another side shows no parameter values and gets no parameter fields. Only
    // DrawHuman can pass wild as true.
    if (wild && object->side != world::PlayerSide) return;
    const bool building = object->kind == world::ObjectKind::Building;
    const engine::TLayer* icons = GetPicture(building ? "Building ParamsIcons" : "ParamsIcons");
    const shell::UIParamEntry& iconsAt = PlaceIP(p + " ParamsIcons");
    Paste(icons, iconsAt.x, iconsAt.y, icons->width, icons->height, 0, 0, 255);
    const shell::UIParamEntry& valuesAt = PlaceIP(p + " ParamsValues");
    // Parameter 1 is the speed, 2 the defence and 3..5 the three attacks. A building starts at 3
    // and so shows the attacks alone, while the others show all five.
    const int32_t first = building ? 3 : 1;
    const int32_t columns = building ? 3 : 5;
    // The icon picture is cut into equal columns, and the values are centred under them: 150
    // pixels in five columns give 30 each, so column 2 starts 60 to the right.
    const int32_t columnWidth = icons->width / columns;
    const int32_t lineHeight = font_ != nullptr ? font_->lineHeight : 0;
    for (int32_t c = 0; c < columns; ++c) {
        const int32_t parameter = first + c;
        const int32_t value = parameter == 1   ? info.speed
                              : parameter == 2 ? info.defence
                                               : info.attacks[static_cast<size_t>(parameter - 3)];
        const int32_t left = valuesAt.x + c * columnWidth;
        if (font_ != nullptr) {
            const engine::RgbColor colour(static_cast<uint32_t>(textColour_));
            canvasSurface->DrawTextLine(left, valuesAt.y, left + columnWidth, 0, engine::TextCentre, Number(value),
                                        colour, colour, engine::Pixel16(0));
        }
        // The field reaches from the top of the icon to the bottom of the value's line, so
        // pointing at either works. The parameter number stored as its value comes back as
        // hoverValue and picks the lines in DrawDescription.
        AddField(left, iconsAt.y, columnWidth, u"", parameter, InfoFieldKind::Parameter,
                 valuesAt.y + lineHeight - iconsAt.y);
    }
}

void TInfoPanel::DrawHuman(world::tmapobject* object) {
    const bool wild = world::IsWildCreature(object);
    DrawDescription(object, "Human", wild);
    DrawFace("Human Face", object, InfoFieldKind::Icon, u"", 0);
    // A wild creature ends here and has no skill bars, skill icons or skill fields.
    if (wild) return;
    const auto* human = static_cast<const world::tclovek*>(object);
    const int32_t humanClass = human->humanClass;
    const engine::TLayer* bar = GetPicture("Human SkillBar");
    const engine::TLayer* doubleBar = GetPicture("Human SkillBarDouble");
    const shell::UIParamEntry& bars = PlaceIP("Human SkillBars");
    const int32_t rowHeight = bars.height / 4;
    for (int32_t i = 1; i <= InfoSkillCount; ++i) {
        const int32_t level = SelectionInfo.skillLevels[static_cast<size_t>(i - 1)];
        if (level <= 0) continue;
        // The double bar marks the skill of the human's class; classes 15 and 16 count skills 1
        // and 2 as theirs whatever classSkill says.
        const bool doubled =
            i == SelectionInfo.classSkill || (humanClass == 16 && i == 2) || (humanClass == 15 && i == 1);
        const engine::TLayer* picture = doubled ? doubleBar : bar;
        // The bar is cut to tenths of the picture, and levels above 10 fill it: a picture 50 wide
        // shows 35 pixels at level 7 and 50 at level 12.
        const int32_t w = platform::RoundHalfEven32(picture->width * std::min(level, 10) / 10.0);
        Paste(picture, bars.x, bars.y + (i - 1) * rowHeight, w, picture->height, 0, 0, 255);
    }
    const engine::TLayer* icons = GetPicture("Human SkillsIcons");
    const shell::UIParamEntry& iconsAt = PlaceIP("Human SkillsIcons");
    const int32_t columnWidth = icons->width / 3;
    const int32_t iconRow = icons->height / 4;
    Paste(icons, iconsAt.x, iconsAt.y, columnWidth, icons->height, 0, 0, 255);
    // The row of the class's skill, counted from 0, is pasted again from the picture's second
    // column over the plain icon of the first. A classSkill of 0 gives -1, and no row is
    // highlighted.
    const int32_t highlighted = humanClass == 15 ? 0 : humanClass == 16 ? 1 : SelectionInfo.classSkill - 1;
    if (highlighted >= 0 && highlighted < 4)
        Paste(icons, iconsAt.x, iconsAt.y + highlighted * iconRow, columnWidth, iconRow, columnWidth,
              highlighted * iconRow, 255);
    // The fields run from the icons to the end of the longer bar picture, not of the drawn bar, so
    // a skill at level 0 can be pointed at as well.
    const int32_t right = std::max(bars.x + std::max(bar->width, doubleBar->width), iconsAt.x + columnWidth);
    for (int32_t i = 1; i <= InfoSkillCount; ++i)
        AddField(iconsAt.x, iconsAt.y + (i - 1) * iconRow, right - iconsAt.x, u"", i, InfoFieldKind::Skill, iconRow);
}

void TInfoPanel::DrawVehicle(world::tmapobject* object) {
    auto* vehicle = static_cast<world::tvehicle*>(object);
    DrawFace("Vehicle Face", object, InfoFieldKind::Icon, u"", 0);
    world::tclovek* driver = vehicle->driver.get();
    // The remote operator stands in when nobody sits inside; with neither, the driver's face is
    // left out and driverObject stays -1.
    if (driver == nullptr) driver = vehicle->remoteOperator.get();
    if (driver != nullptr) {
        // The number is kept instead of the pointer, so FieldClick looks the driver up anew and
        // does nothing if the object is gone.
        driverObject = driver->id;
        DrawFace("VehicleDriver Face", driver, InfoFieldKind::DriverFace, core::GetText(DriverFaceHint), 0);
    }
    DrawDescription(object, "Vehicle", false);
}

void TInfoPanel::DrawBuilding(world::tmapobject* object) {
    auto& building = *static_cast<world::tbuilding*>(object);
    const world::tdefbuilding& type = *TypeOf(building);
    DrawFace("Building Face", object, InfoFieldKind::Icon, u"", 0);
    DrawText("IP Building Name", BuildingKindName(type.kind), u"", true, 0);
    DrawIcon("Building Level", InfoFieldKind::Icon, 0, core::GetText(LevelHint));
    DrawText("IP Building Level Value", BuildingLevelText(building), u"", false, 0);
    DrawIcon("Building Defend", InfoFieldKind::Icon, 0, core::GetText(DefenceHint));
    DrawText("IP Building Defend Value", Number(building.defence), u"", false, 0);
    if (type.power != 0) {
        DrawIcon("Building Power", InfoFieldKind::Icon, 0, core::GetText(PowerHint));
        DrawText("IP Building Power Value", BuildingPowerText(building), u"", false, 0);
    }
    if (type.humans > 0) {
        DrawIcon("Building Occupation", InfoFieldKind::Icon, 0, core::GetText(OccupationHint));
        DrawText("IP Building Occupation Value", BuildingOccupantsText(building), u"", false, 0);
    }
    // Value 1 is the whole and value 2 the part done: 30 of 120 gives 0.25. A whole of 0 shows an
    // empty bar instead of dividing by zero.
    const double fraction =
        building.activityValue1 > 0 ? static_cast<double>(building.activityValue2) / building.activityValue1 : 0.0;
    const int32_t category = InfoObjectCategory;
    // The activity is tested before the category, so a building under construction, being upgraded
    // or having a weapon placed shows that work in place of its usual contents. Activity 18 means
    // construction when upgradedFrom is -1 and an upgrade otherwise.
    if (building.activity == 18 && type.upgradedFrom == -1) {
        DrawProgressBar("Build", BuildCaption, fraction);
    } else if (building.activity == 18) {
        DrawProgressBar("Upgrade", UpgradeCaption, fraction);
        // A lab keeps showing its modules and queue during an upgrade. DrawLab adds its research
        // bar only for activity 26, so no second bar appears.
        if (category >= 18 && category <= 20) DrawLab(building);
    } else if (building.activity == 37) {
        DrawProgressBar("PlaceWeapon", PlaceWeaponCaption, fraction);
    } else if (category == 14 || category == 15) {
        DrawFactory(building);
    } else if (category >= 18 && category <= 20) {
        DrawLab(building);
    } else if (category == 30 || category == 31) {
        DrawDescription(object, "Building", false);
    } else if (category == 38 && building.activity == 26) {
        DrawProgressBar("Research", 0, fraction);
    }
}

void TInfoPanel::DrawLab(world::tbuilding& lab) {
    const int32_t modules[2] = {lab.labPartA, lab.labPartB};
    for (int32_t m = 0; m < 2; ++m) {
        const int32_t icon = ModuleIcon(modules[m]);
        if (icon != 0)
            DrawButtonIcon("IP Building LabIcon" + std::to_string(m + 1), icon, BuildingKindName(modules[m]), 255);
    }
    const bool researching = lab.activity == 26;
    const world::TechQueue queue = world::ResearchQueue(lab);
    if (researching) {
        const double fraction =
            lab.activityValue1 > 0 ? static_cast<double>(lab.activityValue2) / lab.activityValue1 : 0.0;
        DrawProgressBar("Research", 0, fraction);
        const int32_t tech = lab.researchTech;
        DrawButtonIcon("IP Building LabResIcon", shell::ResearchSlotIcon(tech), TechName(tech), 255);
        DrawText("IP Building LabResText1", core::GetText(ResearchingText), u"", false, 0);
        DrawText("IP Building LabResText2", TechName(tech), u"", false, 4);
    }
    int32_t shown = 0;
    // While research runs, entry 0 of the queue is skipped, as the current technology is already
    // shown above. At most five entries are drawn.
    for (int32_t i = researching ? 1 : 0; i < queue.count && shown < 5; ++i) {
        const int32_t entry = queue.techs[static_cast<size_t>(i)];
        const std::string slot = "IP Building FactoryQueue" + std::to_string(++shown);
        // A negative entry is a lab module with its kind negated: -12 shows the icon and the name
        // of kind 12.
        if (entry < 0)
            DrawButtonIcon(slot, ModuleIcon(-entry), BuildingKindName(-entry), 255);
        else
            DrawButtonIcon(slot, shell::ResearchSlotIcon(entry), TechName(entry), 255);
    }
}

void TInfoPanel::DrawFactory(world::tbuilding& factory) {
    // Counts the extensions drawn, not the slots, so the icons close up: extensions in slots 2 and
    // 5 take the places FactoryExt1 and FactoryExt2.
    int32_t extension = 0;
    for (int32_t s = 1; s <= 5; ++s) {
        const world::tbuilding* ext = factory.extensionSlots[s].get();
        if (ext == nullptr) continue;
        const int32_t kind = TypeOf(*ext)->kind;
        // Only kinds 16..25 have an icon here, numbered 150 + kind: kind 16 gives 166 and kind 25
        // gives 175.
        if (kind < 16 || kind > 25) continue;
        DrawButtonIcon("IP Building FactoryExt" + std::to_string(++extension), 150 + kind, BuildingKindName(kind), 255);
    }
    // The queue is shown for activities 23 and 60 only, and of these just 23 has a progress bar.
    if (factory.activity != 23 && factory.activity != 60) return;
    if (factory.activity == 23) {
        const double fraction =
            factory.activityValue1 > 0 ? static_cast<double>(factory.activityValue2) / factory.activityValue1 : 0.0;
        DrawProgressBar("Construct", 0, fraction);
    }
    const world::ProductQueue queue = world::FactoryQueue(factory);
    const int32_t count = std::min(queue.count, 5);
    for (int32_t n = 1; n <= count; ++n) {
        const world::ProductEntry& e = queue.entries[static_cast<size_t>(n - 1)];
        // The first product has a place of its own, so the numbering behind it shifts by one:
        // entries 2..5 go to FactoryQueue1..4.
        const std::string slot =
            n == 1 ? "IP Building FactoryVehicle" : "IP Building FactoryQueue" + std::to_string(n - 1);
        // An entry without chassis, engine and control gets the empty icon; its weapon is not
        // asked about.
        if (e.chassis != 0 || e.engine != 0 || e.control != 0) {
            std::string name = ProductPictureName(factory.nation, e.chassis, e.engine, e.control, e.weapon);
            // A combination without a picture falls back to the common one. Both names hold
            // ".tga", so GetPicture looks for them directly below the size folder.
            if (!PackHolds(InterfaceSizeFolder() + name)) name = NoProductPicture;
            DrawPicture(slot, name, InfoFieldKind::Icon, PartName(0, e.chassis), 0);
        } else {
            DrawButtonIcon(slot, EmptyQueueIcon, u"", 255);
        }
        if (n == 1) {
            DrawText("IP Building FactoryVehicleText1", PartName(3, e.weapon), u"", true, 0);
            // Engine 0 leaves the line blank instead of printing the table's name for number 0.
            if (e.engine != 0) DrawText("IP Building FactoryVehicleText2", PartName(1, e.engine), u"", true, 0);
            DrawText("IP Building FactoryVehicleText3", PartName(2, e.control), u"", true, 0);
        }
    }
    // The repeat mark takes the first place behind the shown entries. With three entries in
    // FactoryVehicle, FactoryQueue1 and FactoryQueue2 it goes to FactoryQueue3, with none to
    // FactoryVehicle, and with five it is left out.
    if (FactoryOrderRepeated(factory) && count < 5)
        DrawButtonIcon(count == 0 ? "IP Building FactoryVehicle" : "IP Building FactoryQueue" + std::to_string(count),
                       RepeatOrderIcon, u"", 255);
}

// The caller must set hoverMode, hoverValue and hoverHint first, because the redraw and the
// message read them. The background is copied again so that the former description lines do not
// show through.
void TInfoPanel::HoverChanged() {
    Refresh(true);
    Invalidate();
    shell::GlobalMessage(hoverHint);
}

// Acts on the stored hover state, which HandleEvent brings up to date before calling. Icons,
// parameters and cut texts have no action.
void TInfoPanel::FieldClick() {
    if (hoverMode == InfoFieldKind::Skill && hoverValue >= 1 && hoverValue <= InfoSkillCount) {
        if (world::tmapobject* best = BestUnitForSkill(hoverValue)) FaceClick(best, 8);
    } else if (hoverMode == InfoFieldKind::DriverFace) {
        if (world::tmapobject* driver = world::ObjectAt(driverObject)) ClickSelect(driver, 0, true);
    }
}

bool TInfoPanel::HandleEvent(shell::TDXEvent& event) {
    if (!event.isMouse) return TDXControl::HandleEvent(event);
    bool handled = false;
    const int32_t field = FieldAt(event.x, event.y);
    // A redraw follows only when the mouse comes to another field; moving inside one field costs
    // nothing.
    if (field != currentField) {
        currentField = field;
        if (field >= 0) {
            // Kind, value and hint are copied out because HoverChanged rebuilds the table this
            // reference points into.
            const InfoHotField& f = hotFields[static_cast<size_t>(field)];
            hoverMode = f.kind;
            hoverValue = f.value;
            hoverHint = f.hint;
        } else {
            hoverMode = 0;
            hoverValue = -1;
            hoverHint.clear();
        }
        // The shared hover is taken only when no widget holds it and given back only when this
        // panel does, so another widget's hover is left alone.
        if (shell::WidgetState.hover == this && field < 0) {
            shell::WidgetState.hover = nullptr;
        } else if (shell::WidgetState.hover == nullptr && field >= 0) {
            shell::WidgetState.hover = this;
            handled = true;
        }
        HoverChanged();
    }
    // A left press on a field counts as handled even if its kind has no action.
    if (event.kind == shell::EventLeftDown && field >= 0) {
        FieldClick();
        handled = true;
    }
    // The bounds tests must stay ahead of the lookup, which turns the point into a row-by-row
    // index: x 5, y 2 in a background 300 wide gives 605. They also cover a background that was
    // loaded without alpha.
    if (!handled && event.y >= 0 && event.y < InfoPanelTopRows && shell::WidgetState.hover == this &&
        background != nullptr && !background->alpha.empty() && event.x >= 0 && event.x < background->width &&
        event.y < background->height)
        handled = background->alpha[static_cast<size_t>(event.y * background->width + event.x)] == 0;
    return handled;
}

void TInfoPanel::MouseLeave() {
    // Nothing was hovered, so the rebuild can be spared. Otherwise currentField goes back to -1,
    // and entering the same field again counts as a change.
    if (currentField < 0) return;
    currentField = -1;
    hoverMode = 0;
    hoverValue = -1;
    hoverHint.clear();
    HoverChanged();
}

// Copies the canvas rows from rowOffset_ up to rowOffset_ + height: an offset of 80 and a height
// of 120 show rows 80..199. Nothing is drawn before the panel's Init or after its Done, when there
// is no canvas.
void TSubInfoPanel::Draw() {
    if (panel_ == nullptr || panel_->canvasSurface == nullptr || canvas == nullptr) return;
    canvas->Draw(panel_->canvasSurface, 0, 0, 0, {0, rowOffset_, width, rowOffset_ + height});
}

}  // namespace ingame
