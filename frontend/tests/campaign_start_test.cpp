// The campaign mission start with the two sequence forms, the desktop picture form and the campaign screen made for
// real over a fixture campaign of each side, on the fake clock: which sequence each point of the campaigns plays and
// in which form, what follows it, the reject sequence and the return to the campaign screen, the character
// conditions read from a node's store, the music a start lets go of, a node of the campaign's end; and every sequence
// of the default intro pack played to its end.
#include "frontend/campaign_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_setup.h"
#include "core/pakformat/pack_entry.h"
#include "engine/coded_text.h"
#include "engine/music_cells.h"
#include "engine/sequence_script.h"
#include "frontend/campaign_form.h"
#include "frontend/main_menu.h"
#include "frontend/tests/campaign_fixture.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/game_end.h"
#include "gameflow/game_tick.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "platform/clock.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "shell/tests/video_form_hooks_fixture.h"
#include "shell/ui_tables.h"
#include "shell/video_forms.h"
#include "sounds/music.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {
namespace {

namespace fs = std::filesystem;
using flow::tcampsave;
using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;

// Both campaigns: every mission leads to the next; mission 11 asks which of 12 and 13 follows; 20 ends the campaign.
std::u16string ChainDefinition() {
    std::u16string text = u"CAMPAIGN Fixture\r\nMISSION 0 NAME \"Start\" NEXT 1\r\n";
    for (int m = 1; m <= 20; ++m) {
        std::string line = "MISSION " + std::to_string(m) + " NAME \"M" + std::to_string(m) + "\" MAP " +
                           (m < 10 ? "0" : "") + std::to_string(m);
        if (m == 11) {
            line += " NEXTQ \"Which way?\" 2 \"Marsh\" 12 \"Pass\" 13";
        } else if (m == 20) {
            line += " FINISH";
        } else {
            line += " NEXT " + std::to_string(m == 12 ? 14 : m + 1);
        }
        text += std::u16string(line.begin(), line.end()) + u"\r\n";
    }
    return text + u"END_OF_CAMPAIGN\r\n";
}

// Every sequence's script in the fixture's intro pack: a line naming it, and a key wait.
std::vector<std::string> SequenceScripts() {
    std::vector<std::string> names{std::string(RejectSequenceScript)};
    for (const SequencePoint& point : SequencePoints) names.emplace_back(point.script);
    return names;
}

// A store of the campaign: a dead "Strelko", two of "Adette", one of them living, and no "Yaromil".
constexpr const char* MixedStore =
    "VARIABLES 0 CHARACTERS 2 Strelko 1 DEAD Adette 2 DEAD DEFINE NAME Adette END_OF_DEFINE END";
constexpr const char* EmptyStore = "VARIABLES 0 CHARACTERS 0 END";

using shell::video_test::SleepLog;

// The calls up of the sequence forms: the follow-up mission noted with the answer it would start with, the question
// noted and answered, and the desktop picture and the form after a sequence shown as the game shows them.
class RecordingHooks final : public shell::video_test::RecordingVideoFormHooks {
public:
    std::optional<shell::CampaignNodeChoice> SelectedProgressNode() override {
        const tcampsave* node = SelectedCampaignNode.get();
        if (!node) return std::nullopt;
        return shell::CampaignNodeChoice{node->mission, node->name};
    }
    void PlayCampaignMission(const std::string& saveName) override {
        calls.push_back("play " + saveName + " answer " + std::to_string(engine::SequenceResult));
    }
    void ShowDesktopAndForm(shell::TDXControl* next) override { frontend::ShowWithDesktopImage(next); }
};

// The forms of the sequences as the game screen makes them, in every screen mode at the test's screen size.
class SequenceFormsTest : public CampaignScreenTest {
protected:
    void SetUp() override {
        CampaignScreenTest::SetUp();
        shell::ScreenModes.sizes = {{{0, 0}, {ScreenW, ScreenH}, {ScreenW, ScreenH}, {ScreenW, ScreenH}}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        // The sequence forms' coded text takes the colour of the game screen's messages.
        std::vector<fixtures::LookColour> colours = CampaignColours();
        colours.push_back({std::string(engine::CodedTextColourName), 0xF80000});
        LoadColours(colours);
        pack_.files["interface\\receiver.tga"] =
            fixtures::Tga16(ScreenW, ScreenH, std::vector<uint16_t>(size_t{ScreenW} * ScreenH, 0x5294));
        pack_.Put(std::string(shell::UIParamsFileName),
                  "CampFormDiffPanel\r\n1\r\n1\r\n200 190 100 30\r\n"
                  "AsciiArea\r\n1\r\n1\r\n40 30 320 240\r\n");
        shell::LoadUIParams();
        core::LoadTextTable(core::BuildTextTable(MergedTexts("770\tWhich way?\n771\tMarsh\n772\tPass\n"), "fixture"),
                            "fixture");
        engine::SequenceResult = 0;
        for (engine::TSequenceCondition& condition : engine::SequenceConditions) condition.value = 0;
    }
    void TearDown() override {
        ingame::SetEndOfGameHook({});
        flow::RejectionFlag = false;
        flow::MusicCountdown = 0;
        engine::MusicClass = 0;
        engine::SequenceResult = 0;
        for (engine::TSequenceCondition& condition : engine::SequenceConditions) condition.value = 0;
        CampaignScreenTest::TearDown();
    }

    // The intro pack "Disk2\Data5.TVP" with the scripts below the video folder.
    void PutIntroPack(const std::vector<std::pair<std::string, std::vector<std::string>>>& scripts) {
        core::PackImageWriter intro;
        for (const auto& [name, lines] : scripts) {
            std::string text;
            for (const std::string& line : lines) text += line + "\r\n";
            intro.Add(core::VideoFolder() + name, core::PackMethod::Stored, fixtures::Bytes(text));
        }
        fs::create_directories(tree_.Root() / "Disk2");
        platform::WriteFileAtomic(tree_.Root() / "Disk2" / "Data5.TVP", intro.Finish());
    }
    // The forms: the desktop picture, the campaign screen and the two sequence forms (the receiver first).
    void MakeForms() {
        desktop = shell::TDXControl::Create<ingame::TDesktopImg>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH,
                                                                 "Deska pro background");
        campaign = shell::TDXControl::Create<TCampForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "CampForm");
        receiver = shell::TVexSeqForm::CreateReceiver(shell::WidgetState.desktop, "VexSeqForm", 0, 0, ScreenW, ScreenH);
        fullScreen =
            shell::TVexSeqForm::CreateFullScreen(shell::WidgetState.desktop, "VexSeqForm", 0, 0, ScreenW, ScreenH);
    }
    // The campaign screen of the side shown over the desktop picture, in the side's look, as the player opens it.
    void ShowCampaign(const std::string& side) {
        const int32_t look = side == "Ru" ? 2 : 1;
        if (engine::InterfaceIndex != look) LoadLook(look);
        campaign->pendingSide = side;
        desktop->Show();
        campaign->Show();
    }
    // Every form hidden; a sequence that plays ends with nothing to follow it.
    void HideAll() {
        for (shell::TVexSeqForm* form : {fullScreen, receiver}) {
            if (!form->visible) continue;
            form->followUpSave.clear();
            form->nextForm = {};
            form->Finish();
        }
        for (shell::TDXForm* form : std::initializer_list<shell::TDXForm*>{campaign, desktop})
            if (form->visible) form->Hide();
    }

