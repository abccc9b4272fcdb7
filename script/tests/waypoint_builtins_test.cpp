// The built-ins of the waypoint graph run as mission scripts: painted areas (small pictures, '#' a position of the
// area) turned into waypoints and links, and routes through targets along graphs written by hand, with the draws of
// the scripts' random stream they make.
#include <gtest/gtest.h>
#include <pthread.h>

#include <set>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "script/tests/script_world_fixture.h"
#include "world/map_areas.h"

namespace zorl::testing {
namespace {

constexpr int Stream = core::RandomStreamOf::ScriptBuiltIns;

class WaypointBuiltinsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
    }

    // An area whose box starts at (x0, y0) and holds the picture, row by row.
    static int32_t Painted(int32_t x0, int32_t y0, const std::vector<std::string>& rows) {
        const auto width = static_cast<int32_t>(rows.front().size());
        const auto height = static_cast<int32_t>(rows.size());
        const int32_t n = world::NewArea("track", 0, false, world::NoAreaShortcut, x0, y0, width, height);
        for (int32_t j = 0; j < height; ++j)
            for (int32_t i = 0; i < width; ++i)
                world::AreaAt(n)->hexes.At(i, j) = rows[static_cast<size_t>(j)][static_cast<size_t>(i)] == '#';
        return n;
    }

    // The script log with each fault report cut to its message.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string prefix = "Runtime error at ";
        for (const ScriptLogLine& line : log) {
            std::string text = line.text;
            if (text.starts_with(prefix)) text = "! " + text.substr(text.find(": ") + 2);
            lines.push_back(text);
        }
        return lines;
    }

    // The DebugLog line of the expression, run one tick with stream 14 seeded.
    std::vector<std::string> Logged(const std::string& expression, uint32_t seed = 1) {
        log.clear();
        Compile("starting DebugLog(" + expression + ");");
        core::SetRandomStreamSeed(Stream, seed);
        RunTicks(1);
        return Lines();
    }

    // One tick of the test, as a thread's start routine.
    static void* TickOnThread(void* test) {
        static_cast<WaypointBuiltinsTest*>(test)->RunTicks(1);
        return nullptr;
    }

    // The seed stream 14 has after `draws` (ranges) from `seed`.
    static uint32_t SeedAfter(uint32_t seed, const std::vector<int32_t>& draws) {
        core::SetRandomStreamSeed(Stream, seed);
        for (int32_t n : draws) core::DrawRandomStream(Stream, n);
        return core::RandomStreamSeed(Stream);
    }
};

// Two blobs three hexes across, centred on the box positions (2, 2) and (18, 2), and the painted row between them
// with the gap of `gap` positions from column 7.
std::vector<std::string> JoinedBlobs(int32_t gap) {
    std::vector<std::string> rows = {
        ".....................", ".##..............##..", ".###################.",
        "..##..............##.", ".....................",
    };
    for (int32_t i = 7; i < 7 + gap; ++i) rows[2][static_cast<size_t>(i)] = '.';
    return rows;
}

// ---------------------------------------------------------------------------------------------------------------
// From areas to graphs

