/*
 * Decides whether a multiplayer table can start and fills in what the players left open. SetupRun
 * groups players into sides, checks the map's limits, then draws missing colours, team locations,
 * positions and nations, and writes the definition last. Its steps share sides_, locations_ and
 * working_, and a step that finds a fault leaves by an exception carrying the reason. Random
 * stream 22 is reseeded from the game before the first draw, so changing the number or order of
 * draws changes the outcome for the same table. LobbySetup repeats the run when the held table or
 * options change and passes an allowed result to TMulti.
 */
#include "net/game_setup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "core/log_channels.h"
#include "core/random_streams.h"

namespace net {
namespace {

// One side of the set-up: the players with equal team and side number.
struct SetupSide {
    int32_t team = 0;
    int32_t sideNumber = 0;
    // Nation, position and colour are 0 while open; the later steps replace each 0 by a draw.
    int32_t nation = 0;
    std::u16string names;
    int32_t position = 0;
    int32_t colour = 0;
    int32_t extra = 0;
    int32_t playerCount = 0;
    // Indices into the game's player table; the first playerCount entries count.
    std::array<int32_t, MaxPlayers> players{};
};

// Caught in two places: RandomLocations takes it as one failed attempt, Run as the final refusal.
struct Failure {
    SetupReason reason;
};

std::u16string BoundText(int32_t bound) {
    const std::string text = std::to_string(bound);
    return std::u16string(text.begin(), text.end());
}

class SetupRun {
public:
    SetupRun(const MultiGame& game, const MapDescription& map, GameSetupResult& result)
        : game_(game), map_(map), result_(result) {}

    void Run();

private:
    // The callers add 1 and use the sum as a number from 1 to n, so they rely on a result from 0
    // to n - 1.
    int32_t Draw(int32_t n) {
        ++result_.draws;
        return core::RandomStream22(n);
    }
    bool Named(int32_t mapTeam) const {
        return mapTeam >= 0 && mapTeam <= MapTeamLast && !map_.mapTeams[mapTeam].name.empty();
    }
    // A lobby team's place in the team locations: a team that names no map team counts as team 0 (no location of
    // its own, nothing to draw).
    int32_t LocatedTeam(int32_t team) const { return team >= 1 && team <= MapTeamLast && Named(team) ? team : 0; }
    // The array starts at lobby team 1, so team 3 reads locations[2]. The result 0 means that the
    // team has no map team yet or can have none.
    int32_t Location(const std::array<uint8_t, 8>& locations, int32_t team) const {
        const int32_t t = LocatedTeam(team);
        return t == 0 ? 0 : locations[static_cast<size_t>(t - 1)];
    }
    // Map team 0 is a valid argument here: sides without a location are checked against its
    // members.
    bool Member(int32_t mapTeam, int32_t position) const {
        if (mapTeam < 0 || mapTeam > MapTeamLast || position < 1 || position > MapPositionLast) return false;
        return map_.mapTeams[mapTeam].member[position] != 0;
    }
    std::u16string MapTeamName(int32_t mapTeam) const {
        return mapTeam >= 0 && mapTeam <= MapTeamLast ? map_.mapTeams[mapTeam].name : std::u16string(u"?");
    }
    std::u16string PositionName(int32_t position) const {
        return position >= 1 && position <= MapPositionLast ? map_.mapPositions[position].name : std::u16string();
    }
    NationSet Nations(int32_t position) const {
        return position >= 1 && position <= MapPositionLast ? map_.mapPositions[position].nations : 0;
    }
    // Callers pass a nonzero position; with 0, two sides that are both still open would count as a
    // clash.
    bool PositionTakenByOther(size_t self, int32_t position) const {
        for (size_t k = 0; k < sides_.size(); ++k) {
            if (k != self && sides_[k].position == position) return true;
        }
        return false;
    }
    std::u16string FirstName(const SetupSide& side) const {
        return side.playerCount > 0 ? game_.players[static_cast<size_t>(side.players[0])].name : std::u16string();
    }

    // Does not return, so the code after a call may rely on the tested condition being false.
    static void Stop(int32_t text, std::vector<core::FormatArg> args = {}) { throw Failure{{text, std::move(args)}}; }

    void Collect();
    void CheckBounds();
    void DrawColours();
    void DrawLocations();
    void AssignPositionsAndNations();
    void RandomLocations();
    void Write();

