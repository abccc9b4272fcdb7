/*
 * Feeds the rules files through a table that pairs each section keyword with its reader. A load
 * opens a RulesReader on a named file or on bytes in memory; ReadRulesFile drops everything up to
 * GAMEINIT and then hands that same reader to one section reader after another, each of which has
 * to stop just past its own end keyword for the next word to be taken as a section.
 * TakeRulesDigest comes last in each kind of load, so an error raised on the way leaves before it
 * is reached.
 */
#include "world/rules_loader.h"

#include <utility>

#include "core/edition.h"
#include "world/rules_biographies.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"
#include "world/rules_environments.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_micrologic.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_people.h"
#include "world/rules_shapes.h"
#include "world/rules_sides.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/state_cells.h"

namespace world {

namespace {

// Runs the sections of a file opened on `reader`.
void ReadRulesFile(RulesReader& reader) {
    // A file that ends before GAMEINIT is closed here without an error and without any table being
    // touched.
    for (;;) {
        const std::string token = reader.Token();
        if (core::IsEndMark(token)) {
            reader.Close();
            return;
        }
        if (token == "GAMEINIT") break;
    }
    for (;;) {
        const std::string token = reader.Token();
        const RulesSectionEntry* section = nullptr;
        // Keywords are compared whole, so BUILDINGS does not match BUILDINGS_ANIM, and the order
        // of the table makes no difference.
        for (const RulesSectionEntry& entry : RulesSections()) {
            if (token == entry.keyword) {
                section = &entry;
                break;
            }
        }
        if (section != nullptr) {
            if (section->read != nullptr) {
                section->read(reader);
            } else {
                // Kept for the message, because a failed SkipTo has already read on past the
                // section's opening line.
                const int32_t line = reader.Line();
                if (!reader.SkipTo(section->endKeyword)) {
                    reader.FailAt(line, "Unknown identifier " + token);
                }
            }
            continue;
        }
        if (token == "END_OF_GAMEINIT") {
            reader.Close();
            return;
        }
        // An unknown section; the end of the file reads as one with an empty name, which never closes.
        const int32_t line = reader.Line();
        // The end mark is tested first so that no skip is tried at the end of the file; a word
        // such as FOO is skipped to END_OF_FOO.
        if (core::IsEndMark(token) || !reader.SkipTo("END_OF_" + token)) {
            reader.FailAt(line, "Unknown identifier " + (core::IsEndMark(token) ? std::string() : token));
        }
    }
}

void ReadRulesFileNamed(std::string_view name) {
    RulesReader reader;
    reader.Open(name);
    ReadRulesFile(reader);
}

}  // namespace

// The end keyword is stored and not built from the name, since BUILDINGS_ANIM closes with
// END_BUILDINGS_ANIM, without the OF.
const std::array<RulesSectionEntry, 20>& RulesSections() {
    static const std::array<RulesSectionEntry, 20> sections{{
        {"OBJECTS", "END_OF_OBJECTS", ReadObjectsSection},
        {"SIDES", "END_OF_SIDES", ReadSidesSection},
        {"GROUNDS", "END_OF_GROUNDS", ReadGroundsSection},
        {"GRASS", "END_OF_GRASS", ReadGrassSection},
        {"NATIONS", "END_OF_NATIONS", ReadNationsSection},
        {"PEOPLE", "END_OF_PEOPLE", ReadPeopleSection},
        {"BUILDINGS", "END_OF_BUILDINGS", ReadBuildingsSection},
        {"BUILDINGS_ANIM", "END_BUILDINGS_ANIM", ReadBuildingAnimSection},
        {"BUILDINGS_EFECTS", "END_OF_BUILDINGS_EFECTS", ReadBuildingEffectsSection},
        {"VEHICLES", "END_OF_VEHICLES", ReadVehiclesSection},
        {"ENVIROMENTS", "END_OF_ENVIROMENTS", ReadEnvironmentsSection},
        {"MICROLOGIC", "END_OF_MICROLOGIC", ReadMicroLogicSection},
        {"TECHNOLOGIES", "END_OF_TECHNOLOGIES", ReadTechnologiesSection},
        {"UPGRADES", "END_OF_UPGRADES", ReadUpgradesSection},
        {"SHAPES", "END_OF_SHAPES", ReadShapesSection},
        {"BIOGRAPHIES", "END_OF_BIOGRAPHIES", ReadBiographiesSection},
        {"EXPLOSIONS", "END_OF_EXPLOSIONS", ReadExplosionsSection},
        {"EXCLAMATIONS", "END_OF_EXCLAMATIONS", ReadExclamationsSection},
        {"VOICES", "END_OF_VOICES", ReadVoicesSection},
        {"MUSIC", "END_OF_MUSIC", ReadMusicSection},
    }};
    return sections;
}

std::array<std::string, 21> RulesFileNames() {
    // Asked on each call, so the two animation and effect names follow the edition current at that
    // moment; it must be settled before the rules are loaded.
    const bool small = core::CurrentEdition().small;
    const std::array<std::string_view, 21> stems{
        "objects",
        "sides",
        "grounds",
        "grass",
        "nations",
        "buildings",
        "people",
        "vehicles",
        "env_shapes",
        "environments",
        "micrologic",
        "technologies",
        small ? "buildings_small_anim" : "buildings_anim",
        small ? "buildings_small_efects" : "buildings_efects",
        "shapes",
        "bio",
        "upgrades",
        "explosions",
        "exclamations",
        "voices",
        "music",
    };
    std::array<std::string, 21> names;
    for (size_t i = 0; i < stems.size(); ++i) names[i] = "data\\gameinit\\" + std::string(stems[i]) + ".txt";
    return names;
}

void LoadRulesFile(std::string_view name) {
    ReadRulesFileNamed(name);
    TakeRulesDigest();
}

void LoadRulesText(std::vector<uint8_t> text) {
    RulesReader reader;
    reader.OpenData(std::move(text));
    ReadRulesFile(reader);
    TakeRulesDigest();
}

void LoadGameRules() {
    for (const std::string& name : RulesFileNames()) ReadRulesFileNamed(name);
    LoadDisplayNameLists();
    // The digest waits until all files and the name lists are in; calling LoadRulesFile for each
    // name would take it 21 times over tables still incomplete.
    TakeRulesDigest();
}

void ResetGameRules() {
    ResetRulesTable();
}

}  // namespace world
