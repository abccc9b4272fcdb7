// The camera: the glide to a point worked through by hand, the drop of a target hex on arrival, the scrolling by
// the screen's edges and the wheel; the keys the game takes before the game screen; the frame's order of work.
#include "gameflow/game_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "gameflow/game_tick.h"
#include "gameflow/tests/script_event_log.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "script/script_game_state.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace flow {
namespace {

// Notes the calls that draw, scroll or pass on input. The questions about the mouse and the hidden
// interface are answered without a note, so an empty list means that the camera did nothing
// visible to the screen.
class CameraHooks final : public GameFlowHooks {
public:
    void ViewFrame(int32_t frameTime) override { calls.push_back("ViewFrame " + std::to_string(frameTime)); }
    void ViewMouseHandling() override { calls.push_back("ViewMouseHandling"); }
    void GameMouseEvent(int32_t flags, int32_t x, int32_t y, int32_t delta) override {
        calls.push_back("GameMouseEvent " + std::to_string(flags) + " " + std::to_string(x) + " " + std::to_string(y) +
                        " " + std::to_string(delta));
    }
    // Claims exactly one key as handled; the default of -1 matches none of the keys tested.
    bool GameScreenKeyDown(int32_t key, int32_t) override {
        calls.push_back("GameScreenKeyDown " + std::to_string(key));
        return key == handledKey;
    }
    bool GameScreenKeyUp(int32_t key, int32_t) override {
        calls.push_back("GameScreenKeyUp " + std::to_string(key));
        return key == handledKey;
    }
    bool InterfaceHidden() override { return hidden; }
    void AddViewDragPoints(int32_t dx, int32_t dy) override {
        calls.push_back("AddViewDragPoints " + std::to_string(dx) + " " + std::to_string(dy));
    }
    ScreenMouse MouseOnScreen() override { return mouse; }
    void StopDialogLine() override { calls.push_back("StopDialogLine"); }

    std::vector<std::string> calls;
    int32_t handledKey = -1;
    bool hidden = false;
    // The middle of an 800 by 600 screen, away from the edges, so a test scrolls by the edge only
    // if it moves the mouse.
    ScreenMouse mouse{true, 400, 300, 800, 600};
};

class CameraTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        fixtures::MakeBareMapOf(10, 10);
        // A large map: the view moves freely over these bounds.
        world::MapGrid->scrollBounds = {-4000, -4000, 8000, 8000};
        world::MapGrid->pixelBounds = world::MapGrid->scrollBounds;
        // Half of this size, (400, 300), is the distance from the view's origin to the point it
        // centres on.
        world::ViewOrigin.width2 = 800;
        world::ViewOrigin.height2 = 600;
        ResetCamera();
    }
    void TearDown() override {
        ResetCamera();
        zorl::ClearScriptGameState();
        WorldTest::TearDown();
    }

    CameraHooks hooks;
    // Declared after hooks, so that it is destroyed first and the recorder is never left installed
    // after its end.
    platform::ScopedDevice<GameFlowHooks> guard{CurrentGameFlowHooks, SetGameFlowHooks, &hooks};
};

// Follows the glide call by call. The accumulator grows by 14 with each step up to 196; the next
// would make it 210, so the view jumps to 1000 - 40 = 960 and the count starts again from 0.
TEST_F(CameraTest, TheGlideToAPointWorkedByHand) {
    // 35 ticks a second: a tick period of 29 + 1 ms, steps of 15 pixels, rounded down to 14. The wanted origin is
    // (1000, 0), 1000 pixels off.
    std::vector<int32_t> xs;
    std::vector<int32_t> glides;
    bool arrived = false;
    // The limit of 30 turns a glide that never arrives into a failed check instead of an endless
    // loop.
    for (int32_t call = 0; call < 30 && !arrived; ++call) {
        arrived = GlideViewTo(1400, 300);
        xs.push_back(world::ViewOrigin.x);
        glides.push_back(world::CameraGlide);
        EXPECT_EQ(world::ViewOrigin.y, 0);
    }
    std::vector<int32_t> expected;
    for (int32_t k = 1; k <= 14; ++k) expected.push_back(14 * k);
    // The 15th step takes the accumulator past 200: 804 pixels to go, over 400, so all but 40 of them at once.
    for (const int32_t x : {960, 974, 988, 1000, 1000}) expected.push_back(x);
    // After the jump 974 and 988 follow, then the last 12 pixels, less than a full step, to 1000.
    // The point is reached one call before the arrival is reported, hence 1000 twice.
    EXPECT_EQ(xs, expected);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(glides[13], 196);
    EXPECT_EQ(glides[14], 0);
    EXPECT_EQ(glides[15], 14);
    EXPECT_EQ(world::CameraGlide, 0);
}

