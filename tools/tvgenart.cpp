// tvgenart: draws the placeholder art of the default data set from its catalogue (tools/art/art_catalogue.h).
//
//   tvgenart make CATALOGUE TREE   writes every asset below TREE, the tree of the game pack
//   tvgenart list CATALOGUE        prints the path below the tree of every asset, one a line
//   tvgenart sets TREE [SETS]      writes the picture sets the game loads below TREE, which holds the default rules;
//                                  SETS is the catalogue of picture sets (tools/art/art_set_catalogue.h)
//   tvgenart faces SOURCE TREE     writes the face kit below TREE, the tree of the face pack, from the face types'
//                                  keyword files in SOURCE
//   tvgenart unitfaces TREE        writes the face box pictures of vehicles and buildings below TREE, which holds
//                                  the default rules (tools/art/art_unit_faces.h)
//   tvgenart ground MAP FILE       writes the terrain file of the text map MAP (tools/art/art_ground.h) as FILE
//   tvgenart pond STEM             writes the frames of the animated pond as STEM0000.bmp, STEM0001.bmp, ...
//   tvgenart gallery OUT.png       draws one sheet of every human class, vehicle chassis and weapon, building kind,
//                                  ground, effect and icon kind (tools/art/art_gallery.h) as a PNG picture
//
// `sets` learns the names from the game's own loaders: over the rules in TREE's data\gameinit, in both editions, it
// runs the mission's general loading and the sprite loaders of every object of the rules, notes each name they look
// up in the pack, and answers them from the sets it has made so far; it goes round until a round asks for no new
// name. Each set noted is made (a human body with 6 x its class's animation count frames, any other by the first line
// of the catalogue of picture sets that matches it, else with a small default), each palette noted with it; frame
// tables are not made (the loaders pass over a missing one). A file that would not change is left as it is. A name that
// is not a safe name inside the tree stops it with an error naming the rules line that gave it, before anything is
// written.
//
// `faces` copies the five keyword files of each face type ("male", "female", "ape": SOURCE/male/cmp and so on) into
// TREE and draws every part picture their component files name (tools/art/art_faces.h), into TREE/type/PATH/file.
// The files are read with the game's own face type reader, so a kit the game would refuse stops it; so do a picture
// name that is not a safe name inside the tree and one name given two different pictures. Files of the types'
// folders in TREE that the kit no longer names are removed; a file that would not change is left as it is.
//
// `unitfaces` draws, for each look with a game screen (Amer, Rus), the picture of every vehicle the rules let a factory
// put together (chassis, engine and control of the chassis' weight, a weapon of its nation and weight, or none) under
// the name the game looks for ("interface\LOOK\Faces\vehimg-" + nation letter + the four part numbers), the
// picture of every building category of every nation ("interface\LOOK\Faces\" + nation + category name), and the
// fallback "interface\MissingFace.TGA". A file that would not change is left as it is.
//
// The build runs `make` whenever the catalogue or the generator changes. Nothing is written when the catalogue has
// a fault; errors go to standard error with a non-zero exit.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/pak.h"
#include "core/text_sources.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/every_object_sprite.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "render/building_sprites.h"
#include "render/face_type.h"
#include "render/laser_beams.h"
#include "render/placement_preview.h"
#include "shell/icon_tables.h"
#include "tools/art/art_catalogue.h"
#include "tools/art/art_faces.h"
#include "tools/art/art_gallery.h"
#include "tools/art/art_ground.h"
#include "tools/art/art_placeholder_sets.h"
#include "tools/art/art_set_catalogue.h"
#include "tools/art/art_set_writer.h"
#include "tools/art/art_tga.h"
#include "tools/art/art_unit_faces.h"
#include "tools/tool_usage.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_loader.h"
#include "world/rules_vehicles.h"

namespace {

std::vector<art::CatalogueAsset> ReadCatalogueFile(const std::string& file) {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
    return art::ReadArtCatalogue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
}

bool IsPaletteName(std::string_view name) {
    return name.size() >= 4 && platform::EqualsFolded(name.substr(name.size() - 4), ".p16");
}

std::string StemOf(const std::string& name) {
    return name.substr(0, name.size() - 4);
}

// The sets and palettes the loaders asked for, made in memory, by the name asked.
class SetLearner {
public:
    SetLearner(const std::filesystem::path& tree, std::vector<art::SetCatalogueLine> catalogue)
        : tree_(std::filesystem::absolute(tree)),
          pak_("tvgenart", tree_.string() + "/", ""),
          catalogue_(std::move(catalogue)) {}

