// Screenshots: the back surface written into a 16-bit TGA template of the interface folder and saved in the program
// folder as "ScreenShot" + a number of at least three digits + ".tga".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The number a screenshot file name carries: all the characters between "ScreenShot" and ".tga" read as a decimal
// number, -1 when they are not all digits (or there are none).
int32_t ScreenShotNumber(std::string_view fileName);

// Writes a screenshot of the back surface: the small template "Interface\SaveTemplate.tga" when `small`, otherwise
// the one of the back surface's width (640, 800 or 1024). A template of the back surface's width takes its rows as
// they are, any other a shrunk copy. The number is the largest found in the program folder plus one; when that is
// the largest number there is, the largest free one below it. A shot never takes the place of a file. True with the
// file's name in `fileName`; false with it empty when the template is missing, the back surface cannot be locked or
// is smaller than a template of another width, no number is free, a file (or link) already has the name, or the
// file cannot be written in full (then no file is left).
// A template that is not a 16-bit image of the size its header says raises "Invalid TGA image " + its name.
bool SaveScreenShot(bool small, std::string& fileName);

}  // namespace engine
