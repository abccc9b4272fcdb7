// The campaign's road through the whole installed game in one process, on a headless window and display and one fake
// clock: the default packs of the build (the intro pack's sequences among them) and a fixture campaign of each side
// in a pack linked over them, whose missions are flat maps made here. The top-level forms are the game's own: the
// campaign screen, the main menu, the game screen with the forms it makes (the desktop picture, the two sequence
// forms, the query box). Shown: a mission started at once from a node between the sequence points, a sequence that
// starts its follow-up mission, the fork after the American mission 11 answered in the query box, won missions going
// on through the game end (each answered in the game's debriefing) up to a closing sequence or the campaign's end, and
// the reject sequence of an extraordinary end in a campaign game and in a game the menu started.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/core_startup.h"
#include "core/data_setup.h"
#include "core/pak_link.h"
#include "core/pak_text.h"
#include "core/pakformat/pack_entry.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/engine_startup.h"
#include "engine/pending_errors.h"
#include "engine/sequence_script.h"
#include "engine/soft_cursor.h"
#include "frontend/campaign_form.h"
#include "frontend/campaign_start.h"
#include "frontend/debriefing_form.h"
#include "frontend/main_menu.h"
#include "frontend/victory_form.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/mission_start.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "ingame/screen/hint_panel.h"
#include "platform/clock.h"
#include "platform/event_script.h"
#include "platform/file_io.h"
#include "platform/headless_window.h"
#include "platform/paths.h"
#include "script/builtins_interface.h"
#include "script/compile_mission.h"
#include "shell/command_line.h"
#include "shell/image_widgets.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/run_game.h"
#include "shell/screen_modes.h"
#include "shell/startup_hooks.h"
#include "shell/top_forms.h"
#include "shell/ui_templates.h"
#include "shell/video_forms.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/forwarding_flow_hooks.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "wiring/game_video_form_hooks.h"
#include "wiring/install_game.h"
#include "world/game_state.h"

