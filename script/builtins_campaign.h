// The built-ins that carry a campaign from one mission to the next: the stored variables and characters of the
// campaign store (reached through the script hooks), humans made or prepared from stored characters, the team
// selection before a mission and the experience reward after one. Set 0 is the store the scripts save to; set 1, the
// campaign's start file, is read only by NewCharacter and PrepareNewCharacter. Main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace zorl {

// The experience reward of a campaign mission 1..20 (index mission - 1), in points before the factor 30: the least,
// with no medal gained, and the most, with three.
inline constexpr int32_t RewardMissions = 20;
inline constexpr std::array<int32_t, RewardMissions> RewardLeast = {
    400, 500, 600, 800, 1000, 1200, 1500, 1900, 2400, 3000, 3700, 4700, 5800, 7300, 9100, 4700, 5800, 7300, 9100, 4700};
inline constexpr std::array<int32_t, RewardMissions> RewardMost = {700,   900,  1100,  1400,  1700,  2100,  2700,
                                                                   3300,  4200, 5200,  6500,  8100,  10200, 12700,
                                                                   15900, 8100, 10200, 12700, 15900, 8100};
// Experience points per reward point.
inline constexpr int32_t RewardFactor = 30;

// The points every character gets for campaign mission `mission` with `medals` gained (limited to 0..3):
// (medals x (most - least) div 3 + least) x 30; 0 for a mission outside 1..20.
int32_t RewardPoints(int32_t mission, int32_t medals);

// Puts the handlers of this family in the game's table.
void InstallCampaignBuiltins();

}  // namespace zorl
