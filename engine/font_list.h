// The fonts of the program: the font list (every entry of the game pack's folder "fonts", loaded when first asked
// for), the five fixed fonts loaded at start-up (the first is every surface's default font), and the fonts and
// colours of the named interface colours.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TDXFont;

// One named interface colour: a colour 0xRRGGBB and a font name for each look (0 "Alien", 1 "Amer", 2 "Rus",
// 3 "Arab").
struct TColorParam {
    std::array<int32_t, 4> colours{};
    std::array<std::string, 4> fontNames;
};

// The interface colour table's record of a colour name, or none when the table has no such colour. The shell
// installs it; none installed: no colour is known. Returns the previous hook.
using ColorLookupHook = std::function<std::optional<TColorParam>(std::string_view colourName)>;
ColorLookupHook SetColorLookupHook(ColorLookupHook hook);

// The colour names of the current look's template elements that draw text (kinds ButtonFlow, Button, Checkbox and
// Text). The shell installs it; none installed: there are none. Returns the previous hook.
using TemplateColorNamesHook = std::function<std::vector<std::string>()>;
TemplateColorNamesHook SetTemplateColorNamesHook(TemplateColorNamesHook hook);

// The five fixed fonts, as pack names.
inline constexpr std::array<std::string_view, 5> FixedFontFiles = {"fonts\\tahoma_bold_10", "fonts\\tahoma_bold_11",
                                                                   "fonts\\tahoma_bold_12", "fonts\\tahoma_bold_13",
                                                                   "fonts\\tahoma_bold_20"};
// The font of a colour whose font name is empty, and GetColorFontName's default.
inline constexpr std::string_view DefaultColorFontName = "tahoma_bold_10";
inline constexpr std::string_view DefaultListedFontName = "ADMUI3Lg10x10";
// ListUsedFonts' list in the program folder, and the development folders it copies the fonts between.
inline constexpr std::string_view UsedFontsFileName = "Pouzite fonty.txt";
inline constexpr std::string_view DevFontFolder = "R:\\Gamedata\\fonts\\";
inline constexpr std::string_view DevUsedFontFolder = "R:\\Gamedata\\fonts\\pouzite\\";

// Start-up step: the font list from the game pack's folder "fonts" (none while the data packs are not open), then
// the five fixed fonts; a missing one raises "Cannot load " + its name.
void StartFontUnit();
// Frees the fonts and empties the font list; surfaces keep no font after it.
void EndFontUnit();

// The font list: names as the pack lists them, in its order. Names are looked up without regard to case.
void SetFontList(std::vector<std::string> names);
std::vector<std::string> FontListNames();

// The fixed font i (0..4), none before start-up.
TDXFont* FixedFont(size_t index);
// The first fixed font, which every new surface takes; none before start-up.
TDXFont* DefaultFont();

// The font and colour of a named interface colour for the current InterfaceIndex: index 0 takes the first column,
// an index s >= 1 the column 1 + (s - 1) mod 3. An empty colour name means "Button text", an empty font name
// "tahoma_bold_10"; the font is the font-list entry of that name (the first entry when the name is not listed),
// loaded from "fonts\" + its name on first use. An unknown colour raises "Unknown color: " + the name in double
// quotes; an empty font list raises "The font list is empty".
TDXFont* GetColorFont(std::string_view colourName, int32_t& colour);
// The font-list name that the named colour uses in column `index` (0..3): "ADMUI3Lg10x10" when the colour is unknown
// or gives none; the listed entry's name, or the first entry's when the name is not listed (the name itself while
// the list is empty).
std::string GetColorFontName(std::string_view colourName, int32_t index);

// Development: collects the fonts that the current look's text template elements use in any look, adds the five
// fixed fonts, writes the names one per line to "Pouzite fonty.txt" in the program folder and copies each font from
// "R:\Gamedata\fonts\" to "R:\Gamedata\fonts\pouzite\". Fonts that cannot be copied are named in one error after
// the others are copied.
void ListUsedFonts();

}  // namespace engine
