// The game pack entries of a tiny mission "m" for the wiring tests that start a game: a 6 x 4 map without objects,
// its description, the restart hint and no environment sounds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gameflow/gsformat/gs_keywords.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_builder.h"

namespace wiring_tests {

// With a `script`, the description enables the source "main" and the pack holds it as "main.src".
inline std::map<std::string, std::vector<uint8_t>> TinyMissionEntries(const std::string& script = "") {
    fixtures::GameStateBuilder map;
    map.Key(flow::kw::MAIN_DEFINITIONS).Line().Key(flow::kw::SIZE).Ints({6, 4}).Line();
    map.Key(flow::kw::END_OF_MAIN_DEFINITIONS).Line();
    const std::string sources = script.empty() ? "" : "SOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n";
    const std::string description = "MISSION\r\nMAP map.txt\r\n" + sources + "END_OF_MISSION\r\n";
    std::map<std::string, std::vector<uint8_t>> entries = {
        {"Missions\\m\\description.txt", std::vector<uint8_t>(description.begin(), description.end())},
        {"Missions\\m\\map.txt", map.Bytes(flow::GsMode::Text)},
        {"Campaigns\\hints.wri", fixtures::WideFileBytes(u"Restart\r\n")},
        {"data\\env_sounds.txt", std::vector<uint8_t>{'{', '}'}}};
    if (!script.empty()) entries["Missions\\m\\main.src"] = std::vector<uint8_t>(script.begin(), script.end());
    return entries;
}

}  // namespace wiring_tests
