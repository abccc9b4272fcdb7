// tvrun as a developer runs it: the same scenario gives the same lines run after run, and a wrong line names itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

// Drives the tvrun program from outside and judges it by its exit code and its two outputs. A test
// passes scenario text to Run, which stores it in the fixture's temporary tree and starts tvrun on
// that file; Lines then cuts the output so that lines can be checked by position. Accepted
// scenarios are run twice or beside a variant, with another seed, pace or no command, and their
// lines compared. Refused ones must end with code 2, one exact message and an empty standard
// output. The fixture's tree and counter last for one test, as gtest builds a new fixture for
// each.
class TvrunTest : public ::testing::Test {
protected:
    fixtures::ProgramRun Run(const std::string& scenario, std::vector<std::string> more = {}) {
        // The counter is raised before the name is made, so the files are run1.txt, run2.txt and
        // so on: a second run in the same test reads a file of its own, even when the text is the
        // same.
        const std::string file = tree.Write("run" + std::to_string(++runs) + ".txt", scenario).string();
        std::vector<std::string> args = {"--scenario", file};
        args.insert(args.end(), more.begin(), more.end());
        return fixtures::RunProgram(TREV_TVRUN, args, tree.Root());
    }

    fixtures::TempTree tree;
    int runs = 0;
};

// Keeps blank lines, event lines and those starting with #, since the tests count and index the
// whole output. A final newline adds no empty line, and empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(TvrunTest, HelpAndShortHelpPrintTheUsage) {
    for (const char* flag : {"--help", "-h"}) {
        const fixtures::ProgramRun run = fixtures::RunProgram(TREV_TVRUN, {flag}, tree.Root());
        EXPECT_EQ(run.exitCode, 0) << flag;
        // Searching backwards from position 0 can match at the very start only, so this is a
        // prefix test: the first line of the usage is fixed, and what follows it is free to
        // change.
        EXPECT_EQ(run.out.rfind("usage: tvrun --scenario FILE [--ticks N] [--events] [--check]\n", 0), 0u) << flag;
    }
}

