// Every draw of a random stream in the source, against the streams' marks: the callers of the table below are the
// test's data, and the source is read to find them. A draw that reaches battlefield state must come from a hashed
// stream (on every machine of a game the hashed streams advance alike); a draw that only a frame, a view or the
// local player's sight reaches must come from a stream that is not hashed, or from the machine-local one. A new
// draw fails the test until it joins the table with its reach; the failure prints the line to add.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/random_streams.h"

namespace {

namespace fs = std::filesystem;
using core::MachineLocalStream;
using core::RandomStreamOf;

// The reach is a judgement made by whoever adds a row; the tests do not derive it from the source.
// They check that the row's stream carries a mark that fits the reach, so a wrong reach with a
// matching stream passes unnoticed.
enum Reach {
    Tick,     // at the tick on every machine, and it may write battlefield state: a hashed stream
    Display,  // at the tick (or at start) on every machine, writing display state only: a stream not hashed
    Frame,    // only a frame, a view, a setting of one machine or the local player's sight reaches it: not hashed
    Local,    // on one machine only: the machine-local stream
};

// File, function and stream together form the key that is compared with the source. A function
// that draws from two streams needs two rows, as PickAmong has for streams 13 and 21.
struct Caller {
    // Relative to the source root, with forward slashes on every platform.
    const char* file;
    // The bare name without its class, since the scan takes the identifier directly before the
    // first parenthesis: "void A::B(int x)" is listed as B.
    const char* function;  // the function the draw stands in (the enclosing one for a lambda)
    // A plain number and a RandomStreamOf name of the same value give the same key, so a row may
    // use either, however the source spells the call.
    int stream;
    // Calls in the text are counted, not calls at run time: one draw inside a loop is 1, and two
    // draws on one line are 2.
    int draws;  // the draws written in it
    Reach reach;
};

// clang-format off
const Caller Callers[] = {
    {"ai/patrol_task.cpp", "McPatrolPickHex", RandomStreamOf::PatrolTask, 2, Tick},
    {"net/game_setup.cpp", "BoundText", RandomStreamOf::Lobby, 1, Display},
    {"sounds/env_sounds.cpp", "EnvSoundCategoryOfHex", RandomStreamOf::OverlaysAndSoundEvents, 1, Frame},
    {"sounds/env_sounds.cpp", "PickEnvSound", RandomStreamOf::OverlaysAndSoundEvents, 1, Frame},
    {"sounds/env_sounds.cpp", "PlayEnvSounds", RandomStreamOf::OverlaysAndSoundEvents, 2, Frame},
    {"sounds/music.cpp", "PickMusicTrack", RandomStreamOf::OverlaysAndSoundEvents, 1, Frame},
    {"sounds/exclamations.cpp", "VoiceDraw", RandomStreamOf::VoiceExclamations, 1, Local},
    {"frontend/multi_debug_form.cpp", "Tick", RandomStreamOf::ShellAndStatsOverlay, 2, Frame},
    {"gameflow/campaign_store.cpp", "FetchStoredCharacter", RandomStreamOf::CampaignStore, 1, Tick},
    {"gameflow/speech_subtitle.cpp", "TalkDraw", RandomStreamOf::Subtitles, 1, Local},
    {"ingame/input/map_input.cpp", "SayClickExclamation", RandomStreamOf::InGameInterface, 1, Local},
    {"ingame/input/placement.cpp", "BeginBuildingPlacement", RandomStreamOf::InGameInterface, 1, Local},
    {"ingame/input/selection.cpp", "Chance", RandomStreamOf::InGameInterface, 1, Local},
    {"render/birds.cpp", "R", 9, 1, Frame},
    {"render/explosion_effects.cpp", "PickExplosionAnim", 17, 1, Display},
    {"render/explosion_effects.cpp", "PlaySound", MachineLocalStream, 1, Local},
    {"render/face_portrait.cpp", "PickAmong", 13, 1, Tick},
    {"render/face_portrait.cpp", "PickAmong", 21, 1, Display},
    {"render/face_portrait.cpp", "PickByFrequency", 13, 2, Tick},
    {"render/face_portrait.cpp", "PickColor", 13, 2, Tick},
    {"render/flying_shots.cpp", "LaunchShot", 17, 4, Display},
    {"render/ground_spots.cpp", "AddSpot", 17, 1, Display},
    {"render/human_sprites.cpp", "AnimateHuman", RandomStreamOf::AnimationSteps, 1, Tick},
    {"render/shimmers.cpp", "R", 17, 1, Frame},
    {"render/smoke.cpp", "Draw17", 17, 1, Display},
    {"render/terrain_tiles.cpp", "FillGroundTriangle", 2, 2, Frame},
    {"render/vehicle_sprites.cpp", "AnimateVehicle", RandomStreamOf::AnimationSteps, 1, Tick},
    {"render/vehicle_sprites.cpp", "Build", 17, 3, Display},
    {"render/waves.cpp", "R", MachineLocalStream, 1, Local},
    {"render/wind.cpp", "WindDraw", 5, 1, Tick},
    {"script/builtins_characters.cpp", "SkillDraw", RandomStreamOf::ScriptBuiltIns, 1, Tick},
    {"script/builtins_environment.cpp", "ScriptDraw", RandomStreamOf::ScriptBuiltIns, 1, Tick},
    {"script/builtins_general.cpp", "Draw14", RandomStreamOf::ScriptBuiltIns, 1, Tick},
    {"script/builtins_units.cpp", "CrateRecord", 15, 1, Tick},
    {"script/builtins_units.cpp", "PlaceScriptObject", 15, 2, Tick},
    {"script/builtins_waypoints.cpp", "R14", RandomStreamOf::ScriptBuiltIns, 1, Tick},
    {"script/random_hexes.cpp", "HexDraw", RandomStreamOf::ScriptAreaDamage, 1, Tick},
    {"shell/screen_modes.cpp", "RandomColour", 20, 3, Frame},
    {"simulation/activity_completion.cpp", "MountAnimationDone", 6, 1, Tick},
    {"simulation/animal_idle.cpp", "Animate", 6, 1, Tick},
    {"simulation/animal_idle.cpp", "ApemanIdle", 6, 4, Tick},
    {"simulation/animal_idle.cpp", "CreatureIdle", 6, 3, Tick},
    {"simulation/animal_idle.cpp", "FishIdle", 6, 1, Tick},
    {"simulation/animal_idle.cpp", "MastodontIdle", 6, 3, Tick},
    {"simulation/animal_idle.cpp", "TigerIdle", 6, 3, Tick},
    {"simulation/animal_idle.cpp", "Turn", 6, 1, Tick},
    {"simulation/animal_idle.cpp", "WaterBirdIdle", 6, 6, Tick},
    {"simulation/command_interpreter.cpp", "Speaks", RandomStreamOf::CommandInterpreter, 1, Tick},
    {"simulation/damage.cpp", "HitExclamation", 7, 3, Tick},
    {"simulation/damage.cpp", "PutsToSleep", 6, 1, Tick},
    {"simulation/delayed_effects.cpp", "TimeSpacePush", 6, 1, Tick},
    {"simulation/explosions.cpp", "ConvertEnvironment", 15, 1, Tick},
    {"simulation/fire_ticks.cpp", "ApplyShotRule", 7, 1, Tick},
    {"simulation/fire_ticks.cpp", "IdleSweep", 6, 1, Tick},
    {"simulation/fire_ticks.cpp", "MaybeCallOut", 7, 1, Tick},
    {"simulation/idle_behaviour.cpp", "FleeFromEnemies", 6, 1, Tick},
    {"simulation/idle_behaviour.cpp", "HumanWander", 6, 1, Tick},
    {"simulation/idle_behaviour.cpp", "IdleAnimation", 6, 3, Tick},
    {"simulation/lives_tick.cpp", "BuildingLives", 6, 1, Tick},
    {"simulation/lives_tick.cpp", "HumanLives", 6, 1, Tick},
    {"simulation/lives_tick.cpp", "VehicleLives", 6, 1, Tick},
    {"simulation/order_execution.cpp", "SayMovingExclamation", RandomStreamOf::OrderExecution, 2, Tick},
    {"simulation/shots.cpp", "CloseCombatAnimation", 6, 1, Tick},
    {"simulation/shots.cpp", "FireShot", 11, 3, Tick},
    {"simulation/shots.cpp", "ScatterImpacts", 11, 2, Tick},
    {"simulation/shots.cpp", "ScheduleExplosion", 11, 1, Tick},
    {"simulation/unit_operations.cpp", "Draw6", RandomStreamOf::UnitSimulation, 1, Tick},
    {"simulation/wild_creatures.cpp", "ApproachTamer", 16, 3, Tick},
    {"simulation/wild_creatures.cpp", "FleeVector", 6, 2, Tick},
    {"simulation/wild_creatures.cpp", "WildApemanTick", 6, 1, Tick},
    {"simulation/wild_creatures.cpp", "WildBirdTick", 6, 2, Tick},
    {"simulation/wild_creatures.cpp", "WildMastodonTick", 6, 5, Tick},
    {"simulation/wild_creatures.cpp", "WildTigerTick", 6, 4, Tick},
    {"world/cargo_drops.cpp", "MakeDropCrate", 15, 1, Tick},
    {"world/cargo_drops.cpp", "ScatterWreckCrates", 6, 2, Tick},
    {"world/character_names.cpp", "DrawNameRandom", RandomStreamOf::WorldCreation, 1, Tick},
    {"world/containers.cpp", "DropArtefactCrate", 15, 1, Tick},
    {"world/corpses.cpp", "NewCorpse", 19, 1, Tick},
    {"world/ground_cover.cpp", "GrowGrassStep", 1, 2, Tick},
    {"world/ground_cover.cpp", "SetNodeRelief", RandomStreamOf::GroundCover, 1, Tick},
    {"world/line_of_fire.cpp", "PickEnvironmentInRange", RandomStreamOf::WorldPlacement, 1, Tick},
    {"world/map_grid.cpp", "CreateMapGrid", 3, 2, Tick},
    {"world/object_creation.cpp", "AssignVoice", 7, 1, Tick},
    {"world/object_creation.cpp", "NewCrateObject", 15, 2, Tick},
    {"world/object_creation.cpp", "NewHumanObject", 15, 1, Tick},
    {"world/occupancy.cpp", "FallToNeighbour", 6, 1, Tick},
    {"world/occupancy.cpp", "PlaceNear", 15, 2, Tick},
    {"world/power.cpp", "BasePowerRoll", 6, 1, Tick},
    {"world/skills.cpp", "DrawSkillRandom", RandomStreamOf::WorldCreation, 1, Tick},
};
// clang-format on

// The RandomStreamOf names a DrawRandomStream call may give.
const std::map<std::string, int> StreamNames = {
    {"GroundCoverRegrowth", RandomStreamOf::GroundCoverRegrowth},
    {"GroundLayer", RandomStreamOf::GroundLayer},
    {"MapGridCreation", RandomStreamOf::MapGridCreation},
    {"ObjectDrawing", RandomStreamOf::ObjectDrawing},
    {"SmokeAndGroundMarks", RandomStreamOf::SmokeAndGroundMarks},
    {"UnitSimulation", RandomStreamOf::UnitSimulation},
    {"AnimationSteps", RandomStreamOf::AnimationSteps},
    {"WorldPlacement", RandomStreamOf::WorldPlacement},
    {"ObjectCreation", RandomStreamOf::ObjectCreation},
    {"OrderExecution", RandomStreamOf::OrderExecution},
    {"CommandInterpreter", RandomStreamOf::CommandInterpreter},
    {"InGameInterface", RandomStreamOf::InGameInterface},
    {"VoiceExclamations", RandomStreamOf::VoiceExclamations},
    {"AnimatedPaths", RandomStreamOf::AnimatedPaths},
    {"Birds", RandomStreamOf::Birds},
    {"OverlaySprites", RandomStreamOf::OverlaySprites},
    {"DamageAndExplosions", RandomStreamOf::DamageAndExplosions},
    {"ScriptAreaDamage", RandomStreamOf::ScriptAreaDamage},
    {"PatrolTask", RandomStreamOf::PatrolTask},
    {"FacePortraitSeeds", RandomStreamOf::FacePortraitSeeds},
    {"GroundCover", RandomStreamOf::GroundCover},
    {"ScriptBuiltIns", RandomStreamOf::ScriptBuiltIns},
    {"CampaignStore", RandomStreamOf::CampaignStore},
    {"WorldCreation", RandomStreamOf::WorldCreation},
    {"WildCreatures", RandomStreamOf::WildCreatures},
    {"DrawnEffects", RandomStreamOf::DrawnEffects},
    {"OverlaysAndSoundEvents", RandomStreamOf::OverlaysAndSoundEvents},
    {"PictureVariant", RandomStreamOf::PictureVariant},
    {"ExplosionEffects", RandomStreamOf::ExplosionEffects},
    {"Subtitles", RandomStreamOf::Subtitles},
    {"ShellAndStatsOverlay", RandomStreamOf::ShellAndStatsOverlay},
    {"FacePortraits", RandomStreamOf::FacePortraits},
    {"Lobby", RandomStreamOf::Lobby},
};

using Key = std::tuple<std::string, std::string, int>;  // file, function, stream

// The draws of the source: every RandomStreamN, DrawRandomStream and MachineLocalRandom call outside the tests, the
// benchmarks and the streams' own file, by file, enclosing function and stream. A stream the text does not name
// plainly counts as -1.
std::map<Key, int> DrawsInSource(const fs::path& root) {
    // Group 1 is the called name and group 2 the digits of a RandomStreamN call, unset for the
    // other two. The parenthesis is part of the match, so a mere mention of a name does not count.
    static const std::regex draw(R"(\b(RandomStream(\d+)|DrawRandomStream|MachineLocalRandom)\()");
    // Anchored, because it is applied to the text that begins at the call. With two calls on one
    // line, each is then matched with its own argument.
    static const std::regex named(R"(^DrawRandomStream\((?:core::)?RandomStreamOf::(\w+))");
    // A function's first line starts at the left margin (namespaces are not indented) and does not end in ";".
    static const std::regex function(
        R"(^(?!namespace|struct|class|#|//|\}|template|using|enum|static_assert)[A-Za-z].*?\b([A-Za-z_]\w*)\s*\()");
    std::map<Key, int> found;
    std::vector<fs::path> files;
    // The iterator is kept by name instead of a range-for, since skipping a folder has to be
    // requested from the iterator itself.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // These names are skipped at any depth, and "build" is a prefix, so build-debug is left
        // out too. Dot folders hold no source to check.
        if (it->is_directory() &&
            (name.rfind("build", 0) == 0 || name == "tests" || name == "bench" || name[0] == '.')) {
            // Skipping the entry with continue alone would still walk into the folder on the next
            // step; this call has to come before the iterator advances.
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting gives the same reading order on each machine. The
    // counts themselves do not depend on it.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        // The generic form uses forward slashes, which is how the table writes its paths.
        const std::string rel = fs::relative(path, root).generic_string();
        // The prefix covers both the header and the source file of the streams, where declarations
        // and definitions would otherwise count as draws.
        if (rel.rfind("core/random_streams.", 0) == 0) continue;
        std::ifstream in(path);
        // Stands for the function until the first one is met, so a draw in an initialiser at the
        // top of a file is reported under "?".
        std::string function_ = "?";
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            // This runs before the line is searched for draws, so a one-line function such as "int
            // R() { return RandomStream9(); }" gets its own draw. Indented lines do not change the
            // name, which keeps a draw in a lambda with the function around it.
            if (std::regex_search(line, m, function) && !line.empty() && line.back() != ';') function_ = m[1];
            // Cutting at "//" keeps draws mentioned in comments out of the count. The cut text has
            // its own variable because the match iterators below point into it.
            const std::string code = line.substr(0, line.find("//"));
            for (auto it = std::sregex_iterator(code.begin(), code.end(), draw); it != std::sregex_iterator(); ++it) {
                // Kept when the argument is a variable, stands on the next line or names a stream
                // that StreamNames lacks. Such a draw matches no row with a numbered stream, so it
                // surfaces in the failure text.
                int stream = -1;
                const std::string word = (*it)[1];
                if (word == "MachineLocalRandom") {
                    stream = MachineLocalStream;
                } else if ((*it)[2].matched) {
                    // The number is read from the name itself: RandomStream17( gives 17.
                    stream = std::stoi((*it)[2]);
                } else {
                    std::smatch n;
                    const std::string rest = code.substr(static_cast<size_t>(it->position()));
                    // A new RandomStreamOf name needs an entry in StreamNames as well, or its
                    // draws are counted under -1.
                    if (std::regex_search(rest, n, named) && StreamNames.count(n[1])) stream = StreamNames.at(n[1]);
                }
                // A key seen for the first time starts at 0, so the first draw makes it 1.
                ++found[{rel, function_, stream}];
            }
        }
    }
    return found;
}

