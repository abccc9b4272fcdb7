// The game screen's queue of timed hints, which the hint panel shows as small animated icons sliding in from the
// right, and the hint definition table of the current look: which picture, how many frames and how fast each kind of
// hint shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/surf.h"

namespace shell {

// The sound of a new hint.
inline constexpr std::string_view HintSoundName = "effects\\interface\\hint.wav";
// The place of a hint that has not been placed yet.
inline constexpr int32_t UnplacedHint = 10000;

// One hint of the list.
struct THint {
    std::u16string text;
    uint32_t startTime = 0;        // tick count when added; the game screen moves it on while the game stands
    int32_t life = 0;              // milliseconds; 0 until removed
    int32_t kind = 0;              // the hint definition slot, 0..255
    int32_t place = UnplacedHint;  // x in the hint panel
    bool clicked = false;          // set by the hint panel
    int32_t targetX = -1;          // -1 none
    int32_t targetY = -1;          // with target x -1: an object number, or -1 for no target
};

// Oldest first.
extern std::vector<THint> HintList;
// The width of the hint panel, set by the game screen's layout.
extern int32_t HintListWidth;

// Plays the hint sound at the effects volume (when the sound unit runs) and appends a hint that starts now.
void AddHint(std::u16string_view text, int32_t life, int32_t kind, int32_t targetX, int32_t targetY);
// Once a frame of the game screen: removes the hints whose life has run out and places the others. Each hint slides
// in from the panel's right edge at one pixel a millisecond and stops against the one before it: the first at 0, the
// next ones 22 pixels apart (19 on a screen that is neither 1024 nor 800 wide).
void UpdateHints();
// Empties the list.
void ClearHints();

// One slot of the hint definition table.
struct THintDefinition {
    std::string fileName;  // below "Interface\"; empty: the default icon
    int32_t frameCount = 0;
    std::unique_ptr<engine::TSurf> surface;  // made by the hint panel on first use
    int32_t speed = 0;                       // frames per second
    int32_t loop = 0;                        // non-zero: the frames repeat; 0: they run forward and back
};
inline constexpr size_t HintDefinitionSlots = 256;
extern std::array<THintDefinition, HintDefinitionSlots> HintDefinitionTable;

// Clears every slot, then reads "Interface\HintDef" + the look's folder + ".txt" from the game pack with the keyword
// reader (keywords in any case): "fileformat" and a number, then records of "id" (0..255), "filename", "animcount",
// "speed" and "loop", each followed by its value, until the end of the file, which may come only where an "id" is
// due. A slot's picture is the look's folder, the screen width and "GameScreen" before the file name
// ("Amer\1024\GameScreen\a.tga"). A word out of place raises core::EReadException `"id" expected, but "x" found
// at line 4` (what was due, the word found, its line; the end of the file is found as ""), and an id outside the
// table `"id 0..255" expected, but "300" found at line 4`; a value that is not a number raises the reader's
// conversion error; a missing file, "File not found: " + its name.
void LoadHintDefinitions();
// The name of the current look's definition file.
std::string HintDefinitionFileName();

}  // namespace shell