namespace {

namespace fs = std::filesystem;
using flow::tcampsave;

// The missions' scripts: most do nothing; some win at once, one ends with the extraordinary result.
constexpr const char* QuietScript = "starting begin end;\r\n";
constexpr const char* WinningScript = "starting begin YouWin; end;\r\n";
constexpr const char* MedalScript = "starting begin GiveMedals('Victory'); YouWin; end;\r\n";
constexpr const char* ExtraordinaryScript = "starting begin YouDidSomethingExtraordinary; end;\r\n";
// The American mission 14 goes on in the mission "14b" of its folder.
constexpr const char* FollowOnScript = "starting begin ChangeMap(0, '%14b'); end;\r\n";

// Both sides: missions 1 to 20, each leading to the next, but that mission 11 asks which of 12 and 13 follows (12
// leads to 14), 16, where no sequence plays, which of 17 and 18, and 5, 8 and 20 end the campaign. The American
// missions 2, 3, 5, 7 and 8 are won at once (7 shows its medals first), 10 ends extraordinarily and 14 asks for the
// follow-on mission "__Am\14b".
std::u16string Definition() {
    std::string text = "CAMPAIGN Fixture\r\nMISSION 0 NAME \"Start\" NEXT 1\r\n";
    for (int m = 1; m <= 20; ++m) {
        text += "MISSION " + std::to_string(m) + " NAME \"M" + std::to_string(m) + "\" MAP " + (m < 10 ? "0" : "") +
                std::to_string(m);
        if (m == 11) {
            text += " NEXTQ \"Which way?\" 2 \"Marsh\" 12 \"Pass\" 13";
        } else if (m == 16) {
            text += " NEXTQ \"Which road?\" 2 \"Ford\" 17 \"Bridge\" 18";
        } else if (m == 5 || m == 8 || m == 20) {
            text += " FINISH";
        } else {
            text += " NEXT " + std::to_string(m == 12 ? 14 : m + 1);
        }
        text += "\r\n";
    }
    text += "END_OF_CAMPAIGN\r\n";
    return std::u16string(text.begin(), text.end());
}

const char* AmericanScript(int mission) {
    switch (mission) {
        case 2:
        case 3:
        case 5:
        case 8: return WinningScript;
        case 7: return MedalScript;
        case 10: return ExtraordinaryScript;
        case 14: return FollowOnScript;
        default: return QuietScript;
    }
}

// A flat map of 6 x 4 hexes.
std::vector<uint8_t> FlatMap() {
    fixtures::GameStateBuilder map;
    map.Key(flow::kw::MAIN_DEFINITIONS).Line().Key(flow::kw::SIZE).Ints({6, 4}).Line();
    map.Key(flow::kw::END_OF_MAIN_DEFINITIONS).Line();
    return map.Bytes(flow::GsMode::Text);
}

// The pack of the fixture campaigns, "Fixture.TVP" in the game folder.
void WriteFixturePack(const fs::path& folder) {
    core::PackImageWriter pack;
    const std::vector<uint8_t> map = FlatMap();
    for (const char* side : {"Am", "Ru"}) {
        pack.Add(std::string("Campaigns\\") + side + "\\missions.dat", core::PackMethod::Stored,
                 fixtures::WideFileBytes(Definition()));
        const auto addMission = [&](int m, const std::string& folderName, const char* script) {
            const std::string description =
                "MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n"
                "CAMPAIGN " +
                std::string(side[0] == 'A' ? "1 " : "3 ") + std::to_string(m) + "\r\nEND_OF_MISSION\r\n";
            pack.Add(folderName + "description.txt", core::PackMethod::Stored, fixtures::Bytes(description));
            pack.Add(folderName + "map.txt", core::PackMethod::Stored, map);
            pack.Add(folderName + "main.src", core::PackMethod::Stored, fixtures::Bytes(script));
        };
        for (int m = 1; m <= 20; ++m) {
            addMission(m, std::string("Missions\\__") + side + "\\" + (m < 10 ? "0" : "") + std::to_string(m) + "\\",
                       side[0] == 'A' ? AmericanScript(m) : QuietScript);
        }
        if (side[0] == 'A') addMission(14, "Missions\\__Am\\14b\\", QuietScript);
    }
    platform::WriteFileAtomic(folder / "Fixture.TVP", pack.Finish());
}

void IgnoreKey(uint16_t, int32_t) {}

// The clock of the game: the fake one, with the sleeps of the main thread noted since the last Forget (the cursor's
// thread, when it runs, sleeps on it too).
class SleepLog final : public platform::Clock {
public:
    explicit SleepLog(platform::FakeClock& clock) : clock_(clock) {}
    uint32_t TickCount() override { return clock_.TickCount(); }
    void Sleep(uint32_t milliseconds) override {
        if (std::this_thread::get_id() == main_) {
            std::lock_guard<std::mutex> hold(mutex_);
            slept_.push_back(milliseconds);
        }
        clock_.Sleep(milliseconds);
    }
    void Forget() {
        std::lock_guard<std::mutex> hold(mutex_);
        slept_.clear();
    }
    bool Waited(uint32_t milliseconds) {
        std::lock_guard<std::mutex> hold(mutex_);
        return std::find(slept_.begin(), slept_.end(), milliseconds) != slept_.end();
    }

private:
    platform::FakeClock& clock_;
    const std::thread::id main_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<uint32_t> slept_;
};

class CampaignRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        fixtures::SavedEnvironment::Set("TREV_HEADLESS", "1");
        tree.CopyPacksFrom(TREV_BIN_DIR);
        WriteFixturePack(tree.Root());
        // The program's start, as its run makes it, up to the top-level forms.
        platform::SetProgramFolder(tree.Folder());
        platform::SetClock(&sleeps);
        platform::SetWindowSystem(&windows);
        shell::InstallStartupHooks({});
        core::StartCoreServices({});
        engine::StartEngine({});
        wiring::InstallGame(wiring::Mode::Window);
        shell::OpenStartupProfile();
        shell::StartInterfaceTables({});
        shell::StartFramework();
        shell::StartDisplayUnit();
        shell::ReadStartupSettings();
        // The cursor is drawn with the frames: no thread of its own moves the fake clock on meanwhile.
        engine::DisableAsyncMouse = true;
        engine::InterfaceIndex = 1;
        shell::SetMusicMode(true);
        shell::ChooseStartScreenSize();
        shell::InitDisplay(&IgnoreKey, &IgnoreKey);
        shell::CreateTopForms();
        core::AddPakFile(core::GamePak(), "Fixture");
        // The fixture missions have no speech.
        flow::SetSpeechPackLinkHook([](const std::string&, bool) {});
        campaign = frontend::CampaignForm();
        screen = ingame::GameScreen();
        fullScreen = frontend::FullScreenSequenceForm();
        receiver = frontend::ReceiverSequenceForm();
        desktop = frontend::DesktopImageForm();
        AnswerDebriefings(false);
    }
    void TearDown() override {
        if (screen && screen->visible) screen->Hide();
        flow::EndGameCleanup();
        flow::SetSpeechPackLinkHook({});
        shell::HideActiveForms();
        shell::PendingFrameCallback = nullptr;
        ingame::SetEndOfGameHook({});
        core::RemovePakFile(core::GamePak(), "Fixture");
        shell::DoneDisplay(true);
        if (shell::WidgetState.desktop) shell::WidgetState.desktop->Destroy();
        shell::EndInterfaceTables();
        wiring::UninstallGame();
        engine::StopEngine();
        core::ShutdownCoreServices();
        // What a run leaves behind for the program's end, which the next test's start must not find.
        flow::RejectionFlag = false;
        zorl::PendingMapChange.clear();
        zorl::ChangeMapRequested = false;
        ingame::GameInitDone = false;
        shell::MainDisplay = {};
        shell::DisplaySwitches = {};
        shell::ConsoleCells = {};
        shell::WidgetState = {};
        shell::ShellDisplayState = {};
        shell::ScreenModes = {};
        engine::CursorSurfaces = {};
        engine::FreeMouseLayer();
        engine::ResetSoftCursor();
        engine::ThreadErrors().Clear();
        // The window's end tells the window procedure that the program closes.
        windows.DestroyMainWindow();
        engine::WindowClosing = false;
        engine::DisableAsyncMouse = false;
        platform::SetWindowSystem(nullptr);
        platform::SetClock(nullptr);
        platform::SetProgramFolder("");
    }

    // The saves of the nodes in the profile's campaign saves, each a store without characters; the last is the newest.
    void WriteSaves(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const fs::path file =
                tree.Write("UserProfiles/" + world::GetProfileName() + "/CampaignSaves/" + name + ".txt",
                           "VARIABLES 0 CHARACTERS 0 END");
            platform::SetFileDosTime(file, ++saveTime);
        }
    }
    // No campaign saves (a won mission writes its node's there).
    void ClearSaves() const {
        fs::remove_all(tree.Root() / "UserProfiles" / world::GetProfileName() / "CampaignSaves");
    }
    // The campaign screen of the side over the desktop picture, in the side's look, as the side choice shows it; the
    // newest save is selected.
    void ShowCampaign(const std::string& side) {
        if (campaign->visible) campaign->Hide();
        if (desktop->visible) desktop->Hide();
        campaign->pendingSide = side;
        engine::InterfaceIndex = side == "Ru" ? 2 : 1;
        shell::LoadImageSizes();
        shell::LoadUITemplates(shell::UITemplateState.templates);
        shell::LoadUIComponents();
        frontend::ShowWithDesktopImage(campaign);
    }
    // The player opens the selected node.
    void Open() { campaign->Command(frontend::OpenMissionCommand); }

    // One frame of the main loop: the forms' ticks (the game's among them), then 40 ms.
    void Frame() {
        shell::TickForms();
        clock.Advance(40);
    }
    // Frames until the check holds (at most 200).
    bool FramesUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 200; ++frame) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Runs the sequence the form shows to its end, pressing Enter at its first key wait.
    void PlayToEnd(shell::TVexSeqForm& form) {
        bool pressed = false;
        for (int frame = 0; frame < 500 && form.visible; ++frame) {
            Frame();
            if (form.visible && form.sequence->WaitingForKey() && !pressed) {
                pressed = true;
                shell::TDXEvent event;
                event.kind = shell::EventKeyDown;
                event.key = engine::SeqKeyEnter;
                form.HandleEvent(event);
            }
        }
        EXPECT_FALSE(form.visible);
    }
    // The lines of the default pack's sequence, read with the intro pack linked.
    static std::vector<std::string> ScriptLines(std::string_view script) {
        core::AddPakFile(core::GamePak(), shell::SequencePackName);
        std::vector<std::string> lines;
        core::LoadStringList(core::GamePak(), lines, core::VideoFolder() + std::string(script));
        core::RemovePakFile(core::GamePak(), shell::SequencePackName);
        return lines;
    }
    static tcampsave* Find(const std::string& name) { return flow::SearchCampaignNode(name, flow::CampaignRoot()); }
    bool CampaignGameRuns(const std::string& mission) const {
        return screen->visible && zorl::ScriptMission() == mission && flow::GameResult == 0;
    }
    // The query box of the next modal run answered: Esc (refused), then a click on the answer.
    void AnswerQuery(size_t answer) {
        shell::PendingFrameCallback = [this, answer, frames = 0](shell::TDXForm* form) mutable {
            auto* query = dynamic_cast<ingame::TDialogForm*>(form);
            if (frames++ != 0 || !query) return;
            asked.push_back(query->textLabel ? std::u16string(query->textLabel->caption) : u"");
            escapeAllowed = query->allowEscape;
            const shell::TDXControl& button = *query->buttons.at(answer);
            const std::string script = "0 key Escape\n10 click left " +
                                       std::to_string(button.ScreenLeft() + button.width / 2) + " " +
                                       std::to_string(button.ScreenTop() + button.height / 2) + "\n";
            for (const platform::ScriptedEvent& e : platform::ParseEventScript(script, "answer")) windows.Feed(e.event);
        };
    }

    // Every debriefing from now on answered at its first frame by a click on its continue button (or its leave
    // button); the command each run offered to go on with is noted. A victory form is closed by Esc, and whether
    // it showed over the battlefield is noted.
    void AnswerDebriefings(bool leave) {
        shell::PendingFrameCallback = [this, leave, frames = 0](shell::TDXForm* form) mutable {
            if (frames++ != 0) return;
            auto* debrief = dynamic_cast<frontend::TDebrief*>(form);
            AnswerDebriefings(leave);
            if (dynamic_cast<frontend::TVictoryForm*>(form)) {
                victories.push_back(screen->visible && world::GameRunning);
                for (const platform::ScriptedEvent& e : platform::ParseEventScript("0 key Escape\n", "victory"))
                    windows.Feed(e.event);
                return;
            }
            if (!debrief || !debrief->continueButton) return;
            debriefings.push_back(debrief->continueButton->commandId);
            const shell::TDXControl& button =
                leave ? static_cast<const shell::TDXControl&>(*debrief->leaveButton) : *debrief->continueButton;
            const std::string script = "0 click left " + std::to_string(button.ScreenLeft() + button.width / 2) + " " +
                                       std::to_string(button.ScreenTop() + button.height / 2) + "\n";
            for (const platform::ScriptedEvent& e : platform::ParseEventScript(script, "debriefing"))
                windows.Feed(e.event);
        };
    }

    fixtures::TempTree tree;
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR", "TREV_HEADLESS"};
    platform::FakeClock clock{1000};
    SleepLog sleeps{clock};
    platform::HeadlessWindowSystem windows{&clock};
    frontend::TCampForm* campaign = nullptr;
    ingame::TGameScreen* screen = nullptr;
    shell::TVexSeqForm* fullScreen = nullptr;
    shell::TVexSeqForm* receiver = nullptr;
    ingame::TDesktopImg* desktop = nullptr;
    std::vector<int32_t> debriefings;
    std::vector<bool> victories;
    std::vector<std::u16string> asked;
    bool escapeAllowed = true;
    uint32_t saveTime = 0x5A210000;
};

