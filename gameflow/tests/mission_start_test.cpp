// Mission descriptions and the mission start: what a description fills in, its errors and bad names, the map's
// binary twin, the texts, the speech pack, and the order of the steps of a start, seen through recording fakes.
#include "gameflow/mission_start.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "engine/color_profile.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/mission_texts.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/headless_tick.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;

// The map of a mission: an empty 3 x 2 map at the tick.
std::vector<uint8_t> MapAtTick(int32_t tick, GsMode form) {
    // One builder gives both forms, so a text map and its binary twin differ only in the tick they
    // are given. The tests read CurrentTick afterwards to tell which of the two files was loaded.
    GameStateBuilder b;
    b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({3, 2}).Line().Key(kw::TICK).Int(tick).Line();
    b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    return b.Bytes(form);
}

// Every step of a start that a fake sees, in order.
class RecordingPalettes : public PaletteHooks {
public:
    explicit RecordingPalettes(std::vector<std::string>& calls) : calls_(calls) {}
    void reprepare_all_palettes() override { calls_.emplace_back("reprepare_all_palettes"); }
    void prepare_grass_palettes() override { calls_.emplace_back("prepare_grass_palettes"); }

private:
    std::vector<std::string>& calls_;
};

class MissionStartTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
        // Two lines on purpose: the hint count of 2 checked after a description load comes from
        // this file.
        PutWide("Campaigns/hints.wri", u"Restart\r\nTry again.\r\n");
        // Besides the order of links and unlinks, this samples QuickRestartAvailable at the moment
        // a pack is linked, a state that can no longer be seen once the start has returned.
        speechGuard_.emplace(SetSpeechPackLinkHook, [this](const std::string& name, bool link) {
            calls.push_back((link ? "link " : "unlink ") + name);
            if (link) quickRestartAtLink = QuickRestartAvailable;
        });
        envGuard_.emplace(SetEnvironmentSoundHook,
                          [this](std::string_view map) { calls.push_back("env sounds " + std::string(map)); });
        statusGuard_.emplace(SetLoadingStatusHook,
                             [this](int32_t n) { calls.push_back("status " + std::to_string(n)); });
        palettesGuard_.emplace(CurrentPaletteHooks, SetPaletteHooks, &palettes_);
        // Script sources come from the sources map instead of files. A name the test did not put
        // there raises a file error, so a start that asks for an unexpected source fails instead
        // of compiling an empty text. MissionLoaded is sampled here because this is the last step
        // the fakes see.
        sourcesGuard_.emplace(zorl::SetScriptSourceReaderHook, [this](const std::string& name) {
            calls.push_back("source " + name);
            loadedAtSource = MissionLoaded;
            const auto text = sources.find(name);
            if (text == sources.end()) throw platform::FileError("Cannot open " + name);
            return text->second;
        });
    }
    void TearDown() override {
        // The hooks hold lambdas that capture this fixture, so they are released while calls and
        // sources still exist. The five set in SetUp go in reverse order; the script runtime and
        // the base fixture are reset only after that, so that nothing done there is recorded.
        sourcesGuard_.reset();
        palettesGuard_.reset();
        statusGuard_.reset();
        envGuard_.reset();
        speechGuard_.reset();
        readsGuard_.reset();
        engine::FreeColorProfiles();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::ZORL_forget_sources();
        GameStateTest::TearDown();
    }

    void Put(const std::string& name, const std::string& text) const { tree.Write(name, text); }
    void PutWide(const std::string& name, std::u16string_view text) const {
        PutFile(name, fixtures::WideFileBytes(text));
    }
    void Description(const std::string& mission, const std::string& text) const {
        Put("Missions/" + mission + "/description.txt", text);
    }

    // Records the game pack's reads as "read " + name, from now on.
    void RecordReads() {
        // Setting a reader returns the one it replaces, and that is the way used here to get at
        // the current reader: it is swapped out for an empty one, put back at once, and then
        // wrapped by the recording lambda, which passes each read on to it.
        core::EntryReader inner = core::SetGamePakEntryReader({});
        core::SetGamePakEntryReader(inner);
        readsGuard_.emplace(core::SetGamePakEntryReader, [this, inner](std::string_view name) {
            calls.push_back("read " + std::string(name));
            return inner(name);
        });
    }

    // The message of the error a call raises; "" when it raises none.
    template <class Call>
    static std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    static std::vector<std::string> MissionTextLines() {
        std::vector<std::string> lines;
        // A null list and an empty list both come back as no lines; a test that must tell them
        // apart has to look at MissionTexts itself.
        if (zorl::MissionTexts == nullptr) return lines;
        for (int32_t k = 0; k < zorl::MissionTexts->Count(); ++k) {
            const std::u16string& line = zorl::MissionTexts->Get(k);
            // Each 16-bit unit is narrowed to one char, so this comparison works for plain ASCII
            // texts only.
            lines.emplace_back(line.begin(), line.end());
        }
        return lines;
    }

    std::vector<std::string> calls;
    std::map<std::string, std::string> sources;
    // Samples taken inside the hooks. They start false, so a test that expects false must first
    // set the watched flag to true, or check it after the start, for the result to mean something.
    bool quickRestartAtLink = false;
    bool loadedAtSource = false;

