/*
 * Builds and runs the command buttons, the factory and turret choice boxes and the hints with
 * their costs. BuildButtons makes one widget for each used row of the icon table, at the row's own
 * index, and SetCategory then shows, hides and updates them from the states in that table. A click
 * opens a sub-panel, goes back, or hands the button's key code to the game's key handling and
 * returns to the requested category. Box choices are kept in FactoryChoiceLists, which the boxes
 * and the cost hints both read. BuildButtons has to run before SetCategory has anything to show.
 */
#include "ingame/screen/command_panel.h"

#include <algorithm>
#include <cctype>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/soft_cursor.h"
#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "gameflow/game_frame.h"
#include "ingame/input/input_state.h"
#include "ingame/input/panel_model.h"
#include "ingame/screen/screen_cells.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/rules_buildings.h"

namespace ingame {
namespace {

// The design grid of the button layout.
constexpr int32_t DesignCell = 36;
// The research-level icons that disappear rather than show disabled.
constexpr uint8_t HiddenWhenDisabled[] = {127, 128, 130, 131, 133, 134, 136, 137, 139, 140, 142, 143, 145, 146};
// The kinds of the replacement buildings of icons 72 and 73.
constexpr int32_t ReplacementKinds[] = {32, 33};

// The text number of a box's hint and its row, counted from the top in box heights.
struct ComboPlace {
    int32_t text;
    int32_t row;
};
// Indexed by box, not by row. The weapon box and the turret box share row 0, because the turret
// box is placed by a layout parameter of its own.
constexpr ComboPlace ComboPlaces[FactoryComboCount] = {
    {ChassisComboText, 1}, {EngineComboText, 3}, {ControlComboText, 2}, {WeaponComboText, 0}, {WeaponComboText, 0}};

bool SecondLook() {
    return engine::InterfaceIndex == 2 || engine::InterfaceIndex == 5 || engine::InterfaceIndex == 8;
}

// A disabled icon still counts as shown, so a choice box stays visible while its build button is
// disabled. An icon that is not in the table counts as not shown.
bool IconShown(int32_t ordinal) {
    const int32_t j = shell::FindIcon(ordinal);
    return j >= 0 && shell::CommandIconTable[static_cast<size_t>(j)].state.state != shell::IconStateKind::Hidden;
}

// The choice list of a box: the turret box uses the weapons.
int32_t ListOfBox(int32_t box) {
    return box == 4 ? ChoiceList::Weapons : box;
}

std::u16string CostLine(const world::MaterialAmounts& cost) {
    return core::FormatText(CostLineText, {cost.cans, cost.oil, cost.aldurite});
}

world::tmapobject* MainSelected() {
    return world::MainSelectedObject.get();
}

void HideCommandHint() {
    shell::GlobalMessage(u"");
}

}  // namespace

// A parameter with one or two entries is read at entry 1 whatever the interface; only a longer one
// follows the interface index, clamped to the entry table.
const shell::UIParamEntry& PanelParam(std::string_view name) {
    const shell::UIParam& p = shell::GetUIParam(name);
    const int32_t index = p.count <= 2 ? 1 : std::clamp(engine::InterfaceIndex, 0, shell::UIParamEntries - 1);
    return p.entries[static_cast<size_t>(index)];
}

// Joins the side's folder, the screen width and the file: at a width of 1024, "Buttons.tga"
// becomes the side followed by \1024\GameScreen\Buttons.tga.
std::string GameScreenPicture(std::string_view file) {
    std::string side;
    shell::GetInterfaceSide(side);
    return side + "\\" + std::to_string(engine::DisplayState.screenWidth) + "\\GameScreen\\" + std::string(file);
}

// ---- TCommPanel ------------------------------------------------------------------------------------------------

TCommPanel::~TCommPanel() = default;

void TCommPanel::Init() {
    TDXControl::Init();
    background = std::make_unique<engine::TSurf>("CommPanelBk", this);
    background->InitImage(GameScreenPicture("CommPanel.tga"));
    buttonPictures = std::make_unique<engine::TSurf>("CommPanelBtnIm", this);
    buttonPictures->InitImage(GameScreenPicture("Buttons.tga"));
    // Nothing shows the option buttons and the check box; they are made as the panel's parts, hidden.
    for (int32_t i = 0; i < OptionButtonCount; ++i) {
        optionButtons[static_cast<size_t>(i)] =
            Create<shell::TDXGenericButton>(this, 0, 0, 0, 0, "OptButton" + std::to_string(i));
        optionButtons[static_cast<size_t>(i)]->Hide();
    }
    globalBox = shell::TDXImageCheckbox::CreateWithCaption(this, 0, 0, 0, 0, "CommPanelCheckBox", u"Global", "");
    globalBox->Hide();
}

// The pictures are freed before the base class ends. Their null pointers are tested when drawing:
// the panel then paints nothing and a button falls back to its plain frame.
void TCommPanel::Done() {
    background.reset();
    buttonPictures.reset();
    TDXControl::Done();
}

// This goes by the requested category, not the shown one, so opening a sub-panel leaves the
// background as it was.
int32_t TCommPanel::BackgroundFrame() const {
    if (!SecondLook()) return 0;
    if (requestedCategory == 14 || requestedCategory == 15) return 1;
    if (requestedCategory >= 29 && requestedCategory <= 31) return 2;
    return 0;
}

void TCommPanel::Draw() {
    buttonsSize = PanelParam("CommButtonsSize");
    if (!background || !background->Activate()) return;
    // The frames lie side by side in one picture. With three frames in a width of 600, each is 200
    // wide, and category 30 draws from x 400.
    const int32_t frames = SecondLook() ? 3 : 2;
    const int32_t frameWidth = background->width / frames;
    const int32_t x = BackgroundFrame() * frameWidth;
    canvas->Draw(background.get(), 0, 0, 0, {x, 0, x + frameWidth, background->height});
}

void TCommPanel::BuildButtons() {
    // Old widgets are destroyed and their slots cleared first, so the method can run again for
    // another layout without leaving pointers to dead widgets.
    for (TCommButton*& b : buttons) {
        if (b) b->Destroy();
        b = nullptr;
    }
    for (shell::TDXImageComboBox*& c : combos) {
        if (c) c->Destroy();
        c = nullptr;
    }
    for (int32_t i = 0; i < FactoryComboCount; ++i) {
        combos[static_cast<size_t>(i)] = Create<shell::TDXImageComboBox>(
            this, 0, 0, 0, 0,
            std::to_string(engine::DisplayState.screenWidth) + "_Factory combobox:combobox|" + std::to_string(i));
    }
    // With an interface index outside 1 to 9 the boxes keep their zero size and get no change
    // handler.
    if (engine::InterfaceIndex >= 1 && engine::InterfaceIndex <= 9) LayoutCombos();
    const shell::UIParamEntry& grid = PanelParam("CommButtons");
    for (size_t j = 0; j < shell::CommandIconTable.size(); ++j) {
        const shell::TCommandIcon& icon = shell::CommandIconTable[j];
        // A row of zero width gets no button. Its slot stays null, which is why the other methods
        // test a slot before using it.
        if (icon.width == 0) continue;
        const bool half = icon.width == DesignCell / 2;
        // Whole design cells are scaled to the grid and the remainder is added as plain pixels: an
        // icon at x 54 with grid cells 40 wide lands at grid.x + 40 + 18, since 54 is one cell of
        // 36 and 18 over.
        const int32_t left = grid.x + grid.width * (icon.x / DesignCell) + icon.x % DesignCell;
        const int32_t top = grid.y + grid.height * (icon.y / DesignCell) + icon.y % DesignCell;
        auto* b = Create<TCommButton>(this, left, top, half ? grid.width / 2 : grid.width, grid.height,
                                      "CommBtn_" + std::string(icon.name));
        b->panel = this;
        b->index = static_cast<int32_t>(j);
        b->ordinal = icon.ordinal;
        if (icon.text != 0) b->caption = core::GetText(icon.text);
        b->hotKey = engine::GetHotkeyChar(b->caption);
        // Key events are compared with the upper-case code, so an ASCII hot key is raised here.
        // Characters from 128 up are left alone, as toupper is only defined for values that fit an
        // unsigned char.
        if (b->hotKey < 128) b->hotKey = static_cast<char16_t>(std::toupper(b->hotKey));
        b->keyCode = IconKeyCode(icon.ordinal);
        b->pictureNumber = icon.pictureNumber;
        b->halfWidth = half;
        b->Hide();
        buttons[j] = b;
    }
}

void TCommPanel::LayoutCombos() {
    for (int32_t i = 0; i < FactoryComboCount; ++i) {
        shell::TDXImageComboBox* c = combos[static_cast<size_t>(i)];
        if (!c) continue;
        const ComboPlace& place = ComboPlaces[i];
        const shell::UIParamEntry& e = PanelParam(i == 4 ? "CommPanelTurretComboBox" : "CommPanelCombos");
        // Rows are a full entry height apart, but a box is one pixel lower than that, which leaves
        // a gap. With a height of 20, the engine box in row 3 starts 60 below the top and is 19
        // high.
        c->SetBounds(e.x, e.y + place.row * e.height, e.width, e.height - 1);
        c->Realign();
        c->Hide();
        // The change handler captures nothing, so the box carries its own number, one-based;
        // FactoryComboChanged subtracts the 1 again.
        c->statusHint = i + 1;
        c->onChange = [](shell::TDXImageComboBox* combo) { FactoryComboChanged(combo); };
        c->hint = core::GetText(place.text);
    }
}

// Changes only the shown category and leaves the requested one alone, so Back and Click can return
// to it. It can be called again with the same category to bring the boxes and buttons up to date.
void TCommPanel::SetCategory(uint8_t category) {
    // 1. The combo boxes.
    for (int32_t i = 0; i < FactoryComboCount; ++i) {
        shell::TDXImageComboBox* c = combos[static_cast<size_t>(i)];
        if (!c) continue;
        bool show = false;
        if (i < 4) {
            show = (category == 14 || category == 15) && IconShown(PanelIcon::ConstructVehicle);
        } else {
            show = ((category == 30 || category == 31) && IconShown(PanelIcon::BuildTurret)) ||
                   (category == 66 && IconShown(PanelIcon::BuildTurret2));
        }
        c->SetVisible(show);
        // A hidden box is not refilled, and neither is one whose list has the focus, so an update
        // does not replace the entries while the player is choosing.
        if (!show || (c->listBox && shell::WidgetState.focus == c->listBox)) continue;
        const FactoryChoiceEntries& list = FactoryChoiceLists.lists[static_cast<size_t>(ListOfBox(i))];
        c->listBox->items.clear();
        for (const FactoryChoice& e : list.entries) c->listBox->items.push_back(e.name);
        const shell::TDXDropForm* drop = c->DropForm();
        // While the drop form is open its entries are renewed, but the text and the selection stay
        // as they are.
        if (drop && drop->visible) continue;
        // Stored choices are one-based with 0 for none, list selections zero-based with -1 for
        // none: choice 3 selects entry 2. A choice beyond the end of the list shows as an empty
        // box.
        const int32_t chosen = list.choice - 1;
        const bool valid = chosen >= 0 && chosen < static_cast<int32_t>(list.entries.size());
        c->text = valid ? platform::Utf16ToUtf8(list.entries[static_cast<size_t>(chosen)].name) : std::string();
        c->listBox->selection = valid ? chosen : -1;
        c->chosenIndex = c->listBox->selection;
    }
    // 2., 3. The buttons.
    shownCategory = category;
    const shell::IconSet icons = shell::GetCategoryIcons(category);
    for (size_t j = 0; j < buttons.size(); ++j) {
        TCommButton* b = buttons[j];
        if (!b) continue;
        shell::TIconState& state = shell::CommandIconTable[j].state;
        const uint8_t ordinal = shell::CommandIconTable[j].ordinal;
        // The state is a reference into the icon table, so the change to Hidden is stored there
        // and IconShown sees it too, until the table's state is set anew.
        if (state.state == shell::IconStateKind::Disabled &&
            std::find(std::begin(HiddenWhenDisabled), std::end(HiddenWhenDisabled), ordinal) !=
                std::end(HiddenWhenDisabled))
            state.state = shell::IconStateKind::Hidden;
        b->SetVisible(icons.test(ordinal) && state.state != shell::IconStateKind::Hidden);
        // The comparison has to come before the button takes over the new state; afterwards there
        // would be no difference left and the panel would not be redrawn.
        if (state.state != b->state.state || state.value != b->state.value || state.extraText != b->state.extraText)
            Invalidate();
        b->state = state;
    }
    // In these categories the role button moves to the column of icon 5 for a main object of
    // nation 3, otherwise, and also without a main object, to that of icon 3. Only its left edge
    // changes.
    if (category >= 18 && category <= 20) {
        const world::tmapobject* main = MainSelected();
        const int32_t from = shell::FindIcon(main && main->nation == 3 ? 5 : 3);
        const int32_t j = shell::FindIcon(PanelIcon::HumanRole);
        if (from >= 0 && j >= 0 && buttons[static_cast<size_t>(from)] && buttons[static_cast<size_t>(j)]) {
            TCommButton* b = buttons[static_cast<size_t>(j)];
            b->SetBounds(buttons[static_cast<size_t>(from)]->left, b->top, b->width, b->height);
        }
    }
}

// Finds the icon that opens the shown category, then shows the first category in the table that
// contains this icon. When no icon leads to the shown category, the panel stays as it is.
void TCommPanel::Back() {
    int32_t ordinal = -1;
    if (shownCategory == 51 && requestedCategory == 9) {
        ordinal = PanelIcon::ResearchLevels;
    } else {
        for (const shell::TCommandIcon& icon : shell::CommandIconTable) {
            if (icon.subPanel == shownCategory) {
                ordinal = icon.ordinal;
                break;
            }
        }
    }
    if (ordinal < 0) return;
    // The table search stops at its first match and takes no account of where the player came
    // from, so the return from 66 to 30 or 31 uses the requested category directly.
    if (shownCategory == 66 && (requestedCategory == 30 || requestedCategory == 31)) {
        SetCategory(requestedCategory);
        return;
    }
    for (const shell::TObjectCategory& c : shell::ObjectCategoryTable) {
        if (shell::GetCategoryIcons(c.id).test(static_cast<size_t>(ordinal))) {
            SetCategory(c.id);
            return;
        }
    }
}

// ---- TCommButton -----------------------------------------------------------------------------------------------

int32_t TCommButton::PictureColumn(int32_t a) const {
    // The sheet's columns are disabled, normal, hovered, marked and pressed, each one button wide.
    // The order of the tests decides between states: a disabled button never looks pressed, and a
    // nonzero value looks pressed without the mouse. With a width of 40, hovering gives 80 and
    // pressing 160.
    if (state.state == shell::IconStateKind::Disabled) return 0;
    if (state.state == shell::IconStateKind::Marked) return 3 * a;
    if (pressed || state.value != 0) return 4 * a;
    if (hovered) return 2 * a;
    return a;
}

void TCommButton::Draw() {
    const shell::UIParamEntry& size = PanelParam("CommButtonsSize");
    const bool disabled = state.state == shell::IconStateKind::Disabled;
    engine::TSurf* sheet = panel ? panel->buttonPictures.get() : nullptr;
    // Without a picture number or a usable sheet, the button is drawn as a frame with its hot key
    // in the middle, or as the frame alone when it has no key.
    if (pictureNumber < 0 || !sheet || !sheet->Activate()) {
        canvas->Rectangle(5, 5, disabled ? 0x404040 : 0x008000, 2, width - 10, height - 10);
        const char16_t key[2] = {hotKey, 0};
        if (hotKey == 0) return;
        int32_t colour = 0;
        engine::TDXFont* font = engine::GetColorFont("Button text", colour);
        if (font) canvas->font = font;
        if (!canvas->Lock()) return;
        canvas->TextOut(0, 0, disabled ? 0x606060 : 0x00CF00, -1, 0, std::u16string_view(key, 1),
                        engine::TextCentre | engine::TextCentreLines, height, width);
        canvas->Unlock();
        return;
    }
    const int32_t a = size.width, b = size.height;
    int32_t x = PictureColumn(a);
    int32_t y = pictureNumber * b;
    // The sheet has two halves side by side, and rows that run past the bottom of the left half
    // continue at the top of the right one. With a height of 1000 and rows of 40, picture 27
    // starts at 1080, which becomes y 80 in the right half.
    if (y >= sheet->height) {
        y -= sheet->height;
        x += sheet->width / 2;
    }
    // A half-width button shows the left half of its picture cell; the columns are still a full
    // width apart.
    const int32_t w = halfWidth ? a / 2 : a;
    canvas->Draw(sheet, 0, 0, 0, {x, y, x + w, y + b});
}

bool TCommButton::HandleEvent(shell::TDXEvent& event) {
    if (event.isMouse) {
        // The hover flag is brought up to date for every mouse event before the switch, because
        // the release and move cases below decide by it.
        const bool inside = event.x >= 0 && event.y >= 0 && event.x < width && event.y < height;
        if (inside != hovered) {
            hovered = inside;
            Invalidate();
        }
    }
    switch (event.kind) {
        case shell::EventLeftUp:
            // Pressing made this button the hover widget, so a release counts only for the button
            // that holds that place. When the pointer has left the button by then, the press ends
            // without a click.
            if (shell::WidgetState.hover == this) {
                HideCommandHint();
                shell::WidgetState.hover = nullptr;
                pressedByMouse = false;
                SetPressed(false);
                if (hovered) Click(event.shift);
                return true;
            }
            break;
        case shell::EventMouseMove:
            // While the mouse button is held, moving off the button lifts it and moving back
            // presses it again; the hover widget stays the same, so the release is still
            // recognised.
            if (pressedByMouse) {
                SetPressed(hovered);
            } else if (!shell::WidgetState.hover || shell::WidgetState.hover == this) {
                if (hovered) {
                    // The hint is built once, on entry, and the time is noted; Tick shows it after
                    // the delay. Icons without a text number start no hint.
                    if (shell::WidgetState.hover != this) {
                        shell::WidgetState.hover = this;
                        if (shell::CommandIconTable[static_cast<size_t>(index)].text != 0) {
                            hint = BuildHint();
                            hintStart = platform::GetTickCount();
                        }
                    }
                } else {
                    if (shell::WidgetState.hover == this) shell::WidgetState.hover = nullptr;
                    HideCommandHint();
                }
            }
            return true;
        case shell::EventLeftDown:
            pressedByMouse = true;
            SetPressed(true);
            shell::WidgetState.hover = this;
            Invalidate();
            return true;
        case shell::EventKeyDown: {
            // Ctrl+E is not taken as the hot key of a button with the letter E and is left for
            // other handling.
            if (event.key == 'E' && (event.shift & shell::CtrlHeld) != 0) break;
            // A caption without a hot key answers "#", which is no key of its own (the key code 35 is End).
            if (hotKey != 0 && hotKey != u'#' && event.key == hotKey) {
                Click(event.shift);
                // The key is cleared so that a later comparison on the same event does not match
                // it again.
                event.key = 0;
                return true;
            }
            if (event.key == 27 && (ordinal == PanelIcon::Back || ordinal == PanelIcon::BackToo)) {
                Click(event.shift);
                event.key = 0;
                return true;
            }
            break;
        }
        case shell::EventRightDown: Invalidate(); break;
        default: break;
    }
    return false;
}

std::u16string TCommButton::BuildHint() const {
    return CommandHint(ordinal, caption, state);
}

// Adds a cost or a reason to the caption. The order of the tests matters: the vehicle and turret
// icons are handled before the disabled state, so their cost shows even when they cannot be used,
// while other disabled icons show the reason in brackets instead of a cost.
std::u16string CommandHint(int32_t ordinal, std::u16string_view caption, const shell::TIconState& state) {
    std::u16string text(caption);
    const FactoryChoiceListsState& lists = FactoryChoiceLists;
    // Turns the one-based choice into the part's index: choice 2 reads the second entry. Without a
    // valid choice it gives 0.
    auto chosenPart = [&](int32_t list) {
        const FactoryChoiceEntries& e = lists.lists[static_cast<size_t>(list)];
        const int32_t k = e.choice - 1;
        return k >= 0 && k < static_cast<int32_t>(e.entries.size()) ? e.entries[static_cast<size_t>(k)].index : 0;
    };
    auto addAfterBreak = [&](const world::MaterialAmounts& cost) {
        const std::u16string line = CostLine(cost);
        text += u"\r";
        // The first two characters of the cost line are dropped because the break added above
        // takes their place; a line no longer than that adds nothing.
        if (line.size() > 2) text += line.substr(2);
    };
    if (ordinal == PanelIcon::ConstructVehicle) {
        addAfterBreak(world::VehicleCost(chosenPart(ChoiceList::Chassis), chosenPart(ChoiceList::Engines),
                                         chosenPart(ChoiceList::Controls), chosenPart(ChoiceList::Weapons)));
        return text;
    }
    if (ordinal == PanelIcon::BuildTurret || ordinal == PanelIcon::BuildTurret2) {
        // A turret is priced as a vehicle with a weapon and 0 for the other three parts.
        addAfterBreak(world::VehicleCost(0, 0, 0, chosenPart(ChoiceList::Weapons)));
        return text;
    }
    if (state.state == shell::IconStateKind::Disabled) return text + u"\r(" + state.extraText + u")";
    world::tmapobject* main = MainSelected();
    const world::tbuilding* selectedBuilding =
        main && main->kind == world::ObjectKind::Building ? static_cast<const world::tbuilding*>(main) : nullptr;
    if (ordinal == PanelIcon::ReplaceBuilding1 || ordinal == PanelIcon::ReplaceBuilding2) {
        if (!main) return text;
        // The kind is looked up by the distance from the first replacement icon, so the two icon
        // numbers must stay adjacent: the second gives 1 and so kind 33.
        const int32_t type =
            world::FindBuildingType(ReplacementKinds[ordinal - PanelIcon::ReplaceBuilding1], main->nation);
        world::MaterialAmounts cost = world::BuildingTypeCost(type);
        // The replaced building's refund is taken off material by material, so the hint shows the
        // net price: 60 cans with a refund of 20 reads as 40.
        const world::CostRefund refund = world::BuildingRefund(main, 0.5);
        cost.cans -= refund.amounts.cans;
        cost.oil -= refund.amounts.oil;
        cost.aldurite -= refund.amounts.aldurite;
        return text + CostLine(cost);
    }
    const int32_t kind = shell::IconToBuildingKind(ordinal, false);
    // The lab modules and factory extensions are build icons too: their kind's cost for the subject's nation.
    if (kind >= 0) {
        const world::tmapobject* subject = InfoSubject();
        // A human inside a building builds for the building's nation.
        if (subject && subject->kind == world::ObjectKind::Human) {
            if (const world::tmapobject* holder = static_cast<const world::tclovek*>(subject)->container.get())
                if (holder->kind == world::ObjectKind::Building) subject = holder;
        }
        const int32_t nation = subject ? subject->nation : 0;
        return text + CostLine(world::BuildingTypeCost(world::FindBuildingType(kind, nation)));
    }
    if ((ordinal == PanelIcon::Upgrade1 || ordinal == PanelIcon::Upgrade2) && selectedBuilding) {
        const size_t type = selectedBuilding->buildingType;
        // An index outside the table or a negative upgrade kind means there is no price to show,
        // and the caption is returned alone.
        if (type < world::DefBuildings.building.size() && world::DefBuildings.building[type].upgradedTo >= 0)
            return text + CostLine(world::BuildingTypeCost(world::FindBuildingType(
                              world::DefBuildings.building[type].upgradedTo, selectedBuilding->nation)));
    }
    return text;
}

// A start time of 0 means that no hint is waiting. It is reset when the hover moves elsewhere and
// when the hint is shown, so one stay on the button shows it once.
void TCommButton::Tick() {
    if (hintStart == 0) return;
    if (shell::WidgetState.hover != this) {
        hintStart = 0;
        return;
    }
    if (platform::GetTickCount() - hintStart > CommandHintDelayMs) {
        hintStart = 0;
        shell::ShowFloatingHint(this, hint);
    }
}

void TCommButton::MouseLeave() {
    HideCommandHint();
    pressed = pressedByMouse = hovered = false;
}

void TCommButton::SetPressed(bool flag) {
    if (pressed == flag) return;
    pressed = flag;
    Invalidate();
}

void TCommButton::Click(int32_t shift) {
    hovered = false;
    const bool cancel = ordinal == PanelIcon::Back || ordinal == PanelIcon::BackToo || ordinal == PanelIcon::Cancel;
    // The sound comes before the state test, so a click on a disabled or marked button is heard
    // although it does nothing more.
    engine::CurrentSoundCalls().Play(cancel ? CancelSound : FunctionSound, false, engine::EffectsVolume, false);
    if (state.state != shell::IconStateKind::Normal || !panel) return;
    HideCommandHint();
    const bool withShift = (shift & shell::ShiftHeld) != 0;
    const int32_t subPanel = shell::CommandIconTable[static_cast<size_t>(index)].subPanel;
    if (subPanel != 0) {
        panel->SetCategory(static_cast<uint8_t>(subPanel));
        // Opening a sub-panel with Shift sets this flag, and while it is set the test further down
        // ignores command clicks without Shift. Sub-panel and back buttons are handled before that
        // test and still work.
        if (withShift) panel->shiftOneShot = true;
        return;
    }
    if (ordinal == PanelIcon::Back || ordinal == PanelIcon::BackToo) {
        panel->Back();
        return;
    }
    if (panel->shiftOneShot && !withShift) return;
    // Passing a copy keeps the button's own key code unchanged, whatever the handler does with its
    // argument.
    int32_t key = keyCode;
    flow::GameKeyDown(key, shift);
    // The requested category is read after the key was handled, so a change made by the command
    // counts; an open sub-panel closes here.
    panel->SetCategory(panel->requestedCategory);
}

// Stores the selection one-based, so no selection (-1) becomes 0. The weapon box and the turret
// box write to the same list, so a choice in one is also the choice of the other.
void FactoryComboChanged(shell::TDXImageComboBox* combo) {
    const int32_t box = combo->statusHint - 1;
    if (box < 0 || box >= FactoryComboCount || !combo->listBox) return;
    FactoryChoiceLists.lists[static_cast<size_t>(ListOfBox(box))].choice = combo->listBox->selection + 1;
    ApplyFactoryChoices();
    CommPanelRefreshRequested = true;
}

}  // namespace ingame