TEST_F(CampaignRoadTest, TheInstalledHooksOfTheSequenceFormsAreTheGames) {
    ASSERT_NE(dynamic_cast<wiring::GameVideoFormHooks*>(&shell::CurrentVideoFormHooks()), nullptr);
    ASSERT_TRUE(campaign && screen && fullScreen && receiver && desktop);
    EXPECT_EQ(shell::CurrentVideoFormHooks().SelectedProgressNode(), std::nullopt);
    WriteSaves({"Am04-0$B"});
    ShowCampaign("Am");
    const std::optional<shell::CampaignNodeChoice> chosen = shell::CurrentVideoFormHooks().SelectedProgressNode();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->mission, 4);
    EXPECT_EQ(chosen->name, "Am04-0$B");
    campaign->Hide();
    desktop->Hide();
    shell::CurrentVideoFormHooks().ShowDesktopAndForm(campaign);
    EXPECT_TRUE(desktop->visible);
    EXPECT_TRUE(campaign->visible);
}

// A case of one side (each run of the game shows the campaign screen of one side only).
struct SideCase {
    const char* side;
    const char* save;    // the node opened; none: the root
    const char* script;  // the sequence it plays; none: the mission starts at once
    bool fullScreen;
    const char* mission;  // started on the game screen
    int32_t answer;       // given in the query box (after the sequence, if any); -1: none is asked
    // The question asked: none, the sequence's (text 770).
    const char16_t* question = nullptr;
};
void PrintTo(const SideCase& c, std::ostream* out) {
    *out << (c.save ? c.save : c.side) << " answer " << c.answer;
}

