// The start-up step of the interface tables: the interface look, the parameter and colour tables, the templates of
// the look, the gamma settings, the screen modes and the missing-pack prompt.
#pragma once

#include <string>
#include <vector>

namespace shell {

// InterfaceIndex 1; the UI parameters and colours; the image sizes, dialog templates and composites of that look;
// brightness and gamma from the profile; the screen modes (over `parameters`, those after the program's name); then
// the start-up missing-pack prompt, and the font survey's source of the templates' colour names. A missing file
// raises the text driver's InOutError 5 "Cannot open " + its name.
void StartInterfaceTables(const std::vector<std::string>& parameters);

}  // namespace shell
