// tvrun: the headless runner. It runs a whole mission of the packs, or a battlefield built from a scenario file on the
// tiny rules, with the game's hooks installed in the headless mode, and prints one line a tick with the game-state
// hash, so that two runs (or two builds) can be compared line by line.
//
//   tvrun MISSION [--ticks N] [--seed S] [--game-folder F] [--frame FILE.tga] [--check]
//   tvrun --scenario FILE [--ticks N] [--events] [--check]
//   either form also takes [--save-at T NAME] [--load NAME]; a scenario that does takes [--game-folder F] too
//
// A mission starts as the game starts it (the core services and the engine on the packs of the program's folder, or
// of F; the game's one-time set-up; the random streams seeded with S, 1 by default; the start of a single mission)
// and runs through the game tick. A result other than 0 ends the run at its tick with the line "result " and the
// code. With --frame, after the last tick the game view is started on a headless display of 1024 x 768 at the view
// origin the mission left, one frame of it is drawn, and the frame presented is written as a 24-bit TGA; drawing
// changes no game state, so the lines are those of the same run without --frame. MISSION names a mission of the
// packs ("Outpost", "__Am\01") and must be a safe data name; FILE and F are the developer's own paths.
//
// A scenario is a text of lines; a blank line or one that starts with "#" is passed over:
//   rules tiny                              the rule set (the only one there is)
//   seed S                                  the seed of the random streams, before the map (default 1)
//   map C R                                 a bare map of C columns and R rows
//   wall X0 Y0 X1 Y1                        a rectangle of hexes that keeps every mover out
//   water X0 Y0 X1 Y1                       a rectangle of deep water
//   obstacle X0 Y0 X1 Y1                    environment obstacles over a rectangle
//   human SIDE NATION CLASS X Y DIR
//   vehicle SIDE NATION CHASSIS ENGINE CONTROL WEAPON X Y DIR   (a soldier of its side drives it)
//   building SIDE NATION TYPE X Y DIR
//   crate SIDE MATERIAL AMOUNT X Y DIR      MATERIAL 0 cans, 1 oil, 2 aldurite, 3 an artefact
//   at T TEXT                               posts the command TEXT (the rest of the line, "\xNN" for a byte) at
//                                           the start of tick T, 1..N
//   multiplayer                             a multiplayer game: each side that has objects when the run starts is
//                                           played by a player of its own (from 0, in side order), and a loop-back
//                                           stand-in of the network hands each "at" text over at its tick, sent by
//                                           the player of the side its first unit (or the side it names) belongs to
//   playerside N                            the side of this machine's player (0..8; default 1)
//   select N                                the object numbered N is this machine's main selected object
// Errors in the scenario give "line n: " and what is wrong, and exit code 2. --check runs the grid check after
// every tick; a mismatch is printed and the run ends with exit code 1.
//
// --save-at T NAME writes the saved game NAME of the profile after tick T (0: before the first tick) and runs on.
// --load NAME starts from the saved game NAME instead: the line of its tick is printed first, then the ticks after it
// up to N. A scenario that loads takes its rules and its "at" lines (those after the saved tick) from its file again,
// and its battlefield from the save. A save and a load at any tick print the lines of the run that never saved: a
// scenario's battlefield is made ready as a game's start makes a map's (the units' stats with their crews aboard,
// the preparation of a loaded game), and its humans, made without the faces of the packs, have none after a load
// either.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_startup.h"
#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "core/path_services.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "engine/engine_startup.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/saved_games.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/headless_display.h"
#include "platform/paths.h"
#include "render/sprite_makers.h"
#include "render/view_frame.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "simulation/command_interpreter.h"
#include "simulation/command_layouts.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/grid_occupancy.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "tests/fixtures/tiny_rules.h"
#include "tools/art/art_tga.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/portraits.h"
#include "world/rules_buildings.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: tvrun --scenario FILE [--ticks N] [--events] [--check]\n"
    "       tvrun MISSION [--ticks N] [--seed S] [--game-folder F] [--frame FILE.tga] [--check]\n"
    "  Runs the scenario, or the mission of the packs, headless for N ticks (default 100) and prints every tick and\n"
    "  its game-state hash; a mission's result other than 0 ends the run with the line \"result\" and the code.\n"
    "  --seed S         the seed of the random streams before the mission starts (default 1)\n"
    "  --game-folder F  the folder of the packs (default the program's folder)\n"
    "  --frame FILE     after the last tick draws one frame of the game view (1024 x 768) into a 24-bit TGA\n"
    "  --events  also prints the script events of each tick\n"
    "  --check   checks the grid's occupants after every tick; a mismatch ends the run with exit code 1\n"
    "  --save-at T NAME  writes the saved game NAME after tick T (0: before the first) and runs on\n"
    "  --load NAME       starts from the saved game NAME, printing its tick's line, then the ticks after it\n"
    "  (the saves are the profile's of the game folder; a scenario that saves or loads may name it too)\n"
    "  Scenario lines: rules tiny | seed S | map C R | wall|water|obstacle X0 Y0 X1 Y1 |\n"
    "    human SIDE NATION CLASS X Y DIR | vehicle SIDE NATION CHASSIS ENGINE CONTROL WEAPON X Y DIR |\n"
    "    building SIDE NATION TYPE X Y DIR | crate SIDE MATERIAL AMOUNT X Y DIR | at T COMMAND (\\xNN a byte) |\n"
    "    multiplayer | playerside N | select N   (a crate's MATERIAL: 0 cans, 1 oil, 2 aldurite, 3 an artefact)\n";