    // One frame: the forms' ticks, then 40 ms.
    void Frame() {
        shell::TickForms();
        clock_.Advance(40);
    }
    static void Press(shell::TVexSeqForm& form, int32_t key) {
        shell::TDXEvent event;
        event.kind = shell::EventKeyDown;
        event.key = key;
        form.HandleEvent(event);
    }
    // Runs the shown form's sequence up to its end, pressing Enter at its first key wait; the key presses it took.
    static int RunToEnd(shell::TVexSeqForm& form, platform::FakeClock& clock) {
        int presses = 0;
        for (int frame = 0; frame < 500 && form.visible; ++frame) {
            shell::TickForms();
            clock.Advance(40);
            if (form.visible && form.sequence->WaitingForKey() && presses++ == 0) Press(form, engine::SeqKeyEnter);
        }
        return presses;
    }

    // The store file beside a node's save.
    void PutStore(const std::string& saveName, const char* text) const {
        tree_.Write("UserProfiles/Bob/CampaignSaves/" + saveName + ".txt", text);
    }
    std::array<uint8_t, 3> Conditions() const {
        return {engine::SequenceConditions[engine::CondStrelkoAlive].value,
                engine::SequenceConditions[engine::CondYaromilAlive].value,
                engine::SequenceConditions[engine::CondAdetteAlive].value};
    }
    static tcampsave* Find(const std::string& name) { return flow::SearchCampaignNode(name, flow::CampaignRoot()); }
    // The end-of-game hook installed now is ReturnToCampaignScreen; the hook stays as it was.
    static bool HookReturnsToCampaign() {
        ingame::EndOfGameHook hook = ingame::SetEndOfGameHook({});
        auto* target = hook.target<void (*)()>();
        const bool found = target != nullptr && *target == &ReturnToCampaignScreen;
        ingame::SetEndOfGameHook(std::move(hook));
        return found;
    }

