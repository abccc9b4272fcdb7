// The mission text list of a test: the lines of a "Texts.txt" in the mission's folder of an in-memory game pack,
// loaded the way the mission start loads them.
#pragma once

#include <string>
#include <string_view>

#include "script/mission_texts.h"
#include "tests/fixtures/memory_pack.h"

namespace zorl::testing {

inline void LoadMissionTextFile(std::string_view text) {
    fixtures::MemoryPack pack;
    pack.Put("Missions\\test\\Texts.txt", text);
    MissionTextList().LoadFromFile("Missions\\test\\Texts.txt");
}

}  // namespace zorl::testing