// A wrong scenario or command line: exit code 2 with the message.
class RunError : public platform::Error {
public:
    using platform::Error::Error;
};

struct Options {
    std::string scenario;
    std::string mission;
    int32_t ticks = 100;
    uint32_t seed = 1;
    std::string gameFolder;
    std::string frame;
    bool events = false;
    bool check = false;
    // The saved games of the run: the tick of the save (-1 none) and its name, the save to start from.
    int32_t saveAt = -1;
    std::string saveName;
    std::string loadName;
};

// The save and the load of a run: their options read from the arguments at i (false when they are none of them).
bool ParseSaveOption(const std::vector<std::string>& args, size_t& i, Options& o);

std::optional<int64_t> ParseInt(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -v : v;
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    bool seedGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--scenario" || a == "--ticks" || a == "--seed" || a == "--game-folder" || a == "--frame") {
            if (i + 1 == args.size()) throw RunError(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--scenario") {
                o.scenario = value;
            } else if (a == "--ticks") {
                const std::optional<int64_t> n = ParseInt(value);
                if (!n || *n < 0 || *n > 100000000) throw RunError("--ticks takes a number of ticks, not " + value);
                o.ticks = static_cast<int32_t>(*n);
            } else if (a == "--seed") {
                const std::optional<int64_t> n = ParseInt(value);
                if (!n || *n < 0 || *n > 4294967295LL)
                    throw RunError("--seed takes a number 0..4294967295, not " + value);
                o.seed = static_cast<uint32_t>(*n);
                seedGiven = true;
            } else if (a == "--game-folder") {
                o.gameFolder = value;
            } else {
                o.frame = value;
            }
        } else if (ParseSaveOption(args, i, o)) {
        } else if (a == "--events") {
            o.events = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (!a.empty() && a[0] != '-' && o.mission.empty()) {
            o.mission = a;
        } else {
            throw RunError("unknown argument " + a);
        }
    }
    if (o.scenario.empty() && o.mission.empty()) throw RunError("a MISSION or --scenario FILE is needed");
    if (!o.scenario.empty() && !o.mission.empty()) throw RunError("a MISSION or --scenario FILE, not both");
    // A scenario brings its own seed and rules: the mission's options do not apply to it.
    // A scenario that saves or loads may name the game folder its saves live in.
    const bool saves = o.saveAt >= 0 || !o.loadName.empty();
    if (!o.scenario.empty() && (seedGiven || (!o.gameFolder.empty() && !saves) || !o.frame.empty()))
        throw RunError("--seed, --game-folder and --frame are for a mission; a scenario has its seed line");
    // The events are recorded by a stand-in of the world's hooks, which would keep them from a mission's scripts.
    if (!o.mission.empty() && o.events) throw RunError("--events is for a scenario");
    return o;
}

bool ParseSaveOption(const std::vector<std::string>& args, size_t& i, Options& o) {
    const std::string& a = args[i];
    if (a != "--save-at" && a != "--load") return false;
    const size_t values = a == "--save-at" ? 2 : 1;
    if (i + values >= args.size()) throw RunError(a + (values == 2 ? " needs a tick and a name" : " needs a name"));
    const std::string& name = args[i + values];
    // The name joins the paths of the profile's save folder.
    if (!flow::IsGoodSaveName(name)) throw RunError("not a save name: \"" + name + "\"");
    if (a == "--save-at") {
        const std::optional<int64_t> t = ParseInt(args[i + 1]);
        if (!t || *t < 0 || *t > 100000000) throw RunError("--save-at takes a tick, not " + args[i + 1]);
        o.saveAt = static_cast<int32_t>(*t);
        o.saveName = name;
    } else {
        o.loadName = name;
    }
    i += values;
    return true;
}

// The save of a run after its tick; a save that fails ends the run.
void SaveAtTick(const Options& options, int32_t tick) {
    if (options.saveAt != tick) return;
    if (!flow::SaveGame(options.saveName)) throw RunError("the saved game " + options.saveName + " was not written");
}

// The lines of a scenario that make its battlefield: a scenario that loads a saved game takes that from the save.
bool MakesBattlefield(const std::string& word) {
    for (const char* w : {"seed", "map", "wall", "water", "obstacle", "human", "vehicle", "building", "crate"}) {
        if (word == w) return true;
    }
    return false;
}

// The lines of a scenario file, as the words of each and the text after the tick of an "at" line.
struct ScenarioLine {
    int number = 0;
    std::vector<std::string> words;
    std::string rest;  // "at" lines: everything after "at T "
};