    void Learn() {
        platform::ScopedHook lookups(core::SetPakLookupHook, [this](std::string_view name) { Note(name); });
        platform::ScopedHook reader(core::SetGamePakEntryReader,
                                    [this](std::string_view name) { return Answer(name); });
        for (int round = 1;; ++round) {
            fresh_ = 0;
            for (core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
                core::ScopedEdition scoped(edition);
                RunLoaders();
            }
            std::fprintf(stderr, "tvgenart: round %d asked for %d new names\n", round, fresh_);
            RefuseUnsafeNames();
            if (fresh_ == 0) break;
            MakeNoted();
        }
    }

    // Writes every set and palette made; returns how many files changed.
    int Write() const {
        int changed = 0;
        for (const auto& [name, bytes] : made_) {
            std::string relative = name;
            for (char& c : relative)
                if (c == '\\') c = '/';
            const std::filesystem::path path = tree_ / relative;
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec) && platform::ReadFileBytes(path) == bytes) continue;
            std::filesystem::create_directories(path.parent_path());
            platform::WriteFileAtomic(path, bytes);
            ++changed;
        }
        return changed;
    }

    size_t Count() const { return made_.size(); }

private:
    struct NotedName {
        core::EditionKind edition;
    };

    void RunLoaders() {
        world::LoadGameRules();
        // An environment set holds its frames per variant for each of its variants.
        for (int32_t n = 1; n <= world::MaxEnvironment; ++n) {
            const world::tdefenviroment& e = world::DefEnvironments.element[size_t(n)];
            if ((e.type != 2 && e.type != 3) || e.name.empty()) continue;
            rulesFrames_[platform::FoldUpper(engine::GraphicsFolder("enviroment") + world::DefEnvironments.symbol +
                                             "-" + e.name)] = e.animCount * e.count;
        }
        // A building's body and shadow hold a frame per animation record and one more, at each level; its own
        // animated part p turns in the 36 aim directions when an element of a turret draws it.
        for (int32_t type = 1; type <= world::BuildingCount && type <= world::MaxBuilding; ++type) {
            const world::tdefbuilding& b = world::DefBuildings.building[size_t(type)];
            for (int32_t level = 0; level <= 5; ++level) {
                const std::string body = engine::BuildingBodySetName(type, level);
                if (body.empty()) continue;
                rulesFrames_[platform::FoldUpper(body)] = b.animCount + 1;
                for (const auto& anim : b.anims) {
                    if (!anim) continue;
                    for (const world::AnimFrame& bytes : anim->frames[size_t(level)]) {
                        const render::BuildingAnimElement e = render::DecodeAnimElement(bytes);
                        if (e.palette < 0 && e.mode == 2)
                            rulesFrames_[platform::FoldUpper(engine::BuildingPartSetName(type, -e.palette, level))] =
                                36;
                    }
                }
            }
        }
        engine::ForEachHumanBodySet(
            [this](const std::string& name, int32_t frames) { bodyFrames_.emplace(name, frames); });
        engine::ResetColorProfiles();
        engine::StartAssetTables();
        engine::LoadGameGraphics();
        engine::LoadEveryObjectSprite();
        render::LoadEveryPlacementPicture();
        render::LoadLaserPictures();
        render::FreePlacementPictures();
        engine::FreeAssetTables();
    }

    // The names come from the rules: one that would lead outside the tree stops the tool before anything is made
    // or written, naming the rule that gave it where it can be found.
    void RefuseUnsafeNames() const {
        for (const auto& [name, noted] : noted_) {
            if (platform::IsSafeDataName(name)) continue;
            throw platform::Error("the rules ask for '" + name + "', which is not a name inside the tree (" +
                                  RuleGiving(name) + ")");
        }
    }

    // The first rules line of data/gameinit with a word the name holds that is no safe name by itself: its file,
    // number and text.
    std::string RuleGiving(const std::string& name) const {
        const std::string folded = platform::FoldUpper(name);
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(tree_ / "data" / "gameinit", ec)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
            const std::string text(bytes.begin(), bytes.end());
            std::istringstream lines(text);
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                std::istringstream words(line);
                std::string word;
                while (words >> word) {
                    if (platform::IsSafeDataName(word) || folded.find(platform::FoldUpper(word)) == std::string::npos)
                        continue;
                    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                    return "data/gameinit/" + file.filename().string() + " line " + std::to_string(number) + ": " +
                           line.substr(line.find_first_not_of(" \t"));
                }
            }
        }
        return "a rule of data/gameinit";
    }

    void Note(std::string_view name) {
        const bool set = art::PlaceholderSetLetter(name) != 0;
        if (!set && !IsPaletteName(name)) return;
        if (noted_.emplace(std::string(name), NotedName{core::CurrentEdition().kind}).second) ++fresh_;
    }

    core::EntryBytes Answer(std::string_view name) {
        const std::string key(name);
        if (art::PlaceholderSetLetter(name) == 0 && !IsPaletteName(name)) return pak_.ReadFileBuffer(name);
        // The look-up itself is what teaches the name; a file of an earlier run on the disk is not taken.
        if (core::PakEntryRecord* entry = pak_.FindFile(name)) pak_.UnFindFile(entry);
        auto it = made_.find(key);
        if (it == made_.end()) return std::nullopt;
        return it->second;
    }

    void MakeNoted() {
        for (const auto& [name, noted] : noted_) {
            if (made_.count(name)) continue;
            if (IsPaletteName(name)) {
                made_[name] = art::PaletteBytes(art::PlaceholderPalette());
                continue;
            }
            const std::string stem = StemOf(name);
            auto body = bodyFrames_.find(stem);
            int32_t frames = art::DefaultPlaceholderFrames;
            std::vector<int16_t> hotSpots(size_t(art::DefaultPlaceholderHotSpots), 0);
            if (body != bodyFrames_.end() && body->second > 0) {
                // A body's frames come from the rules, its marker points from its catalogue line.
                frames = body->second;
                const art::SetCatalogueLine* line = art::MatchSetCatalogue(catalogue_, stem);
                if (line != nullptr && line->hotSpotsGiven) hotSpots = line->hotSpots;
            } else if (const art::SetCatalogueLine* line = art::MatchSetCatalogue(catalogue_, stem)) {
                if (!line->framesByRules) {
                    frames = line->frames;
                } else if (auto rules = rulesFrames_.find(platform::FoldUpper(stem));
                           rules != rulesFrames_.end() && rules->second >= 1 && rules->second <= 32767) {
                    frames = rules->second;
                }
                if (line->hotSpotsGiven) hotSpots = line->hotSpots;
            }
            made_[name] = art::SpriteSetBytes(stem, art::PlaceholderSetLetter(name), frames, hotSpots, noted.edition);
        }
    }

    std::filesystem::path tree_;
    core::TPak pak_;
    std::map<std::string, NotedName> noted_;
    std::map<std::string, std::vector<uint8_t>> made_;
    std::map<std::string, int32_t> bodyFrames_;
    std::vector<art::SetCatalogueLine> catalogue_;
    // The frames the rules give an environment or building set, by the folded name without extension.
    std::map<std::string, int32_t> rulesFrames_;
    int fresh_ = 0;
};