// Starts 20 pixels left of the wanted origin: the first step leaves 6, the second covers them, and
// the third finds the view in place and drops the target.
TEST_F(CameraTest, ATargetHexIsDroppedWhenTheGlideArrivesAndTheStepDoesNothingElseMeanwhile) {
    const world::ScreenPos p = world::HexToScreen(6, 6);
    world::ViewOrigin.x = p.x - 400 - 20;
    world::ViewOrigin.y = p.y - 300;
    world::CameraTarget = {6, 6};
    hooks.mouse.x = 1;  // at the left edge: no edge scrolling while a target is set
    GameCameraStep(29);
    EXPECT_EQ(world::ViewOrigin.x, p.x - 400 - 6);
    EXPECT_EQ(world::CameraTarget, (world::CameraHex{6, 6}));
    GameCameraStep(29);
    EXPECT_EQ(world::ViewOrigin.x, p.x - 400);
    GameCameraStep(29);
    // A default hex means that no target is set.
    EXPECT_EQ(world::CameraTarget, world::CameraHex());
    // Gliding to a target adds no drag points, unlike scrolling by the edges.
    EXPECT_TRUE(hooks.calls.empty());
    // Then the edge scrolls again.
    GameCameraStep(29);
    // With the target gone, the mouse still waiting at x 1 scrolls the view 14 pixels left.
    EXPECT_EQ(world::ViewOrigin.x, p.x - 400 - 14);
}

// On the 800 pixel wide screen the left edge is x 0 to 3 and the right one starts at 796. The two
// axes are independent, so a corner scrolls both ways at once.
TEST_F(CameraTest, TheEdgesScrollBySUnlessTheInterfaceIsHidden) {
    struct Case {
        const char* name;
        int32_t mouseX;
        int32_t mouseY;
        bool hidden;
        int32_t dx;
        int32_t dy;
    } cases[] = {
        {"left edge", 2, 300, false, -14, 0},         {"x 3 still the edge", 3, 300, false, -14, 0},
        {"x 4 is not", 4, 300, false, 0, 0},          {"right edge", 796, 300, false, 14, 0},
        {"right of 795 only", 795, 300, false, 0, 0}, {"top", 400, 3, false, 0, -14},
        {"bottom corner", 799, 599, false, 14, 14},   {"hidden interface", 2, 300, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from the same origin, so the difference from 400 is that case's scroll
        // alone.
        world::ViewOrigin.x = 400;
        world::ViewOrigin.y = 400;
        hooks.mouse.x = c.mouseX;
        hooks.mouse.y = c.mouseY;
        hooks.hidden = c.hidden;
        hooks.calls.clear();
        GameCameraStep(29);
        EXPECT_EQ(world::ViewOrigin.x - 400, c.dx) << c.name;
        EXPECT_EQ(world::ViewOrigin.y - 400, c.dy) << c.name;
        // The drag points must equal the distance scrolled; when nothing moves, the call must not
        // come at all.
        const std::vector<std::string> drag = {"AddViewDragPoints " + std::to_string(c.dx) + " " +
                                               std::to_string(c.dy)};
        EXPECT_EQ(hooks.calls, c.dx == 0 && c.dy == 0 ? std::vector<std::string>{} : drag) << c.name;
    }
}

// A wheel delta of 120 adds -6 steps and -60 adds +3. Each camera step then uses up two of them
// and scrolls 28 pixels, twice the edge's 14.
TEST_F(CameraTest, TheWheelStepsScrollTwiceAndRunOutTwoAtATime) {
    GameMouseWheel(4, 10, 20, 120);
    EXPECT_EQ(Camera.wheelSteps, -6);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"GameMouseEvent 4 10 20 120"});
    for (int32_t k = 0; k < 9; ++k) GameMouseWheel(0, 0, 0, 120);
    // Ten turns would make -60; the count is held at -24, so fast turning can't keep the view
    // scrolling for long.
    EXPECT_EQ(Camera.wheelSteps, -24);
    GameMouseWheel(0, 0, 0, -60);  // +3
    EXPECT_EQ(Camera.wheelSteps, -21);
    GameMouseWheel(0, 0, 0, 120);
    // -21 - 6 would be -27, so the limit applies again.
    EXPECT_EQ(Camera.wheelSteps, -24);
    world::ViewOrigin.x = 400;
    world::ViewOrigin.y = 400;
    for (const int32_t left : {-22, -20, -18}) {
        const int32_t y = world::ViewOrigin.y;
        GameCameraStep(29);
        EXPECT_EQ(world::ViewOrigin.y - y, -28);
        EXPECT_EQ(Camera.wheelSteps, left);
    }
    EXPECT_EQ(world::ViewOrigin.x, 400);
    // While the interface is hidden the steps neither scroll nor run out; they stay at -18.
    hooks.hidden = true;
    GameCameraStep(29);
    EXPECT_EQ(Camera.wheelSteps, -18);
    EXPECT_EQ(world::ViewOrigin.y, 400 - 3 * 28);
    // One step left: the last one moves by the full 2 s.
    hooks.hidden = false;
    Camera.wheelSteps = 1;
    GameCameraStep(29);
    EXPECT_EQ(Camera.wheelSteps, 0);
    EXPECT_EQ(world::ViewOrigin.y, 400 - 3 * 28 + 28);
}

