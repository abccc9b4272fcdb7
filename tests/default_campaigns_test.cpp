// The missions of the default campaigns, started headless from their progress nodes as the campaign screen starts
// them, on the packs of the build: each sets its objectives, shows the mission's clock among the message lines and is
// left as lost through the end-mission event; each is won along the campaign's road on the goal its main objective
// names (a human sent to the hex, or the enemy depot there destroyed), with its medals, the experience reward and the
// team stored for the next mission, which offers and places it; the medals the scripts add have their lines in the
// missions' texts; the campaign missions' headers and loading pictures in the game pack belong to the missions of the
// campaigns; and the battles of both campaigns on their large maps are lost left alone and won when played.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/script_task_calls.h"
#include "ai/task_table.h"
#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/unicode_string_list.h"
#include "engine/color_profile.h"
#include "frontend/campaign_form.h"
#include "frontend/campaign_start.h"
#include "frontend/debriefing_form.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/message_lines.h"
#include "gameflow/mission_start.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/screen/game_screen_start.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/builtins_campaign.h"
#include "script/builtins_results.h"
#include "script/compile_mission.h"
#include "script/group_task_calls.h"
#include "script/lexer.h"
#include "script/mission_result.h"
#include "script/objectives.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_hooks.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "simulation/command_queue.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/leaving_query_hooks.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "wiring/game_sim_hooks.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace {

namespace fs = std::filesystem;

// The event the objectives window's end-mission button raises.
constexpr int32_t EndTheMissionEvent = 21;
constexpr const char* Profile = "Rita";

// The script hooks of a campaign game run headless: the campaign store of the game flow, and the between-mission
// forms answering at once as the player would without touching them (the team as offered) or as the walk does (the
// reward into skill 2), with what each was shown kept.
class RoadScriptHooks final : public zorl::ScriptHooks {
public:
    static constexpr int32_t RewardSkill = 2;

    bool StoreCharacters(std::string_view identifier, const zorl::tvar& list, int32_t set) override {
        return flow::StoreCharacters(identifier, list, set);
    }
    int32_t CountStoredCharacters(std::string_view identifier, int32_t set) override {
        return flow::CountStoredCharacters(identifier, set);
    }
    bool FetchStoredCharacter(std::string_view identifier, world::thumancreate& target, int32_t k,
                              int32_t set) override {
        return flow::FetchStoredCharacter(identifier, target, k, set);
    }
    bool HasStoredCharacters(std::string_view identifier, int32_t set) override {
        return flow::HasStoredCharacters(identifier, set);
    }
    void ShowVictory(const zorl::TMissionResult& result) override { victory = result; }

    void ClearTeamForm(std::string_view, int32_t first, int32_t second) override {
        teamShown = true;
        teamLimits = {first, second};
        panels.clear();
        classOptions.clear();
    }
    void AddTeamCharacter(int32_t panel, int32_t unit, bool, bool marked) override {
        panels[panel].push_back(unit);
        classMayChange[unit] = marked;
    }
    void EnableTeamOption(int32_t option, std::optional<int32_t> a, std::optional<int32_t> b) override {
        classOptions[option] = {a.value_or(0), b.value_or(1000)};
    }
    std::vector<int32_t> TeamPanel(int32_t panel) override { return panels[panel]; }

    void ClearSkillsForm(std::string_view) override { rewarded.clear(); }
    void AddSkillsCharacter(int32_t unit, int32_t points) override {
        rewarded[unit] = points;
        if (const auto* h = world::As<world::tclovek>(world::ObjectAt(unit)))
            for (int32_t k = 1; k <= 4; ++k)
                experienceAtReward[h->name.str()][static_cast<size_t>(k - 1)] = h->experience[k];
    }
    int32_t SkillsFormResultOf(int32_t) override { return RewardSkill; }

    std::optional<zorl::TMissionResult> victory;
    bool teamShown = false;
    std::pair<int32_t, int32_t> teamLimits;
    std::map<int32_t, std::vector<int32_t>> panels;
    std::map<int32_t, bool> classMayChange;
    std::map<int32_t, std::pair<int32_t, int32_t>> classOptions;
    std::map<int32_t, int32_t> rewarded;
    // The experience of the rewarded as the form gets them, by name.
    std::map<std::string, std::array<int32_t, 4>> experienceAtReward;
};

class DefaultCampaignsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_.CopyPacksFrom(TREV_BIN_DIR);
        platform::SetProgramFolder(game_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        core::LoadTexts();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
        flow::ResetCampaigns();
        world::SetProfileName(Profile);
    }
    void TearDown() override {
        zorl::SetRuntimeErrorSink({});
        zorl::SetScriptHooks(nullptr);
        world::SetWorldHooks(nullptr);
        flow::EndGameCleanup();
        flow::CounterTexts.Clear();
        flow::ResetCampaigns();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::ZORL_forget_sources();
        engine::FreeColorProfiles();
        flow::UnlinkMissionSpeechPack();
        flow::ReleaseGroundPak();
        world::ResetWorldState();
        world::ResetProfileName();
        core::ResetCells(flow::FlowStateCells());
        core::ResetTextTable();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        platform::SetProgramFolder("");
    }

    // The won first mission's node in the profile's campaign saves: its store, without characters.
    void WriteFirstMissionSave(const std::string& campaign) {
        const std::string name = campaign + "01-0$A";
        game_.Write("UserProfiles/" + std::string(Profile) + "/CampaignSaves/" + name + ".txt",
                    "VARIABLES 0 CHARACTERS 0 END");
    }

    // The game before a start: fresh state, the rules and text lists of the game pack, the same seeds.
    static void FreshWorld() {
        flow::EndGameCleanup();
        flow::UnlinkMissionSpeechPack();
        flow::ReleaseGroundPak();
        world::ResetWorldState();
        core::ResetCells(flow::FlowStateCells());
        core::ResetCells(sim::SimulationStateCells());
        core::ResetCells(ai::GroupTaskStateCells());
        ai::ResetMcKindRows();
        world::LoadGameRules();
        flow::CounterTexts.LoadFromFile(core::LocalizeGamePakName("Texts\\Counters.wri"));
        core::SeedRandomStreams(1);
        // The world's reset forgets the profile, whose campaign saves the progress tree is read from.
        world::SetProfileName(Profile);
    }

    fixtures::TempTree game_;
    fixtures::TempTree config_;
    ai::ScriptTaskCalls taskCalls_;
    platform::ScopedDevice<zorl::GroupTaskCalls> calls_{zorl::CurrentGroupTaskCalls, zorl::SetGroupTaskCalls,
                                                        &taskCalls_};
    // The unit simulation's hooks and the group tasks as the headless game installs them: the missions' computer
    // sides act through them.
    wiring::GameSimHooks simHooks_{wiring::Mode::Headless};
    platform::ScopedDevice<sim::SimHooks> simGuard_{sim::CurrentSimHooks, sim::SetSimHooks, &simHooks_};
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::LeavingQueryHooks query_;
};

// The mission each node and answer of the default campaigns starts: the root leads to the first mission, the first
// to the second, and the American first mission's second answer straight to the third.
struct NodeStart {
    const char* campaign;
    const char* node;  // the save name; the campaign's name for the root
    int32_t answer;
    const char* mission;
};
constexpr NodeStart NodeStarts[] = {
    {"Am", "Am", 1, "__Am\\01"}, {"Am", "Am01-0$A", 1, "__Am\\02"}, {"Am", "Am01-0$A", 2, "__Am\\03"},
    {"Ru", "Ru", 1, "__Ru\\01"}, {"Ru", "Ru01-0$A", 1, "__Ru\\02"},
};

// The way along each campaign: the answer that leads from the node reached so far to the next mission, the mission
// it starts and whether that mission ends the campaign. The American first mission's second answer skips the river.
struct RoadStep {
    int32_t answer;
    const char* mission;
    bool last;
};
struct Road {
    const char* campaign;
    std::vector<RoadStep> steps;
};
const Road Roads[] = {
    {"Am", {{1, "__Am\\01", false}, {1, "__Am\\02", false}, {1, "__Am\\03", true}}},
    {"Am", {{1, "__Am\\01", false}, {2, "__Am\\03", true}}},
    {"Ru", {{1, "__Ru\\01", false}, {1, "__Ru\\02", true}}},
};

struct GoalHex {
    int32_t x, y;
};
// The goal hex the main objective names, "(hex x, y)".
std::optional<GoalHex> GoalOf(const std::string& objective) {
    static const std::regex hex(R"(\(hex (\d+), (\d+)\))");
    std::smatch m;
    if (!std::regex_search(objective, m, hex)) return std::nullopt;
    return GoalHex{std::stoi(m[1]), std::stoi(m[2])};
}

