/*
 * Owns the fonts of the program in one state object: the five fixed fonts, loaded at start-up, and
 * the listed fonts, loaded on first use. Colour names reach a font through the installed lookup
 * hook, which gives a font name that is then searched in the list. Callers get plain pointers
 * while ownership stays here, so replacing the list or ending the unit invalidates them.
 * ListUsedFonts resolves names the same way, but without loading any font.
 */
#include "engine/font_list.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/surf.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace engine {

namespace {

struct FontListEntry {
    std::string name;
    std::unique_ptr<TDXFont> font;  // none until first asked for
};

struct FontUnitState {
    std::vector<FontListEntry> list;
    std::array<std::unique_ptr<TDXFont>, FixedFontFiles.size()> fixed;
    ColorLookupHook colourLookup;
    TemplateColorNamesHook templateColourNames;
};

// Built on the first call, so a hook can be installed before StartFontUnit has run.
FontUnitState& Fonts() {
    static FontUnitState state;
    return state;
}

// The index of the listed font of that name, or -1.
int64_t FindListedFont(std::string_view name) {
    const std::vector<FontListEntry>& list = Fonts().list;
    for (size_t i = 0; i < list.size(); ++i)
        if (platform::EqualsFolded(list[i].name, name)) return static_cast<int64_t>(i);
    return -1;
}

// The column of the colour table for an interface index.
size_t ColourColumn(int32_t index) {
    // The first look has column 0 to itself and higher indices cycle through columns 1 to 3: index
    // 3 gives 3, index 4 gives 1 and index 5 gives 2.
    return index <= 0 ? 0 : 1 + static_cast<size_t>((index - 1) % 3);
}

// Keeps the first spelling of a name and the order in which names arrive.
void AddUsedFont(std::vector<std::string>& names, std::string name) {
    for (const std::string& known : names)
        if (platform::EqualsFolded(known, name)) return;
    names.push_back(std::move(name));
}

}  // namespace

ColorLookupHook SetColorLookupHook(ColorLookupHook hook) {
    return std::exchange(Fonts().colourLookup, std::move(hook));
}

TemplateColorNamesHook SetTemplateColorNamesHook(TemplateColorNamesHook hook) {
    return std::exchange(Fonts().templateColourNames, std::move(hook));
}

void SetFontList(std::vector<std::string> names) {
    std::vector<FontListEntry>& list = Fonts().list;
    // Destroys the fonts already loaded through the list, so pointers that GetColorFont returned
    // earlier must not be used afterwards.
    list.clear();
    for (std::string& name : names) list.push_back({std::move(name), nullptr});
}

std::vector<std::string> FontListNames() {
    std::vector<std::string> names;
    for (const FontListEntry& entry : Fonts().list) names.push_back(entry.name);
    return names;
}

void StartFontUnit() {
    std::vector<std::string> names;
    if (core::DataPaksOpen()) {
        const core::TFileList files = core::ListPakFiles(core::GamePak(), "fonts", "*");
        for (size_t i = 0; i < files.Count(); ++i) names.push_back(files.Get(i).name);
    }
    SetFontList(std::move(names));
    for (size_t i = 0; i < FixedFontFiles.size(); ++i) Fonts().fixed[i] = std::make_unique<TDXFont>(FixedFontFiles[i]);
    // In StartEngine the fonts come up before the blank surface is made, so there may be none yet.
    // One that already exists gets the new default font here.
    if (BlankSurf) BlankSurf->font = DefaultFont();
}

void EndFontUnit() {
    // The surfaces hold plain pointers, so these are cleared before the fonts they point to are
    // destroyed.
    for (TSurf* surface : GlobalSurfaceList) surface->font = nullptr;
    Fonts().list.clear();
    for (auto& font : Fonts().fixed) font.reset();
}

TDXFont* FixedFont(size_t index) {
    return index < FixedFontFiles.size() ? Fonts().fixed[index].get() : nullptr;
}

TDXFont* DefaultFont() {
    return FixedFont(0);
}

TDXFont* GetColorFont(std::string_view colourName, int32_t& colour) {
    const std::string name(colourName.empty() ? std::string_view("Button text") : colourName);
    std::optional<TColorParam> param;
    if (Fonts().colourLookup) param = Fonts().colourLookup(name);
    if (!param) throw platform::Error("Unknown color: \"" + name + "\"");
    const size_t column = ColourColumn(InterfaceIndex);
    // The colour is written before the font is looked up, so the caller's variable has changed
    // even when an empty list or a failed load raises an error.
    colour = param->colours[column];
    std::string fontName = param->fontNames[column];
    if (fontName.empty()) fontName = DefaultColorFontName;

    std::vector<FontListEntry>& list = Fonts().list;
    if (list.empty()) throw platform::Error("The font list is empty");
    const int64_t found = FindListedFont(fontName);
    FontListEntry& entry = list[found < 0 ? 0 : static_cast<size_t>(found)];
    // The entry takes the font only once it is fully built. If loading throws, the entry stays
    // empty and the next request tries again.
    if (!entry.font) entry.font = std::make_unique<TDXFont>("fonts\\" + entry.name);
    return entry.font.get();
}

// Unlike GetColorFont, this takes the column directly instead of InterfaceIndex, and an unknown
// colour or a column outside 0..3 falls back to the default name instead of raising an error.
std::string GetColorFontName(std::string_view colourName, int32_t index) {
    std::string fontName;
    if (Fonts().colourLookup && index >= 0 && index < 4) {
        if (std::optional<TColorParam> param = Fonts().colourLookup(colourName))
            fontName = param->fontNames[static_cast<size_t>(index)];
    }
    if (fontName.empty()) fontName = DefaultListedFontName;
    const std::vector<FontListEntry>& list = Fonts().list;
    if (list.empty()) return fontName;
    const int64_t found = FindListedFont(fontName);
    return list[found < 0 ? 0 : static_cast<size_t>(found)].name;
}

void ListUsedFonts() {
    std::vector<std::string> used;
    if (Fonts().templateColourNames) {
        // Goes through all four columns, so the result does not depend on the current interface
        // index.
        for (const std::string& colourName : Fonts().templateColourNames())
            for (int32_t index = 0; index < 4; ++index) AddUsedFont(used, GetColorFontName(colourName, index));
    }
    // Cuts off the folder to match the bare names of the list: "fonts\tahoma_bold_10" becomes
    // "tahoma_bold_10".
    for (std::string_view file : FixedFontFiles) AddUsedFont(used, std::string(file.substr(file.find('\\') + 1)));

    std::string listing;
    for (const std::string& name : used) listing += name + "\r\n";
    // The listing is written before any copying, so it names every used font even when some cannot
    // be copied.
    platform::WriteFileAtomic(platform::ResolveForCreate(UsedFontsFileName),
                              std::span(reinterpret_cast<const uint8_t*>(listing.data()), listing.size()));

    std::string missing;
    const std::filesystem::path target = platform::CreateFolders(DevUsedFontFolder);
    for (const std::string& name : used) {
        const std::optional<std::filesystem::path> source =
            platform::ResolveExisting(std::string(DevFontFolder) + name);
        // A font that is not found as a regular file is only noted, so that the remaining ones are
        // still copied; the error after the loop names them together.
        if (!source || !std::filesystem::is_regular_file(*source)) {
            missing += (missing.empty() ? "" : ", ") + name;
            continue;
        }
        platform::WriteFileAtomic(target / source->filename(), platform::ReadFileBytes(*source));
    }
    if (!missing.empty()) throw platform::Error("Cannot copy from " + std::string(DevFontFolder) + ": " + missing);
}

}  // namespace engine
