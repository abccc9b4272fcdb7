// The command icons and the object categories: which commands the command panel offers for a kind of object, where
// their buttons lie, what each researches and which building it places.
//
// The icon table holds one entry for each of the 239 command icons, in a fixed order (the searches by name and for
// the icon that opens a sub-panel take the first match); the button layout file fills in the buttons. The category
// tree holds the kinds of object and the icon groups (the sub-panels), each with the icons that it and every
// category below it offer and the icons that it alone offers.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace world {
struct tmapobject;
}

namespace shell {

inline constexpr int32_t CommandIconCount = 239;
inline constexpr int32_t ObjectCategoryCount = 68;
// Technologies 1..72 each have their research icon.
inline constexpr int32_t ResearchTechnologyCount = 72;
// The root of the category tree (the letter "E"), its own parent.
inline constexpr uint8_t RootCategory = 69;

inline constexpr std::string_view ButtonsFileName = "Interface\\Buttons.txt";

// A set of icon ordinals.
using IconSet = std::bitset<240>;

struct IconStateKind {
    enum : uint8_t { Hidden = 0, Normal = 1, Disabled = 2, Marked = 3 };
};

struct TIconState {
    uint8_t state = IconStateKind::Hidden;
    // The reason shown in parentheses in the hint of a disabled icon.
    std::u16string extraText;
    // Non-zero shows the button pressed.
    uint8_t value = 0;
};

struct TCommandIcon {
    uint8_t ordinal = 0;
    // The technology a research icon researches (1..72); 0 for the others.
    int32_t technology = 0;
    std::string_view name;
    TIconState state;
    // The button in a design grid of cells 36 pixels square; width 0 while the entry has no button, 18 for a
    // half-width one.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The icon group a click opens; 0 none.
    int32_t subPanel = 0;
    // The text number of the caption and hint; 0 none.
    int32_t text = 0;
    // Research icons: the text a disabled icon's hint quotes when this technology is what it still needs; 0 none.
    int32_t secondText = 0;
    // The row of the icon in the button pictures.
    int32_t pictureNumber = 0;
};

struct TObjectCategory {
    uint8_t id = 0;
    // Also the file name of a building's face picture.
    std::string_view name;
    uint8_t parent = 0;
    // Offered by this category and every category below it.
    IconSet inheritedIcons;
    // Offered by this category alone.
    IconSet ownIcons;
};

// The icon table: its entries' layout and states change, the rest is constant. All states are zero and no entry has
// a button at start.
extern std::array<TCommandIcon, CommandIconCount> CommandIconTable;
// The category tree, root first.
extern const std::array<TObjectCategory, ObjectCategoryCount> ObjectCategoryTable;
// Technology t (0..72) to the ordinal of its research icon; entry 0 holds 0. Made from the technology column.
extern const std::array<uint8_t, ResearchTechnologyCount + 1> ResearchIconTable;

// Index of the entry with the ordinal; -1 when none.
int32_t FindIcon(int32_t ordinal);
// Index of the first entry whose name equals `name` with ASCII letters folded; -1 when none.
int32_t FindIconByName(std::string_view name);
// The technology of the icon; 0 for an ordinal the table does not hold.
int32_t GetIconTech(int32_t ordinal);
// The research icon of a technology; 0 for one outside 0..72.
uint8_t ResearchSlotIcon(int32_t technology);

// state := 1 when the flag is set, else 0; value := 0. The extra text stays.
void MakeIconState(bool flag, TIconState& state);
// state := 1 when the flag is set, else 0; value := `value`. The extra text stays.
void MakeIconStateValue(bool flag, uint8_t value, TIconState& state);
// state := 1 when the masks have a bit in common, else 0. Value and extra text stay.
void MakeIconStateMask(uint32_t a, uint32_t b, TIconState& state);

// The building KIND that a build icon places; for any other ordinal -1, or, with `must`, the error
// "Icon IT_xxx is not building".
int32_t IconToBuildingKind(int32_t ordinal, bool must);

// Row of the category with the id; -1 when none.
int32_t FindCategory(int32_t id);
// Whether category a is b or lies below it; false when a is the root, and for an id the tree does not hold.
bool CategoryIsA(int32_t a, int32_t b);
// The icons the category offers: its own icons and the inherited icons of itself, its ancestors and the root (for
// the root its inherited icons alone). Empty for an id the tree does not hold.
IconSet GetCategoryIcons(int32_t id);
// The category of a kind of object. `humanClass` is the class number of the rules (1..21), whose rows the table
// names: the sniper, the bazooker ("zzz"), the desert warrior ("Noble") and the apeman engineer have categories of
// their own, every other class past the first four is a plain "Human".
uint8_t ObjectCategory(bool vehicle, bool human, bool building, int32_t buildingKind, int32_t humanClass);
// The category of a game object: 0 for none; a human by its class, a vehicle 9, a building by its type's KIND;
// 0 for any other kind.
uint8_t GetObjectCategory(const world::tmapobject* object);

// Reads the button layout file of the game pack into the icon table, over what is there: each line holds the cell
// position p (1 at the top left, three cells a row), the half flag h (0 a whole cell, 1 its left and 2 its right
// half), the picture number and, to the end of the line, the name of the icon (the first entry of that name, without
// regard to case; a name that matches none is passed over). The entry gets its button and state 1. A line whose
// first three fields are not decimal integers raises "Interface\Buttons.txt, line n: expected ...", and reading
// stops there; blank lines are passed over. A missing file raises the text driver's input-output error 5.
void LoadButtonLayout();

// Puts the icon table back as it is at start: no buttons, all states zero (tests).
void ResetCommandIcons();

}  // namespace shell