// The player's humans on the map, in number order.
std::vector<world::tclovek*> PlacedPeople() {
    std::vector<world::tclovek*> people;
    for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
        world::tclovek* h = world::As<world::tclovek>(world::ObjectAt(n));
        if (h != nullptr && h->side == 1 && h->placed && h->lives > 0) people.push_back(h);
    }
    return people;
}

// The log text of a placed human as the missions write it: name, class and the four skill levels.
std::string PlacedLine(const world::tclovek& h) {
    std::string line = "[\"" + h.name.str() + "\"," + std::to_string(h.humanClass);
    for (int32_t k = 1; k <= 4; ++k) line += "," + std::to_string(h.skillLevel[k]);
    return line + "]";
}

// The clock line the missions show: the counter "clock" of the game time.
std::u16string ClockLine(int32_t ticks) {
    return u"^FFFFFFTime: " + platform::Utf8ToUtf16(flow::TicksToClock(ticks));
}

TEST_F(DefaultCampaignsTest, EachMissionShowsItsObjectivesAndClockAndIsLeftAsLost) {
    WriteFirstMissionSave("Am");
    WriteFirstMissionSave("Ru");
    int32_t endTheMission = 0;
    ASSERT_TRUE(zorl::FindEventName("EndTheMissionRaised", endTheMission));
    ASSERT_EQ(endTheMission, EndTheMissionEvent);
    std::set<std::string> started;
    for (const NodeStart& s : NodeStarts) {
        SCOPED_TRACE(std::string(s.node) + " answer " + std::to_string(s.answer));
        FreshWorld();
        query_ = {};
        flow::LoadCampaignDefinition(s.campaign);
        const std::string node = s.node == std::string(s.campaign) ? s.node : std::string(s.node) + ".txt";
        ASSERT_NO_THROW(flow::StartCampaignMission(node, s.answer));
        ASSERT_TRUE(flow::MissionLoaded);
        EXPECT_EQ(zorl::ScriptMission(), s.mission);
        started.insert(zorl::ScriptMission());
        world::SetWorldHooks(&query_);

        // The battlefield holds people of both sides.
        std::set<int32_t> sides;
        for (int32_t t = 0; t < 100; ++t) flow::GameTick();
        for (int32_t n = 1; n <= world::ObjectCount(); ++n)
            if (const world::tmapobject* o = world::ObjectAt(n)) sides.insert(o->side);
        EXPECT_TRUE(sides.count(1) && sides.count(2));

        ASSERT_EQ(flow::GameResult, 0);
        ASSERT_GE(zorl::ObjectiveList.size(), 1u);
        EXPECT_EQ(zorl::ObjectiveList.front().params.type, zorl::ObjectiveType::Main);
        for (const zorl::ObjectiveLine& line : zorl::ObjectiveList) EXPECT_FALSE(line.text.empty());
        EXPECT_TRUE(zorl::ScriptGameState.endTheMissionAllowed);
        EXPECT_EQ(query_.asked, 0) << "the objectives do not open the window by themselves";
        // The clock, renewed every 35 ticks: the last renewal at tick 70.
        ASSERT_EQ(flow::MessageLines.count, 1);
        EXPECT_EQ(flow::MessageLines.lines[0], ClockLine(70));

        // The end-mission button's event ends the mission as lost one tick later, with the mission's own message.
        zorl::ZORL_raise_event(endTheMission);
        EXPECT_EQ(query_.asked, 0);
        flow::GameTick();
        const zorl::tvar& result = zorl::ScriptGameState.missionResult;
        ASSERT_EQ(result.kind, zorl::VarKind::List);
        EXPECT_EQ(zorl::var_to_int(result.first->value), zorl::MissionResultCode::Defeat);
        const std::string key = zorl::var_to_string(result.first->next->value);
        EXPECT_EQ(query_.asked, 1);
        EXPECT_EQ(query_.shown, flow::DefeatMessage(key));
        // The message is the mission's own line, not its text list's first line.
        const std::u16string fallback = flow::DefeatMessage("no such key");
        EXPECT_NE(query_.shown, fallback);
        EXPECT_EQ(flow::GameResult, -4);
    }
    EXPECT_EQ(started.size(), std::size(NodeStarts));
}