TEST_F(TvrunTest, SixIdleHumansGiveTheSameThousandLinesInTwoRuns) {
    // The doubled backslash puts the four characters \x95 into the file, not the byte itself;
    // tvrun reads the escape, as the case of the bad escape below shows.
    const std::string scenario =
        "# three soldiers of each side\n"
        "rules tiny\n"
        "seed 77\n"
        "map 40 30\n"
        "wall 0 15 60 15\n"
        "human 1 1 1 10 5 0\n"
        "human 1 1 2 12 5 1\n"
        "human 1 1 3 14 5 2\n"
        "human 2 2 1 20 25 3\n"
        "human 2 2 4 22 25 4\n"
        "human 2 2 1 24 25 5\n"
        "at 3 000003>S0001:0001 \\x95\n";
    const fixtures::ProgramRun first = Run(scenario, {"--ticks", "1000", "--check", "--events"});
    const fixtures::ProgramRun second = Run(scenario, {"--ticks", "1000", "--check", "--events"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    std::vector<std::string> lines = Lines(first.out);
    // 1007 is 1000 tick lines, one event line and six closing lines, one for each human. It must
    // hold before the fixed indexes below are used.
    ASSERT_EQ(lines.size(), 1007u);
    // The stop at tick 3 raises its command event; the tick lines are around it.
    EXPECT_EQ(lines[3], "  RaiseScriptEvent(48, 83)");
    // With the event line gone, tick t stands at index t - 1 and the humans' lines at 1000 to
    // 1005.
    lines.erase(lines.begin() + 3);
    for (int t = 1; t <= 1000; ++t) {
        const std::string& line = lines[static_cast<size_t>(t - 1)];
        EXPECT_EQ(line.rfind(std::to_string(t) + " ", 0), 0u) << line;
        // After the digits of the tick come a space and 16 more characters: the line of tick 7 has
        // 18 characters, that of tick 1000 has 21.
        EXPECT_EQ(line.size(), std::to_string(t).size() + 17) << line;
    }
    // The humans are numbered in the order of their scenario lines. With no move ordered, the
    // first still ends at (9, 4) after starting at (10, 5), so these places hang on the seed and
    // on how the simulation runs.
    EXPECT_EQ(lines[1000], "#1 (9, 4) activity 5 orders none");
    EXPECT_EQ(lines[1005], "#6 (25, 25) activity 0 orders none");
    // Another seed makes another world.
    std::string reseeded = scenario;
    reseeded.replace(reseeded.find("seed 77"), 7, "seed 78");
    // Three ticks are the shortest run this scenario allows, because its command at tick 3 would
    // otherwise lie past the end and be refused.
    const fixtures::ProgramRun other = Run(reseeded, {"--ticks", "3"});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(Lines(other.out)[0], lines[0]);
}

TEST_F(TvrunTest, AWrongLineGivesItsNumberAndWhatIsWrong) {
    const std::string head = "rules tiny\nmap 20 20\n";
    // The map of 200 x 130 shows the grid's second limit: 130 rows are allowed, but 200 + 130 / 2
    // = 265 is more than 261.
    struct Case {
        const char* what;
        std::string scenario;
        std::string message;
    } cases[] = {
        {"unknown word", head + "tank 1 1 1 5 5 0\n", "line 3: unknown word \"tank\""},
        {"hex off the map", head + "human 1 1 1 40 5 0\n", "line 3: hex (40, 5) is off the map"},
        {"map the grid cannot hold", "rules tiny\nmap 200 130\n",
         "line 2: Map size out of range: 200 x 130 (1 to 200 rows, and the width plus half the rows at most 261)"},
        {"command past the run", head + "at 11 000011>S0001:0001 \n", "line 3: tick 11 is past the run of 10 ticks"},
        {"bad escape", head + "at 2 000002>S0001:0001 \\x9G\n", "line 3: bad escape \"\\x9G\""},
        {"refused creation", head + "human 1 1 1 5 5 0\nhuman 2 2 1 5 5 0\n",
         "line 4: Cannot create on another object!"},
        {"seed after the map", head + "seed 4\n", "line 3: seed after the map"},
        {"rules other than tiny", "rules full\n", "line 1: unknown rules \"full\"; there is tiny"},
        {"too few values", head + "wall 1 2 3\n", "line 3: wall takes: wall X0 Y0 X1 Y1"},
        {"not a number", head + "human 1 1 x 5 5 0\n", "line 3: \"x\" is not a number"},
        {"one attribute", head + "human 1 1 1 5 5 0 10\n",
         "line 3: human takes: human SIDE NATION CLASS X Y DIR [STAMINA AGILITY]"},
        {"agility past its range", head + "human 1 1 1 5 5 0 10 101\n", "line 3: 101 is not within 0..100"},
        {"no map", "rules tiny\n", "the scenario has no map line"},
    };
    for (const Case& c : cases) {
        // The length matters to the command at tick 11, whose message names the run of 10 ticks.
        const fixtures::ProgramRun run = Run(c.scenario, {"--ticks", "10"});
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_EQ(run.err, "tvrun: " + c.message + "\n") << c.what;
        // Nothing on standard output means that the scenario was refused before a tick line was
        // printed.
        EXPECT_EQ(run.out, "") << c.what;
    }
}

// A network run's lines and options that cannot make its game end the run before it hosts or joins anyone.
TEST_F(TvrunTest, ALobbyMapRunRefusesBattlefieldLinesAndABattlefieldRunLobbyLines) {
    const std::vector<std::string> host = {"--host", "1", "--players", "2", "--map", "Crossing\\Teams"};
    const std::vector<std::string> join = {"--join", "127.0.0.1:1"};
    struct Case {
        const char* what;
        std::string scenario;
        std::vector<std::string> args;
        std::string message;
    };
    // Where the scenario is empty the fault lies in the options, so the message carries no line
    // number. Field 10 is within 0..14 and still refused, since an option sets it.
    const std::vector<Case> cases = {
        {"a soldier on the lobby's map", "lobby 0 5 1\nhuman 1 1 1 5 5 0\n", host,
         "line 2: human makes a battlefield; a run on the lobby's map plays the map"},
        {"a side of the lobby's map", "side 0 1\n", host,
         "line 1: side P S is for a battlefield without a map; the lobby makes a map's sides"},
        // A joining scenario without a map line plays the host's map.
        {"rules for the host's map", "rules tiny\n", join,
         "line 1: rules makes a battlefield; a run on the lobby's map plays the map"},
        {"lobby lines on a battlefield", "rules tiny\nmap 10 10\nlobby 1 5 2\n", join,
         "line 3: lobby lines are for a run on the lobby's map (--map)"},
        {"the map as a lobby line", "lobby 0 10 1\n", host, "line 1: field 10 is --name or --map"},
        {"a field past the lobby's", "lobby 0 15 1\n", host, "line 1: 15 is not within 0..14"},
        {"a player past the table", "lobby 12 5 1\n", host, "line 1: 12 is not within 0..11"},
        {"a lobby line without its value", "lobby 0 5\n", host, "line 1: lobby takes: lobby P FIELD VALUE [SECOND]"},
        {"a map for a joining player",
         "",
         {"--join", "127.0.0.1:1", "--map", "Narrows"},
         "--map and --speed are for --host"},
        {"a map outside the packs' names",
         "",
         {"--host", "1", "--players", "2", "--map", "..\\Narrows"},
         "--map takes a map of the packs, FOLDER or FOLDER\\VARIANT, not \"..\\Narrows\""},
        {"a speed past its steps",
         "",
         {"--host", "1", "--players", "2", "--speed", "101"},
         "--speed takes 1..100 steps, not 101"},
    };
    for (const Case& c : cases) {
        const fixtures::ProgramRun run = Run(c.scenario, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_EQ(run.err, "tvrun: " + c.message + "\n") << c.what;
        EXPECT_EQ(run.out, "") << c.what;
    }
}

// A human's line may give its stamina and agility; the agility is its pace. Without them it walks as our data's
// soldiers do: in 200 ticks a soldier of agility 1 makes one hex of a walk east, ours and a faster one many more.
TEST_F(TvrunTest, AHumansAgilityIsItsPace) {
    // Gives the column the soldier has reached after 200 ticks, from a start at column 10, or -1
    // when the last line is not its own; the checks below then fail. The attributes need their
    // leading space, as they are joined straight onto the direction; the first is stamina, the
    // second agility.
    const auto column = [&](const std::string& attributes) {
        const std::string scenario =
            "rules tiny\nmap 60 20\nhuman 1 1 1 10 10 1" + attributes + "\nat 1 000001>M0001:0001 to:0050,0010 \n";
        const fixtures::ProgramRun run = Run(scenario, {"--ticks", "200", "--events"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        int x = 0, y = 0;
        if (lines.empty() || std::sscanf(lines.back().c_str(), "#1 (%d, %d)", &x, &y) != 2) return -1;
        EXPECT_EQ(y, 10) << lines.back();
        return x;
    };
    const int slow = column(" 10 1");
    const int plain = column("");
    const int fast = column(" 10 25");
    EXPECT_EQ(slow, 11);
    // With slow at 11, plain must reach at least 17 and fast at least 23. The goal at column 50 is
    // far enough off to leave room for these gaps.
    EXPECT_GT(plain, slow + 5);
    EXPECT_GT(fast, plain + 5);
}

TEST_F(TvrunTest, AScenarioCommandActsAtItsTickTheSameInTwoRuns) {
    // Kept apart from the command so that the same world can be run without it at the end.
    const std::string world =
        "rules tiny\n"
        "seed 5\n"
        "map 30 20\n"
        "human 1 1 1 10 5 0\n"
        "human 2 2 1 20 15 3\n";
    const std::string scenario = world + "at 2 000002>M0001:0001 to:0015,0005 \n";
    const fixtures::ProgramRun first = Run(scenario, {"--ticks", "4", "--events"});
    const fixtures::ProgramRun second = Run(scenario, {"--ticks", "4", "--events"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    const std::vector<std::string> lines = Lines(first.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("2 ", 0), 0u) << lines[1];
    // The move raises the command event at its tick, and nothing at the ticks around it.
    EXPECT_EQ(lines[0].rfind("1 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2], "  RaiseScriptEvent(48, 77)");
    // Counting over the whole output shows that the event is not raised again at ticks 3 and 4.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  RaiseScriptEvent(48, 77)"), 1);
    // The same world without the command goes another way from that tick on.
    const std::vector<std::string> idle = Lines(Run(world, {"--ticks", "4", "--events"}).out);
    ASSERT_GE(idle.size(), 2u);
    // The command is due at tick 2, so tick 1 must match in both runs. The event line comes after
    // its tick's line, so index 1 is still tick 2 in the run with the command.
    EXPECT_EQ(idle[0], lines[0]);
    EXPECT_NE(idle[1], lines[1]);
}

}  // namespace