class CampaignSideTest : public CampaignRoadTest, public ::testing::WithParamInterface<SideCase> {};

// Between the sequence points (the American mission 4, the Russian 3) the next mission starts at once, once the
// question of the campaign's definition is answered where the mission has one (16); a sequence ends in its follow-up
// mission, and after the American mission 11 the fork's answer picks the way.
TEST_P(CampaignSideTest, TheNodeStartsItsMissionOnTheGameScreenAtOnceOrAfterItsSequence) {
    const SideCase& c = GetParam();
    if (c.save) WriteSaves({c.save});
    ShowCampaign(c.side);
    ASSERT_EQ(frontend::SelectedCampaignNode.get(), c.save ? Find(c.save) : flow::CampaignRoot());
    {
        sleeps.Forget();
        // Without a sequence the question comes over the campaign screen, before the mission starts.
        if (!c.script && c.answer >= 0) AnswerQuery(static_cast<size_t>(c.answer));
        Open();
        EXPECT_FALSE(campaign->visible || desktop->visible);
        EXPECT_FALSE(frontend::NextMissionNode);
        EXPECT_EQ(sleeps.Waited(frontend::FullScreenSequenceWaitMs), c.script && c.fullScreen);
    }
    if (!c.script) {
        EXPECT_FALSE(fullScreen->visible || receiver->visible);
    } else {
        shell::TVexSeqForm& form = c.fullScreen ? *fullScreen : *receiver;
        ASSERT_TRUE(form.visible);
        EXPECT_FALSE(screen->visible);
        EXPECT_EQ(form.sequence->Lines(), ScriptLines(c.script));
        if (c.answer >= 0) AnswerQuery(static_cast<size_t>(c.answer));
        PlayToEnd(form);
    }
    EXPECT_TRUE(CampaignGameRuns(c.mission)) << zorl::ScriptMission();
    EXPECT_FALSE(campaign->visible);
    if (c.answer >= 0) {
        EXPECT_EQ(asked,
                  std::vector<std::u16string>{c.question ? c.question : core::GetText(shell::SequenceQuestionText)});
        EXPECT_FALSE(escapeAllowed);
        EXPECT_EQ(flow::CampaignAnswer, c.answer + 1);
    } else {
        EXPECT_TRUE(asked.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Nodes, CampaignSideTest,
                         ::testing::Values(SideCase{"Am", "Am04-0$B", nullptr, true, "__Am\\05", -1},
                                           SideCase{"Ru", "Ru03-0$B", nullptr, false, "__Ru\\04", -1},
                                           SideCase{"Am", nullptr, "AM\\HMV1.seq", true, "__Am\\01", -1},
                                           SideCase{"Ru", "Ru07-0$B", "Ru\\HMV3.seq", false, "__Ru\\08", -1},
                                           SideCase{"Am", "Am11-0$B", "AM\\HMV4.seq", true, "__Am\\13", 1},
                                           SideCase{"Am", "Am11-0$B", "AM\\HMV4.seq", true, "__Am\\12", 0},
                                           SideCase{"Am", "Am16-0$B", nullptr, true, "__Am\\18", 1, u"Which road?"},
                                           SideCase{"Ru", "Ru16-0$B", nullptr, false, "__Ru\\17", 0, u"Which road?"}));

TEST_F(CampaignRoadTest, WonMissionsGoOnThroughTheSequencesToTheCampaignScreenOrTheCampaignsEnd) {
    // From mission 1: 2 and 3 are won at once, the sequence after 3 starts 4. From 6: 7 and 8 are won, and the
    // sequence after 8, the campaign's end, returns to the campaign screen. From 4: 5 is won and ends the campaign
    // without a sequence.
    struct Case {
        const char* save;
        std::vector<std::string> missions;  // started in turn
        const char* script;                 // the sequence played on the way
        bool returns;                       // it returns to the campaign screen
        std::vector<int32_t> debriefings;   // the commands the debriefings went on with
        std::vector<bool> victories;        // the victory forms shown, each over the battlefield
    };
    const Case cases[] = {
        {"Am01-0$B", {"__Am\\02", "__Am\\03", "__Am\\04"}, "AM\\HMV2.seq", false, {701, 701}, {}},
        {"Am06-1$B", {"__Am\\07", "__Am\\08"}, "AM\\HMV3.seq", true, {701, 702}, {true}},
        {"Am04-2$B", {"__Am\\05"}, nullptr, true, {702}, {}},
    };
    std::vector<std::string> started;
    class StartLog final : public fixtures::ForwardingFlowHooks {
    public:
        explicit StartLog(std::vector<std::string>& log) : log_(log) {}
        void AfterStart() override {
            log_.push_back(zorl::ScriptMission());
            ForwardingFlowHooks::AfterStart();
        }

    private:
        std::vector<std::string>& log_;
    };
    StartLog log(started);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        ClearSaves();
        WriteSaves({c.save});
        ShowCampaign("Am");
        started.clear();
        debriefings.clear();
        victories.clear();
        bool campaignShown = false;
        const auto watch = [&] {
            campaignShown = campaignShown || campaign->visible;
            return false;
        };
        Open();
        EXPECT_FALSE(campaign->visible);
        if (c.script) {
            ASSERT_TRUE(FramesUntil([&] { return watch() || fullScreen->visible; }));
            EXPECT_FALSE(screen->visible);
            EXPECT_EQ(fullScreen->sequence->Lines(), ScriptLines(c.script));
            // The sequence's conditions come from the store the victory wrote: nobody was kept.
            EXPECT_EQ(engine::SequenceConditions[engine::CondStrelkoAlive].value, 0);
            PlayToEnd(*fullScreen);
        }
        if (c.returns) {
            ASSERT_TRUE(FramesUntil([&] { return campaign->visible; }));
            EXPECT_TRUE(desktop->visible);
            EXPECT_FALSE(screen->visible);
            EXPECT_EQ(flow::GameResult, 4);
        } else {
            ASSERT_TRUE(FramesUntil([&] { return watch() || CampaignGameRuns(c.missions.back()); }));
            EXPECT_FALSE(campaignShown);
        }
        EXPECT_EQ(started, c.missions);
        EXPECT_EQ(debriefings, c.debriefings);
        EXPECT_EQ(victories, c.victories);
        // Every won mission left its node.
        for (const std::string& mission : c.missions) {
            if (mission == c.missions.back() && !c.returns) continue;
            bool found = false;
            for (const fs::directory_entry& e :
                 fs::directory_iterator(tree.Root() / "UserProfiles" / world::GetProfileName() / "CampaignSaves"))
                found = found || e.path().filename().string().rfind("Am" + mission.substr(5, 2), 0) == 0;
            EXPECT_TRUE(found) << mission;
        }
        if (screen->visible) screen->Hide();
        flow::EndGameCleanup();
        campaign->Hide();
        desktop->Hide();
    }
}

TEST_F(CampaignRoadTest, AScriptsFollowOnMissionStartsOnTheGameScreenThroughTheLoadingFormAndABadNameIsRefused) {
    // The starts seen, each with whether the loading form showed and its picture.
    class StartLog final : public fixtures::ForwardingFlowHooks {
    public:
        void AfterStart() override {
            const ingame::TLoadingForm* loading = ingame::GameLoadingForm();
            starts.push_back(zorl::ScriptMission() + (loading && loading->visible ? " shown " : " hidden ") +
                             (loading ? loading->pictureName : std::string()));
            ForwardingFlowHooks::AfterStart();
        }
        std::vector<std::string> starts;
    };
    StartLog log;
    WriteSaves({"Am13-0$B"});
    ShowCampaign("Am");
    Open();
    ASSERT_TRUE(CampaignGameRuns("__Am\\14"));
    // The tick whose script asks for the change goes on in the mission; the game screen's next tick starts the new
    // one as the continuation of the campaign's mission 14, from the same node.
    ASSERT_TRUE(FramesUntil([&] { return CampaignGameRuns("__Am\\14b"); }));
    EXPECT_EQ(log.starts, (std::vector<std::string>{"__Am\\14 shown Am14", "__Am\\14b shown Am14_cont"}));
    EXPECT_EQ(flow::CurrentCampaignNode.get(), Find("Am13-0$B"));
    const ingame::TLoadingForm* loading = ingame::GameLoadingForm();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->visible);
    EXPECT_FALSE(zorl::ChangeMapRequested);

    // A name that would leave the missions' folder starts nothing: the game goes on.
    zorl::PendingMapChange = "..\\..\\x";
    zorl::ChangeMapRequested = true;
    EXPECT_FALSE(screen->StartPendingMission());
    EXPECT_TRUE(CampaignGameRuns("__Am\\14b"));
    EXPECT_FALSE(zorl::ChangeMapRequested);
    EXPECT_EQ(zorl::PendingMapChange, "");
    EXPECT_EQ(log.starts.size(), 2u);
}