// Along each road every mission is won on the goal of its main objective: a human of the player sent to the goal
// hex, or the enemy depot standing there felled. The victory shows the mission's title and both medals, the reward goes
// to the people on the map (in skill 2, as the player chose), and the whole team is stored for the next mission, which
// makes it again: the first soldier fixed in the team, the three others to hire, two of them, and those going along
// placed by the depot and named in the script log. The campaign's last missions give no reward and close the campaign.
TEST_F(DefaultCampaignsTest, EachMissionIsWonOnItsGoalAndCarriesTheTeamOn) {
    std::vector<std::string> log;
    zorl::SetRuntimeErrorSink([&](const std::string& line) { log.push_back(line); });
    for (const Road& road : Roads) {
        // Each road starts from a profile without saves.
        if (const auto saves = platform::ResolveExisting(flow::CampaignSavesFolder())) fs::remove_all(*saves);
        std::string node = road.campaign;
        for (const RoadStep& step : road.steps) {
            SCOPED_TRACE(std::string(step.mission) + " from " + node);
            FreshWorld();
            query_ = {};
            log.clear();
            RoadScriptHooks hooks;
            zorl::SetScriptHooks(&hooks);
            flow::LoadCampaignDefinition(road.campaign);
            const std::string save = node == road.campaign ? node : node + ".txt";
            ASSERT_NO_THROW(flow::StartCampaignMission(save, step.answer));
            ASSERT_EQ(zorl::ScriptMission(), step.mission);
            world::SetWorldHooks(&query_);
            for (int32_t t = 0; t < 5; ++t) flow::GameTick();

            const std::vector<world::tclovek*> placed = PlacedPeople();
            ASSERT_FALSE(placed.empty());
            const bool first = node == road.campaign;
            // The team's people on the map: all of them in a first mission; later, those the team form offered,
            // beside whom the mission may put people of its own (a crew, a strike force).
            std::vector<world::tclovek*> people;
            for (world::tclovek* h : placed) {
                bool offered = false;
                for (const auto& [panel, units] : hooks.panels)
                    for (int32_t unit : units) offered = offered || unit == h->id;
                if (first || offered) people.push_back(h);
            }
            if (first) {
                // The four of the campaign stand on the map; nobody is asked.
                EXPECT_FALSE(hooks.teamShown);
                std::set<int32_t> classes;
                for (const world::tclovek* h : people) classes.insert(h->humanClass);
                EXPECT_EQ(classes, (std::set<int32_t>{1, 2, 3, 4}));
                EXPECT_TRUE(log.empty()) << log.front();
            } else {
                // The stored four, made again: the soldier fixed, the others to hire, two of them, every one of them
                // free to change class between soldier and engineer, with a soldier in the team.
                ASSERT_TRUE(hooks.teamShown);
                EXPECT_EQ(hooks.teamLimits, (std::pair<int32_t, int32_t>{2, 2}));
                ASSERT_EQ(hooks.panels[2].size(), 1u);
                EXPECT_EQ(hooks.panels[3].size(), 0u);
                EXPECT_EQ(hooks.panels[4].size(), 3u);
                EXPECT_EQ(hooks.panels[5].size(), 0u);
                const auto* soldier = world::As<world::tclovek>(world::ObjectAt(hooks.panels[2][0]));
                ASSERT_NE(soldier, nullptr);
                EXPECT_EQ(soldier->humanClass, 1);
                for (int32_t unit : hooks.panels[4]) {
                    const auto* other = world::As<world::tclovek>(world::ObjectAt(unit));
                    ASSERT_NE(other, nullptr);
                    EXPECT_FALSE(other->placed) << "a candidate stands on the map before being hired";
                    EXPECT_NE(other->name.str(), soldier->name.str());
                }
                for (const auto& [unit, may] : hooks.classMayChange) EXPECT_TRUE(may) << unit;
                EXPECT_EQ(hooks.classOptions,
                          (std::map<int32_t, std::pair<int32_t, int32_t>>{{1, {1, 1000}}, {2, {0, 1000}}}));
                // The form answered as offered: the soldier alone of the team goes along, by the depot, and is
                // logged; the mission's own people stand beside him.
                ASSERT_EQ(people.size(), 1u);
                EXPECT_EQ(people[0], soldier);
                std::string logText;
                for (const std::string& line : log) logText += line + "\n";
                ASSERT_EQ(log.size(), 1u) << logText;
                EXPECT_EQ(log[0], "[" + PlacedLine(*soldier) + "]");
            }

            const int32_t points = zorl::RewardPoints(world::CurrentMission, 2);

            // The main objective's goal: a hex to reach, where one human is sent, or an enemy depot to destroy,
            // which falls as a script's KillUnit fells it.
            ASSERT_FALSE(zorl::ObjectiveList.empty());
            const std::string& objective = zorl::ObjectiveList.front().text;
            const std::optional<GoalHex> goal = GoalOf(objective);
            ASSERT_TRUE(goal) << objective;
            if (objective.starts_with("Destroy")) {
                world::tmapobject* depot = nullptr;
                for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
                    world::tmapobject* o = world::ObjectAt(n);
                    if (o != nullptr && o->kind == world::ObjectKind::Building && o->x == goal->x && o->y == goal->y)
                        depot = o;
                }
                ASSERT_NE(depot, nullptr) << "no building at " << goal->x << ", " << goal->y;
                EXPECT_EQ(depot->side, 2);
                for (int32_t t = 0; t < 300; ++t) flow::GameTick();
                ASSERT_EQ(flow::GameResult, 0) << "won before the depot fell";
                depot->lives = 0;
            } else {
                char text[64];
                std::snprintf(text, sizeof text, "%06d>M0001:%04d to:%04d,%04d ", world::CurrentTick, people[0]->id,
                              goal->x, goal->y);
                sim::PostCommand(text);
            }
            for (int32_t t = 0; t < 3000 && flow::GameResult == 0; ++t) flow::GameTick();
            ASSERT_EQ(flow::GameResult, 1) << "not won on the goal " << goal->x << ", " << goal->y;
            EXPECT_EQ(query_.asked, 0);

            // Both medals gained (nobody was lost), with the mission's lines, and the fourth for a game not loaded.
            ASSERT_TRUE(hooks.victory);
            const zorl::TMissionResult& victory = *hooks.victory;
            EXPECT_FALSE(victory.title.empty());
            EXPECT_EQ(victory.medalGained, (std::array<uint8_t, 4>{1, 1, 0, 1}));
            for (size_t slot : {0u, 1u}) {
                EXPECT_FALSE(victory.medalLines[slot].empty()) << slot;
                EXPECT_EQ(victory.medalLines[slot].find(u"Bad identifier"), std::u16string::npos) << slot;
            }
            // The reward for the people on the map, none in the campaign's last mission.
            std::map<int32_t, int32_t> expectedReward;
            if (!step.last) {
                for (const world::tclovek* h : people) expectedReward[h->id] = points;
            }
            EXPECT_EQ(hooks.rewarded, expectedReward);

            // The whole team in the node's save: the rewarded with skill 2's experience raised by the points and the
            // other skills by a quarter of them, the others as they are at the end.
            std::map<std::string, std::array<int32_t, 4>> atEnd;
            for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
                const world::tclovek* h = world::As<world::tclovek>(world::ObjectAt(n));
                if (h == nullptr || h->side != 1) continue;
                for (int32_t k = 1; k <= 4; ++k) atEnd[h->name.str()][static_cast<size_t>(k - 1)] = h->experience[k];
            }
            ASSERT_TRUE(flow::CurrentCampaignNode);
            flow::ClearCampaignStores();
            ASSERT_NO_THROW(
                flow::LoadCampaignStore(flow::CampaignSavesFolder() + flow::CurrentCampaignNode->name + ".txt", 0));
            ASSERT_EQ(flow::CountStoredCharacters("team", 0), 4);
            for (int32_t k = 1; k <= 4; ++k) {
                world::thumancreate stored;
                ASSERT_TRUE(flow::FetchStoredCharacter("team", stored, k, 0));
                SCOPED_TRACE(stored.name);
                ASSERT_TRUE(atEnd.count(stored.name));
                const auto reward = hooks.experienceAtReward.find(stored.name);
                const bool raised = reward != hooks.experienceAtReward.end();
                for (int32_t s = 1; s <= 4; ++s) {
                    const auto i = static_cast<size_t>(s - 1);
                    if (raised) {
                        const int32_t gain = s == RoadScriptHooks::RewardSkill ? points : points / 4;
                        EXPECT_EQ(stored.skills[s], reward->second[i] + gain) << s;
                    }
                    EXPECT_EQ(stored.skills[s], atEnd[stored.name][i]) << s;
                }
            }

            // The node of the win; the debriefing's continue leads on, or closes the campaign: with the American
            // closing sequence, the Russian campaign screen at once.
            ASSERT_TRUE(flow::CurrentCampaignNode);
            const flow::tcampsave& won = *flow::CurrentCampaignNode.get();
            EXPECT_EQ(frontend::CurrentDebriefChapter().continueCommand, step.last ? 702 : 701);
            EXPECT_EQ(frontend::MissionHasSuccessor(won), !step.last);
            if (step.last) {
                EXPECT_EQ(frontend::FindSequencePoint(won.name, won.mission) != nullptr,
                          std::string(road.campaign) == "Am");
            }
            node = won.name;
            zorl::SetScriptHooks(nullptr);
            world::SetWorldHooks(nullptr);
            if (HasFailure()) return;
        }
    }
}