constexpr std::string_view UsageText =
    "usage: tvgenart make CATALOGUE TREE\n"
    "       tvgenart list CATALOGUE\n"
    "       tvgenart sets TREE [SETS]\n"
    "       tvgenart faces SOURCE TREE\n"
    "       tvgenart unitfaces TREE\n"
    "       tvgenart ground MAP FILE\n"
    "       tvgenart pond STEM\n"
    "       tvgenart gallery OUT.png\n";

int MakeSets(const std::string& tree, const std::string& catalogueFile) {
    std::vector<art::SetCatalogueLine> catalogue;
    if (!catalogueFile.empty()) {
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(catalogueFile);
        catalogue = art::ReadSetCatalogue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                          catalogueFile);
    }
    core::InitPakSystem();
    SetLearner learner(tree, std::move(catalogue));
    learner.Learn();
    const int changed = learner.Write();
    std::fprintf(stderr, "tvgenart: %zu sets and palettes, %d written\n", learner.Count(), changed);
    return 0;
}

// Writes the picture as a 16-bit TGA at `name` below the tree unless the file holds it already; true when written.
bool WriteChangedTga(const std::filesystem::path& tree, const std::string& name, const art::RgbaImage& image) {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = '/';
    const std::filesystem::path path = tree / relative;
    const std::vector<uint8_t> bytes = art::WriteTga(image, 16);
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) && platform::ReadFileBytes(path) == bytes) return false;
    std::filesystem::create_directories(path.parent_path());
    platform::WriteFileAtomic(path, bytes);
    return true;
}

std::string TwoDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

