// The catalogue of picture sets: how many frames, and which hot-spot values, the placeholder sets of the names that
// match a pattern get when tvgenart makes the sets the game's loaders ask for.
//
// One line a pattern; "#" starts a comment, blank lines are passed over. Words are separated by blanks:
//   PATTERN frames=N|rules [hotspots=V,V,...]
// PATTERN is a set's name in the game pack without its extension, in the full edition's folders ("misc\box?"); a
// name the small edition asks for matches with "_small" taken out of it. "*" stands for any run of characters and "?"
// for one; letters match in either case. The first line that matches a name decides.
//   frames=N        1..32767 frames
//   frames=rules    an environment set: its frames per variant times its variants, as the rules give them; a
//                   building's body and shadow: a frame per animation record and one more; a building's own
//                   animated part that a turret draws: 36; any other set: the default count
//   hotspots=...    the values after each frame's offsets, -32768..32767 each; without it the default count of zeros
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace art {

struct SetCatalogueLine {
    std::string pattern;
    int32_t frames = 0;
    bool framesByRules = false;
    bool hotSpotsGiven = false;
    std::vector<int16_t> hotSpots;
    int line = 0;  // in the catalogue
};

// Every line; raises EArtError "<file>:<line>: ..." for a line it cannot take: no frames, a bad value, an unknown
// parameter or one given twice.
std::vector<SetCatalogueLine> ReadSetCatalogue(std::string_view text, const std::string& fileName);

// Whether the name (without its extension; "_small" taken out) matches the pattern.
bool MatchesSetPattern(std::string_view pattern, std::string_view name);

// The first line matching the set's name, nullptr when none does.
const SetCatalogueLine* MatchSetCatalogue(const std::vector<SetCatalogueLine>& lines, std::string_view setName);

}  // namespace art