// Every medal a mission's script adds has its block in the mission's texts, with the line of a gained medal and, for
// one the script may also give as missing, the line of a missing one; every victory the script shows has its title.
TEST_F(DefaultCampaignsTest, EveryMedalTheScriptsAddHasItsLines) {
    static const std::regex medal(R"(AddMedal\('([A-Za-z_]+)', (-?)1\))");
    static const std::regex title(R"(GiveMedals\('([A-Za-z_]+)'\))");
    for (const char* campaign : {"Am", "Ru"}) {
        flow::LoadCampaignDefinition(campaign);
        for (int32_t n = 1; n <= flow::MaxCampaignMission; ++n) {
            const flow::CampaignMission& m = flow::LoadedCampaign.missions[static_cast<size_t>(n)];
            if (m.map.empty()) continue;
            const std::string folder = "Missions\\__" + std::string(campaign) + "\\" + m.map + "\\";
            SCOPED_TRACE(folder);
            core::TUnicodeStringList source, texts;
            source.LoadFromFile(folder + "main.src");
            texts.LoadFromFile(folder + "Texts.txt");
            std::string code;
            for (int32_t i = 0; i < source.Count(); ++i) code += platform::Utf16ToUtf8(source.Get(i)) + "\n";
            // The line after the first that equals `head` (case ignored) and starts with `mark`, before a blank line.
            auto lineAfter = [&](const std::string& head, const std::string& mark) -> std::string {
                int32_t i = 0;
                while (i < texts.Count() &&
                       platform::FoldUpper(platform::Utf16ToUtf8(texts.Get(i))) != platform::FoldUpper(head))
                    ++i;
                for (++i; i < texts.Count(); ++i) {
                    const std::string line = platform::Utf16ToUtf8(texts.Get(i));
                    if (line.empty()) break;
                    if (mark.empty()) return line;
                    if (line.starts_with(mark + " ")) return line.substr(mark.size() + 1);
                }
                return "";
            };
            int32_t titles = 0, medals = 0;
            for (std::sregex_iterator it(code.begin(), code.end(), title), end; it != end; ++it, ++titles)
                EXPECT_FALSE(lineAfter("^ " + (*it)[1].str(), "").empty()) << (*it)[1];
            for (std::sregex_iterator it(code.begin(), code.end(), medal), end; it != end; ++it, ++medals) {
                const std::string head = "* " + platform::FoldUpper((*it)[1].str());
                EXPECT_FALSE(lineAfter(head, (*it)[2].str().empty() ? "+" : "-").empty()) << head << " " << (*it)[2];
            }
            EXPECT_GT(titles, 0) << "the mission shows no victory";
            EXPECT_GT(medals, 0) << "the mission adds no medal";
        }
    }
}