int MakeUnitFaces(const std::string& treeName) {
    const std::filesystem::path tree = std::filesystem::absolute(treeName);
    core::InitPakSystem();
    core::TPak pak("tvgenart", tree.string() + "/", "");
    platform::ScopedHook reader(core::SetGamePakEntryReader,
                                [&pak](std::string_view name) { return pak.ReadFileBuffer(name); });
    world::LoadGameRules();
    constexpr char NationLetters[] = {'n', 'u', 'a', 'r'};
    const world::tdefvehicles& rules = world::DefVehicles;
    size_t count = 0;
    int changed = 0;
    const auto put = [&](const std::string& name, const art::RgbaImage& image) {
        ++count;
        if (WriteChangedTga(tree, name, image)) ++changed;
    };
    for (const char* look : {"Amer", "Rus"}) {
        const std::string folder = std::string("interface\\") + look + "\\Faces\\";
        for (int32_t c = 1; c <= world::MaxChassis; ++c) {
            const world::tdefchassis& chassis = rules.chassis[static_cast<size_t>(c)];
            if (chassis.name.empty() || chassis.nation < 1 || chassis.nation > 3) continue;
            for (int32_t e = 1; e <= world::MaxEngine; ++e) {
                if (rules.engine[static_cast<size_t>(e)].name.empty()) continue;
                for (int32_t k = 1; k <= world::MaxControl; ++k) {
                    if (rules.control[static_cast<size_t>(k)].name.empty()) continue;
                    for (int32_t w = 0; w <= world::MaxWeapon; ++w) {
                        if (w > 0 && rules.weapon[static_cast<size_t>(w)].name.empty()) continue;
                        int32_t reason = 0;
                        // Weapon -1 asks for the chassis, engine and control alone.
                        if (!world::CanConstructVehicle(c, e, k, w == 0 ? -1 : w, reason)) continue;
                        art::VehicleFaceParts parts;
                        parts.nation = chassis.nation;
                        parts.movementType = chassis.movementType;
                        parts.weight = chassis.weight;
                        parts.engine = e;
                        parts.control = k;
                        parts.weapon = w;
                        if (w > 0) parts.shotKind = rules.weapon[static_cast<size_t>(w)].attack.anim[1];
                        put(folder + "vehimg-" + NationLetters[chassis.nation] + "-" + TwoDigits(c) + "-" +
                                TwoDigits(e) + "-" + TwoDigits(k) + "-" + TwoDigits(w) + ".TGA",
                            art::DrawVehicleFace(parts));
                    }
                }
            }
        }
        // Each building kind's category; kinds that share a category name share its picture (the first kind's).
        std::map<std::string, int32_t> kindOfName;
        for (int32_t kind = 0; kind < 40; ++kind) {
            const uint8_t category = shell::ObjectCategory(false, false, true, kind, 0);
            const int32_t row = shell::FindCategory(category);
            if (category == 0 || category == 37 || row < 0) continue;
            kindOfName.emplace(std::string(shell::ObjectCategoryTable[static_cast<size_t>(row)].name), kind);
        }
        for (int32_t nation = 0; nation <= 3; ++nation)
            for (const auto& [name, kind] : kindOfName)
                put(folder + std::to_string(nation) + name + ".tga", art::DrawBuildingFace(nation, kind));
    }
    put("interface\\MissingFace.TGA", art::DrawMissingFace());
    std::fprintf(stderr, "tvgenart: %zu unit face pictures, %d written\n", count, changed);
    return 0;
}

// A face pack name ("male\\obl\\oval.pic") as a path below `root`.
std::filesystem::path FaceFilePath(const std::filesystem::path& root, std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return root / name;
}