    const MultiGame& game_;
    const MapDescription& map_;
    GameSetupResult& result_;
    // A copy, because the random options clear choices in it while the caller's game stays as it
    // is.
    std::array<MultiPlayer, MaxPlayers> players_{};
    std::array<uint8_t, 8> locations_{};  // the team locations as the random options leave them
    std::array<uint8_t, 8> working_{};    // the working copy an assignment uses
    std::vector<SetupSide> sides_;
    // Indices into sides_ for each lobby team, since pointers would dangle when the vector grows.
    std::array<std::vector<size_t>, MapTeamLast + 1> teamSides_{};
};

void SetupRun::Run() {
    // The output reset: the side names stay as they were.
    MultiDef& def = result_.def;
    def = MultiDef{};
    for (size_t k = 0; k < def.colors.size(); ++k) {
        def.colors[k].names = game_.def.colors[k].names;
        def.colors[k].recipient = 1;
    }
    // The clamp keeps the copy inside the fixed player array.
    const int32_t count = std::clamp<int32_t>(game_.playerCount, 0, MaxPlayers);
    for (int32_t p = 0; p < count; ++p) players_[static_cast<size_t>(p)] = game_.players[static_cast<size_t>(p)];
    locations_ = game_.teamLocation;
    try {
        // Both signed and unsigned 32-bit seeds are accepted: -1 and 4294967295 become the same
        // stream seed. Anything outside is refused with text 0, which formats as "N/A".
        if (game_.seed < std::numeric_limits<int32_t>::min() || game_.seed > std::numeric_limits<uint32_t>::max()) {
            Stop(0);
        }
        Collect();
        core::SetRandomStreamSeed(22, static_cast<uint32_t>(game_.seed));
        CheckBounds();
        DrawColours();
        DrawLocations();
        // Readiness is tested after the draws, so a clash in the choices is reported before a
        // player who is not ready.
        for (int32_t p = 0; p < count; ++p) {
            if (players_[static_cast<size_t>(p)].ready == 0) Stop(NotReadyText);
        }
        if (count == 1) Stop(OnePlayerText);
        // Written last, so a refused result holds no half-filled sides, just the old names and the
        // recipient flags.
        Write();
        result_.allowed = true;
        result_.reason = {SetupInOrderText, {}};
    } catch (const Failure& failure) {
        result_.allowed = false;
        result_.reason = failure.reason;
    }
}

void SetupRun::Collect() {
    const int32_t count = std::clamp<int32_t>(game_.playerCount, 0, MaxPlayers);
    // The random options clear the choices of each side's first player; the lobby teams with players are counted.
    std::array<bool, MapTeamLast + 1> teamHasPlayers{};
    for (int32_t p = 0; p < count; ++p) {
        MultiPlayer& player = players_[static_cast<size_t>(p)];
        // A side takes nation, position, colour and the extra field from its first player; later
        // players with the same team and side add their name and index.
        bool first = true;
        for (int32_t q = 0; q < p; ++q) {
            const MultiPlayer& other = players_[static_cast<size_t>(q)];
            if (other.team == player.team && other.side == player.side) first = false;
        }
        if (player.team >= 1 && player.team <= MapTeamLast) teamHasPlayers[static_cast<size_t>(player.team)] = true;
        if (!first) continue;
        if (game_.mapParams[RandomPositionsOption] != 0) {
            locations_.fill(0);
            // On a map with team definitions a chosen position survives this option; the team
            // locations are cleared either way.
            if (map_.teamDefCount == 0) player.position = 0;
        }
        if (game_.mapParams[RandomColoursOption] != 0) player.colour = 0;
        if (map_.randomNations != 0) player.nation = 0;
    }
    // Counting starts at index 1 because 0 means no team: players in teams 0, 2, 2 and 5 give 2.
    result_.lobbyTeams = static_cast<int32_t>(std::count(teamHasPlayers.begin() + 1, teamHasPlayers.end(), true));

    for (int32_t p = 0; p < count; ++p) {
        const MultiPlayer& player = players_[static_cast<size_t>(p)];
        const int32_t location = Location(locations_, player.team);
        // Two lobby teams may not share a map team. Location 0 is left out, as several teams may
        // still be undecided.
        if (location != 0) {
            for (const SetupSide& side : sides_) {
                if (side.team != player.team && Location(locations_, side.team) == location) Stop(MapTeamTakenText);
            }
        }
        auto found = std::find_if(sides_.begin(), sides_.end(), [&](const SetupSide& s) {
            return s.team == player.team && s.sideNumber == player.side;
        });
        if (found == sides_.end()) {
            // Tested before the side is added: with four positions, the fifth different side stops
            // the set-up.
            if (static_cast<int32_t>(sides_.size()) >= std::min(map_.positionCount, MapPositionLast)) {
                Stop(TooManySidesForPositionsText);
            }
            SetupSide side;
            side.team = player.team;
            side.sideNumber = player.side;
            side.nation = player.nation;
            side.position = player.position;
            side.colour = player.colour;
            side.extra = player.field6;
            sides_.push_back(side);
            teamSides_[static_cast<size_t>(std::clamp(player.team, 0, MapTeamLast))].push_back(sides_.size() - 1);
            // push_back may have moved the elements, so the iterator is taken anew.
            found = sides_.end() - 1;
        }
        found->names += player.name + u" ";
        found->players[static_cast<size_t>(found->playerCount++)] = p;
    }
}

// Entry 0 of the map teams bounds the whole table: the lobby teams with players on a map with team
// definitions, otherwise the sides. A bound of -1 means no limit.
void SetupRun::CheckBounds() {
    const bool teams = map_.teamDefCount > 0;
    const int32_t n = teams ? result_.lobbyTeams : static_cast<int32_t>(sides_.size());
    const MapTeamDef& all = map_.mapTeams[0];
    if (all.minimum != -1 && n < all.minimum) Stop(teams ? TooFewTeamsText : TooFewSidesText, {BoundText(all.minimum)});
    if (all.maximum != -1 && n > all.maximum) {
        Stop(teams ? TooManyTeamsText : TooManySidesText, {BoundText(all.maximum)});
    }
    for (int32_t e = 1; e <= MapTeamLast; ++e) {
        const MapTeamDef& team = map_.mapTeams[e];
        if (team.name.empty()) continue;
        // Counts the sides whose lobby team is placed on map team e: if lobby team 2 has location
        // 3 and two sides, held is 2 for e = 3. A team without a location adds nothing.
        int32_t held = 0;
        for (int32_t t = 1; t <= MapTeamLast; ++t) {
            if (Location(locations_, t) == e) held += static_cast<int32_t>(teamSides_[static_cast<size_t>(t)].size());
        }
        if (team.minimum != -1 && held < team.minimum) {
            Stop(TooFewSidesInTeamText, {BoundText(team.minimum), team.name});
        }
        if (team.maximum != -1 && held > team.maximum) {
            Stop(TooManySidesInTeamText, {BoundText(team.maximum), team.name});
        }
    }
}

void SetupRun::DrawColours() {
    // Chosen colours are compared before any draw, so a clash between two players is reported and
    // not drawn around.
    for (size_t k = 0; k < sides_.size(); ++k) {
        if (sides_[k].colour == 0) continue;
        for (size_t j = 0; j < k; ++j) {
            if (sides_[j].colour == sides_[k].colour) Stop(ColourTakenText);
        }
    }
    for (SetupSide& side : sides_) {
        if (side.colour != 0) continue;
        // There is no limit on tries: the loop ends because one of the colours 1 to 8 is still
        // free, which needs at most eight sides. Each colour is stored at once, so the next side
        // avoids it.
        for (;;) {
            const int32_t c = Draw(8) + 1;
            if (std::none_of(sides_.begin(), sides_.end(), [&](const SetupSide& s) { return s.colour == c; })) {
                side.colour = c;
                break;
            }
        }
    }
}

void SetupRun::DrawLocations() {
    // One side without a location is enough for the repeated attempts, even if its team can have
    // none. With every side placed there is a single pass, and its failure goes straight to Run.
    const bool needed = std::any_of(sides_.begin(), sides_.end(),
                                    [&](const SetupSide& s) { return Location(locations_, s.team) == 0; });
    if (!needed) {
        working_ = locations_;
        AssignPositionsAndNations();
        return;
    }
    RandomLocations();
}

void SetupRun::RandomLocations() {
    const std::vector<SetupSide> start = sides_;
    // The attempts allowed grow with the map's teams: none gives 10 * 1 * 10 = 100, two give 12 *
    // 3 * 10 = 360.
    const int32_t limit = (map_.teamDefCount + 10) * (map_.teamDefCount + 1) * 10;
    int32_t bestScore = -1;
    SetupReason best;  // text 0: "N/A"
    for (;;) {
        ++result_.attempts;
        // Each attempt starts from the same sides and locations, but the random stream runs on, so
        // the draws differ.
        sides_ = start;
        working_ = locations_;
        std::optional<SetupReason> failed;
        try {
            for (const SetupSide& side : sides_) {
                const int32_t team = LocatedTeam(side.team);
                if (team == 0) continue;
                // A map with fewer teams than the lobby's teams with players can never hold them all: the attempt
                // fails once the draws for one side have all met taken teams.
                int32_t tries = 0;
                // Once a team has its location the loop is skipped, so a team with several sides
                // draws for the first of them.
                while (working_[static_cast<size_t>(team - 1)] == 0) {
                    if (tries++ == SetupDrawTries) Stop(TooManyTeamsText, {BoundText(map_.teamDefCount)});
                    const int32_t m = Draw(std::max(map_.teamDefCount, 1)) + 1;
                    const bool taken = std::any_of(sides_.begin(), sides_.end(),
                                                   [&](const SetupSide& s) { return Location(working_, s.team) == m; });
                    if (!taken) working_[static_cast<size_t>(team - 1)] = static_cast<uint8_t>(m);
                }
            }
            AssignPositionsAndNations();
        } catch (const Failure& failure) {
            failed = failure.reason;
        }
        // The score counts filled positions and nations, also those of a failed attempt: three
        // positions and one nation give 4. The reason reported at the end is that of the attempt
        // that got furthest, the earlier one on a tie.
        int32_t score = 0;
        for (const SetupSide& side : sides_) score += (side.position != 0 ? 1 : 0) + (side.nation != 0 ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = failed ? *failed : SetupReason{};
        }
        // Success leaves the filled sides in sides_, where Write reads them.
        if (!failed) return;
        if (result_.attempts >= limit) throw Failure{best};
    }
}

// All positions are settled before the nations, because a nation is drawn from those its position
// allows.
void SetupRun::AssignPositionsAndNations() {
    for (size_t k = 0; k < sides_.size(); ++k) {
        SetupSide& side = sides_[k];
        const int32_t m = Location(working_, side.team);
        if (side.position != 0) {
            if (!Member(m, side.position)) Stop(PositionOfOtherTeamText, {PositionName(side.position), MapTeamName(m)});
            // Looks at later sides too, so a draw also avoids a position that a later side has
            // chosen.
            if (PositionTakenByOther(k, side.position)) Stop(PositionTakenText, {PositionName(side.position)});
            continue;
        }
        for (int32_t tries = 0;; ++tries) {
            if (tries == SetupDrawTries) {
                if (side.nation != 0) Stop(NoPositionForNationText, {FirstName(side), NationText(side.nation)});
                Stop(NoPositionText, {FirstName(side)});
            }
            const int32_t c = Draw(8) + 1;
            const MapPosition& position = map_.mapPositions[c];
            if (position.inUse == 0 || !Member(m, c)) continue;
            // A side with a chosen nation takes just a position that allows it, so the nation
            // check below does not fail on a drawn position.
            if (side.nation != 0 && (position.nations & NationBit(side.nation)) == 0) continue;
            if (PositionTakenByOther(k, c)) continue;
            side.position = c;
            break;
        }
    }
    for (SetupSide& side : sides_) {
        const NationSet nations = Nations(side.position);
        if (side.nation != 0) {
            if (side.nation < 1 || side.nation > 3 || (nations & NationBit(side.nation)) == 0) {
                Stop(NationNotAllowedText, {NationText(side.nation), PositionName(side.position)});
            }
            continue;
        }
        // A position without nations can be chosen, but no nation can be drawn for it.
        for (int32_t tries = 0;; ++tries) {
            if (tries == SetupDrawTries) Stop(NationNotAllowedText, {u"?", PositionName(side.position)});
            const int32_t c = Draw(3) + 1;
            if ((nations & NationBit(c)) != 0) {
                side.nation = c;
                break;
            }
        }
    }
}

void SetupRun::Write() {
    MultiDef& def = result_.def;
    for (const SetupSide& side : sides_) {
        // The colour is the slot: colour 5 goes to colors[4]. DrawColours has made the colours
        // different and nonzero, so no side overwrites another.
        MultiSide& out = def.colors[static_cast<size_t>(side.colour - 1)];
        out.nation = side.nation;
        out.team = side.team;
        out.position = side.position;
        out.extra = side.extra;
        out.names = side.names;
        out.playerCount = side.playerCount;
        for (int32_t k = 0; k < side.playerCount; ++k) {
            out.players[static_cast<size_t>(k)] = side.players[static_cast<size_t>(k)];
            // localSide is the colour number counted from 1, not the array index.
            if (side.players[static_cast<size_t>(k)] == game_.localIndex) def.localSide = side.colour;
        }
    }
    for (const SetupSide& side : sides_) {
        if (side.team < 1 || side.team > MapTeamLast) continue;
        MultiTeamDef& team = def.teams[static_cast<size_t>(side.team - 1)];
        // The old count is the next free slot, and the same slot in positions and colours belongs
        // to one side.
        const size_t k = static_cast<size_t>(team.sideCount++);
        team.positions[k] = side.position;
        team.colours[k] = side.colour;
    }
}

}  // namespace

std::u16string NationText(int32_t nation) {
    if (nation < 1 || nation > 3) return u"?";
    // The nation names have consecutive text numbers, so nation 3 is FirstNationText + 2.
    return core::GetText(FirstNationText + nation - 1);
}

std::u16string SetupReason::Format() const {
    if (text == 0) return u"N/A";
    return core::FormatText(text, args);
}

// Besides giving the result, a run reseeds the shared random stream 22.
GameSetupResult RunGameSetup(const MultiGame& game, const MapDescription& map) {
    GameSetupResult result;
    SetupRun(game, map, result).Run();
    return result;
}

// ---- The lobby's refresh ----

LobbySetup::LobbySetup(MapReader reader) : reader_(std::move(reader)) {
    if (!reader_) {
        reader_ = [](std::u16string_view mapText) { return LoadMapDescription(mapText, MapOptionLayout{}); };
    }
}

// Clears both versions and the map name, so the next refresh also reads the map again, even under
// the same name.
void LobbySetup::Forget() {
    rebuiltTable_ = -1;
    rebuiltOptions_ = -1;
    mapRead_ = false;
    mapText_.clear();
}

// One version that cannot match is enough to run the set-up again; the map is not read again
// unless its name changed.
void LobbySetup::RunAgain() {
    rebuiltTable_ = -1;
}

bool LobbySetup::RefreshLobbySetup(TMulti& multi) {
    // Comparing versions first spares the copy of the tables when nothing changed; false tells the
    // caller that result_ is still the earlier one.
    if (multi.HeldTableVersion() == rebuiltTable_ && multi.HeldOptionsVersion() == rebuiltOptions_) return false;
    const TMulti::HeldTables held = multi.Held();
    std::vector<std::pair<int32_t, int32_t>> defaults;
    bool readNow = false;
    if (!mapRead_ || held.game.mapName != mapText_) {
        mapText_ = held.game.mapName;
        // Set before the reader is called, so a map that gives no reading is not tried again until
        // its name changes or Forget is called.
        mapRead_ = true;
        ++readings_;
        readNow = true;
        if (std::optional<MapDescriptionReading> reading = reader_(mapText_)) defaults = reading->defaults;
    }
    ++runs_;
    // The map comes from the global CurrentMapDescription; the reading above supplies just the
    // defaults.
    result_ = RunGameSetup(held.game, CurrentMapDescription);
    // The host queues the new map's defaults and stays ready; the queue's lock is taken after the copy's.
    if (readNow && multi.Hosting()) {
        for (const auto& [index, value] : defaults) multi.SetLobbyValue(11, index, {}, 0, value);
        multi.SetLobbyValue(8, 1);
    }
    // The definition the game starts from is the one this machine's set-up allowed for the table it shows.
    if (result_.allowed) {
        multi.SetSides(result_.def);
        multi.SetShownTableVersion(held.tableVersion);
    }
    // The versions of the copy are kept, not the current ones, so a change made during the run is
    // picked up by the next refresh.
    rebuiltTable_ = held.tableVersion;
    rebuiltOptions_ = held.optionsVersion;
    core::LogPlayerNumber.store(held.game.localIndex);
    return true;
}

}  // namespace net