std::vector<ScenarioLine> SplitLines(const std::string& text) {
    std::vector<ScenarioLine> lines;
    int number = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number;
        start = end + 1;
        ScenarioLine l;
        l.number = number;
        size_t p = 0;
        // The words; an "at" line stops after its tick, the rest of it is the command as it stands.
        while (p < line.size()) {
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
            if (p == line.size()) break;
            size_t q = p;
            while (q < line.size() && line[q] != ' ' && line[q] != '\t') ++q;
            l.words.push_back(line.substr(p, q - p));
            p = q;
            if (l.words.size() == 2 && l.words[0] == "at") {
                if (p < line.size()) l.rest = line.substr(p + 1);
                break;
            }
        }
        if (l.words.empty() || l.words[0][0] == '#') continue;
        lines.push_back(std::move(l));
    }
    return lines;
}

// The command text with each "\xNN" turned into its byte; a backslash otherwise stands for itself.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size() || text[i + 1] != 'x') {
            out += text[i];
            continue;
        }
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = i + 2 < text.size() ? hex(text[i + 2]) : -1;
        const int lo = i + 3 < text.size() ? hex(text[i + 3]) : -1;
        if (hi < 0 || lo < 0) throw RunError("bad escape \"" + text.substr(i, 4) + "\"");
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    if (out.size() > 255) throw RunError("a command holds at most 255 characters");
    return out;
}

// The scenario read and its world built, line by line, so that each error names its line.
class Scenario {
public:
    explicit Scenario(const Options& options) : options_(options) {}

    // `loads`: the battlefield comes from a saved game.
    void Build(const std::vector<ScenarioLine>& lines, bool loads = false) {
        for (const ScenarioLine& line : lines) {
            try {
                BuildLine(line);
            } catch (const RunError& e) {
                throw RunError("line " + std::to_string(line.number) + ": " + e.what());
            } catch (const fixtures::FixtureError& e) {
                throw RunError("line " + std::to_string(line.number) + ": " + e.what());
            } catch (const platform::Error& e) {
                throw RunError("line " + std::to_string(line.number) + ": " + e.what());
            }
        }
        if (world::MapGrid == nullptr && !loads) throw RunError("the scenario has no map line");
    }

    // The commands of each tick, in the order of their lines.
    const std::multimap<int32_t, std::string>& Commands() const { return commands_; }
    bool Multiplayer() const { return multiplayer_; }
    int32_t PlayerSide() const { return playerSide_; }
    // The main selected object's number; 0 none.
    int32_t Selected() const { return select_; }

private:
    void BuildLine(const ScenarioLine& line) {
        const std::string& word = line.words[0];
        const size_t values = line.words.size() - 1;
        if (word == "rules") {
            Expect(line, 1, "rules tiny");
            if (line.words[1] != "tiny") throw RunError("unknown rules \"" + line.words[1] + "\"; there is tiny");
            if (rules_) throw RunError("a second rules line");
            fixtures::LoadTinyRules();
            rules_ = true;
        } else if (word == "seed") {
            Expect(line, 1, "seed S");
            if (world::MapGrid != nullptr) throw RunError("seed after the map");
            seed_ = static_cast<uint32_t>(Number(line.words[1], 0, 4294967295LL));
        } else if (word == "map") {
            Expect(line, 2, "map C R");
            if (world::MapGrid != nullptr) throw RunError("a second map line");
            const int32_t c = static_cast<int32_t>(Number(line.words[1], 1, 1000));
            const int32_t r = static_cast<int32_t>(Number(line.words[2], 1, 1000));
            // The relief of a new map draws from stream 3: the streams are seeded first.
            core::SeedRandomStreams(seed_);
            fixtures::MakeBareMapOf(c, r);
        } else if (word == "wall" || word == "water" || word == "obstacle") {
            Expect(line, 4, word + " X0 Y0 X1 Y1");
            NeedMap();
            const fixtures::HexRect rect{Coordinate(line.words[1]), Coordinate(line.words[2]),
                                         Coordinate(line.words[3]), Coordinate(line.words[4])};
            if (word == "wall") fixtures::PutWall(rect);
            if (word == "water") fixtures::PutWater(rect);
            if (word == "obstacle") fixtures::PutObstacles(rect);
        } else if (word == "human") {
            Expect(line, 6, "human SIDE NATION CLASS X Y DIR");
            const fixtures::MakeAt at = At(line, 1, 2, 4);
            fixtures::MakeHuman(at, static_cast<int32_t>(Number(line.words[3], 1, 30)));
        } else if (word == "vehicle") {
            Expect(line, 9, "vehicle SIDE NATION CHASSIS ENGINE CONTROL WEAPON X Y DIR");
            const fixtures::MakeAt at = At(line, 1, 2, 7);
            fixtures::MakeVehicle(at, static_cast<int32_t>(Number(line.words[3], 1, 30)),
                                  static_cast<int32_t>(Number(line.words[4], 1, 5)),
                                  static_cast<int32_t>(Number(line.words[5], 1, 5)),
                                  static_cast<int32_t>(Number(line.words[6], 0, 60)));
        } else if (word == "building") {
            Expect(line, 6, "building SIDE NATION TYPE X Y DIR");
            const fixtures::MakeAt at = At(line, 1, 2, 4);
            const int32_t type = static_cast<int32_t>(Number(line.words[3], 1, 100));
            if (type > world::BuildingCount) throw RunError("no building type " + line.words[3]);
            fixtures::MakeBuilding(at, type);
        } else if (word == "crate") {
            Expect(line, 6, "crate SIDE MATERIAL AMOUNT X Y DIR");
            fixtures::MakeAt at = At(line, 1, 0, 4);
            at.nation = 0;
            // The game's materials are 1 (cans) to 4 (an artefact); a crate of none is no crate a game can hold.
            fixtures::MakeCrate(at, static_cast<int32_t>(Number(line.words[2], 0, 3)) + world::Material::Cans,
                                static_cast<int32_t>(Number(line.words[3], 1, 1000)));
        } else if (word == "at") {
            if (values < 1 || line.rest.empty()) throw RunError("at takes a tick and a command: at T COMMAND");
            const int32_t tick = static_cast<int32_t>(Number(line.words[1], 1, 100000000));
            if (tick > options_.ticks)
                throw RunError("tick " + std::to_string(tick) + " is past the run of " +
                               std::to_string(options_.ticks) + " ticks");
            commands_.emplace(tick, Unescape(line.rest));
        } else if (word == "multiplayer") {
            Expect(line, 0, "multiplayer");
            multiplayer_ = true;
        } else if (word == "playerside") {
            Expect(line, 1, "playerside N");
            playerSide_ = static_cast<int32_t>(Number(line.words[1], 0, 8));
        } else if (word == "select") {
            Expect(line, 1, "select N");
            const int32_t n = static_cast<int32_t>(Number(line.words[1], 1, 100000));
            if (world::ObjectAt(n) == nullptr) throw RunError("no object " + line.words[1]);
            select_ = n;
        } else {
            throw RunError("unknown word \"" + word + "\"");
        }
        (void)values;
    }