// Every key of the headers names a mission of a default campaign, which has its key there and its loading picture at
// each screen width; the header's name is the campaign's name of the mission.
TEST_F(DefaultCampaignsTest, TheHeadersAndLoadingPicturesBelongToTheCampaignsMissions) {
    core::TUnicodeStringList headers;
    headers.LoadFromFile(core::LocalizeGamePakName(ingame::CampaignHeadersFile));
    std::set<std::string> keys;
    for (int32_t i = 0; i < headers.Count(); ++i) {
        const std::string line = platform::Utf16ToUtf8(headers.Get(i));
        if (line.starts_with("__")) keys.insert(line);
    }
    ASSERT_FALSE(keys.empty());

    std::set<std::string> missions;
    for (const char* campaign : {"Am", "Ru"}) {
        flow::LoadCampaignDefinition(campaign);
        for (int32_t n = 1; n <= flow::MaxCampaignMission; ++n) {
            const flow::CampaignMission& m = flow::LoadedCampaign.missions[static_cast<size_t>(n)];
            if (m.map.empty()) continue;
            const std::string key = "__" + std::string(campaign) + "\\" + m.map;
            SCOPED_TRACE(key);
            missions.insert(key);
            EXPECT_TRUE(core::GamePak().Vfs().FileExists("Missions\\" + key + "\\description.txt"));
            EXPECT_TRUE(keys.count(key));
            const ingame::CampaignHeader header = ingame::ReadCampaignHeader(key);
            EXPECT_EQ(header.missionName, m.name);
            EXPECT_FALSE(header.briefing.empty());
            EXPECT_FALSE(header.coordinate.empty());
            for (int32_t width : {640, 800, 1024}) {
                const std::string picture =
                    "interface\\" + ingame::MissionLoadingPicture(width, std::string(campaign) + m.map);
                EXPECT_TRUE(core::GamePak().Vfs().FileExists(picture)) << picture;
            }
        }
    }
    for (const std::string& key : keys) EXPECT_TRUE(missions.count(key)) << key << " is no campaign mission";
}

