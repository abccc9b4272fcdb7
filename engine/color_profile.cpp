/*
 * Recolours 512-entry palettes by rules read from text. Registering a palette stores its keys and
 * a base copy, loads entries 0..255 into unrounded working channels, then runs the global rules
 * and after them the mission rules. A command changes the working channels and writes the palette
 * entry from them, so later commands build on earlier ones; the fog half is rebuilt last. Loading
 * profiles only replaces the rules: palettes registered before that change when
 * ApplyPaletteProfile runs for them. Registrations and profiles sit in one shared state that has
 * no lock of its own.
 */
#include "engine/color_profile.h"

#include <algorithm>
#include <cstring>

#include "core/keyword_reader.h"
#include "core/obj_log.h"
#include "core/text_sources.h"
#include "engine/pixel_format.h"
#include "platform/rounding.h"

namespace engine {
namespace {

enum ConditionCode : int32_t {
    CondAlways = 0,
    CondType = 1,
    CondSubtype = 2,
    CondIndex = 3,
    CondInident = 4,
    CondIdent = 5
};
enum CommandCode : int32_t {
    CmdNothing = 0,
    CmdRgb = 21,
    CmdAll = 22,
    CmdHue = 23,
    CmdSat = 24,
    CmdAdd = 25,
    CmdContr = 26
};

struct ProfileState {
    std::vector<TPaletteRegistration> registrations;
    TColorProfile global;
    TColorProfile mission;
};

// Never destroyed: palettes that statics own (the asset tables) unregister when those statics go at the program's
// end, in whatever order.
ProfileState& TheProfileState() {
    static ProfileState& state = *new ProfileState;
    return state;
}

int32_t ConditionCodeOf(std::string_view word) {
    if (word == "type") return CondType;
    if (word == "subtype") return CondSubtype;
    if (word == "index") return CondIndex;
    if (word == "inident") return CondInident;
    if (word == "ident") return CondIdent;
    return CondAlways;
}

int32_t CommandCodeOf(std::string_view word) {
    if (word == "rgb") return CmdRgb;
    if (word == "all") return CmdAll;
    if (word == "hue") return CmdHue;
    if (word == "sat") return CmdSat;
    if (word == "add") return CmdAdd;
    if (word == "contr") return CmdContr;
    return CmdNothing;
}

// Repeated "not" words set the same flag, so two of them still negate. An unknown word reads no
// argument and gives a condition that holds, or one that never holds after "not".
TColorCondition ReadCondition(core::tsoubor& file) {
    TColorCondition condition;
    std::string word = core::ReadToken(file);
    while (word == "not") {
        condition.negated = true;
        word = core::ReadToken(file);
    }
    condition.code = ConditionCodeOf(word);
    switch (condition.code) {
        case CondType: condition.number = PaletteKindOfWord(core::ReadToken(file)); break;
        case CondSubtype:
        case CondIndex: condition.number = core::ReadInt(file); break;
        case CondInident:
        case CondIdent: condition.text = core::ReadToken(file); break;
        default: break;
    }
    return condition;
}

// Each command must read exactly its own arguments, as one token too many would swallow the next
// "!" or "?". An unknown command reads only its word and is stored with code 0, which ApplyCommand
// ignores.
TColorCommand ReadCommand(core::tsoubor& file) {
    TColorCommand command;
    command.code = CommandCodeOf(core::ReadToken(file));
    switch (command.code) {
        case CmdRgb:
            for (int32_t& v : command.values) v = core::ReadInt(file);
            break;
        case CmdAdd:
            command.values[0] = core::ReadInt(file);
            command.values[1] = core::ReadHex(file);
            break;
        case CmdAll:
        case CmdHue:
        case CmdSat:
        case CmdContr: command.values[0] = core::ReadInt(file); break;
        default: break;
    }
    return command;
}

bool Holds(const TColorCondition& condition, const TPaletteRegistration& r) {
    bool holds = true;
    switch (condition.code) {
        case CondType: holds = r.kind == condition.number; break;
        case CondSubtype: holds = r.subKind == condition.number; break;
        case CondIndex: holds = r.index == condition.number; break;
        case CondInident: holds = r.name.find(condition.text) != std::string::npos; break;
        // Registered names are cut to PaletteNameLength, so a longer text can never be equal.
        case CondIdent: holds = r.name == condition.text; break;
        default: break;
    }
    return holds != condition.negated;
}

// A working channel rounded and reduced to a byte (modulo 256).
uint8_t ChannelByte(double channel) {
    // Nothing is clamped here: 300.0 gives 44 and -1.0 gives 255.
    return static_cast<uint8_t>(static_cast<uint32_t>(platform::RoundHalfEven32(channel)));
}

void SetWorkingFromPalette(TPaletteRegistration& r) {
    for (int i = 0; i < 256; ++i) {
        uint8_t red, green, blue;
        PixelToRGB(r.palette[i], red, green, blue);
        r.working[i] = {double(red), double(green), double(blue)};
    }
}

// One command on every working colour of the registration, and the palette entry from the new colour.
void ApplyCommand(const TColorCommand& command, TPaletteRegistration& r) {
    if (command.code == CmdNothing) return;
    for (int i = 0; i < 256; ++i) {
        std::array<double, 3>& c = r.working[i];
        switch (command.code) {
            case CmdRgb:
                // A percentage for each channel: 201 at 50 becomes 100.5, and the half is kept for
                // the next command.
                for (int k = 0; k < 3; ++k) c[k] = c[k] * command.values[k] / 100.0;
                break;
            case CmdAll:
                for (double& channel : c) channel = channel * command.values[0] / 100.0;
                break;
            case CmdAdd: {
                int32_t n = command.values[0];
                uint8_t mix[3];
                ColorRefToRGB(static_cast<uint32_t>(command.values[1]), mix[0], mix[1], mix[2]);
                // Blends n percent of the given colour with 100 - n percent of the channel: n 25,
                // mix 200 and channel 100 give 50 + 75 = 125. The 64-bit difference cannot
                // overflow for an extreme n.
                for (int k = 0; k < 3; ++k) c[k] = double(n) * mix[k] / 100.0 + double(100 - int64_t(n)) * c[k] / 100.0;
                break;
            }
            case CmdHue:
            case CmdSat: {
                uint16_t hue, saturation, value;
                // The conversion takes whole bytes, so fractions left by earlier commands are lost
                // here.
                RGBToHSV(ChannelByte(c[0]), ChannelByte(c[1]), ChannelByte(c[2]), hue, saturation, value);
                int32_t n = command.values[0];
                // Adding 360 keeps the sum from going negative for n down to -360: hue 10 with n
                // -30 gives 340, hue 350 with n 30 gives 20.
                if (command.code == CmdHue) {
                    // 16-bit arithmetic, as the hue word wraps.
                    hue = static_cast<uint16_t>(static_cast<uint16_t>(uint32_t(hue) + 360u + uint32_t(n)) % 360);
                } else if (n < 0) {
                    saturation = 0;
                } else {
                    // A percentage capped at 100: saturation 80 with n 150 gives 120, stored as
                    // 100.
                    int32_t s = platform::RoundHalfEven32(double(n) * saturation / 100.0);
                    saturation = static_cast<uint16_t>(std::min(s, 100));
                }
                uint8_t red, green, blue;
                HSVToRGB(hue, saturation, value, red, green, blue);
                c = {double(red), double(green), double(blue)};
                r.palette[i] = RGBToPixel(red, green, blue);
                // The entry is already written from whole bytes, so this goes to the next colour
                // and passes over the RealRGBToPixel step after the switch.
                continue;
            }
            // Stretches the distance from 128 to n percent: channel 200 with n 150 gives 72 x 1.5
            // + 128 = 236. The clamp makes the byte casts below exact.
            case CmdContr: {
                for (double& channel : c) {
                    double rounded = platform::RoundHalfEven32(channel);
                    int32_t v = platform::RoundHalfEven32((rounded - 128.0) / 100.0 * command.values[0] + 128.0);
                    channel = std::clamp(v, 0, 255);
                }
                r.palette[i] = RGBToPixel(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
                continue;
            }
            default: break;
        }
        r.palette[i] = RealRGBToPixel(c[0], c[1], c[2]);
    }
}

// A rule without conditions applies to every palette. Conditions test only the registration's
// keys, never its colours, so an earlier rule cannot change whether a later one applies.
void ApplyProfile(const TColorProfile& profile, TPaletteRegistration& r) {
    for (const TColorRule& rule : profile) {
        if (rule.commands.empty()) continue;
        bool all = std::all_of(rule.conditions.begin(), rule.conditions.end(),
                               [&](const TColorCondition& c) { return Holds(c, r); });
        if (!all) continue;
        for (const TColorCommand& command : rule.commands) ApplyCommand(command, r);
    }
}

// Expects working colours fresh from the base. The mission rules act on the result of the global
// ones, and the fog must come last because it is computed from the final entries 0..255.
void ApplyProfiles(TPaletteRegistration& r) {
    ApplyProfile(TheProfileState().global, r);
    ApplyProfile(TheProfileState().mission, r);
    MakeFogPalette(r.palette);
}

// Palette and working colours are reset together; otherwise the next command would start from
// colours that the palette no longer shows.
void ResetFromBase(TPaletteRegistration& r) {
    std::copy(r.base.begin(), r.base.end(), r.palette);
    SetWorkingFromPalette(r);
}

}  // namespace

// The kind is the word's position plus 1, so "tree" at position 2 gives 3. The order of the words
// must therefore follow PaletteKind.
int32_t PaletteKindOfWord(std::string_view word) {
    static constexpr std::string_view kinds[] = {"terrain", "grass", "tree",    "single_tree",
                                                 "boulder", "human", "vehicle", "building"};
    for (int32_t k = 0; k < 8; ++k)
        if (word == kinds[k]) return k + 1;
    return 0;
}

TColorProfile ReadColorProfile(std::string_view name) {
    TColorProfile profile;
    core::EntryBytes bytes = core::ReadGamePakEntry(name);
    if (!bytes) return profile;
    core::tsoubor file;
    core::OpenTextData(file, std::move(*bytes));
    for (;;) {
        std::string token = core::ReadToken(file);
        // A file that ends before "begin" gives an empty profile, without even the first open
        // rule.
        if (core::IsEndMark(token)) return profile;
        if (token == "begin") break;
    }
    // This first rule makes back() valid for a "?" or "!" that comes before any "new". It may stay
    // without commands, and ApplyProfile then skips it.
    profile.emplace_back();
    for (;;) {
        std::string token = core::ReadToken(file);
        if (core::IsEndMark(token) || token == "end") break;
        if (token == "new")
            profile.emplace_back();
        else if (token == "?")
            profile.back().conditions.push_back(ReadCondition(file));
        else if (token == "!")
            profile.back().commands.push_back(ReadCommand(file));
    }
    core::CloseTextFile(file);
    return profile;
}

// The palette must have 512 readable and writable entries. A repeated call takes the palette's
// present content as the new base, replacing the one stored before.
void RegisterPalette(uint16_t* palette, int32_t kind, int32_t subKind, std::string_view name, int32_t index) {
    if (!palette) return;
    std::vector<TPaletteRegistration>& list = TheProfileState().registrations;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.palette == palette; });
    TPaletteRegistration& r = found != list.end() ? *found : list.emplace_back();
    r.palette = palette;
    r.kind = kind;
    r.subKind = subKind;
    r.index = index;
    r.name = std::string(name.substr(0, PaletteNameLength));
    std::copy(palette, palette + 512, r.base.begin());
    SetWorkingFromPalette(r);
    ApplyProfiles(r);
}

