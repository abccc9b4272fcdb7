// The mission text list: the lines of the running mission's localised text file, loaded when the mission starts.
// Script lines, questions, objectives and defeat messages are looked up in it by key. Main thread only.
#pragma once

#include <memory>

#include "core/unicode_string_list.h"

namespace zorl {

// Nil until a mission description names its texts or a mission's text file is loaded.
extern std::unique_ptr<core::TUnicodeStringList> MissionTexts;

// The list, made empty on first use.
core::TUnicodeStringList& MissionTextList();

}  // namespace zorl
