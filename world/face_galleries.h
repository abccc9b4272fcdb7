// The face galleries a human's portrait can be copied from, kept once read, and the set-up steps of a new portrait
// that the creation of a human takes: a random face, or a copy of a gallery face, dressed for the human's class,
// nation and side, with the background of the interface look and, for animals, the animal face. The portraits
// themselves are the portrait subsystem's (world/portraits.h). Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "world/portraits.h"

namespace world {

// The galleries read so far, in the order they were first asked for; each stays for the run.
struct CachedGallery {
    std::string name;
    GalleryHandle gallery;
};
inline std::list<CachedGallery> GalleryCache;

// The gallery of that name (compared exactly) from the cache; otherwise the gallery of the game pack's file
// "Gallery\" + name + ".xgl" is made, read and kept. Gallery names come from maps and saved games: a file name that
// IsSafeDataName refuses gives no gallery and one line on log channel 13. None, too, when the portraits make no
// gallery; a file the portraits cannot read raises their error and nothing is kept.
const GalleryHandle* GetGallery(std::string_view name);

// The face type name of a face type (FaceType): "male", "female", "ape"; empty for any other number.
std::string_view FaceTypeName(int32_t faceType);
// The clothing a human class wears ("sol", "del", ...), as the filter of PickClothing; empty for a class without one
// (animals) and for a class outside 1..21.
std::string_view ClothingName(int32_t humanClass);

// The interface look of a portrait background code: 1, 4, 7 American, 2, 5, 8 Russian, 3, 6, 9 Arabian; none for 0
// and any other code.
struct InterfaceLook {
    enum : int32_t { None = 0, American = 1, Russian = 2, Arabian = 3 };
};
int32_t InterfaceLookOf(int32_t backgroundCode);

// A new random face: of face type ape for a class of type 6, 7 or 8, else of the gender's face type; then, in this
// order, its nation, random components, the background (without refresh), the side colour, the class's clothing and
// random colours. A desert warrior (class 11) gets component 10 "noble1", parameter 1 value 0 and parameter 4 the
// side colour (each with 85); a class of type 7 or 8 its animal face (without refresh). None when the portraits make
// none; a gender that names no face type raises the portraits' PortraitError.
PortraitHandle NewRandomPortrait(int32_t gender, int32_t nation, int32_t humanClass, int32_t sideColour, bool special,
                                 int32_t backgroundCode);
// A copy of face `index` (from 1) of the gallery, given the side colour, the nation, the class's clothing and the
// background (without refresh). None without the gallery or for an index outside it.
PortraitHandle NewGalleryPortrait(std::string_view galleryName, int32_t index, int32_t nation, int32_t humanClass,
                                  int32_t sideColour, bool special, int32_t backgroundCode);

// Component 1 becomes "us-pozadi" for the American look, "pokus2-3" for the Russian and Arabian looks, with "br"
// after it when special is set; no look leaves it. With refresh the slot's pictures are released before and
// acquired after. Nothing for a nil portrait.
void SetPortraitBackground(const PortraitHandle& portrait, bool special, int32_t backgroundCode, bool refresh);
// Component 14 becomes the class's animal prefix ("vakm-" 13, "tygr-" 14, "phor-" 18, "ryba-" 19 and 20, "kun-" 21)
// with the look's letters after it ("us", "ru", "ar"; none without a look); any other class clears it. Refresh as
// above. Nothing for a nil portrait.
void SetAnimalFace(const PortraitHandle& portrait, int32_t humanClass, int32_t backgroundCode, bool refresh);

}  // namespace world