// The registration goes before the memory does, so the list never keeps a pointer to the freed
// palette. Later registrations move down, which changes their index for ApplyPaletteProfile.
void UnregisterPalette(uint16_t*& palette) {
    std::vector<TPaletteRegistration>& list = TheProfileState().registrations;
    std::erase_if(list, [&](const auto& r) { return r.palette == palette; });
    delete[] palette;
    palette = nullptr;
}

// The reset keeps commands from piling up: without it, "all 50" applied a second time would leave
// a quarter of the brightness.
void ApplyPaletteProfile(int32_t listIndex) {
    std::vector<TPaletteRegistration>& list = TheProfileState().registrations;
    if (listIndex < 0 || size_t(listIndex) >= list.size()) throw core::EListError(listIndex);
    ResetFromBase(list[size_t(listIndex)]);
    ApplyProfiles(list[size_t(listIndex)]);
}

// All 512 entries come back from the base, so the fog half is also as it was registered, not
// recomputed.
void RestorePaletteProfile(uint16_t* palette) {
    for (TPaletteRegistration& r : TheProfileState().registrations)
        if (r.palette == palette && palette) ResetFromBase(r);
}

// Both files are read before either profile is replaced, so an error raised while reading leaves
// the old pair in force.
void LoadColorProfiles(std::string_view missionProfileName) {
    TColorProfile global = ReadColorProfile(GlobalColorProfileName);
    TColorProfile mission = ReadColorProfile(missionProfileName);
    TheProfileState().global = std::move(global);
    TheProfileState().mission = std::move(mission);
}