private:
    // Keeps a reference to calls, which is declared above it and is therefore destroyed after it.
    RecordingPalettes palettes_{calls};
    std::optional<platform::ScopedHook<SpeechPackLinkHook>> speechGuard_;
    std::optional<platform::ScopedHook<EnvironmentSoundHook>> envGuard_;
    std::optional<platform::ScopedHook<LoadingStatusHook>> statusGuard_;
    std::optional<platform::ScopedDevice<PaletteHooks>> palettesGuard_;
    std::optional<platform::ScopedHook<zorl::ScriptSourceReaderHook>> sourcesGuard_;
    std::optional<platform::ScopedHook<core::EntryReader>> readsGuard_;
};

TEST_F(MissionStartTest, SourceListsInPlaceAndInTheirOwnFile) {
    Put("Missions/m/list.txt", "SOURCE_CODES ENABLED main DISABLED old END_OF_SOURCE_CODES");
    // The first word of a list file must be SOURCE_CODES. This one has a valid entry and a valid
    // end but not that opening, and it gives an empty list without an error.
    Put("Missions/m/other.txt", "{ not a list } ENABLED main END_OF_SOURCE_CODES");
    struct Case {
        const char* words;
        std::vector<std::string> list;
    };
    // An enabled source is stored as "+name" and a disabled one as "-name", in the order of the
    // text. In the last case +a is dropped when SOURCES reads its file, and -z is added behind the
    // two entries of that file.
    const Case cases[] = {
        {"SOURCE_CODES ENABLED a DISABLED b END_OF_SOURCE_CODES", {"+a", "-b"}},
        {"SOURCE_CODES END_OF_SOURCE_CODES", {}},
        {"SOURCES list.txt", {"+main", "-old"}},
        {"SOURCES other.txt", {}},
        // The list of the file replaces what came before it; a list in place adds to it.
        {"SOURCE_CODES ENABLED a END_OF_SOURCE_CODES SOURCES list.txt SOURCE_CODES DISABLED z END_OF_SOURCE_CODES",
         {"+main", "-old", "-z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        Description("m", std::string("MISSION ") + c.words + " END_OF_MISSION");
        LoadMissionDescription("m", false);
        EXPECT_EQ(world::MissionScriptSources, c.list);
    }
    // The function takes the full pack path, not a name relative to the mission. The error repeats
    // the path with its backslashes, as it was passed.
    EXPECT_EQ(ReadSourceList("Missions\\m\\list.txt"), (std::vector<std::string>{"+main", "-old"}));
    EXPECT_EQ(ErrorOf([] { ReadSourceList("Missions\\m\\none.txt"); }), "File not found: Missions\\m\\none.txt");
}

TEST_F(MissionStartTest, DescriptionErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"MISSION\r\nAUTOR me\r\nx\r\nEND_OF_MISSION",
         "Compiling error at description line 3: DESCRIPTION: END_OF_MISSION expected but 'x' found at 3!"},
        {"MISSION\nSOURCE_CODES\n  ENABLED a\n  SOURCE b\nEND_OF_SOURCE_CODES\nEND_OF_MISSION",
         "Compiling error at description line 4: DESCRIPTION: END_OF_SOURCE_CODES expected but 'SOURCE' found at 4!"},
        // The end of the text is no word: it shows as nothing, and the reading stops.
        {"MISSION\nAUTOR me",
         "Compiling error at description line 2: DESCRIPTION: END_OF_MISSION expected but '' found at 2!"},
        {"MISSION\nSOURCE_CODES ENABLED a",
         "Compiling error at description line 2: DESCRIPTION: END_OF_SOURCE_CODES expected but '' found at 2!"},
        // Words are taken as they are written.
        {"mission\nEND_OF_MISSION",
         "Compiling error at description line 1: DESCRIPTION: END_OF_MISSION expected but 'mission' found at 1!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Description("m", c.text);
        EXPECT_EQ(ErrorOf([] { LoadMissionDescription("m", false); }), c.error);
    }
    // Without a description there is no text to name a line of, so the plain file error comes
    // through.
    EXPECT_EQ(ErrorOf([] { LoadMissionDescription("none", false); }),
              "File not found: Missions\\none\\description.txt");
}

TEST_F(MissionStartTest, BadNamesStopTheStartBeforeTheirFileIsOpened) {
    // From Missions\m the name ..\..\secret.txt leads exactly here, and the content is a valid
    // source list. Were the name opened, the read would succeed and show up in calls, so the test
    // does not pass merely because the file is absent.
    Put("secret.txt", "SOURCE_CODES ENABLED a END_OF_SOURCE_CODES");
    struct Case {
        const char* mission;
        const char* text;  // the description of the mission "m"
        const char* error;
    };
    const Case cases[] = {
        {"..", "", "Compiling error at description line 0: DESCRIPTION: bad file name '..' at 0!"},
        {"m\\..\\..", "", "Compiling error at description line 0: DESCRIPTION: bad file name 'm\\..\\..' at 0!"},
        {"/tmp/m", "", "Compiling error at description line 0: DESCRIPTION: bad file name '/tmp/m' at 0!"},
        {"", "", "Compiling error at description line 0: DESCRIPTION: bad file name '' at 0!"},
        {"m", "MISSION\nMAP ..\\..\\secret.txt\nEND_OF_MISSION",
         "Compiling error at description line 2: DESCRIPTION: bad file name '..\\..\\secret.txt' at 2!"},
        {"m", "MISSION\nSOURCES\n..\\..\\secret.txt\nEND_OF_MISSION",
         "Compiling error at description line 3: DESCRIPTION: bad file name '..\\..\\secret.txt' at 3!"},
        {"m", "SOURCE_CODES ENABLED C:main END_OF_SOURCE_CODES END_OF_MISSION",
         "Compiling error at description line 1: DESCRIPTION: bad file name 'C:main' at 1!"},
        {"m", "SOURCE_CODES DISABLED ..\\x END_OF_SOURCE_CODES END_OF_MISSION",
         "Compiling error at description line 1: DESCRIPTION: bad file name '..\\x' at 1!"},
        {"m", "ENABLED_INPUT_OUTPUT in.txt\n..\\..\\out.txt END_OF_MISSION",
         "Compiling error at description line 2: DESCRIPTION: bad file name '..\\..\\out.txt' at 2!"},
        {"m", "DISABLED_INPUT_OUTPUT /etc/x out.txt END_OF_MISSION",
         "Compiling error at description line 1: DESCRIPTION: bad file name '/etc/x' at 1!"},
        {"m", "SOURCE_CODES ENABLED", "Compiling error at description line 1: DESCRIPTION: bad file name '' at 1!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " / " + c.text);
        Description("m", c.text);
        calls.clear();
        RecordReads();
        EXPECT_EQ(ErrorOf([&] { StartMission(c.mission, true); }), c.error);
        for (const std::string& call : calls) {
            EXPECT_EQ(call.find("secret"), std::string::npos) << call;
            // With a bad mission name not even a speech pack may be linked. For "m" the link is
            // allowed, because it comes before the description is read. Searching from position 0
            // only matches a call that starts with "link", so "unlink" does not count.
            if (std::string_view(c.mission) != "m") {
                EXPECT_NE(call.rfind("link", 0), 0u) << call;
            }
        }
        EXPECT_FALSE(MissionLoaded);
    }
}

TEST_F(MissionStartTest, WhatTheDescriptionFillsIn) {
    Description("m",
                "MISSION COMPILED code.bin UNCOMPILED AUTOR Someone TEXTS Texts\n"
                "ENABLED_INPUT_OUTPUT in.txt out.txt END_OF_MISSION");
    LoadMissionDescription("m", false);
    EXPECT_EQ(zorl::ScriptMission(), "m");
    EXPECT_EQ(MissionAuthor, "Someone");
    EXPECT_EQ(MissionTextName, "Texts");
    EXPECT_EQ(StoreInputName, "in.txt");
    EXPECT_EQ(StoreOutputName, "out.txt");
    EXPECT_TRUE(StoreFilesEnabled);
    // No CAMPAIGN word in the text leaves the mission standalone; the second description has one
    // and clears the flag.
    EXPECT_TRUE(world::StandaloneMission);

    // The next description starts from nothing.
    world::MissionScriptSources = {"+left"};
    Description("n", "DISABLED_INPUT_OUTPUT a.txt b.txt CAMPAIGN 1 4 END_OF_MISSION");
    LoadMissionDescription("n", false);
    EXPECT_EQ(zorl::ScriptMission(), "n");
    EXPECT_EQ(MissionAuthor, "");
    EXPECT_TRUE(world::MissionScriptSources.empty());
    // The disabled form still stores both names; only the flag differs.
    EXPECT_EQ(StoreInputName, "a.txt");
    EXPECT_EQ(StoreOutputName, "b.txt");
    EXPECT_FALSE(StoreFilesEnabled);
    EXPECT_FALSE(world::StandaloneMission);
    EXPECT_EQ(world::CurrentCampaign, 1);
    EXPECT_EQ(world::CurrentMission, 4);
    // The hints of every mission, the environment sounds of one fixed map.
    ASSERT_NE(world::HintTexts, nullptr);
    EXPECT_EQ(world::HintTexts->Count(), 2);
    EXPECT_EQ(calls.back(), "env sounds Am05cont");
}

TEST_F(MissionStartTest, TheMapIsReadFromItsBinaryTwinWhenTheFolderHoldsIt) {
    // The text map is at tick 7 and the twin at tick 9, so the tick after a load names the file it
    // came from: 9 whenever the twin is there, 7 without it.
    PutFile("Missions/m/map.txt", MapAtTick(7, GsMode::Text));
    struct Case {
        const char* name;
        bool twin;  // "map.bin" at tick 9 beside the text
        bool loadMap;
        int32_t tick;  // 0: no map read
    };
    const Case cases[] = {
        {"with the twin", true, true, 9},
        {"without it", false, true, 7},
        {"not to be loaded", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::ResetWorldState();
        // Takes away the twin the case before may have left. Removing a file that does not exist
        // is no error, which the first case relies on.
        std::filesystem::remove(tree.Root() / "Missions/m/map.bin");
        if (c.twin) PutFile("Missions/m/map.bin", MapAtTick(9, GsMode::Binary));
        Description("m", "MISSION MAP map.txt END_OF_MISSION");
        LoadMissionDescription("m", c.loadMap);
        // When the map is not to be loaded, the MAP word is still read but the world stays as the
        // reset left it: no grid and tick 0.
        EXPECT_EQ(world::MapGrid != nullptr, c.tick != 0);
        EXPECT_EQ(world::CurrentTick, c.tick);
    }
    // A name without an extension has the twin name + ".bin".
    world::ResetWorldState();
    PutFile("Missions/m/plain", MapAtTick(5, GsMode::Text));
    Description("m", "MAP plain END_OF_MISSION");
    LoadMissionDescription("m", true);
    EXPECT_EQ(world::CurrentTick, 5);
    PutFile("Missions/m/plain.bin", MapAtTick(6, GsMode::Binary));
    // Loaded again without a reset in between: the new map must replace the one at tick 5.
    LoadMissionDescription("m", true);
    EXPECT_EQ(world::CurrentTick, 6);
}

TEST_F(MissionStartTest, TextsOfACampaignMissionOrOfTheMissionFolder) {
    // The language's copy of a name, where the pack holds one.
    platform::ScopedHook localizer(core::SetGamePakLocalizer, [](std::string_view name) {
        // Campaigns\Ar\Txt07.wri becomes Campaigns\Ar\#GER\Txt07.wri. For a name without a
        // backslash the search gives npos, and adding 1 wraps it to 0, so the whole name goes
        // behind the language folder.
        const size_t cut = name.find_last_of('\\') + 1;
        std::string localized = std::string(name.substr(0, cut)) + "#GER\\" + std::string(name.substr(cut));
        return core::GamePakHasEntry(localized) ? localized : std::string(name);
    });
    PutWide("Campaigns/Ar/#GER/Txt07.wri", u"German seven\r");
    PutWide("Campaigns/Ar/Txt07.wri", u"Base seven\r");
    PutWide("Campaigns/Ru/Txt12.wri", u"Twelve\r");
    PutWide("Campaigns/#GER/hints.wri", u"Hinweis\r");
    Put("Missions/m/Texts.txt", "Own text\nSecond line");
    struct Case {
        const char* campaign;
        std::vector<std::string> lines;
    };
    // Campaign 2 reads from Ar and campaign 3 from Ru, with the mission number in two digits: 7
    // gives Txt07.wri. Mission 7 exists in both languages and the German copy wins; mission 12 has
    // no copy, so the base file is used. Where no campaign text is found, the Texts.txt of the
    // mission folder takes its place.
    const Case cases[] = {
        {"CAMPAIGN 2 7", {"German seven"}},
        {"CAMPAIGN 3 12", {"Twelve"}},
        // The campaign has no text file of the mission.
        {"CAMPAIGN 1 7", {"Own text", "Second line"}},
        // No campaign folder outside 1..3.
        {"CAMPAIGN 4 7", {"Own text", "Second line"}},
        {"", {"Own text", "Second line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.campaign);
        // Cleared so that the lines compared below cannot be those of the case before.
        zorl::MissionTexts = nullptr;
        Description("m", std::string("MISSION ") + c.campaign + " END_OF_MISSION");
        LoadMissionDescription("m", false);
        EXPECT_EQ(MissionTextLines(), c.lines);
        ASSERT_NE(world::HintTexts, nullptr);
        // The single line is that of the German hints; the base file written in SetUp has two.
        ASSERT_EQ(world::HintTexts->Count(), 1);
        EXPECT_EQ(world::HintTexts->Get(0), u"Hinweis");
    }
    // Without any text file the list stays as TEXTS left it: empty.
    std::filesystem::remove(tree.Root() / "Missions/m/Texts.txt");
    Description("m", "TEXTS Texts END_OF_MISSION");
    LoadMissionDescription("m", false);
    ASSERT_NE(zorl::MissionTexts, nullptr);
    EXPECT_EQ(zorl::MissionTexts->Count(), 0);
}

TEST_F(MissionStartTest, SpeechPacks) {
    struct Case {
        const char* mission;
        const char* pack;
    };
    // The first name in steps: the leading "_" go, giving Am\am05_cont, then the first backslash,
    // giving Amam05_cont, then the first "_cont", and the rest is put in lower case: amam05. In
    // the third name the second backslash and the second "_cont" stay.
    const Case cases[] = {
        {"__Am\\am05_cont", "amam05"},
        {"Outpost", "outpost"},
        // Only the leading "_" go, and only the first "\" and "_cont".
        {"_X_cont\\Y_cont\\z", "xy_cont\\z"},
        {"a_b", "a_b"},
    };
    for (const Case& c : cases) EXPECT_EQ(MissionSpeechPackName(c.mission), c.pack) << c.mission;

    Description("__Am/am05_cont", "END_OF_MISSION");
    Description("Outpost", "END_OF_MISSION");
    LoadMissionDescription("__Am\\am05_cont", false);
    EXPECT_EQ(MissionSpeechPack, "amam05");
    // The next mission's pack comes in before the previous one goes.
    LoadMissionDescription("Outpost", false);
    // The first call unlinks outpost; the second finds no pack and must record nothing, which the
    // full list below checks.
    UnlinkMissionSpeechPack();
    UnlinkMissionSpeechPack();
    // In a multiplayer game the same mission gets no speech pack: its name stays empty and no link
    // follows.
    world::MultiplayerGame = true;
    LoadMissionDescription("Outpost", false);
    EXPECT_EQ(MissionSpeechPack, "");
    std::vector<std::string> links;
    for (const std::string& call : calls) {
        // This also matches "unlink", so both directions are kept in their true order.
        if (call.find("link") != std::string::npos) links.push_back(call);
    }
    EXPECT_EQ(links, (std::vector<std::string>{"link amam05", "link outpost", "unlink amam05", "unlink outpost"}));
}

TEST_F(MissionStartTest, StartMissionStepsComeInOrder) {
    Description("m",
                "MISSION\nMAP map.txt\nSOURCE_CODES ENABLED main DISABLED old END_OF_SOURCE_CODES\nEND_OF_MISSION");
    PutFile("Missions/m/map.txt", MapAtTick(7, GsMode::Text));
    sources["main"] = "starting begin end;";
    // Raised beforehand so that the false sampled at the link shows the start clears it before its
    // first recorded step.
    QuickRestartAvailable = true;
    RecordReads();
    StartMission("m", true);

    // The reads that matter: the pack's tests for the map's twin and the compiled image are reads of this fixture.
    std::vector<std::string> steps;
    for (const std::string& call : calls) {
        if (call == "read Missions\\m\\map.bin" || call == "read Campaigns\\hints.wri") continue;
        steps.push_back(call);
    }
    // The exact order is the point of this list. The description comes before all it names, the
    // map before the mission's texts, and the colour profiles before the palettes prepared from
    // them. The script source comes last, when the map is already in place, so that names of map
    // areas can be resolved while compiling. The disabled source "old" is not read.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "link m",
                         "read Missions\\m\\description.txt",
                         "read Missions\\m\\map.txt",
                         "read Missions\\m\\Texts.txt",
                         "env sounds Am05cont",
                         "read data\\GlobalColorProfile\\colors.txt",
                         "read Missions\\m\\colors.txt",
                         "reprepare_all_palettes",
                         "status 421",
                         "prepare_grass_palettes",
                         "status 422",
                         "source main",
                     }));
    EXPECT_FALSE(quickRestartAtLink);
    // While the script is read the mission does not yet count as loaded; the flag is up only when
    // the start has returned.
    EXPECT_FALSE(loadedAtSource);
    EXPECT_TRUE(MissionLoaded);
    EXPECT_TRUE(zorl::ScriptsLoaded);
    EXPECT_EQ(world::CurrentTick, 7);
}

TEST_F(MissionStartTest, ScriptsOfTheStart) {
    struct Case {
        const char* name;
        const char* list;
        const char* source;  // the text of "main"
        const char* error;   // "" the start succeeds
        std::vector<std::string> read;
    };
    const Case cases[] = {
        // Nothing to compile, nothing linked: an empty program, loaded.
        {"disabled only", "DISABLED main DISABLED other", "x", "", {}},
        {"an enabled source", "DISABLED other ENABLED main", "starting begin end;", "", {"main"}},
        {"a compile error",
         "ENABLED main",
         "\n x := 1;",
         "Compiling error at main line 2: definition or trigger expected but 'x' found!",
         {"main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Lowered by hand, as the case before may have raised it. ScriptsLoaded is left alone:
        // after the successful second case the failing third must bring it down itself.
        MissionLoaded = false;
        sources["main"] = c.source;
        Description("m", std::string("SOURCE_CODES ") + c.list + " END_OF_SOURCE_CODES END_OF_MISSION");
        EXPECT_EQ(ErrorOf([] { StartMission("m", true); }), c.error);
        std::vector<std::string> read;
        for (const std::string& call : calls) {
            if (call.rfind("source ", 0) == 0) read.push_back(call.substr(7));
        }
        EXPECT_EQ(read, c.read);
        const bool started = std::string_view(c.error).empty();
        EXPECT_EQ(MissionLoaded, started);
        EXPECT_EQ(zorl::ScriptsLoaded, started);
    }
}

TEST_F(MissionStartTest, ADamagedMapGivesItsErrorAndTheNextStartWorks) {
    Description("m", "MISSION\nMAP map.txt\nEND_OF_MISSION");
    // NONSENSE stands where a keyword of the main definitions is expected, so the reading breaks
    // off in the middle of the section.
    Put("Missions/m/map.txt", "MAIN_DEFINITIONS SIZE 3 2 NONSENSE END_OF_MAIN_DEFINITIONS");
    const std::string error = ErrorOf([] { StartMission("m", true); });
    EXPECT_NE(error.find("map.txt"), std::string::npos) << error;
    EXPECT_NE(error.find(" at line 1"), std::string::npos) << error;
    EXPECT_FALSE(MissionLoaded);
    // The flag must come down even when the load ends by an exception. The second start below runs
    // on the same world without a reset and depends on the failed one leaving nothing behind that
    // blocks it.
    EXPECT_FALSE(world::GameStateLoading);

    PutFile("Missions/m/map.txt", MapAtTick(7, GsMode::Text));
    StartMission("m", true);
    EXPECT_TRUE(MissionLoaded);
    EXPECT_EQ(world::CurrentTick, 7);
}

TEST_F(MissionStartTest, AScriptNamingAMapAreaTakesItsNumber) {
    world::CreateMapGrid(3, 2);
    world::NewArea("Ford", 1, true, ' ', 0, 0, 1, 1);
    world::NewArea("Bridge", 2, true, ' ', 0, 0, 1, 1);
    struct Case {
        const char* word;
        int32_t area;  // 0: no area, an identifier
    };
    // Areas are numbered in the order they were made: Ford is 1 and Bridge 2. The words differ
    // from the area names in case, which must not matter.
    const Case cases[] = {{"bridge", 2}, {"FORD", 1}, {"river", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Opening a source already reads its first word, so the token can be checked at once
        // without another step. Each source is closed again before the next is opened.
        zorl::ZORL_open_source(0, "main", c.word);
        EXPECT_EQ(zorl::Lexer.token, c.area != 0 ? zorl::TokInteger : zorl::TokIdentifier);
        if (c.area != 0) {
            EXPECT_EQ(zorl::Lexer.intValue, c.area);
        }
        zorl::ZORL_close_source();
    }
    // In a mission's script: an area name compiles where a number does, any other name is undefined.
    Description("m", "SOURCE_CODES ENABLED main END_OF_SOURCE_CODES END_OF_MISSION");
    sources["main"] = "starting begin DebugLog(Bridge); end;";
    // Started without loading a map, which keeps the grid and the two areas made above. Bridge
    // then compiles as the number 2.
    StartMission("m", false);
    EXPECT_TRUE(zorl::ScriptsLoaded);
    sources["main"] = "starting begin DebugLog(River); end;";
    EXPECT_NE(ErrorOf([] { StartMission("m", false); }).find("'River'"), std::string::npos);

    // Gone with the script hooks.
    zorl::ResetScriptHooks();
    // The lookup itself is one of the script hooks; without it every name gives 0, the answer for
    // no area.
    EXPECT_EQ(zorl::ZORL_find_area_name("Bridge"), 0);
}

TEST_F(MissionStartTest, AScriptThreadThatNeverWaitsEndsWithItsReportAndTheMissionGoesOn) {
    // The mission's starting block loops without a wait; a trigger counts the ticks. Started as the game starts a
    // mission and run tick by tick (the world's tick, then the scripts' step), the loop's thread is ended with a fault
    // report in the first step, the trigger (from that step on) and the world go on, and a second start gives the same
    // lines and the same state hash every tick.
    Description("m", "MISSION\nMAP map.txt\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\nEND_OF_MISSION");
    PutFile("Missions/m/map.txt", MapAtTick(7, GsMode::Text));
    // The body of the while is the single statement n := n + 0, so 'never' could be logged only if
    // the loop ended. Adding 0 keeps n as the trigger's own count, and enable arms the trigger
    // again for the next tick.
    sources["main"] =
        "var n;\n"
        "starting begin DebugLog('start'); while true do n := n + 0; DebugLog('never'); end;\n"
        "every 1 do begin n := n + 1; DebugLog(n); enable; end;\n";
    auto run = [this] {
        std::vector<std::string> lines;
        std::vector<uint64_t> hashes;
        // This sink receives the DebugLog lines as well as the fault reports, so both land in one
        // list in their true order. The lambda refers to a local vector, so the old sink is put
        // back before run returns.
        const zorl::RuntimeErrorSink sink =
            zorl::SetRuntimeErrorSink([&lines](const std::string& line) { lines.push_back(line); });
        core::SeedRandomStreams(5);  // as the game's start does
        StartMission("m", true);
        for (int32_t k = 0; k < 4; ++k) {
            fixtures::HeadlessTick();
            zorl::ZORL_tick();
            hashes.push_back(GameStateHash());
            lines.push_back("tick " + std::to_string(world::CurrentTick));
        }
        zorl::SetRuntimeErrorSink(sink);
        return std::make_pair(lines, hashes);
    };
    const auto first = run();
    const std::vector<std::string>& lines = first.first;
    // Ten lines: the start text, the fault report, and for each of the four ticks the trigger's
    // number and the tick line. Texts are logged in quotes and numbers bare.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "\"start\"");
    const std::string report = "script thread ran 50000000 instructions without waiting (in main), thread ended!";
    // Only the beginning and the report itself are compared; the place named between them is left
    // open.
    EXPECT_EQ(lines[1].rfind("Runtime error at ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(": " + report), std::string::npos) << lines[1];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"1", "tick 8", "2", "tick 9", "3", "tick 10", "4", "tick 11"}));
    // The second run begins with the first one's world and scripts still in place. Equal lines
    // mean that n counts from 1 again and the tick from 8, and equal hashes that the world took
    // the same course from the same seed.
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace flow
