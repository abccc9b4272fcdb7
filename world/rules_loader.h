// The rules database: the game's static description of sides, grounds, people, buildings, vehicles and the rest,
// read once at the game's set-up from the keyword files of the game-initialisation folder and read-only afterwards.
//
// Each file is passed over up to GAMEINIT; then each section keyword runs its section's reader, END_OF_GAMEINIT ends
// the file, and any other word X starts an unknown section that is passed over up to END_OF_X. Any file may hold any
// sections; a section read again is read over what the earlier reading left, its count starting again at 0.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "world/rules_reader.h"

namespace world {

// The 21 files, in the order they are read, each "data\gameinit\" + name + ".txt"; files 13 and 14 carry the
// edition's names (buildings_small_anim and buildings_small_efects in the small edition, buildings_anim and
// buildings_efects in the full one).
std::array<std::string, 21> RulesFileNames();

// Reads the 21 files, then the six display-name lists (rules_display_names.h). The first error raises; what was read
// before it stays.
void LoadGameRules();

// Reads one rules file from the game pack: a missing one raises "File not found: " + name; a file without GAMEINIT
// adds nothing. Errors inside raise EReadException ("Unknown identifier X (at line n)" for a section that never
// ends, the end of the file counting as a section of an empty name).
void LoadRulesFile(std::string_view name);
// The same over bytes already at hand.
void LoadRulesText(std::vector<uint8_t> text);

// The section keywords with the keyword that ends each; a section without a reader here is passed over to its end.
struct RulesSectionEntry {
    std::string_view keyword;
    std::string_view endKeyword;
    void (*read)(RulesReader& reader);
};
const std::array<RulesSectionEntry, 20>& RulesSections();

// Tests: every record of the rules read here, the counts and the display-name lists back to the state of a fresh
// program.
void ResetGameRules();

}  // namespace world