// Palettes already recoloured keep their colours until they are reset or applied again.
void FreeColorProfiles() {
    TheProfileState().global.clear();
    TheProfileState().mission.clear();
}

// Registering or unregistering can move the elements, so references to single registrations should
// not be kept across those calls.
const std::vector<TPaletteRegistration>& RegisteredPalettes() {
    return TheProfileState().registrations;
}
const TColorProfile& GlobalColorProfile() {
    return TheProfileState().global;
}
const TColorProfile& MissionColorProfile() {
    return TheProfileState().mission;
}

// For (200, 100, 50) grey is 1350 / 10 = 135, giving (95, 70, 57). White gives 85 + 63 = 148, so
// no channel can overflow.
uint16_t FogPixel(uint16_t pixel) {
    uint8_t r, g, b;
    PixelToRGB(pixel, r, g, b);
    uint8_t grey = static_cast<uint8_t>((4 * r + 5 * g + b) / 10);
    return RGBToPixel(uint8_t(grey / 3 + r / 4), uint8_t(grey / 3 + g / 4), uint8_t(grey / 3 + b / 4));
}

void MakeFogPalette(uint16_t* palette) {
    if (!palette) return;
    for (int i = 0; i < 256; ++i) palette[256 + i] = FogPixel(palette[i]);
}

// The source entry is read before it is overwritten, so a second call would start from the red
// shades. The green half takes the place of the fog, and MakeFogPalette would overwrite it.
void MakeRedGreenPalettes(uint16_t* palette) {
    if (!palette) return;
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        PixelToRGB(palette[i], r, g, b);
        uint8_t a = static_cast<uint8_t>((r + g + b) / 3);
        palette[256 + i] = RGBToPixel(0, a, 0);
        palette[i] = RGBToPixel(a, 0, 0);
    }
}

// UnregisterPalette still frees a palette forgotten here, since its delete does not depend on
// finding a registration.
void ResetColorProfiles() {
    TheProfileState().registrations.clear();
    FreeColorProfiles();
}

}  // namespace engine