TEST_F(WaypointBuiltinsTest, WaypointsAreTheInnerPositionsAndPaintedTracksJoinThem) {
    MakeFlatMap(30, 24);
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        const char* matrix;
    };
    const Case cases[] = {
        {"a blob", {".....", ".##..", ".###.", "..##.", "....."}, "[[[12,7]],[]]"},
        {"a blob with a hole", {".....", ".##..", ".#.#.", "..##.", "....."}, "[[],[]]"},
        {"two blobs joined", JoinedBlobs(0), "[[[12,7],[28,7]],[[1]]]"},
        {"a gap of three", JoinedBlobs(3), "[[[12,7],[28,7]],[[1]]]"},
        {"a gap of four", JoinedBlobs(4), "[[[12,7],[28,7]],[[0]]]"},
        {"a bend after a gap",
         {
             ".....................",
             ".##..................",
             ".######..............",
             "..##.....##########..",
             ".................###.",
             "..................##.",
             ".....................",
         },
         "[[[12,7],[28,9]],[[0]]]"},
        {"the same bend without the gap",
         {
             ".....................",
             ".##..................",
             ".########............",
             "..##.....##########..",
             ".................###.",
             "..................##.",
             ".....................",
         },
         "[[[12,7],[28,9]],[[1]]]"},
        // Three blobs on one line: the middle one stands between the others, which are not joined directly.
        {"three in a row",
         {
             "...........................",
             ".##.......##.........##....",
             ".#########################.",
             "..##.......##.........##...",
             "...........................",
         },
         "[[[12,7],[21,7],[32,7]],[[1],[0,1]]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::FreeAllAreas();
        const int32_t area = Painted(10, 5, c.picture);
        const std::vector<uint8_t> before = world::AreaAt(area)->hexes.bytes;
        EXPECT_EQ(Logged("AreaToMatrix(" + std::to_string(area) + ")"), std::vector<std::string>{c.matrix});
        EXPECT_EQ(world::AreaAt(area)->hexes.bytes, before) << "the marks are all gone";
    }
}

TEST_F(WaypointBuiltinsTest, EachAreaGivesItsOwnLinksAndAnInvalidOneTheEmptyValue) {
    MakeFlatMap(30, 24);
    const int32_t joined = Painted(1, 1, JoinedBlobs(0));
    const int32_t apart = Painted(1, 10, JoinedBlobs(5));
    log.clear();
    Compile("starting var l, m; begin l := AreaToMatrix(" + std::to_string(joined) + "); m := AreaToMatrix(" +
            std::to_string(apart) +
            "); DebugLog([l, m]);"
            "DebugLog([AreaToMatrix(0), AreaToMatrix(3), AreaToMatrix(-1)]); end;");
    RunTicks(1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"[[[[3,3],[19,3]],[[1]]],[[[3,12],[19,12]],[[0]]]]", "[---,---,---]"}));
}

TEST_F(WaypointBuiltinsTest, ThirtyWaypointsAreKeptAndLaterOnesIgnored) {
    MakeFlatMap(30, 24);
    // 31 blobs side by side, centred on the box columns 2, 6, 10, ... of row 2, not touching each other.
    std::vector<std::string> rows(5, std::string(4 * 31 + 1, '.'));
    std::string expected = "[[";
    for (int32_t k = 0; k < 31; ++k) {
        const auto c = static_cast<size_t>(4 * k + 2);
        rows[1][c - 1] = rows[1][c] = '#';
        rows[2][c - 1] = rows[2][c] = rows[2][c + 1] = '#';
        rows[3][c] = rows[3][c + 1] = '#';
        if (k < 30) expected += (k > 0 ? ",[" : "[") + std::to_string(c) + ",2]";
    }
    expected += "],[";
    for (int32_t m = 2; m <= 30; ++m) {
        expected += m > 2 ? ",[" : "[";
        for (int32_t j = 1; j < m; ++j) expected += j > 1 ? ",0" : "0";
        expected += "]";
    }
    expected += "]]";
    const int32_t area = Painted(0, 0, rows);
    EXPECT_EQ(Logged("AreaToMatrix(" + std::to_string(area) + ")"), std::vector<std::string>{expected});

    // A matrix value of 31 waypoints: the 31st is never chosen. Targets beyond the 30th that choose one are ignored.
    std::string w = "[";
    for (int32_t k = 1; k <= 31; ++k) w += (k > 1 ? ",[" : "[") + std::to_string(k == 31 ? 40 : k) + ",1]";
    w += "]";
    EXPECT_EQ(Logged("WaypointsFromMatrix([" + w + ", []], [[40, 1]])"), std::vector<std::string>{"[[30,1]]"});
    std::string targets = "[";
    for (int32_t k = 1; k <= 31; ++k) targets += (k > 1 ? ",[" : "[") + std::to_string(k % 2 == 0 ? 2 : 1) + ",1]";
    targets += "]";
    std::string route = "[";
    for (int32_t k = 1; k <= 30; ++k) route += (k > 1 ? ",[" : "[") + std::to_string(k % 2 == 0 ? 2 : 1) + ",1]";
    route += "]";
    EXPECT_EQ(Logged("WaypointsFromMatrix([[[1, 1], [2, 1]], [[1]]], " + targets + ")"),
              std::vector<std::string>{route});
}