    static void Expect(const ScenarioLine& line, size_t values, const std::string& form) {
        if (line.words.size() - 1 != values) throw RunError(line.words[0] + " takes: " + form);
    }
    static void NeedMap() {
        if (world::MapGrid == nullptr) throw RunError("no map yet");
    }
    void NeedRules() const {
        if (!rules_) throw RunError("no rules yet");
    }
    static int64_t Number(const std::string& text, int64_t lo, int64_t hi) {
        const std::optional<int64_t> v = ParseInt(text);
        if (!v) throw RunError("\"" + text + "\" is not a number");
        if (*v < lo || *v > hi)
            throw RunError(text + " is not within " + std::to_string(lo) + ".." + std::to_string(hi));
        return *v;
    }
    static int32_t Coordinate(const std::string& text) { return static_cast<int32_t>(Number(text, -1000, 1000)); }

    // Side, nation (index 0: none), and the hex and facing from index xy on.
    fixtures::MakeAt At(const ScenarioLine& line, size_t side, size_t nation, size_t xy) const {
        NeedRules();
        NeedMap();
        fixtures::MakeAt at;
        at.side = static_cast<int32_t>(Number(line.words[side], 0, 8));
        at.nation = nation == 0 ? 0 : static_cast<int32_t>(Number(line.words[nation], 0, 3));
        at.x = Coordinate(line.words[xy]);
        at.y = Coordinate(line.words[xy + 1]);
        at.dir = static_cast<int32_t>(Number(line.words[xy + 2], 0, 5));
        if (!world::IsHexOnMap(at.x, at.y))
            throw RunError("hex (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") is off the map");
        return at;
    }

    const Options& options_;
    bool rules_ = false;
    uint32_t seed_ = 1;
    bool multiplayer_ = false;
    int32_t playerSide_ = 1;
    int32_t select_ = 0;
    std::multimap<int32_t, std::string> commands_;
};

// The network of a multiplayer scenario: every text handed over at a tick is the next tick command of that tick,
// with its sender, in the order handed over; a text the game sends goes out to every machine, this one included,
// and arrives with the texts of the next tick. Every other call goes on to the game's hooks.
class LoopBackNet final : public sim::SimHooks {
public:
    explicit LoopBackNet(sim::SimHooks& passOn) : passOn_(passOn) {}

    void Hand(std::string text, int32_t player) { due_.push_back({std::move(text), player}); }
    // At the end of a tick: what is left unread is dropped, and what the game sent becomes due.
    void NextTick() {
        due_ = std::move(sent_);
        sent_.clear();
        next_ = 0;
    }

    void NetSendCommand(std::string_view text) override {
        const int32_t side = world::PlayerSide;
        const int32_t player = side >= 1 && side <= 8 ? world::SidePlayerTable[side] : world::NoPlayer;
        sent_.push_back({std::string(text), player});
    }
    std::optional<sim::TickCommand> NetTakeTickCommand() override {
        if (next_ >= due_.size()) {
            due_.clear();
            next_ = 0;
            return std::nullopt;
        }
        return due_[next_++];
    }