    ingame::TDesktopImg* desktop = nullptr;
    TCampForm* campaign = nullptr;
    shell::TVexSeqForm* receiver = nullptr;
    shell::TVexSeqForm* fullScreen = nullptr;
    RecordingHooks hooks;
};

// Both campaigns of the chain, their look's pictures and the fixture scripts.
class CampaignStartTest : public SequenceFormsTest {
protected:
    void SetUp() override {
        SequenceFormsTest::SetUp();
        PutDefinition("Am", ChainDefinition());
        PutDefinition("Ru", ChainDefinition());
        fixtures::WidgetLook rus = CampaignLook();
        rus.side = "Rus";
        rus.PutInto(pack_);
        PutTreePictures("Rus");
        std::vector<std::pair<std::string, std::vector<std::string>>> scripts;
        for (const std::string& name : SequenceScripts()) scripts.push_back({name, {"label " + name, "key"}});
        PutIntroPack(scripts);
        MakeForms();
    }
    void TearDown() override {
        HideAll();
        SequenceFormsTest::TearDown();
    }
};

TEST_P(CampaignStartTest, EachSequencePointPlaysItsSequenceInItsSidesForm) {
    struct Case {
        std::string side;
        std::string save;  // empty: the campaign's root
        const char* script;
        bool fullScreen;
        bool closing;
    };
    const std::vector<Case> cases = {
        {"Am", "", "AM\\HMV1.seq", true, false},          {"Am", "Am03-0$B", "AM\\HMV2.seq", true, false},
        {"Am", "Am08-1$B", "AM\\HMV3.seq", true, false},  {"Am", "Am11-2$B", "AM\\HMV4.seq", true, false},
        {"Am", "Am15-3$B", "AM\\HMV5.seq", true, true},   {"Am", "Am19-4$B", "AM\\HMV6.seq", true, true},
        {"Ru", "", "Ru\\HMV1.seq", false, false},         {"Ru", "Ru04-0$B", "Ru\\HMV2.seq", false, false},
        {"Ru", "Ru07-1$B", "Ru\\HMV3.seq", false, false}, {"Ru", "Ru11-2$B", "Ru\\HMV4.seq", false, false},
        {"Ru", "Ru15-3$B", "Ru\\HMV5.seq", false, true},  {"Ru", "Ru19-4$B", "Ru\\HMV6.seq", false, true},
    };
    // The saves of every case, older than any the loop makes the newest.
    for (const Case& c : cases) {
        if (c.save.empty()) continue;
        PutStore(c.save, EmptyStore);
        platform::SetFileDosTime(ProfileRoot() / "CampaignSaves" / (c.save + ".txt"), 0x50210000);
    }
    uint32_t newest = 0x5A210000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save.empty() ? c.side : c.save);
        // The node the player chose is the newest save, which the screen selects, a provisional node below it.
        if (!c.save.empty()) platform::SetFileDosTime(ProfileRoot() / "CampaignSaves" / (c.save + ".txt"), ++newest);
        ShowCampaign(c.side);
        tcampsave* node = Find(c.save.empty() ? c.side : c.save);
        ASSERT_NE(node, nullptr);
        if (!c.save.empty()) {
            ASSERT_EQ(SelectedCampaignNode.get(), node);
        }
        ASSERT_TRUE(NextMissionNode);
        engine::SequenceResult = 5;
        SleepLog sleeps(clock_);

        campaign->StartMission(node);
        shell::TVexSeqForm* shown = c.fullScreen ? fullScreen : receiver;
        shell::TVexSeqForm* other = c.fullScreen ? receiver : fullScreen;
        EXPECT_TRUE(shown->visible);
        EXPECT_FALSE(other->visible);
        EXPECT_FALSE(campaign->visible);
        EXPECT_FALSE(desktop->visible);
        ASSERT_FALSE(shown->sequence->Lines().empty());
        EXPECT_EQ(shown->sequence->Lines()[0], std::string("label ") + c.script);
        EXPECT_EQ(shown->followUpSave, c.closing ? "" : (c.save.empty() ? c.side : c.save) + ".txt");
        EXPECT_EQ(shown->nextForm.Get(), c.closing ? campaign : nullptr);
        EXPECT_EQ(sleeps.Lengths(), c.fullScreen ? std::vector<uint32_t>{2000} : std::vector<uint32_t>{});
        EXPECT_TRUE(HookReturnsToCampaign());
        EXPECT_FALSE(NextMissionNode);
        EXPECT_EQ(SelectedCampaignNode.get(), node);
        EXPECT_EQ(engine::SequenceResult, 1);
        EXPECT_EQ(Conditions(), (std::array<uint8_t, 3>{c.save.empty(), c.save.empty(), c.save.empty()}));

        // The end: the follow-up mission starts with the first answer, or the campaign screen comes back.
        hooks.calls.clear();
        EXPECT_EQ(RunToEnd(*shown, clock_), 1);
        EXPECT_FALSE(shown->visible);
        const bool asks = c.save == "Am11-2$B";
        if (c.closing) {
            EXPECT_TRUE(hooks.calls.empty());
            EXPECT_TRUE(campaign->visible);
            EXPECT_TRUE(desktop->visible);
        } else {
            const std::string save = (c.save.empty() ? c.side : c.save) + ".txt";
            std::vector<std::string> expected;
            if (asks) expected.push_back("query Which way? / Marsh / Pass");
            expected.push_back("play " + save + " answer 1");
            EXPECT_EQ(hooks.calls, expected);
            EXPECT_FALSE(campaign->visible);
        }
        HideAll();
    }
}

