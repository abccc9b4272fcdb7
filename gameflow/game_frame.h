// The game screen's work once per drawn frame, the camera (its glide to a followed unit or a target hex, and the
// scrolling by the screen's edges, the keys and the wheel) and the keys the game takes before the game screen.
//
// The camera is view state: each machine's own, in no table of game state. Wall-clock steps (the mouse handling,
// the frame clock) change nothing of the battlefield. Main thread only.
#pragma once

#include <cstdint>

namespace flow {

// The camera beside world::CameraTarget and world::CameraGlide: the unit the view follows (object number, 0 none),
// the wheel steps still to scroll (-24..24), and the directions (-1, 0, 1) the screen's edges and the keys scroll
// in; the in-game interface sets the key directions.
struct CameraState {
    int32_t followedUnit = 0;
    int32_t wheelSteps = 0;
    int32_t edgeX = 0;
    int32_t edgeY = 0;
    int32_t keyX = 0;
    int32_t keyY = 0;
};
extern CameraState Camera;
inline constexpr int32_t MaxWheelSteps = 24;

// The frame clock: the wall-clock milliseconds div 30, the view's animation clock, taken by each frame.
extern int32_t FrameClock;

// The virtual keys the game takes first.
inline constexpr int32_t KeyBackspace = 8;
inline constexpr int32_t KeyEnter = 13;
inline constexpr int32_t DialogueSkippedEvent = 22;

// One step of the glide of the view towards the screen point (map pixels), the point to come to the view's centre:
// 1. the step is the tick period (1000 / ticks per second rounded, plus 1) x 500 / 1000 pixels;
// 2. the wanted origin is the point less half the view's size; d is the rounded distance to it, at least 1;
// 3. the x and y steps are step x offset / d, in absolute value, rounded down to even; the larger of the two is
//    added to world::CameraGlide;
// 4. when CameraGlide passes 200, the steps become, for d above 400, the offsets shortened by 40 pixels along the
//    line (offset - offset x 40 / d, absolute, rounded down to even), and CameraGlide returns to 0;
// 5. the origin moves towards the wanted one by the steps, never past it, and is kept on the map
//    (world::ClampViewToMap).
// True when the origin did not move: the glide has arrived, and CameraGlide is 0 again.
bool GlideViewTo(int32_t x, int32_t y);

// One glide step towards the followed unit (while it is in the table) or else the target hex; the unit or the target
// is dropped when the glide arrives. False when there is neither.
bool CameraTargetStep();

// The camera after ticks; `ms` is the time one tick stands for. With a unit or a target hex, one glide step and
// nothing more. Otherwise CameraGlide goes to 0; with a map and a known mouse the edge directions are -1 for an x or
// y below 4, 1 within 4 pixels of the right or bottom edge, else 0; with the interface hidden the edge and the key
// directions all count 0. With s = ms x 500 / 1000 rounded down to even, the origin moves by s x (key + edge
// direction) in x and y, and, unless the interface is hidden, wheel steps left move it 2 x s more in y by their sign
// and go 2 towards 0. After world::ClampViewToMap the change of the origin goes to the view's drag points.
void GameCameraStep(int32_t ms);

// Once per drawn frame while the game screen runs: the frame clock; the mouse handling when it is due; the commands
// due at the current tick (a frame's call: what only the tick may run waits for it); the speech subtitle; one frame
// of the game view; one glide step (CameraTargetStep).
void GameFrame();

// A wheel event of the game view: the wheel steps change by -(delta x 6 / 120) rounded and stay within -24..24;
// then the event goes to the game view's mouse handler.
void GameMouseWheel(int32_t flags, int32_t x, int32_t y, int32_t delta);

// A key pressed: Enter stops the dialogue line that plays; Backspace stops it, sets the dialogue-skip request
// (`dialogue_skipped`) and raises script event 22 with 1. Then the key goes to the game screen's handling; a key it
// handled is set to 0 and true is returned.
bool GameKeyDown(int32_t& key, int32_t shift);
// A key released: to the game screen's handling likewise.
bool GameKeyUp(int32_t& key, int32_t shift);

// Back to the start values (a start, tests): no unit followed, no wheel steps, no scrolling.
void ResetCamera();

}  // namespace flow
