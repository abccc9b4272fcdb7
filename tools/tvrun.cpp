// tvrun: the headless runner. It runs a whole mission of the packs, or a battlefield built from a scenario file on the
// tiny rules, with the game's hooks installed in the headless mode, and prints one line a tick with the game-state
// hash, so that two runs (or two builds) can be compared line by line.
//
//   tvrun MISSION [--ticks N] [--seed S] [--game-folder F] [--frame FILE.tga] [--check]
//   tvrun --scenario FILE [--ticks N] [--events] [--check]
//   either form also takes [--save-at T NAME]... [--load NAME]; a scenario that does takes [--game-folder F] too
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
//   human SIDE NATION CLASS X Y DIR [STAMINA AGILITY]   the attributes (the bases of defence and speed) default
//                                           to 10 and 11, those of our data's soldiers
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
// A network run plays a scenario as one machine of a multiplayer game on the loopback network:
//   tvrun --scenario FILE --host PORT --players N [--name NAME] [--ticks N] [--commands] [--check]
//   tvrun --scenario FILE --join 127.0.0.1:PORT [--name NAME] [--ticks N] [--commands] [--check]
//   either takes [--drop-after MS] [--leave-at T] too; the host takes [--map FOLDER\VARIANT] [--speed STEPS]
// The host waits in the lobby until N players (itself among them) are in the game and then readies it; every process
// follows the host into the game. Its scenario has, in place of "multiplayer" and "playerside":
//   side P S                                player P plays side S (1..8) of a generated battlefield without a map;
//                                           the lines stand in for the lobby's sides
//   at T player P COMMAND                   posted by player P's process alone, at the start of its tick T
//   at T player P forge KIND COMMAND        the same, but the command's first datagram leaves forged: with player
//                                           Q's bits in its sequence (bits=Q), a byte 1 in its text (byte1), a
//                                           wrong length (length) or a wrong check value (check)
// Each process builds the scenario's battlefield, joins, starts the multiplayer game as the lobby would and makes the
// battlefield ready where the game screen's start would; then every frame runs the game's multiplayer frame work and
// the lockstep's pacing over the game tick. A line a tick with the hash is printed, once for each tick (the game tick
// that ends the game leaves the tick as it was and prints none), with --commands also a line
// "command TICK SENDER TEXT" for each command the tick ran; the objects' lines follow the last tick. The machine that
// hosts the game (the host, or the one a host migration made host) keeps it running (unprinted) until the other players
// have left. Exit code 0 after the ticks, 3 when the game is left (the frame work answers so) or was never entered; the
// drop counts of the host and the client (what its reader refused too) go to standard error, with the wait window's
// showings and the message records the client holds ("tvrun: message INDEX KIND TEXT"). --drop-after MS does what the
// wait window's drop does once the client has waited MS milliseconds, and again every MS while it waits: in a running
// game it tells every player the host is lost (which starts a host migration) when the host's player is among those
// waited for, and otherwise asks the host to drop the players it waits for. --leave-at T leaves the game after tick T
// (the host announces its leaving, and the others migrate to a new host) and ends with exit code 0. A host migration's
// start and end go to standard error. A run whose synchronisation check failed at any tick ends with exit code 1 and
// "tvrun: out of step: the check of tick T failed", even when the game's vote put it back in step.
//
// With --map the host chooses a map of the packs in the lobby (a joining scenario without a map line plays whatever
// map the host chose), and the game runs on the packs as the game program runs it. Such a scenario has no battlefield
// lines, only "at T player P" lines and
//   lobby P FIELD VALUE [SECOND]            a lobby value player P's process queues once it has read the lobby's map
//                                           (the fields of the lobby: 3 team and side, 5 colour, 8 ready, 11 an
//                                           option and its entry, ...)
// Every process runs the lobby's game set-up each frame and shows the table it allowed; the host readies once N
// players are in, its own values are taken and the set-up allows the start, and the game starts once every client
// shows the current table. Each process then starts the map as the game screen does and prints the definition it
// started from, a line "multidef " + each line log channel 7 takes. A game's end prints "result " and this machine's
// result. --speed asks for the game speed the host's speed keys would, STEPS steps of 10 ticks a second up.
//
// --save-at T NAME writes the saved game NAME of the profile after tick T (0: before the first tick) and runs on; given
// again, it saves at each of its ticks (each tick and each name once), so that one run writes the saves of several.
// --load NAME starts from the saved game NAME instead: the line of its tick is printed first, then the ticks after it
// up to N. A scenario that loads takes its rules and its "at" lines (those after the saved tick) from its file again,
// and its battlefield from the save. A save and a load at any tick print the lines of the run that never saved: a
// scenario's battlefield is made ready as a game's start makes a map's (the units' stats with their crews aboard,
// the preparation of a loaded game), and its humans, made without the faces of the packs, have none after a load
// either.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/console_output.h"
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
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/saved_games.h"
#include "ingame/multiplayer_cells.h"
#include "net/game_setup.h"
#include "net/lobby_form.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/net_ports.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/headless_display.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "render/sprite_makers.h"
#include "render/view_frame.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "shell/run_game.h"
#include "simulation/command_interpreter.h"
#include "simulation/command_layouts.h"
#include "simulation/sim_hooks.h"
#include "simulation/sync_check.h"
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

