// The simpler marks of the overlay pass: the map markers (resources, mines, buildings in need, teleports), the map
// areas, the order path of the selected unit and the click letters. Each registers its items through the overlay
// adders (render/overlay_pass.h). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace render {

// A tick-animated frame of a set of `frames` frames at game tick t: (t div 8) mod frames + 1, and the faster
// ((t + 20) div 4) mod frames + 1. Frame 1 for a set without frames.
int32_t SlowTickFrame(int32_t tick, int32_t frames);
int32_t FastTickFrame(int32_t tick, int32_t frames);
// The fixed frame of a mine whose kind is v as a signed byte (-100..0): ((v + 100) * 16) div 101 + 1.
int32_t MineFrame(int32_t v);

// What a map marker looks like: its logo (below "misc\loga\", empty for none), how many pixels above the hex it is
// drawn, and whether its frame is fixed (mines) or the slow or fast tick frame.
struct MarkerLook {
    enum Frame : uint8_t { Fixed, Slow, Fast };
    std::string logo;
    int32_t raise = 0;
    Frame frame = Fast;
    int32_t fixedFrame = 1;
};
// The look of a marker kind; an empty logo for kinds that show nothing.
MarkerLook MarkerLookOf(uint8_t kind);

// The map markers in list order, as the player's team sees them (world::MapMarkerList).
void DrawMapMarkers();
// The map areas whose bounds meet the view.
void DrawMapAreas();

// The order path of the acting object, which the selection panel keeps. An entry is a hex (column, row), an object
// (-1, number), or a restart at an object (-2 green, -3 grey, number). Entries 0 .. ownCount - 1 are the acting
// object's own path, drawn from its position in white; the entries after them up to count are drawn first. An
// entry whose object is gone or whose hex is off the map is passed over.
inline constexpr int32_t OrderPathSize = 100;
struct OrderPathPoint {
    int32_t a = 0;
    int32_t b = 0;
};
struct OrderPathState {
    OrderPathPoint head{-1, 0};
    std::array<OrderPathPoint, OrderPathSize> entries{};
    int32_t count = 0;
    int32_t ownCount = 0;
};
// Interface state of this machine, kept by no table of game state; empty until the selection panel fills it.
extern OrderPathState OrderPathList;
void DrawOrderPath();

// The click letters: a short text drawn at a point that rises for a number of display frames.
struct MouseTextState {
    std::u16string text;
    int32_t framesLeft = 0;
    int32_t x = 0;
    int32_t y = 0;
};
// Interface state of this machine, kept by no table of game state.
extern MouseTextState MouseText;
// Shows the text at (x, y) of the view for `frames` display frames.
void ShowMouseText(std::u16string_view text, int32_t x, int32_t y, int32_t frames = 20);
// The frame of "misc\textiky" for a letter: D 2, L 1, R 3, a 6, c 5, s 4; 0 for any other.
int32_t ClickLetterFrame(char16_t letter);
// One display frame of the click letters: while frames are left, one fewer, the point 1 right and 2 up, and the
// letters from the last to the first, each 10 pixels above the one before; a letter without a frame of its own takes
// the previous one's (a first one is not drawn).
void DrawClickLetters();

}  // namespace render