TEST_P(CampaignStartTest, TheRootIsKnownByItsNameInAnyCaseAndOtherMissionsPlayNothing) {
    for (const SequencePoint& point : SequencePoints) {
        SCOPED_TRACE(std::string(point.script));
        const bool american = point.side == "AM";
        const SequencePoint* found =
            FindSequencePoint((american ? "Am" : "Ru") + std::string(point.mission < 10 ? "0" : "") +
                                  std::to_string(point.mission) + "-0$B",
                              point.mission);
        if (point.mission == 0) {
            EXPECT_EQ(found, nullptr) << "a node of mission 0 is no root";
            continue;
        }
        EXPECT_EQ(found, &point);
    }
    struct Case {
        const char* name;
        int32_t mission;
        const char* script;  // none: no sequence
    };
    const Case cases[] = {
        {"Am", 0, "AM\\HMV1.seq"}, {"am", 0, "AM\\HMV1.seq"},       {"AM", 4, "AM\\HMV1.seq"},
        {"rU", 0, "Ru\\HMV1.seq"}, {"am03-0$B", 3, "AM\\HMV2.seq"}, {"rU11-2$B", 11, "Ru\\HMV4.seq"},
        {"Am04-0$B", 4, nullptr},  {"Ru03-0$B", 3, nullptr},        {"Ru08-0$B", 8, nullptr},
        {"Am07-0$B", 7, nullptr},  {"Ar11-0$B", 11, nullptr},       {"A", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        const SequencePoint* found = FindSequencePoint(c.name, c.mission);
        EXPECT_EQ(found ? std::string(found->script) : "none", c.script ? c.script : "none") << c.name;
    }

    // A lower-case root starts its sequence with its own name as the follow-up.
    ShowCampaign("Am");
    tcampsave lowerRoot;
    lowerRoot.name = "am";
    campaign->StartMission(&lowerRoot);
    EXPECT_TRUE(fullScreen->visible);
    EXPECT_EQ(fullScreen->sequence->Lines()[0], "label AM\\HMV1.seq");
    EXPECT_EQ(fullScreen->followUpSave, "am.txt");
    // Without a node nothing starts.
    HideAll();
    ShowCampaign("Am");
    campaign->StartMission(nullptr);
    EXPECT_TRUE(campaign->visible);
    EXPECT_TRUE(NextMissionNode);
    EXPECT_FALSE(fullScreen->visible || receiver->visible);
}

TEST_P(CampaignStartTest, AfterMissionElevenOfTheAmericanCampaignTheSecondAnswerGoesOnWithItsSecondSuccessor) {
    PutStore("Am11-2$B", EmptyStore);
    ShowCampaign("Am");
    campaign->StartMission(Find("Am11-2$B"));
    hooks.answer = 1;
    RunToEnd(*fullScreen, clock_);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"query Which way? / Marsh / Pass", "play Am11-2$B.txt answer 2"}));
    // The Russian mission 11 asks nothing; a "result" of the script is the answer.
    HideAll();
    hooks.calls.clear();
    PutIntroPack({{"Ru\\HMV4.seq", {"result 2", "key"}}});
    PutStore("Ru11-2$B", EmptyStore);
    ShowCampaign("Ru");
    campaign->StartMission(Find("Ru11-2$B"));
    RunToEnd(*receiver, clock_);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"play Ru11-2$B.txt answer 2"});
}

