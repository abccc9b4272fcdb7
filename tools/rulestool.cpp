// rulestool: development commands for the rules database.
//
//   rulestool anim <description.txt> <file.bin>
//       Writes the binary building animation file from a text description (keyword text, comments in braces):
//         BUILDING n HEADER h        the animations of building type n follow; types come in increasing order,
//                                    and the types skipped before n are written without animations
//         ANIM flags first second    one animation: flags is a word of the letters B, M, W and O (or - for none),
//                                    then its two values
//         FRAMES d k f1 .. fk        k frames (at most 21) for direction d (0..5) of the animation, each frame 60
//                                    hexadecimal digits (its 30 bytes)
//         END                        the end of the description
//
//   rulestool counts <folder | pack.TVP>
//       Loads the whole rules database from a folder laid out as the game pack (holding data\gameinit\) or from a
//       pack file, and prints one line per section: its keyword and how many entries it holds.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/text_sources.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "tools/tool_usage.h"
#include "world/rules_biographies.h"
#include "world/rules_building_anim.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"
#include "world/rules_environments.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_loader.h"
#include "world/rules_micrologic.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_people.h"
#include "world/rules_shapes.h"
#include "world/rules_sides.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace {

using namespace world;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

BuildingAnimFile ReadDescription(std::vector<uint8_t> text) {
    // The keyword reader takes a file's first character as it stands; a blank in front lets a comment open the
    // description.
    text.insert(text.begin(), ' ');
    RulesReader reader;
    reader.OpenData(std::move(text));
    RulesSection section(reader, "animation description");
    BuildingAnimFile file;
    BuildingAnim* anim = nullptr;
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "BUILDING") {
            const int32_t n = section.Int(1, MaxBuilding);
            if (n <= static_cast<int32_t>(file.buildings.size())) {
                reader.Fail("Building " + std::to_string(n) + " comes after building " +
                            std::to_string(file.buildings.size()));
            }
            file.buildings.resize(static_cast<size_t>(n));
            if (section.Keyword() != "HEADER") reader.Fail("HEADER expected after BUILDING");
            file.buildings.back().headerValue = section.Int16();
            anim = nullptr;
        } else if (keyword == "ANIM") {
            if (file.buildings.empty()) reader.Fail("ANIM before the first BUILDING");
            std::vector<BuildingAnim>& anims = file.buildings.back().anims;
            if (anims.size() >= static_cast<size_t>(MaxBuildingAnims)) {
                section.OutOfRange(static_cast<int64_t>(anims.size()) + 1, 1, MaxBuildingAnims);
            }
            BuildingAnim a;
            const std::string flags = section.String();
            for (char c : flags) {
                if (c == 'B') {
                    a.b = true;
                } else if (c == 'M') {
                    a.m = true;
                } else if (c == 'W') {
                    a.w = true;
                } else if (c == 'O') {
                    a.o = true;
                } else if (c != '-') {
                    reader.Fail("Unknown animation flag " + std::string(1, c));
                }
            }
            a.first = section.Int16();
            a.second = section.Int16();
            anims.push_back(a);
            anim = &anims.back();
        } else if (keyword == "FRAMES") {
            if (anim == nullptr) reader.Fail("FRAMES before the first ANIM of a building");
            const size_t d = static_cast<size_t>(section.Int(0, 5));
            const int32_t k = section.Int(0, MaxAnimFrames);
            anim->frames[d].clear();
            for (int32_t f = 0; f < k; ++f) {
                const std::string digits = section.String();
                if (digits.size() != 2 * AnimFrameSize) reader.Fail("A frame is 60 hexadecimal digits");
                AnimFrame frame;
                for (size_t i = 0; i < frame.bytes.size(); ++i) {
                    const int hi = HexDigit(digits[2 * i]);
                    const int lo = HexDigit(digits[2 * i + 1]);
                    if (hi < 0 || lo < 0) reader.Fail("A frame is 60 hexadecimal digits");
                    frame.bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
                }
                anim->frames[d].push_back(frame);
            }
            anim->frameCount[d] = k;
        } else if (keyword == "END") {
            return file;
        } else {
            section.Unexpected(keyword);
        }
    }
}

int Anim(const char* source, const char* target) {
    const BuildingAnimFile file = ReadDescription(platform::ReadFileBytes(source));
    platform::WriteFileAtomic(target, WriteBuildingAnimFile(file));
    return 0;
}