// A painted track of one hex wide that winds back and forth over a box of 200 x 200, about 19,000 positions, between
// a blob at its start and one at its end: walking it must not need the machine's stack.
TEST_F(WaypointBuiltinsTest, AWindingTrackAcrossAWholeMapJoinsItsEndsOnASmallStack) {
    MakeFlatMap(60, 200);
    std::vector<std::string> rows(200, std::string(200, '.'));
    const auto paint = [&rows](int32_t c, int32_t r) { rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = '#'; };
    const auto blob = [&paint](int32_t c, int32_t r) {
        paint(c, r);
        for (const auto& [dc, dr] : {std::pair{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}})
            paint(c + dc, r + dr);
    };
    blob(2, 2);
    int32_t painted = 0;
    for (int32_t r = 4, line = 0; r <= 196; r += 2, ++line) {
        for (int32_t c = 2; c <= 195; ++c, ++painted) paint(c, r);
        if (r < 196) paint(line % 2 == 0 ? 195 : 2, r + 1);
    }
    blob(197, 197);
    ASSERT_GT(painted, 18000);
    const int32_t area = Painted(0, 0, rows);
    Compile("starting DebugLog(AreaToMatrix(" + std::to_string(area) + "));");

    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, TickOnThread, this), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(Lines(), std::vector<std::string>{"[[[2,2],[197,197]],[[1]]]"});
}

// ---------------------------------------------------------------------------------------------------------------
// Routes

// 1 (2, 2) joined to 2 (6, 2), 3 (6, 6) and 4 (6, 10), each of them joined to 5 (10, 6); 6 (20, 20) joined to none.
const std::string Diamond = "[[[2,2],[6,2],[6,6],[6,10],[10,6],[20,20]],[[1],[1,0],[1,0,0],[0,1,1,1],[0,0,0,0,0]]]";