int MakeFaces(const std::string& source, const std::string& tree) {
    constexpr std::string_view KeywordFiles[] = {"dro", "dep", "cmp", "col", "ani"};
    const std::filesystem::path sourceRoot(source);
    const std::filesystem::path treeRoot(tree);
    // What the face pack's tree is to hold, by its name in the pack.
    std::map<std::string, std::vector<uint8_t>> kit;
    platform::ScopedHook reader(core::SetFacePakEntryReader, [&](std::string_view name) -> core::EntryBytes {
        const std::filesystem::path path = FaceFilePath(sourceRoot, std::string(name));
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        return platform::ReadFileBytes(path);
    });
    for (std::string_view typeName : render::FaceTypeNames) {
        const std::string folder = std::string(typeName) + "\\";
        for (std::string_view file : KeywordFiles)
            kit[folder + std::string(file)] =
                platform::ReadFileBytes(FaceFilePath(sourceRoot, folder + std::string(file)));
        render::TXichtTyp type(typeName);
        try {
            type.Load();
        } catch (const std::exception& e) {
            throw platform::Error(std::string(typeName) + ": " + e.what());
        }
        for (int32_t slot = 1; slot <= render::FaceSlotCount; ++slot) {
            render::TXichtKompKontejner& container = type.Slot(slot);
            for (int32_t number = 1; number <= container.ComponentCount(); ++number) {
                render::TXichtKomp& component = container.Component(number);
                for (int32_t part = 1; part <= render::FacePartCount; ++part) {
                    const render::TXichtSubKomp* picture = component.Part(part);
                    if (!picture) continue;
                    const std::string name = folder + container.path + "\\" + picture->fileName;
                    if (!platform::IsSafeDataName(name))
                        throw platform::Error(name + " (" + component.name + ") is not a name inside the tree");
                    std::vector<uint8_t> bytes =
                        art::FacePartFileBytes(art::DrawFacePart(slot, component.source, part, container.bits));
                    auto [it, fresh] = kit.emplace(name, bytes);
                    if (!fresh && it->second != bytes)
                        throw platform::Error(name + " is named for two different pictures (" + component.name + ")");
                }
            }
        }
    }
    int changed = 0;
    for (const auto& [name, bytes] : kit) {
        const std::filesystem::path path = FaceFilePath(treeRoot, name);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec) && platform::ReadFileBytes(path) == bytes) continue;
        std::filesystem::create_directories(path.parent_path());
        platform::WriteFileAtomic(path, bytes);
        ++changed;
    }
    int removed = 0;
    for (std::string_view typeName : render::FaceTypeNames) {
        std::error_code ec;
        std::vector<std::filesystem::path> stale;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(treeRoot / typeName, ec)) {
            if (!entry.is_regular_file()) continue;
            const std::string relative = std::filesystem::relative(entry.path(), treeRoot).generic_string();
            std::string name = relative;
            for (char& c : name)
                if (c == '/') c = '\\';
            if (!kit.count(name)) stale.push_back(entry.path());
        }
        for (const std::filesystem::path& path : stale) removed += std::filesystem::remove(path) ? 1 : 0;
    }
    std::fprintf(stderr, "tvgenart: %zu face kit files, %d written, %d removed\n", kit.size(), changed, removed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::AsksForUsage(argc, argv)) return tools::PrintUsage(UsageText);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool make = args.size() == 3 && args[0] == "make";
    const bool list = args.size() == 2 && args[0] == "list";
    const bool sets = (args.size() == 2 || args.size() == 3) && args[0] == "sets";
    const bool faces = args.size() == 3 && args[0] == "faces";
    const bool ground = args.size() == 3 && args[0] == "ground";
    const bool pond = args.size() == 2 && args[0] == "pond";
    const bool gallery = args.size() == 2 && args[0] == "gallery";
    const bool unitFaces = args.size() == 2 && args[0] == "unitfaces";
    if (!make && !list && !sets && !faces && !ground && !pond && !gallery && !unitFaces)
        return tools::RefuseWithUsage(UsageText, 2);
    try {
        if (ground) {
            const std::vector<uint8_t> text = platform::ReadFileBytes(args[1]);
            const art::GroundMap map = art::ReadGroundMap(std::string(text.begin(), text.end()));
            std::filesystem::create_directories(std::filesystem::path(args[2]).parent_path());
            platform::WriteFileAtomic(args[2], art::MakeTerrainFile(map));
            return 0;
        }
        if (pond) {
            std::filesystem::create_directories(std::filesystem::path(args[1]).parent_path());
            for (int32_t j = 0; j < art::PondFrames; ++j)
                platform::WriteFileAtomic(args[1] + "000" + std::to_string(j) + ".bmp", art::MakePondFrame(j));
            return 0;
        }
        if (gallery) {
            platform::WriteFileAtomic(args[1], art::PngBytes(art::DrawGallery(core::EditionKind::Full)));
            return 0;
        }
        if (sets) return MakeSets(args[1], args.size() == 3 ? args[2] : std::string());
        if (faces) return MakeFaces(args[1], args[2]);
        if (unitFaces) return MakeUnitFaces(args[1]);
        const std::vector<art::CatalogueAsset> assets = ReadCatalogueFile(args[1]);
        if (list) {
            for (const art::CatalogueAsset& asset : assets)
                std::printf("%s\n", art::TreePathOf(asset).generic_string().c_str());
            return 0;
        }
        // Every picture is drawn before any is written, so a shape that does not fit writes nothing.
        std::vector<art::RgbaImage> images;
        for (const art::CatalogueAsset& asset : assets) images.push_back(art::DrawPlaceholder(asset));
        for (size_t i = 0; i < assets.size(); ++i)
            art::WriteTgaFile(std::filesystem::path(args[2]) / art::TreePathOf(assets[i]), images[i], assets[i].bits);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvgenart: %s\n", e.what());
        return 1;
    }
    return 0;
}