    void PlayDetectionSound(int32_t flag) override { passOn_.PlayDetectionSound(flag); }
    void PlayCreatureSound(world::tmapobject& o, int32_t kind) override { passOn_.PlayCreatureSound(o, kind); }
    void PlaySpecialSound(world::tmapobject& o, int32_t code) override { passOn_.PlaySpecialSound(o, code); }
    void PlayVehicleEngineSound(world::tvehicle& v) override { passOn_.PlayVehicleEngineSound(v); }
    void StopVehicleEngineSound(world::tvehicle& v) override { passOn_.StopVehicleEngineSound(v); }
    void PlayHumanWeaponSound(world::tclovek& h) override { passOn_.PlayHumanWeaponSound(h); }
    void PlayVehicleWeaponSound(world::tvehicle& v) override { passOn_.PlayVehicleWeaponSound(v); }
    void PlayBuildingWeaponSound(world::tbuilding& b) override { passOn_.PlayBuildingWeaponSound(b); }
    void StopWeaponSound(world::tmapobject& o) override { passOn_.StopWeaponSound(o); }
    void RestartBuildingSound(world::tbuilding& b) override { passOn_.RestartBuildingSound(b); }
    void SetSmokeLevel(world::tmapobject& o, int32_t level) override { passOn_.SetSmokeLevel(o, level); }
    void SmokeTick(world::tmapobject& o) override { passOn_.SmokeTick(o); }
    void AddMaterializationEffect(int32_t x, int32_t y, int32_t kind) override {
        passOn_.AddMaterializationEffect(x, y, kind);
    }
    void AddWarpEffect(int32_t x, int32_t y, int32_t kind) override { passOn_.AddWarpEffect(x, y, kind); }
    void AddExplosion(int32_t x, int32_t y, int32_t a, int32_t type, int32_t b, int32_t c, int32_t d) override {
        passOn_.AddExplosion(x, y, a, type, b, c, d);
    }
    void LaunchShot(world::tmapobject& source, int32_t flightTicks, int32_t x, int32_t y, int32_t spread,
                    int32_t kind) override {
        passOn_.LaunchShot(source, flightTicks, x, y, spread, kind);
    }
    void ResetGroundMarks(int32_t nx, int32_t ny) override { passOn_.ResetGroundMarks(nx, ny); }
    void UpdateFactoryChoices() override { passOn_.UpdateFactoryChoices(); }
    void RequestPanelRefresh(sim::Panel panel) override { passOn_.RequestPanelRefresh(panel); }
    uint8_t McTaskKind(int32_t handle) override { return passOn_.McTaskKind(handle); }
    void McNoteBlockedUnit(int32_t handle, world::tmapobject& unit) override {
        passOn_.McNoteBlockedUnit(handle, unit);
    }
    void McOnBuildOrder(world::tmapobject& unit) override { passOn_.McOnBuildOrder(unit); }
    void McOnVehicleConstructed(world::tvehicle& v) override { passOn_.McOnVehicleConstructed(v); }
    void McOnVehicleRepaired(world::tclovek& m, world::tvehicle& v) override { passOn_.McOnVehicleRepaired(m, v); }
    std::optional<bool> McAttackState(int32_t handle) override { return passOn_.McAttackState(handle); }
    void McMoveAskToGiveWay(int32_t handle, world::tmapobject& asker, world::tmapobject& unit) override {
        passOn_.McMoveAskToGiveWay(handle, asker, unit);
    }

private:
    sim::SimHooks& passOn_;
    std::vector<sim::TickCommand> due_;
    size_t next_ = 0;
    std::vector<sim::TickCommand> sent_;
};

// The player who sends a logged text: the player of the side its first listed unit that exists belongs to (the
// first of a formation move), or of the side an attitude or a side option is for; for a check line the player it
// names. A text that does not parse, or whose side no player plays, has no sender.
int32_t SenderOf(const std::string& text) {
    const std::optional<sim::ParsedCommand> c = sim::ParseCommandText(text);
    if (!c) return sim::NoSender;
    int32_t side = -1;
    switch (c->family) {
        case sim::CommandFamily::SyncCheck:
            return c->params[1] >= 0 && c->params[1] < world::PlayerTable.count ? c->params[1] : sim::NoSender;
        case sim::CommandFamily::Attitude: side = c->params[0]; break;
        case sim::CommandFamily::SideOption: side = c->params[1]; break;
        case sim::CommandFamily::Units:
            for (const int32_t n : c->units) {
                if (const world::tmapobject* o = world::ObjectAt(n)) {
                    side = o->side;
                    break;
                }
            }
            for (const sim::FormationEntry& e : c->formation) {
                if (const world::tmapobject* o = world::ObjectAt(e.unit); o != nullptr && side < 0) side = o->side;
            }
            break;
    }
    if (side < 1 || side > 8) return sim::NoSender;
    const int32_t player = world::SidePlayerTable[side];
    return player >= 0 ? player : sim::NoSender;
}