TEST_F(WaypointBuiltinsTest, TargetsChooseTheirWaypointsAndTheRouteGoesAlongTheLinks) {
    MakeFlatMap(30, 24);
    // Area 1 holds waypoint 2; area 2 waypoint 3 (its box reaches waypoint 4 with a 0 byte); area 3 waypoint 1;
    // area 4 waypoints 2 and 3.
    Painted(6, 2, {"#"});
    Painted(6, 6, {"#", ".", ".", ".", "."});
    Painted(2, 2, {"#"});
    Painted(6, 2, {"#", ".", ".", ".", "#"});
    struct Case {
        std::string targets;
        const char* route;
        std::vector<int32_t> draws;  // the ranges drawn from stream 14
    };
    const Case cases[] = {
        {"[[3, 3]]", "[[2,2]]", {}},
        // (4, 2) is two steps from waypoints 1 and 2 alike: the lower number wins.
        {"[[4, 2]]", "[[2,2]]", {}},
        {"[[2, 2], [2, 2], [6, 2]]", "[[2,2],[6,2]]", {}},
        {"[[6, 2], [2, 2], [6, 6]]", "[[6,2],[2,2],[6,6]]", {}},
        // Waypoint 6 is reached by no link: left out, and the route goes on from 1.
        {"[[2, 2], [20, 20], [6, 6]]", "[[2,2],[6,6]]", {}},
        {"[[20, 20], [2, 2]]", "[[20,20]]", {}},
        // A radius with one waypoint inside draws once; with none inside the nearest is taken without a draw.
        {"[[2, 2, 1]]", "[[2,2]]", {1}},
        {"[[12, 6, 1]]", "[[10,6]]", {}},
        // Two inside: the second replaces the first when its draw of 2 gives 0.
        {"[[6, 4, 2]]", "", {1, 2}},
        // Areas: each hit drawn for; an area without a waypoint, or no area, is skipped.
        {"[1, 3, 2, 9, 0]", "[[6,2],[2,2],[6,6]]", {1, 1, 1}},
        {"[4]", "", {1, 2}},
        {"[]", "[]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets);
        core::SetRandomStreamSeed(Stream, 55);
        int32_t last = 0;
        for (int32_t n : c.draws) last = core::DrawRandomStream(Stream, n);
        const uint32_t after = core::RandomStreamSeed(Stream);
        // Where two waypoints compete, the draw of 2 decides between 2 and 3.
        const std::string route = c.route[0] != 0 ? c.route : last == 0 ? "[[6,6]]" : "[[6,2]]";
        EXPECT_EQ(Logged("WaypointsFromMatrix(" + Diamond + ", " + c.targets + ")", 55),
                  std::vector<std::string>{route});
        EXPECT_EQ(core::RandomStreamSeed(Stream), after);
    }
}

TEST_F(WaypointBuiltinsTest, EveryShortestWayIsTakenForSomeSeedWithOneDrawPerTie) {
    MakeFlatMap(30, 24);
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> route = Logged("WaypointsFromMatrix(" + Diamond + ", [[2, 2], [10, 6]])", seed);
        EXPECT_EQ(core::RandomStreamSeed(Stream), SeedAfter(seed, {2, 3})) << "the ties 2 and 3 drawn for";
        ASSERT_EQ(route.size(), 1u);
        seen.insert(route[0]);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"[[2,2],[6,2],[10,6]]", "[[2,2],[6,6],[10,6]]", "[[2,2],[6,10],[10,6]]"}));

    // Both draws giving 0 keep the last way found, the one through 4.
    core::SetRandomStreamSeed(Stream, 12345);
    ASSERT_EQ(core::DrawRandomStream(Stream, 2), 0);
    ASSERT_EQ(core::DrawRandomStream(Stream, 3), 0);
    EXPECT_EQ(Logged("WaypointsFromMatrix(" + Diamond + ", [[2, 2], [10, 6]])", 12345),
              std::vector<std::string>{"[[2,2],[6,10],[10,6]]"});
}

TEST_F(WaypointBuiltinsTest, MalformedTargetsAndMatricesGiveShorterRoutes) {
    MakeFlatMap(30, 24);
    struct Case {
        std::string call;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"WaypointsFromMatrix(" + Diamond + ", [[7], [6, 2]])", {"! Wrong area in WaypointsFromMatrix!", "[[6,2]]"}},
        {"WaypointsFromMatrix(" + Diamond + ", [[], [2, 2], [6, 2]])",
         {"! Wrong area in WaypointsFromMatrix!", "[[2,2],[6,2]]"}},
        {"WaypointsFromMatrix([], [[2, 2]])", {"[]"}},
        {"WaypointsFromMatrix([[[2, 2], [6, 2]]], [[2, 2]])", {"[]"}},
        {"WaypointsFromMatrix([[], []], [[2, 2]])", {"[]"}},
        // Links the matrix does not give read 0; a link other than 1 joins nothing.
        {"WaypointsFromMatrix([[[2, 2], [6, 2], [6, 6]], [[1]]], [[2, 2], [6, 6], [6, 2]])", {"[[2,2],[6,2]]"}},
        {"WaypointsFromMatrix([[[2, 2], [6, 2]], [[2]]], [[2, 2], [6, 2]])", {"[[2,2]]"}},
        {"WaypointsFromMatrix([[[2, 2], [6, 2]], [[257]]], [[2, 2], [6, 2]])", {"[[2,2],[6,2]]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Logged(c.call), c.lines);
    }
}

TEST_F(WaypointBuiltinsTest, AMatrixMadeFromAnAreaRoutesBetweenItsBlobs) {
    MakeFlatMap(30, 24);
    const int32_t area = Painted(1, 1, JoinedBlobs(2));
    EXPECT_EQ(Logged("WaypointsFromMatrix(AreaToMatrix(" + std::to_string(area) + "), [[1, 1], [25, 4]])"),
              std::vector<std::string>{"[[3,3],[19,3]]"});
}

}  // namespace
}  // namespace zorl::testing