// The key is passed by reference: when the game screen handles it, it is set to 0 and the call
// returns true. Backspace and Enter stop the spoken line first and still reach the game screen;
// only Backspace marks the dialogue as skipped and raises the event.
TEST_F(CameraTest, BackspaceSkipsTheDialogueEnterStopsTheLineAndAHandledKeyComesBackZero) {
    testing::ScriptEventLog log({DialogueSkippedEvent});
    struct Case {
        const char* name;
        int32_t key;
        int32_t handled;
        std::vector<std::string> calls;
        bool skipped;
        std::vector<std::string> events;
        int32_t keyAfter;
    } cases[] = {
        {"backspace", KeyBackspace, -1, {"StopDialogLine", "GameScreenKeyDown 8"}, true, {"[22,1]"}, KeyBackspace},
        {"enter", KeyEnter, -1, {"StopDialogLine", "GameScreenKeyDown 13"}, false, {}, KeyEnter},
        {"a key the game screen handles", 65, 65, {"GameScreenKeyDown 65"}, false, {}, 0},
        {"a key it does not", 66, 65, {"GameScreenKeyDown 66"}, false, {}, 66},
    };
    for (const Case& c : cases) {
        hooks.calls.clear();
        // The lines are shared by all logs, so they are emptied for each case.
        testing::ScriptEventLog::Lines().clear();
        zorl::ScriptGameState.dialogueSkipped = false;
        hooks.handledKey = c.handled;
        int32_t key = c.key;
        EXPECT_EQ(GameKeyDown(key, 0), c.keyAfter == 0) << c.name;
        EXPECT_EQ(key, c.keyAfter) << c.name;
        EXPECT_EQ(hooks.calls, c.calls) << c.name;
        EXPECT_EQ(zorl::ScriptGameState.dialogueSkipped, c.skipped) << c.name;
        EXPECT_EQ(testing::ScriptEventLog::Lines(), c.events) << c.name;
    }
    hooks.calls.clear();
    int32_t key = 65;
    // handledKey is still 65 from the last case, so this release counts as handled.
    EXPECT_TRUE(GameKeyUp(key, 1));
    EXPECT_EQ(key, 0);
    key = KeyBackspace;
    // Releasing Backspace does nothing special: no line is stopped a second time, and the key
    // stays as it is.
    EXPECT_FALSE(GameKeyUp(key, 0));
    EXPECT_EQ(key, KeyBackspace);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"GameScreenKeyUp 65", "GameScreenKeyUp 8"}));
}

// The frame clock counts periods of 30 ms: 3000 / 30 gives 100, and 3040 / 30 is rounded down to
// 101.
TEST_F(CameraTest, AFrameTakesItsClockHandlesTheMouseDrawsAndGlides) {
    platform::FakeClock clock(3000);
    platform::ScopedDevice<platform::Clock> clockGuard(platform::CurrentClock, platform::SetClock, &clock);
    // With the last handling at 0 the first frame is due to handle the mouse; the second comes
    // only 40 ms later and just draws.
    LastMouseHandling = 0;
    world::CameraTarget = {6, 6};
    GameFrame();
    EXPECT_EQ(FrameClock, 100);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ViewMouseHandling", "ViewFrame 100"}));
    // A glide count that is no longer 0 shows that the frame also ran the camera step towards the
    // target.
    EXPECT_NE(world::CameraGlide, 0);
    clock.Advance(40);
    hooks.calls.clear();
    GameFrame();
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"ViewFrame 101"});
}

}  // namespace
}  // namespace flow