template <typename T, size_t N, typename Pred>
int32_t CountIf(const std::array<T, N>& items, Pred pred) {
    int32_t n = 0;
    for (const T& item : items) n += pred(item) ? 1 : 0;
    return n;
}

// The tuning values that are not 0 (each starts at 0 until the section sets it).
int32_t MicroLogicValuesSet() {
    int32_t n = 0;
    for (int32_t v : MicroLogicValues(MicroLogicParams)) n += v != 0 ? 1 : 0;
    return n;
}

int Counts(const std::string& where) {
    namespace fs = std::filesystem;
    std::unique_ptr<core::TPak> pak;
    if (!fs::exists(where)) {
        std::fprintf(stderr, "rulestool: %s not found\n", where.c_str());
        return 1;
    }
    // A name on the command line is the shell's, relative to the working folder; the packs resolve relative names
    // against the program folder, so they get it absolute.
    const std::string name = fs::absolute(where).lexically_normal().string();
    const bool packFile = name.size() > 4 && platform::EqualsFolded(name.substr(name.size() - 4), ".TVP");
    if (packFile) {
        pak = std::make_unique<core::TPak>("rules", "", "|" + name.substr(0, name.size() - 4));
    } else {
        pak = std::make_unique<core::TPak>("rules", name, "");
    }
    core::SetGamePakEntryReader([&pak](std::string_view entry) { return pak->ReadFileBuffer(entry); });
    LoadGameRules();

    const auto texts = [](const auto& list) { return CountIf(list, [](const auto& t) { return !t.empty(); }); };
    const std::pair<const char*, int32_t> lines[] = {
        {"OBJECTS",
         CountIf(std::array<std::string, 6>{DefObjects.objectLabel, DefObjects.xCoordLabel, DefObjects.yCoordLabel,
                                            DefObjects.directionLabel, DefObjects.frameLabel, DefObjects.randomLabel},
                 [](const std::string& s) { return !s.empty(); })},
        {"SIDES", DefinedSideCount},
        {"GROUNDS", GroundCount},
        {"GRASS", GrassCount},
        {"NATIONS", NationCount},
        {"PEOPLE CLASSES", ClassCount},
        {"PEOPLE SKILLS", SkillCount},
        {"BUILDINGS", BuildingCount},
        {"BUILDINGS_EFECTS", CountIf(DefBuildings.effect, [](const BuildingEffect& e) { return !e.name.empty(); })},
        {"BUILDINGS_ANIM", CountIf(DefBuildings.building, [](const tdefbuilding& b) { return b.animCount > 0; })},
        {"VEHICLES WHEELS", WheelCount},
        {"VEHICLES CHASSIS", ChassisCount},
        {"VEHICLES ENGINES", EngineCount},
        {"VEHICLES CONTROLS", ControlCount},
        {"VEHICLES WEAPONS", WeaponCount},
        {"ENVIROMENTS", EnvironmentCount},
        {"MICROLOGIC", MicroLogicValuesSet()},
        {"TECHNOLOGIES", DefinedTechnologyCount},
        {"UPGRADES", UpgradeCount},
        {"SHAPES", CountIf(ShapeDefinitions, [](const tshape& s) { return !s.Empty(); })},
        {"BIOGRAPHIES", static_cast<int32_t>(NameDatabase.names.size())},
        {"EXPLOSIONS", ExplosionCount},
        {"EXCLAMATIONS", ExclamationCount},
        {"VOICES", VoiceCount},
        {"MUSIC", MusicCount},
        {"TechNames", texts(TechNames)},
        {"BuildNames", texts(BuildNames)},
        {"PeopleNames", texts(PeopleNames)},
        {"BonusNames", texts(BonusNames)},
        {"ExclamationTexts", static_cast<int32_t>(ExclamationTexts.size())},
    };
    for (const auto& [section, count] : lines) std::printf("%s %d\n", section, count);
    core::SetGamePakEntryReader(nullptr);
    return 0;
}

constexpr std::string_view UsageText =
    "usage: rulestool anim <description.txt> <file.bin>\n"
    "       rulestool counts <folder | pack.TVP>\n";

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "anim" && argc == 4) return Anim(argv[2], argv[3]);
        if (command == "counts" && argc == 3) return Counts(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rulestool: %s\n", e.what());
        return 1;
    }
    return tools::RefuseWithUsage(UsageText, 1);
}