// The campaigns' battles, started from the campaign's root or from its won first mission's node with a store holding
// no team, so that the mission's own people play: left alone, the player sees the enemy attack (one of the player's
// people hurt or killed) within 20,000 ticks, in the missions with an enemy base after it built (a building more than
// those it starts with) and produced a vehicle, and the mission goes on to its lost result; played (every 1,000 ticks
// all the player's people and vehicles on the map sent to attack the enemy depot the main objective names, or to
// the hex it names), it is won. Every run is made twice and samples the state hash alike.
struct Battle {
    const char* name;
    const char* campaign;
    const char* node;  // the save name; the campaign's name for the root
    int32_t answer;
    const char* mission;
    bool played;
    bool enemyBase;
    int32_t tickLimit;
    int32_t result;
};
constexpr Battle Battles[] = {
    {"the landing left alone", "Am", "Am", 1, "__Am\\01", false, false, 40000, -4},
    {"the landing played", "Am", "Am", 1, "__Am\\01", true, false, 20000, 1},
    {"the river left alone", "Am", "Am01-0$A", 1, "__Am\\02", false, true, 40000, -4},
    {"the river played", "Am", "Am01-0$A", 1, "__Am\\02", true, true, 20000, 1},
    {"the hills left alone", "Am", "Am01-0$A", 2, "__Am\\03", false, true, 100000, -4},
    {"the hills played", "Am", "Am01-0$A", 2, "__Am\\03", true, true, 45000, 1},
    {"the crossing left alone", "Ru", "Ru", 1, "__Ru\\01", false, false, 40000, -4},
    {"the crossing played", "Ru", "Ru", 1, "__Ru\\01", true, false, 20000, 1},
    {"the airfield left alone", "Ru", "Ru01-0$A", 1, "__Ru\\02", false, true, 40000, -4},
    {"the airfield played", "Ru", "Ru01-0$A", 1, "__Ru\\02", true, true, 20000, 1},
};

struct BattleRun {
    std::vector<uint64_t> hashes;  // every 100th tick's
    int32_t result = 0;
    int32_t endTick = 0;
    // Until tick 20,000: the enemy's buildings at the start and all it had, its vehicles, the player's hurt.
    int32_t enemyBuildingsAtStart = 0, enemyBuildings = 0, enemyVehicles = 0, playerHurt = 0;
};

int32_t CountObjects(int32_t side, uint8_t kind) {
    int32_t n = 0;
    for (int32_t i = 1; i <= world::ObjectCount(); ++i)
        if (const world::tmapobject* o = world::ObjectAt(i); o && o->side == side && o->kind == kind) ++n;
    return n;
}

