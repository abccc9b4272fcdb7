// The placeholder picture sets of the default data set: small numbered shapes in every encoding the sprite code
// loads, and their grey palettes.
//
// A set's letter comes from its extension: ".gmx" 'X', ".gmz" 'Z', ".gms" 'S', ".gma" 'A', ".gmq" 'Q', ".gmt" 'T'.
// Every frame is a shape in proportion to the edition's hex cell with its frame number painted in; its hot-spot block
// holds the offsets, then zeros. The palette holds a grey ramp, dark to bright, in each of the seven 24-entry
// recolourable slots (entries 1..168), so that side, skin and hair colours show; the shapes are drawn in slot 1.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/edition.h"

namespace art {

// The frames of a set that no rule gives a count for, and the hot-spot values after the offsets.
inline constexpr int32_t DefaultPlaceholderFrames = 8;
inline constexpr int32_t DefaultPlaceholderHotSpots = 4;

// The set letter of a file name by its extension, or 0 for a name that is no picture set.
char PlaceholderSetLetter(std::string_view fileName);

// The grey-ramp palette (256 5-6-5 words).
const std::vector<uint16_t>& PlaceholderPalette();

// The set file of `frames` frames (1..32,767) for the edition.
std::vector<uint8_t> PlaceholderSetBytes(char letter, int32_t frames, int32_t hotSpots, core::EditionKind edition);
// The same with the hot-spot values after each frame's offsets given.
std::vector<uint8_t> PlaceholderSetBytes(char letter, int32_t frames, const std::vector<int16_t>& hotSpots,
                                         core::EditionKind edition);

// The set named `stem` (its name in the pack without the extension): drawn by its family
// (tools/art/art_sprite_pictures.h) where it has one, else the placeholder set.
std::vector<uint8_t> SpriteSetBytes(std::string_view stem, char letter, int32_t frames,
                                    const std::vector<int16_t>& hotSpots, core::EditionKind edition);

}  // namespace art