// A multiplayer game of the sides that have objects, one player each in side order.
void SetUpPlayers() {
    world::MultiplayerGame = true;
    world::PlayerTable = {};
    for (int32_t s = 1; s <= 8; ++s) world::SidePlayerTable[s] = world::NoPlayer;
    for (int32_t s = 1; s <= 8; ++s) {
        bool used = false;
        for (const world::tmapobject& o : world::TableObjects()) used = used || o.side == s;
        if (!used) continue;
        world::PlayerEntry& player = world::PlayerTable.players[world::PlayerTable.count];
        player.active = true;
        player.name = "player " + std::to_string(world::PlayerTable.count + 1);
        player.side = s;
        world::SidePlayerTable[s] = world::PlayerTable.count++;
    }
    world::MarkActiveSides();
}

std::string OrdersOf(const world::tmapobject& o) {
    std::string text;
    for (const world::OrderNode* n = o.orders; n != nullptr; n = n->next) {
        if (!text.empty()) text += ",";
        const uint8_t letter = n->letter;
        char buf[8];
        if (letter >= 32 && letter < 127) {
            text += static_cast<char>(letter);
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02X", letter);
            text += buf;
        }
        text += " " + std::to_string(n->x) + " " + std::to_string(n->y);
    }
    return text.empty() ? "none" : text;
}

void ChooseGameFolder(const Options& options);

// The core services on the program's packs, for a scenario that saves or loads: the profile's save folder and the
// game pack its saves are linked into. None of it is battlefield state.
class SaveServices {
public:
    SaveServices() {
        core::StartCoreServices({});
        core::OpenProfileSettings(core::ProgramSettings().ReadString("profile", ""));
    }
    ~SaveServices() { core::ShutdownCoreServices(); }
    SaveServices(const SaveServices&) = delete;
    SaveServices& operator=(const SaveServices&) = delete;
};

// The stats of the scenario's units as the end of a map's load gives them, with every crew aboard: the humans', then
// the vehicles' (which follow their drivers), then the buildings'.
void FinishScenarioUnits() {
    for (const uint8_t kind : {world::ObjectKind::Human, world::ObjectKind::Vehicle, world::ObjectKind::Building}) {
        for (world::tmapobject& o : world::TableObjects()) {
            if (o.kind == kind) world::RecomputeObjectStats(o);
        }
    }
}

// The game's hooks in the headless mode, taken out again whatever ends the run.
class InstalledGame {
public:
    InstalledGame() { wiring::InstallGame(wiring::Mode::Headless); }
    ~InstalledGame() { wiring::UninstallGame(); }
    InstalledGame(const InstalledGame&) = delete;
    InstalledGame& operator=(const InstalledGame&) = delete;
};

// The line of the tick a loaded game stands at (none at tick 0, which no run prints).
void PrintLoadedTick() {
    if (world::CurrentTick > 0)
        std::printf("%d %016llx\n", world::CurrentTick, static_cast<unsigned long long>(flow::GameStateHash()));
}

// A scenario's battlefield from the saved game, started as the game starts a saved game (the rules the scenario
// loaded stay). The tick it stands at.
int32_t LoadScenarioSave(const std::string& name) {
    const std::string pack = flow::SaveRoot(name) + flow::SaveBaseName(name) + ".tvp";
    if (!platform::ResolveExisting(pack)) throw RunError("no saved game " + name + " (" + pack + ")");
    flow::StartSavedGame(name);
    PrintLoadedTick();
    return world::CurrentTick;
}