TEST(RandomStreamCallers, EveryDrawOfTheSourceIsInTheTableWithItsReach) {
    std::map<Key, int> table;
    // Rows with the same key add up instead of replacing one another, so the sum is what must
    // equal the count in the source.
    for (const Caller& c : Callers) table[{c.file, c.function, c.stream}] += c.draws;
    // The source is read while the test runs, so the tree has to be present on the machine that
    // runs it, not just where it was built.
    const std::map<Key, int> source = DrawsInSource(TREV_SOURCE_DIR);
    // Both directions are collected in full before anything is checked, so one run shows all
    // differences.
    std::ostringstream missing, gone;
    for (const auto& [key, n] : source) {
        const auto it = table.find(key);
        // The printed line has the table's form with the new count, but lists all four reaches; it
        // does not compile until one is picked. If FireShot gained a fourth draw from stream 11,
        // the line would read 11, 4.
        if (it == table.end() || it->second != n)
            missing << "    {\"" << std::get<0>(key) << "\", \"" << std::get<1>(key) << "\", " << std::get<2>(key)
                    << ", " << n << ", Tick|Display|Frame|Local},\n";
    }
    for (const auto& [key, n] : table) {
        // The same comparison from the table's side. A changed count therefore appears in both
        // texts, while a renamed function appears as missing under its new name and gone under its
        // old one.
        const auto it = source.find(key);
        if (it == source.end() || it->second != n)
            gone << "    " << std::get<0>(key) << " " << std::get<1>(key) << " stream " << std::get<2>(key) << "\n";
    }
    EXPECT_EQ(missing.str(), "") << "draws of the source the table does not hold (or holds with another count)";
    EXPECT_EQ(gone.str(), "") << "callers of the table the source no longer has";
}

