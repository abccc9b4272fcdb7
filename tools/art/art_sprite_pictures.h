// The drawn pictures of the default data set's picture sets: humans, vehicles, their weapons, buildings, trees and
// boulders, crates and the effects, each kind by its own shape, drawn in the colours of the sprite palette
// (PlaceholderPalette): the side colour in slot 1, skin in slot 2, hair in slot 3, the fixed colours after the slots.
//
// A set's family comes from its name (without extension, "_small" taken out); its frames follow the order the
// sprite makers read them in:
//   people\NN_CCCg            a body: per direction (6) the class's frames, each in the pose the sprite code
//                             shows it for (tools/art/art_human_poses.h); a figure with its class's gear
//   people\NN_CCCg-fal        the fallen body: per direction 12 frames of falling to the ground
//   people\?-*head            a head: per direction 6 standing frames, then 36 lying
//   people\*-box?             the carried material: 18 frames per direction
//   vehicles\p-NN_CC          a chassis: 36 level directions, 18 tilted up, 18 tilted down
//   vehicles\c-NN_CC-rid      the rider: its seated figure, 89 frames per direction, then 36 at rest and 36 firing
//   vehicles\NN_WW            a weapon's turret: its directions, tilted and firing variants in runs of 36
//   buildings\...\b-NN_KIND_L a building's body (and shadow) at level L
//   buildings\place\*         the placement picture: the building with the arrow of its front, per direction
//   enviroment\*-NAME         a tree or boulder by its name
//   misc\box?                 a crate: 4 variants of 5 sizes
//   efects\explosions\*, efects\flash\*, efects\ohen\*  an explosion, muzzle flash, fire
//   the marks and small effects of tools/art/art_mark_pictures.h
// Other sets are no drawn family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edition.h"
#include "tools/art/art_tga.h"

namespace art {

// The colour of step 0 (dark) .. 23 (bright) of ramp slot 1..7 of the sprite palette.
RgbaPixel SlotShade(int32_t slot, int32_t step);

// The fixed colours of the sprite palette, in its entries after the ramp slots.
enum class Fixed : int32_t {
    Black,
    Steel,
    SteelLight,
    Gunmetal,
    Wood,
    WoodDark,
    Leaf,
    LeafDark,
    LeafLight,
    Bark,
    BarkLight,
    Stone,
    StoneDark,
    StoneLight,
    Flame,
    FlameYellow,
    Ember,
    Smoke,
    Glass,
    Laser,
    Oil,
    Aldurium,
    Cans,
    Count
};
RgbaPixel FixedColour(Fixed colour);
// The palette entry of the first fixed colour.
inline constexpr int32_t FirstFixedEntry = 170;

// A drawn set's frame geometry: every frame of a set has one size and offset.
struct SpriteGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
};

// The family a set's name belongs to, or "" for a set that is drawn as no family.
std::string SpriteFamilyOf(std::string_view stem);

// The geometry of a drawn set's frames in the edition; nullopt for a set of no family.
std::optional<SpriteGeometry> SpriteGeometryOf(std::string_view stem, core::EditionKind edition);

// Every frame of a set of `frames` frames, for its letter ('S' draws the shadow of the shape, 'A' blends with alpha,
// 'Z', 'Q' and 'X' draw palette colours); nullopt for a set of no family or a letter it is not drawn in.
std::optional<std::vector<RgbaImage>> DrawSpriteSet(std::string_view stem, char letter, int32_t frames,
                                                    core::EditionKind edition);

// The hot-spot values of frame n (0-based) of a drawn set of `frames` frames whose frames carry `hotSpots`: a human
// body's head point (the first after the offsets) and its aim and flash points (the second and third) move with the
// frame's pose, lower kneeling and down at the front of the body lying; other sets keep the values as given.
std::vector<int16_t> SpriteFrameHotSpots(std::string_view stem, int32_t n, int32_t frames,
                                         const std::vector<int16_t>& hotSpots);

}  // namespace art
