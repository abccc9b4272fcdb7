/*
 * Fills DefBuildings from the rules text and from the binary animation file. The BUILDINGS loop
 * keeps a current type number that BUILDING moves and the other keywords write through, and it
 * links upgrades once its end keyword arrives. The effects loop appends entries by position
 * instead. Animations are parsed completely and then matched to types by their place in the file,
 * not by name, so the order of the binary file has to agree with the BUILDING numbers.
 */
#include "world/rules_buildings.h"

#include "core/text_sources.h"
#include "world/hex_summaries.h"

namespace world {

namespace {

// Gives a type its defaults when BUILDING names it, so that a keyword left out of its block does
// not keep a value from an earlier load. Only the fields set here are covered; ident, obstacle,
// attack, buildTime, groundMarkType and the animation fields stay as they were.
void ResetBuildingEntry(tdefbuilding& b) {
    b.name.clear();
    b.nation = 0;
    b.kind = 0;
    b.isExtension = false;
    // Kind 0 is a real kind, so a missing link has to be -1.
    b.upgradedFrom = -1;
    b.upgradedTo = -1;
    b.cansCost = 0;
    b.oilCost = 0;
    b.aldurCost = 0;
    b.power = 0;
    b.defence = 1;
    b.hasSpecialAttack = false;
    b.technology = 0;
    b.humans = 0;
    b.reserved = 0;
    b.shape = tshape();
    b.entrances = tshape();
    b.selX = 0;
    b.selY = -30;
}

// Has to run after the whole section is read, because a type may upgrade to a kind whose BUILDING
// block comes later. For example, a type of nation 1 with kind 2 and upgradedTo 3 sets
// upgradedFrom to 2 in every nation 1 type of kind 3, replacing a value that UPGRADED_FROM gave.
void CompleteUpgradeLinks() {
    for (int32_t i = 1; i <= BuildingCount; ++i) {
        const tdefbuilding& from = DefBuildings.building[static_cast<size_t>(i)];
        if (from.upgradedTo == -1) continue;
        for (int32_t j = 1; j <= BuildingCount; ++j) {
            tdefbuilding& to = DefBuildings.building[static_cast<size_t>(j)];
            if (to.nation == from.nation && to.kind == from.upgradedTo) to.upgradedFrom = from.kind;
        }
    }
}

}  // namespace

void ReadBuildingsSection(RulesReader& reader) {
    RulesSection section(reader, "BUILDINGS");
    // Which elements and buildings are obstacles may change: what the walks kept from the hexes no longer holds.
    NoteHexContentChange();
    BuildingCount = 0;
    // Values that come before the first BUILDING go to type 1, without raising BuildingCount.
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        // Bound before the keyword is handled, so in the BUILDING branch it still means the
        // previous type; that is why the reset there indexes the table again.
        tdefbuilding& b = DefBuildings.building[static_cast<size_t>(current)];
        if (keyword == "BUILDING_LABEL") {
            DefBuildings.label = section.String();
        } else if (keyword == "BUILDING_SYMBOL") {
            DefBuildings.symbol = section.String();
        } else if (keyword == "BUILDING") {
            current = section.Int(1, MaxBuilding);
            // The highest number counts, not how many were read: BUILDING 5 followed by BUILDING 2
            // leaves 5.
            if (current > BuildingCount) BuildingCount = current;
            ResetBuildingEntry(DefBuildings.building[static_cast<size_t>(current)]);
        } else if (keyword == "IDENT") {
            b.ident = section.String();
        } else if (keyword == "NAME") {
            b.name = section.String();
        } else if (keyword == "NATION") {
            b.nation = section.Byte();
        } else if (keyword == "KIND") {
            b.kind = section.Int();
            // Kind 7 gets its link to kind 8 without a keyword. An UPGRADED_TO after KIND replaces
            // it, while one before KIND is overwritten here.
            if (b.kind == 7) b.upgradedTo = 8;
            b.isExtension = b.kind >= 16 && b.kind <= 25;
        } else if (keyword == "OBSTACLE") {
            b.obstacle = section.Int() != 0;
        } else if (keyword == "SHAPE") {
            b.shape = ReadHexList(section);
        } else if (keyword == "ENTRANCES") {
            b.entrances = ReadHexList(section);
        } else if (keyword == "PHASE") {
            // The three numbers are dropped, but they must be read or the next one would be taken
            // for a keyword.
            for (int i = 0; i < 3; ++i) section.Int();
        } else if (keyword == "UPGRADED_FROM") {
            b.upgradedFrom = section.Int();
        } else if (keyword == "UPGRADED_TO") {
            b.upgradedTo = section.Int();
        } else if (keyword == "CANS" || keyword == "MATERIAL") {
            b.cansCost = section.Int();
        } else if (keyword == "OIL") {
            b.oilCost = section.Int();
        } else if (keyword == "ALDURIUM") {
            b.aldurCost = section.Int();
        } else if (keyword == "POWER") {
            b.power = section.Int();
        } else if (keyword == "DEFENSE") {
            b.defence = section.Int();
        } else if (keyword == "ATTACK") {
            section.Int();
        } else if (keyword == "ATTACK_DORVIK") {
            b.hasSpecialAttack = true;
            ReadAttackBlock(reader, "BUILDINGS", b.attack);
        } else if (keyword == "TIME") {
            b.buildTime = section.Int();
        } else if (keyword == "HUMANS") {
            b.humans = section.Byte();
        } else if (keyword == "TECHNOLOGY") {
            b.technology = section.Byte();
        } else if (keyword == "FLEK_TYPE") {
            b.groundMarkType = section.Int();
        } else if (keyword == "SEL_XY") {
            b.selX = section.Int();
            b.selY = section.Int();
        } else if (keyword == "END_OF_BUILDINGS") {
            CompleteUpgradeLinks();
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

void ReadBuildingEffectsSection(RulesReader& reader) {
    RulesSection section(reader, "EFECTS");
    int32_t index = 0;
    for (;;) {
        const std::string token = section.Keyword();
        int32_t kind = 0;
        if (token == "N") {
            kind = 0;
        } else if (token == "P") {
            kind = 1;
        } else if (token == "K") {
            kind = 2;
        } else if (token == "END_OF_BUILDINGS_EFECTS") {
            return;
        } else {
            section.Unexpected(token);
        }
        // Tested before the slot is used: indices 0 to 300 give room for 301 effects, and the next
        // one is reported.
        if (index > MaxBuildingEffect) section.OutOfRange(index, 0, MaxBuildingEffect);
        BuildingEffect& effect = DefBuildings.effect[static_cast<size_t>(index)];
        effect.kind = kind;
        effect.name = section.String();
        ++index;
    }
}

// Relies on the limits that ParseBuildingAnimFile enforces, as neither index is checked here: at
// most MaxBuilding entries with at most MaxBuildingAnims animations each. Entry 0 goes to type 1.
void ApplyBuildingAnimFile(const BuildingAnimFile& file) {
    for (size_t i = 0; i < file.buildings.size(); ++i) {
        const BuildingAnimEntry& entry = file.buildings[i];
        tdefbuilding& b = DefBuildings.building[i + 1];
        b.animHeaderValue = entry.headerValue;
        b.animMarkerCount = 0;
        // Empties all slots first, so that a type going from five animations to two has null
        // pointers at 2 to 4 and not the old ones.
        b.anims = {};
        for (size_t a = 0; a < entry.anims.size(); ++a) {
            // Each slot owns its own constant copy, so the parsed file may be destroyed
            // afterwards.
            b.anims[a] = std::make_shared<const BuildingAnim>(entry.anims[a]);
            if (entry.anims[a].b) ++b.animMarkerCount;
        }
        b.animCount = static_cast<int32_t>(entry.anims.size());
    }
}

void ReadBuildingAnimSection(RulesReader& reader) {
    const core::EntryBytes bytes = core::ReadGamePakEntry(BuildingAnimFileName());
    if (!bytes) throw BuildingAnimError("error: missing buildings_anim.bin");
    // The whole file is read before anything is stored, so that a bad one changes nothing.
    ApplyBuildingAnimFile(ParseBuildingAnimFile(*bytes));
    // Taken before the skip, so that a missing end keyword is reported where the search began.
    const int32_t line = reader.Line();
    if (!reader.SkipTo("END_BUILDINGS_ANIM")) reader.FailAt(line, "Missing END_BUILDINGS_ANIM in BUILDINGS_ANIM");
}

}  // namespace world
