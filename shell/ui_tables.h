// The interface's two data tables: the UI parameter table (a named rectangle for every control, one per interface
// look and screen size) and the UI colour table (named colours and their font names per side look), read from the
// game pack at start-up and looked up by name without regard to case.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/font_list.h"

namespace shell {

inline constexpr std::string_view UIParamsFileName = "Interface\\ui.txt";
inline constexpr std::string_view UIColorsFileName = "Interface\\UIColors.txt";
// The lines of four integers that open the colour file, skipped.
inline constexpr int UIColorsLeadingLines = 256;

// Entries by interface index (0 "Alien", 1 + side + 3 x size).
inline constexpr int UIParamEntries = 10;

struct UIParamEntry {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t given = 0;  // 1 when the file named this index
};

struct UIParam {
    int32_t count = 0;  // the number of entries the file gives
    std::array<UIParamEntry, UIParamEntries> entries{};
};

// Reads "Interface\ui.txt" of the game pack. A record is allocated once per name and keeps its address for the rest
// of the run: reading again overwrites it in place. A line that does not hold the numbers it must raises an error
// naming the file and the line; a missing file, the text driver's input-output error 5.
void LoadUIParams();
// Raises `Unknown UI parameter "name"` for a name the table lacks.
UIParam& GetUIParam(std::string_view name);

// Reads "Interface\UIColors.txt" of the game pack (errors as for LoadUIParams) and installs the fonts' colour lookup
// over the table.
void LoadUIColors();
// The colour of the name in the current look: the "Alien" colour for interface index 0, else the colour of side
// (index - 1) mod 3. Raises `Unknown color: "name"` for a name the table lacks.
int32_t GetUIColor(std::string_view name);
// The record of the name, or none.
const engine::TColorParam* FindUIColor(std::string_view name);

// Empties both tables (tests).
void ResetUITables();

}  // namespace shell