int Run(const Options& options) {
    const fs::path file = fs::absolute(options.scenario).lexically_normal();
    const std::optional<fs::path> disk = platform::ResolveExisting(file.string());
    std::error_code ec;
    if (!disk || !fs::is_regular_file(*disk, ec)) throw RunError("no scenario file " + file.string());
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(*disk);

    world::InitWorldState(1);
    Scenario scenario(options);
    std::vector<ScenarioLine> lines = SplitLines(std::string(bytes.begin(), bytes.end()));
    // Saved games live in the profile's folder of the program's packs.
    std::optional<SaveServices> saves;
    if (options.saveAt >= 0 || !options.loadName.empty()) {
        ChooseGameFolder(options);
        saves.emplace();
    }
    if (!options.loadName.empty())
        std::erase_if(lines, [](const ScenarioLine& l) { return MakesBattlefield(l.words[0]); });
    scenario.Build(lines, !options.loadName.empty());

    InstalledGame installed;
    // A scenario plays without the faces of the packs: its humans have none, also when a saved game makes them again.
    world::SetPortraits(nullptr);
    // A scenario's sides take their options from its command lines only. The profile's game options, which a game
    // applies to this machine's side every tick, stay off: in a multiplayer scenario they would reach one side only,
    // as the other players' machines are not run.
    world::GameOptions = {};
    // The battlefield made ready to run as a game's start and a saved game's start make theirs, for this machine's
    // side (which a save keeps with the map).
    if (options.loadName.empty()) {
        world::PlayerSide = static_cast<uint8_t>(scenario.PlayerSide());
        FinishScenarioUnits();
        flow::PrepareLoadedGame();
    }
    const int32_t first = options.loadName.empty() ? 1 : LoadScenarioSave(options.loadName) + 1;
    // The recorder keeps the events and passes the simulation's calls on to the game's hooks.
    fixtures::RecordingWorldHooks recorder;
    recorder.passOn = &world::CurrentWorldHooks();
    world::SetWorldHooks(&recorder);

    // This machine's side and selection differ between the machines of a game and must not change the hashes.
    world::PlayerSide = static_cast<uint8_t>(scenario.PlayerSide());
    world::ViewingSide = static_cast<uint8_t>(scenario.PlayerSide());
    if (world::tmapobject* selected = world::ObjectAt(scenario.Selected())) {
        selected->selected = true;
        world::MainSelectedObject = selected;
        world::SingleSelectedObject = selected;
    }
    std::optional<LoopBackNet> net;
    if (scenario.Multiplayer()) {
        SetUpPlayers();
        world::MultiplayerSetup.localSide = scenario.PlayerSide();
        net.emplace(sim::CurrentSimHooks());
        sim::SetSimHooks(&*net);
    }

    int exitCode = 0;
    auto command = scenario.Commands().lower_bound(first);
    SaveAtTick(options, first - 1);
    for (int32_t tick = first; tick <= options.ticks; ++tick) {
        for (; command != scenario.Commands().end() && command->first == tick; ++command) {
            if (net) {
                net->Hand(command->second, SenderOf(command->second));
            } else {
                world::CurrentWorldHooks().PostCommand(command->second);
            }
        }
        recorder.ClearCalls();
        flow::GameTick();
        if (net) net->NextTick();
        std::printf("%d %016llx\n", tick, static_cast<unsigned long long>(flow::GameStateHash()));
        if (options.events) {
            for (const fixtures::RecordingWorldHooks::Call& call : recorder.Records()) {
                if (call.group == fixtures::HookGroup::Scripts) std::printf("  %s\n", call.text.c_str());
            }
        }
        if (options.check) {
            const std::string mismatch = fixtures::CheckGridOccupancy();
            if (!mismatch.empty()) {
                std::printf("tick %d: %s\n", tick, mismatch.c_str());
                exitCode = 1;
                break;
            }
        }
        SaveAtTick(options, tick);
    }
    // The battlefield's objects; a dead character's record is kept for the campaign of this machine's side alone.
    for (const world::tmapobject& o : world::TableObjects()) {
        if (o.deadRecord) continue;
        std::printf("#%d (%d, %d) activity %u orders %s\n", o.id, o.x, o.y, o.activity, OrdersOf(o).c_str());
    }
    world::SetWorldHooks(nullptr);
    if (net) sim::SetSimHooks(nullptr);
    world::MultiplayerGame = false;
    return exitCode;
}

// ---- Missions -----------------------------------------------------------------------------------------------------

constexpr int32_t FrameWidth = 1024;
constexpr int32_t FrameHeight = 768;

// The developer's own path (read as --scenario FILE is), absolute and normalised.
fs::path OwnPath(const std::string& name) {
    return fs::absolute(name).lexically_normal();
}

// The game folder of the run: the program's own unless F names one.
void ChooseGameFolder(const Options& options) {
    if (options.gameFolder.empty()) return;
    const fs::path folder = OwnPath(options.gameFolder);
    const std::optional<fs::path> disk = platform::ResolveExisting(folder.string());
    std::error_code ec;
    if (!disk || !fs::is_directory(*disk, ec)) throw RunError("no game folder " + folder.string());
    platform::SetProgramFolder(disk->string());
}

// The game and its view as a run of a mission has them, given back in the reverse order whatever ends the run.
class MissionGame {
public:
    explicit MissionGame(const std::string& mission) {
        core::StartCoreServices({});
        coreStarted_ = true;
        engine::StartEngine({});
        engineStarted_ = true;
        wiring::InstallGame(wiring::Mode::Headless);
        installed_ = true;
        core::OpenProfileSettings(core::ProgramSettings().ReadString("profile", ""));
        shell::StartInterfaceTables({});
        interfaceStarted_ = true;
        // Nobody can put a disc in for a headless run: a pack that is nowhere is an error of the run, not a prompt.
        core::SetMissingPackHook({});
        core::TPak& pak = core::GamePak();
        pak.SetQuietLookup(true);
        const core::PakEntryRecord* description = pak.FindFile("Missions\\" + mission + "\\description.txt");
        pak.UnFindFile(description);
        pak.SetQuietLookup(false);
        if (description == nullptr)
            throw RunError("no mission " + mission + " in the packs of " + platform::ProgramFolder());
    }
    ~MissionGame() {
        if (started_) flow::EndGameCleanup();
        if (interfaceStarted_) shell::EndInterfaceTables();
        if (installed_) wiring::UninstallGame();
        if (engineStarted_) engine::StopEngine();
        if (coreStarted_) core::ShutdownCoreServices();
    }
    MissionGame(const MissionGame&) = delete;
    MissionGame& operator=(const MissionGame&) = delete;

    void Start(const std::string& mission, uint32_t seed) {
        flow::GameInitOnce();
        // What the objects of the map and the scripts draw at the start comes from the seed.
        core::SeedRandomStreams(seed);
        started_ = true;
        flow::StartMissionGame(mission);
    }
    // The saved game of the profile in place of the mission's start.
    void Load(const std::string& save, uint32_t seed) {
        flow::GameInitOnce();
        core::SeedRandomStreams(seed);
        started_ = true;
        flow::StartSavedGame(save);
    }

private:
    bool coreStarted_ = false;
    bool engineStarted_ = false;
    bool installed_ = false;
    bool interfaceStarted_ = false;
    bool started_ = false;
};

