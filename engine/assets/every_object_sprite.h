// The sprites of every object the rules can put on the battlefield, loaded at once: what the placeholder art is made
// for, and what the default data set is checked against.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// The per-object loaders over the rules in place, in the current edition: every human (class, nation, gender; heads
// 1 to 9), the corpse of every human and chassis, every vehicle CanConstructVehicle allows, every weapon, every
// building kind at each level 0..5 and every environment element of types 2 and 3. The sets go into the per-object
// table; errors of the loaders pass through.
void LoadEveryObjectSprite();

// Calls `body` with the body set's name (no extension) and its frame count, 6 x the class's animation count, for
// every human picture of the rules in the current edition.
void ForEachHumanBodySet(const std::function<void(const std::string& name, int32_t frames)>& body);

}  // namespace engine