TEST_F(CampaignRoadTest, AnExtraordinaryEndPlaysTheRejectOnceAndGoesBackWhereTheGameCameFrom) {
    // A campaign game: mission 10 after node 9.
    WriteSaves({"Am09-0$B"});
    ShowCampaign("Am");
    Open();
    ASSERT_TRUE(CampaignGameRuns("__Am\\10"));
    ASSERT_TRUE(FramesUntil([&] { return fullScreen->visible; }));
    EXPECT_FALSE(screen->visible);
    EXPECT_FALSE(flow::RejectionFlag);
    EXPECT_EQ(fullScreen->sequence->Lines(), ScriptLines(frontend::RejectSequenceScript));
    PlayToEnd(*fullScreen);
    EXPECT_TRUE(campaign->visible);
    EXPECT_TRUE(desktop->visible);
    EXPECT_FALSE(screen->visible);

    // The next end, of another kind (a won mission left at the debriefing), plays nothing.
    WriteSaves({"Am06-1$B"});
    ShowCampaign("Am");
    AnswerDebriefings(true);
    Open();
    ASSERT_TRUE(FramesUntil([&] { return campaign->visible; }));
    EXPECT_FALSE(fullScreen->visible);
    EXPECT_EQ(flow::GameResult, -4);
    campaign->Hide();
    desktop->Hide();
    flow::EndGameCleanup();

    // A game the menu started goes back to the menu after its reject.
    frontend::StartGameFromMenu(ingame::StartKind::Mission, "__Am\\10");
    ASSERT_TRUE(FramesUntil([&] { return fullScreen->visible; }));
    PlayToEnd(*fullScreen);
    EXPECT_TRUE(frontend::MainMenu()->visible);
    EXPECT_TRUE(desktop->visible);
    EXPECT_FALSE(campaign->visible);
}

}  // namespace