// The attributes of a scenario's human without its own: those of our data's soldiers.
constexpr int32_t DefaultStamina = 10;
constexpr int32_t DefaultAgility = 11;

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
    "  --save-at T NAME  writes the saved game NAME after tick T (0: before the first) and runs on; again for more\n"
    "  --load NAME       starts from the saved game NAME, printing its tick's line, then the ticks after it\n"
    "  (the saves are the profile's of the game folder; a scenario that saves or loads may name it too)\n"
    "  Scenario lines: rules tiny | seed S | map C R | wall|water|obstacle X0 Y0 X1 Y1 |\n"
    "    human SIDE NATION CLASS X Y DIR [STAMINA AGILITY] |\n"
    "    vehicle SIDE NATION CHASSIS ENGINE CONTROL WEAPON X Y DIR |\n"
    "    building SIDE NATION TYPE X Y DIR | crate SIDE MATERIAL AMOUNT X Y DIR | at T COMMAND (\\xNN a byte) |\n"
    "    multiplayer | playerside N | select N   (a crate's MATERIAL: 0 cans, 1 oil, 2 aldurite, 3 an artefact)\n"
    "  A network run (a scenario, on the loopback network):\n"
    "  --host PORT --players N      hosts on PORT and starts the game once N players (itself too) are in it\n"
    "  --join 127.0.0.1:PORT        joins the host on PORT\n"
    "  --name NAME  the player's name     --commands  also prints the commands each tick runs\n"
    "  --drop-after MS  after MS ms of waiting drops the players waited for (a waited host: host lost)\n"
    "  --leave-at T     leaves the game after tick T\n"
    "    with the scenario lines side P S | at T player P COMMAND |\n"
    "    at T player P forge bits=Q|byte1|length|check COMMAND\n"
    "  --map FOLDER[\\VARIANT]  (the host) plays the map of the packs the lobby chose, in place of a battlefield;\n"
    "    a joining scenario without a map line plays it; the scenario lines are then\n"
    "    lobby P FIELD VALUE [SECOND] | at T player P COMMAND, and the sides come from the game set-up\n"
    "  --speed STEPS    (the host) asks for STEPS speed steps once the game runs\n"
    "  It ends with exit code 0 after the ticks, 3 when it leaves the game or never gets into one,\n"
    "  1 when its synchronisation check failed.\n";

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
    // The saved games of the run: the names of the saves by the tick after which each is written, the save to start
    // from.
    std::map<int32_t, std::string> saveAt;
    std::string loadName;
    // A network run: the host's port and the players it waits for, or the host to join; the player's name; whether
    // the commands each tick runs are printed.
    uint16_t hostPort = 0;
    int32_t players = 0;
    std::array<uint8_t, 4> joinAddress{};
    uint16_t joinPort = 0;
    std::string name;
    bool commands = false;
    // The wait window's drop after this long a wait (0 never); the tick after which the game is left (-1 never).
    uint32_t dropAfterMs = 0;
    int32_t leaveAt = -1;
    // The lobby's map the host chooses ("FOLDER\VARIANT"; empty: the scenario's battlefield), and the speed steps the
    // host's player asks for once the game runs (0 none).
    std::string map;
    int32_t speedSteps = 0;
    bool Network() const { return hostPort != 0 || joinPort != 0; }
};

// The save and the load of a run: their options read from the arguments at i (false when they are none of them).
bool ParseSaveOption(const std::vector<std::string>& args, size_t& i, Options& o);
// The options of a network run likewise.
bool ParseNetworkOption(const std::vector<std::string>& args, size_t& i, Options& o);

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
        } else if (ParseSaveOption(args, i, o) || ParseNetworkOption(args, i, o)) {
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
    const bool saves = !o.saveAt.empty() || !o.loadName.empty();
    if (!o.scenario.empty() && (seedGiven || (!o.gameFolder.empty() && !saves) || !o.frame.empty()))
        throw RunError("--seed, --game-folder and --frame are for a mission; a scenario has its seed line");
    // The events are recorded by a stand-in of the world's hooks, which would keep them from a mission's scripts.
    if (!o.mission.empty() && o.events) throw RunError("--events is for a scenario");
    if (o.hostPort != 0 && o.joinPort != 0) throw RunError("--host or --join, not both");
    if (o.hostPort != 0 && o.players < 1) throw RunError("--host needs --players N");
    if (o.hostPort == 0 && o.players != 0) throw RunError("--players is for --host");
    if (!o.Network() && (o.commands || !o.name.empty()))
        throw RunError("--name and --commands are for --host and --join");
    if (!o.Network() && (o.dropAfterMs != 0 || o.leaveAt >= 0))
        throw RunError("--drop-after and --leave-at are for --host and --join");
    if (o.Network() && (o.scenario.empty() || o.events || saves))
        throw RunError("a network run plays a scenario, without --events, --save-at and --load");
    if (o.hostPort == 0 && (!o.map.empty() || o.speedSteps != 0)) throw RunError("--map and --speed are for --host");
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
        // A second save of a tick or a name would only overwrite the first.
        if (o.saveAt.contains(static_cast<int32_t>(*t))) throw RunError("--save-at " + args[i + 1] + " is given twice");
        for (const auto& [tick, saved] : o.saveAt) {
            if (saved == name) throw RunError("--save-at names " + name + " twice");
        }
        o.saveAt[static_cast<int32_t>(*t)] = name;
    } else {
        o.loadName = name;
    }
    i += values;
    return true;
}

// Four decimal numbers 0..255 joined by dots, the first 127.
std::optional<std::array<uint8_t, 4>> LoopbackAddress(const std::string& text) {
    std::array<uint8_t, 4> address{};
    size_t start = 0;
    for (size_t part = 0; part < 4; ++part) {
        const size_t dot = part < 3 ? text.find('.', start) : text.size();
        if (dot == std::string::npos) return std::nullopt;
        const std::string digits = text.substr(start, dot - start);
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int value = std::stoi(digits);
        if (value > 255) return std::nullopt;
        address[part] = static_cast<uint8_t>(value);
        start = dot + 1;
    }
    if (address[0] != 127) return std::nullopt;
    return address;
}