TEST_F(DefaultCampaignsTest, TheBattlesAreWonByAnAttackAndLostLeftAlone) {
    WriteFirstMissionSave("Am");
    WriteFirstMissionSave("Ru");
    for (const Battle& battle : Battles) {
        SCOPED_TRACE(battle.name);
        auto run = [&] {
            BattleRun r;
            FreshWorld();
            query_ = {};
            RoadScriptHooks hooks;
            zorl::SetScriptHooks(&hooks);
            flow::LoadCampaignDefinition(battle.campaign);
            const std::string node =
                battle.node == std::string(battle.campaign) ? battle.node : std::string(battle.node) + ".txt";
            EXPECT_NO_THROW(flow::StartCampaignMission(node, battle.answer));
            EXPECT_EQ(zorl::ScriptMission(), battle.mission);
            world::SetWorldHooks(&query_);
            // Who of the player's people was hurt, and which buildings and vehicles the enemy had, by number.
            std::set<int32_t> hurt, buildings, vehicles;
            world::tmapobject* depot = nullptr;
            std::optional<GoalHex> target;
            for (int32_t t = 1; t <= battle.tickLimit && flow::GameResult == 0; ++t) {
                if (t == 2) {
                    r.enemyBuildingsAtStart = CountObjects(2, world::ObjectKind::Building);
                    // The depot the main objective names.
                    const std::optional<GoalHex> goal = GoalOf(zorl::ObjectiveList.front().text);
                    EXPECT_TRUE(goal);
                    for (int32_t i = 1; goal && i <= world::ObjectCount(); ++i)
                        if (world::tmapobject* o = world::ObjectAt(i); o && o->side == 2 &&
                                                                       o->kind == world::ObjectKind::Building &&
                                                                       o->x == goal->x && o->y == goal->y)
                            depot = o;
                    // The goal is the enemy depot there, or the hex itself.
                    EXPECT_TRUE(depot != nullptr || !zorl::ObjectiveList.front().text.starts_with("Destroy"));
                    if (goal) target = *goal;
                }
                // Played: every 1,000 ticks all the player's people and vehicles on the map attack the depot, or are
                // sent to the goal hex.
                if (battle.played && target && t % 1000 == 2) {
                    std::string list;
                    int32_t count = 0;
                    for (int32_t i = 1; i <= world::ObjectCount() && count < 30; ++i) {
                        const world::tmapobject* o = world::ObjectAt(i);
                        if (o == nullptr || o->side != 1 || !o->placed || o->lives <= 0) continue;
                        if (o->kind != world::ObjectKind::Human && o->kind != world::ObjectKind::Vehicle) continue;
                        char unit[8];
                        std::snprintf(unit, sizeof unit, "%c%04d", count == 0 ? ':' : ',', o->id);
                        list += unit;
                        ++count;
                    }
                    char head[32];
                    std::snprintf(head, sizeof head, "%06d>%c%04d", world::CurrentTick, depot ? 'A' : 'M', count);
                    char tail[32];
                    if (depot)
                        std::snprintf(tail, sizeof tail, " unit:%04d ", depot->id);
                    else
                        std::snprintf(tail, sizeof tail, " to:%04d,%04d ", target->x, target->y);
                    if (count > 0) sim::PostCommand(std::string(head) + list + tail);
                }
                flow::GameTick();
                if (t % 100 == 0) r.hashes.push_back(flow::GameStateHash());
                if (t <= 20000) {
                    for (int32_t i = 1; i <= world::ObjectCount(); ++i) {
                        const world::tmapobject* o = world::ObjectAt(i);
                        if (o == nullptr) continue;
                        if (o->side == 1 && o->kind == world::ObjectKind::Human && o->lives < o->maxLives)
                            hurt.insert(o->id);
                        if (o->side == 2 && o->kind == world::ObjectKind::Building) buildings.insert(o->id);
                        if (o->side == 2 && o->kind == world::ObjectKind::Vehicle) vehicles.insert(o->id);
                    }
                }
            }
            r.playerHurt = static_cast<int32_t>(hurt.size());
            r.enemyBuildings = static_cast<int32_t>(buildings.size());
            r.enemyVehicles = static_cast<int32_t>(vehicles.size());
            r.result = flow::GameResult;
            r.endTick = world::CurrentTick;
            zorl::SetScriptHooks(nullptr);
            world::SetWorldHooks(nullptr);
            return r;
        };
        const BattleRun first = run();
        EXPECT_EQ(first.result, battle.result) << "at tick " << first.endTick;
        if (!battle.played) {
            EXPECT_GT(first.playerHurt, 0);
            if (battle.enemyBase) {
                // The crane is the enemy's vehicle at the start: a vehicle more is one it made.
                EXPECT_GT(first.enemyBuildings, first.enemyBuildingsAtStart);
                EXPECT_GE(first.enemyVehicles, 2);
            }
        }
        const BattleRun second = run();
        EXPECT_EQ(second.result, first.result);
        EXPECT_EQ(second.endTick, first.endTick);
        EXPECT_EQ(second.hashes, first.hashes);
        if (HasFailure()) return;
    }
}

}  // namespace