TEST(RandomStreamCallers, EachReachDrawsFromAStreamOfItsMark) {
    // Streams count from 1 and their cells from 0, hence the subtraction. The range is tested
    // first, so a number outside it gives false and never reaches the array.
    const auto hashed = [](int stream) {
        return stream >= 1 && stream <= core::RandomStreamCount &&
               core::RandomStreamCells()[static_cast<size_t>(stream - 1)].hashed;
    };
    for (const Caller& c : Callers) {
        SCOPED_TRACE(std::string(c.file) + " " + c.function + " stream " + std::to_string(c.stream));
        // Asserted before the switch because a number out of range counts as not hashed and would
        // pass as Display or Frame. A failure here ends the test at that row.
        ASSERT_TRUE(c.stream == MachineLocalStream || (c.stream >= 1 && c.stream <= core::RandomStreamCount));
        switch (c.reach) {
            case Tick: EXPECT_TRUE(hashed(c.stream)) << "a draw that reaches the world from a stream not hashed"; break;
            // Display and Frame face the same check; the difference between them records when the
            // draw happens and is not tested.
            case Display:
            case Frame:
                EXPECT_FALSE(hashed(c.stream)) << "a hashed stream drawn where only one machine's view reaches";
                break;
            // Stricter than the case above: being unhashed is not enough, so a numbered stream
            // fails here even when its mark would suit Frame.
            case Local: EXPECT_EQ(c.stream, MachineLocalStream); break;
        }
    }
}

}  // namespace