TEST_P(CampaignStartTest, APendingRejectPlaysOnceAndThenShowsTheFormTheGameCameFrom) {
    // After a campaign game: the reject sequence, then the desktop picture and the campaign screen.
    ShowCampaign("Am");
    HideAll();
    flow::RejectionFlag = true;
    engine::SequenceConditions[engine::CondYaromilAlive].value = 0;
    {
        SleepLog sleeps(clock_);
        ReturnToCampaignScreen();
        EXPECT_EQ(sleeps.Lengths(), std::vector<uint32_t>{2000});
    }
    EXPECT_FALSE(flow::RejectionFlag);
    EXPECT_TRUE(fullScreen->visible);
    EXPECT_EQ(fullScreen->sequence->Lines()[0], "label AM\\reject.seq");
    EXPECT_TRUE(fullScreen->followUpSave.empty());
    EXPECT_EQ(fullScreen->nextForm.Get(), campaign);
    EXPECT_EQ(Conditions(), (std::array<uint8_t, 3>{1, 1, 1}));
    EXPECT_FALSE(campaign->visible || desktop->visible);
    RunToEnd(*fullScreen, clock_);
    EXPECT_TRUE(campaign->visible);
    EXPECT_TRUE(desktop->visible);
    EXPECT_TRUE(hooks.calls.empty());

    // The next end plays nothing and shows the campaign screen at once.
    HideAll();
    {
        SleepLog sleeps(clock_);
        ReturnToCampaignScreen();
        EXPECT_TRUE(sleeps.slept.empty());
    }
    EXPECT_FALSE(fullScreen->visible);
    EXPECT_TRUE(campaign->visible);
    EXPECT_TRUE(desktop->visible);

    // From another form the sequence goes back to that form; without a pending reject nothing plays.
    HideAll();
    auto* menu = shell::TDXControl::Create<shell::TDXForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "Menu");
    EXPECT_FALSE(PlayRejectSequence(menu));
    EXPECT_FALSE(fullScreen->visible);
    flow::RejectionFlag = true;
    EXPECT_TRUE(PlayRejectSequence(menu));
    RunToEnd(*fullScreen, clock_);
    EXPECT_TRUE(menu->visible);
    EXPECT_FALSE(campaign->visible);
    menu->Hide();
}

// The menu of the tests: shown, it changes no look.
class QuietMainMenu : public TMainMenu_ver2 {
public:
    void FormShow() override {}

protected:
    ~QuietMainMenu() override = default;
};

TEST_P(CampaignStartTest, AfterAGameTheMenuStartedAPendingRejectPlaysBeforeTheMenu) {
    auto* menu =
        shell::TDXControl::Create<QuietMainMenu>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "MainMenu");
    ASSERT_EQ(MainMenu(), menu);
    flow::RejectionFlag = true;
    {
        SleepLog sleeps(clock_);
        ReturnToMainMenu();
        EXPECT_EQ(sleeps.Lengths(), std::vector<uint32_t>{2000});
    }
    EXPECT_TRUE(fullScreen->visible);
    EXPECT_EQ(fullScreen->sequence->Lines()[0], "label AM\\reject.seq");
    EXPECT_EQ(fullScreen->nextForm.Get(), menu);
    EXPECT_FALSE(menu->visible || desktop->visible);
    RunToEnd(*fullScreen, clock_);
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(desktop->visible);
    EXPECT_FALSE(campaign->visible);

    menu->Hide();
    desktop->Hide();
    ReturnToMainMenu();
    EXPECT_FALSE(fullScreen->visible);
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(desktop->visible);
    menu->Hide();
}