// One frame of the game view on a headless display of FrameWidth x FrameHeight at the view origin the mission left:
// the view's life cycle (its set-up, its start, one frame, its release) with the sprite makers and the view's redraw
// geometry, which a window installs and a headless run does not; the object layer, which holds the whole picture of
// the view, goes onto the primary and is presented. The picture presented, as the display shows it.
art::RgbaImage DrawViewFrame() {
    platform::HeadlessDisplay display;
    platform::SetDisplay(&display);
    struct Restore {
        ~Restore() {
            render::FreeGameView();
            render::ResetViewFrame();
            render::RemoveSpriteMakers();
            engine::SetViewGeometryHook({});
            platform::CurrentDisplay().ReleasePrimary();
            platform::SetDisplay(nullptr);
        }
    } restore;
    if (display.CreatePrimary(FrameWidth, FrameHeight) != platform::DisplayOk)
        throw RunError("the headless display cannot make its primary surface");

    world::ViewState& view = world::ViewOrigin;
    view.width1 = view.width2 = FrameWidth;
    view.height1 = view.height2 = FrameHeight;
    render::InstallSpriteMakers();
    engine::SetViewGeometryHook([] {
        const world::ViewState& v = world::ViewOrigin;
        return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
    });
    render::InitGameView();
    render::StartGameView();
    render::ViewFrame();

    const engine::TLayer* layer = render::GetViewObjectLayer();
    platform::Surface& primary = *display.Primary();
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    if (primary.Lock(pixels, pitch) != platform::DisplayOk) throw RunError("the primary surface cannot be locked");
    const int32_t width = std::min(layer->width, FrameWidth);
    const int32_t height = std::min(layer->height, FrameHeight);
    for (int32_t y = 0; y < height; ++y) {
        uint16_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch / 2);
        for (int32_t x = 0; x < width; ++x) row[x] = engine::layer_get_pixel(layer, x, y);
    }
    primary.Unlock();
    if (display.ShowPrimary() != platform::DisplayOk) throw RunError("the headless display did not show the frame");

    art::RgbaImage image(FrameWidth, FrameHeight);
    const std::vector<uint32_t>& shown = display.LastFrame();
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = shown[i];
        image.pixels[i] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
    }
    return image;
}

// The frame into the developer's file, whose folder must exist (the frame makes no folders).
void WriteFrame(const std::string& name, const art::RgbaImage& image) {
    const fs::path file = OwnPath(name);
    const std::optional<fs::path> folder = platform::ResolveExisting(file.parent_path().string());
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec))
        throw RunError("cannot write the frame " + file.string() + ": no folder " + file.parent_path().string());
    try {
        art::WriteTgaFile(*folder / file.filename(), image, 24);
    } catch (const platform::Error& e) {
        throw RunError("cannot write the frame " + file.string() + ": " + e.what());
    }
}

int RunMission(const Options& options) {
    if (!core::IsSafeDataName(options.mission)) throw RunError("not a mission name: \"" + options.mission + "\"");
    ChooseGameFolder(options);
    // The headless display's pixels are 5-6-5: the pictures are prepared for it from the first.
    engine::ScreenIs565 = true;
    MissionGame game(options.mission);
    if (options.loadName.empty()) {
        game.Start(options.mission, options.seed);
    } else {
        game.Load(options.loadName, options.seed);
    }
    const int32_t first = world::CurrentTick + 1;
    if (!options.loadName.empty()) PrintLoadedTick();
    SaveAtTick(options, first - 1);

    int exitCode = 0;
    for (int32_t tick = first; tick <= options.ticks; ++tick) {
        flow::GameTick();
        std::printf("%d %016llx\n", tick, static_cast<unsigned long long>(flow::GameStateHash()));
        if (options.check) {
            const std::string mismatch = fixtures::CheckGridOccupancy();
            if (!mismatch.empty()) {
                std::printf("tick %d: %s\n", tick, mismatch.c_str());
                exitCode = 1;
                break;
            }
        }
        if (flow::GameResult != 0) {
            std::printf("result %d\n", flow::GameResult);
            break;
        }
        SaveAtTick(options, tick);
    }
    std::fflush(stdout);
    if (options.frame.empty()) return exitCode;
    // The ends that leave the game screen (results 2, 3, 4 and -4) clean the game up inside their tick.
    if (world::MapGrid == nullptr)
        throw RunError("no frame: the game ended with result " + std::to_string(flow::GameResult) +
                       " and its battlefield is gone");
    WriteFrame(options.frame, DrawViewFrame());
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    try {
        const Options options = ParseOptions(args);
        return options.mission.empty() ? Run(options) : RunMission(options);
    } catch (const RunError& e) {
        std::fprintf(stderr, "tvrun: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvrun: %s\n", e.what());
        return 3;
    }
}