bool ParseNetworkOption(const std::vector<std::string>& args, size_t& i, Options& o) {
    const std::string& a = args[i];
    if (a == "--commands") {
        o.commands = true;
        return true;
    }
    if (a != "--host" && a != "--players" && a != "--join" && a != "--name" && a != "--drop-after" &&
        a != "--leave-at" && a != "--map" && a != "--speed")
        return false;
    if (i + 1 == args.size()) throw RunError(a + " needs a value");
    const std::string& value = args[++i];
    if (a == "--map") {
        // The map's name reaches the packs as a data name on every machine of the game.
        if (value.empty() || value.size() > 200 || !core::IsSafeDataName(value))
            throw RunError("--map takes a map of the packs, FOLDER or FOLDER\\VARIANT, not \"" + value + "\"");
        // A folder alone is its unnamed variant: the lobby's map text always holds the backslash.
        o.map = value.find('\\') == std::string::npos ? value + "\\" : value;
    } else if (a == "--speed") {
        const std::optional<int64_t> steps = ParseInt(value);
        if (!steps || *steps < 1 || *steps > 100) throw RunError("--speed takes 1..100 steps, not " + value);
        o.speedSteps = static_cast<int32_t>(*steps);
    } else if (a == "--drop-after") {
        const std::optional<int64_t> ms = ParseInt(value);
        if (!ms || *ms < 1 || *ms > 600000) throw RunError("--drop-after takes 1..600000 ms, not " + value);
        o.dropAfterMs = static_cast<uint32_t>(*ms);
    } else if (a == "--leave-at") {
        const std::optional<int64_t> t = ParseInt(value);
        if (!t || *t < 0 || *t > 100000000) throw RunError("--leave-at takes a tick, not " + value);
        o.leaveAt = static_cast<int32_t>(*t);
    } else if (a == "--host") {
        const std::optional<int64_t> port = ParseInt(value);
        if (!port || *port < 1 || *port > 65535) throw RunError("--host takes a port 1..65535, not " + value);
        o.hostPort = static_cast<uint16_t>(*port);
    } else if (a == "--players") {
        const std::optional<int64_t> n = ParseInt(value);
        if (!n || *n < 1 || *n > world::MaxPlayers)
            throw RunError("--players takes 1.." + std::to_string(world::MaxPlayers) + ", not " + value);
        o.players = static_cast<int32_t>(*n);
    } else if (a == "--join") {
        // The runner's games stay on this machine: the host is on the loopback network.
        const std::optional<std::array<uint8_t, 4>> address = LoopbackAddress(value.substr(0, value.rfind(':')));
        const std::optional<int64_t> port =
            value.find(':') == std::string::npos ? std::nullopt : ParseInt(value.substr(value.rfind(':') + 1));
        if (!address || !port.has_value() || port.value_or(0) < 1 || port.value_or(0) > 65535)
            throw RunError("--join takes 127.x.y.z:PORT, not " + value);
        o.joinAddress = *address;
        o.joinPort = static_cast<uint16_t>(*port);
    } else {
        if (value.empty() || value.size() > 20) throw RunError("--name takes 1..20 characters");
        o.name = value;
    }
    return true;
}