TEST_P(CampaignStartTest, TheCharacterConditionsComeFromTheNodesStore) {
    PutStore("Am03-0$B", MixedStore);
    PutStore("Am05-1$B", EmptyStore);
    ShowCampaign("Am");
    HideAll();
    struct Case {
        const char* what;
        const tcampsave* node;
        std::array<uint8_t, 3> alive;  // Strelko, Yaromil, Adette
    };
    const Case cases[] = {
        {"a dead Strelko, no Yaromil, a living Adette", Find("Am03-0$B"), {0, 0, 1}},
        {"an empty store", Find("Am05-1$B"), {0, 0, 0}},
        {"the root", flow::CampaignRoot(), {1, 1, 1}},
        {"no node", nullptr, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        for (engine::TSequenceCondition& condition : engine::SequenceConditions) condition.value = 7;
        SetSequenceCharacterFlags(c.node);
        EXPECT_EQ(Conditions(), c.alive) << c.what;
        // The other conditions are the keys'.
        EXPECT_EQ(engine::SequenceConditions[engine::CondKeyEnter].value, 7) << c.what;
    }
    // A store that is gone tells of nobody, and the sequence plays all the same.
    fs::remove(ProfileRoot() / "CampaignSaves" / "Am03-0$B.txt");
    tcampsave lost;
    lost.name = "Am03-0$B";
    lost.mission = 3;
    SetSequenceCharacterFlags(&lost);
    EXPECT_EQ(Conditions(), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST_P(CampaignStartTest, AStartLetsTheMusicAScreenChoseGoOnlyWhileTheMusicIsHeld) {
    struct Case {
        int32_t countdown;
        int16_t musicClass;
        int16_t after;
    };
    const Case cases[] = {
        {1, engine::MusicClassOf::Named, 0},
        {0, engine::MusicClassOf::Named, engine::MusicClassOf::Named},
        {1, engine::MusicClassOf::OneOff, engine::MusicClassOf::OneOff},
    };
    PutStore("Am03-0$B", EmptyStore);
    for (const Case& c : cases) {
        ShowCampaign("Am");
        flow::MusicCountdown = c.countdown;
        engine::MusicClass = c.musicClass;
        campaign->StartMission(Find("Am03-0$B"));
        EXPECT_EQ(engine::MusicClass, c.after) << c.countdown << " " << c.musicClass;
        HideAll();
    }
}

// Mission 8 of the American campaign ends it, and so does mission 20, where no sequence plays.
TEST_P(CampaignStartTest, ANodeOfTheCampaignsEndStartsNoMission) {
    std::u16string definition = ChainDefinition();
    const std::u16string eight = u"MISSION 8 NAME \"M8\" MAP 08 NEXT 9";
    definition.replace(definition.find(eight), eight.size(), u"MISSION 8 NAME \"M8\" MAP 08 FINISH");
    PutDefinition("Am", definition);
    PutStore("Am08-0$B", EmptyStore);
    PutStore("Am20-1$B", EmptyStore);
    platform::SetFileDosTime(ProfileRoot() / "CampaignSaves" / "Am20-1$B.txt", 0x5A210001);

    // At a sequence point the sequence plays and returns to the campaign screen.
    platform::SetFileDosTime(ProfileRoot() / "CampaignSaves" / "Am08-0$B.txt", 0x5A210002);
    ShowCampaign("Am");
    ASSERT_EQ(SelectedCampaignNode.get(), Find("Am08-0$B"));
    EXPECT_FALSE(NextMissionNode) << "nothing follows, so the screen offers nothing";
    campaign->StartMission(Find("Am08-0$B"));
    EXPECT_TRUE(fullScreen->visible);
    EXPECT_EQ(fullScreen->sequence->Lines()[0], "label AM\\HMV3.seq");
    EXPECT_TRUE(fullScreen->followUpSave.empty());
    EXPECT_EQ(fullScreen->nextForm.Get(), campaign);
    RunToEnd(*fullScreen, clock_);
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_TRUE(campaign->visible);
    EXPECT_TRUE(desktop->visible);

    // Elsewhere nothing changes: the campaign screen stays as it was.
    HideAll();
    platform::SetFileDosTime(ProfileRoot() / "CampaignSaves" / "Am20-1$B.txt", 0x5A210003);
    ShowCampaign("Am");
    tcampsave* last = Find("Am20-1$B");
    ASSERT_EQ(SelectedCampaignNode.get(), last);
    ingame::SetEndOfGameHook([] {});
    engine::SequenceResult = 4;
    flow::MusicCountdown = 1;
    engine::MusicClass = engine::MusicClassOf::Named;
    SleepLog sleeps(clock_);
    campaign->StartMission(last);
    EXPECT_TRUE(campaign->visible);
    EXPECT_TRUE(desktop->visible);
    EXPECT_FALSE(fullScreen->visible || receiver->visible);
    EXPECT_FALSE(HookReturnsToCampaign());
    EXPECT_EQ(engine::SequenceResult, 4);
    EXPECT_EQ(engine::MusicClass, engine::MusicClassOf::Named);
    EXPECT_TRUE(sleeps.slept.empty());
    EXPECT_TRUE(hooks.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Screen565, CampaignStartTest, ::testing::Values(true));

// The sequences of the default intro pack of the build in the two forms, with the default receiver and its area.
class DefaultSequencesTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        for (const char* pack : {"Data1.TVP", "Data3.TVP", "Disk2/Data5.TVP"}) {
            fs::create_directories((tree_.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, tree_.Root() / pack, fs::copy_options::overwrite_existing);
        }
        core::SetUpData({});
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            const auto it = pack_.files.find(std::string(name));
            if (it != pack_.files.end()) return it->second;
            return core::GamePak().ReadFileBuffer(name);
        });
        shell::LoadUIParams();
        LoadColours({{std::string(engine::CodedTextColourName), 0xF80000}});
        shell::ScreenModes.sizes = {{{0, 0}, {ScreenW, ScreenH}, {ScreenW, ScreenH}, {ScreenW, ScreenH}}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        engine::SequenceResult = 0;
    }
    void TearDown() override {
        engine::SequenceResult = 0;
        FrontendTest::TearDown();
        core::ResetDataSetup();
    }
};

TEST_P(DefaultSequencesTest, EverySequenceOfTheCampaignsPlaysToItsEndOnAKeyPress) {
    auto* receiver =
        shell::TVexSeqForm::CreateReceiver(shell::WidgetState.desktop, "VexSeqForm", 0, 0, ScreenW, ScreenH);
    auto* fullScreen =
        shell::TVexSeqForm::CreateFullScreen(shell::WidgetState.desktop, "VexSeqForm", 0, 0, ScreenW, ScreenH);
    std::vector<std::pair<std::string, bool>> sequences{{std::string(RejectSequenceScript), true}};
    for (const SequencePoint& point : SequencePoints)
        sequences.emplace_back(std::string(point.script), point.fullScreen);
    for (const auto& [script, full] : sequences) {
        SCOPED_TRACE(script);
        shell::TVexSeqForm& form = full ? *fullScreen : *receiver;
        // The Russian sequences play in the Rus look of their campaign.
        engine::InterfaceIndex = full ? 1 : 2;
        ASSERT_NO_THROW(form.StartSequence(core::VideoFolder() + script));
        form.Show();
        if (!full) {
            const shell::UIParamEntry& area = shell::GetUIParam("AsciiArea").entries[1];
            EXPECT_EQ(form.area->GetBoundsRect(),
                      (engine::Rectangle{area.x, area.y, area.x + area.width, area.y + area.height}));
            EXPECT_GT(area.width, 0);
            EXPECT_GT(area.height, 0);
        }
        int presses = 0, frames = 0;
        for (; frames < 2000 && form.visible; ++frames) {
            shell::TickForms();
            clock_.Advance(40);
            if (form.visible && form.sequence->WaitingForKey() && presses++ == 0) {
                shell::TDXEvent event;
                event.kind = shell::EventKeyDown;
                event.key = engine::SeqKeyEnter;
                form.HandleEvent(event);
            }
        }
        EXPECT_FALSE(form.visible);
        EXPECT_EQ(presses, 1);
        EXPECT_TRUE(form.sequence->Errors().empty()) << form.sequence->Errors().front();
        // It showed a clip: the sequence was not over before its first key wait.
        EXPECT_GT(frames, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, DefaultSequencesTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
