// The drawn marks and small pictures of the default data set's picture sets: what the overlay pass puts over the
// battlefield (selection frames, bars, cargo pips, the partner and talk marks, click markers and letters, the logos,
// the placement dummy and entrance mark), the placeholder figure and its digits, the artefacts, and the aldurium,
// warp, time-lapse and contamination effects. Each is drawn by what it shows, in the colours of the sprite palette
// where its letter indexes one. Families by name (folded to capitals, "_SMALL" taken out):
//   MISC\SELEKCE\RAMECKY      the selection frames: corner brackets round the bars of a human (1, 2), a vehicle or
//                             small building (3..18: cargo, fuel and driver bars as the frame number says) and a
//                             large building (19..22); the main selected object's bright, the others' dim; 22 more
//                             for an enemy, in red
//   MISC\SELEKCE\HP_*         a bar in blocks of its steps plus one (humans 16/20, vehicles and small buildings 32/40,
//                             large buildings 60/80 in the small/full edition): life from red to green, then the
//                             other blocks' fills (sleep, fuel, power, progress)
//   MISC\SELEKCE\NAKLAD       the cargo pips: cans, oil, aldurium, artefact
//   MISC\SELEKCE\PARTNER      two linked rings
//   MISC\TALK                 a speech bubble whose dots appear one by one
//   MISC\KLIKNAHEX_G/R/Y      a click marker: a hex ring in green, red or yellow that shrinks and fades with age
//   MISC\LOGA\LOGO_*          a logo by its name (fuel can, power bolt, mine, lab flask, oil drop, crystal, ...),
//                             pulsing over its frames
//   MISC\TEXTIKY              the click letters L, D, R, s, c, a on a dark plate
//   MISC\B-DUMMY, B-ENTER     the placement dummy, a block facing each direction; the entrance's hex mark
//   PEOPLE\SADA               the digits 0..9, "/", then the classes' letters (frame class + 13)
//   PEOPLE\FIGURKY2           the placeholder figure: a mannequin per direction, its aimed rifle, its two genders
//   MISC\ART?                 the five artefacts, each its own shape
//   EFECTS\SIB\*, WARP\*, LAPSER\*, SIBCONT\*   the aldurium blast by its step, the warp's displacement, the
//                             time-lapse and contamination shimmers
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/edition.h"
#include "tools/art/art_sprite_pictures.h"
#include "tools/art/art_tga.h"

namespace art {

// The mark family of a folded name (see above), or "".
std::string MarkFamilyOf(const std::string& folded);

// The frame geometry of a mark family in the edition.
SpriteGeometry MarkGeometryOf(const std::string& family, const std::string& folded, core::EditionKind edition);

// Frame n (0-based) of a set of `frames` frames of the family.
RgbaImage DrawMarkFrame(const std::string& family, const std::string& folded, int32_t n, int32_t frames,
                        core::EditionKind edition);

}  // namespace art