// The save of a run after its tick; a save that fails ends the run.
void SaveAtTick(const Options& options, int32_t tick) {
    const auto save = options.saveAt.find(tick);
    if (save == options.saveAt.end()) return;
    if (!flow::SaveGame(save->second)) throw RunError("the saved game " + save->second + " was not written");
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

// How a network run's command leaves in its first datagram: as it is, with another player's bits in its sequence, with
// a byte 1 in its text, with a wrong length or with a wrong check value (the datagrams after it are the command's own).
enum class Forge { None, Bits, ByteOne, Length, Check };

// A command of a network run: posted by the process of its player at the start of its tick.
struct PlayerCommand {
    int32_t tick = 0;
    int32_t player = 0;
    std::string text;
    Forge forge = Forge::None;
    int32_t forgedPlayer = 0;  // Forge::Bits
};

// A lobby value player P's process queues after joining: the field, its value and its second value.
struct LobbyLine {
    int32_t player = 0;
    uint8_t field = 0;
    int32_t value = 0;
    int32_t second = 0;
};

// A network run on the lobby's map: the host's --map chooses it; a joining scenario without a map line plays it.
bool PlaysLobbyMap(const Options& options, const std::vector<ScenarioLine>& lines) {
    if (options.hostPort != 0) return !options.map.empty();
    if (options.joinPort == 0) return false;
    return std::none_of(lines.begin(), lines.end(), [](const ScenarioLine& l) { return l.words[0] == "map"; });
}

// The scenario read and its world built, line by line, so that each error names its line.
class Scenario {
public:
    explicit Scenario(const Options& options) : options_(options) {}

    // `loads`: the battlefield comes from a saved game; `onLobbyMap`: from the map the lobby chose, whose sides the
    // game set-up makes.
    void Build(const std::vector<ScenarioLine>& lines, bool loads = false, bool onLobbyMap = false) {
        onLobbyMap_ = onLobbyMap;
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
        if (world::MapGrid == nullptr && !loads && !onLobbyMap) throw RunError("the scenario has no map line");
    }

    // The commands of each tick, in the order of their lines.
    const std::multimap<int32_t, std::string>& Commands() const { return commands_; }
    bool Multiplayer() const { return multiplayer_; }
    int32_t PlayerSide() const { return playerSide_; }
    // A network run's commands, in the order of their lines, and its side lists.
    const std::vector<PlayerCommand>& PlayerCommands() const { return playerCommands_; }
    const std::array<net::MultiSide, 8>& Sides() const { return sides_; }
    // The main selected object's number; 0 none.
    int32_t Selected() const { return select_; }
    // The lobby values of a run on the lobby's map, in the order of their lines.
    const std::vector<LobbyLine>& LobbyLines() const { return lobbyLines_; }

private:
    void BuildLine(const ScenarioLine& line) {
        const std::string& word = line.words[0];
        const size_t values = line.words.size() - 1;
        if (onLobbyMap_ && (MakesBattlefield(word) || word == "rules" || word == "select"))
            throw RunError(word + " makes a battlefield; a run on the lobby's map plays the map");
        if (word == "lobby") {
            if (!onLobbyMap_) throw RunError("lobby lines are for a run on the lobby's map (--map)");
            if (values != 3 && values != 4) throw RunError("lobby takes: lobby P FIELD VALUE [SECOND]");
            LobbyLine l;
            l.player = static_cast<int32_t>(Number(line.words[1], 0, world::MaxPlayers - 1));
            l.field = static_cast<uint8_t>(Number(line.words[2], 0, 14));
            // The name and the map are texts: --name and --map give them.
            if (l.field == 0 || l.field == 10) throw RunError("field " + line.words[2] + " is --name or --map");
            l.value = static_cast<int32_t>(Number(line.words[3], INT32_MIN, INT32_MAX));
            if (values == 4) l.second = static_cast<int32_t>(Number(line.words[4], INT32_MIN, INT32_MAX));
            lobbyLines_.push_back(l);
        } else if (word == "rules") {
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
            if (values != 6 && values != 8)
                throw RunError("human takes: human SIDE NATION CLASS X Y DIR [STAMINA AGILITY]");
            const fixtures::MakeAt at = At(line, 1, 2, 4);
            // Without attributes, those of a soldier of our data.
            fixtures::HumanAttributes attributes{DefaultStamina, DefaultAgility};
            if (values == 8) {
                attributes.stamina = static_cast<int32_t>(Number(line.words[7], 0, 100));
                attributes.agility = static_cast<int32_t>(Number(line.words[8], 0, 100));
            }
            fixtures::MakeHuman(at, static_cast<int32_t>(Number(line.words[3], 1, 30)), attributes);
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
            if (options_.Network()) {
                playerCommands_.push_back(PlayerCommandOf(tick, line.rest));
            } else {
                if (line.rest.rfind("player ", 0) == 0) throw RunError("at T player P is for --host and --join");
                commands_.emplace(tick, Unescape(line.rest));
            }
        } else if (word == "side") {
            Expect(line, 2, "side P S");
            if (!options_.Network()) throw RunError("side P S is for --host and --join");
            if (onLobbyMap_)
                throw RunError("side P S is for a battlefield without a map; the lobby makes a map's sides");
            const int32_t player = static_cast<int32_t>(Number(line.words[1], 0, world::MaxPlayers - 1));
            const int32_t side = static_cast<int32_t>(Number(line.words[2], 1, 8));
            for (const net::MultiSide& other : sides_) {
                for (int32_t k = 0; k < other.playerCount; ++k) {
                    if (other.players[static_cast<size_t>(k)] == player)
                        throw RunError("player " + line.words[1] + " has a side already");
                }
            }
            net::MultiSide& listed = sides_[static_cast<size_t>(side - 1)];
            listed.players[static_cast<size_t>(listed.playerCount++)] = player;
        } else if (word == "multiplayer") {
            Expect(line, 0, "multiplayer");
            if (options_.Network()) throw RunError("multiplayer is the loop-back game; a network run has its network");
            multiplayer_ = true;
        } else if (word == "playerside") {
            Expect(line, 1, "playerside N");
            if (options_.Network()) throw RunError("in a network run the player's side comes from its side line");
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

    // "player P COMMAND" or "player P forge KIND COMMAND".
    static PlayerCommand PlayerCommandOf(int32_t tick, const std::string& rest) {
        const std::string form = "at T player P COMMAND, or at T player P forge bits=Q|byte1|length|check COMMAND";
        std::istringstream words(rest);
        std::string player, number;
        if (!(words >> player >> number) || player != "player") throw RunError("a network run's at line: " + form);
        PlayerCommand command;
        command.tick = tick;
        command.player = static_cast<int32_t>(Number(number, 0, world::MaxPlayers - 1));
        std::string text = RestOf(words);
        if (text.rfind("forge ", 0) == 0) {
            std::istringstream forge(text.substr(6));
            std::string kind;
            forge >> kind;
            if (kind.rfind("bits=", 0) == 0) {
                command.forge = Forge::Bits;
                command.forgedPlayer = static_cast<int32_t>(Number(kind.substr(5), 0, world::MaxPlayers - 1));
            } else if (kind == "byte1") {
                command.forge = Forge::ByteOne;
            } else if (kind == "length") {
                command.forge = Forge::Length;
            } else if (kind == "check") {
                command.forge = Forge::Check;
            } else {
                throw RunError("no forge \"" + kind + "\"; " + form);
            }
            text = RestOf(forge);
        }
        if (text.empty()) throw RunError("a network run's at line: " + form);
        command.text = Unescape(text);
        return command;
    }
    // What a stream holds after its next blank.
    static std::string RestOf(std::istringstream& words) {
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        return rest;
    }

    const Options& options_;
    bool onLobbyMap_ = false;
    bool rules_ = false;
    uint32_t seed_ = 1;
    bool multiplayer_ = false;
    int32_t playerSide_ = 1;
    int32_t select_ = 0;
    std::multimap<int32_t, std::string> commands_;
    std::vector<PlayerCommand> playerCommands_;
    std::array<net::MultiSide, 8> sides_{};
    std::vector<LobbyLine> lobbyLines_;
};

// Every call of the simulation passed on to the game's hooks; a stand-in overrides what it takes over.
class PassOnSimHooks : public sim::SimHooks {
public:
    explicit PassOnSimHooks(sim::SimHooks& passOn) : passOn_(passOn) {}

    void NetSendCommand(std::string_view text) override { passOn_.NetSendCommand(text); }
    std::optional<sim::TickCommand> NetTakeTickCommand() override { return passOn_.NetTakeTickCommand(); }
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
    void UpdateFactoryChoices() override { passOn_.UpdateFactoryChoices(); }
    void RequestPanelRefresh(sim::Panel panel) override { passOn_.RequestPanelRefresh(panel); }
    uint8_t McTaskKind(int32_t handle) override { return passOn_.McTaskKind(handle); }
    void McNoteBlockedUnit(int32_t handle, world::tmapobject& unit) override {
        passOn_.McNoteBlockedUnit(handle, unit);
    }
    void McOnOrderDropped(world::tmapobject& unit) override { passOn_.McOnOrderDropped(unit); }
    void McOnVehicleConstructed(world::tvehicle& v) override { passOn_.McOnVehicleConstructed(v); }
    void McOnVehicleRepaired(world::tclovek& m, world::tvehicle& v) override { passOn_.McOnVehicleRepaired(m, v); }
    std::optional<bool> McAttackState(int32_t handle) override { return passOn_.McAttackState(handle); }
    void McMoveAskToGiveWay(int32_t handle, world::tmapobject& asker, world::tmapobject& unit) override {
        passOn_.McMoveAskToGiveWay(handle, asker, unit);
    }

private:
    sim::SimHooks& passOn_;
};

// The network of a multiplayer scenario: every text handed over at a tick is the next tick command of that tick,
// with its sender, in the order handed over; a text the game sends goes out to every machine, this one included,
// and arrives with the texts of the next tick. Every other call goes on to the game's hooks.
class LoopBackNet final : public PassOnSimHooks {
public:
    explicit LoopBackNet(sim::SimHooks& passOn) : PassOnSimHooks(passOn) {}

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

private:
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

// The battlefield's objects; a dead character's record is kept for the campaign of this machine's side alone.
void PrintObjects() {
    for (const world::tmapobject& o : world::TableObjects()) {
        if (o.deadRecord) continue;
        std::printf("#%d (%d, %d) activity %u orders %s\n", o.id, o.x, o.y, o.activity, OrdersOf(o).c_str());
    }
}

void ChooseGameFolder(const Options& options);

// The core services on the program's packs, for a scenario that saves or loads: the profile's save folder and the
// game pack its saves are linked into. None of it is battlefield state.
class SaveServices {
public:
    SaveServices() {
        core::StartCoreServices({});
        // The profile the game would open, so that the saves go where the game's go (below the profile's folder).
        shell::OpenStartupProfile();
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
    if (!options.saveAt.empty() || !options.loadName.empty()) {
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
    PrintObjects();
    world::SetWorldHooks(nullptr);
    if (net) sim::SetSimHooks(nullptr);
    world::MultiplayerGame = false;
    return exitCode;
}

// The game and its view as a run of a mission has them, given back in the reverse order whatever ends the run.
class MissionGame {
public:
    // The game on the packs, its mission still to come (a multiplayer game's map comes from the lobby).
    MissionGame() {
        core::StartCoreServices({});
        coreStarted_ = true;
        engine::StartEngine({});
        engineStarted_ = true;
        wiring::InstallGame(wiring::Mode::Headless);
        installed_ = true;
        // As the game opens it: the stored profile, else the default one; its saves go where the game's go.
        shell::OpenStartupProfile();
        shell::StartInterfaceTables({});
        interfaceStarted_ = true;
        // Nobody can put a disc in for a headless run: a pack that is nowhere is an error of the run, not a prompt.
        core::SetMissingPackHook({});
    }
    explicit MissionGame(const std::string& mission) : MissionGame() {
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
    // The map the lobby chose, started as the game screen starts a multiplayer game, once the game block holds its
    // definition.
    void StartMultiplayer() {
        flow::GameInitOnce();
        started_ = true;
        flow::StartMultiplayerMap();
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

// ---- Network runs -------------------------------------------------------------------------------------------------

// Real-time guards of a network run: the lobby until the game loads, and the host's wait for the others to leave.
constexpr uint32_t LobbyLimitMs = 120000;
constexpr uint32_t LingerLimitMs = 60000;
constexpr uint32_t LobbyStepMs = 20;
constexpr int JoinRounds = 10;
constexpr int ExitLeft = 3;

// The game's client sends through it to its own socket; the first datagram of an armed command goes out forged.
class ForgingPort final : public net::DatagramPort {
public:
    void Arm(const PlayerCommand& command) {
        std::lock_guard lock(lock_);
        armed_.push_back(command);
    }

    // The main thread (joining, leaving) and the client's thread (its timer) both send.
    void SendPacket(const net::NetAddress& address, core::PacketBuffer& packet) override {
        net::TClient* client = net::Multi().Client();
        if (client == nullptr) return;
        std::optional<PlayerCommand> forge = TakeArmed(packet);
        if (!forge) {
            client->SendPacket(address, packet);
            return;
        }
        net::Commands command = std::get<net::Commands>(Read(packet).message);
        switch (forge->forge) {
            case Forge::Bits:
                command.sequence = net::MakeSequence(forge->forgedPlayer, net::SequenceCount(command.sequence));
                break;
            case Forge::ByteOne:
                command.text +=
                    "\x01"
                    "forged!!" +
                    command.text;
                break;
            default: break;
        }
        core::PacketBuffer forged;
        net::Encode(command, forged);
        core::SealPacket(forged);
        const std::span<const uint8_t> datagram = forged.Datagram();
        std::vector<uint8_t> bytes(datagram.begin(), datagram.end());
        if (forge->forge == Forge::Length) ++bytes[4];
        if (forge->forge == Forge::Check) bytes[0] ^= 0x5A;
        client->SendTo(address, bytes);
    }

private:
    static net::DecodeResult Read(const core::PacketBuffer& packet) {
        core::PacketBuffer sealed = packet;
        core::SealPacket(sealed);
        const std::span<const uint8_t> datagram = sealed.Datagram();
        return net::ReadDatagram(datagram.data(), datagram.size());
    }
    // The armed command this packet carries, taken off the list.
    std::optional<PlayerCommand> TakeArmed(const core::PacketBuffer& packet) {
        if (packet.MessageType() != static_cast<uint8_t>(net::MultiMessageType::Commands)) return std::nullopt;
        std::lock_guard lock(lock_);
        if (armed_.empty()) return std::nullopt;
        const net::DecodeResult read = Read(packet);
        if (read.reason != net::DropReason::None) return std::nullopt;
        const std::string& text = std::get<net::Commands>(read.message).text;
        for (auto it = armed_.begin(); it != armed_.end(); ++it) {
            if (StripTickDigits(it->text) != text) continue;
            PlayerCommand taken = *it;
            armed_.erase(it);
            return taken;
        }
        return std::nullopt;
    }
    static std::string StripTickDigits(const std::string& text) {
        size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        return text.substr(digits);
    }

    std::mutex lock_;
    std::vector<PlayerCommand> armed_;
};

// Sees every command the lockstep hands to the tick.
class CommandRecorder final : public PassOnSimHooks {
public:
    using PassOnSimHooks::PassOnSimHooks;
    std::optional<sim::TickCommand> NetTakeTickCommand() override {
        std::optional<sim::TickCommand> command = PassOnSimHooks::NetTakeTickCommand();
        if (command && !command->text.empty()) taken.push_back(*command);
        return command;
    }
    std::vector<sim::TickCommand> taken;
};

// A command text as a line shows it: bytes outside 32..126 as "\xNN".
std::string Shown(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b >= 32 && b < 127 && b != '\\') {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out;
}

std::string DropsText(const net::DropCounts& drops) {
    std::string text;
    for (size_t r = 1; r < net::DropReasonCount; ++r) {
        const uint32_t n = drops.Count(static_cast<net::DropReason>(r));
        if (n == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::string(net::DropReasonName(static_cast<net::DropReason>(r))) + " " + std::to_string(n);
    }
    return text.empty() ? "none" : text;
}

// The names of the players the client waits for.
std::string WaitedNames(const net::MultiGame& game) {
    std::string names;
    for (int32_t i = 0; i < game.playerCount && i < world::MaxPlayers; ++i) {
        const net::MultiPlayer& p = game.players[static_cast<size_t>(i)];
        if (!p.waitedFor) continue;
        if (!names.empty()) names += " ";
        names += std::to_string(i) + ":" + platform::Utf16ToUtf8(p.name);
    }
    return names;
}

// Watches the client's waits on a thread of its own (the frames may sit in the tick gate for seconds) and tells of
// each on standard error: whom it waited for, and how many ticks came meanwhile. The ticks received are read before
// the flag, so that ticks that came with the end of the wait are not counted in it.
class WaitWatch {
public:
    WaitWatch()
        : thread_([this] {
              bool waiting = false;
              int32_t from = 0;
              int32_t last = 0;
              while (!stop_.load()) {
                  const int32_t received = net::Multi().LastReceivedTick();
                  const bool now = net::Multi().Waiting();
                  if (now && !waiting) {
                      from = received;
                      std::fprintf(stderr, "tvrun: waiting for %s\n", WaitedNames(net::Multi().Game()).c_str());
                  }
                  if (!now && waiting)
                      std::fprintf(stderr, "tvrun: the wait is over; ticks received meanwhile %d\n", last - from);
                  if (now) last = received;
                  waiting = now;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~WaitWatch() {
        stop_.store(true);
        thread_.join();
    }
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Once a frame: the wait window's drop once the client has waited the time given, and again after each such time
// while the wait lasts; and the start and end of a host migration on standard error.
class WaitDrop {
public:
    explicit WaitDrop(uint32_t afterMs) : afterMs_(afterMs) {}

    void Frame(net::TMulti& multi) {
        const bool migrating = multi.Migrating();
        if (migrating != migrating_) {
            if (migrating) {
                std::fprintf(stderr, "tvrun: host migration\n");
            } else {
                std::fprintf(stderr, "tvrun: player %u hosts the game\n", multi.HostPlayerIndex());
            }
            migrating_ = migrating;
        }
        if (afterMs_ == 0) return;
        const uint32_t now = platform::GetTickCount();
        // The wait for a migration's new host is not given up: the migration replaces the lost one.
        if (!multi.Waiting() || migrating) {
            waiting_ = false;
            return;
        }
        if (!waiting_) {
            waiting_ = true;
            since_ = now;
            return;
        }
        if (platform::TicksElapsed(since_, now) < afterMs_) return;
        const uint8_t state = multi.HostState();
        const bool hostLost = state == static_cast<uint8_t>(net::ServerState::Running) && multi.HostWaitedFor();
        std::fprintf(stderr, hostLost ? "tvrun: drop: the host is lost\n" : "tvrun: drop: the players waited for\n");
        multi.WaitWindowDrop(state);
        since_ = now;
    }

private:
    uint32_t afterMs_;
    bool migrating_ = false;
    bool waiting_ = false;
    uint32_t since_ = 0;
};

// The client stopped (and with it the host it started) whatever ends the run.
class NetworkSession {
public:
    explicit NetworkSession(const Options& options)
        : ports_(net::NetPorts{
              options.hostPort != 0 ? options.hostPort : options.joinPort,
              net::IpAddress({127, 0, 0, 1}, options.hostPort != 0 ? options.hostPort : options.joinPort)}) {
        net::Multi().SetPort(&port);
    }
    ~NetworkSession() {
        net::Multi().StopClient();
        net::Multi().SetPort(nullptr);
    }
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    ForgingPort port;

private:
    net::ScopedNetPorts ports_;
};

// Host or join, and the lobby until the host loads the game (or runs it). False when the run never got there.
// On the lobby's map (`setup` given) the host chooses the map; each process queues its player's lobby lines once it
// has read the map (after the map's defaults the host queued) and runs the set-up every frame, which shows the table
// it allowed; the host readies once every player is in, its own values are taken and its set-up allows the start (the
// host's game starts only when every client shows the current table). Without a map every process shows the table it
// holds and the host readies once every player is in.
bool EnterGame(const Options& options, net::LobbySetup* setup, const std::vector<LobbyLine>& lobbyLines) {
    net::TMulti& multi = net::Multi();
    const std::string name = !options.name.empty() ? options.name : options.hostPort != 0 ? "Host" : "Player";
    multi.SetPlayerName(platform::Utf8ToUtf16(name));
    multi.StartClient();
    if (options.hostPort != 0) {
        multi.Host();
    } else {
        for (int round = 0; round < JoinRounds && !multi.Connected(); ++round) {
            multi.Join(net::IpAddress(options.joinAddress, options.joinPort));
            if (multi.JoinResultValue() != net::TMulti::NoAnswer && !multi.Connected()) break;
        }
    }
    if (!multi.Connected()) {
        // The join results: 1 full, 2 locked, 3 started, 4 no answer, 5 another version.
        std::fprintf(stderr, "tvrun: not in a game (join result %d) %s\n", multi.JoinResultValue(),
                     platform::Utf16ToUtf8(multi.StatusText()).c_str());
        return false;
    }
    if (setup != nullptr && options.hostPort != 0) {
        // A map that is not in the packs would leave the lobby waiting for ever.
        if (!net::LoadMapDescription(platform::Utf8ToUtf16(options.map), net::MapOptionLayout{}))
            throw RunError("no multiplayer map " + options.map + " in the packs of " + platform::ProgramFolder());
        multi.SetLobbyValue(net::MapField, 0, platform::Utf8ToUtf16(options.map));
    }
    bool linesQueued = false;
    bool readied = false;
    int32_t shownReason = -1;
    const uint32_t start = platform::GetTickCount();
    for (;;) {
        const uint8_t state = multi.HostState();
        if (state == static_cast<uint8_t>(net::ServerState::Loading) ||
            state == static_cast<uint8_t>(net::ServerState::Running)) {
            return true;
        }
        if (!multi.Connected()) {
            std::fprintf(stderr, "tvrun: the host was lost in the lobby\n");
            return false;
        }
        if (platform::TicksElapsed(start, platform::GetTickCount()) > LobbyLimitMs) {
            std::fprintf(stderr, "tvrun: the game did not start\n");
            return false;
        }
        int32_t present = 0;
        if (options.hostPort != 0) {
            const net::MultiGame game = multi.Game();
            for (int32_t i = 0; i < game.playerCount; ++i) present += game.players[static_cast<size_t>(i)].present;
        }
        if (setup == nullptr) {
            // The table shown is the one held; the host readies once every player is there.
            multi.SetShownTableVersion(multi.HeldTableVersion());
            if (options.hostPort != 0 && present >= options.players) multi.SetReady(0);
        } else {
            // Each new reason of the set-up, as the lobby's status line would show it.
            if (setup->RefreshLobbySetup(multi) && setup->Result().reason.text != shownReason) {
                shownReason = setup->Result().reason.text;
                std::fprintf(stderr, "tvrun: the set-up: %s\n",
                             platform::Utf16ToUtf8(setup->Result().reason.Format()).c_str());
            }
            // The player's index is known once a player table came (the map's options may come before it).
            const net::TMulti::HeldTables held = multi.Held();
            if (!linesQueued && !setup->MapText().empty() && held.tableVersion > 0) {
                for (const LobbyLine& l : lobbyLines) {
                    if (l.player == held.game.localIndex) multi.SetLobbyValue(l.field, l.value, {}, 0, l.second);
                }
                linesQueued = true;
            }
            if (options.hostPort != 0 && !readied && linesQueued && present >= options.players &&
                multi.QueuedSettings().empty() && setup->Result().allowed) {
                multi.SetReady(0);
                readied = true;
            }
        }
        platform::Sleep(LobbyStepMs);
    }
}

// The side of a player in the scenario's lists (0 none).
int32_t SideOf(const std::array<net::MultiSide, 8>& sides, int32_t player) {
    for (size_t s = 0; s < sides.size(); ++s) {
        for (int32_t k = 0; k < sides[s].playerCount; ++k) {
            if (sides[s].players[static_cast<size_t>(k)] == player) return static_cast<int32_t>(s) + 1;
        }
    }
    return 0;
}

int RunNetwork(const Options& options) {
    const fs::path file = fs::absolute(options.scenario).lexically_normal();
    const std::optional<fs::path> disk = platform::ResolveExisting(file.string());
    std::error_code ec;
    if (!disk || !fs::is_regular_file(*disk, ec)) throw RunError("no scenario file " + file.string());
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(*disk);

    // Line by line: a process that is killed leaves every line it printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The battlefield first, so that a wrong line ends the run before it joins anyone.
    world::InitWorldState(1);
    Scenario scenario(options);
    const std::vector<ScenarioLine> lines = SplitLines(std::string(bytes.begin(), bytes.end()));
    const bool onLobbyMap = PlaysLobbyMap(options, lines);
    scenario.Build(lines, false, onLobbyMap);

    // A lobby's map is a game on the packs, as the game program plays it; a battlefield of the scenario's lines plays
    // without the packs' faces and with the sides' options of its command lines only.
    std::optional<InstalledGame> installed;
    std::optional<MissionGame> packGame;
    std::optional<net::LobbySetup> setup;
    if (onLobbyMap) {
        engine::ScreenIs565 = true;
        packGame.emplace();
        setup.emplace();
    } else {
        installed.emplace();
        world::SetPortraits(nullptr);
        world::GameOptions = {};
    }
    CommandRecorder recorder(sim::CurrentSimHooks());
    sim::SetSimHooks(&recorder);
    struct Restore {
        ~Restore() {
            sim::SetSimHooks(nullptr);
            world::MultiplayerGame = false;
            core::SetConsoleOutputHook({});
        }
    } restore;
    // The game's message lines, which a console would show.
    core::SetConsoleOutputHook([](const std::string& line) { std::fprintf(stderr, "console: %s\n", line.c_str()); });

    NetworkSession session(options);
    if (!EnterGame(options, setup ? &*setup : nullptr, scenario.LobbyLines())) return ExitLeft;
    net::TMulti& multi = net::Multi();
    const int32_t me = multi.Game().localIndex;
    std::fprintf(stderr, "tvrun: player %d\n", me);
    // The lobby form's part: the wait window may show.
    net::WaitWindowEnabled = true;
    if (onLobbyMap) {
        // The game block holds the definition the set-up allowed: the map starts as the game screen starts it, and
        // the definition it started from is printed as log channel 7 takes it.
        net::BeginMultiGame(false);
        packGame->StartMultiplayer();
        for (const std::string& line : flow::MultiDefLines(flow::CurrentGameFlowHooks().GameMultiplayerDefinition()))
            std::printf("multidef %s\n", line.c_str());
    } else {
        // The game set-up's side lists come from the scenario.
        multi.SetSides(net::MultiDef{scenario.Sides(), {}, -1});
        net::BeginMultiGame(false);
        // Where the game screen's start would make its battlefield ready: this machine's side, the units' stats, the
        // preparation of the game, the sides in play.
        const int32_t side = SideOf(scenario.Sides(), me);
        world::PlayerSide = static_cast<uint8_t>(side);
        world::ViewingSide = static_cast<uint8_t>(side);
        world::MultiplayerSetup.localSide = side;
        FinishScenarioUnits();
        flow::PrepareLoadedGame();
        world::MarkActiveSides();
        if (world::tmapobject* selected = world::ObjectAt(scenario.Selected())) {
            selected->selected = true;
            world::MainSelectedObject = selected;
            world::SingleSelectedObject = selected;
        }
    }
    world::CurrentTick = 0;

    std::vector<PlayerCommand> mine;
    for (const PlayerCommand& c : scenario.PlayerCommands()) {
        if (c.player == me) mine.push_back(c);
    }
    size_t posted = 0;
    // The commands of this machine's player due at the start of the tick about to run.
    auto postDue = [&] {
        for (; posted < mine.size() && mine[posted].tick <= world::CurrentTick + 1; ++posted) {
            if (mine[posted].forge != Forge::None) session.port.Arm(mine[posted]);
            world::CurrentWorldHooks().PostCommand(mine[posted].text);
        }
    };
    std::stable_sort(mine.begin(), mine.end(),
                     [](const PlayerCommand& a, const PlayerCommand& b) { return a.tick < b.tick; });

    int exitCode = 0;
    bool done = false;
    bool leaving = false;
    // The first checked tick whose values parted (the game's vote may clear the failure again once this machine
    // agrees with the most; the run still ends as one that went out of step).
    int32_t outOfStepAt = -1;
    // The last tick reported. A game tick that leaves the tick as it was (the one that ends the game, or a frozen
    // world's) is no tick of its own: it prints no second line for the tick, only the commands it ran.
    int32_t reportedTick = world::CurrentTick;
    // A tick's line and, with --commands, the commands it ran; past the last tick the game runs on unprinted.
    auto report = [&] {
        if (sim::SyncFailure != nullptr && outOfStepAt < 0) outOfStepAt = sim::SyncFailure->tick;
        if (world::CurrentTick == options.leaveAt) leaving = true;
        const bool newTick = world::CurrentTick != reportedTick;
        reportedTick = world::CurrentTick;
        if (world::CurrentTick > options.ticks) {
            recorder.taken.clear();
            return;
        }
        if (newTick)
            std::printf("%d %016llx\n", world::CurrentTick, static_cast<unsigned long long>(flow::GameStateHash()));
        if (options.commands) {
            for (const sim::TickCommand& c : recorder.taken)
                std::printf("command %d %d %s\n", world::CurrentTick, c.player, Shown(c.text).c_str());
        }
        recorder.taken.clear();
        if (!newTick) return;
        if (options.check) {
            const std::string mismatch = fixtures::CheckGridOccupancy();
            if (!mismatch.empty()) {
                std::printf("tick %d: %s\n", world::CurrentTick, mismatch.c_str());
                exitCode = 1;
                done = true;
            }
        }
        if (world::CurrentTick == options.ticks) {
            done = true;
            PrintObjects();
        }
    };

    WaitWatch watch;
    WaitDrop drop(options.dropAfterMs);
    bool lingering = false;
    uint32_t doneAt = 0;
    bool speedAsked = options.speedSteps == 0;
    for (;;) {
        drop.Frame(multi);
        // The host's player asks for the speed once the game runs, as its speed keys would.
        if (!speedAsked && multi.HostState() == static_cast<uint8_t>(net::ServerState::Running)) {
            if (net::TClient* client = multi.Client()) {
                core::PacketBuffer speed;
                net::Encode(net::Speed{static_cast<int8_t>(options.speedSteps)}, speed);
                client->SendPacket(multi.HostAddress(), speed);
            }
            speedAsked = true;
        }
        postDue();
        const int32_t before = world::CurrentTick;
        if (net::MultiFrameWork()) {
            std::fprintf(stderr, "tvrun: the game was left at tick %d\n", world::CurrentTick);
            exitCode = exitCode != 0 ? exitCode : ExitLeft;
            break;
        }
        if (world::CurrentTick != before) report();
        if (multi.HostState() == static_cast<uint8_t>(net::ServerState::Running)) {
            const bool ticked = ingame::PaceMultiplayerTicks([&] {
                postDue();
                flow::GameTick();
                report();
                return flow::GameResult == 0 && exitCode == 0 && !leaving;
            });
            // The gate answers at once while the client waits or migrates: no frame to pace the next look.
            if (!ticked && (multi.Waiting() || multi.Migrating())) platform::Sleep(LobbyStepMs);
        } else {
            platform::Sleep(LobbyStepMs);
        }
        if (leaving) {
            std::fprintf(stderr, "tvrun: leaves the game after tick %d\n", world::CurrentTick);
            break;
        }
        if (flow::GameResult != 0 && !done) {
            std::printf("result %d\n", flow::GameResult);
            done = true;
        }
        if (!done) continue;
        // The machine that hosts the game keeps it going until the others have run their ticks and left.
        const bool hosts = net::CurrentServer() != nullptr && !multi.Migrating() &&
                           multi.HostPlayerIndex() == static_cast<uint32_t>(me);
        if (exitCode != 0 || !hosts) break;
        // When the wait begins (a time made odd to mark it set could lie a millisecond ahead and end the wait at once).
        if (!lingering) {
            lingering = true;
            doneAt = platform::GetTickCount();
        }
        const net::MultiGame game = multi.Game();
        int32_t others = 0;
        for (int32_t i = 0; i < game.playerCount; ++i) {
            if (i != me && game.players[static_cast<size_t>(i)].present) ++others;
        }
        if (others == 0 || platform::TicksElapsed(doneAt, platform::GetTickCount()) > LingerLimitMs) break;
    }
    std::fflush(stdout);
    if (outOfStepAt >= 0) {
        std::fprintf(stderr, "tvrun: out of step: the check of tick %d failed\n", outOfStepAt);
        if (exitCode == 0) exitCode = 1;
    }
    // The message records the client holds, each with its index and kind.
    for (const net::MessageRecord& record : multi.Messages()) {
        std::fprintf(stderr, "tvrun: message %d %d %s\n", record.index, record.kind,
                     platform::Utf16ToUtf8(record.text).c_str());
    }
    if (net::TServer* host = net::CurrentServer())
        std::fprintf(stderr, "tvrun: host drops: %s\n", DropsText(host->Drops()).c_str());
    std::fprintf(stderr, "tvrun: client drops: %s\n", DropsText(multi.Drops()).c_str());
    if (const net::TClient* client = multi.Client())
        std::fprintf(stderr, "tvrun: client datagram drops: %s\n", DropsText(client->Drops()).c_str());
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
    int32_t ended = 0;
    for (int32_t tick = first; tick <= options.ticks; ++tick) {
        flow::GameTick();
        // A follow-on mission a script asked for starts between the ticks, as the game screen starts it.
        flow::StartFollowOnMission();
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
            ended = tick;
            break;
        }
        SaveAtTick(options, tick);
    }
    std::fflush(stdout);
    if (ended != 0 && !options.saveAt.empty() && options.saveAt.rbegin()->first >= ended)
        throw RunError("the game ended at tick " + std::to_string(ended) + ", so the save after tick " +
                       std::to_string(options.saveAt.lower_bound(ended)->first) + " was not written");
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
        if (options.Network()) return RunNetwork(options);
        return options.mission.empty() ? Run(options) : RunMission(options);
    } catch (const RunError& e) {
        std::fprintf(stderr, "tvrun: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvrun: %s\n", e.what());
        return 3;
    }
}
