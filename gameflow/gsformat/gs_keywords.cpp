/*
 * Turns game-state keywords into their stored numbers and back. A number leads straight to its
 * place in one table; a name is folded to upper case and searched for in a sorted copy of that
 * table, so the two directions share one source. Text files hold the names and binary files the
 * numbers, so a binary file needs the names only for messages.
 */
#include "gameflow/gsformat/gs_keywords.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/text.h"

namespace flow {
namespace {

// The table, by number: entry i is keyword i + 1. Stored files depend on every place in it.
// clang-format off
constexpr std::array<std::string_view, GsKeywordCount> Keywords = {
    "MAIN_DEFINITIONS", "END_OF_MAIN_DEFINITIONS", "SIZE", "TICK", "HEXES", "END_OF_HEXES", "LINE", "NODES",
    "END_OF_NODES", "ENVIROMENT", "END_OF_ENVIROMENT", "ON_HEX", "SET", "TREE", "UNITS", "END_OF_UNITS", "UNIT",
    "POS", "SIDE", "HP", "SPEED", "ACTION", "STATE", "PLAN", "ATTACK", "SELECTION", "TASKS", "END_OF_TASKS", "TASK",
    "DRAW", "FROM_TO_POS", "FROM_TO_XY", "LAST_ACTION", "TYPE", "MOVE", "HUMAN", "NAME", "ATTR", "SKILLS", "INSIDE",
    "COLORS", "SEQ", "VEHICLE", "NATION", "DRIVER", "WEAPON_DEST_DIR", "ANIM", "LEAN", "SMOKE_INTENSITY",
    "SMOKE_ELEMENTS", "USER_INTERFACE", "END_OF_USER_INTERFACE", "ACTIVE_UNIT", "NUMBERED_GROUP", "VIEW",
    "DEFINITION", "END_OF_DEFINITION", "GAME_STATE", "END_OF_GAME_STATE", "BUILDING", "COLOR_CODE", "SEQ_REC",
    "IS_DRIVER", "IS_LAKE", "MOUSE_TEXTS", "PLAYER_NUMBER", "GRASS_COLOR", "RANDOMS", "END_OF_RANDOMS", "RANDOM_SEED",
    "WIND_TIME", "WIND_STRENGTH", "WIND_SCATTER", "FACE", "GROUND_BMP", "MAP_GBI", "WATER_BINIMAGE", "WATERFALL",
    "EAGLES", "WAVES", "NEW_UNITS", "END_OF_NEW_UNITS", "UNITMODE", "WEAPON_LOADING", "ANIM_STATES", "DYING", "CLASS",
    "SEX", "CHASSIS", "COMBINATION", "ANIM_BODY", "ANIM_LEGS", "BLOOD", "WATER_COLORS", "MUCHY_RECT", "ANIMGROUND",
    "END_OF_ANIMGROUND", "EXTERNAL_NODES", "LEVEL", "IS_MASON", "IS_INSIDE", "BASES", "END_OF_BASES", "BASE", "CANS",
    "OIL", "ALDURIUM", "POOL", "POOL_NUM", "PARAMS", "TECHS", "END_OF_TECHS", "AREAS", "END_OF_AREAS", "AREA",
    "COLOR", "SHORTCUT", "DATA", "ACTIVE", "VISIBLE", "ATTITUDES", "END_OF_ATTITUDES", "SPECS", "END_OF_SPECS",
    "UNPLACED", "IDENT", "LAST", "GALERY", "BUILDRETRIES", "IS_REMOTE_DRIVER", "REMOTECOUNT", "COLDMEAT",
    "END_OF_COLDMEAT", "MEAT_DEF", "END_OF_MEAT_DEF", "TASKDELAY", "AGGRESSIVITY", "APEMAN_PARAMS", "CRATE",
    "BSKILLS", "EXPERIENCES", "REQUEST", "SERVE_FOR", "FUEL", "TURRET_WEAPON", "CHARGE", "SPEAKER", "CRAWL", "CARGO",
    "CONSTRUCT", "RESEARCH", "SUSPEND", "FOG_TYPE", "RESTRICTS", "END_OF_RESTRICTS", "TRANSPORT", "IMPORTANCE",
    "EXTERNAL_SECTORS", "LINES", "LIMITS", "TELEPORT_EXIT", "ACTION_PARAMS", "PATROL", "REMEMBER", "LAST_MISSION",
    "FOGSIDES", "SEE_AREA", "END_OF_SEE_AREA", "NEW_FUEL", "CRATE_TYPE", "MISSION_OBJECTIVES",
    "MISSION_OBJECTIVES_FULL", "COLOR_MINIMAP", "FOGOBJ", "END_OF_FOGOBJ", "FOG_BUILDING", "FOG_CRATE",
    "END_OF_FOG_CRATE", "END_OF_FOG_BUILDING", "FOG_SHAPE", "MISSILES", "END_OF_MISSILES", "ONE_MISSILE",
    "END_OF_ONE_MISSILE", "EXPLOSIONS", "END_OF_EXPLOSIONS", "CRATERS", "END_OF_CRATERS", "ACTION_PARAMS2",
    "LAPSER_EFECTS", "END_OF_LAPSER_EFECTS", "TAMER", "ACTIVE_ATTACK", "LASER_EFECTS", "END_OF_LASER_EFECTS",
    "ATTACKS", "END_OF_ATTACKS", "SMALL_VERSION", "VOICE", "MC_COMMANDS", "END_OF_MC_COMMANDS", "UNSUITABLE",
    "MICROLOGIC", "REGID", "AREA_DONT_LEAVE", "AREA_TO_GUARD", "AREA_TO_PROTECT", "AREA_RETREAT_PEOPLE",
    "AREA_RETREAT_VEHICLES", "REFRESH_TIME", "UNITS_TO_PROTECT", "EXPIRE_STOPS_TO_ATTACK", "EXPIRE_LEAVES_AREA",
    "IGNORE_FOG", "ONLY_IMPORTANT", "ADVANTAGE", "CHANGE_TO_SOLDIERS", "CHANGE_TO_MECHANICS", "RETREAT_LIVES_PEOPLE",
    "RETREAT_LIVES_VEHICLES", "OUT_OF_FUEL", "DISTANCE", "ARTIFACT", "CEFF", "REFF", "SUM", "STRENGTH", "ENOUGH",
    "DEFEND", "FLAG", "PATH", "DEBRIEFING", "END_OF_DEBRIEFING", "COPY", "NOSTOP", "HIT", "OTHER", "DEADUNIT",
    "SORTNUM", "KAVRA_FLAG", "DISMANTLE", "CRATERS_NEW", "END_OF_CRATERS_NEW", "LOADED",
};
// clang-format on

// The index the reader looks words up in: every name in upper case, sorted, with its number. Built on first use.
const std::array<std::pair<std::string_view, uint8_t>, GsKeywordCount>& KeywordIndex() {
    // A local static is filled once, the first time control gets here, even when several threads
    // arrive together.
    static const auto index = [] {
        std::array<std::pair<std::string_view, uint8_t>, GsKeywordCount> sorted{};
        // Numbers start at 1: MAIN_DEFINITIONS at place 0 gets 1 and TICK at place 3 gets 4. That
        // leaves 0 free to mean no keyword, and the highest number, 244, still fits the one byte a
        // keyword takes in a binary file.
        for (int i = 0; i < GsKeywordCount; ++i) sorted[i] = {Keywords[i], static_cast<uint8_t>(i + 1)};
        // Pairs compare by name first, and by number only between equal names, which is the order
        // the binary search relies on.
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return index;
}

}  // namespace

// The view points at a string literal, so it stays valid for as long as the program runs. A number
// outside the table gives an empty view.
std::string_view GsKeywordName(int k) {
    if (k < 1 || k > GsKeywordCount) return {};
    return Keywords[k - 1];
}

uint8_t GsFindKeyword(std::string_view word) {
    // The names are upper-case letters, digits and "_", so folding the word's letters is the whole case rule.
    const std::string folded = platform::FoldUpper(word);
    const auto& index = KeywordIndex();
    // Finds the first entry whose name is not less than the word. The comparison looks only at
    // names, so the key needs no number.
    const auto it = std::lower_bound(index.begin(), index.end(), std::string_view(folded),
                                     [](const auto& entry, std::string_view key) { return entry.first < key; });
    // A missing word lands on a neighbour or on the end: "TICKS" stops at TRANSPORT, "ZZZ" at the
    // end. The end test must come first, as there is no entry to compare there.
    if (it == index.end() || it->first != folded) return GsNotKeyword;
    return it->second;
}

// Gives something printable for whatever number a damaged file holds: 4 becomes TICK, while 250
// has no name and becomes its digits.
std::string GsKeywordText(int k) {
    const std::string_view name = GsKeywordName(k);
    return name.empty() ? std::to_string(k) : std::string(name);
}

}  // namespace flow
